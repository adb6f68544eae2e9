// The telemetry section: the indicators, the local event list with its module filter and
// the network card.
#include "ui/vista_telemetria.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "ui/comun.hpp"
#include "velto_servicios/documentos_red.hpp"
#include "velto_servicios/http.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/pregunta.hpp"

namespace marvo {
namespace {

using velto::EstiloFuente;
using velto::texto_estilo;

// The filter's choices. Each is compared byte for byte with an event's module, so the spelling
// must match what is recorded, and "Velto Sulko" does not take in "Velto Sulko+". They must stay
// string literals: tarjeta_local passes data() as a C string, which needs the closing zero.
constexpr std::array<std::string_view, 10> kModulos = {
    "Velto Marvo", "Velto Tabro", "Velto Vanta", "Velto Rivel",  "Velto Dossa",
    "Velto Ferzo", "Velto Sulko", "Velto Sulko+", "Velto Planca", "Velto Cotra",
};

using velto::espacio;
using vistas::Bilingue;

// The section's labels.
struct TextosTelemetria {
    Bilingue titulo{"Catálogo de Telemetría Local y Red — Suite Velto", "Local & Network Telemetry Catalogue — Suite Velto"};
    Bilingue subtitulo{"Registro local 100% offline de uso por módulo en este equipo; al activar funciones de red "
                       "también sincroniza métricas consolidadas con el servidor LAN.",
                       "A 100% offline local record of use by module on this computer; with the network functions on "
                       "it also syncs consolidated figures with the LAN server."};
    Bilingue sin_lanzamientos{"Sin lanzamientos", "No launches"};
    Bilingue eventos_crashes{"EVENTOS / CRASHES", "EVENTS / CRASHES"};
    // Filled by position: total events first, failures second, in both languages.
    Bilingue cuenta_fallos{"{}  •  {} fallos", "{}  •  {} failures"};
    Bilingue sesiones{"SESIONES VELTO MARVO", "VELTO MARVO SESSIONS"};
    Bilingue mas_usado{"MÓDULO MÁS USADO", "MOST USED MODULE"};
    Bilingue modo{"MODO TELEMETRÍA", "TELEMETRY MODE"};
    Bilingue catalogo_local{"Catálogo de Telemetría Local (Offline)", "Local Telemetry Catalogue (Offline)"};
    Bilingue ayuda_crashes{"Abrir carpeta local de reportes de diagnóstico (.txt)",
                           "Open the local folder of diagnostic reports (.txt)"};
    // Used three times: on the card's button, as the title of the question and as the answer that
    // confirms it.
    Bilingue limpiar{"Limpiar historial", "Clear history"};
    Bilingue exportar{"Exportar CSV...", "Export CSV..."};
    Bilingue recargar{"Recargar", "Reload"};
    Bilingue archivo_local{"Archivo local: {}", "Local file: {}"};
    Bilingue uso_acumulado{"Uso acumulado por programa:", "Total use by program:"};
    Bilingue filtrar{"Filtrar por módulo:", "Filter by module:"};
    Bilingue todos{"Todos", "All"};
    Bilingue sin_eventos{"No hay eventos registrados todavía para este filtro.", "No events recorded yet for this filter."};
    Bilingue red{"Telemetría de Red (Servidor LAN Vudiv Velto)", "Network Telemetry (Vudiv Velto LAN Server)"};
    Bilingue desactivada{"• Desactivada (Modo Offline)", "• Off (Offline mode)"};
    Bilingue aviso_offline{"Con el modo Offline predeterminado no se envía ni consulta telemetría en la red. Si activas "
                           "las funciones de red en Configuración, aquí verás los equipos conectados al servidor LAN.",
                           "In the default Offline mode no telemetry is sent to or read from the network. Turn the "
                           "network functions on in Settings to see here the computers connected to the LAN server."};
    Bilingue ir_configuracion{"Ir a Configuración de Red ->", "Go to Network Settings ->"};
    Bilingue enviar_eventos{"Enviar eventos locales al servidor LAN automáticamente (Telemetría Local + Red)",
                            "Send local events to the LAN server automatically (Local + Network Telemetry)"};
    Bilingue actualizar_equipos{"Actualizar equipos LAN", "Refresh LAN computers"};
    Bilingue enviar_pulso{"Enviar pulso de prueba al servidor", "Send a test heartbeat to the server"};
    Bilingue configura_url{"Configura la URL del servidor en Configuración.", "Set the server address in Settings."};
    Bilingue totales{"Equipos reportados en LAN: {}   |   Eventos recibidos por servidor: {}",
                     "Computers reported on the LAN: {}   |   Events received by the server: {}"};
    Bilingue uso_global{"Uso global en red:", "Use across the network:"};
    Bilingue ultimo{"Último: {}", "Last: {}"};
    Bilingue eventos{"Eventos: {}", "Events: {}"};
    // Takes the log's path and then the number of loaded events, in that order in both languages.
    Bilingue pregunta{"¿Borrar el historial local de telemetría?\n\nSe elimina el archivo {} con sus {} eventos; no se "
                      "puede deshacer.",
                      "Delete the local telemetry history?\n\nThe file {} goes with its {} events; this cannot be "
                      "undone."};
    Bilingue cancelar{"Cancelar", "Cancel"};
    Bilingue modo_offline{"100% Local Offline", "100% Local Offline"};
    Bilingue modo_local{"Local (Red disponible)", "Local (network available)"};
    Bilingue modo_red{"Local + Red LAN", "Local + LAN network"};
    Bilingue red_activada{"Telemetría Local + Red activada.", "Local + Network Telemetry on."};
    Bilingue red_restringida{"Telemetría restringida a solo catálogo local.", "Telemetry kept to the local catalogue only."};
};
constexpr TextosTelemetria kTextosTel{};
using vistas::con_valores;

// Draws four cards of equal columns in one row. The figures come from the summary that
// mostrar_seccion_telemetria computed for this frame; the mode comes from the two network
// switches.
void tarjetas_indicadores(const EntradaVistaTelemetria& e, const velto::ResumenTelemetriaLocal& resumen,
                          const velto::PaletaSuite& paleta) {
    const bool en = e.ingles;
    // The first entry of the ranking is shown as the most used module, so this relies on the
    // ranking being sorted from most to least. The empty check comes first because front() on an
    // empty list is undefined.
    const std::string mas_usado = resumen.ranking.empty()
                                      ? std::string(kTextosTel.sin_lanzamientos(en))
                                      : fmt::format("{} ({})", resumen.ranking.front().first, resumen.ranking.front().second);
    const ModoTelemetria modo = modo_telemetria(e.funciones_red_activas, e.telemetria_red_activa, paleta, en);
    struct Indicador {
        std::string_view titulo;
        std::string valor;
        float tam;
        velto::ColorRgba color;
    };
    // The values own their text because they are formatted here, while the titles only point at
    // the fixed labels.
    const std::array<Indicador, 4> indicadores = {{
        {kTextosTel.eventos_crashes(en), con_valores(kTextosTel.cuenta_fallos(en), resumen.total_eventos, resumen.fallos),
         18.0f, vistas::kVioleta},
        {kTextosTel.sesiones(en), fmt::format("{}", resumen.sesiones_centro), 22.0f, paleta.acento},
        {kTextosTel.mas_usado(en), mas_usado, 15.0f, paleta.verde},
        {kTextosTel.modo(en), std::string(modo.etiqueta), 15.0f, modo.color},
    }};
    const float espacio_x = ImGui::GetStyle().ItemSpacing.x;
    // Four columns with three gaps between them: 1000 pixels with a spacing of 8 gives (1000 - 24)
    // / 4 = 244, and a card 224 wide. Below a column of 140 the card stays at 120.
    const float columna = (ImGui::GetContentRegionAvail().x - 3.0f * espacio_x) / 4.0f;
    const float ancho = std::max(columna - 20.0f, 120.0f);
    for (std::size_t i = 0; i < indicadores.size(); ++i) {
        if (i > 0) ImGui::SameLine(0.0f, espacio_x);
        // The group makes the card one item, so the SameLine of the next turn places the following
        // card beside it.
        ImGui::BeginGroup();
        velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ancho, 64.0f));
        texto_estilo(indicadores[i].titulo, 10.5f, EstiloFuente::Normal, paleta.texto_suave, false);
        texto_estilo(indicadores[i].valor, indicadores[i].tam, EstiloFuente::Negrita, indicadores[i].color, false);
        velto::terminar_marco();
        ImGui::EndGroup();
        // The columns are equal whatever the card's own width.
        if (i + 1 < indicadores.size()) {
            ImGui::SameLine(0.0f, 0.0f);
            // Fills the rest of the column with an empty item, 20 pixels in the usual case. In a
            // narrow window the card can be wider than its column, and the max keeps the filler
            // from going negative.
            ImGui::Dummy(ImVec2(std::max(0.0f, columna - ancho), 0.0f));
        }
    }
}

// A small card around one text, made from the normal card frame with tighter margins. The side
// margin of 8 is also counted, twice, in the width tarjeta_local reckons for each chip, so the two
// must change together.
void chip(std::string_view texto, const velto::PaletaSuite& paleta) {
    velto::MarcoTarjeta m = velto::marco_tarjeta(paleta);
    m.relleno = paleta.fondo_control;
    m.radio = 4.0f;
    m.margen_interior = 8.0f;
    m.margen_vertical = 3.0f;
    velto::comenzar_marco(m);
    texto_estilo(texto, 11.5f, EstiloFuente::Normal, paleta.texto, false);
    velto::terminar_marco();
}

// Draws one event on a single line. It must not wrap or grow, because tarjeta_local gives the
// clipper one fixed height for all rows.
void fila_evento(const velto::EventoTelemetria& ev, const velto::PaletaSuite& paleta) {
    texto_estilo(ev.timestamp_utc, 11.0f, EstiloFuente::Mono, paleta.texto_suave, false);
    ImGui::SameLine();
    texto_estilo(fmt::format("[{}]", ev.modulo), 11.5f, EstiloFuente::Normal, vistas::kVioleta, false);
    ImGui::SameLine();
    texto_estilo(ev.accion, 11.5f, EstiloFuente::Normal, paleta.texto, false);
    if (!ev.detalle.empty()) {
        ImGui::SameLine();
        // A long detail ends in "…" short of the row's end, where the "LAN" mark still
        // shows; the whole detail is in its tooltip.
        const float marca = ev.sincronizado_red ? velto::medir_texto("LAN", 11.5f, EstiloFuente::Negrita).x +
                                                      ImGui::GetStyle().ItemSpacing.x
                                                : 0.0f;
        const std::string detalle = fmt::format("— {}", ev.detalle);
        // Room is left for the "LAN" mark: with 300 pixels available and a mark of 30, the detail
        // gets 270. It never gets less than 40, even if the mark is then pushed out.
        const std::string visible =
            velto::cortar_texto_a_ancho(detalle, std::max(ImGui::GetContentRegionAvail().x - marca, 40.0f), 11.5f);
        texto_estilo(visible, 11.5f, EstiloFuente::Normal, paleta.texto_suave, false);
        if (visible.size() != detalle.size() && ImGui::IsItemHovered()) {
            ImGui::BeginTooltip();
            // Printed as plain text by its start and end, so a percent sign in a detail is not
            // taken for a format.
            ImGui::TextUnformatted(ev.detalle.data(), ev.detalle.data() + ev.detalle.size());
            ImGui::EndTooltip();
        }
    }
    if (ev.sincronizado_red) {
        ImGui::SameLine();
        texto_estilo("LAN", 11.5f, EstiloFuente::Negrita, paleta.acento, false);
    }
}

// Draws the local card from top to bottom: title and buttons, the log's path, use by program, the
// module filter and the events. It changes nothing itself; each click is noted in p for the
// caller.
void tarjeta_local(const EntradaVistaTelemetria& e, const velto::ResumenTelemetriaLocal& resumen,
                   const velto::PaletaSuite& paleta, SolicitudesTelemetria& p) {
    const bool en = e.ingles;
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    const float izquierda = ImGui::GetCursorScreenPos().x;
    const float derecha = izquierda + ImGui::GetContentRegionAvail().x - 28.0f;
    const float y = ImGui::GetCursorScreenPos().y;
    // Lowers the title by the frame padding so its text lines up with the text on the buttons
    // beside it.
    ImGui::AlignTextToFramePadding();
    texto_estilo(kTextosTel.catalogo_local(en), 14.5f, EstiloFuente::Negrita, paleta.texto, false);
    velto::DesdeLaDerecha fila(derecha, y);
    // ImGui takes the button's identity from "###" on, so it stays the same button when the count
    // in its label changes.
    const std::string crashes = fmt::format("Crashes ({})###crashes", e.num_crashes);
    fila.siguiente(vistas::ancho_boton(crashes.c_str()));
    if (ImGui::Button(crashes.c_str())) p.abrir_crashes = true;
    // The label goes through "%s" because SetTooltip expects a format string.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", kTextosTel.ayuda_crashes(en));
    fila.siguiente(vistas::ancho_boton(kTextosTel.limpiar(en)));
    // Deletes nothing: it only notes the wish. The question is drawn when the caller passes
    // preguntar_limpiar, and its answer comes back in respuesta_limpiar.
    if (ImGui::Button(kTextosTel.limpiar(en))) p.limpiar_historial = true;
    fila.siguiente(vistas::ancho_boton(kTextosTel.exportar(en)));
    if (ImGui::Button(kTextosTel.exportar(en))) p.exportar_csv = true;
    fila.siguiente(vistas::ancho_boton(kTextosTel.recargar(en)));
    if (ImGui::Button(kTextosTel.recargar(en))) p.recargar = true;
    // Below the taller of title and buttons.
    ImGui::SetCursorScreenPos(ImVec2(izquierda, y));
    ImGui::Dummy(ImVec2(0.0f, ImGui::GetFrameHeight()));

    texto_estilo(con_valores(kTextosTel.archivo_local(en), e.ruta_log), 11.0f, EstiloFuente::Normal, paleta.texto_suave, true);
    espacio(6.0f);

    if (!resumen.ranking.empty()) {
        texto_estilo(kTextosTel.uso_acumulado(en), 11.5f, EstiloFuente::Normal, paleta.texto_suave, false);
        // Right limit in window coordinates, the same system GetCursorPosX uses, so the two can be
        // compared below.
        const float limite = ImGui::GetWindowContentRegionMax().x;
        for (const auto& [modulo, cuenta] : resumen.ranking) {
            const std::string texto = fmt::format("{}: {}", modulo, cuenta);
            // Text width plus the chip's margin of 8 on both sides, known before drawing so the
            // chip can still be moved to the next line.
            const float ancho = velto::medir_texto(texto, 11.5f).x + 16.0f;
            ImGui::SameLine();
            // SameLine has already placed the cursor after the previous item; NewLine undoes that
            // when the chip would not fit. With a limit of 600, a cursor at 540 and a chip of 90,
            // 630 is too far and the chip starts a new line.
            if (ImGui::GetCursorPosX() + ancho > limite) ImGui::NewLine();
            chip(texto, paleta);
        }
        espacio(6.0f);
    }

    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(kTextosTel.filtrar(en));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(190.0f);
    const std::string_view cara = e.filtro_modulo.empty() ? std::string_view(kTextosTel.todos(en)) : e.filtro_modulo;
    if (velto::combo_entero("##marvo_filtro_tel_mod", cara)) {
        if (velto::seleccionable_entero("Todos", kTextosTel.todos(en), e.filtro_modulo.empty())) p.filtro_modulo = std::string();
        for (const std::string_view m : kModulos) {
            if (velto::seleccionable_entero(m.data(), m, e.filtro_modulo == m)) p.filtro_modulo = std::string(m);
        }
        // Reached only when the combo is open, as ImGui requires of EndCombo.
        ImGui::EndCombo();
    }
    espacio(6.0f);

    // Positions in e.eventos rather than copies of the events, worked out again each frame, so
    // they cannot outlive a reloaded list.
    const std::vector<std::size_t> visibles = eventos_visibles(e.eventos, e.filtro_modulo);
    if (visibles.empty()) {
        texto_estilo(kTextosTel.sin_eventos(en), 13.0f, EstiloFuente::Normal,
                     paleta.texto_suave, true);
    } else {
        // Must equal what one fila_evento advances: a text line at 11.5 plus the item spacing. If
        // that row's font size grows, this has to follow, or the clipper's positions drift from
        // the rows.
        const float alto_fila = velto::medir_texto("Ag", 11.5f).y + ImGui::GetStyle().ItemSpacing.y;
        // The list is as high as its rows up to 210 pixels and scrolls beyond that: with rows of
        // 20, five events take 108 while fifty would take 1008 and are held at 210.
        const float alto = std::min(210.0f, static_cast<float>(visibles.size()) * alto_fila + 8.0f);
        ImGui::BeginChild("eventos_telemetria", ImVec2(ImGui::GetContentRegionAvail().x - 28.0f, alto), false);
        ImGuiListClipper recorte;
        // Passing the row height spares the clipper from measuring the first row. It then hands
        // back the range in view, so a long list costs only its visible lines.
        recorte.Begin(static_cast<int>(visibles.size()), alto_fila);
        while (recorte.Step()) {
            for (int i = recorte.DisplayStart; i < recorte.DisplayEnd; ++i)
                fila_evento(e.eventos[visibles[static_cast<std::size_t>(i)]], paleta);
        }
        ImGui::EndChild();
    }
    velto::terminar_marco();
}

// Draws the network card in one of two forms. With the network functions off it explains why and
// offers the way to the settings; with them on it shows the switch, the two server actions and the
// last answers received.
void tarjeta_red(const EntradaVistaTelemetria& e, const velto::PaletaSuite& paleta, SolicitudesTelemetria& p) {
    const bool en = e.ingles;
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    texto_estilo(kTextosTel.red(en), 14.5f, EstiloFuente::Negrita, paleta.acento, false);
    if (!e.funciones_red_activas) {
        ImGui::SameLine();
        texto_estilo(kTextosTel.desactivada(en), 12.0f, EstiloFuente::Normal, paleta.texto_suave, false);
    }
    espacio(6.0f);
    if (!e.funciones_red_activas) {
        texto_estilo(kTextosTel.aviso_offline(en), 12.0f, EstiloFuente::Normal, paleta.texto_suave, true);
        espacio(6.0f);
        if (ImGui::Button(kTextosTel.ir_configuracion(en))) p.ir_configuracion = true;
        // This early exit has to close the card itself, since comenzar_marco was already called.
        velto::terminar_marco();
        return;
    }
    // A copy, because Checkbox writes to its argument and the input is read-only. The request is
    // set only in the frame of a click; what is shown next follows the caller's input again.
    bool activa = e.telemetria_red_activa;
    if (ImGui::Checkbox(kTextosTel.enviar_eventos(en), &activa))
        p.telemetria_red = activa;
    espacio(6.0f);
    const std::string servidor = velto::normalizar_url_servidor(e.servidor_red_url);
    const bool usable = velto::es_url_http(servidor);
    // Without a valid http address both buttons are greyed out and cannot be pressed, and the hint
    // beside them says what to set. EndDisabled runs in either case, so the pair stays balanced.
    ImGui::BeginDisabled(!usable);
    if (ImGui::Button(kTextosTel.actualizar_equipos(en))) p.actualizar_equipos = true;
    ImGui::SameLine();
    if (ImGui::Button(kTextosTel.enviar_pulso(en))) p.enviar_pulso = true;
    ImGui::EndDisabled();
    if (!usable) {
        ImGui::SameLine();
        ImGui::AlignTextToFramePadding();
        texto_estilo(kTextosTel.configura_url(en), 11.5f, EstiloFuente::Normal, paleta.ambar, false);
    }
    // Null means there is no heartbeat result to show. Otherwise the server's message is drawn in
    // green, or the error text in amber.
    if (e.ultimo_pulso != nullptr) {
        espacio(4.0f);
        const bool exito = e.ultimo_pulso->has_value();
        texto_estilo(exito ? **e.ultimo_pulso : e.ultimo_pulso->error(), 13.0f, EstiloFuente::Normal,
                     exito ? paleta.verde : paleta.ambar, true);
    }
    // As with the heartbeat, null draws nothing and a failed query shows its error; the totals,
    // the ranking and the computers need a value.
    if (e.resumen_red != nullptr) {
        espacio(8.0f);
        if (!e.resumen_red->has_value()) {
            texto_estilo(e.resumen_red->error(), 13.0f, EstiloFuente::Normal, paleta.ambar, true);
        } else {
            const velto::ResumenTelemetriaRed& r = **e.resumen_red;
            texto_estilo(con_valores(kTextosTel.totales(en), r.total_equipos, r.total_eventos_red),
                         13.0f, EstiloFuente::Negrita, paleta.texto, true);
            if (!r.modulos_mas_usados.empty()) {
                espacio(4.0f);
                texto_estilo(kTextosTel.uso_global(en), 11.5f, EstiloFuente::Normal, paleta.texto_suave, false);
                for (const auto& [modulo, cuenta] : r.modulos_mas_usados) {
                    ImGui::SameLine();
                    texto_estilo(fmt::format("{}: {}  •", modulo, cuenta), 13.0f, EstiloFuente::Normal, paleta.texto,
                                 false);
                }
            }
            espacio(6.0f);
            // One line per computer, in the order of the summary: name, Suite version, last
            // module, events and last contact. SameLine comes between the fields but not after the
            // last, so the next computer starts a new line.
            for (const velto::EquipoTelemetriaRed& eq : r.equipos) {
                texto_estilo(eq.equipo, 13.0f, EstiloFuente::Normal, paleta.texto, false);
                ImGui::SameLine();
                texto_estilo(vistas::con_v(eq.version_suite), 13.0f, EstiloFuente::Normal, paleta.texto, false);
                ImGui::SameLine();
                texto_estilo(con_valores(kTextosTel.ultimo(en), eq.ultimo_modulo), 13.0f, EstiloFuente::Normal, paleta.texto,
                             false);
                ImGui::SameLine();
                texto_estilo(con_valores(kTextosTel.eventos(en), eq.eventos), 13.0f, EstiloFuente::Normal, paleta.texto, false);
                ImGui::SameLine();
                texto_estilo(eq.ultimo_contacto, 13.0f, EstiloFuente::Normal, paleta.texto_suave, false);
            }
        }
    }
    velto::terminar_marco();
}

// The question before the local log is deleted: the answer, once given ("Cancelar" or
// Escape keep it).
std::optional<bool> confirmar_limpiar(const EntradaVistaTelemetria& e, const velto::PaletaSuite& paleta) {
    const bool en = e.ingles;
    // Counts all loaded events, not those left by the module filter, because the whole file is
    // deleted.
    const std::string texto = con_valores(kTextosTel.pregunta(en), e.ruta_log, e.eventos.size());
    // The order matters: the answer comes back as an index, and position 0 is read below as the
    // consent to delete.
    const std::array<const char*, 2> botones = {kTextosTel.limpiar(en), kTextosTel.cancelar(en)};
    // The part from "###" on fixes the dialog's identity, so its visible title can change with the
    // language.
    const std::string titulo = std::string(kTextosTel.limpiar(en)) + "###marvo_limpiar_historial";
    const std::optional<std::size_t> r =
        velto::pregunta_modal(titulo.c_str(), velto::parte_visible(texto, 13.0f), botones, 1, paleta);
    // Three outcomes: nothing while the question is still open, true to delete and false to keep.
    // The caller must not take the empty one for a refusal.
    if (!r) return std::nullopt;
    return *r == 0;
}

}  // namespace

// The span points at a constant array that lives as long as the program, so callers may keep it.
std::span<const std::string_view> modulos_filtro_telemetria() { return kModulos; }

// The general switch is checked first and wins: with the network functions off the mode is offline
// even if network telemetry is still ticked.
ModoTelemetria modo_telemetria(bool funciones, bool telemetria, const velto::PaletaSuite& paleta, bool ingles) {
    if (!funciones) return {kTextosTel.modo_offline(ingles), paleta.verde};
    if (!telemetria) return {kTextosTel.modo_local(ingles), paleta.ambar};
    return {kTextosTel.modo_red(ingles), paleta.acento};
}

// Collects the positions of matching events in list order and stops at kMaxFilasTelemetria, so the
// matches nearest the start are the ones kept. For events of Tabro, Vanta and Tabro, the filter
// "Velto Tabro" gives {0, 2}. An empty filter accepts all; an empty list gives an empty result.
std::vector<std::size_t> eventos_visibles(std::span<const velto::EventoTelemetria> eventos, std::string_view filtro) {
    std::vector<std::size_t> r;
    for (std::size_t i = 0; i < eventos.size() && r.size() < kMaxFilasTelemetria; ++i) {
        if (filtro.empty() || eventos[i].modulo == filtro) r.push_back(i);
    }
    return r;
}

std::string_view texto_cambio_telemetria_red(bool activa, bool ingles) {
    return activa ? kTextosTel.red_activada(ingles) : kTextosTel.red_restringida(ingles);
}

// Draws the section and returns the frame's requests; the input is not modified. One summary is
// computed per frame and handed to both the indicators and the local card, so their figures agree.
SolicitudesTelemetria mostrar_seccion_telemetria(const EntradaVistaTelemetria& e, const velto::PaletaSuite& paleta) {
    SolicitudesTelemetria p;
    ImGui::PushID("vista_telemetria");
    vistas::titulo_seccion(kTextosTel.titulo(e.ingles), kTextosTel.subtitulo(e.ingles), paleta);
    espacio(10.0f);
    // Recomputed every frame from the loaded list (at most 1,500 events).
    const velto::ResumenTelemetriaLocal resumen = velto::resumir_telemetria_local(e.eventos);
    tarjetas_indicadores(e, resumen, paleta);
    espacio(10.0f);
    // The indicators were drawn before this child window, so they stay in place while the two
    // cards below scroll.
    ImGui::BeginChild("telemetria_desplazable", ImVec2(0.0f, 0.0f), false);
    tarjeta_local(e, resumen, paleta, p);
    espacio(12.0f);
    tarjeta_red(e, paleta, p);
    ImGui::EndChild();
    ImGui::PopID();
    // Drawn after the child and the section's ID are closed, so the dialog belongs to neither. The
    // answer stays unset until a button or Escape gives one, and the caller decides how long to
    // keep asking.
    if (e.preguntar_limpiar) p.respuesta_limpiar = confirmar_limpiar(e, paleta);
    return p;
}

}  // namespace marvo
