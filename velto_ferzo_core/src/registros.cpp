// Flat records into a table (see registros.hpp).
#include "registros.hpp"

#include <algorithm>

namespace ferzo {

namespace detalle {

void ordenar_campos(std::vector<CampoPlano>& campos) {
    const auto por_nombre = [](const CampoPlano& a, const CampoPlano& b) { return a.nombre < b.nombre; };
    if (std::is_sorted(campos.begin(), campos.end(), por_nombre)) {
        if (std::adjacent_find(campos.begin(), campos.end(), [](const CampoPlano& a, const CampoPlano& b) {
                return a.nombre == b.nombre;
            }) == campos.end())
            return;
    } else {
        std::stable_sort(campos.begin(), campos.end(), por_nombre);
    }
    // Of equal names the last found stays: it replaced the others.
    std::size_t escrito = 0;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        if (i + 1 < campos.size() && campos[i + 1].nombre == campos[i].nombre) continue;
        if (escrito != i) campos[escrito] = std::move(campos[i]);
        ++escrito;
    }
    campos.resize(escrito);
}

void ConstructorRegistros::agregar(std::vector<CampoPlano>& campos) {
    ordenar_campos(campos);
    bool misma_forma = campos.size() == previos_.size();
    for (std::size_t i = 0; misma_forma && i < campos.size(); ++i) misma_forma = campos[i].nombre == previos_[i];
    if (!misma_forma) {
        previos_.resize(campos.size());
        columnas_previas_.resize(campos.size());
        for (std::size_t i = 0; i < campos.size(); ++i) {
            auto [it, nueva] = indice_.try_emplace(campos[i].nombre, columnas_.size());
            if (nueva) columnas_.push_back(campos[i].nombre);
            previos_[i] = campos[i].nombre;
            columnas_previas_[i] = it->second;
        }
    }
    const std::size_t inicio = celdas_.size();
    celdas_.resize(inicio + columnas_.size());
    for (std::size_t i = 0; i < campos.size(); ++i) celdas_[inicio + columnas_previas_[i]] = std::move(campos[i].valor);
    fines_.push_back(celdas_.size());
    campos.clear();
}

std::expected<TablaDatos, std::string> ConstructorRegistros::terminar(std::string nombre) && {
    if (fines_.empty()) return std::unexpected(std::string(kSinRegistros));
    if (columnas_.empty()) return std::unexpected(std::string(kSinCampos));
    TablaDatos tabla = crear_tabla(std::move(nombre), std::move(columnas_), 0, TipoColumna::Automatico, "$");
    tabro::ConstructorFilas filas(tabla.encabezados.size());
    std::size_t inicio = 0;
    for (const std::size_t fin : fines_) {
        const auto fila = filas.nueva_fila();
        std::move(celdas_.begin() + static_cast<std::ptrdiff_t>(inicio), celdas_.begin() + static_cast<std::ptrdiff_t>(fin),
                  fila.begin());
        inicio = fin;
    }
    celdas_ = {};
    tabla.filas = tabro::Filas::de_bloques(std::move(filas).terminar());
    return tabla;
}

}  // namespace detalle

std::expected<TablaDatos, std::string> tabla_desde_registros(std::string nombre, const std::vector<RegistroPlano>& registros) {
    detalle::ConstructorRegistros constructor;
    std::vector<detalle::CampoPlano> campos;
    for (const RegistroPlano& registro : registros) {
        for (const auto& [k, v] : registro) campos.push_back({k, v});
        constructor.agregar(campos);
    }
    return std::move(constructor).terminar(std::move(nombre));
}

}  // namespace ferzo
