// The PDF text and table extractor: stream bodies found in the raw bytes, inflated with
// zlib, cut into operands and followed with a small text state that records every piece
// of shown text with its position.
#include "velto_ferzo_core/pdf_extractor.hpp"

#include "pdf_interno.hpp"
#include "registros.hpp"

#include "tabro_core/decodificacion.hpp"
#include "tabro_core/texto.hpp"

#include <zlib.h>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace ferzo {

namespace detalle {

std::optional<std::string> inflar_zlib(std::string_view comprimido, std::size_t limite) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    std::string salida;
    salida.resize(std::min(limite, std::max<std::size_t>(4096, comprimido.size() * 4)));
    std::size_t escritos = 0;
    std::string_view resto = comprimido;
    int estado = Z_OK;
    while (true) {
        if (escritos == salida.size()) {
            if (salida.size() > limite) break;
            salida.resize(std::min(std::max<std::size_t>(salida.size() * 2, 4096), limite + 1));
        }
        // zlib counts in 32 bits: hand it the input and the room in pieces.
        const auto entrada = static_cast<uInt>(std::min<std::size_t>(resto.size(), 1U << 30));
        const auto hueco = static_cast<uInt>(std::min<std::size_t>(salida.size() - escritos, 1U << 30));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(resto.data()));
        z.avail_in = entrada;
        z.next_out = reinterpret_cast<Bytef*>(salida.data() + escritos);
        z.avail_out = hueco;
        estado = inflate(&z, Z_NO_FLUSH);
        resto.remove_prefix(entrada - z.avail_in);
        escritos += hueco - z.avail_out;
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
    if (estado != Z_STREAM_END || escritos > limite) return std::nullopt;
    salida.resize(escritos);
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

struct ElementoArreglo {
    bool es_numero = false;
    float numero = 0.0F;
    std::string texto;
};

struct Matriz {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    friend bool operator==(const Matriz&, const Matriz&) = default;
};

// The text state of one stream and the operands waiting for their operator.
class Interprete {
public:
    Interprete(std::uint32_t flujo, std::vector<FragmentoPdf>& salida) : flujo_(flujo), salida_(salida) {}

    void numero(float n) { numeros_.push_back(n); }
    void cadena(std::string s) {
        cadena_ = std::move(s);
        hay_cadena_ = true;
    }
    void arreglo(std::vector<ElementoArreglo> a) {
        arreglo_ = std::move(a);
        hay_arreglo_ = true;
    }

    void operador(std::string_view op) {
        aplicar(op);
        numeros_.clear();
        hay_cadena_ = false;
        hay_arreglo_ = false;
    }

private:
    void aplicar(std::string_view op) {
        const std::size_t n = numeros_.size();
        const auto ultimo = [&](std::size_t desde_fin) { return numeros_[n - desde_fin]; };
        if (op == "q") {
            // Runs of equal saved matrices take one entry: a stream of bare "q" stays small.
            if (!guardadas_.empty() && guardadas_.back().first == matriz_) {
                ++guardadas_.back().second;
            } else {
                guardadas_.emplace_back(matriz_, 1);
            }
        } else if (op == "Q") {
            if (!guardadas_.empty()) {
                matriz_ = guardadas_.back().first;
                if (--guardadas_.back().second == 0) guardadas_.pop_back();
            }
        } else if (op == "cm") {
            if (n < 6) return;
            const Matriz m{ultimo(6), ultimo(5), ultimo(4), ultimo(3), ultimo(2), ultimo(1)};
            const Matriz o = matriz_;
            matriz_ = {m.a * o.a + m.b * o.c,       m.a * o.b + m.b * o.d,       m.c * o.a + m.d * o.c,
                       m.c * o.b + m.d * o.d,       m.e * o.a + m.f * o.c + o.e, m.e * o.b + m.f * o.d + o.f};
        } else if (op == "BT") {
            inicio_linea_ = x_ = y_ = 0.0F;
            en_texto_ = true;
        } else if (op == "ET") {
            en_texto_ = false;
        } else if (op == "Tf") {
            if (n >= 1 && std::isfinite(ultimo(1)) && ultimo(1) > 0.0F) tamano_ = ultimo(1);
        } else if (op == "TL") {
            if (n >= 1 && std::isfinite(ultimo(1))) interlineado_ = ultimo(1);
        } else if (op == "Td" || op == "TD") {
            if (n < 2) return;
            inicio_linea_ += ultimo(2);
            y_ += ultimo(1);
            x_ = inicio_linea_;
            if (op == "TD") interlineado_ = -ultimo(1);
        } else if (op == "Tm") {
            if (n < 6) return;
            inicio_linea_ = x_ = ultimo(2);
            y_ = ultimo(1);
        } else if (op == "T*") {
            siguiente_linea();
        } else if (op == "'" || op == "\"") {
            siguiente_linea();
            if (en_texto_) mostrar_cadena();
        } else if (op == "Tj") {
            if (en_texto_) mostrar_cadena();
        } else if (op == "TJ") {
            if (en_texto_) mostrar_arreglo();
        }
    }

    void siguiente_linea() {
        y_ -= interlineado_;
        x_ = inicio_linea_;
    }

    void agregar(std::string_view texto, float x) {
        const std::string_view recortado = tabro::recortar(texto);
        if (recortado.empty()) return;
        salida_.push_back({std::string(recortado), flujo_, matriz_.a * x + matriz_.c * y_ + matriz_.e,
                           matriz_.b * x + matriz_.d * y_ + matriz_.f});
    }

    void mostrar_cadena() {
        if (!hay_cadena_) return;
        const std::string texto = decodificar_texto_pdf(cadena_);
        agregar(texto, x_);
        x_ += 0.48F * tamano_ * static_cast<float>(tabro::contar_caracteres(texto));
    }

    void mostrar_arreglo() {
        if (!hay_arreglo_) return;
        const float ancho = 0.48F * tamano_;
        std::string buffer;
        float inicio = x_;
        for (const ElementoArreglo& e : arreglo_) {
            if (!e.es_numero) {
                const std::string texto = decodificar_texto_pdf(e.texto);
                if (buffer.empty()) inicio = x_;
                buffer += texto;
                x_ += ancho * static_cast<float>(tabro::contar_caracteres(texto));
            } else if (e.numero < -900.0F) {
                agregar(buffer, inicio);
                x_ += (e.numero / -1000.0F) * tamano_;
                buffer.clear();
                inicio = x_;
            } else if (e.numero < -160.0F) {
                if (!buffer.empty() && buffer.back() != ' ') buffer += ' ';
                x_ += (e.numero / -1000.0F) * tamano_;
            }
        }
        agregar(buffer, inicio);
    }

    std::uint32_t flujo_;
    std::vector<FragmentoPdf>& salida_;
    std::vector<float> numeros_;
    std::string cadena_;
    bool hay_cadena_ = false;
    std::vector<ElementoArreglo> arreglo_;
    bool hay_arreglo_ = false;
    Matriz matriz_;
    std::vector<std::pair<Matriz, std::size_t>> guardadas_;
    bool en_texto_ = false;
    float inicio_linea_ = 0.0F;
    float x_ = 0.0F;
    float y_ = 0.0F;
    float interlineado_ = 14.0F;
    float tamano_ = 10.0F;
};

std::size_t fin_token(std::string_view c, std::size_t i) {
    while (i < c.size() && !es_delimitador(c[i])) ++i;
    return i;
}

// An array from its "[": strings and numbers; every other token and delimiter skipped.
std::pair<std::vector<ElementoArreglo>, std::size_t> leer_arreglo(std::string_view c, std::size_t i) {
    std::vector<ElementoArreglo> elementos;
    ++i;
    while (i < c.size()) {
        const char b = c[i];
        if (es_blanco(static_cast<unsigned char>(b))) {
            ++i;
        } else if (b == ']') {
            return {std::move(elementos), i + 1};
        } else if (b == '(') {
            auto [s, fin] = leer_cadena_literal(c, i);
            elementos.push_back({false, 0.0F, std::move(s)});
            i = fin;
        } else if (b == '<') {
            if (i + 1 < c.size() && c[i + 1] == '<') {
                ++i;
                continue;
            }
            auto [s, fin] = leer_cadena_hex(c, i);
            elementos.push_back({false, 0.0F, std::move(s)});
            i = fin;
        } else if (es_delimitador(b)) {
            ++i;
        } else {
            const std::size_t fin = fin_token(c, i);
            if (const auto n = leer_numero(c.substr(i, fin - i))) elementos.push_back({true, *n, {}});
            i = fin;
        }
    }
    return {std::move(elementos), i};
}

// Cuts the content into operands and hands each to the interpreter as it comes: the same
// order as collecting them all first, without holding them.
void interpretar(std::string_view c, Interprete& interprete) {
    std::size_t i = 0;
    while (i < c.size()) {
        const char b = c[i];
        if (es_blanco(static_cast<unsigned char>(b))) {
            ++i;
        } else if (b == '%') {
            while (i < c.size() && c[i] != '\n' && c[i] != '\r') ++i;
        } else if (b == '(') {
            auto [s, fin] = leer_cadena_literal(c, i);
            interprete.cadena(std::move(s));
            i = fin;
        } else if (b == '<') {
            if (i + 1 < c.size() && c[i + 1] == '<') {
                i += 2;
                continue;
            }
            auto [s, fin] = leer_cadena_hex(c, i);
            interprete.cadena(std::move(s));
            i = fin;
        } else if (b == '>') {
            i += (i + 1 < c.size() && c[i + 1] == '>') ? 2 : 1;
        } else if (b == '/') {
            i = fin_token(c, i + 1);
        } else if (b == '[') {
            auto [a, fin] = leer_arreglo(c, i);
            interprete.arreglo(std::move(a));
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

}  // namespace

std::pair<std::string, std::size_t> leer_cadena_literal(std::string_view c, std::size_t inicio) {
    std::string s;
    std::size_t i = inicio + 1;
    int profundidad = 1;
    while (i < c.size()) {
        const char b = c[i];
        if (b == '\\') {
            if (i + 1 >= c.size()) return {std::move(s), c.size()};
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
            if (--profundidad == 0) return {std::move(s), i};
            s += b;
        } else {
            s += b;
            ++i;
        }
    }
    return {std::move(s), i};
}

std::pair<std::string, std::size_t> leer_cadena_hex(std::string_view c, std::size_t inicio) {
    std::string digitos;
    std::size_t i = inicio + 1;
    while (i < c.size() && c[i] != '>') {
        if (tabro::valor_hex(c[i]) >= 0) digitos += c[i];
        ++i;
    }
    if (i < c.size()) ++i;
    if (digitos.size() % 2 != 0) digitos += '0';
    std::string s;
    s.reserve(digitos.size() / 2);
    for (std::size_t k = 0; k < digitos.size(); k += 2)
        s += static_cast<char>(tabro::valor_hex(digitos[k]) * 16 + tabro::valor_hex(digitos[k + 1]));
    return {std::move(s), i};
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

std::expected<ResultadoPdf, std::string> extraer_tabla_pdf(std::string_view datos, std::string_view nombre,
                                                           const OpcionesPdf& opciones) {
    if (datos.size() < 4) return std::unexpected(std::string(kSinFlujos));
    const bool cabecera = datos.substr(0, 1027).find("%PDF") != std::string_view::npos;
    if (!cabecera && datos.find("stream") == std::string_view::npos) return std::unexpected(std::string(kSinFlujos));

    ResultadoPdf r;
    std::uint32_t numero = 0;
    std::size_t bytes_leidos = datos.size();
    for (const Flujo& f : buscar_flujos(datos)) {
        if (f.imagen) continue;
        std::optional<std::string> inflado;
        std::string_view contenido = f.cuerpo;
        if (f.comprimido) {
            // Bytes after the end of the zlib stream are not read, so the end of line before
            // the keyword may stay.
            inflado = detalle::inflar_zlib(f.hasta_fin, kBytesFlujoInflado);
            if (!inflado) continue;
            contenido = *inflado;
            bytes_leidos += inflado->size();
        }
        if (contenido.size() < 2) continue;
        if (contenido.find("Tj") == std::string_view::npos && contenido.find("TJ") == std::string_view::npos) continue;
        Interprete interprete(++numero, r.fragmentos);
        interpretar(contenido, interprete);
    }
    r.flujos = numero;
    if (r.fragmentos.empty()) return std::unexpected(std::string(kPdfSinFragmentos));
    // No row joins two streams, and the fragments come stream after stream: each stream is
    // sorted and laid out apart. A fragment adds its text and at most one separator, so the
    // plain text takes its room once.
    detalle::DisposicionPdf disposicion(opciones);
    std::size_t cota_texto = 0;
    for (const FragmentoPdf& f : r.fragmentos) cota_texto += f.texto.size() + 1;
    disposicion.filas().texto.reserve(cota_texto);
    const std::span<const FragmentoPdf> fragmentos(r.fragmentos);
    for (std::size_t i = 0; i < fragmentos.size();) {
        std::size_t fin = i + 1;
        while (fin < fragmentos.size() && fragmentos[fin].flujo == fragmentos[i].flujo) ++fin;
        disposicion.disponer(fragmentos.subspan(i, fin - i));
        i = fin;
    }
    // Rows far shorter than the widest are padded: a few crafted kilobytes must not become a
    // table of any size.
    detalle::FilasPdf& filas = disposicion.filas();
    // A row's cells are at most its text's bytes and one.
    if (auto motivo = detalle::demasiado_grande(filas.filas, filas.columnas, filas.texto.size() + filas.filas,
                                                filas.bytes_texto, bytes_leidos))
        return std::unexpected(std::move(*motivo));
    r.tabla = detalle::tabla_de_filas_pdf(filas, nombre, opciones);
    r.texto_crudo = std::move(filas.texto);
    return r;
}

}  // namespace ferzo
