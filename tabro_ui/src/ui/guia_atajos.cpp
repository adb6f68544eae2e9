// The rows of the keyboard shortcut guide: the keys, then what they do.
#include <imgui.h>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui {

namespace {

struct FilaAtajo {
    const char* teclas;
    const char* descripcion;
};

constexpr FilaAtajo kFilas[] = {
    {"Ctrl + N", "Nuevo documento o proyecto"},
    {"Ctrl + O", "Abrir CSV, Excel o proyecto .vtbr"},
    {"Ctrl + S", "Guardar proyecto .vtbr"},
    {"Ctrl + Z / Ctrl + Y", "Deshacer / Rehacer edición en tabla"},
    {"Ctrl + C / Ctrl + V", "Copiar selección TSV / Pegar desde Excel"},
    {"Ctrl + H", "Buscar y reemplazar valores"},
    {"Ctrl + F", "Abrir Diccionario de Fórmulas (fx)"},
    {"F9", "Abrir Depurador paso a paso de fórmulas"},
    {"Ctrl + M", "Abrir ventana Multi-Tabla (Joins / BUSCARX)"},
    {"Ctrl + Click / Shift + Click", "Selección múltiple de celdas o rangos"},
    {"F2 o Enter", "Editar celda activa"},
    {"Supr (Delete)", "Vaciar celdas seleccionadas"},
    {"Ctrl + Rueda / + / - / 0", "Zoom rápido sobre la tabla de datos"},
};

}  // namespace

void mostrar_filas_guia_atajos(const velto::PaletaSuite& paleta) {
    if (!ImGui::BeginTable("##guia_atajos", 2, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg)) return;
    for (const FilaAtajo& f : kFilas) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        // The monospace face has no bold cut: the keys are strong by their accent colour.
        velto::texto_estilo(f.teclas, ImGui::GetFontSize(), velto::EstiloFuente::Mono, paleta.acento, false);
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(f.descripcion);
    }
    ImGui::EndTable();
}

}  // namespace tabro_ui
