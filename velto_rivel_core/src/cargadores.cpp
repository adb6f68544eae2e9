// The input loaders of unattended runs, as settings of the table core's loader.
#include "velto_rivel_core/cargadores.hpp"

#include "tabro_core/carga_archivo.hpp"
#include "tabro_core/cargadores.hpp"
#include "tabro_core/proyecto.hpp"

namespace rivel {

namespace {

// Modes 1, 2 and 3 force comma, semicolon and tab. Every other value, 0 included, falls to
// automatic, so an unknown mode is not reported as an error.
tabro::SeparadorPorDefecto separador_de_modo(std::uint8_t modo) {
    switch (modo) {
        case 1: return tabro::SeparadorPorDefecto::Coma;
        case 2: return tabro::SeparadorPorDefecto::PuntoYComa;
        case 3: return tabro::SeparadorPorDefecto::Tabulador;
        default: return tabro::SeparadorPorDefecto::Automatico;
    }
}

// The error is plain text rather than ErrorTabla because a project that opens but holds no table
// has no error of its own: the caller words that case through sin_tabla.
std::expected<tabro::TablaDatos, std::string> cargar_tabla_proyecto(const std::filesystem::path& ruta,
                                                                    std::string_view sin_tabla) {
    auto proyecto = tabro::ProyectoVtbr::cargar(ruta);
    if (!proyecto) return std::unexpected(proyecto.error().mensaje());
    if (!proyecto->tabla) return std::unexpected(std::string(sin_tabla));
    // The project is a local that ends here, so its table is moved out instead of copied.
    return std::move(*proyecto->tabla);
}

}  // namespace

std::expected<tabro::TablaDatos, tabro::ErrorTabla> cargar_tabla_delimitada(const std::filesystem::path& ruta,
                                                                            std::uint8_t modo_separador) {
    return tabro::cargar_tabla_csv(ruta, separador_de_modo(modo_separador));
}

std::expected<tabro::TablaDatos, tabro::ErrorTabla> cargar_tabla_libro(const std::filesystem::path& ruta,
                                                                       const std::optional<std::string>& hoja) {
    // A workbook that is not recognised is handled by PorExtension, the same setting
    // cargar_tabla_entrada uses, so both entries agree on such files.
    return tabro::cargar_tabla_hoja_excel(ruta, hoja, tabro::LibroNoReconocido::PorExtension);
}

std::expected<tabro::TablaDatos, std::string> cargar_tabla_entrada(const std::filesystem::path& ruta,
                                                                   bool tsv_con_tabulador,
                                                                   std::string_view proyecto_sin_tabla) {
    tabro::OpcionesCarga opciones;
    opciones.programa = tabro::ProgramaDatos::Rivel;
    opciones.tsv_con_tabulador = tsv_con_tabulador;
    opciones.libro_no_reconocido = tabro::LibroNoReconocido::PorExtension;
    const auto tipo = tabro::tipo_archivo_tabla(ruta, opciones);
    // Projects leave before the general loader so that a missing table gives the caller's message.
    // The other types go on with the same options that decided the type.
    if (tipo == tabro::TipoArchivoTabla::Proyecto) return cargar_tabla_proyecto(ruta, proyecto_sin_tabla);
    auto tabla = tabro::cargar_tabla_archivo(ruta, opciones);
    if (!tabla) return std::unexpected(tabla.error().mensaje());
    return std::move(*tabla);
}

}  // namespace rivel
