// The installer's wizard: its state and actions (AppInstalador). Actions draw nothing, so
// tests call them directly; the pages in src/ui record what was asked and the application
// applies it after drawing.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velto_colvo_core/instalador.hpp"
#include "velto_servicios/config.hpp"
#include "velto_servicios/ranura_trabajo.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_ui_common/marco_programa.hpp"
#include "velto_ui_common/splash.hpp"
#include "velto_ui_common/tema.hpp"

namespace velto {
struct ContextoVentana;
}

namespace colvo {

// The installer's logo and accent: the control centre's (the installer is none of the nine kinds).
inline constexpr velto::TipoModuloSuite kModuloColor = velto::TipoModuloSuite::Marvo;

// The wizard's pages in the order they come.
enum class PaginaAsistente : std::uint8_t {
    Carpeta,      // installation folder and package source
    Componentes,  // programs, manuals, examples
    Accesos,      // menu entries, desktop shortcuts, file types
    Confirmar,    // uninstall: what goes
    Progreso,     // the run's log
    Final,        // outcome
    Error,        // the command line could not be read
};

// A text of the wizard and its English twin.
struct Texto {
    const char* es;
    const char* en;
};

// The log lines a run sends while it goes; the worker adds, the window copies.
struct RegistroCompartido {
    std::mutex mutex;
    std::vector<TextoDoble> lineas;
    std::optional<float> fraccion;
};

enum class DialogoColvo : int { Carpeta = 1, Origen };

// The views' request records (solicitudes.hpp).
struct SolicitudesBarraTitulo;
struct SolicitudesPagina;
struct SolicitudesBotones;

class AppInstalador : public velto::PartesPrograma {
public:
    // `argumentos`: the command line read by leer_argumentos, or its message.
    AppInstalador(std::expected<ArgumentosInstalador, TextoDoble> argumentos, EntornoInstalador entorno,
                  std::optional<fs::path> ruta_config_usuario = std::nullopt);
    ~AppInstalador();
    AppInstalador(const AppInstalador&) = delete;
    AppInstalador& operator=(const AppInstalador&) = delete;

    // ---- actions
    // The next page after checking this one; false (with `aviso`) when it is not ready.
    bool siguiente();
    // The page before; from the final page of a run that did not complete, the last choices.
    void anterior();
    // Starts the run of the mode on the worker and shows the progress page.
    void ejecutar();
    // Takes the run's messages; true when something changed.
    bool atender_trabajo() override;
    // Closes the wizard, starting velto_marvo when asked after an installation.
    void finalizar(velto::ContextoVentana& ventana);
    void pedir_dialogo(DialogoColvo cual);
    void atender_dialogos() override;
    // The views' requests, each record applied right after its view was drawn.
    void aplicar_solicitudes_barra_titulo(const SolicitudesBarraTitulo& solicitudes, velto::ContextoVentana& ventana);
    void aplicar_solicitudes_pagina(const SolicitudesPagina& solicitudes);
    void aplicar_solicitudes_botones(const SolicitudesBotones& solicitudes, velto::ContextoVentana& ventana);
    // The pages that the mode walks through, in order.
    std::vector<PaginaAsistente> paginas() const;
    // The text in the wizard's language.
    const char* t(Texto texto) const { return ingles() ? texto.en : texto.es; }
    // An engine's text in the wizard's language.
    const std::string& mostrado(const TextoDoble& texto) const { return texto.en_idioma(ingles()); }
    bool ingles() const { return idioma == velto::Idioma::Ingles; }
    fs::path carpeta_elegida() const;
    bool puede_iniciar_marvo() const;
    // A run that did not complete can be tried again from the last choices (anterior).
    bool puede_volver() const;
    // Installing into a folder that holds an installation of the suite: an update.
    bool actualiza() const { return modo == ModoInstalador::Instalar && instalacion_existente; }
    // The program can be ticked: it is installed, or the package (when read) has it to copy.
    bool programa_elegible(std::size_t i) const;
    // What the typed folder is and the version it holds, and the version the typed package
    // gives, each looked at again only when its text changed.
    void revisar_carpeta();

    // One frame of the window: the shell's order, with the parts below.
    void actualizar(velto::ContextoVentana& ventana);
    velto::TemaSuite tema_programa() const override { return tema; }
    velto::SplashPrograma splash_programa() override;
    velto::ColorRgba color_carga() const override;
    // The run shows its own progress page, not the loading overlay.
    const velto::EstadoCarga* carga_programa() const override { return nullptr; }
    bool sondeando() const override { return static_cast<bool>(trabajo); }
    void preparar_cuadro(velto::ContextoVentana&) override { revisar_carpeta(); }
    void dibujar_programa(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) override;
    velto::DialogosArchivo* dialogos_programa() override { return dialogos.get(); }
    // A run is never cut short by closing the window: the close waits for its end.
    void atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) override;

    // ---- state
    ModoInstalador modo = ModoInstalador::Instalar;
    PaginaAsistente pagina = PaginaAsistente::Carpeta;
    velto::Idioma idioma = velto::Idioma::Espanol;
    velto::TemaSuite tema = velto::TemaSuite::Oscuro;
    std::optional<TextoDoble> error_argumentos;
    std::string texto_carpeta;
    std::string texto_origen;
    SeleccionInstalacion seleccion = seleccion_completa();
    bool iniciar_marvo = true;
    std::optional<TextoDoble> aviso;  // why the page cannot go on
    // The folder typed holds an installation of the suite (found for carpeta_revisada).
    bool instalacion_existente = false;
    std::optional<std::string> carpeta_revisada;
    std::optional<std::string> version_carpeta;  // the installation's, when the folder holds one
    std::optional<std::string> origen_revisado;
    std::optional<std::string> version_paquete;  // the typed package's
    // The installation whose choices `seleccion` was read from.
    std::optional<fs::path> seleccion_leida_de;
    // The package chosen, read when the first page is left.
    std::optional<ContenidoPaquete> contenido_paquete;
    // What the installation holds, read with it (the programs that may stay unticked).
    SeleccionInstalacion instalada{};
    std::vector<TextoDoble> registro;
    std::optional<float> fraccion;
    std::optional<ResultadoInstalador> resultado;
    velto::RanuraTrabajo<ResultadoInstalador> trabajo;
    std::shared_ptr<RegistroCompartido> compartido = std::make_shared<RegistroCompartido>();
    std::unique_ptr<velto::DialogosArchivo> dialogos;
    velto::EstadoSplash splash;
    EntornoInstalador entorno;
    // Where velto_marvo is started from after installing (tests give a stub's folder).
    std::optional<fs::path> carpeta_marvo;
    std::optional<TextoDoble> estado_lanzamiento;  // the launch's failure, shown on the final page
    velto::MarcoPrograma marco;

private:
    std::optional<fs::path> origen_elegido() const;
};

}  // namespace colvo
