// The control centre's packages section without its drawing: which programs and resource
// folders are installed beside it, where a package source is, applying the user's
// selection (copies and removals in the installation folder, the origin record) and
// starting the installer in modify mode.
#pragma once

#include "velto_servicios/modulos.hpp"

#include <array>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvo {

using velto::ModuloSuite;
using velto::tabla_modulos;

inline constexpr std::size_t kNumModulos = std::size(velto::kTiposModuloSuite);

// The outcome texts of this section. Where the suite does something else here than on
// Windows (program files without ".exe", folders written with "/", the installer's
// wizard), the text says what really happens, in the same sentence form.
struct TextosPaquetes {
    std::string_view marcado = "'{}' marcado para instalarse. Verifica la carpeta origen y pulsa 'Aplicar cambios ahora'.";
    std::string_view sin_binarios =
        "No se encontraron binarios de origen (velto_*). Selecciona la carpeta del paquete (bin/ o ZIP descomprimido).";
    std::string_view carpeta_supuesta =
        "No se pudo determinar la carpeta de instalación de Velto Marvo (se supuso '{}'); no se copió ni retiró nada.";
    std::string_view falta = "! Falta '{}' en '{}'.";
    std::string_view instalado = "+ Instalado {} ({}).";
    std::string_view error_instalando = "! Error instalando {}: {}";
    std::string_view centro_permanece =
        "• Velto Marvo permanece instalado mientras esté abierto (usa Desinstalar Suite Velto para quitar toda la suite).";
    std::string_view retirado = "- Retirado {} ({}).";
    std::string_view no_retirado = "! No se pudo retirar {} (ciérralo si está abierto): {}";
    std::string_view no_listado = "! No se retiró {} ({}): {}";
    std::string_view sin_manifiesto = "no figura en el manifiesto de la instalación";
    std::string_view conservados = "• Se conservaron los archivos del usuario en {}: {}";
    std::string_view docs_sin_origen = "! No se encontró docs/ en la carpeta origen del paquete.";
    std::string_view docs_instalados = "+ Manuales instalados ({} archivos en docs/).";
    std::string_view docs_error_copia = "! Error copiando manuales: {}";
    std::string_view docs_retirados = "- Manuales de usuario (docs/) retirados.";
    std::string_view docs_error_retiro = "! No se pudo retirar docs/: {}";
    std::string_view ejemplos_sin_origen = "! No se encontró ejemplos/ en la carpeta origen del paquete.";
    std::string_view ejemplos_instalados = "+ Ejemplos instalados ({} archivos en ejemplos/).";
    std::string_view ejemplos_error_copia = "! Error copiando ejemplos: {}";
    std::string_view ejemplos_retirados = "- Archivos de ejemplo (ejemplos/) retirados.";
    std::string_view ejemplos_error_retiro = "! No se pudo retirar ejemplos/: {}";
    std::string_view galeria_copiada = "+ Galería de plantillas copiada ({} archivos en plantillas/).";
    std::string_view sin_cambios = "No había cambios pendientes respecto al estado actual.";
    std::string_view aplicados =
        "Cambios aplicados: +{} agregado(s), -{} retirado(s). Para regenerar accesos directos en "
        "Escritorio/menú de aplicaciones puedes abrir el asistente.";
    std::string_view con_advertencias = "Operación finalizada con {} advertencia(s): +{} agregado(s), -{} retirado(s).";
    std::string_view sin_asistente = "No se encontró velto_uninstall ni velto_colvo para abrir el asistente.";
    std::string_view sin_instalacion =
        "El asistente de modificación se abre solo sobre una instalación de Suite Velto: {} Para instalar la suite, "
        "ejecuta velto_colvo desde el paquete.";
    std::string_view asistente_no_abierto = "No se pudo abrir '{}': {}";
    std::string_view asistente_abierto = "Asistente de modificación abierto ({}).";

    // Every text above, for checks over all of them.
    std::array<std::string_view, 30> todos() const {
        return {marcado, sin_binarios, carpeta_supuesta, falta, instalado, error_instalando, centro_permanece,
                retirado, no_retirado, no_listado, sin_manifiesto, conservados, docs_sin_origen, docs_instalados, docs_error_copia, docs_retirados,
                docs_error_retiro, ejemplos_sin_origen, ejemplos_instalados, ejemplos_error_copia,
                ejemplos_retirados, ejemplos_error_retiro, galeria_copiada, sin_cambios, aplicados,
                con_advertencias, sin_asistente, sin_instalacion, asistente_no_abierto, asistente_abierto};
    }
};
inline constexpr TextosPaquetes kTextosPaquetes{};
inline constexpr TextosPaquetes kTextosPaquetesEn{
    .marcado = "'{}' ticked to be installed. Check the source folder and press 'Apply changes now'.",
    .sin_binarios = "No source binaries (velto_*) were found. Choose the package folder (bin/ or unzipped folder).",
    .carpeta_supuesta =
        "Velto Marvo's installation folder could not be determined ('{}' was assumed); nothing was copied or removed.",
    .falta = "! '{}' is missing from '{}'.",
    .instalado = "+ Installed {} ({}).",
    .error_instalando = "! Error installing {}: {}",
    .centro_permanece = "• Velto Marvo stays installed while it is open (use Uninstall Suite Velto to remove the whole "
                        "suite).",
    .retirado = "- Removed {} ({}).",
    .no_retirado = "! {} could not be removed (close it if it is open): {}",
    .no_listado = "! {} ({}) was not removed: {}",
    .sin_manifiesto = "it is not listed in the installation's manifest",
    .conservados = "• The user's files in {} were kept: {}",
    .docs_sin_origen = "! No docs/ was found in the package's source folder.",
    .docs_instalados = "+ Manuals installed ({} files in docs/).",
    .docs_error_copia = "! Error copying manuals: {}",
    .docs_retirados = "- User manuals (docs/) removed.",
    .docs_error_retiro = "! docs/ could not be removed: {}",
    .ejemplos_sin_origen = "! No ejemplos/ was found in the package's source folder.",
    .ejemplos_instalados = "+ Examples installed ({} files in ejemplos/).",
    .ejemplos_error_copia = "! Error copying examples: {}",
    .ejemplos_retirados = "- Sample files (ejemplos/) removed.",
    .ejemplos_error_retiro = "! ejemplos/ could not be removed: {}",
    .galeria_copiada = "+ Template gallery copied ({} files in plantillas/).",
    .sin_cambios = "There were no pending changes from the current state.",
    .aplicados = "Changes applied: +{} added, -{} removed. To make the desktop and applications-menu shortcuts again "
                 "you can open the wizard.",
    .con_advertencias = "Finished with {} warning(s): +{} added, -{} removed.",
    .sin_asistente = "Neither velto_uninstall nor velto_colvo was found to open the wizard.",
    .sin_instalacion = "The modify wizard opens only on a Suite Velto installation: {} To install the suite, run "
                       "velto_colvo from the package.",
    .asistente_no_abierto = "'{}' could not be opened: {}",
    .asistente_abierto = "Modify wizard opened ({}).",
};
// The texts in the interface language of the process-wide flag (velto::fijar_idioma_global).
const TextosPaquetes& textos_paquetes();

// Developer builds (without NDEBUG) also look in the working folder for a package and
// for the installer (build outputs); a release build never copies or starts a program
// found there.
#ifdef NDEBUG
inline constexpr bool kCompilacionDesarrollo = false;
#else
inline constexpr bool kCompilacionDesarrollo = true;
#endif

// What the section asks of the running process; tests give their own.
struct EntornoPaquetes {
    std::optional<std::filesystem::path> programa;        // the running program's path
    std::optional<std::filesystem::path> carpeta_trabajo; // the working folder
    bool desarrollo = kCompilacionDesarrollo;
    static EntornoPaquetes actual();
};

// What is present in one folder (that folder only, never below it).
struct ComponentesInstalados {
    std::array<bool, kNumModulos> modulos{};  // <folder>/<id> is a regular file
    // The resource folders are directories holding the suite's files: in an installation
    // whose manifest lists the folder's files, while one of those is there (the user's own
    // files, kept when the manuals are removed, do not count).
    bool docs = false;
    bool ejemplos = false;
    bool plantillas = false;
    friend bool operator==(const ComponentesInstalados&, const ComponentesInstalados&) = default;
};

// What the user wants installed; the template folder has no entry (copied when missing).
struct SeleccionPaquetes {
    std::array<bool, kNumModulos> modulos{};
    bool docs = false;
    bool ejemplos = false;
    friend bool operator==(const SeleccionPaquetes&, const SeleccionPaquetes&) = default;
};

struct MensajePaquetes {
    bool exito = false;
    std::string texto;
    friend bool operator==(const MensajePaquetes&, const MensajePaquetes&) = default;
};

struct EstadoPaquetes {
    std::filesystem::path carpeta_instalada;
    // The running program's folder could not be read and carpeta_instalada is the working
    // folder or ".": nothing is ever copied there or removed from it.
    bool carpeta_supuesta = false;
    std::string texto_origen;
    std::vector<std::string> registro;
    std::optional<MensajePaquetes> mensaje;
    ComponentesInstalados instalados;
    // Why carpeta_instalada is not a recognised installation of the suite (the installer's
    // modify wizard would refuse it), as of the last refresh; none when it is one.
    std::optional<std::string> no_reconocida;
    SeleccionPaquetes seleccion;

    // The state at start-up: the running program's folder, what is installed there and
    // the package folder of the origin record or of the search.
    static EstadoPaquetes nuevo(const EntornoPaquetes& entorno = EntornoPaquetes::actual());
    // Detects again and sets the selection to what is installed, the control centre ticked.
    void refrescar();
};

int contar_modulos_en_carpeta(const std::filesystem::path& carpeta);
ComponentesInstalados detectar_componentes_instalados(const std::filesystem::path& carpeta);
// Refreshes, then ticks the program of exactly this id with a message; an unknown id
// only refreshes.
void marcar_modulo_para_instalar(EstadoPaquetes& estado, std::string_view id);

struct FuentesPaquete {
    std::optional<std::filesystem::path> binarios;
    std::optional<std::filesystem::path> docs;
    std::optional<std::filesystem::path> ejemplos;
    std::optional<std::filesystem::path> plantillas;
    friend bool operator==(const FuentesPaquete&, const FuentesPaquete&) = default;
};

// Both resolve to the same canonical folder; false when either side cannot be resolved.
bool es_carpeta_instalada(const std::optional<std::filesystem::path>& instalada_canonica,
                          const std::filesystem::path& candidato);
// Looks for program files and resource folders from the preferred folder, the origin
// record's folder, the installation folder's parent and (developer builds) the working
// folder; the installation folder itself is never a source.
FuentesPaquete buscar_fuentes_paquete(std::optional<std::string_view> preferida,
                                      const std::filesystem::path& carpeta_instalada,
                                      const EntornoPaquetes& entorno = EntornoPaquetes::actual());

struct CambiosPendientes {
    int a_instalar = 0;
    int a_retirar = 0;
    friend bool operator==(const CambiosPendientes&, const CambiosPendientes&) = default;
};
CambiosPendientes cambios_pendientes(const EstadoPaquetes& estado);

// Applies the selection to the installation folder and stores the log lines and the
// outcome in the state (then refreshes it). What it adds is listed in the installation's
// manifest; it removes only what that manifest lists, and only in a recognised installation. The outcome is returned too: the application
// shows it in its status line and, when exito, records the "modificar_paquetes" event.
MensajePaquetes aplicar_cambios_paquetes(EstadoPaquetes& estado,
                                         const EntornoPaquetes& entorno = EntornoPaquetes::actual());

// Starts velto_uninstall of the installation folder, or the first velto_colvo found, with
// "--modificar --ruta <installation folder>" and "--origen <package folder>" when one is
// typed; does not wait for it. The success text, or the error text.
std::expected<std::string, std::string> abrir_asistente_modificacion(
    const EstadoPaquetes& estado, const EntornoPaquetes& entorno = EntornoPaquetes::actual());

}  // namespace marvo
