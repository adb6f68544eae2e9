// What the control centre's views drawn from their own input keep and give back: for each
// view its input, the memory it keeps between frames and the requests it returns. The
// window holds these; the views themselves are declared beside their code in src/ui/.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "marvo_ui/clasificador_docs.hpp"
#include "marvo_ui/paquetes.hpp"
#include "marvo_ui/plantillas.hpp"
#include "marvo_ui/visor_docs.hpp"
#include "velto_servicios/red.hpp"
#include "velto_servicios/telemetria.hpp"

namespace marvo {

// ---- the template editor (editor_plantilla.hpp) -----------------------------------------

// The editor's fields, kept by the application for as long as it runs.
struct EstadoNuevaPlantilla {
    std::string ruta_origen;
    std::string nombre;
    std::string categoria = "Finanzas y Presupuestos";
    std::string descripcion;
    MiniaturaPlantilla miniatura = MiniaturaPlantilla::Tabla;
    bool abierto = false;
};

struct SolicitudesEditorPlantilla {
    bool examinar = false;  // open peticion_archivo_origen()
    bool guardar = false;
    bool cancelar = false;
};

// ---- the documentation viewer (visor.hpp) -----------------------------------------------

// What the viewer keeps between frames: the elements of the document it shows and their
// heights (estimated until drawn once).
struct EstadoVisorDocs {
    const char* datos = nullptr;
    std::size_t tamano = 0;
    CategoriaDocumento categoria = CategoriaDocumento::Guias;
    std::string id;
    std::vector<ElementoDoc> elementos;
    std::vector<float> alturas;
    // A table's column widths, measured when it is first drawn (empty for other elements).
    std::vector<std::vector<float>> anchos_tablas;
    // Elements drawn in the last frame (the rest were stepped over).
    std::size_t dibujados = 0;
    // Drops the classification: the next frame classifies the document again.
    void invalidar() { datos = nullptr; id.clear(); }
};

// ---- the packages section (vista_paquetes.hpp) ------------------------------------------

struct EntradaVistaPaquetes {
    bool ingles = false;
    bool funciones_red_activas = false;
    // The toolkit's clock in seconds (ImGui::GetTime()); the source search is kept this long.
    double ahora = 0.0;
    // What the source search asks of the process; none: the running process.
    const EntornoPaquetes* entorno = nullptr;
};

// The view's memory between frames: the source search and the executable count, kept until
// the source text changes, an action runs or a second passes, so a source on a slow or dead
// network mount is not searched sixty times a second.
struct EstadoVistaPaquetes {
    static constexpr double kVigencia = 1.0;
    bool valido = false;
    std::string texto_buscado;
    double instante = 0.0;
    FuentesPaquete fuentes;
    int ejecutables = 0;
    void invalidar() { valido = false; }
};

struct SolicitudesPaquetes {
    bool asistente = false;        // "Asistente ..." : abrir_asistente_modificacion
    bool refrescar = false;        // "Refrescar estado": EstadoPaquetes::refrescar
    bool elegir_carpeta = false;   // "Elegir carpeta...": peticion_carpeta_paquete
    bool aplicar = false;          // "Aplicar cambios ahora": aplicar_cambios_paquetes
    bool restablecer = false;      // "Restablecer": restablecer_seleccion
    bool marcar_completa = false;  // "Marcar Suite Completa": marcar_suite_completa
    bool alguna() const {
        return asistente || refrescar || elegir_carpeta || aplicar || restablecer || marcar_completa;
    }
};

// ---- the server tab (vista_servidor_lan.hpp) --------------------------------------------

struct EntradaServidorLan {
    bool funciones_red_activas = false;
    std::string_view servidor_red_url{};
    const velto::ResultadoCatalogoRed* catalogo = nullptr;  // none: not asked
    bool ingles = false;  // the labels in English
};

struct SolicitudesServidorLan {
    bool ir_configuracion = false;
    bool abrir_portal = false;
    bool actualizar_catalogo = false;
    std::optional<std::string> descargar;  // the package's download address
};

// What the view keeps between frames for the catalogue it shows: each row's shape, where
// each row starts below the list's top, and each shape's height (estimated until a row of
// that shape is drawn). Built again for a new catalogue, in containers of its size.
struct EstadoVistaServidorLan {
    const velto::PaqueteServidorLan* paquetes = nullptr;
    std::size_t cuantos = 0;
    std::vector<std::uint8_t> formas;
    std::vector<double> inicios;  // cuantos + 1: the last is the list's height
    std::array<float, 4> altos{};
    bool medido = false;  // the heights in `inicios` are the measured ones
    std::size_t dibujados = 0;  // rows drawn in the last frame
    // A new catalogue: the next frame builds its rows again.
    void invalidar() { paquetes = nullptr; }
};

// ---- the telemetry section (vista_telemetria.hpp) ---------------------------------------

struct EntradaVistaTelemetria {
    std::span<const velto::EventoTelemetria> eventos{};  // newest first
    std::string_view filtro_modulo{};
    bool funciones_red_activas = false;
    bool telemetria_red_activa = false;
    std::string_view servidor_red_url{};
    std::string_view ruta_log{};   // the local log's path as text
    std::size_t num_crashes = 0;
    const velto::ResultadoMensajeRed* ultimo_pulso = nullptr;  // none: no heartbeat yet
    const velto::ResultadoResumenRed* resumen_red = nullptr;   // none: not asked
    // "Limpiar historial" was pressed: the question before the log is deleted stands.
    bool preguntar_limpiar = false;
    bool ingles = false;  // the labels in English
};

struct SolicitudesTelemetria {
    std::optional<std::string> filtro_modulo;  // the combo's choice ("" for "Todos")
    std::optional<bool> telemetria_red;        // the check box's new value: save, say so
    bool ir_configuracion = false;
    bool actualizar_equipos = false;
    bool enviar_pulso = false;
    bool recargar = false;
    bool exportar_csv = false;
    bool limpiar_historial = false;  // "Limpiar historial": asks first
    bool abrir_crashes = false;
    std::optional<bool> respuesta_limpiar;  // the question's answer: delete the log, or keep it
};

}  // namespace marvo
