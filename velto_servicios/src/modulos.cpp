// Per-kind table of the suite's programs.
#include "velto_servicios/modulos.hpp"

#include <array>
#include <cstddef>

namespace velto {

namespace {

// Holds the fixed texts of the suite's programs in one constant table and answers lookups by kind
// or by word. The single-text getters go through datos, which uses the kind's value as the row
// index, while tabla_modulos joins the same rows with kTiposModuloSuite into public records. Row
// order, the kinds' values and the order of kTiposModuloSuite therefore have to agree.
struct DatosModulo {
    std::string_view titulo;
    std::string_view palabra;
    std::string_view id;
    std::string_view descripcion;
    std::string_view descripcion_en;
};

// Indexed by the kind's value.
constexpr DatosModulo kModulos[] = {
    {"Velto Marvo", "marvo", "velto_marvo",
     "Centro de control, plantillas, manuales, paquetes y red",
     "Control centre, templates, manuals, packages and network"},
    {"Velto Tabro", "tabro", "velto_tabro",
     "Hoja de cálculo tabular, SKUs intactos y 100 fórmulas fx",
     "Tabular spreadsheet, intact SKUs and 100 fx formulas"},
    {"Velto Vanta", "vanta", "velto_vanta",
     "Dashboards BI v2.0, lienzo libre, Pareto 80/20 y Web HTML",
     "BI dashboards v2.0, free canvas, Pareto 80/20 and HTML web"},
    {"Velto Rivel", "rivel", "velto_rivel",
     "Automatización visual, DSL, lotes y tareas programadas en cron",
     "Visual automation, DSL, batches and tasks scheduled in cron"},
    {"Velto Dossa", "dossa", "velto_dossa",
     "Compilador de PDF nativo, HTML, Excel multi-hoja y respaldos",
     "Native PDF compiler, HTML, multi-sheet Excel and backups"},
    {"Velto Ferzo", "ferzo", "velto_ferzo",
     "Extractor PDF, OCR offline para imágenes, JSON/XML/ZIP",
     "PDF extractor, offline OCR for images, JSON/XML/ZIP"},
    {"Velto Sulko", "sulko", "velto_sulko",
     "SQL local + Sulko+ HTTP/JSON cuando las funciones de red están activas",
     "Local SQL + Sulko+ HTTP/JSON when the network functions are on"},
    {"Velto Planca", "planca", "velto_planca",
     "Estudio Visual de formularios, máscaras y captura guiada",
     "Visual form studio, input masks and guided capture"},
    {"Velto Cotra", "cotra", "velto_cotra",
     "Comparación por clave/posición con tolerancias y reporte HTML",
     "Comparison by key/position with tolerances and HTML report"},
};
// Compares counts only: a kind added without its row stops the build, but two swapped rows still
// compile.
static_assert(std::size(kModulos) == std::size(kTiposModuloSuite));

// No bounds check: tipo must have a value from 0 to 8. Value 1, for example, gives the "tabro"
// row.
const DatosModulo& datos(TipoModuloSuite tipo) { return kModulos[static_cast<std::size_t>(tipo)]; }

}  // namespace

std::string_view titulo(TipoModuloSuite tipo) { return datos(tipo).titulo; }

std::string_view palabra(TipoModuloSuite tipo) { return datos(tipo).palabra; }

std::string_view id_programa(TipoModuloSuite tipo) { return datos(tipo).id; }

std::string_view descripcion(TipoModuloSuite tipo, bool ingles) {
    return ingles ? datos(tipo).descripcion_en : datos(tipo).descripcion;
}

std::span<const ModuloSuite> tabla_modulos() {
    // Built on the first call and kept until the program ends, so the returned span stays valid
    // after the function returns.
    static const auto tabla = [] {
        std::array<ModuloSuite, std::size(kTiposModuloSuite)> t{};
        // Pairs by position, so entry i of kTiposModuloSuite must be the kind whose value is i.
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = {kModulos[i].id, kModulos[i].titulo, kModulos[i].descripcion, kTiposModuloSuite[i], kModulos[i].descripcion_en};
        return t;
    }();
    return tabla;
}

// Exact, case-sensitive match: "tabro" finds its kind, while "Tabro", "velto_tabro" and an empty
// text give nullopt.
std::optional<TipoModuloSuite> tipo_por_palabra(std::string_view palabra) {
    for (TipoModuloSuite tipo : kTiposModuloSuite)
        if (datos(tipo).palabra == palabra) return tipo;
    return std::nullopt;
}

}  // namespace velto
