// A text that never changes, in one word: a record read in bulk (a server's catalogue of
// thousands of entries, say) keeps each of its texts in 8 bytes instead of a string's 32 and
// its heap block. It is held as a cell's text is (see ValorCelda): up to six bytes inside the
// word, a longer text shared by every copy and freed with the last, laid in a batch while a
// TextosEnLote lives on the thread that makes it. Copies are a count, not a copy.
#pragma once

#include "tabro_core/celda.hpp"
#include "tabro_core/json.hpp"

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace tabro {

class TextoFijo {
public:
    TextoFijo() noexcept = default;
    TextoFijo(std::string_view t) : celda_(ValorCelda::texto(t)) {}
    TextoFijo(const char* t) : TextoFijo(std::string_view(t)) {}
    TextoFijo(const std::string& t) : TextoFijo(std::string_view(t)) {}

    std::string_view vista() const noexcept { return celda_.como_texto(); }
    operator std::string_view() const noexcept { return vista(); }
    std::string str() const { return std::string(vista()); }
    bool empty() const noexcept { return vista().empty(); }
    std::size_t size() const noexcept { return vista().size(); }

    friend bool operator==(const TextoFijo& a, std::string_view b) noexcept { return a.vista() == b; }
    friend std::ostream& operator<<(std::ostream& o, const TextoFijo& t) { return o << t.vista(); }

private:
    ValorCelda celda_;  // a text, or empty for the empty text
};

namespace json {

// A JSON string, as std::string reads and writes it.
template <>
struct Formato<TextoFijo> {
    static bool leer(Lector& l, TextoFijo& v) {
        std::string_view t;
        if (!l.leer_cadena_vista(t)) return false;
        v = TextoFijo(t);
        return true;
    }
    static void escribir(Escritor& e, const TextoFijo& v) { e.cadena(v.vista()); }
};

}  // namespace json

}  // namespace tabro
