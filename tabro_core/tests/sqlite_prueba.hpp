// sqlite3 as the judge of joins and groupings, shared by the tests of tabro_core and of the
// sheet (tabro_core_prueba): tables written as CSV for its importer, one script run, its
// CSV output read back.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tabro_core/multitabla.hpp"
#include "tabro_core/tabla.hpp"
#include "ordenes_prueba.hpp"

namespace prueba {

inline bool hay_sqlite() { return std::filesystem::exists("/usr/bin/sqlite3"); }

// CSV with quoted fields (doubled quotes inside), one record per line.
inline std::vector<std::vector<std::string>> leer_csv_simple(const std::string& texto) {
    std::istringstream in(texto);
    std::vector<std::vector<std::string>> filas;
    std::string linea;
    while (std::getline(in, linea)) {
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        std::vector<std::string> campos(1);
        bool entre_comillas = false;
        for (std::size_t i = 0; i < linea.size(); ++i) {
            const char c = linea[i];
            if (entre_comillas) {
                if (c == '"' && i + 1 < linea.size() && linea[i + 1] == '"') {
                    campos.back() += '"';
                    ++i;
                } else if (c == '"') {
                    entre_comillas = false;
                } else {
                    campos.back() += c;
                }
            } else if (c == '"') {
                entre_comillas = true;
            } else if (c == ',') {
                campos.emplace_back();
            } else {
                campos.back() += c;
            }
        }
        filas.push_back(std::move(campos));
    }
    return filas;
}

inline std::string csv_campo(const std::string& s) {
    std::string r = "\"";
    for (const char c : s) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

// Shortest round-trip text of a number, which sqlite reads back exactly.
inline std::string numero_exacto(double x) {
    char b[64];
    const auto r = std::to_chars(b, b + sizeof b, x);
    return std::string(b, r.ptr);
}

// The table for sqlite: fila (0-based), kt (the join key text of column `clave`, '' for
// none), c0, c1, ... (each cell's plain text).
inline void escribir_para_sqlite(const tabro::TablaDatos& t, std::size_t clave, const std::filesystem::path& ruta) {
    std::ofstream out(ruta);
    out << "fila,kt";
    for (std::size_t c = 0; c < t.columnas(); ++c) out << ",c" << c;
    out << "\n";
    for (std::size_t i = 0; i < t.filas.size(); ++i) {
        out << i << "," << csv_campo(tabro::texto_clave(t.celda(i, clave)).value_or(""));
        for (std::size_t c = 0; c < t.columnas(); ++c) out << "," << csv_campo(t.celda(i, c).a_texto());
        out << "\n";
    }
}

// Runs the script in a fresh in-memory database (CSV output mode) and reads its rows; the
// script's files go to `carpeta`, where sqlite runs.
inline std::vector<std::vector<std::string>> ejecutar_sqlite(const std::filesystem::path& carpeta,
                                                             const std::string& guion) {
    std::ofstream(carpeta / "consulta.sql") << ".mode csv\n" << guion;
    OpcionesOrden o;
    o.carpeta = carpeta;
    o.entrada = carpeta / "consulta.sql";
    const Salida s = ejecutar({"/usr/bin/sqlite3", "-batch", ":memory:"}, o);
    EXPECT_EQ(s.codigo, 0) << s.texto;
    return leer_csv_simple(s.texto);
}

}  // namespace prueba
