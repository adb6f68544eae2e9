// Delimited text reader, writer and delimiter guess.
#include "tabro_core/csv.hpp"

#include "json_bytes.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tabro {

namespace {

constexpr char kComillas = '"';

bool es_fin_de_linea(char c) noexcept { return c == '\r' || c == '\n'; }

// From just after an opening quote: the closing quote (a doubled quote is one quote inside
// the field); npos when the field is never closed.
std::size_t cierre_de_comillas(std::string_view texto, std::size_t c) noexcept {
    for (;;) {
        c = texto.find(kComillas, c);
        if (c == std::string_view::npos || c + 1 >= texto.size() || texto[c + 1] != kComillas) return c;
        c += 2;
    }
}

// The delimiter or line end that ends the unquoted rest of a field, or the text's end. Fields
// are most of a file's bytes: they are looked through sixteen at a time where the machine can.
std::size_t fin_de_campo(std::string_view texto, std::size_t i, char delimitador) noexcept {
    const char* d = texto.data();
    const std::size_t n = texto.size();
#if defined(__SSE2__)
    const __m128i del = _mm_set1_epi8(delimitador);
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= n; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i linea = _mm_or_si128(_mm_cmpeq_epi8(b, cr), _mm_cmpeq_epi8(b, lf));
        const __m128i fin = _mm_or_si128(_mm_cmpeq_epi8(b, del), linea);
        if (const auto m = static_cast<unsigned>(_mm_movemask_epi8(fin)))
            return i + static_cast<std::size_t>(__builtin_ctz(m));
    }
#endif
    while (i < n && d[i] != delimitador && !es_fin_de_linea(d[i])) ++i;
    return i;
}

// How many delimiters the record starting at `i` holds, read by LectorCsv's rule: a quote
// at the start of a field opens a quoted field (a doubled quote inside it is one quote,
// line ends inside it belong to it), anything after its closing quote up to the next
// delimiter or line end belongs to the same field, and a quote anywhere else is an
// ordinary character. `cerrado` tells whether the record ended at a line end, so that
// more text after `texto` could not change the count.
std::size_t delimitadores_en_registro(std::string_view texto, std::size_t i, char delimitador, bool& cerrado) {
    const std::size_t n = texto.size();
    std::size_t cuenta = 0;
    cerrado = false;
    for (;;) {
        if (i < n && texto[i] == kComillas) {
            const std::size_t c = cierre_de_comillas(texto, i + 1);
            if (c == std::string_view::npos) return cuenta;  // unclosed: the rest is this field
            i = c + 1;
        }
        i = fin_de_campo(texto, i, delimitador);
        if (i >= n || texto[i] != delimitador) {
            cerrado = i < n;
            return cuenta;
        }
        ++cuenta;
        ++i;
    }
}

// The guess over `texto`; with `completo` false the text may go on, and none is the answer
// while what follows could change it.
std::optional<char> detectar(std::string_view texto, bool completo) {
    std::size_t inicio = 0;
    while (inicio <= texto.size()) {
        std::size_t fin = texto.find('\n', inicio);
        if (fin == std::string_view::npos) {
            if (!completo) return std::nullopt;
            fin = texto.size();
        }
        std::string_view linea = texto.substr(inicio, fin - inicio);
        if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
        if (!recortar(linea).empty()) {
            bool cerrados[3];
            const std::size_t tabs = delimitadores_en_registro(texto, inicio, '\t', cerrados[0]);
            const std::size_t comas = delimitadores_en_registro(texto, inicio, ',', cerrados[1]);
            const std::size_t puntos_y_comas = delimitadores_en_registro(texto, inicio, ';', cerrados[2]);
            if (!completo && !(cerrados[0] && cerrados[1] && cerrados[2])) return std::nullopt;
            if (tabs > comas && tabs > puntos_y_comas) return '\t';
            if (puntos_y_comas > comas) return ';';
            return ',';
        }
        if (fin == texto.size()) break;
        inicio = fin + 1;
    }
    return ',';
}

}  // namespace

char detectar_separador(std::string_view texto) { return *detectar(texto, true); }

std::optional<char> detectar_separador_en_inicio(std::string_view inicio) { return detectar(inicio, false); }

char delimitador_de(SeparadorPorDefecto separador, std::string_view texto) {
    switch (separador) {
        case SeparadorPorDefecto::Coma: return ',';
        case SeparadorPorDefecto::PuntoYComa: return ';';
        case SeparadorPorDefecto::Tabulador: return '\t';
        case SeparadorPorDefecto::Automatico: break;
    }
    return detectar_separador(texto);
}

LectorCsv::LectorCsv(std::string_view texto, char delimitador) noexcept
    : texto_(texto), delimitador_(delimitador) {}

// From just after an opening quote: the field's content until the closing quote, then
// whatever follows it up to the next delimiter or line end, as one field. A field that is
// not kept is only read past.
std::size_t LectorCsv::leer_entrecomillado(std::size_t i, bool guardar) {
    const std::size_t n = texto_.size();
    std::size_t inicio = i;
    std::size_t cierre = texto_.find(kComillas, i);
    if (cierre == std::string_view::npos) {
        if (guardar) trozos_.push_back({inicio, n - inicio, false});
        return n;
    }
    // The common case: "content" followed by a delimiter, a line end or the end.
    if (cierre + 1 >= n || texto_[cierre + 1] == delimitador_ || es_fin_de_linea(texto_[cierre + 1])) {
        if (guardar) trozos_.push_back({inicio, cierre - inicio, false});
        return cierre + 1;
    }
    std::size_t en_almacen = almacen_.size();
    bool dentro = true;
    while (i < n) {
        char c = texto_[i];
        if (dentro) {
            if (c == kComillas) {
                if (i + 1 < n && texto_[i + 1] == kComillas) {
                    if (guardar) almacen_.push_back(kComillas);
                    i += 2;
                    continue;
                }
                dentro = false;
            } else if (guardar) {
                almacen_.push_back(c);
            }
        } else {
            // After the closing quote, a quote is an ordinary character.
            if (c == delimitador_ || es_fin_de_linea(c)) break;
            if (guardar) almacen_.push_back(c);
        }
        ++i;
    }
    if (guardar) trozos_.push_back({en_almacen, almacen_.size() - en_almacen, true});
    return i;
}

bool LectorCsv::siguiente(std::vector<std::string_view>& campos) {
    campos.clear();
    trozos_.clear();
    almacen_.clear();
    campos_en_registro_ = 0;
    const std::size_t n = texto_.size();
    std::size_t i = pos_;
    while (i < n && es_fin_de_linea(texto_[i])) ++i;
    if (i >= n) {
        pos_ = n;
        return false;
    }
    const char* datos = texto_.data();
    std::size_t cuantos = 0;
    for (;;) {
        const bool guardar = cuantos < limite_;
        ++cuantos;
        if (i < n && datos[i] == kComillas) {
            i = leer_entrecomillado(i + 1, guardar);
        } else {
            std::size_t inicio = i;
            i = fin_de_campo(texto_, i, delimitador_);
            if (guardar) trozos_.push_back({inicio, i - inicio, false});
        }
        if (i < n && datos[i] == delimitador_) {
            ++i;
            continue;
        }
        break;
    }
    campos_en_registro_ = cuantos;
    // The line end is left for the next call, which skips it with any blank lines.
    pos_ = i;
    campos.reserve(trozos_.size());
    for (const Trozo& t : trozos_) {
        const char* base = t.en_almacen ? almacen_.data() : datos;
        campos.emplace_back(base + t.inicio, t.largo);
    }
    return true;
}

namespace {

bool es_fin_de_linea_u(unsigned char c) noexcept { return c == '\r' || c == '\n'; }

// Positions p of [a, b) where a record may start: p is no line end and the byte before it
// is one (or p is `desde`, where reading starts).
std::size_t inicios_de_registro(std::string_view texto, std::size_t a, std::size_t b, std::size_t desde) noexcept {
    const auto* d = reinterpret_cast<const unsigned char*>(texto.data());
    std::size_t cuenta = 0;
    std::size_t p = a;
    if (p == desde && p < b) {
        cuenta += !es_fin_de_linea_u(d[p]);
        ++p;
    }
    // Branch-free, so that the compiler runs it over many bytes at a time.
    for (; p < b; ++p) cuenta += static_cast<std::size_t>(es_fin_de_linea_u(d[p - 1]) & !es_fin_de_linea_u(d[p]));
    return cuenta;
}

}  // namespace

DivisionCsv::DivisionCsv(std::string_view texto, std::size_t desde, char delimitador, std::size_t partes)
    : texto_(texto), desde_(std::min(desde, texto.size())) {
    partes = std::max<std::size_t>(1, partes);
    const std::size_t n = texto.size();
    cortes_.reserve(partes + 1);
    cortes_.push_back(desde_);
    dentro_de_comillas_.assign(partes, 0);
    // Every quote before `pos` is classified; [tramo_inicio, tramo_fin) is the last quoted
    // field found (an unclosed one runs to the end).
    std::size_t pos = desde_;
    std::size_t tramo_inicio = 0, tramo_fin = 0;
    auto explorar = [&](std::size_t limite) {
        while (pos < limite && pos < n) {
            const std::size_t q = texto.find(kComillas, pos);
            if (q == std::string_view::npos || q >= limite) {
                pos = std::min(limite, n);
                return;
            }
            const bool inicio_de_campo = q == desde_ || texto[q - 1] == delimitador || es_fin_de_linea(texto[q - 1]);
            std::size_t despues = q + 1;
            if (inicio_de_campo) {
                std::size_t c = cierre_de_comillas(texto, q + 1);
                if (c == std::string_view::npos) c = n;
                tramo_inicio = q;
                tramo_fin = c;
                // Its piece: the last cut at or before it (cuts never fall inside a quoted field).
                const auto pieza = static_cast<std::size_t>(
                    std::upper_bound(cortes_.begin(), cortes_.end(), q) - cortes_.begin() - 1);
                dentro_de_comillas_[pieza] += inicios_de_registro(texto, q + 1, std::min(n, c + 1), SIZE_MAX);
                if (c == n) {
                    pos = n;
                    return;
                }
                despues = c + 1;
            }
            pos = fin_de_campo(texto, despues, delimitador);
        }
    };
    const std::size_t resto = n - desde_;
    for (std::size_t k = 1; k < partes; ++k) {
        std::size_t objetivo = std::max(cortes_.back(), desde_ + resto / partes * k);
        for (;;) {
            const std::size_t nl = texto.find('\n', objetivo);
            if (nl == std::string_view::npos) {
                objetivo = n;
                break;
            }
            // Only the last quoted field found can hold it: the text between that field and
            // `pos` is the rest of a field, which holds no line end.
            explorar(nl);
            if (tramo_fin > nl && tramo_inicio < nl) {
                objetivo = tramo_fin;
                continue;
            }
            objetivo = nl + 1;
            break;
        }
        cortes_.push_back(objetivo);
    }
    explorar(n);
    cortes_.push_back(n);
}

std::size_t DivisionCsv::registros(std::size_t k) const noexcept {
    if (k + 1 >= cortes_.size()) return 0;
    return inicios_de_registro(texto_, cortes_[k], cortes_[k + 1], desde_) - dentro_de_comillas_[k];
}

std::size_t fin_de_registros_completos(std::string_view texto, char delimitador) {
    const std::size_t n = texto.size();
    std::size_t fin = 0;
    std::size_t pos = 0;
    while (pos < n) {
        const std::size_t q = texto.find(kComillas, pos);
        // Between `pos` and the next quote every line feed lies outside quoted fields.
        const std::size_t hasta = q == std::string_view::npos ? n : q;
        const std::size_t lf = texto.substr(pos, hasta - pos).rfind('\n');
        if (lf != std::string_view::npos) fin = pos + lf + 1;
        if (q == std::string_view::npos) break;
        if (q != 0 && texto[q - 1] != delimitador && !es_fin_de_linea(texto[q - 1])) {
            pos = q + 1;  // inside an unquoted field: an ordinary character
            continue;
        }
        const std::size_t c = cierre_de_comillas(texto, q + 1);
        // Unclosed, or closed by the last byte, which a quote after the text would double.
        if (c == std::string_view::npos || c + 1 >= n) break;
        pos = c + 1;
    }
    return fin;
}

std::vector<std::vector<std::string>> leer_registros_csv(std::string_view texto, char delimitador) {
    std::vector<std::vector<std::string>> registros;
    LectorCsv lector(texto, delimitador);
    std::vector<std::string_view> campos;
    while (lector.siguiente(campos)) registros.emplace_back(campos.begin(), campos.end());
    return registros;
}

namespace {

// Whether a field must be quoted: it holds a quote, a line break or the delimiter. Eight bytes
// at a time, the last eight overlapping the word before (a byte read twice changes nothing).
bool hay_que_citar(std::string_view campo, char delimitador) {
    using json::detalle::kAltos;
    using json::detalle::kUnos;
    const std::uint64_t d = kUnos * static_cast<unsigned char>(delimitador);
    const auto marcas = [d](std::uint64_t w) {
        const auto cero = [](std::uint64_t v) { return (v - kUnos) & ~v & kAltos; };
        return cero(w ^ (kUnos * kComillas)) | cero(w ^ (kUnos * '\r')) | cero(w ^ (kUnos * '\n')) | cero(w ^ d);
    };
    const std::size_t n = campo.size();
    if (n < 8) {
        for (const char c : campo)
            if (c == kComillas || c == '\r' || c == '\n' || c == delimitador) return true;
        return false;
    }
    for (std::size_t i = 0; i + 8 <= n; i += 8)
        if (marcas(json::detalle::palabra(campo.data() + i)) != 0) return true;
    return marcas(json::detalle::palabra(campo.data() + n - 8)) != 0;
}

}  // namespace

void anexar_campo_csv(std::string& destino, std::string_view campo, char delimitador) {
    if (!hay_que_citar(campo, delimitador)) {
        destino.append(campo);
        return;
    }
    destino.push_back(kComillas);
    for (char c : campo) {
        if (c == kComillas) destino.push_back(kComillas);
        destino.push_back(c);
    }
    destino.push_back(kComillas);
}

namespace {

template <class Campos>
void anexar_registro(std::string& destino, const Campos& campos, char delimitador,
                     std::string_view fin_de_linea) {
    if (campos.size() == 1 && std::string_view(campos[0]).empty()) {
        destino.append("\"\"");
    } else {
        for (std::size_t i = 0; i < campos.size(); ++i) {
            if (i > 0) destino.push_back(delimitador);
            anexar_campo_csv(destino, campos[i], delimitador);
        }
    }
    destino.append(fin_de_linea);
}

}  // namespace

void anexar_registro_csv(std::string& destino, std::span<const std::string_view> campos,
                         char delimitador, std::string_view fin_de_linea) {
    anexar_registro(destino, campos, delimitador, fin_de_linea);
}

void anexar_registro_csv(std::string& destino, std::span<const std::string> campos,
                         char delimitador, std::string_view fin_de_linea) {
    anexar_registro(destino, campos, delimitador, fin_de_linea);
}

}  // namespace tabro
