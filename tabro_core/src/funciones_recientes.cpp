// The recent-function list. Names are kept in upper case with full Unicode mapping, which
// links the Unicode library: apart from the quick actions, which every configuration reads.
#include "tabro_core/acciones_rapidas.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>

namespace tabro {

void registrar_funcion_reciente(std::vector<std::string>& funciones, std::string_view nombre) {
    std::string clave = a_mayusculas(recortar(nombre));
    if (clave.empty()) return;
    std::erase(funciones, clave);
    funciones.insert(funciones.begin(), std::move(clave));
    if (funciones.size() > kMaxFuncionesRecientes) funciones.resize(kMaxFuncionesRecientes);
}

}  // namespace tabro
