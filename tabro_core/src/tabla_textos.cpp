// TablaDatos: text transformations of a column (trimming blanks, case, filling empty cells)
// and find and replace, with the text helpers they share.
#include "tabro_core/tabla.hpp"

#include "tabro_core/texto.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabro {

namespace {

// Rewrites the text of cells, either in one column by a chosen transformation or by find and
// replace in one or all columns. Both methods widen short rows first, take each cell's text, build
// the new text with the helpers here and parse it again under the column's type, so a changed text
// may become a number. A cell is written and counted just when its new value differs from the old.
// Characters are stepped through with siguiente_codigo, so no multi-byte character is cut.
std::vector<std::string_view> palabras(std::string_view texto) {
    std::vector<std::string_view> r;
    std::size_t pos = 0, inicio = 0;
    bool en_palabra = false;
    while (pos < texto.size()) {
        std::size_t antes = pos;
        bool blanco = es_espacio_blanco(siguiente_codigo(texto, pos));
        if (blanco && en_palabra) {
            r.push_back(texto.substr(inicio, antes - inicio));
            en_palabra = false;
        } else if (!blanco && !en_palabra) {
            inicio = antes;
            en_palabra = true;
        }
    }
    if (en_palabra) r.push_back(texto.substr(inicio));
    return r;
}

// Joins with single spaces, which together with palabras collapses inner runs of blanks as well as
// trimming the ends.
std::string unir(const std::vector<std::string>& partes) {
    std::string r;
    for (std::size_t i = 0; i < partes.size(); ++i) {
        if (i > 0) r.push_back(' ');
        r += partes[i];
    }
    return r;
}

std::string transformar(std::string_view t, TransformacionTexto::Tipo tipo) {
    using T = TransformacionTexto::Tipo;
    switch (tipo) {
        // "  a   b " becomes "a b"; a text of blanks alone becomes empty.
        case T::RecortarEspacios: {
            std::vector<std::string> partes;
            for (auto p : palabras(t)) partes.emplace_back(p);
            return unir(partes);
        }
        case T::Mayusculas: return a_mayusculas(t);
        case T::Minusculas: return a_minusculas(t);
        case T::Titulo: {
            std::vector<std::string> partes;
            for (auto p : palabras(t)) {
                std::size_t primero = 0;
                // Moves primero past the first character, which may take several bytes, so "éxito
                // ROJO" splits after "é" and becomes "Éxito Rojo".
                siguiente_codigo(p, primero);
                partes.push_back(a_mayusculas(p.substr(0, primero)) + a_minusculas(p.substr(primero)));
            }
            return unir(partes);
        }
        // transformar_texto_columna puts in the filler itself and does not come here for this
        // type.
        case T::RellenarVacios: return std::string(t);
    }
    return std::string(t);
}

// buscar must not be empty: it would match at pos without advancing and the loop would never end.
// buscar_y_reemplazar turns an empty search away.
std::string reemplazar_todas(std::string_view t, std::string_view buscar, std::string_view reemplazo) {
    std::string r;
    std::size_t pos = 0;
    while (true) {
        std::size_t h = t.find(buscar, pos);
        if (h == std::string_view::npos) break;
        r.append(t.substr(pos, h - pos));
        r.append(reemplazo);
        // Continues after the match in the original text, so the replacement is not searched
        // again: "aa" to "b" turns "aaa" into "ba".
        pos = h + buscar.size();
    }
    r.append(t.substr(pos));
    return r;
}

// Case-insensitive replacement by windows of characters; none when no window matched.
std::optional<std::string> reemplazar_sin_caso(std::string_view t, std::string_view aguja_minus,
                                               std::size_t caracteres_aguja, std::string_view reemplazo) {
    // Byte offset at which each character starts, so windows can be counted in characters and cut
    // in bytes.
    std::vector<std::size_t> inicios;
    for (std::size_t pos = 0; pos < t.size();) {
        inicios.push_back(pos);
        siguiente_codigo(t, pos);
    }
    const std::size_t n = inicios.size();
    if (n < caracteres_aguja) return std::nullopt;
    // The end of the text closes the last window and the last character, both of which read one
    // entry further.
    inicios.push_back(t.size());
    std::string r;
    bool alguno = false;
    std::size_t i = 0;
    while (i < n) {
        if (i + caracteres_aguja <= n) {
            // For "Año AÑO" and a needle of 3 characters the first window is bytes 0 to 3, "Año";
            // on a match i jumps to 3, the space.
            std::string_view ventana = t.substr(inicios[i], inicios[i + caracteres_aguja] - inicios[i]);
            if (a_minusculas(ventana) == aguja_minus) {
                r.append(reemplazo);
                alguno = true;
                i += caracteres_aguja;
                continue;
            }
        }
        // No match starts here, so one character is copied in its original case and the window
        // moves on by one.
        r.append(t.substr(inicios[i], inicios[i + 1] - inicios[i]));
        ++i;
    }
    if (!alguno) return std::nullopt;
    return r;
}

}  // namespace

std::size_t TablaDatos::transformar_texto_columna(std::size_t columna, const TransformacionTexto& t) {
    if (columna >= columnas()) return 0;
    const TipoColumna tipo = tipo_columna(columna);
    const bool rellenar = t.tipo == TransformacionTexto::Tipo::RellenarVacios;
    std::size_t n = 0;
    filas.ensanchar(columnas());
    for (std::size_t i = 0; i < filas.size(); ++i) {
        const ValorCelda& viejo = filas[i][columna];
        // Filling works on empty cells alone, the other transformations on filled ones alone.
        if (viejo.es_vacia() != rellenar) continue;
        std::string nuevo_texto = rellenar ? t.relleno : transformar(viejo.a_texto(), t.tipo);
        ValorCelda nuevo = parsear_valor_celda(nuevo_texto, tipo);
        // Upper-casing a number, for example, usually gives the same value back; such cells are
        // neither written nor counted.
        if (nuevo == viejo) continue;
        filas.mut(i)[columna] = std::move(nuevo);
        ++n;
    }
    return n;
}

std::size_t TablaDatos::buscar_y_reemplazar(std::optional<std::size_t> columna, std::string_view buscar,
                                            std::string_view reemplazo, bool distinguir_mayusculas,
                                            bool celda_completa) {
    if (buscar.empty() || (columna && *columna >= columnas())) return 0;
    std::vector<TipoColumna> tipos(columnas());
    // Looked up once per column; a missing type counts as Automatico.
    for (std::size_t c = 0; c < tipos.size(); ++c) tipos[c] = tipo_columna(c);
    const std::size_t desde = columna ? *columna : 0;
    const std::size_t hasta = columna ? *columna + 1 : columnas();
    const std::string buscar_minus = a_minusculas(buscar);
    // Counted on the lowercased needle, because that is the text the windows are compared with.
    const std::size_t caracteres_buscar = contar_caracteres(buscar_minus);

    std::size_t n = 0;
    filas.ensanchar(columnas());
    for (std::size_t i = 0; i < filas.size(); ++i) {
        for (std::size_t c = desde; c < hasta; ++c) {
            const ValorCelda& viejo = filas[i][c];
            if (viejo.es_vacia()) continue;
            std::string t = viejo.a_texto();
            // Stays unset when nothing matched, which must be told apart from a match replaced by
            // an empty text.
            std::optional<std::string> nuevo_texto;
            if (celda_completa) {
                // Whole-cell comparison does not trim, so a cell " a" does not match "a".
                bool coincide = distinguir_mayusculas ? t == buscar : a_minusculas(t) == buscar_minus;
                if (coincide) nuevo_texto = std::string(reemplazo);
            } else if (distinguir_mayusculas) {
                if (t.find(buscar) != std::string::npos) nuevo_texto = reemplazar_todas(t, buscar, reemplazo);
            } else {
                nuevo_texto = reemplazar_sin_caso(t, buscar_minus, caracteres_buscar, reemplazo);
            }
            if (!nuevo_texto) continue;
            ValorCelda nuevo = parsear_valor_celda(*nuevo_texto, tipos[c]);
            if (nuevo == viejo) continue;
            filas.mut(i)[c] = std::move(nuevo);
            // Counts changed cells, not occurrences: three replacements in one cell add one.
            ++n;
        }
    }
    return n;
}

}  // namespace tabro
