#include <gtest/gtest.h>
TEST(Marcador, Nada) {}
