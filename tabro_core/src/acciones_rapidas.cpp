// Quick-action list edits.
#include "tabro_core/acciones_rapidas.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <iterator>

namespace tabro {

namespace {

// Edits a caller's list of quick actions in place and turns an action into its text name and back.
// No state is kept here: the names and the default list are constants. The names are tied by
// position to both the enum and kAccionesRapidas, because nombre_variante indexes them by the
// action's numeric value while accion_rapida_desde_variante returns the entry of kAccionesRapidas
// at the index where the name matched. The three orders must agree, or a name would come back as a
// different action.
constexpr std::array<std::string_view, std::size(kAccionesRapidas)> kNombresVariante = {
    "GuardarProyecto", "Deshacer",         "Rehacer",          "NuevoDocumento",
    "AbrirArchivo",    "ExportarExcel",    "ExportarCsv",      "QuitarVacias",
    "QuitarDuplicados", "BuscarReemplazar", "DiccionarioFormulas", "MotorFormulas",
    "DepurarFormula",  "MultiTabla",       "CambiarTema",
};

constexpr AccionRapida kPorDefecto[] = {
    AccionRapida::GuardarProyecto,  AccionRapida::Deshacer,            AccionRapida::Rehacer,
    AccionRapida::AbrirArchivo,     AccionRapida::BuscarReemplazar,    AccionRapida::DiccionarioFormulas,
    AccionRapida::MultiTabla,
};

}  // namespace

std::string_view nombre_variante(AccionRapida accion) {
    return kNombresVariante[static_cast<std::size_t>(accion)];
}

std::span<const std::string_view> nombres_variante_accion_rapida() { return kNombresVariante; }

// The match is exact, case included. An unknown name returns false and leaves `accion` as it was.
bool accion_rapida_desde_variante(std::string_view nombre, AccionRapida& accion) {
    for (std::size_t i = 0; i < kNombresVariante.size(); ++i) {
        if (kNombresVariante[i] == nombre) {
            accion = kAccionesRapidas[i];
            return true;
        }
    }
    return false;
}

std::vector<AccionRapida> acciones_rapidas_por_defecto() {
    return {std::begin(kPorDefecto), std::end(kPorDefecto)};
}

// Offsets past either end stop at that end: in a list of 5, position 3 moved by -10 goes to 0, and
// by 10 to 4. A position outside the list, or any position in an empty one, changes nothing.
void mover_accion_rapida(std::vector<AccionRapida>& acciones, std::size_t posicion,
                         std::int64_t desplazamiento) {
    if (posicion >= acciones.size()) return;
    const std::size_t ultima = acciones.size() - 1;
    std::size_t destino;
    if (desplazamiento < 0) {
        // Magnitude as unsigned so that the most negative offset does not overflow.
        const auto atras = static_cast<std::uint64_t>(-(desplazamiento + 1)) + 1;
        destino = atras >= posicion ? 0 : posicion - static_cast<std::size_t>(atras);
    } else {
        const auto adelante = static_cast<std::uint64_t>(desplazamiento);
        // Comparing with the room left, rather than adding first, keeps a huge offset from
        // wrapping around.
        destino = adelante >= ultima - posicion ? ultima : posicion + static_cast<std::size_t>(adelante);
    }
    if (destino == posicion) return;
    const auto inicio = acciones.begin();
    if (destino < posicion) {
        // Rotating keeps the others in order: moving 3 to 1 turns A B C D into A D B C.
        std::rotate(inicio + static_cast<std::ptrdiff_t>(destino), inicio + static_cast<std::ptrdiff_t>(posicion),
                    inicio + static_cast<std::ptrdiff_t>(posicion) + 1);
    } else {
        std::rotate(inicio + static_cast<std::ptrdiff_t>(posicion), inicio + static_cast<std::ptrdiff_t>(posicion) + 1,
                    inicio + static_cast<std::ptrdiff_t>(destino) + 1);
    }
}

// An action switched off and on again returns at the end, not at its former place.
void alternar_accion_rapida(std::vector<AccionRapida>& acciones, AccionRapida accion) {
    const auto it = std::find(acciones.begin(), acciones.end(), accion);
    if (it != acciones.end()) {
        acciones.erase(it);
    } else {
        acciones.push_back(accion);
    }
}

void restablecer_acciones_rapidas(std::vector<AccionRapida>& acciones) {
    acciones = acciones_rapidas_por_defecto();
}

void limpiar_recientes(std::vector<std::string>& archivos_recientes) {
    archivos_recientes.clear();
}

}  // namespace tabro
