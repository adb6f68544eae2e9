// The central panel: the welcome screen, or the body of the active tab, each view's
// requests applied once it is drawn; and the status bar.
#include "ui/vistas.hpp"

#include "sulko_ui/solicitudes.hpp"

#include "velto_ui_common/barra_estado.hpp"
#include "velto_ui_common/bienvenida.hpp"

#include <fmt/format.h>

namespace sulko_ui {

void dibujar_panel_central(AppSulko& app, const PaletaSulko& p) {
    if (app.mostrar_bienvenida) {
        const velto::DatosBienvenida datos{
            velto::TipoModuloSuite::Sulko, "Velto Sulko — SQL Local y Datos JSON",
            "Ejecuta consultas SQL sin conexión sobre CSV/Excel/.vtbr, aplana JSON o abre un proyecto .vslk.",
            "Nuevo espacio SQL en blanco", "Abrir .vslk / tabla...",
            velto::TextoEntrada{"Ejemplo SQL: Sucursales y Ventas",
                                "Tablas relacionales, JOIN, GROUP BY y muestra JSON listos para ejecutar"}};
        // The shared rule of what a choice means, recorded instead of carried out.
        SolicitudesBienvenida s;
        velto::pantalla_bienvenida(p, datos, app.config->archivos_recientes,
                                   {[&s] { s.nuevo = true; }, [&s] { s.abrir_dialogo = true; },
                                    [&s](const std::filesystem::path& ruta) { s.abrir = ruta; },
                                    [&s] { s.ejemplo = true; }});
        app.aplicar_solicitudes_bienvenida(s);
        return;
    }
    const velto::MarcoTarjeta marco = velto::marco_tarjeta(p);
    if (app.pestana == 0) {
        SolicitudesConsola consola;
        {
            ContenidoTarjeta tarjeta(marco);
            consola = dibujar_consola(app, p);
        }
        app.aplicar_solicitudes_consola(consola);
        ImGui::Dummy(ImVec2(0, 8));
        SolicitudesResultado resultado;
        {
            ContenidoTarjeta tarjeta(marco);
            resultado = mostrar_area_resultado(app, p);
        }
        app.aplicar_solicitudes_resultado(resultado);
    } else if (app.pestana == 1) {
        app.aplicar_solicitudes_conector(dibujar_conector(app, p));
    } else {
        SolicitudesConstructor constructor;
        {
            ContenidoTarjeta tarjeta(marco);
            constructor = mostrar_constructor_visual(app, p);
        }
        app.aplicar_solicitudes_constructor(constructor);
    }
}

std::string texto_derecha_estado(const AppSulko& app, float ancho) {
    const std::string cuenta = fmt::format("{} tabla(s) locales", app.proyecto.tablas.size());
    const std::string completo =
        fmt::format("{} • {} • Vudiv", cuenta,
                    app.config->funciones_red_activas ? "Modo Velto Sulko+ (Red LAN activa)"
                                                      : "Motor SQL 100% offline");
    // The status message matters more than the right-hand text: when the message does not
    // fit beside it, the right-hand text keeps only the table count, then gives way.
    const float ancho_estado = ImGui::CalcTextSize(app.mensaje_estado.c_str()).x;
    for (const std::string* candidato : {&completo, &cuenta})
        if (ancho_estado + ImGui::CalcTextSize(candidato->c_str()).x + 16 <= ancho) return *candidato;
    return {};
}

void dibujar_barra_estado(const AppSulko& app, const PaletaSulko& p) {
    const float ancho = ImGui::GetContentRegionAvail().x;
    const std::string derecha = texto_derecha_estado(app, ancho);
    const float ancho_derecha = derecha.empty() ? 0.0f : ImGui::CalcTextSize(derecha.c_str()).x;
    // The status text is cut before the right-hand text so neither overlaps the other.
    const float disponible = std::max(0.0f, ancho - ancho_derecha - (derecha.empty() ? 0.0f : 16.0f));
    ImGui::AlignTextToFramePadding();
    // Drawn where the aligned text of the line would be; the item keeps the line's place.
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    const ImVec2 pos(cursor.x, cursor.y + ImGui::GetStyle().FramePadding.y);
    const float dibujado = velto::texto_estado_recortado(ImGui::GetWindowDrawList(), pos, app.mensaje_estado, disponible,
                                                         ImGui::GetFontSize(), p.texto_suave);
    ImGui::Dummy(ImVec2(dibujado, ImGui::GetTextLineHeight()));
    if (!derecha.empty()) {
        ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - ancho_derecha);
        texto_color(p.texto_suave, derecha.c_str());
    }
}

}  // namespace sulko_ui
