// The auto-dashboard wizard (type of analysis, data plan, roles) and the data-plan window.
// The wizard edits its own step and roles in place and gives back the request to generate;
// the data-plan window edits a copy of the dashboard's plan and gives back the copy and its
// buttons. The state applies both after the window is drawn.
#include "ui/asistente.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "tabro_core/texto.hpp"
#include "ui/desplegable_local.hpp"
#include "ui/editor_plan.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

// The order here is the order on screen, two cards a row from left to right, so the six make three
// rows. The type is what selects a card; its position has no meaning.
const std::array<TextoTipoAnalisis, 6> kTarjetasTipoAnalisis = {{
    {TipoAnalisisDashboard::VentasYRutas, "Ventas y Rutas Comerciales",
     "Pareto 80/20 de productos, ventas por ruta/sucursal, matriz más/menos vendido y tendencia temporal."},
    {TipoAnalisisDashboard::LogisticaYDistribucion, "Logística y Distribución",
     "Desempeño por ruta/almacén, cruces de carga, puntualidad en el tiempo y cuellos de botella."},
    {TipoAnalisisDashboard::RentabilidadYMargenes, "Rentabilidad y Márgenes",
     "Calcula Margen ($) y Margen (%) sin abrir Tabro, comparando qué marca o línea deja mayor ganancia."},
    {TipoAnalisisDashboard::InventarioYBajaRotacion, "Inventario y Baja Rotación",
     "Identifica productos de baja rotación (Bottom N), ceros descartables e histograma de existencias."},
    {TipoAnalisisDashboard::MarketingYClientes, "Marketing y Clientes",
     "Concentración por segmento/campaña, participación porcentual y evolución periódica."},
    {TipoAnalisisDashboard::AnalisisGeneral, "Análisis General",
     "Resumen ejecutivo balanceado con Pareto, ranking por categorías, histograma y serie."},
}};

namespace {

// One row of the roles step. `campo` points to the member of the roles that the row edits, so a
// single loop serves them all. `vacio` is the text of the entry that leaves the role unset, and
// `id` must differ between rows.
struct RolAsistente {
    std::optional<std::string> vanta::RolesAutoDashboard::*campo;
    const char* etiqueta;
    const char* id;
    const char* vacio;
};
const std::array<RolAsistente, 5> kRoles = {{
    {&vanta::RolesAutoDashboard::entidad,
     "Producto / Entidad principal (para Pareto, Top y Baja Rotación):", "asist_rol_entidad", "(Automático / Ninguno)"},
    {&vanta::RolesAutoDashboard::segmento, "Segmento / Ruta / Marca / Sucursal (para Matriz 2D y comparación):",
     "asist_rol_seg", "(Sin segmento secundario)"},
    {&vanta::RolesAutoDashboard::metrica,
     "Métrica principal a medir (Venta, Importe, Unidades...):", "asist_rol_metrica", "(Solo conteo de registros)"},
    {&vanta::RolesAutoDashboard::costo, "Columna de Costo / Gasto (opcional, para calcular Margen):", "asist_rol_costo",
     "(No calcular margen)"},
    {&vanta::RolesAutoDashboard::fecha, "Columna de Fecha (opcional, para Línea de Tiempo):", "asist_rol_fecha",
     "(Sin columna de fecha)"},
}};

// The index is the value of paso_asistente. The limit 2 in ventana_asistente and
// navegacion_asistente depends on there being three steps.
constexpr std::array<const char*, 3> kPasosAsistente = {"1. Tipo de Análisis", "2. Plan de Datos (Usar / Descartar)",
                                               "3. Roles y Generación"};

// Rounds to the nearest 1/32 of a point: 100.51 × 32 = 3216.32, rounded to 3216, gives 100.5. Such
// values are exact in a float at screen sizes, so the sums made with them do not drift.
float a_32avos(float v) { return std::round(v * 32.0f) / 32.0f; }

// The hover colour equals the normal one, so the accent does not change under the mouse. Three
// colours and one font are pushed, and the same number must be popped or the style leaks into
// later widgets.
bool boton_acento(const char* etiqueta, velto::ColorRgba acento) {
    ImGui::PushStyleColor(ImGuiCol_Button, acento.vec4());
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, acento.vec4());
    ImGui::PushStyleColor(ImGuiCol_Text, velto::kBlanco.vec4());
    ImGui::PushFont(velto::fuente_suite(12.5f, velto::EstiloFuente::Negrita));
    const bool r = ImGui::Button(etiqueta);
    ImGui::PopFont();
    ImGui::PopStyleColor(3);
    return r;
}

// Must use the same font size and weight as boton_acento. With others the width would be wrong and
// a_la_derecha would put the button off the edge or short of it.
float ancho_boton_negrita(const char* etiqueta) {
    return velto::medir_texto(etiqueta, 12.5f, velto::EstiloFuente::Negrita).x +
           ImGui::GetStyle().FramePadding.x * 2.0f;
}

// Places the next button at the right end of the current row.
void a_la_derecha(float ancho) {
    ImGui::SameLine();
    const float x = ImGui::GetWindowContentRegionMax().x - ancho;
    // In a window too narrow for this the button follows the previous one, because moving back
    // would draw it on top.
    if (x > ImGui::GetCursorPosX()) ImGui::SetCursorPosX(x);
}

// Has to be called before Begin, which uses up these settings. Size and position count just on the
// window's first use, so what the user moves or resizes is kept; the size limits are renewed each
// frame and follow the screen.
void aplicar_geometria(const GeometriaFlotante& g) {
    ImGui::SetNextWindowSize(g.tam, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowPos(g.pos, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSizeConstraints(g.minimo, g.maximo);
}

GeometriaFlotante geometria_en_pantalla(ImVec2 minimo, ImVec2 tope) {
    const ImGuiViewport* v = ImGui::GetMainViewport();
    // The work area is the viewport without its menu and status bars. Both corners are rounded,
    // rather than corner and size, so the right and bottom edges also fall on the 1/32 grid.
    const ImVec2 a(a_32avos(v->WorkPos.x), a_32avos(v->WorkPos.y));
    const ImVec2 b(a_32avos(v->WorkPos.x + v->WorkSize.x), a_32avos(v->WorkPos.y + v->WorkSize.y));
    return geometria_flotante(a, b, minimo, tope);
}

void paso_tipo(AppTablero& app, const tabro::TablaDatos& tabla, const velto::PaletaSuite& paleta) {
    velto::texto_estilo("¿Qué tipo de análisis quieres construir con estos datos?", 14.0f, velto::EstiloFuente::Negrita,
                        paleta.texto);
    velto::texto_estilo(
        "Elige tu objetivo para que Vanta sugiera las columnas, métricas calculadas y gráficas ideales.", 12.0f,
        velto::EstiloFuente::Normal, paleta.texto_suave);
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    const float ancho = ancho_tarjeta_tipo_en_fila(ImGui::GetContentRegionAvail().x);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(10.0f, 10.0f));
    tarjetas_tipo_analisis(app.roles_asistente, kAcentoVanta, paleta, ancho, tabla);
    ImGui::PopStyleVar();
}

void paso_roles(AppTablero& app, const tabro::TablaDatos& tabla, const velto::PaletaSuite& paleta) {
    // Built anew each frame from the plan edited in the previous step, so a column discarded there
    // is no longer offered and a calculated one appears at once.
    const std::vector<std::string> roles = lista_roles_asistente(tabla, app.roles_asistente.plan_datos);
    velto::texto_estilo("Confirma qué columna cumple cada papel analítico:", 14.0f, velto::EstiloFuente::Negrita,
                        paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    const velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    const float ancho = ImGui::GetContentRegionAvail().x;
    const float ancho_lista = std::max(120.0f, ancho - 2.0f * marco.margen_interior);
    velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
    for (const RolAsistente& r : kRoles) {
        // A reference into the wizard's roles: the choice is written in place and needs no request
        // to the state.
        std::optional<std::string>& valor = app.roles_asistente.*r.campo;
        ImGui::TextUnformatted(r.etiqueta);
        // Entry 0 stands for no column, so the real columns start at 1.
        std::vector<std::string> opciones{r.vacio};
        opciones.insert(opciones.end(), roles.begin(), roles.end());
        std::optional<std::size_t> actual = 0;
        if (valor)
            actual = indice_de<std::string>(std::span(opciones).subspan(1), *valor).transform([](std::size_t i) {
                return i + 1;
            });
        if (auto e = desplegable_editor<std::string>({r.id}, valor.value_or(r.vacio), opciones, actual, ancho_lista)) {
            // Entry 0 empties the role. Storing its text would make the generator look for a
            // column with that name.
            if (*e == 0) {
                valor.reset();
            } else {
                valor = opciones[*e];
            }
        }
    }
    velto::terminar_marco();
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
    velto::texto_estilo("Opciones adicionales del tablero:", 12.5f, velto::EstiloFuente::Negrita, kAcentoVanta);
    ImGui::Checkbox("Calcular automáticamente Margen ($) y Margen (%) cuando haya Venta y Costo",
                    &app.roles_asistente.calcular_margen);
    ImGui::Checkbox("Incluir gráfica de Baja Rotación (productos/elementos con menor movimiento)",
                    &app.roles_asistente.incluir_baja_rotacion);
    ImGui::Checkbox("Incluir Histograma estadístico de distribución (con Media y Mediana)",
                    &app.roles_asistente.incluir_histograma);
    velto::terminar_marco();
}

}  // namespace

// Draws the wizard for one frame. Steps, roles and plan are edited in place, and generation is
// just asked for, so the dashboard and its tables do not change while they are being drawn.
SolicitudesAsistente ventana_asistente(AppTablero& app, const velto::PaletaSuite& paleta) {
    SolicitudesAsistente s;
    // The loaded table comes first because the plan is yet to be applied to it: the editor can
    // then offer columns that the effective table has already dropped.
    const tabro::TablaDatos* tabla = app.tabla_cargada    ? &*app.tabla_cargada
                                     : app.tabla_efectiva ? &*app.tabla_efectiva
                                                          : nullptr;
    if (!tabla) {
        app.mostrar_asistente = false;
        return s;
    }
    aplicar_geometria(geometria_en_pantalla(kMinimoAsistente, kTopeAsistente));
    bool abierta = true;
    bool cancelar = false;
    bool generar = false;
    // Keeps the step within the three there are, so a larger value shows the last one.
    app.paso_asistente = std::min(app.paso_asistente, 2u);
    if (ImGui::Begin("Asistente de Auto-Dashboard Personalizado — Velto Vanta###vanta_asistente", &abierta,
                     ImGuiWindowFlags_NoCollapse)) {
        for (unsigned i = 0; i < kPasosAsistente.size(); ++i) {
            const bool actual = app.paso_asistente == i;
            ImGui::PushStyleColor(ImGuiCol_Button, actual ? kAcentoVanta.vec4() : paleta.fondo_tarjeta.vec4());
            ImGui::PushStyleColor(ImGuiCol_Text, actual ? velto::kBlanco.vec4() : paleta.texto_suave.vec4());
            ImGui::PushFont(velto::fuente_suite(12.5f, velto::EstiloFuente::Negrita));
            // A step that would pass the right edge starts a new line. The end is worked out from
            // the previous button's edge, the spacing and this label's width, which is why the
            // bold font is pushed before measuring.
            if (i > 0) {
                const float fin = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x +
                                  ImGui::CalcTextSize(kPasosAsistente[i]).x + ImGui::GetStyle().FramePadding.x * 2.0f;
                if (fin <= ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x) ImGui::SameLine();
            }
            // The steps can be opened in whatever order. The body is chosen further down, so a
            // click here shows the new step in the same frame.
            if (ImGui::Button(kPasosAsistente[i])) app.paso_asistente = i;
            ImGui::PopFont();
            ImGui::PopStyleColor(2);
        }
        ImGui::Separator();
        // The 48 points left below are for the separator and the buttons: 500 available gives a
        // body of 452. With 230 the floor of 200 applies, and the window's contents outgrow it.
        const float alto = std::max(ImGui::GetContentRegionAvail().y - 48.0f, 200.0f);
        ImGui::BeginChild("##asistente_paso", ImVec2(0.0f, alto));
        switch (app.paso_asistente) {
            case 0:
                paso_tipo(app, *tabla, paleta);
                break;
            case 1:
                mostrar_editor_plan(*tabla, app.roles_asistente.plan_datos, app.borrador_columna_calculada, paleta,
                                    kAcentoVanta, "asist_plan");
                break;
            default:
                paso_roles(app, *tabla, paleta);
                break;
        }
        ImGui::EndChild();
        ImGui::Separator();
        // Taken once before the buttons, so the label measured and the label drawn are the same
        // even if the step changes in between.
        const NavegacionAsistente nav = navegacion_asistente(app.paso_asistente);
        if (ImGui::Button("Cancelar")) cancelar = true;
        if (nav.anterior) {
            ImGui::SameLine();
            // The step is unsigned; this button exists only when it is above 0, so the subtraction
            // cannot wrap round.
            if (ImGui::Button("<- Anterior")) --app.paso_asistente;
        }
        const char* avance = nav.avance;
        a_la_derecha(ancho_boton_negrita(avance));
        if (boton_acento(avance, kAcentoVanta)) {
            if (app.paso_asistente < 2) {
                ++app.paso_asistente;
            } else {
                generar = true;
            }
        }
    }
    // ImGui wants End for each Begin, also when Begin returns false because the window is
    // collapsed or hidden.
    ImGui::End();
    // Closing or cancelling wins over generating. After a request to generate the window is left
    // open here; generar_desde_asistente hides it when it accepts the request.
    if (!abierta || cancelar) {
        app.mostrar_asistente = false;
    } else {
        s.generar = generar;
    }
    return s;
}

// Draws the data-plan window for one frame and returns what the user changed and pressed.
// aplicar_solicitudes_plan_datos carries it out afterwards, the plan first and the buttons next.
SolicitudesPlanDatos ventana_plan_datos(AppTablero& app, const velto::PaletaSuite& paleta) {
    SolicitudesPlanDatos s;
    const tabro::TablaDatos* tabla = app.tabla_cargada    ? &*app.tabla_cargada
                                     : app.tabla_efectiva ? &*app.tabla_efectiva
                                                          : nullptr;
    if (!tabla) {
        app.mostrar_plan_datos = false;
        return s;
    }
    aplicar_geometria(geometria_en_pantalla(kMinimoPlan, kTopePlan));
    bool abierta = true;
    bool restablecer = false;
    bool aplicar = false;
    if (ImGui::Begin("Plan de Datos Básico (Usar / Descartar y Métricas) — Velto Vanta###vanta_plan_datos", &abierta,
                     ImGuiWindowFlags_NoCollapse)) {
        velto::texto_estilo(
            "Prepara tus datos aquí sin abrir Velto Tabro: elige columnas útiles, descarta ceros o "
            "categorías y crea métricas calculadas sin alterar tu archivo original.",
            12.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
        ImGui::Separator();
        const float alto = std::max(ImGui::GetContentRegionAvail().y - 48.0f, 200.0f);
        ImGui::BeginChild("##plan_cuerpo", ImVec2(0.0f, alto));
        vanta::PlanDatosVanta plan = app.dashboard.plan_datos;
        mostrar_editor_plan(*tabla, plan, app.borrador_columna_calculada, paleta, kAcentoVanta, "modal_plan");
        // Sent only when something differs, so a frame without edits does not write to the
        // dashboard. An edit made in the frame that closes the window is still returned.
        if (plan != app.dashboard.plan_datos) s.plan = std::move(plan);
        ImGui::EndChild();
        ImGui::Separator();
        if (ImGui::Button("Restablecer todo")) restablecer = true;
        a_la_derecha(ancho_boton_negrita("Aplicar Plan al Tablero"));
        if (boton_acento("Aplicar Plan al Tablero", kAcentoVanta)) aplicar = true;
    }
    ImGui::End();
    if (!abierta) {
        app.mostrar_plan_datos = false;
    } else {
        s.restablecer = restablecer;
        // The two buttons exclude each other in the answer, with restore ahead, the same priority
        // the state gives them.
        s.aplicar = !restablecer && aplicar;
    }
    return s;
}

// Size and place of a window centred in the work area. For an area of 1280 × 720, a minimum of 600
// × 400 and a cap of 900 × 600: the free space is 1248 × 672, the size 900 × 600 and the position
// (190, 60). `minimo` must not exceed `tope`, as std::clamp requires.
GeometriaFlotante geometria_flotante(ImVec2 r_min, ImVec2 r_max, ImVec2 minimo, ImVec2 tope) {
    const ImVec2 libre(r_max.x - r_min.x - 32.0f, r_max.y - r_min.y - 48.0f);
    GeometriaFlotante g;
    g.tam = ImVec2(std::clamp(libre.x, minimo.x, tope.x), std::clamp(libre.y, minimo.y, tope.y));
    // If even the minimum does not fit, centring would push the title bar off the screen. The
    // position is then held 16 points from the left and 24 from the top, and the excess goes out
    // at the right and bottom.
    g.pos = ImVec2(std::max(r_min.x + (r_max.x - r_min.x - g.tam.x) * 0.5f, r_min.x + 16.0f),
                   std::max(r_min.y + (r_max.y - r_min.y - g.tam.y) * 0.5f, r_min.y + 24.0f));
    g.minimo = minimo;
    // The user may enlarge the window past `tope`, up to the free space. The maximum is raised to
    // the minimum on small screens so that the two limits do not cross.
    g.maximo = ImVec2(std::max(libre.x, minimo.x), std::max(libre.y, minimo.y));
    return g;
}

// The first step has no way back, and from step 2 on the button generates. ventana_asistente tests
// the same limit when it is pressed, so both must change together.
NavegacionAsistente navegacion_asistente(unsigned paso) {
    return {paso > 0, paso < 2 ? "Siguiente ->" : "Generar Dashboard Personalizado"};
}

// Half of what is left after 36 points, held between 220 and 345: 700 available gives 332, and 800
// gives 382, cut to 345.
float ancho_tarjeta_tipo(float disponible) { return std::clamp((disponible - 36.0f) * 0.5f, 220.0f, 345.0f); }

float ancho_tarjeta_tipo_en_fila(float disponible) {
    // Two cards: 2 × (margins 2 × 10 + borders 2 × 1.6) and 10 between them.
    constexpr float kAlrededor = 2.0f * (20.0f + 3.2f) + 10.0f;
    // Narrows the card until two fit with their margins and borders, 56.4 points in all: with 700
    // available, 321.8 replaces 332. Below 496.4 the floor of 220 applies and the pair is wider
    // than the space.
    return std::max(std::min(ancho_tarjeta_tipo(disponible), (disponible - kAlrededor) * 0.5f), 220.0f);
}

// Roles and options are detected again for the new type, so choices made by hand in the roles step
// are lost. The data plan is kept: it is moved out of the old roles before they are overwritten.
void elegir_tipo_analisis(vanta::RolesAutoDashboard& roles, const tabro::TablaDatos& tabla,
                          TipoAnalisisDashboard tipo) {
    vanta::RolesAutoDashboard nuevos = vanta::RolesAutoDashboard::detectar(tabla, tipo);
    nuevos.plan_datos = std::move(roles.plan_datos);
    roles = std::move(nuevos);
}

// Lists the columns that can take a role: the table's own without the excluded ones, in table
// order, then the calculated ones.
std::vector<std::string> lista_roles_asistente(const tabro::TablaDatos& tabla, const vanta::PlanDatosVanta& plan) {
    std::vector<std::string> r;
    for (const std::string& e : tabla.encabezados) {
        if (!plan.columnas_excluidas.contains(e)) r.push_back(e);
    }
    for (const vanta::ColumnaCalculadaVanta& c : plan.columnas_calculadas) {
        // A calculated column without a name cannot be chosen, and a repeated name would give two
        // equal entries. The search covers the names already listed, so a calculated column may
        // take the name of an excluded one.
        if (tabro::recortar(c.nombre).empty() || std::ranges::find(r, c.nombre) != r.end()) continue;
        r.push_back(c.nombre);
    }
    return r;
}

velto::ColorRgba relleno_tarjeta_elegida(velto::ColorRgba acento) {
    // Alpha is reduced together with the colours: an opaque accent goes from 255 to 41 (40.8
    // rounded) and a channel of 200 to 32.
    const auto por = [](std::uint8_t c) { return static_cast<std::uint8_t>(std::lround(c * 0.16)); };
    return velto::ColorRgba{por(acento.r), por(acento.g), por(acento.b), por(acento.a)};
}

void tarjetas_tipo_analisis(vanta::RolesAutoDashboard& roles, velto::ColorRgba acento, const velto::PaletaSuite& paleta,
                            float ancho, const tabro::TablaDatos& tabla) {
    // The choice waits until the six cards are drawn. Applying it inside the loop would change
    // roles.enfoque halfway, and two cards could look selected in one frame.
    std::optional<TipoAnalisisDashboard> elegido;
    // Two cards a row, 10 points apart; a row ends below its taller card.
    const ImVec2 origen = ImGui::GetCursorScreenPos();
    float y_fila = origen.y;
    float fondo_fila = origen.y;
    for (std::size_t i = 0; i < kTarjetasTipoAnalisis.size(); ++i) {
        const TextoTipoAnalisis& t = kTarjetasTipoAnalisis[i];
        const bool actual = roles.enfoque == t.tipo;
        velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
        marco.margen_interior = 10.0f;
        marco.radio = 8.0f;
        if (actual) {
            marco.relleno = relleno_tarjeta_elegida(acento);
            marco.grosor_borde = 1.6f;
            marco.color_borde = acento;
        }
        // An even index opens a row, 10 points below the lowest card so far. The card at its right
        // reuses y_fila, so both start level whatever their heights.
        if (i % 2 == 0) y_fila = i == 0 ? origen.y : fondo_fila + 10.0f;
        // The second card starts after the first one's content, its two inner margins and the gap:
        // with a width of 321.8 that is 351.8 points from the left.
        const ImVec2 inicio(origen.x + (i % 2 == 0 ? 0.0f : ancho + 2.0f * marco.margen_interior + 10.0f), y_fila);
        ImGui::SetCursorScreenPos(inicio);
        // The button inside has the same name in each card; the index makes their ids different,
        // or ImGui would mix up the clicks.
        ImGui::PushID(static_cast<int>(i));
        velto::comenzar_marco(marco, ImVec2(ancho + 2.0f * marco.margen_interior, 0.0f));
        velto::texto_estilo(t.titulo, 13.0f, velto::EstiloFuente::Negrita, actual ? acento : paleta.texto);
        ImGui::Dummy(ImVec2(ancho, 3.0f));
        velto::texto_estilo(t.descripcion, 11.5f, velto::EstiloFuente::Normal, paleta.texto_suave);
        const velto::RectMarco r = velto::terminar_marco();
        // The whole card answers a click.
        ImGui::SetCursorScreenPos(r.min);
        // Laid over the finished card, because its height is known only once terminar_marco has
        // returned the rectangle.
        if (ImGui::InvisibleButton("##tarjeta_tipo", ImVec2(r.max.x - r.min.x, r.max.y - r.min.y))) elegido = t.tipo;
        ImGui::PopID();
        fondo_fila = std::max(fondo_fila, r.max.y);
    }
    ImGui::SetCursorScreenPos(ImVec2(origen.x, fondo_fila));
    // Moving the cursor does not by itself enlarge the contents; this empty item does, so the
    // scroll area reaches below the last row.
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
    if (elegido) elegir_tipo_analisis(roles, tabla, *elegido);
}

}  // namespace vanta_ui
