// Linked tables and joins of the sheet: linking a file or a snapshot, removing, renaming
// and swapping linked tables, appending one, the join and its application, the saved
// relations and the export of the join result.
#include <algorithm>
#include <utility>

#include "tabro_core/archivo.hpp"
#include "tabro_core/celda.hpp"
#include "tabro_core/csv.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_core/xlsx.hpp"
#include "tabro_engine/busquedas.hpp"
#include "tabro_ui/app.hpp"

namespace tabro_ui {

namespace {

// The engine's rule: the same alias after trimming and full lower-casing.
bool mismo_alias(std::string_view a, std::string_view b) { return tabro::normalizar_alias(a) == tabro::normalizar_alias(b); }

std::string contar_tabla(const TablaDatos& t) {
    return std::to_string(t.filas.size()) + " filas, " + std::to_string(t.columnas()) + " columnas";
}

}  // namespace

// Trims the wanted name, uses "Tabla" if nothing is left, and returns it unchanged when free.
// Otherwise it tries suffixes from 2 upwards: with "Ventas" and "Ventas_2" taken, the result is
// "Ventas_3". The list is finite, so the loop ends at a free number.
std::string alias_unico(std::span<const tabro::TablaEnlazada> tablas, std::string_view deseado) {
    std::string base(tabro::recortar(deseado));
    if (base.empty()) base = "Tabla";
    if (!tabro::alias_en_uso(tablas, base)) return base;
    for (std::size_t n = 2;; ++n) {
        std::string candidato = base + "_" + std::to_string(n);
        if (!tabro::alias_en_uso(tablas, candidato)) return candidato;
    }
}

// Formats at most maximo rows into display text, while filas_totales keeps the full row count. A
// table of 500 rows with maximo 20 gives 20 preview rows and a total of 500.
VistaPreviaCruce vista_previa_cruce(const TablaDatos& tabla, std::size_t maximo) {
    VistaPreviaCruce v;
    v.encabezados = tabla.encabezados;
    v.filas_totales = tabla.filas.size();
    const std::size_t n = std::min(maximo, tabla.filas.size());
    const std::size_t columnas = tabla.columnas();
    v.filas.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& fila = tabla.filas[i];
        // Row numbers shown to the user count from 1, so the row at index 0 is numbered 1.
        FilaVistaPrevia f{i + 1, {}};
        f.celdas.reserve(columnas);
        for (std::size_t c = 0; c < columnas; ++c) {
            // A row may hold fewer cells than the table has columns. The missing ones become empty
            // strings, so each preview row has exactly columnas cells and lines up with the
            // others.
            f.celdas.push_back(c < fila.size()
                                   ? tabro::formatear_celda_para_mostrar(fila[c], tabla.tipo_columna(c), tabla.simbolo_moneda)
                                   : std::string());
        }
        v.filas.push_back(std::move(f));
    }
    return v;
}

// Starts a background job that reads the file. The path, sheet and separator are captured by
// value, so the job works on its own copies and does not reach into the window's state.
void AppHoja::enlazar_tabla_archivo(const std::filesystem::path& ruta, std::optional<std::string> hoja) {
    const tabro::SeparadorPorDefecto separador = config->separador_por_defecto;
    const std::string nombre = tabro::nombre_archivo_unicode(ruta).value_or("tabla");
    trabajo.iniciar("Enlazando '" + nombre + "'", "Leyendo la tabla a enlazar...",
                             [ruta, hoja = std::move(hoja), separador](EmisorTrabajoHoja& e) {
                                 trabajo_cargar_enlazada(ruta, hoja, separador, e);
                             });
}

// Takes the outcome of a load. An error only changes the status message; a table is normalized,
// given an alias no other linked table uses, appended and made the right side of the join.
void AppHoja::instalar_tabla_enlazada(TablaEnlazadaCargada cargada) {
    if (auto* error = std::get_if<std::string>(&cargada.resultado)) {
        mensaje_estado = "Error al enlazar tabla: " + *error;
        return;
    }
    TablaDatos tabla = std::move(std::get<TablaDatos>(cargada.resultado));
    tabla.normalizar();
    std::string deseado;
    // The alias comes from the sheet name when one was given and is not blank, then from the file
    // name without extension, and finally from a fixed word.
    if (cargada.hoja && !tabro::recortar(*cargada.hoja).empty()) {
        deseado = std::string(tabro::recortar(*cargada.hoja));
    } else {
        deseado = tabro::raiz_nombre_unicode(cargada.ruta).value_or("TablaEnlazada");
    }
    std::string alias = alias_unico(cruces.tablas_enlazadas, deseado);
    // The message is built before the push_back below, which moves both the alias and the table
    // away.
    mensaje_estado = "Tabla '" + alias + "' enlazada (" + contar_tabla(tabla) + ").";
    cruces.tablas_enlazadas.push_back(
        tabro::TablaEnlazada{std::move(alias), tabro::ruta_como_texto(cargada.ruta), std::move(tabla)});
    // The new table was appended, so it sits at size - 1. Clearing cruce_sin_elegir as well lets
    // preparar_cruce go ahead with it.
    cruces.indice_tabla_derecha = cruces.tablas_enlazadas.size() - 1;
    cruces.cruce_sin_elegir = false;
    epilogo_tablas_enlazadas();
    cruces.ventana_multitabla_abierta = true;
}

// Links a copy of the active table as it is now. Later edits of the main table do not reach the
// copy, so the sheet can be joined with an earlier state of itself.
void AppHoja::agregar_instantanea_enlazada() {
    if (!tabla_activa) {
        mensaje_estado = "No hay tabla activa para enlazar.";
        return;
    }
    const std::string deseado =
        tabro::raiz_nombre_unicode(std::filesystem::path(tabla_activa->nombre_archivo)).value_or("Copia_Principal");
    std::string alias = alias_unico(cruces.tablas_enlazadas, deseado);
    mensaje_estado = "Instantánea '" + alias + "' agregada como tabla enlazada.";
    cruces.tablas_enlazadas.push_back(tabro::TablaEnlazada{std::move(alias), documento.ruta_datos_origen, *tabla_activa});
    cruces.indice_tabla_derecha = cruces.tablas_enlazadas.size() - 1;
    cruces.cruce_sin_elegir = false;
    epilogo_tablas_enlazadas();
}

// Removes the table together with the saved relations that name it on their right side; otherwise
// those would point at an alias that no longer exists.
void AppHoja::quitar_tabla_enlazada(std::size_t indice) {
    if (indice >= cruces.tablas_enlazadas.size()) return;
    // The alias is taken out before the erase destroys its entry, because the relation filter and
    // the final message still need it.
    const std::string alias = std::move(cruces.tablas_enlazadas[indice].alias);
    cruces.tablas_enlazadas.erase(cruces.tablas_enlazadas.begin() + static_cast<std::ptrdiff_t>(indice));
    std::erase_if(cruces.relaciones, [&](const tabro::RelacionTablas& r) { return mismo_alias(r.tabla_derecha, alias); });
    // When the list becomes empty the index is 0 and still out of range, so code that uses it has
    // to compare it with the list size first.
    if (cruces.indice_tabla_derecha >= cruces.tablas_enlazadas.size()) cruces.indice_tabla_derecha = 0;
    // A pending rename is held as a position in the list, and the erase shifts the positions after
    // the removed table.
    cruces.renombrar_alias_pendiente.reset();
    epilogo_tablas_enlazadas();
    mensaje_estado = "Tabla enlazada '" + alias + "' quitada.";
}

// Carries out the rename typed in texto_alias. The pending position is consumed first, so a blank
// name, an old position or a duplicate alias ends the request instead of leaving it to run again.
void AppHoja::renombrar_alias_tabla_enlazada() {
    const std::optional<std::size_t> pendiente = std::exchange(cruces.renombrar_alias_pendiente, std::nullopt);
    if (!pendiente) return;
    const std::string nuevo(tabro::recortar(cruces.texto_alias));
    if (*pendiente >= cruces.tablas_enlazadas.size() || nuevo.empty()) return;
    for (std::size_t i = 0; i < cruces.tablas_enlazadas.size(); ++i) {
        // The table being renamed is skipped, which allows a change of case only, such as "ventas"
        // to "Ventas". Against another table the same pair counts as a clash.
        if (i != *pendiente && mismo_alias(cruces.tablas_enlazadas[i].alias, nuevo)) {
            mensaje_estado = "Ya existe otra tabla enlazada con el alias '" + nuevo + "'.";
            return;
        }
    }
    std::string anterior = std::exchange(cruces.tablas_enlazadas[*pendiente].alias, nuevo);
    for (tabro::RelacionTablas& r : cruces.relaciones) {
        // Relations find their table by alias, so they must follow the rename; with the old one
        // cargar_relacion_guardada would report the table as absent.
        if (mismo_alias(r.tabla_derecha, anterior)) r.tabla_derecha = nuevo;
    }
    documento.cambios_sin_guardar = true;
    metricas_sucias = true;
    mensaje_estado = "Alias actualizado: '" + anterior + "' -> '" + nuevo + "'.";
}

// Exchanges the main table with a linked one by moving both, without copying cells. The former
// main table takes the list position of the one that leaves.
void AppHoja::intercambiar_tabla_principal(std::size_t indice) {
    if (!tabla_activa || indice >= cruces.tablas_enlazadas.size()) return;
    tabro::TablaEnlazada entrante = std::move(cruces.tablas_enlazadas[indice]);
    // The entry leaves the list before the new alias is chosen, so the alias it held does not
    // count as taken.
    cruces.tablas_enlazadas.erase(cruces.tablas_enlazadas.begin() + static_cast<std::ptrdiff_t>(indice));
    const std::string deseado =
        tabro::raiz_nombre_unicode(std::filesystem::path(tabla_activa->nombre_archivo)).value_or("Principal");
    // From here until the assignment below, tabla_activa holds a moved-from table. The wanted
    // alias was read from its file name beforehand for that reason.
    tabro::TablaEnlazada saliente{alias_unico(cruces.tablas_enlazadas, deseado), std::move(documento.ruta_datos_origen),
                                  std::move(*tabla_activa)};
    tabla_activa = std::move(entrante.tabla);
    documento.ruta_datos_origen = std::move(entrante.ruta_origen);
    cruces.tablas_enlazadas.insert(cruces.tablas_enlazadas.begin() + static_cast<std::ptrdiff_t>(indice), std::move(saliente));
    // The snapshots are of the former main table, now a linked one: undoing would install
    // it again and lose the table that just became the main one.
    vaciar_historial();
    tras_reemplazar_tabla();
    reiniciar_cruce();
    mensaje_estado = "Tabla principal intercambiada con '" + entrante.alias + "'.";
}

// Builds the combined table apart and replaces the active one only on success, so a failed append
// leaves the sheet and its undo history as they were. The other table stays linked.
void AppHoja::anexar_tabla_enlazada(std::size_t indice) {
    if (!tabla_activa || indice >= cruces.tablas_enlazadas.size()) {
        mensaje_estado = "Selecciona una tabla enlazada válida para anexar.";
        return;
    }
    const tabro::TablaEnlazada& otra = cruces.tablas_enlazadas[indice];
    auto resultado = tabro::anexar_tablas(*tabla_activa, otra.tabla, tabla_activa->nombre_archivo);
    if (!resultado) {
        mensaje_estado = "Error al anexar tabla: " + resultado.error().mensaje();
        return;
    }
    const std::size_t antes = tabla_activa->filas.size();
    // The history must receive the table before it is overwritten. The old row count is also taken
    // above, for a message such as "100 -> 150 filas".
    documento.historial.registrar(*tabla_activa);
    tabla_activa = std::move(*resultado);
    documento.cambios_sin_guardar = true;
    marcar_vistas_sucias();
    mensaje_estado = "Anexada '" + otra.alias + "': " + std::to_string(antes) + " -> " +
                     std::to_string(tabla_activa->filas.size()) + " filas.";
}

// Checks the current choices and turns them into join options. The previous result and error are
// cleared first, so no early return leaves an outdated join behind. An empty return without
// error_cruce means there is nothing to join yet; a table without columns sets the error.
std::optional<tabro::OpcionesUnion> AppHoja::preparar_cruce() {
    cruces.resultado_cruce.reset();
    cruces.error_cruce.reset();
    if (cruces.cruce_sin_elegir || !tabla_activa || cruces.indice_tabla_derecha >= cruces.tablas_enlazadas.size()) return std::nullopt;
    const TablaDatos& izquierda = *tabla_activa;
    const tabro::TablaEnlazada& derecha = cruces.tablas_enlazadas[cruces.indice_tabla_derecha];
    if (izquierda.columnas() == 0 || derecha.tabla.columnas() == 0) {
        cruces.error_cruce = "Una de las tablas no tiene columnas definidas.";
        return std::nullopt;
    }
    // Brings key columns left over from a wider table back into range: index 7 with 5 columns
    // becomes 4. The subtraction cannot wrap around, because tables with zero columns were turned
    // away above.
    cruces.columna_izquierda_cruce = std::min(cruces.columna_izquierda_cruce, izquierda.columnas() - 1);
    cruces.columna_derecha_cruce = std::min(cruces.columna_derecha_cruce, derecha.tabla.columnas() - 1);

    tabro::OpcionesUnion o;
    for (const std::size_t c : cruces.columnas_derecha_cruce) {
        // Indexes beyond the right table's columns are left out of the options, while the user's
        // selection itself is not altered.
        if (c < derecha.tabla.columnas()) o.columnas_derecha.push_back(c);
    }
    o.prefijo_derecha = cruces.prefijo_derecha;
    o.nombre_resultado = izquierda.nombre_archivo + " + " + derecha.alias;
    o.columna_izquierda = cruces.columna_izquierda_cruce;
    o.columna_derecha = cruces.columna_derecha_cruce;
    o.tipo_union = cruces.tipo_union_cruce;
    o.solo_primera_coincidencia = cruces.solo_primera_coincidencia;
    o.incluir_clave_derecha = cruces.incluir_clave_derecha;
    return o;
}

// Computes the join at once on the calling thread. Raising the generation makes
// instalar_cruce_calculado drop the result of a background join that started earlier.
void AppHoja::calcular_cruce() {
    cruces.cruce_desactualizado = false;
    ++generacion_cruce_;
    const std::optional<tabro::OpcionesUnion> opciones = preparar_cruce();
    if (!opciones) return;
    if (auto r = tabro::unir_tablas(*tabla_activa, cruces.tablas_enlazadas[cruces.indice_tabla_derecha].tabla, *opciones)) {
        cruces.resultado_cruce = std::move(*r);
    } else {
        cruces.error_cruce = r.error().mensaje();
    }
}

// Recomputes the join when it is out of date and the window is open. While another job runs it
// returns with the flag still set, so a later call picks the work up.
void AppHoja::refrescar_cruce() {
    if (!cruces.ventana_multitabla_abierta || !cruces.cruce_desactualizado || trabajo) return;
    const std::size_t filas = (tabla_activa ? tabla_activa->filas.size() : 0) +
                              (cruces.indice_tabla_derecha < cruces.tablas_enlazadas.size()
                                   ? cruces.tablas_enlazadas[cruces.indice_tabla_derecha].tabla.filas.size()
                                   : 0);
    // The rows of both tables together decide: below the limit the join is computed right here,
    // from the limit upwards it goes to a background job.
    if (filas < kFilasCruceEnSegundoPlano) {
        calcular_cruce();
        return;
    }
    // Cleared before the job starts, so that if the flag is set again meanwhile, the inputs
    // changed and the arriving result is discarded.
    cruces.cruce_desactualizado = false;
    ++generacion_cruce_;
    std::optional<tabro::OpcionesUnion> opciones = preparar_cruce();
    if (!opciones) return;
    // The job gets copies of both tables, so edits made while it runs do not touch what it reads.
    EntradaCruce entrada{generacion_cruce_, *tabla_activa, cruces.tablas_enlazadas[cruces.indice_tabla_derecha].tabla,
                         std::move(*opciones)};
    trabajo.iniciar("Cruzando tablas", "Preparando el cruce...",
                             [entrada = std::move(entrada)](EmisorTrabajoHoja& e) { trabajo_calcular_cruce(entrada, e); });
}

// Stores either the error or the result. preparar_cruce cleared both before the job was launched,
// so the two are not left set together.
void AppHoja::instalar_cruce_calculado(CruceCalculado calculado) {
    // A join asked for after this one started, or inputs changed meanwhile: the result
    // is of tables that are no longer there.
    if (calculado.generacion != generacion_cruce_ || cruces.cruce_desactualizado) return;
    if (auto* error = std::get_if<std::string>(&calculado.resultado)) {
        cruces.error_cruce = std::move(*error);
    } else {
        cruces.resultado_cruce = std::move(std::get<tabro::ResultadoUnion>(calculado.resultado));
    }
}

// Replaces the main table with the join result. An out-of-date join is computed first, so the
// table applied matches the current choices.
void AppHoja::aplicar_cruce_a_tabla_activa() {
    if (cruces.cruce_desactualizado) calcular_cruce();
    if (!cruces.resultado_cruce) {
        mensaje_estado = "No hay un cruce válido para aplicar.";
        return;
    }
    if (tabla_activa) documento.historial.registrar(*tabla_activa);
    // Copied rather than moved, because the message below still reads the row count from the
    // result.
    tabla_activa = cruces.resultado_cruce->tabla;
    // The marks were of the former rows; the next recalculation marks the moved formulas.
    errores_formula_celda.clear();
    tras_reemplazar_tabla();
    mensaje_estado = "Cruce aplicado: " + std::to_string(cruces.resultado_cruce->tabla.filas.size()) + " filas resultantes (" +
                     std::to_string(cruces.resultado_cruce->emparejadas) + " emparejadas).";
    // Joining the result again with the same choices would bring the same columns twice.
    reiniciar_cruce();
    // Set after the reset, it keeps preparar_cruce from producing options until a table is linked
    // or a saved relation is loaded.
    cruces.cruce_sin_elegir = true;
}

// Saves the current key pair by header text, not by position, under a name such as "[Id] =
// Clientes.[Codigo]".
void AppHoja::guardar_relacion() {
    if (!tabla_activa || cruces.indice_tabla_derecha >= cruces.tablas_enlazadas.size()) return;
    const tabro::TablaEnlazada& derecha = cruces.tablas_enlazadas[cruces.indice_tabla_derecha];
    // Both positions index the header lists just below, so they are checked against the present
    // tables first.
    if (cruces.columna_izquierda_cruce >= tabla_activa->columnas() || cruces.columna_derecha_cruce >= derecha.tabla.columnas()) return;
    tabro::RelacionTablas r;
    r.columna_izquierda = tabla_activa->encabezados[cruces.columna_izquierda_cruce];
    r.columna_derecha = derecha.tabla.encabezados[cruces.columna_derecha_cruce];
    r.nombre = "[" + r.columna_izquierda + "] = " + derecha.alias + ".[" + r.columna_derecha + "]";
    r.tabla_izquierda = std::string(tabro::alias_principal_por_defecto());
    r.tabla_derecha = derecha.alias;
    r.tipo_union = cruces.tipo_union_cruce;
    r.solo_primera_coincidencia = cruces.solo_primera_coincidencia;
    // A relation equal to a saved one is not added again, and the project is not marked as
    // changed.
    if (std::find(cruces.relaciones.begin(), cruces.relaciones.end(), r) != cruces.relaciones.end()) return;
    cruces.relaciones.push_back(std::move(r));
    documento.cambios_sin_guardar = true;
    mensaje_estado = "Relación con '" + derecha.alias + "' guardada en el proyecto.";
}

// Restores the join choices from a saved relation by looking up its alias and headers in the
// present tables. A key header that is not found leaves that side's column as it was.
void AppHoja::cargar_relacion_guardada(std::size_t indice) {
    if (indice >= cruces.relaciones.size()) return;
    const tabro::RelacionTablas& r = cruces.relaciones[indice];
    const auto it = std::find_if(cruces.tablas_enlazadas.begin(), cruces.tablas_enlazadas.end(),
                                 [&](const tabro::TablaEnlazada& t) { return mismo_alias(t.alias, r.tabla_derecha); });
    if (it == cruces.tablas_enlazadas.end()) {
        mensaje_estado = "La tabla enlazada '" + r.tabla_derecha + "' ya no está presente.";
        return;
    }
    cruces.indice_tabla_derecha = static_cast<std::size_t>(it - cruces.tablas_enlazadas.begin());
    cruces.solo_primera_coincidencia = r.solo_primera_coincidencia;
    cruces.tipo_union_cruce = r.tipo_union;
    // These positions were picked for whichever right table was chosen before.
    cruces.columnas_derecha_cruce.clear();
    if (tabla_activa) {
        if (auto c = tabla_activa->indice_columna(r.columna_izquierda)) cruces.columna_izquierda_cruce = *c;
    }
    if (auto c = it->tabla.indice_columna(r.columna_derecha)) cruces.columna_derecha_cruce = *c;
    cruces.cruce_sin_elegir = false;
    // Nothing is computed here; the flag makes the next refrescar_cruce or export do it.
    cruces.cruce_desactualizado = true;
}

// Writes the join result, computing it first if the choices changed since the last calculation.
void AppHoja::exportar_cruce_csv(const std::filesystem::path& ruta_pedida) {
    const std::filesystem::path ruta = tabro::con_extension_por_defecto(ruta_pedida, "csv");
    if (cruces.cruce_desactualizado) calcular_cruce();
    if (!cruces.resultado_cruce) {
        mensaje_estado = "No hay cruce calculado para exportar.";
        return;
    }
    if (auto r = tabro::exportar_tabla_csv_hoja(cruces.resultado_cruce->tabla, ruta); !r) {
        mensaje_estado = "Error al exportar cruce a CSV: " + r.error().mensaje();
        return;
    }
    mensaje_estado = "Cruce exportado a CSV (" + std::to_string(cruces.resultado_cruce->tabla.filas.size()) + " filas).";
}

void AppHoja::exportar_cruce_excel(const std::filesystem::path& ruta_pedida) {
    const std::filesystem::path ruta = tabro::con_extension_por_defecto(ruta_pedida, "xlsx");
    if (cruces.cruce_desactualizado) calcular_cruce();
    if (!cruces.resultado_cruce) {
        mensaje_estado = "No hay cruce calculado para exportar.";
        return;
    }
    // Starts out as success. A failure to build the workbook and a failure to write it both end up
    // here, so one message covers the two.
    std::expected<void, tabro::ErrorTabla> escrito;
    if (auto bytes = tabro::guardar_tabla_xlsx(cruces.resultado_cruce->tabla)) {
        escrito = tabro::escribir_archivo_atomico(ruta, *bytes);
    } else {
        escrito = std::unexpected(bytes.error());
    }
    if (!escrito) {
        mensaje_estado = "Error al exportar cruce a Excel: " + escrito.error().mensaje();
        return;
    }
    mensaje_estado = "Cruce exportado a Excel (" + std::to_string(cruces.resultado_cruce->tabla.filas.size()) + " filas).";
}

// Shared last step after linking, adding a snapshot or removing a table: the project counts as
// changed and the join as out of date. The picked columns are dropped because their positions
// belonged to the earlier choice of table.
void AppHoja::epilogo_tablas_enlazadas() {
    documento.cambios_sin_guardar = true;
    metricas_sucias = true;
    cruces.cruce_desactualizado = true;
    cruces.columnas_derecha_cruce.clear();
}

}  // namespace tabro_ui
