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

// A document of two pages: one of text in Helvetica ("Producto", "Precio"), one that only
// shows an image, which the extractor names as unreadable.
inline std::string pagina_legible_y_otra_imagen() {
    const auto flujo = [](std::string_view cuerpo, std::string_view diccionario) {
        return "<< /Length " + std::to_string(cuerpo.size()) + " " + std::string(diccionario) + " >>\nstream\n" +
               std::string(cuerpo) + "\nendstream";
    };
    const auto hoja = [](int contenido) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(contenido) +
               " 0 R /Resources << /Font << /F1 7 0 R >> /XObject << /Im 8 0 R >> >> >>";
    };
    return documento({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        hoja(5),
        hoja(6),
        flujo("BT /F1 12 Tf 72 700 Td (Producto) Tj 150 0 Td (Precio) Tj ET", ""),
        flujo("q 100 0 0 100 0 0 cm /Im Do Q", ""),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        flujo(std::string(3, '\xff'),
              "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8"),
    });
}

}  // namespace ferzo::prueba_pdf
