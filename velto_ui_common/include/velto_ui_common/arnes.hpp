// A headless toolkit context for tests and benchmarks: a built font atlas, no renderer,
// frames stepped by the caller with injected keys (GLFW codes), mouse and text.
#pragma once

#include <functional>
#include <span>

#include <imgui.h>

#include "velto_ui_common/ventana.hpp"

namespace velto {

class ArnesImGui {
public:
    explicit ArnesImGui(ImVec2 tam_pantalla = ImVec2(1280.0f, 800.0f));
    ~ArnesImGui();
    ArnesImGui(const ArnesImGui&) = delete;
    ArnesImGui& operator=(const ArnesImGui&) = delete;

    // One frame: the window reports are kept, its requests cleared, then NewFrame, fn, Render.
    void cuadro(const std::function<void()>& fn);
    // The same inside a borderless window covering the whole screen.
    void cuadro_en_ventana(const std::function<void()>& fn);

    // Input for the next frame.
    void mover_raton(ImVec2 pos);
    void raton_fuera();
    void boton_raton(int boton, bool abajo);
    void rueda(float vertical, float horizontal = 0.0f);
    void tecla(int codigo_glfw, bool abajo);
    void modificadores(bool ctrl, bool shift, bool alt = false);
    void caracter(unsigned int c);
    // Press in one frame and release in the next at pos, running fn in both.
    void clic(ImVec2 pos, const std::function<void()>& fn, int boton = 0);
    // Press and release of a key over two frames.
    void pulsar_tecla(int codigo_glfw, const std::function<void()>& fn);
    // Keys pressed together in one frame (Ctrl held when asked) and released in the next.
    void pulsar_teclas(std::span<const int> codigos_glfw, bool ctrl, const std::function<void()>& fn);

    float delta = 1.0f / 60.0f;
    ContextoVentana ventana;
    ImGuiContext* contexto() const { return contexto_; }
    const ImDrawData* datos_dibujo() const;

private:
    ImGuiContext* contexto_ = nullptr;
    ImGuiContext* anterior_ = nullptr;
};

// Runs fn inside a borderless window covering the whole screen, as cuadro_en_ventana does.
void en_ventana_completa(const std::function<void()>& fn);

// The process's shared font atlas with the suite's fonts, built once.
ImFontAtlas* atlas_compartido();

}  // namespace velto
