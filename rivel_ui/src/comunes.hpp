// Small helpers the automation window's sources share.
#pragma once

namespace rivel_ui {

// The lambdas' call operators together, to visit a variant with one lambda per alternative.
template <class... F>
struct Visitante : F... {
    using F::operator()...;
};

}  // namespace rivel_ui
