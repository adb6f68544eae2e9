// Undo and redo by snapshots. A snapshot shares every row block with the table it was
// taken from, so registering costs the block list, not the rows.
#include "tabro_core/historial.hpp"

namespace tabro {

namespace {

constexpr std::size_t kLimite = 25;
constexpr std::size_t kLimiteGrande = 5;
constexpr std::size_t kFilasGrande = 50000;  // more rows than this make a table large

}  // namespace

std::vector<TablaDatos> HistorialCambios::registrar(const TablaDatos& antes) {
    std::vector<TablaDatos> soltadas;
    pila_deshacer.push_back(antes);
    const std::size_t limite = antes.filas.size() > kFilasGrande ? kLimiteGrande : kLimite;
    while (pila_deshacer.size() > limite) {
        soltadas.push_back(std::move(pila_deshacer.front()));
        pila_deshacer.pop_front();
    }
    for (TablaDatos& t : pila_rehacer) soltadas.push_back(std::move(t));
    pila_rehacer.clear();
    return soltadas;
}

std::optional<TablaDatos> HistorialCambios::deshacer(TablaDatos actual) {
    if (pila_deshacer.empty()) return std::nullopt;
    std::optional<TablaDatos> r(std::move(pila_deshacer.back()));
    pila_deshacer.pop_back();
    pila_rehacer.push_back(std::move(actual));
    return r;
}

std::optional<TablaDatos> HistorialCambios::rehacer(TablaDatos actual) {
    if (pila_rehacer.empty()) return std::nullopt;
    std::optional<TablaDatos> r(std::move(pila_rehacer.back()));
    pila_rehacer.pop_back();
    pila_deshacer.push_back(std::move(actual));
    return r;
}

void HistorialCambios::limpiar() {
    pila_deshacer.clear();
    pila_rehacer.clear();
}

}  // namespace tabro
