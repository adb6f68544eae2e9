// Work off the window's thread: a slot holds one job (its worker, the channel of progress
// and final messages, the loading overlay's state) and is polled once per frame; workers
// never see the application state. Every program keeps one slot for the job the overlay
// covers (one at a time: a second start is refused); work that runs beside it (a request,
// figures recomputed while the user edits) keeps slots of its own, where the newest start
// wins. Every slot ends a worker that died without its final message the same way: its
// text goes to the program's sin_resultado. Nothing here draws: a program without a window
// runs its jobs through the same slots.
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

// Starts cuerpo(EmisorTrabajo<R>&, std::stop_token) on an owned worker: a job for a slot to
// take (RanuraTrabajo::reemplazar). An exception from the body ends this job only.
template <class R>
Trabajo<R> empezar_trabajo(CuerpoTrabajo<R> cuerpo) {
    TrabajoIniciado<MensajeTrabajo<R>> iniciado = iniciar_trabajo_propio<MensajeTrabajo<R>>(std::move(cuerpo));
    Trabajo<R> t;
    t.receptor = std::move(iniciado.receptor);
    t.hilo = std::move(iniciado.hilo);
    return t;
}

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
    // A slot whose jobs have a text of their own for ending without a result (a constant).
    explicit RanuraTrabajo(std::string_view sin_resultado) noexcept : sin_resultado_(sin_resultado) {}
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

    // Starts cuerpo as iniciar does, without an overlay, whether or not a job runs: the
    // newest wins. A job still running is let go (soltar) and its outcome goes nowhere.
    template <class F>
    void reemplazar(F&& cuerpo) {
        using Cuerpo = std::decay_t<F>;
        if constexpr (std::is_invocable_v<Cuerpo&, EmisorTrabajo<R>&, std::stop_token>) {
            reemplazar(empezar_trabajo<R>(CuerpoTrabajo<R>(std::forward<F>(cuerpo))));
        } else {
            static_assert(std::is_invocable_v<Cuerpo&, EmisorTrabajo<R>&>);
            reemplazar(empezar_trabajo<R>(CuerpoTrabajo<R>(
                [c = Cuerpo(std::forward<F>(cuerpo))](EmisorTrabajo<R>& emisor, std::stop_token) mutable {
                    c(emisor);
                })));
        }
    }
    // The same with a job a starter began (empezar_trabajo).
    void reemplazar(Trabajo<R> trabajo);

    // Takes the messages already there, never waiting: each progress message into the
    // overlay (fraction clamped to 0..1), the final result out. The slot is emptied when
    // the final result arrives or the worker ended without one.
    std::optional<R> recibir() { return recibir_mensajes(false); }

    // One poll of the frame: the final result goes to instalar(R&&); a worker that ended
    // without one gives sin_resultado with the slot's text (kTrabajoSinResultado unless the
    // slot was given its own). True when the job ended in this call, either way.
    template <class Instalar, class SinResultado>
    bool atender(Instalar&& instalar, SinResultado&& sin_resultado) {
        return atender_mensajes(false, std::forward<Instalar>(instalar), std::forward<SinResultado>(sin_resultado));
    }
    // The same, waiting until the job ends (tests and benchmarks); false without a job.
    template <class Instalar, class SinResultado>
    bool esperar(Instalar&& instalar, SinResultado&& sin_resultado) {
        return atender_mensajes(true, std::forward<Instalar>(instalar), std::forward<SinResultado>(sin_resultado));
    }

    // Ends the job now: its channel is dropped (the worker's later messages go nowhere),
    // the worker is asked to stop and waited for.
    void detener() noexcept;
    // Lets the job go without waiting: its channel is dropped and its worker runs to its
    // end on the process's account (joined when the program ends).
    void soltar();

private:
    template <class Instalar, class SinResultado>
    bool atender_mensajes(bool esperando, Instalar&& instalar, SinResultado&& sin_resultado) {
        if (!trabajo_) return false;
        if (std::optional<R> resultado = recibir_mensajes(esperando)) {
            std::forward<Instalar>(instalar)(std::move(*resultado));
            return true;
        }
        if (trabajo_) return false;
        std::forward<SinResultado>(sin_resultado)(sin_resultado_);
        return true;
    }
    std::optional<R> recibir_mensajes(bool esperando);
    void iniciar_cuerpo(std::string titulo, std::string mensaje_inicial, CuerpoTrabajo<R> cuerpo);
    void terminar();

    std::string_view sin_resultado_ = kTrabajoSinResultado;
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
void RanuraTrabajo<R>::reemplazar(Trabajo<R> trabajo) {
    soltar();
    trabajo_ = std::move(trabajo);
}

template <class R>
std::optional<R> RanuraTrabajo<R>::recibir_mensajes(bool esperando) {
    if (!trabajo_) return std::nullopt;
    EstadoCarga& estado = trabajo_->estado;
    while (true) {
        auto mensaje = esperando ? trabajo_->receptor.recibir() : trabajo_->receptor.intentar_recibir();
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
void RanuraTrabajo<R>::soltar() {
    if (!trabajo_) return;
    trabajo_->receptor = Receptor<MensajeTrabajo<R>>();
    std::move(trabajo_->hilo).soltar();
    trabajo_.reset();
}

template <class R>
void RanuraTrabajo<R>::iniciar_cuerpo(std::string titulo, std::string mensaje_inicial, CuerpoTrabajo<R> cuerpo) {
    Trabajo<R> t = empezar_trabajo<R>(std::move(cuerpo));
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
