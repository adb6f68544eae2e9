// Dispatch of the built-in functions: the name finds the family entry, the argument
// count is checked against its arity, and the entry computes the result.
#include "tabro_engine/funciones.hpp"
#include "tabro_engine/funciones_argumentos.hpp"

#include <string>

namespace tabro {

namespace {

using Indice = integradas::IndiceNombres<const FuncionIntegrada*>;

Indice construir_indice() {
    Indice indice;
    for (auto familia : {funciones_numeros(), funciones_logica(), funciones_finanzas(), funciones_texto(),
                         funciones_fechas()})
        for (const auto& f : familia)
            for (std::string_view nombre : f.nombres)
                if (!nombre.empty()) indice.agregar(nombre, &f);
    return indice;
}

}  // namespace

const FuncionIntegrada* buscar_funcion_incorporada(std::string_view nombre) {
    static const Indice indice = construir_indice();
    const auto* f = indice.buscar(nombre);
    return f ? *f : nullptr;
}

ResultadoFormula aplicar_funcion_incorporada(std::string_view nombre, ArgumentosFuncion argumentos) {
    const FuncionIntegrada* f = buscar_funcion_incorporada(nombre);
    if (!f) return std::unexpected(ErrorFormula::funcion_desconocida(std::string(nombre)));
    if (argumentos.size() < f->minimo || argumentos.size() > f->maximo)
        return std::unexpected(ErrorFormula::argumentos_invalidos(std::string(f->mensaje_aridad)));
    return f->implementacion(argumentos);
}

}  // namespace tabro
