// TrueType tables read by hand: the table directory, head, hhea, maxp, hmtx, cmap (formats
// 4 and 12), loca and glyf; and a subset file written back with the same glyph numbers.
#include "velto_dossa_core/fuente_truetype.hpp"

#include "tabro_core/archivo.hpp"

#include <algorithm>
#include <set>

namespace dossa {

namespace {

// Reads two bytes, high byte first, with no bounds check: the caller must already know that p + 1
// lies inside d. The casts to unsigned char stop bytes from 0x80 up being sign-extended; 0x01 0xF4
// reads as 500.
std::uint16_t u16(std::string_view d, std::size_t p) {
    return static_cast<std::uint16_t>((static_cast<unsigned char>(d[p]) << 8) | static_cast<unsigned char>(d[p + 1]));
}
std::uint32_t u32(std::string_view d, std::size_t p) { return (std::uint32_t(u16(d, p)) << 16) | u16(d, p + 2); }
std::int16_t i16(std::string_view d, std::size_t p) { return static_cast<std::int16_t>(u16(d, p)); }

void poner_u16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v >> 8);
    s += static_cast<char>(v & 0xFF);
}
void poner_u32(std::string& s, std::uint32_t v) {
    poner_u16(s, static_cast<std::uint16_t>(v >> 16));
    poner_u16(s, static_cast<std::uint16_t>(v & 0xFFFF));
}
void fijar_u32(std::string& s, std::size_t p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[p + std::size_t(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// The sum of a table's big-endian 32-bit words, the last one padded with zeros.
std::uint32_t suma(std::string_view t) {
    std::uint32_t s = 0;
    for (std::size_t i = 0; i < t.size(); i += 4) {
        std::uint32_t w = 0;
        for (std::size_t k = 0; k < 4; ++k) w = (w << 8) | (i + k < t.size() ? static_cast<unsigned char>(t[i + k]) : 0u);
        s += w;
    }
    return s;
}

}  // namespace

std::expected<FuenteTrueType, std::string> FuenteTrueType::abrir(const std::filesystem::path& ruta) {
    auto bytes = tabro::leer_archivo(ruta);
    if (!bytes) return std::unexpected(bytes.error().mensaje());
    return leer(std::move(*bytes));
}

// Checks the directory and table sizes here, so that avance, caja and contorno can index datos_
// without checks of their own. Tables are kept as offsets, not views, so they stay right when the
// font object and its bytes are moved.
std::expected<FuenteTrueType, std::string> FuenteTrueType::leer(std::string bytes) {
    FuenteTrueType f;
    f.datos_ = std::move(bytes);
    const std::string_view d = f.datos_;
    // Subtracts after the first test, so that a huge offset plus length from the file cannot wrap
    // around and pass.
    const auto dentro = [&](std::size_t desde, std::size_t largo) { return desde <= d.size() && largo <= d.size() - desde; };
    if (!dentro(0, 12)) return std::unexpected("archivo de fuente demasiado corto");
    const std::uint32_t version = u32(d, 0);
    if (version != 0x00010000 && version != 0x74727565) return std::unexpected("no es una fuente TrueType");
    const std::uint16_t num_tablas = u16(d, 4);
    if (!dentro(12, 16 * std::size_t(num_tablas))) return std::unexpected("directorio de tablas incompleto");
    Tabla cmap;
    for (std::size_t i = 0; i < num_tablas; ++i) {
        const std::size_t e = 12 + 16 * i;
        const std::string_view etiqueta = d.substr(e, 4);
        const Tabla t{u32(d, e + 8), u32(d, e + 12)};
        if (!dentro(t.desde, t.largo)) return std::unexpected("tabla fuera del archivo");
        if (etiqueta == "head") f.head_ = t;
        else if (etiqueta == "hhea") f.hhea_ = t;
        else if (etiqueta == "maxp") f.maxp_ = t;
        else if (etiqueta == "hmtx") f.hmtx_ = t;
        else if (etiqueta == "loca") f.loca_ = t;
        else if (etiqueta == "glyf") f.glyf_ = t;
        else if (etiqueta == "cmap") cmap = t;
        else if (etiqueta == "cvt ") f.cvt_ = t;
        else if (etiqueta == "fpgm") f.fpgm_ = t;
        else if (etiqueta == "prep") f.prep_ = t;
    }
    // hmtx and loca are not tested here because the size they need depends on the counts read
    // below; cvt, fpgm and prep are optional and subconjunto leaves them out when empty.
    if (f.head_.largo < 54 || f.hhea_.largo < 36 || f.maxp_.largo < 6 || cmap.largo < 4 || f.glyf_.largo == 0)
        return std::unexpected("faltan tablas de la fuente");
    f.unidades_em_ = u16(d, f.head_.desde + 18);
    if (f.unidades_em_ == 0) return std::unexpected("unidades por em nulas");
    f.loca_larga_ = i16(d, f.head_.desde + 50) == 1;
    f.num_glifos_ = u16(d, f.maxp_.desde + 4);
    f.num_metricas_ = u16(d, f.hhea_.desde + 34);
    if (f.num_glifos_ == 0 || f.num_metricas_ == 0 || f.num_metricas_ > f.num_glifos_)
        return std::unexpected("cuenta de glifos no válida");
    // Full entries take 4 bytes; glyphs beyond them have just a 2-byte bearing. With 3 metrics and
    // 5 glyphs the table needs 3 * 4 + 2 * 2 = 16 bytes.
    if (std::size_t(f.num_metricas_) * 4 + (std::size_t(f.num_glifos_) - f.num_metricas_) * 2 > f.hmtx_.largo)
        return std::unexpected("tabla hmtx incompleta");
    // One entry more than there are glyphs, since contorno takes a glyph's end from the entry
    // after it.
    if ((std::size_t(f.num_glifos_) + 1) * (f.loca_larga_ ? 4 : 2) > f.loca_.largo)
        return std::unexpected("tabla loca incompleta");

    // The best Unicode subtable: format 12 for the whole range, else format 4.
    const std::size_t num_sub = u16(d, cmap.desde + 2);
    if (std::size_t(4) + 8 * num_sub > cmap.largo) return std::unexpected("tabla cmap incompleta");
    std::size_t elegida = 0;
    int puntos = 0;
    for (std::size_t i = 0; i < num_sub; ++i) {
        const std::size_t e = cmap.desde + 4 + 8 * i;
        const std::uint16_t plataforma = u16(d, e);
        const std::uint16_t codificacion = u16(d, e + 2);
        const std::size_t desde = cmap.desde + std::size_t(u32(d, e + 4));
        if (!dentro(desde, 2)) continue;
        const std::uint16_t formato = u16(d, desde);
        const bool unicode = plataforma == 0 || (plataforma == 3 && (codificacion == 1 || codificacion == 10));
        const int p = !unicode ? 0 : formato == 12 ? 2 : formato == 4 ? 1 : 0;
        // Strictly greater, so among subtables of equal rank the first one listed stays.
        if (p > puntos) {
            puntos = p;
            elegida = desde;
        }
    }
    if (puntos == 0) return std::unexpected("la fuente no tiene mapa Unicode");
    if (puntos == 2) {
        if (!dentro(elegida, 16)) return std::unexpected("cmap 12 incompleto");
        const std::uint32_t grupos = u32(d, elegida + 12);
        if (!dentro(elegida + 16, std::size_t(grupos) * 12)) return std::unexpected("cmap 12 incompleto");
        for (std::uint32_t g = 0; g < grupos; ++g) {
            const std::size_t e = elegida + 16 + 12 * std::size_t(g);
            // The group's first glyph goes in the field that format 4 uses for its delta; the
            // final flag tells glifo which reading applies.
            f.rangos_.push_back({u32(d, e), u32(d, e + 4), u32(d, e + 8), 0, true});
        }
    } else {
        if (!dentro(elegida, 14)) return std::unexpected("cmap 4 incompleto");
        const std::size_t segmentos = u16(d, elegida + 6) / 2;
        const std::size_t fin = elegida + 14;
        // The two extra bytes after the end codes are padding in the format. With 2 segments the
        // four arrays start at 14, 20, 24 and 28 from the subtable, and the check below covers 8 *
        // 2 + 2 = 18 bytes, up to 32.
        const std::size_t inicio = fin + 2 * segmentos + 2;
        const std::size_t deltas = inicio + 2 * segmentos;
        const std::size_t desplazamientos = deltas + 2 * segmentos;
        if (!dentro(fin, 8 * segmentos + 2)) return std::unexpected("cmap 4 incompleto");
        for (std::size_t s = 0; s < segmentos; ++s) {
            const std::uint16_t ultimo = u16(d, fin + 2 * s);
            const std::uint16_t primero = u16(d, inicio + 2 * s);
            const std::uint16_t desplazamiento = u16(d, desplazamientos + 2 * s);
            if (primero > ultimo) continue;
            // The stored offset counts from its own position, so it is turned into a position in
            // datos_ here. Zero is kept as the mark of a segment that maps by delta alone.
            f.rangos_.push_back({primero, ultimo, u16(d, deltas + 2 * s),
                                 desplazamiento ? std::uint32_t(desplazamientos + 2 * s + desplazamiento) : 0u, false});
        }
    }
    // glifo does a binary search on the first code point, so the ranges must be in this order
    // whatever the file's.
    std::sort(f.rangos_.begin(), f.rangos_.end(), [](const Rango& a, const Rango& b) { return a.primero < b.primero; });
    return f;
}

// Finds the last range that starts at or before cp and looks in that one alone. Glyph 0, the
// missing-glyph box, is the answer for an unmapped code point, an index outside the file or a
// glyph number past the font's count.
std::uint16_t FuenteTrueType::glifo(char32_t cp) const {
    const std::string_view d = datos_;
    auto it = std::upper_bound(rangos_.begin(), rangos_.end(), cp, [](char32_t c, const Rango& r) { return c < r.primero; });
    if (it == rangos_.begin()) return 0;
    const Rango& r = *--it;
    if (cp > r.ultimo) return 0;
    std::uint32_t g = 0;
    if (r.formato_12) {
        g = r.glifo_o_delta + (cp - r.primero);
    } else if (r.desde_indices == 0) {
        // Deltas work modulo 65536, which is how negative ones are expressed: code 65 with delta
        // 65500 gives 65565, that is glyph 29.
        g = (cp + r.glifo_o_delta) & 0xFFFF;
    } else {
        const std::size_t p = r.desde_indices + 2 * std::size_t(cp - r.primero);
        if (p + 2 > d.size()) return 0;
        g = u16(d, p);
        // A zero in the index array means no glyph and must stay zero; adding the delta would turn
        // it into a real one.
        if (g != 0) g = (g + r.glifo_o_delta) & 0xFFFF;
    }
    return g < num_glifos_ ? static_cast<std::uint16_t>(g) : 0;
}

float FuenteTrueType::avance(std::uint16_t g) const {
    // Glyphs past the last full metric share its advance. The count is at least 1 by the check in
    // leer, so the subtraction cannot wrap.
    const std::size_t i = std::min<std::size_t>(g, num_metricas_ - 1u);
    return float(u16(datos_, hmtx_.desde + 4 * i)) * 1000.0f / float(unidades_em_);
}

float FuenteTrueType::ascendente() const { return float(i16(datos_, hhea_.desde + 4)) * 1000.0f / float(unidades_em_); }
float FuenteTrueType::descendente() const { return float(i16(datos_, hhea_.desde + 6)) * 1000.0f / float(unidades_em_); }

std::array<float, 4> FuenteTrueType::caja() const {
    std::array<float, 4> c{};
    for (std::size_t i = 0; i < 4; ++i) c[i] = float(i16(datos_, head_.desde + 36 + 2 * i)) * 1000.0f / float(unidades_em_);
    return c;
}

// The offset returned counts from the start of glyf, not of the file. An empty outline, a glyph
// out of range and entries out of order or beyond the table give {0, 0}, so a nonzero length can
// be read without further checks.
std::pair<std::uint32_t, std::uint32_t> FuenteTrueType::contorno(std::uint16_t g) const {
    if (g >= num_glifos_) return {0, 0};
    const std::string_view d = datos_;
    const auto entrada = [&](std::size_t i) -> std::uint32_t {
        return loca_larga_ ? u32(d, loca_.desde + 4 * i) : 2u * u16(d, loca_.desde + 2 * i);
    };
    const std::uint32_t a = entrada(g);
    const std::uint32_t b = entrada(std::size_t(g) + 1);
    if (b <= a || b > glyf_.largo) return {0, 0};
    return {a, b - a};
}

// Closes the set of glyphs over composites, rebuilds glyf and loca, then lays out the tables and
// patches the checksum. No cmap is written, so the result must be addressed by glyph number, not
// by character.
std::string FuenteTrueType::subconjunto(std::span<const std::uint16_t> usados) const {
    const std::string_view d = datos_;
    // The glyphs kept: the missing-glyph box, those asked for, and the parts of composites.
    std::set<std::uint16_t> guardados{0};
    std::vector<std::uint16_t> pendientes(usados.begin(), usados.end());
    while (!pendientes.empty()) {
        const std::uint16_t g = pendientes.back();
        pendientes.pop_back();
        // Skipping glyphs already inserted ends the walk even when composites refer to each other.
        // Glyph 0 is in the set from the start, so it is let through for its own parts to be read
        // when asked for.
        if (g >= num_glifos_ || (!guardados.insert(g).second && g != 0)) continue;
        const auto [desde, largo] = contorno(g);
        if (largo < 10 || i16(d, glyf_.desde + desde) >= 0) continue;
        // A composite: flags, a component glyph, its arguments and transform, repeated.
        std::size_t p = glyf_.desde + desde + 10;
        const std::size_t fin = glyf_.desde + desde + largo;
        while (p + 4 <= fin) {
            const std::uint16_t banderas = u16(d, p);
            const std::uint16_t parte = u16(d, p + 2);
            if (!guardados.contains(parte)) pendientes.push_back(parte);
            // Steps over the arguments and the transform, whose sizes depend on the flags. Flags
            // 0x0029 mean 4 + 4 + 2 = 10 bytes, with another component after them because of
            // 0x0020.
            p += 4 + ((banderas & 0x0001) ? 4 : 2);
            if (banderas & 0x0008) p += 2;
            else if (banderas & 0x0040) p += 4;
            else if (banderas & 0x0080) p += 8;
            if (!(banderas & 0x0020)) break;
        }
    }

    std::string glyf;
    std::string loca;
    for (std::uint32_t g = 0; g < num_glifos_; ++g) {
        // Written for dropped glyphs as well: two equal offsets in a row mean an empty outline,
        // which is what lets the kept glyphs hold their numbers.
        poner_u32(loca, static_cast<std::uint32_t>(glyf.size()));
        if (!guardados.contains(static_cast<std::uint16_t>(g))) continue;
        const auto [desde, largo] = contorno(static_cast<std::uint16_t>(g));
        glyf.append(d.substr(glyf_.desde + desde, largo));
        while (glyf.size() % 4) glyf += '\0';
    }
    poner_u32(loca, static_cast<std::uint32_t>(glyf.size()));
    std::string head(d.substr(head_.desde, head_.largo));
    fijar_u32(head, 8, 0);  // checkSumAdjustment, set once the file is whole
    head[50] = 0;
    head[51] = 1;  // long loca offsets

    const auto copia = [&](Tabla t) { return std::string(d.substr(t.desde, t.largo)); };
    struct Salida {
        const char* etiqueta;
        std::string bytes;
    };
    std::vector<Salida> tablas;
    // The pushes set the order of the directory, which the format wants sorted by tag; a new table
    // has to go in at its alphabetical place.
    if (cvt_.largo) tablas.push_back({"cvt ", copia(cvt_)});
    if (fpgm_.largo) tablas.push_back({"fpgm", copia(fpgm_)});
    tablas.push_back({"glyf", std::move(glyf)});
    tablas.push_back({"head", std::move(head)});
    tablas.push_back({"hhea", copia(hhea_)});
    tablas.push_back({"hmtx", copia(hmtx_)});
    tablas.push_back({"loca", std::move(loca)});
    tablas.push_back({"maxp", copia(maxp_)});
    if (prep_.largo) tablas.push_back({"prep", copia(prep_)});

    const auto n = static_cast<std::uint16_t>(tablas.size());
    std::uint16_t potencia = 1;
    std::uint16_t exponente = 0;
    // Finds the largest power of two not above n, for the directory's binary-search fields. With 9
    // tables it is 8, exponent 3, and the fields are 128, 3 and 144 - 128 = 16.
    while (potencia * 2 <= n) {
        potencia = static_cast<std::uint16_t>(potencia * 2);
        ++exponente;
    }
    std::string s;
    poner_u32(s, 0x00010000);
    poner_u16(s, n);
    poner_u16(s, static_cast<std::uint16_t>(potencia * 16));
    poner_u16(s, exponente);
    poner_u16(s, static_cast<std::uint16_t>(n * 16 - potencia * 16));
    std::size_t desplazamiento = 12 + 16 * std::size_t(n);
    std::size_t pos_head = 0;
    for (const Salida& t : tablas) {
        s.append(t.etiqueta, 4);
        poner_u32(s, suma(t.bytes));
        poner_u32(s, static_cast<std::uint32_t>(desplazamiento));
        poner_u32(s, static_cast<std::uint32_t>(t.bytes.size()));
        if (std::string_view(t.etiqueta, 4) == "head") pos_head = desplazamiento;
        // This rounding must match the padding in the loop below, or later offsets would miss
        // their tables: a 13-byte table advances by 16.
        desplazamiento += (t.bytes.size() + 3) / 4 * 4;
    }
    for (const Salida& t : tablas) {
        s += t.bytes;
        while (s.size() % 4) s += '\0';
    }
    // The field is still zero here, as it was for head's own sum, so storing the difference makes
    // the whole file add up to 0xB1B0AFBA.
    fijar_u32(s, pos_head + 8, 0xB1B0AFBAu - suma(s));
    return s;
}

}  // namespace dossa
