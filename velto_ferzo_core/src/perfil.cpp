// The .vfrz document: one table of members per record drives the writer and the reader.
#include "velto_ferzo_core/perfil.hpp"

#include "tabro_core/json.hpp"

#include <array>
#include <span>

namespace ferzo {

namespace json = tabro::json;

namespace {

// Converts a PerfilVfrz to JSON text and back from constant tables. Each table entry ties a JSON
// key to a struct member and, where a plain value won't do, to a format type whose leer and
// escribir handle it. PerfilVfrz::desde_json and a_json both start from kRegistroPerfil, which
// reaches the nested option records through FormatoRegistro. The enumeration names below are
// looked up by numeric value, so their order is part of the format.
constexpr std::array<std::string_view, 4> kNombresModo{"ExtractorPdf", "OcrEscaneo", "ConversorUniversal",
                                                       "Carpetas"};
constexpr std::array<std::string_view, 3> kNombresMotor{"Automatico", "WindowsOcr", "TesseractLocal"};
// The position is the enumerator's numeric value. Reordering the names changes what every stored
// value means, while renaming one changes the text that goes into new documents.
constexpr std::array<std::string_view, 6> kNombresSeparador{"Automatico",    "EspaciosMultiples", "Tabulador",
                                                            "BarraVertical", "PuntoYComa",        "UnaSolaColumna"};
constexpr std::array<std::string_view, 6> kNombresFormato{"Csv", "Excel", "Json", "Jsonl", "Xml", "Vtbr"};

template <class E, std::size_t N>
std::string_view nombre_de(const std::array<std::string_view, N>& nombres, E valor) {
    // The remainder keeps the index inside the array for a value outside the enumeration: with
    // four names, 5 gives index 1, "OcrEscaneo", instead of reading past the end.
    return nombres[static_cast<std::size_t>(valor) % N];
}

// An enumeration stored by its name: "Nombre", or {"Nombre": null} when read.
template <class E, const auto& kNombres>
struct FormatoEnum {
    static bool leer(json::Lector& l, E& v) { return json::leer_nombre(l, std::span(kNombres), v); }
    static void escribir(json::Escritor& e, E v) { e.cadena(nombre_de(kNombres, v)); }
};

// The record table is a template argument taken by reference, so it must be a constant with static
// storage, declared before the table that names it. That is why the option tables come before
// kCamposPerfil.
template <class R, const json::RegistroDe<R>& kRegistro>
struct FormatoRegistro {
    // A member missing from a present record keeps that record's default alone.
    static bool leer(json::Lector& l, R& v) { return json::leer_registro(l, kRegistro, v); }
    static void escribir(json::Escritor& e, const R& v) { json::escribir_registro(e, kRegistro, v); }
};

// A 32-bit distance. A number beyond the float range reads as infinite, which the document
// writes as null; null therefore reads back as the member's default instead of failing, so
// every profile the program writes opens again.
struct FormatoDistancia {
    static bool leer(json::Lector& l, float& v) {
        bool nulo = false;
        // False here means the reading itself failed; whether a null was found comes back in nulo.
        if (!l.leer_nulo_si_hay(nulo)) return false;
        // On null, v is not assigned: the default survives only because the caller's record
        // already holds it.
        return nulo || l.leer_f32(v);
    }
    static void escribir(json::Escritor& e, float v) { e.numero_f32(v); }
};

using FormatoModo = FormatoEnum<ModoTrabajoConector, kNombresModo>;
using FormatoMotor = FormatoEnum<MotorOcr, kNombresMotor>;
using FormatoSeparador = FormatoEnum<SeparadorOcr, kNombresSeparador>;
using FormatoFormato = FormatoEnum<FormatoSalidaConector, kNombresFormato>;

using Pdf = OpcionesPdf;
// The two distances name FormatoDistancia so that null is accepted; the flag leaves its format to
// json::campo.
constexpr json::CampoDe<Pdf> kCamposPdf[] = {
    json::campo<&Pdf::tolerancia_y, FormatoDistancia>("tolerancia_y"),
    json::campo<&Pdf::umbral_espacio_col, FormatoDistancia>("umbral_espacio_col"),
    json::campo<&Pdf::primera_fila_encabezados>("primera_fila_encabezados"),
};
constexpr json::RegistroDe<Pdf> kRegistroPdf{"OpcionesPdf", kCamposPdf};

using Ocr = OpcionesOcr;
// primera_fila_encabezados is also a key of the PDF options. The two don't clash because each set
// of options is a nested object of its own.
constexpr json::CampoDe<Ocr> kCamposOcr[] = {
    json::campo<&Ocr::motor, FormatoMotor>("motor"),
    json::campo<&Ocr::idioma>("idioma"),
    json::campo<&Ocr::ruta_tesseract>("ruta_tesseract"),
    json::campo<&Ocr::separador, FormatoSeparador>("separador"),
    json::campo<&Ocr::primera_fila_encabezados>("primera_fila_encabezados"),
    json::campo<&Ocr::ignorar_lineas_vacias>("ignorar_lineas_vacias"),
    json::campo<&Ocr::max_paginas_pdf>("max_paginas_pdf"),
};
constexpr json::RegistroDe<Ocr> kRegistroOcr{"OpcionesOcr", kCamposOcr};

using Ren = OpcionesRenombrado;
constexpr json::CampoDe<Ren> kCamposRenombrado[] = {
    json::campo<&Ren::sin_acentos>("sin_acentos"),
    json::campo<&Ren::espacios_a_guion_bajo>("espacios_a_guion_bajo"),
    json::campo<&Ren::minusculas>("minusculas"),
    json::campo<&Ren::prefijo>("prefijo"),
    json::campo<&Ren::sufijo>("sufijo"),
};
constexpr json::RegistroDe<Ren> kRegistroRenombrado{"OpcionesRenombrado", kCamposRenombrado};

using P = PerfilVfrz;
// A member added to PerfilVfrz needs an entry here, or it is neither written nor read. The strings
// are the document's keys, independent of the C++ names, so a member can be renamed without
// touching saved profiles as long as its string stays.
constexpr json::CampoDe<P> kCamposPerfil[] = {
    json::campo<&P::version>("version"),
    json::campo<&P::nombre>("nombre"),
    json::campo<&P::modo, FormatoModo>("modo"),
    json::campo<&P::ruta_origen>("ruta_origen"),
    json::campo<&P::opciones_pdf, FormatoRegistro<Pdf, kRegistroPdf>>("opciones_pdf"),
    json::campo<&P::opciones_ocr, FormatoRegistro<Ocr, kRegistroOcr>>("opciones_ocr"),
    json::campo<&P::formato_salida, FormatoFormato>("formato_salida"),
    json::campo<&P::ruta_carpeta>("ruta_carpeta"),
    json::campo<&P::incluir_subcarpetas>("incluir_subcarpetas"),
    json::campo<&P::extensiones_filtro>("extensiones_filtro"),
    json::campo<&P::incluir_col_origen>("incluir_col_origen"),
    json::campo<&P::opciones_renombrado, FormatoRegistro<Ren, kRegistroRenombrado>>("opciones_renombrado"),
};
constexpr json::RegistroDe<P> kRegistroPerfil{"PerfilVfrz", kCamposPerfil};

}  // namespace

// These overloads share the arrays used by the document formats, so the text they return is the
// same text a profile stores.
std::string_view nombre_variante(ModoTrabajoConector modo) { return nombre_de(kNombresModo, modo); }
std::string_view nombre_variante(MotorOcr motor) { return nombre_de(kNombresMotor, motor); }
std::string_view nombre_variante(SeparadorOcr separador) { return nombre_de(kNombresSeparador, separador); }
std::string_view nombre_variante(FormatoSalidaConector formato) { return nombre_de(kNombresFormato, formato); }

std::expected<PerfilVfrz, std::string> PerfilVfrz::desde_json(std::string_view texto) {
    auto perfil = json::leer_documento<PerfilVfrz>(
        texto, [](json::Lector& l, PerfilVfrz& p) { return json::leer_registro(l, kRegistroPerfil, p); });
    if (!perfil) return std::unexpected("Error leyendo perfil .vfrz: " + perfil.error().texto());
    // The library's result carries its own error type, so the value is moved out and wrapped again
    // instead of being returned as it is.
    return std::move(*perfil);
}

// A failure while writing is passed on as it comes, without the prefix that desde_json puts before
// its errors.
std::expected<std::string, std::string> PerfilVfrz::a_json() const {
    return json::escribir_documento([this](json::Escritor& e) { json::escribir_registro(e, kRegistroPerfil, *this); });
}

}  // namespace ferzo
