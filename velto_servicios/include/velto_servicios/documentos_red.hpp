// The documents that reach the control centre from outside the computer: the software
// catalogue and the telemetry summary of the local-network server, and the version
// manifest of the update source. Read strictly: required and defaulted fields, no null,
// a repeated key refused, nothing but blanks after the object, 127 levels of nesting at
// most in what is read (the value of a key that belongs to no field is skipped whatever its
// depth). A failure is the JSON reader's message with its line and column, and leaves no
// part of a record.
#pragma once

#include "tabro_core/texto_fijo.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velto {

// The largest reply or file read as one of these documents (a server's catalogue of 20,000
// packages is about 8 MB); a longer one fails before it is held whole.
inline constexpr std::size_t kLimiteDocumentoRed = std::size_t{64} << 20;

// One package offered by the server; each text in one word (a catalogue holds thousands).
struct PaqueteServidorLan {
    tabro::TextoFijo id;
    tabro::TextoFijo nombre;  // required
    tabro::TextoFijo version;
    tabro::TextoFijo categoria;
    tabro::TextoFijo archivo;  // required: the file name on the server
    std::uint64_t tamano_bytes = 0;
    tabro::TextoFijo sha256;  // shown only; nothing is compared with it
    tabro::TextoFijo fecha_subida;
    tabro::TextoFijo notas;
    bool es_actualizacion_suite = false;
    tabro::TextoFijo url_descarga;

    friend bool operator==(const PaqueteServidorLan&, const PaqueteServidorLan&) = default;
};

// The reply of /api/catalogo.
struct EstadoServidorLan {
    std::string nombre_servidor;
    std::string version_suite_actual;
    std::uint64_t total_paquetes = 0;  // as sent, not checked against the list
    std::vector<PaqueteServidorLan> paquetes;
    std::string ultima_actualizacion;

    friend bool operator==(const EstadoServidorLan&, const EstadoServidorLan&) = default;
};

// One computer of the telemetry summary.
struct EquipoTelemetriaRed {
    std::string equipo;  // required
    std::string version_suite;
    std::string ultimo_contacto;
    std::string ultimo_modulo;
    std::uint64_t eventos = 0;

    friend bool operator==(const EquipoTelemetriaRed&, const EquipoTelemetriaRed&) = default;
};

// The reply of GET /api/telemetria.
struct ResumenTelemetriaRed {
    std::uint64_t total_equipos = 0;
    std::uint64_t total_eventos_red = 0;
    std::vector<EquipoTelemetriaRed> equipos;
    // [module, count] pairs in the server's order.
    std::vector<std::pair<std::string, std::uint64_t>> modulos_mas_usados;

    friend bool operator==(const ResumenTelemetriaRed&, const ResumenTelemetriaRed&) = default;
};

// version.json of the update source.
struct ManifiestoVersion {
    std::string version;  // required; a JSON number is refused
    std::string fecha_publicacion;
    std::string canal;
    std::vector<std::string> notas;  // a list here, one text in a package
    std::string ruta_instalador;
    bool obligatorio = false;

    friend bool operator==(const ManifiestoVersion&, const ManifiestoVersion&) = default;
};

std::expected<EstadoServidorLan, std::string> leer_estado_servidor_lan(std::string_view texto);

std::expected<ResumenTelemetriaRed, std::string> leer_resumen_telemetria_red(std::string_view texto);
std::expected<ManifiestoVersion, std::string> leer_manifiesto_version(std::string_view texto);
// The manifest pretty-printed (two blanks a level), members in field order, no final line break.
std::string escribir_manifiesto_version(const ManifiestoVersion& manifiesto);

// Where "Descargar" takes the user: url_descarga when it is an http(s) address, else a
// path under the server (`servidor` as configured, normalised here), else the server's
// /descargas/ folder with the package's file; empty with neither a server nor an address.
std::string direccion_descarga_paquete(std::string_view servidor, const PaqueteServidorLan& paquete);

}  // namespace velto
