// Filling a column range: the fill-series dialog (a numeric series or a formula per row),
// the fill handle's drag and its double click. Every fill works on a copy of the table
// and installs it at the end as one undo step, so a failure leaves the table as it was.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "formulas_hoja.hpp"
#include "tabro_core/numeros.hpp"
#include "tabro_ui/app.hpp"

namespace tabro_ui {

namespace {

using formulas::numero;

// Works out the values of a column fill and installs them as a new active table. The dialog's path
// opens with abrir_modal_rellenar_serie, keeps its settings in range with
// aplicar_solicitudes_relleno and fills in rellenar_serie. A drag continues a number, a text
// counter or a formula in rellenar_por_arrastre and ends in confirmar_arrastre, while the double
// click only finds the last row and then acts as a drag. The dialog counts rows from one; the
// table and the drag count them from zero.
std::string texto_de_numero(double x) { return tabro::ValorCelda::numero(x).a_texto(); }

// Pads but does not cut: 7 at width 3 gives 007, while 1234 at width 3 stays 1234. Width 0 means
// no padding.
std::string con_ceros(std::uint64_t n, std::size_t ancho) {
    std::string digitos = std::to_string(n);
    if (digitos.size() < ancho) digitos.insert(0, ancho - digitos.size(), '0');
    return digitos;
}

// The column is checked against the row's own length, since a row may hold fewer cells than the
// table has columns.
bool celda_existe(const TablaDatos& tabla, std::size_t fila, std::size_t columna) {
    return fila < tabla.filas.size() && columna < tabla.filas[fila].size();
}

std::optional<double> numero_en(const TablaDatos& tabla, std::size_t fila, std::size_t columna) {
    if (!celda_existe(tabla, fila, columna)) return std::nullopt;
    const tabro::ValorCelda& v = tabla.filas[fila][columna];
    // Only a cell stored as a number counts here; text that merely contains digits gives nullopt.
    if (!v.es_numero()) return std::nullopt;
    return v.como_numero();
}

// A written cell keeps only the value: its own formula goes.
void escribir_valor(TablaDatos& tabla, std::size_t fila, std::size_t columna, std::string_view texto) {
    tabla.establecer_celda(fila, columna, texto);
    tabla.establecer_formula_celda(fila, columna, std::nullopt);
}

}  // namespace

// Padding applies to whole numbers from zero up: 7 with prefix F- and 3 digits gives F-007. A
// negative or fractional value gets the prefix and its plain text. Blanks around the prefix are
// trimmed away.
std::string texto_serie_numerica(double valor, std::string_view prefijo, std::uint32_t digitos) {
    const std::string p(tabro::recortar(prefijo));
    if (digitos == 0 && p.empty()) return texto_de_numero(valor);
    // The tolerance accepts values that floating-point steps leave a hair away from a whole
    // number. NaN and infinity fail the comparison and take the unpadded path.
    if (!(valor < 0) && std::fabs(valor - std::round(valor)) < 1e-9 && digitos != 0) {
        return p + con_ceros(tabro::a_natural_saturado(std::round(valor)), digitos);
    }
    return p + texto_de_numero(valor);
}

// Splits off the run of digits at the end of the text: "INV-009" gives the prefix "INV-", the
// number 9 and the width 3. Text that does not end in a digit gives nullopt.
std::optional<PrefijoNumero> separar_prefijo_numero(std::string_view texto) {
    std::size_t inicio = texto.size();
    while (inicio > 0 && tabro::es_digito_ascii(texto[inicio - 1])) --inicio;
    const std::string_view digitos = texto.substr(inicio);
    if (digitos.empty()) return std::nullopt;
    std::uint64_t n = 0;
    const auto r = std::from_chars(digitos.data(), digitos.data() + digitos.size(), n);
    // A run of digits too long for 64 bits is refused as a whole, and the drag then repeats the
    // text unchanged.
    if (r.ec != std::errc{} || r.ptr != digitos.data() + digitos.size()) return std::nullopt;
    // Only a leading zero fixes the width. So "Lote 12" has width 0 and counts down to "Lote 9",
    // while "Lote 012" keeps its three digits.
    const std::size_t ancho = digitos.size() >= 2 && digitos.front() == '0' ? digitos.size() : 0;
    return PrefijoNumero{std::string(texto.substr(0, inicio)), n, ancho};
}

void AppHoja::abrir_modal_rellenar_serie(bool usar_columna, std::size_t columna) {
    if (!tabla_activa) {
        mensaje_estado = "Carga o crea una tabla antes de rellenar datos.";
        return;
    }
    const std::size_t columnas = tabla_activa->columnas();
    // There is no column to offer, and columnas - 1 below would wrap.
    if (columnas == 0) return;
    const std::optional<std::size_t> elegida = usar_columna ? std::optional(columna) : seleccion.columna_seleccionada;
    relleno.rellenar_columna = elegida ? std::min(*elegida, columnas - 1) : 0;
    // The selected row counts from zero and the dialog from one: a cell in row index 4 starts the
    // range at 5.
    relleno.rellenar_desde = seleccion.celda_seleccionada ? seleccion.celda_seleccionada->first + 1 : 1;
    // The range runs to the table's last row but does not end before it starts; an empty table
    // with no selected cell offers 1 to 1.
    relleno.rellenar_hasta = std::max(tabla_activa->filas.size(), relleno.rellenar_desde);
    relleno.rellenar_mantener_formula = barra_fx.mantener_formula;
    relleno.modal_rellenar_serie = true;
}

void AppHoja::aplicar_solicitudes_relleno(const SolicitudesRelleno& s) {
    // A replacement goes before an insertion, so a fragment that arrives with it is appended to
    // the new formula.
    if (s.formula) relleno.formula_relleno = *s.formula;
    if (s.insertar) relleno.formula_relleno += *s.insertar;
    if (s.columna) relleno.rellenar_columna = *s.columna;
    if (s.rango_inicial) {
        relleno.rellenar_desde = 1;
        relleno.rellenar_hasta = 100;
    }
    if (s.con_formula) relleno.rellenar_con_formula = *s.con_formula;
    if (tabla_activa && tabla_activa->columnas() > 0)
        relleno.rellenar_columna = std::min(relleno.rellenar_columna, tabla_activa->columnas() - 1);
    relleno.rellenar_ceros = std::min(relleno.rellenar_ceros, kCerosMaximosRelleno);
    // The start is bounded first because it is the lower limit for the end: a range of 50 to 20
    // becomes 50 to 50.
    relleno.rellenar_desde = std::clamp<std::size_t>(relleno.rellenar_desde, kFilaMinimaRelleno, kFilaMaximaRelleno);
    relleno.rellenar_hasta = std::clamp<std::size_t>(relleno.rellenar_hasta, relleno.rellenar_desde, kFilaMaximaRelleno);
}

// Returns the error text, or nullopt once the fill is installed. The dialog is closed only on
// success, so after an error its settings are still there to correct.
std::optional<std::string> AppHoja::rellenar_serie() {
    if (!tabla_activa) return "No hay tabla activa.";
    if (tabla_activa->columnas() == 0) return "La tabla no tiene columnas.";
    const std::size_t c = std::min(relleno.rellenar_columna, tabla_activa->columnas() - 1);
    // The range is put in order again here, so that d - 1 and h - d below cannot wrap: 5 to 3
    // gives d = 5, h = 5 and n = 1.
    const std::size_t d = std::max<std::size_t>(relleno.rellenar_desde, 1);
    const std::size_t h = std::max(relleno.rellenar_hasta, d);
    const std::size_t n = h - d + 1;

    // A range past the last row adds rows to the copy, so they vanish with it if the fill fails.
    TablaDatos copia = *tabla_activa;
    while (copia.filas.size() < h) copia.agregar_fila();

    if (relleno.rellenar_con_formula) {
        const std::string_view recortada = tabro::recortar(relleno.formula_relleno);
        // Only equals signs and blanks count as no formula at all.
        if (tabro::recortar(formulas::sin_iguales_iniciales(recortada)).empty())
            return "Escribe una fórmula (por ejemplo =N o =[ANTERIOR] + 1).";
        // However many equals signs were typed, the formula is kept with exactly one.
        const std::string formula = "=" + std::string(formulas::sin_iguales_iniciales(recortada));
        auto arbol = tabro::parsear_formula(formula);
        if (!arbol) return arbol.error().mensaje();
        // Judged after the copy has grown: in a table of 10 rows, 1 to 10 and 1 to 15 both cover
        // the whole column, while 2 to 10 does not.
        const bool columna_entera = relleno.rellenar_desde <= 1 && h == copia.filas.size();
        const tabro::TablasEnlazadas enlaces = tabro::crear_tablas_enlazadas(cruces.tablas_enlazadas);
        {
            tabro::EvaluacionEnFilas evaluacion(*arbol, copia, enlaces, true, c);
            // Rows go from top to bottom and each result is stored before the next row is
            // evaluated, so that a formula such as =[ANTERIOR] + 1 can build on the row above.
            for (std::size_t fila = d - 1; fila < h; ++fila) {
                auto r = evaluacion.evaluar(fila);
                if (!r) return "Error en fila " + numero(fila + 1) + ": " + r.error().mensaje();
                copia.establecer_celda(fila, c, r->a_texto());
                // Without keeping the formula, an old one in the cell must go, or it would no
                // longer match the new value. A partial range stores the formula cell by cell; a
                // whole column gets it once, after the loop.
                if (!relleno.rellenar_mantener_formula) {
                    copia.establecer_formula_celda(fila, c, std::nullopt);
                } else if (!columna_entera) {
                    copia.establecer_formula_celda(fila, c, formula);
                }
            }
        }
        if (relleno.rellenar_mantener_formula && columna_entera) copia.establecer_formula_columna(c, formula);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            // Each value is computed from the start instead of adding to the last one, so rounding
            // errors do not pile up. A start of 10 and a step of 5 give 10, 15 and 20.
            const double valor = relleno.rellenar_inicio + static_cast<double>(i) * relleno.rellenar_paso;
            escribir_valor(copia, d - 1 + i, c, texto_serie_numerica(valor, relleno.rellenar_prefijo, relleno.rellenar_ceros));
        }
    }

    // The old table goes into the history before it is replaced; in the other order, undo would
    // bring back the filled one.
    documento.historial.registrar(*tabla_activa);
    tabla_activa = std::move(copia);
    // The key is a row and column pair, so this forgets the errors noted for the filled column.
    std::erase_if(errores_formula_celda, [&](const auto& e) { return e.first.second == c; });
    documento.cambios_sin_guardar = true;
    barra_fx.enfocar_barra_fx = false;
    barra_fx.modo_formula_fx = false;
    marcar_vistas_sucias();
    seleccionar_celda(d - 1, c, false, false);
    // Read from the active table, because copia has been moved from.
    const std::string& encabezado = tabla_activa->encabezados[c];
    mensaje_estado = "Rellenadas " + numero(n) + " fila(s) en '" + encabezado + "' (filas " + numero(d) + ".." +
                     numero(h) + ").";
    relleno.modal_rellenar_serie = false;
    return std::nullopt;
}

// Gives the change per cell in the direction of the drag. Two or more numbers selected in the
// column decide it; otherwise the cell next to the origin does, and nullopt means that no series
// was found.
std::optional<double> AppHoja::paso_de_arrastre(const TablaDatos& tabla, std::size_t origen, std::size_t columna,
                                                int direccion) const {
    std::vector<std::size_t> filas;
    for (const Celda& celda : seleccion.seleccion_multiple) {
        if (celda.second == columna) filas.push_back(celda.first);
    }
    // The rows are sorted so that the last two numbers are the lowest ones in the table, whatever
    // order the selection yields.
    std::sort(filas.begin(), filas.end());
    if (filas.size() >= 2) {
        std::vector<std::pair<std::size_t, double>> numeros;
        for (std::size_t f : filas) {
            if (auto v = numero_en(tabla, f, columna)) numeros.emplace_back(f, *v);
        }
        if (numeros.size() >= 2) {
            const auto [r1, v1] = numeros[numeros.size() - 2];
            const auto [r2, v2] = numeros.back();
            // Dividing by the distance allows for gaps: 10 in row 2 and 16 in row 5 give 2 per
            // row. An upward drag turns that into -2.
            return (v2 - v1) / static_cast<double>(r2 - r1) * direccion;
        }
    }
    // The neighbour against the drag: the row above for a drag down, below for a drag up.
    if (direccion > 0 ? origen == 0 : origen + 1 >= tabla.filas.size()) return std::nullopt;
    const std::size_t vecina = direccion > 0 ? origen - 1 : origen + 1;
    const auto v_origen = numero_en(tabla, origen, columna);
    const auto v_vecina = numero_en(tabla, vecina, columna);
    if (!v_origen || !v_vecina) return std::nullopt;
    // No factor for the direction is needed, as the neighbour lies behind the drag: 10 above 15
    // gives 5 going down, so 20 follows, and 15 below 10 gives -5 going up, so 5 follows.
    return *v_origen - *v_vecina;
}

// Fills from the cell next to origen as far as destino; the origin itself is not rewritten. With
// copiar_sin_serie a number or text is repeated as it is, but a formula is evaluated per row
// either way.
void AppHoja::rellenar_por_arrastre(std::size_t origen, std::size_t destino, std::size_t columna,
                                    bool copiar_sin_serie) {
    if (origen == destino || !tabla_activa) return;
    const std::size_t filas = tabla_activa->filas.size();
    // Both ends must already exist: unlike the dialog, a drag does not add rows.
    if (origen >= filas || destino >= filas || columna >= tabla_activa->columnas()) return;
    const int direccion = destino > origen ? 1 : -1;
    const std::size_t n = destino > origen ? destino - origen : origen - destino;
    // Counts away from the origin: from row 8 to row 5, i = 1, 2, 3 gives 7, 6, 5.
    auto objetivo = [&](std::size_t i) { return direccion > 0 ? origen + i : origen - i; };

    TablaDatos copia = *tabla_activa;
    const std::optional<std::string_view> formula_origen = tabla_activa->formula_de_celda(origen, columna);
    if (!formula_origen) {
        const tabro::ValorCelda fuente = tabla_activa->celda(origen, columna);
        if (fuente.es_numero()) {
            // When no step can be found it is zero, which repeats the number.
            const double paso =
                copiar_sin_serie ? 0.0 : paso_de_arrastre(*tabla_activa, origen, columna, direccion).value_or(0.0);
            for (std::size_t i = 1; i <= n; ++i) {
                escribir_valor(copia, objetivo(i), columna,
                               texto_de_numero(fuente.como_numero() + static_cast<double>(i) * paso));
            }
        } else {
            const std::string texto = fuente.a_texto();
            // Only text cells are split into a prefix and a counter: "Lote 09" dragged down
            // continues with "Lote 10" and "Lote 11". With no counter the same text goes into
            // every target.
            const auto partes = fuente.es_texto() && !copiar_sin_serie ? separar_prefijo_numero(texto) : std::nullopt;
            for (std::size_t i = 1; i <= n; ++i) {
                if (!partes) {
                    escribir_valor(copia, objetivo(i), columna, texto);
                    continue;
                }
                // Counting up saturates; counting down stops at zero.
                constexpr std::uint64_t kMaximo = std::numeric_limits<std::uint64_t>::max();
                std::uint64_t k = 0;
                if (direccion > 0) {
                    // The limit is tested by subtracting, since partes->numero + i could itself
                    // wrap.
                    k = partes->numero > kMaximo - i ? kMaximo : partes->numero + i;
                } else {
                    // The number is unsigned, so the test comes before the subtraction: 2 dragged
                    // up three rows gives 1, 0 and 0.
                    k = i >= partes->numero ? 0 : partes->numero - i;
                }
                escribir_valor(copia, objetivo(i), columna, partes->prefijo + con_ceros(k, partes->ancho));
            }
        }
        confirmar_arrastre(*tabla_activa, std::move(copia), origen, destino, columna,
                           "Relleno rápido aplicado a " + numero(n) + " celda(s).");
        return;
    }

    // An owned string, because formula_origen is only a view and the text is needed up to the end
    // of the fill.
    const std::string formula(*formula_origen);
    auto arbol = tabro::parsear_formula(formula);
    if (!arbol) {
        mensaje_estado = "Error en fórmula origen: " + arbol.error().mensaje();
        return;
    }
    const tabro::TablasEnlazadas enlaces = tabro::crear_tablas_enlazadas(cruces.tablas_enlazadas);
    {
        tabro::EvaluacionEnFilas evaluacion(*arbol, copia, enlaces, true, columna);
        for (std::size_t i = 1; i <= n; ++i) {
            const std::size_t fila = objetivo(i);
            auto r = evaluacion.evaluar(fila);
            if (!r) {
                // The debugger's fields receive the formula and the failing row, and the return
                // then drops the copy along with the rows already filled.
                herramientas_formula.formula_depurador = formula;
                herramientas_formula.fila_depurador = fila;
                herramientas_formula.modo_global_depurador = false;
                mensaje_estado = "Error al rellenar fila " + numero(fila + 1) + ": " + r.error().mensaje() +
                                 " — Pulsa F9 para depurar.";
                return;
            }
            copia.establecer_celda(fila, columna, r->a_texto());
            // Each target gets the source formula's text unchanged, or loses its own formula when
            // formulas are not being kept.
            copia.establecer_formula_celda(fila, columna,
                                           barra_fx.mantener_formula ? std::optional<std::string_view>(formula) : std::nullopt);
        }
    }
    confirmar_arrastre(*tabla_activa, std::move(copia), origen, destino, columna,
                       "Arrastre con fórmula aplicado a " + numero(n) + " celda(s).");
}

// Final step of both kinds of drag. Both tables come by value: the caller passes the active table
// as antes, and this method replaces that same table.
void AppHoja::confirmar_arrastre(TablaDatos antes, TablaDatos copia, std::size_t origen, std::size_t destino,
                                 std::size_t columna, std::string estado) {
    documento.historial.registrar(antes);
    tabla_activa = std::move(copia);
    seleccion.seleccion_multiple.clear();
    // The selection covers the origin and the filled cells in either direction; a drag from 8 to 5
    // selects rows 5 to 8. A further drag can then take its step from them.
    for (std::size_t f = std::min(origen, destino); f <= std::max(origen, destino); ++f) {
        seleccion.seleccion_multiple.insert(Celda{f, columna});
    }
    seleccion.celda_seleccionada = Celda{destino, columna};
    // The text is read after the new table is in place, so that the bar shows the filled cell.
    barra_fx.texto_barra_fx = texto_fx_de_celda(destino, columna);
    documento.cambios_sin_guardar = true;
    marcar_vistas_sucias();
    mensaje_estado = std::move(estado);
}

// Fills down to the last row where a column directly to the left or right has data. Gaps do not
// stop it: with neighbouring data in rows 0 to 4 and 7, a start at row 0 fills to row 7.
void AppHoja::autocompletar_hacia_abajo(std::size_t fila, std::size_t columna) {
    if (!tabla_activa) return;
    const TablaDatos& tabla = *tabla_activa;
    const std::size_t filas = tabla.filas.size();
    if (fila + 1 >= filas) return;
    std::vector<std::size_t> vecinas;
    if (columna > 0 && columna - 1 < tabla.columnas()) vecinas.push_back(columna - 1);
    if (columna + 1 < tabla.columnas()) vecinas.push_back(columna + 1);

    std::optional<std::size_t> ultima;
    for (std::size_t f = fila; f < filas && !vecinas.empty(); ++f) {
        const auto& valores = tabla.filas[f];
        for (std::size_t v : vecinas) {
            // The length test comes first, as a short row may not reach the neighbouring column.
            if (v < valores.size() && !valores[v].es_vacia()) ultima = f;
        }
    }
    // With no data beside the column from this row down, the fill goes to the table's last row.
    const std::size_t fin = ultima.value_or(filas - 1);
    // This happens when the clicked row is the last one with neighbouring data, so there is
    // nothing below to match.
    if (fin <= fila) {
        mensaje_estado = "No hay filas inferiores con datos vecinos para autocompletar.";
        return;
    }
    rellenar_por_arrastre(fila, fin, columna, false);
}

}  // namespace tabro_ui
