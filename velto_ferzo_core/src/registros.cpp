// Flat records into a table (see registros.hpp).
#include "registros.hpp"

#include "tabro_core/cargadores.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace ferzo {

namespace detalle {

// Builds a table from records that arrive one by one. agregar sorts each record's fields with
// ordenar_campos, maps names to columns and appends the cells to the open block; cerrar_bloque
// turns that block into rows or sets it aside as loose cells; terminar closes the last block,
// expands the loose ones and joins them all in arrival order. Columns are only ever added, so an
// early block can be narrower than the final table and is widened at the end. Once a size check
// sets motivo_, agregar drops what it gets and terminar returns that reason.
void ordenar_campos(std::vector<CampoPlano>& campos) {
    const auto por_nombre = [](const CampoPlano& a, const CampoPlano& b) { return a.nombre < b.nombre; };
    if (std::is_sorted(campos.begin(), campos.end(), por_nombre)) {
        // is_sorted also accepts equal neighbours, so duplicates need this second look before the
        // list can be left untouched.
        if (std::adjacent_find(campos.begin(), campos.end(), [](const CampoPlano& a, const CampoPlano& b) {
                return a.nombre == b.nombre;
            }) == campos.end())
            return;
    } else {
        // Stability matters: equal names must keep the order they were found in for the last one
        // to win below.
        std::stable_sort(campos.begin(), campos.end(), por_nombre);
    }
    // Of equal names the last found stays: it replaced the others.
    std::size_t escrito = 0;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        // With a=1, a=2, b=3 the first a is skipped, a=2 moves to place 0, b=3 to place 1, and the
        // list is cut to two.
        if (i + 1 < campos.size() && campos[i + 1].nombre == campos[i].nombre) continue;
        if (escrito != i) campos[escrito] = std::move(campos[i]);
        ++escrito;
    }
    campos.resize(escrito);
}

ConstructorRegistros::ConstructorRegistros() : memoria_(tabro::memoria_disponible()) {}

void ConstructorRegistros::agregar(std::vector<CampoPlano>& campos) {
    if (motivo_) {
        // Emptied even when dropped, since callers refill the same list without clearing it.
        campos.clear();
        return;
    }
    ordenar_campos(campos);
    bool misma_forma = campos.size() == previos_.size();
    // Both lists are sorted and free of duplicates, so comparing place by place is enough to know
    // the shape is the same.
    for (std::size_t i = 0; misma_forma && i < campos.size(); ++i) misma_forma = campos[i].nombre == previos_[i];
    if (!misma_forma) {
        previos_.resize(campos.size());
        columnas_previas_.resize(campos.size());
        for (std::size_t i = 0; i < campos.size(); ++i) {
            // A known name keeps its column; a new one takes the next index. After columns a and
            // b, a record with a and c gets 0 and 2.
            auto [it, nueva] = indice_.try_emplace(campos[i].nombre, columnas_.size());
            if (nueva) columnas_.push_back(campos[i].nombre);
            previos_[i] = campos[i].nombre;
            columnas_previas_[i] = it->second;
        }
    }
    for (std::size_t i = 0; i < campos.size(); ++i) {
        const ValorCelda& v = campos[i].valor;
        // Measured before the value is moved out on the next line.
        if (v.es_texto()) bytes_texto_ += v.como_texto().size();
        celdas_.push_back(std::move(campos[i].valor));
        columnas_celdas_.push_back(static_cast<std::uint32_t>(columnas_previas_[i]));
    }
    // Ends are running totals within the open block: records of two and three cells give 2 and 5.
    fines_.push_back(celdas_.size());
    presentes_ += campos.size();
    ++filas_;
    campos.clear();
    if (fines_.size() == tabro::Filas::kBloque) cerrar_bloque();
    // Now and then: what the records kept as such take (the open block's lists as large as
    // their next growth makes them), and the table's cells, those made and those to come.
    constexpr std::size_t kCada = 4096;
    if (filas_ % kCada == 0) {
        const std::size_t propios = 2 * (celdas_.capacity() * sizeof(ValorCelda) +
                                         columnas_celdas_.capacity() * sizeof(std::uint32_t) +
                                         fines_.capacity() * sizeof(std::size_t)) +
                                    bytes_registros_ + bytes_texto_;
        // The source's size is only known to terminar, so the largest value takes its place here.
        motivo_ = demasiado_grande(filas_, columnas_.size(), presentes_, propios, SIZE_MAX, memoria_);
    }
}

void ConstructorRegistros::cerrar_bloque() {
    // Happens when the last record exactly filled a block, which agregar has already closed.
    if (fines_.empty()) return;
    const std::size_t filas = fines_.size();
    const std::size_t ancho = columnas_.size();
    Bloque b;
    // At least half of the rows' cells are the records' own (and the block within a block's
    // limit): rows now. Otherwise the cells wait, with their columns, for the table's width.
    const bool lleno = filas * ancho <= 2 * celdas_.size() && filas * ancho <= UINT32_MAX;
    if (lleno) {
        auto& celdas = b.filas.celdas;
        celdas.reserve(tabro::Filas::celdas_con_holgura(filas * ancho, filas));
        celdas.resize(filas * ancho);
        b.filas.filas_iguales(filas, ancho);
        std::size_t k = 0;
        // k runs on across records because the ends are cumulative. With a width of 4, column 3 of
        // row 2 lands in cell 11; cells no record fills keep their default value.
        for (std::size_t r = 0; r < filas; ++r)
            for (; k < fines_[r]; ++k) celdas[r * ancho + columnas_celdas_[k]] = std::move(celdas_[k]);
    } else {
        // The cells are moved but the list itself is not, so its room serves the next block.
        b.celdas.assign(std::make_move_iterator(celdas_.begin()), std::make_move_iterator(celdas_.end()));
        b.columnas = columnas_celdas_;
        b.fines = fines_;
        bytes_registros_ += b.celdas.size() * (sizeof(ValorCelda) + sizeof(std::uint32_t)) + filas * sizeof(std::size_t);
    }
    bloques_.push_back(std::move(b));
    celdas_.clear();
    columnas_celdas_.clear();
    fines_.clear();
}

std::expected<TablaDatos, std::string> ConstructorRegistros::terminar(std::string nombre, std::size_t bytes_origen) && {
    if (motivo_) return std::unexpected(std::move(*motivo_));
    if (filas_ == 0) return std::unexpected(std::string(kSinRegistros));
    // Records were added, but none had a field.
    if (columnas_.empty()) return std::unexpected(std::string(kSinCampos));
    // Checked before any loose block is expanded to full width, this time with the real source
    // size.
    if (auto motivo = demasiado_grande(filas_, columnas_.size(), presentes_, bytes_texto_, bytes_origen, memoria_))
        return std::unexpected(std::move(*motivo));
    cerrar_bloque();
    celdas_ = {};
    columnas_celdas_ = {};
    fines_ = {};
    // Taken now because the next line moves the column names away.
    const std::size_t ancho = columnas_.size();
    TablaDatos tabla = crear_tabla(std::move(nombre), std::move(columnas_), 0, TipoColumna::Automatico, "$");
    std::vector<tabro::Filas::CeldasBloque> filas;
    filas.reserve(bloques_.size());
    bool estrechas = false;
    for (Bloque& b : bloques_) {
        // No ends means the block already became rows: cerrar_bloque never stores an empty block,
        // so a loose one has at least one end.
        if (b.fines.empty()) {
            // All rows of such a block share one width, so the first row's end tells it.
            estrechas = estrechas || b.filas.fin(0) < ancho;
            filas.push_back(std::move(b.filas));
            continue;
        }
        // Rows of the table's width, each record's cells in its columns; its records go.
        tabro::ConstructorFilas desde_registros(ancho);
        desde_registros.reservar(b.fines.size());
        std::size_t k = 0;
        for (const std::size_t fin : b.fines) {
            const auto fila = desde_registros.nueva_fila();
            for (; k < fin; ++k) fila[b.columnas[k]] = std::move(b.celdas[k]);
        }
        // The loose cells are let go before the next block is expanded, so both forms are held for
        // one block at a time.
        b = {};
        for (auto& hecho : std::move(desde_registros).terminar()) filas.push_back(std::move(hecho));
    }
    bloques_ = {};
    tabla.filas = tabro::Filas::de_bloques(std::move(filas));
    // Blocks that closed before the last columns appeared.
    if (estrechas) tabla.filas.ensanchar(ancho);
    return tabla;
}

}  // namespace detalle

std::expected<TablaDatos, std::string> tabla_desde_registros(std::string nombre, const std::vector<RegistroPlano>& registros) {
    detalle::ConstructorRegistros constructor;
    std::vector<detalle::CampoPlano> campos;
    std::size_t bytes = 0;
    for (const RegistroPlano& registro : registros) {
        for (const auto& [k, v] : registro) {
            campos.push_back({k, v});
            // There is no source text here, so its size is estimated from the names and a fixed
            // size per cell; a six-letter name counts 6 plus sizeof(ValorCelda).
            bytes += k.size() + sizeof(ValorCelda);
        }
        constructor.agregar(campos);
    }
    return std::move(constructor).terminar(std::move(nombre), bytes);
}

}  // namespace ferzo
