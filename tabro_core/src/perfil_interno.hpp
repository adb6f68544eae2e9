// Internals of the column profile that its tests check directly.
#pragma once

#include <array>
#include <compare>
#include <optional>
#include <string_view>

namespace tabro::detalle {

using BufferNumero = std::array<char, 400>;

// The value text of a finite number (the same text as numero_texto_plano) written into buf,
// without allocating; the profile compares many such texts and keeps only a few.
std::string_view texto_plano_en(double x, BufferNumero& buf);

// The order of the value text of x against `otro`, when it can be told without writing
// the whole text; none otherwise.
std::optional<std::strong_ordering> comparar_texto_numero(double x, std::string_view otro);

}  // namespace tabro::detalle
