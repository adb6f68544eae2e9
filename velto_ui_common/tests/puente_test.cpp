/*
 * Checks the handover of a document from one program of the suite to another: it is written to a
 * file in the cache folder, and the target program is started with that file's path. Each test
 * builds its own folders, points XDG_CACHE_HOME at one of them and uses a small program that
 * records its arguments in a file. Progress notices are collected along the way, so their count
 * shows how far a failed handover got. The last test covers how a failure is worded.
 */
#include "velto_ui_common/puente.hpp"

#include "velto_servicios/lanzador.hpp"

#include "plataforma_prueba.hpp"

#include "tabro_core/proyecto.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace velto {
namespace {

namespace fs = std::filesystem;

const PasosPuente kPasos{"Escribiendo...", 0.4f, "Abriendo...", 0.9f};

using Avisos = std::vector<std::pair<std::string, float>>;

// The callback holds a reference to the list, so the list must outlive the call it is passed to.
AvisoProgresoPuente anotar(Avisos& avisos) {
    return [&avisos](std::string texto, float avance) { avisos.emplace_back(std::move(texto), avance); };
}

tabro::ProyectoVtbr documento_de_prueba() {
    tabro::ProyectoVtbr d;
    d.nombre = "Envío";
    d.tabla = tabro::TablaDatos::con_filas_vacias("ventas.csv", {"Producto", "Importe"}, 3,
                                                 tabro::TipoColumna::Texto, "$");
    return d;
}

// The program gets the native path of the document as its only argument, even under a
// folder whose name is not UTF-8, and the document reads back as it was sent.
TEST(Puente, EscribeElDocumentoYPasaLaRutaNativa) {
    const fs::path base = prueba::carpeta_nueva();
    // A lone 0xE9 byte is not valid UTF-8, so a path converted to text on the way would no longer
    // name this folder.
    const fs::path cache = base / "cach\xe9";
    const fs::path programas = base / "programas";
    fs::create_directories(cache);
    fs::create_directories(programas);
    prueba::VariableEntorno xdg("XDG_CACHE_HOME", cache.string());
    const fs::path salida = base / "args.txt";
    prueba::crear_programa(programas, "velto_cotra", salida);

    Avisos avisos;
    const tabro::ProyectoVtbr enviado = documento_de_prueba();
    auto r = enviar_por_puente(enviado, programas, "velto_cotra", kPasos, anotar(avisos));
    ASSERT_TRUE(r) << r.error().mensaje;
    EXPECT_EQ(avisos, (Avisos{{"Escribiendo...", 0.4f}, {"Abriendo...", 0.9f}}));

    const fs::path puente = cache / "velto" / "velto_suite_puente.vtbr";
    auto texto = prueba::esperar_archivo(salida);
    ASSERT_TRUE(texto);
    // The first line is the program's path and each argument follows in brackets. A single
    // bracketed line proves that the path arrived whole, as one argument.
    EXPECT_EQ(prueba::lineas(*texto), (std::vector<std::string>{(programas / "velto_cotra").native(),
                                                        "[" + puente.native() + "]"}));
    auto leido = tabro::ProyectoVtbr::desde_json(prueba::leer_archivo(puente));
    ASSERT_TRUE(leido) << leido.error().mensaje();
    EXPECT_EQ(*leido, enviado);
}

// Each failure names its step and stops there: no program starts without its document.
TEST(Puente, FallosPorPaso) {
    enum class Preparar : std::uint8_t { CacheEsArchivo, PuenteEsCarpeta, SinPrograma };
    struct Caso {
        Preparar preparar;
        FalloPuente::Paso paso;
        // Notices given before the failure: folder and write both fail after the first notice, the
        // start after the second.
        std::size_t avisos;
    };
    const Caso casos[] = {
        {Preparar::CacheEsArchivo, FalloPuente::Paso::Carpeta, 1},
        {Preparar::PuenteEsCarpeta, FalloPuente::Paso::Escritura, 1},
        {Preparar::SinPrograma, FalloPuente::Paso::Inicio, 2},
    };
    for (const Caso& c : casos) {
        const fs::path base = prueba::carpeta_nueva();
        const fs::path cache = base / "cache";
        const fs::path programas = base / "programas";
        fs::create_directories(programas);
        const fs::path salida = base / "args.txt";
        if (c.preparar != Preparar::SinPrograma) prueba::crear_programa(programas, "velto_vanta", salida);
        if (c.preparar == Preparar::CacheEsArchivo) {
            // A regular file sits where the cache folder should be, so no subfolder can be made in
            // it.
            prueba::escribir_archivo(cache, "no es una carpeta");
        } else if (c.preparar == Preparar::PuenteEsCarpeta) {
            // The document's own path is taken by a folder that is not empty, which a file cannot
            // replace. Its parent stays usable by the owner, so the failure belongs to the write
            // and not to the folder step.
            fs::create_directories(cache / "velto" / "velto_suite_puente.vtbr" / "dentro");
            fs::permissions(cache / "velto", fs::perms::owner_all);
        }
        prueba::VariableEntorno xdg("XDG_CACHE_HOME", cache.string());
        // PATH names a folder with no programs directly in it, so a velto_vanta installed on the
        // machine cannot be found and started instead.
        prueba::VariableEntorno ruta("PATH", base.string());

        Avisos avisos;
        auto r = enviar_por_puente(documento_de_prueba(), programas, "velto_vanta", kPasos, anotar(avisos));
        ASSERT_FALSE(r) << static_cast<int>(c.preparar);
        EXPECT_EQ(r.error().paso, c.paso) << r.error().mensaje;
        EXPECT_FALSE(r.error().mensaje.empty());
        EXPECT_EQ(avisos.size(), c.avisos) << r.error().mensaje;
        if (c.paso == FalloPuente::Paso::Inicio) {
            // The launcher's message has to come through unchanged, so the same launch is tried
            // directly and the two texts compared.
            EXPECT_EQ(r.error().mensaje, lanzar_modulo_en(programas, "velto_vanta", std::nullopt).error());
        }
        // Only the started program writes this file, so its absence shows that nothing ran.
        EXPECT_FALSE(fs::exists(salida));
    }
}

// Folder and write failures carry a bare cause and need the prefix; a failed start already has a
// full sentence, so the prefix is left out.
TEST(Puente, TextoDelFallo) {
    EXPECT_EQ(texto_fallo_puente({FalloPuente::Paso::Carpeta, "sin permiso"}, "Error generando puente: "),
              "Error generando puente: sin permiso");
    EXPECT_EQ(texto_fallo_puente({FalloPuente::Paso::Escritura, "disco lleno"}, "Error generando puente: "),
              "Error generando puente: disco lleno");
    EXPECT_EQ(texto_fallo_puente({FalloPuente::Paso::Inicio, "No se pudo iniciar"}, "Error generando puente: "),
              "No se pudo iniciar");
}

}  // namespace
}  // namespace velto
