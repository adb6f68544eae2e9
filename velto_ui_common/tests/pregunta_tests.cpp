// What a standing question withholds: the toolkit's input, read any way, is not there for
// the windows drawn behind it and is there for the question. A program driven through its
// frame shell takes no input behind its close question or a question drawn among its
// windows, while those questions and the file dialogs take theirs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "cierre_prueba.hpp"
#include "plataforma_prueba.hpp"
#include "velto_ui_common/cierre.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_ui_common/grid.hpp"
#include "velto_ui_common/marco_programa.hpp"
#include "velto_ui_common/pregunta.hpp"
#include "velto_ui_common/teclas.hpp"

namespace velto {
namespace {

namespace fs = std::filesystem;

// One input, given before a frame (with the frames it needs first), and whether a window
// reads it in that frame.
struct CasoEntrada {
    const char* nombre;
    void (*dar)(ArnesImGui& arnes);
    bool (*leida)();
};

void cuadro_vacio(ArnesImGui& a) {
    a.cuadro([] {});
}

const CasoEntrada kCasosEntrada[] = {
    {"tecla pulsada", [](ArnesImGui& a) { a.tecla(kTeclaEnter, true); },
     [] { return ImGui::IsKeyPressed(kTeclaEnter, false) || ImGui::IsKeyDown(kTeclaEnter); }},
    {"tecla sostenida",
     [](ArnesImGui& a) {
         a.tecla(kTeclaAbajo, true);
         for (int i = 0; i < 30; ++i) cuadro_vacio(a);
     },
     [] { return ImGui::IsKeyDown(kTeclaAbajo); }},
    {"tecla soltada",
     [](ArnesImGui& a) {
         a.tecla(kTeclaSuprimir, true);
         cuadro_vacio(a);
         a.tecla(kTeclaSuprimir, false);
     },
     [] { return ImGui::IsKeyReleased(kTeclaSuprimir); }},
    {"Ctrl", [](ArnesImGui& a) { a.modificadores(true, false); },
     [] { return ImGui::GetIO().KeyCtrl || ImGui::GetIO().KeyMods != ImGuiKeyModFlags_None; }},
    {"Mayusculas y Alt", [](ArnesImGui& a) { a.modificadores(false, true, true); },
     [] { return ImGui::GetIO().KeyShift || ImGui::GetIO().KeyAlt; }},
    {"caracter tecleado", [](ArnesImGui& a) { a.caracter('a'); },
     [] { return !ImGui::GetIO().InputQueueCharacters.empty(); }},
    {"boton pulsado",
     [](ArnesImGui& a) {
         a.mover_raton(ImVec2(200.0f, 200.0f));
         a.boton_raton(0, true);
     },
     [] { return ImGui::IsMouseClicked(0) || ImGui::IsMouseDown(0) || ImGui::IsAnyMouseDown(); }},
    {"boton derecho", [](ArnesImGui& a) { a.boton_raton(1, true); }, [] { return ImGui::IsMouseClicked(1); }},
    {"doble clic",
     [](ArnesImGui& a) {
         a.clic(ImVec2(200.0f, 200.0f), [] {});
         a.boton_raton(0, true);
     },
     [] { return ImGui::IsMouseDoubleClicked(0) || ImGui::GetMouseClickedCount(0) == 2; }},
    {"boton soltado",
     [](ArnesImGui& a) {
         a.boton_raton(0, true);
         cuadro_vacio(a);
         a.boton_raton(0, false);
     },
     [] { return ImGui::IsMouseReleased(0); }},
    {"rueda", [](ArnesImGui& a) { a.rueda(1.0f, -1.0f); },
     [] { return ImGui::GetIO().MouseWheel != 0.0f || ImGui::GetIO().MouseWheelH != 0.0f; }},
    {"puntero movido",
     [](ArnesImGui& a) {
         a.mover_raton(ImVec2(100.0f, 100.0f));
         cuadro_vacio(a);
         a.mover_raton(ImVec2(160.0f, 130.0f));
     },
     [] { return ImGui::GetIO().MouseDelta.x != 0.0f; }},
    {"arrastre",
     [](ArnesImGui& a) {
         a.mover_raton(ImVec2(100.0f, 100.0f));
         a.boton_raton(0, true);
         cuadro_vacio(a);
         a.mover_raton(ImVec2(160.0f, 130.0f));
     },
     [] { return ImGui::IsMouseDragging(0) || ImGui::GetMouseDragDelta(0).x != 0.0f; }},
};

TEST(Pregunta, LaEntradaRetenidaSoloLlegaALaPregunta) {
    for (const CasoEntrada& c : kCasosEntrada) {
        SCOPED_TRACE(c.nombre);
        ArnesImGui arnes;
        c.dar(arnes);
        bool antes = false, retenida = true, en_pregunta = false, tras_pregunta = true, otra = true, devuelta = false;
        arnes.cuadro([&] {
            antes = c.leida();
            {
                EntradaRetenida guarda;
                retenida = c.leida();
                comenzar_pregunta_modal("Pregunta de prueba");
                en_pregunta = c.leida();
                terminar_pregunta_modal();
                tras_pregunta = c.leida();
                // A second guard while one lives changes nothing, nor does its end.
                { EntradaRetenida otra_guarda; }
                otra = c.leida();
            }
            devuelta = c.leida();
        });
        EXPECT_TRUE(antes);
        EXPECT_FALSE(retenida);
        EXPECT_TRUE(en_pregunta);
        EXPECT_FALSE(tras_pregunta);
        EXPECT_FALSE(otra);
        EXPECT_TRUE(devuelta);
    }
}

// The next frame goes on from the real input: a key held through a withheld frame is not
// pressed again, a character typed in it is gone, a button held is still held.
TEST(Pregunta, ElCuadroSiguienteSigueDeLaEntradaReal) {
    ArnesImGui arnes;
    arnes.tecla(kTeclaAbajo, true);
    arnes.caracter('a');
    arnes.mover_raton(ImVec2(50.0f, 50.0f));
    arnes.boton_raton(0, true);
    arnes.cuadro([] { EntradaRetenida guarda; });
    bool pulsada = true, abajo = false, clic = true, boton = false;
    int caracteres = -1;
    arnes.cuadro([&] {
        pulsada = ImGui::IsKeyPressed(kTeclaAbajo, false);
        abajo = ImGui::IsKeyDown(kTeclaAbajo);
        caracteres = ImGui::GetIO().InputQueueCharacters.Size;
        clic = ImGui::IsMouseClicked(0);
        boton = ImGui::IsMouseDown(0);
    });
    EXPECT_FALSE(pulsada);
    EXPECT_TRUE(abajo);
    EXPECT_EQ(caracteres, 0);
    EXPECT_FALSE(clic);
    EXPECT_TRUE(boton);
}

// A program reduced to what reads input behind a question: a button, a text field, the
// shared grid with its cursor and focus, a cell editor that opens on typed text over the
// grid (as a sheet's does), and keys, buttons, wheel and drags read directly. Its close
// asks (its work is always unsaved), a rename question of its own is drawn among its
// windows, and its file dialogs are drawn in the window.
class ProgramaPrueba final : public PartesPrograma {
public:
    TemaSuite tema_programa() const override { return TemaSuite::Oscuro; }
    SplashPrograma splash_programa() override { return {splash, TipoModuloSuite::Tabro, "", ""}; }
    ColorRgba color_carga() const override { return rgb(0x28B472); }
    bool atender_trabajo() override { return false; }
    const EstadoCarga* carga_programa() const override { return trabajo ? &carga : nullptr; }
    bool preguntando() const override { return cierre.preguntando() || renombrando; }
    void atender_teclado() override {
        if (atajo_ctrl('S')) ++atajos;
    }
    DialogosArchivo* dialogos_programa() override { return dialogos.get(); }
    void atender_cierre(ContextoVentana& ventana, const PaletaSuite& paleta) override {
        const TextosCierre textos{"cerrar Velto Prueba", "Guardar prueba y continuar"};
        cierre.atender(ventana, true, ocupado(), textos, paleta, [this] { pedir_guardado(); });
    }

    void dibujar_programa(ContextoVentana&, const PaletaSuite& paleta) override {
        comenzar_ventana_principal("##programa_prueba", paleta.fondo_base);
        if (ImGui::Button("Guardar")) ++guardados;
        ImGui::SameLine();
        ImGui::SetNextItemWidth(240.0f);
        ImGui::InputText("##campo", &campo);
        const ImGuiIO& io = ImGui::GetIO();
        for (int t = 0; t < IM_ARRAYSIZE(io.KeysDown); ++t) teclas += ImGui::IsKeyPressed(t) ? 1 : 0;
        for (int b = 0; b < IM_ARRAYSIZE(io.MouseDown); ++b) {
            botones += ImGui::IsMouseClicked(b) || ImGui::IsMouseReleased(b) || ImGui::IsMouseDoubleClicked(b) ? 1 : 0;
        }
        ruedas += io.MouseWheel != 0.0f || io.MouseWheelH != 0.0f ? 1 : 0;
        arrastres += ImGui::IsMouseDragging(0) ? 1 : 0;
        ModeloGrid modelo;
        modelo.filas = 400;
        modelo.columnas = 16;
        modelo.texto_celda = [](std::size_t f, std::size_t c, std::string& t) { t = fmt::format("{}:{}", f, c); };
        const RespuestaGrid r = grid_virtual("##rejilla", modelo, rejilla, paleta);
        clics_rejilla += r.clic || r.doble_clic || r.clic_secundario || r.clic_encabezado ? 1 : 0;
        if (rejilla.enfocado && rejilla.cursor && !io.WantTextInput) {
            for (const ImWchar c : io.InputQueueCharacters) editor.push_back(static_cast<char>(c));
        }
        ImGui::End();
        if (renombrando) pregunta_renombrar();
    }

    // What any input behind a question would change.
    std::string foto() const {
        const CeldaGrid cursor = rejilla.cursor.value_or(CeldaGrid{99999, 99999});
        return fmt::format("{}|{}|{} {} {} {} {} {} {}|{},{} {} {} {:.1f} {}", campo, editor, guardados, atajos, teclas,
                           botones, ruedas, arrastres, clics_rejilla, cursor.fila, cursor.columna, rejilla.enfocado,
                           rejilla.primera_fila, rejilla.desplazamiento_x, rejilla.anchos_usuario.size());
    }

    EstadoSplash splash = sin_splash();
    bool trabajo = false;
    EstadoCarga carga;
    CierreVentana cierre;
    std::unique_ptr<DialogosArchivo> dialogos = crear_dialogos_en_ventana();
    EstadoGrid rejilla;
    std::string campo = "campo";
    std::string editor;
    int guardados = 0, atajos = 0, teclas = 0, botones = 0, ruedas = 0, arrastres = 0, clics_rejilla = 0;
    bool renombrando = false;
    std::string nombre_hoja = "Hoja";
    std::optional<std::string> renombrada;

private:
    void pedir_guardado() {
        PeticionDialogo peticion;
        peticion.tipo = TipoDialogo::Guardar;
        dialogos->pedir(peticion);
    }

    static EstadoSplash sin_splash() {
        EstadoSplash e;
        e.activo = false;
        return e;
    }

    // Its text field takes the keyboard when the question appears; Escape cancels.
    void pregunta_renombrar() {
        comenzar_pregunta_modal("Renombrar hoja");
        const bool escape = escape_en_pregunta();
        if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
        ImGui::SetNextItemWidth(240.0f);
        ImGui::InputText("##nombre_hoja", &nombre_hoja);
        if (ImGui::Button("Renombrar")) {
            renombrada = nombre_hoja;
            renombrando = false;
        }
        ImGui::SameLine();
        if (ImGui::Button("Cancelar") || escape) renombrando = false;
        terminar_pregunta_modal();
    }
};

class PreguntaEnPrograma : public ::testing::Test {
protected:
    void cuadro() { arnes.cuadro(ui); }
    void cuadros(int n) {
        for (int i = 0; i < n; ++i) cuadro();
    }
    // A cell chosen with a click: the grid has the focus and its cursor, as after editing.
    void elegir_celda() {
        arnes.clic(ImVec2(300.0f, 200.0f), ui);
        arnes.raton_fuera();
        cuadro();
        ASSERT_TRUE(p.rejilla.enfocado);
        ASSERT_TRUE(p.rejilla.cursor);
    }

    ArnesImGui arnes;
    ProgramaPrueba p;
    MarcoPrograma marco;
    std::function<void()> ui = [this] { marco.cuadro(arnes.ventana, p); };
};

// Without a question the program takes what is given: the fixture sees input.
TEST_F(PreguntaEnPrograma, SinPreguntaElProgramaTomaLaEntrada) {
    cuadro();
    elegir_celda();
    const std::string antes = p.foto();
    prueba::teclear(arnes, ui, "abc");
    EXPECT_EQ(p.editor, "abc");
    arnes.pulsar_tecla(kTeclaAbajo, ui);
    arnes.rueda(-2.0f);
    arnes.mover_raton(ImVec2(300.0f, 300.0f));
    cuadro();
    const int atajo[] = {'S'};
    arnes.pulsar_teclas(atajo, true, ui);
    EXPECT_EQ(p.atajos, 1);
    EXPECT_NE(p.foto(), antes);
}

// Behind the close question, behind the rename question drawn among the program's windows:
// nothing, typed, pressed, clicked, wheeled or dragged, reaches the program.
TEST_F(PreguntaEnPrograma, NadaLlegaDetrasDeLaPregunta) {
    // The program reads every key: Enter after the answer changes its document only.
    const auto documento = [this] { return p.campo + "|" + p.editor + "|" + std::to_string(p.guardados); };
    const prueba::PreguntaPrueba preguntas[] = {
        {.documento = documento},
        {.preguntar = [this] { p.renombrando = true; }, .ventana = "Renombrar hoja", .documento = documento},
    };
    for (const prueba::PreguntaPrueba& pregunta : preguntas) {
        SCOPED_TRACE(pregunta.ventana);
        cuadro();
        elegir_celda();
        prueba::nada_detras_de_la_pregunta(arnes, p, [this] { return p.foto(); }, pregunta);
        EXPECT_EQ(p.editor, "");
        EXPECT_FALSE(p.renombrada);
    }
}

// The question drawn among the program's windows takes the keyboard and the pointer.
TEST_F(PreguntaEnPrograma, LaPreguntaDentroDelProgramaTomaSuEntrada) {
    cuadro();
    elegir_celda();
    p.renombrando = true;
    cuadros(3);
    const std::string antes = p.foto();
    arnes.pulsar_tecla(kTeclaFin, ui);
    prueba::teclear(arnes, ui, " 2");
    EXPECT_EQ(p.nombre_hoja, "Hoja 2");
    prueba::Clicador clicador(arnes, ui);
    const ImGuiWindow* pregunta = prueba::ventana_llamada("Renombrar hoja");
    ASSERT_TRUE(pregunta != nullptr);
    ASSERT_TRUE(clicador.pulsar("Renombrar hoja", prueba::id_en(pregunta, "Renombrar")));
    EXPECT_EQ(p.renombrada, "Hoja 2");
    EXPECT_FALSE(p.renombrando);
    EXPECT_EQ(p.foto(), antes);

    p.renombrando = true;
    cuadros(2);
    arnes.pulsar_tecla(kTeclaEscape, ui);
    EXPECT_FALSE(p.renombrando);
}

// The close answered with a save waits while the program is busy, for the save's file
// dialog and for a job alike, and asks again once both are over with the work unsaved.
TEST_F(PreguntaEnPrograma, ElGuardadoDelCierreEsperaAlTrabajoYAlDialogo) {
    cuadro();
    p.trabajo = true;
    arnes.ventana.cierre_solicitado = true;
    cuadros(2);
    ASSERT_TRUE(prueba::pulsar_respuesta(arnes, ui, prueba::RespuestaCierre::Guardar, "Guardar prueba y continuar"));
    ASSERT_TRUE(p.dialogos->abierto());
    EXPECT_TRUE(p.ocupado());
    arnes.pulsar_tecla(kTeclaEscape, ui);
    cuadros(2);
    EXPECT_FALSE(p.dialogos->abierto());
    EXPECT_TRUE(p.ocupado());
    EXPECT_FALSE(prueba::pregunta_visible());
    p.trabajo = false;
    cuadros(2);
    EXPECT_FALSE(p.ocupado());
    EXPECT_TRUE(prueba::pregunta_visible());
}

// A file dialog in the window, asked for by the close question's save: typing goes to its
// name box and Enter chooses, while the program behind takes nothing.
TEST_F(PreguntaEnPrograma, ElDialogoDeArchivoTomaSuEntrada) {
    const fs::path carpeta = prueba::carpeta_nueva();
    cuadro();
    elegir_celda();
    PeticionDialogo peticion;
    peticion.tipo = TipoDialogo::Guardar;
    peticion.carpeta_inicial = carpeta;
    ASSERT_TRUE(p.dialogos->pedir(peticion));
    cuadros(3);
    const std::string antes = p.foto();
    prueba::teclear(arnes, ui, "nuevo.txt");
    arnes.pulsar_tecla(kTeclaEnter, ui);
    cuadros(2);
    const std::optional<ResultadoDialogo> r = p.dialogos->tomar_resultado();
    ASSERT_TRUE(r && r->ruta);
    EXPECT_EQ(*r->ruta, carpeta / "nuevo.txt");
    EXPECT_EQ(p.foto(), antes);
    std::error_code ec;
    fs::remove_all(carpeta, ec);
}

}  // namespace
}  // namespace velto
