// ErrorFormula: the one error type of the formula engine, and the text it shows.
#pragma once

#include "tabro_core/tabla.hpp"

#include <cstdint>
#include <expected>
#include <string>

namespace tabro {

struct ErrorFormula {
    enum class Tipo : std::uint8_t {
        Sintaxis,
        ColumnaNoEncontrada,
        FuncionDesconocida,
        ArgumentosInvalidos,
        DivisionPorCero,
        Tabla,
        JsonReceta,
        IoReceta,
        ReferenciaCircular,
    };

    Tipo tipo = Tipo::Sintaxis;
    // Payload of every variant but DivisionPorCero and Tabla: the message, the column
    // name, the function name, the JSON reader's or the file system's error text, the
    // chain of columns that leads back to where it started.
    std::string texto;
    ErrorTabla tabla;  // only for Tabla

    static ErrorFormula sintaxis(std::string mensaje) { return {Tipo::Sintaxis, std::move(mensaje), {}}; }
    static ErrorFormula columna_no_encontrada(std::string nombre) {
        return {Tipo::ColumnaNoEncontrada, std::move(nombre), {}};
    }
    static ErrorFormula funcion_desconocida(std::string nombre) {
        return {Tipo::FuncionDesconocida, std::move(nombre), {}};
    }
    static ErrorFormula argumentos_invalidos(std::string mensaje) {
        return {Tipo::ArgumentosInvalidos, std::move(mensaje), {}};
    }
    static ErrorFormula division_por_cero() { return {Tipo::DivisionPorCero, {}, {}}; }
    static ErrorFormula de_tabla(ErrorTabla error) { return {Tipo::Tabla, {}, std::move(error)}; }
    static ErrorFormula json_receta(std::string error) { return {Tipo::JsonReceta, std::move(error), {}}; }
    static ErrorFormula io_receta(std::string error) { return {Tipo::IoReceta, std::move(error), {}}; }
    static ErrorFormula referencia_circular(std::string cadena) {
        return {Tipo::ReferenciaCircular, std::move(cadena), {}};
    }

    // The text the user sees.
    std::string mensaje() const;

    friend bool operator==(const ErrorFormula&, const ErrorFormula&) = default;
};

// Every evaluation gives a cell value or an error.
using ResultadoFormula = std::expected<ValorCelda, ErrorFormula>;

}  // namespace tabro
