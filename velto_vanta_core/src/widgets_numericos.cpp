// The cards that read numbers or dates row by row: trend line, scatter plot, histogram and
// time line, and the reading of a date from a cell.
#include "widgets_comun.hpp"

#include "tabro_engine/fechas.hpp"

#include <charconv>
#include <map>

namespace vanta {

namespace detalle {

namespace {

// Returns a moving-average window between 2 and the smallest of the request, the point count and
// 60. A request of 0 or 1 gives 2, and 100 over 40 points gives 40. The caller must have at least
// two points, since the lower bound is not checked against puntos.
std::uint64_t ventana_media(std::uint64_t pedida, std::size_t puntos) {
    if (pedida < 2) return 2;
    return std::min<std::uint64_t>({pedida, puntos, 60});
}

// An unsigned decimal with an optional "+" and leading zeros, within 1..maximo.
std::optional<unsigned> parte_natural(std::string_view s, unsigned maximo) {
    // Only one plus is dropped: "+7" is read as 7, "++7" fails the digit test, and "+" alone is
    // left empty and rejected.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || !std::all_of(s.begin(), s.end(), tabro::es_digito_ascii)) return std::nullopt;
    unsigned v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // A run of digits too long for unsigned sets ec, so it is rejected rather than wrapped. Zero
    // fails the lower bound.
    if (ec != std::errc{} || p != s.data() + s.size() || v < 1 || v > maximo) return std::nullopt;
    return v;
}

// A year is a decimal integer with an optional sign written in exactly four characters.
std::optional<std::int32_t> parte_anio(std::string_view s) {
    // The sign counts as one of the four characters: "2024" is 2024, "-005" is -5, and "-2024" is
    // refused.
    if (s.size() != 4) return std::nullopt;
    bool negativo = false;
    if (s.front() == '+' || s.front() == '-') {
        negativo = s.front() == '-';
        s.remove_prefix(1);
    }
    // At least three characters remain here, so the text is never empty. With four digits at most,
    // the conversion below cannot overflow, which is why its result is not tested.
    if (!std::all_of(s.begin(), s.end(), tabro::es_digito_ascii)) return std::nullopt;
    std::int32_t v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return negativo ? -v : v;
}

// Cuts the text at every separator and picks the form by the number of pieces and by which one has
// four characters, the year. Empty pieces are kept, so "2024--05" has an empty month, which
// parte_natural refuses. Forms that match nothing give nullopt.
std::optional<tabro::FechaCivil> fecha_con_separador(std::string_view texto, char sep) {
    std::vector<std::string_view> partes;
    std::size_t inicio = 0;
    for (;;) {
        const std::size_t p = texto.find(sep, inicio);
        partes.push_back(texto.substr(inicio, p == std::string_view::npos ? std::string_view::npos : p - inicio));
        if (p == std::string_view::npos) break;
        inicio = p + 1;
    }
    // Builds a date only when all three parts were read. The casts to eight bits lose nothing
    // because the callers cap the month at 12 and the day at 31.
    const auto armar = [](std::optional<std::int32_t> y, std::optional<unsigned> m,
                          std::optional<unsigned> d) -> std::optional<tabro::FechaCivil> {
        if (!y || !m || !d) return std::nullopt;
        return tabro::FechaCivil{*y, static_cast<std::uint8_t>(*m), static_cast<std::uint8_t>(*d)};
    };
    // A year and month alone stand for the first of that month: "2024-05" becomes 2024-05-01.
    if (partes.size() == 2 && partes[0].size() == 4) return armar(parte_anio(partes[0]), parte_natural(partes[1], 12), 1U);
    if (partes.size() == 3 && partes[0].size() == 4)
        return armar(parte_anio(partes[0]), parte_natural(partes[1], 12), parte_natural(partes[2], 31));
    // With the year last, the day comes first: "05/03/2024" is 5 March. This is reached only when
    // the first piece is not four characters long, so the year-first reading wins.
    if (partes.size() == 3 && partes[2].size() == 4)
        return armar(parte_anio(partes[2]), parte_natural(partes[1], 12), parte_natural(partes[0], 31));
    return std::nullopt;
}

// At least `ancho` characters, zeros after the sign: "{:04}" of 5 is "0005", of -5 "-005".
std::string con_ceros(std::int64_t v, std::size_t ancho) {
    // For -5 and a width of 4, the digits are "5", the sign takes one place, two zeros go in
    // front, and the result is "-005".
    std::string digitos = std::to_string(v < 0 ? -v : v);
    const std::size_t signo = v < 0 ? 1 : 0;
    // The size test keeps the unsigned subtraction from wrapping when the number is already wide
    // enough.
    if (digitos.size() + signo < ancho) digitos.insert(0, ancho - signo - digitos.size(), '0');
    return (v < 0 ? "-" : "") + digitos;
}

}  // namespace

// Collects one point per row with a numeric Y, then sorts, thins and averages them in that order.
// The limits and the moving average therefore describe the thinned points, while puntos_validos
// counts those before thinning.
DatosWidget calcular_tendencia(const TipoWidget::LineaTendencia& w, const TablaDatos& t,
                               std::span<const std::size_t> filas) {
    const auto col_y = t.indice_columna(w.col_y);
    if (!col_y) return error(con_columna("Columna Y '", w.col_y, "' no encontrada."));
    std::optional<std::size_t> col_x;
    // A named X column that is not in the table leaves col_x empty, and the card falls back to row
    // numbers. A missing Y column is an error instead.
    if (const std::string* x = columna_opcional(w.col_x)) col_x = t.indice_columna(*x);
    std::vector<Punto> puntos;
    bool x_todos_numeros = true;
    for (const std::size_t i : filas) {
        std::optional<double> x;
        if (col_x) {
            x = numero_de(celda_en(t, i, *col_x));
            // Noted before the Y test, so a row without a numeric X turns sorting off even if it
            // adds no point.
            x_todos_numeros = x_todos_numeros && x.has_value();
        }
        const auto y = numero_de(celda_en(t, i, *col_y));
        if (!y) continue;
        if (!col_x) {
            // The row's place in the whole table, counted from 1, so a selection of rows 0 and 4
            // is drawn at 1 and 5.
            x = static_cast<double>(i) + 1;
        } else if (!x) {
            // A row whose X is not a number takes its position among the points kept so far.
            x = static_cast<double>(puntos.size() + 1);
        }
        puntos.emplace_back(*x, *y);
    }
    if (puntos.empty()) return sin_datos(con_columna("Sin valores numéricos válidos en '", w.col_y, "'."));
    DatosWidget::LineaTendencia r;
    r.puntos_validos = puntos.size();
    // Sorting happens only when every X came from the column. Positions mixed with real values
    // have no common scale, so those points stay in row order. The stable sort keeps row order
    // among equal X values.
    if (col_x && x_todos_numeros)
        std::stable_sort(puntos.begin(), puntos.end(), [](const Punto& a, const Punto& b) { return a.first < b.first; });
    r.puntos = reducir_puntos(std::move(puntos), w.max_puntos);
    // Reading front() relies on reducir_puntos giving back at least one point for a nonempty list.
    r.min_y = r.max_y = r.puntos.front().second;
    for (const Punto& p : r.puntos) {
        r.min_y = std::min(r.min_y, p.second);
        r.max_y = std::max(r.max_y, p.second);
    }
    if (w.mostrar_media_movil && r.puntos.size() > 2) {
        const std::uint64_t v = ventana_media(w.ventana_media_movil, r.puntos.size());
        for (std::size_t i = 0; i < r.puntos.size(); ++i) {
            // The window trails the point and is shorter at the start. With v = 3, point 1
            // averages points 0 and 1, and point 4 averages 2 to 4. Comparing before subtracting
            // avoids unsigned wrap.
            const std::size_t desde = i + 1 >= v ? i + 1 - v : 0;
            double suma = 0;
            for (std::size_t j = desde; j <= i; ++j) suma += r.puntos[j].second;
            r.media_movil.emplace_back(r.puntos[i].first, suma / static_cast<double>(i - desde + 1));
        }
    }
    r.etiqueta_x = col_x ? t.encabezados[*col_x] : "Fila";
    r.etiqueta_y = w.col_y;
    return {std::move(r)};
}

// Uses only rows where both cells are numbers. The correlation is taken over all those pairs
// before they are thinned for drawing, because reducir_puntos takes over the list.
DatosWidget calcular_dispersion(const TipoWidget::Dispersion& w, const TablaDatos& t,
                                std::span<const std::size_t> filas) {
    const auto col_x = t.indice_columna(w.col_x);
    if (!col_x) return error(con_columna("Columna X '", w.col_x, "' no encontrada."));
    const auto col_y = t.indice_columna(w.col_y);
    if (!col_y) return error(con_columna("Columna Y '", w.col_y, "' no encontrada."));
    std::vector<Punto> puntos;
    for (const std::size_t i : filas) {
        const auto x = numero_de(celda_en(t, i, *col_x));
        const auto y = numero_de(celda_en(t, i, *col_y));
        if (x && y) puntos.emplace_back(*x, *y);
    }
    if (puntos.empty())
        return sin_datos("Sin pares numéricos válidos entre '" + w.col_x + "' y '" + w.col_y + "'.");
    DatosWidget::Dispersion r;
    r.pares_validos = puntos.size();
    // Two points with different X and Y lie on a line and would give 1 or -1 whatever the data, so
    // a coefficient needs three pairs.
    if (puntos.size() > 2) {
        const auto n = static_cast<double>(puntos.size());
        double mx = 0, my = 0;
        for (const auto& [x, y] : puntos) mx += x, my += y;
        mx /= n;
        my /= n;
        double sxx = 0, syy = 0, sxy = 0;
        for (const auto& [x, y] : puntos) {
            sxx += (x - mx) * (x - mx);
            syy += (y - my) * (y - my);
            sxy += (x - mx) * (y - my);
        }
        const double d = std::sqrt(sxx * syy);
        // When either axis is constant, d is zero and there is nothing to divide by, so the
        // coefficient stays unset. The clamp removes rounding that would push it just past 1 or
        // -1.
        if (d > 1e-12) r.correlacion = std::clamp(sxy / d, -1.0, 1.0);
    }
    r.puntos = reducir_puntos(std::move(puntos), w.max_puntos);
    r.etiqueta_x = w.col_x;
    r.etiqueta_y = w.col_y;
    return {std::move(r)};
}

// Sorts the numeric values once, and the median, the extremes and the intervals all rest on that
// order.
DatosWidget calcular_histograma(const TipoWidget::Histograma& w, const TablaDatos& t,
                                std::span<const std::size_t> filas) {
    const auto col = t.indice_columna(w.col_valor);
    if (!col) return error(con_columna("Columna '", w.col_valor, "' no encontrada."));
    std::vector<double> v;
    for (const std::size_t i : filas)
        if (const auto x = numero_de(celda_en(t, i, *col))) v.push_back(*x);
    if (v.empty())
        return sin_datos(con_columna("Sin valores numéricos en '", w.col_valor, "' para calcular el histograma."));
    std::sort(v.begin(), v.end());  // finite numbers only
    DatosWidget::Histograma r;
    const std::size_t n = v.size();
    const double nd = static_cast<double>(n);
    r.n = n;
    double suma = 0;
    for (const double x : v) suma += x;
    r.media = suma / nd;
    r.mediana = mediana_ordenada(v);
    double cuadrados = 0;
    for (const double x : v) cuadrados += (x - r.media) * (x - r.media);
    // Divides by n, not n - 1: the values 2 and 4 have mean 3 and deviation 1.
    r.desviacion = std::sqrt(cuadrados / nd);
    const double min = v.front(), max = v.back();
    // Equal values would give intervals of zero width and a division by zero below, so they share
    // a single interval holding 100 percent.
    if (std::fabs(max - min) <= 1e-12) {
        r.intervalos.push_back({tabro::numero_fijo(min, 2), min, max, n, 100});
    } else {
        // Requests below 4 give 3 intervals and requests above 30 give 30.
        const std::size_t k = w.num_intervalos < 4 ? 3 : static_cast<std::size_t>(std::min<std::uint64_t>(w.num_intervalos, 30));
        const double ancho = (max - min) / static_cast<double>(k);
        std::vector<std::uint64_t> conteos(k, 0);
        for (const double x : v) {
            // Intervals include their start but not their end, except the last, which takes the
            // maximum. From 0 to 10 in 4 intervals the width is 2.5: 5 goes to interval 2, and 10
            // to interval 3, where the plain division would give 4.
            std::size_t b = k - 1;
            if (x < max) b = static_cast<std::size_t>(std::clamp(std::floor((x - min) / ancho), 0.0, static_cast<double>(k - 1)));
            ++conteos[b];
        }
        for (std::size_t i = 0; i < k; ++i) {
            const double desde = min + static_cast<double>(i) * ancho;
            // The last end is the maximum itself, so rounding in the multiplication cannot leave
            // it slightly off.
            const double hasta = i + 1 == k ? max : min + static_cast<double>(i + 1) * ancho;
            r.intervalos.push_back({tabro::numero_fijo(desde, 1) + "–" + tabro::numero_fijo(hasta, 1), desde, hasta,
                                    conteos[i], static_cast<double>(conteos[i]) / nd * 100});
        }
    }
    r.etiqueta = w.col_valor;
    r.mostrar_media_mediana = w.mostrar_media_mediana;
    return {std::move(r)};
}

// Puts rows into date buckets by one of two routes, by groups of equal date cells when
// agrupar_seleccion returns them and row by row otherwise. Both fill the same ordered map, from
// which the points are then made. Periods without rows get no point.
DatosWidget calcular_linea_tiempo(const TipoWidget::LineaTiempo& w, const TablaDatos& t,
                                  std::span<const std::size_t> filas) {
    const auto col_fecha = t.indice_columna(w.col_fecha);
    if (!col_fecha) return error(con_columna("Columna de fecha '", w.col_fecha, "' no encontrada."));
    std::optional<std::size_t> col_valor;
    if (const std::string* v = columna_opcional(w.col_valor)) {
        col_valor = t.indice_columna(*v);
        if (!col_valor) return error(con_columna("Columna '", *v, "' no encontrada."));
    } else if (w.agregacion != AgregacionCruce::Conteo) {
        return error("Selecciona una columna numérica para la línea de tiempo.");
    }
    struct Cubeta {
        tabro::FechaCivil base;
        EstadisticasVudiv e;
    };
    // The bucket of a date: its first day (the date itself, or the Monday of its week: weeks
    // start on Monday; 1970-01-01 was a Thursday, so (dias + 3) mod 7 counts days since
    // Monday), and the key that orders the buckets.
    const auto cubeta_de = [&](const tabro::FechaCivil& f) {
        tabro::FechaCivil base = f;
        if (w.granularidad == GranularidadTiempo::Semana) {
            const std::int64_t dias = tabro::dias_desde_civil(f);
            // Day 0, a Thursday, steps back 3 days to Monday 1969-12-29. Adding 7 before the
            // second modulus covers dates before 1970, where % gives a negative remainder: day -4,
            // a Sunday, steps back 6.
            base = tabro::civil_desde_dias(dias - ((dias + 3) % 7 + 7) % 7);
        }
        const std::int64_t y = base.anio;
        std::int64_t clave = y;
        // For 2024-03-05 the keys are 20240305 by day, 202403 by month, 20241 by quarter and 2024
        // by year. By month, quarter or year the base stays the first date met, which is enough
        // because the label uses only parts the whole bucket shares.
        switch (w.granularidad) {
            case GranularidadTiempo::Dia:
            case GranularidadTiempo::Semana: clave = y * 10000 + base.mes * 100 + base.dia; break;
            case GranularidadTiempo::Mes: clave = y * 100 + base.mes; break;
            case GranularidadTiempo::Trimestre: clave = y * 10 + (base.mes - 1) / 3 + 1; break;
            case GranularidadTiempo::Anio: break;
        }
        return std::pair{clave, base};
    };
    std::map<std::int64_t, Cubeta> cubetas;
    const std::size_t columnas[] = {*col_fecha};
    if (const auto g = agrupar_seleccion(t, filas, columnas, col_valor, w.agregacion)) {
        // Each distinct date cell read once: its group's bucket, the buckets numbered as met.
        std::vector<std::uint32_t> clase(g->grupos.size(), tabro::kSinGrupo);
        std::vector<std::pair<std::int64_t, tabro::FechaCivil>> halladas;
        std::map<std::int64_t, std::uint32_t> indice;
        for (std::size_t k = 0; k < clase.size(); ++k) {
            const ValorCelda* cf = celda_primera(t, filas, g->grupos, k, *col_fecha);
            const auto f = cf ? leer_fecha_celda(*cf) : std::nullopt;
            // A group whose cell holds no readable date keeps kSinGrupo and so belongs to no
            // bucket.
            if (!f) continue;
            const auto cubeta = cubeta_de(*f);
            // Several date cells can fall in one bucket, such as two days of a month. A new key
            // takes the next number and a known one gives back its own, so halladas[n] is always
            // bucket n.
            const auto [it, nueva] = indice.try_emplace(cubeta.first, static_cast<std::uint32_t>(halladas.size()));
            if (nueva) halladas.push_back(cubeta);
            clase[k] = it->second;
        }
        const tabro::ClasesDeGrupos por_cubeta[] = {{clase, halladas.size()}};
        const auto e = std::move(estadisticas_por_clases(*g, por_cubeta).front());
        // Statistics come back in bucket number order, and the map puts them in date order.
        for (std::size_t k = 0; k < halladas.size(); ++k) cubetas.emplace(halladas[k].first, Cubeta{halladas[k].second, e[k]});
    } else {
        for (const std::size_t i : filas) {
            const ValorCelda* cf = celda_en(t, i, *col_fecha);
            if (!cf) continue;
            const auto f = leer_fecha_celda(*cf);
            if (!f) continue;
            std::optional<double> v;
            if (col_valor) {
                v = numero_de(celda_en(t, i, *col_valor));
                // A row without a number is left out of sums and the like, but a count still
                // includes it.
                if (!v && w.agregacion != AgregacionCruce::Conteo) continue;
            }
            const auto [clave, base] = cubeta_de(*f);
            cubetas.try_emplace(clave, Cubeta{base, {}}).first->second.e.contar(v);
        }
    }
    if (cubetas.empty())
        return sin_datos(con_columna("No se reconocieron fechas válidas en '", w.col_fecha,
                                     "' (usa YYYY-MM-DD o DD/MM/YYYY)."));
    DatosWidget::LineaTiempo r;
    double acumulado = 0;
    // The map runs through ascending keys, so the running total follows time. Bucket values 10, 20
    // and 30 accumulate to 10, 30 and 60, with an average of 20 per bucket shown.
    for (auto& [clave, c] : cubetas) {
        const double valor = c.e.valor(w.agregacion);
        acumulado += valor;
        const tabro::FechaCivil& b = c.base;
        // Labels look like "2024-03-05" by day, "Sem 2024-03-04" by week, "2024-03" by month and
        // "2024-T1" by quarter.
        std::string etiqueta = con_ceros(b.anio, 4);
        switch (w.granularidad) {
            case GranularidadTiempo::Dia:
                etiqueta.append("-").append(con_ceros(b.mes, 2)).append("-").append(con_ceros(b.dia, 2));
                break;
            case GranularidadTiempo::Semana:
                etiqueta.insert(0, "Sem ");
                etiqueta.append("-").append(con_ceros(b.mes, 2)).append("-").append(con_ceros(b.dia, 2));
                break;
            case GranularidadTiempo::Mes: etiqueta.append("-").append(con_ceros(b.mes, 2)); break;
            case GranularidadTiempo::Trimestre: etiqueta.append("-T").append(std::to_string((b.mes - 1) / 3 + 1)); break;
            case GranularidadTiempo::Anio: break;
        }
        r.puntos.push_back({std::move(etiqueta), valor, acumulado, c.e.filas});
    }
    r.total = acumulado;
    r.promedio = acumulado / static_cast<double>(r.puntos.size());
    r.etiqueta_valor = etiqueta_valor(w.agregacion, t, col_valor);
    r.mostrar_promedio = w.mostrar_promedio;
    r.mostrar_acumulado = w.mostrar_acumulado;
    r.granularidad = w.granularidad;
    return {std::move(r)};
}

}  // namespace detalle

// Reads a date from a spreadsheet day number or from text; other kinds of cell give nullopt.
std::optional<tabro::FechaCivil> leer_fecha_celda(const tabro::ValorCelda& celda) {
    if (celda.es_numero()) {
        const double v = celda.como_numero();
        // NaN passes both comparisons, hence the separate test. A plain year such as 2024 is below
        // the range and is not taken for a day number.
        if (!std::isfinite(v) || v < 20000 || v > 80000) return std::nullopt;
        // Day numbers count from 1899-12-30, so 45292 is 2024-01-01. The floor drops the time of
        // day.
        return tabro::civil_desde_dias(tabro::dias_desde_civil({1899, 12, 30}) + static_cast<std::int64_t>(std::floor(v)));
    }
    if (!celda.es_texto()) return std::nullopt;
    std::string_view s = tabro::recortar(celda.como_texto());
    // Cuts off the time: "2024-05-01T10:30" leaves "2024-05-01". The trim before it matters, since
    // a leading space would otherwise cut away the whole text.
    s = tabro::recortar(s.substr(0, s.find_first_of("T ")));
    // A failed reading by dashes goes on to slashes, because a dash may be the year's sign:
    // "-005/03/01" is not a dashed date but is read as year -5.
    if (s.find('-') != std::string_view::npos)
        if (auto f = detalle::fecha_con_separador(s, '-')) return f;
    if (s.find('/') != std::string_view::npos) return detalle::fecha_con_separador(s, '/');
    return std::nullopt;
}

}  // namespace vanta
