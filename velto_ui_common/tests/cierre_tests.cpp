// The held close and its question over a program reduced to a flag of unsaved work and a
// save that works or fails, at once or after a file dialog; and the close and a replacement
// of the document asked for together, one question at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "cierre_prueba.hpp"
#include "velto_ui_common/cierre.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_ui_common/marco_programa.hpp"
#include "velto_ui_common/pregunta.hpp"
#include "velto_ui_common/ventana.hpp"

namespace velto {
namespace {

struct ProgramaFalso {
    bool cambios = false;
    bool guardado_falla = false;
    // The save asks for a path first: the dialog stays open for this many frames.
    int cuadros_dialogo = 0;
    bool dialogo_cancelado = false;
    int guardados = 0;
    int dialogo_abierto = 0;
    CierreVentana cierre;

    void cuadro(ContextoVentana& v) {
        en_ventana_completa([] { ImGui::TextUnformatted("documento"); });
        if (dialogo_abierto > 0 && --dialogo_abierto == 0 && !dialogo_cancelado) guardar_ya();
        cierre.atender(v, cambios, dialogo_abierto > 0, {"cerrar Velto Prueba", "Guardar prueba y continuar"},
                       PaletaSuite::para_tema(TemaSuite::Oscuro), [this] {
                           if (cuadros_dialogo > 0) {
                               dialogo_abierto = cuadros_dialogo;
                           } else {
                               guardar_ya();
                           }
                       });
    }
    void guardar_ya() {
        ++guardados;
        if (!guardado_falla) cambios = false;
    }
};

TEST(Cierre, TextoDeLaPregunta) {
    EXPECT_EQ(texto_cambios_sin_guardar("cerrar Velto Dossa"),
              "Hay cambios sin guardar en el documento actual. ¿Qué deseas hacer antes de cerrar Velto Dossa?");
    EXPECT_EQ(texto_cambios_sin_guardar("cerrar Velto Planca", "El registro no está guardado."),
              "Hay cambios sin guardar en el documento actual. ¿Qué deseas hacer antes de cerrar Velto Planca?"
              "\n\nEl registro no está guardado.");
}

TEST(Cierre, CasosDeLaPregunta) {
    for (const prueba::CasoCierre& c : prueba::kCasosCierre) {
        SCOPED_TRACE(c.nombre);
        ArnesImGui arnes;
        ProgramaFalso p;
        p.cambios = c.cambios;
        p.guardado_falla = c.guardado_falla;
        const bool cerrada = prueba::cerrar_con_respuesta(
            arnes, [&] { p.cuadro(arnes.ventana); }, c.respuesta, "Guardar prueba y continuar");
        EXPECT_EQ(cerrada, c.cierra);
        EXPECT_EQ(p.guardados, c.respuesta == prueba::RespuestaCierre::Guardar ? 1 : 0);
        // Cancelling and a failed save keep the work unsaved, and the failed save's question.
        if (!c.cierra) {
            EXPECT_TRUE(p.cambios);
        }
        EXPECT_EQ(prueba::pregunta_visible(), c.guardado_falla);
    }
}

// A save that asks for a path first: the question waits behind the dialog, closes the
// window once the path is written, and comes back when the dialog is cancelled.
TEST(Cierre, GuardarTrasElDialogo) {
    for (const bool cancelado : {false, true}) {
        SCOPED_TRACE(cancelado ? "cancelado" : "guardado");
        ArnesImGui arnes;
        ProgramaFalso p;
        p.cambios = true;
        p.cuadros_dialogo = 2;
        p.dialogo_cancelado = cancelado;
        const bool cerrada = prueba::cerrar_con_respuesta(
            arnes, [&] { p.cuadro(arnes.ventana); }, prueba::RespuestaCierre::Guardar, "Guardar prueba y continuar");
        EXPECT_EQ(cerrada, !cancelado);
        EXPECT_EQ(p.cambios, cancelado);
        EXPECT_EQ(prueba::pregunta_visible(), cancelado);
    }
}

// Escape cancels; once the user chose to close, a second request is not asked again.
TEST(Cierre, EscapeYCierreConfirmado) {
    ArnesImGui arnes;
    ProgramaFalso p;
    p.cambios = true;
    const auto ui = [&] { p.cuadro(arnes.ventana); };
    arnes.ventana.cierre_solicitado = true;
    arnes.cuadro(ui);
    arnes.cuadro(ui);
    ASSERT_TRUE(prueba::pregunta_visible());
    arnes.pulsar_tecla(ImGui::GetKeyIndex(ImGuiKey_Escape), ui);
    arnes.cuadro(ui);
    EXPECT_FALSE(prueba::pregunta_visible());
    EXPECT_TRUE(p.cambios);

    EXPECT_TRUE(prueba::cerrar_con_respuesta(arnes, ui, prueba::RespuestaCierre::Descartar, "Guardar prueba y continuar"));
    // Still unsaved (discarding leaves the document as it is), but no longer asked.
    arnes.ventana.cierre_solicitado = true;
    arnes.cuadro(ui);
    EXPECT_EQ(arnes.ventana.comandos, (std::vector<ComandoVentana>{{ComandoVentana::Tipo::Cerrar}}));
    EXPECT_FALSE(prueba::pregunta_visible());
}

constexpr const char* kGuardarPrueba = "Guardar prueba y continuar";

// A program whose edited document another can replace, through the frame shell: the
// replacement waits on the shared question, the window's close on the close's, a question of
// its own is drawn among its windows, and a save writes at once.
class ProgramaConReemplazo final : public PartesPrograma {
public:
    TemaSuite tema_programa() const override { return TemaSuite::Oscuro; }
    SplashPrograma splash_programa() override { return {splash, TipoModuloSuite::Tabro, "", ""}; }
    ColorRgba color_carga() const override { return rgb(0x28B472); }
    bool atender_trabajo() override { return false; }
    const EstadoCarga* carga_programa() const override { return nullptr; }
    bool preguntando() const override { return cierre.preguntando() || reemplazo.preguntando() || renombrando; }
    DialogosArchivo* dialogos_programa() override { return &dialogos; }
    void dibujar_programa(ContextoVentana&, const PaletaSuite& paleta) override {
        comenzar_ventana_principal("##programa_con_reemplazo", paleta.fondo_base);
        ImGui::TextUnformatted(documento.c_str());
        ImGui::End();
        if (renombrando) {
            const char* const botones[] = {"Renombrar", "Cancelar"};
            if (const auto r = pregunta_modal("Renombrar archivos", "¿Renombrar los archivos?", botones, 1, paleta)) {
                renombrando = false;
                if (*r == 0) ++renombrados;
            }
        }
    }
    void preguntar_reemplazo(const PaletaSuite& paleta) override {
        reemplazo.preguntar_en_pantalla("abrir otro documento", kGuardarPrueba, paleta, acciones());
    }
    void tras_dialogos() override { reemplazo.atender_tras_guardar(acciones()); }
    void atender_cierre(ContextoVentana& ventana, const PaletaSuite& paleta) override {
        cierre.atender(ventana, cambios, ocupado(), {"cerrar Velto Prueba", kGuardarPrueba}, paleta,
                       [this] { guardar(); });
    }

    // Another document, asked first while this one is unsaved.
    void abrir(const std::string& otro) {
        if (!reemplazo.preguntar(cambios, otro)) documento = otro;
    }

    std::string documento = "propio editado";
    bool cambios = true;
    int guardados = 0;
    bool renombrando = false;
    int renombrados = 0;
    CierreVentana cierre;
    ReemplazoDocumento<std::string> reemplazo;

private:
    void guardar() {
        ++guardados;
        cambios = false;
    }
    AccionesReemplazo<std::string> acciones() {
        return {[this] { guardar(); }, [this] { return cambios; }, [this] { return ocupado(); },
                [this](std::string otro) {
                    documento = std::move(otro);
                    cambios = false;
                }};
    }

    EstadoSplash splash = [] {
        EstadoSplash e;
        e.activo = false;
        return e;
    }();
    DialogosFalsos dialogos;
};

// The program above through its frame shell, with what its frames did.
struct ProgramaEnMarco {
    ArnesImGui arnes;
    ProgramaConReemplazo p;
    MarcoPrograma marco;
    bool cerrada = false;   // the window was sent the close
    int mas_preguntas = 0;  // the most questions one frame drew
    std::function<void()> ui = [this] {
        marco.cuadro(arnes.ventana, p);
        const auto& comandos = arnes.ventana.comandos;
        cerrada = cerrada || std::find(comandos.begin(), comandos.end(),
                                       ComandoVentana{ComandoVentana::Tipo::Cerrar}) != comandos.end();
        mas_preguntas = std::max(mas_preguntas, prueba::preguntas_en_cuadro());
    };
    void cuadros(int n) {
        for (int i = 0; i < n; ++i) arnes.cuadro(ui);
    }
};

// The window manager's close while another question stands (a replacement's, the program's
// own), or a replacement arriving while the close's stands: one question at a time. The
// replacement's and the program's own go first (they are drawn first); the close waits
// and is then asked about the work as it is by then, so a document the first answer
// replaced closes without a question.
TEST(Cierre, UnaPreguntaALaVez) {
    using R = prueba::RespuestaCierre;
    enum class Antes : std::uint8_t { Reemplazo, Cierre, Propia };  // the question that stood first
    struct Caso {
        const char* nombre;
        Antes antes;
        R primera;  // the answer to the question shown first ("Cancelar" for the program's own)
        R segunda;  // to the close's, asked after it; Ninguna: none is asked
        const char* documento;
        bool cierra;
        int guardados;
    };
    const Caso casos[] = {
        {"cancelar el reemplazo y el cierre", Antes::Reemplazo, R::Cancelar, R::Cancelar, "propio editado", false, 0},
        {"cancelar el reemplazo, descartar al cerrar", Antes::Reemplazo, R::Cancelar, R::Descartar, "propio editado",
         true, 0},
        {"cancelar el reemplazo, guardar al cerrar", Antes::Reemplazo, R::Cancelar, R::Guardar, "propio editado", true,
         1},
        {"descartar abre el otro y cierra", Antes::Reemplazo, R::Descartar, R::Ninguna, "otro", true, 0},
        {"guardar guarda, abre el otro y cierra", Antes::Reemplazo, R::Guardar, R::Ninguna, "otro", true, 1},
        {"reemplazo llegado tras el cierre, ambos cancelados", Antes::Cierre, R::Cancelar, R::Cancelar,
         "propio editado", false, 0},
        {"reemplazo llegado tras el cierre, descartado", Antes::Cierre, R::Descartar, R::Ninguna, "otro", true, 0},
        {"pregunta propia cancelada, luego el cierre", Antes::Propia, R::Cancelar, R::Cancelar, "propio editado", false,
         0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ProgramaEnMarco m;
        ProgramaConReemplazo& p = m.p;
        m.cuadros(1);
        switch (c.antes) {
            case Antes::Reemplazo: p.abrir("otro"); break;
            case Antes::Cierre: m.arnes.ventana.cierre_solicitado = true; break;
            case Antes::Propia: p.renombrando = true; break;
        }
        m.cuadros(2);
        ASSERT_EQ(prueba::preguntas_en_cuadro(), 1);
        if (c.antes == Antes::Cierre) {
            p.abrir("otro");
        } else {
            m.arnes.ventana.cierre_solicitado = true;
        }
        m.cuadros(3);
        ASSERT_EQ(prueba::preguntas_en_cuadro(), 1);
        EXPECT_EQ(p.reemplazo.preguntando(), c.antes != Antes::Propia) << "el reemplazo va primero";
        EXPECT_EQ(prueba::pregunta_visible(), c.antes != Antes::Propia);
        EXPECT_TRUE(p.cierre.preguntando()) << "el cierre espera";
        EXPECT_FALSE(m.cerrada);
        if (c.antes == Antes::Propia) {
            prueba::Clicador clicador(m.arnes, m.ui);
            ASSERT_TRUE(clicador.pulsar("Renombrar archivos",
                                        prueba::id_en(prueba::ventana_llamada("Renombrar archivos"), "Cancelar")));
        } else {
            ASSERT_TRUE(prueba::pulsar_respuesta(m.arnes, m.ui, c.primera, kGuardarPrueba));
        }
        m.cuadros(3);
        EXPECT_FALSE(p.reemplazo.pendiente);
        EXPECT_EQ(prueba::pregunta_visible(), c.segunda != R::Ninguna);
        if (c.segunda != R::Ninguna) {
            EXPECT_FALSE(m.cerrada);
            EXPECT_EQ(p.documento, "propio editado");
            ASSERT_TRUE(prueba::pulsar_respuesta(m.arnes, m.ui, c.segunda, kGuardarPrueba));
            m.cuadros(3);
        }
        EXPECT_FALSE(prueba::pregunta_visible());
        EXPECT_EQ(m.cerrada, c.cierra);
        EXPECT_EQ(p.documento, c.documento);
        EXPECT_EQ(p.guardados, c.guardados);
        EXPECT_EQ(p.renombrados, 0);
        EXPECT_FALSE(p.cierre.preguntando());
        EXPECT_EQ(m.mas_preguntas, 1) << "dos preguntas en un cuadro";
    }
}

// Without unsaved work the close does not wait for another question, which guards nothing
// of the document: the window closes at once.
TEST(Cierre, SinCambiosNoEsperaAOtraPregunta) {
    for (const bool reemplazo : {false, true}) {
        SCOPED_TRACE(reemplazo ? "reemplazo guardándose" : "pregunta propia");
        ProgramaEnMarco m;
        m.p.cambios = false;
        if (reemplazo) {
            // A replacement whose save is under way asks nothing more.
            m.p.reemplazo.retener("otro");
            m.p.reemplazo.guardando = true;
        } else {
            m.p.renombrando = true;
        }
        m.cuadros(2);
        m.arnes.ventana.cierre_solicitado = true;
        m.cuadros(1);
        EXPECT_TRUE(m.cerrada);
    }
}

}  // namespace
}  // namespace velto
