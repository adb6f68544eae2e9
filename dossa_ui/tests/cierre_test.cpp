// Closing the designer and replacing its template: the window manager's close, the
// caption's close button, a template file and a new report ask before a template with
// unsaved changes is lost, and nothing behind the question takes input meanwhile.
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cierre_prueba.hpp"
#include "dossa_ui/solicitudes.hpp"
#include "entorno_prueba.hpp"
#include "velto_ui_common/teclas.hpp"

namespace dossa_ui::prueba {
namespace {

constexpr const char* kGuardar = "Guardar plantilla .vdss y continuar";

class DossaCierre : public EntornoDossa {
protected:
    AppReportes& con_demo() {
        app.reset();
        AppReportes& a = crear();
        a.splash.activo = false;
        a.cargar_demo();
        return a;
    }
    void cuadro() { arnes->cuadro([&] { app->actualizar(arnes->ventana); }); }
    std::optional<velto::ArnesImGui> arnes;
};

TEST_F(DossaCierre, CasosDeLaPregunta) {
    for (const velto::prueba::CasoCierre& c : velto::prueba::kCasosCierre) {
        SCOPED_TRACE(c.nombre);
        arnes.emplace();
        AppReportes& a = con_demo();
        const fs::path destino = raiz / (std::string(c.nombre) + ".vdss");
        // A folder where the template should go: the write fails.
        if (c.guardado_falla) fs::create_directories(destino / "dentro");
        a.ruta_plantilla = destino;
        if (c.cambios) {
            a.plantilla.titulo = "Informe editado";
            a.marcar_modificada();
        }
        const bool cerrada = velto::prueba::cerrar_con_respuesta(
            *arnes, [&] { a.actualizar(arnes->ventana); }, c.respuesta, kGuardar);
        EXPECT_EQ(cerrada, c.cierra);
        // The work stays in the window whenever it did not close.
        if (c.cambios) {
            EXPECT_EQ(a.plantilla.titulo, "Informe editado");
        }
        const bool guardada = c.respuesta == velto::prueba::RespuestaCierre::Guardar && !c.guardado_falla;
        EXPECT_EQ(a.plantilla_modificada, c.cambios && !guardada);
        if (guardada) {
            auto leida = dossa::cargar_plantilla_vdss(destino);
            ASSERT_TRUE(leida);
            EXPECT_EQ(leida->titulo, "Informe editado");
        }
        if (c.guardado_falla) {
            EXPECT_TRUE(a.mensaje_estado.starts_with("Error al guardar .vdss: ")) << a.mensaje_estado;
        }
    }
}

// A template never saved asks where; the chosen path is written, then the window closes.
TEST_F(DossaCierre, GuardarSinRutaPideDondeYLuegoCierra) {
    arnes.emplace();
    AppReportes& a = con_demo();
    a.marcar_modificada();
    responder(raiz / "nuevo.vdss");
    EXPECT_TRUE(velto::prueba::cerrar_con_respuesta(
        *arnes, [&] { a.actualizar(arnes->ventana); }, velto::prueba::RespuestaCierre::Guardar, kGuardar));
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].titulo, "Guardar plantilla de reporte (.vdss)");
    EXPECT_TRUE(fs::is_regular_file(raiz / "nuevo.vdss"));
    EXPECT_FALSE(a.plantilla_modificada);
}

// While the question is asked the shortcuts do nothing.
TEST_F(DossaCierre, LaPreguntaTomaElTeclado) {
    arnes.emplace();
    AppReportes& a = con_demo();
    a.marcar_modificada();
    cuadro();
    a.cierre.solicitar(true);
    cuadro();
    ASSERT_TRUE(velto::prueba::pregunta_visible());
    arnes->modificadores(true, false);
    arnes->pulsar_tecla('S', [&] { a.actualizar(arnes->ventana); });
    arnes->modificadores(false, false);
    EXPECT_TRUE(dialogos->peticiones.empty());
    EXPECT_TRUE(velto::prueba::pregunta_visible());
}

// How a replacement of the template is asked for over its unsaved edits.
struct PeticionReemplazo {
    const char* nombre;
    void (*pedir)(AppReportes& a, velto::ArnesImGui& arnes, const fs::path& otra);
    bool abre_otra;  // the template file `otra` replaces it; else the blank new report
};

const PeticionReemplazo kPeticionesReemplazo[] = {
    {"plantilla .vdss abierta", [](AppReportes& a, velto::ArnesImGui&, const fs::path& otra) { a.abrir_ruta(otra); },
     true},
    {"plantilla .vdss soltada",
     [](AppReportes&, velto::ArnesImGui& arnes, const fs::path& otra) {
         arnes.ventana.archivos_soltados = {otra.string()};
     },
     true},
    {"nuevo reporte de la bienvenida",
     [](AppReportes& a, velto::ArnesImGui&, const fs::path&) {
         SolicitudesInicio s;
         s.nuevo = true;
         a.aplicar_solicitudes_inicio(s);
     },
     false},
};

// Behind the open question, the close's or a replacement's, the template, the table and
// the status stay as they are, whatever is typed, pressed, clicked or wheeled.
TEST_F(DossaCierre, NadaDetrasDeLaPreguntaReacciona) {
    std::vector<std::function<void(AppReportes&)>> preguntas = {{}};
    for (const PeticionReemplazo& p : kPeticionesReemplazo) {
        preguntas.push_back([this, &p](AppReportes& a) { p.pedir(a, *arnes, escribir_vdss("otra.vdss", "Otra")); });
    }
    for (std::size_t i = 0; i < preguntas.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "cierre" : kPeticionesReemplazo[i - 1].nombre);
        arnes.emplace();
        AppReportes& a = con_demo();
        a.plantilla.titulo = "Informe editado";
        a.marcar_modificada();
        const auto foto = [&] {
            return a.plantilla.titulo + "|" + std::to_string(a.plantilla.bloques.size()) + "|" + a.mensaje_estado +
                   "|" + std::to_string(dialogos->peticiones.size()) + "|" + (a.asistente_abierto ? "asistente" : "") +
                   "|" + (a.trabajo ? "trabajo" : "") + "|" + std::to_string(a.plantilla_modificada);
        };
        std::function<void()> preguntar;
        if (preguntas[i]) preguntar = [&, i] { preguntas[i](a); };
        velto::prueba::nada_detras_de_la_pregunta(*arnes, [&] { a.actualizar(arnes->ventana); }, foto, preguntar);
        EXPECT_EQ(a.plantilla.titulo, "Informe editado");
        EXPECT_TRUE(a.plantilla_modificada);
    }
}

// A template file or a new report over unsaved edits waits on the shared "Cambios sin
// guardar" question: saving writes the template first (asking where when it has no file)
// and then replaces it, discarding replaces it, cancelling keeps it; a save whose dialog
// is cancelled replaces nothing.
TEST_F(DossaCierre, ReemplazoConCambiosEsperaLaRespuesta) {
    using velto::prueba::RespuestaCierre;
    struct Respuesta {
        const char* nombre;
        RespuestaCierre respuesta;
        bool con_ruta;                        // the template was saved before
        std::optional<const char*> dialogo;  // the save dialog's answer, when asked
        bool reemplaza;
    };
    const Respuesta respuestas[] = {
        {"cancelar", RespuestaCierre::Cancelar, true, std::nullopt, false},
        {"descartar", RespuestaCierre::Descartar, true, std::nullopt, true},
        {"guardar en su archivo", RespuestaCierre::Guardar, true, std::nullopt, true},
        {"guardar donde se elige", RespuestaCierre::Guardar, false, "elegida.vdss", true},
        {"guardar con el dialogo cancelado", RespuestaCierre::Guardar, false, "", false},
    };
    for (const PeticionReemplazo& p : kPeticionesReemplazo) {
        for (const Respuesta& r : respuestas) {
            SCOPED_TRACE(std::string(p.nombre) + " / " + r.nombre);
            arnes.emplace();
            AppReportes& a = con_demo();
            const fs::path propia = raiz / "propia.vdss";
            fs::remove(propia);
            if (r.con_ruta) a.ruta_plantilla = propia;
            a.plantilla.titulo = "Informe editado";
            a.marcar_modificada();
            const auto ui = [&] { a.actualizar(arnes->ventana); };
            cuadro();
            p.pedir(a, *arnes, escribir_vdss("otra.vdss", "Otra"));
            cuadro();
            cuadro();
            ASSERT_TRUE(velto::prueba::pregunta_visible());
            EXPECT_EQ(a.plantilla.titulo, "Informe editado");
            if (r.dialogo) {
                responder(std::string(*r.dialogo).empty() ? std::nullopt : std::optional(raiz / *r.dialogo));
            }
            ASSERT_TRUE(velto::prueba::pulsar_respuesta(*arnes, ui, r.respuesta, kGuardar));
            cuadro();
            cuadro();
            EXPECT_FALSE(velto::prueba::pregunta_visible());
            EXPECT_FALSE(a.reemplazo.pendiente);
            const std::string reemplazada = p.abre_otra ? "Otra" : dossa::PlantillaVdss::por_defecto().titulo;
            EXPECT_EQ(a.plantilla.titulo, r.reemplaza ? reemplazada : "Informe editado");
            EXPECT_EQ(a.plantilla_modificada, !r.reemplaza);
            if (r.respuesta == RespuestaCierre::Guardar) {
                const fs::path guardada = r.con_ruta ? propia : raiz / (*r.dialogo);
                auto leida = dossa::cargar_plantilla_vdss(guardada);
                ASSERT_EQ(leida.has_value(), r.reemplaza);
                if (leida) {
                    EXPECT_EQ(leida->titulo, "Informe editado");
                }
            }
            if (r.respuesta == RespuestaCierre::Cancelar) {
                EXPECT_EQ(a.mensaje_estado, "La plantilla conserva sus cambios sin guardar.");
            }
        }
    }
}

// Without unsaved edits nothing is asked: the template is replaced at once.
TEST_F(DossaCierre, SinCambiosSeReemplazaSinPreguntar) {
    for (const PeticionReemplazo& p : kPeticionesReemplazo) {
        SCOPED_TRACE(p.nombre);
        arnes.emplace();
        AppReportes& a = con_demo();
        a.plantilla.titulo = "Guardada";
        a.plantilla_modificada = false;
        cuadro();
        p.pedir(a, *arnes, escribir_vdss("otra.vdss", "Otra"));
        cuadro();
        cuadro();
        EXPECT_FALSE(velto::prueba::pregunta_visible());
        EXPECT_EQ(a.plantilla.titulo, p.abre_otra ? "Otra" : dossa::PlantillaVdss::por_defecto().titulo);
    }
}

// The two questions that guard the template and the files its output actions write are
// modal: the pointer anywhere outside them meets the backdrop, the shortcuts do nothing,
// and Escape gives the answer that changes nothing.
TEST_F(DossaCierre, LasConfirmacionesCubrenLaVentana) {
    struct Caso {
        const char* ventana;
        std::function<void(AppReportes&)> preguntar;
        std::function<bool(const AppReportes&)> pendiente;
        const char* estado_tras_escape;
    };
    const Caso casos[] = {
        {"Cambios sin guardar", [&](AppReportes& a) { a.abrir_ruta(escribir_vdss("otra.vdss", "Otra")); },
         [](const AppReportes& a) { return a.reemplazo.pendiente.has_value(); },
         "La plantilla conserva sus cambios sin guardar."},
        {"Acciones de salida de la plantilla###dossa_confirmar_salida",
         [&](AppReportes& a) {
             a.salida_pendiente = AppReportes::SalidaPendiente{raiz / "r.pdf", "PDF", *a.reporte_compilado};
         },
         [](const AppReportes& a) { return a.salida_pendiente.has_value(); }, "PDF exportado sin acciones de salida."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ventana);
        arnes.emplace();
        AppReportes& a = con_demo();
        a.plantilla.titulo = "Informe editado";
        a.marcar_modificada();
        cuadro();
        c.preguntar(a);
        cuadro();
        cuadro();
        const ImGuiWindow* pregunta = velto::prueba::ventana_llamada(c.ventana);
        ASSERT_TRUE(pregunta != nullptr && pregunta->Active);
        for (const ImVec2 p : {ImVec2(30, 20), ImVec2(200, 60), ImVec2(640, 90), ImVec2(120, 500), ImVec2(1200, 700)}) {
            if (pregunta->Rect().Contains(p)) continue;
            arnes->mover_raton(p);
            cuadro();
            ASSERT_TRUE(GImGui->HoveredWindow != nullptr);
            EXPECT_STREQ(GImGui->HoveredWindow->RootWindow->Name, "##velto_pregunta_fondo");
        }
        arnes->modificadores(true, false);
        arnes->pulsar_tecla('O', [&] { a.actualizar(arnes->ventana); });
        arnes->modificadores(false, false);
        EXPECT_TRUE(dialogos->peticiones.empty());
        EXPECT_TRUE(c.pendiente(a));
        arnes->pulsar_tecla(velto::kTeclaEscape, [&] { a.actualizar(arnes->ventana); });
        EXPECT_FALSE(c.pendiente(a));
        EXPECT_EQ(a.mensaje_estado, c.estado_tras_escape);
        EXPECT_EQ(a.plantilla.titulo, "Informe editado");
    }
}

}  // namespace
}  // namespace dossa_ui::prueba
