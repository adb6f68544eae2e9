// Files of an installation, shared by the control centre and the installer: copying a
// package's folders and program files into the installation folder, and the origin
// record (origen_paquete.json) that names the package folder it came from.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// Copies a folder tree, creating the destination with its parents; an existing target file
// is replaced. Only folders and regular files are copied: links are never followed (nor
// is a source folder that is itself a link), so a link cycle or a link to "/" copies
// nothing from outside the tree. Stops at the first error; what was copied stays. The
// number of files copied, or "Error creando '…': …", "Error leyendo '…': …" or
// "Error copiando '…' -> '…': …".
std::expected<std::size_t, std::string> copiar_directorio_recursivo(const std::filesystem::path& origen,
                                                                    const std::filesystem::path& destino);

// Copies one regular file (permissions included) under a temporary name beside `destino`,
// flushed and renamed into place once complete: a failed copy leaves nothing at
// `destino`. The error is the system's text. Without `sincronizar` the bytes are not
// flushed one file at a time: a caller copying many files syncs their file system once
// (sincronizar_sistema_archivos) before it records them as done.
std::expected<void, std::string> copiar_archivo_completo(const std::filesystem::path& origen,
                                                         const std::filesystem::path& destino,
                                                         bool sincronizar = true);
// One element of a copy into a folder: a folder to make, or a regular file to copy.
struct ElementoCopia {
    std::string destino;           // relative to the destination folder, '/'-separated
    std::filesystem::path origen;  // the file to copy; none for a folder
    bool carpeta = false;
};

// The element a copy stopped at, with the system's text.
struct FalloCopia {
    std::size_t indice = 0;
    std::string error;
};

// Copies `elementos` into the existing folder `carpeta`. A folder is made before anything
// in it (0755; one already there is kept, but a file or a link in its place is an error);
// every file is copied, its permissions included, under a hidden temporary name beside its
// target and renamed into place once complete, replacing a file there: a failed copy
// leaves nothing under its name and no temporary file. Each destination folder is opened
// once, never through a link, and its files are created and renamed relative to it; each
// source folder is opened once and a source file that is a link is refused. The files go
// on up to `hilos` threads (0: one for each core this process may use), each taking the
// next file in order. Nothing is flushed: the caller syncs the file system
// (sincronizar_sistema_archivos) before it records the copies as done. `hecho(i)` runs on
// the calling thread for each file, in order, once it stands in place. The number of files
// copied, or the first element in order that failed (the first one when `carpeta` itself
// cannot be opened; with several threads, files after it may stand copied too). A file is
// copied as long as fstat said when it was opened.
std::expected<std::size_t, FalloCopia> copiar_elementos(const std::filesystem::path& carpeta,
                                                        std::span<const ElementoCopia> elementos,
                                                        const std::function<void(std::size_t)>& hecho = {},
                                                        unsigned hilos = 0);

// Flushes the file system that holds `carpeta` (syncfs); the error is the system's text.
std::expected<void, std::string> sincronizar_sistema_archivos(const std::filesystem::path& carpeta);
// Files written atomically together, flushed to disk once for all of them: each file's
// bytes go to a hidden temporary file beside it, unflushed; confirmar() then flushes each
// file system they stand on (and those of the folders named to sincronizar_tambien) once,
// renames each file over its target in the order they were added, and flushes each folder
// whose names changed. So a crash leaves every target either as it was or whole, as a
// single atomic write does, for one flush instead of two a file. A link at a target is
// followed: the file it names is replaced. A batch abandoned, or dropped before it is
// confirmed, leaves no temporary file; after a failed confirmar the files renamed so far
// stay.
class LoteArchivos {
public:
    // What failed, and the system's text: the file added as `indice`, or (none) the flush
    // of the file system that holds `ruta`.
    struct Fallo {
        std::optional<std::size_t> indice;
        std::filesystem::path ruta;
        std::string error;
    };

    LoteArchivos() = default;
    ~LoteArchivos();
    LoteArchivos(const LoteArchivos&) = delete;
    LoteArchivos& operator=(const LoteArchivos&) = delete;

    // Writes `bytes` to a temporary file beside `ruta`, with the permissions `modo`
    // (exactly), else those of the file it replaces, else the default ones. Its folder
    // must exist. The error is the system's text.
    std::expected<void, std::string> agregar(const std::filesystem::path& ruta, std::string_view bytes,
                                             std::optional<unsigned> modo = std::nullopt);
    // `carpeta`'s file system is flushed by confirmar too (files made beside the batch).
    std::expected<void, std::string> sincronizar_tambien(const std::filesystem::path& carpeta);
    std::expected<void, Fallo> confirmar();
    // Removes the temporary files not yet renamed.
    void abandonar();
    std::size_t size() const { return archivos_.size(); }

private:
    struct Archivo {
        std::filesystem::path destino;
        std::filesystem::path temporal;
        bool puesto = false;
    };
    struct Sistema {
        unsigned long dispositivo;
        std::filesystem::path carpeta;
    };
    void anotar_sistema(unsigned long dispositivo, const std::filesystem::path& carpeta);
    std::vector<Archivo> archivos_;
    std::vector<Sistema> sistemas_;
};

// The same, but an existing `destino` (of any kind) is never replaced: false when the name
// is taken and nothing was written, true once the copy stands under it.
std::expected<bool, std::string> copiar_archivo_nuevo(const std::filesystem::path& origen,
                                                      const std::filesystem::path& destino);

inline constexpr std::string_view kArchivoOrigenPaquete = "origen_paquete.json";

// The record's exact bytes: "{\n  \"dir_origen\": \"<folder>\"\n}", no final line break.
std::string texto_origen_paquete(const std::filesystem::path& dir_origen);
// Writes the record into the installation folder atomically; the error is the system's text.
std::expected<void, std::string> escribir_origen_paquete(const std::filesystem::path& carpeta_instalada,
                                                         const std::filesystem::path& dir_origen);
// The record's folder, trimmed, when the record reads strictly (dir_origen a required
// text, other keys skipped, nothing but white space after the object), is not blank and
// names something that exists; none otherwise, without a message.
std::optional<std::filesystem::path> leer_origen_paquete(const std::filesystem::path& carpeta_instalada);

}  // namespace velto
