// The multi-table window ("Cruces Multi-Tabla y Enlazado de Datos") and its join builder:
// the right table, the kind and the keys, the options, the right columns brought, the
// result card with its preview and the actions on the result. The builder's settings are
// edited in place; a changed setting and the actions go to the window's requests.
#include "ui/multitabla.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "ui/automatizacion.hpp"
#include "ui/fila_envolvente.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui {

using tabro::TipoUnion;

// Builds the multi-table window from three layers: functions without drawing that work out
// geometry, checkbox states and texts, helpers that draw combos and wrapping rows, and sections
// drawn as cards in a scrolling child. mostrar_ventana_multitabla creates one
// SolicitudesMultitabla, which every section receives and fills, and returns it to the caller. The
// join is not computed here: its result and error are read from app.cruces, and cruce_cambiado
// reports that a setting behind them changed. Linked tables and headers are held by reference
// while drawing, so changes to them have to wait for the requests.
const std::array<TipoUnionPanel, 6> kTiposUnionPanel = {{
    {TipoUnion::Izquierda, "Izquierda (LEFT JOIN)",
     "Mantiene todas las filas de la tabla activa y trae los campos coincidentes de la derecha."},
    {TipoUnion::Interna, "Interna (INNER JOIN)",
     "Devuelve solo las filas donde existe coincidencia válida en ambas tablas."},
    {TipoUnion::Derecha, "Derecha (RIGHT JOIN)",
     "Mantiene todas las filas de la tabla derecha aunque no existan en la tabla activa."},
    {TipoUnion::Completa, "Completa (FULL OUTER)",
     "Conserva el universo completo de ambas tablas, rellenando con vacío donde no haya cruce."},
    {TipoUnion::AntiIzquierda, "Solo sin cruce (ANTI LEFT)",
     "Filtra la tabla activa dejando solo registros huérfanos sin coincidencia en la derecha."},
    {TipoUnion::SemiIzquierda, "Solo con cruce (SEMI LEFT)",
     "Filtra la tabla activa dejando solo registros que existen en la tabla derecha."},
}};

// Returns a reference into the constant table, so it stays valid for the whole run. A kind without
// an entry gets the first one, the left join.
const TipoUnionPanel& tipo_union_panel(TipoUnion tipo) {
    for (const TipoUnionPanel& t : kTiposUnionPanel) {
        if (t.tipo == tipo) return t;
    }
    return kTiposUnionPanel.front();
}

// Works out place, size and limits without touching ImGui. For a floating window in a 1280 by 720
// area at the origin, the free space is 1248 by 672, the size is held to 820 by 580, and centring
// puts it at 230, 70.
GeometriaVentana geometria_ventana_multitabla(ImVec2 area_pos, ImVec2 area_tam, bool pantalla_completa) {
    const ImVec2 kMin(520.0f, 380.0f);
    const ImVec2 kMax(820.0f, 580.0f);
    GeometriaVentana g;
    if (pantalla_completa) {
        g.pos = ImVec2(area_pos.x + 8.0f, area_pos.y + 8.0f);
        // The lower bound of 1 keeps the size positive when the area is smaller than the two
        // margins together.
        g.tam = ImVec2(std::max(area_tam.x - 16.0f, 1.0f), std::max(area_tam.y - 16.0f, 1.0f));
        // Equal minimum and maximum sizes pin the window to the area.
        g.tam_min = g.tam;
        g.tam_max = g.tam;
        g.fija = true;
        return g;
    }
    const ImVec2 libre(area_tam.x - 32.0f, area_tam.y - 48.0f);
    g.tam = ImVec2(std::clamp(libre.x, kMin.x, kMax.x), std::clamp(libre.y, kMin.y, kMax.y));
    g.tam_min = kMin;
    // The maximum never falls below the minimum: an area 500 wide leaves 468 free, but the limit
    // stays at 520.
    g.tam_max = ImVec2(std::max(libre.x, kMin.x), std::max(libre.y, kMin.y));
    // When the minimum size exceeds the area, centring would give a negative offset, so the
    // margins win. With 500 available and a width of 520, the offset is 16 instead of -10, and the
    // window overhangs on the right rather than on the left.
    g.pos = ImVec2(std::max(area_pos.x + (area_tam.x - g.tam.x) * 0.5f, area_pos.x + 16.0f),
                   std::max(area_pos.y + (area_tam.y - g.tam.y) * 0.5f, area_pos.y + 24.0f));
    return g;
}

// An empty set stands for all columns and reads "(todas)"; a set of three reads "(3 selec.)".
std::string titulo_columnas_incorporar(std::string_view alias, const std::set<std::size_t>& elegidas) {
    std::string t = "Columnas a incorporar de \"" + std::string(alias) + "\" (";
    t += elegidas.empty() ? std::string("todas") : std::to_string(elegidas.size()) + " selec.";
    return t + ")";
}

EstadoCasillaColumna estado_casilla_columna(const AppHoja& app, std::size_t columna) {
    return estado_casilla_columna(app.cruces.columna_derecha_cruce, app.cruces.incluir_clave_derecha, app.cruces.columnas_derecha_cruce,
                                  columna);
}

// Gives the mark and the disabled state of one box. An empty set means that all columns are
// brought, so each box then shows as marked, apart from an excluded key.
EstadoCasillaColumna estado_casilla_columna(std::size_t clave_derecha, bool incluir_clave,
                                            const std::set<std::size_t>& elegidas, std::size_t columna) {
    // Tested before the set, so an excluded key shows unmarked and disabled even when the set
    // contains it.
    if (columna == clave_derecha && !incluir_clave) return {false, true};
    if (elegidas.empty()) return {true, false};
    return {elegidas.contains(columna), false};
}

// Turns one box press into a change of the set, where empty stands for all columns. With four
// columns and an empty set, unmarking column 1 gives {0, 2, 3}; unmarking 3 afterwards gives {0,
// 2}.
void cambiar_casilla_columna(std::set<std::size_t>& elegidas, std::size_t columnas, std::size_t columna, bool marcada) {
    // With nothing listed there is nothing to erase, so the implied full selection is written out
    // first, without the unmarked column. The key column is written too, even while its box is
    // disabled.
    if (elegidas.empty() && !marcada) {
        for (std::size_t c = 0; c < columnas; ++c) {
            if (c != columna) elegidas.insert(c);
        }
        return;
    }
    if (marcada) {
        elegidas.insert(columna);
    } else {
        elegidas.erase(columna);
    }
}

// The order matters to mostrar_resumen_cruce, which styles by position: index 0 is bold and green,
// index 4 is amber.
std::vector<std::string> textos_contadores_cruce(const tabro::ResultadoUnion& r) {
    std::vector<std::string> t = {
        "Resultado: " + std::to_string(r.tabla.filas.size()) + " filas x " + std::to_string(r.tabla.columnas()) +
            " cols",
        "Emparejadas: " + std::to_string(r.emparejadas),
        "Solo izq: " + std::to_string(r.solo_izquierda),
        "Solo der: " + std::to_string(r.solo_derecha),
    };
    // The fifth text appears only when one of the sides had empty keys, so the list holds four or
    // five entries.
    if (r.claves_vacias_izquierda != 0 || r.claves_vacias_derecha != 0) {
        t.push_back("Claves vacías: " + std::to_string(r.claves_vacias_izquierda) + " izq / " +
                    std::to_string(r.claves_vacias_derecha) + " der");
    }
    return t;
}

// An empty text means that every result row fits in the preview, and the caller then draws no
// note.
std::string nota_vista_previa_cruce(std::size_t filas_resultado) {
    if (filas_resultado <= kMaxFilasVistaPreviaCruce) return {};
    return "Mostrando primeras " + std::to_string(kMaxFilasVistaPreviaCruce) + " de " +
           std::to_string(filas_resultado) + " filas resultantes.";
}

namespace {

using velto::espacio;

void texto_color(std::string_view texto, velto::ColorRgba color, bool envolver = true) {
    velto::texto_estilo(texto, ImGui::GetFontSize(), velto::EstiloFuente::Normal, color, envolver);
}

void encabezado_seccion(std::string_view texto, const velto::PaletaSuite& p) {
    velto::texto_estilo(texto, ImGui::GetFontSize(), velto::EstiloFuente::Negrita, p.acento, false);
}

// A combo over names; the chosen index, if one was chosen.
std::optional<std::size_t> combo_nombres(const char* id, const std::string& actual,
                                         const std::vector<std::string>& nombres, std::size_t elegido, float ancho) {
    // Pressing the entry that is already chosen is reported too, so a caller that cares about real
    // changes has to compare the index.
    std::optional<std::size_t> r;
    ImGui::SetNextItemWidth(ancho);
    if (velto::combo_entero(id, actual)) {
        for (std::size_t i = 0; i < nombres.size(); ++i) {
            // Names may repeat and every row uses the id "nombre", so the index keeps the rows
            // distinct.
            ImGui::PushID(static_cast<int>(i));
            if (velto::seleccionable_entero("nombre", nombres[i], i == elegido)) r = i;
            // Makes the list open with the current entry focused and in view, which matters with
            // many columns.
            if (i == elegido) ImGui::SetItemDefaultFocus();
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    return r;
}

// Measures the shown text as well as the names, because it may be longer, such as an alias in
// quotes. A widest text of 100 with a frame height of 20 and a padding of 4 gives 128; the result
// stays within 120 to 240.
float ancho_combo(const std::vector<std::string>& nombres, std::string_view actual) {
    float w = ancho_texto(actual);
    for (const std::string& n : nombres) w = std::max(w, ancho_texto(n));
    return std::clamp(w + ImGui::GetFrameHeight() + 2.0f * ImGui::GetStyle().FramePadding.x, 120.0f, 240.0f);
}

// The right-column picker over `elegidas` (the builder's copy), `clave` being the right key;
// true when the set changed.
bool selector_columnas_derecha(AppHoja& app, const tabro::TablaEnlazada& derecha, std::size_t clave,
                               std::set<std::size_t>& elegidas, float limite) {
    bool cambio = false;
    const std::string titulo = titulo_columnas_incorporar(derecha.alias, elegidas);
    // While the header is folded no box is drawn, so the set cannot have changed.
    if (!velto::encabezado_entero("columnas_incorporar", titulo)) return false;
    FilaEnvolvente fila(limite);
    fila.antes(ancho_boton("Todas (auto)"));
    // The button is drawn whatever the set holds, but pressing it with the set already empty
    // changes nothing and is not reported.
    if (ImGui::SmallButton("Todas (auto)") && !elegidas.empty()) {
        elegidas.clear();
        cambio = true;
    }
    const std::size_t columnas = derecha.tabla.columnas();
    for (std::size_t c = 0; c < columnas; ++c) {
        // Worked out afresh for each column, since a box pressed earlier in this loop may have
        // replaced the empty set with an explicit one. The key is the one passed in, so a key
        // picked in this frame already counts.
        const EstadoCasillaColumna estado = estado_casilla_columna(clave, app.cruces.incluir_clave_derecha, elegidas, c);
        std::string etiqueta = derecha.tabla.encabezados[c];
        if (c == clave) etiqueta += " (clave)";
        // The row is told the width before the item is drawn, because a line break has to be
        // decided ahead of the item. The label therefore has to be complete, "(clave)" included.
        fila.antes(ancho_casilla(etiqueta));
        ImGui::PushID(static_cast<int>(c));
        // The widget flips this local copy; the set changes only through cambiar_casilla_columna,
        // which knows the meaning of an empty set.
        bool marcada = estado.marcada;
        ImGui::BeginDisabled(estado.deshabilitada);
        if (velto::casilla_entera("columna", etiqueta, &marcada)) {
            cambiar_casilla_columna(elegidas, columnas, c, marcada);
            cambio = true;
        }
        ImGui::EndDisabled();
        ImGui::PopID();
    }
    return cambio;
}

// Overwrites pulsado on every call, so each button needs its own variable. A null ayuda means no
// tooltip.
void boton_con_ayuda(FilaEnvolvente& fila, const char* texto, const char* ayuda, bool& pulsado) {
    fila.antes(ancho_boton(texto));
    pulsado = ImGui::Button(texto);
    if (ayuda != nullptr && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", ayuda);
}

}  // namespace

void mostrar_resumen_cruce(AppHoja& app, const velto::PaletaSuite& p) {
    // The result is optional and is dereferenced just below, so without one there is no card.
    if (!app.cruces.resultado_cruce) return;
    const tabro::ResultadoUnion& r = *app.cruces.resultado_cruce;
    velto::MarcoTarjeta marco;
    marco.margen_interior = 8.0f;
    marco.radio = 4.0f;
    marco.relleno = p.fondo_control;
    marco.color_borde = p.borde;
    const float ancho = std::max(ImGui::GetContentRegionAvail().x, 200.0f);
    velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
    // The card's inner width: 16 is the inner margin of 8 on both sides, so the two values have to
    // change together.
    const float interior = ancho - 16.0f;
    const float limite = ImGui::GetCursorScreenPos().x + interior;
    const std::vector<std::string> contadores = textos_contadores_cruce(r);
    FilaEnvolvente fila(limite);
    for (std::size_t i = 0; i < contadores.size(); ++i) {
        if (i > 0) fila.separador();
        const bool negrita = i == 0;
        // Measured in the same weight as it is drawn below; bold text is usually wider, and a
        // measure in the normal weight could misjudge the wrap.
        fila.antes(velto::medir_texto(contadores[i], ImGui::GetFontSize(),
                                      negrita ? velto::EstiloFuente::Negrita : velto::EstiloFuente::Normal)
                       .x);
        // Index 4 is the empty-keys text, present only when textos_contadores_cruce found such
        // keys.
        const velto::ColorRgba color = i == 0 ? p.verde : (i == 4 ? p.ambar : p.texto);
        velto::texto_estilo(contadores[i], ImGui::GetFontSize(),
                            negrita ? velto::EstiloFuente::Negrita : velto::EstiloFuente::Normal, color, false);
    }
    espacio(4.0f);
    mostrar_vista_previa_cruce(app, r.tabla, p, interior);
    if (const std::string nota = nota_vista_previa_cruce(r.tabla.filas.size()); !nota.empty()) {
        texto_color(nota, p.texto_suave);
    }
    // An item without height that still claims the whole inner width, so short contents do not
    // narrow the card.
    ImGui::Dummy(ImVec2(interior, 0.0f));
    velto::terminar_marco();
}

// Draws with local copies of the kind, the keys and the chosen columns, so a choice made in one
// row already shapes the rows below it, while the application gets it through the requests. The
// option boxes and the prefix are edited in the application directly.
void mostrar_constructor_cruce(AppHoja& app, const velto::PaletaSuite& p, SolicitudesMultitabla& s) {
    encabezado_seccion("2. Constructor de Cruce Relacional (Hash Join)", p);
    espacio(4.0f);
    if (!app.tabla_activa) {
        texto_color("Carga o crea una tabla principal para configurar cruces.", p.texto_suave);
        return;
    }
    const TablaDatos& izquierda = *app.tabla_activa;
    // These tests come before any indexing: further down, the first linked table is read and 1 is
    // taken from the column count.
    if (app.cruces.tablas_enlazadas.empty() || izquierda.columnas() == 0) {
        texto_color("Enlaza al menos una tabla auxiliar en la sección superior para habilitar el cruce relacional.",
                    p.texto_suave);
        return;
    }
    // The application keeps the right table and the keys within range before the window is
    // drawn (AppHoja::ajustar_cruce_a_tablas); they are read the same way here.
    const std::size_t indice_derecha =
        app.cruces.indice_tabla_derecha < app.cruces.tablas_enlazadas.size() ? app.cruces.indice_tabla_derecha : 0;
    const tabro::TablaEnlazada& derecha = app.cruces.tablas_enlazadas[indice_derecha];
    if (derecha.tabla.columnas() == 0) {
        texto_color("La tabla derecha seleccionada no tiene columnas.", p.ambar);
        return;
    }
    // The builder's copy of its choices; what changed goes to the record at the end.
    TipoUnion tipo_union = app.cruces.tipo_union_cruce;
    // The count is at least 1 here, so the unsigned subtraction cannot wrap. A stored key of 7
    // with five columns is read as 4.
    std::size_t columna_izquierda = std::min(app.cruces.columna_izquierda_cruce, izquierda.columnas() - 1);
    std::size_t columna_derecha = std::min(app.cruces.columna_derecha_cruce, derecha.tabla.columnas() - 1);
    std::set<std::size_t> columnas_derecha = app.cruces.columnas_derecha_cruce;
    // The right edge in screen coordinates, shared by all the wrapping rows of the section.
    const float limite = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    bool cambio = false;
    // Pushed only after the last early return, so none of those returns has to pop it.
    ImGui::PushID("constructor_cruce");

    // Row 1: right table and kind.
    {
        FilaEnvolvente fila(limite);
        std::vector<std::string> alias;
        for (const tabro::TablaEnlazada& t : app.cruces.tablas_enlazadas) alias.push_back(t.alias);
        const std::string actual = "\"" + derecha.alias + "\"";
        const float w = ancho_combo(alias, actual);
        fila.antes(ancho_texto("Tabla derecha:") + ImGui::GetStyle().ItemSpacing.x + w);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Tabla derecha:");
        ImGui::SameLine();
        // Any pick counts as a change here, even of the table already in use, unlike in the key
        // combos. The rest of the section still draws the old table, because the request has yet
        // to be applied.
        if (auto i = combo_nombres("##combo_join_tabla_derecha", actual, alias, indice_derecha, w)) {
            s.usar_en_cruce = *i;
            cambio = true;
        }
        fila.separador();
        const TipoUnionPanel& tipo = tipo_union_panel(tipo_union);
        const float wt = 210.0f;
        fila.antes(ancho_texto("Tipo de unión:") + ImGui::GetStyle().ItemSpacing.x + wt);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Tipo de unión:");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(wt);
        if (ImGui::BeginCombo("##combo_join_tipo", tipo.etiqueta)) {
            for (const TipoUnionPanel& t : kTiposUnionPanel) {
                // Selectable comes first so that every entry is drawn; the comparison then ignores
                // a press on the current kind.
                if (ImGui::Selectable(t.etiqueta, t.tipo == tipo_union) && t.tipo != tipo_union) {
                    tipo_union = t.tipo;
                    s.tipo_union = t.tipo;
                    cambio = true;
                }
            }
            ImGui::EndCombo();
        }
    }
    // Looked up again instead of using the earlier reference, since the combo may just have
    // changed the kind.
    texto_color(tipo_union_panel(tipo_union).explicacion, p.texto_suave);
    espacio(4.0f);

    // Row 2: the keys.
    {
        FilaEnvolvente fila(limite);
        const std::string& clave_izq = izquierda.encabezados[columna_izquierda];
        const float wi = ancho_combo(izquierda.encabezados, clave_izq);
        fila.antes(ancho_texto("Clave izquierda (Principal):") + ImGui::GetStyle().ItemSpacing.x + wi);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Clave izquierda (Principal):");
        ImGui::SameLine();
        if (auto i = combo_nombres("##combo_join_col_izq", clave_izq, izquierda.encabezados,
                                   columna_izquierda, wi)) {
            // The request is set for any pick, but only a different column marks the join as
            // changed.
            cambio |= *i != columna_izquierda;
            columna_izquierda = *i;
            s.columna_izquierda = *i;
        }
        fila.separador();
        const std::size_t kder = columna_derecha;
        const std::string& clave_der = derecha.tabla.encabezados[kder];
        const float wd = ancho_combo(derecha.tabla.encabezados, clave_der);
        fila.antes(ancho_texto("Clave derecha:") + ImGui::GetStyle().ItemSpacing.x + wd);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Clave derecha:");
        ImGui::SameLine();
        if (auto i = combo_nombres("##combo_join_col_der", clave_der, derecha.tabla.encabezados, kder, wd)) {
            cambio |= *i != kder;
            columna_derecha = *i;
            s.columna_derecha = *i;
        }
    }
    espacio(4.0f);

    // Row 3: options.
    {
        FilaEnvolvente fila(limite);
        fila.antes(ancho_casilla("Solo 1ra coincidencia (1:1)"));
        // The compound assignment always evaluates its right side, so the box is drawn even when
        // cambio is already true; a short-circuiting || would skip it.
        cambio |= ImGui::Checkbox("Solo 1ra coincidencia (1:1)", &app.cruces.solo_primera_coincidencia);
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("Evita multiplicar filas si existen claves repetidas en la tabla derecha");
        fila.antes(ancho_casilla("Incluir clave derecha"));
        cambio |= ImGui::Checkbox("Incluir clave derecha", &app.cruces.incluir_clave_derecha);
        fila.antes(ancho_texto("Prefijo si colisiona:") + ImGui::GetStyle().ItemSpacing.x + 75.0f);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Prefijo si colisiona:");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(75.0f);
        cambio |= ImGui::InputText("##prefijo_derecha", &app.cruces.prefijo_derecha);
    }

    // The right columns brought (the filtering kinds bring none).
    if (tipo_union != TipoUnion::AntiIzquierda && tipo_union != TipoUnion::SemiIzquierda &&
        selector_columnas_derecha(app, derecha, columna_derecha, columnas_derecha, limite)) {
        // Reached only for kinds that bring columns and only when the set changed. Nothing reads
        // the copy afterwards, so it can be moved.
        s.columnas_derecha = std::move(columnas_derecha);
        cambio = true;
    }

    if (cambio) s.cruce_cambiado = true;
    espacio(6.0f);
    // An error takes precedence: while there is one, a result that is also present is not shown.
    if (app.cruces.error_cruce) {
        texto_color("Error: " + *app.cruces.error_cruce, p.ambar);
    } else if (app.cruces.resultado_cruce) {
        mostrar_resumen_cruce(app, p);
    }
    espacio(6.0f);

    // Row 4: actions.
    {
        FilaEnvolvente fila(limite);
        bool aplicar = false, guardar = false, paso = false, csv = false, excel = false;
        boton_con_ayuda(fila, "Aplicar a tabla activa", "Reemplaza la tabla activa actual con el resultado del cruce",
                        aplicar);
        boton_con_ayuda(fila, "Guardar relación", "Guarda esta relación en el proyecto .vtbr para reutilizarla luego",
                        guardar);
        boton_con_ayuda(fila, "Agregar paso a Receta", nullptr, paso);
        boton_con_ayuda(fila, "Exportar cruce CSV", nullptr, csv);
        boton_con_ayuda(fila, "Exportar cruce Excel", nullptr, excel);
        s.aplicar_cruce = aplicar;
        s.guardar_relacion = guardar;
        // The step is built from the application's state alone; the local copies with this frame's
        // choices are not passed.
        if (paso) s.paso_cruce = paso_unir_tabla(app);
        if (csv) s.exportar_cruce = EtiquetaDialogo::ExportarCruceCsv;
        if (excel) s.exportar_cruce = EtiquetaDialogo::ExportarCruceExcel;
    }
    // Closes the id scope opened after the early returns; a return added between the two would
    // have to pop it as well.
    ImGui::PopID();
}

void mostrar_contenido_multitabla(AppHoja& app, const velto::PaletaSuite& p, SolicitudesMultitabla& s) {
    // Header: the hint, and the full-screen toggle at the right end.
    const char* alternar = app.cruces.multitabla_pantalla_completa ? "Ventana flotante" : "Pantalla completa";
    texto_color("Vincula tablas externas, construye Hash Joins y agrega datos en bloque", p.texto_suave, false);
    // GetWindowContentRegionMax is relative to the window, so the window's position is added to
    // get a screen coordinate.
    const float x = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x - ancho_boton(alternar);
    // The button joins the hint's line only if it starts clear of the text; in a narrow window it
    // drops to the next line instead of covering it.
    if (x > ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x) misma_linea_en(x);
    if (ImGui::Button(alternar)) s.alternar_pantalla_completa = true;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Alternar entre ventana flotante y pantalla completa");
    ImGui::Separator();

    // The cards scroll inside this child, so the header with its toggle stays in view.
    ImGui::BeginChild("##secciones_multitabla", ImVec2(0.0f, 0.0f), false);
    velto::MarcoTarjeta marco;
    marco.margen_interior = 10.0f;
    marco.radio = 6.0f;
    marco.relleno = p.fondo_tarjeta;
    marco.color_borde = p.borde;
    // Takes a plain function pointer, so each section needs exactly this signature. The palette
    // and the request record are captured by reference and are the same for every card.
    auto tarjeta = [&](void (*seccion)(AppHoja&, const velto::PaletaSuite&, SolicitudesMultitabla&),
                       bool espacio_despues) {
        // A little short of the region, so the stroke stays clear of the scroll bar.
        const float ancho = std::max(ImGui::GetContentRegionAvail().x - 2.0f, 120.0f);
        velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
        // The 20 is the inner margin of 10 on both sides, here and in the Dummy below; it has to
        // follow margen_interior.
        ImGui::PushItemWidth(ancho - 20.0f);
        // The sections see the card's content as their region.
        ImGui::BeginGroup();
        seccion(app, p, s);
        ImGui::EndGroup();
        ImGui::PopItemWidth();
        ImGui::Dummy(ImVec2(ancho - 20.0f, 0.0f));
        velto::terminar_marco();
        if (espacio_despues) espacio(10.0f);
    };
    tarjeta(mostrar_tablas_enlazadas, true);
    tarjeta(mostrar_constructor_cruce, true);
    // With no saved relations the whole card is left out, its trailing space included.
    if (!app.cruces.relaciones.empty()) tarjeta(mostrar_relaciones_guardadas, true);
    tarjeta(mostrar_plantillas_busqueda, false);
    ImGui::EndChild();
}

SolicitudesMultitabla mostrar_ventana_multitabla(AppHoja& app, const velto::PaletaSuite& p) {
    SolicitudesMultitabla s;
    if (!app.cruces.ventana_multitabla_abierta) return s;
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    const GeometriaVentana g =
        geometria_ventana_multitabla(vp->WorkPos, vp->WorkSize, app.cruces.multitabla_pantalla_completa);
    // Leaving full screen puts the window back at its floating place and size.
    const ImGuiCond cond = g.fija || app.cruces.multitabla_estaba_fija ? ImGuiCond_Always : ImGuiCond_FirstUseEver;
    s.fija = g.fija;
    ImGui::SetNextWindowPos(g.pos, cond);
    ImGui::SetNextWindowSize(g.tam, cond);
    ImGui::SetNextWindowSizeConstraints(g.tam_min, g.tam_max);
    // FindWindowByName and Begin have to get the same string, as the id comes from the part after
    // ###. Both modes share this one window, so its geometry has to be restored explicitly when
    // full screen ends.
    constexpr const char* kTitulo = "Cruces Multi-Tabla y Enlazado de Datos###ventana_multitabla";
    // A program window made smaller would leave a window placed before out of reach: it is
    // moved back inside the area, its title bar first.
    if (const ImGuiWindow* w = ImGui::FindWindowByName(kTitulo); w != nullptr && !g.fija && cond != ImGuiCond_Always) {
        // Uses the size the window will have once the constraints set above apply, not the one
        // from the last frame.
        const ImVec2 tam(std::clamp(w->Size.x, g.tam_min.x, g.tam_max.x),
                         std::clamp(w->Size.y, g.tam_min.y, g.tam_max.y));
        const ImVec2 fin(vp->WorkPos.x + vp->WorkSize.x, vp->WorkPos.y + vp->WorkSize.y);
        // Taking the minimum first and the maximum last lets the left and top edges win. In an
        // area 1000 wide, a window 600 wide at 700 moves to 400; in an area 500 wide it goes to 0
        // rather than -100.
        const ImVec2 pos(std::max(std::min(w->Pos.x, fin.x - tam.x), vp->WorkPos.x),
                         std::max(std::min(w->Pos.y, fin.y - tam.y), vp->WorkPos.y));
        // Overrides the first-use position requested above, and only when something has to move,
        // so ordinary dragging is left alone.
        if (pos.x != w->Pos.x || pos.y != w->Pos.y) ImGui::SetNextWindowPos(pos, ImGuiCond_Always);
    }
    // NoSavedSettings keeps the window out of ImGui's settings file, so the first-use place and
    // size apply again in each run.
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    if (g.fija) flags |= ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize;
    bool abierta = true;
    // The cross clears a local flag instead of the application's, so closing leaves as the cerrar
    // request like the other actions.
    if (ImGui::Begin(kTitulo, &abierta, flags)) {
        mostrar_contenido_multitabla(app, p, s);
    }
    ImGui::End();
    s.cerrar = !abierta;
    return s;
}

}  // namespace tabro_ui
