// The forms window's state: start-up, the job slot and what each job's result installs, the
// shared configuration's keys this window writes, and the working record with the records
// panel's row actions.
#include "planca_ui/app.hpp"
#include "planca_ui/solicitudes.hpp"

#include <fmt/format.h>

#include "comunes.hpp"

#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "velto_planca_core/plantillas.hpp"
#include "velto_servicios/lanzador.hpp"

namespace planca_ui {

namespace R = ResultadoTrabajoFormulario;

std::string nombre_archivo_o(const fs::path& ruta, std::string_view alternativa) {
    return tabro::nombre_archivo_unicode(ruta).value_or(std::string(alternativa));
}

// Members are set in the order they depend on one another: the template gives the default record,
// and validation and audit then read both project and record. With a path, the welcome screen
// stays hidden and abrir_ruta runs last, when every member set here already has its value.
AppFormularios::AppFormularios(std::optional<std::string> ruta, std::optional<fs::path> ruta_config)
    : config(ruta_config ? std::move(*ruta_config) : velto::ruta_config_usuario()) {
    // A missing or unreadable configuration gives the defaults, silently.
    velto::fijar_idioma_global(config->idioma);
    proyecto = planca::ProyectoVplc::desde_plantilla(planca::plantilla_formulario_nuevo());
    // The first record is the plain default: no formula calculated, no folio proposed.
    registro_actual = proyecto.registro_por_defecto();
    // The baseline that registro_sin_guardar compares with; it has to be renewed whenever
    // registro_actual is replaced, or untouched values would count as typed ones.
    registro_inicial = registro_actual;
    validacion_actual = proyecto.validar_registro(registro_actual, proyecto.registros, false, 0);
    texto_opciones = texto_opciones_de(proyecto.plantilla, 0);
    recalcular_auditoria();
    carpeta_programas = velto::carpeta_programas_suite();
    dialogos = velto::crear_dialogos_archivo();
    mostrar_bienvenida = !ruta;
    if (ruta) abrir_ruta(fs::path(std::move(*ruta)));
}

AppFormularios::~AppFormularios() = default;

void AppFormularios::fijar_estado(std::string texto, bool error) {
    estado = std::move(texto);
    estado_es_error = error;
}

velto::PaletaSuite AppFormularios::paleta() const { return velto::PaletaSuite::para_tema(config->tema); }

std::array<float, 4> AppFormularios::color_limpieza() const {
    // Colour channels go from 0-255 to 0-1, so 51 becomes 0.2; alpha is fixed at 1 whatever the
    // palette says.
    const velto::ColorRgba c = paleta().fondo_base;
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f, 1.0f};
}

// ---- jobs

bool AppFormularios::ranura_libre() {
    // When the slot has something to say about waiting, its text goes to the status line as an
    // error; the view is copied because estado owns its string.
    return trabajo.libre([this](std::string_view espera) { fijar_estado(std::string(espera), true); });
}

bool AppFormularios::atender_trabajo() {
    // The result is moved into instalar_resultado, which may take documents and tables out of it
    // without copying them.
    return trabajo.atender([this](ResultadoTrabajo resultado) { instalar_resultado(std::move(resultado)); },
                           [this](std::string_view aviso) { fijar_estado(std::string(aviso), true); });
}

// Replaces the whole document. The project goes in first because everything after it is derived
// from it, and nuevo_registro drops a fila_editando that would still point into the old table.
// ruta_actual and sin_guardar are left to the caller, since a form file and an external table need
// different values.
void AppFormularios::instalar_documento(planca::ProyectoVplc nuevo) {
    proyecto = std::move(nuevo);
    mostrar_bienvenida = false;
    campo_seleccionado = 0;
    texto_opciones = texto_opciones_de(proyecto.plantilla, 0);
    registros_cambiados();
    recalcular_auditoria();
    nuevo_registro();
}

// Installs the result by its kind. A failed result only changes the status line: the branch
// returns before touching the project, so the open document and the record being captured survive.
void AppFormularios::instalar_resultado(ResultadoTrabajo resultado) {
    if (auto* a = std::get_if<R::FormularioAbierto>(&resultado)) {
        if (!a->resultado) {
            fijar_estado(std::move(a->resultado.error()), true);
            return;
        }
        instalar_documento(std::move(*a->resultado));
        ruta_actual = a->ruta;
        sin_guardar = false;
        fijar_estado(fmt::format("Formulario cargado: {} ({} registros).", nombre_archivo_o(a->ruta, ""),
                                 proyecto.registros.filas.size()));
        // Runs after fijar_estado because estado itself is handed over, already holding the
        // loading message.
        config.registrar_reciente(a->ruta, estado);
    } else if (auto* t = std::get_if<R::TablaExterna>(&resultado)) {
        if (!t->resultado) {
            fijar_estado("No se pudo abrir archivo: " + t->resultado.error(), true);
            return;
        }
        // Counted before the table is moved into the new project, as the status message below
        // still needs the number.
        const std::size_t filas = t->resultado->filas.size();
        std::string nombre = tabro::raiz_nombre_unicode(t->ruta).value_or(std::string());
        // Covers both a path without a usable stem and one whose stem is empty.
        if (nombre.empty()) nombre = "Tabla Importada";
        instalar_documento(planca::ProyectoVplc::desde_tabla_externa(std::move(nombre), std::move(*t->resultado)));
        // A table opened is not a form document: Ctrl+S must not write over it.
        ruta_actual.reset();
        sin_guardar = true;
        fijar_estado(fmt::format("Formulario generado desde tabla externa ({} registros).", filas));
        config.registrar_reciente(t->ruta, estado);
    } else if (auto* c = std::get_if<R::RespuestasCsv>(&resultado)) {
        if (!c->resultado) {
            fijar_estado(std::move(c->resultado.error()), true);
            return;
        }
        // The names refer to the parts inside resultado, so moving documento out leaves resumen
        // usable for the messages. Unlike instalar_documento, this branch keeps the working
        // record, the row being edited and the current path: the import worked on a project handed
        // to it, not on a new document.
        auto& [documento, resumen] = *c->resultado;
        proyecto = std::move(documento);
        sin_guardar = true;
        mostrar_bienvenida = false;
        registros_cambiados();
        recalcular_auditoria();
        // The record in progress is kept, but it is checked again because the rows it is compared
        // with have changed.
        revalidar_registro_captura();
        // Rows that break a rule are imported all the same; the error style only draws the eye to
        // them.
        if (resumen.filas_con_errores > 0) {
            fijar_estado(
                fmt::format("CSV importado: {} fila(s) en {} columna(s) ({} con reglas por revisar).",
                            resumen.filas_importadas, resumen.columnas_coincidentes, resumen.filas_con_errores),
                true);
        } else {
            fijar_estado(fmt::format("CSV importado: {} fila(s) válidas agregadas ({} columna(s)).",
                                     resumen.filas_importadas, resumen.columnas_coincidentes));
        }
    } else if (auto* x = std::get_if<R::Exportacion>(&resultado)) {
        if (x->error) {
            fijar_estado("Error al exportar: " + *x->error, true);
        } else {
            fijar_estado(std::move(x->mensaje));
        }
    } else if (auto* en = std::get_if<R::Envio>(&resultado)) {
        if (en->error) {
            fijar_estado(std::move(*en->error), true);
        } else {
            fijar_estado(std::move(en->mensaje));
        }
    }
}

// ---- configuration: only the keys this window changed reach the shared file

void AppFormularios::alternar_tema() {
    config->tema = config->tema == velto::TemaSuite::Oscuro ? velto::TemaSuite::Claro : velto::TemaSuite::Oscuro;
    // A failed write keeps the new theme for this window and is not reported.
    (void)config.guardar();
}

void AppFormularios::abrir_ayuda() {
    // Only a failure reaches the status line; on success the previous message stays.
    if (auto r = velto::abrir_ayuda_centro_control_en(carpeta_programas, "planca"); !r) fijar_estado(r.error(), true);
}

void AppFormularios::lanzar_programa(std::string_view id_programa) {
    // The empty last argument means that no document goes along: the program just starts.
    if (auto r = velto::lanzar_modulo_en(carpeta_programas, id_programa, std::nullopt); !r) {
        fijar_estado(r.error(), true);
    }
}

// ---- working record

void AppFormularios::revalidar_registro_captura() {
    // Formulas come first so that the rules see the calculated values and not those of the
    // previous edit. While a stored row is being edited its index goes along; otherwise the flag
    // is false and the 0 is only a filler.
    proyecto.calcular_formulas(registro_actual);
    validacion_actual = proyecto.validar_registro(registro_actual, proyecto.registros, fila_editando.has_value(),
                                                  fila_editando.value_or(0));
}

// Builds a record without touching the window state, so desvincular_registro can use it as a mere
// baseline. A folio field for which no folio is proposed keeps its default value.
planca::Registro AppFormularios::registro_nuevo() const {
    planca::Registro r = proyecto.registro_por_defecto();
    const auto& campos = proyecto.plantilla.campos;
    for (std::size_t i = 0; i < campos.size() && i < r.size(); ++i) {
        if (campos[i].tipo != planca::TipoCampo::FolioCodigo) continue;
        if (auto folio = proyecto.siguiente_folio(i, proyecto.registros)) r[i] = std::move(*folio);
    }
    return r;
}

void AppFormularios::nuevo_registro() {
    // Cleared first because revalidar_registro_captura reads it; a leftover index would check the
    // new record as if it were that stored row.
    fila_editando.reset();
    registro_actual = registro_nuevo();
    // The baseline is taken before the formulas run. The difference this makes in calculated
    // fields does no harm, since registro_sin_guardar skips them.
    registro_inicial = registro_actual;
    mostrar_errores = false;
    revalidar_registro_captura();
}

// The caller gives a row of proyecto.registros, counted from 0; messages show it from 1, so row 4
// reads as #5. Errors are shown at once, because a stored row may already break rules.
void AppFormularios::editar_registro(std::size_t fila) {
    fila_editando = fila;
    registro_actual = proyecto.registro_desde_fila(proyecto.registros, fila);
    registro_inicial = registro_actual;
    mostrar_errores = true;
    revalidar_registro_captura();
    fijar_estado(fmt::format("Editando registro #{} en el formulario guiado.", fila + 1));
}

void AppFormularios::guardar_registro() {
    mostrar_errores = true;
    // The search texts of the stored rows stay valid when a row is appended (a column the
    // synchronisation adds is empty in every stored row).
    const bool indice_al_dia =
        version_indice_ == version_registros_ && indice_busqueda_.size() == proyecto.registros.filas.size();
    proyecto.sincronizar_columnas();
    // Announced before the write is tried: the synchronisation may have changed the table even if
    // the record is then refused.
    registros_cambiados();
    const bool editando = fila_editando.has_value();
    auto escrito = proyecto.guardar_registro(registro_actual, proyecto.registros, editando, fila_editando.value_or(0));
    // A refused record stays in the panel with its errors, and fila_editando is kept, so the user
    // can correct it and save again to the same row.
    if (!escrito) {
        validacion_actual = std::move(escrito.error());
        fijar_estado(fmt::format("Revisa {} campo(s) antes de guardar.", validacion_actual.errores.size()), true);
        return;
    }
    sin_guardar = true;
    registros_cambiados();
    // Saves rebuilding the search index for one appended row. With 5 rows indexed, the new row
    // must be number 5 to be pushed at the end. In any other case the versions stay different and
    // filas_visibles rebuilds the index.
    if (!editando && indice_al_dia && *escrito == indice_busqueda_.size()) {
        indice_busqueda_.push_back(texto_busqueda_fila(proyecto.registros, *escrito));
        version_indice_ = version_registros_;
    }
    // A new row passed every rule, its unique values included, so no stored row gains or
    // loses an error by it: the audit stands. An edited row may have been another row's
    // duplicate, so every row is audited again.
    if (editando) recalcular_auditoria();
    // Resets fila_editando, which is why the message below relies on the copy in editando.
    nuevo_registro();
    fijar_estado(editando ? fmt::format("Registro #{} actualizado correctamente.", *escrito + 1)
                          : fmt::format("Nuevo registro #{} guardado en la tabla.", *escrito + 1));
}

void AppFormularios::limpiar_registro() {
    nuevo_registro();
    fijar_estado("Formulario limpio para nuevo registro.");
}

// Turns the edited row into a draft: registro_actual keeps its values, folio included, and only
// the link to the row and the baseline change.
void AppFormularios::desvincular_registro() {
    fila_editando.reset();
    // A new record now: unsaved unless it holds what a new record starts with.
    registro_inicial = registro_nuevo();
    revalidar_registro_captura();
    fijar_estado("Registro desvinculado para guardarse como fila nueva.");
}

std::optional<std::string> AppFormularios::registro_sin_guardar() const {
    // An index past the end of the table is treated as a new record, so the message never names a
    // row that does not exist.
    const bool editando = fila_editando && *fila_editando < proyecto.registros.filas.size();
    const auto& campos = proyecto.plantilla.campos;
    // A record shorter than the field list reads as empty in the missing places.
    const auto valor = [](const planca::Registro& r, std::size_t i) -> std::string_view {
        return i < r.size() ? std::string_view(r[i]) : std::string_view();
    };
    for (std::size_t i = 0; i < campos.size(); ++i) {
        const planca::CampoFormulario& c = campos[i];
        // A pre-filled value changed counts as much as an empty field filled: a folio too.
        // A calculated field follows the others and takes no typing.
        const bool tecleado = planca::agrega_columna(c.tipo) && detalle::en_blanco(c.formula_calculo);
        if (!tecleado || valor(registro_actual, i) == valor(registro_inicial, i)) continue;
        if (editando) {
            return fmt::format("Los cambios del registro #{} que estás editando aún no están guardados en los registros.",
                               *fila_editando + 1);
        }
        return "El registro que estás capturando aún no está guardado en los registros.";
    }
    return std::nullopt;
}

// The record goes into the table before the file is written, so that the file includes it. The
// file is saved even when the record is refused.
void AppFormularios::guardar_trabajo() {
    if (registro_sin_guardar()) guardar_registro();
    guardar_formulario(false);
}

void AppFormularios::aplicar_solicitudes_registros(const SolicitudesRegistros& p) {
    if (p.fila_a_editar) editar_registro(*p.fila_a_editar);
    if (p.fila_a_duplicar) {
        const std::size_t i = *p.fila_a_duplicar;
        // Duplicating is editing followed by unlinking. Both steps set their own status, so the
        // message about the copy has to come last.
        editar_registro(i);
        desvincular_registro();
        fijar_estado(fmt::format("Registro #{} copiado como nuevo borrador.", i + 1));
    }
    if (p.fila_a_eliminar && *p.fila_a_eliminar < proyecto.registros.filas.size()) {
        const std::size_t i = *p.fila_a_eliminar;
        proyecto.registros.eliminar_fila(i);
        registros_cambiados();
        sin_guardar = true;
        // An empty fila_editando never equals i. If the edited row is the one deleted, the panel
        // starts a new record; if it lies further down, its index follows the shift: editing row 7
        // and deleting row 3 leaves 6.
        if (fila_editando == i) {
            nuevo_registro();
        } else if (fila_editando && *fila_editando > i) {
            --*fila_editando;
        }
        recalcular_auditoria();
        // Needed even if the working record was not touched, because the deleted row no longer
        // takes part in its check.
        revalidar_registro_captura();
        fijar_estado(fmt::format("Registro #{} eliminado.", i + 1));
    }
}

// Rebuilds the map from row to result. The version goes up even when the outcome is the same,
// which makes filas_visibles filter again.
void AppFormularios::recalcular_auditoria() {
    auditoria.clear();
    for (auto& [fila, resultado] : proyecto.auditar_registros(proyecto.registros)) {
        auditoria.emplace(fila, std::move(resultado));
    }
    ++version_auditoria_;
}

// Has to follow every change of proyecto.registros: the search index and the filtered rows are
// renewed only when this number moves.
void AppFormularios::registros_cambiados() { ++version_registros_; }

// Two caches in a chain: the lowercase text of each row, rebuilt when the table changes, and the
// rows that pass the filter, rebuilt when the key changes. An idle frame only compares versions
// and key. The returned reference shows new contents after a later call that filters again, so it
// should not be kept.
const std::vector<std::size_t>& AppFormularios::filas_visibles() {
    const tabro::TablaDatos& tabla = proyecto.registros;
    if (version_indice_ != version_registros_ || indice_busqueda_.size() != tabla.filas.size()) {
        indice_busqueda_.clear();
        indice_busqueda_.reserve(tabla.filas.size());
        for (std::size_t i = 0; i < tabla.filas.size(); ++i) indice_busqueda_.push_back(texto_busqueda_fila(tabla, i));
        version_indice_ = version_registros_;
        clave_filtro_ = {};
    }
    // The search is normalised before it enters the key, so typing a trailing space neither
    // changes the key nor filters again.
    ClaveFiltro clave{version_registros_, version_auditoria_, clave_busqueda(texto_busqueda), solo_con_errores};
    if (clave == clave_filtro_) return filas_filtradas_;
    filas_filtradas_.clear();
    for (std::size_t i = 0; i < indice_busqueda_.size(); ++i) {
        // The audit map holds row indices, so it must be recalculated whenever rows move;
        // otherwise this test would pick the wrong ones.
        if (clave.solo_con_errores && !auditoria.contains(i)) continue;
        if (!clave.busqueda.empty() && indice_busqueda_[i].find(clave.busqueda) == std::string::npos) continue;
        filas_filtradas_.push_back(i);
    }
    clave_filtro_ = std::move(clave);
    return filas_filtradas_;
}

}  // namespace planca_ui
