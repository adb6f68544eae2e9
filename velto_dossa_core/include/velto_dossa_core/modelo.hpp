// The report template (`PlantillaVdss`) and its parts: blocks, the ten section kinds, the
// look and the output actions, with the small rules several writers share (accent colour,
// typography and theme name in force, hexadecimal colours, new block ids); the `.vdss`
// document that stores a template; the built-in templates and the column suggestion.
//
// Every type is a plain value: copying a template copies everything inside it.
#pragma once

#include "tabro_core/json.hpp"
#include "tabro_core/tabla.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dossa {

namespace json = tabro::json;
using tabro::ErrorTabla;
using tabro::TablaDatos;

// ---- enumerations, in declaration order (the order of the reader's messages) ----------

enum class EstiloPlantillaReporte : std::uint8_t { EjecutivoCorporativo, AuditoriaCalidad, OperativoCompacto, ResumenFinanciero };
enum class OrientacionReporte : std::uint8_t { Vertical, Horizontal };
enum class TemaReporte : std::uint8_t {
    CorporativoRosa,
    AzulEjecutivo,
    GrafitoMinimal,
    EsmeraldaFinanciero,
    BorgonaEditorial,
    AeroespacialCian,
    AmbarIndustrial,
    AcademicoLatex,
    IndigoTecnologico,
    ArenaElegante,
};
enum class TipografiaReporte : std::uint8_t { Sans, Serif, MonoTecnico };
enum class DensidadReporte : std::uint8_t { Amplia, Estandar, Compacta };
enum class AgregacionReporte : std::uint8_t { Conteo, Suma, Promedio, Minimo, Maximo };
enum class NivelDestacado : std::uint8_t { Info, Exito, Advertencia, Critico, Recomendacion };

inline constexpr TemaReporte kTemas[] = {
    TemaReporte::CorporativoRosa,  TemaReporte::AzulEjecutivo,   TemaReporte::GrafitoMinimal,
    TemaReporte::EsmeraldaFinanciero, TemaReporte::BorgonaEditorial, TemaReporte::AeroespacialCian,
    TemaReporte::AmbarIndustrial,  TemaReporte::AcademicoLatex,  TemaReporte::IndigoTecnologico,
    TemaReporte::ArenaElegante,
};
inline constexpr EstiloPlantillaReporte kEstilosPlantilla[] = {
    EstiloPlantillaReporte::EjecutivoCorporativo, EstiloPlantillaReporte::AuditoriaCalidad,
    EstiloPlantillaReporte::OperativoCompacto, EstiloPlantillaReporte::ResumenFinanciero};

// Variant names as documents store them ("AzulEjecutivo").
std::string_view nombre_variante(EstiloPlantillaReporte v);
std::string_view nombre_variante(OrientacionReporte v);
std::string_view nombre_variante(TemaReporte v);
std::string_view nombre_variante(TipografiaReporte v);
std::string_view nombre_variante(DensidadReporte v);
std::string_view nombre_variante(AgregacionReporte v);
std::string_view nombre_variante(NivelDestacado v);

// The theme as every writer and the designer show it ("Azul Ejecutivo").
std::string_view nombre_visible(TemaReporte tema);

struct ColorRgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const ColorRgb&, const ColorRgb&) = default;
};

// The theme a template kind stands for while its style names none.
TemaReporte tema_de_estilo(EstiloPlantillaReporte estilo);

// The theme's fixed accent colour.
ColorRgb color_tema(TemaReporte tema);

// "#1d4ed8", "  ##1D4ED8 ", "1D4ED8": the colour; anything else: nothing.
std::optional<ColorRgb> parsear_color_hex(std::string_view texto);

// ---- the template's parts -------------------------------------------------------------

// What an indicator computes; SumaColumna and PromedioColumna carry a column name,
// FormulaFx a formula, the first two nothing (their `texto` stays empty).
struct ModoKpiReporte {
    enum class Tipo : std::uint8_t { ConteoFilas, CompletitudGlobal, SumaColumna, PromedioColumna, FormulaFx };
    Tipo tipo = Tipo::ConteoFilas;
    std::string texto;

    static ModoKpiReporte conteo_filas() { return {Tipo::ConteoFilas, {}}; }
    static ModoKpiReporte completitud_global() { return {Tipo::CompletitudGlobal, {}}; }
    static ModoKpiReporte suma_columna(std::string columna) { return {Tipo::SumaColumna, std::move(columna)}; }
    static ModoKpiReporte promedio_columna(std::string columna) { return {Tipo::PromedioColumna, std::move(columna)}; }
    static ModoKpiReporte formula_fx(std::string formula) { return {Tipo::FormulaFx, std::move(formula)}; }

    friend bool operator==(const ModoKpiReporte&, const ModoKpiReporte&) = default;
};

struct KpiReporte {
    std::string titulo;
    ModoKpiReporte modo;
    std::string prefijo;
    std::string sufijo;
    friend bool operator==(const KpiReporte&, const KpiReporte&) = default;
};

// Member defaults are the signer the designer adds and the reader puts in place of
// missing members.
struct FirmanteReporte {
    std::string nombre = "Nombre del Responsable";
    std::string cargo = "Gerencia / Dirección";
    std::string area = "Operaciones";

    static FirmanteReporte por_defecto() { return {}; }
    friend bool operator==(const FirmanteReporte&, const FirmanteReporte&) = default;
};

// The section kinds, one record each; SeccionReporte names them as its members.
// Member defaults are the values a document's missing keys read as.
namespace seccion {

struct PortadaYResumen {
    std::string texto_introduccion;
    bool mostrar_metadatos = true;
    friend bool operator==(const PortadaYResumen&, const PortadaYResumen&) = default;
};
struct ResumenKpis {
    std::string titulo;
    std::vector<KpiReporte> kpis;
    friend bool operator==(const ResumenKpis&, const ResumenKpis&) = default;
};
struct TablaAgrupada {
    std::string titulo;
    std::string col_vudiv;
    std::optional<std::string> col_valor;  // none: rows are only counted
    AgregacionReporte agregacion = AgregacionReporte::Conteo;
    std::uint64_t top_n = 10;
    bool incluir_barras_visuales = true;
    friend bool operator==(const TablaAgrupada&, const TablaAgrupada&) = default;
};
struct CalidadDeDatos {
    std::string titulo;
    std::uint64_t max_columnas = 24;
    friend bool operator==(const CalidadDeDatos&, const CalidadDeDatos&) = default;
};
struct MuestraTabular {
    std::string titulo;
    std::uint64_t max_filas = 25;
    std::vector<std::string> columnas_incluidas;
    friend bool operator==(const MuestraTabular&, const MuestraTabular&) = default;
};
struct NotaConclusiones {
    std::string titulo;
    std::string contenido;
    friend bool operator==(const NotaConclusiones&, const NotaConclusiones&) = default;
};
struct DestacadoCallout {
    std::string titulo;
    NivelDestacado nivel = NivelDestacado::Info;
    std::string contenido;
    friend bool operator==(const DestacadoCallout&, const DestacadoCallout&) = default;
};
struct FirmasAprobacion {
    std::string titulo;
    std::vector<FirmanteReporte> firmantes;
    friend bool operator==(const FirmasAprobacion&, const FirmasAprobacion&) = default;
};
struct SaltoPagina {
    std::string etiqueta;
    friend bool operator==(const SaltoPagina&, const SaltoPagina&) = default;
};
struct BloqueLatex {
    std::string titulo;
    std::string codigo;
    bool mostrar_titulo = true;
    friend bool operator==(const BloqueLatex&, const BloqueLatex&) = default;
};

}  // namespace seccion

struct SeccionReporte {
    using PortadaYResumen = seccion::PortadaYResumen;
    using ResumenKpis = seccion::ResumenKpis;
    using TablaAgrupada = seccion::TablaAgrupada;
    using CalidadDeDatos = seccion::CalidadDeDatos;
    using MuestraTabular = seccion::MuestraTabular;
    using NotaConclusiones = seccion::NotaConclusiones;
    using DestacadoCallout = seccion::DestacadoCallout;
    using FirmasAprobacion = seccion::FirmasAprobacion;
    using SaltoPagina = seccion::SaltoPagina;
    using BloqueLatex = seccion::BloqueLatex;

    // In document order: the index is the variant's place in the reader's messages.
    using Variante = std::variant<PortadaYResumen, ResumenKpis, TablaAgrupada, CalidadDeDatos, MuestraTabular,
                                  NotaConclusiones, DestacadoCallout, FirmasAprobacion, SaltoPagina, BloqueLatex>;
    Variante variante;

    // "TablaAgrupada"
    std::string_view nombre_variante() const;

    friend bool operator==(const SeccionReporte&, const SeccionReporte&) = default;
};

struct BloqueReporte {
    std::string id;  // "sec-<n>"
    bool visible = true;
    SeccionReporte seccion;
    friend bool operator==(const BloqueReporte&, const BloqueReporte&) = default;
};

struct AccionSalidaReporte {
    bool guardar_respaldo = false;
    std::string carpeta_respaldo;
    bool generar_borrador_correo_eml = false;
    std::string correo_destino;
    std::string correo_asunto;
    friend bool operator==(const AccionSalidaReporte&, const AccionSalidaReporte&) = default;
};

struct EstiloDocumentoReporte {
    std::optional<TemaReporte> tema;              // none: accent and name follow the template kind
    std::optional<TipografiaReporte> tipografia;  // none: follows the theme
    std::optional<std::string> acento_personalizado_hex;  // used only while it parses
    DensidadReporte densidad = DensidadReporte::Estandar;
    bool mostrar_indice_contenido = false;
    std::string etiqueta_clasificacion;

    // Custom accent when it parses, else the theme's, else the template kind's.
    ColorRgb color_acento(EstiloPlantillaReporte estilo) const;
    // The same as "#RRGGBB", upper-case.
    std::string acento_hex(EstiloPlantillaReporte estilo) const;
    TipografiaReporte tipografia_efectiva() const;
    // The theme's display name, else the one the template kind borrows.
    std::string_view nombre_tema(EstiloPlantillaReporte estilo) const;

    friend bool operator==(const EstiloDocumentoReporte&, const EstiloDocumentoReporte&) = default;
};

// Member defaults are the values a document's missing keys read as; the built-in default
// template is `por_defecto()`.
struct PlantillaVdss {
    static constexpr std::uint32_t kVersionSoportada = 1;

    std::uint32_t version = kVersionSoportada;
    std::string titulo;
    std::string subtitulo;
    std::string organizacion;
    std::string autor;
    std::string pie_pagina;
    EstiloPlantillaReporte estilo = EstiloPlantillaReporte::EjecutivoCorporativo;
    OrientacionReporte orientacion = OrientacionReporte::Vertical;
    std::vector<BloqueReporte> bloques;
    AccionSalidaReporte accion_salida;
    std::uint64_t siguiente_secuencia = 1;
    std::string ruta_logo;  // empty: no logo
    bool mostrar_numero_pagina = true;
    EstiloDocumentoReporte estilo_doc;
    bool modo_codigo_latex = false;
    std::string codigo_latex_documento;

    // The template a new report starts from.
    static PlantillaVdss por_defecto();
    // A ready-made template of the kind, shaped to the table's columns.
    static PlantillaVdss predeterminada_por_tipo(EstiloPlantillaReporte estilo, const TablaDatos& tabla);

    // A new block id "sec-<n>": n is the counter (1 when it is 0), moved past every number
    // the blocks already use, so a template read with a stale counter never hands out an
    // id that is in use. The counter is left one above n.
    std::string nuevo_id_bloque();

    friend bool operator==(const PlantillaVdss&, const PlantillaVdss&) = default;
};

// ---- the .vdss document ---------------------------------------------------------------

// The document text: two blanks of indentation, every key in declared order, no final
// line break.
std::string plantilla_vdss_a_json(const PlantillaVdss& plantilla);
// Reads a document text; a reading fault is ErrorTabla::Json with the reader's message and
// position, a version other than 1 ErrorTabla::VersionIncompatible.
std::expected<PlantillaVdss, ErrorTabla> plantilla_vdss_desde_json(std::string_view texto);

std::expected<PlantillaVdss, ErrorTabla> cargar_plantilla_vdss(const std::filesystem::path& ruta);
// Creates the missing folders, then replaces the file atomically: a failed save leaves the
// previous file whole.
std::expected<void, ErrorTabla> guardar_plantilla_vdss(const PlantillaVdss& plantilla,
                                                       const std::filesystem::path& ruta);

// The JSON form of each part, for the document and for tests.
void serializar(const SeccionReporte& s, json::Escritor& e);
bool deserializar(json::Lector& l, SeccionReporte& s);
void serializar(const KpiReporte& k, json::Escritor& e);
bool deserializar(json::Lector& l, KpiReporte& k);
void serializar(const ModoKpiReporte& m, json::Escritor& e);
bool deserializar(json::Lector& l, ModoKpiReporte& m);
void serializar(const FirmanteReporte& f, json::Escritor& e);
bool deserializar(json::Lector& l, FirmanteReporte& f);
void serializar(const BloqueReporte& b, json::Escritor& e);
bool deserializar(json::Lector& l, BloqueReporte& b);
void serializar(const AccionSalidaReporte& a, json::Escritor& e);
bool deserializar(json::Lector& l, AccionSalidaReporte& a);
void serializar(const EstiloDocumentoReporte& s, json::Escritor& e);
bool deserializar(json::Lector& l, EstiloDocumentoReporte& s);
void serializar(const PlantillaVdss& p, json::Escritor& e);
bool deserializar(json::Lector& l, PlantillaVdss& p);
void serializar(EstiloPlantillaReporte v, json::Escritor& e);
bool deserializar(json::Lector& l, EstiloPlantillaReporte& v);
void serializar(OrientacionReporte v, json::Escritor& e);
bool deserializar(json::Lector& l, OrientacionReporte& v);
void serializar(TemaReporte v, json::Escritor& e);
bool deserializar(json::Lector& l, TemaReporte& v);
void serializar(TipografiaReporte v, json::Escritor& e);
bool deserializar(json::Lector& l, TipografiaReporte& v);
void serializar(DensidadReporte v, json::Escritor& e);
bool deserializar(json::Lector& l, DensidadReporte& v);
void serializar(AgregacionReporte v, json::Escritor& e);
bool deserializar(json::Lector& l, AgregacionReporte& v);
void serializar(NivelDestacado v, json::Escritor& e);
bool deserializar(json::Lector& l, NivelDestacado& v);

// ---- built-in templates ---------------------------------------------------------------

// Column positions (in `encabezados`) the built-in templates measure and group by.
struct SugerenciaColumnas {
    std::optional<std::size_t> principal;   // main metric
    std::optional<std::size_t> secundaria;  // secondary metric (set only with principal)
    std::optional<std::size_t> categoria;   // column to group by
    friend bool operator==(const SugerenciaColumnas&, const SugerenciaColumnas&) = default;
};

// Looks at the first 1500 rows and at most 80 distinct values per column.
SugerenciaColumnas sugerir_columnas(const TablaDatos& tabla);

}  // namespace dossa
