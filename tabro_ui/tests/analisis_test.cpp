// The statistics tab and the profile panel: the texts of the KPI cards, the composition,
// the frequent values, the analysis by type and the charts, on a small fixture and against
// Python's statistics module; the panels drawn headless with their requests.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

#include "entorno_prueba.hpp"
#include "tabro_core/numeros.hpp"
#include "ui/analisis.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/arnes.hpp"

#include <imgui_internal.h>

namespace tabro_ui::prueba {
namespace {

using tabro::TipoColumna;
using tabro::ValorCelda;

// Flattens the four cards into title, value, detail, card after card, so one comparison of twelve
// strings covers all their text. The value colour is not included, so tests that care about it
// look at color_valor separately.
std::vector<std::string> textos(const std::array<TarjetaKpi, 4>& t) {
    std::vector<std::string> r;
    for (const TarjetaKpi& k : t) {
        r.push_back(k.titulo);
        r.push_back(k.valor);
        r.push_back(k.detalle);
    }
    return r;
}

class Analisis : public EntornoHoja {
protected:
    // Goes through the same steps as a user: the file is opened, its job is awaited and the column
    // is chosen through a SolicitudesEstadisticas, as the panel would ask. It uses EXPECT because
    // gtest's fatal assertions only compile in functions that return void. Callers dereference
    // perfil_columna straight away.
    AppHoja& con_fixture(std::size_t columna) {
        AppHoja& a = crear();
        a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "perfil_estadisticas.csv");
        // The table is installed only when the background job ends, so a column request made
        // before this wait would have no table to work on.
        esperar_trabajo(a);
        EXPECT_TRUE(a.tabla_activa);
        SolicitudesEstadisticas s;
        s.seleccionar_columna = columna;
        a.aplicar_solicitudes_estadisticas(s);
        EXPECT_TRUE(a.perfil_columna);
        return a;
    }
};

TEST_F(Analisis, TarjetasComposicionYFrecuentesDelFixture) {
    {
        AppHoja& a = con_fixture(0);
        const tabro::PerfilColumna& p = *a.perfil_columna;
        // The visible type name is taken from the profile, so the expected card text does not
        // depend on which type was detected for the column.
        const std::string tipo(tabro::nombre_visible(p.tipo));
        EXPECT_EQ(textos(tarjetas_kpi(p, "$", kPaleta)),
                  (std::vector<std::string>{"TOTAL FILAS", "5", "Únicos: 3 • " + tipo, "COMPLETITUD", "100.0%",
                                            "Vacíos: 0", "VALORES TEXTO", "5", "100.0% del total", "VALOR PRINCIPAL",
                                            "Mesa", "Frecuencia: 3"}));
        EXPECT_EQ(tarjetas_kpi(p, "$", kPaleta)[1].color_valor, kPaleta.verde);
        const auto partes = composicion_perfil(p, kPaleta);
        EXPECT_EQ(partes[0].etiqueta, "Números: 0 (0.0%)");
        EXPECT_EQ(partes[1].etiqueta, "Textos: 5 (100.0%)");
        // A part with no cells has no segment at all, rather than one of zero width; the texts,
        // being all 5 rows, span the bar from 0 to 1.
        EXPECT_FALSE(partes[0].tramo);
        EXPECT_EQ(partes[1].tramo, (std::pair{0.0, 1.0}));
        const std::vector<FilaFrecuente> f = filas_frecuentes(p);
        ASSERT_EQ(f.size(), 3u);
        EXPECT_EQ(f[0].valor, "Mesa");
        // The percentage is the share of the filled cells, 3 of 5, while fraccion below is
        // measured against the most frequent value: Lámpara appears once and Mesa three times,
        // which gives 1/3 and not 1/5.
        EXPECT_EQ(f[0].detalle, "3 (60.0%)");
        EXPECT_EQ(f[1].valor, "Lámpara");
        EXPECT_EQ(f[1].detalle, "1 (20.0%)");
        EXPECT_DOUBLE_EQ(f[1].fraccion, 1.0 / 3.0);
        EXPECT_EQ(barras_frecuentes(p).nombres, (std::vector<std::string>{"Mesa", "Lámpara", "Silla"}));
    }
    {
        AppHoja& a = con_fixture(1);
        const tabro::PerfilColumna& p = *a.perfil_columna;
        // The expected figures fit the values 10, 20, 30 and 40 plus one empty cell. The mean is
        // 100 / 4, so the empty cell is not counted as zero, and σ is the population deviation:
        // sqrt(500 / 4) = 11.18, where dividing by n - 1 would give 12.91.
        EXPECT_EQ(textos(tarjetas_kpi(p, "$", kPaleta)),
                  (std::vector<std::string>{"TOTAL FILAS", "5", "Únicos: 4 • " + std::string(tabro::nombre_visible(p.tipo)),
                                            "COMPLETITUD", "80.0%", "Vacíos: 1", "PROMEDIO", "25.00", "Mediana: 25.00",
                                            "RANGO (MÍN / MÁX)", "10.00 .. 40.00", "Suma: 100.00 • σ: 11.18"}));
        EXPECT_EQ(tarjetas_kpi(p, "$", kPaleta)[1].color_valor, kPaleta.ambar);
        const auto partes = composicion_perfil(p, kPaleta);
        EXPECT_EQ(partes[0].etiqueta, "Números: 4 (80.0%)");
        EXPECT_EQ(partes[3].etiqueta, "Vacíos: 1 (20.0%)");
        // Both segments must exist before they are dereferenced, hence ASSERT. Parts follow one
        // another along the bar: the numbers fill the first 4/5, so the empties run from 0.8 to
        // 1.0.
        ASSERT_TRUE(partes[0].tramo && partes[3].tramo);
        EXPECT_DOUBLE_EQ(partes[3].tramo->first, 0.8);
        EXPECT_DOUBLE_EQ(partes[3].tramo->second, 1.0);
        // Here the divisor is the 4 filled cells, giving 25.0%, while the composition above
        // divides by all 5 rows, giving 20.0%.
        EXPECT_EQ(filas_frecuentes(p).front().detalle, "1 (25.0%)");
        const std::vector<std::string> t = textos_analisis_tipo(p, "$", true);
        // Quartiles interpolate between sorted neighbours at position fraction * (n - 1). For Q1
        // that is 0.25 * 3 = 0.75, so 10 + 0.75 * 10 = 17.50; Q3 sits at 2.25, so 30 + 0.25 * 10 =
        // 32.50.
        EXPECT_EQ(t.back(), "Q1 (25%): 17.50 | Mediana (50%): 25.00 | Q3 (75%): 32.50 | RIC (Q3-Q1): 15.00");
        EXPECT_EQ(textos_analisis_tipo(p, "$", false).back(), "Percentiles ocultos según configuración de análisis.");
        // As currency the figures carry the table's symbol.
        tabro::PerfilColumna moneda = p;
        // Only the type changes, so the figures are the same as before. The earlier cards received
        // "$" too and did not print it: the symbol appears because of the type, not because one
        // was passed.
        moneda.tipo = TipoColumna::Moneda;
        EXPECT_EQ(tarjetas_kpi(moneda, "€", kPaleta)[3].valor, "€10.00 .. €40.00");
    }
}

// Profiles built by hand for the cases the fixture does not reach.
TEST(AnalisisPorTipo, TarjetasYAnalisisSegunElTipo) {
    // One profile and the texts it must give. kpi3 and kpi4 hold the third and fourth card as
    // title|value|detail, and analisis is the last line of the analysis by type.
    struct Caso {
        const char* nombre;
        tabro::PerfilColumna perfil;
        std::string kpi3;
        std::string kpi4;
        std::string analisis;
    };
    // With no rows the counts stay at zero, so this profile exercises the shares whose divisor
    // would be zero; they must read 0.0%.
    tabro::PerfilColumna vacia;
    vacia.tipo = TipoColumna::Texto;
    tabro::PerfilColumna booleana;
    booleana.tipo = TipoColumna::Booleano;
    booleana.total_filas = 3;
    // The true share is taken over the booleans alone: 2 true and 0 false give 100.0%, although
    // the column has 3 rows. The empty one is reported apart.
    booleana.verdaderos = 2;
    booleana.vacias = 1;
    booleana.frecuentes = {{"Verdadero", 2}};
    tabro::PerfilColumna sin_booleanos = vacia;
    sin_booleanos.tipo = TipoColumna::Booleano;
    tabro::PerfilColumna fechas;
    fechas.tipo = TipoColumna::Fecha;
    fechas.total_filas = 2;
    // Dates count as texts in the third card, which is why textos has to match the number of rows
    // to reach 100.0%.
    fechas.textos = 2;
    fechas.fecha_minima = "2024-01-05";
    fechas.fecha_maxima = "15/03/2024";
    fechas.valores_unicos = 2;
    // The same two rows with neither date recognised. The card and the analysis use different
    // words for this, "Sin fecha" and "N/A" against "No reconocida", so both are checked.
    tabro::PerfilColumna fechas_no = fechas;
    fechas_no.fecha_minima.reset();
    fechas_no.fecha_maxima.reset();
    const Caso casos[] = {
        {"vacía", vacia, "VALORES TEXTO|0|0.0% del total", "VALOR PRINCIPAL|Sin datos|Columna vacía",
         "No hay valores de texto en esta columna."},
        {"booleana", booleana, "VERDADERO|2|Falso: 0", "VALOR PRINCIPAL|Verdadero|Frecuencia: 2",
         "Verdadero: 2 (100.0%) | Falso: 0 (0.0%) | Vacíos / no booleanos: 1"},
        {"sin booleanos", sin_booleanos, "VERDADERO|0|Falso: 0", "VALOR PRINCIPAL|Sin datos|Columna vacía",
         "Verdadero: 0 (0.0%) | Falso: 0 (0.0%) | Vacíos / no booleanos: 0"},
        {"fechas", fechas, "VALORES TEXTO|2|100.0% del total", "RANGO DE FECHAS|2024-01-05|Hasta: 15/03/2024",
         "Fecha mínima detectada: 2024-01-05 | Fecha máxima detectada: 15/03/2024 | Fechas distintas: 2"},
        {"fechas no reconocidas", fechas_no, "VALORES TEXTO|2|100.0% del total", "RANGO DE FECHAS|Sin fecha|Hasta: N/A",
         "Fecha mínima detectada: No reconocida | Fecha máxima detectada: No reconocida | Fechas distintas: 2"},
    };
    // The last line of the analysis is compared with back(), so lines placed before it do not
    // affect this check; a new line appended after it would.
    for (const Caso& c : casos) {
        const auto t = tarjetas_kpi(c.perfil, "$", kPaleta);
        EXPECT_EQ(t[2].titulo + "|" + t[2].valor + "|" + t[2].detalle, c.kpi3) << c.nombre;
        EXPECT_EQ(t[3].titulo + "|" + t[3].valor + "|" + t[3].detalle, c.kpi4) << c.nombre;
        EXPECT_EQ(textos_analisis_tipo(c.perfil, "$", true).back(), c.analisis) << c.nombre;
    }
    // No rows: complete and green, every share 0.0 %, no segment.
    const auto t = tarjetas_kpi(vacia, "$", kPaleta);
    EXPECT_EQ(t[1].valor, "100.0%");
    EXPECT_EQ(t[1].color_valor, kPaleta.verde);
    for (const ParteComposicion& p : composicion_perfil(vacia, kPaleta)) {
        EXPECT_NE(p.etiqueta.find("(0.0%)"), std::string::npos) << p.etiqueta;
        EXPECT_FALSE(p.tramo);
    }
    // The green threshold is 95 % inclusive.
    tabro::PerfilColumna borde;
    // 50 empties in 1000 rows leave exactly 95.0%, still green; one more leaves 94.9% and turns
    // amber. A thousand rows make a single cell worth one tenth of a percent, the precision the
    // card shows.
    borde.total_filas = 1000;
    borde.vacias = 50;
    EXPECT_EQ(tarjetas_kpi(borde, "$", kPaleta)[1].color_valor, kPaleta.verde);
    borde.vacias = 51;
    EXPECT_EQ(tarjetas_kpi(borde, "$", kPaleta)[1].valor, "94.9%");
    EXPECT_EQ(tarjetas_kpi(borde, "$", kPaleta)[1].color_valor, kPaleta.ambar);
}

// When all values are equal the range has zero width and cannot be divided into intervals. The
// result must be a single bar from the value to itself holding all 4 rows.
TEST(AnalisisPorTipo, HistogramaDeUnSoloValorYMuestreo) {
    TablaDatos tb;
    tb.encabezados = {"x"};
    for (int i = 0; i < 4; ++i) tb.filas.push_back({ValorCelda::numero(7.5)});
    tb.normalizar();
    const auto p = tabro::calcular_perfil_columna(tb, 0);
    ASSERT_TRUE(p);
    const BarrasGrafica b = barras_histograma(*p);
    EXPECT_EQ(b.nombres, (std::vector<std::string>{"7.50 – 7.50"}));
    EXPECT_EQ(b.alturas, (std::vector<double>{4}));
}

// Median, quartiles, mean and standard deviation as the panels write them, against
// Python's statistics module over the same CSV.
TEST_F(Analisis, CifrasIgualQuePythonStatistics) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "python3 no instalado";
    // The fixed seed repeats the same data on each run of a build, so a mismatch can be
    // reproduced.
    std::mt19937 azar(20240517);
    std::uniform_real_distribution<double> valores(-5000.0, 90000.0);
    std::ostringstream csv;
    csv << "id,importe\n";
    for (int i = 0; i < 1237; ++i) {
        csv << i << ',';
        // Rows 3, 20, 37 and so on are left empty: 73 of 1237, which leaves 1164 numbers. The
        // count is even, so the median is the mean of the two central values. The id keeps these
        // lines from being blank.
        if (i % 17 != 3) csv << tabro::numero_fijo(valores(azar), 3);
        csv << '\n';
    }
    const fs::path ruta = raiz / "numeros.csv";
    escribir_archivo(ruta, csv.str());
    // The script skips the empty amounts as the profile does. The inclusive method uses the n - 1
    // interpolation of the quartiles, and pstdev divides by n; the exclusive method or stdev would
    // give other figures.
    escribir_archivo(raiz / "cifras.py",
             "import csv, statistics, sys\n"
             "v = [float(f['importe']) for f in csv.DictReader(open(sys.argv[1])) if f['importe']]\n"
             "q = statistics.quantiles(v, n=4, method='inclusive')\n"
             "print(repr(statistics.mean(v)), repr(statistics.median(v)), repr(q[0]), repr(q[2]),"
             " repr(statistics.pstdev(v)))\n");
    const Salida python = ejecutar({kPython, (raiz / "cifras.py").string(), ruta.string()});
    ASSERT_EQ(python.codigo, 0) << python.texto;
    std::istringstream salida(python.texto);
    double media = 0, mediana = 0, q1 = 0, q3 = 0, desviacion = 0;
    // The extraction order must match the order of the script's print: mean, median, first
    // quartile, third quartile, deviation.
    salida >> media >> mediana >> q1 >> q3 >> desviacion;

    AppHoja& a = crear();
    a.abrir_archivo(ruta);
    esperar_trabajo(a);
    SolicitudesEstadisticas s;
    s.seleccionar_columna = 1;
    a.aplicar_solicitudes_estadisticas(s);
    ASSERT_TRUE(a.perfil_columna);
    tabro::PerfilColumna p = *a.perfil_columna;
    // The type is forced to a plain number so that no currency symbol comes before the digits;
    // from_chars would stop at it and read nothing.
    p.tipo = TipoColumna::Numero;
    const auto t = tarjetas_kpi(p, "$", kPaleta);
    // Each figure is read back from the text the panel shows, two decimals.
    auto leido = [](std::string_view texto) {
        double x = NAN;
        std::from_chars(texto.data(), texto.data() + texto.size(), x);
        return x;
    };
    // Returns what follows the mark, or an empty string when the mark is absent; leido turns that
    // into NAN, so a renamed label fails the test instead of passing unnoticed.
    auto tras = [](const std::string& texto, std::string_view marca) {
        const std::size_t i = texto.find(marca);
        return i == std::string::npos ? std::string() : texto.substr(i + marca.size());
    };
    // Rounding to two decimals moves a figure by at most 0.005; the remaining 0.0001 absorbs
    // floating-point error.
    EXPECT_NEAR(leido(t[2].valor), media, 0.0051);
    EXPECT_NEAR(leido(tras(t[2].detalle, "Mediana: ")), mediana, 0.0051);
    EXPECT_NEAR(leido(tras(t[3].detalle, "σ: ")), desviacion, 0.0051);
    const std::string linea = textos_analisis_tipo(p, "$", true).back();
    EXPECT_NEAR(leido(tras(linea, "Q1 (25%): ")), q1, 0.0051);
    EXPECT_NEAR(leido(tras(linea, "Mediana (50%): ")), mediana, 0.0051);
    EXPECT_NEAR(leido(tras(linea, "Q3 (75%): ")), q3, 0.0051);
}

TEST_F(Analisis, MuestreoDeLaSerieDe10000Puntos) {
    AppHoja& a = crear();
    TablaDatos tb;
    tb.encabezados = {"y"};
    for (int i = 0; i < 10000; ++i) tb.filas.push_back({ValorCelda::numero(i * 0.5)});
    tb.normalizar();
    // The table is put in directly, without a job, so the selection is set by hand and the views
    // are marked stale before they are recomputed. The series is then cut to 4000 points while
    // puntos_totales keeps the full 10000.
    a.tabla_activa = std::move(tb);
    a.seleccion.columna_seleccionada = 0;
    a.opcion_estadisticas = 2;
    a.marcar_vistas_sucias();
    a.actualizar_vistas_derivadas();
    EXPECT_EQ(texto_muestreo_grafica(a.puntos_grafica.size(), a.puntos_totales),
              "Mostrando 4000 de 10000 puntos numéricos válidos.");
    // The panel draws every chart kind without trouble; the program's renderer takes draw
    // lists beyond 64k vertices.
    velto::ArnesImGui arnes;
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    for (std::uint8_t tipo = 0; tipo < 4; ++tipo) {
        a.opcion_estadisticas = tipo;
        // The requests the panel returns are applied inside the same frame, so drawing and acting
        // on its answer are exercised together for each of the four options.
        arnes.cuadro_en_ventana([&] { a.aplicar_solicitudes_estadisticas(mostrar_panel_estadisticas(a, kPaleta)); });
    }
}

// Two incomplete states are drawn: no table at all, then a table with a header and no selected
// column. Neither may produce a request or a profile.
TEST_F(Analisis, PanelSinTablaYSinColumnaSeleccionada) {
    AppHoja& a = crear();
    velto::ArnesImGui arnes;
    SolicitudesEstadisticas s;
    arnes.cuadro_en_ventana([&] { s = mostrar_panel_estadisticas(a, kPaleta); });
    EXPECT_FALSE(s.enviar_a_vanta);
    TablaDatos tb;
    tb.encabezados = {"a"};
    a.tabla_activa = tb;
    a.marcar_vistas_sucias();
    a.actualizar_vistas_derivadas();
    arnes.cuadro_en_ventana([&] { s = mostrar_panel_estadisticas(a, kPaleta); });
    EXPECT_FALSE(a.perfil_columna);
    EXPECT_FALSE(s.seleccionar_columna);
}

TEST(PerfilLateral, LineasSegunElTipo) {
    tabro::PerfilColumna vacia;
    EXPECT_EQ(lineas_perfil_columna(vacia),
              (std::vector<std::string>{"Total filas: 0", "Completitud: 100.0%", "Valores únicos: 0",
                                        "Texto: 0 | Números: 0 | Vacíos: 0", "Top 5 Frecuentes"}));
    tabro::PerfilColumna texto;
    texto.tipo = TipoColumna::Texto;
    texto.total_filas = 3;
    texto.textos = 2;
    // One number among the texts is enough to show both blocks, the text lengths and the numeric
    // figures. With a single number its sum, mean, median and extremes coincide, hence the shared
    // 4.0.
    texto.numericas = 1;
    texto.valores_unicos = 3;
    texto.longitud_minima = 2;
    texto.longitud_maxima = 5;
    texto.longitud_promedio = 3.5;
    texto.suma = texto.promedio = texto.minimo = texto.maximo = texto.mediana = 4.0;
    texto.frecuentes = {{"ab", 1}};
    EXPECT_EQ(lineas_perfil_columna(texto),
              (std::vector<std::string>{"Total filas: 3", "Completitud: 100.0%", "Valores únicos: 3",
                                        "Texto: 2 | Números: 1 | Vacíos: 0", "Longitud de Texto",
                                        "Mín: 2 | Máx: 5 | Prom: 3.5", "Métricas Numéricas", "Suma: 4.00",
                                        "Promedio: 4.00", "Mediana: 4.00", "Mínimo: 4.00", "Máximo: 4.00",
                                        "Top 5 Frecuentes", "ab | 1"}));
    tabro::PerfilColumna fecha;
    fecha.tipo = TipoColumna::Fecha;
    fecha.total_filas = 4;
    // All rows are empty, so completeness is 0.0%, unlike the 100.0% of a profile without rows,
    // and there is no date to show. The indexes below depend on the order of the lines.
    fecha.vacias = 4;
    const std::vector<std::string> l = lineas_perfil_columna(fecha);
    EXPECT_EQ(l[1], "Completitud: 0.0%");
    EXPECT_EQ(l[5], "Más antigua: N/A");
    EXPECT_EQ(l[6], "Más reciente: N/A");
}

// "Cerrar" at the panel's top right clears the selected column; the panel then goes away
// and the sheet takes the whole width.
TEST_F(Analisis, PanelLateralCerrar) {
    AppHoja& a = con_fixture(1);
    velto::ArnesImGui arnes;
    const auto dibujar = [&] { arnes.cuadro_en_ventana([&] { mostrar_area_datos(a, kPaleta); }); };
    // The panel is measured after a second frame because ImGui can need one frame to settle window
    // sizes.
    dibujar();
    dibujar();
    ImGuiWindow* panel = nullptr;
    // ImGui builds a child window's full name from its parent's name and an id, so the panel is
    // searched by the part the code gives it. The window list comes from imgui_internal.h.
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::string_view(w->Name).find("panel_perfil_columna") != std::string_view::npos) panel = w;
    ASSERT_NE(panel, nullptr);
    EXPECT_NEAR(panel->Size.x, 250.0f, 1.0f);
    // Repeats ImGui's own button width, the text plus the padding on both sides. The click point
    // is the button's centre, worked out from a right margin of 10 and a top margin of 12; if the
    // panel's layout moves, these numbers must follow.
    const float ancho_boton = ImGui::CalcTextSize("Cerrar").x + 2.0f * ImGui::GetStyle().FramePadding.x;
    const ImVec2 cerrar(panel->Pos.x + panel->Size.x - 10.0f - ancho_boton * 0.5f,
                        panel->Pos.y + 12.0f + ImGui::GetFrameHeight() * 0.5f);
    arnes.clic(cerrar, [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetMainViewport()->Size);
        ImGui::Begin("##arnes", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        mostrar_area_datos(a, kPaleta);
        ImGui::End();
    });
    // The profile has to go together with the selection, and the active tab must not change:
    // closing the panel is not a change of view.
    EXPECT_FALSE(a.seleccion.columna_seleccionada);
    EXPECT_FALSE(a.perfil_columna);
    EXPECT_EQ(a.pestana_activa, tabro::PestanaActiva::DatosYLimpieza);
}

}  // namespace
}  // namespace tabro_ui::prueba
