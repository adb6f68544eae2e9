// Bytes in pieces and the window a reader keeps over them.
#include "tabro_core/fuente_bytes.hpp"

#include <algorithm>

namespace tabro {

std::expected<bool, std::string> FuenteEnMemoria::leer(std::string& destino) {
    if (pos_ == bytes_.size()) return false;
    const std::size_t n = std::min(pieza_, bytes_.size() - pos_);
    destino.append(bytes_.substr(pos_, n));
    pos_ += n;
    return true;
}

std::expected<void, std::string> FuenteEnMemoria::reiniciar() {
    pos_ = 0;
    return {};
}

std::expected<void, ErrorTabla> VentanaBytes::llenar(std::size_t minimo) {
    // What was dropped goes before the window grows, so its room serves again; only once it
    // is no less than what stays, so that moving what stays costs no more than reading it did.
    if (inicio_ > 0 && inicio_ >= bytes_.size() - inicio_) {
        bytes_.erase(0, inicio_);
        inicio_ = 0;
    }
    while (!fin_ && bytes_.size() - inicio_ < minimo) {
        auto leido = fuente_.leer(bytes_);
        if (!leido) return std::unexpected(ErrorTabla::io(std::move(leido.error())));
        fin_ = !*leido;
    }
    return {};
}

void VentanaBytes::consumir(std::size_t n) noexcept {
    n = std::min(n, bytes_.size() - inicio_);
    inicio_ += n;
    consumidos_ += n;
}

}  // namespace tabro
