// Figures about a table that change nothing: the profile of one column, the figures of
// a selection of cells, the points of a quick chart and the cross-tab of one column.
#pragma once

#include "tabro_core/celda.hpp"
#include "tabro_core/tabla.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabro {

struct TramoHistograma {
    double desde = 0;
    double hasta = 0;
    std::size_t conteo = 0;

    friend bool operator==(const TramoHistograma&, const TramoHistograma&) = default;
};

struct ValorFrecuente {
    std::string texto;
    std::size_t conteo = 0;

    friend bool operator==(const ValorFrecuente&, const ValorFrecuente&) = default;
};

struct PerfilColumna {
    std::string nombre;
    TipoColumna tipo = TipoColumna::Automatico;
    std::size_t total_filas = 0;
    std::size_t vacias = 0;
    std::size_t numericas = 0;
    std::size_t textos = 0;
    std::size_t verdaderos = 0;
    std::size_t falsos = 0;
    std::size_t valores_unicos = 0;
    std::optional<double> suma, promedio, minimo, maximo;
    std::optional<double> mediana, q1, q3;
    std::optional<double> desviacion_estandar;
    std::vector<TramoHistograma> histograma;
    std::optional<std::size_t> longitud_minima, longitud_maxima;
    std::optional<double> longitud_promedio;
    std::optional<std::string> fecha_minima, fecha_maxima;
    std::vector<ValorFrecuente> frecuentes;  // at most 5
};

struct ResumenSeleccion {
    std::size_t celdas = 0;
    std::size_t vacias = 0;
    std::size_t numericas = 0;
    std::optional<double> suma, promedio, minimo, maximo;
};

struct PuntosGrafica {
    std::vector<std::pair<double, double>> puntos;
    std::size_t total = 0;  // valid pairs before sampling
};

enum class AgregacionCruceTabla : std::uint8_t { Conteo, Suma, Promedio, Minimo, Maximo };

inline constexpr AgregacionCruceTabla kAgregacionesCruce[] = {
    AgregacionCruceTabla::Conteo, AgregacionCruceTabla::Suma, AgregacionCruceTabla::Promedio,
    AgregacionCruceTabla::Minimo, AgregacionCruceTabla::Maximo,
};

// "Conteo", "Suma", "Promedio", "Mínimo", "Máximo".
std::string_view nombre_visible(AgregacionCruceTabla agregacion);

struct FilaCruce {
    std::string vudiv;
    std::size_t conteo = 0;
    double valor = 0;

    friend bool operator==(const FilaCruce&, const FilaCruce&) = default;
};

struct ResultadoCruce {
    std::string columna_vudiv;
    std::vector<FilaCruce> filas;
    std::optional<std::string> columna_valor;
    double total = 0;
    AgregacionCruceTabla agregacion = AgregacionCruceTabla::Conteo;
};

struct FechaTexto {
    std::int32_t anio = 0;
    std::uint8_t mes = 1;
    std::uint8_t dia = 1;

    friend bool operator==(const FechaTexto&, const FechaTexto&) = default;
    friend auto operator<=>(const FechaTexto&, const FechaTexto&) = default;
};

inline constexpr std::size_t kTramosHistograma = 10;
inline constexpr std::size_t kMaxFrecuentes = 5;

// None when the column index is not a column of the table.
std::optional<PerfilColumna> calcular_perfil_columna(const TablaDatos& tabla, std::size_t columna);

ResumenSeleccion resumen_seleccion(const TablaDatos& tabla,
                                   std::span<const std::pair<std::size_t, std::size_t>> celdas);

// maximo 0 means every pair; otherwise evenly spread samples that keep the first and last.
PuntosGrafica pares_para_grafica(const TablaDatos& tabla, bool usar_x, std::size_t columna_x,
                                 std::size_t columna_y, std::size_t maximo);

// filas: when given, only those rows (out-of-range and repeated indexes ignored).
std::optional<ResultadoCruce> calcular_cruce(const TablaDatos& tabla, std::size_t columna_vudiv,
                                             std::optional<std::size_t> columna_valor,
                                             AgregacionCruceTabla agregacion,
                                             std::optional<std::span<const std::size_t>> filas);

// numeros sorted ascending.
std::vector<TramoHistograma> histograma_numeros(std::span<const double> numeros, double minimo,
                                                double maximo, std::size_t tramos);

// Year-month-day or day-month-year with "-" or "/", month also as a short Spanish or
// English name; a time after "T" or a blank is ignored.
std::optional<FechaTexto> detectar_fecha_texto(std::string_view texto);

}  // namespace tabro
