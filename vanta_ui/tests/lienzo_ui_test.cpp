// The page canvas drawn headless: selecting and dragging cards by their header in both
// layouts, the resize handle, presentation mode, the welcome screen and the page shown past
// the last index; and the KPI figure of a card.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "entorno_prueba.hpp"
#include "ui/lienzo_pagina.hpp"
#include "velto_ui_common/arnes.hpp"

namespace vanta_ui::prueba {
namespace {

TEST(TarjetaKpi, FiguraBajoElValor) {
    using K = vanta::DatosWidget::TarjetaKpi;
    auto kpi = [](std::optional<double> meta, std::optional<float> progreso) {
        K k;
        k.texto_valor = "1.350";
        k.detalle = "Suma de Ventas";
        k.meta_objetivo = meta;
        k.progreso = progreso;
        return k;
    };
    struct Caso {
        K k;
        bool barra;
        float fraccion;
        bool cumplida;
        std::string fin;  // how the line ends
    };
    const std::vector<Caso> casos = {
        {kpi(1000.0, 1.35f), true, 1.0f, true, "(135.0%)"},
        {kpi(1000.0, 1.0f), true, 1.0f, true, "(100.0%)"},
        {kpi(1000.0, 0.5f), true, 0.5f, false, "(50.0%)"},
        {kpi(1000.0, -0.2f), true, 0.0f, false, "(-20.0%)"},
        {kpi(std::nullopt, 0.7f), false, 0.0f, false, "Suma de Ventas"},
        {kpi(1000.0, std::nullopt), false, 0.0f, false, "Suma de Ventas"},
    };
    for (const Caso& c : casos) {
        const FiguraKpi f = figura_kpi(c.k);
        EXPECT_EQ(f.barra, c.barra) << c.fin;
        EXPECT_FLOAT_EQ(f.fraccion, c.fraccion) << c.fin;
        EXPECT_EQ(f.meta_cumplida, c.cumplida) << c.fin;
        EXPECT_TRUE(f.linea.ends_with(c.fin)) << f.linea;
        if (c.barra) {
            EXPECT_TRUE(f.linea.starts_with("Meta: ")) << f.linea;
        }
    }
}

// A KPI's value shows whole in a card one column wide ("1,215,505,061" read "1,215,505,06"):
// it keeps 30 px where it fits and shrinks where it does not, down to 15 px.
TEST(TarjetaKpi, ValorEnteroEnLaTarjeta) {
    velto::ArnesImGui arnes;
    const auto ancho_a = [](std::string_view v, float tam) {
        return velto::medir_texto(v, tam, velto::EstiloFuente::Negrita).x;
    };
    arnes.cuadro([&] {
        EXPECT_EQ(tam_valor_kpi("1,350", 196.0f), 30.0f);
        for (const float ancho : {196.0f, 150.0f, 120.0f}) {
            const float tam = tam_valor_kpi("1,215,505,061", ancho);
            EXPECT_LT(tam, 30.0f) << ancho;
            EXPECT_GE(tam, 15.0f) << ancho;
            EXPECT_LE(ancho_a("1,215,505,061", tam), ancho) << ancho;
            // The largest size that fits, to the half pixel.
            EXPECT_GT(ancho_a("1,215,505,061", tam + 1.0f), ancho) << ancho;
        }
        EXPECT_EQ(tam_valor_kpi("1,000,000,000,000,000,000.00", 60.0f), 15.0f);
        EXPECT_EQ(tam_valor_kpi("", 0.0f), 30.0f);
    });
}

// The line under a KPI's value ("Promedio sobre 240 registros (Unidades)") ends in "…" in a
// narrow card and shows whole under the pointer; in a wide one nothing pops up.
TEST(TarjetaKpi, LineaBajoElValorCortadaYEnteraAlPasar) {
    vanta::DatosWidget::TarjetaKpi k;
    k.texto_valor = "101.71";
    k.detalle = "Promedio sobre 240 registros (Unidades vendidas en el periodo)";
    const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
    for (const auto& [ancho, ayuda] : {std::pair{180.0f, true}, std::pair{900.0f, false}}) {
        velto::ArnesImGui arnes(ImVec2(1000, 300));
        auto ui = [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(ancho, 120));
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
            ImGui::Begin("kpi", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::PopStyleVar();
            cuerpo_kpi(k, velto::rgb(0x3898EC), paleta.verde, paleta, ancho);
            ImGui::End();
        };
        // The detail line, under the 30-point value.
        arnes.mover_raton(ImVec2(20, 44));
        arnes.cuadro(ui);
        arnes.cuadro(ui);
        const ImGuiWindow* t = ImGui::FindWindowByName("##Tooltip_00");
        EXPECT_EQ(t != nullptr && t->Active, ayuda) << ancho;
    }
}

TEST(TarjetaKpi, SubtituloEnBlancoNoOcupa) {
    EXPECT_FALSE(subtitulo_visible(""));
    EXPECT_FALSE(subtitulo_visible("   \t "));
    EXPECT_TRUE(subtitulo_visible("  con espacios"));
}

class VantaLienzoUi : public EntornoVanta {
protected:
    // A loaded table and one page of three cards "a", "b", "c" in `modo`.
    AppTablero& con_pagina(vanta::ModoLienzo modo) {
        AppTablero& a = crear();
        a.splash.activo = false;
        a.tabla_efectiva = tabla_demo();
        vanta::PaginaDashboard p;
        p.modo_lienzo = modo;
        for (const char* id : {"a", "b", "c"}) {
            vanta::WidgetDashboard w;
            w.id = id;
            w.titulo = std::string("Tarjeta ") + id;
            w.pos_x = 40.0f + 360.0f * static_cast<float>(p.widgets.size());
            w.pos_y = 40.0f;
            p.widgets.push_back(w);
        }
        a.dashboard.paginas = {p};
        a.dashboard.pagina_activa = 0;
        a.widget_seleccionado = "a";
        a.cambios_sin_guardar = false;
        return a;
    }
    void cuadro() {
        arnes.cuadro_en_ventana([&] { app->aplicar_solicitudes_lienzo(mostrar_lienzo_pagina(*app, paleta)); });
    }
    ImGuiWindow* ventana(std::string_view nombre) {
        for (ImGuiWindow* w : arnes.contexto()->Windows)
            if (std::string_view(w->Name).find(nombre) != std::string_view::npos && w->WasActive) return w;
        return nullptr;
    }
    // The origin of the child area the cards are laid out in.
    ImVec2 origen(std::string_view nombre) {
        ImGuiWindow* w = ventana(nombre);
        EXPECT_NE(w, nullptr) << nombre;
        return w ? w->DC.CursorStartPos : ImVec2();
    }
    // Presses at `desde`, moves by `d` over two frames, releases.
    void arrastrar(ImVec2 desde, ImVec2 d) {
        arnes.mover_raton(desde);
        cuadro();
        arnes.boton_raton(0, true);
        cuadro();
        arnes.mover_raton(ImVec2(desde.x + d.x * 0.5f, desde.y + d.y * 0.5f));
        cuadro();
        arnes.mover_raton(ImVec2(desde.x + d.x, desde.y + d.y));
        cuadro();
        arnes.boton_raton(0, false);
        cuadro();
        cuadro();
    }
    void clic(ImVec2 pos, int boton = 0) {
        arnes.mover_raton(pos);
        arnes.boton_raton(boton, true);
        cuadro();
        arnes.boton_raton(boton, false);
        cuadro();
    }
    // Opens the context menu at `pos` and walks down it: the heights of the entries that
    // answer the pointer, top to bottom.
    std::vector<float> entradas_menu(ImVec2 pos) {
        clic(pos, 1);
        cuadro();
        std::vector<float> ys;
        const ImVector<ImGuiPopupData>& abiertos = arnes.contexto()->OpenPopupStack;
        if (abiertos.empty() || !abiertos[0].Window) return ys;
        const ImVec2 p = abiertos[0].Window->Pos, t = abiertos[0].Window->Size;
        ImGuiID anterior = 0;
        for (float y = p.y + 2.0f; y < p.y + t.y; y += 3.0f) {
            arnes.mover_raton(ImVec2(p.x + 30.0f, y));
            cuadro();
            const ImGuiID id = arnes.contexto()->HoveredId;
            if (id != 0 && id != anterior) ys.push_back(y);
            anterior = id;
        }
        return ys;
    }
    void clic_en_menu(float y) { clic(ImVec2(arnes.contexto()->OpenPopupStack[0].Window->Pos.x + 30.0f, y + 2.0f)); }
    const vanta::WidgetDashboard& w(std::size_t i) { return app->dashboard.paginas[0].widgets[i]; }

    velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
    velto::ArnesImGui arnes{ImVec2(1280.0f, 800.0f)};
};

TEST_F(VantaLienzoUi, CuadriculaSeleccionaSinMover) {
    con_pagina(vanta::ModoLienzo::Cuadricula);
    cuadro();
    cuadro();
    const ImVec2 o = origen("vanta_lienzo_cuadricula");
    const MedidasCuadricula m = medidas_cuadricula(ventana("vanta_lienzo_cuadricula")->ContentRegionRect.GetWidth(), 3);
    // The header of the second card, dragged: it is selected, nothing moves.
    arrastrar(ImVec2(o.x + m.ancho_columna + kEspacioCuadricula + 30.0f, o.y + 20.0f), ImVec2(60.0f, 30.0f));
    EXPECT_EQ(app->widget_seleccionado, "b");
    EXPECT_EQ(w(1).pos_x, 400.0f);
    EXPECT_EQ(w(1).pos_y, 40.0f);
    EXPECT_FALSE(app->cambios_sin_guardar);
}

// A page of 300 cards: a frame lays out and draws the cards in view only, and the others
// once scrolled to, in either layout.
TEST_F(VantaLienzoUi, SoloLasTarjetasALaVista) {
    for (const vanta::ModoLienzo modo : {vanta::ModoLienzo::Cuadricula, vanta::ModoLienzo::Libre}) {
        AppTablero& a = crear();
        a.splash.activo = false;
        a.tabla_efectiva = tabla_demo();
        vanta::PaginaDashboard p;
        for (int i = 0; i < 300; ++i) {
            vanta::WidgetDashboard w;
            w.id = "t" + std::to_string(i);
            p.widgets.push_back(w);
        }
        p.reacomodar_lienzo_libre(720.0f);
        p.modo_lienzo = modo;
        a.dashboard.paginas = {p};
        a.dashboard.pagina_activa = 0;
        std::vector<std::string> dibujadas;
        const auto cuadro_anotado = [&] {
            arnes.cuadro_en_ventana([&] {
                SolicitudesLienzo s = mostrar_lienzo_pagina(a, paleta);
                dibujadas.clear();
                for (const auto& [id, r] : s.tarjetas) dibujadas.push_back(id);
                a.aplicar_solicitudes_lienzo(std::move(s));
            });
        };
        const auto dibujada = [&](std::string_view id) { return std::ranges::find(dibujadas, id) != dibujadas.end(); };
        const char* nombre = modo == vanta::ModoLienzo::Libre ? "vanta_lienzo_libre" : "vanta_lienzo_cuadricula";
        cuadro_anotado();
        cuadro_anotado();
        EXPECT_TRUE(dibujada("t0")) << nombre;
        EXPECT_FALSE(dibujada("t299")) << nombre;
        EXPECT_LT(dibujadas.size(), 40u) << nombre;
        ImGuiWindow* lienzo = ventana(nombre);
        ASSERT_NE(lienzo, nullptr) << nombre;
        ImGui::SetScrollY(lienzo, lienzo->ScrollMax.y);
        cuadro_anotado();
        cuadro_anotado();
        EXPECT_TRUE(dibujada("t299")) << nombre;
        EXPECT_FALSE(dibujada("t0")) << nombre;
        EXPECT_LT(dibujadas.size(), 40u) << nombre;
    }
}

// "+ KPI" on a page of 50,000 cards puts the card below the lowest one, millions of points
// down: the view goes there in either layout, and the card is drawn within it. On a small
// page, where the new card already shows, the view stays where it was.
TEST_F(VantaLienzoUi, TarjetaNuevaALaVista) {
    for (const vanta::ModoLienzo modo : {vanta::ModoLienzo::Libre, vanta::ModoLienzo::Cuadricula}) {
        AppTablero& a = crear();
        a.splash.activo = false;
        a.tabla_efectiva = tabla_demo();
        vanta::PaginaDashboard p;
        p.widgets.resize(50000);
        for (std::size_t i = 0; i < p.widgets.size(); ++i) p.widgets[i].id = "t" + std::to_string(i);
        p.reacomodar_lienzo_libre(720.0f);
        p.modo_lienzo = modo;
        a.dashboard.paginas = {p};
        a.dashboard.pagina_activa = 0;
        a.dashboard.siguiente_secuencia = 1;
        std::vector<std::string> dibujadas;
        const auto cuadro_anotado = [&] {
            arnes.cuadro_en_ventana([&] {
                SolicitudesLienzo s = mostrar_lienzo_pagina(a, paleta);
                dibujadas.clear();
                for (const auto& [id, r] : s.tarjetas) dibujadas.push_back(id);
                a.aplicar_solicitudes_lienzo(std::move(s));
            });
        };
        const char* nombre = modo == vanta::ModoLienzo::Libre ? "vanta_lienzo_libre" : "vanta_lienzo_cuadricula";
        SCOPED_TRACE(nombre);
        cuadro_anotado();
        cuadro_anotado();
        a.agregar_widget(PlantillaWidget::Kpi);
        const vanta::WidgetDashboard nueva = a.dashboard.paginas[0].widgets.back();
        EXPECT_GT(nueva.pos_y, 1e6f);
        cuadro_anotado();
        cuadro_anotado();
        EXPECT_NE(std::ranges::find(dibujadas, nueva.id), dibujadas.end());
        EXPECT_FALSE(a.widget_por_mostrar);
        // The card lies whole inside the canvas's view.
        ImGuiWindow* lienzo = ventana(nombre);
        ASSERT_NE(lienzo, nullptr);
        EXPECT_GT(lienzo->Scroll.y, 1e6f);
        if (modo == vanta::ModoLienzo::Libre) {
            const float arriba = lienzo->Pos.y - lienzo->Scroll.y + lienzo->WindowPadding.y + nueva.pos_y;
            EXPECT_GE(arriba, lienzo->InnerClipRect.Min.y);
            EXPECT_LE(arriba + nueva.altura_px, lienzo->InnerClipRect.Max.y);
        }
        // The view stays where the user left it from then on.
        const float vista = lienzo->Scroll.y;
        ImGui::SetScrollY(lienzo, vista - 5000.0f);
        cuadro_anotado();
        cuadro_anotado();
        EXPECT_FLOAT_EQ(lienzo->Scroll.y, vista - 5000.0f);
    }
    AppTablero& a = con_pagina(vanta::ModoLienzo::Libre);
    cuadro();
    cuadro();
    const ImVec2 antes = ventana("vanta_lienzo_libre")->Scroll;
    a.agregar_widget(PlantillaWidget::Kpi);
    cuadro();
    cuadro();
    EXPECT_EQ(ventana("vanta_lienzo_libre")->Scroll.x, antes.x);
    EXPECT_EQ(ventana("vanta_lienzo_libre")->Scroll.y, antes.y);
    EXPECT_FALSE(a.widget_por_mostrar);
}

TEST_F(VantaLienzoUi, LibreArrastraYRedimensiona) {
    AppTablero& a = con_pagina(vanta::ModoLienzo::Libre);
    a.dashboard.paginas[0].ajustar_a_rejilla = false;
    cuadro();
    cuadro();
    const ImVec2 o = origen("vanta_lienzo_libre");
    arrastrar(ImVec2(o.x + 400.0f + 30.0f, o.y + 40.0f + 22.0f), ImVec2(50.0f, 20.0f));
    EXPECT_EQ(a.widget_seleccionado, "b");
    EXPECT_EQ(w(1).pos_x, 450.0f);
    EXPECT_EQ(w(1).pos_y, 60.0f);
    EXPECT_TRUE(a.cambios_sin_guardar);
    // The corner handle of the first card: 16 in from its bottom-right corner.
    const ImVec2 esquina(o.x + 40.0f + 320.0f - 9.0f, o.y + 40.0f + 135.0f - 9.0f);
    arrastrar(esquina, ImVec2(40.0f, 20.0f));
    EXPECT_EQ(a.widget_seleccionado, "a");
    EXPECT_EQ(w(0).ancho_libre_px, 360.0f);
    EXPECT_EQ(w(0).altura_px, 155.0f);
}

// A card dragged by its header while the canvas scrolls it out of view, and one dragged past
// the view's top edge: the drag goes on out of sight and moves the card by the whole way.
TEST_F(VantaLienzoUi, LibreArrastraFueraDeLaVista) {
    AppTablero& a = con_pagina(vanta::ModoLienzo::Libre);
    a.dashboard.paginas[0].ajustar_a_rejilla = false;
    vanta::WidgetDashboard lejos;
    lejos.id = "d";
    lejos.pos_x = 40.0f;
    lejos.pos_y = 4000.0f;
    a.dashboard.paginas[0].widgets.push_back(lejos);
    cuadro();
    cuadro();
    ImGuiWindow* lienzo = ventana("vanta_lienzo_libre");
    ASSERT_NE(lienzo, nullptr);
    const ImVec2 o = origen("vanta_lienzo_libre");
    const ImVec2 cabecera(o.x + 400.0f + 30.0f, o.y + 40.0f + 22.0f);
    arnes.mover_raton(cabecera);
    cuadro();
    arnes.boton_raton(0, true);
    cuadro();
    arnes.mover_raton(ImVec2(cabecera.x + 20.0f, cabecera.y));
    cuadro();
    const ImGuiID cabecera_activa = arnes.contexto()->ActiveId;
    ASSERT_NE(cabecera_activa, 0u);
    // The canvas scrolled two screens down: the card is out of view.
    ImGui::SetScrollY(lienzo, 1600.0f);
    cuadro();
    cuadro();
    arnes.mover_raton(ImVec2(cabecera.x + 50.0f, cabecera.y + 30.0f));
    cuadro();
    EXPECT_EQ(arnes.contexto()->ActiveId, cabecera_activa);
    arnes.boton_raton(0, false);
    cuadro();
    cuadro();
    EXPECT_EQ(w(1).pos_x, 450.0f);
    EXPECT_EQ(w(1).pos_y, 70.0f);
    EXPECT_TRUE(a.tarjetas_en_uso_lienzo.empty());

    // The far card at the top of the view, dragged up past its edge and partly back: out of
    // sight all the while, it ends where the pointer took it.
    ImGui::SetScrollY(lienzo, 3950.0f);
    cuadro();
    cuadro();
    const ImVec2 lejana(o.x + 60.0f, o.y + 4000.0f - lienzo->Scroll.y + 22.0f);
    arnes.mover_raton(lejana);
    cuadro();
    arnes.boton_raton(0, true);
    cuadro();
    for (const float dy : {-200.0f, -400.0f, -200.0f}) {
        arnes.mover_raton(ImVec2(lejana.x, lejana.y + dy));
        cuadro();
    }
    arnes.boton_raton(0, false);
    cuadro();
    EXPECT_EQ(w(3).pos_y, 3800.0f);
}

TEST_F(VantaLienzoUi, LibreConAjusteAlSoltar) {
    AppTablero& a = con_pagina(vanta::ModoLienzo::Libre);
    a.dashboard.paginas[0].tamano_rejilla = 3;  // counts as 5
    cuadro();
    cuadro();
    const ImVec2 o = origen("vanta_lienzo_libre");
    arrastrar(ImVec2(o.x + 60.0f, o.y + 62.0f), ImVec2(-28.0f, 0.0f));  // released at x 12
    EXPECT_EQ(w(0).pos_x, 10.0f);
    EXPECT_EQ(w(0).pos_y, 40.0f);
}

TEST_F(VantaLienzoUi, PresentacionSinSeleccionMenuNiAsa) {
    AppTablero& a = con_pagina(vanta::ModoLienzo::Libre);
    a.modo_presentacion = true;
    cuadro();
    cuadro();
    const ImVec2 o = origen("vanta_lienzo_libre");
    arrastrar(ImVec2(o.x + 430.0f, o.y + 62.0f), ImVec2(50.0f, 20.0f));
    EXPECT_EQ(a.widget_seleccionado, "a");
    EXPECT_EQ(w(1).pos_x, 400.0f);
    const ImVec2 esquina(o.x + 40.0f + 320.0f - 9.0f, o.y + 40.0f + 135.0f - 9.0f);
    arrastrar(esquina, ImVec2(40.0f, 20.0f));
    EXPECT_EQ(w(0).ancho_libre_px, 320.0f);
    clic(ImVec2(o.x + 430.0f, o.y + 80.0f), 1);
    cuadro();
    EXPECT_EQ(ImGui::GetTopMostPopupModal(), nullptr);
    EXPECT_TRUE(arnes.contexto()->OpenPopupStack.empty());
    EXPECT_FALSE(a.cambios_sin_guardar);
}

TEST_F(VantaLienzoUi, RejillaEnPresentacionSoloSiElEstiloLaPide) {
    AppTablero& a = con_pagina(vanta::ModoLienzo::Libre);
    auto vertices = [&] {
        cuadro();
        cuadro();
        ImGuiWindow* w = ventana("vanta_lienzo_libre");
        return w ? w->DrawList->VtxBuffer.Size : -1;
    };
    const int edicion = vertices();
    a.modo_presentacion = true;
    const int sin_rejilla = vertices();
    a.dashboard.estilo.mostrar_rejilla_fondo = true;
    const int con_rejilla = vertices();
    // The lines are most of what the edit canvas draws beyond the cards; the handles are few.
    EXPECT_GT(con_rejilla, sin_rejilla + 200);
    EXPECT_GT(edicion, sin_rejilla + 200);
}

TEST_F(VantaLienzoUi, PestanasDePaginaEnPresentacion) {
    AppTablero& a = con_pagina(vanta::ModoLienzo::Cuadricula);
    vanta::PaginaDashboard segunda;
    segunda.nombre = "Segunda";
    segunda.widgets.push_back(a.dashboard.paginas[0].widgets[2]);
    a.dashboard.paginas.push_back(segunda);
    a.modo_presentacion = true;
    a.renombrando_pagina = true;
    cuadro();
    cuadro();
    const ImVec2 o = origen("##arnes");
    const float y = o.y + velto::marco_tarjeta(paleta).margen_interior + 14.0f;
    // Along the header row the first two things that answer the pointer are the page tabs.
    std::vector<std::pair<ImGuiID, float>> vistos;
    for (float x = o.x; x < 1270.0f && vistos.size() < 2; x += 4.0f) {
        arnes.mover_raton(ImVec2(x, y));
        cuadro();
        const ImGuiID id = arnes.contexto()->HoveredId;
        if (id != 0 && (vistos.empty() || vistos.back().first != id)) vistos.emplace_back(id, x);
    }
    ASSERT_EQ(vistos.size(), 2u);
    clic(ImVec2(vistos[1].second + 2.0f, y));
    EXPECT_EQ(a.dashboard.pagina_activa, 1u);
    EXPECT_EQ(a.widget_seleccionado, "c");
    EXPECT_FALSE(a.renombrando_pagina);
    EXPECT_TRUE(a.recalcular);
}

TEST_F(VantaLienzoUi, MenuDeTarjetaYDeLienzoEnEdicion) {
    AppTablero& a = con_pagina(vanta::ModoLienzo::Libre);
    cuadro();
    cuadro();
    const ImVec2 o = origen("vanta_lienzo_libre");
    arnes.mover_raton(ImVec2(o.x + 430.0f, o.y + 80.0f));
    cuadro();
    arnes.boton_raton(1, true);
    cuadro();
    arnes.boton_raton(1, false);
    cuadro();
    // Over a card only the card's menu opens, not the canvas's beneath it.
    EXPECT_EQ(arnes.contexto()->OpenPopupStack.size(), 1u);
    const ImVector<ImGuiPopupData>& abiertos = arnes.contexto()->OpenPopupStack;
    const ImGuiID menu_tarjeta = abiertos.empty() ? 0 : abiertos[0].PopupId;
    clic(ImVec2(o.x + 900.0f, o.y + 500.0f));  // outside closes it
    cuadro();
    ASSERT_TRUE(arnes.contexto()->OpenPopupStack.empty());
    arnes.mover_raton(ImVec2(o.x + 600.0f, o.y + 400.0f));
    cuadro();
    arnes.boton_raton(1, true);
    cuadro();
    arnes.boton_raton(1, false);
    cuadro();
    ASSERT_EQ(arnes.contexto()->OpenPopupStack.size(), 1u);
    EXPECT_NE(arnes.contexto()->OpenPopupStack[0].PopupId, menu_tarjeta);
    EXPECT_FALSE(a.cambios_sin_guardar);
}

// The card menu's entries, found by walking down the open menu: "Duplicar widget" is the
// second that answers the pointer, "Eliminar widget" the last.
TEST_F(VantaLienzoUi, DuplicarYEliminarDesdeElMenuDeTarjeta) {
    AppTablero& a = con_pagina(vanta::ModoLienzo::Libre);
    cuadro();
    cuadro();
    const ImVec2 o = origen("vanta_lienzo_libre");
    auto entradas = [&] { return entradas_menu(ImVec2(o.x + 430.0f, o.y + 80.0f)); };
    std::vector<float> ys = entradas();
    ASSERT_EQ(ys.size(), 6u);  // edit, duplicate, before, after, width submenu, delete
    clic_en_menu(ys[1]);
    const auto& ws = a.dashboard.paginas[0].widgets;
    ASSERT_EQ(ws.size(), 4u);
    EXPECT_EQ(ws[3].titulo, "Tarjeta b (copia)");
    EXPECT_EQ(ws[3].pos_x, 424.0f);
    EXPECT_EQ(a.widget_seleccionado, ws[3].id);
    EXPECT_TRUE(arnes.contexto()->OpenPopupStack.empty());

    // The copy lies over "b" where the menu opens now; deleting it leaves "a", "b", "c".
    ys = entradas();
    ASSERT_EQ(ys.size(), 6u);
    clic_en_menu(ys[5]);
    ASSERT_EQ(ws.size(), 3u);
    EXPECT_EQ(ws[2].id, "c");
    EXPECT_EQ(a.widget_seleccionado, "a");
}

TEST_F(VantaLienzoUi, MenuDelLienzoCambiaACuadricula) {
    AppTablero& a = con_pagina(vanta::ModoLienzo::Libre);
    cuadro();
    cuadro();
    const ImVec2 o = origen("vanta_lienzo_libre");
    const std::vector<float> ys = entradas_menu(ImVec2(o.x + 600.0f, o.y + 400.0f));
    ASSERT_EQ(ys.size(), 4u);  // add submenu, data plan, wizard, layout switch
    clic_en_menu(ys[3]);
    EXPECT_EQ(a.dashboard.paginas[0].modo_lienzo, vanta::ModoLienzo::Cuadricula);
    EXPECT_EQ(w(1).pos_x, 400.0f);
    EXPECT_TRUE(a.cambios_sin_guardar);
}

TEST_F(VantaLienzoUi, BienvenidaSinTablaYUltimaPaginaPasadoElFinal) {
    AppTablero& a = con_pagina(vanta::ModoLienzo::Cuadricula);
    a.tabla_efectiva.reset();
    cuadro();
    EXPECT_EQ(ventana("vanta_lienzo_cuadricula"), nullptr);

    a.tabla_efectiva = tabla_demo();
    vanta::PaginaDashboard segunda = a.dashboard.paginas[0];
    segunda.modo_lienzo = vanta::ModoLienzo::Libre;
    a.dashboard.paginas.push_back(segunda);
    a.dashboard.pagina_activa = 9;
    cuadro();
    cuadro();
    EXPECT_NE(ventana("vanta_lienzo_libre"), nullptr);

    // An empty page and no page at all: no canvas, nothing changed.
    a.dashboard.paginas[1].widgets.clear();
    cuadro();
    cuadro();
    EXPECT_EQ(ventana("vanta_lienzo_libre"), nullptr);
    a.dashboard.paginas.clear();
    cuadro();
    cuadro();
    EXPECT_EQ(ventana("vanta_lienzo_"), nullptr);
    EXPECT_FALSE(a.cambios_sin_guardar);
}

}  // namespace
}  // namespace vanta_ui::prueba
