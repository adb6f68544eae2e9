// The SQL dialect's case files (tests/data/sql/*.casos), read for the tests.
//
// A file is blocks separated by blank lines; lines starting with '#' before a block are
// comments. A block is a table, the preparation shared by the file's cases, or a case:
//
//   tabla ventas                           a table: its name,
//   nombre:Texto,region:Texto,importe      its headers, each with its type after ':'
//   t:Ana,t:Norte,n:10                     ('-': none), and its rows, cells written
//                                          n:<number>, t:<text>, NULL, TRUE or FALSE
//                                          ('-': a row without cells)
//
//   preparacion                            SQL that both sides of a comparison with
//   CREATE TABLE ...                       sqlite3 run first
//
//   consulta                               a case: its kind (and arguments), its input
//   SELECT 1 + 1                           lines, "----", then the lines of what it
//   ----                                   must give
//   n:2
//
// Input and expected lines are taken as written but for the escapes \\ \n \t \xHH and
// \u{H...}, so that a case can hold bytes and characters a text file shows badly (a raw
// NBSP, an ill-formed byte, a trailing blank).
#pragma once

#include "arbol_sql.hpp"

#include "tabro_core/archivo.hpp"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sulko::prueba {

struct CasoSql {
    std::string tipo;              // the header's first word
    std::string argumentos;        // the rest of the header
    std::string entrada;           // input lines joined by line feeds
    std::vector<std::string> esperado;
    std::size_t linea = 0;         // of the header, from 1
};

struct ArchivoCasos {
    std::string ruta;
    MapaTablas tablas;
    std::string preparacion;
    std::vector<CasoSql> casos;
    std::vector<std::string> fallos;  // what could not be read, with its line
};

// The escapes above; a malformed one is kept as written.
inline std::string desescapar(std::string_view s) {
    std::string r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            r += s[i];
            continue;
        }
        const char c = s[i + 1];
        if (c == '\\' || c == 'n' || c == 't') {
            r += c == 'n' ? '\n' : c == 't' ? '\t' : '\\';
            ++i;
        } else if (c == 'x' && i + 3 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
            unsigned v = 0;
            std::from_chars(s.data() + i + 2, s.data() + i + 4, v, 16);
            r += static_cast<char>(v);
            i += 3;
        } else if (c == 'u' && i + 2 < s.size() && s[i + 2] == '{' && s.find('}', i) != std::string_view::npos) {
            const std::size_t fin = s.find('}', i);
            unsigned long cp = 0;
            std::from_chars(s.data() + i + 3, s.data() + fin, cp, 16);
            if (cp < 0x80) {
                r += static_cast<char>(cp);
            } else if (cp < 0x800) {
                r += static_cast<char>(0xC0 | (cp >> 6));
                r += static_cast<char>(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                r += static_cast<char>(0xE0 | (cp >> 12));
                r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                r += static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                r += static_cast<char>(0xF0 | (cp >> 18));
                r += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                r += static_cast<char>(0x80 | (cp & 0x3F));
            }
            i = fin;
        } else {
            r += s[i];
        }
    }
    return r;
}

// One cell of a table block; nothing when it is not written as one.
inline std::optional<ValorCelda> leer_celda_de_caso(std::string_view s) {
    if (s == "NULL") return ValorCelda::vacia();
    if (s == "TRUE" || s == "FALSE") return ValorCelda::booleano(s == "TRUE");
    if (s.starts_with("t:")) return ValorCelda::texto(desescapar(s.substr(2)));
    if (s.starts_with("n:")) {
        double d = 0;
        const auto r = std::from_chars(s.data() + 2, s.data() + s.size(), d);
        if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
        return ValorCelda::numero(d);
    }
    return std::nullopt;
}

inline std::vector<std::string_view> partir(std::string_view s, char separador) {
    std::vector<std::string_view> partes;
    for (std::size_t ini = 0;;) {
        const std::size_t fin = s.find(separador, ini);
        partes.push_back(s.substr(ini, fin == std::string_view::npos ? std::string_view::npos : fin - ini));
        if (fin == std::string_view::npos) return partes;
        ini = fin + 1;
    }
}

inline ArchivoCasos leer_archivo_casos(const std::string& nombre) {
    ArchivoCasos a;
    a.ruta = std::string(VELTO_TEST_DATA) + "/sql/" + nombre;
    const auto texto = tabro::leer_archivo(std::filesystem::path(a.ruta));
    if (!texto) {
        a.fallos.push_back(a.ruta + ": " + texto.error().mensaje());
        return a;
    }
    std::vector<std::string_view> lineas = partir(*texto, '\n');
    if (!lineas.empty() && lineas.back().empty()) lineas.pop_back();
    const auto fallo = [&](std::size_t i, const std::string& que) {
        a.fallos.push_back(a.ruta + ":" + std::to_string(i + 1) + ": " + que);
    };
    std::size_t i = 0;
    while (i < lineas.size()) {
        if (lineas[i].empty() || lineas[i].starts_with('#')) {
            ++i;
            continue;
        }
        const std::size_t cabecera = i;
        std::vector<std::string_view> bloque;
        for (++i; i < lineas.size() && !lineas[i].empty(); ++i) bloque.push_back(lineas[i]);
        const std::string_view primera = lineas[cabecera];
        const std::size_t blanco = primera.find(' ');
        const std::string tipo(primera.substr(0, blanco));
        const std::string argumentos(blanco == std::string_view::npos ? "" : primera.substr(blanco + 1));
        if (tipo == "tabla") {
            if (bloque.empty()) {
                fallo(cabecera, "a table without headers");
                continue;
            }
            std::vector<std::string> encabezados;
            std::vector<TipoColumna> tipos;
            std::size_t escritos = 0;  // the columns up to the last with a type
            if (bloque[0] != "-") {
                for (const std::string_view e : partir(bloque[0], ',')) {
                    const std::size_t dos_puntos = e.find(':');
                    encabezados.emplace_back(e.substr(0, dos_puntos));
                    TipoColumna t = TipoColumna::Automatico;
                    if (dos_puntos != std::string_view::npos) {
                        if (!tabro::tipo_columna_desde_variante(e.substr(dos_puntos + 1), t))
                            fallo(cabecera + 1, "unknown type in '" + std::string(e) + "'");
                        escritos = encabezados.size();
                    }
                    tipos.push_back(t);
                }
            }
            tipos.resize(escritos);
            std::vector<tabro::Fila> filas;
            for (std::size_t k = 1; k < bloque.size(); ++k) {
                tabro::Fila f;
                if (bloque[k] != "-")
                    for (const std::string_view c : partir(bloque[k], ',')) {
                        if (auto v = leer_celda_de_caso(c)) f.push_back(std::move(*v));
                        else fallo(cabecera + 1 + k, "not a cell: '" + std::string(c) + "'");
                    }
                filas.push_back(std::move(f));
            }
            if (encabezados.empty()) {
                TablaDatos t;
                t.nombre_archivo = argumentos;
                for (auto& f : filas) t.filas.push_back(std::move(f));
                a.tablas[argumentos] = std::move(t);
            } else {
                a.tablas[argumentos] = tabla(argumentos, std::move(encabezados), std::move(filas), std::move(tipos));
            }
            continue;
        }
        if (tipo == "preparacion") {
            for (const std::string_view l : bloque) a.preparacion += desescapar(l) + "\n";
            continue;
        }
        CasoSql c{tipo, argumentos, {}, {}, cabecera + 1};
        std::size_t k = 0;
        for (; k < bloque.size() && bloque[k] != "----"; ++k)
            c.entrada += (k ? "\n" : "") + desescapar(bloque[k]);
        if (k == bloque.size()) {
            fallo(cabecera, "a case without '----'");
            continue;
        }
        for (++k; k < bloque.size(); ++k) c.esperado.push_back(desescapar(bloque[k]));
        a.casos.push_back(std::move(c));
    }
    return a;
}

}  // namespace sulko::prueba
