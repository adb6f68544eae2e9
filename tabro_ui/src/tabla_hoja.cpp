// An empty table of a given shape and the CSV export of a table.
#include "tabro_ui/tabla_hoja.hpp"

#include <string_view>

#include "tabro_core/archivo.hpp"
#include "tabro_core/csv.hpp"
#include "tabro_core/texto.hpp"

namespace tabro_ui {

// Builds a blank rectangular table and writes a table out as comma-separated text. A new table
// gets one type for all its columns and at least one heading. The export streams records through a
// text buffer into an atomic file write, either for the whole table or for a chosen list of row
// indices in the order given.
tabro::TablaDatos tabla_con_filas_vacias(std::string nombre, std::vector<std::string> encabezados,
                                         std::size_t filas, tabro::TipoColumna tipo,
                                         std::string_view simbolo_moneda) {
    if (encabezados.empty()) encabezados.emplace_back("Columna 1");
    tabro::TablaDatos t;
    t.nombre_archivo = std::move(nombre);
    const std::size_t columnas = encabezados.size();
    t.encabezados = std::move(encabezados);
    t.tipos_columnas.assign(columnas, tipo);
    std::vector<tabro::Fila> vacias(filas, tabro::Fila(columnas));
    t.filas = tabro::Filas(std::move(vacias));
    // Trimming only decides whether the symbol is blank; a symbol with text is stored with its
    // spaces intact.
    const std::string_view simbolo = tabro::recortar(simbolo_moneda);
    t.simbolo_moneda = simbolo.empty() ? std::string(tabro::simbolo_moneda_por_defecto()) : std::string(simbolo_moneda);
    return t;
}

std::expected<void, tabro::ErrorTabla> exportar_tabla_csv_hoja(const tabro::TablaDatos& tabla,
                                                               const std::filesystem::path& ruta,
                                                               std::optional<std::span<const std::size_t>> filas) {
    const std::size_t columnas = tabla.columnas();
    // The lambda borrows the table, the row list and the column count by reference, so it has to
    // run before this function returns.
    auto producir = [&](tabro::SalidaArchivo& salida) -> std::expected<void, tabro::ErrorTabla> {
        std::string registro;
        std::vector<std::string> campos(columnas);
        auto escribir_fila = [&](std::size_t f) {
            for (std::size_t c = 0; c < columnas; ++c) campos[c] = tabla.celda(f, c).a_texto();
            tabro::anexar_registro_csv(registro, campos, ',');
        };
        tabro::anexar_registro_csv(registro, tabla.encabezados, ',');
        const std::size_t total = tabla.filas.size();
        // An absent list means every row, while a present but empty list writes the headings
        // alone.
        const std::size_t n = filas ? filas->size() : total;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t f = filas ? (*filas)[i] : i;
            // Indices past the end are skipped: with 5 rows, the list {1, 7} writes row 1 only.
            if (f >= total) continue;
            escribir_fila(f);
            // Records collect until the buffer reaches 8192 bytes, which avoids one write per row;
            // the write after the loop sends the remainder.
            if (registro.size() >= 8192) {
                if (!salida.escribir(registro)) break;
                registro.clear();
            }
        }
        salida.escribir(registro);
        return {};
    };
    return tabro::escribir_archivo_atomico(ruta, producir);
}

}  // namespace tabro_ui
