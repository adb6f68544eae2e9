// The documentation library of the running control centre, from the base folders beside it.
#include "marvo_ui/plantillas.hpp"
#include "marvo_ui/visor_docs.hpp"

namespace marvo {

std::string cargar_changelog() { return cargar_changelog(carpetas_base_candidatas()); }

std::vector<DocumentoAyuda> cargar_biblioteca_documentos() {
    return cargar_biblioteca_documentos(carpetas_base_candidatas());
}

}  // namespace marvo
