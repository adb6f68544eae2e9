// The folder mode's cards: the folder, its listing options and the task; the consolidation
// with its warnings; the listed files; the rename options with the apply button; the rename
// preview; and the question before a rename of many files. The options are edited in
// place; the buttons record requests.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include <fmt/format.h>

#include "ferzo_ui/solicitudes.hpp"
#include "tabro_core/rutas.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/parrafo_rico.hpp"
#include "velto_ui_common/pregunta.hpp"

namespace ferzo_ui {

// Draws the folder mode's cards anew each frame from AppConector. Widgets write the profile's
// options in place, while clicks that lead to file work become flags in the request structs for
// the caller to act on. Both the apply button and the question before renaming take their number
// from propuestas_aplicables, so they agree while the proposals stay unchanged. Listed sizes are
// whole KB rounded down with a floor of 1: 0 and 1023 bytes both give 1, 2047 gives 1 and 2048
// gives 2.
std::uint64_t kb_listados(std::uint64_t bytes) { return bytes < 1024 ? 1 : bytes / 1024; }

// Flags in s are raised here but not lowered, so a request already set by the caller survives the
// call.
void mostrar_panel_carpetas(AppConector& app, velto::ColorRgba acento, const velto::PaletaSuite& paleta,
                            SolicitudesVistaModo& s) {
    // Right edge in screen coordinates, measured before the first item moves the cursor; both
    // wrapping rows share it.
    const float derecha = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    {
        velto::FilaEnvuelta fila(derecha);
        fila.siguiente(ancho_boton_icono("Elegir carpeta..."));
        if (velto::boton_icono_texto(glifo(43), "Elegir carpeta...", acento, paleta).clic) s.elegir_carpeta = true;
        const std::string carpeta =
            app.carpeta ? tabro::ruta_como_texto(*app.carpeta) : std::string("Ninguna carpeta seleccionada");
        fila.siguiente(ancho_etiqueta(carpeta));
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(carpeta.c_str());
    }
    espacio(6.0f);
    {
        velto::FilaEnvuelta fila(derecha);
        fila.siguiente(ancho_casilla("Incluir subcarpetas"));
        ImGui::Checkbox("Incluir subcarpetas", &app.perfil.incluir_subcarpetas);
        // Label and field are announced as one item so they stay together: 220 for the field width
        // set below, plus 8 for the gap between them.
        fila.siguiente(ancho_etiqueta("Extensiones:") + 228.0f);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Extensiones:");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(220.0f);
        ImGui::InputTextWithHint("##ferzo_extensiones", "Ej. csv, xlsx, json, xml, pdf (vacío = todas)",
                                 &app.perfil.extensiones_filtro);
        fila.siguiente(ancho_boton("Escanear"));
        if (ImGui::Button("Escanear")) s.escanear = true;
    }
    espacio(6.0f);
    // Both radios read the same bool, one of them negated, so exactly one is lit. A click assigns
    // instead of toggling, so pressing the lit one changes nothing.
    if (ImGui::RadioButton("1. Consolidar archivos en 1 tabla", !app.carpetas_ver_renombrado)) {
        app.carpetas_ver_renombrado = false;
    }
    ImGui::SameLine();
    if (ImGui::RadioButton("2. Normalizar nombres de archivo", app.carpetas_ver_renombrado)) {
        app.carpetas_ver_renombrado = true;
    }
}

void mostrar_panel_consolidacion(AppConector& app, const velto::PaletaSuite& paleta, SolicitudesVistaModo& s) {
    velto::FilaEnvuelta fila(ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x);
    fila.siguiente(ancho_casilla("Agregar columna 'Archivo_Origen'"));
    ImGui::Checkbox("Agregar columna 'Archivo_Origen'", &app.perfil.incluir_col_origen);
    // The label is built first because its width depends on the number of digits; the same string
    // is then measured and drawn.
    const std::string consolidar = fmt::format("Consolidar {} archivo(s)", app.archivos_carpeta.size());
    fila.siguiente(ancho_boton(consolidar));
    // A disabled button reports no click, so an empty list cannot ask for a consolidation.
    // EndDisabled has to run whatever the button returns.
    ImGui::BeginDisabled(app.archivos_carpeta.empty());
    if (velto::boton_entero("consolidar", consolidar)) s.consolidar = true;
    ImGui::EndDisabled();
    // Without a table the button is not drawn at all, so abrir_en_tabro is raised here only when
    // there is something to open.
    if (app.tabla) {
        fila.siguiente(ancho_boton_icono("Abrir en Velto Tabro"));
        if (velto::boton_icono_texto(glifo(38), "Abrir en Velto Tabro", velto::kVerdeSuite, paleta).clic) {
            s.abrir_en_tabro = true;
        }
    }
    for (const std::string& aviso : app.avisos_carpeta) etiqueta("! " + aviso, paleta.ambar);
}

// Lists the files in the order received, building text just for the rows in view; explorador is
// passed on to each row's context menu, which may fill it in.
void mostrar_lista_archivos(const std::vector<ferzo::ArchivoCarpeta>& archivos, std::optional<fs::path>& explorador) {
    ImGui::PushFont(velto::fuente_suite(ImGui::GetFontSize(), velto::EstiloFuente::Negrita));
    ImGui::TextUnformatted("Archivos encontrados en la carpeta:");
    ImGui::PopFont();
    // Uses the height left minus 20, but at least 120: with 400 left the list gets 380, with 130
    // left it gets 120 and the parent has to cope with the excess.
    const float alto = std::max(ImGui::GetContentRegionAvail().y - 20.0f, 120.0f);
    ImGui::BeginChild("##ferzo_lista_archivos", ImVec2(ImGui::GetContentRegionAvail().x - 14.0f, alto));
    // The clipper works out the visible range from one row height, so each row must stay a single
    // line of equal height.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(archivos.size()));
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const ferzo::ArchivoCarpeta& a = archivos[static_cast<std::size_t>(i)];
            // The rows share the id "archivo"; the pushed index keeps them apart, even when two
            // files have the same name and size.
            ImGui::PushID(i);
            (void)velto::seleccionable_entero("archivo", fmt::format("• {} ({} KB)", a.nombre, kb_listados(a.tamano_bytes)));
            // Called right after its row and before PopID, so the menu belongs to this file's id
            // scope.
            menu_contexto_archivo(a, explorador);
            ImGui::PopID();
        }
    }
    // ImGui requires EndChild even when BeginChild reports the child as not visible, hence no test
    // of its result.
    ImGui::EndChild();
}

// Edits the rename options in the profile and returns this frame's requests by value. It leaves
// the proposals alone: recalcular tells the caller that they no longer match the options.
SolicitudesRenombrado mostrar_opciones_renombrado(AppConector& app) {
    SolicitudesRenombrado s;
    ferzo::OpcionesRenombrado& o = app.perfil.opciones_renombrado;
    const float derecha = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    bool cambio = false;
    {
        velto::FilaEnvuelta fila(derecha);
        fila.siguiente(ancho_casilla("Quitar acentos y ñ"));
        // The |= evaluates its right side each time. A short-circuiting || would skip the widgets
        // after the first change and make them vanish for a frame.
        cambio |= ImGui::Checkbox("Quitar acentos y ñ", &o.sin_acentos);
        fila.siguiente(ancho_casilla("Espacios -> _"));
        cambio |= ImGui::Checkbox("Espacios -> _", &o.espacios_a_guion_bajo);
        fila.siguiente(ancho_casilla("Todo a minúsculas"));
        cambio |= ImGui::Checkbox("Todo a minúsculas", &o.minusculas);
    }
    espacio(6.0f);
    {
        velto::FilaEnvuelta fila(derecha);
        fila.siguiente(ancho_etiqueta("Prefijo:") + 108.0f);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Prefijo:");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(100.0f);
        // InputText returns true on each edit, so the proposals are asked for again while the user
        // is still typing.
        cambio |= ImGui::InputText("##ferzo_prefijo", &o.prefijo);
        fila.siguiente(ancho_etiqueta("Sufijo:") + 108.0f);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Sufijo:");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(100.0f);
        cambio |= ImGui::InputText("##ferzo_sufijo", &o.sufijo);
        // Counts the proposals as they stood before this frame's edits; the number catches up once
        // the caller has recalculated them.
        const std::size_t n = propuestas_aplicables(app.propuestas_renombrado);
        const std::string aplicar = fmt::format("Aplicar renombrado ({} archivos)", n);
        fila.siguiente(ancho_boton(aplicar));
        ImGui::BeginDisabled(n == 0);
        s.aplicar = velto::boton_entero("aplicar_renombrado", aplicar);
        ImGui::EndDisabled();
    }
    s.recalcular = cambio;
    return s;
}

void mostrar_vista_previa_renombrado(const std::vector<ferzo::PropuestaRenombrado>& propuestas,
                                     const velto::PaletaSuite& paleta) {
    if (propuestas.empty()) {
        ImGui::TextUnformatted("Escanea una carpeta para previsualizar el renombrado masivo.");
        return;
    }
    // Floor of 120 as in the file list, with 14 kept free below: 300 left gives 286.
    const float alto = std::max(ImGui::GetContentRegionAvail().y - 14.0f, 120.0f);
    ImGui::BeginChild("##ferzo_vista_renombrado", ImVec2(ImGui::GetContentRegionAvail().x - 14.0f, alto));
    // Unlike EndChild, EndTable may be called only when BeginTable returned true. The 3 columns
    // must match what filas_vista_previa_renombrado writes per row.
    if (ImGui::BeginTable("##ferzo_rejilla_renombrado", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
        filas_vista_previa_renombrado(propuestas, paleta);
        ImGui::EndTable();
    }
    ImGui::EndChild();
}

// Runs each frame while renombrado_por_confirmar is set. The state is const here, so clearing that
// flag once there is an answer falls to the caller.
SolicitudesPreguntaRenombrado mostrar_pregunta_renombrado(const AppConector& app, const velto::PaletaSuite& paleta) {
    SolicitudesPreguntaRenombrado s;
    if (!app.renombrado_por_confirmar) return s;
    const std::size_t n = propuestas_aplicables(app.propuestas_renombrado);
    const std::string carpeta = app.carpeta ? tabro::ruta_como_texto(*app.carpeta) : std::string();
    const std::string texto = fmt::format(
        "Se renombrarán {} archivos en '{}'. Los nombres cambian en el disco y Velto Ferzo no puede devolverlos a "
        "como estaban.",
        n, carpeta);
    const std::string renombrar = fmt::format("Renombrar {} archivos", n);
    // The array holds a pointer into renombrar's buffer, so that string must stay alive and
    // unchanged until the question has been drawn.
    const char* const botones[] = {renombrar.c_str(), "Cancelar"};
    // No value means no answer yet and leaves s as it was. Index 0 is the rename button; another
    // index records false.
    if (const auto r = velto::pregunta_modal("Aplicar renombrado", texto, botones, 1, paleta)) s.renombrar = *r == 0;
    return s;
}

}  // namespace ferzo_ui
