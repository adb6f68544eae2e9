// velto_bench_catalogo leer <file>: reading the LAN server's software catalogue, one case in a
// fresh process, printing "name=value" lines as the other drivers do (bench/comparar.py reads
// them). It links the catalogue's reader and the JSON reader alone, not the HTTP client and its
// TLS libraries that velto_bench_red needs for its requests: the process it starts is the one a
// tool reading a saved catalogue would start.
//
//   leer F     reads the catalogue file F (red/api/catalogo, written by velto_bench_red datos)
//              with leer_estado_servidor_lan: the whole process                  packages
#include "informe.hpp"

#include "tabro_core/archivo_memoria.hpp"
#include "velto_servicios/documentos_red.hpp"

#include <expected>
#include <string_view>
#include <utility>

namespace {

using velto_bench::fallar;
using velto_bench::informar;

// The file is read as the suite reads its documents from disk (leer_documento_json: into
// memory of its own, UTF-8 checked by the reader itself).
int leer(const char* ruta) {
    auto estado = tabro::leer_documento_json(
        ruta, [](std::string_view texto) -> std::expected<velto::EstadoServidorLan, tabro::ErrorTabla> {
            auto leido = velto::leer_estado_servidor_lan(texto);
            if (!leido) return std::unexpected(tabro::ErrorTabla::json(std::move(leido.error())));
            return std::move(*leido);
        });
    if (!estado) return fallar(estado.error().mensaje());
    informar("control", static_cast<double>(estado->paquetes.size()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view caso = argc > 1 ? argv[1] : "";
    if (caso == "leer" && argc == 3) return leer(argv[2]);
    return fallar("uso: velto_bench_catalogo leer <catalogo> (véase bench/README.md)");
}
