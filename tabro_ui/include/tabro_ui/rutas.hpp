// Paths as the sheet shows them: file names and stems only when they are valid UTF-8,
// the whole path as text with U+FFFD for what is not.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tabro_ui {

// Last component, extension included; none when missing or not valid UTF-8.
std::optional<std::string> nombre_archivo_unicode(const std::filesystem::path& ruta);
// File name without its last extension; none when missing, empty or not valid UTF-8.
std::optional<std::string> raiz_nombre_unicode(const std::filesystem::path& ruta);
// The path as UTF-8 text, malformed bytes replaced by U+FFFD.
std::string ruta_como_texto(const std::filesystem::path& ruta);
// A path whose file name has no extension gets `extension` (without the dot).
std::filesystem::path con_extension_por_defecto(const std::filesystem::path& ruta, const char* extension);

}  // namespace tabro_ui
