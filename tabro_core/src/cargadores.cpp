// The delimited-text and workbook-sheet loaders.
#include "tabro_core/cargadores.hpp"

#include "tabro_core/decodificacion.hpp"
#include "tabro_core/importacion.hpp"
#include "tabro_core/libro.hpp"
#include "tabro_core/texto.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>

namespace tabro {

namespace {

constexpr std::string_view kSinNombre = "Sin nombre";
constexpr std::string_view kLibroSinHojas = "El libro Excel no contiene hojas.";

std::string texto_errno(int e) { return std::generic_category().message(e); }

// The whole file in one read loop.
std::expected<std::string, ErrorTabla> leer_archivo_completo(const std::filesystem::path& ruta) {
    int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(ErrorTabla::io(ruta.string() + ": " + texto_errno(errno)));
    struct stat st {};
    std::string bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char trozo[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, trozo, sizeof(trozo));
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            return std::unexpected(ErrorTabla::io(ruta.string() + ": " + texto_errno(e)));
        }
        if (n == 0) break;
        bytes.append(trozo, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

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
    while (lector.siguiente(campos)) {
        Fila fila;
        fila.reserve(n);
        const std::size_t presentes = std::min(n, campos.size());
        for (std::size_t i = 0; i < presentes; ++i) fila.push_back(parsear_numero_o_texto(campos[i]));
        fila.resize(n);
        tabla.filas.push_back(std::move(fila));
    }
    return tabla;
}

}  // namespace

std::string nombre_tabla_de_ruta(const std::filesystem::path& ruta) {
    std::string nombre = ruta.filename().string();
    if (nombre.empty() || !es_utf8_valido(nombre)) return std::string(kSinNombre);
    return nombre;
}

bool es_ruta_libro_excel(const std::filesystem::path& ruta) {
    std::string ext = ruta.extension().string();
    if (ext.empty() || !es_utf8_valido(ext)) return false;
    std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    for (std::string_view e : {".xls", ".xlsx", ".xlsm", ".xlsb", ".ods"})
        if (ext == e) return true;
    return false;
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
        bytes = leer_archivo_completo(ruta);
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
