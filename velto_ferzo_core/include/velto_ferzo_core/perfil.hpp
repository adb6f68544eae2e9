// The connector profile (PerfilVfrz): every setting of the connector's engines in one
// record, and its .vfrz document (JSON, members in declaration order, two-blank indent, no
// line feed after the last brace).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace ferzo {

enum class ModoTrabajoConector : std::uint8_t { ExtractorPdf, OcrEscaneo, ConversorUniversal, Carpetas };
enum class MotorOcr : std::uint8_t { Automatico, WindowsOcr, TesseractLocal };
enum class SeparadorOcr : std::uint8_t { Automatico, EspaciosMultiples, Tabulador, BarraVertical, PuntoYComa, UnaSolaColumna };
enum class FormatoSalidaConector : std::uint8_t { Csv, Excel, Json, Jsonl, Xml, Vtbr };

struct OpcionesPdf {
    float tolerancia_y = 4.0F;
    float umbral_espacio_col = 18.0F;
    bool primera_fila_encabezados = true;

    friend bool operator==(const OpcionesPdf&, const OpcionesPdf&) = default;
};

struct OpcionesOcr {
    MotorOcr motor = MotorOcr::Automatico;
    std::string idioma = "es-MX";
    std::string ruta_tesseract;
    SeparadorOcr separador = SeparadorOcr::Automatico;
    bool primera_fila_encabezados = true;
    bool ignorar_lineas_vacias = true;
    std::uint64_t max_paginas_pdf = 10;

    static OpcionesOcr predeterminadas() { return {}; }
    friend bool operator==(const OpcionesOcr&, const OpcionesOcr&) = default;
};

struct OpcionesRenombrado {
    bool sin_acentos = true;
    bool espacios_a_guion_bajo = true;
    bool minusculas = false;
    std::string prefijo;
    std::string sufijo;

    friend bool operator==(const OpcionesRenombrado&, const OpcionesRenombrado&) = default;
};

struct PerfilVfrz {
    std::uint32_t version = 1;
    std::string nombre = "Perfil Vudiv Velto";
    ModoTrabajoConector modo = ModoTrabajoConector::ExtractorPdf;
    std::optional<std::string> ruta_origen;
    OpcionesPdf opciones_pdf;
    OpcionesOcr opciones_ocr;
    FormatoSalidaConector formato_salida = FormatoSalidaConector::Excel;
    std::optional<std::string> ruta_carpeta;
    bool incluir_subcarpetas = false;
    std::string extensiones_filtro = "csv, xlsx, json, xml, pdf";
    bool incluir_col_origen = true;
    OpcionesRenombrado opciones_renombrado;

    static PerfilVfrz predeterminado() { return {}; }

    // "Error leyendo perfil .vfrz: " and the reader's fault with its line and column.
    static std::expected<PerfilVfrz, std::string> desde_json(std::string_view texto);
    // The document; no value of the record makes it fail.
    std::expected<std::string, std::string> a_json() const;

    friend bool operator==(const PerfilVfrz&, const PerfilVfrz&) = default;
};

// The names the document stores, in value order.
std::string_view nombre_variante(ModoTrabajoConector modo);
std::string_view nombre_variante(MotorOcr motor);
std::string_view nombre_variante(SeparadorOcr separador);
std::string_view nombre_variante(FormatoSalidaConector formato);

}  // namespace ferzo
