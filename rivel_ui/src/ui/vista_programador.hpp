// Shared between the two files of the "Programador y Reportes" tab: the field sections of
// the task editor, and the small controls the tab hosts.
#pragma once

#include "ui/vistas.hpp"

namespace rivel_ui {

// The three field sections of the selected task (frequency and crontab, data and flow,
// report); edits raise `p.modificado`, the crontab buttons their requests.
void secciones_editor_tarea(AppFlujos& app, rivel::TareaProgramadaRivel& tarea, AppFlujos::PeticionesProgramador& p,
                            const velto::PaletaSuite& paleta);

// "Registrar en cron (crontab)": greyed and deaf for a manual task.
void boton_registrar_windows(const rivel::TareaProgramadaRivel& tarea, bool& registrar);
// "Ejecutar ahora y generar reporte" (filled with `relleno`, black strong text), then
// "Usar flujo y datos actuales".
void botones_ejecutar_tarea(bool& ejecutar, bool& usar_actual, velto::ColorRgba relleno);
// The e-mail draft check box and, while it is ticked, recipient and subject.
void opciones_borrador_eml(rivel::TareaProgramadaRivel& tarea, bool& modificado);

}  // namespace rivel_ui
