// CSV export of a whole table or of some of its rows.
#include "tabro_core/agregacion.hpp"
#include "tabro_core/archivo.hpp"
#include "tabro_core/csv.hpp"
#include "tabro_core/numeros.hpp"
#include "tabro_core/paralelo.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace tabro {

namespace {

// Rows are turned into text in runs of this many, one run per core side by side, and the
// runs written in order while the next ones are turned into text. Small runs keep the cores
// evenly loaded on every table size and let each run's text reuse the memory of the one two
// runs before, instead of growing buffers afresh.
constexpr std::size_t kFilasPorTanda = std::size_t{1} << 13;
// Rows this many ahead have their longer texts asked for while a row is written: once the
// rows are sorted or picked, those texts lie anywhere in memory.
constexpr std::size_t kAdelanto = 8;

void pedir_textos(VistaFila fila) {
    for (const ValorCelda& v : fila) {
        if (v.es_texto_largo()) detalle::pedir_memoria(ValorCelda::memoria_de_texto_largo(v.palabra()));
    }
}

// Appends one row as a record of `columnas` fields, each cell's plain text (missing cells
// empty), straight from the cells.
void anexar_fila(std::string& destino, VistaFila fila, std::size_t columnas) {
    if (columnas == 1 && (fila.empty() || fila[0].a_texto().empty())) {
        destino.append("\"\"");  // a record of one empty field is no blank line
    } else {
        for (std::size_t c = 0; c < columnas; ++c) {
            if (c > 0) destino.push_back(',');
            if (c >= fila.size()) continue;
            const ValorCelda& v = fila[c];
            if (v.es_texto()) {
                anexar_campo_csv(destino, v.como_texto(), ',');
            } else if (v.es_numero()) {
                // Digits, a point and a sign, or "inf" and "NaN": nothing a field quotes.
                anexar_numero_texto_plano(destino, v.como_numero());
            } else if (!v.es_vacia()) {
                anexar_campo_csv(destino, v.a_texto(), ',');
            }
        }
    }
    destino.push_back('\n');
}

}  // namespace

std::expected<void, ErrorTabla> exportar_tabla_csv_hoja(const TablaDatos& tabla, const std::filesystem::path& ruta,
                                                        std::optional<std::span<const std::size_t>> filas) {
    const std::size_t columnas = tabla.columnas();
    auto producir = [&](SalidaArchivo& salida) -> std::expected<void, ErrorTabla> {
        std::string cabecera;
        anexar_registro_csv(cabecera, tabla.encabezados, ',');
        if (!salida.escribir(cabecera)) return {};
        const std::size_t total = tabla.filas.size();
        const std::size_t n = filas ? filas->size() : total;
        const std::size_t piezas = std::min<std::size_t>(nucleos_disponibles(), (n + kFilasPorTanda - 1) / kFilasPorTanda);
        // Two sets of texts: while one run is turned into text, the one before is written.
        std::vector<std::string> textos[2] = {std::vector<std::string>(piezas), std::vector<std::string>(piezas)};
        bool escrito = true;
        const std::size_t por_tanda = piezas * kFilasPorTanda;
        for (std::size_t tanda = 0; tanda * por_tanda < n + por_tanda; ++tanda) {
            const std::size_t desde = tanda * por_tanda;
            std::vector<std::string>& estos = textos[tanda % 2];
            std::vector<std::string>& previos = textos[(tanda + 1) % 2];
            auto hecho = en_paralelo(piezas + 1, [&](std::size_t k) {
                if (k == piezas) {
                    if (tanda == 0) return;
                    for (const std::string& texto : previos) escrito = escrito && salida.escribir(texto);
                    return;
                }
                // Built in a string of the piece's own and put back at the end: the strings
                // of a vector share cache lines, and each append writes the string's length.
                std::string texto = std::move(estos[k]);
                texto.clear();
                const std::size_t a = std::min(n, desde + k * kFilasPorTanda);
                const std::size_t b = std::min(n, a + kFilasPorTanda);
                const auto fila_de = [&](std::size_t i) { return filas ? (*filas)[i] : i; };
                for (std::size_t i = a; i < b; ++i) {
                    if (i + kAdelanto < b && fila_de(i + kAdelanto) < total)
                        pedir_textos(tabla.filas[fila_de(i + kAdelanto)]);
                    if (const std::size_t f = fila_de(i); f < total) anexar_fila(texto, tabla.filas[f], columnas);
                }
                estos[k] = std::move(texto);
            });
            if (!hecho) return std::unexpected(ErrorTabla::io(hecho.error()));
            if (!escrito) return {};  // the failure is the output's own, reported by it
            if (desde >= n) break;
        }
        return {};
    };
    return escribir_archivo_atomico(ruta, producir);
}

}  // namespace tabro
