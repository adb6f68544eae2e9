// What the workbench's views ask for in one frame. A view draws from the state and records
// here what the user asked; the window applies each record right after its view was drawn
// (AppSulko::aplicar_solicitudes_*), in the order the record lists its fields. Texts,
// options and the selected tab are edited in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "sulko_ui/app.hpp"
#include "velto_servicios/modulos.hpp"
#include "velto_ui_common/ventana.hpp"

namespace sulko_ui {

// The plain commands of the title bar, the tab strip and the console.
enum class ComandoBarra : std::uint8_t {
    Nuevo,
    Abrir,
    Guardar,
    GuardarComo,
    CargarEjemplo,
    AlternarTema,
    Ayuda,
    RecargarConfiguracion,
    Importar,
    // The console's tab, then the script run.
    EjecutarSql,
    AbrirSql,
    GuardarSql,
    GuardarConsulta,
};

// The title bar: a command, the window buttons, a program of the suite launcher.
struct SolicitudesBarraSuperior {
    std::optional<ComandoBarra> comando;
    velto::AccionBotonVentana ventana = velto::AccionBotonVentana::Ninguna;
    std::optional<velto::TipoModuloSuite> lanzar;
};

// The tab strip's buttons after the tabs.
struct SolicitudesPestanas {
    std::optional<ComandoBarra> comando;
};

// A click in the schema list, applied once the list is drawn.
struct SolicitudesEsquema {
    std::optional<std::string> sql_a_ejecutar;
    std::optional<std::string> tabla_a_limpiar;
    std::optional<std::string> tabla_a_volcar;
    struct Envio {
        std::string tabla;
        std::string id_programa;
        std::string nombre_programa;
    };
    std::optional<Envio> envio;
    std::optional<std::pair<std::string, std::uint32_t>> exportacion;
    std::optional<std::string> tabla_a_eliminar;
};

// The side panel: "+ Importar", the schema list, the saved queries.
struct SolicitudesPanelLateral {
    bool importar = false;
    SolicitudesEsquema esquema;
    AccionConsulta consulta;
};

// The welcome screen's choice: a blank workspace, the open dialog, a recent file or the
// example.
struct SolicitudesBienvenida {
    bool nuevo = false;
    bool abrir_dialogo = false;
    std::optional<std::filesystem::path> abrir;
    bool ejemplo = false;
};

// The console: a template to insert, the script edited, then a button.
struct SolicitudesConsola {
    std::optional<std::string_view> plantilla;
    bool script_editado = false;
    std::optional<ComandoBarra> comando;
};

// The result area: its action row, then the filter a cell's menu chose.
struct SolicitudesResultado {
    bool guardar_tabla = false;
    bool limpiar = false;
    std::optional<std::uint32_t> exportar;
    std::optional<velto::TipoModuloSuite> enviar_a;
    std::optional<std::string> filtro;
};

// The "JSON / APIs Locales" tab: the HTTP connector (or the offline notice), then the JSON
// importer. The credential question answers true to send, false to cancel.
struct SolicitudesConector {
    bool recargar_configuracion = false;
    bool abrir_marvo = false;
    bool consultar_api = false;
    std::optional<bool> enviar_credencial;
    bool cargar_json = false;
    // "Autodetectar rutas" and "Previsualizar": the paths found again, then the preview.
    bool refrescar_rutas = false;
    bool json_editado = false;
    // A path or the clean-up switch changed: the preview again.
    bool actualizar_vista_previa = false;
    bool importar = false;
};

// The visual table builder: a column added or removed, then the statement used.
struct SolicitudesConstructor {
    bool agregar_columna = false;
    std::optional<std::size_t> quitar_columna;
    std::optional<std::string> crear_tabla;
    std::optional<std::string> copiar_a_consola;
};

}  // namespace sulko_ui
