// Steps of the PDF extractor that tests reach alone.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ferzo::detalle {

// The zlib stream (RFC 1950) inflated whole; none on any error, a stream cut short, or more
// than `limite` bytes of output.
std::optional<std::string> inflar_zlib(std::string_view comprimido, std::size_t limite);

}  // namespace ferzo::detalle
