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

namespace dossa {

namespace {

constexpr auto npos = std::string_view::npos;

// A "%" not right after a backslash, at `desde` or later.
std::size_t inicio_comentario(std::string_view l, std::size_t desde) {
    for (std::size_t i = l.find('%', desde); i != npos; i = l.find('%', i + 1))
        if (i == 0 || l[i - 1] != '\\') return i;
    return npos;
}

std::string quitar_comentarios(std::string_view texto) {
    std::string r;
    r.reserve(texto.size() + 1);
    bool en_verbatim = false;
    for (std::size_t pos = 0; pos < texto.size();) {
        auto [l, siguiente] = detalle::linea_en(texto, pos);
        pos = siguiente;
        if (!en_verbatim) {
            if (l.find("\\begin{verbatim}") != npos) {
                en_verbatim = true;
            } else {
                l = l.substr(0, inicio_comentario(l, 0));
            }
        } else if (l.find("\\end{verbatim}") != npos) {
            // On the closing line comments count again, from its second character.
            en_verbatim = false;
            l = l.substr(0, inicio_comentario(l, 1));
        }
        r += l;
        r += '\n';
    }
    return r;
}

constexpr std::string_view kPreambulo[] = {
    "\\documentclass", "\\usepackage",  "\\geometry",         "\\definecolor",   "\\title{",   "\\author{",
    "\\date{",         "\\pagestyle",   "\\maketitle",        "\\begin{document}", "\\end{document}",
    "\\tableofcontents",
};

bool es_blanco_ascii(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Leading Unicode white space.
std::string_view sin_blancos_iniciales(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size()) {
        std::size_t j = i;
        if (!tabro::es_espacio_blanco(tabro::siguiente_codigo(t, j))) break;
        i = j;
    }
    return t.substr(i);
}

// `partes` joined by `separador` into `s`, which keeps its buffer from one use to the next.
void unir_en(std::string& s, std::span<const std::string_view> partes, std::string_view separador) {
    s.clear();
    for (std::size_t i = 0; i < partes.size(); ++i) {
        if (i > 0) s += separador;
        s += partes[i];
    }
}

// Reads the lines of one text forward; each step returns where the next line starts.
struct Renderizador {
    const TablaDatos& tabla;
    std::string_view codigo;  // comments out, macros in
    std::vector<ElementoLatex> elementos;
    std::vector<std::string_view> pendiente;
    std::vector<std::string_view> partes;  // of a display formula
    std::string unido;                     // a paragraph's, a formula's or an environment's text
    // Data tables by their line: the same command gives the same table within one text.
    std::map<std::string_view, std::optional<ElementoLatex>> tablas_de_datos;

    const std::optional<ElementoLatex>& tabla_de_datos(std::string_view linea) {
        auto it = tablas_de_datos.find(linea);
        if (it == tablas_de_datos.end()) {
            it = tablas_de_datos
                     .emplace(linea, linea.starts_with("\\table") ? std::optional(comando_table(linea, tabla))
                                                                   : comando_groupby(linea, tabla))
                     .first;
        }
        return it->second;
    }

    template <class E>
    void emitir(E e) {
        elementos.push_back(ElementoLatex{std::move(e)});
    }

    void cerrar_parrafo() {
        if (pendiente.empty()) return;
        unir_en(unido, pendiente, " ");
        pendiente.clear();
        auto fragmentos = texto_a_fragmentos(unido);
        if (!fragmentos.empty()) emitir(ElementoLatex::Parrafo{std::move(fragmentos)});
    }

    // A display formula opened on `linea`, the line before `desde`.
    std::size_t formula(std::size_t desde, std::string_view linea) {
        const std::string_view cierre = linea.starts_with("$$") ? "$$" : "\\]";
        const std::string_view resto = linea.substr(2);
        if (const std::size_t k = resto.find(cierre); k != npos) {
            emitir(ElementoLatex::Ecuacion{matematica_a_unicode(tabro::recortar(resto.substr(0, k)))});
            return desde;
        }
        partes.assign(1, resto);
        std::size_t j = desde;
        while (j < codigo.size()) {
            const detalle::LineaEn lj = detalle::linea_en(codigo, j);
            j = lj.siguiente;
            const std::string_view l = tabro::recortar(lj.texto);
            if (const std::size_t k = l.find(cierre); k != npos) {
                partes.push_back(tabro::recortar(l.substr(0, k)));
                break;
            }
            partes.push_back(l);
        }
        unir_en(unido, partes, " ");
        emitir(ElementoLatex::Ecuacion{matematica_a_unicode(unido)});
        return j;
    }

    // An environment opened on the line before `desde`: its body runs to its "\end" line.
    std::size_t entorno(std::size_t desde, const InicioEntorno& inicio) {
        const std::string fin = "\\end{" + inicio.nombre + "}";
        std::size_t siguiente = codigo.size();
        unido.clear();
        for (std::size_t j = desde; j < codigo.size();) {
            const detalle::LineaEn lj = detalle::linea_en(codigo, j);
            if (tabro::recortar(lj.texto).starts_with(fin)) {
                siguiente = lj.siguiente;
                break;
            }
            if (j > desde) unido += '\n';
            unido += lj.texto;
            j = lj.siguiente;
        }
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
            emitir(ElementoLatex::Codigo{std::string(cuerpo)});
        } else if (nombre == "equation" || nombre == "equation*" || nombre == "align" || nombre == "align*") {
            emitir(ElementoLatex::Ecuacion{matematica_a_unicode(recortado)});
        } else if (nombre == "tabular" || nombre == "table") {
            if (auto t = leer_tabla_latex(cuerpo)) emitir(std::move(*t));
        } else if (nombre == "callout") {
            OpcionesDestacado o = leer_opciones_destacado(inicio.opciones);
            emitir(ElementoLatex::Destacado{std::move(o.titulo), latex_a_texto_plano(recortado), o.nivel});
        } else if (nombre == "signatures") {
            auto firmantes = leer_firmas(cuerpo);
            if (!firmantes.empty()) emitir(ElementoLatex::Firmas{std::move(firmantes)});
        } else {
            auto fragmentos = texto_a_fragmentos(recortado);
            if (!fragmentos.empty()) emitir(ElementoLatex::Parrafo{std::move(fragmentos)});
        }
        return siguiente;
    }

    void leer() {
        static constexpr std::array<std::string_view, 3> kTitulos = {"section", "subsection", "subsubsection"};
        // Every element takes at least one line: one reservation, never a regrowth.
        elementos.reserve(static_cast<std::size_t>(std::count(codigo.begin(), codigo.end(), '\n')) + 1);
        std::size_t i = 0;
        while (i < codigo.size()) {
            const detalle::LineaEn linea = detalle::linea_en(codigo, i);
            const std::string_view l = tabro::recortar(linea.texto);
            if (l.empty()) {
                cerrar_parrafo();
                i = linea.siguiente;
                continue;
            }
            if (std::any_of(std::begin(kPreambulo), std::end(kPreambulo),
                            [&](std::string_view p) { return l.starts_with(p); })) {
                cerrar_parrafo();
                i = linea.siguiente;
                continue;
            }
            bool hecho = false;
            for (std::size_t n = 0; n < kTitulos.size() && !hecho; ++n) {
                if (auto texto = leer_titulo_seccion(l, kTitulos[n])) {
                    cerrar_parrafo();
                    emitir(ElementoLatex::Titulo{std::move(*texto), static_cast<std::uint8_t>(n + 1)});
                    hecho = true;
                }
            }
            if (hecho) {
                i = linea.siguiente;
                continue;
            }
            if (l == "\\line" || l == "\\hrule" || l == "\\hrulefill" || l.starts_with("\\rule{")) {
                cerrar_parrafo();
                emitir(ElementoLatex::Regla{});
                i = linea.siguiente;
                continue;
            }
            if (l == "\\newpage" || l == "\\pagebreak" || l == "\\clearpage") {
                cerrar_parrafo();
                emitir(ElementoLatex::SaltoPagina{});
                i = linea.siguiente;
                continue;
            }
            if (l.starts_with("\\table") || l.starts_with("\\groupby")) {
                if (const auto& e = tabla_de_datos(l)) {
                    cerrar_parrafo();
                    elementos.push_back(*e);
                    i = linea.siguiente;
                    continue;
                }
            }
            if (l.size() > 1 && (l.starts_with("$$") || l.starts_with("\\["))) {
                cerrar_parrafo();
                i = formula(linea.siguiente, l);
                continue;
            }
            if (auto inicio = leer_inicio_entorno(l)) {
                cerrar_parrafo();
                i = entorno(linea.siguiente, *inicio);
                continue;
            }
            pendiente.push_back(l);
            i = linea.siguiente;
        }
        cerrar_parrafo();
    }
};

struct NivelPorPalabra {
    std::string_view palabra;
    NivelDestacado nivel;
};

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
    std::size_t i = 1 + comando.size();
    if (i < linea.size() && linea[i] == '*') ++i;
    while (i < linea.size() && es_blanco_ascii(linea[i])) ++i;
    const auto g = leer_vudiv_llaves(linea, i);
    if (!g) return std::nullopt;
    return latex_a_texto_plano(g->texto);
}

std::optional<InicioEntorno> leer_inicio_entorno(std::string_view linea) {
    if (!linea.starts_with("\\begin")) return std::nullopt;
    std::size_t i = 6;
    while (i < linea.size() && es_blanco_ascii(linea[i])) ++i;
    const auto g = leer_vudiv_llaves(linea, i);
    if (!g) return std::nullopt;
    return InicioEntorno{std::string(tabro::recortar(g->texto)), std::string(tabro::recortar(linea.substr(g->fin)))};
}

std::vector<std::vector<FragmentoTexto>> leer_items_lista(std::string_view cuerpo) {
    std::vector<std::vector<FragmentoTexto>> items;
    std::string item;
    const auto cerrar = [&] {
        if (!tabro::recortar(item).empty()) items.push_back(texto_a_fragmentos(item));
        item.clear();
    };
    for (const std::string_view linea : detalle::partir_lineas(cuerpo)) {
        const std::string_view l = tabro::recortar(linea);
        if (l.empty()) continue;
        if (l.starts_with("\\item")) {
            cerrar();
            item = sin_blancos_iniciales(l.substr(5));
            continue;
        }
        if (!item.empty()) item += ' ';
        item += l;
    }
    cerrar();
    return items;
}

std::optional<ElementoLatex::Tabla> leer_tabla_latex(std::string_view cuerpo) {
    std::string_view texto = tabro::recortar(cuerpo);
    if (texto.starts_with('{')) {
        if (const auto g = leer_vudiv_llaves(texto, 0)) texto.remove_prefix(g->fin);
    }
    ElementoLatex::Tabla t;
    bool primera = true;
    std::size_t i = 0;
    for (;;) {
        const std::size_t j = texto.find("\\\\", i);
        std::string fila(texto.substr(i, j == npos ? npos : j - i));
        for (const std::string_view regla : {"\\hline", "\\toprule", "\\midrule", "\\bottomrule"})
            fila = detalle::reemplazar_todo(fila, regla, "");
        const std::string_view recortada = tabro::recortar(fila);
        if (recortada.find('&') != npos) {
            std::vector<std::string> celdas;
            std::size_t a = 0;
            for (;;) {
                const std::size_t b = recortada.find('&', a);
                celdas.push_back(latex_a_texto_plano(tabro::recortar(recortada.substr(a, b == npos ? npos : b - a))));
                if (b == npos) break;
                a = b + 1;
            }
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
    return NivelDestacado::Info;
}

OpcionesDestacado leer_opciones_destacado(std::string_view opciones) {
    OpcionesDestacado o;
    // Closing bracket of every "[", found once: a line of unclosed brackets costs its length.
    std::vector<std::size_t> cierre_corchete(opciones.size(), npos);
    std::vector<std::size_t> abiertos;
    for (std::size_t i = 0; i < opciones.size(); ++i) {
        if (opciones[i] == '[') {
            abiertos.push_back(i);
        } else if (opciones[i] == ']' && !abiertos.empty()) {
            cierre_corchete[abiertos.back()] = i;
            abiertos.pop_back();
        }
    }
    const detalle::CierresLlaves cierres(opciones);
    std::size_t i = 0;
    while (i < opciones.size()) {
        if (opciones[i] == '[' && cierre_corchete[i] != npos) {
            o.titulo = std::string(opciones.substr(i + 1, cierre_corchete[i] - i - 1));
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
        ++i;
    }
    if (tabro::recortar(o.titulo).empty()) o.titulo = std::string(kTitulosPorNivel[static_cast<std::size_t>(o.nivel)]);
    return o;
}

std::vector<FirmanteReporte> leer_firmas(std::string_view cuerpo) {
    std::vector<FirmanteReporte> firmantes;
    for (const std::string_view linea : detalle::partir_lineas(cuerpo)) {
        std::string_view l = tabro::recortar(linea);
        while (l.ends_with("\\\\")) l = tabro::recortar(l.substr(0, l.size() - 2));
        if (l.empty()) continue;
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
                                                   double completitud) {
    std::string texto = quitar_comentarios(codigo);
    detalle::expandir_macros_en_sitio(texto, plantilla, tabla, enlaces, completitud);
    Renderizador r{tabla, texto, {}, {}, {}, {}, {}};
    r.leer();
    return std::move(r.elementos);
}

}  // namespace dossa
