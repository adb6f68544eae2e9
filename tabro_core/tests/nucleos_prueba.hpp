// Holding the calling thread to fewer processors for a test: work that counts the cores it
// may use (nucleos_disponibles) then runs as it would on a smaller machine.
#pragma once

#include <sched.h>

namespace prueba {

// Pins the calling thread to the first `n` processors of its mask while it lives, then
// gives the mask back.
class Fijar {
public:
    explicit Fijar(unsigned n) {
        CPU_ZERO(&antes_);
        if (::sched_getaffinity(0, sizeof antes_, &antes_) != 0) return;
        cpu_set_t nuevo;
        CPU_ZERO(&nuevo);
        unsigned puestos = 0;
        for (int c = 0; c < CPU_SETSIZE && puestos < n; ++c) {
            if (!CPU_ISSET(c, &antes_)) continue;
            CPU_SET(c, &nuevo);
            ++puestos;
        }
        hecho_ = puestos == n && ::sched_setaffinity(0, sizeof nuevo, &nuevo) == 0;
    }
    ~Fijar() {
        if (hecho_) ::sched_setaffinity(0, sizeof antes_, &antes_);
    }
    Fijar(const Fijar&) = delete;
    Fijar& operator=(const Fijar&) = delete;
    bool hecho() const { return hecho_; }

private:
    cpu_set_t antes_;
    bool hecho_ = false;
};

}  // namespace prueba
