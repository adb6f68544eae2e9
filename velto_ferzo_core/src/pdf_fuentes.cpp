// The codes of PDF fonts: the base encodings as tables of glyph names, the ToUnicode CMap
// reader, the built-in encoding of Type 1 programs (their clear text) and the reader of
// CFF programs' Top DICT, charset and encoding. Glyph names to text live in pdf_glifos.cpp.
#include "pdf_fuentes.hpp"

#include "tabro_core/decodificacion.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <span>
#include <unordered_set>

namespace ferzo::detalle {
namespace fuentes_pdf {

// ---- base encodings -------------------------------------------------------------------

using TablaNombres = std::array<std::string_view, 256>;

// Puts the space-separated names at consecutive codes from `desde`; "-" leaves a code empty.
void poner(TablaNombres& t, std::size_t desde, std::string_view nombres) {
    std::size_t codigo = desde;
    while (!nombres.empty() && codigo < t.size()) {
        const std::size_t fin = std::min(nombres.find(' '), nombres.size());
        const std::string_view n = nombres.substr(0, fin);
        if (!n.empty()) {
            if (n != "-") t[codigo] = n;
            ++codigo;
        }
        nombres.remove_prefix(std::min(fin + 1, nombres.size()));
    }
}

constexpr std::string_view kAscii =
    "space exclam quotedbl numbersign dollar percent ampersand quotesingle parenleft parenright asterisk "
    "plus comma hyphen period slash zero one two three four five six seven eight nine colon semicolon "
    "less equal greater question at A B C D E F G H I J K L M N O P Q R S T U V W X Y Z bracketleft "
    "backslash bracketright asciicircum underscore grave a b c d e f g h i j k l m n o p q r s t u v w x "
    "y z braceleft bar braceright asciitilde";

constexpr std::string_view kLatin1 =
    "exclamdown cent sterling currency yen brokenbar section dieresis copyright ordfeminine "
    "guillemotleft logicalnot hyphen registered macron degree plusminus twosuperior threesuperior "
    "acute mu paragraph periodcentered cedilla onesuperior ordmasculine guillemotright onequarter "
    "onehalf threequarters questiondown Agrave Aacute Acircumflex Atilde Adieresis Aring AE Ccedilla "
    "Egrave Eacute Ecircumflex Edieresis Igrave Iacute Icircumflex Idieresis Eth Ntilde Ograve Oacute "
    "Ocircumflex Otilde Odieresis multiply Oslash Ugrave Uacute Ucircumflex Udieresis Yacute Thorn "
    "germandbls agrave aacute acircumflex atilde adieresis aring ae ccedilla egrave eacute ecircumflex "
    "edieresis igrave iacute icircumflex idieresis eth ntilde ograve oacute ocircumflex otilde "
    "odieresis divide oslash ugrave uacute ucircumflex udieresis yacute thorn ydieresis";

TablaNombres tabla_standard() {
    TablaNombres t{};
    poner(t, 0x20, kAscii);
    t[0x27] = "quoteright";
    t[0x60] = "quoteleft";
    poner(t, 0xA1,
          "exclamdown cent sterling fraction yen florin section currency quotesingle quotedblleft "
          "guillemotleft guilsinglleft guilsinglright fi fl - endash dagger daggerdbl periodcentered - "
          "paragraph bullet quotesinglbase quotedblbase quotedblright guillemotright ellipsis perthousand - "
          "questiondown - grave acute circumflex tilde macron breve dotaccent dieresis - ring cedilla - "
          "hungarumlaut ogonek caron emdash");
    poner(t, 0xE1, "AE - ordfeminine - - - - Lslash Oslash OE ordmasculine");
    poner(t, 0xF1, "ae - - - dotlessi - - lslash oslash oe germandbls");
    return t;
}

TablaNombres tabla_win_ansi() {
    TablaNombres t{};
    poner(t, 0x20, kAscii);
    poner(t, 0x80,
          "Euro - quotesinglbase florin quotedblbase ellipsis dagger daggerdbl circumflex perthousand "
          "Scaron guilsinglleft OE - Zcaron - - quoteleft quoteright quotedblleft quotedblright bullet "
          "endash emdash tilde trademark scaron guilsinglright oe - zcaron Ydieresis");
    // The nonbreaking space and the soft hyphen have the glyphs of their plain forms.
    t[0xA0] = "space";
    poner(t, 0xA1, kLatin1);
    return t;
}

TablaNombres tabla_mac_roman() {
    TablaNombres t{};
    poner(t, 0x20, kAscii);
    // The Mac OS characters outside the Latin set (notequal, pi, apple...) are left empty.
    poner(t, 0x80,
          "Adieresis Aring Ccedilla Eacute Ntilde Odieresis Udieresis aacute agrave acircumflex adieresis "
          "atilde aring ccedilla eacute egrave ecircumflex edieresis iacute igrave icircumflex idieresis "
          "ntilde oacute ograve ocircumflex odieresis otilde uacute ugrave ucircumflex udieresis dagger "
          "degree cent sterling section bullet paragraph germandbls registered copyright trademark acute "
          "dieresis - AE Oslash - plusminus - - yen mu - - - - - ordfeminine ordmasculine - ae oslash "
          "questiondown exclamdown logicalnot - florin - - guillemotleft guillemotright ellipsis space "
          "Agrave Atilde Otilde OE oe endash emdash quotedblleft quotedblright quoteleft quoteright divide "
          "- ydieresis Ydieresis fraction currency guilsinglleft guilsinglright fi fl daggerdbl "
          "periodcentered quotesinglbase quotedblbase perthousand Acircumflex Ecircumflex Aacute "
          "Edieresis Egrave Iacute Icircumflex Idieresis Igrave Oacute Ocircumflex - Ograve Uacute "
          "Ucircumflex Ugrave dotlessi circumflex tilde macron breve dotaccent ring cedilla hungarumlaut "
          "ogonek caron");
    return t;
}

TablaNombres tabla_pdf_doc() {
    TablaNombres t{};
    poner(t, 0x18, "breve caron circumflex dotaccent hungarumlaut ogonek ring tilde");
    poner(t, 0x20, kAscii);
    poner(t, 0x80,
          "bullet dagger daggerdbl ellipsis emdash endash florin fraction guilsinglleft guilsinglright "
          "minus perthousand quotedblbase quotedblleft quotedblright quoteleft quoteright quotesinglbase "
          "trademark fi fl Lslash OE Scaron Ydieresis Zcaron dotlessi lslash oe scaron zcaron - Euro");
    poner(t, 0xA1, kLatin1);
    t[0xAD] = {};
    return t;
}

TablaNombres tabla_mac_expert() {
    TablaNombres t{};
    poner(t, 0x20,
          "space exclamsmall Hungarumlautsmall centoldstyle dollaroldstyle dollarsuperior ampersandsmall "
          "Acutesmall parenleftsuperior parenrightsuperior twodotenleader onedotenleader comma hyphen period "
          "fraction zerooldstyle oneoldstyle twooldstyle threeoldstyle fouroldstyle fiveoldstyle "
          "sixoldstyle sevenoldstyle eightoldstyle nineoldstyle colon semicolon - threequartersemdash - "
          "questionsmall - - - - Ethsmall - - onequarter onehalf threequarters oneeighth threeeighths "
          "fiveeighths seveneighths onethird twothirds - - - - - - ff fi fl ffi ffl parenleftinferior - "
          "parenrightinferior Circumflexsmall hypheninferior Gravesmall Asmall Bsmall Csmall Dsmall Esmall "
          "Fsmall Gsmall Hsmall Ismall Jsmall Ksmall Lsmall Msmall Nsmall Osmall Psmall Qsmall Rsmall "
          "Ssmall Tsmall Usmall Vsmall Wsmall Xsmall Ysmall Zsmall colonmonetary onefitted rupiah "
          "Tildesmall - - asuperior centsuperior - - - - Aacutesmall Agravesmall Acircumflexsmall "
          "Adieresissmall Atildesmall Aringsmall Ccedillasmall Eacutesmall Egravesmall Ecircumflexsmall "
          "Edieresissmall Iacutesmall Igravesmall Icircumflexsmall Idieresissmall Ntildesmall Oacutesmall "
          "Ogravesmall Ocircumflexsmall Odieresissmall Otildesmall Uacutesmall Ugravesmall "
          "Ucircumflexsmall Udieresissmall - eightsuperior fourinferior threeinferior sixinferior "
          "eightinferior seveninferior Scaronsmall - centinferior twoinferior - Dieresissmall - Caronsmall "
          "osuperior fiveinferior - commainferior periodinferior Yacutesmall - dollarinferior - - "
          "Thornsmall - nineinferior zeroinferior Zcaronsmall AEsmall Oslashsmall questiondownsmall "
          "oneinferior Lslashsmall - - - - - - Cedillasmall - - - - - OEsmall figuredash hyphensuperior - "
          "- - - exclamdownsmall - Ydieresissmall - onesuperior twosuperior threesuperior foursuperior "
          "fivesuperior sixsuperior sevensuperior ninesuperior zerosuperior - esuperior rsuperior "
          "tsuperior - - isuperior ssuperior dsuperior - - - - - lsuperior Ogoneksmall Brevesmall "
          "Macronsmall bsuperior nsuperior msuperior commasuperior periodsuperior Dotaccentsmall Ringsmall");
    return t;
}

TablaNombres tabla_symbol() {
    TablaNombres t{};
    poner(t, 0x20,
          "space exclam universal numbersign existential percent ampersand suchthat parenleft parenright "
          "asteriskmath plus comma minus period slash zero one two three four five six seven eight nine "
          "colon semicolon less equal greater question congruent Alpha Beta Chi Delta Epsilon Phi Gamma "
          "Eta Iota theta1 Kappa Lambda Mu Nu Omicron Pi Theta Rho Sigma Tau Upsilon sigma1 Omega Xi Psi "
          "Zeta bracketleft therefore bracketright perpendicular underscore radicalex alpha beta chi delta "
          "epsilon phi gamma eta iota phi1 kappa lambda mu nu omicron pi theta rho sigma tau upsilon "
          "omega1 omega xi psi zeta braceleft bar braceright similar");
    poner(t, 0xA0,
          "Euro Upsilon1 minute lessequal fraction infinity florin club diamond heart spade arrowboth "
          "arrowleft arrowup arrowright arrowdown degree plusminus second greaterequal multiply "
          "proportional partialdiff bullet divide notequal equivalence approxequal ellipsis arrowvertex "
          "arrowhorizex carriagereturn aleph Ifraktur Rfraktur weierstrass circlemultiply circleplus "
          "emptyset intersection union propersuperset reflexsuperset notsubset propersubset reflexsubset "
          "element notelement angle gradient registerserif copyrightserif trademarkserif product radical "
          "dotmath logicalnot logicaland logicalor arrowdblboth arrowdblleft arrowdblup arrowdblright "
          "arrowdbldown lozenge angleleft registersans copyrightsans trademarksans summation parenlefttp "
          "parenleftex parenleftbt bracketlefttp bracketleftex bracketleftbt bracelefttp braceleftmid "
          "braceleftbt braceex - angleright integral integraltp integralex integralbt parenrighttp "
          "parenrightex parenrightbt bracketrighttp bracketrightex bracketrightbt bracerighttp "
          "bracerightmid bracerightbt");
    return t;
}

const TablaNombres& tabla_base(CodificacionBase c) {
    static const std::array<TablaNombres, 6> kTablas = {tabla_standard(), tabla_win_ansi(),   tabla_mac_roman(),
                                                        tabla_pdf_doc(),  tabla_mac_expert(), tabla_symbol()};
    return kTablas[static_cast<std::size_t>(c)];
}

// ---- PostScript tokens (CMaps and Type 1 clear text) -------------------------------------

enum class ClasePieza : std::uint8_t { Hex, Nombre, Palabra, AbreArreglo, CierraArreglo, AbreProc, CierraProc, Otra };

struct Pieza {
    ClasePieza clase = ClasePieza::Otra;
    std::string_view texto;  // a hex string without its brackets, a name without its slash
};

constexpr bool blanco_ps(char c) noexcept {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}
constexpr bool delimitador_ps(char c) noexcept {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
}

class PiezasPs {
public:
    explicit PiezasPs(std::string_view d) : d_(d) {}

    // False at the end of the data; every call that returns true consumes at least a byte.
    bool siguiente(Pieza& p) {
        saltar_blancos();
        if (i_ >= d_.size()) return false;
        const std::size_t inicio = i_;
        const char c = d_[i_++];
        p = {ClasePieza::Otra, d_.substr(inicio, 1)};
        switch (c) {
            case '[': p.clase = ClasePieza::AbreArreglo; break;
            case ']': p.clase = ClasePieza::CierraArreglo; break;
            case '{': p.clase = ClasePieza::AbreProc; break;
            case '}': p.clase = ClasePieza::CierraProc; break;
            case '(': saltar_literal(); break;
            case ')': break;
            case '>':
                if (i_ < d_.size() && d_[i_] == '>') ++i_;
                break;
            case '<': {
                if (i_ < d_.size() && d_[i_] == '<') {
                    ++i_;
                    break;
                }
                const std::size_t fin = d_.find('>', i_);
                if (fin == std::string_view::npos) {
                    i_ = d_.size();
                    break;
                }
                p = {ClasePieza::Hex, d_.substr(i_, fin - i_)};
                i_ = fin + 1;
                break;
            }
            case '/': p = {ClasePieza::Nombre, d_.substr(i_, fin_regular() - i_)}; i_ += p.texto.size(); break;
            default:
                i_ = fin_regular();
                p = {ClasePieza::Palabra, d_.substr(inicio, i_ - inicio)};
        }
        return true;
    }

private:
    void saltar_blancos() {
        while (i_ < d_.size()) {
            if (blanco_ps(d_[i_])) {
                ++i_;
            } else if (d_[i_] == '%') {
                while (i_ < d_.size() && d_[i_] != '\n' && d_[i_] != '\r') ++i_;
            } else {
                break;
            }
        }
    }
    std::size_t fin_regular() const {
        std::size_t k = i_;
        while (k < d_.size() && !blanco_ps(d_[k]) && !delimitador_ps(d_[k])) ++k;
        return k;
    }
    // A literal string: balanced parentheses, a backslash escaping the next byte.
    void saltar_literal() {
        std::size_t profundidad = 1;
        while (i_ < d_.size() && profundidad > 0) {
            const char c = d_[i_++];
            if (c == '\\') {
                if (i_ < d_.size()) ++i_;
            } else if (c == '(') {
                ++profundidad;
            } else if (c == ')') {
                --profundidad;
            }
        }
    }

    std::string_view d_;
    std::size_t i_ = 0;
};

// The bytes of a hex string (white space ignored, an odd last digit padded with 0); none
// when it holds any other character or more than `maximo` bytes.
std::optional<std::string> bytes_de_hex(std::string_view hex, std::size_t maximo) {
    std::string r;
    int alto = -1;
    for (const char c : hex) {
        if (blanco_ps(c)) continue;
        const int v = tabro::valor_hex(c);
        if (v < 0) return std::nullopt;
        if (alto < 0) {
            alto = v;
        } else {
            if (r.size() >= maximo) return std::nullopt;
            r += static_cast<char>(alto * 16 + v);
            alto = -1;
        }
    }
    if (alto >= 0) {
        if (r.size() >= maximo) return std::nullopt;
        r += static_cast<char>(alto * 16);
    }
    return r;
}

// ---- ToUnicode maps ---------------------------------------------------------------------

constexpr std::size_t kMaximoDestino = 512;

std::uint32_t valor_big_endian(std::string_view b) {
    std::uint32_t v = 0;
    for (const char c : b) v = (v << 8) | static_cast<unsigned char>(c);
    return v;
}

// A source code: 1 to 4 bytes.
std::optional<std::string> codigo_fuente(std::string_view hex) {
    auto b = bytes_de_hex(hex, 4);
    if (!b || b->empty()) return std::nullopt;
    return b;
}

// A UTF-16BE destination: an even number of bytes.
std::optional<std::u16string> destino_utf16(std::string_view hex) {
    const auto b = bytes_de_hex(hex, kMaximoDestino);
    if (!b || b->size() % 2 != 0) return std::nullopt;
    std::u16string r;
    for (std::size_t i = 0; i < b->size(); i += 2)
        r += static_cast<char16_t>((static_cast<unsigned char>((*b)[i]) << 8) |
                                   static_cast<unsigned char>((*b)[i + 1]));
    return r;
}

std::u16string utf16_de_utf8(std::string_view s) {
    std::u16string r;
    for (std::size_t i = 0; i < s.size();) {
        const char32_t cp = tabro::siguiente_codigo(s, i);
        if (cp >= 0x10000) {
            r += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            r += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            r += static_cast<char16_t>(cp);
        }
    }
    return r;
}

std::uint64_t clave_rango(std::uint8_t largo, std::uint32_t desde) {
    return (std::uint64_t{largo} << 32) | desde;
}

// The piece [desde, hasta] of an entry, its destinations moved along.
CMapUnicode::Rango recortar_rango(const CMapUnicode::Rango& r, std::uint32_t desde, std::uint32_t hasta) {
    CMapUnicode::Rango t;
    t.desde = desde;
    t.hasta = hasta;
    t.largo = r.largo;
    const std::uint32_t corrido = desde - r.desde;
    if (!r.lista.empty()) {
        const auto primero = r.lista.begin() + static_cast<std::ptrdiff_t>(corrido);
        t.lista.assign(primero, primero + static_cast<std::ptrdiff_t>(hasta - desde) + 1);
    } else {
        t.base = r.base;
        if (!t.base.empty()) t.base.back() = static_cast<char16_t>(t.base.back() + corrido);
    }
    return t;
}

// Overlapping entries: the later one wins. Paints the entries onto disjoint pieces, so that
// a code is looked up with one binary search.
std::vector<CMapUnicode::Rango> sin_solapes(const std::vector<CMapUnicode::Rango>& entradas) {
    struct Trozo {
        std::uint32_t hasta;
        std::size_t entrada;
    };
    std::map<std::uint64_t, Trozo> trozos;
    for (std::size_t k = 0; k < entradas.size(); ++k) {
        const auto& e = entradas[k];
        const auto largo_de = [](std::uint64_t clave) { return static_cast<std::uint8_t>(clave >> 32); };
        auto it = trozos.lower_bound(clave_rango(e.largo, e.desde));
        if (it != trozos.begin()) {
            auto antes = std::prev(it);
            if (largo_de(antes->first) == e.largo && antes->second.hasta >= e.desde) it = antes;
        }
        while (it != trozos.end() && largo_de(it->first) == e.largo &&
               static_cast<std::uint32_t>(it->first) <= e.hasta) {
            const std::uint32_t desde = static_cast<std::uint32_t>(it->first);
            const Trozo t = it->second;
            it = trozos.erase(it);
            if (desde < e.desde) trozos.emplace(clave_rango(e.largo, desde), Trozo{e.desde - 1, t.entrada});
            if (t.hasta > e.hasta) trozos.emplace(clave_rango(e.largo, e.hasta + 1), Trozo{t.hasta, t.entrada});
        }
        trozos.emplace(clave_rango(e.largo, e.desde), Trozo{e.hasta, k});
    }
    std::vector<CMapUnicode::Rango> r;
    r.reserve(trozos.size());
    for (const auto& [clave, t] : trozos)
        r.push_back(recortar_rango(entradas[t.entrada], static_cast<std::uint32_t>(clave), t.hasta));
    return r;
}

// ---- CFF ---------------------------------------------------------------------------------

// The strings every CFF font shares, SIDs 0 to 390.
constexpr std::string_view kCadenasCff[] = {
    ".notdef", "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quoteright",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash", "zero", "one", "two",
    "three", "four", "five", "six", "seven", "eight", "nine", "colon", "semicolon", "less", "equal", "greater",
    "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum",
    "underscore", "quoteleft", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p",
    "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde",
    "exclamdown", "cent", "sterling", "fraction", "yen", "florin", "section", "currency", "quotesingle",
    "quotedblleft", "guillemotleft", "guilsinglleft", "guilsinglright", "fi", "fl", "endash", "dagger",
    "daggerdbl", "periodcentered", "paragraph", "bullet", "quotesinglbase", "quotedblbase", "quotedblright",
    "guillemotright", "ellipsis", "perthousand", "questiondown", "grave", "acute", "circumflex", "tilde",
    "macron", "breve", "dotaccent", "dieresis", "ring", "cedilla", "hungarumlaut", "ogonek", "caron", "emdash",
    "AE", "ordfeminine", "Lslash", "Oslash", "OE", "ordmasculine", "ae", "dotlessi", "lslash", "oslash", "oe",
    "germandbls", "onesuperior", "logicalnot", "mu", "trademark", "Eth", "onehalf", "plusminus", "Thorn",
    "onequarter", "divide", "brokenbar", "degree", "thorn", "threequarters", "twosuperior", "registered",
    "minus", "eth", "multiply", "threesuperior", "copyright", "Aacute", "Acircumflex", "Adieresis", "Agrave",
    "Aring", "Atilde", "Ccedilla", "Eacute", "Ecircumflex", "Edieresis", "Egrave", "Iacute", "Icircumflex",
    "Idieresis", "Igrave", "Ntilde", "Oacute", "Ocircumflex", "Odieresis", "Ograve", "Otilde", "Scaron",
    "Uacute", "Ucircumflex", "Udieresis", "Ugrave", "Yacute", "Ydieresis", "Zcaron", "aacute", "acircumflex",
    "adieresis", "agrave", "aring", "atilde", "ccedilla", "eacute", "ecircumflex", "edieresis", "egrave",
    "iacute", "icircumflex", "idieresis", "igrave", "ntilde", "oacute", "ocircumflex", "odieresis", "ograve",
    "otilde", "scaron", "uacute", "ucircumflex", "udieresis", "ugrave", "yacute", "ydieresis", "zcaron",
    "exclamsmall", "Hungarumlautsmall", "dollaroldstyle", "dollarsuperior", "ampersandsmall", "Acutesmall",
    "parenleftsuperior", "parenrightsuperior", "twodotenleader", "onedotenleader", "zerooldstyle",
    "oneoldstyle", "twooldstyle", "threeoldstyle", "fouroldstyle", "fiveoldstyle", "sixoldstyle",
    "sevenoldstyle", "eightoldstyle", "nineoldstyle", "commasuperior", "threequartersemdash", "periodsuperior",
    "questionsmall", "asuperior", "bsuperior", "centsuperior", "dsuperior", "esuperior", "isuperior",
    "lsuperior", "msuperior", "nsuperior", "osuperior", "rsuperior", "ssuperior", "tsuperior", "ff", "ffi",
    "ffl", "parenleftinferior", "parenrightinferior", "Circumflexsmall", "hyphensuperior", "Gravesmall",
    "Asmall", "Bsmall", "Csmall", "Dsmall", "Esmall", "Fsmall", "Gsmall", "Hsmall", "Ismall", "Jsmall",
    "Ksmall", "Lsmall", "Msmall", "Nsmall", "Osmall", "Psmall", "Qsmall", "Rsmall", "Ssmall", "Tsmall",
    "Usmall", "Vsmall", "Wsmall", "Xsmall", "Ysmall", "Zsmall", "colonmonetary", "onefitted", "rupiah",
    "Tildesmall", "exclamdownsmall", "centoldstyle", "Lslashsmall", "Scaronsmall", "Zcaronsmall",
    "Dieresissmall", "Brevesmall", "Caronsmall", "Dotaccentsmall", "Macronsmall", "figuredash",
    "hypheninferior", "Ogoneksmall", "Ringsmall", "Cedillasmall", "questiondownsmall", "oneeighth",
    "threeeighths", "fiveeighths", "seveneighths", "onethird", "twothirds", "zerosuperior", "foursuperior",
    "fivesuperior", "sixsuperior", "sevensuperior", "eightsuperior", "ninesuperior", "zeroinferior",
    "oneinferior", "twoinferior", "threeinferior", "fourinferior", "fiveinferior", "sixinferior",
    "seveninferior", "eightinferior", "nineinferior", "centinferior", "dollarinferior", "periodinferior",
    "commainferior", "Agravesmall", "Aacutesmall", "Acircumflexsmall", "Atildesmall", "Adieresissmall",
    "Aringsmall", "AEsmall", "Ccedillasmall", "Egravesmall", "Eacutesmall", "Ecircumflexsmall",
    "Edieresissmall", "Igravesmall", "Iacutesmall", "Icircumflexsmall", "Idieresissmall", "Ethsmall",
    "Ntildesmall", "Ogravesmall", "Oacutesmall", "Ocircumflexsmall", "Otildesmall", "Odieresissmall",
    "OEsmall", "Oslashsmall", "Ugravesmall", "Uacutesmall", "Ucircumflexsmall", "Udieresissmall",
    "Yacutesmall", "Thornsmall", "Ydieresissmall", "001.000", "001.001", "001.002", "001.003", "Black", "Bold",
    "Book", "Light", "Medium", "Regular", "Roman", "Semibold"};
static_assert(std::size(kCadenasCff) == 391);

// The predefined Expert and ExpertSubset charsets as runs of SIDs [first, last].
struct TramoSid {
    std::uint16_t primero;
    std::uint16_t ultimo;
};
constexpr TramoSid kCharsetExpert[] = {{0, 1},     {229, 238}, {13, 15},   {99, 99},   {239, 248},
                                       {27, 28},   {249, 266}, {109, 110}, {267, 318}, {158, 158},
                                       {155, 155}, {163, 163}, {319, 326}, {150, 150}, {164, 164},
                                       {169, 169}, {327, 378}};
constexpr TramoSid kCharsetExpertSubset[] = {
    {0, 1},     {231, 232}, {235, 238}, {13, 15},   {99, 99},   {239, 248}, {27, 28},   {249, 251},
    {253, 266}, {109, 110}, {267, 270}, {272, 272}, {300, 302}, {305, 305}, {314, 315}, {158, 158},
    {155, 155}, {163, 163}, {320, 326}, {150, 150}, {164, 164}, {169, 169}, {327, 346}};

// A big-endian cursor over a CFF program; every read is checked against its end.
class CursorCff {
public:
    explicit CursorCff(std::string_view d, std::size_t pos = 0) : d_(d), pos_(std::min(pos, d.size())) {}
    bool u8(std::uint32_t& v) { return entero(1, v); }
    bool u16(std::uint32_t& v) { return entero(2, v); }
    bool entero(std::size_t n, std::uint32_t& v) {
        if (d_.size() - pos_ < n) return false;
        v = valor_big_endian(d_.substr(pos_, n));
        pos_ += n;
        return true;
    }
    bool saltar(std::size_t n) {
        if (d_.size() - pos_ < n) return false;
        pos_ += n;
        return true;
    }
    std::size_t pos() const { return pos_; }
    std::size_t quedan() const { return d_.size() - pos_; }

private:
    std::string_view d_;
    std::size_t pos_;
};

// An INDEX: its elements found through its offsets, checked when it is read.
struct IndiceCff {
    std::string_view datos;  // the whole program
    std::uint32_t cuantos = 0;
    std::uint32_t largo_desplazamiento = 0;
    std::size_t desplazamientos = 0;  // where the offset array starts
    std::size_t base = 0;             // offsets count from base + 1

    // Reads the INDEX at the cursor and leaves the cursor after it.
    static std::optional<IndiceCff> leer(std::string_view datos, CursorCff& c) {
        IndiceCff x;
        x.datos = datos;
        if (!c.u16(x.cuantos)) return std::nullopt;
        if (x.cuantos == 0) return x;
        if (!c.u8(x.largo_desplazamiento) || x.largo_desplazamiento < 1 || x.largo_desplazamiento > 4)
            return std::nullopt;
        x.desplazamientos = c.pos();
        if (c.quedan() / x.largo_desplazamiento < std::size_t{x.cuantos} + 1) return std::nullopt;
        c.saltar((std::size_t{x.cuantos} + 1) * x.largo_desplazamiento);
        x.base = c.pos() - 1;
        std::uint32_t primero = 0, ultimo = 0;
        if (!x.desplazamiento(0, primero) || !x.desplazamiento(x.cuantos, ultimo)) return std::nullopt;
        if (primero != 1 || ultimo < primero || !c.saltar(ultimo - 1)) return std::nullopt;
        return x;
    }

    std::optional<std::string_view> elemento(std::uint32_t i) const {
        std::uint32_t a = 0, b = 0;
        if (i >= cuantos || !desplazamiento(i, a) || !desplazamiento(i + 1, b)) return std::nullopt;
        if (a < 1 || b < a || b - 1 > datos.size() - base - 1) return std::nullopt;
        return datos.substr(base + a, b - a);
    }

private:
    bool desplazamiento(std::uint32_t i, std::uint32_t& v) const {
        CursorCff c(datos, desplazamientos + std::size_t{i} * largo_desplazamiento);
        return c.entero(largo_desplazamiento, v);
    }
};

// The Top DICT operators this reader needs.
struct DiccionarioCff {
    bool ros = false;
    std::int64_t charset = 0;
    std::int64_t encoding = 0;
    std::int64_t charstrings = -1;
};

std::optional<DiccionarioCff> leer_diccionario_cff(std::string_view d) {
    constexpr std::size_t kMaximoOperandos = 48;
    DiccionarioCff r;
    std::vector<std::int64_t> operandos;
    CursorCff c(d);
    while (c.quedan() > 0) {
        std::uint32_t b0 = 0, b1 = 0, b2 = 0;
        c.u8(b0);
        if (b0 <= 21) {
            std::uint32_t op = b0;
            if (b0 == 12) {
                if (!c.u8(b1)) return std::nullopt;
                op = 1200 + b1;
            }
            const std::int64_t ultimo = operandos.empty() ? 0 : operandos.back();
            if (op == 1230) r.ros = true;
            if ((op == 15 || op == 16 || op == 17) && operandos.size() != 1) return std::nullopt;
            if (op == 15) r.charset = ultimo;
            if (op == 16) r.encoding = ultimo;
            if (op == 17) r.charstrings = ultimo;
            operandos.clear();
            continue;
        }
        if (operandos.size() >= kMaximoOperandos) return std::nullopt;
        std::int64_t v = 0;
        if (b0 >= 32 && b0 <= 246) {
            v = std::int64_t{b0} - 139;
        } else if (b0 >= 247 && b0 <= 250) {
            if (!c.u8(b1)) return std::nullopt;
            v = (std::int64_t{b0} - 247) * 256 + b1 + 108;
        } else if (b0 >= 251 && b0 <= 254) {
            if (!c.u8(b1)) return std::nullopt;
            v = -(std::int64_t{b0} - 251) * 256 - b1 - 108;
        } else if (b0 == 28) {
            if (!c.u16(b1)) return std::nullopt;
            v = static_cast<std::int16_t>(b1);
        } else if (b0 == 29) {
            if (!c.entero(4, b2)) return std::nullopt;
            v = static_cast<std::int32_t>(b2);
        } else if (b0 == 30) {
            // A real: nibbles up to the 0xF one. Its value is of no use here.
            for (;;) {
                if (!c.u8(b1)) return std::nullopt;
                if ((b1 & 0x0F) == 0x0F || (b1 >> 4) == 0x0F) break;
            }
        } else {
            return std::nullopt;
        }
        operandos.push_back(v);
    }
    return r;
}

}  // namespace fuentes_pdf

// ---- glyph names and base encodings -------------------------------------------------------

std::optional<CodificacionBase> codificacion_por_nombre(std::string_view nombre) {
    if (nombre == "StandardEncoding") return CodificacionBase::Standard;
    if (nombre == "WinAnsiEncoding") return CodificacionBase::WinAnsi;
    if (nombre == "MacRomanEncoding") return CodificacionBase::MacRoman;
    if (nombre == "PDFDocEncoding") return CodificacionBase::PdfDoc;
    if (nombre == "MacExpertEncoding") return CodificacionBase::MacExpert;
    return std::nullopt;
}

std::string_view glifo_de_codigo(CodificacionBase codificacion, unsigned char codigo) {
    return fuentes_pdf::tabla_base(codificacion)[codigo];
}

// ---- ToUnicode maps ---------------------------------------------------------------------

std::optional<CMapUnicode> CMapUnicode::leer(std::string_view datos) {
    namespace fp = fuentes_pdf;
    enum class Modo : std::uint8_t { Nada, Espacios, Caracteres, Rangos };
    CMapUnicode m;
    std::vector<Rango> entradas;
    Modo modo = Modo::Nada;
    std::vector<std::string> pendientes;  // the source codes of the entry being read
    fp::PiezasPs piezas(datos);
    fp::Pieza p;

    const auto agregar = [&](const std::string& lo, const std::string& hi, std::u16string base,
                             std::vector<std::u16string> lista, bool arreglo) {
        if (lo.size() != hi.size()) return;
        Rango r;
        r.largo = static_cast<std::uint8_t>(lo.size());
        r.desde = fp::valor_big_endian(lo);
        const std::uint32_t hasta = fp::valor_big_endian(hi);
        if (hasta < r.desde) return;
        r.hasta = hasta;
        if (arreglo) {
            if (lista.empty()) return;
            if (lista.size() - 1 < std::uint64_t{hasta} - r.desde)
                r.hasta = r.desde + static_cast<std::uint32_t>(lista.size() - 1);
            lista.resize(std::size_t{r.hasta - r.desde} + 1);
            r.lista = std::move(lista);
        } else {
            r.base = std::move(base);
        }
        entradas.push_back(std::move(r));
    };

    // The array of an array-form range being read, and that range's ends.
    std::optional<std::vector<std::u16string>> arreglo;
    std::string lo, hi;
    while (piezas.siguiente(p)) {
        if (arreglo) {
            // Elements that are no UTF-16 string keep their place as codes without text.
            if (p.clase == fp::ClasePieza::Hex) {
                arreglo->push_back(fp::destino_utf16(p.texto).value_or(u""));
                continue;
            }
            if (p.clase == fp::ClasePieza::CierraArreglo) {
                agregar(lo, hi, {}, std::move(*arreglo), true);
                arreglo.reset();
                continue;
            }
            if (p.clase != fp::ClasePieza::Palabra) {
                arreglo->emplace_back();
                continue;
            }
            arreglo.reset();  // a keyword: the array was never closed
        }
        if (p.clase == fp::ClasePieza::Palabra) {
            const std::string_view w = p.texto;
            if (w == "begincodespacerange") modo = Modo::Espacios;
            else if (w == "beginbfchar") modo = Modo::Caracteres;
            else if (w == "beginbfrange") modo = Modo::Rangos;
            else if (w.starts_with("begin") || w.starts_with("end")) modo = Modo::Nada;
            else continue;
            pendientes.clear();
            continue;
        }
        if (modo == Modo::Nada) continue;
        const bool destino = (modo == Modo::Caracteres && pendientes.size() == 1) ||
                             (modo == Modo::Rangos && pendientes.size() == 2);
        if (!destino) {
            if (p.clase != fp::ClasePieza::Hex) continue;
            auto codigo = fp::codigo_fuente(p.texto);
            if (!codigo) continue;
            pendientes.push_back(std::move(*codigo));
            if (modo == Modo::Espacios && pendientes.size() == 2) {
                if (pendientes[0].size() == pendientes[1].size())
                    m.espacios_.push_back({fp::valor_big_endian(pendientes[0]), fp::valor_big_endian(pendientes[1]),
                                           static_cast<std::uint8_t>(pendientes[0].size())});
                pendientes.clear();
            }
            continue;
        }
        lo = pendientes.front();
        hi = pendientes.back();
        if (p.clase == fp::ClasePieza::Hex) {
            pendientes.clear();
            if (auto u = fp::destino_utf16(p.texto)) agregar(lo, hi, std::move(*u), {}, false);
        } else if (p.clase == fp::ClasePieza::Nombre) {
            pendientes.clear();
            // A glyph name as destination: read for single codes, dropped for ranges.
            if (modo == Modo::Caracteres)
                agregar(lo, hi, fp::utf16_de_utf8(texto_de_glifo(p.texto).value_or("")), {}, false);
        } else if (p.clase == fp::ClasePieza::AbreArreglo && modo == Modo::Rangos) {
            pendientes.clear();
            arreglo.emplace();
        }
    }
    if (entradas.empty()) return std::nullopt;

    std::stable_sort(m.espacios_.begin(), m.espacios_.end(),
                     [](const Espacio& a, const Espacio& b) { return a.largo < b.largo; });
    m.largo_sin_espacios_ = 4;
    for (const Rango& r : entradas) m.largo_sin_espacios_ = std::min(m.largo_sin_espacios_, r.largo);
    m.rangos_ = fp::sin_solapes(entradas);
    return m;
}

std::size_t CMapUnicode::largo_codigo(std::string_view bytes) const {
    if (bytes.empty()) return 0;
    for (const Espacio& e : espacios_) {
        if (e.largo > bytes.size()) continue;
        bool dentro = true;
        // Each byte lies within the bytes of the same place in the range's ends.
        for (std::size_t k = 0; k < e.largo && dentro; ++k) {
            const unsigned corrimiento = 8 * static_cast<unsigned>(e.largo - 1 - k);
            const auto b = static_cast<unsigned char>(bytes[k]);
            dentro = b >= ((e.desde >> corrimiento) & 0xFF) && b <= ((e.hasta >> corrimiento) & 0xFF);
        }
        if (dentro) return e.largo;
    }
    const std::size_t largo = espacios_.empty() ? largo_sin_espacios_ : espacios_.front().largo;
    return std::min(largo, bytes.size());
}

std::optional<std::string> CMapUnicode::texto(std::uint32_t codigo, std::size_t largo) const {
    if (largo < 1 || largo > 4) return std::nullopt;
    const auto clave = fuentes_pdf::clave_rango(static_cast<std::uint8_t>(largo), codigo);
    auto it = std::upper_bound(rangos_.begin(), rangos_.end(), clave, [](std::uint64_t k, const Rango& r) {
        return k < fuentes_pdf::clave_rango(r.largo, r.desde);
    });
    if (it == rangos_.begin()) return std::nullopt;
    const Rango& r = *std::prev(it);
    if (r.largo != largo || codigo > r.hasta) return std::nullopt;
    std::u16string unidades;
    if (!r.lista.empty()) {
        unidades = r.lista[codigo - r.desde];
    } else {
        unidades = r.base;
        if (!unidades.empty()) unidades.back() = static_cast<char16_t>(unidades.back() + (codigo - r.desde));
    }
    std::string bytes;
    for (const char16_t u : unidades) {
        if (u == 0) continue;  // U+0000 is no text
        bytes += static_cast<char>(u >> 8);
        bytes += static_cast<char>(u & 0xFF);
    }
    if (bytes.empty()) return std::nullopt;
    return tabro::decodificar_utf16(bytes, true);
}

bool CMapUnicode::multibyte() const noexcept {
    if (espacios_.empty()) return largo_sin_espacios_ > 1;
    return std::any_of(espacios_.begin(), espacios_.end(), [](const Espacio& e) { return e.largo > 1; });
}

// ---- Type 1 ---------------------------------------------------------------------------

namespace fuentes_pdf {

// A PostScript integer: decimal or radix ("8#014").
std::optional<std::uint32_t> entero_ps(std::string_view w) {
    std::uint32_t base = 10;
    if (const std::size_t numeral = w.find('#'); numeral != std::string_view::npos) {
        const std::string_view b = w.substr(0, numeral);
        if (b.empty() || b.size() > 2 || !std::all_of(b.begin(), b.end(), tabro::es_digito_ascii)) return std::nullopt;
        base = 0;
        for (const char c : b) base = base * 10 + static_cast<std::uint32_t>(c - '0');
        if (base < 2 || base > 36) return std::nullopt;
        w.remove_prefix(numeral + 1);
    }
    if (w.empty() || w.size() > 9) return std::nullopt;
    std::uint32_t v = 0;
    for (const char c : w) {
        std::uint32_t d = 0;
        if (tabro::es_digito_ascii(c)) d = static_cast<std::uint32_t>(c - '0');
        else if (tabro::es_letra_ascii(c)) d = static_cast<std::uint32_t>(tabro::minuscula_ascii(c) - 'a' + 10);
        else return std::nullopt;
        if (d >= base) return std::nullopt;
        v = v * base + d;
    }
    return v;
}

}  // namespace fuentes_pdf

std::optional<std::array<std::string, 256>> codificacion_type1(std::string_view programa) {
    namespace fp = fuentes_pdf;
    // A PFB's first segment is the clear text: 0x80 0x01 and its length, little-endian.
    if (programa.size() >= 6 && static_cast<unsigned char>(programa[0]) == 0x80 && programa[1] == 0x01) {
        std::uint32_t largo = 0;
        for (std::size_t k = 6; k-- > 2;) largo = (largo << 8) | static_cast<unsigned char>(programa[k]);
        programa = programa.substr(6, largo);
    }
    fp::PiezasPs piezas(programa);
    fp::Pieza p;
    bool encontrada = false;
    while (!encontrada && piezas.siguiente(p)) {
        if (p.clase == fp::ClasePieza::Palabra && p.texto == "eexec") return std::nullopt;
        encontrada = p.clase == fp::ClasePieza::Nombre && p.texto == "Encoding";
    }
    if (!encontrada || !piezas.siguiente(p)) return std::nullopt;
    if (p.clase == fp::ClasePieza::Palabra && p.texto == "StandardEncoding") return std::nullopt;

    std::array<std::string, 256> r;
    std::size_t leidas = 0;
    std::size_t profundidad = 0;
    // The entry being read: 0 nothing, 1 after "dup", 2 after its code.
    int paso = 0;
    std::uint32_t codigo = 0;
    do {
        if (p.clase == fp::ClasePieza::AbreProc) ++profundidad;
        if (p.clase == fp::ClasePieza::CierraProc && profundidad > 0) --profundidad;
        if (p.clase == fp::ClasePieza::Palabra && (p.texto == "eexec" || (p.texto == "def" && profundidad == 0))) break;
        if (p.clase == fp::ClasePieza::Palabra && p.texto == "dup") {
            paso = 1;
            continue;
        }
        if (paso == 1 && p.clase == fp::ClasePieza::Palabra) {
            const auto v = fp::entero_ps(p.texto);
            paso = v && *v <= 255 ? 2 : 0;
            codigo = v.value_or(0);
            continue;
        }
        if (paso == 2 && p.clase == fp::ClasePieza::Nombre) {
            r[codigo] = p.texto == ".notdef" ? std::string() : std::string(p.texto);
            ++leidas;
        }
        paso = 0;
    } while (piezas.siguiente(p));
    if (leidas == 0) return std::nullopt;
    return r;
}

// ---- CFF ---------------------------------------------------------------------------------

std::optional<ProgramaCff> leer_cff(std::string_view programa) {
    namespace fp = fuentes_pdf;
    fp::CursorCff c(programa);
    std::uint32_t mayor = 0, menor = 0, cabecera = 0, largo_desplazamiento = 0;
    if (!c.u8(mayor) || !c.u8(menor) || !c.u8(cabecera) || !c.u8(largo_desplazamiento)) return std::nullopt;
    if (mayor != 1 || cabecera < 4) return std::nullopt;
    if (cabecera > programa.size()) return std::nullopt;
    c = fp::CursorCff(programa, cabecera);
    const auto nombres = fp::IndiceCff::leer(programa, c);
    if (!nombres || nombres->cuantos == 0) return std::nullopt;
    const auto dicts = fp::IndiceCff::leer(programa, c);
    if (!dicts || dicts->cuantos == 0) return std::nullopt;
    const auto cadenas = fp::IndiceCff::leer(programa, c);
    if (!cadenas) return std::nullopt;
    const auto top = dicts->elemento(0);
    if (!top) return std::nullopt;
    const auto dic = fp::leer_diccionario_cff(*top);
    if (!dic) return std::nullopt;

    ProgramaCff r;
    if (dic->ros) {
        r.cid = true;
        return r;
    }
    const auto dentro = [&](std::int64_t desplazamiento) {
        return desplazamiento > 0 && static_cast<std::uint64_t>(desplazamiento) < programa.size();
    };
    if (!dentro(dic->charstrings)) return std::nullopt;
    fp::CursorCff cc(programa, static_cast<std::size_t>(dic->charstrings));
    const auto glifos = fp::IndiceCff::leer(programa, cc);
    if (!glifos || glifos->cuantos == 0) return std::nullopt;
    const std::uint32_t n = glifos->cuantos;

    // The SID of each glyph.
    std::vector<std::uint32_t> sids(n, 0);
    const auto por_tramos = [&](std::span<const fp::TramoSid> tramos) {
        std::size_t g = 0;
        for (const fp::TramoSid& t : tramos)
            for (std::uint32_t s = t.primero; s <= t.ultimo && g < n; ++s) sids[g++] = s;
    };
    if (dic->charset == 0) {
        for (std::uint32_t g = 0; g < n && g < 229; ++g) sids[g] = g;
    } else if (dic->charset == 1) {
        por_tramos(fp::kCharsetExpert);
    } else if (dic->charset == 2) {
        por_tramos(fp::kCharsetExpertSubset);
    } else {
        if (!dentro(dic->charset)) return std::nullopt;
        fp::CursorCff cs(programa, static_cast<std::size_t>(dic->charset));
        std::uint32_t formato = 0;
        if (!cs.u8(formato)) return std::nullopt;
        if (formato == 0) {
            for (std::uint32_t g = 1; g < n; ++g)
                if (!cs.u16(sids[g])) return std::nullopt;
        } else if (formato == 1 || formato == 2) {
            for (std::uint32_t g = 1; g < n;) {
                std::uint32_t primero = 0, quedan = 0;
                if (!cs.u16(primero) || !cs.entero(formato, quedan)) return std::nullopt;
                for (std::uint32_t k = 0; k <= quedan && g < n; ++k) sids[g++] = primero + k;
            }
        } else {
            return std::nullopt;
        }
    }

    std::vector<std::string_view> nombres_glifo(n);
    const auto nombre_sid = [&](std::uint32_t sid) -> std::optional<std::string_view> {
        if (sid < std::size(fp::kCadenasCff)) return fp::kCadenasCff[sid];
        return cadenas->elemento(sid - static_cast<std::uint32_t>(std::size(fp::kCadenasCff)));
    };
    for (std::uint32_t g = 0; g < n; ++g) {
        const auto nombre = nombre_sid(sids[g]);
        if (!nombre) return std::nullopt;
        nombres_glifo[g] = *nombre;
    }
    const auto poner_codigo = [&](std::uint32_t codigo, std::string_view nombre) {
        r.por_codigo[codigo] = nombre == ".notdef" ? std::string() : std::string(nombre);
    };

    if (dic->encoding == 0 || dic->encoding == 1) {
        const std::unordered_set<std::string_view> presentes(nombres_glifo.begin(), nombres_glifo.end());
        const auto& tabla =
            fp::tabla_base(dic->encoding == 0 ? CodificacionBase::Standard : CodificacionBase::MacExpert);
        for (std::size_t codigo = 0; codigo < tabla.size(); ++codigo)
            if (!tabla[codigo].empty() && presentes.contains(tabla[codigo]))
                r.por_codigo[codigo] = std::string(tabla[codigo]);
        return r;
    }
    if (!dentro(dic->encoding)) return std::nullopt;
    fp::CursorCff ce(programa, static_cast<std::size_t>(dic->encoding));
    std::uint32_t formato = 0;
    if (!ce.u8(formato)) return std::nullopt;
    std::uint32_t g = 1;
    if ((formato & 0x7F) == 0) {
        std::uint32_t cuantos = 0;
        if (!ce.u8(cuantos)) return std::nullopt;
        for (std::uint32_t k = 0; k < cuantos; ++k, ++g) {
            std::uint32_t codigo = 0;
            if (!ce.u8(codigo) || g >= n) return std::nullopt;
            poner_codigo(codigo, nombres_glifo[g]);
        }
    } else if ((formato & 0x7F) == 1) {
        std::uint32_t tramos = 0;
        if (!ce.u8(tramos)) return std::nullopt;
        for (std::uint32_t k = 0; k < tramos; ++k) {
            std::uint32_t primero = 0, quedan = 0;
            if (!ce.u8(primero) || !ce.u8(quedan) || primero + quedan > 255) return std::nullopt;
            for (std::uint32_t codigo = primero; codigo <= primero + quedan; ++codigo, ++g) {
                if (g >= n) return std::nullopt;
                poner_codigo(codigo, nombres_glifo[g]);
            }
        }
    } else {
        return std::nullopt;
    }
    if (formato & 0x80) {
        std::uint32_t cuantos = 0;
        if (!ce.u8(cuantos)) return std::nullopt;
        for (std::uint32_t k = 0; k < cuantos; ++k) {
            std::uint32_t codigo = 0, sid = 0;
            if (!ce.u8(codigo) || !ce.u16(sid)) return std::nullopt;
            const auto nombre = nombre_sid(sid);
            if (!nombre) return std::nullopt;
            poner_codigo(codigo, *nombre);
        }
    }
    return r;
}

}  // namespace ferzo::detalle
