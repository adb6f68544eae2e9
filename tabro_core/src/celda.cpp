// Cell values: parsing by column type, display texts, comparison and keys.
#include "tabro_core/celda.hpp"

#include "clave_orden.hpp"
#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>


namespace tabro {

namespace {

// Turns typed text into cell values according to the column's type, and turns values back into
// text for display, search, sorting and hashing. Parsing trims first and then picks a reader by
// type; input a reader can't take as a number or truth word is kept as trimmed text instead of
// being rejected. Going out, column-aware formatting handles money and percentages and leaves the
// rest to the cell's own display text. Sorting goes through a key built from each cell, while
// equality and hashing look at the type first and then the content.
struct NombresTipo {
    TipoColumna tipo;
    std::string_view visible;
    std::string_view variante;
};

// The first row doubles as the fallback when a type isn't found, so its place matters.
constexpr std::array<NombresTipo, 7> kNombresTipo{{
    {TipoColumna::Automatico, "Automático", "Automatico"},
    {TipoColumna::Texto, "Texto", "Texto"},
    {TipoColumna::Numero, "Número", "Numero"},
    {TipoColumna::Moneda, "Moneda", "Moneda"},
    {TipoColumna::Porcentaje, "Porcentaje", "Porcentaje"},
    {TipoColumna::Fecha, "Fecha", "Fecha"},
    {TipoColumna::Booleano, "Booleano", "Booleano"},
}};

// Serves both as a cell's text and as its secondary sort key. The lower-case spellings in
// contiene_texto and anexar_primaria are separate literals and have to change along with it.
constexpr std::string_view kVerdadero = "Verdadero";
constexpr std::string_view kFalso = "Falso";

struct PalabraVerdad {
    std::string_view palabra;
    bool valor;
};

// Lower-cased truth words of a Booleano column; single letters other than these stay texts.
constexpr std::array<PalabraVerdad, 12> kPalabrasVerdad{{
    {"1", true},  {"v", true},     {"si", true},    {"sí", true},    {"yes", true},   {"true", true},
    {"verdadero", true}, {"0", false}, {"f", false}, {"no", false}, {"false", false}, {"falso", false},
}};

// Removed, in this order, from money and number input; the codes are case-sensitive.
constexpr std::array<std::string_view, 4> kCodigosMoneda{"MXN", "mxn", "USD", "usd"};

// Works in one pass, so an occurrence formed by joining the pieces around a removed one stays.
// quitar must not be empty: an empty match would never move pos forward.
std::string quitar_todas(std::string s, std::string_view quitar) {
    std::size_t pos = 0;
    std::string r;
    while (true) {
        std::size_t hallado = s.find(quitar, pos);
        if (hallado == std::string::npos) break;
        r.append(s, pos, hallado - pos);
        pos = hallado + quitar.size();
    }
    // pos is still 0 only when nothing was found, so the input goes back without being rebuilt.
    if (pos == 0) return s;
    r.append(s, pos);
    return r;
}

std::optional<double> numero_finito(std::string_view texto) {
    auto n = leer_numero_decimal(texto);
    if (!n || !std::isfinite(*n)) return std::nullopt;
    return *n == 0 ? 0.0 : *n;  // -0 is stored as 0
}

// Strips codes, signs and spaces from a copy, then settles what the commas mean. "MXN 1,234.50"
// becomes "1,234.50" and, since it has a point, "1234.50". If the rest is no finite number, the
// cell keeps the trimmed input with its signs and codes.
ValorCelda parsear_numero_limpio(std::string_view recortado) {
    std::string s(recortado);
    for (std::string_view codigo : kCodigosMoneda) s = quitar_todas(std::move(s), codigo);
    for (std::string_view signo : {std::string_view("$"), std::string_view("%"), std::string_view("€"),
                                   std::string_view(" ")})
        s = quitar_todas(std::move(s), signo);
    if (s.find('.') != std::string::npos) {
        s = quitar_todas(std::move(s), ",");
    } else {
        std::size_t comas = 0;
        for (char c : s) comas += c == ',';
        // A lone comma is ambiguous and the digits after it decide: with exactly three it groups
        // thousands, so "1,234" gives 1234; otherwise it is the decimal mark, so "1,5" gives 1.5.
        if (comas == 1) {
            std::size_t coma = s.find(',');
            if (s.size() - coma - 1 == 3) {
                s.erase(coma, 1);
            } else {
                s[coma] = '.';
            }
        } else if (comas > 1) {
            s = quitar_todas(std::move(s), ",");
        }
    }
    if (auto n = numero_finito(s)) return ValorCelda::numero(*n);
    return ValorCelda::texto(recortado);
}

// Matching ignores case, but a word not in the table is stored as it was typed, not lower-cased.
ValorCelda parsear_booleano(std::string_view recortado) {
    std::string minus = a_minusculas(recortado);
    for (const auto& p : kPalabrasVerdad)
        if (p.palabra == minus) return ValorCelda::booleano(p.valor);
    return ValorCelda::texto(recortado);
}

std::size_t mezclar(std::size_t h, std::size_t v) noexcept {
    return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

// Gives numbers that count as the same key the same bits: all NaNs collapse into one pattern, and
// -0 and 0 both give 0. misma_clave and hash_clave must both use it, or equal keys could hash
// apart.
std::uint64_t bits_clave(double x) noexcept {
    if (std::isnan(x)) return std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN());
    if (x == 0) return 0;
    return std::bit_cast<std::uint64_t>(x);
}

}  // namespace

std::string_view nombre_visible(TipoColumna tipo) {
    for (const auto& n : kNombresTipo)
        if (n.tipo == tipo) return n.visible;
    return kNombresTipo[0].visible;
}

std::string_view nombre_variante(TipoColumna tipo) {
    for (const auto& n : kNombresTipo)
        if (n.tipo == tipo) return n.variante;
    return kNombresTipo[0].variante;
}

// Matches the unaccented name exactly, so "Numero" is found and "Número" is not. On failure tipo
// is left untouched.
bool tipo_columna_desde_variante(std::string_view nombre, TipoColumna& tipo) {
    for (const auto& n : kNombresTipo) {
        if (n.variante == nombre) {
            tipo = n.tipo;
            return true;
        }
    }
    return false;
}

std::string ValorCelda::a_texto() const {
    switch (tipo()) {
        case Tipo::Vacia: return {};
        case Tipo::Numero: return numero_texto_plano(como_numero());
        case Tipo::Texto: return std::string(como_texto());
        case Tipo::Booleano: return std::string(como_booleano() ? kVerdadero : kFalso);
    }
    return {};
}

std::string ValorCelda::texto_mostrado() const {
    if (tipo() != Tipo::Numero) return a_texto();
    double x = como_numero();
    // Replaces -0 with 0 so that no minus sign reaches the display.
    if (x == 0) x = 0;
    // The finite check is needed because trunc of an infinity equals itself and would pass for a
    // whole number.
    if (std::isfinite(x) && std::trunc(x) == x) return numero_fijo(x, 0);
    return numero_fijo(x, 2);
}

// aguja must already be lower case, since only the cell's side is lowered. An empty aguja matches
// any cell except an empty one.
bool ValorCelda::contiene_texto(std::string_view aguja) const {
    switch (tipo()) {
        case Tipo::Vacia: return false;
        case Tipo::Numero:
            // Tries both the plain and the displayed form, so a search can hit digits that appear
            // in just one of them.
            return a_minusculas(a_texto()).find(aguja) != std::string::npos ||
                   a_minusculas(texto_mostrado()).find(aguja) != std::string::npos;
        case Tipo::Texto: return a_minusculas(como_texto()).find(aguja) != std::string::npos;
        case Tipo::Booleano: {
            std::string_view es = como_booleano() ? "verdadero" : "falso";
            std::string_view en = como_booleano() ? "true" : "false";
            return es.find(aguja) != std::string_view::npos || en.find(aguja) != std::string_view::npos;
        }
    }
    return false;
}

std::weak_ordering ValorCelda::comparar_para_ordenar(const ValorCelda& otro) const {
    return detalle::comparar_claves(detalle::clave_orden(*this), detalle::clave_orden(otro));
}

// Compares numbers as doubles, so a NaN cell differs even from itself; misma_clave is the
// comparison that treats NaNs as equal.
bool operator==(const ValorCelda& a, const ValorCelda& b) noexcept {
    if (a.tipo() != b.tipo()) return false;
    switch (a.tipo()) {
        case ValorCelda::Tipo::Vacia: return true;
        case ValorCelda::Tipo::Numero: return a.como_numero() == b.como_numero();
        case ValorCelda::Tipo::Texto: return a.como_texto() == b.como_texto();
        case ValorCelda::Tipo::Booleano: return a.como_booleano() == b.como_booleano();
    }
    return false;
}

bool ValorCelda::misma_clave(const ValorCelda& otro) const noexcept {
    if (tipo() != otro.tipo()) return false;
    switch (tipo()) {
        case Tipo::Vacia: return true;
        case Tipo::Numero: return bits_clave(como_numero()) == bits_clave(otro.como_numero());
        case Tipo::Texto: return como_texto() == otro.como_texto();
        case Tipo::Booleano: return como_booleano() == otro.como_booleano();
    }
    return false;
}

std::size_t ValorCelda::hash_clave() const noexcept {
    // Seeding with the type keeps, for example, a number and a text from sharing a starting value.
    std::size_t h = static_cast<std::size_t>(tipo()) * 0x100000001b3ULL;
    switch (tipo()) {
        case Tipo::Vacia: return h;
        case Tipo::Numero: return mezclar(h, std::hash<std::uint64_t>{}(bits_clave(como_numero())));
        case Tipo::Texto: return mezclar(h, std::hash<std::string_view>{}(como_texto()));
        case Tipo::Booleano: return mezclar(h, como_booleano() ? 1 : 2);
    }
    return h;
}

// Expects trimmed text. Returns nothing when the text should stay a text, which the caller then
// stores unchanged.
std::optional<double> numero_de_texto(std::string_view t) {
    if (t.empty()) return std::nullopt;
    // Codes such as 007 keep their zeros.
    if (t.size() > 1 && t[0] == '0' && t[1] != '.') return std::nullopt;
    // So do long digit codes (account numbers, identifiers): a double holds 15 significant
    // digits, and more would come back changed.
    const std::size_t signo = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    const auto digitos = t.substr(signo);
    // The sign isn't counted: "-123456789012345" has 15 digits and goes on to be read, while a run
    // of 16 stays text. A decimal point ends the all-digits test, so such numbers aren't held back
    // here.
    if (digitos.size() > 15 && std::ranges::all_of(digitos, es_digito_ascii)) return std::nullopt;
    return numero_finito(t);
}

ValorCelda parsear_numero_o_texto(std::string_view texto) {
    std::string_view t = recortar(texto);
    if (t.empty()) return ValorCelda::vacia();
    if (auto n = numero_de_texto(t)) return ValorCelda::numero(*n);
    return ValorCelda::texto(t);
}

// Blank input gives an empty cell whatever the type. Dates are kept as text, and the three numeric
// types skip the leading-zero and long-code checks that Automatico applies.
ValorCelda parsear_valor_celda(std::string_view texto, TipoColumna tipo) {
    std::string_view t = recortar(texto);
    if (t.empty()) return ValorCelda::vacia();
    switch (tipo) {
        case TipoColumna::Automatico: return parsear_numero_o_texto(t);
        case TipoColumna::Texto:
        case TipoColumna::Fecha: return ValorCelda::texto(t);
        case TipoColumna::Booleano: return parsear_booleano(t);
        case TipoColumna::Numero:
        case TipoColumna::Moneda:
        case TipoColumna::Porcentaje: return parsear_numero_limpio(t);
    }
    return ValorCelda::texto(t);
}

std::string formatear_celda_para_mostrar(const ValorCelda& celda, TipoColumna tipo,
                                         std::string_view simbolo_moneda) {
    if (celda.es_numero()) {
        double x = celda.como_numero();
        if (tipo == TipoColumna::Moneda) {
            std::string r;
            // The sign goes before the symbol and the amount is formatted from its absolute value,
            // so -5 with "$" starts "-$" and the minus isn't repeated.
            if (x < 0) r.push_back('-');
            r += simbolo_moneda;
            r += formatear_numero_miles(std::fabs(x), 2);
            return r;
        }
        // The value is already in percent and isn't scaled: 12.5 is shown as 12.5 percent, not
        // 1250.
        if (tipo == TipoColumna::Porcentaje) return numero_fijo(x, 2) + "%";
    }
    return celda.texto_mostrado();
}

std::string formatear_celda_visible(const ValorCelda& celda, TipoColumna tipo, std::string_view simbolo_moneda) {
    if (celda.es_numero() && tipo != TipoColumna::Moneda && tipo != TipoColumna::Porcentaje) {
        return numero_visible(celda.como_numero());
    }
    return formatear_celda_para_mostrar(celda, tipo, simbolo_moneda);
}

namespace detalle {

// Packs the first eight bytes with the first one highest, so comparing integers orders like
// comparing bytes; "ab" gives 0x6162000000000000. Shorter texts are padded with zeros.
std::uint64_t prefijo_be(std::string_view s) noexcept {
    std::uint64_t r = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        r <<= 8;
        // Without the unsigned cast, a byte above 127, as in accented UTF-8 letters, could
        // sign-extend and overwrite the bytes already packed.
        if (i < s.size()) r |= static_cast<unsigned char>(s[i]);
    }
    return r;
}

void anexar_primaria(const ValorCelda& celda, std::string& destino) {
    if (celda.es_booleano()) {
        destino += celda.como_booleano() ? "verdadero" : "falso";
        return;
    }
    anexar_minusculas(destino, recortar(celda.como_texto()));
}

// Returns a view into the cell's own text, so the cell must outlive it.
std::string_view secundaria(const ValorCelda& celda) noexcept {
    if (celda.es_booleano()) return celda.como_booleano() ? kVerdadero : kFalso;
    return celda.como_texto();
}

// Numbers take class 0 and sort before everything else. Empty cells share class 1 with texts but
// have empty keys, which puts them ahead of non-empty words; booleans sort among texts by their
// word.
ClaveOrden clave_orden(const ValorCelda& celda) {
    ClaveOrden k;
    if (celda.es_numero()) {
        k.clase = 0;
        k.numero = clave_orden_total(celda.como_numero());
        return k;
    }
    k.clase = 1;
    if (!celda.es_vacia()) {
        anexar_primaria(celda, k.primaria);
        k.secundaria = secundaria(celda);
    }
    // Must come after primaria is filled, as it is computed from it.
    k.prefijo = prefijo_be(k.primaria);
    return k;
}

// The prefix settles most text comparisons with one integer test; equal prefixes fall through to
// the full lower-case text. Only then does the original spelling decide, so "Ana" comes before
// "ana". A true boolean and the text "Verdadero" tie here although operator== tells them apart.
std::weak_ordering comparar_claves(const ClaveOrden& a, const ClaveOrden& b) noexcept {
    if (a.clase != b.clase) return a.clase <=> b.clase;
    if (a.clase == 0) return a.numero <=> b.numero;
    if (a.prefijo != b.prefijo) return a.prefijo <=> b.prefijo;
    if (auto c = a.primaria.compare(b.primaria); c != 0) return c <=> 0;
    return a.secundaria.compare(b.secundaria) <=> 0;
}

}  // namespace detalle

}  // namespace tabro
