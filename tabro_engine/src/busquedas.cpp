// Lookups into linked tables: INDICE, COINCIDIR, BUSCARX, BUSCARV, EXISTE_EN, CONTAR_EN,
// SUMA_EN and PROMEDIO_EN (with their English names), the linked-tables context and its
// key-index cache.
#include "tabro_engine/busquedas.hpp"
#include "tabro_engine/funciones.hpp"
#include "tabro_engine/funciones_argumentos.hpp"

#include "comunes.hpp"

#include "tabro_core/texto.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tabro {
namespace {

using Tipo = ExpresionFormula::Tipo;

using detalle::celda_o_vacia;
using integradas::invalido;

using Busqueda = FuncionBusqueda;

// Unlike the column aggregates, a lookup may accept a range of argument counts; each method of
// Llamada uses args_.size() to tell the optional forms apart.
constexpr FuncionRegistrada definir_busqueda(std::array<std::string_view, 3> nombres, std::size_t minimo,
                                             std::size_t maximo, std::string_view mensaje, Busqueda cual) {
    return {.nombres = nombres,
            .minimo = minimo,
            .maximo = maximo,
            .mensaje_aridad = mensaje,
            .clase = ClaseFuncion::Busqueda,
            .lectura = LecturaFilas::OtrasFilas,
            .busqueda = cual};
}

// The arity messages name the Spanish function whichever name was used.
constexpr FuncionRegistrada kBusquedas[] = {
    definir_busqueda({"INDICE", "INDEX"}, 2, 3,
                     "INDICE requiere 2 args locales (INDICE([Col], num_fila)) o 3 remotos (INDICE(\"Tabla\", \"Col\", num_fila)).",
                     Busqueda::Indice),
    definir_busqueda({"COINCIDIR", "MATCH"}, 2, 3,
                     "COINCIDIR requiere 2 args locales (COINCIDIR(valor, [Col])) o 3 remotos (COINCIDIR(valor, \"Tabla\", \"ColClave\")).",
                     Busqueda::Coincidir),
    definir_busqueda({"BUSCARX", "XLOOKUP"}, 4, 5,
                     "BUSCARX requiere 4 o 5 argumentos: BUSCARX(valor, \"Tabla\", \"ColClave\", \"ColRetorno\", [si_no_existe]).",
                     Busqueda::BuscarX),
    definir_busqueda({"BUSCARV", "VLOOKUP"}, 3, 4,
                     "BUSCARV requiere 3 o 4 argumentos: BUSCARV(valor, \"Tabla\", num_o_col_retorno, [si_no_existe]).",
                     Busqueda::BuscarV),
    definir_busqueda({"EXISTE_EN", "EXISTS_IN"}, 3, 3,
                     "EXISTE_EN requiere 3 argumentos: EXISTE_EN(valor, \"Tabla\", \"ColClave\").", Busqueda::ExisteEn),
    definir_busqueda({"CONTAR_EN", "COUNT_IN"}, 3, 3,
                     "CONTAR_EN requiere 3 argumentos: CONTAR_EN(valor, \"Tabla\", \"ColClave\").", Busqueda::ContarEn),
    definir_busqueda({"SUMA_EN", "SUM_IN"}, 4, 4,
                     "SUMA_EN requiere 4 argumentos: SUMA_EN(valor, \"Tabla\", \"ColClave\", \"ColSuma\").", Busqueda::SumaEn),
    definir_busqueda({"PROMEDIO_EN", "AVG_IN"}, 4, 4,
                     "PROMEDIO_EN requiere 4 argumentos: PROMEDIO_EN(valor, \"Tabla\", \"ColClave\", \"ColPromedio\").",
                     Busqueda::PromedioEn),
};

// These phrases say which argument was expected. Llamada::nombre hands them to
// nombre_desde_argumento together with the function's name.
constexpr std::string_view kQueTabla = "la tabla enlazada";
constexpr std::string_view kQueObjetivo = "la columna objetivo";
constexpr std::string_view kQueBusquedaLocal = "la columna de búsqueda";
constexpr std::string_view kQueClave = "la columna clave remota";
constexpr std::string_view kQueRetorno = "la columna de retorno";
constexpr std::string_view kQueSuma = "la columna a sumar";
constexpr std::string_view kQuePromedio = "la columna a promediar";

// A linked table and its cache entry, resolved once per query.
struct Resuelta {
    // Borrowed: the table belongs to the shared pointer in the context, and the index to the
    // context's cache. Neither may be used after the context is gone.
    const TablaDatos* tabla;
    const IndiceClave* indice;
};

// Common first step of the queries by key: it finds the table, then takes the index for this alias
// and column from the cache or builds it. The first query pays for reading the column and later
// ones reuse the index.
std::expected<Resuelta, ErrorFormula> resolver_indice(const TablasEnlazadas& enlaces, std::string_view alias,
                                                      std::size_t columna_clave) {
    // The normalized alias is used for both maps, so " Clientes " and "clientes" reach the same
    // table and share one index.
    std::string clave_alias = normalizar_alias(alias);
    const auto it = enlaces.tablas.find(clave_alias);
    // An alias registered with a null table is answered like an unknown one, so the pointer taken
    // below is not null.
    if (it == enlaces.tablas.end() || !it->second) {
        return invalido("La tabla enlazada '" + std::string(alias) + "' no está disponible en el contexto actual.");
    }
    const TablaDatos* tabla = it->second.get();
    // clave_alias is moved from here on; the messages below quote the alias as the caller wrote
    // it.
    std::pair<std::string, std::size_t> clave{std::move(clave_alias), columna_clave};
    // Map nodes never move: a stored index stays where it is until the context is dropped.
    if (const auto hallado = enlaces.indices_clave.find(clave); hallado != enlaces.indices_clave.end()) {
        return Resuelta{tabla, &hallado->second};
    }
    // A failure is returned without being stored, so the next query for the same column tries to
    // index it again.
    auto indice = indexar_columna_clave(*tabla, columna_clave);
    if (!indice) {
        return invalido("No se pudo indexar la columna clave en '" + std::string(alias) +
                        "': " + indice.error().mensaje());
    }
    // The context arrives as const, yet its cache grows here: a query that looks read-only can add
    // an entry.
    const auto [pos, nuevo] = enlaces.indices_clave.try_emplace(std::move(clave), std::move(*indice));
    (void)nuevo;
    return Resuelta{tabla, &pos->second};
}

// An empty optional means that no row has the key. A row that has it but is blank in the requested
// column returns a blank value, and callers rely on the difference to decide whether the fallback
// applies.
std::optional<ValorCelda> primera_celda(const Resuelta& r, const ValorCelda& valor, std::size_t columna) {
    const auto filas = r.indice->filas(valor);
    if (filas.empty()) return std::nullopt;
    return celda_o_vacia(*r.tabla, filas.front(), columna);
}

// cuenta is the number of finite numbers added, not of matching rows: a key found in rows holding
// 10, a text and 20 gives suma 30 and cuenta 2.
SumaYCuenta sumar(const Resuelta& r, const ValorCelda& valor, std::size_t columna) {
    SumaYCuenta s;
    for (const std::size_t fila : r.indice->filas(valor)) {
        const ValorCelda& c = celda_o_vacia(*r.tabla, fila, columna);
        if (c.es_numero() && std::isfinite(c.como_numero())) {
            s.suma += c.como_numero();
            ++s.cuenta;
        }
    }
    return s;
}

// Truncated toward zero and saturated to 64 bits; not-a-number gives 0.
std::int64_t entero_saturado(double x) {
    // Not-a-number fails both limit comparisons below and would reach the cast, whose result is
    // then undefined.
    if (std::isnan(x)) return 0;
    const double t = std::trunc(x);
    // As a double this constant rounds up to 2^63, the first value that does not fit, so >= is
    // needed to keep it away from the cast. The lower limit, -2^63, is exact.
    if (t >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (t <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(t);
}

// ---- One call ---------------------------------------------------------------------------

class Llamada {
public:
    // Keeps views and references to the caller's data, so the object must not outlive the call it
    // evaluates.
    Llamada(std::string_view nombre, std::span<const ExpresionFormula> args, const ContextoEvaluacion& ctx)
        : nombre_(nombre), args_(args), ctx_(ctx), sin_anterior_(ctx) {
        // Arguments are evaluated with this copy, which switches off access to the previous row
        // for them and leaves the caller's context untouched.
        sin_anterior_.permitir_anterior = false;
    }

    // The number of arguments must have been checked before: the methods index args_ directly,
    // without bounds tests. evaluar_busqueda does that check.
    ResultadoFormula evaluar(Busqueda funcion) {
        switch (funcion) {
            case Busqueda::Indice: return indice();
            case Busqueda::Coincidir: return coincidir();
            case Busqueda::BuscarX: return buscarx();
            case Busqueda::BuscarV: return buscarv();
            case Busqueda::ExisteEn:
            case Busqueda::ContarEn: return existe_o_cuenta(funcion == Busqueda::ExisteEn);
            case Busqueda::SumaEn:
            case Busqueda::PromedioEn: return suma_o_promedio(funcion == Busqueda::PromedioEn);
        }
        return ValorCelda::vacia();
    }

private:
    ResultadoFormula valor(std::size_t i) { return evaluar_expresion(args_[i], sin_anterior_); }

    // A literal text needs no evaluation: its trimmed text is the name.
    std::expected<std::string, ErrorFormula> nombre(std::size_t i, std::string_view que) {
        const ExpresionFormula& a = args_[i];
        if (a.tipo == Tipo::Texto) {
            const std::string_view t = recortar(a.texto);
            if (!t.empty()) return std::string(t);
        }
        return nombre_desde_argumento(a, sin_anterior_, nombre_, que);
    }

    // With three arguments it reads a linked table, with two the current one. Names are resolved
    // before the row number is evaluated, so an unknown table or column is reported ahead of a bad
    // row number.
    ResultadoFormula indice() {
        const TablaDatos* tabla = &ctx_.tabla;
        std::size_t columna = 0;
        std::size_t arg_fila = 1;
        if (args_.size() == 3) {
            auto alias = nombre(0, kQueTabla);
            if (!alias) return std::unexpected(std::move(alias.error()));
            auto col = nombre(1, kQueObjetivo);
            if (!col) return std::unexpected(std::move(col.error()));
            auto t = tabla_enlazada_por_alias(ctx_.enlaces, *alias);
            if (!t) return std::unexpected(std::move(t.error()));
            auto c = indice_columna_remota(**t, *alias, *col);
            if (!c) return std::unexpected(std::move(c.error()));
            tabla = *t;
            columna = *c;
            // The alias shifts the row number one place to the right.
            arg_fila = 2;
        } else {
            auto col = nombre(0, kQueObjetivo);
            if (!col) return std::unexpected(std::move(col.error()));
            const auto c = ctx_.tabla.indice_columna(*col);
            if (!c) return std::unexpected(ErrorFormula::columna_no_encontrada(std::move(*col)));
            columna = *c;
        }
        auto v = valor(arg_fila);
        if (!v) return v;
        const auto x = valor_como_numero(*v);
        // A row value that cannot be read as a number gives a blank cell, while a number below 1
        // is an error.
        if (!x) return ValorCelda::vacia();
        // Fractions are dropped before the range test: 2.9 reads row 2, and 0.9 becomes 0 and is
        // rejected.
        const std::int64_t n = entero_saturado(*x);
        if (n < 1) return invalido("INDICE requiere un número de fila >= 1.");
        // Formula rows start at 1 and stored rows at 0, so row 1 reads position 0. As n is at
        // least 1, the value cannot be negative when it becomes unsigned. There is no upper limit
        // here: a row past the end is passed on to celda_o_vacia.
        return celda_o_vacia(*tabla, static_cast<std::uint64_t>(n - 1), columna);
    }

    // Returns the position, counted from 1, of the row holding the value, or a blank cell if there
    // is none. The linked form goes through the key index, the local form compares row by row.
    ResultadoFormula coincidir() {
        auto buscado = valor(0);
        if (!buscado) return buscado;
        if (args_.size() == 3) {
            auto alias = nombre(1, kQueTabla);
            if (!alias) return std::unexpected(std::move(alias.error()));
            auto col = nombre(2, kQueClave);
            if (!col) return std::unexpected(std::move(col.error()));
            auto t = tabla_enlazada_por_alias(ctx_.enlaces, *alias);
            if (!t) return std::unexpected(std::move(t.error()));
            auto c = indice_columna_remota(**t, *alias, *col);
            if (!c) return std::unexpected(std::move(c.error()));
            // *c is a position in the linked table, obtained from *t. posicion_en_enlazada finds
            // the same table again through the alias.
            auto pos = posicion_en_enlazada(ctx_.enlaces, *alias, *c, *buscado);
            if (!pos) return std::unexpected(std::move(pos.error()));
            if (!*pos) return ValorCelda::vacia();
            // The index counts from 0 and the formula from 1, so stored row 0 is returned as 1.
            // That is also the number INDICE expects, which lets the two be combined.
            return ValorCelda::numero(static_cast<double>(**pos) + 1.0);
        }
        auto col = nombre(1, kQueBusquedaLocal);
        if (!col) return std::unexpected(std::move(col.error()));
        const auto c = ctx_.tabla.indice_columna(*col);
        if (!c) return std::unexpected(ErrorFormula::columna_no_encontrada(std::move(*col)));
        const TablaDatos& tabla = ctx_.tabla;
        // The current table has no key index here, so each call reads from the top until the first
        // equal cell. Applied to every row of a long table, the cost grows with the square of its
        // length.
        for (std::size_t fila = 0; fila < tabla.filas.size(); ++fila) {
            if (valores_iguales(*buscado, celda_o_vacia(tabla, fila, *c))) {
                return ValorCelda::numero(static_cast<double>(fila) + 1.0);
            }
        }
        return ValorCelda::vacia();
    }

    // i is the position of the optional last argument. It is evaluated only once the search has
    // found nothing, so an error inside it does not surface for keys that exist.
    ResultadoFormula si_no_existe(std::size_t i) {
        if (args_.size() > i) return valor(i);
        return ValorCelda::vacia();
    }

    // Alias, key column and return column are all resolved before the search, so a misspelled
    // return column is reported even for a key that does not exist.
    ResultadoFormula buscarx() {
        auto buscado = valor(0);
        if (!buscado) return buscado;
        auto alias = nombre(1, kQueTabla);
        if (!alias) return std::unexpected(std::move(alias.error()));
        auto col_clave = nombre(2, kQueClave);
        if (!col_clave) return std::unexpected(std::move(col_clave.error()));
        auto col_retorno = nombre(3, kQueRetorno);
        if (!col_retorno) return std::unexpected(std::move(col_retorno.error()));
        auto t = tabla_enlazada_por_alias(ctx_.enlaces, *alias);
        if (!t) return std::unexpected(std::move(t.error()));
        auto clave = indice_columna_remota(**t, *alias, *col_clave);
        if (!clave) return std::unexpected(std::move(clave.error()));
        auto retorno = indice_columna_remota(**t, *alias, *col_retorno);
        if (!retorno) return std::unexpected(std::move(retorno.error()));
        auto hallado = buscar_en_enlazada(ctx_.enlaces, *alias, *clave, *buscado, *retorno);
        if (!hallado) return std::unexpected(std::move(hallado.error()));
        // A row that was found is returned as it is, even if its cell is blank: the fallback is
        // for missing keys, not for missing values.
        if (*hallado) return std::move(**hallado);
        return si_no_existe(4);
    }

    // The key is searched in the first column of the linked table. The third argument gives the
    // return column in one of three ways: a column reference, a number counted from 1, or a text
    // with the name.
    ResultadoFormula buscarv() {
        auto buscado = valor(0);
        if (!buscado) return buscado;
        auto alias = nombre(1, kQueTabla);
        if (!alias) return std::unexpected(std::move(alias.error()));
        auto t = tabla_enlazada_por_alias(ctx_.enlaces, *alias);
        if (!t) return std::unexpected(std::move(t.error()));
        const TablaDatos& tabla = **t;
        const std::size_t columnas = tabla.columnas();
        // Checked first because the search below uses column 0 as the key, which needs to exist.
        if (columnas == 0) return invalido("La tabla enlazada '" + *alias + "' no tiene columnas.");
        std::size_t retorno = 0;
        // Only the name inside the reference is used, to find a column of the linked table; it is
        // not evaluated as a cell of the current row.
        if (args_[2].tipo == Tipo::Columna) {
            auto c = indice_columna_remota(tabla, *alias, args_[2].texto);
            if (!c) return std::unexpected(std::move(c.error()));
            retorno = *c;
        } else {
            auto v = valor(2);
            if (!v) return v;
            // An infinite or not-a-number value fails this test and is not text either, so it ends
            // in the error at the bottom.
            if (v->es_numero() && std::isfinite(v->como_numero())) {
                const std::int64_t k = entero_saturado(v->como_numero());
                // With 4 columns, 2.9 is cut to 2 and accepted, while 5 is rejected with the range
                // 1..=4. Testing k < 1 first keeps a negative number from turning into a huge
                // unsigned one.
                if (k < 1 || static_cast<std::uint64_t>(k) > columnas) {
                    return invalido("BUSCARV: el índice de columna " + std::to_string(k) +
                                    " está fuera de rango (1..=" + std::to_string(columnas) + ") en '" + *alias +
                                    "'.");
                }
                // From the formula's count to the table's: column 1 is position 0, the key column
                // itself.
                retorno = static_cast<std::size_t>(k - 1);
            } else if (v->es_texto()) {
                // A text is treated as a column name even if it consists of digits; it is not
                // converted to a number.
                auto c = indice_columna_remota(tabla, *alias, recortar(v->como_texto()));
                if (!c) return std::unexpected(std::move(c.error()));
                retorno = *c;
            } else {
                return invalido("BUSCARV requiere un número de columna (>= 1) o un nombre de columna.");
            }
        }
        auto hallado = buscar_en_primera_columna(ctx_.enlaces, *alias, *buscado, retorno);
        if (!hallado) return std::unexpected(std::move(hallado.error()));
        if (*hallado) return std::move(**hallado);
        return si_no_existe(3);
    }

    // Searched value, alias, key column and the table, common to the counting lookups.
    struct Clave {
        ValorCelda buscado;
        std::string alias;
        const TablaDatos* tabla = nullptr;
        std::string columna;
    };

    // Evaluates the first three arguments from left to right and stops at the first error. Table
    // and column are still names at this point; the callers resolve them against the linked
    // tables.
    std::expected<Clave, ErrorFormula> clave_remota() {
        auto buscado = valor(0);
        if (!buscado) return std::unexpected(std::move(buscado.error()));
        auto alias = nombre(1, kQueTabla);
        if (!alias) return std::unexpected(std::move(alias.error()));
        auto col = nombre(2, kQueClave);
        if (!col) return std::unexpected(std::move(col.error()));
        return Clave{std::move(*buscado), std::move(*alias), nullptr, std::move(*col)};
    }

    // Both answers come from the key index alone, with no need to read the rows. A key that is not
    // there gives false or 0 and not an error; an unknown table or column is still an error.
    ResultadoFormula existe_o_cuenta(bool existe) {
        auto k = clave_remota();
        if (!k) return std::unexpected(std::move(k.error()));
        auto t = tabla_enlazada_por_alias(ctx_.enlaces, k->alias);
        if (!t) return std::unexpected(std::move(t.error()));
        auto c = indice_columna_remota(**t, k->alias, k->columna);
        if (!c) return std::unexpected(std::move(c.error()));
        if (existe) {
            auto r = existe_en_enlazada(ctx_.enlaces, k->alias, *c, k->buscado);
            if (!r) return std::unexpected(std::move(r.error()));
            return ValorCelda::booleano(*r);
        }
        auto r = contar_en_enlazada(ctx_.enlaces, k->alias, *c, k->buscado);
        if (!r) return std::unexpected(std::move(r.error()));
        // Counts matching rows whatever they hold in other columns, unlike the count behind
        // PROMEDIO_EN, which takes only numeric cells.
        return ValorCelda::numero(static_cast<double>(*r));
    }

    // Sum and average share one pass over the matching rows; SUMA_EN simply ignores the count.
    ResultadoFormula suma_o_promedio(bool promedio) {
        auto k = clave_remota();
        if (!k) return std::unexpected(std::move(k.error()));
        // Read before the table is looked up, so an invalid fourth argument is reported ahead of
        // an unknown alias.
        auto col_valor = nombre(3, promedio ? kQuePromedio : kQueSuma);
        if (!col_valor) return std::unexpected(std::move(col_valor.error()));
        auto t = tabla_enlazada_por_alias(ctx_.enlaces, k->alias);
        if (!t) return std::unexpected(std::move(t.error()));
        auto c = indice_columna_remota(**t, k->alias, k->columna);
        if (!c) return std::unexpected(std::move(c.error()));
        auto v = indice_columna_remota(**t, k->alias, *col_valor);
        if (!v) return std::unexpected(std::move(v.error()));
        auto r = promedio_en_enlazada(ctx_.enlaces, k->alias, *c, k->buscado, *v);
        if (!r) return std::unexpected(std::move(r.error()));
        double x = r->suma;
        // A missing key, or one whose rows hold no numbers, averages 0 instead of dividing 0 by 0.
        if (promedio) x = r->cuenta == 0 ? 0.0 : r->suma / static_cast<double>(r->cuenta);
        // Adding 0.0 turns a negative zero into a plain zero, so the result cannot show up as -0;
        // other values do not change.
        return ValorCelda::numero(x + 0.0);
    }

    std::string_view nombre_;
    std::span<const ExpresionFormula> args_;
    const ContextoEvaluacion& ctx_;
    // A full copy of the context, made once per call, because only one flag differs from ctx_.
    ContextoEvaluacion sin_anterior_;
};

}  // namespace

// The one form in which aliases are stored and compared. Code that searches
// TablasEnlazadas::tablas directly must apply it first. A blank alias becomes an empty text, which
// agregar and alias_en_uso treat apart.
std::string normalizar_alias(std::string_view alias) { return a_minusculas(recortar(alias)); }

// Tells whether the argument at a position, counted from 0, is the alias or a column of a linked
// table and so does not refer to the current one. In BUSCARX, 1 is the alias, 2 the key column and
// 3 the return column; 0 and 4 are ordinary values. It must follow the argument order used by the
// methods of Llamada.
bool nombra_tabla_enlazada(FuncionBusqueda funcion, std::size_t argumentos, std::size_t posicion) {
    switch (funcion) {
        // With two arguments INDICE and COINCIDIR work on the current table, so no position refers
        // to a linked one.
        case Busqueda::Indice: return argumentos == 3 && posicion < 2;
        case Busqueda::Coincidir: return argumentos == 3 && (posicion == 1 || posicion == 2);
        case Busqueda::BuscarV:
        case Busqueda::ExisteEn:
        // For BUSCARV position 2 is the return column, which may also be given as a number.
        case Busqueda::ContarEn: return posicion == 1 || posicion == 2;
        case Busqueda::BuscarX:
        case Busqueda::SumaEn:
        case Busqueda::PromedioEn: return posicion >= 1 && posicion <= 3;
    }
    return false;
}

// A blank alias is ignored without notice, since no formula could name that table. An alias
// already present, after normalizing, gets the new table.
void TablasEnlazadas::agregar(std::string_view alias, std::shared_ptr<const TablaDatos> tabla) {
    std::string clave = normalizar_alias(alias);
    if (clave.empty()) return;
    tablas[std::move(clave)] = std::move(tabla);
}

TablasEnlazadas crear_tablas_enlazadas(std::span<const TablaEnlazada> tablas) {
    TablasEnlazadas enlaces;
    // Each table is built anew from its source and owned by the context, so this is costly for
    // large tables and worth doing once per operation and not per row. If two aliases normalize
    // alike, the later table remains.
    for (const TablaEnlazada& t : tablas) enlaces.agregar(t.alias, std::make_shared<const TablaDatos>(t.tabla));
    return enlaces;
}

// A blank alias is reported as taken, so a caller choosing a name rejects it with the same test as
// a duplicate. The comparison ignores case and surrounding spaces, as the searches do.
bool alias_en_uso(std::span<const TablaEnlazada> tablas, std::string_view alias) {
    const std::string clave = normalizar_alias(alias);
    if (clave.empty()) return true;
    for (const TablaEnlazada& t : tablas) {
        if (normalizar_alias(t.alias) == clave) return true;
    }
    return false;
}

// The pointer is borrowed from the context and not null on success: an entry without a table gives
// the same error as an alias that does not exist.
std::expected<const TablaDatos*, ErrorFormula> tabla_enlazada_por_alias(const TablasEnlazadas& enlaces,
                                                                       std::string_view alias) {
    const auto it = enlaces.tablas.find(normalizar_alias(alias));
    if (it == enlaces.tablas.end() || !it->second) {
        return invalido("La tabla enlazada '" + std::string(alias) + "' no está disponible en el contexto actual.");
    }
    return it->second.get();
}

// Gives direct access to the index, building it if needed. The pointer leads into the context's
// cache and ends with the context.
std::expected<const IndiceClave*, ErrorFormula> indice_clave_de(const TablasEnlazadas& enlaces,
                                                                std::string_view alias, std::size_t columna_clave) {
    auto r = resolver_indice(enlaces, alias, columna_clave);
    if (!r) return std::unexpected(std::move(r.error()));
    return r->indice;
}

// Two levels of answer: the error is for a table or index that cannot be used, the empty optional
// for a key that no row has. The column positions must refer to this table, as
// indice_columna_remota returns them.
std::expected<std::optional<ValorCelda>, ErrorFormula> buscar_en_enlazada(const TablasEnlazadas& enlaces,
                                                                          std::string_view alias,
                                                                          std::size_t columna_clave,
                                                                          const ValorCelda& valor,
                                                                          std::size_t columna_retorno) {
    auto r = resolver_indice(enlaces, alias, columna_clave);
    if (!r) return std::unexpected(std::move(r.error()));
    return primera_celda(*r, valor, columna_retorno);
}

std::expected<std::optional<ValorCelda>, ErrorFormula> buscar_en_primera_columna(const TablasEnlazadas& enlaces,
                                                                                 std::string_view alias,
                                                                                 const ValorCelda& valor,
                                                                                 std::size_t columna_retorno) {
    // Key column 0 shares its cached index with any other lookup that uses the first column of
    // this table as its key.
    return buscar_en_enlazada(enlaces, alias, 0, valor, columna_retorno);
}

// The position counts from 0; COINCIDIR adds 1 before showing it.
std::expected<std::optional<std::size_t>, ErrorFormula> posicion_en_enlazada(const TablasEnlazadas& enlaces,
                                                                             std::string_view alias,
                                                                             std::size_t columna_clave,
                                                                             const ValorCelda& valor) {
    auto r = resolver_indice(enlaces, alias, columna_clave);
    if (!r) return std::unexpected(std::move(r.error()));
    return r->indice->primera_fila(valor);
}

// A key that is not found is a plain false; the error is kept for a table or index that cannot be
// used.
std::expected<bool, ErrorFormula> existe_en_enlazada(const TablasEnlazadas& enlaces, std::string_view alias,
                                                     std::size_t columna_clave, const ValorCelda& valor) {
    auto r = resolver_indice(enlaces, alias, columna_clave);
    if (!r) return std::unexpected(std::move(r.error()));
    return r->indice->contiene(valor);
}

// A repeated key counts once for each row that holds it, and a missing one gives 0.
std::expected<std::size_t, ErrorFormula> contar_en_enlazada(const TablasEnlazadas& enlaces, std::string_view alias,
                                                            std::size_t columna_clave, const ValorCelda& valor) {
    auto r = resolver_indice(enlaces, alias, columna_clave);
    if (!r) return std::unexpected(std::move(r.error()));
    return r->indice->contar(valor);
}

// Uses the same pass as promedio_en_enlazada and drops the count, so 0 can mean either no matching
// numbers or numbers that cancel out.
std::expected<double, ErrorFormula> suma_en_enlazada(const TablasEnlazadas& enlaces, std::string_view alias,
                                                     std::size_t columna_clave, const ValorCelda& valor,
                                                     std::size_t columna_suma) {
    auto r = resolver_indice(enlaces, alias, columna_clave);
    if (!r) return std::unexpected(std::move(r.error()));
    return sumar(*r, valor, columna_suma).suma;
}

// Returns the sum and the count, not the quotient: the caller divides and decides what an empty
// group gives. SUMA_EN also uses it and reads only the sum.
std::expected<SumaYCuenta, ErrorFormula> promedio_en_enlazada(const TablasEnlazadas& enlaces, std::string_view alias,
                                                              std::size_t columna_clave, const ValorCelda& valor,
                                                              std::size_t columna_promedio) {
    auto r = resolver_indice(enlaces, alias, columna_clave);
    if (!r) return std::unexpected(std::move(r.error()));
    return sumar(*r, valor, columna_promedio);
}

std::span<const FuncionRegistrada> funciones_busqueda() { return kBusquedas; }

// False for an unknown name as well as for a function of another class.
bool es_nombre_busqueda(std::string_view nombre) {
    const FuncionRegistrada* f = buscar_funcion(nombre);
    return f && f->clase == ClaseFuncion::Busqueda;
}

RespuestaLlamada evaluar_busqueda(const FuncionRegistrada& funcion, std::string_view nombre,
                                  std::span<const ExpresionFormula> argumentos, const ContextoEvaluacion& contexto) {
    // An empty optional says that the function is not a lookup, so the caller can go on to other
    // kinds; from here on the answer is a value or an error.
    if (funcion.clase != ClaseFuncion::Busqueda) return std::nullopt;
    // Must come before Llamada is built, since its methods read args_ by position and trust this
    // count.
    if (!funcion.aridad_valida(argumentos.size())) return invalido(std::string(funcion.mensaje_aridad));
    return Llamada(nombre, argumentos, contexto).evaluar(funcion.busqueda);
}

// For callers that only have the name; an unknown one gives an empty optional and not an error.
RespuestaLlamada evaluar_busqueda(std::string_view nombre, std::span<const ExpresionFormula> argumentos,
                                  const ContextoEvaluacion& contexto) {
    const FuncionRegistrada* funcion = buscar_funcion(nombre);
    if (!funcion) return std::nullopt;
    return evaluar_busqueda(*funcion, nombre, argumentos, contexto);
}

}  // namespace tabro
