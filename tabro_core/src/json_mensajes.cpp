// The reader's messages and the names of the values they mention, written once.
#include "tabro_core/json.hpp"

#include <charconv>

namespace tabro::json {

namespace {

// Builds the English text of the reader's errors from two halves. The hallado functions describe a
// value that was found, and functions such as tipo_invalido and valor_invalido wrap that
// description together with what was expected. Numero::hallado chooses the description by the
// number's tag, and ErrorJson::texto adds the position last. The functions share no state and
// return new strings, so they can be combined in any order.
void anexar_entero(std::string& s, std::uint64_t n) {
    // The largest 64-bit value, 18446744073709551615, has 20 digits, so the conversion cannot run
    // out of room and r.ec needs no check. to_chars writes no terminating zero, hence the append
    // up to r.ptr.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    s.append(buf, r.ptr);
}

// Gives lower-case digits without prefix or padding: 27 becomes "1b" and 7 becomes "7".
void anexar_hex(std::string& s, unsigned n) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, n, 16);
    s.append(buf, r.ptr);
}

}  // namespace

// The position is joined on only here, so mensaje stays bare and can be passed to another reader,
// as leer_clave_natural does.
std::string ErrorJson::texto() const {
    std::string s = mensaje;
    s += " at line ";
    anexar_entero(s, linea);
    s += " column ";
    anexar_entero(s, columna);
    return s;
}

namespace mensajes {

std::string tipo_invalido(std::string_view hallado, std::string_view esperado) {
    std::string s = "invalid type: ";
    s += hallado;
    s += ", expected ";
    s += esperado;
    return s;
}

// For input of an acceptable type but an unacceptable value; leer_clave_natural uses it for a
// negative key and tipo_invalido for a floating one.
std::string valor_invalido(std::string_view hallado, std::string_view esperado) {
    std::string s = "invalid value: ";
    s += hallado;
    s += ", expected ";
    s += esperado;
    return s;
}

std::string longitud_invalida(std::size_t n, std::string_view esperado) {
    std::string s = "invalid length ";
    anexar_entero(s, n);
    s += ", expected ";
    s += esperado;
    return s;
}

std::string campo_faltante(std::string_view clave) {
    std::string s = "missing field `";
    s += clave;
    s += '`';
    return s;
}

std::string campo_duplicado(std::string_view clave) {
    std::string s = "duplicate field `";
    s += clave;
    s += '`';
    return s;
}

// The ending depends on how many names exist; three names a, b and c give "expected one of `a`,
// `b`, `c`". Unlike hallado_cadena, this copies texto without escaping it.
std::string variante_desconocida(std::string_view texto, std::span<const std::string_view> nombres) {
    std::string s = "unknown variant `";
    s += texto;
    s += "`, ";
    if (nombres.empty()) {
        s += "there are no variants";
    } else if (nombres.size() == 1) {
        s += "expected `";
        s += nombres[0];
        s += '`';
    } else if (nombres.size() == 2) {
        s += "expected `";
        s += nombres[0];
        s += "` or `";
        s += nombres[1];
        s += '`';
    } else {
        s += "expected one of ";
        for (std::size_t i = 0; i < nombres.size(); ++i) {
            if (i > 0) s += ", ";
            s += '`';
            s += nombres[i];
            s += '`';
        }
    }
    return s;
}

// Serves as the expected half of longitud_invalida, as in "invalid length 1, expected struct P
// with 2 elements".
std::string registro_con_elementos(std::string_view registro, std::size_t n) {
    std::string s = "struct ";
    s += registro;
    s += " with ";
    anexar_entero(s, n);
    s += n == 1 ? " element" : " elements";
    return s;
}

// The text between the quotes escapes what would be ambiguous or invisible.
std::string hallado_cadena(std::string_view texto) {
    std::string s = "string \"";
    for (char c : texto) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test
        // below 0x20. The unsigned copy lets bytes from 0x80 up go through unchanged.
        auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': s += "\\\""; break;
            case '\\': s += "\\\\"; break;
            case '\n': s += "\\n"; break;
            case '\r': s += "\\r"; break;
            case '\t': s += "\\t"; break;
            case '\0': s += "\\0"; break;
            default:
                if (u < 0x20 || u == 0x7f) {
                    s += "\\u{";
                    anexar_hex(s, u);
                    s += '}';
                } else {
                    s += c;
                }
        }
    }
    s += '"';
    return s;
}

std::string hallado_natural(std::uint64_t n) {
    std::string s = "integer `";
    anexar_entero(s, n);
    s += '`';
    return s;
}

std::string hallado_entero(std::int64_t n) {
    std::string s = "integer `";
    // Converts on its own because anexar_entero takes an unsigned number, where -5 would wrap to
    // 18446744073709551611. The longest result, -9223372036854775808, has 20 characters.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    s.append(buf, r.ptr);
    s += '`';
    return s;
}

std::string hallado_flotante(double x) {
    std::string s = "floating point `";
    anexar_numero(s, x, false);
    s += '`';
    return s;
}

std::string hallado_booleano(bool b) { return b ? "boolean `true`" : "boolean `false`"; }

}  // namespace mensajes

// Integers beyond 2^53 may lose precision: 9007199254740993 becomes 9007199254740992 under the
// usual rounding.
double Numero::como_doble() const noexcept {
    switch (tipo) {
        case Tipo::Natural: return static_cast<double>(natural);
        case Tipo::Negativo: return static_cast<double>(negativo);
        case Tipo::Flotante: break;
    }
    return flotante;
}

std::string Numero::hallado() const {
    switch (tipo) {
        case Tipo::Natural: return mensajes::hallado_natural(natural);
        case Tipo::Negativo: return mensajes::hallado_entero(negativo);
        case Tipo::Flotante: break;
    }
    return mensajes::hallado_flotante(flotante);
}

}  // namespace tabro::json
