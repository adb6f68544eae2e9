// The LAN server's address as text. Kept apart from the HTTP client so that readers of
// documents naming addresses (the catalogue's download addresses) link without libcurl.
#include "velto_servicios/http.hpp"

#include "tabro_core/texto.hpp"

namespace velto {

bool es_url_http(std::string_view texto) {
    texto = tabro::recortar(texto);
    for (std::string_view prefijo : {std::string_view("http://"), std::string_view("https://")})
        if (tabro::empieza_sin_mayusculas_ascii(texto, prefijo) && texto.size() > prefijo.size()) return true;
    return false;
}

std::string normalizar_url_servidor(std::string_view texto) {
    texto = tabro::recortar(texto);
    while (!texto.empty() && (texto.back() == '/' || texto.back() == '\\')) texto.remove_suffix(1);
    if (texto.empty()) return {};
    constexpr std::string_view manifiesto = "/version.json";
    if (tabro::termina_sin_mayusculas_ascii(texto, manifiesto)) {
        texto.remove_suffix(manifiesto.size());
        while (!texto.empty() && texto.back() == '/') texto.remove_suffix(1);
    }
    return std::string(texto);
}

}  // namespace velto
