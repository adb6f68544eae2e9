// Fuzz target: the comparison document (.vctr). A text that reads must write, and the
// written text must read back and write again to the same text; the tables it holds are
// compared with its options, the result keeps its invariants, and the audit page, the
// audit table and the reconciled table are built from it (while the column names the audit
// repeats, and the cells the reconciled table fills out, stay within bounds). A text that does not read must
// say why.
#include "comun.hpp"

#include "velto_cotra_core/auditoria_html.hpp"
#include "velto_cotra_core/comparacion.hpp"
#include "velto_cotra_core/documento.hpp"
#include "velto_cotra_core/tablas_derivadas.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {

// Both tables have headers and none names a column of the other.
bool sin_columnas_comunes(const tabro::TablaDatos& a, const tabro::TablaDatos& b) {
    if (a.encabezados.empty() || b.encabezados.empty()) return false;
    std::unordered_set<std::string> nombres_b;
    for (const auto& y : b.encabezados) nombres_b.insert(cotra::nombre_comparable(y));
    for (const auto& x : a.encabezados)
        if (nombres_b.contains(cotra::nombre_comparable(x))) return false;
    return true;
}

void comprobar_resultado(const cotra::ResultadoComparacion& r, bool sin_comunes) {
    if (r.total_comparadas != r.filas.size() ||
        r.total_comparadas != r.identicas + r.modificadas + r.eliminadas + r.nuevas)
        velto_fuzz::fallo("the counters do not add up");
    // Tables without a column in common pair and judge no row.
    if (sin_comunes) {
        if (!r.filas.empty()) velto_fuzz::fallo("tables without a column in common give result rows");
        return;
    }
    std::vector<char> vista_a(r.filas_base, 0), vista_b(r.filas_comparada, 0);
    for (const auto& f : r.filas) {
        if ((f.estado == cotra::EstadoFila::Modificada) == f.cambios.empty())
            velto_fuzz::fallo("a row is modified exactly when it has changes");
        for (const auto& [indice, vistas] : {std::pair{f.fila_base, &vista_a}, std::pair{f.fila_comparada, &vista_b}}) {
            if (!indice) continue;
            if (*indice >= vistas->size() || (*vistas)[*indice]) velto_fuzz::fallo("a row appears twice or out of range");
            (*vistas)[*indice] = 1;
        }
    }
    for (char x : vista_a)
        if (!x) velto_fuzz::fallo("a Base A row is missing from the result");
    for (char x : vista_b)
        if (!x) velto_fuzz::fallo("a Comparada B row is missing from the result");
}

// Bytes the audit page and the audit table spend on column names: each names the column of
// every change again, as the user reads it. A long header over many changed rows makes that
// export as large as the user asked for; the reader itself holds each name once.
std::size_t nombres_en_auditoria(const cotra::ResultadoComparacion& r) {
    std::size_t n = 0;
    for (const auto& f : r.filas)
        for (const auto& c : f.cambios) n += r.nombre_columna(c).size();
    return n;
}

constexpr std::size_t kNombresAuditoriaMaximos = std::size_t{64} << 20;

// The reconciled table gives every row all the columns of both tables, short rows of the
// document filled out with empty cells: thousands of headers over thousands of short rows
// make it as large as the user asked for.
constexpr std::size_t kCeldasConciliadaMaximas = std::size_t{1} << 24;
bool conciliada_acotada(const cotra::ProyectoVctr& p, const cotra::ResultadoComparacion& r) {
    const std::size_t ancho = p.tabla_base.encabezados.size() + p.tabla_comparada.encabezados.size();
    return ancho == 0 || r.filas.size() <= kCeldasConciliadaMaximas / ancho;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    auto proyecto = cotra::ProyectoVctr::desde_json(texto);
    if (!proyecto) {
        if (proyecto.error().empty()) velto_fuzz::fallo("a document that does not read gives no reason");
        velto_fuzz::detalle(proyecto.error());
        return 0;
    }
    const std::string escrito = proyecto->a_json();
    auto releido = cotra::ProyectoVctr::desde_json(escrito);
    if (!releido) velto_fuzz::fallo("a written document does not read back: " + releido.error());
    if (releido->a_json() != escrito) velto_fuzz::fallo("a document changes when written and read back");

    // The open path refuses a document whose keys are out of proportion to it.
    if (!cotra::claves_en_proporcion(*proyecto, largo)) {
        velto_fuzz::detalle("keys out of proportion to the document");
        return 0;
    }
    const auto resultado = cotra::comparar_tablas(proyecto->tabla_base, proyecto->tabla_comparada, proyecto->opciones);
    comprobar_resultado(resultado, sin_columnas_comunes(proyecto->tabla_base, proyecto->tabla_comparada));
    const auto decisiones = cotra::restaurar_decisiones(*proyecto, resultado);
    if (nombres_en_auditoria(resultado) <= kNombresAuditoriaMaximos) {
        cotra::generar_auditoria_html(*proyecto, resultado, proyecto->nombre);
        cotra::construir_tabla_auditoria(resultado, false);
    }
    if (conciliada_acotada(*proyecto, resultado))
        cotra::construir_tabla_conciliada(proyecto->tabla_base, proyecto->tabla_comparada, resultado, decisiones);
    velto_fuzz::detalle("read: " + std::to_string(resultado.filas.size()) + " result rows");
    return 0;
}
