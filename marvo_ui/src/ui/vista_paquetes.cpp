// The packages section: header, location card, programs card, resources card and the
// outcome of the last action.
#include "ui/vista_paquetes.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "ui/comun.hpp"
#include "ui/miniaturas.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"

namespace marvo {
namespace {

using vistas::Bilingue;
using velto::EstiloFuente;

// The labels of the section. Where the suite does something else here than on Windows
// (folders written with "/", the desktop's menus and file types instead of the registry),
// the text says what really happens, in the same sentence form.
struct TextosPanel {
    // Each text is a pair chosen by calling it with the language flag. Where a text has {} marks,
    // both languages need the same number in the same order, because one call fills either of
    // them.
    Bilingue titulo{"Paquetes e Instalación Modular — Suite Velto", "Packages & Modular Setup — Suite Velto"};
    Bilingue subtitulo{
        "Agrega o retira programas, manuales (docs/) y ejemplos (ejemplos/) después de instalar, 100% sin conexión.",
        "Add or remove applications, manuals (docs/) & examples (ejemplos/) after setup, 100% offline."};
    Bilingue asistente{"Asistente (accesos directos y tipos de archivo)", "Wizard (shortcuts & file types)"};
    Bilingue ayuda_asistente{
        "Abre velto_uninstall o velto_colvo en modo --modificar (menú de aplicaciones, escritorio y tipos de archivo)",
        "Opens velto_uninstall or velto_colvo in --modificar mode (applications menu, desktop & file types)"};
    Bilingue sin_instalacion{"Esta carpeta no es una instalación de Suite Velto: el asistente solo modifica una instalación.",
                             "This folder is not a Suite Velto installation: the wizard only modifies an installation."};
    Bilingue refrescar{"Refrescar estado", "Refresh status"};
    Bilingue ubicacion{"Ubicación actual y carpeta origen de paquetes", "Current location & package source folder"};
    Bilingue carpeta_instalada{"Carpeta instalada:", "Installed folder:"};
    Bilingue origen{"Origen del paquete (bin/ o ZIP descomprimido):", "Package source (bin/ or unzipped folder):"};
    Bilingue elegir{"Elegir carpeta...", "Browse folder..."};
    Bilingue titulo_selector{"Elegir carpeta del paquete Suite Velto (bin/ o ZIP)",
                             "Select Suite Velto package folder (bin/ or unzipped)"};
    // Only the count found is filled in; the 9 is plain text here and in the two labels below that
    // repeat it, matching the grid of three by three cards in tarjeta_programas.
    Bilingue disponibles{"{}/9 ejecutables disponibles en origen", "{}/9 executables available in source"};
    Bilingue sin_ejecutables{"Sin ejecutables en origen (necesario para agregar nuevos módulos)",
                             "No binaries in source (needed to add new apps)"};
    Bilingue programas{"Programas de la Suite ({}/9 instalados)", "Suite Applications ({}/9 installed)"};
    Bilingue completa{"Marcar Suite Completa (9 + recursos)", "Select Complete Suite (9 + resources)"};
    Bilingue restablecer{"Restablecer", "Reset"};
    Bilingue instalado{"Instalado", "Installed"};
    Bilingue no_instalado{"No instalado", "Not installed"};
    Bilingue en_ejecucion{"Velto Marvo está en ejecución; usa Desinstalar Suite Velto para retirarlo",
                          "Velto Marvo is currently running; use Suite Velto Uninstaller to remove it"};
    Bilingue recursos{"Manuales y Recursos Complementarios", "Manuals & Complementary Resources"};
    Bilingue docs{"Manuales de usuario (docs/)", "User manuals (docs/)"};
    Bilingue ejemplos{"Archivos de ejemplo (ejemplos/)", "Sample files (ejemplos/)"};
    Bilingue plantillas_presente{"plantillas/ presente", "plantillas/ present"};
    Bilingue plantillas_pendiente{"plantillas/ pendiente", "plantillas/ pending"};
    Bilingue aplicar{"Aplicar cambios ahora", "Apply changes now"};
    // The first mark takes the programs and resources to install and the second those to remove: 2
    // and 1 read as +2 and -1.
    Bilingue pendientes{"Cambios pendientes: +{} a instalar, -{} a retirar", "Pending changes: +{} to install, -{} to remove"};
    Bilingue sin_pendientes{"Sin cambios pendientes en la selección actual.", "No pending changes in current selection."};
    Bilingue pista{"Ej. ~/Descargas/Suite_Velto_Portable", "E.g. ~/Downloads/Suite_Velto_Portable"};
};
constexpr TextosPanel kTextos{};

// Searches again only when the text changed, an action ran or the result is a second old.
void actualizar_fuentes(const EstadoPaquetes& estado, EstadoVistaPaquetes& vista, const EntradaVistaPaquetes& entrada) {
    // Spaces at either end are ignored, so typing one there does not start another search.
    const std::string_view texto = tabro::recortar(estado.texto_origen);
    // The result is kept while it is valid, was found for this text and is recent. The last test
    // covers a clock that went back: with a search at 100 and a present time of 40 the age is -60,
    // which would otherwise pass as recent until the clock caught up.
    if (vista.valido && vista.texto_buscado == texto && entrada.ahora - vista.instante < EstadoVistaPaquetes::kVigencia &&
        entrada.ahora >= vista.instante)
        return;
    // The real environment is read only when the caller gives none. The local object also has to
    // outlive the reference below, which is why it is declared separately.
    const EntornoPaquetes actual = entrada.entorno == nullptr ? EntornoPaquetes::actual() : EntornoPaquetes{};
    const EntornoPaquetes& entorno = entrada.entorno == nullptr ? actual : *entrada.entorno;
    std::optional<std::string_view> preferida;
    // An empty field leaves the preference unset, so the search is told there is none instead of
    // receiving an empty path.
    if (!texto.empty()) preferida = texto;
    vista.fuentes = buscar_fuentes_paquete(preferida, estado.carpeta_instalada, entorno);
    // No program folder counts as zero, which is what makes tarjeta_ubicacion show its amber
    // warning.
    vista.ejecutables = vista.fuentes.binarios ? contar_modulos_en_carpeta(*vista.fuentes.binarios) : 0;
    // Stored as a copy, since the view points into the field's text and the user may edit that
    // before the next comparison.
    vista.texto_buscado = std::string(texto);
    vista.instante = entrada.ahora;
    vista.valido = true;
}

// Shows the result that actualizar_fuentes left in vista earlier in the frame. Text typed into the
// field here is therefore searched for in the next frame, and the folder button only records a
// request.
void tarjeta_ubicacion(EstadoPaquetes& estado, const EstadoVistaPaquetes& vista, const EntradaVistaPaquetes& e,
                       const velto::PaletaSuite& paleta, SolicitudesPaquetes& p) {
    const bool en = e.ingles;
    const velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    velto::comenzar_marco(marco, ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    // The card's inner right edge: what passes it would widen the card past the section.
    const float limite = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x - marco.margen_interior;
    velto::texto_estilo(kTextos.ubicacion(en), 13.5f, EstiloFuente::Negrita, vistas::kVioleta, false);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    velto::texto_estilo(fmt::format("{} {}", kTextos.carpeta_instalada(en), tabro::ruta_como_texto(estado.carpeta_instalada)),
                        12.0f, EstiloFuente::Normal, paleta.texto, true);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));

    // Lowers the label so that its text lines up with the input field and button on the same row.
    ImGui::AlignTextToFramePadding();
    velto::texto_estilo(kTextos.origen(en), 13.0f, EstiloFuente::Normal, paleta.texto, false);
    ImGui::SameLine();
    vistas::campo_texto("##texto_origen", kTextos.pista(en), estado.texto_origen, 360.0f);
    ImGui::SameLine();
    // The click is only noted in the requests. peticion_carpeta_paquete describes the dialog for
    // it and aplicar_carpeta_paquete takes the folder that was chosen.
    if (velto::boton_icono_texto(velto::IconoSuite(1), kTextos.elegir(en), paleta.acento, paleta).clic)
        p.elegir_carpeta = true;
    // The format depends on the language at run time, so fmt::runtime is needed and the compiler
    // cannot check the marks. With 7 programs the Spanish text reads "7/9 ejecutables disponibles
    // en origen".
    const std::string cuenta = vista.ejecutables > 0
                                   ? fmt::format(fmt::runtime(kTextos.disponibles(en)), vista.ejecutables)
                                   : std::string(kTextos.sin_ejecutables(en));
    // The count follows the button while it fits in the card, else it starts the next line.
    if (vistas::misma_linea_si_cabe(velto::medir_texto(cuenta, 11.5f).x, limite)) ImGui::AlignTextToFramePadding();
    velto::texto_estilo(cuenta, 11.5f, EstiloFuente::Normal, vista.ejecutables > 0 ? paleta.verde : paleta.ambar, false);
    // Beside the count, the folder "Aplicar" copies the programs from.
    if (vista.fuentes.binarios) {
        const std::string carpeta = fmt::format("({})", tabro::ruta_como_texto(*vista.fuentes.binarios));
        // The folder stays beside the count if it fits before the edge, otherwise it starts a line
        // of its own.
        vistas::misma_linea_si_cabe(velto::medir_texto(carpeta, 11.5f).x, limite);
        velto::texto_estilo(carpeta, 11.5f, EstiloFuente::Normal, paleta.texto_suave, true);
    }
    velto::terminar_marco();
}

// Draws card i of the grid. The same index reaches the module table, the selection and the
// installed flags, so the three must keep one order.
void tarjeta_programa(EstadoPaquetes& estado, std::size_t i, float ancho, const EntradaVistaPaquetes& e,
                      const velto::PaletaSuite& paleta) {
    const bool en = e.ingles;
    const ModuloSuite& m = tabla_modulos()[i];
    // Read before the checkbox is drawn, so after a click the border changes colour in the next
    // frame.
    const bool marcado = estado.seleccion.modulos[i];
    velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    marco.relleno = paleta.fondo_panel;
    marco.margen_interior = 10.0f;
    marco.radio = 6.0f;
    marco.color_borde = marcado ? a_alfa_directo(velto::multiplicar_gamma(velto::color_modulo(m.indice), 0.65f))
                                : paleta.borde;
    // The checkbox has the same label in every card; the index is what gives each one its own id.
    ImGui::PushID(static_cast<int>(i));
    // The fixed height of 78 keeps the three cards of a row level whatever the length of their
    // descriptions.
    velto::comenzar_marco(marco, ImVec2(ancho, 78.0f));
    // The inner right edge: the 20 is the margin of 10 set above, on both sides.
    const float x_derecha = ImGui::GetCursorScreenPos().x + ancho - 20.0f;
    const ImVec2 logo = ImGui::GetCursorScreenPos();
    velto::pintar_icono_modulo(ImGui::GetWindowDrawList(), logo, ImVec2(logo.x + 24.0f, logo.y + 24.0f), m.indice);
    ImGui::Dummy(ImVec2(24.0f, 24.0f));
    ImGui::SameLine();
    ImGui::BeginGroup();
    // Position 6 shows the "+" name while the network functions are on. Only the displayed name
    // changes; selection and state still use the same index.
    const std::string_view nombre = (i == 6 && e.funciones_red_activas) ? std::string_view("Velto Sulko+") : m.nombre;
    velto::texto_estilo(nombre, 13.0f, EstiloFuente::Negrita, paleta.texto, false);
    const bool instalado = estado.instalados.modulos[i];
    velto::texto_estilo(instalado ? kTextos.instalado(en) : kTextos.no_instalado(en), 10.5f, EstiloFuente::Normal,
                        instalado ? paleta.verde : paleta.ambar, false);
    ImGui::EndGroup();
    ImGui::SameLine();
    const float lado = ImGui::GetFrameHeight();
    // Puts the box at the right edge, level with the icon. A long name pushes it further right
    // instead of being covered by it.
    ImGui::SetCursorScreenPos(ImVec2(std::max(ImGui::GetCursorScreenPos().x, x_derecha - lado), logo.y));
    bool valor = estado.seleccion.modulos[i];
    // The first program is the one running, so its box is shown but locked. restablecer_seleccion
    // and marcar_suite_completa both keep it selected.
    if (i == 0) {
        ImGui::BeginDisabled();
        ImGui::Checkbox("##seleccion", &valor);
        ImGui::EndDisabled();
        // ImGui reports no hover on a disabled item unless asked to, and the tooltip is needed
        // exactly then, to explain the lock. The "%s" keeps the text from being read as a format.
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", kTextos.en_ejecucion(en));
    } else if (ImGui::Checkbox("##seleccion", &valor)) {
        // Only the selection changes here; the installed flags stay as they are, and the
        // difference between the two is what tarjeta_recursos offers to apply.
        estado.seleccion.modulos[i] = valor;
    }
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    velto::texto_estilo(m.descripcion_en_idioma(en), 11.0f, EstiloFuente::Normal, paleta.texto_suave, true);
    velto::terminar_marco();
    ImGui::PopID();
}

void tarjeta_programas(EstadoPaquetes& estado, const EntradaVistaPaquetes& e, const velto::PaletaSuite& paleta,
                       SolicitudesPaquetes& p) {
    const bool en = e.ingles;
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    const float ancho_total = ImGui::GetContentRegionAvail().x - 28.0f;
    // Counts what is installed, not what is ticked, so the title does not change as the user
    // selects.
    const int instalados = static_cast<int>(
        std::count(estado.instalados.modulos.begin(), estado.instalados.modulos.end(), true));
    // The top and right edge are taken before the title is drawn, so that the buttons can be set
    // on the title's own row.
    const float y = ImGui::GetCursorScreenPos().y;
    const float derecha = ImGui::GetCursorScreenPos().x + ancho_total;
    ImGui::AlignTextToFramePadding();
    velto::texto_estilo(fmt::format(fmt::runtime(kTextos.programas(en)), instalados), 14.0f, EstiloFuente::Negrita,
                        paleta.texto, false);
    ImGui::SameLine();
    velto::DesdeLaDerecha fila(derecha, y);
    // Places are given out from the right edge towards the left, so the first button asked for
    // ends up rightmost. Each width must belong to the button drawn next.
    fila.siguiente(vistas::ancho_boton(kTextos.restablecer(en)));
    // Both buttons only leave a request in p, so the cards below still show the old selection in
    // this frame.
    if (ImGui::Button(kTextos.restablecer(en))) p.restablecer = true;
    ImGui::SameLine();
    fila.siguiente(vistas::ancho_boton(kTextos.completa(en)));
    if (ImGui::Button(kTextos.completa(en))) p.marcar_completa = true;
    ImGui::Dummy(ImVec2(0.0f, 8.0f));

    const float espacio = ImGui::GetStyle().ItemSpacing.x;
    // Three columns share the width left by two gaps: 920 with a spacing of 8 gives (920 - 16) /
    // 3, about 301. Below 376 the minimum of 120 applies and the row becomes wider than the space
    // it has.
    const float columna = std::max((ancho_total - 2.0f * espacio) / 3.0f, 120.0f);
    for (std::size_t fila_i = 0; fila_i < 3; ++fila_i) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (c > 0) ImGui::SameLine(0.0f, espacio);
            // The group makes the whole card a single item, which lets SameLine put the next card
            // beside it.
            ImGui::BeginGroup();
            // Row and column become the module index: row 1, column 2 is module 5.
            tarjeta_programa(estado, fila_i * 3 + c, columna, e, paleta);
            ImGui::EndGroup();
        }
        ImGui::Dummy(ImVec2(0.0f, 6.0f));
    }
    velto::terminar_marco();
}

void tarjeta_recursos(EstadoPaquetes& estado, const EntradaVistaPaquetes& e, const velto::PaletaSuite& paleta,
                      SolicitudesPaquetes& p) {
    const bool en = e.ingles;
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    velto::texto_estilo(kTextos.recursos(en), 13.5f, EstiloFuente::Negrita, vistas::kVioleta, false);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    const auto estado_palabra = [&](bool instalado) {
        return instalado ? kTextos.instalado(en) : kTextos.no_instalado(en);
    };
    // The tick shows what is selected and the word in brackets what is installed, so the two can
    // differ until the changes are applied. The id is separate because that word changes.
    velto::casilla_entera("docs", fmt::format("{} [{}]", kTextos.docs(en), estado_palabra(estado.instalados.docs)),
                          &estado.seleccion.docs);
    ImGui::SameLine(0.0f, 16.0f);
    velto::casilla_entera("ejemplos",
                          fmt::format("{} [{}]", kTextos.ejemplos(en), estado_palabra(estado.instalados.ejemplos)),
                          &estado.seleccion.ejemplos);
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    // The templates have no box of their own; their state is only reported.
    velto::texto_estilo(fmt::format("  •  {}", estado.instalados.plantillas ? kTextos.plantillas_presente(en)
                                                                            : kTextos.plantillas_pendiente(en)),
                        11.5f, EstiloFuente::Normal, paleta.texto_suave, false);
    ImGui::Dummy(ImVec2(0.0f, 10.0f));

    // Counted after the program cards and the two boxes have been drawn, so a click made in this
    // frame already enables the button and updates the text beside it.
    const CambiosPendientes cambios = cambios_pendientes(estado);
    const bool hay = cambios.a_instalar > 0 || cambios.a_retirar > 0;
    // Called in both cases, with the condition as its argument, so that EndDisabled has a match
    // whether or not there are changes.
    ImGui::BeginDisabled(!hay);
    ImGui::PushStyleColor(ImGuiCol_Button, paleta.acento.vec4());
    // The hover colour equals the normal one, so the button looks the same under the pointer. The
    // three colours pushed here must match the count in PopStyleColor.
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, paleta.acento.vec4());
    ImGui::PushStyleColor(ImGuiCol_Text, velto::kBlanco.vec4());
    if (ImGui::Button(kTextos.aplicar(en))) p.aplicar = true;
    ImGui::PopStyleColor(3);
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    velto::texto_estilo(hay ? fmt::format(fmt::runtime(kTextos.pendientes(en)), cambios.a_instalar, cambios.a_retirar)
                            : std::string(kTextos.sin_pendientes(en)),
                        12.0f, EstiloFuente::Normal, paleta.texto_suave, false);
    velto::terminar_marco();
}

// Needs estado.mensaje to hold a value; dibujar_panel_paquetes checks that before calling. The log
// lines of the action follow the message when there are some.
void tarjeta_mensaje(const EstadoPaquetes& estado, const velto::PaletaSuite& paleta) {
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    velto::texto_estilo(estado.mensaje->texto, 13.0f, EstiloFuente::Normal,
                        estado.mensaje->exito ? paleta.verde : paleta.ambar, true);
    if (!estado.registro.empty()) {
        ImGui::Dummy(ImVec2(0.0f, 4.0f));
        for (const std::string& linea : estado.registro)
            velto::texto_estilo(linea, 11.5f, EstiloFuente::Normal, paleta.texto, true);
    }
    velto::terminar_marco();
}

}  // namespace

// Draws the section and returns what the user asked for. Ticks and typed text go straight into
// estado, while actions such as applying or refreshing come back as flags for the caller to carry
// out after the frame's drawing.
SolicitudesPaquetes dibujar_panel_paquetes(EstadoPaquetes& estado, EstadoVistaPaquetes& vista,
                                          const EntradaVistaPaquetes& entrada, const velto::PaletaSuite& paleta) {
    const bool en = entrada.ingles;
    SolicitudesPaquetes p;
    ImGui::PushID("vista_paquetes");

    // Header: title and subtitle, the wizard at the right end and the refresh to its left.
    const float y = ImGui::GetCursorScreenPos().y;
    const float derecha = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    vistas::titulo_seccion(kTextos.titulo(en), kTextos.subtitulo(en), paleta);
    // The header buttons are placed back up on the title's row, so the position under the subtitle
    // is kept here and restored after them.
    const ImVec2 tras_titulo = ImGui::GetCursorScreenPos();
    velto::DesdeLaDerecha fila(derecha, y);
    fila.siguiente(vistas::ancho_boton(kTextos.asistente(en)));
    // Offered only for a recognised installation: on any other folder the installer would
    // refuse to modify it.
    const bool reconocida = !estado.carpeta_supuesta && !estado.no_reconocida;
    ImGui::BeginDisabled(!reconocida);
    if (ImGui::Button(kTextos.asistente(en))) p.asistente = true;
    ImGui::EndDisabled();
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        if (reconocida) {
            ImGui::SetTooltip("%s", kTextos.ayuda_asistente(en));
        } else {
            // Adds the reason recorded for an unrecognised folder or, if there is none, the path
            // of the assumed folder. The temporary string lasts until the call ends.
            ImGui::SetTooltip("%s\n%s", kTextos.sin_instalacion(en),
                              estado.no_reconocida.value_or(estado.carpeta_instalada.string()).c_str());
        }
    }
    fila.siguiente(vistas::ancho_boton(kTextos.refrescar(en)));
    if (ImGui::Button(kTextos.refrescar(en))) p.refrescar = true;
    ImGui::SetCursorScreenPos(tras_titulo);
    ImGui::Dummy(ImVec2(0.0f, 10.0f));

    // A child of size zero takes the space that is left, so the cards scroll while the header
    // stays in place. ImGui requires EndChild whatever BeginChild returns.
    ImGui::BeginChild("paquetes_desplazable", ImVec2(0.0f, 0.0f), false);
    // Runs before the cards because tarjeta_ubicacion shows the count and folder found here.
    actualizar_fuentes(estado, vista, entrada);
    tarjeta_ubicacion(estado, vista, entrada, paleta, p);
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    tarjeta_programas(estado, entrada, paleta, p);
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    tarjeta_recursos(estado, entrada, paleta, p);
    if (estado.mensaje) {
        ImGui::Dummy(ImVec2(0.0f, 10.0f));
        tarjeta_mensaje(estado, paleta);
    }
    ImGui::EndChild();
    ImGui::PopID();

    // An action may change what the source holds: search again in the next frame.
    if (p.alguna()) vista.invalidar();
    return p;
}

velto::PeticionDialogo peticion_carpeta_paquete(bool ingles) {
    velto::PeticionDialogo d;
    d.tipo = velto::TipoDialogo::Carpeta;
    d.titulo = kTextos.titulo_selector(ingles);
    return d;
}

// Without a chosen folder the typed text stays as it was. A new one replaces it, and the changed
// text makes actualizar_fuentes search again without waiting for the old result to expire.
void aplicar_carpeta_paquete(EstadoPaquetes& estado, const std::optional<std::filesystem::path>& elegida) {
    if (elegida) estado.texto_origen = tabro::ruta_como_texto(*elegida);
}

void restablecer_seleccion(EstadoPaquetes& estado) {
    // Built apart and assigned whole at the end, so any field not set here returns to its default
    // instead of keeping the user's choice.
    SeleccionPaquetes s;
    s.modulos = estado.instalados.modulos;
    // The running program stays selected even if it was not found among the installed ones. Its
    // box is locked, so the user could not tick it again.
    s.modulos[0] = true;
    s.docs = estado.instalados.docs;
    s.ejemplos = estado.instalados.ejemplos;
    estado.seleccion = s;
}

// Changes the selection alone. What is missing then appears as pending in tarjeta_recursos and
// waits for the apply button.
void marcar_suite_completa(EstadoPaquetes& estado) {
    estado.seleccion.modulos.fill(true);
    estado.seleccion.docs = true;
    estado.seleccion.ejemplos = true;
}

}  // namespace marvo
