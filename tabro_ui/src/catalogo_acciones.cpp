// The quick-action catalogue: one row per AccionRapida, in declaration order.
#include "tabro_ui/catalogo_acciones.hpp"

#include <cstddef>

#include "velto_ui_common/tema.hpp"

namespace tabro_ui::accion_rapida {

namespace {

// The texts are views of string literals, which live as long as the program, so the accessors can
// return them without copying.
struct FilaCatalogo {
    AccionRapida accion;
    std::string_view etiqueta;
    std::string_view descripcion;
    std::string_view atajo;  // empty: none
    velto::IconoSuite glifo;
    velto::ColorRgba color;
};

using I = velto::IconoSuite;

// A row's position is its key: fila() uses the action's numeric value as the index, so a new
// action needs its row at the matching place.
constexpr FilaCatalogo kCatalogo[] = {
    {AccionRapida::GuardarProyecto, "Guardar proyecto", "Guarda el proyecto .vtbr actual en disco.", "Ctrl+S",
     I::Guardar, velto::kGlifoGuardar},
    {AccionRapida::Deshacer, "Deshacer", "Revierte la última edición o transformación de tabla.", "Ctrl+Z",
     I::Deshacer, velto::kGlifoDeshacer},
    {AccionRapida::Rehacer, "Rehacer", "Reaplica la última acción deshecha.", "Ctrl+Y", I::Rehacer,
     velto::kGlifoDeshacer},
    {AccionRapida::NuevoDocumento, "Nuevo documento", "Crea una tabla en blanco personalizada.", "Ctrl+N", I::Nuevo,
     velto::kGlifoNuevo},
    {AccionRapida::AbrirArchivo, "Abrir archivo", "Abre un archivo CSV, Excel (.xlsx/.ods) o proyecto .vtbr.",
     "Ctrl+O", I::Abrir, velto::kGlifoAbrir},
    {AccionRapida::ExportarExcel, "Exportar Excel", "Exporta la tabla actual a libro Excel (.xlsx).", "",
     I::CajaCruzada, velto::kAccionExportarExcel},
    {AccionRapida::ExportarCsv, "Exportar CSV", "Exporta la tabla actual a archivo CSV limpio.", "", I::Tabla,
     velto::kAccionExportarCsv},
    {AccionRapida::QuitarVacias, "Quitar filas vacías", "Elimina filas completamente vacías.", "", I::ListaCruz,
     velto::kAmbarSuite},
    {AccionRapida::QuitarDuplicados, "Quitar duplicados", "Elimina filas repetidas conservando la primera aparición.",
     "", I::Copiar, velto::kAmbarSuite},
    {AccionRapida::BuscarReemplazar, "Buscar y reemplazar",
     "Busca y reemplaza valores en la columna activa o toda la tabla.", "Ctrl+H", I::Buscar, velto::kGlifoBuscar},
    {AccionRapida::DiccionarioFormulas, "Diccionario de fórmulas",
     "Abre la Biblioteca de Fórmulas y asistente de parámetros.", "Ctrl+F", I::FxAlterno, velto::kAccionDiccionario},
    {AccionRapida::MotorFormulas, "Motor de fórmulas", "Abre la ventana flotante de fórmulas rápidas y KPI.", "",
     I::Fx, velto::kAzulSuite},
    {AccionRapida::DepurarFormula, "Depurar fórmula", "Analiza fórmulas complejas paso a paso para hallar errores.",
     "F9", I::Paso, velto::kAccionDepurar},
    {AccionRapida::MultiTabla, "Cruces Multi-Tabla", "Abre el gestor de tablas enlazadas, Hash Joins y Append.",
     "Ctrl+M", I::Enlazar, velto::kVerdeAgua},
    {AccionRapida::CambiarTema, "Alternar tema", "Cambia entre modo Oscuro industrial y Claro industrial.", "",
     I::Radio, velto::kAmbarSuite},
};

// Equal sizes also keep the shared index of catalogo_en_orden() inside both arrays.
static_assert(std::size(kCatalogo) == std::size(tabro::kAccionesRapidas));

// Compares each row's action with the list at the same position. It runs during compilation, so a
// swapped row stops the build instead of showing another action's text and icon.
constexpr bool catalogo_en_orden() {
    for (std::size_t i = 0; i < std::size(kCatalogo); ++i) {
        if (kCatalogo[i].accion != tabro::kAccionesRapidas[i]) return false;
    }
    return true;
}
static_assert(catalogo_en_orden());

// A value beyond the table falls back to row 0, Guardar proyecto, so the returned reference always
// points to an existing row.
const FilaCatalogo& fila(AccionRapida accion) {
    const auto i = static_cast<std::size_t>(accion);
    return kCatalogo[i < std::size(kCatalogo) ? i : 0];
}

// Adds the shortcut in brackets only if there is one. With a single space as separator, Deshacer
// gives "Deshacer (Ctrl+Z)", while Exportar CSV stays "Exportar CSV".
std::string componer(AccionRapida accion, std::string_view separador) {
    const FilaCatalogo& f = fila(accion);
    std::string texto(f.etiqueta);
    if (!f.atajo.empty()) {
        texto += separador;
        texto += '(';
        texto += f.atajo;
        texto += ')';
    }
    return texto;
}

}  // namespace

// Returns a view of the shared list, not a copy; its order is the one the catalogue is checked
// against.
std::span<const AccionRapida> todas() { return tabro::kAccionesRapidas; }
std::string_view etiqueta(AccionRapida accion) { return fila(accion).etiqueta; }
std::string_view descripcion(AccionRapida accion) { return fila(accion).descripcion; }
// Turns the table's empty text into nullopt, so callers test for a shortcut without knowing that
// convention.
std::optional<std::string_view> atajo(AccionRapida accion) {
    const std::string_view a = fila(accion).atajo;
    return a.empty() ? std::nullopt : std::optional(a);
}
velto::IconoSuite glifo(AccionRapida accion) { return fila(accion).glifo; }
velto::ColorRgba color(AccionRapida accion) { return fila(accion).color; }
// Differs from texto_menu() only in the gap before the bracket: one space here, two there. Both
// leave the gap out when the action has no shortcut.
std::string texto_ayuda(AccionRapida accion) { return componer(accion, " "); }
std::string texto_menu(AccionRapida accion) { return componer(accion, "  "); }

}  // namespace tabro_ui::accion_rapida
