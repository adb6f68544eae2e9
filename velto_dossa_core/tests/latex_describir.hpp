// Short texts for runs and elements, so that tests compare whole results in one line:
// "[B:50%]" is a bold run, "[$$:x²]" a formula displayed inside a line,
// "Tabla(Region;Reg./Norte;3)" a table with its rows.
#pragma once

#include "velto_dossa_core/latex.hpp"

#include <string>
#include <vector>

namespace dossa::prueba {

// Fragments are written one after another with no separator, so an empty vector gives an empty
// string. Inside the brackets the order is letter, display mark, color, colon, text: a fragment of
// type index 1 with no color and the text "50%" gives "[B:50%]".
inline std::string describir(const std::vector<FragmentoTexto>& fragmentos) {
    // Indexed by the numeric value of the style type, so the order must follow that enumeration,
    // and a new type needs a letter at its own position.
    static constexpr const char* kLetras[] = {"N", "B", "I", "U", "M", "C", "G", "P", "$"};
    std::string s;
    for (const FragmentoTexto& f : fragmentos) {
        s += '[';
        s += kLetras[static_cast<std::size_t>(f.estilo.tipo)];
        if (f.exhibida) s += '$';
        s += f.estilo.color;
        s += ':';
        s += f.texto;
        s += ']';
    }
    return s;
}

// The separator goes before each item but the first, so nothing trails. An empty list and a list
// holding one empty string both give an empty string.
inline std::string unir(const std::vector<std::string>& v, const char* sep) {
    std::string s;
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? sep : "") + v[i];
    return s;
}

// Headers come first and every row starts with "/". Cells are not escaped, so a cell that contains
// ";" or "/" reads like a separator.
inline std::string describir(const ElementoLatex::Tabla& t) {
    std::string s = "Tabla(" + unir(t.encabezados, ";");
    for (const auto& f : t.filas) s += "/" + unir(f, ";");
    return s + ")";
}

inline std::string describir(const ElementoLatex& e) {
    // Follows the numeric order of the callout levels, like the letters of the styles above.
    static constexpr const char* kNiveles[] = {"Info", "Exito", "Advertencia", "Critico", "Recomendacion"};
    using E = ElementoLatex;
    // Each alternative of the variant needs its own branch, since the chain has no closing return
    // for a type that matches none.
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, E::Titulo>) return "Titulo" + std::to_string(v.nivel) + "(" + v.texto + ")";
            if constexpr (std::is_same_v<V, E::Parrafo>) return "Parrafo" + describir(v.fragmentos);
            if constexpr (std::is_same_v<V, E::Lista>) {
                std::string s = v.ordenada ? "ListaOrdenada(" : "Lista(";
                for (std::size_t i = 0; i < v.items.size(); ++i) s += (i ? "|" : "") + describir(v.items[i]);
                return s + ")";
            }
            if constexpr (std::is_same_v<V, E::Cita>) return "Cita" + describir(v.fragmentos);
            if constexpr (std::is_same_v<V, E::Destacado>)
                return std::string("Destacado(") + kNiveles[static_cast<std::size_t>(v.nivel)] + "|" + v.titulo + "|" +
                       v.contenido + ")";
            if constexpr (std::is_same_v<V, E::Tabla>) return describir(v);
            if constexpr (std::is_same_v<V, E::Ecuacion>) return "Ecuacion(" + v.texto + ")";
            if constexpr (std::is_same_v<V, E::Codigo>) return "Codigo(" + v.texto + ")";
            if constexpr (std::is_same_v<V, E::Firmas>) {
                std::string s = "Firmas(";
                // Empty fields keep their bars, so a signer with a name alone reads "Ana Ruiz||".
                for (std::size_t i = 0; i < v.firmantes.size(); ++i)
                    s += (i ? ";" : "") + v.firmantes[i].nombre + "|" + v.firmantes[i].cargo + "|" + v.firmantes[i].area;
                return s + ")";
            }
            if constexpr (std::is_same_v<V, E::Centrado>) return "Centrado" + describir(v.fragmentos);
            if constexpr (std::is_same_v<V, E::Regla>) return "Regla";
            if constexpr (std::is_same_v<V, E::SaltoPagina>) return "SaltoPagina";
        },
        e.variante);
}

// Elements are joined by one space, and a render without elements gives an empty string, which the
// tests use as the expected result for input that shows nothing.
inline std::string describir(const std::vector<ElementoLatex>& elementos) {
    std::string s;
    for (std::size_t i = 0; i < elementos.size(); ++i) s += (i ? " " : "") + describir(elementos[i]);
    return s;
}

}  // namespace dossa::prueba
