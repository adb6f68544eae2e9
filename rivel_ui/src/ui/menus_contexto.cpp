// The node canvas's right-click menus (background, card, data-entry port, input and output
// ports) and the welcome card of an empty canvas.
#include "ui/menus_contexto.hpp"

#include <imgui.h>

#include <string>

#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"

namespace rivel_ui {

namespace {

// Draws the canvas's popup menus and welcome card and turns clicks into requests, without changing
// a node itself. A menu starts with a bold heading and a separator, then offers entries that close
// the popup when chosen. The chosen entry writes one field of the caller's SolicitudesLienzo;
// fields without a click keep what they held. The menu functions submit only contents, so the
// caller has to have the popup open around them.
void encabezado(const std::string& texto) {
    ImGui::PushFont(velto::fuente_suite(13.0f, velto::EstiloFuente::Negrita));
    ImGui::TextUnformatted(texto.c_str());
    ImGui::PopFont();
    ImGui::Separator();
}

// Draws one entry and returns true in the frame it is clicked. ImGui derives the entry's ID from
// its text, so two entries of one menu level need different texts.
bool entrada(const char* texto) {
    if (!ImGui::Selectable(texto)) return false;
    ImGui::CloseCurrentPopup();
    return true;
}

}  // namespace

// All entries, those of the submenus included, write the single field accion_lienzo, so a frame
// carries at most one canvas action from here.
void menu_contextual_diagrama(SolicitudesLienzo& s) {
    using C = AccionLienzo::Codigo;
    encabezado("Lienzo Velto Rivel");
    if (entrada("Ejecutar flujo completo (F5)")) s.accion_lienzo = AccionLienzo{C::EjecutarTodo};
    if (entrada("Conectar flujo automáticamente")) s.accion_lienzo = AccionLienzo{C::ConectarEnCadena};
    if (entrada("Auto-organizar diagrama")) s.accion_lienzo = AccionLienzo{C::AutoOrganizar};
    if (ImGui::BeginMenu("Agregar paso básico...")) {
        // The number beside each text is the step type sent with the request; the order is for
        // display alone. "Limpiar filas vacías" is sixth in the menu yet sends 0.
        static constexpr std::pair<const char*, std::uint8_t> kPasos[] = {
            {"Filtrar texto", 2},   {"Filtro fórmula fx", 3},     {"Columna calculada fx", 4}, {"Normalizar texto", 5},
            {"Ordenar columna", 6}, {"Limpiar filas vacías", 0}, {"Eliminar duplicados", 1}};
        for (const auto& [texto, tipo] : kPasos)
            if (entrada(texto)) s.accion_lienzo = AccionLienzo{C::AgregarPaso, tipo};
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Agregar bloque avanzado...")) {
        // Here the position is the block type: "Puerta Lógica" at index 1 sends 1. The loop runs
        // to kCantidadTiposBloque, so that count must not exceed these eight texts, and their
        // order has to follow the type numbers.
        static constexpr const char* kBloques[] = {"Condicional (SI / NO)",       "Puerta Lógica (AND/OR)",
                                                   "Selector Switch (A/B/Otros)", "Bifurcar en 2 ramas",
                                                   "Unir Ramas (Merge/Join)",     "Ciclo / Bucle",
                                                   "Validación QA",               "Etiquetar Rama"};
        for (std::uint8_t tipo = 0; tipo < kCantidadTiposBloque; ++tipo)
            if (entrada(kBloques[tipo])) s.accion_lienzo = AccionLienzo{C::AgregarBloque, tipo};
        ImGui::EndMenu();
    }
    ImGui::Separator();
    if (entrada("Abrir Editor Script DSL")) s.accion_lienzo = AccionLienzo{C::AbrirScript};
}

// Running up to a step is addressed by its position, the other actions by the node's id. The
// position holds only for the node order this frame was drawn with.
void menu_contextual_tarjeta(const rivel::NodoRivel& nodo, std::size_t indice, SolicitudesLienzo& s) {
    using A = AccionTarjeta;
    encabezado(titulo_menu_tarjeta(nodo, indice));
    if (entrada("Editar en Inspector")) s.accion_tarjeta = A{A::Inspeccionar{nodo.id}};
    if (entrada("Ejecutar hasta este paso")) s.accion_tarjeta = A{A::EjecutarHasta{indice}};
    if (ImGui::BeginMenu("Conectar desde salida...")) {
        // The node supplies its own outputs and their texts. A choice sets puerto_pulsado, the
        // same field the port menus use to start a connection.
        for (const auto& [texto, puerto] : entradas_conectar_desde_salida(nodo))
            if (entrada(texto.c_str())) s.puerto_pulsado = std::pair{nodo.id, puerto};
        ImGui::EndMenu();
    }
    if (entrada("Desconectar este nodo")) s.accion_tarjeta = A{A::Desconectar{nodo.id}};
    // The text depends on the current state, but the request is the same toggle either way and
    // does not carry the wanted state.
    if (entrada(nodo.habilitado ? "Deshabilitar paso" : "Habilitar paso"))
        s.accion_tarjeta = A{A::AlternarHabilitado{nodo.id}};
    if (entrada("Duplicar paso")) s.accion_tarjeta = A{A::Duplicar{nodo.id}};
    ImGui::Separator();
    // The number is an offset in the step order: -1 moves one place earlier, +1 one later. Both
    // entries are also offered on the first and last step; the ends are not checked here.
    if (entrada("Subir orden")) s.accion_tarjeta = A{A::Mover{nodo.id, -1}};
    if (entrada("Bajar orden")) s.accion_tarjeta = A{A::Mover{nodo.id, +1}};
    ImGui::Separator();
    if (entrada("Eliminar paso")) s.accion_tarjeta = A{A::Eliminar{nodo.id}};
}

// The data entry is no NodoRivel, so its port is made from the reserved id kIdEntrada and the
// Principal output. Both entries send this same pair.
void menu_contextual_entrada_datos(SolicitudesLienzo& s) {
    const std::pair<std::string, rivel::PuertoSalida> puerto{std::string(rivel::kIdEntrada),
                                                             rivel::PuertoSalida::Principal};
    encabezado("Puerto: Entrada de Datos");
    if (entrada("Conectar desde aquí ->")) s.puerto_pulsado = puerto;
    if (entrada("Desconectar salidas de Entrada")) s.salida_a_desconectar = puerto;
}

// Any port other than Secundaria gets the main heading.
void menu_contextual_puerto_entrada(const rivel::NodoRivel& nodo, rivel::PuertoEntrada puerto, SolicitudesLienzo& s) {
    encabezado(puerto == rivel::PuertoEntrada::Secundaria ? "Entrada secundaria (Rama B)" : "Entrada principal");
    if (entrada("Desconectar esta entrada")) s.entrada_a_desconectar = std::pair{nodo.id, puerto};
}

// The heading asks the node for the port's name. Both requests pair id and port, so they name this
// one output and not the node's others.
void menu_contextual_puerto_salida(const rivel::NodoRivel& nodo, rivel::PuertoSalida puerto, SolicitudesLienzo& s) {
    encabezado("Puerto salida: " + nodo.etiqueta_puerto(puerto));
    if (entrada("Conectar desde aquí ->")) s.puerto_pulsado = std::pair{nodo.id, puerto};
    if (entrada("Desconectar esta salida")) s.salida_a_desconectar = std::pair{nodo.id, puerto};
}

// The frame is opened inside the child and must be closed before it. EndChild runs whatever
// BeginChild returned, as ImGui requires.
void tarjeta_lienzo_vacio(const velto::PaletaSuite& paleta, velto::ColorRgba acento, SolicitudesLienzo& s) {
    ImGui::BeginChild("##rivel_lienzo_vacio", ImVec2(420.0f, 170.0f), false, ImGuiWindowFlags_NoScrollbar);
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    velto::texto_estilo("Construye tu Automatización", 16.0f, velto::EstiloFuente::Normal, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    velto::texto_estilo("Elige Básico o Avanzado en el panel izquierdo, conecta nodos presionando sus bolitas o prueba "
                        "un ejemplo completo.",
                        12.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    using B = SolicitudesLienzo::Bienvenida;
    // Icons are chosen by their number in IconoSuite, so renumbering that enum would change the
    // pictures without a compile error. The three buttons write the same field.
    if (velto::boton_icono_texto(static_cast<velto::IconoSuite>(22), "Demo Básico", acento, paleta).clic)
        s.bienvenida = B::DemoBasico;
    ImGui::SameLine();
    if (velto::boton_icono_texto(static_cast<velto::IconoSuite>(41), "Demo Avanzado", velto::kVioletaSuite, paleta)
            .clic)
        s.bienvenida = B::DemoAvanzado;
    ImGui::SameLine();
    if (velto::boton_icono_texto(static_cast<velto::IconoSuite>(1), "Abrir archivo", paleta.acento, paleta).clic)
        s.bienvenida = B::AbrirArchivo;
    velto::terminar_marco();
    ImGui::EndChild();
}

}  // namespace rivel_ui
