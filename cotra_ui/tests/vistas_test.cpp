// Whole frames of the comparison window drawn headless: the layouts after the splash and
// what the side panel does to the options while it is drawn.
#include <gtest/gtest.h>

#include "entorno_prueba.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/arnes.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <thread>

namespace cotra_ui {
namespace {

using namespace prueba;

class CotraVistas : public EntornoCotra {
protected:
    void cuadro() { arnes.cuadro([&] { app->actualizar(arnes.ventana); }); }
    velto::ArnesImGui arnes;
};

TEST_F(CotraVistas, CuadrosDeCadaDisposicion) {
    AppComparador& a = crear();
    a.splash.activo = false;
    cuadro();  // welcome
    EXPECT_EQ(a.marco.tema_aplicado, velto::TemaSuite::Oscuro);
    a.comparacion_en_blanco(true);
    cuadro();  // results with row 0 in the detail
    a.texto_busqueda = "ninguna-coincidencia";
    cuadro();
    EXPECT_TRUE(a.filas_visibles().empty());
    a.texto_busqueda.clear();
    a.fila_seleccionada.reset();
    a.alternar_tema();
    cuadro();
    EXPECT_EQ(a.marco.tema_aplicado, velto::TemaSuite::Claro);
}

TEST_F(CotraVistas, PanelLateralLimitaLaTolerancia) {
    AppComparador& a = crear();
    a.splash.activo = false;
    a.comparacion_en_blanco(true);
    a.proyecto.opciones.tolerancia_numerica = 5000.0;
    cuadro();
    EXPECT_EQ(a.proyecto.opciones.tolerancia_numerica, 1000.0);
    EXPECT_TRUE(a.sin_guardar);
}

// Two inventories of 1000 rows (together above the job threshold): Comparada B's prices are
// 2.3 higher and its stock 1 higher on every row.
tabro::TablaDatos inventario_grande(const char* nombre, double precio_extra, double stock_extra) {
    auto t = tabro::TablaDatos::con_filas_vacias(nombre, {"id", "Precio", "Stock"}, 0, tabro::TipoColumna::Automatico, "$");
    for (int i = 0; i < 1000; ++i)
        t.filas.push_back({tabro::ValorCelda::numero(i + 1), tabro::ValorCelda::numero(10.0 + i + precio_extra),
                           tabro::ValorCelda::numero(i % 7 + stock_extra)});
    return t;
}

// Typing into the side panel with large tables: every key lands in the field, nothing is
// compared while keys keep coming, and once typing pauses the comparison runs with the
// whole typed value, without an overlay taking the field's focus.
TEST_F(CotraVistas, TeclearEnElPanelLateralNoPierdeTeclas) {
    AppComparador& a = crear();
    a.splash.activo = false;
    a.mostrar_bienvenida = false;
    a.proyecto.tabla_base = inventario_grande("A", 0.0, 0.0);
    a.proyecto.tabla_comparada = inventario_grande("B", 2.3, 1.0);
    a.proyecto.opciones.columnas_clave = {"id"};
    a.ejecutar_comparacion();
    esperar_trabajo(a);
    ASSERT_EQ(a.resultado.modificadas, 1000u);
    const auto frame = [&] { a.actualizar(arnes.ventana); };
    cuadro();
    cuadro();

    // A side-panel widget: its id from its label, its place by hovering the panel.
    const auto id_de = [](const char* etiqueta) -> ImGuiID {
        for (ImGuiWindow* w : GImGui->Windows)
            if (std::string_view(w->Name).find("##cotra_lateral_scroll") != std::string_view::npos)
                return ImHashStr(etiqueta, 0, w->IDStack.back());
        return 0;
    };
    const auto buscar = [&](ImGuiID id) -> std::optional<ImVec2> {
        for (float y = 100.0f; y < 790.0f; y += 4.0f) {
            arnes.mover_raton(ImVec2(200.0f, y));
            cuadro();
            if (GImGui->HoveredId == id) return ImVec2(200.0f, y);
        }
        return std::nullopt;
    };
    // About ten keys a second, one per frame; the field keeps the keyboard after each.
    arnes.delta = 0.1f;
    const auto teclear = [&](std::string_view texto, ImGuiID id) {
        for (char c : texto) {
            arnes.caracter(static_cast<unsigned char>(c));
            cuadro();
            EXPECT_EQ(GImGui->ActiveId, id) << "tras '" << c << "'";
        }
    };
    const auto terminar = [&] {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((a.trabajo || a.opciones_pendientes()) && std::chrono::steady_clock::now() < limite) {
            cuadro();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(a.trabajo || a.opciones_pendientes());
    };

    // The tolerance, typed after a Ctrl+click: 2.5, not the 2 of its first key.
    const ImGuiID tolerancia = id_de("##tolerancia");
    const std::optional<ImVec2> en_tolerancia = buscar(tolerancia);
    ASSERT_TRUE(en_tolerancia) << "no se encontró el campo de tolerancia";
    std::uint64_t g = a.generacion;
    arnes.modificadores(true, false);
    arnes.clic(*en_tolerancia, frame);
    arnes.modificadores(false, false);
    ASSERT_EQ(GImGui->ActiveId, tolerancia);
    teclear("2.5", tolerancia);
    EXPECT_EQ(a.proyecto.opciones.tolerancia_numerica, 2.5);
    EXPECT_EQ(a.generacion, g) << "se comparó mientras se tecleaba";
    EXPECT_FALSE(a.trabajo);
    // The pause starts one comparison, as a job without the overlay.
    for (int i = 0; i < 6 && a.generacion == g; ++i) cuadro();
    EXPECT_EQ(a.generacion, g + 1);
    if (a.trabajo) {
        EXPECT_FALSE(a.trabajo->estado.activo);
    }
    EXPECT_EQ(GImGui->ActiveId, tolerancia);
    terminar();
    EXPECT_EQ(a.resultado.modificadas, 0u) << "la comparación no usó la tolerancia 2.5";
    EXPECT_EQ(a.generacion_resultado, a.generacion);

    // The ignored columns: typed, then typed on while the comparison of the pause runs.
    const ImGuiID ignoradas = id_de("##ignoradas");
    const std::optional<ImVec2> en_ignoradas = buscar(ignoradas);
    ASSERT_TRUE(en_ignoradas) << "no se encontró el campo de columnas ignoradas";
    g = a.generacion;
    arnes.clic(*en_ignoradas, frame);
    ASSERT_EQ(GImGui->ActiveId, ignoradas);
    teclear("Precio", ignoradas);
    EXPECT_EQ(a.generacion, g);
    EXPECT_EQ(a.texto_columnas_ignoradas, "Precio");
    for (int i = 0; i < 6 && a.generacion == g; ++i) cuadro();
    EXPECT_EQ(a.generacion, g + 1);
    teclear(", Stock", ignoradas);
    EXPECT_EQ(a.texto_columnas_ignoradas, "Precio, Stock");
    terminar();
    EXPECT_EQ(GImGui->ActiveId, ignoradas);
    EXPECT_EQ(a.proyecto.opciones.columnas_ignoradas, (std::vector<std::string>{"Precio", "Stock"}));
    EXPECT_EQ(a.resultado.columnas_comparadas, std::vector<std::string>{"id"});
    EXPECT_EQ(a.generacion_resultado, a.generacion);
    EXPECT_TRUE(a.sin_guardar);
}

// Column names holding "##" or "###" are listed whole in the key card: the frame draws as
// many glyphs as with names of the same length without "#".
TEST_F(CotraVistas, NombresDeColumnaConAlmohadillasEnteros) {
    AppComparador& a = crear();
    a.splash.activo = false;
    a.comparacion_en_blanco(true);
    auto vertices = [&](const std::vector<std::string>& columnas) {
        a.resultado.columnas_comparadas = columnas;
        arnes.raton_fuera();
        int n = 0;
        arnes.cuadro_en_ventana([&] {
            mostrar_panel_lateral(a, velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro));
        });
        const ImDrawData* d = arnes.datos_dibujo();
        for (int i = 0; i < d->CmdListsCount; ++i) n += d->CmdLists[i]->VtxBuffer.Size;
        return n;
    };
    EXPECT_EQ(vertices({"Ventas##2024", "Ventas##2025", "Total###x"}), vertices({"VentasXX2024", "VentasXX2025", "TotalXXXx"}));
}

// The side panel's texts in one frame, as the toolkit logs them.
std::string textos_panel(velto::ArnesImGui& arnes, AppComparador& a) {
    std::string log;
    arnes.raton_fuera();
    arnes.cuadro_en_ventana([&] {
        ImGui::LogToBuffer();
        mostrar_panel_lateral(a, velto::PaletaSuite::para_tema(velto::TemaSuite::Claro));
        log = GImGui->LogBuffer.c_str();
        ImGui::LogFinish();
    });
    return log;
}

// Opened with Base A alone (a hand-off), Comparada B is the new comparison's placeholder: the
// panel says no table is there, not its name and single column, and nothing is set against
// it, neither rows nor schema. Swapped, Base A says so; a blank comparison says it of both.
TEST_F(CotraVistas, LadoSinTablaNoMuestraElRelleno) {
    escribir_archivo(raiz / "ventas.csv", "Codigo,Monto\nA,1\nB,2\nC,3\n");
    AppComparador& a = crear(raiz / "ventas.csv");
    esperar_trabajo(a);
    a.splash.activo = false;
    ASSERT_EQ(a.proyecto.tabla_base.filas.size(), 3u) << a.mensaje_estado;
    EXPECT_TRUE(a.resultado.columnas_solo_base.empty());
    EXPECT_TRUE(a.resultado.columnas_solo_comparada.empty());
    EXPECT_TRUE(a.resultado.columnas_comparadas.empty());
    EXPECT_TRUE(a.resultado.avisos.empty());
    EXPECT_TRUE(a.resultado.filas.empty());
    std::string t = textos_panel(arnes, a);
    EXPECT_NE(t.find("ventas.csv"), std::string::npos) << t;
    EXPECT_NE(t.find("3 filas • 2 columnas"), std::string::npos) << t;
    EXPECT_NE(t.find("Sin tabla cargada"), std::string::npos) << t;
    for (const char* relleno : {"Comparada_B", "0 filas", "1 columnas", "Columna 1", "Diferencias de Esquema",
                                "Nuevas en B", "Solo en Base A"}) {
        EXPECT_EQ(t.find(relleno), std::string::npos) << relleno << "\n" << t;
    }
    a.intercambiar_tablas();
    EXPECT_TRUE(a.resultado.columnas_solo_comparada.empty());
    t = textos_panel(arnes, a);
    EXPECT_LT(t.find("Sin tabla cargada"), t.find("ventas.csv")) << t;
    EXPECT_EQ(t.find("Base_A"), std::string::npos) << t;
    EXPECT_EQ(t.find("Nuevas en B"), std::string::npos) << t;
    // A real Comparada B: the schema is compared at once.
    a.intercambiar_tablas();
    escribir_archivo(raiz / "otra.csv", "Codigo,Fecha\nA,x\n");
    a.cargar_tabla_lado(raiz / "otra.csv", false);
    esperar_trabajo(a);
    EXPECT_EQ(a.resultado.columnas_solo_base, std::vector<std::string>{"Monto"});
    EXPECT_EQ(a.resultado.columnas_solo_comparada, std::vector<std::string>{"Fecha"});
    t = textos_panel(arnes, a);
    EXPECT_EQ(t.find("Sin tabla cargada"), std::string::npos) << t;
    EXPECT_NE(t.find("Nuevas en B: Fecha"), std::string::npos) << t;
    EXPECT_NE(t.find("Solo en Base A: Monto"), std::string::npos) << t;
    // A blank comparison holds no table on either side.
    a.sin_guardar = false;
    a.comparacion_en_blanco(false);
    t = textos_panel(arnes, a);
    const std::size_t primero = t.find("Sin tabla cargada");
    ASSERT_NE(primero, std::string::npos) << t;
    EXPECT_NE(t.find("Sin tabla cargada", primero + 1), std::string::npos) << t;
    EXPECT_EQ(t.find("Columna 1"), std::string::npos) << t;
}

// A side whose file is missing names the file under "Sin tabla: no se pudo cargar.".
TEST_F(CotraVistas, ArchivoQueFaltaSeNombraEnSuLado) {
    escribir_csv(raiz / "buena.csv", 3);
    const fs::path falta = raiz / "falta.csv";
    AppComparador& a = crear(raiz / "buena.csv", falta);
    esperar_trabajo(a);
    a.splash.activo = false;
    const std::string t = textos_panel(arnes, a);
    const std::size_t aviso = t.find("Sin tabla: no se pudo cargar.");
    ASSERT_NE(aviso, std::string::npos) << t;
    EXPECT_NE(t.find("Error de entrada/salida: '" + falta.string() + "': No existe el archivo o la carpeta", aviso),
              std::string::npos)
        << t;
}

TEST_F(CotraVistas, ListaVisibleSigueAFiltroYBusqueda) {
    AppComparador& a = crear();
    a.comparacion_en_blanco(true);
    const std::size_t todas = a.filas_visibles().size();
    EXPECT_EQ(todas, a.resultado.filas.size());
    a.filtro_estado = FiltroFilas::SoloDiferencias;
    const std::size_t diferencias = a.filas_visibles().size();
    EXPECT_EQ(diferencias, a.resultado.filas.size() - a.resultado.identicas);
    a.texto_busqueda = "  00142 ";
    ASSERT_EQ(a.filas_visibles().size(), 1u);
    EXPECT_EQ(a.resultado.filas[a.filas_visibles()[0]].clave, "00142");
    // A new result is searched afresh.
    a.comparacion_en_blanco(false);
    EXPECT_TRUE(a.filas_visibles().empty());
}


// A click on a grid row selects the result row it shows, also under a filter, and a
// secondary click opens that row's menu.
TEST_F(CotraVistas, ClicEnLaRejillaSeleccionaLaFilaDelResultado) {
    AppComparador& a = crear();
    a.splash.activo = false;
    a.comparacion_en_blanco(true);
    a.filtro_estado = FiltroFilas::SoloEnComparada;
    a.fila_seleccionada.reset();
    cuadro();
    const std::vector<std::size_t> visibles = a.filas_visibles();
    ASSERT_GE(visibles.size(), 2u);
    std::optional<float> y_fila;
    for (float y = 240.0f; y < 560.0f && !y_fila; y += 6.0f) {
        arnes.clic(ImVec2(900.0f, y), [&] { a.actualizar(arnes.ventana); });
        if (a.fila_seleccionada) y_fila = y;
    }
    ASSERT_TRUE(y_fila) << "ninguna fila respondió al clic";
    EXPECT_EQ(a.fila_seleccionada, visibles[0]);
    EXPECT_NE(visibles[0], 0u);  // the first listed row is not the first result row
    arnes.clic(ImVec2(900.0f, *y_fila + 25.0f), [&] { a.actualizar(arnes.ventana); });
    EXPECT_EQ(a.fila_seleccionada, visibles[1]);
    arnes.clic(ImVec2(900.0f, *y_fila), [&] { a.actualizar(arnes.ventana); }, 1);
    EXPECT_EQ(a.fila_menu, visibles[0]);
    EXPECT_EQ(a.fila_seleccionada, visibles[1]);  // the menu alone selects nothing

    // Through the decision submenu: the second entry is "Usar Comparada (B)".
    ASSERT_EQ(GImGui->OpenPopupStack.Size, 1);
    const ImVec2 menu = GImGui->OpenPopupStack[0].Window->Pos;
    for (float y = menu.y + 4.0f; y < menu.y + 120.0f && GImGui->OpenPopupStack.Size < 2; y += 4.0f) {
        arnes.mover_raton(ImVec2(menu.x + 30.0f, y));
        cuadro();
        cuadro();
    }
    ASSERT_EQ(GImGui->OpenPopupStack.Size, 2) << "el submenú no se abrió";
    const ImGuiWindow* sub = GImGui->OpenPopupStack[1].Window;
    ASSERT_NE(sub, nullptr);
    const float alto = ImGui::GetTextLineHeightWithSpacing();
    const ImVec2 usar_b(sub->Pos.x + 30.0f, sub->Pos.y + ImGui::GetStyle().WindowPadding.y + alto * 1.5f);
    arnes.mover_raton(ImVec2(usar_b.x, sub->Pos.y + 6.0f));
    cuadro();
    arnes.clic(usar_b, [&] { a.actualizar(arnes.ventana); });
    EXPECT_EQ(a.mensaje_estado, "Conciliación de fila #" + std::to_string(visibles[0] + 1) + ": Usar Comparada (B).");
    EXPECT_EQ(a.decisiones[visibles[0]], cotra::DecisionConciliacion::UsarB);
    EXPECT_EQ(a.fila_seleccionada, visibles[0]);
    EXPECT_EQ(GImGui->OpenPopupStack.Size, 0);
}


// A double click anywhere on the top bar outside its controls, toolbar row included,
// toggles the window between maximised and normal; below the bar it does nothing.
TEST_F(CotraVistas, DobleClicEnTodaLaBarraSuperior) {
    AppComparador& a = crear();
    a.splash.activo = false;
    a.comparacion_en_blanco(true);
    cuadro();
    cuadro();
    const float alto = a.alto_barra_superior;
    ASSERT_GT(alto, 8.0f + 26.0f + 6.0f + 24.0f) << "la barra no tiene la fila de herramientas";
    const auto doble_clic = [&](ImVec2 p) {
        arnes.mover_raton(p);
        cuadro();
        arnes.boton_raton(0, true);
        cuadro();
        arnes.boton_raton(0, false);
        cuadro();
        arnes.boton_raton(0, true);
        cuadro();
        const bool maximiza = std::ranges::any_of(arnes.ventana.comandos, [](const velto::ComandoVentana& c) {
            return c.tipo == velto::ComandoVentana::Tipo::Maximizar && c.valor;
        });
        arnes.boton_raton(0, false);
        cuadro();
        return maximiza;
    };
    // The title row beside the document name, the gap over the toolbar, the toolbar row
    // right of its last button, and the bar's bottom margin.
    for (const ImVec2 p : {ImVec2(700.0f, 12.0f), ImVec2(700.0f, 8.0f + 26.0f + 3.0f), ImVec2(1000.0f, alto - 16.0f),
                           ImVec2(700.0f, alto - 3.0f)}) {
        EXPECT_TRUE(doble_clic(p)) << p.x << ", " << p.y;
    }
    EXPECT_FALSE(doble_clic(ImVec2(700.0f, alto + 6.0f)));
    // A control on the bar keeps its own clicks: the close button at the right end.
    EXPECT_FALSE(doble_clic(ImVec2(1280.0f - 12.0f - 16.0f, 8.0f + 13.0f)));
}

// The result columns: initial widths with the last taking the rest, dragged widths kept,
// none below its minimum, and the last column has no width of its own.
TEST(CotraColumnas, AnchosDeLasColumnasDeResultados) {
    struct Caso {
        const char* nombre;
        std::vector<float> usuario;  // in multiples of the unit 110
        float ancho;
        std::array<float, 6> esperado;
    };
    const std::vector<Caso> casos = {
        {"iniciales", {}, 1000.0f, {125, 150, 64, 64, 80, 503}},
        {"clave ensanchada", {0.0f, 300.0f / 110.0f}, 1000.0f, {125, 300, 64, 64, 80, 353}},
        {"bajo el mínimo", {50.0f / 110.0f, 10.0f / 110.0f, 0, 0, 1.0f / 110.0f}, 1000.0f, {110, 90, 64, 64, 65, 593}},
        {"estrecha", {}, 500.0f, {125, 150, 64, 64, 80, 220}},
        {"última sin ancho propio", {0, 0, 0, 0, 0, 5.0f}, 1000.0f, {125, 150, 64, 64, 80, 503}},
    };
    for (const Caso& c : casos) {
        velto::EstadoGrid e;
        e.anchos_usuario = c.usuario;
        const std::array<float, 6> r = anchos_columnas_resultados(e, 110.0f, c.ancho);
        for (std::size_t i = 0; i < r.size(); ++i) EXPECT_NEAR(r[i], c.esperado[i], 0.01f) << c.nombre << " " << i;
        if (e.anchos_usuario.size() >= 6) {
            EXPECT_EQ(e.anchos_usuario[5], 0.0f) << c.nombre;
        }
    }
}

// Dragging the border between "Estado" and "Clave / Fila" in the drawn window widens the
// first column; dragging it far left stops at the column's minimum.
TEST_F(CotraVistas, BordeDeEncabezadoRedimensionaLaColumna) {
    AppComparador& a = crear();
    a.splash.activo = false;
    a.comparacion_en_blanco(true);
    cuadro();
    // Find the border on the header row by the resize cursor.
    std::optional<ImVec2> borde;
    for (float y = 120.0f; y < 420.0f && !borde; y += 2.0f) {
        for (float x = 420.0f; x < 460.0f && !borde; x += 6.0f) {
            arnes.mover_raton(ImVec2(x, y));
            cuadro();
            if (ImGui::GetMouseCursor() == ImGuiMouseCursor_ResizeEW) borde = ImVec2(x, y);
        }
    }
    ASSERT_TRUE(borde) << "no se encontró el borde de la primera columna";
    const auto arrastrar = [&](float hasta) {
        arnes.mover_raton(*borde);
        cuadro();
        arnes.boton_raton(0, true);
        cuadro();
        arnes.mover_raton(ImVec2(hasta, borde->y));
        cuadro();
        arnes.boton_raton(0, false);
        cuadro();
    };
    const float x0 = borde->x;
    arrastrar(x0 + 60.0f);
    std::array<float, 6> anchos = anchos_columnas_resultados(a.estado_grid, 110.0f, 900.0f);
    EXPECT_NEAR(anchos[0], 125.0f + 60.0f, 6.0f);
    EXPECT_NEAR(anchos[1], 150.0f, 0.01f);
    // The widths stay from frame to frame.
    cuadro();
    EXPECT_NEAR(anchos_columnas_resultados(a.estado_grid, 110.0f, 900.0f)[0], anchos[0], 0.01f);
    borde = ImVec2(x0 + 60.0f, borde->y);
    arrastrar(x0 - 200.0f);
    anchos = anchos_columnas_resultados(a.estado_grid, 110.0f, 900.0f);
    EXPECT_NEAR(anchos[0], 110.0f, 0.01f);
    EXPECT_FALSE(a.fila_seleccionada && *a.fila_seleccionada != 0) << "arrastrar el borde no elige filas";
}

// Two tables as wide as files make them (65, 200 and 1,000 columns): the results, the
// detail of a row that lists every column, and the side panel drawn without reaching the
// toolkit's column limit.
TEST_F(CotraVistas, TablasMuyAnchas) {
    for (const std::size_t n : {std::size_t{65}, std::size_t{200}, std::size_t{1000}}) {
        AppComparador& a = crear();
        a.splash.activo = false;
        std::vector<std::string> nombres;
        for (std::size_t c = 0; c < n; ++c) nombres.push_back("col" + std::to_string(c));
        a.comparacion_en_blanco(false);
        a.proyecto.tabla_base = tabro::TablaDatos::con_filas_vacias("a.csv", nombres, 3, tabro::TipoColumna::Automatico, "$");
        a.proyecto.tabla_comparada = a.proyecto.tabla_base;
        a.proyecto.tabla_comparada.establecer_celda(1, n - 1, "cambio");
        a.ejecutar_comparacion();
        a.fila_seleccionada = 1;
        cuadro();
        cuadro();
        EXPECT_EQ(a.resultado.filas.size(), 3u) << n;
    }
}

}  // namespace
}  // namespace cotra_ui
