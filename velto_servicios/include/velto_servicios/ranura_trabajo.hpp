// The one background job a program's window may run at a time: its worker, the channel
// of progress and final messages, and the loading overlay's state. Every program keeps
// one slot and polls it once per frame; workers never see the application state. Nothing
// here draws: a program without a window runs its jobs through the same slot.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "velto_servicios/estado_carga.hpp"
#include "velto_servicios/trabajo.hpp"

namespace velto {

// The one text for a job whose worker ended without its final message (a fault inside it):
// the user is told the job failed instead of being left to believe it worked.
inline constexpr std::string_view kTrabajoSinResultado = "La operación en segundo plano terminó sin resultado.";

// What a program whose slot is taken answers a second job.
inline constexpr std::string_view kEsperaOperacion = "Espera a que termine la operación en curso.";

// A step of the job: replaces the overlay's message and progress.
struct ProgresoTrabajo {
    std::string texto;
    std::optional<float> fraccion;
};

// The job's outcome; the job is over once it arrives.
template <class R>
struct FinTrabajo {
    R resultado;
};

template <class R>
using MensajeTrabajo = std::variant<ProgresoTrabajo, FinTrabajo<R>>;

template <class R>
using EmisorTrabajo = Emisor<MensajeTrabajo<R>>;

// A worker body, whatever form it was given in.
template <class R>
using CuerpoTrabajo = std::move_only_function<void(EmisorTrabajo<R>&, std::stop_token)>;

// A running job.
template <class R>
struct Trabajo {
    Receptor<MensajeTrabajo<R>> receptor;
    EstadoCarga estado;
    HiloTrabajo hilo;  // none for a channel fed from elsewhere (tests)
};

template <class R>
void enviar_progreso(EmisorTrabajo<R>& emisor, std::string texto, std::optional<float> fraccion) {
    emisor.enviar(ProgresoTrabajo{std::move(texto), fraccion});
}

template <class R>
void enviar_fin(EmisorTrabajo<R>& emisor, R resultado) {
    emisor.enviar(FinTrabajo<R>{std::move(resultado)});
}

// The members below the class are not inline: a program that declares the slot of its
// result type an extern template compiles them once, in the file that instantiates it.
template <class R>
class RanuraTrabajo {
public:
    RanuraTrabajo() = default;
    RanuraTrabajo(RanuraTrabajo&&) = delete;
    RanuraTrabajo& operator=(RanuraTrabajo&&) = delete;
    // Installs a job whose channel is fed from elsewhere; a running one is stopped first.
    RanuraTrabajo& operator=(Trabajo<R> trabajo);
    ~RanuraTrabajo();

    explicit operator bool() const noexcept { return trabajo_.has_value(); }
    // The slot takes a new job; while one runs `avisar` gets the text that asks to wait.
    template <class Avisar>
    bool libre(Avisar&& avisar, std::string_view espera = kEsperaOperacion) const {
        if (!trabajo_) return true;
        std::forward<Avisar>(avisar)(espera);
        return false;
    }
    Trabajo<R>* operator->() { return &*trabajo_; }
    const Trabajo<R>* operator->() const { return &*trabajo_; }
    // The overlay's state while a job runs.
    const EstadoCarga* estado_carga() const { return trabajo_ ? &trabajo_->estado : nullptr; }

    // Starts cuerpo(EmisorTrabajo<R>&) (or with a std::stop_token as well) on a worker
    // with the overlay's title and first message. False, and nothing started, while
    // another job runs. A body that takes the stop token can be stopped from the overlay.
    template <class F>
    bool iniciar(std::string titulo, std::string mensaje_inicial, F&& cuerpo) {
        if (trabajo_) return false;
        // Only the body's wrapping is compiled per body; the worker, the channel and the
        // slot's bookkeeping once per result type (iniciar_cuerpo).
        using Cuerpo = std::decay_t<F>;
        if constexpr (std::is_invocable_v<Cuerpo&, EmisorTrabajo<R>&, std::stop_token>) {
            iniciar_cuerpo(std::move(titulo), std::move(mensaje_inicial), CuerpoTrabajo<R>(std::forward<F>(cuerpo)));
            trabajo_->estado.detenible = true;
        } else {
            static_assert(std::is_invocable_v<Cuerpo&, EmisorTrabajo<R>&>);
            iniciar_cuerpo(std::move(titulo), std::move(mensaje_inicial),
                           CuerpoTrabajo<R>([c = Cuerpo(std::forward<F>(cuerpo))](EmisorTrabajo<R>& emisor,
                                                                                   std::stop_token) mutable {
                               c(emisor);
                           }));
        }
        return true;
    }

    // Takes the messages already there, never waiting: each progress message into the
    // overlay (fraction clamped to 0..1), the final result out. The slot is emptied when
    // the final result arrives or the worker ended without one.
    std::optional<R> recibir();

    // One poll of the frame: the final result goes to instalar(R&&); a worker that ended
    // without one gives sin_resultado(kTrabajoSinResultado). True when the job ended in
    // this call, either way.
    template <class Instalar, class SinResultado>
    bool atender(Instalar&& instalar, SinResultado&& sin_resultado) {
        if (!trabajo_) return false;
        if (std::optional<R> resultado = recibir()) {
            std::forward<Instalar>(instalar)(std::move(*resultado));
            return true;
        }
        if (trabajo_) return false;
        std::forward<SinResultado>(sin_resultado)(kTrabajoSinResultado);
        return true;
    }

    // Ends the job now: its channel is dropped (the worker's later messages go nowhere),
    // the worker is asked to stop and waited for.
    void detener() noexcept;

private:
    void iniciar_cuerpo(std::string titulo, std::string mensaje_inicial, CuerpoTrabajo<R> cuerpo);
    void terminar();

    std::optional<Trabajo<R>> trabajo_;
};

template <class R>
RanuraTrabajo<R>& RanuraTrabajo<R>::operator=(Trabajo<R> trabajo) {
    detener();
    trabajo_ = std::move(trabajo);
    return *this;
}

template <class R>
RanuraTrabajo<R>::~RanuraTrabajo() {
    detener();
}

template <class R>
std::optional<R> RanuraTrabajo<R>::recibir() {
    if (!trabajo_) return std::nullopt;
    EstadoCarga& estado = trabajo_->estado;
    while (true) {
        auto mensaje = trabajo_->receptor.intentar_recibir();
        if (!mensaje) {
            if (mensaje.error() == SinMensaje::Desconectado) terminar();
            return std::nullopt;
        }
        if (auto* p = std::get_if<ProgresoTrabajo>(&*mensaje)) {
            estado.mensaje = std::move(p->texto);
            estado.progreso.reset();
            if (p->fraccion) estado.progreso = std::clamp(*p->fraccion, 0.0f, 1.0f);
            continue;
        }
        R resultado = std::move(std::get<FinTrabajo<R>>(*mensaje).resultado);
        terminar();
        return resultado;
    }
}

template <class R>
void RanuraTrabajo<R>::detener() noexcept {
    if (!trabajo_) return;
    trabajo_->receptor = Receptor<MensajeTrabajo<R>>();
    trabajo_->hilo.unir();
    trabajo_.reset();
}

template <class R>
void RanuraTrabajo<R>::iniciar_cuerpo(std::string titulo, std::string mensaje_inicial, CuerpoTrabajo<R> cuerpo) {
    TrabajoIniciado<MensajeTrabajo<R>> iniciado = iniciar_trabajo_propio<MensajeTrabajo<R>>(std::move(cuerpo));
    Trabajo<R> t;
    t.receptor = std::move(iniciado.receptor);
    t.hilo = std::move(iniciado.hilo);
    t.estado.titulo = std::move(titulo);
    t.estado.mensaje = std::move(mensaje_inicial);
    t.estado.inicio = std::chrono::steady_clock::now();
    t.estado.activo = true;
    trabajo_ = std::move(t);
}

template <class R>
void RanuraTrabajo<R>::terminar() {
    trabajo_->estado.progreso.reset();
    trabajo_->estado.inicio.reset();
    trabajo_->estado.activo = false;
    detener();
}

}  // namespace velto
