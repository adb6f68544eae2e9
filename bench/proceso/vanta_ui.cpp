// velto_bench_vanta_ui <case> <files...>: the dashboard program's whole-process cases, run
// through the window state's own actions without a window, printing "name=value" lines as
// the other drivers do (bench/comparar.py reads them).
//
//   abrir F    opens F as the window does (the load job, the executive dashboard installed,
//              the data plan applied) and computes the executive page's figures     rows
//   datos D    writes categorias_1M.csv into folder D (kept when it is there): 1M rows of a
//              category of 10,000 values of uneven frequency, and a number
//   categorias F   opens F, then times the slicer panel's first list of the category
//              column (the 80 most frequent values and their rows)     rows in the list
//   cuadro F   opens F, puts ten category slicers on the page and draws the window once
//              headless (the lists computed and kept), then times the processor seconds of
//              a frame with nothing changed, the mean of 200                        frames
//   agregar F  opens F and times agregar_widget of a bar chart alone (the column guesses,
//              before the page's recompute)                                  widgets
//   arrastre F opens F, fills a free page with 60 cards, computes them, then drags the first
//              card's header a few points every frame: the slowest frame's processor
//              seconds on the window's thread, of 120                        frames
//   titulo F   opens F, a page of 12 cards computed, then types a character into the
//              inspector's title every frame: the slowest frame's processor seconds on the
//              window's thread, of 60 (the recompute each edit asks for runs on its worker)
//                                                                   characters typed
//   tarjetas M the demo data with a page of 50,000 KPI cards in layout M (cuadricula or
//              libre), computed; then the pointer moves over the canvas every frame: the
//              slowest frame's processor seconds on the window's thread, of 120. Then the
//              pointer rests: segundos_reposo is such a frame's, and reposo_dibuja is 1 when a
//              frame at rest asks for a repaint or differs from the one before (the window
//              then draws it), else 0                                 cards computed
//   titulo_grande M   writes a dashboard whose one card has a title of M MB, reads it back
//              and installs it over the demo data, then draws 20 frames with the pointer on
//              the card's header (its tooltip up): the peak resident size over the start
//              (pico_operacion; pico_lectura once the document is read) beside the document's
//              size (bytes_documento), and the slowest frame's processor seconds
//                                                                           title's bytes
//
// Besides the seconds it prints the peak resident size over the start (pico_operacion) and
// the resident bytes the installed tables hold (bytes_tabla).
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>

#include "../par.hpp"
#include "cuadro.hpp"
#include "informe.hpp"
#include "vanta_ui/app.hpp"
#include "velto_ui_common/arnes.hpp"

namespace {

using velto_bench::huella;
using velto_bench::segundos_reloj;

constexpr std::size_t kFilasCategorias = 1'000'000;
constexpr std::size_t kValoresCategoria = 10'000;

// A configuration folder of the benchmark's own, for the recent files.
std::filesystem::path carpeta_config() {
    const std::filesystem::path c =
        std::filesystem::temp_directory_path() / ("velto_bench_vanta_ui_" + std::to_string(getpid()));
    std::filesystem::create_directories(c);
    return c;
}

// The window with F loaded, its job done; null (and the message said) when it failed.
std::unique_ptr<vanta_ui::AppTablero> abierta(const char* ruta, const std::filesystem::path& carpeta) {
    auto app = std::make_unique<vanta_ui::AppTablero>(std::nullopt, carpeta / "config.json");
    app->abrir_archivo(ruta);
    while (app->trabajo) {
        if (!app->atender_trabajo()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!app->tabla_efectiva) {
        velto_bench::fallar(app->mensaje_estado);
        return nullptr;
    }
    return app;
}

double segundos_procesador() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

int datos(const std::filesystem::path& dir) {
    const std::filesystem::path ruta = dir / "categorias_1M.csv";
    if (std::filesystem::exists(ruta)) return 0;
    velto_bench::Aleatorio r(0x3C6EF372FE94F82BULL);
    std::string s = "categoria,valor\n";
    s.reserve(kFilasCategorias * 20);
    for (std::size_t i = 0; i < kFilasCategorias; ++i) {
        // Uneven: the product of two uniform draws favours the low values.
        const std::size_t v = r.hasta(kValoresCategoria) * (1 + r.hasta(kValoresCategoria)) / kValoresCategoria;
        s += "cat-" + velto_bench::entero(v) + ',' + velto_bench::entero(r.hasta(100000)) + '\n';
    }
    std::ofstream(ruta, std::ios::binary) << s;
    return 0;
}

int categorias(const char* ruta) {
    const std::filesystem::path carpeta = carpeta_config();
    int n = 0;
    {
        auto app = abierta(ruta, carpeta);
        if (!app) return 1;
        const velto_bench::Cronometro reloj;
        const auto& lista = app->categorias_columna("categoria");
        reloj.informar_operacion();
        std::uint64_t filas = 0;
        for (const auto& [valor, cuenta] : lista) filas += cuenta;
        velto_bench::informar("control", static_cast<double>(filas));
        n = static_cast<int>(lista.size());
    }
    std::error_code ec;
    std::filesystem::remove_all(carpeta, ec);
    return n == 80 ? 0 : 1;
}

int cuadro(const char* ruta) {
    constexpr int kCuadros = 200;
    const std::filesystem::path carpeta = carpeta_config();
    {
        auto app = abierta(ruta, carpeta);
        if (!app) return 1;
        app->splash.activo = false;
        for (int i = 0; i < 10; ++i) {
            app->columna_nuevo_slicer = i % 2 == 0 ? "categoria" : "valor";
            app->agregar_slicer();
        }
        velto::ArnesImGui arnes(ImVec2(1280.0f, 800.0f));
        // The first frames compute the lists and the page; then nothing changes.
        for (int i = 0; i < 3; ++i) arnes.cuadro([&] { app->actualizar(arnes.ventana); });
        app->esperar_recalculo();
        arnes.cuadro([&] { app->actualizar(arnes.ventana); });
        const double antes = segundos_procesador();
        for (int i = 0; i < kCuadros; ++i) arnes.cuadro([&] { app->actualizar(arnes.ventana); });
        velto_bench::informar("segundos", (segundos_procesador() - antes) / kCuadros);
        velto_bench::informar("control", kCuadros);
    }
    std::error_code ec;
    std::filesystem::remove_all(carpeta, ec);
    return 0;
}

int agregar(const char* ruta) {
    const std::filesystem::path carpeta = carpeta_config();
    std::size_t n = 0;
    {
        auto app = abierta(ruta, carpeta);
        if (!app) return 1;
        const std::size_t antes = app->dashboard.paginas.at(0).widgets.size();
        const velto_bench::Cronometro reloj;
        app->agregar_widget(vanta_ui::PlantillaWidget::Barras);
        reloj.informar_operacion();
        n = app->dashboard.paginas.at(0).widgets.size() - antes;
        velto_bench::informar("control", static_cast<double>(n));
    }
    std::error_code ec;
    std::filesystem::remove_all(carpeta, ec);
    return n == 1 ? 0 : 1;
}

// The window drawn until its page's figures are in, then held still for a frame.
void hasta_calculada(vanta_ui::AppTablero& app, velto::ArnesImGui& arnes) {
    for (int i = 0; i < 3; ++i) arnes.cuadro([&] { app.actualizar(arnes.ventana); });
    app.esperar_recalculo();
    arnes.cuadro([&] { app.actualizar(arnes.ventana); });
}

int arrastre(const char* ruta) {
    constexpr int kCuadros = 120;
    const std::filesystem::path carpeta = carpeta_config();
    bool movida = false;
    {
        auto app = abierta(ruta, carpeta);
        if (!app) return 1;
        app->splash.activo = false;
        vanta::PaginaDashboard& pagina = app->dashboard.paginas.at(0);
        pagina.widgets.clear();
        for (int i = 0; i < 60; ++i) app->agregar_widget(static_cast<vanta_ui::PlantillaWidget>(i % 12));
        app->cambiar_modo_lienzo(vanta::ModoLienzo::Libre, 720.0f);
        velto::ArnesImGui arnes(ImVec2(1280.0f, 800.0f));
        hasta_calculada(*app, arnes);
        const vanta::WidgetDashboard primera = app->dashboard.paginas.at(0).widgets.at(0);
        // The first card's header, at the canvas's top left beside the slicers panel.
        ImVec2 puntero(400.0f, 160.0f);
        // Every frame of the drag is timed: the pointer's arrival, the press, each move and
        // the release.
        double peor = 0.0, suma = 0.0;
        const auto medido = [&] {
            const double antes = segundos_reloj();
            arnes.cuadro([&] { app->actualizar(arnes.ventana); });
            const double s = segundos_reloj() - antes;
            peor = std::max(peor, s);
            suma += s;
        };
        arnes.mover_raton(puntero);
        medido();
        arnes.boton_raton(0, true);
        medido();
        for (int i = 0; i < kCuadros; ++i) {
            puntero.x += i % 2 == 0 ? 3.0f : -1.0f;
            puntero.y += 1.0f;
            arnes.mover_raton(puntero);
            medido();
        }
        arnes.boton_raton(0, false);
        medido();
        const vanta::WidgetDashboard& despues = app->dashboard.paginas.at(0).widgets.at(0);
        movida = despues.pos_x != primera.pos_x || despues.pos_y != primera.pos_y;
        velto_bench::informar("segundos", peor);
        velto_bench::informar("segundos_medios", suma / (kCuadros + 3));
        velto_bench::informar("control", kCuadros);
    }
    std::error_code ec;
    std::filesystem::remove_all(carpeta, ec);
    return movida ? 0 : velto_bench::fallar("la tarjeta no se movió: el puntero no dio en su cabecera");
}

int titulo(const char* ruta) {
    constexpr int kCuadros = 60;
    const std::filesystem::path carpeta = carpeta_config();
    std::size_t escritos = 0;
    {
        auto app = abierta(ruta, carpeta);
        if (!app) return 1;
        app->splash.activo = false;
        while (app->dashboard.paginas.at(0).widgets.size() < 12) app->agregar_widget(vanta_ui::PlantillaWidget::Barras);
        app->widget_seleccionado = app->dashboard.paginas.at(0).widgets.at(0).id;
        velto::ArnesImGui arnes(ImVec2(1280.0f, 800.0f));
        hasta_calculada(*app, arnes);
        const std::size_t antes_largo = app->dashboard.paginas.at(0).widgets.at(0).titulo.size();
        // The inspector's title field.
        arnes.clic(ImVec2(1134.0f, 220.0f), [&] { app->actualizar(arnes.ventana); });
        double peor = 0.0, suma = 0.0;
        for (int i = 0; i < kCuadros; ++i) {
            arnes.caracter('a' + static_cast<unsigned int>(i % 26));
            const double antes = segundos_reloj();
            arnes.cuadro([&] { app->actualizar(arnes.ventana); });
            const double s = segundos_reloj() - antes;
            peor = std::max(peor, s);
            suma += s;
        }
        escritos = app->dashboard.paginas.at(0).widgets.at(0).titulo.size() - antes_largo;
        velto_bench::informar("segundos", peor);
        velto_bench::informar("segundos_medios", suma / kCuadros);
        velto_bench::informar("control", static_cast<double>(escritos));
        app->esperar_recalculo();
    }
    std::error_code ec;
    std::filesystem::remove_all(carpeta, ec);
    return escritos == static_cast<std::size_t>(kCuadros) ? 0 : velto_bench::fallar("el título no recibió lo tecleado");
}

// The demo data, its first page holding one KPI card alone; that page.
vanta::PaginaDashboard& con_un_kpi(vanta_ui::AppTablero& app) {
    app.splash.activo = false;
    app.cargar_dataset_demo();
    vanta::PaginaDashboard& pagina = app.dashboard.paginas.at(0);
    pagina.widgets.clear();
    app.agregar_widget(vanta_ui::PlantillaWidget::Kpi);
    return pagina;
}

int tarjetas(std::string_view modo) {
    constexpr std::size_t kTarjetas = 50'000;
    constexpr int kCuadros = 120;
    const std::filesystem::path carpeta = carpeta_config();
    std::size_t calculadas = 0;
    {
        vanta_ui::AppTablero app(std::nullopt, carpeta / "config.json");
        vanta::PaginaDashboard& pagina = con_un_kpi(app);
        const vanta::WidgetDashboard kpi = pagina.widgets.at(0);
        pagina.widgets.clear();
        for (std::size_t i = 0; i < kTarjetas; ++i) {
            vanta::WidgetDashboard w = kpi;
            w.id = "kpi-" + velto_bench::entero(i);
            w.titulo = "Indicador " + velto_bench::entero(i);
            w.pos_x = w.pos_y = 0.0f;  // never placed: the free layout lays them out
            pagina.widgets.push_back(std::move(w));
        }
        app.widget_seleccionado = pagina.widgets.front().id;
        if (modo == "libre") app.cambiar_modo_lienzo(vanta::ModoLienzo::Libre, 720.0f);
        app.recalcular = true;
        velto::ArnesImGui arnes(ImVec2(1280.0f, 800.0f));
        hasta_calculada(app, arnes);
        calculadas = app.resultados_widgets.size();
        // The pointer crosses the canvas, a few points a frame.
        ImVec2 puntero(320.0f, 200.0f);
        double peor = 0.0, suma = 0.0;
        for (int i = 0; i < kCuadros; ++i) {
            puntero.x = 320.0f + static_cast<float>(i * 5 % 600);
            puntero.y = 200.0f + static_cast<float>(i * 3 % 400);
            arnes.mover_raton(puntero);
            const double antes = segundos_reloj();
            arnes.cuadro([&] { app.actualizar(arnes.ventana); });
            const double s = segundos_reloj() - antes;
            peor = std::max(peor, s);
            suma += s;
        }
        // At rest: the pointer stays, nothing changes.
        for (int i = 0; i < 3; ++i) arnes.cuadro([&] { app.actualizar(arnes.ventana); });
        const std::uint64_t anterior = huella(*arnes.datos_dibujo());
        const double antes = segundos_reloj();
        arnes.cuadro([&] { app.actualizar(arnes.ventana); });
        const double reposo = segundos_reloj() - antes;
        const bool pide = arnes.ventana.repintar_en.has_value() && *arnes.ventana.repintar_en < 0.5;
        const bool dibuja = pide || huella(*arnes.datos_dibujo()) != anterior;
        velto_bench::informar("segundos", peor);
        velto_bench::informar("segundos_medios", suma / kCuadros);
        velto_bench::informar("segundos_reposo", reposo);
        velto_bench::informar("reposo_dibuja", dibuja ? 1.0 : 0.0);
        velto_bench::informar("control", static_cast<double>(calculadas));
    }
    std::error_code ec;
    std::filesystem::remove_all(carpeta, ec);
    return calculadas == kTarjetas ? 0 : velto_bench::fallar("no se calcularon las 50.000 tarjetas");
}

int abrir(const char* ruta) {
    using velto_bench::informar;
    // The recent files go to a configuration of the benchmark's own.
    const std::filesystem::path carpeta =
        std::filesystem::temp_directory_path() / ("velto_bench_vanta_ui_" + std::to_string(getpid()));
    std::filesystem::create_directories(carpeta);
    const double antes = velto_bench::residente();
    velto_bench::reiniciar_pico();
    const velto_bench::Cronometro reloj;
    int filas = 0;
    {
        vanta_ui::AppTablero app(std::nullopt, carpeta / "config.json");
        app.abrir_archivo(ruta);
        while (app.trabajo) {
            if (!app.atender_trabajo()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!app.tabla_efectiva) return velto_bench::fallar(app.mensaje_estado);
        informar("segundos_carga", reloj.segundos());
        app.recalcular_vista();
        app.esperar_recalculo();
        reloj.informar_operacion();
        informar("pico_operacion", velto_bench::pico_residente() - antes);
        informar("bytes_tabla", velto_bench::residente() - antes);
        informar("tarjetas", static_cast<double>(app.resultados_widgets.size()));
        filas = static_cast<int>(app.filas_activas.size());
        informar("control", filas);
    }
    std::error_code ec;
    std::filesystem::remove_all(carpeta, ec);
    return filas > 0 ? 0 : 1;
}

}  // namespace

int titulo_grande(std::size_t megas) {
    const std::filesystem::path carpeta = carpeta_config();
    const std::filesystem::path ruta = carpeta / "titulo_grande.vdsh";
    std::size_t largo = 0;
    double peor = 0.0;
    {
        vanta_ui::AppTablero app(std::nullopt, carpeta / "config.json");
        vanta::PaginaDashboard& pagina = con_un_kpi(app);
        {
            std::string& t = pagina.widgets.at(0).titulo;
            t.reserve(megas << 20);
            while (t.size() + 16 < (megas << 20)) t += "Ventas del año ";
        }
        if (auto r = app.dashboard.guardar_archivo(ruta); !r) return velto_bench::fallar(r.error().mensaje());
        app.dashboard.paginas.at(0).widgets.clear();
        app.widget_seleccionado.reset();
        app.recalcular = true;
        velto::ArnesImGui arnes(ImVec2(1280.0f, 800.0f));
        hasta_calculada(app, arnes);
        malloc_trim(0);
        const double antes = velto_bench::residente();
        velto_bench::reiniciar_pico();
        auto leido = vanta::DashboardVanta::abrir_archivo(ruta);
        if (!leido) return velto_bench::fallar(leido.error().mensaje());
        velto_bench::informar("pico_lectura", velto_bench::pico_residente() - antes);
        app.dashboard = std::move(*leido);
        app.recalcular = true;
        hasta_calculada(app, arnes);
        // The pointer on the card's header, a few points apart each frame.
        for (int i = 0; i < 20; ++i) {
            arnes.mover_raton(ImVec2(300.0f + static_cast<float>(i % 5), 140.0f));
            const double t = segundos_reloj();
            arnes.cuadro([&] { app.actualizar(arnes.ventana); });
            peor = std::max(peor, segundos_reloj() - t);
        }
        velto_bench::informar("pico_operacion", velto_bench::pico_residente() - antes);
        velto_bench::informar("bytes_documento", static_cast<double>(std::filesystem::file_size(ruta)));
        velto_bench::informar("segundos", peor);
        largo = app.dashboard.paginas.at(0).widgets.at(0).titulo.size();
        velto_bench::informar("control", static_cast<double>(largo));
    }
    std::error_code ec;
    std::filesystem::remove_all(carpeta, ec);
    return largo > 0 ? 0 : velto_bench::fallar("la tarjeta perdió su título");
}

int main(int argc, char** argv) {
    const std::string_view caso = argc > 1 ? argv[1] : "";
    if (caso == "abrir" && argc == 3) return abrir(argv[2]);
    if (caso == "datos" && argc == 3) return datos(argv[2]);
    if (caso == "categorias" && argc == 3) return categorias(argv[2]);
    if (caso == "cuadro" && argc == 3) return cuadro(argv[2]);
    if (caso == "agregar" && argc == 3) return agregar(argv[2]);
    if (caso == "arrastre" && argc == 3) return arrastre(argv[2]);
    if (caso == "titulo" && argc == 3) return titulo(argv[2]);
    if (caso == "tarjetas" && argc == 3) return tarjetas(argv[2]);
    if (caso == "titulo_grande" && argc == 3) return titulo_grande(std::strtoull(argv[2], nullptr, 10));
    return velto_bench::fallar("uso: velto_bench_vanta_ui <caso> <archivos...> (véase bench/README.md)");
}
