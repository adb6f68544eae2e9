// The views of the sheet's window, one per file, drawn by the per-frame update. Each view
// reads the state and records what the user asked for in its request record; the
// application carries the record out right after the view (AppHoja::aplicar_solicitudes_*).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tabro_ui/app.hpp"
#include "velto_ui_common/tema.hpp"
#include "velto_ui_common/ventana.hpp"

namespace tabro_ui {

// This frame's keys. Undo, redo, copy, paste and delete are only read while no text
// field has the keyboard.
struct AtajosTeclado {
    bool ayuda = false;
    bool nuevo = false;
    bool abrir = false;
    bool guardar = false;
    bool diccionario = false;
    bool buscar_reemplazar = false;
    bool multitabla = false;
    bool depurar = false;
    bool deshacer = false;
    bool rehacer = false;
    bool copiar = false;
    std::optional<std::string> pegar;
    bool suprimir = false;
};

AtajosTeclado leer_atajos_teclado(bool escribiendo);
bool se_solicito_cerrar_ventana(const velto::ContextoVentana& ventana);
std::optional<std::filesystem::path> leer_archivo_soltado(const velto::ContextoVentana& ventana);

// Title bar with the program's menus and the window buttons.
void mostrar_barra_superior(AppHoja& app, velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta);
// One button per tab of the sheet.
void mostrar_selector_pestanas(AppHoja& app, const velto::PaletaSuite& paleta);
// The central area: welcome panel, the two messages or the table.
void mostrar_vista_central(AppHoja& app, const velto::PaletaSuite& paleta);
// The welcome panel; the document action the user chose, if any.
std::optional<AccionDocumento> mostrar_bienvenida_hoja(const AppHoja& app, const velto::PaletaSuite& paleta);
void dibujar_barra_estado(AppHoja& app, const velto::PaletaSuite& paleta);

// The status bar's texts in a row `ancho` wide, cut with "…" where they do not fit, and
// where the zoom control (ancho_zoom wide) starts, from the row's left edge.
struct FilaBarraEstado {
    std::string mensaje;
    std::string seleccion;  // empty without a selection summary
    std::string lugar;
    float x_derecha = 0.0f;
};
FilaBarraEstado disponer_barra_estado(std::string_view mensaje, std::string_view seleccion, std::string_view lugar,
                                      float ancho_zoom, float ancho);
// The unsaved-changes question and the new-document dialog.
void mostrar_modales(AppHoja& app, const velto::PaletaSuite& paleta);

// "Datos y Limpieza", "Estadísticas y Gráficas", ...
const char* nombre_pestana(tabro::PestanaActiva pestana);

}  // namespace tabro_ui
