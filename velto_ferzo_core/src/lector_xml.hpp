// A small pull reader of XML, with the tolerance the connector asks for: end tags must match
// their start tags, but an end tag with nothing open is passed through (the caller ignores
// it), attributes that do not read are skipped, and only the five predefined entities and
// numeric character references are resolved: a document type declaration is skipped whole
// and none of its entities is ever expanded. The reader keeps no tree; the caller bounds the
// nesting it builds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ferzo::detalle {

class LectorXml {
public:
    enum class Evento : unsigned char {
        Inicio,  // <a ...>
        Vacio,   // <a .../>
        Fin,     // </a>
        Texto,   // character data, raw (resolve with resolver_referencias)
        CData,   // the content of a CDATA section
        FinDocumento,
        Error,
    };

    explicit LectorXml(std::string_view texto) noexcept : texto_(texto) {}
    // Reading from `desde`, where a tag starts (as posicion gave it).
    LectorXml(std::string_view texto, std::size_t desde) noexcept : texto_(texto), pos_(desde) {}

    Evento siguiente();
    // Name of the last tag; raw text of the last Texto or CData.
    std::string_view nombre() const noexcept { return nombre_; }
    std::string_view texto() const noexcept { return contenido_; }
    // The attributes of the last Inicio or Vacio: name and value with references resolved (the
    // raw value when they do not resolve). Attributes without a quoted value and repeated
    // names are skipped.
    void atributos(std::vector<std::pair<std::string, std::string>>& destino) const;
    // Whether the last Inicio or Vacio has an attribute that atributos would give.
    bool tiene_atributos() const;
    // Where the last event starts, and the description of an Error.
    std::size_t posicion() const noexcept { return inicio_; }
    const std::string& error() const noexcept { return error_; }

private:
    Evento fallar(std::size_t en, std::string descripcion);
    // Each attribute that reads, name and raw value, to `f` until it returns false.
    template <class F>
    void recorrer_atributos(F&& f) const;

    std::string_view texto_;
    std::size_t pos_ = 0;
    std::size_t inicio_ = 0;
    std::string_view nombre_;
    std::string_view contenido_;
    std::string_view crudo_atributos_;
    std::string error_;
};

// The predefined entities and numeric character references replaced; false (destino
// unspecified) when any other reference, or a malformed one, is found.
bool resolver_referencias(std::string_view crudo, std::string& destino);

// Blanks, tabs, CR and LF removed from both ends.
std::string_view recortar_xml(std::string_view s) noexcept;

}  // namespace ferzo::detalle
