// The inspector's node actions and its section of connections by ports: the links entering
// and leaving the selected node, pickers of an origin for each input, and the output ports
// from which a connection is finished on the canvas.
#include <imgui.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "rivel_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/parrafo_rico.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace rivel_ui {

namespace {

std::string_view etiqueta_entrada(rivel::PuertoEntrada p) {
    return p == rivel::PuertoEntrada::Principal ? "In" : "In B";
}

// A small "X" at the right end of the current row.
bool quitar_a_la_derecha(const char* id) {
    ImGui::SameLine();
    const float ancho = ImGui::CalcTextSize("X").x + ImGui::GetStyle().FramePadding.x * 2.0f;
    const float x = ImGui::GetWindowContentRegionMax().x - velto::MarcoTarjeta{}.margen_interior - ancho;
    if (x > ImGui::GetCursorPosX()) ImGui::SetCursorPosX(x);
    ImGui::PushID(id);
    const bool clic = ImGui::SmallButton("X");
    ImGui::PopID();
    return clic;
}

}  // namespace

std::string_view etiqueta_puerto_salida(rivel::PuertoSalida p) {
    switch (p) {
        case rivel::PuertoSalida::Principal: return "Out";
        case rivel::PuertoSalida::Verdadero: return "Sí";
        case rivel::PuertoSalida::Falso: return "No";
        case rivel::PuertoSalida::RamaA: return "A";
        case rivel::PuertoSalida::RamaB: return "B";
        case rivel::PuertoSalida::RamaOtros: return "Otro";
    }
    return "Out";
}

std::vector<OrigenCandidato> origenes_candidatos(const rivel::FlujoVrvl& flujo, std::string_view id) {
    std::vector<OrigenCandidato> v;
    v.push_back({"Entrada de Datos", std::string(rivel::kIdEntrada), rivel::PuertoSalida::Principal});
    for (const rivel::NodoRivel& n : flujo.nodos) {
        if (n.id == id) continue;
        const auto puertos = n.puertos_salida();
        for (rivel::PuertoSalida p : puertos) {
            v.push_back({puertos.size() == 1 ? n.titulo : n.titulo + " [" + std::string(etiqueta_puerto_salida(p)) + "]",
                         n.id, p});
        }
    }
    return v;
}

void fila_acciones_nodo(SolicitudesInspector& s) {
    // One row of four buttons, wrapping when the panel is too narrow for them.
    velto::FilaEnvuelta fila;
    const auto boton = [&](const char* etiqueta, std::optional<velto::ColorRgba> color = std::nullopt) {
        fila.siguiente(ImGui::CalcTextSize(etiqueta, nullptr, true).x + 2.0f * ImGui::GetStyle().FramePadding.x);
        if (color) ImGui::PushStyleColor(ImGuiCol_Text, color->vec4());
        const bool clic = ImGui::Button(etiqueta);
        if (color) ImGui::PopStyleColor();
        return clic;
    };
    s.ejecutar_hasta = boton("Ejecutar hasta aquí");
    s.desconectar = boton("Desconectar", kAcentoRivel);
    s.duplicar = boton("Duplicar");
    s.eliminar = boton("Eliminar", velto::rgb(0xFF8A9B));
}

SolicitudesConexion mostrar_conexiones_nodo(const rivel::FlujoVrvl& flujo, const rivel::NodoRivel& nodo,
                                            const velto::PaletaSuite& paleta) {
    SolicitudesConexion pet;
    std::unordered_map<std::string_view, std::string_view> titulos;
    for (const rivel::NodoRivel& n : flujo.nodos) titulos.try_emplace(n.id, n.titulo);
    const auto nombre = [&](const std::string& id) -> std::string {
        if (id == rivel::kIdEntrada) return "Entrada de Datos";
        const auto it = titulos.find(id);
        return std::string(it == titulos.end() ? std::string_view(id) : it->second);
    };
    velto::texto_estilo("Nodos de Entrada y Salida", 12.5f, velto::EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    velto::texto_estilo("Entradas conectadas:", 11.5f, velto::EstiloFuente::Normal, paleta.texto_suave);
    const auto entrantes = flujo.conexiones_entrantes(nodo.id);
    if (entrantes.empty()) {
        velto::texto_estilo("Ninguna entrada conectada.", 11.0f, velto::EstiloFuente::Normal, paleta.texto);
    }
    for (const rivel::ConexionEnLista& c : entrantes) {
        ImGui::PushID(static_cast<int>(c.posicion));
        velto::texto_estilo("• " + nombre(c.conexion->origen_id) + " (" +
                                std::string(etiqueta_puerto_salida(c.conexion->puerto_origen)) + ") -> " +
                                std::string(etiqueta_entrada(c.conexion->puerto_destino)),
                            11.0f, velto::EstiloFuente::Normal, paleta.texto, false);
        if (quitar_a_la_derecha("entrada")) pet.conexion_a_eliminar = c.posicion;
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Desconectar");
        ImGui::PopID();
    }
    const std::vector<OrigenCandidato> candidatos = origenes_candidatos(flujo, nodo.id);
    std::vector<std::string> entradas;
    for (const OrigenCandidato& c : candidatos) entradas.push_back(c.texto);
    for (rivel::PuertoEntrada entrada : nodo.puertos_entrada()) {
        const std::string cara = "Conectar '" + std::string(etiqueta_entrada(entrada)) + "' desde...";
        const std::string id_widget = "con_in/" + std::to_string(static_cast<int>(entrada));
        const float ancho = ImGui::GetContentRegionAvail().x - velto::MarcoTarjeta{}.margen_interior - 6.0f;
        if (auto i = velto::desplegable_nodo(nodo.id, id_widget, cara.c_str(), entradas, ancho)) {
            pet.origen_solicitado = std::tuple{candidatos[*i].id, candidatos[*i].puerto, entrada};
        }
    }
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    velto::texto_estilo("Salidas hacia otros nodos:", 11.5f, velto::EstiloFuente::Normal, paleta.texto_suave);
    const auto salientes = flujo.conexiones_salientes(nodo.id);
    for (rivel::PuertoSalida puerto : nodo.puertos_salida()) {
        ImGui::PushID(static_cast<int>(puerto));
        ImGui::AlignTextToFramePadding();
        velto::texto_estilo("Puerto " + nodo.etiqueta_puerto(puerto) + ":", 11.0f, velto::EstiloFuente::Normal,
                            paleta.texto, false);
        ImGui::SameLine();
        if (ImGui::Button("Conectar bolita ->")) pet.puerto_elegido = puerto;
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Haz clic luego en la bolita de entrada de otro nodo");
        for (const rivel::ConexionEnLista& c : salientes) {
            if (c.conexion->puerto_origen != puerto) continue;
            ImGui::PushID(static_cast<int>(c.posicion));
            velto::texto_estilo("   -> " + nombre(c.conexion->destino_id) + " (" +
                                    std::string(etiqueta_entrada(c.conexion->puerto_destino)) + ")",
                                11.0f, velto::EstiloFuente::Normal, paleta.verde, false);
            if (quitar_a_la_derecha("salida")) pet.conexion_a_eliminar = c.posicion;
            ImGui::PopID();
        }
        ImGui::PopID();
    }
    ImGui::Dummy(ImVec2(0.0f, 5.0f));
    ImGui::BeginDisabled(entrantes.empty() && salientes.empty());
    if (ImGui::Button("Desconectar este nodo",
                      ImVec2(ImGui::GetContentRegionAvail().x - velto::MarcoTarjeta{}.margen_interior, 24.0f))) {
        pet.desconectar_solicitado = true;
    }
    ImGui::EndDisabled();
    return pet;
}

}  // namespace rivel_ui
