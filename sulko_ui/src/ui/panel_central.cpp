// The central panel: the welcome screen, or the body of the active tab; and the
// right-hand text of the status bar.
#include "ui/vistas.hpp"

#include "velto_ui_common/bienvenida.hpp"
#include "velto_ui_common/plantillas.hpp"

#include <fmt/format.h>

namespace sulko_ui {

void dibujar_panel_central(AppSulko& app, const PaletaSulko& p) {
    if (app.mostrar_bienvenida) {
        velto::ContenidoBienvenida c;
        c.titulo = "Velto Sulko — SQL Local y Datos JSON";
        c.descripcion = "Ejecuta consultas SQL sin conexión sobre CSV/Excel/.vtbr, aplana JSON o abre un proyecto .vslk.";
        c.texto_boton_principal = "Nuevo espacio SQL en blanco";
        c.texto_boton_secundario = "Abrir .vslk / tabla...";
        c.recientes = app.config->archivos_recientes;
        c.tipo = velto::TipoModuloSuite::Sulko;
        c.plantillas.push_back({"Ejemplo SQL: Sucursales y Ventas",
                                "Tablas relacionales, JOIN, GROUP BY y muestra JSON listos para ejecutar", std::nullopt,
                                velto::TipoModuloSuite::Sulko});
        // The catalogue is a file: read once, not every frame.
        static const std::vector<velto::PlantillaBienvenida> catalogo =
            velto::cargar_plantillas_modulo(velto::TipoModuloSuite::Sulko);
        c.plantillas.insert(c.plantillas.end(), catalogo.begin(), catalogo.end());
        const velto::AccionBienvenida a = velto::panel_bienvenida(p, c);
        if (std::holds_alternative<velto::AccionBienvenida::BotonPrincipal>(a.valor)) {
            app.nuevo_espacio();
        } else if (std::holds_alternative<velto::AccionBienvenida::BotonSecundario>(a.valor)) {
            app.dialogo_abrir();
        } else if (auto* r = std::get_if<velto::AccionBienvenida::AbrirReciente>(&a.valor)) {
            app.abrir_ruta(r->ruta);
        } else if (auto* t = std::get_if<velto::AccionBienvenida::ElegirPlantilla>(&a.valor)) {
            if (t->indice == 0) {
                app.cargar_ejemplo();
            } else if (t->indice < c.plantillas.size() && c.plantillas[t->indice].ruta) {
                app.abrir_ruta(*c.plantillas[t->indice].ruta);
            }
        }
        return;
    }
    const velto::MarcoTarjeta marco = velto::marco_tarjeta(p);
    if (app.pestana == 0) {
        {
            ContenidoTarjeta tarjeta(marco);
            dibujar_consola(app, p);
        }
        ImGui::Dummy(ImVec2(0, 8));
        ContenidoTarjeta tarjeta(marco);
        mostrar_area_resultado(app, p);
    } else if (app.pestana == 1) {
        dibujar_conector(app, p);
    } else {
        ContenidoTarjeta tarjeta(marco);
        mostrar_constructor_visual(app, p);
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
    const float ancho_estado = ImGui::CalcTextSize(app.estado.c_str()).x;
    for (const std::string* candidato : {&completo, &cuenta})
        if (ancho_estado + ImGui::CalcTextSize(candidato->c_str()).x + 16 <= ancho) return *candidato;
    return {};
}

void dibujar_barra_estado(AppSulko& app, const PaletaSulko& p) {
    const float ancho = ImGui::GetContentRegionAvail().x;
    const std::string derecha = texto_derecha_estado(app, ancho);
    const float ancho_derecha = derecha.empty() ? 0.0f : ImGui::CalcTextSize(derecha.c_str()).x;
    // The status text is cut before the right-hand text so neither overlaps the other.
    const float disponible = std::max(0.0f, ancho - ancho_derecha - (derecha.empty() ? 0.0f : 16.0f));
    ImGui::AlignTextToFramePadding();
    const std::string corto = velto::cortar_texto_a_ancho(app.estado, disponible, ImGui::GetFontSize());
    texto_color(p.texto_suave, corto.c_str());
    if (ImGui::IsItemHovered() && corto != app.estado) ImGui::SetTooltip("%s", app.estado.c_str());
    if (!derecha.empty()) {
        ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - ancho_derecha);
        texto_color(p.texto_suave, derecha.c_str());
    }
}

}  // namespace sulko_ui
