// The editing surfaces of the designer: the document panel with its section list, the
// section inspector, the shared choice lists and the Velto-TeX snippets. The rules that
// change the template are free functions over the state, so tests drive them without
// drawing; the drawing functions below only record what was asked (solicitudes.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dossa_ui/app.hpp"

namespace dossa_ui {

// The designer's own accent: the section list, the snippet buttons, the wizard.

// "Indicadores Clave (KPIs)": the display name of a section kind (0 to 9; above 9 as 0).
std::string_view nombre_tipo_seccion(std::size_t tipo);
std::string_view nombre_tipo_seccion(const dossa::SeccionReporte& seccion);

// ---- section list ----------------------------------------------------------------------

struct FilaListaSecciones {
    std::string id;
    std::string nombre_tipo;
    bool visible = true;
    friend bool operator==(const FilaListaSecciones&, const FilaListaSecciones&) = default;
};

std::vector<FilaListaSecciones> filas_lista_secciones(std::span<const dossa::BloqueReporte> bloques);

namespace accion_lista {
struct AlternarVisible {
    std::string id;
    friend bool operator==(const AlternarVisible&, const AlternarVisible&) = default;
};
struct Mover {
    std::int64_t desplazamiento = 0;  // -1 up, +1 down
    std::string id;
    friend bool operator==(const Mover&, const Mover&) = default;
};
struct Duplicar {
    std::string id;
    friend bool operator==(const Duplicar&, const Duplicar&) = default;
};
struct InsertarDebajo {
    std::uint32_t tipo = 0;
    std::string id;
    friend bool operator==(const InsertarDebajo&, const InsertarDebajo&) = default;
};
struct Eliminar {
    std::string id;
    friend bool operator==(const Eliminar&, const Eliminar&) = default;
};
}  // namespace accion_lista

// The one request of a frame of the section list; a later request replaces an earlier one.
using AccionListaSecciones = std::variant<accion_lista::AlternarVisible, accion_lista::Mover, accion_lista::Duplicar,
                                          accion_lista::InsertarDebajo, accion_lista::Eliminar>;

// Carries out the frame's request after the rows are drawn.
void aplicar_accion_lista(AppReportes& app, const std::optional<AccionListaSecciones>& accion);

// The kinds "Insertar debajo..." offers, in its order, with their labels.
struct EntradaInsertar {
    std::string_view etiqueta;
    std::uint32_t tipo;
};
std::span<const EntradaInsertar> entradas_insertar_debajo();

// The add buttons of the list ("+ Portada" ...), in their order, with their kinds.
std::span<const EntradaInsertar> botones_agregar();

// ---- inspector -------------------------------------------------------------------------

// Writes the inspector's working copy back over the first block with its id when anything
// changed, and marks the template changed and stale (also when no block has the id).
void escribir_copia_inspector(AppReportes& app, const dossa::BloqueReporte& copia, bool cambiado);

// "+ Añadir Indicador KPI": "Nuevo KPI (<c>)" summing c, the first column or "Col".
dossa::KpiReporte nuevo_kpi(std::span<const std::string> columnas);

// Removes the element a card's "X" asked for, after the list is drawn; true when one went.
template <class T>
bool quitar_pendiente(std::vector<T>& lista, std::optional<std::size_t> posicion) {
    if (!posicion || *posicion >= lista.size()) return false;
    lista.erase(lista.begin() + static_cast<std::ptrdiff_t>(*posicion));
    return true;
}

// "Columna de valor:" starts from the value column, else the first column, else nothing.
std::string columna_valor_mostrada(const std::optional<std::string>& col_valor, std::span<const std::string> columnas);

struct Fragmento {
    std::string etiqueta;
    std::string texto;
};
// The snippet buttons of a Velto-TeX block in the inspector.
std::span<const Fragmento> fragmentos_bloque_latex();
// The snippet buttons of the code editor; two name the table's first and last columns
// ("Categoria" and "Ingreso" without a table or columns).
std::vector<Fragmento> fragmentos_codigo(const tabro::TablaDatos* tabla);

// ---- choice lists: what a click on entry i writes ----------------------------------------

inline constexpr std::string_view kEntradasModoKpi[] = {"Conteo de filas", "Completitud global", "Suma de columna",
                                                         "Promedio de columna", "Fórmula fx personalizada"};
inline constexpr std::string_view kEntradasAgregacion[] = {"Conteo", "Suma", "Promedio", "Mínimo", "Máximo"};
inline constexpr std::string_view kEntradasNivel[] = {"Nota Informativa", "Logro / Cumplimiento",
                                                      "Advertencia / Atención", "Riesgo / Crítico", "Recomendación"};
inline constexpr std::string_view kNinguna = "(Ninguna)";

// The label a closed mode combo shows ("Fórmula fx").
std::string_view etiqueta_modo_kpi(const dossa::ModoKpiReporte& modo);

dossa::ModoKpiReporte modo_kpi_elegido(std::size_t entrada, const std::optional<std::string>& sugerida);
void elegir_agregacion(std::size_t entrada, dossa::AgregacionReporte& agregacion,
                       std::optional<std::string>& col_valor, const std::optional<std::string>& sugerida);

// ---- drawing (inside a frame) ----------------------------------------------------------

// The choice lists, for a combo the caller has open.
void lista_modos_kpi(dossa::ModoKpiReporte& modo, bool& cambiado, const std::optional<std::string>& sugerida);
void lista_agregaciones(dossa::AgregacionReporte& agregacion, std::optional<std::string>& col_valor,
                        const std::optional<std::string>& sugerida, bool& cambiado);
void lista_niveles_destacado(dossa::NivelDestacado& nivel, bool& cambiado);
void lista_columnas_combo(std::optional<std::string>& elegida, std::span<const std::string> columnas);
// Names in a combo: a click copies the name into the text and raises the flag.
void lista_nombres_combo(std::span<const std::string> nombres, std::string& texto, bool& cambiado);

// The left panel's content: identity card, section list, output actions.
SolicitudesPanelDocumento panel_documento(AppReportes& app, const PaletaDiseno& paleta);
void tarjeta_secciones(const AppReportes& app, velto::ColorRgba acento, const PaletaDiseno& paleta,
                       SolicitudesPanelDocumento& s);
// The right panel's content: the editor of the selected block.
SolicitudesInspector panel_inspector(const AppReportes& app, const PaletaDiseno& paleta);

// The code editor column of code mode, in its frame; an edit or a snippet asks for the
// template to be marked changed and stale.
SolicitudesEditorCodigo marco_editor_codigo(AppReportes& app, const PaletaDiseno& paleta);

// Dialog tags of the document panel, answered through AppReportes::dialogos.
inline constexpr int kDialogoLogo = 101;
inline constexpr int kDialogoCarpetaRespaldo = 102;
// Applies an answered dialog of the document panel; false for another tag.
bool atender_dialogo_documento(AppReportes& app, int etiqueta, const std::optional<fs::path>& ruta);

}  // namespace dossa_ui
