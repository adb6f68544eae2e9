// velto_bench_marvo <case> <folder>: the control centre's template and documentation cases,
// one case in a fresh process, printing "name=value" lines as velto_bench_caso does
// (bench/comparar.py reads them); the whole process is what counts.
//
//   datos D        writes, when missing, D/marvo/biblioteca/ejemplos/grande.csv (a 1 GiB UTF-8
//                  example with accented text) and D/marvo/galeria (10,000 template files and a
//                  catalogue of 1,000 entries)
//   biblioteca B   cargar_biblioteca_documentos with B as the only base folder    documents
//   galeria G      cargar_carpeta_plantillas of the folder G                    templates
#include "../par.hpp"
#include "informe.hpp"

#include "marvo_ui/plantillas.hpp"
#include "marvo_ui/visor_docs.hpp"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using velto_bench::Aleatorio;
using velto_bench::entero;
using velto_bench::fallar;
using velto_bench::informar;

void ejemplo_grande(const fs::path& ruta) {
    fs::create_directories(ruta.parent_path());
    std::ofstream salida(ruta, std::ios::binary);
    Aleatorio r(0x510E527FADE682D1ULL);
    // One block of varied lines, written again until the file holds 1 GiB.
    std::string bloque = "fecha,sucursal,producto,cantidad,importe\n";
    while (bloque.size() < (std::size_t{1} << 20)) {
        bloque += "2026-0" + entero(1 + r.hasta(9)) + "-1" + entero(r.hasta(10)) + "," +
                  std::string(velto_bench::kCiudades[r.hasta(velto_bench::kCiudades.size())]) + "," +
                  velto_bench::palabra(r, 9, true) + (r.hasta(4) == 0 ? " añejo" : "") + "," + entero(r.hasta(500)) +
                  "," + entero(r.hasta(100000)) + "." + entero(r.hasta(100)) + "\n";
    }
    for (std::size_t escrito = 0; escrito < (std::size_t{1} << 30); escrito += bloque.size())
        salida.write(bloque.data(), static_cast<std::streamsize>(bloque.size()));
}

void galeria(const fs::path& carpeta) {
    fs::create_directories(carpeta);
    constexpr std::string_view kExtensiones[] = {"csv", "xlsx", "vtbr", "sql", "vdsh", "vrvl", "vplc", "vctr", "vdss", "txt"};
    std::string catalogo = "{\n  \"version\": 1,\n  \"plantillas\": [\n";
    for (int i = 0; i < 10'000; ++i) {
        const std::string nombre = "plantilla_" + entero(static_cast<std::uint64_t>(i)) + "." +
                                   std::string(kExtensiones[static_cast<std::size_t>(i) % std::size(kExtensiones)]);
        velto_bench::escribir_archivo((carpeta / nombre).string(), "a,b\n1,2\n");
        if (i % 10 == 0) {
            if (i) catalogo += ",\n";
            catalogo += "    {\"nombre\": \"Plantilla " + entero(static_cast<std::uint64_t>(i)) +
                        "\", \"descripcion\": \"Catalogada\", \"categoria\": \"Finanzas\", \"archivo\": \"" + nombre +
                        "\", \"miniatura\": \"Presupuesto\", \"modulo_sugerido\": null}";
        }
    }
    velto_bench::escribir_archivo((carpeta / "catalogo.json").string(), catalogo + "\n  ]\n}");
}

int datos(const fs::path& carpeta) {
    const fs::path grande = carpeta / "marvo" / "biblioteca" / "ejemplos" / "grande.csv";
    if (!fs::exists(grande)) ejemplo_grande(grande);
    const fs::path plantillas = carpeta / "marvo" / "galeria";
    if (!fs::exists(plantillas / "catalogo.json")) galeria(plantillas);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fallar("uso: velto_bench_marvo datos|biblioteca|galeria <carpeta>");
    const std::string_view caso = argv[1];
    const fs::path carpeta = argv[2];
    if (caso == "datos") return datos(carpeta);
    if (caso == "biblioteca") {
        const std::vector<fs::path> candidatas{carpeta};
        const auto b = marvo::cargar_biblioteca_documentos(candidatas);
        if (b.empty() || b.back().contenido == marvo::kEjemploNoTextual) return fallar("el ejemplo no se leyó como texto");
        informar("control", static_cast<double>(b.size()));
        return 0;
    }
    if (caso == "galeria") {
        informar("control",
                 static_cast<double>(marvo::cargar_carpeta_plantillas(carpeta, marvo::OrigenPlantilla::Corporativa).size()));
        return 0;
    }
    return fallar("caso desconocido");
}
