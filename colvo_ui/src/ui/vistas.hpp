// The wizard's views: title bar, steps column, the pages and the button row.
#pragma once

#include "colvo_ui/app.hpp"
#include "velto_ui_common/idioma.hpp"
#include "velto_ui_common/tema.hpp"
#include "velto_ui_common/ventana.hpp"

namespace colvo {

void mostrar_barra_titulo(AppInstalador& app, velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta);
void mostrar_pasos(const AppInstalador& app, const velto::PaletaSuite& paleta);
void mostrar_pagina(AppInstalador& app, const velto::PaletaSuite& paleta);
void mostrar_botones(AppInstalador& app, velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta);

// A one-line text field bound to a std::string.
bool campo_texto(const char* id, std::string& texto, float ancho, const char* pista = nullptr);

}  // namespace colvo
