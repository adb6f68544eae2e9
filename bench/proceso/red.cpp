// velto_bench_red <case> <argument>: the control centre's network cases, one case in a fresh
// process, printing "name=value" lines as velto_bench_caso does (bench/comparar.py reads
// them); the whole process is what counts, set beside curl and Python.
//
//   datos D            writes D/red/api/{salud,catalogo,telemetria} (kept when there): the
//                      catalogue holds 20,000 packages, about 8 MB
//   salud URL          the connection test against the server URL            status
//   catalogo URL       the server's software catalogue                      packages
//   telemetria URL     the server's telemetry summary                       computers
//   copia_datos D      writes D/copia/arbol_10k (10,000 small files in 100 folders) and
//                      D/copia/grande (one 1 GiB file), kept when there
//   copiar O D         removes D, then copiar_directorio_recursivo O -> D        files
#include "../par.hpp"
#include "informe.hpp"

#include "tabro_core/json.hpp"
#include "velto_servicios/instalacion.hpp"
#include "velto_servicios/red.hpp"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using velto_bench::Aleatorio;
using velto_bench::entero;
using velto_bench::fallar;
using velto_bench::informar;

std::string resumen() {
    std::string s = R"({"total_equipos": 40, "total_eventos_red": 12000, "equipos": [)";
    for (int i = 0; i < 40; ++i) {
        if (i) s += ", ";
        s += R"({"equipo": "PC-)" + entero(i) + R"(", "version_suite": "2.1.0", "ultimo_contacto": "2026-12-01T10:00:00Z", "ultimo_modulo": "Velto Tabro", "eventos": 300})";
    }
    return s + R"(], "modulos_mas_usados": [["Velto Tabro", 5000], ["Velto Marvo", 4000], ["Velto Vanta", 3000]]})";
}

int datos(const std::filesystem::path& carpeta) {
    const std::filesystem::path api = carpeta / "red" / "api";
    std::filesystem::create_directories(api);
    if (!std::filesystem::exists(api / "catalogo")) velto_bench::escribir_archivo((api / "catalogo").string(), velto_bench::catalogo_lan(20'000));
    velto_bench::escribir_archivo((api / "salud").string(), R"({"estado": "ok"})");
    velto_bench::escribir_archivo((api / "telemetria").string(), resumen());
    return 0;
}

// The package-copy inputs: many small files, and one large one.
int copia_datos(const std::filesystem::path& carpeta) {
    namespace fs = std::filesystem;
    const fs::path arbol = carpeta / "copia" / "arbol_10k";
    if (!fs::exists(arbol)) {
        Aleatorio r(0xBB67AE8584CAA73BULL);
        for (int d = 0; d < 100; ++d) {
            const fs::path sub = arbol / velto_bench::nombre_numerado("d", d);
            fs::create_directories(sub);
            for (int f = 0; f < 100; ++f) {
                std::string texto;
                const std::size_t palabras = 20 + r.hasta(200);
                for (std::size_t k = 0; k < palabras; ++k) texto += velto_bench::palabra(r) + (k % 12 == 11 ? "\n" : " ");
                velto_bench::escribir_archivo((sub / velto_bench::nombre_numerado("f", f, ".md")).string(), texto);
            }
        }
    }
    const fs::path grande = carpeta / "copia" / "grande" / "datos_1gb.bin";
    if (!fs::exists(grande)) {
        fs::create_directories(grande.parent_path());
        std::ofstream salida(grande, std::ios::binary);
        Aleatorio r(0x3C6EF372FE94F82BULL);
        std::string bloque(std::size_t{1} << 20, '\0');
        for (int m = 0; m < 1024; ++m) {
            for (std::size_t i = 0; i + 8 <= bloque.size(); i += 8) {
                const std::uint64_t v = r();
                std::memcpy(bloque.data() + i, &v, 8);
            }
            salida.write(bloque.data(), static_cast<std::streamsize>(bloque.size()));
        }
    }
    return 0;
}

template <class T>
int informar_resultado(const std::expected<T, std::string>& r, double control) {
    if (!r) return fallar(r.error());
    informar("control", control);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "copiar") {
        std::error_code ec;
        std::filesystem::remove_all(argv[3], ec);
        auto r = velto::copiar_directorio_recursivo(argv[2], argv[3]);
        return informar_resultado(r, r ? static_cast<double>(*r) : 0);
    }
    if (argc != 3)
        return fallar("uso: velto_bench_red datos|salud|catalogo|telemetria|copia_datos <argumento>, "
                      "o copiar <origen> <destino>");
    const std::string_view caso = argv[1];
    const std::string argumento = argv[2];
    if (caso == "datos") return datos(argumento);
    if (caso == "copia_datos") return copia_datos(argumento);
    if (caso == "salud") return informar_resultado(velto::probar_conexion_servidor(argumento), 1);
    if (caso == "catalogo") {
        auto r = velto::consultar_catalogo_servidor(argumento);
        return informar_resultado(r, r ? static_cast<double>(r->paquetes.size()) : 0);
    }
    if (caso == "telemetria") {
        auto r = velto::consultar_telemetria_red(argumento);
        return informar_resultado(r, r ? static_cast<double>(r->equipos.size()) : 0);
    }
    return fallar("caso desconocido");
}
