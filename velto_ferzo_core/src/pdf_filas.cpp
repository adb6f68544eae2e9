// The second stage of the PDF extractor: positioned pieces of text laid out again into rows
// (pieces at about one height) and cells (pieces a wide enough gap apart).
#include "velto_ferzo_core/pdf_extractor.hpp"

#include "pdf_interno.hpp"

#include "tabro_core/celda.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace ferzo {

namespace {

// Orders on one key that stay strict weak orders when a value is not a number: NaN after
// every number, equal to another NaN.
bool antes_descendente(float a, float b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a > b;
}
bool antes_ascendente(float a, float b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

struct Fila {
    std::uint32_t flujo = 0;
    float referencia = 0.0F;
    std::vector<const FragmentoPdf*> fragmentos;
};

}  // namespace

namespace detalle {

FilasPdf disponer_filas_pdf(const std::vector<FragmentoPdf>& fragmentos, const OpcionesPdf& opciones) {
    std::vector<const FragmentoPdf*> orden;
    orden.reserve(fragmentos.size());
    for (const FragmentoPdf& f : fragmentos) orden.push_back(&f);
    std::stable_sort(orden.begin(), orden.end(), [](const FragmentoPdf* a, const FragmentoPdf* b) {
        if (a->flujo != b->flujo) return a->flujo < b->flujo;
        if (antes_descendente(a->y, b->y)) return true;
        if (antes_descendente(b->y, a->y)) return false;
        return antes_ascendente(a->x, b->x);
    });

    const float tolerancia = std::fmax(opciones.tolerancia_y, 0.5F);
    std::vector<Fila> filas;
    for (const FragmentoPdf* f : orden) {
        if (!filas.empty() && filas.back().flujo == f->flujo &&
            std::fabs(filas.back().referencia - f->y) <= tolerancia) {
            filas.back().fragmentos.push_back(f);
        } else {
            filas.push_back({f->flujo, f->y, {f}});
        }
    }

    const float hueco = std::fmax(opciones.umbral_espacio_col, 1.0F);
    FilasPdf r;
    r.celdas.reserve(filas.size());
    for (Fila& fila : filas) {
        std::stable_sort(fila.fragmentos.begin(), fila.fragmentos.end(),
                         [](const FragmentoPdf* a, const FragmentoPdf* b) { return antes_ascendente(a->x, b->x); });
        std::vector<std::string> celdas;
        float fin = -std::numeric_limits<float>::infinity();
        for (const FragmentoPdf* f : fila.fragmentos) {
            if (celdas.empty() || f->x - fin >= hueco) {
                celdas.push_back(f->texto);
            } else {
                if (!celdas.back().empty()) celdas.back() += ' ';
                celdas.back() += f->texto;
            }
            const float extremo = f->x + 4.5F * static_cast<float>(tabro::contar_caracteres(f->texto));
            if (extremo > fin) fin = extremo;
        }
        if (&fila != filas.data()) r.texto += '\n';
        for (std::size_t i = 0; i < celdas.size(); ++i) {
            if (i > 0) r.texto += '\t';
            r.texto += celdas[i];
            r.bytes_texto += celdas[i].size();
        }
        r.columnas = std::max(r.columnas, celdas.size());
        r.celdas.push_back(std::move(celdas));
    }
    return r;
}

tabro::TablaDatos tabla_de_filas_pdf(const FilasPdf& filas, std::string_view nombre, const OpcionesPdf& opciones) {
    const auto& celdas_filas = filas.celdas;
    const std::size_t columnas = filas.columnas;

    const bool con_encabezados = opciones.primera_fila_encabezados && celdas_filas.size() >= 2;
    std::vector<std::string> encabezados;
    encabezados.reserve(columnas);
    for (std::size_t i = 0; i < columnas; ++i) {
        std::string_view propio;
        if (con_encabezados && i < celdas_filas[0].size()) propio = tabro::recortar(celdas_filas[0][i]);
        encabezados.push_back(propio.empty() ? "Columna " + std::to_string(i + 1) : std::string(propio));
    }
    tabro::TablaDatos tabla = tabro::TablaDatos::con_filas_vacias(std::string(nombre), std::move(encabezados), 0,
                                                                  tabro::TipoColumna::Automatico, "$");
    tabro::ConstructorFilas constructor(columnas);
    for (std::size_t r = con_encabezados ? 1 : 0; r < celdas_filas.size(); ++r) {
        const auto fila = constructor.nueva_fila();
        for (std::size_t i = 0; i < celdas_filas[r].size(); ++i) fila[i] = tabro::parsear_numero_o_texto(celdas_filas[r][i]);
    }
    tabla.filas = tabro::Filas::de_bloques(std::move(constructor).terminar());
    return tabla;
}

}  // namespace detalle

std::pair<tabro::TablaDatos, std::string> reconstruir_tabla_pdf(const std::vector<FragmentoPdf>& fragmentos,
                                                                std::string_view nombre, const OpcionesPdf& opciones) {
    detalle::FilasPdf filas = detalle::disponer_filas_pdf(fragmentos, opciones);
    tabro::TablaDatos tabla = detalle::tabla_de_filas_pdf(filas, nombre, opciones);
    return {std::move(tabla), std::move(filas.texto)};
}

}  // namespace ferzo
