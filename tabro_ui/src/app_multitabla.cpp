// The multi-table window's requests, carried out after the window in their fixed order:
// first those of the linked tables' section (the list is drawn whole before any of it
// changes), then the join builder's, the saved relations' and the lookup templates'.
#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include "tabro_ui/app.hpp"

namespace tabro_ui {

// Turns the requests recorded by the multi-table window into changes of the join state, the recipe
// being edited, the document and the formula tools. The entry is aplicar_solicitudes_multitabla,
// which tests the record's fields in a set order, so a later request works on what an earlier one
// left. The join settings are plain indices into tables that can be swapped or removed, which is
// why the helpers check them against the current list, and ajustar_cruce_a_tablas pulls them back
// into range.
void AppHoja::usar_en_cruce(std::size_t indice) {
    if (indice >= cruces.tablas_enlazadas.size()) return;
    cruces.indice_tabla_derecha = indice;
    // Column indices chosen for the previous right-hand table mean nothing in the new one, so the
    // key goes back to the first column and the list of columns is emptied.
    cruces.columna_derecha_cruce = 0;
    cruces.columnas_derecha_cruce.clear();
    cruces.cruce_sin_elegir = false;
    // The result is only marked here, not joined again; cruce_cambiado is the one that also
    // refreshes at once.
    cruces.cruce_desactualizado = true;
}

void AppHoja::empezar_renombrado_alias(std::size_t indice) {
    if (indice >= cruces.tablas_enlazadas.size()) return;
    cruces.renombrar_alias_pendiente = indice;
    cruces.texto_alias = cruces.tablas_enlazadas[indice].alias;
}

void AppHoja::ajustar_cruce_a_tablas() {
    // With zero columns, columnas() - 1 would wrap to the largest size_t and the min below would
    // let a bad index through.
    if (!tabla_activa || cruces.tablas_enlazadas.empty() || tabla_activa->columnas() == 0) return;
    if (cruces.indice_tabla_derecha >= cruces.tablas_enlazadas.size()) cruces.indice_tabla_derecha = 0;
    const TablaDatos& derecha = cruces.tablas_enlazadas[cruces.indice_tabla_derecha].tabla;
    if (derecha.columnas() == 0) return;
    cruces.columna_izquierda_cruce = std::min(cruces.columna_izquierda_cruce, tabla_activa->columnas() - 1);
    // A stored column 5 becomes 2 when the table has three columns.
    cruces.columna_derecha_cruce = std::min(cruces.columna_derecha_cruce, derecha.columnas() - 1);
}

void AppHoja::cruce_cambiado() {
    cruces.cruce_sin_elegir = false;
    cruces.cruce_desactualizado = true;
    refrescar_cruce();
}

void AppHoja::aplicar_solicitudes_multitabla(SolicitudesMultitabla s) {
    if (s.alternar_pantalla_completa) cruces.multitabla_pantalla_completa = !cruces.multitabla_pantalla_completa;
    if (s.fija) cruces.multitabla_estaba_fija = *s.fija;
    if (s.cerrar) cruces.ventana_multitabla_abierta = false;
    if (s.enlazar_archivo) pedir_dialogo_paneles(EtiquetaDialogo::EnlazarArchivo);
    // The sheet name is moved out only when a workbook path is known; without one the request is
    // dropped.
    if (s.enlazar_hoja && documento.ruta_libro_excel) enlazar_tabla_archivo(*documento.ruta_libro_excel, std::move(*s.enlazar_hoja));
    if (s.clonar_tabla) agregar_instantanea_enlazada();
    if (s.renombrar_alias) empezar_renombrado_alias(*s.renombrar_alias);
    if (s.cancelar_alias) cruces.renombrar_alias_pendiente.reset();
    if (s.guardar_alias) renombrar_alias_tabla_enlazada();
    if (s.usar_en_cruce) usar_en_cruce(*s.usar_en_cruce);
    if (s.anexar) anexar_tabla_enlazada(*s.anexar);
    // The step stores the alias text, not the index, and it sees a rename made earlier in this
    // same record.
    if (s.paso_anexar && *s.paso_anexar < cruces.tablas_enlazadas.size()) {
        const std::string& alias = cruces.tablas_enlazadas[*s.paso_anexar].alias;
        recetas.receta_en_edicion.pasos.push_back(tabro::PasoReceta{tabro::PasoReceta::AnexarTabla{alias}});
        mensaje_estado = "Paso AnexarTabla('" + alias + "') agregado a la receta.";
    }
    // The swap and the removal come after the requests above that use indices, since a removal
    // shifts the entries behind it.
    if (s.hacer_principal) intercambiar_tabla_principal(*s.hacer_principal);
    if (s.quitar) quitar_tabla_enlazada(*s.quitar);

    // The join builder: a changed setting is joined again before the actions use the result.
    if (s.tipo_union) cruces.tipo_union_cruce = *s.tipo_union;
    if (s.columna_izquierda) cruces.columna_izquierda_cruce = *s.columna_izquierda;
    if (s.columna_derecha) cruces.columna_derecha_cruce = *s.columna_derecha;
    if (s.columnas_derecha) cruces.columnas_derecha_cruce = std::move(*s.columnas_derecha);
    // The new settings are already stored at this point, so one refresh covers them all.
    if (s.cruce_cambiado) cruce_cambiado();
    if (s.aplicar_cruce) aplicar_cruce_a_tabla_activa();
    if (s.guardar_relacion) guardar_relacion();
    if (s.paso_cruce) {
        // get_if gives null for another kind of step, and the alias is copied now because the
        // push_back below moves the step away.
        const auto* union_ = std::get_if<tabro::PasoReceta::UnirTabla>(&s.paso_cruce->paso);
        const std::string alias = union_ != nullptr ? union_->alias_tabla_derecha : std::string();
        recetas.receta_en_edicion.pasos.push_back(std::move(*s.paso_cruce));
        mensaje_estado = "Paso UnirTabla con '" + alias + "' añadido a la receta.";
    }
    if (s.exportar_cruce) pedir_dialogo_paneles(*s.exportar_cruce);

    // The saved relations: the load first, then the removal.
    if (s.cargar_relacion) cargar_relacion_guardada(*s.cargar_relacion);
    // Relations are part of the saved project, so removing one leaves unsaved changes.
    if (s.quitar_relacion && *s.quitar_relacion < cruces.relaciones.size()) {
        cruces.relaciones.erase(cruces.relaciones.begin() + static_cast<std::ptrdiff_t>(*s.quitar_relacion));
        documento.cambios_sin_guardar = true;
    }

    if (s.plantilla) {
        herramientas_formula.formula_columna_calculada = std::move(s.plantilla->formula);
        herramientas_formula.ventana_motor_formulas_abierta = true;
        mensaje_estado = "Plantilla " + std::string(s.plantilla->funcion) + " cargada en el editor de fórmulas.";
    }
    if (s.abrir_motor_formulas) herramientas_formula.ventana_motor_formulas_abierta = true;
}

}  // namespace tabro_ui
