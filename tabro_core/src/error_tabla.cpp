// The message of a table error, apart from the table itself: programs that only report
// errors do not link the table code.
#include "tabro_core/tabla.hpp"

#include <string>

namespace tabro {

std::string ErrorTabla::mensaje() const {
    switch (tipo) {
        case Tipo::Io: return "Error de entrada/salida: " + detalle;
        case Tipo::Csv: return "Error al procesar CSV: " + detalle;
        case Tipo::Json: return "Error al procesar JSON: " + detalle;
        case Tipo::Excel: return "Error al procesar archivo Excel: " + detalle;
        case Tipo::VersionIncompatible:
            return "Versión de formato incompatible: se encontró v" + std::to_string(version_encontrada) +
                   " y la máxima soportada es v" + std::to_string(version_maxima);
        case Tipo::OperacionInvalida: return "Operación inválida: " + detalle;
    }
    return detalle;
}

}  // namespace tabro
