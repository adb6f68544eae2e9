// velto_bench_sulko <case> <files...>: the SQL workbench's whole-process cases, one case in a
// fresh process, printing "name=value" lines as velto_bench_caso does (bench/comparar.py
// reads them): the seconds of the operation alone, what it cost, and a check value.
//
//   datos D              writes this driver's inputs into folder D (files already there are kept):
//                        ordenes_200k.json (about 50 MB, 200k nested orders) and
//                        espacio_100k.vslk (a workspace of one 100k x 10 table, 1M cells)
//   importar_json F      imports F as the workbench imports a file                     rows
//   importar_csv F       the same for a CSV file; beside it the resident size at start,
//                        the peak during the import over it, and what the table holds after
//   cargar_vslk F        loads workspace F                                             cells
//   guardar_vslk F S     loads workspace F, then times saving it to S
//   volcar_sql F S       loads CSV F, then times its SQL dump written to S             rows
//   consultar Q N=F...   loads each CSV F as table N, then times the script Q     sum of the
//                        result's last column (numbers only)
//   consultar_archivo S  times the script in file S over an empty workspace         the same
//
// Inputs of the query cases, written by `datos` too: consulta_1M.csv (1M x 8: id, a unique
// lower-case customer, an amount, a key of 1k and one of 100k values, a quantity, a
// 50-letter lower-case text and a city), union_a_100k.csv (k in 0..19999, v),
// union_b_10k.csv (k 0..9999 once each, nombre), and the repeated-key joins' tables
// repetida_{a,b}_{1M,10k}.csv (grupo, one of 97 values, and v), whose join makes about
// 1.03e10 and 1.03e6 rows.
#include "../par.hpp"
#include "informe.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/cargadores.hpp"
#include "velto_sulko_core/importar_archivo.hpp"
#include "velto_sulko_core/proyecto_vslk.hpp"
#include "velto_sulko_core/sql_motor.hpp"
#include "velto_sulko_core/volcado_sql.hpp"

#include <malloc.h>
#include <sys/resource.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

namespace {

using velto_bench::Aleatorio;
using velto_bench::entero;
using velto_bench::palabra;

using velto_bench::Cronometro;
using velto_bench::fallar;
using velto_bench::informar;

// Nested orders as an API returns them: a customer object with a contact inside, a list of
// tags, an amount, a flag and a note; about 250 bytes each.
std::string json_ordenes(std::size_t n) {
    Aleatorio r(0x6A09E667F3BCC909ULL);
    std::string s = "[\n";
    s.reserve(n * 260);
    for (std::size_t i = 0; i < n; ++i) {
        s += "{\"id\": " + entero(i) + ", \"folio\": \"OC-" + entero(100000 + i) + "\", \"cliente\": {\"nombre\": \"";
        s += palabra(r, 12) + " " + palabra(r, 6) + "\", \"ciudad\": \"";
        s += velto_bench::kCiudades[r.hasta(velto_bench::kCiudades.size())];
        s += "\", \"contacto\": {\"correo\": \"" + palabra(r) + "@ej.mx\", \"telefono\": \"33-";
        s += entero(1000 + r.hasta(9000)) + "-" + entero(1000 + r.hasta(9000)) + "\"}}, \"subtotal\": ";
        s += entero(r.hasta(100000)) + "." + entero(10 + r.hasta(90)) + ", \"pagado\": ";
        s += r.hasta(2) ? "true" : "false";
        s += ", \"sku\": \"00" + entero(100 + r.hasta(900)) + "\", \"tags\": [\"" + palabra(r, 4) + "\", " + entero(r.hasta(10));
        s += "], \"nota\": " + (r.hasta(4) == 0 ? std::string("null") : "\"" + palabra(r, 20) + "\"");
        s += i + 1 < n ? "},\n" : "}\n";
    }
    s += "]\n";
    return s;
}

std::string csv_consulta(std::size_t n) {
    Aleatorio r(0xBB67AE8584CAA73BULL);
    std::string s = "id,cliente,importe,grupo_1k,grupo_100k,cantidad,texto,ciudad\n";
    s.reserve(n * 110);
    for (std::size_t i = 0; i < n; ++i) {
        s += entero(i) + ',' + palabra(r) + '-' + entero(i * 7919 % n);
        s += ',' + entero(r.hasta(1000)) + '.' + entero(10 + r.hasta(90));
        s += ',' + entero(r.hasta(1000)) + ',' + entero(r.hasta(100'000)) + ',' + entero(1 + r.hasta(50)) + ',';
        for (int k = 0; k < 50; ++k) s += static_cast<char>('a' + r.hasta(26));
        s += ',';
        s += velto_bench::kCiudades[r.hasta(velto_bench::kCiudades.size())];
        s += '\n';
    }
    return s;
}

std::string csv_union(std::size_t n, bool lado_b) {
    Aleatorio r(lado_b ? 0x3C6EF372FE94F82BULL : 0xA54FF53A5F1D36F1ULL);
    std::string s = lado_b ? "k,nombre\n" : "k,v\n";
    for (std::size_t i = 0; i < n; ++i) {
        if (lado_b) s += entero(i) + ",producto " + palabra(r) + '\n';
        else s += entero(r.hasta(20'000)) + ',' + entero(r.hasta(1000)) + '\n';
    }
    return s;
}

// A key of 97 values, each about as often, and a value.
std::string csv_repetida(std::size_t n, std::uint64_t semilla) {
    Aleatorio r(semilla);
    std::string s = "grupo,v\n";
    s.reserve(n * 12);
    for (std::size_t i = 0; i < n; ++i) s += entero(r.hasta(97)) + ',' + entero(r.hasta(1000)) + '\n';
    return s;
}

int datos(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::exists(dir / "ordenes_200k.json"))
        velto_bench::escribir_archivo((dir / "ordenes_200k.json").string(), json_ordenes(200'000));
    if (!std::filesystem::exists(dir / "consulta_1M.csv"))
        velto_bench::escribir_archivo((dir / "consulta_1M.csv").string(), csv_consulta(1'000'000));
    if (!std::filesystem::exists(dir / "union_a_100k.csv"))
        velto_bench::escribir_archivo((dir / "union_a_100k.csv").string(), csv_union(100'000, false));
    if (!std::filesystem::exists(dir / "union_b_10k.csv"))
        velto_bench::escribir_archivo((dir / "union_b_10k.csv").string(), csv_union(10'000, true));
    for (const auto& [nombre, filas, semilla] : {std::tuple{"repetida_a_1M.csv", 1'000'000, 0x510E527FADE682D1ULL},
                                                 std::tuple{"repetida_b_1M.csv", 1'000'000, 0x9B05688C2B3E6C1FULL},
                                                 std::tuple{"repetida_a_10k.csv", 10'000, 0x1F83D9ABFB41BD6BULL},
                                                 std::tuple{"repetida_b_10k.csv", 10'000, 0x5BE0CD19137E2179ULL}})
        if (!std::filesystem::exists(dir / nombre))
            velto_bench::escribir_archivo((dir / nombre).string(), csv_repetida(static_cast<std::size_t>(filas), semilla));
    if (!std::filesystem::exists(dir / "espacio_100k.vslk")) {
        sulko::ProyectoVslk p = sulko::ProyectoVslk::nuevo();
        p.tablas.emplace("datos", std::move(*velto_bench::proyecto(100'000).tabla));
        if (!p.guardar_archivo(dir / "espacio_100k.vslk")) return fallar("no se escribió el espacio");
    }
    return 0;
}

int importar_json(const char* ruta) {
    const Cronometro c;
    const auto r = sulko::importar_archivo_a_tabla(ruta);
    if (!r) return fallar(r.error());
    c.informar_operacion();
    informar("control", static_cast<double>(r->second.filas.size()));
    informar("columnas", static_cast<double>(r->second.encabezados.size()));
    return 0;
}

// The import's peak is measured twice: by the harness as the whole process's (what the
// user's machine must have), and here over the start, beside the bytes the table keeps.
int importar_csv(const char* ruta) {
    const double antes = velto_bench::residente();
    const Cronometro c;
    const auto r = sulko::importar_archivo_a_tabla(ruta);
    if (!r) return fallar(r.error());
    c.informar_operacion();
    const double pico = velto_bench::pico_residente();
    malloc_trim(0);
    informar("control", static_cast<double>(r->second.filas.size()));
    informar("residente_inicio", antes);
    informar("pico_operacion", pico - antes);
    informar("bytes_tabla", velto_bench::residente() - antes);
    return 0;
}

double celdas(const sulko::ProyectoVslk& p) {
    double n = 0;
    for (const auto& [nombre, t] : p.tablas) n += static_cast<double>(t.filas.size() * t.encabezados.size());
    return n;
}

int cargar_vslk(const char* ruta) {
    const Cronometro c;
    const auto p = sulko::ProyectoVslk::cargar_archivo(ruta);
    if (!p) return fallar(p.error().mensaje());
    c.informar_operacion();
    informar("control", celdas(*p));
    return 0;
}

int guardar_vslk(const char* ruta, const char* salida) {
    const auto p = sulko::ProyectoVslk::cargar_archivo(ruta);
    if (!p) return fallar(p.error().mensaje());
    const Cronometro c;
    const auto r = p->guardar_archivo(salida);
    c.informar_operacion();
    if (!r) return fallar(r.error().mensaje());
    return 0;
}

int volcar_sql(const char* ruta, const char* salida) {
    const auto t = tabro::cargar_tabla_csv(ruta, tabro::SeparadorPorDefecto::Coma);
    if (!t) return fallar(t.error().mensaje());
    const Cronometro c;
    const std::string texto = sulko::exportar_volcado_sql("t", *t);
    const auto r = tabro::escribir_archivo_atomico(salida, texto);
    c.informar_operacion();
    if (!r) return fallar(r.error().mensaje());
    informar("control", static_cast<double>(t->filas.size()));
    return 0;
}

int consultar(std::string_view script, std::span<char*> tablas) {
    sulko::MapaTablas mapa;
    for (const char* arg : tablas) {
        const std::string_view a = arg;
        const auto igual = a.find('=');
        if (igual == std::string_view::npos) return fallar("se esperaba nombre=archivo.csv");
        auto t = tabro::cargar_tabla_csv(std::string(a.substr(igual + 1)), tabro::SeparadorPorDefecto::Coma);
        if (!t) return fallar(t.error().mensaje());
        mapa.insert_or_assign(std::string(a.substr(0, igual)), std::move(*t));
    }
    const Cronometro c;
    const auto r = sulko::ejecutar_script_sql(mapa, script);
    c.informar_operacion();
    if (!r) return fallar(r.error());
    if (!r->tabla_resultado) return fallar("la consulta no dio una tabla");
    const tabro::TablaDatos& t = *r->tabla_resultado;
    double suma = 0;
    if (!t.encabezados.empty())
        for (std::size_t i = 0; i < t.filas.size(); ++i)
            if (const auto& v = t.celda(i, t.encabezados.size() - 1); v.es_numero()) suma += v.como_numero();
    informar("control", suma);
    informar("filas", static_cast<double>(t.filas.size()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view caso = argc > 1 ? argv[1] : "";
    if (caso == "datos" && argc == 3) return datos(argv[2]);
    if (caso == "importar_json" && argc == 3) return importar_json(argv[2]);
    if (caso == "importar_csv" && argc == 3) return importar_csv(argv[2]);
    if (caso == "cargar_vslk" && argc == 3) return cargar_vslk(argv[2]);
    if (caso == "guardar_vslk" && argc == 4) return guardar_vslk(argv[2], argv[3]);
    if (caso == "volcar_sql" && argc == 4) return volcar_sql(argv[2], argv[3]);
    if (caso == "consultar" && argc >= 4) return consultar(argv[2], std::span<char*>(argv + 3, argv + argc));
    if (caso == "consultar_archivo" && argc == 3) {
        const auto script = tabro::leer_archivo(argv[2]);
        if (!script) return fallar(script.error().mensaje());
        return consultar(*script, {});
    }
    return fallar("uso: velto_bench_sulko <caso> <archivos...> (véase bench/README.md)");
}
