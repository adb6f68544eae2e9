// The fault hook: internal faults, what an exception tells of one, and the hook the program
// sets to hear of them. Apart from the crash reports, which save and send telemetry: a
// worker thread reports its faults here, so a library that runs workers (or processes) links
// without the network client.
#include "velto_servicios/crash.hpp"

#include "velto_servicios/trabajo.hpp"

#include <cstdio>
#include <mutex>
#include <utility>

namespace velto {

UbicacionFallo UbicacionFallo::de(const std::source_location& s) {
    return {s.file_name(), static_cast<std::uint32_t>(s.line()), static_cast<std::uint32_t>(s.column())};
}

std::string UbicacionFallo::texto() const {
    return archivo + ':' + std::to_string(linea) + ':' + std::to_string(columna);
}

FalloInterno::FalloInterno(std::string mensaje, std::source_location donde)
    : std::logic_error(mensaje.empty() ? std::string(kFalloSinMensaje) : mensaje),
      ubicacion_(UbicacionFallo::de(donde)),
      tiene_mensaje_(!mensaje.empty()) {}

void fallar(std::string mensaje, std::source_location donde) { throw FalloInterno(std::move(mensaje), donde); }

InfoFallo info_de_excepcion(std::exception_ptr fallo) {
    InfoFallo info;
    info.ubicacion.archivo = "desconocida";
    if (!fallo) return info;
    try {
        std::rethrow_exception(fallo);
    } catch (const FalloInterno& f) {
        if (f.tiene_mensaje()) info.mensaje = f.what();
        info.ubicacion = f.ubicacion();
    } catch (const std::exception& e) {
        info.mensaje = e.what();
    } catch (...) {
    }
    return info;
}

namespace {

void gancho_por_defecto(const InfoFallo& info) {
    std::fprintf(stderr, "Fallo interno en %s: %s\n", info.ubicacion.texto().c_str(),
                 info.mensaje ? info.mensaje->c_str() : std::string(kFalloSinMensaje).c_str());
}

std::mutex g_mutex_gancho;
GanchoFallo g_gancho = gancho_por_defecto;

}  // namespace

GanchoFallo tomar_gancho_fallo() {
    std::lock_guard lock(g_mutex_gancho);
    GanchoFallo previo = std::move(g_gancho);
    g_gancho = gancho_por_defecto;
    return previo;
}

void fijar_gancho_fallo(GanchoFallo gancho) {
    std::lock_guard lock(g_mutex_gancho);
    g_gancho = gancho ? std::move(gancho) : GanchoFallo(gancho_por_defecto);
}

void notificar_fallo(const InfoFallo& info) noexcept {
    GanchoFallo gancho;
    {
        std::lock_guard lock(g_mutex_gancho);
        gancho = g_gancho;
    }
    try {
        gancho(info);
    } catch (...) {
    }
}

namespace detalle_trabajo {
void notificar_fallo_en_trabajo(std::exception_ptr fallo) noexcept {
    try {
        notificar_fallo(info_de_excepcion(fallo));
    } catch (...) {
    }
}
}  // namespace detalle_trabajo

}  // namespace velto
