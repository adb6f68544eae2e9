// velto_bench_ferzo_hostiles <case> <path>: the connector's engines over small files that ask
// for far more than they hold, one case in a fresh process, printing "name=value" lines as
// velto_bench_caso does (bench/comparar.py reads them). A case ends in a result or in the
// engine's message, both counted as done; what it prints: "error" (1 when the engine refused,
// its text on standard error), "bytes_resultado" (what the result still holds resident once
// the operation's freed memory is given back), the operation's seconds and cost, and the
// size of the file ("bytes_archivo").
//
//   datos D        writes the files into D/hostiles (kept when there; a few hundred MB of
//                  disk at most, every large content made of one block deflated once):
//                  zip_200x50mb.zip (200 CSV members of 50 MB), zip_csv_1gib.zip (one CSV of
//                  1 GiB), zip_jsonl_1gib.zip (JSON Lines of 134 million records),
//                  pdf_xtj_256mib.pdf (one stream inflating to 256 MiB of "(x)Tj"),
//                  pdf_xtj_256mib_3.pdf (that stream three times), pdf_tj_38m.pdf (one TJ
//                  array of 38 million strings), xml_100k_atributos.xml and
//                  xml_200k_atributos.xml (one element of that many attributes), and the
//                  folder enlaces_20/ (two links in each folder to the next, twenty deep)
//   convertir F    convertir_archivo_a_tabla of F
//   pdf F          extraer_tabla_pdf_de_archivo of F, as the connector's window reads it
//   listar D       listar_archivos_carpeta of D with its sub-folders
#include "../par.hpp"
#include "informe.hpp"

#include "../../velto_ferzo_core/tests/bombas_prueba.hpp"

#include "velto_ferzo_core/conversor.hpp"
#include "velto_ferzo_core/pdf_extractor.hpp"

#include "tabro_core/archivo.hpp"

#include <malloc.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using prueba::Desinflado;
using prueba::escribir_pdf;
using prueba::escribir_zip;
using prueba::repetido;
using prueba::repetir;
using velto_bench::fallar;
using velto_bench::informar;

int datos(const fs::path& raiz) {
    const fs::path d = raiz / "hostiles";
    fs::create_directories(d);
    const auto falta = [&](const char* nombre) { return !fs::exists(d / nombre); };
    // 1 MiB blocks of short rows: "1,2\n" makes 3 columns with the member's own.
    const std::string filas_csv = repetir("1,2\n", 1 << 18);
    if (falta("zip_200x50mb.zip")) {
        std::vector<std::string> nombres;
        for (int i = 0; i < 200; ++i) nombres.push_back("sucursal_" + std::to_string(i) + ".csv");
        escribir_zip(d / "zip_200x50mb.zip", nombres, repetido("a,b\n", filas_csv, 50, ""));
    }
    // Within the most a member may inflate to (1 GiB), so the table is weighed.
    if (falta("zip_csv_1gib.zip")) escribir_zip(d / "zip_csv_1gib.zip", {"grande.csv"}, repetido("a,b\n", filas_csv, 1023, ""));
    if (falta("zip_jsonl_1gib.zip"))
        escribir_zip(d / "zip_jsonl_1gib.zip", {"eventos.jsonl"},
                     repetido("", repetir("{\"a\":1}\n", 1 << 17), 1024, ""));
    const std::string xtj = repetir("(x)Tj", (1 << 20) / 5);
    if (falta("pdf_xtj_256mib.pdf") || falta("pdf_xtj_256mib_3.pdf")) {
        const Desinflado flujo = repetido("BT ", xtj, 256, " ET");
        escribir_pdf(d / "pdf_xtj_256mib.pdf", flujo, 1);
        escribir_pdf(d / "pdf_xtj_256mib_3.pdf", flujo, 3);
    }
    if (falta("pdf_tj_38m.pdf"))
        escribir_pdf(d / "pdf_tj_38m.pdf", repetido("BT [", repetir("(x)", 1000000), 38, "] TJ ET"), 1);
    for (const int n : {100000, 200000}) {
        const std::string nombre = "xml_" + std::to_string(n / 1000) + "k_atributos.xml";
        if (!falta(nombre.c_str())) continue;
        std::string xml = "<r><v";
        for (int i = 0; i < n; ++i) xml += " a" + std::to_string(i) + "=\"1\"";
        xml += "/><v/></r>";
        velto_bench::escribir_archivo((d / nombre).string(), xml);
    }
    if (falta("enlaces_20")) {
        const fs::path lista = d / "enlaces_20";
        const auto real = [&](int i) {
            std::string nombre = "x";
            nombre += std::to_string(i);
            return d / "enlaces_20_real" / nombre;
        };
        for (int i = 0; i < 20; ++i) {
            const fs::path aqui = i == 0 ? lista : real(i);
            fs::create_directories(aqui);
            for (const char* enlace : {"a", "b"}) fs::create_directory_symlink(real(i + 1), aqui / enlace);
        }
        fs::create_directories(d / "enlaces_20_real" / "x20");
        velto_bench::escribir_archivo((d / "enlaces_20_real" / "x20" / "fin.csv").string(), "a\n1\n");
    }
    return 0;
}

// The end of every case: what the result still holds once the freed memory is given back.
void terminar(const velto_bench::Cronometro& reloj, double inicio, bool error, const std::string& mensaje) {
    reloj.informar_operacion();
    malloc_trim(0);
    informar("error", error ? 1 : 0);
    informar("bytes_resultado", std::max(0.0, velto_bench::residente() - inicio));
    if (error) fallar(mensaje);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view caso = argc > 1 ? argv[1] : "";
    if (argc != 3) return fallar("uso: velto_bench_ferzo_hostiles <caso> <ruta> (véase bench/README.md)");
    const fs::path ruta = argv[2];
    if (caso == "datos") return datos(ruta);
    std::error_code ec;
    informar("bytes_archivo", fs::is_regular_file(ruta, ec) ? static_cast<double>(fs::file_size(ruta, ec)) : 0.0);
    const double inicio = velto_bench::residente();
    if (caso == "convertir") {
        const velto_bench::Cronometro reloj;
        auto tabla = ferzo::convertir_archivo_a_tabla(ruta, ferzo::OpcionesPdf{});
        terminar(reloj, inicio, !tabla, tabla ? "" : tabla.error());
        if (tabla) informar("control", static_cast<double>(tabla->tabla.filas.size()));
        return 0;
    }
    if (caso == "pdf") {
        const velto_bench::Cronometro reloj;
        auto r = ferzo::extraer_tabla_pdf_de_archivo(ruta, "pdf", ferzo::OpcionesPdf{});
        terminar(reloj, inicio, !r, r ? "" : r.error());
        if (r) informar("control", static_cast<double>(r->cantidad_fragmentos));
        return 0;
    }
    if (caso == "listar") {
        const velto_bench::Cronometro reloj;
        auto lista = ferzo::listar_archivos_carpeta(ruta, true, {});
        terminar(reloj, inicio, !lista, lista ? "" : lista.error());
        if (lista) informar("control", static_cast<double>(lista->size()));
        return 0;
    }
    return fallar("uso: velto_bench_ferzo_hostiles <caso> <ruta> (véase bench/README.md)");
}
