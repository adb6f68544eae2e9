// The node canvas of the diagram tab: the entry card, one card per node with its ports,
// the wires, the run state after a run and the connection being drawn. Only the cards and
// wires that reach the view are laid out, drawn or measured (the flow's index finds them),
// besides a card the pointer holds or whose menu is open, and of those only what shows past
// the cards over it (CoberturaLienzo): steps stacked at one point cost what one card costs.
// The drawing goes on in layers where one draw list would number more vertices than its
// 16-bit indices reach. While drawing it only records the pointer's requests; the state
// applies them once the frame is drawn.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "rivel_ui/lienzo.hpp"
#include "rivel_ui/solicitudes.hpp"
#include "ui/menus_contexto.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace rivel_ui {

namespace {

using velto::EstiloFuente;

constexpr const char* kIdDesplazamiento = "##rivel_lienzo";

ImVec2 en(ImVec2 origen, std::pair<float, float> p) { return ImVec2(origen.x + p.first, origen.y + p.second); }

float radio8(float z) { return std::clamp(std::round(8.0f * z), 4.0f, 14.0f); }
float radio4(float z) { return std::clamp(std::round(4.0f * z), 2.0f, 8.0f); }

// A text anchored by a fraction of its size (0: left/top, 0.5: centre, 1: right/bottom).
void texto_anclado(ImDrawList* lista, ImVec2 p, const std::string& texto, float tam, velto::ColorRgba color,
                   float ancla_x = 0.0f, float ancla_y = 0.0f) {
    const ImVec2 m = velto::medir_texto(texto, tam);
    velto::dibujar_texto(lista, ImVec2(p.x - m.x * ancla_x, p.y - m.y * ancla_y), texto, tam, EstiloFuente::Normal,
                         color);
}

// The 25 points of a wire's curve from a to b.
void puntos_cable(ImVec2 a, ImVec2 b, float z, ImVec2 (&puntos)[25]) {
    const auto [p1, p2] = controles_cable({a.x, a.y}, {b.x, b.y}, z);
    const ImVec2 c1(p1.first, p1.second), c2(p2.first, p2.second);
    for (int i = 0; i <= 24; ++i) {
        const float t = static_cast<float>(i) / 24.0f, u = 1.0f - t;
        const float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        puntos[i] = ImVec2(w0 * a.x + w1 * c1.x + w2 * c2.x + w3 * b.x, w0 * a.y + w1 * c1.y + w2 * c2.y + w3 * b.y);
    }
}

float largo_flecha(float z) { return escalar(9.0f, z, 5.5f, 13.0f); }
float medio_flecha(float z) { return escalar(4.5f, z, 2.8f, 6.5f); }
float grosor_cable(float z) { return escalar(2.1f, z, 1.2f, 3.2f); }

void dibujar_cable(ImDrawList* lista, ImVec2 a, ImVec2 b, float z, velto::ColorRgba color) {
    ImVec2 puntos[25];
    puntos_cable(a, b, z, puntos);
    lista->AddPolyline(puntos, 25, color.u32(), ImDrawFlags_None, grosor_cable(z));
    const float largo = largo_flecha(z), medio = medio_flecha(z);
    lista->AddTriangleFilled(b, ImVec2(b.x - largo, b.y - medio), ImVec2(b.x - largo, b.y + medio), color.u32());
}

// A wire's label pill, centred over the middle of its ends.
RectanguloLienzo pastilla_cable(ImVec2 a, ImVec2 b, float z) {
    const ImVec2 centro((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f - 8.0f * z);
    const float ancho = std::max(62.0f * z, 36.0f), alto = std::max(16.0f * z, 11.0f);
    return {centro.x - ancho / 2, centro.y - alto / 2, centro.x + ancho / 2, centro.y + alto / 2};
}

// Whether some piece of a wire from a to b (points from the canvas origin) shows over the
// cards that cover it: each piece of its curve with the stroke's half width and its fringe,
// the arrowhead and the label pill.
bool cable_asoma(const CoberturaLienzo& cobertura, ImVec2 a, ImVec2 b, float z, bool con_etiqueta) {
    ImVec2 puntos[25];
    puntos_cable(a, b, z, puntos);
    const float w = grosor_cable(z) / 2.0f + 1.0f;
    for (int i = 0; i < 24; ++i) {
        const ImVec2 p = puntos[i], q = puntos[i + 1];
        if (cobertura.asoma({std::min(p.x, q.x) - w, std::min(p.y, q.y) - w, std::max(p.x, q.x) + w,
                             std::max(p.y, q.y) + w}))
            return true;
    }
    if (cobertura.asoma({b.x - largo_flecha(z) - 1.0f, b.y - medio_flecha(z) - 1.0f, b.x + 1.0f, b.y + medio_flecha(z) + 1.0f}))
        return true;
    if (!con_etiqueta) return false;
    // The pill with its label of at most ten code points, as caja_cable reckons it.
    const float tam = escalar(9.5f, z, 7.0f, 18.0f);
    const float cx = (a.x + b.x) / 2.0f, cy = (a.y + b.y) / 2.0f - 8.0f * z;
    const float mx = std::max({62.0f * z, 36.0f, 10.0f * tam}) / 2.0f + 1.0f;
    const float my = std::max({16.0f * z, 11.0f, 1.5f * tam}) / 2.0f + 1.0f;
    return cobertura.asoma({cx - mx, cy - my, cx + mx, cy + my});
}

void anillo(ImDrawList* lista, ImVec2 c, float radio, float grosor, velto::ColorRgba color) {
    lista->AddCircle(c, radio, color.u32(), 0, grosor);
}

// A card's frame: fill, outline inside the edge and the top band.
void marco_tarjeta_nodo(ImDrawList* lista, ImVec2 a, ImVec2 b, float z, velto::ColorRgba relleno, velto::ColorRgba borde,
                   float grosor, velto::ColorRgba banda) {
    const float r = radio8(z);
    lista->AddRectFilled(a, b, relleno.u32(), r);
    const float m = grosor / 2.0f;
    lista->AddRect(ImVec2(a.x + m, a.y + m), ImVec2(b.x - m, b.y - m), borde.u32(), r, 0, grosor);
    lista->AddRectFilled(a, ImVec2(b.x, a.y + escalar(4.0f, z, 2.5f, 6.5f)), banda.u32(), r, ImDrawFlags_RoundCornersTop);
}

// The canvas's draw lists. A list numbers its vertices with 16 bits (the toolkit's build), and
// a renderer without vertex offsets (an OpenGL 3.0 context) draws no more than that in one:
// before a drawing could take the list past it, the canvas goes on in a layer of its own, a
// child window over the view that takes no input, drawn after the list before it.
class CapasLienzo {
public:
    CapasLienzo(ImDrawList* lista, ImVec2 vista_min, ImVec2 vista_max)
        // A child of no size would take the rest of the window instead.
        : lista_(lista), min_(vista_min),
          tam_(std::max(vista_max.x - vista_min.x, 1.0f), std::max(vista_max.y - vista_min.y, 1.0f)) {}
    ~CapasLienzo() { cerrar(); }
    CapasLienzo(const CapasLienzo&) = delete;
    CapasLienzo& operator=(const CapasLienzo&) = delete;

    // A list with room for that many more vertices.
    ImDrawList* con_sitio(int vertices) {
        if (lista_->VtxBuffer.Size + vertices < kLimite) return lista_;
        cerrar();
        ImGui::SetCursorScreenPos(min_);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
        ImGui::BeginChild(("##capa_" + std::to_string(capas_++)).c_str(), tam_, false, kBanderas);
        ImGui::PopStyleVar();
        abierta_ = true;
        lista_ = ImGui::GetWindowDrawList();
        return lista_;
    }
    void cerrar() {
        if (abierta_) ImGui::EndChild();
        abierta_ = false;
    }

private:
    static constexpr int kLimite = 1 << 16;
    static constexpr ImGuiWindowFlags kBanderas =
        ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar |
        ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
    ImDrawList* lista_;
    ImVec2 min_;
    ImVec2 tam_;
    int capas_ = 0;
    bool abierta_ = false;
};

class Lienzo {
public:
    Lienzo(AppFlujos& app, const velto::PaletaSuite& paleta, velto::ColorRgba color_cable, ImVec2 origen, ImVec2 tam)
        : app_(app), indice_(app.indice()), paleta_(paleta), color_cable_(color_cable), origen_(origen), tam_(tam),
          z_(app.zoom), pendiente_(app.conexion_pendiente), lista_(ImGui::GetWindowDrawList()),
          vista_min_(lista_->GetClipRectMin()), vista_max_(lista_->GetClipRectMax()),
          ventana_min_(ImGui::GetWindowPos()), ventana_tam_(ImGui::GetWindowSize()) {
        // The visible part of the canvas, measured from its origin: drawings wholly outside
        // it are left out.
        vista_ = {vista_min_.x - origen.x, vista_min_.y - origen.y, vista_max_.x - origen.x, vista_max_.y - origen.y};
        // In canvas units, what may reach the view: cards whose drawing or port areas may, and
        // wires whose drawing may, each the top of those drawn the same way.
        const RectanguloLienzo vista_lienzo{vista_.x0 / z_, vista_.y0 / z_, vista_.x1 / z_, vista_.y1 / z_};
        std::vector<std::size_t> candidatas;
        indice_.nodos_en(vista_lienzo, margen_tarjeta(z_) / z_, candidatas);
        const float margen = margen_tarjeta(z_) + std::max(kAnchoTarjeta, kAltoTarjeta) * z_;
        CoberturaLienzo cobertura({vista_.x0 - margen, vista_.y0 - margen, vista_.x1 + margen, vista_.y1 + margen});
        // The cards that show, from the top down; below the view only the cards in use.
        std::vector<std::size_t> en_uso;
        for (const std::string& id : app.nodos_en_uso_lienzo) {
            if (const auto k = indice_.posicion(id)) en_uso.push_back(*k);
        }
        app.nodos_en_uso_lienzo.clear();
        std::ranges::sort(en_uso);
        for (auto it = candidatas.rbegin(); it != candidatas.rend(); ++it) {
            const rivel::PosicionVisual p = app.flujo.nodos[*it].pos_visual;
            const bool muestra = a_la_vista(caja_tarjeta(p, z_)) && cobertura.mostrar_tarjeta(rect_tarjeta(p, z_), radio8(z_));
            if (muestra || std::ranges::binary_search(en_uso, *it)) tarjetas_.push_back({*it, muestra});
        }
        for (const std::size_t k : en_uso) {
            if (!std::ranges::binary_search(candidatas, k)) tarjetas_.push_back({k, false});
        }
        std::ranges::sort(tarjetas_, {}, &Tarjeta::nodo);
        tarjetas_.erase(std::unique(tarjetas_.begin(), tarjetas_.end(),
                                    [](const Tarjeta& a, const Tarjeta& b) { return a.nodo == b.nodo; }),
                        tarjetas_.end());
        std::vector<std::size_t> con_area;
        for (const Tarjeta& t : tarjetas_) con_area.push_back(t.nodo);
        // The wires that show between and beside them: of those whose ends fall in the same
        // cells, drawn within a cell of each other, the last, on top.
        std::vector<std::size_t> cables;
        indice_.enlaces_en(vista_lienzo, margen_cable(z_) / z_, cables);
        std::unordered_set<CeldasCable, HashCeldasCable> vistos;
        for (auto it = cables.rbegin(); it != cables.rend(); ++it) {
            auto cable = colocar_cable(app.flujo.conexiones[*it]);
            if (!cable || !vistos.insert(celdas_cable(*cable)).second) continue;
            if (!cable_asoma(cobertura, cable->a, cable->b, z_, cable->con_etiqueta)) continue;
            cable->conexion = *it;
            cables_.push_back(*cable);
        }
        std::ranges::reverse(cables_);
        const ImVec2 raton = ImGui::GetIO().MousePos;
        raton_valido_ = ImGui::IsMousePosValid(&raton);
        if (raton_valido_ && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
            encima_ = area_en_punto(app.flujo, z_, raton.x - origen.x, raton.y - origen.y, con_area);
    }

    SolicitudesLienzo dibujar(ImVec2 delta_paneo) {
        const rivel::FlujoVrvl& flujo = app_.flujo;
        // First the reactive areas and their menus, in creation order; then the drawing, back
        // to front. The background: click and drag-to-pan.
        ImGui::SetCursorScreenPos(origen_);
        const bool soltado =
            ImGui::InvisibleButton("##fondo", tam_, ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
        ImGui::SetItemAllowOverlap();
        const bool fondo_arriba = encima_ == AreaLienzo{};
        const ImGuiIO& io = ImGui::GetIO();
        // A click is a press and release without a drag: a drag on the background is not one.
        const float umbral = io.MouseDragThreshold * io.MouseDragThreshold;
        if (fondo_arriba && soltado && ImGui::IsMouseReleased(ImGuiMouseButton_Left) &&
            io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] < umbral)
            s_.fondo_pulsado = true;
        if (delta_paneo.x != 0.0f || delta_paneo.y != 0.0f) {
            desplazar(delta_paneo);
        } else if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f) && !pendiente_) {
            desplazar(io.MouseDelta);
        }
        menu(fondo_arriba, "##menu_lienzo", [&] { menu_contextual_diagrama(s_); });
        area(AreaLienzo{AreaLienzo::Tipo::PuertoDatos}, "##puerto_datos",
             "Clic o arrastra para conectar desde Entrada de Datos",
             [&] { s_.puerto_pulsado = std::pair{std::string(rivel::kIdEntrada), rivel::PuertoSalida::Principal}; },
             [&] { menu_contextual_entrada_datos(s_); });
        for (const Tarjeta& t : tarjetas_) areas_nodo(t.nodo);

        CapasLienzo capas(lista_, vista_min_, vista_max_);
        lista_ = capas.con_sitio(kVerticesTarjeta);
        lista_->AddRectFilled(origen_, ImVec2(origen_.x + tam_.x, origen_.y + tam_.y), paleta_.fondo_base.u32());
        rejilla(capas);
        lista_ = capas.con_sitio(kVerticesTarjeta);
        tarjeta_entrada();
        for (const Cable& c : cables_) {
            lista_ = capas.con_sitio(kVerticesCable);
            cable(c);
        }
        // Only without nodes: the canvas has drawn too little to need a layer, and the card's
        // buttons stay in the canvas's own window, which takes the pointer.
        if (flujo.nodos.empty() && !app_.tabla_entrada) {
            ImGui::SetCursorScreenPos(ImVec2(origen_.x + (kEntradaX + kAnchoTarjeta + 48.0f) * z_, origen_.y + kEntradaY * z_));
            tarjeta_lienzo_vacio(paleta_, color_cable_, s_);
        }
        if (encima_ == AreaLienzo{AreaLienzo::Tipo::PuertoDatos} || (pendiente_ && pendiente_->first == rivel::kIdEntrada))
            anillo(lista_, en(origen_, centro_puerto_datos(z_)), escalar(8.5f, z_, 6.0f, 12.0f), 2.0f,
                   velto::kVerdeSuite);
        // The cards on screen are those whose previews a run keeps besides the selected one.
        app_.nodos_a_la_vista.clear();
        for (const Tarjeta& t : tarjetas_) {
            if (!t.dibujar) continue;
            lista_ = capas.con_sitio(kVerticesTarjeta);
            tarjeta_nodo(t.nodo);
        }
        lista_ = capas.con_sitio(kVerticesCable);
        conexion_en_curso();
        return std::move(s_);
    }

private:
    // A card with areas this frame, and whether it is drawn (not when it lies off the view,
    // held or with its menu open, or under the cards over it).
    struct Tarjeta {
        std::size_t nodo = 0;
        bool dibujar = false;
    };
    // A wire's ends, from the canvas origin.
    struct Cable {
        std::size_t conexion = 0;
        ImVec2 a, b;
        const rivel::NodoRivel* origen = nullptr;
        std::optional<std::size_t> k_origen;
        bool con_etiqueta = false;
    };
    // The cells of a wire's ends, and whether it carries a label.
    struct CeldasCable {
        std::int32_t celdas[4] = {};
        bool con_etiqueta = false;
        friend bool operator==(const CeldasCable&, const CeldasCable&) = default;
    };
    struct HashCeldasCable {
        std::size_t operator()(const CeldasCable& c) const noexcept {
            std::uint64_t h = c.con_etiqueta ? 0x9e3779b97f4a7c15ULL : 0;
            for (const std::int32_t v : c.celdas) h = (h ^ static_cast<std::uint32_t>(v)) * 0x100000001b3ULL;
            return static_cast<std::size_t>(h ^ (h >> 32));
        }
    };
    static CeldasCable celdas_cable(const Cable& c) {
        const auto celda = [](float v) {
            const float k = std::floor(v / CoberturaLienzo::kLadoCelda);
            return k == k ? static_cast<std::int32_t>(std::clamp(k, -1e9f, 1e9f)) : 0;
        };
        return {{celda(c.a.x), celda(c.a.y), celda(c.b.x), celda(c.b.y)}, c.con_etiqueta};
    }

    void desplazar(ImVec2 delta) {
        ImGui::SetScrollX(ImGui::GetScrollX() - delta.x);
        ImGui::SetScrollY(ImGui::GetScrollY() - delta.y);
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }

    // A right-click menu of an area: opened by a secondary click while the area is on top.
    // True while it is open.
    template <class M>
    bool menu(bool arriba, const std::string& id, M&& contenido) {
        if (arriba && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup(id.c_str());
        // The host panels set no margin of their own; a menu has the toolkit's usual one.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10.0f, 8.0f));
        const bool abierto = ImGui::BeginPopup(id.c_str());
        ImGui::PopStyleVar();
        if (abierto) {
            contenido();
            ImGui::EndPopup();
        }
        return abierto;
    }

    // One reactive area: its press counts only when it is the area on top under the pointer.
    // True on the press and while it is dragged (when it drags).
    template <class F, class M>
    bool area(const AreaLienzo& a, const std::string& id, const std::string& ayuda, F&& al_pulsar, M&& contenido_menu,
              bool arrastre = true) {
        const RectanguloLienzo r = rect_area(app_.flujo, a, z_);
        ImGui::SetCursorScreenPos(ImVec2(origen_.x + r.x0, origen_.y + r.y0));
        ImGui::InvisibleButton(id.c_str(), ImVec2(r.x1 - r.x0, r.y1 - r.y0), ImGuiButtonFlags_MouseButtonLeft);
        ImGui::SetItemAllowOverlap();
        const bool arriba = encima_ == a;
        const bool pulsada = arriba && ImGui::IsItemActivated();
        const bool arrastrada =
            arrastre && (pulsada || (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f)));
        if (pulsada) al_pulsar();
        if (arriba && !ayuda.empty() && !ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId)) ImGui::SetTooltip("%s", ayuda.c_str());
        const bool en_uso = ImGui::IsItemActive();
        // A node's card or port held, or its menu open, keeps its areas in the next frame.
        if ((menu(arriba, "##menu" + id, contenido_menu) || en_uso) && a.tipo != AreaLienzo::Tipo::PuertoDatos)
            app_.nodos_en_uso_lienzo.push_back(app_.flujo.nodos[a.nodo].id);
        return arrastrada;
    }

    // Dots every `paso` from (18, 18) past the origin, only over the visible region. Each dot
    // is a small square (four vertices); on a very large view only every second (fourth...)
    // dot of the same lattice is drawn, so that the grid takes at most a share of a list.
    void rejilla(CapasLienzo& capas) {
        constexpr float kPuntosMaximos = 6000.0f;
        lista_ = capas.con_sitio(static_cast<int>(kPuntosMaximos) * 4 + 64);
        const float paso = std::max(28.0f * z_, 12.0f);
        const ImVec2 vmin = ventana_min_, vsize = ventana_tam_;
        const float x0 = std::max(vmin.x, origen_.x), y0 = std::max(vmin.y, origen_.y);
        const float x1 = std::min(vmin.x + vsize.x, origen_.x + tam_.x), y1 = std::min(vmin.y + vsize.y, origen_.y + tam_.y);
        if (x1 <= x0 || y1 <= y0) return;
        float salto = 1.0f;
        while ((x1 - x0) / (paso * salto) * ((y1 - y0) / (paso * salto)) > kPuntosMaximos) salto *= 2.0f;
        const float radio = escalar(1.1f, z_, 0.7f, 1.8f);
        const ImU32 color = velto::multiplicar_gamma(paleta_.borde, 0.55f).u32();
        const float base_x = origen_.x + 18.0f, base_y = origen_.y + 18.0f, p = paso * salto;
        const float i0 = std::max(0.0f, std::ceil((x0 - base_x) / p)), j0 = std::max(0.0f, std::ceil((y0 - base_y) / p));
        const ImDrawListFlags banderas = lista_->Flags;
        lista_->Flags &= ~ImDrawListFlags_AntiAliasedFill;
        for (float y = base_y + j0 * p; y <= y1; y += p)
            for (float x = base_x + i0 * p; x <= x1; x += p)
                lista_->AddRectFilled(ImVec2(x - radio, y - radio), ImVec2(x + radio, y + radio), color);
        lista_->Flags = banderas;
    }

    bool a_la_vista(const RectanguloLienzo& caja) const { return caja.corta(vista_); }

    void tarjeta_entrada() {
        if (!a_la_vista(caja_tarjeta({kEntradaX, kEntradaY}, z_))) return;
        const RectanguloLienzo r = rect_tarjeta({kEntradaX, kEntradaY}, z_);
        const ImVec2 a = en(origen_, {r.x0, r.y0}), b = en(origen_, {r.x1, r.y1});
        marco_tarjeta_nodo(lista_, a, b, z_, paleta_.fondo_tarjeta, velto::kVerdeSuite, escalar(1.5f, z_, 1.0f, 2.5f),
                           velto::kVerdeSuite);
        const tabro::TablaDatos* tabla = app_.tabla_entrada ? &*app_.tabla_entrada : nullptr;
        const TextosEntrada t = textos_entrada(indice_.salidas_entrada(), tabla);
        texto_anclado(lista_, ImVec2(a.x + 12 * z_, a.y + 12 * z_), "ENTRADA DE DATOS  •  N0", escalar(10, z_, 7, 19),
                      velto::kVerdeSuite);
        texto_anclado(lista_, ImVec2(a.x + 12 * z_, a.y + 34 * z_), t.archivo, escalar(13, z_, 8, 22), paleta_.texto);
        texto_anclado(lista_, ImVec2(a.x + 12 * z_, a.y + 58 * z_), t.tamano, escalar(11.5f, z_, 7.5f, 20),
                      paleta_.texto_suave);
        texto_anclado(lista_, ImVec2(a.x + 12 * z_, a.y + 86 * z_), t.salidas, escalar(10, z_, 7, 19),
                      paleta_.texto_suave);
        lista_->AddCircleFilled(en(origen_, centro_puerto_datos(z_)), escalar(6, z_, 3.8f, 9),
                                velto::kVerdeSuite.u32());
    }

    const rivel::NodoRivel* nodo(std::string_view id) const {
        const auto k = indice_.posicion(id);
        return k ? &app_.flujo.nodos[*k] : nullptr;
    }

    // A link's wire when both its ends can be placed and its drawing meets the view.
    std::optional<Cable> colocar_cable(const rivel::ConexionRivel& c) const {
        const rivel::NodoRivel* destino = nodo(c.destino_id);
        const bool desde_datos = c.origen_id == rivel::kIdEntrada;
        Cable cable;
        if (!desde_datos) cable.k_origen = indice_.posicion(c.origen_id);
        cable.origen = cable.k_origen ? &app_.flujo.nodos[*cable.k_origen] : nullptr;
        if (!destino || (!desde_datos && !cable.origen)) return std::nullopt;
        const auto pa = desde_datos ? centro_puerto_datos(z_) : centro_puerto_salida(*cable.origen, c.puerto_origen, z_);
        const auto pb = centro_puerto_entrada(*destino, c.puerto_destino, z_);
        cable.con_etiqueta = cable.origen && c.puerto_origen != rivel::PuertoSalida::Principal;
        if (!a_la_vista(caja_cable(pa, pb, z_, cable.con_etiqueta))) return std::nullopt;
        cable.a = ImVec2(pa.first, pa.second);
        cable.b = ImVec2(pb.first, pb.second);
        return cable;
    }

    void cable(const Cable& w) {
        const rivel::ConexionRivel& c = app_.flujo.conexiones[w.conexion];
        const ImVec2 a = en(origen_, {w.a.x, w.a.y}), b = en(origen_, {w.b.x, w.b.y});
        const velto::ColorRgba color =
            color_cable(c, w.origen, w.k_origen ? indice_.registro(*w.k_origen) : nullptr, paleta_, color_cable_);
        dibujar_cable(lista_, a, b, z_, color);
        if (!w.con_etiqueta) return;
        const RectanguloLienzo p = pastilla_cable(a, b, z_);
        const ImVec2 p0(p.x0, p.y0), p1(p.x1, p.y1);
        lista_->AddRectFilled(p0, p1, paleta_.fondo_tarjeta.u32(), radio4(z_));
        lista_->AddRect(ImVec2(p0.x + 0.5f, p0.y + 0.5f), ImVec2(p1.x - 0.5f, p1.y - 0.5f), color.u32(), radio4(z_), 0, 1.0f);
        texto_anclado(lista_, ImVec2((p.x0 + p.x1) / 2.0f, (p.y0 + p.y1) / 2.0f),
                      recortar_texto(w.origen->etiqueta_puerto(c.puerto_origen), 10), escalar(9.5f, z_, 7, 18), color,
                      0.5f, 0.5f);
    }

    // A node's areas: its card (a click selects, a drag moves) and its ports. A card held or
    // with its menu open has them off the view or under other cards too, so that it keeps
    // moving past the edge and its menu stays.
    void areas_nodo(std::size_t i) {
        const rivel::NodoRivel& n = app_.flujo.nodos[i];
        const bool arrastrada =
            area(AreaLienzo{AreaLienzo::Tipo::Tarjeta, i}, "##tarjeta_" + n.id, "", [&] { s_.nodo_pulsado = n.id; },
                 [&] { menu_contextual_tarjeta(n, i, s_); });
        if (arrastrada) {
            const ImVec2 d = ImGui::GetIO().MouseDelta;
            s_.movimientos.emplace_back(n.id, rivel::PosicionVisual{d.x / z_, d.y / z_});
        }
        const auto entradas = n.puertos_entrada();
        const bool candidatas = pendiente_ && pendiente_->first != n.id;
        for (std::size_t k = 0; k < entradas.size(); ++k) {
            const rivel::PuertoEntrada p = entradas[k];
            const AreaLienzo a{AreaLienzo::Tipo::Entrada, i, k};
            const auto completar = [&] {
                if (candidatas) s_.conexion_solicitada = ConexionSolicitada{pendiente_->first, pendiente_->second, n.id, p};
            };
            area(a, "##entrada_" + n.id + "_" + std::to_string(k),
                 p == rivel::PuertoEntrada::Principal ? "Entrada principal" : "Entrada secundaria (Rama B)", completar,
                 [&] { menu_contextual_puerto_entrada(n, p, s_); }, false);
            // The end of a drag that started on an output port.
            if (encima_ == a &&
                (ImGui::IsMouseReleased(ImGuiMouseButton_Left) || ImGui::IsMouseReleased(ImGuiMouseButton_Right)))
                completar();
        }
        const auto salidas = n.puertos_salida();
        for (std::size_t k = 0; k < salidas.size(); ++k) {
            const rivel::PuertoSalida p = salidas[k];
            area(AreaLienzo{AreaLienzo::Tipo::Salida, i, k}, "##salida_" + n.id + "_" + std::to_string(k),
                 n.etiqueta_puerto(p) + " — clic o arrastra a una entrada",
                 [&] { s_.puerto_pulsado = std::pair{n.id, p}; }, [&] { menu_contextual_puerto_salida(n, p, s_); });
        }
    }

    void tarjeta_nodo(std::size_t i) {
        const rivel::NodoRivel& n = app_.flujo.nodos[i];
        const RectanguloLienzo r = rect_tarjeta(n.pos_visual, z_);
        const ImVec2 a = en(origen_, {r.x0, r.y0}), b = en(origen_, {r.x1, r.y1});
        const velto::ColorRgba color = color_nodo(n);
        const bool elegido = app_.nodo_seleccionado == n.id;
        app_.nodos_a_la_vista.push_back(n.id);
        marco_tarjeta_nodo(lista_, a, b, z_, n.habilitado ? paleta_.fondo_tarjeta : paleta_.fondo_panel,
                           elegido ? color : paleta_.borde, elegido ? escalar(2, z_, 1.5f, 3.2f) : 1.0f,
                           n.habilitado ? color : velto::multiplicar_gamma(paleta_.texto_suave, 0.4f));
        const rivel::RegistroNodo* reg = indice_.registro(i);
        const std::uint32_t nv = indice_.nivel(i);
        const TextosTarjeta t = textos_tarjeta(app_.flujo, i, reg, nv, indice_.entrantes(i), indice_.salientes(i));
        const velto::ColorRgba tenue = paleta_.texto_suave;
        texto_anclado(lista_, ImVec2(a.x + 12 * z_, a.y + 11 * z_), t.encabezado, escalar(10, z_, 7, 19),
                      n.habilitado ? color : tenue);
        if (!reg) {
            texto_anclado(lista_, ImVec2(b.x - 12 * z_, a.y + 11 * z_), t.insignia, escalar(9.5f, z_, 7, 18),
                          nv > 0 ? tenue : paleta_.ambar, 1.0f);
        } else {
            const velto::ColorRgba ce = color_estado(reg->estado, paleta_);
            const ImVec2 p0(std::max(a.x + 132 * z_, b.x - 84 * z_), a.y + 8 * z_), p1(b.x - 10 * z_, a.y + 23 * z_);
            lista_->AddRectFilled(p0, p1, velto::multiplicar_gamma(ce, 0.18f).u32(), radio4(z_));
            lista_->AddRect(ImVec2(p0.x + 0.5f, p0.y + 0.5f), ImVec2(p1.x - 0.5f, p1.y - 0.5f),
                            velto::multiplicar_gamma(ce, 0.65f).u32(), radio4(z_), 0, 1.0f);
            texto_anclado(lista_, ImVec2((p0.x + p1.x) / 2, (p0.y + p1.y) / 2), *t.pastilla, escalar(9.5f, z_, 7, 18), ce,
                          0.5f, 0.5f);
        }
        texto_anclado(lista_, ImVec2(a.x + 12 * z_, a.y + 29 * z_), t.titulo, escalar(13, z_, 8, 22),
                      n.habilitado ? paleta_.texto : tenue);
        texto_anclado(lista_, ImVec2(a.x + 12 * z_, a.y + 49 * z_), t.resumen, escalar(11, z_, 7.5f, 20), tenue);
        const velto::ColorRgba color_linea =
            reg ? color_estado(reg->estado, paleta_) : (nv > 0 ? tenue : paleta_.ambar);
        texto_anclado(lista_, ImVec2(a.x + 12 * z_, a.y + 88 * z_), t.linea_estado, escalar(10, z_, 7, 19), color_linea);
        texto_anclado(lista_, ImVec2(b.x - 12 * z_, a.y + 88 * z_), t.conteos, escalar(9.5f, z_, 7, 18), tenue, 1.0f);
        puertos(i, color);
    }

    // The ports' drawing and rings (the hover comes from the areas' pointer test).
    void puertos(std::size_t i, velto::ColorRgba color) {
        const rivel::NodoRivel& n = app_.flujo.nodos[i];
        const float rp = escalar(5.5f, z_, 3.5f, 8.5f), tam_etiqueta = escalar(8.5f, z_, 6.5f, 16);
        const auto entradas = n.puertos_entrada();
        const auto salidas = n.puertos_salida();
        const bool candidatas = pendiente_ && pendiente_->first != n.id;
        for (std::size_t k = 0; k < entradas.size(); ++k) {
            const rivel::PuertoEntrada p = entradas[k];
            const ImVec2 c = en(origen_, centro_puerto_entrada(n, p, z_));
            lista_->AddCircleFilled(c, rp, color.u32());
            if (entradas.size() >= 2)
                texto_anclado(lista_, ImVec2(c.x + 9 * z_, c.y), std::string(etiqueta_corta(p)), tam_etiqueta,
                              paleta_.texto_suave, 0.0f, 0.5f);
            const bool encima = encima_ == AreaLienzo{AreaLienzo::Tipo::Entrada, i, k};
            if (candidatas)
                anillo(lista_, c, escalar(8.5f, z_, 6, 12), 2.0f, encima ? paleta_.verde : velto::kNaranjaPendiente);
            else if (encima)
                anillo(lista_, c, escalar(7.5f, z_, 5, 10.5f), 1.5f, paleta_.texto);
        }
        for (std::size_t k = 0; k < salidas.size(); ++k) {
            const rivel::PuertoSalida p = salidas[k];
            const velto::ColorRgba cp = color_puerto_fijo(p).value_or(color);
            const ImVec2 c = en(origen_, centro_puerto_salida(n, p, z_));
            lista_->AddCircleFilled(c, rp, cp.u32());
            if (salidas.size() >= 2)
                texto_anclado(lista_, ImVec2(c.x - 9 * z_, c.y), recortar_texto(n.etiqueta_puerto(p), 7), tam_etiqueta, cp,
                              1.0f, 0.5f);
            if (encima_ == AreaLienzo{AreaLienzo::Tipo::Salida, i, k} ||
                (pendiente_ && pendiente_->first == n.id && pendiente_->second == p))
                anillo(lista_, c, escalar(8.5f, z_, 6, 12), 2.0f, velto::kNaranjaPendiente);
        }
    }

    void conexion_en_curso() {
        if (!pendiente_ || !raton_valido_) return;
        std::pair<float, float> desde;
        if (pendiente_->first == rivel::kIdEntrada) {
            desde = centro_puerto_datos(z_);
        } else if (const rivel::NodoRivel* n = nodo(pendiente_->first)) {
            desde = centro_puerto_salida(*n, pendiente_->second, z_);
        } else {
            return;
        }
        dibujar_cable(lista_, en(origen_, desde), ImGui::GetIO().MousePos, z_, velto::kNaranjaPendiente);
    }

    AppFlujos& app_;
    const IndiceFlujo& indice_;
    const velto::PaletaSuite& paleta_;
    velto::ColorRgba color_cable_;
    ImVec2 origen_;
    ImVec2 tam_;
    float z_;
    const std::optional<std::pair<std::string, rivel::PuertoSalida>> pendiente_;
    // The list drawn into: the canvas window's own, then its layers'.
    ImDrawList* lista_;
    ImVec2 vista_min_, vista_max_;
    ImVec2 ventana_min_, ventana_tam_;
    RectanguloLienzo vista_;
    // The cards with areas, in list order, and the wires that show.
    std::vector<Tarjeta> tarjetas_;
    std::vector<Cable> cables_;
    bool raton_valido_ = false;
    // The area on top under the pointer; none while the pointer is off the canvas.
    std::optional<AreaLienzo> encima_;
    SolicitudesLienzo s_;
};

// Draws the canvas inside the scroll area, then applies the requests its areas and menus
// recorded.
void dibujar_lienzo_nodos(AppFlujos& app, const velto::PaletaSuite& paleta, velto::ColorRgba color_cable,
                          ImVec2 origen, ImVec2 tam, ImVec2 delta_paneo) {
    SolicitudesLienzo solicitudes = Lienzo(app, paleta, color_cable, origen, tam).dibujar(delta_paneo);
    // The allocation that gives the scroll area its extent.
    ImGui::SetCursorScreenPos(origen);
    ImGui::Dummy(tam);
    app.aplicar_solicitudes_lienzo(std::move(solicitudes));
}

}  // namespace

void AppFlujos::mostrar_lienzo(const velto::PaletaSuite& paleta, velto::ColorRgba color_cable) {
    const ImVec2 host_min = ImGui::GetCursorScreenPos();
    const ImVec2 host_tam = ImGui::GetContentRegionAvail();
    const ImVec2 host_max(host_min.x + host_tam.x, host_min.y + host_tam.y);
    ImGuiIO& io = ImGui::GetIO();
    const bool dentro = ImGui::IsMouseHoveringRect(host_min, host_max, false) &&
                        ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    const bool gesto = dentro && (io.KeyCtrl || io.KeySuper);
    if (gesto) {
        const float rueda = std::abs(io.MouseWheel) > 0.01f ? io.MouseWheel : 0.0f;
        if (rueda != 0.0f) zoom = limitar_zoom(zoom * (rueda > 0.0f ? 1.12f : 1.0f / 1.12f));
        if (std::abs(io.FontGlobalScale - 1.0f) > 0.001f) io.FontGlobalScale = 1.0f;
    }
    if (encuadrar_pendiente) {
        zoom = zoom_encuadre(flujo, host_tam.x, host_tam.y);
        encuadrar_pendiente = false;
        lienzo_al_origen = true;
    }
    const ImVec2 paneo = dentro && ImGui::IsMouseDown(ImGuiMouseButton_Middle) ? io.MouseDelta : ImVec2(0.0f, 0.0f);
    ImGuiWindowFlags banderas = ImGuiWindowFlags_HorizontalScrollbar;
    if (gesto) banderas |= ImGuiWindowFlags_NoScrollWithMouse;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::BeginChild(kIdDesplazamiento, host_tam, false, banderas);
    ImGui::PopStyleVar();
    if (lienzo_al_origen) {
        ImGui::SetScrollX(0.0f);
        ImGui::SetScrollY(0.0f);
        lienzo_al_origen = false;
    }
    const auto [ancho, alto] = indice().extension();
    const ImVec2 tam(std::max(host_tam.x, ancho * zoom), std::max(host_tam.y, alto * zoom));
    const ImVec2 origen = ImGui::GetCursorScreenPos();
    dibujar_lienzo_nodos(*this, paleta, color_cable, origen, tam, paneo);
    ImGui::EndChild();

    // The zoom bar: a child of the host drawn after the scroll area, so in front of it and
    // below any menu.
    if (host_tam.x > 360.0f && host_tam.y > 100.0f) {
        const ImVec2 tam_barra(326.0f, ImGui::GetFrameHeight() + 10.0f);
        ImGui::SetCursorScreenPos(ImVec2(host_max.x - 14.0f - tam_barra.x, host_max.y - 14.0f - tam_barra.y));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8.0f, 5.0f));
        ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 7.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
        ImGui::PushStyleColor(ImGuiCol_ChildBg, velto::multiplicar_gamma(paleta.fondo_panel, 0.94f).vec4());
        ImGui::PushStyleColor(ImGuiCol_Border, paleta.borde.vec4());
        ImGui::BeginChild("##rivel_barra_zoom", tam_barra, true,
                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_AlwaysUseWindowPadding);
        const SolicitudesBarraZoom s = barra_zoom_lienzo(*this, paleta);
        ImGui::EndChild();
        ImGui::PopStyleColor(2);
        ImGui::PopStyleVar(3);
        aplicar_solicitudes_barra_zoom(s);
    }
}

}  // namespace rivel_ui
