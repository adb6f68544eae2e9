// The cases of closing a program's window with and without unsaved work, the same for
// every program that holds a document, and the driver that plays one through the
// program's frames: the window manager's close request, then the answer clicked in the
// "Cambios sin guardar" question.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>

#include "clics_prueba.hpp"
#include "velto_ui_common/arnes.hpp"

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
    const char* etiqueta = respuesta == RespuestaCierre::Guardar    ? etiqueta_guardar
                           : respuesta == RespuestaCierre::Descartar ? "Descartar cambios"
                                                                     : "Cancelar";
    Clicador clicador(arnes, vigilada);
    EXPECT_TRUE(clicador.pulsar("Cambios sin guardar", id_en(pregunta, etiqueta))) << etiqueta;
    for (int i = 0; i < 3; ++i) arnes.cuadro(vigilada);
    return cerrada;
}

// True when the question is drawn in the latest frame.
inline bool pregunta_visible() {
    const ImGuiWindow* w = ventana_llamada("Cambios sin guardar");
    return w != nullptr && w->Active;
}

}  // namespace velto::prueba
