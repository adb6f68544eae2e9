// The non-finite numbers the tests write: kInf and kNaN.
#pragma once

#include <limits>

namespace prueba {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace prueba
