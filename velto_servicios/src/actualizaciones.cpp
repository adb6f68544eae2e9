// The version check and the version.json template. The update address goes to the HTTP
// client as data: nothing typed in the source is ever part of a command or a script.
#include "velto_servicios/actualizaciones.hpp"

#include "mensaje_idioma.hpp"

#include "velto_servicios/http.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace velto {

namespace fs = std::filesystem;

namespace {

using Tipo = EstadoVerificacionVersion::Tipo;

constexpr std::uint32_t kEsperaVersion = 6;  // seconds

// The organisation that publishes the suite, at the end of the template's channel.
constexpr std::string_view kOrganizacion = "Vudiv Velto";

// A piece of the version's core: a plain decimal number, else 0.
std::uint64_t numero_de_pieza(std::string_view pieza) {
    // Trimming comes first because from_chars skips no leading blanks, so " 1" would otherwise
    // read as 0.
    pieza = tabro::recortar(pieza);
    if (!pieza.empty() && pieza.front() == '+') pieza.remove_prefix(1);
    if (pieza.empty()) return 0;
    std::uint64_t n = 0;
    const auto [fin, ec] = std::from_chars(pieza.data(), pieza.data() + pieza.size(), n);
    // The number must fill the whole piece: "3b" gives 0, not 3, and so does a value too large for
    // 64 bits.
    if (ec != std::errc() || fin != pieza.data() + pieza.size()) return 0;
    return n;
}

// The manifest text from an http(s) address; `direccion` as requested, for the messages.
std::expected<std::string, std::string> leer_manifiesto_url(const std::string& direccion, std::stop_token parada) {
    // Blocks until the request ends. A status from 200 to 299 gives the body, and every other
    // result becomes one message in the interface's language, ready to show.
    PeticionHttp peticion;
    peticion.url = direccion;
    peticion.metodo = "GET";
    peticion.tiempo_espera = kEsperaVersion;
    peticion.limite_cuerpo = kLimiteDocumentoRed;
    auto respuesta = realizar_peticion_http(peticion, std::move(parada));
    std::string detalle;
    if (!respuesta) {
        const FalloHttp& f = respuesta.error();
        // This failure returns at once with its own wording, which leaves the address out. The
        // other failures only fill `detalle` and share the message at the end.
        if (f.tipo == FalloHttp::Tipo::SinCliente)
            return std::unexpected(mensaje_idioma("No se pudo consultar la URL de actualización: {}",
                                                  "The update address could not be queried: {}", f.detalle));
        detalle = f.tipo == FalloHttp::Tipo::UrlNoHttp ? f.mensaje() : f.detalle;
    } else if (respuesta->codigo < 200 || respuesta->codigo > 299) {
        detalle = "HTTP " + std::to_string(respuesta->codigo);
    } else {
        return std::move(respuesta->cuerpo);
    }
    // A transport failure can carry a blank detail, and the message would then end after its
    // colon. The status branch always leaves text here.
    if (tabro::recortar(detalle).empty()) {
        detalle = mensaje_idioma("Sin conexión o servidor de actualizaciones inaccesible",
                                 "No connection, or the update server cannot be reached");
    }
    return std::unexpected(mensaje_idioma("No se pudo consultar '{}': {}", "'{}' could not be queried: {}", direccion,
                                          detalle));
}

// The manifest file a path source names: the folder's version.json, a .json file, whatever
// else exists there, or version.json under a path that names nothing.
fs::path ruta_manifiesto(const fs::path& origen) {
    // The error_code overloads keep a path that cannot be examined from throwing. Such a path just
    // fails the test and goes on to the next one.
    std::error_code ec;
    // Tested before the extension, so a folder whose own name ends in ".json" is still searched
    // for its version.json.
    if (fs::is_directory(origen, ec)) return origen / "version.json";
    // Returned without checking that it exists, so a later read error names the file the user
    // gave.
    if (tabro::termina_sin_mayusculas_ascii(origen.filename().native(), ".json")) return origen;
    // symlink_status does not follow the link, so a link whose target is gone still counts as
    // existing and is the path reported.
    if (fs::exists(fs::symlink_status(origen, ec))) return origen;
    return origen / "version.json";
}

}  // namespace

EstadoVerificacionVersion EstadoVerificacionVersion::error(std::string mensaje) {
    EstadoVerificacionVersion e;
    e.tipo = Tipo::Error;
    e.mensaje = std::move(mensaje);
    return e;
}

// Never fails: pieces that cannot be read count as 0. For example " v2.1.0-beta.2+45 " gives 2, 1,
// 0 and the tag "beta.2".
PartesVersion analizar_version(std::string_view texto) {
    std::string_view t = tabro::recortar(texto);
    while (!t.empty() && (t.front() == 'v' || t.front() == 'V')) t.remove_prefix(1);
    std::string_view nucleo = t;
    std::string_view etiqueta;
    if (const auto guion = t.find('-'); guion != std::string_view::npos) {
        nucleo = t.substr(0, guion);
        etiqueta = t.substr(guion + 1);
    }
    // Without a '+', find gives npos and substr keeps the whole text.
    nucleo = nucleo.substr(0, nucleo.find('+'));
    etiqueta = tabro::recortar(etiqueta.substr(0, etiqueta.find('+')));

    PartesVersion p;
    std::uint64_t* numeros[] = {&p.mayor, &p.menor, &p.parche};
    for (std::uint64_t* n : numeros) {
        const auto punto = nucleo.find('.');
        *n = numero_de_pieza(nucleo.substr(0, punto));
        // Must leave before the remove_prefix below: npos + 1 wraps to 0, nothing would be
        // removed, and "2" would be read again as the minor and patch numbers.
        if (punto == std::string_view::npos) break;
        nucleo.remove_prefix(punto + 1);
    }
    p.etiqueta_previa = std::string(etiqueta);
    // A tag that is blank after trimming counts as none, so "2.1.0-" equals "2.1.0".
    p.tiene_etiqueta_previa = !etiqueta.empty();
    return p;
}

// Numbers decide first and compare as numbers, so "2.10.0" is above "2.9.0".
std::strong_ordering comparar_versiones(std::string_view a, std::string_view b) {
    const PartesVersion x = analizar_version(a);
    const PartesVersion y = analizar_version(b);
    if (auto c = x.mayor <=> y.mayor; c != 0) return c;
    if (auto c = x.menor <=> y.menor; c != 0) return c;
    if (auto c = x.parche <=> y.parche; c != 0) return c;
    // With equal numbers, the version without a tag is the higher one: "2.1.0-beta" is below
    // "2.1.0".
    if (x.tiene_etiqueta_previa != y.tiene_etiqueta_previa)
        return x.tiene_etiqueta_previa ? std::strong_ordering::less : std::strong_ordering::greater;
    // string_view compares its bytes as unsigned char, as UTF-8 orders them.
    return std::string_view(x.etiqueta_previa) <=> std::string_view(y.etiqueta_previa);
}

EstadoVerificacionVersion verificar_actualizacion(std::string_view version_actual, std::string_view origen,
                                                  std::stop_token parada) {
    const std::string_view fuente = tabro::recortar(origen);
    // A blank source is not an error: the default state goes back with no request made and no file
    // read.
    if (fuente.empty()) return {};

    std::string texto;
    if (tabro::empieza_sin_mayusculas_ascii(fuente, "http://") || tabro::empieza_sin_mayusculas_ascii(fuente, "https://")) {
        std::string direccion(fuente);
        // An address that already ends in ".json" is used as given. Otherwise its trailing slashes
        // go first, so an ending "/velto//" becomes "/velto/version.json" and not
        // "/velto///version.json".
        if (!tabro::termina_sin_mayusculas_ascii(direccion, ".json")) {
            while (!direccion.empty() && direccion.back() == '/') direccion.pop_back();
            direccion += "/version.json";
        }
        auto leido = leer_manifiesto_url(direccion, std::move(parada));
        if (!leido) return EstadoVerificacionVersion::error(std::move(leido.error()));
        texto = std::move(*leido);
    } else {
        const fs::path ruta = ruta_manifiesto(fs::path(std::string(fuente)));
        // The same size limit as for a downloaded manifest, so both routes accept documents up to
        // one size.
        auto leido = tabro::leer_archivo_utf8(ruta, kLimiteDocumentoRed);
        if (!leido) {
            return EstadoVerificacionVersion::error(
                mensaje_idioma("No se pudo leer '{}': {}. Comprueba tu acceso a la carpeta compartida o unidad.",
                               "'{}' could not be read: {}. Check your access to the shared folder or drive.",
                               tabro::ruta_como_texto(ruta), leido.error().detalle));
        }
        texto = std::move(*leido);
    }

    auto manifiesto = leer_manifiesto_version(texto);
    if (!manifiesto)
        return EstadoVerificacionVersion::error(mensaje_idioma("El archivo version.json no tiene formato válido ({}).",
                                                               "The version.json file is not in a valid form ({}).",
                                                               manifiesto.error()));
    // Needed before comparing: a blank version would parse with major number 0 and pass for an
    // older release, reporting the program as up to date.
    if (tabro::recortar(manifiesto->version).empty()) {
        return EstadoVerificacionVersion::error(
            mensaje_idioma("El manifiesto version.json no especifica un número de versión.",
                           "The version.json manifest gives no version number."));
    }

    EstadoVerificacionVersion r;
    // Only a strictly higher manifest version is news. With "2.1.0" running, "2.1.1" gives
    // NuevaVersion, while "2.1.0" and "2.0.9" give AlDia.
    r.tipo = comparar_versiones(version_actual, manifiesto->version) < 0 ? Tipo::NuevaVersion : Tipo::AlDia;
    r.version_actual = std::string(version_actual);
    // Moved last, because the comparison above still reads the manifest's version.
    r.manifiesto = std::move(*manifiesto);
    return r;
}

// Opens no file itself; the manifest text goes back to the caller. Only the version and the
// installer path come from the arguments, while the date, channel and notes are fixed here and do
// not follow the version.
std::string guardar_plantilla_manifiesto(std::string_view version, std::string_view ruta_instalador) {
    ManifiestoVersion m;
    // Trimmed but not checked: a blank version gives a manifest that verificar_actualizacion
    // refuses.
    m.version = std::string(tabro::recortar(version));
    m.fecha_publicacion = "2026-11-21";
    m.canal = "Estable \u2014 " + std::string(kOrganizacion);
    m.notas = {
        "Velto Marvo: centro de control unificado, recientes .v*, plantillas y verificador de versiones.",
        "Velto Vanta v2.0: modo libre arrastrar/soltar con rejilla, 12 colores, temas estilo presentación y HTML "
        "personalizado.",
        "Velto Tabro: selección libre de celdas cuando la barra de fórmulas fx no está en edición activa.",
    };
    m.ruta_instalador = std::string(tabro::recortar(ruta_instalador));
    m.obligatorio = false;
    return escribir_manifiesto_version(m);
}

}  // namespace velto
