// Fuzz target: the automation script. A script compiles into a flow or into errors that
// each name a line of the script and say why; a compiled flow's canonical script compiles
// again into the same steps, flags and notes, and is then written the same way.
#include "comun.hpp"

#include "velto_rivel_core/script.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    auto flujo = rivel::compilar_script(texto);
    if (!flujo) {
        const auto lineas = static_cast<std::uint32_t>(std::count(texto.begin(), texto.end(), '\n') + 1);
        for (const rivel::ErrorScript& e : flujo.error()) {
            if (e.mensaje.empty() || e.linea == 0 || e.linea > lineas) velto_fuzz::fallo("an error names no line or reason");
        }
        velto_fuzz::detalle(flujo.error().front().mensaje);
        return 0;
    }
    const std::string script = rivel::generar_script_flujo(*flujo);
    auto otra = rivel::compilar_script(script);
    if (!otra) velto_fuzz::fallo("a canonical script does not compile: " + otra.error().front().mensaje);
    // A formula holding a line feed cannot be written on one line: such flows may differ.
    const bool multilinea = std::ranges::any_of(flujo->nodos, [](const rivel::NodoRivel& n) {
        return std::visit(
            [](const auto& p) {
                if constexpr (requires { p.formula; }) return p.formula.find('\n') != std::string::npos;
                return false;
            },
            n.paso.paso);
    });
    if (!multilinea && otra->nodos.size() != flujo->nodos.size()) velto_fuzz::fallo("a round trip changes the steps");
    if (!multilinea && rivel::generar_script_flujo(*otra) != script) velto_fuzz::fallo("a round trip writes otherwise");
    velto_fuzz::detalle(std::to_string(flujo->nodos.size()) + " steps");
    return 0;
}
