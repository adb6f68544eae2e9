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

#include "sql_lector.hpp"

#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

namespace sulko {

namespace {

// A node's height: one level more than its tallest child.
std::uint32_t altura_sobre_hijos(const ExpresionSql::Nodo& n) {
    // Starting from zero gives a leaf height 1. The heights stored in the children are used, so
    // the cost depends on the direct children and not on the size of the subtree.
    std::uint32_t hijos = 0;
    por_cada_hijo(n, [&](const ExpresionSql& e) { hijos = std::max(hijos, e.altura); });
    return hijos + 1;
}

}  // namespace

ExpresionSql ExpresionSql::de(Nodo n) {
    // Measured before n is moved from. No limit is applied here; the parser's own nodo is the one
    // that refuses a tree that is too tall.
    const std::uint32_t altura = altura_sobre_hijos(n);
    return ExpresionSql{std::move(n), altura};
}

namespace {

// Evaluates a Res, returns its error from the enclosing function, or else declares `var` with the
// value moved out. It expands to several statements and two names, so it needs a braced block and
// a name not yet used in that scope.
#define SQL_PROBAR(var, expr)                                          \
    auto var##_r = (expr);                                             \
    if (!var##_r) return std::unexpected(std::move(var##_r.error())); \
    auto var = std::move(*var##_r)

// The same early return for a result whose value is not needed. The do-while makes it a single
// statement, and r_ stays local to it, so it can be repeated within one block.
#define SQL_EXIGIR(expr)                                   \
    do {                                                   \
        auto r_ = (expr);                                  \
        if (!r_) return std::unexpected(std::move(r_.error())); \
    } while (0)

using C = ClaseTokenSql;
using E = ExpresionSql;
// Results carry either a value or a message. Nada is for steps with nothing to give: they return
// true, and a failure is the error and not a false.
template <class T>
using Res = std::expected<T, std::string>;
using ResE = Res<ExpresionSql>;
using Nada = Res<bool>;

// Parentheses, NOT, CASE and function calls inside one another.
constexpr int kProfundidadMaxima = 400;

std::string posicion_texto(std::size_t p) { return std::to_string(p); }

// Reads tokens through a small ring buffer filled by ver() and emptied by avanzar(). Routines
// consume what they recognize and return a message at the first failure; parsing then stops, with
// no recovery or backtracking. An object serves one parse, whose result goes out through
// terminar().
class AnalizadorSql {
public:
    explicit AnalizadorSql(std::string_view texto) : lector_(texto) {}

    bool al_final() { return ver() == nullptr; }
    // At the end there is no current token, so errors point at the last one read, or at 0 when
    // there was none.
    std::size_t posicion_error() {
        if (const TokenSql* t = ver()) return t->posicion;
        return ultima_posicion_;
    }
    const TokenSql* actual() { return ver(); }
    bool es(C clase) {
        const TokenSql* t = ver();
        return t && t->tipo.clase == clase;
    }

    bool consumir(C clase) {
        if (!es(clase)) return false;
        avanzar();
        return true;
    }

    // Keywords are identifiers compared without ASCII case, so a delimited "select" does not count
    // as one. `adelante` looks further ahead without consuming, within the window's size.
    bool es_palabra(std::string_view k, std::size_t adelante = 0) {
        const TokenSql* t = ver(adelante);
        return t && t->tipo.clase == C::Identificador && tabro::iguales_sin_mayusculas_ascii(t->tipo.texto, k);
    }
    bool consumir_palabra(std::string_view k) {
        if (!es_palabra(k)) return false;
        avanzar();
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
    // Keywords are not excluded: where a name is required, a bare word such as order is taken as
    // one.
    [[gnu::noinline]] Res<std::string> esperar_identificador() {
        if (es(C::Identificador) || es(C::IdentificadorDelimitado)) return tomar_texto();
        return std::unexpected("Se esperaba un identificador en posición " + posicion_texto(posicion_error()) +
                               ".");
    }
    // Upper-cased text of the current bare word, or empty.
    std::string palabra_actual() {
        // Empty for a delimited name as well, so comparing the result with keywords fails for it
        // as it does at the end.
        return es(C::Identificador) ? tabro::a_mayusculas_ascii(ver()->tipo.texto) : std::string();
    }

    // What an entry point gives once it has parsed: the lexer's fault, if the script has one,
    // before any result or fault of the parser, so the tokens the parser did not ask for are
    // read for it.
    template <class T>
    Res<T> terminar(Res<T> r) {
        while (ver()) avanzar();
        // A lexer fault looks like the end of the script to the parser, so a parse may have
        // succeeded on what came before it. In "SELECT 1; 'abc" the SELECT is complete, yet the
        // unclosed string is what gets reported.
        if (fallo_lexico_) return std::unexpected(std::move(*fallo_lexico_));
        return r;
    }

    // ---- expressions ----

    ResE parsear_expresion() {
        // The outermost expression counts as level 1, so 399 nested parentheses around a column
        // reach level 400 and pass, and one more is refused. The early return leaves the counter
        // raised, which does no harm because the parse ends there.
        if (++profundidad_ > kProfundidadMaxima) return demasiado_anidada();
        auto r = parsear_o();
        --profundidad_;
        return r;
    }

    // ---- statements ----

    // `previstas`: how many statements to make room for at once.
    Res<std::vector<SentenciaSql>> parsear_script(std::size_t previstas);
    // Into `q`, a query as it is default-made.
    Nada parsear_select(ConsultaSelect& q);
    Res<DefinicionColumnaSql> parsear_definicion_columna();
    Res<std::optional<std::string>> parsear_alias();
    Res<std::uint64_t> esperar_entero_no_negativo();

private:
    [[gnu::noinline]] ResE demasiado_anidada() {
        return std::unexpected("Expresión SQL demasiado anidada en posición " + posicion_texto(posicion_error()) +
                               ".");
    }
    // E::de, built in the place of the result.
    ResE nodo(E::Nodo n) {
        // The height has to be read before n is moved into the result. Going through here keeps
        // trees built by the parser within kAlturaMaximaExpresion, so code that walks them
        // recursively has a bound.
        const std::uint32_t altura = altura_sobre_hijos(n);
        if (altura > kAlturaMaximaExpresion) return demasiado_anidada();
        return ResE(std::in_place, std::move(n), altura);
    }

    // `izq op der` on a loop of left-associative operators: a chain of AND, OR, + or ||
    // that this loop is building (`en_cadena`) takes one more operand instead of one more
    // level.
    ResE encadenar(E izq, OperadorBinarioSql op, E der, bool& en_cadena) {
        // These four operators are the ones gathered into a Cadena. With a OR b OR c OR d, the
        // first step builds a Binaria, the second turns it into a Cadena of three and the third
        // appends d.
        const bool encadenable = op == OperadorBinarioSql::Y || op == OperadorBinarioSql::O ||
                                 op == OperadorBinarioSql::Suma || op == OperadorBinarioSql::Concatenar;
        // en_cadena is false on a loop's first step, when izq may come from parentheses. So in (a
        // OR b) OR c the inner OR stays a node of its own, as the left operand of the outer one.
        if (en_cadena && encadenable) {
            if (auto* c = std::get_if<E::Cadena>(&izq.nodo); c && c->operador == op) {
                // Appending bypasses nodo, so the height is updated and checked by hand, before
                // der is moved. A chain of height 2 that receives an operand of height 4 becomes
                // 5; a leaf leaves it as it was.
                izq.altura = std::max(izq.altura, der.altura + 1);
                if (izq.altura > kAlturaMaximaExpresion) return demasiado_anidada();
                c->operandos.push_back(std::move(der));
                return izq;
            }
            // The second operator of the same kind in a row: the two operands are moved out of the
            // pair and join the new one. In a + b - c + d this does not apply, because the node on
            // the left is by then a subtraction, so d starts a new Binaria.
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

    // Each level reads its first operand in a small frame, straight into the place of its
    // result, and continues in a frame of its own only when one of its operators follows:
    // nesting (which mostly runs through first operands) stays cheap in stack, and an
    // operand is not moved from level to level on its way up.
    ResE parsear_o() {
        ResE r = parsear_y();
        if (r && es_palabra("OR")) continuar_o(r);
        return r;
    }
    // izq is both the tree so far and the result. An operand's error replaces it and ends the
    // loop, so the caller can return it without another test.
    [[gnu::noinline]] void continuar_o(ResE& izq) {
        bool en_cadena = false;
        while (consumir_palabra("OR")) {
            ResE der = parsear_y();
            if (!der) {
                izq = std::move(der);
                return;
            }
            izq = encadenar(std::move(*izq), OperadorBinarioSql::O, std::move(*der), en_cadena);
            if (!izq) return;
        }
    }
    // AND is read beneath OR and so binds tighter: a OR b AND c becomes a OR (b AND c).
    ResE parsear_y() {
        ResE r = parsear_no();
        if (r && es_palabra("AND")) continuar_y(r);
        return r;
    }
    [[gnu::noinline]] void continuar_y(ResE& izq) {
        bool en_cadena = false;
        while (consumir_palabra("AND")) {
            ResE der = parsear_no();
            if (!der) {
                izq = std::move(der);
                return;
            }
            izq = encadenar(std::move(*izq), OperadorBinarioSql::Y, std::move(*der), en_cadena);
            if (!izq) return;
        }
    }
    // NOT covers a whole predicate, so NOT a = b means NOT (a = b).
    ResE parsear_no() {
        if (consumir_palabra("NOT")) {
            // This recursion does not pass through parsear_expresion, so it has to count its own
            // levels; a long run of NOT would otherwise escape the limit.
            if (++profundidad_ > kProfundidadMaxima) return demasiado_anidada();
            auto interior = parsear_no();
            --profundidad_;
            if (!interior) return interior;
            return nodo(E::Unaria{OperadorUnarioSql::No, std::move(*interior)});
        }
        return parsear_predicado();
    }
    ResE parsear_predicado() {
        ResE r = parsear_aditivo();
        if (r && actual()) sufijos(r);
        return r;
    }
    // Suffixes apply left to right, each wrapping the whole tree so far.
    [[gnu::noinline]] void sufijos(ResE& arbol) {
        for (;;) {
            const TokenSql* t = actual();
            if (!t) return;
            // Copied because t points into the token window, and its slot may be filled again once
            // the parser moves on.
            const C clase = t->tipo.clase;
            // Relies on the comparison tokens being contiguous in ClaseTokenSql and in the same
            // order as in OperadorBinarioSql, where the offset from Igual picks the operator.
            // Changing either order would silently map one comparison to another.
            if (clase >= C::Igual && clase <= C::MayorIgual) {
                avanzar();
                const auto op = static_cast<OperadorBinarioSql>(static_cast<int>(OperadorBinarioSql::Igual) +
                                                                static_cast<int>(clase) - static_cast<int>(C::Igual));
                // Being in a loop, comparisons associate to the left: a = b = c reads as (a = b) =
                // c.
                arbol = sufijo_comparacion(std::move(*arbol), op);
            } else if (consumir_palabra("IS")) {
                arbol = sufijo_es_nulo(std::move(*arbol));
            } else {
                bool negado = false;
                // NOT is consumed just when IN, BETWEEN or LIKE follows, which takes one token of
                // lookahead. Any other NOT is left in place and ends the suffixes, so the caller
                // decides what to make of it.
                if (es_palabra("NOT") && (es_palabra("IN", 1) || es_palabra("BETWEEN", 1) || es_palabra("LIKE", 1))) {
                    avanzar();
                    negado = true;
                }
                if (consumir_palabra("IN")) arbol = sufijo_en_lista(std::move(*arbol), negado);
                else if (consumir_palabra("LIKE")) arbol = sufijo_like(std::move(*arbol), negado);
                else if (consumir_palabra("BETWEEN")) arbol = sufijo_entre(std::move(*arbol), negado);
                else return;
            }
            if (!arbol) return;
        }
    }
    // The right side is an additive expression, so a < b + 1 compares with the whole sum, while
    // AND and OR stay outside.
    [[gnu::noinline]] ResE sufijo_comparacion(E arbol, OperadorBinarioSql op) {
        SQL_PROBAR(der, parsear_aditivo());
        return nodo(E::Binaria{std::move(arbol), op, std::move(der)});
    }
    [[gnu::noinline]] ResE sufijo_es_nulo(E arbol) {
        const bool negado = consumir_palabra("NOT");
        SQL_EXIGIR(esperar_palabra("NULL"));
        return nodo(E::EsNulo{std::move(arbol), negado});
    }
    // An empty list, IN (), is accepted and gives a node with no elements. The elements are full
    // expressions, so each one counts towards the nesting limit.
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
    // The bounds are read below the level of AND, which leaves that word to separate them: x
    // BETWEEN 1 AND 5 AND y becomes (x BETWEEN 1 AND 5) AND y.
    [[gnu::noinline]] ResE sufijo_entre(E arbol, bool negado) {
        SQL_PROBAR(minimo, parsear_aditivo());
        SQL_EXIGIR(esperar_palabra("AND"));
        SQL_PROBAR(maximo, parsear_aditivo());
        return nodo(E::Entre{std::move(arbol), std::move(minimo), std::move(maximo), negado});
    }
    ResE parsear_aditivo() {
        ResE r = parsear_multiplicativo();
        if (r && (es(C::Mas) || es(C::Menos) || es(C::Concatenar))) continuar_aditivo(r);
        return r;
    }
    // The three operators share one precedence level and apply left to right, so a - b + c is (a -
    // b) + c. Sums and concatenations may still be flattened by encadenar.
    [[gnu::noinline]] void continuar_aditivo(ResE& izq) {
        bool en_cadena = false;
        for (;;) {
            OperadorBinarioSql op;
            if (consumir(C::Mas)) op = OperadorBinarioSql::Suma;
            else if (consumir(C::Menos)) op = OperadorBinarioSql::Resta;
            else if (consumir(C::Concatenar)) op = OperadorBinarioSql::Concatenar;
            else return;
            ResE der = parsear_multiplicativo();
            if (!der) {
                izq = std::move(der);
                return;
            }
            izq = encadenar(std::move(*izq), op, std::move(*der), en_cadena);
            if (!izq) return;
        }
    }
    ResE parsear_multiplicativo() {
        ResE r = parsear_unario();
        if (r && (es(C::Asterisco) || es(C::Barra) || es(C::Porcentaje))) continuar_multiplicativo(r);
        return r;
    }
    // Products are not flattened, so each operator adds a level to the left side, and a long
    // enough run of them meets the height limit in nodo.
    [[gnu::noinline]] void continuar_multiplicativo(ResE& izq) {
        for (;;) {
            OperadorBinarioSql op;
            if (consumir(C::Asterisco)) op = OperadorBinarioSql::Multiplicacion;
            else if (consumir(C::Barra)) op = OperadorBinarioSql::Division;
            else if (consumir(C::Porcentaje)) op = OperadorBinarioSql::Modulo;
            else return;
            ResE der = parsear_unario();
            if (!der) {
                izq = std::move(der);
                return;
            }
            izq = nodo(E::Binaria{std::move(*izq), op, std::move(*der)});
            if (!izq) return;
        }
    }
    ResE parsear_unario() {
        // Signs are read in a loop; the tree of negations is built afterwards.
        std::size_t negaciones = 0;
        for (;;) {
            if (consumir(C::Menos)) ++negaciones;
            else if (!consumir(C::Mas)) break;
            // Plus signs are dropped and minus signs counted, so - + - x gives two negations.
            // Testing inside the loop refuses a hopeless run early, before an operand is read or a
            // node built.
            if (negaciones > kAlturaMaximaExpresion) return demasiado_anidada();
        }
        ResE e = parsear_primario();
        if (e && negaciones > 0) negar(e, negaciones);
        return e;
    }
    // Wraps from the inside out, one level per sign, and stops at the first refusal: an operand
    // that is already tall may pass the limit before all the signs are applied.
    [[gnu::noinline]] void negar(ResE& e, std::size_t veces) {
        for (std::size_t i = 0; i < veces && e; ++i) e = nodo(E::Unaria{OperadorUnarioSql::Negativo, std::move(*e)});
    }
    // `primero` is the table when a point follows and the column itself otherwise, so t.a has a
    // table part and a has none.
    [[gnu::noinline]] ResE columna_tras_nombre(std::string primero) {
        if (consumir(C::Punto)) {
            SQL_PROBAR(nombre, esperar_identificador());
            return nodo(E::Columna{std::move(primero), std::move(nombre)});
        }
        return nodo(E::Columna{std::nullopt, std::move(primero)});
    }
    [[gnu::noinline]] ResE inesperada() {
        return std::unexpected("Expresión SQL inesperada o incompleta en posición " +
                               posicion_texto(posicion_error()) + ".");
    }
    [[gnu::noinline]] ResE parsear_primario() {
        const TokenSql* t = actual();
        if (!t) return inesperada();
        switch (t->tipo.clase) {
            case C::ParentesisAbre: avanzar(); return entre_parentesis();
            case C::Identificador: return primario_palabra();
            // A delimited name goes straight to being a column: "NULL" in double quotes is not the
            // literal, and a parenthesis after such a name does not make a call.
            case C::IdentificadorDelimitado: return columna_tras_nombre(tomar_texto());
            case C::Cadena: return nodo(E::Literal{ValorCelda::texto(tomar_texto())});
            case C::Numero: {
                // The number is copied before avanzar(), after which t no longer refers to a token
                // the parser owns.
                const double n = t->tipo.numero;
                avanzar();
                return nodo(E::Literal{ValorCelda::numero(n)});
            }
            default: return inesperada();
        }
    }
    [[gnu::noinline]] ResE entre_parentesis() {
        ResE e = parsear_expresion();
        // esperar() runs after consumir() has failed on the same token, so it is certain to hold
        // an error; it is called for its message.
        if (e && !consumir(C::ParentesisCierra)) e = std::unexpected(esperar(C::ParentesisCierra, "')'").error());
        return e;
    }
    [[gnu::noinline]] ResE primario_palabra() {
        // TRUE, FALSE, NULL and CASE are recognized before anything else, so columns with those
        // names have to be delimited. The remaining keywords are ordinary names here, which is how
        // LEFT(x, 2) can be a function although LEFT also begins a join.
        const std::string palabra = palabra_actual();
        if (palabra == "FALSE" || palabra == "TRUE") {
            avanzar();
            return nodo(E::Literal{ValorCelda::booleano(palabra == "TRUE")});
        }
        if (palabra == "NULL") {
            avanzar();
            return nodo(E::Literal{ValorCelda::vacia()});
        }
        if (palabra == "CASE") {
            avanzar();
            return parsear_caso();
        }
        std::string nombre = tomar_texto();
        // The upper-cased name is what the function table compares exactly, so sum( and SUM( reach
        // the same entry. A column keeps the case it was written in.
        if (consumir(C::ParentesisAbre)) return parsear_llamada(tabro::a_mayusculas_ascii(nombre));
        return columna_tras_nombre(std::move(nombre));
    }
    // Three shapes: no arguments, a lone asterisk, or a list optionally opened by DISTINCT, which
    // applies to the call as a whole. Neither the name nor the number of arguments is checked
    // here.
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
        // Anything but WHEN after CASE is the operand of the form CASE x WHEN 1 THEN ...; without
        // it, the operand stays empty.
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
        // ELSE is optional, and its absence is kept as an empty `sino`, distinct from an explicit
        // ELSE NULL.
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

    // ---- the tokens ahead ----

    // The k-th token from the current one (k < kVentana); null past the last one. Tokens
    // are read from the script only as they are looked at; a lexer fault reads as the end.
    const TokenSql* ver(std::size_t k = 0) {
        // The pointer stays good while further tokens are read, since those go into free slots,
        // but not after the token has been passed. Null means there is no such token, so callers
        // test it before use.
        assert(k < kVentana);
        if (k >= vistos_ && !leer_hasta(k)) return nullptr;
        return &ventana_[(primero_ + k) % kVentana];
    }
    [[gnu::noinline]] bool leer_hasta(std::size_t k) {
        while (vistos_ <= k) {
            // Once the reader has ended or failed it is not asked again, as its contract requires;
            // later calls just report that there is nothing more.
            if (agotado_) return false;
            // The slot after the last token held. With k below kVentana this one is free, and
            // writing over its old token reuses the string's storage.
            TokenSql& t = ventana_[(primero_ + vistos_) % kVentana];
            auto hay = lector_.siguiente(t);
            if (!hay) fallo_lexico_ = std::move(hay.error());
            if (!hay || !*hay) {
                agotado_ = true;
                return false;
            }
            ultima_posicion_ = t.posicion;
            ++vistos_;
        }
        return true;
    }
    // Past the current token, if there is one.
    void avanzar() {
        // Looking first makes sure the slot was filled, and at the end it turns the call into a
        // no-op, so vistos_ cannot go below zero.
        if (!ver()) return;
        primero_ = (primero_ + 1) % kVentana;
        --vistos_;
    }
    // The current token's text, taken as the parser goes past it.
    std::string tomar_texto() {
        // Reads the slot directly, so the caller must already have seen the current token through
        // es() or actual(). The text is moved out first because advancing frees the slot.
        std::string texto = std::move(ventana_[primero_].tipo.texto);
        avanzar();
        return texto;
    }

    static constexpr std::size_t kVentana = 4;  // the parser looks two tokens past the current one

    interno::LectorTokens lector_;
    std::array<TokenSql, kVentana> ventana_;
    std::size_t primero_ = 0;  // the current token's place in ventana_
    std::size_t vistos_ = 0;   // tokens read from the current one on
    bool agotado_ = false;     // the reader is at the end of the script or at a fault
    // The reader's message when it stopped at a fault; terminar() hands it over in place of
    // whatever the parser concluded.
    std::optional<std::string> fallo_lexico_;
    std::size_t ultima_posicion_ = 0;  // of the last token read
    // Open levels of expressions and NOT, checked against kProfundidadMaxima.
    int profundidad_ = 0;
};

// ---- statements ---------------------------------------------------------------------

TipoColumna tipo_de_palabra(std::string_view w) {
    // The array has the length of the longest row, the numeric one, which fills all 12 places;
    // another word there needs a larger array. Shorter rows are padded with empty views, which the
    // search skips.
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
    // An unknown type word is not an error: BLOB, for instance, gives Automatico.
    return TipoColumna::Automatico;
}

bool es_una_de(std::string_view w, std::initializer_list<std::string_view> lista) {
    return std::find(lista.begin(), lista.end(), w) != lista.end();
}

// Reads a name, an optional type and optional constraints. The constraints are passed over without
// being recorded: the definition returned holds just the name and the type.
Res<DefinicionColumnaSql> AnalizadorSql::parsear_definicion_columna() {
    DefinicionColumnaSql d;
    SQL_PROBAR(nombre, esperar_identificador());
    d.nombre = std::move(nombre);
    if (es(C::Identificador)) {
        const std::string w = palabra_actual();
        // A constraint word here means that the type was left out, as in id PRIMARY KEY; taking it
        // as the type would lose the constraint's start.
        if (!es_una_de(w, {"NOT", "NULL", "CHECK", "UNIQUE", "PRIMARY", "DEFAULT"})) {
            avanzar();
            d.tipo = tipo_de_palabra(w);
            // Length and precision are skipped, so DECIMAL(10, 2) is simply a Numero. The test for
            // the end stops the loop when the parenthesis is not closed.
            if (consumir(C::ParentesisAbre)) {
                while (!al_final() && !consumir(C::ParentesisCierra)) avanzar();
            }
        }
    }
    while (es(C::Identificador)) {
        const std::string w = palabra_actual();
        if (!es_una_de(w, {"KEY", "NOT", "NULL", "CHECK", "UNIQUE", "PRIMARY", "DEFAULT", "COLLATE", "REFERENCES",
                           "AUTOINCREMENT", "AUTO_INCREMENT"}))
            break;
        avanzar();
        // The default's value is dropped as well, as with the 0 of DEFAULT 0. A parenthesis is
        // left for the balanced skip below, and a comma or closing parenthesis for the caller,
        // which needs it to end the column.
        if (w == "DEFAULT" && !al_final() && !es(C::Coma) && !es(C::PuntoYComa) && !es(C::ParentesisAbre) &&
            !es(C::ParentesisCierra))
            avanzar();
        if (consumir(C::ParentesisAbre)) {
            // Counting levels lets CHECK (a > (b + 1)) end at its own parenthesis and not at the
            // inner one. The level drops before the token is passed, so the last parenthesis is
            // consumed too.
            std::size_t nivel = 1;
            while (!al_final() && nivel > 0) {
                if (es(C::ParentesisAbre)) ++nivel;
                else if (es(C::ParentesisCierra)) --nivel;
                avanzar();
            }
        }
    }
    return d;
}

// After AS any identifier will do. Without it, a bare word is an alias unless it is one of the
// words that may continue the query.
Res<std::optional<std::string>> AnalizadorSql::parsear_alias() {
    if (consumir_palabra("AS")) {
        SQL_PROBAR(n, esperar_identificador());
        return std::optional<std::string>(std::move(n));
    }
    if (es(C::IdentificadorDelimitado)) return std::optional<std::string>(tomar_texto());
    if (es(C::Identificador)) {
        // Without this list, SELECT a FROM t would read FROM as the alias of a. A new clause that
        // can follow an expression or a table needs its first word here.
        if (!es_una_de(palabra_actual(), {"ON",    "SET",   "END",   "FROM",  "LEFT",   "JOIN",   "INTO",   "WHEN",
                                          "THEN",  "ELSE",  "WHERE", "INNER", "RIGHT",  "OUTER",  "GROUP",  "ORDER",
                                          "LIMIT", "UNION", "HAVING", "OFFSET", "VALUES", "SELECT"}))
            return std::optional<std::string>(tomar_texto());
    }
    return std::optional<std::string>();
}

Res<std::uint64_t> AnalizadorSql::esperar_entero_no_negativo() {
    if (es(C::Numero)) {
        const double v = ver()->tipo.numero;
        // The test is on the value and not on how it was written, so 10.0 is accepted and 1.5
        // refused. A minus sign is a token of its own, so -1 fails before this. Values too large
        // for the integer saturate.
        if (v >= 0 && v == std::floor(v)) {
            avanzar();
            return tabro::a_natural_saturado(v);
        }
    }
    return std::unexpected("Se esperaba un número entero no negativo en posición " +
                           posicion_texto(posicion_error()) + ".");
}

// Clauses are tried in one fixed order and each is taken if present, so one out of order is left
// unread for the caller to deal with. OFFSET does not need a LIMIT, nor HAVING a GROUP BY.
Nada AnalizadorSql::parsear_select(ConsultaSelect& q) {
    SQL_EXIGIR(esperar_palabra("SELECT"));
    q.distinto = consumir_palabra("DISTINCT");
    q.columnas.reserve(4);
    do {
        if (consumir(C::Asterisco)) {
            q.columnas.push_back({ElementoSelect::Todas{}});
        } else if ((es(C::Identificador) || es(C::IdentificadorDelimitado)) && ver(2) &&
                   ver(1)->tipo.clase == C::Punto && ver(2)->tipo.clase == C::Asterisco) {
            // Recognizing t.* takes three tokens; an ordinary t.a has to go to the expression
            // parser untouched, so nothing is consumed before the asterisk is seen. The two
            // advances then pass the point and the asterisk.
            q.columnas.push_back({ElementoSelect::TodasDeTabla{tomar_texto()}});
            avanzar();
            avanzar();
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
        // Set by each branch that goes on, and the last one leaves the loop. A bare JOIN is an
        // inner one, OUTER is optional after LEFT or RIGHT, and ON is required for all of them.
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
            // Ascending is the default; DESC is looked for just when ASC was not there, so the two
            // cannot both be consumed.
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
    return true;
}

// Starts after CREATE, which parsear_script has consumed. AS after the name means the columns come
// from a query; otherwise a parenthesized list is required.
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
        avanzar();
        ConsultaSelect q;
        SQL_EXIGIR(parsear_select(q));
        return SentenciaSql{SentenciaSql::CrearTablaDesdeSelect{std::move(nombre), std::move(q), si_no_existe}};
    }
    SQL_EXIGIR(esperar(C::ParentesisAbre, "'('"));
    std::vector<DefinicionColumnaSql> columnas;
    for (;;) {
        if (al_final()) return std::unexpected("Falta ')' al cerrar definición de CREATE TABLE.");
        if (consumir(C::ParentesisCierra)) break;
        // A table-level constraint is skipped up to the comma that ends it. A column with one of
        // these names has to be delimited to be read as a column.
        if (es(C::Identificador) && es_una_de(palabra_actual(), {"CHECK", "UNIQUE", "FOREIGN", "PRIMARY", "CONSTRAINT"})) {
            std::size_t nivel = 0;
            while (!al_final()) {
                // A comma counts as the end at level 0 alone, so the one inside PRIMARY KEY (a, b)
                // is passed over.
                if (nivel == 0 && es(C::Coma)) {
                    avanzar();
                    break;
                }
                // The closing parenthesis is left for the outer loop, which ends on it. Stopping
                // here at level 0 also keeps the unsigned level from being decremented below zero.
                if (nivel == 0 && (es(C::ParentesisCierra) || es(C::PuntoYComa))) break;
                if (es(C::ParentesisAbre)) ++nivel;
                else if (es(C::ParentesisCierra)) --nivel;
                avanzar();
            }
            continue;
        }
        SQL_PROBAR(def, parsear_definicion_columna());
        columnas.push_back(std::move(def));
        // The result is ignored, so a comma before the closing parenthesis is accepted.
        consumir(C::Coma);
    }
    // Reached by an empty list and also by one that held nothing but constraints.
    if (columnas.empty()) return std::unexpected("CREATE TABLE debe definir al menos una columna.");
    return SentenciaSql{SentenciaSql::CrearTabla{std::move(nombre), std::move(columnas), si_no_existe}};
}

Res<SentenciaSql> AnalizadorSql::parsear_insertar() {
    SQL_EXIGIR(esperar_palabra("INTO"));
    SentenciaSql::Insertar ins;
    SQL_PROBAR(tabla, esperar_identificador());
    ins.tabla = std::move(tabla);
    // The column list is optional, and ins.columnas stays empty without it. Rows are not compared
    // with it in length here, and an empty row () is accepted.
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
        // The first equals sign is the assignment and what follows is a full expression, so SET a
        // = b = 1 stores the result of comparing b with 1.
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

Res<std::vector<SentenciaSql>> AnalizadorSql::parsear_script(std::size_t previstas) {
    std::vector<SentenciaSql> sentencias;
    sentencias.reserve(previstas);
    for (;;) {
        // Empty statements are skipped, so repeated or leading semicolons do no harm.
        while (consumir(C::PuntoYComa)) {
        }
        if (al_final()) break;
        // Whatever a statement left unread is taken as the start of the next one, which is how
        // stray words are caught: DROP TABLE a b fails at b. A delimited name gives an empty word
        // and falls through to the same error.
        const std::string w = palabra_actual();
        if (w == "SELECT") {
            // Read in its place in the list: a query is large to move.
            sentencias.push_back({SentenciaSql::Seleccionar{}});
            // SELECT has not been consumed, because parsear_select expects it itself. The
            // reference into the list stays good during the call, which adds nothing to the list.
            SQL_EXIGIR(parsear_select(std::get<SentenciaSql::Seleccionar>(sentencias.back().sentencia).consulta));
        } else if (w == "CREATE") {
            avanzar();
            SQL_PROBAR(s, parsear_crear());
            sentencias.push_back(std::move(s));
        } else if (w == "DROP") {
            avanzar();
            SQL_EXIGIR(esperar_palabra("TABLE"));
            bool si_existe = false;
            if (consumir_palabra("IF")) {
                SQL_EXIGIR(esperar_palabra("EXISTS"));
                si_existe = true;
            }
            SQL_PROBAR(nombre, esperar_identificador());
            sentencias.push_back({SentenciaSql::EliminarTabla{std::move(nombre), si_existe}});
        } else if (w == "ALTER") {
            avanzar();
            SQL_EXIGIR(esperar_palabra("TABLE"));
            SQL_PROBAR(tabla, esperar_identificador());
            SQL_EXIGIR(esperar_palabra("ADD"));
            consumir_palabra("COLUMN");
            SQL_PROBAR(def, parsear_definicion_columna());
            sentencias.push_back({SentenciaSql::AgregarColumna{std::move(tabla), std::move(def)}});
        } else if (w == "INSERT") {
            avanzar();
            SQL_PROBAR(s, parsear_insertar());
            sentencias.push_back(std::move(s));
        } else if (w == "UPDATE") {
            avanzar();
            SQL_PROBAR(s, parsear_actualizar());
            sentencias.push_back(std::move(s));
        } else if (w == "DELETE") {
            avanzar();
            consumir_palabra("FROM");
            SQL_PROBAR(tabla, esperar_identificador());
            // The condition starts out absent and stays so without WHERE, which keeps "no
            // condition" distinct from any expression.
            SentenciaSql::EliminarFilas del{std::move(tabla), std::nullopt};
            if (consumir_palabra("WHERE")) {
                SQL_PROBAR(e, parsear_expresion());
                del.donde = std::move(e);
            }
            sentencias.push_back({std::move(del)});
        } else if (w == "SHOW") {
            avanzar();
            SQL_EXIGIR(esperar_palabra("TABLES"));
            sentencias.push_back({SentenciaSql::MostrarTablas{}});
        } else if (w == "DESCRIBE" || w == "DESC") {
            avanzar();
            SQL_PROBAR(tabla, esperar_identificador());
            sentencias.push_back({SentenciaSql::Describir{std::move(tabla)}});
        } else {
            return std::unexpected("Sentencia SQL no reconocida en posición " + posicion_texto(posicion_error()) +
                                   " (usa SELECT, CREATE TABLE, INSERT, UPDATE, DELETE, ALTER TABLE, DROP TABLE, "
                                   "SHOW TABLES o DESCRIBE).");
        }
    }
    // A script of blanks, comments or semicolons alone parses without fault but is refused here,
    // so a successful result holds at least one statement.
    if (sentencias.empty()) return std::unexpected("Escribe al menos una sentencia SQL válida antes de ejecutar.");
    return sentencias;
}

}  // namespace

std::expected<std::vector<SentenciaSql>, std::string> parsear_sql(std::string_view texto) {
    AnalizadorSql a(texto);
    // Room for one statement after each semicolon, up to a bound: a script of many
    // statements is then not moved as its list grows, and one of few takes little room.
    constexpr std::size_t kPrevistasMaximas = 4096;
    // This is an estimate for reserving memory: semicolons inside strings and comments count too,
    // and a wrong guess costs room or a reallocation, not correctness. Two semicolons reserve
    // three places.
    const auto puntos_y_coma = static_cast<std::size_t>(std::count(texto.begin(), texto.end(), ';'));
    return a.terminar(a.parsear_script(std::min(puntos_y_coma + 1, kPrevistasMaximas)));
}

std::expected<ExpresionSql, std::string> parsear_expresion_sql(std::string_view texto) {
    AnalizadorSql a(texto);
    auto e = a.parsear_expresion();
    // The whole text has to be one expression, so "a b" is refused at position 2. A lexer fault
    // looks like the end here and is reported by terminar() instead.
    if (e && !a.al_final())
        e = std::unexpected("Expresión SQL inesperada o incompleta en posición " +
                            posicion_texto(a.posicion_error()) + ".");
    return a.terminar(std::move(e));
}

}  // namespace sulko

#undef SQL_EXIGIR
#undef SQL_PROBAR
