// Demonstration of the suite's shared GUI: splash, welcome screen, the virtualised grid over
// a million rows, the three chart kinds and the loading overlay. With "--humo <folder>" it
// walks through them by itself, writes a screenshot of each and closes.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "velto_ui_common/bienvenida.hpp"
#include "velto_ui_common/carga.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/graficos.hpp"
#include "velto_ui_common/grid.hpp"
#include "velto_ui_common/plantillas.hpp"
#include "velto_ui_common/splash.hpp"
#include "velto_servicios/trabajo.hpp"
#include "velto_ui_common/ventana_glfw.hpp"

namespace {

using namespace velto;

enum class Vista { Bienvenida, Tabla, Graficos };

// Everything that must outlive a frame. The interface is rebuilt on each call to cuadro, so clicks
// and the smoke-test script act by changing these fields, and the drawing code reads them.
struct Demo {
    EstadoSplash splash;
    // Empty until the first frame, so that it differs from any theme and cuadro applies one at the
    // start.
    std::optional<TemaSuite> tema_aplicado;
    TemaSuite tema = TemaSuite::Oscuro;
    Vista vista = Vista::Bienvenida;
    EstadoCarga carga;
    EstadoGrid grid;
    EstadoGrafico graficos[3];
    std::vector<SerieGrafico> series_barras;
    std::vector<SerieGrafico> series_lineas;
    std::vector<SerieGrafico> series_puntos;
    std::vector<std::string> meses;
    std::vector<float> anchos;
    std::string estado = "Listo";
    // The constructor leaves this null. The main function has to fill it before the window loop
    // starts, because cuadro uses it without a check.
    std::unique_ptr<DialogosArchivo> dialogos;
    // Smoke-test script.
    std::optional<std::filesystem::path> humo;
    int cuadros_tras_splash = 0;
    // Written by vista_graficos while it draws and read some frames later by guion_humo, which
    // needs the screen position of each chart to put the pointer over its data.
    ImVec2 origen_grafico[3];
    ImVec2 tam_grafico;

    Demo() {
        meses = {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago"};
        SerieGrafico a{"Norte", {}, {}, rgb(0x3898EC)};
        SerieGrafico b{"Sur", {}, {}, rgb(0xE5A93B)};
        // The bar series have no x values; their eight heights go by position with the eight month
        // names.
        for (int i = 0; i < 8; ++i) {
            a.y.push_back(1200 + 300 * std::sin(i * 0.8));
            b.y.push_back(900 + 250 * std::cos(i * 0.6));
        }
        series_barras = {a, b};
        SerieGrafico l{"Temperatura", {}, {}, rgb(0x28B472)};
        // 121 points at steps of 0.1, so x runs from 0 to 12.
        for (int i = 0; i <= 120; ++i) {
            l.x.push_back(i * 0.1);
            l.y.push_back(20 + 6 * std::sin(i * 0.1) + 0.5 * std::sin(i * 1.3));
        }
        series_lineas = {l};
        SerieGrafico p{"Clientes", {}, {}, rgb(0xE0647A)};
        for (int i = 0; i < 200; ++i) {
            // The remainder scatters x between 0 and 10 without a random generator, so the picture
            // is the same on each run: i = 3 gives 111 % 101 = 10, that is 1.0.
            const double x = (i * 37 % 101) / 10.0;
            p.x.push_back(x);
            p.y.push_back(3 * x + 8 * std::sin(i * 12.9898) );
        }
        series_puntos = {p};
        anchos.resize(200);
        // The widths differ from column to column, so the grid can't rely on a constant step: 90
        // for the first, then 120, 140 and 100 in turn.
        for (std::size_t c = 0; c < anchos.size(); ++c) anchos[c] = c == 0 ? 90.0f : 100.0f + static_cast<float>(c % 3) * 20.0f;
    }
};

void barra_titulo(ContextoVentana& v, Demo& d, const PaletaSuite& p) {
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float ancho = ImGui::GetContentRegionAvail().x;
    // The drag zone covers the whole bar and is laid down first; the cursor then goes back to the
    // left so that the logo and buttons are placed over it.
    zona_arrastre_ventana(v, a, ImVec2(a.x + ancho, a.y + 32.0f), "demo_drag");
    ImGui::SetCursorScreenPos(ImVec2(a.x, a.y + 4.0f));
    const ImVec2 logo = ImGui::GetCursorScreenPos();
    // Reserves the logo's space in the layout, since painting straight into the draw list does not
    // move the cursor.
    ImGui::Dummy(ImVec2(24, 24));
    pintar_icono_modulo(ImGui::GetWindowDrawList(), logo, ImVec2(logo.x + 24, logo.y + 24), TipoModuloSuite::Tabro);
    ImGui::SameLine();
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 4.0f);
    texto_estilo("Velto Demo", 13.5f, EstiloFuente::Negrita, p.texto, false);
    ImGui::SameLine(0, 24);
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, a.y + 4.0f));
    // A click on a view button takes effect in this same frame, because cuadro chooses the view
    // after this bar has been drawn.
    if (boton_icono_texto_estilo(IconoSuite::Nuevo, "Bienvenida", d.vista == Vista::Bienvenida, p.acento, p).clic)
        d.vista = Vista::Bienvenida;
    ImGui::SameLine();
    if (boton_icono_texto_estilo(IconoSuite::Tabla, "Tabla 1M x 200", d.vista == Vista::Tabla, p.acento, p).clic)
        d.vista = Vista::Tabla;
    ImGui::SameLine();
    if (boton_icono_texto_estilo(IconoSuite::GraficoBarras, "Gráficos", d.vista == Vista::Graficos, p.acento, p).clic)
        d.vista = Vista::Graficos;
    ImGui::SameLine();
    if (boton_icono_texto(IconoSuite::Reloj, "Carga", p.ambar, p).clic) {
        // The start time is what cuadro later measures to take the overlay away, as no real work
        // stands behind it to finish.
        d.carga = EstadoCarga{"Abriendo 'ventas_2026.xlsx'", "Leyendo hoja 'Resumen'...", 0.45f,
                              std::chrono::steady_clock::now(), true};
    }
    ImGui::SameLine();
    if (boton_solo_icono(IconoSuite::Radio, "Cambiar tema", p.texto, true, p).clic) {
        // Only the wish is stored here. The rest of this frame keeps the palette it was given, and
        // the next call to cuadro applies the new theme.
        d.tema = d.tema == TemaSuite::Oscuro ? TemaSuite::Claro : TemaSuite::Oscuro;
    }
    ImGui::SameLine();
    boton_solo_icono(IconoSuite::Deshacer, "Deshacer (sin cambios)", p.texto, false, p);
    ImGui::SetCursorScreenPos(ImVec2(a.x + ancho - kAnchoBotonesVentana, a.y + 4.0f));
    // An unknown maximised state counts as not maximised, and the same value goes to the drawing
    // of the buttons and to the action they trigger.
    const bool max = v.maximizada.value_or(false);
    aplicar_accion_boton_ventana(v, botones_ventana(p, max, "Cerrar Velto Demo"), max);
    // The content below starts at a fixed height, whatever the size of the items placed in the
    // bar.
    ImGui::SetCursorScreenPos(ImVec2(a.x, a.y + 36.0f));
    ImGui::Separator();
}

// No cell is stored: the model holds just sizes, widths and two functions that write a text when
// asked. That is how 200 million cells can be offered while the model is built afresh in each
// frame.
void vista_tabla(Demo& d, const PaletaSuite& p) {
    ModeloGrid m;
    m.filas = 1'000'000;
    m.columnas = 200;
    m.anchos = d.anchos;
    // The text depends on nothing but the row and the column, so a cell shows the same content
    // whenever it scrolls back into view. For the first row, column 1 gives 4729, column 2 gives
    // 2.2 and column 3 gives Oeste.
    m.texto_celda = [](std::size_t f, std::size_t c, std::string& t) {
        if (c == 0) {
            t = "Fila ";
            t += std::to_string(f + 1);
        } else if (c % 3 == 1) {
            t = std::to_string((f * 7919 + c * 104729) % 100000);
        } else if (c % 3 == 2) {
            t = std::to_string((f * 31 + c) % 1000) + "." + std::to_string((f + c) % 100);
        } else {
            static const char* regiones[] = {"Norte", "Sur", "Este", "Oeste", "Centro"};
            t = regiones[(f + c) % 5];
        }
    };
    m.texto_encabezado = [](std::size_t c, std::string& t) { t = c == 0 ? "Nombre" : "Columna " + std::to_string(c + 1); };
    // The 30 pixels left free at the bottom are for the status line drawn after the grid.
    const RespuestaGrid r = grid_virtual("demo_grid", m, d.grid, p, ImVec2(0, ImGui::GetContentRegionAvail().y - 30));
    // Rows and columns count from 0 inside and from 1 on screen.
    if (r.clic) d.estado = "Celda " + std::to_string(r.clic->fila + 1) + ", " + std::to_string(r.clic->columna + 1);
    if (r.clic_encabezado) d.estado = "Encabezado " + std::to_string(*r.clic_encabezado + 1);
    texto_estilo(d.estado + "  •  primera fila " + std::to_string(d.grid.primera_fila + 1), 12.0f, EstiloFuente::Normal,
                 p.texto_suave, false);
}

void vista_graficos(Demo& d, const PaletaSuite& p) {
    // Three equal widths after taking off the two gaps of 8 between charts: 1016 pixels available
    // give 333.3 each.
    const float w = (ImGui::GetContentRegionAvail().x - 16.0f) / 3.0f;
    const float h = ImGui::GetContentRegionAvail().y - 30.0f;
    const TipoGrafico tipos[] = {TipoGrafico::Barras, TipoGrafico::Lineas, TipoGrafico::Dispersion};
    const std::vector<SerieGrafico>* datos[] = {&d.series_barras, &d.series_lineas, &d.series_puntos};
    const char* titulos[] = {"Ventas por mes (barras)", "Temperatura (líneas)", "Clientes (dispersión)"};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) ImGui::SameLine(0, 8);
        ImGui::BeginGroup();
        texto_estilo(titulos[i], 12.5f, EstiloFuente::Negrita, p.texto, false);
        // Taken after the title, so it is the corner of the chart itself. The 24 pixels removed
        // from the height make room for that title, and the size kept here must stay equal to the
        // one passed to grafico, since guion_humo computes pointer positions from it.
        d.origen_grafico[i] = ImGui::GetCursorScreenPos();
        d.tam_grafico = ImVec2(w, h - 24);
        grafico(titulos[i], tipos[i], *datos[i], d.graficos[i], p, ImVec2(w, h - 24), d.meses);
        ImGui::EndGroup();
    }
    texto_estilo("Rueda: zoom  •  Arrastrar: mover  •  Doble clic: restablecer", 11.5f, EstiloFuente::Normal,
                 p.texto_suave, false);
}

// The smoke-test script, one step per frame count after the splash.
void guion_humo(ContextoVentana& v, Demo& d) {
    // Needs d.humo to be set; cuadro checks that before calling.
    const auto& dir = *d.humo;
    const int f = ++d.cuadros_tras_splash;
    // The steps are counted in frames and no user input arrives to cause them, so another one is
    // requested right away.
    v.pedir_repintado(0.01);
    // Leaves the file name in the window context. The script runs at the end of cuadro, so a
    // change of state made in one step is first drawn in the next frame; that is why captures come
    // some frames after the change they show.
    auto captura = [&](const char* nombre) { v.captura = (dir / nombre).string(); };
    using T = ComandoVentana::Tipo;
    if (f == 40) captura("bienvenida.png");
    if (f == 41) d.tema = TemaSuite::Claro;
    if (f == 44) captura("bienvenida_claro.png");
    if (f == 45) {
        d.tema = TemaSuite::Oscuro;
        PeticionDialogo p;
        p.tipo = TipoDialogo::Guardar;
        p.filtros = {{"Archivos CSV", {"csv"}}};
        p.nombre_propuesto = "limpio_ventas.csv";
        p.carpeta_inicial = std::filesystem::current_path() / "plantillas";
        d.dialogos->pedir(p);
    }
    if (f == 50) captura("dialogo.png");
    // Nobody answers the dialog opened at step 45, so it is dropped by replacing its owner with a
    // new one that has no request.
    if (f == 52) d.dialogos = crear_dialogos_en_ventana();
    if (f == 53) d.vista = Vista::Tabla;
    // Scrolls 22000 rows per frame, from row 22000 at step 54 to row 462000 at step 74, where the
    // grid stays for the screenshot.
    if (f > 53 && f < 75) d.grid.primera_fila = static_cast<std::size_t>(f - 53) * 22000;
    // Selects a block away from both edges: four rows by three columns, between the cursor at
    // column 80 and the anchor at column 82. The widths of the columns before 80 add up to 9570,
    // close to the horizontal offset of 9000.
    if (f == 75) {
        d.grid.desplazamiento_x = 9000.0;
        d.grid.cursor = CeldaGrid{d.grid.primera_fila + 3, 80};
        d.grid.ancla = CeldaGrid{d.grid.primera_fila + 6, 82};
    }
    if (f == 85) captura("grid.png");
    if (f == 90) d.vista = Vista::Graficos;
    const char* nombres[] = {"grafico_barras.png", "grafico_lineas.png", "grafico_dispersion.png"};
    for (int i = 0; i < 3; ++i) {
        // The charts take turns at steps 100, 120 and 140, and each screenshot comes ten frames
        // after the pointer moves, leaving time for the hover to show. The view changed at step
        // 90, so the chart positions are already recorded.
        const int base = 100 + i * 20;
        if (f == base) {
            // Over the third bar of the first series, or over the 16th or 40th point.
            const TipoGrafico tipos[] = {TipoGrafico::Barras, TipoGrafico::Lineas, TipoGrafico::Dispersion};
            const std::vector<SerieGrafico>* datos[] = {&d.series_barras, &d.series_lineas, &d.series_puntos};
            const std::size_t punto[] = {2, 15, 40};
            // Recomputes the range that fits the data. It matches what is on screen as long as the
            // script has not zoomed or moved the chart.
            const VistaGrafico vg = vista_ajustada(tipos[i], *datos[i]);
            const SerieGrafico& s = datos[i]->front();
            // Bar groups are centred on whole numbers, so the third is at 2; the shift of 0.2 to
            // the left aims at the first of its two series, and half the bar's height puts the
            // pointer well inside it.
            const double x = i == 0 ? 2.0 - 0.2 : s.x[punto[i]];
            const double y = i == 0 ? s.y[2] * 0.5 : s.y[punto[i]];
            const ImVec2 o = d.origen_grafico[i];
            // The margins must agree with the plot area that grafico draws: 58 on the left and 12
            // on the right make 70, and 10 above and 26 below make 36.
            const float w = d.tam_grafico.x - 70.0f;
            const float h = d.tam_grafico.y - 36.0f;
            const float px = o.x + 58.0f + static_cast<float>((x - vg.x0) / (vg.x1 - vg.x0)) * w;
            // Screen coordinates grow downwards, so the value is subtracted from the bottom edge:
            // vg.y0 falls at the bottom and vg.y1 at the top.
            const float py = o.y + 10.0f + h - static_cast<float>((y - vg.y0) / (vg.y1 - vg.y0)) * h;
            v.pedir({T::MoverPuntero, px, py});
        }
        if (f == base + 10) captura(nombres[i]);
    }
    if (f == 165) {
        d.vista = Vista::Tabla;
        // The start is set 3.2 seconds back so that the overlay appears as a load already under
        // way. The four-second limit in cuadro does not apply during the script, so the overlay is
        // still there for the screenshot at step 185.
        d.carga = EstadoCarga{"Abriendo 'ventas_2026.xlsx'", "Leyendo hoja 'Resumen' (fila 48 213 de 107 000)...", 0.45f,
                              std::chrono::steady_clock::now() - std::chrono::milliseconds(3200), true};
    }
    if (f == 185) captura("carga.png");
    if (f == 195) v.pedir({T::Cerrar});
}

void cuadro(ContextoVentana& v, Demo& d) {
    // The theme is applied before anything is drawn, so a whole frame shares one theme and the
    // palette taken just below.
    if (d.tema_aplicado != d.tema) {
        aplicar_tema_suite(d.tema);
        d.tema_aplicado = d.tema;
    }
    const PaletaSuite p = PaletaSuite::para_tema(d.tema);
    if (d.splash.activo) {
        // The splash's screenshot is its third frame: the splash lasts that long however slow
        // the frames come.
        if (d.humo) v.humo_cuadro_splash = 3;
        mostrar_splash(v, d.splash, p, TipoModuloSuite::Tabro, "Velto Tabro — Hojas de cálculo y tablas de datos",
                       "Demostración de la interfaz común");
        if (v.humo_splash_listo) v.captura = (*d.humo / "splash.png").string();
        // Nothing else is drawn or counted during the splash, so the script's frame count starts
        // after it.
        return;
    }
    bordes_redimension_ventana(v);
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(vp->Pos);
    ImGui::SetNextWindowSize(vp->Size);
    // Begin reads the rounding as it opens the window, so the style can be popped right after and
    // does not reach windows opened later.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::Begin("##demo", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoMove);
    ImGui::PopStyleVar();
    barra_titulo(v, d, p);
    switch (d.vista) {
        case Vista::Bienvenida: {
            ContenidoBienvenida c;
            c.titulo = "Bienvenido a Velto Tabro";
            c.descripcion = "Hojas de cálculo, tablas de datos y fórmulas vivas. Crea un documento en blanco, abre un "
                            "archivo o empieza desde una plantilla.";
            c.texto_boton_principal = "Crear documento en blanco...";
            c.texto_boton_secundario = "Abrir archivo...";
            // Sample entries with several extensions, one name without any, and one name repeated
            // in capitals.
            c.recientes = {"/home/ana/Documentos/ventas_2026.xlsx", "/home/ana/Documentos/Informe trimestral.pdf",
                           "/home/ana/proyectos/inventario.vtbr", "/home/ana/consultas/clientes.sql",
                           "/home/ana/Documentos/VENTAS_2026.XLSX", "/home/ana/Documentos/LEEME",
                           "/home/ana/tableros/direccion.vdsh"};
            c.plantillas = cargar_plantillas_modulo(TipoModuloSuite::Tabro);
            // Adds a card with no file behind it, which the other templates in the list may have.
            // It goes in before the panel is drawn, so the index the panel returns counts it too.
            c.plantillas.push_back({"Caso de práctica integrado", "Ejemplo • Sin archivo", std::nullopt, TipoModuloSuite::Tabro});
            c.tipo = TipoModuloSuite::Tabro;
            const AccionBienvenida a = panel_bienvenida(p, c);
            if (std::holds_alternative<AccionBienvenida::BotonPrincipal>(a.valor)) d.vista = Vista::Tabla;
            if (std::holds_alternative<AccionBienvenida::BotonSecundario>(a.valor)) {
                // Only makes the request. The answer is collected further down by tomar_resultado,
                // possibly many frames later.
                d.dialogos->pedir(PeticionDialogo{TipoDialogo::Abrir, "", {{"Archivos CSV", {"csv"}}}, "", {}, 0});
            }
            if (const auto* r = std::get_if<AccionBienvenida::AbrirReciente>(&a.valor)) d.estado = r->ruta.string();
            if (const auto* t = std::get_if<AccionBienvenida::ElegirPlantilla>(&a.valor))
                d.estado = "Plantilla " + c.plantillas[t->indice].nombre;
            break;
        }
        case Vista::Tabla: vista_tabla(d, p); break;
        case Vista::Graficos: vista_graficos(d, p); break;
    }
    // Drawn after the view and inside the same window, so an in-window dialog comes out on top of
    // the content.
    d.dialogos->dibujar(p);
    // A result without a path means that the dialog was cancelled, which differs from having no
    // result yet.
    if (auto r = d.dialogos->tomar_resultado()) d.estado = r->ruta ? r->ruta->string() : "Cancelado";
    ImGui::End();
    // The window manager's close or the caption's, read once the title bar is drawn.
    if (v.cierre_solicitado) v.pedir({ComandoVentana::Tipo::Cerrar});
    mostrar_carga(v, d.carga, p, color_modulo(TipoModuloSuite::Tabro));
    // Takes the demonstration overlay away after four seconds, as no job exists to end it. The
    // script is left out because it chooses its own moments.
    if (d.carga.activo && d.carga.inicio && !d.humo &&
        std::chrono::steady_clock::now() - *d.carga.inicio > std::chrono::seconds(4))
        d.carga.activo = false;
    // Comes last, so that the script finds the positions and states left by the frame just drawn.
    if (d.humo) guion_humo(v, d);
}

}  // namespace

int main(int argc, char** argv) {
    // First, so that it is destroyed last: workers handed to the process are joined here.
    GuardiaTrabajos guardia_trabajos;
    Demo d;
    // The bound leaves room for the folder, so a --humo given as the last argument, with no folder
    // after it, is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == "--humo") d.humo = std::filesystem::path(argv[i + 1]);
    }
    // The script uses dialogs drawn inside the window, which its screenshot of the window can
    // include.
    d.dialogos = d.humo ? crear_dialogos_en_ventana() : crear_dialogos_archivo();
    const auto opciones = opciones_ventana_suite(460.0f, 260.0f, crear_icono_ventana(TipoModuloSuite::Tabro),
                                                 tam_pantalla_principal());
    // The callback holds a reference to d, which lives in main until the window loop has returned.
    return ejecutar_ventana_suite(opciones, "Velto Demo", [&](ContextoVentana& v) { cuadro(v, d); });
}
