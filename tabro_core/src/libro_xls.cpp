// The reader of xls books older than Excel 97 (BIFF2 to BIFF5), over FreeXL. FreeXL
// delivers dates already as text, in the same calendar form the other readers produce.
#include "libro_interno.hpp"

#include <freexl.h>

namespace tabro {

namespace {

std::string texto_error_freexl(int codigo) {
    struct Par {
        int codigo;
        std::string_view texto;
    };
    static constexpr Par kTextos[] = {
        {FREEXL_FILE_NOT_FOUND, "no se puede abrir el archivo"},
        {FREEXL_INSUFFICIENT_MEMORY, "memoria insuficiente"},
        {FREEXL_INVALID_CFBF_HEADER, "el archivo no es un documento compuesto válido"},
        {FREEXL_CFBF_READ_ERROR, "error de lectura (archivo truncado)"},
        {FREEXL_CFBF_SEEK_ERROR, "error de lectura (archivo truncado)"},
        {FREEXL_CFBF_INVALID_SIGNATURE, "firma de documento compuesto no válida"},
        {FREEXL_CFBF_INVALID_SECTOR_SIZE, "tamaño de sector no válido"},
        {FREEXL_CFBF_EMPTY_FAT_CHAIN, "cadena FAT vacía"},
        {FREEXL_CFBF_ILLEGAL_FAT_ENTRY, "entrada FAT no válida"},
        {FREEXL_BIFF_INVALID_BOF, "registro BOF no válido"},
        {FREEXL_BIFF_INVALID_SST, "tabla de cadenas no válida"},
        {FREEXL_BIFF_ILLEGAL_SST_INDEX, "índice de cadena no válido"},
        {FREEXL_BIFF_WORKBOOK_NOT_FOUND, "el archivo no contiene un libro de Excel"},
        {FREEXL_BIFF_ILLEGAL_SHEET_INDEX, "hoja no válida"},
        {FREEXL_INVALID_CHARACTER, "carácter no válido en un texto"},
        {FREEXL_UNSUPPORTED_CHARSET, "juego de caracteres no soportado"},
        {FREEXL_ILLEGAL_CELL_ROW_COL, "celda fuera de la hoja"},
        {FREEXL_ILLEGAL_RK_VALUE, "número RK no válido"},
        {FREEXL_INVALID_MINI_STREAM, "flujo MiniFAT no válido"},
        {FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY, "entrada MiniFAT no válida"},
        {FREEXL_CRAFTED_FILE, "archivo xls dañado"},
    };
    for (const auto& p : kTextos)
        if (p.codigo == codigo) return "libro xls: " + std::string(p.texto);
    return "libro xls: error " + std::to_string(codigo);
}

class LectorXls final : public Libro::Lector {
public:
    LectorXls(const void* manejador, bool sistema_1904) : manejador_(manejador), sistema_1904_(sistema_1904) {}
    ~LectorXls() override { freexl_close(manejador_); }
    LectorXls(const LectorXls&) = delete;
    LectorXls& operator=(const LectorXls&) = delete;

    std::expected<RangoHoja, std::string> leer_hoja(std::size_t indice) override {
        if (int r = freexl_select_active_worksheet(manejador_, static_cast<unsigned short>(indice)); r != FREEXL_OK)
            return std::unexpected(texto_error_freexl(r));
        unsigned int filas = 0;
        unsigned short columnas = 0;
        if (int r = freexl_worksheet_dimensions(manejador_, &filas, &columnas); r != FREEXL_OK)
            return std::unexpected(texto_error_freexl(r));
        AcumuladorRango acumulador;
        for (unsigned int f = 0; f < filas; ++f) {
            for (unsigned short c = 0; c < columnas; ++c) {
                FreeXL_CellValue v;
                if (int r = freexl_get_cell_value(manejador_, f, c, &v); r != FREEXL_OK)
                    return std::unexpected(texto_error_freexl(r));
                if (!acumulador.agregar(f, c, convertir(v))) return std::unexpected(acumulador.error());
            }
        }
        return acumulador.terminar();
    }

private:
    CeldaLibro convertir(const FreeXL_CellValue& v) const {
        switch (v.type) {
            case FREEXL_CELL_INT: return CeldaLibro::de_entero(v.value.int_value);
            case FREEXL_CELL_DOUBLE: return CeldaLibro::de_flotante(v.value.double_value);
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                return CeldaLibro::de_texto(v.value.text_value ? std::string(v.value.text_value) : std::string());
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME: {
                std::string t = v.value.text_value ? v.value.text_value : "";
                if (t.ends_with(" 00:00:00")) t.resize(t.size() - 9);
                return CeldaLibro::de_fecha_hora_iso(std::move(t));
            }
            case FREEXL_CELL_TIME: {
                // A time alone is day zero of the book's date system.
                std::string t = sistema_1904_ ? "1904-01-01" : "1899-12-31";
                std::string hora = v.value.text_value ? v.value.text_value : "";
                if (hora != "00:00:00") t += " " + hora;
                return CeldaLibro::de_fecha_hora_iso(std::move(t));
            }
            default: return CeldaLibro::vacia();
        }
    }

    const void* manejador_;
    bool sistema_1904_;
};

}  // namespace

std::expected<std::unique_ptr<Libro::Lector>, std::string> abrir_xls(const std::filesystem::path& ruta,
                                                                     std::string bytes,
                                                                     std::vector<std::string>& hojas) {
    auto propio = abrir_xls_biff8(std::move(bytes), hojas);
    if (propio || propio.error() != kNoEsBiff8) return propio;
    hojas.clear();
    return abrir_xls_freexl(ruta, hojas);
}

std::expected<std::unique_ptr<Libro::Lector>, std::string> abrir_xls_freexl(const std::filesystem::path& ruta,
                                                                            std::vector<std::string>& hojas) {
    const void* manejador = nullptr;
    int r = freexl_open(ruta.c_str(), &manejador);
    if (r != FREEXL_OK) {
        if (manejador) freexl_close(manejador);
        return std::unexpected(texto_error_freexl(r));
    }
    unsigned int valor = 0;
    if (freexl_get_info(manejador, FREEXL_BIFF_PASSWORD, &valor) == FREEXL_OK && valor == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(manejador);
        return std::unexpected(std::string("libro xls protegido con contraseña"));
    }
    unsigned int modo = 0;
    freexl_get_info(manejador, FREEXL_BIFF_DATEMODE, &modo);
    auto lector = std::make_unique<LectorXls>(manejador, modo == FREEXL_BIFF_DATEMODE_1904);
    unsigned int cuantas = 0;
    if (int e = freexl_get_info(manejador, FREEXL_BIFF_SHEET_COUNT, &cuantas); e != FREEXL_OK)
        return std::unexpected(texto_error_freexl(e));
    for (unsigned int i = 0; i < cuantas; ++i) {
        const char* nombre = nullptr;
        if (int e = freexl_get_worksheet_name(manejador, static_cast<unsigned short>(i), &nombre); e != FREEXL_OK)
            return std::unexpected(texto_error_freexl(e));
        hojas.emplace_back(nombre ? nombre : "");
    }
    return lector;
}

}  // namespace tabro
