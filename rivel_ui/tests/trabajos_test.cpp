// The worker bodies on their own: the progress each one reports and its one final message.
#include <gtest/gtest.h>

#include "entorno_prueba.hpp"
#include "rivel_ui/trabajos.hpp"

namespace rivel_ui::prueba {
namespace {

using Mensaje = velto::MensajeTrabajo<ResultadoTrabajo>;

class RivelTrabajos : public EntornoRivel {
protected:
    // Runs a worker body to its end on this thread; its progress texts and final message.
    template <class F>
    std::pair<std::vector<velto::ProgresoTrabajo>, ResultadoTrabajo> correr(F&& cuerpo) {
        auto [emisor, receptor] = velto::crear_canal<Mensaje>();
        // The body runs to its end before anything is read, so the channel has to hold all of its
        // messages meanwhile.
        cuerpo(emisor);
        emisor.cerrar();
        std::vector<velto::ProgresoTrabajo> pasos;
        std::optional<ResultadoTrabajo> final;
        // This read does not wait: the loop stops at the first empty read, which is enough because
        // the body has already finished.
        while (auto m = receptor.intentar_recibir()) {
            if (auto* p = std::get_if<velto::ProgresoTrabajo>(&*m)) {
                pasos.push_back(*p);
            } else {
                // A second final message fails the test but still replaces the first, so the loop
                // goes on to drain the channel.
                EXPECT_FALSE(final) << "dos mensajes finales";
                final = std::move(std::get<velto::FinTrabajo<ResultadoTrabajo>>(*m).resultado);
            }
        }
        EXPECT_TRUE(final);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a missing final
        // message is recorded as a failure and a default result is returned instead of
        // dereferencing an empty optional.
        return {std::move(pasos), final ? std::move(*final) : ResultadoTrabajo{}};
    }
};

TEST_F(RivelTrabajos, HojaPedidaPrimeraOHoja1) {
    // No sheet is asked for and the workbook does not exist, so there is no first sheet to take
    // and the name falls back to "Hoja1". The final message still carries that name beside the
    // error.
    auto [pasos, final] = correr([&](EmisorRivel& e) { trabajo_hoja_excel(raiz / "falta.xlsx", std::nullopt, e); });
    ASSERT_EQ(pasos.size(), 1u);
    EXPECT_EQ(pasos[0].texto, "Cargando hoja 'Hoja1'...");
    EXPECT_EQ(pasos[0].fraccion, std::optional<float>(0.6f));
    // std::get throws when the message holds another alternative, so this line also checks which
    // kind of final message was sent.
    const auto& datos = std::get<MensajeTrabajo::Datos>(final);
    EXPECT_EQ(datos.hoja, std::optional<std::string>("Hoja1"));
    EXPECT_TRUE(datos.hojas.empty());
    EXPECT_FALSE(datos.resultado);
}

TEST_F(RivelTrabajos, CsvProyectoYEjecucion) {
    const fs::path csv = escribir_csv("datos.tsv", "a\tb\n1\t2\n");
    auto [pasos, final] = correr([&](EmisorRivel& e) { trabajo_csv(csv, tabro::SeparadorPorDefecto::Tabulador, e); });
    ASSERT_EQ(pasos.size(), 1u);
    EXPECT_EQ(pasos[0].texto, "Interpretando delimitadores y tipos...");
    // This step reports text without a fraction, unlike the 0.6 of the sheet job.
    EXPECT_FALSE(pasos[0].fraccion);
    const auto& datos = std::get<MensajeTrabajo::Datos>(final);
    ASSERT_TRUE(datos.resultado);
    EXPECT_EQ(datos.resultado->encabezados, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(datos.hoja);

    auto [pasos_p, final_p] = correr([&](EmisorRivel& e) { trabajo_proyecto(raiz / "falta.vtbr", e); });
    EXPECT_EQ(pasos_p[0].texto, "Deserializando datos...");
    // A missing project file still ends in a Proyecto message, with the failure inside its result.
    EXPECT_FALSE(std::get<MensajeTrabajo::Proyecto>(final_p).resultado);

    // The 0 and the 7 come back below as hasta and generacion: run up to the first node, as
    // generation 7.
    const auto entrada = std::make_shared<const EntradaEjecucion>(EntradaEjecucion{flujo_de("F", 2), ventas(), {}, 0, 7, {}});
    auto [pasos_e, final_e] = correr([&](EmisorRivel& e) { trabajo_ejecutar_flujo(entrada, e); });
    EXPECT_EQ(pasos_e[0].texto, "Ejecutando nodos del flujo...");
    const auto& ejecucion = std::get<MensajeTrabajo::Ejecucion>(final_e);
    EXPECT_EQ(ejecucion.filas_entrada, 4u);
    EXPECT_EQ(ejecucion.hasta, std::optional<std::size_t>(0));
    EXPECT_EQ(ejecucion.generacion, 7u);
    // The node after the limit is not left out: of two nodes, index 1 keeps a record marked
    // Pendiente.
    ASSERT_EQ(ejecucion.resultado.registros.size(), 2u);
    EXPECT_EQ(ejecucion.resultado.registros[1].estado, rivel::EstadoNodo::Pendiente);
    // Compares pointers, not contents: the message must return the very input object it was given.
    EXPECT_EQ(ejecucion.entrada, entrada);
}

// A linked table by its kind: a workbook's first sheet, or delimited text (".tsv" with tabs,
// the rest with the separator given); a project is read as text.
TEST_F(RivelTrabajos, TablaEnlazadaPorExtension) {
    struct Caso {
        const char* archivo;
        std::string esperado;  // the headers joined by "|", or the error
    };
    // The content "a;b<tab>c" split at the semicolon gives "a" and "b<tab>c"; split at the tab it
    // gives "a;b" and "c", as d.TSV expects.
    const std::string texto = "a|b\tc";
    const std::string no_libro = "Error al procesar archivo Excel: el archivo no es un libro xlsx, xlsm, xlsb, xls ni ods";
    // The upper-case names check that the case of the extension does not matter, and d.TSV that
    // tabs win over the semicolon passed in.
    const std::vector<Caso> casos = {
        {"d.csv", texto}, {"d.TSV", "a;b|c"}, {"d.txt", texto}, {"d.json", texto}, {"d.ndjson", texto},
        {"d.xml", texto}, {"p.vtbr", texto}, {"sin_extension", texto}, {"l.xlsx", no_libro}, {"l.XLSM", no_libro},
        {"l.xlsb", no_libro}, {"l.xls", no_libro}, {"l.ods", no_libro},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.archivo);
        // Every file gets the same text, so only its name can change the outcome. Under a workbook
        // extension that text cannot be read, and the error shows which reader was chosen.
        const fs::path ruta = escribir_csv(c.archivo, "a;b\tc\n1;2\t3\n");
        auto [pasos, final] = correr(
            [&](EmisorRivel& e) { trabajo_tabla_enlazada(ruta, "alias", tabro::SeparadorPorDefecto::PuntoYComa, e); });
        const auto& enlazada = std::get<MensajeTrabajo::TablaEnlazada>(final);
        // Headers or error end up in one string, so a single comparison covers both outcomes.
        std::string visto;
        if (!enlazada.resultado) {
            visto = enlazada.resultado.error();
        } else {
            for (const std::string& e : enlazada.resultado->encabezados) visto += (visto.empty() ? "" : "|") + e;
        }
        EXPECT_EQ(visto, c.esperado);
    }
}

}  // namespace
}  // namespace rivel_ui::prueba
