// Opening a workbook by its content, the used-range collector and serial dates.
#include "libro_interno.hpp"

#include "tabro_core/archivo.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>

namespace tabro {

namespace {

constexpr std::string_view kFirmaZip = "PK\x03\x04";
constexpr std::string_view kFirmaOle2 = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

const CeldaLibro& celda_vacia() {
    static const CeldaLibro vacia;
    return vacia;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
constexpr std::int64_t dias_desde_civil(std::int64_t y, unsigned m, unsigned d) noexcept {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_desde_dias(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) noexcept {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

void anexar_digitos(std::string& s, std::int64_t v, int ancho) {
    std::array<char, 24> buf{};
    auto [p, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    (void)ec;
    for (auto n = p - buf.data(); n < ancho; ++n) s.push_back('0');
    s.append(buf.data(), p);
}

}  // namespace

const CeldaLibro& RangoHoja::en(std::size_t fila, std::size_t columna) const noexcept {
    if (columna >= ancho) return celda_vacia();
    std::size_t i = fila * ancho + columna;
    return i < celdas.size() ? celdas[i] : celda_vacia();
}

Libro::Libro(FormatoLibro formato, std::unique_ptr<Lector> lector, std::vector<std::string> hojas)
    : formato_(formato), lector_(std::move(lector)), hojas_(std::move(hojas)) {}
Libro::Libro(Libro&&) noexcept = default;
Libro& Libro::operator=(Libro&&) noexcept = default;
Libro::~Libro() = default;

std::expected<RangoHoja, std::string> Libro::leer_hoja(std::string_view nombre) {
    auto it = std::find(hojas_.begin(), hojas_.end(), nombre);
    if (it == hojas_.end()) return std::unexpected("la hoja '" + std::string(nombre) + "' no existe");
    return lector_->leer_hoja(static_cast<std::size_t>(it - hojas_.begin()));
}

std::expected<Libro, std::string> abrir_libro(const std::filesystem::path& ruta) {
    auto bytes = leer_archivo(ruta);
    if (!bytes) return std::unexpected(ruta.string() + ": " + bytes.error().detalle);
    std::vector<std::string> hojas;
    if (bytes->starts_with(kFirmaOle2)) {
        auto lector = abrir_xls(ruta, std::move(*bytes), hojas);
        if (!lector) return std::unexpected(lector.error());
        return Libro(FormatoLibro::Xls, std::move(*lector), std::move(hojas));
    }
    if (!bytes->starts_with(kFirmaZip))
        return std::unexpected(std::string("el archivo no es un libro xlsx, xlsm, xlsb, xls ni ods"));
    auto zip = PaqueteZip::abrir(std::move(*bytes));
    if (!zip) return std::unexpected(zip.error());
    std::expected<std::unique_ptr<Libro::Lector>, std::string> lector;
    FormatoLibro formato;
    if ((*zip)->contiene("xl/workbook.xml")) {
        formato = FormatoLibro::Xlsx;
        lector = abrir_xlsx(std::move(*zip), hojas);
    } else if ((*zip)->contiene("xl/workbook.bin")) {
        formato = FormatoLibro::Xlsb;
        lector = abrir_xlsb(std::move(*zip), hojas);
    } else if ((*zip)->contiene("content.xml")) {
        formato = FormatoLibro::Ods;
        lector = abrir_ods(std::move(*zip), hojas);
    } else {
        return std::unexpected(std::string("el archivo zip no contiene un libro de hojas de cálculo"));
    }
    if (!lector) return std::unexpected(lector.error());
    return Libro(formato, std::move(*lector), std::move(hojas));
}

std::string texto_fecha_serial(double serial, bool sistema_1904) {
    if (!std::isfinite(serial) || serial < 0.0 || serial > 2958466.0) return {};
    // The 1900 system counts a 29 February 1900 that never was: serials below 60 are
    // shifted so that 1 is 1900-01-01 on the 1899-12-30 epoch.
    double dias = serial;
    std::int64_t epoca = dias_desde_civil(1904, 1, 1);
    if (!sistema_1904) {
        epoca = dias_desde_civil(1899, 12, 30);
        if (dias < 60.0) dias += 1.0;
    }
    constexpr std::int64_t kMsDia = 86'400'000;
    const auto total_ms = static_cast<std::int64_t>(std::llround(dias * static_cast<double>(kMsDia)));
    const std::int64_t dia = total_ms / kMsDia;
    std::int64_t ms = total_ms % kMsDia;
    std::int64_t y;
    unsigned m, d;
    civil_desde_dias(epoca + dia, y, m, d);
    if (y > 9999) return {};
    std::string s;
    s.reserve(23);
    anexar_digitos(s, y, 4);
    s.push_back('-');
    anexar_digitos(s, m, 2);
    s.push_back('-');
    anexar_digitos(s, d, 2);
    s.push_back(' ');
    anexar_digitos(s, ms / 3'600'000, 2);
    ms %= 3'600'000;
    s.push_back(':');
    anexar_digitos(s, ms / 60'000, 2);
    ms %= 60'000;
    s.push_back(':');
    anexar_digitos(s, ms / 1000, 2);
    if (ms % 1000 != 0) {
        s.push_back('.');
        anexar_digitos(s, ms % 1000, 3);
    }
    return s;
}

bool AcumuladorRango::agregar(std::uint32_t fila, std::uint32_t columna, CeldaLibro celda) {
    if (celda.tipo == CeldaLibro::Tipo::Vacia) return true;
    if (celdas_.size() >= kCeldasMaximas) {
        error_ = "la hoja es demasiado grande para leerla";
        return false;
    }
    celdas_.push_back({fila, columna, std::move(celda)});
    return true;
}

void AcumuladorRango::unir(AcumuladorRango&& otro) {
    if (error_.empty()) error_ = std::move(otro.error_);
    if (celdas_.size() + otro.celdas_.size() > kCeldasMaximas) error_ = "la hoja es demasiado grande para leerla";
    while (!otro.celdas_.empty()) {
        celdas_.push_back(std::move(otro.celdas_.front()));
        otro.celdas_.pop_front();
    }
}

std::expected<RangoHoja, std::string> AcumuladorRango::terminar() {
    RangoHoja rango;
    if (!error_.empty()) return std::unexpected(error_);
    if (celdas_.empty()) return rango;
    std::uint32_t f0 = UINT32_MAX, f1 = 0, c0 = UINT32_MAX, c1 = 0;
    for (const auto& p : celdas_) {
        f0 = std::min(f0, p.fila);
        f1 = std::max(f1, p.fila);
        c0 = std::min(c0, p.columna);
        c1 = std::max(c1, p.columna);
    }
    const std::size_t ancho = std::size_t{c1} - c0 + 1;
    const std::size_t alto = std::size_t{f1} - f0 + 1;
    if (ancho * alto > kCeldasMaximas) return std::unexpected(std::string("la hoja es demasiado grande para leerla"));
    rango.ancho = ancho;
    rango.fila_inicial = f0;
    rango.columna_inicial = c0;
    rango.celdas.resize(ancho * alto);
    while (!celdas_.empty()) {
        auto& p = celdas_.front();
        rango.celdas[(std::size_t{p.fila} - f0) * ancho + (p.columna - c0)] = std::move(p.celda);
        celdas_.pop_front();
    }
    return rango;
}

bool leer_referencia(std::string_view ref, std::uint32_t& fila, std::uint32_t& columna) noexcept {
    std::size_t i = 0;
    std::uint32_t col = 0;
    while (i < ref.size() && i < 4) {
        char c = ref[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') break;
        col = col * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
        ++i;
    }
    if (i == 0 || col > kColumnasMaximas) return false;
    std::uint32_t f = 0;
    auto [p, ec] = std::from_chars(ref.data() + i, ref.data() + ref.size(), f);
    if (ec != std::errc{} || p != ref.data() + ref.size() || f == 0 || f > kFilasMaximas) return false;
    fila = f - 1;
    columna = col - 1;
    return true;
}

bool formato_integrado_es_fecha(std::uint32_t id) noexcept {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58) || (id >= 71 && id <= 81);
}

bool codigo_formato_es_fecha(std::string_view codigo) {
    // Date and time letters count only outside quoted text, escapes and [...] sections;
    // an elapsed-time section ([h], [mm], [ss]) counts as time.
    for (std::size_t i = 0; i < codigo.size(); ++i) {
        char c = codigo[i];
        switch (c) {
            case '"': {
                std::size_t cierre = codigo.find('"', i + 1);
                if (cierre == std::string_view::npos) return false;
                i = cierre;
                break;
            }
            case '\\':
            case '_':
            case '*': ++i; break;
            case '[': {
                std::size_t cierre = codigo.find(']', i + 1);
                if (cierre == std::string_view::npos) return false;
                std::string_view dentro = codigo.substr(i + 1, cierre - i - 1);
                if (!dentro.empty() && dentro.find_first_not_of("hHmMsS") == std::string_view::npos) return true;
                i = cierre;
                break;
            }
            default:
                switch (c) {
                    case 'd': case 'D': case 'm': case 'M': case 'y': case 'Y':
                    case 'h': case 'H': case 's': case 'S': return true;
                    default: break;
                }
        }
    }
    return false;
}

std::optional<ErrorCeldaLibro> error_desde_texto(std::string_view texto) noexcept {
    struct Par {
        std::string_view texto;
        ErrorCeldaLibro error;
    };
    static constexpr Par kErrores[] = {
        {"#DIV/0!", ErrorCeldaLibro::Div0}, {"#N/A", ErrorCeldaLibro::NA},
        {"#NAME?", ErrorCeldaLibro::Name},  {"#NULL!", ErrorCeldaLibro::Null},
        {"#NUM!", ErrorCeldaLibro::Num},    {"#REF!", ErrorCeldaLibro::Ref},
        {"#VALUE!", ErrorCeldaLibro::Value}, {"#GETTING_DATA", ErrorCeldaLibro::GettingData},
    };
    for (const auto& p : kErrores)
        if (p.texto == texto) return p.error;
    return std::nullopt;
}

std::optional<ErrorCeldaLibro> error_binario(std::uint8_t codigo) noexcept {
    struct Par {
        std::uint8_t codigo;
        ErrorCeldaLibro error;
    };
    static constexpr Par kErrores[] = {
        {0x00, ErrorCeldaLibro::Null}, {0x07, ErrorCeldaLibro::Div0}, {0x0F, ErrorCeldaLibro::Value},
        {0x17, ErrorCeldaLibro::Ref},  {0x1D, ErrorCeldaLibro::Name}, {0x24, ErrorCeldaLibro::Num},
        {0x2A, ErrorCeldaLibro::NA},   {0x2B, ErrorCeldaLibro::GettingData},
    };
    for (const auto& p : kErrores)
        if (p.codigo == codigo) return p.error;
    return std::nullopt;
}

double numero_rk(std::uint32_t rk) noexcept {
    const double v = (rk & 0x2) ? static_cast<double>(static_cast<std::int32_t>(rk) >> 2)
                                : std::bit_cast<double>(static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32);
    return (rk & 0x1) ? v / 100.0 : v;
}

}  // namespace tabro
