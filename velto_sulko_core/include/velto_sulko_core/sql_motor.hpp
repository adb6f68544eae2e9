// The SQL dialect's trees and engine: expression trees (ExpresionSql), statements
// (SentenciaSql), evaluation of expressions over rows and groups, the SELECT executor and
// the script runner that executes a whole script over the workspace's table map.
//
// Every failure is one Spanish text; nothing here throws across the interface.
#pragma once

#include "tabro_core/agregacion.hpp"
#include "tabro_core/celda.hpp"
#include "tabro_core/tabla.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace sulko {

using tabro::TablaDatos;
using tabro::TipoColumna;
using tabro::ValorCelda;

// An owned child node with value semantics (copying copies the subtree).
template <class T>
class Caja {
public:
    Caja(T v) : p_(std::make_unique<T>(std::move(v))) {}  // NOLINT: a node boxes implicitly
    Caja(const Caja& o) : p_(std::make_unique<T>(*o.p_)) {}
    Caja(Caja&&) noexcept = default;
    Caja& operator=(const Caja& o) {
        if (this != &o) p_ = std::make_unique<T>(*o.p_);
        return *this;
    }
    Caja& operator=(Caja&&) noexcept = default;
    ~Caja() = default;

    T& operator*() noexcept { return *p_; }
    const T& operator*() const noexcept { return *p_; }
    T* operator->() noexcept { return p_.get(); }
    const T* operator->() const noexcept { return p_.get(); }

private:
    std::unique_ptr<T> p_;
};

enum class OperadorUnarioSql : std::uint8_t { Negativo, No };

enum class OperadorBinarioSql : std::uint8_t {
    Suma,
    Resta,
    Multiplicacion,
    Division,
    Modulo,
    Concatenar,
    Igual,
    Distinto,
    Menor,
    MenorIgual,
    Mayor,
    MayorIgual,
    Y,
    O,
};

// Deepest expression tree the parser builds. Deeper input is refused with a syntax error,
// so evaluating, copying and freeing a tree never recurse past this many levels. A chain
// of one operator is one level (ExpresionSql::Cadena), however long.
inline constexpr std::uint32_t kAlturaMaximaExpresion = 1000;

struct ExpresionSql {
    struct Literal {
        ValorCelda valor;
    };
    struct Columna {
        std::optional<std::string> tabla;
        std::string nombre;
    };
    struct Unaria {
        OperadorUnarioSql operador;
        Caja<ExpresionSql> expresion;
    };
    struct Binaria {
        Caja<ExpresionSql> izquierda;
        OperadorBinarioSql operador;
        Caja<ExpresionSql> derecha;
    };
    struct EsNulo {
        Caja<ExpresionSql> expresion;
        bool negado = false;
    };
    struct Like {
        Caja<ExpresionSql> expresion;
        Caja<ExpresionSql> patron;
        bool negado = false;
    };
    struct EnLista {
        Caja<ExpresionSql> expresion;
        std::vector<ExpresionSql> lista;
        bool negado = false;
    };
    struct Entre {
        Caja<ExpresionSql> expresion;
        Caja<ExpresionSql> minimo;
        Caja<ExpresionSql> maximo;
        bool negado = false;
    };
    struct Rama {
        Caja<ExpresionSql> cuando;
        Caja<ExpresionSql> entonces;
    };
    struct Caso {
        std::optional<Caja<ExpresionSql>> operando;
        std::vector<Rama> ramas;
        std::optional<Caja<ExpresionSql>> sino;
    };
    struct Funcion {
        std::string nombre;  // upper-cased (ASCII)
        std::vector<ExpresionSql> argumentos;
        bool distinto = false;
        bool asterisco = false;
    };

    // Three or more operands joined by one of AND, OR, + and || (`a + b + c`): the same as
    // the left-nested binary nodes, kept side by side so that a machine-made chain of any
    // length is neither deep nor evaluated through recursion.
    struct Cadena {
        OperadorBinarioSql operador;
        std::vector<ExpresionSql> operandos;
    };

    using Nodo = std::variant<Literal, Columna, Unaria, Binaria, EsNulo, Like, EnLista, Entre, Caso, Funcion, Cadena>;

    Nodo nodo;
    std::uint32_t altura = 1;  // levels of the tree below and including this node

    // A node over already built children; its height follows from theirs.
    static ExpresionSql de(Nodo n);
};

// Calls `f` on each direct child of a node, in written order.
template <class F>
void por_cada_hijo(const ExpresionSql::Nodo& n, F&& f) {
    using E = ExpresionSql;
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, E::Unaria> || std::is_same_v<T, E::EsNulo>) {
                f(*x.expresion);
            } else if constexpr (std::is_same_v<T, E::Binaria>) {
                f(*x.izquierda);
                f(*x.derecha);
            } else if constexpr (std::is_same_v<T, E::Like>) {
                f(*x.expresion);
                f(*x.patron);
            } else if constexpr (std::is_same_v<T, E::EnLista>) {
                f(*x.expresion);
                for (const auto& e : x.lista) f(e);
            } else if constexpr (std::is_same_v<T, E::Entre>) {
                f(*x.expresion);
                f(*x.minimo);
                f(*x.maximo);
            } else if constexpr (std::is_same_v<T, E::Caso>) {
                if (x.operando) f(**x.operando);
                for (const auto& r : x.ramas) {
                    f(*r.cuando);
                    f(*r.entonces);
                }
                if (x.sino) f(**x.sino);
            } else if constexpr (std::is_same_v<T, E::Funcion>) {
                for (const auto& e : x.argumentos) f(e);
            } else if constexpr (std::is_same_v<T, E::Cadena>) {
                for (const auto& e : x.operandos) f(e);
            }
        },
        n);
}

struct DefinicionColumnaSql {
    std::string nombre;
    TipoColumna tipo = TipoColumna::Automatico;
};

struct TablaConAlias {
    std::string tabla;
    std::optional<std::string> alias;
};

enum class TipoJoin : std::uint8_t { Inner, Left, Right };

struct JoinSql {
    TipoJoin tipo = TipoJoin::Inner;
    std::string tabla;
    std::optional<std::string> alias;
    ExpresionSql condicion;
};

struct OrdenSql {
    ExpresionSql expresion;
    bool descendente = false;
};

struct ElementoSelect {
    struct Todas {};
    struct TodasDeTabla {
        std::string tabla;
    };
    struct Expresion {
        ExpresionSql expresion;
        std::optional<std::string> alias;
    };
    std::variant<Todas, TodasDeTabla, Expresion> elemento;
};

struct ConsultaSelect {
    bool distinto = false;
    std::vector<ElementoSelect> columnas;
    std::optional<TablaConAlias> desde;
    std::vector<JoinSql> joins;
    std::optional<ExpresionSql> donde;
    std::vector<ExpresionSql> agrupar_por;
    std::optional<ExpresionSql> having;
    std::vector<OrdenSql> ordenar_por;
    std::optional<std::uint64_t> limite;
    std::optional<std::uint64_t> desplazamiento;
};

struct SentenciaSql {
    struct CrearTabla {
        std::string nombre;
        std::vector<DefinicionColumnaSql> columnas;
        bool si_no_existe = false;
    };
    struct CrearTablaDesdeSelect {
        std::string nombre;
        Caja<ConsultaSelect> consulta;
        bool si_no_existe = false;
    };
    struct EliminarTabla {
        std::string nombre;
        bool si_existe = false;
    };
    struct AgregarColumna {
        std::string tabla;
        DefinicionColumnaSql columna;
    };
    struct Insertar {
        std::string tabla;
        std::vector<std::string> columnas;
        std::vector<std::vector<ExpresionSql>> filas;
    };
    struct Actualizar {
        std::string tabla;
        std::vector<std::pair<std::string, ExpresionSql>> asignaciones;
        std::optional<ExpresionSql> donde;
    };
    struct EliminarFilas {
        std::string tabla;
        std::optional<ExpresionSql> donde;
    };
    struct MostrarTablas {};
    struct Describir {
        std::string tabla;
    };
    struct Seleccionar {
        ConsultaSelect consulta;
    };

    std::variant<CrearTabla, CrearTablaDesdeSelect, EliminarTabla, AgregarColumna, Insertar, Actualizar,
                 EliminarFilas, MostrarTablas, Describir, Seleccionar>
        sentencia;
};

// ---- Parsing ------------------------------------------------------------------------

// The statements of a whole script in written order, or the first lexer or parser fault.
std::expected<std::vector<SentenciaSql>, std::string> parsear_sql(std::string_view texto);
// One expression that must take the whole text (for tools and tests).
std::expected<ExpresionSql, std::string> parsear_expresion_sql(std::string_view texto);

// ---- Evaluation ---------------------------------------------------------------------

// TablaDatos::celda read in place through the row's view: empty when the row or the
// cell is missing.
inline const ValorCelda& leer_celda(const TablaDatos& t, std::size_t fila, std::size_t columna) noexcept {
    static const ValorCelda kVacia;
    if (fila >= t.filas.size()) return kVacia;
    const tabro::VistaFila f = t.filas[fila];
    return columna < f.size() ? f[columna] : kVacia;
}

// No row of that source in a combined row (outer-join padding).
inline constexpr std::size_t kSinFila = static_cast<std::size_t>(-1);

// One source of a query: the table's stored key, the alias it answers to, its headers and
// the table itself (read only, alive for the whole statement).
struct FuenteConsulta {
    std::string clave;
    std::string alias;
    std::vector<std::string> encabezados;
    const TablaDatos* tabla = nullptr;
};

// One working row: per source, the index of a row of its table, or kSinFila. A view of
// entries stored elsewhere, or a row of one source that holds its single entry itself.
class FilaCombinada {
public:
    FilaCombinada() noexcept = default;
    FilaCombinada(std::span<const std::size_t> entradas) noexcept  // NOLINT: a view of them
        : datos_(entradas.data()), n_(entradas.size()) {}
    static FilaCombinada de_una(std::size_t i) noexcept {
        FilaCombinada f;
        f.n_ = 1;
        f.propia_ = i;
        return f;
    }

    std::size_t size() const noexcept { return n_; }
    std::size_t operator[](std::size_t k) const noexcept { return datos_ ? datos_[k] : propia_; }

private:
    const std::size_t* datos_ = nullptr;
    std::size_t n_ = 0;
    std::size_t propia_ = 0;
};

// The working rows of a query in one array: row r holds its `ancho()` entries (one per
// source) from r * ancho(). A query without sources has rows of no entries. Rows of one
// source keep their entries in 32 bits while they fit, and every row of one table, in
// order, needs no array at all (`todas`).
class FilasCombinadas {
public:
    explicit FilasCombinadas(std::size_t ancho = 0) noexcept
        : ancho_(ancho), modo_(ancho == 1 ? Modo::Compacto : Modo::Ancho) {}
    static FilasCombinadas todas(std::size_t filas) noexcept {
        FilasCombinadas f(1);
        f.n_ = filas;
        f.modo_ = Modo::Identidad;
        return f;
    }

    std::size_t ancho() const noexcept { return ancho_; }
    std::size_t size() const noexcept { return n_; }
    bool empty() const noexcept { return n_ == 0; }
    FilaCombinada operator[](std::size_t r) const noexcept {
        switch (modo_) {
            case Modo::Identidad: return FilaCombinada::de_una(r);
            case Modo::Compacto: return FilaCombinada::de_una(compactos_[r]);
            case Modo::Ancho: break;
        }
        return std::span<const std::size_t>(indices_.data() + r * ancho_, ancho_);
    }

    // The rows of one source (ancho() == 1) as its table's row indexes, to walk them in bulk.
    tabro::SeleccionFilas seleccion() const noexcept {
        switch (modo_) {
            case Modo::Identidad: return tabro::SeleccionFilas::todas(n_);
            case Modo::Compacto: return tabro::SeleccionFilas::de(std::span<const std::uint32_t>(compactos_));
            case Modo::Ancho: break;
        }
        return tabro::SeleccionFilas::de(std::span<const std::size_t>(indices_));
    }

    void reservar(std::size_t filas) {
        if (modo_ == Modo::Compacto) compactos_.reserve(filas);
        else if (modo_ == Modo::Ancho) indices_.reserve(filas * ancho_);
    }
    // A row of one entry (ancho() == 1).
    void agregar(std::size_t i) {
        if (modo_ == Modo::Identidad) a_modo(n_ < UINT32_MAX ? Modo::Compacto : Modo::Ancho);
        if (modo_ == Modo::Compacto && i >= UINT32_MAX) a_modo(Modo::Ancho);
        if (modo_ == Modo::Compacto) compactos_.push_back(static_cast<std::uint32_t>(i));
        else indices_.push_back(i);
        ++n_;
    }
    // A row made of `previa` (ancho() - 1 entries) and one more entry.
    void agregar(FilaCombinada previa, std::size_t ultima) {
        if (ancho_ == 1) return agregar(ultima);
        for (std::size_t k = 0; k < previa.size(); ++k) indices_.push_back(previa[k]);
        indices_.push_back(ultima);
        ++n_;
    }
    // A row with nothing in every entry but the last one.
    void agregar_solo_ultima(std::size_t ultima) {
        if (ancho_ == 1) return agregar(ultima);
        indices_.insert(indices_.end(), ancho_ - 1, kSinFila);
        indices_.push_back(ultima);
        ++n_;
    }
    // A copy of a whole row (ancho() entries; none in a query without sources).
    void agregar(FilaCombinada fila) {
        if (ancho_ == 1) return agregar(fila[0]);
        for (std::size_t k = 0; k < fila.size(); ++k) indices_.push_back(fila[k]);
        ++n_;
    }

    friend bool operator==(const FilasCombinadas& a, const FilasCombinadas& b) noexcept {
        if (a.ancho_ != b.ancho_ || a.n_ != b.n_) return false;
        for (std::size_t r = 0; r < a.n_; ++r)
            for (std::size_t k = 0; k < a.ancho_; ++k)
                if (a[r][k] != b[r][k]) return false;
        return true;
    }

private:
    enum class Modo : std::uint8_t { Identidad, Compacto, Ancho };

    void a_modo(Modo nuevo) {
        if (nuevo == Modo::Ancho) {
            indices_.reserve(n_);
            for (std::size_t r = 0; r < n_; ++r) indices_.push_back((*this)[r][0]);
            decltype(compactos_)().swap(compactos_);
        } else {
            compactos_.reserve(n_);
            for (std::size_t r = 0; r < n_; ++r) compactos_.push_back(static_cast<std::uint32_t>(r));
        }
        modo_ = nuevo;
    }

    // On pages of their own (large ones): what a stage drops goes back to the system.
    std::vector<std::size_t, tabro::AsignadorCeldas<std::size_t>> indices_;
    std::vector<std::uint32_t, tabro::AsignadorCeldas<std::uint32_t>> compactos_;
    std::size_t ancho_ = 0;
    std::size_t n_ = 0;
    Modo modo_ = Modo::Ancho;
};

using ColumnaResuelta = std::expected<std::pair<std::size_t, std::size_t>, std::string>;

// Column references resolved once per statement: the sources of a statement never change
// while it runs, so each reference (by node) resolves the same way, error included, on
// every row. A cache belongs to one statement and one list of sources.
class CacheColumnas {
public:
    CacheColumnas() = default;
    // What resolver returns lives inside the cache.
    CacheColumnas(const CacheColumnas&) = delete;
    CacheColumnas& operator=(const CacheColumnas&) = delete;

    const ColumnaResuelta& resolver(std::span<const FuenteConsulta> fuentes, const void* nodo,
                                    const std::optional<std::string>& tabla, std::string_view nombre);

private:
    static constexpr std::size_t kColumnasSinIndice = 64;

    // The first few references of a statement, held here and looked up without hashing;
    // the rest in resueltas_.
    std::array<std::pair<const void*, ColumnaResuelta>, 8> primeras_;
    std::size_t n_primeras_ = 0;
    std::unordered_map<const void*, ColumnaResuelta> resueltas_;
    // Per source, each lower-cased header's first position, once the sources hold more
    // than kColumnasSinIndice columns.
    std::vector<std::unordered_map<std::string, std::size_t>> por_nombre_;
};

struct ContextoFila {
    std::span<const FuenteConsulta> fuentes;
    FilaCombinada fila;
    CacheColumnas* cache = nullptr;  // optional
};

enum class ResultadoIgualdad : std::uint8_t { Distintos, Iguales, Desconocido };

using ValorSql = std::expected<ValorCelda, std::string>;

// What a grouped query already knows of its aggregate calls, group by group, when it
// evaluates the groups: a call known here is not computed again over the group's rows.
class AgregadosPrevios {
public:
    // The running totals of COUNT, SUM or AVG over the values met so far.
    struct Totales {
        double total = 0;        // the sum of the values with a numeric view
        std::size_t cuenta = 0;  // COUNT: the values that are not empty; SUM, AVG: those summed
    };

    virtual ~AgregadosPrevios() = default;
    // The call's value over group `grupo`, or its fault; nothing when the call is not known.
    virtual std::optional<ValorSql> valor(const ExpresionSql::Funcion& llamada, std::size_t grupo) const = 0;
};
// One more value of the column of COUNT (`contar`), SUM or AVG.
void sumar_a_totales(AgregadosPrevios::Totales& t, const ValorCelda& v, bool contar);
// What COUNT, SUM or AVG gives from its running totals.
ValorCelda valor_de_totales(std::string_view funcion, const AgregadosPrevios::Totales& t);
// Whether `nombre` (upper case) is one of the aggregates COUNT, SUM, AVG, MIN, MAX.
bool es_agregado(std::string_view nombre);

ValorSql evaluar_expresion(const ExpresionSql& e, const ContextoFila& ctx);
// Over a group of combined rows (row numbers into `filas`): its aggregate calls are taken
// from `previos` (as group `numero_grupo`) where it knows them, else computed over the rows.
ValorSql evaluar_expresion_vudiv(const ExpresionSql& e, std::span<const FuenteConsulta> fuentes,
                                 const FilasCombinadas& filas, std::span<const std::size_t> grupo,
                                 CacheColumnas* cache = nullptr, const AgregadosPrevios* previos = nullptr,
                                 std::size_t numero_grupo = 0);

ColumnaResuelta resolver_columna(std::span<const FuenteConsulta> fuentes, const std::optional<std::string>& tabla,
                                 std::string_view nombre);

bool es_verdadero(const ValorCelda& v);
std::optional<double> valor_a_numero(const ValorCelda& v);
ResultadoIgualdad valores_iguales(const ValorCelda& a, const ValorCelda& b);
std::strong_ordering comparar_valores(const ValorCelda& a, const ValorCelda& b);
// The same, given the lower-cased plain texts where they are known (null: computed here).
std::strong_ordering comparar_valores_con_textos(const ValorCelda& a, const std::string* minusculas_a,
                                                 const ValorCelda& b, const std::string* minusculas_b);
bool contiene_agregado(const ExpresionSql& e);
// Whether `p` holds for some node of the tree, the root included.
bool algun_nodo(const ExpresionSql& e, const std::function<bool(const ExpresionSql&)>& p);
// An ordering operator between two numbers, as comparar_valores orders them (NaN equal to
// every number); nothing for any other operator.
inline std::optional<bool> comparar_numeros(double x, OperadorBinarioSql op, double y) noexcept {
    const int c = std::isnan(x) || std::isnan(y) || x == y ? 0 : x < y ? -1 : 1;
    switch (op) {
        case OperadorBinarioSql::Menor: return c < 0;
        case OperadorBinarioSql::MenorIgual: return c <= 0;
        case OperadorBinarioSql::Mayor: return c > 0;
        case OperadorBinarioSql::MayorIgual: return c >= 0;
        default: return std::nullopt;
    }
}

ValorSql aplicar_operador_unario(OperadorUnarioSql op, const ValorCelda& v);
ValorSql aplicar_operador_binario(const ValorCelda& a, OperadorBinarioSql op, const ValorCelda& b);
// aplicar_operador_binario over two values at hand: an ordering between two numbers is
// decided here, without the general comparison.
inline ValorSql aplicar_operador_a_valores(const ValorCelda& a, OperadorBinarioSql op, const ValorCelda& b) {
    if (a.es_numero() && b.es_numero())
        if (const auto r = comparar_numeros(a.como_numero(), op, b.como_numero())) return ValorCelda::booleano(*r);
    return aplicar_operador_binario(a, op, b);
}
ValorCelda evaluar_like(const ValorCelda& valor, const ValorCelda& patron, bool negado);
// One LIKE pattern applied to many values, its form read once; aplicar gives what
// evaluar_like gives for the same value and pattern.
class PatronLike {
public:
    explicit PatronLike(const ValorCelda& patron);
    ValorCelda aplicar(const ValorCelda& valor, bool negado) const;

private:
    ValorCelda patron_;
    bool ascii_ = false;     // an ASCII text
    bool contiene_ = false;  // of the form '%abc%' with no other wildcard
};
ValorCelda evaluar_entre(const ValorCelda& valor, const ValorCelda& minimo, const ValorCelda& maximo, bool negado);
ValorSql evaluar_funcion_escalar(std::string_view nombre, std::span<const ValorCelda> argumentos);

// The value a cell of that type stores ('12' into an Automatico column is the number 12).
ValorCelda valor_para_columna(ValorCelda v, TipoColumna tipo);
// The fault of a text operation whose result would pass tabro::kLargoMaximoTexto.
std::unexpected<std::string> texto_demasiado_largo(std::string_view operacion);

// Same kind and payload; numbers by their bits (GROUP BY, DISTINCT).
bool iguales_exactos(const ValorCelda& a, const ValorCelda& b) noexcept;
// A hash that agrees with iguales_exactos.
std::size_t hash_exacto(const ValorCelda& v) noexcept;

// ---- SELECT and the script runner ---------------------------------------------------

// The workspace: table name to table, in ascending byte order of the names.
using MapaTablas = std::map<std::string, TablaDatos>;

// The stored key for a written table name: exact, else the first equal under ASCII case.
std::optional<std::string> resolver_nombre_tabla(const MapaTablas& tablas, std::string_view nombre);

// What one statement may take. `memoria`: the bytes its working rows and result may fill
// (none: what tabro::memoria_disponible reports as it starts); a join or a result that
// cannot fit is refused with its row count before it is built. `parada`: a request to
// stop, looked at between rows. `progreso`, when given, is told now and then the share
// (0 to 1) of a join's rows made so far, on the thread that runs the statement.
struct LimitesSql {
    std::optional<std::size_t> memoria;
    std::stop_token parada;
    std::function<void(double)> progreso;
};

// A message that may quote the user's text, with each NUL byte written as \0: a raw one
// would cut the message where it is shown.
std::string nulos_visibles(std::string mensaje);

// The text of a run ended through its stop token.
inline constexpr std::string_view kTextoSqlDetenido = "Ejecución detenida por el usuario.";
// The text of a statement that ran out of memory.
inline constexpr std::string_view kTextoSqlSinMemoria = "Memoria insuficiente para terminar la sentencia.";

std::expected<TablaDatos, std::string> ejecutar_select(const MapaTablas& tablas, const ConsultaSelect& consulta,
                                                       const LimitesSql& limites = {});

// One ORDER BY key per item: the value and whether the item is descending.
using ClaveOrden = std::vector<std::pair<ValorCelda, bool>>;
// True when a sorts before b: the first item that differs decides, reversed when
// descending. Not a strict weak order for mixed kinds, so it only drives the merge sort.
bool comparar_claves_orden(const ClaveOrden& a, const ClaveOrden& b);
// Stable merge order of n rows under `antes`, which need not be transitive: every merge
// step asks only whether the right-hand row goes before the left-hand one.
template <class Antes>
std::vector<std::size_t> orden_estable(std::size_t n, Antes&& antes);

struct ResultadoScriptSql {
    std::vector<std::string> mensajes;
    std::optional<TablaDatos> tabla_resultado;
    std::uint64_t filas_afectadas = 0;
    double tiempo_ms = 0;
    bool espacio_modificado = false;
};

// Parses the whole script, then runs its statements in order over the map. The first
// failure ends the run with its text; changes made before it stay. A stop request (checked
// between statements and rows) ends the run with kTextoSqlDetenido; running out of memory
// ends it with a text as well.
std::expected<ResultadoScriptSql, std::string> ejecutar_script_sql(MapaTablas& tablas, std::string_view script,
                                                                   const LimitesSql& limites = {});

// ---- template ---------------------------------------------------------------------

template <class Antes>
std::vector<std::size_t> orden_estable(std::size_t n, Antes&& antes) {
    std::vector<std::size_t> a(n), b(n);
    for (std::size_t i = 0; i < n; ++i) a[i] = i;
    for (std::size_t ancho = 1; ancho < n; ancho *= 2) {
        for (std::size_t ini = 0; ini < n; ini += 2 * ancho) {
            const std::size_t medio = std::min(ini + ancho, n), fin = std::min(ini + 2 * ancho, n);
            std::size_t i = ini, j = medio, k = ini;
            while (i < medio && j < fin) b[k++] = antes(a[j], a[i]) ? a[j++] : a[i++];
            while (i < medio) b[k++] = a[i++];
            while (j < fin) b[k++] = a[j++];
        }
        a.swap(b);
    }
    return a;
}

}  // namespace sulko
