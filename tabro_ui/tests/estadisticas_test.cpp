// The statistics tab's host: the number format of its cards, the charts' hover texts,
// the order of the analysis blocks and the panel's requests.
#include <gtest/gtest.h>

#include <cmath>

#include "entorno_prueba.hpp"
#include "ui/analisis.hpp"
#include "velto_ui_common/arnes.hpp"

namespace tabro_ui::prueba {
namespace {

using tabro::TipoColumna;
using tabro::ValorCelda;

TEST(NumeroEstadistica, FormatoPorTipo) {
    struct Caso {
        TipoColumna tipo;
        std::string simbolo;
        double valor;
        std::string texto;
    };
    // A currency value puts the minus sign before the symbol and groups the thousands, so -1234.5
    // becomes -$1,234.50, and a negative zero keeps its sign. A percentage is taken as already
    // scaled: 12.345 gives 12.35%, not 1234.50%. The other types ignore the symbol and the
    // grouping, so 1e6 reads 1000000.00.
    const Caso casos[] = {
        {TipoColumna::Moneda, "$", -1234.5, "-$1,234.50"},
        {TipoColumna::Moneda, "€", 1234567.891, "€1,234,567.89"},
        {TipoColumna::Moneda, "$", -0.0, "-$0.00"},
        {TipoColumna::Porcentaje, "$", 12.345, "12.35%"},
        {TipoColumna::Numero, "$", 3, "3.00"},
        {TipoColumna::Texto, "$", -2.5, "-2.50"},
        {TipoColumna::Automatico, "$", 1e6, "1000000.00"},
    };
    for (const Caso& c : casos) EXPECT_EQ(formatear_numero_estadistica(c.tipo, c.simbolo, c.valor), c.texto) << c.texto;
}

TEST(NumeroEstadistica, EtiquetasDeLasGraficas) {
    // The first number of the pair is the position on the axis and does not reach the text; the
    // second is the count, printed without decimals. Here 15 is the middle of the range 10 - 20.
    EXPECT_EQ(etiqueta_histograma("10 - 20", {15.0, 7.0}), "Rango: 10 - 20\nFrecuencia: 7");
    EXPECT_EQ(etiqueta_frecuencias("Madrid", {0.0, 12.0}), "Madrid\nFrecuencia: 12");
}

TEST(NumeroEstadistica, BloquesEnOrdenFijo) {
    tabro::ConfigAnalisis todos;
    EXPECT_EQ(bloques_analisis_visibles(todos),
              (std::vector<BloqueAnalisis>{BloqueAnalisis::Kpis, BloqueAnalisis::MetricasTipo,
                                           BloqueAnalisis::Composicion, BloqueAnalisis::Grafica,
                                           BloqueAnalisis::TopFrecuentes, BloqueAnalisis::MetricasFormula}));
    tabro::ConfigAnalisis algunos;
    algunos.mostrar_kpis = false;
    algunos.mostrar_grafica = false;
    // Percentiles have no block of their own: turning them off leaves the list as it is, and only
    // the Kpis and Grafica blocks drop out.
    algunos.mostrar_percentiles = false;
    EXPECT_EQ(bloques_analisis_visibles(algunos),
              (std::vector<BloqueAnalisis>{BloqueAnalisis::MetricasTipo, BloqueAnalisis::Composicion,
                                           BloqueAnalisis::TopFrecuentes, BloqueAnalisis::MetricasFormula}));

    // Each visible block is drawn once, in that order.
    velto::ArnesImGui arnes;
    std::vector<BloqueAnalisis> dibujados;
    arnes.cuadro_en_ventana([&] {
        mostrar_bloques_analisis(algunos, [&](BloqueAnalisis b) {
            dibujados.push_back(b);
            ImGui::TextUnformatted("bloque");
        });
    });
    EXPECT_EQ(dibujados, bloques_analisis_visibles(algunos));
}

class Estadisticas : public EntornoHoja {
protected:
    AppHoja& con_tabla() {
        AppHoja& a = crear();
        TablaDatos tb;
        tb.encabezados = {"Ciudad", "Ventas"};
        tb.filas.push_back({ValorCelda::texto("Lima"), ValorCelda::numero(10)});
        tb.filas.push_back({ValorCelda::texto("Quito"), ValorCelda::numero(20)});
        tb.normalizar();
        a.tabla_activa = std::move(tb);
        // The table is assigned directly, so the views are marked dirty by hand and then rebuilt;
        // a test starts from views that match this table.
        a.marcar_vistas_sucias();
        a.actualizar_vistas_derivadas();
        return a;
    }
};

TEST_F(Estadisticas, ElEjeXYaElegidoSoloRefrescaLasVistas) {
    AppHoja& a = con_tabla();
    a.seleccion.columna_seleccionada = 1;
    a.columna_eje_x = 0;
    // The flags are set by hand: the profile is pending while the chart counts as current. A
    // rebuilt chart would fill puntos_grafica, so finding it empty below shows that asking for the
    // axis already in use does not mark the chart dirty.
    a.perfil_sucio = true;
    a.grafica_sucia = false;
    SolicitudesEstadisticas s;
    s.columna_eje_x = std::optional<std::size_t>{0};
    a.aplicar_solicitudes_estadisticas(s);
    EXPECT_EQ(a.columna_eje_x, 0u);
    EXPECT_FALSE(a.perfil_sucio);
    EXPECT_TRUE(a.perfil_columna);
    EXPECT_TRUE(a.puntos_grafica.empty());  // the chart was not recomputed

    // Back to the row number: the chart is rebuilt.
    s.columna_eje_x = std::optional<std::size_t>{};
    a.aplicar_solicitudes_estadisticas(s);
    EXPECT_FALSE(a.columna_eje_x);
    EXPECT_EQ(a.puntos_grafica, (std::vector<std::pair<double, double>>{{1, 10}, {2, 20}}));
}

TEST_F(Estadisticas, SeleccionarColumna) {
    AppHoja& a = con_tabla();
    SolicitudesEstadisticas s;
    s.seleccionar_columna = 1;
    a.aplicar_solicitudes_estadisticas(s);
    EXPECT_EQ(a.mensaje_estado, "Columna seleccionada: 'Ventas'");
    ASSERT_TRUE(a.perfil_columna);
    EXPECT_FALSE(a.grafica_sucia);

    // Beyond the table's columns: selected, without a status text.
    a.mensaje_estado = "antes";
    // The profile of Ventas has to go too, since column 7 of a two-column table has no values to
    // describe.
    s.seleccionar_columna = 7;
    a.aplicar_solicitudes_estadisticas(s);
    EXPECT_EQ(a.seleccion.columna_seleccionada, 7u);
    EXPECT_EQ(a.mensaje_estado, "antes");
    EXPECT_FALSE(a.perfil_columna);
}

TEST_F(Estadisticas, TipoOpcionYCambios) {
    AppHoja& a = con_tabla();
    SolicitudesEstadisticas s;
    // One call carries three requests. The type change supplies the status text, and together they
    // leave a single undo step.
    s.marcar_cambios = true;
    s.opcion_estadisticas = 3;
    s.tipo_columna = std::pair{std::size_t{1}, TipoColumna::Moneda};
    a.aplicar_solicitudes_estadisticas(s);
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
    EXPECT_EQ(a.opcion_estadisticas, 3u);
    EXPECT_EQ(a.tabla_activa->tipo_columna(1), TipoColumna::Moneda);
    EXPECT_EQ(a.mensaje_estado, "Columna 'Ventas' convertida a tipo Moneda.");
    EXPECT_EQ(a.documento.historial.pila_deshacer.size(), 1u);
}

}  // namespace
}  // namespace tabro_ui::prueba
