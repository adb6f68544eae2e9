// The sheet's quick-action buttons and the list of recently used formula functions:
// the small edits of the lists that the user configuration holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabro {

enum class AccionRapida : std::uint8_t {
    GuardarProyecto,
    Deshacer,
    Rehacer,
    NuevoDocumento,
    AbrirArchivo,
    ExportarExcel,
    ExportarCsv,
    QuitarVacias,
    QuitarDuplicados,
    BuscarReemplazar,
    DiccionarioFormulas,
    MotorFormulas,
    DepurarFormula,
    MultiTabla,
    CambiarTema,
};

inline constexpr AccionRapida kAccionesRapidas[] = {
    AccionRapida::GuardarProyecto,     AccionRapida::Deshacer,         AccionRapida::Rehacer,
    AccionRapida::NuevoDocumento,      AccionRapida::AbrirArchivo,     AccionRapida::ExportarExcel,
    AccionRapida::ExportarCsv,         AccionRapida::QuitarVacias,     AccionRapida::QuitarDuplicados,
    AccionRapida::BuscarReemplazar,    AccionRapida::DiccionarioFormulas,
    AccionRapida::MotorFormulas,       AccionRapida::DepurarFormula,   AccionRapida::MultiTabla,
    AccionRapida::CambiarTema,
};

inline constexpr std::size_t kMaxFuncionesRecientes = 12;

// Variant name as the configuration stores it ("GuardarProyecto", ...).
std::string_view nombre_variante(AccionRapida accion);
// The fifteen names in variant order, for the configuration reader.
std::span<const std::string_view> nombres_variante_accion_rapida();
// Reverse of nombre_variante, case-sensitive; false when the name is not a variant.
bool accion_rapida_desde_variante(std::string_view nombre, AccionRapida& accion);

// The buttons of a fresh configuration, also the list a reset gives.
std::vector<AccionRapida> acciones_rapidas_por_defecto();

// Moves the action at `posicion` by `desplazamiento` places, clamped to the ends.
void mover_accion_rapida(std::vector<AccionRapida>& acciones, std::size_t posicion,
                         std::int64_t desplazamiento);
// Removes the first occurrence of the action, or appends it when absent.
void alternar_accion_rapida(std::vector<AccionRapida>& acciones, AccionRapida accion);
void restablecer_acciones_rapidas(std::vector<AccionRapida>& acciones);

// Trimmed and upper-cased name to the front, without repeats, at most 12 kept.
void registrar_funcion_reciente(std::vector<std::string>& funciones, std::string_view nombre);
void limpiar_recientes(std::vector<std::string>& archivos_recientes);

}  // namespace tabro
