// The .vdss template document: each record described once by its table of keys (the
// order they are written in, which ones reading requires), on the suite's strict JSON
// reader and writer; sections as one-member objects named after their variant.
#include "velto_dossa_core/modelo.hpp"

#include "nombres.hpp"
#include "tabro_core/archivo.hpp"
#include "tabro_core/texto.hpp"

#include <array>
#include <limits>
#include <tuple>
#include <type_traits>
#include <utility>

namespace dossa {

namespace {

// Counts of the sections ("top_n", "max_filas"): integers named usize in messages.
struct FormatoCuenta {
    // Accepts the full unsigned 64-bit range, so a very large count is not a reading error. The
    // compiler brings the value into its own limits when it builds the section.
    static bool leer(json::Lector& l, std::uint64_t& v) {
        return l.leer_natural(v, std::numeric_limits<std::uint64_t>::max(), "usize");
    }
    static void escribir(json::Escritor& e, std::uint64_t v) { e.natural(v); }
};

using Sec = SeccionReporte;

// ---- sections ------------------------------------------------------------------------

constexpr json::CampoDe<Sec::PortadaYResumen> kCamposPortada[] = {
    json::campo<&Sec::PortadaYResumen::texto_introduccion>("texto_introduccion", json::kRequerido),
    json::campo<&Sec::PortadaYResumen::mostrar_metadatos>("mostrar_metadatos"),
};
// Only the title is required, so an indicator section may be written without its list.
constexpr json::CampoDe<Sec::ResumenKpis> kCamposKpis[] = {
    json::campo<&Sec::ResumenKpis::titulo>("titulo", json::kRequerido),
    json::campo<&Sec::ResumenKpis::kpis>("kpis"),
};
// Title and group column are required because the table cannot be formed without a column to group
// by. The value column is optional, since counting rows needs none.
constexpr json::CampoDe<Sec::TablaAgrupada> kCamposAgrupada[] = {
    json::campo<&Sec::TablaAgrupada::titulo>("titulo", json::kRequerido),
    json::campo<&Sec::TablaAgrupada::col_vudiv>("col_vudiv", json::kRequerido),
    json::campo<&Sec::TablaAgrupada::col_valor>("col_valor"),
    json::campo<&Sec::TablaAgrupada::agregacion>("agregacion"),
    json::campo<&Sec::TablaAgrupada::top_n, FormatoCuenta>("top_n"),
    json::campo<&Sec::TablaAgrupada::incluir_barras_visuales>("incluir_barras_visuales"),
};
constexpr json::CampoDe<Sec::CalidadDeDatos> kCamposCalidad[] = {
    json::campo<&Sec::CalidadDeDatos::titulo>("titulo", json::kRequerido),
    json::campo<&Sec::CalidadDeDatos::max_columnas, FormatoCuenta>("max_columnas"),
};
// The column list may be left out. An empty list has a meaning of its own for the compiler, which
// then chooses the first columns of the table.
constexpr json::CampoDe<Sec::MuestraTabular> kCamposMuestra[] = {
    json::campo<&Sec::MuestraTabular::titulo>("titulo", json::kRequerido),
    json::campo<&Sec::MuestraTabular::max_filas, FormatoCuenta>("max_filas"),
    json::campo<&Sec::MuestraTabular::columnas_incluidas>("columnas_incluidas"),
};
// Both keys are required, so a note without its text is refused on reading.
constexpr json::CampoDe<Sec::NotaConclusiones> kCamposNota[] = {
    json::campo<&Sec::NotaConclusiones::titulo>("titulo", json::kRequerido),
    json::campo<&Sec::NotaConclusiones::contenido>("contenido", json::kRequerido),
};
constexpr json::CampoDe<Sec::DestacadoCallout> kCamposDestacado[] = {
    json::campo<&Sec::DestacadoCallout::titulo>("titulo", json::kRequerido),
    json::campo<&Sec::DestacadoCallout::nivel>("nivel"),
    json::campo<&Sec::DestacadoCallout::contenido>("contenido", json::kRequerido),
};
constexpr json::CampoDe<Sec::FirmasAprobacion> kCamposFirmas[] = {
    json::campo<&Sec::FirmasAprobacion::titulo>("titulo", json::kRequerido),
    json::campo<&Sec::FirmasAprobacion::firmantes>("firmantes"),
};
// No key is required, so an empty object is enough for a page break. The section is still written
// as an object, never as a bare name.
constexpr json::CampoDe<Sec::SaltoPagina> kCamposSalto[] = {
    json::campo<&Sec::SaltoPagina::etiqueta>("etiqueta"),
};
// The markup is stored as plain text and is not interpreted while reading. A mistake in it
// therefore does not stop the template from loading.
constexpr json::CampoDe<Sec::BloqueLatex> kCamposLatex[] = {
    json::campo<&Sec::BloqueLatex::titulo>("titulo", json::kRequerido),
    json::campo<&Sec::BloqueLatex::codigo>("codigo", json::kRequerido),
    json::campo<&Sec::BloqueLatex::mostrar_titulo>("mostrar_titulo"),
};

// The reader writes "struct " before these names.
constexpr json::RegistroDe<Sec::PortadaYResumen> kPortada{"variant SeccionReporte::PortadaYResumen", kCamposPortada};
// Each record joins a table of keys to the name shown in messages. The key tables work in both
// directions: renaming a key here changes what is written and also stops files with the old key
// from being read as before.
constexpr json::RegistroDe<Sec::ResumenKpis> kKpis{"variant SeccionReporte::ResumenKpis", kCamposKpis};
constexpr json::RegistroDe<Sec::TablaAgrupada> kAgrupada{"variant SeccionReporte::TablaAgrupada", kCamposAgrupada};
constexpr json::RegistroDe<Sec::CalidadDeDatos> kCalidad{"variant SeccionReporte::CalidadDeDatos", kCamposCalidad};
constexpr json::RegistroDe<Sec::MuestraTabular> kMuestra{"variant SeccionReporte::MuestraTabular", kCamposMuestra};
constexpr json::RegistroDe<Sec::NotaConclusiones> kNota{"variant SeccionReporte::NotaConclusiones", kCamposNota};
constexpr json::RegistroDe<Sec::DestacadoCallout> kDestacado{"variant SeccionReporte::DestacadoCallout",
                                                              kCamposDestacado};
constexpr json::RegistroDe<Sec::FirmasAprobacion> kFirmas{"variant SeccionReporte::FirmasAprobacion", kCamposFirmas};
constexpr json::RegistroDe<Sec::SaltoPagina> kSalto{"variant SeccionReporte::SaltoPagina", kCamposSalto};
constexpr json::RegistroDe<Sec::BloqueLatex> kLatex{"variant SeccionReporte::BloqueLatex", kCamposLatex};

// The record of each variant, in the order of SeccionReporte::Variante.
constexpr auto kRegistrosSeccion =
    std::make_tuple(&kPortada, &kKpis, &kAgrupada, &kCalidad, &kMuestra, &kNota, &kDestacado, &kFirmas, &kSalto, &kLatex);

// Reads variant I's record into the section, which then holds that variant.
template <std::size_t I>
bool leer_variante_seccion(json::Lector& l, Sec::Variante& v) {
    // emplace destroys what the section held and creates the new variant with its default values,
    // into which the record is then read. If reading fails halfway, the section is left partly
    // filled, and the caller should discard it.
    return json::leer_registro(l, *std::get<I>(kRegistrosSeccion), v.template emplace<I>());
}

using LeerSeccion = bool (*)(json::Lector&, Sec::Variante&);

// Expands the index sequence into one function per variant, so a position known only while reading
// can select a type fixed at compile time. Entry 3, for instance, reads a CalidadDeDatos. The
// array grows with the variant by itself, but kRegistrosSeccion must get its record too or the
// build fails.
template <std::size_t... I>
constexpr std::array<LeerSeccion, sizeof...(I)> lectores_seccion(std::index_sequence<I...>) {
    return {&leer_variante_seccion<I>...};
}

// The reader of each variant's record, by the variant's index.
constexpr auto kLectoresSeccion = lectores_seccion(std::make_index_sequence<std::variant_size_v<Sec::Variante>>{});

// ---- the other records -----------------------------------------------------------------

constexpr json::CampoDe<KpiReporte> kCamposKpi[] = {
    json::campo<&KpiReporte::titulo>("titulo", json::kRequerido),
    json::campo<&KpiReporte::modo>("modo", json::kRequerido),
    json::campo<&KpiReporte::prefijo>("prefijo"),
    json::campo<&KpiReporte::sufijo>("sufijo"),
};
constexpr json::RegistroDe<KpiReporte> kRegistroKpi{"KpiReporte", kCamposKpi};

// A signatory may leave out any of its keys, which allows a blank line to be signed by hand.
constexpr json::CampoDe<FirmanteReporte> kCamposFirmante[] = {
    json::campo<&FirmanteReporte::nombre>("nombre"),
    json::campo<&FirmanteReporte::cargo>("cargo"),
    json::campo<&FirmanteReporte::area>("area"),
};
constexpr json::RegistroDe<FirmanteReporte> kRegistroFirmante{"FirmanteReporte", kCamposFirmante};

// A block needs an id and a section. Visibility may be omitted.
constexpr json::CampoDe<BloqueReporte> kCamposBloque[] = {
    json::campo<&BloqueReporte::id>("id", json::kRequerido),
    json::campo<&BloqueReporte::visible>("visible"),
    json::campo<&BloqueReporte::seccion>("seccion", json::kRequerido),
};
constexpr json::RegistroDe<BloqueReporte> kRegistroBloque{"BloqueReporte", kCamposBloque};

// All the keys are optional, so a template that mentions only the backup says nothing about the
// mail draft.
constexpr json::CampoDe<AccionSalidaReporte> kCamposAccion[] = {
    json::campo<&AccionSalidaReporte::guardar_respaldo>("guardar_respaldo"),
    json::campo<&AccionSalidaReporte::carpeta_respaldo>("carpeta_respaldo"),
    json::campo<&AccionSalidaReporte::generar_borrador_correo_eml>("generar_borrador_correo_eml"),
    json::campo<&AccionSalidaReporte::correo_destino>("correo_destino"),
    json::campo<&AccionSalidaReporte::correo_asunto>("correo_asunto"),
};
constexpr json::RegistroDe<AccionSalidaReporte> kRegistroAccion{"AccionSalidaReporte", kCamposAccion};

// Every style key is optional, so a file can set only the theme and leave the rest out.
constexpr json::CampoDe<EstiloDocumentoReporte> kCamposEstilo[] = {
    json::campo<&EstiloDocumentoReporte::tema>("tema"),
    json::campo<&EstiloDocumentoReporte::tipografia>("tipografia"),
    json::campo<&EstiloDocumentoReporte::acento_personalizado_hex>("acento_personalizado_hex"),
    json::campo<&EstiloDocumentoReporte::densidad>("densidad"),
    json::campo<&EstiloDocumentoReporte::mostrar_indice_contenido>("mostrar_indice_contenido"),
    json::campo<&EstiloDocumentoReporte::etiqueta_clasificacion>("etiqueta_clasificacion"),
};
constexpr json::RegistroDe<EstiloDocumentoReporte> kRegistroEstilo{"EstiloDocumentoReporte", kCamposEstilo};

// Sixteen keys, written in this order.
constexpr json::CampoDe<PlantillaVdss> kCamposPlantilla[] = {
    json::campo<&PlantillaVdss::version>("version", json::kRequerido),
    json::campo<&PlantillaVdss::titulo>("titulo"),
    json::campo<&PlantillaVdss::subtitulo>("subtitulo"),
    json::campo<&PlantillaVdss::organizacion>("organizacion"),
    json::campo<&PlantillaVdss::autor>("autor"),
    json::campo<&PlantillaVdss::pie_pagina>("pie_pagina"),
    json::campo<&PlantillaVdss::estilo>("estilo"),
    json::campo<&PlantillaVdss::orientacion>("orientacion"),
    json::campo<&PlantillaVdss::bloques>("bloques"),
    json::campo<&PlantillaVdss::accion_salida>("accion_salida"),
    json::campo<&PlantillaVdss::siguiente_secuencia>("siguiente_secuencia"),
    json::campo<&PlantillaVdss::ruta_logo>("ruta_logo"),
    json::campo<&PlantillaVdss::mostrar_numero_pagina>("mostrar_numero_pagina"),
    json::campo<&PlantillaVdss::estilo_doc>("estilo_doc"),
    json::campo<&PlantillaVdss::modo_codigo_latex>("modo_codigo_latex"),
    json::campo<&PlantillaVdss::codigo_latex_documento>("codigo_latex_documento"),
};
// The top-level record. Its key table reaches the others through the types of its members: blocks
// lead to sections, and sections to indicators and signatories.
constexpr json::RegistroDe<PlantillaVdss> kRegistroPlantilla{"PlantillaVdss", kCamposPlantilla};

}  // namespace

// ---- enumerations: the name as a string -------------------------------------------------

void serializar(EstiloPlantillaReporte v, json::Escritor& e) { e.cadena(nombre_variante(v)); }
// Each reader looks the text up in the table of names for its enumeration. The names are part of
// the file format, so renaming one makes templates already saved with it unreadable.
bool deserializar(json::Lector& l, EstiloPlantillaReporte& v) { return json::leer_nombre(l, nombres::kEstilosPlantilla, v); }
void serializar(OrientacionReporte v, json::Escritor& e) { e.cadena(nombre_variante(v)); }
bool deserializar(json::Lector& l, OrientacionReporte& v) { return json::leer_nombre(l, nombres::kOrientaciones, v); }
void serializar(TemaReporte v, json::Escritor& e) { e.cadena(nombre_variante(v)); }
bool deserializar(json::Lector& l, TemaReporte& v) { return json::leer_nombre(l, nombres::kTemas, v); }
void serializar(TipografiaReporte v, json::Escritor& e) { e.cadena(nombre_variante(v)); }
bool deserializar(json::Lector& l, TipografiaReporte& v) { return json::leer_nombre(l, nombres::kTipografias, v); }
void serializar(DensidadReporte v, json::Escritor& e) { e.cadena(nombre_variante(v)); }
bool deserializar(json::Lector& l, DensidadReporte& v) { return json::leer_nombre(l, nombres::kDensidades, v); }
void serializar(AgregacionReporte v, json::Escritor& e) { e.cadena(nombre_variante(v)); }
bool deserializar(json::Lector& l, AgregacionReporte& v) { return json::leer_nombre(l, nombres::kAgregaciones, v); }
void serializar(NivelDestacado v, json::Escritor& e) { e.cadena(nombre_variante(v)); }
bool deserializar(json::Lector& l, NivelDestacado& v) { return json::leer_nombre(l, nombres::kNiveles, v); }

// ---- KPI mode: "ConteoFilas", or {"SumaColumna": "Monto"} -------------------------------

void serializar(const ModoKpiReporte& m, json::Escritor& e) {
    // Uses the kind's value as a position in kModosKpi, so the table has to keep the order of
    // ModoKpiReporte::Tipo. The reader below depends on the same order.
    const std::string_view nombre = nombres::kModosKpi[static_cast<std::size_t>(m.tipo)];
    // These two kinds need no text and are written as a bare string. The others are written as an
    // object with one member, whose value is the column name or the formula.
    if (m.tipo == ModoKpiReporte::Tipo::ConteoFilas || m.tipo == ModoKpiReporte::Tipo::CompletitudGlobal) {
        e.cadena(nombre);
        return;
    }
    e.abrir_objeto();
    e.clave(nombre);
    e.cadena(m.texto);
    e.cerrar_objeto();
}

// Accepts both written forms. leer_enum finds the name and passes its position and whether it came
// inside an object; the callback then checks that this form suits the kind.
bool deserializar(json::Lector& l, ModoKpiReporte& m) {
    return json::leer_enum(l, nombres::kModosKpi, [&m](json::Lector& lec, std::size_t i, bool objeto) {
        // Replaces the whole mode first, so a text from an earlier value cannot survive in a kind
        // that uses none.
        m = ModoKpiReporte{static_cast<ModoKpiReporte::Tipo>(i), {}};
        // Positions 0 and 1 must be the two kinds without text, ConteoFilas and CompletitudGlobal.
        // As a bare name they are complete, and inside an object their value must read as a unit.
        // Inserting another kind before them would break this test.
        if (i < 2) return !objeto || lec.leer_unidad();
        // A column or formula kind given as a bare name lacks its text, so it is refused with a
        // type error.
        if (!objeto)
            return lec.fallar(json::mensajes::tipo_invalido(json::mensajes::kVarianteUnidad, json::esperado::kVarianteNueva));
        return lec.leer_cadena(m.texto);
    });
}

// ---- sections: {"<Variante>": {record}} -------------------------------------------------

void serializar(const SeccionReporte& s, json::Escritor& e) {
    e.abrir_objeto();
    e.clave(s.nombre_variante());
    std::visit(
        [&e](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // Picks the record by the type of the section held and not by its index. This works
            // because each section type appears exactly once in kRegistrosSeccion; a repeated type
            // would not compile.
            json::escribir_registro(e, *std::get<const json::RegistroDe<T>*>(kRegistrosSeccion), v);
        },
        s.variante);
    e.cerrar_objeto();
}

bool deserializar(json::Lector& l, SeccionReporte& s) {
    // A bare name is refused for every section, including the page break, because each one carries
    // a record.
    return json::leer_enum(l, nombres::kSecciones, [&s](json::Lector& lec, std::size_t i, bool objeto) {
        if (!objeto)
            return lec.fallar(
                json::mensajes::tipo_invalido(json::mensajes::kVarianteUnidad, json::esperado::kVarianteRegistro));
        // The position comes from nombres::kSecciones but selects a reader by variant index. Both
        // must follow the order of SeccionReporte::Variante, or a name would be read as another
        // kind of section.
        return kLectoresSeccion[i](lec, s.variante);
    });
}

// ---- records ---------------------------------------------------------------------------

void serializar(const KpiReporte& k, json::Escritor& e) { json::escribir_registro(e, kRegistroKpi, k); }
bool deserializar(json::Lector& l, KpiReporte& k) { return json::leer_registro(l, kRegistroKpi, k); }
void serializar(const FirmanteReporte& f, json::Escritor& e) { json::escribir_registro(e, kRegistroFirmante, f); }
bool deserializar(json::Lector& l, FirmanteReporte& f) { return json::leer_registro(l, kRegistroFirmante, f); }
void serializar(const BloqueReporte& b, json::Escritor& e) { json::escribir_registro(e, kRegistroBloque, b); }
bool deserializar(json::Lector& l, BloqueReporte& b) { return json::leer_registro(l, kRegistroBloque, b); }
void serializar(const AccionSalidaReporte& a, json::Escritor& e) { json::escribir_registro(e, kRegistroAccion, a); }
bool deserializar(json::Lector& l, AccionSalidaReporte& a) { return json::leer_registro(l, kRegistroAccion, a); }
void serializar(const EstiloDocumentoReporte& s, json::Escritor& e) { json::escribir_registro(e, kRegistroEstilo, s); }
bool deserializar(json::Lector& l, EstiloDocumentoReporte& s) { return json::leer_registro(l, kRegistroEstilo, s); }
void serializar(const PlantillaVdss& p, json::Escritor& e) { json::escribir_registro(e, kRegistroPlantilla, p); }
bool deserializar(json::Lector& l, PlantillaVdss& p) { return json::leer_registro(l, kRegistroPlantilla, p); }

// ---- the document ------------------------------------------------------------------------

std::string plantilla_vdss_a_json(const PlantillaVdss& plantilla) {
    std::string texto = json::escribir_documento([&plantilla](json::Escritor& e) { serializar(plantilla, e); });
    // Texts that came from outside (a file name in a title) may hold bytes that are not
    // UTF-8; the reader refuses such a file, so they are written as U+FFFD instead.
    if (!tabro::utf8_valido(texto)) texto = tabro::utf8_con_reemplazo(texto);
    return texto;
}

// Returns either a complete template or an error. The partly read p stays local, so a failed read
// never reaches the caller.
std::expected<PlantillaVdss, ErrorTabla> plantilla_vdss_desde_json(std::string_view texto) {
    PlantillaVdss p;
    json::Lector l(texto);
    // terminar runs only after the record was read, and makes text left over after the document an
    // error. Both failures leave their message in the reader, from where it is taken here.
    if (!deserializar(l, p) || !l.terminar()) return std::unexpected(ErrorTabla::json(l.error().texto()));
    // Checked after the full read, so a file of another version whose keys or values do not fit is
    // reported as a JSON error instead. Only the exact supported version is accepted, neither
    // older nor newer.
    if (p.version != PlantillaVdss::kVersionSoportada)
        return std::unexpected(ErrorTabla::version_incompatible(p.version, PlantillaVdss::kVersionSoportada));
    return p;
}

std::expected<PlantillaVdss, ErrorTabla> cargar_plantilla_vdss(const std::filesystem::path& ruta) {
    auto texto = tabro::leer_archivo_utf8(ruta);
    // A file that cannot be read keeps its own error, distinct from the JSON and version errors of
    // the parsing step.
    if (!texto) return std::unexpected(std::move(texto.error()));
    return plantilla_vdss_desde_json(*texto);
}

std::expected<void, ErrorTabla> guardar_plantilla_vdss(const PlantillaVdss& plantilla,
                                                       const std::filesystem::path& ruta) {
    // The folders come first because the file cannot be created in one that does not exist. A
    // failure here returns before anything is written.
    if (auto r = tabro::crear_carpetas_padre(ruta); !r) return r;
    // The text is complete before the write begins, so a failure while building it cannot leave
    // half a document at the destination.
    return tabro::escribir_archivo_atomico(ruta, plantilla_vdss_a_json(plantilla));
}

}  // namespace dossa
