// Built-in content: the theme presets, the automatic free-canvas layout and the templates,
// each template compared field by field with its table as the program's documentation
// writes it.
#include "velto_planca_core/plantillas.hpp"

#include "velto_planca_core/mascaras.hpp"

#include "formularios_prueba.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace planca {

// A field shown as the JSON of a template holding it alone.
void PrintTo(const CampoFormulario& c, std::ostream* os) {
    // GoogleTest finds a PrintTo by looking in the namespace of the printed type. This one
    // therefore stands in planca itself, outside the unnamed namespace below, where that lookup
    // would not reach it.
    PlantillaFormulario p;
    // The one-field template borrows the program's own JSON writer, so a failed comparison prints
    // the field in the form a template is written in, with no second list of settings to keep up
    // to date here.
    p.campos = {c};
    *os << p.a_json_compacto();
}

namespace {

using T = TipoCampo;

// A field's position and size without the rest of the field, so that a whole layout can be written
// as a short table of numbers and compared in one step.
struct Caja {
    float x, y, ancho, alto;
    // Comparison is exact, with no tolerance. The expected coordinates are whole numbers that a
    // float holds exactly, so a layout that is off by a fraction fails.
    friend bool operator==(const Caja&, const Caja&) = default;
};
// Caja lives in the unnamed namespace, so its printer must be declared there too for GoogleTest to
// find it. Without it a failed layout would be shown as raw bytes.
void PrintTo(const Caja& c, std::ostream* os) { *os << "(" << c.x << ", " << c.y << ", " << c.ancho << " × " << c.alto << ")"; }

// The field with its box cleared, to compare everything else.
CampoFormulario sin_caja(CampoFormulario c) {
    // The parameter is a copy, so the caller's field keeps its box. Both sides of a comparison
    // must pass through here, or the zeros would be compared with real coordinates.
    c.pos_x = c.pos_y = c.ancho_px = c.alto_px = 0;
    return c;
}

// Boxes come out in field order, one for each field, so position i in an expected table always
// refers to field i of the template.
std::vector<Caja> cajas(const PlantillaFormulario& p) {
    std::vector<Caja> r;
    for (const CampoFormulario& c : p.campos) r.push_back({c.pos_x, c.pos_y, c.ancho_px, c.alto_px});
    return r;
}

// ---- Layout ----

struct Entrada {
    // The type alone can decide the width: in the cases below Seccion, TextoLargo and
    // NotaInformativa take the whole row even with the two defaults that follow.
    TipoCampo tipo;
    // This flag and the column count are separate requests for a full row. They are kept apart so
    // that a case can set one without the other, as the Casilla with cols 2 does.
    bool completo = false;
    std::uint8_t cols = 1;
};

// Turns the short entries into a template ready for layout. Settings outside an entry come from
// prueba::campo, and the visual settings stay as PlantillaFormulario creates them until the test
// changes them.
PlantillaFormulario plantilla_de(const std::vector<Entrada>& entradas) {
    PlantillaFormulario p;
    for (const Entrada& e : entradas) {
        // The size is read before the field is added, so the names count up from zero: C0, C1, C2.
        // Different names let the later comparison notice fields that changed places.
        CampoFormulario c = prueba::campo("C" + std::to_string(p.campos.size()), e.tipo);
        c.ancho_completo = e.completo;
        c.ancho_cols = e.cols;
        c.pos_x = -5;  // a box from before, replaced
        p.campos.push_back(c);
    }
    return p;
}

// Each case is laid out twice. The first pass is checked against the table and against a copy
// taken beforehand, the second against the result of the first.
TEST(AutoOrganizar, Casos) {
    struct Caso {
        // Shown with every failed check, since all cases share one loop and the line number alone
        // would not tell which one failed.
        const char* nombre;
        std::vector<Entrada> entradas;
        // Expected boxes in the order of the entries. An empty list states that a template without
        // fields is accepted and stays empty.
        std::vector<Caja> esperadas;
    };
    // The numbers follow from a left and top margin of 20. Half fields are 340 wide and start at x
    // 20 and 380; a full row is 340 + 20 + 340 = 700. The next row starts 14 below the tallest
    // field of the current one: 20 + 86 + 14 = 120 after ordinary fields, 20 + 52 + 14 = 86 after
    // a section, and 20 + 96 + 14 = 130 after a row holding an Escala. A full field never shares a
    // row, so a half field before it leaves the right side empty.
    const std::vector<Caso> casos = {
        {"vacia", {}, {}},
        {"un medio campo", {{T::Numero}}, {{20, 20, 340, 86}}},
        {"medio y luego completo", {{T::TextoCorto}, {T::TextoLargo}}, {{20, 20, 340, 86}, {20, 120, 700, 122}}},
        {"dos medios y un parrafo",
         {{T::TextoCorto}, {T::Numero}, {T::TextoLargo}},
         {{20, 20, 340, 86}, {380, 20, 340, 86}, {20, 120, 700, 122}}},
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
    // A failed expectation does not stop the loop, so one run reports every case that is wrong.
    for (const Caso& caso : casos) {
        PlantillaFormulario p = plantilla_de(caso.entradas);
        // Free mode is set before the copy is taken, so the later check on the visual settings
        // also shows that the layout leaves the mode as it found it.
        p.visual.modo_lienzo = ModoLienzoFormulario::Libre;
        // This must be a full copy made before the layout call, because auto_organizar changes the
        // template in place and nothing else keeps the earlier values.
        PlantillaFormulario antes = p;
        p.auto_organizar();
        EXPECT_EQ(cajas(p), caso.esperadas) << caso.nombre;
        // Only the boxes change, and a second layout gives the same ones.
        for (std::size_t i = 0; i < p.campos.size(); ++i)
            EXPECT_EQ(sin_caja(p.campos[i]), sin_caja(antes.campos[i])) << caso.nombre << " " << i;
        // The layout reads and writes fields only as far as this test is concerned: theme,
        // colours, mode and column count must all come out as they went in.
        EXPECT_EQ(p.visual, antes.visual) << caso.nombre;
        // The whole template is compared after the second call, not just its boxes. This shows
        // that the result depends on the fields and their order, not on the positions they already
        // had.
        const PlantillaFormulario una_vez = p;
        p.auto_organizar();
        EXPECT_EQ(p, una_vez) << caso.nombre;
    }
}

// ---- Theme presets ----

TEST(TemasVisuales, SeisFilasQueSoloCambianElTema) {
    // Columns are the id, the visible name, then the accent, background, card and text colours.
    // The order of the rows matters too, since visual_de and the check on the defaults pick
    // presets by index.
    const std::vector<std::vector<std::string>> esperadas = {
        {"velto_lima", "Velto Lima Industrial", "#9CCC65", "#12161C", "#1E2530", "#E6EDF5"},
        {"marketing_creativo", "Marketing Creativo", "#7C6AF0", "#141422", "#1E2034", "#EEF1FF"},
        {"aeroespacial_tecnico", "Aeroespacial Técnico", "#3898EC", "#0F1722", "#182334", "#E6F0FA"},
        {"atencion_claro", "Atención al Cliente Claro", "#1E88E5", "#F2F5F9", "#FFFFFF", "#182230"},
        {"ciberseguridad_cyber", "Ciberseguridad Cyber", "#26C6DA", "#0B1117", "#121D27", "#DCF4F7"},
        {"logistica_contraste", "Logística Alto Contraste", "#E5A93B", "#14161A", "#1E2229", "#F2F4F8"},
    };
    // Fatal on purpose: the loop uses one index for both tables, so with different lengths it
    // would read past the end of the shorter one.
    ASSERT_EQ(TEMAS_VISUALES_FORM.size(), esperadas.size());
    for (std::size_t i = 0; i < esperadas.size(); ++i) {
        const TemaVisualForm& t = TEMAS_VISUALES_FORM[i];
        // The six members are gathered into one vector so that a row is compared at once and a
        // failure prints it whole.
        EXPECT_EQ((std::vector<std::string>{t.id, t.nombre, t.acento, t.fondo, t.tarjeta, t.texto}), esperadas[i]) << i;
        ConfigVisualForm v = ConfigVisualForm::por_defecto();
        // The mode, the column count and the button text belong to the form and not to its theme.
        // Giving them values of their own here makes any theme that overwrites them show up in the
        // comparison.
        v.modo_lienzo = ModoLienzoFormulario::Libre;
        v.columnas_cuadricula = 3;
        v.texto_boton_enviar = "Enviar";
        // Copied after those three settings and before the theme is applied. Only the id and the
        // four colours are then replaced, so equality proves both what the theme changes and what
        // it leaves alone.
        ConfigVisualForm esperado = v;
        // Column 1, the visible name, is skipped on purpose: a configuration remembers its theme
        // by id and the expected result has no place for the name.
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
    // Applying the first row to untouched defaults must change nothing. Reordering the preset
    // table, or editing the defaults without that row, breaks this.
    v.aplicar_tema(TEMAS_VISUALES_FORM[0]);
    EXPECT_EQ(v, ConfigVisualForm::por_defecto());
}

// ---- Templates ----

// A field as a template table writes it: the new field's defaults, the six named columns
// and the other settings as "key=value" pairs split by "; " (options split by "|").
CampoFormulario fila(std::string id, std::string etiqueta, std::string columna, TipoCampo tipo, bool obligatorio,
                     std::string otros, std::string ayuda) {
    // Starting from the new field's defaults means that a setting missing from the table is still
    // checked: the builder must have left it at its default.
    CampoFormulario c = CampoFormulario::por_defecto();
    c.id = std::move(id);
    c.etiqueta = std::move(etiqueta);
    c.columna_destino = std::move(columna);
    c.tipo = tipo;
    c.obligatorio = obligatorio;
    c.ayuda = std::move(ayuda);
    // Walks the text pair by pair; an empty text skips the loop. For "valor_defecto=0.00;
    // min_valor=0" the first pair ends at 18 and the next starts at 20. The second has no
    // separator after it, so it ends at the length, 31, and the start moves to 33, which ends the
    // loop.
    std::size_t inicio = 0;
    while (inicio < otros.size()) {
        // The separator is a semicolon and a space together, so no value in a table may contain
        // that sequence. A semicolon without the space would stay inside the value.
        std::size_t fin = otros.find("; ", inicio);
        if (fin == std::string::npos) fin = otros.size();
        const std::string par = otros.substr(inicio, fin - inicio);
        inicio = fin + 2;
        // Only the first equals sign divides the pair, so a value may hold more of them. Every
        // pair needs one, as the key is whatever stands before it.
        const std::size_t igual = par.find('=');
        const std::string k = par.substr(0, igual);
        const std::string v = par.substr(igual + 1);
        // Text values are kept exactly as written, including leading zeros such as 00101. Numbers
        // go through the standard conversions, which throw on text that is not a number, and a
        // flag is true only for the exact word "true". The keys are the names of the members they
        // set, so a new setting in a table needs a branch here.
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
            // The condition includes the end position so that the last option, which has no bar
            // after it, is also taken. For "Baja|Media" the starts are 0 and 5, and the next
            // start, 11, lies past the length of 10 and stops the loop.
            for (std::size_t a = 0; a <= v.size();) {
                // When no bar is left, find gives the largest possible index and min brings it
                // back to the length of the text.
                const std::size_t b = std::min(v.find('|', a), v.size());
                c.opciones.push_back(v.substr(a, b - a));
                a = b + 1;
            }
        } else {
            // A mistyped key marks the test as failed instead of being ignored, which would leave
            // the default in place and point the blame at the builder. It is not fatal, so the
            // remaining pairs are still read.
            ADD_FAILURE() << "unknown setting " << k;
        }
    }
    // The box is still the new field's own. The tables never state positions, and comparar clears
    // them on both sides.
    return c;
}

// The template's fields one by one against the table, its texts and visual settings.
void comparar(const PlantillaFormulario& p, const std::vector<std::string>& textos, const ConfigVisualForm& visual,
              const std::vector<CampoFormulario>& campos) {
    // The three texts are given in the order name, category, description.
    EXPECT_EQ((std::vector<std::string>{p.nombre, p.categoria, p.descripcion}), textos);
    EXPECT_EQ(p.visual, visual) << p.nombre;
    // A fatal check inside a helper leaves only the helper. The fields of this template are then
    // skipped, while the calling test goes on with the next template.
    ASSERT_EQ(p.campos.size(), campos.size()) << p.nombre;
    // Some builders lay out their fields and others do not, so boxes are left out here and checked
    // in the catalogue test.
    for (std::size_t i = 0; i < campos.size(); ++i)
        EXPECT_EQ(sin_caja(p.campos[i]), sin_caja(campos[i])) << p.nombre << ", field " << i + 1;
}

// Builds the expected visual settings from the preset table instead of repeating colours. The
// index is the preset's row counted from zero, so 3 gives atencion_claro. Mode and columns stay at
// their defaults.
ConfigVisualForm visual_de(std::size_t tema, std::string boton = "Guardar registro") {
    ConfigVisualForm v = ConfigVisualForm::por_defecto();
    v.aplicar_tema(TEMAS_VISUALES_FORM[tema]);
    v.texto_boton_enviar = std::move(boton);
    return v;
}

TEST(Plantillas, FormularioNuevo) {
    // This template is also followed into a project, which shows how the field settings end up as
    // record columns.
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
    // Building the project turns each of these three fields into a column, in field order.
    const ProyectoVplc d = ProyectoVplc::desde_plantilla(p);
    // Headings come from the destination column and not from the label: the first field is
    // labelled "Folio / ID" but its heading is "Folio".
    EXPECT_EQ(d.registros.encabezados, (std::vector<std::string>{"Folio", "Concepto", "Importe"}));
    // The code field is stored as text, like the short text field, and only the money field gets
    // the currency type.
    EXPECT_EQ(d.registros.tipos_columnas,
              (std::vector<tabro::TipoColumna>{tabro::TipoColumna::Texto, tabro::TipoColumna::Texto, tabro::TipoColumna::Moneda}));
    // A new record takes each default as the text it was written in, so the amount stays "0.00"
    // and a field without a default gives an empty cell.
    EXPECT_EQ(d.registro_por_defecto(), (Registro{"REG-001", "", "0.00"}));
}

// Templates 1 to 7, each against its table.
TEST(Plantillas, CamposDeCadaPlantilla) {
    // Shared by the tables whose code field must be unique. It carries no separator, so the
    // strings joined to it have to supply "; " on each side where another setting stands.
    const std::string sin_dup = "permitir_duplicado=false";
    // The notes field sets ancho_completo but not ancho_cols, unlike the wide fields of the
    // survey. The comparison covers both settings, so the difference has to stay in the table. The
    // sample code REQ-2026-005 has 12 characters, within its limits of 8 and 24.
    comparar(plantilla_requisicion_compra(),
             {"Requisición de Compra — Vudiv Velto", "Compras y Operaciones",
              "Captura estandarizada con folios únicos, catálogo de áreas y validación numérica para compras internas de "
              "Vudiv Velto S.A. de C.V."},
             ConfigVisualForm::por_defecto(),
             {
                 fila("folio", "Folio de Requisición", "Folio", T::FolioCodigo, true,
                      "valor_defecto=REQ-2026-005; min_longitud=8; max_longitud=24; patron_prefijo=REQ-; " + sin_dup,
                      "Formato sugerido: REQ-YYYY-NNN (sin duplicados)."),
                 fila("fecha", "Fecha de Solicitud", "Fecha", T::Fecha, true, "valor_defecto=2026-11-21", "Formato estricto YYYY-MM-DD."),
                 fila("solicitante", "Responsable Solicitante", "Solicitante", T::TextoCorto, true, "min_longitud=3; max_longitud=80",
                      "Nombre completo del colaborador de Vudiv Velto."),
                 fila("departamento", "Departamento", "Departamento", T::ListaOpciones, true,
                      "valor_defecto=Compras; opciones=Compras|Producción|Logística|Finanzas|Sistemas|Dirección General",
                      "Área que absorbe el presupuesto."),
                 fila("sku", "SKU / Código Artículo", "SKU", T::FolioCodigo, true, "min_longitud=3; max_longitud=30",
                      "Preserva ceros a la izquierda (ej. 00142)."),
                 fila("cantidad", "Cantidad Solicitada", "Cantidad", T::Numero, true, "valor_defecto=1; min_valor=1; max_valor=10000",
                      "Entre 1 y 10,000 unidades."),
                 fila("costo_unitario", "Costo Unitario Estimado", "CostoUnitario", T::Moneda, true,
                      "valor_defecto=0.00; min_valor=0.01; max_valor=5000000", "Importe en pesos mexicanos antes de IVA."),
                 fila("urgente", "Requiere Atención Urgente (< 48h)", "Urgente", T::Casilla, false, "valor_defecto=false",
                      "Marca si bloquea operación en planta o almacén."),
                 fila("notas", "Justificación / Especificaciones", "Notas", T::TextoLargo, false, "max_longitud=500; ancho_completo=true",
                      "Proveedor sugerido, medidas o referencias de cotización."),
             });
    // Kept in a variable because the expected table takes some wording from the built template
    // itself, and the checks at the end of the test read it again.
    const PlantillaFormulario encuesta = plantilla_encuesta_marketing();
    // The option lists are the program's own wording, checked below.
    std::vector<CampoFormulario> campos_encuesta = {
                 fila("sec_mkt", "Encuesta de Satisfacción y Mercado — Vudiv Velto", "", T::Seccion, false,
                      "ancho_completo=true; ancho_cols=2",
                      "Tu opinión nos ayuda a mejorar divisiones industriales, tecnología y atención comercial."),
                 fila("folio_enc", "Folio de Respuesta", "Folio", T::FolioCodigo, true,
                      "valor_defecto=MKT-2026-001; patron_prefijo=MKT-; " + sin_dup, ""),
                 fila("empresa", "Empresa o Contacto", "Empresa", T::TextoCorto, true, "min_longitud=2", ""),
                 fila("correo", "Correo Corporativo", "Correo", T::Correo, true, "", encuesta.campos[3].ayuda),
                 fila("division", "División / Canal Evaluado", "Division", T::ListaOpciones, true,
                      "valor_defecto=" + encuesta.campos[4].opciones.at(0), ""),
                 fila("nps", "¿Qué tan probable es que recomiendes a Vudiv Velto? (NPS 1-10)", "NPS", T::Escala, true,
                      "valor_defecto=9; ancho_completo=true; escala_max=10; ancho_cols=2", "1 = Nada probable  •  10 = Muy probable"),
                 fila("calidad_prod", "Calidad Técnica Percibida (1-5)", "CalidadTecnica", T::Escala, true, "valor_defecto=5", ""),
                 fila("autoriza", "Autoriza recibir novedades y fichas técnicas", "AutorizaSeguimiento", T::Casilla, false,
                      "valor_defecto=true", ""),
                 fila("intereses", "Líneas de Producto o Soluciones de Interés", "Intereses", T::SeleccionMultiple, false,
                      "ancho_completo=true; ancho_cols=2", ""),
                 fila("comentarios", "Comentarios o Recomendaciones Abiertas", "Comentarios", T::TextoLargo, false,
                      "ancho_completo=true; ancho_cols=2", ""),
             };
    // These two fields take their lists from the template, so comparar cannot find a difference in
    // the lists. What it does still check for the division field is that the default equals the
    // first option. Indices count from zero, so 4 is the fifth field and 8 the ninth.
    campos_encuesta[4].opciones = encuesta.campos[4].opciones;
    campos_encuesta[8].opciones = encuesta.campos[8].opciones;
    // Theme row 1 and a button text of its own; all other visual settings must be the defaults.
    comparar(encuesta,
             {"Encuesta de Marketing y NPS — Vudiv Velto", "Marketing y Encuestas",
              "Recopilación de percepción de marca, NPS (1-10), áreas de interés y seguimiento comercial offline o HTML."},
             visual_de(1, "Enviar encuesta"),
             campos_encuesta);
    // The ticket and telephone fields carry masks. The ticket has a default that must fit its
    // mask, while the telephone starts empty and is optional.
    comparar(plantilla_tickets_csat(),
             {"Tickets y Satisfacción CSAT — Atención al Cliente", "Atención al Cliente",
              "Captura ordenada de solicitudes, SLA, contacto con máscara telefónica y evaluación CSAT."},
             visual_de(3, "Registrar ticket"),
             {
                 fila("sec_atc", "Mesa de Servicio y Atención al Cliente — Vudiv Velto", "", T::Seccion, false,
                      "ancho_completo=true; ancho_cols=2", ""),
                 fila("ticket", "Folio de Ticket", "Ticket", T::FolioCodigo, true,
                      "valor_defecto=TCK-2026-0001; " + sin_dup + "; mascara=TCK-9999-9999; forzar_mayusculas=true",
                      "Formato estricto TCK-AAAA-NNNN"),
                 fila("fecha", "Fecha de Registro", "Fecha", T::Fecha, true, "valor_defecto=2026-11-23", ""),
                 fila("cliente", "Cliente / Solicitante", "Cliente", T::TextoCorto, true, "min_longitud=3", ""),
                 fila("correo", "Correo de Respuesta", "Correo", T::Correo, true, "", ""),
                 fila("telefono", "Teléfono Directo", "Telefono", T::Telefono, false, "mascara=(999) 999-9999", "10 dígitos con lada"),
                 fila("canal", "Canal de Atención", "Canal", T::ListaOpciones, true,
                      "valor_defecto=Portal Web; opciones=Portal Web|Teléfono|Correo Electrónico|Garantía / RMA|Ejecutivo de Cuenta", ""),
                 fila("prioridad", "Prioridad / SLA", "Prioridad", T::ListaOpciones, true,
                      "valor_defecto=Media; opciones=Baja|Media|Alta|Crítica (SLA < 4h)", ""),
                 fila("csat", "Calificación CSAT (1-5)", "CSAT", T::Escala, true, "valor_defecto=5", ""),
                 fila("resuelto", "Resuelto en primer contacto", "Resuelto", T::Casilla, false, "valor_defecto=true", ""),
                 fila("detalle", "Descripción del Caso y Solución", "Detalle", T::TextoLargo, false,
                      "ancho_completo=true; ancho_cols=2", ""),
             });
    // Three fields carry masks, and only the SKU among them forbids duplicates: a lot or a rack
    // position may appear in more than one record.
    comparar(plantilla_recepcion_materiales(),
             {"Recepción de Materiales, SKUs y Lotes — Logística", "Logística y Producción",
              "Captura con máscaras estandarizadas para SKU, Lote de Producción y Ubicación de Rack en almacén o planta."},
             visual_de(5, "Registrar entrada"),
             {
                 fila("sec_log", "Recepción y Ubicación — Logística y Producción", "", T::Seccion, false,
                      "ancho_completo=true; ancho_cols=2", ""),
                 fila("sku", "Código SKU", "SKU", T::FolioCodigo, true,
                      "valor_defecto=SKU-000101; " + sin_dup + "; mascara=SKU-999999; forzar_mayusculas=true",
                      "Formato SKU-999999 con ceros conservados."),
                 fila("lote", "Lote de Producción", "Lote", T::TextoCorto, true,
                      "valor_defecto=LOT-2026-MX-010; mascara=LOT-9999-AA-999; forzar_mayusculas=true", ""),
                 fila("ubicacion", "Ubicación en Almacén", "Ubicacion", T::TextoCorto, true,
                      "valor_defecto=ALM-A01-01; mascara=ALM-A99-99; forzar_mayusculas=true", ""),
                 fila("fecha", "Fecha de Ingreso", "FechaIngreso", T::Fecha, true, "valor_defecto=2026-11-23", ""),
                 fila("planta", "Centro / Planta", "Planta", T::ListaOpciones, true,
                      "valor_defecto=CEDIS Matriz CDMX; opciones=CEDIS Matriz CDMX|Planta Bajío|Hub Norte Monterrey|Almacén Aeroespacial", ""),
                 fila("cantidad", "Cantidad Recibida (Pzas)", "Cantidad", T::Numero, true,
                      "valor_defecto=100; min_valor=1; max_valor=500000", ""),
                 fila("valor", "Costo Unitario", "CostoUnitario", T::Moneda, true, "valor_defecto=125.00; min_valor=0.01", ""),
                 fila("cert", "Certificado de Calidad Adjunto", "CertificadoOK", T::Casilla, false, "valor_defecto=true", ""),
                 fila("notas", "Comentarios de Recepción", "Notas", T::TextoLargo, false, "ancho_completo=true; ancho_cols=2", ""),
             });
    // The long option list is split over several string literals that the compiler joins, so the
    // space at the end of "Acceso No " is part of the option and must not be dropped.
    comparar(plantilla_incidentes_seguridad(),
             {"Incidentes y Vulnerabilidades — Software y Ciberseguridad", "Software y Ciberseguridad",
              "Control interno de eventos de seguridad con máscara INC, severidad (1-5), activo afectado y acciones de "
              "remediación."},
             visual_de(4, "Registrar incidente"),
             {
                 fila("sec_cyber", "Bitácora de Seguridad y Resiliencia Operativa", "", T::Seccion, false,
                      "ancho_completo=true; ancho_cols=2", ""),
                 fila("inc_id", "ID de Incidente", "IncidenteID", T::FolioCodigo, true,
                      "valor_defecto=INC-2026-00001; " + sin_dup + "; mascara=INC-9999-99999; forzar_mayusculas=true",
                      "Máscara INC-AAAA-NNNNN (único)."),
                 fila("fecha", "Fecha de Detección", "Fecha", T::Fecha, true, "valor_defecto=2026-11-23", ""),
                 fila("categoria", "Vector o Categoría", "Categoria", T::ListaOpciones, true,
                      "valor_defecto=Auditoría Preventiva; opciones=Auditoría Preventiva|Vulnerabilidad Software|Acceso No "
                      "Autorizado|Phishing / Ingeniería Social|Red Interna / Firewall|Integridad de Firmware",
                      ""),
                 fila("severidad", "Severidad / Impacto (1-5)", "Severidad", T::Escala, true, "valor_defecto=3", ""),
                 fila("activo", "Sistema o Activo Afectado", "SistemaAfectado", T::TextoCorto, true, "", ""),
                 fila("responsable", "Correo Analista Responsable", "ResponsableCorreo", T::Correo, true, "", ""),
                 fila("contenido", "Contención inmediata aplicada", "Contenido", T::Casilla, false, "valor_defecto=true", ""),
                 fila("remediacion", "Evidencia Técnica y Plan de Remediación", "Remediacion", T::TextoLargo, false,
                      "ancho_completo=true; ancho_cols=2", ""),
             });
    // No button text is passed, so the expected one is the default argument of visual_de. The
    // default 00101 must arrive with its zeros, which is why the field is a code and not a number.
    comparar(plantilla_alta_inventario(),
             {"Alta de Inventario — Almacén Vudiv Velto", "Almacén e Inventarios",
              "Registro maestro de SKUs, ubicaciones y stock mínimo con protección contra duplicados."},
             visual_de(5),
             {
                 fila("sku", "Código SKU", "SKU", T::FolioCodigo, true, "valor_defecto=00101; min_longitud=3; " + sin_dup,
                      "Identificador único de almacén (preserva ceros)."),
                 fila("nombre", "Descripción del Producto", "Producto", T::TextoCorto, true, "min_longitud=3", ""),
                 fila("almacen", "Almacén Asignado", "Almacen", T::ListaOpciones, true,
                      "valor_defecto=Matriz CDMX; opciones=Matriz CDMX|Cedis Norte|Planta Bajío|Sucursal Occidente", ""),
                 fila("existencia", "Existencia Inicial", "Existencia", T::Numero, true, "valor_defecto=0; min_valor=0", ""),
                 fila("precio", "Precio de Lista", "PrecioLista", T::Moneda, true, "valor_defecto=0.00; min_valor=0", ""),
                 fila("activo", "Artículo Activo en Catálogo", "Activo", T::Casilla, false, "valor_defecto=true", ""),
             });
    // Expected with the plain visual defaults, which the preset test shows to be the same as
    // applying theme row 0.
    comparar(plantilla_directorio_socios(),
             {"Directorio de Clientes y Proveedores — Vudiv Velto", "Comercial y Finanzas",
              "Alta controlada de razones sociales, contacto comercial y límite de crédito."},
             ConfigVisualForm::por_defecto(),
             {
                 fila("clave", "Clave de Socio", "Clave", T::FolioCodigo, true, "valor_defecto=CLI-001; " + sin_dup, ""),
                 fila("razon_social", "Razón Social", "RazonSocial", T::TextoCorto, true, "min_longitud=3", ""),
                 fila("tipo_socio", "Clasificación", "Clasificacion", T::ListaOpciones, true,
                      "valor_defecto=Cliente Corporativo; opciones=Cliente Corporativo|Distribuidor|Proveedor Nacional|Proveedor "
                      "Importación",
                      ""),
                 fila("credito", "Límite de Crédito", "LimiteCredito", T::Moneda, false, "valor_defecto=50000.00; min_valor=0", ""),
                 fila("fecha_alta", "Fecha de Alta", "FechaAlta", T::Fecha, true, "valor_defecto=2026-11-21", ""),
                 fila("observaciones", "Condiciones Comerciales", "Observaciones", T::TextoLargo, false, "ancho_completo=true", ""),
             });

    // The wording left to the program: template 2's two option lists and example address.
    EXPECT_TRUE(encuesta.campos[3].ayuda.starts_with("Ej. ") && es_correo_valido(encuesta.campos[3].ayuda.substr(4)))
        << encuesta.campos[3].ayuda;
    // Only the number of options is fixed for the division list. Its wording may change as long as
    // the field's default follows the first option.
    EXPECT_EQ(encuesta.campos[4].opciones.size(), 5U);
    // Fatal because the next check reads the fourth option by index.
    ASSERT_EQ(encuesta.campos[8].opciones.size(), 5U);
    EXPECT_EQ(encuesta.campos[8].opciones[3], "Suite Velto");
}

// Checks the list of ready templates in three ways: against a summary table, against the separate
// builders after a layout, and against boxes written out by hand.
TEST(Plantillas, Catalogo) {
    const std::vector<PlantillaFormulario> c = plantillas_formulario_integradas();
    // Each row gives the name, the number of fields and the theme id. Sections count as fields
    // here, although they do not become record columns.
    const std::vector<std::tuple<std::string, std::size_t, std::string>> esperadas = {
        {"Requisición de Compra — Vudiv Velto", 9, "velto_lima"},
        {"Encuesta de Marketing y NPS — Vudiv Velto", 10, "marketing_creativo"},
        {"Tickets y Satisfacción CSAT — Atención al Cliente", 11, "atencion_claro"},
        {"Recepción de Materiales, SKUs y Lotes — Logística", 10, "logistica_contraste"},
        {"Incidentes y Vulnerabilidades — Software y Ciberseguridad", 9, "ciberseguridad_cyber"},
        {"Alta de Inventario — Almacén Vudiv Velto", 6, "logistica_contraste"},
        {"Directorio de Clientes y Proveedores — Vudiv Velto", 6, "velto_lima"},
        {"Formulario Nuevo — Vudiv Velto", 3, "velto_lima"},
    };
    // The loop below uses one index for the catalogue, this table and the separate templates, so
    // the sizes must agree before it starts.
    ASSERT_EQ(c.size(), esperadas.size());
    // The order must be that of the catalogue, with the blank form last, because templates are
    // paired by position and not by name.
    const std::vector<PlantillaFormulario> sueltas = {
        plantilla_requisicion_compra(),  plantilla_encuesta_marketing(),  plantilla_tickets_csat(),
        plantilla_recepcion_materiales(), plantilla_incidentes_seguridad(), plantilla_alta_inventario(),
        plantilla_directorio_socios(),   plantilla_formulario_nuevo()};
    for (std::size_t i = 0; i < c.size(); ++i) {
        EXPECT_EQ(std::tuple(c[i].nombre, c[i].campos.size(), c[i].visual.tema_id), esperadas[i]) << i;
        // Grid canvas with two columns, and the catalogue is the builders' templates laid out.
        EXPECT_EQ(c[i].visual.modo_lienzo, ModoLienzoFormulario::Cuadricula) << i;
        EXPECT_EQ(c[i].visual.columnas_cuadricula, 2) << i;
        // The layout runs on a copy so that sueltas keeps the boxes its builders gave, which the
        // last two loops of this test need. Builders that already lay out their fields pass
        // through a second layout, which changes nothing.
        PlantillaFormulario organizada = sueltas[i];
        organizada.auto_organizar();
        EXPECT_EQ(c[i], organizada) << i;
    }
    // Every call builds the same new list.
    EXPECT_EQ(plantillas_formulario_integradas(), c);

    // One row of two ordinary half fields at the given height.
    const auto fila_de_dos = [](float y) { return std::vector<Caja>{{20, y, 340, 86}, {380, y, 340, 86}}; };
    std::vector<Caja> requisicion;
    // Eight half fields fill four rows that are 86 high and 14 apart, so they start 100 apart. The
    // wide notes field follows at 420 and makes the ninth box.
    for (float y : {20.0F, 120.0F, 220.0F, 320.0F})
        for (const Caja& k : fila_de_dos(y)) requisicion.push_back(k);
    requisicion.push_back({20, 420, 700, 122});
    // Keyed by catalogue index. In entry 4 the severity scale makes its row 96 high, so the next
    // starts at 186 + 96 + 14 = 296 instead of 286. Indices 5 and 6 have no table here and are
    // covered by the comparison with auto_organizar above.
    const std::vector<std::pair<std::size_t, std::vector<Caja>>> disposiciones = {
        {0, requisicion},
        {1, {{20, 20, 700, 52}, {20, 86, 340, 86}, {380, 86, 340, 86}, {20, 186, 340, 86}, {380, 186, 340, 86},
             {20, 286, 700, 96}, {20, 396, 340, 96}, {380, 396, 340, 86}, {20, 506, 700, 116}, {20, 636, 700, 122}}},
        {2, {{20, 20, 700, 52}, {20, 86, 340, 86}, {380, 86, 340, 86}, {20, 186, 340, 86}, {380, 186, 340, 86},
             {20, 286, 340, 86}, {380, 286, 340, 86}, {20, 386, 340, 86}, {380, 386, 340, 96}, {20, 496, 340, 86},
             {20, 596, 700, 122}}},
        {3, {{20, 20, 700, 52}, {20, 86, 340, 86}, {380, 86, 340, 86}, {20, 186, 340, 86}, {380, 186, 340, 86},
             {20, 286, 340, 86}, {380, 286, 340, 86}, {20, 386, 340, 86}, {380, 386, 340, 86}, {20, 486, 700, 122}}},
        {4, {{20, 20, 700, 52}, {20, 86, 340, 86}, {380, 86, 340, 86}, {20, 186, 340, 86}, {380, 186, 340, 96},
             {20, 296, 340, 86}, {380, 296, 340, 86}, {20, 396, 340, 86}, {20, 496, 700, 122}}},
        {7, {{20, 20, 340, 86}, {380, 20, 340, 86}, {20, 120, 340, 86}}},
    };
    for (const auto& [i, esperadas_cajas] : disposiciones) EXPECT_EQ(cajas(c[i]), esperadas_cajas) << i;
    // The builders that lay out their own fields give the catalogue's boxes; the others keep
    // the new field's box.
    for (std::size_t i : {1, 2, 3, 4}) {
        // Equal boxes before and after the catalogue's layout show that these four builders had
        // already arranged their fields.
        EXPECT_EQ(cajas(sueltas[i]), cajas(c[i])) << i;
    }
    for (std::size_t i : {0, 5, 6, 7}) {
        // All fields sit on top of each other at the same starting box. Such a template needs a
        // call to auto_organizar before its positions mean anything on a free canvas.
        EXPECT_EQ(cajas(sueltas[i]), std::vector<Caja>(sueltas[i].campos.size(), {20, 20, 340, 86})) << i;
    }
}

// The three templates with input masks: their record columns, defaults that fit the masks
// and the examples the mask hints show.
TEST(Plantillas, MascarasDeLaSegundaSerie) {
    struct Caso {
        PlantillaFormulario p;
        // Fields minus the section: the ticket template has 11 fields and gives 10 columns, and
        // the other two go from 10 to 9 and from 9 to 8.
        std::size_t columnas;
        // One pair for each masked field, in field order: its default value and the example
        // generated from its mask.
        std::vector<std::pair<std::string, std::string>> defecto_y_ejemplo;
    };
    // Examples fill the digit places with 1, 2, 3 and so on, returning to 1 after 9, so the ten
    // digits of the telephone end in 7891. Letter places run A, B in the same way. In ALM-A99-99
    // the A of ALM is itself a letter place and takes the first letter, so the later one becomes B
    // and the example reads ALM-B12-34.
    const std::vector<Caso> casos = {
        {plantilla_tickets_csat(), 10, {{"TCK-2026-0001", "TCK-1234-5678"}, {"", "(123) 456-7891"}}},
        {plantilla_recepcion_materiales(), 9,
         {{"SKU-000101", "SKU-123456"}, {"LOT-2026-MX-010", "LOT-1234-AB-567"}, {"ALM-A01-01", "ALM-B12-34"}}},
        {plantilla_incidentes_seguridad(), 8, {{"INC-2026-00001", "INC-1234-56789"}}},
    };
    for (const Caso& caso : casos) {
        // The section has no destination column and so adds no heading to the records.
        EXPECT_EQ(ProyectoVplc::desde_plantilla(caso.p).registros.encabezados.size(), caso.columnas) << caso.p.nombre;
        // Gathered during the loop and compared once at the end, so a masked field that is
        // missing, added or moved also fails, not just one with a wrong value.
        std::vector<std::pair<std::string, std::string>> vistos;
        for (const CampoFormulario& c : caso.p.campos) {
            if (c.mascara.empty()) continue;
            vistos.emplace_back(c.valor_defecto, ejemplo_mascara(c.mascara));
            // An empty default means the user starts with a blank field, so there is nothing to
            // match against the mask. The pair has already been recorded above, which keeps the
            // telephone in the comparison.
            if (!c.valor_defecto.empty()) {
                // An empty result means that the value fits the mask. Otherwise a new record would
                // open with a default that its own field rejects.
                EXPECT_EQ(validar_mascara(c.valor_defecto, c.mascara), std::nullopt) << c.id;
            }
        }
        EXPECT_EQ(vistos, caso.defecto_y_ejemplo) << caso.p.nombre;
    }
}

}  // namespace
}  // namespace planca
