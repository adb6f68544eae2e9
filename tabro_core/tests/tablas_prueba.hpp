// Tables built from rows for every library's tests: rows of cells, or rows of texts each read
// as a number when it is one, as a loader reads a delimited file.
#pragma once

#include "tabro_core/celda.hpp"
#include "tabro_core/tabla.hpp"

#include <string>
#include <vector>

namespace prueba {

// The table `nombre` with these headers, rows and column types, as given (not normalised).
inline tabro::TablaDatos tabla(std::string nombre, std::vector<std::string> encabezados, std::vector<tabro::Fila> filas,
                               std::vector<tabro::TipoColumna> tipos = {}) {
    tabro::TablaDatos t;
    t.nombre_archivo = std::move(nombre);
    t.encabezados = std::move(encabezados);
    t.tipos_columnas = std::move(tipos);
    for (auto& f : filas) t.filas.push_back(std::move(f));
    return t;
}

// The same from texts: "12.5" becomes a number, "" an empty cell's text, "abc" a text.
inline tabro::TablaDatos tabla_de_textos(std::string nombre, std::vector<std::string> encabezados,
                                         const std::vector<std::vector<std::string>>& filas,
                                         std::vector<tabro::TipoColumna> tipos = {}) {
    std::vector<tabro::Fila> celdas;
    for (const auto& f : filas) {
        tabro::Fila fila;
        for (const std::string& s : f) fila.push_back(tabro::parsear_numero_o_texto(s));
        celdas.push_back(std::move(fila));
    }
    return tabla(std::move(nombre), std::move(encabezados), std::move(celdas), std::move(tipos));
}

// The table's rows as built rows, to compare with what a test expects.
inline std::vector<tabro::Fila> filas_de(const tabro::TablaDatos& t) {
    std::vector<tabro::Fila> r;
    for (std::size_t i = 0; i < t.filas.size(); ++i) {
        tabro::Fila f;
        for (const auto& c : t.filas[i]) f.push_back(c);
        r.push_back(std::move(f));
    }
    return r;
}

}  // namespace prueba
