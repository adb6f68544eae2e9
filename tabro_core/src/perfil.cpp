// Column profile, selection figures, chart points and cross-tabs.
#include "tabro_core/perfil.hpp"

#include "comunes.hpp"
#include "perfil_interno.hpp"

#include "tabro_core/agregacion.hpp"
#include "tabro_core/numeros.hpp"
#include "tabro_core/paralelo.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <compare>
#include <limits>
#include <unordered_map>

namespace tabro {

std::string_view detalle::texto_plano_en(double x, BufferNumero& buf) {
    if (x == 0) return "0";
    // Shortest round-trip digits in scientific form: [-]d[.ddd]e[+-]xx.
    char cientifico[32];
    const auto fin = std::to_chars(cientifico, cientifico + sizeof cientifico, x,
                                   std::chars_format::scientific).ptr;
    const std::string_view sci(cientifico, static_cast<std::size_t>(fin - cientifico));
    const std::size_t e = sci.find('e');
    char digitos[24];
    std::size_t n = 0;
    bool negativo = false;
    for (const char c : sci.substr(0, e)) {
        if (c == '-') negativo = true;
        if (es_digito_ascii(c)) digitos[n++] = c;
    }
    int exponente = 0;
    std::string_view exp_texto = sci.substr(e + 1);
    if (!exp_texto.empty() && exp_texto.front() == '+') exp_texto.remove_prefix(1);
    std::from_chars(exp_texto.data(), exp_texto.data() + exp_texto.size(), exponente);

    std::size_t k = 0;
    const auto poner = [&](char c) { buf[k++] = c; };
    if (negativo) poner('-');
    const int enteros = exponente + 1;
    const int cuantos = static_cast<int>(n);
    if (enteros <= 0) {
        poner('0');
        poner('.');
        for (int i = 0; i < -enteros; ++i) poner('0');
        for (std::size_t i = 0; i < n; ++i) poner(digitos[i]);
    } else if (enteros >= cuantos) {
        for (std::size_t i = 0; i < n; ++i) poner(digitos[i]);
        for (int i = 0; i < enteros - cuantos; ++i) poner('0');
    } else {
        for (int i = 0; i < enteros; ++i) poner(digitos[i]);
        poner('.');
        for (int i = enteros; i < cuantos; ++i) poner(digitos[i]);
    }
    return {buf.data(), k};
}

// Below 2^53 every integer is a double of its own, so the shortest text of x never rounds
// into another integer: its text starts with the digits of floor(|x|).
std::optional<std::strong_ordering> detalle::comparar_texto_numero(double x, std::string_view otro) {
    const double magnitud = std::fabs(x);
    if (!(magnitud < 9007199254740992.0)) return std::nullopt;
    char prefijo[24];
    std::size_t n = 0;
    if (x < 0) prefijo[n++] = '-';
    const double entera = std::floor(magnitud);
    n = static_cast<std::size_t>(
        std::to_chars(prefijo + n, prefijo + sizeof prefijo, static_cast<std::uint64_t>(entera)).ptr - prefijo);
    if (x == 0) n = 1;  // -0 is "0"
    const bool fraccion = entera != magnitud;
    if (fraccion) prefijo[n++] = '.';
    const std::string_view p(prefijo, n);
    if (!fraccion) return p.compare(otro) <=> 0;
    const std::size_t m = std::min(p.size(), otro.size());
    if (const int c = p.substr(0, m).compare(otro.substr(0, m)); c != 0) return c <=> 0;
    if (otro.size() <= p.size()) return std::strong_ordering::greater;
    return std::nullopt;
}

namespace {

using detalle::celda_de;

double desde_clave_orden_total(std::uint64_t k) {
    const std::uint64_t b = (k >> 63) != 0 ? k & ~(std::uint64_t{1} << 63) : ~k;
    return std::bit_cast<double>(b);
}

bool menor_orden_total(double a, double b) { return clave_orden_total(a) < clave_orden_total(b); }

// IEEE total order sort: LSD radix sort on the order keys, one byte a pass; the counts of
// all eight bytes come from one read, and a byte that is the same in every key is skipped.
void ordenar_total(std::vector<double>& numeros) {
    if (numeros.size() < 256) {
        std::sort(numeros.begin(), numeros.end(), menor_orden_total);
        return;
    }
    // Columns of ids and running numbers often arrive in order already.
    if (std::is_sorted(numeros.begin(), numeros.end(), menor_orden_total)) return;
    std::vector<std::uint64_t> a(numeros.size()), b(numeros.size());
    std::transform(numeros.begin(), numeros.end(), a.begin(), clave_orden_total);
    std::vector<std::array<std::size_t, 256>> cuentas(8);
    for (auto& c : cuentas) c.fill(0);
    for (const std::uint64_t k : a) {
        for (unsigned byte = 0; byte < 8; ++byte) ++cuentas[byte][(k >> (8 * byte)) & 0xFF];
    }
    for (unsigned byte = 0; byte < 8; ++byte) {
        auto& cuenta = cuentas[byte];
        const unsigned desp = 8 * byte;
        if (cuenta[(a.front() >> desp) & 0xFF] == a.size()) continue;
        std::size_t suma = 0;
        for (std::size_t& c : cuenta) {
            const std::size_t n = c;
            c = suma;
            suma += n;
        }
        for (const std::uint64_t k : a) b[cuenta[(k >> desp) & 0xFF]++] = k;
        a.swap(b);
    }
    std::transform(a.begin(), a.end(), numeros.begin(), desde_clave_orden_total);
}

// Bits that identify a number's value text: -0 is 0 and every NaN is one NaN.
std::uint64_t bits_de_valor(double x) {
    if (std::isnan(x)) return std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN());
    if (x == 0) return 0;
    return std::bit_cast<std::uint64_t>(x);
}

std::string texto_de_numero(double x) { return ValorCelda::numero(x).a_texto(); }

// The frequent numbers are shown with the digits a reader is shown (10791.800000000001 as
// 10791.8; money and percentages in their column's format),
// and numbers that show alike are one entry. An entry is a number when its text is the
// value text of a number of the column; a text that merely looks like one stays as it is.
void mostrar_numeros_frecuentes(PerfilColumna& p, const std::vector<double>& numeros, std::string_view simbolo) {
    bool cambio = false;
    for (ValorFrecuente& f : p.frecuentes) {
        const auto d = leer_numero_decimal(f.texto);
        if (!d || texto_de_numero(*d) != f.texto) continue;
        // The numbers are in IEEE total order, where -0 and 0 are apart and NaNs lie at the ends.
        const auto hay = [&](double x) { return std::ranges::binary_search(numeros, x, menor_orden_total); };
        const bool presente = std::isnan(*d) ? std::ranges::any_of(numeros, [](double x) { return std::isnan(x); })
                                             : hay(*d) || (*d == 0 && hay(-*d));
        if (!presente) continue;
        std::string mostrado = formatear_celda_visible(ValorCelda::numero(*d), p.tipo, simbolo);
        cambio = cambio || mostrado != f.texto;
        f.texto = std::move(mostrado);
    }
    if (!cambio) return;
    std::vector<ValorFrecuente> unidos;
    for (ValorFrecuente& f : p.frecuentes) {
        auto it = std::ranges::find(unidos, f.texto, &ValorFrecuente::texto);
        if (it != unidos.end()) {
            it->conteo += f.conteo;
        } else {
            unidos.push_back(std::move(f));
        }
    }
    std::ranges::sort(unidos, [](const ValorFrecuente& a, const ValorFrecuente& b) {
        return a.conteo != b.conteo ? a.conteo > b.conteo : a.texto < b.texto;
    });
    p.frecuentes = std::move(unidos);
}

double percentil(const std::vector<double>& v, double p) {
    const double h = p * static_cast<double>(v.size() - 1);
    const std::size_t i = static_cast<std::size_t>(a_natural_saturado(std::floor(h)));
    const std::size_t j = std::min(i + 1, v.size() - 1);
    return v[i] + (v[j] - v[i]) * (h - static_cast<double>(i));
}

// Keeps the best kMaxFrecuentes entries: count descending, then text ascending.
struct MejoresFrecuentes {
    std::vector<ValorFrecuente> lista;

    static bool antes(std::size_t conteo_a, std::string_view a, const ValorFrecuente& b) {
        return conteo_a != b.conteo ? conteo_a > b.conteo : a < b.texto;
    }
    // False when an entry with this count can never enter the list (its text is not needed).
    bool puede_entrar(std::size_t conteo) const {
        return lista.size() < kMaxFrecuentes || conteo >= lista.back().conteo;
    }
    // Whether a number with this count would enter; its full text only when needed.
    bool entraria(std::size_t conteo, double x, detalle::BufferNumero& buffer) const {
        if (lista.size() < kMaxFrecuentes || conteo != lista.back().conteo) return puede_entrar(conteo);
        if (const auto orden = detalle::comparar_texto_numero(x, lista.back().texto)) return *orden < 0;
        return detalle::texto_plano_en(x, buffer) < lista.back().texto;
    }
    void ofrecer(std::size_t conteo, std::string_view texto) {
        if (lista.size() == kMaxFrecuentes && !antes(conteo, texto, lista.back())) return;
        auto pos = std::find_if(lista.begin(), lista.end(),
                                [&](const ValorFrecuente& f) { return antes(conteo, texto, f); });
        lista.insert(pos, ValorFrecuente{std::string(texto), conteo});
        if (lista.size() > kMaxFrecuentes) lista.pop_back();
    }
};

struct HashVista {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// One value text of a column, and how many of its cells show it: `textos` texts and, for the
// word of a truth value, booleans too.
struct ValorContado {
    std::string_view texto;
    std::size_t conteo = 0;
    std::size_t textos = 0;
};

struct TextosContados {
    std::vector<ValorContado> valores;  // the texts in order of their first row, then the booleans' own
    std::size_t verdaderos = 0, falsos = 0;
};

// Per thread of the aggregate: the rows of each of its groups of texts and booleans.
struct FilasPorGrupo {
    std::size_t columna = 0;
    std::vector<std::size_t> filas;

    bool cuenta(VistaFila f) const noexcept {
        const ValorCelda& c = celda_de(f, columna);
        return c.es_texto() || c.es_booleano();
    }
    void reservar(std::size_t grupos) { filas.reserve(grupos); }
    void nuevo() { filas.push_back(0); }
    void sumar(std::uint32_t g, VistaFila) noexcept { ++filas[g]; }
};

// The texts and booleans of a column counted by value text, through the suite's aggregate:
// texts by their bytes, and a truth value as its word, with the texts of that word. The
// views point into the table (or a static text), which outlives them.
TextosContados contar_textos(const Filas& filas, std::size_t columna) {
    const std::size_t columnas[] = {columna};
    const auto a = agrupar_filas(filas, SeleccionFilas::todas(filas.size()), columnas, OpcionesAgrupacion{},
                                 FilasPorGrupo{columna, {}});
    const GruposFilas& g = a.grupos;
    static const std::string kPalabras[] = {ValorCelda::booleano(false).a_texto(), ValorCelda::booleano(true).a_texto()};
    TextosContados r;
    r.valores.reserve(g.size());
    std::size_t booleanos[2] = {0, 0};
    std::size_t con_palabra[2] = {SIZE_MAX, SIZE_MAX};  // the entries of the texts "Falso" and "Verdadero"
    for (std::size_t k = 0; k < g.size(); ++k) {
        const ValorCelda& c = celda_de(filas[g.primera(k)], columna);
        const std::size_t n = a.estado(k).filas[g.local(k)];
        if (c.es_booleano()) {
            booleanos[c.como_booleano()] = n;
            continue;
        }
        const std::string_view t = c.como_texto();
        for (const bool b : {false, true})
            if (t == kPalabras[b]) con_palabra[b] = r.valores.size();
        r.valores.push_back({t, n, n});
    }
    for (const bool b : {false, true}) {
        if (booleanos[b] == 0) continue;
        if (con_palabra[b] == SIZE_MAX) {
            r.valores.push_back({kPalabras[b], booleanos[b], 0});
        } else {
            r.valores[con_palabra[b]].conteo += booleanos[b];
        }
    }
    r.falsos = booleanos[0];
    r.verdaderos = booleanos[1];
    return r;
}

// What the distinct texts of a stretch of them show: their lengths, their dates, and which
// are the value text of a number.
struct FigurasTextos {
    std::size_t textos = 0, long_min = 0, long_max = 0, long_suma = 0;
    std::optional<FechaTexto> fecha_min, fecha_max;
    std::string_view texto_fecha_min, texto_fecha_max;
    std::vector<std::pair<std::uint64_t, std::size_t>> numericos;  // the number's bits, the entry

    // Entry i, after the earlier ones: an equal date keeps the earlier text, whose first row
    // comes first.
    void sumar(const ValorContado& v, std::size_t i) {
        if (v.textos == 0) return;
        const std::string_view s = v.texto;
        const std::size_t largo = contar_caracteres(s);
        long_min = textos == 0 ? largo : std::min(long_min, largo);
        long_max = textos == 0 ? largo : std::max(long_max, largo);
        long_suma += largo * v.textos;
        textos += v.textos;
        if (const auto d = detectar_fecha_texto(s)) poner_fechas(d, s, d, s);
        if (const auto d = leer_numero_decimal(s); d && texto_de_numero(*d) == s)
            numericos.emplace_back(bits_de_valor(*d), i);
    }
    // The stretch of entries right after these.
    void unir(const FigurasTextos& o) {
        if (o.textos == 0) return;
        long_min = textos == 0 ? o.long_min : std::min(long_min, o.long_min);
        long_max = textos == 0 ? o.long_max : std::max(long_max, o.long_max);
        long_suma += o.long_suma;
        textos += o.textos;
        if (o.fecha_min) poner_fechas(o.fecha_min, o.texto_fecha_min, o.fecha_max, o.texto_fecha_max);
        numericos.insert(numericos.end(), o.numericos.begin(), o.numericos.end());
    }
    void poner_fechas(std::optional<FechaTexto> menor, std::string_view texto_menor, std::optional<FechaTexto> mayor,
                      std::string_view texto_mayor) {
        if (!fecha_min || *menor < *fecha_min) {
            fecha_min = menor;
            texto_fecha_min = texto_menor;
        }
        if (!fecha_max || *mayor > *fecha_max) {
            fecha_max = mayor;
            texto_fecha_max = texto_mayor;
        }
    }
};

// Reads "+"? digits as an unsigned value of at most 255.
std::optional<unsigned> leer_octeto(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    unsigned v = 0;
    for (const char c : s) {
        if (!es_digito_ascii(c)) return std::nullopt;
        v = v * 10 + static_cast<unsigned>(c - '0');
        if (v > 255) return std::nullopt;
    }
    return v;
}

// Reads an optional sign and digits as a signed 32-bit value.
std::optional<std::int32_t> leer_entero32(std::string_view s) {
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (s.empty() || !es_digito_ascii(s.front())) return std::nullopt;
    }
    std::int32_t v = 0;
    const auto [fin, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || fin != s.data() + s.size()) return std::nullopt;
    return v;
}

struct NombreMes {
    std::string_view nombre;
    unsigned mes;
};

constexpr NombreMes kNombresMes[] = {
    {"ene", 1}, {"jan", 1}, {"feb", 2}, {"mar", 3},  {"abr", 4},   {"apr", 4},  {"may", 5},
    {"jun", 6}, {"jul", 7}, {"ago", 8}, {"aug", 8},  {"sep", 9},   {"sept", 9}, {"oct", 10},
    {"nov", 11}, {"dic", 12}, {"dec", 12},
};

std::optional<unsigned> leer_mes(std::string_view s) {
    if (auto n = leer_octeto(s)) return n;
    const std::string nombre = a_minusculas(recortar(s));
    for (const NombreMes& m : kNombresMes) {
        if (m.nombre == nombre) return m.mes;
    }
    return std::nullopt;
}

std::optional<FechaTexto> fecha_valida(std::int32_t anio, unsigned mes, unsigned dia) {
    if (mes < 1 || mes > 12 || dia < 1 || dia > 31) return std::nullopt;
    return FechaTexto{anio, static_cast<std::uint8_t>(mes), static_cast<std::uint8_t>(dia)};
}

// (x - desde) / ancho as a bin index: NaN goes to bin 0, everything is clamped to the bins.
std::size_t tramo_del_valor(double v, double minimo, double ancho, std::size_t tramos) {
    const double posicion = (v - minimo) / ancho;
    const auto i = a_natural_saturado(std::floor(posicion > 0 ? posicion : 0));
    return static_cast<std::size_t>(std::min<unsigned long long>(i, tramos - 1));
}

}  // namespace

std::string_view nombre_visible(AgregacionCruceTabla agregacion) {
    static constexpr std::string_view kNombres[] = {"Conteo", "Suma", "Promedio", "Mínimo", "Máximo"};
    return kNombres[static_cast<std::size_t>(agregacion)];
}

std::optional<FechaTexto> detectar_fecha_texto(std::string_view texto) {
    const std::string_view t = recortar(texto);
    if (t.empty()) return std::nullopt;
    // A "T" starts a time only between digits (2024-03-15T10:00), so "15-OCT-2024" keeps its month.
    std::size_t corte = t.size();
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == ' ' ||
            (t[i] == 'T' && i > 0 && i + 1 < t.size() && es_digito_ascii(t[i - 1]) && es_digito_ascii(t[i + 1]))) {
            corte = i;
            break;
        }
    }
    const std::string_view fecha = t.substr(0, corte);
    char sep;
    if (fecha.find('-') != std::string_view::npos) {
        sep = '-';
    } else if (fecha.find('/') != std::string_view::npos) {
        sep = '/';
    } else {
        return std::nullopt;
    }
    std::array<std::string_view, 3> partes;
    std::size_t n = 0, inicio = 0;
    while (true) {
        const std::size_t fin = fecha.find(sep, inicio);
        if (n == partes.size()) return std::nullopt;
        partes[n++] = fecha.substr(inicio, fin == std::string_view::npos ? fin : fin - inicio);
        if (fin == std::string_view::npos) break;
        inicio = fin + 1;
    }
    if (n != 3) return std::nullopt;

    if (partes[0].size() == 4) {
        const auto anio = leer_entero32(partes[0]);
        const auto mes = leer_octeto(partes[1]);
        const auto dia = leer_octeto(partes[2]);
        if (anio && mes && dia) {
            if (auto f = fecha_valida(*anio, *mes, *dia)) return f;
        }
    }
    const auto dia = leer_octeto(partes[0]);
    const auto mes = leer_mes(partes[1]);
    auto anio = leer_entero32(partes[2]);
    if (!dia || !mes || !anio) return std::nullopt;
    if (partes[2].size() <= 2) *anio += *anio < 70 ? 2000 : 1900;
    return fecha_valida(*anio, *mes, *dia);
}

std::vector<TramoHistograma> histograma_numeros(std::span<const double> numeros, double minimo,
                                                double maximo, std::size_t tramos) {
    std::vector<TramoHistograma> r;
    if (numeros.empty() || tramos == 0) return r;
    if (std::fabs(maximo - minimo) <= std::numeric_limits<double>::epsilon()) {
        r.push_back({minimo, maximo, numeros.size()});
        return r;
    }
    const double ancho = (maximo - minimo) / static_cast<double>(tramos);
    r.resize(tramos);
    for (const double v : numeros) ++r[tramo_del_valor(v, minimo, ancho, tramos)].conteo;
    for (std::size_t i = 0; i < tramos; ++i) {
        r[i].desde = i == 0 ? minimo : minimo + static_cast<double>(i) * ancho;
        r[i].hasta = i + 1 == tramos ? maximo : minimo + static_cast<double>(i + 1) * ancho;
    }
    return r;
}

std::optional<PerfilColumna> calcular_perfil_columna(const TablaDatos& tabla, std::size_t columna) {
    if (columna >= tabla.encabezados.size()) return std::nullopt;
    PerfilColumna p;
    p.nombre = tabla.encabezados[columna];
    p.tipo = tabla.tipo_columna(columna);
    p.total_filas = tabla.filas.size();

    // The numbers in row order, so that their sum is the one of a walk over the rows.
    std::vector<double> numeros;
    std::size_t con_texto = 0;  // texts and booleans
    for (const VistaFila& fila : tabla.filas) {
        const ValorCelda& c = celda_de(fila, columna);
        if (c.es_numero()) numeros.push_back(c.como_numero());
        con_texto += c.es_texto() || c.es_booleano();
    }
    p.numericas = numeros.size();
    double suma = 0, minimo = 0, maximo = 0;
    for (std::size_t i = 0; i < numeros.size(); ++i) {
        const double x = numeros[i];
        if (i == 0) {
            minimo = maximo = x;
        } else if (!std::isnan(x)) {
            // A NaN never replaces a number; the next number replaces a NaN.
            if (std::isnan(minimo) || x < minimo) minimo = x;
            if (std::isnan(maximo) || x > maximo) maximo = x;
        }
        suma += x;
    }

    // Texts and booleans by value text: their cells grouped by the suite's aggregate, each
    // distinct cell looked at once, in order of its first row.
    TextosContados contados = con_texto > 0 ? contar_textos(tabla.filas, columna) : TextosContados{};
    std::vector<ValorContado>& frecuencias = contados.valores;
    p.verdaderos = contados.verdaderos;
    p.falsos = contados.falsos;
    // Each distinct text looked at once; the stretches of them side by side, each some
    // milliseconds of work.
    constexpr std::size_t kTextosPorParte = 16384;
    const std::size_t distintos = frecuencias.size();
    const unsigned partes = piezas_para(distintos, kTextosPorParte);
    std::vector<FigurasTextos> figuras(partes);
    detalle::en_partes(partes, [&](unsigned t) {
        for (std::size_t i = distintos * t / partes, fin = distintos * (t + 1) / partes; i < fin; ++i)
            figuras[t].sumar(frecuencias[i], i);
    });
    for (unsigned t = 1; t < partes; ++t) figuras[0].unir(figuras[t]);
    const FigurasTextos& f = figuras[0];
    p.textos = f.textos;
    p.vacias = p.total_filas - p.numericas - p.textos - p.verdaderos - p.falsos;

    // Texts that are exactly the value text of some number count together with that number.
    std::unordered_map<std::uint64_t, std::size_t*> texto_numerico;
    for (const auto& [bits, i] : f.numericos) texto_numerico.emplace(bits, &frecuencias[i].conteo);

    MejoresFrecuentes mejores;
    std::size_t unicos_numericos = 0;
    if (!numeros.empty()) {
        ordenar_total(numeros);
        std::size_t nan = 0;
        detalle::BufferNumero buffer;
        const auto registrar = [&](double valor, std::size_t conteo) {
            const auto it = texto_numerico.find(bits_de_valor(valor));
            if (it != texto_numerico.end()) {
                *it->second += conteo;
                return;
            }
            ++unicos_numericos;
            if (!mejores.puede_entrar(conteo)) return;
            if (std::isfinite(valor) && !mejores.entraria(conteo, valor, buffer)) return;
            mejores.ofrecer(conteo, texto_de_numero(valor));
        };
        for (std::size_t i = 0; i < numeros.size();) {
            const double v = numeros[i];
            if (std::isnan(v)) {
                ++nan;
                ++i;
                continue;
            }
            std::size_t j = i + 1;
            while (j < numeros.size() && numeros[j] == v) ++j;
            registrar(v, j - i);
            i = j;
        }
        if (nan > 0) registrar(std::numeric_limits<double>::quiet_NaN(), nan);

        const double n = static_cast<double>(numeros.size());
        p.suma = suma;
        p.promedio = suma / n;
        p.minimo = minimo;
        p.maximo = maximo;
        p.q1 = percentil(numeros, 0.25);
        p.mediana = percentil(numeros, 0.5);
        p.q3 = percentil(numeros, 0.75);
        double cuadrados = 0;
        for (const double x : numeros) cuadrados += (x - *p.promedio) * (x - *p.promedio);
        p.desviacion_estandar = std::sqrt(cuadrados / n);
        p.histograma = histograma_numeros(numeros, minimo, maximo, kTramosHistograma);
    }
    for (const ValorContado& v : frecuencias) {
        if (mejores.puede_entrar(v.conteo)) mejores.ofrecer(v.conteo, v.texto);
    }
    p.valores_unicos = frecuencias.size() + unicos_numericos;
    p.frecuentes = std::move(mejores.lista);
    mostrar_numeros_frecuentes(p, numeros, tabla.simbolo_moneda);

    if (p.textos > 0) {
        p.longitud_minima = f.long_min;
        p.longitud_maxima = f.long_max;
        p.longitud_promedio = static_cast<double>(f.long_suma) / static_cast<double>(p.textos);
    }
    if (f.fecha_min) {
        p.fecha_minima = std::string(f.texto_fecha_min);
        p.fecha_maxima = std::string(f.texto_fecha_max);
    }
    return p;
}

ResumenSeleccion resumen_seleccion(const TablaDatos& tabla,
                                   std::span<const std::pair<std::size_t, std::size_t>> celdas) {
    ResumenSeleccion r;
    double suma = 0, minimo = 0, maximo = 0;
    for (const auto& [fila, columna] : celdas) {
        if (columna >= tabla.encabezados.size() || fila >= tabla.filas.size()) continue;
        ++r.celdas;
        const ValorCelda& c = celda_de(tabla.filas[fila], columna);
        if (c.es_vacia()) {
            ++r.vacias;
        } else if (c.es_numero() && std::isfinite(c.como_numero())) {
            const double x = c.como_numero();
            if (r.numericas == 0) {
                minimo = maximo = x;
            } else {
                minimo = std::min(minimo, x);
                maximo = std::max(maximo, x);
            }
            suma += x;
            ++r.numericas;
        }
    }
    if (r.numericas > 0) {
        r.suma = suma;
        r.promedio = suma / static_cast<double>(r.numericas);
        r.minimo = minimo;
        r.maximo = maximo;
    }
    return r;
}

PuntosGrafica pares_para_grafica(const TablaDatos& tabla, bool usar_x, std::size_t columna_x,
                                 std::size_t columna_y, std::size_t maximo) {
    PuntosGrafica r;
    const std::size_t n_columnas = tabla.encabezados.size();
    if (columna_y >= n_columnas || (usar_x && columna_x >= n_columnas)) return r;
    std::vector<std::pair<double, double>> pares;
    std::size_t numero_fila = 0;
    for (const VistaFila& fila : tabla.filas) {
        ++numero_fila;
        const ValorCelda& y = celda_de(fila, columna_y);
        if (!y.es_numero() || !std::isfinite(y.como_numero())) continue;
        double x = static_cast<double>(numero_fila);
        if (usar_x) {
            const ValorCelda& cx = celda_de(fila, columna_x);
            if (!cx.es_numero() || !std::isfinite(cx.como_numero())) continue;
            x = cx.como_numero();
        }
        pares.emplace_back(x, y.como_numero());
    }
    r.total = pares.size();
    if (maximo == 0 || maximo >= r.total) {
        r.puntos = std::move(pares);
    } else if (maximo == 1) {
        r.puntos.push_back(pares.front());
    } else {
        // floor((total - 1) * j / (maximo - 1)) without the product overflowing.
        const std::size_t tramo = maximo - 1;
        const std::size_t q = (r.total - 1) / tramo, resto = (r.total - 1) % tramo;
        r.puntos.reserve(maximo);
        for (std::size_t j = 0; j < maximo; ++j) r.puntos.push_back(pares[q * j + resto * j / tramo]);
    }
    return r;
}

std::optional<ResultadoCruce> calcular_cruce(const TablaDatos& tabla, std::size_t columna_vudiv,
                                             std::optional<std::size_t> columna_valor,
                                             AgregacionCruceTabla agregacion,
                                             std::optional<std::span<const std::size_t>> filas) {
    const std::size_t n_columnas = tabla.encabezados.size();
    if (columna_vudiv >= n_columnas) return std::nullopt;
    if (columna_valor && *columna_valor >= n_columnas) return std::nullopt;
    if (!columna_valor && agregacion != AgregacionCruceTabla::Conteo) return std::nullopt;

    struct Grupo {
        std::size_t filas = 0;
        std::size_t numeros = 0;
        double suma = 0;
        double minimo = 0;
        double maximo = 0;
    };
    // The rows grouped by their cells (each distinct cell shown once), and the groups by the
    // text they show: a number and its text, blanks and empty cells, fall to one entry.
    std::vector<std::size_t> indices;
    SeleccionFilas seleccion = SeleccionFilas::todas(tabla.filas.size());
    if (filas) {
        for (const std::size_t i : *filas) {
            if (i < tabla.filas.size()) indices.push_back(i);
        }
        std::sort(indices.begin(), indices.end());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        seleccion = SeleccionFilas::de(indices);
    }
    const std::size_t consideradas = seleccion.size();
    std::vector<std::string> textos;
    std::vector<std::uint32_t> clase;
    std::vector<Grupo> grupos;
    if (consideradas > 0) {
        OpcionesAgrupacion op;
        op.grupo_por_posicion = true;
        op.columna_numero = columna_valor;
        const std::size_t columnas[] = {columna_vudiv};
        const auto agrupadas = agrupar_filas(tabla.filas, seleccion, columnas, op, TodasLasFilas{});
        const GruposFilas& g = agrupadas.grupos;
        std::unordered_map<std::string, std::uint32_t, HashVista, std::equal_to<>> indice;
        std::string clave;
        for (std::size_t k = 0; k < g.size(); ++k) {
            const ValorCelda& c = celda_de(tabla.filas[seleccion.fila(g.primera(k))], columna_vudiv);
            std::string_view texto;
            if (c.es_texto()) {
                texto = c.como_texto();
            } else if (!c.es_vacia()) {
                clave = c.a_texto();
                texto = clave;
            }
            if (recortar(texto).empty()) texto = "(Vacío)";
            auto it = indice.find(texto);
            if (it == indice.end()) {
                it = indice.emplace(std::string(texto), static_cast<std::uint32_t>(textos.size())).first;
                textos.emplace_back(texto);
            }
            clase.push_back(it->second);
        }
        const ClasesDeGrupos por_texto[] = {{clase, textos.size()}};
        // Each row's number in the value column (NaN for none) as the grouping kept it.
        grupos = std::move(reunir_por_clases<Grupo>(g, por_texto, [](Grupo& e, double x) {
            ++e.filas;
            if (!std::isfinite(x)) return;
            if (e.numeros == 0) {
                e.minimo = e.maximo = x;
            } else {
                e.minimo = std::min(e.minimo, x);
                e.maximo = std::max(e.maximo, x);
            }
            e.suma += x;
            ++e.numeros;
        }).front());
    }

    ResultadoCruce r;
    r.columna_vudiv = tabla.encabezados[columna_vudiv];
    if (columna_valor) r.columna_valor = tabla.encabezados[*columna_valor];
    r.agregacion = agregacion;

    std::size_t numeros_total = 0;
    double suma_total = 0;
    std::optional<double> min_total, max_total;
    r.filas.reserve(grupos.size());
    for (std::size_t k = 0; k < grupos.size(); ++k) {
        const Grupo& g = grupos[k];
        FilaCruce f;
        f.vudiv = std::move(textos[k]);
        f.conteo = g.numeros;
        switch (agregacion) {
            case AgregacionCruceTabla::Conteo:
                f.conteo = g.filas;
                f.valor = static_cast<double>(columna_valor ? g.numeros : g.filas);
                break;
            case AgregacionCruceTabla::Suma: f.valor = g.suma; break;
            case AgregacionCruceTabla::Promedio:
                f.valor = g.numeros > 0 ? g.suma / static_cast<double>(g.numeros) : 0;
                break;
            case AgregacionCruceTabla::Minimo: f.valor = g.numeros > 0 ? g.minimo : 0; break;
            case AgregacionCruceTabla::Maximo: f.valor = g.numeros > 0 ? g.maximo : 0; break;
        }
        numeros_total += g.numeros;
        suma_total += g.suma;
        if (g.numeros > 0) {
            min_total = min_total ? std::min(*min_total, g.minimo) : g.minimo;
            max_total = max_total ? std::max(*max_total, g.maximo) : g.maximo;
        }
        r.filas.push_back(std::move(f));
    }
    switch (agregacion) {
        case AgregacionCruceTabla::Conteo:
            r.total = static_cast<double>(columna_valor ? numeros_total : consideradas);
            break;
        case AgregacionCruceTabla::Suma: r.total = suma_total; break;
        case AgregacionCruceTabla::Promedio:
            r.total = numeros_total > 0 ? suma_total / static_cast<double>(numeros_total) : 0;
            break;
        case AgregacionCruceTabla::Minimo: r.total = min_total.value_or(0); break;
        case AgregacionCruceTabla::Maximo: r.total = max_total.value_or(0); break;
    }
    std::sort(r.filas.begin(), r.filas.end(), [](const FilaCruce& a, const FilaCruce& b) {
        const auto ka = clave_orden_total(a.valor), kb = clave_orden_total(b.valor);
        return ka != kb ? ka > kb : a.vudiv < b.vudiv;
    });
    return r;
}

}  // namespace tabro
