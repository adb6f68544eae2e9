// The title bar (logo, name, version badge, language toggle, theme switch, caption
// buttons), which gives back its two switches, the navigation of the eight sections and the
// status line.
#include <imgui.h>

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "ui/comun.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/barra_estado.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_ui_common/idioma.hpp"
#include "velto_ui_common/ventana.hpp"

namespace marvo_ui {

namespace {

using velto::EstiloFuente;

// Paints the window's frame around the sections on ImGui draw lists, with invisible buttons taking
// the clicks on the badge and the navigation rows. A change of section is written at once to
// app.seccion, while theme and language changes also reach the caller as flags. The title bar is
// laid out from both edges, right-hand controls first, so that the subtitle on the left knows how
// much room remains. Section labels come from one table indexed by the Seccion value, and
// etiqueta_seccion gives them to other views.
constexpr float kAltoBarraTitulo = 44.0f;

struct EtiquetaSeccion {
    const char* es;
    const char* en;
    velto::IconoSuite icono;
};
// Indexed by the numeric value of Seccion, so the rows must keep the order of its enumerators. A
// missing last row still compiles and leaves null labels.
constexpr std::array<EtiquetaSeccion, kNumSecciones> kEtiquetasSeccion = {{
    {"Aplicaciones", "Applications", velto::IconoSuite::Pantalla},
    {"Recientes", "Recent files", velto::IconoSuite::Reloj},
    {"Plantillas", "Templates", velto::IconoSuite::Tabla},
    {"Documentación", "Documentation", velto::IconoSuite::Ayuda},
    {"Telemetría", "Telemetry", velto::IconoSuite::GraficoBarras},
    {"Actualizaciones", "Updates", velto::IconoSuite::Recargar},
    {"Paquetes", "Packages", velto::IconoSuite::Descargar},
    {"Configuración", "Settings", velto::IconoSuite::Teclado},
}};

}  // namespace

// The index is not checked: `s` must be below kNumSecciones.
const char* etiqueta_seccion(const AppCentro& app, Seccion s) {
    const EtiquetaSeccion& e = kEtiquetasSeccion[static_cast<std::size_t>(s)];
    return app.tr(e.es, e.en);
}

void encabezado_seccion(std::string_view titulo, std::string_view subtitulo, const velto::PaletaSuite& paleta) {
    velto::texto_estilo(titulo, 19.0f, EstiloFuente::Negrita, paleta.texto);
    velto::texto_estilo(subtitulo, 12.5f, EstiloFuente::Normal, paleta.texto_suave);
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
}

// The badge's text and colour for the state of the update check. Up to date shows the running
// version, as in "Up to date (v2.0.9)"; a new version shows the one named by the manifest instead.
InsigniaVersion insignia_version(const AppCentro& app, const velto::PaletaSuite& paleta) {
    using Tipo = velto::EstadoVerificacionVersion::Tipo;
    const velto::EstadoVerificacionVersion& e = app.estado_version;
    switch (e.tipo) {
        case Tipo::SinOrigen: return {app.tr("Sin origen de actualizaciones", "No update source"), paleta.texto_suave};
        case Tipo::Verificando: return {app.tr("Verificando...", "Checking..."), paleta.azul_claro};
        case Tipo::AlDia:
            return {fmt::format("{} ({})", app.tr("Al día", "Up to date"), marvo::vistas::con_v(e.version_actual)),
                    paleta.verde};
        case Tipo::NuevaVersion:
            return {fmt::format("{} {}", app.tr("Nueva versión", "New version"), marvo::vistas::con_v(e.manifiesto.version)),
                    paleta.ambar};
        case Tipo::Error: return {app.tr("Error de verificación", "Check failed"), paleta.ambar};
    }
    // The switch has no default, so a compiler can warn about a kind added without its case. A
    // value that matches no case ends here, with an empty text.
    return {{}, paleta.texto_suave};
}

// Draws from the cursor over the window's full width, so the cursor must be at the left edge on
// entry. The flags returned hold for this frame only.
SolicitudesBarraSuperior mostrar_barra_superior(AppCentro& app, velto::ContextoVentana& ventana,
                                                const velto::PaletaSuite& paleta) {
    SolicitudesBarraSuperior s;
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float ancho = ImGui::GetWindowWidth();
    const ImVec2 b(a.x + ancho, a.y + kAltoBarraTitulo);
    ImDrawList* lista = ImGui::GetWindowDrawList();
    lista->AddRectFilled(a, b, paleta.fondo_panel.u32());
    lista->AddLine(ImVec2(a.x, b.y - 0.5f), ImVec2(b.x, b.y - 0.5f), paleta.borde.u32());
    velto::zona_arrastre_ventana(ventana, a, b, "marvo_drag_bar");

    // Centres a row 26 high in the bar: (44 - 26) / 2 puts it 9 below the top.
    const float y = a.y + (kAltoBarraTitulo - 26.0f) * 0.5f;
    // Right-hand controls, from the edge inwards.
    const bool maximizada = ventana.maximizada.value_or(false);
    // Each call to siguiente makes room for one control of the given width, so the order of the
    // calls is the order on screen from right to left.
    velto::DesdeLaDerecha fila(a.x + ancho - 12.0f, y, 8.0f);
    fila.siguiente(velto::kAnchoBotonesVentana);
    velto::aplicar_accion_boton_ventana(
        ventana, velto::botones_ventana(paleta, maximizada, app.tr("Cerrar Velto Marvo", "Close Velto Marvo")),
        maximizada);
    fila.siguiente(24.0f, 10.0f);
    if (velto::boton_solo_icono(velto::IconoSuite::Radio,
                                app.tr("Cambiar tema claro/oscuro", "Switch light/dark theme"),
                                paleta.acento_secundario, true, paleta)
            .clic) {
        s.alternar_tema = true;
    }
    fila.siguiente(30.0f);
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, y + 2.0f));
    // The toggle switches the language at once, so the rest of the window is drawn in it.
    if (velto::boton_idioma(app.config->idioma, paleta)) s.idioma_cambiado = true;
    // Worked out after the toggle, so a language change in this frame already counts, and before
    // its place is asked for, because the place depends on the width of the text.
    const InsigniaVersion insignia = insignia_version(app, paleta);
    const ImVec2 tam = velto::medir_texto(insignia.texto, 11.5f);
    // The text has 8 of padding on each side: a text 90 wide takes a badge of 106.
    fila.siguiente(tam.x + 16.0f, 12.0f);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const ImVec2 q(p.x + tam.x + 16.0f, p.y + 24.0f);
    // The button moves the cursor, which is why both corners are taken before it. A click only
    // shows the updates section; it starts no check.
    if (ImGui::InvisibleButton("##insignia_version", ImVec2(tam.x + 16.0f, 24.0f))) {
        app.seccion = Seccion::Actualizaciones;
    }
    if (ImGui::IsItemHovered() && app.estado_version.tipo == velto::EstadoVerificacionVersion::Tipo::Error) {
        ImGui::SetTooltip("%s", app.estado_version.mensaje.c_str());
    }
    // The radius of 12 is half the height of 24, which rounds the ends fully.
    lista->AddRectFilled(p, q, paleta.fondo_control.u32(), 12.0f);
    lista->AddRect(p, q, insignia.color.u32(), 12.0f);
    velto::dibujar_texto(lista, ImVec2(p.x + 8.0f, p.y + (24.0f - tam.y) * 0.5f), insignia.texto, 11.5f,
                         EstiloFuente::Normal, insignia.color);

    // Left: logo and names.
    const ImVec2 logo(a.x + 14.0f, a.y + (kAltoBarraTitulo - 24.0f) * 0.5f);
    velto::pintar_icono_modulo(lista, logo, ImVec2(logo.x + 24.0f, logo.y + 24.0f), velto::TipoModuloSuite::Marvo);
    // A fixed sample is measured, so the vertical centring does not depend on the text drawn.
    const float alto_nombre = velto::medir_texto("Ag", 15.0f, EstiloFuente::Negrita).y;
    velto::dibujar_texto(lista, ImVec2(logo.x + 32.0f, a.y + (kAltoBarraTitulo - alto_nombre) * 0.5f), "Velto Marvo",
                         15.0f, EstiloFuente::Negrita, paleta.texto);
    const float x_sub = logo.x + 32.0f + velto::medir_texto("Velto Marvo", 15.0f, EstiloFuente::Negrita).x + 10.0f;
    const std::string subtitulo =
        fmt::format("{} • Suite Velto {}", app.tr("Centro de control", "Control centre"), velto::kVersionSuite);
    // The subtitle is left out whole, not cut, when it would come within 12 of the right-hand
    // controls. Starting at 160 and 250 wide it ends at 410, so fila.x() must be above 422.
    if (x_sub + velto::medir_texto(subtitulo, 11.5f).x < fila.x() - 12.0f) {
        velto::dibujar_texto(lista, ImVec2(x_sub, a.y + (kAltoBarraTitulo - velto::medir_texto("Ag", 11.5f).y) * 0.5f),
                             subtitulo, 11.5f, EstiloFuente::Normal, kAcentoMarvo);
    }
    // The controls have left the cursor inside the bar. ImGui wants an item after a cursor move
    // that extends the window, hence the empty Dummy; the second move takes back the spacing that
    // Dummy adds, so what follows touches the bar.
    ImGui::SetCursorScreenPos(ImVec2(a.x, b.y));
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
    ImGui::SetCursorScreenPos(ImVec2(a.x, b.y));
    return s;
}

// Counts from 0 and casts to Seccion, so the enumerators must run without gaps.
void mostrar_navegacion(AppCentro& app, const velto::PaletaSuite& paleta) {
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    ImDrawList* lista = ImGui::GetWindowDrawList();
    for (std::size_t i = 0; i < kNumSecciones; ++i) {
        const Seccion s = static_cast<Seccion>(i);
        const bool activa = app.seccion == s;
        const ImVec2 p = ImGui::GetCursorScreenPos();
        // The rows share the label "##seccion"; the index makes their ids differ, without which
        // ImGui could not tell the clicks apart.
        ImGui::PushID(static_cast<int>(i));
        const bool clic = ImGui::InvisibleButton("##seccion", ImVec2(kAnchoNavegacion - 16.0f, 34.0f));
        const bool encima = ImGui::IsItemHovered();
        ImGui::PopID();
        const ImVec2 a(p.x + 8.0f, p.y);
        const ImVec2 b(p.x + kAnchoNavegacion - 8.0f, p.y + 34.0f);
        if (activa || encima) lista->AddRectFilled(a, b, (activa ? paleta.fondo_tarjeta : paleta.fondo_control).u32(), 6.0f);
        if (activa) lista->AddRectFilled(a, ImVec2(a.x + 3.0f, b.y), kAcentoMarvo.u32(), 2.0f);
        const velto::ColorRgba color = activa ? kAcentoMarvo : paleta.texto_suave;
        // The 16 by 16 icon sits 9 from the top and 9 from the bottom of the 34 high row.
        velto::pintar_glifo_icono(lista, ImVec2(a.x + 12.0f, a.y + 9.0f), ImVec2(a.x + 28.0f, a.y + 25.0f),
                                  kEtiquetasSeccion[i].icono, color);
        const float alto = velto::medir_texto("Ag", 13.0f).y;
        velto::dibujar_texto(lista, ImVec2(a.x + 36.0f, a.y + (34.0f - alto) * 0.5f), etiqueta_seccion(app, s), 13.0f,
                             activa ? EstiloFuente::Negrita : EstiloFuente::Normal, activa ? paleta.texto : paleta.texto_suave);
        // Applied once the row is painted, so the clicked row shows as active from the next frame.
        if (clic) app.seccion = s;
        ImGui::Dummy(ImVec2(0.0f, 2.0f));
    }
}

void mostrar_barra_estado(AppCentro& app, const velto::PaletaSuite& paleta) {
    const ImVec2 a = ImGui::GetCursorScreenPos();
    velto::barra_estado_con_marca(a, ImVec2(a.x + ImGui::GetWindowWidth(), a.y + kAltoBarraEstado), app.estado,
                                  kAcentoMarvo, paleta);
    ImGui::Dummy(ImVec2(0.0f, kAltoBarraEstado));
}

}  // namespace marvo_ui
