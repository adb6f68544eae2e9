// The template editor: the form that turns a file into a personal template (source file,
// name, category, thumbnail kind, description) and the window that holds it. The fields
// are edited in place; "Examinar...", "Guardar en Mis Plantillas" and "Cancelar" come back
// as requests, and the file picker's answer is applied with aplicar_archivo_origen.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "marvo_ui/estado_vistas.hpp"
#include "marvo_ui/plantillas.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_ui_common/tema.hpp"

namespace marvo {

// The categories offered, in order; the value stored is the text shown.
std::span<const std::string_view> categorias_nueva_plantilla();
// The thumbnail kinds offered: Tabla to Flujo, never DocumentoEnBlanco.
std::span<const MiniaturaPlantilla> miniaturas_ofrecidas();

// The form's rows inside a two-column table the caller has opened; `ingles`: the labels (and
// the categories and thumbnails shown) in English.
SolicitudesEditorPlantilla mostrar_campos_nueva_plantilla(std::string& ruta_origen, std::string& nombre,
                                                         std::string& categoria, std::string& descripcion,
                                                         MiniaturaPlantilla& miniatura, bool ingles = false);
// The source field and "Examinar..." in one row; true when "Examinar..." was pressed.
bool mostrar_fila_archivo_origen(std::string& ruta_origen, bool ingles = false);

// The file picker of "Examinar...".
velto::PeticionDialogo peticion_archivo_origen(bool ingles = false);
// The name a picked file suggests: its file name without the last extension (a name whose
// only dot is its first character stays whole), underscores as spaces; none when the name
// cannot be read as text.
std::optional<std::string> nombre_sugerido_archivo(const std::filesystem::path& archivo);
// The picker's answer: a blank name takes the file's suggested name, and the path becomes
// the picked path. A cancel (none) changes nothing.
void aplicar_archivo_origen(const std::optional<std::filesystem::path>& elegido, std::string& ruta_origen,
                            std::string& nombre);

// The save-as-template window (520 x 340) while `abierto`: the explanation line, the form
// and the two buttons. The window's own close button clears `abierto`.
SolicitudesEditorPlantilla mostrar_ventana_nueva_plantilla(EstadoNuevaPlantilla& estado,
                                                          const velto::PaletaSuite& paleta, bool ingles = false);

}  // namespace marvo
