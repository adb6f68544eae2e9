// The suite's version, written here only: the programs, their telemetry and crash reports,
// the version check and the manuals' titles (the build and the package script read it from
// this line) all take it from here.
#pragma once

#include <string_view>

namespace velto {

inline constexpr std::string_view kVersionSuite = "2.1.0";

}  // namespace velto
