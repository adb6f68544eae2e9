// Small pieces the converters share.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ferzo::detalle {

// The file name without its last extension; none when the path names no file ("", "." or
// ".."), or the name is empty or not valid UTF-8.
std::optional<std::string> raiz_nombre(const std::filesystem::path& ruta);

}  // namespace ferzo::detalle
