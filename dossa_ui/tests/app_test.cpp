// The designer's state after start-up.
#include <gtest/gtest.h>

#include "dossa_ui/app_reportes.hpp"

namespace dossa_ui {
namespace {

TEST(AppReportes, ArrancaListo) {
    AppReportes app(std::filesystem::path(::testing::TempDir()) / "dossa_ui_config.json");
    EXPECT_EQ(app.estado, kEstadoInicial);
}

}  // namespace
}  // namespace dossa_ui
