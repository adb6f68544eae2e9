// The audit of a table large enough to be cut into stretches validated side by side, with the
// duplicate index built one column a thread: the failing rows come back in row order with the
// messages a scan in row order gives.
#include "velto_planca_core/modelo.hpp"

#include <gtest/gtest.h>

#include <string>

namespace planca {
namespace {

using tabro::ValorCelda;

TEST(AuditoriaParalela, FilasEnOrdenConLosMensajesDelRecorrido) {
    PlantillaFormulario p;
    for (const char* nombre : {"Clave", "Otra"}) {
        CampoFormulario c = CampoFormulario::por_defecto();
        c.columna_destino = nombre;
        c.permitir_duplicado = false;
        p.campos.push_back(c);
    }
    ProyectoVplc d = ProyectoVplc::desde_plantilla(p);
    // Rows i and i + 20000 share a key (in another case) for every i that is a multiple of 1000.
    constexpr std::size_t kMitad = 20000;
    for (std::size_t i = 0; i < 2 * kMitad; ++i) {
        const std::size_t k = i % kMitad;
        const std::string clave = (i < kMitad || k % 1000 != 0 ? "K-" : "k-") + std::to_string(i < kMitad || k % 1000 != 0 ? i : k);
        d.registros.filas.push_back({ValorCelda::texto(clave), ValorCelda::numero(static_cast<double>(i))});
    }
    const ResultadoAuditoria a = d.auditar_registros(d.registros);
    ASSERT_EQ(a.size(), 40U);
    for (std::size_t n = 0; n < a.size(); ++n) {
        const std::size_t k = (n % 20) * 1000;
        const bool segunda = n >= 20;
        const auto& [fila, resultado] = a[n];
        EXPECT_EQ(fila, segunda ? k + kMitad : k);
        ASSERT_EQ(resultado.errores.size(), 1U);
        EXPECT_EQ(resultado.errores[0].mensaje, "Valor duplicado: '" + std::string(segunda ? "k-" : "K-") + std::to_string(k) +
                                                    "' ya existe en la fila #" +
                                                    std::to_string(segunda ? k + 1 : k + kMitad + 1) + ".");
    }
}

}  // namespace
}  // namespace planca
