// What the window's chrome does when a control is clicked: tab switches, the zoom steps, the
// "Ampliar" mode and the panel toggles, the toolbar's flow commands, the script inserts, the
// run to the selection and the function catalogue's search and insert.
// Nothing here draws, so tests call these directly; the chrome's requests come here once
// its views are drawn (solicitudes.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>

#include "rivel_ui/app.hpp"
#include "rivel_ui/lienzo.hpp"
#include "tabro_engine/catalogo.hpp"

namespace rivel_ui {

inline constexpr float kPasoZoom = 0.15f;

// A click on a tab: a pending script edit is compiled first when leaving the script tab (the
// switch happens even when it has errors); entering the script tab without an edit shows the
// script regenerated from the diagram.
void elegir_pestana(AppFlujos& app, Pestana destino);

// `zoom` moved by `pasos` steps within its limits.
void cambiar_zoom(AppFlujos& app, int pasos);
// The zoom as its button reads: "115%".
std::string texto_zoom(float zoom);

// "Ampliar": hides the three side panels and remembers them; again, restores them.
void alternar_ampliar(AppFlujos& app);
// Which panel a toggle switches.
enum class PanelLateral : std::uint8_t { Pasos, Inspector, Previa };
// Inverts the panel's flag; showing a panel ends the "Ampliar" mode.
void alternar_panel(AppFlujos& app, PanelLateral panel);

// "Conectar auto.": the flow's steps chained in list order.
void conectar_en_cadena(AppFlujos& app);
// "Cancelar" while a port waits for its other end.
void cancelar_conexion(AppFlujos& app);
// A sheet chosen in the toolbar's picker: read from the open workbook; dropped without one.
void elegir_hoja(AppFlujos& app, const std::string& hoja);

// The script tab's insert buttons: the label and the line each appends.
struct ComandoInsertable {
    const char* etiqueta;
    const char* texto;
};
extern const std::array<ComandoInsertable, 10> kComandosInsertables;
// Appends a line break and `texto` at the end of the script and marks it edited.
void anexar_comando_script(AppFlujos& app, std::string_view texto);

// The flow's name as the title bar shows it: followed by " *" while it is modified.
std::string texto_titulo_flujo(const AppFlujos& app);

// The status bar's counters: "<rows> filas x <columns> cols  |  <on>/<all> pasos activos".
std::string texto_contadores(const AppFlujos& app);

// The function catalogue: whether an entry passes the search key (already trimmed and
// lower-cased), and "Insertar" with an entry's template.
std::string clave_busqueda_catalogo(std::string_view busqueda);
bool entrada_coincide(const tabro::EntradaCatalogo& entrada, std::string_view clave);
void insertar_funcion(std::string& formula, std::string_view plantilla);

}  // namespace rivel_ui
