// The multi-table window: linked tables, the join builder with its result and preview,
// the relations saved in the project and the lookup formula templates. The window edits
// the join settings in place and records the rest in SolicitudesMultitabla, which the
// host carries out after it (AppHoja::aplicar_solicitudes_multitabla); the pieces without
// drawing are here for the tests.
#pragma once

#include <imgui.h>

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tabro_ui/app.hpp"
#include "velto_ui_common/tema.hpp"

namespace tabro_ui {

// Once per frame; nothing while the window is closed. The sections add their requests
// to `s` in the window's order.
SolicitudesMultitabla mostrar_ventana_multitabla(AppHoja& app, const velto::PaletaSuite& paleta);
void mostrar_contenido_multitabla(AppHoja& app, const velto::PaletaSuite& paleta, SolicitudesMultitabla& s);
void mostrar_constructor_cruce(AppHoja& app, const velto::PaletaSuite& paleta, SolicitudesMultitabla& s);
void mostrar_resumen_cruce(AppHoja& app, const velto::PaletaSuite& paleta);
void mostrar_tablas_enlazadas(AppHoja& app, const velto::PaletaSuite& paleta, SolicitudesMultitabla& s);
void mostrar_relaciones_guardadas(AppHoja& app, const velto::PaletaSuite& paleta, SolicitudesMultitabla& s);
void mostrar_plantillas_busqueda(AppHoja& app, const velto::PaletaSuite& paleta, SolicitudesMultitabla& s);

// Where the window goes in the program's area.
struct GeometriaVentana {
    ImVec2 pos;
    ImVec2 tam;
    ImVec2 tam_min;
    ImVec2 tam_max;
    bool fija = false;  // full screen: neither moved nor resized
};
GeometriaVentana geometria_ventana_multitabla(ImVec2 area_pos, ImVec2 area_tam, bool pantalla_completa);

// The join kinds in the order the panel offers them, with their combo text and the line
// that explains them.
struct TipoUnionPanel {
    tabro::TipoUnion tipo;
    const char* etiqueta;
    const char* explicacion;
};
extern const std::array<TipoUnionPanel, 6> kTiposUnionPanel;
const TipoUnionPanel& tipo_union_panel(tabro::TipoUnion tipo);

// The title of the right-column picker.
std::string titulo_columnas_incorporar(std::string_view alias, const std::set<std::size_t>& elegidas);
// How a right-table column's box shows, and what ticking or unticking it does to the set.
struct EstadoCasillaColumna {
    bool marcada = false;
    bool deshabilitada = false;
    friend bool operator==(const EstadoCasillaColumna&, const EstadoCasillaColumna&) = default;
};
EstadoCasillaColumna estado_casilla_columna(const AppHoja& app, std::size_t columna);
// The same for the key column and the chosen set as the builder holds them in this frame.
EstadoCasillaColumna estado_casilla_columna(std::size_t clave_derecha, bool incluir_clave,
                                            const std::set<std::size_t>& elegidas, std::size_t columna);
void cambiar_casilla_columna(std::set<std::size_t>& elegidas, std::size_t columnas, std::size_t columna, bool marcada);

// The counters of the result card, in order; the empty-key one only when there are empty keys.
std::vector<std::string> textos_contadores_cruce(const tabro::ResultadoUnion& r);
// The line under the preview; empty when every row is shown.
std::string nota_vista_previa_cruce(std::size_t filas_resultado);

// The sheets of the open workbook that can be linked: all but the main one.
std::vector<std::string> hojas_para_enlazar(const AppHoja& app);
// "<k>: [<izquierda>] -> "<tabla>".[<derecha>] (<tipo>)".
std::string texto_relacion(std::size_t k, const tabro::RelacionTablas& r);
std::string texto_origen_tabla_enlazada(const tabro::TablaEnlazada& t);

// The six lookup templates built from the join settings.
std::array<PlantillaBusqueda, 6> plantillas_busqueda(const AppHoja& app);

}  // namespace tabro_ui
