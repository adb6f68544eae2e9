// Strict JSON for every suite document.
//
// Reading is a pull reader over the whole text (`Lector`) with small typed helpers on top:
// records as objects or as arrays of values (`leer_registro`), enumerations as a name or
// a one-member object (`leer_variante`, `leer_enum`), integers of a given width, maps.
// Failures carry the messages users see, followed by " at line L column C" (`ErrorJson::texto`):
// "missing field `k`", "invalid type: map, expected a string", "trailing characters", ...
// The line counts from 1; the column counts bytes from the start of the line up to the
// place where reading stopped (an empty text gives line 1 column 0).
//
// Writing (`Escritor`) keeps members in the order they are written, indents two blanks a
// level (or writes compactly), writes "[]" and "{}" for empty containers and escapes
// strings as standard JSON writers do: \" \\ \b \t \n \f \r, every other byte below 0x20
// as \u00xx (lower-case hex); everything else, the slash, DEL and non-ASCII included, as is.
//
// A record is described once, by a table of its members that drives the writer and the
// reader alike (each member's name, whether reading requires it, how its value is written
// and read):
//
//     constexpr json::CampoDe<Documento> kCampos[] = {
//         json::campo<&Documento::version>("version", json::kRequerido),
//         json::campo<&Documento::nombre>("nombre"),
//     };
//     constexpr json::RegistroDe<Documento> kRegistro{"Documento", kCampos};
//     json::escribir_registro(e, kRegistro, documento);   // {"version": 1, "nombre": "x"}
//     json::leer_registro(l, kRegistro, documento);        // object or array form
//
// A member's value goes through json::Formato<type>: strings, booleans, numbers, value
// trees, optionals (null), lists, maps, and any type with the functions
// `serializar(const T&, json::Escritor&)` and `deserializar(json::Lector&, T&)` beside it.
// Records read by hand use `leer_registro` with a list of `Campo` and a function per index.
#pragma once

#include <algorithm>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tabro::json {

struct ErrorJson {
    std::string mensaje;  // the reader's message, without the position
    std::size_t linea = 0;
    std::size_t columna = 0;

    // "<mensaje> at line <linea> column <columna>"
    std::string texto() const;

    friend bool operator==(const ErrorJson&, const ErrorJson&) = default;
};

template <class T>
using Resultado = std::expected<T, ErrorJson>;

// The one vocabulary of reading messages and of the names of values found.
namespace mensajes {
std::string tipo_invalido(std::string_view hallado, std::string_view esperado);   // invalid type: ...
std::string valor_invalido(std::string_view hallado, std::string_view esperado);  // invalid value: ...
std::string longitud_invalida(std::size_t n, std::string_view esperado);           // invalid length ...
std::string campo_faltante(std::string_view clave);                                 // missing field `k`
std::string campo_duplicado(std::string_view clave);                                // duplicate field `k`
// "unknown variant `x`, expected one of `a`, `b`, `c`" ("expected `a` or `b`" for two names).
std::string variante_desconocida(std::string_view texto, std::span<const std::string_view> nombres);
// "struct Nombre with n elements"
std::string registro_con_elementos(std::string_view registro, std::size_t n);

// Names of values found, as type and value errors show them.
std::string hallado_cadena(std::string_view s);  // string "a\"b"
std::string hallado_natural(std::uint64_t n);    // integer `5`
std::string hallado_entero(std::int64_t n);      // integer `-5`
std::string hallado_flotante(double x);          // floating point `1.5`
std::string hallado_booleano(bool b);            // boolean `true`
inline constexpr std::string_view kNulo = "null";
inline constexpr std::string_view kSecuencia = "sequence";
inline constexpr std::string_view kMapa = "map";
inline constexpr std::string_view kVarianteUnidad = "unit variant";

// Syntax messages.
inline constexpr std::string_view kFinEnValor = "EOF while parsing a value";
inline constexpr std::string_view kFinEnLista = "EOF while parsing a list";
inline constexpr std::string_view kFinEnObjeto = "EOF while parsing an object";
inline constexpr std::string_view kFinEnCadena = "EOF while parsing a string";
inline constexpr std::string_view kSeEsperabaDosPuntos = "expected `:`";
inline constexpr std::string_view kSeEsperabaComaOCorchete = "expected `,` or `]`";
inline constexpr std::string_view kSeEsperabaComaOLlave = "expected `,` or `}`";
inline constexpr std::string_view kSeEsperabaIdentificador = "expected ident";
inline constexpr std::string_view kSeEsperabaValor = "expected value";
inline constexpr std::string_view kEscapeInvalido = "invalid escape";
inline constexpr std::string_view kNumeroInvalido = "invalid number";
inline constexpr std::string_view kNumeroFueraDeRango = "number out of range";
inline constexpr std::string_view kCaracterDeControl =
    "control character (\\u0000-\\u001F) found while parsing a string";
inline constexpr std::string_view kClaveNoCadena = "key must be a string";
inline constexpr std::string_view kClaveNoNumerica = "invalid value: expected key to be a number in quotes";
inline constexpr std::string_view kCodigoInvalido = "invalid unicode code point";
inline constexpr std::string_view kSustitutoSolitario = "lone leading surrogate in hex escape";
inline constexpr std::string_view kFinDeEscapeHex = "unexpected end of hex escape";
inline constexpr std::string_view kComaFinal = "trailing comma";
inline constexpr std::string_view kCaracteresSobrantes = "trailing characters";
inline constexpr std::string_view kLimiteRecursion = "recursion limit exceeded";
}  // namespace mensajes

// Expectation texts shared by many readers.
namespace esperado {
inline constexpr std::string_view kCadena = "a string";
inline constexpr std::string_view kBooleano = "a boolean";
inline constexpr std::string_view kSecuencia = "a sequence";
inline constexpr std::string_view kMapa = "a map";
inline constexpr std::string_view kUnidad = "unit";
inline constexpr std::string_view kVarianteNueva = "newtype variant";
inline constexpr std::string_view kVarianteRegistro = "struct variant";
inline constexpr std::string_view kCadenaOMapa = "string or map";
inline constexpr std::string_view kMapaUnaClave = "map with a single key";
inline constexpr std::string_view kMenosElementos = "fewer elements in array";
inline constexpr std::string_view kF64 = "f64";
inline constexpr std::string_view kF32 = "f32";
}  // namespace esperado

// A JSON number as read: an unsigned integer, a negative integer, or a float (any number
// with a fraction or an exponent, negative zero, and integers beyond 64 bits).
struct Numero {
    enum class Tipo : std::uint8_t { Natural, Negativo, Flotante };
    Tipo tipo = Tipo::Natural;
    std::uint64_t natural = 0;
    std::int64_t negativo = 0;
    double flotante = 0.0;

    double como_doble() const noexcept;
    // The name of this number in type and value errors.
    std::string hallado() const;
};

// A JSON value tree. Object members are held by key in byte order; a repeated key keeps
// its last value.
struct ValorJson {
    using Arreglo = std::vector<ValorJson>;
    using Objeto = std::map<std::string, ValorJson, std::less<>>;
    std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Arreglo, Objeto> v;

    bool es_nulo() const noexcept { return v.index() == 0; }
    friend bool operator==(const ValorJson&, const ValorJson&) = default;
};

// Memory a text is read from that may be given back as the reading goes (a document's
// file read into memory of our own). While one is alive on a thread, every string longer
// than a few megabytes that a reader on that thread copies out of `texto`, or writes out
// of it with its escapes resolved, gives back the pages of its content behind the reading,
// through `funcion`: a long label then costs its text once at the peak, not twice. Only the
// content between a string's quotes is given back, which holds no line break, so error
// positions read the same.
class DevolucionLectura {
public:
    using Devolver = void (*)(void* contexto, const char* desde, const char* hasta) noexcept;
    DevolucionLectura(std::string_view texto, Devolver funcion, void* contexto) noexcept;
    ~DevolucionLectura();
    DevolucionLectura(const DevolucionLectura&) = delete;
    DevolucionLectura& operator=(const DevolucionLectura&) = delete;

    // The one alive on this thread whose text holds `v`, or null.
    static DevolucionLectura* para(std::string_view v) noexcept;
    void devolver(const char* desde, const char* hasta) const noexcept { devolver_(contexto_, desde, hasta); }

private:
    std::string_view texto_;
    Devolver devolver_;
    void* contexto_;
    DevolucionLectura* anterior_;
};

class Lector {
public:
    // Arrays and objects may nest this deep; one level more fails with
    // "recursion limit exceeded", in a skipped value too.
    static constexpr int kProfundidadMaxima = 127;

    explicit Lector(std::string_view texto) noexcept;

    bool fallo() const noexcept { return fallo_; }
    const ErrorJson& error() const noexcept { return error_; }

    // Skips blanks, tabs, CR and LF and returns the next byte without taking it;
    // '\0' at the end of the text.
    char mirar() noexcept {
        // Mostly the reader stands at the byte wanted (no blank is below or at the space), or
        // at the one blank between a member's colon and its value.
        if (p_ < fin_ && static_cast<unsigned char>(*p_) > ' ') return *p_;
        if (fin_ - p_ >= 2 && *p_ == ' ' && static_cast<unsigned char>(p_[1]) > ' ') return *++p_;
        return saltar_blancos();
    }
    // True when only blanks are left (call after mirar).
    bool en_fin() const noexcept { return p_ == fin_; }
    // Byte offset of the reading position.
    std::size_t posicion() const noexcept { return static_cast<std::size_t>(p_ - ini_); }
    // Bytes from the reading position to the end of the text: an upper bound for what a
    // list still to be read can hold, to size it beforehand.
    std::size_t restantes() const noexcept { return static_cast<std::size_t>(fin_ - p_); }

    // A document's own reader of a value it knows the shape of: the text from the reading
    // position on, and the move past a whole value it took from there (the bytes every
    // reading operation here would have taken, and nothing is recorded of them). A value
    // it cannot take as it stands is left to the operations here, which give the messages.
    std::string_view pendiente() const noexcept { return {p_, restantes()}; }
    void avanzar(std::size_t bytes) noexcept { p_ += bytes; }
    // Whether one more container fits under the nesting limit at the reading position.
    bool cabe_un_nivel() const noexcept { return restante_ > 1; }

    // Every reading operation returns false after recording the error; the caller then
    // returns false at once. After a failure the reader must not be used further.

    // True (and the literal taken) when the next value is null; the optional values.
    bool leer_nulo_si_hay(bool& era_nulo);
    // null only; other values fail with "invalid type: <found>, expected unit".
    bool leer_unidad();
    bool leer_booleano(bool& destino);
    bool leer_cadena(std::string& destino);
    // The text stays valid until the next reading operation.
    bool leer_cadena_vista(std::string_view& destino);
    bool leer_numero(Numero& destino, std::string_view esperado);
    // An integer in [0, maximo]; `tipo` is the expectation in errors ("u32", "usize", ...).
    bool leer_natural(std::uint64_t& destino, std::uint64_t maximo, std::string_view tipo);
    // Any number, converted to double; "number out of range" beyond the double range.
    bool leer_f64(double& destino);
    // Any number, rounded to float; beyond the float range it becomes infinite.
    bool leer_f32(float& destino);

    bool leer(bool& d) { return leer_booleano(d); }
    bool leer(std::string& d) { return leer_cadena(d); }
    bool leer(std::uint8_t& d);
    bool leer(std::uint16_t& d);
    bool leer(std::uint32_t& d);
    bool leer(std::uint64_t& d);
    // A signed integer in [minimo, maximo]; `tipo` is the expectation in errors ("i32", ...).
    bool leer_entero(std::int64_t& destino, std::int64_t minimo, std::int64_t maximo, std::string_view tipo);
    bool leer(std::int32_t& d);
    bool leer(std::int64_t& d);
    bool leer(double& d) { return leer_f64(d); }
    bool leer(float& d) { return leer_f32(d); }
    // A whole value as a tree (arrays and objects count toward the nesting limit).
    bool leer(ValorJson& d);
    // A list of texts.
    bool leer(std::vector<std::string>& d);

    // Containers. abrir_* takes the opening bracket or fails with
    // "invalid type: <found>, expected <esperado>".
    bool abrir_arreglo(std::string_view esperado);
    // Moves to the next element: hay is false when the array closed (the bracket is taken).
    bool siguiente_elemento(bool& hay);
    bool abrir_objeto(std::string_view esperado);
    // Reads the next member's key and its colon; hay is false when the object closed.
    // The key stays valid until the next key is read. `prevista`, when given, is the key
    // likely to come, one whose bytes need no escape (ASCII, no quote, backslash or control):
    // when the text holds exactly it, it is taken as it stands and `clave` is `prevista`
    // itself, the same view.
    bool siguiente_clave(bool& hay, std::string_view& clave, std::string_view prevista = {});
    // Records a failure just after the last key read (a repeated or a bad key); always false.
    bool fallar_tras_clave(std::string_view mensaje);
    // Skips one whole value without recursion; its containers count toward the nesting limit
    // unless the document skips without limit (saltar_sin_limite).
    bool saltar_valor();
    // Documents whose unknown members may nest as deep as they like: skipping then keeps
    // only a byte per open container, bounded by the text itself.
    void saltar_sin_limite() noexcept { salto_sin_limite_ = true; }

    // Reading a text written from a value tree (ValorJson) by the rules of values: an
    // enumeration object without exactly one member fails with "invalid value: map,
    // expected map with a single key", an enumeration that is neither string nor object
    // with "invalid type: <found>, expected string or map", and a record array longer than
    // the record with "invalid length <n>, expected fewer elements in array".
    void leer_como_valor() noexcept { como_valor_ = true; }
    // Looks past the next value without taking it: whether the object closes right after.
    bool cierra_tras_valor(bool& cierra);
    bool como_valor() const noexcept { return como_valor_; }

    // Records a failure where reading stopped; always false.
    bool fallar(std::string_view mensaje);
    // Records a failure at the next byte (syntax errors); always false.
    bool fallar_adelante(std::string_view mensaje);
    // Takes the next value to name it and fails with "invalid type: <found>, expected <esperado>".
    bool fallar_tipo(std::string_view esperado);

    // After the document: only blanks may follow, else "trailing characters".
    bool terminar();

    // Internal steps shared by the helpers below.
    bool entrar_nivel();
    void salir_nivel() noexcept { ++restante_; }
    void tomar() noexcept { ++p_; }
    // After the `leidos` values of a record given as an array.
    bool cerrar_arreglo_registro(std::size_t leidos = 0);
    bool leer_dos_puntos();
    bool leer_clave_tras_mirar(std::string_view& clave);

private:
    char saltar_blancos() noexcept;
    std::size_t nivel_actual() const noexcept { return static_cast<std::size_t>(kProfundidadMaxima + 1 - restante_); }
    bool leer_cadena_tras_comilla(std::string_view& destino);
    bool leer_numero_tras_mirar(Numero& destino, bool convertir = true);
    bool leer_literal(std::string_view resto);
    bool fallar_en(std::size_t indice, std::string_view mensaje);
    bool leer_valor_arbol(ValorJson& d);
    bool abrir_contenedor(char apertura, std::string_view esperado);

    const char* ini_;
    const char* p_;
    const char* fin_;
    int restante_ = kProfundidadMaxima + 1;
    bool fallo_ = false;
    // Per nesting level: no element or member taken yet in the container open there.
    bool primero_[kProfundidadMaxima + 2] = {};
    const char* fin_clave_ = nullptr;
    std::string auxiliar_;
    std::string auxiliar_clave_;
    std::vector<char> pila_salto_;
    bool salto_sin_limite_ = false;
    bool como_valor_ = false;
    ErrorJson error_;
};

// ---- records ---------------------------------------------------------------------

struct Campo {
    std::string_view nombre;
    bool requerido = false;
    // ASCII, and no byte of the name needs an escape: the reader then looks for the name's
    // bytes as they stand.
    bool sin_escapes = false;
};

struct Registro {
    std::string_view nombre;  // "ProyectoVtbr": errors read "struct ProyectoVtbr"
    std::span<const Campo> campos;  // at most 256
};

namespace detalle {
// The fields of a record, however the caller keeps them: `campo(tabla, i)` gives field i.
struct VistaCampos {
    std::string_view registro;
    std::size_t cantidad = 0;
    const void* tabla = nullptr;
    Campo (*campo)(const void* tabla, std::size_t i) = nullptr;
};
using LeerCampo = bool (*)(void* contexto, Lector& lector, std::size_t campo);
bool leer_registro(Lector& lector, const VistaCampos& campos, LeerCampo leer, void* contexto);
using LeerVariante = bool (*)(void* contexto, Lector& lector, std::size_t variante, bool forma_objeto);
bool leer_enum(Lector& lector, std::span<const std::string_view> nombres, LeerVariante leer, void* contexto);
}  // namespace detalle

// Reads a record given as an object (members in any order, unknown ones skipped, a repeated
// one refused, missing required ones refused) or as an array of the values in field order
// (values missing at the end take their defaults; a missing required one fails with
// "invalid length i, expected struct R with n elements"). `leer_campo(lector, i)` reads
// the value of field i into the caller's record, which holds the defaults beforehand.
template <class F>
bool leer_registro(Lector& lector, const Registro& registro, F&& leer_campo) {
    const detalle::VistaCampos vista{registro.nombre, registro.campos.size(), &registro,
                                     [](const void* r, std::size_t i) -> Campo {
                                         return static_cast<const Registro*>(r)->campos[i];
                                     }};
    return detalle::leer_registro(
        lector, vista,
        [](void* c, Lector& l, std::size_t i) -> bool { return (*static_cast<std::remove_reference_t<F>*>(c))(l, i); },
        &leer_campo);
}

// An enumeration: a string naming a variant, or an object whose one member is named after
// the variant. `leer_variante(lector, i, forma_objeto)` reads variant i's data: in the
// object form the reader stands at the member's value; in the string form nothing more
// is there (a variant that carries data fails then, e.g. with
// mensajes::tipo_invalido(kVarianteUnidad, esperado::kVarianteNueva)).
template <class F>
bool leer_enum(Lector& lector, std::span<const std::string_view> nombres, F&& leer_variante) {
    return detalle::leer_enum(
        lector, nombres,
        [](void* c, Lector& l, std::size_t i, bool objeto) -> bool {
            return (*static_cast<std::remove_reference_t<F>*>(c))(l, i, objeto);
        },
        &leer_variante);
}

// An enumeration whose variants carry nothing: "Nombre" or {"Nombre": null}.
bool leer_variante(Lector& lector, std::span<const std::string_view> nombres, std::size_t& indice);
// The same into an enumeration whose values follow the names in order.
template <class E>
bool leer_nombre(Lector& lector, std::span<const std::string_view> nombres, E& destino) {
    std::size_t indice = 0;
    if (!leer_variante(lector, nombres, indice)) return false;
    destino = static_cast<E>(indice);
    return true;
}

// The key of a map whose keys are integers ("12"): digits or a minus sign right after the
// quote and a whole number up to the quote; `tipo` names the expectation ("usize").
bool leer_clave_natural(Lector& lector, std::string_view clave, std::uint64_t& destino,
                        std::string_view tipo = "usize");

// An optional value: null is absent, anything else is read by `lector.leer`.
template <class T>
bool leer_opcional(Lector& lector, std::optional<T>& destino) {
    bool nulo = false;
    if (!lector.leer_nulo_si_hay(nulo)) return false;
    if (nulo) {
        destino.reset();
        return true;
    }
    return lector.leer(destino.emplace());
}

// A JSON array read element by element with `leer_elemento(lector, elemento)`.
template <class T, class F>
bool leer_lista(Lector& lector, std::vector<T>& destino, F&& leer_elemento) {
    if (!lector.abrir_arreglo(esperado::kSecuencia)) return false;
    destino.clear();
    bool hay = false;
    for (;;) {
        if (!lector.siguiente_elemento(hay)) return false;
        if (!hay) return true;
        if (!leer_elemento(lector, destino.emplace_back())) return false;
    }
}

// Reads a whole document: one value by `leer(lector, valor)`, then only blanks.
template <class T, class F>
Resultado<T> leer_documento(std::string_view texto, F&& leer, T valor = T{}) {
    Lector lector(texto);
    if (!leer(lector, valor) || !lector.terminar()) return std::unexpected(lector.error());
    return valor;
}

// ---- writing -----------------------------------------------------------------------

struct OpcionesEscritor {
    // One level of indentation; empty writes compactly, without any blank or line break.
    std::string_view sangria = "  ";
    // Exponent form of numbers: 1e+16 (true) or 1e16.
    bool signo_exponente = true;
    // 32-bit floats written as the double of the same value (0.1f as 0.10000000149011612),
    // as a value tree holds them.
    bool f32_como_f64 = false;
    // Keys, strings and raw texts that are not UTF-8 are written with U+FFFD for each bad
    // sequence, as utf8_con_reemplazo does: the whole text is then UTF-8, the same bytes that
    // utf8_con_reemplazo would make of it afterwards (the layout's own bytes stay as given, and
    // a raw text is taken whole: a sequence split between two of them is replaced).
    bool solo_utf8 = false;
};

// Shortest text that reads back as the same double: plain when the first significant
// digit's power of ten E lies in [-5, 15] (5.0, 0.00001, 1000000000000000.0), else
// 1e+16, 1.5e-7 (sign of the exponent only when asked). Zero is 0.0 or -0.0.
// Non-finite values are not numbers in JSON: the caller decides (the writer puts null).
void anexar_numero(std::string& destino, double x, bool signo_exponente = true);
// The same for 32-bit floats, shortest at float precision, plain for E in [-6, 12].
void anexar_numero_f32(std::string& destino, float x, bool signo_exponente = true);
// A JSON string with its quotes and escapes.
void anexar_cadena(std::string& destino, std::string_view s);

class Escritor {
public:
    explicit Escritor(std::string& salida, OpcionesEscritor opciones = {}, std::size_t nivel = 0);

    void abrir_objeto();
    void cerrar_objeto();
    void abrir_arreglo();
    void cerrar_arreglo();
    // The next member's key; its value follows with one of the value calls.
    void clave(std::string_view k);
    // The same for a key of ASCII bytes known to need no escape (a record's member name,
    // checked when its table is built).
    void clave_sin_escapes(std::string_view k);

    // An object of one member whose key is ASCII needing no escape and whose value is
    // `valor`, already in JSON form (a number's text, true, a string's quoted text): the
    // same text as abrir_objeto, clave_sin_escapes, the value and cerrar_objeto, joined at
    // once. A table's cells are such objects.
    void objeto_de_un_miembro(std::string_view k, std::string_view valor);

    void nulo();
    void booleano(bool b);
    void cadena(std::string_view s);
    // objeto_de_un_miembro with a number (as numero writes it) or a string's value.
    void objeto_numero(std::string_view k, double x);
    void objeto_cadena(std::string_view k, std::string_view s);
    void natural(std::uint64_t n);
    void entero(std::int64_t n);
    // By anexar_numero; null when not finite.
    void numero(double x);
    void numero_f32(float x);
    void valor(const ValorJson& v);
    // A value already in JSON form.
    void crudo(std::string_view texto);

    std::size_t nivel() const noexcept { return pila_.size() + nivel_base_; }
    std::string& salida() noexcept { return salida_; }

    // Streams long documents: once the text holds `umbral` bytes, `vaciar` receives it at
    // the next closing bracket and the text starts again empty.
    void al_llenarse(std::size_t umbral, std::function<void(std::string_view)> vaciar);

private:
    void quizas_vaciar() {
        if (vaciar_ && salida_.size() >= umbral_) {
            vaciar_(salida_);
            salida_.clear();
        }
    }

    void antes_de_valor();
    void anexar_texto(std::string& destino, std::string_view t) const;
    std::string_view linea(std::size_t nivel);
    void nueva_linea(std::size_t nivel);

    std::string& salida_;
    OpcionesEscritor opciones_;
    std::size_t nivel_base_;
    std::vector<std::uint8_t> pila_;  // per open container: 1 once it has content
    std::string sangrias_;
    std::string valor_;  // the value of objeto_de_un_miembro, made here first
    bool tras_clave_ = false;
    std::size_t umbral_ = 0;
    std::function<void(std::string_view)> vaciar_;
};

// Whole documents as text.
template <class F>
std::string escribir_documento(F&& escribir, OpcionesEscritor opciones = {}) {
    std::string salida;
    Escritor e(salida, opciones);
    escribir(e);
    return salida;
}

// Long documents in pieces: `escribir(e)` fills a piece that stays in cache, handed to
// `destino(std::string_view)` at a closing bracket once it holds `pieza` bytes, and the rest
// at the end; the whole text never exists at once.
template <class F, class D>
void escribir_en_piezas(F&& escribir, D&& destino, std::size_t pieza, OpcionesEscritor opciones = {}) {
    std::string texto;
    texto.reserve(pieza + pieza / 4);
    Escritor e(texto, opciones);
    e.al_llenarse(pieza, [&destino](std::string_view t) { destino(t); });
    escribir(e);
    destino(std::string_view(texto));
}

// ---- values by type ----------------------------------------------------------------

// How a value of type T is written and read. The general case calls the functions
// `serializar(const T&, Escritor&)` and `deserializar(Lector&, T&)` declared beside T
// (found by argument-dependent lookup); the types below have their own forms.
template <class T>
struct Formato {
    static bool leer(Lector& l, T& v) { return deserializar(l, v); }
    static void escribir(Escritor& e, const T& v) { serializar(v, e); }
};

template <>
struct Formato<bool> {
    static bool leer(Lector& l, bool& v) { return l.leer_booleano(v); }
    static void escribir(Escritor& e, bool v) { e.booleano(v); }
};

template <>
struct Formato<std::string> {
    static bool leer(Lector& l, std::string& v) { return l.leer_cadena(v); }
    static void escribir(Escritor& e, const std::string& v) { e.cadena(v); }
};

// u8, u16, u32, u64: range errors name the type ("expected u32").
template <class T>
    requires(std::unsigned_integral<T> && !std::same_as<T, bool>)
struct Formato<T> {
    static bool leer(Lector& l, T& v) { return l.leer(v); }
    static void escribir(Escritor& e, T v) { e.natural(v); }
};

// i32, i64.
template <class T>
    requires std::signed_integral<T>
struct Formato<T> {
    static bool leer(Lector& l, T& v) { return l.leer(v); }
    static void escribir(Escritor& e, T v) { e.entero(v); }
};

template <>
struct Formato<double> {
    static bool leer(Lector& l, double& v) { return l.leer_f64(v); }
    static void escribir(Escritor& e, double v) { e.numero(v); }
};

template <>
struct Formato<float> {
    static bool leer(Lector& l, float& v) { return l.leer_f32(v); }
    static void escribir(Escritor& e, float v) { e.numero_f32(v); }
};

template <>
struct Formato<ValorJson> {
    static bool leer(Lector& l, ValorJson& v) { return l.leer(v); }
    static void escribir(Escritor& e, const ValorJson& v) { e.valor(v); }
};

// Absent is null.
template <class T>
struct Formato<std::optional<T>> {
    static bool leer(Lector& l, std::optional<T>& v) {
        bool nulo = false;
        if (!l.leer_nulo_si_hay(nulo)) return false;
        if (nulo) {
            v.reset();
            return true;
        }
        return Formato<T>::leer(l, v.emplace());
    }
    static void escribir(Escritor& e, const std::optional<T>& v) {
        if (v) {
            Formato<T>::escribir(e, *v);
        } else {
            e.nulo();
        }
    }
};

template <class T>
struct Formato<std::vector<T>> {
    static bool leer(Lector& l, std::vector<T>& v) {
        return leer_lista(l, v, [](Lector& lec, T& x) { return Formato<T>::leer(lec, x); });
    }
    static void escribir(Escritor& e, const std::vector<T>& v) {
        e.abrir_arreglo();
        for (const T& x : v) Formato<T>::escribir(e, x);
        e.cerrar_arreglo();
    }
};

// Maps keyed by text or by whole numbers ("12"), in key order; a repeated key keeps the
// later value.
inline bool leer_clave_mapa(Lector&, std::string_view clave, std::string& k) {
    k = clave;
    return true;
}
inline bool leer_clave_mapa(Lector& l, std::string_view clave, std::uint64_t& k) {
    return leer_clave_natural(l, clave, k);
}
inline void escribir_clave_mapa(Escritor& e, std::string_view k) { e.clave(k); }
inline void escribir_clave_mapa(Escritor& e, std::uint64_t k) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, k);
    e.clave(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

template <class K, class T, class C>
struct FormatoMapa {
    static bool leer(Lector& l, std::map<K, T, C>& m) {
        if (!l.abrir_objeto(esperado::kMapa)) return false;
        m.clear();
        bool hay = false;
        std::string_view clave;
        for (;;) {
            if (!l.siguiente_clave(hay, clave)) return false;
            if (!hay) return true;
            K k{};
            if (!leer_clave_mapa(l, clave, k) || !Formato<T>::leer(l, m[std::move(k)])) return false;
        }
    }
    static void escribir(Escritor& e, const std::map<K, T, C>& m) {
        e.abrir_objeto();
        for (const auto& [k, x] : m) {
            escribir_clave_mapa(e, k);
            Formato<T>::escribir(e, x);
        }
        e.cerrar_objeto();
    }
};

template <class T, class C>
struct Formato<std::map<std::string, T, C>> : FormatoMapa<std::string, T, C> {};
template <class T, class C>
struct Formato<std::map<std::uint64_t, T, C>> : FormatoMapa<std::uint64_t, T, C> {};

// ---- records described once ----------------------------------------------------------

enum class Presencia : std::uint8_t {
    Opcional,        // may be missing when read (the default stays); always written
    Requerido,       // missing when read fails with "missing field `k`"; always written
    OmitidoSiVacio,  // may be missing when read; left out of the text when empty
};
inline constexpr Presencia kOpcional = Presencia::Opcional;
inline constexpr Presencia kRequerido = Presencia::Requerido;
inline constexpr Presencia kOmitidoSiVacio = Presencia::OmitidoSiVacio;

// One member of record T: its name and how its value is read and written.
template <class T>
struct CampoDe {
    std::string_view nombre;
    Presencia presencia = Presencia::Opcional;
    bool (*leer)(Lector&, T&) = nullptr;
    void (*escribir)(Escritor&, const T&) = nullptr;
    bool (*vacio)(const T&) = nullptr;  // for OmitidoSiVacio
    bool nombre_sin_escapes = false;    // ASCII, and no byte of the name needs an escape
};

template <class T>
struct RegistroDe {
    std::string_view nombre;  // "ProyectoVtbr": errors read "struct ProyectoVtbr"
    std::span<const CampoDe<T>> campos;  // in the order they are written; at most 256
};

namespace detalle {
template <class>
struct PunteroMiembro;
template <class C, class V>
struct PunteroMiembro<V C::*> {
    using Clase = C;
    using Valor = V;
};
}  // namespace detalle

// The member M (&Record::member) under `nombre`, its value by format F.
template <auto M, class F = Formato<typename detalle::PunteroMiembro<decltype(M)>::Valor>>
constexpr CampoDe<typename detalle::PunteroMiembro<decltype(M)>::Clase> campo(std::string_view nombre,
                                                                            Presencia presencia = kOpcional) {
    using C = typename detalle::PunteroMiembro<decltype(M)>::Clase;
    using V = typename detalle::PunteroMiembro<decltype(M)>::Valor;
    CampoDe<C> c{nombre, presencia, [](Lector& l, C& r) { return F::leer(l, r.*M); },
                 [](Escritor& e, const C& r) { F::escribir(e, r.*M); }, nullptr};
    if constexpr (requires(const V& v) { v.empty(); }) {
        if (presencia == kOmitidoSiVacio) c.vacio = [](const C& r) { return (r.*M).empty(); };
    }
    c.nombre_sin_escapes = std::ranges::none_of(nombre, [](char b) {
        return static_cast<unsigned char>(b) < 0x20 || static_cast<unsigned char>(b) >= 0x80 || b == '"' || b == '\\';
    });
    return c;
}

// The object with the members in table order (an OmitidoSiVacio member only when not empty).
template <class T>
void escribir_registro(Escritor& e, const RegistroDe<T>& registro, const T& valor) {
    e.abrir_objeto();
    for (const CampoDe<T>& c : registro.campos) {
        if (c.vacio && c.vacio(valor)) continue;
        if (c.nombre_sin_escapes) {
            e.clave_sin_escapes(c.nombre);
        } else {
            e.clave(c.nombre);
        }
        c.escribir(e, valor);
    }
    e.cerrar_objeto();
}

// Reads the record over the values `destino` holds (a missing member keeps its value), by
// the rules of `leer_registro` above.
template <class T>
bool leer_registro_sobre(Lector& lector, const RegistroDe<T>& registro, T& destino) {
    const detalle::VistaCampos vista{registro.nombre, registro.campos.size(), &registro,
                                     [](const void* r, std::size_t i) -> Campo {
                                         const CampoDe<T>& c = static_cast<const RegistroDe<T>*>(r)->campos[i];
                                         return {c.nombre, c.presencia == kRequerido, c.nombre_sin_escapes};
                                     }};
    struct Contexto {
        const RegistroDe<T>* registro;
        T* destino;
    } contexto{&registro, &destino};
    return detalle::leer_registro(
        lector, vista,
        [](void* x, Lector& l, std::size_t i) -> bool {
            auto* c = static_cast<Contexto*>(x);
            return c->registro->campos[i].leer(l, *c->destino);
        },
        &contexto);
}

// Reads the record, starting from T{}.
template <class T>
bool leer_registro(Lector& lector, const RegistroDe<T>& registro, T& destino) {
    destino = T{};
    return leer_registro_sobre(lector, registro, destino);
}

}  // namespace tabro::json
