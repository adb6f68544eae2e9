// Test helper: fields and form documents built in one line.
#pragma once

#include "velto_planca_core/modelo.hpp"

#include <string>
#include <utility>
#include <vector>

namespace prueba {

// A new field of the kind over the column, with id "id_<column>" and the column as its label.
inline planca::CampoFormulario campo(std::string columna, planca::TipoCampo tipo = planca::TipoCampo::TextoCorto) {
    planca::CampoFormulario c = planca::CampoFormulario::por_defecto();
    c.id = "id_" + columna;
    c.etiqueta = columna;
    c.columna_destino = std::move(columna);
    c.tipo = tipo;
    return c;
}

// A new document from a template of these fields.
inline planca::ProyectoVplc documento_de(std::vector<planca::CampoFormulario> campos, std::string nombre = "F") {
    planca::PlantillaFormulario p;
    p.nombre = std::move(nombre);
    p.campos = std::move(campos);
    return planca::ProyectoVplc::desde_plantilla(std::move(p));
}

}  // namespace prueba
