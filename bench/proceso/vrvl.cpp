// velto_bench_vrvl <case> <files...>: the flow document's whole-process cases, printing
// "name=value" lines as the other drivers do (bench/comparar.py reads them). It links the
// document alone (the flow model and the JSON reader), not the flow run's loaders, mailer and
// report engine: the process it starts is the one a tool reading flows would start.
//
//   cargar F      FlujoVrvl::cargar_archivo of the document F (flujo_20k.vrvl, written by
//                 velto_bench_rivel datos): the whole process                      nodes
#include "informe.hpp"

#include "velto_rivel_core/modelo.hpp"

#include <string_view>

namespace {

using velto_bench::Cronometro;
using velto_bench::fallar;
using velto_bench::informar;

int cargar(const char* ruta) {
    const Cronometro c;
    auto flujo = rivel::FlujoVrvl::cargar_archivo(ruta);
    if (!flujo) return fallar(flujo.error().mensaje());
    c.informar_operacion();
    informar("nodos", static_cast<double>(flujo->nodos.size()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view caso = argc > 1 ? argv[1] : "";
    if (caso == "cargar" && argc == 3) return cargar(argv[2]);
    return fallar("uso: velto_bench_vrvl cargar <archivo.vrvl> (véase bench/README.md)");
}
