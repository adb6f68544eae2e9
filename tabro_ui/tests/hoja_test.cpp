// The central sheet driven headless: zoom keys, the cell editor's Enter and Tab, copying a
// row, selections in visible-row order, the fill drag, the close request and dropped
// files, the formula bar's insertions and completions, the signature hint and the cell
// menu's labels and debugger row.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_engine/catalogo.hpp"
#include "velto_ui_common/teclas.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/arnes.hpp"

namespace tabro_ui::prueba {
namespace {

using tabro::ValorCelda;

constexpr int kTeclaC = 'C';

// Producto: texts, Precio: numbers; six rows.
tabro::TablaDatos tabla_ejemplo() {
    tabro::TablaDatos t;
    t.nombre_archivo = "ventas.csv";
    t.encabezados = {"Producto", "Precio", "Stock"};
    t.tipos_columnas = {tabro::TipoColumna::Automatico, tabro::TipoColumna::Automatico, tabro::TipoColumna::Automatico};
    for (int i = 0; i < 6; ++i) {
        t.filas.push_back({ValorCelda::texto("p" + std::to_string(i)), ValorCelda::numero(10 * i + 1),
                           ValorCelda::numero(i)});
    }
    return t;
}

class Hoja : public EntornoHojaEnPantalla {
protected:
    AppHoja& con_tabla(std::vector<std::size_t> visibles = {0, 1, 2, 3, 4, 5},
                       ImVec2 pantalla = ImVec2(1280.0f, 800.0f)) {
        AppHoja& a = abrir_en(pantalla);
        a.tabla_activa = tabla_ejemplo();
        a.filas_visibles = std::move(visibles);
        return a;
    }
    // The sheet alone in a window, as the frame draws it.
    void cuadro() {
        arnes->cuadro_en_ventana([&] { mostrar_vista_central(*app, paleta); });
    }
    void pulsar(int tecla, bool ctrl = false) {
        arnes->modificadores(ctrl, false);
        arnes->tecla(tecla, true);
        cuadro();
        arnes->tecla(tecla, false);
        arnes->modificadores(false, false);
        cuadro();
    }

    // A primary click at p over two frames, the views drawn in the full-screen window.
    void clic_en(ImVec2 p, const std::function<void()>& ui) {
        arnes->mover_raton(p);
        arnes->boton_raton(0, true);
        arnes->cuadro_en_ventana(ui);
        arnes->boton_raton(0, false);
        arnes->cuadro_en_ventana(ui);
    }

    // A point on the "Precio" header: the grid sits below the bar and the filter row, so its
    // header row is found by scanning down the second column.
    std::optional<ImVec2> cabecera_de_precio() {
        const float x = 55.0f + 140.0f + 70.0f;
        for (float y = 40.0f; y < 400.0f; y += 4.0f) {
            arnes->mover_raton(ImVec2(x, y));
            cuadro();
            const ImGuiWindow* w = GImGui->HoveredWindow;
            if (w != nullptr && GImGui->HoveredId != 0 &&
                GImGui->HoveredId == ImHashStr("##encabezado", 0, ImHashStr("tabla_activa", 0, w->ID)))
                return ImVec2(x, y);
        }
        return std::nullopt;
    }

    static SolicitudesHoja con_resultado(ResultadoEdicionCelda r) {
        SolicitudesHoja s;
        s.resultado_edicion_celda = r;
        return s;
    }

    velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
};

TEST_F(Hoja, TeclasDeZoomSeLimitanYSoloGuardanCambios) {
    struct Caso {
        float antes;
        int tecla;
        float despues;
        bool guarda;
    };
    const Caso casos[] = {
        {1.95f, velto::kTeclaIgual, 2.0f, true},
        {1.0f, velto::kTecla0, 1.0f, false},
        {1.5f, velto::kTecla0, 1.0f, true},
        {0.7f, 45, 0.65f, true},  // Minus
        {0.65f, 45, 0.65f, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.antes);
        AppHoja& a = con_tabla();
        std::filesystem::remove(ruta_config());
        a.config->zoom_tabla = c.antes;
        pulsar(c.tecla, true);
        EXPECT_NEAR(a.config->zoom_tabla, c.despues, 1e-4);
        EXPECT_EQ(fs::exists(ruta_config()), c.guarda);
        app.reset();
    }
}

TEST_F(Hoja, EnterYTabDelEditorEnLaUltimaFilaYColumna) {
    struct Caso {
        const char* nombre;
        std::vector<std::size_t> visibles;
        Celda editada;
        ResultadoEdicionCelda resultado;
        Celda foco;
    };
    const Caso casos[] = {
        {"Enter baja a la siguiente visible", {0, 2, 4}, {2, 1}, ResultadoEdicionCelda::ConfirmarYBajar, {4, 1}},
        {"Enter en la última visible se queda", {0, 2, 4}, {4, 1}, ResultadoEdicionCelda::ConfirmarYBajar, {4, 1}},
        {"Tab pasa a la derecha", {0, 2, 4}, {2, 1}, ResultadoEdicionCelda::ConfirmarYDerecha, {2, 2}},
        {"Tab en la última columna baja a la columna 0", {0, 2, 4}, {2, 2}, ResultadoEdicionCelda::ConfirmarYDerecha,
         {4, 0}},
        {"Tab en la última celda se queda", {0, 2, 4}, {4, 2}, ResultadoEdicionCelda::ConfirmarYDerecha, {4, 2}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AppHoja& a = con_tabla(c.visibles);
        SolicitudesHoja s;
        s.iniciar_edicion = c.editada;
        a.aplicar_solicitudes_hoja(s);
        ASSERT_EQ(a.barra_fx.edicion_celda_pendiente, c.editada);
        a.barra_fx.texto_barra_fx = "nuevo";
        a.aplicar_solicitudes_hoja(con_resultado(c.resultado));
        EXPECT_EQ(a.tabla_activa->celda(c.editada.first, c.editada.second).a_texto(), "nuevo");
        EXPECT_EQ(a.seleccion.celda_seleccionada, c.foco);
        EXPECT_FALSE(a.barra_fx.edicion_celda_pendiente);
        app.reset();
    }
}

TEST_F(Hoja, EditorDeCeldaConTecladoReal) {
    AppHoja& a = con_tabla({0, 2, 4});
    a.seleccionar_celda(2, 1, false, false);
    cuadro();
    // Enter on the focus cell opens its editor with the cell's text; Tab confirms it and
    // moves right.
    pulsar(velto::kTeclaEnter);
    ASSERT_EQ(a.barra_fx.edicion_celda_pendiente, (Celda{2, 1}));
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "21");
    cuadro();
    arnes->caracter('7');
    cuadro();
    pulsar(velto::kTeclaTab);
    EXPECT_EQ(a.tabla_activa->celda(2, 1).a_texto(), "217");
    EXPECT_EQ(a.seleccion.celda_seleccionada, (Celda{2, 2}));
    EXPECT_FALSE(a.barra_fx.edicion_celda_pendiente);
    // Down walks the visible rows only.
    pulsar(velto::kTeclaAbajo);
    EXPECT_EQ(a.seleccion.celda_seleccionada, (Celda{4, 2}));
    pulsar(velto::kTeclaAbajo);
    EXPECT_EQ(a.seleccion.celda_seleccionada, (Celda{4, 2}));
}

// Typing on a selected cell opens its editor with the typed text in place of the cell's;
// the characters typed afterwards follow it, and Enter confirms.
TEST_F(Hoja, EscribirSobreUnaCeldaReemplazaSuTexto) {
    AppHoja& a = con_tabla();
    a.seleccionar_celda(1, 0, false, false);
    cuadro();
    arnes->caracter(0xD1);  // Ñ
    arnes->caracter('u');
    cuadro();
    ASSERT_EQ(a.barra_fx.edicion_celda_pendiente, (Celda{1, 0}));
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "Ñu");
    cuadro();
    arnes->caracter('!');
    cuadro();
    pulsar(velto::kTeclaEnter);
    EXPECT_EQ(a.tabla_activa->celda(1, 0).a_texto(), "Ñu!");
    EXPECT_FALSE(a.barra_fx.edicion_celda_pendiente);
    // With Ctrl held the keys are shortcuts, not text.
    a.seleccionar_celda(2, 0, false, false);
    arnes->modificadores(true, false);
    arnes->caracter('c');
    cuadro();
    arnes->modificadores(false, false);
    cuadro();
    EXPECT_FALSE(a.barra_fx.edicion_celda_pendiente);
    EXPECT_EQ(a.tabla_activa->celda(2, 0).a_texto(), "p2");
}

TEST_F(Hoja, CopiarFilaDaSuTextoSeparadoPorTabuladores) {
    AppHoja& a = con_tabla();
    cuadro();
    SolicitudesHoja s;
    s.copiar_fila = 4;
    arnes->cuadro([&] { a.aplicar_solicitudes_hoja(s); });
    EXPECT_EQ(std::string(ImGui::GetClipboardText()), "p4\t41\t4");
    EXPECT_EQ(a.mensaje_estado, "Fila 5 copiada como TSV.");
    // A row past the end copies nothing.
    s.copiar_fila = 6;
    arnes->cuadro([&] { a.aplicar_solicitudes_hoja(s); });
    EXPECT_EQ(a.mensaje_estado, "Fila 5 copiada como TSV.");
}

TEST_F(Hoja, CtrlCCopiaLaSeleccionAlPortapapeles) {
    AppHoja& a = con_tabla();
    a.seleccionar_celda(1, 0, false, false);
    a.seleccionar_celda(2, 1, false, true);
    arnes->modificadores(true, false);
    arnes->tecla(kTeclaC, true);
    arnes->cuadro([&] { a.actualizar(arnes->ventana); });
    EXPECT_EQ(std::string(ImGui::GetClipboardText()), "p1\t11\np2\t21");
}

TEST_F(Hoja, SeleccionesSiguenElOrdenDeLasFilasVisibles) {
    struct Caso {
        const char* nombre;
        std::vector<SeleccionCelda> clics;
        std::set<Celda> esperada;
        Celda foco;
    };
    // Rows shown in this order (a sorted view of a filter): 5, 1, 3.
    const Caso casos[] = {
        {"shift entre la primera y la última visible", {{5, 0, false, false}, {3, 1, false, true}},
         {{5, 0}, {5, 1}, {1, 0}, {1, 1}, {3, 0}, {3, 1}}, {3, 1}},
        {"shift hacia arriba", {{3, 0, false, false}, {1, 0, false, true}}, {{1, 0}, {3, 0}}, {1, 0}},
        {"shift a una fila oculta", {{5, 0, false, false}, {2, 0, false, true}}, {{2, 0}}, {2, 0}},
        {"ctrl añade y quita", {{5, 0, false, false}, {3, 2, true, false}, {5, 0, true, false}}, {{3, 2}}, {3, 2}},
        {"ctrl no quita la última", {{5, 0, false, false}, {5, 0, true, false}}, {{5, 0}}, {5, 0}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AppHoja& a = con_tabla({5, 1, 3});
        for (const SeleccionCelda& clic : c.clics) {
            SolicitudesHoja s;
            s.seleccionar = clic;
            a.aplicar_solicitudes_hoja(s);
        }
        EXPECT_EQ(a.seleccion.seleccion_multiple, c.esperada);
        EXPECT_EQ(a.seleccion.celda_seleccionada, c.foco);
        app.reset();
    }
}

TEST_F(Hoja, ArrastreDeRellenoSoltadoEnSuFilaNoHaceNada) {
    AppHoja& a = con_tabla();
    a.seleccionar_celda(2, 1, false, false);
    a.vista_hoja.arrastre_relleno = std::tuple{std::size_t{2}, std::size_t{2}, std::size_t{1}};
    const auto antes = a.documento.historial.pila_deshacer.size();
    // The button is up: the drag ends this frame, on its start row.
    cuadro();
    EXPECT_FALSE(a.vista_hoja.arrastre_relleno);
    EXPECT_EQ(a.documento.historial.pila_deshacer.size(), antes);
    EXPECT_FALSE(a.documento.cambios_sin_guardar);
    EXPECT_EQ(a.tabla_activa->celda(3, 1).a_texto(), "31");

    // Released two rows lower, the numbers continue as a series.
    a.vista_hoja.arrastre_relleno = std::tuple{std::size_t{2}, std::size_t{4}, std::size_t{1}};
    cuadro();
    EXPECT_FALSE(a.vista_hoja.arrastre_relleno);
    EXPECT_EQ(a.tabla_activa->celda(3, 1).a_texto(), "31");
    EXPECT_EQ(a.tabla_activa->celda(4, 1).a_texto(), "41");
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
}

TEST_F(Hoja, CierreConCambiosSeRetieneYSoltarTresArchivosAbreUno) {
    AppHoja& a = con_tabla();
    a.documento.cambios_sin_guardar = true;
    arnes->ventana.cierre_solicitado = true;
    arnes->cuadro([&] { a.actualizar(arnes->ventana); });
    EXPECT_EQ(a.documento.accion_pendiente, (AccionDocumento{AccionDocumento::CerrarVentana{}}));
    const auto cerrar = std::ranges::count_if(arnes->ventana.comandos, [](const velto::ComandoVentana& c) {
        return c.tipo == velto::ComandoVentana::Tipo::Cerrar;
    });
    EXPECT_EQ(cerrar, 0);

    // Three files dropped without unsaved changes: only the first is opened.
    a.documento.accion_pendiente.reset();
    a.documento.cambios_sin_guardar = false;
    const fs::path uno = raiz / "uno.csv";
    escribir_archivo(uno, "A;B\n1;2\n");
    escribir_archivo(raiz / "dos.csv", "X\n9\n");
    escribir_archivo(raiz / "tres.csv", "Y\n8\n");
    arnes->ventana.archivos_soltados = {uno.string(), (raiz / "dos.csv").string(), (raiz / "tres.csv").string()};
    arnes->cuadro([&] { a.actualizar(arnes->ventana); });
    esperar_trabajo(a);
    ASSERT_TRUE(a.tabla_activa);
    EXPECT_EQ(a.tabla_activa->encabezados, (std::vector<std::string>{"A", "B"}));
}

TEST_F(Hoja, InsertarReferenciaEnLaBarra) {
    struct Caso {
        std::string texto;
        std::optional<std::size_t> cursor;
        std::string esperado;
        std::size_t cursor_final;
    };
    const Caso casos[] = {
        {"=SUMA(1", std::nullopt, "=SUMA(1, [Precio]", 17},
        {"=SUMA(", std::nullopt, "=SUMA([Precio]", 14},
        {"=SI(\"añó\"  ", std::nullopt, "=SI(\"añó\"  , [Precio]", 21},
        {"=[A] + ", std::nullopt, "=[A] + [Precio]", 15},
        {"=(1) * 2", std::size_t{4}, "=(1), [Precio] * 2", 14},
        {"=1", std::size_t{99}, "=1, [Precio]", 12},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        AppHoja& a = con_tabla();
        a.seleccionar_celda(0, 1, false, false);
        a.barra_fx.texto_barra_fx = c.texto;
        a.barra_fx.cursor_barra_fx = c.cursor;
        SolicitudesHoja s;
        s.barra_fx.texto_a_insertar = "[Precio]";
        a.aplicar_solicitudes_hoja(s);
        EXPECT_EQ(a.barra_fx.texto_barra_fx, c.esperado);
        EXPECT_EQ(a.barra_fx.cursor_barra_fx, c.cursor_final);
        EXPECT_TRUE(a.barra_fx.enfocar_barra_fx && a.barra_fx.modo_formula_fx);
        app.reset();
    }
}

TEST_F(Hoja, ClicEnCabeceraEnModoFormulaInsertaYLaBarraTomaElCaret) {
    AppHoja& a = con_tabla();
    a.seleccionar_celda(0, 2, false, false);
    a.barra_fx.texto_barra_fx = "=SUMA(1";
    a.barra_fx.modo_formula_fx = true;
    a.barra_fx.cursor_barra_fx.reset();
    cuadro();
    const std::optional<ImVec2> punto = cabecera_de_precio();
    ASSERT_TRUE(punto) << "no se encontró la fila de cabeceras";
    clic_en(*punto, [&] { mostrar_vista_central(*app, paleta); });
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "=SUMA(1, [Precio]");
    EXPECT_EQ(a.barra_fx.cursor_barra_fx, 17u);
    EXPECT_EQ(a.seleccion.columna_seleccionada, 2u) << "la columna no se selecciona en modo fórmula";
    // The next frames focus the bar with the caret after the reference: typing goes there.
    cuadro();
    cuadro();
    arnes->caracter(')');
    cuadro();
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "=SUMA(1, [Precio])");
}

// "Solo en:" starts off; a filter that matches no row keeps the header row, so another
// column can be picked with the filter text still there.
TEST_F(Hoja, SinFilasQueCoincidanQuedanLasCabeceras) {
    AppHoja& a = con_tabla({});
    EXPECT_FALSE(a.solo_columna_activa);
    a.filtro_texto = "zzz";
    a.filas_visibles_sucias = true;
    a.actualizar_vistas_derivadas();
    ASSERT_TRUE(a.filas_visibles.empty());
    cuadro();
    const std::optional<ImVec2> punto = cabecera_de_precio();
    ASSERT_TRUE(punto) << "no se encontró la fila de cabeceras";
    clic_en(*punto, [&] { mostrar_vista_central(*app, paleta); });
    EXPECT_EQ(a.seleccion.columna_seleccionada, 1u);
    EXPECT_EQ(a.filtro_texto, "zzz");
}

TEST_F(Hoja, CompletarFuncionCuentaCaracteres) {
    struct Caso {
        std::string formula;
        std::size_t cursor;
        std::string palabra;
        std::string nombre;
        std::string esperado;
    };
    const Caso casos[] = {
        {"=SU", 3, "SU", "SUMA", "=SUMA("},
        {"=SU + 1", 3, "SU", "SUMA", "=SUMA( + 1"},
        {"=\"añó\" & MAY", 13, "MAY", "MAYUSC", "=\"añó\" & MAYUSC("},
        {"=\"ñ\" & ma", 9, "ma", "MAX", "=\"ñ\" & MAX("},
        {"=X", 99, "X", "XOR", "=XOR("},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(completar_funcion(c.formula, c.cursor, c.palabra, c.nombre), c.esperado);
    }
}

TEST_F(Hoja, PistaDeFirmaSoloConUnaLlamadaYCompletaPorCaracteres) {
    con_tabla();
    // Whether the hint draws anything for a text and cursor.
    auto dibuja = [&](std::string formula, std::optional<std::size_t> cursor) {
        int vertices = 0;
        arnes->cuadro_en_ventana([&] {
            const int antes = ImGui::GetWindowDrawList()->VtxBuffer.Size;
            mostrar_ayuda_firma_funcion(formula, cursor, paleta);
            vertices = ImGui::GetWindowDrawList()->VtxBuffer.Size - antes;
        });
        return vertices > 0;
    };
    EXPECT_FALSE(dibuja("", std::nullopt));
    EXPECT_FALSE(dibuja("=SUMA(1)", 0));
    EXPECT_FALSE(dibuja("=1 + 2", std::nullopt));
    EXPECT_TRUE(dibuja("=SUMA(", std::nullopt));
    EXPECT_TRUE(dibuja("=FOO(1,", std::nullopt));

    // A suggestion button completes the word before the cursor, counted in characters.
    std::string formula = "=\"año\" & SU + 1";
    const std::size_t cursor = 11;  // after "SU"
    std::optional<ImVec2> boton;
    for (float y = 0.0f; y < 120.0f && !boton; y += 3.0f) {
        for (float x = 0.0f; x < 900.0f && !boton; x += 6.0f) {
            arnes->mover_raton(ImVec2(x, y));
            arnes->cuadro_en_ventana([&] { mostrar_ayuda_firma_funcion(formula, cursor, paleta); });
            if (GImGui->HoveredId != 0) boton = ImVec2(x, y);
        }
    }
    ASSERT_TRUE(boton) << "no se encontró ninguna sugerencia";
    clic_en(*boton, [&] { mostrar_ayuda_firma_funcion(formula, cursor, paleta); });
    ASSERT_TRUE(formula.starts_with("=\"año\" & SU")) << formula;
    EXPECT_TRUE(formula.ends_with("( + 1")) << formula;
    const std::string nombre = formula.substr(std::string("=\"año\" & ").size());
    EXPECT_TRUE(tabro::buscar_funcion_catalogo(nombre.substr(0, nombre.find('('))) != nullptr) << formula;
}

// The grid's top edge stays where it is while the user selects, filters or types a value
// above it, in the whole window (ribbon, fx bar and sheet) at 1280 x 800 and narrower:
// selecting a cell or a column shows more controls in the ribbon and may open the profile
// panel beside the sheet. While a formula is typed the grid starts below the whole bar,
// whose insert row and signature hint must not cover the headers and first rows a formula
// refers to, and it never moves up before the formula is applied or dropped; then it is back
// where it was. Every frame of every step is checked.
TEST_F(Hoja, LaRejillaNoSeMueveAlSeleccionarNiFiltrarYBajaBajoLaBarraConUnaFormula) {
    const std::string formula =
        "=SI([Stock] > 10, REDONDEAR([Stock] * 1.21 + [Stock] / 3, 2), SUMA([Stock], [Stock], 1, 2, 3) - "
        "PROMEDIO([Stock], [Stock], ENTERO([Stock] / 7)))";
    struct Paso {
        const char* nombre;
        std::function<void(AppHoja&)> antes;
        std::string tecleado;  // characters typed one frame each
        int tecla = 0;         // then pressed and released
    };
    // The edit takes the focus with its text emptied, as after selecting it all.
    const auto empezar_a_escribir = [](AppHoja& a) {
        a.barra_fx.texto_barra_fx.clear();
        a.barra_fx.cursor_barra_fx = 0;
        a.barra_fx.enfocar_barra_fx = true;
    };
    const Paso pasos[] = {
        {"seleccionar una celda", [](AppHoja& a) { a.seleccionar_celda(2, 1, false, false); }, "", 0},
        {"seleccionar una columna", [](AppHoja& a) { a.seleccionar_columna_de_hoja(2); }, "", 0},
        {"filtrar", [](AppHoja& a) { a.filtro_texto = "p"; a.filas_visibles_sucias = true; }, "", 0},
        {"quitar el filtro", [](AppHoja& a) { a.filtro_texto.clear(); a.filas_visibles_sucias = true; }, "", 0},
        {"escribir una fórmula y salir con Esc",
         [&](AppHoja& a) {
             a.seleccionar_celda(2, 1, false, false);
             empezar_a_escribir(a);
         },
         formula, velto::kTeclaEscape},
        {"escribir una fórmula y aplicarla con Enter",
         [&](AppHoja& a) {
             a.seleccionar_celda(3, 1, false, false);
             empezar_a_escribir(a);
         },
         formula, velto::kTeclaEnter},
        {"escribir un valor y aplicarlo con Enter",
         [&](AppHoja& a) {
             a.seleccionar_celda(4, 2, false, false);
             empezar_a_escribir(a);
         },
         "12345", velto::kTeclaEnter},
        {"quitar la selección",
         [](AppHoja& a) {
             a.seleccion.celda_seleccionada.reset();
             a.seleccion.columna_seleccionada.reset();
             a.perfil_sucio = true;
         },
         "", 0},
    };
    // In the smallest window the profile panel stays closed: opening it there narrows the
    // sheet so much that the bar takes another line.
    const std::pair<float, bool> ventanas[] = {{1280.0f, true}, {1010.0f, true}, {820.0f, false}};
    for (const auto& [ancho, con_perfil] : ventanas) {
        SCOPED_TRACE(ancho);
        AppHoja& a = con_tabla({}, ImVec2(ancho, 800.0f));
        a.config->mostrar_panel_perfil = con_perfil;
        a.filas_visibles_sucias = true;
        const auto cuadro_completo = [&] { arnes->cuadro([&] { a.actualizar(arnes->ventana); }); };
        for (int i = 0; i < 3; ++i) cuadro_completo();
        const float arriba = a.vista_hoja.estado_grid.rect.min.y;
        ASSERT_GT(arriba, 150.0f);
        for (const Paso& p : pasos) {
            SCOPED_TRACE(p.nombre);
            p.antes(a);
            float anterior = arriba;
            bool hubo_fila_de_insertar = false;
            const auto comprobar = [&](const char* momento) {
                cuadro_completo();
                const float y = a.vista_hoja.estado_grid.rect.min.y;
                if (!a.barra_fx.modo_formula_fx) {
                    ASSERT_EQ(y, arriba) << momento;
                    return;
                }
                const ImGuiWindow* barra = ventana_llamada("##barra_fx");
                ASSERT_NE(barra, nullptr);
                ASSERT_GE(y, barra->DC.CursorMaxPos.y + barra->WindowPadding.y) << momento;
                ASSERT_GE(y, anterior) << momento;
                if (const ImGuiWindow* fila = ventana_llamada("##tira_insertar"); fila != nullptr && fila->Active) {
                    hubo_fila_de_insertar = true;
                    ASSERT_GE(y, fila->Pos.y + fila->Size.y) << momento;
                }
                anterior = y;
            };
            for (int i = 0; i < 3; ++i) comprobar("antes de escribir");
            for (const char c : p.tecleado) {
                arnes->caracter(static_cast<unsigned char>(c));
                comprobar("escribiendo");
            }
            if (!p.tecleado.empty()) {
                ASSERT_EQ(a.barra_fx.texto_barra_fx, p.tecleado);
                EXPECT_EQ(hubo_fila_de_insertar, p.tecleado.starts_with('='));
            }
            if (p.tecla != 0) {
                arnes->tecla(p.tecla, true);
                cuadro_completo();
                arnes->tecla(p.tecla, false);
            }
            for (int i = 0; i < 3; ++i) comprobar("después");
            ASSERT_FALSE(a.barra_fx.modo_formula_fx);
        }
        // The steps did what they say: the formula stayed live in its cell, the value was written.
        EXPECT_TRUE(a.tabla_activa->formula_de_celda(3, 1));
        EXPECT_FALSE(a.tabla_activa->formula_de_celda(2, 1));
        EXPECT_EQ(a.tabla_activa->celda(4, 2).a_texto(), "12345");
        app.reset();
    }
}

// A double click, two presses at one point as the toolkit counts one, on a first-row cell
// edits that cell, and on a header renames its column, also where the first press changes
// the layout above the grid: the profile panel that opens with the first selected column
// narrows the sheet, so the fx bar takes another line, or the fx bar's label names a long
// column. Each case does move the grid once the double click is over. Both editors open with
// the text they edit and the caret after it.
TEST_F(Hoja, DobleClicEnLaPrimeraFilaEditaLaCeldaYEnLaCabeceraRenombraLaColumna) {
    struct Caso {
        const char* nombre;
        float ancho;
        bool con_perfil;
        std::string columna;  // the name of column 1
        bool en_cabecera;     // else on the cell of row 1, column 1
    };
    const std::string larga =
        "Precio unitario de venta al público en la tienda principal, impuestos incluidos y sin descuentos";
    const Caso casos[] = {
        {"celda: el panel de perfil se abre", 1440.0f, true, "Precio", false},
        {"cabecera: el panel de perfil se abre", 1440.0f, true, "Precio", true},
        {"celda: el panel se abre en una ventana estrecha", 820.0f, true, "Precio", false},
        {"cabecera: el panel se abre en una ventana estrecha", 820.0f, true, "Precio", true},
        {"celda: la etiqueta de la barra nombra una columna larga", 1536.0f, false, larga, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AppHoja& a = con_tabla({}, ImVec2(c.ancho, 800.0f));
        a.config->mostrar_panel_perfil = c.con_perfil;
        a.tabla_activa->encabezados[1] = c.columna;
        a.filas_visibles_sucias = true;
        const auto cuadro_completo = [&] { arnes->cuadro([&] { a.actualizar(arnes->ventana); }); };
        for (int i = 0; i < 3; ++i) cuadro_completo();
        const velto::RectGrid antes = a.vista_hoja.estado_grid.rect;
        const ImVec2 punto(antes.min.x + 55.0f + 140.0f + 70.0f, antes.min.y + (c.en_cabecera ? 14.0f : 28.0f + 12.0f));
        arnes->mover_raton(punto);
        cuadro_completo();
        for (int i = 0; i < 2; ++i) {
            arnes->boton_raton(0, true);
            cuadro_completo();
            arnes->boton_raton(0, false);
            cuadro_completo();
        }
        if (c.en_cabecera) {
            EXPECT_EQ(a.renombrar_columna_pendiente, 1u);
            EXPECT_FALSE(a.barra_fx.edicion_celda_pendiente);
        } else {
            EXPECT_EQ(a.barra_fx.edicion_celda_pendiente, (Celda{0, 1}));
            EXPECT_FALSE(a.renombrar_columna_pendiente);
        }
        cuadro_completo();
        for (const char ch : std::string("999")) {
            arnes->caracter(static_cast<unsigned char>(ch));
            cuadro_completo();
        }
        arnes->tecla(velto::kTeclaEnter, true);
        cuadro_completo();
        arnes->tecla(velto::kTeclaEnter, false);
        cuadro_completo();
        EXPECT_EQ(a.tabla_activa->encabezados[1], c.en_cabecera ? c.columna + "999" : c.columna);
        EXPECT_EQ(a.tabla_activa->celda(0, 1).a_texto(), c.en_cabecera ? "1" : "1999");
        // Past the double-click time the layout follows the selection.
        for (int i = 0; i < 30; ++i) cuadro_completo();
        EXPECT_GT(a.vista_hoja.estado_grid.rect.min.y, antes.min.y) << "el caso no mueve la rejilla";
        app.reset();
    }
}

// Every control of the fx bar stays inside its frame at every width of the sheet, at rest
// with live formulas in the table (so "Recalcular" and "Auto: Sí" show) and while a formula
// is typed ("Salir fx (Esc)" shows too): the last one on a line goes to the next line rather
// than past the frame's margin, where the sheet's edge (or the profile panel) cuts it.
TEST_F(Hoja, LosControlesDeLaBarraFxQuedanDentroDeSuMarco) {
    AppHoja& a = con_tabla();
    a.tabla_activa->formulas_columna[2] = "=[Precio] * 2";
    a.seleccionar_celda(2, 1, false, false);
    for (float ancho = 700.0f; ancho <= 1300.0f; ancho += 1.0f) {
        SCOPED_TRACE(ancho);
        ImGui::GetIO().DisplaySize = ImVec2(ancho, 800.0f);
        for (const bool formula : {false, true}) {
            a.barra_fx.texto_barra_fx = formula ? "=SUMA([Precio]" : "11";
            a.barra_fx.modo_formula_fx = formula;
            cuadro();
            cuadro();
            const ImGuiWindow* w = ventana_llamada("##barra_fx");
            ASSERT_NE(w, nullptr);
            const float borde_interior = w->Pos.x + w->Size.x - w->WindowPadding.x;
            ASSERT_LE(w->DC.CursorMaxPos.x, borde_interior + 0.5f) << (formula ? "con fórmula" : "en reposo");
        }
    }
}

// Without a selected cell the bar's edit shows its hint, whatever text the last cell left.
TEST_F(Hoja, LaBarraFxSinCeldaNoMuestraElTextoAnterior) {
    AppHoja& a = con_tabla();
    a.seleccion.celda_seleccionada.reset();
    const auto vertices = [&](const std::string& texto) {
        a.barra_fx.texto_barra_fx = texto;
        int n = 0;
        arnes->cuadro_en_ventana([&] {
            const int antes = ImGui::GetWindowDrawList()->VtxBuffer.Size;
            SolicitudesBarraFx s;
            mostrar_barra_formulas(a, paleta, etiqueta_barra_formulas(a), a.tabla_activa->encabezados, false, false, s);
            n = ImGui::GetWindowDrawList()->VtxBuffer.Size - antes;
        });
        return n;
    };
    const int con_texto = vertices("texto de otra celda");
    EXPECT_EQ(a.barra_fx.texto_barra_fx, "texto de otra celda");
    EXPECT_EQ(con_texto, vertices(""));
}

TEST_F(Hoja, EtiquetaFiltrarPorCortaEnVeinticuatroCaracteres) {
    struct Caso {
        std::string texto;
        std::string etiqueta;
    };
    const Caso casos[] = {
        {"corto", "Filtrar tabla por 'corto'"},
        {"áéíóúñáéíóúñáéíóúñáéíóúñÁÉÍÓÚÑ", "Filtrar tabla por 'áéíóúñáéíóúñáéíóúñáéíóúñ'"},
        {"  con blancos delante y detrás  ", "Filtrar tabla por '  con blancos delante y '"},
        {"exactamente 24 letras ok", "Filtrar tabla por 'exactamente 24 letras ok'"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(etiqueta_filtrar_por(c.texto), c.etiqueta);
        EXPECT_TRUE(tabro::utf8_valido(etiqueta_filtrar_por(c.texto)));
    }
}

TEST_F(Hoja, DepurarDesdeElMenuDeOtraCeldaUsaSuFila) {
    AppHoja& a = con_tabla();
    a.seleccionar_celda(1, 0, false, false);
    SolicitudesHoja s;
    s.depurar_formula = std::pair{std::size_t{4}, std::string("=[Precio] / 0")};
    a.aplicar_solicitudes_hoja(s);
    EXPECT_EQ(a.herramientas_formula.fila_depurador, 4u);
    EXPECT_EQ(a.herramientas_formula.formula_depurador, "=[Precio] / 0");
    EXPECT_TRUE(a.herramientas_formula.ventana_diccionario_abierta && a.herramientas_formula.diccionario_en_depurador);
    EXPECT_EQ(a.seleccion.celda_seleccionada, (Celda{1, 0}));
    // F9 debugs the formula bar's formula on the focus cell's row.
    a.barra_fx.texto_barra_fx = "=[Stock] + 1";
    arnes->tecla(velto::kTeclaF9, true);
    arnes->cuadro([&] { a.actualizar(arnes->ventana); });
    EXPECT_EQ(a.herramientas_formula.fila_depurador, 1u);
    EXPECT_EQ(a.herramientas_formula.formula_depurador, "=[Stock] + 1");
}

}  // namespace
}  // namespace tabro_ui::prueba
