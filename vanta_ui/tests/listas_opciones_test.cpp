// The drop-downs' option lists clicked headless: what each choice writes and when the
// changed flag is set; and the floating windows: the sheet picker (the choice replaces the
// dashboard, closing loads nothing) and the shortcuts window.
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "ui/listas_opciones.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/arnes.hpp"

namespace vanta_ui::prueba {
namespace {

using velto::prueba::Clicador;
using velto::prueba::id_en;
using velto::prueba::Tramo;
using velto::prueba::ventana_llamada;

// A list drawn alone in a small window; options are clicked by their position in the list.
class ListaSuelta {
public:
    explicit ListaSuelta(std::function<void()> contenido) : contenido_(std::move(contenido)) {}
    void elegir(int indice, const char* etiqueta = "##op") {
        clicador_.cuadro();
        ASSERT_TRUE(clicador_.pulsar("Lista", id_en(ventana_llamada("Lista"), etiqueta, {Tramo(indice)})));
    }
    void elegir_primera(const char* etiqueta) {
        clicador_.cuadro();
        ASSERT_TRUE(clicador_.pulsar("Lista", id_en(ventana_llamada("Lista"), etiqueta)));
    }
    bool hay(int indice, const char* etiqueta) {
        clicador_.cuadro();
        return clicador_.buscar("Lista", id_en(ventana_llamada("Lista"), etiqueta, {Tramo(indice)})).has_value();
    }

private:
    void dibujar() {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(220.0f, 200.0f));
        ImGui::Begin("Lista", nullptr, ImGuiWindowFlags_NoDecoration);
        contenido_();
        ImGui::End();
    }
    std::function<void()> contenido_;
    velto::ArnesImGui arnes_{ImVec2(240.0f, 220.0f)};
    Clicador clicador_{arnes_, [this] { dibujar(); },
                       velto::prueba::Barrido{.x0 = 20.0f, .y0 = 4.0f, .paso_x = 200.0f, .paso_y = 5.0f}};
};

TEST(ListasOpciones, EnumeracionesMarcanCambioAunConLaActual) {
    vanta::AgregacionKpi agr = vanta::AgregacionKpi::Suma;
    vanta::FormatoValorKpi fmt = vanta::FormatoValorKpi::Entero;
    vanta::GranularidadTiempo gran = vanta::GranularidadTiempo::Mes;
    bool cambiado = false;
    {
        ListaSuelta l([&] { lista_agregacion_kpi(agr, cambiado); });
        l.elegir(1);  // "Suma", already current
        EXPECT_TRUE(cambiado);
        EXPECT_EQ(agr, vanta::AgregacionKpi::Suma);
        l.elegir(6);
        EXPECT_EQ(agr, vanta::AgregacionKpi::Unicos);
    }
    cambiado = false;
    {
        ListaSuelta l([&] { lista_formato_kpi(fmt, cambiado); });
        l.elegir(1);
        EXPECT_TRUE(cambiado);
        EXPECT_EQ(fmt, vanta::FormatoValorKpi::Numero);
    }
    cambiado = false;
    {
        ListaSuelta l([&] { lista_granularidad(gran, cambiado); });
        l.elegir(2);
        EXPECT_TRUE(cambiado);
        EXPECT_EQ(gran, vanta::GranularidadTiempo::Mes);
    }
    EXPECT_EQ(etiqueta_opcion(kOpcionesAgregacionKpi, vanta::AgregacionKpi::Unicos), "Valores únicos");
    EXPECT_EQ(etiqueta_opcion(kOpcionesFormatoKpi, vanta::FormatoValorKpi::Numero), "Número (2 dec.)");
    EXPECT_EQ(etiqueta_opcion(kOpcionesGranularidad, vanta::GranularidadTiempo::Anio), "Año");
}

// The KPI window: "Conteo" to "Suma" without a value column takes the default one; back to
// "Conteo" keeps it; a column already chosen stays; without a default nothing is picked.
TEST(ListasOpciones, AgregacionConColumnaDeValor) {
    struct Caso {
        const char* que;
        std::optional<std::string> columna;
        std::optional<std::string> defecto;
        std::vector<int> elecciones;
        std::optional<std::string> queda;
        vanta::AgregacionCruce agregacion;
    };
    const std::vector<Caso> casos = {
        {"Suma picks the default", std::nullopt, "Venta", {1}, "Venta", vanta::AgregacionCruce::Suma},
        {"back to Conteo keeps it", std::nullopt, "Venta", {1, 0}, "Venta", vanta::AgregacionCruce::Conteo},
        {"an empty text counts as none", "", "Venta", {3}, "Venta", vanta::AgregacionCruce::Minimo},
        {"Conteo picks nothing", std::nullopt, "Venta", {0}, std::nullopt, vanta::AgregacionCruce::Conteo},
        {"a chosen column stays", "Costo", "Venta", {2}, "Costo", vanta::AgregacionCruce::Promedio},
        {"no default", std::nullopt, std::nullopt, {4}, std::nullopt, vanta::AgregacionCruce::Maximo},
    };
    for (const Caso& c : casos) {
        vanta::AgregacionCruce agr = vanta::AgregacionCruce::Conteo;
        std::optional<std::string> columna = c.columna;
        bool cambiado = false;
        ListaSuelta l([&] { lista_agregacion_con_valor(agr, columna, c.defecto, cambiado); });
        for (const int i : c.elecciones) l.elegir(i);
        EXPECT_TRUE(cambiado) << c.que;
        EXPECT_EQ(agr, c.agregacion) << c.que;
        EXPECT_EQ(columna, c.queda) << c.que;
    }
}

TEST(ListasOpciones, ColumnasYHojas) {
    const std::vector<std::string> columnas = {"Zona", "Venta"};
    std::optional<std::string> opcional = "Venta";
    bool cambiado = false;
    {
        ListaSuelta l([&] { lista_columna_opcional("(ninguna)", columnas, opcional, cambiado); });
        l.elegir_primera("##sin_columna");
        EXPECT_FALSE(opcional);
        EXPECT_TRUE(cambiado);
        l.elegir(0, "##nombre");
        EXPECT_EQ(opcional, "Zona");
    }
    {
        // An empty column list offers only the no-column option.
        const std::vector<std::string> ninguna;
        ListaSuelta l([&] { lista_columna_opcional("(ninguna)", ninguna, opcional, cambiado); });
        EXPECT_FALSE(l.hay(0, "##nombre"));
    }
    // The loaded sheet chosen again still asks for it.
    const std::vector<std::string> hojas = {"Ventas", "Costos"};
    std::optional<std::string> pedida;
    {
        ListaSuelta l([&] { lista_hojas(hojas, std::string("Ventas"), pedida); });
        l.elegir(0, "##nombre");
        EXPECT_EQ(pedida, "Ventas");
    }
    // The new slicer's column: the current name changes nothing, another one is taken.
    std::string columna = "Zona";
    std::vector<bool> respuestas;
    {
        ListaSuelta l([&] {
            if (lista_columna_nuevo_slicer(columnas, columna)) respuestas.push_back(true);
        });
        l.elegir(0, "##nombre");
        EXPECT_TRUE(respuestas.empty());
        l.elegir(1, "##nombre");
        EXPECT_EQ(columna, "Venta");
        EXPECT_EQ(respuestas.size(), 1u);
    }
}

// The floating windows of a whole frame.
class VantaVentanas : public EntornoVanta {
protected:
    void dibujar() { app->actualizar(arnes.ventana); }
    AppTablero& lista() {
        AppTablero& a = crear();
        a.splash.activo = false;
        arnes.cuadro([this] { dibujar(); });
        return a;
    }
    velto::ArnesImGui arnes{ImVec2(1280.0f, 800.0f)};
    Clicador clicador{arnes, [this] { dibujar(); }};
};

TEST_F(VantaVentanas, SelectorDeHojas) {
    AppTablero& a = lista();
    a.cargar_dataset_demo();
    const fs::path libro = fs::path(VELTO_SOURCE_DIR) / "tabro_core/tests/data/libros/libreoffice.xlsx";
    auto abrir_selector = [&] {
        a.hojas_excel = {"Hoja1", "Segunda", "Vacía"};
        a.libro_pendiente = libro;
        a.mostrar_selector_hojas = true;
        clicador.cuadro();
    };
    // Closed by its close button: nothing loads, the pending workbook is forgotten, the
    // sheet names stay for the top bar's combo.
    abrir_selector();
    ImGuiWindow* w = ventana_llamada("Seleccionar hoja de Excel");
    ASSERT_TRUE(w);
    ASSERT_TRUE(clicador.pulsar("Seleccionar hoja de Excel", w->GetID("#CLOSE")));
    EXPECT_FALSE(a.mostrar_selector_hojas);
    EXPECT_FALSE(a.libro_pendiente);
    EXPECT_FALSE(a.trabajo);
    EXPECT_EQ(a.hojas_excel.size(), 3u);

    // A sheet chosen: loaded with the keep flag clear, so the dashboard is replaced.
    a.agregar_pagina();
    abrir_selector();
    w = ventana_llamada("Seleccionar hoja de Excel");
    ASSERT_TRUE(clicador.pulsar("Seleccionar hoja de Excel", id_en(w, "##hoja", {Tramo(1)})));
    EXPECT_FALSE(a.mostrar_selector_hojas);
    EXPECT_FALSE(a.libro_pendiente);
    ASSERT_TRUE(a.trabajo);
    esperar_trabajo(a);
    EXPECT_EQ(a.hoja_excel, "Segunda");
    EXPECT_FALSE(a.cambios_sin_guardar);  // the executive dashboard of the new table
}

TEST_F(VantaVentanas, VentanaDeAtajos) {
    AppTablero& a = lista();
    a.mostrar_atajos = true;
    clicador.cuadro();
    clicador.cuadro();
    ImGuiWindow* w = ventana_llamada("Atajos de Velto Vanta");
    ASSERT_TRUE(w);
    EXPECT_GT(w->Size.x, 300.0f);  // sized by its rows
    ASSERT_TRUE(clicador.pulsar("Atajos de Velto Vanta", w->GetID("#CLOSE")));
    EXPECT_FALSE(a.mostrar_atajos);
    clicador.cuadro();
    clicador.cuadro();
    EXPECT_FALSE(ventana_llamada("Atajos de Velto Vanta")->WasActive);
}

}  // namespace
}  // namespace vanta_ui::prueba
