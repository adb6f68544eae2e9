// ArchivoEnMemoria: a file's bytes read into memory of our own.
#pragma once

#include "tabro_core/archivo.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/paginas_grandes.hpp"
#include "tabro_core/texto.hpp"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string_view>
#include <vector>

namespace tabro {

// The bytes of a file in memory of our own, read into fresh pages asked for in large
// pieces (a page fault at a time costs more than the reading), and given back to the
// system piece by piece once the reader is done with them. The bytes are copied rather
// than mapped: a mapped file truncated by another program while it is read would end the
// program.
class ArchivoEnMemoria {
public:
    ArchivoEnMemoria() = default;
    ~ArchivoEnMemoria() { liberar(); }
    ArchivoEnMemoria(const ArchivoEnMemoria&) = delete;
    ArchivoEnMemoria& operator=(const ArchivoEnMemoria&) = delete;

    // False when the file is better read the ordinary way (not a regular file, empty, no
    // memory): the caller then reads it with leer_archivo, which also gives the error texts.
    // With `conservar` the file stays open, so that pages given back can be read again.
    bool abrir(const std::filesystem::path& ruta, bool conservar = false);

    std::string_view bytes() const noexcept { return {mapa_, largo_}; }

    // Gives back the whole pages inside [desde, hasta); their bytes are not read again, but
    // for a file opened with `conservar`, whose pages asegurar reads in again.
    void devolver(const char* desde, const char* hasta) noexcept;
    // The pages [desde, hasta) lies on that were given back, read from the file again: only
    // for a file opened with `conservar`. False when the file no longer gives them.
    bool asegurar(const char* desde, const char* hasta) noexcept;

    void liberar() noexcept;

private:
    char* mapa_ = nullptr;
    std::size_t largo_ = 0;
    std::size_t capacidad_ = 0;
    int fd_ = -1;                 // kept open by `conservar`
    std::vector<bool> devueltas_;  // by page, with `conservar`
    bool alguna_devuelta_ = false;
};

// A UTF-8 document's text handed to `leer`, which returns a std::expected with an ErrorTabla:
// read into memory of our own when the file allows it, else through leer_archivo_utf8, whose
// error is then the result.
template <class Leer>
auto leer_documento_utf8(const std::filesystem::path& ruta, Leer&& leer) -> decltype(leer(std::string_view{})) {
    if (ArchivoEnMemoria archivo; archivo.abrir(ruta) && utf8_valido(archivo.bytes())) return leer(archivo.bytes());
    // Not readable that way, or not UTF-8: the ordinary read says why.
    auto texto = leer_archivo_utf8(ruta);
    if (!texto) return std::unexpected(texto.error());
    return leer(std::string_view(*texto));
}

// The same for a reader that fails on any byte outside ASCII that is not valid UTF-8, as the
// strict JSON reader does (it checks every string, and nothing else may hold such bytes): a
// text it reads whole is valid UTF-8, so the separate check runs only when reading fails,
// and the UTF-8 error still comes before the reader's own. The long strings the reader
// copies out give back the file's pages behind them (the bytes given back read as zeros,
// which that check passes, as it passed the content they held).
template <class Leer>
auto leer_documento_json(const std::filesystem::path& ruta, Leer&& leer) -> decltype(leer(std::string_view{})) {
    if (ArchivoEnMemoria archivo; archivo.abrir(ruta)) {
        const json::DevolucionLectura devolucion(
            archivo.bytes(),
            [](void* a, const char* desde, const char* hasta) noexcept {
                static_cast<ArchivoEnMemoria*>(a)->devolver(desde, hasta);
            },
            &archivo);
        auto leido = leer(archivo.bytes());
        if (leido || utf8_valido(archivo.bytes())) return leido;
    }
    auto texto = leer_archivo_utf8(ruta);
    if (!texto) return std::unexpected(texto.error());
    return leer(std::string_view(*texto));
}

}  // namespace tabro
