// The entries of the step palette: the twelve basic steps and the eight advanced blocks, in
// display order, with their labels, hover descriptions and label colours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rivel_ui {

inline constexpr std::size_t kPasosPaleta = 12;
inline constexpr std::array<std::string_view, kPasosPaleta> kEtiquetasPasosPaleta = {
    "+ Quitar filas vacías",     "+ Eliminar duplicados",  "+ Filtrar texto contiene", "+ Filtrar con fórmula fx",
    "+ Nueva columna fx",        "+ Transformar texto col.", "+ Ordenar por columna",  "+ Renombrar columna",
    "+ Eliminar columna",        "+ Cambiar tipo de dato", "+ Unir tabla (Join)",      "+ Anexar tabla (Append)",
};

// The palette's fixed accents, which do not follow the theme.
inline constexpr std::array<std::uint32_t, 10> kAcentosPaleta = {0xE5A93B, 0x3898EC, 0x2DC4C4, 0xA87CF0, 0x28B472,
                                                                 0xF59E0B, 0x8B5CF6, 0x06B6D4, 0xEC4899, 0xE11D48};

struct BloquePaleta {
    std::string_view etiqueta;
    std::string_view descripcion;
    // Index into kAcentosPaleta.
    std::size_t acento;
};

// In the order of the advanced block variant: the index is the block kind.
inline constexpr std::array<BloquePaleta, 8> kBloquesPaleta = {{
    {"+ Condicional (SI / NO)", "Divide las filas en rama Sí y rama No según una fórmula fx.", 5},
    {"+ Puerta Lógica (AND / OR / XOR)", "Combina 2 condiciones lógicas (AND, OR, XOR, NOT) y divide Sí/No.", 6},
    {"+ Selector Switch (A / B / Otros)", "Enruta filas a 3 salidas distintas según el valor de una columna.", 5},
    {"+ Bifurcar en 2 Ramas", "Envía copias paralelas de la tabla hacia Rama A y Rama B.", 7},
    {"+ Unir Ramas (Merge / Join)", "Reúne Entrada principal (A) y Entrada secundaria (B).", 7},
    {"+ Ciclo / Bucle (N veces o Vudiv)", "Itera N veces o por cada vudiv calculando fórmulas fx.", 8},
    {"+ Compuerta Validación QA", "Valida una regla global (ej. CONTAR > 0); aprueba o desvía.", 9},
    {"+ Etiquetar Rama (Columna)", "Escribe una etiqueta fija de rama antes de unir caminos.", 2},
}};

}  // namespace rivel_ui
