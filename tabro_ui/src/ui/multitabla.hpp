// The multi-table window: linked tables, the join builder with its result and preview,
// the relations saved in the project and the lookup formula templates. The window works
// on AppHoja's fields and operations; the pieces without drawing are here for the tests.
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

// Once per frame; nothing while the window is closed.
void mostrar_ventana_multitabla(AppHoja& app, const velto::PaletaSuite& paleta);
void mostrar_contenido_multitabla(AppHoja& app, const velto::PaletaSuite& paleta);
void mostrar_constructor_cruce(AppHoja& app, const velto::PaletaSuite& paleta);
void mostrar_resumen_cruce(AppHoja& app, const velto::PaletaSuite& paleta);
void mostrar_tablas_enlazadas(AppHoja& app, const velto::PaletaSuite& paleta);
void mostrar_relaciones_guardadas(AppHoja& app, const velto::PaletaSuite& paleta);
void mostrar_plantillas_busqueda(AppHoja& app, const velto::PaletaSuite& paleta);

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
void cambiar_casilla_columna(std::set<std::size_t>& elegidas, std::size_t columnas, std::size_t columna, bool marcada);

// A change of the join settings: marks the join stale and refreshes it, at once for small
// tables and as a background job for large ones.
void cruce_cambiado(AppHoja& app);
// "Agregar paso a Receta".
void agregar_paso_cruce_a_receta(AppHoja& app);
// The counters of the result card, in order; the empty-key one only when there are empty keys.
std::vector<std::string> textos_contadores_cruce(const tabro::ResultadoUnion& r);
// The line under the preview; empty when every row is shown.
std::string nota_vista_previa_cruce(std::size_t filas_resultado);

// The actions of the linked-table rows that wait until the list has been drawn.
struct AccionesTablasEnlazadas {
    std::optional<std::size_t> anexar;
    std::optional<std::size_t> paso_anexar;
    std::optional<std::size_t> hacer_principal;
    std::optional<std::size_t> quitar;
};
void aplicar_acciones_tablas_enlazadas(AppHoja& app, AccionesTablasEnlazadas acciones);
// "Usar en Join".
void usar_en_cruce(AppHoja& app, std::size_t indice);
// "Renombrar".
void empezar_renombrado(AppHoja& app, std::size_t indice);
// The sheets of the open workbook that can be linked: all but the main one.
std::vector<std::string> hojas_para_enlazar(const AppHoja& app);
// "<k>: [<izquierda>] -> "<tabla>".[<derecha>] (<tipo>)".
std::string texto_relacion(std::size_t k, const tabro::RelacionTablas& r);
std::string texto_origen_tabla_enlazada(const tabro::TablaEnlazada& t);
// The deferred actions of the saved relations: the load first, then the removal.
void aplicar_acciones_relaciones(AppHoja& app, std::optional<std::size_t> cargar, std::optional<std::size_t> quitar);

// The six lookup templates built from the join settings.
struct PlantillaBusqueda {
    const char* funcion;
    std::string formula;
};
std::array<PlantillaBusqueda, 6> plantillas_busqueda(const AppHoja& app);
void usar_plantilla_busqueda(AppHoja& app, const PlantillaBusqueda& plantilla);

}  // namespace tabro_ui
