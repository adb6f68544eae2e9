// Rows in copy-on-write blocks. Blocks start uniform (kBloque rows each); erasing or
// inserting one row touches only its block, after which rows are found through the
// table of block starts.
#include "tabro_core/tabla.hpp"

#include <algorithm>

namespace tabro {

Filas::Filas(std::vector<Fila> filas) { construir(std::move(filas)); }

Filas::Filas(std::initializer_list<Fila> filas) { construir(std::vector<Fila>(filas)); }

void Filas::construir(std::vector<Fila>&& filas) {
    bloques_.clear();
    inicios_.clear();
    uniforme_ = true;
    total_ = filas.size();
    if (filas.empty()) return;
    bloques_.reserve((filas.size() + kBloque - 1) / kBloque);
    for (std::size_t i = 0; i < filas.size(); i += kBloque) {
        auto b = nuevo_bloque();
        std::size_t fin = std::min(filas.size(), i + kBloque);
        b->filas.reserve(fin - i);
        for (std::size_t k = i; k < fin; ++k) b->filas.push_back(std::move(filas[k]));
        bloques_.push_back(std::move(b));
    }
}

std::pair<std::size_t, std::size_t> Filas::ubicar_lento(std::size_t i) const noexcept {
    auto it = std::upper_bound(inicios_.begin(), inicios_.end(), i);
    std::size_t b = static_cast<std::size_t>(it - inicios_.begin()) - 1;
    return {b, i - inicios_[b]};
}

void Filas::recalcular_inicios() {
    // Drop blocks left empty: the walking iterators rely on every block holding a row.
    std::erase_if(bloques_, [](const PunteroBloque& b) { return b->filas.empty(); });
    uniforme_ = true;
    for (std::size_t b = 0; b + 1 < bloques_.size(); ++b) {
        if (bloques_[b]->filas.size() != kBloque) {
            uniforme_ = false;
            break;
        }
    }
    inicios_.clear();
    if (uniforme_) return;
    inicios_.reserve(bloques_.size());
    std::size_t inicio = 0;
    for (const auto& b : bloques_) {
        inicios_.push_back(inicio);
        inicio += b->filas.size();
    }
}

Filas::Bloque& Filas::bloque_propio(std::size_t b) {
    auto& p = bloques_[b];
    if (!p.unico()) {
        PunteroBloque copia = nuevo_bloque();
        copia->filas = p->filas;
        p = std::move(copia);
    }
    return *p;
}

Fila& Filas::mut(std::size_t i) {
    auto [b, o] = ubicar(i);
    return bloque_propio(b).filas[o];
}

void Filas::push_back(Fila fila) {
    if (bloques_.empty() || bloques_.back()->filas.size() >= kBloque) {
        // A last block larger than kBloque (left by insert) stops being last: no longer uniform.
        bool rompe = !bloques_.empty() && bloques_.back()->filas.size() != kBloque;
        if (!uniforme_) inicios_.push_back(total_);
        bloques_.push_back(nuevo_bloque());
        bloques_.back()->filas.push_back(std::move(fila));
        ++total_;
        if (uniforme_ && rompe) recalcular_inicios();
        return;
    }
    bloque_propio(bloques_.size() - 1).filas.push_back(std::move(fila));
    ++total_;
}

void Filas::pop_back() {
    if (total_ == 0) return;
    bloque_propio(bloques_.size() - 1).filas.pop_back();
    --total_;
    if (bloques_.back()->filas.empty()) {
        bloques_.pop_back();
        if (!uniforme_) inicios_.pop_back();
    }
}

void Filas::clear() noexcept {
    bloques_.clear();
    inicios_.clear();
    total_ = 0;
    uniforme_ = true;
}

void Filas::erase(std::size_t i) {
    if (i >= total_) return;
    auto [b, o] = ubicar(i);
    auto& filas = bloque_propio(b).filas;
    filas.erase(filas.begin() + static_cast<std::ptrdiff_t>(o));
    --total_;
    if (b + 1 == bloques_.size() && !filas.empty()) {
        // The last block may be short without breaking uniformity.
        if (!uniforme_) recalcular_inicios();
        return;
    }
    recalcular_inicios();
}

void Filas::insert(std::size_t i, Fila fila) {
    if (i >= total_) {
        push_back(std::move(fila));
        return;
    }
    auto [b, o] = ubicar(i);
    auto& filas = bloque_propio(b).filas;
    filas.insert(filas.begin() + static_cast<std::ptrdiff_t>(o), std::move(fila));
    ++total_;
    if (filas.size() >= 2 * kBloque) {
        auto mitad = nuevo_bloque();
        mitad->filas.assign(std::make_move_iterator(filas.begin() + kBloque), std::make_move_iterator(filas.end()));
        filas.resize(kBloque);
        bloques_.insert(bloques_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(mitad));
    }
    recalcular_inicios();
}

void Filas::resize(std::size_t n) {
    while (total_ > n) {
        auto& ultimo = bloques_.back()->filas;
        std::size_t sobran = total_ - n;
        if (sobran >= ultimo.size()) {
            total_ -= ultimo.size();
            bloques_.pop_back();
            if (!uniforme_) inicios_.pop_back();
        } else {
            auto& propio = bloque_propio(bloques_.size() - 1).filas;
            propio.resize(propio.size() - sobran);
            total_ = n;
        }
    }
    while (total_ < n) push_back(Fila{});
}

std::size_t Filas::retener(const std::function<bool(std::size_t, const Fila&)>& conservar) {
    std::vector<bool> queda(total_);
    std::size_t quedan = 0;
    {
        std::size_t i = 0;
        for (const Fila& f : *this) {
            queda[i] = conservar(i, f);
            quedan += queda[i];
            ++i;
        }
    }
    if (quedan == total_) return 0;
    std::vector<std::size_t> orden;
    orden.reserve(quedan);
    for (std::size_t i = 0; i < total_; ++i)
        if (queda[i]) orden.push_back(i);
    std::size_t antes = total_;
    reordenar(orden);
    return antes - quedan;
}

void Filas::reordenar(std::span<const std::size_t> orden) {
    // Rows used once and held by this table alone are moved; the others are copied.
    std::vector<std::uint8_t> usos(total_, 0);
    std::size_t validos = 0;
    for (std::size_t i : orden) {
        if (i >= total_) continue;
        ++validos;
        if (usos[i] < 2) ++usos[i];
    }
    std::vector<bool> bloque_propio_de(bloques_.size());
    for (std::size_t b = 0; b < bloques_.size(); ++b) bloque_propio_de[b] = bloques_[b].unico();
    auto fila_en = [this](std::size_t i) -> std::pair<std::size_t, Fila*> {
        auto [b, o] = ubicar(i);
        return {b, &bloques_[b]->filas[o]};
    };
    std::vector<PunteroBloque> nuevos;
    nuevos.reserve((validos + kBloque - 1) / kBloque);
    std::size_t puestos = 0;
    constexpr std::size_t kAdelanto = 16;
    for (std::size_t k = 0; k < orden.size(); ++k) {
        // Rows are read in a random order: fetch a few ahead.
        if (k + kAdelanto < orden.size() && orden[k + kAdelanto] < total_)
            __builtin_prefetch(fila_en(orden[k + kAdelanto]).second);
        const std::size_t i = orden[k];
        if (i >= total_) continue;
        if (nuevos.empty() || nuevos.back()->filas.size() == kBloque) {
            nuevos.push_back(nuevo_bloque());
            nuevos.back()->filas.reserve(std::min(kBloque, validos - puestos));
        }
        auto [b, fila] = fila_en(i);
        if (bloque_propio_de[b] && usos[i] == 1) {
            nuevos.back()->filas.push_back(std::move(*fila));
        } else {
            nuevos.back()->filas.push_back(*fila);
        }
        ++puestos;
    }
    bloques_ = std::move(nuevos);
    inicios_.clear();
    uniforme_ = true;
    total_ = validos;
}

Filas::RangoMutable Filas::mutables() {
    for (std::size_t b = 0; b < bloques_.size(); ++b) bloque_propio(b);
    return RangoMutable(this);
}

std::vector<Fila> Filas::a_vector() const {
    std::vector<Fila> r;
    r.reserve(total_);
    for (const Fila& f : *this) r.push_back(f);
    return r;
}

bool operator==(const Filas& a, const Filas& b) {
    if (a.total_ != b.total_) return false;
    auto ia = a.begin();
    for (const Fila& f : b) {
        if (!(*ia == f)) return false;
        ++ia;
    }
    return true;
}

std::size_t Filas::bloques_compartidos() const noexcept {
    std::size_t n = 0;
    for (const auto& b : bloques_) n += b.usos() > 1;
    return n;
}

}  // namespace tabro
