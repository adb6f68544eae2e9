// The file dialogs that the recipe builder and the multi-table window ask for: what each
// one filters and proposes. Their answers are carried out by atender_dialogos.
#include "tabro_ui/app.hpp"

namespace tabro_ui {

void AppHoja::pedir_dialogo_paneles(EtiquetaDialogo etiqueta) {
    using velto::TipoDialogo;
    const velto::FiltroArchivo receta{"Receta Velto Tabro", {"vrcp"}};
    switch (etiqueta) {
        case EtiquetaDialogo::GuardarReceta:
            pedir_dialogo({TipoDialogo::Guardar, "Guardar receta", {receta}, recetas.receta_en_edicion.nombre + ".vrcp", {}, 0},
                          etiqueta);
            break;
        case EtiquetaDialogo::CargarReceta:
            pedir_dialogo({TipoDialogo::Abrir, "Cargar receta", {receta}, {}, {}, 0}, etiqueta);
            break;
        case EtiquetaDialogo::EnlazarArchivo:
            pedir_dialogo(
                {TipoDialogo::Abrir, "Enlazar tabla", velto::filtros_de(tabro::DialogoDatos::TabroEnlazar), {}, {}, 0},
                etiqueta);
            break;
        case EtiquetaDialogo::ExportarCruceCsv:
            pedir_dialogo(
                {TipoDialogo::Guardar, "Exportar cruce", {{"Archivo CSV", {"csv"}}}, "cruce_multitabla.csv", {}, 0},
                etiqueta);
            break;
        case EtiquetaDialogo::ExportarCruceExcel:
            pedir_dialogo(
                {TipoDialogo::Guardar, "Exportar cruce", {{"Libro Excel", {"xlsx"}}}, "cruce_multitabla.xlsx", {}, 0},
                etiqueta);
            break;
        default:
            break;
    }
}

}  // namespace tabro_ui
