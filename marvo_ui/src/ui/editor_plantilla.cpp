// The template editor's form and its window.
#include "ui/editor_plantilla.hpp"

#include <algorithm>
#include <array>

#include "ui/comun.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace marvo {
namespace {

// Collects what is needed to turn a file into a reusable template: source path, name, category,
// thumbnail and description. The form edits the caller's values directly and reports pressed
// buttons as requests; it opens no dialog, saves nothing and does not close itself. For Browse,
// peticion_archivo_origen describes the file dialog and aplicar_archivo_origen takes its answer,
// suggesting a name when there is none. The window wraps the form and adds Save and Cancel.
constexpr std::array<std::string_view, 6> kCategorias = {
    "Finanzas y Presupuestos", "Inventarios y Compras", "Seguimiento y Calendarios",
    "BI y Reportes",           "SQL y Auditoría",       "Personalizado",
};

constexpr std::array<MiniaturaPlantilla, 11> kMiniaturas = {
    MiniaturaPlantilla::Tabla,      MiniaturaPlantilla::Presupuesto, MiniaturaPlantilla::Finanzas,
    MiniaturaPlantilla::Factura,    MiniaturaPlantilla::Calendario,  MiniaturaPlantilla::Formulario,
    MiniaturaPlantilla::Auditoria,  MiniaturaPlantilla::Dashboard,   MiniaturaPlantilla::Sql,
    MiniaturaPlantilla::Reporte,    MiniaturaPlantilla::Flujo,
};

// The editor's labels.
struct TextosEditor {
    // ImGui takes the window's id from "###" onwards, so both titles name the same window and a
    // change of language does not open another one.
    vistas::Bilingue titulo{"Guardar archivo como plantilla reutilizable — Velto Marvo###nueva_plantilla",
                            "Save a file as a reusable template — Velto Marvo###nueva_plantilla"};
    vistas::Bilingue explicacion{
        "Convierte cualquier archivo (.csv, .xlsx, .vtbr, .vdsh, .vrvl, .vdss, .vplc, .vslk, .vctr) en una plantilla "
        "personal.",
        "Turns any file (.csv, .xlsx, .vtbr, .vdsh, .vrvl, .vdss, .vplc, .vslk, .vctr) into a personal template."};
    vistas::Bilingue archivo{"Archivo origen:", "Source file:"};
    vistas::Bilingue examinar{"Examinar...", "Browse..."};
    vistas::Bilingue nombre{"Nombre plantilla:", "Template name:"};
    vistas::Bilingue pista_nombre{"Ej. Reporte Semanal de Cobranza", "E.g. Weekly Collections Report"};
    vistas::Bilingue categoria{"Categoría:", "Category:"};
    vistas::Bilingue miniatura{"Miniatura visual:", "Thumbnail:"};
    vistas::Bilingue descripcion{"Descripción:", "Description:"};
    vistas::Bilingue guardar{"Guardar en Mis Plantillas", "Save to My Templates"};
    vistas::Bilingue cancelar{"Cancelar", "Cancel"};
    vistas::Bilingue elegir{"Elegir archivo para convertir en plantilla", "Choose a file to turn into a template"};
    vistas::Bilingue filtro{"Plantillas Velto y Tablas", "Velto templates & tables"};
};
constexpr TextosEditor kTextosEditor{};

// Needs an open table of two columns. It leaves the cursor in the second one, where the caller
// puts the control.
void etiqueta_fila(const char* texto) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(texto);
    ImGui::TableSetColumnIndex(1);
}

}  // namespace

// The views point to static arrays, so they stay valid for the whole run.
std::span<const std::string_view> categorias_nueva_plantilla() { return kCategorias; }
std::span<const MiniaturaPlantilla> miniaturas_ofrecidas() { return kMiniaturas; }

// True when Browse is pressed. A path typed by hand goes straight into `ruta_origen` and suggests
// no name; that happens only in aplicar_archivo_origen.
bool mostrar_fila_archivo_origen(std::string& ruta_origen, bool ingles) {
    vistas::campo_texto("##ruta_origen_plantilla", "", ruta_origen, 260.0f);
    ImGui::SameLine();
    return ImGui::Button(kTextosEditor.examinar(ingles));
}

// Call it inside a table of two columns. Of the requests it sets only `examinar`; the other
// buttons belong to the window.
SolicitudesEditorPlantilla mostrar_campos_nueva_plantilla(std::string& ruta_origen, std::string& nombre,
                                                         std::string& categoria, std::string& descripcion,
                                                         MiniaturaPlantilla& miniatura, bool ingles) {
    const TextosEditor& t = kTextosEditor;
    SolicitudesEditorPlantilla p;
    etiqueta_fila(t.archivo(ingles));
    p.examinar = mostrar_fila_archivo_origen(ruta_origen, ingles);

    etiqueta_fila(t.nombre(ingles));
    vistas::campo_texto("##nombre_plantilla", t.pista_nombre(ingles), nombre, 320.0f);

    // The value stored is the Spanish text; English shows its twin.
    etiqueta_fila(t.categoria(ingles));
    ImGui::SetNextItemWidth(240.0f);
    // A category outside the list is kept and shown here, with no item marked, until another is
    // chosen.
    if (velto::combo_entero("##tpl_cat_nueva", categoria_mostrada(categoria, ingles))) {
        for (const std::string_view c : kCategorias) {
            // c.data() serves as a C string because the views cover whole literals, which end in a
            // null. A view of part of a text would not do.
            if (velto::seleccionable_entero(c.data(), categoria_mostrada(c, ingles), categoria == c))
                categoria = std::string(c);
        }
        ImGui::EndCombo();
    }

    etiqueta_fila(t.miniatura(ingles));
    ImGui::SetNextItemWidth(240.0f);
    // The current kind shows its label even when it is the blank one, which is not offered.
    if (velto::combo_entero("##tpl_mini_nueva", etiqueta_miniatura(miniatura, ingles))) {
        for (const MiniaturaPlantilla m : kMiniaturas) {
            // The label "mini" is the same for each item, so the kind's number makes the id
            // unique.
            ImGui::PushID(static_cast<int>(m));
            if (velto::seleccionable_entero("mini", etiqueta_miniatura(m, ingles), miniatura == m)) miniatura = m;
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }

    etiqueta_fila(t.descripcion(ingles));
    // Three lines of text plus the padding above and below: with lines of 13 and a padding of 3,
    // 45 high.
    vistas::campo_texto_multilinea("##descripcion_plantilla", descripcion,
                                   ImVec2(320.0f, ImGui::GetTextLineHeight() * 3.0f + ImGui::GetStyle().FramePadding.y * 2.0f));
    return p;
}

// Only describes the dialog. The extensions go without a dot, under a single filter.
velto::PeticionDialogo peticion_archivo_origen(bool ingles) {
    velto::PeticionDialogo d;
    d.tipo = velto::TipoDialogo::Abrir;
    d.titulo = kTextosEditor.elegir(ingles);
    d.filtros = {velto::FiltroArchivo{
        kTextosEditor.filtro(ingles),
        {"csv", "xlsx", "vtbr", "vdsh", "vrvl", "vrcp", "vdss", "vslk", "vplc", "vctr", "vfrz"}}};
    return d;
}

// Drops the last extension and turns underscores into spaces: "ventas_norte.final.csv" gives
// "ventas norte.final". Empty when the file name cannot be had as text.
std::optional<std::string> nombre_sugerido_archivo(const std::filesystem::path& archivo) {
    std::optional<std::string> nombre = tabro::nombre_archivo_unicode(archivo);
    if (!nombre) return std::nullopt;
    const std::size_t punto = nombre->rfind('.');
    // A dot in first place is part of the name, so ".config" stays whole instead of becoming
    // empty.
    if (punto != std::string::npos && punto > 0) nombre->resize(punto);
    std::replace(nombre->begin(), nombre->end(), '_', ' ');
    return nombre;
}

// Without a chosen file, both texts stay as they are. A name is suggested only while the field is
// blank, so typed text survives; so does an earlier suggestion, and choosing "a.csv" and then
// "b.csv" leaves the name "a".
void aplicar_archivo_origen(const std::optional<std::filesystem::path>& elegido, std::string& ruta_origen,
                            std::string& nombre) {
    if (!elegido) return;
    if (tabro::recortar(nombre).empty()) {
        // Without a suggestion the name stays blank, and the path is still taken.
        if (auto sugerido = nombre_sugerido_archivo(*elegido)) nombre = std::move(*sugerido);
    }
    ruta_origen = tabro::ruta_como_texto(*elegido);
}

// Returns no requests while the editor is closed. It reads estado.abierto but never changes it, so
// closing is up to the caller.
SolicitudesEditorPlantilla mostrar_ventana_nueva_plantilla(EstadoNuevaPlantilla& estado,
                                                          const velto::PaletaSuite& paleta, bool ingles) {
    const TextosEditor& t = kTextosEditor;
    SolicitudesEditorPlantilla p;
    if (!estado.abierto) return p;
    ImGui::SetNextWindowSize(ImVec2(520.0f, 340.0f), ImGuiCond_Always);
    // ImGui clears this local flag when the title bar's close button is pressed; the state's own
    // flag is not passed.
    bool abierto = true;
    if (ImGui::Begin(t.titulo(ingles), &abierto,
                     ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        velto::texto_estilo(t.explicacion(ingles), 11.5f, velto::EstiloFuente::Normal, paleta.texto_suave, true);
        ImGui::Dummy(ImVec2(0.0f, 3.0f));
        ImGui::Separator();
        ImGui::Dummy(ImVec2(0.0f, 3.0f));
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5.0f, 4.0f));
        if (ImGui::BeginTable("campos_nueva_plantilla", 2, ImGuiTableFlags_SizingFixedFit)) {
            // Replaces the whole of `p`, so it has to come before the Save and Cancel buttons set
            // their flags.
            p = mostrar_campos_nueva_plantilla(estado.ruta_origen, estado.nombre, estado.categoria, estado.descripcion,
                                               estado.miniatura, ingles);
            ImGui::EndTable();
        }
        ImGui::PopStyleVar();
        ImGui::Dummy(ImVec2(0.0f, 3.0f));
        ImGui::Separator();
        ImGui::Dummy(ImVec2(0.0f, 3.0f));
        // The same colour when hovered keeps the button from changing under the pointer. The three
        // colours pushed must match the count popped below.
        ImGui::PushStyleColor(ImGuiCol_Button, vistas::kVioleta.vec4());
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, vistas::kVioleta.vec4());
        ImGui::PushStyleColor(ImGuiCol_Text, velto::kBlanco.vec4());
        // The fields are not checked here: the request comes back even with an empty path or name.
        if (ImGui::Button(t.guardar(ingles))) p.guardar = true;
        ImGui::PopStyleColor(3);
        ImGui::SameLine();
        if (ImGui::Button(t.cancelar(ingles))) p.cancelar = true;
    }
    // End must follow Begin even when Begin returns false, so it stays outside the condition.
    ImGui::End();
    // The close button in the title bar counts as Cancel.
    if (!abierto) p.cancelar = true;
    return p;
}

}  // namespace marvo
