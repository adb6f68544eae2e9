// Bytes that come in pieces (an archive member as it inflates), and the window a reader
// keeps over them: pieces are appended at its end and dropped from its front once read, so
// a text of any length is read holding a few of its pieces.
#pragma once

#include "tabro_core/tabla.hpp"

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace tabro {

class FuenteBytes {
public:
    virtual ~FuenteBytes() = default;
    // Appends the next piece to `destino`: false at the end; the source's own message when it
    // fails.
    virtual std::expected<bool, std::string> leer(std::string& destino) = 0;
    // Back to the first byte, for a reader that reads the bytes twice (once to weigh what it
    // will build, once to build it).
    virtual std::expected<void, std::string> reiniciar() = 0;
};

// Bytes already in memory, handed out in pieces of `pieza` bytes.
class FuenteEnMemoria final : public FuenteBytes {
public:
    explicit FuenteEnMemoria(std::string_view bytes, std::size_t pieza = std::size_t{1} << 20)
        : bytes_(bytes), pieza_(pieza == 0 ? 1 : pieza) {}
    std::expected<bool, std::string> leer(std::string& destino) override;
    std::expected<void, std::string> reiniciar() override;

private:
    std::string_view bytes_;
    std::size_t pieza_;
    std::size_t pos_ = 0;
};

// The window a reader of pieces keeps by default: room for pieces read side by side, small
// beside the tables such texts make.
inline constexpr std::size_t kBytesVentana = std::size_t{16} << 20;

// The unread bytes of a source, from the first one not yet dropped. A failure of the source
// is an ErrorTabla::Io carrying the source's message.
class VentanaBytes {
public:
    explicit VentanaBytes(FuenteBytes& fuente) : fuente_(fuente) {}

    // Reads pieces until the window holds at least `minimo` bytes or the source has ended.
    std::expected<void, ErrorTabla> llenar(std::size_t minimo);
    std::string_view texto() const noexcept { return std::string_view(bytes_).substr(inicio_); }
    bool agotada() const noexcept { return fin_; }
    // Drops the first `n` bytes of the window.
    void consumir(std::size_t n) noexcept;
    // The bytes dropped so far plus those in the window: how far the source has been read.
    std::size_t leidos() const noexcept { return consumidos_ + bytes_.size() - inicio_; }

private:
    FuenteBytes& fuente_;
    std::string bytes_;
    std::size_t inicio_ = 0;
    std::size_t consumidos_ = 0;
    bool fin_ = false;
};

}  // namespace tabro
