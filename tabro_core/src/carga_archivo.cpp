// The table of file kinds and the loader that dispatches on it.
#include "tabro_core/carga_archivo.hpp"

#include "tabro_core/cargadores.hpp"
#include "tabro_core/rutas.hpp"

#include <algorithm>
#include <array>

namespace tabro {

namespace {

constexpr std::string_view kSinNombre = "Sin nombre";
constexpr std::string_view kTipoDelPrograma = "el proyecto o JSON lo abre el programa";

struct FilaTipo {
    std::string_view extension;
    TipoArchivoTabla tipo;
};

constexpr std::array<FilaTipo, 11> kTipos = {{
    {"csv", TipoArchivoTabla::Delimitado},
    {"tsv", TipoArchivoTabla::Delimitado},
    {"txt", TipoArchivoTabla::Delimitado},
    {"xlsx", TipoArchivoTabla::Libro},
    {"xlsm", TipoArchivoTabla::Libro},
    {"xlsb", TipoArchivoTabla::Libro},
    {"xls", TipoArchivoTabla::Libro},
    {"ods", TipoArchivoTabla::Libro},
    {"vtbr", TipoArchivoTabla::Proyecto},
    {"json", TipoArchivoTabla::Json},
    {"jsonl", TipoArchivoTabla::Json},
}};

bool aceptado(TipoArchivoTabla tipo, const OpcionesCarga::Tipos& tipos) {
    switch (tipo) {
        case TipoArchivoTabla::Delimitado: return true;
        case TipoArchivoTabla::Libro: return tipos.libro;
        case TipoArchivoTabla::Proyecto: return tipos.proyecto;
        case TipoArchivoTabla::Json: return tipos.json;
    }
    return false;
}

}  // namespace

std::optional<TipoArchivoTabla> tipo_por_extension(const std::filesystem::path& ruta) {
    const auto extension = extension_minuscula(ruta);
    if (!extension) return std::nullopt;
    const auto fila = std::find_if(kTipos.begin(), kTipos.end(), [&](const FilaTipo& f) { return f.extension == *extension; });
    if (fila == kTipos.end()) return std::nullopt;
    return fila->tipo;
}

std::expected<TipoArchivoTabla, ErrorTabla> tipo_archivo_tabla(const std::filesystem::path& ruta,
                                                               const OpcionesCarga& opciones) {
    if (const auto tipo = tipo_por_extension(ruta); tipo && aceptado(*tipo, opciones.tipos)) return *tipo;
    if (opciones.resto == OpcionesCarga::Resto::Delimitado) return TipoArchivoTabla::Delimitado;
    return std::unexpected(ErrorTabla::operacion_invalida(std::string(kFormatoDesconocido)));
}

SeparadorPorDefecto separador_de_archivo(const std::filesystem::path& ruta, const OpcionesCarga& opciones) {
    if (opciones.tsv_con_tabulador && extension_minuscula(ruta) == "tsv") return SeparadorPorDefecto::Tabulador;
    return opciones.separador;
}

std::expected<TablaDatos, ErrorTabla> cargar_tabla_archivo(const std::filesystem::path& ruta,
                                                           const OpcionesCarga& opciones) {
    const auto tipo = tipo_archivo_tabla(ruta, opciones);
    if (!tipo) return std::unexpected(tipo.error());
    std::expected<TablaDatos, ErrorTabla> tabla;
    switch (*tipo) {
        case TipoArchivoTabla::Libro: tabla = cargar_tabla_hoja_excel(ruta, opciones.hoja, opciones.libro_no_reconocido); break;
        case TipoArchivoTabla::Delimitado: tabla = cargar_tabla_csv(ruta, separador_de_archivo(ruta, opciones)); break;
        case TipoArchivoTabla::Proyecto:
        case TipoArchivoTabla::Json: return std::unexpected(ErrorTabla::operacion_invalida(std::string(kTipoDelPrograma)));
    }
    if (tabla && opciones.nombre == OpcionesCarga::Nombre::Raiz)
        tabla->nombre_archivo = raiz_nombre_unicode(ruta).value_or(std::string(kSinNombre));
    return tabla;
}

}  // namespace tabro
