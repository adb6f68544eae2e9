// Whole-file reads and atomic writes. Every save of the suite goes through
// escribir_archivo_atomico: the bytes go to a new temporary file in the target's folder,
// are flushed to disk and the file is renamed over the target, so a failure or a crash
// midway leaves the previous file as it was and no temporary file behind.
#pragma once

#include "tabro_core/tabla.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tabro {

// Where a producer writes; buffered. After a failed write every later write fails too
// and the save ends with the first error.
class SalidaArchivo {
public:
    bool escribir(std::string_view bytes);

private:
    friend struct SalidaArchivoAcceso;
    explicit SalidaArchivo(int fd) : fd_(fd) {}
    bool vaciar();
    void anotar(std::size_t n);

    int fd_;
    std::string pendiente_;
    int errno_ = 0;
    std::size_t escritos_ = 0;
    std::size_t enviados_ = 0;
};

using ProductorArchivo = std::function<std::expected<void, ErrorTabla>(SalidaArchivo&)>;

std::expected<void, ErrorTabla> escribir_archivo_atomico(const std::filesystem::path& ruta,
                                                         std::string_view bytes);
// The producer writes the content piece by piece; its error ends the save and the
// target stays untouched.
std::expected<void, ErrorTabla> escribir_archivo_atomico(const std::filesystem::path& ruta,
                                                         const ProductorArchivo& producir);

// Creates the missing folders of the path's parent folder (nothing when it has none).
std::expected<void, ErrorTabla> crear_carpetas_padre(const std::filesystem::path& ruta);

// The whole content of a file; one of more than `limite` bytes fails with ErrorTabla::Io
// "file is larger than <limite> bytes" once that much is read (a device or a growing file
// ends there too).
std::expected<std::string, ErrorTabla> leer_archivo(const std::filesystem::path& ruta,
                                                   std::size_t limite = SIZE_MAX);
// The same for a text that must be UTF-8; otherwise ErrorTabla::Io with
// "stream did not contain valid UTF-8".
std::expected<std::string, ErrorTabla> leer_archivo_utf8(const std::filesystem::path& ruta,
                                                        std::size_t limite = SIZE_MAX);

// An operating-system error as the suite shows it: its own Spanish words, then the system's
// text and number as detail, "No existe el archivo o la carpeta (No such file or directory,
// os error 2)"; "Error del sistema (...)" for a number it has no words for.
std::string texto_error_sistema(int numero);

// The error of reading the file at `ruta` as the user sees it, with the file named
// ("Error de entrada/salida: '/datos/falta.csv': No existe el archivo o la carpeta (...)"):
// the system's text alone does not say which file of a recent list or a command line was
// missing. A file that does not exist is an input/output failure whatever reader failed on
// it; any other error, or one that names the file already, stays as it is.
std::string error_de_lectura(const ErrorTabla& error, const std::filesystem::path& ruta);

}  // namespace tabro
