// velto_bench_vdsh <case> <files...>: the dashboard document's whole-process cases, printing
// "name=value" lines as the other drivers do (bench/comparar.py reads them). It links the
// document alone (the dashboard model, the JSON reader and writer), so the process it starts
// is the one a tool reading or writing dashboards would start, without the table loaders.
//
//   datos D          writes tablero_1000.vdsh into folder D (kept when it is there)
//   abrir F          DashboardVanta::abrir_archivo of F: the whole process            cards
//   escribir F S     opens F and writes its text to S piece by piece as escribir_json makes
//                    it, without a temporary file or fsync, as Python writes its text: the
//                    whole process                                              bytes of S
//   guardar F S      opens F and saves it to S with guardar_archivo (temporary file, fsync,
//                    rename, folder fsync): the whole process                   bytes of S
//
// tablero_1000.vdsh holds ten pages of 100 cards, every kind in turn with accented titles,
// optional members set and unset, three slicers a page and a data plan; its numbers lie
// between 1e-4 and 1e16, so Python writes the same bytes back.
#include "../par.hpp"
#include "informe.hpp"

#include "velto_vanta_core/modelo.hpp"

#include "tabro_core/tabla.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace {

using velto_bench::Aleatorio;
using velto_bench::Cronometro;
using velto_bench::entero;
using velto_bench::fallar;
using velto_bench::informar;

vanta::DashboardVanta tablero_grande(std::size_t tarjetas) {
    using vanta::AgregacionCruce;
    using vanta::TipoWidget;
    Aleatorio r(0x1F83D9ABFB41BD6BULL);
    constexpr std::string_view kColumnas[] = {"region", "canal",    "producto", "cliente", "ciudad",
                                              "cantidad", "importe", "costo",   "fecha",   "nota"};
    constexpr std::string_view kTitulos[] = {"Ventas por región", "Participación", "Evolución del año",
                                             "Análisis Pareto 80/20 — producto", "Márgenes y costos"};
    const auto col = [&] { return std::string(kColumnas[r.hasta(std::size(kColumnas))]); };
    const auto opcional = [&]() -> std::optional<std::string> {
        if (r.hasta(4) == 0) return std::nullopt;
        return col();
    };
    const auto agregacion = [&] { return static_cast<AgregacionCruce>(r.hasta(5)); };
    const auto cuenta = [&] { return static_cast<std::uint64_t>(5 + r.hasta(50)); };
    const auto cifra = [&] { return static_cast<double>(r.hasta(10'000'000)) / 100.0; };
    vanta::DashboardVanta d = vanta::DashboardVanta::con_nombre("Tablero de prueba — 1000 tarjetas");
    d.paginas.clear();
    d.ruta_origen_sugerida = "/datos/ventas_2024.csv";
    d.estilo.tema = vanta::TemaTablero::EjecutivoClaro;
    d.estilo.color_acento_custom = vanta::ColorRgb{12, 200, 255};
    d.plan_datos.columnas_excluidas = {"nota", "fecha_alta"};
    d.plan_datos.descartar_ceros_en = "cantidad";
    d.plan_datos.exclusiones_categoria.push_back({"region", {"Norte", "Bajío"}});
    d.plan_datos.columnas_calculadas.push_back(
        {"Margen ($)", {vanta::OperacionColumnaCalculada::Resta{"importe", "costo"}}});
    for (std::size_t i = 0; i < tarjetas; ++i) {
        if (i % 100 == 0) {
            vanta::PaginaDashboard p;
            p.id = d.nuevo_id("pag");
            p.nombre = "Página " + entero(i / 100 + 1) + " — análisis";
            p.columnas_cuadricula = static_cast<std::uint8_t>(2 + r.hasta(3));
            p.slicers = {
                {d.nuevo_id("sl"), "Región", true, {vanta::TipoSlicer::Categorias{"region", {"Centro", "Sur"}}}},
                {d.nuevo_id("sl"), "Rango importe", r.hasta(2) == 0,
                 {vanta::TipoSlicer::RangoNumerico{"importe", cifra(), r.hasta(2) ? std::optional(cifra()) : std::nullopt}}},
                {d.nuevo_id("sl"), "Cliente", true, {vanta::TipoSlicer::TextoContiene{"cliente", "ñ"}}},
            };
            d.paginas.push_back(std::move(p));
        }
        TipoWidget::Variante tipo;
        switch (i % 11) {
            case 0:
                tipo = TipoWidget::TarjetaKpi{{vanta::ModoKpi::ColumnaAgregada{col(), vanta::AgregacionKpi::Suma}},
                                              vanta::FormatoValorKpi::Moneda, "$", "", cifra()};
                break;
            case 1:
                tipo = TipoWidget::BarrasCategoria{col(), opcional(), agregacion(), cuenta(), r.hasta(2) == 0, true,
                                                   r.hasta(3) == 0 ? std::optional(cifra()) : std::nullopt, false};
                break;
            case 2: tipo = TipoWidget::Pareto{col(), opcional(), agregacion(), cuenta()}; break;
            case 3: tipo = TipoWidget::DonaComposicion{col(), opcional(), agregacion(), cuenta()}; break;
            case 4: tipo = TipoWidget::LineaTendencia{opcional(), col(), true, 7, 600}; break;
            case 5:
                tipo = TipoWidget::LineaTiempo{"fecha", opcional(), agregacion(), vanta::GranularidadTiempo::Mes, true,
                                               false};
                break;
            case 6: tipo = TipoWidget::Histograma{col(), 10, true}; break;
            case 7:
                tipo = TipoWidget::BarrasSegmentadas{col(), col(), opcional(), agregacion(), 8, 5, false, true};
                break;
            case 8: tipo = TipoWidget::MatrizCruce{col(), col(), opcional(), agregacion(), 15, 10, true}; break;
            case 9: tipo = TipoWidget::Dispersion{col(), col(), 1000}; break;
            default:
                tipo = TipoWidget::TarjetaKpi{{vanta::ModoKpi::FormulaPersonalizada{"SUMA([importe]) - SUMA([costo])"}},
                                              vanta::FormatoValorKpi::Numero, "", " pzas", std::nullopt};
                break;
        }
        vanta::WidgetDashboard w = vanta::WidgetDashboard::nuevo(
            d.nuevo_id("w"), std::string(kTitulos[r.hasta(std::size(kTitulos))]) + " " + entero(i),
            r.hasta(2) ? "Subtítulo con “comillas” y acentos" : "", static_cast<vanta::ColorAcentoWidget>(r.hasta(12)),
            {std::move(tipo)});
        w.ancho_columnas = static_cast<std::uint8_t>(1 + r.hasta(3));
        w.altura_px = static_cast<float>(135 + 5 * r.hasta(60));
        w.ancho_libre_px = static_cast<float>(320 + 10 * r.hasta(40));
        d.paginas.back().widgets.push_back(std::move(w));
    }
    for (vanta::PaginaDashboard& p : d.paginas) p.reacomodar_lienzo_libre(1120.0F);
    return d;
}

std::size_t contar_tarjetas(const vanta::DashboardVanta& d) {
    std::size_t n = 0;
    for (const vanta::PaginaDashboard& p : d.paginas) n += p.widgets.size();
    return n;
}

int abrir(const char* ruta) {
    const Cronometro c;
    const auto d = vanta::DashboardVanta::abrir_archivo(ruta);
    if (!d) return fallar(d.error().mensaje());
    c.informar_operacion();
    informar("control", static_cast<double>(contar_tarjetas(*d)));
    return 0;
}

// Opens F, then writes it to S by `escribir` (an error text, empty when it went well), timed
// apart as segundos_escritura; the check value is the size of S.
template <class Escribir>
int abrir_y_escribir(const char* ruta, const char* salida, Escribir&& escribir) {
    const Cronometro c;
    const auto d = vanta::DashboardVanta::abrir_archivo(ruta);
    if (!d) return fallar(d.error().mensaje());
    const Cronometro e;
    if (const std::string error = escribir(*d); !error.empty()) return fallar(error);
    informar("segundos_escritura", e.segundos());
    c.informar_operacion();
    std::error_code ec;
    informar("control", static_cast<double>(std::filesystem::file_size(salida, ec)));
    return 0;
}

// The text written to S as Python writes its own, no temporary file and no fsync: piece by
// piece as escribir_json makes it.
int escribir(const char* ruta, const char* salida) {
    return abrir_y_escribir(ruta, salida, [salida](const vanta::DashboardVanta& d) {
        const int fd = ::open(salida, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return std::string("no se pudo crear ") + salida;
        bool escrito = true;
        d.escribir_json([fd, &escrito](std::string_view pieza) {
            while (escrito && !pieza.empty()) {
                const ssize_t n = ::write(fd, pieza.data(), pieza.size());
                if (n < 0 && errno == EINTR) continue;
                escrito = n > 0;
                if (escrito) pieza.remove_prefix(static_cast<std::size_t>(n));
            }
        });
        escrito = ::close(fd) == 0 && escrito;
        return escrito ? std::string() : std::string("no se pudo escribir ") + salida;
    });
}

int guardar(const char* ruta, const char* salida) {
    return abrir_y_escribir(ruta, salida, [salida](const vanta::DashboardVanta& d) {
        const auto r = d.guardar_archivo(salida);
        return r ? std::string() : r.error().mensaje();
    });
}

int datos(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (std::filesystem::exists(dir / "tablero_1000.vdsh")) return 0;
    if (auto r = tablero_grande(1000).guardar_archivo(dir / "tablero_1000.vdsh"); !r) return fallar(r.error().mensaje());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view caso = argc > 1 ? argv[1] : "";
    if (caso == "datos" && argc == 3) return datos(argv[2]);
    if (caso == "abrir" && argc == 3) return abrir(argv[2]);
    if (caso == "escribir" && argc == 4) return escribir(argv[2], argv[3]);
    if (caso == "guardar" && argc == 4) return guardar(argv[2], argv[3]);
    return fallar("uso: velto_bench_vdsh <caso> <archivos...> (véase bench/README.md)");
}
