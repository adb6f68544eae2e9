// The views of the sheet's window, one per file, drawn by the per-frame update.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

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
void mostrar_bienvenida_hoja(AppHoja& app, const velto::PaletaSuite& paleta);
void dibujar_barra_estado(AppHoja& app, const velto::PaletaSuite& paleta);
// The unsaved-changes question and the new-document dialog.
void mostrar_modales(AppHoja& app, const velto::PaletaSuite& paleta);

// "Datos y Limpieza", "Estadísticas y Gráficas", ...
const char* nombre_pestana(tabro::PestanaActiva pestana);

}  // namespace tabro_ui
