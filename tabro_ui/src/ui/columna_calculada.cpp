// The calculated-column editor, first card of the automation tab: name, result type and
// formula of a new column, with buttons that append references, templates and aliases.
// It edits the same fields as the formula-engine window and asks what that window asks.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "ui/analisis.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui {

namespace {

using velto::EstiloFuente;

// The view in texto must refer to characters that outlive it, which the constants in the table
// below do; the editor copies the text into a std::string only when its button is clicked.
struct PlantillaFuncion {
    const char* etiqueta;
    std::string_view texto;
};

// Buttons appear in this order. Empty argument places are left for the user to fill, so inserting
// SI(, , ) does not give a finished formula. The labels also serve as the buttons' ImGui ids, so
// two entries must not share one.
constexpr PlantillaFuncion kPlantillas[] = {
    {"SI", "SI(, , )"},
    {"REDONDEAR", "REDONDEAR(, 2)"},
    {"MAYUS", "MAYUS()"},
    {"CONCAT", "CONCAT(, )"},
    {"SUMA", "SUMA()"},
    {"PROMEDIO", "PROMEDIO()"},
    {"BUSCARX", kPlantillaBuscarx},
    {"BUSCARV", R"(BUSCARV([Clave], "Tabla", "Retorno", ""))"},
    {"EXISTE_EN", kPlantillaExisteEn},
    {"CONTAR_EN", R"(CONTAR_EN([Clave], "Tabla", "ClaveDer"))"},
    {"SUMA_EN", kPlantillaSumaEn},
    {"PROMEDIO_EN", R"(PROMEDIO_EN([Clave], "Tabla", "ClaveDer", "ColNum"))"},
};

// A sheet with 20 columns gets buttons for the first 16; the other names can still be typed into
// the formula field.
constexpr std::size_t kMaxBotonesColumna = 16;

using velto::espacio;

}  // namespace

// Joins the previous item's line when the button fits there and otherwise starts a new one, so a
// run of calls wraps like words. Pass an id when the text comes from the user: ImGui would read a
// "##" inside a plain label as the start of an id.
bool boton_en_fila(const std::string& texto, const char* id) {
    // Text width plus the padding on both sides: a 40 pixel text with 4 pixels of padding asks for
    // 48.
    const float ancho = ImGui::CalcTextSize(texto.c_str()).x + 2.0f * ImGui::GetStyle().FramePadding.x;
    if (cabe_en_fila(ancho)) ImGui::SameLine();
    return id != nullptr ? velto::boton_pequeno_entero(id, texto) : ImGui::SmallButton(texto.c_str());
}

// Name and formula are edited in place in app; the result type and the button clicks only go into
// the returned requests, which the caller has to carry out. Nothing is inserted into the formula
// here.
SolicitudesMotorFormulas mostrar_editor_columna_calculada(AppHoja& app, float ancho_minimo, const velto::PaletaSuite& c,
                                                          std::span<const std::string> columnas, bool hay_tabla) {
    SolicitudesMotorFormulas s;
    ImGui::PushID("##editor_columna_calculada");
    ImGui::BeginGroup();
    // A zero-height item that gives the group its minimum width even when the rows below are
    // narrower.
    ImGui::Dummy(ImVec2(ancho_minimo, 0.0f));
    velto::texto_estilo("Columnas Calculadas (Motor de Fórmulas)", 14.0f, EstiloFuente::Negrita, c.texto, false);
    espacio(6.0f);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Nombre columna:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(160.0f);
    ImGui::InputText("##nombre_columna_calculada", &app.herramientas_formula.nombre_columna_calculada);
    if (cabe_en_fila(220.0f)) ImGui::SameLine();
    ImGui::TextUnformatted("Tipo resultado:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120.0f);
    // ImGui reads the name as a C string, so nombre_visible must yield null-terminated text.
    if (ImGui::BeginCombo("##auto_formula_tipo", tabro::nombre_visible(app.herramientas_formula.tipo_columna_calculada).data())) {
        // The choice is written to s alone, so the marked entry follows app's field until the
        // caller stores the new type.
        for (const tabro::TipoColumna t : tabro::kTiposColumna)
            if (ImGui::Selectable(tabro::nombre_visible(t).data(), t == app.herramientas_formula.tipo_columna_calculada)) s.tipo_columna = t;
        velto::cerrar_popup_con_escape();
        ImGui::EndCombo();
    }
    espacio(6.0f);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Fórmula:");
    ImGui::SameLine();
    // Declared ahead of the input because the signature help further down needs the same cursor
    // position.
    std::optional<std::size_t> cursor;
    entrada_con_cursor("##formula_columna_calculada", "Ej. = SI([Cantidad] > 0, [Cantidad] * [Precio], 0)",
                       app.herramientas_formula.formula_columna_calculada, 400.0f, cursor);
    if (cabe_en_fila(150.0f)) ImGui::SameLine();
    // Only applying needs a table; the dictionary and the step debugger stay enabled without one.
    ImGui::BeginDisabled(!hay_tabla);
    if (velto::boton_icono_texto(velto::IconoSuite::Fx, "Aplicar columna", c.verde, c).clic) s.aplicar_columna = true;
    ImGui::EndDisabled();
    if (cabe_en_fila(130.0f)) ImGui::SameLine();
    if (velto::boton_icono_texto(velto::IconoSuite::FxAlterno, "Diccionario", velto::kGlifoDiccionario, c).clic)
        s.diccionario = VentanaDiccionario::Abierta;
    if (cabe_en_fila(150.0f)) ImGui::SameLine();
    if (velto::boton_icono_texto(velto::IconoSuite::Paso, "Depurar pasos", velto::kGlifoDepurar, c).clic)
        s.depurar = app.herramientas_formula.formula_columna_calculada;
    mostrar_ayuda_firma_funcion(app.herramientas_formula.formula_columna_calculada, cursor, c);
    if (!columnas.empty()) {
        espacio(6.0f);
        velto::texto_estilo("Columnas:", 11.5f, EstiloFuente::Normal, c.texto_suave, false);
        for (std::size_t k = 0; k < columnas.size() && k < kMaxBotonesColumna; ++k) {
            // Every column button has the id "columna", so the index is what tells them apart,
            // even when two headers are equal.
            ImGui::PushID(static_cast<int>(k));
            const std::string b = "[" + columnas[k] + "]";
            if (boton_en_fila(b, "columna")) s.insertar_en_columna = b;
            ImGui::PopID();
        }
    }
    espacio(4.0f);
    velto::texto_estilo("Funciones:", 11.5f, EstiloFuente::Normal, c.texto_suave, false);
    for (const PlantillaFuncion& p : kPlantillas)
        if (boton_en_fila(p.etiqueta)) s.insertar_en_columna = std::string(p.texto);
    espacio(4.0f);
    velto::texto_estilo("Tablas enlazadas:", 11.5f, EstiloFuente::Normal, c.texto_suave, false);
    if (app.cruces.tablas_enlazadas.empty()) {
        ImGui::SameLine();
        ImGui::TextColored(c.texto_suave.vec4(), "Ninguna aún");
    }
    for (std::size_t k = 0; k < app.cruces.tablas_enlazadas.size(); ++k) {
        // Starting at 1000 keeps these ids clear of the column buttons, which use 0 to 15.
        ImGui::PushID(static_cast<int>(1000 + k));
        // The alias goes in quotes because the lookup templates take the table as a text argument,
        // as in "Tabla".
        const std::string b = "\"" + app.cruces.tablas_enlazadas[k].alias + "\"";
        if (boton_en_fila(b, "alias")) s.insertar_en_columna = b;
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Insertar alias de tabla enlazada en la fórmula");
        ImGui::PopID();
    }
    // Outside the loop, so it is offered even when no table is linked yet.
    if (boton_en_fila("Gestionar Multi-Tabla...")) s.abrir_multitabla = true;
    ImGui::EndGroup();
    ImGui::PopID();
    return s;
}

}  // namespace tabro_ui
