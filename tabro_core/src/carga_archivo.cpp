// The loader that dispatches on the file's kind.
#include "tabro_core/carga_archivo.hpp"

#include "comunes.hpp"
#include "tabro_core/cargadores.hpp"
#include "tabro_core/rutas.hpp"

#include <algorithm>

namespace tabro {

namespace {

using detalle::kSinNombre;

// Settles what kind of table a file holds and hands it to the matching loader. The file's reader,
// looked up for the calling program, is mapped to a kind and checked against the kinds the caller
// accepts; what is left over becomes delimited text or an error, as the options say. Only
// workbooks and delimited text are loaded here: a project or JSON file can be classified, but
// loading it ends in an error.
constexpr std::string_view kTipoDelPrograma = "el proyecto o JSON lo abre el programa";

// What the loader makes of a reader's kind; none for a reader it does not have.
std::optional<TipoArchivoTabla> tipo_de_lector(LectorArchivo lector) {
    switch (lector) {
        case LectorArchivo::Delimitado: return TipoArchivoTabla::Delimitado;
        case LectorArchivo::Libro: return TipoArchivoTabla::Libro;
        case LectorArchivo::Proyecto: return TipoArchivoTabla::Proyecto;
        case LectorArchivo::Json:
        case LectorArchivo::JsonLineas: return TipoArchivoTabla::Json;
        // These readers yield no table kind, so they leave the switch and end as none, like a
        // value outside the enumeration.
        case LectorArchivo::Xml:
        case LectorArchivo::Pdf:
        case LectorArchivo::Zip: break;
    }
    return std::nullopt;
}

// The programs that read tables through this loader: all but the converter.
constexpr ProgramaDatos kProgramasCarga[] = {ProgramaDatos::Tabro, ProgramaDatos::Vanta,  ProgramaDatos::Rivel,
                                             ProgramaDatos::Dossa, ProgramaDatos::Sulko,  ProgramaDatos::Planca,
                                             ProgramaDatos::Cotra};

// Delimited text cannot be turned off by the caller; the other kinds each follow their own flag.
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
    const FilaTipoArchivo* tipo = tipo_de_archivo(ruta);
    // The null test comes first because the lambda dereferences `tipo`. One listed program that
    // reads the type is enough.
    if (!tipo || std::none_of(std::begin(kProgramasCarga), std::end(kProgramasCarga),
                              [tipo](ProgramaDatos p) { return lee(*tipo, p); }))
        return std::nullopt;
    return tipo_de_lector(tipo->lector);
}

// An empty optional never equals a kind, so an unknown extension gives false.
bool es_ruta_libro_excel(const std::filesystem::path& ruta) {
    return tipo_por_extension(ruta) == TipoArchivoTabla::Libro;
}

bool es_ruta_proyecto_vtbr(const std::filesystem::path& ruta) {
    return tipo_por_extension(ruta) == TipoArchivoTabla::Proyecto;
}

std::expected<TipoArchivoTabla, ErrorTabla> tipo_archivo_tabla(const std::filesystem::path& ruta,
                                                               const OpcionesCarga& opciones) {
    const auto lector = lector_de_archivo(ruta, opciones.programa);
    // No reader, a reader without a kind and a kind the caller refuses all fall through alike:
    // JsonLineas with `tipos.json` false and `resto` set to Delimitado comes back as Delimitado.
    if (const auto tipo = lector ? tipo_de_lector(*lector) : std::nullopt; tipo && aceptado(*tipo, opciones.tipos))
        return *tipo;
    if (opciones.resto == OpcionesCarga::Resto::Delimitado) return TipoArchivoTabla::Delimitado;
    return std::unexpected(ErrorTabla::operacion_invalida(std::string(kFormatoDesconocido)));
}

SeparadorPorDefecto separador_de_archivo(const std::filesystem::path& ruta, const OpcionesCarga& opciones) {
    // When the option is on, the type's tab mark outranks `opciones.separador`, even one chosen
    // explicitly.
    if (const FilaTipoArchivo* tipo = tipo_de_archivo(ruta); opciones.tsv_con_tabulador && tipo && tipo->tabulador)
        return SeparadorPorDefecto::Tabulador;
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
    // The loaders name the table after the full file name; this replaces it after a successful
    // load only, so an error passes through untouched.
    if (tabla && opciones.nombre == OpcionesCarga::Nombre::Raiz)
        tabla->nombre_archivo = raiz_nombre_unicode(ruta).value_or(std::string(kSinNombre));
    return tabla;
}

}  // namespace tabro
