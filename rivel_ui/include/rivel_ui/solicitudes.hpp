// What the automation window's views ask for in one frame. A view draws from the state and
// records here what the user asked; the window applies each record right after its view
// was drawn (AppFlujos::aplicar_solicitudes_*), in the order the record lists its fields.
// The node canvas keeps its own record (lienzo.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "rivel_ui/app.hpp"
#include "rivel_ui/comandos_cromo.hpp"
#include "velto_rivel_core/modelo.hpp"
#include "velto_ui_common/ventana.hpp"

namespace rivel_ui {

// The plain commands of the title bar, the toolbar and the canvas's zoom bar.
enum class ComandoCromo : std::uint8_t {
    Abrir,
    Guardar,
    GuardarComo,
    ExportarReceta,
    ExportarCsv,
    ExportarExcel,
    EjecutarTodo,
    EjecutarHastaSeleccion,
    AutoOrganizar,
    ConectarEnCadena,
    // The selected node's links.
    Desconectar,
    CancelarConexion,
    DemoBasico,
    AlternarTema,
    Ayuda,
    Atajos,
    EnviarVanta,
    EnviarTabro,
    Ampliar,
    Alejar,
    Acercar,
    ZoomNormal,
    Encuadrar,
};

// The window buttons first, then the command.
struct SolicitudesBarraTitulo {
    velto::AccionBotonVentana ventana = velto::AccionBotonVentana::Ninguna;
    std::optional<ComandoCromo> comando;
};

// The flow's name is edited in place; the edit marks the flow after the bar.
struct SolicitudesBarraHerramientas {
    bool nombre_editado = false;
    std::optional<Pestana> pestana;
    std::optional<ComandoCromo> comando;
    // A sheet of the open workbook chosen in the picker.
    std::optional<std::string> hoja;
    std::optional<PanelLateral> panel;
};

struct SolicitudesBarraZoom {
    std::optional<ComandoCromo> comando;
};

// The welcome screen's choice: a blank flow, the open dialog, a recent file or a catalogue
// card, or one of the two examples.
struct SolicitudesBienvenida {
    bool en_blanco = false;
    bool abrir_dialogo = false;
    std::optional<std::filesystem::path> abrir;
    bool demo_basico = false;
    bool demo_ramas = false;
};

// The "Pasos" panel: the palette (its "Auto-conectar" box edits the flow in place), the
// linked tables, then the step sequence.
struct SolicitudesPanelPasos {
    bool flujo_editado = false;
    // A basic step (0 to 11) or an advanced block (0 to 7) of the palette.
    std::optional<std::size_t> agregar_paso;
    std::optional<std::size_t> agregar_bloque;
    bool conectar_automaticamente = false;
    bool demo_ramas = false;
    bool enlazar_tabla = false;
    std::optional<std::size_t> quitar_tabla;
    // A row of the sequence: selected, enabled or disabled, moved up (-1) or down (+1).
    std::optional<std::string> seleccionar;
    std::optional<std::string> alternar;
    std::optional<std::pair<std::string, int>> mover;
};

// The inspector's section of connections; only the first present, in field order, is
// applied to the node.
struct SolicitudesConexion {
    std::optional<std::size_t> conexion_a_eliminar;
    // Origin id, its port, and the node's input.
    std::optional<std::tuple<std::string, rivel::PuertoSalida, rivel::PuertoEntrada>> origen_solicitado;
    std::optional<rivel::PuertoSalida> puerto_elegido;
    bool desconectar_solicitado = false;
};

// The inspector: the flow summary (name and description edited in place, and its button),
// then what was asked about the selected node `nodo` (its action row, its connections, the
// hand-off to the laboratory and the edited working copy). After a deletion nothing else
// of the node is recorded.
struct SolicitudesInspector {
    bool flujo_editado = false;
    std::string nodo;
    bool ejecutar_hasta = false;
    bool desconectar = false;
    bool duplicar = false;
    bool eliminar = false;
    bool conectar_automaticamente = false;
    SolicitudesConexion conexion;
    std::optional<std::string> probar_en_laboratorio;
    std::optional<rivel::NodoRivel> nodo_editado;
};

struct SolicitudesPestanaScript {
    bool compilar = false;
    bool regenerar = false;
};

struct SolicitudesPestanaLaboratorio {
    bool evaluar = false;
    bool inyectar_columna = false;
    bool inyectar_filtro = false;
};

struct SolicitudesPestanaLotes {
    std::optional<DialogoProgramador> dialogo;
    bool procesar = false;
};

// The "Programador y Reportes" tab: the task list's buttons and cards, a folder or file
// dialog, a produced file to open, then the editor's requests about the selected task
// (edits made in place raise `modificado`; every change of the catalogue is saved at once).
struct SolicitudesProgramador {
    bool nueva = false;
    bool eliminar = false;
    std::optional<std::size_t> seleccionar = {};
    std::optional<DialogoProgramador> dialogo = {};
    std::optional<std::filesystem::path> abrir = {};
    bool modificado = false;
    bool usar_actual = false;
    bool ejecutar = false;
    bool registrar = false;
    bool quitar = false;
    bool consultar = false;
};

// The floating windows: a sheet chosen in the sheet picker, or the picker closed.
struct SolicitudesVentanas {
    std::optional<std::string> hoja;
    bool cerrar_selector = false;
};

}  // namespace rivel_ui
