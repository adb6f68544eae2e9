// The form designer: the inserted component, the component actions on the window state, the
// canvases' geometry and snapping, the property panel's pickers and limits, and a few whole
// frames with injected input (the column name synchronised once, a card menu's choice, the
// edits that revalidate and those that do not).
#include <imgui.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "planca_ui/disenador.hpp"
#include "velto_planca_core/mascaras.hpp"
#include "velto_planca_core/plantillas.hpp"
#include "velto_ui_common/arnes.hpp"

namespace planca_ui::prueba {
namespace {

using planca::CampoFormulario;
using planca::TipoCampo;
using T = TipoCampo;

// Starts from por_defecto and gives id, label and column one shared name, so a test can read a
// component from any of the three. Sections and notes get an empty column because they store
// nothing in the table. Position and size keep the defaults, so a test that depends on geometry
// sets them itself.
CampoFormulario campo(std::string nombre, TipoCampo tipo) {
    CampoFormulario c = CampoFormulario::por_defecto();
    c.id = "id_" + nombre;
    c.etiqueta = nombre;
    c.columna_destino = tipo == T::Seccion || tipo == T::NotaInformativa ? std::string() : nombre;
    c.tipo = tipo;
    return c;
}

// Adds an empty row first and then fills it by column index, so the texts must follow the order of
// the table's headers. Cells past the end of the list keep whatever the new row starts with.
void agregar_fila(tabro::TablaDatos& tabla, const std::vector<std::string>& textos) {
    const std::size_t fila = tabla.agregar_fila();
    for (std::size_t k = 0; k < textos.size(); ++k) tabla.establecer_celda(fila, k, textos[k]);
}

// The result refers to an entry of kComponentesPaleta itself. A label that matches no entry
// records a failure without stopping the test, and the first entry is returned so that the caller
// still has a valid reference.
const ComponentePaleta& fila_paleta(std::string_view etiqueta) {
    for (const ComponentePaleta& f : kComponentesPaleta) {
        if (f.etiqueta == etiqueta) return f;
    }
    ADD_FAILURE() << etiqueta;
    return kComponentesPaleta[0];
}

// ---- insertion

TEST(Insercion, ComponenteNuevoPorFilaDeLaPaleta) {
    struct Caso {
        // The button picks the palette row and the components in "antes" are the form it is
        // inserted into; the remaining members are what the new component must hold.
        std::string_view boton;
        std::vector<CampoFormulario> antes;
        std::string id, etiqueta, columna, defecto;
        float x, y, ancho, alto;
        bool completo;
        std::uint8_t cols;
    };
    // Ends at 20 + 86 = 106. Adding the gap of 14 gives 120, already a multiple of 20, so the next
    // component goes to y = 120 without further rounding.
    CampoFormulario arriba = campo("A", T::TextoCorto);
    arriba.pos_y = 20.0f;
    arriba.alto_px = 86.0f;
    CampoFormulario cantidad = campo("cantidad", T::Numero);
    cantidad.pos_y = 300.0f;
    cantidad.alto_px = 41.0f;
    // Listed after the other but ending higher up: the new position has to come from the lowest
    // bottom edge on the canvas, 341 here, and not from the last component in the list.
    CampoFormulario cantidad2 = campo("Cantidad_2", T::Numero);
    cantidad2.pos_y = 0.0f;
    cantidad2.alto_px = 0.0f;
    const std::vector<Caso> casos = {
        {"+ Texto corto", {}, "cmp_1", "Texto corto", "Texto", "", 20, 20, 340, 86, false, 1},
        {"+ Número", {arriba}, "cmp_2", "Número", "Cantidad", "", 20, 120, 340, 86, false, 1},
        // "cantidad" is taken whatever its case, and so is Cantidad_2: 20 × ⌈(341 + 14) ÷ 20⌉.
        {"+ Número", {cantidad, cantidad2}, "cmp_3", "Número", "Cantidad_3", "", 20, 360, 340, 86, false, 1},
        {"+ Escala NPS (1-10)", {}, "cmp_1", "Escala NPS (1-10)", "NPS", "5", 20, 20, 700, 96, true, 2},
        {"+ Escala (1-5)", {}, "cmp_1", "Escala (1-5)", "Calificacion", "5", 20, 20, 340, 96, false, 1},
        {"+ Casilla Sí/No", {}, "cmp_1", "Casilla Sí/No", "Confirmado", "false", 20, 20, 340, 86, false, 1},
        {"+ Selección múltiple", {}, "cmp_1", "Selección múltiple", "Opciones", "", 20, 20, 700, 112, true, 2},
        {"+ Encabezado / Sección", {arriba}, "cmp_2", "Encabezado / Sección", "", "", 20, 120, 700, 52, true, 2},
        {"+ Nota Informativa", {}, "cmp_1", "Nota Informativa", "", "", 20, 20, 700, 64, true, 2},
        {"+ Párrafo / Notas", {}, "cmp_1", "Párrafo / Notas", "Notas", "", 20, 20, 700, 122, true, 2},
        {"+ Fecha (ISO)", {}, "cmp_1", "Fecha (ISO)", "Fecha", "2026-03-05", 20, 20, 340, 86, false, 1},
    };
    for (const Caso& c : casos) {
        // The date is passed in rather than read from the clock, so the expected default of the
        // date row is fixed. The id is the number of existing components plus one: an empty form
        // gives cmp_1, two components give cmp_3.
        const CampoFormulario n = componente_nuevo(fila_paleta(c.boton), c.antes, "2026-03-05");
        EXPECT_EQ(std::tie(n.id, n.etiqueta, n.columna_destino, n.valor_defecto),
                  std::tie(c.id, c.etiqueta, c.columna, c.defecto))
            << c.boton;
        EXPECT_EQ(std::tuple(n.pos_x, n.pos_y, n.ancho_px, n.alto_px), std::tuple(c.x, c.y, c.ancho, c.alto))
            << c.boton;
        EXPECT_EQ(std::pair(n.ancho_completo, n.ancho_cols), std::pair(c.completo, c.cols)) << c.boton;
    }
    // The rows' flags and masks; lists get three options.
    const CampoFormulario serie = componente_nuevo(fila_paleta("+ Código / Serie (SER)"), {}, "");
    // In order: mask, forced upper case, duplicates allowed, required. A serial number refuses
    // duplicates, while the part number checked next accepts them.
    EXPECT_EQ(std::tuple(serie.mascara, serie.forzar_mayusculas, serie.permitir_duplicado, serie.obligatorio),
              std::tuple(std::string("SER-AAA-999999"), true, false, true));
    const CampoFormulario parte = componente_nuevo(fila_paleta("+ Núm. Parte (PN)"), {}, "");
    EXPECT_TRUE(parte.permitir_duplicado);
    const CampoFormulario lista = componente_nuevo(fila_paleta("+ Lista desplegable"), {}, "");
    EXPECT_EQ(lista.opciones, (std::vector<std::string>{"Opción A", "Opción B", "Opción C"}));
    // A row with a mask shows the mask on a first line and its description below; the number row
    // has just its name to show.
    EXPECT_EQ(ayuda_componente_paleta(fila_paleta("+ Teléfono (10 díg.)")), "Máscara: (999) 999-9999\n10 dígitos con lada");
    EXPECT_EQ(ayuda_componente_paleta(fila_paleta("+ Número")), "Número");
}

// ---- the window state

class Disenador : public EntornoPlanca {
protected:
    // The window past its splash in the designer with a form of these fields.
    AppFormularios& con(std::vector<CampoFormulario> campos) {
        // The order matters: the flag for unsaved changes is cleared last, after the template and
        // the mode are set, so that a later check of sin_guardar sees nothing but what the test
        // itself did. A test that calls this again takes the new reference and no longer uses the
        // earlier one.
        AppFormularios& a = lista();
        planca::PlantillaFormulario p;
        p.nombre = "Prueba";
        p.campos = std::move(campos);
        a.aplicar_plantilla(std::move(p));
        a.modo_diseno = true;
        a.sin_guardar = false;
        return a;
    }
    // Labels in list order, which lets a test check the order of the components and their number
    // with one comparison.
    static std::vector<std::string> etiquetas(const AppFormularios& a) {
        std::vector<std::string> r;
        for (const CampoFormulario& c : a.proyecto.plantilla.campos) r.push_back(c.etiqueta);
        return r;
    }
};

TEST_F(Disenador, InsertarTresNumeros) {
    AppFormularios& a = con({});
    // Taken before the insertions because the new columns are appended after whatever headers the
    // window already has; the expected list is built on this copy.
    const std::vector<std::string> antes = a.proyecto.registros.encabezados;
    for (int k = 0; k < 3; ++k) a.insertar_componente(fila_paleta("+ Número"));
    a.insertar_componente(fila_paleta("+ Encabezado / Sección"));
    const auto& c = a.proyecto.plantilla.campos;
    ASSERT_EQ(c.size(), 4u);
    // The first free name is used each time: Cantidad is taken by the first insertion, so the
    // second gets _2 and the third _3. The heights stack in the same way: 20 + 86 + 14 = 120, then
    // 120 + 86 + 14 = 220.
    EXPECT_EQ(std::tuple(c[0].columna_destino, c[1].columna_destino, c[2].columna_destino),
              std::tuple("Cantidad", "Cantidad_2", "Cantidad_3"));
    EXPECT_EQ(std::tuple(c[0].pos_y, c[1].pos_y, c[2].pos_y), std::tuple(20.0f, 120.0f, 220.0f));
    // The section adds no column; the new one is selected and the record follows.
    std::vector<std::string> columnas = antes;
    columnas.insert(columnas.end(), {"Cantidad", "Cantidad_2", "Cantidad_3"});
    EXPECT_EQ(a.proyecto.registros.encabezados, columnas);
    // The working record runs parallel to the components, not to the table's columns: the section
    // has an entry in it although it added no header. Code that indexes one list with the other's
    // position would go wrong as soon as a form has a section.
    EXPECT_EQ(a.registro_actual.size(), 4u);
    EXPECT_EQ(a.campo_seleccionado, 3u);
    EXPECT_TRUE(a.sin_guardar);
    EXPECT_EQ(a.estado, "Nuevo componente añadido al lienzo.");
    EXPECT_FALSE(a.estado_es_error);
    // Ids count the components and are not made unique: with cmp_1 deleted, a second cmp_4.
    a.aplicar_accion_componente(AccionComponente::Eliminar, 0);
    a.insertar_componente(fila_paleta("+ Texto corto"));
    EXPECT_EQ(a.proyecto.plantilla.campos.back().id, "cmp_4");
    // This is the section from before, the fourth component inserted, moved from index 3 to index
    // 2 by the deletion. Three components were then left, so the next insertion counted to four
    // again. Ids therefore cannot serve as unique keys.
    EXPECT_EQ(a.proyecto.plantilla.campos[2].id, "cmp_4");
}

TEST_F(Disenador, UnSoloComponente) {
    AppFormularios& a = con({campo("Solo", T::TextoCorto)});
    // botones_componente takes the number of components first and the selected index second;
    // entradas_menu_componente below takes the index first and the number second. Swapping them
    // compiles without complaint.
    for (const BotonComponente& b : botones_componente(1, 0)) {
        EXPECT_EQ(b.habilitado, b.accion == AccionComponente::Duplicar) << b.texto;
    }
    for (const EntradaMenuComponente& e : entradas_menu_componente(0, 1, true, false, false)) {
        // A separator carries no action to check, so it is passed over before its state is
        // compared.
        if (e.es_separador()) continue;
        const bool movimiento_o_borrado = e.accion == AccionComponente::Subir ||
                                          e.accion == AccionComponente::Bajar || e.accion == AccionComponente::Eliminar;
        EXPECT_EQ(e.habilitada, !movimiento_o_borrado) << e.texto;
    }
    // The actions are called directly, past the disabled buttons and entries: the window state has
    // to refuse them by itself. The last component cannot be deleted, and with a single one there
    // is nowhere to move it.
    for (AccionComponente accion : {AccionComponente::Eliminar, AccionComponente::Subir, AccionComponente::Bajar}) {
        a.aplicar_accion_componente(accion, 0);
    }
    // An index past the end of the list is ignored, even for duplication, which is otherwise
    // allowed here.
    a.aplicar_accion_componente(AccionComponente::Duplicar, 7);
    EXPECT_EQ(etiquetas(a), (std::vector<std::string>{"Solo"}));
    // Refused actions must not mark the project as changed, or the user would be asked to save a
    // form nobody touched.
    EXPECT_FALSE(a.sin_guardar);
    a.aplicar_accion_componente(AccionComponente::Duplicar, 0);
    EXPECT_EQ(etiquetas(a), (std::vector<std::string>{"Solo", "Solo (copia)"}));
}

TEST_F(Disenador, DuplicarElSegundoDeTres) {
    CampoFormulario precio = campo("Precio", T::Moneda);
    precio.pos_y = 120.0f;
    precio.alto_px = 86.0f;
    // Differs from the working value "1" given below, so the test can tell whether the copy is
    // filled from the component's default or from the original's current value.
    precio.valor_defecto = "9.50";
    AppFormularios& a = con({campo("A", T::TextoCorto), precio, campo("C", T::Numero)});
    // Set after con, because applying a template prepares a working record of its own and would
    // replace these values.
    a.registro_actual = {"a", "1", "3"};
    a.aplicar_accion_componente(AccionComponente::Duplicar, 1);
    const auto& c = a.proyecto.plantilla.campos;
    ASSERT_EQ(c.size(), 4u);
    // The copy goes right after its original, at index 2. It is placed at 120 + 86 + 14 = 220,
    // under the original. Both suffixes are 4, the size of the list with the copy in it, where an
    // insertion from the palette would have tried _2 first.
    EXPECT_EQ(std::tuple(c[2].etiqueta, c[2].columna_destino, c[2].id, c[2].pos_y),
              std::tuple("Precio (copia)", "Precio_4", "id_Precio_copia_4", 220.0f));
    // The new entry is put at the copy's index and holds the default "9.50", not the "1" typed in
    // the original; the "3" of the component after it moves along by one and stays with its owner.
    EXPECT_EQ(a.registro_actual, (planca::Registro{"a", "1", "9.50", "3"}));
    EXPECT_EQ(a.campo_seleccionado, 2u);
    // The component sits in the middle of the form but its column is appended at the end, so the
    // cells of rows already stored stay under their headers.
    EXPECT_EQ(a.proyecto.registros.encabezados, (std::vector<std::string>{"A", "Precio", "C", "Precio_4"}));
    // A section's copy keeps its (empty) column.
    AppFormularios& b = con({campo("S", T::Seccion)});
    // No component is selected explicitly: a newly applied template leaves the first one selected,
    // and that is the one copied.
    b.duplicar_componente_seleccionado();
    EXPECT_EQ(b.proyecto.plantilla.campos[1].columna_destino, "");
    // A record shorter than the list is made again from the defaults.
    AppFormularios& d = con({campo("A", T::TextoCorto), campo("B", T::TextoCorto)});
    // One value for two components. An insertion at index 2 would fall outside this record, so the
    // record is rebuilt to the length of the new list.
    d.registro_actual = {"x"};
    d.aplicar_accion_componente(AccionComponente::Duplicar, 1);
    EXPECT_EQ(d.registro_actual.size(), 3u);
}

TEST_F(Disenador, EliminarYMover) {
    // The expected selection follows the component that was moved. After a deletion the index
    // stays where it was unless the list has become too short: deleting index 2 of three leaves
    // index 1, deleting index 0 leaves 0. Refused actions keep the selection of the new form, 0,
    // so trying to move the last card down does not even select it.
    struct Caso {
        AccionComponente accion;
        std::size_t indice;
        std::vector<std::string> etiquetas;
        planca::Registro registro;
        std::size_t seleccionado;
    };
    const std::vector<Caso> casos = {
        {AccionComponente::Eliminar, 2, {"A", "B"}, {"a", "b"}, 1},
        {AccionComponente::Eliminar, 0, {"B", "C"}, {"b", "c"}, 0},
        {AccionComponente::Subir, 1, {"B", "A", "C"}, {"b", "a", "c"}, 0},
        {AccionComponente::Bajar, 1, {"A", "C", "B"}, {"a", "c", "b"}, 2},
        {AccionComponente::Subir, 0, {"A", "B", "C"}, {"a", "b", "c"}, 0},
        {AccionComponente::Bajar, 2, {"A", "B", "C"}, {"a", "b", "c"}, 0},
        {AccionComponente::Eliminar, 3, {"A", "B", "C"}, {"a", "b", "c"}, 0},
    };
    for (const Caso& c : casos) {
        // Every case starts from a new form, since the action changes the list, the record and the
        // selection.
        AppFormularios& a = con({campo("A", T::TextoCorto), campo("B", T::Numero), campo("C", T::Fecha)});
        // A stored row with data in each column, so that losing a column when its component is
        // deleted would really lose something.
        agregar_fila(a.proyecto.registros, {"x", "1", "2026-01-01"});
        // Copied before the action: the headers must be the same after a deletion as after a move.
        const std::vector<std::string> columnas = a.proyecto.registros.encabezados;
        a.registro_actual = {"a", "b", "c"};
        a.aplicar_accion_componente(c.accion, c.indice);
        EXPECT_EQ(etiquetas(a), c.etiquetas) << static_cast<int>(c.accion) << c.indice;
        EXPECT_EQ(a.registro_actual, c.registro) << static_cast<int>(c.accion) << c.indice;
        EXPECT_EQ(a.campo_seleccionado, c.seleccionado) << static_cast<int>(c.accion) << c.indice;
        // Deleting keeps the component's column and its data; moving touches no column.
        EXPECT_EQ(a.proyecto.registros.encabezados, columnas);
    }
    // A working record shorter than the list: swaps and removals only where it reaches.
    AppFormularios& a = con({campo("A", T::TextoCorto), campo("B", T::Numero), campo("C", T::Fecha)});
    // Moving index 1 down would swap entries 1 and 2, but there is no entry 2, so the record stays
    // as it is while the components do change places. The deletion of index 2 that follows has
    // nothing to remove from it either.
    a.registro_actual = {"a", "b"};
    a.aplicar_accion_componente(AccionComponente::Bajar, 1);
    EXPECT_EQ(a.registro_actual, (planca::Registro{"a", "b"}));
    a.aplicar_accion_componente(AccionComponente::Eliminar, 2);
    EXPECT_EQ(a.registro_actual, (planca::Registro{"a", "b"}));
}

TEST_F(Disenador, AlternarObligatorioYAnchoCompleto) {
    CampoFormulario b = campo("B", T::Numero);
    b.opciones = {"x", "y"};
    // A value other than the one the property panel writes, so the last check can show that the
    // card's full-width toggle leaves the column count alone.
    b.ancho_cols = 2;
    AppFormularios& a = con({campo("A", T::TextoCorto), b});
    // The first cell is empty, which is valid until its component becomes required.
    agregar_fila(a.proyecto.registros, {"", "1"});
    // The row was written straight into the table, past the window, so the audit has to be brought
    // up to date by hand before its starting state is checked.
    a.recalcular_auditoria();
    EXPECT_TRUE(a.auditoria.empty());
    // Another page of the panel is opened on purpose: acting on a card must bring back page 0,
    // where its properties are.
    a.pagina_panel_diseno = 1;
    a.aplicar_accion_componente(AccionComponente::AlternarObligatorio, 0);
    // The card's component is selected with its own options, and the stored row now fails.
    EXPECT_TRUE(a.proyecto.plantilla.campos[0].obligatorio);
    EXPECT_EQ(a.auditoria.size(), 1u);
    // The working record is validated again as well: its first value is empty, so the new
    // requirement fails there just as it does in the stored row.
    EXPECT_FALSE(a.validacion_actual.valido);
    EXPECT_TRUE(a.sin_guardar);
    a.aplicar_accion_componente(AccionComponente::AlternarAnchoCompleto, 1);
    // The options text is the panel's editing buffer, one option per line. It has to be reloaded
    // with the selection, or the next edit would write the first component's options into the
    // second.
    EXPECT_EQ(std::tuple(a.campo_seleccionado, a.pagina_panel_diseno, a.texto_opciones),
              std::tuple(std::size_t{1}, std::size_t{0}, std::string("x\ny")));
    EXPECT_TRUE(a.proyecto.plantilla.campos[1].ancho_completo);
    // The card's action changes just the flag. The check box in the property panel, tested further
    // down, sets the column count too.
    EXPECT_EQ(a.proyecto.plantilla.campos[1].ancho_cols, 2);
}

TEST(MenuComponente, EntradasPorComponente) {
    // Turns the entries into plain texts with a mark for each separator, so that one comparison
    // covers wording, order and grouping.
    auto textos = [](const std::vector<EntradaMenuComponente>& e) {
        std::vector<std::string> r;
        for (const auto& x : e) r.push_back(x.es_separador() ? "---" : std::string(x.texto));
        return r;
    };
    // A section: no toggles, two separators in a row.
    EXPECT_EQ(textos(entradas_menu_componente(1, 3, false, false, false)),
              (std::vector<std::string>{"Duplicar componente", "Subir una posición", "Bajar una posición", "---", "---",
                                        "Eliminar componente"}));
    // The third argument adds the two toggles, which a section does not have; the last two are the
    // current states and choose the wording, since an entry says what a click will do.
    EXPECT_EQ(textos(entradas_menu_componente(0, 2, true, true, true)),
              (std::vector<std::string>{"Duplicar componente", "Subir una posición", "Bajar una posición", "---",
                                        "Quitar marca de Obligatorio", "Cambiar a ancho normal", "---",
                                        "Eliminar componente"}));
    EXPECT_EQ(textos(entradas_menu_componente(0, 2, true, false, false))[4], "Marcar como Obligatorio *");
    EXPECT_EQ(textos(entradas_menu_componente(0, 2, true, false, false))[5], "Expandir a ancho completo");
    // The first cannot go up, the last cannot go down: disabled, not hidden.
    EXPECT_FALSE(entradas_menu_componente(0, 3, true, false, false)[1].habilitada);
    EXPECT_FALSE(entradas_menu_componente(2, 3, true, false, false)[2].habilitada);
    // With the last of three selected, the disabled button is the one at index 1. The buttons are
    // ordered differently from the menu, where index 1 is the move up and index 2 the move down.
    const auto botones = botones_componente(3, 2);
    EXPECT_EQ(std::tuple(botones[0].habilitado, botones[1].habilitado, botones[2].habilitado, botones[3].habilitado),
              std::tuple(true, false, true, true));
    // Nothing selected: every button disabled.
    for (const BotonComponente& b : botones_componente(3, 3)) EXPECT_FALSE(b.habilitado) << b.texto;
}

// ---- geometry

TEST(Geometria, ColumnasDelDisenador) {
    struct Caso {
        float disponible, propiedades, lienzo;
    };
    // The canvas gets what is left after the palette, the properties and 20 of spacing: 1120 - 212
    // - 338 - 20 = 550. One unit less and the properties drop to 300, so the canvas grows to 587.
    // At 800 just 268 would be left and the minimum of 280 applies, which makes the three columns
    // wider than the space available.
    for (const Caso& c : std::vector<Caso>{{1120, 338, 550}, {1119, 300, 587}, {800, 300, 280}, {100, 300, 280}}) {
        const AnchosDisenador a = anchos_columnas_disenador(c.disponible);
        EXPECT_EQ(std::tuple(a.paleta, a.propiedades, a.lienzo), std::tuple(212.0f, c.propiedades, c.lienzo))
            << c.disponible;
    }
}

TEST(Geometria, SoltarConImanYRedimensionar) {
    struct Caso {
        float x, y, paso, esperado_x, esperado_y;
    };
    // Positions: nearest multiple, never below 8; a step under 10 works as 10.
    for (const Caso& c : std::vector<Caso>{{13, 4, 10, 10, 8},
                                           {15, 25, 10, 20, 30},
                                           {16, 36, 5, 20, 40},
                                           {29, 31, 20, 20, 40},
                                           {50, 1000, std::numeric_limits<float>::quiet_NaN(), 50, 1000}}) {
        CampoFormulario f = campo("A", T::TextoCorto);
        f.pos_x = c.x;
        f.pos_y = c.y;
        soltar_tarjeta(f, c.paso);
        EXPECT_EQ(std::pair(f.pos_x, f.pos_y), std::pair(c.esperado_x, c.esperado_y)) << c.x << " " << c.paso;
    }
    // Sizes: snapped, then at least 160 × 46.
    for (const Caso& c : std::vector<Caso>{{163, 49, 20, 160, 46}, {171, 75, 20, 180, 80}, {100, 10, 40, 160, 46}}) {
        CampoFormulario f = campo("A", T::TextoCorto);
        f.ancho_px = c.x;
        f.alto_px = c.y;
        soltar_redimension(f, c.paso);
        EXPECT_EQ(std::pair(f.ancho_px, f.alto_px), std::pair(c.esperado_x, c.esperado_y)) << c.x << " " << c.paso;
    }
    // While dragging: the corner never left of or above (4, 4); the size never under the minimum.
    CampoFormulario f = campo("A", T::TextoCorto);
    f.pos_x = 10.0f;
    f.pos_y = 10.0f;
    // 10 - 30 = -20 is held at 4, and 10 + 5 = 15 stays off the grid: nothing snaps until the card
    // is dropped. The limit while dragging is 4, the limit on dropping is 8.
    mover_tarjeta(f, -30.0f, 5.0f);
    EXPECT_EQ(std::pair(f.pos_x, f.pos_y), std::pair(4.0f, 15.0f));
    redimensionar_tarjeta(f, -500.0f, -500.0f);
    EXPECT_EQ(std::pair(f.ancho_px, f.alto_px), std::pair(160.0f, 46.0f));
    EXPECT_EQ(paso_rejilla(5.0f), 10.0f);
}

TEST(Geometria, LienzosLibreYCuadricula) {
    CampoFormulario estrecho = campo("A", T::TextoCorto);
    estrecho.pos_x = 0.0f;
    estrecho.ancho_px = 50.0f;
    // The box drawn is corrected to the limits without touching the stored numbers, so a component
    // read from a file with odd values can still be seen and taken hold of.
    const CajaCampo caja = caja_tarjeta_libre(estrecho);
    EXPECT_EQ(std::pair(caja.x, caja.ancho), std::pair(4.0f, 160.0f));
    CampoFormulario lejos = campo("B", T::TextoCorto);
    lejos.pos_x = 900.0f;
    lejos.ancho_px = 100.0f;
    lejos.pos_y = 700.0f;
    lejos.alto_px = 10.0f;
    CampoFormulario roto = campo("C", T::TextoCorto);
    roto.pos_x = std::numeric_limits<float>::quiet_NaN();
    roto.ancho_px = std::numeric_limits<float>::infinity();
    // A position that is not a number is drawn at 4 and an infinite width at the minimum, the same
    // limits that apply to values that are merely too small.
    const CajaCampo caja_rota = caja_tarjeta_libre(roto);
    EXPECT_EQ(std::pair(caja_rota.x, caja_rota.ancho), std::pair(4.0f, 160.0f));
    // The move starts from the corner where the card is drawn, 4, so 4 + 10 = 14. Adding to the
    // stored value would keep it unusable and the card could never be dragged.
    mover_tarjeta(roto, 10.0f, 0.0f);
    EXPECT_EQ(roto.pos_x, 14.0f);
    // The width is still infinite here and must not reach the canvas size: the component adds
    // nothing and the minimum of 760 × 560 remains, as for an empty form.
    EXPECT_EQ(tam_lienzo_disenador({roto}, 300.0f), std::pair(760.0f, 560.0f));
    EXPECT_EQ(tam_lienzo_disenador({}, 300.0f), std::pair(760.0f, 560.0f));
    EXPECT_EQ(tam_lienzo_disenador({estrecho}, 800.0f), std::pair(800.0f, 560.0f));
    // The canvas leaves 40 beyond the farthest component and counts the stored size, not the
    // minimum that is drawn: 900 + 100 + 40 = 1040 wide and 700 + 10 + 40 = 750 high.
    EXPECT_EQ(tam_lienzo_disenador({estrecho, lejos}, 800.0f), std::pair(1040.0f, 750.0f));

    // Three columns: two short cells, a paragraph alone, and a lone date at full width.
    const std::vector<CampoFormulario> campos = {campo("a", T::TextoCorto), campo("b", T::Numero),
                                                 campo("c", T::TextoLargo), campo("d", T::Fecha)};
    EXPECT_EQ(filas_cuadricula(campos, {0, 1, 2, 3}, columnas_de_cuadricula(3)),
              (std::vector<std::vector<std::size_t>>{{0, 1}, {2}, {3}}));
    // The column count is held between 1 and 3, so a stored 0 cannot lead to a division by zero
    // and a stored 7 still draws.
    EXPECT_EQ(std::pair(columnas_de_cuadricula(0), columnas_de_cuadricula(7)), std::pair(std::size_t{1}, std::size_t{3}));
    // Of 606 available, 600 is used. Three cells have two gaps of 8 between them, hence the 16
    // subtracted before dividing.
    EXPECT_EQ(anchos_cuadricula_disenador(606.0f, 3), std::pair(600.0f, (600.0f - 16.0f) / 3.0f));
    // The total width stops at 240. Two cells would then get (240 - 8) ÷ 2 = 116, which is raised
    // to 135, so a cell has a lower limit of its own and the pair may be wider than the total.
    EXPECT_EQ(anchos_cuadricula_disenador(100.0f, 2), std::pair(240.0f, 135.0f));
    EXPECT_EQ(std::tuple(alto_tarjeta_cuadricula(T::Numero), alto_tarjeta_cuadricula(T::SeleccionMultiple),
                         alto_tarjeta_cuadricula(T::Seccion), alto_tarjeta_cuadricula(T::NotaInformativa)),
              std::tuple(64.0f, 82.0f, 46.0f, 54.0f));
}

// Whether two boxes share an area.
bool se_traslapan(const CajaCampo& a, const CajaCampo& b) {
    // The comparisons are strict, so boxes that merely touch do not count: one ending at x = 360
    // and another starting at 360 share no area. A box with a coordinate that is not a number
    // overlaps nothing, because those comparisons are false.
    return a.x < b.x + b.ancho && b.x < a.x + a.ancho && a.y < b.y + b.alto && b.y < a.y + a.alto;
}
// The pairs of components whose cards overlap on the designer's free canvas or in the
// capture view's free layout, as "i-j".
std::vector<std::string> traslapes(const std::vector<CampoFormulario>& campos) {
    std::vector<std::string> r;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        for (std::size_t j = i + 1; j < campos.size(); ++j) {
            // Both views are checked because each works out its own box from the stored numbers. A
            // pair is reported once even when it overlaps in both, and starting j after i keeps
            // out mirrored pairs.
            if (se_traslapan(caja_tarjeta_libre(campos[i]), caja_tarjeta_libre(campos[j])) ||
                se_traslapan(caja_libre(campos[i]), caja_libre(campos[j]))) {
                r.push_back(fmt::format("{}-{}", i, j));
            }
        }
    }
    return r;
}
using Caja = std::tuple<float, float, float, float>;
// The stored numbers, not the boxes as drawn: a position that drawing would correct shows up here
// as it is, and the comparisons are exact.
std::vector<Caja> cajas_de(const std::vector<CampoFormulario>& campos) {
    std::vector<Caja> r;
    for (const CampoFormulario& c : campos) r.emplace_back(c.pos_x, c.pos_y, c.ancho_px, c.alto_px);
    return r;
}

// Components drawn at one corner hide each other: those are the ones without a place of their
// own, whatever stored numbers put them there.
TEST(Geometria, ComponentesSinLugarPropio) {
    auto en = [](float x, float y) {
        CampoFormulario c = campo("c", T::TextoCorto);
        c.pos_x = x;
        c.pos_y = y;
        return c;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // What is compared is the corner as drawn: (0, 0), (4, 4) and (-5, not a number) all end up at
    // (4, 4) and count as one. Every member of a shared corner is listed, the first included, and
    // several groups are merged in list order. Cards that overlap from different corners keep
    // their places, and a single component at 0, 0 has its own.
    struct Caso {
        const char* nombre;
        std::vector<CampoFormulario> campos;
        std::vector<std::size_t> sin_lugar;
    };
    const std::vector<Caso> casos = {
        {"un documento sin posiciones", {en(0, 0), en(0, 0), en(0, 0)}, {0, 1, 2}},
        {"el formulario en blanco", {en(20, 20), en(20, 20), en(20, 20)}, {0, 1, 2}},
        {"cada uno en su lugar", {en(20, 20), en(380, 20), en(20, 120)}, {}},
        {"traslapados sin compartir esquina", {en(20, 20), en(120, 60)}, {}},
        {"dos añadidos a mano entre colocados", {en(20, 20), en(0, 0), en(380, 20), en(0, 0)}, {1, 3}},
        {"dos grupos", {en(0, 0), en(20, 20), en(0, 0), en(20, 20), en(20, 120)}, {0, 1, 2, 3}},
        {"dibujados en la misma esquina", {en(0, 0), en(4, 4), en(-5, nan)}, {0, 1, 2}},
        {"uno solo", {en(0, 0)}, {}},
    };
    for (const Caso& c : casos) EXPECT_EQ(componentes_sin_lugar(c.campos), c.sin_lugar) << c.nombre;
}

// The grid's rows given to the free canvas: its columns and full-width cards, in list order,
// below what already has its place.
TEST(Geometria, CuadriculaEnElLienzoLibre) {
    // The order makes the rows break in different ways: the section and the paragraph need a row
    // to themselves, three short cells fall between them, and two more follow at the end.
    const std::vector<CampoFormulario> base = {campo("s", T::Seccion),   campo("a", T::TextoCorto),
                                               campo("b", T::Numero),    campo("c", T::Fecha),
                                               campo("p", T::TextoLargo), campo("e", T::Escala),
                                               campo("d", T::Casilla)};
    // Rows are 14 apart: the section gives 20 + 52 + 14 = 86 and the next row 86 + 86 + 14 = 186.
    // The width of 700 is shared with gaps of 20, so two columns give (700 - 20) ÷ 2 = 340 and
    // three give (700 - 40) ÷ 3 = 220. Zero columns lay out as one, with every card at the full
    // width.
    struct Caso {
        std::uint8_t columnas;
        std::vector<Caja> cajas;
    };
    // Two columns: the date is left alone before the paragraph and takes the full width, as
    // on the grid. Three: cells of 220, the last row's two cards keep the cell width.
    const std::vector<Caso> casos = {
        {2,
         {{20, 20, 700, 52}, {20, 86, 340, 86}, {380, 86, 340, 86}, {20, 186, 700, 86}, {20, 286, 700, 122},
          {20, 422, 340, 96}, {380, 422, 340, 86}}},
        {3,
         {{20, 20, 700, 52}, {20, 86, 220, 86}, {260, 86, 220, 86}, {500, 86, 220, 86}, {20, 186, 700, 122},
          {20, 322, 220, 96}, {260, 322, 220, 86}}},
        {0,
         {{20, 20, 700, 52}, {20, 86, 700, 86}, {20, 186, 700, 86}, {20, 286, 700, 86}, {20, 386, 700, 122},
          {20, 522, 700, 96}, {20, 632, 700, 86}}},
    };
    for (const Caso& c : casos) {
        std::vector<CampoFormulario> campos = base;
        colocar_como_cuadricula(campos, {0, 1, 2, 3, 4, 5, 6}, c.columnas);
        EXPECT_EQ(cajas_de(campos), c.cajas) << int(c.columnas);
        EXPECT_TRUE(traslapes(campos).empty()) << int(c.columnas);
    }
    // Two components added by hand at 0, 0 to a laid-out form go below it, the rest stays.
    planca::PlantillaFormulario p;
    p.campos = base;
    p.auto_organizar();
    std::vector<CampoFormulario> campos = p.campos;
    campos.push_back(campo("x", T::Correo));
    campos.push_back(campo("y", T::Telefono));
    // Both are set to the same corner, which is what makes them components without a place; one
    // alone at 0, 0 would be left there.
    campos[7].pos_x = campos[7].pos_y = campos[8].pos_x = campos[8].pos_y = 0.0f;
    const std::vector<std::size_t> sin_lugar = componentes_sin_lugar(campos);
    ASSERT_EQ(sin_lugar, (std::vector<std::size_t>{7, 8}));
    colocar_como_cuadricula(campos, sin_lugar, 2);
    const std::vector<Caja> antes = cajas_de(p.campos);
    const std::vector<Caja> despues = cajas_de(campos);
    // The layout changed a copy, so the template still holds the boxes from before. The seven
    // components not named in the index list must come out untouched, although they are in the
    // same vector.
    EXPECT_EQ(std::vector<Caja>(despues.begin(), despues.begin() + 7), antes);
    // The lowest box, the scale's, ends at 422 + 96 = 518: the palette's next row is 540.
    EXPECT_EQ(antes[5], (Caja{20, 422, 340, 96}));
    // The row starts at 518 + 14 = 532 rounded up to a multiple of 20, the rule for a palette
    // insertion. Rows inside one layout are not rounded, which is why 86 and 422 appear above.
    EXPECT_EQ(despues[7], (Caja{20, 540, 340, 86}));
    EXPECT_EQ(despues[8], (Caja{380, 540, 340, 86}));
    EXPECT_TRUE(traslapes(campos).empty()) << fmt::format("{}", fmt::join(traslapes(campos), ", "));
}

TEST_F(Disenador, AutoOrganizar) {
    AppFormularios& a = con({campo("a", T::TextoCorto), campo("b", T::Numero), campo("c", T::TextoLargo)});
    a.auto_organizar_libre();
    std::vector<std::tuple<float, float, float, float>> cajas;
    for (const CampoFormulario& c : a.proyecto.plantilla.campos) cajas.emplace_back(c.pos_x, c.pos_y, c.ancho_px, c.alto_px);
    // Two short cells share the first row and the paragraph takes the next one alone, at 20 + 86 +
    // 14 = 120.
    EXPECT_EQ(cajas, (std::vector<std::tuple<float, float, float, float>>{
                         {20, 20, 340, 86}, {380, 20, 340, 86}, {20, 120, 700, 122}}));
    EXPECT_EQ(a.estado, "Posiciones libres reorganizadas.");
    EXPECT_TRUE(a.sin_guardar);
}

// ---- property panel

TEST(Propiedades, ElegirTipo) {
    // Choosing a kind repairs just what that kind needs. A list without options gets three and the
    // editing text is rewritten to match; with options present, both stay. A scale with a maximum
    // of 0 or 1 has no range and becomes 5, while 3 is kept. A number keeps its 0, since it has no
    // use for a scale.
    struct Caso {
        TipoCampo tipo;
        std::vector<std::string> opciones_antes;
        std::uint8_t escala_antes;
        std::vector<std::string> opciones;
        std::string texto;
        std::uint8_t escala;
    };
    const std::vector<std::string> tres = {"Opción 1", "Opción 2", "Opción 3"};
    const std::vector<Caso> casos = {
        {T::ListaOpciones, {}, 5, tres, "Opción 1\nOpción 2\nOpción 3", 5},
        {T::SeleccionMultiple, {"x"}, 5, {"x"}, "previo", 5},
        {T::Escala, {}, 0, {}, "previo", 5},
        {T::Escala, {}, 1, {}, "previo", 5},
        {T::Escala, {}, 3, {}, "previo", 3},
        {T::Numero, {}, 0, {}, "previo", 0},
    };
    for (const Caso& c : casos) {
        CampoFormulario f = campo("A", c.tipo);  // the current kind chosen again
        f.opciones = c.opciones_antes;
        f.escala_max = c.escala_antes;
        std::string texto = "previo";
        SolicitudesPropiedades cambios;
        elegir_tipo(f, c.tipo, texto, cambios);
        EXPECT_EQ(std::tuple(f.tipo, f.opciones, texto, f.escala_max), std::tuple(c.tipo, c.opciones, c.texto, c.escala))
            << static_cast<int>(c.tipo);
        // The three requests are raised even though the kind did not change, so the caller saves,
        // synchronises the columns and validates again without comparing old and new.
        EXPECT_TRUE(cambios.modificado && cambios.sincronizar && cambios.revalidar);
    }
    EXPECT_EQ(nombre_largo_tipo(kTiposEnLista[5]), "Lista desplegable");
    EXPECT_EQ(nombre_largo_tipo(kTiposEnLista[6]), "Selección múltiple (casillas)");
    EXPECT_EQ(nombre_corto_tipo(T::Escala), "Escala / NPS");
}

TEST(Propiedades, PresetsDeMascara) {
    struct Caso {
        std::string mascara;
        std::string_view vista;
    };
    // The stored mask is trimmed before it is looked up, so spaces around a preset do not hide it
    // and a mask of spaces counts as none. Case does matter: the lower-case one matches no preset
    // and is shown as a custom mask.
    for (const Caso& c : std::vector<Caso>{{" SKU-999999 ", "Código SKU Logística"},
                                           {"", kSinMascara},
                                           {"  ", kSinMascara},
                                           {"sku-999999", "Máscara personalizada"},
                                           {"(999) 999-9999", "Teléfono Corporativo / MX"}}) {
        EXPECT_EQ(texto_combo_mascara(c.mascara), c.vista) << c.mascara;
    }
    EXPECT_EQ(planca::ejemplo_mascara(" SKU-999999 "), "SKU-123456");

    CampoFormulario f = campo("A", T::TextoCorto);
    // Switched on beforehand so that the phone preset has something to undo: a preset sets the
    // flag both ways instead of just turning it on.
    f.forzar_mayusculas = true;
    SolicitudesPropiedades cambios;
    elegir_preset_mascara(f, 7, cambios);
    EXPECT_EQ(std::pair(f.mascara, f.forzar_mayusculas), std::pair(std::string("(999) 999-9999"), false));
    // No value means the entry without a mask, which empties the stored text.
    elegir_preset_mascara(f, std::nullopt, cambios);
    EXPECT_EQ(std::pair(f.mascara, f.forzar_mayusculas), std::pair(std::string(), false));
    elegir_preset_mascara(f, 0, cambios);
    EXPECT_EQ(std::pair(f.mascara, f.forzar_mayusculas), std::pair(std::string("SER-AAA-999999"), true));
    // The same request object goes through the three calls and gathers what they ask for. A mask
    // changes how values are checked but not which columns exist, so no synchronisation is
    // requested.
    EXPECT_TRUE(cambios.modificado && cambios.revalidar && !cambios.sincronizar);
}

TEST(Propiedades, Condicion) {
    CampoFormulario f = campo("A", T::TextoCorto);
    f.visible_si_columna = "B";
    f.visible_si_valor = "Sí";
    SolicitudesPropiedades cambios;
    elegir_condicion(f, std::string("C"), cambios);
    // Another column keeps the value already written, so the user can correct the column without
    // typing it again. Removing the condition empties the value too, which leaves no stray text in
    // the saved form.
    EXPECT_EQ(std::pair(f.visible_si_columna, f.visible_si_valor), std::pair(std::optional<std::string>("C"), std::string("Sí")));
    elegir_condicion(f, std::nullopt, cambios);
    EXPECT_EQ(std::pair(f.visible_si_columna, f.visible_si_valor), std::pair(std::optional<std::string>(), std::string()));
    // Never the component itself, sections, notes or blank columns.
    CampoFormulario blanco = campo("D", T::Numero);
    // Spaces alone count as a blank column: a condition on it could never refer to a real header.
    blanco.columna_destino = "  ";
    const std::vector<CampoFormulario> campos = {campo("A", T::TextoCorto), campo("S", T::Seccion), blanco,
                                                 campo("N", T::NotaInformativa), campo("B", T::Numero)};
    EXPECT_EQ(columnas_para_visibilidad(campos, 0),
              (std::vector<std::pair<std::string, std::string>>{{"B", "B"}}));
    EXPECT_TRUE(columnas_para_visibilidad({campo("A", T::TextoCorto)}, 0).empty());
}

TEST(Propiedades, LimitesOpcionesColoresYTemas) {
    struct Caso {
        std::string_view texto;
        std::optional<double> limite;
    };
    // Spaces around the number are accepted, but the rest must be a number to its last character,
    // so "12a" is refused instead of being read as 12. Infinity and NaN are refused in their
    // written forms, and "1e999" because it is beyond the range of a double; such a limit would
    // make later comparisons meaningless.
    for (const Caso& c : std::vector<Caso>{{"12", 12.0},
                                           {" -0.5 ", -0.5},
                                           {"1e3", 1000.0},
                                           {"12a", std::nullopt},
                                           {"", std::nullopt},
                                           {"inf", std::nullopt},
                                           {"-infinity", std::nullopt},
                                           {"NaN", std::nullopt},
                                           {"1e999", std::nullopt}}) {
        EXPECT_EQ(leer_limite(c.texto), c.limite) << c.texto;
    }
    EXPECT_EQ(texto_limite(2.5), "2.5");
    EXPECT_EQ(texto_limite(std::nullopt), "");
    // Both line endings are accepted, each line is trimmed and blank lines are dropped, so a
    // trailing line break adds no empty option.
    EXPECT_EQ(opciones_desde_texto("a\r\n  b \n\n\r\nc\n"), (std::vector<std::string>{"a", "b", "c"}));
    // The hexadecimal form has no place for the opacity: 0x10 is dropped, and the digits come out
    // in upper case whatever the source.
    EXPECT_EQ(hex_de_color(velto::ColorRgba{0x9C, 0x0A, 0xff, 0x10}), "#9C0AFF");
    EXPECT_EQ(tema_actual("marketing_creativo"), std::optional<std::size_t>(1));
    // A name that matches no theme and an empty one both give no index rather than falling back to
    // the first theme.
    EXPECT_EQ(tema_actual("Velto_Lima"), std::nullopt);
    EXPECT_EQ(tema_actual(""), std::nullopt);
    EXPECT_EQ(prefijo_desde_texto("  REQ- "), std::optional<std::string>("REQ-"));
    // A blank prefix becomes no value instead of an empty string, so the two cannot be mixed up in
    // the saved file.
    EXPECT_EQ(prefijo_desde_texto("  "), std::nullopt);
}

// A form designed from the palette's four groups, three grid columns, a preset, a condition,
// a theme and auto-arrange: saved, read back equal, and a record captured with it.
TEST_F(Disenador, DisenarGuardarReabrirYCapturar) {
    AppFormularios& a = con({});
    for (std::string_view boton : {"+ Número", "+ Lista desplegable", "+ SKU Logística", "+ Encabezado / Sección"}) {
        a.insertar_componente(fila_paleta(boton));
    }
    auto& campos = a.proyecto.plantilla.campos;
    a.proyecto.plantilla.visual.columnas_cuadricula = 3;
    SolicitudesPropiedades cambios;
    // Added straight to the list, past insertar_componente. What that method does besides has to
    // be done here: the record gets its entry on the next line and the columns are synchronised
    // before saving.
    campos.push_back(componente_nuevo(fila_paleta("+ Texto corto"), campos, ""));
    a.registro_actual.push_back("");
    elegir_preset_mascara(campos[4], 2, cambios);
    elegir_condicion(campos[4], std::string("Categoria"), cambios);
    // The value the capture at the end chooses in the list.
    campos[4].visible_si_valor = "Opción B";
    // The requests gathered by the preset and the condition are carried out once, after both
    // edits.
    a.aplicar_solicitudes_propiedades(cambios);
    a.proyecto.plantilla.visual.aplicar_tema(planca::TEMAS_VISUALES_FORM[4]);
    a.proyecto.plantilla.visual.modo_lienzo = planca::ModoLienzoFormulario::Libre;
    a.auto_organizar_libre();
    // Done before saving so that the headers already include the fifth component's column; the
    // project read back is compared whole with the one in memory.
    a.proyecto.sincronizar_columnas();
    const fs::path ruta = raiz / "disenado.vplc";
    a.guardar_en(ruta);
    EXPECT_FALSE(a.estado_es_error) << a.estado;
    EXPECT_TRUE(json_valido_para_python(ruta));
    auto leido = planca::ProyectoVplc::cargar_archivo(ruta);
    ASSERT_TRUE(leido.has_value());
    EXPECT_EQ(*leido, a.proyecto);

    // The window replaced by a new one, which opens the file.
    const planca::ProyectoVplc guardado = a.proyecto;
    AppFormularios& b = lista();
    abrir(b, ruta);
    ASSERT_EQ(b.proyecto, guardado) << b.estado;
    capturar(b, {{"Número", "3"}, {"Lista desplegable", "Opción B"}, {"SKU Logística", "SKU-000042"},
                 {"Texto corto", "SKU-000007"}});
    EXPECT_EQ(b.proyecto.registros.filas.size(), 1u) << b.estado;
}

// ---- whole frames

class DisenadorVentana : public Disenador {
protected:
    // One whole frame of the window. Input given to the harness takes effect in the next frame
    // drawn, which is why the tests alternate between the two.
    void cuadro() {
        arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    }
    // A frame is drawn first so that the panel's window exists and shows the current selection;
    // the id is then worked out from the label inside that window.
    ImGuiID id_propiedad(const char* etiqueta) {
        clicador.cuadro();
        return id_en(ventana_llamada("planca_propiedades"), etiqueta);
    }
    // For a widget drawn inside further id scopes, such as one cell of a grid: the same label
    // gives a different id in each scope, so the path down to it has to be named.
    ImGuiID id_propiedad_en(const char* etiqueta, std::initializer_list<Tramo> bajo) {
        clicador.cuadro();
        return id_en(ventana_llamada("planca_propiedades"), etiqueta, bajo);
    }
    bool pulsar_propiedad(const char* etiqueta) {
        return clicador.pulsar("planca_propiedades", id_propiedad(etiqueta));
    }
    void escribir(std::string_view texto) {
        // One byte per frame, so an edit that reacts to each key is exercised key by key. The text
        // has to be ASCII, since an accented letter would arrive as two separate characters. The
        // frame after the loop lets the last key take effect.
        for (char c : texto) {
            arnes.caracter(static_cast<unsigned char>(c));
            cuadro();
        }
        cuadro();
    }

    // Declared before the clicker, which is built from it: members are initialised in the order
    // they are declared. The clicker's function reads app on each call, so it keeps working when a
    // test replaces the window.
    velto::ArnesImGui arnes{ImVec2(1280.0f, 800.0f)};
    Clicador clicador{arnes, [this] { app->actualizar(arnes.ventana); }};
};

TEST_F(DisenadorVentana, ColumnaSincronizadaAlTerminarLaEdicion) {
    AppFormularios& a = con({campo("A", T::TextoCorto), campo("B", T::Numero)});
    a.seleccionar_componente(1);
    cuadro();
    // The click gives the box the keyboard focus; without it the keys that follow would go
    // nowhere, so the test stops here if it fails.
    ASSERT_TRUE(pulsar_propiedad("##planca_prop_columna"));
    arnes.pulsar_teclas(std::array{65}, true, [&] { app->actualizar(arnes.ventana); });  // Ctrl+A
    escribir("Precio");
    // The component itself follows each key. What waits for the end of the edit is the table's
    // header list.
    EXPECT_EQ(a.proyecto.plantilla.campos[1].columna_destino, "Precio");
    EXPECT_TRUE(a.sin_guardar);
    // While typing, no prefix became a column.
    EXPECT_EQ(a.proyecto.registros.encabezados, (std::vector<std::string>{"A", "B"}));
    // Enter ends the edit, and that is what releases the synchronisation.
    arnes.pulsar_tecla(257, [&] { app->actualizar(arnes.ventana); });  // Enter
    cuadro();
    // The new name is added at the end and "B" stays: renaming a component's column does not
    // rename or remove the old one, whose stored data is kept.
    EXPECT_EQ(a.proyecto.registros.encabezados, (std::vector<std::string>{"A", "B", "Precio"}));
    const fs::path ruta = raiz / "columnas.vplc";
    a.guardar_en(ruta);
    EXPECT_TRUE(json_valido_para_python(ruta));
    const auto leido = planca::ProyectoVplc::cargar_archivo(ruta);
    ASSERT_TRUE(leido.has_value());
    EXPECT_EQ(leido->registros.encabezados, (std::vector<std::string>{"A", "B", "Precio"}));
    EXPECT_EQ(*leido, a.proyecto);
}

// A label far longer than a screen shows: the box holds only its visible part until it is
// clicked, then edits the whole label, whose end is kept.
TEST_F(DisenadorVentana, EtiquetaLargaSeEditaEntera) {
    CampoFormulario largo = campo("Largo", T::TextoCorto);
    // The distinct ending shows whether the tail survives: 200,000 letters and 3 more make the
    // 200,003 bytes checked after the click.
    largo.etiqueta = std::string(200'000, 'a') + "FIN";
    AppFormularios& a = con({largo, campo("B", T::Numero)});
    a.seleccionar_componente(0);
    cuadro();
    ASSERT_TRUE(pulsar_propiedad("##planca_prop_etiqueta"));
    // Checked before typing anything, because the click alone, which swaps the visible part for
    // the whole label, must not cut the stored text.
    EXPECT_EQ(a.proyecto.plantilla.campos[0].etiqueta.size(), 200'003u);
    for (int i = 0; i < 3; ++i) cuadro();
    // Moves the cursor to the end of the text, so the X lands after "FIN" only if the box really
    // holds the whole label.
    arnes.pulsar_tecla(269, [&] { app->actualizar(arnes.ventana); });  // End
    escribir("X");
    EXPECT_EQ(a.proyecto.plantilla.campos[0].etiqueta, std::string(200'000, 'a') + "FINX");
    EXPECT_TRUE(a.sin_guardar);
}

TEST_F(DisenadorVentana, EtiquetaNoRevalidaYFormulaSi) {
    CampoFormulario cantidad = campo("Cantidad", T::Numero);
    CampoFormulario total = campo("Total", T::Numero);
    total.formula_calculo = "[Cantidad] * 2";
    AppFormularios& a = con({cantidad, total});
    // A marker no formula could give: any revalidation would replace it with 4 × 2 = 8, so finding
    // it unchanged proves that none took place.
    a.registro_actual = {"4", "obsoleto"};
    cuadro();
    a.seleccionar_componente(0);
    cuadro();
    ASSERT_TRUE(pulsar_propiedad("##planca_prop_etiqueta"));
    escribir("x");
    // Looks for the letter instead of comparing the label, so it does not matter where the click
    // left the cursor.
    EXPECT_NE(a.proyecto.plantilla.campos[0].etiqueta.find('x'), std::string::npos);
    // A label edit leaves the working record alone: the stale value is still there.
    EXPECT_EQ(a.registro_actual[1], "obsoleto");
    // So does the width flag of the size and position section, which sets the grid columns.
    ASSERT_TRUE(pulsar_propiedad("Ancho completo en cuadrícula"));
    EXPECT_EQ(std::pair(a.proyecto.plantilla.campos[0].ancho_completo, a.proyecto.plantilla.campos[0].ancho_cols),
              std::pair(true, std::uint8_t{3}));
    EXPECT_EQ(a.registro_actual[1], "obsoleto");
    // And so does a position dragged in the size and position grid.
    const ImGuiID x = id_propiedad_en("##valor", {"##planca_prop_rejilla", 0});
    const auto punto = clicador.buscar("planca_propiedades", x);
    ASSERT_TRUE(punto.has_value());
    const float antes = a.proyecto.plantilla.campos[0].pos_x;
    arnes.mover_raton(*punto);
    cuadro();
    arnes.boton_raton(0, true);
    cuadro();
    // The pointer moves 10 pixels in each of three frames, because a drag widget works from the
    // movement between frames while the button is held.
    for (int k = 1; k <= 3; ++k) {
        arnes.mover_raton(ImVec2(punto->x + 10.0f * static_cast<float>(k), punto->y));
        cuadro();
    }
    arnes.boton_raton(0, false);
    cuadro();
    // Just the direction is checked; how much the value changes per pixel is up to the widget.
    EXPECT_GT(a.proyecto.plantilla.campos[0].pos_x, antes);
    EXPECT_EQ(a.registro_actual[1], "obsoleto");
    a.seleccionar_componente(1);
    cuadro();
    ASSERT_TRUE(pulsar_propiedad("##planca_prop_formula"));
    // A space leaves the result of the formula as it was, so the change from the marker to 8 comes
    // from the recalculation that the edit triggers.
    escribir(" ");
    EXPECT_EQ(a.registro_actual[1], "8");
}

// Where two cards of the free canvas overlap, the one drawn on top takes the pointer: a click
// there selects it and a drag moves it, not the card it hides.
TEST_F(DisenadorVentana, TarjetaEncimaTomaElPuntero) {
    CampoFormulario debajo = campo("Debajo", T::TextoCorto);
    debajo.pos_x = 20.0f;
    debajo.pos_y = 20.0f;
    CampoFormulario encima = campo("Encima", T::TextoCorto);
    encima.pos_x = 120.0f;
    encima.pos_y = 60.0f;
    CampoFormulario aparte = campo("Aparte", T::Numero);
    aparte.pos_y = 400.0f;
    AppFormularios& a = con({debajo, encima, aparte});
    a.proyecto.plantilla.visual.modo_lienzo = planca::ModoLienzoFormulario::Libre;
    // The card out of the way is selected first, so a final selection of 1 can come from nothing
    // but the press on the upper card.
    a.seleccionar_componente(2);
    cuadro();
    cuadro();
    const ImGuiWindow* lienzo = ventana_llamada("planca_lienzo_disenador_libre");
    ASSERT_NE(lienzo, nullptr);
    // Inside both cards, away from either grip.
    const ImVec2 punto(lienzo->DC.CursorStartPos.x + 200.0f, lienzo->DC.CursorStartPos.y + 90.0f);
    arnes.mover_raton(punto);
    cuadro();
    cuadro();
    arnes.boton_raton(0, true);
    cuadro();
    arnes.mover_raton(ImVec2(punto.x + 20.0f, punto.y + 10.0f));
    cuadro();
    arnes.mover_raton(ImVec2(punto.x + 40.0f, punto.y + 20.0f));
    cuadro();
    arnes.boton_raton(0, false);
    cuadro();
    cuadro();
    const auto& c = a.proyecto.plantilla.campos;
    EXPECT_EQ(a.campo_seleccionado, 1u);
    EXPECT_EQ(std::pair(c[0].pos_x, c[0].pos_y), std::pair(20.0f, 20.0f));
    // Moved by 40 and 20 in all: 120 + 40 = 160 and 60 + 20 = 80. Both are multiples of 10 and of
    // 20, so snapping on the drop does not shift the result.
    EXPECT_EQ(std::pair(c[1].pos_x, c[1].pos_y), std::pair(160.0f, 80.0f));
}

// A component inserted below the visible part of either canvas is scrolled into view; a card
// already in view moves nothing.
TEST_F(DisenadorVentana, ComponenteNuevoALaVista) {
    for (const auto modo : {planca::ModoLienzoFormulario::Cuadricula, planca::ModoLienzoFormulario::Libre}) {
        std::vector<CampoFormulario> campos;
        // Fourteen cards in a single column are taller than the canvas shows; the check of
        // ScrollMax below confirms it, since without room to scroll the test would prove nothing.
        for (int k = 0; k < 14; ++k) campos.push_back(campo(fmt::format("C{}", k), T::TextoCorto));
        AppFormularios& a = con(campos);
        // Gives the cards separate places for the free canvas; the grid works out its own rows.
        a.proyecto.plantilla.auto_organizar();
        a.proyecto.plantilla.visual.modo_lienzo = modo;
        a.proyecto.plantilla.visual.columnas_cuadricula = 1;
        const char* nombre =
            modo == planca::ModoLienzoFormulario::Libre ? "planca_lienzo_disenador_libre" : "planca_lienzo_disenador";
        cuadro();
        cuadro();
        const ImGuiWindow* lienzo = ventana_llamada(nombre);
        ASSERT_NE(lienzo, nullptr);
        ASSERT_GT(lienzo->ScrollMax.y, 0.0f);
        EXPECT_EQ(lienzo->Scroll.y, 0.0f);
        a.insertar_componente(fila_paleta("+ Número"));
        // Several frames, because ImGui applies a requested scroll when a later frame begins and
        // the new card has to be laid out first.
        cuadro();
        cuadro();
        cuadro();
        EXPECT_GT(lienzo->Scroll.y, 0.0f) << nombre;
        // The request is used up once served. If it stayed, it would pull the view back to this
        // card whenever the user scrolled away.
        EXPECT_FALSE(a.componente_a_mostrar.has_value());
        // Back at the top, a copy of the first card lands in view: no scrolling.
        ImGui::SetScrollY(const_cast<ImGuiWindow*>(lienzo), 0.0f);
        cuadro();
        a.seleccionar_componente(0);
        a.duplicar_componente_seleccionado();
        cuadro();
        cuadro();
        EXPECT_EQ(lienzo->Scroll.y, 0.0f) << nombre;
    }
}

// The free canvas's card menu, opened by a secondary click on a card: a copy and a removal
// chosen from it, each on the card clicked.
TEST_F(DisenadorVentana, MenuDelLienzoLibre) {
    std::vector<CampoFormulario> campos = {campo("A", T::TextoCorto), campo("B", T::Numero), campo("C", T::Fecha)};
    // The cards are 100 apart, which puts the three at 20, 120 and 220; the vertical offsets given
    // to the function below aim at them.
    for (std::size_t k = 0; k < campos.size(); ++k) {
        campos[k].pos_x = 20.0f;
        campos[k].pos_y = 20.0f + 100.0f * static_cast<float>(k);
    }
    AppFormularios& a = con(campos);
    a.proyecto.plantilla.visual.modo_lienzo = planca::ModoLienzoFormulario::Libre;
    cuadro();
    cuadro();
    // Opens the menu at a height on the canvas and chooses an entry. The index must be the card's
    // current place in the list, because the menu's id is made in its scope. A failed ASSERT in
    // here leaves just this function, not the test.
    auto elegir = [&](std::size_t tarjeta, float y, const char* entrada) {
        const ImGuiWindow* lienzo = ventana_llamada("planca_lienzo_disenador_libre");
        ASSERT_NE(lienzo, nullptr);
        const ImVec2 punto(lienzo->DC.CursorStartPos.x + 100.0f, lienzo->DC.CursorStartPos.y + y);
        arnes.mover_raton(punto);
        cuadro();
        cuadro();
        arnes.clic(punto, [&] { app->actualizar(arnes.ventana); }, 1);
        cuadro();
        const ImGuiID menu = id_en(lienzo, "##planca_menu_componente", {static_cast<int>(tarjeta)});
        // ImGui names a popup's window after its id in eight hexadecimal digits, so the window can
        // be found without the canvas offering it.
        const std::string nombre_menu = fmt::format("##Popup_{:08x}", menu);
        const ImGuiWindow* emergente = ventana_llamada(nombre_menu);
        ASSERT_NE(emergente, nullptr) << tarjeta;
        ASSERT_TRUE(clicador.pulsar([&] { return ventana_llamada(nombre_menu); }, id_en(emergente, entrada)));
        cuadro();
    };
    elegir(0, 50.0f, "Duplicar componente");
    EXPECT_EQ(etiquetas(a), (std::vector<std::string>{"A", "A (copia)", "B", "C"}));
    EXPECT_EQ(a.campo_seleccionado, 1u);
    // C is now the fourth card, still at its place.
    elegir(3, 250.0f, "Eliminar componente");
    EXPECT_EQ(etiquetas(a), (std::vector<std::string>{"A", "A (copia)", "B"}));
    // The deleted card was the last, so its index 3 no longer exists and the selection falls back
    // to the new last one.
    EXPECT_EQ(a.campo_seleccionado, 2u);
}

// A form written without positions (all fourteen components read at 0, 0) switched to
// "Modo Libre": each component gets a place of its own as the grid lays it out, none over
// another on the designer's canvas or in the capture view; the grid keeps its looks, and a
// second click moves nothing.
TEST_F(DisenadorVentana, ModoLibreColocaLoQueNoTienePosicion) {
    AppFormularios& a = lista();
    abrir(a, dato_planca("prueba.vplc"));
    ASSERT_FALSE(a.estado_es_error) << a.estado;
    // A reference to the live list, so the checks after each click see what the click did.
    auto& campos = a.proyecto.plantilla.campos;
    ASSERT_EQ(campos.size(), 14u);
    // The precondition of the test: if the data file ever came with positions, nothing would be
    // left to place and the later checks would be empty.
    for (const CampoFormulario& c : campos) ASSERT_EQ(std::pair(c.pos_x, c.pos_y), std::pair(0.0f, 0.0f)) << c.etiqueta;
    a.modo_diseno = true;
    // Cleared so that the unsaved flag seen after the click comes from the placement and not from
    // opening the file.
    a.sin_guardar = false;
    cuadro();
    cuadro();
    auto pulsar_modo = [&](const char* modo) {
        clicador.olvidar();
        ASSERT_TRUE(clicador.pulsar("planca_columna_lienzo", id_en(ventana_llamada("planca_columna_lienzo"), modo)))
            << modo;
        cuadro();
    };
    pulsar_modo("Modo Libre");
    EXPECT_EQ(a.proyecto.plantilla.visual.modo_lienzo, planca::ModoLienzoFormulario::Libre);
    EXPECT_TRUE(a.sin_guardar);
    EXPECT_EQ(a.estado, "14 componentes sin posición colocados como en la cuadrícula.");
    EXPECT_TRUE(componentes_sin_lugar(campos).empty());
    EXPECT_TRUE(traslapes(campos).empty()) << fmt::format("{}", fmt::join(traslapes(campos), ", "));
    // The grid's two columns: the section alone, then folio and date side by side.
    EXPECT_EQ(cajas_de(campos)[0], (Caja{20, 20, 700, 52}));
    EXPECT_EQ(cajas_de(campos)[1], (Caja{20, 86, 340, 86}));
    EXPECT_EQ(cajas_de(campos)[2], (Caja{380, 86, 340, 86}));
    const std::vector<Caja> colocadas = cajas_de(campos);
    // Back to the grid and free again: every component has its place now.
    pulsar_modo("Cuadrícula");
    EXPECT_EQ(a.proyecto.plantilla.visual.modo_lienzo, planca::ModoLienzoFormulario::Cuadricula);
    // Emptied so that a second placement message could not be mistaken for the first; the status
    // has to be still empty after the click.
    a.estado.clear();
    pulsar_modo("Modo Libre");
    EXPECT_EQ(cajas_de(campos), colocadas);
    EXPECT_EQ(a.estado, "");
    // The capture view draws the free layout from the same boxes.
    a.ir_a_captura();
    cuadro();
    // This is the capture view's own window, not the designer's canvas, whose name ends in
    // "disenador_libre".
    EXPECT_NE(ventana_llamada("planca_lienzo_libre"), nullptr);
}

TEST_F(DisenadorVentana, MenuDeTarjetaYVistasEnAmbosModos) {
    AppFormularios& a = con({campo("A", T::TextoCorto), campo("B", T::Numero), campo("S", T::Seccion)});
    // More than the three columns the grid can draw. The layout uses the limited number, and the
    // stored one must survive a frame and an action.
    a.proyecto.plantilla.visual.columnas_cuadricula = 7;
    cuadro();
    // The third card's menu: "Subir una posición".
    const ImGuiWindow* lienzo = ventana_llamada("planca_lienzo_disenador");
    ASSERT_NE(lienzo, nullptr);
    // The card's id lies in the scope of its list index, 2, and the menu's id below uses the same
    // scope.
    const ImGuiID tarjeta = id_en(lienzo, "##planca_tarjeta", {2});
    const auto punto = clicador.buscar("planca_lienzo_disenador", tarjeta);
    ASSERT_TRUE(punto.has_value());
    arnes.clic(*punto, [&] { app->actualizar(arnes.ventana); }, 1);
    cuadro();
    const ImGuiID menu = id_en(lienzo, "##planca_menu_componente", {2});
    const std::string nombre_menu = fmt::format("##Popup_{:08x}", menu);
    const ImGuiWindow* emergente = ventana_llamada(nombre_menu);
    ASSERT_NE(emergente, nullptr);
    // The popup is looked up again by name on each use instead of keeping the pointer from above,
    // because the clicker draws frames while it searches.
    ASSERT_TRUE(clicador.pulsar([&] { return ventana_llamada(nombre_menu); },
                                id_en(emergente, "Subir una posición")));
    // The section changes places with B and the selection follows it to index 1.
    EXPECT_EQ(etiquetas(a), (std::vector<std::string>{"A", "S", "B"}));
    EXPECT_EQ(a.campo_seleccionado, 1u);
    // Seven grid columns are drawn as three and stay stored as seven.
    EXPECT_EQ(a.proyecto.plantilla.visual.columnas_cuadricula, 7);
    // The free canvas, the form tab, in both themes; a box no number can draw takes the
    // smallest one.
    a.proyecto.plantilla.campos[0].pos_y = std::numeric_limits<float>::quiet_NaN();
    a.proyecto.plantilla.campos[1].alto_px = std::numeric_limits<float>::infinity();
    for (const velto::TemaSuite tema : {velto::TemaSuite::Claro, velto::TemaSuite::Oscuro}) {
        a.config->tema = tema;
        a.proyecto.plantilla.visual.modo_lienzo = planca::ModoLienzoFormulario::Libre;
        cuadro();
        EXPECT_NE(ventana_llamada("planca_lienzo_disenador_libre"), nullptr);
        a.pagina_panel_diseno = 1;
        cuadro();
        // An index past the three components: the panel has to draw its page as if nothing were
        // selected instead of reading outside the list.
        a.campo_seleccionado = 9;
        a.pagina_panel_diseno = 0;
        cuadro();
    }
}

}  // namespace
}  // namespace planca_ui::prueba
