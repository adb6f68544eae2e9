// A side panel of the automation window drawn alone, headless, in a window of its own that
// fills the screen, with the clicker over the panel's scrolling region.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "velto_ui_common/arnes.hpp"

namespace rivel_ui::prueba {

class PanelRivel : public EntornoRivel {
protected:
    using Vista = std::function<void(AppFlujos&, const velto::PaletaSuite&)>;

    // `region`: the scrolling child the panel's items sit in.
    PanelRivel(ImVec2 tam, Vista vista, std::string region)
        : tam_(tam), vista_(std::move(vista)), region_(std::move(region)), arnes(ImVec2(tam.x + 20.0f, tam.y)) {}

    // The window past its splash, without data.
    AppFlujos& lista() {
        AppFlujos& a = crear();
        a.splash.activo = false;
        return a;
    }
    void dibujar() {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(tam_);
        ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_NoDecoration);
        vista_(*app, paleta);
        ImGui::End();
    }
    // The item's id inside the panel's scrolling region.
    ImGuiID id_item(const char* etiqueta, std::initializer_list<Tramo> bajo = {}) {
        clicador.cuadro();
        return id_en(ventana_llamada(region_), etiqueta, bajo);
    }
    bool pulsar(const char* etiqueta, std::initializer_list<Tramo> bajo = {}) {
        return clicador.pulsar(region_, id_item(etiqueta, bajo));
    }
    bool hay_item(const char* etiqueta, std::initializer_list<Tramo> bajo = {}) {
        return clicador.buscar(region_, id_item(etiqueta, bajo)).has_value();
    }

private:
    ImVec2 tam_;
    Vista vista_;
    std::string region_;

protected:
    velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
    velto::ArnesImGui arnes;
    Clicador clicador{arnes, [this] { dibujar(); }, Barrido{.x0 = 6.0f, .y0 = 3.0f, .paso_x = 9.0f, .paso_y = 7.0f}};
};

}  // namespace rivel_ui::prueba
