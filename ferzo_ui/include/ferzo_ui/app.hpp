// The connector window's state (AppConector) and its actions: start-up, the job starters and
// the open-path routing, the poll that applies each job's result, the file dialogs, the
// profile files and the configuration keys this window writes. Actions draw nothing, so
// tests call them directly; the views in src/ui record requests that the state applies.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ferzo_ui/motores.hpp"
#include "ferzo_ui/trabajos.hpp"
#include "velto_ferzo_core/perfil.hpp"
#include "velto_servicios/config.hpp"
#include "velto_servicios/ranura_trabajo.hpp"
#include "velto_ui_common/cierre.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_ui_common/marco_programa.hpp"
#include "velto_ui_common/grid.hpp"
#include "velto_ui_common/splash.hpp"
#include "velto_ui_common/tema.hpp"

namespace velto {
struct ContextoVentana;
}

namespace ferzo_ui {

// The views' request records (solicitudes.hpp).
struct SolicitudesFilaTitulo;
struct SolicitudesFilaModos;
struct SolicitudesBienvenida;
struct SolicitudesVistaModo;
struct SolicitudesRenombrado;
struct SolicitudesPreguntaRenombrado;

inline constexpr std::string_view kEstadoInicial =
    "Listo. Abre un PDF, imagen escaneada (OCR), archivo estructurado o carpeta.";
inline constexpr std::string_view kSinTablaExportar = "Primero carga, extrae o consolida una tabla.";
inline constexpr std::string_view kSinTablaEnviar = "No hay tabla activa para enviar.";
inline constexpr velto::ColorRgba kAcentoFerzo = velto::color_modulo(velto::TipoModuloSuite::Ferzo);

// The file dialogs the window asks for; the tag comes back with the answer. An export's tag
// carries its format: ExportarBase + the format's value.
enum class DialogoPendiente : int {
    AbrirArchivo = 1,
    ElegirCarpeta,
    GuardarPerfil,
    CarpetaOcr,
    AbrirPdf,
    AbrirOcr,
    ExportarBase = 100
};

// What the preview grid keeps between frames: its scroll and column widths, the widths
// measured for the table it last showed, and the cell whose context menu is open.
struct VistaRejilla {
    velto::EstadoGrid grid;
    std::optional<velto::CeldaGrid> celda_menu;
    std::vector<float> anchos;
    // What the widths were measured for: the first cell's address, rows shown, headers.
    const void* medida_celda = nullptr;
    std::size_t medida_filas = 0;
    std::vector<std::string> medida_encabezados;
    float medida_maximo = 0.0f;
};

// A rename of more files than this asks first.
inline constexpr std::size_t kRenombradoSinPregunta = 5;
// The proposals a rename applies: those that change a name without conflict.
std::size_t propuestas_aplicables(const std::vector<ferzo::PropuestaRenombrado>& propuestas);
// The folder as it is, nothing pending: every proposal keeps its file's name.
void sin_cambios_pendientes(std::vector<ferzo::PropuestaRenombrado>& propuestas);
// A path the profile stores: made absolute against the working folder, so that the profile
// still finds it opened from elsewhere.
std::string ruta_para_perfil(const fs::path& ruta);

// The last component of the path when it is valid text, else `alternativa`.
std::string nombre_archivo_o(const fs::path& ruta, std::string_view alternativa);
// A percentage with no decimals, an exact half to the even neighbour.
long long porcentaje_redondeado(float valor);

// The send-to-program buttons of the title row, in drawing order (right to left).
struct DestinoEnvio {
    const char* id_programa;
    const char* etiqueta;
    velto::ColorRgba color;
};
inline constexpr std::array<DestinoEnvio, 4> kDestinosEnvio = {{
    {"velto_dossa", "Dossa", velto::color_modulo(velto::TipoModuloSuite::Dossa)},
    {"velto_rivel", "Rivel", velto::color_modulo(velto::TipoModuloSuite::Rivel)},
    {"velto_vanta", "Vanta", velto::color_modulo(velto::TipoModuloSuite::Vanta)},
    {"velto_tabro", "Velto Tabro", velto::color_modulo(velto::TipoModuloSuite::Tabro)},
}};
// "Cambiar a tema oscuro" in the light theme, "Cambiar a tema claro" in the dark one.
std::string_view ayuda_boton_tema(velto::TemaSuite tema);

class AppConector : public velto::PartesPrograma {
public:
    // `archivo_inicial`: the first command-line argument, opened as the user would open it.
    // `ruta_config`: where the user configuration lives (the suite's place when none).
    explicit AppConector(std::optional<std::string> archivo_inicial,
                         std::optional<fs::path> ruta_config = std::nullopt);
    ~AppConector();
    AppConector(const AppConector&) = delete;
    AppConector& operator=(const AppConector&) = delete;

    // ---- frame (the shell's order, with the parts below)
    void actualizar(velto::ContextoVentana& ventana);
    std::array<float, 4> color_limpieza() const;
    velto::PaletaSuite paleta() const;
    // Polls the job once and applies its result; true when the job ended in this call, with
    // or without a result.
    bool atender_trabajo() override;
    void aplicar_resultado(ResultadoTrabajo resultado);
    // Applies an answered file dialog.
    void atender_dialogos() override;
    // The window's close request: held with the question while the profile has unsaved
    // settings.
    void atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) override;
    velto::TemaSuite tema_programa() const override { return config->tema; }
    velto::SplashPrograma splash_programa() override;
    velto::ColorRgba color_carga() const override { return kAcentoFerzo; }
    const velto::EstadoCarga* carga_programa() const override { return trabajo.estado_carga(); }
    bool preguntando() const override {
        return cierre.preguntando() || reemplazo.preguntando() || renombrado_por_confirmar;
    }
    // The shortcuts unless a text field has the keyboard, the first that applies winning.
    void atender_teclado() override;
    void abrir_soltado(const fs::path& ruta) override { abrir_ruta(ruta); }
    void dibujar_programa(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) override;
    velto::DialogosArchivo* dialogos_programa() override { return dialogos.get(); }
    void preguntar_reemplazo(const velto::PaletaSuite& paleta) override;
    void tras_dialogos() override;

    // ---- the views' requests, each record applied right after its view was drawn
    void aplicar_solicitudes_fila_titulo(const SolicitudesFilaTitulo& solicitudes, velto::ContextoVentana& ventana);
    void aplicar_solicitudes_fila_modos(const SolicitudesFilaModos& solicitudes);
    void aplicar_solicitudes_bienvenida(const SolicitudesBienvenida& solicitudes);
    void aplicar_solicitudes_vista_modo(const SolicitudesVistaModo& solicitudes);
    void aplicar_solicitudes_renombrado(const SolicitudesRenombrado& solicitudes);
    void aplicar_solicitudes_pregunta_renombrado(const SolicitudesPreguntaRenombrado& solicitudes);

    // ---- starters and routing
    // A .vfrz profile, a folder or any other file; the path's bytes are kept as given.
    void abrir_ruta(const fs::path& ruta);
    void abrir_archivo(const fs::path& ruta);
    void extraer_pdf();
    // OCR of the current file; of a PDF, only `paginas` (from 1) when some are given.
    void ejecutar_ocr(std::vector<std::size_t> paginas = {});
    void escanear_carpeta(const fs::path& carpeta);
    void iniciar_consolidacion();
    void iniciar_renombrado();
    // "Aplicar renombrado": at once for a handful of files, after the question for more.
    void pedir_renombrado();
    // Asks for the folder first; the job starts with the answer.
    void iniciar_ocr_carpeta();
    void iniciar_ocr_carpeta_en(const fs::path& carpeta);
    // Asks for the destination first; the job starts with the answer.
    void exportar_tabla(ferzo::FormatoSalidaConector formato);
    void exportar_tabla_en(ferzo::FormatoSalidaConector formato, const fs::path& ruta);
    void enviar_tabla_a_modulo(std::string_view id_programa, std::string_view nombre);
    void cargar_demo_ocr();
    // The PDF options changed: extract again now, or, while a job runs, once the slot frees,
    // with the options of that moment (one pending extraction, never a refused one).
    void pedir_reextraccion_pdf();
    // An image or scanned PDF chosen in the OCR panel: the OCR mode and its run.
    void abrir_para_ocr(const fs::path& ruta);
    // The table rebuilt from the edited OCR text, at once.
    void reconstruir_tabla_desde_texto();
    // The rename proposals again from the listed files and the profile's options.
    void recalcular_renombrado();
    // The Tesseract path of the profile confirmed by the user, and the engines checked with it.
    void usar_ruta_tesseract();

    // ---- dialogs and profile files
    void dialogo_abrir_archivo();
    void dialogo_elegir_carpeta();
    void dialogo_abrir_pdf();
    void dialogo_abrir_ocr();
    // Over ruta_perfil without a dialog when it is set; else the save dialog asks.
    void guardar_perfil();
    void guardar_perfil_en(const fs::path& ruta);

    // The profile's settings (names, engine options, filters; not the mode or the paths,
    // which follow whatever is open) differ from the profile last opened or saved.
    bool perfil_modificado() const;
    // Opening another profile while this one has unsaved settings: the question's actions.
    velto::AccionesReemplazo<fs::path> acciones_reemplazo();

    // ---- title row
    void alternar_tema();
    void abrir_ayuda();

    // The OCR options a job runs with: the profile's, but a Tesseract program named by the
    // profile only once the user confirmed that path (a profile from a file does not choose
    // the program that runs).
    ferzo::OpcionesOcr opciones_ocr_trabajo() const;
    void confirmar_ruta_tesseract();

    // ---- state
    velto::EstadoSplash splash;
    velto::RanuraTrabajo<ResultadoTrabajo> trabajo;
    // The shared configuration: this window writes its `tema` and `archivos_recientes`.
    velto::SesionConfig config;
    std::string estado{kEstadoInicial};
    ferzo::PerfilVfrz perfil;
    // The profile as last opened or saved (the defaults at start): what unsaved changes are
    // measured against.
    ferzo::PerfilVfrz perfil_guardado;
    std::string texto_ocr;
    ferzo::EstadoMotoresOcr estado_motores_ocr;
    std::vector<ferzo::ArchivoCarpeta> archivos_carpeta;
    std::vector<ferzo::PropuestaRenombrado> propuestas_renombrado;
    ferzo::PreviaRenombrado previa_renombrado;  // of archivos_carpeta, prepared again when that changes
    std::vector<std::string> avisos_carpeta;
    std::optional<fs::path> ruta_perfil;
    std::optional<fs::path> ruta_archivo;
    std::optional<ferzo::ResultadoPdf> resultado_pdf;
    // The PDF whose last extraction found no text at all (a scan): the PDF view offers OCR.
    std::optional<fs::path> pdf_sin_texto;
    std::optional<ferzo::ResultadoOcr> resultado_ocr;
    std::optional<tabro::TablaDatos> tabla;
    std::optional<fs::path> carpeta;
    bool mostrar_bienvenida = true;
    bool pdf_ver_texto = false;
    bool ocr_ver_texto = false;
    bool carpetas_ver_renombrado = false;
    // The rename waits for the user's answer.
    bool renombrado_por_confirmar = false;
    // A rename was applied: the scan that follows shows the folder with nothing pending, and
    // the rename's failure, when it failed, stays on the status line.
    bool renombrado_recien_aplicado = false;
    std::optional<std::string> fallo_renombrado;
    velto::MarcoPrograma marco;
    // The Tesseract path the user confirmed in the OCR panel.
    std::optional<std::string> ruta_tesseract_confirmada;
    // The PDF whose extraction waits for the job slot.
    std::optional<fs::path> reextraccion_pdf_pendiente;
    VistaRejilla rejilla;

    std::unique_ptr<velto::DialogosArchivo> dialogos;
    // Where sibling programs are looked for (tests point it at a folder of their own).
    std::optional<fs::path> carpeta_programas;
    velto::CierreVentana cierre;
    // A profile to open once the question about the unsaved one is answered.
    velto::ReemplazoDocumento<fs::path> reemplazo;

private:
    // A starter's first step: false, with the status saying so, while a job runs.
    bool ranura_libre();
    void pedir_dialogo(velto::PeticionDialogo peticion, int etiqueta);
    void iniciar_abrir_perfil(const fs::path& ruta);
    void iniciar_conversion(const fs::path& ruta);
};

}  // namespace ferzo_ui
