// The wizard's views: title bar, steps column, the pages and the button row. Each returns
// what the user asked (solicitudes.hpp), applied right after it is drawn.
#pragma once

#include "colvo_ui/app.hpp"
#include "colvo_ui/solicitudes.hpp"
#include "velto_ui_common/idioma.hpp"
#include "velto_ui_common/tema.hpp"
#include "velto_ui_common/ventana.hpp"

namespace colvo {

SolicitudesBarraTitulo mostrar_barra_titulo(AppInstalador& app, velto::ContextoVentana& ventana,
                                            const velto::PaletaSuite& paleta);
void mostrar_pasos(const AppInstalador& app, const velto::PaletaSuite& paleta);
SolicitudesPagina mostrar_pagina(AppInstalador& app, const velto::PaletaSuite& paleta);
SolicitudesBotones mostrar_botones(const AppInstalador& app, const velto::PaletaSuite& paleta);

// A one-line text field bound to a std::string.
bool campo_texto(const char* id, std::string& texto, float ancho, const char* pista = nullptr);

}  // namespace colvo
