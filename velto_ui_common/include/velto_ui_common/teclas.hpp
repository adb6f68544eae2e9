// Key codes of the window system (GLFW), which the toolkit's backend uses as key indexes:
// the keys every program's shortcuts, views and tests press. Letters and digits are their
// ASCII capitals ('O', '0').
#pragma once

#include <imgui.h>

namespace velto {

inline constexpr int kTeclaEspacio = 32;
inline constexpr int kTeclaMenos = 45;
inline constexpr int kTecla0 = 48;
inline constexpr int kTeclaIgual = 61;
inline constexpr int kTeclaEscape = 256;
inline constexpr int kTeclaEnter = 257;
inline constexpr int kTeclaTab = 258;
inline constexpr int kTeclaRetroceso = 259;
inline constexpr int kTeclaSuprimir = 261;
inline constexpr int kTeclaDerecha = 262;
inline constexpr int kTeclaIzquierda = 263;
inline constexpr int kTeclaAbajo = 264;
inline constexpr int kTeclaArriba = 265;
inline constexpr int kTeclaRePag = 266;
inline constexpr int kTeclaAvPag = 267;
inline constexpr int kTeclaInicio = 268;
inline constexpr int kTeclaFin = 269;
inline constexpr int kTeclaF1 = 290;
inline constexpr int kTeclaF2 = 291;
inline constexpr int kTeclaF5 = 294;
inline constexpr int kTeclaF9 = 298;
inline constexpr int kTeclaF10 = 299;
inline constexpr int kTeclaF11 = 300;
inline constexpr int kTeclaNumerico0 = 320;
inline constexpr int kTeclaNumericoMenos = 333;
inline constexpr int kTeclaNumericoMas = 334;
inline constexpr int kTeclaNumericoEnter = 335;

// The key went down in this frame. A shortcut acts once per press: a held key does not
// repeat it.
inline bool tecla_pulsada(int tecla) { return ImGui::IsKeyPressed(tecla, false); }

// Ctrl held with the key pressed in this frame (other modifiers do not matter).
inline bool atajo_ctrl(int tecla) { return ImGui::GetIO().KeyCtrl && tecla_pulsada(tecla); }

// Enter or the keypad's Enter pressed in this frame.
inline bool enter_pulsado() { return tecla_pulsada(kTeclaEnter) || tecla_pulsada(kTeclaNumericoEnter); }

}  // namespace velto
