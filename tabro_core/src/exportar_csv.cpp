// CSV export of a whole table or of some of its rows.
#include "tabro_core/archivo.hpp"
#include "tabro_core/csv.hpp"

namespace tabro {

std::expected<void, ErrorTabla> exportar_tabla_csv_hoja(const TablaDatos& tabla, const std::filesystem::path& ruta,
                                                        std::optional<std::span<const std::size_t>> filas) {
    const std::size_t columnas = tabla.columnas();
    auto producir = [&](SalidaArchivo& salida) -> std::expected<void, ErrorTabla> {
        std::string registro;
        std::vector<std::string> campos(columnas);
        anexar_registro_csv(registro, tabla.encabezados, ',');
        const std::size_t total = tabla.filas.size();
        const std::size_t n = filas ? filas->size() : total;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t f = filas ? (*filas)[i] : i;
            if (f >= total) continue;
            for (std::size_t c = 0; c < columnas; ++c) campos[c] = tabla.celda(f, c).a_texto();
            anexar_registro_csv(registro, campos, ',');
            if (registro.size() >= 8192) {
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
