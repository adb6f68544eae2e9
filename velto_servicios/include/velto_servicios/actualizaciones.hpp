// The version check of the control centre: version.json read from the update source (an
// http(s) address, a folder or the file itself), its version compared with the running
// one; and the version.json template an administrator publishes.
#pragma once

#include "velto_servicios/documentos_red.hpp"

#include <compare>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>

namespace velto {

// The state and result of the version check.
struct EstadoVerificacionVersion {
    enum class Tipo : std::uint8_t {
        SinOrigen,     // no update source (a blank text)
        Verificando,   // set by the control centre while the check runs; never a result
        AlDia,         // the published version is not newer than the running one
        NuevaVersion,  // the published version is newer
        Error,
    };
    Tipo tipo = Tipo::SinOrigen;
    std::string version_actual;    // AlDia, NuevaVersion: the running version as passed in
    ManifiestoVersion manifiesto;  // AlDia, NuevaVersion: as read
    std::string mensaje;           // Error: the text for the user

    static EstadoVerificacionVersion error(std::string mensaje);

    friend bool operator==(const EstadoVerificacionVersion&, const EstadoVerificacionVersion&) = default;
};

// What the control centre shows when the check's worker ended without a result.
inline constexpr std::string_view kVersionTerminoSinResultado = "La consulta de versión terminó inesperadamente.";

// A version text as compared: numbers of the first three dot-separated pieces (0 when a
// piece is missing or not a plain number), and the pre-release tag after the first "-".
struct PartesVersion {
    std::uint64_t mayor = 0;
    std::uint64_t menor = 0;
    std::uint64_t parche = 0;
    std::string etiqueta_previa;
    bool tiene_etiqueta_previa = false;

    friend bool operator==(const PartesVersion&, const PartesVersion&) = default;
};

PartesVersion analizar_version(std::string_view texto);
// Numbers first; then a version without tag is greater than one with a tag, and two tags
// compare byte by byte (so rc10 < rc9). Build metadata after "+" is ignored.
std::strong_ordering comparar_versiones(std::string_view a, std::string_view b);

// Reads version.json from `origen` and compares its version with `version_actual`. Never
// fails otherwise than with the Error variant. Blocks (a request of at most 6 seconds,
// or a file read); a stop request aborts the request.
EstadoVerificacionVersion verificar_actualizacion(std::string_view version_actual, std::string_view origen,
                                                  std::stop_token parada = {});

// The text of a version.json template with default values, pretty-printed, without a
// final line break.
std::string guardar_plantilla_manifiesto(std::string_view version, std::string_view ruta_instalador);

}  // namespace velto
