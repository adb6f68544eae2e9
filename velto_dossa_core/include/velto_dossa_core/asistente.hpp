// The report wizard's answers (`AsistenteReporte`), the six document types and what each
// presets for a table, and the template built from the answers.
#pragma once

#include "velto_dossa_core/modelo.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace dossa {

enum class TipoDocumentoAsistente : std::uint8_t {
    InformeEjecutivo,
    ComercialVentas,
    AuditoriaCalidad,
    OperacionLogistica,
    ResumenFinanciero,
    TecnicoLatex,
};

inline constexpr TipoDocumentoAsistente kTiposDocumento[] = {
    TipoDocumentoAsistente::InformeEjecutivo,   TipoDocumentoAsistente::ComercialVentas,
    TipoDocumentoAsistente::AuditoriaCalidad,   TipoDocumentoAsistente::OperacionLogistica,
    TipoDocumentoAsistente::ResumenFinanciero,  TipoDocumentoAsistente::TecnicoLatex,
};

// "Técnico / Editorial LaTeX"
std::string_view titulo_tipo_documento(TipoDocumentoAsistente tipo);
// "Documento técnico con macros de datos y edición en código LaTeX"
std::string_view subtitulo_tipo_documento(TipoDocumentoAsistente tipo);

// The template kind a theme belongs with; choosing a theme sets it.
EstiloPlantillaReporte estilo_de_tema(TemaReporte tema);

// Member defaults are the wizard's defaults.
struct AsistenteReporte {
    std::string titulo = "Informe Ejecutivo";
    std::string subtitulo = "Generado con el Asistente Profesional de Velto Dossa";
    std::string organizacion = "Mi Organización";
    std::string autor = "Analista";
    std::string clasificacion = "USO INTERNO";
    // Column names (not positions); nothing checks them against the table.
    std::optional<std::string> col_categoria;
    std::optional<std::string> col_metrica_principal;
    std::optional<std::string> col_metrica_secundaria;
    OrientacionReporte orientacion = OrientacionReporte::Vertical;
    bool incluir_portada = true;
    bool mostrar_indice_contenido = false;
    bool incluir_kpis = true;
    bool incluir_tabla_agrupada = true;
    bool incluir_calidad = true;
    bool incluir_muestra = true;
    bool incluir_destacado = true;
    bool incluir_conclusiones = true;
    bool incluir_firmas = false;
    bool abrir_modo_codigo = false;
    TipografiaReporte tipografia = TipografiaReporte::Sans;
    DensidadReporte densidad = DensidadReporte::Estandar;
    TipoDocumentoAsistente tipo_documento = TipoDocumentoAsistente::InformeEjecutivo;
    TemaReporte tema = TemaReporte::AzulEjecutivo;

    static AsistenteReporte por_defecto() { return {}; }
    // A whole new set of answers for the type, with the columns suggested for the table.
    static AsistenteReporte aplicar_tipo_documento(TipoDocumentoAsistente tipo, const TablaDatos& tabla);
    // The template the answers describe, its Velto-TeX text included.
    PlantillaVdss generar_plantilla(const TablaDatos& tabla) const;

    friend bool operator==(const AsistenteReporte&, const AsistenteReporte&) = default;
};

}  // namespace dossa
