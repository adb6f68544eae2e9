// The built-in templates as data: one table of fields per template, each row the values that
// differ from a new field, and one record per template with its texts and theme. A builder
// turns a record into a new template.
#include "velto_planca_core/plantillas.hpp"

#include <optional>
#include <span>
#include <string_view>

namespace planca {

const std::array<TemaVisualForm, 6> TEMAS_VISUALES_FORM = {{
    {"velto_lima", "Velto Lima Industrial", "#9CCC65", "#12161C", "#1E2530", "#E6EDF5"},
    {"marketing_creativo", "Marketing Creativo", "#7C6AF0", "#141422", "#1E2034", "#EEF1FF"},
    {"aeroespacial_tecnico", "Aeroespacial Técnico", "#3898EC", "#0F1722", "#182334", "#E6F0FA"},
    {"atencion_claro", "Atención al Cliente Claro", "#1E88E5", "#F2F5F9", "#FFFFFF", "#182230"},
    {"ciberseguridad_cyber", "Ciberseguridad Cyber", "#26C6DA", "#0B1117", "#121D27", "#DCF4F7"},
    {"logistica_contraste", "Logística Alto Contraste", "#E5A93B", "#14161A", "#1E2229", "#F2F4F8"},
}};

namespace {

using T = TipoCampo;
using Opciones = std::span<const std::string_view>;

// What a row sets beyond id, label, column, kind, required and help; the rest keeps the new
// field's value.
struct Ajustes {
    std::string_view defecto{};
    Opciones opciones{};
    std::optional<double> min_valor{};
    std::optional<double> max_valor{};
    std::optional<std::uint64_t> min_longitud{};
    std::optional<std::uint64_t> max_longitud{};
    std::string_view prefijo{};
    bool sin_duplicados = false;
    bool ancho_completo = false;
    std::uint8_t ancho_cols = 1;
    std::uint8_t escala_max = 5;
    std::string_view mascara{};
    bool mayusculas = false;
};

struct FilaCampo {
    std::string_view id;
    std::string_view etiqueta;
    std::string_view columna;
    TipoCampo tipo;
    bool obligatorio;
    std::string_view ayuda;
    Ajustes otros{};
};

struct FichaPlantilla {
    std::string_view nombre;
    std::string_view categoria;
    std::string_view descripcion;
    std::string_view tema;   // id of a preset; empty keeps the visual defaults
    std::string_view boton;  // empty keeps the default button text
    std::span<const FilaCampo> campos;
    bool organizar;  // laid out by its builder
};

CampoFormulario campo_de(const FilaCampo& f) {
    CampoFormulario c = CampoFormulario::por_defecto();
    c.id = f.id;
    c.etiqueta = f.etiqueta;
    c.columna_destino = f.columna;
    c.tipo = f.tipo;
    c.obligatorio = f.obligatorio;
    c.ayuda = f.ayuda;
    const Ajustes& a = f.otros;
    c.valor_defecto = a.defecto;
    c.opciones.assign(a.opciones.begin(), a.opciones.end());
    c.min_valor = a.min_valor;
    c.max_valor = a.max_valor;
    c.min_longitud = a.min_longitud;
    c.max_longitud = a.max_longitud;
    if (!a.prefijo.empty()) c.patron_prefijo = std::string(a.prefijo);
    c.permitir_duplicado = !a.sin_duplicados;
    c.ancho_completo = a.ancho_completo;
    c.ancho_cols = a.ancho_cols;
    c.escala_max = a.escala_max;
    c.mascara = a.mascara;
    c.forzar_mayusculas = a.mayusculas;
    return c;
}

PlantillaFormulario plantilla_de(const FichaPlantilla& f) {
    PlantillaFormulario p;
    p.nombre = f.nombre;
    p.categoria = f.categoria;
    p.descripcion = f.descripcion;
    p.visual = ConfigVisualForm::por_defecto();
    for (const TemaVisualForm& t : TEMAS_VISUALES_FORM)
        if (t.id == f.tema) p.visual.aplicar_tema(t);
    if (!f.boton.empty()) p.visual.texto_boton_enviar = f.boton;
    p.campos.reserve(f.campos.size());
    for (const FilaCampo& fila : f.campos) p.campos.push_back(campo_de(fila));
    if (f.organizar) p.auto_organizar();
    return p;
}

// ---- The blank form ----

constexpr FilaCampo kCamposNuevo[] = {
    {"folio", "Folio / ID", "Folio", T::FolioCodigo, true, "", {.defecto = "REG-001", .sin_duplicados = true}},
    {"concepto", "Concepto", "Concepto", T::TextoCorto, true, ""},
    {"importe", "Importe", "Importe", T::Moneda, false, "", {.defecto = "0.00", .min_valor = 0}},
};
constexpr FichaPlantilla kNuevo{"Formulario Nuevo — Vudiv Velto", "Personalizado",
                                "Formulario personalizable listo para definir campos propios.", "", "", kCamposNuevo,
                                false};

}  // namespace

PlantillaFormulario plantilla_formulario_nuevo() { return plantilla_de(kNuevo); }

}  // namespace planca
