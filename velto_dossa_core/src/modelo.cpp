// The template model's own rules: variant names, the theme table, the accent colour,
// typography and theme name in force, hexadecimal colours and new block ids.
#include "velto_dossa_core/modelo.hpp"

#include "nombres.hpp"
#include "tabro_core/texto.hpp"

#include <charconv>
#include <limits>
#include <unordered_set>

namespace dossa {

namespace {

struct FilaTema {
    std::string_view nombre;
    ColorRgb acento;
    TipografiaReporte tipografia;
};

// In the order of TemaReporte.
constexpr FilaTema kTablaTemas[] = {
    {"Corporativo Velto", {0xE0, 0x64, 0x7A}, TipografiaReporte::Sans},
    {"Azul Ejecutivo", {0x1D, 0x4E, 0xD8}, TipografiaReporte::Sans},
    {"Grafito Minimalista", {0x33, 0x41, 0x55}, TipografiaReporte::Sans},
    {"Esmeralda Financiero", {0x05, 0x96, 0x69}, TipografiaReporte::Sans},
    {"Borgoña Editorial", {0x9F, 0x12, 0x39}, TipografiaReporte::Serif},
    {"Aeroespacial Cian", {0x02, 0x84, 0xC7}, TipografiaReporte::Sans},
    {"Ámbar Industrial", {0xD9, 0x77, 0x06}, TipografiaReporte::Sans},
    {"Académico Clásico (TeX)", {0x1E, 0x29, 0x3B}, TipografiaReporte::Serif},
    {"Índigo Tecnológico", {0x4F, 0x46, 0xE5}, TipografiaReporte::Sans},
    {"Arena y Oro Editorial", {0xB4, 0x53, 0x09}, TipografiaReporte::Serif},
};

struct FilaEstilo {
    ColorRgb acento;
    TemaReporte tema_nombre;  // whose display name the kind borrows (not its accent)
};

// In the order of EstiloPlantillaReporte. These accents are the kinds' own colours.
constexpr FilaEstilo kTablaEstilos[] = {
    {{0xE0, 0x64, 0x7A}, TemaReporte::CorporativoRosa},
    {{0x38, 0x98, 0xEC}, TemaReporte::AeroespacialCian},
    {{0xE5, 0xA9, 0x3B}, TemaReporte::AmbarIndustrial},
    {{0x28, 0xB4, 0x72}, TemaReporte::EsmeraldaFinanciero},
};

template <class E>
constexpr std::size_t indice(E v) {
    return static_cast<std::size_t>(v);
}

constexpr std::string_view kPrefijoId = "sec-";

// The number of an id "sec-<digits>", when it has that form.
std::optional<std::uint64_t> numero_de_id(std::string_view id) {
    if (!id.starts_with(kPrefijoId)) return std::nullopt;
    id.remove_prefix(kPrefijoId.size());
    std::uint64_t n = 0;
    auto r = std::from_chars(id.data(), id.data() + id.size(), n);
    if (id.empty() || r.ec != std::errc{} || r.ptr != id.data() + id.size()) return std::nullopt;
    return n;
}

std::string id_de_numero(std::uint64_t n) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    std::string id(kPrefijoId);
    id.append(buf, r.ptr);
    return id;
}

}  // namespace

std::string_view nombre_variante(EstiloPlantillaReporte v) { return nombres::kEstilosPlantilla[indice(v)]; }
std::string_view nombre_variante(OrientacionReporte v) { return nombres::kOrientaciones[indice(v)]; }
std::string_view nombre_variante(TemaReporte v) { return nombres::kTemas[indice(v)]; }
std::string_view nombre_variante(TipografiaReporte v) { return nombres::kTipografias[indice(v)]; }
std::string_view nombre_variante(DensidadReporte v) { return nombres::kDensidades[indice(v)]; }
std::string_view nombre_variante(AgregacionReporte v) { return nombres::kAgregaciones[indice(v)]; }
std::string_view nombre_variante(NivelDestacado v) { return nombres::kNiveles[indice(v)]; }

std::string_view SeccionReporte::nombre_variante() const { return nombres::kSecciones[variante.index()]; }

std::string_view nombre_visible(TemaReporte tema) { return kTablaTemas[indice(tema)].nombre; }

TemaReporte tema_de_estilo(EstiloPlantillaReporte estilo) { return kTablaEstilos[indice(estilo)].tema_nombre; }

ColorRgb color_tema(TemaReporte tema) { return kTablaTemas[indice(tema)].acento; }

std::optional<ColorRgb> parsear_color_hex(std::string_view texto) {
    std::string_view s = tabro::recortar(texto);
    while (s.starts_with('#')) s.remove_prefix(1);
    if (s.size() != 6) return std::nullopt;
    std::uint8_t canales[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const int alto = tabro::valor_hex(s[2 * i]);
        const int bajo = tabro::valor_hex(s[2 * i + 1]);
        if (alto < 0 || bajo < 0) return std::nullopt;
        canales[i] = static_cast<std::uint8_t>(alto * 16 + bajo);
    }
    return ColorRgb{canales[0], canales[1], canales[2]};
}

ColorRgb EstiloDocumentoReporte::color_acento(EstiloPlantillaReporte estilo) const {
    if (acento_personalizado_hex) {
        if (auto c = parsear_color_hex(*acento_personalizado_hex)) return *c;
    }
    if (tema) return color_tema(*tema);
    return kTablaEstilos[indice(estilo)].acento;
}

std::string EstiloDocumentoReporte::acento_hex(EstiloPlantillaReporte estilo) const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const ColorRgb c = color_acento(estilo);
    std::string s = "#";
    for (std::uint8_t canal : {c.r, c.g, c.b}) {
        s += kHex[canal >> 4];
        s += kHex[canal & 15];
    }
    return s;
}

TipografiaReporte EstiloDocumentoReporte::tipografia_efectiva() const {
    if (tipografia) return *tipografia;
    return tema ? kTablaTemas[indice(*tema)].tipografia : TipografiaReporte::Sans;
}

std::string_view EstiloDocumentoReporte::nombre_tema(EstiloPlantillaReporte estilo) const {
    return nombre_visible(tema ? *tema : kTablaEstilos[indice(estilo)].tema_nombre);
}

std::string PlantillaVdss::nuevo_id_bloque() {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t n = siguiente_secuencia == 0 ? 1 : siguiente_secuencia;
    // A document may carry a counter below its own ids (hand-edited, or from an older
    // writer): start past the highest number in use rather than trust it.
    std::unordered_set<std::string_view> en_uso;
    for (const BloqueReporte& b : bloques) {
        en_uso.insert(b.id);
        if (auto m = numero_de_id(b.id); m && *m >= n && *m < kMax) n = *m + 1;
    }
    std::string id = id_de_numero(n);
    // Only an id at the very top of the range can still be taken here; the blocks are
    // finitely many, so the search ends.
    while (en_uso.contains(id)) {
        n = n == kMax ? 1 : n + 1;
        id = id_de_numero(n);
    }
    siguiente_secuencia = n == kMax ? kMax : n + 1;
    return id;
}

}  // namespace dossa
