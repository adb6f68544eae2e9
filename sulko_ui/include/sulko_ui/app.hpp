// The SQL workbench velto_sulko: the application state, the operations the views' requests
// call (free of drawing, so tests drive them directly) and the per-frame update.
#pragma once

#include "tabro_core/tabla.hpp"
#include "velto_sulko_core/proyecto_vslk.hpp"
#include "velto_sulko_core/sql_motor.hpp"
#include "velto_ui_common/carga.hpp"
#include "velto_servicios/config.hpp"
#include "velto_ui_common/cierre.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_ui_common/marco_programa.hpp"
#include "velto_ui_common/grid.hpp"
#include "velto_servicios/http.hpp"
#include "velto_servicios/ranura_trabajo.hpp"
#include "velto_ui_common/splash.hpp"
#include "velto_ui_common/tema.hpp"

#include "sulko_ui/trabajos.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velto {
struct ContextoVentana;
}

namespace sulko_ui {

using tabro::TablaDatos;
using tabro::ValorCelda;
// The fourteen colours of one frame, in the suite's slot order.
using PaletaSulko = velto::PaletaSuite;

inline constexpr std::string_view kNombrePrograma = "Velto Sulko";
inline constexpr std::string_view kNombreProgramaRed = "Velto Sulko+";
inline constexpr std::string_view kTemaAyuda = "sulko";
inline constexpr std::string_view kTextoEspera = "Espera a que termine la tarea en curso.";

struct RespuestaHttpMostrada {
    bool es_error = false;
    std::string texto;
};

struct ColumnaVisual {
    std::string nombre;
    std::uint32_t tipo = 0;  // 0..5: TEXT, REAL, INTEGER, MONEDA, FECHA, BOOLEAN
};

// The views' request records (solicitudes.hpp).
enum class ComandoBarra : std::uint8_t;
struct SolicitudesBarraSuperior;
struct SolicitudesPestanas;
struct SolicitudesEsquema;
struct SolicitudesPanelLateral;
struct SolicitudesBienvenida;
struct SolicitudesConsola;
struct SolicitudesResultado;
struct SolicitudesConector;
struct SolicitudesConstructor;

// What a click in the saved-query list asked for.
struct AccionConsulta {
    std::optional<std::string> sql_a_cargar;
    std::optional<std::size_t> posicion_a_eliminar;
};

// A file dialog whose answer is still to come, and what the answer is for.
enum class UsoDialogo : int { Abrir = 1, Importar, AbrirSql, GuardarSql, GuardarProyecto, Exportar, CargarJson };

// One read-only table view: what the toolkit does not keep by id (scroll, the cell whose
// menu is open).
struct VistaTablaDatos {
    velto::EstadoGrid grid;
    std::optional<velto::CeldaGrid> celda_menu;
};

// A replacement of the whole workspace (a blank one, the example, a `.vslk` file), held on
// the unsaved-changes question while the workspace has changes.
struct ReemplazoEspacio {
    enum class Tipo : std::uint8_t { Nuevo, Ejemplo, Abrir };
    Tipo tipo = Tipo::Nuevo;
    std::filesystem::path ruta;  // the file, for Abrir
    // What the question names: "... antes de <accion>?".
    std::string_view accion() const;
};

// The templates of the console, in button order.
struct PlantillaSql {
    std::string_view boton;
    std::string_view texto;
};
std::span<const PlantillaSql> plantillas_sql();

// One quoted identifier of the dialect: "x", else [x], else `x`; none when the name holds
// all three closing characters.
std::optional<std::string> citar_identificador_sql(std::string_view nombre);
// The number in shortest round-trip digits, never in exponent form; NaN, inf, -inf.
std::string numero_para_sql(double x);
// The URL without a user name or password before its host.
std::string url_sin_credenciales(std::string_view url);
// A header that carries credentials (Authorization, Cookie, API keys, tokens).
bool es_cabecera_credencial(std::string_view nombre);
// True for a plain-http URL whose host is not the loopback interface.
bool es_http_plano_remoto(std::string_view url);
// Nesting of arrays and objects deeper than `maximo` (strings skipped).
bool json_demasiado_profundo(std::string_view texto, std::size_t maximo);

// The text of a result cell: a number with its decimals (up to 15 significant digits), so
// ROUND(x, 4) shows its four decimals; money and percentages in their column's format;
// other values by the display rule. The exports keep the full value.
std::string texto_celda_resultado(const ValorCelda& valor, tabro::TipoColumna tipo, std::string_view simbolo_moneda);
// How a result cell of this kind of value is drawn: numbers, NULL and booleans in their
// palette colours, text in the default style.
velto::EstiloCeldaGrid estilo_celda_resultado(const ValorCelda& valor, const PaletaSulko& paleta);

// The CSV writer of the workbench: header, then every row cut or padded to the header's
// width, written atomically.
std::expected<void, tabro::ErrorTabla> exportar_tabla_csv(const TablaDatos& tabla, const std::filesystem::path& ruta);

inline constexpr float kAnchoLateralMinimo = 225.0f;
inline constexpr float kAnchoLateralMaximo = 400.0f;
inline constexpr std::size_t kMaxRespuestaJson = std::size_t{64} << 20;
inline constexpr std::size_t kMaxProfundidadJson = 128;

// The outcome line of a request whose worker ended without sending its result.
inline constexpr std::string_view kPeticionHttpSinResultado = "La petición HTTP finalizó de forma inesperada.";

class AppSulko : public velto::PartesPrograma {
public:
    // Loads the configuration and starts the first job (the document, or the console).
    explicit AppSulko(std::optional<std::filesystem::path> documento = std::nullopt,
                      std::unique_ptr<velto::DialogosArchivo> dialogos = nullptr);
    AppSulko(const AppSulko&) = delete;
    AppSulko& operator=(const AppSulko&) = delete;

    // ---- State
    velto::EstadoSplash splash;
    std::optional<RespuestaHttpMostrada> respuesta_http;
    // The running request, beside the job slot; a new request lets the earlier one go.
    velto::RanuraTrabajo<velto::ResultadoHttp> receptor_http{kPeticionHttpSinResultado};
    velto::RanuraTrabajo<ResultadoTrabajo> trabajo;
    // The shared user configuration: `config->tema` and so on.
    velto::SesionConfig config{velto::ruta_config_usuario()};
    std::string mensaje_estado;
    sulko::ProyectoVslk proyecto;
    std::string nombre_tabla_resultado = "resultado_consulta";
    std::string nombre_consulta = "Mi consulta";
    std::vector<std::string> rutas_json;
    std::string ruta_json;
    std::string nombre_tabla_json = "ordenes_api";
    std::string nombre_tabla_visual = "nueva_tabla_sql";
    std::vector<ColumnaVisual> columnas_visuales{{"ID", 0}, {"Concepto", 0}, {"Importe", 3}, {"Fecha", 4}};
    std::string url_api;
    std::string metodo_http = "GET";
    std::string cabecera_nombre;
    std::string cabecera_valor;
    std::string cuerpo_http = "{}";
    std::optional<std::filesystem::path> ruta_proyecto;
    std::optional<sulko::ResultadoScriptSql> resultado;
    // The error of the last run, which failed: the result panel shows it in place of a result.
    std::optional<std::string> error_sql;
    std::optional<TablaDatos> vista_previa_json;
    std::uint32_t timeout_segundos = 10;
    bool mostrar_bienvenida = true;
    bool cambios_sin_guardar = false;
    bool limpieza_automatica = true;
    bool peticion_http_en_curso = false;
    velto::MarcoPrograma marco;
    velto::CierreVentana cierre;
    velto::ReemplazoDocumento<ReemplazoEspacio> reemplazo;
    std::uint8_t pestana = 0;
    // A credential header to a remote plain-http host waits for the user's answer.
    bool confirmar_credencial_http = false;
    std::unique_ptr<velto::DialogosArchivo> dialogos;
    VistaTablaDatos vista_resultado;
    VistaTablaDatos vista_previa;
    // Width of the side panel, dragged by its right edge within [225, 400].
    float ancho_panel_lateral = 275.0f;
    // Where other suite programs live (none: beside this program).
    std::optional<std::filesystem::path> carpeta_programas;

    // ---- Frame (the shell's order, with the parts below)
    void update(velto::ContextoVentana& ventana);
    // The window's close, asked about while the workspace has unsaved changes.
    void atender_cierre(velto::ContextoVentana& ventana, const PaletaSulko& paleta) override;
    velto::TemaSuite tema_programa() const override { return config->tema; }
    velto::SplashPrograma splash_programa() override;
    velto::ColorRgba color_carga() const override;
    const velto::EstadoCarga* carga_programa() const override { return trabajo.estado_carga(); }
    bool sondeando() const override { return trabajo || receptor_http; }
    bool preguntando() const override {
        return cierre.preguntando() || reemplazo.preguntando() || confirmar_credencial_http;
    }
    // Ctrl+Enter wherever the focus is; F1 with no widget focused.
    void atender_teclado() override;
    void abrir_soltado(const std::filesystem::path& ruta) override { abrir_ruta(ruta); }
    // The HTTP step.
    void preparar_cuadro(velto::ContextoVentana& ventana) override;
    void dibujar_programa(velto::ContextoVentana& ventana, const PaletaSulko& paleta) override;
    velto::DialogosArchivo* dialogos_programa() override { return dialogos.get(); }
    // The unsaved-changes question held for a replacement of the workspace.
    void preguntar_reemplazo(const PaletaSulko& paleta) override;
    void tras_dialogos() override { reemplazo.atender_tras_guardar(acciones_reemplazo()); }

    // ---- The views' requests, each record applied right after its view was drawn
    void aplicar_comando_barra(ComandoBarra comando);
    void aplicar_solicitudes_barra_superior(const SolicitudesBarraSuperior& solicitudes,
                                            velto::ContextoVentana& ventana);
    void aplicar_solicitudes_pestanas(const SolicitudesPestanas& solicitudes);
    void aplicar_solicitudes_panel_lateral(const SolicitudesPanelLateral& solicitudes);
    void aplicar_solicitudes_bienvenida(const SolicitudesBienvenida& solicitudes);
    void aplicar_solicitudes_consola(const SolicitudesConsola& solicitudes);
    void aplicar_solicitudes_resultado(const SolicitudesResultado& solicitudes);
    void aplicar_solicitudes_conector(const SolicitudesConector& solicitudes);
    void aplicar_solicitudes_constructor(const SolicitudesConstructor& solicitudes);

    // ---- Workspace
    // Each replaces the workspace at once without unsaved changes; with them, the
    // replacement waits on the question (`reemplazo`).
    void nuevo_espacio();
    void cargar_ejemplo();
    // Any of the three replacements, at once or held; abrir_ruta sends a `.vslk` here.
    void reemplazar_espacio(ReemplazoEspacio r);
    // The question's answers: save (then replace), discard (replace) or keep the workspace.
    velto::AccionesReemplazo<ReemplazoEspacio> acciones_reemplazo();
    void recargar_configuracion();
    void alternar_tema();
    // The help centre in Velto Marvo, and another program of the suite; a failure is told
    // in the status line.
    void abrir_ayuda();
    void lanzar_programa(std::string_view id);
    // Writes back the keys of the configuration this window changed.
    void guardar_configuracion();

    // ---- Jobs
    void abrir_ruta(const std::filesystem::path& ruta);
    void dialogo_abrir();
    // The file dialogs of the import buttons, the console's script and the JSON importer.
    void dialogo_importar();
    void dialogo_abrir_sql();
    void dialogo_guardar_sql();
    void dialogo_cargar_json();
    void ejecutar_sql();
    // "Detener" of the overlay: the running job ends and what it made is dropped, so the
    // workspace stays as it was before the job.
    void detener_trabajo() override;
    void guardar_proyecto(bool como);
    void guardar_proyecto_en(const std::filesystem::path& ruta);
    void exportar_tabla(const TablaDatos& tabla, std::uint32_t formato);
    void exportar_tabla_en(const TablaDatos& tabla, std::uint32_t formato, const std::filesystem::path& ruta);
    void enviar_tabla(const TablaDatos& tabla, std::string id_programa, std::string nombre_programa);
    // Job step of the frame: true when a final message or the end of the worker arrived.
    bool atender_trabajo() override;
    void aplicar_resultado_trabajo(std::expected<sulko::ResultadoScriptSql, std::string> r);
    // Answers of the file dialogs.
    void atender_dialogos() override;

    // ---- Console
    void insertar_plantilla(std::string_view texto);
    void guardar_consulta();
    void guardar_script_en(const std::filesystem::path& ruta);
    void aplicar_accion_consulta(const AccionConsulta& accion);

    // ---- Schema
    void aplicar_solicitudes_esquema(const SolicitudesEsquema& solicitudes);

    // ---- Result
    std::optional<std::string> condicion_where(std::string_view columna, const ValorCelda& valor,
                                               std::string_view texto_mostrado) const;
    void aplicar_filtro_celda(std::string_view condicion);
    void guardar_resultado_como_tabla();
    void limpiar_resultado();

    // ---- Connector
    void consultar_api(bool confirmado = false);
    void atender_respuesta_http();
    // A request's outcome: the working JSON, the outcome line and the status line.
    void aplicar_respuesta_http(velto::ResultadoHttp m);
    void refrescar_rutas_json();
    void actualizar_vista_previa_json();
    void importar_json_como_tabla();

    // ---- Visual builder
    std::string generar_ddl_visual() const;
    void crear_tabla_visual(const std::string& ddl);
    void agregar_columna_visual();
    void quitar_columna_visual(std::size_t i);

    // The workspace's generation: changes whenever the workspace is replaced, so a job
    // that ran over an earlier workspace does not overwrite this one.
    std::uint64_t generacion() const noexcept { return generacion_; }

private:
    // The replacements themselves, once nothing unsaved stands in the way.
    void instalar_reemplazo(ReemplazoEspacio r);
    void instalar_espacio_nuevo();
    void instalar_ejemplo();
    void abrir_proyecto(const std::filesystem::path& ruta);
    void iniciar_trabajo(std::string titulo, std::string mensaje,
                       std::function<void(velto::EmisorTrabajo<ResultadoTrabajo>&)> cuerpo);
    void pedir_dialogo(velto::PeticionDialogo peticion, UsoDialogo uso);
    void aplicar(ResultadoTrabajo m);

    std::uint64_t generacion_ = 0;
    float ancho_lateral_al_arrastrar_ = 0.0f;
    std::optional<TablaDatos> tabla_para_exportar_;
    std::uint32_t formato_para_exportar_ = 0;
};

}  // namespace sulko_ui
