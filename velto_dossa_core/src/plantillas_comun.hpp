// Steps the built-in templates and the wizard's template share.
#pragma once

#include "velto_dossa_core/modelo.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace dossa::comun {

// The organisation and author a new template starts with.
inline constexpr std::string_view kOrganizacionDefecto = "Mi Organización";
inline constexpr std::string_view kAutorDefecto = "Analista";

// The table's file name as stored, or `sin_nombre` when it is blank.
std::string nombre_tabla_o(const TablaDatos& tabla, std::string_view sin_nombre);
// The table's currency symbol trimmed, or "$" when that leaves nothing.
std::string simbolo_moneda(const TablaDatos& tabla);
// The text as it is, or `en_blanco` when it holds nothing but white space.
std::string texto_o(std::string_view texto, std::string_view en_blanco);
// Appends a block with a new id.
void agregar_bloque(PlantillaVdss& p, SeccionReporte::Variante seccion, bool visible = true);
// "Total de Registros" and "Completitud Global", which every built-in indicator block opens with.
std::vector<KpiReporte> kpis_fijos();

}  // namespace dossa::comun
