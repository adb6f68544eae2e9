// The node canvas's right-click menus and its welcome card: each writes the canvas's
// requests, which the state applies once the frame is drawn.
#pragma once

#include <cstddef>

#include "rivel_ui/lienzo.hpp"
#include "rivel_ui/nodos.hpp"
#include "velto_ui_common/tema.hpp"

namespace rivel_ui {

void menu_contextual_diagrama(SolicitudesLienzo& s);
void menu_contextual_tarjeta(const rivel::NodoRivel& nodo, std::size_t indice, SolicitudesLienzo& s);
void menu_contextual_entrada_datos(SolicitudesLienzo& s);
void menu_contextual_puerto_entrada(const rivel::NodoRivel& nodo, rivel::PuertoEntrada puerto, SolicitudesLienzo& s);
void menu_contextual_puerto_salida(const rivel::NodoRivel& nodo, rivel::PuertoSalida puerto, SolicitudesLienzo& s);
// The card on a canvas with neither nodes nor data, inside the current cursor's 420 x 170.
void tarjeta_lienzo_vacio(const velto::PaletaSuite& paleta, velto::ColorRgba acento, SolicitudesLienzo& s);

}  // namespace rivel_ui
