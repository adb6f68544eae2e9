// Fuzz target: the connector's PDF text and table extractor over raw bytes. A file that
// gives no table says one of the extractor's messages; one that does has trimmed, non-empty
// fragments numbered within the streams that passed, rows as wide as the headers, and a
// plain text; its table and text are those of laying all its fragments out at once, and
// those an extraction that only counts its fragments gives.
#include "comun.hpp"

#include "velto_ferzo_core/pdf_extractor.hpp"

#include "tabro_core/texto.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    const std::string_view bytes(reinterpret_cast<const char*>(datos), largo);
    ferzo::OpcionesPdf opciones;
    // The first byte also picks the options, so the layout's limits are reached too.
    if (largo > 0 && (datos[0] & 1U) != 0) opciones = {0.0F, 0.0F, false};
    const auto r = ferzo::extraer_tabla_pdf(bytes, "fuzz", opciones, ferzo::FragmentosPdf::Conservar);
    if (!r) {
        const std::string& e = r.error();
        if (!e.starts_with("El archivo no parece contener flujos PDF") && !e.starts_with("No se encontraron fragmentos") &&
            !e.starts_with("No se puede construir la tabla: ") && !e.starts_with("No se puede extraer el texto del PDF: "))
            velto_fuzz::fallo("a PDF that gives no table does not say why: " + e);
        velto_fuzz::detalle(e);
        return 0;
    }
    if (r->fragmentos.empty() || r->flujos == 0) velto_fuzz::fallo("a table without fragments or streams");
    if (r->cantidad_fragmentos != r->fragmentos.size()) velto_fuzz::fallo("fragments kept that were not counted");
    for (const ferzo::FragmentoPdf& f : r->fragmentos) {
        if (f.texto.empty() || tabro::recortar(f.texto) != f.texto || !tabro::utf8_valido(f.texto))
            velto_fuzz::fallo("a fragment that is empty, untrimmed or not UTF-8");
        if (f.flujo == 0 || f.flujo > r->flujos) velto_fuzz::fallo("a fragment of a stream that was not counted");
    }
    const std::size_t encabezados = r->tabla.encabezados.size();
    if (encabezados == 0) velto_fuzz::fallo("a table without columns");
    for (const auto& fila : r->tabla.filas)
        if (fila.size() != encabezados) velto_fuzz::fallo("a row not as wide as the headers");
    if (r->texto_crudo.empty()) velto_fuzz::fallo("a table without plain text");
    // The streams are laid out one by one as they are read: the rows of laying every
    // fragment out at once.
    const auto [tabla, texto] = ferzo::reconstruir_tabla_pdf(r->fragmentos, "fuzz", opciones);
    if (tabla != r->tabla || texto != r->texto_crudo)
        velto_fuzz::fallo("the streams laid out one by one differ from all the fragments laid out at once");
    // Laid out page by page without keeping the fragments: the same table, text and count.
    const auto contado = ferzo::extraer_tabla_pdf(bytes, "fuzz", opciones);
    if (!contado || contado->tabla != r->tabla || contado->texto_crudo != r->texto_crudo ||
        contado->cantidad_fragmentos != r->cantidad_fragmentos || !contado->fragmentos.empty() ||
        contado->aviso != r->aviso)
        velto_fuzz::fallo("counting the fragments instead of keeping them changes the result");
    velto_fuzz::detalle("pdf: " + std::to_string(r->fragmentos.size()) + " fragments");
    return 0;
}
