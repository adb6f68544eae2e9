// The per-frame update driven headless: splash and job receipt, the held close, dropped
// files, shortcuts and help.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <imgui_internal.h>

#include "entorno_prueba.hpp"
#include "velto_ui_common/teclas.hpp"
#include "velto_ui_common/arnes.hpp"

namespace tabro_ui::prueba {
namespace {

// Drives AppHoja::actualizar one frame at a time and checks the state and the commands sent to the
// window. A test sets its input on `arnes` (a close request, dropped files, keys), runs cuadro,
// and then reads `app` or the window's command list. Loading and saving outlast the frame that
// starts them, so tests that need the outcome keep drawing frames or call esperar_trabajo.
class Actualizar : public EntornoHoja {
protected:
    // Uses `app`, so crear or sin_splash must have run before it.
    void cuadro() {
        arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    }

    // Matches by type alone, anywhere in the command list, so it is meant to be called after the
    // frame under test.
    bool pidio(velto::ComandoVentana::Tipo tipo) const {
        const auto& c = arnes.ventana.comandos;
        return std::any_of(c.begin(), c.end(), [&](const velto::ComandoVentana& x) { return x.tipo == tipo; });
    }

    // The state past its splash, as the user first sees the main window.
    AppHoja& sin_splash() {
        AppHoja& a = crear();
        // Cleared by hand so that tests need not wait for the splash to end; CargaDuranteElSplash
        // covers its natural end.
        a.estado_splash.activo = false;
        return a;
    }

    velto::ArnesImGui arnes;
};

TEST_F(Actualizar, CargaDuranteElSplash) {
    crear(fs::path(VELTO_TEST_DATA) / "ventas.csv");
    cuadro();
    EXPECT_EQ(app->marco.tema_aplicado, velto::TemaSuite::Oscuro);
    // The frames themselves end the splash and receive the finished job, so the loop must keep
    // drawing rather than just sleep. At 1 ms or more per turn, 60000 turns allow at least a
    // minute before the test gives up.
    for (int i = 0; i < 60000 && (app->estado_splash.activo || app->trabajo); ++i) {
        cuadro();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(app->estado_splash.activo);
    ASSERT_FALSE(app->trabajo);
    EXPECT_EQ(app->mensaje_estado, "Cargado 'ventas.csv' (3 filas, 3 columnas).");
    // One more frame, so the check does not depend on whether the frame that received the table
    // also refreshed the visible rows.
    cuadro();
    EXPECT_EQ(app->filas_visibles.size(), 3u);
}

TEST_F(Actualizar, CierreConCambiosSinGuardarSeRetiene) {
    AppHoja& a = sin_splash();
    a.crear_documento_en_blanco();
    a.documento.cambios_sin_guardar = true;
    arnes.ventana.cierre_solicitado = true;
    cuadro();
    EXPECT_FALSE(pidio(velto::ComandoVentana::Tipo::Cerrar));
    ASSERT_TRUE(a.documento.accion_pendiente);
    EXPECT_EQ(*a.documento.accion_pendiente, (AccionDocumento{AccionDocumento::CerrarVentana{}}));

    // Stands in for the user's choice to discard. The close held above is carried out by the next
    // frame, without a second close request.
    a.descartar_y_continuar();
    cuadro();
    EXPECT_TRUE(pidio(velto::ComandoVentana::Tipo::Cerrar));
    // Once confirmed, a later close is not held again.
    a.documento.cambios_sin_guardar = true;
    arnes.ventana.cierre_solicitado = true;
    cuadro();
    EXPECT_TRUE(pidio(velto::ComandoVentana::Tipo::Cerrar));
}

// With no unsaved changes the close goes through in the same frame that receives it.
TEST_F(Actualizar, CierreSinCambios) {
    sin_splash();
    arnes.ventana.cierre_solicitado = true;
    cuadro();
    EXPECT_TRUE(pidio(velto::ComandoVentana::Tipo::Cerrar));
}

// The window manager's close while the splash still shows (a program just started by a
// hand-off) closes the window too.
TEST_F(Actualizar, CierreDuranteElSplash) {
    AppHoja& a = crear();
    // Guards the premise: with the splash already over, this would only repeat CierreSinCambios.
    ASSERT_TRUE(a.estado_splash.activo);
    arnes.ventana.cierre_solicitado = true;
    cuadro();
    EXPECT_TRUE(pidio(velto::ComandoVentana::Tipo::Cerrar));
}

TEST_F(Actualizar, ArchivoSoltado) {
    AppHoja& a = sin_splash();
    const fs::path ventas = fs::path(VELTO_TEST_DATA) / "ventas.csv";
    a.documento.cambios_sin_guardar = true;
    // Two files are dropped but only the first becomes the pending action; with unsaved changes it
    // waits for the answer and no job starts.
    arnes.ventana.archivos_soltados = {ventas.string(), (raiz / "otro.csv").string()};
    cuadro();
    ASSERT_TRUE(a.documento.accion_pendiente);
    EXPECT_EQ(*a.documento.accion_pendiente, (AccionDocumento{AccionDocumento::AbrirRuta{ventas}}));
    EXPECT_FALSE(a.trabajo);

    a.documento.accion_pendiente.reset();
    a.documento.cambios_sin_guardar = false;
    // The question, no longer asked, leaves the screen; until then nothing behind it takes a drop.
    arnes.ventana.archivos_soltados = {ventas.string()};
    cuadro();
    EXPECT_FALSE(a.trabajo);
    // Dropped again, since the drop made while the question was leaving the screen started
    // nothing.
    arnes.ventana.archivos_soltados = {ventas.string()};
    cuadro();
    ASSERT_TRUE(a.trabajo);
    // A running job must ask for another repaint, so that its result is picked up even without
    // user input.
    EXPECT_TRUE(arnes.ventana.repintar_en.has_value());
    esperar_trabajo(a);
    EXPECT_EQ(a.tabla_activa->nombre_archivo, "ventas.csv");
}

TEST_F(Actualizar, AtajosDeTeclado) {
    AppHoja& a = sin_splash();
    cuadro();
    // Ctrl+H without a table goes on to Ctrl+M in the same frame.
    arnes.modificadores(true, false);
    arnes.tecla('H', true);
    arnes.tecla('M', true);
    cuadro();
    // Releasing the keys and drawing a frame lets the next press count as a new one. Ctrl stays
    // down until the end of the test.
    arnes.tecla('H', false);
    arnes.tecla('M', false);
    cuadro();
    EXPECT_FALSE(a.buscar_reemplazar.modal_buscar_reemplazar);
    EXPECT_TRUE(a.cruces.ventana_multitabla_abierta);

    // Ctrl+N wins over Ctrl+F in the same frame.
    arnes.tecla('N', true);
    arnes.tecla('F', true);
    cuadro();
    arnes.tecla('N', false);
    arnes.tecla('F', false);
    cuadro();
    EXPECT_TRUE(a.nuevo_documento.modal_nuevo_documento);
    EXPECT_FALSE(a.herramientas_formula.ventana_diccionario_abierta);

    // A pending action blocks every shortcut.
    a.nuevo_documento.modal_nuevo_documento = false;
    a.documento.accion_pendiente = AccionDocumento{AccionDocumento::AbrirDialogo{}};
    arnes.pulsar_tecla('N', [&] { app->actualizar(arnes.ventana); });
    EXPECT_FALSE(a.nuevo_documento.modal_nuevo_documento);
    arnes.modificadores(false, false);
}

TEST_F(Actualizar, AyudaConF1) {
    const fs::path marvo = raiz / "programas" / "velto_marvo";
    const fs::path recibido = raiz / "marvo.argumentos";
    escribir_archivo(marvo, "#!/bin/sh\nprintf '%s ' \"$@\" > '" + recibido.string() + ".tmp'\nmv '" + recibido.string() +
                        ".tmp' '" + recibido.string() + "'\n");
    fs::permissions(marvo, fs::perms::owner_all);
    AppHoja& a = sin_splash();
    const std::string estado = a.mensaje_estado;
    arnes.pulsar_tecla(velto::kTeclaF1, [&] { app->actualizar(arnes.ventana); });
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The program runs as a separate process, so its output is polled for, up to a minute.
    while (!fs::exists(recibido) && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(leer_archivo(recibido), "--ayuda --tema tabro ");
    EXPECT_EQ(a.mensaje_estado, estado);

    // With the program deleted and the folder changed, F1 has nothing to start, and the failure
    // must reach the status message.
    fs::remove(marvo);
    a.carpeta_programas = raiz / "vacia";
    arnes.pulsar_tecla(velto::kTeclaF1, [&] { app->actualizar(arnes.ventana); });
    EXPECT_TRUE(a.mensaje_estado.starts_with("No se pudo abrir la ayuda")) << a.mensaje_estado;
}

TEST_F(Actualizar, PestanaDeEstadisticasEligeLaPrimeraColumna) {
    AppHoja& a = sin_splash();
    a.crear_documento_en_blanco();
    a.seleccion.columna_seleccionada.reset();
    a.pestana_activa = tabro::PestanaActiva::EstadisticasYGraficas;
    cuadro();
    // Compared as an optional, so both a missing selection and a different column fail. The
    // selection, its message and the column's profile must all be there after a single frame.
    EXPECT_EQ(a.seleccion.columna_seleccionada, 0u);
    EXPECT_EQ(a.mensaje_estado, "Columna seleccionada: 'Columna 1'");
    ASSERT_TRUE(a.perfil_columna);
}

TEST_F(Actualizar, DialogosDibujadosSinFallos) {
    AppHoja& a = sin_splash();
    a.nuevo_documento.modal_nuevo_documento = true;
    a.documento.accion_pendiente = AccionDocumento{AccionDocumento::NuevoDocumento{}};
    // Two frames, so the dialogs are drawn both when they first appear and when already open.
    // Nothing is pressed, so neither may close itself.
    cuadro();
    cuadro();
    EXPECT_TRUE(a.nuevo_documento.modal_nuevo_documento);
    EXPECT_TRUE(a.documento.accion_pendiente);
}

// Ctrl+S writes the project on the worker: the frame that starts it already shows the
// loading overlay over the window, and a later frame applies the outcome.
TEST_F(Actualizar, GuardarConCtrlSMuestraLaCapaDeCarga) {
    AppHoja& a = sin_splash();
    a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "ventas.csv");
    esperar_trabajo(a);
    // With a project path already set, Ctrl+S can save without asking for a file name.
    a.documento.ruta_proyecto = raiz / "p.vtbr";
    a.documento.cambios_sin_guardar = true;
    cuadro();
    arnes.modificadores(true, false);
    arnes.tecla('S', true);
    cuadro();
    arnes.tecla('S', false);
    arnes.modificadores(false, false);
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Guardando 'p.vtbr'");
    // ImGui finds a window by name even when it is no longer drawn, so Active is what tells
    // whether this frame showed the overlay.
    const ImGuiWindow* tarjeta = ImGui::FindWindowByName("##velto_carga_tarjeta");
    ASSERT_NE(tarjeta, nullptr);
    EXPECT_TRUE(tarjeta->Active);
    EXPECT_TRUE(arnes.ventana.repintar_en.has_value());
    for (int i = 0; i < 60000 && a.trabajo; ++i) {
        cuadro();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(a.trabajo);
    EXPECT_EQ(a.mensaje_estado, "Proyecto 'p.vtbr' guardado.");
    EXPECT_FALSE(a.documento.cambios_sin_guardar);
    EXPECT_TRUE(fs::exists(raiz / "p.vtbr"));
    // The frame that received the outcome may still have drawn the overlay, so its absence is
    // checked one frame later.
    cuadro();
    EXPECT_FALSE(ImGui::FindWindowByName("##velto_carga_tarjeta")->Active);
}

}  // namespace
}  // namespace tabro_ui::prueba
