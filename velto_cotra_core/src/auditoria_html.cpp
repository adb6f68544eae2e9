// The HTML audit page.
#include "velto_cotra_core/auditoria_html.hpp"

#include "velto_cotra_core/comparacion.hpp"

#include <array>
#include <cstddef>
#include <optional>

namespace cotra {

namespace {

// What a row state adds to the page beyond its label. The class goes on both the table row and its
// badge, where it must match a .badge rule of the style sheet, and the detail fills the last cell
// of a row that has no changed cells. Both are written to the page unescaped, so they must stay
// valid HTML.
struct PresentacionEstado {
    std::string_view clase;
    std::string_view detalle_sin_cambios;
};

// Indexed by EstadoFila.
constexpr std::array<PresentacionEstado, 4> kPresentacion = {{
    {"ok", "Sin diferencias"},
    {"mod", ""},
    {"del", "No existe en Comparada B"},
    {"add", "Registro agregado en Comparada B"},
}};

// Stops inside the open title element. The style text that follows begins by closing it and ends
// inside an open h1, so the title has to be written after each of the two pieces.
constexpr std::string_view kCabecera = R"(<!DOCTYPE html>
<html lang="es">
<head>
<meta charset="utf-8">
<title>)";

// Keys, changed values and table names of any length wrap inside their cell: the table clips
// what overflows it, and a printer would shrink the whole page to fit one long word. Printed,
// chips, badges and keys take dark text on light fills, whether or not backgrounds print.
constexpr std::string_view kEstilo = R"(</title>
<style>
  body { font-family: "Segoe UI", system-ui, sans-serif; background: #0f131a; color: #e5e9f0; margin: 28px; }
  .hdr { border-bottom: 2px solid #EC407A; padding-bottom: 12px; margin-bottom: 20px; }
  .hdr h1 { margin: 0 0 6px 0; font-size: 22px; }
  .sub { color: #9aa5b8; font-size: 13px; overflow-wrap: anywhere; }
  .kpis { display: grid; grid-template-columns: repeat(5, minmax(120px, 1fr)); gap: 12px; margin-bottom: 20px; }
  .kpi { background: #181e29; border: 1px solid #2b3344; border-radius: 8px; padding: 12px; }
  .kpi .v { font-size: 22px; font-weight: 700; margin-top: 4px; }
  .k-mod .v { color: #ffb74d; } .k-add .v { color: #81c784; } .k-del .v { color: #e57373; } .k-ok .v { color: #64b5f6; }
  table { width: 100%; border-collapse: collapse; background: #161b25; border-radius: 8px; overflow: hidden; }
  th, td { text-align: left; padding: 9px 12px; border-bottom: 1px solid #262e3d; font-size: 13px; vertical-align: top; }
  th { background: #1f2634; color: #f1f5f9; }
  .badge { display: inline-block; padding: 2px 8px; border-radius: 4px; font-size: 11px; font-weight: 600; }
  .badge.ok { background: #1c3547; color: #90caf9; }
  .badge.mod { background: #463218; color: #ffcc80; }
  .badge.add { background: #1e3e29; color: #a5d6a7; }
  .badge.del { background: #482026; color: #ef9a9a; }
  .chip { display: inline-block; background: #222938; padding: 2px 7px; border-radius: 4px; margin: 2px 4px 2px 0; font-size: 12px; overflow-wrap: anywhere; }
  code { color: #f8bbd0; font-weight: 600; overflow-wrap: anywhere; }
  @media print { body { background: #fff; color: #111; } .kpi, table, th { background: #f8f9fa; color: #111; border-color: #ddd; } .chip, .badge.ok, .badge.mod, .badge.add, .badge.del { background: #eef0f3; color: #111; } .badge.ok { color: #1565c0; } .badge.mod { color: #8a4b00; } .badge.add { color: #1b5e20; } .badge.del { color: #b71c1c; } code { color: #ad1457; } }
</style>
</head>
<body>
  <div class="hdr">
    <h1>)";

// Rows are held 0-based and shown from 1: index 0 gives "1", index 41 gives "42". A side without a
// row gives "-".
std::string numero_de_fila(const std::optional<std::size_t>& fila) { return fila ? std::to_string(*fila + 1) : "-"; }

// An absent value gives empty text, so its side of the arrow in a chip stays blank.
std::string texto_valor(const std::optional<tabro::ValorCelda>& v) { return v ? v->a_texto() : std::string(); }

}  // namespace

// The changes must come from a row of this same result, since each one names its column by
// position in it. The chips keep the order of the changes and are finished HTML: header and values
// are escaped here, so a caller must not escape them again.
std::vector<std::string> chips_cambios_html(const ResultadoComparacion& resultado,
                                            const std::vector<CambioCelda>& cambios) {
    std::vector<std::string> chips;
    chips.reserve(cambios.size());
    for (const CambioCelda& c : cambios) {
        std::string chip = "<span class=\"chip\"><strong>";
        chip += escapar_html_auditoria(resultado.nombre_columna(c));
        chip += ":</strong> ";
        chip += escapar_html_auditoria(texto_valor(c.valor_base));
        chip += " &rarr; ";
        chip += escapar_html_auditoria(texto_valor(c.valor_comparada));
        // Tests whether a delta is present, not whether it differs from zero. A change from 1480
        // to 1595 ends in "(+115.00)", while a text change has no delta and ends after the new
        // value. The delta's text is only a sign, digits and a point, so it needs no escaping.
        if (c.delta) {
            chip += " <strong>(";
            chip += texto_delta(*c.delta);
            chip += ")</strong>";
        }
        chip += "</span>";
        chips.push_back(std::move(chip));
    }
    return chips;
}

std::string generar_auditoria_html(const ProyectoVctr& proyecto, const ResultadoComparacion& resultado,
                                   std::string_view titulo) {
    // Escaped once and used twice, in the title element and in the heading.
    const std::string titulo_html = escapar_html_auditoria(titulo);
    std::string claves;
    if (proyecto.opciones.columnas_clave.empty()) {
        claves = "Posicional (# fila)";
    } else {
        // The names are joined raw and escaped together afterwards, exactly once: "SKU" and "A&B"
        // become "SKU, A&amp;B".
        std::string unidas;
        for (std::size_t i = 0; i < proyecto.opciones.columnas_clave.size(); ++i) {
            if (i) unidas += ", ";
            unidas += proyecto.opciones.columnas_clave[i];
        }
        claves = escapar_html_auditoria(unidas);
    }

    std::string h;
    // Only an estimate to spare reallocations: 1000 rows reserve 204096 bytes. Long keys or many
    // chips simply make the string grow past it.
    h.reserve(4096 + resultado.filas.size() * 200);
    h += kCabecera;
    h += titulo_html;
    h += kEstilo;
    h += titulo_html;
    h += "</h1>\n    <div class=\"sub\">";
    h += kOrganizacionAuditoria;
    h += " &bull; Base A: <strong>";
    h += escapar_html_auditoria(proyecto.tabla_base.nombre_archivo);
    h += "</strong> (";
    h += std::to_string(resultado.filas_base);
    h += " filas) vs Comparada B: <strong>";
    h += escapar_html_auditoria(proyecto.tabla_comparada.nombre_archivo);
    h += "</strong> (";
    h += std::to_string(resultado.filas_comparada);
    h += " filas) &bull; Claves: <code>";
    h += claves;
    h += "</code></div>\n  </div>\n";
    // The window's notices, such as tables without a column in common, whose counters would
    // otherwise read as a comparison that found nothing. Styled in place, the same on screen
    // and in print, so a page without notices keeps its style sheet as it is.
    for (const std::string_view aviso : avisos_visibles(resultado)) {
        h += "  <div class=\"aviso\" style=\"border-left: 3px solid #ffb74d; background: rgba(255, 183, 77, 0.12); "
             "padding: 8px 12px; margin-bottom: 12px; border-radius: 4px; font-size: 13px;\">";
        h += escapar_html_auditoria(aviso);
        h += "</div>\n";
    }
    h += "  <div class=\"kpis\">\n";
    // The class is appended straight after "kpi", so a non-empty one must bring its own leading
    // blank: " k-mod" gives "kpi k-mod". Class and label are written unescaped, which suits the
    // fixed texts passed below.
    auto kpi = [&h](std::string_view clase, std::string_view etiqueta, std::size_t valor) {
        h += "    <div class=\"kpi";
        h += clase;
        h += "\"><div>";
        h += etiqueta;
        h += "</div><div class=\"v\">";
        h += std::to_string(valor);
        h += "</div></div>\n";
    };
    // The style sheet lays these cards out in five columns, so one more would wrap onto a second
    // line.
    kpi("", "Comparadas", resultado.total_comparadas);
    kpi(" k-ok", "Idénticas", resultado.identicas);
    kpi(" k-mod", "Modificadas", resultado.modificadas);
    kpi(" k-del", "Eliminadas (solo A)", resultado.eliminadas);
    kpi(" k-add", "Nuevas (solo B)", resultado.nuevas);
    h += "  </div>\n  <table>\n"
         "    <thead><tr><th>Estado</th><th>Clave / Fila</th><th>Fila A</th><th>Fila B</th>"
         "<th>Variaciones detectadas</th></tr></thead>\n    <tbody>";
    for (const FilaComparada& f : resultado.filas) {
        // The state's numeric value is the index, without a bounds check: a new state needs its
        // entry in the table, at the same position as in the enum.
        const PresentacionEstado& p = kPresentacion[static_cast<std::size_t>(f.estado)];
        h += "<tr class=\"";
        h += p.clase;
        h += "\"><td><span class=\"badge ";
        h += p.clase;
        h += "\">";
        h += etiqueta_estado(f.estado);
        h += "</span></td><td><code>";
        h += escapar_html_auditoria(f.clave);
        h += "</code></td><td>";
        h += numero_de_fila(f.fila_base);
        h += "</td><td>";
        h += numero_de_fila(f.fila_comparada);
        h += "</td><td>";
        // Decided by the list of changes, not by the state. A modified row with an empty list
        // would get an empty cell, as its detail text is empty.
        if (f.cambios.empty()) {
            h += p.detalle_sin_cambios;
        } else {
            const auto chips = chips_cambios_html(resultado, f.cambios);
            for (std::size_t i = 0; i < chips.size(); ++i) {
                if (i) h += ' ';
                h += chips[i];
            }
        }
        h += "</td></tr>\n";
    }
    // Closes the table opened above and the body and html elements left open by the fixed opening
    // texts.
    h += "</tbody>\n  </table>\n</body>\n</html>";
    return h;
}

}  // namespace cotra
