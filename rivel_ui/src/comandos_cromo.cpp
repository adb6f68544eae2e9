// The chrome's actions: tabs, zoom, panels, the toolbar's flow commands, script inserts and
// the function catalogue's search and insert.
#include "rivel_ui/comandos_cromo.hpp"

#include <algorithm>
#include <cmath>

#include "tabro_core/texto.hpp"

namespace rivel_ui {

// Leaving the script tab compiles a pending edit, but a failure does not hold the user there.
// script_editado then stays set, so coming back shows the typed text with its errors instead of
// regenerating it from the diagram.
void elegir_pestana(AppFlujos& app, Pestana destino) {
    // Its outcome is not looked at: the diagnostics and the status text stay on view.
    if (destino != Pestana::Script && app.pestana == Pestana::Script && app.script_editado) (void)app.compilar_script();
    if (destino == Pestana::Script && !app.script_editado) app.regenerar_script();
    app.pestana = destino;
    app.mostrar_bienvenida = false;
}

void cambiar_zoom(AppFlujos& app, int pasos) {
    // Negative steps zoom out. Steps beyond a limit are not remembered: after three more at the
    // maximum, one step back already shrinks the view.
    app.zoom = std::clamp(app.zoom + static_cast<float>(pasos) * kPasoZoom, kZoomMinimo, kZoomMaximo);
}

// Rounding hides the small remainders that repeated float steps leave; 1.249 shows as "125%".
std::string texto_zoom(float zoom) { return std::to_string(std::lround(zoom * 100.0f)) + "%"; }

void alternar_ampliar(AppFlujos& app) {
    // Switches between hiding the three panels and restoring them as they were. The saved order is
    // steps, inspector, preview, and both halves must keep it. If only the inspector was open,
    // only the inspector comes back.
    if (app.ampliar) {
        app.mostrar_pasos = app.paneles_guardados[0];
        app.mostrar_inspector = app.paneles_guardados[1];
        app.mostrar_previa = app.paneles_guardados[2];
        app.ampliar = false;
        return;
    }
    app.paneles_guardados = {app.mostrar_pasos, app.mostrar_inspector, app.mostrar_previa};
    app.mostrar_pasos = app.mostrar_inspector = app.mostrar_previa = false;
    app.ampliar = true;
}

void alternar_panel(AppFlujos& app, PanelLateral panel) {
    // The reference picks the flag to flip. Showing a panel ends the enlarged mode without
    // restoring the others; the next enlargement saves the panels afresh.
    bool& bandera = panel == PanelLateral::Pasos       ? app.mostrar_pasos
                    : panel == PanelLateral::Inspector ? app.mostrar_inspector
                                                       : app.mostrar_previa;
    bandera = !bandera;
    if (bandera) app.ampliar = false;
}

void conectar_en_cadena(AppFlujos& app) { app.conectar_flujo_automaticamente(); }

void cancelar_conexion(AppFlujos& app) {
    app.conexion_pendiente.reset();
    app.mensaje_estado = "Conexión cancelada.";
}

// Without a data path there is nothing to reload. The sheet is read as a job, so hoja_actual
// changes only when its data arrives.
void elegir_hoja(AppFlujos& app, const std::string& hoja) {
    if (!app.ruta_datos) return;
    const fs::path ruta = *app.ruta_datos;
    app.abrir_libro_excel(ruta, hoja);
}

// The array size must match the list: a missing entry would leave an empty one at the end.
const std::array<ComandoInsertable, 10> kComandosInsertables = {{
    {"LIMPIAR_VACIAS", "LIMPIAR_VACIAS"},
    {"ELIMINAR_DUPLICADOS", "ELIMINAR_DUPLICADOS"},
    {"FILTRAR_CONTIENE", "FILTRAR_CONTIENE [Columna] \"texto\""},
    {"FILTRAR_FORMULA", "FILTRAR_FORMULA =[Cantidad] > 0"},
    {"CALCULAR", "CALCULAR \"Importe\" Moneda =[Cantidad] * [Precio]"},
    {"TRANSFORMAR", "TRANSFORMAR \"Columna\" RECORTAR"},
    {"ORDENAR", "ORDENAR \"Importe\" DESC"},
    {"CAMBIAR_TIPO", "CAMBIAR_TIPO \"Columna\" Numero"},
    {"UNIR", "UNIR \"Catalogo\" [Clave] = [Id] IZQUIERDA PREFIJO \"Cat_\" PRIMERA"},
    {"ANEXAR", "ANEXAR \"OtraTabla\""},
}};

void anexar_comando_script(AppFlujos& app, std::string_view texto) {
    // The newline comes first, so the command starts its own line even when the script does not
    // end with one. Marking the text as edited keeps elegir_pestana from regenerating over it.
    app.texto_script += '\n';
    app.texto_script += texto;
    app.script_editado = true;
}

std::string texto_titulo_flujo(const AppFlujos& app) { return app.flujo.nombre + (app.modificado ? " *" : ""); }

// The table counted is the last result when there is one, else the input. An example is "1200
// filas x 8 cols  |  3/5 pasos activos".
std::string texto_contadores(const AppFlujos& app) {
    std::string r = "Sin tabla cargada";
    if (const tabro::TablaDatos* t = app.tabla_actual()) {
        r = std::to_string(t->filas.size()) + " filas x " + std::to_string(t->columnas()) + " cols";
    }
    return r + "  |  " + std::to_string(app.indice().habilitados()) + "/" + std::to_string(app.flujo.nodos.size()) +
           " pasos activos";
}

// Prepares the search once for the whole list. entrada_coincide lowers the case of the entry's
// fields only, so a key that skips this step would miss matches.
std::string clave_busqueda_catalogo(std::string_view busqueda) {
    return tabro::a_minusculas(tabro::recortar(busqueda));
}

bool entrada_coincide(const tabro::EntradaCatalogo& entrada, std::string_view clave) {
    if (clave.empty()) return true;
    for (std::string_view campo : {entrada.nombre, entrada.alias, entrada.descripcion}) {
        if (tabro::a_minusculas(campo).find(clave) != std::string::npos) return true;
    }
    return false;
}

void insertar_funcion(std::string& formula, std::string_view plantilla) {
    // The check ignores leading spaces, so " =[A]" gets no second sign. An empty formula becomes
    // "=" followed by the template, which is always appended at the end.
    if (!tabro::recortar(formula).starts_with('=')) formula.insert(formula.begin(), '=');
    formula += plantilla;
}

}  // namespace rivel_ui
