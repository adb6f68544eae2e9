// velto_bench_ferzo_pdf <case> <file> ...: the connector's PDF extractor, one case in a fresh
// process, printing "name=value" lines as the other drivers do (bench/comparar.py reads them).
// It links the PDF reader alone, not the connector's other readers and the ZIP library (with
// its cryptography) that velto_bench_ferzo needs: the process it starts is the one a tool
// extracting a PDF's text would start. Its inputs are written by velto_bench_ferzo datos.
//
//   pdf F [S]      extraer_tabla_pdf_de_archivo of F, its plain text written to S   fragments
//                  (as pdftotext writes its own; the harness compares their words)
//   pdf_filas F N  extraer_tabla_pdf of a one-column F: fails unless it gives N rows of one
//                  cell (headers included)                              rows
#include "../par.hpp"
#include "informe.hpp"

#include "velto_ferzo_core/pdf_extractor.hpp"

#include "tabro_core/archivo.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace {

using velto_bench::Cronometro;
using velto_bench::entero;
using velto_bench::fallar;
using velto_bench::informar;

int pdf(const std::filesystem::path& ruta, const char* texto) {
    const Cronometro reloj;
    auto r = ferzo::extraer_tabla_pdf_de_archivo(ruta, "pdf", ferzo::OpcionesPdf{});
    if (!r) return fallar(r.error());
    if (texto != nullptr) velto_bench::escribir_archivo(texto, r->texto_crudo);
    reloj.informar_operacion();
    informar("control", static_cast<double>(r->cantidad_fragmentos));
    informar("filas", static_cast<double>(r->tabla.filas.size()));
    return 0;
}

// The one-column document's rows: every line a row of one cell, the first one the headers.
int pdf_filas(const std::filesystem::path& ruta, std::string_view escritas) {
    const Cronometro reloj;
    auto bytes = tabro::leer_archivo(ruta);
    if (!bytes) return fallar(bytes.error().mensaje());
    auto r = ferzo::extraer_tabla_pdf(*bytes, "pdf", ferzo::OpcionesPdf{});
    if (!r) return fallar(r.error());
    reloj.informar_operacion();
    const std::size_t filas = r->tabla.filas.size() + 1;
    if (entero(filas) != escritas || r->tabla.encabezados.size() != 1)
        return fallar("se leyeron " + entero(filas) + " filas de " + entero(r->tabla.encabezados.size()) +
                      " columnas; se escribieron " + std::string(escritas) + " de 1");
    informar("control", static_cast<double>(filas));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view caso = argc > 1 ? argv[1] : "";
    if (caso == "pdf" && (argc == 3 || argc == 4)) {
        // The memory figure is the peak over this: the process's own libraries are not the
        // extraction's.
        informar("residente_inicio", velto_bench::residente());
        return pdf(argv[2], argc == 4 ? argv[3] : nullptr);
    }
    if (caso == "pdf_filas" && argc == 4) return pdf_filas(argv[2], argv[3]);
    return fallar("uso: velto_bench_ferzo_pdf <caso> <archivo> ... (véase bench/README.md)");
}
