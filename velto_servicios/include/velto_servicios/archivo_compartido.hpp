// Files that several programs of the suite read and write (the configuration, the task
// catalogue): an advisory lock held while a file is read afresh and replaced, and the
// setting aside of a file that cannot be read, so that no write replaces it without a trace.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace velto {

// Holds an exclusive advisory lock on "<file>.lock" while it lives (none when the lock file
// cannot be opened: the write still goes through). The folder is created when missing.
class CerrojoArchivo {
public:
    explicit CerrojoArchivo(const std::filesystem::path& ruta);
    CerrojoArchivo(const CerrojoArchivo&) = delete;
    CerrojoArchivo& operator=(const CerrojoArchivo&) = delete;
    ~CerrojoArchivo();

private:
    int fd_ = -1;
};

// Renames the file to "<name>.danado-<UTC stamp>" (with "-2", "-3"... when that name is
// taken). Gives the new path, or the system's text.
std::expected<std::filesystem::path, std::string> apartar_archivo_danado(const std::filesystem::path& ruta);

}  // namespace velto
