// Handing a table to another program of the suite: the bridge document written to the
// user's private temporary folder, then the program started with the document's path as
// its only argument. Each program words its own progress texts and failure messages.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tabro {
struct ProyectoVtbr;
}

namespace velto {

// The two progress steps of a hand-off and where the bar stands at each.
struct PasosPuente {
    std::string escritura;
    float avance_escritura = 0.5f;
    std::string inicio;
    float avance_inicio = 0.88f;
};

// Where a hand-off stopped, with the message of the step that failed: the private folder's,
// the document writer's, or the launcher's.
struct FalloPuente {
    enum class Paso : std::uint8_t { Carpeta, Escritura, Inicio };
    Paso paso = Paso::Carpeta;
    std::string mensaje;
};

// The text most programs show for a failure: the launcher's message as it is, a failure
// to prepare the document after the program's own prefix.
std::string texto_fallo_puente(const FalloPuente& fallo, std::string_view prefijo_preparacion);

using AvisoProgresoPuente = std::function<void(std::string texto, float avance)>;

// Writes the document as "velto_suite_puente.vtbr" in the private temporary folder, then
// starts `id_programa` (found as lanzar_modulo_en finds it) with the document's native path,
// so a folder whose name is not UTF-8 reaches the program unchanged. The document can be
// large: call it from a job body.
std::expected<void, FalloPuente> enviar_por_puente(const tabro::ProyectoVtbr& documento,
                                                   const std::optional<std::filesystem::path>& carpeta_programas,
                                                   std::string_view id_programa, const PasosPuente& pasos,
                                                   const AvisoProgresoPuente& progreso);

}  // namespace velto
