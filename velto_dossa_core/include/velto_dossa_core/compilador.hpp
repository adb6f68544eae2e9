// The report compiler: a template evaluated over one table (and the tables linked to it)
// into a `ReporteCompilado`, where every number, grouping, profile, sample and text is
// already computed, so the writers only lay out what they are given.
//
// Compiling never fails: what cannot be computed becomes visible text (an `Aviso` section,
// or an indicator reading "N/D", "Error" or "—" with its reason).
#pragma once

#include "velto_dossa_core/latex.hpp"
#include "velto_dossa_core/modelo.hpp"

#include "tabro_core/proyecto.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tabro {
struct TablasEnlazadas;
}

namespace dossa {

struct KpiCompilado {
    std::string titulo;
    std::string valor;    // ready to print, prefix and suffix included
    std::string detalle;  // one explanatory line
    friend bool operator==(const KpiCompilado&, const KpiCompilado&) = default;
};

struct FilaAgrupada {
    std::string etiqueta;
    std::uint64_t conteo = 0;
    double valor = 0;
    friend bool operator==(const FilaAgrupada&, const FilaAgrupada&) = default;
};

struct FilaCalidad {
    std::string columna;
    std::string tipo;
    std::string rango_top;
    double completitud = 100;  // percent, unrounded
    std::uint64_t vacios = 0;
    std::uint64_t unicos = 0;
    friend bool operator==(const FilaCalidad&, const FilaCalidad&) = default;
};

namespace compilada {

struct Portada {
    std::string texto_introduccion;
    std::string fuente;
    std::uint64_t filas = 0;
    std::uint64_t columnas = 0;
    double completitud = 100;
    bool mostrar_metadatos = true;
    friend bool operator==(const Portada&, const Portada&) = default;
};
struct Kpis {
    std::string titulo;
    std::vector<KpiCompilado> valores;
    friend bool operator==(const Kpis&, const Kpis&) = default;
};
struct TablaAgrupada {
    std::string titulo;
    std::string col_vudiv;
    std::string etiqueta_valor;
    std::vector<FilaAgrupada> filas;
    double total = 0;
    bool incluir_barras_visuales = true;
    friend bool operator==(const TablaAgrupada&, const TablaAgrupada&) = default;
};
struct Calidad {
    std::string titulo;
    std::vector<FilaCalidad> filas;
    friend bool operator==(const Calidad&, const Calidad&) = default;
};
struct Muestra {
    std::string titulo;
    std::vector<std::string> encabezados;
    std::vector<std::vector<std::string>> filas;  // each as wide as `encabezados`
    std::uint64_t total_filas = 0;
    friend bool operator==(const Muestra&, const Muestra&) = default;
};
struct Nota {
    std::string titulo;
    std::string contenido;
    friend bool operator==(const Nota&, const Nota&) = default;
};
struct Destacado {
    std::string titulo;
    std::string contenido;
    NivelDestacado nivel = NivelDestacado::Info;
    friend bool operator==(const Destacado&, const Destacado&) = default;
};
struct Firmas {
    std::string titulo;
    std::vector<FirmanteReporte> firmantes;
    friend bool operator==(const Firmas&, const Firmas&) = default;
};
struct SaltoPagina {
    friend bool operator==(const SaltoPagina&, const SaltoPagina&) = default;
};
struct BloqueLatex {
    std::string titulo;
    std::vector<ElementoLatex> elementos;
    bool mostrar_titulo = true;
    friend bool operator==(const BloqueLatex&, const BloqueLatex&) = default;
};
struct Aviso {
    std::string titulo;
    std::string mensaje;
    friend bool operator==(const Aviso&, const Aviso&) = default;
};

}  // namespace compilada

struct SeccionCompilada {
    using Portada = compilada::Portada;
    using Kpis = compilada::Kpis;
    using TablaAgrupada = compilada::TablaAgrupada;
    using Calidad = compilada::Calidad;
    using Muestra = compilada::Muestra;
    using Nota = compilada::Nota;
    using Destacado = compilada::Destacado;
    using Firmas = compilada::Firmas;
    using SaltoPagina = compilada::SaltoPagina;
    using BloqueLatex = compilada::BloqueLatex;
    using Aviso = compilada::Aviso;

    // Writers dispatch on the variant; the order is fixed.
    using Variante = std::variant<Portada, Kpis, TablaAgrupada, Calidad, Muestra, Nota, Destacado, Firmas,
                                  SaltoPagina, BloqueLatex, Aviso>;
    Variante variante;

    friend bool operator==(const SeccionCompilada&, const SeccionCompilada&) = default;
};

// Owned by the caller; nothing in it points back into the template or the tables.
struct ReporteCompilado {
    std::string titulo;
    std::string subtitulo;
    std::string organizacion;
    std::string autor;
    std::string pie_pagina;
    std::string ruta_logo;
    EstiloPlantillaReporte estilo = EstiloPlantillaReporte::EjecutivoCorporativo;
    OrientacionReporte orientacion = OrientacionReporte::Vertical;
    bool mostrar_numero_pagina = true;
    EstiloDocumentoReporte estilo_doc;
    std::vector<std::string> indice_contenido;
    std::vector<SeccionCompilada> secciones;

    friend bool operator==(const ReporteCompilado&, const ReporteCompilado&) = default;
};

// The template over the active table and the open document's linked tables (used only by
// formulas and data macros). Touches no shared state.
ReporteCompilado compilar_reporte(const PlantillaVdss& plantilla, const TablaDatos& tabla,
                                  std::span<const tabro::TablaEnlazada> tablas_enlazadas);

// What compiling learns about a table and can reuse for the next compilation over the same
// cells: the completeness, the column profiles and the grouped tables. A designer compiles
// again on every keystroke, and on a large table these are nearly all of the cost.
//
// The cache keeps a copy of the table it learnt from; a copy shares the table's row blocks,
// and a table that writes into a shared block first copies it. So as long as the cached
// copy lives, a table whose rows still point into the very same blocks holds the very same
// cells, and one that does not is another table: the cache then starts over.
class CacheCompilacion {
public:
    CacheCompilacion();
    ~CacheCompilacion();
    CacheCompilacion(CacheCompilacion&&) noexcept;
    CacheCompilacion& operator=(CacheCompilacion&&) noexcept;

    // Forgets everything, and lets go of the table's blocks.
    void vaciar();
    // Column profiles and grouped tables computed since the cache was made.
    std::size_t calculos() const noexcept;

    struct Datos;

private:
    friend ReporteCompilado compilar_reporte(const PlantillaVdss&, const TablaDatos&,
                                             std::span<const tabro::TablaEnlazada>, CacheCompilacion&);
    std::unique_ptr<Datos> d_;
};

// The same compilation, reusing and filling the cache.
ReporteCompilado compilar_reporte(const PlantillaVdss& plantilla, const TablaDatos& tabla,
                                  std::span<const tabro::TablaEnlazada> tablas_enlazadas, CacheCompilacion& cache);

// Percent of non-empty cells over rows × headers (100 for an empty table); positions a
// short row lacks count as empty.
double completitud_global(const TablaDatos& tabla);

// One indicator; `enlaces` is the alias map of the compilation.
KpiCompilado calcular_valor_kpi(const KpiReporte& kpi, const TablaDatos& tabla, const tabro::TablasEnlazadas& enlaces,
                                double completitud);

}  // namespace dossa
