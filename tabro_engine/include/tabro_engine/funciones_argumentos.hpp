// How the built-in functions read their arguments and build their results; shared by
// the family files so every function reads "a number", "a number or a default" and
// "an integer" the same way.
#pragma once

#include "tabro_engine/evaluador.hpp"
#include "tabro_engine/funciones.hpp"

#include "tabro_core/numeros.hpp"

#include <charconv>
#include <cmath>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tabro::integradas {

inline std::unexpected<ErrorFormula> invalido(std::string_view mensaje) {
    return std::unexpected(ErrorFormula::argumentos_invalidos(std::string(mensaje)));
}
inline std::unexpected<ErrorFormula> division_por_cero() {
    return std::unexpected(ErrorFormula::division_por_cero());
}

// Text functions build at most tabro::kLargoMaximoTexto bytes.
inline std::unexpected<ErrorFormula> texto_demasiado_largo(std::string_view funcion) {
    return invalido("El texto resultante de " + std::string(funcion) + " supera el máximo de 64 MiB.");
}

// A computed number; a negative zero becomes zero.
inline ValorCelda numero(double x) { return ValorCelda::numero(x == 0.0 ? 0.0 : x); }

// "número x": the argument's number, or the argument's message.
inline std::expected<double, ErrorFormula> leer_numero(const ValorCelda& v, std::string_view mensaje) {
    if (auto n = valor_como_numero(v)) return *n;
    return invalido(mensaje);
}
// "número o d": the argument's number or the default.
inline double numero_o(const ValorCelda& v, double defecto) {
    return valor_como_numero(v).value_or(defecto);
}
// Truncated toward zero, saturating at the limits of a signed 64-bit integer (NaN is 0).
inline long long entero(double x) { return a_entero_saturado(std::trunc(x)); }
// As entero, saturating at the limits of a signed 32-bit integer.
inline int entero32(double x) {
    const long long v = entero(x);
    if (v > 2147483647LL) return 2147483647;
    if (v < -2147483648LL) return -2147483647 - 1;
    return static_cast<int>(v);
}

inline std::string texto_entero(long long v) {
    char buf[24];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    return std::string(buf, p);
}

// Names to entries, found on every call of a formula: open addressing over a power-of-two
// table with a cheap hash, so a lookup costs a few byte compares.
template <class T>
class IndiceNombres {
public:
    void agregar(std::string_view nombre, T valor) {
        if ((usadas_ + 1) * 2 > ranuras_.size()) crecer();
        insertar(nombre, valor);
    }
    const T* buscar(std::string_view nombre) const {
        if (ranuras_.empty()) return nullptr;
        const std::size_t mascara = ranuras_.size() - 1;
        for (std::size_t i = dispersion(nombre) & mascara;; i = (i + 1) & mascara) {
            const Ranura& r = ranuras_[i];
            if (!r.ocupada) return nullptr;
            if (r.nombre == nombre) return &r.valor;
        }
    }

private:
    struct Ranura {
        std::string_view nombre;
        T valor{};
        bool ocupada = false;
    };
    static std::size_t dispersion(std::string_view s) {
        std::size_t h = 1469598103934665603ULL;
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
        return h ^ (h >> 29);
    }
    void insertar(std::string_view nombre, T valor) {
        const std::size_t mascara = ranuras_.size() - 1;
        for (std::size_t i = dispersion(nombre) & mascara;; i = (i + 1) & mascara) {
            Ranura& r = ranuras_[i];
            if (!r.ocupada) {
                r = {nombre, valor, true};
                ++usadas_;
                return;
            }
            if (r.nombre == nombre) return;  // the first entry of a name wins
        }
    }
    void crecer() {
        std::vector<Ranura> viejas = std::move(ranuras_);
        ranuras_.assign(viejas.empty() ? 64 : viejas.size() * 2, Ranura{});
        usadas_ = 0;
        for (const Ranura& r : viejas)
            if (r.ocupada) insertar(r.nombre, r.valor);
    }
    std::vector<Ranura> ranuras_;
    std::size_t usadas_ = 0;
};

enum class Orden { Menor, MenorIgual, Mayor, MayorIgual };
// The order of two values by comparar_valores; a pair that is not comparable meets none.
inline bool cumple_orden(const ValorCelda& a, const ValorCelda& b, Orden orden) {
    const std::partial_ordering c = comparar_valores(a, b);
    switch (orden) {
        case Orden::Menor: return c < 0;
        case Orden::MenorIgual: return c <= 0;
        case Orden::Mayor: return c > 0;
        case Orden::MayorIgual: return c >= 0;
    }
    return false;
}

}  // namespace tabro::integradas
