// Variant names of the template's enumerations as documents store them, in declaration
// order: the order of the enumerations and of the reader's "unknown variant" messages.
#pragma once

#include <string_view>

namespace dossa::nombres {

// nombre_variante in modelo.cpp uses the enumerator's value as the index, with no range check, so
// these rows must keep the enumeration's order and length. A name put in the middle of a list
// without the same change in the enumeration would shift the names after it.
inline constexpr std::string_view kEstilosPlantilla[] = {"EjecutivoCorporativo", "AuditoriaCalidad",
                                                         "OperativoCompacto", "ResumenFinanciero"};
inline constexpr std::string_view kOrientaciones[] = {"Vertical", "Horizontal"};
// Runs parallel to kTablaTemas in modelo.cpp: index 4 is "BorgonaEditorial" here and "Borgoña
// Editorial" there. These are the stored names, without accents or spaces, not the displayed ones.
inline constexpr std::string_view kTemas[] = {"CorporativoRosa",  "AzulEjecutivo",   "GrafitoMinimal",
                                              "EsmeraldaFinanciero", "BorgonaEditorial", "AeroespacialCian",
                                              "AmbarIndustrial",  "AcademicoLatex",  "IndigoTecnologico",
                                              "ArenaElegante"};
inline constexpr std::string_view kTipografias[] = {"Sans", "Serif", "MonoTecnico"};
inline constexpr std::string_view kDensidades[] = {"Amplia", "Estandar", "Compacta"};
inline constexpr std::string_view kAgregaciones[] = {"Conteo", "Suma", "Promedio", "Minimo", "Maximo"};
inline constexpr std::string_view kNiveles[] = {"Info", "Exito", "Advertencia", "Critico", "Recomendacion"};
inline constexpr std::string_view kModosKpi[] = {"ConteoFilas", "CompletitudGlobal", "SumaColumna",
                                                 "PromedioColumna", "FormulaFx"};
// Indexed by variante.index(), so the order is that of the variant's alternatives.
inline constexpr std::string_view kSecciones[] = {
    "PortadaYResumen",  "ResumenKpis",      "TablaAgrupada",    "CalidadDeDatos", "MuestraTabular",
    "NotaConclusiones", "DestacadoCallout", "FirmasAprobacion", "SaltoPagina",    "BloqueLatex"};

}  // namespace dossa::nombres
