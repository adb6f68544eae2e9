// Velto-TeX, the LaTeX-style markup of free blocks and of code-mode documents:
// - inline text: styled runs, symbols, formulas in Unicode, plain-text simplification, the
//   brace and bracket readers, and the way back into LaTeX;
// - data macros ("\var", "\fx", "\sum", ...) and the data tables "\table" and "\groupby";
// - the renderer of a whole text into a flat list of elements;
// - the text built from a template's visual blocks, with live data macros in place of
//   computed values, so the text stays current over another table.
// Everything here is a pure function of its arguments and never fails: what it does not
// recognise stays visible as text.
#pragma once

#include "velto_dossa_core/modelo.hpp"

#include "tabro_core/perfil.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

namespace tabro {
struct TablasEnlazadas;
}

namespace dossa {

// ---- inline text -------------------------------------------------------------------------

// The style of one run; `color` is set only for Color: "#" and six hex digits as written,
// or a colour word of ASCII letters.
struct EstiloFragmento {
    enum class Tipo : std::uint8_t {
        Normal,
        Negrita,
        Cursiva,
        Subrayado,
        Monoespaciado,
        Color,
        Grande,
        Pequena,
        Matematica,
    };
    Tipo tipo = Tipo::Normal;
    std::string color;

    static EstiloFragmento de(Tipo t) { return {t, {}}; }
    static EstiloFragmento con_color(std::string c) { return {Tipo::Color, std::move(c)}; }
    friend bool operator==(const EstiloFragmento&, const EstiloFragmento&) = default;
};

// One run of inline text; `texto` may hold "\n". A Matematica run holds its formula
// already in Unicode, and in `fuente` as it was written, for LaTeX; `exhibida` when it was
// written "$$ ... $$" inside a line, a formula LaTeX displays.
struct FragmentoTexto {
    std::string texto;
    EstiloFragmento estilo;
    std::string fuente{};  // left out where there is none
    bool exhibida = false;
    friend bool operator==(const FragmentoTexto&, const FragmentoTexto&) = default;
};

struct GrupoLeido {
    std::string texto;    // the group's text, "\{" and "\}" read as braces
    std::size_t fin = 0;  // just after the closing character
    friend bool operator==(const GrupoLeido&, const GrupoLeido&) = default;
};

// The brace group that starts at `pos` ("{" there), nesting counted; none when it does not
// close. The bracket reader has no escapes.
std::optional<GrupoLeido> leer_vudiv_llaves(std::string_view texto, std::size_t pos);
std::optional<GrupoLeido> leer_vudiv_corchetes(std::string_view texto, std::size_t pos);

std::vector<FragmentoTexto> texto_a_fragmentos(std::string_view texto);
std::string latex_a_texto_plano(std::string_view texto);
std::string matematica_a_unicode(std::string_view formula);

// ---- the way back into LaTeX -----------------------------------------------------------

// Plain text escaped for LaTeX, composed to NFC first. Letters the T1 fonts lack go through
// the commands of preambulo_escrituras_latex: runs of Greek and of Cyrillic in the fonts of
// their own encodings, any other character (CJK, a control character, a byte that is not
// UTF-8) as a visible box. Unicode blanks become TeX spaces of their width; form feeds and
// the Unicode line separators, line ends; and no line is left empty (a paragraph's end,
// which a heading or a table cell does not take).
std::string escapar_latex(std::string_view texto);
std::string fragmentos_a_latex(std::span<const FragmentoTexto> fragmentos);
// The preamble lines that define those commands: each script set when the machine has its
// fonts, a box otherwise, so the document compiles with the base packages alone.
std::string_view preambulo_escrituras_latex();
// A formula's source as written, ready for LaTeX math mode, when it is made only of what
// math mode takes: commands of a fixed list (others print as their names, "\input" as the
// text "\input"), balanced braces, "\left" paired with "\right", scripts and arguments
// present, and "&" and "\\" only when `alineada` (a display formula whose lines align). A
// bare "%", "#" or "$" (from a data value) is escaped, an argument that is not a group
// gets braces, characters outside ASCII their commands or a text box. None otherwise.
std::optional<std::string> fuente_matematica_latex(std::string_view fuente, bool alineada);
// A formula that has only its Unicode text, for LaTeX math mode: symbols back to their
// commands, other characters in a text box, what would end the formula early escaped;
// the whole text in a text box when it still is not one math mode takes.
std::string formula_unicode_a_latex(std::string_view formula);
// Verbatim code: a verbatim block, or, when the text holds letters the T1 fonts lack or
// its own "\end{verbatim}", typewriter lines with every character escaped.
std::string codigo_a_latex(std::string_view texto);

// A colour written in the markup, trimmed, as runs may carry it: "#" and six hex digits
// ("#abc" becomes "#aabbcc"), or a word of ASCII letters; anything else gives none, since
// the colour reaches HTML style attributes and LaTeX unescaped.
std::optional<std::string> color_de_marcado(std::string_view texto);

// ---- elements ----------------------------------------------------------------------------

namespace elemento {

struct Titulo {
    std::string texto;
    std::uint8_t nivel = 1;  // 1 to 3
    friend bool operator==(const Titulo&, const Titulo&) = default;
};
struct Parrafo {
    std::vector<FragmentoTexto> fragmentos;
    friend bool operator==(const Parrafo&, const Parrafo&) = default;
};
struct Lista {
    std::vector<std::vector<FragmentoTexto>> items;
    bool ordenada = false;
    friend bool operator==(const Lista&, const Lista&) = default;
};
struct Cita {
    std::vector<FragmentoTexto> fragmentos;
    friend bool operator==(const Cita&, const Cita&) = default;
};
struct Destacado {
    std::string titulo;
    std::string contenido;
    NivelDestacado nivel = NivelDestacado::Info;
    friend bool operator==(const Destacado&, const Destacado&) = default;
};
// Rows may be of different lengths; nothing pads them.
struct Tabla {
    std::vector<std::string> encabezados;
    std::vector<std::vector<std::string>> filas;
    friend bool operator==(const Tabla&, const Tabla&) = default;
};
// `texto` in Unicode; `fuente` as it was written, for LaTeX.
struct Ecuacion {
    std::string texto;
    std::string fuente{};  // left out where there is none
    friend bool operator==(const Ecuacion&, const Ecuacion&) = default;
};
struct Codigo {
    std::string texto;
    friend bool operator==(const Codigo&, const Codigo&) = default;
};
struct Firmas {
    std::vector<FirmanteReporte> firmantes;
    friend bool operator==(const Firmas&, const Firmas&) = default;
};
struct Centrado {
    std::vector<FragmentoTexto> fragmentos;
    friend bool operator==(const Centrado&, const Centrado&) = default;
};
struct Regla {
    friend bool operator==(const Regla&, const Regla&) = default;
};
struct SaltoPagina {
    friend bool operator==(const SaltoPagina&, const SaltoPagina&) = default;
};

}  // namespace elemento

struct ElementoLatex {
    using Titulo = elemento::Titulo;
    using Parrafo = elemento::Parrafo;
    using Lista = elemento::Lista;
    using Cita = elemento::Cita;
    using Destacado = elemento::Destacado;
    using Tabla = elemento::Tabla;
    using Ecuacion = elemento::Ecuacion;
    using Codigo = elemento::Codigo;
    using Firmas = elemento::Firmas;
    using Centrado = elemento::Centrado;
    using Regla = elemento::Regla;
    using SaltoPagina = elemento::SaltoPagina;

    // Writers dispatch on the variant; the order is fixed.
    using Variante = std::variant<Titulo, Parrafo, Lista, Cita, Destacado, Tabla, Ecuacion, Codigo, Firmas,
                                  Centrado, Regla, SaltoPagina>;
    Variante variante;

    friend bool operator==(const ElementoLatex&, const ElementoLatex&) = default;
};

// ---- data macros and data tables ----------------------------------------------------------

// Where the data macros and data tables take column profiles and groupings from. Without
// one they are worked out for each text; the compiler hands in one that remembers them
// between compilations over the same cells.
class CalculosTabla {
public:
    virtual ~CalculosTabla() = default;
    virtual const std::optional<tabro::PerfilColumna>& perfil(std::size_t columna) = 0;
    virtual const std::optional<tabro::ResultadoCruce>& cruce(std::size_t columna, std::optional<std::size_t> valor,
                                                              tabro::AgregacionCruceTabla agregacion) = 0;
};

// Profiles and groupings of one table's cells, each worked out the first time it is asked
// for and kept while this lives.
class CalculosLocales final : public CalculosTabla {
public:
    explicit CalculosLocales(const TablaDatos& tabla) : tabla_(&tabla) {}
    // Reads from now on through `tabla`, a table holding the very same cells.
    void leer_de(const TablaDatos& tabla) noexcept { tabla_ = &tabla; }

    const std::optional<tabro::PerfilColumna>& perfil(std::size_t columna) override;
    const std::optional<tabro::ResultadoCruce>& cruce(std::size_t columna, std::optional<std::size_t> valor,
                                                      tabro::AgregacionCruceTabla agregacion) override;
    // Profiles and groupings worked out so far.
    std::size_t calculos() const noexcept { return perfiles_.size() + cruces_.size(); }

private:
    const TablaDatos* tabla_;
    std::map<std::size_t, std::optional<tabro::PerfilColumna>> perfiles_;
    std::map<std::tuple<std::size_t, std::optional<std::size_t>, tabro::AgregacionCruceTabla>,
             std::optional<tabro::ResultadoCruce>>
        cruces_;
};

// Every "\var", "\fx", "\sum", "\avg", "\min", "\max" and "\count" replaced by its value;
// values are not scanned again.
std::string expandir_macros_datos(std::string_view texto, const PlantillaVdss& plantilla, const TablaDatos& tabla,
                                  const tabro::TablasEnlazadas& enlaces, double completitud,
                                  CalculosTabla* calculos = nullptr);
// The argument of "\table[N]" and "\groupby{..}[N]": an optional "+" and decimal digits
// that fit in 64 bits; none for anything else (the caller then uses its default).
std::optional<std::uint64_t> leer_natural_argumento(std::string_view texto);
// A trimmed line that starts with "\table": always a Tabla.
ElementoLatex comando_table(std::string_view linea, const TablaDatos& tabla);
// A trimmed line that starts with "\groupby": a Tabla, a warning Destacado, or none when its
// brace groups are malformed (the line is then ordinary text).
std::optional<ElementoLatex> comando_groupby(std::string_view linea, const TablaDatos& tabla,
                                             CalculosTabla* calculos = nullptr);

// ---- the renderer --------------------------------------------------------------------------

// The whole markup text as elements in source order: comments removed, data macros
// expanded, then lines read into elements.
std::vector<ElementoLatex> renderizar_codigo_latex(std::string_view codigo, const PlantillaVdss& plantilla,
                                                   const TablaDatos& tabla, const tabro::TablasEnlazadas& enlaces,
                                                   double completitud, CalculosTabla* calculos = nullptr);

// The steps of the renderer, each on its own.
std::optional<std::string> leer_titulo_seccion(std::string_view linea, std::string_view comando);
struct InicioEntorno {
    std::string nombre;
    std::string opciones;
    friend bool operator==(const InicioEntorno&, const InicioEntorno&) = default;
};
std::optional<InicioEntorno> leer_inicio_entorno(std::string_view linea);
std::vector<std::vector<FragmentoTexto>> leer_items_lista(std::string_view cuerpo);
std::optional<ElementoLatex::Tabla> leer_tabla_latex(std::string_view cuerpo);
struct OpcionesDestacado {
    std::string titulo;
    NivelDestacado nivel = NivelDestacado::Info;
    friend bool operator==(const OpcionesDestacado&, const OpcionesDestacado&) = default;
};
OpcionesDestacado leer_opciones_destacado(std::string_view opciones);
NivelDestacado nivel_destacado_desde_texto(std::string_view palabra);
std::vector<FirmanteReporte> leer_firmas(std::string_view cuerpo);

// ---- the text built from blocks -------------------------------------------------------------

// The document for the visible blocks in order; of the table only its column count counts.
std::string generar_codigo_latex_desde_bloques(const PlantillaVdss& plantilla, const TablaDatos& tabla);

}  // namespace dossa
