// Look-ups over the function catalogue: by name, by search text and category, the
// signature of an entry and the call open at a formula editor's cursor.
#include "tabro_engine/catalogo.hpp"
#include "tabro_engine/funciones.hpp"

#include "tabro_core/texto.hpp"

#include <unicode/uchar.h>

#include <array>

namespace tabro {
namespace {

// Answers the questions a formula editor puts to the catalogue: which entry a name means, which
// entries match a search, how a signature reads and what surrounds the cursor. The look-ups hand
// out pointers into the shared constant table CATALOGO_FUNCIONES, so nothing is allocated per
// entry and results keep table order. The cursor scan reads the formula once from its start,
// keeping a stack of open parentheses, then uses the name look-up for the innermost named call.
// The labels below are indexed by the numeric value of CategoriaFuncion and must follow its order.
constexpr std::array<std::string_view, 7> kEtiquetas = {
    "Financieras", "Lógicas", "Texto", "Fecha y hora", "Búsqueda y referencia", "Matemáticas y trig.", "Estadísticas",
};

bool empieza_con(std::string_view texto, std::string_view prefijo) {
    return texto.substr(0, prefijo.size()) == prefijo;
}

bool contiene_subtexto(std::string_view texto, std::string_view aguja) {
    return texto.find(aguja) != std::string_view::npos;
}

// One unclosed parenthesis. Without a name it is plain grouping, as in "(1 + 2".
struct LlamadaAbierta {
    std::optional<std::string> nombre;
    std::size_t argumento = 0;
};

bool es_letra_identificador(char32_t c) {
    if (c < 0x80) return es_letra_ascii(static_cast<char>(c)) || c == '_';
    return u_isUAlphabetic(c);
}

// Beyond ASCII, whatever has a Unicode numeric value counts, so "½" passes too.
bool es_digito_identificador(char32_t c) {
    if (c < 0x80) return es_digito_ascii(static_cast<char>(c));
    return u_getNumericValue(static_cast<UChar32>(c)) != U_NO_NUMERIC_VALUE;
}

}  // namespace

std::string_view etiqueta_categoria(CategoriaFuncion categoria) {
    return kEtiquetas[static_cast<std::size_t>(categoria)];
}

std::string EntradaCatalogo::firma(bool en_ingles) const {
    // An entry without an alias falls back to its main name even when English is asked for.
    std::string s(en_ingles && !alias.empty() ? alias : nombre);
    s += '(';
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        if (i > 0) s += ", ";
        if (argumentos[i].opcional) s += '[';
        s += argumentos[i].nombre;
        if (argumentos[i].opcional) s += ']';
    }
    s += ')';
    return s;
}

// The registry knows every name; the catalogue answers only to the two it shows (AÑO
// and AVERAGE are functions, but not the names of their catalogue entries).
const EntradaCatalogo* buscar_funcion_catalogo(std::string_view nombre) {
    // The comparison below is exact, so catalogue names and aliases must be stored in upper case.
    const std::string buscado = a_mayusculas(recortar(nombre));
    const FuncionRegistrada* f = buscar_funcion(buscado);
    if (!f || !f->catalogo) return nullptr;
    const EntradaCatalogo* e = f->catalogo;
    return e->nombre == buscado || e->alias == buscado ? e : nullptr;
}

std::vector<const EntradaCatalogo*> filtrar_catalogo(std::string_view texto,
                                                     std::optional<CategoriaFuncion> categoria) {
    const std::string consulta = a_minusculas(recortar(texto));
    std::vector<const EntradaCatalogo*> salida;
    for (const EntradaCatalogo& e : CATALOGO_FUNCIONES) {
        if (categoria && e.categoria != *categoria) continue;
        // An empty query skips the text test, leaving the category as the sole filter.
        if (!consulta.empty() && !contiene_subtexto(a_minusculas(e.nombre), consulta) &&
            !contiene_subtexto(a_minusculas(e.alias), consulta) && !contiene_subtexto(a_minusculas(e.descripcion), consulta) &&
            !contiene_subtexto(a_minusculas(etiqueta_categoria(e.categoria)), consulta)) {
            continue;
        }
        salida.push_back(&e);
    }
    return salida;
}

// The cursor counts code points, not bytes. For "SUMA(1, RED" with the cursor at 11, the result is
// SUMA, argument index 1, the word RED and suggestions starting with REDONDEAR.
std::optional<ContextoCursor> funcion_activa_en_cursor(std::string_view formula, std::size_t cursor) {
    std::vector<char32_t> caracteres;
    for (std::size_t pos = 0; pos < formula.size();) caracteres.push_back(siguiente_codigo(formula, pos));
    const std::size_t n = std::min(cursor, caracteres.size());
    if (n == 0) return std::nullopt;

    std::string identificador;
    std::vector<LlamadaAbierta> pila;
    char32_t comilla = 0;  // the quote that opened the text literal we are in
    bool en_corchetes = false;
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = caracteres[i];
        if (comilla != 0) {
            if (c == '\\') {
                // The escaped character is skipped, so \" does not close the literal.
                ++i;
            } else if (c == comilla) {
                comilla = 0;
                identificador.clear();
            }
            continue;
        }
        if (en_corchetes) {
            if (c == ']') en_corchetes = false;
            continue;
        }
        if (c == '"' || c == '\'') {
            comilla = c;
            identificador.clear();
        } else if (c == '[') {
            en_corchetes = true;
            identificador.clear();
        } else if (es_letra_identificador(c)) {
            anexar_utf8(identificador, c);
        } else if (es_digito_identificador(c)) {
            // Digits extend a name but cannot start one: LOG10 is kept whole, while the 10 in
            // "10+" is ignored.
            if (!identificador.empty()) anexar_utf8(identificador, c);
        } else if (c == '(') {
            LlamadaAbierta llamada;
            if (!identificador.empty()) llamada.nombre = a_mayusculas(identificador);
            pila.push_back(std::move(llamada));
            identificador.clear();
        } else if (c == ')') {
            if (!pila.empty()) pila.pop_back();
            identificador.clear();
        } else if (c == ',' || c == ';') {
            // Commas in unnamed grouping are not counted, so "SUMA((1, 2" stays at argument 0.
            if (!pila.empty() && pila.back().nombre) ++pila.back().argumento;
            identificador.clear();
        } else if (es_espacio_blanco(c)) {
            if (i + 1 == n) continue;
            // "SUMA (" still opens a call named SUMA.
            std::size_t j = i + 1;
            while (j < caracteres.size() && j < n && es_espacio_blanco(caracteres[j])) ++j;
            const bool conservar = j >= n || caracteres[j] == '(';
            if (!conservar) identificador.clear();
        } else {
            identificador.clear();
        }
    }

    ContextoCursor contexto;
    // Searches outwards from the innermost parenthesis, passing over unnamed ones.
    for (auto it = pila.rbegin(); it != pila.rend(); ++it) {
        if (it->nombre) {
            contexto.indice_argumento = it->argumento;
            // Null for a name the catalogue does not show; funcion is still set. The look-up must
            // come before the move below empties the name.
            contexto.entrada = buscar_funcion_catalogo(*it->nombre);
            contexto.funcion = std::move(it->nombre);
            break;
        }
    }
    if (!identificador.empty() && comilla == 0 && !en_corchetes) {
        const std::string prefijo = a_mayusculas(identificador);
        for (const EntradaCatalogo& e : CATALOGO_FUNCIONES) {
            if (contexto.sugerencias.size() == MAX_SUGERENCIAS) break;
            if (empieza_con(e.nombre, prefijo) || empieza_con(e.alias, prefijo)) contexto.sugerencias.push_back(&e);
        }
    }
    if (!contexto.funcion && contexto.sugerencias.empty()) return std::nullopt;
    // Keeps the word as typed; only the prefix used for matching was upper-cased.
    contexto.palabra_actual = std::move(identificador);
    return contexto;
}

}  // namespace tabro
