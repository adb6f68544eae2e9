// Small helpers that several of the dashboard window's files share.
#pragma once

namespace vanta_ui::detalle {

// One visitor of a std::variant from several lambdas.
template <class... F>
struct Sobrecarga : F... {
    using F::operator()...;
};

}  // namespace vanta_ui::detalle
