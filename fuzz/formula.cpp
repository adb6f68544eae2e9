// Fuzz target: the formula language. The input is one formula's text; when it parses,
// it is evaluated once over the whole of a small fixed table (global mode) and on each
// of its rows (row mode, with and without [ANTERIOR]), with one linked table for the
// lookups. Every result is a value or an error that says why.
#include "comun.hpp"

#include "tabro_engine/evaluador.hpp"
#include "tabro_engine/parser.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

struct Contexto {
    tabro::TablaDatos tabla = velto_fuzz::tabla_pequena();
    tabro::TablasEnlazadas enlaces = velto_fuzz::enlaces_pequenos();
};

void comprobar(const tabro::ResultadoFormula& r) {
    if (!r && r.error().mensaje().empty()) velto_fuzz::fallo("a formula error gives no reason");
    if (velto_fuzz::detallar()) velto_fuzz::detalle(r ? "value " + r->a_texto() : r.error().mensaje());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    static const Contexto ctx;
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    auto formula = tabro::parsear_formula(texto);
    if (!formula) {
        if (formula.error().mensaje().empty()) velto_fuzz::fallo("a formula that does not parse gives no reason");
        velto_fuzz::detalle(formula.error().mensaje());
        return 0;
    }
    comprobar(tabro::evaluar_expresion(*formula, ctx.tabla, false, 0, false, 0, ctx.enlaces));
    for (bool anterior : {false, true}) {
        tabro::EvaluacionEnFilas filas(*formula, ctx.tabla, ctx.enlaces, anterior, 1);
        for (std::size_t f = 0; f < ctx.tabla.filas.size(); ++f) comprobar(filas.evaluar(f));
    }
    return 0;
}
