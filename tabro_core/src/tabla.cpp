// TablaDatos: editing operations and cell and column formulas. The sort's order is in
// orden_filas.cpp, the text transformations and find and replace in tabla_textos.cpp.
#include "tabro_core/tabla.hpp"

#include "orden_filas.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <limits>
#include <span>

namespace tabro {

namespace {

// Edits a table made of headers, column types, rows of cells and two formula maps, one keyed by
// column number and one by "row:column" text. A row may be shorter than the header: reading a
// missing cell gives an empty one, and writing a cell widens its row first. Steps that remove or
// reorder rows or columns also move the formula keys, through reasignar_formulas_celda, or the
// formulas would end up on other cells. Bulk row removal is done in two stages: a method marks the
// rows to keep, then quitar_filas_no_marcadas drops the rest. Typed or pasted text becomes a value
// through establecer_celda, which parses it by the column's type.
constexpr std::size_t kMaxFilasPegadas = 50000;
// Serves twice: as the mark of a removed row in quitar_filas_no_marcadas and as the ceiling for
// row sums that would overflow in pegar_tsv.
constexpr std::size_t kSinFila = std::numeric_limits<std::size_t>::max();
// Lives as long as the program because celda() returns a reference to it for positions outside the
// stored cells.
const ValorCelda kVacia;

// The largest 64-bit number has 20 digits, so 24 characters always suffice and the error code can
// be ignored.
std::string a_decimal(std::uint64_t n) {
    std::array<char, 24> buf{};
    auto [fin, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), n);
    (void)ec;
    return std::string(buf.data(), fin);
}

// Accepts decimal digits with at most one leading "+", so "+7" and "007" both give 7, while "",
// "+", "-1" and " 7" give none.
std::optional<std::uint64_t> leer_indice(std::string_view s) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (!es_digito_ascii(c)) return std::nullopt;
    std::uint64_t n = 0;
    auto [fin, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // After the digit check the remaining failure is overflow: 18446744073709551616, one more than
    // 64 bits hold, gives none.
    if (ec != std::errc() || fin != s.data() + s.size()) return std::nullopt;
    return n;
}

// Formula texts are stored trimmed and starting with "="; none for a blank formula.
std::optional<std::string> forma_formula(std::optional<std::string_view> formula) {
    if (!formula) return std::nullopt;
    std::string_view t = recortar(*formula);
    if (t.empty()) return std::nullopt;
    std::string r;
    // " A1+2 " is stored as "=A1+2"; a text that already starts with "=" does not get a second
    // one.
    if (t.front() != '=') r.push_back('=');
    r += t;
    return r;
}

// Rewrites every readable cell-formula key through `mover` (none drops the entry);
// unreadable keys are dropped and the survivors are written in plain form.
template <class F>
void reasignar_formulas_celda(std::map<std::string, std::string>& formulas, F&& mover) {
    // Also keeps the common case, a table without cell formulas, free of any work.
    if (formulas.empty()) return;
    // A second map is needed because a moved key may equal one not yet visited: when row 3 moves
    // to 2, the old "2:0" could still be waiting.
    std::map<std::string, std::string> nuevas;
    for (auto& [clave, formula] : formulas) {
        auto pos = parsear_clave_celda(clave);
        if (!pos) continue;
        auto destino = mover(pos->first, pos->second);
        if (!destino) continue;
        // Two spellings of one cell collapse here and the later in map order stays, so "+1:2"
        // gives way to "1:2".
        nuevas[clave_formula_celda(destino->first, destino->second)] = std::move(formula);
    }
    formulas = std::move(nuevas);
}

// Same value down to the bits, so that a rewrite with an equal value can be skipped.
bool identica(const ValorCelda& a, const ValorCelda& b) {
    // Numbers are compared by bits since == would call 0.0 and -0.0 equal and would never match a
    // NaN with itself.
    if (a.es_numero() && b.es_numero())
        return std::bit_cast<std::uint64_t>(a.como_numero()) == std::bit_cast<std::uint64_t>(b.como_numero());
    return a == b;
}

}  // namespace

std::string_view simbolo_moneda_por_defecto() { return "$"; }

std::string clave_formula_celda(std::size_t fila, std::size_t columna) {
    return a_decimal(fila) + ":" + a_decimal(columna);
}

std::optional<std::pair<std::size_t, std::size_t>> parsear_clave_celda(std::string_view clave) {
    // The split is at the first colon. In "3:4:5" the column part is "4:5", which fails the digit
    // check, so the whole key is unreadable.
    std::size_t dos_puntos = clave.find(':');
    if (dos_puntos == std::string_view::npos) return std::nullopt;
    auto fila = leer_indice(clave.substr(0, dos_puntos));
    auto columna = leer_indice(clave.substr(dos_puntos + 1));
    if (!fila || !columna) return std::nullopt;
    return std::pair<std::size_t, std::size_t>{*fila, *columna};
}

TipoColumna TablaDatos::tipo_columna(std::size_t columna) const noexcept {
    // The type list may be shorter than the header until normalizar() runs, so a missing entry
    // reads as Automatico.
    return columna < tipos_columnas.size() ? tipos_columnas[columna] : TipoColumna::Automatico;
}

const ValorCelda& TablaDatos::celda(std::size_t fila, std::size_t columna) const noexcept {
    if (fila >= filas.size()) return kVacia;
    const VistaFila f = filas[fila];
    // A short row is no error: its missing cells read as empty.
    return columna < f.size() ? f[columna] : kVacia;
}

void TablaDatos::normalizar() {
    // Gives the type list exactly one entry per header, adding Automatico or cutting the surplus.
    // Methods that index or erase in tipos_columnas call this first.
    tipos_columnas.resize(columnas(), TipoColumna::Automatico);
    if (recortar(simbolo_moneda).empty()) simbolo_moneda = std::string(simbolo_moneda_por_defecto());
}

void TablaDatos::extender_fila(std::size_t fila) {
    // Only widens; a row longer than the header keeps its extra cells.
    if (fila < filas.size() && filas[fila].size() < columnas()) filas.ajustar_ancho(fila, columnas());
}

bool TablaDatos::establecer_celda(std::size_t fila, std::size_t columna, std::string_view texto) {
    if (columna >= columnas() || fila >= filas.size()) return false;
    // Must come before the write: in a short row the column could lie past the last stored cell.
    extender_fila(fila);
    filas.mut(fila)[columna] = parsear_valor_celda(texto, tipo_columna(columna));
    return true;
}

std::size_t TablaDatos::agregar_fila() {
    std::size_t i = filas.size();
    filas.push_back(Fila(columnas()));
    return i;
}

std::size_t TablaDatos::agregar_columna(std::string_view nombre) {
    // Without this the new type could land at the wrong position when the type list is shorter
    // than the header.
    normalizar();
    std::size_t i = columnas();
    std::string_view recortado = recortar(nombre);
    // A blank name is numbered from 1, so the third column becomes "Columna 3". Names are not
    // checked for duplicates.
    encabezados.push_back(recortado.empty() ? "Columna " + a_decimal(i + 1) : std::string(recortado));
    tipos_columnas.push_back(TipoColumna::Automatico);
    // Every row grows by one cell, a short row stays that much shorter.
    filas.insertar_columna(i);
    return i;
}

bool TablaDatos::renombrar_columna(std::size_t columna, std::string_view nombre) {
    std::string_view recortado = recortar(nombre);
    // A blank name is refused and the old header stays, unlike agregar_columna, which makes one
    // up.
    if (columna >= columnas() || recortado.empty()) return false;
    encabezados[columna] = std::string(recortado);
    return true;
}

bool TablaDatos::eliminar_fila(std::size_t fila) {
    if (fila >= filas.size()) return false;
    filas.erase(fila);
    // With row 2 removed, "1:0" stays, "2:0" is dropped and "3:0" becomes "2:0".
    reasignar_formulas_celda(formulas_celda, [fila](std::size_t f, std::size_t c) {
        std::optional<std::pair<std::size_t, std::size_t>> r;
        if (f < fila) r.emplace(f, c);
        if (f > fila) r.emplace(f - 1, c);
        return r;
    });
    return true;
}

// Removes the rows not marked and carries cell formulas to the rows' new positions;
// formulas of rows beyond the table move up by the count of rows removed.
static std::size_t quitar_filas_no_marcadas(TablaDatos& t, const std::vector<bool>& queda) {
    // Taken before the rows go, since the formula step needs the old count to tell rows of the
    // table from rows beyond it.
    const std::size_t antes = t.filas.size();
    // Maps old row numbers to new ones. Keeping rows 0 and 2 of three gives 0, none, 1; a formula
    // on row 2 moves to row 1 and one on row 5, beyond the table, to row 4.
    std::vector<std::size_t> nuevo(antes, kSinFila);
    std::size_t quedan = 0;
    for (std::size_t i = 0; i < antes; ++i)
        if (queda[i]) nuevo[i] = quedan++;
    // Nothing to remove leaves the formula map untouched too, so unreadable keys are not dropped
    // in this case.
    if (quedan == antes) return 0;
    t.filas.retener([&queda](std::size_t i, VistaFila) { return static_cast<bool>(queda[i]); });
    const std::size_t quitadas = antes - quedan;
    reasignar_formulas_celda(t.formulas_celda, [&](std::size_t f, std::size_t c) {
        std::optional<std::pair<std::size_t, std::size_t>> r;
        if (f >= antes) {
            r.emplace(f - quitadas, c);
        } else if (nuevo[f] != kSinFila) {
            r.emplace(nuevo[f], c);
        }
        return r;
    });
    return quitadas;
}

// The indices act as a set: their order and repeats have no effect, those past the end are
// ignored, and kept rows stay in table order. An empty list removes all rows.
std::size_t TablaDatos::conservar_filas(std::span<const std::size_t> indices) {
    std::vector<bool> queda(filas.size(), false);
    for (std::size_t i : indices)
        if (i < queda.size()) queda[i] = true;
    return quitar_filas_no_marcadas(*this, queda);
}

bool TablaDatos::eliminar_columna(std::size_t columna) {
    if (columna >= columnas()) return false;
    // Makes sure tipos_columnas has an entry at this position, otherwise the erase below would go
    // past its end.
    normalizar();
    encabezados.erase(encabezados.begin() + static_cast<std::ptrdiff_t>(columna));
    tipos_columnas.erase(tipos_columnas.begin() + static_cast<std::ptrdiff_t>(columna));
    filas.quitar_columna(columna);
    // Column formulas follow the same rule as cell formulas: the removed column loses its own and
    // those to its right move one to the left, so with column 2 gone the formula of 3 is kept
    // under 2.
    std::map<std::uint64_t, std::string> columnas_nuevas;
    for (auto& [c, formula] : formulas_columna) {
        if (c < columna) columnas_nuevas[c] = std::move(formula);
        if (c > columna) columnas_nuevas[c - 1] = std::move(formula);
    }
    formulas_columna = std::move(columnas_nuevas);
    reasignar_formulas_celda(formulas_celda, [columna](std::size_t f, std::size_t c) {
        std::optional<std::pair<std::size_t, std::size_t>> r;
        if (c < columna) r.emplace(f, c);
        if (c > columna) r.emplace(f, c - 1);
        return r;
    });
    return true;
}

// Returns how many cells went from filled to empty. A position listed twice counts once, since the
// second visit finds it empty, and short rows are not widened.
std::size_t TablaDatos::vaciar_celdas(std::span<const std::pair<std::size_t, std::size_t>> celdas) {
    std::size_t n = 0;
    for (auto [fila, columna] : celdas) {
        if (fila >= filas.size() || columna >= filas[fila].size() || filas[fila][columna].es_vacia()) continue;
        filas.mut(fila)[columna] = ValorCelda::vacia();
        ++n;
    }
    return n;
}

std::size_t TablaDatos::pegar_tsv(std::size_t fila, std::size_t columna, std::string_view texto) {
    if (texto.empty() || columna >= columnas()) return 0;
    std::string normal;
    normal.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        // Turns "\r\n" and a lone "\r" into "\n", so that the split below has one line ending to
        // look for.
        if (texto[i] == '\r') {
            normal.push_back('\n');
            if (i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        } else {
            normal.push_back(texto[i]);
        }
    }
    // Drops a single final newline, which ends the last line and does not start another: "a\nb\n"
    // pastes two rows. A second one would still count as an empty line.
    if (!normal.empty() && normal.back() == '\n') normal.pop_back();
    std::vector<std::string_view> lineas;
    {
        std::string_view resto = normal;
        while (true) {
            std::size_t fin = resto.find('\n');
            // With no newline left, fin is npos and substr takes the whole remainder. The list
            // therefore has at least one line, even when the text was just a newline.
            lineas.push_back(resto.substr(0, fin));
            if (fin == std::string_view::npos) break;
            resto.remove_prefix(fin + 1);
        }
    }
    // The row after the last pasted one, held at the ceiling when the sum would overflow.
    const std::size_t hasta = fila > kSinFila - lineas.size() ? kSinFila : fila + lineas.size();
    // A start row that even the added rows cannot reach would only leave empty rows behind.
    const bool alcanzable = fila < filas.size() + kMaxFilasPegadas;
    if (hasta > filas.size() && alcanzable) {
        // Pasting 3 lines at row 12 of a 10-row table gives hasta = 15 and adds 5 rows. At most
        // kMaxFilasPegadas are added, and lines that still find no row are dropped by the loop
        // below.
        std::size_t nuevas = std::min(hasta - filas.size(), kMaxFilasPegadas);
        for (std::size_t k = 0; k < nuevas; ++k) filas.push_back(Fila(columnas()));
    }
    std::size_t escritas = 0;
    for (std::size_t k = 0; k < lineas.size(); ++k) {
        // The first test keeps fila + k from wrapping around to a low row number.
        if (fila > kSinFila - k || fila + k >= filas.size()) break;
        std::string_view linea = lineas[k];
        std::size_t c = columna;
        // Fields beyond the last column are dropped. A line with fewer fields leaves the cells to
        // its right as they were, but an empty field between tabs is still written.
        while (c < columnas()) {
            std::size_t tab = linea.find('\t');
            if (establecer_celda(fila + k, c, linea.substr(0, tab))) ++escritas;
            if (tab == std::string_view::npos) break;
            linea.remove_prefix(tab + 1);
            ++c;
        }
    }
    return escritas;
}

std::vector<std::size_t> TablaDatos::indices_filas_filtradas(std::optional<std::size_t> columna,
                                                             std::string_view texto) const {
    // Trimmed and lowercased once, before the loop, and not again for each cell.
    std::string aguja = a_minusculas(recortar(texto));
    std::vector<std::size_t> r;
    std::size_t i = 0;
    for (const VistaFila& f : filas) {
        bool coincide;
        if (aguja.empty()) {
            // A blank search text keeps all rows, whatever the column.
            coincide = true;
        } else if (columna) {
            // A row too short to reach the column does not match.
            coincide = *columna < f.size() && f[*columna].contiene_texto(aguja);
        } else {
            coincide = std::any_of(f.begin(), f.end(), [&](const ValorCelda& v) { return v.contiene_texto(aguja); });
        }
        if (coincide) r.push_back(i);
        ++i;
    }
    return r;
}

bool TablaDatos::ordenar_por_columna(std::size_t columna, bool descendente) {
    if (columna >= columnas()) return false;
    const std::size_t n = filas.size();
    // Success means the column exists, not that anything moved: false is returned just for a
    // column out of range.
    if (n <= 1) return true;
    std::vector<std::size_t> orden = detalle::orden_por_columna(filas, columna, descendente);
    bool cambia = false;
    // An order equal to the present one ends here, before rows or formulas are touched.
    for (std::size_t k = 0; k < n && !cambia; ++k) cambia = orden[k] != k;
    if (!cambia) return true;
    // Where each row goes, only when cell formulas must follow their rows (and asked for
    // before the rows move, so running out of memory changes nothing).
    std::vector<std::size_t> nuevo;
    if (!formulas_celda.empty()) {
        nuevo.resize(n);
        // orden tells which old row lands at k, and nuevo is its inverse. For orden = 2, 0, 1 it
        // holds 1, 2, 0, so a formula on old row 2 goes to row 0.
        for (std::size_t k = 0; k < n; ++k) nuevo[orden[k]] = k;
    }
    filas.reordenar(orden);
    if (!formulas_celda.empty()) {
        reasignar_formulas_celda(formulas_celda, [&](std::size_t f, std::size_t c) {
            // Formulas on rows beyond the table take no part in the sort and keep their row.
            return std::optional<std::pair<std::size_t, std::size_t>>{{f < n ? nuevo[f] : f, c}};
        });
    }
    return true;
}

std::size_t TablaDatos::quitar_duplicados() {
    const std::size_t n = filas.size();
    std::vector<bool> queda(n);
    {
        std::vector<std::size_t> hashes;
        hashes.reserve(n);
        for (const VistaFila& f : filas) {
            // Starting from the width sets rows of different length apart, in line with the
            // comparison below.
            std::size_t h = f.size();
            for (const ValorCelda& v : f) h = h * 0x100000001b3ULL ^ v.hash_clave();
            hashes.push_back(h);
        }
        // Equal hashes do not prove equal rows, so the cells decide through misma_clave, which
        // must agree with hash_clave: cells with the same key need the same hash.
        const auto iguales = [this](std::size_t a, std::size_t b) {
            const VistaFila fa = filas[a];
            const VistaFila fb = filas[b];
            if (fa.size() != fb.size()) return false;
            for (std::size_t k = 0; k < fa.size(); ++k)
                if (!fa[k].misma_clave(fb[k])) return false;
            return true;
        };
        // The first row of every kind, by open addressing over row numbers: a few bytes a row,
        // where a node-based set takes tens.
        std::size_t capacidad = 16;
        while (capacidad < 2 * n) capacidad *= 2;
        // Marks a free slot; no row number can reach it.
        constexpr std::size_t kLibre = static_cast<std::size_t>(-1);
        // The size is a power of two, so the mask can replace a division, and at least twice the
        // row count, so a free slot always remains to end the probing. For 20 rows it is 64.
        std::vector<std::size_t> casillas(capacidad, kLibre);
        const std::size_t mascara = capacidad - 1;
        for (std::size_t i = 0; i < n; ++i) {
            // The low bits of a multiplicative hash are its weakest: mix before masking.
            std::size_t c = (hashes[i] ^ (hashes[i] >> 29)) * 0xbf58476d1ce4e5b9ULL;
            c = (c ^ (c >> 32)) & mascara;
            while (true) {
                const std::size_t j = casillas[c];
                if (j == kLibre) {
                    casillas[c] = i;
                    queda[i] = true;
                    break;
                }
                // The cheap hash test comes first, so cells are compared only for likely
                // duplicates. On a match the row stays unmarked and will be removed.
                if (hashes[j] == hashes[i] && iguales(j, i)) break;
                // Another row holds this slot: try the next one, wrapping at the end.
                c = (c + 1) & mascara;
            }
        }
    }
    return quitar_filas_no_marcadas(*this, queda);
}

std::size_t TablaDatos::quitar_filas_vacias() {
    std::vector<bool> queda(filas.size());
    std::size_t i = 0;
    for (const VistaFila& f : filas) {
        // A row with no cells at all counts as empty as well. Values alone decide, so a formula
        // does not hold its row, and the formulas of a removed row go with it.
        queda[i++] = std::any_of(f.begin(), f.end(), [](const ValorCelda& v) { return !v.es_vacia(); });
    }
    return quitar_filas_no_marcadas(*this, queda);
}

bool TablaDatos::convertir_tipo_columna(std::size_t columna, TipoColumna tipo) {
    if (columna >= columnas()) return false;
    normalizar();
    tipos_columnas[columna] = tipo;
    // Widening first lets the loop index the column in each row without a bounds check.
    filas.ensanchar(columnas());
    for (std::size_t i = 0; i < filas.size(); ++i) {
        const ValorCelda& viejo = filas[i][columna];
        // The value goes through its text form and is parsed again under the new type, so what
        // a_texto() leaves out cannot come back.
        ValorCelda nuevo = parsear_valor_celda(viejo.a_texto(), tipo);
        if (identica(nuevo, viejo)) continue;
        filas.mut(i)[columna] = std::move(nuevo);
    }
    return true;
}

// A cell's own formula wins over its column's. The lookup uses the plain key, so an entry stored
// as "+1:2" is not found here. The view points into the map and ends with its entry.
std::optional<std::string_view> TablaDatos::formula_de_celda(std::size_t fila, std::size_t columna) const {
    if (auto it = formulas_celda.find(clave_formula_celda(fila, columna)); it != formulas_celda.end())
        return std::string_view(it->second);
    if (auto it = formulas_columna.find(columna); it != formulas_columna.end()) return std::string_view(it->second);
    return std::nullopt;
}

// Indexes are not checked against the table. A blank formula erases the cell's entry, after which
// the column's formula, if there is one, applies again.
void TablaDatos::establecer_formula_celda(std::size_t fila, std::size_t columna,
                                          std::optional<std::string_view> formula) {
    std::string clave = clave_formula_celda(fila, columna);
    if (auto f = forma_formula(formula)) {
        formulas_celda[std::move(clave)] = std::move(*f);
    } else {
        formulas_celda.erase(clave);
    }
}

void TablaDatos::establecer_formula_columna(std::size_t columna, std::optional<std::string_view> formula) {
    // A column formula replaces the cell formulas of that column, also when it is being cleared.
    // Keys begin with the row, so one column's entries are scattered and the whole map is scanned;
    // unreadable keys stay.
    std::erase_if(formulas_celda, [columna](const auto& entrada) {
        auto pos = parsear_clave_celda(entrada.first);
        return pos && pos->second == columna;
    });
    if (auto f = forma_formula(formula)) {
        formulas_columna[columna] = std::move(*f);
    } else {
        formulas_columna.erase(columna);
    }
}

std::optional<std::size_t> TablaDatos::indice_columna(std::string_view nombre) const {
    std::string_view buscado = recortar(nombre);
    // Exact names are tried over all headers before case is ignored, so with "total" and "Total"
    // both present each can be reached. Among equal names the leftmost wins.
    for (std::size_t c = 0; c < encabezados.size(); ++c)
        if (recortar(encabezados[c]) == buscado) return c;
    std::string buscado_minus = a_minusculas(buscado);
    for (std::size_t c = 0; c < encabezados.size(); ++c)
        if (a_minusculas(recortar(encabezados[c])) == buscado_minus) return c;
    return std::nullopt;
}

TablaDatos TablaDatos::con_filas_vacias(std::string nombre, std::vector<std::string> encabezados,
                                       std::size_t filas, TipoColumna tipo, std::string_view simbolo_moneda) {
    // Guarantees at least one column.
    if (encabezados.empty()) encabezados.emplace_back("Columna 1");
    TablaDatos t;
    t.nombre_archivo = std::move(nombre);
    // Counted before the move below leaves the parameter without its contents.
    const std::size_t columnas = encabezados.size();
    t.encabezados = std::move(encabezados);
    t.tipos_columnas.assign(columnas, tipo);
    t.filas = Filas(std::vector<Fila>(filas, Fila(columnas)));
    // A blank symbol keeps the one a new TablaDatos starts with.
    if (!recortar(simbolo_moneda).empty()) t.simbolo_moneda = std::string(simbolo_moneda);
    return t;
}

}  // namespace tabro
