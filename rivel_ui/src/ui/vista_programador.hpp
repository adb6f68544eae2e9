// Shared by the scheduling views (the "Programador y Reportes" tab, the batch tab and the
// preview panel): the field sections of the task editor, the small controls the tab hosts,
// and the pieces of their label-and-editor grids.
#pragma once

#include "rivel_ui/lienzo.hpp"
#include "ui/vistas.hpp"

namespace rivel_ui {

// A new row of a two- or three-column grid: the label, then the cursor in the next column.
void fila_rejilla(const char* etiqueta);

// The three field sections of the selected task (frequency and crontab, data and flow,
// report); edits raise `p.modificado`, the crontab buttons their requests.
void secciones_editor_tarea(const AppFlujos& app, rivel::TareaProgramadaRivel& tarea, SolicitudesProgramador& p,
                            const velto::PaletaSuite& paleta);

// "Registrar en cron (crontab)": greyed and deaf for a manual task.
void boton_registrar_windows(const rivel::TareaProgramadaRivel& tarea, bool& registrar);
// "Ejecutar ahora y generar reporte" (filled with `relleno`, black strong text), then
// "Usar flujo y datos actuales".
void botones_ejecutar_tarea(bool& ejecutar, bool& usar_actual, velto::ColorRgba relleno);
// The run log of the task: the last run, and the buttons that open what it produced (and the
// e-mail draft of the last run started here) with the desktop's default program.
void bitacora_tarea(const AppFlujos& app, const rivel::TareaProgramadaRivel& tarea, SolicitudesProgramador& s,
                    const velto::PaletaSuite& paleta);
// The e-mail draft check box and, while it is ticked, recipient and subject.
void opciones_borrador_eml(rivel::TareaProgramadaRivel& tarea, bool& modificado);

}  // namespace rivel_ui
