// What the forms window's views ask for in one frame. A view draws from the state and
// records here what the user asked; the window applies each record right after its view
// was drawn (AppFormularios::aplicar_solicitudes_*), in the order the record lists its
// fields. The property panel's record is with the designer's rules (disenador.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "planca_ui/app.hpp"
#include "planca_ui/disenador.hpp"
#include "velto_planca_core/modelo.hpp"
#include "velto_ui_common/ventana.hpp"

namespace planca_ui {

// The plain commands of the top panel: its title row and its toolbar.
enum class ComandoBarra : std::uint8_t {
    Ayuda,
    AlternarTema,
    IrACaptura,
    IrADisenador,
    EnBlanco,
    Plantillas,
    Abrir,
    ImportarCsv,
    Guardar,
    GuardarComo,
    ExportarTabla,
    ExportarHtml,
    AuditarRegistros,
};

// A program of the send-to bar: the table goes with it when it has a name to show, else the
// program only starts.
struct DestinoPrograma {
    std::string_view id;
    std::optional<std::string_view> nombre;
};

// The window buttons first, then the command or the send-to bar's program.
struct SolicitudesBarraSuperior {
    velto::AccionBotonVentana ventana = velto::AccionBotonVentana::Ninguna;
    std::optional<ComandoBarra> comando;
    std::optional<DestinoPrograma> enviar_a;
};

// The welcome screen's choice: a blank form, the open dialog, a recent file or a card's file,
// or the requisition template (a card without a file).
struct SolicitudesBienvenida {
    bool en_blanco = false;
    bool abrir_dialogo = false;
    std::optional<std::filesystem::path> abrir;
    bool requisicion = false;
};

// The gallery window: the template chosen, or the window closed.
struct SolicitudesPlantillas {
    std::optional<planca::PlantillaFormulario> plantilla;
    bool cerrar = false;
};

// The capture panel: the working record's values are edited in place; a changed value asks
// for the record to be checked again, then come the submit bar's buttons.
struct SolicitudesCaptura {
    bool revalidar = false;
    bool guardar = false;
    bool limpiar = false;
    bool desvincular = false;
};

// The records table and its menu, about rows of the records table.
struct SolicitudesRegistros {
    std::optional<std::size_t> fila_a_editar = std::nullopt;
    std::optional<std::size_t> fila_a_duplicar = std::nullopt;
    std::optional<std::size_t> fila_a_eliminar = std::nullopt;
};

// The designer's component palette: the row clicked.
struct SolicitudesPaletaComponentes {
    const ComponentePaleta* insertar = nullptr;
};

// The designer's canvas column: its toolbar and canvas edit the layout in place (`modificado`),
// "Modo Libre", "Auto-organizar", a button of the selected component, the card clicked, then a
// card menu's choice.
struct SolicitudesLienzoDisenador {
    bool modificado = false;
    bool modo_libre = false;
    bool auto_organizar = false;
    std::optional<AccionComponente> accion_seleccionado;
    std::optional<std::size_t> seleccionar;
    std::optional<AccionPendiente> accion_menu;
};

}  // namespace planca_ui
