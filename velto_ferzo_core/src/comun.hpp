// Small pieces the converters share.
#pragma once

#include "velto_ferzo_core/conversor.hpp"

#include "tabro_core/fuente_bytes.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace ferzo::detalle {

// The archive read with the memory its members may inflate to, and its table take, given
// instead of asked of the system. Delimited and JSON Lines members larger than
// `bytes_ventana` (or of no declared size) are read as they inflate, in windows of that size.
// `bytes_inflados`, when given, gets the bytes inflated by all readings of all members.
std::expected<ResultadoConversion, std::string> leer_zip_a_tabla(const std::filesystem::path& ruta,
                                                                  const OpcionesPdf& opciones_pdf, std::uint64_t memoria,
                                                                  std::size_t bytes_ventana = tabro::kBytesVentana,
                                                                  std::uint64_t* bytes_inflados = nullptr);

// The file name without its last extension; none when the path names no file ("", "." or
// ".."), or the name is empty or not valid UTF-8.
std::optional<std::string> raiz_nombre(const std::filesystem::path& ruta);

}  // namespace ferzo::detalle
