// Opening a workbook by its content, the used-range collector and serial dates.
#include "libro_interno.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/archivo_memoria.hpp"
#include "tabro_core/cargadores.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>

namespace tabro {

namespace {

// The leading bytes choose the reader, so the extension of the path plays no part in that choice.
// Input that is empty or shorter than a mark matches neither and ends in the refusal at the end of
// the abrir_libro_bytes checks.
constexpr std::string_view kFirmaZip = "PK\x03\x04";
constexpr std::string_view kFirmaOle2 = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
constexpr std::int64_t dias_desde_civil(std::int64_t y, unsigned m, unsigned d) noexcept {
    // January and February are counted as the last months of the year before, which puts a leap
    // day at the very end of the counted year. The month formula below then needs no leap case.
    y -= m <= 2;
    // An era is 400 years. Division truncates towards zero, so a negative year is moved down by
    // 399 first to get the floor; without that, yoe could come out negative and wrap as unsigned.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March: (153 * month + 2) / 5 gives the days before each
    // month. January is month 10 here, so 1 January gives 1532 / 5 = 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 moves the origin from 0000-03-01 to
    // 1970-01-01. For 1970-01-01: era 4, doe 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of dias_desde_civil, undoing the same steps backwards; the constants of the two must
// stay in agreement. Day 0 gives era 4, yoe 369, doy 306 and mp 10, hence day 1, month 1, and the
// year goes from 1969 to 1970.
void civil_desde_dias(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) noexcept {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // The three corrections take out the leap days before dividing by 365. The last one matters on
    // the final day of an era: doe 146096 gives 145999 / 365 = 399, while without it the result
    // would be year 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next civil year, the reverse of the first step of
    // dias_desde_civil.
    y += m <= 2;
}

// Pads with zeros up to ancho and never cuts: 7 with width 2 gives "07", while 1904 with width 2
// would still give four digits. The padding does not expect a negative value, and the caller
// passes none. The 24 characters hold any 64-bit integer, so the conversion result needs no test.
void anexar_digitos(std::string& s, std::int64_t v, int ancho) {
    std::array<char, 24> buf{};
    auto [p, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    (void)ec;
    for (auto n = p - buf.data(); n < ancho; ++n) s.push_back('0');
    s.append(buf.data(), p);
}

}  // namespace

// The position of a name in hojas is the index handed to the reader, so both must list the sheets
// in the same order.
Libro::Libro(FormatoLibro formato, std::unique_ptr<Lector> lector, std::vector<std::string> hojas)
    : formato_(formato), lector_(std::move(lector)), hojas_(std::move(hojas)) {}
// The moves and the destructor are defined where Lector is a complete type, since replacing or
// destroying the owned reader needs its definition.
Libro::Libro(Libro&&) noexcept = default;
Libro& Libro::operator=(Libro&&) noexcept = default;
Libro::~Libro() = default;

// Finds the sheet by exact name, case included, and passes its position to the reader. When two
// sheets share a name, the first one is read.
std::expected<RangoHoja, std::string> Libro::leer_hoja(std::string_view nombre) {
    auto it = std::find(hojas_.begin(), hojas_.end(), nombre);
    if (it == hojas_.end()) return std::unexpected("la hoja '" + std::string(nombre) + "' no existe");
    return lector_->leer_hoja(static_cast<std::size_t>(it - hojas_.begin()));
}

std::expected<Libro, std::string> abrir_libro(const std::filesystem::path& ruta) {
    // A zip package is read from memory of our own, whose pages go back as its parts are
    // read; anything else as ordinary bytes, taken from that memory when the file is in it.
    if (auto archivo = std::make_unique<ArchivoEnMemoria>(); archivo->abrir(ruta, /*conservar=*/true)) {
        // The contents are copied because abrir_libro_bytes takes a string of its own, while the
        // archive is released on return. The path goes along since abrir_xls takes it too.
        if (!archivo->bytes().starts_with(kFirmaZip)) return abrir_libro_bytes(std::string(archivo->bytes()), ruta);
        auto zip = PaqueteZip::abrir(std::move(archivo));
        if (!zip) return std::unexpected(zip.error());
        return abrir_libro_zip(std::move(*zip));
    }
    // Reached when the in-memory archive could not be opened; a failure here is the one reported,
    // with the path in front.
    auto bytes = leer_archivo(ruta);
    if (!bytes) return std::unexpected(ruta.string() + ": " + bytes.error().detalle);
    return abrir_libro_bytes(std::move(*bytes), ruta);
}

std::expected<Libro, std::string> abrir_libro_bytes(std::string bytes_libro, const std::filesystem::path& ruta) {
    // The pointer only gives the parameter a short name; the string is moved out through it, so
    // nothing may read it after it is handed to a reader.
    auto* bytes = &bytes_libro;
    std::vector<std::string> hojas;
    if (bytes->starts_with(kFirmaOle2)) {
        // Without a path only the BIFF8 reader can be used, since abrir_xls needs the file. Its
        // mark kNoEsBiff8 is an internal code, so it is turned into a message a user can read; its
        // other errors pass through unchanged.
        if (ruta.empty()) {
            auto propio = abrir_xls_biff8(std::move(*bytes), hojas);
            if (!propio) return std::unexpected(propio.error() == kNoEsBiff8
                                                    ? std::string("el libro xls anterior a Excel 97 solo se lee desde un archivo")
                                                    : propio.error());
            return Libro(FormatoLibro::Xls, std::move(*propio), std::move(hojas));
        }
        auto lector = abrir_xls(ruta, std::move(*bytes), hojas);
        if (!lector) return std::unexpected(lector.error());
        return Libro(FormatoLibro::Xls, std::move(*lector), std::move(hojas));
    }
    if (!bytes->starts_with(kFirmaZip))
        return std::unexpected(std::string("el archivo no es un libro xlsx, xlsm, xlsb, xls ni ods"));
    // Here the package owns the bytes; abrir_libro instead hands it the archive. Both ways meet in
    // abrir_libro_zip.
    auto zip = PaqueteZip::abrir(std::move(*bytes));
    if (!zip) return std::unexpected(zip.error());
    return abrir_libro_zip(std::move(*zip));
}

// Tells the zip formats apart by the part each one must have. The package is moved into the chosen
// reader, which fills hojas; formato is set in the same branch, so the one exit below can build
// the Libro for the three.
std::expected<Libro, std::string> abrir_libro_zip(std::unique_ptr<PaqueteZip> zip) {
    std::vector<std::string> hojas;
    std::expected<std::unique_ptr<Libro::Lector>, std::string> lector;
    FormatoLibro formato;
    if (zip->contiene("xl/workbook.xml")) {
        formato = FormatoLibro::Xlsx;
        lector = abrir_xlsx(std::move(zip), hojas);
    } else if (zip->contiene("xl/workbook.bin")) {
        formato = FormatoLibro::Xlsb;
        lector = abrir_xlsb(std::move(zip), hojas);
    } else if (zip->contiene("content.xml")) {
        formato = FormatoLibro::Ods;
        lector = abrir_ods(std::move(zip), hojas);
    } else {
        return std::unexpected(std::string("el archivo zip no contiene un libro de hojas de cálculo"));
    }
    // hojas goes into the Libro only after the reader has opened, so names gathered before a
    // failure are dropped with it.
    if (!lector) return std::unexpected(lector.error());
    return Libro(formato, std::move(*lector), std::move(hojas));
}

std::string texto_fecha_serial(double serial, bool sistema_1904) {
    // The 1904 system counts back from its epoch like openpyxl and LibreOffice do, down to
    // 1900-01-01; the 1900 system has no day before its serial 0.
    if (!std::isfinite(serial) || serial < (sistema_1904 ? -1460.0 : 0.0) || serial > 2958466.0) return {};
    // The 1900 system counts a 29 February 1900 that never was: serials below 60 are
    // shifted so that 1 is 1900-01-01 on the 1899-12-30 epoch.
    double dias = serial;
    // The 1904 epoch lies 1462 days after the 1900 one. The lower limit of -1460 above is four
    // years of 365 days, which reaches 1900-01-01 because 1900 is not a leap year.
    std::int64_t epoca = dias_desde_civil(1904, 1, 1);
    if (!sistema_1904) {
        epoca = dias_desde_civil(1899, 12, 30);
        // Serial 1 becomes 2 days after 1899-12-30, that is 1900-01-01. Serials 59 and 60 both
        // give 28 February, and from 61, which is 1 March, the count needs no shift.
        if (dias < 60.0) dias += 1.0;
    }
    constexpr std::int64_t kMsDia = 86'400'000;
    // Rounding the whole value to milliseconds before splitting it lets a time just short of
    // midnight carry into the next day, instead of printing an hour 24 or 60 seconds.
    const auto total_ms = static_cast<std::int64_t>(std::llround(dias * static_cast<double>(kMsDia)));
    // Division truncates towards zero, so a negative 1904 serial needs the step below. Serial
    // -0.25 is -21600000 ms: dia goes from 0 to -1 and ms becomes 64800000, which prints as
    // 1903-12-31 18:00:00.
    std::int64_t dia = total_ms / kMsDia;
    if (total_ms % kMsDia < 0) --dia;  // whole days down, the time of day forward
    std::int64_t ms = total_ms - dia * kMsDia;
    std::int64_t y;
    unsigned m, d;
    civil_desde_dias(epoca + dia, y, m, d);
    // The upper limit on the serial is not enough: rounding can carry the last day into year
    // 10000, and the 1904 epoch reaches it at a smaller serial. Both give an empty text.
    if (y > 9999) return {};
    std::string s;
    // 23 is the longest form, "YYYY-MM-DD HH:MM:SS.mmm"; costo_texto counts the same length for a
    // FechaHora cell.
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
    // The milliseconds are written only when they are not zero, so half a day ends in "12:00:00"
    // and the text has either 19 or 23 characters.
    if (ms % 1000 != 0) {
        s.push_back('.');
        anexar_digitos(s, ms % 1000, 3);
    }
    return s;
}

namespace {

// The stored form of a cell: the column in the low 14 bits, then the kind, then flags.
constexpr unsigned kDesplTipo = 14;
// The fields must not overlap: column in bits 0 to 13, kind in 14 to 17, this flag in 18, the
// boolean in 19, the error in 20 to 22 and the bank mark in 23. A new kind must fit 4 bits and a
// new error 3 bits.
constexpr std::uint32_t kBit1904 = 1u << 18;
constexpr std::uint32_t kBitBooleano = 1u << 19;
constexpr unsigned kDesplError = 20;
// Set when the text lies in the shared bank and not in the range's own textos_. Both vista and
// unir decide by this bit what an offset refers to.
constexpr std::uint32_t kBitBanco = 1u << 23;
// 14 bits hold columns 0 to 16383, so kColumnasMaximas must not go above 16384; otherwise a column
// would spill into the kind.
constexpr std::uint32_t kMascaraColumna = 0x3FFFu;

CeldaLibro::Tipo tipo_de(std::uint32_t cabecera) noexcept {
    return static_cast<CeldaLibro::Tipo>((cabecera >> kDesplTipo) & 0xFu);
}

// The kinds whose data word is a ref_texto. vista and compactar list the same three, and unir
// relies on this to know which words hold an offset to move.
bool tipo_con_texto(CeldaLibro::Tipo t) noexcept {
    using T = CeldaLibro::Tipo;
    return t == T::Texto || t == T::FechaHoraIso || t == T::DuracionIso;
}

// Where a text is: its offset and its length, in one word.
std::uint64_t ref_texto(std::size_t offset, std::size_t largo) noexcept {
    // The length takes the low 24 bits and the offset the 40 above. Callers must have limited the
    // length first, or it would run into the offset. Offset 5 with length 3 is 5 * 16777216 + 3 =
    // 83886083.
    return (static_cast<std::uint64_t>(offset) << 24) | largo;
}

// The text a ref_texto word places in `fuente`; empty when it lies outside.
std::string_view texto_de_ref(std::string_view fuente, std::uint64_t ref) noexcept {
    const std::size_t offset = static_cast<std::size_t>(ref >> 24), largo = ref & 0xFFFFFFu;
    // The length is compared with what remains after the offset, not added to it, so the test
    // cannot overflow.
    if (offset > fuente.size() || largo > fuente.size() - offset) return {};
    return fuente.substr(offset, largo);
}

// What a cell's text will take in the table beyond its cell: a short text lives in the cell,
// a longer one in a heap block of its own.
std::uint64_t costo_texto(CeldaLibro::Tipo tipo, std::string_view texto) {
    using T = CeldaLibro::Tipo;
    std::size_t n = 0;
    // Plain text is counted after recortar, the ISO kinds at full length, and a FechaHora by the
    // longest text texto_fecha_serial gives.
    if (tipo == T::Texto) n = recortar(texto).size();
    else if (tipo == T::FechaHoraIso || tipo == T::DuracionIso) n = texto.size();
    else if (tipo == T::FechaHora) n = 23;
    // A text that fits kTextoEnCelda costs nothing more. A longer one costs its bytes plus 24 for
    // its block: 100 bytes count as 124.
    return n > ValorCelda::kTextoEnCelda ? n + 24 : 0;
}

// A range numbers its cells in 32 bits; a sheet whose cells (those written twice at one
// place too) would pass that is refused.
constexpr std::size_t kCeldasGuardadasMaximas = UINT32_MAX;

// Rounds up to whole units of 1048576 bytes: 1 byte is shown as 1 MB, and 1048577 bytes as 2 MB.
std::string megas(std::uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB"; }

}  // namespace

// Makes a cell that owns its text, so it can outlive the range or bank the view points into.
CeldaLibro VistaCeldaLibro::celda() const {
    CeldaLibro c;
    c.tipo = tipo;
    c.booleano = booleano;
    c.sistema_1904 = sistema_1904;
    c.error = error;
    c.entero = entero;
    c.numero = numero;
    c.texto = std::string(texto);
    return c;
}

// Undoes compactar: the flags come from the header and the data word is read according to the
// kind. Numbers are the same 64 bits reinterpreted, so they come back exact. The text is a view,
// valid only while this range and its bank live unchanged.
VistaCeldaLibro RangoHoja::vista(std::uint32_t cabecera, std::uint64_t dato) const noexcept {
    using T = CeldaLibro::Tipo;
    VistaCeldaLibro v;
    v.tipo = tipo_de(cabecera);
    v.sistema_1904 = (cabecera & kBit1904) != 0;
    v.booleano = (cabecera & kBitBooleano) != 0;
    v.error = static_cast<ErrorCeldaLibro>((cabecera >> kDesplError) & 0x7u);
    switch (v.tipo) {
        case T::Entero: v.entero = std::bit_cast<std::int64_t>(dato); break;
        case T::Flotante:
        case T::FechaHora: v.numero = std::bit_cast<double>(dato); break;
        case T::Texto:
        case T::FechaHoraIso:
        case T::DuracionIso: {
            v.texto = texto_de_ref((cabecera & kBitBanco) && banco_ ? *banco_ : textos_, dato);
            break;
        }
        default: break;
    }
    return v;
}

// Empties one block and leaves its slot, so the numbers of the other blocks and the row index stay
// right. The cells of that block must not be read afterwards.
void RangoHoja::liberar_bloque(std::size_t b) noexcept {
    if (b < bloques_.size()) bloques_[b] = Bloque{};
}

// Takes positions relative to the range and looks the cell up by two binary searches, first the
// row and then the column within it. This needs the order terminar leaves: rows ascending and
// listed once, columns strictly ascending inside each. A place with no stored cell gives an empty
// cell.
CeldaLibro RangoHoja::en(std::size_t fila, std::size_t columna) const {
    if (fila >= alto_ || columna >= ancho) return {};
    const std::size_t f = fila_inicial + fila, c = columna_inicial + columna;
    auto it = std::lower_bound(indice_filas_.begin(), indice_filas_.end(), f,
                               [](const InicioFila& a, std::size_t v) { return a.fila < v; });
    if (it == indice_filas_.end() || it->fila != f) return {};
    // A row ends where the next one starts; the last row ends at the number of stored cells.
    const std::size_t fin = it + 1 != indice_filas_.end() ? (it + 1)->inicio : guardadas_;
    // Cell i lies in block i / kCeldasPorBloque at position i % kCeldasPorBloque, which holds
    // because every block but the last is full.
    auto cab = [&](std::size_t i) { return bloques_[i / kCeldasPorBloque].cabeceras[i % kCeldasPorBloque]; };
    std::size_t desde = it->inicio, hasta = fin;
    while (desde < hasta) {
        const std::size_t medio = desde + (hasta - desde) / 2;
        if (columna_de(cab(medio)) < c) desde = medio + 1;
        else hasta = medio;
    }
    if (desde == fin || columna_de(cab(desde)) != c) return {};
    return vista(cab(desde), bloques_[desde / kCeldasPorBloque].datos[desde % kCeldasPorBloque]).celda();
}

// Builds a range from cells given row after row. Cell i goes to row i / ancho and column i %
// ancho; with width 3, cell 7 lands in row 2, column 1. Columns past kColumnasMaximas are left
// out, and a width of 0 never reaches the division.
RangoHoja RangoHoja::desde_celdas(std::size_t ancho, const std::vector<CeldaLibro>& celdas) {
    AcumuladorRango acumulador;
    const std::size_t w = std::min<std::size_t>(ancho, kColumnasMaximas);
    for (std::size_t i = 0; w > 0 && i < celdas.size(); ++i)
        if (i % ancho < w)
            acumulador.agregar(static_cast<std::uint32_t>(i / ancho), static_cast<std::uint32_t>(i % ancho), celdas[i]);
    auto r = acumulador.terminar();
    RangoHoja rango = r ? std::move(*r) : RangoHoja{};
    // terminar shrinks the range to the cells in use. The size and origin given by the caller are
    // put back here; the row index holds absolute numbers, so with the origin at 0 en still finds
    // them.
    rango.ancho = ancho;
    rango.fila_inicial = 0;
    rango.columna_inicial = 0;
    // Rounds up, so an incomplete last row counts: 7 cells of width 3 make 3 rows.
    rango.alto_ = ancho == 0 ? 0 : (celdas.size() + ancho - 1) / ancho;
    return rango;
}

// Adds a text at the end of the shared bytes and records where it ends, which is also where the
// next one starts. The 32-bit limit comes from inicios. A refused text leaves the bank as it was.
bool BancoTextos::agregar(std::string_view texto) {
    if (texto.size() > kBytesTextoCelda || bytes->size() + texto.size() > UINT32_MAX) return false;
    bytes->append(texto);
    inicios.push_back(static_cast<std::uint32_t>(bytes->size()));
    return true;
}

// Builds the compact cell of text i once, so it can be added many times without copying the text.
// It reads inicios[i + 1], so the list must hold one entry more than there are texts. The header
// leaves the column at zero for agregar to fill.
CeldaCompacta BancoTextos::celda(std::size_t i) const {
    CeldaCompacta c;
    c.cabecera = (static_cast<std::uint32_t>(CeldaLibro::Tipo::Texto) << kDesplTipo) | kBitBanco |
                 (static_cast<std::uint32_t>(CeldaLibro{}.error) << kDesplError);
    c.dato = ref_texto(inicios[i], inicios[i + 1] - inicios[i]);
    c.costo = costo_texto(CeldaLibro::Tipo::Texto, texto_de_ref(*bytes, c.dato));
    return c;
}

std::uint64_t bytes_tabla(std::uint64_t filas, std::uint64_t ancho) noexcept {
    // Each cell its word, each row its own block and its place in the row list.
    return filas * (ancho * sizeof(ValorCelda) + 48);
}

// Keeps the first reason only, and returns false so callers can fail in one statement. Once set,
// the error stays: later non-empty cells are refused and terminar reports it.
bool AcumuladorRango::fallo(std::string motivo) {
    if (error_.empty()) error_ = std::move(motivo);
    return false;
}

// Measures the whole rectangle between the extreme cells, not the cells stored, because the table
// will have a place for each. Cells at (0, 0) and (9, 4) count as 10 * 5 = 50. At least one cell
// must have set the bounds before this is called.
bool AcumuladorRango::comprobar_tamano() {
    const std::uint64_t alto = std::uint64_t{f1_} - f0_ + 1, ancho = std::uint64_t{c1_} - c0_ + 1;
    if (alto * ancho > kCeldasMaximas) return fallo("la hoja es demasiado grande para leerla");
    const std::uint64_t bytes = bytes_tabla(alto, ancho) + costo_textos_;
    if (bytes > kBytesTablaMaximos)
        return fallo("la hoja es demasiado grande para leerla: su tabla ocuparía más de " + megas(bytes));
    return true;
}

// Packs a cell into header and data word, appending its text to the range's own bytes. It gives
// nullopt only for a text above kBytesTextoCelda, which keeps the length inside its 24 bits.
std::optional<CeldaCompacta> AcumuladorRango::compactar(const CeldaLibro& celda) {
    using T = CeldaLibro::Tipo;
    CeldaCompacta c;
    if (celda.tipo == T::Vacia) return c;
    c.cabecera = (static_cast<std::uint32_t>(celda.tipo) << kDesplTipo) | (celda.sistema_1904 ? kBit1904 : 0u) |
                 (celda.booleano ? kBitBooleano : 0u) | (static_cast<std::uint32_t>(celda.error) << kDesplError);
    switch (celda.tipo) {
        case T::Entero: c.dato = std::bit_cast<std::uint64_t>(celda.entero); break;
        case T::Flotante:
        case T::FechaHora: c.dato = std::bit_cast<std::uint64_t>(celda.numero); break;
        case T::Texto:
        case T::FechaHoraIso:
        case T::DuracionIso:
            if (celda.texto.size() > kBytesTextoCelda) return std::nullopt;
            // The offset is the size before appending, so this line must come before the one that
            // adds the text.
            c.dato = ref_texto(r_.textos_.size(), celda.texto.size());
            r_.textos_ += celda.texto;
            break;
        default: break;
    }
    c.costo = costo_texto(celda.tipo, celda.texto);
    return c;
}

bool AcumuladorRango::agregar(std::uint32_t fila, std::uint32_t columna, const CeldaLibro& celda) {
    // Empty cells succeed before the error is looked at, and they do not widen the bounds, so
    // formatted but empty borders do not make the table larger.
    if (celda.tipo == CeldaLibro::Tipo::Vacia) return true;
    if (!error_.empty()) return false;
    auto c = compactar(celda);
    if (!c) return fallo("una celda tiene un texto demasiado largo");
    return agregar(fila, columna, *c);
}

// Stores one compact cell in repeticiones consecutive columns of a row. The bounds and costs are
// updated first and the size limits tested before anything is stored, so a huge repeat is refused
// without taking memory for it.
bool AcumuladorRango::agregar(std::uint32_t fila, std::uint32_t columna, const CeldaCompacta& celda,
                              std::uint32_t repeticiones) {
    if (celda.vacia() || repeticiones == 0) return true;
    if (!error_.empty()) return false;
    // The order matters: columna is known to be below the maximum before it is subtracted, so the
    // subtraction cannot wrap around.
    if (fila >= kFilasMaximas || columna >= kColumnasMaximas || repeticiones > kColumnasMaximas - columna)
        return fallo("la hoja tiene más columnas de las permitidas");
    f0_ = std::min(f0_, fila);
    f1_ = std::max(f1_, fila);
    c0_ = std::min(c0_, columna);
    c1_ = std::max(c1_, columna + repeticiones - 1);
    // Every copy pays for the text, although all of them point to the same stored bytes, because
    // each place in the table will need its own.
    costo_textos_ += celda.costo * repeticiones;
    if (!comprobar_tamano()) return false;
    if (r_.guardadas_ + repeticiones > kCeldasGuardadasMaximas) return fallo("la hoja es demasiado grande para leerla");
    // The column is joined with an or, which is correct only because compact cells arrive with
    // their column bits at zero.
    for (std::uint32_t k = 0; k < repeticiones; ++k) guardar(fila, celda.cabecera | (columna + k), celda.dato);
    return true;
}

// Appends one cell in arrival order and notes whether sorting will be needed. A new index entry
// opens whenever the row changes, so rows 0, 1, 0 make three entries and raise desordenado_.
void AcumuladorRango::guardar(std::uint32_t fila, std::uint32_t cabecera, std::uint64_t dato) {
    const std::uint32_t columna = cabecera & kMascaraColumna;
    if (r_.guardadas_ == 0 || fila != ultima_fila_) {
        if (r_.guardadas_ > 0 && fila < ultima_fila_) desordenado_ = true;
        r_.indice_filas_.push_back({fila, static_cast<std::uint32_t>(r_.guardadas_)});
    } else if (columna <= ultima_columna_) {
        desordenado_ = true;
    }
    ultima_fila_ = fila;
    ultima_columna_ = columna;
    if (r_.guardadas_ % RangoHoja::kCeldasPorBloque == 0) {
        RangoHoja::Bloque b;
        // A first block grows as needed; later ones are taken whole.
        if (r_.guardadas_ > 0) {
            b.cabeceras.reserve(RangoHoja::kCeldasPorBloque);
            b.datos.reserve(RangoHoja::kCeldasPorBloque);
        }
        r_.bloques_.push_back(std::move(b));
    }
    auto& b = r_.bloques_.back();
    b.cabeceras.push_back(cabecera);
    b.datos.push_back(dato);
    ++r_.guardadas_;
}

// Adds the cells of another accumulator after those already here, so on a repeated place the cells
// of otro win. Both must use the same bank, since bank references are kept as they are. It returns
// nothing: a failure stays in error_ and comes out of terminar.
void AcumuladorRango::unir(AcumuladorRango&& otro) {
    if (!error_.empty()) return;
    if (!otro.error_.empty()) {
        error_ = std::move(otro.error_);
        return;
    }
    if (otro.r_.guardadas_ == 0) return;
    if (r_.guardadas_ + otro.r_.guardadas_ > kCeldasGuardadasMaximas) {
        fallo("la hoja es demasiado grande para leerla");
        return;
    }
    // The size must be taken before the texts of otro are appended: it is how far their offsets
    // move.
    const std::size_t base = r_.textos_.size();
    r_.textos_ += otro.r_.textos_;
    otro.r_.textos_ = std::string{};
    const RangoHoja& o = otro.r_;
    std::size_t visto = 0;
    for (std::size_t k = 0; k < o.indice_filas_.size(); ++k) {
        const std::uint32_t fila = o.indice_filas_[k].fila;
        const std::size_t hasta = k + 1 < o.indice_filas_.size() ? o.indice_filas_[k + 1].inicio : o.guardadas_;
        for (std::size_t i = o.indice_filas_[k].inicio; i < hasta; ++i) {
            auto& b = otro.r_.bloques_[i / RangoHoja::kCeldasPorBloque];
            const std::uint32_t cab = b.cabeceras[i % RangoHoja::kCeldasPorBloque];
            std::uint64_t dato = b.datos[i % RangoHoja::kCeldasPorBloque];
            // Adding to the bits above 24 moves the offset and leaves the length alone. With base
            // 100, a text at offset 5 is found at 105. Numbers and bank texts hold no offset into
            // textos_, so they are left untouched.
            if (tipo_con_texto(tipo_de(cab)) && !(cab & kBitBanco)) dato += static_cast<std::uint64_t>(base) << 24;
            // Going through guardar again finds any disorder, both inside otro and where the two
            // meet.
            guardar(fila, cab, dato);
            // Each block is freed as soon as its last cell has been copied, so the two ranges are
            // not held whole at the same time.
            if (++visto % RangoHoja::kCeldasPorBloque == 0) otro.r_.liberar_bloque(visto / RangoHoja::kCeldasPorBloque - 1);
        }
    }
    f0_ = std::min(f0_, otro.f0_);
    f1_ = std::max(f1_, otro.f1_);
    c0_ = std::min(c0_, otro.c0_);
    c1_ = std::max(c1_, otro.c1_);
    costo_textos_ += otro.costo_textos_;
    otro.r_ = RangoHoja{};
    comprobar_tamano();
}

// Closes the sheet: sorts if needed, compares the final table with the free memory and hands the
// range over. With no cells it gives an empty range and not an error.
std::expected<RangoHoja, std::string> AcumuladorRango::terminar() {
    if (!error_.empty()) return std::unexpected(error_);
    if (r_.guardadas_ == 0) return RangoHoja{};
    if (desordenado_) {
        // Cells that came out of order (or twice at one place, the last one counting) are
        // put in order once, here.
        struct Clave {
            std::uint32_t fila;
            std::uint32_t columna;
            std::size_t indice;
        };
        std::vector<Clave> claves;
        claves.reserve(r_.guardadas_);
        for (std::size_t k = 0; k < r_.indice_filas_.size(); ++k) {
            const std::size_t hasta = k + 1 < r_.indice_filas_.size() ? r_.indice_filas_[k + 1].inicio : r_.guardadas_;
            for (std::size_t i = r_.indice_filas_[k].inicio; i < hasta; ++i)
                claves.push_back({r_.indice_filas_[k].fila,
                                  r_.bloques_[i / RangoHoja::kCeldasPorBloque].cabeceras[i % RangoHoja::kCeldasPorBloque] & kMascaraColumna,
                                  i});
        }
        // The sort must be stable: equal places keep their arrival order, so the last of each
        // group is the last one written.
        std::stable_sort(claves.begin(), claves.end(), [](const Clave& a, const Clave& b) {
            return a.fila != b.fila ? a.fila < b.fila : a.columna < b.columna;
        });
        RangoHoja viejo = std::move(r_);
        // Starting from an empty range makes guardar build a fresh index, with each row listed
        // once, as en needs. The texts are moved and not rebuilt, so the offsets in the data words
        // stay valid.
        r_ = RangoHoja{};
        r_.textos_ = std::move(viejo.textos_);
        for (std::size_t j = 0; j < claves.size(); ++j) {
            // Skips a cell when the next key has the same place, which leaves only the last one.
            // For (0,2), (0,2), (0,3), the first is dropped.
            if (j + 1 < claves.size() && claves[j + 1].fila == claves[j].fila && claves[j + 1].columna == claves[j].columna)
                continue;
            const std::size_t i = claves[j].indice;
            guardar(claves[j].fila, viejo.bloques_[i / RangoHoja::kCeldasPorBloque].cabeceras[i % RangoHoja::kCeldasPorBloque],
                    viejo.bloques_[i / RangoHoja::kCeldasPorBloque].datos[i % RangoHoja::kCeldasPorBloque]);
        }
        desordenado_ = false;
    }
    const std::uint64_t alto = std::uint64_t{f1_} - f0_ + 1, ancho = std::uint64_t{c1_} - c0_ + 1;
    const std::uint64_t bytes = bytes_tabla(alto, ancho) + costo_textos_;
    // An allocation the system cannot back does not fail on Linux: the process is killed
    // later. Refuse a table that the free memory cannot hold while it is still cheap.
    if (bytes > (std::uint64_t{64} << 20)) {
        if (const std::uint64_t libre = memoria_disponible(); bytes > libre)
            return std::unexpected("la hoja necesita unos " + megas(bytes) + " de memoria y solo quedan " + megas(libre) +
                                   " libres");
    }
    // The bounds and the text cost are not reset here, so an accumulator serves for one sheet.
    RangoHoja rango = std::move(r_);
    r_ = RangoHoja{};
    rango.ancho = static_cast<std::size_t>(ancho);
    rango.fila_inicial = f0_;
    rango.columna_inicial = c0_;
    rango.alto_ = static_cast<std::size_t>(alto);
    // The range takes the bank along, because cells marked with kBitBanco can be read only through
    // it.
    rango.banco_ = banco_;
    return rango;
}

// Inverse of texto_fecha_serial for the 1900 system, except that the date and time must be joined
// by 'T' and not by a space. Anything that is not a complete, real date gives nullopt.
std::optional<double> serial_de_fecha_iso(std::string_view texto) {
    // YYYY-MM-DD, then maybe THH:MM:SS with a fraction; a time zone is not a plain date.
    auto entero = [&](std::size_t desde, std::size_t n, unsigned& v) {
        if (desde + n > texto.size()) return false;
        v = 0;
        for (std::size_t i = desde; i < desde + n; ++i) {
            if (!es_digito_ascii(texto[i])) return false;
            v = v * 10 + static_cast<unsigned>(texto[i] - '0');
        }
        return true;
    };
    unsigned y, m, d, h = 0, mi = 0, se = 0;
    if (!entero(0, 4, y) || texto.size() < 10 || texto[4] != '-' || !entero(5, 2, m) || texto[7] != '-' ||
        !entero(8, 2, d))
        return std::nullopt;
    double fraccion = 0.0;
    if (texto.size() > 10) {
        if (texto[10] != 'T' || texto.size() < 19 || !entero(11, 2, h) || texto[13] != ':' || !entero(14, 2, mi) ||
            texto[16] != ':' || !entero(17, 2, se))
            return std::nullopt;
        std::size_t i = 19;
        if (i < texto.size() && texto[i] == '.') {
            double escala = 0.1;
            for (++i; i < texto.size() && es_digito_ascii(texto[i]); ++i, escala /= 10)
                fraccion += (texto[i] - '0') * escala;
        }
        // Whatever follows the seconds or the fraction refuses the text, which is how a final "Z"
        // or "+01:00" is turned away.
        if (i != texto.size()) return std::nullopt;
    }
    static constexpr unsigned kDiasMes[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 1900 is not a leap year by this rule, so 1900-02-29 is refused although the serial count has
    // a place for it.
    const bool bisiesto = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 1900 || m < 1 || m > 12 || d < 1 || d > kDiasMes[m - 1] || (m == 2 && d == 29 && !bisiesto) || h > 23 ||
        mi > 59 || se > 59)
        return std::nullopt;
    // 1900-01-01 is 2 days from the epoch and becomes 1 below; 1900-02-28 goes from 60 to 59;
    // 1900-03-01 is 61 and stays. No date gives 60.
    std::int64_t dias = dias_desde_civil(y, m, d) - dias_desde_civil(1899, 12, 30);
    // Serials before 1900-03-01 count the 29 February 1900 that never was.
    if (dias < 61) --dias;
    return static_cast<double>(dias) + (h * 3600.0 + mi * 60.0 + se + fraccion) / 86400.0;
}

// Turns a reference such as "AB12" into positions from zero: 1 * 26 + 2 = 28 gives column 27, and
// the row is 11. Both outputs are written only on success. Signs such as "$" and ranges are
// refused.
bool leer_referencia(std::string_view ref, std::uint32_t& fila, std::uint32_t& columna) noexcept {
    std::size_t i = 0;
    std::uint32_t col = 0;
    // The limit of four letters keeps col far from overflowing; a fifth letter is left for the
    // number reader, which refuses it.
    while (i < ref.size() && i < 4) {
        const char c = mayuscula_ascii(ref[i]);
        if (!es_mayuscula_ascii(c)) break;
        col = col * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
        ++i;
    }
    if (i == 0 || col > kColumnasMaximas) return false;
    std::uint32_t f = 0;
    auto [p, ec] = std::from_chars(ref.data() + i, ref.data() + ref.size(), f);
    // The number must reach the end of the text, so "A1:B2" or "A1x" fails. Row 0 is refused
    // before subtracting 1, which would wrap around.
    if (ec != std::errc{} || p != ref.data() + ref.size() || f == 0 || f > kFilasMaximas) return false;
    fila = f - 1;
    columna = col - 1;
    return true;
}

// For built-in formats the id alone has to decide, with no code for codigo_formato_es_fecha to
// look at. Id 14 is a date, while 37 to 44, 48 and 49 are not.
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
            // The next character is skipped because these three marks take it as a literal, a
            // width or a fill, so "0_d" is not a date.
            case '*': ++i; break;
            case '[': {
                std::size_t cierre = codigo.find(']', i + 1);
                if (cierre == std::string_view::npos) return false;
                std::string_view dentro = codigo.substr(i + 1, cierre - i - 1);
                // Only a section made wholly of h, m and s counts. "[Red]0" is skipped and is not
                // a date, while "[$-409]d" is skipped and then the d decides.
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

// The whole text must match, case included; any other text gives nullopt, so the caller can tell
// it from an error.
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

// Zero is a valid code here, for Null, so an unknown code has to be told apart by nullopt and not
// by a value.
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

// Bit 1 says the upper 30 bits are a signed integer; otherwise they are the top of a double whose
// other bits are zero. Bit 0 divides by 100. So 30 is 7, 31 is 0.07 and 0x3FF00000 is 1.0. The
// shift is done on a signed value to keep the sign.
double numero_rk(std::uint32_t rk) noexcept {
    const double v = (rk & 0x2) ? static_cast<double>(static_cast<std::int32_t>(rk) >> 2)
                                : std::bit_cast<double>(static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32);
    return (rk & 0x1) ? v / 100.0 : v;
}

}  // namespace tabro
