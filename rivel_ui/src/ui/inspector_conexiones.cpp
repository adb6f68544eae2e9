// The inspector's node actions and its section of connections by ports: the links entering
// and leaving the selected node, pickers of an origin for each input, and the output ports
// from which a connection is finished on the canvas.
#include <imgui.h>

#include <algorithm>
#include <string>
#include <optional>
#include <vector>

#include "rivel_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/parrafo_rico.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace rivel_ui {

namespace {

// Any input other than the main one is labelled as the second input.
std::string_view etiqueta_entrada(rivel::PuertoEntrada p) {
    return p == rivel::PuertoEntrada::Principal ? "In" : "In B";
}

// A small "X" at the right end of the current row.
bool quitar_a_la_derecha(const char* id) {
    ImGui::SameLine();
    const float ancho = ImGui::CalcTextSize("X").x + ImGui::GetStyle().FramePadding.x * 2.0f;
    // Works in window coordinates: the right edge, less the card's inner margin and the button's
    // own width. As the cursor is moved only to the right, a long link text pushes the button
    // along instead of being covered by it.
    const float x = ImGui::GetWindowContentRegionMax().x - velto::MarcoTarjeta{}.margen_interior - ancho;
    if (x > ImGui::GetCursorPosX()) ImGui::SetCursorPosX(x);
    // The id separates this "X" from others on the panel. Callers also push the link's position
    // around it, since each list repeats the same id on every row.
    ImGui::PushID(id);
    const bool clic = ImGui::SmallButton("X");
    ImGui::PopID();
    return clic;
}

}  // namespace

// Gives the fixed short label of a port. The node's own etiqueta_puerto is used instead where the
// output ports are listed, so the two texts need not match.
std::string_view etiqueta_puerto_salida(rivel::PuertoSalida p) {
    switch (p) {
        case rivel::PuertoSalida::Principal: return "Out";
        case rivel::PuertoSalida::Verdadero: return "Sí";
        case rivel::PuertoSalida::Falso: return "No";
        case rivel::PuertoSalida::RamaA: return "A";
        case rivel::PuertoSalida::RamaB: return "B";
        case rivel::PuertoSalida::RamaOtros: return "Otro";
    }
    // Reached only by a value outside the listed enumerators. Leaving out a default case lets
    // compilers warn when a new port is added without a label.
    return "Out";
}

namespace {

// An origin of the pickers by place: the data entry (no node) or a node's output port.
struct Origen {
    // An index into flujo.nodos, not an id, so an Origen is good only while the node list stays
    // unchanged. Here it lives no longer than the call that builds it.
    std::optional<std::size_t> nodo;
    rivel::PuertoSalida puerto = rivel::PuertoSalida::Principal;
};

// The data entry comes first, then each other node in list order with one entry per output port.
// The node itself is left out, so it cannot be picked as its own origin. With two other nodes, one
// having a single port and one having two, the list has 1 + 1 + 2 = 4 entries.
std::vector<Origen> origenes(const rivel::FlujoVrvl& flujo, std::string_view id) {
    std::vector<Origen> v{Origen{}};
    for (std::size_t k = 0; k < flujo.nodos.size(); ++k) {
        if (flujo.nodos[k].id == id) continue;
        for (rivel::PuertoSalida p : flujo.nodos[k].puertos_salida()) v.push_back({k, p});
    }
    return v;
}

OrigenCandidato candidato(const rivel::FlujoVrvl& flujo, const Origen& o) {
    if (!o.nodo) return {"Entrada de Datos", std::string(rivel::kIdEntrada), rivel::PuertoSalida::Principal};
    const rivel::NodoRivel& n = flujo.nodos[*o.nodo];
    // The port is named only when the node has several to choose from: a node titled "Filtro" with
    // one output reads "Filtro", while the true port of a conditional with that title reads
    // "Filtro [Sí]".
    const bool una = n.puertos_salida().size() == 1;
    return {una ? n.titulo : n.titulo + " [" + std::string(etiqueta_puerto_salida(o.puerto)) + "]", n.id, o.puerto};
}

// The origin picker of an input, keyed as desplegable_nodo keys its lists: its entries are
// made only while its list is open, and only those in view are drawn.
std::optional<OrigenCandidato> desplegable_origen(const rivel::FlujoVrvl& flujo, std::string_view id_nodo,
                                                  const std::string& id_widget, const char* cara, float ancho) {
    std::optional<OrigenCandidato> elegido;
    // The id is a string view, which need not end in a null character, so both ends of the range
    // are passed.
    ImGui::PushID(id_nodo.data(), id_nodo.data() + id_nodo.size());
    ImGui::PushID(id_widget.c_str());
    ImGui::SetNextItemWidth(ancho);
    if (ImGui::BeginCombo("##desplegable_nodo", cara)) {
        // This list holds only indices and ports. The texts, which cost string building, are made
        // in the loop below for the rows that the clipper reports as visible.
        const std::vector<Origen> todos = origenes(flujo, id_nodo);
        ImGuiListClipper recorte;
        recorte.Begin(static_cast<int>(todos.size()));
        while (recorte.Step()) {
            for (int i = recorte.DisplayStart; i < recorte.DisplayEnd; ++i) {
                OrigenCandidato c = candidato(flujo, todos[static_cast<std::size_t>(i)]);
                // Titles can repeat between nodes, so the row number provides the id of each
                // entry.
                ImGui::PushID(i);
                // The candidate is moved out only after Selectable has finished with its text, and
                // each turn of the loop builds its own.
                if (ImGui::Selectable(c.texto.c_str())) elegido = std::move(c);
                ImGui::PopID();
            }
        }
        // Has to run before EndCombo, while the list's popup is still the current window.
        velto::cerrar_popup_con_escape();
        ImGui::EndCombo();
    }
    ImGui::PopID();
    ImGui::PopID();
    return elegido;
}

}  // namespace

// The full list at once, with the same entries, order and texts as the picker, since both go
// through origenes and candidato.
std::vector<OrigenCandidato> origenes_candidatos(const rivel::FlujoVrvl& flujo, std::string_view id) {
    std::vector<OrigenCandidato> v;
    for (const Origen& o : origenes(flujo, id)) v.push_back(candidato(flujo, o));
    return v;
}

void fila_acciones_nodo(SolicitudesInspector& s) {
    // One row of four buttons, wrapping when the panel is too narrow for them.
    velto::FilaEnvuelta fila;
    // The row must know a button's width before the button is drawn in order to decide whether it
    // wraps, so the width is worked out from the label and the frame padding. A given colour
    // affects only the text and is popped straight after the button.
    const auto boton = [&](const char* etiqueta, std::optional<velto::ColorRgba> color = std::nullopt) {
        fila.siguiente(ImGui::CalcTextSize(etiqueta, nullptr, true).x + 2.0f * ImGui::GetStyle().FramePadding.x);
        if (color) ImGui::PushStyleColor(ImGuiCol_Text, color->vec4());
        const bool clic = ImGui::Button(etiqueta);
        if (color) ImGui::PopStyleColor();
        return clic;
    };
    // The four flags are assigned rather than only raised, so each call overwrites what they held.
    // All the buttons are drawn even when one is clicked; the caller looks at the delete flag
    // afterwards to decide whether to go on.
    s.ejecutar_hasta = boton("Ejecutar hasta aquí");
    s.desconectar = boton("Desconectar", kAcentoRivel);
    s.duplicar = boton("Duplicar");
    s.eliminar = boton("Eliminar", velto::kRosaError);
}

// Reads the flow and changes nothing in it: every click is returned as a request. At most one link
// removal, one new origin and one chosen port can be returned per call, a later one replacing an
// earlier one.
SolicitudesConexion mostrar_conexiones_nodo(const rivel::FlujoVrvl& flujo, const IndiceFlujo& indice,
                                            const rivel::NodoRivel& nodo, const velto::PaletaSuite& paleta) {
    SolicitudesConexion pet;
    // The data entry has a reserved id and is not looked up among the nodes. An id that the index
    // does not know is shown as it is, so a link never appears without a name.
    const auto nombre = [&](const std::string& id) -> std::string {
        if (id == rivel::kIdEntrada) return "Entrada de Datos";
        const auto k = indice.posicion(id);
        return k ? flujo.nodos[*k].titulo : id;
    };
    // The node's links from the index, in list order, split by their direction.
    std::vector<rivel::ConexionEnLista> entrantes, salientes;
    if (const auto k = indice.posicion(nodo.id)) {
        // The index gives positions in flujo.conexiones. Each one is kept beside a pointer to its
        // link, and those pointers hold only because the list cannot change during this call.
        for (const std::size_t i : indice.enlaces_de(*k)) {
            const rivel::ConexionRivel& c = flujo.conexiones[i];
            // Two separate tests, not an either-or: a link with this node at both ends would
            // belong to both lists.
            if (c.destino_id == nodo.id) entrantes.push_back({i, &c});
            if (c.origen_id == nodo.id) salientes.push_back({i, &c});
        }
    }
    velto::texto_estilo("Nodos de Entrada y Salida", 12.5f, velto::EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    velto::texto_estilo("Entradas conectadas:", 11.5f, velto::EstiloFuente::Normal, paleta.texto_suave);
    if (entrantes.empty()) {
        velto::texto_estilo("Ninguna entrada conectada.", 11.0f, velto::EstiloFuente::Normal, paleta.texto);
    }
    for (const rivel::ConexionEnLista& c : entrantes) {
        // Two links can show exactly the same text, so the position in the connection list is used
        // as the id.
        ImGui::PushID(static_cast<int>(c.posicion));
        velto::texto_estilo("• " + nombre(c.conexion->origen_id) + " (" +
                                std::string(etiqueta_puerto_salida(c.conexion->puerto_origen)) + ") -> " +
                                std::string(etiqueta_entrada(c.conexion->puerto_destino)),
                            11.0f, velto::EstiloFuente::Normal, paleta.texto, false);
        // The request is a position in flujo.conexiones, not an id, so it must be applied before
        // anything else shifts that list.
        if (quitar_a_la_derecha("entrada")) pet.conexion_a_eliminar = c.posicion;
        // Refers to the item submitted last, the "X", so nothing may be drawn between the two
        // lines.
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Desconectar");
        ImGui::PopID();
    }
    // Each input gets a picker even when it already has a link; what happens to the existing link
    // is left to whoever handles the request.
    for (rivel::PuertoEntrada entrada : nodo.puertos_entrada()) {
        const std::string cara = "Conectar '" + std::string(etiqueta_entrada(entrada)) + "' desde...";
        // The port's number is part of the widget id, so the pickers of a node with two inputs do
        // not share their open state.
        const std::string id_widget = "con_in/" + std::to_string(static_cast<int>(entrada));
        const float ancho = ImGui::GetContentRegionAvail().x - velto::MarcoTarjeta{}.margen_interior - 6.0f;
        if (auto c = desplegable_origen(flujo, nodo.id, id_widget, cara.c_str(), ancho)) {
            pet.origen_solicitado = std::tuple{c->id, c->puerto, entrada};
        }
    }
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    velto::texto_estilo("Salidas hacia otros nodos:", 11.5f, velto::EstiloFuente::Normal, paleta.texto_suave);
    for (rivel::PuertoSalida puerto : nodo.puertos_salida()) {
        ImGui::PushID(static_cast<int>(puerto));
        ImGui::AlignTextToFramePadding();
        velto::texto_estilo("Puerto " + nodo.etiqueta_puerto(puerto) + ":", 11.0f, velto::EstiloFuente::Normal,
                            paleta.texto, false);
        ImGui::SameLine();
        // Only the starting port is recorded. The other end is chosen by clicking an input on the
        // canvas, as the tooltip explains.
        if (ImGui::Button("Conectar bolita ->")) pet.puerto_elegido = puerto;
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Haz clic luego en la bolita de entrada de otro nodo");
        // Filtering by port places each outgoing link under the port it leaves from, while keeping
        // the order of the connection list within it.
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
    // Uses the lists gathered at the start of the call, so the button is greyed out exactly when
    // the node has no link in either direction.
    ImGui::BeginDisabled(entrantes.empty() && salientes.empty());
    if (ImGui::Button("Desconectar este nodo",
                      ImVec2(ImGui::GetContentRegionAvail().x - velto::MarcoTarjeta{}.margen_interior, 24.0f))) {
        pet.desconectar_solicitado = true;
    }
    ImGui::EndDisabled();
    return pet;
}

}  // namespace rivel_ui
