// Paths as text: file names shown to the user and the extension rule every program uses
// to decide a file's kind.
// (std::filesystem::path::extension() is not this rule: "nombre." has an empty
// extension here, and a leading dot starts a hidden name, not an extension.)
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tabro {

// Text after the last "." of the file name; none without a dot or for ".oculto".
// Empty for "nombre.", "PDF" for "Informe.PDF".
std::optional<std::string> extension_de_ruta(std::string_view ruta);
// The extension in ASCII lower case; none when absent or not UTF-8.
std::optional<std::string> extension_minuscula(const std::filesystem::path& ruta);

// Last component, extension included; none when missing or not valid UTF-8.
std::optional<std::string> nombre_archivo_unicode(const std::filesystem::path& ruta);
// File name without its last extension; none when missing, empty or not valid UTF-8.
std::optional<std::string> raiz_nombre_unicode(const std::filesystem::path& ruta);
// The path as UTF-8 text, malformed bytes replaced by U+FFFD.
std::string ruta_como_texto(const std::filesystem::path& ruta);
// A path whose file name has no extension gets `extension` (without the dot).
std::filesystem::path con_extension_por_defecto(const std::filesystem::path& ruta, std::string_view extension);

bool es_ruta_libro_excel(const std::filesystem::path& ruta);  // xls, xlsx, xlsm, xlsb, ods
bool es_ruta_proyecto_vtbr(const std::filesystem::path& ruta);

}  // namespace tabro
