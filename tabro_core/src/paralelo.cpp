// Pieces side by side; see paralelo.hpp.
#include "tabro_core/paralelo.hpp"

#include <algorithm>
#include <exception>
#include <new>
#include <thread>
#include <vector>

namespace tabro {

unsigned piezas_para(std::size_t bytes, std::size_t bytes_por_pieza, unsigned maximo) {
    const unsigned nucleos = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t por_tamano = bytes_por_pieza == 0 ? 1 : bytes / bytes_por_pieza + 1;
    return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>({por_tamano, nucleos, maximo})));
}

namespace {

std::string texto_de_fallo(const std::exception_ptr& fallo) {
    try {
        std::rethrow_exception(fallo);
    } catch (const std::bad_alloc&) {
        return "memoria insuficiente";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "fallo desconocido";
    }
}

}  // namespace

std::expected<void, std::string> en_paralelo(std::size_t piezas, const std::function<void(std::size_t)>& pieza) {
    if (piezas == 0) return {};
    std::vector<std::exception_ptr> fallos;
    std::vector<std::size_t> sin_hilo;
    try {
        fallos.resize(piezas);
        sin_hilo.reserve(piezas);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("memoria insuficiente"));
    }
    auto correr = [&](std::size_t k) noexcept {
        try {
            pieza(k);
        } catch (...) {
            fallos[k] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> hilos;
        try {
            hilos.reserve(piezas - 1);
        } catch (...) {
            // Without room for the thread list every piece runs here, one after another.
        }
        for (std::size_t k = 1; k < piezas; ++k) {
            // Within the reserved room the list never grows, so only starting the thread can fail.
            if (hilos.size() < hilos.capacity()) {
                try {
                    hilos.emplace_back(correr, k);
                    continue;
                } catch (...) {
                }
            }
            sin_hilo.push_back(k);
        }
        correr(0);
        for (std::size_t k : sin_hilo) correr(k);
    }
    for (const auto& f : fallos)
        if (f) return std::unexpected(texto_de_fallo(f));
    return {};
}

}  // namespace tabro
