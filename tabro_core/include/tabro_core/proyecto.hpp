// The sheet project document (.vtbr), also the bridge document through which the data
// programs hand a table to one another: the record, its JSON form both ways and saving.
#pragma once

#include "tabro_core/json.hpp"
#include "tabro_core/multitabla.hpp"
#include "tabro_core/tabla.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabro {

enum class PestanaActiva : std::uint8_t {
    DatosYLimpieza,
    EstadisticasYGraficas,
    Automatizacion,
    ReportesYExportacion,
};

std::string_view nombre_variante(PestanaActiva pestana);

// The alias by which relations name the main table.
std::string_view alias_principal_por_defecto();

struct EstadoFiltro {
    std::string texto;
    bool solo_columna_activa = true;
    friend bool operator==(const EstadoFiltro&, const EstadoFiltro&) = default;
};

struct MetricaPersonalizada {
    std::string nombre;
    std::string formula;
    friend bool operator==(const MetricaPersonalizada&, const MetricaPersonalizada&) = default;
};

struct ConfigAnalisis {
    bool mostrar_kpis = true;
    bool mostrar_metricas_tipo = true;
    bool mostrar_percentiles = true;
    bool mostrar_composicion = true;
    bool mostrar_grafica = true;
    bool mostrar_top_frecuentes = true;
    bool mostrar_metricas_formula = true;
    friend bool operator==(const ConfigAnalisis&, const ConfigAnalisis&) = default;
};

struct TablaEnlazada {
    std::string alias;
    std::optional<std::string> ruta_origen;
    TablaDatos tabla;
    friend bool operator==(const TablaEnlazada&, const TablaEnlazada&) = default;
};

struct RelacionTablas {
    std::string nombre;
    std::string tabla_izquierda = std::string(alias_principal_por_defecto());
    std::string columna_izquierda;
    std::string tabla_derecha;
    std::string columna_derecha;
    TipoUnion tipo_union = TipoUnion::Izquierda;
    bool solo_primera_coincidencia = false;
    friend bool operator==(const RelacionTablas&, const RelacionTablas&) = default;
};

struct ProyectoVtbr {
    static constexpr std::uint32_t kVersionSoportada = 1;

    std::uint32_t version = kVersionSoportada;
    std::string nombre;
    std::optional<TablaDatos> tabla;
    std::optional<std::string> ruta_datos_origen;
    std::optional<std::uint64_t> columna_seleccionada;
    EstadoFiltro filtro;
    PestanaActiva pestana_activa = PestanaActiva::DatosYLimpieza;
    std::vector<std::string> recetas_vinculadas;
    std::vector<MetricaPersonalizada> metricas_personalizadas;
    ConfigAnalisis analisis_config;
    std::vector<TablaEnlazada> tablas_enlazadas;
    std::vector<RelacionTablas> relaciones;
    std::optional<json::ValorJson> dashboard_vanta;

    // Copying, moving and destroying a project touch every member: defined once in
    // proyecto.cpp rather than in every file that passes projects around.
    ProyectoVtbr();
    ProyectoVtbr(const ProyectoVtbr&);
    ProyectoVtbr(ProyectoVtbr&&) noexcept;
    ProyectoVtbr& operator=(const ProyectoVtbr&);
    ProyectoVtbr& operator=(ProyectoVtbr&&) noexcept;
    ~ProyectoVtbr();

    // Reads a document, checks its version and normalises its tables; a column selection
    // outside the main table is dropped.
    static std::expected<ProyectoVtbr, ErrorTabla> desde_json(std::string_view bytes);
    // The document of a file: read as UTF-8 text (ErrorTabla::Io otherwise), then as above.
    static std::expected<ProyectoVtbr, ErrorTabla> cargar(const std::filesystem::path& ruta);
    // The document text: thirteen members in fixed order, two-blank indent, no final newline.
    std::expected<std::string, ErrorTabla> serializar() const;
    // Creates the missing folders and writes the document atomically (the previous file
    // stays intact when anything fails).
    std::expected<void, ErrorTabla> guardar(const std::filesystem::path& ruta) const;

    friend bool operator==(const ProyectoVtbr&, const ProyectoVtbr&);
};

// The record readers and writers, for documents that embed these records.
void serializar(const ProyectoVtbr& p, json::Escritor& e);
bool deserializar(json::Lector& l, ProyectoVtbr& p);
void serializar(const EstadoFiltro& f, json::Escritor& e);
bool deserializar(json::Lector& l, EstadoFiltro& f);
void serializar(const MetricaPersonalizada& m, json::Escritor& e);
bool deserializar(json::Lector& l, MetricaPersonalizada& m);
void serializar(const ConfigAnalisis& c, json::Escritor& e);
bool deserializar(json::Lector& l, ConfigAnalisis& c);
void serializar(const TablaEnlazada& t, json::Escritor& e);
bool deserializar(json::Lector& l, TablaEnlazada& t);
void serializar(const RelacionTablas& r, json::Escritor& e);
bool deserializar(json::Lector& l, RelacionTablas& r);
void serializar(PestanaActiva p, json::Escritor& e);
bool deserializar(json::Lector& l, PestanaActiva& p);
void serializar(TipoUnion t, json::Escritor& e);
bool deserializar(json::Lector& l, TipoUnion& t);

}  // namespace tabro
