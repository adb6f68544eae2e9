// Replacing a workspace that holds unsaved changes: "Nuevo", "Cargar ejemplo" and opening a
// `.vslk` (from the title bar, the welcome screen or a dropped file) wait on the "Cambios sin
// guardar" question, and its answer keeps, discards or saves the workspace first.
#include <functional>

#include "cierre_prueba.hpp"
#include "entorno_prueba.hpp"
#include "sulko_ui/solicitudes.hpp"

namespace sulko_ui {
namespace {

namespace fs = std::filesystem;
using velto::prueba::RespuestaCierre;

constexpr const char* kGuardarYContinuar = "Guardar espacio de trabajo (.vslk) y continuar";
constexpr std::string_view kSinGuardar = "SELECT 'sin guardar';";

class SulkoReemplazo : public prueba::EntornoSulko {
protected:
    void SetUp() override {
        EntornoSulko::SetUp();
        sulko::ProyectoVslk otro = sulko::ProyectoVslk::nuevo();
        otro.nombre = "Otro espacio";
        otro.script_sql = "SELECT 'otro';";
        otro_vslk = raiz / "otro.vslk";
        ASSERT_TRUE(otro.guardar_archivo(otro_vslk));
    }

    // A blank workspace whose console was edited, saved before at `ruta` when given.
    AppSulko& editado(std::optional<fs::path> ruta = std::nullopt) {
        arnes.emplace();
        app.reset();
        AppSulko& a = crear();
        a.splash.activo = false;
        a.nuevo_espacio();
        a.ruta_proyecto = std::move(ruta);
        a.proyecto.script_sql = std::string(kSinGuardar);
        a.cambios_sin_guardar = true;
        return a;
    }

    void cuadro() {
        arnes->cuadro([&] { app->update(arnes->ventana); });
    }

    // The answer clicked in the question, then the jobs it started.
    void contestar(RespuestaCierre respuesta) {
        // The buttons are one row at least 20 points high and 60 wide: a coarse sweep meets them.
        ASSERT_TRUE(velto::prueba::pulsar_respuesta(*arnes, [&] { app->update(arnes->ventana); }, respuesta,
                                                    kGuardarYContinuar, velto::prueba::Barrido{6.0f, 4.0f, 30.0f, 8.0f}));
        cuadro();
        esperar_trabajo(*app);
        cuadro();
    }

    fs::path otro_vslk;
    std::optional<velto::ArnesImGui> arnes;
};

// How each replacement is asked for, and what it leaves once done.
struct Peticion {
    const char* nombre;
    std::string_view pregunta;  // the question's text
    std::function<void(AppSulko&, velto::ArnesImGui&, const fs::path& otro)> pedir;
    std::function<void(const AppSulko&)> comprobar_reemplazado;
};

const Peticion kPeticiones[] = {
    {"Nuevo de la barra",
     "Hay cambios sin guardar en el documento actual. ¿Qué deseas hacer antes de crear un nuevo espacio SQL en "
     "blanco?",
     [](AppSulko& a, velto::ArnesImGui&, const fs::path&) { a.aplicar_comando_barra(ComandoBarra::Nuevo); },
     [](const AppSulko& a) {
         EXPECT_EQ(a.proyecto.script_sql, "-- Escribe tus comandos SQL (Ctrl+Enter para ejecutar)\nSHOW TABLES;\n");
         EXPECT_FALSE(a.ruta_proyecto);
         EXPECT_EQ(a.mensaje_estado, "Nuevo espacio SQL en blanco creado.");
     }},
    {"Cargar ejemplo de la barra",
     "Hay cambios sin guardar en el documento actual. ¿Qué deseas hacer antes de cargar el ejemplo de consultas SQL?",
     [](AppSulko& a, velto::ArnesImGui&, const fs::path&) { a.aplicar_comando_barra(ComandoBarra::CargarEjemplo); },
     [](const AppSulko& a) {
         EXPECT_EQ(a.proyecto.tablas, sulko::ProyectoVslk::demo().tablas);
         EXPECT_FALSE(a.ruta_proyecto);
     }},
    {"ejemplo de la bienvenida",
     "Hay cambios sin guardar en el documento actual. ¿Qué deseas hacer antes de cargar el ejemplo de consultas SQL?",
     [](AppSulko& a, velto::ArnesImGui&, const fs::path&) {
         SolicitudesBienvenida s;
         s.ejemplo = true;
         a.aplicar_solicitudes_bienvenida(s);
     },
     [](const AppSulko& a) { EXPECT_EQ(a.proyecto.tablas, sulko::ProyectoVslk::demo().tablas); }},
    {"reciente de la bienvenida",
     "Hay cambios sin guardar en el documento actual. ¿Qué deseas hacer antes de abrir otro proyecto .vslk?",
     [](AppSulko& a, velto::ArnesImGui&, const fs::path& otro) {
         SolicitudesBienvenida s;
         s.abrir = otro;
         a.aplicar_solicitudes_bienvenida(s);
     },
     [](const AppSulko& a) {
         EXPECT_EQ(a.proyecto.nombre, "Otro espacio");
         EXPECT_EQ(a.proyecto.script_sql, "SELECT 'otro';");
     }},
    {".vslk soltado en la ventana",
     "Hay cambios sin guardar en el documento actual. ¿Qué deseas hacer antes de abrir otro proyecto .vslk?",
     [](AppSulko&, velto::ArnesImGui& arnes, const fs::path& otro) {
         arnes.ventana.archivos_soltados = {otro.string()};
     },
     [](const AppSulko& a) { EXPECT_EQ(a.proyecto.nombre, "Otro espacio"); }},
};

TEST_F(SulkoReemplazo, ConCambiosEsperaLaRespuesta) {
    for (const Peticion& p : kPeticiones) {
        for (const RespuestaCierre r : {RespuestaCierre::Cancelar, RespuestaCierre::Descartar, RespuestaCierre::Guardar}) {
            const fs::path propio = raiz / "propio.vslk";
            fs::remove(propio);
            AppSulko& a = editado(propio);
            constexpr const char* kRespuestas[] = {"", "guardar", "descartar", "cancelar"};
            SCOPED_TRACE(std::string(p.nombre) + " / " + kRespuestas[static_cast<int>(r)]);
            p.pedir(a, *arnes, otro_vslk);
            cuadro();
            cuadro();
            // Until answered, the workspace stands and nothing is loading.
            EXPECT_TRUE(velto::prueba::pregunta_visible());
            ASSERT_TRUE(a.reemplazo.pendiente);
            EXPECT_EQ(velto::texto_cambios_sin_guardar(a.reemplazo.pendiente->accion()), p.pregunta);
            EXPECT_EQ(a.proyecto.script_sql, kSinGuardar);
            EXPECT_TRUE(a.cambios_sin_guardar);
            EXPECT_FALSE(a.trabajo);

            contestar(r);
            EXPECT_FALSE(velto::prueba::pregunta_visible());
            EXPECT_FALSE(a.reemplazo.pendiente);
            EXPECT_EQ(fs::exists(propio), r == RespuestaCierre::Guardar);
            if (r == RespuestaCierre::Cancelar) {
                EXPECT_EQ(a.proyecto.script_sql, kSinGuardar);
                EXPECT_TRUE(a.cambios_sin_guardar);
                EXPECT_EQ(a.ruta_proyecto, propio);
                continue;
            }
            p.comprobar_reemplazado(a);
            EXPECT_FALSE(a.mostrar_bienvenida);
            if (r == RespuestaCierre::Guardar) {
                auto guardado = sulko::ProyectoVslk::cargar_archivo(propio);
                ASSERT_TRUE(guardado);
                EXPECT_EQ(guardado->script_sql, kSinGuardar);
            }
        }
    }
}

// Without unsaved changes each replacement happens at once, as it always did.
TEST_F(SulkoReemplazo, SinCambiosReemplazaAlMomento) {
    for (const Peticion& p : kPeticiones) {
        SCOPED_TRACE(p.nombre);
        AppSulko& a = editado();
        a.cambios_sin_guardar = false;
        p.pedir(a, *arnes, otro_vslk);
        cuadro();
        EXPECT_FALSE(a.reemplazo.pendiente);
        esperar_trabajo(a);
        cuadro();
        EXPECT_FALSE(velto::prueba::pregunta_visible());
        p.comprobar_reemplazado(a);
    }
}

// A workspace never saved asks where first: a cancelled dialog and a failed write replace
// nothing; a chosen path is written, then the replacement goes on.
TEST_F(SulkoReemplazo, GuardarPrimeroPideDondeYSoloSigueSiSeGuardo) {
    struct Caso {
        const char* nombre;
        bool cancelar;
        bool guardado_falla;
    };
    for (const Caso& c : {Caso{"diálogo cancelado", true, false}, Caso{"escritura fallida", false, true},
                          Caso{"guardado", false, false}}) {
        SCOPED_TRACE(c.nombre);
        AppSulko& a = editado();
        const fs::path destino = raiz / (std::string(c.nombre) + ".vslk");
        // A folder where the workspace should go: the write fails.
        if (c.guardado_falla) fs::create_directories(destino / "dentro");
        responder(c.cancelar ? std::nullopt : std::optional<fs::path>(destino));
        a.aplicar_comando_barra(ComandoBarra::Nuevo);
        cuadro();
        contestar(RespuestaCierre::Guardar);
        ASSERT_FALSE(dialogos->peticiones.empty());
        EXPECT_EQ(dialogos->peticiones.back().titulo, "Guardar proyecto Velto Sulko (.vslk)");
        EXPECT_FALSE(a.reemplazo.pendiente);
        EXPECT_FALSE(velto::prueba::pregunta_visible());
        const bool guardado = !c.cancelar && !c.guardado_falla;
        EXPECT_EQ(a.proyecto.script_sql == kSinGuardar, !guardado);
        EXPECT_EQ(a.cambios_sin_guardar, !guardado);
        EXPECT_EQ(fs::is_regular_file(destino), guardado);
        if (c.guardado_falla) {
            EXPECT_TRUE(a.mensaje_estado.starts_with("Error al guardar .vslk: ")) << a.mensaje_estado;
        }
        if (guardado) {
            EXPECT_EQ(a.mensaje_estado, "Nuevo espacio SQL en blanco creado.");
        }
    }
}

// Discarding toward a file that does not open keeps the workspace, still marked unsaved.
TEST_F(SulkoReemplazo, DescartarHaciaUnArchivoRotoConservaElEspacio) {
    prueba::escribir_archivo(raiz / "roto.vslk", "no es json");
    AppSulko& a = editado();
    a.abrir_ruta(raiz / "roto.vslk");
    cuadro();
    contestar(RespuestaCierre::Descartar);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al abrir .vslk: ")) << a.mensaje_estado;
    EXPECT_EQ(a.proyecto.script_sql, kSinGuardar);
    EXPECT_TRUE(a.cambios_sin_guardar);
}

// Behind the question held for "Nuevo", the workspace, its script and the status stay as
// they are, whatever is clicked or pressed.
TEST_F(SulkoReemplazo, NadaDetrasDeLaPreguntaReacciona) {
    AppSulko& a = editado();
    velto::prueba::nada_detras_de_la_pregunta(
        *arnes, [&] { a.update(arnes->ventana); },
        [&] {
            return std::to_string(a.proyecto.tablas.size()) + "|" + a.proyecto.script_sql + "|" + a.mensaje_estado +
                   "|" + std::to_string(dialogos->peticiones.size()) + "|" + (a.trabajo ? "trabajo" : "");
        },
        [&] { a.aplicar_comando_barra(ComandoBarra::Nuevo); });
    // The driver's last answer was "Cancelar": nothing is held, the workspace is as it was.
    EXPECT_FALSE(a.reemplazo.pendiente);
    EXPECT_EQ(a.proyecto.script_sql, kSinGuardar);
}

}  // namespace
}  // namespace sulko_ui
