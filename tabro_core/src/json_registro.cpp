// Records (object or array form), enumerations and integer map keys, on the pull reader.
#include "tabro_core/json.hpp"
#include "tabro_core/texto.hpp"

#include <bitset>
#include <cassert>

namespace tabro::json {

namespace {

// Reads records, enumerations and natural-number map keys by driving a Lector. The code here
// decides which field or variant a piece of input belongs to, then hands the value to a callback
// that receives the context, the reader and an index into the table. leer_variante is leer_enum
// with a callback that stores the index. A false from the reader or a callback ends the work at
// once and is passed up, while the error itself stays in the reader.
std::string texto_registro(std::string_view nombre) {
    std::string s = "struct ";
    s += nombre;
    return s;
}

}  // namespace

namespace detalle {

constexpr std::size_t kMaxCampos = 256;

// The callback must consume the value of field i, since the loop then asks the reader for the next
// key or element. Fields absent from the input get no call.
bool leer_registro(Lector& l, const VistaCampos& r, LeerCampo leer, void* contexto) {
    // vistos keeps one bit per field, so 255 is the highest index it can hold.
    assert(r.cantidad <= kMaxCampos);
    auto campo = [&r](std::size_t i) { return r.campo(r.tabla, i); };
    char c = l.mirar();
    if (c == '{') {
        if (!l.entrar_nivel()) return false;
        l.tomar();
        std::bitset<kMaxCampos> vistos;
        std::size_t cuantos_vistos = 0;
        bool hay = false;
        std::string_view clave;
        // Members mostly come in the table's order, as written: the field after the last
        // one found is tried first.
        std::size_t siguiente = 0;
        for (;;) {
            // The field after the last one found is expected: found where the text holds its
            // name as it stands, without a look at the table.
            const Campo previsto = siguiente < r.cantidad ? campo(siguiente) : Campo{};
            // Left empty when the table is used up or the name is not marked sin_escapes; the key
            // is then looked up in the table.
            const std::string_view prevista = previsto.sin_escapes ? previsto.nombre : std::string_view();
            if (!l.siguiente_clave(hay, clave, prevista)) return false;
            if (!hay) break;
            std::size_t i = siguiente;
            // The same address and length mean the same text, so i can stay at siguiente without
            // comparing characters. Otherwise the search starts from zero: with fields a, b, c and
            // input c, a, the key a is found at 0 and b is expected next.
            if (prevista.empty() || clave.data() != prevista.data() || clave.size() != prevista.size()) {
                i = 0;
                while (i < r.cantidad && campo(i).nombre != clave) ++i;
            }
            // An unknown member's value must still be consumed to reach the next key. siguiente is
            // left alone, so an extra member between two known ones does not spoil the guess.
            if (i == r.cantidad) {
                if (!l.saltar_valor()) return false;
                continue;
            }
            siguiente = i + 1;
            // Tested before leer runs, so a repeated field never overwrites the first value.
            // Repeated unknown keys are not noticed.
            if (vistos.test(i)) return l.fallar_tras_clave(mensajes::campo_duplicado(clave));
            vistos.set(i);
            ++cuantos_vistos;
            if (!leer(contexto, l, i)) return false;
        }
        // Every member present, the usual case: no field to look up.
        if (cuantos_vistos == r.cantidad) return true;
        // Reports the first missing required field in table order, whatever order the input had.
        for (std::size_t i = 0; i < r.cantidad; ++i)
            if (campo(i).requerido && !vistos.test(i)) return l.fallar(mensajes::campo_faltante(campo(i).nombre));
        return true;
    }
    if (c == '[') {
        if (!l.entrar_nivel()) return false;
        l.tomar();
        bool hay = false;
        for (std::size_t i = 0; i < r.cantidad; ++i) {
            if (!l.siguiente_elemento(hay)) return false;
            if (!hay) {
                // The array ended after i elements, which is fine if the remaining fields are all
                // optional. The length reported is the index of the first required one: with a, an
                // optional b and a required c, one element gives "invalid length 2".
                for (std::size_t j = i; j < r.cantidad; ++j)
                    if (campo(j).requerido)
                        return l.fallar(mensajes::longitud_invalida(
                            j, mensajes::registro_con_elementos(r.registro, r.cantidad)));
                return true;
            }
            if (!leer(contexto, l, i)) return false;
        }
        return l.cerrar_arreglo_registro(r.cantidad);
    }
    return l.fallar_tipo(texto_registro(r.registro));
}

// Accepts a bare string, passing false to leer, or an object with one member, passing true so that
// leer reads the member's value.
bool leer_enum(Lector& l, std::span<const std::string_view> nombres, LeerVariante leer, void* contexto) {
    auto buscar = [&](std::string_view nombre, std::size_t& i) {
        for (i = 0; i < nombres.size(); ++i)
            if (nombres[i] == nombre) return true;
        return false;
    };
    char c = l.mirar();
    if (l.en_fin()) return l.fallar_adelante(mensajes::kFinEnValor);
    std::size_t i = 0;
    std::string_view nombre;
    if (c == '"') {
        if (!l.leer_cadena_vista(nombre)) return false;
        if (!buscar(nombre, i)) return l.fallar(mensajes::variante_desconocida(nombre, nombres));
        return leer(contexto, l, i, false);
    }
    if (c != '{') {
        if (l.como_valor()) return l.fallar_tipo(esperado::kCadenaOMapa);
        return l.fallar_adelante(mensajes::kSeEsperabaValor);
    }
    if (!l.entrar_nivel()) return false;
    l.tomar();
    c = l.mirar();
    // A lambda, so the message is built only on the paths that fail with it.
    auto una_clave = [] { return mensajes::valor_invalido(mensajes::kMapa, esperado::kMapaUnaClave); };
    if (c == '"') {
        if (!l.leer_clave_tras_mirar(nombre)) return false;
        if (l.como_valor()) {
            // A value's object is judged by its member count before its member's name.
            bool cierra = false;
            if (!l.leer_dos_puntos() || !l.cierra_tras_valor(cierra)) return false;
            if (!cierra) return l.fallar(una_clave());
            if (!buscar(nombre, i)) return l.fallar(mensajes::variante_desconocida(nombre, nombres));
            if (!leer(contexto, l, i, true)) return false;
            // cierra has already established that the object closes after this value, so the brace
            // is taken without a test.
            l.mirar();
            l.tomar();
            l.salir_nivel();
            return true;
        }
        // Here the name is judged before the value is read, and a second member is noticed only
        // afterwards. For two members with an unknown first name, this path reports the unknown
        // variant, while the one above reports the member count.
        if (!buscar(nombre, i)) return l.fallar(mensajes::variante_desconocida(nombre, nombres));
        if (!l.leer_dos_puntos() || !leer(contexto, l, i, true)) return false;
        c = l.mirar();
        if (c == '}') {
            l.tomar();
            l.salir_nivel();
            return true;
        }
        if (l.en_fin()) return l.fallar(mensajes::kFinEnObjeto);
        if (l.como_valor()) return l.fallar(una_clave());
        return l.fallar(mensajes::kSeEsperabaValor);
    }
    if (l.en_fin()) return l.fallar_adelante(mensajes::kFinEnValor);
    if (c == '}') return l.como_valor() ? l.fallar(una_clave()) : l.fallar_adelante(mensajes::kSeEsperabaValor);
    return l.fallar_adelante(mensajes::kClaveNoCadena);
}

}  // namespace detalle

bool leer_variante(Lector& lector, std::span<const std::string_view> nombres, std::size_t& indice) {
    return leer_enum(lector, nombres, [&](Lector& l, std::size_t i, bool objeto) {
        // Stored before the payload is read, so indice may have changed even when the result is
        // false.
        indice = i;
        return !objeto || l.leer_unidad();
    });
}

bool leer_clave_natural(Lector& lector, std::string_view clave, std::uint64_t& destino, std::string_view tipo) {
    // The empty test must come first, because clave[0] needs at least one character.
    if (clave.empty() || !(clave[0] == '-' || es_digito_ascii(clave[0])))
        return lector.fallar_tras_clave(mensajes::kClaveNoNumerica);
    // The key's text gets its own reader. Only the message of its error is passed on, since its
    // position would count from the start of the key; lector supplies the place.
    Lector sub(clave);
    Numero n;
    if (!sub.leer_numero(n, tipo)) return lector.fallar_tras_clave(sub.error().mensaje);
    // The whole key must be the number: if reading stops after the 12 of "12 ", position 2 differs
    // from size 3.
    if (sub.posicion() != clave.size()) return lector.fallar_tras_clave(mensajes::kClaveNoNumerica);
    switch (n.tipo) {
        case Numero::Tipo::Natural: destino = n.natural; return true;
        // destino is written only for a natural number; a key of -5 fails with "invalid value:
        // integer `-5`" and leaves it untouched.
        case Numero::Tipo::Negativo: return lector.fallar_tras_clave(mensajes::valor_invalido(n.hallado(), tipo));
        case Numero::Tipo::Flotante: break;
    }
    return lector.fallar_tras_clave(mensajes::tipo_invalido(n.hallado(), tipo));
}

}  // namespace tabro::json
