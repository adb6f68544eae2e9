// PDFs the extractor's tests write: a zlib stream of a text, and a whole document of the
// objects given with its cross-reference table, for the reading through objects.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ferzo::prueba_pdf {

inline std::string comprimir(std::string_view texto) {
    uLongf largo = compressBound(static_cast<uLong>(texto.size()));
    std::string salida(largo, '\0');
    compress(reinterpret_cast<Bytef*>(salida.data()), &largo, reinterpret_cast<const Bytef*>(texto.data()),
             static_cast<uLong>(texto.size()));
    salida.resize(largo);
    return salida;
}

// Objects numbered from 1 (1: the catalog), with the cross-reference table and trailer.
inline std::string documento(const std::vector<std::string>& objetos, std::string_view version = "1.7") {
    std::string s = "%PDF-" + std::string(version) + "\n";
    std::vector<std::size_t> posiciones;
    for (std::size_t i = 0; i < objetos.size(); ++i) {
        posiciones.push_back(s.size());
        s += std::to_string(i + 1) + " 0 obj\n" + objetos[i] + "\nendobj\n";
    }
    const std::size_t xref = s.size();
    s += "xref\n0 " + std::to_string(objetos.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t p : posiciones) {
        const std::string n = std::to_string(p);
        s += std::string(10 - n.size(), '0') + n + " 00000 n \n";
    }
    s += "trailer\n<< /Size " + std::to_string(objetos.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
    return s;
}

}  // namespace ferzo::prueba_pdf
