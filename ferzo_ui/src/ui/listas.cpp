// The connector panels' small pieces: the entries of the output-format and OCR drop-downs,
// the converter's action row, a listed file's context menu, the rename preview's rows and
// the central view's hint label.
#include <imgui.h>

#include "tabro_core/rutas.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace ferzo_ui {

namespace {

using ferzo::FormatoSalidaConector;
using ferzo::MotorOcr;
using ferzo::SeparadorOcr;

// Draws one entry for each option and writes the chosen value straight into valor. The result is
// true only when the value really changed: choosing the entry already selected closes the list but
// reports nothing, so callers can use it to trigger work.
template <class T, std::size_t N>
bool entradas(const std::array<OpcionLista<T>, N>& opciones, T& valor) {
    bool cambio = false;
    for (const OpcionLista<T>& o : opciones) {
        if (ImGui::Selectable(o.etiqueta, o.valor == valor) && o.valor != valor) {
            valor = o.valor;
            cambio = true;
        }
    }
    return cambio;
}

}  // namespace

// The drop-down shows the entries in this order, and each label is tied to its value here, so
// reordering changes the list and not the meaning of a stored setting.
const std::array<OpcionLista<FormatoSalidaConector>, 6> kOpcionesFormato = {{
    {FormatoSalidaConector::Csv, "CSV (.csv)"},
    {FormatoSalidaConector::Excel, "Excel (.xlsx)"},
    {FormatoSalidaConector::Json, "JSON (.json)"},
    {FormatoSalidaConector::Jsonl, "JSON Lines (.jsonl)"},
    {FormatoSalidaConector::Xml, "XML (.xml)"},
    {FormatoSalidaConector::Vtbr, "Proyecto Velto (.vtbr)"},
}};

const std::array<OpcionLista<MotorOcr>, 3> kOpcionesMotorOcr = {{
    {MotorOcr::Automatico, "Automático (Windows OCR -> Tesseract)"},
    {MotorOcr::WindowsOcr, "Windows OCR nativo (offline)"},
    {MotorOcr::TesseractLocal, "Tesseract OCR local"},
}};

// The value is what the setting stores; the label is only what the list shows, so a label can be
// reworded freely.
const std::array<OpcionLista<SeparadorOcr>, 6> kOpcionesSeparadorOcr = {{
    {SeparadorOcr::Automatico, "Automático"},
    {SeparadorOcr::EspaciosMultiples, "Espacios múltiples (2+)"},
    {SeparadorOcr::Tabulador, "Tabulador"},
    {SeparadorOcr::BarraVertical, "Barra vertical (|)"},
    {SeparadorOcr::PuntoYComa, "Punto y coma (;)"},
    {SeparadorOcr::UnaSolaColumna, "Texto por renglón (1 columna)"},
}};

// Each code is both the label shown and the text stored, so changing one also changes what new
// choices save.
const std::array<const char*, 3> kIdiomasOcr = {"es-MX", "es-ES", "en-US"};

// The three wrappers bind the shared template to its option table; they expect an open drop-down
// to draw their entries into.
bool entradas_formato_salida(FormatoSalidaConector& valor) { return entradas(kOpcionesFormato, valor); }
bool entradas_motor_ocr(MotorOcr& valor) { return entradas(kOpcionesMotorOcr, valor); }
bool entradas_separador_ocr(SeparadorOcr& valor) { return entradas(kOpcionesSeparadorOcr, valor); }

// The same rule as entradas, with a text as the value: the comparison is by content, and only a
// different choice counts as a change. A stored language outside the list leaves no entry marked
// and stays as it is until one is chosen.
bool entradas_idioma_ocr(std::string& valor) {
    bool cambio = false;
    for (const char* idioma : kIdiomasOcr) {
        if (ImGui::Selectable(idioma, valor == idioma) && valor != idioma) {
            valor = idioma;
            cambio = true;
        }
    }
    return cambio;
}

void fila_acciones_conversor(const velto::PaletaSuite& paleta, bool con_tabla, SolicitudesVistaModo& s) {
    // The buttons stay visible but disabled without a table, so the row keeps its layout.
    // EndDisabled must follow on every path, as it closes what this opens.
    ImGui::BeginDisabled(!con_tabla);
    if (velto::boton_icono_texto(glifo(2), "Exportar archivo...", velto::kVerdeSuite, paleta).clic) s.exportar = true;
    ImGui::SameLine();
    if (velto::boton_icono_texto(glifo(38), "Abrir en Velto Tabro", velto::kVerdeSuite, paleta).clic)
        s.abrir_en_tabro = true;
    ImGui::EndDisabled();
}

// The menu belongs to the last item drawn, so the call goes right after the file's entry. Its ID
// is a fixed text, so each file needs its own ID scope around it or they would all share one
// popup.
void menu_contexto_archivo(const ferzo::ArchivoCarpeta& archivo, std::optional<fs::path>& explorador) {
    // EndPopup belongs only to a popup that did open, so a closed menu returns here without it.
    if (!ImGui::BeginPopupContextItem("##ferzo_menu_archivo")) return;
    velto::cerrar_popup_con_escape();
    if (ImGui::MenuItem("Copiar ruta completa")) ImGui::SetClipboardText(tabro::ruta_como_texto(archivo.ruta).c_str());
    if (ImGui::MenuItem("Copiar nombre relativo")) ImGui::SetClipboardText(archivo.nombre.c_str());
    ImGui::Separator();
    // On this system the file manager opens the file's folder.
    if (ImGui::MenuItem("Mostrar en el gestor de archivos")) explorador = archivo.ruta;
    ImGui::EndPopup();
}

// Returns views of literals, which stay valid for the whole run and end in a null character;
// filas_vista_previa_renombrado relies on both.
std::string_view estado_propuesta(const ferzo::PropuestaRenombrado& p) {
    // A conflict wins over a change.
    if (p.conflicto) return "Conflicto";
    return p.cambia ? "Se renombrará" : "Sin cambio";
}

void filas_vista_previa_renombrado(const std::vector<ferzo::PropuestaRenombrado>& propuestas,
                                   const velto::PaletaSuite& paleta) {
    // Needs an open three-column table, since it only adds rows. The headings are an ordinary
    // first row, drawn outside the clipper so that its row count covers the proposals alone.
    ImGui::TableNextRow();
    for (const char* titulo : {"Nombre actual", "Nombre propuesto", "Estado"}) {
        ImGui::TableNextColumn();
        velto::texto_estilo(titulo, ImGui::GetFontSize(), velto::EstiloFuente::Negrita, paleta.texto, false);
        // Every column at least 160 wide: the columns fit their widest content.
        ImGui::Dummy(ImVec2(160.0f, 0.0f));
    }
    // Only the rows in view are drawn: a folder may list thousands of files.
    ImGuiListClipper clipper;
    // The clipper works from one row height for the whole list, so every row has to stay a single
    // line of equal height. It counts in int, hence the casts here and at the index.
    clipper.Begin(static_cast<int>(propuestas.size()));
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const ferzo::PropuestaRenombrado& p = propuestas[static_cast<std::size_t>(i)];
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(p.nombre_actual.c_str());
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(p.nombre_nuevo.c_str());
            ImGui::TableNextColumn();
            const std::string_view estado = estado_propuesta(p);
            // The same precedence as in estado_propuesta, so colour and text agree: red for a
            // conflict, green for a change, dimmed for neither.
            if (p.conflicto) {
                etiqueta(estado, velto::kRojoSuite);
            } else if (p.cambia) {
                etiqueta(estado, paleta.verde);
            } else {
                // data() can go to a %s only because the view covers a whole literal with its
                // terminator.
                ImGui::TextDisabled("%s", estado.data());
            }
        }
    }
}

// Centres the hint in the width left: with 500 free and a text of 300 it moves 100 to the right. A
// text as wide as the space or wider stays at the left edge, since the shift would be zero or
// negative.
void etiqueta_pista(std::string_view texto, const velto::PaletaSuite& paleta) {
    const float ancho = ancho_etiqueta(texto);
    const float libre = ImGui::GetContentRegionAvail().x;
    if (libre > ancho) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (libre - ancho) * 0.5f);
    etiqueta(texto, paleta.texto_suave);
}

}  // namespace ferzo_ui
