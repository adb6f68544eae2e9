// velto_bench_vanta <case> <files...>: the dashboard engine's whole-process cases, one case in
// a fresh process, printing "name=value" lines as velto_bench_caso does (bench/comparar.py
// reads them): the seconds of the operation alone, its first run in this process, what it
// cost, and a check value.
//
//   datos D          writes tablero_1M.csv into folder D (kept when it is there): 1M x 10
//                    sales rows (date, region, channel, product, customer, city, quantity,
//                    amount, cost, note)
//   slicer F         loads F and shows the executive page once (every row, the column
//                    cache learnt as the window learns it), then times one slicer change:
//                    a category, a range and a text slicer set, the rows filtered and every
//                    card computed again through the cache                    sum of the cards
//   plan F           loads F, then times the data plan (two calculated columns, one
//                    category exclusion)                           sum of both new columns
//   pagina F         loads F, then times one recompute of the page with the slicers set,
//                    without a cache                                        sum of the cards
//   exportar F S     loads F, then times writing the page with the slicers set as HTML to S
//   figuras F        loads F, then times a page of three figures over every row: the amount
//                    by region (bars), by month (time line) and by city and channel (matrix)
//                                          the squares of the numbers they show, added; how many
//   ejecutivo        builds a 1M x 50 table in memory (tabla_auto), then times
//                    generar_auto_dashboard_ejecutivo over it                         cards
//   personalizado    the same table, the roles detected for "Ventas y Rutas Comerciales"
//                    (timed apart, segundos_detectar), then times
//                    generar_auto_dashboard_personalizado (it adds the margin columns)  cards
//
// The page's eight cards: the sum of amounts, the mean cost, the notes that are not empty,
// the distinct customers, amount by region (bars), quantity by channel (doughnut), amount
// by product (pivot, the 20 largest) and the mean cost by city and channel (matrix). The
// check value adds the numbers each card shows.
#include "../par.hpp"
#include "informe.hpp"

#include "tabro_core/cargadores.hpp"
#include "velto_vanta_core/auto_dashboard.hpp"
#include "velto_vanta_core/export_html.hpp"
#include "velto_vanta_core/motor.hpp"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace {

using velto_bench::Aleatorio;
using velto_bench::entero;

using velto_bench::Cronometro;
using velto_bench::fallar;
using velto_bench::informar;

constexpr std::array<std::string_view, 8> kRegiones{"Norte", "Sur", "Centro", "Occidente",
                                                    "Oriente", "Bajio", "Golfo", "Pacifico"};
constexpr std::array<std::string_view, 5> kCanales{"Tienda", "Mayoreo", "Web", "Telefono", "Distribuidor"};

std::string csv_tablero(std::size_t n) {
    Aleatorio r(0x510E527FADE682D1ULL);
    std::vector<std::string> clientes;
    for (int i = 0; i < 50'000; ++i) clientes.push_back(velto_bench::palabra(r, 6, true) + " " + velto_bench::palabra(r, 8));
    std::string s = "fecha,region,canal,producto,cliente,ciudad,cantidad,importe,costo,nota\n";
    s.reserve(n * 100);
    for (std::size_t i = 0; i < n; ++i) {
        s += "202" + entero(r.hasta(5)) + "-" + (r.hasta(2) ? "0" : "1") + entero(r.hasta(3)) + "-1" + entero(r.hasta(10));
        s += ',';
        s += kRegiones[r.hasta(kRegiones.size())];
        s += ',';
        s += kCanales[r.hasta(kCanales.size())];
        s += ",prod-" + entero(r.hasta(300)) + ',' + clientes[r.hasta(clientes.size())] + ',';
        s += velto_bench::kCiudades[r.hasta(velto_bench::kCiudades.size())];
        s += ',' + entero(1 + r.hasta(40)) + ',' + entero(r.hasta(10000)) + '.' + entero(10 + r.hasta(90));
        s += ',' + entero(r.hasta(6000)) + '.' + entero(10 + r.hasta(90)) + ',';
        if (r.hasta(3) == 0) s += velto_bench::palabra(r);
        s += '\n';
    }
    return s;
}

vanta::WidgetDashboard tarjeta(std::string id, vanta::TipoWidget::Variante tipo) {
    return vanta::WidgetDashboard::nuevo(id, id, "", vanta::ColorAcentoWidget::Azul, {std::move(tipo)});
}

vanta::DashboardVanta tablero(bool con_slicers) {
    using vanta::AgregacionCruce;
    using vanta::AgregacionKpi;
    using vanta::TipoWidget;
    vanta::DashboardVanta d = vanta::DashboardVanta::nuevo();
    vanta::PaginaDashboard& p = d.paginas.front();
    const auto kpi = [](std::string col, AgregacionKpi a) {
        return TipoWidget::TarjetaKpi{{vanta::ModoKpi::ColumnaAgregada{std::move(col), a}}, {}, {}, {}, {}};
    };
    p.widgets = {
        tarjeta("ventas", kpi("importe", AgregacionKpi::Suma)),
        tarjeta("costo_medio", kpi("costo", AgregacionKpi::Promedio)),
        tarjeta("notas", kpi("nota", AgregacionKpi::Conteo)),
        tarjeta("clientes", kpi("cliente", AgregacionKpi::Unicos)),
        tarjeta("regiones", TipoWidget::BarrasCategoria{"region", "importe", AgregacionCruce::Suma, 8, true, false, {}, false}),
        tarjeta("canales", TipoWidget::DonaComposicion{"canal", "cantidad", AgregacionCruce::Suma, 7}),
        tarjeta("productos", TipoWidget::TablaPivot{"producto", "importe", AgregacionCruce::Suma, 20}),
        tarjeta("ciudad_canal", TipoWidget::MatrizCruce{"ciudad", "canal", "costo", AgregacionCruce::Promedio, 30, 20, false}),
    };
    if (con_slicers) {
        p.slicers = {
            {"sl-1", "Región", true, {vanta::TipoSlicer::Categorias{"region", {"Norte", "Centro", "Golfo"}}}},
            {"sl-2", "Importe", true, {vanta::TipoSlicer::RangoNumerico{"importe", 100.0, 9000.0}}},
            {"sl-3", "Cliente", true, {vanta::TipoSlicer::TextoContiene{"cliente", "a"}}},
        };
    }
    return d;
}

// The numbers every card shows, added.
double suma_tarjetas(const std::vector<vanta::DatosWidget>& datos) {
    double s = 0;
    for (const vanta::DatosWidget& d : datos) {
        if (const auto* k = std::get_if<vanta::DatosWidget::TarjetaKpi>(&d.variante)) {
            s += k->valor.value_or(0);
        } else if (const auto* b = std::get_if<vanta::DatosWidget::BarrasCategoria>(&d.variante)) {
            for (const auto& f : b->filas) s += f.valor;
        } else if (const auto* o = std::get_if<vanta::DatosWidget::DonaComposicion>(&d.variante)) {
            for (const auto& g : o->segmentos) s += g.valor;
        } else if (const auto* t = std::get_if<vanta::DatosWidget::TablaPivot>(&d.variante)) {
            for (const auto& f : t->filas) s += f.valor;
        } else if (const auto* m = std::get_if<vanta::DatosWidget::MatrizCruce>(&d.variante)) {
            for (const auto& f : m->filas)
                for (const double v : f.valores) s += v;
        }
    }
    return s;
}

std::vector<vanta::DatosWidget> calcular_pagina(const vanta::PaginaDashboard& p, const tabro::TablaDatos& t,
                                                vanta::CacheColumnas* cache, std::size_t& filas_activas) {
    const std::vector<std::size_t> filas = vanta::filtrar_filas_por_slicers(t, p.slicers, cache);
    filas_activas = filas.size();
    std::vector<vanta::DatosWidget> r;
    for (const vanta::WidgetDashboard& w : p.widgets) r.push_back(vanta::calcular_datos_widget(w.tipo, t, filas, {}, cache));
    return r;
}

std::expected<tabro::TablaDatos, tabro::ErrorTabla> cargar(const char* ruta) {
    return tabro::cargar_tabla_csv(ruta, tabro::SeparadorPorDefecto::Coma);
}

int slicer(const char* ruta) {
    const auto t = cargar(ruta);
    if (!t) return fallar(t.error().mensaje());
    vanta::CacheColumnas cache;
    cache.usar_version(1);
    std::size_t filas = 0;
    vanta::DashboardVanta d = tablero(false);
    const double antes = suma_tarjetas(calcular_pagina(d.paginas.front(), *t, &cache, filas));
    d.paginas.front().slicers = tablero(true).paginas.front().slicers;
    const Cronometro c;
    const auto datos = calcular_pagina(d.paginas.front(), *t, &cache, filas);
    c.informar_operacion();
    informar("control", suma_tarjetas(datos));
    informar("filas", static_cast<double>(filas));
    informar("control_sin_filtro", antes);
    return 0;
}

int pagina(const char* ruta) {
    const auto t = cargar(ruta);
    if (!t) return fallar(t.error().mensaje());
    const vanta::DashboardVanta d = tablero(true);
    std::size_t filas = 0;
    const Cronometro c;
    const auto datos = calcular_pagina(d.paginas.front(), *t, nullptr, filas);
    c.informar_operacion();
    informar("control", suma_tarjetas(datos));
    informar("filas", static_cast<double>(filas));
    return 0;
}

int exportar(const char* ruta, const char* salida) {
    const auto t = cargar(ruta);
    if (!t) return fallar(t.error().mensaje());
    const vanta::DashboardVanta d = tablero(true);
    const Cronometro c;
    const auto r = vanta::guardar_dashboard_html(salida, d, *t, {});
    c.informar_operacion();
    if (!r) return fallar(r.error().mensaje());
    informar("bytes", static_cast<double>(std::filesystem::file_size(salida)));
    return 0;
}

// The squares make a number counted in the wrong group change the sum.
int figuras(const char* ruta) {
    using vanta::AgregacionCruce;
    using vanta::TipoWidget;
    const auto t = cargar(ruta);
    if (!t) return fallar(t.error().mensaje());
    vanta::DashboardVanta d = vanta::DashboardVanta::nuevo();
    d.paginas.front().widgets = {
        tarjeta("regiones", TipoWidget::BarrasCategoria{"region", "importe", AgregacionCruce::Suma, 8, true, false, {}, false}),
        tarjeta("meses", TipoWidget::LineaTiempo{"fecha", "importe", AgregacionCruce::Suma, vanta::GranularidadTiempo::Mes,
                                                 false, false}),
        tarjeta("ciudad_canal", TipoWidget::MatrizCruce{"ciudad", "canal", "importe", AgregacionCruce::Suma, 30, 20, false}),
    };
    std::size_t filas = 0;
    const Cronometro c;
    const auto datos = calcular_pagina(d.paginas.front(), *t, nullptr, filas);
    c.informar_operacion();
    double cuadrados = 0;
    std::size_t numeros = 0;
    const auto contar = [&](double v) {
        cuadrados += v * v;
        ++numeros;
    };
    for (const vanta::DatosWidget& w : datos) {
        if (const auto* b = std::get_if<vanta::DatosWidget::BarrasCategoria>(&w.variante)) {
            for (const auto& f : b->filas) contar(f.valor);
        } else if (const auto* l = std::get_if<vanta::DatosWidget::LineaTiempo>(&w.variante)) {
            for (const auto& p : l->puntos) contar(p.valor);
        } else if (const auto* m = std::get_if<vanta::DatosWidget::MatrizCruce>(&w.variante)) {
            for (const auto& f : m->filas)
                for (const double v : f.valores) contar(v);
        } else {
            return fallar("una figura no dio números");
        }
    }
    informar("control", cuadrados);
    informar("filas", static_cast<double>(numeros));
    return 0;
}

vanta::PlanDatosVanta plan_datos() {
    vanta::PlanDatosVanta p;
    p.exclusiones_categoria.push_back({"region", {"Norte"}});
    p.columnas_calculadas.push_back({"utilidad", {vanta::OperacionColumnaCalculada::Resta{"importe", "costo"}}});
    p.columnas_calculadas.push_back({"monto", {vanta::OperacionColumnaCalculada::Multiplicacion{"cantidad", "importe"}}});
    return p;
}

int plan(const char* ruta) {
    const auto t = cargar(ruta);
    if (!t) return fallar(t.error().mensaje());
    const vanta::PlanDatosVanta p = plan_datos();
    const Cronometro c;
    const tabro::TablaDatos r = vanta::aplicar_plan_datos(*t, p);
    c.informar_operacion();
    double suma = 0;
    const std::size_t n = r.encabezados.size();
    for (std::size_t i = 0; i < r.filas.size(); ++i)
        for (const std::size_t j : {n - 2, n - 1})
            if (const auto& v = r.celda(i, j); v.es_numero()) suma += v.como_numero();
    informar("control", suma);
    informar("filas", static_cast<double>(r.filas.size()));
    return 0;
}

// ---- the automatic dashboards ------------------------------------------------------------

std::size_t contar_tarjetas(const vanta::DashboardVanta& d) {
    std::size_t n = 0;
    for (const vanta::PaginaDashboard& p : d.paginas) n += p.widgets.size();
    return n;
}

// A 1M x 50 table as a loaded sales file holds it: a date, categories of 8, 5, 300 and 40
// values, a customer code, money columns, a quantity, an order number, then 39 more columns
// taking turns as measures, attributes of 3 to 60 values and notes mostly empty.
tabro::TablaDatos tabla_auto(std::size_t n) {
    using tabro::TipoColumna;
    using tabro::ValorCelda;
    constexpr std::size_t kColumnas = 50;
    tabro::TablaDatos t;
    t.nombre_archivo = "ventas_1M.csv";
    t.encabezados = {"Fecha", "Region", "Canal", "Producto", "Cliente", "Ciudad", "Vendedor", "Ventas", "Costo",
                     "Cantidad", "ID Pedido"};
    t.tipos_columnas = {TipoColumna::Fecha,  TipoColumna::Texto,  TipoColumna::Texto,      TipoColumna::Texto,
                        TipoColumna::Texto,  TipoColumna::Texto,  TipoColumna::Automatico, TipoColumna::Moneda,
                        TipoColumna::Moneda, TipoColumna::Numero, TipoColumna::Numero};
    while (t.encabezados.size() < kColumnas) {
        const std::size_t k = t.encabezados.size();
        const char* nombres[] = {"Medida ", "Atributo ", "Nota "};
        t.encabezados.push_back(nombres[k % 3] + entero(k));
        t.tipos_columnas.push_back(k % 3 == 0 ? TipoColumna::Numero : TipoColumna::Automatico);
    }
    Aleatorio r(0x6A09E667F3BCC908ULL);
    tabro::ConstructorFilas filas(kColumnas);
    for (std::size_t i = 0; i < n; ++i) {
        const std::span<ValorCelda> f = filas.nueva_fila();
        f[0] = ValorCelda::texto("2024-" + entero(10 + r.hasta(3)) + "-" + entero(10 + r.hasta(19)));
        f[1] = ValorCelda::texto(kRegiones[r.hasta(kRegiones.size())]);
        f[2] = ValorCelda::texto(kCanales[r.hasta(kCanales.size())]);
        f[3] = ValorCelda::texto("prod-" + entero(r.hasta(300)));
        f[4] = ValorCelda::texto("cli-" + entero(r.hasta(50'000)));
        f[5] = ValorCelda::texto(velto_bench::kCiudades[r.hasta(velto_bench::kCiudades.size())]);
        f[6] = ValorCelda::texto("vend-" + entero(r.hasta(40)));
        f[7] = ValorCelda::numero(static_cast<double>(r.hasta(1'000'000)) / 100.0);
        f[8] = ValorCelda::numero(static_cast<double>(r.hasta(600'000)) / 100.0);
        f[9] = ValorCelda::numero(static_cast<double>(1 + r.hasta(40)));
        f[10] = ValorCelda::numero(static_cast<double>(i + 1));
        for (std::size_t k = 11; k < kColumnas; ++k) {
            if (k % 3 == 0) {
                f[k] = ValorCelda::numero(static_cast<double>(r.hasta(100'000)) / 10.0);
            } else if (k % 3 == 1) {
                f[k] = ValorCelda::texto("a" + entero(r.hasta(3 + k)));
            } else if (r.hasta(5) == 0) {
                f[k] = ValorCelda::texto(velto_bench::palabra(r));
            }
        }
    }
    t.filas = tabro::Filas::de_bloques(std::move(filas).terminar());
    return t;
}

int ejecutivo() {
    const tabro::TablaDatos t = tabla_auto(1'000'000);
    const Cronometro c;
    const vanta::DashboardVanta d = vanta::generar_auto_dashboard_ejecutivo(t);
    c.informar_operacion();
    informar("control", static_cast<double>(contar_tarjetas(d)));
    return 0;
}

int personalizado() {
    const tabro::TablaDatos t = tabla_auto(1'000'000);
    const Cronometro r;
    const vanta::RolesAutoDashboard roles =
        vanta::RolesAutoDashboard::detectar(t, vanta::EnfoqueAutoDashboard::VentasYRutas);
    informar("segundos_detectar", r.segundos());
    const Cronometro c;
    const vanta::DashboardVanta d = vanta::generar_auto_dashboard_personalizado(t, roles);
    c.informar_operacion();
    informar("control", static_cast<double>(contar_tarjetas(d)));
    return 0;
}

int datos(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::exists(dir / "tablero_1M.csv"))
        velto_bench::escribir_archivo((dir / "tablero_1M.csv").string(), csv_tablero(1'000'000));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view caso = argc > 1 ? argv[1] : "";
    if (caso == "datos" && argc == 3) return datos(argv[2]);
    if (caso == "slicer" && argc == 3) return slicer(argv[2]);
    if (caso == "plan" && argc == 3) return plan(argv[2]);
    if (caso == "pagina" && argc == 3) return pagina(argv[2]);
    if (caso == "exportar" && argc == 4) return exportar(argv[2], argv[3]);
    if (caso == "figuras" && argc == 3) return figuras(argv[2]);
    if (caso == "ejecutivo" && argc == 2) return ejecutivo();
    if (caso == "personalizado" && argc == 2) return personalizado();
    return fallar("uso: velto_bench_vanta <caso> <archivos...> (véase bench/README.md)");
}
