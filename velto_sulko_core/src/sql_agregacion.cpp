// GROUP BY's groups and the aggregate calls over them, gathered as the rows come.
#include "sql_agregacion.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace sulko::interno {

namespace {

const ValorCelda kVaciaAgregada;
const ValorCelda kCeroAgregado = ValorCelda::numero(0.0);

// Negative zero groups with zero.
const ValorCelda& sin_cero_negativo(const ValorCelda& v) noexcept {
    return v.es_numero() && v.como_numero() == 0 ? kCeroAgregado : v;
}

}  // namespace

void recoger_agregados(const ExpresionSql& e, std::vector<const ExpresionSql::Funcion*>& salida) {
    if (const auto* f = std::get_if<ExpresionSql::Funcion>(&e.nodo); f && es_agregado(f->nombre)) {
        salida.push_back(f);
        return;
    }
    por_cada_hijo(e.nodo, [&](const ExpresionSql& h) { recoger_agregados(h, salida); });
}

namespace {

// A number into a sum's words: the count, then the total's bits.
inline void sumar_numero(std::uint64_t* palabras, double n) {
    palabras[1] = std::bit_cast<std::uint64_t>(std::bit_cast<double>(palabras[1]) + n);
    ++palabras[0];
}
// A value that is not empty into a sum's words: a cell's number when finite, a text as it
// converts.
inline void sumar_a_suma(std::uint64_t* palabras, const ValorCelda& v) {
    std::optional<double> n;
    if (!v.es_numero()) n = valor_a_numero(v);
    else if (std::isfinite(v.como_numero())) n = v.como_numero();
    if (n) sumar_numero(palabras, *n);
}

}  // namespace

void Agregacion::sumar_valor(const Llamada& l, std::uint64_t* palabras, ValorCelda* valores, const ValorCelda& v) {
    switch (l.clase) {
        case Llamada::Clase::Cuenta: ++palabras[0]; break;
        case Llamada::Clase::Suma: sumar_a_suma(palabras, v); break;
        case Llamada::Clase::Extremo: {
            ValorCelda& mejor = valores[l.lugar];
            // Replaced only by a value strictly beyond it: among equal values the first stays.
            if (mejor.es_vacia()) mejor = v;
            else if (const auto c = comparar_valores(v, mejor); l.minimo ? c < 0 : c > 0) mejor = v;
            break;
        }
        default: break;
    }
}

// A thread's share of the groups of agregar_todas: each group's words and values laid as
// palabras_ and valores_ lay them.
struct Agregacion::EstadoBloque {
    // A call with an argument as each row meets it, side by side with the others (a call
    // itself spans two cache lines).
    struct Paso {
        std::uint32_t lugar;
        std::uint32_t guardada;
        std::uint32_t columna;
        const Llamada* llamada;
    };

    std::size_t palabras_por_grupo = 0, valores_por_grupo = 0;
    // The calls by kind, as a row meets them: the row counts (their words' places), the sums
    // and the rest. Each call keeps to its own words and values, so the order among kinds is
    // not the calls' own.
    std::vector<std::uint32_t> cuentas;
    std::vector<Paso> sumas, otras;
    // Per group: its words and values laid as palabras_ and valores_ lay them.
    VectorPaginado<std::uint64_t> palabras;
    VectorPaginado<ValorCelda> valores;

    explicit EstadoBloque(const Agregacion& agregacion)
        : palabras_por_grupo(agregacion.palabras_por_grupo_), valores_por_grupo(agregacion.valores_por_grupo_) {
        for (const Llamada& l : agregacion.llamadas_) {
            if (l.clase == Llamada::Clase::Filas) {
                cuentas.push_back(static_cast<std::uint32_t>(l.lugar));
            } else if (l.clase != Llamada::Clase::SinArgumento) {
                (l.clase == Llamada::Clase::Suma ? sumas : otras)
                    .push_back({static_cast<std::uint32_t>(l.lugar), static_cast<std::uint32_t>(l.guardada),
                                static_cast<std::uint32_t>(l.columna->second), &l});
            }
        }
    }

    bool cuenta(tabro::VistaFila) const noexcept { return true; }
    // Room for as many groups as may come, taken from memory only as they do.
    void reservar(std::size_t grupos) {
        palabras.reserve(grupos * palabras_por_grupo);
        valores.reserve(grupos * valores_por_grupo);
    }
    void nuevo() {
        palabras.resize(palabras.size() + palabras_por_grupo, 0);
        // Most queries keep no values (MIN, MAX): a group then costs no call here.
        if (valores_por_grupo != 0) valores.resize(valores.size() + valores_por_grupo);
    }
    // Each call of a row into group g: palabra(paso) gives the word of the call's cell,
    // celda(paso) the cell itself, wanted only for a longer text, whose word is not the text.
    template <class Palabra, class Celda>
    void sumar_llamadas(std::uint32_t g, const Palabra& palabra, const Celda& celda) {
        std::uint64_t* p = palabras.data() + std::size_t{g} * palabras_por_grupo;
        ValorCelda* v = valores.data() + std::size_t{g} * valores_por_grupo;
        // Hands usar the cell of word x of step s, unless it is empty.
        const auto con_celda = [&](const Paso& s, std::uint64_t x, const auto& usar) {
            if (ValorCelda::palabra_de_texto_largo(x)) {
                usar(celda(s));
            } else if (x != ValorCelda().palabra()) {
                usar(ValorCelda::de_palabra_propia(x));
            }
        };
        for (const std::uint32_t l : cuentas) ++p[l];
        for (const Paso& s : sumas) {
            const std::uint64_t x = palabra(s);
            if (ValorCelda::palabra_de_numero(x)) {
                // A number, the common cell, added from its word without a cell made of it.
                if (const double d = ValorCelda::numero_de_palabra(x); std::isfinite(d)) sumar_numero(p + s.lugar, d);
            } else {
                con_celda(s, x, [&](const ValorCelda& c) { sumar_a_suma(p + s.lugar, c); });
            }
        }
        for (const Paso& s : otras)
            con_celda(s, palabra(s), [&](const ValorCelda& c) { sumar_valor(*s.llamada, p + s.lugar, v, c); });
    }
    void sumar(std::uint32_t g, tabro::VistaFila fila) {
        sumar_llamadas(
            g, [&](const Paso& s) { return s.columna < fila.size() ? fila[s.columna].palabra() : ValorCelda().palabra(); },
            [&](const Paso& s) -> const ValorCelda& { return fila[s.columna]; });
    }
    // The same from the words of the calls' columns, kept by the grouping.
    static constexpr bool kSumaGuardadas = true;
    template <class Fila>
    void sumar_guardadas(std::uint32_t g, const std::uint64_t* w, const Fila& fila) {
        sumar_llamadas(
            g, [&](const Paso& s) { return w[s.guardada]; },
            [&](const Paso& s) -> const ValorCelda& { return fila()[s.columna]; });
    }
};

struct Agregacion::Bloque {
    tabro::Agrupacion<EstadoBloque> a;
};

Agregacion::~Agregacion() = default;

Agregacion::Agregacion(std::span<const FuenteConsulta> fuentes, CacheColumnas& cache,
                       const std::vector<ExpresionSql>& claves, std::vector<const ExpresionSql::Funcion*> llamadas,
                       std::size_t cota)
    : fuentes_(fuentes), cache_(cache), indice_(claves.empty() ? 0 : cota), primeras_(fuentes.size()) {
    for (const auto& e : claves) {
        Clave c{&e, en_sitio(e), nullptr, 0};
        if (const auto* lit = std::get_if<ExpresionSql::Literal>(&e.nodo)) c.literal = &lit->valor;
        c.guardada = n_guardadas_++;
        claves_.push_back(c);
    }
    evaluadas_.resize(claves_.size());
    clave_.resize(claves_.size());
    en_sitio_ = std::all_of(claves_.begin(), claves_.end(), [](const Clave& c) { return c.columna || c.literal; });
    // A call written twice in the query is one node each time: each is gathered.
    std::sort(llamadas.begin(), llamadas.end());
    llamadas.erase(std::unique(llamadas.begin(), llamadas.end()), llamadas.end());
    for (const auto* x : llamadas) {
        Llamada l;
        l.nodo = x;
        if (x->nombre == "COUNT" && x->asterisco) l.clase = Llamada::Clase::Filas;
        else if (x->argumentos.empty()) l.clase = Llamada::Clase::SinArgumento;
        else if (x->nombre == "COUNT") l.clase = Llamada::Clase::Cuenta;
        else if (x->nombre == "SUM" || x->nombre == "AVG") l.clase = Llamada::Clase::Suma;
        else l.clase = Llamada::Clase::Extremo;
        l.minimo = x->nombre == "MIN";
        if (!x->argumentos.empty()) l.columna = en_sitio(x->argumentos.front());
        if (l.clase == Llamada::Clase::Extremo) {
            l.lugar = valores_por_grupo_++;
        } else if (l.clase != Llamada::Clase::SinArgumento) {
            l.lugar = palabras_por_grupo_;
            palabras_por_grupo_ += l.clase == Llamada::Clase::Suma ? 2 : 1;
        }
        llamadas_.push_back(std::move(l));
    }
    const std::size_t reserva = claves_.empty() ? 1 : cota;
    primeras_.reservar(reserva);
    guardadas_.reserve(reserva * n_guardadas_);
    palabras_.reserve(reserva * palabras_por_grupo_);
    valores_.reserve(reserva * valores_por_grupo_);
    if (claves_.empty()) nuevo_grupo();
}

// A column reference that resolves to a table's column, read in place.
Agregacion::Columna Agregacion::en_sitio(const ExpresionSql& e) const {
    const auto* col = std::get_if<ExpresionSql::Columna>(&e.nodo);
    if (!col) return std::nullopt;
    const ColumnaResuelta& r = cache_.resolver(fuentes_, col, col->tabla, col->nombre);
    if (!r || !fuentes_[r->first].tabla) return std::nullopt;
    return *r;
}

// What evaluating the column gives on the row: empty where the row has no entry of its source.
const ValorCelda& Agregacion::leer(const Columna& c, FilaCombinada f) const noexcept {
    const auto [s, col] = *c;
    if (s >= f.size() || f[s] == kSinFila) return kVaciaAgregada;
    return leer_celda(*fuentes_[s].tabla, f[s], col);
}

const ValorCelda& Agregacion::clave_de(std::size_t g, std::size_t k) const noexcept {
    return guardadas_[g * n_guardadas_ + claves_[k].guardada];
}

// A group's states start at zero (a total of 0.0 has the bits of 0) and without values.
void Agregacion::nuevo_grupo() {
    palabras_.resize(palabras_.size() + palabras_por_grupo_, 0);
    valores_.resize(valores_.size() + valores_por_grupo_);
}

// The row's group, a new one when no group has its key; kSinFila on a fault of the key.
std::size_t Agregacion::grupo_de(FilaCombinada fila) {
    if (claves_.empty()) {
        if (primeras_.empty()) primeras_.agregar(fila);
        return 0;
    }
    for (std::size_t k = 0; k < claves_.size(); ++k) {
        const Clave& c = claves_[k];
        if (c.literal) {
            clave_[k] = &sin_cero_negativo(*c.literal);
        } else if (c.columna) {
            clave_[k] = &sin_cero_negativo(leer(c.columna, fila));
        } else {
            auto v = evaluar_expresion(*c.expresion, ContextoFila{fuentes_, fila, &cache_});
            if (!v) {
                fallo_ = std::move(v.error());
                return kSinFila;
            }
            evaluadas_[k] = sin_cero_negativo(*v);
            clave_[k] = &evaluadas_[k];
        }
    }
    // A key of the very cells of the row before (a join pairs one row with many) is its group.
    if (ultimo_ != kSinFila) {
        std::size_t k = 0;
        while (k < clave_.size() && clave_[k] == clave_previa_[k]) ++k;
        if (k == clave_.size()) return ultimo_;
    }
    bool nuevo = false;
    const std::size_t g = indice_.grupo(
        hash_de_clave(clave_),
        [&](std::size_t candidato) {
            for (std::size_t k = 0; k < claves_.size(); ++k)
                if (!iguales_exactos(clave_de(candidato, k), *clave_[k])) return false;
            return true;
        },
        nuevo);
    if (nuevo) {
        primeras_.agregar(fila);
        for (std::size_t k = 0; k < claves_.size(); ++k) guardadas_.push_back(*clave_[k]);
        nuevo_grupo();
    }
    if (en_sitio_) {
        ultimo_ = g;
        clave_previa_ = clave_;
    }
    return g;
}

void Agregacion::agregar(FilaCombinada fila) {
    if (fallo_) return;
    const std::size_t g = grupo_de(fila);
    if (g == kSinFila) return;
    for (std::size_t k = 0; k < llamadas_.size(); ++k) acumular(k, g, fila);
}

void Agregacion::acumular(std::size_t k, std::size_t g, FilaCombinada fila) {
    Llamada& l = llamadas_[k];
    std::uint64_t* palabras = palabras_.data() + g * palabras_por_grupo_ + l.lugar;
    if (l.clase == Llamada::Clase::Filas) {
        ++palabras[0];
        return;
    }
    if (l.clase == Llamada::Clase::SinArgumento) return;
    const std::uint64_t donde = static_cast<std::uint64_t>(g) * llamadas_.size() + k;
    if (!fallos_.empty() && fallos_.contains(donde)) return;
    ValorCelda evaluado;
    const ValorCelda* v = nullptr;
    if (l.columna) {
        v = &leer(l.columna, fila);
    } else {
        auto r = evaluar_expresion(l.nodo->argumentos.front(), ContextoFila{fuentes_, fila, &cache_});
        if (!r) {
            fallos_.emplace(donde, std::move(r.error()));
            return;
        }
        evaluado = std::move(*r);
        v = &evaluado;
    }
    // Every aggregate drops empty values, and DISTINCT every value met before in the group.
    if (v->es_vacia()) return;
    if (l.nodo->distinto && !l.vistos.insert(Visto{static_cast<std::uint32_t>(g), *v}).second) return;
    sumar_valor(l, palabras, valores_.data() + g * valores_por_grupo_, *v);
}

bool Agregacion::en_bloque() const noexcept {
    if (fuentes_.size() != 1 || !fuentes_[0].tabla || !en_sitio_) return false;
    if (std::none_of(claves_.begin(), claves_.end(), [](const Clave& c) { return c.columna.has_value(); })) return false;
    return std::all_of(llamadas_.begin(), llamadas_.end(), [](const Llamada& l) {
        return l.clase == Llamada::Clase::Filas || l.clase == Llamada::Clase::SinArgumento ||
               (l.columna && !l.nodo->distinto);
    });
}

void Agregacion::agregar_todas(const FilasCombinadas& filas) {
    std::vector<std::size_t> columnas;
    for (const Clave& c : claves_)
        if (c.columna) columnas.push_back(c.columna->second);
    tabro::OpcionesAgrupacion op;
    op.cero_negativo_es_cero = true;
    // The calls' columns, each once, kept as the rows are read for their keys.
    for (Llamada& l : llamadas_) {
        if (l.clase == Llamada::Clase::Filas || l.clase == Llamada::Clase::SinArgumento) continue;
        const auto it = std::find(op.columnas_guardadas.begin(), op.columnas_guardadas.end(), l.columna->second);
        l.guardada = static_cast<std::size_t>(it - op.columnas_guardadas.begin());
        if (it == op.columnas_guardadas.end()) op.columnas_guardadas.push_back(l.columna->second);
    }
    const EstadoBloque modelo(*this);
    const tabro::SeleccionFilas sel = filas.seleccion();
    bloque_ = std::make_unique<Bloque>(Bloque{tabro::agrupar_filas(fuentes_[0].tabla->filas, sel, columnas, op, modelo)});
    const tabro::GruposFilas& g = bloque_->a.grupos;
    primeras_.reservar(g.size());
    for (std::size_t k = 0; k < g.size(); ++k) primeras_.agregar(sel.fila(g.primera(k)));
}

bool Agregacion::solo_cuenta() const noexcept {
    return claves_.empty() && std::all_of(llamadas_.begin(), llamadas_.end(), [](const Llamada& l) {
               return l.clase == Llamada::Clase::Filas || l.clase == Llamada::Clase::SinArgumento;
           });
}

void Agregacion::contar(std::size_t cuantas) noexcept {
    for (auto& l : llamadas_)
        if (l.clase == Llamada::Clase::Filas) palabras_[l.lugar] += cuantas;
}

void Agregacion::terminar() noexcept {
    // The groups' keys served only to find them: a column reads the group's first row.
    indice_.soltar();
    VectorPaginado<ValorCelda>().swap(guardadas_);
    for (auto& l : llamadas_) std::unordered_set<Visto, HashVisto, IgualVisto>().swap(l.vistos);
}

std::optional<std::size_t> Agregacion::indice(const ExpresionSql::Funcion& llamada) const noexcept {
    for (std::size_t k = 0; k < llamadas_.size(); ++k)
        if (llamadas_[k].nodo == &llamada) return k;
    return std::nullopt;
}

ValorSql Agregacion::valor_de(std::size_t k, std::size_t g) const {
    const Llamada& l = llamadas_[k];
    if (l.clase == Llamada::Clase::SinArgumento) return std::unexpected(l.nodo->nombre + "(...) requiere un argumento.");
    if (!fallos_.empty())
        if (const auto it = fallos_.find(static_cast<std::uint64_t>(g) * llamadas_.size() + k); it != fallos_.end())
            return std::unexpected(it->second);
    const std::uint64_t* palabras = nullptr;
    const ValorCelda* valores = nullptr;
    if (bloque_) {
        const EstadoBloque& e = bloque_->a.estado(g);
        const std::size_t local = bloque_->a.grupos.local(g);
        palabras = e.palabras.data() + local * palabras_por_grupo_ + l.lugar;
        valores = e.valores.data() + local * valores_por_grupo_;
    } else {
        palabras = palabras_.data() + g * palabras_por_grupo_ + l.lugar;
        valores = valores_.data() + g * valores_por_grupo_;
    }
    switch (l.clase) {
        case Llamada::Clase::Filas:
        case Llamada::Clase::Cuenta: return ValorCelda::numero(static_cast<double>(palabras[0]));
        case Llamada::Clase::Suma:
            return valor_de_totales(l.nodo->nombre,
                                    AgregadosPrevios::Totales{std::bit_cast<double>(palabras[1]), palabras[0]});
        default: return valores[l.lugar];
    }
}

void Agregacion::anticipar(std::size_t g) const noexcept {
    if (!bloque_ || g >= bloque_->a.grupos.size()) return;
    const EstadoBloque& e = bloque_->a.estado(g);
    const std::size_t local = bloque_->a.grupos.local(g);
    // A group's words may cross into the next cache line: both ends are asked for.
    if (palabras_por_grupo_ != 0) {
        __builtin_prefetch(e.palabras.data() + local * palabras_por_grupo_);
        __builtin_prefetch(e.palabras.data() + (local + 1) * palabras_por_grupo_ - 1);
    }
    if (valores_por_grupo_ != 0) {
        __builtin_prefetch(e.valores.data() + local * valores_por_grupo_);
        __builtin_prefetch(e.valores.data() + (local + 1) * valores_por_grupo_ - 1);
    }
}

std::optional<ValorSql> Agregacion::valor(const ExpresionSql::Funcion& llamada, std::size_t g) const {
    const auto k = indice(llamada);
    if (!k) return std::nullopt;
    return valor_de(*k, g);
}

}  // namespace sulko::interno
