// The sheet's editing operations: sorting, column types, deleting rows and columns,
// renaming, cleaning rows, making the filter permanent, text transformations, find and
// replace, clearing, pasting and copying cells, and undo and redo. Each checks its guard,
// keeps an undo copy, calls one table operation, adjusts the selection, marks the views
// stale and writes one status text.
#include "tabro_ui/app.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tabro_core/importacion.hpp"
#include "tabro_core/texto.hpp"

namespace tabro_ui {

namespace {

std::string_view nombre_sentido(bool descendente) {
    return descendente ? "Descendente (Z->A / 9->0)" : "Ascendente (A->Z / 0->9)";
}

// The names are looked up by the enumerator's numeric value, so their order must match
// TipoColumna. A value past the end reads as "Automático".
std::string_view nombre_tipo(tabro::TipoColumna tipo) {
    static constexpr std::string_view kNombres[] = {"Automático", "Texto", "Número",  "Moneda",
                                                    "Porcentaje", "Fecha", "Booleano"};
    const auto i = static_cast<std::size_t>(tipo);
    return i < std::size(kNombres) ? kNombres[i] : kNombres[0];
}

std::string_view nombre_transformacion(tabro::TransformacionTexto::Tipo tipo) {
    using T = tabro::TransformacionTexto::Tipo;
    switch (tipo) {
        case T::RecortarEspacios: return "Limpiar espacios extra (Trim)";
        case T::Mayusculas: return "Convertir a MAYÚSCULAS";
        case T::Minusculas: return "Convertir a minúsculas";
        case T::Titulo: return "Formato Título (Capitalizar)";
        case T::RellenarVacios: return "Rellenar celdas vacías";
    }
    return "";
}

// A column index after column k was removed: absent when it was k, one less above it.
std::optional<std::size_t> tras_quitar_columna(std::optional<std::size_t> c, std::size_t k) {
    if (!c || *c == k) return std::nullopt;
    // With column 2 removed, index 5 becomes 4 and index 1 stays.
    return *c > k ? *c - 1 : *c;
}

}  // namespace

// The multiple selection wins over the single cell, which counts when the set is empty. With
// neither, the list is empty and the callers here do nothing.
std::vector<Celda> AppHoja::celdas_de_la_seleccion() const {
    if (!seleccion.seleccion_multiple.empty()) return {seleccion.seleccion_multiple.begin(), seleccion.seleccion_multiple.end()};
    if (seleccion.celda_seleccionada) return {*seleccion.celda_seleccionada};
    return {};
}

// Closing step shared by the edits that change cell contents or structure: marks the document as
// unsaved and the derived views as stale.
void AppHoja::tras_cambio_de_tabla() {
    documento.cambios_sin_guardar = true;
    marcar_vistas_sucias();
}

// For a table replaced as a whole: old cell positions mean nothing in the new one, so the
// selection goes back to the first column and a pending cell edit is dropped.
void AppHoja::tras_reemplazar_tabla() {
    seleccion.columna_seleccionada = 0;
    seleccion.celda_seleccionada.reset();
    seleccion.seleccion_multiple.clear();
    barra_fx.edicion_celda_pendiente.reset();
    tras_cambio_de_tabla();
}

// Like the type change and the row cleaning below, it just describes the edit; editar_tabla
// decides where it is computed.
void AppHoja::ordenar_por_columna(std::size_t columna, bool descendente) {
    EdicionTabla e;
    e.tipo = EdicionTabla::Tipo::Ordenar;
    e.columna = columna;
    e.descendente = descendente;
    editar_tabla(e);
}

void AppHoja::cambiar_tipo_columna(std::size_t columna, tabro::TipoColumna tipo) {
    EdicionTabla e;
    e.tipo = EdicionTabla::Tipo::CambiarTipo;
    e.columna = columna;
    e.tipo_columna = tipo;
    editar_tabla(e);
}

// Runs an edit described by e, at once for small tables and on a background job for large ones.
// Both ways end in aplicar_edicion_tabla, which keeps the undo copy and installs the result, so
// the two cannot drift apart.
void AppHoja::editar_tabla(const EdicionTabla& e) {
    if (!tabla_activa) return;
    using T = EdicionTabla::Tipo;
    const std::size_t filas = tabla_activa->filas.size();
    // The limit itself already counts as large: a table with exactly
    // filas_edicion_en_segundo_plano rows goes to the job. Removing empty rows is computed here at
    // any size, which is why its case below sets no texts.
    if (e.tipo == T::QuitarVacias || filas < filas_edicion_en_segundo_plano) {
        aplicar_edicion_tabla(calcular_edicion_tabla(*tabla_activa, e, version_tabla_));
        return;
    }
    // One job at a time: while another runs, an edit of a large table is ignored.
    if (trabajo) return;
    // The index is checked here because this text is built before the edit itself looks at the
    // column.
    const std::string columna =
        e.columna < tabla_activa->columnas() ? "'" + tabla_activa->encabezados[e.columna] + "'" : std::string();
    std::string titulo;
    std::string mensaje;
    switch (e.tipo) {
        case T::Ordenar:
            titulo = "Ordenando tabla";
            mensaje = "Ordenando " + std::to_string(filas) + " filas por " + columna + "...";
            break;
        case T::QuitarDuplicados:
            titulo = "Eliminando filas duplicadas";
            mensaje = "Comparando " + std::to_string(filas) + " filas...";
            break;
        case T::QuitarVacias: break;
        case T::CambiarTipo:
            titulo = "Cambiando tipo de columna";
            mensaje =
                "Convirtiendo la columna " + columna + " a tipo " + std::string(nombre_tipo(e.tipo_columna)) + "...";
            break;
    }
    // The worker gets a copy that shares the rows; the table stays as it is until the result.
    trabajo.iniciar(std::move(titulo), std::move(mensaje),
                    [tabla = *tabla_activa, e, version = version_tabla_](EmisorTrabajoHoja& emisor) mutable {
                        // The version travels with the copy and returns in the result, so that
                        // aplicar_edicion_tabla can tell whether the table changed meanwhile. The
                        // lambda is mutable so its copy can be moved on.
                        trabajo_editar_tabla(std::move(tabla), e, version, emisor);
                    });
}

// Installs a computed edit, whether it comes from the direct call or from the job.
void AppHoja::aplicar_edicion_tabla(EdicionCalculada r) {
    if (!tabla_activa) return;
    // The result was computed from an earlier copy. Installing it over a table that has since
    // changed would silently lose those later changes, so it is discarded with a notice.
    if (r.version != version_tabla_) {
        mensaje_estado = "La tabla cambió mientras se calculaba la operación: no se aplicó.";
        return;
    }
    using T = EdicionTabla::Tipo;
    const EdicionTabla& e = r.edicion;
    if (r.cambio) {
        // The present table is recorded before it is replaced, so undo returns to the state just
        // before the edit. An edit that changed nothing leaves no undo step.
        soltar_tablas(documento.historial.registrar(*tabla_activa));
        reemplazar_tabla_activa(std::move(r.tabla));
    }
    switch (e.tipo) {
        case T::Ordenar:
            // A sort that changed nothing ends without touching the selection, the sort indicator
            // or the status text.
            if (!r.cambio) return;
            orden_actual = std::pair{e.columna, e.descendente};
            seleccion.columna_seleccionada = e.columna;
            barra_fx.edicion_celda_pendiente.reset();
            // The selected cell now holds another row's value: the formula bar shows that one,
            // so that "Aplicar" cannot write the old row's text over it.
            cargar_celda_en_barra_fx();
            tras_cambio_de_tabla();
            mensaje_estado = "Tabla ordenada por '" + tabla_activa->encabezados[e.columna] + "' (" +
                             std::string(nombre_sentido(e.descendente)) + ").";
            return;
        case T::CambiarTipo:
            if (!r.cambio) return;
            tras_cambio_de_tabla();
            // The header is read from tabla_activa because r.tabla was moved from above.
            mensaje_estado = "Columna '" + tabla_activa->encabezados[e.columna] + "' convertida a tipo " +
                             std::string(nombre_tipo(e.tipo_columna)) + ".";
            return;
        case T::QuitarDuplicados:
        case T::QuitarVacias:
            // With nothing removed the document is not marked as changed, yet the selection is
            // still cleared and the status text reports 0 rows.
            if (r.cambio) documento.cambios_sin_guardar = true;
            seleccion.celda_seleccionada.reset();
            seleccion.seleccion_multiple.clear();
            barra_fx.edicion_celda_pendiente.reset();
            marcar_vistas_sucias();
            mensaje_estado = "Se eliminaron " + std::to_string(r.quitadas) + " filas " +
                             (e.tipo == T::QuitarDuplicados ? "duplicadas" : "vacías") + ".";
            return;
    }
}

// Deletes the row of the selected cell, not those of the multiple selection, and then selects the
// row that moves up into its place.
void AppHoja::eliminar_fila_seleccionada() {
    if (!seleccion.celda_seleccionada || !tabla_activa) return;
    barra_fx.edicion_celda_pendiente.reset();
    // The position is copied, not referenced: the selection is overwritten below, while r is still
    // needed for the status text.
    const auto [r, c] = *seleccion.celda_seleccionada;
    documento.historial.registrar(*tabla_activa);
    if (!tabla_activa->eliminar_fila(r)) return;
    seleccion.seleccion_multiple.clear();
    const std::size_t filas = tabla_activa->filas.size();
    const std::size_t columnas = tabla_activa->columnas();
    if (filas > 0 && columnas > 0) {
        // Clamped for when the last row was deleted: in a table of 10 rows, deleting index 9
        // leaves 9 rows and selects index 8. The status text counts from 1 and says "Fila 10".
        const Celda nueva{std::min(r, filas - 1), std::min(c, columnas - 1)};
        seleccion.celda_seleccionada = nueva;
        seleccion.seleccion_multiple.insert(nueva);
        // The bar must show the newly selected cell; the old text belonged to the deleted row.
        barra_fx.texto_barra_fx = tabla_activa->celda(nueva.first, nueva.second).a_texto();
    } else {
        seleccion.celda_seleccionada.reset();
        barra_fx.texto_barra_fx.clear();
    }
    tras_cambio_de_tabla();
    mensaje_estado = "Fila " + std::to_string(r + 1) + " eliminada.";
}

// Besides removing the column, this corrects the column indexes kept outside the table, such as
// the selection, the X axis and the sort. Any new field that stores a column index needs the same
// care here.
void AppHoja::eliminar_columna() {
    if (!seleccion.columna_seleccionada || !tabla_activa) return;
    if (tabla_activa->columnas() < 2) {
        mensaje_estado = "La tabla debe conservar al menos una columna.";
        return;
    }
    const std::size_t k = *seleccion.columna_seleccionada;
    if (k >= tabla_activa->columnas()) return;
    // The name is taken before the deletion for the status text; a column without a header is
    // called by its position, counted from 1.
    std::string nombre = tabla_activa->encabezados[k];
    if (nombre.empty()) nombre = "Columna " + std::to_string(k + 1);
    // The copy is made first but recorded after the deletion succeeds, so a refused deletion adds
    // no undo step.
    TablaDatos antes = *tabla_activa;
    if (!tabla_activa->eliminar_columna(k)) return;
    documento.historial.registrar(antes);
    const std::size_t columnas = tabla_activa->columnas();
    barra_fx.edicion_celda_pendiente.reset();
    // A rename still waiting for its text would otherwise land on whichever column now has that
    // index.
    renombrar_columna_pendiente.reset();
    seleccion.celda_seleccionada.reset();
    seleccion.seleccion_multiple.clear();
    barra_fx.texto_barra_fx.clear();
    // Selects the column that moved into the gap, or the new last one: deleting index 4 of 5
    // columns selects 3. The earlier check for two columns keeps columnas - 1 from wrapping.
    seleccion.columna_seleccionada = std::min(k, columnas - 1);
    columna_eje_x = tras_quitar_columna(columna_eje_x, k);
    // The sort indicator follows its column, or goes with it.
    if (orden_actual) {
        if (auto c = tras_quitar_columna(orden_actual->first, k)) {
            orden_actual->first = *c;
        } else {
            orden_actual.reset();
        }
    }
    for (VentanaCruce& v : cruces.ventanas_cruce) {
        v.columna_vudiv = std::min(v.columna_vudiv, columnas - 1);
        if (v.columna_valor && *v.columna_valor >= columnas) v.columna_valor.reset();
    }
    tras_cambio_de_tabla();
    mensaje_estado = "Columna '" + nombre + "' eliminada.";
}

void AppHoja::renombrar_columna() {
    // The pending index and the typed text are taken and cleared in one go, so a rename is used up
    // even when the name is blank or the table refuses it.
    const std::optional<std::size_t> pendiente = std::exchange(renombrar_columna_pendiente, std::nullopt);
    if (!pendiente) return;
    const std::string texto = std::exchange(texto_renombrar_columna, std::string());
    if (tabro::recortar(texto).empty() || !tabla_activa) return;
    documento.historial.registrar(*tabla_activa);
    if (!tabla_activa->renombrar_columna(*pendiente, texto)) return;
    tras_cambio_de_tabla();
    // The status text reads the header back from the table, so it shows the name as stored.
    mensaje_estado = "Columna renombrada a '" + tabla_activa->encabezados[*pendiente] + "'.";
}

void AppHoja::eliminar_filas_duplicadas() { editar_tabla({EdicionTabla::Tipo::QuitarDuplicados}); }

void AppHoja::eliminar_filas_vacias() { editar_tabla({EdicionTabla::Tipo::QuitarVacias}); }

// Turns the present filter into a real deletion of the hidden rows, which can be undone.
void AppHoja::aplicar_filtro_permanente() {
    if (!tabla_activa) return;
    // The rows kept are the rows the filter shows now, never a list left from an older
    // table: a stale list would throw away rows the user sees.
    if (filas_visibles_sucias) actualizar_vistas_derivadas();
    documento.historial.registrar(*tabla_activa);
    const std::size_t descartadas = tabla_activa->conservar_filas(filas_visibles);
    // The filter text goes because its work is done: the rows that remain are the ones it was
    // showing.
    filtro_texto.clear();
    seleccion.celda_seleccionada.reset();
    barra_fx.edicion_celda_pendiente.reset();
    seleccion.seleccion_multiple.clear();
    tras_cambio_de_tabla();
    mensaje_estado = "Filtro aplicado: se descartaron " + std::to_string(descartadas) + " filas.";
}

// Applies one text transformation to the whole selected column. The status text reports the number
// of changed cells even when it is 0.
void AppHoja::transformar_texto_columna(const tabro::TransformacionTexto& transformacion) {
    if (!seleccion.columna_seleccionada) {
        mensaje_estado = "Selecciona una columna antes de transformarla.";
        return;
    }
    if (!tabla_activa) return;
    TablaDatos antes = *tabla_activa;
    const std::size_t n = tabla_activa->transformar_texto_columna(*seleccion.columna_seleccionada, transformacion);
    // The copy taken beforehand is recorded if at least one cell changed; otherwise undo would
    // have a step with no visible effect.
    if (n > 0) {
        documento.historial.registrar(antes);
        // The selected cell may be among those changed, so the bar is reloaded; its old text could
        // be written back over the new value.
        cargar_celda_en_barra_fx();
        tras_cambio_de_tabla();
    }
    mensaje_estado =
        std::string(nombre_transformacion(transformacion.tipo)) + ": " + std::to_string(n) + " celdas actualizadas.";
}

void AppHoja::buscar_y_reemplazar() {
    if (!tabla_activa) return;
    std::size_t n = 0;
    // "Only the active column" without a selected column replaces nothing, rather than
    // rewriting every column the user did not ask for.
    if (!buscar_reemplazar.buscar_solo_columna || seleccion.columna_seleccionada) {
        // Here an empty column means all columns. The condition above keeps a missing selection
        // from being read that way when the user asked for one column.
        const std::optional<std::size_t> columna = buscar_reemplazar.buscar_solo_columna ? seleccion.columna_seleccionada : std::nullopt;
        TablaDatos antes = *tabla_activa;
        n = tabla_activa->buscar_y_reemplazar(columna, buscar_reemplazar.texto_buscar, buscar_reemplazar.texto_reemplazar, buscar_reemplazar.buscar_distinguir_mayusculas,
                                              buscar_reemplazar.buscar_celda_completa);
        if (n > 0) {
            documento.historial.registrar(antes);
            cargar_celda_en_barra_fx();
            tras_cambio_de_tabla();
        }
    }
    mensaje_estado = "Buscar y reemplazar: " + std::to_string(n) + " celdas actualizadas.";
}

void AppHoja::vaciar_celdas_seleccionadas() {
    if (!tabla_activa) return;
    const std::vector<Celda> celdas = celdas_de_la_seleccion();
    if (celdas.empty()) return;
    // A cell's own formula goes too. A cell that held only a formula counts as emptied,
    // so that removing the formula can be undone and the document asks to be saved.
    std::size_t n = 0;
    // Only cells with something to lose are counted: five selected cells, two of them blank and
    // without a formula, give 3. A count of 0 ends before any copy is made.
    for (const auto& [f, c] : celdas)
        if (!tabla_activa->celda(f, c).es_vacia() ||
            tabla_activa->formulas_celda.count(tabro::clave_formula_celda(f, c)))
            ++n;
    if (n == 0) return;
    TablaDatos antes = *tabla_activa;
    tabla_activa->vaciar_celdas(celdas);
    // The formulas are removed for the whole list, along with any error shown for them, which
    // would otherwise remain on a cell that has no formula.
    for (const auto& [f, c] : celdas) {
        tabla_activa->establecer_formula_celda(f, c, std::nullopt);
        errores_formula_celda.erase(Celda{f, c});
    }
    documento.historial.registrar(antes);
    barra_fx.texto_barra_fx.clear();
    tras_cambio_de_tabla();
    mensaje_estado = std::to_string(n) + " celda(s) vaciadas.";
    if (n == 1 && recalculo_automatico) recalcular_dependientes(celdas.front().first, celdas.front().second);
}

// Pastes tab-separated text with the selected cell as its top left corner, or from the first cell
// when none is selected. If no cell is written, nothing is recorded or marked.
void AppHoja::pegar_desde_portapapeles(std::string_view texto) {
    if (texto.empty() || !tabla_activa) return;
    const Celda inicio = seleccion.celda_seleccionada.value_or(Celda{0, 0});
    TablaDatos antes = *tabla_activa;
    const std::size_t n = tabla_activa->pegar_tsv(inicio.first, inicio.second, texto);
    if (n == 0) return;
    documento.historial.registrar(antes);
    documento.cambios_sin_guardar = true;
    // Shows what the starting cell holds after the paste, read from the table and not from the
    // pasted text.
    barra_fx.texto_barra_fx = tabla_activa->celda(inicio.first, inicio.second).a_texto();
    marcar_vistas_sucias();
    mensaje_estado = "Pegadas " + std::to_string(n) + " celdas desde portapapeles.";
}

// Copies the selection as tab-separated text. The table is not changed, so there is no undo copy
// and no unsaved mark.
void AppHoja::copiar_seleccion_tsv() {
    if (!tabla_activa) return;
    const std::vector<Celda> celdas = celdas_de_la_seleccion();
    if (celdas.empty()) return;
    const std::string texto = tabro::copiar_seleccion_tsv(*tabla_activa, celdas);
    if (texto.empty()) return;
    // ImGui reaches the clipboard through its current context, so the call is skipped where none
    // exists.
    if (ImGui::GetCurrentContext() != nullptr) ImGui::SetClipboardText(texto.c_str());
    mensaje_estado = "Copiadas " + std::to_string(celdas.size()) + " celda(s) al portapapeles (TSV).";
}

// Undo and redo differ in which history call they make and in the status text. The current table
// is handed over in both directions, so the opposite action can bring it back.
void AppHoja::restaurar_desde_historial(bool rehaciendo) {
    if (!tabla_activa) return;
    // The history gets a copy (it shares the row blocks): when it has nothing to give
    // back, the table stays where it is.
    std::optional<TablaDatos> otra = rehaciendo ? documento.historial.rehacer(*tabla_activa) : documento.historial.deshacer(*tabla_activa);
    if (!otra) return;
    tabla_activa = std::move(*otra);
    // Everything tied to positions in the former table is dropped, since the restored one may have
    // other rows and columns.
    barra_fx.edicion_celda_pendiente.reset();
    renombrar_columna_pendiente.reset();
    seleccion.celda_seleccionada.reset();
    seleccion.seleccion_multiple.clear();
    // The restored rows may be in another order, so the sort indicator would no longer be true.
    orden_actual.reset();
    // Restoring counts as a change too: the document is marked as unsaved even when the restored
    // table equals the saved one.
    tras_cambio_de_tabla();
    mensaje_estado = rehaciendo ? "Acción reaplicada." : "Última acción deshecha.";
}

void AppHoja::deshacer() { restaurar_desde_historial(false); }

void AppHoja::rehacer() { restaurar_desde_historial(true); }

}  // namespace tabro_ui
