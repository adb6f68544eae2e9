// A showcase of the control centre's views for the screen test: every thumbnail kind, the
// packages section over an installation made in the output folder, a manual, a legal text,
// the telemetry section with the network off and on, the server tab with a catalogue and
// the template editor, each in the dark and the light theme. "--humo <folder>" writes one
// screenshot of each into the folder and closes; "--copiar" shows the manual alone until the
// window is closed (the test clicks its "Copiar"); otherwise the views cycle every 3 s.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ui/editor_plantilla.hpp"
#include "ui/miniaturas.hpp"
#include "ui/visor.hpp"
#include "ui/vista_paquetes.hpp"
#include "ui/vista_servidor_lan.hpp"
#include "ui/vista_telemetria.hpp"
#include "velto_servicios/trabajo.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/ventana_glfw.hpp"

namespace {

namespace fs = std::filesystem;
using namespace velto;

// Holds one set of sample data and draws one scene of it per frame over the whole window. main
// reads the arguments and runs preparar before the window loop starts, because the scenes draw
// from what preparar leaves in Muestrario. In each frame cuadro applies the theme, draws the scene
// that the index escena points to, and then moves the frame count, the theme and the scene on. The
// requests that the packages and server views return are dropped here, so a click there changes no
// more than what the view writes itself.
enum class Escena { Miniaturas, Paquetes, Manual, Legal, TelemetriaOffline, TelemetriaRed, Servidor, Editor };
// The order of showing. Muestrario::escena indexes this array and kNombres alike, so a new scene
// goes into both at the same place. "--copiar" also picks its scene by position, 2, which moves if
// a scene is inserted before the manual.
constexpr Escena kEscenas[] = {Escena::Miniaturas,        Escena::Paquetes,      Escena::Manual,
                               Escena::Legal,             Escena::TelemetriaOffline, Escena::TelemetriaRed,
                               Escena::Servidor,          Escena::Editor};
// First part of a screenshot's file name: scene 2 in the light theme becomes "manual_claro.png".
constexpr const char* kNombres[] = {"miniaturas", "paquetes", "manual", "legal", "telemetria_offline",
                                    "telemetria_red", "servidor", "editor"};

// Exercises the viewer's shapes: four heading levels, a list, a quote, a table with three
// alignments, a code block and a rule. The last table row has two cells under three columns, and
// the "%s%n" has to reach the screen as typed, which it would not if the text were taken as a
// printf format.
constexpr std::string_view kManual =
    "# Manual de Velto Marvo\n"
    "El centro de control lanza los programas y guarda las **plantillas** de la suite.\n"
    "## Plantillas personales\n"
    "- Pulsa `+ Guardar como plantilla` en la galería.\n"
    "- Elige el archivo, el nombre y la categoría.\n"
    "> Las plantillas personales viven en tu carpeta de configuración.\n"
    "| Tipo | Extensión | Programa |\n"
    "|:---|:---:|---:|\n"
    "| Hoja | .vtbr | **Velto Tabro** |\n"
    "| Tablero | .vdsh | Velto Vanta |\n"
    "| Informe | .vdss |\n"
    "### Desde la línea de órdenes\n"
    "```bash\n"
    "velto_marvo --ayuda --tema tabro\n"
    "velto_marvo --docs   # abre la documentación\n"
    "```\n"
    "---\n"
    "#### Notas: valores como %s%n se muestran tal cual.\n";

// Clause headings in different shapes for the legal layout: "1.", "1.1", an indented "2.", "Art 3"
// and a bare "7", between rules made of equals signs.
constexpr std::string_view kLegal =
    "CONTRATO DE LICENCIA DE USO — SUITE VELTO\n"
    "====\n"
    "1. Objeto\n"
    "   El presente contrato regula el uso de la Suite Velto en los equipos del licenciatario.\n"
    "1.1 Alcance\n"
    "   Incluye los nueve programas, los manuales y los ejemplos.\n"
    "  2. Uso permitido\n"
    "Art 3 Sin garantía adicional\n"
    "7\n"
    "====\n";

// Lives in main for as long as the window runs. The views keep their memory in it between frames
// and receive pointers to some of its members, so those members must stay in place while a frame
// is drawn.
struct Muestrario {
    // Its presence also changes the pace: with a folder, a scene stays five frames; without one,
    // it changes at each frame.
    std::optional<fs::path> humo;
    bool copiar = false;
    fs::path datos;
    // Frames counted for the current scene and theme. It goes back to 0 when either changes.
    int cuadro = 0;
    std::size_t escena = 0;
    TemaSuite tema = TemaSuite::Oscuro;
    // Empty until the first frame, so the comparison in cuadro fails once at the start and the
    // initial theme is applied as well.
    std::optional<TemaSuite> tema_aplicado;

    // Handed to the packages panel so that its source search asks this fixed environment and not
    // the running process, which would make the screenshots depend on the machine.
    marvo::EntornoPaquetes entorno{std::nullopt, std::nullopt, false};
    marvo::EstadoPaquetes paquetes;
    marvo::EstadoVistaPaquetes vista_paquetes;
    marvo::DocumentoAyuda manual, legal;
    marvo::EstadoVisorDocs visor_manual, visor_legal;
    std::vector<EventoTelemetria> eventos;
    ResultadoResumenRed resumen = ResumenTelemetriaRed{};
    ResultadoMensajeRed pulso = std::string("Evento enviado correctamente al servidor LAN (HTTP 200).");
    ResultadoCatalogoRed catalogo = EstadoServidorLan{};
    marvo::EstadoVistaServidorLan vista_catalogo;
    marvo::EstadoNuevaPlantilla nueva;
};

// An output stream does not create folders, so the parents are made first. An existing file is
// replaced, and binary mode writes the bytes as given.
void escribir(const fs::path& ruta, std::string_view texto) {
    fs::create_directories(ruta.parent_path());
    std::ofstream(ruta, std::ios::binary) << texto;
}

// Needs g.datos set beforehand, since it deletes that folder with all its contents to start each
// run from the same state. main ends the path in "datos", which keeps the deletion below the
// output folder and off the screenshots themselves.
void preparar(Muestrario& g) {
    const fs::path inst = g.datos / "instalacion";
    const fs::path paquete = g.datos / "paquete" / "bin";
    fs::remove_all(g.datos);
    // Four programs go into the installation and the other five into the package folder below, so
    // no program is in both and the panel has installed and pending ones to show.
    for (const char* id : {"velto_marvo", "velto_tabro", "velto_vanta", "velto_rivel"}) escribir(inst / id, "x");
    escribir(inst / "docs" / "01.md", "# Manual");
    escribir(inst / "plantillas" / "catalogo.json", "{\"version\":1,\"plantillas\":[]}");
    for (const char* id : {"velto_dossa", "velto_ferzo", "velto_sulko", "velto_planca", "velto_cotra"})
        escribir(paquete / id, "x");
    // The sample files and carpeta_instalada have to be in place before refrescar, so that the
    // state it gathers is that of this installation. The source text and the ticks are then set on
    // top.
    g.paquetes.carpeta_instalada = inst;
    g.paquetes.refrescar();
    g.paquetes.texto_origen = paquete.string();
    g.paquetes.seleccion.modulos[5] = true;
    g.paquetes.seleccion.modulos[6] = true;
    g.paquetes.registro = {"+ Instalado Velto Dossa (velto_dossa).", "! Falta 'velto_cotra' en '%s%n'."};
    g.paquetes.mensaje = marvo::MensajePaquetes{false, "Operación finalizada con 1 advertencia(s): +1 agregado(s), -0 retirado(s)."};

    g.manual.id = "manual_marvo";
    g.manual.contenido = std::string(kManual);
    g.manual.categoria = marvo::CategoriaDocumento::Manuales;
    g.legal.id = "licencia";
    g.legal.contenido = std::string(kLegal);
    g.legal.categoria = marvo::CategoriaDocumento::Legales;

    const char* modulos[] = {"Velto Marvo", "Velto Tabro", "Velto Vanta", "Velto Rivel", "Velto Sulko+"};
    const char* acciones[] = {"inicio_sesion", "lanzar_modulo", "abrir_documento", "crash", "exportar"};
    for (int i = 0; i < 40; ++i) {
        EventoTelemetria e;
        // Three events per day, going back from the 28th: i = 0 to 2 fall on the 28th and i = 39
        // on 28 - 13 = 15, so the day stays valid. The hour steps by 7 and wraps at 24: i = 5
        // gives 35 % 24 = 11.
        e.timestamp_utc = fmt::format("2026-03-{:02}T{:02}:15:00Z", 28 - i / 3, (i * 7) % 24);
        e.equipo = "OFICINA-02";
        e.modulo = modulos[i % 5];
        // Both indexes repeat every five events, so each module is tied to one action: i = 1, 6,
        // 11 and so on are "Velto Tabro" with acciones[3], "crash".
        e.accion = acciones[(i * 3) % 5];
        // Each fourth event keeps an empty detail. Among the rest, multiples of 7 get the literal
        // percent signs: i = 7 does, i = 9 gives "ventas_2023.csv", and i = 28 stays empty because
        // the first test excludes it.
        if (i % 4 != 0) e.detalle = i % 7 == 0 ? "Nota con %s%n tal cual" : fmt::format("ventas_{}.csv", 2020 + i % 6);
        e.sincronizado_red = i % 3 == 0;
        g.eventos.push_back(e);
    }
    ResumenTelemetriaRed r;
    r.total_equipos = 3;
    // Agrees with the per-computer counts below: 611 + 402 + 276 = 1289. Change them together.
    r.total_eventos_red = 1289;
    r.modulos_mas_usados = {{"Velto Tabro", 512}, {"Velto Vanta", 301}, {"Velto Rivel", 120}};
    r.equipos = {{"OFICINA-01", "2.1.0", "2026-03-28T09:12:00Z", "Velto Tabro", 611},
                 {"OFICINA-02", "2.1.0", "2026-03-28T08:55:00Z", "Velto Vanta", 402},
                 {"ALMACEN-01", "2.0.3", "2026-03-27T17:40:00Z", "Velto Rivel", 276}};
    g.resumen = r;
    EstadoServidorLan c;
    c.nombre_servidor = "Servidor Central Vudiv";
    c.version_suite_actual = "2.2.0";
    c.total_paquetes = 5;
    PaqueteServidorLan a;
    a.nombre = "Suite Velto 2.2.0";
    a.version = "2.2.0";
    a.categoria = "suite";
    a.archivo = "SuiteVelto_2.2.0.zip";
    // 178.75 MB in steps of 1024, against about 47 KB for the second package, so two units are
    // shown.
    a.tamano_bytes = 187'432'960;
    a.fecha_subida = "2026-03-20";
    a.notas = "Corrige la exportación a PDF y añade el filtro por módulo %s.";
    a.es_actualizacion_suite = true;
    // Version, notes and the suite flag stay at their defaults, which gives the list a row without
    // those optional texts next to one that has them.
    PaqueteServidorLan b;
    b.nombre = "Plantillas de inventario";
    b.categoria = "plantillas";
    b.archivo = "plantillas_inventario.zip";
    b.tamano_bytes = 48'211;
    b.fecha_subida = "2026-02-11";
    c.paquetes = {a, b};
    // Set once, before the first frame. The view's state identifies a catalogue by a pointer to
    // its packages and their count, so replacing it later would call for
    // vista_catalogo.invalidar().
    g.catalogo = c;

    g.nueva.abierto = true;
    g.nueva.ruta_origen = "/home/ana/Documentos/reporte_ventas_2024.csv";
    g.nueva.nombre = "reporte ventas 2024";
    g.nueva.descripcion = "Ventas mensuales por región.";
    g.nueva.miniatura = marvo::MiniaturaPlantilla::Presupuesto;
}

void escena_miniaturas(const PaletaSuite& p) {
    texto_estilo("Miniaturas de plantillas", 19.0f, EstiloFuente::Negrita, p.texto, false);
    ImGui::Dummy(ImVec2(0, 6));
    // Eleven kinds, six to a row: k = 6 skips SameLine and so starts the second row. The casts
    // below turn k straight into a thumbnail kind, so the bound has to follow that enumeration.
    for (std::size_t k = 0; k < 11; ++k) {
        if (k % 6 != 0) ImGui::SameLine();
        ImGui::BeginGroup();
        const ImVec2 a = ImGui::GetCursorScreenPos();
        // Cycles through the module values 1 to 8 and leaves out 0: k = 7 gives 8, and k = 8
        // starts again at 1.
        const auto tipo = static_cast<TipoModuloSuite>(1 + k % 8);
        marvo::dibujar_miniatura_plantilla(ImGui::GetWindowDrawList(), a, ImVec2(a.x + 198, a.y + 74),
                                           static_cast<marvo::MiniaturaPlantilla>(k), color_modulo(tipo));
        // Drawing into the window's draw list does not move the cursor. The Dummy reserves the
        // thumbnail's 74 pixels plus a gap of 6, without which the label would be written over the
        // picture.
        ImGui::Dummy(ImVec2(198, 74 + 6));
        texto_estilo(marvo::etiqueta_miniatura(static_cast<marvo::MiniaturaPlantilla>(k)), 12.0f, EstiloFuente::Normal,
                     p.texto, false);
        ImGui::EndGroup();
    }
    ImGui::Dummy(ImVec2(0, 10));
    texto_estilo("Documentos en blanco", 14.5f, EstiloFuente::Negrita, p.texto, false);
    for (std::size_t i = 1; i < 9; ++i) {
        if (i != 1) ImGui::SameLine();
        const ImVec2 a = ImGui::GetCursorScreenPos();
        marvo::dibujar_miniatura_plantilla(ImGui::GetWindowDrawList(), a, ImVec2(a.x + 140, a.y + 64),
                                           marvo::MiniaturaPlantilla::DocumentoEnBlanco,
                                           color_modulo(static_cast<TipoModuloSuite>(i)));
        ImGui::Dummy(ImVec2(140, 64));
    }
    ImGui::Dummy(ImVec2(0, 10));
    // Twice the size: the blank mark keeps its size, the designs scale.
    const ImVec2 a = ImGui::GetCursorScreenPos();
    marvo::dibujar_miniatura_plantilla(ImGui::GetWindowDrawList(), a, ImVec2(a.x + 232, a.y + 232),
                                       marvo::MiniaturaPlantilla::DocumentoEnBlanco, color_modulo(TipoModuloSuite::Marvo));
    marvo::dibujar_miniatura_plantilla(ImGui::GetWindowDrawList(), ImVec2(a.x + 250, a.y),
                                       ImVec2(a.x + 482, a.y + 232), marvo::MiniaturaPlantilla::Calendario,
                                       color_modulo(TipoModuloSuite::Rivel));
    // Only 20 pixels wide, to show a design squeezed into a narrow strip. It ends at 520, the
    // width that the Dummy below reserves for all three pictures.
    marvo::dibujar_miniatura_plantilla(ImGui::GetWindowDrawList(), ImVec2(a.x + 500, a.y),
                                       ImVec2(a.x + 520, a.y + 232), marvo::MiniaturaPlantilla::Auditoria,
                                       color_modulo(TipoModuloSuite::Cotra));
    ImGui::Dummy(ImVec2(520, 232));
}

// The child window has the same name for both documents. The identifier that cuadro pushes around
// the scene keeps their scroll positions apart.
void visor(Muestrario& g, marvo::EstadoVisorDocs& estado, const marvo::DocumentoAyuda& d, const PaletaSuite& p) {
    ImGui::BeginChild("cuerpo_documento", ImVec2(0, 0), false);
    marvo::dibujar_visor_documentos(estado, d, p, velto::color_modulo(velto::TipoModuloSuite::Marvo));
    ImGui::EndChild();
    (void)g;
}

void cuadro(ContextoVentana& v, Muestrario& g) {
    if (g.tema_aplicado != g.tema) {
        aplicar_tema_suite(g.tema);
        g.tema_aplicado = g.tema;
    }
    const PaletaSuite p = PaletaSuite::para_tema(g.tema);
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(vp->Pos);
    ImGui::SetNextWindowSize(vp->Size);
    // Begin reads the background colour and the padding, so both are pushed before it and popped
    // right after, which keeps them from reaching child windows and popups.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, p.fondo_base.vec4());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(18, 14));
    ImGui::Begin("##muestrario", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                              ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    // One number per pair of scene and theme: the manual is 4 in the dark and 5 in the light.
    // Widgets of the same name in different scenes thus share no state.
    const ImGuiID id_escena = static_cast<ImGuiID>(g.escena * 2 + (g.tema == TemaSuite::Claro));
    ImGui::PushID(static_cast<int>(id_escena));
    switch (kEscenas[g.escena]) {
        case Escena::Miniaturas: escena_miniaturas(p); break;
        case Escena::Paquetes:
            marvo::dibujar_panel_paquetes(g.paquetes, g.vista_paquetes, {.ingles = false, .funciones_red_activas = true,
                                                                        .ahora = ImGui::GetTime(), .entorno = &g.entorno},
                                          p);
            break;
        case Escena::Manual: visor(g, g.visor_manual, g.manual, p); break;
        case Escena::Legal: visor(g, g.visor_legal, g.legal, p); break;
        case Escena::TelemetriaOffline:
            // The network fields stay at their defaults here. The next scene passes the same
            // events with the network on, a module filter, a last pulse and a summary.
            marvo::mostrar_seccion_telemetria({.eventos = g.eventos,
                                               .ruta_log = "/home/ana/.config/VudivVelto/VeltoTabro/telemetria_local.jsonl",
                                               .num_crashes = 2},
                                              p);
            break;
        case Escena::TelemetriaRed:
            marvo::mostrar_seccion_telemetria({.eventos = g.eventos,
                                               .filtro_modulo = "Velto Tabro",
                                               .funciones_red_activas = true,
                                               .telemetria_red_activa = true,
                                               .servidor_red_url = "http://192.168.1.20:8080/",
                                               .ruta_log = "/home/ana/.config/VudivVelto/VeltoTabro/telemetria_local.jsonl",
                                               .num_crashes = 0,
                                               .ultimo_pulso = &g.pulso,
                                               .resumen_red = &g.resumen},
                                              p);
            break;
        case Escena::Servidor:
            marvo::mostrar_catalogo_servidor_lan({true, "http://192.168.1.20:8080/", &g.catalogo}, g.vista_catalogo, p);
            break;
        case Escena::Editor:
            texto_estilo("Galería de plantillas", 19.0f, EstiloFuente::Negrita, p.texto, false);
            marvo::mostrar_ventana_nueva_plantilla(g.nueva, p);
            break;
    }
    ImGui::PopID();
    ImGui::End();
    if (v.cierre_solicitado) v.pedir({ComandoVentana::Tipo::Cerrar});

    // Leaves before the counting below, so the manual stays on screen, repainted about twenty
    // times a second.
    if (g.copiar) {
        v.pedir_repintado(0.05);
        return;
    }
    // Each view for a few frames, the screenshot on its fourth; the light theme after the dark.
    v.pedir_repintado(g.humo ? 0.01 : 3.0);
    ++g.cuadro;
    // The name is built from the scene just drawn. The scene changes one frame later, at 5, so the
    // capture and the change do not fall in the same frame.
    if (g.humo && g.cuadro == 4) {
        v.captura = (*g.humo / fmt::format("{}_{}.png", kNombres[g.escena], g.tema == TemaSuite::Claro ? "claro" : "oscuro"))
                        .string();
    }
    if (!g.humo || g.cuadro == 5) {
        g.cuadro = 0;
        // Dark, then light, then the next scene in the dark again. A full smoke run is 8 scenes ×
        // 2 themes × 5 frames = 80 frames and 16 screenshots.
        if (g.tema == TemaSuite::Oscuro) {
            g.tema = TemaSuite::Claro;
        } else {
            g.tema = TemaSuite::Oscuro;
            if (++g.escena == std::size(kEscenas)) {
                // Wraps before the next frame indexes kEscenas, since the window may still draw
                // after the close request.
                g.escena = 0;
                if (g.humo) v.pedir({ComandoVentana::Tipo::Cerrar});
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Declared before g so that it is destroyed after it.
    GuardiaTrabajos guardia_trabajos;
    Muestrario g;
    for (int i = 1; i < argc; ++i) {
        // Needs a folder after it; as the last argument, "--humo" is ignored and the views cycle
        // as usual.
        if (std::string_view(argv[i]) == "--humo" && i + 1 < argc) g.humo = fs::path(argv[i + 1]);
        if (std::string_view(argv[i]) == "--copiar") {
            g.copiar = true;
            g.escena = 2;  // the manual
        }
    }
    // Must come before preparar, which empties and fills this folder. Without "--humo" the data
    // goes under the system's temporary folder.
    g.datos = (g.humo ? *g.humo : fs::temp_directory_path() / "marvo_muestrario") / "datos";
    preparar(g);
    auto opciones = opciones_ventana_suite(1280.0f, 800.0f, crear_icono_ventana(TipoModuloSuite::Marvo), std::nullopt);
    return ejecutar_ventana_suite(opciones, "Velto Marvo — Muestrario de vistas", [&](ContextoVentana& v) { cuadro(v, g); });
}
