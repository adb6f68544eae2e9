// Internal faults and crash reports.
//
// A fault is a failed invariant that ends the current thread: `fallar` throws a
// FalloInterno. Every fault reaches the process-wide fault hook: faults that escape a
// worker through the worker wrapper (trabajo.hpp), faults that end the program through
// std::terminate, and fatal signals. instalar_reporte_fallos puts a hook in front that
// writes a report into the "crashes" folder beside the configuration and records a
// "crash" telemetry event, then calls the hook it replaced.
#pragma once

#include <cstdint>
#include <exception>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

struct UbicacionFallo {
    std::string archivo;
    std::uint32_t linea = 0;
    std::uint32_t columna = 0;

    static UbicacionFallo de(const std::source_location& s);
    // "archivo:linea:columna"
    std::string texto() const;
};

struct InfoFallo {
    std::optional<std::string> mensaje;  // none: the fault carried no text
    UbicacionFallo ubicacion;
};

class FalloInterno : public std::logic_error {
public:
    FalloInterno(std::string mensaje, std::source_location donde = std::source_location::current());
    const UbicacionFallo& ubicacion() const noexcept { return ubicacion_; }
    bool tiene_mensaje() const noexcept { return tiene_mensaje_; }

private:
    UbicacionFallo ubicacion_;
    bool tiene_mensaje_;
};

// Raises an internal fault; an empty message counts as a fault without text.
[[noreturn]] void fallar(std::string mensaje = {},
                         std::source_location donde = std::source_location::current());

// What a caught exception tells about the fault.
InfoFallo info_de_excepcion(std::exception_ptr fallo);

using GanchoFallo = std::function<void(const InfoFallo&)>;
// Takes out the installed hook, leaving the default one (a line on standard error).
GanchoFallo tomar_gancho_fallo();
void fijar_gancho_fallo(GanchoFallo gancho);
// Runs the installed hook on this thread.
void notificar_fallo(const InfoFallo& info) noexcept;

// Once, first thing in main: installs the reporting hook for the program's display name,
// plus the std::terminate handler and the fatal-signal handlers that feed it.
void instalar_reporte_fallos(std::string_view nombre_programa);

// The reporting hook's own work (without calling the previous hook).
void atender_fallo(std::string_view nombre_programa, const InfoFallo& info) noexcept;

std::filesystem::path carpeta_reportes_fallo();
// The regular ".txt" files directly in a folder (extension compared exactly), newest
// report name first; none when the folder cannot be listed.
std::vector<std::filesystem::path> listar_reportes_fallo(const std::filesystem::path& carpeta);
std::vector<std::filesystem::path> listar_reportes_fallo();
// "crash_2026-03-05T07-08-09Z_Velto_Sulko.txt"
std::string nombre_reporte_fallo(std::string_view fecha_utc, std::string_view nombre_programa);
// The seven lines of a report.
std::string texto_reporte_fallo(std::string_view fecha_utc, std::string_view nombre_programa,
                                std::string_view mensaje, std::string_view ubicacion);
std::expected<std::filesystem::path, std::string> escribir_reporte_fallo(
    const std::filesystem::path& carpeta, std::string_view nombre_programa, std::string_view mensaje,
    std::string_view ubicacion);

inline constexpr std::string_view kFalloSinMensaje = "Fallo inesperado sin mensaje";

}  // namespace velto
