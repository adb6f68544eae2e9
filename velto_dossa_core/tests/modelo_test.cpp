#include "velto_dossa_core/modelo.hpp"
#include <gtest/gtest.h>
TEST(Modelo, Compila) { EXPECT_EQ(dossa::PlantillaVdss::por_defecto().siguiente_secuencia, 2u); }
