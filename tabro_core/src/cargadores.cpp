// The delimited-text and workbook-sheet loaders.
#include "tabro_core/cargadores.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/decodificacion.hpp"
#include "tabro_core/importacion.hpp"
#include "tabro_core/libro.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <charconv>
#include <exception>
#include <iterator>
#include <new>
#include <thread>

namespace tabro {

namespace {

constexpr std::string_view kSinNombre = "Sin nombre";
constexpr std::string_view kLibroSinHojas = "El libro Excel no contiene hojas.";

// Record boundaries are line ends outside quoted fields. A quote opens a quoted field only
// at the start of a field; elsewhere it is an ordinary character up to the field's end.
// Returns the quoted spans [opening quote, closing quote) in text order.
std::vector<std::pair<std::size_t, std::size_t>> tramos_entrecomillados(std::string_view texto, std::size_t desde,
                                                                        char delimitador) {
    std::vector<std::pair<std::size_t, std::size_t>> tramos;
    auto fin_de_campo = [&](std::size_t i) {
        while (i < texto.size() && texto[i] != delimitador && texto[i] != '\n' && texto[i] != '\r') ++i;
        return i;
    };
    std::size_t pos = desde;
    while (pos < texto.size()) {
        std::size_t q = texto.find('"', pos);
        if (q == std::string_view::npos) break;
        char previo = q == 0 ? '\n' : texto[q - 1];
        bool inicio_de_campo = previo == delimitador || previo == '\n' || previo == '\r';
        std::size_t fin_campo_desde = q + 1;
        if (inicio_de_campo) {
            std::size_t c = q + 1;
            for (;;) {
                c = texto.find('"', c);
                if (c == std::string_view::npos || c + 1 >= texto.size() || texto[c + 1] != '"') break;
                c += 2;
            }
            if (c == std::string_view::npos) {
                tramos.emplace_back(q, texto.size());
                break;
            }
            tramos.emplace_back(q, c);
            fin_campo_desde = c + 1;
        }
        pos = fin_de_campo(fin_campo_desde);
    }
    return tramos;
}

// Start offsets of `partes` pieces of text[desde..], each at a record boundary.
std::vector<std::size_t> cortes_en_registros(std::string_view texto, std::size_t desde, char delimitador,
                                             std::size_t partes) {
    const auto tramos = tramos_entrecomillados(texto, desde, delimitador);
    std::vector<std::size_t> cortes{desde};
    const std::size_t resto = texto.size() - desde;
    for (std::size_t k = 1; k < partes; ++k) {
        std::size_t objetivo = std::max(cortes.back(), desde + resto / partes * k);
        for (;;) {
            std::size_t nl = texto.find('\n', objetivo);
            if (nl == std::string_view::npos) {
                objetivo = texto.size();
                break;
            }
            // Inside a quoted span? Then look again after it.
            auto it = std::upper_bound(tramos.begin(), tramos.end(), std::make_pair(nl, std::size_t{SIZE_MAX}));
            if (it != tramos.begin() && std::prev(it)->second > nl) {
                objetivo = std::prev(it)->second;
                continue;
            }
            objetivo = nl + 1;
            break;
        }
        cortes.push_back(objetivo);
    }
    cortes.push_back(texto.size());
    return cortes;
}

bool es_digito(char c) noexcept { return c >= '0' && c <= '9'; }

// parsear_numero_o_texto, with shortcuts for the common shapes of a field: empty, a word
// that cannot be a number, plain digits with an optional decimal part. Anything else
// (blanks to trim, signs, exponents, leading zeros, non-ASCII) takes the general rule.
ValorCelda celda_de_campo(std::string_view campo) {
    if (campo.empty()) return ValorCelda::vacia();
    const char primero = campo.front();
    const auto ultimo = static_cast<unsigned char>(campo.back());
    const bool bordes_limpios = ultimo > ' ' && ultimo < 0x80;
    if (bordes_limpios && ((primero >= 'a' && primero <= 'z') || (primero >= 'A' && primero <= 'Z')) &&
        primero != 'i' && primero != 'I' && primero != 'n' && primero != 'N')
        return ValorCelda::texto(campo);
    if (bordes_limpios && es_digito(primero) && (primero != '0' || campo.size() == 1 || campo[1] == '.') &&
        campo.size() <= 20) {
        std::size_t i = 0;
        while (i < campo.size() && es_digito(campo[i])) ++i;
        if (i < campo.size() && campo[i] == '.') {
            ++i;
            while (i < campo.size() && es_digito(campo[i])) ++i;
        }
        if (i == campo.size()) {
            double x = 0;
            auto [p, ec] = std::from_chars(campo.data(), campo.data() + campo.size(), x);
            if (ec == std::errc{} && p == campo.data() + campo.size()) return ValorCelda::numero(x);
        }
    }
    return parsear_numero_o_texto(campo);
}

void leer_filas(std::string_view texto, char delimitador, std::size_t n, std::vector<Fila>& filas) {
    LectorCsv lector(texto, delimitador);
    std::vector<std::string_view> campos;
    while (lector.siguiente(campos)) {
        Fila fila;
        fila.reserve(n);
        const std::size_t presentes = std::min(n, campos.size());
        for (std::size_t i = 0; i < presentes; ++i) fila.push_back(celda_de_campo(campos[i]));
        fila.resize(n);
        filas.push_back(std::move(fila));
    }
}

constexpr std::size_t kBytesPorHilo = std::size_t{1} << 20;
constexpr unsigned kHilosMaximos = 8;

TablaDatos tabla_desde_texto(std::string_view texto, std::string nombre, char delimitador) {
    TablaDatos tabla;
    tabla.nombre_archivo = std::move(nombre);
    LectorCsv lector(texto, delimitador);
    std::vector<std::string_view> campos;
    if (!lector.siguiente(campos)) return tabla;
    tabla.encabezados.reserve(campos.size());
    for (std::string_view c : campos) tabla.encabezados.emplace_back(recortar(c));
    const std::size_t n = tabla.encabezados.size();
    tabla.tipos_columnas.assign(n, TipoColumna::Automatico);

    // Large texts are cut at record boundaries and the pieces read side by side.
    const std::size_t desde = lector.posicion();
    const std::size_t resto = texto.size() - desde;
    const unsigned hilos = std::max(1u, std::min({kHilosMaximos, std::thread::hardware_concurrency(),
                                                   static_cast<unsigned>(resto / kBytesPorHilo + 1)}));
    const auto cortes = cortes_en_registros(texto, desde, delimitador, hilos);
    std::vector<std::vector<Fila>> partes(hilos);
    std::vector<std::exception_ptr> fallos(hilos);
    {
        std::vector<std::jthread> trabajadores;
        for (unsigned k = 1; k < hilos; ++k) {
            trabajadores.emplace_back([&, k] {
                try {
                    leer_filas(texto.substr(cortes[k], cortes[k + 1] - cortes[k]), delimitador, n, partes[k]);
                } catch (...) {
                    fallos[k] = std::current_exception();
                }
            });
        }
        try {
            leer_filas(texto.substr(cortes[0], cortes[1] - cortes[0]), delimitador, n, partes[0]);
        } catch (...) {
            fallos[0] = std::current_exception();
        }
    }
    for (auto& f : fallos)
        if (f) std::rethrow_exception(f);
    if (hilos == 1) {
        tabla.filas = Filas(std::move(partes[0]));
    } else {
        std::size_t total = 0;
        for (const auto& p : partes) total += p.size();
        std::vector<Fila> todas;
        todas.reserve(total);
        for (auto& p : partes) {
            std::move(p.begin(), p.end(), std::back_inserter(todas));
            std::vector<Fila>().swap(p);
        }
        tabla.filas = Filas(std::move(todas));
    }
    return tabla;
}

}  // namespace

std::string nombre_tabla_de_ruta(const std::filesystem::path& ruta) {
    std::string nombre = ruta.filename().string();
    if (nombre.empty() || !es_utf8_valido(nombre)) return std::string(kSinNombre);
    return nombre;
}

std::expected<TablaDatos, ErrorTabla> cargar_tabla_csv_bytes(std::string_view bytes, std::string nombre,
                                                             SeparadorPorDefecto separador) {
    try {
        std::string almacen;
        std::string_view texto = decodificar_texto_en(bytes, almacen);
        return tabla_desde_texto(texto, std::move(nombre), delimitador_de(separador, texto));
    } catch (const std::bad_alloc&) {
        return std::unexpected(ErrorTabla::csv("memoria insuficiente para leer el archivo"));
    }
}

std::expected<TablaDatos, ErrorTabla> cargar_tabla_csv(const std::filesystem::path& ruta,
                                                       SeparadorPorDefecto separador) {
    std::string nombre = nombre_tabla_de_ruta(ruta);
    std::expected<std::string, ErrorTabla> bytes;
    try {
        bytes = leer_archivo(ruta);
    } catch (const std::bad_alloc&) {
        return std::unexpected(ErrorTabla::io(ruta.string() + ": memoria insuficiente"));
    }
    if (!bytes) return std::unexpected(bytes.error());
    return cargar_tabla_csv_bytes(*bytes, std::move(nombre), separador);
}

std::expected<std::vector<std::string>, ErrorTabla> listar_hojas_excel(const std::filesystem::path& ruta) {
    try {
        auto libro = abrir_libro(ruta);
        if (!libro) return std::unexpected(ErrorTabla::excel(libro.error()));
        return libro->nombres_hojas();
    } catch (const std::bad_alloc&) {
        return std::unexpected(ErrorTabla::excel("memoria insuficiente para leer el libro"));
    }
}

std::expected<TablaDatos, ErrorTabla> cargar_tabla_hoja_excel(const std::filesystem::path& ruta,
                                                              const std::optional<std::string>& hoja) {
    try {
        std::string nombre = nombre_tabla_de_ruta(ruta);
        auto libro = abrir_libro(ruta);
        if (!libro) return std::unexpected(ErrorTabla::excel(libro.error()));
        std::string elegida;
        if (hoja) {
            elegida = *hoja;
        } else {
            if (libro->nombres_hojas().empty()) return std::unexpected(ErrorTabla::excel(std::string(kLibroSinHojas)));
            elegida = libro->nombres_hojas().front();
        }
        auto rango = libro->leer_hoja(elegida);
        if (!rango) return std::unexpected(ErrorTabla::excel(rango.error()));
        return rango_excel_a_tabla(*rango, std::move(nombre));
    } catch (const std::bad_alloc&) {
        return std::unexpected(ErrorTabla::excel("memoria insuficiente para leer el libro"));
    }
}

}  // namespace tabro
