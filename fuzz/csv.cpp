// Fuzz target: delimited text as every program loads it, through the decoding (BOMs,
// UTF-16, legacy code pages) and the delimiter guess. The table that comes back has every
// row at the header's width; a text that does not load must say why. The same bytes read
// as they would come from an archive, in pieces and windows of a few bytes, give the same
// table or the same error.
#include "comun.hpp"

#include "tabro_core/cargadores.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    const std::string_view bytes(reinterpret_cast<const char*>(datos), largo);
    auto tabla = tabro::cargar_tabla_csv_bytes(bytes, "fuzz.csv", tabro::SeparadorPorDefecto::Automatico);
    {
        // Both within the same memory, in windows and pieces sized by the input.
        static const tabro::CargaCsv carga{tabro::SeparadorPorDefecto::Automatico, tabro::memoria_disponible()};
        const auto entera = tabro::cargar_tabla_csv_bytes(bytes, "fuzz.csv", carga);
        tabro::FuenteEnMemoria fuente(bytes, 1 + largo % 7);
        const auto piezas = tabro::detalle::cargar_tabla_csv_fuente(fuente, "fuzz.csv", carga, 1 + largo % 13);
        if (piezas.has_value() != entera.has_value() || (!entera && piezas.error() != entera.error()) ||
            (entera && (piezas->encabezados != entera->encabezados || !(piezas->filas == entera->filas))))
            velto_fuzz::fallo("the text read in pieces is not the text read whole");
    }
    if (!tabla) {
        if (tabla.error().mensaje().empty()) velto_fuzz::fallo("a text that does not load gives no reason");
        velto_fuzz::detalle(tabla.error().mensaje());
        return 0;
    }
    for (const tabro::VistaFila& fila : tabla->filas) {
        if (fila.size() != tabla->encabezados.size()) velto_fuzz::fallo("a row is not as wide as the headers");
    }
    velto_fuzz::detalle(std::to_string(tabla->columnas()) + " columns, " + std::to_string(tabla->filas.size()) +
                        " rows");
    return 0;
}
