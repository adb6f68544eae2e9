// The control centre's network side: the five job slots started and polled (connection
// test, heartbeat, network summary, server catalogue, version check), the version
// manifest template, the manifest's installer and a package's download address, and what
// the updates section recorded.
#include "marvo_ui/app.hpp"

#include <fmt/format.h>

#include "tabro_core/archivo.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "ui/comun.hpp"
#include "velto_servicios/http.hpp"
#include "velto_servicios/lanzador.hpp"

namespace marvo_ui {

namespace {

using Tipo = velto::EstadoVerificacionVersion::Tipo;

using marvo::vistas::Bilingue;

// The status line while a job runs. When its outcome arrives and the line still says so,
// the outcome takes its place, so the line never tells of a job that has ended.
constexpr Bilingue kProbandoConexion{"Probando conexión con servidor Velto LAN...",
                                     "Testing the connection with the Velto LAN server..."};
constexpr Bilingue kEnviandoPulso{"Enviando pulso de telemetría al servidor LAN...",
                                  "Sending a telemetry heartbeat to the LAN server..."};
constexpr Bilingue kConsultandoResumen{"Consultando telemetría de red en servidor LAN...",
                                       "Querying the network telemetry on the LAN server..."};
constexpr Bilingue kConsultandoCatalogo{"Consultando catálogo de software en servidor LAN...",
                                        "Querying the software catalogue on the LAN server..."};
constexpr Bilingue kVerificandoVersion{"Verificando versión de Suite Velto en segundo plano...",
                                       "Checking the Suite Velto version in the background..."};

// exito runs only when r holds a value; a failure gives its error text unchanged. Both endings of
// a job thus become one string that the status line can take.
template <typename T, typename F>
std::string texto_resultado(const std::expected<T, std::string>& r, F&& exito) {
    return r.has_value() ? exito(*r) : r.error();
}

// SinOrigen and Verificando give an empty string, which al_terminar in aplicar_sondeo takes as
// nothing to say, so the status line is left as it is. An error gives the message carried by the
// state itself.
std::string texto_version(const velto::EstadoVerificacionVersion& e, bool en) {
    using marvo::vistas::con_valores;
    switch (e.tipo) {
        case Tipo::NuevaVersion:
            return con_valores(Bilingue{"Nueva versión de Suite Velto disponible: {}.",
                                        "A new Suite Velto version is available: {}."}(en),
                               marvo::vistas::con_v(e.manifiesto.version));
        case Tipo::AlDia:
            return con_valores(Bilingue{"Suite Velto está al día ({}).", "Suite Velto is up to date ({})."}(en),
                               marvo::vistas::con_v(e.version_actual));
        case Tipo::Error: return e.mensaje;
        case Tipo::SinOrigen:
        case Tipo::Verificando: break;
    }
    return "";
}

// True for a text that names a scheme ("ftp:", "file:", "javascript:"): letters, digits,
// "+", "-" or "." before a colon that is not a drive letter's.
bool tiene_esquema(std::string_view texto) {
    // Only the first colon counts, and it must stand at index 2 or later. "C:\setup.exe" has it at
    // 1 and is a path, "ftp:x" has it at 3 and goes on to the character checks, and a text with no
    // colon is a path too.
    const auto dos_puntos = texto.find(':');
    if (dos_puntos == std::string_view::npos || dos_puntos < 2) return false;
    if (!tabro::es_letra_ascii(texto[0])) return false;
    // Index 0 has already passed the stricter letter test, so the loop starts at 1. A separator
    // before the colon, as in "dir\a:b", ends it with false.
    for (std::size_t i = 1; i < dos_puntos; ++i) {
        const char c = texto[i];
        if (!tabro::es_alfanumerico_ascii(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

}  // namespace

// Reads the saved server address, not the text being edited: what is typed in texto_servidor
// counts for these jobs only once it has been stored in config, as probar_conexion does.
std::string AppCentro::servidor_normalizado() const { return velto::normalizar_url_servidor(config->servidor_red_url); }

// The typed address is normalised, stored in both config and the text field, and saved before the
// job starts, so the field, the settings and the test all hold the same value. Unlike the
// heartbeat, summary and catalogue jobs, the test does not depend on funciones_red_activas.
void AppCentro::probar_conexion() {
    config->servidor_red_url = velto::normalizar_url_servidor(texto_servidor);
    texto_servidor = config->servidor_red_url;
    guardar_config_centro();
    // The previous result goes before the new job starts, so an old success is not taken for the
    // answer to the address now being tested.
    ultima_prueba.reset();
    trabajos_red.prueba_conexion.reemplazar(velto::iniciar_prueba_conexion(config->servidor_red_url));
    fijar_estado(kProbandoConexion(ingles()));
}

// Does nothing while the network functions are off. Otherwise this starts a chain: when the
// outcome arrives, aplicar_sondeo stores it in ultimo_pulso and asks for the network summary.
void AppCentro::enviar_pulso() {
    if (!config->funciones_red_activas) return;
    velto::EventoTelemetria e;
    e.timestamp_utc = velto::fecha_utc_texto();
    e.equipo = velto::resolver_nombre_equipo(config->nombre_equipo_telemetria);
    e.modulo = std::string(kNombreCentro);
    e.accion = "pulso_manual";
    e.detalle = "Pulso de conectividad desde Velto Marvo";
    e.version_suite = std::string(velto::kVersionSuite);
    e.modo_red = true;
    e.sincronizado_red = true;
    ultimo_pulso.reset();
    // The event is moved into the job, so e must not be read after this call.
    trabajos_red.pulso.reemplazar(velto::iniciar_envio_pulso(servidor_normalizado(), std::move(e)));
    fijar_estado(kEnviandoPulso(ingles()));
}

void AppCentro::consultar_resumen_red() {
    if (!config->funciones_red_activas) return;
    trabajos_red.resumen.reemplazar(velto::iniciar_consulta_telemetria_red(servidor_normalizado()));
    fijar_estado(kConsultandoResumen(ingles()));
}

void AppCentro::consultar_catalogo() {
    if (!config->funciones_red_activas) return;
    trabajos_red.catalogo.reemplazar(velto::iniciar_consulta_catalogo(servidor_normalizado()));
    fijar_estado(kConsultandoCatalogo(ingles()));
}

// The trimmed text goes back into the field and is compared with the saved origin, so the settings
// are written only when it really changed; repeated checks of one origin do not save again.
void AppCentro::verificar_version() {
    const std::string origen(tabro::recortar(texto_origen_actualizaciones));
    texto_origen_actualizaciones = origen;
    if (config->origen_actualizaciones != origen) {
        config->origen_actualizaciones = origen;
        guardar_config_centro();
    }
    if (origen.empty()) {
        // A check still running is abandoned.
        trabajos_red.version.soltar();
        estado_version = {};
        return;
    }
    // The whole state is reset before Verificando is set, so the manifest of an earlier check does
    // not stay beside the new one. The updates section disables its check button while this type
    // holds.
    estado_version = {};
    estado_version.tipo = Tipo::Verificando;
    trabajos_red.version.reemplazar(velto::iniciar_verificacion_version(std::string(velto::kVersionSuite), origen));
    fijar_estado(kVerificandoVersion(ingles()));
}

// Builds on the typed server text, not the saved one, and leaves servidor_red_url alone. Only the
// update origin is stored, by verificar_version, which also starts the check.
void AppCentro::usar_servidor_como_origen() {
    texto_origen_actualizaciones = velto::normalizar_url_servidor(texto_servidor) + "/version.json";
    verificar_version();
}

// Only asks for a save dialog; nothing is written here. The PlantillaManifiesto tag tells the
// pending answer apart from those of other dialogs.
void AppCentro::exportar_plantilla_manifiesto() {
    velto::PeticionDialogo p;
    p.tipo = velto::TipoDialogo::Guardar;
    p.titulo = tr("Guardar plantilla version.json", "Save version.json template");
    p.nombre_propuesto = "version.json";
    p.filtros = {{tr("Manifiesto JSON", "JSON manifest"), {"json"}}};
    pedir_dialogo(DialogoPendiente::PlantillaManifiesto, std::move(p));
}

// The manifest is used only after a check that ended in AlDia or NuevaVersion. Its path then goes
// one of three ways: an http(s) address is opened as it is, a path leads to an existing folder,
// and the rest is refused with a message.
void AppCentro::abrir_instalador_version() {
    if (estado_version.tipo != Tipo::AlDia && estado_version.tipo != Tipo::NuevaVersion) return;
    const std::string ruta(tabro::recortar(estado_version.manifiesto.ruta_instalador));
    if (ruta.empty()) {
        fijar_estado(tr("El manifiesto no indica ruta del instalador.", "The manifest gives no installer path."));
        return;
    }
    std::string destino;
    if (velto::es_url_http(ruta)) {
        destino = ruta;
    } else if (!tiene_esquema(ruta)) {
        // A path: its folder is shown, the file itself is never run from here.
        const fs::path p(ruta);
        // With an error_code, is_directory answers false for a path that cannot be examined
        // instead of throwing, so such a path falls through to the refusal below.
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            destino = ruta;
        } else if (p.has_parent_path() && fs::is_directory(p.parent_path(), ec)) {
            // For "D:\pub\setup.exe", which is not a folder, the parent "D:\pub" is opened if it
            // exists. A bare "setup.exe" has no parent path and leaves destino empty.
            destino = tabro::ruta_como_texto(p.parent_path());
        }
    }
    // An empty destino is the one sign of refusal: it covers another scheme as well as a path with
    // neither a folder of its own nor an existing parent.
    if (destino.empty()) {
        fijar_estado(marvo::vistas::con_valores(
            tr("Ruta del instalador no admitida: '{}'. Solo se abren direcciones http(s) o carpetas existentes.",
               "Installer path not accepted: '{}'. Only http(s) addresses or existing folders are opened."),
            ruta));
        return;
    }
    if (auto r = velto::abrir_ruta_o_url(destino); !r) fijar_estado(std::move(r.error()));
}

// Stricter than the installer's path: only http(s) addresses pass, and a local folder is refused
// too.
void AppCentro::descargar_direccion(std::string_view direccion) {
    if (!velto::es_url_http(direccion)) {
        fijar_estado(marvo::vistas::con_valores(tr("Dirección de descarga no admitida: '{}'. Solo se abren direcciones http(s).",
                                                   "Download address not accepted: '{}'. Only http(s) addresses are opened."),
                                                direccion));
        return;
    }
    if (auto r = velto::abrir_ruta_o_url(direccion); !r) fijar_estado(std::move(r.error()));
}

void AppCentro::abrir_portal_servidor() {
    if (auto r = velto::abrir_ruta_o_url(servidor_normalizado()); !r) fijar_estado(std::move(r.error()));
}

// The requests are independent, but their order matters. A check with an origin leaves the state
// in Verificando, so an installer request in the same batch returns at once instead of using the
// old manifest.
void AppCentro::aplicar_solicitudes_actualizaciones(const SolicitudesActualizaciones& s) {
    if (s.verificar) verificar_version();
    if (s.abrir_instalador) abrir_instalador_version();
    if (s.recargar_changelog) recargar_changelog();
    aplicar_solicitudes_servidor_lan(s.servidor_lan);
}

void AppCentro::aplicar_solicitudes_servidor_lan(const marvo::SolicitudesServidorLan& p) {
    if (p.ir_configuracion) seccion = Seccion::Configuracion;
    if (p.abrir_portal) abrir_portal_servidor();
    if (p.actualizar_catalogo) consultar_catalogo();
    // Tested before it is dereferenced: without a chosen package there is no address to read.
    if (p.descargar) descargar_direccion(*p.descargar);
}

bool AppCentro::atender_red() {
    aplicar_sondeo(trabajos_red.sondear());
    // A job started by an outcome (the summary after a heartbeat) counts as out too.
    return trabajos_red.en_curso();
}

// Works in two passes over the polled outcomes. The status texts are made first, while the results
// are still whole; then the results are moved into the application's state. Moving one earlier
// would leave its text to be read from an emptied value.
void AppCentro::aplicar_sondeo(velto::SondeoRed s) {
    // Replaces the line only if it still shows this job's own running text. If a version check
    // ends while the line tells of a heartbeat, the heartbeat's text stays and the version outcome
    // only reaches estado_version.
    const auto al_terminar = [&](std::string_view en_curso, std::string texto) {
        if (estado == en_curso && !texto.empty()) fijar_estado(std::move(texto));
    };
    const bool en = ingles();
    if (s.pulso) al_terminar(kEnviandoPulso(en), texto_resultado(*s.pulso, [](const std::string& t) { return t; }));
    if (s.resumen) {
        al_terminar(kConsultandoResumen(en), texto_resultado(*s.resumen, [&](const velto::ResumenTelemetriaRed& r) {
                        return marvo::vistas::con_valores(tr("Telemetría de red actualizada: {} equipos.",
                                                             "Network telemetry refreshed: {} computers."),
                                                          r.total_equipos);
                    }));
    }
    if (s.catalogo) {
        al_terminar(kConsultandoCatalogo(en), texto_resultado(*s.catalogo, [&](const velto::EstadoServidorLan& c) {
                        return marvo::vistas::con_valores(
                            tr("Catálogo de software del servidor LAN actualizado: {} elementos.",
                               "LAN server software catalogue refreshed: {} items."),
                            c.paquetes.size());
                    }));
    }
    if (s.version) al_terminar(kVerificandoVersion(en), texto_version(*s.version, en));
    if (s.prueba_conexion) {
        // The test's outcome is shown whatever the line says, and after the others, so it wins
        // when several jobs end in one poll. The first star opens the poll's slot, the second the
        // result inside it.
        fijar_estado(s.prueba_conexion->has_value() ? **s.prueba_conexion : s.prueba_conexion->error());
        ultima_prueba = std::move(s.prueba_conexion);
    }
    // Runs after the first pass, so the summary's running text replaces the heartbeat outcome just
    // shown; that outcome remains in ultimo_pulso. With the network functions switched off
    // meanwhile, the heartbeat's text stays.
    if (s.pulso) {
        ultimo_pulso = std::move(s.pulso);
        // The summary follows the heartbeat only while the network functions are on.
        if (config->funciones_red_activas) consultar_resumen_red();
    }
    // The result is kept whole, failure included, so a failed query also replaces the summary of
    // an earlier success.
    if (s.resumen) resumen_red = std::move(s.resumen);
    if (s.catalogo) {
        catalogo_servidor = std::move(s.catalogo);
        // The view is invalidated only once the new catalogue is in place, since it is drawn from
        // catalogo_servidor.
        vista_servidor_lan.invalidar();
    }
    // Takes the place of the Verificando state set when the check began, which lets the check
    // button be pressed again.
    if (s.version) estado_version = std::move(*s.version);
}

}  // namespace marvo_ui
