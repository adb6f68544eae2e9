// What the comparison window's views ask for in one frame. A view draws from the state and
// records here what the user asked; the window applies each record right after its view
// was drawn (AppComparador::aplicar_solicitudes_*), in the order the record lists its
// fields. The options, the search, the filter and the grid's scroll are edited in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include "cotra_ui/app.hpp"
#include "velto_servicios/modulos.hpp"
#include "velto_ui_common/ventana.hpp"

namespace cotra_ui {

// The plain commands of the top bar: its toolbar row and its title-bar controls.
enum class ComandoBarra : std::uint8_t {
    TablaBase,
    TablaComparada,
    Intercambiar,
    AbrirVctr,
    GuardarVctr,
    ExportarHtml,
    ExportarDiferencias,
    ExportarConciliada,
    ConciliadaATabro,
    EnBlanco,
    Ejemplo,
    AlternarTema,
    Ayuda,
};

// A program of the title bar's hand-off group: the differences go with it, or it only
// starts.
struct AccesoPrograma {
    velto::TipoModuloSuite modulo = velto::TipoModuloSuite::Marvo;
    bool con_diferencias = false;
};

// The hand-off group, the command, then the window buttons.
struct SolicitudesBarraSuperior {
    std::optional<AccesoPrograma> acceso;
    std::optional<ComandoBarra> comando;
    velto::AccionBotonVentana ventana = velto::AccionBotonVentana::Ninguna;
};

// The welcome screen's choice: a blank comparison, the open dialog, a recent file (a .vctr
// comparison, else a table for the base side) or the example.
struct SolicitudesBienvenida {
    bool en_blanco = false;
    bool abrir_dialogo = false;
    std::optional<std::filesystem::path> abrir;
    bool ejemplo = false;
};

// The side panel: a table's dialog, then the options edited in place: typed (at `tecleo_en`
// seconds, compared once typing pauses) or changed.
struct SolicitudesPanelLateral {
    std::optional<DialogoPendiente> dialogo;
    std::optional<double> tecleo_en;
    bool opciones_cambiadas = false;
};

// The results grid: the row clicked, then the row menu's choice.
struct SolicitudesResultados {
    std::optional<std::size_t> fila_clic;
    std::optional<AccionMenuFila> accion;
};

// The detail card: the reconciliation decision of a result row.
struct SolicitudesDetalle {
    std::optional<std::pair<std::size_t, cotra::DecisionConciliacion>> decision;
};

}  // namespace cotra_ui
