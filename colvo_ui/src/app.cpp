// The installer wizard's state and actions, and its views' requests applied after drawing.
#include "colvo_ui/app.hpp"

#include "colvo_ui/solicitudes.hpp"

#include "velto_servicios/instalacion.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_servicios/plataforma.hpp"
#include "velto_ui_common/ventana.hpp"

#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <system_error>

namespace colvo {

namespace {

// Holds the wizard's state and moves it from page to page: the constructor turns the arguments
// into a folder, a source and a selection, siguiente() checks the current page and steps on, and
// anterior() steps back. Reaching the progress page starts a job on copies of the choices. The job
// writes its lines and fraction into a log shared under a mutex; atender_trabajo() copies them
// into the state the views draw, then moves to the final page. While a job runs, stepping back,
// opening a dialog and finishing are refused.
std::string recortado(std::string_view s) { return std::string(tabro::recortar(s)); }

// "~/x" as the user's home folder; other texts as they are.
fs::path ruta_escrita(std::string_view texto) {
    const std::string t = recortado(texto);
    // "~/Apps" gives substr(2) = "Apps" under the home folder; with the slash kept, the part would
    // be absolute and operator/ would drop the home. A lone "~" has one character, so substr(2)
    // would throw, hence the size test. Without a known home the text stays relative, and
    // siguiente() refuses it as an installation folder.
    if ((t == "~" || t.starts_with("~/")) && velto::carpeta_personal_usuario())
        return *velto::carpeta_personal_usuario() / fs::path(t.size() > 2 ? t.substr(2) : std::string());
    return fs::path(t);
}

}  // namespace

// The order matters: language and theme come first, so that even the error page uses them, and the
// folder is settled before the source and the selection, which a modify run reads from it.
AppInstalador::AppInstalador(std::expected<ArgumentosInstalador, TextoDoble> argumentos, EntornoInstalador e,
                             std::optional<fs::path> ruta_config_usuario)
    : entorno(std::move(e)) {
    // The installer only reads the shared configuration (theme and language): it never writes
    // it, nor moves an unreadable one aside.
    const velto::SesionConfig config(ruta_config_usuario ? *ruta_config_usuario : velto::ruta_config_usuario());
    idioma = config->idioma;
    tema = config->tema;
    velto::fijar_idioma_global(idioma);
    dialogos = velto::crear_dialogos_archivo();
    if (!argumentos) {
        error_argumentos = argumentos.error();
        pagina = PaginaAsistente::Error;
        return;
    }
    modo = argumentos->modo;
    fs::path carpeta = carpeta_instalacion_por_defecto(entorno);
    if (argumentos->ruta) {
        carpeta = *argumentos->ruta;
    } else if (modo != ModoInstalador::Instalar && entorno.programa && entorno.programa->has_parent_path() &&
               velto::reconocer_instalacion(entorno.programa->parent_path())) {
        // velto_uninstall works on the installation it stands in; started from a package, on
        // the default one.
        carpeta = entorno.programa->parent_path();
    }
    texto_carpeta = tabro::ruta_como_texto(carpeta);
    // A source in the arguments wins. Otherwise install and uninstall take the default one, while
    // modify reads it through the installation folder. If none is found the text is left as it
    // was, and an install then asks for it on the folder page.
    if (argumentos->origen) {
        texto_origen = tabro::ruta_como_texto(*argumentos->origen);
    } else if (modo != ModoInstalador::Modificar) {
        if (auto o = origen_por_defecto(entorno)) texto_origen = tabro::ruta_como_texto(*o);
    } else if (auto o = velto::leer_origen_paquete(carpeta)) {
        texto_origen = tabro::ruta_como_texto(*o);
    }
    // Both start equal: instalada keeps what was found in the folder, and seleccion is what the
    // user edits.
    if (modo == ModoInstalador::Modificar) seleccion = instalada = seleccion_instalada(carpeta, entorno);
    revisar_carpeta();
    // What the uninstall would refuse shows before the user confirms.
    if (modo == ModoInstalador::Desinstalar) {
        if (auto r = instalacion_reconocida(carpeta); !r) aviso = r.error();
    }
    pagina = paginas().front();
}

// The body runs before the members are destroyed, so the job is told to stop while the rest of the
// state still exists.
AppInstalador::~AppInstalador() { trabajo.detener(); }

// The order of this list is the wizard's path: siguiente() and anterior() find the current page in
// it and take its neighbour. After Accesos comes Progreso, for example, so Next there starts the
// run.
std::vector<PaginaAsistente> AppInstalador::paginas() const {
    using P = PaginaAsistente;
    if (error_argumentos) return {P::Error};
    if (modo == ModoInstalador::Desinstalar) return {P::Confirmar, P::Progreso, P::Final};
    return {P::Carpeta, P::Componentes, P::Accesos, P::Progreso, P::Final};
}

fs::path AppInstalador::carpeta_elegida() const { return ruta_escrita(texto_carpeta); }

// Text that is empty once trimmed means no source; modify accepts that, install does not.
std::optional<fs::path> AppInstalador::origen_elegido() const {
    if (recortado(texto_origen).empty()) return std::nullopt;
    return ruta_escrita(texto_origen);
}

// Returns true when the wizard moved on. When a check refuses, the page stays and aviso holds the
// reason in both languages.
bool AppInstalador::siguiente() {
    aviso.reset();
    if (pagina == PaginaAsistente::Carpeta) {
        const fs::path carpeta = carpeta_elegida();
        if (recortado(texto_carpeta).empty() || !carpeta.is_absolute()) {
            aviso = TextoDoble{"Escribe la carpeta de instalación como ruta completa (por ejemplo ~/Aplicaciones/SuiteVelto).",
                               "Type the installation folder as a full path (for example ~/Apps/SuiteVelto)."};
            return false;
        }
        if (modo == ModoInstalador::Modificar) {
            if (auto r = instalacion_reconocida(carpeta); !r) {
                aviso = r.error();
                return false;
            }
            // Read each time the folder page is left in modify mode, so the ticks start again from
            // what the folder holds.
            seleccion = instalada = seleccion_instalada(carpeta, entorno);
        } else if (!origen_elegido()) {
            aviso = TextoDoble{"Elige la carpeta del paquete Suite Velto (la que contiene los programas).",
                               "Choose the Suite Velto package folder (the one holding the programs)."};
            return false;
        } else if (auto p = problema_paquete(*origen_elegido())) {
            aviso = std::move(*p);
            return false;
        }
        revisar_carpeta();
        // An update starts from what is installed, read once for that folder.
        if (actualiza() && seleccion_leida_de != carpeta) {
            // Skipped while the folder is the last one read here, so going back and forth keeps
            // the user's ticks.
            seleccion = instalada = seleccion_instalada(carpeta, entorno);
            seleccion_leida_de = carpeta;
        } else if (!actualiza() && modo == ModoInstalador::Instalar) {
            // A new installation has nothing installed; a list left from another folder would make
            // programa_elegible() offer programs the package lacks.
            instalada = {};
        }
        // Cleared first: a modify run without a source then has no contents, and
        // programa_elegible() lets every module be ticked.
        contenido_paquete.reset();
        if (const auto origen = origen_elegido()) contenido_paquete = leer_contenido_paquete(*origen);
        // What the package cannot give is not offered.
        for (std::size_t i = 0; i < kNumModulos; ++i)
            if (!programa_elegible(i)) seleccion.modulos[i] = false;
    }
    if (pagina == PaginaAsistente::Confirmar) {
        // Checked again at the click, since the folder can have changed after the constructor
        // looked at it.
        if (auto r = instalacion_reconocida(carpeta_elegida()); !r) {
            aviso = r.error();
            return false;
        }
    }
    if (pagina == PaginaAsistente::Componentes && std::ranges::none_of(seleccion.modulos, [](bool b) { return b; })) {
        aviso = TextoDoble{"Elige al menos un programa.", "Choose at least one program."};
        return false;
    }
    const std::vector<PaginaAsistente> orden = paginas();
    auto it = std::ranges::find(orden, pagina);
    if (it == orden.end() || it + 1 == orden.end()) return false;
    if (*(it + 1) == PaginaAsistente::Progreso) {
        // ejecutar() sets the progress page itself, so pagina is not touched here.
        ejecutar();
        return true;
    }
    pagina = *(it + 1);
    return true;
}

void AppInstalador::anterior() {
    if (trabajo) return;
    aviso.reset();
    const std::vector<PaginaAsistente> orden = paginas();
    // After a run that did not complete, back to the last choices to try again.
    if (pagina == PaginaAsistente::Final && puede_volver()) {
        const auto progreso = std::ranges::find(orden, PaginaAsistente::Progreso);
        // puede_volver() has made sure that Progreso is in the list and is not first, so progreso
        // - 1 is valid.
        pagina = *(progreso - 1);
        resultado.reset();
        registro.clear();
        fraccion.reset();
        estado_lanzamiento.reset();
        return;
    }
    auto it = std::ranges::find(orden, pagina);
    if (it == orden.end() || it == orden.begin() || pagina == PaginaAsistente::Progreso ||
        pagina == PaginaAsistente::Final)
        return;
    pagina = *(it - 1);
}

void AppInstalador::ejecutar() {
    if (trabajo) return;
    registro.clear();
    resultado.reset();
    fraccion.reset();
    compartido = std::make_shared<RegistroCompartido>();
    pagina = PaginaAsistente::Progreso;
    // Called from the job. It holds its own reference to the shared log, which therefore lives as
    // long as the job can write to it. A call without a fraction leaves the last one in place.
    auto aviso_trabajo = [c = compartido](const TextoDoble& linea, std::optional<float> f) {
        std::scoped_lock lock(c->mutex);
        c->lineas.push_back(linea);
        if (f) c->fraccion = f;
    };
    // The job's lambda captures these copies by value, so it does not read fields that the window
    // may be changing meanwhile.
    const fs::path carpeta = carpeta_elegida();
    const std::optional<fs::path> origen = origen_elegido();
    const SeleccionInstalacion sel = seleccion;
    const ModoInstalador m = modo;
    const EntornoInstalador e = entorno;
    trabajo.iniciar("Suite Velto", t({"Preparando...", "Preparing..."}),
                    [=](velto::EmisorTrabajo<ResultadoInstalador>& emisor) {
                        ResultadoInstalador r;
                        switch (m) {
                            case ModoInstalador::Instalar:
                                // siguiente() has already required a source for an install. Modify
                                // passes the optional on, since it may have none.
                                r = instalar(carpeta, origen.value_or(fs::path()), sel, e, aviso_trabajo);
                                break;
                            case ModoInstalador::Modificar: r = modificar(carpeta, origen, sel, e, aviso_trabajo); break;
                            case ModoInstalador::Desinstalar: r = desinstalar(carpeta, e, aviso_trabajo); break;
                        }
                        velto::enviar_fin(emisor, std::move(r));
                    });
}

bool AppInstalador::atender_trabajo() {
    bool cambio = false;
    {
        std::scoped_lock lock(compartido->mutex);
        // registro already holds the first lines, so just the rest is copied: with 3 held and 5
        // shared, the last two are appended.
        if (compartido->lineas.size() > registro.size()) {
            registro.insert(registro.end(), compartido->lineas.begin() + static_cast<std::ptrdiff_t>(registro.size()),
                            compartido->lineas.end());
            cambio = true;
        }
        fraccion = compartido->fraccion;
    }
    const bool termino = trabajo.atender(
        [this](ResultadoInstalador r) {
            // The final log replaces what the run sent; nothing more comes.
            resultado = std::move(r);
            registro = resultado->registro;
        },
        [this](std::string_view texto) {
            // The suite's one text for a job without a result reads the same in both languages.
            resultado = ResultadoInstalador{false, {std::string(texto), std::string(texto)}, registro, {}, {}, {}};
        });
    if (!termino) return cambio;
    // The final log can be shorter than the shared one. With the old one kept, a later call would
    // append its leftover lines, for example two when 4 are final and 6 were shared.
    compartido = std::make_shared<RegistroCompartido>();
    pagina = PaginaAsistente::Final;
    return true;
}

// Looks at the disk only when a text differs from the one last checked, so repeated calls cost
// little. A relative path is not looked up: it counts as no installation and no known version.
void AppInstalador::revisar_carpeta() {
    if (carpeta_revisada != texto_carpeta) {
        carpeta_revisada = texto_carpeta;
        const fs::path carpeta = carpeta_elegida();
        instalacion_existente = carpeta.is_absolute() && velto::reconocer_instalacion(carpeta).has_value();
        version_carpeta = instalacion_existente ? version_instalada(carpeta) : std::nullopt;
    }
    if (origen_revisado != texto_origen) {
        origen_revisado = texto_origen;
        const std::optional<fs::path> origen = origen_elegido();
        version_paquete = origen && origen->is_absolute() ? version_de_paquete(*origen) : std::nullopt;
    }
}

// An installed program stays eligible even if the package lacks it, so it can be kept or unticked.
// With no package contents read, each valid index is eligible.
bool AppInstalador::programa_elegible(std::size_t i) const {
    if (i >= kNumModulos) return false;
    if (instalada.modulos[i] || !contenido_paquete) return true;
    return contenido_paquete->programas[i] == EstadoEnPaquete::Disponible;
}

bool AppInstalador::puede_volver() const {
    const std::vector<PaginaAsistente> orden = paginas();
    const auto progreso = std::ranges::find(orden, PaginaAsistente::Progreso);
    // Progreso must have a page before it because anterior() steps to that page without testing
    // again.
    return pagina == PaginaAsistente::Final && resultado && !resultado->exito && !trabajo && progreso != orden.end() &&
           progreso != orden.begin();
}

bool AppInstalador::puede_iniciar_marvo() const {
    std::error_code ec;
    // Only after installing: the modify wizard is mostly started from the control centre itself.
    return modo == ModoInstalador::Instalar && resultado && resultado->exito &&
           fs::is_regular_file(carpeta_elegida() / velto::nombre_archivo_programa("velto_marvo"), ec);
}

// Closes the window, after starting the ticked program if there is one. If the start fails, the
// window stays open with the reason; unticking the box lets the next click close it.
void AppInstalador::finalizar(velto::ContextoVentana& ventana) {
    if (trabajo) return;
    if (pagina == PaginaAsistente::Final && iniciar_marvo && puede_iniciar_marvo()) {
        const fs::path marvo = carpeta_marvo.value_or(carpeta_elegida()) / velto::nombre_archivo_programa("velto_marvo");
        if (auto r = velto::iniciar_programa(marvo, {}); !r) {
            estado_lanzamiento = TextoDoble{"No se pudo abrir '" + marvo.string() + "': " + r.error(),
                                            "Could not open '" + marvo.string() + "': " + r.error()};
            return;
        }
    }
    ventana.pedir({velto::ComandoVentana::Tipo::Cerrar});
}

// ---- the views' requests

void AppInstalador::aplicar_solicitudes_barra_titulo(const SolicitudesBarraTitulo& s, velto::ContextoVentana& ventana) {
    velto::aplicar_accion_boton_ventana(ventana, s.ventana, ventana.maximizada.value_or(false));
}

void AppInstalador::aplicar_solicitudes_pagina(const SolicitudesPagina& s) {
    if (s.dialogo) pedir_dialogo(*s.dialogo);
}

void AppInstalador::aplicar_solicitudes_botones(const SolicitudesBotones& s, velto::ContextoVentana& ventana) {
    if (!s.boton) return;
    switch (*s.boton) {
        // The same request as the window manager's close: a run still going holds it.
        case BotonAsistente::Cancelar: ventana.cierre_solicitado = true; break;
        case BotonAsistente::Atras: anterior(); break;
        case BotonAsistente::Siguiente: siguiente(); break;
        case BotonAsistente::Finalizar: finalizar(ventana); break;
    }
}

void AppInstalador::pedir_dialogo(DialogoColvo cual) {
    if (!dialogos || trabajo) return;
    velto::PeticionDialogo p;
    p.tipo = velto::TipoDialogo::Carpeta;
    // The tag comes back with the result and tells atender_dialogos() which text to fill.
    p.etiqueta = static_cast<int>(cual);
    // The dialog opens where the typed folder is, or at the nearest folder of it that exists.
    const std::optional<fs::path> escrita = cual == DialogoColvo::Carpeta ? std::optional(carpeta_elegida()) : origen_elegido();
    if (escrita && escrita->is_absolute()) {
        std::error_code ec;
        // Climbs from the typed path: if /a/b/c is typed and only /a exists, the dialog opens at
        // /a.
        for (fs::path c = *escrita; !c.empty(); c = c.parent_path()) {
            if (fs::is_directory(c, ec)) {
                p.carpeta_inicial = c;
                break;
            }
            // The root is its own parent; without this stop the loop would not end there.
            if (c == c.parent_path()) break;
        }
    }
    if (cual == DialogoColvo::Carpeta) {
        p.titulo = t({"Elegir carpeta de instalación de Suite Velto", "Select Suite Velto installation folder"});
    } else {
        p.titulo = t({"Elegir carpeta del paquete Suite Velto", "Select Suite Velto package folder"});
    }
    dialogos->pedir(std::move(p));
}

void AppInstalador::atender_dialogos() {
    if (!dialogos) return;
    auto r = dialogos->tomar_resultado();
    if (!r || !r->ruta) return;
    if (r->etiqueta == static_cast<int>(DialogoColvo::Carpeta)) {
        texto_carpeta = tabro::ruta_como_texto(*r->ruta);
    } else if (r->etiqueta == static_cast<int>(DialogoColvo::Origen)) {
        texto_origen = tabro::ruta_como_texto(*r->ruta);
    }
}

}  // namespace colvo
