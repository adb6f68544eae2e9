// The report wizard: three steps of answers (document type; look and identity; columns and
// sections) and the template generated from them, plus the theme cards the style window
// shares.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "dossa_ui/edicion.hpp"
#include "dossa_ui/paneles.hpp"
#include "dossa_ui/solicitudes.hpp"
#include "dossa_ui/ventanas.hpp"
#include "tabro_core/texto.hpp"
#include "ui/tarjetas.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/parrafo_rico.hpp"
#include "velto_ui_common/etiquetas.hpp"

namespace dossa_ui {

namespace {

using velto::EstiloFuente;
using dossa::TemaReporte;
using dossa::TipografiaReporte;

// Draws the wizard anew each frame from app.asistente and app.paso_asistente, and its widgets
// write straight back into them, so there is no separate copy of the answers to commit. The tabs
// come first, then the current step, then the footer. Picking a document type rebuilds the
// answers, which is why that step precedes the details. Closing leaves the answers alone until
// abrir_asistente prepares them again. Only the request to generate leaves through the returned
// record. Both tables here are indexed by enum value, so their row order must follow the enums.
constexpr TarjetaTipoDocumento kTiposDocumento[] = {
    {"Informe Ejecutivo", 0x1D4ED8, TemaReporte::AzulEjecutivo,
     "Resumen directivo equilibrado: KPIs clave, ranking, hallazgos y firmas."},
    {"Comercial / Ventas", 0xE0647A, TemaReporte::CorporativoRosa,
     "Desempeño por ruta/producto, ingresos, promedios y oportunidades."},
    {"Auditoría y Calidad", 0x0284C7, TemaReporte::AeroespacialCian,
     "Completitud por columna, valores vacíos, alertas y dictamen de datos."},
    {"Operación / Logística", 0xD97706, TemaReporte::AmbarIndustrial,
     "Vista compacta de volúmenes, tabla operativa y hallazgos de entrega."},
    {"Resumen Financiero", 0x059669, TemaReporte::EsmeraldaFinanciero,
     "Métricas monetarias, totales, márgenes y validación formal."},
    {"Técnico / Editorial LaTeX", 0x1E293B, TemaReporte::AcademicoLatex,
     "Maquetación tipográfica clásica abierta en código Velto-TeX con macros."},
};

// Row i belongs to the theme with value i, since datos_tema and tarjetas_tema index by cast. The
// names come from dossa::nombre_visible, so a row out of place would show one theme's name with
// another's colours.
constexpr DatosTema kTemas[] = {
    {0xFFFFFF, 0x334155, 0xE0647A, TipografiaReporte::Sans, "Identidad Velto Dossa sobre papel blanco limpio"},
    {0xFFFFFF, 0x0EA5E9, 0x1D4ED8, TipografiaReporte::Sans, "Tono institucional azul cobalto para dirección y clientes"},
    {0xFFFFFF, 0x64748B, 0x334155, TipografiaReporte::Sans, "Sobriedad monocromática de alto contraste para auditorías"},
    {0xFFFFFF, 0x0F766E, 0x059669, TipografiaReporte::Sans, "Verde esmeralda para estados financieros y márgenes"},
    {0xFFFFFF, 0x475569, 0x9F1239, TipografiaReporte::Serif, "Carmesí clásico de gran presencia para consejos"},
    {0xFFFFFF, 0x0369A1, 0x0284C7, TipografiaReporte::Sans, "Precisión técnica en cian frío e ingeniería"},
    {0xFFFFFF, 0x78350F, 0xD97706, TipografiaReporte::Sans, "Acento cálido para operación, logística y planta"},
    {0xFFFFFF, 0x64748B, 0x1E293B, TipografiaReporte::Serif, "Estética tipográfica clásica Serif tipo paper LaTeX"},
    {0xFFFFFF, 0x06B6D4, 0x4F46E5, TipografiaReporte::Sans, "Moderno índigo para software, analítica y producto"},
    {0xFFFDF7, 0x78350F, 0xB45309, TipografiaReporte::Serif, "Papel marfil cálido con acentos bronce editorial"},
};

// The tab loop runs over exactly three entries and the footer treats index 2 as the last step, so
// adding a step means changing both as well as the switch in the window.
const char* const kPasos[] = {"1. Tipo de Reporte", "2. Tema, Tipografía e Identidad", "3. Secciones y Datos"};

velto::ColorRgba escalado(velto::ColorRgba c, float f) { return velto::multiplicar_gamma(c, f); }

// A frame that answers clicks as a whole; true on a click.
bool tarjeta_clicable(const char* id, velto::ColorRgba relleno, velto::ColorRgba borde, float grosor, float margen,
                      float radio, float ancho, const std::function<void()>& contenido) {
    velto::MarcoTarjeta m;
    m.relleno = relleno;
    m.color_borde = borde;
    m.grosor_borde = grosor;
    m.margen_interior = margen;
    m.radio = radio;
    abrir_tarjeta(m, ancho);
    contenido();
    cerrar_tarjeta();
    // The card's size is known only after its content is laid out, so the frame is drawn first and
    // measured here. This relies on cerrar_tarjeta leaving the card as the last item.
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    // Going back to the corner lays the button over the card. The button then advances the layout
    // by the same size, so the next item still lands below.
    ImGui::SetCursorScreenPos(min);
    // ImGui asserts on an invisible button with a zero side, hence the minimum of 1.
    const bool clic = ImGui::InvisibleButton(id, ImVec2(std::max(max.x - min.x, 1.0f), std::max(max.y - min.y, 1.0f)));
    return clic;
}

void cuadrado(velto::ColorRgba color, float lado, float radio, std::optional<velto::ColorRgba> borde = std::nullopt) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float dy = std::max((ImGui::GetTextLineHeight() - lado) * 0.5f, 0.0f);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(p.x, p.y + dy), ImVec2(p.x + lado, p.y + dy + lado), color.u32(), radio);
    if (borde) dl->AddRect(ImVec2(p.x, p.y + dy), ImVec2(p.x + lado, p.y + dy + lado), borde->u32(), radio, 0, 0.8f);
    // Drawing through the draw list does not move the cursor, so this reserves the space that a
    // following SameLine needs.
    ImGui::Dummy(ImVec2(lado, ImGui::GetTextLineHeight()));
}

// Two columns; `celda(i)` draws item i in column i mod 2.
void dos_columnas(const char* id, std::size_t n, const std::function<void(std::size_t)>& celda) {
    // EndTable may be called only when BeginTable returned true, hence the early return.
    if (!ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingStretchSame)) return;
    // Fills one column completely before the other inside a single table row, so cards of
    // different heights stack without gaps. Six items give 0, 2, 4 on the left and 1, 3, 5 on the
    // right.
    for (int col = 0; col < 2; ++col) {
        ImGui::TableNextColumn();
        for (std::size_t i = static_cast<std::size_t>(col); i < n; i += 2) {
            // The cards of a list share one literal id such as "##tipo"; the index on the id stack
            // keeps their clicks apart.
            ImGui::PushID(static_cast<int>(i));
            celda(i);
            ImGui::PopID();
        }
    }
    ImGui::EndTable();
}

void tarjetas_tipo(AppReportes& app, const PaletaDiseno& paleta) {
    const auto tipos = tarjetas_tipo_documento();
    dos_columnas("asis_tipos", tipos.size(), [&](std::size_t i) {
        const TarjetaTipoDocumento& t = tipos[i];
        const bool elegida = static_cast<std::size_t>(app.asistente.tipo_documento) == i;
        const velto::ColorRgba color = velto::rgb(t.color);
        const bool clic = tarjeta_clicable(
            "##tipo", elegida ? escalado(color, 0.16f) : paleta.fondo_tarjeta, elegida ? color : paleta.borde,
            elegida ? 2.0f : 1.0f, 11.0f, 7.0f, ImGui::GetContentRegionAvail().x, [&] {
                ImGui::BeginGroup();
                cuadrado(color, 12.0f, 3.0f);
                ImGui::SameLine();
                velto::texto_estilo(t.titulo, 13.5f, EstiloFuente::Negrita, elegida ? kAcento : paleta.texto, false);
                ImGui::Dummy(ImVec2(0.0f, 4.0f));
                velto::texto_estilo(t.descripcion, 11.5f, EstiloFuente::Normal, paleta.texto_suave);
                ImGui::EndGroup();
                // Pads short content so that neighbouring cards look level: a group 60 high gets a
                // filler of 18, and one of 78 or more gets none.
                const float alto = ImGui::GetItemRectSize().y;
                if (alto < 78.0f) ImGui::Dummy(ImVec2(0.0f, 78.0f - alto));
            });
        // This replaces the stored answers, not only the type. A null table selects the variant
        // that needs no columns.
        if (clic) elegir_tipo_documento(app.asistente, i, app.tabla ? &*app.tabla : nullptr);
        ImGui::Dummy(ImVec2(0.0f, 8.0f));
    });
}

void paso_tipo(AppReportes& app, const PaletaDiseno& paleta) {
    velto::texto_estilo("¿Qué tipo de documento deseas construir hoy?", 14.5f, EstiloFuente::Negrita, paleta.texto);
    velto::texto_estilo(
        "Elige un enfoque para usuarios nuevos o avanzados: ajustará automáticamente tema, tipografía, KPIs y secciones.",
        12.0f, EstiloFuente::Normal, paleta.texto_suave);
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    tarjetas_tipo(app, paleta);
}

template <class E>
void opciones(const char* const* etiquetas, std::size_t n, E& valor) {
    for (std::size_t i = 0; i < n; ++i) {
        // Continues the current line even for the first option, so the caller must have drawn a
        // label just before.
        ImGui::SameLine();
        // The explicit size stops each option from taking the full row width. The index is cast to
        // the enum, so the labels must follow its values from 0 without gaps.
        if (ImGui::Selectable(etiquetas[i], static_cast<std::size_t>(valor) == i, 0, ImGui::CalcTextSize(etiquetas[i])))
            valor = static_cast<E>(i);
    }
}

void campo(const char* rotulo, const char* id, std::string& valor, const char* pista = nullptr) {
    ImGui::TextUnformatted(rotulo);
    // A negative width stretches the field to the right edge of its cell. The label is drawn
    // separately above, which is why the ids begin with "##".
    ImGui::SetNextItemWidth(-1.0f);
    if (pista) {
        ImGui::InputTextWithHint(id, pista, &valor);
    } else {
        ImGui::InputText(id, &valor);
    }
}

void paso_identidad(AppReportes& app, const PaletaDiseno& paleta) {
    dossa::AsistenteReporte& a = app.asistente;
    abrir_tarjeta(velto::marco_tarjeta(paleta));
    velto::texto_estilo("Identidad y Formato", 13.0f, EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    if (ImGui::BeginTable("asis_identidad", 2, ImGuiTableFlags_SizingStretchSame, ImVec2(ancho_restante(), 0.0f))) {
        ImGui::TableNextColumn();
        campo("Título del documento:", "##asis_titulo", a.titulo);
        campo("Subtítulo:", "##asis_subtitulo", a.subtitulo);
        campo("Etiqueta de clasificación (opcional):", "##asis_clasif", a.clasificacion,
              "Ej. CONFIDENCIAL, USO INTERNO, PÚBLICO");
        ImGui::TableNextColumn();
        campo("Organización / Empresa:", "##asis_org", a.organizacion);
        campo("Autor / Responsable:", "##asis_autor", a.autor);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Orientación:");
        const char* const orientaciones[] = {"Vertical (Carta)", "Horizontal (Apaisada)"};
        opciones(orientaciones, 2, a.orientacion);
        ImGui::EndTable();
    }
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    ImGui::TextUnformatted("Tipografía:");
    const char* const tipografias[] = {"Moderna Sans", "Editorial Serif (Times)", "Técnica Monoespaciada"};
    opciones(tipografias, 3, a.tipografia);
    ImGui::TextUnformatted("Densidad:");
    const char* const densidades[] = {"Amplia (Ejecutiva)", "Estándar", "Compacta (Más datos por hoja)"};
    opciones(densidades, 3, a.densidad);
    cerrar_tarjeta();
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    abrir_tarjeta(velto::marco_tarjeta(paleta));
    velto::texto_estilo("Tema Editorial del Documento (10 estilos)", 13.0f, EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    // Required by the shared cards but not read afterwards: these answers are not the template
    // yet, so there is nothing to recompile.
    bool cambiado = false;
    // Passing true makes a theme bring its own typeface. The user can choose another one
    // afterwards, but clicking a theme card again sets it back to the theme's.
    tarjetas_tema(a.tema, true, a.tipografia, cambiado, paleta);
    cerrar_tarjeta();
}

void combo_columna(const char* id, const char* rotulo, std::optional<std::string>& valor,
                   std::span<const std::string> nombres) {
    ImGui::TextUnformatted(rotulo);
    // Leaves a margin of 6 but never goes below 120, so a cell only 100 wide still gets a combo of
    // 120.
    ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - 6.0f, 120.0f));
    // An empty optional means no column assigned and is shown with the text of kNinguna.
    const std::string cerrado = valor ? *valor : std::string(kNinguna);
    // EndCombo belongs only to an open list, so it stays inside the condition.
    if (velto::combo_entero(id, cerrado)) {
        lista_columnas_combo(valor, nombres);
        ImGui::EndCombo();
    }
}

void paso_secciones(AppReportes& app, const PaletaDiseno& paleta) {
    dossa::AsistenteReporte& a = app.asistente;
    // Without a table the list is empty, and the branch below then shows a notice instead of the
    // combos, leaving the three column answers untouched.
    const std::vector<std::string> nombres = app.tabla ? app.tabla->encabezados : std::vector<std::string>{};
    abrir_tarjeta(velto::marco_tarjeta(paleta));
    velto::texto_estilo("Mapeo de Columnas para KPIs y Agrupaciones", 13.0f, EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    if (nombres.empty()) {
        velto::texto_estilo(
            "Sin datos cargados todavía: puedes abrir datos después o empezar a editar texto/LaTeX desde cero.", 12.0f,
            EstiloFuente::Normal, paleta.texto_suave);
    } else if (ImGui::BeginTable("asis_columnas", 3, ImGuiTableFlags_SizingStretchSame, ImVec2(ancho_restante(), 0.0f))) {
        ImGui::TableNextColumn();
        combo_columna("##asis_col_cat", "Categoría / Agrupación:", a.col_categoria, nombres);
        ImGui::TableNextColumn();
        combo_columna("##asis_col_m1", "Métrica Principal (KPI):", a.col_metrica_principal, nombres);
        ImGui::TableNextColumn();
        combo_columna("##asis_col_m2", "Métrica Secundaria:", a.col_metrica_secundaria, nombres);
        ImGui::EndTable();
    }
    cerrar_tarjeta();
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    abrir_tarjeta(velto::marco_tarjeta(paleta));
    velto::texto_estilo("Secciones incluidas en el informe", 13.0f, EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    // The section switches do not depend on loaded data, so they can be set even while the column
    // combos are hidden.
    if (ImGui::BeginTable("asis_secciones", 3, ImGuiTableFlags_SizingStretchSame, ImVec2(ancho_restante(), 0.0f))) {
        ImGui::TableNextColumn();
        ImGui::Checkbox("Portada y resumen", &a.incluir_portada);
        ImGui::Checkbox("Índice automático", &a.mostrar_indice_contenido);
        ImGui::Checkbox("Tarjetas KPI", &a.incluir_kpis);
        ImGui::TableNextColumn();
        ImGui::Checkbox("Caja de destacado", &a.incluir_destacado);
        ImGui::Checkbox("Tabla agrupada", &a.incluir_tabla_agrupada);
        ImGui::Checkbox("Auditoría calidad", &a.incluir_calidad);
        ImGui::TableNextColumn();
        ImGui::Checkbox("Muestra tabular", &a.incluir_muestra);
        ImGui::Checkbox("Conclusiones", &a.incluir_conclusiones);
        ImGui::Checkbox("Firmas aprobación", &a.incluir_firmas);
        ImGui::EndTable();
    }
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    ImGui::Separator();
    ImGui::Checkbox("Abrir directamente en Modo Código Velto-TeX (edición estilo LaTeX con macros)",
                    &a.abrir_modo_codigo);
    cerrar_tarjeta();
}

bool boton_primario(const char* texto) {
    ImGui::PushStyleColor(ImGuiCol_Button, kAcento.vec4());
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, escalado(kAcento, 1.1f).vec4());
    ImGui::PushStyleColor(ImGuiCol_Text, velto::kBlanco.vec4());
    ImGui::PushFont(velto::fuente_suite(12.5f, EstiloFuente::Negrita));
    const bool clic = ImGui::Button(texto);
    ImGui::PopFont();
    // The count must equal the three colours pushed above, or the style would leak into later
    // widgets.
    ImGui::PopStyleColor(3);
    return clic;
}

void pestanas_pasos(AppReportes& app, const PaletaDiseno& paleta) {
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) ImGui::SameLine();
        // Taken before the button so that a click cannot change the colours halfway through this
        // tab.
        const bool actual = app.paso_asistente == i;
        ImGui::PushStyleColor(ImGuiCol_Button, (actual ? kAcento : paleta.fondo_tarjeta).vec4());
        ImGui::PushStyleColor(ImGuiCol_Text, (actual ? velto::kBlanco : paleta.texto_suave).vec4());
        ImGui::PushFont(velto::fuente_suite(12.5f, EstiloFuente::Negrita));
        // Any step can be reached directly, without completing the earlier ones. The tabs run
        // before the content is chosen, so the new step is already drawn in this frame.
        if (ImGui::Button(kPasos[i])) app.paso_asistente = i;
        ImGui::PopFont();
        ImGui::PopStyleColor(2);
    }
}

// Both flags are only ever raised here, so the caller has to pass them in as false.
void botones_pie(AppReportes& app, bool& cancelar, bool& generar) {
    if (ImGui::Button("Cancelar")) cancelar = true;
    // Right to left: the primary button at the far right, "<- Anterior" to its left.
    const ImGuiStyle& s = ImGui::GetStyle();
    // Read once before the buttons, so the label shown and the action taken on a click always
    // belong to the same step.
    const bool ultimo = app.paso_asistente >= 2;
    const char* primario = ultimo ? "Generar Reporte Profesional" : "Siguiente ->";
    // Measured with the same font and size that boton_primario uses; otherwise the button would
    // miss the right edge.
    ImGui::PushFont(velto::fuente_suite(12.5f, EstiloFuente::Negrita));
    const float ancho_primario = ImGui::CalcTextSize(primario).x + s.FramePadding.x * 2.0f;
    ImGui::PopFont();
    const float ancho_anterior = ImGui::CalcTextSize("<- Anterior").x + s.FramePadding.x * 2.0f;
    const float derecha = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    // Takes the height of the last item, which is the cancel button, so no widget may be added
    // between that button and this line.
    const float y = ImGui::GetItemRectMin().y;
    // With the right edge at 700, a primary button 120 wide, spacing of 8 and 80 for this one, it
    // starts at 492 and the primary at 580.
    const float x_anterior = derecha - ancho_primario - s.ItemSpacing.x - ancho_anterior;
    ImGui::SetCursorScreenPos(ImVec2(derecha - ancho_primario, y));
    // Advancing from step 0 makes the back button appear within the same frame. This flag prevents
    // that frame from also stepping back.
    bool avanzo = false;
    if (boton_primario(primario)) {
        if (ultimo) {
            generar = true;
        } else {
            app.paso_asistente = paso_siguiente(app.paso_asistente);
            avanzo = true;
        }
    }
    if (app.paso_asistente != 0) {
        ImGui::SetCursorScreenPos(ImVec2(x_anterior, y));
        if (ImGui::Button("<- Anterior") && !avanzo) app.paso_asistente = paso_anterior(app.paso_asistente);
    }
}

}  // namespace

// The span points at a constant array with static storage, so callers may keep it.
std::span<const TarjetaTipoDocumento> tarjetas_tipo_documento() { return kTiposDocumento; }

const DatosTema& datos_tema(dossa::TemaReporte tema) {
    const auto i = static_cast<std::size_t>(tema);
    // A value outside the table falls back to the first theme, so the returned reference is always
    // valid.
    return kTemas[i < std::size(kTemas) ? i : 0];
}

std::string_view nombre_visible_tema(dossa::TemaReporte tema) { return dossa::nombre_visible(tema); }

void elegir_tipo_documento(dossa::AsistenteReporte& asistente, std::size_t tipo, const tabro::TablaDatos* tabla) {
    // Clamps before both the cast and the table lookup: with six types, an index of 9 becomes 5.
    tipo = std::min<std::size_t>(tipo, std::size(kTiposDocumento) - 1);
    // Copies are needed because the whole object is overwritten below, and what the user typed
    // must survive a change of type.
    const std::string organizacion = asistente.organizacion;
    const std::string autor = asistente.autor;
    const auto t = static_cast<dossa::TipoDocumentoAsistente>(tipo);
    if (tabla) {
        asistente = dossa::AsistenteReporte::aplicar_tipo_documento(t, *tabla);
    } else {
        asistente = dossa::AsistenteReporte::por_defecto();
        asistente.tipo_documento = t;
        // With no columns to derive answers from, the look comes from the card's row, and only the
        // technical type switches to serif and to code mode.
        asistente.tema = kTiposDocumento[tipo].tema_sin_datos;
        asistente.tipografia = t == dossa::TipoDocumentoAsistente::TecnicoLatex ? TipografiaReporte::Serif
                                                                                 : TipografiaReporte::Sans;
        asistente.abrir_modo_codigo = t == dossa::TipoDocumentoAsistente::TecnicoLatex;
    }
    // A blank or whitespace-only value is not restored, so it cannot erase one supplied by the new
    // answers.
    if (!tabro::recortar(organizacion).empty()) asistente.organizacion = organizacion;
    if (!tabro::recortar(autor).empty()) asistente.autor = autor;
}

// For a 1280 by 800 screen, a minimum of 540 by 400 and a cap of 760 by 560, the maximum is 1248
// by 752, the default 760 by 560 and the position 260, 120.
GeometriaVentana geometria_ventana(ImVec2 pantalla, ImVec2 minimo, ImVec2 tope) {
    GeometriaVentana g;
    g.minimo = minimo;
    // On a screen smaller than the minimum plus its margins, the minimum wins, so the limits never
    // cross.
    g.maximo = ImVec2(std::max(pantalla.x - 32.0f, minimo.x), std::max(pantalla.y - 48.0f, minimo.y));
    // std::clamp is undefined when its lower bound exceeds the upper one, so callers must pass a
    // cap no smaller than the minimum on either axis.
    g.defecto = ImVec2(std::clamp(g.maximo.x, minimo.x, tope.x), std::clamp(g.maximo.y, minimo.y, tope.y));
    // Centres the window but keeps its corner on screen: at 500 by 400 with the same minimum,
    // centring gives -20 and 0, which become 16 and 24.
    g.posicion = ImVec2(std::max(pantalla.x * 0.5f - g.defecto.x * 0.5f, 16.0f),
                        std::max(pantalla.y * 0.5f - g.defecto.y * 0.5f, 24.0f));
    return g;
}

// Sets cambiado to true on a click and never clears it, so the caller must initialize it. Clicking
// the theme already chosen also counts as a change.
void tarjetas_tema(dossa::TemaReporte& tema, bool fijar_tipografia, dossa::TipografiaReporte& tipografia,
                   bool& cambiado, const PaletaDiseno& paleta) {
    dos_columnas("temas", std::size(kTemas), [&](std::size_t i) {
        const auto t = static_cast<TemaReporte>(i);
        const DatosTema& d = kTemas[i];
        const bool elegido = tema == t;
        const velto::ColorRgba acento = velto::rgb(d.acento);
        const bool clic = tarjeta_clicable(
            "##tema", elegido ? escalado(acento, 0.16f) : paleta.fondo_tarjeta, elegido ? acento : paleta.borde,
            elegido ? 2.0f : 1.0f, 8.0f, 6.0f, ImGui::GetContentRegionAvail().x, [&] {
                for (std::uint32_t c : {d.papel, d.secundario, d.acento}) {
                    // The outline keeps the paper swatch visible when its colour is close to the
                    // card's own background.
                    cuadrado(velto::rgb(c), 12.0f, 2.0f, paleta.borde);
                    ImGui::SameLine();
                }
                velto::texto_estilo(nombre_visible_tema(t), 12.5f, EstiloFuente::Negrita, paleta.texto, false);
                velto::texto_estilo(d.descripcion, 10.5f, EstiloFuente::Normal, paleta.texto_suave);
            });
        if (clic) {
            tema = t;
            if (fijar_tipografia) tipografia = d.tipografia;
            cambiado = true;
        }
        ImGui::Dummy(ImVec2(0.0f, 5.0f));
    });
}

SolicitudesAsistente dibujar_ventana_asistente(AppReportes& app, const PaletaDiseno& paleta) {
    SolicitudesAsistente s;
    if (!app.asistente_abierto) return s;
    const ImVec2 pantalla = ImGui::GetMainViewport()->Size;
    const GeometriaVentana g = geometria_ventana(pantalla, ImVec2(540.0f, 400.0f), ImVec2(760.0f, 560.0f));
    const ImVec2 origen = ImGui::GetMainViewport()->Pos;
    // Position and size are only suggestions for the first use, so later moves by the user are
    // respected. The viewport's origin is added because ImGui expects screen coordinates.
    ImGui::SetNextWindowPos(ImVec2(origen.x + g.posicion.x, origen.y + g.posicion.y), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(g.defecto, ImGuiCond_FirstUseEver);
    // Applied every frame, so the limits follow the main window when it is resized.
    ImGui::SetNextWindowSizeConstraints(g.minimo, g.maximo);
    bool abierta = true;
    bool cancelar = false;
    // ImGui derives the window's identity from the part after "###", so the visible title can
    // change without losing the remembered position.
    if (ImGui::Begin("Asistente Profesional de Reporte — Velto Dossa###dossa_asistente", &abierta,
                     ImGuiWindowFlags_NoCollapse)) {
        pestanas_pasos(app, paleta);
        ImGui::Separator();
        ImGui::Dummy(ImVec2(0.0f, 6.0f));
        // Holds back 48 for the spacer, separator and footer: 500 available leaves 452 for the
        // step, which scrolls inside its child. It never drops below 200.
        const float alto = std::max(ImGui::GetContentRegionAvail().y - 48.0f, 200.0f);
        ImGui::BeginChild("asis_contenido", ImVec2(0.0f, alto));
        switch (app.paso_asistente) {
            case 0: paso_tipo(app, paleta); break;
            case 1: paso_identidad(app, paleta); break;
            default: paso_secciones(app, paleta); break;
        }
        ImGui::EndChild();
        ImGui::Dummy(ImVec2(0.0f, 6.0f));
        ImGui::Separator();
        botones_pie(app, cancelar, s.generar);
    }
    // Unlike tables and combos, End must be called even when Begin returns false.
    ImGui::End();
    // Generating does not close the window here; generar_desde_asistente does so once the template
    // is in place.
    if (!abierta || cancelar) app.asistente_abierto = false;
    return s;
}

}  // namespace dossa_ui
