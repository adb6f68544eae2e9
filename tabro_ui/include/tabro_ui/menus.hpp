// What the sheet's small menus asked for in one frame: the ribbon's menus, the column
// menu's lists with the cell's "send to" submenu, and the quick-access bar's options. The
// owner of each menu carries its record out right after drawing, in field order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "tabro_core/acciones_rapidas.hpp"
#include "tabro_core/celda.hpp"
#include "tabro_core/tabla.hpp"
#include "tabro_ui/app.hpp"
#include "velto_servicios/config.hpp"
#include "velto_ui_common/ventana.hpp"

namespace tabro_ui {

// The ribbon's commands that carry no data: its buttons, its filter and column toolbar
// and the "Proyecto" menu's entries.
enum class ComandoCinta : std::uint8_t {
    AbrirCentroControl,
    Guardar,
    GuardarComo,
    LimpiarRecientes,
    Deshacer,
    Rehacer,
    QuitarVacias,
    QuitarDuplicados,
    DepurarFx,
    ConservarFiltradas,
    AgregarFila,
    AgregarColumna,
    Rellenar,  // the fill dialog on the selected column, else on the first
    EliminarColumna,
    EliminarFila,
    BuscarReemplazar,
    AlternarMultitabla,
    Atajos,
    PersonalizarAcciones,
};

// The ribbon: its command buttons, the control-centre pill, its "Proyecto", "Vista",
// "Preferencias" and data menus, its filter and column toolbar and its sheet selector.
struct SolicitudesCinta {
    // A tab card: the rest of the ribbon is drawn for the tab it chose.
    std::optional<tabro::PestanaActiva> pestana;
    std::optional<ComandoCinta> comando;  // a later one in the frame replaces it
    std::optional<VentanaDiccionario> diccionario;
    std::optional<velto::TipoModuloSuite> enviar_a;
    // The filter row: its text or its "Solo en" box edited in place, or "Limpiar".
    bool filtro_cambiado = false;
    bool limpiar_filtro = false;
    // "Preferencias": each is written to the configuration when it differs.
    std::optional<velto::TemaSuite> tema;
    std::optional<velto::Idioma> idioma;
    std::optional<velto::SeparadorPorDefecto> separador;
    std::optional<EtiquetaDialogo> exportar;  // the save dialog of a whole-table export
    std::optional<std::pair<std::size_t, bool>> ordenar;  // (column, descending)
    std::optional<std::size_t> renombrar_columna;
    bool configuracion_cambiada = false;  // a workspace panel was shown or hidden
    bool restablecer_espacio = false;
    bool ocultar_ventanas_flotantes = false;
    std::optional<float> zoom;  // before clamping
    std::optional<tabro::TransformacionTexto> transformacion_texto;  // on the selected column
    std::optional<std::pair<std::size_t, tabro::TipoColumna>> tipo_columna;
    bool cruce_de_seleccion = false;
    bool nueva_ventana_cruce = false;
    std::optional<std::string> hoja_excel;
    std::optional<AccionDocumento> accion_documento;
};

// The central sheet's column menu lists and the cell's "send to" submenu.
struct SolicitudesMenusHoja {
    std::optional<std::pair<std::size_t, tabro::TipoColumna>> tipo_columna;
    std::optional<std::pair<std::size_t, tabro::TransformacionTexto>> ajuste_texto;
    std::optional<std::string> enviar_a_suite;  // "vanta", "dossa", "rivel", "sulko" or "cotra"
};

// The quick-access bar with its options menu and the title-bar controls at its right end.
// Minimising and maximising are window commands the bar sends itself; the rest is carried
// out by AppHoja::aplicar_solicitudes_barra_rapida in field order.
struct SolicitudesBarraRapida {
    std::optional<tabro::AccionRapida> pulsada;  // a later click in the frame replaces it
    std::optional<tabro::AccionRapida> alternar;
    bool personalizar = false;
    bool abrir_atajos = false;
    bool ayuda = false;  // help through the control centre
    std::optional<velto::TemaSuite> tema_pedido;
    velto::AccionBotonVentana peticion_ventana = velto::AccionBotonVentana::Ninguna;
};

// Number of open floating windows the "Vista" menu counts: dictionary, formula engine,
// multi-table, find and replace and each open cross-tab window.
std::size_t contar_ventanas_flotantes(const AppHoja& app);

}  // namespace tabro_ui
