// The local-network server tab: the connection header and the server's catalogue of
// packages, each with its download.
#include "ui/vista_servidor_lan.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "tabro_core/texto.hpp"
#include "ui/comun.hpp"
#include "velto_servicios/documentos_red.hpp"
#include "velto_servicios/http.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace marvo {
namespace {

using velto::EstiloFuente;
using velto::espacio;
using velto::texto_estilo;
using vistas::Bilingue;

// The tab's labels.
struct TextosServidorLan {
    Bilingue titulo{"Servidor Local LAN — Descarga de Software y Herramientas",
                    "Local LAN Server — Software & Tools Download"};
    // The {} is filled by vistas::con_valores with the normalised server address, so a change to
    // one language must keep the placeholder in the other too.
    Bilingue conectado{"Conectado a: {}", "Connected to: {}"};
    Bilingue sin_conexion{"Modo Offline o sin URL configurada. Activa Funciones de Red en Configuración.",
                          "Offline mode or no address set. Turn the network functions on in Settings."};
    Bilingue configurar{"Configurar Red ->", "Network settings ->"};
    Bilingue actualizar{"Actualizar catálogo", "Refresh catalogue"};
    Bilingue portal{"Abrir portal web LAN", "Open LAN web portal"};
    Bilingue pulsa{"Pulsa 'Actualizar catálogo' para consultar el software disponible en el servidor LAN.",
                   "Press 'Refresh catalogue' to see the software available on the LAN server."};
    // Three placeholders filled by position: the server's name, its published Suite version and
    // the number of packages. Both languages must keep this order, because one call fills either
    // text.
    Bilingue resumen{"Servidor: {}  |  Última versión de Suite publicada: {}  |  {} elementos",
                     "Server: {}  |  Latest Suite version published: {}  |  {} items"};
    Bilingue vacio{"El repositorio del servidor aún no tiene paquetes cargados. Súbelos desde el portal web LAN.",
                   "The server's repository holds no packages yet. Upload them from the LAN web portal."};
    Bilingue oficial{"Actualización oficial Suite Velto", "Official Suite Velto update"};
    Bilingue descargar{"Descargar", "Download"};
};
constexpr TextosServidorLan kTextosLan{};

// Not blank after trimming; a text that starts with a visible ASCII character is not, without
// looking further (a catalogue's hundreds of thousands of rows are looked at in one frame).
bool con_texto(std::string_view t) {
    if (t.empty()) return false;
    // The cast makes a UTF-8 byte such as 0xC3 compare as 195 rather than as a negative number. A
    // text starting with 'a' (0x61) is accepted at once; one starting with a space, a control
    // character or a non-ASCII byte goes on to the full trim.
    const auto c = static_cast<unsigned char>(t.front());
    return (c > 0x20 && c < 0x80) || !tabro::recortar(t).empty();
}

// The optional lines of a row: bit 0 the checksum, bit 1 the notes.
std::uint8_t forma_paquete(const velto::PaqueteServidorLan& p) {
    // The result, 0 to 3, indexes EstadoVistaServidorLan::altos: a package with both checksum and
    // notes gives 1 | 2 = 3. These tests must agree with the ones fila_paquete uses to draw the
    // two lines, or a row would be given the height of another shape.
    return static_cast<std::uint8_t>((con_texto(p.sha256) ? 1 : 0) | (con_texto(p.notas) ? 2 : 0));
}

// One line of a row cut to `ancho`; the pointer over a cut line shows it whole.
void linea(std::string_view texto, float ancho, float tam, EstiloFuente estilo, velto::ColorRgba color) {
    const std::string cortado = velto::cortar_texto_a_ancho(texto, ancho, tam, estilo);
    texto_estilo(cortado, tam, estilo, color, false);
    // A different byte count tells that the text was cut. The hover test refers to the last item
    // submitted, so it has to come right after the text is drawn.
    if (cortado.size() != texto.size() && ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        // Wraps the tooltip at 40 font sizes, so a long note becomes a paragraph instead of one
        // very wide line.
        ImGui::PushTextWrapPos(ImGui::GetFontSize() * 40.0f);
        texto_estilo(texto, tam, estilo, color, true);
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }
}

// Draws one card: a text column on the left and, when the package has a download address, a button
// on the right. The column's lines are cut rather than wrapped, so the card's height follows from
// its shape alone, which lista_paquetes relies on to place the rows it does not draw.
void fila_paquete(const velto::PaqueteServidorLan& paquete, std::string_view servidor, bool en,
                  const velto::PaletaSuite& paleta, SolicitudesServidorLan& p) {
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    const std::string direccion = velto::direccion_descarga_paquete(servidor, paquete);
    // Without an address no button is drawn and the text takes the full width; otherwise the
    // button's width and a gap of 12 are kept free.
    const float boton = direccion.empty() ? 0.0f : vistas::ancho_boton(kTextosLan.descargar(en)) + 12.0f;
    const float derecha = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x - 28.0f;
    // The floor of 40 keeps a usable width for the cut when the window is narrower than the
    // button.
    const float ancho = std::max(ImGui::GetContentRegionAvail().x - boton, 40.0f);
    const float y = ImGui::GetCursorScreenPos().y;
    ImGui::BeginGroup();
    const float x0 = ImGui::GetCursorScreenPos().x;
    // Width left between the cursor and the text column's right edge, read anew at each call, so
    // it must be called after SameLine. With x0 = 100, ancho = 400 and the cursor at 320 it gives
    // 180; past the edge it gives 1 instead of a negative width.
    const auto resto = [&] { return std::max(x0 + ancho - ImGui::GetCursorScreenPos().x, 1.0f); };
    linea(paquete.nombre, ancho, 14.5f, EstiloFuente::Negrita, paleta.texto);
    // The version, the category and the official mark continue the name's line, so having them or
    // not adds no line and they have no bit in forma_paquete.
    if (!paquete.version.empty()) {
        ImGui::SameLine();
        linea(vistas::con_v(paquete.version), resto(), 11.5f, EstiloFuente::Normal, paleta.texto_suave);
    }
    if (!paquete.categoria.empty()) {
        ImGui::SameLine();
        linea(fmt::format("[{}]", paquete.categoria.vista()), resto(), 11.5f, EstiloFuente::Normal, paleta.texto_suave);
    }
    if (paquete.es_actualizacion_suite) {
        ImGui::SameLine();
        linea(kTextosLan.oficial(en), resto(), 11.5f, EstiloFuente::Normal, paleta.verde);
    }
    linea(fmt::format("{} • {} • {}", paquete.archivo.vista(), texto_tamano_bytes(paquete.tamano_bytes),
                      paquete.fecha_subida.vista()),
          ancho, 11.5f, EstiloFuente::Normal, paleta.texto_suave);
    // The checksum the server publishes, beside the size, so the user can check the file
    // the browser downloads.
    const std::string_view suma = tabro::recortar(paquete.sha256);
    if (!suma.empty()) linea(fmt::format("SHA-256: {}", suma), ancho, 11.0f, EstiloFuente::Mono, paleta.texto_suave);
    if (!tabro::recortar(paquete.notas).empty()) linea(paquete.notas, ancho, 12.0f, EstiloFuente::Normal, paleta.texto);
    ImGui::EndGroup();
    // The cursor below the text is kept because the button is drawn back up at the card's top;
    // returning here afterwards leaves the card's height to the text column.
    const ImVec2 fin = ImGui::GetCursorScreenPos();
    if (!direccion.empty()) {
        velto::DesdeLaDerecha fila(derecha, y);
        fila.siguiente(vistas::ancho_boton(kTextosLan.descargar(en)));
        if (ImGui::Button(kTextosLan.descargar(en))) p.descargar = direccion;
        if (ImGui::IsItemHovered()) {
            ImGui::BeginTooltip();
            ImGui::TextUnformatted(direccion.data(), direccion.data() + direccion.size());
            ImGui::EndTooltip();
        }
        ImGui::SetCursorScreenPos(fin);
        // An empty item after moving the cursor by hand makes ImGui count that position in the
        // content's extent.
        ImGui::Dummy(ImVec2(0.0f, 0.0f));
    }
    velto::terminar_marco();
}

// The rows' shapes and starts for the catalogue, built once for it.
void preparar_filas(EstadoVistaServidorLan& e, const std::vector<velto::PaqueteServidorLan>& paquetes) {
    // The key is the buffer's address and its length. While both match, the shapes and starts are
    // reused and the pass over all rows is skipped.
    if (e.paquetes == paquetes.data() && e.cuantos == paquetes.size()) return;
    e.paquetes = paquetes.data();
    e.cuantos = paquetes.size();
    // Fresh containers of this catalogue's size: a small catalogue after a large one keeps
    // nothing of the large one's room.
    e.formas = std::vector<std::uint8_t>(paquetes.size());
    for (std::size_t i = 0; i < paquetes.size(); ++i) e.formas[i] = forma_paquete(paquetes[i]);
    // One entry more than there are rows: the last holds the whole list's height. The starts are
    // double because 200,000 rows of 80 pixels reach 16,000,000, where a float can only step by
    // whole pixels and the sum would drift.
    e.inicios = std::vector<double>(paquetes.size() + 1);
    e.medido = false;
    // Heights measured for an earlier catalogue are kept, since they belong to the shapes and not
    // to the packages; the guess is made only while none is set.
    if (e.altos[0] <= 0.0f) {
        // A first guess until a row of each shape is drawn: the card's margins, two lines
        // and the optional ones.
        const float base = velto::medir_texto("Ag", 14.5f, EstiloFuente::Negrita).y +
                           velto::medir_texto("Ag", 11.5f).y + 28.0f + 4.0f * ImGui::GetStyle().ItemSpacing.y + 6.0f;
        const float suma = velto::medir_texto("Ag", 11.0f, EstiloFuente::Mono).y + ImGui::GetStyle().ItemSpacing.y;
        const float notas = velto::medir_texto("Ag", 12.0f).y + ImGui::GetStyle().ItemSpacing.y;
        // The order follows forma_paquete's bits: 0 plain, 1 with checksum, 2 with notes, 3 with
        // both.
        e.altos = {base, base + suma, base + notas, base + suma + notas};
    }
}

// Running sum of the heights. Rows of 80, 95 and 80 start at 0, 80 and 175, and the closing entry
// is 255. It needs formas and inicios already sized by preparar_filas.
void calcular_inicios(EstadoVistaServidorLan& e) {
    double y = 0.0;
    for (std::size_t i = 0; i < e.cuantos; ++i) {
        e.inicios[i] = y;
        y += e.altos[e.formas[i]];
    }
    e.inicios[e.cuantos] = y;
    e.medido = true;
}

// The rows that meet the scroll area's visible band, each at its start; the list's height
// is kept whole so the scroll bar spans every row.
void lista_paquetes(EstadoVistaServidorLan& e, const std::vector<velto::PaqueteServidorLan>& paquetes,
                    std::string_view servidor, bool en, const velto::PaletaSuite& paleta, SolicitudesServidorLan& p) {
    preparar_filas(e, paquetes);
    if (!e.medido) calcular_inicios(e);
    const float origen = ImGui::GetCursorPosY();
    // Scroll position in the list's own coordinates, where row 0 starts at 0. It is negative while
    // the summary above the list is still in view.
    const double arriba = static_cast<double>(ImGui::GetScrollY() - origen);
    const double abajo = arriba + static_cast<double>(ImGui::GetWindowHeight());
    // Binary search for the first row that starts below the top edge; the row before it is the one
    // crossing that edge. With starts 0, 80 and 175 and the top at 100, it finds 2 and steps back
    // to 1. The closing total is left out of the search, so the index stays within the rows.
    std::size_t i = static_cast<std::size_t>(std::upper_bound(e.inicios.begin(), e.inicios.end() - 1, arriba) -
                                             e.inicios.begin());
    if (i > 0) --i;
    e.dibujados = 0;
    bool cambio = false;
    for (; i < e.cuantos && e.inicios[i] <= abajo; ++i) {
        const float y = origen + static_cast<float>(e.inicios[i]);
        ImGui::SetCursorPosY(y);
        // The download buttons share one label, so the row's index is what gives each its own
        // ImGui identity.
        ImGui::PushID(static_cast<int>(i));
        fila_paquete(paquetes[i], servidor, en, paleta, p);
        ImGui::PopID();
        espacio(6.0f);
        ++e.dibujados;
        // A row measured at another height than its shape's: every start moves, from the
        // next frame on.
        const float medido = ImGui::GetCursorPosY() - y;
        // Differences up to a quarter of a pixel are ignored, so rounding does not set off a new
        // sum over all rows. A larger one corrects the shape's height, which holds for all rows of
        // that shape.
        if (std::fabs(medido - e.altos[e.formas[i]]) > 0.25f) {
            e.altos[e.formas[i]] = medido;
            cambio = true;
        }
    }
    if (cambio) e.medido = false;
    // Moves to the end of the whole list, not of the last row drawn, so the scroll range does not
    // depend on which rows are in view.
    ImGui::SetCursorPosY(origen + static_cast<float>(e.inicios[e.cuantos]));
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
}

}  // namespace

// The unit is chosen before rounding, so 1,048,575 bytes is still "1024.0 KB" while 1,048,576 is
// "1.00 MB". There is no unit above GB: 2 TB reads "2048.00 GB".
std::string texto_tamano_bytes(std::uint64_t bytes) {
    constexpr double k = 1024.0;
    const double b = static_cast<double>(bytes);
    if (bytes < 1024) return fmt::format("{} B", bytes);
    if (b < k * k) return fmt::format("{:.1f} KB", b / k);
    if (b < k * k * k) return fmt::format("{:.2f} MB", b / (k * k));
    return fmt::format("{:.2f} GB", b / (k * k * k));
}

SolicitudesServidorLan mostrar_catalogo_servidor_lan(const EntradaServidorLan& e, EstadoVistaServidorLan& estado,
                                                    const velto::PaletaSuite& paleta) {
    SolicitudesServidorLan p;
    ImGui::PushID("servidor_lan");
    const std::string servidor = velto::normalizar_url_servidor(e.servidor_red_url);
    // Both are needed: the network functions switched on and an address that is valid http after
    // normalising. Otherwise the catalogue is not drawn, even if one was loaded before.
    const bool conectado = e.funciones_red_activas && velto::es_url_http(servidor);
    const bool en = e.ingles;

    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    const float derecha = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x - 28.0f;
    const float y = ImGui::GetCursorScreenPos().y;
    ImGui::BeginGroup();
    texto_estilo(kTextosLan.titulo(en), 14.5f, EstiloFuente::Negrita, paleta.texto, false);
    texto_estilo(conectado ? vistas::con_valores(kTextosLan.conectado(en), servidor)
                           : std::string(kTextosLan.sin_conexion(en)),
                 12.0f, EstiloFuente::Normal, paleta.texto_suave, false);
    ImGui::EndGroup();
    const ImVec2 fin = ImGui::GetCursorScreenPos();
    velto::DesdeLaDerecha fila(derecha, y);
    if (!conectado) {
        fila.siguiente(vistas::ancho_boton(kTextosLan.configurar(en)));
        if (ImGui::Button(kTextosLan.configurar(en))) p.ir_configuracion = true;
    } else {
        fila.siguiente(vistas::ancho_boton(kTextosLan.actualizar(en)));
        if (ImGui::Button(kTextosLan.actualizar(en))) p.actualizar_catalogo = true;
        fila.siguiente(vistas::ancho_boton(kTextosLan.portal(en)));
        if (ImGui::Button(kTextosLan.portal(en))) p.abrir_portal = true;
    }
    ImGui::SetCursorScreenPos(fin);
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
    velto::terminar_marco();
    espacio(10.0f);

    if (conectado) {
        // The child window scrolls on its own under the fixed header, and its scroll and height
        // are what lista_paquetes reads to find the rows in view.
        ImGui::BeginChild("catalogo_lan", ImVec2(0.0f, 0.0f), false);
        // Three states: a null pointer means there is no answer to show yet, an empty result
        // carries the error text, and a value is the catalogue.
        if (e.catalogo == nullptr) {
            texto_estilo(kTextosLan.pulsa(en), 13.0f,
                         EstiloFuente::Normal, paleta.texto_suave, true);
        } else if (!e.catalogo->has_value()) {
            texto_estilo(e.catalogo->error(), 13.0f, EstiloFuente::Normal, paleta.ambar, true);
        } else {
            const velto::EstadoServidorLan& c = **e.catalogo;
            // A server that publishes no version gets no summary line at all, so its name and
            // package count are left out too.
            if (!tabro::recortar(c.version_suite_actual).empty()) {
                texto_estilo(vistas::con_valores(kTextosLan.resumen(en), c.nombre_servidor,
                                                 vistas::con_v(c.version_suite_actual), c.paquetes.size()),
                             13.0f, EstiloFuente::Normal, paleta.verde, true);
                espacio(8.0f);
            }
            if (c.paquetes.empty()) {
                texto_estilo(kTextosLan.vacio(en), 13.0f, EstiloFuente::Normal, paleta.texto_suave, true);
            }
            if (!c.paquetes.empty()) lista_paquetes(estado, c.paquetes, servidor, en, paleta, p);
        }
        // ImGui wants EndChild after every BeginChild, whatever that returned, so all the branches
        // above meet here.
        ImGui::EndChild();
    }
    ImGui::PopID();
    return p;
}

}  // namespace marvo
