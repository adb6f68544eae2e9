// Fuzz target: the documents that reach the control centre from the network — the LAN
// server's catalogue and telemetry summary, version.json and a line of the telemetry log,
// all four readers over each input. A failure must carry its position; a manifest or an
// event that reads must write and read back the same; every package gets a download
// address by its rule; a published version compares equal to itself; an event's row of the
// telemetry CSV export reads back as its eight fields.
#include "comun.hpp"

#include "velto_servicios/actualizaciones.hpp"
#include "velto_servicios/documentos_red.hpp"
#include "velto_servicios/telemetria.hpp"

#include "tabro_core/csv.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

template <class T>
bool leido(const std::expected<T, std::string>& r, std::string_view que) {
    if (r) return true;
    if (r.error().find(" at line ") == std::string::npos) velto_fuzz::fallo("a reader's error without its position");
    velto_fuzz::detalle(std::string(que) + ": " + r.error());
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);

    if (auto catalogo = velto::leer_estado_servidor_lan(texto); leido(catalogo, "catálogo")) {
        for (const auto& p : catalogo->paquetes) {
            const std::string d = velto::direccion_descarga_paquete("http://srv:8088/", p);
            if (tabro::recortar(p.url_descarga).empty() && !d.starts_with("http://srv:8088/descargas/"))
                velto_fuzz::fallo("a package without address is not under the server's downloads");
        }
        velto_fuzz::detalle("catálogo de " + std::to_string(catalogo->paquetes.size()) + " paquetes");
    }

    if (auto resumen = velto::leer_resumen_telemetria_red(texto); leido(resumen, "resumen"))
        velto_fuzz::detalle("resumen de " + std::to_string(resumen->equipos.size()) + " equipos");

    if (auto manifiesto = velto::leer_manifiesto_version(texto); leido(manifiesto, "manifiesto")) {
        const std::string escrito = velto::escribir_manifiesto_version(*manifiesto);
        auto releido = velto::leer_manifiesto_version(escrito);
        if (!releido || !(*releido == *manifiesto)) velto_fuzz::fallo("a manifest changes when written and read back");
        if (velto::comparar_versiones(manifiesto->version, manifiesto->version) != 0)
            velto_fuzz::fallo("a version differs from itself");
        const auto a = velto::comparar_versiones(manifiesto->version, "2.1.0");
        if (velto::comparar_versiones("2.1.0", manifiesto->version) != 0 <=> a)
            velto_fuzz::fallo("the version order is not antisymmetric");
        velto_fuzz::detalle("manifiesto " + manifiesto->version);
    }

    if (auto evento = velto::leer_evento_telemetria(texto); leido(evento, "evento")) {
        // The log's writer keeps texts valid UTF-8; a line with other bytes reads back mended.
        const bool utf8 = tabro::utf8_valido(evento->timestamp_utc) && tabro::utf8_valido(evento->equipo) &&
                          tabro::utf8_valido(evento->modulo) && tabro::utf8_valido(evento->accion) &&
                          tabro::utf8_valido(evento->detalle) && tabro::utf8_valido(evento->version_suite);
        auto linea = velto::evento_a_json(*evento);
        if (!linea) velto_fuzz::fallo("an event that reads cannot be written");
        auto releido = velto::leer_evento_telemetria(*linea);
        if (!releido || (utf8 && !(*releido == *evento))) velto_fuzz::fallo("an event changes when written and read back");
        const std::string campos[] = {evento->timestamp_utc, evento->equipo, evento->modulo, evento->accion,
                                      evento->detalle, evento->version_suite};
        std::string fila;
        for (const auto& c : campos) fila += velto::escapar_campo_csv(c) + ",";
        fila += "Red,Si\n";
        const auto registros = tabro::leer_registros_csv(fila, ',');
        if (registros.size() != 1 || registros[0].size() != 8 ||
            !std::equal(std::begin(campos), std::end(campos), registros[0].begin()))
            velto_fuzz::fallo("an event's CSV row does not read back as its eight fields");
        velto_fuzz::detalle("evento " + evento->accion);
    }
    return 0;
}
