// Test helper: checks a JSON text with Debian's Python, which must accept it
// (json.tool) and read the same values in the same member order as our reader.
#pragma once

#include "tabro_core/archivo.hpp"
#include "tabro_core/json.hpp"

#include <gtest/gtest.h>

#include "ordenes_prueba.hpp"

#include <bit>
#include <charconv>
#include <filesystem>
#include <string>

namespace prueba {

// Keys and texts go out in hex so that a line break inside them cannot split an event into two
// lines. The digits are lowercase, as Python's bytes.hex() writes them.
inline std::string hex(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (char c : bytes) {
        // Without the cast a byte above 0x7F could be negative where char is signed, and so would
        // be the index into kHex.
        auto u = static_cast<unsigned char>(c);
        s += kHex[u >> 4];
        s += kHex[u & 15];
    }
    return s;
}

// One line per event: {, }, [, ], k:<hex key>, s:<hex text>, i:<integer>, f:<bits>, b:<bool>, n.
inline bool recorrer(tabro::json::Lector& l, std::string& out) {
    namespace json = tabro::json;
    // The first character alone decides the kind of value. Whatever matches no branch falls
    // through to the number reader, which then reports the error for text that is no value at all.
    char c = l.mirar();
    bool hay = false;
    if (c == '{') {
        if (!l.abrir_objeto("map")) return false;
        out += "{\n";
        std::string_view clave;
        for (;;) {
            if (!l.siguiente_clave(hay, clave)) return false;
            if (!hay) break;
            // The key is only a view, so it is written out before the recursive call moves the
            // reader on.
            out += "k:" + hex(clave) + "\n";
            if (!recorrer(l, out)) return false;
        }
        out += "}\n";
        return true;
    }
    if (c == '[') {
        if (!l.abrir_arreglo("seq")) return false;
        out += "[\n";
        for (;;) {
            if (!l.siguiente_elemento(hay)) return false;
            if (!hay) break;
            if (!recorrer(l, out)) return false;
        }
        out += "]\n";
        return true;
    }
    if (c == '"') {
        std::string_view s;
        if (!l.leer_cadena_vista(s)) return false;
        out += "s:" + hex(s) + "\n";
        return true;
    }
    if (c == 't' || c == 'f') {
        bool b = false;
        if (!l.leer_booleano(b)) return false;
        out += b ? "b:true\n" : "b:false\n";
        return true;
    }
    if (c == 'n') {
        bool nulo = false;
        if (!l.leer_nulo_si_hay(nulo)) return false;
        out += "n\n";
        return true;
    }
    json::Numero n;
    if (!l.leer_numero(n, "number")) return false;
    char buf[32];
    switch (n.tipo) {
        case json::Numero::Tipo::Natural: out += "i:" + std::to_string(n.natural) + "\n"; break;
        case json::Numero::Tipo::Negativo: out += "i:" + std::to_string(n.negativo) + "\n"; break;
        case json::Numero::Tipo::Flotante: {
            // Floats are compared by their bits, so that no rounding or choice of digits can hide
            // a difference. to_chars leaves out leading zeros while struct.pack gives all eight
            // bytes, hence the filling up to 16 digits: 0.0 comes out as "0" and gets 15 zeros
            // before it.
            auto r = std::to_chars(buf, buf + sizeof buf, std::bit_cast<std::uint64_t>(n.flotante), 16);
            std::string h(buf, r.ptr);
            out += "f:" + std::string(16 - h.size(), '0') + h + "\n";
        }
    }
    return true;
}

// The script prints the same events as recorrer, and the two must change together. The pairs hook
// returns a tuple, which keeps member order and repeated keys and tells an object from a list.
// bool is tested before int because in Python a bool is also an int. The last line break matches
// the one recorrer puts after its last event.
inline constexpr std::string_view kGuion = R"(import json, struct, sys
def w(v, out):
    if isinstance(v, tuple):
        out.append('{')
        for k, x in v[1]:
            out.append('k:' + k.encode('utf-8').hex())
            w(x, out)
        out.append('}')
    elif isinstance(v, list):
        out.append('[')
        for x in v:
            w(x, out)
        out.append(']')
    elif isinstance(v, bool):
        out.append('b:true' if v else 'b:false')
    elif isinstance(v, int):
        out.append('i:%d' % v)
    elif isinstance(v, float):
        out.append('f:' + struct.pack('>d', v).hex())
    elif isinstance(v, str):
        out.append('s:' + v.encode('utf-8').hex())
    else:
        out.append('n')
with open(sys.argv[1], encoding='utf-8') as f:
    v = json.load(f, object_pairs_hook=lambda p: ('obj', p))
out = []
w(v, out)
sys.stdout.write('\n'.join(out) + '\n')
)";

// Writes `texto`, runs python's json.tool on it and compares Python's reading with ours.
inline void comprobar_con_python(std::string_view texto) {
    const prueba::CarpetaPrueba dir("velto-json");
    const auto archivo = dir.escribir("doc.json", texto);
    EXPECT_TRUE(prueba::json_valido_para_python(archivo));
    prueba::OpcionesOrden solo_salida;
    solo_salida.con_errores = false;
    const prueba::Salida de_python =
        prueba::ejecutar({prueba::kPython, dir.escribir("recorrer.py", kGuion).string(), archivo.string()}, solo_salida);
    ASSERT_EQ(de_python.codigo, 0);
    std::string nuestro;
    tabro::json::Lector l(texto);
    // The && keeps the first failure: terminar, which looks for anything left after the value,
    // runs only when the walk succeeded.
    ASSERT_TRUE(recorrer(l, nuestro) && l.terminar()) << l.error().texto();
    EXPECT_EQ(de_python.texto, nuestro);
}

// A file that cannot be read is recorded as a failure and gives an empty string, so the calling
// test goes on; ASSERT_TRUE cannot be used in a function that returns a value.
inline std::string leer_dato(std::string_view nombre) {
    auto r = tabro::leer_archivo(std::filesystem::path(VELTO_TEST_DATA) / nombre);
    EXPECT_TRUE(r) << nombre;
    return r ? *r : std::string();
}

}  // namespace prueba
