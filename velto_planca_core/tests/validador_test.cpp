// Record rules: the lenient number reader, the date check, record validation and the audit.
#include "velto_planca_core/modelo.hpp"
#include "velto_planca_core/validador.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace planca {
namespace {

TEST(NumeroFlexible, LeeLoQueSeTecleaYRechazaLoDemas) {
    struct Caso {
        std::string texto;
        std::optional<double> valor;
    };
    const std::vector<Caso> casos = {
        {"$ 1,250.50 MXN", 1250.5}, {"1,5", 15},       {"12,50 USD", 1250}, {" -3.5e2 ", -350},
        {".5", 0.5},                {"5.", 5},         {"+7", 7},           {"1 000", 1000},
        {"mxn 10", std::nullopt},   {"inf", std::nullopt}, {"NaN", std::nullopt}, {".", std::nullopt},
        {"1.2.3", std::nullopt},    {"   ", std::nullopt}, {"$ , $", std::nullopt}, {"1e400", std::nullopt},
        {"1\t000", std::nullopt},   {"1\u00A0000", std::nullopt}, {"", std::nullopt}, {"MMXNXN5", std::nullopt},
    };
    for (const Caso& c : casos) EXPECT_EQ(parsear_numero_flexible(c.texto), c.valor) << "'" << c.texto << "'";
}

}  // namespace
}  // namespace planca
