// velto_bench_dossa <case> <files...>: the report engine's whole-process cases, one case in
// a fresh process, printing "name=value" lines as velto_bench_caso does (bench/comparar.py
// reads them): the seconds of the operation alone, its first and only run in this process,
// what it cost, and a check value.
//
//   renderizar F    times reading the Velto-TeX document F (velto_tex_1MB.txt from
//                   velto_bench_datos) and renderizar_codigo_latex over it and the sales
//                   table of bench/velto_tex.hpp, as a user's render of that file    elements
#include "../velto_tex.hpp"
#include "informe.hpp"

#include "tabro_core/archivo.hpp"

#include <string_view>

namespace {

using velto_bench::Cronometro;
using velto_bench::fallar;
using velto_bench::informar;

int renderizar(const char* ruta) {
    // The table is the report's data, already loaded when the user renders.
    const velto_bench::EntradaLatex e = velto_bench::entrada_latex();
    const Cronometro c;
    const auto texto = tabro::leer_archivo(ruta);
    if (!texto) return fallar(texto.error().mensaje());
    const auto elementos =
        dossa::renderizar_codigo_latex(*texto, e.plantilla, e.tabla, e.enlaces, velto_bench::kCompletitudLatex);
    c.informar_operacion();
    informar("bytes", static_cast<double>(texto->size()));
    informar("control", static_cast<double>(elementos.size()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view caso = argc > 1 ? argv[1] : "";
    if (caso == "renderizar" && argc == 3) return renderizar(argv[2]);
    return fallar("uso: velto_bench_dossa <caso> <archivos...> (véase bench/README.md)");
}
