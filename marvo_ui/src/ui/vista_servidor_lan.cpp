// The local-network server tab: the connection header and the server's catalogue of
// packages, each with its download.
#include "marvo_ui/vistas/vista_servidor_lan.hpp"

#include <fmt/format.h>

#include "tabro_core/texto.hpp"
#include "ui/comun.hpp"
#include "velto_servicios/documentos_red.hpp"
#include "velto_servicios/http.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace marvo {
namespace {

using velto::EstiloFuente;
using velto::espacio;
using velto::texto_estilo;

void fila_paquete(const velto::PaqueteServidorLan& paquete, std::string_view servidor, const velto::PaletaSuite& paleta,
                  SolicitudesServidorLan& p) {
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    const float derecha = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x - 28.0f;
    const float y = ImGui::GetCursorScreenPos().y;
    ImGui::BeginGroup();
    texto_estilo(paquete.nombre, 14.5f, EstiloFuente::Negrita, paleta.texto, false);
    if (!paquete.version.empty()) {
        ImGui::SameLine();
        texto_estilo(fmt::format("v{}", paquete.version.vista()), 11.5f, EstiloFuente::Normal, paleta.texto_suave, false);
    }
    if (!paquete.categoria.empty()) {
        ImGui::SameLine();
        texto_estilo(fmt::format("[{}]", paquete.categoria.vista()), 11.5f, EstiloFuente::Normal, paleta.texto_suave, false);
    }
    if (paquete.es_actualizacion_suite) {
        ImGui::SameLine();
        texto_estilo("Actualización oficial Suite Velto", 11.5f, EstiloFuente::Normal, paleta.verde, false);
    }
    texto_estilo(fmt::format("{} • {} • {}", paquete.archivo.vista(), texto_tamano_bytes(paquete.tamano_bytes),
                             paquete.fecha_subida.vista()),
                 11.5f, EstiloFuente::Normal, paleta.texto_suave, false);
    // The checksum the server publishes, beside the size, so the user can check the file
    // the browser downloads.
    const std::string_view suma = tabro::recortar(paquete.sha256);
    if (!suma.empty()) texto_estilo(fmt::format("SHA-256: {}", suma), 11.0f, EstiloFuente::Mono, paleta.texto_suave, true);
    if (!tabro::recortar(paquete.notas).empty())
        texto_estilo(paquete.notas, 12.0f, EstiloFuente::Normal, paleta.texto, true);
    ImGui::EndGroup();
    const ImVec2 fin = ImGui::GetCursorScreenPos();
    const std::string direccion = velto::direccion_descarga_paquete(servidor, paquete);
    if (!direccion.empty()) {
        velto::DesdeLaDerecha fila(derecha, y);
        fila.siguiente(vistas::ancho_boton("Descargar"));
        if (ImGui::Button("Descargar")) p.descargar = direccion;
        if (ImGui::IsItemHovered()) {
            ImGui::BeginTooltip();
            ImGui::TextUnformatted(direccion.data(), direccion.data() + direccion.size());
            ImGui::EndTooltip();
        }
        ImGui::SetCursorScreenPos(fin);
        ImGui::Dummy(ImVec2(0.0f, 0.0f));
    }
    velto::terminar_marco();
}

}  // namespace

std::string texto_tamano_bytes(std::uint64_t bytes) {
    constexpr double k = 1024.0;
    const double b = static_cast<double>(bytes);
    if (bytes < 1024) return fmt::format("{} B", bytes);
    if (b < k * k) return fmt::format("{:.1f} KB", b / k);
    if (b < k * k * k) return fmt::format("{:.2f} MB", b / (k * k));
    return fmt::format("{:.2f} GB", b / (k * k * k));
}

SolicitudesServidorLan mostrar_catalogo_servidor_lan(const EntradaServidorLan& e, const velto::PaletaSuite& paleta) {
    SolicitudesServidorLan p;
    ImGui::PushID("servidor_lan");
    const std::string servidor = velto::normalizar_url_servidor(e.servidor_red_url);
    const bool conectado = e.funciones_red_activas && velto::es_url_http(servidor);

    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    const float derecha = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x - 28.0f;
    const float y = ImGui::GetCursorScreenPos().y;
    ImGui::BeginGroup();
    texto_estilo("Servidor Local LAN — Descarga de Software y Herramientas", 14.5f, EstiloFuente::Negrita, paleta.texto,
                 false);
    texto_estilo(conectado ? fmt::format("Conectado a: {}", servidor)
                           : std::string("Modo Offline o sin URL configurada. Activa Funciones de Red en Configuración."),
                 12.0f, EstiloFuente::Normal, paleta.texto_suave, false);
    ImGui::EndGroup();
    const ImVec2 fin = ImGui::GetCursorScreenPos();
    velto::DesdeLaDerecha fila(derecha, y);
    if (!conectado) {
        fila.siguiente(vistas::ancho_boton("Configurar Red ->"));
        if (ImGui::Button("Configurar Red ->")) p.ir_configuracion = true;
    } else {
        fila.siguiente(vistas::ancho_boton("Actualizar catálogo"));
        if (ImGui::Button("Actualizar catálogo")) p.actualizar_catalogo = true;
        fila.siguiente(vistas::ancho_boton("Abrir portal web LAN"));
        if (ImGui::Button("Abrir portal web LAN")) p.abrir_portal = true;
    }
    ImGui::SetCursorScreenPos(fin);
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
    velto::terminar_marco();
    espacio(10.0f);

    if (conectado) {
        ImGui::BeginChild("catalogo_lan", ImVec2(0.0f, 0.0f), false);
        if (e.catalogo == nullptr) {
            texto_estilo("Pulsa 'Actualizar catálogo' para consultar el software disponible en el servidor LAN.", 13.0f,
                         EstiloFuente::Normal, paleta.texto_suave, true);
        } else if (!e.catalogo->has_value()) {
            texto_estilo(e.catalogo->error(), 13.0f, EstiloFuente::Normal, paleta.ambar, true);
        } else {
            const velto::EstadoServidorLan& c = **e.catalogo;
            if (!tabro::recortar(c.version_suite_actual).empty()) {
                texto_estilo(fmt::format("Servidor: {}  |  Última versión de Suite publicada: v{}  |  {} elementos",
                                         c.nombre_servidor, c.version_suite_actual, c.paquetes.size()),
                             13.0f, EstiloFuente::Normal, paleta.verde, true);
                espacio(8.0f);
            }
            if (c.paquetes.empty()) {
                texto_estilo("El repositorio del servidor aún no tiene paquetes cargados. Súbelos desde el portal web LAN.",
                             13.0f, EstiloFuente::Normal, paleta.texto_suave, true);
            }
            for (std::size_t i = 0; i < c.paquetes.size(); ++i) {
                ImGui::PushID(static_cast<int>(i));
                fila_paquete(c.paquetes[i], servidor, paleta, p);
                ImGui::PopID();
                espacio(6.0f);
            }
        }
        ImGui::EndChild();
    }
    ImGui::PopID();
    return p;
}

}  // namespace marvo
