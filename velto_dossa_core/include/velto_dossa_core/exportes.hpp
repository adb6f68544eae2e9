// The compiled report as a web page, LaTeX source, Markdown and an Excel workbook, and the
// follow-up actions after an export (backup copy, e-mail draft). Every writer builds its
// whole output in memory and writes it with one atomic replacement.
#pragma once

#include "velto_dossa_core/compilador.hpp"

#include "tabro_core/texto.hpp"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dossa {

// ---- HTML ---------------------------------------------------------------------------------

// The logo is embedded only when the designer says its path was picked or confirmed by the
// user: a template opened from a file must not make the export read an arbitrary file.
struct OpcionesHtml {
    bool logo_confirmado = false;
};

inline constexpr std::size_t kMaxBytesLogo = 5u * 1024u * 1024u;

using tabro::escapar_html;
std::string fragmentos_a_html(std::span<const FragmentoTexto> fragmentos);
// Standard Base64 with padding and no line breaks.
std::string codificar_base64(std::string_view bytes);
// The media type of a logo file, by its extension and confirmed by its first bytes; none
// when they disagree or the type is not one a page can show.
std::optional<std::string_view> tipo_medio_logo(std::string_view extension, std::string_view primeros_bytes);
// "<img ...>" with the logo as a data URL, or empty (no path, unknown type, unreadable,
// empty or over 5 MiB).
std::string etiqueta_logo(std::string_view ruta_logo);
std::string generar_html_reporte(const ReporteCompilado& reporte, const OpcionesHtml& opciones = {});
std::expected<void, ErrorTabla> exportar_reporte_html(const std::filesystem::path& ruta, const ReporteCompilado& reporte,
                                                      const OpcionesHtml& opciones = {});

// ---- LaTeX --------------------------------------------------------------------------------

std::string generar_documento_latex(const ReporteCompilado& reporte);
std::expected<void, ErrorTabla> exportar_reporte_latex(const std::filesystem::path& ruta,
                                                       const ReporteCompilado& reporte);

// ---- Markdown -----------------------------------------------------------------------------

std::string generar_markdown_reporte(const ReporteCompilado& reporte);
std::expected<void, ErrorTabla> exportar_reporte_markdown(const std::filesystem::path& ruta,
                                                          const ReporteCompilado& reporte);

// ---- Excel --------------------------------------------------------------------------------

// Longest text a workbook cell holds, in characters.
inline constexpr std::size_t kMaxCaracteresCeldaXlsx = 32767;

std::string nombre_hoja_valido(std::string_view texto);
std::expected<void, ErrorTabla> exportar_reporte_xlsx(const std::filesystem::path& ruta, const ReporteCompilado& reporte,
                                                      const TablaDatos& tabla);

// ---- output actions -------------------------------------------------------------------------

inline constexpr std::string_view kCorreoDestinoPorDefecto = "reportes@velto.local";

struct ResultadoAccionSalida {
    std::vector<std::string> respaldos;
    std::vector<std::string> mensajes;
    std::optional<std::string> borrador_eml;
    friend bool operator==(const ResultadoAccionSalida&, const ResultadoAccionSalida&) = default;
};

ResultadoAccionSalida ejecutar_accion_salida(const std::filesystem::path& exportado, const ReporteCompilado& reporte,
                                             const AccionSalidaReporte& accion,
                                             std::string_view correo_por_defecto = kCorreoDestinoPorDefecto);

// Where the actions would write outside the export's own folder: the backup folder when the
// backup is on and the folder is not the export's. The designer shows it, and asks before
// the first export of a template opened from a file with the actions already switched on.
struct DestinoAccionSalida {
    std::optional<std::filesystem::path> carpeta_respaldo;
    bool fuera_de_carpeta_exportacion = false;
    friend bool operator==(const DestinoAccionSalida&, const DestinoAccionSalida&) = default;
};
DestinoAccionSalida destino_accion_salida(const std::filesystem::path& exportado, const AccionSalidaReporte& accion);
// The status-line text that names the destination folder, empty when nothing is written
// outside the export's folder.
std::string aviso_destino_accion_salida(const DestinoAccionSalida& destino);

// The status-line summary of what the actions did, in this order: "respaldo copiado (<n>)"
// naming the backup's folder, "borrador .eml generado", the warnings joined with "; "; the
// parts joined with " + ", empty when there is nothing to say.
std::string resumen_accion_salida(const ResultadoAccionSalida& resultado);

// E-mail header helpers, each safe for one header line.
// Control characters (CR and LF among them) removed, then trimmed.
std::string limpiar_cabecera_correo(std::string_view texto);
// ASCII text as it is; anything else as RFC 2047 "B" encoded words of at most 75 characters.
std::string codificar_asunto_correo(std::string_view texto);
// A plain "local@domain" address, with no spaces, angle brackets, commas or quotes.
bool es_direccion_correo(std::string_view texto);

}  // namespace dossa
