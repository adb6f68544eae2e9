// velto_bench_rivel <case> <files...>: the automation model's whole-process cases, one case in
// a fresh process, printing "name=value" lines as velto_bench_caso does (bench/comparar.py
// reads them).
//
//   datos C       writes the inputs into folder C: grafo_100k.txt (200,000 links "a b" over
//                 100,000 nodes, a DAG, as tsort reads them, plus 100 from the data entry) and script_100k.txt (a
//                 100,000-line script of every command)
//   orden F       reads the link list F into a flow (nodes in order of first appearance),
//                 then orden_topologico and calcular_niveles: the whole process, beside
//                 tsort F                                                          nodes
//   compilar F    times compilar_script over the script F                           nodes
//   generar F     compiles F, then times generar_script_flujo                        bytes
//   cargar F      FlujoVrvl::cargar_archivo of the document F (flujo_20k.vrvl: 20,000
//                 nodes of every kind, written by `datos`): the whole process        nodes
//   guardar F S   reads F, then times guardar_archivo to S                           bytes
//   demo_basico F the basic demo flow over the orders F (pedidos_1M.csv, written by `datos`:
//                 padded and lower-case branches, blank and repeated rows), table loaded
//                 first: times ejecutar_flujo; its peak over the table          sum of Importe
//   demo_ramas F  the branch demo flow over F (ramas_1M.csv: 1,000 branches)     sum of Total_Sucursal
//   lote C S      a three-step flow over the 200 files of folder C (lote_200) into S: the
//                 whole process                                                  files written
//   tarea F S     a scheduled task over F (tabla_100k.csv: 100k x 10) writing its workbook
//                 into S: the whole process                                      rows
#include "informe.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/cargadores.hpp"
#include "velto_rivel_core/demo.hpp"
#include "velto_rivel_core/ejecucion_tarea.hpp"
#include "velto_rivel_core/ejecutor.hpp"
#include "velto_rivel_core/lote.hpp"
#include "velto_rivel_core/script.hpp"

#include <malloc.h>

#include <fmt/core.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {

using velto_bench::Cronometro;
using velto_bench::fallar;
using velto_bench::informar;
using velto_bench::pico_residente;
using velto_bench::reiniciar_pico;
using velto_bench::residente;

constexpr std::size_t kNodos = 100'000;
constexpr std::size_t kEnlaces = 200'000;
constexpr std::size_t kLineas = 100'000;

// xorshift64 from a fixed seed: the same inputs on every machine.
struct Azar {
    std::uint64_t s = 0x9E3779B97F4A7C15ULL;
    std::uint64_t operator()(std::uint64_t n) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s % n;
    }
};

bool escribir(const std::filesystem::path& ruta, std::string_view texto) {
    if (auto r = tabro::escribir_archivo_atomico(ruta, texto); !r) {
        fallar(r.error().mensaje());
        return false;
    }
    return true;
}

// Orders as the basic demo expects them, ASCII only (sqlite3's upper and lower are): branches
// padded and in any case, one row in 100 blank, one in 20 repeating the row before.
std::string pedidos(Azar& azar, std::size_t filas) {
    static constexpr std::string_view kSucursales[] = {"gdl", "MTY", "cdmx", "Leon", "puebla", "qro", "ags", "tij",
                                                       "merida", "CANCUN", "oax", "slp", "tampico", "toluca"};
    static constexpr std::string_view kProductos[] = {"Cafe Espresso", "Te Chai", "Croissant", "Latte Vainilla",
                                                      "Matcha", "Americano", "Capuchino", "Mocha"};
    static constexpr std::string_view kNotas[] = {"ok", "cancelado", "", "promocion"};
    static constexpr std::string_view kRelleno[] = {"", " ", "  "};
    std::string texto = "Sucursal,Producto,Cantidad,Precio,Observacion\n";
    std::string anterior;
    for (std::size_t i = 0; i < filas; ++i) {
        if (azar(100) == 0) {
            texto += ",,,,\n";
            continue;
        }
        if (!anterior.empty() && azar(20) == 0) {
            texto += anterior;
            continue;
        }
        anterior = fmt::format("{}{}{},{},{},{}.{},{}\n", kRelleno[azar(3)], kSucursales[azar(std::size(kSucursales))],
                               kRelleno[azar(3)], kProductos[azar(std::size(kProductos))], azar(21), 10 + azar(90),
                               azar(4) * 25, kNotas[azar(std::size(kNotas))]);
        texto += anterior;
    }
    return texto;
}

int datos_tablas(const std::filesystem::path& carpeta, Azar& azar) {
    if (!escribir(carpeta / "pedidos_1M.csv", pedidos(azar, 1'000'000))) return 1;
    std::string ramas = "Sucursal,Producto,Cantidad,Precio\n";
    for (std::size_t i = 0; i < 1'000'000; ++i) {
        ramas += fmt::format("S{:04},Producto {},{},{}.{}\n", azar(1000), azar(50), azar(16), 5 + azar(400),
                             azar(4) * 25);
    }
    if (!escribir(carpeta / "ramas_1M.csv", ramas)) return 1;
    const std::filesystem::path lote = carpeta / "lote_200";
    std::error_code ec;
    std::filesystem::create_directories(lote, ec);
    for (std::size_t i = 0; i < 200; ++i) {
        if (!escribir(lote / fmt::format("pedidos_{:03}.csv", i), pedidos(azar, 1000))) return 1;
    }
    std::string tabla = "id,nombre,ciudad,cantidad,importe,tasa,codigo,activo,nota,fecha\n";
    static constexpr std::string_view kCiudades[] = {"Madrid", "Lima", "Quito", "Bogotá", "México"};
    for (std::size_t i = 0; i < 100'000; ++i) {
        tabla += fmt::format("{},Cliente {},{},{},{}.{:02},0.{:03},C-{:05},{},nota {},2024-{:02}-{:02}\n", i,
                             azar(5000), kCiudades[azar(std::size(kCiudades))], azar(500), azar(10000), azar(100),
                             azar(1000), azar(100000), azar(2) == 0 ? "sí" : "no", azar(100), 1 + azar(12),
                             1 + azar(28));
    }
    return escribir(carpeta / "tabla_100k.csv", tabla) ? 0 : 1;
}

int datos(const std::filesystem::path& carpeta) {
    Azar azar;
    // Links only go from a lower to a higher node number: no loop for tsort to report.
    std::string grafo;
    for (std::size_t i = 1; i <= 100; ++i) grafo += fmt::format("__ENTRADA__ n-{}\n", i);
    for (std::size_t i = 0; i < kEnlaces; ++i) {
        const std::uint64_t a = azar(kNodos - 1);
        const std::uint64_t b = a + 1 + azar(std::min<std::uint64_t>(kNodos - 1 - a, 50));
        grafo += fmt::format("n-{} n-{}\n", a + 1, b + 1);
    }
    static constexpr std::string_view kLineasScript[] = {
        "LIMPIAR_VACIAS",
        "# una nota",
        "FILTRAR_CONTIENE [Ciudad] \"Madrid\"",
        "RENOMBRAR \"Importe bruto\" -> \"Importe\"",
        "CALCULAR \"Total\" Moneda [Cantidad] * [Precio]",
        "UNIR \"Catalogo\" [sku] = [sku] INTERNA PREFIJO \"c_\" PRIMERA",
        "DESACTIVADO ORDENAR \"Total\" DESC",
        "TRANSFORMAR \"Nombre\" RELLENAR \"(sin nombre)\"",
        "FILTRAR_FORMULA [Total] > 100",
        "CAMBIAR_TIPO \"Fecha\" Fecha",
    };
    std::string script;
    for (std::size_t i = 0; i < kLineas; ++i) {
        script += kLineasScript[i % std::size(kLineasScript)];
        script += '\n';
    }
    // A flow of 20,000 nodes, one in five a block, chained, with notes and colours.
    rivel::FlujoVrvl flujo;
    flujo.nombre = "Flujo de prueba";
    for (std::size_t i = 0; i < 20'000; ++i) {
        tabro::PasoReceta paso;
        if (i % 3 == 0) paso.paso = tabro::PasoReceta::FiltrarFormula{"=[Importe] > " + std::to_string(i)};
        if (i % 3 == 1) paso.paso = tabro::PasoReceta::RenombrarColumna{"col_" + std::to_string(i), "nueva"};
        const std::string id = flujo.agregar_nodo_paso_cadena("Paso " + std::to_string(i), std::move(paso), std::nullopt);
        rivel::NodoRivel& n = flujo.nodos.back();
        if (i % 5 == 0) n.avanzada = rivel::OperacionAvanzadaRivel{rivel::OperacionAvanzadaRivel::CondicionalSi{"[a] > 1", "Sí", "No"}};
        if (i % 7 == 0) n.color_hex = "#3898EC";
        if (i % 4 == 0) n.notas = "nota del paso " + id;
    }
    auto documento = flujo.serializar();
    if (!documento) return fallar(documento.error().mensaje());
    if (auto r = tabro::escribir_archivo_atomico(carpeta / "flujo_20k.vrvl", *documento); !r) {
        return fallar(r.error().mensaje());
    }
    if (auto r = tabro::escribir_archivo_atomico(carpeta / "grafo_100k.txt", grafo); !r) {
        return fallar(r.error().mensaje());
    }
    if (auto r = tabro::escribir_archivo_atomico(carpeta / "script_100k.txt", script); !r) {
        return fallar(r.error().mensaje());
    }
    return datos_tablas(carpeta, azar);
}

int orden(const char* ruta) {
    const Cronometro c;
    const auto texto = tabro::leer_archivo(ruta);
    if (!texto) return fallar(texto.error().mensaje());
    rivel::FlujoVrvl flujo;
    flujo.conexiones.reserve(texto->size() / 12);
    flujo.nodos.reserve(texto->size() / 24);
    std::unordered_set<std::string_view> vistos;
    vistos.reserve(texto->size() / 24);
    const auto nodo = [&](std::string_view id) {
        if (id != rivel::kIdEntrada && vistos.insert(id).second) {
            rivel::NodoRivel n;
            n.id = std::string(id);
            flujo.nodos.push_back(std::move(n));
        }
    };
    std::string_view resto = *texto;
    while (!resto.empty()) {
        const std::size_t fin = resto.find('\n');
        const std::string_view linea = resto.substr(0, fin);
        resto = fin == std::string_view::npos ? std::string_view() : resto.substr(fin + 1);
        const std::size_t espacio = linea.find(' ');
        if (espacio == std::string_view::npos) continue;
        const std::string_view a = linea.substr(0, espacio);
        const std::string_view b = linea.substr(espacio + 1);
        nodo(a);
        nodo(b);
        flujo.conexiones.push_back({std::string(a), rivel::PuertoSalida::Principal, std::string(b),
                                    rivel::PuertoEntrada::Principal});
    }
    const auto ids = flujo.orden_topologico();
    const auto niveles = flujo.calcular_niveles();
    c.informar_operacion();
    std::uint64_t mayor = 0;
    for (const auto& [id, nivel] : niveles) mayor = std::max<std::uint64_t>(mayor, nivel);
    informar("nodos", static_cast<double>(ids.size()));
    informar("nivel_mayor", static_cast<double>(mayor));
    return 0;
}

int compilar(const char* ruta, bool generar) {
    const auto texto = tabro::leer_archivo(ruta);
    if (!texto) return fallar(texto.error().mensaje());
    const Cronometro c;
    auto flujo = rivel::compilar_script(*texto);
    if (!flujo) return fallar(flujo.error().front().mensaje);
    if (!generar) {
        c.informar_operacion();
        informar("nodos", static_cast<double>(flujo->nodos.size()));
        return 0;
    }
    const Cronometro g;
    const std::string script = rivel::generar_script_flujo(*flujo);
    g.informar_operacion();
    informar("bytes", static_cast<double>(script.size()));
    return 0;
}

int cargar(const char* ruta) {
    const Cronometro c;
    auto flujo = rivel::FlujoVrvl::cargar_archivo(ruta);
    if (!flujo) return fallar(flujo.error().mensaje());
    c.informar_operacion();
    informar("nodos", static_cast<double>(flujo->nodos.size()));
    return 0;
}

int guardar(const char* ruta, const char* salida) {
    auto flujo = rivel::FlujoVrvl::cargar_archivo(ruta);
    if (!flujo) return fallar(flujo.error().mensaje());
    const Cronometro c;
    if (auto r = flujo->guardar_archivo(salida); !r) return fallar(r.error().mensaje());
    c.informar_operacion();
    std::error_code ec;
    informar("bytes", static_cast<double>(std::filesystem::file_size(salida, ec)));
    return 0;
}

double suma_columna(const tabro::TablaDatos& t, std::string_view nombre) {
    const auto c = t.indice_columna(nombre);
    double suma = 0;
    if (!c) return suma;
    for (const tabro::VistaFila& f : t.filas) {
        if (*c < f.size() && f[*c].es_numero()) suma += f[*c].como_numero();
    }
    return suma;
}

// A demo flow over a table loaded first, as the program runs it (previews of 180 rows).
int demo(const char* ruta, const rivel::FlujoVrvl& flujo, std::string_view columna) {
    const double antes = residente();
    auto t = tabro::cargar_tabla_csv(ruta, tabro::SeparadorPorDefecto::Automatico);
    if (!t) return fallar(t.error().mensaje());
    malloc_trim(0);
    const double tabla = residente() - antes;
    reiniciar_pico();
    const Cronometro c;
    const rivel::ResultadoEjecucion r = rivel::ejecutar_flujo(flujo, *t, {}, std::nullopt, 180);
    c.informar_operacion();
    informar("pico_operacion", pico_residente() - antes);
    informar("bytes_tabla", tabla);
    if (!r.exito || !r.tabla_resultado) {
        for (const rivel::RegistroNodo& x : r.registros) {
            if (x.estado == rivel::EstadoNodo::Error) return fallar(x.titulo + ": " + x.mensaje);
        }
        return fallar("sin resultado");
    }
    informar("filas", static_cast<double>(r.tabla_resultado->filas.size()));
    informar("control", suma_columna(*r.tabla_resultado, columna));
    return 0;
}

int lote(const char* carpeta, const char* salida) {
    rivel::FlujoVrvl flujo;
    flujo.agregar_nodo_paso_txt("Limpiar", {tabro::PasoReceta::EliminarFilasVacias{}}, std::nullopt);
    flujo.agregar_nodo_paso_txt("Cantidad > 0", {tabro::PasoReceta::FiltrarFormula{"=[Cantidad] > 0"}}, std::nullopt);
    flujo.agregar_nodo_paso_txt("Importe",
                                {tabro::PasoReceta::AgregarColumnaCalculada{
                                    "Importe", "=REDONDEAR([Cantidad] * [Precio], 2)", tabro::TipoColumna::Automatico}},
                                std::nullopt);
    rivel::OpcionesLote opciones = rivel::OpcionesLote::nuevas();
    opciones.carpeta_entrada = carpeta;
    opciones.carpeta_salida = salida;
    const rivel::ResumenLote r = rivel::ejecutar_lote_carpeta(flujo, opciones, {});
    if (r.con_error != 0) return fallar(r.archivos.empty() ? "error" : r.archivos.front().mensaje);
    informar("archivos", static_cast<double>(r.exitosos));
    return 0;
}

int tarea(const char* ruta, const char* salida) {
    rivel::TareaProgramadaRivel t = rivel::TareaProgramadaRivel::nueva();
    t.ruta_datos_entrada = ruta;
    t.vincular_dossa = false;
    t.carpeta_salida = salida;
    const rivel::ResultadoEjecucionTarea r = rivel::ejecutar_tarea_programada(t, nullptr, nullptr);
    if (!r.exito) return fallar(r.mensaje);
    informar("filas", static_cast<double>(r.filas_salida));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view caso = argc > 1 ? argv[1] : "";
    if (caso == "datos" && argc == 3) return datos(argv[2]);
    if (caso == "orden" && argc == 3) return orden(argv[2]);
    if (caso == "compilar" && argc == 3) return compilar(argv[2], false);
    if (caso == "generar" && argc == 3) return compilar(argv[2], true);
    if (caso == "cargar" && argc == 3) return cargar(argv[2]);
    if (caso == "guardar" && argc == 4) return guardar(argv[2], argv[3]);
    if (caso == "demo_basico" && argc == 3) return demo(argv[2], rivel::flujo_demo_basico(), "Importe");
    if (caso == "demo_ramas" && argc == 3) return demo(argv[2], rivel::flujo_demo_ramas(), "Total_Sucursal");
    if (caso == "lote" && argc == 4) return lote(argv[2], argv[3]);
    if (caso == "tarea" && argc == 4) return tarea(argv[2], argv[3]);
    return fallar("uso: velto_bench_rivel <caso> <archivos...> (véase bench/README.md)");
}
