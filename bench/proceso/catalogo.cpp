// velto_bench_catalogo leer <file>: reading the LAN server's software catalogue, one case in a
// fresh process, printing "name=value" lines as the other drivers do (bench/comparar.py reads
// them). It links the catalogue's reader and the JSON reader alone, not the HTTP client and its
// TLS libraries that velto_bench_red needs for its requests: the process it starts is the one a
// tool reading a saved catalogue would start.
//
//   leer F     reads the catalogue file F (red/api/catalogo, written by velto_bench_red datos)
//              with leer_estado_servidor_lan: the whole process                  packages
#include "informe.hpp"

#include "tabro_core/archivo.hpp"
#include "velto_servicios/documentos_red.hpp"

#include <string_view>

namespace {

using velto_bench::fallar;
using velto_bench::informar;

int leer(const char* ruta) {
    auto texto = tabro::leer_archivo(ruta);
    if (!texto) return fallar(texto.error().mensaje());
    auto estado = velto::leer_estado_servidor_lan(*texto);
    if (!estado) return fallar(estado.error());
    informar("control", static_cast<double>(estado->paquetes.size()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view caso = argc > 1 ? argv[1] : "";
    if (caso == "leer" && argc == 3) return leer(argv[2]);
    return fallar("uso: velto_bench_catalogo leer <catalogo> (véase bench/README.md)");
}
