// Paths as text and their extensions (compared in ASCII lower case). The file kinds by
// extension are the loader's (carga_archivo.cpp): whatever reads a path as text links
// without the table readers.
#include "tabro_core/rutas.hpp"

#include "tabro_core/texto.hpp"

namespace tabro {

std::optional<std::string> extension_de_ruta(std::string_view ruta) {
    while (ruta.size() > 1 && ruta.back() == '/') ruta.remove_suffix(1);
    const auto barra = ruta.rfind('/');
    std::string_view nombre = barra == std::string_view::npos ? ruta : ruta.substr(barra + 1);
    if (nombre.empty() || nombre == "." || nombre == "..") return std::nullopt;
    const auto punto = nombre.rfind('.');
    // A leading dot starts a hidden name, not an extension.
    if (punto == std::string_view::npos || punto == 0) return std::nullopt;
    return std::string(nombre.substr(punto + 1));
}

std::optional<std::string> extension_minuscula(const std::filesystem::path& ruta) {
    auto ext = extension_de_ruta(ruta.native());
    if (!ext || !utf8_valido(*ext)) return std::nullopt;
    return a_minusculas_ascii(*ext);
}

std::optional<std::string> nombre_archivo_unicode(const std::filesystem::path& ruta) {
    std::string nombre = ruta.filename().native();
    if (nombre.empty() || nombre == "." || nombre == ".." || !utf8_valido(nombre)) return std::nullopt;
    return nombre;
}

std::optional<std::string> raiz_nombre_unicode(const std::filesystem::path& ruta) {
    const auto nombre = nombre_archivo_unicode(ruta);
    if (!nombre) return std::nullopt;
    std::string raiz = std::filesystem::path(*nombre).stem().native();
    if (raiz.empty()) return std::nullopt;
    return raiz;
}

std::string ruta_como_texto(const std::filesystem::path& ruta) { return utf8_con_reemplazo(ruta.native()); }

std::filesystem::path con_extension_por_defecto(const std::filesystem::path& ruta, std::string_view extension) {
    if (extension_de_ruta(ruta.native())) return ruta;
    std::filesystem::path r = ruta;
    r += ".";
    r += extension;
    return r;
}

}  // namespace tabro
