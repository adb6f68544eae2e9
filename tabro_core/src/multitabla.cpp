// Append, join and the key index of one column.
#include "tabro_core/multitabla.hpp"

#include "comunes.hpp"
#include "tabro_core/paralelo.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_core/textos_en_lote.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tabro {

namespace {

// Joins two tables on a key column, appends tables by header name and looks up the rows holding a
// key. Keys are compared as one normalised text, used when indexing and when searching alike. For
// a join, the right key column is indexed first, then pieces of the left table are joined in
// parallel against that read-only index, stitched in left order and followed by the unmatched
// right rows. Appending gathers cells in one flat array, and rows reach their final width only in
// the last step, which empties the accumulator.
constexpr std::array<std::string_view, std::size(kTiposUnion)> kNombresUnion = {
    "Izquierda", "Interna", "Derecha", "Completa", "AntiIzquierda", "SemiIzquierda",
};

// Used when the prefix in the options is empty or blank after trimming.
constexpr std::string_view kPrefijoPorDefecto = "Der_";

// Left rows below this count are joined by one thread: starting threads would cost more.
constexpr std::size_t kFilasPorPieza = 1u << 14;
// A piece copies the right cells it brings when it has at least this many left rows a cell.
constexpr std::size_t kCopiasPropias = 4;

// The rows and counts one piece of the left table gives.
struct TramoUnion {
    std::vector<Filas::CeldasBloque> bloques;
    // Read when the pieces are stitched: the rows of the earlier pieces are added to a piece's own
    // row numbers to place its formulas.
    std::size_t filas = 0;
    std::vector<std::uint8_t> tomada;  // right rows matched, for the joins that keep the unmatched
    // Plain per-piece counts, so threads need no shared counter; they are summed once all pieces
    // are done.
    std::size_t emparejadas = 0, solo_izquierda = 0, claves_vacias_izquierda = 0;
    // (row of the piece, left row) for each row made from a left row holding cell formulas.
    std::vector<std::pair<std::size_t, std::size_t>> con_formulas;
};

// The left table's cell formulas by row, left columns only: they travel with their rows.
using FormulasPorFila = std::unordered_map<std::size_t, std::vector<std::pair<std::size_t, const std::string*>>>;

// The result points at the formula strings inside `izquierda`, so that table must stay alive and
// unchanged while the map is in use.
FormulasPorFila formulas_por_fila(const TablaDatos& izquierda) {
    FormulasPorFila r;
    for (const auto& [clave, formula] : izquierda.formulas_celda) {
        const auto pos = parsear_clave_celda(clave);
        // Formulas whose key does not parse, or that name a cell outside the table, are dropped
        // here, so later code can use the row and column unchecked.
        if (pos && pos->first < izquierda.filas.size() && pos->second < izquierda.columnas()) {
            r[pos->first].emplace_back(pos->second, &formula);
        }
    }
    return r;
}

// White_Space characters below U+0080: TAB..CR and the blank.
constexpr bool es_blanco_ascii(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// Transparent, so that with std::equal_to<> a container of strings can be searched by a
// string_view without building a string.
struct HashNombre {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// How append decides that two columns are the same: " Total " and "total" meet in one column.
std::string normalizar_encabezado(std::string_view encabezado) {
    return a_minusculas(recortar(encabezado));
}

// The type list may be shorter than the headers; a column past its end counts as automatic.
TipoColumna tipo_o_automatico(const TablaDatos& tabla, std::size_t columna) {
    return columna < tabla.tipos_columnas.size() ? tabla.tipos_columnas[columna]
                                                 : TipoColumna::Automatico;
}

// Gives exactly one type per header: with three headers and two types the third is automatic, and
// types past the headers are dropped.
std::vector<TipoColumna> tipos_ajustados(const TablaDatos& tabla) {
    std::vector<TipoColumna> tipos(tabla.encabezados.size(), TipoColumna::Automatico);
    const std::size_t n = std::min(tipos.size(), tabla.tipos_columnas.size());
    std::copy_n(tabla.tipos_columnas.begin(), n, tipos.begin());
    return tipos;
}

using detalle::celda_de;
using detalle::decimal;

// "<antes> (<columna>) <despues> '<nombre>'", the form of every column message.
ErrorTabla error_columna(std::string_view antes, std::size_t columna, std::string_view despues,
                         std::string_view nombre) {
    std::string t;
    t.append(antes).append(" (").append(decimal(columna)).append(") ").append(despues);
    t.append(" '").append(nombre).append("'");
    return ErrorTabla::operacion_invalida(std::move(t));
}

// A name that is blank once trimmed gives way to the default; any other is returned trimmed.
std::string nombre_o(std::string_view nombre, std::string defecto) {
    const std::string_view recortado = recortar(nombre);
    return recortado.empty() ? std::move(defecto) : std::string(recortado);
}

// A result row, written into `destino` (n_izquierda + m empty cells), from a left row and
// the brought right cells already laid out flat; a missing left row gives empty cells, no
// right cells too.
void fila_unida_plana(std::span<ValorCelda> destino, std::optional<VistaFila> izquierda, std::size_t n_izquierda,
                      std::span<const ValorCelda> derecha) {
    // A left row longer than the headers is cut at `n_izquierda`, or it would run into the right
    // cells; a shorter one leaves the remaining cells empty.
    if (izquierda) std::copy_n(izquierda->begin(), std::min(n_izquierda, izquierda->size()), destino.begin());
    std::copy(derecha.begin(), derecha.end(), destino.begin() + static_cast<std::ptrdiff_t>(n_izquierda));
}

}  // namespace

std::string_view nombre_variante(TipoUnion tipo) {
    // The enum value is used directly as the index, so the names must keep the order of the enum
    // and of kTiposUnion, which the reverse lookup pairs by position.
    return kNombresUnion[static_cast<std::size_t>(tipo)];
}

std::span<const std::string_view> nombres_variante_tipo_union() { return kNombresUnion; }

// The match is exact, upper and lower case included. When no name matches, `tipo` keeps the value
// it had.
bool tipo_union_desde_variante(std::string_view nombre, TipoUnion& tipo) {
    for (std::size_t i = 0; i < kNombresUnion.size(); ++i) {
        if (kNombresUnion[i] == nombre) {
            tipo = kTiposUnion[i];
            return true;
        }
    }
    return false;
}

// Values of different kinds can share a key: the number 0 and the text " 0 " both give "0", and
// the boolean true and the text "TRUE" both give "true". When the result is false the value has no
// key and `destino` is left as it was.
bool texto_clave_en(const ValorCelda& valor, std::string& destino) {
    switch (valor.tipo()) {
        case ValorCelda::Tipo::Vacia: return false;
        case ValorCelda::Tipo::Booleano:
            destino = valor.como_booleano() ? "true" : "false";
            return true;
        case ValorCelda::Tipo::Numero: {
            const double x = valor.como_numero();
            // NaN and the infinities have no key, so they match nothing, not even each other.
            if (!std::isfinite(x)) return false;
            // Negative zero compares equal to zero, so both get the same key whatever sign their
            // text would show.
            if (x == 0) {
                destino.assign(1, '0');
                return true;
            }
            // The shortest text of a number has neither blanks nor upper-case letters.
            destino = valor.a_texto();
            return true;
        }
        case ValorCelda::Tipo::Texto: break;
    }
    std::string_view t = valor.como_texto();
    // ASCII text is trimmed and lowered byte by byte; other text takes the general functions
    // below. Both ways must agree on what a blank is, or the same key would differ by path.
    if (solo_ascii(t)) {
        while (!t.empty() && es_blanco_ascii(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
        while (!t.empty() && es_blanco_ascii(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
        // Text made only of blanks counts as having no key, like an empty cell.
        if (t.empty()) return false;
        destino.assign(t);
        for (char& c : destino) c = minuscula_ascii(c);
        return true;
    }
    t = recortar(t);
    if (t.empty()) return false;
    destino = a_minusculas(t);
    return true;
}

namespace {

// The key text of a value as a view: the cell's own text when it is already in key form
// (ASCII, no blank at either end, no upper-case letter), which is how keys are usually
// stored, otherwise the text written into `buffer`. Empty when the value has no key.
std::optional<std::string_view> vista_clave(const ValorCelda& valor, std::string& buffer) {
    // The view returned borrows from the cell or from `buffer`, so it must be used before the cell
    // goes away or the buffer is written again.
    if (valor.es_texto()) {
        const std::string_view t = valor.como_texto();
        bool en_forma = !t.empty() && !es_blanco_ascii(static_cast<unsigned char>(t.front())) &&
                        !es_blanco_ascii(static_cast<unsigned char>(t.back()));
        // Stops at the first byte that is not ASCII or is upper case. Blanks inside are fine: "ana
        // ruiz" is returned as it stands, while "Ana" has to be rewritten in the buffer.
        for (std::size_t i = 0; en_forma && i < t.size(); ++i) {
            en_forma = static_cast<unsigned char>(t[i]) < 0x80 && !es_mayuscula_ascii(t[i]);
        }
        if (en_forma) return t;
    }
    if (!texto_clave_en(valor, buffer)) return std::nullopt;
    return std::string_view(buffer);
}

}  // namespace

// Gives a string of its own, for callers that keep the key longer than a view would last.
std::optional<std::string> texto_clave(const ValorCelda& valor) {
    std::string texto;
    if (!texto_clave_en(valor, texto)) return std::nullopt;
    return texto;
}

namespace {

// Insertion and search must use this same hash, since a search retraces the slots that the
// insertion walked.
std::uint64_t hash_texto(std::string_view s) { return std::hash<std::string_view>{}(s); }

// A slot packs two things: the upper half of the key's hash, kept here, and in the lower 32 bits
// the entry number plus one.
std::uint64_t fragmento(std::uint64_t hash) { return hash & 0xFFFFFFFF00000000ULL; }

}  // namespace

// Builds a MapaClaves in two steps: every row's key through `agregar` (which gives the key's
// entry), then `terminar` with the entry of each row to lay out the row lists.
struct ConstructorMapaClaves {
    // Marks a row without a key in the list given to `terminar`; real entry numbers must stay
    // below it.
    static constexpr std::uint32_t kSinClave = 0xFFFFFFFFu;
    MapaClaves& m;

    // `filas` must be at least the number of distinct keys added. The slots are a power of two no
    // smaller than twice that, so at least half stay free and each probe ends: 1000 rows ask for
    // 2000 and get 2048.
    ConstructorMapaClaves(MapaClaves& mapa, std::size_t filas) : m(mapa) {
        std::size_t capacidad = 16;
        while (capacidad < 2 * filas) capacidad *= 2;
        // Zero means a free slot, which is why entry numbers are stored plus one.
        m.ranuras_.assign(capacidad, 0);
        // With a power of two as the capacity, masking by one less wraps an index round the table
        // without a division.
        m.mascara_ = capacidad - 1;
    }

    // Walks the slots from the one the hash points at until it finds the key or a free slot. The
    // text is copied into the map, so the caller may reuse its buffer at once.
    std::uint32_t agregar(std::string_view clave) {
        const std::uint64_t h = hash_texto(clave);
        for (std::size_t i = h & m.mascara_;; i = (i + 1) & m.mascara_) {
            const std::uint64_t r = m.ranuras_[i];
            if (r == 0) {
                const auto id = static_cast<std::uint32_t>(m.entradas_.size());
                // The start of the text is the length of the shared string before the append, so
                // this has to come first. The two zeros are the row list, filled in by `terminar`.
                m.entradas_.push_back({m.textos_.size(), clave.size(), 0, 0});
                m.textos_.append(clave);
                // The first key has entry 0 and stores 1 in the lower half, so an occupied slot is
                // not taken for a free one.
                m.ranuras_[i] = fragmento(h) | (std::uint64_t{id} + 1);
                return id;
            }
            const auto id = static_cast<std::uint32_t>((r & 0xFFFFFFFFu) - 1);
            // The hash halves are compared first to avoid reading most other texts; the text still
            // decides, since two keys may share that half.
            if (fragmento(r) == fragmento(h) && m.clave(id) == clave) return id;
        }
    }

    // Lays the row lists end to end in one array by counting first. Rows with entries 0, 1, 0 and
    // none give counts 2 and 1, starts 0 and 2, and the array 0, 2, 1. Call it once, after the
    // last `agregar`.
    void terminar(std::span<const std::uint32_t> entrada_de_fila) {
        for (const std::uint32_t e : entrada_de_fila) {
            if (e != kSinClave) ++m.entradas_[e].cuenta;
        }
        std::size_t inicio = 0;
        for (MapaClaves::Entrada& e : m.entradas_) {
            e.inicio_filas = inicio;
            inicio += e.cuenta;
            // The count goes back to zero to serve as the write position in the next loop, which
            // brings it up to the total again.
            e.cuenta = 0;
        }
        m.filas_.resize(inicio);
        // Rows are visited in ascending order, so each key's list is ascending too; taking the
        // first match of a join or of `primera_fila` relies on it.
        for (std::size_t fila = 0; fila < entrada_de_fila.size(); ++fila) {
            const std::uint32_t id = entrada_de_fila[fila];
            if (id == kSinClave) continue;
            MapaClaves::Entrada& e = m.entradas_[id];
            m.filas_[e.inicio_filas + e.cuenta++] = fila;
        }
    }
};

// Follows the same probe as `agregar`; reaching a free slot proves the key absent, because an
// insertion would have used it.
std::span<const std::size_t> MapaClaves::buscar(std::string_view clave) const {
    // Without entries there is nothing to find, and the slots may not have been laid out yet, so
    // they must not be read.
    if (entradas_.empty()) return {};
    const std::uint64_t h = hash_texto(clave);
    for (std::size_t i = h & mascara_;; i = (i + 1) & mascara_) {
        const std::uint64_t r = ranuras_[i];
        if (r == 0) return {};
        const std::size_t id = (r & 0xFFFFFFFFu) - 1;
        if (fragmento(r) == fragmento(h) && this->clave(id) == clave) return filas(id);
    }
}

// `texto` must already be in key form: it is searched as given, so "Ana" does not find the key
// stored as "ana".
std::span<const std::size_t> IndiceClave::filas_de_texto(std::string_view texto) const {
    return filas_por_clave.buscar(texto);
}

// Normalises the value first, unlike the search by text. A value without a key gives no rows, even
// if the column has empty cells.
std::span<const std::size_t> IndiceClave::filas(const ValorCelda& clave) const {
    std::string texto;
    if (!texto_clave_en(clave, texto)) return {};
    return filas_de_texto(texto);
}

std::optional<std::size_t> IndiceClave::primera_fila(const ValorCelda& clave) const {
    const auto f = filas(clave);
    if (f.empty()) return std::nullopt;
    // The lists are in ascending order, so the front is the topmost row with that key.
    return f.front();
}

bool IndiceClave::contiene(const ValorCelda& clave) const { return !filas(clave).empty(); }

std::size_t IndiceClave::contar(const ValorCelda& clave) const { return filas(clave).size(); }

std::expected<IndiceClave, ErrorTabla> indexar_columna_clave(const TablaDatos& tabla,
                                                             std::size_t columna) {
    if (columna >= tabla.encabezados.size()) {
        return std::unexpected(error_columna("La columna clave", columna, "está fuera de rango en", tabla.nombre_archivo));
    }
    IndiceClave indice;
    // Sized as if each row had a different key, the worst case, so the slots need not grow while
    // keys are added.
    ConstructorMapaClaves constructor(indice.filas_por_clave, tabla.filas.size());
    // Holds one item per row, keyless ones included, because `terminar` takes the position in this
    // list as the row number.
    std::vector<std::uint32_t> entrada_de_fila;
    entrada_de_fila.reserve(tabla.filas.size());
    std::string buffer;
    for (const VistaFila& fila : tabla.filas) {
        if (const auto clave = vista_clave(celda_de(fila, columna), buffer)) {
            entrada_de_fila.push_back(constructor.agregar(*clave));
        } else {
            entrada_de_fila.push_back(ConstructorMapaClaves::kSinClave);
            ++indice.filas_sin_clave;
        }
    }
    constructor.terminar(entrada_de_fila);
    return indice;
}

// One-shot form of AnexadorTablas; to append several tables, keep one accumulator and call
// `anexar` for each, so the gathered rows are not copied again every time.
std::expected<TablaDatos, ErrorTabla> anexar_tablas(const TablaDatos& base, const TablaDatos& otra,
                                                    std::string_view nombre) {
    AnexadorTablas anexador(base);
    if (auto r = anexador.anexar(otra); !r) return std::unexpected(r.error());
    return std::move(anexador).terminar(nombre);
}

AnexadorTablas::AnexadorTablas(const TablaDatos& base)
    : nombre_base_(base.nombre_archivo), simbolo_moneda_(base.simbolo_moneda), encabezados_(base.encabezados),
      tipos_(tipos_ajustados(base)) {
    // A header repeated in the first table answers for its later column.
    for (std::size_t i = 0; i < encabezados_.size(); ++i)
        por_nombre_.insert_or_assign(normalizar_encabezado(encabezados_[i]), i);
    const std::size_t n = encabezados_.size();
    // Each row is recorded by where its cells end in the flat array, not by a fixed width, since
    // later tables may add columns.
    fines_.reserve(base.filas.size());
    for (const VistaFila& fila : base.filas) {
        // Cells past the headers are not kept.
        celdas_.insert(celdas_.end(), fila.begin(), fila.begin() + static_cast<std::ptrdiff_t>(std::min(n, fila.size())));
        // Pads a short row with empty cells, so each base row takes exactly `n`.
        celdas_.resize(celdas_.size() + (n - std::min(n, fila.size())));
        fines_.push_back(celdas_.size());
    }
}

// Foretells the width after `anexar(otra)` without changing anything. A new header repeated in
// `otra` counts once, as `anexar` would give it a single column.
std::size_t AnexadorTablas::columnas_con(const TablaDatos& otra) const {
    std::unordered_set<std::string> nuevas;
    for (const std::string& e : otra.encabezados) {
        std::string clave = normalizar_encabezado(e);
        if (!por_nombre_.contains(clave)) nuevas.insert(std::move(clave));
    }
    return encabezados_.size() + nuevas.size();
}

// Matches columns by normalised header and adds the unknown ones at the end. With A, B gathered, a
// table with b, C maps to columns 1 and 2, and its row (x, y) becomes (empty, x, y). The only
// error is reported before anything changes.
std::expected<void, ErrorTabla> AnexadorTablas::anexar(const TablaDatos& otra) {
    if (encabezados_.empty() && otra.encabezados.empty()) {
        return std::unexpected(ErrorTabla::operacion_invalida("Ambas tablas no tienen columnas definidas para anexar"));
    }
    std::vector<std::size_t> destino_de(otra.encabezados.size());
    for (std::size_t i = 0; i < otra.encabezados.size(); ++i) {
        std::string clave = normalizar_encabezado(otra.encabezados[i]);
        const auto it = por_nombre_.find(clave);
        if (it != por_nombre_.end()) {
            // A known column keeps its header and type; those of the incoming table are not used.
            destino_de[i] = it->second;
            continue;
        }
        const std::size_t nueva = encabezados_.size();
        encabezados_.push_back(otra.encabezados[i]);
        tipos_.push_back(tipo_o_automatico(otra, i));
        // Registered at once, so a later column of the same table with this name lands in the same
        // place.
        por_nombre_.emplace(std::move(clave), nueva);
        destino_de[i] = nueva;
    }
    // Taken after all headers are merged, so the new rows already include the added columns;
    // earlier rows stay narrower until `terminar`.
    const std::size_t ancho = encabezados_.size();
    // Room grows by doubling, never to the exact size: appending many tables stays linear.
    const auto crecer = [](auto& v, std::size_t n) {
        if (v.size() + n > v.capacity()) v.reserve(std::max(v.size() + n, 2 * v.capacity()));
    };
    crecer(celdas_, otra.filas.size() * ancho);
    crecer(fines_, otra.filas.size());
    for (const VistaFila& fila : otra.filas) {
        const std::size_t inicio = celdas_.size();
        celdas_.resize(inicio + ancho);
        const std::size_t n = std::min(destino_de.size(), fila.size());
        // When two columns of `otra` share a destination, the later cell replaces the earlier one.
        for (std::size_t i = 0; i < n; ++i) celdas_[inicio + destino_de[i]] = fila[i];
        fines_.push_back(celdas_.size());
    }
    return {};
}

// Consumes the accumulator: cells, headers and types are moved out, so it must not be used
// afterwards.
TablaDatos AnexadorTablas::terminar(std::string_view nombre) && {
    TablaDatos resultado;
    const std::size_t ancho = encabezados_.size();
    ConstructorFilas filas(ancho);
    std::size_t inicio = 0;
    for (const std::size_t fin : fines_) {
        const auto nueva = filas.nueva_fila();
        // A row gathered before the table widened has fewer cells than `nueva`: with two cells and
        // a final width of three, the third stays empty.
        std::move(celdas_.begin() + static_cast<std::ptrdiff_t>(inicio), celdas_.begin() + static_cast<std::ptrdiff_t>(fin),
                  nueva.begin());
        inicio = fin;
    }
    celdas_ = {};
    resultado.filas = Filas::de_bloques(std::move(filas).terminar());
    resultado.encabezados = std::move(encabezados_);
    resultado.tipos_columnas = std::move(tipos_);
    resultado.nombre_archivo = nombre_o(nombre, nombre_base_ + " (Anexada)");
    resultado.simbolo_moneda = std::move(simbolo_moneda_);
    resultado.normalizar();
    return resultado;
}

// Gives the right columns in the order they will appear in the result, or an error if a requested
// one does not exist.
std::expected<std::vector<std::size_t>, ErrorTabla> columnas_derecha_a_traer(
    const TablaDatos& derecha, const OpcionesUnion& opciones) {
    std::vector<std::size_t> traidas;
    // These joins only filter left rows, so no right column is brought and the requested list is
    // not even checked.
    if (opciones.tipo_union == TipoUnion::AntiIzquierda ||
        opciones.tipo_union == TipoUnion::SemiIzquierda) {
        return traidas;
    }
    const std::size_t n = derecha.encabezados.size();
    const auto se_omite_clave = [&](std::size_t c) {
        return c == opciones.columna_derecha && !opciones.incluir_clave_derecha;
    };
    // An empty request means all columns, except the key when it is not to be included.
    if (opciones.columnas_derecha.empty()) {
        for (std::size_t c = 0; c < n; ++c) {
            if (!se_omite_clave(c)) traidas.push_back(c);
        }
        return traidas;
    }
    std::vector<bool> tomada(n, false);
    for (const std::size_t c : opciones.columnas_derecha) {
        // The range check comes before `tomada[c]` is read, which would otherwise fall outside the
        // vector.
        if (c >= n) {
            return std::unexpected(
                error_columna("La columna derecha", c, "está fuera de rango en", derecha.nombre_archivo));
        }
        // A column asked for twice is brought once, at its first place: 2, 0, 2 with column 0 as
        // an omitted key gives just 2.
        if (se_omite_clave(c) || tomada[c]) continue;
        tomada[c] = true;
        traidas.push_back(c);
    }
    return traidas;
}

// Left headers are kept as they are; a right one changes only if its name is taken, ignoring case.
// With id and Der_id on the left and the prefix Der_, a right ID becomes Der_ID_2.
EncabezadosUnion encabezados_union(const TablaDatos& izquierda, const TablaDatos& derecha,
                                   std::span<const std::size_t> traidas, std::string_view prefijo) {
    EncabezadosUnion r;
    r.encabezados = izquierda.encabezados;
    r.tipos = tipos_ajustados(izquierda);
    std::unordered_set<std::string, HashNombre, std::equal_to<>> tomados;
    for (const std::string& e : izquierda.encabezados) tomados.insert(a_minusculas(e));

    for (const std::size_t c : traidas) {
        const std::string& original = derecha.encabezados[c];
        std::string nombre = original;
        std::string minusculas = a_minusculas(nombre);
        if (tomados.contains(minusculas)) {
            const std::string con_prefijo = std::string(prefijo) + original;
            nombre = con_prefijo;
            minusculas = a_minusculas(nombre);
            // The number is added to the prefixed name each time, not to the previous attempt, so
            // names go _2, _3 and not _2_3.
            for (std::size_t n = 2; tomados.contains(minusculas); ++n) {
                nombre = con_prefijo + "_" + decimal(n);
                minusculas = a_minusculas(nombre);
            }
        }
        // Names given to right columns count as taken as well, so two right columns with one name
        // also end up different.
        tomados.insert(std::move(minusculas));
        r.encabezados.push_back(std::move(nombre));
        r.tipos.push_back(tipo_o_automatico(derecha, c));
    }
    return r;
}

// Builds a single joined row outside the full join; a missing side leaves its cells empty but
// keeps their places.
Fila fila_unida(std::optional<VistaFila> fila_izquierda, std::size_t n_izquierda,
                std::optional<VistaFila> fila_derecha, std::span<const std::size_t> traidas) {
    std::vector<ValorCelda> derecha;
    if (fila_derecha) {
        derecha.reserve(traidas.size());
        for (const std::size_t c : traidas) derecha.push_back(celda_de(*fila_derecha, c));
    }
    Fila fila(n_izquierda + traidas.size());
    fila_unida_plana(fila, fila_izquierda, n_izquierda, derecha);
    return fila;
}

std::expected<ResultadoUnion, ErrorTabla> unir_tablas(const TablaDatos& izquierda,
                                                      const TablaDatos& derecha,
                                                      const OpcionesUnion& opciones) {
    const std::size_t n_izquierda = izquierda.encabezados.size();
    if (opciones.columna_izquierda >= n_izquierda) {
        return std::unexpected(error_columna("La columna clave izquierda",
                                             opciones.columna_izquierda, "no existe en",
                                             izquierda.nombre_archivo));
    }
    if (opciones.columna_derecha >= derecha.encabezados.size()) {
        return std::unexpected(error_columna("La columna clave derecha",
                                             opciones.columna_derecha, "no existe en",
                                             derecha.nombre_archivo));
    }
    auto traidas = columnas_derecha_a_traer(derecha, opciones);
    if (!traidas) return std::unexpected(std::move(traidas.error()));

    const std::string_view prefijo_recortado = recortar(opciones.prefijo_derecha);
    const std::string_view prefijo = prefijo_recortado.empty() ? kPrefijoPorDefecto : prefijo_recortado;
    EncabezadosUnion cabecera = encabezados_union(izquierda, derecha, *traidas, prefijo);

    auto indice = indexar_columna_clave(derecha, opciones.columna_derecha);
    if (!indice) return std::unexpected(std::move(indice.error()));

    ResultadoUnion r;
    r.claves_vacias_derecha = indice->filas_sin_clave;
    r.filas_izquierda = izquierda.filas.size();
    r.filas_derecha = derecha.filas.size();

    // The left rows are cut into pieces joined side by side, each into rows of its own;
    // the pieces are then laid end to end in left order.
    const TipoUnion tipo = opciones.tipo_union;
    // Only these joins return right rows without a match, so only they pay for the marks.
    const bool marca_tomadas = tipo == TipoUnion::Derecha || tipo == TipoUnion::Completa;
    const std::size_t n = izquierda.filas.size();
    const std::size_t piezas = piezas_para(n, kFilasPorPieza);
    // Each piece writes to its own element and the vector keeps its size while they run, so the
    // threads need no lock.
    std::vector<TramoUnion> tramos(piezas);
    // The brought right cells laid out flat, one run per right row: a matched row copies
    // them from one place instead of walking the right table's blocks and rows.
    const std::size_t m = traidas->size();
    // The cells of right row d start at d * m; the joining code and the unmatched rows at the end
    // both count on this layout.
    std::vector<ValorCelda> celdas_derecha;
    celdas_derecha.reserve(derecha.filas.size() * m);
    for (const VistaFila& fila : derecha.filas) {
        for (const std::size_t c : *traidas) celdas_derecha.push_back(celda_de(fila, c));
    }
    const FormulasPorFila formulas = formulas_por_fila(izquierda);
    const auto unir_tramo = [&](std::size_t k) {
        TramoUnion& tramo = tramos[k];
        // Consecutive pieces share their bounds, so no row is lost or repeated: 10 rows in 3
        // pieces give 0-3, 3-6 and 6-10.
        const std::size_t desde = k * n / piezas, hasta = (k + 1) * n / piezas;
        // Every copy of a longer text counts its holders in one word its page shares: pieces
        // bringing the same few right rows side by side would all write that word, row after
        // row. Right cells few beside the piece's rows are copied for the piece, their texts
        // made anew, so that each piece counts in words of its own.
        std::vector<ValorCelda> propias;
        std::span<const ValorCelda> celdas = celdas_derecha;
        // With 300 right cells a piece needs at least 1200 left rows to make its own copies; a
        // single piece shares with nobody and skips them.
        if (piezas > 1 && celdas_derecha.size() * kCopiasPropias <= hasta - desde) {
            const TextosEnLote lote;
            propias.reserve(celdas_derecha.size());
            for (const ValorCelda& v : celdas_derecha)
                propias.push_back(v.es_texto_largo() ? ValorCelda::texto(v.como_texto()) : v);
            celdas = propias;
        }
        const auto derecha_de = [&](std::size_t d) { return celdas.subspan(d * m, m); };
        ConstructorFilas filas(n_izquierda + m);
        if (marca_tomadas) tramo.tomada.assign(derecha.filas.size(), 0);
        std::string buffer;
        for (std::size_t i = desde; i < hasta; ++i) {
            const VistaFila fila = izquierda.filas[i];
            // The rows made from this left row are those from `antes` up to the count after the
            // switch.
            const std::size_t antes = filas.filas();
            std::span<const std::size_t> coincidencias;
            if (const auto clave = vista_clave(celda_de(fila, opciones.columna_izquierda), buffer)) {
                coincidencias = indice->filas_de_texto(*clave);
            } else {
                // A left row without a key matches nothing, but the left, full and anti joins
                // still keep it as an unmatched row.
                ++tramo.claves_vacias_izquierda;
            }
            // The right rows left out here are not marked as taken, so a right or full join
            // returns them at the end as unmatched.
            if (opciones.solo_primera_coincidencia && coincidencias.size() > 1) {
                coincidencias = coincidencias.first(1);
            }
            const bool hay = !coincidencias.empty();
            switch (tipo) {
                case TipoUnion::Izquierda:
                case TipoUnion::Interna:
                case TipoUnion::Derecha:
                case TipoUnion::Completa:
                    // One row comes out per match, so a left row with three matches adds three
                    // rows and three to the count.
                    for (const std::size_t d : coincidencias) {
                        fila_unida_plana(filas.nueva_fila(), fila, n_izquierda, derecha_de(d));
                        if (marca_tomadas) tramo.tomada[d] = 1;
                        ++tramo.emparejadas;
                    }
                    if (!hay && (tipo == TipoUnion::Izquierda || tipo == TipoUnion::Completa)) {
                        fila_unida_plana(filas.nueva_fila(), fila, n_izquierda, {});
                        ++tramo.solo_izquierda;
                    }
                    break;
                case TipoUnion::AntiIzquierda:
                    if (!hay) {
                        fila_unida_plana(filas.nueva_fila(), fila, n_izquierda, {});
                        ++tramo.solo_izquierda;
                    }
                    break;
                case TipoUnion::SemiIzquierda:
                    // The left row comes out once however many matches it has.
                    if (hay) {
                        fila_unida_plana(filas.nueva_fila(), fila, n_izquierda, {});
                        ++tramo.emparejadas;
                    }
                    break;
            }
            if (!formulas.empty() && formulas.contains(i)) {
                // A left row repeated by several matches carries its formulas to each copy.
                for (std::size_t f = antes; f < filas.filas(); ++f) tramo.con_formulas.emplace_back(f, i);
            }
        }
        // The count has to be read before the builder is moved from on the next line.
        tramo.filas = filas.filas();
        tramo.bloques = std::move(filas).terminar();
    };
    if (auto hecho = en_paralelo(piezas, unir_tramo); !hecho) {
        return std::unexpected(ErrorTabla::operacion_invalida(std::move(hecho.error())));
    }

    // Each piece's blocks become the result's blocks as they are; only a piece's last block
    // may hold fewer rows than a full one.
    TablaDatos& t = r.tabla;
    std::vector<Filas::CeldasBloque> bloques;
    // Empty for the joins that do not keep unmatched right rows, so the loop over it below adds
    // nothing.
    std::vector<std::uint8_t> tomada(marca_tomadas ? derecha.filas.size() : 0, 0);
    std::size_t inicio_tramo = 0;
    for (TramoUnion& tramo : tramos) {
        for (const auto& [f, i] : tramo.con_formulas) {
            for (const auto& [c, formula] : formulas.at(i)) {
                // Turns a row of the piece into a row of the result: after a first piece of 5
                // rows, row 2 of the second is row 7.
                t.formulas_celda.emplace(clave_formula_celda(inicio_tramo + f, c), *formula);
            }
        }
        // Must come after the formulas of this piece, whose rows count from the total of the
        // earlier pieces only.
        inicio_tramo += tramo.filas;
        std::move(tramo.bloques.begin(), tramo.bloques.end(), std::back_inserter(bloques));
        // A right row counts as unmatched only if no piece took it, so the marks are merged before
        // any is tested.
        for (std::size_t d = 0; d < tramo.tomada.size(); ++d) tomada[d] |= tramo.tomada[d];
        r.emparejadas += tramo.emparejadas;
        r.solo_izquierda += tramo.solo_izquierda;
        r.claves_vacias_izquierda += tramo.claves_vacias_izquierda;
    }
    ConstructorFilas solo_derecha(n_izquierda + m);
    for (std::size_t d = 0; d < tomada.size(); ++d) {
        if (!tomada[d]) {
            // The left cells stay empty, the left key included; the key value shows only if the
            // right key column was brought.
            fila_unida_plana(solo_derecha.nueva_fila(), std::nullopt, n_izquierda,
                             std::span<const ValorCelda>(celdas_derecha).subspan(d * m, m));
            ++r.solo_derecha;
        }
    }
    std::ranges::move(std::move(solo_derecha).terminar(), std::back_inserter(bloques));
    t.filas = Filas::de_bloques(std::move(bloques));

    t.nombre_archivo =
        nombre_o(opciones.nombre_resultado, izquierda.nombre_archivo + " + " + derecha.nombre_archivo);
    t.encabezados = std::move(cabecera.encabezados);
    t.tipos_columnas = std::move(cabecera.tipos);
    t.simbolo_moneda = izquierda.simbolo_moneda;
    // The left columns keep their places, so their column formulas stay with them.
    for (const auto& [c, formula] : izquierda.formulas_columna) {
        // Formulas of columns past the left headers are left out, since those places now belong to
        // right columns.
        if (c < n_izquierda) t.formulas_columna.emplace(c, formula);
    }
    t.normalizar();
    // Read after normalising, so the counts describe the table as it is returned.
    r.filas_resultado = t.filas.size();
    r.columnas_resultado = t.encabezados.size();
    return r;
}

}  // namespace tabro
