// Unicode case mapping through ICU, kept apart so that a program which never maps case does
// not load the Unicode library.
#include "tabro_core/texto.hpp"

#include <unicode/ucasemap.h>

#include <memory>

namespace tabro {

namespace {

struct CerrarMapa {
    void operator()(UCaseMap* m) const { ucasemap_close(m); }
};

UCaseMap* mapa_raiz() {
    thread_local std::unique_ptr<UCaseMap, CerrarMapa> mapa = [] {
        UErrorCode err = U_ZERO_ERROR;
        return std::unique_ptr<UCaseMap, CerrarMapa>(ucasemap_open("", 0, &err));
    }();
    return mapa.get();
}

using FuncionCaso = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

std::string mapear_caso(std::string_view texto, FuncionCaso f) {
    // Ill-formed bytes first become U+FFFD so ICU sees well-formed input.
    std::string entrada = utf8_con_reemplazo(texto);
    std::string salida(entrada.size() + entrada.size() / 2 + 8, '\0');
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = f(mapa_raiz(), salida.data(), static_cast<int32_t>(salida.size()), entrada.data(),
                  static_cast<int32_t>(entrada.size()), &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
        salida.assign(static_cast<std::size_t>(n), '\0');
        err = U_ZERO_ERROR;
        n = f(mapa_raiz(), salida.data(), static_cast<int32_t>(salida.size()), entrada.data(),
              static_cast<int32_t>(entrada.size()), &err);
    }
    if (U_FAILURE(err)) return entrada;
    salida.resize(static_cast<std::size_t>(n));
    return salida;
}

}  // namespace

std::string a_minusculas(std::string_view texto) {
    if (solo_ascii(texto)) {
        return a_minusculas_ascii(texto);
    }
    return mapear_caso(texto, ucasemap_utf8ToLower);
}

std::string a_mayusculas(std::string_view texto) {
    if (solo_ascii(texto)) {
        return a_mayusculas_ascii(texto);
    }
    return mapear_caso(texto, ucasemap_utf8ToUpper);
}

}  // namespace tabro
