// TablaDatos: editing operations and cell and column formulas. The text transformations and
// find and replace are in tabla_textos.cpp.
#include "tabro_core/tabla.hpp"

#include "clave_orden.hpp"
#include "tabro_core/agregacion.hpp"
#include "tabro_core/numeros.hpp"
#include "tabro_core/paralelo.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <span>

namespace tabro {

namespace {

constexpr std::size_t kMaxFilasPegadas = 50000;
constexpr std::size_t kSinFila = std::numeric_limits<std::size_t>::max();
const ValorCelda kVacia;

std::string a_decimal(std::uint64_t n) {
    std::array<char, 24> buf{};
    auto [fin, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), n);
    (void)ec;
    return std::string(buf.data(), fin);
}

std::optional<std::uint64_t> leer_indice(std::string_view s) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (!es_digito_ascii(c)) return std::nullopt;
    std::uint64_t n = 0;
    auto [fin, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || fin != s.data() + s.size()) return std::nullopt;
    return n;
}

// Formula texts are stored trimmed and starting with "="; none for a blank formula.
std::optional<std::string> forma_formula(std::optional<std::string_view> formula) {
    if (!formula) return std::nullopt;
    std::string_view t = recortar(*formula);
    if (t.empty()) return std::nullopt;
    std::string r;
    if (t.front() != '=') r.push_back('=');
    r += t;
    return r;
}

// Rewrites every readable cell-formula key through `mover` (none drops the entry);
// unreadable keys are dropped and the survivors are written in plain form.
template <class F>
void reasignar_formulas_celda(std::map<std::string, std::string>& formulas, F&& mover) {
    if (formulas.empty()) return;
    std::map<std::string, std::string> nuevas;
    for (auto& [clave, formula] : formulas) {
        auto pos = parsear_clave_celda(clave);
        if (!pos) continue;
        auto destino = mover(pos->first, pos->second);
        if (!destino) continue;
        nuevas[clave_formula_celda(destino->first, destino->second)] = std::move(formula);
    }
    formulas = std::move(nuevas);
}

// Same value down to the bits, so that a rewrite with an equal value can be skipped.
bool identica(const ValorCelda& a, const ValorCelda& b) {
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
    std::size_t dos_puntos = clave.find(':');
    if (dos_puntos == std::string_view::npos) return std::nullopt;
    auto fila = leer_indice(clave.substr(0, dos_puntos));
    auto columna = leer_indice(clave.substr(dos_puntos + 1));
    if (!fila || !columna) return std::nullopt;
    return std::pair<std::size_t, std::size_t>{*fila, *columna};
}

TipoColumna TablaDatos::tipo_columna(std::size_t columna) const noexcept {
    return columna < tipos_columnas.size() ? tipos_columnas[columna] : TipoColumna::Automatico;
}

const ValorCelda& TablaDatos::celda(std::size_t fila, std::size_t columna) const noexcept {
    if (fila >= filas.size()) return kVacia;
    const VistaFila f = filas[fila];
    return columna < f.size() ? f[columna] : kVacia;
}

void TablaDatos::normalizar() {
    tipos_columnas.resize(columnas(), TipoColumna::Automatico);
    if (recortar(simbolo_moneda).empty()) simbolo_moneda = std::string(simbolo_moneda_por_defecto());
}

void TablaDatos::extender_fila(std::size_t fila) {
    if (fila < filas.size() && filas[fila].size() < columnas()) filas.ajustar_ancho(fila, columnas());
}

bool TablaDatos::establecer_celda(std::size_t fila, std::size_t columna, std::string_view texto) {
    if (columna >= columnas() || fila >= filas.size()) return false;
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
    normalizar();
    std::size_t i = columnas();
    std::string_view recortado = recortar(nombre);
    encabezados.push_back(recortado.empty() ? "Columna " + a_decimal(i + 1) : std::string(recortado));
    tipos_columnas.push_back(TipoColumna::Automatico);
    // Every row grows by one cell, a short row stays that much shorter.
    filas.insertar_columna(i);
    return i;
}

bool TablaDatos::renombrar_columna(std::size_t columna, std::string_view nombre) {
    std::string_view recortado = recortar(nombre);
    if (columna >= columnas() || recortado.empty()) return false;
    encabezados[columna] = std::string(recortado);
    return true;
}

bool TablaDatos::eliminar_fila(std::size_t fila) {
    if (fila >= filas.size()) return false;
    filas.erase(fila);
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
    const std::size_t antes = t.filas.size();
    std::vector<std::size_t> nuevo(antes, kSinFila);
    std::size_t quedan = 0;
    for (std::size_t i = 0; i < antes; ++i)
        if (queda[i]) nuevo[i] = quedan++;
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

std::size_t TablaDatos::conservar_filas(std::span<const std::size_t> indices) {
    std::vector<bool> queda(filas.size(), false);
    for (std::size_t i : indices)
        if (i < queda.size()) queda[i] = true;
    return quitar_filas_no_marcadas(*this, queda);
}

bool TablaDatos::eliminar_columna(std::size_t columna) {
    if (columna >= columnas()) return false;
    normalizar();
    encabezados.erase(encabezados.begin() + static_cast<std::ptrdiff_t>(columna));
    tipos_columnas.erase(tipos_columnas.begin() + static_cast<std::ptrdiff_t>(columna));
    filas.quitar_columna(columna);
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
        if (texto[i] == '\r') {
            normal.push_back('\n');
            if (i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        } else {
            normal.push_back(texto[i]);
        }
    }
    if (!normal.empty() && normal.back() == '\n') normal.pop_back();
    std::vector<std::string_view> lineas;
    {
        std::string_view resto = normal;
        while (true) {
            std::size_t fin = resto.find('\n');
            lineas.push_back(resto.substr(0, fin));
            if (fin == std::string_view::npos) break;
            resto.remove_prefix(fin + 1);
        }
    }
    const std::size_t hasta = fila > kSinFila - lineas.size() ? kSinFila : fila + lineas.size();
    // A start row that even the added rows cannot reach would only leave empty rows behind.
    const bool alcanzable = fila < filas.size() + kMaxFilasPegadas;
    if (hasta > filas.size() && alcanzable) {
        std::size_t nuevas = std::min(hasta - filas.size(), kMaxFilasPegadas);
        for (std::size_t k = 0; k < nuevas; ++k) filas.push_back(Fila(columnas()));
    }
    std::size_t escritas = 0;
    for (std::size_t k = 0; k < lineas.size(); ++k) {
        if (fila > kSinFila - k || fila + k >= filas.size()) break;
        std::string_view linea = lineas[k];
        std::size_t c = columna;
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
    std::string aguja = a_minusculas(recortar(texto));
    std::vector<std::size_t> r;
    std::size_t i = 0;
    for (const VistaFila& f : filas) {
        bool coincide;
        if (aguja.empty()) {
            coincide = true;
        } else if (columna) {
            coincide = *columna < f.size() && f[*columna].contiene_texto(aguja);
        } else {
            coincide = std::any_of(f.begin(), f.end(), [&](const ValorCelda& v) { return v.contiene_texto(aguja); });
        }
        if (coincide) r.push_back(i);
        ++i;
    }
    return r;
}

namespace {

// Sort key of one row in 16 bytes, ordered as the 128-bit number alto:bajo. From the most
// significant bit down: the kind (2 bits), the value (64 bits: the totalOrder image of a
// number, or the primary text's first 8 bytes), the primary text's length saturated at 9
// (4 bits), and the row (58 bits: more rows than memory could hold), so that keys otherwise
// equal keep the rows' order.
struct ClaveFila {
    std::uint64_t alto;
    std::uint64_t bajo;
    friend bool operator<(const ClaveFila& a, const ClaveFila& b) noexcept {
        return a.alto < b.alto || (a.alto == b.alto && a.bajo < b.bajo);
    }
};
constexpr int kBitsFila = 58;
constexpr std::uint64_t kMascaraFila = (std::uint64_t{1} << kBitsFila) - 1;

// Sorts by a total order (no two keys equal) in pieces side by side, one per core, then
// merges them pairwise, the merges of a round side by side too. Any failure to start the
// pieces leaves the one-piece sort.
template <class T, class Menor>
void ordenar_por_piezas(std::span<T> v, const Menor& menor) {
    constexpr std::size_t kPorPieza = std::size_t{1} << 16;
    const std::size_t piezas = piezas_para(v.size(), kPorPieza);
    const auto corte = [&](std::size_t k) { return v.begin() + static_cast<std::ptrdiff_t>(k * v.size() / piezas); };
    if (piezas <= 1 || !en_paralelo(piezas, [&](std::size_t k) { std::sort(corte(k), corte(k + 1), menor); })) {
        std::sort(v.begin(), v.end(), menor);
        return;
    }
    for (std::size_t paso = 1; paso < piezas; paso *= 2) {
        const std::size_t mezclas = (piezas + 2 * paso - 1) / (2 * paso);
        const auto mezclar = [&](std::size_t m) {
            const std::size_t a = m * 2 * paso;
            const std::size_t b = std::min(piezas, a + paso), c = std::min(piezas, a + 2 * paso);
            if (b < c) std::inplace_merge(corte(a), corte(b), corte(c), menor);
        };
        if (!en_paralelo(mezclas, mezclar)) {
            for (std::size_t m = 0; m < mezclas; ++m) mezclar(m);
        }
    }
}

// The new order of the rows (k-th row is the old row orden[k]), computed on one key per
// row. Ties fall back to the row index, so the order is stable and every comparison a
// strict total order. A first sort uses only the integers of the keys; runs that these
// cannot tell apart are then put in order by their texts.
std::vector<std::size_t> orden_por_columna(const Filas& filas, std::size_t columna, bool descendente) {
    const std::size_t n = filas.size();
    // Descending, numbers and texts swap places and values and lengths are turned around;
    // empty cells stay last.
    enum : std::uint64_t { kClaseNumero, kClaseTexto, kClaseVacia };
    const std::uint64_t tipo_texto = descendente ? 0 : 1;
    const auto clave = [descendente](std::uint64_t clase, std::uint64_t valor, std::uint64_t largo, std::size_t fila) {
        const std::uint64_t tipo = clase == kClaseVacia ? 2 : std::uint64_t{(clase == kClaseTexto) != descendente};
        if (descendente) {
            valor = ~valor;
            largo = 9 - largo;
        }
        return ClaveFila{tipo << 62 | valor >> 2, (valor & 3) << 62 | largo << kBitsFila | fila};
    };
    const auto es_texto = [&](const ClaveFila& k) { return k.alto >> 62 == tipo_texto; };
    const auto fila_de = [](const ClaveFila& k) -> std::size_t { return k.bajo & kMascaraFila; };
    // A text longer than 8 bytes: past its key, its whole primary text decides.
    const auto largas = [&](const ClaveFila& k) { return ((k.bajo >> kBitsFila) & 0xF) == (descendente ? 0 : 9); };
    const auto misma_racha = [](const ClaveFila& a, const ClaveFila& b) {
        return a.alto == b.alto && a.bajo >> kBitsFila == b.bajo >> kBitsFila;
    };
    // Left unwritten here: the pieces that fill them touch their pages first, side by side.
    const auto claves_reservadas = std::make_unique_for_overwrite<ClaveFila[]>(n);
    const std::span<ClaveFila> claves(claves_reservadas.get(), n);
    // The keys are computed in stretches of rows side by side, and sorted. Stretches are small
    // enough that the cores share out even a table of a hundred thousand rows evenly.
    constexpr std::size_t kBitsTramo = 14, kFilasTramo = std::size_t{1} << kBitsTramo;
    const std::size_t tramos = (n + kFilasTramo - 1) / kFilasTramo;
    const std::size_t piezas = piezas_para(n, kFilasTramo);
    // Each stretch, one after another on each thread, until all are done. Any failure side by
    // side leaves the stretches to be done again here, one after another.
    const auto por_tramos = [&](const auto& hacer_tramo) {
        std::atomic<std::size_t> siguiente{0};
        const auto hacer = [&](std::size_t) {
            for (std::size_t t; (t = siguiente.fetch_add(1, std::memory_order_relaxed)) < tramos;) hacer_tramo(t);
        };
        if (piezas <= 1 || !en_paralelo(piezas, hacer)) {
            for (std::size_t t = 0; t < tramos; ++t) hacer_tramo(t);
        }
    };
    const auto celda_de = [&](const Filas::const_iterator& f) -> const ValorCelda& {
        return columna < f->size() ? (*f)[columna] : kVacia;
    };
    // What the texts of each stretch's text cells take at most, kept below for them: a length
    // of 64 bits in 7 bits a byte, the cell's own bytes and its primary text.
    constexpr std::size_t kBytesLargo = 10;
    std::vector<std::size_t> bytes_textos(tramos);
    por_tramos([&](std::size_t t) {
        const std::size_t desde = t * kFilasTramo, hasta = std::min(n, desde + kFilasTramo);
        std::string texto;
        std::size_t bytes = 0;
        auto f = filas.desde(desde);
        for (std::size_t i = desde; i < hasta; ++i, ++f) {
            const ValorCelda& v = celda_de(f);
            if (v.es_vacia()) {
                claves[i] = clave(kClaseVacia, 0, 0, i);
            } else if (v.es_numero()) {
                claves[i] = clave(kClaseNumero, clave_orden_total(v.como_numero()), 0, i);
            } else {
                texto.clear();
                detalle::anexar_primaria(v, texto);
                // Texts of up to 8 bytes with equal prefixes are ordered by length (the
                // shorter is a prefix of the longer); longer ones need their whole text.
                claves[i] = clave(kClaseTexto, detalle::prefijo_be(texto), std::min<std::size_t>(texto.size(), 9), i);
                bytes += kBytesLargo + detalle::secundaria(v).size() + texto.size();
            }
        }
        bytes_textos[t] = bytes;
    });
    ordenar_por_piezas(claves, std::less<>());

    // Rows of runs that their keys cannot tell apart are put in order by their texts, read
    // only now, after the sort, and only for those rows, so the sort's peak is the keys and
    // its merges, the texts' the keys and the texts, the order's the keys and the order. Each
    // stretch keeps its rows' texts in a string of its own, read row by row, so the cells are
    // visited once and in order: the length of the cell's own bytes (7 bits a byte, the last
    // byte's high bit clear), those bytes, then the primary text (only in runs of texts past
    // 8 bytes, whose keys hold just their start). fin[i] is where row i's texts end in it, or
    // fin_ancho[t][i % kFilasTramo] for a stretch whose texts pass 4 GiB.
    enum : std::uint8_t { kSinTextos, kSoloPropio, kAmbos };
    std::vector<std::uint8_t> textos_de(n, kSinTextos);
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && es_texto(claves[j]) && misma_racha(claves[i], claves[j])) ++j;
        if (j - i > 1 && es_texto(claves[i])) {
            const std::uint8_t que = largas(claves[i]) ? kAmbos : kSoloPropio;
            for (std::size_t k = i; k < j; ++k) textos_de[fila_de(claves[k])] = que;
        }
        i = j;
    }
    std::vector<std::string> textos(tramos);
    auto fin = std::make_unique_for_overwrite<std::uint32_t[]>(n);
    std::vector<std::vector<std::size_t>> fin_ancho(tramos);
    por_tramos([&](std::size_t t) {
        const std::size_t desde = t * kFilasTramo, hasta = std::min(n, desde + kFilasTramo);
        // Pages reserved and never written cost no memory: the bound is asked for at once
        // rather than the string grown, copied and faulted in step by step. The string is the
        // stretch's own until it is done: side by side in `textos`, the next stretch's, built
        // at the same time, would share a cache line that every row writes.
        std::string s;
        s.reserve(bytes_textos[t]);
        std::vector<std::size_t> ancho;
        auto f = filas.desde(desde);
        for (std::size_t i = desde; i < hasta; ++i, ++f) {
            if (const std::uint8_t que = textos_de[i]; que != kSinTextos) {
                const std::string_view propio = detalle::secundaria(celda_de(f));
                for (std::size_t largo = propio.size();; largo >>= 7) {
                    s += static_cast<char>((largo & 0x7F) | (largo > 0x7F ? 0x80 : 0));
                    if (largo <= 0x7F) break;
                }
                s += propio;
                if (que == kAmbos) detalle::anexar_primaria(celda_de(f), s);
            }
            if (!ancho.empty()) {
                ancho.push_back(s.size());
            } else if (s.size() <= std::numeric_limits<std::uint32_t>::max()) {
                fin[i] = static_cast<std::uint32_t>(s.size());
            } else {
                ancho.assign(fin.get() + desde, fin.get() + i);
                ancho.push_back(s.size());
            }
        }
        textos[t] = std::move(s);
        fin_ancho[t] = std::move(ancho);
    });
    std::vector<std::uint8_t>().swap(textos_de);
    // Where row i's texts start and end, as kept above.
    const auto extremos = [&](std::size_t i) {
        const std::size_t t = i / kFilasTramo, r = i % kFilasTramo;
        const std::vector<std::size_t>& ancho = fin_ancho[t];
        const auto fin_de = [&](std::size_t k) -> std::size_t { return ancho.empty() ? fin[i - r + k] : ancho[k]; };
        return std::pair<std::size_t, std::size_t>{r == 0 ? 0 : fin_de(r - 1), fin_de(r)};
    };
    // Row i's primary text (empty where its run does not need it) and own bytes.
    const auto textos_de_fila = [&](std::size_t i) {
        const auto [inicio, final] = extremos(i);
        const std::string_view todo = std::string_view(textos[i / kFilasTramo]).substr(inicio, final - inicio);
        std::size_t largo = 0, p = 0;
        for (int desplazamiento = 0; p < todo.size(); desplazamiento += 7) {
            const auto b = static_cast<unsigned char>(todo[p++]);
            largo |= static_cast<std::size_t>(b & 0x7F) << desplazamiento;
            if (b < 0x80) break;
        }
        return std::pair<std::string_view, std::string_view>{todo.substr(std::min(todo.size(), p + largo)),
                                                             todo.substr(p, largo)};
    };

    const auto traer_fin = [&](std::size_t i) { detalle::pedir_memoria(fin.get() + i); };
    const auto traer_textos = [&](std::size_t i) {
        const std::size_t t = i / kFilasTramo, r = i % kFilasTramo;
        if (!fin_ancho[t].empty()) return;
        const char* const p = textos[t].data() + (r == 0 ? 0 : fin[i - 1]);
        detalle::pedir_memoria(p);
        detalle::pedir_memoria(p + 63);
    };

    // A run is ordered through its distinct texts (primary and own bytes together): an
    // open-addressing table over them gives each row its text, a sort of the distinct texts
    // alone ranks them, and a counting pass places the rows, keeping row order among equal
    // texts (a run is in row order: its keys end in the row). A run of one text repeated
    // costs one pass; a run of distinct texts one sort, mostly decided by the 16 bytes that
    // follow the key's, held beside each distinct text.
    struct Distinto {
        std::uint64_t hash;
        // Bytes 8 to 15 and 16 to 23 of the primary text, big-endian, zero padded.
        std::uint64_t siguientes[2];
        std::string_view primaria, propio;
    };
    const auto bytes_desde = [](std::string_view t, std::size_t desde) {
        return detalle::prefijo_be(t.substr(std::min(desde, t.size())));
    };
    // Eight bytes at a time, each word multiplied in: the table only needs texts spread, as
    // equal texts are found by comparing them.
    const auto hash_textos = [](std::string_view a, std::string_view b) {
        std::uint64_t h = a.size() * 0x9E3779B97F4A7C15ULL ^ b.size();
        for (const std::string_view t : {a, b}) {
            std::size_t i = 0;
            for (; i + 8 <= t.size(); i += 8) {
                std::uint64_t w = 0;
                std::memcpy(&w, t.data() + i, 8);
                h = (h ^ w) * 0xBF58476D1CE4E5B9ULL;
                h ^= h >> 29;
            }
            std::uint64_t w = 0;
            std::memcpy(&w, t.data() + i, t.size() - i);
            h = (h ^ w) * 0x94D049BB133111EBULL;
            h ^= h >> 32;
        }
        return h;
    };
    const auto en_misma_racha = [&](std::size_t i, std::size_t j) {
        return es_texto(claves[j]) && misma_racha(claves[i], claves[j]);
    };
    // Puts the runs within [desde, hasta) in order. Run again over runs already in order it
    // leaves them as they are.
    const auto ordenar_rachas = [&](std::size_t desde, std::size_t hasta) {
        std::vector<Distinto> distintos;
        std::vector<std::uint32_t> casillas, ids, por_rango, rangos, cuentas;
        std::vector<ClaveFila> copia;
        const auto ordenar_racha = [&](std::size_t i, std::size_t j) {
            const std::size_t m = j - i;
            const bool enteras = largas(claves[i]);
            std::size_t capacidad = 4;
            while (capacidad < 2 * m) capacidad *= 2;
            casillas.assign(capacidad, 0);
            distintos.clear();
            ids.resize(m);
            // The rows of a run lie anywhere in the table: the texts of the rows a few places
            // ahead are fetched while this one is read, and where they lie a few more ahead.
            constexpr std::size_t kAdelanto = 8;
            for (std::size_t k = 0; k < m; ++k) {
                if (k + 2 * kAdelanto < m) traer_fin(fila_de(claves[i + k + 2 * kAdelanto]));
                if (k + kAdelanto < m) traer_textos(fila_de(claves[i + k + kAdelanto]));
                const std::size_t f = fila_de(claves[i + k]);
                const auto [p, s] = textos_de_fila(f);
                const std::uint64_t h = hash_textos(p, s);
                for (std::size_t c = h & (capacidad - 1);; c = (c + 1) & (capacidad - 1)) {
                    if (casillas[c] == 0) {
                        distintos.push_back({h, {bytes_desde(p, 8), bytes_desde(p, 16)}, p, s});
                        casillas[c] = static_cast<std::uint32_t>(distintos.size());
                        ids[k] = casillas[c] - 1;
                        break;
                    }
                    const Distinto& x = distintos[casillas[c] - 1];
                    if (x.hash == h && x.primaria == p && x.propio == s) {
                        ids[k] = casillas[c] - 1;
                        break;
                    }
                }
            }
            const std::size_t d = distintos.size();
            if (d == 1) return;
            por_rango.resize(d);
            for (std::uint32_t r = 0; r < d; ++r) por_rango[r] = r;
            // Two distinct texts never compare equal.
            std::sort(por_rango.begin(), por_rango.end(), [&](std::uint32_t a, std::uint32_t b) {
                const Distinto &x = distintos[a], &y = distintos[b];
                int c = 0;
                if (enteras) {
                    for (std::size_t q = 0; q < 2 && c == 0; ++q)
                        c = x.siguientes[q] < y.siguientes[q] ? -1 : x.siguientes[q] > y.siguientes[q] ? 1 : 0;
                    if (c == 0) c = x.primaria.compare(y.primaria);
                }
                if (c == 0) c = x.propio.compare(y.propio);
                return descendente ? c > 0 : c < 0;
            });
            rangos.resize(d);
            for (std::uint32_t r = 0; r < d; ++r) rangos[por_rango[r]] = r;
            cuentas.assign(d + 1, 0);
            for (std::size_t k = 0; k < m; ++k) ++cuentas[rangos[ids[k]] + 1];
            for (std::size_t r = 1; r <= d; ++r) cuentas[r] += cuentas[r - 1];
            copia.assign(claves.begin() + static_cast<std::ptrdiff_t>(i), claves.begin() + static_cast<std::ptrdiff_t>(j));
            for (std::size_t k = 0; k < m; ++k) claves[i + cuentas[rangos[ids[k]]]++] = copia[k];
        };
        for (std::size_t i = desde; i < hasta;) {
            std::size_t j = i + 1;
            while (j < hasta && en_misma_racha(i, j)) ++j;
            if (j - i > 1 && es_texto(claves[i])) ordenar_racha(i, j);
            i = j;
        }
    };
    // Side by side in pieces cut where a run ends.
    std::vector<std::size_t> cortes(piezas + 1, n);
    for (std::size_t k = 0; k < piezas; ++k) {
        std::size_t c = std::max(k == 0 ? 0 : cortes[k - 1], k * n / piezas);
        while (c > 0 && c < n && en_misma_racha(c - 1, c)) ++c;
        cortes[k] = c;
    }
    if (piezas <= 1 || !en_paralelo(piezas, [&](std::size_t k) { ordenar_rachas(cortes[k], cortes[k + 1]); }))
        ordenar_rachas(0, n);
    // The texts go before the order is asked for: the sort's peak is the keys and the texts,
    // or the keys and the order, not all three.
    fin.reset();
    std::vector<std::string>().swap(textos);
    std::vector<std::vector<std::size_t>>().swap(fin_ancho);
    std::vector<std::size_t> orden(n);
    for (std::size_t k = 0; k < n; ++k) orden[k] = fila_de(claves[k]);
    return orden;
}

}  // namespace

bool TablaDatos::ordenar_por_columna(std::size_t columna, bool descendente) {
    if (columna >= columnas()) return false;
    const std::size_t n = filas.size();
    if (n <= 1) return true;
    std::vector<std::size_t> orden = orden_por_columna(filas, columna, descendente);
    bool cambia = false;
    for (std::size_t k = 0; k < n && !cambia; ++k) cambia = orden[k] != k;
    if (!cambia) return true;
    // Where each row goes, only when cell formulas must follow their rows (and asked for
    // before the rows move, so running out of memory changes nothing).
    std::vector<std::size_t> nuevo;
    if (!formulas_celda.empty()) {
        nuevo.resize(n);
        for (std::size_t k = 0; k < n; ++k) nuevo[orden[k]] = k;
    }
    filas.reordenar(orden);
    if (!formulas_celda.empty()) {
        reasignar_formulas_celda(formulas_celda, [&](std::size_t f, std::size_t c) {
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
            std::size_t h = f.size();
            for (const ValorCelda& v : f) h = h * 0x100000001b3ULL ^ v.hash_clave();
            hashes.push_back(h);
        }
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
        constexpr std::size_t kLibre = static_cast<std::size_t>(-1);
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
                if (hashes[j] == hashes[i] && iguales(j, i)) break;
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
        queda[i++] = std::any_of(f.begin(), f.end(), [](const ValorCelda& v) { return !v.es_vacia(); });
    }
    return quitar_filas_no_marcadas(*this, queda);
}

bool TablaDatos::convertir_tipo_columna(std::size_t columna, TipoColumna tipo) {
    if (columna >= columnas()) return false;
    normalizar();
    tipos_columnas[columna] = tipo;
    filas.ensanchar(columnas());
    for (std::size_t i = 0; i < filas.size(); ++i) {
        const ValorCelda& viejo = filas[i][columna];
        ValorCelda nuevo = parsear_valor_celda(viejo.a_texto(), tipo);
        if (identica(nuevo, viejo)) continue;
        filas.mut(i)[columna] = std::move(nuevo);
    }
    return true;
}

std::optional<std::string_view> TablaDatos::formula_de_celda(std::size_t fila, std::size_t columna) const {
    if (auto it = formulas_celda.find(clave_formula_celda(fila, columna)); it != formulas_celda.end())
        return std::string_view(it->second);
    if (auto it = formulas_columna.find(columna); it != formulas_columna.end()) return std::string_view(it->second);
    return std::nullopt;
}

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
    for (std::size_t c = 0; c < encabezados.size(); ++c)
        if (recortar(encabezados[c]) == buscado) return c;
    std::string buscado_minus = a_minusculas(buscado);
    for (std::size_t c = 0; c < encabezados.size(); ++c)
        if (a_minusculas(recortar(encabezados[c])) == buscado_minus) return c;
    return std::nullopt;
}

TablaDatos TablaDatos::con_filas_vacias(std::string nombre, std::vector<std::string> encabezados,
                                       std::size_t filas, TipoColumna tipo, std::string_view simbolo_moneda) {
    if (encabezados.empty()) encabezados.emplace_back("Columna 1");
    TablaDatos t;
    t.nombre_archivo = std::move(nombre);
    const std::size_t columnas = encabezados.size();
    t.encabezados = std::move(encabezados);
    t.tipos_columnas.assign(columnas, tipo);
    t.filas = Filas(std::vector<Fila>(filas, Fila(columnas)));
    if (!recortar(simbolo_moneda).empty()) t.simbolo_moneda = std::string(simbolo_moneda);
    return t;
}

}  // namespace tabro
