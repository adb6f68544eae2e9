// Replacing a comparison that holds unsaved changes: opening a `.vctr` (from the toolbar or
// the welcome screen), "En blanco" and "Cargar ejemplo" wait on the "Cambios sin guardar"
// question, and its answer keeps, discards or saves the comparison first.
#include <functional>

#include "cierre_prueba.hpp"
#include "cotra_ui/solicitudes.hpp"
#include "entorno_prueba.hpp"
#include "velto_cotra_core/comparacion.hpp"

namespace cotra_ui {
namespace {

using cotra::DecisionConciliacion;
using velto::prueba::RespuestaCierre;

constexpr const char* kGuardarYContinuar = "Guardar comparación .vctr y continuar";
constexpr std::string_view kNombreEjemplo = "Auditoría Inventario Oct vs Nov — Vudiv Velto";

class CotraReemplazo : public prueba::EntornoCotra {
protected:
    void SetUp() override {
        EntornoCotra::SetUp();
        // Another saved comparison: the example under its own name, row 2 to be omitted.
        cotra::ProyectoVctr otro = cotra::crear_tablas_ejemplo();
        otro.nombre = "Otra auditoría";
        const cotra::ResultadoComparacion r = cotra::comparar_tablas(otro.tabla_base, otro.tabla_comparada, otro.opciones);
        std::vector<DecisionConciliacion> decisiones(r.filas.size(), DecisionConciliacion::UsarA);
        decisiones.at(2) = DecisionConciliacion::Omitir;
        otro_vctr = raiz / "otro.vctr";
        ASSERT_TRUE(cotra::guardar_comparacion(otro, r, decisiones, otro_vctr));
    }

    // The example with a reconciliation decision taken and not saved, saved before at `ruta`
    // when given.
    AppComparador& editada(std::optional<fs::path> ruta = std::nullopt) {
        arnes.emplace();
        app.reset();
        AppComparador& a = crear();
        a.splash.activo = false;
        a.comparacion_en_blanco(true);
        a.ruta_proyecto = std::move(ruta);
        a.aplicar_accion_fila(std::nullopt, AccionMenuFila{AccionMenuFila::Decidir{DecisionConciliacion::UsarB, 1}});
        EXPECT_TRUE(a.sin_guardar);
        return a;
    }

    void cuadro() {
        arnes->cuadro([&] { app->actualizar(arnes->ventana); });
    }

    // The answer clicked in the question, then the job it started.
    void contestar(RespuestaCierre respuesta) {
        ASSERT_TRUE(velto::prueba::pulsar_respuesta(*arnes, [&] { app->actualizar(arnes->ventana); }, respuesta,
                                                    kGuardarYContinuar, velto::prueba::Barrido{6.0f, 4.0f, 30.0f, 8.0f}));
        cuadro();
        velto::prueba::esperar_trabajo(*app);
        cuadro();
    }

    fs::path otro_vctr;
    std::optional<velto::ArnesImGui> arnes;
};

// How each replacement is asked for, and what it leaves once done.
struct Peticion {
    const char* nombre;
    std::function<void(AppComparador&, const fs::path& otro)> pedir;
    std::function<void(const AppComparador&, const fs::path& otro)> comprobar_reemplazada;
};

void es_la_otra(const AppComparador& a, const fs::path& otro) {
    EXPECT_EQ(a.proyecto.nombre, "Otra auditoría");
    EXPECT_EQ(a.ruta_proyecto, otro);
    EXPECT_EQ(a.decisiones.at(1), DecisionConciliacion::UsarA);
    EXPECT_EQ(a.decisiones.at(2), DecisionConciliacion::Omitir);
    EXPECT_EQ(a.mensaje_estado, "Comparación cargada: otro.vctr");
}

void es_en_blanco(const AppComparador& a, const fs::path&) {
    EXPECT_EQ(a.proyecto.nombre, "Nueva comparación");
    EXPECT_FALSE(a.ruta_proyecto);
    EXPECT_FALSE(a.fila_seleccionada);
    EXPECT_EQ(a.mensaje_estado, "Comparación en blanco lista. Selecciona Base A y Comparada B.");
}

void es_el_ejemplo(const AppComparador& a, const fs::path&) {
    EXPECT_EQ(a.proyecto.nombre, kNombreEjemplo);
    EXPECT_FALSE(a.ruta_proyecto);
    EXPECT_EQ(a.fila_seleccionada, 0u);
    EXPECT_EQ(a.decisiones.at(1), DecisionConciliacion::UsarA);
    EXPECT_EQ(a.mensaje_estado, "Auditoría de ejemplo (Octubre vs Noviembre) cargada.");
}

const Peticion kPeticiones[] = {
    {"Abrir .vctr de la barra",
     [](AppComparador& a, const fs::path& otro) {
         dynamic_cast<velto::DialogosFalsos&>(*a.dialogos).respuestas.push_back(otro);
         a.aplicar_comando_barra(ComandoBarra::AbrirVctr);
     },
     es_la_otra},
    {"En blanco de la barra", [](AppComparador& a, const fs::path&) { a.aplicar_comando_barra(ComandoBarra::EnBlanco); },
     es_en_blanco},
    {"Cargar ejemplo de la barra",
     [](AppComparador& a, const fs::path&) { a.aplicar_comando_barra(ComandoBarra::Ejemplo); }, es_el_ejemplo},
    {"reciente .vctr de la bienvenida",
     [](AppComparador& a, const fs::path& otro) {
         SolicitudesBienvenida s;
         s.abrir = otro;
         a.aplicar_solicitudes_bienvenida(s);
     },
     es_la_otra},
    {"nueva comparación de la bienvenida",
     [](AppComparador& a, const fs::path&) {
         SolicitudesBienvenida s;
         s.en_blanco = true;
         a.aplicar_solicitudes_bienvenida(s);
     },
     es_en_blanco},
    {"ejemplo de la bienvenida",
     [](AppComparador& a, const fs::path&) {
         SolicitudesBienvenida s;
         s.ejemplo = true;
         a.aplicar_solicitudes_bienvenida(s);
     },
     es_el_ejemplo},
};

TEST_F(CotraReemplazo, ConCambiosEsperaLaRespuesta) {
    for (const Peticion& p : kPeticiones) {
        for (const RespuestaCierre r : {RespuestaCierre::Cancelar, RespuestaCierre::Descartar, RespuestaCierre::Guardar}) {
            const fs::path propia = raiz / "propia.vctr";
            fs::remove(propia);
            AppComparador& a = editada(propia);
            constexpr const char* kRespuestas[] = {"", "guardar", "descartar", "cancelar"};
            SCOPED_TRACE(std::string(p.nombre) + " / " + kRespuestas[static_cast<int>(r)]);
            p.pedir(a, otro_vctr);
            cuadro();
            cuadro();
            // Until answered, the comparison stands and nothing is loading.
            EXPECT_TRUE(velto::prueba::pregunta_visible());
            ASSERT_TRUE(a.reemplazo.pendiente);
            EXPECT_EQ(a.proyecto.nombre, kNombreEjemplo);
            EXPECT_EQ(a.decisiones.at(1), DecisionConciliacion::UsarB);
            EXPECT_TRUE(a.sin_guardar);
            EXPECT_FALSE(a.trabajo);

            contestar(r);
            EXPECT_FALSE(velto::prueba::pregunta_visible());
            EXPECT_FALSE(a.reemplazo.pendiente);
            EXPECT_EQ(fs::exists(propia), r == RespuestaCierre::Guardar);
            if (r == RespuestaCierre::Cancelar) {
                EXPECT_EQ(a.proyecto.nombre, kNombreEjemplo);
                EXPECT_EQ(a.decisiones.at(1), DecisionConciliacion::UsarB);
                EXPECT_TRUE(a.sin_guardar);
                EXPECT_EQ(a.ruta_proyecto, propia);
                continue;
            }
            p.comprobar_reemplazada(a, otro_vctr);
            EXPECT_FALSE(a.sin_guardar);
            EXPECT_FALSE(a.mostrar_bienvenida);
            if (r == RespuestaCierre::Guardar) {
                auto guardada = cotra::abrir_comparacion(propia);
                ASSERT_TRUE(guardada) << guardada.error();
                EXPECT_EQ(guardada->proyecto.nombre, kNombreEjemplo);
                EXPECT_EQ(guardada->decisiones.at(1), DecisionConciliacion::UsarB);
            }
        }
    }
}

// Without unsaved changes each replacement happens at once, as it always did.
TEST_F(CotraReemplazo, SinCambiosReemplazaAlMomento) {
    for (const Peticion& p : kPeticiones) {
        SCOPED_TRACE(p.nombre);
        AppComparador& a = editada();
        a.sin_guardar = false;
        p.pedir(a, otro_vctr);
        cuadro();
        EXPECT_FALSE(a.reemplazo.pendiente);
        velto::prueba::esperar_trabajo(a);
        cuadro();
        EXPECT_FALSE(velto::prueba::pregunta_visible());
        p.comprobar_reemplazada(a, otro_vctr);
    }
}

// A comparison never saved asks where first: a cancelled dialog and a failed write replace
// nothing; a chosen path is written, then the replacement goes on.
TEST_F(CotraReemplazo, GuardarPrimeroPideDondeYSoloSigueSiSeGuardo) {
    struct Caso {
        const char* nombre;
        bool cancelar;
        bool guardado_falla;
    };
    for (const Caso& c : {Caso{"diálogo cancelado", true, false}, Caso{"escritura fallida", false, true},
                          Caso{"guardado", false, false}}) {
        SCOPED_TRACE(c.nombre);
        AppComparador& a = editada();
        const fs::path destino = raiz / (std::string(c.nombre) + ".vctr");
        // A folder where the comparison should go: the write fails.
        if (c.guardado_falla) fs::create_directories(destino / "dentro");
        responder(c.cancelar ? std::nullopt : std::optional<fs::path>(destino));
        a.aplicar_comando_barra(ComandoBarra::EnBlanco);
        cuadro();
        contestar(RespuestaCierre::Guardar);
        ASSERT_FALSE(dialogos->peticiones.empty());
        EXPECT_EQ(dialogos->peticiones.back().titulo, "Guardar comparación .vctr");
        EXPECT_FALSE(a.reemplazo.pendiente);
        EXPECT_FALSE(velto::prueba::pregunta_visible());
        const bool guardado = !c.cancelar && !c.guardado_falla;
        EXPECT_EQ(a.proyecto.nombre, guardado ? "Nueva comparación" : kNombreEjemplo);
        EXPECT_EQ(a.sin_guardar, !guardado);
        EXPECT_EQ(fs::is_regular_file(destino), guardado);
        if (c.guardado_falla) {
            EXPECT_TRUE(a.estado_es_error) << a.mensaje_estado;
            EXPECT_TRUE(a.mensaje_estado.starts_with("Error al guardar archivo .vctr: ")) << a.mensaje_estado;
        }
        if (!guardado) {
            EXPECT_EQ(a.decisiones.at(1), DecisionConciliacion::UsarB);
        }
    }
}

// Discarding toward a file that does not open keeps the comparison, still marked unsaved.
TEST_F(CotraReemplazo, DescartarHaciaUnArchivoRotoConservaLaComparacion) {
    prueba::escribir_archivo(raiz / "roto.vctr", "no es json");
    AppComparador& a = editada();
    a.abrir_proyecto(raiz / "roto.vctr");
    cuadro();
    contestar(RespuestaCierre::Descartar);
    EXPECT_TRUE(a.estado_es_error);
    EXPECT_TRUE(a.mensaje_estado.starts_with("El archivo .vctr no tiene una estructura válida: ")) << a.mensaje_estado;
    EXPECT_EQ(a.proyecto.nombre, kNombreEjemplo);
    EXPECT_EQ(a.decisiones.at(1), DecisionConciliacion::UsarB);
    EXPECT_TRUE(a.sin_guardar);
}

// While a job runs the open is refused before anything is asked.
TEST_F(CotraReemplazo, AbrirMientrasCorreUnTrabajoSeRechazaSinPreguntar) {
    AppComparador& a = editada();
    prueba::escribir_csv(raiz / "base.csv", 3);
    a.cargar_tabla_lado(raiz / "base.csv", true);
    ASSERT_TRUE(a.trabajo);
    a.abrir_proyecto(otro_vctr);
    EXPECT_FALSE(a.reemplazo.pendiente);
    EXPECT_EQ(a.mensaje_estado, kTextoEspera);
    EXPECT_TRUE(a.estado_es_error);
    velto::prueba::esperar_trabajo(a);
}

// Behind the question held for "En blanco", the comparison, its decisions and the status stay
// as they are, whatever is clicked or pressed.
TEST_F(CotraReemplazo, NadaDetrasDeLaPreguntaReacciona) {
    AppComparador& a = editada();
    velto::prueba::nada_detras_de_la_pregunta(
        *arnes, [&] { a.actualizar(arnes->ventana); },
        [&] {
            std::string decisiones;
            for (const auto& d : a.decisiones) decisiones += std::to_string(static_cast<int>(d));
            return a.proyecto.a_json() + "|" + decisiones + "|" + a.mensaje_estado + "|" +
                   std::to_string(dialogos->peticiones.size()) + "|" + (a.trabajo ? "trabajo" : "");
        },
        [&] { a.aplicar_comando_barra(ComandoBarra::EnBlanco); });
    // The driver's last answer was "Cancelar": nothing is held.
    EXPECT_FALSE(a.reemplazo.pendiente);
}

}  // namespace
}  // namespace cotra_ui
