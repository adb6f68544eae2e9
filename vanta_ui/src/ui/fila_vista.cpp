// Row 2 of the toolbar, the view row: the add-widget group with the "+ Más gráficos ▾" menu,
// the data-plan toggle and the wizard on the left; the panel toggles and the theme chip on
// the right.
#include <imgui.h>

#include <string>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

namespace {

using velto::EstiloFuente;
using vanta::TemaTablero;

using velto::glifo;

// Unpacks a 0xRRGGBB literal by shifting each channel down and letting the narrowing cast drop the
// higher bits: 0x3898EC gives 0x38, 0x98 and 0xEC, that is 56, 152 and 236. Bits above the 24th
// are ignored.
constexpr vanta::ColorRgb hex(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// The theme chip's view of each dashboard theme, in declaration order.
struct TemaChip {
    std::string_view nombre;
    vanta::ColorRgb fondo, tarjeta, acento, acento_secundario;
};
// The position in this table is the numeric value of the theme, so rows must follow the order of
// TemaTablero. The array is sized by kNumTemas: too many rows fail to compile, but a missing one
// compiles and leaves an empty name with black colours at the end.
constexpr std::array<TemaChip, vanta::kNumTemas> kTemasChip = {{
    {"Velto Clásico Oscuro", hex(0x0D1117), hex(0x161C24), hex(0x3898EC), hex(0x28B472)},
    {"Velto Ejecutivo Claro", hex(0xF4F7FA), hex(0xFFFFFF), hex(0x2563EB), hex(0x3898EC)},
    {"Velto Azul Corporativo", hex(0x0A192F), hex(0x112240), hex(0x00B8D4), hex(0x3898EC)},
    {"Velto Esmeralda Financiero", hex(0x091C18), hex(0x112A24), hex(0x28B472), hex(0x9CCC65)},
    {"Velto Ámbar Industrial", hex(0x17130E), hex(0x221C15), hex(0xF57C00), hex(0xE5A93B)},
    {"Velto Contraste Presentación", hex(0x05070B), hex(0x12151F), hex(0xE5A93B), hex(0x00B8D4)},
    {"Velto Azul Cálido", hex(0x111629), hex(0x19213B), hex(0x5C6BC0), hex(0x3898EC)},
    {"Velto Verde Bosque", hex(0x0F1A14), hex(0x17271E), hex(0x9CCC65), hex(0x28B472)},
    {"Velto Turquesa Analítico", hex(0x0B1A1E), hex(0x13272D), hex(0x2DC4C4), hex(0x2DC4C4)},
    {"Velto Naranja Terracota", hex(0x1C120E), hex(0x281A14), hex(0xF57C00), hex(0xE0647A)},
    {"Velto Coral Ejecutivo", hex(0x1B1016), hex(0x271820), hex(0xE0647A), hex(0xEC407A)},
    {"Velto Violeta Marvo", hex(0x151226), hex(0x1F1B36), hex(0xA87CF0), hex(0x5C6BC0)},
    {"Velto Escala de Grises", hex(0x121417), hex(0x1C1F24), hex(0x78909C), hex(0x2DC4C4)},
    {"Velto Papel Editorial", hex(0xF6F2E9), hex(0xFFFDF8), hex(0xF57C00), hex(0x3898EC)},
}};

// A theme value outside the table, for instance one cast from an unknown number, falls back to row
// 0 instead of reading past the end. The reference points into the constant table, so the name
// view taken from it stays valid.
const TemaChip& tema_chip(TemaTablero t) {
    const auto i = static_cast<std::size_t>(t);
    return kTemasChip[i < kTemasChip.size() ? i : 0];
}

// The add-widget buttons: text, glyph, colour, hover text, template.
struct BotonPlantilla {
    std::string_view texto;
    int glifo;
    velto::ColorRgba color;
    const char* ayuda;
    PlantillaWidget plantilla;
};
// Drawn left to right in this order. A null hover text means the button shows no tooltip.
constexpr std::array<BotonPlantilla, 5> kBotonesPlantilla = {{
    {"+ KPI", 34, velto::kAzulSuite, nullptr, PlantillaWidget::Kpi},
    {"+ Barras", 35, velto::kAzulSuite, nullptr, PlantillaWidget::Barras},
    {"+ Baja Rotación", 10, velto::kNaranjaSuite,
     "Gráfica horizontal Bottom N para detectar los productos que menos se venden", PlantillaWidget::BajaRotacion},
    {"+ Pareto 80/20", 30, velto::kRojoSuite, nullptr, PlantillaWidget::Pareto},
    {"+ Dona", 35, velto::kAmbarSuite, nullptr, PlantillaWidget::Dona},
}};

// The "+ Más gráficos ▾" entries; an empty text is a separator.
struct EntradaMenu {
    const char* texto;
    PlantillaWidget plantilla;
};
// The separator row carries a template only because the field needs a value; menu_mas_graficos
// tests the text first and does not read it.
constexpr std::array<EntradaMenu, 8> kMasGraficos = {{
    {"Línea de Tiempo (Día / Semana / Mes / Año)", PlantillaWidget::LineaTiempo},
    {"Histograma (Distribución + Media y Mediana)", PlantillaWidget::Histograma},
    {"Barras por Segmento (ej. Producto × Ruta)", PlantillaWidget::BarrasSegmento},
    {"Matriz de Calor 2D (Más Alto y Más Bajo por fila)", PlantillaWidget::MatrizCalor},
    {"", PlantillaWidget::Kpi},
    {"Tendencia Secuencial (Media Móvil)", PlantillaWidget::Tendencia},
    {"Dispersión X vs Y (Correlación)", PlantillaWidget::Dispersion},
    {"Tabla Dinámica (Pivot)", PlantillaWidget::TablaDinamica},
}};

// Draws the four squares and the caption in one row at the cursor. The width must stay equal to
// the ancho_contenido that vudiv_paneles_tema computes beforehand: four squares of 10 px, each
// followed by the 4 px spacing pushed here, then the caption. Changing a size in one place
// requires the same change in the other.
void muestras_tema(const std::array<vanta::ColorRgb, 4>& colores, const velto::PaletaSuite& paleta) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4.0f, ImGui::GetStyle().ItemSpacing.y));
    const float alto = velto::medir_texto("Ag", 11.5f, EstiloFuente::Negrita).y;
    ImDrawList* lista = ImGui::GetWindowDrawList();
    for (const vanta::ColorRgb& c : colores) {
        const ImVec2 p = ImGui::GetCursorScreenPos();
        const ImVec2 a(p.x, p.y + (alto - 10.0f) * 0.5f);
        const ImVec2 b(a.x + 10.0f, a.y + 10.0f);
        lista->AddRectFilled(a, b, opaco(c).u32(), 2.0f);
        lista->AddRect(a, b, paleta.borde.u32(), 2.0f, 0, 0.8f);
        // The squares are painted straight on the draw list, which does not move the cursor, so
        // this dummy item reserves their room. Its height is that of the text, which keeps the
        // caption aligned with the squares.
        ImGui::Dummy(ImVec2(10.0f, alto));
        ImGui::SameLine();
    }
    velto::texto_estilo("Tema y HTML", 11.5f, EstiloFuente::Negrita, paleta.texto, false);
    ImGui::PopStyleVar();
}

// Only paints; the caller has to reserve the space. The line is inset 3 px at both ends, so a
// height of 24 gives a line of 18 px.
void separador_vertical_en(const velto::PaletaSuite& paleta, float x, float y, float alto) {
    ImGui::GetWindowDrawList()->AddLine(ImVec2(x, y + 3.0f), ImVec2(x, y + alto - 3.0f), paleta.borde.u32());
}

}  // namespace

std::string texto_plan_datos(const vanta::PlanDatosVanta& plan) {
    // Zero dropping counts as one entry when it is set. Two excluded columns, one calculated
    // column and zero dropping give 4, shown as "Plan de Datos (4)"; a count of 0 leaves the plain
    // label.
    const std::size_t n =
        plan.columnas_excluidas.size() + plan.columnas_calculadas.size() + (plan.descartar_ceros_en ? 1 : 0);
    return n == 0 ? std::string("Plan de Datos") : "Plan de Datos (" + std::to_string(n) + ")";
}

std::string_view nombre_tema_tablero(TemaTablero tema) { return tema_chip(tema).nombre; }

// A custom background, card or accent colour replaces the theme's own one by one, while the
// secondary accent comes from the theme in every case. The order of the result is the order in
// which muestras_tema paints the squares.
std::array<vanta::ColorRgb, 4> colores_chip(const vanta::EstiloDashboard& estilo) {
    const TemaChip& t = tema_chip(estilo.tema);
    return {estilo.color_fondo_custom.value_or(t.fondo), estilo.color_tarjeta_custom.value_or(t.tarjeta),
            estilo.color_acento_custom.value_or(t.acento), t.acento_secundario};
}

std::string ayuda_chip_tema(const vanta::EstiloDashboard& estilo) {
    return "Tema activo: " + std::string(nombre_tema_tablero(estilo.tema)) +
           "\nPrevisualización de fondo, tarjeta y acentos + colores de exportación HTML";
}

// Must run inside an open popup, since it submits menu items. The template is written only on a
// click, so a request already made by one of the add buttons in the same frame is kept.
void menu_mas_graficos(std::optional<PlantillaWidget>& plantilla) {
    for (const EntradaMenu& e : kMasGraficos) {
        if (e.texto[0] == '\0') {
            ImGui::Dummy(ImVec2(0.0f, 3.0f));
            ImGui::Separator();
            ImGui::Dummy(ImVec2(0.0f, 3.0f));
        } else if (ImGui::MenuItem(e.texto)) {
            plantilla = e.plantilla;
        }
    }
}

void botones_agregar_widget(AppTablero& app, const velto::PaletaSuite& paleta, SolicitudesFilaVista& s) {
    for (std::size_t i = 0; i < kBotonesPlantilla.size(); ++i) {
        const BotonPlantilla& b = kBotonesPlantilla[i];
        if (i > 0) ImGui::SameLine();
        // The row index scopes the ImGui identifiers, so the buttons stay distinct even if two
        // share a glyph or a text.
        ImGui::PushID(static_cast<int>(i));
        const velto::RespuestaWidget r = velto::boton_icono_texto(glifo(b.glifo), b.texto, b.color, paleta);
        if (b.ayuda && r.encima) ImGui::SetTooltip("%s", b.ayuda);
        if (r.clic) s.agregar_widget = b.plantilla;
        ImGui::PopID();
    }
    ImGui::SameLine();
    // The button returns true while its popup is open, so EndPopup belongs inside this branch:
    // ImGui requires it after a popup that was begun and forbids it otherwise.
    if (velto::boton_menu("+ Más gráficos ▾", "menu_mas_graficos")) {
        menu_mas_graficos(s.agregar_widget);
        ImGui::EndPopup();
    }
    ImGui::SameLine(0.0f, 6.0f);
    // The separator is painted at the cursor and the 1 by 24 dummy then takes up its place in the
    // row, with 6 px on either side.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    separador_vertical_en(paleta, p.x, p.y, 24.0f);
    ImGui::Dummy(ImVec2(1.0f, 24.0f));
    ImGui::SameLine(0.0f, 6.0f);
    const std::string plan = texto_plan_datos(app.dashboard.plan_datos);
    const velto::RespuestaWidget r =
        velto::boton_icono_texto_estilo(glifo(15), plan, app.mostrar_plan_datos, velto::kVerdeSuite, paleta);
    if (r.encima) {
        ImGui::SetTooltip("Elige qué columnas usar/descartar, limpia ceros y crea Margen u otras métricas sin abrir Tabro");
    }
    // The panel flag is flipped here directly, unlike the template and the wizard, which are
    // passed to the caller through the requests. The button was already drawn with the old state,
    // so the new look appears in the next frame.
    if (r.clic) app.mostrar_plan_datos = !app.mostrar_plan_datos;
    ImGui::SameLine();
    const velto::RespuestaWidget asistente =
        velto::boton_icono_texto(glifo(22), "Asistente Auto-Dashboard", velto::kAmbarSuite, paleta);
    if (asistente.encima) {
        ImGui::SetTooltip("Pregunta tu enfoque de análisis, prepara datos y crea páginas BI personalizadas");
    }
    if (asistente.clic) s.abrir_asistente = true;
}

// Lays the items out from the right edge inwards, so the first one placed is the rightmost. Each
// width is handed to fila before its item is drawn. The result is the left edge of the chip, the
// last item placed.
float vudiv_paneles_tema(AppTablero& app, const velto::PaletaSuite& paleta) {
    const ImVec2 inicio = ImGui::GetCursorScreenPos();
    velto::DesdeLaDerecha fila(inicio.x, inicio.y);
    fila.siguiente(ancho_boton_icono_texto("Inspector"));
    if (velto::boton_icono_texto_estilo(glifo(15), "Inspector", app.mostrar_inspector, kAcentoVanta, paleta).clic) {
        app.mostrar_inspector = !app.mostrar_inspector;
    }
    fila.siguiente(ancho_boton_icono_texto("Filtros (Slicers)"));
    if (velto::boton_icono_texto_estilo(glifo(33), "Filtros (Slicers)", app.mostrar_panel_filtros, kAcentoVanta,
                                        paleta)
            .clic) {
        app.mostrar_panel_filtros = !app.mostrar_panel_filtros;
    }
    fila.siguiente(1.0f, 6.0f);
    separador_vertical_en(paleta, ImGui::GetCursorScreenPos().x, inicio.y, 24.0f);

    // The chip: its size is known before it is drawn, so it is placed from the right too.
    const float alto_texto = velto::medir_texto("Ag", 11.5f, EstiloFuente::Negrita).y;
    // Mirrors the layout of muestras_tema: 4 × (10 + 4) = 56 px of squares plus the caption. A
    // caption of 70 px gives 126, and the 16 px of padding below make the chip 142 px wide.
    const float ancho_contenido = 4.0f * (10.0f + 4.0f) + velto::medir_texto("Tema y HTML", 11.5f, EstiloFuente::Negrita).x;
    const ImVec2 tam(ancho_contenido + 16.0f, alto_texto + 6.0f);
    fila.siguiente(tam.x, 6.0f);
    // Centres the chip in the 24 px row: with a text height of 12 the chip is 18 high and starts 3
    // px down.
    const ImVec2 a(ImGui::GetCursorScreenPos().x, inicio.y + (24.0f - tam.y) * 0.5f);
    const ImVec2 b(a.x + tam.x, a.y + tam.y);
    ImGui::SetCursorScreenPos(a);
    // The button goes first so that its hover state can be read at once. IsItemHovered refers to
    // the last item submitted, and the squares drawn later would take that place.
    const bool clic = ImGui::InvisibleButton("##chip_tema", tam);
    const bool encima = ImGui::IsItemHovered();
    ImDrawList* lista = ImGui::GetWindowDrawList();
    if (app.mostrar_ventana_temas) {
        lista->AddRectFilled(a, b, velto::multiplicar_gamma(kAcentoVanta, 0.22f).u32(), 5.0f);
        lista->AddRect(a, b, kAcentoVanta.u32(), 5.0f, 0, 1.0f);
    } else {
        lista->AddRectFilled(a, b, paleta.fondo_tarjeta.u32(), 5.0f);
        lista->AddRect(a, b, paleta.borde.u32(), 5.0f, 0, 1.0f);
    }
    // Moves the cursor back over the button to paint the contents. The offsets of 8 and 3 are half
    // of the 16 and 6 added to the size above.
    ImGui::SetCursorScreenPos(ImVec2(a.x + 8.0f, a.y + 3.0f));
    muestras_tema(colores_chip(app.dashboard.estilo), paleta);
    if (encima) ImGui::SetTooltip("%s", ayuda_chip_tema(app.dashboard.estilo).c_str());
    if (clic) app.mostrar_ventana_temas = !app.mostrar_ventana_temas;
    return a.x;
}

}  // namespace vanta_ui
