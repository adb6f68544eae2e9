// The multi-table window's other sections: the linked tables (link a file or a workbook
// sheet, clone the main table, and per table use, rename, append, swap or remove), the
// relations saved in the project, and the lookup formula templates built from the join
// settings. What the user asks goes to the window's requests, carried out after it.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "ui/fila_envolvente.hpp"
#include "ui/multitabla.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui {

// Lists the sheets that can be linked, in the workbook's order and without the one already open:
// Enero, Febrero and Marzo with Febrero open give Enero and Marzo. With one sheet or none the list
// is empty, whatever the current sheet is called.
std::vector<std::string> hojas_para_enlazar(const AppHoja& app) {
    std::vector<std::string> hojas;
    if (app.documento.hojas_excel.size() <= 1) return hojas;
    for (const std::string& h : app.documento.hojas_excel) {
        if (h != app.documento.hoja_excel_actual) hojas.push_back(h);
    }
    return hojas;
}

// `k` is printed as given, so the caller chooses where numbering starts. A relation reads like 1:
// [SKU] -> "Catalogo".[Codigo], followed by the join type's label in parentheses.
std::string texto_relacion(std::size_t k, const tabro::RelacionTablas& r) {
    return std::to_string(k) + ": [" + r.columna_izquierda + "] -> \"" + r.tabla_derecha + "\".[" + r.columna_derecha +
           "] (" + tipo_union_panel(r.tipo_union).etiqueta + ")";
}

std::string texto_origen_tabla_enlazada(const tabro::TablaEnlazada& t) {
    return t.ruta_origen ? *t.ruta_origen : std::string("Instantánea en memoria");
}

// Fills the formulas with the columns and table chosen for the join. Each stored index is checked
// against the current tables before use, and sample names stand in where it doesn't fit. With
// nothing loaded the first formula is BUSCARX([SKU], "Catalogo", "SKU", "Precio", "").
std::array<PlantillaBusqueda, 6> plantillas_busqueda(const AppHoja& app) {
    std::string izquierda = "SKU";
    if (app.tabla_activa && app.cruces.columna_izquierda_cruce < app.tabla_activa->columnas()) {
        izquierda = app.tabla_activa->encabezados[app.cruces.columna_izquierda_cruce];
    }
    std::string alias = "Catalogo", derecha = "SKU", valor = "Precio";
    if (app.cruces.indice_tabla_derecha < app.cruces.tablas_enlazadas.size()) {
        const tabro::TablaEnlazada& t = app.cruces.tablas_enlazadas[app.cruces.indice_tabla_derecha];
        const std::vector<std::string>& cols = t.tabla.encabezados;
        alias = t.alias;
        // The chosen column may lie past this table's headers; the sample name is used then
        // instead of reading out of range.
        derecha = app.cruces.columna_derecha_cruce < cols.size() ? cols[app.cruces.columna_derecha_cruce] : "SKU";
        // The first column other than the key: the key is what is looked up, not returned.
        if (cols.empty()) {
            valor = "Valor";
        } else {
            // The first column is the fallback for a table whose only column is the key. With SKU,
            // Nombre and Precio, key 0 gives Nombre and key 1 gives SKU.
            valor = cols[0];
            for (std::size_t c = 0; c < cols.size(); ++c) {
                if (c != app.cruces.columna_derecha_cruce) {
                    valor = cols[c];
                    break;
                }
            }
        }
    }
    // The active table's column goes in brackets, while the linked table's alias and columns go in
    // as quoted text.
    const std::string k = "[" + izquierda + "]", a = "\"" + alias + "\"", d = "\"" + derecha + "\"",
                      v = "\"" + valor + "\"";
    // The arguments differ by function: BUSCARV takes no key column, EXISTE_EN and CONTAR_EN take
    // no value column, and the two lookups end with an empty text.
    return {{
        {"BUSCARX", "BUSCARX(" + k + ", " + a + ", " + d + ", " + v + ", \"\")"},
        {"BUSCARV", "BUSCARV(" + k + ", " + a + ", " + v + ", \"\")"},
        {"EXISTE_EN", "EXISTE_EN(" + k + ", " + a + ", " + d + ")"},
        {"CONTAR_EN", "CONTAR_EN(" + k + ", " + a + ", " + d + ")"},
        {"SUMA_EN", "SUMA_EN(" + k + ", " + a + ", " + d + ", " + v + ")"},
        {"PROMEDIO_EN", "PROMEDIO_EN(" + k + ", " + a + ", " + d + ", " + v + ")"},
    }};
}

namespace {

using velto::espacio;

// Screen x of the right edge of the free space. It depends on the cursor, so it is read before the
// row's first item is drawn.
float limite_derecho() { return ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x; }

void encabezado(FilaEnvolvente& fila, const std::string& texto, const velto::PaletaSuite& p) {
    // The row is told the width before the text is drawn. The measurement must use the same size
    // and style as the drawing below.
    fila.antes(velto::medir_texto(texto, ImGui::GetFontSize(), velto::EstiloFuente::Negrita).x);
    velto::texto_estilo(texto, ImGui::GetFontSize(), velto::EstiloFuente::Negrita, p.acento, false);
}

bool boton_pequeno(FilaEnvolvente& fila, const char* texto, const char* ayuda = nullptr) {
    fila.antes(ancho_boton(texto));
    const bool r = ImGui::SmallButton(texto);
    // IsItemHovered refers to the last item, so this must directly follow the button. The "%s"
    // keeps a percent sign in the help text from being read as a format.
    if (ayuda != nullptr && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", ayuda);
    return r;
}

void etiqueta(FilaEnvolvente& fila, const std::string& texto, velto::ColorRgba color, bool negrita = false) {
    const velto::EstiloFuente e = negrita ? velto::EstiloFuente::Negrita : velto::EstiloFuente::Normal;
    fila.antes(velto::medir_texto(texto, ImGui::GetFontSize(), e).x);
    velto::texto_estilo(texto, ImGui::GetFontSize(), e, color, false);
}

// One linked table's framed row.
void fila_tabla_enlazada(AppHoja& app, std::size_t i, const velto::PaletaSuite& p, SolicitudesMultitabla& s) {
    // A reference into the list, which stays valid because the buttons below only record requests
    // and don't touch the list while it is being drawn.
    const tabro::TablaEnlazada& t = app.cruces.tablas_enlazadas[i];
    velto::MarcoTarjeta marco;
    marco.margen_interior = 6.0f;
    marco.radio = 4.0f;
    marco.relleno = p.fondo_control;
    // The accent border marks the table currently chosen as the right side of the join.
    marco.color_borde = i == app.cruces.indice_tabla_derecha ? p.acento : p.borde;
    const float ancho = std::max(ImGui::GetContentRegionAvail().x, 120.0f);
    velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
    // The rows repeat the same button labels; the index in the ID stack is what tells one row's
    // "Quitar" from another's.
    ImGui::PushID(static_cast<int>(i));
    // The 12 points are the frame's two inner margins of 6: a frame 600 wide leaves 588 for the
    // row. Change this, and the Dummy at the end, along with margen_interior.
    FilaEnvolvente fila(ImGui::GetCursorScreenPos().x + ancho - 12.0f);
    // The name and origin give way to an edit box only in the row being renamed. The text being
    // typed lives in app.cruces, so it survives from frame to frame until it is saved or
    // cancelled.
    if (app.cruces.renombrar_alias_pendiente == i) {
        fila.antes(140.0f);
        ImGui::SetNextItemWidth(140.0f);
        ImGui::InputText("##alias", &app.cruces.texto_alias);
        if (boton_pequeno(fila, "Guardar")) s.guardar_alias = true;
        if (boton_pequeno(fila, "Cancelar")) s.cancelar_alias = true;
    } else {
        etiqueta(fila, "\"" + t.alias + "\"", p.texto, true);
        etiqueta(fila,
                 std::to_string(t.tabla.filas.size()) + " filas x " + std::to_string(t.tabla.columnas()) + " cols",
                 p.texto_suave);
        const std::string origen = texto_origen_tabla_enlazada(t);
        const std::string cortado =
            velto::cortar_texto_a_ancho(origen, std::max(ancho - 24.0f, 60.0f), ImGui::GetFontSize());
        etiqueta(fila, cortado, p.texto_suave);
        // The tooltip with the full origin appears only when the text was really shortened, which
        // the comparison tells.
        if (cortado != origen && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", origen.c_str());
    }
    fila.separador();
    // The requests carry a position in tablas_enlazadas, not the table, so they hold only while
    // the list keeps its order.
    if (boton_pequeno(fila, "Usar en Join")) s.usar_en_cruce = i;
    if (boton_pequeno(fila, "Renombrar")) s.renombrar_alias = i;
    // These three actions combine or swap the row's table with the active one, so they are offered
    // only when there is one.
    if (app.tabla_activa) {
        if (boton_pequeno(fila, "Anexar filas",
                          "Apila las filas de esta tabla debajo de la tabla activa alineando columnas por nombre"))
            s.anexar = i;
        if (boton_pequeno(fila, "+ Paso Anexar", "Agrega este paso de anexado a la receta .vrcp actual"))
            s.paso_anexar = i;
        if (boton_pequeno(fila, "Hacer principal", "Intercambia esta tabla enlazada con la tabla principal activa"))
            s.hacer_principal = i;
    }
    if (boton_pequeno(fila, "Quitar")) s.quitar = i;
    ImGui::PopID();
    ImGui::Dummy(ImVec2(ancho - 12.0f, 0.0f));
    velto::terminar_marco();
}

}  // namespace

void mostrar_tablas_enlazadas(AppHoja& app, const velto::PaletaSuite& p, SolicitudesMultitabla& s) {
    ImGui::PushID("tablas_enlazadas");
    {
        FilaEnvolvente fila(limite_derecho());
        encabezado(fila, "1. Tablas Enlazadas (" + std::to_string(app.cruces.tablas_enlazadas.size()) + ")", p);
        fila.separador();
        fila.antes(ancho_boton("+ Enlazar CSV / Excel"));
        if (ImGui::Button("+ Enlazar CSV / Excel")) s.enlazar_archivo = true;
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip(
                "Carga otro archivo CSV/TSV o Excel para cruzar o buscar datos sin reemplazar la tabla actual");
        // The same condition as in hojas_para_enlazar, so the combo isn't shown when its list
        // would have to be empty.
        if (app.documento.hojas_excel.size() > 1) {
            // The combo's arrow is a square as high as the frame, so its width is added to that of
            // the label.
            const float w = ancho_boton("+ Enlazar hoja Excel") + ImGui::GetFrameHeight();
            fila.antes(w);
            ImGui::SetNextItemWidth(w);
            if (ImGui::BeginCombo("##combo_enlazar_hoja_excel", "+ Enlazar hoja Excel")) {
                // Built only while the combo is open; BeginCombo returns false otherwise.
                const std::vector<std::string> hojas = hojas_para_enlazar(app);
                for (std::size_t i = 0; i < hojas.size(); ++i) {
                    // The entries share the id text "hoja", so the index has to tell them apart.
                    ImGui::PushID(static_cast<int>(i));
                    if (velto::seleccionable_entero("hoja", hojas[i])) s.enlazar_hoja = hojas[i];
                    ImGui::PopID();
                }
                ImGui::EndCombo();
            }
        }
        if (app.tabla_activa) {
            fila.antes(ancho_boton("+ Clonar tabla activa"));
            if (ImGui::Button("+ Clonar tabla activa")) s.clonar_tabla = true;
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("Crea una copia enlazada de la tabla activa (útil para autocruces o respaldo)");
        }
    }
    espacio(6.0f);
    if (app.cruces.tablas_enlazadas.empty()) {
        velto::texto_estilo(
            "Sin tablas auxiliares enlazadas. Enlaza un catálogo, lista de precios u otra hoja Excel "
            "para usar JOIN, Anexar o BUSCARX/SUMA_EN.",
            ImGui::GetFontSize(), velto::EstiloFuente::Normal, p.texto_suave);
        // This early exit must undo the PushID itself, or the ID stack would be left unbalanced
        // for the rest of the window.
        ImGui::PopID();
        return;
    }
    for (std::size_t i = 0; i < app.cruces.tablas_enlazadas.size(); ++i) fila_tabla_enlazada(app, i, p, s);
    ImGui::PopID();
}

void mostrar_relaciones_guardadas(AppHoja& app, const velto::PaletaSuite& p, SolicitudesMultitabla& s) {
    ImGui::PushID("relaciones_guardadas");
    velto::texto_estilo("3. Relaciones Guardadas en Proyecto (" + std::to_string(app.cruces.relaciones.size()) + ")",
                        ImGui::GetFontSize(), velto::EstiloFuente::Negrita, p.acento, false);
    espacio(4.0f);
    for (std::size_t i = 0; i < app.cruces.relaciones.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        FilaEnvolvente fila(limite_derecho());
        // The text counts from 1 but the requests from 0: the second relation reads "2: ..." and
        // is loaded or removed as index 1.
        etiqueta(fila, texto_relacion(i + 1, app.cruces.relaciones[i]), p.texto);
        if (boton_pequeno(fila, "Cargar en Join")) s.cargar_relacion = i;
        if (boton_pequeno(fila, "Quitar")) s.quitar_relacion = i;
        ImGui::PopID();
    }
    ImGui::PopID();
}

void mostrar_plantillas_busqueda(AppHoja& app, const velto::PaletaSuite& p, SolicitudesMultitabla& s) {
    ImGui::PushID("plantillas_busqueda");
    {
        FilaEnvolvente fila(limite_derecho());
        encabezado(fila, "Plantillas rápidas de fórmulas Multi-Tabla", p);
        fila.separador();
        if (boton_pequeno(fila, "Abrir Ventana de Fórmulas")) s.abrir_motor_formulas = true;
    }
    velto::texto_estilo(
        "Haz clic para copiar la plantilla al editor de Columna Calculada usando las tablas y columnas seleccionadas:",
        ImGui::GetFontSize(), velto::EstiloFuente::Normal, p.texto_suave);
    espacio(4.0f);
    // Rebuilt on every frame, so a change of table or column in the join settings shows up at once
    // in the tooltips and in what a click copies.
    const std::array<PlantillaBusqueda, 6> plantillas = plantillas_busqueda(app);
    FilaEnvolvente fila(limite_derecho());
    for (const PlantillaBusqueda& plantilla : plantillas) {
        fila.antes(ancho_boton(plantilla.funcion));
        // The whole template is copied into the request, because the local array is gone by the
        // time the request is carried out.
        if (ImGui::Button(plantilla.funcion)) s.plantilla = plantilla;
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", plantilla.formula.c_str());
    }
    ImGui::PopID();
}

}  // namespace tabro_ui
