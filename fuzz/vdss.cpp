// Fuzz target: the report template document (.vdss). A document that reads must write and
// read back to the same template, give its Velto-TeX text, and hand out a new block id that
// no block uses; a document that does not read must say why, with the fault's position.
#include "comun.hpp"

#include "velto_dossa_core/latex.hpp"
#include "velto_dossa_core/modelo.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    static const tabro::TablaDatos tabla = velto_fuzz::tabla_pequena();
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    auto plantilla = dossa::plantilla_vdss_desde_json(texto);
    if (!plantilla) {
        const std::string mensaje = plantilla.error().mensaje();
        if (mensaje.empty()) velto_fuzz::fallo("a template that does not read gives no reason");
        if (plantilla.error().tipo == tabro::ErrorTabla::Tipo::Json && mensaje.find(" at line ") == std::string::npos)
            velto_fuzz::fallo("a reading fault without its position: " + mensaje);
        velto_fuzz::detalle(mensaje);
        return 0;
    }
    const std::string escrito = dossa::plantilla_vdss_a_json(*plantilla);
    auto releida = dossa::plantilla_vdss_desde_json(escrito);
    if (!releida) velto_fuzz::fallo("a written template does not read back: " + releida.error().mensaje());
    if (!(*releida == *plantilla)) velto_fuzz::fallo("a template changes when written and read back");
    if (dossa::plantilla_vdss_a_json(*releida) != escrito) velto_fuzz::fallo("a template writes two texts");
    const std::string codigo = dossa::generar_codigo_latex_desde_bloques(*plantilla, tabla);
    if (codigo.empty()) velto_fuzz::fallo("a template gives no Velto-TeX text");
    dossa::PlantillaVdss editada = *plantilla;
    const std::string id = editada.nuevo_id_bloque();
    for (const dossa::BloqueReporte& b : plantilla->bloques)
        if (b.id == id) velto_fuzz::fallo("a new block id is already in use: " + id);
    velto_fuzz::detalle(std::to_string(plantilla->bloques.size()) + " blocks, new id " + id);
    return 0;
}
