// The connector window's views drawn headless in whole frames: the captions, the mode tabs,
// the preview grid's menus, the PDF, OCR, converter and folder panels, and the drop-down
// entries.
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/teclas.hpp"

namespace ferzo_ui::prueba {
namespace {

using ferzo::ModoTrabajoConector;
using velto::prueba::id_en;

// Looks up the popup on top of the open stack. With a submenu open that is the submenu, so two
// picks in a row walk down a menu. The result is null when nothing is open, and also for a popup
// that was opened but not drawn yet, since ImGui fills in its window when the popup begins.
const ImGuiWindow* popup_arriba() {
    const ImGuiContext& g = *GImGui;
    return g.OpenPopupStack.empty() ? nullptr : g.OpenPopupStack.back().Window;
}

// Drives the application of the base fixture one whole frame at a time. The click helpers draw a
// frame before they hash a label, because an ImGui ID needs a window that exists and a widget can
// be hit once it has been laid out.
class FerzoVistas : public EntornoFerzo {
protected:
    void cuadro() { clic.cuadro(); }
    // Sets the mode and then draws a frame, so that the panel of that mode is already there when
    // the caller looks for its widgets. The mode is written straight into the profile, without the
    // click on the tab.
    AppConector& en_modo(ModoTrabajoConector modo, bool con_una_tabla = false) {
        AppConector& a = con_una_tabla ? con_tabla() : lista();
        a.perfil.modo = modo;
        cuadro();
        return a;
    }
    // The frame comes first so that the window can be found by name. What stands in bajo is the ID
    // scope around the label, such as a tab's caption or a row number; it tells apart widgets that
    // share one label, like the "##boton_icono_texto" buttons.
    ImGuiID id(const char* ventana, const char* etiqueta, std::initializer_list<velto::prueba::Tramo> bajo = {}) {
        cuadro();
        return id_en(velto::prueba::ventana_llamada(ventana), etiqueta, bajo);
    }
    bool pulsar(const char* ventana, const char* etiqueta, std::initializer_list<velto::prueba::Tramo> bajo = {}) {
        return clic.pulsar(ventana, id(ventana, etiqueta, bajo));
    }
    // Draws a frame first, since a popup opened by the click before has no window until then. The
    // window is handed over as a function, not as a pointer, so it is looked up again when needed.
    // Returns false when no popup is open.
    bool pulsar_en_popup(const char* etiqueta) {
        cuadro();
        const ImGuiWindow* w = popup_arriba();
        if (w == nullptr) return false;
        return clic.pulsar([] { return popup_arriba(); }, id_en(w, etiqueta));
    }
    // A secondary click on a cell of the preview grid.
    void menu_de_celda(std::size_t fila, std::size_t columna) {
        // The point is computed from the grid's last drawn rectangle and widths, so a frame with
        // the table must come before the call. The scroll offset is not added: the cell has to be
        // in view in an unscrolled grid. Row 0, column 0 gives 58 across and 37 down from the
        // corner; row 2 gives 81 down.
        const velto::RectGrid r = app->rejilla.grid.rect;
        const float x = r.min.x + 46.0f + 2.0f;
        float izquierda = x;
        // Adds up the widths of the columns to the left, so columna must not exceed the number of
        // measured columns. For column 0 the loop adds nothing.
        for (std::size_t c = 0; c < columna; ++c) izquierda += app->rejilla.anchos[c];
        const ImVec2 punto(izquierda + 10.0f, r.min.y + 26.0f + 22.0f * static_cast<float>(fila) + 11.0f);
        // The pointer gets a frame over the cell before the button goes down, so the press finds
        // the hover already settled.
        arnes.mover_raton(punto);
        cuadro();
        arnes.clic(punto, [&] { app->actualizar(arnes.ventana); }, 1);
    }
    // Types into the drag field: a double click turns it into a text field.
    void escribir_en_arrastre(const char* ventana, const char* id_campo, std::string_view texto) {
        const auto punto = clic.buscar(ventana, id(ventana, id_campo));
        // A failed fatal assertion leaves this helper alone; the calling test goes on with its
        // next line.
        ASSERT_TRUE(punto);
        clic.olvidar();
        arnes.mover_raton(*punto);
        // Each press and each release gets a frame of its own, so ImGui sees two separate clicks
        // on one spot and takes them for a double click.
        for (int i = 0; i < 2; ++i) {
            arnes.boton_raton(0, true);
            cuadro();
            arnes.boton_raton(0, false);
            cuadro();
        }
        // Empties the field so that the new digits do not join the old value. Eight presses cover
        // a shown value of up to eight characters, and a press on an empty field deletes nothing.
        for (int i = 0; i < 8; ++i) arnes.pulsar_tecla(259 /* backspace */, [&] { app->actualizar(arnes.ventana); });
        // A frame for each key, as a hand types.
        for (char c : texto) {
            arnes.caracter(static_cast<unsigned char>(c));
            cuadro();
        }
        // Enter commits the number. Until then the text lives in the edit field, so the option
        // must be read after this helper returns.
        arnes.pulsar_tecla(velto::kTeclaEnter, [&] { app->actualizar(arnes.ventana); });
        arnes.raton_fuera();
        cuadro();
    }

    // Must stay declared before clic, which keeps a reference to it: members are built in the
    // order of their declaration.
    velto::ArnesImGui arnes{ImVec2(1280.0f, 800.0f)};
    // The frame function reads app at each call, so it follows whichever application the test has
    // created. The sweep for a widget starts at (6, 4) and moves by 12 across and 8 down; a target
    // smaller than one step can fall between two points.
    velto::prueba::Clicador clic{arnes, [this] { app->actualizar(arnes.ventana); },
                                 velto::prueba::Barrido{.x0 = 6.0f, .y0 = 4.0f, .paso_x = 12.0f, .paso_y = 8.0f}};
};

// The third argument is the limit of shown rows, and the caption gives the smaller of limit and
// row count: 500 rows with limit 100 show 100, while 20 rows with limit 150 show 20.
TEST_F(FerzoVistas, Titulos) {
    EXPECT_EQ(titulo_vista_previa(500, 3, 100), "Vista previa: mostrando 100 de 500 fila(s)  •  3 columnas");
    EXPECT_EQ(titulo_vista_previa(20, 2, 150), "Vista previa: mostrando 20 de 20 fila(s)  •  2 columnas");
    const tabro::TablaDatos vacia = ferzo::crear_tabla("ventas", {"A", "B", "C"}, 0, tabro::TipoColumna::Automatico, "$");
    EXPECT_EQ(titulo_tabla_activa(vacia), "Tabla activa: ventas (0 filas x 3 cols)");

    // 500 rows in the converter: the grid holds 100 of them.
    AppConector& a = lista();
    a.perfil.modo = ModoTrabajoConector::ConversorUniversal;
    a.tabla = ferzo::crear_tabla("grande", {"A", "B", "C"}, 500, tabro::TipoColumna::Automatico, "$");
    cuadro();
    EXPECT_EQ(a.rejilla.medida_filas, 100u);
    // The table stays the same and the mode alone changes, so this shows that a new row limit by
    // itself makes the grid measure again: 100 rows before, 150 after.
    a.perfil.modo = ModoTrabajoConector::ExtractorPdf;
    cuadro();
    EXPECT_EQ(a.rejilla.medida_filas, 150u);
}

// A column is as wide as its longest text up to 360, or up to its share of the frame: one
// long column shows whole, five long ones stop at 360.
TEST_F(FerzoVistas, AnchosDeColumnaSegunElMarco) {
    AppConector& a = en_modo(ModoTrabajoConector::ConversorUniversal);
    const std::string largo(80, 'x');
    // One column may take its share of the whole frame. Five at 360 already need 1800, more than
    // the frame's 1280, so they stay at the cap.
    for (const std::size_t columnas : {std::size_t{1}, std::size_t{5}}) {
        SCOPED_TRACE(columnas);
        std::vector<std::string> encabezados;
        for (std::size_t c = 0; c < columnas; ++c) encabezados.push_back(std::string(1, static_cast<char>('A' + c)));
        tabro::TablaDatos t = ferzo::crear_tabla("t", encabezados, 1, tabro::TipoColumna::Automatico, "$");
        for (std::size_t c = 0; c < columnas; ++c) t.establecer_celda(0, c, largo);
        a.tabla = std::move(t);
        cuadro();
        ASSERT_EQ(a.rejilla.anchos.size(), columnas);
        const float texto = velto::medir_texto(largo, 13.0f).x;
        // Guards the case itself: were the text narrower than 360 in the loaded font, neither the
        // cap nor the wider single column would be put to the test.
        ASSERT_GT(texto, 360.0f);
        // The lone column is the measured text plus 16 of padding; the five are cut to exactly
        // 360, with no padding on top.
        for (const float w : a.rejilla.anchos) EXPECT_FLOAT_EQ(w, columnas == 1 ? texto + 16.0f : 360.0f);
    }
}

TEST_F(FerzoVistas, PestanasYMenuDeExportar) {
    AppConector& a = crear();
    // Ends the splash by hand, so the frames that follow do not depend on how long it lasts.
    a.splash.activo = false;
    cuadro();
    ASSERT_TRUE(a.mostrar_bienvenida);
    // The highlighted tab: the welcome goes, the mode stays.
    ASSERT_TRUE(pulsar("##ferzo_modos", "##boton_icono_texto", {"Extractor PDF -> Tabla"}));
    EXPECT_FALSE(a.mostrar_bienvenida);
    EXPECT_EQ(a.perfil.modo, ModoTrabajoConector::ExtractorPdf);
    ASSERT_TRUE(pulsar("##ferzo_modos", "##boton_icono_texto", {"Carpetas y Lotes"}));
    EXPECT_EQ(a.perfil.modo, ModoTrabajoConector::Carpetas);

    // With a table the row offers its export: JSON asks where at once.
    a.tabla = ferzo::crear_tabla("ventas.csv", {"A"}, 1, tabro::TipoColumna::Automatico, "$");
    ASSERT_TRUE(pulsar("##ferzo_modos", "Exportar tabla..."));
    ASSERT_TRUE(pulsar_en_popup("JSON (.json)"));
    // One request and no more: the menu entry leads straight to the save dialog. The proposed name
    // swaps the extension instead of adding one, "ventas.csv" to "ventas.json".
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].nombre_propuesto, "ventas.json");
}

TEST_F(FerzoVistas, MenuDeCeldaCopiaYEnvia) {
    AppConector& a = en_modo(ModoTrabajoConector::ConversorUniversal);
    tabro::TablaDatos t = ferzo::crear_tabla("caja", {"Importe", "Nota", "Pagado"}, 1, tabro::TipoColumna::Automatico, "$");
    // The type is set before the value goes in, and it decides the copied text: 1.5 in a money
    // column reads "$1.50".
    ASSERT_TRUE(t.convertir_tipo_columna(0, tabro::TipoColumna::Moneda));
    t.filas.mut(0)[0] = tabro::ValorCelda::numero(1.5);
    t.filas.mut(0)[2] = tabro::ValorCelda::booleano(true);
    a.tabla = std::move(t);
    // menu_de_celda needs the rectangle and the widths of this very table, so it has to be drawn
    // before the first click.
    cuadro();
    cuadro();
    // The cell under "Nota" was never filled. It still keeps its place, which leaves two tabs side
    // by side and the third value in its own column when pasted.
    EXPECT_EQ(texto_fila_tsv(*a.tabla, 0), "$1.50\t\tVerdadero");

    menu_de_celda(0, 1);
    ASSERT_TRUE(pulsar_en_popup("Copiar valor"));
    EXPECT_STREQ(ImGui::GetClipboardText(), "");
    menu_de_celda(0, 0);
    ASSERT_NE(popup_arriba(), nullptr);
    ASSERT_TRUE(pulsar_en_popup("Copiar fila completa (TSV)"));
    EXPECT_STREQ(ImGui::GetClipboardText(), "$1.50\t\tVerdadero");

    menu_de_celda(0, 2);
    // This entry opens a submenu, which becomes the top popup; the next pick is therefore looked
    // up in the submenu and not in the cell's menu.
    ASSERT_TRUE(pulsar_en_popup("Enviar tabla a Suite Velto..."));
    ASSERT_TRUE(pulsar_en_popup("Velto Rivel"));
    EXPECT_EQ(a.estado, "Enviando tabla hacia Velto Rivel...");
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Enviando a Velto Rivel");
    esperar_trabajo(a);
}

TEST_F(FerzoVistas, PanelPdf) {
    AppConector& a = en_modo(ModoTrabajoConector::ExtractorPdf);
    // Without a file the options change and nothing starts.
    escribir_en_arrastre("##ferzo_central", "##ferzo_brecha_x", "100");
    // The typed number goes past the range and is held at its upper end: 100 becomes 80. Below,
    // 0.1 is raised to the lower end, 0.5.
    EXPECT_FLOAT_EQ(a.perfil.opciones_pdf.umbral_espacio_col, 80.0f);
    escribir_en_arrastre("##ferzo_central", "##ferzo_tolerancia_y", "0.1");
    EXPECT_FLOAT_EQ(a.perfil.opciones_pdf.tolerancia_y, 0.5f);
    EXPECT_FALSE(a.trabajo);

    ferzo::ResultadoPdf r;
    r.flujos = 3;
    r.cantidad_fragmentos = 240;
    // The row count of the summary comes from the table, while streams and fragments come from
    // their own counters.
    r.tabla = ferzo::crear_tabla("f.pdf", {"A"}, 31, tabro::TipoColumna::Automatico, "$");
    EXPECT_EQ(resumen_pdf(r), "3 flujos  |  240 fragmentos  |  31 filas");

    // With a PDF a typed distance extracts once the number is entered, not at its first
    // digit (whose job would take the field away and keep "1", held at 2.0).
    const fs::path pdf = escribir("escaneo.pdf", "%PDF-1.4\n%%EOF\n");
    a.ruta_archivo = pdf;
    // A marker text: a status that differs afterwards proves that a job wrote it.
    a.estado = "antes";
    escribir_en_arrastre("##ferzo_central", "##ferzo_brecha_x", "10");
    EXPECT_FLOAT_EQ(a.perfil.opciones_pdf.umbral_espacio_col, 10.0f);
    esperar_trabajo(a);
    EXPECT_EQ(a.estado, "No se encontraron fragmentos de texto extraíbles en el PDF (puede ser un PDF escaneado como "
                         "imagen o cifrado).");  // the file was extracted

    // The header option extracts again in the same frame.
    ASSERT_TRUE(pulsar("##ferzo_central", "1.ª fila encabezados##pdf"));
    // The option starts switched on, so one click turns it off. The part of the label after "##"
    // belongs to the ID and is not drawn.
    EXPECT_FALSE(a.perfil.opciones_pdf.primera_fila_encabezados);
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Extrayendo documento PDF");
    esperar_trabajo(a);

    // A PDF without rows offers OCR of the same file; so does one in which the extraction
    // found no text (a scan), which leaves no table at all.
    struct Caso {
        const char* nombre;
        bool tabla_vacia;
        std::string_view error;
        bool ofrece;
    };
    // An empty error stands for an extraction that succeeded; the rest arrive as failures. Two of
    // the failures are known texts that lead to the OCR offer, while a file that could not be read
    // gets none, since OCR would have to read the same file.
    for (const Caso& c : {Caso{"tabla sin filas", true, "", true},
                          Caso{"PDF sin texto", false, ferzo::kPdfSinFragmentos, true},
                          Caso{"PDF de fuentes con codificación propia", false, ferzo::kPdfTextoIlegible, true},
                          Caso{"PDF que no se lee", false, "No se pudo leer el PDF 'x': no existe", false}}) {
        SCOPED_TRACE(c.nombre);
        // Set anew on each pass, because the OCR button of the pass before has switched the mode
        // to OcrEscaneo.
        a.perfil.modo = ModoTrabajoConector::ExtractorPdf;
        a.tabla.reset();
        if (c.tabla_vacia) a.tabla = ferzo::crear_tabla("escaneo.pdf", {"Texto"}, 0, tabro::TipoColumna::Automatico, "$");
        a.aplicar_resultado(ResultadoTrabajoConector::PdfExtraido{
            c.error.empty() ? std::expected<ferzo::ResultadoPdf, std::string>(ferzo::ResultadoPdf{})
                            : std::unexpected(std::string(c.error))});
        // Put in place again after the result is applied, so that the panel sees a table without
        // rows whatever the result did to the first one.
        if (c.tabla_vacia) a.tabla = ferzo::crear_tabla("escaneo.pdf", {"Texto"}, 0, tabro::TipoColumna::Automatico, "$");
        clic.olvidar();
        if (!c.ofrece) {
            // Searches instead of clicking, because the button has to be absent here; a disabled
            // button would still be found.
            EXPECT_FALSE(clic.buscar("##ferzo_central", id("##ferzo_central", "Procesar este PDF con OCR")));
            continue;
        }
        ASSERT_TRUE(pulsar("##ferzo_central", "Procesar este PDF con OCR"));
        // One click does both steps: it changes the mode and starts the OCR job on the file
        // already open, which the job's message names.
        EXPECT_EQ(a.perfil.modo, ModoTrabajoConector::OcrEscaneo);
        ASSERT_TRUE(a.trabajo);
        EXPECT_EQ(a.trabajo->estado.titulo, "Reconocimiento óptico OCR");
        EXPECT_EQ(a.trabajo->estado.mensaje, "escaneo.pdf");
        esperar_trabajo(a);
    }
}

// PDFs printed by LibreOffice and by Chromium write their text in fonts that number their
// glyphs, with maps to read them: the PDF panel rebuilds their tables. A page between them
// that is a scan is named beside the success, and the OCR offer reads that page alone.
TEST_F(FerzoVistas, PdfImpresoSeLeeYSuPaginaEscaneadaConOcr) {
    // The test needs every program of the list; the first one not found skips it instead of
    // failing it. Chromium and convert are checked by the same full path with which they are run
    // below.
    for (const char* programa :
         {"soffice", "/usr/bin/chromium", "tesseract", "pdftoppm", "pdfinfo", "qpdf", "pdflatex", "/usr/bin/convert"})
        if (!hay_programa(programa)) GTEST_SKIP() << "sin " << programa;
    const fs::path csv = escribir("impreso/ventas.csv", "Producto,Cantidad,Precio\nManzanas rojas,12,3.50\n"
                                                        "Peras verdes,7,4.25\nUvas moradas,30,1.10\n");
    const Salida lo = convertir_con_libreoffice(csv, "pdf", csv.parent_path());
    ASSERT_EQ(lo.codigo, 0) << lo.texto;
    const fs::path html = escribir("impreso/inventario.html",
                                   "<html><body><h1>Inventario de sucursal</h1><table border=1><tr><th>Producto</th>"
                                   "<th>Cantidad</th></tr><tr><td>Manzanas rojas</td><td>12</td></tr></table>"
                                   "</body></html>");
    const fs::path chromium = raiz / "impreso" / "inventario.pdf";
    // A profile folder of its own under the test's root keeps this run apart from a browser the
    // user may have open.
    const Salida ch = ejecutar({"/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu",
                                "--no-pdf-header-footer", "--user-data-dir=" + (raiz / "chromium").string(),
                                "--print-to-pdf=" + chromium.string(), "file://" + html.string()});
    ASSERT_EQ(ch.codigo, 0) << ch.texto;
    // A scanned page: an image of text, placed alone on a page by pdflatex.
    const fs::path impreso = raiz / "impreso";
    const Salida im = ejecutar({"/usr/bin/convert", "-background", "white", "-fill", "black", "-pointsize", "40",
                                "label:Remision Folio 4471", (impreso / "escaneo.png").string()});
    ASSERT_EQ(im.codigo, 0) << im.texto;
    // The empty page style matters: with the default one LaTeX prints a page number, and the page
    // would then hold real text instead of a bare image.
    escribir("impreso/escaneo.tex", "\\documentclass{article}\\usepackage{graphicx}\\pagestyle{empty}"
                                    "\\begin{document}\\includegraphics{escaneo.png}\\end{document}\n");
    ASSERT_EQ(ejecutar({"pdflatex", "-interaction=batchmode", "-halt-on-error", "-output-directory=" + impreso.string(),
                        (impreso / "escaneo.tex").string()})
                  .codigo,
              0);
    const fs::path mixto = impreso / "mixto.pdf";
    // The order fixes the expected notice: the spreadsheet is page 1, the scan page 2 and the
    // browser's page 3, hence "1 de 3 páginas" and "página 2".
    ASSERT_EQ(ejecutar({"qpdf", "--empty", "--pages", (impreso / "ventas.pdf").string(), (impreso / "escaneo.pdf").string(),
                        chromium.string(), "--", mixto.string()})
                  .codigo,
              0);

    struct Caso {
        fs::path pdf;
        std::vector<std::string> palabras;
        std::string_view aviso;
    };
    for (const Caso& c : {Caso{impreso / "ventas.pdf", {"Producto", "Manzanas rojas", "Peras verdes", "Uvas"}, ""},
                          Caso{chromium, {"Inventario de sucursal", "Producto", "Manzanas rojas"}, ""},
                          Caso{mixto, {"Peras verdes", "Inventario de sucursal"},
                               " Texto no legible en 1 de 3 páginas: use OCR para ellas (página 2)."}}) {
        SCOPED_TRACE(c.pdf.filename().string());
        AppConector& a = en_modo(ModoTrabajoConector::ExtractorPdf);
        a.abrir_ruta(c.pdf);
        esperar_trabajo(a);
        EXPECT_TRUE(a.estado.starts_with("PDF extraído (")) << a.estado;
        // For the two printed files aviso is empty and this holds for any status; for them the
        // missing OCR button below is the telling check.
        EXPECT_TRUE(a.estado.ends_with(c.aviso)) << a.estado;
        ASSERT_TRUE(a.resultado_pdf);
        for (const std::string& palabra : c.palabras)
            EXPECT_NE(a.resultado_pdf->texto_crudo.find(palabra), std::string::npos) << palabra;
        if (c.aviso.empty()) {
            EXPECT_FALSE(pulsar("##ferzo_central", "Procesar esas páginas con OCR"));
            continue;
        }
        ASSERT_TRUE(pulsar("##ferzo_central", "Procesar esas páginas con OCR"));
        esperar_trabajo(a);
        // One page processed out of three. The word from the image must be in the OCR text and a
        // word from the printed pages must not, which shows that the readable pages were left out.
        EXPECT_TRUE(a.estado.starts_with("OCR (Tesseract OCR Local) completado: 1 pág(s)")) << a.estado;
        EXPECT_NE(a.texto_ocr.find("Folio"), std::string::npos) << a.texto_ocr;
        EXPECT_EQ(a.texto_ocr.find("Manzanas"), std::string::npos) << a.texto_ocr;
    }
}

// The raw text can be selected and copied; what is typed into it never shows, not even while
// the field holds the keyboard.
TEST_F(FerzoVistas, TextoCrudoNoGuardaLoTecleado) {
    AppConector& a = en_modo(ModoTrabajoConector::ExtractorPdf);
    ferzo::ResultadoPdf r;
    r.texto_crudo = "Producto\tImporte\nCable\t12.5";
    a.resultado_pdf = r;
    // Switches the panel to the raw text, without which the field clicked below would not be on
    // screen.
    a.pdf_ver_texto = true;
    ASSERT_TRUE(pulsar("##ferzo_texto_pdf", "##ferzo_texto_crudo"));
    for (const char c : std::string_view("zz")) {
        arnes.caracter(static_cast<unsigned char>(c));
        cuadro();
    }
    cuadro();
    // The field holds the keyboard, and what it shows has none of the keys.
    const ImGuiInputTextState& campo = GImGui->InputTextState;
    // Without this check the test could pass for the wrong reason: a field that never took the
    // keyboard would not show the keys either.
    EXPECT_EQ(campo.ID, GImGui->ActiveId);
    // The buffer may still be null, and a std::string must not be built from a null pointer, so an
    // empty text stands in for it.
    EXPECT_EQ(std::string(campo.TextA.Data ? campo.TextA.Data : "").find("zz"), std::string::npos);
    EXPECT_EQ(a.resultado_pdf->texto_crudo, "Producto\tImporte\nCable\t12.5");
}

TEST_F(FerzoVistas, ReextraccionPendienteConLasOpcionesDelMomento) {
    AppConector& a = lista();
    const fs::path pdf = escribir("f.pdf", "%PDF-1.4\n%%EOF\n");
    struct Caso {
        const char* nombre;
        bool otro_archivo;
        bool extrae;
    };
    for (const Caso& c : {Caso{"mismo PDF", false, true}, Caso{"otro archivo", true, false}}) {
        SCOPED_TRACE(c.nombre);
        a.ruta_archivo = pdf;
        // Occupies the job slot with a job that the test itself ends through emisor, so both
        // requests below arrive while the slot is taken.
        EmisorFerzo emisor = trabajo_de_prueba(a);
        a.estado = "antes";
        a.pedir_reextraccion_pdf();
        // Changed between two requests, as when a slider is moved while a job runs. Both share the
        // one pending flag, so they do not queue up as two extractions.
        a.perfil.opciones_pdf.tolerancia_y = 9.0f;
        a.pedir_reextraccion_pdf();
        // Not refused: it waits for the slot.
        EXPECT_EQ(a.estado, "antes");
        // The pending request belongs to the PDF that was open when it was made; with another file
        // open it has to lapse.
        if (c.otro_archivo) a.ruta_archivo = raiz / "otro.csv";
        velto::enviar_fin<ResultadoTrabajo>(emisor, ResultadoTrabajoConector::Exportacion{"hecho", std::nullopt});
        while (a.trabajo && a.trabajo->estado.titulo.empty()) (void)a.atender_trabajo();
        // The loop above ends when the slot is empty or holds a job with a title. The test's own
        // job has none, so a title here means that a new job took its place.
        EXPECT_EQ(a.trabajo && a.trabajo->estado.titulo == "Extrayendo documento PDF", c.extrae);
        // Cleared in both cases: a request that lapsed must not start an extraction later on.
        EXPECT_FALSE(a.reextraccion_pdf_pendiente);
        esperar_trabajo(a);
    }
}

TEST_F(FerzoVistas, ResumenOcrYSuColor) {
    const velto::PaletaSuite p = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
    struct Caso {
        float legibilidad;
        const char* calidad;
        velto::ColorRgba color;
    };
    // The text rounds but the colour does not. 79.6 reads "80%" and is still amber, because it is
    // compared with 80 before rounding; 80.0 itself is already green.
    for (const Caso& c : {Caso{79.6f, "Calidad estimada: 80%", p.ambar}, Caso{80.0f, "Calidad estimada: 80%", p.verde},
                          Caso{100.0f, "Calidad estimada: 100%", p.verde}}) {
        ferzo::ResultadoOcr r;
        r.motor = "Tesseract OCR Local";
        r.legibilidad = c.legibilidad;
        r.tabla = ferzo::crear_tabla("t", {"A"}, 2, tabro::TipoColumna::Automatico, "$");
        EXPECT_NE(resumen_ocr(r).find(c.calidad), std::string::npos) << resumen_ocr(r);
        EXPECT_EQ(color_resumen_ocr(r, p).u32(), c.color.u32()) << c.legibilidad;
    }
    ferzo::EstadoMotoresOcr nada{"sin Windows OCR", std::nullopt, false};
    EXPECT_EQ(informe_motores_ocr(nada), "Sin motor detectado (revisa idioma Windows OCR o ruta Tesseract)");
    // A known path is enough for the report to call Tesseract ready, even with no Windows engine.
    nada.ruta_tesseract = "/usr/bin/tesseract";
    EXPECT_EQ(informe_motores_ocr(nada), "Tesseract listo: /usr/bin/tesseract");
}

TEST_F(FerzoVistas, PanelOcrReconstruyeSoloConElSeparador) {
    AppConector& a = en_modo(ModoTrabajoConector::OcrEscaneo);
    ASSERT_TRUE(pulsar("##ferzo_central", "Demo escaneo Vudiv Velto"));
    ASSERT_TRUE(a.resultado_ocr);
    // Kept for the comparison below: rebuilding the table from the text must not change which
    // engine the result names.
    const std::string motor = a.resultado_ocr->motor;
    // After the demo there is no file to run again.
    ASSERT_TRUE(pulsar("##ferzo_central", "Re-ejecutar OCR"));
    EXPECT_FALSE(a.trabajo);

    // A language change rebuilds nothing; a separator change rebuilds in the same frame.
    a.estado = "antes";
    ASSERT_TRUE(pulsar("##ferzo_central", "##ocr_idioma_combo"));
    ASSERT_TRUE(pulsar_en_popup("en-US"));
    EXPECT_EQ(a.perfil.opciones_ocr.idioma, "en-US");
    EXPECT_EQ(a.estado, "antes");
    ASSERT_TRUE(pulsar("##ferzo_central", "##ocr_sep_combo"));
    ASSERT_TRUE(pulsar_en_popup("Texto por renglón (1 columna)"));
    EXPECT_EQ(a.perfil.opciones_ocr.separador, ferzo::SeparadorOcr::UnaSolaColumna);
    // The demo's text has four lines to keep, and with one column per line the new table is 4 x 1.
    // No job is waited for, so the rebuild is done within the click.
    EXPECT_EQ(a.estado, "Tabla reconstruida desde texto editado (4 filas x 1 columnas).");
    EXPECT_EQ(a.tabla->nombre_archivo, "escaneo_editado_ocr");
    EXPECT_EQ(a.resultado_ocr->motor, motor);

    // A blank text rebuilds nothing.
    a.texto_ocr = "  \n ";
    // Spaces and a line break count as no text. The choice of separator is then the sole effect,
    // and the table and the status stay as they were.
    a.estado = "antes";
    ASSERT_TRUE(pulsar("##ferzo_central", "##ocr_sep_combo"));
    ASSERT_TRUE(pulsar_en_popup("Punto y coma (;)"));
    EXPECT_EQ(a.estado, "antes");
}

TEST_F(FerzoVistas, ReconstruccionSinEjecucionYAvisosReemplazados) {
    AppConector& a = lista();
    // Text without any OCR run before it: the rebuild has to create the result itself, with the
    // manual engine name and one page.
    a.texto_ocr = "total";
    a.perfil.opciones_ocr.separador = ferzo::SeparadorOcr::UnaSolaColumna;
    a.reconstruir_tabla_desde_texto();
    ASSERT_TRUE(a.resultado_ocr);
    EXPECT_EQ(a.resultado_ocr->motor, "Edición Manual OCR");
    EXPECT_EQ(a.resultado_ocr->paginas, 1u);
    EXPECT_EQ(a.tabla->nombre_archivo, "escaneo_editado_ocr");
    // A file named the table; two rebuilds never pile up warnings.
    a.ruta_archivo = raiz / "factura.png";
    a.perfil.opciones_ocr.separador = ferzo::SeparadorOcr::EspaciosMultiples;
    a.ocr_ver_texto = true;
    a.reconstruir_tabla_desde_texto();
    // Counted after the first rebuild, so that the second can be compared with it. An equal number
    // means that the warnings are replaced and not appended.
    const std::size_t avisos = a.resultado_ocr->avisos.size();
    EXPECT_GE(avisos, 1u);
    a.reconstruir_tabla_desde_texto();
    EXPECT_EQ(a.resultado_ocr->avisos.size(), avisos);
    EXPECT_EQ(a.tabla->nombre_archivo, "factura.png");
    // Was set to true above; the rebuild turns the panel back from the text to the table.
    EXPECT_FALSE(a.ocr_ver_texto);
}

TEST_F(FerzoVistas, RutaDeTesseractDelPerfilConSuBoton) {
    AppConector& a = en_modo(ModoTrabajoConector::OcrEscaneo);
    a.perfil.opciones_ocr.motor = ferzo::MotorOcr::TesseractLocal;
    a.perfil.opciones_ocr.ruta_tesseract = "/opt/ocr/tesseract";
    // A path that arrives with the profile is not used by itself: the job's options carry an empty
    // one until the user accepts it with the button. Once accepted the button disappears, which
    // the last check looks for.
    EXPECT_EQ(a.opciones_ocr_trabajo().ruta_tesseract, "");
    ASSERT_TRUE(pulsar("##ferzo_central", "Usar esta ruta"));
    EXPECT_EQ(a.opciones_ocr_trabajo().ruta_tesseract, "/opt/ocr/tesseract");
    clic.olvidar();
    EXPECT_FALSE(clic.buscar("##ferzo_central", id("##ferzo_central", "Usar esta ruta")));
}

TEST_F(FerzoVistas, CarpetasTamanosYBotones) {
    // Whole kilobytes, rounded down but never below 1: 0 and 500 bytes list as 1, 2047 is still 1
    // and 2048 is 2.
    for (const auto& [bytes, kb] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{
             {0, 1}, {500, 1}, {2047, 1}, {2048, 2}, {1048576, 1024}}) {
        EXPECT_EQ(kb_listados(bytes), kb) << bytes;
    }
    ferzo::PropuestaRenombrado ambas;
    ambas.cambia = true;
    ambas.conflicto = true;
    // Both flags are set and the conflict wins, so a file that would be renamed onto a taken name
    // is not announced as a rename.
    EXPECT_EQ(estado_propuesta(ambas), "Conflicto");
    ambas.conflicto = false;
    EXPECT_EQ(estado_propuesta(ambas), "Se renombrará");

    AppConector& a = en_modo(ModoTrabajoConector::Carpetas);
    a.estado = "antes";
    ASSERT_TRUE(pulsar("##ferzo_central", "##consolidar"));  // "Consolidar 0 archivo(s)", disabled
    EXPECT_FALSE(a.trabajo);
    EXPECT_EQ(a.estado, "antes");

    // 10 proposals: 6 change, 1 conflicts, 3 keep their name.
    a.carpetas_ver_renombrado = true;
    for (int i = 0; i < 10; ++i) {
        ferzo::PropuestaRenombrado p;
        p.nombre_actual = "a" + std::to_string(i);
        // Proposals 0 to 6 change, and number 6 is also in conflict: 7 minus 1 leaves 6 that can
        // be applied.
        p.cambia = i < 7;
        p.conflicto = i == 6;
        a.propuestas_renombrado.push_back(p);
    }
    ASSERT_TRUE(pulsar("##ferzo_central", "##aplicar_renombrado"));
    // Six files: more than a handful, so the question comes first.
    EXPECT_FALSE(a.trabajo);
    ASSERT_TRUE(a.renombrado_por_confirmar);
    ASSERT_TRUE(pulsar("Aplicar renombrado", "Renombrar 6 archivos"));
    ASSERT_TRUE(a.trabajo);
    EXPECT_FALSE(a.renombrado_por_confirmar);
    // The job receives all 10 proposals and its message counts them, whereas the button and
    // propuestas_aplicables count the 6 that can be carried out.
    EXPECT_EQ(a.trabajo->estado.mensaje, "10 propuesta(s)");
    EXPECT_EQ(propuestas_aplicables(a.propuestas_renombrado), 6u);
    esperar_trabajo(a);
}

TEST_F(FerzoVistas, EntradasDeLasListas) {
    ferzo::MotorOcr motor = ferzo::MotorOcr::WindowsOcr;
    ferzo::SeparadorOcr separador = ferzo::SeparadorOcr::Automatico;
    std::string idioma = "es-ES";
    bool cambio_motor = false;
    bool cambio_separador = false;
    bool cambio_idioma = false;
    // A second clicker with a frame of its own: it draws the bare entries in a plain window,
    // without the application. A click spans several frames and a change is reported in one of
    // them, so the flags gather it with |=.
    velto::prueba::Clicador listas(arnes, [&] {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(400.0f, 400.0f));
        ImGui::Begin("Listas", nullptr, ImGuiWindowFlags_NoDecoration);
        cambio_motor |= entradas_motor_ocr(motor);
        cambio_separador |= entradas_separador_ocr(separador);
        cambio_idioma |= entradas_idioma_ocr(idioma);
        ImGui::End();
    });
    listas.cuadro();
    // ImGui hashes a top-level label with the window's ID as seed, so that ID is needed to find an
    // entry. The window exists because a frame was drawn just before.
    const ImGuiID ventana = velto::prueba::ventana_llamada("Listas")->ID;
    struct Caso {
        const char* entrada;
        bool motor;
        bool separador;
        bool idioma;
    };
    // The selected entry reports no change; the others store their value.
    for (const Caso& c : {Caso{"Windows OCR nativo (offline)", false, false, false},
                          Caso{"Tesseract OCR local", true, false, false},
                          Caso{"Espacios múltiples (2+)", false, true, false}, Caso{"es-ES", false, false, false},
                          Caso{"en-US", false, false, true}}) {
        // One more frame before the flags are cleared, so that nothing left from the last click
        // counts for this entry.
        listas.cuadro();
        cambio_motor = cambio_separador = cambio_idioma = false;
        ASSERT_TRUE(listas.pulsar("Listas", ImHashStr(c.entrada, 0, ventana))) << c.entrada;
        EXPECT_EQ(cambio_motor, c.motor) << c.entrada;
        EXPECT_EQ(cambio_separador, c.separador) << c.entrada;
        EXPECT_EQ(cambio_idioma, c.idioma) << c.entrada;
    }
    EXPECT_EQ(motor, ferzo::MotorOcr::TesseractLocal);
    EXPECT_EQ(static_cast<int>(separador), 1);
    EXPECT_EQ(idioma, "en-US");
    EXPECT_STREQ(etiqueta_opcion(kOpcionesFormato, ferzo::FormatoSalidaConector::Vtbr), "Proyecto Velto (.vtbr)");
}

TEST_F(FerzoVistas, MenuDeArchivoListadoCopiaRutaYNombre) {
    AppConector& a = en_modo(ModoTrabajoConector::Carpetas);
    // The entry is placed in the list by hand, so no folder is scanned and the file need not
    // exist.
    a.archivos_carpeta = {{raiz / "lote" / "sub" / "b.csv", "sub/b.csv", "csv", 2048}};
    cuadro();
    // The list gives its rows the same label and sets them apart by number, here 0. The spot is
    // found once, before a menu can cover it.
    const auto punto = clic.buscar("##ferzo_lista_archivos", id("##ferzo_lista_archivos", "##archivo", {0}));
    ASSERT_TRUE(punto);
    struct Caso {
        const char* entrada;
        std::string copia;
    };
    for (const Caso& c : {Caso{"Copiar nombre relativo", "sub/b.csv"},
                          Caso{"Copiar ruta completa", (raiz / "lote" / "sub" / "b.csv").string()}}) {
        clic.olvidar();
        arnes.mover_raton(*punto);
        cuadro();
        arnes.clic(*punto, [&] { app->actualizar(arnes.ventana); }, 1);
        ASSERT_TRUE(pulsar_en_popup(c.entrada)) << c.entrada;
        EXPECT_EQ(std::string(ImGui::GetClipboardText()), c.copia);
    }
}

TEST_F(FerzoVistas, ConversorSinTablaNoExporta) {
    AppConector& a = en_modo(ModoTrabajoConector::ConversorUniversal);
    a.estado = "antes";
    // The button is there but disabled: the click lands, hence true, and yet no dialog is asked
    // for and the status stays.
    ASSERT_TRUE(pulsar("##ferzo_central", "##boton_icono_texto", {"Exportar archivo..."}));
    EXPECT_TRUE(dialogos->peticiones.empty());
    EXPECT_EQ(a.estado, "antes");
    // With a table the sheet's button starts the send.
    a.tabla = ferzo::crear_tabla("t.csv", {"A"}, 1, tabro::TipoColumna::Automatico, "$");
    ASSERT_TRUE(pulsar("##ferzo_central", "##boton_icono_texto", {"Abrir en Velto Tabro"}));
    EXPECT_EQ(a.estado, "Enviando tabla hacia Velto Tabro...");
    esperar_trabajo(a);
}

// A table as wide as a document makes it (65, 200 and 1,000 columns) in the preview grid:
// every column measured and reachable by scrolling, nothing of the toolkit's column limit.
TEST_F(FerzoVistas, TablasMuyAnchasEnLaRejilla) {
    for (const std::size_t n : {std::size_t{65}, std::size_t{200}, std::size_t{1000}}) {
        AppConector& a = en_modo(ModoTrabajoConector::ConversorUniversal);
        std::vector<std::string> nombres;
        for (std::size_t c = 0; c < n; ++c) nombres.push_back("Columna " + std::to_string(c + 1));
        a.tabla = ferzo::crear_tabla("ancha.csv", nombres, 3, tabro::TipoColumna::Automatico, "$");
        cuadro();
        // Far past the end on purpose. The next frame pulls the offset back to the furthest one
        // possible, which then tells how wide all columns are together.
        a.rejilla.grid.desplazamiento_x = 1e9;
        cuadro();
        EXPECT_EQ(a.rejilla.anchos.size(), n);
        // A lower bound that leaves 20 columns for the visible part and counts 95 for each of the
        // others: 4275 for 65 columns, 93100 for 1000. The smallest n is 65, so the unsigned
        // subtraction cannot wrap.
        EXPECT_GT(a.rejilla.grid.desplazamiento_x, 95.0 * static_cast<double>(n - 20)) << n;
    }
}

}  // namespace
}  // namespace ferzo_ui::prueba
