// The quick-access bar: the window's title bar with the program's logo and name, the
// chosen quick actions, their "..." menu, the document's name with the unsaved mark and the
// title-bar controls. What the user did is carried out after the bar.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "tabro_core/rutas.hpp"
#include "tabro_ui/catalogo_acciones.hpp"
#include "tabro_ui/menus.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_ui_common/tema.hpp"

namespace tabro_ui {

namespace {

constexpr float kAltoBarra = 36.0f;

bool accion_habilitada(const AppHoja& app, tabro::AccionRapida accion) {
    using A = tabro::AccionRapida;
    switch (accion) {
        case A::Deshacer: return !app.documento.historial.pila_deshacer.empty();
        case A::Rehacer: return !app.documento.historial.pila_rehacer.empty();
        case A::ExportarExcel:
        case A::ExportarCsv:
        case A::QuitarVacias:
        case A::QuitarDuplicados:
        case A::BuscarReemplazar: return app.tabla_activa.has_value();
        default: return true;
    }
}

// Places the next item of the row so that an item `alto` high is centred on it.
void centrar_en_fila(float y_centro, float alto) {
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, y_centro - alto * 0.5f));
}

void texto_centrado(std::string_view texto, float tam, velto::EstiloFuente estilo, velto::ColorRgba color,
                    float y_centro) {
    centrar_en_fila(y_centro, velto::medir_texto(texto, tam, estilo).y);
    velto::texto_estilo(texto, tam, estilo, color, false);
}

void dibujar_barra(AppHoja& app, velto::ContextoVentana& ventana, SolicitudesBarraRapida& s,
                   const velto::PaletaSuite& p) {
    const ImVec2 min = ImGui::GetWindowPos();
    const ImVec2 max(min.x + ImGui::GetWindowWidth(), min.y + ImGui::GetWindowHeight());
    velto::zona_arrastre_ventana(ventana, min, max, "tabro_arrastre");
    const float y_centro = (min.y + max.y) * 0.5f;
    const float x_derecha = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x - ancho_controles_barra_titulo();
    const float espacio = ImGui::GetStyle().ItemSpacing.x;

    // The left part gives way to the controls at the right end in a narrow window.
    ImGui::PushClipRect(min, ImVec2(std::max(min.x, x_derecha - espacio), max.y), true);
    centrar_en_fila(y_centro, 22.0f);
    const ImVec2 logo = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(22.0f, 22.0f));
    velto::pintar_icono_modulo(ImGui::GetWindowDrawList(), logo, ImVec2(logo.x + 22.0f, logo.y + 22.0f),
                               velto::TipoModuloSuite::Tabro);
    ImGui::SameLine();
    texto_centrado("Velto Tabro", 13.5f, velto::EstiloFuente::Negrita, p.texto, y_centro);
    ImGui::SameLine();
    texto_centrado("Vudiv Velto", 10.5f, velto::EstiloFuente::Negrita, velto::kVerdeSuite, y_centro);
    ImGui::SameLine();
    centrar_en_fila(y_centro, ImGui::GetFrameHeight());
    separador_vertical(p);

    for (std::size_t i = 0; i < app.config->acciones_rapidas.size(); ++i) {
        const tabro::AccionRapida accion = app.config->acciones_rapidas[i];
        ImGui::SameLine();
        centrar_en_fila(y_centro, 22.0f);
        ImGui::PushID(static_cast<int>(i));
        if (velto::boton_solo_icono(accion_rapida::glifo(accion), accion_rapida::texto_ayuda(accion),
                                    color_glifo_legible(accion_rapida::color(accion), p), accion_habilitada(app, accion),
                                    p)
                .clic)
            s.pulsada = accion;
        ImGui::PopID();
    }
    ImGui::SameLine();
    centrar_en_fila(y_centro, ImGui::GetFrameHeight());
    if (velto::boton_menu("...", "menu_barra_acceso_rapido")) {
        mostrar_menu_opciones_barra_rapida(app.config->acciones_rapidas, s, p);
        ImGui::EndPopup();
    }
    ImGui::SameLine();
    centrar_en_fila(y_centro, ImGui::GetFrameHeight());
    separador_vertical(p);
    ImGui::SameLine();
    const float x_documento = ImGui::GetCursorScreenPos().x;
    const std::string marca = app.documento.cambios_sin_guardar ? "• Sin guardar" : "";
    const float ancho_marca = marca.empty() ? 0.0f : velto::medir_texto(marca, 11.5f, velto::EstiloFuente::Negrita).x;
    const float sitio = x_derecha - 2.0f * espacio - x_documento - (marca.empty() ? 0.0f : ancho_marca + espacio);
    texto_centrado(velto::cortar_texto_a_ancho(etiqueta_documento(app), std::max(sitio, 0.0f), 12.0f), 12.0f,
                   velto::EstiloFuente::Normal, p.texto_suave, y_centro);
    if (!marca.empty()) {
        ImGui::SameLine();
        texto_centrado(marca, 11.5f, velto::EstiloFuente::Negrita, p.acento_secundario, y_centro);
    }
    ImGui::PopClipRect();

    // The left part is cut at the controls, so they keep their place in a narrow window.
    ImGui::SetCursorScreenPos(ImVec2(x_derecha, y_centro - 12.0f));
    controles_barra_titulo(p, ventana.maximizada.value_or(false), app.config->tema, s);
}

}  // namespace

velto::ColorRgba color_glifo_legible(velto::ColorRgba color, const velto::PaletaSuite& p) {
    auto luminancia = [](velto::ColorRgba c) { return (0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b) / 255.0f; };
    const float fondo = luminancia(p.fondo_base);
    const float propia = luminancia(color);
    // The catalogue's colours are chosen for the dark theme: on the light one a pale glyph
    // (the grey-blue of undo and redo) would look fainter than a disabled one, so it is
    // darkened to the light theme's contrast.
    constexpr float kMaxSobreClaro = 0.45f;
    if (fondo < 0.5f || propia <= kMaxSobreClaro) return color;
    const float f = kMaxSobreClaro / propia;
    auto canal = [f](std::uint8_t v) { return static_cast<std::uint8_t>(v * f + 0.5f); };
    return {canal(color.r), canal(color.g), canal(color.b), color.a};
}

std::string etiqueta_documento(const AppHoja& app) {
    if (app.documento.ruta_proyecto) {
        if (auto nombre = tabro::nombre_archivo_unicode(*app.documento.ruta_proyecto)) return *nombre;
    }
    if (app.tabla_activa) return app.tabla_activa->nombre_archivo;
    return "Sin documento";
}

void mostrar_barra_acceso_rapido(AppHoja& app, velto::ContextoVentana& ventana, const velto::PaletaSuite& p) {
    SolicitudesBarraRapida s;
    ImGui::PushStyleColor(ImGuiCol_ChildBg, p.fondo_base.vec4());
    ImGui::PushStyleColor(ImGuiCol_Border, p.borde.vec4());
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10.0f, 4.0f));
    ImGui::BeginChild("##barra_acceso_rapido", ImVec2(0.0f, kAltoBarra), true,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                          ImGuiWindowFlags_AlwaysUseWindowPadding);
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
    dibujar_barra(app, ventana, s, p);
    ImGui::EndChild();

    const bool maximizada = ventana.maximizada.value_or(false);
    if (s.peticion_ventana == velto::AccionBotonVentana::Minimizar ||
        s.peticion_ventana == velto::AccionBotonVentana::MaximizarRestaurar)
        velto::aplicar_accion_boton_ventana(ventana, s.peticion_ventana, maximizada);
    app.aplicar_solicitudes_barra_rapida(std::move(s));
}

}  // namespace tabro_ui
