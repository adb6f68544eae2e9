// The requests of the sheet's menus, carried out after the menu was drawn: the ribbon's,
// the column menu's with the cell's "send to" submenu, and the quick-access bar's.
#include <algorithm>
#include <string_view>
#include <utility>

#include "tabro_core/acciones_rapidas.hpp"
#include "tabro_ui/app.hpp"
#include "tabro_ui/menus.hpp"

namespace tabro_ui {

// Adds four fixed windows to the open cross windows: the dictionary plus two open out of three
// cross windows gives 3. Closed cross windows stay in their list, so its size alone would count
// too many. The shortcuts and fill-series dialogs are not counted, although the ribbon's hide
// request closes them too.
std::size_t contar_ventanas_flotantes(const AppHoja& app) {
    std::size_t n = 0;
    for (bool abierta : {app.herramientas_formula.ventana_diccionario_abierta, app.herramientas_formula.ventana_motor_formulas_abierta,
                         app.cruces.ventana_multitabla_abierta, app.buscar_reemplazar.modal_buscar_reemplazar}) {
        n += abierta ? 1 : 0;
    }
    n += static_cast<std::size_t>(
        std::count_if(app.cruces.ventanas_cruce.begin(), app.cruces.ventanas_cruce.end(), [](const VentanaCruce& v) { return v.abierta; }));
    return n;
}

// Only asks for the save dialog, offering the suggested name and the vtbr type. The tag identifies
// the request as a project save, and nothing is written here.
void AppHoja::pedir_guardar_proyecto_como() {
    pedir_dialogo({velto::TipoDialogo::Guardar, "Guardar proyecto", {{"Proyecto Velto Tabro", {"vtbr"}}},
                   nombre_proyecto_sugerido().string(), {}, 0},
                  EtiquetaDialogo::GuardarProyecto);
}

// Carries out at most one command, then each optional request on its own, so one call can do
// several things. Document actions come last, after the requests that act on the current table.
void AppHoja::aplicar_solicitudes_cinta(SolicitudesCinta s) {
    if (s.pestana) pestana_activa = *s.pestana;
    if (s.comando) {
        switch (*s.comando) {
            case ComandoCinta::AbrirCentroControl: abrir_centro_control(); break;
            case ComandoCinta::Guardar: guardar_proyecto(); break;
            case ComandoCinta::GuardarComo: pedir_guardar_proyecto_como(); break;
            case ComandoCinta::LimpiarRecientes:
                // The list lives in the configuration, so it is saved at once; otherwise the
                // cleared entries could return at the next start.
                tabro::limpiar_recientes(config->archivos_recientes);
                guardar_configuracion();
                break;
            case ComandoCinta::Deshacer: deshacer(); break;
            case ComandoCinta::Rehacer: rehacer(); break;
            case ComandoCinta::QuitarVacias: eliminar_filas_vacias(); break;
            case ComandoCinta::QuitarDuplicados: eliminar_filas_duplicadas(); break;
            case ComandoCinta::DepurarFx: depurar_formula_barra_fx(); break;
            case ComandoCinta::ConservarFiltradas: aplicar_filtro_permanente(); break;
            case ComandoCinta::AgregarFila: agregar_fila(); break;
            case ComandoCinta::AgregarColumna: agregar_columna(); break;
            case ComandoCinta::Rellenar:
                // The first argument says whether a column is selected, the second which one:
                // column 2 gives (true, 2), no selection gives (false, 0). The 0 is then only a
                // filler and must not be read as the first column.
                abrir_modal_rellenar_serie(seleccion.columna_seleccionada.has_value(), seleccion.columna_seleccionada.value_or(0));
                break;
            case ComandoCinta::EliminarColumna: eliminar_columna(); break;
            case ComandoCinta::EliminarFila: eliminar_fila_seleccionada(); break;
            case ComandoCinta::BuscarReemplazar: buscar_reemplazar.modal_buscar_reemplazar = true; break;
            // This command toggles its window, while the neighbouring dialog commands only open
            // theirs.
            case ComandoCinta::AlternarMultitabla: cruces.ventana_multitabla_abierta = !cruces.ventana_multitabla_abierta; break;
            case ComandoCinta::Atajos: modal_atajos = true; break;
            case ComandoCinta::PersonalizarAcciones: modal_acciones_rapidas = true; break;
        }
    }
    if (s.diccionario) cambiar_ventana_diccionario(*s.diccionario);
    if (s.enviar_a) enviar_a_programa_suite(*s.enviar_a);
    if (s.limpiar_filtro) filtro_texto.clear();
    // Clearing the filter changes the visible rows just as typing in it does, so both mark them
    // for rebuilding.
    if (s.filtro_cambiado || s.limpiar_filtro) filas_visibles_sucias = true;
    // The configuration is saved only when the theme really differs, so choosing the current one
    // again causes no write. The separator below follows the same rule.
    if (s.tema && *s.tema != config->tema) {
        config->tema = *s.tema;
        guardar_configuracion();
    }
    if (s.idioma) cambiar_idioma(*s.idioma);
    if (s.separador && *s.separador != config->separador_por_defecto) {
        config->separador_por_defecto = *s.separador;
        guardar_configuracion();
    }
    if (s.exportar) pedir_exportacion(*s.exportar);
    if (s.ordenar) ordenar_por_columna(s.ordenar->first, s.ordenar->second);
    if (s.renombrar_columna) empezar_renombrado_columna(*s.renombrar_columna);
    // The ribbon has already changed the configuration when this flag arrives; only the saving is
    // left to do.
    if (s.configuracion_cambiada) guardar_configuracion();
    if (s.restablecer_espacio) {
        // All five settings are changed before one save, so the stored configuration never holds a
        // half-restored workspace.
        config->zoom_tabla = 1.0f;
        config->mostrar_barra_filtro = true;
        config->mostrar_barra_formula = true;
        config->mostrar_panel_perfil = true;
        config->mostrar_barra_estado = true;
        guardar_configuracion();
        mensaje_estado = "Espacio de trabajo restablecido.";
    }
    if (s.ocultar_ventanas_flotantes) {
        herramientas_formula.ventana_diccionario_abierta = false;
        herramientas_formula.ventana_motor_formulas_abierta = false;
        cruces.ventana_multitabla_abierta = false;
        buscar_reemplazar.modal_buscar_reemplazar = false;
        modal_atajos = false;
        relleno.modal_rellenar_serie = false;
        // Cross windows are only marked closed, not removed from the list. After this block
        // contar_ventanas_flotantes returns 0.
        for (VentanaCruce& v : cruces.ventanas_cruce) v.abierta = false;
        mensaje_estado = "Todas las ventanas flotantes fueron ocultadas.";
    }
    if (s.zoom) cambiar_zoom(*s.zoom);
    if (s.transformacion_texto) transformar_texto_columna(*s.transformacion_texto);
    if (s.tipo_columna) cambiar_tipo_columna(s.tipo_columna->first, s.tipo_columna->second);
    // The window keeps to the selection only when there is one (abrir_ventana_cruce).
    if (s.cruce_de_seleccion) abrir_ventana_cruce(true);
    // Independent of the request above: if both are set, two openings are asked for, one tied to
    // the selection and one not.
    if (s.nueva_ventana_cruce) abrir_ventana_cruce(false);
    if (s.hoja_excel) cambiar_hoja_excel(*s.hoja_excel);
    if (s.accion_documento) solicitar_accion_documento(std::move(*s.accion_documento));
}

// Handles the column menu and the "send to" submenu. The type change is given its column
// explicitly, while the text transformation relies on the selection and therefore has to set it
// first.
void AppHoja::aplicar_solicitudes_menus_hoja(SolicitudesMenusHoja s) {
    if (s.tipo_columna) cambiar_tipo_columna(s.tipo_columna->first, s.tipo_columna->second);
    if (s.ajuste_texto) {
        // The transformation acts on the column whose menu was opened, whatever was selected.
        const std::size_t columna = s.ajuste_texto->first;
        seleccion.columna_seleccionada = columna;
        // The selection may name a column that the table does not have, so the header is read for
        // the message only after this check.
        if (tabla_activa && columna < tabla_activa->encabezados.size())
            mensaje_estado = "Columna seleccionada: '" + tabla_activa->encabezados[columna] + "'";
        filas_visibles_sucias = true;
        perfil_sucio = true;
        transformar_texto_columna(s.ajuste_texto->second);
    }
    if (s.enviar_a_suite) enviar_a_programa_por_palabra(*s.enviar_a_suite);
}

// A pressed action runs before the bar's contents are changed, so toggling an action in the same
// call does not affect the one pressed.
void AppHoja::aplicar_solicitudes_barra_rapida(SolicitudesBarraRapida s) {
    if (s.pulsada) ejecutar_accion_rapida(*s.pulsada);
    if (s.alternar) {
        // Adds or removes the action in the configuration's own list, which is why a save follows
        // directly.
        tabro::alternar_accion_rapida(config->acciones_rapidas, *s.alternar);
        guardar_configuracion();
    }
    if (s.personalizar) modal_acciones_rapidas = true;
    if (s.abrir_atajos) modal_atajos = true;
    if (s.ayuda) abrir_ayuda();
    // Compared with the current theme first, as in the ribbon, so that asking for the same one
    // saves nothing.
    if (s.tema_pedido && *s.tema_pedido != config->tema) {
        config->tema = *s.tema_pedido;
        guardar_configuracion();
    }
    // The caption's close goes through the unsaved-changes question like every document action.
    if (s.peticion_ventana == velto::AccionBotonVentana::Cerrar)
        solicitar_accion_documento({AccionDocumento::CerrarVentana{}});
}

}  // namespace tabro_ui
