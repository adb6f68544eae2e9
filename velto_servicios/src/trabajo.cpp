// The process's share of the worker threads (threads handed over by their starters,
// stopped and joined when the program ends) and the window's wake-up.
#include "velto_servicios/trabajo.hpp"

#include <vector>

namespace velto {

namespace {

struct RegistroHilos {
    std::mutex mutex;
    std::vector<HiloTrabajo> hilos;
};

// Never destroyed: a thread handed over during static destruction still finds it.
RegistroHilos& registro() {
    static auto* r = new RegistroHilos;
    return *r;
}

std::atomic<Despertador> despertador{nullptr};

}  // namespace

void fijar_despertador(Despertador despertar) noexcept { despertador.store(despertar, std::memory_order_release); }

void detalle_canal::despertar() noexcept {
    if (const Despertador d = despertador.load(std::memory_order_acquire)) d();
}

void HiloTrabajo::soltar() && {
    if (!hilo_.joinable()) return;
    RegistroHilos& r = registro();
    std::vector<HiloTrabajo> terminados;
    {
        std::lock_guard lock(r.mutex);
        // Finished threads are joined outside the lock, so the list does not grow with
        // every job of a long session.
        std::vector<HiloTrabajo> vivos;
        vivos.reserve(r.hilos.size() + 1);
        for (HiloTrabajo& h : r.hilos) (h.terminado() ? terminados : vivos).push_back(std::move(h));
        vivos.push_back(std::move(*this));
        r.hilos.swap(vivos);
    }
}

void detener_trabajos_del_proceso() noexcept {
    RegistroHilos& r = registro();
    std::vector<HiloTrabajo> hilos;
    {
        std::lock_guard lock(r.mutex);
        hilos.swap(r.hilos);
    }
    for (HiloTrabajo& h : hilos) h.pedir_parada();
    for (HiloTrabajo& h : hilos) h.unir();
}

std::size_t trabajos_del_proceso_pendientes() {
    RegistroHilos& r = registro();
    std::lock_guard lock(r.mutex);
    return r.hilos.size();
}

}  // namespace velto
