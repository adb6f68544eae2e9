// Worker bodies of the dashboard window: each reports its steps and ends with exactly one
// final message; a failure is a text in that message. Every table is read through the
// suite's one loader.
#include "vanta_ui/trabajos.hpp"

#include <system_error>

#include "tabro_core/carga_archivo.hpp"
#include "tabro_core/cargadores.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_ui_common/puente.hpp"
#include "velto_vanta_core/export_html.hpp"

namespace vanta_ui {

namespace {

// Fixes the message type for the whole file, so the bodies below give just a text and a fraction
// between 0 and 1.
void progreso(EmisorVanta& e, std::string texto, std::optional<float> fraccion) {
    velto::enviar_progreso<MensajeFinal>(e, std::move(texto), fraccion);
}

void terminar(EmisorVanta& e, MensajeFinal r) { velto::enviar_fin<MensajeFinal>(e, std::move(r)); }

// Turns a table error into its message text, the form the final messages carry. The argument is
// taken by value, so a loaded table is moved through and not copied.
template <class T>
std::expected<T, std::string> con_texto(std::expected<T, tabro::ErrorTabla> r) {
    if (!r) return std::unexpected(r.error().mensaje());
    return std::move(*r);
}

// A failed listing and a book without sheets look the same to the caller.
// trabajo_inspeccionar_libro calls the lister directly because it has to report the failure.
std::vector<std::string> hojas_o_ninguna(const fs::path& ruta) {
    auto hojas = tabro::listar_hojas_excel(ruta);
    return hojas ? std::move(*hojas) : std::vector<std::string>{};
}

// A regular file (a folder, a device or a pipe named by a shared dashboard is not read).
bool es_archivo_regular(const fs::path& ruta) {
    // With an error code the check does not throw: a missing or unreachable path answers false.
    // Symbolic links are followed, so a link to a regular file passes.
    std::error_code ec;
    return fs::is_regular_file(ruta, ec);
}

}  // namespace

// Type detection and separator choice both build their options here, so a file is judged by the
// same rules in the two places.
tabro::OpcionesCarga opciones_datos(tabro::SeparadorPorDefecto separador) {
    tabro::OpcionesCarga opciones;
    opciones.programa = tabro::ProgramaDatos::Vanta;
    opciones.separador = separador;
    opciones.tsv_con_tabulador = true;
    return opciones;
}

// A file whose type is not recognised is treated as delimited text, so the callers have no unknown
// case to handle.
tabro::TipoArchivoTabla tipo_datos(const fs::path& ruta) {
    return tabro::tipo_archivo_tabla(ruta, opciones_datos(tabro::SeparadorPorDefecto::Automatico))
        .value_or(tabro::TipoArchivoTabla::Delimitado);
}

// Loads data of one of three types into one shape. Just a project fills the linked tables, and
// just a book fills the sheet list and the chosen sheet. `hoja` has no effect on projects and text
// files, nor `separador` on projects and books.
std::expected<DatosCargados, std::string> cargar_archivo_datos(const fs::path& ruta,
                                                              const std::optional<std::string>& hoja,
                                                              tabro::SeparadorPorDefecto separador) {
    const tabro::TipoArchivoTabla tipo = tipo_datos(ruta);
    if (tipo == tabro::TipoArchivoTabla::Proyecto) {
        auto proyecto = con_texto(tabro::ProyectoVtbr::cargar(ruta));
        if (!proyecto) return std::unexpected(std::move(proyecto.error()));
        // A project can be read correctly and still hold no table; for a caller that needs data
        // this is an error.
        if (!proyecto->tabla) return std::unexpected(std::string("El .vtbr no contiene tabla."));
        return DatosCargados{std::move(*proyecto->tabla), std::move(proyecto->tablas_enlazadas), {}, std::nullopt};
    }
    if (tipo == tabro::TipoArchivoTabla::Libro) {
        std::vector<std::string> hojas = hojas_o_ninguna(ruta);
        std::optional<std::string> elegida = hoja;
        // With no sheet asked for, the first one listed is taken. If the list is empty too, the
        // loader receives nullopt.
        if (!elegida && !hojas.empty()) elegida = hojas.front();
        auto tabla = con_texto(tabro::cargar_tabla_hoja_excel(ruta, elegida));
        if (!tabla) return std::unexpected(std::move(tabla.error()));
        return DatosCargados{std::move(*tabla), {}, std::move(hojas), std::move(elegida)};
    }
    auto tabla = con_texto(tabro::cargar_tabla_csv(ruta, tabro::separador_de_archivo(ruta, opciones_datos(separador))));
    if (!tabla) return std::unexpected(std::move(tabla.error()));
    return DatosCargados{std::move(*tabla), {}, {}, std::nullopt};
}

// Finds the data file a dashboard names. The text is tried as it stands, then below the
// dashboard's folder and its ancestors, the program's folder and its ancestors, and last the
// current folder. The first regular file found wins; a blank name or no match gives nullopt.
std::optional<fs::path> resolver_ruta_datos(const fs::path& ruta_tablero, std::string_view sugerida,
                                            const std::optional<fs::path>& carpeta_programa) {
    const std::string recortada(tabro::recortar(sugerida));
    if (recortada.empty()) return std::nullopt;
    // A dashboard written on Windows names its data with "\": tried as it is, then with "/".
    std::vector<fs::path> textos{fs::path(recortada)};
    // For example "datos\ventas.csv" adds "datos/ventas.csv" as a second spelling. The original
    // stays first, because a backslash is a legal character in file names on some systems.
    if (recortada.find('\\') != std::string::npos) {
        std::string barras = recortada;
        for (char& c : barras) {
            if (c == '\\') c = '/';
        }
        textos.emplace_back(barras);
    }
    // This covers absolute names, and relative ones as seen from the current folder.
    for (const fs::path& t : textos) {
        if (es_archivo_regular(t)) return t;
    }
    std::vector<fs::path> carpetas;
    // Adds a folder and up to three levels above it: /a/b/c/d/e gives itself, /a/b/c/d, /a/b/c and
    // /a/b. An empty path adds nothing, as when the dashboard's path is a bare file name.
    auto con_ancestros = [&carpetas](fs::path carpeta) {
        for (int i = 0; i < 4 && !carpeta.empty(); ++i) {
            carpetas.push_back(carpeta);
            // The root is its own parent; without this stop it would be added again until the
            // count ran out.
            if (carpeta == carpeta.parent_path()) break;
            carpeta = carpeta.parent_path();
        }
    };
    con_ancestros(ruta_tablero.parent_path());
    if (carpeta_programa) con_ancestros(*carpeta_programa);
    std::error_code ec;
    // The current folder may have been deleted or be unreadable; it is then left out and the
    // search goes on.
    if (fs::path actual = fs::current_path(ec); !ec) carpetas.push_back(std::move(actual));
    // Folders are the outer loop, so both spellings are tried in a nearer folder before a farther
    // one is looked at.
    for (const fs::path& carpeta : carpetas) {
        for (const fs::path& t : textos) {
            // Only names below the folder: an absolute text joined to it would replace it.
            if (t.is_absolute()) continue;
            fs::path candidata = carpeta / t;
            if (es_archivo_regular(candidata)) return candidata;
        }
    }
    return std::nullopt;
}

// The load result goes into the message as it is, table or error text, so the receiver handles
// both in one place.
void trabajo_cargar_csv(const fs::path& ruta, tabro::SeparadorPorDefecto separador, bool conservar_tablero,
                        EmisorVanta& e) {
    progreso(e, "Interpretando columnas y tipos...", 0.45f);
    terminar(e, ResultadoTrabajo::TablaLeida{ruta, {}, std::nullopt,
                                             con_texto(tabro::cargar_tabla_csv(ruta, separador)), conservar_tablero});
}

void trabajo_cargar_excel(const fs::path& ruta, const std::optional<std::string>& hoja, bool conservar_tablero,
                          EmisorVanta& e) {
    // A book whose sheets cannot be listed may still be read: the list is then empty.
    std::vector<std::string> hojas = hojas_o_ninguna(ruta);
    // The name asked for comes first, then the first sheet listed, then "Hoja1" when no list could
    // be had. The progress text and the loader thus have a name in every case.
    std::string elegida = hoja ? *hoja : (hojas.empty() ? std::string("Hoja1") : hojas.front());
    progreso(e, "Cargando hoja '" + elegida + "'...", 0.55f);
    auto tabla = con_texto(tabro::cargar_tabla_hoja_excel(ruta, elegida));
    terminar(e, ResultadoTrabajo::TablaLeida{ruta, std::move(hojas), std::move(elegida), std::move(tabla),
                                             conservar_tablero});
}

// Decides whether the user has to choose a sheet. A failed listing or a book of two or more sheets
// ends with LibroInspeccionado; a book of one sheet or none is loaded at once and ends with
// TablaLeida.
void trabajo_inspeccionar_libro(const fs::path& ruta, EmisorVanta& e) {
    progreso(e, "Leyendo estructura del libro...", 0.3f);
    auto hojas = con_texto(tabro::listar_hojas_excel(ruta));
    // The failure is tested first, because the size can be read only when there is a list.
    if (!hojas || hojas->size() >= 2) {
        terminar(e, ResultadoTrabajo::LibroInspeccionado{std::move(hojas), ruta});
        return;
    }
    progreso(e, "Cargando hoja principal...", 0.65f);
    std::optional<std::string> unica;
    if (!hojas->empty()) unica = hojas->front();
    // The sheet is read before `unica` and the list are moved into the message below.
    auto tabla = con_texto(tabro::cargar_tabla_hoja_excel(ruta, unica));
    terminar(e, ResultadoTrabajo::TablaLeida{ruta, std::move(*hojas), std::move(unica), std::move(tabla), false});
}

// Linked data is looked for only if the dashboard opened, the window has no table yet and the
// dashboard names a source. In the other cases `datos` stays empty and the dashboard, or its
// error, is reported alone.
void trabajo_abrir_tablero(const fs::path& ruta, bool hay_tabla, tabro::SeparadorPorDefecto separador,
                           const std::optional<fs::path>& carpeta_programa, EmisorVanta& e) {
    auto tablero = con_texto(vanta::DashboardVanta::abrir_archivo(ruta));
    std::optional<std::pair<fs::path, DatosCargados>> datos;
    if (tablero && !hay_tabla && tablero->ruta_origen_sugerida) {
        if (auto encontrada = resolver_ruta_datos(ruta, *tablero->ruta_origen_sugerida, carpeta_programa)) {
            progreso(e, "Cargando archivo de datos vinculado...", 0.5f);
            // A data file that does not load leaves the dashboard without data, silently.
            if (auto cargados = cargar_archivo_datos(*encontrada, std::nullopt, separador)) {
                // The path found travels with the data, since it may differ from the one written
                // in the dashboard.
                datos.emplace(std::move(*encontrada), std::move(*cargados));
            }
        }
    }
    terminar(e, ResultadoTrabajo::TableroLeido{ruta, std::move(tablero), std::move(datos)});
}

// `solo_datos` does not change what is read: it leaves out the progress step and is handed on for
// the receiver to act upon.
void trabajo_abrir_proyecto(const fs::path& ruta, bool solo_datos, EmisorVanta& e) {
    if (!solo_datos) progreso(e, "Deserializando tablas y tablero...", 0.35f);
    terminar(e, ResultadoTrabajo::ProyectoLeido{con_texto(tabro::ProyectoVtbr::cargar(ruta)), ruta, solo_datos});
}

void trabajo_exportar_html(const EntradaExportacion& entrada, EmisorVanta& e) {
    progreso(e, "Escribiendo archivo HTML autocontenido...", 0.6f);
    auto escrito = vanta::guardar_dashboard_html(entrada.ruta, entrada.dashboard, entrada.tabla, entrada.enlazadas);
    std::optional<std::string> error;
    // An empty error means the file was written; the receiver has no other sign of success.
    if (!escrito) error = escrito.error().mensaje();
    terminar(e, ResultadoTrabajo::HtmlExportado{entrada.nombre_archivo, std::move(error)});
}

// Sends the session to the other program by one of two ways. With a project path, that file is
// saved and the program is started on it; without one, the project goes through the bridge, which
// reports its two steps through the callback.
void trabajo_sesion_tabro(const EntradaSesion& entrada, EmisorVanta& e) {
    constexpr std::string_view kPrograma = "Velto Tabro";
    std::optional<std::string> error;
    bool escrito_proyecto = false;
    if (entrada.ruta_proyecto) {
        // The project's own file is brought up to date and opened.
        if (auto escrito = entrada.proyecto.guardar(*entrada.ruta_proyecto); !escrito) {
            error = "No se pudo sincronizar .vtbr: " + escrito.error().mensaje();
        } else {
            // Set before the launch, so a program that fails to start still leaves the project
            // reported as written. On the bridge route it stays false, since no project file of
            // the user's was saved.
            escrito_proyecto = true;
            progreso(e, "Iniciando Velto Tabro...", 0.8f);
            if (auto r = velto::lanzar_modulo_en(entrada.carpeta_programas, "velto_tabro",
                                                 entrada.ruta_proyecto->native());
                !r) {
                error = r.error();
            }
        }
    } else {
        auto enviado = velto::enviar_por_puente(
            entrada.proyecto, entrada.carpeta_programas, "velto_tabro",
            {"Preparando archivo de proyecto .vtbr...", 0.5f, "Iniciando Velto Tabro...", 0.8f},
            [&e](std::string texto, float fraccion) { progreso(e, std::move(texto), fraccion); });
        if (!enviado) error = velto::texto_fallo_puente(enviado.error(), "No se pudo escribir puente de sesión: ");
    }
    terminar(e, ResultadoTrabajo::SesionEnviada{std::string(kPrograma), std::move(error), escrito_proyecto,
                                                entrada.edicion});
}

void trabajo_guardar_proyecto(tabro::ProyectoVtbr proyecto, const fs::path& ruta, bool con_dialogo,
                              std::uint64_t edicion, EmisorVanta& e) {
    progreso(e, "Escribiendo proyecto .vtbr...", 0.5f);
    // The project starts as the successful result and is saved from there, so the message gives it
    // back without a copy. If saving fails, the error text takes its place.
    std::expected<tabro::ProyectoVtbr, std::string> resultado = std::move(proyecto);
    if (auto escrito = resultado->guardar(ruta); !escrito) resultado = std::unexpected(escrito.error().mensaje());
    // `edicion` is returned unchanged, so the result can be matched with the edit it was saved
    // from.
    terminar(e, ResultadoTrabajo::ProyectoGuardado{ruta, con_dialogo, edicion, std::move(resultado)});
}

}  // namespace vanta_ui
