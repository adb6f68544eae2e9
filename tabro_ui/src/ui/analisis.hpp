// The sheet's analysis and formula tools: the column profile beside the grid, the
// statistics tab with its quick charts, the cross-tab windows, the formula dictionary with
// its step debugger, the formula-engine window, the calculated-column editor and the
// signature hint under formula edits. The figures each view shows are computed by the plain
// functions below, so tests read exactly what is drawn.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "tabro_core/perfil.hpp"
#include "tabro_engine/catalogo.hpp"
#include "tabro_engine/depurador.hpp"
#include "tabro_ui/app.hpp"
#include "velto_ui_common/tema.hpp"

namespace tabro_ui {

// ---- Numbers as the panels write them
// Fixed point with one decimal ("12.5").
std::string decimal_uno(double x);
// 100 without rows, else the share of rows that are not empty.
double completitud_perfil(const tabro::PerfilColumna& perfil);

// ---- Column profile side panel (data tab)
// The data tab's work area: the central sheet and, when shown, the profile panel on its right.
void mostrar_area_datos(AppHoja& app, const velto::PaletaSuite& paleta);
// The panel's text lines from "Total filas" to the last frequent value, in order; section
// titles are lines of their own.
std::vector<std::string> lineas_perfil_columna(const tabro::PerfilColumna& perfil);

// ---- Statistics panel
// The panel, with what it asked for.
SolicitudesEstadisticas mostrar_panel_estadisticas(AppHoja& app, const velto::PaletaSuite& paleta);
// Lays the visible blocks out: the first as one wrapping row, each later one in a framed
// group, 10 points of space after each; `dibujar` draws a block's content.
void mostrar_bloques_analisis(const tabro::ConfigAnalisis& config,
                              const std::function<void(BloqueAnalisis)>& dibujar);
struct TarjetaKpi {
    std::string titulo;
    std::string valor;
    float tam_valor = 24.0f;
    velto::ColorRgba color_valor;
    std::string detalle;
    velto::ColorRgba color_detalle;
};
std::array<TarjetaKpi, 4> tarjetas_kpi(const tabro::PerfilColumna& perfil, std::string_view simbolo_moneda,
                                       const velto::PaletaSuite& paleta);

// One part of the composition bar: its label with count and share, its colour, and its span
// over the bar as fractions (absent for a part with no cells or a table without rows).
struct ParteComposicion {
    std::string etiqueta;
    velto::ColorRgba color;
    std::optional<std::pair<double, double>> tramo;
};
std::array<ParteComposicion, 4> composicion_perfil(const tabro::PerfilColumna& perfil,
                                                    const velto::PaletaSuite& paleta);

struct FilaFrecuente {
    std::string valor;
    std::string detalle;   // "<n> (<p>%)"
    double fraccion = 0;   // of the bar, against the largest count
};
std::vector<FilaFrecuente> filas_frecuentes(const tabro::PerfilColumna& perfil);

// The analysis-by-type card: its title, then its lines (a row of labels is one line with
// the labels joined by " | ").
std::vector<std::string> textos_analisis_tipo(const tabro::PerfilColumna& perfil, std::string_view simbolo_moneda,
                                              bool mostrar_percentiles);

// Bars of the quick charts: names (shown under each bar) and heights.
struct BarrasGrafica {
    std::vector<std::string> nombres;
    std::vector<double> alturas;
};
BarrasGrafica barras_histograma(const tabro::PerfilColumna& perfil);
BarrasGrafica barras_frecuentes(const tabro::PerfilColumna& perfil);
// "Mostrando <n> de <total> puntos numéricos válidos."
std::string texto_muestreo_grafica(std::size_t dibujados, std::size_t total);
// "Histograma", "Top Frecuencias", "Línea (Serie)", "Dispersión (X vs Y)".
const char* nombre_tipo_grafica(std::uint8_t tipo);

// ---- Cross-tab windows
// Drawn once per frame by the update; closed windows are removed afterwards.
void mostrar_ventanas_cruce(AppHoja& app, const velto::PaletaSuite& paleta);
// "<n> grupos • Total general (<operación>): <total>"
std::string linea_resumen_cruce(const tabro::ResultadoCruce& resultado);
// The third column's title: "Conteo" or "<operación> (<columna>)".
std::string titulo_valor_cruce(const tabro::ResultadoCruce& resultado);
// The pivot table's rows as drawn: group, row count, value with two decimals.
std::vector<std::array<std::string, 3>> filas_tabla_cruce(const tabro::ResultadoCruce& resultado);
// The bar chart: the first 15 rows of the result.
inline constexpr std::size_t kMaxBarrasCruce = 15;
BarrasGrafica barras_cruce(const tabro::ResultadoCruce& resultado);
// The selection summary's lines.
std::vector<std::string> lineas_resumen_seleccion(const tabro::ResumenSeleccion& resumen);

// ---- Floating windows
struct GeometriaFlotante {
    ImVec2 tam_defecto;
    ImVec2 tam_minimo;
    ImVec2 tam_maximo;
    ImVec2 pos_defecto;
};
// The windows that float over an area (origin, size): the default size is the area less
// (32, 48) clamped between the window's minimum and maximum default sizes, centred, at
// least 16 points from the left and 24 from the top.
GeometriaFlotante geometria_flotante(ImVec2 origen, ImVec2 area, ImVec2 minimo, ImVec2 maximo_defecto);
// The same rule with the dictionary's bounds (560 x 400 to 920 x 620).
GeometriaFlotante geometria_diccionario(ImVec2 origen, ImVec2 area);
inline const ImVec2 kMinMotorFormulas{400.0f, 320.0f};
inline const ImVec2 kMaxMotorFormulas{600.0f, 460.0f};
inline const ImVec2 kMinVentanaCruce{360.0f, 280.0f};
inline const ImVec2 kMaxVentanaCruce{540.0f, 420.0f};

// ---- Formula dictionary and step debugger
SolicitudesDiccionario mostrar_ventana_diccionario(AppHoja& app, const velto::PaletaSuite& paleta);
// The functions listed for the current filter and search, in their order.
std::vector<const tabro::EntradaCatalogo*> funciones_listadas(const AppHoja& app);
// The same for a category code and a search text other than the window's.
std::vector<const tabro::EntradaCatalogo*> funciones_listadas(const AppHoja& app, std::uint8_t categoria,
                                                             std::string_view busqueda);
// The wizard's ready formula, without "=".
std::string formula_compuesta(const tabro::EntradaCatalogo& entrada, std::span<const std::string> argumentos,
                              bool ingles);
// What a card button asks for the function: the example for the example's buttons, the
// ready formula of the wizard's arguments for the others.
SolicitudTarjetaFuncion solicitud_tarjeta(const AppHoja& app, const tabro::EntradaCatalogo& entrada,
                                          const std::vector<std::string>& argumentos, AccionTarjetaFuncion accion);
SolicitudTarjetaFuncion solicitud_tarjeta(const AppHoja& app, const tabro::EntradaCatalogo& entrada,
                                          AccionTarjetaFuncion accion);

// The debugger mode of the dictionary window.
void mostrar_vista_depurador(AppHoja& app, const velto::PaletaSuite& paleta, SolicitudesDiccionario& s);
// "Error detectado: <mensaje>" or "Resultado final: <valor>".
std::string texto_desenlace_depuracion(const tabro::ResultadoDepuracion& resultado);
// "Ir al paso del error" or "Ir al resultado final" (none without steps).
std::optional<std::string> boton_salto_depuracion(const tabro::ResultadoDepuracion& resultado);
// One line of the reduction history.
std::string linea_historial_depuracion(const tabro::PasoDepuracion& paso);

// ---- Formula-engine window and calculated-column editor
SolicitudesMotorFormulas mostrar_ventana_motor_formulas(AppHoja& app, const velto::PaletaSuite& paleta);
// The calculated-column card: "Aplicar columna" and "Depurar pasos" are the formula-engine
// window's requests.
SolicitudesMotorFormulas mostrar_editor_columna_calculada(AppHoja& app, float ancho_minimo,
                                                          const velto::PaletaSuite& paleta,
                                                          std::span<const std::string> columnas, bool hay_tabla);
// Lookups appended with placeholder names.
inline constexpr std::string_view kPlantillaBuscarx = R"(BUSCARX([Clave], "Tabla", "ClaveDer", "Retorno", ""))";
inline constexpr std::string_view kPlantillaExisteEn = R"(EXISTE_EN([Clave], "Tabla", "ClaveDer"))";
inline constexpr std::string_view kPlantillaSumaEn = R"(SUMA_EN([Clave], "Tabla", "ClaveDer", "ColNum"))";

// ---- Layout helpers and the edit under formula hints
// Continues the row at window-local x (never left of where the row already is). The
// toolkit's SameLine(x) counts x from an enclosing group's start; this does not.
void a_la_derecha(float x);
// True when an item `ancho` wide fits right of the last item, within the window.
bool cabe_en_fila(float ancho);

// A single-line edit on a text that reports its caret (characters) while it has focus.
bool entrada_con_cursor(const char* id, const char* pista, std::string& texto, float ancho,
                        std::optional<std::size_t>& cursor);

}  // namespace tabro_ui
