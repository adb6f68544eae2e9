// The user configuration every program shares: its file's place, reading with defaults
// and normalisation, the exact layout it is written in, and the recent-file list.
#pragma once

#include "tabro_core/acciones_rapidas.hpp"
#include "tabro_core/csv.hpp"
#include "tabro_core/tabla.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

enum class TemaSuite : std::uint8_t { Oscuro, Claro };
using tabro::SeparadorPorDefecto;  // the delimiter choice of the CSV loader
enum class Idioma : std::uint8_t { Espanol, Ingles };

using tabro::AccionRapida;
using tabro::acciones_rapidas_por_defecto;

std::string_view nombre_variante(TemaSuite tema);
std::string_view nombre_variante(SeparadorPorDefecto separador);
std::string_view nombre_variante(Idioma idioma);

std::string_view vista_inicial_por_defecto();

struct ConfigUsuario {
    std::uint32_t version = 1;
    TemaSuite tema = TemaSuite::Oscuro;
    SeparadorPorDefecto separador_por_defecto = SeparadorPorDefecto::Automatico;
    std::vector<std::string> archivos_recientes;
    std::uint64_t max_recientes = 8;
    float zoom_tabla = 1.0f;
    bool mostrar_barra_filtro = true;
    bool mostrar_barra_formula = true;
    bool mostrar_panel_perfil = true;
    bool mostrar_barra_estado = true;
    std::vector<AccionRapida> acciones_rapidas = tabro::acciones_rapidas_por_defecto();
    std::vector<std::string> funciones_recientes;
    std::string origen_actualizaciones;
    bool verificar_actualizaciones_al_inicio = true;
    std::string carpeta_plantillas_red;
    bool marvo_cerrar_al_abrir_app = false;
    std::string marvo_vista_inicial = std::string(vista_inicial_por_defecto());
    std::string carpeta_trabajos_plantillas;
    bool funciones_red_activas = false;
    std::string servidor_red_url;
    bool telemetria_red_activa = false;
    std::string nombre_equipo_telemetria;
    Idioma idioma = Idioma::Espanol;

    static ConfigUsuario por_defecto() { return {}; }

    // A missing file gives the defaults; nothing is written.
    static std::expected<ConfigUsuario, tabro::ErrorTabla> cargar(const std::filesystem::path& ruta);
    static std::expected<ConfigUsuario, tabro::ErrorTabla> desde_texto(std::string_view texto);
    std::expected<std::string, tabro::ErrorTabla> serializar() const;
    // Creates missing folders and replaces the file atomically: a failed save leaves the
    // previous file as it was.
    std::expected<void, tabro::ErrorTabla> guardar(const std::filesystem::path& ruta) const;

    // Trimmed path to the front, without an equal entry, at most max_recientes kept.
    void registrar_archivo_reciente(std::string_view ruta);

    friend bool operator==(const ConfigUsuario&, const ConfigUsuario&) = default;
};

// %APPDATA%/VudivVelto/VeltoTabro/config.json, or its XDG place (see plataforma.hpp);
// "velto_tabro_config.json" in the working folder when no user folder is known.
std::filesystem::path ruta_config_usuario();

// The configuration from `ruta`, or the defaults when it cannot be read. A file that
// exists but cannot be read is first moved aside to "<name>.danado-<UTC stamp>" so the
// next save does not replace the user's settings without a trace; `aviso` then tells
// where it went.
struct CargaConfig {
    ConfigUsuario config;
    std::string aviso;  // empty when the file loaded or did not exist
};
CargaConfig cargar_config_o_apartar(const std::filesystem::path& ruta);

// Writes back only what this program changed: under an advisory lock on "<file>.lock" the
// file is read afresh, every key in which `actual` differs from `base` (what the program
// loaded or last wrote) is set, and the file is replaced atomically. Keys other programs
// changed meanwhile stay. A file that exists but cannot be read is not overwritten: the
// error comes back and nothing is written. Gives the configuration now on disk, which the
// program adopts as its new `base`.
std::expected<ConfigUsuario, tabro::ErrorTabla> guardar_cambios_config(const std::filesystem::path& ruta,
                                                                       const ConfigUsuario& base,
                                                                       const ConfigUsuario& actual);

// One program's hold on the shared configuration: what it loaded or last wrote (the base)
// and its current configuration, reached like an optional's value (`config->tema`). Every
// write goes through `guardar_cambios_config`, so only the keys this program changed reach
// the file, and what is on disk afterwards becomes both base and current.
//
// A file that cannot be read at start-up is left where it is and the defaults are used;
// it is kept aside (as `cargar_config_o_apartar` does) only at the first write, so it is
// never replaced by this program's defaults, and a program that never writes leaves it.
class SesionConfig {
public:
    explicit SesionConfig(std::filesystem::path ruta);

    const std::filesystem::path& ruta() const { return ruta_; }
    // Why the file did not load at start-up; nothing when it loaded or did not exist.
    const std::optional<tabro::ErrorTabla>& error_carga() const { return error_carga_; }
    const ConfigUsuario& base() const { return base_; }

    ConfigUsuario& operator*() { return actual_; }
    const ConfigUsuario& operator*() const { return actual_; }
    ConfigUsuario* operator->() { return &actual_; }
    const ConfigUsuario* operator->() const { return &actual_; }

    // Writes the keys in which the current configuration differs from the base. On failure
    // the file and the current configuration stay as they were (the changes are written by
    // the next save that succeeds).
    std::expected<void, tabro::ErrorTabla> guardar();

    // Reads the file again and adopts it. On failure nothing changes.
    std::expected<void, tabro::ErrorTabla> recargar();

    // Records `documento` at the front of the recent files, as a normalised path made
    // absolute against the working folder (a relative one would not reopen from another
    // folder), and saves like `guardar`; the entry joins the list on disk, so documents
    // other programs recorded meanwhile stay. When the save fails the entry is still kept
    // in the current list. Gives the notice for the user: an unreadable file kept aside, a
    // failed save, or nothing.
    std::string registrar_reciente(std::string_view documento);
    // The same for a document's path, with the notice, when there is one, added to the
    // user's status line `estado` after what it already says.
    void registrar_reciente(const std::filesystem::path& documento, std::string& estado);

private:
    std::expected<void, tabro::ErrorTabla> escribir(std::string_view reciente, std::string& aviso);

    std::filesystem::path ruta_;
    ConfigUsuario base_;
    ConfigUsuario actual_;
    std::optional<tabro::ErrorTabla> error_carga_;
    bool apartar_antes_de_escribir_ = false;
};

}  // namespace velto
