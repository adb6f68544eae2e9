// Lookups into linked tables (BUSCARX, BUSCARV, INDICE, COINCIDIR, ...). Until they are
// written no call is a lookup, and every call goes on to the special forms and built-ins.
#include "tabro_engine/evaluador.hpp"

namespace tabro {

RespuestaLlamada evaluar_busqueda(std::string_view nombre, std::span<const ExpresionFormula> argumentos,
                                  const ContextoEvaluacion& contexto) {
    (void)nombre;
    (void)argumentos;
    (void)contexto;
    return std::nullopt;
}

}  // namespace tabro
