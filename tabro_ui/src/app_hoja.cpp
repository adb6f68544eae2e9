// The central sheet's requests of one frame, carried out after the sheet was drawn in
// their fixed order: the bar's debugger first, the editors, then the selection, then the
// menus' and the fill handle's actions, the document actions around them; and the column
// profile's, carried out before the sheet beside it is drawn.
#include <imgui.h>

#include <cmath>
#include <string>
#include <variant>

#include "tabro_core/texto.hpp"
#include "tabro_ui/app.hpp"

namespace tabro_ui {

namespace {

// ImGui's clipboard call needs a current context; without one the copy is skipped instead of
// dereferencing null.
void al_portapapeles(const std::string& texto) {
    if (ImGui::GetCurrentContext() != nullptr) ImGui::SetClipboardText(texto.c_str());
}

}  // namespace

// Steps through the rows as displayed, not as stored: with filas_visibles {0, 4, 7}, row 4 leads
// to 7, and 7 leads to nothing. A row that is not visible has no successor either. The search is
// linear and uses only the order of the list, which need not be ascending.
std::optional<std::size_t> AppHoja::fila_visible_siguiente(std::size_t fila) const {
    for (std::size_t i = 0; i < filas_visibles.size(); ++i) {
        if (filas_visibles[i] == fila) {
            if (i + 1 < filas_visibles.size()) return filas_visibles[i + 1];
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Selects the column and marks the visible rows, profile and chart as out of date; nothing is
// recomputed here. The bounds check protects the header lookup for the message.
void AppHoja::seleccionar_columna_de_hoja(std::size_t k) {
    seleccion.columna_seleccionada = k;
    if (tabla_activa && k < tabla_activa->encabezados.size())
        mensaje_estado = "Columna seleccionada: '" + tabla_activa->encabezados[k] + "'";
    filas_visibles_sucias = true;
    perfil_sucio = true;
    grafica_sucia = true;
}

// Opens the header editor on column k. A pending cell edit is applied first so its text is not
// left behind, and the bounds are checked afterwards against the table as it then stands.
void AppHoja::empezar_renombrado_columna(std::size_t k) {
    if (barra_fx.edicion_celda_pendiente) aplicar_barra_fx();
    if (!tabla_activa || k >= tabla_activa->encabezados.size()) return;
    seleccion.columna_seleccionada = k;
    renombrar_columna_pendiente = k;
    texto_renombrar_columna = tabla_activa->encabezados[k];
    perfil_sucio = true;
    grafica_sucia = true;
}

// Takes the requests by value so that strings and actions can be moved out. Several steps read
// state that earlier ones set, so moving a block can change which cell, column or text it acts on.
void AppHoja::aplicar_solicitudes_hoja(SolicitudesHoja s) {
    const SolicitudesBarraFx& fx = s.barra_fx;
    if (fx.modo_formula) barra_fx.modo_formula_fx = *fx.modo_formula;
    if (fx.foco_tomado) barra_fx.enfocar_barra_fx = false;
    if (fx.cursor) barra_fx.cursor_barra_fx = fx.cursor;
    if (fx.alternar_recalculo) recalculo_automatico = !recalculo_automatico;
    // 0. The bar's debugger button, with the text the bar held then.
    if (fx.depurar) enviar_formula_a_depurador(*fx.depurar);
    if (s.filtro_texto) {
        filtro_texto = std::move(*s.filtro_texto);
        filas_visibles_sucias = true;
    }
    if (s.solo_columna_activa) {
        solo_columna_activa = *s.solo_columna_activa;
        filas_visibles_sucias = true;
    }
    // Zoom keys and Ctrl + wheel.
    if (s.restablecer_zoom) {
        // A reset wins over a wheel change in the same frame.
        cambiar_zoom(1.0f);
    } else if (std::fabs(s.delta_zoom) > 0.001f) {
        // The change is added to the current zoom, so 1.0 with a delta of 0.1 asks for 1.1. Deltas
        // up to 0.001 count as no movement.
        cambiar_zoom(config->zoom_tabla + s.delta_zoom);
    }

    // 1. The header rename editor.
    if (s.resultado_renombrado == ResultadoRenombrado::Confirmar) {
        renombrar_columna();
    } else if (s.resultado_renombrado == ResultadoRenombrado::Cancelar) {
        // The pending index and its text are set together when renaming starts, so cancelling
        // drops both.
        renombrar_columna_pendiente.reset();
        texto_renombrar_columna.clear();
    }
    // 2. The in-place cell editor, else the bar's own Enter.
    if (s.resultado_edicion_celda) {
        // Copied before the edit is applied, so the moves below know which cell was edited
        // whatever applying does to the pending field.
        const std::optional<Celda> editada = barra_fx.edicion_celda_pendiente;
        switch (*s.resultado_edicion_celda) {
            case ResultadoEdicionCelda::Confirmar: aplicar_barra_fx(); break;
            case ResultadoEdicionCelda::ConfirmarYBajar:
                aplicar_barra_fx();
                if (editada) {
                    // Moves to the next row that passes the filter; after the last visible row the
                    // selection is not moved.
                    if (auto abajo = fila_visible_siguiente(editada->first)) seleccionar_celda(*abajo, editada->second, false, false);
                }
                break;
            case ResultadoEdicionCelda::ConfirmarYDerecha:
                aplicar_barra_fx();
                if (editada && tabla_activa) {
                    // In a table of 3 columns, column 1 moves to 2, and column 2 wraps to column 0
                    // of the next visible row. On the last visible row there is nowhere to wrap
                    // to.
                    if (editada->second + 1 < tabla_activa->columnas()) {
                        seleccionar_celda(editada->first, editada->second + 1, false, false);
                    } else if (auto abajo = fila_visible_siguiente(editada->first)) {
                        seleccionar_celda(*abajo, 0, false, false);
                    }
                }
                break;
            case ResultadoEdicionCelda::Cancelar: cancelar_edicion_celda(); break;
        }
    } else if (fx.aplicar) {
        // Reached only when the cell editor gave no result, so one Enter cannot apply the same
        // text twice.
        aplicar_barra_fx();
    }
    // 3. Leaving formula mode: Esc, or a click outside the bar and the reference targets.
    if (fx.salir_fx) {
        cargar_celda_en_barra_fx();
    } else if (barra_fx.modo_formula_fx && !fx.aplicar && !fx.aplicar_a_columna && !fx.control_usado && !fx.edicion_activa &&
               !fx.texto_a_insertar && !barra_fx.enfocar_barra_fx && s.clic_en_ventana) {
        // A click leaves formula mode only if the bar took no part in the frame: no apply,
        // control, active edit, inserted reference or pending focus. Otherwise, clicking a cell to
        // insert its reference would reload the bar and lose the formula being written.
        cargar_celda_en_barra_fx();
    }
    // 4. Header rename or header selection.
    if (s.iniciar_renombrado) {
        empezar_renombrado_columna(*s.iniciar_renombrado);
    } else if (s.seleccionar_columna) {
        seleccionar_columna_de_hoja(*s.seleccionar_columna);
    }
    // 5. Editing or selecting a cell.
    if (s.iniciar_edicion) {
        // Selection comes first; the edit marker and the initial text are set after it, so they
        // are what remains in the bar's state.
        seleccionar_celda(s.iniciar_edicion->first, s.iniciar_edicion->second, false, false);
        barra_fx.edicion_celda_pendiente = *s.iniciar_edicion;
        if (s.texto_inicial_edicion) barra_fx.texto_barra_fx = std::move(*s.texto_inicial_edicion);
    } else if (s.seleccionar) {
        seleccionar_celda(s.seleccionar->fila, s.seleccionar->columna, s.seleccionar->ctrl, s.seleccionar->shift);
    }
    // 6-7. New document and the open dialog (a path waits for the end).
    std::optional<AccionDocumento> abrir_ruta;
    if (s.accion_documento) {
        if (std::holds_alternative<AccionDocumento::AbrirRuta>(s.accion_documento->valor)) {
            // Opening a path is held back until the other requests of this frame have been applied
            // to the current document.
            abrir_ruta = std::move(s.accion_documento);
        } else {
            solicitar_accion_documento(std::move(*s.accion_documento));
        }
    }
    // 8-10. The column menu.
    if (s.ordenar) ordenar_por_columna(s.ordenar->first, s.ordenar->second);
    if (s.cambiar_tipo) cambiar_tipo_columna(s.cambiar_tipo->first, s.cambiar_tipo->second);
    if (s.transformar) {
        // transformar_texto_columna receives no column, so the target has to be selected first.
        seleccionar_columna_de_hoja(s.transformar->first);
        transformar_texto_columna(s.transformar->second);
    }
    // 11-13. The formula bar.
    if (fx.texto_a_insertar) insertar_texto_en_barra_fx(*fx.texto_a_insertar);
    if (fx.aplicar_a_columna) aplicar_formula_columna();
    if (fx.recalcular) recalcular_formulas();
    // 14-23. The cell menu.
    if (s.convertir_en_valor) convertir_formula_en_valor();
    if (s.rellenar_serie) abrir_modal_rellenar_serie(true, *s.rellenar_serie);
    if (s.copiar_seleccion) copiar_seleccion_tsv();
    if (s.copiar_valor) {
        al_portapapeles(*s.copiar_valor);
        mensaje_estado = "Valor de celda copiado al portapapeles.";
    }
    // The row is checked here because steps above may already have changed the table since the
    // menu was drawn.
    if (s.copiar_fila && tabla_activa && *s.copiar_fila < tabla_activa->filas.size()) {
        std::string tsv;
        bool primera = true;
        for (const auto& valor : tabla_activa->filas[*s.copiar_fila]) {
            // The tab goes before each cell except the first, so a, b, c becomes a⇥b⇥c with none
            // trailing.
            if (!primera) tsv += '\t';
            primera = false;
            tsv += valor.a_texto();
        }
        al_portapapeles(tsv);
        // Row indexes start at 0 and the message counts from 1: index 4 is reported as row 5.
        mensaje_estado = "Fila " + std::to_string(*s.copiar_fila + 1) + " copiada como TSV.";
    }
    if (s.filtrar_por_valor) {
        // The column is selected before the filter is limited to the active column, so the value
        // is looked for where the menu was opened.
        seleccionar_columna_de_hoja(s.filtrar_por_valor->first);
        filtro_texto = std::move(s.filtrar_por_valor->second);
        solo_columna_activa = true;
        filas_visibles_sucias = true;
    }
    if (s.agregar_fila) agregar_fila();
    if (s.eliminar_fila) {
        // The deletion works on the selection, so the menu's row is selected first. The focus
        // column is kept, or column 0 is used when no cell is in focus.
        seleccionar_celda(*s.eliminar_fila, seleccion.celda_seleccionada ? seleccion.celda_seleccionada->second : 0, false, false);
        eliminar_fila_seleccionada();
    }
    if (s.abrir_en_programa) enviar_a_programa_por_palabra(*s.abrir_en_programa);
    if (s.vaciar_celda) {
        seleccionar_celda(s.vaciar_celda->first, s.vaciar_celda->second, false, false);
        vaciar_celdas_seleccionadas();
    }
    // 24-25. The fill handle.
    if (s.terminar_arrastre) {
        const auto [desde, hasta, columna] = *s.terminar_arrastre;
        rellenar_por_arrastre(desde, hasta, columna, s.ctrl);
    }
    if (s.autocompletar) autocompletar_hacia_abajo(s.autocompletar->first, s.autocompletar->second);
    // 26. The cell menu's debugger entry debugs the row of the cell it was opened on.
    if (s.depurar_formula) enviar_formula_a_depurador(s.depurar_formula->second, s.depurar_formula->first);
    // 27. A path from the welcome view.
    if (abrir_ruta) solicitar_accion_documento(std::move(*abrir_ruta));
}

void AppHoja::aplicar_solicitudes_perfil(SolicitudesPerfil s) {
    if (s.tipo) cambiar_tipo_columna(s.tipo->first, s.tipo->second);
    if (s.cerrar) {
        // Closing the profile means clearing the column selection, so everything that depends on
        // it is marked out of date too.
        seleccion.columna_seleccionada.reset();
        filas_visibles_sucias = true;
        perfil_sucio = true;
        grafica_sucia = true;
    }
    if (s.abrir_analisis) pestana_activa = tabro::PestanaActiva::EstadisticasYGraficas;
    // Runs once, after the flags above are set, so a single refresh covers all of this call's
    // changes.
    actualizar_vistas_derivadas();
}

}  // namespace tabro_ui
