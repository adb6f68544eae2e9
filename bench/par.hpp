// Small helpers shared by the benchmarks and their data generator: a scratch folder, the
// seeded generator and the inputs several benchmarks share.
#pragma once

#include "tabro_core/json.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace velto_bench {

// Runs a program by argument vector (looked up on PATH when it has no "/"), standard input
// from `entrada` (or /dev/null), standard output to `salida` (or /dev/null). `entorno` entries
// ("NAME=value") are added to the environment. Returns the exit status, -1 when it cannot start.
inline int ejecutar(const std::vector<std::string>& argv, const std::string& entrada = "/dev/null",
                    const std::string& salida = "/dev/null", const std::vector<std::string>& entorno = {}) {
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 0, entrada.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&acciones, 1, salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env_textos;
    for (char** e = environ; *e; ++e) env_textos.emplace_back(*e);
    for (const auto& e : entorno) env_textos.push_back(e);
    std::vector<char*> env;
    for (auto& e : env_textos) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    int err = posix_spawnp(&pid, args[0], &acciones, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&acciones);
    if (err != 0) return -1;
    int estado = 0;
    if (waitpid(pid, &estado, 0) < 0) return -1;
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

// One fresh scratch folder per executable, removed at exit.
inline const std::string& directorio_temporal() {
    static const std::string dir = [] {
        std::string plantilla = "/tmp/velto-bench-XXXXXX";
        char* d = mkdtemp(plantilla.data());
        std::string r = d ? d : "/tmp";
        static std::string para_borrar;
        para_borrar = r;
        std::atexit([] {
            if (para_borrar != "/tmp") ejecutar({"rm", "-rf", para_borrar});
        });
        return r;
    }();
    return dir;
}

inline void escribir_archivo(const std::string& ruta, std::string_view bytes) {
    std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// xorshift64 from a fixed seed, so every run measures the same data.
struct Aleatorio {
    static constexpr std::uint64_t kSemilla = 0x9E3779B97F4A7C15ULL;
    std::uint64_t s = kSemilla;

    Aleatorio() = default;
    explicit Aleatorio(std::uint64_t semilla) : s(semilla) {}

    std::uint64_t operator()() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    std::size_t hasta(std::size_t n) { return static_cast<std::size_t>((*this)() % n); }
};

// A word of 3 to 2 + `variacion` letters; `con_mayusculas` makes about one letter in four
// upper case.
inline std::string palabra(Aleatorio& r, std::size_t variacion = 9, bool con_mayusculas = false) {
    std::string p;
    const std::size_t n = 3 + r.hasta(variacion);
    for (std::size_t i = 0; i < n; ++i) {
        const char base = con_mayusculas && r.hasta(4) == 0 ? 'A' : 'a';
        p.push_back(static_cast<char>(base + static_cast<char>(r.hasta(26))));
    }
    return p;
}

inline std::string entero(std::uint64_t n) { return std::to_string(n); }

// Appends each text in turn: the generators' long lines without a chain of + (which g++ 12
// misjudges at -O3 as a copy of any size).
template <class... Piezas>
void anexar(std::string& s, const Piezas&... piezas) {
    (s.append(std::string_view(piezas)), ...);
}

// "<prefijo><n><sufijo>", for generated file and folder names.
inline std::string nombre_numerado(std::string_view prefijo, std::uint64_t n, std::string_view sufijo = {}) {
    std::string s(prefijo);
    anexar(s, entero(n), sufijo);
    return s;
}

// The LAN server's catalogue reply with n packages, `palabras_notas` words of notes each and
// a checksum on one package in `cada_suma` (about 420 bytes a package with 8 and every
// checksum, 300 with 1 and every second).
inline std::string catalogo_lan(std::size_t n, int palabras_notas = 8, std::size_t cada_suma = 1) {
    const auto texto_json = [](std::string_view t) {
        std::string r;
        tabro::json::anexar_cadena(r, t);
        return r;
    };
    Aleatorio r(0x6A09E667F3BCC908ULL);
    std::string s;
    s.reserve(n * (240 + 22 * static_cast<std::size_t>(palabras_notas)));
    anexar(s, R"({"nombre_servidor": "Servidor Velto", "version_suite_actual": "2.1.1", "total_paquetes": )", entero(n),
           R"(, "paquetes": [)");
    for (std::size_t i = 0; i < n; ++i) {
        if (i) s += ",\n";
        const std::string nombre = palabra(r, 9, true) + " " + palabra(r);
        std::string notas;
        for (int k = 0; k < palabras_notas; ++k) notas += palabra(r) + (k % 7 == 6 ? "ñ " : " ");
        anexar(s, R"({"id": "p)", entero(i), R"(", "nombre": )", texto_json(nombre), R"(, "version": "2.)");
        anexar(s, entero(r.hasta(20)), ".", entero(r.hasta(10)));
        anexar(s, R"(", "categoria": "Utilidades", "archivo": ")", palabra(r));
        anexar(s, R"(.zip", "tamano_bytes": )", entero(r()), R"(, "sha256": ")");
        const char digito = static_cast<char>('a' + r.hasta(6));
        if (i % cada_suma == 0) s.append(64, digito);
        anexar(s, R"(", "fecha_subida": "2026-0)", entero(1 + r.hasta(9)));
        anexar(s, R"(-1)", entero(r.hasta(10)), R"(", "notas": )", texto_json(notas));
        anexar(s, R"(, "es_actualizacion_suite": )", r.hasta(10) == 0 ? "true" : "false", R"(, "url_descarga": ""})");
    }
    s += R"(], "ultima_actualizacion": "2026-12-01T10:00:00Z"})";
    return s;
}

inline constexpr std::array<std::string_view, 8> kCiudades{"Puebla", "Oaxaca", "Mérida", "León",
                                                           "Toluca", "Colima", "Tepic", "Morelia"};

// The 1M x 10 mixed CSV of the load benchmarks (about 58 MB at 1M rows): short texts,
// integers, decimals, codes, empties, accented cities and, in one record of a hundred, a
// quoted field holding the delimiter.
inline std::string csv_mixto(std::size_t filas) {
    Aleatorio r(0x2545F4914F6CDD1DULL);
    std::string csv = "nombre,cantidad,importe,codigo,opcional,ciudad,tasa,nota,activo,id\n";
    csv.reserve(filas * 68);
    for (std::size_t i = 0; i < filas; ++i) {
        csv += palabra(r);
        csv += ',' + entero(1 + r.hasta(100000));
        csv += ',' + entero(r.hasta(100000)) + '.' + entero(10 + r.hasta(90));
        csv += ",A-" + entero(1000 + r.hasta(9000));
        csv += ',' + (r.hasta(10) < 7 ? std::string() : entero(r.hasta(500)));
        csv += ',';
        csv += kCiudades[r.hasta(kCiudades.size())];
        csv += ',' + entero(r.hasta(4)) + '.' + entero(25 * r.hasta(4));
        csv += ',' + (r.hasta(100) == 0 ? "\"con, coma\"" : r.hasta(2) ? std::string() : palabra(r));
        csv += r.hasta(2) ? ",si" : ",no";
        csv += ',' + entero(r.hasta(1000000));
        csv += '\n';
    }
    return csv;
}

// A sheet project of `filas` x 10 cells: texts, whole numbers, amounts, empties, booleans.
inline tabro::ProyectoVtbr proyecto(std::size_t filas) {
    tabro::ProyectoVtbr p;
    p.nombre = "bench";
    tabro::TablaDatos t;
    t.nombre_archivo = "datos.csv";
    t.encabezados = {"nombre", "id", "importe", "codigo", "extra", "ciudad", "tasa", "nota", "activo", "total"};
    t.tipos_columnas.assign(t.encabezados.size(), tabro::TipoColumna::Automatico);
    Aleatorio r;
    std::vector<tabro::Fila> lista;
    lista.reserve(filas);
    for (std::size_t i = 0; i < filas; ++i) {
        tabro::Fila f;
        f.reserve(10);
        f.push_back(tabro::ValorCelda::texto(palabra(r, 12)));
        f.push_back(tabro::ValorCelda::numero(static_cast<double>(1 + r.hasta(100000))));
        f.push_back(tabro::ValorCelda::numero(static_cast<double>(r.hasta(10000000)) / 100.0));
        f.push_back(tabro::ValorCelda::texto("A-" + entero(1000 + r.hasta(9000))));
        f.push_back(r.hasta(10) < 7 ? tabro::ValorCelda::vacia()
                                    : tabro::ValorCelda::numero(static_cast<double>(r.hasta(500))));
        f.push_back(tabro::ValorCelda::texto(kCiudades[r.hasta(kCiudades.size())]));
        f.push_back(tabro::ValorCelda::numero(static_cast<double>(r.hasta(4)) + 0.25 * static_cast<double>(r.hasta(4))));
        f.push_back(r.hasta(2) ? tabro::ValorCelda::vacia() : tabro::ValorCelda::texto(palabra(r, 12)));
        f.push_back(tabro::ValorCelda::booleano(r.hasta(2) != 0));
        f.push_back(tabro::ValorCelda::numero(static_cast<double>(r.hasta(1000000)) * 1.1));
        lista.push_back(std::move(f));
    }
    t.filas = tabro::Filas(std::move(lista));
    p.tabla = std::move(t);
    return p;
}

// The sales table the report benchmarks compile over: `filas` rows of 5 text columns (the
// first a region) and 15 numeric ones.
inline tabro::TablaDatos ventas_reporte(std::size_t filas) {
    tabro::TablaDatos t;
    t.nombre_archivo = "ventas.csv";
    for (int c = 0; c < 5; ++c) t.encabezados.push_back("Texto" + std::to_string(c));
    for (int c = 0; c < 15; ++c) t.encabezados.push_back("Cifra" + std::to_string(c));
    static const char* kRegiones[] = {"Norte", "Sur", "Centro", "Occidente", "Bajío", "Oriente", "Golfo", "Sureste"};
    for (std::size_t f = 0; f < filas; ++f) {
        std::vector<tabro::ValorCelda> celdas;
        celdas.reserve(20);
        celdas.push_back(tabro::ValorCelda::texto(kRegiones[f % 8]));
        for (std::size_t c = 1; c < 5; ++c) {
            char texto[8] = {'v'};
            const auto r = std::to_chars(texto + 1, texto + sizeof texto, (f * 7 + c) % 40);
            celdas.push_back(tabro::ValorCelda::texto(std::string_view(texto, std::size_t(r.ptr - texto))));
        }
        for (int c = 0; c < 15; ++c) celdas.push_back(tabro::ValorCelda::numero(double((f * 31 + c * 17) % 1000) * 1.25));
        t.filas.push_back(std::move(celdas));
    }
    return t;
}

}  // namespace velto_bench
