// GROUP BY and the aggregate calls over an equality join, gathered by key.
//
// Names below: the outer side is the one the join walks in order (the working rows, or the
// joined table for a RIGHT JOIN), the inner side the one filed by value. A pair is an outer
// row with one inner row of a value it matches. A summary ("bolsa") is what a bag of pairs
// gives each call: its pairs, the first of them, and per call a count, an exact sum or the
// best value met with its pair's place in the join's order.
//
// Grouping by the outer side, the pairs of a group are those of its outer rows, in order:
// each outer row adds its value of an outer column as many times as it has pairs, and the
// summaries of the inner values it matches. Grouping by the inner side, each inner row adds
// its value as many times as outer rows match it, and the summary of those outer rows; a
// group then comes where its first pair comes in the join's order, and groups are put in
// that order once all are known.
#include "sql_union_agrupada.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numeric>

namespace sulko::interno {

namespace {

// A pair's place in the join's order: its outer row in the high half, its inner row plus
// one in the low half (0 for the padded row of an outer row without a match).
using LugarPar = std::uint64_t;
constexpr LugarPar lugar_par(std::size_t externa, std::size_t interna_mas_uno) noexcept {
    return (LugarPar{externa} << 32) | interna_mas_uno;
}
// Rows of a side the places can tell apart.
constexpr std::size_t kFilasPorLado = UINT32_MAX - 1;
constexpr std::uint64_t kSinLugar = UINT64_MAX;

// Whole numbers add exactly as doubles, in any order, while the sum of their magnitudes
// stays within 2^53: every running total is then a whole number a double holds.
constexpr std::uint64_t kSumaExacta = std::uint64_t{1} << 53;

// The number SUM and AVG add for a value: a finite number, or a text or truth value that
// reads as one (as the rows one by one add them).
std::optional<double> sumando_de(const ValorCelda& v) {
    if (v.es_numero()) return std::isfinite(v.como_numero()) ? std::optional<double>(v.como_numero()) : std::nullopt;
    return valor_a_numero(v);
}

// The sources whose columns `e` reads, a bit each; nothing when a column does not resolve.
std::optional<unsigned> fuentes_leidas(const ExpresionSql& e, std::span<const FuenteConsulta> fuentes,
                                       CacheColumnas& cache) {
    unsigned leidas = 0;
    const bool sin_resolver = algun_nodo(e, [&](const ExpresionSql& n) {
        const auto* col = std::get_if<ExpresionSql::Columna>(&n.nodo);
        if (!col) return false;
        const ColumnaResuelta& r = cache.resolver(fuentes, col, col->tabla, col->nombre);
        if (!r) return true;
        leidas |= 1u << r->first;
        return false;
    });
    if (sin_resolver) return std::nullopt;
    return leidas;
}

// The conditions an AND joins, nested or chained. A row passes the AND when it passes each:
// AND's value is true exactly when both sides are true, whichever it evaluates.
void condiciones_de(const ExpresionSql& e, std::vector<const ExpresionSql*>& salida) {
    if (const auto* b = std::get_if<ExpresionSql::Binaria>(&e.nodo); b && b->operador == OperadorBinarioSql::Y) {
        condiciones_de(*b->izquierda, salida);
        condiciones_de(*b->derecha, salida);
    } else if (const auto* c = std::get_if<ExpresionSql::Cadena>(&e.nodo); c && c->operador == OperadorBinarioSql::Y) {
        for (const auto& x : c->operandos) condiciones_de(x, salida);
    } else {
        salida.push_back(&e);
    }
}

// The kinds of values a MIN or MAX met: under one kind, without NaN, their order is
// transitive, so the best of a bag is the better of its parts' bests.
constexpr unsigned kClaseNumeros = 1, kClaseBooleanos = 2, kClaseTextos = 4, kClaseNan = 8;
unsigned clase_de(const ValorCelda& v) noexcept {
    if (v.es_numero()) return std::isnan(v.como_numero()) ? kClaseNumeros | kClaseNan : kClaseNumeros;
    return v.es_booleano() ? kClaseBooleanos : kClaseTextos;
}
bool de_una_clase(unsigned clases) noexcept {
    const unsigned tipos = clases & (kClaseNumeros | kClaseBooleanos | kClaseTextos);
    return (clases & kClaseNan) == 0 && (tipos & (tipos - 1)) == 0;
}

}  // namespace

// The path, a friend of Agregacion: it reads the calls and keys there and writes each
// group's states into their places once every group is known and exact.
class AgrupacionPorClaves {
public:
    AgrupacionPorClaves(Agregacion& agregacion, ParesPorValor& pares, const ConsultaPorClaves& consulta)
        : a_(agregacion), pares_(pares), c_(consulta), derecha_(pares.derecha()), externa_(derecha_ ? 1 : 0),
          interna_(1 - externa_),
          n_externas_(pares.externas()), n_internas_(pares.internas()), vigia_(consulta.parada) {}

    std::expected<bool, std::string> ejecutar() {
        if (c_.fuentes.size() != 2 || c_.filas.ancho() != 1 || !c_.fuentes[0].tabla || !c_.fuentes[1].tabla)
            return false;
        if (n_externas_ >= kFilasPorLado || n_internas_ >= kFilasPorLado) return false;
        if (!preparar()) return false;
        // The work: each side's rows filtered, then the summaries' side and the groups' side walked.
        total_ = static_cast<double>(n_externas_ + n_internas_);
        if (!condiciones_externas_.empty()) total_ += static_cast<double>(n_externas_);
        if (!condiciones_internas_.empty()) total_ += static_cast<double>(n_internas_);
        auto filtradas = filtrar();
        if (!filtradas || !*filtradas) return filtradas;
        return por_internas_ ? agrupar_por_internas() : agrupar_por_externas();
    }

private:
    using Clase = Agregacion::Llamada::Clase;
    using Fila = std::array<std::size_t, 2>;

    // Summaries side by side, `ancho` words each.
    class Bolsas {
    public:
        explicit Bolsas(std::size_t ancho) : ancho_(ancho) {}
        std::size_t size() const noexcept { return ancho_ == 0 ? 0 : palabras_.size() / ancho_; }
        void reservar(std::size_t n) { palabras_.reserve(n * ancho_); }
        // A summary of no pairs: counts and sums 0, no first pair and no best value.
        void nueva() {
            const std::size_t b = palabras_.size();
            palabras_.resize(b + ancho_, 0);
            palabras_[b + 1] = kSinLugar;
        }
        std::uint64_t* operator[](std::size_t i) noexcept { return palabras_.data() + i * ancho_; }
        const std::uint64_t* operator[](std::size_t i) const noexcept { return palabras_.data() + i * ancho_; }

    private:
        std::size_t ancho_;
        VectorPaginado<std::uint64_t> palabras_;
    };

    // A call as this path gathers it, and its words in a summary: a count; or the values
    // summed, their exact total and the sum of their magnitudes; or the best value and its
    // pair's place.
    struct Paso {
        std::size_t llamada = 0;
        Clase clase = Clase::Filas;
        bool minimo = false;
        bool externo = false;  // its argument is a column of the outer side
        std::size_t columna = 0;
        std::size_t lugar = 0;
        unsigned clases = 0;  // MIN, MAX: the kinds of the values met
    };

    // ---- What the statement asks, and whether this path can give it ----

    bool preparar() {
        std::size_t ancho = 2;  // the pairs, and the first pair's place (or row)
        for (std::size_t k = 0; k < a_.llamadas_.size(); ++k) {
            const Agregacion::Llamada& l = a_.llamadas_[k];
            Paso s;
            s.llamada = k;
            s.clase = l.clase;
            s.minimo = l.minimo;
            if (l.clase == Clase::Cuenta || l.clase == Clase::Suma || l.clase == Clase::Extremo) {
                if (!l.columna || l.nodo->distinto) return false;
                s.externo = l.columna->first == externa_;
                s.columna = l.columna->second;
                s.lugar = ancho;
                ancho += l.clase == Clase::Cuenta ? 1 : l.clase == Clase::Suma ? 3 : 2;
            }
            pasos_.push_back(s);
        }
        ancho_ = ancho;
        unsigned leidas = 0;
        for (const Agregacion::Clave& k : a_.claves_) {
            if (k.literal) continue;
            if (k.columna) {
                leidas |= 1u << k.columna->first;
                continue;
            }
            const auto f = fuentes_leidas(*k.expresion, c_.fuentes, c_.cache);
            if (!f) return false;
            leidas |= *f;
        }
        if (leidas == 3) return false;
        por_internas_ = leidas == 1u << interna_;
        if (c_.donde) {
            std::vector<const ExpresionSql*> condiciones;
            condiciones_de(*c_.donde, condiciones);
            for (const ExpresionSql* e : condiciones) {
                const auto f = fuentes_leidas(*e, c_.fuentes, c_.cache);
                if (!f || *f == 3) return false;
                (*f == 1u << interna_ ? condiciones_internas_ : condiciones_externas_).push_back(e);
            }
        }
        return true;
    }

    // ---- Rows and cells of each side ----

    std::size_t tabla_externa(std::size_t o) const { return derecha_ ? o : c_.filas[o][0]; }
    std::size_t tabla_interna(std::size_t j) const { return derecha_ ? c_.filas[j][0] : j; }
    // The working row of outer row `o` and inner row `j` (either kSinFila: nothing there).
    Fila fila_de(std::size_t o, std::size_t j) const {
        Fila f{};
        f[externa_] = o == kSinFila ? kSinFila : tabla_externa(o);
        f[interna_] = j == kSinFila ? kSinFila : tabla_interna(j);
        return f;
    }
    const ValorCelda& celda_externa(std::size_t o, std::size_t columna) const {
        return leer_celda(*c_.fuentes[externa_].tabla, tabla_externa(o), columna);
    }
    const ValorCelda& celda_interna(std::size_t j, std::size_t columna) const {
        return leer_celda(*c_.fuentes[interna_].tabla, tabla_interna(j), columna);
    }

    // ---- The stop request and the progress, once per row walked ----

    std::expected<void, std::string> paso_de_trabajo() {
        if (vigia_.detenida()) return std::unexpected(std::string(kTextoSqlDetenido));
        if (c_.progreso && total_ > 0 && (++hechos_ & 4095) == 0) {
            const double parte = std::min(1.0, static_cast<double>(hechos_) / total_);
            if (parte >= dicho_ + 0.01) {
                dicho_ = parte;
                c_.progreso(parte);
            }
        }
        return {};
    }

    // ---- WHERE on each side's rows ----

    // Whether the row passes every condition; nothing when one of them fails on it.
    std::optional<bool> pasa(const std::vector<const ExpresionSql*>& condiciones, const Fila& fila) {
        bool queda = true;
        for (const ExpresionSql* e : condiciones) {
            const ContextoFila contexto{c_.fuentes, std::span<const std::size_t>(fila), &c_.cache};
            const auto v = evaluar_expresion(*e, contexto);
            if (!v) return std::nullopt;
            queda = queda && es_verdadero(*v);
        }
        return queda;
    }

    // False when a condition fails on some row: the rows one by one would meet that fault
    // only on a row of the join, and this path does not tell which comes first.
    std::expected<bool, std::string> filtrar() {
        const auto un_lado = [&](const std::vector<const ExpresionSql*>& condiciones, std::size_t n, bool externo,
                                 std::vector<std::uint8_t>& quedan) -> std::expected<bool, std::string> {
            if (condiciones.empty()) return true;
            quedan.assign(n, 0);
            for (std::size_t i = 0; i < n; ++i) {
                if (auto p = paso_de_trabajo(); !p) return std::unexpected(p.error());
                const auto q = pasa(condiciones, externo ? fila_de(i, kSinFila) : fila_de(kSinFila, i));
                if (!q) return false;
                quedan[i] = *q ? 1 : 0;
            }
            return true;
        };
        auto e = un_lado(condiciones_externas_, n_externas_, true, quedan_externas_);
        if (!e || !*e) return e;
        e = un_lado(condiciones_internas_, n_internas_, false, quedan_internas_);
        if (!e || !*e) return e;
        // The padded row reads nothing on the inner side: its conditions there are one verdict.
        if (pares_.rellenar() && !condiciones_internas_.empty()) {
            const auto q = pasa(condiciones_internas_, fila_de(kSinFila, kSinFila));
            if (!q) return false;
            relleno_queda_ = *q;
        }
        return true;
    }
    bool queda_externa(std::size_t o) const { return quedan_externas_.empty() || quedan_externas_[o] != 0; }
    bool queda_interna(std::size_t j) const { return quedan_internas_.empty() || quedan_internas_[j] != 0; }

    // ---- Summaries ----

    // Value v of call s, met `veces` times from the pair at `lugar` on, into summary b.
    // False when a sum stops being exact.
    static bool sumar_valor(std::uint64_t* b, Paso& s, const ValorCelda& v, std::uint64_t veces, LugarPar lugar) {
        if (v.es_vacia() || veces == 0) return true;
        std::uint64_t* w = b + s.lugar;
        switch (s.clase) {
            case Clase::Cuenta: w[0] += veces; break;
            case Clase::Suma: {
                const auto n = sumando_de(v);
                if (!n) break;
                const double m = std::fabs(*n);
                if (m != std::floor(m) || m > static_cast<double>(kSumaExacta)) return false;
                const auto magnitud = static_cast<std::uint64_t>(m);
                if (magnitud != 0 && veces > (kSumaExacta - w[2]) / magnitud) return false;
                w[0] += veces;
                w[1] = std::bit_cast<std::uint64_t>(std::bit_cast<std::int64_t>(w[1]) +
                                                    static_cast<std::int64_t>(*n) * static_cast<std::int64_t>(veces));
                w[2] += magnitud * veces;
                break;
            }
            case Clase::Extremo:
                s.clases |= clase_de(v);
                candidato(w, s.minimo, &v, lugar);
                break;
            default: break;
        }
        return true;
    }

    // The best value at `lugar` offered to MIN or MAX: taken when strictly better, or as good
    // and met before. Offered in the join's order, this is walking the values one by one;
    // under one kind of values it is so in any order.
    static void candidato(std::uint64_t* w, bool minimo, const ValorCelda* v, LugarPar lugar) {
        const auto* mejor = std::bit_cast<const ValorCelda*>(w[0]);
        bool toma = mejor == nullptr;
        if (!toma) {
            const auto c = comparar_valores(*v, *mejor);
            toma = (minimo ? c < 0 : c > 0) || (c == 0 && lugar < w[1]);
        }
        if (toma) {
            w[0] = std::bit_cast<std::uint64_t>(v);
            w[1] = lugar;
        }
    }

    // Call s's part of summary `origen` into summary b, its best value's place completed
    // with `resto` (the outer row or the inner row the summary lacks). False when a sum
    // stops being exact.
    static bool sumar_bolsa(std::uint64_t* b, const Paso& s, const std::uint64_t* origen, LugarPar resto) {
        std::uint64_t* w = b + s.lugar;
        const std::uint64_t* x = origen + s.lugar;
        switch (s.clase) {
            case Clase::Cuenta: w[0] += x[0]; break;
            case Clase::Suma:
                if (x[2] > kSumaExacta - w[2]) return false;
                w[0] += x[0];
                w[1] = std::bit_cast<std::uint64_t>(std::bit_cast<std::int64_t>(w[1]) +
                                                    std::bit_cast<std::int64_t>(x[1]));
                w[2] += x[2];
                break;
            case Clase::Extremo:
                if (x[0] != 0) candidato(w, s.minimo, std::bit_cast<const ValorCelda*>(x[0]), x[1] | resto);
                break;
            default: break;
        }
        return true;
    }

    Bolsas bolsas(std::size_t reserva) const {
        Bolsas b(ancho_);
        b.reservar(reserva);
        return b;
    }

    // The MIN and MAX whose bests were told from summaries met values of one kind.
    bool extremos_validos() const {
        return std::all_of(pasos_.begin(), pasos_.end(), [&](const Paso& s) {
            const bool de_resumenes = por_internas_ || !s.externo;
            return s.clase != Clase::Extremo || !de_resumenes || de_una_clase(s.clases);
        });
    }

    // ---- Grouped by the outer side ----

    std::expected<bool, std::string> agrupar_por_externas() {
        // Each inner value's rows that WHERE keeps, summed up: its pairs with one outer row.
        // The rows are read in the table's order, each into its value's summary.
        Bolsas resumen = bolsas(pares_.valores());
        for (std::size_t d = 0; d < pares_.valores(); ++d) resumen.nueva();
        for (std::size_t j = 0; j < n_internas_; ++j) {
            if (auto p = paso_de_trabajo(); !p) return std::unexpected(p.error());
            const std::size_t d = pares_.valor_de_fila(j);
            if (d == SIZE_MAX || !queda_interna(j)) continue;
            std::uint64_t* b = resumen[d];
            ++b[0];
            if (b[1] == kSinLugar) b[1] = j;
            for (Paso& s : pasos_)
                if (!s.externo && !sumar_valor(b, s, celda_interna(j, s.columna), 1, j + 1)) return false;
        }
        if (!extremos_validos()) return false;
        Agregacion grupos(c_.fuentes, c_.cache, c_.claves, {}, 0);
        Bolsas propias = bolsas(0);
        for (std::size_t o = 0; o < n_externas_; ++o) {
            if (auto p = paso_de_trabajo(); !p) return std::unexpected(p.error());
            if (!queda_externa(o)) continue;
            const std::span<const std::size_t> valores = pares_.coincidentes(o);
            std::uint64_t de_la_fila = 0;
            std::size_t primera = kSinFila;
            for (const std::size_t d : valores) {
                de_la_fila += resumen[d][0];
                if (resumen[d][0] != 0) primera = std::min<std::size_t>(primera, resumen[d][1]);
            }
            const bool relleno = de_la_fila == 0;
            if (relleno) {
                // No match at all (not one WHERE dropped) gives the padded row.
                if (!pares_.rellenar() || !valores.empty() || !relleno_queda_) continue;
                de_la_fila = 1;
            }
            const Fila fila = fila_de(o, primera);
            const std::size_t t = grupos.grupo_de(FilaCombinada(std::span<const std::size_t>(fila)));
            if (t == kSinFila) {
                // The first outer row whose key fails: the rows one by one meet it first too.
                a_.fallo_ = grupos.fallo_;
                return true;
            }
            if (t == propias.size()) {
                propias.nueva();
                primeras_.push_back(fila);
            }
            std::uint64_t* b = propias[t];
            b[0] += de_la_fila;
            for (Paso& s : pasos_) {
                if (s.externo) {
                    if (!sumar_valor(b, s, celda_externa(o, s.columna), de_la_fila, lugar_par(o, 0))) return false;
                } else if (!relleno) {
                    for (const std::size_t d : valores)
                        if (!sumar_bolsa(b, s, resumen[d], lugar_par(o, 0))) return false;
                }
            }
        }
        std::vector<std::size_t> orden(propias.size());
        std::iota(orden.begin(), orden.end(), std::size_t{0});
        escribir(propias, orden);
        return true;
    }

    // ---- Grouped by the inner side ----

    std::expected<bool, std::string> agrupar_por_internas() {
        // Per inner value, the outer rows WHERE keeps that match it, summed up (the first of
        // them in place of the first pair); and the padded rows, which all have one key.
        Bolsas resumen = bolsas(pares_.valores());
        for (std::size_t d = 0; d < pares_.valores(); ++d) resumen.nueva();
        Bolsas relleno = bolsas(1);
        relleno.nueva();
        const auto a_resumen = [&](std::uint64_t* b, std::size_t o) {
            ++b[0];
            if (b[1] == kSinLugar) b[1] = o;
            for (Paso& s : pasos_)
                if (s.externo && !sumar_valor(b, s, celda_externa(o, s.columna), 1, lugar_par(o, 0))) return false;
            return true;
        };
        for (std::size_t o = 0; o < n_externas_; ++o) {
            if (auto p = paso_de_trabajo(); !p) return std::unexpected(p.error());
            if (!queda_externa(o)) continue;
            const std::span<const std::size_t> valores = pares_.coincidentes(o);
            if (valores.empty()) {
                if (pares_.rellenar() && relleno_queda_ && !a_resumen(relleno[0], o)) return false;
                continue;
            }
            for (const std::size_t d : valores)
                if (!a_resumen(resumen[d], o)) return false;
        }
        Agregacion grupos(c_.fuentes, c_.cache, c_.claves, {}, 0);
        Bolsas propias = bolsas(0);
        // The group of the pair at `lugar`, the first of its group when none before it is.
        const auto grupo_de = [&](const Fila& fila, LugarPar lugar) -> std::optional<std::size_t> {
            const std::size_t t = grupos.grupo_de(FilaCombinada(std::span<const std::size_t>(fila)));
            // Which key's fault the rows one by one meet first is not told here.
            if (t == kSinFila) return std::nullopt;
            if (t == propias.size()) {
                propias.nueva();
                primeras_.push_back(fila);
            }
            if (lugar < propias[t][1]) {
                propias[t][1] = lugar;
                primeras_[t] = fila;
            }
            return t;
        };
        for (std::size_t j = 0; j < n_internas_; ++j) {
            if (auto p = paso_de_trabajo(); !p) return std::unexpected(p.error());
            const std::size_t d = pares_.valor_de_fila(j);
            if (d == SIZE_MAX || !queda_interna(j)) continue;
            const std::uint64_t* r = resumen[d];
            if (r[0] == 0) continue;
            const std::size_t o = r[1];
            const LugarPar lugar = lugar_par(o, j + 1);
            const auto t = grupo_de(fila_de(o, j), lugar);
            if (!t) return false;
            std::uint64_t* b = propias[*t];
            b[0] += r[0];
            for (Paso& s : pasos_) {
                const bool ok = s.externo ? sumar_bolsa(b, s, r, j + 1)
                                          : sumar_valor(b, s, celda_interna(j, s.columna), r[0], lugar);
                if (!ok) return false;
            }
        }
        if (const std::uint64_t* r = relleno[0]; r[0] != 0) {
            const auto t = grupo_de(fila_de(r[1], kSinFila), lugar_par(r[1], 0));
            if (!t) return false;
            std::uint64_t* b = propias[*t];
            b[0] += r[0];
            for (Paso& s : pasos_)
                if (s.externo && !sumar_bolsa(b, s, r, 0)) return false;
        }
        if (!extremos_validos()) return false;
        // Groups in the order of their first pairs, as the rows one by one make them.
        std::vector<std::size_t> orden(propias.size());
        std::iota(orden.begin(), orden.end(), std::size_t{0});
        std::sort(orden.begin(), orden.end(),
                  [&](std::size_t x, std::size_t y) { return propias[x][1] < propias[y][1]; });
        escribir(propias, orden);
        return true;
    }

    // ---- Into the aggregation ----

    // Every group, in order, with its first row and its calls' states, where the rows one
    // by one leave them.
    void escribir(const Bolsas& propias, const std::vector<std::size_t>& orden) {
        for (const std::size_t t : orden) {
            const std::size_t g = a_.grupo_de(FilaCombinada(std::span<const std::size_t>(primeras_[t])));
            std::uint64_t* p = a_.palabras_.data() + g * a_.palabras_por_grupo_;
            ValorCelda* valores = a_.valores_.data() + g * a_.valores_por_grupo_;
            const std::uint64_t* b = propias[t];
            for (const Paso& s : pasos_) {
                const Agregacion::Llamada& l = a_.llamadas_[s.llamada];
                const std::uint64_t* w = b + s.lugar;
                switch (s.clase) {
                    case Clase::Filas: p[l.lugar] = b[0]; break;
                    case Clase::Cuenta: p[l.lugar] = w[0]; break;
                    case Clase::Suma:
                        p[l.lugar] = w[0];
                        p[l.lugar + 1] =
                            std::bit_cast<std::uint64_t>(static_cast<double>(std::bit_cast<std::int64_t>(w[1])));
                        break;
                    case Clase::Extremo:
                        if (w[0] != 0) valores[l.lugar] = *std::bit_cast<const ValorCelda*>(w[0]);
                        break;
                    default: break;
                }
            }
        }
    }

    Agregacion& a_;
    ParesPorValor& pares_;
    const ConsultaPorClaves& c_;
    bool derecha_;                   // a RIGHT JOIN: the joined table is the outer side
    std::size_t externa_, interna_;  // the sources of the outer and the inner side
    std::size_t n_externas_, n_internas_;
    std::vector<Paso> pasos_;
    std::size_t ancho_ = 2;
    bool por_internas_ = false;           // GROUP BY reads the inner side
    std::vector<const ExpresionSql*> condiciones_externas_, condiciones_internas_;
    std::vector<std::uint8_t> quedan_externas_, quedan_internas_;  // empty: every row
    bool relleno_queda_ = true;
    std::vector<Fila> primeras_;  // per group found: its first row
    Vigia vigia_;
    double total_ = 0, dicho_ = 0;
    std::size_t hechos_ = 0;
};

std::expected<bool, std::string> agrupar_por_claves(Agregacion& agregacion, ParesPorValor& pares,
                                                    const ConsultaPorClaves& consulta) {
    return AgrupacionPorClaves(agregacion, pares, consulta).ejecutar();
}

}  // namespace sulko::interno
