// Background jobs of every program: a worker thread and the channel it reports through.
//
// The channel knows when its sender is gone, so the interface can tell "nothing yet"
// from "the worker ended". A worker body that throws ends only its own job: the fault
// goes to the fault hook (crash reports) and the channel closes without a final message.
//
// Every thread of the suite starts here. A worker is either owned (HiloTrabajo: asked
// to stop and joined when its owner lets it go) or handed to the process, which stops
// and joins what is left when the program ends (GuardiaTrabajos in main), so no worker
// runs while static objects are destroyed.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <expected>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>

namespace velto {

// Why a receive gave no message.
enum class SinMensaje : unsigned char {
    Vacio,         // the sender is still there; try again later
    Desconectado,  // the sender is gone and every message has been taken
};

// The window's wake-up, set by a window that sleeps until its next event (and unset before
// the window goes); none in a program without a window. A channel calls it when it leaves
// news for its receiver, a message in an empty queue or its sender gone, so a job's
// progress and result are drawn at once and not at the next movement of the mouse.
// Safe from any thread.
using Despertador = void (*)() noexcept;
void fijar_despertador(Despertador despertar) noexcept;

namespace detalle_canal {

// Calls the wake-up, when one is set.
void despertar() noexcept;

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
        bool estaba_vacia = false;
        {
            std::lock_guard lock(estado_->mutex);
            if (!estado_->receptor_vivo) return false;
            estaba_vacia = estado_->cola.empty();
            estado_->cola.push_back(std::move(mensaje));
        }
        estado_->cambio.notify_all();
        // A receiver that has not yet taken the earlier messages will find this one too.
        if (estaba_vacia) detalle_canal::despertar();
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
        detalle_canal::despertar();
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

// An owned worker thread; move-only. Letting it go (destruction, assignment, unir) asks
// it to stop and waits for it. Bodies that may run long look at their stop token.
class HiloTrabajo {
public:
    HiloTrabajo() = default;
    // Starts cuerpo() or cuerpo(std::stop_token) at once. An exception from the body
    // goes to the fault hook and ends this thread only.
    template <class F>
    explicit HiloTrabajo(F&& cuerpo)
        : terminado_(std::make_shared<std::atomic<bool>>(false)),
          hilo_([c = std::decay_t<F>(std::forward<F>(cuerpo)), fin = terminado_](std::stop_token parada) mutable {
              try {
                  if constexpr (std::is_invocable_v<std::decay_t<F>&, std::stop_token>) {
                      c(std::move(parada));
                  } else {
                      c();
                  }
              } catch (...) {
                  detalle_trabajo::notificar_fallo_en_trabajo(std::current_exception());
              }
              fin->store(true, std::memory_order_release);
          }) {}
    HiloTrabajo(HiloTrabajo&&) noexcept = default;
    HiloTrabajo& operator=(HiloTrabajo&& otro) noexcept {
        if (this != &otro) {
            unir();
            terminado_ = std::move(otro.terminado_);
            hilo_ = std::move(otro.hilo_);
        }
        return *this;
    }
    ~HiloTrabajo() { unir(); }

    bool activo() const noexcept { return hilo_.joinable(); }
    // The body has returned (or failed); joining now waits only for the thread's exit.
    bool terminado() const noexcept { return !terminado_ || terminado_->load(std::memory_order_acquire); }
    void pedir_parada() noexcept { hilo_.request_stop(); }
    // Asks the thread to stop and waits for it; nothing when there is none.
    void unir() noexcept {
        if (!hilo_.joinable()) return;
        hilo_.request_stop();
        if (hilo_.get_id() == std::this_thread::get_id()) {
            // A body that drops its own handle cannot wait for itself.
            hilo_.detach();
            return;
        }
        hilo_.join();
    }
    // Hands the thread to the process: it runs on and is stopped and joined by
    // detener_trabajos_del_proceso.
    void soltar() &&;

private:
    std::shared_ptr<std::atomic<bool>> terminado_;
    std::jthread hilo_;
};

// Asks every thread handed to the process to stop and waits for them. Later hand-overs
// are joined by a later call.
void detener_trabajos_del_proceso() noexcept;
// Number of handed-over threads not yet joined (finished ones included until the next
// hand-over or stop).
std::size_t trabajos_del_proceso_pendientes();

// Stops and joins the process's threads when main returns, before static objects go.
class GuardiaTrabajos {
public:
    GuardiaTrabajos() = default;
    GuardiaTrabajos(const GuardiaTrabajos&) = delete;
    GuardiaTrabajos& operator=(const GuardiaTrabajos&) = delete;
    ~GuardiaTrabajos() { detener_trabajos_del_proceso(); }
};

// Lets `valor` go on a worker handed to the process: freeing a large value (a replaced
// table with millions of cells, an undo history) takes seconds that the window's thread
// must not spend. Only a moved-from shell is destroyed on the caller's thread.
template <class T>
void soltar_en_segundo_plano(T valor) {
    HiloTrabajo([v = std::move(valor)]() mutable { T soltado = std::move(v); }).soltar();
}

// A started job: the receiving end of its channel and its worker.
template <class T>
struct TrabajoIniciado {
    Receptor<T> receptor;
    HiloTrabajo hilo;
};

// Starts cuerpo(Emisor<T>&) or cuerpo(Emisor<T>&, std::stop_token) on an owned worker and
// returns at once. The channel closes when the body returns or fails; an exception from
// the body ends this job only.
template <class T, class F>
TrabajoIniciado<T> iniciar_trabajo_propio(F&& cuerpo) {
    using Cuerpo = std::decay_t<F>;
    static_assert(std::is_invocable_v<Cuerpo&, Emisor<T>&> ||
                  std::is_invocable_v<Cuerpo&, Emisor<T>&, std::stop_token>);
    auto [emisor, receptor] = crear_canal<T>();
    HiloTrabajo hilo([c = Cuerpo(std::forward<F>(cuerpo)), em = std::move(emisor)](std::stop_token parada) mutable {
        try {
            if constexpr (std::is_invocable_v<Cuerpo&, Emisor<T>&, std::stop_token>) {
                c(em, std::move(parada));
            } else {
                c(em);
            }
        } catch (...) {
            // The report is written before the channel closes, so whoever sees the
            // worker gone also finds its crash report.
            detalle_trabajo::notificar_fallo_en_trabajo(std::current_exception());
            em.cerrar();
        }
    });
    return {std::move(receptor), std::move(hilo)};
}

// The same with the worker handed to the process (joined at shutdown); only the
// receiving end comes back.
template <class T, class F>
Receptor<T> iniciar_trabajo(F&& cuerpo) {
    TrabajoIniciado<T> t = iniciar_trabajo_propio<T>(std::forward<F>(cuerpo));
    std::move(t.hilo).soltar();
    return std::move(t.receptor);
}

}  // namespace velto
