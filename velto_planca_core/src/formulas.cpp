// Calculated fields and folios. A calculation is a small expression of the forms program
// alone: numbers, references to other fields in brackets, + - * / and parentheses. Folios
// continue the last one captured.
#include "velto_planca_core/modelo.hpp"
#include "velto_planca_core/validador.hpp"

#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"

#include "comun.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>

namespace planca {

namespace {

// Divisors nearer zero than this fail the whole formula.
constexpr double kDivisorMinimo = 1e-12;
// Parentheses and signs nest at most this deep: a deeper formula fails instead of
// exhausting the stack.
constexpr int kAnidamientoMaximo = 256;

class Evaluador {
public:
    Evaluador(std::string_view texto, const ProyectoVplc& documento, const Registro& instantanea)
        : t_(texto), documento_(documento), instantanea_(instantanea) {}

    std::optional<double> expresion() {
        auto a = termino();
        while (a) {
            const char32_t op = mirar_tras_blancos();
            if (op != U'+' && op != U'-') break;
            ++p_;
            const auto b = termino();
            if (!b) return std::nullopt;
            a = op == U'+' ? *a + *b : *a - *b;
        }
        return a;
    }

    std::size_t posicion() const { return p_; }

    // The character at the reading position after any white space; 0 at the end.
    char32_t mirar_tras_blancos() {
        while (p_ < t_.size()) {
            std::size_t q = p_;
            const char32_t c = tabro::siguiente_codigo(t_, q);
            if (!tabro::es_espacio_blanco(c)) return c;
            p_ = q;
        }
        return 0;
    }

private:
    std::optional<double> termino() {
        auto a = factor();
        while (a) {
            const char32_t op = mirar_tras_blancos();
            if (op != U'*' && op != U'/') break;
            ++p_;
            const auto b = factor();
            if (!b) return std::nullopt;
            if (op == U'*') {
                a = *a * *b;
            } else {
                if (std::abs(*b) < kDivisorMinimo) return std::nullopt;
                a = *a / *b;
            }
        }
        return a;
    }

    std::optional<double> factor() {
        if (++anidamiento_ > kAnidamientoMaximo) return std::nullopt;
        auto r = factor_sin_limite();
        --anidamiento_;
        return r;
    }

    std::optional<double> factor_sin_limite() {
        const char32_t c = mirar_tras_blancos();
        if (c == U'+' || c == U'-') {
            ++p_;
            const auto x = factor();
            if (!x) return std::nullopt;
            return c == U'-' ? -*x : *x;
        }
        if (c == U'(') {
            ++p_;
            const auto x = expresion();
            if (!x || mirar_tras_blancos() != U')') return std::nullopt;
            ++p_;
            return x;
        }
        if (c == U'[') {
            const std::size_t cierre = t_.find(']', p_ + 1);
            if (cierre == std::string_view::npos) return std::nullopt;
            const std::string_view nombre = tabro::recortar(t_.substr(p_ + 1, cierre - p_ - 1));
            p_ = cierre + 1;
            return referencia(nombre);
        }
        if ((c >= U'0' && c <= U'9') || c == U'.') {
            const std::size_t inicio = p_;
            while (p_ < t_.size() && (tabro::es_digito_ascii(t_[p_]) || t_[p_] == '.')) ++p_;
            return tabro::leer_numero_decimal(t_.substr(inicio, p_ - inicio));
        }
        return std::nullopt;
    }

    // A field's value in the snapshot: its number, or 0 when it is empty or not a number.
    std::optional<double> referencia(std::string_view nombre) const {
        const std::vector<CampoFormulario>& campos = documento_.plantilla.campos;
        const std::size_t j = detalle::campo_por_nombre(campos, nombre);
        if (j == campos.size()) return std::nullopt;
        const std::string_view valor = tabro::recortar(detalle::texto_en(instantanea_, j));
        if (valor.empty()) return 0.0;
        return parsear_numero_flexible(valor).value_or(0.0);
    }

    std::string_view t_;
    const ProyectoVplc& documento_;
    const Registro& instantanea_;
    std::size_t p_ = 0;
    int anidamiento_ = 0;
};

// The formula as it is evaluated: trimmed, one leading '=' dropped, trimmed again.
std::string_view preparar(std::string_view formula) {
    std::string_view f = tabro::recortar(formula);
    if (f.starts_with('=')) f = tabro::recortar(f.substr(1));
    return f;
}

bool calcula(const CampoFormulario& c) { return agrega_columna(c.tipo) && !preparar(c.formula_calculo).empty(); }

// A result as the field shows it: money always with two decimals; other numbers whole when
// they are within 1e-9 of a whole number below 1e12, else with two decimals.
std::string texto_resultado(double x, TipoCampo tipo) {
    if (tipo != TipoCampo::Moneda && std::abs(x) < 1e12) {
        const double entero = std::nearbyint(x);
        if (std::abs(x - entero) <= 1e-9) {
            char buf[24];
            const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(entero));
            return std::string(buf, r.ptr);
        }
    }
    return tabro::numero_fijo(x, 2);
}

// The number written in decimal, padded on the left with zeros to `ancho` digits.
std::string con_ceros(std::uint64_t n, std::size_t ancho) {
    std::string s = std::to_string(n);
    if (s.size() < ancho) s.insert(0, ancho - s.size(), '0');
    return s;
}

}  // namespace

std::optional<ResultadoFormula> evaluar_formula_campo(std::string_view formula, const ProyectoVplc& documento,
                                                      const Registro& instantanea) {
    Evaluador e(formula, documento, instantanea);
    const auto x = e.expresion();
    if (!x) return std::nullopt;
    return ResultadoFormula{*x, e.posicion()};
}

void ProyectoVplc::calcular_formulas(Registro& registro) const {
    const std::vector<CampoFormulario>& campos = plantilla.campos;
    if (std::none_of(campos.begin(), campos.end(), calcula)) return;
    // The second pass reads the first one's results: a formula may use a calculated field
    // that stands after it.
    for (int pasada = 0; pasada < 2; ++pasada) {
        const Registro instantanea = registro;
        for (std::size_t i = 0; i < campos.size(); ++i) {
            if (!calcula(campos[i])) continue;
            const std::string_view formula = preparar(campos[i].formula_calculo);
            Evaluador e(formula, *this, instantanea);
            const auto x = e.expresion();
            if (!x || e.mirar_tras_blancos() != 0 || !std::isfinite(*x) || i >= registro.size()) continue;
            registro[i] = texto_resultado(*x, campos[i].tipo);
        }
    }
}

std::optional<std::string> ProyectoVplc::siguiente_folio(std::size_t indice, const tabro::TablaDatos& tabla) const {
    if (indice >= plantilla.campos.size()) return std::nullopt;
    const CampoFormulario& campo = plantilla.campos[indice];
    if (campo.tipo != TipoCampo::FolioCodigo) return std::nullopt;
    const auto columna = columna_de_campo(campo, tabla.encabezados);

    // The last folio captured, else the field's default.
    std::string base = campo.valor_defecto;
    if (columna) {
        for (std::size_t i = tabla.filas.size(); i-- > 0;) {
            const tabro::VistaFila fila = tabla.filas[i];
            if (*columna >= fila.size()) continue;
            std::string texto = fila[*columna].a_texto();
            if (!tabro::recortar(texto).empty()) {
                base = std::move(texto);
                break;
            }
        }
    }
    const std::string_view b = tabro::recortar(base);
    if (b.empty()) {
        const std::string prefijo = campo.patron_prefijo ? *campo.patron_prefijo : std::string("REG-");
        return prefijo + con_ceros(static_cast<std::uint64_t>(tabla.filas.size()) + 1, 3);
    }

    std::size_t inicio = b.size();
    while (inicio > 0 && tabro::es_digito_ascii(b[inicio - 1])) --inicio;
    if (inicio == b.size()) return std::nullopt;
    const std::string_view prefijo = b.substr(0, inicio), digitos = b.substr(inicio);
    std::uint64_t n = 0;
    if (std::from_chars(digitos.data(), digitos.data() + digitos.size(), n).ec != std::errc{}) return std::nullopt;

    // The folios already taken, as compared: trimmed, ASCII letters in lower case.
    std::unordered_set<std::string> tomados;
    if (columna) {
        for (const tabro::VistaFila& fila : tabla.filas)
            if (*columna < fila.size()) tomados.insert(tabro::a_minusculas_ascii(tabro::recortar(fila[*columna].a_texto())));
    }
    for (;;) {
        // The next number must exist: past the largest there is no folio to give.
        if (n == UINT64_MAX) return std::nullopt;
        ++n;
        std::string candidato = std::string(prefijo) + con_ceros(n, digitos.size());
        if (!tomados.contains(tabro::a_minusculas_ascii(candidato))) return candidato;
    }
}

}  // namespace planca
