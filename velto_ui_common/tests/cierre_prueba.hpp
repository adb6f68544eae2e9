// The cases of closing a program's window with and without unsaved work, the same for
// every program that holds a document, and the driver that plays one through the
// program's frames: the window manager's close request, then the answer clicked in the
// "Cambios sin guardar" question. And every input a user gives behind a standing
// question, as one table, with the driver that gives all of it to a program.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "clics_prueba.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/marco_programa.hpp"
#include "velto_ui_common/teclas.hpp"

namespace velto::prueba {

enum class RespuestaCierre : std::uint8_t { Ninguna, Guardar, Descartar, Cancelar };

struct CasoCierre {
    const char* nombre;
    bool cambios;               // unsaved work before the close
    RespuestaCierre respuesta;  // the answer clicked in the question
    bool guardado_falla;        // the save's target cannot be written
    bool cierra;                // the window is asked to close
};

inline constexpr CasoCierre kCasosCierre[] = {
    {"sin cambios cierra al momento", false, RespuestaCierre::Ninguna, false, true},
    {"cancelar se queda con el trabajo", true, RespuestaCierre::Cancelar, false, false},
    {"descartar cierra", true, RespuestaCierre::Descartar, false, true},
    {"guardar guarda y cierra", true, RespuestaCierre::Guardar, false, true},
    {"guardado fallido no cierra", true, RespuestaCierre::Guardar, true, false},
};

// Clicks `respuesta` in the "Cambios sin guardar" question that `ui` (one frame of the
// program) draws; false when the question or the answer is not there.
inline bool pulsar_respuesta(ArnesImGui& arnes, const std::function<void()>& ui, RespuestaCierre respuesta,
                             const char* etiqueta_guardar, Barrido barrido = {}) {
    const ImGuiWindow* pregunta = ventana_llamada("Cambios sin guardar");
    if (pregunta == nullptr || respuesta == RespuestaCierre::Ninguna) return false;
    const char* etiqueta = respuesta == RespuestaCierre::Guardar    ? etiqueta_guardar
                           : respuesta == RespuestaCierre::Descartar ? "Descartar cambios"
                                                                     : "Cancelar";
    Clicador clicador(arnes, ui, barrido);
    return clicador.pulsar("Cambios sin guardar", id_en(pregunta, etiqueta));
}

// Plays a case through `ui` (one frame of the program): the close request, then the answer
// to the question when the window did not close at once. True when the window was asked
// to close; the question must show exactly when the close was held.
inline bool cerrar_con_respuesta(ArnesImGui& arnes, const std::function<void()>& ui, RespuestaCierre respuesta,
                                 const char* etiqueta_guardar) {
    bool cerrada = false;
    const auto vigilada = [&] {
        ui();
        const auto& c = arnes.ventana.comandos;
        cerrada = cerrada || std::find(c.begin(), c.end(), ComandoVentana{ComandoVentana::Tipo::Cerrar}) != c.end();
    };
    arnes.ventana.cierre_solicitado = true;
    arnes.cuadro(vigilada);
    arnes.cuadro(vigilada);
    ImGuiWindow* pregunta = ventana_llamada("Cambios sin guardar");
    const bool visible = pregunta != nullptr && pregunta->Active;
    EXPECT_EQ(visible, !cerrada) << "la pregunta se muestra solo si el cierre se retiene";
    if (cerrada || respuesta == RespuestaCierre::Ninguna) return cerrada;
    EXPECT_TRUE(pulsar_respuesta(arnes, vigilada, respuesta, etiqueta_guardar)) << static_cast<int>(respuesta);
    for (int i = 0; i < 3; ++i) arnes.cuadro(vigilada);
    return cerrada;
}

// True when the question is drawn in the latest frame.
inline bool pregunta_visible() {
    const ImGuiWindow* w = ventana_llamada("Cambios sin guardar");
    return w != nullptr && w->Active;
}

// How many questions the latest frame drew: each draws the backdrop once.
inline int preguntas_en_cuadro() {
    const ImGuiWindow* fondo = ImGui::FindWindowByName("##velto_pregunta_fondo");
    return fondo != nullptr && fondo->Active ? fondo->BeginCount : 0;
}

// Where input goes behind a question: the items found on the window behind it, and points
// spread over the whole window (a canvas or a grid takes the wheel and drags anywhere);
// none of them over the question.
struct PuntosDetras {
    std::vector<ImVec2> items;
    std::vector<ImVec2> zonas;
};

// One kind of input a user gives while a question stands, over the frames `ui` draws.
struct EntradaDetras {
    const char* nombre;
    void (*dar)(ArnesImGui& arnes, const std::function<void()>& ui, const PuntosDetras& puntos);
};

// Types `texto` as a keyboard does: each key down with its character in one frame, up in
// the next (letters by their capital's key code, other characters by their own).
inline void teclear(ArnesImGui& arnes, const std::function<void()>& ui, std::string_view texto) {
    for (const char c : texto) {
        const int tecla = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : static_cast<unsigned char>(c);
        arnes.tecla(tecla, true);
        arnes.caracter(static_cast<unsigned char>(c));
        arnes.cuadro(ui);
        arnes.tecla(tecla, false);
        arnes.cuadro(ui);
    }
}

inline void doble_clic(ArnesImGui& arnes, ImVec2 p, const std::function<void()>& ui) {
    arnes.clic(p, ui);
    arnes.clic(p, ui);
}

// Press at `p`, three steps of motion, release.
inline void arrastrar(ArnesImGui& arnes, ImVec2 p, const std::function<void()>& ui) {
    arnes.mover_raton(p);
    arnes.boton_raton(0, true);
    arnes.cuadro(ui);
    for (int i = 1; i <= 3; ++i) {
        arnes.mover_raton(ImVec2(p.x + 15.0f * static_cast<float>(i), p.y + 10.0f * static_cast<float>(i)));
        arnes.cuadro(ui);
    }
    arnes.boton_raton(0, false);
    arnes.cuadro(ui);
}

// Every kind of input, each given at every point where it could act.
inline const EntradaDetras kEntradasDetras[] = {
    {"texto tecleado", [](ArnesImGui& a, const std::function<void()>& ui, const PuntosDetras&) {
         teclear(a, ui, "abc 12=-");
     }},
    {"teclas", [](ArnesImGui& a, const std::function<void()>& ui, const PuntosDetras&) {
         for (const int t : {kTeclaSuprimir, kTeclaEnter, kTeclaNumericoEnter, kTeclaRetroceso, kTeclaTab,
                             kTeclaEspacio, kTeclaAbajo, kTeclaArriba, kTeclaDerecha, kTeclaIzquierda, kTeclaAvPag,
                             kTeclaRePag, kTeclaInicio, kTeclaFin, kTeclaIgual, kTeclaMenos, kTecla0,
                             static_cast<int>('A'), kTeclaF1, kTeclaF2, kTeclaF5, kTeclaF9, kTeclaF10, kTeclaF11})
             a.pulsar_tecla(t, ui);
     }},
    {"atajos con Ctrl", [](ArnesImGui& a, const std::function<void()>& ui, const PuntosDetras&) {
         for (const char letra : std::string_view("ONSEPZYHMFCVXAD")) {
             const int teclas[] = {static_cast<int>(letra)};
             a.pulsar_teclas(teclas, true, ui);
         }
         for (const int t : {kTeclaEnter, kTeclaSuprimir, kTeclaInicio, kTeclaFin}) {
             const int teclas[] = {t};
             a.pulsar_teclas(teclas, true, ui);
         }
         // Ctrl+Shift+Z, redo in some programs.
         a.modificadores(true, true);
         a.pulsar_tecla('Z', ui);
         a.modificadores(false, false);
     }},
    {"clics", [](ArnesImGui& a, const std::function<void()>& ui, const PuntosDetras& p) {
         for (const ImVec2 punto : p.items) a.clic(punto, ui);
     }},
    {"dobles clics", [](ArnesImGui& a, const std::function<void()>& ui, const PuntosDetras& p) {
         for (const ImVec2 punto : p.items) doble_clic(a, punto, ui);
     }},
    {"clics derechos", [](ArnesImGui& a, const std::function<void()>& ui, const PuntosDetras& p) {
         for (const ImVec2 punto : p.items) a.clic(punto, ui, 1);
     }},
    {"rueda", [](ArnesImGui& a, const std::function<void()>& ui, const PuntosDetras& p) {
         for (const ImVec2 punto : p.zonas) {
             a.mover_raton(punto);
             for (const bool ctrl : {false, true}) {
                 a.modificadores(ctrl, false);
                 a.rueda(-3.0f, 2.0f);
                 a.cuadro(ui);
                 a.rueda(3.0f, -2.0f);
                 a.cuadro(ui);
             }
             a.modificadores(false, false);
         }
     }},
    {"arrastres", [](ArnesImGui& a, const std::function<void()>& ui, const PuntosDetras& p) {
         for (const ImVec2 punto : p.zonas) arrastrar(a, punto, ui);
     }},
    {"archivo soltado", [](ArnesImGui& a, const std::function<void()>& ui, const PuntosDetras&) {
         a.ventana.archivos_soltados = {"/no/existe/soltado.csv"};
         a.cuadro(ui);
     }},
};

// The question a program's test opens: how it is brought up (the window manager's close
// when none is given), its window and the answer that keeps everything as it is; and what
// Enter pressed after that answer must leave as it is (what the driver's `foto` gives, when
// none is given). `preguntas`: how many questions stand in turn (a close asked while a
// replacement's question stands is asked after it), each in the same window.
struct PreguntaPrueba {
    std::function<void()> preguntar = {};
    const char* ventana = "Cambios sin guardar";
    const char* cancelar = "Cancelar";
    std::function<std::string()> documento = {};
    int preguntas = 1;
};

// With a question open, nothing behind it reacts. The items behind are found on a few rows
// of the window (the title bar, the toolbars, the work area) while nothing covers them;
// then, with the question up, every input of kEntradasDetras is given behind it. `foto`
// gives what the program holds that any of them would change (its document, status line,
// file dialogs asked for): it must not move, the question must still stand, and it must be
// the only one drawn. Then the question is cancelled (each in turn, when more stand one
// after another, with every input given behind each), and Enter, pressed after it, changes
// nothing either: no editor opened behind the question holds what was typed.
inline void nada_detras_de_la_pregunta(ArnesImGui& arnes, const std::function<void()>& ui,
                                       const std::function<std::string()>& foto, const PreguntaPrueba& pregunta) {
    const auto abierta = [&] {
        const ImGuiWindow* w = ventana_llamada(pregunta.ventana);
        return w != nullptr && w->Active;
    };
    const ImVec2 tam = ImGui::GetIO().DisplaySize;
    std::map<ImGuiID, ImVec2> items;
    for (float y : {12.0f, 22.0f, 40.0f, 56.0f, 72.0f, 90.0f, 0.3f * tam.y, 0.55f * tam.y, 0.8f * tam.y}) {
        for (float x = 6.0f; x < tam.x; x += 12.0f) {
            arnes.mover_raton(ImVec2(x, y));
            arnes.cuadro(ui);
            if (GImGui->HoveredId != 0) items.emplace(GImGui->HoveredId, ImVec2(x, y));
        }
    }
    arnes.raton_fuera();
    ASSERT_FALSE(items.empty());

    if (pregunta.preguntar) {
        pregunta.preguntar();
    } else {
        arnes.ventana.cierre_solicitado = true;
    }
    arnes.cuadro(ui);
    arnes.cuadro(ui);
    for (int n = 0; n < pregunta.preguntas; ++n) {
        SCOPED_TRACE("pregunta " + std::to_string(n + 1));
        ASSERT_TRUE(abierta()) << pregunta.ventana;
        ASSERT_EQ(preguntas_en_cuadro(), 1);
        const ImGuiWindow* w = ventana_llamada(pregunta.ventana);
        const ImRect caja(w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y));
        PuntosDetras puntos;
        for (const auto& [id, p] : items) {
            if (!caja.Contains(p)) puntos.items.push_back(p);
        }
        for (float y = 0.1f; y < 1.0f; y += 0.2f) {
            for (float x = 0.1f; x < 1.0f; x += 0.2f) {
                const ImVec2 p(x * tam.x, y * tam.y);
                if (!caja.Contains(p)) puntos.zonas.push_back(p);
            }
        }

        const std::string antes = foto();
        for (const EntradaDetras& entrada : kEntradasDetras) {
            SCOPED_TRACE(entrada.nombre);
            entrada.dar(arnes, ui, puntos);
            arnes.raton_fuera();
            arnes.cuadro(ui);
            ASSERT_TRUE(abierta());
            EXPECT_EQ(preguntas_en_cuadro(), 1);
            EXPECT_EQ(foto(), antes);
        }

        Clicador clicador(arnes, ui);
        ASSERT_TRUE(clicador.pulsar(pregunta.ventana, id_en(ventana_llamada(pregunta.ventana), pregunta.cancelar)));
        arnes.cuadro(ui);
        arnes.cuadro(ui);
    }
    EXPECT_FALSE(abierta());
    const std::function<std::string()>& documento = pregunta.documento ? pregunta.documento : foto;
    const std::string cancelada = documento();
    for (int i = 0; i < 2; ++i) {
        arnes.pulsar_tecla(kTeclaEnter, ui);
        arnes.cuadro(ui);
    }
    EXPECT_EQ(documento(), cancelada) << "Enter tras cancelar";
}

// The same, the question brought up by `preguntar` (the window manager's close when none).
inline void nada_detras_de_la_pregunta(ArnesImGui& arnes, const std::function<void()>& ui,
                                       const std::function<std::string()>& foto,
                                       const std::function<void()>& preguntar = {}) {
    nada_detras_de_la_pregunta(arnes, ui, foto, PreguntaPrueba{.preguntar = preguntar});
}

// The same over a program's parts driven through a frame shell of its own, for a table of
// programs.
inline void nada_detras_de_la_pregunta(ArnesImGui& arnes, PartesPrograma& programa,
                                       const std::function<std::string()>& foto, const PreguntaPrueba& pregunta = {}) {
    MarcoPrograma marco;
    nada_detras_de_la_pregunta(arnes, [&] { marco.cuadro(arnes.ventana, programa); }, foto, pregunta);
}

}  // namespace velto::prueba
