// Small helpers that several of the forms window's files share.
#pragma once

#include "velto_planca_core/modelo.hpp"

#include "tabro_core/texto.hpp"

#include <string_view>

namespace planca_ui::detalle {

// A section title or an information note: a field that holds no value.
inline bool es_decorativo(planca::TipoCampo tipo) {
    return tipo == planca::TipoCampo::Seccion || tipo == planca::TipoCampo::NotaInformativa;
}

inline bool en_blanco(std::string_view texto) { return tabro::recortar(texto).empty(); }

}  // namespace planca_ui::detalle
