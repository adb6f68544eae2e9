// The settings section: look and language, the control centre's own options, template
// folders, the network and telemetry, and the update source. Its fields edit the
// configuration in place; the record then has each change written, key by key, to the
// shared configuration, in the same frame.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "tabro_core/texto.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace marvo_ui {

namespace {

using velto::EstiloFuente;

// The suite card's inner margin: the fields stop there, inside the card.
constexpr float kMargenTarjeta = 14.0f;

// A plain button's width with that label, and the spacing before it.
float ancho_boton_ajuste(const char* etiqueta) {
    // The spacing counted is the gap SameLine puts before the button. A text 100 wide with a
    // padding of 4 and a spacing of 8 gives 116.
    const ImGuiStyle& s = ImGui::GetStyle();
    return ImGui::CalcTextSize(etiqueta, nullptr, true).x + 2.0f * s.FramePadding.x + s.ItemSpacing.x;
}

void titulo_tarjeta(const char* texto, const velto::PaletaSuite& paleta) {
    velto::texto_estilo(texto, 13.5f, EstiloFuente::Negrita, kAcentoMarvo);
    ImGui::Dummy(ImVec2(0.0f, 2.0f));
    (void)paleta;
}

// The width left for a field that ends at the card's inner edge, `reserva` short of it.
float ancho_hasta_borde(float reserva = 0.0f) {
    // Never under 200, so in a narrow card the field passes the margin instead of vanishing: 250
    // available less 14 and a reserve of 120 leaves 116, raised to 200.
    return std::max(200.0f, ImGui::GetContentRegionAvail().x - kMargenTarjeta - reserva);
}

// A text setting saved when its field is left after an edit, trimmed; true then.
bool campo_texto(const char* etiqueta, const char* id, std::string& valor, const char* pista) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(etiqueta);
    // Fields start at x 260 in every labelled row of the section, which lines them up across the
    // cards.
    ImGui::SameLine(260.0f);
    ImGui::SetNextItemWidth(ancho_hasta_borde());
    ImGui::InputTextWithHint(id, pista, &valor);
    // True only in the frame the field loses focus after a change, so typing does not ask for a
    // save at each key. Until then `valor` already holds the unfinished text.
    if (!ImGui::IsItemDeactivatedAfterEdit()) return false;
    valor = std::string(tabro::recortar(valor));
    return true;
}

// Two layers: an empty optional means there is no result and draws nothing; otherwise the inner
// value is the message, in green, or the error, in amber.
void resultado(const std::optional<velto::ResultadoMensajeRed>& r, const velto::PaletaSuite& paleta) {
    if (!r) return;
    velto::texto_estilo(r->has_value() ? **r : r->error(), 12.0f, EstiloFuente::Normal,
                        r->has_value() ? paleta.verde : paleta.ambar);
}

}  // namespace

// Handles its settings in three ways. Most are written straight into the configuration and raise
// guardar; the language is only requested; the server and the update source are typed into texts
// of the state, and buttons raise their own requests. Nothing is saved or sent here.
SolicitudesConfiguracion seccion_configuracion(AppCentro& app, const velto::PaletaSuite& paleta) {
    SolicitudesConfiguracion solicitudes;
    const auto casilla = [&solicitudes](const char* etiqueta, bool& valor) {
        if (ImGui::Checkbox(etiqueta, &valor)) solicitudes.guardar = true;
    };
    // Passes on whether the edit ended, so that a caller can add a request of its own to the save.
    const auto campo = [&solicitudes](const char* etiqueta, const char* id, std::string& valor, const char* pista) {
        if (!campo_texto(etiqueta, id, valor, pista)) return false;
        solicitudes.guardar = true;
        return true;
    };
    encabezado_seccion(app.tr("Configuración", "Settings"),
                       app.tr("Preferencias compartidas por todos los programas de la suite.",
                              "Preferences shared by every program of the suite."),
                       paleta);
    // The result is not tested because EndChild must be called whether or not the child is
    // visible.
    ImGui::BeginChild("##marvo_configuracion");
    velto::ConfigUsuario& c = *app.config;
    // Read once, before the first card opens, so that the cards share one width.
    const float ancho = ImGui::GetContentRegionAvail().x;

    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ancho, 0.0f));
    titulo_tarjeta(app.tr("Apariencia e idioma", "Look & language"), paleta);
    // The radio buttons work on an int, rebuilt from the configuration each frame; anything other
    // than Claro counts as dark.
    int tema = c.tema == velto::TemaSuite::Claro ? 1 : 0;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(app.tr("Tema", "Theme"));
    ImGui::SameLine(260.0f);
    const bool oscuro = ImGui::RadioButton(app.tr("Oscuro", "Dark"), &tema, 0);
    ImGui::SameLine();
    const bool claro = ImGui::RadioButton(app.tr("Claro", "Light"), &tema, 1);
    // A radio button reports each click, so choosing the current theme again also asks for a save.
    if (oscuro || claro) {
        c.tema = tema == 1 ? velto::TemaSuite::Claro : velto::TemaSuite::Oscuro;
        solicitudes.guardar = true;
    }
    int idioma = c.idioma == velto::Idioma::Ingles ? 1 : 0;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(app.tr("Idioma", "Language"));
    ImGui::SameLine(260.0f);
    const bool es = ImGui::RadioButton("Español", &idioma, 0);
    ImGui::SameLine();
    const bool en = ImGui::RadioButton("English", &idioma, 1);
    // Unlike the theme, c.idioma is not touched: the caller gets the language chosen, and the
    // buttons are set from the configuration again in the next frame.
    if (es || en) solicitudes.idioma = idioma == 1 ? velto::Idioma::Ingles : velto::Idioma::Espanol;
    velto::terminar_marco();
    ImGui::Dummy(ImVec2(0.0f, 8.0f));

    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ancho, 0.0f));
    titulo_tarjeta(app.tr("Centro de control", "Control centre"), paleta);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(app.tr("Sección inicial", "Start section"));
    ImGui::SameLine(260.0f);
    ImGui::SetNextItemWidth(220.0f);
    // The setting keeps the name given by nombre_seccion, which takes no language, rather than the
    // label shown. Changing the language therefore leaves the stored choice valid.
    const Seccion inicial = seccion_por_nombre(c.marvo_vista_inicial);
    // The body runs only while the list is open, and EndCombo belongs to that case alone.
    if (velto::combo_entero("##marvo_vista_inicial", etiqueta_seccion(app, inicial))) {
        for (std::size_t i = 0; i < kNumSecciones; ++i) {
            const Seccion s = static_cast<Seccion>(i);
            // The items share the id "##s", so the index has to tell them apart.
            ImGui::PushID(static_cast<int>(i));
            if (velto::seleccionable_entero("##s", etiqueta_seccion(app, s), s == inicial)) {
                c.marvo_vista_inicial = std::string(nombre_seccion(s));
                solicitudes.guardar = true;
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    casilla(app.tr("Cerrar Velto Marvo al abrir una aplicación", "Close Velto Marvo after opening an application"),
            c.marvo_cerrar_al_abrir_app);
    // Ending an edit here asks for a reload of the gallery as well as a save; the working copies
    // folder below asks for the save only.
    if (campo(app.tr("Carpeta de plantillas en red", "Shared templates folder"), "##carpeta_red",
              c.carpeta_plantillas_red, app.tr("/mnt/red/plantillas", "/mnt/share/templates"))) {
        solicitudes.recargar_galeria = true;
    }
    campo(app.tr("Carpeta de copias de trabajo", "Working copies folder"), "##carpeta_trabajos",
          c.carpeta_trabajos_plantillas, "~/Documents/Vudiv Velto/Trabajos");
    velto::terminar_marco();
    ImGui::Dummy(ImVec2(0.0f, 8.0f));

    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ancho, 0.0f));
    titulo_tarjeta(app.tr("Red y telemetría", "Network & telemetry"), paleta);
    casilla(app.tr("Funciones de red activas", "Network functions on"), c.funciones_red_activas);
    casilla(app.tr("Enviar telemetría al servidor LAN", "Send telemetry to the LAN server"), c.telemetria_red_activa);
    // The hint shows the name resolved for an empty setting. The temporary string lives until the
    // call ends, which is long enough for its c_str().
    campo(app.tr("Nombre del equipo", "Computer name"), "##nombre_equipo", c.nombre_equipo_telemetria,
          velto::resolver_nombre_equipo("").c_str());
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(app.tr("Servidor Velto LAN", "Velto LAN server"));
    ImGui::SameLine(260.0f);
    // Leaves room for the button on the same line, so the label measured must stay the same as the
    // button's.
    ImGui::SetNextItemWidth(ancho_hasta_borde(ancho_boton_ajuste(app.tr("Probar conexión", "Test connection"))));
    // Edits app.texto_servidor, not the configuration, and raises no save: a half-typed address
    // stays in the state.
    ImGui::InputTextWithHint("##servidor_red_url", app.tr("http://servidor:8080", "http://server:8080"), &app.texto_servidor);
    ImGui::SameLine();
    if (ImGui::Button(app.tr("Probar conexión", "Test connection"))) solicitudes.probar_conexion = true;
    resultado(app.ultima_prueba, paleta);
    velto::terminar_marco();
    ImGui::Dummy(ImVec2(0.0f, 8.0f));

    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ancho, 0.0f));
    titulo_tarjeta(app.tr("Actualizaciones", "Updates"), paleta);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(app.tr("Origen de actualizaciones", "Update source"));
    ImGui::SameLine(260.0f);
    ImGui::SetNextItemWidth(ancho_hasta_borde());
    // Also typed into the state without raising guardar. The buttons below set only their own
    // flags, so whoever handles them reads the text from app.texto_origen_actualizaciones.
    ImGui::InputTextWithHint("##origen_actualizaciones",
                             app.tr("Carpeta, version.json o http(s)://", "Folder, version.json or http(s)://"),
                             &app.texto_origen_actualizaciones);
    casilla(app.tr("Verificar al iniciar", "Check at start-up"), c.verificar_actualizaciones_al_inicio);
    if (ImGui::Button(app.tr("Guardar y verificar ahora", "Save & check now"))) solicitudes.verificar = true;
    ImGui::SameLine();
    if (ImGui::Button(app.tr("Exportar plantilla version.json...", "Export version.json template...")))
        solicitudes.exportar_manifiesto = true;
    // Refers to the last item, so it must stay directly after the export button.
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("%s", app.tr("Genera un archivo version.json listo para publicar en la carpeta compartida o "
                                       "servidor de Vudiv Velto",
                                       "Makes a version.json file ready to publish in the shared folder or on the Vudiv "
                                       "Velto server"));
    }
    ImGui::SameLine();
    if (ImGui::Button(app.tr("Usar servidor LAN como origen", "Use LAN server as source")))
        solicitudes.usar_servidor = true;
    velto::terminar_marco();
    ImGui::EndChild();
    return solicitudes;
}

}  // namespace marvo_ui
