// Velto-TeX data macros ("\var", "\fx", "\sum", "\avg", "\min", "\max", "\count") and the
// data tables "\table" and "\groupby": live values of the report's table and template.
#include "latex_llaves.hpp"
#include "latex_macros.hpp"

#include "velto_dossa_core/latex.hpp"

#include "tabro_core/celda.hpp"
#include "tabro_core/numeros.hpp"
#include "tabro_core/perfil.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_engine/evaluador.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <optional>

namespace dossa {

namespace {

using detalle::npos;

constexpr std::size_t kFilasTablaPorDefecto = 12;
constexpr std::size_t kFilasTablaMaximo = 80;
constexpr std::size_t kColumnasTablaMaximo = 8;
constexpr std::size_t kGruposPorDefecto = 10;
constexpr std::size_t kGruposMaximo = 50;

std::string decimal(std::uint64_t n) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, r.ptr);
}

// Adding 0.0 turns a negative zero into a plain one: a value of 0 over a negative total would
// otherwise carry a minus sign.
std::string porcentaje_un_decimal(double x) { return tabro::numero_fijo(x + 0.0, 1) + "%"; }

// Names are compared in lower case, so "\var{Autor}" works too. An unknown name gives the macro
// back with its argument as received, so it stays visible in the document.
std::string valor_var(std::string_view argumento, const PlantillaVdss& p, const TablaDatos& tabla,
                      double completitud) {
    const std::string nombre = tabro::a_minusculas_ascii(argumento);
    if (nombre == "titulo") return p.titulo;
    if (nombre == "subtitulo") return p.subtitulo;
    if (nombre == "organizacion" || nombre == "org") return p.organizacion;
    if (nombre == "autor") return p.autor;
    if (nombre == "pie_pagina" || nombre == "pie") return p.pie_pagina;
    if (nombre == "clasificacion") return p.estilo_doc.etiqueta_clasificacion;
    if (nombre == "origen" || nombre == "archivo")
        return tabro::recortar(tabla.nombre_archivo).empty() ? std::string("Tabla activa") : tabla.nombre_archivo;
    if (nombre == "filas" || nombre == "registros")
        return tabro::formatear_numero_miles(static_cast<double>(tabla.filas.size()), 0);
    if (nombre == "columnas") return decimal(tabla.columnas());
    if (nombre == "completitud") return porcentaje_un_decimal(completitud);
    return "\\var{" + std::string(argumento) + "}";
}

// A formula that fails yields its message as text, so the rest of the document still goes out.
// Finite numbers get two decimals; other results, infinities included, take their displayed text.
std::string valor_fx(std::string_view formula, const TablaDatos& tabla, const tabro::TablasEnlazadas& enlaces) {
    const tabro::ResultadoFormula r = tabro::evaluar_formula_texto(formula, tabla, enlaces);
    if (!r) return "[Error fx: " + r.error().mensaje() + "]";
    if (r->es_numero() && std::isfinite(r->como_numero())) return tabro::formatear_numero_miles(r->como_numero(), 2);
    return r->texto_mostrado();
}

}  // namespace

// Computed on the first request and then kept. An empty result is kept too, so a column without a
// profile is not tried again.
const std::optional<tabro::PerfilColumna>& CalculosLocales::perfil(std::size_t columna) {
    auto it = perfiles_.find(columna);
    if (it == perfiles_.end()) it = perfiles_.emplace(columna, tabro::calcular_perfil_columna(*tabla_, columna)).first;
    return it->second;
}

const std::optional<tabro::ResultadoCruce>& CalculosLocales::cruce(std::size_t columna,
                                                                   std::optional<std::size_t> valor,
                                                                   tabro::AgregacionCruceTabla agregacion) {
    // All three arguments take part in the key, since the same column gives different results when
    // counted and when summed.
    const auto clave = std::make_tuple(columna, valor, agregacion);
    auto it = cruces_.find(clave);
    if (it == cruces_.end())
        it = cruces_.emplace(clave, tabro::calcular_cruce(*tabla_, columna, valor, agregacion, std::nullopt)).first;
    return it->second;
}

namespace {

// An unknown column gives a bracketed message and a missing figure gives "N/D", so the macro
// leaves something readable in either case.
std::string valor_columna(std::string_view macro, std::string_view columna, const TablaDatos& tabla,
                          CalculosTabla& calculos) {
    const auto indice = tabla.indice_columna(columna);
    if (!indice) return "[Columna '" + std::string(columna) + "' no hallada]";
    const std::optional<tabro::PerfilColumna>& perfil = calculos.perfil(*indice);
    if (!perfil) return "N/D";
    // Counts the cells that are not empty: 120 rows with 5 empty give 115.
    if (macro == "count")
        return tabro::formatear_numero_miles(static_cast<double>(perfil->total_filas - perfil->vacias), 0);
    // The last branch takes whatever name is left, so a macro added to kMacros would show the
    // maximum unless it gets its own case.
    const std::optional<double>& cifra = macro == "sum"   ? perfil->suma
                                         : macro == "avg" ? perfil->promedio
                                         : macro == "min" ? perfil->minimo
                                                          : perfil->maximo;
    return cifra ? tabro::formatear_numero_miles(*cifra, 2) : std::string("N/D");
}

constexpr std::string_view kMacros[] = {"var", "fx", "sum", "avg", "min", "max", "count"};

using detalle::saltar_blancos;

}  // namespace

namespace detalle {

// The data macros of a text, walked in order: `emitir(pieza, leido, es_valor)` receives the
// text between macros and each macro's value, `leido` being how far the text has been read
// once the piece is out. Profiles and formula values are kept from one walk to the next.
class Expansor {
public:
    Expansor(const PlantillaVdss& plantilla, const TablaDatos& tabla, const tabro::TablasEnlazadas& enlaces,
             double completitud, CalculosTabla& calculos)
        : plantilla_(plantilla), tabla_(tabla), enlaces_(enlaces), completitud_(completitud), calculos_(calculos) {}

    // False when the group of some macro does not close within `t` (it stays as text).
    template <class Emitir>
    bool recorrer(std::string_view t, Emitir&& emitir) {
        // Macro groups are short: each is read forward, until that has cost twice the text;
        // past it (unclosed groups), the table of every group answers.
        std::optional<detalle::CierresLlaves> cierres;
        std::size_t trabajo = 0;
        const std::size_t presupuesto = 2 * t.size();
        const auto cierre_de = [&](std::size_t llave) {
            if (!cierres) {
                const std::size_t c = detalle::cierre_por_delante(t, llave, trabajo, presupuesto);
                // kSinPresupuesto says the answer is not known yet, unlike npos, which says the
                // group does not close. Once built, the table serves the rest of the walk.
                if (c != detalle::kSinPresupuesto) return c;
                cierres.emplace(t);
            }
            return cierres->cierre(llave);
        };
        bool cerradas = true;
        std::size_t desde = 0;  // start of the text not yet given out
        std::size_t i = t.find('\\');
        while (i < t.size()) {
            std::size_t fin = i + 1;
            while (fin < t.size() && tabro::es_letra_ascii(t[fin])) ++fin;
            const std::string_view nombre = t.substr(i + 1, fin - i - 1);
            // The whole run of letters must match, so "\summary{x}" is not taken for "\sum".
            if (std::find(std::begin(kMacros), std::end(kMacros), nombre) != std::end(kMacros)) {
                const std::size_t llave = saltar_blancos(t, fin);
                if (llave < t.size() && t[llave] == '{') {
                    const std::size_t cierre = cierre_de(llave);
                    if (cierre != npos) {
                        const std::string contenido = detalle::contenido_grupo(t, llave, cierre);
                        // The macro does not count as read yet, hence i and not cierre + 1.
                        // expandir_en_sitio relies on this: writing past i could destroy the
                        // macro's name before valor looks at it.
                        if (i > desde) emitir(t.substr(desde, i - desde), i, false);
                        desde = cierre + 1;
                        emitir(std::string_view(valor(nombre, tabro::recortar(contenido))), desde, true);
                        // The search resumes after the group, so a value is not expanded in turn,
                        // and an unknown "\var", which yields itself, cannot loop.
                        i = t.find('\\', desde);
                        continue;
                    }
                    // The walk goes on from the next backslash, so macros inside the unclosed
                    // group still get their values.
                    cerradas = false;
                }
            }
            i = t.find('\\', i + 1);
        }
        if (desde < t.size()) emitir(t.substr(desde), t.size(), false);
        return cerradas;
    }

private:
    // Use the result before the next call, as valor_ is reused. Column macros are not kept here
    // because calculos_ already keeps their profiles.
    const std::string& valor(std::string_view nombre, std::string_view argumento) {
        if (nombre == "var") {
            valor_ = valor_var(argumento, plantilla_, tabla_, completitud_);
            return valor_;
        }
        if (nombre == "fx") {
            auto f = formulas_.find(argumento);
            if (f == formulas_.end())
                f = formulas_.emplace(std::string(argumento), valor_fx(argumento, tabla_, enlaces_)).first;
            return f->second;
        }
        valor_ = valor_columna(nombre, argumento, tabla_, calculos_);
        return valor_;
    }

    const PlantillaVdss& plantilla_;
    const TablaDatos& tabla_;
    const tabro::TablasEnlazadas& enlaces_;
    double completitud_;
    CalculosTabla& calculos_;
    // The transparent std::less<> lets a lookup take the string_view as it is; a string is built
    // just for a new entry.
    std::map<std::string, std::string, std::less<>> formulas_;  // a formula's value, by its text
    std::string valor_;
};

}  // namespace detalle

std::string expandir_macros_datos(std::string_view t, const PlantillaVdss& plantilla, const TablaDatos& tabla,
                                  const tabro::TablasEnlazadas& enlaces, double completitud, CalculosTabla* calculos) {
    std::string r;
    r.reserve(t.size());
    // Declared outside the condition so that, when the caller passes no cache, the local one lives
    // through the whole walk.
    std::optional<CalculosLocales> locales;
    if (!calculos) calculos = &locales.emplace(tabla);
    detalle::Expansor(plantilla, tabla, enlaces, completitud, *calculos)
        .recorrer(t, [&](std::string_view pieza, std::size_t, bool) { r += pieza; });
    return r;
}

namespace detalle {

// Expansor stores references to plantilla, tabla, enlaces and calculos, so these must outlive this
// object; completitud is copied.
MacrosDatos::MacrosDatos(const PlantillaVdss& plantilla, const TablaDatos& tabla,
                         const tabro::TablasEnlazadas& enlaces, double completitud, CalculosTabla& calculos)
    : expansor_(std::make_unique<Expansor>(plantilla, tabla, enlaces, completitud, calculos)) {}

// Defined here because unique_ptr needs the complete Expansor to destroy it, and that class is
// defined in this source file.
MacrosDatos::~MacrosDatos() = default;

// Without a backslash salida is left untouched; otherwise it is rewritten, even when the answer is
// SinCambios or GrupoAbierto. An open group takes precedence over macros already expanded in the
// same line.
MacrosDatos::Linea MacrosDatos::expandir_linea(std::string_view linea, std::string& salida) {
    if (linea.find('\\') == npos) return Linea::SinCambios;
    salida.clear();
    bool cambia = false;
    const bool cerradas = expansor_->recorrer(linea, [&](std::string_view pieza, std::size_t, bool es_valor) {
        salida += pieza;
        cambia = cambia || es_valor;
    });
    if (!cerradas) return Linea::GrupoAbierto;
    return cambia ? Linea::Expandida : Linea::SinCambios;
}

// Both walks must produce the same values, or adelanto would not fit. Formula results come from
// formulas_ the second time, which also saves evaluating them twice.
void MacrosDatos::expandir_en_sitio(std::string& texto) {
    Expansor& expansor = *expansor_;
    // First walk: whether anything changes, and how far the result ever runs ahead of the
    // reading (values longer than their macros).
    const std::size_t n = texto.size();
    std::size_t escrito = 0;
    std::size_t adelanto = 0;
    bool cambia = false;
    expansor.recorrer(texto, [&](std::string_view pieza, std::size_t leido, bool es_valor) {
        escrito += pieza.size();
        cambia = cambia || es_valor;
        // Keeps the largest lead at any point, not the final one. "\var{autor}" has 11 characters;
        // with a value of 14, escrito is 14 while leido is 11, so adelanto becomes 3 even if later
        // values are short.
        if (escrito > leido) adelanto = std::max(adelanto, escrito - leido);
    });
    if (!cambia) return;
    // Second walk over the text moved that far to the right: the result, written from the
    // start, never reaches what is still to be read.
    if (adelanto > 0) {
        texto.resize(n + adelanto);
        std::memmove(texto.data() + adelanto, texto.data(), n);
    }
    // Taken after the resize, which may move the buffer.
    char* const base = texto.data();
    std::size_t w = 0;
    expansor.recorrer(std::string_view(base + adelanto, n), [&](std::string_view pieza, std::size_t, bool) {
        // memmove and not memcpy, since a stretch of plain text can overlap the place it is copied
        // to.
        std::memmove(base + w, pieza.data(), pieza.size());
        w += pieza.size();
    });
    texto.resize(w);
}

}  // namespace detalle

// "+12" gives 12; an empty text, a sign alone, "-3", "1.5" or a number beyond 64 bits gives
// nullopt, which limite turns into the default. from_chars takes no plus sign, so it is removed
// first.
std::optional<std::uint64_t> leer_natural_argumento(std::string_view texto) {
    if (texto.starts_with('+')) texto.remove_prefix(1);
    if (texto.empty() || !std::all_of(texto.begin(), texto.end(), tabro::es_digito_ascii)) return std::nullopt;
    std::uint64_t n = 0;
    const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    if (r.ec != std::errc() || r.ptr != texto.data() + texto.size()) return std::nullopt;
    return n;
}

namespace {

// With a maximum of 80, 0 becomes 1 and 500 becomes 80. Clamping comes before the cast, so a large
// 64-bit value is not cut where size_t is narrower.
std::size_t limite(std::optional<std::uint64_t> n, std::size_t por_defecto, std::size_t maximo) {
    if (!n) return por_defecto;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(*n, 1, maximo));
}

}  // namespace

ElementoLatex comando_table(std::string_view linea, const TablaDatos& tabla) {
    // 6 is the length of "\table"; the min keeps substr from throwing on a shorter line.
    const std::string_view resto = tabro::recortar(linea.substr(std::min(linea.size(), std::size_t{6})));
    std::optional<std::uint64_t> n;
    if (resto.starts_with('[')) {
        const std::size_t cierre = resto.find(']');
        // For "[12]" cierre is 3, so the two characters after the bracket are read. Without a
        // closing bracket n stays empty and the default applies.
        if (cierre != npos) n = leer_natural_argumento(tabro::recortar(resto.substr(1, cierre - 1)));
    }
    const std::size_t filas = limite(n, kFilasTablaPorDefecto, kFilasTablaMaximo);
    ElementoLatex::Tabla t;
    if (tabla.columnas() == 0) {
        t.encabezados = {"Tabla"};
        t.filas = {{"Sin datos disponibles"}};
        return {std::move(t)};
    }
    const std::size_t columnas = std::min(kColumnasTablaMaximo, tabla.columnas());
    t.encabezados.assign(tabla.encabezados.begin(), tabla.encabezados.begin() + static_cast<std::ptrdiff_t>(columnas));
    const std::size_t total = std::min(filas, tabla.filas.size());
    t.filas.reserve(total);
    for (std::size_t f = 0; f < total; ++f) {
        std::vector<std::string>& fila = t.filas.emplace_back();
        fila.reserve(columnas);
        for (std::size_t c = 0; c < columnas; ++c) fila.push_back(tabla.celda(f, c).texto_mostrado());
    }
    return {std::move(t)};
}

// nullopt means that the brace groups could not be read; a grouping column that does not exist
// gives a callout naming it instead.
std::optional<ElementoLatex> comando_groupby(std::string_view linea, const TablaDatos& tabla, CalculosTabla* calculos) {
    const std::string_view resto = tabro::recortar(linea.substr(std::min(linea.size(), std::size_t{8})));
    const auto grupo = leer_vudiv_llaves(resto, 0);
    if (!grupo) return std::nullopt;
    std::size_t p = saltar_blancos(resto, grupo->fin);
    std::optional<GrupoLeido> valor;
    if (p < resto.size() && resto[p] == '{') {
        valor = leer_vudiv_llaves(resto, p);
        if (!valor) return std::nullopt;
        p = saltar_blancos(resto, valor->fin);
    }
    std::optional<std::uint64_t> n;
    if (p < resto.size() && resto[p] == '[') {
        if (const auto corchetes = leer_vudiv_corchetes(resto, p))
            n = leer_natural_argumento(tabro::recortar(corchetes->texto));
    }
    const std::size_t maximo = limite(n, kGruposPorDefecto, kGruposMaximo);

    const std::string_view nombre_grupo = tabro::recortar(grupo->texto);
    const auto columna_grupo = tabla.indice_columna(nombre_grupo);
    if (!columna_grupo) {
        return ElementoLatex{ElementoLatex::Destacado{
            "Tabla \\groupby", "No existe la columna '" + std::string(nombre_grupo) + "'.", NivelDestacado::Advertencia}};
    }
    const std::string_view nombre_valor = valor ? tabro::recortar(valor->texto) : std::string_view();
    // Stays empty when the value is absent, blank, "*" or "-", which selects Conteo below instead
    // of Suma.
    std::optional<std::size_t> columna_valor;
    if (!nombre_valor.empty() && nombre_valor != "*" && nombre_valor != "-")
        columna_valor = tabla.indice_columna(nombre_valor);
    std::optional<CalculosLocales> locales;
    if (!calculos) calculos = &locales.emplace(tabla);
    // The reference points into the cache, so locales has to stay alive until the rows are built.
    const std::optional<tabro::ResultadoCruce>& cruce = calculos->cruce(
        *columna_grupo, columna_valor,
        columna_valor ? tabro::AgregacionCruceTabla::Suma : tabro::AgregacionCruceTabla::Conteo);

    ElementoLatex::Tabla t;
    t.encabezados = {grupo->texto, "Reg.",
                     columna_valor ? "Suma de " + std::string(nombre_valor) : std::string("Conteo"), "%"};
    if (!cruce) return ElementoLatex{std::move(t)};
    // A total of practically zero is replaced by 1 to avoid dividing by it. Otherwise a group
    // worth 250 in a total of 1000 shows 25.0%.
    const double base = std::fabs(cruce->total) > 1e-12 ? cruce->total : 1.0;
    // Percentages are still measured against cruce->total after this cut, so the rows shown need
    // not add up to 100.
    const std::size_t kept = std::min(maximo, cruce->filas.size());
    for (std::size_t k = 0; k < kept; ++k) {
        const tabro::FilaCruce& g = cruce->filas[k];
        t.filas.push_back({g.vudiv, decimal(g.conteo), tabro::formatear_numero_miles(g.valor, 2),
                           porcentaje_un_decimal(g.valor / base * 100.0)});
    }
    return ElementoLatex{std::move(t)};
}

}  // namespace dossa
