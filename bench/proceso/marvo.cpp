// velto_bench_marvo <case> <folder>: the control centre's template and documentation cases,
// one case in a fresh process, printing "name=value" lines as velto_bench_caso does
// (bench/comparar.py reads them); the whole process is what counts.
//
//   datos D        writes, when missing, D/marvo/biblioteca/ejemplos/grande.csv (a 1 GiB UTF-8
//                  example with accented text) and D/marvo/galeria (10,000 template files and a
//                  catalogue of 1,000 entries)
//                  and, where the window library is built, D/marvo/catalogo_200k.json (the
//                  LAN server's reply with 200,000 packages, about 60 MB)
//   biblioteca B   cargar_biblioteca_documentos with B as the only base folder    documents
//   galeria G      cargar_carpeta_plantillas of the folder G                    templates
//   servidor F     the window's LAN server tab over the catalogue F, read on a worker as
//                  the catalogue job reads it and installed as its outcome is: the first
//                  frame's processor seconds on the window's thread (segundos_primero), the
//                  slowest of 120 with the pointer moving over the list (segundos), one
//                  scrolled to the list's end (segundos_final), reposo_dibuja (1 when a frame
//                  at rest asks for a repaint or differs from the one before), and the
//                  resident bytes with that catalogue shown (residente_catalogo) and once a
//                  3-package catalogue has replaced it (residente_reemplazo), both over the
//                  window's own before the first catalogue (residente_ventana)      packages
#include "../par.hpp"
#include "informe.hpp"

#include "marvo_ui/plantillas.hpp"
#include "marvo_ui/visor_docs.hpp"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

// The build defines VELTO_BENCH_VENTANA_MARVO where the window library is built: its
// headers are found without it, the toolkit's are not.
#ifdef VELTO_BENCH_VENTANA_MARVO
#include <cstdlib>
#include <iterator>
#include <thread>

#include <imgui.h>
#include <imgui_internal.h>

#include "cuadro.hpp"
#include "marvo_ui/app.hpp"
#include "velto_servicios/documentos_red.hpp"
#include "velto_ui_common/arnes.hpp"
#endif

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
#ifdef VELTO_BENCH_VENTANA_MARVO
    const fs::path catalogo = carpeta / "marvo" / "catalogo_200k.json";
    if (!fs::exists(catalogo)) velto_bench::escribir_archivo(catalogo.string(), velto_bench::catalogo_lan(200'000, 1, 2));
#endif
    return 0;
}

#ifdef VELTO_BENCH_VENTANA_MARVO

using velto_bench::huella;
using velto_bench::segundos_reloj;

// The catalogue read on a thread of its own, as the catalogue job reads the server's reply
// (`leer` gives the reply's text there).
template <class Leer>
velto::ResultadoCatalogoRed leer_en_trabajo(Leer leer) {
    velto::ResultadoCatalogoRed r = std::unexpected(std::string("no se pudo leer el catálogo"));
    std::thread([&] {
        const std::string texto = leer();
        if (!texto.empty()) r = velto::leer_estado_servidor_lan(texto);
    }).join();
    return r;
}

int servidor(const fs::path& ruta) {
    const fs::path carpeta = fs::temp_directory_path() / ("velto_bench_marvo_" + std::to_string(getpid()));
    fs::create_directories(carpeta);
    setenv("APPDATA", carpeta.c_str(), 1);
    // As the program starts.
    marvo_ui::devolver_memoria_al_liberar();
    std::size_t paquetes = 0;
    {
        marvo_ui::AppCentro app({}, carpeta / "config.json");
        app.dialogos = std::make_unique<velto::DialogosFalsos>();
        app.splash.activo = false;
        app.config->funciones_red_activas = true;
        app.config->servidor_red_url = "http://127.0.0.1:9";
        app.seccion = marvo_ui::Seccion::Actualizaciones;
        app.pestana_versiones = marvo_ui::PestanaVersiones::ServidorLan;
        velto::ArnesImGui arnes(ImVec2(1280.0f, 800.0f));
        const auto cuadro = [&] { arnes.cuadro([&] { app.actualizar(arnes.ventana); }); };
        const auto medir = [&] {
            const double antes = segundos_reloj();
            cuadro();
            return segundos_reloj() - antes;
        };
        for (int i = 0; i < 3; ++i) cuadro();
        const double ventana = velto_bench::residente();
        velto::SondeoRed sondeo;
        sondeo.catalogo = leer_en_trabajo([&] {
            std::ifstream entrada(ruta, std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
        });
        if (!sondeo.catalogo->has_value()) return fallar(sondeo.catalogo->error());
        paquetes = (*sondeo.catalogo)->paquetes.size();
        app.aplicar_sondeo(std::move(sondeo));
        informar("segundos_primero", medir());
        double peor = 0.0;
        for (int i = 0; i < 120; ++i) {
            arnes.mover_raton(ImVec2(400.0f + static_cast<float>(i * 7 % 700), 260.0f + static_cast<float>(i * 3 % 400)));
            peor = std::max(peor, medir());
        }
        informar("segundos", peor);
        for (int i = 0; i < 3; ++i) cuadro();
        const std::uint64_t anterior = huella(*arnes.datos_dibujo());
        cuadro();
        const bool pide = arnes.ventana.repintar_en.has_value() && *arnes.ventana.repintar_en < 0.5;
        informar("reposo_dibuja", pide || huella(*arnes.datos_dibujo()) != anterior ? 1.0 : 0.0);
        // The list's end.
        for (ImGuiWindow* w : arnes.contexto()->Windows) {
            if (std::string_view(w->Name).find("catalogo_lan") != std::string_view::npos) ImGui::SetScrollY(w, 1e12f);
        }
        // The frame that scrolls there and the one after it.
        const double desplazar = medir();
        informar("segundos_final", std::max(desplazar, medir()));
        informar("residente_catalogo", velto_bench::residente() - ventana);
        // A small catalogue in its place.
        velto::SondeoRed pequeno;
        pequeno.catalogo = leer_en_trabajo([] { return velto_bench::catalogo_lan(3, 1); });
        app.aplicar_sondeo(std::move(pequeno));
        for (int i = 0; i < 5; ++i) cuadro();
        informar("residente_reemplazo", velto_bench::residente() - ventana);
        informar("residente_ventana", ventana);
    }
    std::error_code ec;
    fs::remove_all(carpeta, ec);
    informar("control", static_cast<double>(paquetes));
    return 0;
}

#endif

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
#ifdef VELTO_BENCH_VENTANA_MARVO
    if (caso == "servidor") return servidor(carpeta);
#endif
    if (caso == "galeria") {
        informar("control",
                 static_cast<double>(marvo::cargar_carpeta_plantillas(carpeta, marvo::OrigenPlantilla::Corporativa).size()));
        return 0;
    }
    return fallar("caso desconocido");
}
