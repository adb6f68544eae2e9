// Fuzz target: the connector's readers of outside files. The first byte chooses the reader
// (0 JSON, 1 JSON Lines, 2 XML, 3 a ZIP archive through a temporary file) and the rest is
// the file. A table has one type per header and rows as wide as the headers; a JSON table
// with rows is written as JSON and reads back with as many rows; every failure says why.
// JSON Lines read in pieces and windows of a few bytes give the table, or the message, of
// the same bytes read whole.
#include "comun.hpp"

#include "velto_ferzo_core/conversor.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void comprobar(const std::expected<tabro::TablaDatos, std::string>& tabla, std::string_view que) {
    if (!tabla) {
        if (tabla.error().empty()) velto_fuzz::fallo(std::string(que) + ": a failure gives no reason");
        velto_fuzz::detalle(std::string(que) + ": " + tabla.error());
        return;
    }
    const std::size_t columnas = tabla->encabezados.size();
    if (tabla->tipos_columnas.size() != columnas) velto_fuzz::fallo(std::string(que) + ": one type per header");
    for (const auto& fila : tabla->filas)
        if (fila.size() != columnas) velto_fuzz::fallo(std::string(que) + ": a row is not as wide as the headers");
    if (!tabla->filas.empty()) {
        auto otra = ferzo::tabla_desde_json(ferzo::texto_tabla_json(*tabla), "x");
        if (!otra || otra->filas.size() != tabla->filas.size())
            velto_fuzz::fallo(std::string(que) + ": the JSON export does not read back with its rows");
    }
    velto_fuzz::detalle(std::string(que) + ": " + std::to_string(tabla->filas.size()) + " rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    if (largo == 0) return 0;
    const std::string_view texto(reinterpret_cast<const char*>(datos) + 1, largo - 1);
    switch (datos[0] % 4) {
        case 0: comprobar(ferzo::tabla_desde_json(texto, "t"), "json"); break;
        case 1: {
            const auto entera = ferzo::tabla_desde_jsonl(texto, "t");
            comprobar(entera, "jsonl");
            tabro::FuenteEnMemoria fuente(texto, 1 + largo % 7);
            const auto piezas = ferzo::tabla_desde_jsonl_fuente(fuente, "t", 1 + largo % 13);
            if (piezas.has_value() != entera.has_value() || (!entera && piezas.error() != entera.error()) ||
                (entera && (piezas->encabezados != entera->encabezados || !(piezas->filas == entera->filas))))
                velto_fuzz::fallo("jsonl: the lines read in pieces are not the lines read whole");
            break;
        }
        case 2: comprobar(ferzo::tabla_desde_xml(texto, "t"), "xml"); break;
        default: {
            const char* tmp = getenv("TMPDIR");
            std::string ruta = std::string(tmp && *tmp ? tmp : "/tmp") + "/velto_fuzz_zip_XXXXXX";
            const int fd = mkstemp(ruta.data());
            if (fd < 0) return 0;
            const bool escrito = write(fd, texto.data(), texto.size()) == static_cast<ssize_t>(texto.size());
            close(fd);
            if (escrito) {
                auto r = ferzo::leer_zip_a_tabla(ruta, ferzo::OpcionesPdf{});
                if (r && !r->aviso.empty()) velto_fuzz::detalle("zip: " + r->aviso);
                comprobar(r ? std::expected<tabro::TablaDatos, std::string>(std::move(r->tabla))
                            : std::unexpected(std::move(r.error())),
                          "zip");
            }
            unlink(ruta.c_str());
        }
    }
    return 0;
}
