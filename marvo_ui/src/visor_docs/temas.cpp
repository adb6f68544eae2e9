// Help topics: the word a program passes with --tema, turned into one document of the
// library through the suite's table of topics, else a search of ids, titles and
// descriptions.
#include "marvo_ui/visor_docs.hpp"

#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

namespace marvo {

namespace {

struct Tema {
    std::string_view palabra;
    std::string_view destino;  // a manual's file stem or a guide's id
};

// The words are in lower case because they are compared whole with a lowered topic; one with a
// capital would never match. The targets keep the case of the ids and file names they are searched
// in.
constexpr Tema kTemas[] = {
    {"ocr", "06_Manual_Velto_Ferzo_y_OCR"},
    {"sql", "07_Manual_Velto_Sulko"},
    {"marvo", "05_Manual_Velto_Marvo_y_Plantillas"},
    {"ruta", "guia_pareto_y_rutas"},
    {"tabro", "02_Manual_Velto_Tabro"},
    {"rivel", "03_Manual_Velto_Rivel_Vanta_y_Dossa"},
    {"ferzo", "06_Manual_Velto_Ferzo_y_OCR"},
    {"cotra", "08_Manual_Velto_Planca_y_Cotra"},
    {"rutas", "guia_pareto_y_rutas"},
    {"vanta", "guia_pareto_y_rutas"},
    {"sulko", "07_Manual_Velto_Sulko"},
    {"planca", "08_Manual_Velto_Planca_y_Cotra"},
    {"pareto", "guia_pareto_y_rutas"},
    {"margen", "guia_margen_y_baja_rotacion"},
    {"dossa", "03_Manual_Velto_Rivel_Vanta_y_Dossa"},
    {"inicio", "01_Manual_General_e_Inicio_Rapido"},
    {"general", "01_Manual_General_e_Inicio_Rapido"},
    {"rotacion", "guia_margen_y_baja_rotacion"},
    {"plantillas", "05_Manual_Velto_Marvo_y_Plantillas"},
    {"baja_rotacion", "guia_margen_y_baja_rotacion"},
};

bool contiene(std::string_view texto, std::string_view parte) { return texto.find(parte) != std::string_view::npos; }

}  // namespace

// Tries the table for an exact word, then looks for the topic as a part of ids, titles and
// descriptions. In both steps the first document in library order wins.
std::optional<std::size_t> buscar_documento_por_tema(const std::vector<DocumentoAyuda>& biblioteca,
                                                     std::string_view tema) {
    const std::string buscado = tabro::a_minusculas(tabro::recortar(tema));
    // A blank topic has to stop here: every text contains the empty one, so the search below would
    // pick the first document.
    if (biblioteca.empty() || buscado.empty()) return std::nullopt;

    for (const Tema& t : kTemas) {
        if (t.palabra != buscado) continue;
        // The target may sit in the id or in the path, so a manual is found by its file name even
        // when its id does not hold it.
        for (std::size_t i = 0; i < biblioteca.size(); ++i)
            if (contiene(biblioteca[i].id, t.destino) || contiene(tabro::ruta_como_texto(biblioteca[i].ruta), t.destino))
                return i;
        // No later row is tried, but the search below still is, for a library that lacks the
        // table's document.
        break;
    }

    for (std::size_t i = 0; i < biblioteca.size(); ++i) {
        const DocumentoAyuda& d = biblioteca[i];
        if (contiene(tabro::a_minusculas(d.id), buscado) || contiene(tabro::a_minusculas(d.titulo), buscado) ||
            contiene(tabro::a_minusculas(d.descripcion), buscado))
            return i;
    }
    return std::nullopt;
}

}  // namespace marvo
