// The one way the suite drives libxlsxwriter: a private folder for the book and the
// library's own temporary files, the C numeric locale while it writes, and the bytes
// read back once the book is closed.
#include "tabro_core/xlsx_escritura.hpp"

#include "tabro_core/archivo.hpp"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdlib>
#include <locale.h>
#include <system_error>

namespace tabro {

namespace {

namespace fs = std::filesystem;

constexpr double kAnchoMaximo = 255.0;

// A private folder for the book, removed with everything in it.
class CarpetaTemporal {
public:
    CarpetaTemporal() {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string plantilla = (base / "velto-xlsx-XXXXXX").string();
        if (char* r = mkdtemp(plantilla.data())) ruta_ = r;
    }
    ~CarpetaTemporal() {
        if (ruta_.empty()) return;
        std::error_code ec;
        fs::remove_all(ruta_, ec);
    }
    CarpetaTemporal(const CarpetaTemporal&) = delete;
    CarpetaTemporal& operator=(const CarpetaTemporal&) = delete;
    bool valida() const noexcept { return !ruta_.empty(); }
    const fs::path& ruta() const noexcept { return ruta_; }

private:
    fs::path ruta_;
};

// The library prints numbers with the locale's decimal separator; a book must have '.'.
// Only this thread's locale changes, so other threads are not disturbed.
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
struct LibroAbierto {
    lxw_workbook* libro = nullptr;
    ~LibroAbierto() {
        if (libro) lxw_workbook_free(libro);
    }
    lxw_error cerrar() {
        const lxw_error e = workbook_close(libro);
        libro = nullptr;
        return e;
    }
};

}  // namespace

std::expected<std::string, ErrorTabla> libro_xlsx_en_bytes(const RellenarLibroXlsx& rellenar) {
    CarpetaTemporal carpeta;
    if (!carpeta.valida()) return std::unexpected(ErrorTabla::excel("no se pudo crear una carpeta temporal"));
    const fs::path ruta = carpeta.ruta() / "libro.xlsx";
    const std::string ruta_texto = ruta.string();
    std::string carpeta_texto = carpeta.ruta().string();
    LocaleNumericoC locale_c;

    lxw_workbook_options opciones{};
    opciones.constant_memory = LXW_TRUE;
    opciones.tmpdir = carpeta_texto.data();
    LibroAbierto abierto;
    abierto.libro = workbook_new_opt(ruta_texto.c_str(), &opciones);
    if (!abierto.libro) return std::unexpected(ErrorTabla::excel("no se pudo crear el libro"));
    if (auto r = rellenar(abierto.libro); !r) return std::unexpected(std::move(r.error()));
    if (const lxw_error e = abierto.cerrar(); e != LXW_NO_ERROR) return std::unexpected(ErrorTabla::excel(lxw_strerror(e)));
    auto bytes = leer_archivo(ruta);
    if (!bytes) return std::unexpected(ErrorTabla::excel("no se pudo leer el libro generado: " + bytes.error().detalle));
    return bytes;
}

std::expected<void, ErrorTabla> guardar_libro_xlsx(const fs::path& ruta, const RellenarLibroXlsx& rellenar) {
    auto bytes = libro_xlsx_en_bytes(rellenar);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    if (auto w = escribir_archivo_atomico(ruta, *bytes); !w) return std::unexpected(ErrorTabla::excel(w.error().detalle));
    return {};
}

void AnchosColumnasXlsx::medir(std::size_t columna, double caracteres) {
    if (columna >= anchos_.size()) anchos_.resize(columna + 1, 0.0);
    anchos_[columna] = std::max(anchos_[columna], caracteres);
}

std::expected<void, ErrorTabla> AnchosColumnasXlsx::aplicar(lxw_worksheet* hoja) const {
    for (std::size_t c = 0; c < anchos_.size() && c < LXW_COL_MAX; ++c) {
        if (anchos_[c] <= 0.0) continue;
        const double ancho = std::min(kAnchoMaximo, anchos_[c] + 2.0);
        const auto col = static_cast<lxw_col_t>(c);
        if (const lxw_error e = worksheet_set_column(hoja, col, col, ancho, nullptr); e != LXW_NO_ERROR)
            return std::unexpected(ErrorTabla::excel(lxw_strerror(e)));
    }
    return {};
}

}  // namespace tabro
