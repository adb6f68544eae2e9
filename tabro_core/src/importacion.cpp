// Worksheet ranges to tables, and selections to clipboard text.
#include "tabro_core/importacion.hpp"

#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace tabro {

namespace {

std::string_view nombre_error(ErrorCeldaLibro e) {
    switch (e) {
        case ErrorCeldaLibro::Div0: return "#Div0";
        case ErrorCeldaLibro::NA: return "#NA";
        case ErrorCeldaLibro::Name: return "#Name";
        case ErrorCeldaLibro::Null: return "#Null";
        case ErrorCeldaLibro::Num: return "#Num";
        case ErrorCeldaLibro::Ref: return "#Ref";
        case ErrorCeldaLibro::Value: return "#Value";
        case ErrorCeldaLibro::GettingData: return "#GettingData";
    }
    return "#NA";
}

constexpr std::string_view kMedianoche = " 00:00:00";

}  // namespace

ValorCelda celda_excel_a_valor(const CeldaLibro& celda) {
    using T = CeldaLibro::Tipo;
    switch (celda.tipo) {
        case T::Vacia: return ValorCelda::vacia();
        case T::Entero: return ValorCelda::numero(static_cast<double>(celda.entero));
        case T::Flotante:
            if (!std::isfinite(celda.numero)) return ValorCelda::texto(numero_texto_plano(celda.numero));
            return ValorCelda::numero(celda.numero == 0.0 ? 0.0 : celda.numero);
        case T::Texto: return parsear_numero_o_texto(celda.texto);
        case T::Booleano: return ValorCelda::booleano(celda.booleano);
        case T::FechaHora: {
            std::string t = texto_fecha_serial(celda.numero, celda.sistema_1904);
            if (t.empty()) return ValorCelda::numero(celda.numero);
            if (t.ends_with(kMedianoche)) t.resize(t.size() - kMedianoche.size());
            return ValorCelda::texto(t);
        }
        case T::FechaHoraIso:
        case T::DuracionIso: return ValorCelda::texto(celda.texto);
        case T::Error: return ValorCelda::texto(nombre_error(celda.error));
    }
    return ValorCelda::vacia();
}

std::vector<std::string> encabezados_desde_fila(std::span<const CeldaLibro> fila) {
    std::vector<std::string> encabezados;
    encabezados.reserve(fila.size());
    for (std::size_t j = 0; j < fila.size(); ++j) {
        std::string texto(recortar(celda_excel_a_valor(fila[j]).a_texto()));
        if (texto.empty()) texto = "Columna " + std::to_string(j + 1);
        encabezados.push_back(std::move(texto));
    }
    return encabezados;
}

TablaDatos rango_excel_a_tabla(const RangoHoja& rango, std::string nombre_archivo) {
    TablaDatos tabla;
    tabla.nombre_archivo = std::move(nombre_archivo);
    if (rango.celdas.empty() || rango.ancho == 0) return tabla;
    const std::size_t ancho = rango.ancho;
    const std::size_t primera = std::min(ancho, rango.celdas.size());
    std::vector<CeldaLibro> fila0(rango.celdas.begin(), rango.celdas.begin() + static_cast<std::ptrdiff_t>(primera));
    fila0.resize(ancho);
    tabla.encabezados = encabezados_desde_fila(fila0);
    std::vector<Fila> filas;
    filas.reserve(rango.filas() > 0 ? rango.filas() - 1 : 0);
    for (std::size_t inicio = ancho; inicio < rango.celdas.size(); inicio += ancho) {
        Fila fila(ancho);
        const std::size_t n = std::min(ancho, rango.celdas.size() - inicio);
        for (std::size_t j = 0; j < n; ++j) fila[j] = celda_excel_a_valor(rango.celdas[inicio + j]);
        filas.push_back(std::move(fila));
    }
    tabla.filas = Filas(std::move(filas));
    tabla.tipos_columnas.assign(ancho, TipoColumna::Automatico);
    return tabla;
}

std::string copiar_seleccion_tsv(const TablaDatos& tabla,
                                 std::span<const std::pair<std::size_t, std::size_t>> seleccion) {
    struct HashPar {
        std::size_t operator()(const std::pair<std::size_t, std::size_t>& p) const noexcept {
            return std::hash<std::size_t>{}(p.first * 0x9E3779B97F4A7C15ULL ^ p.second);
        }
    };
    std::unordered_set<std::pair<std::size_t, std::size_t>, HashPar> conjunto;
    const std::size_t filas = tabla.filas.size();
    const std::size_t columnas = tabla.encabezados.size();
    std::size_t f0 = SIZE_MAX, f1 = 0, c0 = SIZE_MAX, c1 = 0;
    for (const auto& p : seleccion) {
        if (p.first >= filas || p.second >= columnas) continue;
        conjunto.insert(p);
        f0 = std::min(f0, p.first);
        f1 = std::max(f1, p.first);
        c0 = std::min(c0, p.second);
        c1 = std::max(c1, p.second);
    }
    std::string texto;
    if (conjunto.empty()) return texto;
    for (std::size_t r = f0; r <= f1; ++r) {
        if (r > f0) texto.push_back('\n');
        const Fila& fila = tabla.filas[r];
        for (std::size_t c = c0; c <= c1; ++c) {
            if (c > c0) texto.push_back('\t');
            if (c >= fila.size() || !conjunto.contains({r, c})) continue;
            std::string campo = fila[c].a_texto();
            std::replace_if(campo.begin(), campo.end(), [](char ch) { return ch == '\t' || ch == '\r' || ch == '\n'; }, ' ');
            texto += campo;
        }
    }
    return texto;
}

}  // namespace tabro
