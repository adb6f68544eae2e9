// The Velto-TeX renderer: one markup text into a flat list of elements, in three passes
// (comments out, data macros in, lines read into elements). Forgiving by design: what it
// does not recognise stays as paragraph text.
#include "export_texto_comun.hpp"
#include "latex_llaves.hpp"
#include "latex_macros.hpp"

#include "velto_dossa_core/latex.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

namespace dossa {

namespace {

using detalle::npos;

// A "%" not right after a backslash, at `desde` or later.
std::size_t inicio_comentario(std::string_view l, std::size_t desde) {
    // Tests the character before each "%": in "5\% de 10 % nota" the first is passed over and the
    // second is where the comment starts. The `i == 0` test comes first because a "%" at the start
    // of the line has nothing before it to look at.
    for (std::size_t i = l.find('%', desde); i != npos; i = l.find('%', i + 1))
        if (i == 0 || l[i - 1] != '\\') return i;
    return npos;
}

// One line without its comment; inside a verbatim block comments do not count.
std::string_view sin_comentario(std::string_view l, bool& en_verbatim) {
    // The flag belongs to the caller and carries over from line to line, so the lines have to come
    // through here once each and in order.
    if (!en_verbatim) {
        if (l.find("\\begin{verbatim}") != npos) {
            en_verbatim = true;
            return l;
        }
        // When there is no comment the search gives npos, and `substr(0, npos)` keeps the whole
        // line.
        return l.substr(0, inicio_comentario(l, 0));
    }
    if (l.find("\\end{verbatim}") != npos) {
        // On the closing line comments count again, from its second character.
        en_verbatim = false;
        return l.substr(0, inicio_comentario(l, 1));
    }
    return l;
}

// A line ends before a "\r" that comes right before its line break.
std::string_view sin_retorno(std::string_view l) { return l.ends_with('\r') ? l.substr(0, l.size() - 1) : l; }

// The lines of a markup text with comments out and data macros in, as if the whole text had
// been stripped of comments, then expanded, then cut into lines; each line is good until the
// next is asked for. A line is read from the text itself, or from a buffer when its macros
// changed it (a value may hold line breaks). A macro group that runs past its line sends the
// rest of the text, stripped of comments, into one buffer expanded as a whole.
class FuenteLineas {
public:
    // Keeps a view of the text and a reference to the macros, so both must outlive this object.
    FuenteLineas(std::string_view codigo, detalle::MacrosDatos& macros) : codigo_(codigo), macros_(macros) {}

    // Hands out lines from one of two places: `buffer_` while it has any left, otherwise the next
    // line of `codigo_`. A call may rewrite `buffer_`, which is why a line handed out earlier
    // can't be used after it.
    std::optional<std::string_view> siguiente() {
        if (en_buffer_) {
            if (pos_buffer_ < buffer_.size()) {
                const detalle::LineaEn l = detalle::linea_en(buffer_, pos_buffer_);
                pos_buffer_ = l.siguiente;
                return l.texto;
            }
            // A used-up buffer means the end of the text only if it held all the rest of it. After
            // a single expanded line, reading goes back to `codigo_` at `pos_`.
            if (en_resto_) return std::nullopt;
            en_buffer_ = false;
        }
        if (pos_ >= codigo_.size()) return std::nullopt;
        const std::size_t inicio = pos_;
        const detalle::LineaEn linea = detalle::linea_en(codigo_, pos_);
        pos_ = linea.siguiente;
        const std::string_view l = sin_comentario(linea.texto, en_verbatim_);
        // Comments are already out here, so a macro inside a comment is never expanded. `buffer_`
        // is free to be overwritten, since this point is reached only once its lines have all been
        // handed out.
        switch (macros_.expandir_linea(l, buffer_)) {
            case detalle::MacrosDatos::Linea::SinCambios: return sin_retorno(l);
            // The line break makes the buffer non-empty even when the macros expand to nothing.
            // Without it such a line would vanish instead of being read as a blank line, and a
            // blank line ends a paragraph.
            case detalle::MacrosDatos::Linea::Expandida: buffer_ += '\n'; break;
            case detalle::MacrosDatos::Linea::GrupoAbierto:
                buffer_.clear();
                // Upper bound of the text before expansion: taking comments out only shortens it,
                // and the one extra byte is for a last line with no line break. "ab\ncd" read from
                // 0 needs 5 + 1 bytes, for "ab\ncd\n".
                buffer_.reserve(codigo_.size() - inicio + 1);
                buffer_ += l;
                buffer_ += '\n';
                // Uses up `codigo_` to its end, with the verbatim state still followed line by
                // line, so that the expansion sees the group and whatever closes it in one piece.
                while (pos_ < codigo_.size()) {
                    const detalle::LineaEn resto = detalle::linea_en(codigo_, pos_);
                    pos_ = resto.siguiente;
                    buffer_ += sin_comentario(resto.texto, en_verbatim_);
                    buffer_ += '\n';
                }
                macros_.expandir_en_sitio(buffer_);
                en_resto_ = true;
                break;
        }
        en_buffer_ = true;
        pos_buffer_ = 0;
        // Goes one level deep at most: `en_buffer_` is now set, so the call either returns the
        // first line of the buffer or, if the rest expanded to nothing, ends the text.
        return siguiente();
    }

private:
    std::string_view codigo_;
    detalle::MacrosDatos& macros_;
    // Start of the next line of `codigo_` still to be read.
    std::size_t pos_ = 0;
    bool en_verbatim_ = false;
    std::string buffer_;  // the current line expanded, or the rest of the text
    // Lines are being taken from `buffer_`, not from `codigo_`.
    bool en_buffer_ = false;
    // `buffer_` holds all that was left of the text. Never cleared once set: there is nothing to
    // go back to.
    bool en_resto_ = false;
    std::size_t pos_buffer_ = 0;
};

// Matched as prefixes, and a matching line is dropped whole. The brace in "\title{", "\author{"
// and "\date{" keeps those entries from matching longer commands that begin with the same letters.
constexpr std::string_view kPreambulo[] = {
    "\\documentclass", "\\usepackage",  "\\geometry",         "\\definecolor",   "\\title{",   "\\author{",
    "\\date{",         "\\pagestyle",   "\\maketitle",        "\\begin{document}", "\\end{document}",
    "\\tableofcontents",
};

bool es_blanco_ascii(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Leading Unicode white space.
std::string_view sin_blancos_iniciales(std::string_view t) {
    // `j` runs ahead by one code point, and `i` follows only if that was white space, so the first
    // other character stays in the result even when it takes several bytes.
    std::size_t i = 0;
    while (i < t.size()) {
        std::size_t j = i;
        if (!tabro::es_espacio_blanco(tabro::siguiente_codigo(t, j))) break;
        i = j;
    }
    return t.substr(i);
}

// Reads the lines of one text forward. A line is good only until the next is read, so what
// outlives it is copied: the paragraph, formula or environment text it belongs to.
struct Renderizador {
    // This struct is filled by position in renderizar_codigo_latex, so adding or reordering a
    // field means changing that list too.
    const TablaDatos& tabla;
    CalculosTabla* calculos;
    FuenteLineas& lineas;
    std::vector<ElementoLatex> elementos;
    std::string parrafo;  // the lines of the open paragraph, joined by spaces
    bool hay_parrafo = false;
    std::string unido;  // a formula's or an environment's text
    // Data tables by their line: the same command gives the same table within one text.
    std::map<std::string, std::optional<ElementoLatex>, std::less<>> tablas_de_datos;

    // Remembers failures as well: a command that gives no table is stored as nullopt and not
    // worked out again. The reference stays good when more tables are added, because a std::map
    // doesn't move its nodes.
    const std::optional<ElementoLatex>& tabla_de_datos(std::string_view linea) {
        auto it = tablas_de_datos.find(linea);
        if (it == tablas_de_datos.end()) {
            it = tablas_de_datos
                     .emplace(linea, linea.starts_with("\\table") ? std::optional(comando_table(linea, tabla))
                                                                   : comando_groupby(linea, tabla, calculos))
                     .first;
        }
        return it->second;
    }

    template <class E>
    void emitir(E e) {
        elementos.push_back(ElementoLatex{std::move(e)});
    }

    // Has to run before any other element is emitted, or the text gathered so far would land after
    // it. Does nothing when no paragraph is open, and a paragraph that yields no fragments emits
    // nothing.
    void cerrar_parrafo() {
        if (!hay_parrafo) return;
        hay_parrafo = false;
        auto fragmentos = texto_a_fragmentos(parrafo);
        parrafo.clear();
        if (!fragmentos.empty()) emitir(ElementoLatex::Parrafo{std::move(fragmentos)});
    }

    void anadir_a_parrafo(std::string_view l) {
        if (hay_parrafo) parrafo += ' ';
        parrafo += l;
        hay_parrafo = true;
    }

    // A display formula opened on `linea`, up to the line that closes it.
    void formula(std::string_view linea) {
        // The caller has checked that the line starts with "$$" or "\[", so there are at least two
        // characters to skip, and the opening alone decides which closing is looked for.
        const std::string_view cierre = linea.starts_with("$$") ? "$$" : "\\]";
        const std::string_view resto = linea.substr(2);
        // Closed on its own line: "$$x^2$$ fin" gives the formula "x^2", and what follows the
        // closing is dropped. A lone "$$" leaves nothing to search and goes on to the next lines.
        if (const std::size_t k = resto.find(cierre); k != npos) {
            const std::string_view f = tabro::recortar(resto.substr(0, k));
            emitir(ElementoLatex::Ecuacion{matematica_a_unicode(f), std::string(f)});
            return;
        }
        // Copied before the loop, since reading the next line may overwrite the buffer that
        // `linea` points into. Lines are then joined by spaces: "$$a", "+b $$" gives "a +b". If
        // the closing never comes, the formula takes the rest of the text.
        unido.assign(resto);
        while (const auto siguiente = lineas.siguiente()) {
            const std::string_view l = tabro::recortar(*siguiente);
            unido += ' ';
            if (const std::size_t k = l.find(cierre); k != npos) {
                unido += tabro::recortar(l.substr(0, k));
                break;
            }
            unido += l;
        }
        emitir(ElementoLatex::Ecuacion{matematica_a_unicode(unido), unido});
    }

    // An environment just opened: its body runs to its "\end" line.
    void entorno(const InicioEntorno& inicio) {
        // Compared with the start of each trimmed line, so an "\end" further along a line is body
        // text and does not close the environment.
        const std::string fin = "\\end{" + inicio.nombre + "}";
        unido.clear();
        bool primera = true;
        while (const auto siguiente = lineas.siguiente()) {
            if (tabro::recortar(*siguiente).starts_with(fin)) break;
            // Tests a flag and not `unido.empty()`, so that a blank first line keeps its line
            // break: "", "a" becomes "\na". Lines go in untrimmed because code blocks need their
            // indentation.
            if (!primera) unido += '\n';
            unido += *siguiente;
            primera = false;
        }
        // These views point into `unido`, which must not change until the element has been
        // emitted.
        const std::string_view cuerpo = unido;
        const std::string_view nombre = inicio.nombre;
        const std::string_view recortado = tabro::recortar(cuerpo);
        if (nombre == "itemize" || nombre == "enumerate") {
            auto items = leer_items_lista(cuerpo);
            if (!items.empty()) emitir(ElementoLatex::Lista{std::move(items), nombre == "enumerate"});
        } else if (nombre == "center") {
            emitir(ElementoLatex::Centrado{texto_a_fragmentos(recortado)});
        } else if (nombre == "quote" || nombre == "quotation") {
            emitir(ElementoLatex::Cita{texto_a_fragmentos(recortado)});
        } else if (nombre == "verbatim" || nombre == "lstlisting") {
            // Takes the body as it stands, not `recortado`: trimming would eat the indentation of
            // the first line.
            emitir(ElementoLatex::Codigo{std::string(cuerpo)});
        } else if (nombre == "equation" || nombre == "equation*" || nombre == "align" || nombre == "align*") {
            emitir(ElementoLatex::Ecuacion{matematica_a_unicode(recortado), std::string(recortado)});
        } else if (nombre == "tabular" || nombre == "table") {
            // A body without a single row holding "&" gives no table, and then nothing is emitted.
            if (auto t = leer_tabla_latex(cuerpo)) emitir(std::move(*t));
        } else if (nombre == "callout") {
            OpcionesDestacado o = leer_opciones_destacado(inicio.opciones);
            emitir(ElementoLatex::Destacado{std::move(o.titulo), latex_a_texto_plano(recortado), o.nivel});
        } else if (nombre == "signatures") {
            auto firmantes = leer_firmas(cuerpo);
            if (!firmantes.empty()) emitir(ElementoLatex::Firmas{std::move(firmantes)});
        } else {
            // An environment with an unknown name loses its "\begin" and "\end" lines, but its
            // contents stay as a paragraph.
            auto fragmentos = texto_a_fragmentos(recortado);
            if (!fragmentos.empty()) emitir(ElementoLatex::Parrafo{std::move(fragmentos)});
        }
    }

    void leer() {
        static constexpr std::array<std::string_view, 3> kTitulos = {"section", "subsection", "subsubsection"};
        while (const auto linea = lineas.siguiente()) {
            const std::string_view l = tabro::recortar(*linea);
            if (l.empty()) {
                cerrar_parrafo();
                continue;
            }
            // Must come before the table and environment tests below. "\begin{document}" would
            // otherwise open an environment that swallows the whole document as one paragraph, and
            // "\tableofcontents" also starts with "\table".
            if (std::any_of(std::begin(kPreambulo), std::end(kPreambulo),
                            [&](std::string_view p) { return l.starts_with(p); })) {
                cerrar_parrafo();
                continue;
            }
            bool hecho = false;
            // The command must follow the backslash directly, so "\subsection{X}" does not match
            // "section". It matches at n = 1 and gets level 2.
            for (std::size_t n = 0; n < kTitulos.size() && !hecho; ++n) {
                if (auto texto = leer_titulo_seccion(l, kTitulos[n])) {
                    cerrar_parrafo();
                    emitir(ElementoLatex::Titulo{std::move(*texto), static_cast<std::uint8_t>(n + 1)});
                    hecho = true;
                }
            }
            // The match was found inside the inner loop, where a `continue` would not have reached
            // the next line.
            if (hecho) continue;
            if (l == "\\line" || l == "\\hrule" || l == "\\hrulefill" || l.starts_with("\\rule{")) {
                cerrar_parrafo();
                emitir(ElementoLatex::Regla{});
                continue;
            }
            if (l == "\\newpage" || l == "\\pagebreak" || l == "\\clearpage") {
                cerrar_parrafo();
                emitir(ElementoLatex::SaltoPagina{});
                continue;
            }
            if (l.starts_with("\\table") || l.starts_with("\\groupby")) {
                // The paragraph is closed only once there is a table. A command that gives none
                // falls through the tests below and can join the open paragraph as text. The
                // element is copied because the stored one may serve the same command again.
                if (const auto& e = tabla_de_datos(l)) {
                    cerrar_parrafo();
                    elementos.push_back(*e);
                    continue;
                }
            }
            if (l.size() > 1 && (l.starts_with("$$") || l.starts_with("\\["))) {
                cerrar_parrafo();
                formula(l);
                continue;
            }
            if (auto inicio = leer_inicio_entorno(l)) {
                cerrar_parrafo();
                entorno(*inicio);
                continue;
            }
            anadir_a_parrafo(l);
        }
        // The text may end without a blank line, leaving the last paragraph still open.
        cerrar_parrafo();
    }
};

struct NivelPorPalabra {
    std::string_view palabra;
    NivelDestacado nivel;
};

// The word is trimmed and lower-cased before it is compared whole, so entries must be in lower
// case. Spellings with and without accent are separate entries because the comparison is byte by
// byte. Info has no entry: it is what an unlisted word gets.
constexpr NivelPorPalabra kNiveles[] = {
    {"ok", NivelDestacado::Exito},
    {"exito", NivelDestacado::Exito},
    {"éxito", NivelDestacado::Exito},
    {"logro", NivelDestacado::Exito},
    {"success", NivelDestacado::Exito},
    {"warn", NivelDestacado::Advertencia},
    {"warning", NivelDestacado::Advertencia},
    {"alerta", NivelDestacado::Advertencia},
    {"advertencia", NivelDestacado::Advertencia},
    {"error", NivelDestacado::Critico},
    {"danger", NivelDestacado::Critico},
    {"riesgo", NivelDestacado::Critico},
    {"critico", NivelDestacado::Critico},
    {"crítico", NivelDestacado::Critico},
    {"tip", NivelDestacado::Recomendacion},
    {"accion", NivelDestacado::Recomendacion},
    {"acción", NivelDestacado::Recomendacion},
    {"recomendacion", NivelDestacado::Recomendacion},
    {"recomendación", NivelDestacado::Recomendacion},
};

// In the order of NivelDestacado.
constexpr std::string_view kTitulosPorNivel[] = {"Nota Informativa", "Logro / Cumplimiento", "Advertencia / Atención",
                                                 "Riesgo / Crítico", "Recomendación"};

}  // namespace

std::optional<std::string> leer_titulo_seccion(std::string_view linea, std::string_view comando) {
    if (!linea.starts_with('\\') || !linea.substr(1).starts_with(comando)) return std::nullopt;
    // Steps over an optional "*" and blanks to reach the group. In "\section*{Uno}", `i` starts at
    // 8 on the star and moves to 9 on the brace.
    std::size_t i = 1 + comando.size();
    if (i < linea.size() && linea[i] == '*') ++i;
    while (i < linea.size() && es_blanco_ascii(linea[i])) ++i;
    const auto g = leer_vudiv_llaves(linea, i);
    if (!g) return std::nullopt;
    // Only the group's text makes the title; anything after it on the line is left out.
    return latex_a_texto_plano(g->texto);
}

std::optional<InicioEntorno> leer_inicio_entorno(std::string_view linea) {
    if (!linea.starts_with("\\begin")) return std::nullopt;
    // The length of "\begin".
    std::size_t i = 6;
    while (i < linea.size() && es_blanco_ascii(linea[i])) ++i;
    const auto g = leer_vudiv_llaves(linea, i);
    if (!g) return std::nullopt;
    // Both parts are copied because the line is gone once the body is read.
    // "\begin{callout}[Aviso]{warn}" gives the name "callout" and the options "[Aviso]{warn}".
    return InicioEntorno{std::string(tabro::recortar(g->texto)), std::string(tabro::recortar(linea.substr(g->fin)))};
}

std::vector<std::vector<FragmentoTexto>> leer_items_lista(std::string_view cuerpo) {
    std::vector<std::vector<FragmentoTexto>> items;
    std::string item;
    // Ends the item being gathered; one made only of blanks is dropped, so "\item" with no text
    // leaves no entry.
    const auto cerrar = [&] {
        if (!tabro::recortar(item).empty()) items.push_back(texto_a_fragmentos(item));
        item.clear();
    };
    for (const std::string_view linea : detalle::partir_lineas(cuerpo)) {
        const std::string_view l = tabro::recortar(linea);
        // Blank lines neither end an item nor add a space to it.
        if (l.empty()) continue;
        if (l.starts_with("\\item")) {
            cerrar();
            item = sin_blancos_iniciales(l.substr(5));
            continue;
        }
        // A line without "\item" continues the current one: "\item uno", "dos" gives "uno dos".
        // Text before the first "\item" becomes an item of its own.
        if (!item.empty()) item += ' ';
        item += l;
    }
    cerrar();
    return items;
}

std::optional<ElementoLatex::Tabla> leer_tabla_latex(std::string_view cuerpo) {
    std::string_view texto = tabro::recortar(cuerpo);
    // A group at the very start of the body is skipped so that it does not end up in the first
    // header cell.
    if (texto.starts_with('{')) {
        if (const auto g = leer_vudiv_llaves(texto, 0)) texto.remove_prefix(g->fin);
    }
    ElementoLatex::Tabla t;
    bool primera = true;
    std::size_t i = 0;
    for (;;) {
        const std::size_t j = texto.find("\\\\", i);
        std::string fila(texto.substr(i, j == npos ? npos : j - i));
        // A rule shares its piece with the row that follows it, as in "\hline 1 & 2", and has to
        // go before the first cell is read. Pieces with no backslash skip the four replacements.
        if (fila.find('\\') != npos) {
            for (const std::string_view regla : {"\\hline", "\\toprule", "\\midrule", "\\bottomrule"})
                fila = detalle::reemplazar_todo(fila, regla, "");
        }
        const std::string_view recortada = tabro::recortar(fila);
        // Only a piece with "&" counts as a row, which leaves out empty pieces and those that held
        // nothing but rules.
        if (recortada.find('&') != npos) {
            std::vector<std::string> celdas;
            // One cell more than there are separators: "a & b & c" has two "&" and three cells.
            celdas.reserve(static_cast<std::size_t>(std::count(recortada.begin(), recortada.end(), '&')) + 1);
            std::size_t a = 0;
            for (;;) {
                const std::size_t b = recortada.find('&', a);
                celdas.push_back(latex_a_texto_plano(tabro::recortar(recortada.substr(a, b == npos ? npos : b - a))));
                if (b == npos) break;
                a = b + 1;
            }
            // The first row found becomes the headers. If `primera` is still true at the end,
            // there was no row at all and the result is nullopt.
            if (primera) {
                t.encabezados = std::move(celdas);
                primera = false;
            } else {
                t.filas.push_back(std::move(celdas));
            }
        }
        if (j == npos) break;
        i = j + 2;
    }
    if (primera) return std::nullopt;
    return t;
}

NivelDestacado nivel_destacado_desde_texto(std::string_view palabra) {
    const std::string p = tabro::a_minusculas_ascii(tabro::recortar(palabra));
    for (const NivelPorPalabra& n : kNiveles)
        if (n.palabra == p) return n.nivel;
    // Unknown and empty words end up here, so the result is a valid level for any input.
    return NivelDestacado::Info;
}

// Reads the title from "[...]" and the level from "{...}", in either order; if one comes more than
// once, the last wins. "[Aviso]{warn}" gives the title "Aviso" (0 to 6) and the level Advertencia
// (7 to 12).
OpcionesDestacado leer_opciones_destacado(std::string_view opciones) {
    OpcionesDestacado o;
    // Closing bracket of every "[", found once: a line of unclosed brackets costs its length.
    std::vector<std::size_t> cierre_corchete(opciones.size(), npos);
    std::vector<std::size_t> abiertos;
    for (std::size_t i = 0; i < opciones.size(); ++i) {
        if (opciones[i] == '[') {
            abiertos.push_back(i);
        } else if (opciones[i] == ']' && !abiertos.empty()) {
            // A "]" closes the latest "[" still open, so "[a [b] c]" pairs 0 with 8 and 3 with 5,
            // and the title is "a [b] c". Brackets left open keep npos.
            cierre_corchete[abiertos.back()] = i;
            abiertos.pop_back();
        }
    }
    const detalle::CierresLlaves cierres(opciones);
    std::size_t i = 0;
    while (i < opciones.size()) {
        if (opciones[i] == '[' && cierre_corchete[i] != npos) {
            o.titulo = std::string(opciones.substr(i + 1, cierre_corchete[i] - i - 1));
            // Jumps past the whole title, so a brace group inside it is not taken for the level.
            i = cierre_corchete[i] + 1;
            continue;
        }
        if (opciones[i] == '{') {
            if (const std::size_t e = cierres.cierre(i); e != npos) {
                o.nivel = nivel_destacado_desde_texto(cierres.contenido(i, e));
                i = e + 1;
                continue;
            }
        }
        // Any other character, or an opening that never closes, is passed over by itself, and the
        // search goes on right after it.
        ++i;
    }
    // Has to wait until the loop ends, because the default title depends on the level. The level
    // is used as an index, so kTitulosPorNivel needs one entry for each enumerator, in the same
    // order. A title of blanks counts as missing.
    if (tabro::recortar(o.titulo).empty()) o.titulo = std::string(kTitulosPorNivel[static_cast<std::size_t>(o.nivel)]);
    return o;
}

std::vector<FirmanteReporte> leer_firmas(std::string_view cuerpo) {
    std::vector<FirmanteReporte> firmantes;
    for (const std::string_view linea : detalle::partir_lineas(cuerpo)) {
        std::string_view l = tabro::recortar(linea);
        while (l.ends_with("\\\\")) l = tabro::recortar(l.substr(0, l.size() - 2));
        // Tested after the trailing "\\" are gone, so a line holding only those gives no signer.
        if (l.empty()) continue;
        // Up to three parts split at "|"; those not written stay empty. "a | b" gives "a", "b" and
        // "", and in "a | b | c | d" the fourth part is ignored.
        std::array<std::string, 3> piezas;
        std::size_t a = 0;
        for (std::size_t k = 0; k < piezas.size(); ++k) {
            const std::size_t b = l.find('|', a);
            piezas[k] = std::string(tabro::recortar(l.substr(a, b == npos ? npos : b - a)));
            if (b == npos) break;
            a = b + 1;
        }
        firmantes.push_back({std::move(piezas[0]), std::move(piezas[1]), std::move(piezas[2])});
    }
    return firmantes;
}

std::vector<ElementoLatex> renderizar_codigo_latex(std::string_view codigo, const PlantillaVdss& plantilla,
                                                   const TablaDatos& tabla, const tabro::TablasEnlazadas& enlaces,
                                                   double completitud, CalculosTabla* calculos) {
    // Without calculations handed in, the macros and the data tables of this text share theirs.
    std::optional<CalculosLocales> locales;
    // `locales` is declared in the function's own scope because `macros` and `r` go on using what
    // it holds until the end. From here on `calculos` is never null.
    if (!calculos) calculos = &locales.emplace(tabla);
    detalle::MacrosDatos macros(plantilla, tabla, enlaces, completitud, *calculos);
    FuenteLineas lineas(codigo, macros);
    // Filled in the order of the fields: the empty braces are the elements, the paragraph, the
    // shared text and the stored tables.
    Renderizador r{tabla, calculos, lineas, {}, {}, false, {}, {}};
    // Every element takes at least one line (of the text as written, but for values holding
    // line breaks): one reservation, rarely a regrowth.
    r.elementos.reserve(static_cast<std::size_t>(std::count(codigo.begin(), codigo.end(), '\n')) + 1);
    r.leer();
    // The move is needed: a member of a local object is not moved implicitly on return, so the
    // whole list would be copied.
    return std::move(r.elementos);
}

}  // namespace dossa
