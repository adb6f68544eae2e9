// Paths shown as text.
#include "tabro_ui/rutas.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/texto.hpp"
#include "velto_ui_common/lanzador.hpp"

namespace tabro_ui {

// Turns paths into text and completes file names. The two optional-returning functions refuse a
// name that is not valid UTF-8, while ruta_como_texto replaces what it cannot decode, so its text
// may no longer match the real path.
std::optional<std::string> nombre_archivo_unicode(const std::filesystem::path& ruta) {
    std::string nombre = ruta.filename().native();
    if (nombre.empty() || nombre == "." || nombre == ".." || !tabro::es_utf8_valido(nombre)) return std::nullopt;
    return nombre;
}

std::optional<std::string> raiz_nombre_unicode(const std::filesystem::path& ruta) {
    const auto nombre = nombre_archivo_unicode(ruta);
    if (!nombre) return std::nullopt;
    // Only the last extension is dropped: "ventas.norte.csv" gives "ventas.norte".
    std::string raiz = std::filesystem::path(*nombre).stem().native();
    if (raiz.empty()) return std::nullopt;
    return raiz;
}

std::string ruta_como_texto(const std::filesystem::path& ruta) { return tabro::utf8_con_reemplazo(ruta.native()); }

std::filesystem::path con_extension_por_defecto(const std::filesystem::path& ruta, const char* extension) {
    if (velto::extension_de_ruta(ruta.native())) return ruta;
    std::filesystem::path r = ruta;
    // += extends the last component, where /= would start a new one: "datos" becomes "datos.csv".
    r += ".";
    r += extension;
    return r;
}

}  // namespace tabro_ui
