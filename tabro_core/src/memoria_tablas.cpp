// What a table may take against the memory the process has: the estimates every loader and
// reader asks before it builds a table. Apart from the loaders, so that a reader of one kind of
// file (the PDF extractor) links without the workbook readers and their libraries.
#include "tabro_core/cargadores.hpp"

#include "tabro_core/celda.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace tabro {

namespace {

// What one row of `columnas` cells takes: its cells in its block's array.
std::size_t bytes_por_fila(std::size_t columnas) { return columnas * sizeof(ValorCelda); }

std::string megabytes(std::size_t bytes) {
    return std::to_string((bytes >> 20) + ((bytes & ((std::size_t{1} << 20) - 1)) != 0 ? 1 : 0));
}

#ifdef __linux__
// A number of bytes in a text file of the system ("max" or anything unreadable: none).
std::optional<std::size_t> numero_en_archivo(const std::string& ruta) {
    std::ifstream f(ruta);
    std::size_t v = 0;
    if (!(f >> v)) return std::nullopt;
    return v;
}
#endif

}  // namespace

std::optional<std::string> demasiadas_celdas_vacias(std::size_t filas, std::size_t columnas,
                                                    std::size_t celdas_presentes, std::size_t bytes_entrada,
                                                    std::string_view entrada) {
    const std::size_t celdas = columnas != 0 && filas > SIZE_MAX / columnas ? SIZE_MAX : filas * columnas;
    const std::size_t vacias = celdas - std::min(celdas, celdas_presentes);
    const std::size_t permitidas =
        bytes_entrada > SIZE_MAX / kCeldasVaciasPorByte ? SIZE_MAX : bytes_entrada * kCeldasVaciasPorByte;
    if (vacias <= permitidas) return std::nullopt;
    return "la tabla de " + std::to_string(filas) + " filas y " + std::to_string(columnas) + " columnas tendría " +
           std::to_string(celdas) + " celdas, casi todas vacías: demasiadas para " + std::string(entrada) + " de " +
           std::to_string(bytes_entrada / 1024 + 1) + " KB";
}

std::optional<std::string> tabla_demasiado_grande(std::size_t filas, std::size_t columnas,
                                                  std::size_t celdas_presentes, std::size_t bytes_texto,
                                                  std::size_t bytes_archivo, std::size_t memoria) {
    const std::size_t por_fila = std::max<std::size_t>(bytes_por_fila(columnas), 1);
    const std::size_t necesarios =
        filas > (SIZE_MAX - bytes_texto) / por_fila ? SIZE_MAX : filas * por_fila + bytes_texto;
    if (necesarios > memoria)
        return "la tabla de " + std::to_string(filas) + " filas y " + std::to_string(columnas) +
               " columnas necesitaría unos " + megabytes(necesarios) + " MB de memoria y solo hay " +
               megabytes(memoria) + " MB disponibles";
    return demasiadas_celdas_vacias(filas, columnas, celdas_presentes, bytes_archivo);
}

std::size_t memoria_disponible() {
    std::size_t disponible = SIZE_MAX;
#ifdef __linux__
    {
        std::ifstream f("/proc/meminfo");
        std::string clave;
        std::size_t valor = 0;
        std::string unidad;
        // Swap is not counted: a table that only fits there is paged in and out at every
        // walk over it, so the program crawls long before its loader would fail.
        while (f >> clave >> valor >> unidad) {
            if (clave == "MemAvailable:") {
                disponible = valor * 1024;
                break;
            }
        }
    }
    {
        // The control group (v2) and its ancestors may cap the process below the machine.
        std::ifstream f("/proc/self/cgroup");
        std::string linea;
        while (std::getline(f, linea)) {
            if (!linea.starts_with("0::")) continue;
            std::filesystem::path grupo = linea.substr(3);
            for (;;) {
                const std::string base = "/sys/fs/cgroup" + grupo.string();
                auto maximo = numero_en_archivo(base + "/memory.max");
                auto actual = numero_en_archivo(base + "/memory.current");
                if (maximo && actual) disponible = std::min(disponible, *maximo > *actual ? *maximo - *actual : 0);
                if (grupo == grupo.root_path() || grupo.empty()) break;
                grupo = grupo.parent_path();
            }
        }
    }
    struct rlimit limite {};
    if (::getrlimit(RLIMIT_AS, &limite) == 0 && limite.rlim_cur != RLIM_INFINITY) {
        std::ifstream f("/proc/self/statm");
        std::size_t paginas = 0;
        if (f >> paginas) {
            const std::size_t usado = paginas * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
            const auto tope = static_cast<std::size_t>(limite.rlim_cur);
            disponible = std::min(disponible, tope > usado ? tope - usado : 0);
        }
    }
#endif
    return disponible;
}

}  // namespace tabro
