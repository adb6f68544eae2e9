// Background jobs of every program: a worker thread and the channel it reports through.
//
// The channel knows when its sender is gone, so the interface can tell "nothing yet"
// from "the worker ended". A worker body that throws ends only its own job: the fault
// goes to the fault hook (crash reports) and the channel closes without a final message.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <expected>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

namespace velto {

// Why a receive gave no message.
enum class SinMensaje : unsigned char {
    Vacio,         // the sender is still there; try again later
    Desconectado,  // the sender is gone and every message has been taken
};

namespace detalle_canal {

template <class T>
struct Estado {
    std::mutex mutex;
    std::condition_variable cambio;
    std::deque<T> cola;
    bool emisor_vivo = true;
    bool receptor_vivo = true;
};

}  // namespace detalle_canal

template <class T>
class Receptor;

// Sending end; move-only. Destroying it closes the channel.
template <class T>
class Emisor {
public:
    Emisor() = default;
    Emisor(Emisor&&) noexcept = default;
    Emisor& operator=(Emisor&& otro) noexcept {
        if (this != &otro) {
            cerrar();
            estado_ = std::move(otro.estado_);
        }
        return *this;
    }
    Emisor(const Emisor&) = delete;
    Emisor& operator=(const Emisor&) = delete;
    ~Emisor() { cerrar(); }

    // False when the receiving end is gone; the message is then dropped.
    bool enviar(T mensaje) {
        if (!estado_) return false;
        {
            std::lock_guard lock(estado_->mutex);
            if (!estado_->receptor_vivo) return false;
            estado_->cola.push_back(std::move(mensaje));
        }
        estado_->cambio.notify_all();
        return true;
    }

    bool receptor_vivo() const {
        if (!estado_) return false;
        std::lock_guard lock(estado_->mutex);
        return estado_->receptor_vivo;
    }

    void cerrar() noexcept {
        if (!estado_) return;
        {
            std::lock_guard lock(estado_->mutex);
            estado_->emisor_vivo = false;
        }
        estado_->cambio.notify_all();
        estado_.reset();
    }

private:
    template <class U>
    friend std::pair<Emisor<U>, Receptor<U>> crear_canal();
    explicit Emisor(std::shared_ptr<detalle_canal::Estado<T>> e) : estado_(std::move(e)) {}
    std::shared_ptr<detalle_canal::Estado<T>> estado_;
};

// Receiving end; move-only. Destroying it tells the sender nobody listens any more.
template <class T>
class Receptor {
public:
    Receptor() = default;
    Receptor(Receptor&&) noexcept = default;
    Receptor& operator=(Receptor&& otro) noexcept {
        if (this != &otro) {
            soltar();
            estado_ = std::move(otro.estado_);
        }
        return *this;
    }
    Receptor(const Receptor&) = delete;
    Receptor& operator=(const Receptor&) = delete;
    ~Receptor() { soltar(); }

    // Never blocks: the oldest message, or why there is none.
    std::expected<T, SinMensaje> intentar_recibir() {
        if (!estado_) return std::unexpected(SinMensaje::Desconectado);
        std::lock_guard lock(estado_->mutex);
        return tomar();
    }

    // Waits until a message arrives or the sender is gone.
    std::expected<T, SinMensaje> recibir() {
        if (!estado_) return std::unexpected(SinMensaje::Desconectado);
        std::unique_lock lock(estado_->mutex);
        estado_->cambio.wait(lock, [&] { return !estado_->cola.empty() || !estado_->emisor_vivo; });
        return tomar();
    }

    // Waits at most `espera`; Vacio when it ran out.
    template <class Rep, class Period>
    std::expected<T, SinMensaje> recibir_durante(std::chrono::duration<Rep, Period> espera) {
        if (!estado_) return std::unexpected(SinMensaje::Desconectado);
        std::unique_lock lock(estado_->mutex);
        estado_->cambio.wait_for(lock, espera,
                                 [&] { return !estado_->cola.empty() || !estado_->emisor_vivo; });
        return tomar();
    }

    bool valido() const noexcept { return static_cast<bool>(estado_); }

private:
    template <class U>
    friend std::pair<Emisor<U>, Receptor<U>> crear_canal();
    explicit Receptor(std::shared_ptr<detalle_canal::Estado<T>> e) : estado_(std::move(e)) {}

    std::expected<T, SinMensaje> tomar() {
        if (!estado_->cola.empty()) {
            T m = std::move(estado_->cola.front());
            estado_->cola.pop_front();
            return m;
        }
        return std::unexpected(estado_->emisor_vivo ? SinMensaje::Vacio : SinMensaje::Desconectado);
    }

    void soltar() noexcept {
        if (!estado_) return;
        {
            std::lock_guard lock(estado_->mutex);
            estado_->receptor_vivo = false;
            estado_->cola.clear();
        }
        estado_.reset();
    }

    std::shared_ptr<detalle_canal::Estado<T>> estado_;
};

template <class T>
std::pair<Emisor<T>, Receptor<T>> crear_canal() {
    auto e = std::make_shared<detalle_canal::Estado<T>>();
    return {Emisor<T>(e), Receptor<T>(e)};
}

namespace detalle_trabajo {
// Hands an exception that escaped a worker body to the fault hook.
void notificar_fallo_en_trabajo(std::exception_ptr fallo) noexcept;
}  // namespace detalle_trabajo

// Starts `cuerpo(Emisor<T>&)` on a worker thread of its own, which is never joined,
// and returns the receiving end at once. The channel closes when the body returns
// or fails; an exception from the body ends this job only.
template <class T, class F>
Receptor<T> iniciar_trabajo(F&& cuerpo) {
    static_assert(std::is_invocable_v<std::decay_t<F>&, Emisor<T>&>);
    auto [emisor, receptor] = crear_canal<T>();
    std::thread([c = std::decay_t<F>(std::forward<F>(cuerpo)), em = std::move(emisor)]() mutable {
        try {
            c(em);
        } catch (...) {
            // The report is written before the channel closes, so whoever sees the
            // worker gone also finds its crash report.
            detalle_trabajo::notificar_fallo_en_trabajo(std::current_exception());
            em.cerrar();
        }
    }).detach();
    return std::move(receptor);
}

}  // namespace velto
