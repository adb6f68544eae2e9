// The .xlsx export over libxlsxwriter. The library writes only to files and has no
// column autofit: the book goes to a private temporary folder and comes back as bytes,
// and column widths are estimated here from the written texts.
#include "tabro_core/xlsx.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/decodificacion.hpp"
#include "tabro_core/texto.hpp"

#include <xlsxwriter.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <locale.h>
#include <system_error>

namespace tabro {

namespace {

constexpr std::string_view kHojaPorDefecto = "Datos";
constexpr std::string_view kDemasiadasColumnas = "Demasiadas columnas para formato .xlsx.";
constexpr std::string_view kDemasiadasFilas = "Demasiadas filas para formato .xlsx.";
constexpr std::size_t kMaxColumnaEscrita = 65535;
constexpr std::size_t kMaxFilasAjuste = 5000;
constexpr std::size_t kMaxCaracteresHoja = 31;
constexpr double kAnchoMaximo = 255.0;

ErrorTabla error_escritor(lxw_error e) { return ErrorTabla::excel(lxw_strerror(e)); }

// A private folder for the book, removed with everything in it.
class CarpetaTemporal {
public:
    CarpetaTemporal() {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string plantilla = (base / "velto-xlsx-XXXXXX").string();
        if (char* r = mkdtemp(plantilla.data())) ruta_ = r;
    }
    ~CarpetaTemporal() {
        if (ruta_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(ruta_, ec);
    }
    CarpetaTemporal(const CarpetaTemporal&) = delete;
    CarpetaTemporal& operator=(const CarpetaTemporal&) = delete;
    bool valida() const noexcept { return !ruta_.empty(); }
    const std::filesystem::path& ruta() const noexcept { return ruta_; }

private:
    std::filesystem::path ruta_;
};

// Numbers must be written with a '.' whatever locale the program runs under.
class LocaleNumericoC {
public:
    LocaleNumericoC() : c_(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr))) {
        if (c_) anterior_ = uselocale(c_);
    }
    ~LocaleNumericoC() {
        if (c_) {
            uselocale(anterior_);
            freelocale(c_);
        }
    }
    LocaleNumericoC(const LocaleNumericoC&) = delete;
    LocaleNumericoC& operator=(const LocaleNumericoC&) = delete;

private:
    locale_t c_;
    locale_t anterior_ = nullptr;
};

// Owns the workbook until it is closed.
struct LibroEscrito {
    lxw_workbook* libro = nullptr;
    ~LibroEscrito() {
        if (libro) lxw_workbook_free(libro);
    }
    lxw_error cerrar() {
        lxw_error e = workbook_close(libro);
        libro = nullptr;
        return e;
    }
};

// Widths in characters, measured over what is written.
class AnchosColumnas {
public:
    void medir(std::size_t columna, std::string_view texto, double factor = 1.0) {
        if (columna >= anchos_.size()) anchos_.resize(columna + 1, 0.0);
        double w = static_cast<double>(contar_caracteres(texto)) * factor;
        if (w > anchos_[columna]) anchos_[columna] = w;
    }
    void aplicar(lxw_worksheet* hoja) const {
        for (std::size_t c = 0; c < anchos_.size() && c < LXW_COL_MAX; ++c) {
            if (anchos_[c] <= 0.0) continue;
            double ancho = std::min(kAnchoMaximo, anchos_[c] + 2.0);
            worksheet_set_column(hoja, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), ancho, nullptr);
        }
    }

private:
    std::vector<double> anchos_;
};

// One table row at one sheet row; the cells written before an error stay in the sheet.
std::expected<void, ErrorTabla> escribir_fila_xlsx(lxw_worksheet* hoja, std::uint32_t fila_hoja, VistaFila fila,
                                                   std::string& buffer, AnchosColumnas* anchos) {
    for (std::size_t i = 0; i < fila.size(); ++i) {
        if (i > kMaxColumnaEscrita) return std::unexpected(ErrorTabla::excel(std::string(kDemasiadasColumnas)));
        const ValorCelda& celda = fila[i];
        const auto columna = static_cast<lxw_col_t>(i);
        lxw_error e = LXW_NO_ERROR;
        switch (celda.tipo()) {
            case ValorCelda::Tipo::Vacia: continue;
            case ValorCelda::Tipo::Numero: {
                double x = celda.como_numero();
                if (std::isfinite(x)) {
                    e = worksheet_write_number(hoja, fila_hoja, columna, x, nullptr);
                    if (anchos) anchos->medir(i, celda.a_texto());
                } else {
                    // A spreadsheet program reports a book with NaN or infinity as corrupt.
                    buffer = celda.a_texto();
                    e = worksheet_write_string(hoja, fila_hoja, columna, buffer.c_str(), nullptr);
                    if (anchos) anchos->medir(i, buffer);
                }
                break;
            }
            case ValorCelda::Tipo::Texto:
                buffer.assign(celda.como_texto());
                e = worksheet_write_string(hoja, fila_hoja, columna, buffer.c_str(), nullptr);
                if (anchos) anchos->medir(i, buffer);
                break;
            case ValorCelda::Tipo::Booleano:
                e = worksheet_write_boolean(hoja, fila_hoja, columna, celda.como_booleano() ? 1 : 0, nullptr);
                if (anchos) anchos->medir(i, "FALSE");
                break;
        }
        if (e != LXW_NO_ERROR) return std::unexpected(error_escritor(e));
    }
    return {};
}

}  // namespace

std::string nombre_hoja_xlsx(std::string_view nombre_archivo) {
    std::string_view componente = nombre_archivo;
    if (auto p = componente.find_last_of("\\/"); p != std::string_view::npos) componente.remove_prefix(p + 1);
    std::string_view raiz = componente;
    if (raiz != "..") {
        auto punto = raiz.rfind('.');
        if (punto != std::string_view::npos && punto > 0) raiz = raiz.substr(0, punto);
    }
    if (raiz.empty() || !utf8_valido(raiz)) return std::string(kHojaPorDefecto);
    std::string limpio;
    for (char c : raiz)
        if (std::string_view("[]:*?/\\").find(c) == std::string_view::npos) limpio.push_back(c);
    std::string nombre(primeros_caracteres(recortar(limpio), kMaxCaracteresHoja));
    if (nombre.empty()) return std::string(kHojaPorDefecto);
    return nombre;
}

std::expected<std::string, ErrorTabla> guardar_tabla_xlsx(const TablaDatos& tabla,
                                                          std::optional<std::span<const std::size_t>> filas) {
    CarpetaTemporal carpeta;
    if (!carpeta.valida()) return std::unexpected(ErrorTabla::excel("no se pudo crear una carpeta temporal"));
    const std::filesystem::path ruta = carpeta.ruta() / "libro.xlsx";
    const std::string ruta_texto = ruta.string();
    std::string carpeta_texto = carpeta.ruta().string();
    LocaleNumericoC locale_c;

    lxw_workbook_options opciones{};
    opciones.constant_memory = LXW_TRUE;
    opciones.tmpdir = carpeta_texto.data();
    LibroEscrito escrito;
    escrito.libro = workbook_new_opt(ruta_texto.c_str(), &opciones);
    if (!escrito.libro) return std::unexpected(ErrorTabla::excel("no se pudo crear el libro"));

    const std::string nombre_hoja = nombre_hoja_xlsx(tabla.nombre_archivo);
    if (lxw_error e = workbook_validate_sheet_name(escrito.libro, nombre_hoja.c_str()); e != LXW_NO_ERROR)
        return std::unexpected(error_escritor(e));
    lxw_worksheet* hoja = workbook_add_worksheet(escrito.libro, nombre_hoja.c_str());
    if (!hoja) return std::unexpected(ErrorTabla::excel("no se pudo crear la hoja"));
    lxw_format* negrita = workbook_add_format(escrito.libro);
    format_set_bold(negrita);

    AnchosColumnas anchos;

    std::string buffer;
    for (std::size_t j = 0; j < tabla.encabezados.size(); ++j) {
        if (j > kMaxColumnaEscrita) return std::unexpected(ErrorTabla::excel(std::string(kDemasiadasColumnas)));
        const std::string& encabezado = tabla.encabezados[j];
        if (lxw_error e = worksheet_write_string(hoja, 0, static_cast<lxw_col_t>(j), encabezado.c_str(), negrita);
            e != LXW_NO_ERROR)
            return std::unexpected(error_escritor(e));
        anchos.medir(j, encabezado, 1.1);
    }

    std::uint64_t contador = 0;
    auto escribir = [&](VistaFila fila) -> std::expected<void, ErrorTabla> {
        ++contador;
        if (contador > UINT32_MAX) return std::unexpected(ErrorTabla::excel(std::string(kDemasiadasFilas)));
        // Past 5000 rows the widths are not fitted, so nothing more is measured.
        AnchosColumnas* medir = contador <= kMaxFilasAjuste ? &anchos : nullptr;
        return escribir_fila_xlsx(hoja, static_cast<std::uint32_t>(contador), fila, buffer, medir);
    };
    if (filas) {
        for (std::size_t indice : *filas) {
            if (indice >= tabla.filas.size()) continue;
            if (auto r = escribir(tabla.filas[indice]); !r) return std::unexpected(r.error());
        }
    } else {
        for (const VistaFila& fila : tabla.filas)
            if (auto r = escribir(fila); !r) return std::unexpected(r.error());
    }
    if (contador <= kMaxFilasAjuste) anchos.aplicar(hoja);

    if (lxw_error e = escrito.cerrar(); e != LXW_NO_ERROR) return std::unexpected(error_escritor(e));
    auto bytes = leer_archivo(ruta);
    if (!bytes) return std::unexpected(ErrorTabla::excel("no se pudo leer el libro generado: " + bytes.error().detalle));
    return bytes;
}

}  // namespace tabro
