// What the report designer's views ask for in one frame. A view draws from the state and
// records here what the user asked; the window applies each record right after its view
// was drawn (AppReportes::aplicar_solicitudes_*), in the order the record lists its fields.
// The template's fields and the wizard's answers are edited in place; an edit is recorded
// as `modificada` (the template marked changed, and compiled again where it shows).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "dossa_ui/app.hpp"
#include "dossa_ui/edicion.hpp"
#include "velto_servicios/modulos.hpp"
#include "velto_ui_common/ventana.hpp"

namespace dossa_ui {

// The plain commands of the top bar, the tool bar's rows and the preview sheet's menu.
enum class ComandoBarra : std::uint8_t {
    Abrir,
    Guardar,
    GuardarComo,
    ExportarPdf,
    ExportarHtml,
    ExportarExcel,
    ExportarMarkdown,
    ExportarLatex,
    ExportarPaquete,
    Recompilar,
    Ayuda,
    AlternarTema,
    DemoEjecutivo,
    Asistente,
    EditorVisual,
    ModoCodigo,
};

// The document commands, then the hand-off and the window buttons.
struct SolicitudesBarraSuperior {
    std::optional<ComandoBarra> comando;
    std::optional<velto::TipoModuloSuite> enviar_a;
    velto::AccionBotonVentana ventana = velto::AccionBotonVentana::Ninguna;
};

// The mode row (the wizard, the editor mode, a page orientation, a sheet of the workbook)
// and the export row.
struct SolicitudesBarraHerramientas {
    std::optional<ComandoBarra> comando;
    std::optional<dossa::OrientacionReporte> orientacion;
    std::optional<std::string> hoja;
};

// The start screen's choice: a new report, the open dialog, a recent file or a card's file,
// or the built-in example.
struct SolicitudesInicio {
    bool nuevo = false;
    bool abrir_dialogo = false;
    std::optional<std::filesystem::path> abrir;
    bool demo = false;
};

// The document panel, card by card: the identity (and the logo's dialog), the section list
// (an add button, the row clicked or sent to the inspector, the rows' one request), the
// output actions (edited without a new compilation, and the backup folder's dialog).
struct SolicitudesPanelDocumento {
    bool elegir_logo = false;
    bool identidad_modificada = false;
    std::optional<std::uint32_t> agregar_bloque;
    std::optional<std::string> seleccionar;
    bool editar_en_inspector = false;
    std::optional<AccionListaSecciones> accion_lista;
    bool salida_modificada = false;
    bool elegir_carpeta_respaldo = false;
};

// The inspector: the selected block deleted, or its edited working copy.
struct SolicitudesInspector {
    std::optional<std::string> eliminar;
    std::optional<dossa::BloqueReporte> editado;
};

// The code editor: "Importar de Visual", then an edit or a snippet.
struct SolicitudesEditorCodigo {
    bool importar_de_visual = false;
    bool modificada = false;
};

// The preview sheet's menu: a code of menu_contextual_hoja.
struct SolicitudesVistaPrevia {
    std::optional<std::uint8_t> comando_hoja;
};

// The wizard's last step.
struct SolicitudesAsistente {
    bool generar = false;
};

// The style window's edits of the template.
struct SolicitudesEstilo {
    bool modificada = false;
};

// The sheet picker: the sheet chosen, or the window closed.
struct SolicitudesSelectorHoja {
    std::optional<std::string> hoja;
    bool cerrar = false;
};

// The answer of the confirmation window: run the output actions of a template read from a
// file.
struct SolicitudesConfirmaciones {
    std::optional<bool> acciones_salida;
};

}  // namespace dossa_ui
