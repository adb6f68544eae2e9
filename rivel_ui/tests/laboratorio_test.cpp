// The laboratory's evaluation: the row it reads, the table it reads, global metrics on a
// table without rows, linked tables in lookups, and nothing to read at all.
#include "entorno_prueba.hpp"

namespace rivel_ui::prueba {
namespace {

using RivelLaboratorio = EntornoRivel;

std::string valor(const AppFlujos& a) {
    EXPECT_TRUE(a.resultado_laboratorio);
    if (!a.resultado_laboratorio) return "";
    const auto& r = a.resultado_laboratorio->resultado;
    return r ? r->a_texto() : "error: " + r.error();
}

TEST_F(RivelLaboratorio, FilaYTablaEvaluadas) {
    AppFlujos& a = crear();
    // Nothing to read: the message, the last evaluation kept.
    a.formula_laboratorio = "=1";
    a.evaluar_formula_laboratorio();
    EXPECT_EQ(a.mensaje_estado, "Carga datos antes de probar fórmulas en el Laboratorio fx.");
    EXPECT_FALSE(a.resultado_laboratorio);

    a.tabla_entrada = ventas();  // Norte 5, Sur 0, Centro 12, Este 3
    struct Caso {
        std::string formula;
        std::size_t fila;
        std::string esperado;
    };
    const std::vector<Caso> casos = {
        {"=[Sucursal]", 0, "Norte"},
        {"=[Sucursal]", 2, "Centro"},
        {"=[Sucursal]", 50, "Este"},  // past the end: the last row
        {"=BUSCARV([Sucursal], \"Zonas\", 2)", 1, "Pacífico"},
    };
    a.tablas_enlazadas.push_back(
        {"Zonas", std::nullopt, ::prueba::tabla_de_textos("zonas.csv", {"Sucursal", "Zona"}, {{"Sur", "Pacífico"}})});
    for (const Caso& c : casos) {
        a.formula_laboratorio = c.formula;
        a.fila_laboratorio = c.fila;
        a.evaluar_formula_laboratorio();
        EXPECT_EQ(valor(a), c.esperado) << c.formula << " fila " << c.fila;
        EXPECT_EQ(a.fila_laboratorio, c.fila);
    }

    // After a run the result table is read, with the columns the flow added.
    rivel::ResultadoEjecucion r;
    r.tabla_resultado = ::prueba::tabla_de_textos("r", {"Sucursal", "Nueva"}, {{"Norte", "agregada"}});
    a.resultado = std::move(r);
    a.formula_laboratorio = "=[Nueva]";
    a.fila_laboratorio = 0;
    a.evaluar_formula_laboratorio();
    EXPECT_EQ(valor(a), "agregada");

    // Columns without rows: a global metric.
    a.resultado.reset();
    a.tabla_entrada = ::prueba::tabla_de_textos("vacia", {"Cantidad"}, {});
    a.formula_laboratorio = "=CONTAR([Cantidad])";
    a.evaluar_formula_laboratorio();
    EXPECT_EQ(valor(a), "0");
}

}  // namespace
}  // namespace rivel_ui::prueba
