// The "Laboratorio fx" tab drawn headless and clicked: the column buttons and the row field
// over the table the lab reads, the step-by-step evaluation, and the formula injected as
// either kind of node, shown selected on the diagram.
#include <imgui.h>
#include <imgui_internal.h>

#include "panel_prueba.hpp"
#include "ui/vistas.hpp"
#include "velto_rivel_core/script.hpp"
#include "velto_ui_common/teclas.hpp"

namespace rivel_ui::prueba {
namespace {


class RivelLaboratorioBanco : public PanelRivel {
protected:
    RivelLaboratorioBanco()
        : PanelRivel(
              ImVec2(1000.0f, 420.0f),
              [](AppFlujos& a, const velto::PaletaSuite& p) {
                  a.aplicar_solicitudes_pestana_laboratorio(mostrar_pestana_laboratorio(a, p));
              },
              "##rivel_lab_banco") {}

    // On the lab tab, the catalogue filtered down to nothing so that the sweeps stay short.
    AppFlujos& en_laboratorio() {
        AppFlujos& a = lista();
        a.mostrar_bienvenida = false;
        a.pestana = Pestana::Laboratorio;
        a.busqueda_catalogo = "zzzz";
        return a;
    }
    // `columnas` columns, the first named Precio, and `filas` rows.
    static tabro::TablaDatos tabla(std::size_t columnas, std::size_t filas) {
        std::vector<std::string> nombres{"Precio"};
        for (std::size_t c = 1; c < columnas; ++c) nombres.push_back("c" + std::to_string(c));
        std::vector<std::vector<std::string>> celdas(filas, std::vector<std::string>(columnas));
        for (std::size_t f = 0; f < filas; ++f) celdas[f][0] = std::to_string(f * 10);
        return ::prueba::tabla_de_textos("lab.csv", std::move(nombres), celdas);
    }
    static ImGuiID boton(const char* etiqueta) { return id_en(region(), "##boton_icono_texto", {etiqueta}); }
    static ImGuiWindow* region() { return velto::prueba::ventana_llamada("##rivel_lab_banco"); }
    bool pulsar_boton(const char* etiqueta) {
        clicador.cuadro();
        return clicador.pulsar("##rivel_lab_banco", boton(etiqueta));
    }
    // Ctrl+click on the row field: it opens for typing, holding the value it shows.
    std::string abrir_campo_fila() {
        const auto punto = clicador.buscar("##rivel_lab_banco", id_item("##rivel_fila_laboratorio"));
        EXPECT_TRUE(punto);
        if (!punto) return "";
        arnes.modificadores(true, false);
        arnes.clic(*punto, [this] { dibujar(); });
        arnes.modificadores(false, false);
        arnes.raton_fuera();
        clicador.cuadro();
        const ImGuiInputTextState& campo = GImGui->InputTextState;
        EXPECT_EQ(campo.ID, id_item("##rivel_fila_laboratorio"));
        return campo.TextA.Data ? std::string(campo.TextA.Data) : std::string();
    }
    static bool pasos_visibles() {
        const ImGuiWindow* w = velto::prueba::ventana_llamada("##rivel_lab_pasos");
        return w != nullptr && w->Active;
    }
};

TEST_F(RivelLaboratorioBanco, BotonesDeColumnasParaLasPrimerasCatorce) {
    AppFlujos& a = en_laboratorio();
    a.formula_laboratorio = "=SUMA(";
    // No table: no column row.
    EXPECT_FALSE(hay_item("[Precio]", {0}));

    a.tabla_entrada = tabla(20, 3);
    clicador.olvidar();
    EXPECT_TRUE(hay_item("[c13]", {13}));
    EXPECT_FALSE(hay_item("[c14]", {14}));
    ASSERT_TRUE(pulsar("[Precio]", {0}));
    EXPECT_EQ(a.formula_laboratorio, "=SUMA([Precio]");

    // After a run the result table's columns are offered.
    rivel::ResultadoEjecucion r;
    r.tabla_resultado = ::prueba::tabla_de_textos("r", {"Nueva"}, {{"1"}});
    a.resultado = std::move(r);
    clicador.olvidar();
    EXPECT_TRUE(hay_item("[Nueva]", {0}));
    EXPECT_FALSE(hay_item("[c1]", {1}));
}

// The row field shows the row the evaluation reads, within the table the lab reads, and leaves
// the stored row alone until the user changes it.
TEST_F(RivelLaboratorioBanco, LaFilaMostradaEsLaQueSeEvalua) {
    struct Caso {
        const char* nombre;
        std::size_t filas_entrada;
        std::optional<std::size_t> filas_resultado;
        std::size_t fila;
        const char* mostrada;
    };
    const std::vector<Caso> casos = {
        {"sin tabla", 0, std::nullopt, 5, "0"},
        {"pasada del final", 10, std::nullopt, 50, "9"},
        {"dentro", 10, std::nullopt, 4, "4"},
        {"tras una ejecución", 10, 12, 50, "11"},
    };
    for (const Caso& c : casos) {
        AppFlujos& a = en_laboratorio();
        if (c.filas_entrada > 0) a.tabla_entrada = tabla(3, c.filas_entrada);
        if (c.filas_resultado) {
            rivel::ResultadoEjecucion r;
            r.tabla_resultado = tabla(3, *c.filas_resultado);
            a.resultado = std::move(r);
        }
        a.fila_laboratorio = c.fila;
        clicador.olvidar();
        EXPECT_EQ(abrir_campo_fila(), c.mostrada) << c.nombre;
        // Closed again untouched.
        arnes.pulsar_tecla(velto::kTeclaEnter, [this] { dibujar(); });
        EXPECT_EQ(a.fila_laboratorio, c.fila) << c.nombre;
    }
}

// A typed row is stored, held within the table; the steps appear only after the first
// evaluation.
TEST_F(RivelLaboratorioBanco, FilaDePruebaYDepuracion) {
    AppFlujos& a = en_laboratorio();
    a.tabla_entrada = tabla(3, 10);
    a.fila_laboratorio = 50;
    a.formula_laboratorio = "=[Precio] * 2";
    clicador.cuadro();
    EXPECT_FALSE(pasos_visibles());
    ASSERT_EQ(abrir_campo_fila(), "9");

    // A typed row past the end is held at the last one.
    arnes.caracter('3');
    clicador.cuadro();
    EXPECT_EQ(a.fila_laboratorio, 3u);
    arnes.caracter('0');
    clicador.cuadro();
    EXPECT_EQ(a.fila_laboratorio, 9u);
    arnes.pulsar_tecla(velto::kTeclaEnter, [this] { dibujar(); });

    a.fila_laboratorio = 4;
    ASSERT_TRUE(pulsar_boton("Depurar paso a paso"));
    ASSERT_TRUE(a.resultado_laboratorio);
    ASSERT_TRUE(a.resultado_laboratorio->resultado);
    EXPECT_EQ(a.resultado_laboratorio->resultado->a_texto(), "80");
    clicador.cuadro();
    EXPECT_TRUE(pasos_visibles());

    // Editing the formula keeps the last evaluation; a failing one shows its steps too.
    a.formula_laboratorio = "=SUMA(";
    clicador.cuadro();
    EXPECT_TRUE(pasos_visibles());
    ASSERT_TRUE(pulsar_boton("Depurar paso a paso"));
    ASSERT_TRUE(a.resultado_laboratorio);
    EXPECT_FALSE(a.resultado_laboratorio->resultado);
    clicador.cuadro();
    EXPECT_TRUE(pasos_visibles());
}

TEST_F(RivelLaboratorioBanco, SinTablaDepurarSoloAvisa) {
    AppFlujos& a = en_laboratorio();
    ASSERT_TRUE(pulsar_boton("Depurar paso a paso"));
    EXPECT_EQ(a.mensaje_estado, "Carga datos antes de probar fórmulas en el Laboratorio fx.");
    EXPECT_FALSE(a.resultado_laboratorio);
    clicador.cuadro();
    EXPECT_FALSE(pasos_visibles());
}

TEST_F(RivelLaboratorioBanco, LaFormulaSeInyectaComoNodoSeleccionadoEnElDiagrama) {
    using Paso = tabro::PasoReceta;
    struct Caso {
        const char* boton;
        std::string nombre;
        tabro::TipoColumna tipo;
        std::string titulo;
        Paso::Variante paso;
    };
    const std::string formula = "=[Precio] * 1.16";
    const std::vector<Caso> casos = {
        {"+ Nodo Columna Calculada", " Margen ", tabro::TipoColumna::Moneda, "fx: Margen",
         Paso::AgregarColumnaCalculada{"Margen", formula, tabro::TipoColumna::Moneda}},
        {"+ Nodo Columna Calculada", " \t ", tabro::TipoColumna::Numero, "fx: Calculada",
         Paso::AgregarColumnaCalculada{"Calculada", formula, tabro::TipoColumna::Numero}},
        {"+ Nodo Filtro Fórmula", "Ignorada", tabro::TipoColumna::Texto, "Filtro condicional fx",
         Paso::FiltrarFormula{formula}},
    };
    for (const Caso& c : casos) {
        AppFlujos& a = en_laboratorio();
        a.flujo = flujo_de("Lab", 2);
        a.nodo_seleccionado = a.flujo.nodos[0].id;
        a.formula_laboratorio = formula;
        a.columna_laboratorio = c.nombre;
        a.tipo_columna_laboratorio = c.tipo;
        a.texto_script = "NO_VALE";
        a.script_editado = true;
        a.mensajes_script = {{1, "error"}};
        clicador.olvidar();
        ASSERT_TRUE(pulsar_boton(c.boton)) << c.boton;

        ASSERT_EQ(a.flujo.nodos.size(), 3u) << c.titulo;
        const rivel::NodoRivel& n = a.flujo.nodos.back();
        EXPECT_EQ(n.titulo, c.titulo);
        EXPECT_EQ(n.paso.paso, c.paso) << c.titulo;
        // It follows the last node, not the selected one.
        const auto entrantes = a.flujo.conexiones_entrantes(n.id);
        ASSERT_EQ(entrantes.size(), 1u);
        EXPECT_EQ(entrantes[0].conexion->origen_id, a.flujo.nodos[1].id);
        EXPECT_EQ(a.nodo_seleccionado, n.id);
        EXPECT_TRUE(a.modificado);
        EXPECT_EQ(a.texto_script, rivel::generar_script_flujo(a.flujo));
        EXPECT_FALSE(a.script_editado);
        EXPECT_TRUE(a.mensajes_script.empty());
        EXPECT_EQ(a.pestana, Pestana::Diagrama);
        // The fields stay for the next node.
        EXPECT_EQ(a.columna_laboratorio, c.nombre);
        EXPECT_EQ(a.formula_laboratorio, formula);

        // The next frame of the window shows the diagram, not the laboratory.
        arnes.cuadro([&] { a.actualizar(arnes.ventana); });
        const ImGuiWindow* diagrama = velto::prueba::ventana_llamada("##rivel_diagrama");
        ASSERT_NE(diagrama, nullptr);
        EXPECT_TRUE(diagrama->Active);
        const ImGuiWindow* laboratorio = velto::prueba::ventana_llamada("##rivel_laboratorio");
        EXPECT_TRUE(laboratorio == nullptr || !laboratorio->Active);
    }
}

}  // namespace
}  // namespace rivel_ui::prueba
