// Fuzz target: a template compiled over a small fixed table and written as PDF, in memory.
// The input is a template document, a NUL byte, then Velto-TeX markup (no NUL: all of it is
// markup over the default template). The markup becomes both a block of the template and its
// code-mode document, and the report is compiled in both modes. Every file must hold its
// objects where the cross-reference table says, declare the true length of every content
// stream, and keep every text run a closed literal string (parentheses and backslashes
// escaped, no raw control bytes) or a closed hex string of two-byte character ids (text in
// an embedded DejaVu face), whatever characters the template and the markup hold.
#include "comun.hpp"

#include "velto_dossa_core/compilador.hpp"
#include "velto_dossa_core/export_pdf.hpp"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::size_t numero(std::string_view s, std::size_t pos, std::size_t largo) {
    std::size_t n = 0;
    for (std::size_t i = pos; i < pos + largo && i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') velto_fuzz::fallo("a number expected in the file's structure");
        n = n * 10 + std::size_t(s[i] - '0');
    }
    return n;
}

// Text runs are "(" literal ") Tj\n": inside, "\" escapes one byte, and a bare ")" ends it;
// or "<" four hex digits per character "> Tj\n".
void comprobar_flujo(std::string_view flujo) {
    for (std::size_t i = 0; i < flujo.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(flujo[i]);
        if (b == '<') {
            std::size_t j = i + 1;
            while (j < flujo.size() && std::isxdigit(static_cast<unsigned char>(flujo[j]))) ++j;
            if ((j - i - 1) % 4 != 0 || j == i + 1) velto_fuzz::fallo("a hex text run of a broken length");
            if (flujo.substr(j, 5) != "> Tj\n") velto_fuzz::fallo("a hex text run that does not close as written");
            i = j;
        } else if (b == '(') {
            std::size_t j = i + 1;
            for (; j < flujo.size() && flujo[j] != ')'; ++j) {
                const unsigned char c = static_cast<unsigned char>(flujo[j]);
                if (c == '(') velto_fuzz::fallo("an unescaped parenthesis inside a text run");
                if (c < 0x20) velto_fuzz::fallo("a control byte inside a text run");
                if (c == '\\') {
                    ++j;
                    if (j >= flujo.size() || (flujo[j] != '(' && flujo[j] != ')' && flujo[j] != '\\'))
                        velto_fuzz::fallo("a backslash that escapes nothing of ours");
                }
            }
            if (flujo.substr(j, 5) != ") Tj\n") velto_fuzz::fallo("a text run that does not close as written");
            i = j;
        } else if (b >= 0x80 || (b < 0x20 && b != '\n')) {
            velto_fuzz::fallo("a raw byte outside text runs");
        }
    }
}

void comprobar_pdf(std::string_view pdf) {
    if (!pdf.starts_with("%PDF-1.4\n") || !pdf.ends_with("%%EOF\n")) velto_fuzz::fallo("header or end missing");
    const std::size_t inicio = pdf.rfind("startxref\n");
    if (inicio == std::string_view::npos) velto_fuzz::fallo("no startxref");
    const std::size_t xref = numero(pdf, inicio + 10, pdf.size() - 7 - (inicio + 10));
    if (pdf.substr(xref, 7) != "xref\n0 ") velto_fuzz::fallo("startxref does not point at the table");
    const std::size_t fin_n = pdf.find('\n', xref + 7);
    const std::size_t n = numero(pdf, xref + 7, fin_n - (xref + 7));
    const std::size_t entradas = fin_n + 1 + 20;
    // Content streams are the even objects from 10 up to the pages' end; embedded fonts follow.
    const std::size_t cuenta = pdf.find("/Count ");
    if (cuenta == std::string_view::npos) velto_fuzz::fallo("no page count");
    const std::size_t paginas = numero(pdf, cuenta + 7, pdf.find(' ', cuenta + 7) - (cuenta + 7));
    if (n < 10 + 2 * paginas || (n - 10 - 2 * paginas) % 6 != 0) velto_fuzz::fallo("objects beyond the pages are not whole fonts");
    for (std::size_t k = 1; k < n; ++k) {
        const std::size_t offset = numero(pdf, entradas + 20 * (k - 1), 10);
        const std::string cabeza = std::to_string(k) + " 0 obj\n";
        if (pdf.substr(offset, cabeza.size()) != cabeza) velto_fuzz::fallo("an object is not where the table says");
        if (k >= 10 && k < 10 + 2 * paginas && k % 2 == 0) {
            const std::size_t l = offset + cabeza.size() + 11;  // "<< /Length "
            const std::size_t fin_l = pdf.find(' ', l);
            const std::size_t largo = numero(pdf, l, fin_l - l);
            const std::size_t datos = fin_l + 11;  // " >>\nstream\n"
            if (pdf.substr(datos + largo, 10) != "\nendstream") velto_fuzz::fallo("a stream's length is wrong");
            comprobar_flujo(pdf.substr(datos, largo));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    static const tabro::TablaDatos tabla = velto_fuzz::tabla_pequena();
    const std::string_view entrada(reinterpret_cast<const char*>(datos), largo);
    const std::size_t corte = entrada.find('\0');
    const std::string_view marcado = corte == std::string_view::npos ? entrada : entrada.substr(corte + 1);
    dossa::PlantillaVdss plantilla = dossa::PlantillaVdss::por_defecto();
    if (corte != std::string_view::npos) {
        if (auto leida = dossa::plantilla_vdss_desde_json(entrada.substr(0, corte))) plantilla = std::move(*leida);
    }
    plantilla.codigo_latex_documento = std::string(marcado);
    plantilla.bloques.push_back({"sec-999", true, {dossa::seccion::BloqueLatex{"Marcado", std::string(marcado), true}}});

    std::size_t paginas = 0;
    for (const bool codigo : {false, true}) {
        plantilla.modo_codigo_latex = codigo;
        const dossa::ReporteCompilado r = dossa::compilar_reporte(plantilla, tabla, {});
        if (codigo && r.secciones.size() != 1) velto_fuzz::fallo("code mode gives other than one section");
        const std::string pdf = dossa::generar_pdf_reporte(r);
        comprobar_pdf(pdf);
        if (dossa::generar_pdf_reporte(r) != pdf) velto_fuzz::fallo("the same report writes different bytes");
        paginas += pdf.size();
    }
    velto_fuzz::detalle(std::to_string(paginas) + " bytes of PDF");
    return 0;
}
