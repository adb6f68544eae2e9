// Recursive-descent parser of the SQL dialect: the token cursor and its small routines,
// the expression grammar by precedence levels, and the statements.
//
// Nesting is bounded: the parser refuses input that would recurse more than
// kProfundidadMaxima levels or build a tree taller than kAlturaMaximaExpresion, so a
// script of 100,000 parentheses is a syntax error and not a stack overflow here or in the
// evaluator; a chain of one operator (100,000 ORs) is read in a loop into one flat node.
// The routines on the recursive path keep small frames (rare branches live in functions
// of their own): the deepest accepted input needs a few megabytes of a thread's
// eight in a sanitizer build, far less in a plain one.
#include "velto_sulko_core/sql_lexer.hpp"
#include "velto_sulko_core/sql_motor.hpp"

#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace sulko {

ExpresionSql ExpresionSql::de(Nodo n) {
    std::uint32_t hijos = 0;
    auto ver = [&](const ExpresionSql& e) { hijos = std::max(hijos, e.altura); };
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, Unaria> || std::is_same_v<T, EsNulo>) {
                ver(*x.expresion);
            } else if constexpr (std::is_same_v<T, Binaria>) {
                ver(*x.izquierda);
                ver(*x.derecha);
            } else if constexpr (std::is_same_v<T, Like>) {
                ver(*x.expresion);
                ver(*x.patron);
            } else if constexpr (std::is_same_v<T, EnLista>) {
                ver(*x.expresion);
                for (const auto& e : x.lista) ver(e);
            } else if constexpr (std::is_same_v<T, Entre>) {
                ver(*x.expresion);
                ver(*x.minimo);
                ver(*x.maximo);
            } else if constexpr (std::is_same_v<T, Caso>) {
                if (x.operando) ver(**x.operando);
                for (const auto& r : x.ramas) {
                    ver(*r.cuando);
                    ver(*r.entonces);
                }
                if (x.sino) ver(**x.sino);
            } else if constexpr (std::is_same_v<T, Funcion>) {
                for (const auto& e : x.argumentos) ver(e);
            } else if constexpr (std::is_same_v<T, Cadena>) {
                for (const auto& e : x.operandos) ver(e);
            }
        },
        n);
    return ExpresionSql{std::move(n), hijos + 1};
}

namespace {

#define SQL_PROBAR(var, expr)                                          \
    auto var##_r = (expr);                                             \
    if (!var##_r) return std::unexpected(std::move(var##_r.error())); \
    auto var = std::move(*var##_r)

#define SQL_EXIGIR(expr)                                   \
    do {                                                   \
        auto r_ = (expr);                                  \
        if (!r_) return std::unexpected(std::move(r_.error())); \
    } while (0)

using C = ClaseTokenSql;
using E = ExpresionSql;
template <class T>
using Res = std::expected<T, std::string>;
using ResE = Res<ExpresionSql>;
using Nada = Res<bool>;

// Parentheses, NOT, CASE and function calls inside one another.
constexpr int kProfundidadMaxima = 400;

std::string posicion_texto(std::size_t p) { return std::to_string(p); }

class AnalizadorSql {
public:
    explicit AnalizadorSql(const std::vector<TokenSql>& tokens) : tokens_(tokens) {}

    bool al_final() const { return pos_ >= tokens_.size(); }
    std::size_t posicion_error() const {
        if (pos_ < tokens_.size()) return tokens_[pos_].posicion;
        return tokens_.empty() ? 0 : tokens_.back().posicion;
    }
    const TokenSql* actual() const { return pos_ < tokens_.size() ? &tokens_[pos_] : nullptr; }
    bool es(C clase) const { return pos_ < tokens_.size() && tokens_[pos_].tipo.clase == clase; }

    bool consumir(C clase) {
        if (!es(clase)) return false;
        ++pos_;
        return true;
    }

    bool es_palabra(std::string_view k, std::size_t adelante = 0) const {
        const std::size_t i = pos_ + adelante;
        return i < tokens_.size() && tokens_[i].tipo.clase == C::Identificador &&
               tabro::iguales_sin_mayusculas_ascii(tokens_[i].tipo.texto, k);
    }
    bool consumir_palabra(std::string_view k) {
        if (!es_palabra(k)) return false;
        ++pos_;
        return true;
    }
    [[gnu::noinline]] Nada esperar_palabra(std::string_view k) {
        if (consumir_palabra(k)) return true;
        return std::unexpected("Se esperaba palabra clave '" + std::string(k) + "' en posición " +
                               posicion_texto(posicion_error()) + ".");
    }
    [[gnu::noinline]] Nada esperar(C clase, std::string_view algo) {
        if (consumir(clase)) return true;
        return std::unexpected("Se esperaba " + std::string(algo) + " en posición " +
                               posicion_texto(posicion_error()) + ".");
    }
    [[gnu::noinline]] Res<std::string> esperar_identificador() {
        if (es(C::Identificador) || es(C::IdentificadorDelimitado)) return tokens_[pos_++].tipo.texto;
        return std::unexpected("Se esperaba un identificador en posición " + posicion_texto(posicion_error()) +
                               ".");
    }
    // Upper-cased text of the current bare word, or empty.
    std::string palabra_actual() const {
        return es(C::Identificador) ? tabro::a_mayusculas_ascii(tokens_[pos_].tipo.texto) : std::string();
    }

    // ---- expressions ----

    ResE parsear_expresion() {
        if (++profundidad_ > kProfundidadMaxima) return demasiado_anidada();
        auto r = parsear_o();
        --profundidad_;
        return r;
    }

    // ---- statements ----

    Res<std::vector<SentenciaSql>> parsear_script();
    Res<ConsultaSelect> parsear_select();
    Res<DefinicionColumnaSql> parsear_definicion_columna();
    Res<std::optional<std::string>> parsear_alias();
    Res<std::uint64_t> esperar_entero_no_negativo();

private:
    [[gnu::noinline]] ResE demasiado_anidada() const {
        return std::unexpected("Expresión SQL demasiado anidada en posición " + posicion_texto(posicion_error()) +
                               ".");
    }
    ResE nodo(E::Nodo n) const {
        E e = E::de(std::move(n));
        if (e.altura > kAlturaMaximaExpresion) return demasiado_anidada();
        return e;
    }

    // `izq op der` on a loop of left-associative operators: a chain of AND, OR, + or ||
    // that this loop is building (`en_cadena`) takes one more operand instead of one more
    // level.
    ResE encadenar(E izq, OperadorBinarioSql op, E der, bool& en_cadena) const {
        const bool encadenable = op == OperadorBinarioSql::Y || op == OperadorBinarioSql::O ||
                                 op == OperadorBinarioSql::Suma || op == OperadorBinarioSql::Concatenar;
        if (en_cadena && encadenable) {
            if (auto* c = std::get_if<E::Cadena>(&izq.nodo); c && c->operador == op) {
                izq.altura = std::max(izq.altura, der.altura + 1);
                if (izq.altura > kAlturaMaximaExpresion) return demasiado_anidada();
                c->operandos.push_back(std::move(der));
                return izq;
            }
            if (auto* b = std::get_if<E::Binaria>(&izq.nodo); b && b->operador == op) {
                std::vector<E> operandos;
                operandos.push_back(std::move(*b->izquierda));
                operandos.push_back(std::move(*b->derecha));
                operandos.push_back(std::move(der));
                return nodo(E::Cadena{op, std::move(operandos)});
            }
        }
        en_cadena = true;
        return nodo(E::Binaria{std::move(izq), op, std::move(der)});
    }

    // Each level reads its first operand in a small frame and continues in a frame of its
    // own, so that nesting (which mostly runs through first operands) stays cheap in stack.
    ResE parsear_o() {
        auto izq = parsear_y();
        if (!izq) return izq;
        return continuar_o(std::move(*izq));
    }
    [[gnu::noinline]] ResE continuar_o(E izq) {
        bool en_cadena = false;
        while (consumir_palabra("OR")) {
            SQL_PROBAR(der, parsear_y());
            SQL_PROBAR(n, encadenar(std::move(izq), OperadorBinarioSql::O, std::move(der), en_cadena));
            izq = std::move(n);
        }
        return izq;
    }
    ResE parsear_y() {
        auto izq = parsear_no();
        if (!izq) return izq;
        return continuar_y(std::move(*izq));
    }
    [[gnu::noinline]] ResE continuar_y(E izq) {
        bool en_cadena = false;
        while (consumir_palabra("AND")) {
            SQL_PROBAR(der, parsear_no());
            SQL_PROBAR(n, encadenar(std::move(izq), OperadorBinarioSql::Y, std::move(der), en_cadena));
            izq = std::move(n);
        }
        return izq;
    }
    ResE parsear_no() {
        if (consumir_palabra("NOT")) {
            if (++profundidad_ > kProfundidadMaxima) return demasiado_anidada();
            auto interior = parsear_no();
            --profundidad_;
            if (!interior) return interior;
            return nodo(E::Unaria{OperadorUnarioSql::No, std::move(*interior)});
        }
        return parsear_predicado();
    }
    ResE parsear_predicado() {
        auto arbol = parsear_aditivo();
        if (!arbol) return arbol;
        return sufijos(std::move(*arbol));
    }
    // Suffixes apply left to right, each wrapping the whole tree so far.
    [[gnu::noinline]] ResE sufijos(E arbol) {
        for (;;) {
            const TokenSql* t = actual();
            if (!t) break;
            const C clase = t->tipo.clase;
            ResE siguiente;
            if (clase >= C::Igual && clase <= C::MayorIgual) {
                ++pos_;
                const auto op = static_cast<OperadorBinarioSql>(static_cast<int>(OperadorBinarioSql::Igual) +
                                                                static_cast<int>(clase) - static_cast<int>(C::Igual));
                siguiente = sufijo_comparacion(std::move(arbol), op);
            } else if (consumir_palabra("IS")) {
                siguiente = sufijo_es_nulo(std::move(arbol));
            } else {
                bool negado = false;
                if (es_palabra("NOT") && (es_palabra("IN", 1) || es_palabra("BETWEEN", 1) || es_palabra("LIKE", 1))) {
                    ++pos_;
                    negado = true;
                }
                if (consumir_palabra("IN")) siguiente = sufijo_en_lista(std::move(arbol), negado);
                else if (consumir_palabra("LIKE")) siguiente = sufijo_like(std::move(arbol), negado);
                else if (consumir_palabra("BETWEEN")) siguiente = sufijo_entre(std::move(arbol), negado);
                else break;
            }
            if (!siguiente) return siguiente;
            arbol = std::move(*siguiente);
        }
        return arbol;
    }
    [[gnu::noinline]] ResE sufijo_comparacion(E arbol, OperadorBinarioSql op) {
        SQL_PROBAR(der, parsear_aditivo());
        return nodo(E::Binaria{std::move(arbol), op, std::move(der)});
    }
    [[gnu::noinline]] ResE sufijo_es_nulo(E arbol) {
        const bool negado = consumir_palabra("NOT");
        SQL_EXIGIR(esperar_palabra("NULL"));
        return nodo(E::EsNulo{std::move(arbol), negado});
    }
    [[gnu::noinline]] ResE sufijo_en_lista(E arbol, bool negado) {
        SQL_EXIGIR(esperar(C::ParentesisAbre, "'(' después de IN"));
        std::vector<E> lista;
        if (!consumir(C::ParentesisCierra)) {
            do {
                SQL_PROBAR(el, parsear_expresion());
                lista.push_back(std::move(el));
            } while (consumir(C::Coma));
            SQL_EXIGIR(esperar(C::ParentesisCierra, "')' en lista IN"));
        }
        return nodo(E::EnLista{std::move(arbol), std::move(lista), negado});
    }
    [[gnu::noinline]] ResE sufijo_like(E arbol, bool negado) {
        SQL_PROBAR(patron, parsear_aditivo());
        return nodo(E::Like{std::move(arbol), std::move(patron), negado});
    }
    [[gnu::noinline]] ResE sufijo_entre(E arbol, bool negado) {
        SQL_PROBAR(minimo, parsear_aditivo());
        SQL_EXIGIR(esperar_palabra("AND"));
        SQL_PROBAR(maximo, parsear_aditivo());
        return nodo(E::Entre{std::move(arbol), std::move(minimo), std::move(maximo), negado});
    }
    ResE parsear_aditivo() {
        auto izq = parsear_multiplicativo();
        if (!izq) return izq;
        return continuar_aditivo(std::move(*izq));
    }
    [[gnu::noinline]] ResE continuar_aditivo(E izq) {
        bool en_cadena = false;
        for (;;) {
            OperadorBinarioSql op;
            if (consumir(C::Mas)) op = OperadorBinarioSql::Suma;
            else if (consumir(C::Menos)) op = OperadorBinarioSql::Resta;
            else if (consumir(C::Concatenar)) op = OperadorBinarioSql::Concatenar;
            else break;
            SQL_PROBAR(der, parsear_multiplicativo());
            SQL_PROBAR(n, encadenar(std::move(izq), op, std::move(der), en_cadena));
            izq = std::move(n);
        }
        return izq;
    }
    ResE parsear_multiplicativo() {
        auto izq = parsear_unario();
        if (!izq) return izq;
        return continuar_multiplicativo(std::move(*izq));
    }
    [[gnu::noinline]] ResE continuar_multiplicativo(E izq) {
        for (;;) {
            OperadorBinarioSql op;
            if (consumir(C::Asterisco)) op = OperadorBinarioSql::Multiplicacion;
            else if (consumir(C::Barra)) op = OperadorBinarioSql::Division;
            else if (consumir(C::Porcentaje)) op = OperadorBinarioSql::Modulo;
            else break;
            SQL_PROBAR(der, parsear_unario());
            SQL_PROBAR(n, nodo(E::Binaria{std::move(izq), op, std::move(der)}));
            izq = std::move(n);
        }
        return izq;
    }
    ResE parsear_unario() {
        // Signs are read in a loop; the tree of negations is built afterwards.
        std::size_t negaciones = 0;
        for (;;) {
            if (consumir(C::Menos)) ++negaciones;
            else if (!consumir(C::Mas)) break;
            if (negaciones > kAlturaMaximaExpresion) return demasiado_anidada();
        }
        auto e = parsear_primario();
        if (!e || negaciones == 0) return e;
        return negar(std::move(*e), negaciones);
    }
    [[gnu::noinline]] ResE negar(E e, std::size_t veces) {
        for (std::size_t i = 0; i < veces; ++i) {
            SQL_PROBAR(n, nodo(E::Unaria{OperadorUnarioSql::Negativo, std::move(e)}));
            e = std::move(n);
        }
        return e;
    }
    [[gnu::noinline]] ResE columna_tras_nombre(std::string primero) {
        if (consumir(C::Punto)) {
            SQL_PROBAR(nombre, esperar_identificador());
            return nodo(E::Columna{std::move(primero), std::move(nombre)});
        }
        return nodo(E::Columna{std::nullopt, std::move(primero)});
    }
    [[gnu::noinline]] ResE inesperada() const {
        return std::unexpected("Expresión SQL inesperada o incompleta en posición " +
                               posicion_texto(posicion_error()) + ".");
    }
    [[gnu::noinline]] ResE parsear_primario() {
        const TokenSql* t = actual();
        if (!t) return inesperada();
        switch (t->tipo.clase) {
            case C::ParentesisAbre: ++pos_; return entre_parentesis();
            case C::Identificador: return primario_palabra();
            case C::IdentificadorDelimitado: {
                ++pos_;
                return columna_tras_nombre(t->tipo.texto);
            }
            case C::Cadena: ++pos_; return nodo(E::Literal{ValorCelda::texto(t->tipo.texto)});
            case C::Numero: ++pos_; return nodo(E::Literal{ValorCelda::numero(t->tipo.numero)});
            default: return inesperada();
        }
    }
    [[gnu::noinline]] ResE entre_parentesis() {
        auto e = parsear_expresion();
        if (e && !consumir(C::ParentesisCierra)) return std::unexpected(esperar(C::ParentesisCierra, "')'").error());
        return e;
    }
    [[gnu::noinline]] ResE primario_palabra() {
        const std::string palabra = palabra_actual();
        if (palabra == "FALSE" || palabra == "TRUE") {
            ++pos_;
            return nodo(E::Literal{ValorCelda::booleano(palabra == "TRUE")});
        }
        if (palabra == "NULL") {
            ++pos_;
            return nodo(E::Literal{ValorCelda::vacia()});
        }
        if (palabra == "CASE") {
            ++pos_;
            return parsear_caso();
        }
        std::string nombre = tokens_[pos_++].tipo.texto;
        if (consumir(C::ParentesisAbre)) return parsear_llamada(tabro::a_mayusculas_ascii(nombre));
        return columna_tras_nombre(std::move(nombre));
    }
    [[gnu::noinline]] ResE parsear_llamada(std::string nombre) {
        E::Funcion f;
        f.nombre = std::move(nombre);
        if (consumir(C::ParentesisCierra)) return nodo(std::move(f));
        if (consumir(C::Asterisco)) {
            SQL_EXIGIR(esperar(C::ParentesisCierra, "')' después de '*'"));
            f.asterisco = true;
            return nodo(std::move(f));
        }
        f.distinto = consumir_palabra("DISTINCT");
        do {
            SQL_PROBAR(arg, parsear_expresion());
            f.argumentos.push_back(std::move(arg));
        } while (consumir(C::Coma));
        SQL_EXIGIR(esperar(C::ParentesisCierra, "')' en llamada a función"));
        return nodo(std::move(f));
    }
    [[gnu::noinline]] ResE parsear_caso() {
        E::Caso c;
        if (!es_palabra("WHEN")) {
            SQL_PROBAR(op, parsear_expresion());
            c.operando.emplace(std::move(op));
        }
        while (consumir_palabra("WHEN")) {
            SQL_PROBAR(cuando, parsear_expresion());
            SQL_EXIGIR(esperar_palabra("THEN"));
            SQL_PROBAR(entonces, parsear_expresion());
            c.ramas.push_back({std::move(cuando), std::move(entonces)});
        }
        if (c.ramas.empty()) return std::unexpected("CASE requiere al menos una rama WHEN ... THEN ...");
        if (consumir_palabra("ELSE")) {
            SQL_PROBAR(sino, parsear_expresion());
            c.sino.emplace(std::move(sino));
        }
        SQL_EXIGIR(esperar_palabra("END"));
        return nodo(std::move(c));
    }

    Res<SentenciaSql> parsear_crear();
    Res<SentenciaSql> parsear_insertar();
    Res<SentenciaSql> parsear_actualizar();

    const std::vector<TokenSql>& tokens_;
    std::size_t pos_ = 0;
    int profundidad_ = 0;
};

// ---- statements ---------------------------------------------------------------------

TipoColumna tipo_de_palabra(std::string_view w) {
    struct Entrada {
        TipoColumna tipo;
        std::array<std::string_view, 12> palabras;
    };
    static const Entrada kTabla[] = {
        {TipoColumna::Texto, {"TEXT", "CHAR", "CLOB", "TEXTO", "STRING", "VARCHAR", "NVARCHAR"}},
        {TipoColumna::Numero,
         {"INT", "REAL", "FLOAT", "BIGINT", "DOUBLE", "NUMBER", "NUMERO", "INTEGER", "TINYINT", "NUMERIC",
          "DECIMAL", "SMALLINT"}},
        {TipoColumna::Moneda, {"MONEY", "MONEDA", "CURRENCY"}},
        {TipoColumna::Porcentaje, {"PERCENT", "PORCENTAJE"}},
        {TipoColumna::Fecha, {"DATE", "FECHA", "DATETIME", "TIMESTAMP"}},
        {TipoColumna::Booleano, {"BIT", "BOOL", "BOOLEAN", "BOOLEANO"}},
    };
    for (const auto& e : kTabla)
        for (auto p : e.palabras)
            if (!p.empty() && p == w) return e.tipo;
    return TipoColumna::Automatico;
}

bool es_una_de(std::string_view w, std::initializer_list<std::string_view> lista) {
    return std::find(lista.begin(), lista.end(), w) != lista.end();
}

Res<DefinicionColumnaSql> AnalizadorSql::parsear_definicion_columna() {
    DefinicionColumnaSql d;
    SQL_PROBAR(nombre, esperar_identificador());
    d.nombre = std::move(nombre);
    if (es(C::Identificador)) {
        const std::string w = palabra_actual();
        if (!es_una_de(w, {"NOT", "NULL", "CHECK", "UNIQUE", "PRIMARY", "DEFAULT"})) {
            ++pos_;
            d.tipo = tipo_de_palabra(w);
            if (consumir(C::ParentesisAbre)) {
                while (!al_final() && !consumir(C::ParentesisCierra)) ++pos_;
            }
        }
    }
    while (es(C::Identificador)) {
        const std::string w = palabra_actual();
        if (!es_una_de(w, {"KEY", "NOT", "NULL", "CHECK", "UNIQUE", "PRIMARY", "DEFAULT", "COLLATE", "REFERENCES",
                           "AUTOINCREMENT", "AUTO_INCREMENT"}))
            break;
        ++pos_;
        if (w == "DEFAULT" && !al_final() && !es(C::Coma) && !es(C::PuntoYComa) && !es(C::ParentesisAbre) &&
            !es(C::ParentesisCierra))
            ++pos_;
        if (consumir(C::ParentesisAbre)) {
            std::size_t nivel = 1;
            while (!al_final() && nivel > 0) {
                if (es(C::ParentesisAbre)) ++nivel;
                else if (es(C::ParentesisCierra)) --nivel;
                ++pos_;
            }
        }
    }
    return d;
}

Res<std::optional<std::string>> AnalizadorSql::parsear_alias() {
    if (consumir_palabra("AS")) {
        SQL_PROBAR(n, esperar_identificador());
        return std::optional<std::string>(std::move(n));
    }
    if (es(C::IdentificadorDelimitado)) return std::optional<std::string>(tokens_[pos_++].tipo.texto);
    if (es(C::Identificador)) {
        if (!es_una_de(palabra_actual(), {"ON",    "SET",   "END",   "FROM",  "LEFT",   "JOIN",   "INTO",   "WHEN",
                                          "THEN",  "ELSE",  "WHERE", "INNER", "RIGHT",  "OUTER",  "GROUP",  "ORDER",
                                          "LIMIT", "UNION", "HAVING", "OFFSET", "VALUES", "SELECT"}))
            return std::optional<std::string>(tokens_[pos_++].tipo.texto);
    }
    return std::optional<std::string>();
}

Res<std::uint64_t> AnalizadorSql::esperar_entero_no_negativo() {
    if (es(C::Numero)) {
        const double v = tokens_[pos_].tipo.numero;
        if (v >= 0 && v == std::floor(v)) {
            ++pos_;
            return tabro::a_natural_saturado(v);
        }
    }
    return std::unexpected("Se esperaba un número entero no negativo en posición " +
                           posicion_texto(posicion_error()) + ".");
}

Res<ConsultaSelect> AnalizadorSql::parsear_select() {
    ConsultaSelect q;
    SQL_EXIGIR(esperar_palabra("SELECT"));
    q.distinto = consumir_palabra("DISTINCT");
    do {
        if (consumir(C::Asterisco)) {
            q.columnas.push_back({ElementoSelect::Todas{}});
        } else if ((es(C::Identificador) || es(C::IdentificadorDelimitado)) && pos_ + 2 < tokens_.size() + 0 &&
                   tokens_[pos_ + 1].tipo.clase == C::Punto && tokens_[pos_ + 2].tipo.clase == C::Asterisco) {
            q.columnas.push_back({ElementoSelect::TodasDeTabla{tokens_[pos_].tipo.texto}});
            pos_ += 3;
        } else {
            SQL_PROBAR(e, parsear_expresion());
            SQL_PROBAR(alias, parsear_alias());
            q.columnas.push_back({ElementoSelect::Expresion{std::move(e), std::move(alias)}});
        }
    } while (consumir(C::Coma));
    if (consumir_palabra("FROM")) {
        SQL_PROBAR(tabla, esperar_identificador());
        SQL_PROBAR(alias, parsear_alias());
        q.desde = TablaConAlias{std::move(tabla), std::move(alias)};
    }
    for (;;) {
        TipoJoin tipo;
        if (consumir_palabra("JOIN")) {
            tipo = TipoJoin::Inner;
        } else if (consumir_palabra("INNER")) {
            tipo = TipoJoin::Inner;
            SQL_EXIGIR(esperar_palabra("JOIN"));
        } else if (consumir_palabra("LEFT")) {
            tipo = TipoJoin::Left;
            consumir_palabra("OUTER");
            SQL_EXIGIR(esperar_palabra("JOIN"));
        } else if (consumir_palabra("RIGHT")) {
            tipo = TipoJoin::Right;
            consumir_palabra("OUTER");
            SQL_EXIGIR(esperar_palabra("JOIN"));
        } else {
            break;
        }
        SQL_PROBAR(tabla, esperar_identificador());
        SQL_PROBAR(alias, parsear_alias());
        SQL_EXIGIR(esperar_palabra("ON"));
        SQL_PROBAR(cond, parsear_expresion());
        q.joins.push_back({tipo, std::move(tabla), std::move(alias), std::move(cond)});
    }
    if (consumir_palabra("WHERE")) {
        SQL_PROBAR(e, parsear_expresion());
        q.donde = std::move(e);
    }
    if (consumir_palabra("GROUP")) {
        SQL_EXIGIR(esperar_palabra("BY"));
        do {
            SQL_PROBAR(e, parsear_expresion());
            q.agrupar_por.push_back(std::move(e));
        } while (consumir(C::Coma));
    }
    if (consumir_palabra("HAVING")) {
        SQL_PROBAR(e, parsear_expresion());
        q.having = std::move(e);
    }
    if (consumir_palabra("ORDER")) {
        SQL_EXIGIR(esperar_palabra("BY"));
        do {
            SQL_PROBAR(e, parsear_expresion());
            bool desc = false;
            if (!consumir_palabra("ASC")) desc = consumir_palabra("DESC");
            q.ordenar_por.push_back({std::move(e), desc});
        } while (consumir(C::Coma));
    }
    if (consumir_palabra("LIMIT")) {
        SQL_PROBAR(n, esperar_entero_no_negativo());
        q.limite = n;
    }
    if (consumir_palabra("OFFSET")) {
        SQL_PROBAR(n, esperar_entero_no_negativo());
        q.desplazamiento = n;
    }
    return q;
}

Res<SentenciaSql> AnalizadorSql::parsear_crear() {
    SQL_EXIGIR(esperar_palabra("TABLE"));
    bool si_no_existe = false;
    if (consumir_palabra("IF")) {
        SQL_EXIGIR(esperar_palabra("NOT"));
        SQL_EXIGIR(esperar_palabra("EXISTS"));
        si_no_existe = true;
    }
    SQL_PROBAR(nombre, esperar_identificador());
    if (es_palabra("AS")) {
        ++pos_;
        SQL_PROBAR(q, parsear_select());
        return SentenciaSql{SentenciaSql::CrearTablaDesdeSelect{std::move(nombre), std::move(q), si_no_existe}};
    }
    SQL_EXIGIR(esperar(C::ParentesisAbre, "'('"));
    std::vector<DefinicionColumnaSql> columnas;
    for (;;) {
        if (al_final()) return std::unexpected("Falta ')' al cerrar definición de CREATE TABLE.");
        if (consumir(C::ParentesisCierra)) break;
        if (es(C::Identificador) && es_una_de(palabra_actual(), {"CHECK", "UNIQUE", "FOREIGN", "PRIMARY", "CONSTRAINT"})) {
            std::size_t nivel = 0;
            while (!al_final()) {
                if (nivel == 0 && es(C::Coma)) {
                    ++pos_;
                    break;
                }
                if (nivel == 0 && (es(C::ParentesisCierra) || es(C::PuntoYComa))) break;
                if (es(C::ParentesisAbre)) ++nivel;
                else if (es(C::ParentesisCierra)) --nivel;
                ++pos_;
            }
            continue;
        }
        SQL_PROBAR(def, parsear_definicion_columna());
        columnas.push_back(std::move(def));
        consumir(C::Coma);
    }
    if (columnas.empty()) return std::unexpected("CREATE TABLE debe definir al menos una columna.");
    return SentenciaSql{SentenciaSql::CrearTabla{std::move(nombre), std::move(columnas), si_no_existe}};
}

Res<SentenciaSql> AnalizadorSql::parsear_insertar() {
    SQL_EXIGIR(esperar_palabra("INTO"));
    SentenciaSql::Insertar ins;
    SQL_PROBAR(tabla, esperar_identificador());
    ins.tabla = std::move(tabla);
    if (consumir(C::ParentesisAbre)) {
        do {
            SQL_PROBAR(c, esperar_identificador());
            ins.columnas.push_back(std::move(c));
        } while (consumir(C::Coma));
        SQL_EXIGIR(esperar(C::ParentesisCierra, "')'"));
    }
    SQL_EXIGIR(esperar_palabra("VALUES"));
    do {
        SQL_EXIGIR(esperar(C::ParentesisAbre, "'(' en VALUES"));
        std::vector<ExpresionSql> fila;
        if (!es(C::ParentesisCierra)) {
            do {
                SQL_PROBAR(e, parsear_expresion());
                fila.push_back(std::move(e));
            } while (consumir(C::Coma));
        }
        SQL_EXIGIR(esperar(C::ParentesisCierra, "')' en VALUES"));
        ins.filas.push_back(std::move(fila));
    } while (consumir(C::Coma));
    return SentenciaSql{std::move(ins)};
}

Res<SentenciaSql> AnalizadorSql::parsear_actualizar() {
    SentenciaSql::Actualizar up;
    SQL_PROBAR(tabla, esperar_identificador());
    up.tabla = std::move(tabla);
    SQL_EXIGIR(esperar_palabra("SET"));
    do {
        SQL_PROBAR(col, esperar_identificador());
        SQL_EXIGIR(esperar(C::Igual, "'='"));
        SQL_PROBAR(e, parsear_expresion());
        up.asignaciones.emplace_back(std::move(col), std::move(e));
    } while (consumir(C::Coma));
    if (consumir_palabra("WHERE")) {
        SQL_PROBAR(e, parsear_expresion());
        up.donde = std::move(e);
    }
    return SentenciaSql{std::move(up)};
}

Res<std::vector<SentenciaSql>> AnalizadorSql::parsear_script() {
    std::vector<SentenciaSql> sentencias;
    for (;;) {
        while (consumir(C::PuntoYComa)) {
        }
        if (al_final()) break;
        const std::string w = palabra_actual();
        if (w == "SELECT") {
            SQL_PROBAR(q, parsear_select());
            sentencias.push_back({SentenciaSql::Seleccionar{std::move(q)}});
        } else if (w == "CREATE") {
            ++pos_;
            SQL_PROBAR(s, parsear_crear());
            sentencias.push_back(std::move(s));
        } else if (w == "DROP") {
            ++pos_;
            SQL_EXIGIR(esperar_palabra("TABLE"));
            bool si_existe = false;
            if (consumir_palabra("IF")) {
                SQL_EXIGIR(esperar_palabra("EXISTS"));
                si_existe = true;
            }
            SQL_PROBAR(nombre, esperar_identificador());
            sentencias.push_back({SentenciaSql::EliminarTabla{std::move(nombre), si_existe}});
        } else if (w == "ALTER") {
            ++pos_;
            SQL_EXIGIR(esperar_palabra("TABLE"));
            SQL_PROBAR(tabla, esperar_identificador());
            SQL_EXIGIR(esperar_palabra("ADD"));
            consumir_palabra("COLUMN");
            SQL_PROBAR(def, parsear_definicion_columna());
            sentencias.push_back({SentenciaSql::AgregarColumna{std::move(tabla), std::move(def)}});
        } else if (w == "INSERT") {
            ++pos_;
            SQL_PROBAR(s, parsear_insertar());
            sentencias.push_back(std::move(s));
        } else if (w == "UPDATE") {
            ++pos_;
            SQL_PROBAR(s, parsear_actualizar());
            sentencias.push_back(std::move(s));
        } else if (w == "DELETE") {
            ++pos_;
            consumir_palabra("FROM");
            SQL_PROBAR(tabla, esperar_identificador());
            SentenciaSql::EliminarFilas del{std::move(tabla), std::nullopt};
            if (consumir_palabra("WHERE")) {
                SQL_PROBAR(e, parsear_expresion());
                del.donde = std::move(e);
            }
            sentencias.push_back({std::move(del)});
        } else if (w == "SHOW") {
            ++pos_;
            SQL_EXIGIR(esperar_palabra("TABLES"));
            sentencias.push_back({SentenciaSql::MostrarTablas{}});
        } else if (w == "DESCRIBE" || w == "DESC") {
            ++pos_;
            SQL_PROBAR(tabla, esperar_identificador());
            sentencias.push_back({SentenciaSql::Describir{std::move(tabla)}});
        } else {
            return std::unexpected("Sentencia SQL no reconocida en posición " + posicion_texto(posicion_error()) +
                                   " (usa SELECT, CREATE TABLE, INSERT, UPDATE, DELETE, ALTER TABLE, DROP TABLE, "
                                   "SHOW TABLES o DESCRIBE).");
        }
    }
    if (sentencias.empty()) return std::unexpected("Escribe al menos una sentencia SQL válida antes de ejecutar.");
    return sentencias;
}

}  // namespace

std::expected<std::vector<SentenciaSql>, std::string> parsear_sql(std::string_view texto) {
    auto tokens = tokenizar_sql(texto);
    if (!tokens) return std::unexpected(std::move(tokens.error()));
    AnalizadorSql a(*tokens);
    return a.parsear_script();
}

std::expected<ExpresionSql, std::string> parsear_expresion_sql(std::string_view texto) {
    auto tokens = tokenizar_sql(texto);
    if (!tokens) return std::unexpected(std::move(tokens.error()));
    AnalizadorSql a(*tokens);
    auto e = a.parsear_expresion();
    if (e && !a.al_final())
        return std::unexpected("Expresión SQL inesperada o incompleta en posición " +
                               posicion_texto(a.posicion_error()) + ".");
    return e;
}

}  // namespace sulko

#undef SQL_EXIGIR
#undef SQL_PROBAR
