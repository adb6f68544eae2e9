// The shared welcome panel.
#include "velto_ui_common/bienvenida.hpp"

#include "textos_comunes.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

#include <imgui_internal.h>

#include "tabro_core/texto.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_ui_common/plantillas.hpp"

namespace velto {

namespace fs = std::filesystem;

namespace {

// Draws the welcome card, with its two buttons, recent files and templates, and turns the user's
// choice into a call to the program's responses. pantalla_bienvenida runs the whole path: it gets
// the cached catalogue, merges it with the program's own cards, draws the panel and passes on the
// choice. A chosen template travels as a bare index, so the order of the card list is the contract
// between these steps: example first, then the other own cards, then the catalogue. Between frames
// the code keeps the catalogues read and the heights of the scroll areas.
constexpr TextoBilingue kTituloRecientes{"Archivos y proyectos recientes", "Recent files & projects"};
constexpr TextoBilingue kTituloPlantillas{"Ejemplos y plantillas", "Examples & templates"};
constexpr TextoBilingue kPistaRecientes{"Identificados por icono según el programa y extensión.",
                                "Identified by icon according to app and file extension."};
constexpr TextoBilingue kPistaPlantillas{"Comienza desde una plantilla lista o carga un caso de práctica.",
                                 "Start from a ready-made template or load a practice case."};
constexpr TextoBilingue kSinRecientes{"No hay archivos recientes aún.\nAbre un documento o crea uno nuevo en blanco.",
                              "No recent files yet.\nOpen a document or create a blank one."};
constexpr TextoBilingue kSinPlantillas{"No hay plantillas cargadas en la carpeta local.\nUsa 'Crear en blanco' o 'Abrir archivo...'.",
                               "No templates found in local folder.\nUse 'Blank document' or 'Open file...'."};
using detalle::kAbrir;
constexpr TextoBilingue kCopiarRuta{"Copiar ruta completa", "Copy full path"};
// The file manager stands in for Windows Explorer.
constexpr TextoBilingue kMostrarEnCarpeta{"Mostrar en el gestor de archivos", "Show in file manager"};

}  // namespace

// Puts the files that belong to this module before the others, each group in its incoming order,
// and drops blanks and repeats. The limit is applied last, so the other modules' files fall out
// first: with a limit of 3, two own and four other paths give both own ones and one other.
std::vector<std::string> ordenar_recientes_bienvenida(const std::vector<std::string>& recientes, TipoModuloSuite tipo,
                                                      std::size_t limite) {
    std::unordered_set<std::string> vistas;
    std::vector<std::string> propios;
    std::vector<std::string> otros;
    for (const std::string& r : recientes) {
        const std::string_view recortada = tabro::recortar(r);
        if (recortada.empty()) continue;
        // The first spelling of a path wins. Just the comparison key is lowered; the path returned
        // keeps its case, which matters on file systems that tell cases apart.
        if (!vistas.insert(tabro::a_minusculas_ascii(recortada)).second) continue;
        std::string ruta(recortada);
        (modulo_para_archivo(fs::path(ruta)) == tipo ? propios : otros).push_back(std::move(ruta));
    }
    propios.insert(propios.end(), std::make_move_iterator(otros.begin()), std::make_move_iterator(otros.end()));
    if (propios.size() > limite) propios.resize(limite);
    return propios;
}

// Below 480 the card keeps that width and outgrows its room; above 960 it stops growing and the
// panel centres it.
float ancho_tarjeta_bienvenida(float disponible) { return std::clamp(disponible, 480.0f, 960.0f); }

ColorRgba color_etiqueta_sobre(ColorRgba acento) {
    // 0.299 R + 0.587 G + 0.114 B > 145, in thousandths so that the boundary is exact.
    const int brillo = 299 * acento.r + 587 * acento.g + 114 * acento.b;
    // A grey of 145 gives exactly 145000 and still gets kBlanco, while a grey of 146 gets the dark
    // label. An accent of 0, 120, 215 gives 94950 and so kBlanco.
    return brillo > 145000 ? ColorRgba{17, 22, 29, 255} : kBlanco;
}

TextoEntrada texto_entrada_reciente(std::string_view ruta) {
    const fs::path p{std::string(ruta)};
    std::string nombre = p.filename().string();
    // A path that ends in a slash has no file name; the whole path then serves as the title, as it
    // does for a name that is not valid UTF-8.
    if (nombre.empty() || !tabro::utf8_valido(nombre)) nombre = std::string(ruta);
    std::string detalle(titulo(modulo_para_archivo(p)));
    detalle += " • ";
    detalle += etiqueta_extension(p);
    return TextoEntrada{std::move(nombre), std::move(detalle)};
}

// Fills a popup the caller has already opened. elegida is set to true by the open item and
// otherwise left as it was, so a click on the card in the same frame is not lost. The path items
// need a path, so a card without one offers just the first item.
void menu_entrada_bienvenida(std::string_view titulo_entrada, std::optional<std::string_view> ruta, bool& elegida) {
    ImGui::TextUnformatted(titulo_entrada.data(), titulo_entrada.data() + titulo_entrada.size());
    ImGui::Separator();
    if (ImGui::MenuItem(kAbrir())) elegida = true;
    if (ruta) {
        // A string_view need not end in a zero byte, which the clipboard call expects, hence the
        // copy.
        if (ImGui::MenuItem(kCopiarRuta())) ImGui::SetClipboardText(std::string(*ruta).c_str());
        if (ImGui::MenuItem(kMostrarEnCarpeta())) (void)mostrar_en_explorador(fs::path(std::string(*ruta)));
    }
}

// Draws the content first and then lays one invisible button over the finished frame, so that the
// entire card can be clicked. Returns true for a click or for the menu's open item. The IDs inside
// are fixed, so the caller must push a different ID around each card.
bool tarjeta_entrada_bienvenida(const PaletaSuite& paleta, TipoModuloSuite tipo, std::string_view titulo_entrada,
                                std::string_view detalle, std::optional<std::string_view> ruta) {
    const float w = std::max(ImGui::GetContentRegionAvail().x - 6.0f, 160.0f);
    MarcoTarjeta marco;
    marco.margen_interior = 9.0f;
    marco.margen_vertical = 7.0f;
    marco.radio = 6.0f;
    marco.relleno = paleta.fondo_tarjeta;
    marco.color_borde = paleta.borde;
    // 18 is twice the inner margin of 9. With 300 available, w is 294, the content 276 and the
    // frame 294 again.
    const float ancho_contenido = std::max(w - 18.0f, 130.0f);
    comenzar_marco(marco, ImVec2(ancho_contenido + 18.0f, 0.0f));
    const ImVec2 logo = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(22.0f, 22.0f));
    pintar_icono_modulo(ImGui::GetWindowDrawList(), logo, ImVec2(logo.x + 22.0f, logo.y + 22.0f), tipo);
    ImGui::SameLine(0.0f, 4.0f);
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, 2.0f));
    texto_estilo(titulo_entrada, 12.0f, EstiloFuente::Normal, paleta.texto);
    if (!tabro::recortar(detalle).empty()) texto_estilo(detalle, 10.5f, EstiloFuente::Normal, color_modulo(tipo));
    ImGui::PopStyleVar();
    ImGui::EndGroup();
    const RectMarco rect = terminar_marco();
    const ImVec2 a = rect.min;
    const ImVec2 b = rect.max;
    // The button needs the cursor back at the card's corner, so the position below the card is
    // saved here and restored at the end; otherwise the next card could land in the wrong place.
    const ImVec2 despues = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(a);
    bool elegida = ImGui::InvisibleButton("##entrada", ImVec2(b.x - a.x, b.y - a.y));
    if (ImGui::IsItemHovered()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        if (ruta) {
            ImGui::BeginTooltip();
            ImGui::TextUnformatted(ruta->data(), ruta->data() + ruta->size());
            ImGui::EndTooltip();
        }
    }
    // The popup belongs to the last item, the invisible button, so no other item of this window
    // may come between them.
    if (ImGui::BeginPopupContextItem("##menu_entrada")) {
        cerrar_popup_con_escape();
        menu_entrada_bienvenida(titulo_entrada, ruta, elegida);
        ImGui::EndPopup();
    }
    ImGui::SetCursorScreenPos(despues);
    return elegida;
}

namespace {

// A vertical scroll area at most alto_maximo high that shrinks to its content (whose height
// is remembered from the previous frame).
template <class F>
void area_desplazable(const std::string& id, float ancho, float alto_maximo, F&& contenido) {
    // Key and storage are taken from the enclosing window before BeginChild; inside the child the
    // same calls would use the child's own ID stack and storage, and the height would not be found
    // again.
    const ImGuiID clave = ImGui::GetID(id.c_str());
    ImGuiStorage* memoria = ImGui::GetStateStorage();
    // On the first frame nothing is stored and the area takes alto_maximo. With a maximum of 265,
    // content 120 high shows at 265 once and then at 120, while content 400 high stays at 265 and
    // scrolls.
    const float alto = std::min(memoria->GetFloat(clave, alto_maximo), alto_maximo);
    // BeginChild reads a height of 0 as all the remaining room, hence the minimum of 1.
    ImGui::BeginChild(clave, ImVec2(ancho, std::max(alto, 1.0f)), false);
    contenido();
    // The cursor's position includes the scroll offset, so this is the full content height however
    // far the user has scrolled. It must be read before EndChild, while the child is still
    // current.
    const float alto_contenido = ImGui::GetCursorPosY();
    ImGui::EndChild();
    memoria->SetFloat(clave, alto_contenido);
}

}  // namespace

// Draws the panel in a child region that fills the remaining room and returns this frame's choice;
// with no choice, valor keeps its initial state. Each part simply assigns valor, so if two
// reported in one frame the one drawn later would win.
AccionBienvenida panel_bienvenida(const PaletaSuite& paleta, const ContenidoBienvenida& contenido) {
    AccionBienvenida accion;
    const std::string titulo_programa(titulo(contenido.tipo));
    const ColorRgba acento = color_modulo(contenido.tipo);
    ImGui::BeginChild(("##bienvenida_" + titulo_programa).c_str(), ImVec2(0, 0), false);

    const float disponible = ImGui::GetContentRegionAvail().x;
    const float w = ancho_tarjeta_bienvenida(disponible);
    if (disponible > w) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (disponible - w) * 0.5f);
    espacio(12.0f);
    // A cursor shift lasts for one line in the toolkit, so it is set again for the card after the
    // space. With 1200 available the card is 960 wide and starts 120 in.
    if (disponible > w) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (disponible - w) * 0.5f);

    MarcoTarjeta marco;
    marco.margen_interior = 22.0f;
    marco.radio = 8.0f;
    marco.relleno = paleta.fondo_tarjeta;
    marco.color_borde = paleta.borde;
    comenzar_marco(marco, ImVec2(w, 0.0f));
    // The room between the two margins of 22: a card of 960 leaves 916.
    const float interior = w - 44.0f;

    // Header.
    const ImVec2 logo = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(38.0f, 38.0f));
    pintar_icono_modulo(ImGui::GetWindowDrawList(), logo, ImVec2(logo.x + 38.0f, logo.y + 38.0f), contenido.tipo);
    ImGui::SameLine(0.0f, 8.0f);
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, 1.0f));
    texto_estilo("SUITE VELTO", 10.5f, EstiloFuente::Normal, acento);
    texto_estilo(contenido.titulo, 21.0f, EstiloFuente::Negrita, paleta.texto);
    ImGui::PopStyleVar();
    ImGui::EndGroup();
    // The toolkit adds ItemSpacing.y between items by itself, so it is taken off the gap wanted.
    // The narrower spacing used for the titles must be popped before this reads the style.
    espacio(6.0f - ImGui::GetStyle().ItemSpacing.y);
    texto_estilo(contenido.descripcion, 12.5f, EstiloFuente::Normal, paleta.texto_suave);
    espacio(12.0f - ImGui::GetStyle().ItemSpacing.y);

    // Buttons.
    {
        // The font is pushed before measuring because CalcTextSize uses the current one, and the
        // widths decide whether the buttons share a line.
        ImGui::PushFont(fuente_suite(13.0f));
        const ImVec2 pad = ImGui::GetStyle().FramePadding;
        const ImVec2 t1 = ImGui::CalcTextSize(contenido.texto_boton_principal.c_str(), nullptr, true);
        const ImVec2 t2 = ImGui::CalcTextSize(contenido.texto_boton_secundario.c_str(), nullptr, true);
        // Padding counts on both sides, with 170 by 32 as the least size: with a horizontal
        // padding of 8, a label 100 wide still gets 170 and one 200 wide gets 216.
        const ImVec2 b1(std::max(t1.x + 2 * pad.x, 170.0f), std::max(t1.y + 2 * pad.y, 32.0f));
        const ImVec2 b2(std::max(t2.x + 2 * pad.x, 145.0f), std::max(t2.y + 2 * pad.y, 32.0f));
        ImGui::PushStyleColor(ImGuiCol_Button, acento.vec4());
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, multiplicar_gamma(acento, 1.12f).vec4());
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, multiplicar_gamma(acento, 0.88f).vec4());
        ImGui::PushStyleColor(ImGuiCol_Text, color_etiqueta_sobre(acento).vec4());
        ImGui::PushStyleColor(ImGuiCol_Border, acento.vec4());
        // The part after ## is not shown but enters the ID, so the two buttons stay distinct even
        // with equal labels.
        if (ImGui::Button((contenido.texto_boton_principal + "##principal").c_str(), b1)) {
            accion.valor = AccionBienvenida::BotonPrincipal{};
        }
        // The count must match the five colours pushed above, which are meant for the main button
        // alone.
        ImGui::PopStyleColor(5);
        const float espacio_x = ImGui::GetStyle().ItemSpacing.x;
        // The second button stays on the line if both fit: at their least widths and a spacing of
        // 8 they need 323, and the narrowest card offers 436. Longer labels can push it to the
        // next line.
        if (b1.x + espacio_x + b2.x <= interior) ImGui::SameLine();
        ImGui::PushStyleColor(ImGuiCol_Button, paleta.fondo_control.vec4());
        ImGui::PushStyleColor(ImGuiCol_Text, paleta.texto.vec4());
        if (ImGui::Button((contenido.texto_boton_secundario + "##secundario").c_str(), b2)) {
            accion.valor = AccionBienvenida::BotonSecundario{};
        }
        ImGui::PopStyleColor(2);
        ImGui::PopFont();
    }
    espacio(12.0f - ImGui::GetStyle().ItemSpacing.y);
    {
        // A separator across the card only (the toolkit's spans the whole window).
        const ImVec2 a = ImGui::GetCursorScreenPos();
        ImGui::Dummy(ImVec2(interior, 7.0f));
        ImGui::GetWindowDrawList()->AddLine(ImVec2(a.x, a.y + 3.5f), ImVec2(a.x + interior, a.y + 3.5f),
                                            paleta.borde.u32(), 1.0f);
    }
    espacio(10.0f - ImGui::GetStyle().ItemSpacing.y);

    // The two columns.
    const float espacio_x = ImGui::GetStyle().ItemSpacing.x;
    // Two equal columns with one spacing between them: an interior of 916 and a spacing of 8 give
    // 454 each.
    const float ancho_columna = (interior - espacio_x) * 0.5f;
    const std::vector<std::string> recientes = ordenar_recientes_bienvenida(contenido.recientes, contenido.tipo, 8);
    for (int columna = 0; columna < 2; ++columna) {
        const bool izquierda = columna == 0;
        if (!izquierda) ImGui::SameLine(0.0f, espacio_x);
        MarcoTarjeta seccion;
        seccion.margen_interior = 12.0f;
        seccion.radio = 8.0f;
        seccion.relleno = paleta.fondo_panel;
        seccion.color_borde = paleta.borde;
        // The group makes the column a single item, so the SameLine of the second pass sets the
        // next column beside all of it and not beside its last line.
        ImGui::BeginGroup();
        comenzar_marco(seccion, ImVec2(ancho_columna, 250.0f + 24.0f));
        // The toolkit keeps an ID stack for each window, so this is pushed after the frame is
        // opened and popped before it is closed.
        ImGui::PushID(columna);
        texto_estilo(izquierda ? kTituloRecientes() : kTituloPlantillas(), 13.5f, EstiloFuente::Normal, paleta.texto);
        texto_estilo(izquierda ? kPistaRecientes() : kPistaPlantillas(), 10.5f, EstiloFuente::Normal,
                     paleta.texto_suave);
        espacio(8.0f - ImGui::GetStyle().ItemSpacing.y);
        const bool hay = izquierda ? !recientes.empty() : !contenido.plantillas.empty();
        if (hay) {
            const std::string id = std::string(izquierda ? "bienvenida_recientes" : "bienvenida_plantillas") + "_" +
                                   titulo_programa;
            area_desplazable(id, ancho_columna - 24.0f, 265.0f, [&] {
                if (izquierda) {
                    for (std::size_t i = 0; i < recientes.size(); ++i) {
                        // The cards use the same IDs inside, so without the index they would share
                        // one button and one menu.
                        ImGui::PushID(static_cast<int>(i));
                        const TextoEntrada t = texto_entrada_reciente(recientes[i]);
                        if (tarjeta_entrada_bienvenida(paleta, modulo_para_archivo(fs::path(recientes[i])), t.titulo,
                                                       t.detalle, recientes[i])) {
                            accion.valor = AccionBienvenida::AbrirReciente{fs::path(recientes[i])};
                        }
                        espacio(5.0f - ImGui::GetStyle().ItemSpacing.y);
                        ImGui::PopID();
                    }
                } else {
                    for (std::size_t i = 0; i < contenido.plantillas.size(); ++i) {
                        const PlantillaBienvenida& p = contenido.plantillas[i];
                        ImGui::PushID(static_cast<int>(i));
                        // A path that is not valid UTF-8 is kept from the card, which then has no
                        // tooltip and no path items in its menu. The card can still be chosen,
                        // because the choice carries the index and the original path is looked up
                        // later.
                        std::optional<std::string> ruta;
                        if (p.ruta) {
                            std::string r = p.ruta->string();
                            if (tabro::utf8_valido(r)) ruta = std::move(r);
                        }
                        std::optional<std::string_view> vista;
                        // vista points into ruta, so ruta has to live until the card has been
                        // drawn.
                        if (ruta) vista = *ruta;
                        if (tarjeta_entrada_bienvenida(paleta, p.tipo, p.nombre, p.detalle, vista)) {
                            // The index counts within contenido.plantillas, so whoever answers the
                            // choice must use that same list.
                            accion.valor = AccionBienvenida::ElegirPlantilla{i};
                        }
                        espacio(5.0f - ImGui::GetStyle().ItemSpacing.y);
                        ImGui::PopID();
                    }
                }
            });
        } else {
            texto_estilo(izquierda ? kSinRecientes() : kSinPlantillas(), 11.5f, EstiloFuente::Normal,
                         paleta.texto_suave);
        }
        ImGui::PopID();
        terminar_marco();
        ImGui::EndGroup();
    }
    terminar_marco();
    espacio(12.0f);
    // EndChild is required whatever BeginChild returned, so the function must not return early
    // above.
    ImGui::EndChild();
    return accion;
}

// The own cards give way in one case: the catalogue is set to take their place and has at least
// one card. An empty catalogue brings them back, so the column need not stay empty.
bool con_tarjetas_propias(const DatosBienvenida& datos, std::size_t tarjetas_catalogo) {
    return datos.catalogo != CatalogoBienvenida::EnLugarDeLasPropias || tarjetas_catalogo == 0;
}

// Builds the panel's content, with the cards in the order that aplicar_eleccion_bienvenida counts
// on. In the replacing mode, three catalogue cards give just those three, while an empty catalogue
// gives the own cards.
ContenidoBienvenida contenido_bienvenida(const DatosBienvenida& datos, std::vector<std::string> recientes,
                                         const std::vector<PlantillaBienvenida>& catalogo) {
    ContenidoBienvenida c;
    c.tipo = datos.tipo;
    c.titulo = datos.titulo;
    c.descripcion = datos.descripcion;
    c.texto_boton_principal = datos.texto_boton_principal;
    c.texto_boton_secundario = datos.texto_boton_secundario;
    c.recientes = std::move(recientes);
    if (con_tarjetas_propias(datos, catalogo.size())) {
        // The example has no path, so it can be recognised only by its place at the front; nothing
        // may be inserted before it.
        if (datos.ejemplo)
            c.plantillas.push_back({datos.ejemplo->titulo, datos.ejemplo->detalle, std::nullopt, datos.tipo});
        c.plantillas.insert(c.plantillas.end(), datos.otras_tarjetas.begin(), datos.otras_tarjetas.end());
    }
    if (datos.catalogo != CatalogoBienvenida::Ninguno)
        c.plantillas.insert(c.plantillas.end(), catalogo.begin(), catalogo.end());
    return c;
}

// Calls the response that matches the choice; no choice calls nothing. con_ejemplo and otras must
// describe the front of tarjetas as it was built. With an example, two other cards and six in all,
// index 0 calls ejemplo, 1 and 2 call otra_tarjeta with 0 and 1, and 3 to 5 open their paths.
void aplicar_eleccion_bienvenida(const AccionBienvenida& eleccion, const std::vector<PlantillaBienvenida>& tarjetas,
                                 bool con_ejemplo, const RespuestasBienvenida& respuestas, std::size_t otras) {
    // A response left unset is skipped, so a program can supply just those it needs.
    const auto llamar = [](const auto& respuesta, const auto&... argumentos) {
        if (respuesta) respuesta(argumentos...);
    };
    if (std::holds_alternative<AccionBienvenida::BotonPrincipal>(eleccion.valor)) {
        llamar(respuestas.boton_principal);
    } else if (std::holds_alternative<AccionBienvenida::BotonSecundario>(eleccion.valor)) {
        llamar(respuestas.boton_secundario);
    } else if (const auto* r = std::get_if<AccionBienvenida::AbrirReciente>(&eleccion.valor)) {
        llamar(respuestas.abrir, r->ruta);
    } else if (const auto* t = std::get_if<AccionBienvenida::ElegirPlantilla>(&eleccion.valor)) {
        const std::size_t primera_otra = con_ejemplo ? 1 : 0;
        if (con_ejemplo && t->indice == 0) {
            llamar(respuestas.ejemplo);
        } else if (t->indice >= primera_otra && t->indice < primera_otra + otras) {
            // The program's own cards are answered here by position, even when they have a path.
            // The branch after this one opens catalogue cards and ignores a card without a path.
            llamar(respuestas.otra_tarjeta, t->indice - primera_otra);
        } else if (t->indice < tarjetas.size() && tarjetas[t->indice].ruta) {
            llamar(respuestas.abrir, *tarjetas[t->indice].ruta);
        }
    }
}

// Loads a module's catalogue on first request and keeps it until the program ends, so later
// changes to the templates do not show. The optional tells not read from read and empty, which
// avoids loading an empty catalogue again each time. The enum value is the array index, so it must
// stay below the number of kTiposModuloSuite. The cache has no lock; keep its callers on one
// thread.
const std::vector<PlantillaBienvenida>& catalogo_bienvenida(TipoModuloSuite tipo) {
    static std::array<std::optional<std::vector<PlantillaBienvenida>>, std::size(kTiposModuloSuite)> leidos;
    auto& leido = leidos[static_cast<std::size_t>(tipo)];
    if (!leido) leido = cargar_plantillas_modulo(tipo);
    return *leido;
}

void pantalla_bienvenida(const PaletaSuite& paleta, const DatosBienvenida& datos, std::vector<std::string> recientes,
                         const RespuestasBienvenida& respuestas) {
    // A lasting empty list lets catalogo be a reference in both cases, without a copy, and with
    // Ninguno no templates are loaded.
    static const std::vector<PlantillaBienvenida> kSinCatalogo;
    const std::vector<PlantillaBienvenida>& catalogo =
        datos.catalogo == CatalogoBienvenida::Ninguno ? kSinCatalogo : catalogo_bienvenida(datos.tipo);
    const ContenidoBienvenida c = contenido_bienvenida(datos, std::move(recientes), catalogo);
    // Decided from the same catalogue as the content, so that both agree on the order. When the
    // own cards are left out, the example flag is false and the count is 0, which makes index 0
    // the first catalogue card.
    const bool propias = con_tarjetas_propias(datos, catalogo.size());
    aplicar_eleccion_bienvenida(panel_bienvenida(paleta, c), c.plantillas, propias && datos.ejemplo.has_value(),
                                respuestas, propias ? datos.otras_tarjetas.size() : 0);
}

}  // namespace velto
