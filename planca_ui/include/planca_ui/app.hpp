// The forms window's state (AppFormularios) and its actions: start-up, the job slot and what
// each job's result installs, the document commands, the working record and the records
// panel's row actions. Actions draw nothing, so tests call them directly; the views in src/ui
// record requests that the state applies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "planca_ui/captura.hpp"
#include "planca_ui/disenador.hpp"
#include "planca_ui/trabajos.hpp"
#include "velto_planca_core/modelo.hpp"
#include "velto_servicios/config.hpp"
#include "velto_servicios/ranura_trabajo.hpp"
#include "velto_ui_common/cierre.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_ui_common/grid.hpp"
#include "velto_ui_common/marco_programa.hpp"
#include "velto_ui_common/splash.hpp"
#include "velto_ui_common/tema.hpp"

namespace velto {
struct ContextoVentana;
}

namespace planca_ui {

inline constexpr std::string_view kEstadoInicial =
    "Listo. Crea un formulario en blanco, abre un .vplc o elige una plantilla.";

// The file dialogs the window asks for; the tag comes back with the answer.
enum class DialogoPendiente : int { Abrir = 1, ImportarCsv, Guardar, ExportarTabla, ExportarHtml };

// The views' request records (solicitudes.hpp).
struct SolicitudesBarraSuperior;
struct SolicitudesBienvenida;
struct SolicitudesPlantillas;
struct SolicitudesCaptura;
struct SolicitudesRegistros;
struct SolicitudesPaletaComponentes;
struct SolicitudesLienzoDisenador;

// The last component of the path when it is valid text, else `alternativa`.
std::string nombre_archivo_o(const fs::path& ruta, std::string_view alternativa);

// What the records table keeps between frames: the grid's scroll and column widths, and the
// cell (table row, header index) whose menu is open.
struct VistaTablaRegistros {
    velto::EstadoGrid grid;
    std::optional<velto::CeldaGrid> celda_menu;
};

class AppFormularios : public velto::PartesPrograma {
public:
    // `ruta`: the first command-line argument, opened by its kind. `ruta_config`: where the
    // user configuration lives (the suite's place when none; tests give their own).
    explicit AppFormularios(std::optional<std::string> ruta, std::optional<fs::path> ruta_config = std::nullopt);
    ~AppFormularios();
    AppFormularios(const AppFormularios&) = delete;
    AppFormularios& operator=(const AppFormularios&) = delete;

    // ---- frame (the shell's order, with the parts below)
    void actualizar(velto::ContextoVentana& ventana);
    std::array<float, 4> color_limpieza() const;
    velto::PaletaSuite paleta() const;
    // Polls the job once and installs its result; true when the job ended in this call, with
    // or without a result.
    bool atender_trabajo() override;
    void instalar_resultado(ResultadoTrabajo resultado);
    // Applies an answered file dialog.
    void atender_dialogos() override;
    // The window's close, asked about while the document has unsaved changes.
    void atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) override;
    velto::TemaSuite tema_programa() const override { return config->tema; }
    velto::SplashPrograma splash_programa() override;
    velto::ColorRgba color_carga() const override;
    const velto::EstadoCarga* carga_programa() const override { return trabajo.estado_carga(); }
    bool preguntando() const override { return cierre.preguntando() || reemplazo.preguntando(); }
    // F1 unless a widget has the keyboard.
    void atender_teclado() override;
    void abrir_soltado(const fs::path& ruta) override { abrir_ruta(ruta); }
    void dibujar_programa(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) override;
    velto::DialogosArchivo* dialogos_programa() override { return dialogos.get(); }
    void preguntar_reemplazo(const velto::PaletaSuite& paleta) override;
    void tras_dialogos() override { atender_reemplazo_tras_guardar(); }

    // ---- the views' requests, each record applied right after its view was drawn
    void aplicar_solicitudes_barra_superior(const SolicitudesBarraSuperior& solicitudes,
                                            velto::ContextoVentana& ventana);
    void aplicar_solicitudes_bienvenida(const SolicitudesBienvenida& solicitudes);
    void aplicar_solicitudes_plantillas(const SolicitudesPlantillas& solicitudes);
    void aplicar_solicitudes_captura(const SolicitudesCaptura& solicitudes);
    void aplicar_solicitudes_paleta_componentes(const SolicitudesPaletaComponentes& solicitudes);
    void aplicar_solicitudes_lienzo_disenador(const SolicitudesLienzoDisenador& solicitudes);

    // ---- document commands
    void abrir_ruta(fs::path ruta);
    void abrir_dialogo();
    void aplicar_plantilla(planca::PlantillaFormulario plantilla);
    // "En blanco": the blank form, unmodified, in the designer.
    void formulario_en_blanco();
    // Without "save as" to the document's file when it has one; else the dialog asks.
    void guardar_formulario(bool como);
    void guardar_en(const fs::path& ruta);
    // Without `ruta` the dialog asks first (after the job refusal).
    void importar_respuestas_csv(std::optional<fs::path> ruta = std::nullopt);
    void exportar_tabla(std::optional<fs::path> ruta = std::nullopt);
    void exportar_html(std::optional<fs::path> ruta = std::nullopt);
    void enviar_a_programa(std::string_view id_programa, std::string_view nombre);
    void lanzar_programa(std::string_view id_programa);
    void auditar_registros();
    void ir_a_captura();
    void ir_a_disenador();
    void alternar_tema();
    void abrir_ayuda();

    // ---- replacing a modified document: what waits for the answer to the question (opening
    // a path, a template, the blank form are held while the document has unsaved changes)
    struct ReemplazoPendiente {
        std::variant<fs::path, planca::PlantillaFormulario> destino;
        bool en_blanco = false;
    };
    void responder_reemplazo(velto::RespuestaCambiosSinGuardar respuesta);
    void atender_reemplazo_tras_guardar();

    // ---- working record and records panel
    void nuevo_registro();
    void editar_registro(std::size_t fila);
    void guardar_registro();
    // "Limpiar / Nuevo".
    void limpiar_registro();
    // "Duplicar como nuevo": the record kept, no row edited.
    void desvincular_registro();
    // What the close question says of the working record while a value typed in it differs
    // from what the record held when it was loaded or prefilled (`registro_inicial`;
    // calculated fields aside); none while nothing changed.
    std::optional<std::string> registro_sin_guardar() const;
    // The form's changes or a typed working record: what a close or a replacement asks about.
    bool trabajo_sin_guardar() const { return sin_guardar || registro_sin_guardar().has_value(); }
    // Saves the working record to the records when it holds typed values, then the form.
    void guardar_trabajo();
    void revalidar_registro_captura();
    void aplicar_solicitudes_registros(const SolicitudesRegistros& solicitudes);
    // The rows the records panel lists; the lowered texts of the rows are kept between
    // frames until the records change.
    const std::vector<std::size_t>& filas_visibles();
    // Every change of the records table goes through here (the search cache follows it).
    void registros_cambiados();
    void recalcular_auditoria();

    // ---- designer
    // The selection rule of the canvases, the palette and the actions: the component, the
    // "Componente" tab and its options text.
    void seleccionar_componente(std::size_t indice);
    // Appends the palette row's component and selects it.
    void insertar_componente(const ComponentePaleta& fila);
    void duplicar_componente_seleccionado();
    // A card menu's or toolbar button's action on component `indice`; nothing when its
    // condition does not hold.
    void aplicar_accion_componente(AccionComponente accion, std::size_t indice);
    // "Modo Libre": the free canvas, with the components that have no place of their own on
    // it laid out as the grid lays them out.
    void pasar_a_modo_libre();
    // "Auto-organizar" of the free canvas.
    void auto_organizar_libre();
    // What the property panel's edits asked for, once it is drawn.
    void aplicar_solicitudes_propiedades(const SolicitudesPropiedades& solicitudes);

    // ---- state
    velto::EstadoSplash splash;
    std::optional<std::size_t> fila_editando;
    velto::RanuraTrabajo<ResultadoTrabajo> trabajo;
    // The shared configuration: its `tema` and `archivos_recientes` are the window's.
    velto::SesionConfig config;
    planca::ProyectoVplc proyecto;
    planca::Registro registro_actual;
    // The working record as it was loaded or prefilled: the row being edited, or a new
    // record's defaults and proposed folios. Kept field by field beside `registro_actual`.
    planca::Registro registro_inicial;
    planca::ResultadoValidacion validacion_actual;
    std::string texto_busqueda;
    std::string texto_opciones;
    std::string categoria_plantillas = "Todas";
    std::string estado{kEstadoInicial};
    bool estado_es_error = false;
    std::optional<fs::path> ruta_actual;
    MapaAuditoria auditoria;
    VistaTablaRegistros vista_registros;
    // The capture grid's rows as tall as they were last drawn: rows out of view keep them.
    std::vector<float> alturas_filas_captura;
    std::size_t campo_seleccionado = 0;
    std::size_t pagina_panel_diseno = 0;
    // A component just inserted or copied, which the designer's canvas scrolls into view once.
    std::optional<std::size_t> componente_a_mostrar;
    bool sin_guardar = false;
    bool modo_diseno = false;
    bool mostrar_errores = false;
    bool solo_con_errores = false;
    bool ventana_plantillas = false;
    bool modo_encuesta = false;
    bool ventana_separada = false;
    bool mostrar_bienvenida = true;
    velto::MarcoPrograma marco;

    std::unique_ptr<velto::DialogosArchivo> dialogos;
    // Where sibling programs are looked for (tests point it at a folder of their own).
    std::optional<fs::path> carpeta_programas;
    velto::CierreVentana cierre;
    velto::ReemplazoDocumento<ReemplazoPendiente> reemplazo;

private:
    velto::AccionesReemplazo<ReemplazoPendiente> acciones_reemplazo();
    void fijar_estado(std::string texto, bool error = false);
    // What a new record starts with: the defaults, each folio field's next folio.
    planca::Registro registro_nuevo() const;
    // After the component list changed: columns, working record, audit, modified mark.
    void tras_cambio_de_componentes();
    // A job command's first step: false, with the status saying so, while a job runs.
    bool ranura_libre();
    void pedir_dialogo(DialogoPendiente dialogo);
    // A new document in place of the current one, from a template, a file or a table.
    void instalar_documento(planca::ProyectoVplc nuevo);
    void reemplazar(ReemplazoPendiente r);
    void abrir_ruta_confirmada(fs::path ruta);
    void aplicar_plantilla_confirmada(planca::PlantillaFormulario plantilla, bool en_blanco);

    // The records panel's search: each row's lowered texts, rebuilt when the records change,
    // and the rows listed for the last key and switches.
    std::uint64_t version_registros_ = 0;
    std::uint64_t version_indice_ = ~std::uint64_t{0};
    std::uint64_t version_auditoria_ = 0;
    std::vector<std::string> indice_busqueda_;
    struct ClaveFiltro {
        std::uint64_t version = ~std::uint64_t{0};
        std::uint64_t version_auditoria = ~std::uint64_t{0};
        std::string busqueda;
        bool solo_con_errores = false;
        friend bool operator==(const ClaveFiltro&, const ClaveFiltro&) = default;
    };
    ClaveFiltro clave_filtro_;
    std::vector<std::size_t> filas_filtradas_;
};

}  // namespace planca_ui
