// The text script of a basic flow: one command a line, each one cleaning step. The
// compiler builds a new flow from a script or refuses it line by line; the generator
// writes a flow in the canonical form the compiler reads back.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velto_rivel_core/modelo.hpp"

namespace rivel {

struct ErrorScript {
    std::uint32_t linea = 0;  // from 1, blank and comment lines counted
    std::string mensaje;
    friend bool operator==(const ErrorScript&, const ErrorScript&) = default;
};

// A new flow, or every refused line in line order (then no flow at all).
std::expected<FlujoVrvl, std::vector<ErrorScript>> compilar_script(std::string_view texto);

// One argument (quoted, bracketed or a bare word) and what follows it.
struct ArgumentoScript {
    std::string valor;
    std::string_view resto;
};
std::expected<ArgumentoScript, std::string> leer_argumento_script(std::string_view resto);

std::expected<tabro::TipoColumna, std::string> interpretar_tipo_columna(std::string_view palabra);
// Trimmed, with "=" in front when it has none.
std::string preparar_formula_script(std::string_view formula);
// Appends one step node as the compiler builds it: "<n>. <category>", chained later.
void agregar_paso_compilado(FlujoVrvl& flujo, tabro::PasoReceta paso, bool habilitado, std::string notas);
// "[[Col]]" -> "Col": trimmed, every leading '[' and trailing ']' dropped, trimmed again.
std::string quitar_corchetes(std::string_view referencia);
// The text as a quoted argument, with \t, \n, \" and \\ escaped.
std::string citar_texto_script(std::string_view texto);

// The canonical script of a flow: step nodes as commands, blocks as comment lines.
std::string generar_script_flujo(const FlujoVrvl& flujo);

}  // namespace rivel
