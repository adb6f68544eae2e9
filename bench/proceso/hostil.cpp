// velto_bench_hostil <case> <files...>: hostile inputs, each run as a fresh process by
// bench/hostiles.py under an address-space limit, printing "name=value" lines as the other
// drivers do and "mensaje=<text>" when the input is refused. Each must end in a clear
// message or a correct result, within the limit.
//
//   datos D           writes the inputs into folder D: formula_501.txt and formula_100k.txt
//                     (501 and 100,000 terms of + 1), doble_9.csv and doble_200.csv (9 and
//                     200 rows of a text X),
//                     claves_5076.jsonl (80 KB of records of 5,076 distinct keys),
//                     claves_3009.json (8,845 records of a key each among 3,009) and
//                     vacias_20000.vslk (a workspace of 16,384 headers over 20,000 empty
//                     rows, and a script SELECT * FROM t;), zip_csv_1gib.zip (1 MB: one CSV
//                     member of 1 GiB, 268 million rows of "1,2", deflated a block at a time),
//                     cruce_10k.vslk (two tables of 10,000 rows of two numbers, and a script
//                     of their 1e8-row SELECT * over ON 1 = 1)
//   formula F         the formula in F on the first row of a one-row table      value
//   duplicar N F      a flow of N steps [X] = [X] + [X] over the table F (as the window
//                     runs it: previews of 180 rows, kept for the last node)   failing step,
//                     and what the result holds resident (bytes_resultado): when a step
//                     fails, the result of the flow run up to the step before it
//   conector F        the connector's converter over F                           rows, and
//                     what the table still holds resident (bytes_resultado)
//   sql_json F        the SQL engine's file import of F                          rows
//   vslk F            the SQL workspace F opened, then its script run            rows, and
//                     what the workspace and result hold resident (bytes_resultado)
#include "informe.hpp"

#include "../../velto_ferzo_core/tests/bombas_prueba.hpp"

#include "tabro_core/cargadores.hpp"
#include "tabro_engine/evaluador.hpp"
#include "velto_ferzo_core/conversor.hpp"
#include "velto_rivel_core/ejecutor.hpp"
#include "velto_sulko_core/importar_archivo.hpp"
#include "velto_sulko_core/proyecto_vslk.hpp"
#include "velto_sulko_core/sql_motor.hpp"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using velto_bench::fallar;
using velto_bench::informar;

// The input was refused: its message, and a normal end.
int rechazado(const std::string& mensaje) {
    std::printf("mensaje=%s\n", mensaje.c_str());
    return 0;
}

std::string leer(const char* ruta) {
    std::ifstream f(ruta, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void escribir(const std::filesystem::path& ruta, const std::string& texto) {
    std::ofstream f(ruta, std::ios::binary);
    f << texto;
}

std::string suma_de_unos(std::size_t terminos) {
    std::string s = "1";
    for (std::size_t i = 1; i < terminos; ++i) s += " + 1";
    return s;
}

int datos(const char* carpeta) {
    const std::filesystem::path d = carpeta;
    std::filesystem::create_directories(d);
    escribir(d / "formula_501.txt", suma_de_unos(501));
    escribir(d / "formula_100k.txt", suma_de_unos(100000));
    for (const int filas : {9, 200}) {
        std::string doble = "X\n";
        for (int i = 0; i < filas; ++i) doble += "abc" + std::to_string(i) + "\n";
        escribir(d / ("doble_" + std::to_string(filas) + ".csv"), doble);
    }
    // Each record brings a key of its own: 5,077 rows under 5,075 columns from 80 KB.
    std::string lineas;
    for (int i = 0; i < 5076; ++i) lineas += "{\"k" + std::to_string(i) + "\":" + std::to_string(i) + "}\n";
    escribir(d / "claves_5076.jsonl", lineas);
    std::string json = "[";
    for (int i = 0; i < 8845; ++i) json += std::string(i ? "," : "") + "{\"c" + std::to_string(i % 3009) + "\":1}";
    escribir(d / "claves_3009.json", json + "]");
    std::string vslk = R"({"version": 1, "tablas": {"t": {"nombre_archivo": "t", "encabezados": [)";
    for (int c = 0; c < 16384; ++c) vslk += (c ? ",\"" : "\"") + std::to_string(c) + "\"";
    vslk += R"(], "filas": [)";
    for (int f = 0; f < 20000; ++f) vslk += f ? ",[]" : "[]";
    vslk += R"(]}}, "script_sql": "SELECT * FROM t;"})";
    escribir(d / "vacias_20000.vslk", vslk);
    // Each table's rows fit; their product as a result does not, and neither do its join rows.
    sulko::ProyectoVslk cruce = sulko::ProyectoVslk::nuevo();
    for (const char* nombre : {"a", "b"}) {
        auto t = tabro::TablaDatos::con_filas_vacias(nombre, {"k", "v"}, 0, tabro::TipoColumna::Automatico, "$");
        for (int f = 0; f < 10000; ++f)
            t.filas.push_back({tabro::ValorCelda::numero(f % 97), tabro::ValorCelda::numero(f)});
        cruce.tablas.insert_or_assign(nombre, std::move(t));
    }
    cruce.script_sql = "SELECT * FROM a JOIN b ON 1 = 1;";
    if (!cruce.guardar_archivo(d / "cruce_10k.vslk")) return fallar("no se escribió cruce_10k.vslk");
    // 1 GiB of short rows, each 1 MiB block deflated once: a table of 6.4 GB with the
    // archive's column, weighed before it is built.
    prueba::escribir_zip(d / "zip_csv_1gib.zip", {"grande.csv"},
                         prueba::repetido("a,b\n", prueba::repetir("1,2\n", 1 << 18), 1023, ""));
    return 0;
}

int formula(const char* ruta) {
    const auto arbol = tabro::parsear_formula(leer(ruta));
    if (!arbol) return rechazado(arbol.error().mensaje());
    tabro::TablaDatos t;
    t.encabezados = {"A"};
    t.filas.push_back(tabro::Fila{tabro::ValorCelda::numero(1)});
    t.normalizar();
    const tabro::TablasEnlazadas enlaces;
    tabro::EvaluacionEnFilas filas(*arbol, t, enlaces);
    const auto v = filas.evaluar(0);
    if (!v) return rechazado(v.error().mensaje());
    informar("control", v->es_numero() ? v->como_numero() : -1);
    return 0;
}

int duplicar(const char* pasos, const char* ruta) {
    const auto t = tabro::cargar_tabla_csv(ruta, tabro::SeparadorPorDefecto::Coma);
    if (!t) return fallar(t.error().mensaje());
    rivel::FlujoVrvl flujo;
    const std::size_t n = static_cast<std::size_t>(std::strtoull(pasos, nullptr, 10));
    for (std::size_t i = 0; i < n; ++i) {
        rivel::NodoRivel nodo;
        const std::string numero = std::to_string(i + 1);
        nodo.id = std::string("d").append(numero);
        nodo.titulo = std::string("Duplicar ").append(numero);
        nodo.paso = {tabro::PasoReceta::AgregarColumnaCalculada{"X", "=[X] + [X]", tabro::TipoColumna::Texto}};
        flujo.nodos.push_back(std::move(nodo));
    }
    flujo.reconectar_en_cadena();
    const std::string ultimo[] = {flujo.nodos.back().id};
    // What a run's result holds once what it freed has gone back.
    const auto retenido = [&](std::optional<std::size_t> hasta, rivel::ResultadoEjecucion& r) {
        malloc_trim(0);
        const double inicio = velto_bench::residente();
        r = rivel::ejecutar_flujo(flujo, *t, {}, hasta, 180, ultimo);
        malloc_trim(0);
        return std::max(0.0, velto_bench::residente() - inicio);
    };
    std::string mensaje;
    std::size_t fallido = 0;
    double bytes = 0;
    {
        rivel::ResultadoEjecucion r;
        bytes = retenido(std::nullopt, r);
        for (std::size_t i = 0; i < r.registros.size() && mensaje.empty(); ++i) {
            const rivel::RegistroNodo& x = r.registros[i];
            if (x.estado == rivel::EstadoNodo::Error) {
                mensaje = x.titulo + ": " + x.mensaje;
                fallido = i;
            }
        }
        if (mensaje.empty()) {
            informar("bytes_resultado", bytes);
            informar("control", r.tabla_resultado ? static_cast<double>(r.tabla_resultado->filas.size()) : -1);
            return 0;
        }
    }
    // A failed run keeps nothing; what it had to hold is what the steps before the failing
    // one give, which the same flow run up to there keeps.
    rivel::ResultadoEjecucion hasta_el_fallo;
    informar("bytes_resultado", fallido == 0 ? 0.0 : retenido(fallido - 1, hasta_el_fallo));
    return rechazado(mensaje);
}

int conector(const char* ruta) {
    const double inicio = velto_bench::residente();
    const auto t = ferzo::convertir_archivo_a_tabla(ruta, {});
    // What was freed goes back first: the rest is what the result holds.
    malloc_trim(0);
    informar("bytes_resultado", std::max(0.0, velto_bench::residente() - inicio));
    if (!t) return rechazado(t.error());
    informar("control", static_cast<double>(t->tabla.filas.size()));
    informar("columnas", static_cast<double>(t->tabla.columnas()));
    return 0;
}

int sql_json(const char* ruta) {
    const auto t = sulko::importar_archivo_a_tabla(ruta);
    if (!t) return rechazado(t.error());
    informar("control", static_cast<double>(t->second.filas.size()));
    informar("columnas", static_cast<double>(t->second.columnas()));
    return 0;
}

int vslk(const char* ruta) {
    const double inicio = velto_bench::residente();
    auto p = sulko::ProyectoVslk::cargar_archivo(ruta);
    if (!p) return rechazado(p.error().mensaje());
    const auto r = sulko::ejecutar_script_sql(p->tablas, p->script_sql);
    // What was freed goes back first: the rest is what the workspace and the result hold.
    malloc_trim(0);
    informar("bytes_resultado", std::max(0.0, velto_bench::residente() - inicio));
    if (!r) return rechazado(r.error());
    informar("control", r->tabla_resultado ? static_cast<double>(r->tabla_resultado->filas.size()) : -1);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view caso = argc > 1 ? argv[1] : "";
    if (caso == "datos" && argc == 3) return datos(argv[2]);
    if (caso == "formula" && argc == 3) return formula(argv[2]);
    if (caso == "duplicar" && argc == 4) return duplicar(argv[2], argv[3]);
    if (caso == "conector" && argc == 3) return conector(argv[2]);
    if (caso == "sql_json" && argc == 3) return sql_json(argv[2]);
    if (caso == "vslk" && argc == 3) return vslk(argv[2]);
    return fallar("uso: velto_bench_hostil <caso> <archivos...> (véase bench/README.md)");
}
