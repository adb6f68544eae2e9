// The "JSON / APIs Locales" tab: the HTTP connector (or the offline notice), the JSON
// importer and the flattened preview. The fields are edited in place; the buttons and the
// changes the preview follows are recorded.
#include "ui/vistas.hpp"

#include "sulko_ui/solicitudes.hpp"
#include "tabro_core/texto.hpp"
#include "velto_ui_common/pregunta.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_servicios/lanzador.hpp"

#include <imgui_stdlib.h>

#include <fmt/format.h>

namespace sulko_ui {

namespace {

// Draws one of two layouts by funciones_red_activas. When it is off, only the notice and two
// buttons appear and the function returns early, so no request to query an API can be recorded.
// When it is on, the widgets write straight into app, while clicks that need work done go into s
// for the caller.
void seccion_api(AppSulko& app, const PaletaSulko& p, SolicitudesConector& s) {
    if (!app.config->funciones_red_activas) {
        ImGui::PushStyleColor(ImGuiCol_Text, a_imvec4(p.texto));
        ImGui::TextUnformatted("Modo Offline:");
        ImGui::PopStyleColor();
        ImGui::PushStyleColor(ImGuiCol_Text, a_imvec4(p.texto_suave));
        ImGui::PushTextWrapPos(0);
        ImGui::TextUnformatted(
            "El conector de APIs HTTP en red (Velto Sulko+) está desactivado para operar 100% sin conexión. Activa "
            "Funciones de Red en Velto Marvo -> Configuración cuando lo necesites.");
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
        // Neither button changes the configuration or opens anything here; each only sets its flag
        // in s.
        if (ImGui::Button("Recargar config")) s.recargar_configuracion = true;
        ImGui::SameLine();
        if (ImGui::Button("Abrir Velto Marvo -> Configuración")) s.abrir_marvo = true;
        return;
    }
    texto_color(color_sulko(), "Conector API HTTP / JSON — Velto Sulko+");
    seguir_en_linea(140);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Método:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(78);
    // The combo shows metodo_http as it stands, and a pick replaces it with exactly "GET" or
    // "POST". The comparison with "POST" further down, which shows the body editor, relies on that
    // spelling.
    if (ImGui::BeginCombo("##sulko_plus_metodo", app.metodo_http.c_str())) {
        for (const char* m : {"GET", "POST"})
            if (ImGui::Selectable(m, app.metodo_http == m)) app.metodo_http = m;
        ImGui::EndCombo();
    }
    seguir_en_linea(380);
    ImGui::TextUnformatted("URL:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(340);
    ImGui::InputTextWithHint("##url_api", "https://... o http://192.168.1.20:8088/api/catalogo", &app.url_api);
    // The shortcut appears only when the configured server is more than blanks. Clicking it
    // overwrites the typed URL with the normalised server address followed by "/api/catalogo"; it
    // sends nothing by itself.
    if (!tabro::recortar(app.config->servidor_red_url).empty()) {
        seguir_en_linea(130);
        if (ImGui::SmallButton("Usar Servidor LAN"))
            app.url_api = velto::normalizar_url_servidor(app.config->servidor_red_url) + "/api/catalogo";
    }
    seguir_en_linea(120);
    // While a request is running, the text takes the button's place, so a second query cannot be
    // recorded from here until the flag is cleared.
    if (app.peticion_http_en_curso) {
        ImGui::TextUnformatted("Consultando...");
    } else if (boton_acento("Consultar API", color_sulko())) {
        s.consultar_api = true;
    }
    ImGui::Dummy(ImVec2(0, 4));
    texto_color(p.texto_suave, "Cabecera opcional:");
    seguir_en_linea(150);
    // At least wide enough to show its whole hint.
    constexpr const char* kPistaCabecera = "Nombre (ej. Authorization)";
    ImGui::SetNextItemWidth(
        std::max(150.0f, ImGui::CalcTextSize(kPistaCabecera).x + 2.0f * ImGui::GetStyle().FramePadding.x + 2.0f));
    ImGui::InputTextWithHint("##cabecera_nombre", kPistaCabecera, &app.cabecera_nombre);
    seguir_en_linea(220);
    ImGui::SetNextItemWidth(220);
    // The value is often a secret: it is never shown in clear.
    ImGui::InputTextWithHint("##cabecera_valor", "Valor (ej. Bearer ...)", &app.cabecera_valor,
                             ImGuiInputTextFlags_Password);
    seguir_en_linea(170);
    ImGui::TextUnformatted("Timeout (s):");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(70);
    ImGui::DragScalar("##timeout", ImGuiDataType_U32, &app.timeout_segundos, 0.25f, nullptr, nullptr, "%u");
    // Clamped after the widget on every frame, because the drag itself is given no limits: a value
    // of 0 becomes 2 and 500 becomes 120.
    app.timeout_segundos = std::clamp<std::uint32_t>(app.timeout_segundos, 2, 120);
    // Only the editor is hidden for GET; cuerpo_http is left alone, so the body is still there on
    // switching back to POST.
    if (app.metodo_http == "POST") {
        ImGui::Dummy(ImVec2(0, 4));
        texto_color(p.texto_suave, "Cuerpo JSON (POST):");
        // The monospace font must be pushed before the height is computed, since GetTextLineHeight
        // measures the current font. With 17-pixel lines the box is 17 * 2 + 10 = 44 pixels high.
        ImGui::PushFont(fuente_mono());
        ImGui::InputTextMultiline("##cuerpo_http", &app.cuerpo_http,
                                  ImVec2(-1, ImGui::GetTextLineHeight() * 2 + 10));
        ImGui::PopFont();
    }
    if (app.respuesta_http) {
        ImGui::Dummy(ImVec2(0, 4));
        ImGui::PushStyleColor(ImGuiCol_Text, a_imvec4(app.respuesta_http->es_error ? p.ambar : p.verde));
        ImGui::PushTextWrapPos(0);
        // The reply is printed unformatted, so a percent sign in it is shown as text and not read
        // as a format specifier.
        ImGui::TextUnformatted(app.respuesta_http->texto.c_str());
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
    }
    // The dialog is drawn on each frame while the flag is set. enviar_credencial is written only
    // once an answer arrives: button 0 gives true and button 1 gives false, so the order of the
    // labels in botones decides what the answer means.
    if (app.confirmar_credencial_http) {
        const std::string texto =
            fmt::format("La cabecera '{}' viajará sin cifrar (http://) a otro equipo.", tabro::recortar(app.cabecera_nombre));
        const char* const botones[] = {"Enviar de todos modos", "Cancelar"};
        if (const auto r = velto::pregunta_modal("Enviar credencial sin cifrar", texto, botones, 1, p)) {
            s.enviar_credencial = *r == 0;
        }
    }
}

// Edits the JSON draft, the array path, the table name and the cleaning option in place, and
// records what must follow from them. No JSON is parsed here: path detection, the preview and the
// import are left to the caller through the flags in s.
void seccion_importador(AppSulko& app, const PaletaSulko& p, SolicitudesConector& s) {
    texto_color(p.texto, "Importador JSON / Respuestas API Locales");
    ImGui::SameLine();
    if (ImGui::Button("Cargar archivo .json / .jsonl...")) s.cargar_json = true;
    ImGui::SameLine();
    if (ImGui::Button("Autodetectar rutas")) s.refrescar_rutas = true;
    ImGui::Dummy(ImVec2(0, 6));
    ImGui::PushFont(fuente_mono());
    // The flag is raised on each frame in which the text changes, not once when editing ends. The
    // height is seven lines plus 10, capped at 175: 17-pixel lines give 129, while 24-pixel lines
    // would give 178 and are cut to 175.
    if (ImGui::InputTextMultiline("##borrador_json", &app.proyecto.borrador_json,
                                  ImVec2(-1, std::min(175.0f, ImGui::GetTextLineHeight() * 7 + 10))))
        s.json_editado = true;
    ImGui::PopFont();
    ImGui::Dummy(ImVec2(0, 6));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Ruta del arreglo:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(180);
    // An empty ruta_json stands for the automatic choice, both in the closed combo and in the
    // first entry, which clears the path instead of storing a label.
    if (velto::combo_entero("##combo_ruta_json_sulko", app.ruta_json.empty() ? "(Automática)" : app.ruta_json.c_str())) {
        if (ImGui::Selectable("(Automática / Objeto raíz)", app.ruta_json.empty())) {
            app.ruta_json.clear();
            s.actualizar_vista_previa = true;
        }
        for (std::size_t i = 0; i < app.rutas_json.size(); ++i) {
            // Every entry uses the same "ruta" identifier, so the index on the ID stack is what
            // keeps them apart, even when two paths have equal text.
            ImGui::PushID(static_cast<int>(i));
            if (velto::seleccionable_entero("ruta", app.rutas_json[i], app.ruta_json == app.rutas_json[i])) {
                app.ruta_json = app.rutas_json[i];
                s.actualizar_vista_previa = true;
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    ImGui::SameLine();
    ImGui::TextUnformatted("Tabla destino:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(140);
    ImGui::InputText("##nombre_tabla_json", &app.nombre_tabla_json);
    seguir_en_linea(380);
    if (ImGui::Checkbox("Limpieza automática", &app.limpieza_automatica)) s.actualizar_vista_previa = true;
    ImGui::SameLine();
    // Records the same request as "Autodetectar rutas", not the actualizar_vista_previa flag that
    // the path combo and the checkbox raise.
    if (ImGui::Button("Previsualizar")) s.refrescar_rutas = true;
    ImGui::SameLine();
    if (boton_acento("Importar a tabla SQL", color_sulko())) s.importar = true;
}

// Without a preview it shows a hint and returns, which is what makes the dereference below it
// valid. It records nothing, so it takes no request structure.
void seccion_vista_previa(AppSulko& app, const PaletaSulko& p) {
    if (!app.vista_previa_json) {
        texto_color(p.texto_suave, "Pega o carga un payload JSON arriba para previsualizar columnas aplanadas.");
        return;
    }
    const TablaDatos& t = *app.vista_previa_json;
    texto_color(p.verde,
                fmt::format("Vista previa aplanada: {} filas • {} columnas", t.filas.size(), t.encabezados.size())
                    .c_str());
    ImGui::Dummy(ImVec2(0, 6));
    mostrar_tabla_datos(app, t, "sulko_tabla_preview_json", app.vista_previa, p, false);
}

}  // namespace

// Stacks three cards that share one frame style and gathers the requests of the first two. Since
// clicks are only recorded, the preview card still shows the data from before this frame's clicks.
SolicitudesConector dibujar_conector(AppSulko& app, const PaletaSulko& p) {
    SolicitudesConector s;
    const velto::MarcoTarjeta marco = velto::marco_tarjeta(p);
    {
        // The inner braces destroy each card object before the spacer that follows, so the spacer
        // is submitted between cards. The last card lives until the function returns.
        ContenidoTarjeta tarjeta(marco);
        seccion_api(app, p, s);
    }
    ImGui::Dummy(ImVec2(0, 8));
    {
        ContenidoTarjeta tarjeta(marco);
        seccion_importador(app, p, s);
    }
    ImGui::Dummy(ImVec2(0, 8));
    ContenidoTarjeta tarjeta(marco);
    seccion_vista_previa(app, p);
    return s;
}

}  // namespace sulko_ui
