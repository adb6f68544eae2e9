// Display texts of the formula engine's errors.
#include "tabro_engine/errores.hpp"

namespace tabro {

// Builds the Spanish display text of a formula error from its kind, mostly a fixed prefix followed
// by the detail held in texto.
std::string ErrorFormula::mensaje() const {
    switch (tipo) {
        case Tipo::Sintaxis: return "Error de sintaxis en fórmula: " + texto;
        // The brackets are added here, so a texto of Precio reads '[Precio]'.
        case Tipo::ColumnaNoEncontrada: return "Columna no encontrada: '[" + texto + "]'";
        case Tipo::FuncionDesconocida: return "Función desconocida: '" + texto + "'";
        case Tipo::ArgumentosInvalidos: return "Argumentos inválidos: " + texto;
        case Tipo::DivisionPorCero: return "División por cero en fórmula";
        // A table error words itself; texto is not used.
        case Tipo::Tabla: return tabla.mensaje();
        case Tipo::JsonReceta: return "Error al procesar JSON de receta: " + texto;
        case Tipo::IoReceta: return "Error de entrada/salida en receta: " + texto;
        case Tipo::ReferenciaCircular: return "Referencia circular en fórmula: " + texto;
    }
    // Reached only if tipo holds none of the values above; the result is then an empty string.
    return {};
}

}  // namespace tabro
