// Cell selection and the fx bar: selecting with Ctrl and Shift, loading, cancelling and
// applying the fx bar's text, preparing a formula in it, inserting a reference at its
// cursor, freezing a formula into its value, and adding a row or a column.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "formulas_hoja.hpp"
#include "tabro_engine/columnas_calculadas.hpp"
#include "tabro_ui/app.hpp"

namespace tabro_ui {

namespace {

using formulas::numero;

// A Shift range stops growing here: a range over a million rows and hundreds of columns
// would otherwise hold hundreds of millions of cells.
constexpr std::size_t kMaxCeldasRango = 1'000'000;

// Tests one byte at a time, so a backward scan over UTF-8 text may use it: bytes of multibyte
// characters lie above 0x7F and match none of these six.
bool es_blanco_ascii(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// A formula wins over the stored value, so the bar shows what can be edited and not its result. No
// table, or a position outside it, gives an empty text.
std::string AppHoja::texto_fx_de_celda(std::size_t fila, std::size_t columna) const {
    if (!tabla_activa) return {};
    if (auto f = tabla_activa->formula_de_celda(fila, columna)) return std::string(*f);
    if (fila < tabla_activa->filas.size()) {
        const auto& valores = tabla_activa->filas[fila];
        // Checked against this row's own length and not the table's column count, so a row shorter
        // than the rest reads as empty.
        if (columna < valores.size()) return valores[columna].a_texto();
    }
    return {};
}

// Handles a click in three modes: Shift builds a range, Ctrl toggles one cell, and a plain click
// replaces the selection. All three then share the tail that reloads the fx bar and marks the
// dependent views as outdated.
void AppHoja::seleccionar_celda(std::size_t fila, std::size_t columna, bool ctrl, bool shift) {
    const Celda pulsada{fila, columna};
    // Must run before the selection moves: the tail of this method overwrites the bar's text, and
    // the pending edit would be lost. A click on the very cell being edited does not apply it.
    if (barra_fx.edicion_celda_pendiente && *barra_fx.edicion_celda_pendiente != pulsada) aplicar_barra_fx();
    renombrar_columna_pendiente.reset();
    barra_fx.enfocar_barra_fx = false;
    barra_fx.modo_formula_fx = false;

    bool cargar_fx = true;
    if (shift) {
        // The range starts at the active cell. The clicked cell becomes active afterwards, so a
        // second Shift click extends from there and not from the first anchor.
        const Celda ancla = seleccion.celda_seleccionada.value_or(pulsada);
        seleccion.seleccion_multiple.clear();
        // The range is measured in positions of the visible list, not in row numbers. With visible
        // rows 4, 1, 7, an anchor in row 4 and a click in row 7 select rows 4, 1 and 7; hidden
        // rows stay out.
        const auto pos_ancla = std::find(filas_visibles.begin(), filas_visibles.end(), ancla.first);
        const auto pos_fila = std::find(filas_visibles.begin(), filas_visibles.end(), fila);
        if (pos_ancla != filas_visibles.end() && pos_fila != filas_visibles.end()) {
            const auto [desde, hasta] = std::minmax(pos_ancla, pos_fila);
            const auto [c0, c1] = std::minmax(ancla.second, columna);
            // Both ends are inclusive. Stepping up to hasta is valid because neither position is
            // end() here. The size limit is tested in both loops, so a wide row stops in the
            // middle too.
            for (auto it = desde; it <= hasta && seleccion.seleccion_multiple.size() < kMaxCeldasRango; ++it) {
                for (std::size_t c = c0; c <= c1 && seleccion.seleccion_multiple.size() < kMaxCeldasRango; ++c) {
                    seleccion.seleccion_multiple.insert(Celda{*it, c});
                }
            }
            // When the limit cuts the fill short, the clicked cell may not have been reached; it
            // becomes the active cell, so it has to be in the set.
            seleccion.seleccion_multiple.insert(pulsada);
        } else {
            // If the anchor's or the clicked row is not visible there is no range to measure, and
            // the clicked cell alone is selected.
            seleccion.seleccion_multiple.insert(pulsada);
        }
        seleccion.celda_seleccionada = pulsada;
    } else if (ctrl) {
        if (!seleccion.seleccion_multiple.contains(pulsada)) {
            seleccion.seleccion_multiple.insert(pulsada);
            seleccion.celda_seleccionada = pulsada;
        } else if (seleccion.seleccion_multiple.size() < 2) {
            // A Ctrl click on the only selected cell keeps it, so toggling never empties the
            // selection.
            seleccion.celda_seleccionada = pulsada;
        } else {
            seleccion.seleccion_multiple.erase(pulsada);
            // Without an active cell only the column follows the click, and the bar keeps its
            // text.
            if (!seleccion.celda_seleccionada) {
                seleccion.columna_seleccionada = columna;
                cargar_fx = false;
            } else if (*seleccion.celda_seleccionada == pulsada) {
                // The active cell was just removed, so the last remaining one in the set's order
                // takes over. At least two cells were present before the erase, so rbegin() is
                // valid.
                seleccion.celda_seleccionada = *seleccion.seleccion_multiple.rbegin();
            }
        }
    } else {
        seleccion.seleccion_multiple = {pulsada};
        seleccion.celda_seleccionada = pulsada;
    }

    // Loads the active cell, which after a Ctrl removal may differ from the clicked one.
    if (cargar_fx && seleccion.celda_seleccionada) {
        seleccion.columna_seleccionada = seleccion.celda_seleccionada->second;
        barra_fx.texto_barra_fx = texto_fx_de_celda(seleccion.celda_seleccionada->first, seleccion.celda_seleccionada->second);
    }
    perfil_sucio = true;
    grafica_sucia = true;
    resumen_sucio = true;
    // Only the windows limited to the selection depend on it.
    for (VentanaCruce& v : cruces.ventanas_cruce)
        if (v.solo_seleccion) v.desactualizada = true;
    // With this option on, the visible rows depend on the active column, which may just have
    // changed.
    if (solo_columna_activa) filas_visibles_sucias = true;
}

void AppHoja::cargar_celda_en_barra_fx() {
    barra_fx.enfocar_barra_fx = false;
    barra_fx.modo_formula_fx = false;
    if (seleccion.celda_seleccionada) barra_fx.texto_barra_fx = texto_fx_de_celda(seleccion.celda_seleccionada->first, seleccion.celda_seleccionada->second);
}

// Clearing the pending edit first means a later click finds nothing to apply; the bar then returns
// to the active cell's text, or keeps its own if no cell is active.
void AppHoja::cancelar_edicion_celda() {
    barra_fx.edicion_celda_pendiente.reset();
    cargar_celda_en_barra_fx();
}

// Writes the bar's text into a cell. Text that is a formula is parsed and evaluated first, and an
// error returns before the undo copy and the write. With mantener_formula the formula is stored
// beside its value; otherwise only the result remains.
void AppHoja::aplicar_barra_fx() {
    // The cell whose edit is pending comes before the active one, so the text lands where it was
    // typed.
    const std::optional<Celda> objetivo = barra_fx.edicion_celda_pendiente ? barra_fx.edicion_celda_pendiente : seleccion.celda_seleccionada;
    // Cleared before any early return, so a formula that fails is not applied again by the next
    // click.
    barra_fx.edicion_celda_pendiente.reset();
    if (!objetivo || !tabla_activa) return;
    const auto [fila, columna] = *objetivo;
    const std::string texto = barra_fx.texto_barra_fx;

    std::string valor;
    std::optional<std::string> formula_retenida;
    const bool es_formula = formulas::es_formula(texto);
    if (es_formula) {
        // Parsed in its stored form: a formula typed with several leading "=" keeps one.
        auto arbol = tabro::parsear_formula(formulas::formula_guardada(texto));
        // Starts as an error only to have a value; each branch below replaces it or returns.
        tabro::ResultadoFormula resultado = std::unexpected(tabro::ErrorFormula{});
        if (!arbol) {
            resultado = std::unexpected(std::move(arbol.error()));
        } else if (fila >= tabla_activa->filas.size() || columna >= tabla_activa->columnas()) {
            return;  // a cell outside the table is neither evaluated nor written
        } else if (auto circular = barra_fx.mantener_formula ? tabro::referencia_circular(*arbol, columna, *tabla_activa)
                                                     : std::nullopt) {
            // Kept live, a formula that reads its own column would feed on its own result.
            resultado = std::unexpected(std::move(*circular));
        } else {
            const tabro::TablasEnlazadas enlaces = tabro::crear_tablas_enlazadas(cruces.tablas_enlazadas);
            resultado = tabro::evaluar_en_fila(*arbol, *tabla_activa, fila, true, columna, enlaces);
        }
        if (!resultado) {
            // The failed text goes to the debugger along with its row, so it survives there even
            // if the bar is reloaded by a new selection.
            herramientas_formula.formula_depurador = texto;
            herramientas_formula.fila_depurador = fila;
            herramientas_formula.modo_global_depurador = false;
            mensaje_estado =
                "Error en fórmula (" + resultado.error().mensaje() + ") — Pulsa F9 para depurar paso a paso.";
            return;
        }
        valor = resultado->a_texto();
        if (barra_fx.mantener_formula) formula_retenida = formulas::formula_guardada(texto);
    } else {
        valor = texto;
    }

    // The undo copy is taken only for a cell that exists: an empty undo step would also
    // drop everything the user could redo.
    if (fila >= tabla_activa->filas.size() || columna >= tabla_activa->columnas()) return;
    documento.historial.registrar(*tabla_activa);
    tabla_activa->establecer_celda(fila, columna, valor);
    // Still empty for plain text and for a formula evaluated once, so only a formula kept live is
    // handed over.
    tabla_activa->establecer_formula_celda(fila, columna, formula_retenida);
    // The value is read back from the table, so the bar shows what the cell holds and not what was
    // typed.
    barra_fx.texto_barra_fx = formula_retenida ? *formula_retenida : tabla_activa->celda(fila, columna).a_texto();
    errores_formula_celda.erase(Celda{fila, columna});
    documento.cambios_sin_guardar = true;
    marcar_vistas_sucias();
    if (formula_retenida) {
        mensaje_estado = "Fórmula aplicada y activa en fila " + numero(fila + 1) + ".";
    } else if (es_formula) {
        mensaje_estado = "Fórmula evaluada como valor fijo en fila " + numero(fila + 1) + ".";
    } else {
        mensaje_estado = "Celda (" + numero(fila + 1) + ", col " + numero(columna + 1) + ") actualizada.";
    }
    // Runs after the write, so the dependents are computed from the new value.
    if (recalculo_automatico) recalcular_dependientes(fila, columna);
    barra_fx.enfocar_barra_fx = false;
    barra_fx.modo_formula_fx = false;
}

void AppHoja::preparar_formula_en_barra_fx(std::string_view formula) {
    std::string texto = "=";
    // Trims and drops leading equals signs before adding one: both "SUMA(1)" and "==SUMA(1)"
    // become "=SUMA(1)".
    texto += formulas::sin_iguales_iniciales(tabro::recortar(formula));
    // Without this, applying would target the cell of an earlier edit instead of the active one.
    barra_fx.edicion_celda_pendiente.reset();
    barra_fx.texto_barra_fx = texto;
    barra_fx.cursor_barra_fx = tabro::contar_caracteres(texto);
    barra_fx.enfocar_barra_fx = true;
    barra_fx.modo_formula_fx = true;
    // Applying needs a target, so if no cell is active one is chosen: the first visible row, or
    // row 0 if none is visible, in the active column if it exists, or else column 0.
    if (tabla_activa && !tabla_activa->filas.empty() && tabla_activa->columnas() > 0 && !seleccion.celda_seleccionada) {
        const std::size_t fila = filas_visibles.empty() ? 0 : filas_visibles.front();
        const std::size_t columna =
            seleccion.columna_seleccionada && *seleccion.columna_seleccionada < tabla_activa->columnas() ? *seleccion.columna_seleccionada : 0;
        seleccion.celda_seleccionada = Celda{fila, columna};
        seleccion.seleccion_multiple = {*seleccion.celda_seleccionada};
    }
    herramientas_formula.diccionario_maximizado = false;
    herramientas_formula.motor_formulas_maximizado = false;
    pestana_activa = tabro::PestanaActiva::DatosYLimpieza;
    mensaje_estado = tabla_activa
                         ? "Fórmula lista en barra fx: " + texto + ". Ajusta los argumentos y pulsa Aplicar."
                         : "Fórmula preparada en barra fx: " + texto + ". Crea o abre una tabla para aplicarla.";
}

void AppHoja::insertar_texto_en_barra_fx(std::string_view texto) {
    const std::size_t caracteres = tabro::contar_caracteres(barra_fx.texto_barra_fx);
    // The cursor counts characters while insert() needs a byte offset, hence the conversion below.
    // A missing cursor, or one past the end, means the end of the text.
    const std::size_t posicion = barra_fx.cursor_barra_fx && *barra_fx.cursor_barra_fx < caracteres ? *barra_fx.cursor_barra_fx : caracteres;
    const std::size_t byte = tabro::byte_de_caracter(barra_fx.texto_barra_fx, posicion);

    // After an operand (a text, a closing bracket or a digit) the new text is a further
    // argument and gets its separator.
    std::size_t previo = byte;
    while (previo > 0 && es_blanco_ascii(barra_fx.texto_barra_fx[previo - 1])) --previo;
    bool tras_operando = false;
    if (previo > 0) {
        const char c = barra_fx.texto_barra_fx[previo - 1];
        // With "=SUMA([a] " and the cursor at 10, the scan skips the blank and finds the bracket,
        // so "[b]" goes in as ", [b]" and the cursor moves to 15. After "(" no separator is added.
        tras_operando = c == '"' || c == ')' || c == ']' || tabro::es_digito_ascii(c);
    }
    const std::string insertado = tras_operando ? ", " + std::string(texto) : std::string(texto);
    barra_fx.texto_barra_fx.insert(byte, insertado);
    barra_fx.cursor_barra_fx = posicion + tabro::contar_caracteres(insertado);
    barra_fx.enfocar_barra_fx = true;
    barra_fx.modo_formula_fx = true;
}

void AppHoja::convertir_formula_en_valor() {
    if (!seleccion.celda_seleccionada || !tabla_activa) return;
    const auto [fila, columna] = *seleccion.celda_seleccionada;
    // Leaves before the undo copy, so a cell without a formula adds no undo step.
    if (!tabla_activa->formula_de_celda(fila, columna)) return;
    documento.historial.registrar(*tabla_activa);
    if (tabla_activa->formulas_celda.contains(tabro::clave_formula_celda(fila, columna))) {
        tabla_activa->establecer_formula_celda(fila, columna, std::nullopt);
    } else {
        // The formula is its column's: the whole column keeps its values as fixed ones.
        tabla_activa->establecer_formula_columna(columna, std::nullopt);
    }
    barra_fx.texto_barra_fx = texto_fx_de_celda(fila, columna);
    errores_formula_celda.erase(Celda{fila, columna});
    documento.cambios_sin_guardar = true;
    mensaje_estado = "Fórmula convertida a valor estático fijo.";
}

void AppHoja::agregar_fila() {
    // The pending text has to be written first, because the bar and the active cell are replaced
    // below.
    if (barra_fx.edicion_celda_pendiente) aplicar_barra_fx();
    if (!tabla_activa) return;
    documento.historial.registrar(*tabla_activa);
    const std::size_t n = tabla_activa->agregar_fila();
    const std::size_t columnas = tabla_activa->columnas();
    // Keeps the active column, limited to the last one: column 5 in a table of 3 columns becomes
    // 2. Testing columnas first avoids 0 - 1 wrapping around.
    const std::size_t c = seleccion.celda_seleccionada && columnas > 0 ? std::min(seleccion.celda_seleccionada->second, columnas - 1) : 0;
    seleccion.celda_seleccionada = Celda{n, c};
    seleccion.seleccion_multiple = {*seleccion.celda_seleccionada};
    const auto formula = tabla_activa->formula_de_celda(n, c);
    barra_fx.texto_barra_fx = formula ? std::string(*formula) : std::string();
    documento.cambios_sin_guardar = true;
    marcar_vistas_sucias();
    mensaje_estado = "Fila " + numero(n + 1) + " agregada.";
    // No column has this index: every row-local column formula is evaluated on the new row.
    if (recalculo_automatico) recalcular_dependientes(n, std::numeric_limits<std::size_t>::max());
}

void AppHoja::agregar_columna() {
    if (barra_fx.edicion_celda_pendiente) aplicar_barra_fx();
    if (!tabla_activa) return;
    documento.historial.registrar(*tabla_activa);
    const std::size_t k = tabla_activa->agregar_columna("");
    documento.cambios_sin_guardar = true;
    marcar_vistas_sucias();
    seleccion.columna_seleccionada = k;
    // Opens the rename of the new column, with its current heading as the starting text. A later
    // cell selection cancels it.
    renombrar_columna_pendiente = k;
    texto_renombrar_columna = tabla_activa->encabezados[k];
    perfil_sucio = true;
    grafica_sucia = true;
    mensaje_estado = "Columna " + numero(k + 1) + " agregada.";
}

}  // namespace tabro_ui
