// Fault hook, crash reports, and the std::terminate and signal handlers that feed them.
#include "velto_servicios/crash.hpp"

#include "telemetria_fecha.hpp"

#include "velto_servicios/config.hpp"
#include "velto_servicios/http.hpp"
#include "velto_servicios/plataforma.hpp"
#include "velto_servicios/telemetria.hpp"
#include "velto_servicios/trabajo.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <atomic>
#include <functional>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

namespace fs = std::filesystem;

namespace {

// Set once a report has been written for the fault that is ending the process, so the
// abort that follows does not write a second one.
std::atomic<bool> g_fallo_fatal_atendido{false};

}  // namespace

// Reports go beside the configuration, or into a relative folder when the configuration path is a
// bare file name.
fs::path carpeta_reportes_fallo() {
    const fs::path config = ruta_config_usuario();
    if (!config.has_parent_path()) return "crashes";
    return config.parent_path() / "crashes";
}

// A folder that is missing or cannot be opened gives an empty list, since errors end the loop
// instead of throwing. Entries that are not regular files, or whose extension is not txt, are left
// out.
std::vector<fs::path> listar_reportes_fallo(const fs::path& carpeta) {
    std::vector<fs::path> reportes;
    std::error_code ec;
    fs::directory_iterator it(carpeta, ec), fin;
    for (; !ec && it != fin; it.increment(ec)) {
        std::error_code ec_tipo;
        if (!it->is_regular_file(ec_tipo)) continue;
        if (tabro::extension_de_ruta(it->path().filename().native()) == "txt") reportes.push_back(it->path());
    }
    // Names written by nombre_reporte_fallo start with the date, so descending order puts the
    // newest first as long as the dates sort as text.
    std::sort(reportes.begin(), reportes.end(), std::greater<>());
    return reportes;
}

std::vector<fs::path> listar_reportes_fallo() { return listar_reportes_fallo(carpeta_reportes_fallo()); }

namespace {

std::string sistema_texto() {
    return std::string(nombre_sistema_operativo()) + " (" + std::string(nombre_arquitectura()) + ")";
}

}  // namespace

// Colons in the date become hyphens, so "10:20:30" turns into "10-20-30". escribir_reporte_senal
// builds the same pattern by hand, so a change here has to be repeated there.
std::string nombre_reporte_fallo(std::string_view fecha_utc, std::string_view nombre_programa) {
    std::string fecha(fecha_utc);
    for (char& c : fecha)
        if (c == ':') c = '-';
    return "crash_" + fecha + "_" + tabro::nombre_ascii_seguro(nombre_programa) + ".txt";
}

std::string texto_reporte_fallo(std::string_view fecha_utc, std::string_view nombre_programa,
                                std::string_view mensaje, std::string_view ubicacion) {
    std::string r = "=== Reporte de Diagnóstico Velto ===\nFecha UTC: ";
    r += fecha_utc;
    r += "\nMódulo: ";
    r += nombre_programa;
    r += "\nVersión Suite: ";
    r += kVersionSuite;
    r += "\nSistema: ";
    r += sistema_texto();
    r += "\nUbicación: ";
    r += ubicacion;
    r += "\nDetalle: ";
    r += mensaje;
    r += '\n';
    return r;
}

std::expected<fs::path, std::string> escribir_reporte_fallo(const fs::path& carpeta,
                                                            std::string_view nombre_programa,
                                                            std::string_view mensaje,
                                                            std::string_view ubicacion) {
    std::error_code ec;
    fs::create_directories(carpeta, ec);
    if (ec) return std::unexpected("No se pudo crear carpeta de crashes: " + tabro::texto_error_sistema(ec.value()));
    const fs::path ruta = carpeta / nombre_reporte_fallo(fecha_utc_texto(), nombre_programa);
    const std::string texto = texto_reporte_fallo(fecha_utc_texto(), nombre_programa, mensaje, ubicacion);
    auto escrito = tabro::escribir_archivo_atomico(ruta, texto);
    if (!escrito) return std::unexpected("No se pudo guardar reporte crash: " + escrito.error().detalle);
    return ruta;
}

// Works from the most local step to the least: report on disk, event in the local log, then the
// network. A failure in a later step cannot undo an earlier one. Nothing may escape, because an
// exception leaving a noexcept function would call std::terminate in the middle of handling a
// fault.
void atender_fallo(std::string_view nombre_programa, const InfoFallo& info) noexcept {
    try {
        const std::string ubicacion = info.ubicacion.texto();
        const std::string mensaje = info.mensaje.value_or(std::string(kFalloSinMensaje));
        (void)escribir_reporte_fallo(carpeta_reportes_fallo(), nombre_programa, mensaje, ubicacion);

        // Uses plain cargar, so an unreadable configuration is not moved during a fault. The
        // defaults then decide the network settings.
        auto cargada = ConfigUsuario::cargar(ruta_config_usuario());
        const ConfigUsuario config = cargada ? *cargada : ConfigUsuario::por_defecto();

        EventoTelemetria evento;
        evento.timestamp_utc = fecha_utc_texto();
        evento.equipo = resolver_nombre_equipo(config.nombre_equipo_telemetria);
        evento.modulo = std::string(nombre_programa);
        evento.accion = "crash";
        evento.detalle = std::string(tabro::primeros_caracteres(ubicacion + " | " + mensaje, 240));
        evento.modo_red = config.funciones_red_activas;
        // Both switches must be on. The send below also requires the normalised address to pass
        // es_url_http.
        evento.sincronizado_red = config.funciones_red_activas && config.telemetria_red_activa;
        (void)guardar_evento_local(ruta_telemetria_local(), evento);

        if (evento.sincronizado_red) {
            const std::string servidor = normalizar_url_servidor(config.servidor_red_url);
            if (es_url_http(servidor)) (void)enviar_evento_telemetria_red(servidor, evento);
        }
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------
// Fatal signals. The handler may only use async-signal-safe calls, so everything it
// needs is prepared at installation and the report is assembled in fixed buffers.

namespace {

constexpr int kSenales[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Parallel to kSenales: entry i holds the action that was in place for signal i before
// installation.
struct sigaction g_acciones_previas[std::size(kSenales)];

// Filled by preparar_datos_senal before the handlers are installed and only read afterwards, so
// the handler needs neither allocation nor a lookup.
char g_carpeta_senal[4096];
char g_nombre_seguro_senal[256];
char g_cabecera_senal[1024];  // lines 3 to 5 of the report

// Cuts text that does not fit and always ends it with a zero: a capacity of 256 holds at most 255
// bytes. The capacity must be at least 1.
void copiar_texto(char* destino, std::size_t capacidad, std::string_view origen) {
    const std::size_t n = std::min(origen.size(), capacidad - 1);
    std::memcpy(destino, origen.data(), n);
    destino[n] = '\0';
}

// Text buffer that never allocates, as the signal handler requires. One byte is kept for the final
// zero, so text beyond 8191 bytes is dropped.
struct Bufer {
    char datos[8192];
    std::size_t n = 0;
    void poner(const char* s) {
        while (*s != '\0' && n + 1 < sizeof datos) datos[n++] = *s++;
        datos[n] = '\0';
    }
    // Digits come out last first and are then copied backwards: 42 is stored as '2', '4' and
    // written as "42". The do loop makes 0 print as "0", and negative values are written as 0.
    void numero(int v) {
        char tmp[12];
        int k = 0;
        if (v < 0) v = 0;
        do {
            tmp[k++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0 && k < 11);
        while (k > 0 && n + 1 < sizeof datos) datos[n++] = tmp[--k];
        datos[n] = '\0';
    }
};

void poner_fecha(Bufer& b, long long segundos, char separador) {
    char fecha[32];
    detalle_fecha::escribir_fecha_utc(segundos, separador, fecha);
    b.poner(fecha);
}

// Returns literals, so the handler can call it without allocating.
const char* nombre_senal(int senal) {
    switch (senal) {
        case SIGSEGV: return "SIGSEGV (acceso a memoria no válida)";
        case SIGBUS: return "SIGBUS (error de bus)";
        case SIGFPE: return "SIGFPE (error aritmético)";
        case SIGILL: return "SIGILL (instrucción ilegal)";
        case SIGABRT: return "SIGABRT (programa abortado)";
        default: return "desconocida";
    }
}

// Ends the string at each slash in turn, creates that folder and restores the slash, so "/a/b"
// makes "/a" and then "/a/b". The scan starts after the first character to skip the root. Results
// of mkdir are ignored because existing folders are expected; a real failure shows up when the
// report is opened.
void crear_carpetas_senal(char* ruta) {
    for (char* p = ruta + 1; *p != '\0'; ++p) {
        if (*p != '/') continue;
        *p = '\0';
        mkdir(ruta, 0700);
        *p = '/';
    }
    mkdir(ruta, 0700);
}

void escribir_reporte_senal(int senal) {
    timespec ahora{};
    clock_gettime(CLOCK_REALTIME, &ahora);

    // Static, so that two buffers of 8 KB do not take space on the signal stack.
    // g_fallo_fatal_atendido lets a single caller in, so they are not shared between threads.
    static Bufer ruta;
    ruta.n = 0;
    ruta.poner(g_carpeta_senal);
    // Called while the buffer holds just the folder, before the file name is appended.
    crear_carpetas_senal(ruta.datos);
    ruta.poner("/crash_");
    poner_fecha(ruta, ahora.tv_sec, '-');
    ruta.poner("_");
    ruta.poner(g_nombre_seguro_senal);
    ruta.poner(".txt");

    static Bufer texto;
    texto.n = 0;
    texto.poner("=== Reporte de Diagnóstico Velto ===\nFecha UTC: ");
    poner_fecha(texto, ahora.tv_sec, ':');
    texto.poner("\n");
    texto.poner(g_cabecera_senal);
    texto.poner("Ubicación: desconocida (señal ");
    texto.numero(senal);
    texto.poner(")\nDetalle: Señal ");
    texto.poner(nombre_senal(senal));
    texto.poner("\n");

    // O_NOFOLLOW makes the open fail if the name is a symbolic link, and mode 0600 limits a new
    // report to its owner.
    const int fd = open(ruta.datos, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    std::size_t hecho = 0;
    // Continues after a partial write. An error ends the loop and leaves what was already written.
    while (hecho < texto.n) {
        const ssize_t w = write(fd, texto.datos + hecho, texto.n - hecho);
        if (w <= 0) break;
        hecho += static_cast<std::size_t>(w);
    }
    close(fd);
}

void manejar_senal(int senal, siginfo_t* info, void*) {
    const int errno_guardado = errno;
    // The exchange picks one winner, so neither a second faulting thread nor the abort after
    // manejar_terminate writes another report.
    if (!g_fallo_fatal_atendido.exchange(true)) escribir_reporte_senal(senal);
    // Hand the signal back to whoever had it before (the system's default, a debugger's
    // or a sanitizer's handler) and let it finish the process.
    for (std::size_t i = 0; i < std::size(kSenales); ++i) {
        if (kSenales[i] != senal) continue;
        struct sigaction previa = g_acciones_previas[i];
        // An ignored signal would let the process carry on after the raise below, so the default
        // action takes its place.
        if (!(previa.sa_flags & SA_SIGINFO) && previa.sa_handler == SIG_IGN) previa.sa_handler = SIG_DFL;
        sigaction(senal, &previa, nullptr);
    }
    errno = errno_guardado;
    // A fault raised by the processor happens again when the handler returns, now under the
    // previous handler and with its own details; a signal sent by a call is sent again.
    if (info == nullptr || info->si_code <= 0) raise(senal);
}

std::terminate_handler g_terminate_previo = nullptr;

// Claims the flag before reporting, because the abort at the end raises SIGABRT and enters
// manejar_senal. If the previous handler returns, std::abort still ends the process.
[[noreturn]] void manejar_terminate() {
    if (!g_fallo_fatal_atendido.exchange(true)) {
        InfoFallo info = info_de_excepcion(std::current_exception());
        if (!std::current_exception()) info.mensaje = "Terminación del programa sin excepción activa";
        notificar_fallo(info);
    }
    if (g_terminate_previo != nullptr) g_terminate_previo();
    std::abort();
}

// Does in advance the work that allocates memory, which is not allowed inside a signal handler.
void preparar_datos_senal(std::string_view nombre_programa) {
    std::error_code ec;
    // Made absolute so that a later change of working folder does not move the reports. If that
    // fails, the path is kept as given.
    fs::path carpeta = fs::absolute(carpeta_reportes_fallo(), ec);
    if (ec) carpeta = carpeta_reportes_fallo();
    copiar_texto(g_carpeta_senal, sizeof g_carpeta_senal, carpeta.string());
    copiar_texto(g_nombre_seguro_senal, sizeof g_nombre_seguro_senal, tabro::nombre_ascii_seguro(nombre_programa));
    copiar_texto(g_cabecera_senal, sizeof g_cabecera_senal,
                 "Módulo: " + std::string(nombre_programa) + "\nVersión Suite: " + std::string(kVersionSuite) +
                     "\nSistema: " + sistema_texto() + "\n");
}

}  // namespace

// Each call wraps the hook already in place, so earlier hooks keep running after the new one. The
// terminate and signal handlers are installed once per process, and signal reports carry the name
// from that first call.
void instalar_reporte_fallos(std::string_view nombre_programa) {
    const std::string nombre(nombre_programa);
    GanchoFallo previo = tomar_gancho_fallo();
    fijar_gancho_fallo([nombre, previo = std::move(previo)](const InfoFallo& info) {
        atender_fallo(nombre, info);
        if (previo) previo(info);
    });

    static std::once_flag una_vez;
    std::call_once(una_vez, [&] {
        // Must come before the sigaction calls, or an early signal would find empty buffers.
        preparar_datos_senal(nombre);
        g_terminate_previo = std::set_terminate(manejar_terminate);

        // Room to report a stack overflow from the main thread.
        static char pila_alternativa[64 * 1024];
        stack_t pila{};
        pila.ss_sp = pila_alternativa;
        pila.ss_size = sizeof pila_alternativa;
        sigaltstack(&pila, nullptr);

        struct sigaction accion {};
        accion.sa_sigaction = manejar_senal;
        sigemptyset(&accion.sa_mask);
        // SA_ONSTACK moves the handler to the stack set above, since an overflowed one has no room
        // for it. SA_SIGINFO supplies the si_code that manejar_senal uses to tell a processor
        // fault from a sent signal.
        accion.sa_flags = SA_ONSTACK | SA_SIGINFO;
        for (std::size_t i = 0; i < std::size(kSenales); ++i)
            sigaction(kSenales[i], &accion, &g_acciones_previas[i]);
    });
}

}  // namespace velto
