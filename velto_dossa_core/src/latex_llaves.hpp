// The closing brace of every brace group of a text, found in one pass, so that reading
// many groups (or many groups that never close) costs no more than reading the text once.
// A brace right after a backslash is an escaped brace and opens or closes nothing, as the
// group reader has it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dossa::detalle {

// What the LaTeX readers' searches give when they find nothing.
inline constexpr std::size_t npos = std::string_view::npos;

// The first position from i on that is not a space.
inline std::size_t saltar_blancos(std::string_view t, std::size_t i) {
    while (i < t.size() && t[i] == ' ') ++i;
    return i;
}

class CierresLlaves {
public:
    static constexpr std::size_t npos = std::string_view::npos;

    explicit CierresLlaves(std::string_view texto);

    // Position of the "}" that closes the group opening at `pos`; npos when it does not
    // close or `pos` holds no "{".
    std::size_t cierre(std::size_t pos) const;
    // The group's text, escapes read as braces (as leer_vudiv_llaves gives it).
    std::string contenido(std::size_t apertura, std::size_t cierre) const;
    // How many escaped braces lie in [desde, hasta).
    std::size_t escapes_entre(std::size_t desde, std::size_t hasta) const;

private:
    struct Grupo {
        std::size_t apertura;
        std::size_t cierre;  // npos: never closes
    };
    std::string_view texto_;
    std::vector<Grupo> grupos_;         // by opening position
    std::vector<std::size_t> escapes_;  // positions of escaped braces, ascending
};

inline bool es_llave(char c) { return c == '{' || c == '}'; }

// The text between the braces at `apertura` and `cierre`, escapes read as braces.
std::string contenido_grupo(std::string_view texto, std::size_t apertura, std::size_t cierre);

// The "}" that closes the unescaped "{" at `pos`, read forward as the table would pair it
// (npos when it never closes), each character read counted in `trabajo`; kSinPresupuesto
// once `trabajo` passes `presupuesto`, and the caller then asks the table. For a few short
// groups in a long text, cheaper than the table of every group.
inline constexpr std::size_t kSinPresupuesto = std::string_view::npos - 1;
std::size_t cierre_por_delante(std::string_view texto, std::size_t pos, std::size_t& trabajo, std::size_t presupuesto);

// Every occurrence of `de` replaced by `por`, left to right, without scanning the
// replacement again.
std::string reemplazar_todo(std::string_view texto, std::string_view de, std::string_view por);

}  // namespace dossa::detalle
