// The data macros of a text expanded piece by piece, for the renderer: a line at a time into
// a buffer of its own, or a text the caller owns in place, so a document is never copied whole
// to expand it. Profiles and formula values are worked out once for all the pieces.
#pragma once

#include "velto_dossa_core/latex.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace dossa::detalle {

class Expansor;

class MacrosDatos {
public:
    MacrosDatos(const PlantillaVdss& plantilla, const TablaDatos& tabla, const tabro::TablasEnlazadas& enlaces,
                double completitud, CalculosTabla& calculos);
    ~MacrosDatos();
    MacrosDatos(const MacrosDatos&) = delete;
    MacrosDatos& operator=(const MacrosDatos&) = delete;

    enum class Linea : std::uint8_t {
        SinCambios,    // nothing to expand: the line stands as it is
        Expandida,     // the line expanded is in `salida`
        GrupoAbierto,  // a macro's group runs past the line: expand the text from here as a whole
    };
    // One line (no line break) as it comes out of expandir_macros_datos over a whole text
    // whenever every macro group in it closes within it.
    Linea expandir_linea(std::string_view linea, std::string& salida);
    // `texto` becomes expandir_macros_datos(texto, ...), in its own buffer.
    void expandir_en_sitio(std::string& texto);

private:
    std::unique_ptr<Expansor> expansor_;
};

}  // namespace dossa::detalle
