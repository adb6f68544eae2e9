// The whole frame drawn headless: every tab, the welcome screen, the smallest window,
// a result of a million rows scrolled, Ctrl+Enter, the side panel's resize handle and the
// colours of the result cells.
#include "entorno_prueba.hpp"

#include "ui/vistas.hpp"
#include "clics_prueba.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/teclas.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <set>

namespace sulko_ui {
namespace {

class Vistas : public prueba::EntornoSulko {
protected:
    AppSulko& abrir(ImVec2 pantalla = ImVec2(1280.0f, 800.0f)) {
        arnes.emplace(pantalla);
        AppSulko& a = crear();
        a.splash.activo = false;
        return a;
    }
    void cuadro() {
        arnes->cuadro([&] { app->update(arnes->ventana); });
    }
    std::optional<velto::ArnesImGui> arnes;
};

TEST_F(Vistas, CadaPestanaSeDibujaEnVentanaGrandeYMinima) {
    for (ImVec2 tam : {ImVec2(1280, 800), ImVec2(460, 260)}) {
        AppSulko& a = abrir(tam);
        cuadro();  // welcome screen
        a.cargar_ejemplo();
        prueba::esperar_trabajo(a);
        for (std::uint8_t p : {0, 1, 2, 7}) {
            a.pestana = p;
            cuadro();
            cuadro();
        }
        a.config->funciones_red_activas = true;
        a.pestana = 1;
        cuadro();
        EXPECT_FALSE(a.mostrar_bienvenida);
        app.reset();
        arnes.reset();
    }
}

TEST_F(Vistas, CtrlEnterEjecutaLaConsola) {
    AppSulko& a = abrir();
    a.nuevo_espacio();
    a.proyecto.script_sql = "CREATE TABLE atajo (a TEXT);";
    arnes->modificadores(true, false);
    arnes->pulsar_tecla(257, [&] { app->update(arnes->ventana); });
    arnes->modificadores(false, false);
    prueba::esperar_trabajo(a);
    EXPECT_TRUE(a.proyecto.tablas.contains("atajo"));
}

TEST_F(Vistas, UnResultadoDeUnMillonDeFilasSeDesplaza) {
    AppSulko& a = abrir();
    a.nuevo_espacio();
    TablaDatos t = TablaDatos::con_filas_vacias("grande", {"n", "texto"}, 0, tabro::TipoColumna::Automatico, "$");
    std::vector<std::vector<ValorCelda>> filas;
    filas.reserve(1'000'000);
    for (int i = 0; i < 1'000'000; ++i) filas.push_back({ValorCelda::numero(i), ValorCelda::texto("fila")});
    t.filas = std::move(filas);
    sulko::ResultadoScriptSql r;
    r.tabla_resultado = std::move(t);
    a.resultado = std::move(r);
    a.pestana = 0;
    arnes->mover_raton(ImVec2(700, 600));
    for (int i = 0; i < 20; ++i) {
        arnes->rueda(-50.0f);
        cuadro();
    }
    EXPECT_GT(a.vista_resultado.grid.primera_fila, 0u);
}

TEST_F(Vistas, ElBordeDelPanelLateralSeArrastraEntreSusLimites) {
    AppSulko& a = abrir();
    a.cargar_ejemplo();
    prueba::esperar_trabajo(a);
    cuadro();
    EXPECT_EQ(a.ancho_panel_lateral, 275.0f);
    auto ancho_dibujado = [] { return ImGui::FindWindowByName("##sulko_lateral")->Size.x; };
    EXPECT_EQ(ancho_dibujado(), 275.0f);

    // Press on the border, then move: the width follows the pointer and stops at the limits.
    const float y = 500.0f;
    arnes->mover_raton(ImVec2(275.0f, y));
    cuadro();
    arnes->boton_raton(0, true);
    cuadro();
    struct Paso {
        float x;
        float ancho;
    };
    for (Paso p : {Paso{335.0f, 335.0f}, Paso{900.0f, 400.0f}, Paso{20.0f, 225.0f}, Paso{300.0f, 300.0f}}) {
        arnes->mover_raton(ImVec2(p.x, y));
        cuadro();
        EXPECT_EQ(a.ancho_panel_lateral, p.ancho) << p.x;
    }
    arnes->boton_raton(0, false);
    cuadro();
    cuadro();
    EXPECT_EQ(ancho_dibujado(), 300.0f);

    // Moving the pointer without the button changes nothing; resizing the window keeps the width.
    arnes->mover_raton(ImVec2(600.0f, y));
    cuadro();
    ImGui::GetIO().DisplaySize = ImVec2(900.0f, 600.0f);
    cuadro();
    cuadro();
    EXPECT_EQ(a.ancho_panel_lateral, 300.0f);
    EXPECT_EQ(ancho_dibujado(), 300.0f);
    EXPECT_EQ(ImGui::FindWindowByName("##sulko_central")->Pos.x, 300.0f);
}

// A saved query's name holding "##" or "###" is listed whole: it draws as many glyphs as a
// name of the same length without "#".
TEST_F(Vistas, NombresConAlmohadillasSeListanEnteros) {
    AppSulko& a = abrir();
    const PaletaSulko pal = PaletaSulko::para_tema(a.config->tema);
    auto vertices = [&](std::vector<std::string> nombres) {
        a.proyecto.consultas_guardadas.clear();
        for (const std::string& n : nombres) a.proyecto.consultas_guardadas.push_back({n, "SELECT 1;", ""});
        int n = 0;
        arnes->raton_fuera();
        arnes->cuadro_en_ventana([&] {
            const int antes = ImGui::GetWindowDrawList()->VtxBuffer.Size;
            dibujar_consultas_guardadas(a, pal);
            n = ImGui::GetWindowDrawList()->VtxBuffer.Size - antes;
        });
        return n;
    };
    EXPECT_EQ(vertices({"Ventas##2024", "Ventas##2025", "Total###x"}), vertices({"VentasXX2024", "VentasXX2025", "TotalXXXx"}));
}

TEST(FilaEnvuelta, PasarALaLineaSiguienteNoEnsanchaLaTarjeta) {
    velto::ArnesImGui arnes(ImVec2(400.0f, 300.0f));
    arnes.cuadro_en_ventana([&] {
        ImGuiWindow* w = ImGui::GetCurrentWindow();
        ImGui::Button("a", ImVec2(ImGui::GetContentRegionAvail().x - 50.0f, 0.0f));
        const float y = ImGui::GetItemRectMin().y;
        seguir_en_linea(40.0f);  // fits
        ImGui::Button("b", ImVec2(40.0f, 0.0f));
        EXPECT_EQ(ImGui::GetItemRectMin().y, y);
        seguir_en_linea(40.0f);  // does not: a new line, and nothing reaches past the edge
        ImGui::Button("c", ImVec2(40.0f, 0.0f));
        EXPECT_GT(ImGui::GetItemRectMin().y, y);
        EXPECT_LE(w->DC.CursorMaxPos.x, w->ContentRegionRect.Max.x);
    });
}

TEST_F(Vistas, ElMensajeDeEstadoTienePreferenciaSobreElTextoDeLaDerecha) {
    AppSulko& a = abrir();
    a.nuevo_espacio();
    a.config->funciones_red_activas = false;
    struct Caso {
        std::string estado;
        std::string derecha;
    };
    const std::string largo(70, 'x');
    const Caso casos[] = {
        {"Listo.", "0 tabla(s) locales • Motor SQL 100% offline • Vudiv"},
        {largo, "0 tabla(s) locales"},
        {std::string(200, 'x'), ""},
    };
    arnes->cuadro([&] {
        const float ancho = ImGui::CalcTextSize(largo.c_str()).x + 200.0f;
        for (const Caso& c : casos) {
            a.mensaje_estado = c.estado;
            EXPECT_EQ(texto_derecha_estado(a, ancho), c.derecha) << c.estado.size();
        }
    });
}

// A status too long for the bar ends in an ellipsis and reads whole while the pointer is
// over it; a short one is drawn as it is, with no hover text.
TEST_F(Vistas, UnEstadoLargoSeLeeEnteroAlPasarEncima) {
    AppSulko& a = abrir();
    a.nuevo_espacio();
    for (const bool largo : {false, true}) {
        a.mensaje_estado = largo ? "Error SQL: no such table: " + std::string(300, 'x') + " (línea 1)" : "Listo.";
        cuadro();
        const ImGuiWindow* barra = velto::prueba::ventana_llamada("##sulko_estado");
        ASSERT_TRUE(barra);
        const float lineas = velto::prueba::lineas_tooltip_en(
            *arnes, ImVec2(barra->Pos.x + 40.0f, barra->Pos.y + barra->Size.y * 0.5f), [&] { cuadro(); });
        // A long one wrapped over lines: the whole message, not the bar's cut.
        if (largo) {
            EXPECT_GT(lineas, 3.0f);
        } else {
            EXPECT_EQ(lineas, 0.0f);
        }
    }
}

// Every colour the vertices of one frame use.
std::set<ImU32> colores_dibujados(const ImDrawData& d) {
    std::set<ImU32> colores;
    for (int i = 0; i < d.CmdListsCount; ++i)
        for (const ImDrawVert& v : d.CmdLists[i]->VtxBuffer) colores.insert(v.col);
    return colores;
}

TEST_F(Vistas, CadaClaseDeValorTieneSuColor) {
    AppSulko& a = abrir();
    for (velto::TemaSuite tema : {velto::TemaSuite::Oscuro, velto::TemaSuite::Claro}) {
        const PaletaSulko p = PaletaSulko::para_tema(tema);
        struct Caso {
            ValorCelda valor;
            std::optional<velto::ColorRgba> color;
            bool negrita;
        };
        const Caso casos[] = {
            {ValorCelda::numero(42.5), p.azul_claro, false},
            {ValorCelda::vacia(), p.gris, false},
            {ValorCelda::booleano(true), p.verde, true},
            {ValorCelda::booleano(false), p.ambar, true},
            {ValorCelda::texto("Norte"), std::nullopt, false},
        };
        const std::set<ImU32> especiales{p.azul_claro.u32(), p.gris.u32(), p.verde.u32(), p.ambar.u32()};
        for (const Caso& c : casos) {
            const velto::EstiloCeldaGrid e = estilo_celda_resultado(c.valor, p);
            EXPECT_EQ(e.color.has_value(), c.color.has_value());
            if (e.color && c.color) {
                EXPECT_EQ(e.color->u32(), c.color->u32());
            }
            EXPECT_EQ(e.negrita, c.negrita);

            // The grid draws the cell in that colour, and a text cell in none of them.
            TablaDatos t = TablaDatos::con_filas_vacias("r", {"valor"}, 0, tabro::TipoColumna::Automatico, "$");
            t.filas.push_back({c.valor});
            VistaTablaDatos vista;
            arnes->cuadro_en_ventana([&] {
                velto::aplicar_tema_suite(tema);
                (void)mostrar_tabla_datos(a, t, "prueba", vista, p, true);
            });
            const std::set<ImU32> colores = colores_dibujados(*arnes->datos_dibujo());
            if (c.color) {
                EXPECT_TRUE(colores.contains(c.color->u32()));
            } else {
                for (ImU32 x : especiales) EXPECT_FALSE(colores.contains(x));
            }
        }
    }
}

// The question before a credential travels unencrypted is modal: wherever the pointer goes
// outside it, the backdrop takes it, and Escape answers "Cancelar" without sending.
TEST_F(Vistas, LaPreguntaDeLaCredencialCubreLaVentana) {
    AppSulko& a = abrir();
    a.nuevo_espacio();
    a.config->funciones_red_activas = true;
    a.pestana = 1;
    a.url_api = "http://192.0.2.1:8088/api/catalogo";
    a.cabecera_nombre = "Authorization";
    a.cabecera_valor = "Bearer x";
    a.consultar_api();
    ASSERT_TRUE(a.confirmar_credencial_http);
    cuadro();
    cuadro();
    const ImGuiWindow* pregunta = velto::prueba::ventana_llamada("Enviar credencial sin cifrar");
    ASSERT_TRUE(pregunta != nullptr && pregunta->Active);
    for (float y = 10.0f; y < 800.0f; y += 130.0f) {
        for (float x = 10.0f; x < 1280.0f; x += 210.0f) {
            if (pregunta->Rect().Contains(ImVec2(x, y))) continue;
            arnes->mover_raton(ImVec2(x, y));
            cuadro();
            ASSERT_TRUE(GImGui->HoveredWindow != nullptr);
            EXPECT_STREQ(GImGui->HoveredWindow->RootWindow->Name, "##velto_pregunta_fondo") << x << "," << y;
        }
    }
    arnes->pulsar_tecla(velto::kTeclaEscape, [&] { app->update(arnes->ventana); });
    EXPECT_FALSE(a.confirmar_credencial_http);
    EXPECT_FALSE(a.receptor_http);
}

// A result as wide as a query makes it (65, 200 and 1,000 columns): drawn in the grid and
// scrolled to its last column, nothing of the toolkit's column limit.
TEST_F(Vistas, ResultadosMuyAnchos) {
    AppSulko& a = abrir();
    a.nuevo_espacio();
    a.pestana = 0;
    for (const std::size_t n : {std::size_t{65}, std::size_t{200}, std::size_t{1000}}) {
        std::vector<std::string> nombres;
        for (std::size_t c = 0; c < n; ++c) nombres.push_back("c" + std::to_string(c));
        sulko::ResultadoScriptSql r;
        r.tabla_resultado = TablaDatos::con_filas_vacias("ancha", nombres, 4, tabro::TipoColumna::Automatico, "$");
        a.resultado = std::move(r);
        cuadro();
        a.vista_resultado.grid.desplazamiento_x = 1e9;
        cuadro();
        EXPECT_GT(a.vista_resultado.grid.desplazamiento_x, 50.0 * static_cast<double>(n - 25)) << n;
    }
}

}  // namespace
}  // namespace sulko_ui
