// The cases of closing a program's window with and without unsaved work, the same for
// every program that holds a document, and the driver that plays one through the
// program's frames: the window manager's close request, then the answer clicked in the
// "Cambios sin guardar" question.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "clics_prueba.hpp"
#include "velto_ui_common/arnes.hpp"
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

// With the "Cambios sin guardar" question open, nothing behind it reacts: the items found
// on a few rows of the window (the title bar, the toolbars, the work area) are clicked,
// plain keys and the shortcuts are pressed and a file is dropped. `foto` gives what the
// program holds that any of them would change (its document, status line, file dialogs
// asked for): it must not move, and the question must still stand. `preguntar` brings the
// question up (a replacement of the document held, say); by default the window manager's
// close does.
inline void nada_detras_de_la_pregunta(ArnesImGui& arnes, const std::function<void()>& ui,
                                       const std::function<std::string()>& foto,
                                       const std::function<void()>& preguntar = {}) {
    // The items behind, found while no question covers them.
    std::map<ImGuiID, ImVec2> items;
    const ImVec2 tam = ImGui::GetIO().DisplaySize;
    for (float y : {12.0f, 22.0f, 40.0f, 56.0f, 72.0f, 90.0f, 0.3f * tam.y, 0.55f * tam.y, 0.8f * tam.y}) {
        for (float x = 6.0f; x < tam.x; x += 12.0f) {
            arnes.mover_raton(ImVec2(x, y));
            arnes.cuadro(ui);
            if (GImGui->HoveredId != 0) items.emplace(GImGui->HoveredId, ImVec2(x, y));
        }
    }
    arnes.raton_fuera();
    ASSERT_FALSE(items.empty());

    if (preguntar) {
        preguntar();
    } else {
        arnes.ventana.cierre_solicitado = true;
    }
    arnes.cuadro(ui);
    arnes.cuadro(ui);
    ASSERT_TRUE(pregunta_visible());
    const std::string antes = foto();
    const ImGuiWindow* pregunta = ventana_llamada("Cambios sin guardar");
    for (const auto& [id, p] : items) {
        const bool sobre_pregunta = p.x >= pregunta->Pos.x && p.x <= pregunta->Pos.x + pregunta->Size.x &&
                                    p.y >= pregunta->Pos.y && p.y <= pregunta->Pos.y + pregunta->Size.y;
        if (!sobre_pregunta) arnes.clic(p, ui);
    }
    arnes.raton_fuera();
    for (int tecla : {kTeclaSuprimir, kTeclaEnter, kTeclaRetroceso, kTeclaTab, kTeclaAbajo, kTeclaDerecha,
                      static_cast<int>('A'), kTeclaF1, kTeclaF2, kTeclaF5, kTeclaF9, kTeclaF10, kTeclaF11}) {
        arnes.pulsar_tecla(tecla, ui);
    }
    for (char letra : std::string_view("ONSEPZYHMF")) {
        const int teclas[] = {static_cast<int>(letra)};
        arnes.pulsar_teclas(teclas, true, ui);
    }
    const int ctrl_enter[] = {kTeclaEnter};
    arnes.pulsar_teclas(ctrl_enter, true, ui);
    arnes.ventana.archivos_soltados = {"/no/existe/soltado.csv"};
    arnes.cuadro(ui);
    arnes.cuadro(ui);
    EXPECT_TRUE(pregunta_visible());
    EXPECT_EQ(foto(), antes);
}

}  // namespace velto::prueba
