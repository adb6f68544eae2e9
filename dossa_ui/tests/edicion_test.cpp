// The editing surfaces: section-list requests, block commands, the inspector's write-back,
// the choice lists, the snippets and the document panel, by their rules and driven headless.
#include "entorno_edicion.hpp"

#include <imgui.h>

#include <algorithm>

#include "dossa_ui/edicion.hpp"
#include "dossa_ui/solicitudes.hpp"

namespace dossa_ui {
namespace {

using prueba::EntornoEdicion;
using prueba::sec::NotaConclusiones;
namespace al = accion_lista;

// Exercises the editing surfaces at three levels: requests and commands applied straight to the
// designer state, helper functions fed plain values, and panels drawn in a headless ImGui window
// under simulated clicks and keys. Scenarios on `app` begin by rebuilding its blocks, which also
// restarts the id counter at 1, selects the first block and clears both flags. Most verdicts rest
// on those flags: `plantilla_modificada` for an unsaved change and `recompilar` for a report that
// has to be rebuilt. They are checked separately where an edit raises only the first.
class Edicion : public EntornoEdicion {
protected:
    // Three notes, "sec-1" to "sec-3", the first selected.
    void tres_notas() { con_secciones({NotaConclusiones{"A", ""}, NotaConclusiones{"B", ""}, NotaConclusiones{"C", ""}}); }
};

// A move shifts a block by a signed number of places and is refused as a whole when the target
// place is off the list or the id is unknown. With three notes, +1 on "sec-2" takes it from index
// 1 to 2 and "sec-3" drops to 1.
TEST_F(Edicion, MoverSoloDentroDeLaLista) {
    struct Caso {
        al::Mover accion;
        std::vector<std::string> orden;
        // One value serves both flags: a refused move must leave both clear, and a real one must
        // raise both.
        bool marca;
    };
    // The first three rows are the refusals, in order: above the first block, below the last, and
    // an id no block has.
    const Caso casos[] = {
        {{-1, "sec-1"}, {"sec-1", "sec-2", "sec-3"}, false},
        {{+1, "sec-3"}, {"sec-1", "sec-2", "sec-3"}, false},
        {{+1, "sec-9"}, {"sec-1", "sec-2", "sec-3"}, false},
        {{+1, "sec-2"}, {"sec-1", "sec-3", "sec-2"}, true},
        {{-1, "sec-2"}, {"sec-2", "sec-1", "sec-3"}, true},
    };
    for (const Caso& c : casos) {
        // Rebuilt for each row, because the order and the raised flags left by one row would spoil
        // the next.
        tres_notas();
        aplicar_accion_lista(*app, c.accion);
        EXPECT_EQ(ids(), c.orden) << c.accion.id << c.accion.desplazamiento;
        EXPECT_EQ(app->plantilla_modificada, c.marca);
        EXPECT_EQ(app->recompilar, c.marca);
        EXPECT_EQ(app->bloque_seleccionado, "sec-1");  // selection is by id
    }
}

// The counter is pushed to 7, away from the number of blocks, so the test can tell an id taken
// from the counter ("sec-7") from one made by counting blocks ("sec-4").
TEST_F(Edicion, DuplicarTomaElSiguienteIdYLoSelecciona) {
    tres_notas();
    app->plantilla.siguiente_secuencia = 7;
    aplicar_accion_lista(*app, al::Duplicar{"sec-3"});
    EXPECT_EQ(ids(), (std::vector<std::string>{"sec-1", "sec-2", "sec-3", "sec-7"}));
    EXPECT_EQ(app->plantilla.siguiente_secuencia, 8u);
    EXPECT_EQ(app->bloque_seleccionado, "sec-7");
    // The copy stands right after its source, index 3 after index 2, and shares its content; only
    // the sections are compared, since the ids must differ.
    EXPECT_EQ(app->plantilla.bloques[3].seccion, app->plantilla.bloques[2].seccion);
    EXPECT_TRUE(app->plantilla_modificada && app->recompilar);

    // An id that no block has changes nothing, not even the flags.
    tres_notas();
    aplicar_accion_lista(*app, al::Duplicar{"sec-9"});
    EXPECT_EQ(ids().size(), 3u);
    EXPECT_FALSE(app->plantilla_modificada || app->recompilar);
}

// Deleting the selected block hands the selection to a block that still exists, so the inspector
// is not left pointing at a removed id. Here "sec-1" goes and "sec-2", now at the top, takes over.
TEST_F(Edicion, EliminarMueveLaSeleccion) {
    tres_notas();
    aplicar_accion_lista(*app, al::Eliminar{"sec-1"});
    EXPECT_EQ(ids(), (std::vector<std::string>{"sec-2", "sec-3"}));
    EXPECT_EQ(app->bloque_seleccionado, "sec-2");
    EXPECT_TRUE(app->plantilla_modificada && app->recompilar);

    // Deleting another block keeps the selection; deleting the last leaves none.
    app->bloque_seleccionado = "sec-3";
    aplicar_accion_lista(*app, al::Eliminar{"sec-2"});
    EXPECT_EQ(app->bloque_seleccionado, "sec-3");
    aplicar_accion_lista(*app, al::Eliminar{"sec-3"});
    EXPECT_TRUE(app->plantilla.bloques.empty());
    // With no blocks left the selection has to be an empty optional, not the id of the block just
    // deleted.
    EXPECT_FALSE(app->bloque_seleccionado.has_value());
}

TEST_F(Edicion, AlternarEInsertar) {
    tres_notas();
    // Blocks are built visible, so one toggle must give false.
    aplicar_accion_lista(*app, al::AlternarVisible{"sec-2"});
    EXPECT_FALSE(app->plantilla.bloques[1].visible);
    EXPECT_TRUE(app->plantilla_modificada && app->recompilar);
    // An unknown id still marks the template.
    tres_notas();
    // This differs from moving and duplicating, where an unknown id leaves both flags clear.
    aplicar_accion_lista(*app, al::AlternarVisible{"sec-9"});
    EXPECT_TRUE(app->plantilla_modificada && app->recompilar);

    tres_notas();
    // The first value is the section type number and the second the block to insert under. Three
    // ids are already used, so the new block is "sec-4"; it lands at index 1, directly below
    // "sec-1", and becomes the selection.
    aplicar_accion_lista(*app, al::InsertarDebajo{8, "sec-1"});
    EXPECT_EQ(ids(), (std::vector<std::string>{"sec-1", "sec-4", "sec-2", "sec-3"}));
    EXPECT_EQ(app->bloque_seleccionado, "sec-4");
    EXPECT_TRUE(std::holds_alternative<dossa::seccion::SaltoPagina>(app->plantilla.bloques[1].seccion.variante));
    // With an unknown anchor the block is still created and goes to the end of the list. Its id is
    // "sec-5" because the insertion before it moved the counter on.
    aplicar_accion_lista(*app, al::InsertarDebajo{5, "sec-9"});
    EXPECT_EQ(ids().back(), "sec-5");
}

// Each row of the list is derived from a block: its id, the display name of its section type and
// its visibility. Whole vectors are compared, so row order and row count are checked too.
TEST_F(Edicion, FilasDeLaLista) {
    con_secciones({dossa::seccion::ResumenKpis{}, NotaConclusiones{}, dossa::seccion::BloqueLatex{}});
    app->plantilla.bloques[1].visible = false;
    const std::vector<FilaListaSecciones> filas = filas_lista_secciones(app->plantilla.bloques);
    const std::vector<FilaListaSecciones> esperadas = {{"sec-1", "Indicadores Clave (KPIs)", true},
                                                       {"sec-2", "Conclusiones y Notas", false},
                                                       {"sec-3", "Código Velto-TeX (LaTeX)", true}};
    EXPECT_EQ(filas, esperadas);
    // A type number outside the known range falls back to the cover's name instead of failing.
    EXPECT_EQ(nombre_tipo_seccion(42), "Portada y Contexto");
}

// New blocks take their starting values from the loaded table and the template, so the same type
// number gives different sections as those change.
TEST_F(Edicion, BloquesNuevosConSusValores) {
    app->tabla = prueba::tabla_ventas();
    app->plantilla.siguiente_secuencia = 1;
    app->plantilla.bloques.clear();
    const auto agrupada = std::get<dossa::seccion::TablaAgrupada>(app->nuevo_bloque(2).seccion.variante);
    // Grouping uses the first column, "Region", whose name also goes into the title. The value is
    // "Ingreso", the one currency column of the sample, and having a value column allows a sum.
    EXPECT_EQ(agrupada, (dossa::seccion::TablaAgrupada{"Resumen por Region", "Region", "Ingreso",
                                                        dossa::AgregacionReporte::Suma, 10, true}));
    app->tabla.reset();
    const auto sin_tabla = std::get<dossa::seccion::TablaAgrupada>(app->nuevo_bloque(2).seccion.variante);
    // Without a table there is no value column to add up, so the aggregation becomes a count and
    // the grouping column gets a placeholder name.
    EXPECT_EQ(sin_tabla, (dossa::seccion::TablaAgrupada{"Resumen por Columna 1", "Columna 1", std::nullopt,
                                                         dossa::AgregacionReporte::Conteo, 10, true}));

    // Author and organisation are emptied so that the first signer can be compared against blank
    // outer fields.
    app->plantilla.autor.clear();
    app->plantilla.organizacion.clear();
    const auto firmas = std::get<dossa::seccion::FirmasAprobacion>(app->nuevo_bloque(7).seccion.variante);
    ASSERT_EQ(firmas.firmantes.size(), 2u);
    EXPECT_EQ(firmas.firmantes[0], (dossa::FirmanteReporte{"", "Elaboró", ""}));
    EXPECT_EQ(firmas.firmantes[1].cargo, "Revisó y Aprobó");

    const auto latex = std::get<dossa::seccion::BloqueLatex>(app->nuevo_bloque(9).seccion.variante);
    // The size counts bytes, so an accented letter in UTF-8 adds two. Any change to the starter
    // text has to be matched here.
    EXPECT_EQ(latex.codigo.size(), 198u);
    EXPECT_FALSE(latex.codigo.ends_with('\n'));
    EXPECT_TRUE(std::holds_alternative<dossa::seccion::PortadaYResumen>(app->nuevo_bloque(12).seccion.variante));

    // Consecutive ids.
    app->agregar_bloque(5);
    app->agregar_bloque(5);
    // Numbering starts at 6 because the five `nuevo_bloque` calls above each used up an id, 1 to
    // 5, without adding their block to the template.
    EXPECT_EQ(ids(), (std::vector<std::string>{"sec-6", "sec-7"}));
    EXPECT_EQ(app->bloque_seleccionado, "sec-7");
}

// Entering code mode the first time writes the document from the sections; later entries keep
// whatever text is there. In this test only the explicit generate command replaces hand-written
// text.
TEST_F(Edicion, ModoCodigoConservaElTextoEscrito) {
    tres_notas();
    app->fijar_modo_codigo(true);
    EXPECT_TRUE(app->plantilla.modo_codigo_latex);
    // The note titled "A" must show up as a subsection, which proves the text came from the
    // current blocks.
    EXPECT_NE(app->plantilla.codigo_latex_documento.find("\\subsection{A}"), std::string::npos);
    EXPECT_EQ(app->mensaje_estado, "Modo Código Velto-TeX (estilo LaTeX) activo.");
    app->plantilla.codigo_latex_documento = "escrito a mano";
    app->fijar_modo_codigo(false);
    EXPECT_EQ(app->mensaje_estado, "Editor Visual por secciones activo.");
    app->fijar_modo_codigo(true);
    EXPECT_EQ(app->plantilla.codigo_latex_documento, "escrito a mano");
    // Generation is run while code mode is already on and the document is not empty, the case in
    // which switching modes leaves the text alone.
    app->generar_codigo_desde_bloques();
    EXPECT_NE(app->plantilla.codigo_latex_documento, "escrito a mano");
    EXPECT_EQ(app->mensaje_estado, "Código Velto-TeX generado a partir de las secciones visuales actuales.");
}

// The inspector edits a copy of the block and writes it back by id. The last argument says whether
// a field changed, and that alone decides whether anything is written.
TEST_F(Edicion, ElInspectorEscribeSoloAlCambiar) {
    tres_notas();
    dossa::BloqueReporte copia = app->plantilla.bloques[1];
    copia.seccion.variante = NotaConclusiones{"Nuevo", "texto"};
    // The copy already differs from the block here, yet nothing may be written: the function
    // relies on the argument and does not compare contents.
    escribir_copia_inspector(*app, copia, false);
    EXPECT_EQ(std::get<NotaConclusiones>(app->plantilla.bloques[1].seccion.variante).titulo, "B");
    EXPECT_FALSE(app->plantilla_modificada || app->recompilar);
    escribir_copia_inspector(*app, copia, true);
    EXPECT_EQ(std::get<NotaConclusiones>(app->plantilla.bloques[1].seccion.variante).titulo, "Nuevo");
    EXPECT_TRUE(app->plantilla_modificada && app->recompilar);
    // A copy whose block went still marks the template.
    tres_notas();
    copia.id = "sec-9";
    escribir_copia_inspector(*app, copia, true);
    EXPECT_TRUE(app->plantilla_modificada && app->recompilar);
}

// These helpers turn the index of a chosen entry into the value to store, carrying over the column
// already in use where the new choice needs one.
TEST(ListasEleccion, LoQueEscribeCadaEntrada) {
    using M = dossa::ModoKpiReporte;
    // A formula needs something between its brackets, so a missing column becomes "Col". The sum
    // mode below keeps an empty name instead.
    EXPECT_EQ(modo_kpi_elegido(4, std::nullopt), M::formula_fx("=SUMA([Col])"));
    EXPECT_EQ(modo_kpi_elegido(4, "Ingreso"), M::formula_fx("=SUMA([Ingreso])"));
    EXPECT_EQ(modo_kpi_elegido(2, std::nullopt), M::suma_columna(""));
    EXPECT_EQ(modo_kpi_elegido(3, "Región"), M::promedio_columna("Región"));
    // Counting rows needs no column, so the "x" passed in is dropped.
    EXPECT_EQ(modo_kpi_elegido(0, "x"), M::conteo_filas());
    EXPECT_EQ(etiqueta_modo_kpi(M::formula_fx("=1")), "Fórmula fx");

    using A = dossa::AgregacionReporte;
    struct Caso {
        std::size_t entrada;
        std::optional<std::string> antes;
        std::optional<std::string> sugerida;
        A agregacion;
        std::optional<std::string> despues;
    };
    // The suggested column fills in only when the aggregation needs a value and none is set.
    // Choosing the count, entry 0, leaves the value as it was: empty stays empty and "Ingreso"
    // stays "Ingreso". With nothing to suggest, the value stays empty even for a maximum.
    const Caso casos[] = {
        {1, std::nullopt, "Region", A::Suma, "Region"},
        {2, "Ingreso", "Region", A::Promedio, "Ingreso"},
        {0, std::nullopt, "Region", A::Conteo, std::nullopt},
        {0, "Ingreso", "Region", A::Conteo, "Ingreso"},
        {4, std::nullopt, std::nullopt, A::Maximo, std::nullopt},
    };
    for (const Caso& c : casos) {
        A agregacion = A::Conteo;
        std::optional<std::string> valor = c.antes;
        elegir_agregacion(c.entrada, agregacion, valor, c.sugerida);
        EXPECT_EQ(agregacion, c.agregacion);
        EXPECT_EQ(valor, c.despues);
    }

    const std::vector<std::string> columnas = {"Region", "Ingreso"};
    // A new KPI sums the first column; with no columns it uses "Col" in both the title and the
    // mode.
    EXPECT_EQ(nuevo_kpi(columnas), (dossa::KpiReporte{"Nuevo KPI (Region)", M::suma_columna("Region"), "", ""}));
    EXPECT_EQ(nuevo_kpi({}), (dossa::KpiReporte{"Nuevo KPI (Col)", M::suma_columna("Col"), "", ""}));
    // With nothing chosen the first column is shown. A chosen name that the table does not have,
    // such as "Otra", is still shown as it is, and an empty list gives an empty text.
    EXPECT_EQ(columna_valor_mostrada(std::nullopt, columnas), "Region");
    EXPECT_EQ(columna_valor_mostrada("Otra", columnas), "Otra");
    EXPECT_EQ(columna_valor_mostrada(std::nullopt, {}), "");
}

TEST(ListasEleccion, NombresConAlmohadillasEnterosYUnoAUno) {
    // "##" would hide the rest of a name and "###" would give two names one id.
    const std::vector<std::string> columnas = {"Ventas##2024", "Ventas##2025", "Total###x", "Saldo###x"};
    // The same names with each '#' turned into 'X' have equal length and no special meaning to
    // ImGui, so they give the vertex count of names drawn whole. "Ventas##2024" has 12 glyphs; cut
    // at "##" it would have 6.
    std::vector<std::string> llanas = columnas;
    for (std::string& c : llanas) std::ranges::replace(c, '#', 'X');
    velto::ArnesImGui arnes;
    // Every glyph drawn adds the same vertices, so a name cut short draws fewer.
    auto vertices = [&](const std::vector<std::string>& nombres) {
        int n = 0;
        arnes.cuadro_en_ventana([&] {
            std::optional<std::string> elegida;
            // Taking the difference around the call leaves out the vertices the window itself
            // adds.
            const int antes = ImGui::GetWindowDrawList()->VtxBuffer.Size;
            lista_columnas_combo(elegida, nombres);
            n = ImGui::GetWindowDrawList()->VtxBuffer.Size - antes;
        });
        return n;
    };
    EXPECT_EQ(vertices(columnas), vertices(llanas));
    for (std::size_t i = 0; i < columnas.size(); ++i) {
        std::optional<std::string> elegida;
        float y0 = 0.0f, paso = 0.0f;
        // Cursor position and line height are only known inside a frame, so the body records them
        // as it draws the list.
        auto cuadro = [&] {
            y0 = ImGui::GetCursorScreenPos().y;
            paso = ImGui::GetTextLineHeightWithSpacing();
            lista_columnas_combo(elegida, columnas);
        };
        // This frame must come before the click, since it fills in `y0` and `paso`, from which the
        // click height is worked out.
        arnes.cuadro_en_ventana(cuadro);
        // Row 0 is "(ninguna)".
        const float y = y0 + static_cast<float>(i + 1) * paso + ImGui::GetFontSize() * 0.5f;
        // For i = 0 the click falls one line below the top plus half a font height, inside the row
        // of the first column.
        arnes.clic(ImVec2(40.0f, y), prueba::en_ventana(cuadro));
        // "Total###x" and "Saldo###x" would share one ImGui id if passed as plain labels; each
        // click must give back the exact name of its own row.
        EXPECT_EQ(elegida, columnas[i]);
    }
}

TEST(Fragmentos, TextosQueSeAnadenAlFinal) {
    std::string codigo;
    // Matching texts are appended, so a label listed twice would double the text and fail the
    // comparison.
    for (const Fragmento& f : fragmentos_bloque_latex())
        if (f.etiqueta == "+ \\table") codigo += f.texto;
    EXPECT_EQ(codigo, "\n\\table[10]\n");

    auto texto_de = [](const std::vector<Fragmento>& fs, std::string_view etiqueta) {
        for (const Fragmento& f : fs)
            if (f.etiqueta == etiqueta) return f.texto;
        // A missing label gives "?", which no expected text equals, so it shows up as a mismatch.
        return std::string("?");
    };
    tabro::TablaDatos t;
    // Only the headers are filled in, with no types or rows, so the columns are chosen from
    // headers alone: "Región" to group by, and "Ventas" as the value although "Costo" comes before
    // it.
    t.encabezados = {"Región", "Costo", "Ventas"};
    const std::vector<Fragmento> con_tabla = fragmentos_codigo(&t);
    ASSERT_EQ(con_tabla.size(), 11u);
    EXPECT_EQ(texto_de(con_tabla, "+ \\groupby"), "\n\\groupby{Región}{Ventas}[10]\n");
    EXPECT_EQ(texto_de(con_tabla, "+ \\sum{...}"), "\\sum{Ventas}");
    const std::vector<Fragmento> sin_tabla = fragmentos_codigo(nullptr);
    EXPECT_EQ(texto_de(sin_tabla, "+ \\groupby"), "\n\\groupby{Categoria}{Ingreso}[10]\n");
    EXPECT_EQ(texto_de(sin_tabla, "+ Firmas"),
              "\n\\begin{signatures}\n  Analista | Elaboró | Área \\\\\n  Dirección | Aprobó | Gerencia \\\\\n"
              "\\end{signatures}\n");
}

// ---- driven headless --------------------------------------------------------------------

class EdicionPantalla : public EntornoEdicion {
protected:
    // The base set-up creates `app`, so the table can only be assigned after it.
    void SetUp() override {
        EntornoEdicion::SetUp();
        app->tabla = prueba::tabla_ventas();
    }
    // A panel drawn and its requests applied, as the frame does.
    void inspector() { app->aplicar_solicitudes_inspector(panel_inspector(*app, paleta)); }
    void documento() { app->aplicar_solicitudes_panel_documento(panel_documento(*app, paleta)); }
    // GoogleTest builds a new fixture object for each test, so focus and mouse state do not carry
    // over from one test to another.
    velto::ArnesImGui arnes;
    const PaletaDiseno paleta = PaletaDiseno::para_tema(velto::TemaSuite::Oscuro);
};

TEST_F(EdicionPantalla, LaXQuitaLaTarjetaQueToca) {
    using dossa::KpiReporte;
    using M = dossa::ModoKpiReporte;
    // The three cards differ only in their title, so the titles left over tell which one was
    // removed.
    auto preparar = [&] {
        con_secciones({dossa::seccion::ResumenKpis{
            "KPIs", {KpiReporte{"uno", M::conteo_filas(), "", ""}, KpiReporte{"dos", M::conteo_filas(), "", ""},
                     KpiReporte{"tres", M::conteo_filas(), "", ""}}}});
    };
    auto titulos = [&] {
        std::vector<std::string> r;
        for (const auto& k : std::get<dossa::seccion::ResumenKpis>(app->plantilla.bloques.at(0).seccion.variante).kpis)
            r.push_back(k.titulo);
        return r;
    };
    // The "X" buttons stand at the right edge; the first one that hits removes "uno", the
    // next one "dos".
    std::vector<std::vector<std::string>> vistos;
    // Sweeps down 40 pixels in from the right edge of a 1280-wide window, in steps of 2, until the
    // second card's button is hit. The state is rebuilt before each try, so two removals cannot
    // add up.
    const auto y = prueba::clic_en_linea(
        arnes, 1280.0f - 40.0f, 60.0f, 700.0f, preparar, [&] { inspector(); },
        [&] {
            const auto t = titulos();
            // Several neighbouring points hit the same button, so a result equal to the last one
            // recorded is skipped, as are tries that removed nothing.
            if (t.size() == 2 && (vistos.empty() || vistos.back() != t)) vistos.push_back(t);
            return t == std::vector<std::string>{"uno", "tres"};
        },
        2.0f);
    ASSERT_TRUE(y.has_value());
    ASSERT_FALSE(vistos.empty());
    EXPECT_EQ(vistos.front(), (std::vector<std::string>{"dos", "tres"}));
    EXPECT_TRUE(app->plantilla_modificada && app->recompilar);
}

// An empty selection and a selected id without a block must both be drawn without touching the
// template.
TEST_F(EdicionPantalla, SinSeleccionSoloElEncabezado) {
    con_secciones({NotaConclusiones{"A", ""}});
    app->bloque_seleccionado.reset();
    arnes.cuadro_en_ventana([&] { inspector(); });
    app->bloque_seleccionado = "sec-9";
    arnes.cuadro_en_ventana([&] { inspector(); });
    EXPECT_FALSE(app->plantilla_modificada || app->recompilar);
}

TEST_F(EdicionPantalla, ElPanelDeDocumentoMarcaSinRecompilarParaLasAcciones) {
    con_secciones({NotaConclusiones{"A", ""}});
    // Switches on the e-mail draft action, whose subject field the sweep below is looking for.
    app->plantilla.accion_salida.generar_borrador_correo_eml = true;
    auto cuadro = [&] { documento(); };
    // Typing into the subject field (the last text field of the panel): find it by clicking
    // down the panel until a text field takes the keyboard, then type.
    bool escrito = false;
    for (float yy = 100.0f; yy < 790.0f && !escrito; yy += 6.0f) {
        arnes.cuadro_en_ventana(cuadro);
        arnes.clic(ImVec2(600.0f, yy), prueba::en_ventana(cuadro));
        if (!ImGui::GetIO().WantTextInput) continue;
        // Both texts are saved before typing, because the click may have opened either field or
        // another one, and the comparison afterwards tells which.
        const std::string antes_asunto = app->plantilla.accion_salida.correo_asunto;
        const std::string antes_titulo = app->plantilla.titulo;
        // Clicks on the way down may have raised the flags, so they are cleared here and what
        // follows can only come from the typed character.
        app->plantilla_modificada = false;
        app->recompilar = false;
        arnes.caracter('Z');
        arnes.cuadro_en_ventana(cuadro);
        if (app->plantilla.accion_salida.correo_asunto != antes_asunto) {
            EXPECT_TRUE(app->plantilla_modificada);
            // The subject belongs to what happens after an export and not to the report, so the
            // change needs saving but no rebuild. The title, checked below, needs both.
            EXPECT_FALSE(app->recompilar);
            escrito = true;
        } else if (app->plantilla.titulo != antes_titulo) {
            EXPECT_TRUE(app->plantilla_modificada && app->recompilar);
        }
        // Leaving the field makes the text-input check at the next point depend on that point's
        // own click.
        arnes.pulsar_tecla(256 /* Esc */, prueba::en_ventana(cuadro));
    }
    // Without this, a sweep that missed the subject field would pass having checked nothing.
    EXPECT_TRUE(escrito);
}

TEST_F(EdicionPantalla, ElLogoYLaCarpetaLleganPorSusDialogos) {
    con_secciones({NotaConclusiones{"A", ""}});
    // The return value says whether the dialog belongs to this panel, not whether something
    // changed: a cancelled dialog returns true and leaves the template alone.
    EXPECT_TRUE(atender_dialogo_documento(*app, kDialogoCarpetaRespaldo, std::nullopt));
    EXPECT_FALSE(app->plantilla_modificada);
    EXPECT_TRUE(atender_dialogo_documento(*app, kDialogoCarpetaRespaldo, fs::path("/tmp/respaldos")));
    EXPECT_EQ(app->plantilla.accion_salida.carpeta_respaldo, "/tmp/respaldos");
    EXPECT_TRUE(app->plantilla_modificada);
    // The backup folder does not appear in the report, so only the unsaved mark is raised; the
    // logo does, and asks for a rebuild.
    EXPECT_FALSE(app->recompilar);
    EXPECT_TRUE(atender_dialogo_documento(*app, kDialogoLogo, fs::path("/img/logo.png")));
    EXPECT_EQ(app->plantilla.ruta_logo, "/img/logo.png");
    EXPECT_TRUE(app->recompilar);
    // An id that is neither of the two dialogs returns false, so the caller knows it was not
    // handled.
    EXPECT_FALSE(atender_dialogo_documento(*app, 3, fs::path("/x")));
}

TEST_F(EdicionPantalla, LaListaSeDibujaYAplicaUnaSolaPeticion) {
    con_secciones({NotaConclusiones{"A", ""}, NotaConclusiones{"B", ""}, NotaConclusiones{"C", ""}});
    // Hidden directly in the state, so the flags stay clear and the list has both kinds of row to
    // draw.
    app->plantilla.bloques[2].visible = false;
    // Drawing several frames with no input must not produce requests: order and flags have to come
    // out as they went in.
    for (int i = 0; i < 3; ++i) arnes.cuadro_en_ventana([&] { documento(); });
    EXPECT_EQ(ids(), (std::vector<std::string>{"sec-1", "sec-2", "sec-3"}));
    EXPECT_FALSE(app->plantilla_modificada || app->recompilar);
}

}  // namespace
}  // namespace dossa_ui
