// Personal templates (saving a document as one, deleting one) and working copies of
// templates. No file of the user's is ever replaced under a generated name, and only files
// inside the personal folder are ever deleted.
#include "marvo_ui/plantillas.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "velto_servicios/archivo_compartido.hpp"
#include "velto_servicios/instalacion.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_servicios/plataforma.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace marvo {

namespace fs = std::filesystem;

namespace {

// Generated names take the next number when taken; past this many the folder is not usable.
constexpr int kIntentosNombre = 10000;

std::string texto_sistema(const std::error_code& ec) { return tabro::texto_error_sistema(ec.value()); }

// A message in the interface language of the process-wide flag, the detail after it.
std::string mensaje(std::string_view es, std::string_view en, std::string_view detalle = {}) {
    std::string r(velto::idioma_global_ingles() ? en : es);
    r += detalle;
    return r;
}

// Can be negative when the clock is set before 1970; both callers deal with that before using it
// in a name.
std::int64_t segundos_unix() {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    return static_cast<std::int64_t>(s);
}

// The extension as the file has it; "csv" when it has none (or an empty one) or it is not text.
std::string extension_o_csv(const fs::path& ruta) {
    auto ext = tabro::extension_de_ruta(ruta.native());
    if (!ext || ext->empty() || !tabro::utf8_valido(*ext)) return "csv";
    return std::move(*ext);
}

// numerado("ventas", 7, "csv") gives "ventas_7.csv".
std::string numerado(std::string_view base, std::int64_t n, std::string_view ext) {
    return std::string(base) + "_" + std::to_string(n) + "." + std::string(ext);
}

// Copies under the first free name that `nombre(i)` gives for i = 0, 1, ...; the path, or
// the system's text.
template <class F>
std::expected<fs::path, std::string> copiar_con_nombre_libre(const fs::path& origen, const fs::path& carpeta,
                                                            F&& nombre) {
    for (int i = 0; i < kIntentosNombre; ++i) {
        fs::path destino = carpeta / nombre(i);
        // Three outcomes: an error ends the search, a false value is taken as a name already in
        // use and moves on to the next, and true means the copy is done. There is no separate test
        // for existence, which could be out of date by the time of the copy.
        auto r = velto::copiar_archivo_nuevo(origen, destino);
        if (!r) return std::unexpected(std::move(r.error()));
        if (*r) return destino;
    }
    // All the names tried were taken, so this is reported with the system's text for an existing
    // file.
    return std::unexpected(tabro::texto_error_sistema(EEXIST));
}

// True when `ruta`'s folder, links resolved, is the personal folder or lies inside it, and
// its last component is a plain name.
bool dentro_de_carpeta(const fs::path& ruta, const fs::path& carpeta) {
    const fs::path nombre = ruta.filename();
    if (nombre.empty() || nombre == "." || nombre == "..") return false;
    std::error_code ec;
    // Only the folder is resolved, not the last component, so a link inside the personal folder is
    // judged by where the link lies. A bare name has no folder part and is taken from the working
    // directory. A folder that does not exist cannot be resolved and gives false, which refuses
    // the deletion.
    const fs::path padre = fs::canonical(ruta.has_parent_path() ? ruta.parent_path() : fs::path("."), ec);
    if (ec) return false;
    const fs::path raiz = fs::canonical(carpeta, ec);
    if (ec) return false;
    // Compared by whole components: with the root "/h/p", "/h/p/sub" is inside and "/h/pq" is not,
    // though a text prefix would accept both. The path is inside when the root runs out first or
    // both end together.
    auto [fin_raiz, fin_padre] = std::mismatch(raiz.begin(), raiz.end(), padre.begin(), padre.end());
    return fin_raiz == raiz.end();
}

}  // namespace

// Without a user configuration folder the templates go under the private temporary one; if that is
// not available either, the result is a relative path.
fs::path carpeta_plantillas_personales() {
    if (auto config = velto::carpeta_config_usuario()) return *config / "VudivVelto" / "SuiteVelto" / "Plantillas";
    auto temporal = velto::carpeta_temporal_privada();
    return (temporal ? *temporal : fs::path()) / "VudivVelto_Plantillas_Personales";
}

// The result holds only a-z, 0-9 and '_', so it cannot contain a separator or a dot that would
// lead out of the folder or change the extension. " Ventas Año 1 " gives "ventas_a_o_1".
std::string sanear_nombre_archivo(std::string_view nombre) {
    const std::string_view recortado = tabro::recortar(nombre);
    std::string r;
    for (std::size_t i = 0; i < recortado.size();) {
        // A character of several bytes becomes a single underscore. A length of zero marks a byte
        // that is not valid UTF-8; it also becomes one underscore and still advances by one, or
        // the loop would not end.
        const std::size_t largo = tabro::largo_utf8_valido(recortado, i);
        const char c = recortado[i];
        r.push_back(largo == 1 && tabro::es_alfanumerico_ascii(c) ? tabro::minuscula_ascii(c) : '_');
        i += largo == 0 ? 1 : largo;
    }
    const auto ini = r.find_first_not_of('_');
    // Nothing but underscores is left when the name has no ASCII letter or digit, and an empty
    // base would give a file name such as ".csv".
    if (ini == std::string::npos) return "mi_plantilla";
    return r.substr(ini, r.find_last_not_of('_') - ini + 1);
}

// The file is copied before the catalogue is touched, so no entry is written for a copy that
// failed. The entry is then added to what the catalogue already held, and the whole document is
// written again.
std::expected<PlantillaGaleria, std::string> guardar_como_plantilla_personal(
    const fs::path& carpeta_personal, const fs::path& archivo_origen, std::string_view nombre,
    std::string_view categoria, std::string_view descripcion, MiniaturaPlantilla miniatura) {
    std::error_code ec;
    if (archivo_origen.empty() || !fs::is_regular_file(archivo_origen, ec))
        return std::unexpected(mensaje("Selecciona un archivo de origen válido para convertir en plantilla.",
                                       "Choose a valid source file to turn into a template."));
    const std::string ext = extension_o_csv(archivo_origen);
    fs::create_directories(carpeta_personal, ec);
    if (ec) {
        return std::unexpected(mensaje("No se pudo crear carpeta de plantillas: ",
                                       "The templates folder could not be made: ", texto_sistema(ec)));
    }

    const std::string base = sanear_nombre_archivo(nombre);
    std::int64_t n = segundos_unix();
    // Keeps the number within four digits: 1700001234 gives 1234. For "ventas" and "csv" the names
    // tried are "ventas.csv", then "ventas_1234.csv", "ventas_1235.csv" and so on.
    n = n < 0 ? 1 : n % 10000;
    auto copia = copiar_con_nombre_libre(archivo_origen, carpeta_personal, [&](int i) {
        return i == 0 ? base + "." + ext : numerado(base, n + i - 1, ext);
    });
    if (!copia) {
        return std::unexpected(mensaje("Error al copiar archivo a plantillas: ", "Error copying the file to the templates: ",
                                       copia.error()));
    }
    const fs::path& ruta = *copia;
    const std::string archivo = ruta.filename().string();

    // An unreadable catalogue is kept aside, never replaced without a trace.
    const fs::path ruta_catalogo = carpeta_personal / kArchivoCatalogo;
    ArchivoCatalogoJson catalogo;
    // A missing catalogue is the normal first save and starts from an empty document.
    // symlink_status does not follow links, so a link with no target counts as present, and so
    // does a file whose state cannot be read; both then go through the reading below.
    if (fs::symlink_status(ruta_catalogo, ec).type() != fs::file_type::not_found) {
        if (auto leido = leer_catalogo_carpeta(carpeta_personal)) {
            catalogo = std::move(*leido);
        } else if (auto aparte = velto::apartar_archivo_danado(ruta_catalogo); !aparte) {
            return std::unexpected(mensaje("No se pudo actualizar catalogo.json personal: ",
                                           "The personal catalogo.json could not be updated: ", aparte.error()));
        }
    }

    const ModuloPlantilla m = resolver_modulo_plantilla(ruta, std::nullopt);
    std::string_view sugerido = velto::titulo(m.indice_modulo);
    // "Velto Sulko" is stored as "Sulko", a form modulo_de_texto turns back into the word it looks
    // up.
    if (sugerido.starts_with("Velto ")) sugerido.remove_prefix(6);
    // `archivo` is the bare name of the copy, not its path, so the entry still holds when the
    // whole folder is moved.
    RegistroCatalogoJson entrada{std::string(tabro::recortar(nombre)), std::string(tabro::recortar(descripcion)),
                                 std::string(tabro::recortar(categoria)), archivo, miniatura, std::string(sugerido)};
    // Pushed as a copy because the texts of `entrada` are moved into the returned template at the
    // end.
    catalogo.plantillas.push_back(entrada);
    auto texto = catalogo.serializar();
    if (!texto) {
        return std::unexpected(mensaje("Error serializando catálogo de plantillas: ",
                                       "Error writing the templates catalogue: ", texto.error()));
    }
    // Replaced as a whole, so a failed write does not leave a half-written catalogue in place of
    // the old one.
    if (auto w = tabro::escribir_archivo_atomico(ruta_catalogo, *texto); !w) {
        return std::unexpected(mensaje("No se pudo actualizar catalogo.json personal: ",
                                       "The personal catalogo.json could not be updated: ", w.error().detalle));
    }

    return PlantillaGaleria{std::move(entrada.nombre), std::move(entrada.descripcion), std::move(entrada.categoria),
                            ruta.native(), std::string(m.id_modulo), OrigenPlantilla::Personal, m.indice_modulo,
                            miniatura};
}

// Removes the catalogue entry first and the file afterwards. The origin recorded in the template
// is checked before anything on disk is touched.
std::expected<void, std::string> eliminar_plantilla_personal(const fs::path& carpeta_personal,
                                                             const PlantillaGaleria& plantilla) {
    if (plantilla.origen != OrigenPlantilla::Personal)
        return std::unexpected(mensaje("Solo se pueden eliminar plantillas personales.",
                                       "Only personal templates can be deleted."));
    const fs::path ruta(plantilla.ruta);
    if (auto nombre = tabro::nombre_archivo_unicode(ruta)) {
        if (auto catalogo = leer_catalogo_carpeta(carpeta_personal)) {
            // Entries are matched by the exact file name, and several entries with the same name
            // go together.
            std::erase_if(catalogo->plantillas, [&](const RegistroCatalogoJson& e) { return e.archivo == *nombre; });
            // The outcome is ignored on purpose of the deletion going on: an entry left behind for
            // a deleted file is skipped by cargar_carpeta_plantillas, which requires the file to
            // exist.
            if (auto texto = catalogo->serializar())
                (void)tabro::escribir_archivo_atomico(carpeta_personal / kArchivoCatalogo, *texto);
        }
    }
    // An entry may name a file anywhere ("/x", "../x"): only the personal folder's own
    // files are deleted; for any other, the entry alone goes.
    if (!dentro_de_carpeta(ruta, carpeta_personal)) return {};
    std::error_code ec;
    // A file already gone counts as success, since there is nothing left to delete.
    if (!fs::is_regular_file(ruta, ec)) return {};
    // remove returns false without an error when the file vanished in the meantime; only a set
    // error code is a failure.
    if (!fs::remove(ruta, ec) && ec)
        return std::unexpected(mensaje("No se pudo eliminar archivo de plantilla: ",
                                       "The template's file could not be deleted: ", texto_sistema(ec)));
    return {};
}

// With a destination, the copy goes exactly there and may replace a file. Without one, it gets a
// numbered name in a working folder, where existing files are stepped over. The template itself is
// only read.
std::expected<fs::path, std::string> crear_copia_de_trabajo(const PlantillaGaleria& plantilla,
                                                            const std::optional<fs::path>& destino,
                                                            const std::optional<fs::path>& carpeta_trabajos) {
    const fs::path ruta(plantilla.ruta);
    std::error_code ec;
    if (destino) {
        // A place the user chose in the save dialog, which asked before replacing.
        if (destino->has_parent_path()) {
            fs::create_directories(destino->parent_path(), ec);
            if (ec) {
                return std::unexpected(mensaje("No se pudo preparar carpeta destino: ",
                                               "The target folder could not be prepared: ", texto_sistema(ec)));
            }
        }
        if (auto r = velto::copiar_archivo_completo(ruta, *destino); !r) {
            return std::unexpected(mensaje("No se pudo crear copia de trabajo desde la plantilla: ",
                                           "A working copy of the template could not be made: ", r.error()));
        }
        return *destino;
    }

    fs::path carpeta;
    // The configured folder comes first, and a setting of blanks alone counts as none. The
    // documents folder follows, provided it exists already, and the private temporary folder is
    // the last resort.
    if (carpeta_trabajos && !tabro::recortar(carpeta_trabajos->native()).empty()) {
        carpeta = *carpeta_trabajos;
    } else if (const fs::path documentos = velto::carpeta_documentos_usuario(); fs::is_directory(documentos, ec)) {
        carpeta = documentos / "Vudiv Velto" / "Trabajos";
    } else {
        auto temporal = velto::carpeta_temporal_privada();
        if (!temporal) {
            return std::unexpected(mensaje("No se pudo crear carpeta de trabajo: ",
                                           "The working folder could not be made: ", temporal.error()));
        }
        carpeta = *temporal / "VudivVelto_Trabajos";
    }
    fs::create_directories(carpeta, ec);
    if (ec) {
        return std::unexpected(mensaje("No se pudo crear carpeta de trabajo: ", "The working folder could not be made: ",
                                       texto_sistema(ec)));
    }

    const std::string raiz = tabro::raiz_nombre_unicode(ruta).value_or("copia");
    const std::string ext = extension_o_csv(ruta);
    // Keeps the number from being negative when the clock is before 1970.
    const std::int64_t segundos = std::max<std::int64_t>(segundos_unix(), 0);
    // Unlike saving a template, the number is there from the first try, so the copy's name shows
    // it is not the template: "ventas.xlsx" at second 1700000000 becomes "ventas_1700000000.xlsx",
    // and a second copy within that second takes 1700000001.
    auto copia = copiar_con_nombre_libre(ruta, carpeta,
                                         [&](int i) { return numerado(raiz, segundos + i, ext); });
    if (!copia) {
        return std::unexpected(mensaje("No se pudo crear copia de trabajo desde la plantilla: ",
                                       "A working copy of the template could not be made: ", copia.error()));
    }
    return std::move(*copia);
}

}  // namespace marvo
