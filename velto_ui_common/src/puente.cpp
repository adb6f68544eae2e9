// The bridge hand-off shared by every program that sends a table to another.
#include "velto_ui_common/puente.hpp"

#include "velto_servicios/lanzador.hpp"

#include "tabro_core/proyecto.hpp"

namespace velto {

// Hands a document to another program by saving it to the session's bridge file and launching that
// program with the file's path. Progress is announced before the saving and before the launch, and
// the first failure stops the sequence and carries the step it came from. That step decides the
// message: a launch failure is shown as it is, an earlier one gets the caller's prefix.
std::string texto_fallo_puente(const FalloPuente& fallo, std::string_view prefijo_preparacion) {
    if (fallo.paso == FalloPuente::Paso::Inicio) return fallo.mensaje;
    return std::string(prefijo_preparacion) + fallo.mensaje;
}

std::expected<void, FalloPuente> enviar_por_puente(const tabro::ProyectoVtbr& documento,
                                                   const std::optional<std::filesystem::path>& carpeta_programas,
                                                   std::string_view id_programa, const PasosPuente& pasos,
                                                   const AvisoProgresoPuente& progreso) {
    progreso(pasos.escritura, pasos.avance_escritura);
    auto puente = ruta_puente_sesion();
    if (!puente) return std::unexpected(FalloPuente{FalloPuente::Paso::Carpeta, puente.error()});
    if (auto escrito = documento.guardar(*puente); !escrito) {
        return std::unexpected(FalloPuente{FalloPuente::Paso::Escritura, escrito.error().mensaje()});
    }
    progreso(pasos.inicio, pasos.avance_inicio);
    // Launched only once the file is completely saved, since the new program receives nothing but
    // its path. A failed launch leaves the written file in place.
    if (auto lanzado = lanzar_modulo_en(carpeta_programas, id_programa, puente->native()); !lanzado) {
        return std::unexpected(FalloPuente{FalloPuente::Paso::Inicio, lanzado.error()});
    }
    return {};
}

}  // namespace velto
