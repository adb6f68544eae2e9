// CSV export of a whole table or of some of its rows.
#include "tabro_core/archivo.hpp"
#include "tabro_core/csv.hpp"

namespace tabro {

std::expected<void, ErrorTabla> exportar_tabla_csv_hoja(const TablaDatos& tabla, const std::filesystem::path& ruta,
                                                        std::optional<std::span<const std::size_t>> filas) {
    const std::size_t columnas = tabla.columnas();
    auto producir = [&](SalidaArchivo& salida) -> std::expected<void, ErrorTabla> {
        // Written in pieces of about this size: few writes, little memory.
        constexpr std::size_t kPieza = std::size_t{1} << 20;
        std::string registro;
        registro.reserve(kPieza + 4096);
        // Each field's text is kept from row to row, so a text cell is copied into room it
        // already has and a number is written where the last one was.
        std::vector<std::string> campos(columnas);
        anexar_registro_csv(registro, tabla.encabezados, ',');
        const std::size_t total = tabla.filas.size();
        const std::size_t n = filas ? filas->size() : total;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t f = filas ? (*filas)[i] : i;
            if (f >= total) continue;
            const VistaFila fila = tabla.filas[f];
            for (std::size_t c = 0; c < columnas; ++c) {
                if (c >= fila.size()) {
                    campos[c].clear();
                    continue;
                }
                const ValorCelda& v = fila[c];
                if (v.es_texto()) {
                    campos[c].assign(v.como_texto());
                } else if (v.es_vacia()) {
                    campos[c].clear();
                } else {
                    campos[c] = v.a_texto();
                }
            }
            anexar_registro_csv(registro, campos, ',');
            if (registro.size() >= kPieza) {
                if (!salida.escribir(registro)) break;
                registro.clear();
            }
        }
        salida.escribir(registro);
        return {};
    };
    return escribir_archivo_atomico(ruta, producir);
}

}  // namespace tabro
