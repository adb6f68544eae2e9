// The formula dictionary window: the function library filtered by category chips and a
// search, a documentation card with an argument wizard, and, in its second mode, the step
// debugger. Labels follow the interface language; status messages stay Spanish. The
// card's and the debugger's buttons go to the window's requests, carried out after it.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "tabro_core/texto.hpp"
#include "ui/analisis.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui {

namespace {

using velto::EstiloFuente;
using velto::IconoSuite;

// Draws the formula window, finds the functions to list and composes the formula text that the
// card's buttons send out. The window function picks the full-screen or floating form and then the
// library or the debugger. In the library, chip and search decide the list, the list decides which
// function is shown, and the card builds a formula from the wizard's arguments. Nearly all clicks
// land in one SolicitudesDiccionario, and later steps of the same frame read it before the stored
// state, so the order of the steps matters.
struct Bilingue {
    const char* es;
    const char* en;
    const char* operator()(bool ingles) const { return ingles ? en : es; }
};

// Two labels for one category: the chip row uses the shorter wording, such as "Búsqueda y ref.",
// and the card the full one.
struct Categoria {
    Bilingue chip;
    Bilingue tarjeta;
    IconoSuite glifo;
    velto::ColorRgba color;
};

// The position is the meaning: tarjeta_funcion indexes this table with the numeric value of
// e.categoria, and the chips send the same position as a filter that funciones_listadas casts back
// to CategoriaFuncion. Reordering the rows without the enum would put wrong names on functions.
constexpr Categoria kCategorias[] = {
    {{"Financieras", "Financial"}, {"Financieras", "Financial"}, IconoSuite::Moneda, velto::kFormulasFinancieras},
    {{"Lógicas", "Logical"}, {"Lógicas", "Logical"}, IconoSuite::Pregunta, velto::kFormulasLogicas},
    {{"Texto", "Text"}, {"Texto", "Text"}, IconoSuite::Letra, velto::kFormulasTexto},
    {{"Fecha y hora", "Date & Time"}, {"Fecha y hora", "Date & Time"}, IconoSuite::Reloj, velto::kRojoSuite},
    {{"Búsqueda y ref.", "Lookup & Ref."},
     {"Búsqueda y referencia", "Lookup & Reference"},
     IconoSuite::BuscarAlterno,
     velto::kAzulSuite},
    {{"Matemáticas", "Math"}, {"Matemáticas y trig.", "Math & Trig"}, IconoSuite::Pi, velto::kFormulasMatematicas},
    {{"Estadísticas", "Stats"}, {"Estadísticas", "Statistics"}, IconoSuite::GraficoBarras, velto::kAmbarSuite},
};

// Compared letter by letter with the catalogue's nombre. The order here has no effect, because the
// list is collected in catalogue order.
constexpr std::string_view kAutosuma[] = {"SUMA", "PROMEDIO", "CONTAR", "MAX", "MIN", "SUMA_SI", "CONTAR_SI"};
// Stands in for an empty history. Unlike the list above, this one is shown in the order written
// here.
constexpr std::string_view kRecientesPorDefecto[] = {"SUMA", "SI", "REDONDEAR", "BUSCARX", "SUMA_SI", "DIAS_ENTRE"};

// Expects q already in lower case and trimmed, as only the entry's texts are lowered here. An
// empty q matches everything.
bool coincide_breve(const tabro::EntradaCatalogo& e, const std::string& q) {
    if (q.empty()) return true;
    return tabro::a_minusculas(e.nombre).find(q) != std::string::npos ||
           tabro::a_minusculas(e.descripcion).find(q) != std::string::npos;
}

bool ingles(const AppHoja& app) { return app.config->idioma == velto::Idioma::Ingles; }

// An entry without an alias keeps its main name in English too, so the result is not blank on that
// account.
std::string_view nombre_visible_funcion(const tabro::EntradaCatalogo& e, bool en) {
    return en && !e.alias.empty() ? e.alias : e.nombre;
}

using velto::espacio;

// A category chip: a small framed button with its glyph, filled while selected.
bool chip_categoria(IconoSuite glifo, const char* texto, velto::ColorRgba color, bool seleccionado,
                    const velto::PaletaSuite& c) {
    return velto::boton_icono_texto_estilo(glifo, texto, seleccionado, color, c).clic;
}

// Opens a frame that the caller must close with velto::terminar_marco after drawing the content.
void marco_seccion(velto::ColorRgba relleno, const velto::PaletaSuite& c, float ancho, float margen) {
    velto::MarcoTarjeta m;
    m.margen_interior = margen;
    m.radio = 4.0f;
    m.relleno = relleno;
    m.color_borde = c.borde;
    m.grosor_borde = 1.0f;
    velto::comenzar_marco(m, ImVec2(ancho, 0.0f));
}

// `nueva`: the function was chosen in this frame, so its wizard starts empty.
void tarjeta_funcion(const AppHoja& app, const tabro::EntradaCatalogo& e, bool nueva, float w,
                     const velto::PaletaSuite& c, SolicitudesDiccionario& s) {
    const bool en = ingles(app);
    const Categoria& cat = kCategorias[static_cast<std::size_t>(e.categoria)];
    // 1. Title row.
    velto::texto_estilo(nombre_visible_funcion(e, en), 20.0f, EstiloFuente::Negrita, c.texto, false);
    if (e.alias != e.nombre) {
        ImGui::SameLine();
        const std::string alias = en ? "Alias ES: " + std::string(e.nombre) : "Alias EN: " + std::string(e.alias);
        // Moves the 13-point text down beside the 20-point title, which would otherwise line up
        // with it at the top.
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 5.0f);
        velto::texto_estilo(alias, 13.0f, EstiloFuente::Normal, c.texto_suave, false);
    }
    ImGui::SameLine();
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 5.0f);
    velto::texto_estilo(std::string("• ") + cat.tarjeta(en), 13.0f, EstiloFuente::Negrita, c.acento_secundario, false);
    // 2. What it does.
    espacio(6.0f);
    velto::texto_estilo(Bilingue{"¿Para qué sirve?", "What does it do?"}(en), 11.5f, EstiloFuente::Negrita, c.acento, false);
    // The wrap position is measured from the window's edge and not from the cursor, so the
    // cursor's own position has to be added to the width.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + w);
    velto::texto_estilo(e.descripcion, 13.0f, EstiloFuente::Normal, c.texto);
    ImGui::PopTextWrapPos();
    // 3. Syntax.
    espacio(8.0f);
    // For a card width of 400 the sections are 382 wide and their text wraps at 366, after the
    // 8-pixel margin on each side. Narrow cards stop shrinking at 200.
    const float ancho_seccion = std::max(w - 18.0f, 200.0f);
    marco_seccion(c.fondo_control, c, ancho_seccion, 8.0f);
    velto::texto_estilo(Bilingue{"Sintaxis", "Syntax"}(en), 11.0f, EstiloFuente::Negrita, c.texto_suave, false);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ancho_seccion - 16.0f);
    std::string firma = "=";
    firma += e.firma(en);
    velto::texto_estilo(firma, 13.5f, EstiloFuente::Mono, c.acento);
    ImGui::PopTextWrapPos();
    velto::terminar_marco();
    // 4. Parameters.
    espacio(8.0f);
    velto::texto_estilo(Bilingue{"¿Cómo se usa? (Parámetros)", "Parameters"}(en), 11.5f, EstiloFuente::Negrita, c.acento, false);
    if (e.argumentos.empty()) {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + w);
        velto::texto_estilo(Bilingue{"No requiere argumentos; llámala directamente con paréntesis vacíos.",
                                     "Requires no arguments; call it with empty parentheses."}(en),
                            13.0f, EstiloFuente::Normal, c.texto_suave);
        ImGui::PopTextWrapPos();
    } else {
        marco_seccion(c.fondo_panel, c, ancho_seccion, 8.0f);
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ancho_seccion - 16.0f);
        for (const tabro::ArgumentoCatalogo& a : e.argumentos) {
            std::string nombre(a.nombre);
            // Optional arguments are written in brackets, so tasa becomes [tasa]. insert returns
            // the string itself, which lets push_back follow on it.
            if (a.opcional) nombre.insert(0, 1, '[').push_back(']');
            velto::texto_estilo(nombre, 13.0f, EstiloFuente::Mono, c.texto, false);
            ImGui::SameLine();
            const std::string etiqueta = std::string("(") +
                                         (a.opcional ? Bilingue{"Opcional", "Optional"}(en) : Bilingue{"Obligatorio", "Required"}(en)) +
                                         "):";
            velto::texto_estilo(etiqueta, 12.0f, EstiloFuente::Normal, a.opcional ? c.texto_suave : c.acento_secundario, false);
            ImGui::SameLine();
            velto::texto_estilo(a.descripcion, 12.0f, EstiloFuente::Normal, c.texto_suave);
        }
        ImGui::PopTextWrapPos();
        velto::terminar_marco();
    }
    // 5. Example.
    espacio(8.0f);
    marco_seccion(c.fondo_control, c, ancho_seccion, 8.0f);
    velto::texto_estilo(Bilingue{"Ejemplo práctico", "Practical example"}(en), 11.0f, EstiloFuente::Negrita, c.texto_suave, false);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ancho_seccion - 16.0f);
    velto::texto_estilo(std::string(Bilingue{"Fórmula:", "Formula:"}(en)) + "    =" + std::string(e.ejemplo), 12.5f,
                        EstiloFuente::Mono, c.texto);
    velto::texto_estilo(std::string(Bilingue{"Resultado:", "Result:"}(en)) + "  " + std::string(e.resultado_ejemplo), 12.5f,
                        EstiloFuente::Mono, c.verde);
    ImGui::PopTextWrapPos();
    espacio(4.0f);
    if (ImGui::SmallButton(Bilingue{"Pegar ejemplo en barra fx", "Paste example into fx bar"}(en)))
        s.tarjeta = solicitud_tarjeta(app, e, AccionTarjetaFuncion::PegarEjemplo);
    ImGui::SameLine();
    if (ImGui::SmallButton(Bilingue{"Depurar este ejemplo", "Debug this example"}(en)))
        s.tarjeta = solicitud_tarjeta(app, e, AccionTarjetaFuncion::DepurarEjemplo);
    velto::terminar_marco();
    // 6-7. Wizard.
    espacio(10.0f);
    ImGui::Separator();
    espacio(6.0f);
    velto::texto_estilo(Bilingue{"Asistente de Parámetros", "Argument Wizard"}(en), 14.0f, EstiloFuente::Negrita, c.texto, false);
    // The wizard edits a copy of its arguments, as many as the function takes; the copy and
    // the active argument go to the record when they differ from the state.
    const std::size_t p = e.argumentos.size();
    // A newly chosen function must not inherit the texts typed for the previous one. The resize
    // then pads with empty strings or drops the surplus, so index i is valid for each argument
    // below.
    std::vector<std::string> argumentos = nueva ? std::vector<std::string>() : app.herramientas_formula.argumentos_asistente;
    argumentos.resize(p);
    // The stored position may belong to a function with more arguments: 4 becomes 1 when there are
    // two. The test for p == 0 comes first because p - 1 would wrap round.
    std::size_t activo = nueva || p == 0 ? 0 : std::min(app.herramientas_formula.argumento_activo, p - 1);
    for (std::size_t i = 0; i < p; ++i) {
        const tabro::ArgumentoCatalogo& a = e.argumentos[i];
        ImGui::PushID(static_cast<int>(i));
        const char* tag = a.opcional ? Bilingue{"(opcional)", "(optional)"}(en) : Bilingue{"(obligatorio)", "(required)"}(en);
        velto::texto_estilo(std::string(a.nombre) + " " + tag, 13.0f, EstiloFuente::Negrita,
                            i == activo ? c.acento : c.texto, false);
        ImGui::SetNextItemWidth(std::max(w - 16.0f, 200.0f));
        const std::string pista(a.descripcion);
        ImGui::InputTextWithHint("##arg", pista.c_str(), &argumentos[i]);
        // Activation also covers reaching the box with the keyboard. The label above has already
        // been drawn by now, so its highlight moves in the next frame.
        if (ImGui::IsItemActivated() || ImGui::IsItemClicked()) activo = i;
        espacio(4.0f);
        ImGui::PopID();
    }
    // 8-9. Insert buttons.
    if (p > 0 && app.tabla_activa && app.tabla_activa->columnas() > 0) {
        const std::string rotulo = std::string(Bilingue{"Insertar en", "Insert into"}(en)) + " '" +
                                   std::string(e.argumentos[activo].nombre) + "':";
        velto::texto_estilo(rotulo, 11.0f, EstiloFuente::Normal, c.texto_suave, false);
        const auto& encabezados = app.tabla_activa->encabezados;
        // At most twelve headers get a button, so a wide table does not push the formula and its
        // actions far down the card.
        for (std::size_t k = 0; k < encabezados.size() && k < 12; ++k) {
            const std::string b = "[" + encabezados[k] + "]";
            ImGui::PushID(static_cast<int>(k));
            if (cabe_en_fila(ImGui::CalcTextSize(b.c_str()).x + 16.0f)) ImGui::SameLine();
            // Adds to the end of the active argument, not at the caret: "2 * " becomes "2 *
            // [Precio]". The p > 0 test around this block is what makes argumentos[activo] a valid
            // element.
            if (velto::boton_pequeno_entero("columna", b)) argumentos[activo] += b;
            ImGui::PopID();
        }
    }
    if (p > 0 && !app.cruces.tablas_enlazadas.empty()) {
        velto::texto_estilo(Bilingue{"Tablas enlazadas:", "Linked tables:"}(en), 11.0f, EstiloFuente::Normal, c.texto_suave, false);
        for (std::size_t k = 0; k < app.cruces.tablas_enlazadas.size(); ++k) {
            const std::string b = "\"" + app.cruces.tablas_enlazadas[k].alias + "\"";
            // Starts at 100 to stay clear of the ids 0 to 11 used by the column buttons.
            ImGui::PushID(static_cast<int>(100 + k));
            ImGui::SameLine();
            if (velto::boton_pequeno_entero("tabla", b)) argumentos[activo] += b;
            ImGui::PopID();
        }
    }
    // 10. Ready formula.
    const std::string lista = formula_compuesta(e, argumentos, en);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + w);
    velto::texto_estilo(std::string(Bilingue{"Fórmula lista:", "Ready formula:"}(en)) + "  =" + lista, 13.0f,
                        EstiloFuente::Mono, c.verde);
    ImGui::PopTextWrapPos();
    // 11. Actions.
    espacio(8.0f);
    // The clicks are kept in variables and turned into requests further down, once the whole row
    // has been drawn.
    const velto::RespuestaWidget usar = velto::boton_icono_texto_estilo(
        IconoSuite::Fx, Bilingue{"Usar fórmula (barra fx)", "Use formula (fx bar)"}(en), true, c.acento, c);
    if (usar.encima)
        ImGui::SetTooltip("%s", Bilingue{"Pega esta fórmula directamente en la barra de fórmulas fx de tu hoja",
                                         "Paste this formula directly into your spreadsheet fx bar"}(en));
    ImGui::SameLine();
    const bool columna = velto::boton_icono_texto(IconoSuite::Mas, Bilingue{"Columna Calculada", "Calculated Column"}(en),
                                                  c.acento, c).clic;
    ImGui::SameLine();
    const bool kpi = velto::boton_icono_texto(IconoSuite::Sigma, "KPI Global", c.acento_secundario, c).clic;
    if (cabe_en_fila(140.0f)) ImGui::SameLine();
    const bool depurar = velto::boton_icono_texto(IconoSuite::Paso, Bilingue{"Depurar paso a paso", "Step debug"}(en),
                                                  velto::kGlifoDepurar, c).clic;
    if (usar.clic) s.tarjeta = solicitud_tarjeta(app, e, argumentos, AccionTarjetaFuncion::UsarFormula);
    if (columna) s.tarjeta = solicitud_tarjeta(app, e, argumentos, AccionTarjetaFuncion::ColumnaCalculada);
    if (kpi) s.tarjeta = solicitud_tarjeta(app, e, argumentos, AccionTarjetaFuncion::KpiGlobal);
    if (depurar) s.tarjeta = solicitud_tarjeta(app, e, argumentos, AccionTarjetaFuncion::Depurar);
    // Must come after the requests above, which read argumentos before it is moved away. The
    // comparison also catches a change of length alone, so a stored empty list is replaced by one
    // with an empty text for each argument.
    if (argumentos != app.herramientas_formula.argumentos_asistente) s.argumentos = std::move(argumentos);
    if (activo != app.herramientas_formula.argumento_activo) s.argumento_activo = activo;
}

// Works from top to bottom through chips, search, selection and card. Each step takes the choice
// made by an earlier one in this frame, if there is one, before the stored state.
void modo_biblioteca(AppHoja& app, const velto::PaletaSuite& c, SolicitudesDiccionario& solicitudes) {
    const bool en = ingles(app);
    // 4. Chips.
    ImGui::BeginChild("##chips", ImVec2(0.0f, ImGui::GetFrameHeight() + 16.0f), false,
                      ImGuiWindowFlags_HorizontalScrollbar);
    struct Chip {
        IconoSuite glifo;
        const char* texto;
        velto::ColorRgba color;
        // The filter number that funciones_listadas understands: 0 to 6 are the rows of
        // kCategorias, 7 is everything, 8 the autosum group and 9 the recent functions.
        std::uint8_t valor;
    };
    std::vector<Chip> chips = {
        {IconoSuite::Fx, Bilingue{"Todas (fx)", "All (fx)"}(en), c.texto, 7},
        {IconoSuite::Sigma, Bilingue{"Autosuma", "AutoSum"}(en), velto::kVerdeAgua, 8},
        {IconoSuite::MarcoCirculo, Bilingue{"Recientes", "Recent"}(en), c.acento, 9},
    };
    for (std::uint8_t k = 0; k < 7; ++k) chips.push_back({kCategorias[k].glifo, kCategorias[k].chip(en), kCategorias[k].color, k});
    for (std::size_t i = 0; i < chips.size(); ++i) {
        if (i > 0) ImGui::SameLine();
        ImGui::PushID(static_cast<int>(i));
        if (chip_categoria(chips[i].glifo, chips[i].texto, chips[i].color,
                           solicitudes.categoria.value_or(app.herramientas_formula.diccionario_categoria) == chips[i].valor, c))
            solicitudes.categoria = chips[i].valor;
        ImGui::PopID();
    }
    ImGui::EndChild();
    // 5. Search.
    espacio(6.0f);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Buscar función:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(300.0f);
    ImGui::InputTextWithHint("##busqueda_diccionario", "Nombre en español/inglés o palabra clave (ej. margen, fecha, sku)...",
                             &app.herramientas_formula.diccionario_busqueda);
    if (!app.herramientas_formula.diccionario_busqueda.empty()) {
        ImGui::SameLine();
        if (ImGui::SmallButton("Limpiar")) solicitudes.limpiar_busqueda = true;
    }
    // The list as the chip and "Limpiar" of this frame leave it.
    const std::vector<const tabro::EntradaCatalogo*> lista =
        funciones_listadas(app, solicitudes.categoria.value_or(app.herramientas_formula.diccionario_categoria),
                           solicitudes.limpiar_busqueda ? std::string_view() : std::string_view(app.herramientas_formula.diccionario_busqueda));
    ImGui::SameLine();
    // Counts what is listed against the whole catalogue, not against the chosen category.
    const std::string cuenta = std::to_string(lista.size()) + " de " + std::to_string(tabro::CATALOGO_FUNCIONES.size()) +
                               " coincidencias";
    ImGui::TextColored(c.texto_suave.vec4(), "%s", cuenta.c_str());
    // Selection repair.
    if (!lista.empty() && std::none_of(lista.begin(), lista.end(), [&](const tabro::EntradaCatalogo* e) {
            return e->nombre == app.herramientas_formula.funcion_diccionario;
        }))
        solicitudes.seleccionar_funcion = std::string(lista.front()->nombre);
    // At this point only the repair above can have set the request, as the list is drawn later.
    // True therefore means that the card shows a function chosen in this frame. An empty list
    // triggers no repair, so the previous function stays on the card while a search finds nothing.
    const bool reparada = solicitudes.seleccionar_funcion.has_value();
    const tabro::EntradaCatalogo* mostrada = tabro::buscar_funcion_catalogo(
        solicitudes.seleccionar_funcion.value_or(app.herramientas_formula.funcion_diccionario));
    if (!mostrada && !lista.empty()) mostrada = lista.front();

    // 6. List and card.
    espacio(6.0f);
    const float s = ImGui::GetStyle().ItemSpacing.x;
    const ImVec2 disp = ImGui::GetContentRegionAvail();
    const float v = std::max(disp.x - 4.0f, 520.0f);
    // Three tenths of the width, held between 195 and 280. With v = 900 the list gets 270, and
    // with a spacing of 8 the card gets 900 - 270 - 8 - 16 - 2 = 604.
    const float l = std::clamp(0.3f * v, 195.0f, 280.0f);
    const float ancho_tarjeta = std::max(v - l - 8.0f - 2.0f * s - 2.0f, 260.0f);
    const float t = std::max(disp.y - 6.0f, 240.0f);
    const float alto_scroll = std::max(t - 24.0f, 180.0f);

    std::optional<std::string> clic;
    // The frame adds its margin of 6 on both sides, which brings the 12 subtracted here back to a
    // total of l. The card's frame does the same with 24 and 12.
    marco_seccion(c.fondo_panel, c, l - 12.0f, 6.0f);
    ImGui::BeginChild("##lista_funciones", ImVec2(std::max(l - 14.0f, 170.0f), alto_scroll), false);
    if (lista.empty()) ImGui::TextColored(c.texto_suave.vec4(), "Sin coincidencias en esta categoría.");
    for (const tabro::EntradaCatalogo* e : lista) {
        const std::string texto = e->alias != e->nombre ? std::string(e->nombre) + " (" + std::string(e->alias) + ")"
                                                          : std::string(e->nombre);
        // The highlight follows the stored selection, so a repaired one lights up from the next
        // frame. The click is held in clic and not put into the request yet, because the rest of
        // the list still has to be drawn.
        if (ImGui::Selectable(texto.c_str(), e->nombre == app.herramientas_formula.funcion_diccionario)) clic = std::string(e->nombre);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(e->descripcion).c_str());
    }
    ImGui::EndChild();
    velto::terminar_marco();
    // A click shows its function from the next frame, as the card below is already chosen;
    // that card's arguments are not kept for it.
    if (clic) solicitudes.seleccionar_funcion = *clic;

    ImGui::SameLine(0.0f, 8.0f);
    marco_seccion(c.fondo_tarjeta, c, ancho_tarjeta - 24.0f, 12.0f);
    const float ancho_scroll = std::max(ancho_tarjeta - 26.0f, 220.0f);
    ImGui::BeginChild("##tarjeta_funcion", ImVec2(ancho_scroll, alto_scroll - 12.0f), false);
    if (mostrada) {
        // Room for the vertical scrollbar is taken off beforehand, so the card's sections do not
        // slide under it when it appears.
        tarjeta_funcion(app, *mostrada, reparada, std::max(ancho_scroll - 12.0f - ImGui::GetStyle().ScrollbarSize, 200.0f), c, solicitudes);
        // A click on the function already on show keeps its wizard edits; only a change to another
        // one drops what the card has just recorded.
        if (clic && *clic != mostrada->nombre) {
            solicitudes.argumentos.reset();
            solicitudes.argumento_activo.reset();
        }
    } else {
        ImGui::TextUnformatted("Selecciona una función de la lista para ver su documentación.");
    }
    ImGui::EndChild();
    velto::terminar_marco();
}

}  // namespace

std::vector<const tabro::EntradaCatalogo*> funciones_listadas(const AppHoja& app) {
    return funciones_listadas(app, app.herramientas_formula.diccionario_categoria, app.herramientas_formula.diccionario_busqueda);
}

// Returns pointers into the catalogue, not copies. The short lists are matched here, while
// categories and the full list are left to filtrar_catalogo, which receives the search as typed.
std::vector<const tabro::EntradaCatalogo*> funciones_listadas(const AppHoja& app, std::uint8_t filtro,
                                                             std::string_view busqueda) {
    if (filtro < 7) return tabro::filtrar_catalogo(busqueda, static_cast<tabro::CategoriaFuncion>(filtro));
    // Numbers above 9 have no chip and are treated as "all", so an unknown stored value still
    // gives a usable list.
    if (filtro == 7 || filtro > 9) return tabro::filtrar_catalogo(busqueda, std::nullopt);
    const std::string q = tabro::a_minusculas(tabro::recortar(busqueda));
    std::vector<const tabro::EntradaCatalogo*> lista;
    if (filtro == 8) {
        for (const tabro::EntradaCatalogo& e : tabro::CATALOGO_FUNCIONES) {
            if (std::find(std::begin(kAutosuma), std::end(kAutosuma), e.nombre) != std::end(kAutosuma) &&
                coincide_breve(e, q))
                lista.push_back(&e);
        }
        return lista;
    }
    // Keeps the order of the stored history. Names that the catalogue does not know are passed
    // over.
    for (const std::string& nombre : app.config->funciones_recientes) {
        const tabro::EntradaCatalogo* e = tabro::buscar_funcion_catalogo(nombre);
        if (e && coincide_breve(*e, q)) lista.push_back(e);
    }
    // The defaults appear only when nothing was searched for; a search without hits in the history
    // stays empty, so the window can say so.
    if (lista.empty() && q.empty()) {
        for (std::string_view nombre : kRecientesPorDefecto)
            if (const tabro::EntradaCatalogo* e = tabro::buscar_funcion_catalogo(nombre)) lista.push_back(e);
    }
    return lista;
}

// Gives the call without its leading "=", which the card adds for display. Take a function F with
// a required argument a and an optional b: the texts {" [Precio] ", ""} give F([Precio]), and {"",
// "2"} give F(a, 2). When no argument has text, the catalogue's template is used instead.
std::string formula_compuesta(const tabro::EntradaCatalogo& e, std::span<const std::string> argumentos, bool en) {
    const std::string_view nombre = nombre_visible_funcion(e, en);
    // Spaces alone do not count as filled in, so a wizard with only blanks still yields the
    // template.
    const bool alguno = std::any_of(argumentos.begin(), argumentos.end(),
                                    [](const std::string& a) { return !tabro::recortar(a).empty(); });
    if (alguno) {
        std::string f(nombre);
        f += '(';
        bool primero = true;
        for (std::size_t i = 0; i < e.argumentos.size(); ++i) {
            // argumentos may be shorter than the function's list, as when the wizard's state has
            // not been sized yet; the absent ones count as empty.
            const std::string_view texto = i < argumentos.size() ? tabro::recortar(argumentos[i]) : std::string_view{};
            if (texto.empty() && e.argumentos[i].opcional) continue;
            if (!primero) f += ", ";
            // A required argument left empty keeps its place under its own name, which shows the
            // user what is still to be written.
            f += texto.empty() ? e.argumentos[i].nombre : texto;
            primero = false;
        }
        f += ')';
        return f;
    }
    // Only the leading name is exchanged: with nombre ABC and alias XYZ, "ABC(valor)" turns into
    // "XYZ(valor)". A template that does not start with the name is returned unchanged.
    if (en && !e.alias.empty() && e.alias != e.nombre && e.plantilla.starts_with(e.nombre))
        return std::string(e.alias) + std::string(e.plantilla.substr(e.nombre.size()));
    return std::string(e.plantilla);
}

// Takes the arguments from the stored state. That is enough for the two example actions, which do
// not use them.
SolicitudTarjetaFuncion solicitud_tarjeta(const AppHoja& app, const tabro::EntradaCatalogo& e,
                                          AccionTarjetaFuncion accion) {
    return solicitud_tarjeta(app, e, app.herramientas_formula.argumentos_asistente, accion);
}

// The two example actions send the catalogue's example as it stands, and the others send the
// composed formula. The function is identified by nombre in both languages, even when the formula
// itself is written with the alias.
SolicitudTarjetaFuncion solicitud_tarjeta(const AppHoja& app, const tabro::EntradaCatalogo& e,
                                          const std::vector<std::string>& argumentos, AccionTarjetaFuncion accion) {
    const bool ejemplo = accion == AccionTarjetaFuncion::PegarEjemplo || accion == AccionTarjetaFuncion::DepurarEjemplo;
    return {accion, std::string(e.nombre), ejemplo ? std::string(e.ejemplo) : formula_compuesta(e, argumentos, ingles(app))};
}

GeometriaFlotante geometria_diccionario(ImVec2 origen, ImVec2 area) {
    return geometria_flotante(origen, area, ImVec2(560.0f, 400.0f), ImVec2(920.0f, 620.0f));
}

SolicitudesDiccionario mostrar_ventana_diccionario(AppHoja& app, const velto::PaletaSuite& c) {
    SolicitudesDiccionario s;
    // A closed window yields an empty request, so the caller has nothing to carry out.
    if (!app.herramientas_formula.ventana_diccionario_abierta) return s;
    const bool en = ingles(app);
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse;
    if (app.herramientas_formula.diccionario_maximizado) {
        // Set in each frame without a condition, so the window follows the size of the
        // application. It leaves 8 pixels on each side: a work area 1920 wide gives 1904.
        ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + 8.0f, vp->WorkPos.y + 8.0f));
        ImGui::SetNextWindowSize(ImVec2(vp->WorkSize.x - 16.0f, vp->WorkSize.y - 16.0f));
        flags |= ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize;
    } else {
        const GeometriaFlotante g = geometria_diccionario(vp->WorkPos, vp->WorkSize);
        // Applies only while the toolkit has no geometry of its own for this window; later moves
        // and resizes by the user are kept, within the limits set below.
        ImGui::SetNextWindowPos(g.pos_defecto, ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(g.tam_defecto, ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSizeConstraints(g.tam_minimo, g.tam_maximo);
    }
    // The full-screen and floating windows are two toolkit windows, so each keeps its own
    // geometry while the content state stays in the application.
    const char* titulo = app.herramientas_formula.diccionario_maximizado ? "Diccionario de Fórmulas y Depurador Paso a Paso###diccionario_max"
                                                    : "Diccionario de Fórmulas y Depurador Paso a Paso###diccionario";
    // The close button clears the application's flag directly, without a request. Begin returns
    // false when the content need not be drawn, for which case it is skipped.
    if (ImGui::Begin(titulo, &app.herramientas_formula.ventana_diccionario_abierta, flags)) {
        // 1. Header row.
        if (ImGui::Selectable(Bilingue{"Biblioteca y Asistente de Funciones", "Formula Library & Function Wizard"}(en),
                              !app.herramientas_formula.diccionario_en_depurador, 0,
                              ImVec2(ImGui::CalcTextSize(Bilingue{"Biblioteca y Asistente de Funciones",
                                                                  "Formula Library & Function Wizard"}(en)).x, 0.0f)))
            s.en_depurador = false;
        ImGui::SameLine();
        const char* pestana_dep = Bilingue{"Depurador Paso a Paso (Evaluar Fórmula)", "Step-by-Step Debugger (Evaluate Formula)"}(en);
        // The width is given explicitly because a Selectable would otherwise stretch over the rest
        // of the row and leave no room for the count and the button.
        if (ImGui::Selectable(pestana_dep, s.en_depurador.value_or(app.herramientas_formula.diccionario_en_depurador), 0, ImVec2(ImGui::CalcTextSize(pestana_dep).x, 0.0f)))
            s.en_depurador = true;
        const std::string cuenta = std::to_string(tabro::CATALOGO_FUNCIONES.size()) +
                                   (en ? " functions available" : " fórmulas disponibles");
        const char* boton = app.herramientas_formula.diccionario_maximizado ? Bilingue{"Ventana flotante", "Floating window"}(en)
                                                       : Bilingue{"Pantalla completa", "Fullscreen"}(en);
        // Adds up the right-hand group: both texts, the button's padding, three gaps and 8 spare
        // pixels. Texts of 150 and 100 with padding 4 and spacing 8 need 290, and the group starts
        // that far from the right edge.
        const float ancho_derecha = ImGui::CalcTextSize(cuenta.c_str()).x + ImGui::CalcTextSize(boton).x +
                                    2.0f * ImGui::GetStyle().FramePadding.x + 3.0f * ImGui::GetStyle().ItemSpacing.x + 8.0f;
        const float x_derecha = ImGui::GetWindowContentRegionMax().x - ancho_derecha;
        a_la_derecha(x_derecha);
        ImGui::TextColored(c.texto_suave.vec4(), "%s", cuenta.c_str());
        ImGui::SameLine();
        ImGui::TextColored(c.borde.vec4(), "|");
        ImGui::SameLine();
        // Only requested, since the title and flags of this frame's window have already been
        // chosen from the stored value.
        if (ImGui::SmallButton(boton)) s.alternar_pantalla_completa = true;
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", Bilingue{"Alternar entre ventana flotante y pantalla completa",
                                             "Toggle between floating window and fullscreen"}(en));
        ImGui::Separator();
        // Taking the request first makes the body change in the same frame as the click on a tab.
        if (s.en_depurador.value_or(app.herramientas_formula.diccionario_en_depurador)) {
            mostrar_vista_depurador(app, c, s);
        } else {
            modo_biblioteca(app, c, s);
        }
    }
    // End is called even when Begin returned false, as the toolkit requires the pair to match.
    ImGui::End();
    return s;
}

}  // namespace tabro_ui
