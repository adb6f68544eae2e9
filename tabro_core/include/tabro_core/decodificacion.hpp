// Turning the bytes of a text file into UTF-8: valid UTF-8 as it is, otherwise by the
// byte-order mark (UTF-8, UTF-16LE, UTF-16BE) or else as windows-1252.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabro {

// How bytes that are not valid UTF-8 are read.
enum class ReglaDecodificacion : std::uint8_t {
    // By the byte-order mark (UTF-8, UTF-16LE, UTF-16BE), else as windows-1252.
    PorMarca,
    // A leading UTF-8 mark dropped, then the rest as UTF-8 when valid, else as windows-1252:
    // UTF-16 marks are not looked for (the readers of structured text, whose own syntax
    // would not survive a guess).
    Utf8OWindows1252,
};

// Windows-1252 by the web's table: the five unassigned bytes 0x81, 0x8D, 0x8F, 0x90 and
// 0x9D stand for the C1 controls of the same number.
std::string decodificar_windows_1252(std::string_view bytes);

// UTF-16 without its mark; unpaired surrogates and an odd last byte become U+FFFD.
std::string decodificar_utf16(std::string_view bytes, bool big_endian);

// The text of a file's bytes, without a leading UTF-8 byte-order mark. Malformed
// sequences become U+FFFD.
std::string decodificar_texto(std::string_view bytes, ReglaDecodificacion regla = ReglaDecodificacion::PorMarca);

// Same, but leaves valid UTF-8 where it is: the result views either `bytes` or `almacen`.
std::string_view decodificar_texto_en(std::string_view bytes, std::string& almacen,
                                      ReglaDecodificacion regla = ReglaDecodificacion::PorMarca);

}  // namespace tabro
