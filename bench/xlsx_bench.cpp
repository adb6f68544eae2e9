// Workbooks: reading a 100k x 10 xlsx sheet into a table, warm (the comparison with openpyxl
// is a whole-process case in bench/comparar.py), and writing a 1M x 10 table as xlsx against
// raw libxlsxwriter writing the same cells in its constant-memory mode to a file, both in
// this process.
#include "par.hpp"

#include "tabro_core/cargadores.hpp"
#include "tabro_core/xlsx.hpp"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdint>
#include <string>

namespace {

// Ten columns: texts from a small vocabulary and free words, integers, decimals, booleans, empties.
tabro::TablaDatos tabla(std::size_t filas) {
    velto_bench::Aleatorio r;
    std::vector<std::string> vocabulario;
    // Fifty words drawn once and reused by column 5, so its texts repeat heavily, while columns 0
    // and 7 draw a new word for each text.
    for (int i = 0; i < 50; ++i) vocabulario.push_back(velto_bench::palabra(r));
    tabro::TablaDatos t;
    t.nombre_archivo = "datos.csv";
    t.encabezados = {"nombre", "cantidad", "importe", "codigo", "opcional", "ciudad", "tasa", "nota", "activo", "id"};
    // The ten here, the ten headers and the ten cells of each row must change together.
    t.tipos_columnas.assign(10, tabro::TipoColumna::Automatico);
    std::vector<tabro::Fila> lista;
    lista.reserve(filas);
    for (std::size_t i = 0; i < filas; ++i) {
        // The row starts with ten default cells; columns 4 and 7 are assigned only on some draws
        // and otherwise keep that empty value.
        tabro::Fila f(10);
        f[0] = tabro::ValorCelda::texto(velto_bench::palabra(r));
        f[1] = tabro::ValorCelda::numero(static_cast<double>(1 + r.hasta(100000)));
        // Whole cents divided by 100: a draw of 1234567 becomes 12345.67.
        f[2] = tabro::ValorCelda::numero(static_cast<double>(r.hasta(10000000)) / 100.0);
        f[3] = tabro::ValorCelda::texto("A-" + std::to_string(1000 + r.hasta(9000)));
        if (r.hasta(10) >= 7) f[4] = tabro::ValorCelda::numero(static_cast<double>(r.hasta(500)));
        f[5] = tabro::ValorCelda::texto(vocabulario[r.hasta(vocabulario.size())]);
        f[6] = tabro::ValorCelda::numero(static_cast<double>(r.hasta(16)) / 4.0);
        if (r.hasta(2)) f[7] = tabro::ValorCelda::texto(velto_bench::palabra(r));
        f[8] = tabro::ValorCelda::booleano(r.hasta(2) == 0);
        f[9] = tabro::ValorCelda::numero(static_cast<double>(r.hasta(1000000)));
        lista.push_back(std::move(f));
    }
    t.filas = tabro::Filas(std::move(lista));
    return t;
}

// The cells of a table with raw libxlsxwriter: header, then every row.
bool escribir_con_libxlsxwriter(const tabro::TablaDatos& t, const std::string& ruta, bool memoria_constante) {
    lxw_workbook_options opciones{};
    // In constant-memory mode libxlsxwriter flushes a row once a later one is begun, so cells must
    // be written in rising row order, as the loops below do. With it off, texts go to the shared
    // string table.
    opciones.constant_memory = memoria_constante ? LXW_TRUE : LXW_FALSE;
    // A named string, because the options hold only a pointer to its characters and
    // workbook_new_opt reads it afterwards.
    std::string tmp = velto_bench::directorio_temporal();
    opciones.tmpdir = tmp.data();
    lxw_workbook* libro = workbook_new_opt(ruta.c_str(), &opciones);
    lxw_worksheet* hoja = workbook_add_worksheet(libro, "datos");
    lxw_format* negrita = workbook_add_format(libro);
    format_set_bold(negrita);
    for (std::size_t j = 0; j < t.encabezados.size(); ++j)
        worksheet_write_string(hoja, 0, static_cast<lxw_col_t>(j), t.encabezados[j].c_str(), negrita);
    std::string buffer;
    // Row 0 holds the headers, so table row 0 goes to sheet row 1. A million rows end at index
    // 1,000,000, within the format's 1,048,576 rows.
    std::uint32_t fila_hoja = 1;
    for (const tabro::VistaFila& fila : t.filas) {
        for (std::size_t j = 0; j < fila.size(); ++j) {
            const auto& c = fila[j];
            const auto col = static_cast<lxw_col_t>(j);
            // A cell that is none of the three kinds writes nothing and stays blank in the sheet.
            if (c.es_numero()) {
                worksheet_write_number(hoja, fila_hoja, col, c.como_numero(), nullptr);
            } else if (c.es_texto()) {
                // The C call needs null-terminated text; one buffer reused for all cells avoids a
                // new string for each.
                buffer.assign(c.como_texto());
                worksheet_write_string(hoja, fila_hoja, col, buffer.c_str(), nullptr);
            } else if (c.es_booleano()) {
                worksheet_write_boolean(hoja, fila_hoja, col, c.como_booleano(), nullptr);
            }
        }
        ++fila_hoja;
    }
    // Closing assembles the file and frees the workbook with its sheet and format, so none of the
    // three pointers may be used after it.
    return workbook_close(libro) == LXW_NO_ERROR;
}

// A 100k-row book with shared strings, as spreadsheet programs write them.
const std::string& libro_100k() {
    // The file is written on the first call and its path kept for later ones.
    static const std::string ruta = [] {
        std::string destino = velto_bench::directorio_temporal() + "/datos_100k.xlsx";
        escribir_con_libxlsxwriter(tabla(100'000), destino, false);
        return destino;
    }();
    return ruta;
}

void lectura_velto(benchmark::State& state) {
    // Fetched before the loop, so generating the book is not timed.
    const std::string& ruta = libro_100k();
    for (auto _ : state) {
        auto t = tabro::cargar_tabla_hoja_excel(ruta, std::nullopt);
        // The header is not counted as a row: the sheet has 100,001 rows and the table must have
        // 100,000.
        if (!t || t->filas.size() != 100'000) state.SkipWithError("lectura fallida");
        benchmark::DoNotOptimize(t);
    }
}

// Built once and shared by both writers, so they get identical cells and neither is timed building
// them.
const tabro::TablaDatos& tabla_1M() {
    static const tabro::TablaDatos t = tabla(1'000'000);
    return t;
}

void escritura_velto(benchmark::State& state) {
    const auto& t = tabla_1M();
    for (auto _ : state) {
        // The result stays in memory and is released inside the loop, so freeing it counts in the
        // time.
        auto bytes = tabro::guardar_tabla_xlsx(t);
        if (!bytes) state.SkipWithError("escritura fallida");
        benchmark::DoNotOptimize(bytes);
    }
}

void escritura_par(benchmark::State& state) {
    const auto& t = tabla_1M();
    const std::string ruta = velto_bench::directorio_temporal() + "/libxlsxwriter_1M.xlsx";
    // Every pass writes to the same path, replacing the previous book.
    for (auto _ : state) {
        if (!escribir_con_libxlsxwriter(t, ruta, true)) state.SkipWithError("libxlsxwriter falló");
    }
}

}  // namespace

// Wall-clock time, so waiting on the disk counts too; the fixed iteration counts keep these long
// cases from being repeated until the library's minimum time is reached.
BENCHMARK(lectura_velto)->Name("lectura_xlsx_100k_caliente")->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(escritura_velto)->Name("escritura_xlsx_1M/velto")->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(escritura_par)->Name("escritura_xlsx_1M/par")->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
