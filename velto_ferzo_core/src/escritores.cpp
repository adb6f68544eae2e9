// The table writers of the connector's export: CSV (the table core's one CSV export), XML,
// JSON and JSON Lines, each built whole and replacing the destination atomically.
#include "velto_ferzo_core/conversor.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ferzo {

namespace json = tabro::json;

namespace {

// The shortest digits that read back as the same double, always with a fraction or an
// exponent: positional from 1e-5 up to below 1e21 (3.0, 0.00001, 100000000000000000000.0),
// exponent form outside (1e21, 1.5e-7).
void anexar_numero_json(std::string& s, double x) {
    // Negative zero compares equal to zero, so both land here and only the sign bit tells them
    // apart.
    if (x == 0) {
        s += std::signbit(x) ? "-0.0" : "0.0";
        return;
    }
    char buf[64];
    // Without a precision, to_chars gives the shortest round-trip digits, and scientific form puts
    // one digit before the point, so the exponent alone places it later. x must be finite: "inf"
    // has no 'e' to split at, and escribir_celda checks this before calling.
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
    const std::size_t e_pos = sci.find('e');
    std::string_view mantisa = sci.substr(0, e_pos);
    int exponente = 0;
    // from_chars accepts a minus but not a plus, so the plus of "1e+21" is stepped over first.
    std::from_chars(sci.data() + e_pos + 1 + (sci[e_pos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponente);
    std::string_view signo;
    if (mantisa.front() == '-') {
        signo = "-";
        mantisa.remove_prefix(1);
    }
    // The digits without their point; the point belongs after the first exponente + 1 of them.
    std::string digitos;
    for (const char c : mantisa)
        if (c != '.') digitos += c;
    s += signo;
    if (exponente >= -5 && exponente < 21) {
        const auto n = static_cast<int>(digitos.size());
        // 1.5e-3 has digits "15" and exponent -3, so two zeros go in between: 0.0015.
        if (exponente < 0) {
            s += "0.";
            s.append(static_cast<std::size_t>(-exponente - 1), '0');
            s += digitos;
        } else if (exponente + 1 >= n) {
            // The digits end at or before the point: 1.5e3 has 2 digits and needs 4, so two zeros
            // are added: 1500.0.
            s += digitos;
            s.append(static_cast<std::size_t>(exponente + 1 - n), '0');
            s += ".0";
        } else {
            // The point falls inside the digits: 1234.5 has "12345" and exponent 3, so four digits
            // come before it.
            s.append(digitos, 0, static_cast<std::size_t>(exponente + 1));
            s += '.';
            s.append(digitos, static_cast<std::size_t>(exponente + 1));
        }
        return;
    }
    s += digitos.substr(0, 1);
    if (digitos.size() > 1) {
        s += '.';
        s.append(digitos, 1);
    }
    s += 'e';
    // to_string writes neither a plus nor a padding zero, so to_chars's "e-07" becomes "e-7".
    s += std::to_string(exponente);
}

void escribir_celda(json::Escritor& e, const ValorCelda& c) {
    if (c.es_vacia()) {
        e.nulo();
    } else if (c.es_booleano()) {
        e.booleano(c.como_booleano());
    } else if (c.es_numero()) {
        // JSON has no infinity or NaN, so such a number goes out as a string holding its text.
        if (std::isfinite(c.como_numero())) {
            std::string n;
            anexar_numero_json(n, c.como_numero());
            e.crudo(n);
        } else {
            e.cadena(c.a_texto());
        }
    } else {
        e.cadena(c.como_texto());
    }
}

// The columns of a row object in byte order of their headers; of equal headers the later
// column.
std::vector<std::size_t> orden_de_claves(const TablaDatos& tabla) {
    std::vector<std::size_t> orden(tabla.encabezados.size());
    for (std::size_t i = 0; i < orden.size(); ++i) orden[i] = i;
    // Stability keeps equal headers in column order, which puts the rightmost one last in its run.
    std::stable_sort(orden.begin(), orden.end(),
                     [&](std::size_t a, std::size_t b) { return tabla.encabezados[a] < tabla.encabezados[b]; });
    std::vector<std::size_t> unicas;
    for (std::size_t k = 0; k < orden.size(); ++k) {
        // Skips an index while the next has the same header. Headers b, a, b sort to 1, 0, 2 and
        // leave 1, 2.
        if (k + 1 < orden.size() && tabla.encabezados[orden[k + 1]] == tabla.encabezados[orden[k]]) continue;
        unicas.push_back(orden[k]);
    }
    return unicas;
}

// claves must come from orden_de_claves on this same table, as its indexes are used on the headers
// unchecked.
void escribir_fila(json::Escritor& e, const TablaDatos& tabla, const std::vector<std::size_t>& claves, tabro::VistaFila fila) {
    static const ValorCelda kVacia;
    e.abrir_objeto();
    for (const std::size_t c : claves) {
        e.clave(tabla.encabezados[c]);
        // A row shorter than the headers gives null for its missing cells, so every row object has
        // the same keys.
        escribir_celda(e, c < fila.size() ? fila[c] : kVacia);
    }
    e.cerrar_objeto();
}

std::expected<void, std::string> escribir(const std::filesystem::path& ruta, std::string_view texto, std::string_view que) {
    if (auto r = tabro::escribir_archivo_atomico(ruta, texto); !r) {
        return std::unexpected("Error escribiendo " + std::string(que) + " '" + tabro::ruta_como_texto(ruta) +
                               "': " + r.error().detalle);
    }
    return {};
}

}  // namespace

// "Precio (US$)" becomes "Precio_US". Different headers can end up with the same name, which is
// why texto_tabla_xml keeps the original in an attribute.
std::string nombre_elemento_xml(std::string_view encabezado) {
    std::string s;
    std::size_t i = 0;
    while (i < encabezado.size()) {
        // This call also advances i; the loop has no other step.
        const char32_t cp = tabro::siguiente_codigo(encabezado, i);
        // The range test comes first, so that the cast to char cannot turn a larger code point
        // into an ASCII letter.
        if (cp < 0x80 && (tabro::es_alfanumerico_ascii(static_cast<char>(cp)) || cp == '-' || cp == '_')) {
            s += static_cast<char>(cp);
        } else if (cp == '.' || tabro::es_espacio_blanco(cp)) {
            s += '_';
        }
    }
    // An XML name cannot be empty or start with a digit or hyphen: "2024" becomes "col_2024", and
    // a header with nothing usable becomes "col_".
    if (s.empty() || tabro::es_digito_ascii(s.front()) || s.front() == '-') s.insert(0, "col_");
    return s;
}

// An empty cell matches no branch and leaves v as constructed. Non-finite numbers become text, as
// in escribir_celda.
json::ValorJson celda_a_json(const ValorCelda& celda) {
    json::ValorJson v;
    if (celda.es_booleano()) {
        v.v = celda.como_booleano();
    } else if (celda.es_numero()) {
        if (std::isfinite(celda.como_numero())) {
            v.v = celda.como_numero();
        } else {
            v.v = celda.a_texto();
        }
    } else if (celda.es_texto()) {
        v.v = std::string(celda.como_texto());
    }
    return v;
}

std::string texto_tabla_xml(const TablaDatos& tabla) {
    std::vector<std::string> elementos;
    std::vector<std::string> aperturas;
    for (const std::string& e : tabla.encabezados) {
        std::string nombre = nombre_elemento_xml(e);
        // The tags are built once per column, not per row. The nombre attribute appears only when
        // the element name differs from the header.
        aperturas.push_back(nombre == e ? "    <" + nombre + ">" : "    <" + nombre + " nombre=\"" + escapar_xml(e) + "\">");
        elementos.push_back(std::move(nombre));
    }
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tabla nombre=\"" + escapar_xml(tabla.nombre_archivo) + "\">\n";
    for (const tabro::VistaFila& fila : tabla.filas) {
        s += "  <fila>\n";
        for (std::size_t c = 0; c < elementos.size(); ++c) {
            s += aperturas[c];
            // A missing cell still gets its opening and closing tags, so each fila has one element
            // per header.
            if (c < fila.size()) s += escapar_xml(fila[c].a_texto());
            s += "</" + elementos[c] + ">\n";
        }
        s += "  </fila>\n";
    }
    s += "</tabla>\n";
    return s;
}

std::string texto_tabla_json(const TablaDatos& tabla) {
    // The key order depends only on the headers, so one computation serves all rows.
    const auto claves = orden_de_claves(tabla);
    return json::escribir_documento([&](json::Escritor& e) {
        e.abrir_arreglo();
        for (const tabro::VistaFila& fila : tabla.filas) escribir_fila(e, tabla, claves, fila);
        e.cerrar_arreglo();
    });
}

std::string texto_tabla_jsonl(const TablaDatos& tabla) {
    const auto claves = orden_de_claves(tabla);
    json::OpcionesEscritor compacto;
    compacto.sangria = "";
    std::string s;
    bool primera = true;
    for (const tabro::VistaFila& fila : tabla.filas) {
        // The line feed goes before each row but the first, so the text does not end in one, and a
        // table without rows gives an empty text.
        if (!primera) s += '\n';
        primera = false;
        // Each row is a JSON document of its own, so it gets a fresh writer that appends to the
        // shared text.
        json::Escritor e(s, compacto);
        escribir_fila(e, tabla, claves, fila);
    }
    return s;
}

// Unlike the other three exports, this one passes on the table core's ErrorTabla instead of a
// composed message.
std::expected<void, ErrorTabla> exportar_tabla_csv(const TablaDatos& tabla, const std::filesystem::path& ruta) {
    return tabro::exportar_tabla_csv_hoja(tabla, ruta);
}

std::expected<void, std::string> exportar_tabla_xml(const TablaDatos& tabla, const std::filesystem::path& ruta) {
    return escribir(ruta, texto_tabla_xml(tabla), "XML");
}

std::expected<void, std::string> exportar_tabla_json(const TablaDatos& tabla, const std::filesystem::path& ruta) {
    return escribir(ruta, texto_tabla_json(tabla), "JSON");
}

std::expected<void, std::string> exportar_tabla_jsonl(const TablaDatos& tabla, const std::filesystem::path& ruta) {
    return escribir(ruta, texto_tabla_jsonl(tabla), "JSONL");
}

}  // namespace ferzo
