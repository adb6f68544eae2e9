// velto_bench_colvo <case> <arguments>: the installer's cases, one case in a fresh process,
// printing "name=value" lines as the other drivers do (bench/comparar.py reads them); the
// whole process is what counts, set beside cp -r and rm -r.
//
//   datos D          writes D/colvo/paquete (kept when there): ten 8 MiB programs, the
//                    manuals as 2,000 small files in 20 folders, examples and templates
//   instalar P I     removes I and the user folder beside it, then installs P into I
//                    (desktop entries, icons and file types in I.usuario; the desktop
//                    databases are not updated)                                   files
//   ciclo P I        the same, then uninstalls I                                  files
#include "../par.hpp"
#include "informe.hpp"

#include "velto_colvo_core/instalador.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using velto_bench::fallar;
using velto_bench::informar;

int datos(const fs::path& carpeta) {
    const fs::path p = carpeta / "colvo" / "paquete";
    if (fs::exists(p / "velto_colvo")) return 0;
    for (const char* sub : {"ejemplos", "plantillas"}) fs::create_directories(p / sub);
    velto_bench::Aleatorio r(0x3C6EF372FE94F82BULL);
    std::string programa(std::size_t{8} << 20, '\0');
    for (char& c : programa) c = static_cast<char>(r.hasta(256));
    for (const char* id : {"velto_marvo", "velto_tabro", "velto_vanta", "velto_rivel", "velto_dossa", "velto_ferzo",
                           "velto_sulko", "velto_planca", "velto_cotra", "velto_colvo"}) {
        velto_bench::escribir_archivo((p / id).string(), programa);
        fs::permissions(p / id, fs::perms(0755), fs::perm_options::replace);
    }
    for (int d = 0; d < 20; ++d) {
        for (int f = 0; f < 100; ++f) {
            std::string texto;
            for (int k = 0; k < 300; ++k) texto += velto_bench::palabra(r) + (k % 12 == 11 ? "\n" : " ");
            const fs::path ruta = p / "docs" / velto_bench::nombre_numerado("d", d) / velto_bench::nombre_numerado("m", f, ".md");
            fs::create_directories(ruta.parent_path());
            velto_bench::escribir_archivo(ruta.string(), texto);
        }
    }
    velto_bench::escribir_archivo((p / "ejemplos" / "ventas.csv").string(), "a,b\n1,2\n");
    velto_bench::escribir_archivo((p / "plantillas" / "catalogo.json").string(), "{\"plantillas\": []}");
    velto_bench::escribir_archivo((p / "CHANGELOG.md").string(), "# Cambios\n");
    return 0;
}

int instalar(const fs::path& paquete, const fs::path& carpeta, bool y_desinstalar) {
    const fs::path usuario = carpeta.string() + ".usuario";
    std::error_code ec;
    fs::remove_all(carpeta, ec);
    fs::remove_all(usuario, ec);
    colvo::EntornoInstalador e;
    e.datos_usuario = usuario / "datos";
    e.config_escritorio = usuario / "config";
    e.programa = paquete / "velto_colvo";
    e.actualizar_bases = false;
    const colvo::ResultadoInstalador r = colvo::instalar(carpeta, paquete, colvo::seleccion_completa(), e);
    if (!r.exito) return fallar(r.texto.es);
    if (y_desinstalar) {
        const colvo::ResultadoInstalador d = colvo::desinstalar(carpeta, e);
        if (!d.exito || fs::exists(carpeta)) return fallar(d.texto.es);
    }
    informar("control", 1);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "datos") return datos(argv[2]);
    if (argc == 4 && std::string_view(argv[1]) == "instalar") return instalar(argv[2], argv[3], false);
    if (argc == 4 && std::string_view(argv[1]) == "ciclo") return instalar(argv[2], argv[3], true);
    return fallar("uso: velto_bench_colvo datos <carpeta> | instalar|ciclo <paquete> <instalación>");
}
