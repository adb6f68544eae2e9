// Test helpers of the SQL dialect's tests: the common ones (temporary folders, whole files,
// real tools run with their output) under this library's test namespace.
#pragma once

#include "carpeta_temporal.hpp"
#include "ordenes_prueba.hpp"

namespace sulko::prueba {

using namespace ::prueba;

}  // namespace sulko::prueba
