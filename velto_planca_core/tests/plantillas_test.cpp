// Built-in content: the theme presets, the automatic free-canvas layout and the templates,
// each template compared field by field with its table as the program's documentation
// writes it.
#include "velto_planca_core/plantillas.hpp"

#include "formularios_prueba.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace planca {
namespace {

using T = TipoCampo;

struct Caja {
    float x, y, ancho, alto;
    friend bool operator==(const Caja&, const Caja&) = default;
};
void PrintTo(const Caja& c, std::ostream* os) { *os << "(" << c.x << ", " << c.y << ", " << c.ancho << " × " << c.alto << ")"; }

std::vector<Caja> cajas(const PlantillaFormulario& p) {
    std::vector<Caja> r;
    for (const CampoFormulario& c : p.campos) r.push_back({c.pos_x, c.pos_y, c.ancho_px, c.alto_px});
    return r;
}

// ---- Layout ----

struct Entrada {
    TipoCampo tipo;
    bool completo = false;
    std::uint8_t cols = 1;
};

PlantillaFormulario plantilla_de(const std::vector<Entrada>& entradas) {
    PlantillaFormulario p;
    for (const Entrada& e : entradas) {
        CampoFormulario c = prueba::campo("C" + std::to_string(p.campos.size()), e.tipo);
        c.ancho_completo = e.completo;
        c.ancho_cols = e.cols;
        c.pos_x = -5;  // a box from before, replaced
        p.campos.push_back(c);
    }
    return p;
}

TEST(AutoOrganizar, Casos) {
    struct Caso {
        const char* nombre;
        std::vector<Entrada> entradas;
        std::vector<Caja> esperadas;
    };
    const std::vector<Caso> casos = {
        {"vacia", {}, {}},
        {"un medio campo", {{T::Numero}}, {{20, 20, 340, 86}}},
        {"medio y luego completo", {{T::TextoCorto}, {T::TextoLargo}}, {{20, 20, 340, 86}, {20, 120, 700, 122}}},
        {"seccion primero", {{T::Seccion}, {T::Fecha}}, {{20, 20, 700, 52}, {20, 86, 340, 86}}},
        {"ancho_cols 2 y TextoLargo sin ancho_completo son completos",
         {{T::Casilla, false, 2}, {T::TextoLargo}, {T::NotaInformativa}},
         {{20, 20, 700, 86}, {20, 120, 700, 122}, {20, 256, 700, 64}}},
        {"fila tan alta como su campo mas alto",
         {{T::Casilla}, {T::Escala}, {T::Telefono}},
         {{20, 20, 340, 86}, {380, 20, 340, 96}, {20, 130, 340, 86}}},
        {"encuesta de marketing",
         {{T::Seccion, true, 2}, {T::FolioCodigo}, {T::TextoCorto}, {T::Correo}, {T::ListaOpciones},
          {T::Escala, true, 2}, {T::Escala}, {T::Casilla}, {T::SeleccionMultiple, true, 2}, {T::TextoLargo, true, 2}},
         {{20, 20, 700, 52}, {20, 86, 340, 86}, {380, 86, 340, 86}, {20, 186, 340, 86}, {380, 186, 340, 86},
          {20, 286, 700, 96}, {20, 396, 340, 96}, {380, 396, 340, 86}, {20, 506, 700, 116}, {20, 636, 700, 122}}},
    };
    for (const Caso& caso : casos) {
        PlantillaFormulario p = plantilla_de(caso.entradas);
        p.visual.modo_lienzo = ModoLienzoFormulario::Libre;
        PlantillaFormulario antes = p;
        p.auto_organizar();
        EXPECT_EQ(cajas(p), caso.esperadas) << caso.nombre;
        // Only the boxes change, and a second layout gives the same ones.
        for (std::size_t i = 0; i < p.campos.size(); ++i) {
            CampoFormulario c = p.campos[i];
            std::tie(c.pos_x, c.pos_y, c.ancho_px, c.alto_px) =
                std::tie(antes.campos[i].pos_x, antes.campos[i].pos_y, antes.campos[i].ancho_px, antes.campos[i].alto_px);
            EXPECT_EQ(c, antes.campos[i]) << caso.nombre << " " << i;
        }
        EXPECT_EQ(p.visual, antes.visual) << caso.nombre;
        const PlantillaFormulario una_vez = p;
        p.auto_organizar();
        EXPECT_EQ(p, una_vez) << caso.nombre;
    }
}

// ---- Theme presets ----

TEST(TemasVisuales, SeisFilasQueSoloCambianElTema) {
    const std::vector<std::vector<std::string>> esperadas = {
        {"velto_lima", "Velto Lima Industrial", "#9CCC65", "#12161C", "#1E2530", "#E6EDF5"},
        {"marketing_creativo", "Marketing Creativo", "#7C6AF0", "#141422", "#1E2034", "#EEF1FF"},
        {"aeroespacial_tecnico", "Aeroespacial Técnico", "#3898EC", "#0F1722", "#182334", "#E6F0FA"},
        {"atencion_claro", "Atención al Cliente Claro", "#1E88E5", "#F2F5F9", "#FFFFFF", "#182230"},
        {"ciberseguridad_cyber", "Ciberseguridad Cyber", "#26C6DA", "#0B1117", "#121D27", "#DCF4F7"},
        {"logistica_contraste", "Logística Alto Contraste", "#E5A93B", "#14161A", "#1E2229", "#F2F4F8"},
    };
    ASSERT_EQ(TEMAS_VISUALES_FORM.size(), esperadas.size());
    for (std::size_t i = 0; i < esperadas.size(); ++i) {
        const TemaVisualForm& t = TEMAS_VISUALES_FORM[i];
        EXPECT_EQ((std::vector<std::string>{t.id, t.nombre, t.acento, t.fondo, t.tarjeta, t.texto}), esperadas[i]) << i;
        ConfigVisualForm v = ConfigVisualForm::por_defecto();
        v.modo_lienzo = ModoLienzoFormulario::Libre;
        v.columnas_cuadricula = 3;
        v.texto_boton_enviar = "Enviar";
        ConfigVisualForm esperado = v;
        esperado.tema_id = esperadas[i][0];
        esperado.color_acento_hex = esperadas[i][2];
        esperado.color_fondo_hex = esperadas[i][3];
        esperado.color_tarjeta_hex = esperadas[i][4];
        esperado.color_texto_hex = esperadas[i][5];
        v.aplicar_tema(t);
        EXPECT_EQ(v, esperado) << i;
    }
    // The first row is the visual defaults.
    ConfigVisualForm v = ConfigVisualForm::por_defecto();
    v.aplicar_tema(TEMAS_VISUALES_FORM[0]);
    EXPECT_EQ(v, ConfigVisualForm::por_defecto());
}

// ---- Templates ----

// A field as a template table writes it: the new field's defaults, the six named columns
// and the other settings as "key=value" pairs split by "; " (options split by "|").
CampoFormulario fila(std::string id, std::string etiqueta, std::string columna, TipoCampo tipo, bool obligatorio,
                     std::string otros, std::string ayuda) {
    CampoFormulario c = CampoFormulario::por_defecto();
    c.id = std::move(id);
    c.etiqueta = std::move(etiqueta);
    c.columna_destino = std::move(columna);
    c.tipo = tipo;
    c.obligatorio = obligatorio;
    c.ayuda = std::move(ayuda);
    std::size_t inicio = 0;
    while (inicio < otros.size()) {
        std::size_t fin = otros.find("; ", inicio);
        if (fin == std::string::npos) fin = otros.size();
        const std::string par = otros.substr(inicio, fin - inicio);
        inicio = fin + 2;
        const std::size_t igual = par.find('=');
        const std::string k = par.substr(0, igual);
        const std::string v = par.substr(igual + 1);
        if (k == "valor_defecto") c.valor_defecto = v;
        else if (k == "min_valor") c.min_valor = std::stod(v);
        else if (k == "max_valor") c.max_valor = std::stod(v);
        else if (k == "min_longitud") c.min_longitud = std::stoull(v);
        else if (k == "max_longitud") c.max_longitud = std::stoull(v);
        else if (k == "patron_prefijo") c.patron_prefijo = v;
        else if (k == "permitir_duplicado") c.permitir_duplicado = v == "true";
        else if (k == "ancho_completo") c.ancho_completo = v == "true";
        else if (k == "ancho_cols") c.ancho_cols = static_cast<std::uint8_t>(std::stoi(v));
        else if (k == "escala_max") c.escala_max = static_cast<std::uint8_t>(std::stoi(v));
        else if (k == "mascara") c.mascara = v;
        else if (k == "forzar_mayusculas") c.forzar_mayusculas = v == "true";
        else if (k == "opciones") {
            for (std::size_t a = 0; a <= v.size();) {
                const std::size_t b = std::min(v.find('|', a), v.size());
                c.opciones.push_back(v.substr(a, b - a));
                a = b + 1;
            }
        } else ADD_FAILURE() << "unknown setting " << k;
    }
    return c;
}

// The template's fields one by one against the table, its texts and visual settings.
void comparar(const PlantillaFormulario& p, const std::vector<std::string>& textos, const ConfigVisualForm& visual,
              const std::vector<CampoFormulario>& campos) {
    EXPECT_EQ((std::vector<std::string>{p.nombre, p.categoria, p.descripcion}), textos);
    EXPECT_EQ(p.visual, visual) << p.nombre;
    ASSERT_EQ(p.campos.size(), campos.size()) << p.nombre;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        CampoFormulario c = p.campos[i];
        std::tie(c.pos_x, c.pos_y, c.ancho_px, c.alto_px) = std::tie(campos[i].pos_x, campos[i].pos_y, campos[i].ancho_px, campos[i].alto_px);
        EXPECT_EQ(c, campos[i]) << p.nombre << ", field " << i + 1;
    }
}

TEST(Plantillas, FormularioNuevo) {
    const PlantillaFormulario p = plantilla_formulario_nuevo();
    comparar(p, {"Formulario Nuevo — Vudiv Velto", "Personalizado", "Formulario personalizable listo para definir campos propios."},
             ConfigVisualForm::por_defecto(),
             {
                 fila("folio", "Folio / ID", "Folio", T::FolioCodigo, true, "valor_defecto=REG-001; permitir_duplicado=false", ""),
                 fila("concepto", "Concepto", "Concepto", T::TextoCorto, true, "", ""),
                 fila("importe", "Importe", "Importe", T::Moneda, false, "valor_defecto=0.00; min_valor=0", ""),
             });
    // Built alone it is not laid out.
    EXPECT_EQ(cajas(p), (std::vector<Caja>(3, {20, 20, 340, 86})));
    const ProyectoVplc d = ProyectoVplc::desde_plantilla(p);
    EXPECT_EQ(d.registros.encabezados, (std::vector<std::string>{"Folio", "Concepto", "Importe"}));
    EXPECT_EQ(d.registros.tipos_columnas,
              (std::vector<tabro::TipoColumna>{tabro::TipoColumna::Texto, tabro::TipoColumna::Texto, tabro::TipoColumna::Moneda}));
    EXPECT_EQ(d.registro_por_defecto(), (Registro{"REG-001", "", "0.00"}));
}

}  // namespace
}  // namespace planca
