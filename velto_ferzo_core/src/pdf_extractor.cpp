// The PDF text and table extractor: stream bodies found in the raw bytes, inflated with
// zlib, cut into operands and followed with a small text state that records every piece
// of shown text with its position.
#include "velto_ferzo_core/pdf_extractor.hpp"

#include "pdf_interno.hpp"
#include "registros.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/cargadores.hpp"
#include "tabro_core/decodificacion.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <fmt/format.h>
#include <malloc.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <unordered_map>

namespace ferzo {

namespace detalle {

namespace {

// The zlib stream inflated a piece at a time, each piece handed to `pieza` (its bytes are
// not kept): the total, or why it stopped.
template <class Pieza>
std::expected<std::size_t, FalloInflado> recorrer_zlib(std::string_view comprimido, std::size_t limite, Pieza&& pieza) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::unexpected(FalloInflado::Roto);
    std::array<char, 1 << 16> salida;
    std::size_t total = 0;
    std::string_view resto = comprimido;
    int estado = Z_OK;
    while (true) {
        // zlib counts in 32 bits: hand it the input in pieces.
        const auto entrada = static_cast<uInt>(std::min<std::size_t>(resto.size(), 1U << 30));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(resto.data()));
        z.avail_in = entrada;
        z.next_out = reinterpret_cast<Bytef*>(salida.data());
        z.avail_out = static_cast<uInt>(salida.size());
        estado = inflate(&z, Z_NO_FLUSH);
        resto.remove_prefix(entrada - z.avail_in);
        const std::size_t hechos = salida.size() - z.avail_out;
        total += hechos;
        if (total > limite) break;
        if (hechos > 0) pieza(std::string_view(salida.data(), hechos));
        if (estado == Z_STREAM_END) break;
        if (estado == Z_BUF_ERROR && z.avail_out == 0) continue;  // only short of room
        if (estado != Z_OK) break;
        if (resto.empty() && z.avail_out != 0) {
            // Every byte read, room to spare and no end: the stream was cut short.
            estado = Z_BUF_ERROR;
            break;
        }
    }
    inflateEnd(&z);
    if (total > limite) return std::unexpected(FalloInflado::Tope);
    if (estado != Z_STREAM_END) return std::unexpected(FalloInflado::Roto);
    return total;
}

}  // namespace

std::expected<std::string, FalloInflado> inflar_zlib(std::string_view comprimido, std::size_t limite) {
    std::string salida;
    auto total = recorrer_zlib(comprimido, limite, [&](std::string_view pieza) { salida += pieza; });
    if (!total) return std::unexpected(total.error());
    return salida;
}

}  // namespace detalle

namespace {

constexpr std::string_view kSinFlujos = "El archivo no parece contener flujos PDF válidos (o está vacío).";

constexpr bool es_blanco(unsigned char c) noexcept {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

constexpr std::array<bool, 256> kDelimitadores = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : std::string_view("\t\n\f\r %()/<>[]{}")) t[c] = true;
    return t;
}();

constexpr bool es_delimitador(char c) noexcept { return kDelimitadores[static_cast<unsigned char>(c)]; }

// ---- streams ------------------------------------------------------------------------------

struct Flujo {
    std::string_view cuerpo;
    // Up to the end keyword, end of line included: compressed data may itself end in a
    // carriage return that the end of line rule would cut off.
    std::string_view hasta_fin;
    bool comprimido = false;
    bool imagen = false;
};

std::vector<Flujo> buscar_flujos(std::string_view datos) {
    std::vector<Flujo> flujos;
    std::size_t pos = 0;
    while (true) {
        const std::size_t k = datos.find("stream", pos);
        if (k == std::string_view::npos || k + 6 >= datos.size()) break;
        if (k != 0) {
            const char antes = datos[k - 1];
            if (!es_blanco(static_cast<unsigned char>(antes)) && antes != ')' && antes != '>' && antes != ']') {
                pos = k + 1;
                continue;
            }
        }
        std::size_t inicio = k + 7;
        if (datos[k + 6] == '\r') {
            if (inicio < datos.size() && datos[inicio] == '\n') ++inicio;
        } else if (datos[k + 6] != '\n') {
            pos = k + 1;
            continue;
        }
        if (datos.size() - std::min(inicio, datos.size()) < 9) break;
        const std::size_t fin_palabra = datos.find("endstream", inicio);
        if (fin_palabra == std::string_view::npos) break;
        std::size_t fin = fin_palabra;
        if (fin - inicio >= 2 && datos[fin - 2] == '\r' && datos[fin - 1] == '\n') {
            fin -= 2;
        } else if (fin > inicio && (datos[fin - 1] == '\n' || datos[fin - 1] == '\r')) {
            fin -= 1;
        }
        const std::size_t desde = k >= 512 ? k - 512 : 0;
        const std::string_view ventana = datos.substr(desde, k - desde);
        const auto contiene = [&](std::string_view s) { return ventana.find(s) != std::string_view::npos; };
        flujos.push_back({datos.substr(inicio, fin - inicio), datos.substr(inicio, fin_palabra - inicio), contiene("/Fl"),
                          contiene("/Subtype /Image") || contiene("/Subtype/Image") || contiene("/DCTDecode")});
        pos = fin_palabra + 9;
    }
    return flujos;
}

// ---- operands -----------------------------------------------------------------------------

// A number as the content writes it: optional sign, digits with an optional point, optional
// exponent. Past the float range it is an explicit infinity; below it, zero.
std::optional<float> leer_numero(std::string_view t) {
    std::size_t i = 0;
    bool negativo = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negativo = t[i++] == '-';
    const std::size_t cuerpo = i;
    std::size_t digitos = 0;
    while (i < t.size() && tabro::es_digito_ascii(t[i])) ++i, ++digitos;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && tabro::es_digito_ascii(t[i])) ++i, ++digitos;
    }
    if (digitos == 0) return std::nullopt;
    bool exponente_negativo = false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) exponente_negativo = t[i++] == '-';
        const std::size_t antes = i;
        while (i < t.size() && tabro::es_digito_ascii(t[i])) ++i;
        if (i == antes) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    const std::string_view numero = t.substr(cuerpo);
    float valor = 0.0F;
    const auto r = std::from_chars(numero.data(), numero.data() + numero.size(), valor);
    if (r.ec == std::errc::result_out_of_range) {
        // Too far from zero for a float either way: the exponent's sign tells which way,
        // unless the digits themselves carry it ("1000...0" with no exponent, "0.000...01").
        double doble = 0.0;
        const auto rd = std::from_chars(numero.data(), numero.data() + numero.size(), doble);
        const bool grande = rd.ec == std::errc::result_out_of_range ? !exponente_negativo : std::fabs(doble) > 1.0;
        valor = grande ? std::numeric_limits<float>::infinity() : 0.0F;
    } else if (r.ec != std::errc() || r.ptr != numero.data() + numero.size()) {
        return std::nullopt;
    }
    return negativo ? -valor : valor;
}

struct Matriz {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    friend bool operator==(const Matriz&, const Matriz&) = default;
};

// How many characters a decoded text has, and how many of them are control characters other
// than white space: the codes of a font with an encoding of its own (glyph numbers) decode
// mostly to those.
struct Caracteres {
    std::size_t todos = 0;
    std::size_t de_control = 0;
};
Caracteres contar_caracteres_pdf(std::string_view texto) {
    Caracteres c;
    std::size_t pos = 0;
    while (pos < texto.size()) {
        const auto b = static_cast<unsigned char>(texto[pos]);
        ++c.todos;
        if (b < 0x80) {
            if ((b < 0x20 && !es_blanco(b) && b != '\v') || b == 0x7F) ++c.de_control;
            ++pos;
            continue;
        }
        const char32_t u = tabro::siguiente_codigo(texto, pos);
        if (u >= 0x80 && u <= 0x9F) ++c.de_control;
    }
    return c;
}

// The end of a literal string from its "(", as leer_cadena_literal finds it, without its bytes.
std::size_t fin_cadena_literal(std::string_view c, std::size_t i) {
    int profundidad = 1;
    ++i;
    while (i < c.size()) {
        const char b = c[i];
        if (b == '\\') {
            if (i + 1 >= c.size()) return c.size();
            i += 2;
        } else if (b == '(') {
            ++profundidad;
            ++i;
        } else if (b == ')') {
            ++i;
            if (--profundidad == 0) return i;
        } else {
            ++i;
        }
    }
    return i;
}

std::size_t fin_cadena_hex(std::string_view c, std::size_t i) {
    const std::size_t f = c.find('>', i + 1);
    return f == std::string_view::npos ? c.size() : f + 1;
}

// A literal string's bytes into `destino` (its room kept between strings).
std::size_t leer_literal_en(std::string_view c, std::size_t inicio, std::string& destino);
std::size_t leer_hex_en(std::string_view c, std::size_t inicio, std::string& destino);

std::size_t fin_token(std::string_view c, std::size_t i) {
    while (i < c.size() && !es_delimitador(c[i])) ++i;
    return i;
}

// An array from its "[" up to the matching "]" or the end: its strings (bytes into the
// buffer) and numbers handed to `elemento`, every other token and delimiter skipped. With
// `Leer` false the strings are only passed over, and `elemento` is not called.
template <bool Leer, class F>
std::size_t recorrer_arreglo(std::string_view c, std::size_t i, std::string& buffer, F&& elemento) {
    ++i;
    while (i < c.size()) {
        const char b = c[i];
        if (es_blanco(static_cast<unsigned char>(b))) {
            ++i;
        } else if (b == ']') {
            return i + 1;
        } else if (b == '(') {
            if constexpr (Leer) {
                i = leer_literal_en(c, i, buffer);
                elemento(&buffer, 0.0F);
            } else {
                i = fin_cadena_literal(c, i);
            }
        } else if (b == '<') {
            if (i + 1 < c.size() && c[i + 1] == '<') {
                ++i;
                continue;
            }
            if constexpr (Leer) {
                i = leer_hex_en(c, i, buffer);
                elemento(&buffer, 0.0F);
            } else {
                i = fin_cadena_hex(c, i);
            }
        } else if (es_delimitador(b)) {
            ++i;
        } else {
            const std::size_t fin = fin_token(c, i);
            if constexpr (Leer) {
                if (const auto n = leer_numero(c.substr(i, fin - i))) elemento(nullptr, *n);
            }
            i = fin;
        }
    }
    return i;
}

// A spacing accent right before a letter, as TeX sets an accent it has no glyph for (the
// accent, a step back, the letter), is that letter accented: "Universit¨at" reads
// "Universität". A cedilla or ogonek right after its letter likewise.
void componer_acentos(std::string& t) {
    if (t.find_first_of("\xC2\xCB`") == std::string::npos) return;
    static constexpr std::pair<char32_t, char32_t> kAcentos[] = {
        {0x00A8, 0x0308}, {0x00B4, 0x0301}, {0x0060, 0x0300}, {0x02C6, 0x0302}, {0x02DC, 0x0303},
        {0x00AF, 0x0304}, {0x02D8, 0x0306}, {0x02D9, 0x0307}, {0x02DA, 0x030A}, {0x02C7, 0x030C},
        {0x02DD, 0x030B}, {0x00B8, 0x0327}, {0x02DB, 0x0328}};
    const auto combinante = [](char32_t u) -> char32_t {
        for (const auto& [espaciado, marca] : kAcentos)
            if (u == espaciado) return marca;
        return 0;
    };
    UErrorCode error = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(error);
    if (U_FAILURE(error) || !nfc) return;
    std::u32string c;
    for (std::size_t pos = 0; pos < t.size();) c.push_back(tabro::siguiente_codigo(t, pos));
    std::string r;
    bool cambio = false;
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (i + 1 < c.size()) {
            const char32_t antes = combinante(c[i]);
            const char32_t despues = combinante(c[i + 1]);
            const bool debajo = c[i + 1] == 0x00B8 || c[i + 1] == 0x02DB;
            const UChar32 compuesto =
                antes && u_isalpha(static_cast<UChar32>(c[i + 1]))
                    ? nfc->composePair(static_cast<UChar32>(c[i + 1]), static_cast<UChar32>(antes))
                : despues && debajo && u_isalpha(static_cast<UChar32>(c[i]))
                    ? nfc->composePair(static_cast<UChar32>(c[i]), static_cast<UChar32>(despues))
                    : -1;
            if (compuesto >= 0) {
                tabro::anexar_utf8(r, static_cast<char32_t>(compuesto));
                ++i;
                cambio = true;
                continue;
            }
        }
        tabro::anexar_utf8(r, c[i]);
    }
    if (cambio) t = std::move(r);
}

// Decoded string bytes appended to `destino`; the number of characters they gave.
std::size_t anexar_decodificado(std::string_view bytes, std::string& destino) {
    if (tabro::solo_ascii(bytes) && !(bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF')) {
        destino += bytes;
        return bytes.size();
    }
    const std::string texto = decodificar_texto_pdf(bytes);
    destino += texto;
    return tabro::contar_caracteres(texto);
}

// The room a list reserved and did not fill goes back when it is most of it (the strings a
// font that does not read showed, dropped): copying what is kept then costs less than it frees.
void soltar_sobrante(std::vector<FragmentoPdf>& v) {
    if (v.size() < v.capacity() / 2) v.shrink_to_fit();
}

// How much of the inflated streams the first reading keeps for the second.
constexpr std::size_t kBytesFlujosGuardados = std::size_t{64} << 20;

// What the text test asks of a content, read a piece at a time: whether it holds "Tj" or
// "TJ", and how many times it shows a string (a Tj or TJ right after the end of a string or
// an array, white space between them allowed).
struct ExamenContenido {
    std::size_t bytes = 0;
    bool con_texto = false;
    std::size_t muestras = 0;
    char previo = 0;      // the last byte read
    char no_blanco = 0;   // the last one that is not white space
    char antes_de_t = 0;  // the last one of those before a "T" that ended a piece

    void leer(std::string_view p) {
        bytes += p.size();
        if (p.empty()) return;
        if (previo == 'T' && (p[0] == 'j' || p[0] == 'J')) contar(antes_de_t);
        for (std::size_t k = p.find('T'); k != std::string_view::npos; k = p.find('T', k + 1)) {
            std::size_t a = k;
            while (a > 0 && es_blanco(static_cast<unsigned char>(p[a - 1]))) --a;
            const char antes = a > 0 ? p[a - 1] : no_blanco;
            if (k + 1 == p.size()) {
                antes_de_t = antes;
            } else if (p[k + 1] == 'j' || p[k + 1] == 'J') {
                contar(antes);
            }
        }
        previo = p.back();
        std::size_t a = p.size();
        while (a > 0 && es_blanco(static_cast<unsigned char>(p[a - 1]))) --a;
        if (a > 0) no_blanco = p[a - 1];
    }

private:
    void contar(char antes) {
        con_texto = true;
        if (antes == ')' || antes == '>' || antes == ']') ++muestras;
    }
};

// What the fragments may take, asked before each is kept: the memory they and the table laid
// out of them need (a fragment's record twice over while the list grows, its text in the
// fragment, the plain text and a cell) against what the system has.
class PresupuestoPdf {
public:
    explicit PresupuestoPdf(std::size_t memoria) : memoria_(memoria) {}

    // A fragment's record, its text in the plain text and a cell holding it; a longer text
    // also has room of its own in the fragment and in the cell.
    static constexpr std::size_t kPorFragmento = sizeof(FragmentoPdf) + sizeof(tabro::ValorCelda) + 8;
    static std::size_t coste(std::string_view texto) {
        return kPorFragmento + texto.size() * (texto.size() > 7 ? 3 : 1);
    }
    // Whether `bytes` more fit beside what is taken.
    bool cabe(std::size_t bytes) const { return bytes <= memoria_ && usado_ <= memoria_ - bytes; }
    void devolver(std::size_t bytes) { usado_ -= std::min(bytes, usado_); }
    bool tomar(std::size_t bytes) {
        if (!cabe(bytes)) {
            agotado_ = true;
            return false;
        }
        usado_ += bytes;
        return true;
    }
    std::size_t libre() const { return memoria_ - usado_; }
    bool agotado() const { return agotado_; }
    void agotar() { agotado_ = true; }
    std::string mensaje() const {
        return "No se puede extraer el texto del PDF: su contenido necesita más de los " +
               std::to_string(memoria_ >> 20) + " MB de memoria disponibles.";
    }

private:

    std::size_t memoria_;
    std::size_t usado_ = 0;
    bool agotado_ = false;
};

class Interprete;
void interpretar(std::string_view c, Interprete& interprete, const PresupuestoPdf& presupuesto);

// Forms drawn inside forms deeper than this are not drawn; and what all the forms of a
// document draw is at most this much content, each drawing counted at least kCosteDibujo,
// so forms drawing forms a hundred times over end.
constexpr std::size_t kProfundidadFormas = 12;
constexpr std::size_t kBytesFormasDibujadas = std::size_t{512} << 20;
constexpr std::size_t kCosteDibujo = 256;

// How far apart two pieces shown on one line may be, in ems of their size, and still be one
// piece: closer than this they are one word; up to the wider gap, words one blank apart (the
// gaps a TJ array turns into nothing and into a blank).
constexpr float kUnionSinBlanco = 0.15F;
constexpr float kUnionConBlanco = 0.9F;

// The vertical rules a page's paths draw that are kept, and how many fragment-rule pairs
// are worth looking at to tell a table's cells apart by them.
constexpr std::size_t kReglasPorPagina = 4096;
constexpr std::size_t kCrucesReglas = std::size_t{1} << 24;

// The text state of one stream (or of one page and the forms it draws) and the operands
// waiting for their operator. Only what an operator can take is kept: the last six numbers,
// the most recent string's bytes and where the most recent array stands in the content
// (read again when TJ shows it).
class Interprete {
public:
    Interprete(std::uint32_t flujo, std::string_view contenido, std::vector<FragmentoPdf>& salida,
               PresupuestoPdf& presupuesto, detalle::RecursosPdf* recursos = nullptr,
               std::size_t* dibujado_en_formas = nullptr)
        : flujo_(flujo), contenido_(contenido), salida_(salida), presupuesto_(presupuesto), recursos_(recursos),
          dibujado_en_formas_(dibujado_en_formas) {}

    void numero(float n) {
        if (n_numeros_ == numeros_.size()) {
            std::copy(numeros_.begin() + 1, numeros_.end(), numeros_.begin());
            numeros_.back() = n;
        } else {
            numeros_[n_numeros_++] = n;
        }
    }
    // The buffer the next string is read into.
    std::string& cadena() {
        hay_cadena_ = true;
        return cadena_;
    }
    void arreglo(std::size_t inicio, std::size_t fin) {
        arreglo_ = contenido_.substr(inicio, fin - inicio);
        hay_arreglo_ = true;
    }

    void operador(std::string_view op) {
        aplicar(op);
        n_numeros_ = 0;
        hay_cadena_ = false;
        hay_arreglo_ = false;
    }
    // A name: not an operand, but the last one before Tf tells the font its text is shown
    // in, and the last one before Do the object drawn.
    void nombre(std::string_view n) { nombre_ = n; }

    // Once the stream is read: the fragments of a font whose codes mostly decode to control
    // characters are dropped too, even those whose few characters happened to read (a font
    // numbering its glyphs gives the first of them control codes, the later ones any sign).
    // What they took goes back, so readable text further on still finds room.
    void terminar(std::size_t primer_fragmento) {
        std::size_t escrito = primer_fragmento;
        std::size_t i = primer_fragmento;
        for (const auto& [fuente, cuantos] : fuente_de_) {
            const Caracteres& c = por_fuente_[fuente];
            const bool legible = c.de_control * 20 <= c.todos;
            ilegibles_ = ilegibles_ || !legible;
            for (const std::size_t fin = i + cuantos; i < fin; ++i) {
                if (!legible) {
                    const std::size_t n = tabro::contar_caracteres(salida_[i].texto);
                    no_leidos_ += n;
                    leidos_ -= std::min(leidos_, n);
                    presupuesto_.devolver(PresupuestoPdf::coste(salida_[i].texto));
                    continue;
                }
                if (escrito != i) salida_[escrito] = std::move(salida_[i]);
                ++escrito;
            }
        }
        salida_.resize(escrito);
    }

    // Some text was left out because it does not read as text.
    bool hubo_ilegibles() const { return ilegibles_; }
    // Characters shown that were kept, and those left out as unreadable.
    std::size_t caracteres_leidos() const { return leidos_; }
    std::size_t caracteres_no_leidos() const { return no_leidos_; }
    // Whether an image was drawn.
    bool con_imagen() const { return con_imagen_; }
    // Whether the forms drawn passed what all of them may draw.
    bool formas_agotadas() const { return formas_agotadas_; }

private:
    // An operator of up to three bytes as one number, so that its meaning is one switch.
    static constexpr std::uint32_t codigo_de(std::string_view op) noexcept {
        if (op.empty() || op.size() > 3) return 0;
        std::uint32_t c = static_cast<std::uint32_t>(op.size()) << 24;
        for (std::size_t i = 0; i < op.size(); ++i)
            c |= static_cast<std::uint32_t>(static_cast<unsigned char>(op[i])) << (8 * i);
        return c;
    }

    void aplicar(std::string_view op) {
        const std::size_t n = n_numeros_;
        const auto ultimo = [&](std::size_t desde_fin) { return numeros_[n - desde_fin]; };
        switch (codigo_de(op)) {
        case codigo_de("q"):
            // Runs of equal saved matrices take one entry: a stream of bare "q" stays small.
            if (!guardadas_.empty() && guardadas_.back().first == matriz_) {
                ++guardadas_.back().second;
            } else {
                guardadas_.emplace_back(matriz_, 1);
            }
            break;
        case codigo_de("Q"):
            if (guardadas_.size() > base_guardadas_) {
                matriz_ = guardadas_.back().first;
                if (--guardadas_.back().second == 0) guardadas_.pop_back();
            }
            break;
        case codigo_de("cm"):
            if (n >= 6) matriz_ = producto({ultimo(6), ultimo(5), ultimo(4), ultimo(3), ultimo(2), ultimo(1)}, matriz_);
            break;
        case codigo_de("BT"):
            texto_linea_ = linea_ = Matriz{};
            en_texto_ = true;
            break;
        case codigo_de("ET"):
            en_texto_ = false;
            break;
        case codigo_de("Tf"): {
            if (n >= 1 && std::isfinite(ultimo(1)) && ultimo(1) > 0.0F) tamano_ = ultimo(1);
            const auto [it, nueva] = fuentes_.try_emplace(nombre_, por_fuente_.size());
            if (nueva) por_fuente_.emplace_back();
            fuente_ = it->second;
            fuente_pdf_ = recursos_ ? recursos_->fuente(nombre_) : nullptr;
            break;
        }
        case codigo_de("TL"):
            if (n >= 1 && std::isfinite(ultimo(1))) interlineado_ = ultimo(1);
            break;
        case codigo_de("Tc"):
            if (n >= 1 && std::isfinite(ultimo(1))) espaciado_ = ultimo(1);
            break;
        case codigo_de("Tw"):
            if (n >= 1 && std::isfinite(ultimo(1))) espaciado_palabras_ = ultimo(1);
            break;
        case codigo_de("Tz"):
            if (n >= 1 && std::isfinite(ultimo(1))) escala_horizontal_ = ultimo(1) / 100.0F;
            break;
        case codigo_de("Td"):
        case codigo_de("TD"):
            if (n < 2) break;
            mover_linea(ultimo(2), ultimo(1));
            if (op == "TD") interlineado_ = -ultimo(1);
            break;
        case codigo_de("Tm"):
            if (n >= 6) linea_ = texto_linea_ = {ultimo(6), ultimo(5), ultimo(4), ultimo(3), ultimo(2), ultimo(1)};
            break;
        case codigo_de("T*"):
            mover_linea(0.0F, -interlineado_);
            break;
        case codigo_de("\""):
            if (n >= 2) {
                espaciado_palabras_ = ultimo(2);
                espaciado_ = ultimo(1);
            }
            [[fallthrough]];
        case codigo_de("'"):
            mover_linea(0.0F, -interlineado_);
            if (en_texto_) mostrar_cadena();
            break;
        case codigo_de("Tj"):
            if (en_texto_) mostrar_cadena();
            break;
        case codigo_de("TJ"):
            if (en_texto_) mostrar_arreglo();
            break;
        case codigo_de("Do"):
            dibujar();
            break;
        default:
            if (recursos_) trazar(codigo_de(op), n);
        }
    }

    // Paths, only as far as they draw vertical rules: thin rectangles and vertical segments,
    // kept once the path is painted.
    void trazar(std::uint32_t op, std::size_t n) {
        const auto ultimo = [&](std::size_t desde_fin) { return numeros_[n - desde_fin]; };
        const auto en_pagina = [&](float x, float y) {
            return std::pair{matriz_.a * x + matriz_.c * y + matriz_.e, matriz_.b * x + matriz_.d * y + matriz_.f};
        };
        const auto candidata = [&](std::pair<float, float> p, std::pair<float, float> q) {
            const float ancho = std::fabs(p.first - q.first), alto = std::fabs(p.second - q.second);
            if (ancho <= 2.0F && alto >= 4.0F && std::isfinite(ancho) && std::isfinite(alto) &&
                candidatas_.size() < kReglasPorPagina)
                candidatas_.push_back({(p.first + q.first) / 2.0F, std::min(p.second, q.second),
                                       std::max(p.second, q.second)});
        };
        switch (op) {
        case codigo_de("re"):
            if (n < 4) return;
            candidata(en_pagina(ultimo(4), ultimo(3)), en_pagina(ultimo(4) + ultimo(2), ultimo(3) + ultimo(1)));
            break;
        case codigo_de("m"):
            if (n >= 2) punto_ = en_pagina(ultimo(2), ultimo(1));
            break;
        case codigo_de("l"): {
            if (n < 2) return;
            const auto p = en_pagina(ultimo(2), ultimo(1));
            if (punto_) candidata(*punto_, p);
            punto_ = p;
            break;
        }
        case codigo_de("n"):
            candidatas_.clear();
            punto_.reset();
            break;
        case codigo_de("S"): case codigo_de("s"): case codigo_de("f"): case codigo_de("F"): case codigo_de("f*"):
        case codigo_de("B"): case codigo_de("B*"): case codigo_de("b"): case codigo_de("b*"):
            for (const Regla& r : candidatas_)
                if (reglas_.size() < kReglasPorPagina) reglas_.push_back(r);
            candidatas_.clear();
            punto_.reset();
            break;
        default:
            break;
        }
    }

public:
    // Each fragment from `primero` on counts the rules left of it at its height. A page with
    // more fragments and rules than are worth crossing keeps its cells by their gaps alone.
    void contar_columnas(std::size_t primero) {
        if (reglas_.empty() || primero >= salida_.size()) return;
        if ((salida_.size() - primero) > kCrucesReglas / reglas_.size()) return;
        for (std::size_t i = primero; i < salida_.size(); ++i) {
            FragmentoPdf& f = salida_[i];
            std::uint32_t n = 0;
            for (const Regla& r : reglas_)
                if (r.x < f.x && f.y >= r.desde - 1.0F && f.y <= r.hasta + 1.0F) ++n;
            f.columna = n;
        }
    }

private:

    static Matriz producto(const Matriz& m, const Matriz& o) {
        return {m.a * o.a + m.b * o.c,       m.a * o.b + m.b * o.d,       m.c * o.a + m.d * o.c,
                m.c * o.b + m.d * o.d,       m.e * o.a + m.f * o.c + o.e, m.e * o.b + m.f * o.d + o.f};
    }

    // A move through a coefficient of 0 is no move, even a move without end: an infinite
    // distance along x does not make y undefined.
    static float por(float coeficiente, float distancia) { return coeficiente == 0.0F ? 0.0F : coeficiente * distancia; }
    void mover_linea(float tx, float ty) {
        linea_.e += por(linea_.a, tx) + por(linea_.c, ty);
        linea_.f += por(linea_.b, tx) + por(linea_.d, ty);
        texto_linea_ = linea_;
    }
    // Moves along the line by `tx` in text space.
    void avanzar(float tx) {
        texto_linea_.e += por(texto_linea_.a, tx);
        texto_linea_.f += por(texto_linea_.b, tx);
    }
    // Where the text position stands on the page.
    std::pair<float, float> posicion() const {
        const float x = texto_linea_.e, y = texto_linea_.f;
        return {matriz_.a * x + matriz_.c * y + matriz_.e, matriz_.b * x + matriz_.d * y + matriz_.f};
    }
    // The font size as the page shows it.
    float tamano_en_pagina() const {
        const float c = texto_linea_.c * matriz_.a + texto_linea_.d * matriz_.c;
        const float d = texto_linea_.c * matriz_.b + texto_linea_.d * matriz_.d;
        const float s = tamano_ * std::hypot(c, d);
        return std::isfinite(s) ? s : 0.0F;
    }

    // A form drawn: its content read in place with its own resources, under its matrix; the
    // matrix, font and saved states are as they were after it.
    void dibujar() {
        if (!recursos_) return;
        detalle::FormaPdf forma;
        const auto tipo = recursos_->objeto(nombre_, forma);
        if (tipo == detalle::RecursosPdf::TipoObjeto::Imagen) con_imagen_ = true;
        // Everything drawn counts, a form by its content too, and so does a form not drawn for
        // its depth or for drawing itself: forms a hundred draws wide end however they nest.
        const bool forma_dibujada = tipo == detalle::RecursosPdf::TipoObjeto::Forma &&
                                    formas_.size() < kProfundidadFormas &&
                                    std::find(formas_.begin(), formas_.end(), forma.identidad) == formas_.end();
        if (dibujado_en_formas_) {
            const std::size_t coste = (forma_dibujada ? forma.contenido.size() : 0) + kCosteDibujo;
            if (coste > kBytesFormasDibujadas - std::min(kBytesFormasDibujadas, *dibujado_en_formas_)) {
                formas_agotadas_ = true;
                presupuesto_.agotar();
                return;
            }
            *dibujado_en_formas_ += coste;
        }
        if (!forma_dibujada) return;
        const std::string_view contenido = contenido_;
        detalle::RecursosPdf* const recursos = recursos_;
        const Matriz matriz = matriz_;
        const std::size_t base = base_guardadas_;
        const std::size_t guardadas = guardadas_.size();
        const auto fuente = fuente_;
        const detalle::FuentePdf* const fuente_pdf = fuente_pdf_;
        const float tamano = tamano_;
        const auto& m = forma.matriz;
        matriz_ = producto({m[0], m[1], m[2], m[3], m[4], m[5]}, matriz_);
        // Saved states below the form's are not its to restore.
        guardadas_.emplace_back(matriz_, 1);
        base_guardadas_ = guardadas_.size();
        contenido_ = forma.contenido;
        recursos_ = forma.recursos;
        formas_.push_back(forma.identidad);
        interpretar(forma.contenido, *this, presupuesto_);
        formas_.pop_back();
        contenido_ = contenido;
        recursos_ = recursos;
        matriz_ = matriz;
        guardadas_.resize(guardadas);
        base_guardadas_ = base;
        fuente_ = fuente;
        fuente_pdf_ = fuente_pdf;
        tamano_ = tamano;
        n_numeros_ = 0;
        hay_cadena_ = hay_arreglo_ = false;
    }

    // A piece of shown text from `inicio` (on the page) up to where the text position now
    // stands. A piece of a font with widths joins the fragment before it when that one ends
    // where this starts on the same line.
    void agregar(std::string_view texto, std::pair<float, float> inicio) {
        if (presupuesto_.agotado()) return;
        const std::string_view recortado = tabro::recortar(texto);
        const bool unible = fuente_pdf_ && fuente_pdf_->con_mapa && fuente_pdf_->con_anchos;
        // Where the piece ends and its size matter only to a piece that may join another.
        const auto fin = unible ? posicion() : std::pair{0.0F, 0.0F};
        const float tamano = unible ? tamano_en_pagina() : 0.0F;
        if (recortado.empty()) {
            // A blank moves the end of the piece before it on.
            if (unible && union_.abierta) {
                union_.fin.first = std::max(union_.fin.first, fin.first);
                union_.blanco_al_final = true;
            }
            return;
        }
        const Caracteres c = contar_caracteres_pdf(recortado);
        Caracteres& de_fuente = por_fuente_[fuente_];
        de_fuente.todos += c.todos;
        de_fuente.de_control += c.de_control;
        if (c.de_control > 0) {
            ilegibles_ = true;
            no_leidos_ += c.todos;
            union_.abierta = false;
            return;
        }
        // A piece drawn mirrored (a logo's reversed letter) starts at its right: its extent
        // runs from the smaller of its ends to the larger.
        const float derecha = std::max(inicio.first, fin.first);
        if (unible && union_.abierta && union_.fragmento + 1 == salida_.size()) {
            const float em = std::max(tamano, union_.tamano);
            const float hueco = std::min(inicio.first, fin.first) - union_.fin.first;
            // Smaller digits raised or lowered right after the text are its index: "2.08³".
            const float alto = inicio.second - union_.fin.second;
            if (tamano < 0.9F * union_.tamano && std::fabs(alto) > 0.2F * union_.tamano &&
                std::fabs(alto) <= 0.7F * union_.tamano && hueco > -0.5F * em && hueco < kUnionSinBlanco * em) {
                if (auto indice = como_indice(recortado, alto > 0.0F)) {
                    if (!presupuesto_.tomar(indice->size())) return;
                    salida_.back().texto += *indice;
                    leidos_ += c.todos;
                    // The line goes on at its own height and size.
                    union_.fin.first = derecha;
                    return;
                }
            }
            // On the line, near enough; or touching the text before it a little above or
            // below the line, as the letters of a logo ("XeTeX") or an index of letters are.
            const bool en_linea = std::fabs(alto) <= 0.2F * em && hueco < kUnionConBlanco * em;
            const bool pegada = std::fabs(alto) <= 0.5F * em && hueco < kUnionSinBlanco * em;
            if (em > 0.0F && hueco > -0.5F * em && (en_linea || pegada)) {
                const bool blanco = en_linea && (hueco >= kUnionSinBlanco * em || texto.front() == ' ' ||
                                                 union_.blanco_al_final);
                const std::size_t coste = recortado.size() + (blanco ? 1 : 0);
                if (!presupuesto_.tomar(coste)) return;
                std::string& t = salida_.back().texto;
                // Only the joint is looked at again: a line of a million glyphs joins in linear time.
                std::size_t junta = t.size() - 1;
                while (junta > 0 && (static_cast<unsigned char>(t[junta]) & 0xC0U) == 0x80U) --junta;
                if (blanco) t += ' ';
                t += recortado;
                std::string cola = t.substr(junta);
                componer_acentos(cola);
                t.replace(junta, std::string::npos, cola);
                leidos_ += c.todos;
                // A piece off the line moves the end on, not the line's height or size.
                union_.fin.first = derecha;
                union_.blanco_al_final = texto.back() == ' ';
                if (en_linea) {
                    union_.fin.second = fin.second;
                    union_.tamano = tamano;
                }
                return;
            }
        }
        if (!presupuesto_.tomar(PresupuestoPdf::coste(recortado))) return;
        salida_.push_back({std::string(recortado), flujo_, inicio.first, inicio.second});
        if (fuente_pdf_ && fuente_pdf_->con_mapa) componer_acentos(salida_.back().texto);
        leidos_ += c.todos;
        if (fuente_de_.empty() || fuente_de_.back().first != fuente_) fuente_de_.emplace_back(fuente_, 0);
        ++fuente_de_.back().second;
        union_ = {unible, salida_.size() - 1, {derecha, fin.second}, tamano, texto.back() == ' '};
    }

    // Digits and signs as superscript (or subscript) characters; none when the text holds
    // anything else. A comma between indices stays.
    static std::optional<std::string> como_indice(std::string_view texto, bool arriba) {
        static constexpr std::array<char32_t, 10> kAltos = {0x2070, 0x00B9, 0x00B2, 0x00B3, 0x2074,
                                                            0x2075, 0x2076, 0x2077, 0x2078, 0x2079};
        std::string r;
        for (std::size_t pos = 0; pos < texto.size();) {
            const char32_t u = tabro::siguiente_codigo(texto, pos);
            char32_t v = 0;
            if (u >= U'0' && u <= U'9') {
                v = arriba ? kAltos[u - U'0'] : char32_t{0x2080} + (u - U'0');
            } else if (u == U'+') {
                v = arriba ? 0x207A : 0x208A;
            } else if (u == U'-' || u == 0x2212) {
                v = arriba ? 0x207B : 0x208B;
            } else if (u == U'=') {
                v = arriba ? 0x207C : 0x208C;
            } else if (u == U'(' || u == U')') {
                v = (arriba ? 0x207D : 0x208D) + (u == U')' ? 1 : 0);
            } else if (u == U',') {
                v = u;
            } else {
                return std::nullopt;
            }
            tabro::anexar_utf8(r, v);
        }
        return r;
    }

    // A string's bytes shown: their text appended to `destino` and the text position moved
    // past them. A font with a map reads them code by code (a code it does not know is left
    // out); any other decodes them whole.
    void mostrar_bytes(std::string_view bytes, std::string& destino) {
        const detalle::FuentePdf* f = fuente_pdf_;
        if (!f || !f->con_mapa) {
            const std::size_t caracteres = anexar_decodificado(bytes, destino);
            if (!f || !f->con_anchos) {
                avanzar(0.48F * tamano_ * static_cast<float>(caracteres));
                return;
            }
            float avance = 0.0F;
            for (const char b : bytes) avance += avance_de(*f, static_cast<unsigned char>(b), 1);
            avanzar(avance);
            return;
        }
        float avance = 0.0F;
        for (std::size_t i = 0; i < bytes.size();) {
            const std::size_t largo = std::max<std::size_t>(f->largo_codigo(bytes.substr(i)), 1);
            std::uint32_t codigo = 0;
            for (std::size_t k = 0; k < largo; ++k) codigo = (codigo << 8) | static_cast<unsigned char>(bytes[i + k]);
            i += largo;
            const std::optional<std::string_view> t = f->texto(codigo, largo);
            if (t && !t->empty() && contar_caracteres_pdf(*t).de_control == 0) {
                destino += *t;
            } else {
                ilegibles_ = true;
                ++no_leidos_;
            }
            avance += f->con_anchos ? avance_de(*f, codigo, largo) : 0.48F * tamano_;
        }
        avanzar(avance);
    }
    float avance_de(const detalle::FuentePdf& f, std::uint32_t codigo, std::size_t largo) const {
        const float palabra = largo == 1 && codigo == 32 ? espaciado_palabras_ : 0.0F;
        const float w = f.ancho(codigo) / 1000.0F * tamano_ + espaciado_ + palabra;
        return std::isfinite(w) ? w * escala_horizontal_ : 0.0F;
    }

    void mostrar_cadena() {
        if (!hay_cadena_) return;
        texto_.clear();
        const auto inicio = posicion();
        mostrar_bytes(cadena_, texto_);
        agregar(texto_, inicio);
    }

    void mostrar_arreglo() {
        if (!hay_arreglo_) return;
        const float ancho = 0.48F * tamano_;
        texto_.clear();
        auto inicio = posicion();
        recorrer_arreglo<true>(arreglo_, 0, cadena_, [&](const std::string* cadena, float numero) {
            if (cadena) {
                if (texto_.empty()) inicio = posicion();
                // The fragment being gathered may not outgrow what is left to keep it in.
                if (!presupuesto_.cabe(PresupuestoPdf::coste(texto_) + PresupuestoPdf::coste(*cadena))) {
                    presupuesto_.agotar();
                    return;
                }
                if (fuente_pdf_) {
                    mostrar_bytes(*cadena, texto_);
                } else {
                    avanzar(ancho * static_cast<float>(anexar_decodificado(*cadena, texto_)));
                }
            } else if (numero < -900.0F) {
                agregar(texto_, inicio);
                avanzar((numero / -1000.0F) * tamano_ * escala_horizontal_);
                texto_.clear();
                inicio = posicion();
            } else if (numero < -160.0F) {
                if (!texto_.empty() && texto_.back() != ' ') texto_ += ' ';
                avanzar((numero / -1000.0F) * tamano_ * escala_horizontal_);
            } else if (fuente_pdf_ && fuente_pdf_->con_anchos && std::isfinite(numero)) {
                // Kerning: the position moves, the text does not.
                avanzar((numero / -1000.0F) * tamano_ * escala_horizontal_);
            }
        });
        agregar(texto_, inicio);
    }

    std::uint32_t flujo_;
    std::string_view contenido_;
    std::vector<FragmentoPdf>& salida_;
    PresupuestoPdf& presupuesto_;
    detalle::RecursosPdf* recursos_;
    std::size_t* dibujado_en_formas_;
    std::array<float, 6> numeros_{};
    std::size_t n_numeros_ = 0;
    std::string cadena_;
    bool hay_cadena_ = false;
    std::string_view arreglo_;
    bool hay_arreglo_ = false;
    std::string texto_;  // the text being shown, its room kept
    bool ilegibles_ = false;
    std::size_t leidos_ = 0;
    std::size_t no_leidos_ = 0;
    bool con_imagen_ = false;
    bool formas_agotadas_ = false;
    // The fonts by name (0: the one before any Tf), the characters shown in each, and the
    // fonts of the fragments the stream kept, in runs (a font, how many in a row).
    std::string_view nombre_;
    std::unordered_map<std::string_view, std::uint32_t> fuentes_;
    std::vector<Caracteres> por_fuente_{Caracteres{}};
    std::uint32_t fuente_ = 0;
    std::vector<std::pair<std::uint32_t, std::size_t>> fuente_de_;
    const detalle::FuentePdf* fuente_pdf_ = nullptr;
    // The fragment the next piece may join: where it ends and at what size.
    struct Union {
        bool abierta = false;
        std::size_t fragmento = 0;
        std::pair<float, float> fin{};
        float tamano = 0.0F;
        bool blanco_al_final = false;  // its text ended in a blank, though the fragment keeps none
    } union_;
    std::vector<const void*> formas_;  // the forms being drawn, outermost first
    struct Regla {
        float x = 0.0F;
        float desde = 0.0F;
        float hasta = 0.0F;
    };
    std::vector<Regla> candidatas_;  // of the path being built
    std::vector<Regla> reglas_;
    std::optional<std::pair<float, float>> punto_;
    Matriz matriz_;
    std::vector<std::pair<Matriz, std::size_t>> guardadas_;
    std::size_t base_guardadas_ = 0;
    bool en_texto_ = false;
    Matriz linea_;        // the text line matrix
    Matriz texto_linea_;  // the text matrix
    float interlineado_ = 14.0F;
    float tamano_ = 10.0F;
    float espaciado_ = 0.0F;
    float espaciado_palabras_ = 0.0F;
    float escala_horizontal_ = 1.0F;
};

// Cuts the content into operands and hands each to the interpreter as it comes: the same
// order as collecting them all first, without holding them. Stops once the fragments have
// used up what they may take.
void interpretar(std::string_view c, Interprete& interprete, const PresupuestoPdf& presupuesto) {
    std::size_t i = 0;
    std::string descarte;
    while (i < c.size() && !presupuesto.agotado()) {
        const char b = c[i];
        if (es_blanco(static_cast<unsigned char>(b))) {
            ++i;
        } else if (b == '%') {
            while (i < c.size() && c[i] != '\n' && c[i] != '\r') ++i;
        } else if (b == '(') {
            i = leer_literal_en(c, i, interprete.cadena());
        } else if (b == '<') {
            if (i + 1 < c.size() && c[i + 1] == '<') {
                i += 2;
                continue;
            }
            i = leer_hex_en(c, i, interprete.cadena());
        } else if (b == '>') {
            i += (i + 1 < c.size() && c[i + 1] == '>') ? 2 : 1;
        } else if (b == '/') {
            const std::size_t fin = fin_token(c, i + 1);
            interprete.nombre(c.substr(i + 1, fin - i - 1));
            i = fin;
        } else if (b == '[') {
            const std::size_t fin = recorrer_arreglo<false>(c, i, descarte, [](const std::string*, float) {});
            interprete.arreglo(i, fin);
            i = fin;
        } else if (es_delimitador(b)) {
            ++i;  // ")", "]", "{" and "}" begin nothing
        } else {
            const std::size_t fin = fin_token(c, i);
            const std::string_view token = c.substr(i, fin - i);
            i = fin;
            if (!tabro::solo_ascii(token) && !tabro::utf8_valido(token)) continue;
            if (const auto n = leer_numero(token)) {
                interprete.numero(*n);
            } else {
                interprete.operador(token);
            }
        }
    }
}

std::size_t leer_literal_en(std::string_view c, std::size_t inicio, std::string& s) {
    s.clear();
    std::size_t i = inicio + 1;
    int profundidad = 1;
    while (i < c.size()) {
        const char b = c[i];
        if (b == '\\') {
            if (i + 1 >= c.size()) return c.size();
            const char e = c[i + 1];
            i += 2;
            switch (e) {
            case 'n': s += '\n'; break;
            case 'r': s += '\r'; break;
            case 't': s += '\t'; break;
            case 'b': s += '\b'; break;
            case 'f': s += '\f'; break;
            case '\n': break;
            case '\r':
                if (i < c.size() && c[i] == '\n') ++i;
                break;
            default:
                if (e >= '0' && e <= '7') {
                    unsigned valor = static_cast<unsigned>(e - '0');
                    for (int k = 0; k < 2 && i < c.size() && c[i] >= '0' && c[i] <= '7'; ++k, ++i)
                        valor = valor * 8 + static_cast<unsigned>(c[i] - '0');
                    s += static_cast<char>(valor & 0xFFU);
                } else {
                    s += e;
                }
            }
        } else if (b == '(') {
            ++profundidad;
            s += b;
            ++i;
        } else if (b == ')') {
            ++i;
            if (--profundidad == 0) return i;
            s += b;
        } else {
            // A run of plain bytes at once.
            std::size_t j = i + 1;
            while (j < c.size() && c[j] != '\\' && c[j] != '(' && c[j] != ')') ++j;
            s.append(c.substr(i, j - i));
            i = j;
        }
    }
    return i;
}

std::size_t leer_hex_en(std::string_view c, std::size_t inicio, std::string& s) {
    s.clear();
    std::size_t i = inicio + 1;
    int alto = -1;
    while (i < c.size() && c[i] != '>') {
        const int v = tabro::valor_hex(c[i]);
        ++i;
        if (v < 0) continue;
        if (alto < 0) {
            alto = v;
        } else {
            s += static_cast<char>(alto * 16 + v);
            alto = -1;
        }
    }
    if (i < c.size()) ++i;
    if (alto >= 0) s += static_cast<char>(alto * 16);
    return i;
}

}  // namespace

std::pair<std::string, std::size_t> leer_cadena_literal(std::string_view c, std::size_t inicio) {
    std::string s;
    const std::size_t fin = leer_literal_en(c, inicio, s);
    return {std::move(s), fin};
}

std::pair<std::string, std::size_t> leer_cadena_hex(std::string_view c, std::size_t inicio) {
    std::string s;
    const std::size_t fin = leer_hex_en(c, inicio, s);
    return {std::move(s), fin};
}

std::string decodificar_texto_pdf(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
        static_cast<unsigned char>(bytes[1]) == 0xFF) {
        std::string s;
        const std::string_view resto = bytes.substr(2);
        const auto unidad = [&](std::size_t k) {
            return static_cast<char32_t>((static_cast<unsigned char>(resto[k]) << 8) |
                                         static_cast<unsigned char>(resto[k + 1]));
        };
        const std::size_t pares = resto.size() / 2 * 2;
        for (std::size_t k = 0; k < pares; k += 2) {
            const char32_t u = unidad(k);
            if (u >= 0xD800 && u <= 0xDBFF && k + 2 < pares) {
                const char32_t bajo = unidad(k + 2);
                if (bajo >= 0xDC00 && bajo <= 0xDFFF) {
                    tabro::anexar_utf8(s, 0x10000 + ((u - 0xD800) << 10) + (bajo - 0xDC00));
                    k += 2;
                    continue;
                }
            }
            tabro::anexar_utf8(s, (u >= 0xD800 && u <= 0xDFFF) ? char32_t{0xFFFD} : u);
        }
        return s;
    }
    if (tabro::solo_ascii(bytes) || tabro::utf8_valido(bytes)) return std::string(bytes);
    return tabro::decodificar_windows_1252(bytes);
}

namespace detalle {

namespace {

// Where each stream's fragments go once it is read: laid out into rows at once (no row joins
// two streams), counted, and kept only when the caller asks for them, so the fragments of one
// page at a time are held rather than the whole document's.
class SalidaPdf {
public:
    SalidaPdf(const OpcionesPdf& opciones, FragmentosPdf fragmentos)
        : disposicion_(opciones), conservar_(fragmentos == FragmentosPdf::Conservar) {}

    // The stream's fragments, from `primero` to the end of the result's list. A fragment adds
    // its text and at most one separator: the plain text grows at once by what the stream
    // needs, so the one stream of a document takes its room once, and many streams still
    // grow it geometrically up to a piece's size. Past that the text so far is put aside
    // and a new piece begun: growing one string would hold its old room and its new one,
    // three times the text, while the document is still open.
    void disponer(ResultadoPdf& r, std::size_t primero) {
        const std::span<const FragmentoPdf> del_flujo = std::span<const FragmentoPdf>(r.fragmentos).subspan(primero);
        std::string& texto = disposicion_.filas().texto;
        std::size_t necesita = 0;
        for (const FragmentoPdf& f : del_flujo) necesita += f.texto.size() + 1;
        if (texto.size() + necesita > texto.capacity()) {
            if (texto.size() >= kBytesTrozoTexto) {
                apartados_ += texto.size();
                trozos_.push_back(std::move(texto));
                texto = std::string();
                disposicion_.seguir_tras(apartados_);
                texto.reserve(std::max(necesita, kBytesTrozoTexto));
            } else {
                texto.reserve(std::max(texto.size() + necesita, std::min(2 * texto.capacity(), kBytesTrozoTexto)));
            }
        }
        disposicion_.disponer(del_flujo);
        r.cantidad_fragmentos += del_flujo.size();
        if (!conservar_) r.fragmentos.clear();
    }
    // Once every stream is read.
    void terminar(ResultadoPdf& r) {
        if (!conservar_) {
            r.fragmentos = {};
        } else {
            soltar_sobrante(r.fragmentos);
        }
    }
    bool conserva() const noexcept { return conservar_; }
    // The rows laid out, their text whole again: each piece put aside is freed once copied.
    FilasPdf& filas() {
        FilasPdf& filas = disposicion_.filas();
        if (trozos_.empty()) return filas;
        std::string texto;
        texto.reserve(apartados_ + filas.texto.size());
        for (std::string& t : trozos_) {
            texto += t;
            std::string().swap(t);
        }
        texto += filas.texto;
        filas.texto = std::move(texto);
        trozos_ = {};
        apartados_ = 0;
        disposicion_.seguir_tras(0);
        return filas;
    }

private:
    static constexpr std::size_t kBytesTrozoTexto = std::size_t{256} << 10;

    DisposicionPdf disposicion_;
    bool conservar_;
    std::vector<std::string> trozos_;  // the text's first pieces, in order
    std::size_t apartados_ = 0;        // their bytes
};

// The fragments of the streams found in the raw bytes, for a file whose objects cannot be
// read: `bytes_leidos` counts the bytes read and inflated.
std::expected<ResultadoPdf, std::string> leer_flujos_crudos(std::string_view datos, std::size_t memoria,
                                                            std::size_t& bytes_leidos, SalidaPdf& salida) {
    ResultadoPdf r;
    PresupuestoPdf presupuesto(memoria);
    bytes_leidos = datos.size();
    // Bytes after the end of the zlib stream are not read, so the end of line before the
    // keyword may stay.
    const auto limite_inflado = [&] { return std::min(kBytesFlujoInflado, presupuesto.libre()); };
    const auto pasado = [&](FalloInflado fallo) {
        return fallo == FalloInflado::Tope && presupuesto.libre() < kBytesFlujoInflado;
    };

    // First the streams that pass the text test and how many strings each shows: when the
    // fragments they would give cannot fit, the extraction ends before any is made. Inflated
    // streams are kept for the second reading as far as kBytesFlujosGuardados; the others
    // are only measured here, and inflated again into room of their exact size.
    struct Preparado {
        const Flujo* flujo;
        std::size_t bytes = 0;
        std::optional<std::string> guardado;
    };
    std::vector<Preparado> preparados;
    std::size_t guardados = 0;
    std::size_t muestras = 0, mayor = 0;
    const std::vector<Flujo> flujos = buscar_flujos(datos);
    for (const Flujo& f : flujos) {
        if (f.imagen) continue;
        ExamenContenido examen;
        std::optional<std::string> guardado;
        if (f.comprimido) {
            guardado.emplace();
            const auto total = recorrer_zlib(f.hasta_fin, limite_inflado(), [&](std::string_view pieza) {
                examen.leer(pieza);
                if (!guardado) return;
                if (guardados + guardado->size() + pieza.size() > kBytesFlujosGuardados) {
                    guardado.reset();
                } else {
                    *guardado += pieza;
                }
            });
            if (!total && pasado(total.error())) return std::unexpected(presupuesto.mensaje());
            if (!total) continue;
            bytes_leidos += *total;
        } else {
            examen.leer(f.cuerpo);
        }
        if (examen.bytes < 2 || !examen.con_texto) continue;
        muestras += examen.muestras;
        mayor = std::max(mayor, examen.muestras);
        if (muestras > presupuesto.libre() / PresupuestoPdf::kPorFragmento)
            return std::unexpected(presupuesto.mensaje());
        if (guardado) guardados += guardado->size();
        preparados.push_back({&f, examen.bytes, std::move(guardado)});
    }
    if (!presupuesto.tomar(guardados) || muestras > presupuesto.libre() / PresupuestoPdf::kPorFragmento)
        return std::unexpected(presupuesto.mensaje());
    // Kept, the fragments of every stream are held at once; else one stream's at most.
    r.fragmentos.reserve(salida.conserva() ? muestras : mayor);

    std::uint32_t numero = 0;
    std::size_t con_ilegibles = 0;
    for (Preparado& p : preparados) {
        std::optional<std::string> inflado;
        std::string_view contenido = p.flujo->cuerpo;
        if (p.guardado) {
            contenido = *p.guardado;
        } else if (p.flujo->comprimido) {
            if (!presupuesto.tomar(p.bytes)) return std::unexpected(presupuesto.mensaje());
            inflado.emplace();
            inflado->reserve(p.bytes);
            const auto total =
                recorrer_zlib(p.flujo->hasta_fin, p.bytes, [&](std::string_view pieza) { *inflado += pieza; });
            if (!total) return std::unexpected(presupuesto.mensaje());
            contenido = *inflado;
        }
        const std::size_t primero = r.fragmentos.size();
        Interprete interprete(++numero, contenido, r.fragmentos, presupuesto);
        interpretar(contenido, interprete, presupuesto);
        if (presupuesto.agotado()) return std::unexpected(presupuesto.mensaje());
        interprete.terminar(primero);
        if (interprete.hubo_ilegibles()) ++con_ilegibles;
        // The stream's bytes go before its rows are laid out: its fragments hold their texts.
        if (inflado) {
            presupuesto.devolver(inflado->size());
            inflado.reset();
        }
        if (p.guardado) {
            presupuesto.devolver(p.guardado->size());
            p.guardado.reset();
        }
        salida.disponer(r, primero);
    }
    r.flujos = numero;
    salida.terminar(r);
    if (r.cantidad_fragmentos == 0)
        return std::unexpected(std::string(con_ilegibles > 0 ? kPdfTextoIlegible : kPdfSinFragmentos));
    if (con_ilegibles > 0)
        r.aviso = fmt::format("Texto no legible en {} de {} flujos: use OCR para ellos.", con_ilegibles, numero);
    return r;
}

// The pages of a document read through its objects, each as one stream of fragments
// numbered by its page. None when a fault of the file's objects stops the reading part way:
// the raw streams are read instead.
std::optional<std::expected<ResultadoPdf, std::string>> leer_paginas(detalle::DocumentoPdf& documento,
                                                                     std::size_t memoria, std::size_t& bytes_leidos,
                                                                     SalidaPdf& salida) {
    ResultadoPdf r;
    PresupuestoPdf presupuesto(memoria);
    std::size_t paginas = 0;
    std::size_t en_formas = 0;
    bool ilegibles = false;
    std::size_t con_omisiones = 0, omitidos = 0;
    const auto sin_memoria = [&] { return std::unexpected(presupuesto.mensaje()); };
    try {
        for (std::size_t i = 0; documento.siguiente(); ++i) {
            paginas = i + 1;
            auto contenido = documento.contenido(std::min(kBytesFlujoInflado, presupuesto.libre()));
            if (documento.agotado()) return std::unexpected(std::string(kPdfDemasiadoContenido));
            if (!contenido) {
                if (presupuesto.libre() < kBytesFlujoInflado) return sin_memoria();
                // A page larger than any page may be is not read, and is named.
                r.paginas_ilegibles.push_back(i + 1);
                continue;
            }
            bytes_leidos += contenido->size();
            if (!presupuesto.tomar(contenido->size())) return sin_memoria();
            const std::size_t primero = r.fragmentos.size();
            Interprete interprete(static_cast<std::uint32_t>(i + 1), *contenido, r.fragmentos, presupuesto,
                                  &documento.recursos(), &en_formas);
            interpretar(*contenido, interprete, presupuesto);
            if (interprete.formas_agotadas() || documento.agotado())
                return std::unexpected(std::string(kPdfDemasiadoContenido));
            if (presupuesto.agotado()) return sin_memoria();
            interprete.terminar(primero);
            interprete.contar_columnas(primero);
            // The page's content goes before its rows are laid out: its fragments hold their texts.
            presupuesto.devolver(contenido->size());
            std::string().swap(*contenido);
            salida.disponer(r, primero);
            ilegibles = ilegibles || interprete.hubo_ilegibles();
            // A page a third or more of whose text does not read, or that only shows an image,
            // asks for OCR; what another page leaves out (a drawing set in glyphs without text,
            // a word in a font without a map) is counted and named too.
            const std::size_t leidos = interprete.caracteres_leidos(), no_leidos = interprete.caracteres_no_leidos();
            if (no_leidos * 3 >= leidos + no_leidos && (no_leidos > 0 || interprete.con_imagen())) {
                r.paginas_ilegibles.push_back(i + 1);
            } else if (no_leidos > 0) {
                ++con_omisiones;
                omitidos += no_leidos;
            }
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    r.paginas = paginas;
    r.flujos = paginas;
    salida.terminar(r);
    if (r.cantidad_fragmentos == 0)
        return std::unexpected(std::string(ilegibles ? kPdfTextoIlegible : kPdfSinFragmentos));
    if (!r.paginas_ilegibles.empty()) {
        r.aviso = fmt::format("Texto no legible en {} de {} páginas: use OCR para ellas", r.paginas_ilegibles.size(),
                              paginas);
        constexpr std::size_t kNombradas = 12;
        std::string lista;
        for (std::size_t k = 0; k < std::min(kNombradas, r.paginas_ilegibles.size()); ++k)
            lista += (k == 0 ? "" : ", ") + std::to_string(r.paginas_ilegibles[k]);
        if (r.paginas_ilegibles.size() > kNombradas) lista += "…";
        r.aviso += fmt::format(" ({} {}).", r.paginas_ilegibles.size() == 1 ? "página" : "páginas", lista);
    }
    if (con_omisiones > 0) {
        if (!r.aviso.empty()) r.aviso += ' ';
        const std::string cuantos = omitidos == 1 ? std::string("Se omitió 1 carácter")
                                                  : fmt::format("Se omitieron {} caracteres", omitidos);
        const std::string donde =
            !r.paginas_ilegibles.empty() ? (con_omisiones == 1 ? std::string("otra página")
                                                               : fmt::format("otras {} páginas", con_omisiones))
                                         : fmt::format("{} de {} {}", con_omisiones, paginas, paginas == 1 ? "página" : "páginas");
        r.aviso += fmt::format("{} sin texto legible en {}.", cuantos, donde);
    }
    return r;
}

// Where an extraction reads the document from: bytes in memory, or a file, which qpdf reads
// through a window of it and whose bytes are read whole only for its raw streams.
class OrigenPdf {
public:
    virtual ~OrigenPdf() = default;
    virtual std::size_t tamano() const = 0;
    // Its first bytes, at most `n`.
    virtual std::expected<std::string_view, std::string> inicio(std::size_t n) = 0;
    // Its bytes for qpdf, asked once.
    virtual std::unique_ptr<detalle::BytesPdf> para_objetos() = 0;
    // All its bytes, for the raw streams.
    virtual std::expected<std::string_view, std::string> todos() = 0;
};

class OrigenMemoria final : public OrigenPdf {
public:
    explicit OrigenMemoria(std::string_view datos) : datos_(datos) {}
    std::size_t tamano() const override { return datos_.size(); }
    std::expected<std::string_view, std::string> inicio(std::size_t n) override { return datos_.substr(0, n); }
    std::unique_ptr<detalle::BytesPdf> para_objetos() override { return detalle::bytes_en_memoria(datos_); }
    std::expected<std::string_view, std::string> todos() override { return datos_; }

private:
    std::string_view datos_;
};

std::string no_se_pudo_leer(const std::filesystem::path& ruta, std::string_view detalle) {
    return fmt::format("No se pudo leer el PDF '{}': {}", tabro::ruta_como_texto(ruta), detalle);
}

class OrigenArchivo final : public OrigenPdf {
public:
    OrigenArchivo(const std::filesystem::path& ruta, std::unique_ptr<detalle::BytesPdf> bytes)
        : ruta_(ruta), bytes_(std::move(bytes)), tamano_(bytes_->tamano()), propios_(bytes_->en_memoria()) {}
    std::size_t tamano() const override { return tamano_; }
    std::expected<std::string_view, std::string> inicio(std::size_t n) override {
        if (propios_) return propios_->substr(0, n);
        if (tamano_ == 0) return std::string_view();
        try {
            return bytes_->desde(0).substr(0, n);
        } catch (const std::system_error& e) {
            return std::unexpected(no_se_pudo_leer(ruta_, tabro::texto_error_sistema(e.code().value())));
        }
    }
    std::unique_ptr<detalle::BytesPdf> para_objetos() override {
        // Bytes a pipe gave stay here for the raw streams; qpdf reads a view of them.
        if (propios_) return detalle::bytes_en_memoria(*propios_);
        return std::move(bytes_);
    }
    std::expected<std::string_view, std::string> todos() override {
        if (propios_) return *propios_;
        bytes_.reset();
        auto leidos = tabro::leer_archivo(ruta_);
        if (!leidos) return std::unexpected(no_se_pudo_leer(ruta_, leidos.error().detalle));
        datos_ = std::move(*leidos);
        return std::string_view(datos_);
    }

private:
    std::filesystem::path ruta_;
    std::unique_ptr<detalle::BytesPdf> bytes_;
    std::size_t tamano_;
    std::optional<std::string_view> propios_;  // in bytes_, when they are held in memory
    std::string datos_;
};

std::expected<ResultadoPdf, std::string> extraer_de_origen(OrigenPdf& origen, std::string_view nombre,
                                                           const OpcionesPdf& opciones, std::size_t memoria,
                                                           FragmentosPdf fragmentos) {
    const std::size_t tamano = origen.tamano();
    if (tamano < 4) return std::unexpected(std::string(kSinFlujos));
    const auto primeros = origen.inicio(1027);
    if (!primeros) return std::unexpected(primeros.error());
    const bool cabecera = primeros->find("%PDF") != std::string_view::npos;
    std::optional<std::string_view> datos;
    if (!cabecera) {
        auto todos = origen.todos();
        if (!todos) return std::unexpected(std::move(todos.error()));
        if (todos->find("stream") == std::string_view::npos) return std::unexpected(std::string(kSinFlujos));
        datos = *todos;
    }

    std::size_t bytes_leidos = tamano;
    std::optional<std::expected<ResultadoPdf, std::string>> leido;
    std::optional<SalidaPdf> salida;
    if (cabecera) {
        // What every stream of the document may inflate to, together.
        const std::size_t limite = std::min(memoria, std::max(kBytesFlujoInflado, tamano * 64));
        if (auto documento = detalle::DocumentoPdf::abrir(origen.para_objetos(), limite)) {
            salida.emplace(opciones, fragmentos);
            leido = leer_paginas(*documento, memoria, bytes_leidos, *salida);
            // The many small objects qpdf parsed go back to the system, not only to the heap:
            // the table is built in fresh room.
            documento.reset();
            malloc_trim(0);
        }
    }
    if (!leido) {
        if (!datos) {
            auto todos = origen.todos();
            if (!todos) return std::unexpected(std::move(todos.error()));
            datos = *todos;
        }
        // Pages laid out before a fault of the file's objects stopped the reading are not kept.
        salida.emplace(opciones, fragmentos);
        leido = leer_flujos_crudos(*datos, memoria, bytes_leidos, *salida);
    }
    if (!*leido) return std::unexpected(std::move(leido->error()));
    ResultadoPdf r = std::move(**leido);
    // Rows far shorter than the widest are padded: a few crafted kilobytes must not become a
    // table of any size.
    detalle::FilasPdf& filas = salida->filas();
    // A row's cells are at most its text's bytes and one.
    if (auto motivo = detalle::demasiado_grande(filas.filas, filas.columnas, filas.texto.size() + filas.filas,
                                                filas.bytes_texto, bytes_leidos, memoria))
        return std::unexpected(std::move(*motivo));
    r.tabla = detalle::tabla_de_filas_pdf(filas, nombre, opciones);
    r.texto_crudo = std::move(filas.texto);
    return r;
}

// The extraction with the system's memory: running out of it is its message, and what a
// refused extraction built and dropped goes back to the system.
std::expected<ResultadoPdf, std::string> extraer_con_memoria(OrigenPdf& origen, std::string_view nombre,
                                                             const OpcionesPdf& opciones, FragmentosPdf fragmentos) {
    std::expected<ResultadoPdf, std::string> r;
    try {
        r = extraer_de_origen(origen, nombre, opciones, tabro::memoria_disponible(), fragmentos);
    } catch (const std::bad_alloc&) {
        r = std::unexpected(std::string(kPdfSinMemoria));
    }
    if (!r) malloc_trim(0);
    return r;
}

}  // namespace

std::expected<ResultadoPdf, std::string> extraer_tabla_pdf(std::string_view datos, std::string_view nombre,
                                                           const OpcionesPdf& opciones, std::size_t memoria,
                                                           FragmentosPdf fragmentos) {
    OrigenMemoria origen(datos);
    return extraer_de_origen(origen, nombre, opciones, memoria, fragmentos);
}

}  // namespace detalle

std::expected<ResultadoPdf, std::string> extraer_tabla_pdf(std::string_view datos, std::string_view nombre,
                                                           const OpcionesPdf& opciones, FragmentosPdf fragmentos) {
    detalle::OrigenMemoria origen(datos);
    return detalle::extraer_con_memoria(origen, nombre, opciones, fragmentos);
}

std::expected<ResultadoPdf, std::string> extraer_tabla_pdf_de_archivo(const std::filesystem::path& ruta,
                                                                      std::string_view nombre,
                                                                      const OpcionesPdf& opciones,
                                                                      FragmentosPdf fragmentos) {
    auto bytes = detalle::bytes_de_archivo(ruta);
    if (!bytes) return std::unexpected(detalle::no_se_pudo_leer(ruta, tabro::texto_error_sistema(bytes.error())));
    detalle::OrigenArchivo origen(ruta, std::move(*bytes));
    return detalle::extraer_con_memoria(origen, nombre, opciones, fragmentos);
}

}  // namespace ferzo
