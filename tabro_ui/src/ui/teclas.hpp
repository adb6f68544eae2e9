// Key codes of the window system (GLFW), which the toolkit's backend uses as indexes: the
// keys the sheet's views and their tests press.
#pragma once

namespace tabro_ui {

inline constexpr int kTecla0 = 48;
inline constexpr int kTeclaMenos = 45;
inline constexpr int kTeclaIgual = 61;
inline constexpr int kTeclaEscape = 256;
inline constexpr int kTeclaEnter = 257;
inline constexpr int kTeclaTab = 258;
inline constexpr int kTeclaSuprimir = 261;
inline constexpr int kTeclaDerecha = 262;
inline constexpr int kTeclaIzquierda = 263;
inline constexpr int kTeclaAbajo = 264;
inline constexpr int kTeclaArriba = 265;
inline constexpr int kTeclaF1 = 290;
inline constexpr int kTeclaF2 = 291;
inline constexpr int kTeclaF9 = 298;
inline constexpr int kTeclaNumerico0 = 320;
inline constexpr int kTeclaNumericoMenos = 333;
inline constexpr int kTeclaNumericoMas = 334;
inline constexpr int kTeclaNumericoEnter = 335;

}  // namespace tabro_ui
