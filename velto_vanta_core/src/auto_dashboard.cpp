// Automatic dashboards: the column classifier, role detection from header keywords, and the
// executive and personalised generators, each card a row of the tables below.
#include "velto_vanta_core/auto_dashboard.hpp"

#include "velto_vanta_core/motor.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>

namespace vanta {

namespace {

using tabro::TablaDatos;
using tabro::TipoColumna;
using W = TipoWidget;
using A = ColorAcentoWidget;

// Searched in list order, so an earlier word beats a later one whatever the column order: with the
// headers "SKU" and "Modelo", "modelo" wins. Accented and plain spellings are both listed because
// the search is a plain substring test.
constexpr std::string_view kPalabrasEntidad[] = {"producto", "articulo", "artículo", "modelo",    "item",
                                                 "sku",      "cliente",  "concepto", "categoria", "categoría"};
constexpr std::string_view kPalabrasSegmento[] = {"ruta",   "marca", "sucursal", "tienda",   "zona",   "region", "región",
                                                  "canal",  "vendedor", "almacen", "almacén", "linea", "línea"};
// Consulted when the classifier finds no column declared as a date; a declared one is taken
// without looking at its header.
constexpr std::string_view kPalabrasFecha[] = {"fecha", "date", "mes", "periodo", "período", "semana", "dia", "día"};
// Order is priority here too: with the headers "Total" and "Ventas" the metric is "Ventas", since
// "venta" is tried before "total".
constexpr std::string_view kPalabrasMetrica[] = {"venta",    "ventas", "ingreso", "ingresos", "importe",  "monto",
                                                 "total",    "utilidad", "margen", "unidades", "cantidad"};
// Stock words come before sales words, so with "Ventas" and "Existencia" the inventory focus
// measures "Existencia", where kPalabrasMetrica would pick "Ventas".
constexpr std::string_view kPalabrasMetricaInventario[] = {"unidades", "cantidad", "piezas", "existencia", "stock",
                                                           "venta",    "ventas",   "ingreso", "importe",   "total"};
constexpr std::string_view kPalabrasCosto[] = {"costo", "costos", "gasto", "gastos", "compra", "egreso"};

// These two texts name the calculated columns added to the plan and are also the column names the
// margin cards refer to, so both sides must keep using the constants.
constexpr std::string_view kMargenPesos = "Margen ($)";
constexpr std::string_view kMargenPorcentaje = "Margen (%)";

// The form in which headers are compared with the keyword lists, whose words are therefore kept in
// lower case.
std::string clave_cabecera(std::string_view h) { return tabro::a_minusculas(tabro::recortar(h)); }

// Keeps code-like columns out of the measures: a numeric column that matches goes to the end of
// the numeric list, unless it is declared as money or percentage.
bool es_identificador(std::string_view h) {
    const std::string c = clave_cabecera(h);
    // Tested at the start alone, because "unidades" and "utilidad" contain "id" in the middle and
    // are real measures.
    if (c.starts_with("id")) return true;
    for (std::string_view p : {"codigo", "código", "sku", "folio"})
        if (c.find(p) != std::string::npos) return true;
    return false;
}

// Goes by the declared type and not by the cells, so a declared column qualifies as a metric even
// if the caller's numeric list leaves it out.
bool es_numerico_declarado(TipoColumna t) {
    return t == TipoColumna::Numero || t == TipoColumna::Moneda || t == TipoColumna::Porcentaje;
}

// Folds ASCII letters alone: "Ventas" equals "VENTAS", but an accented letter must have the same
// case on both sides.
bool iguales_ascii(std::string_view a, std::string_view b) {
    return tabro::a_minusculas_ascii(a) == tabro::a_minusculas_ascii(b);
}

// The header of the i-th column in a classifier list, or nothing past its end. The indexes in
// `lista` are not checked, so the list must come from classifying this same table.
std::optional<std::string> cabecera(const TablaDatos& t, const std::vector<std::size_t>& lista, std::size_t i) {
    if (i >= lista.size()) return std::nullopt;
    return t.encabezados[lista[i]];
}

// An exact comparison, case included. Roles may name a column that the data plan has removed, and
// then the generator falls back to the classifier.
bool existe(const TablaDatos& t, const std::optional<std::string>& nombre) {
    return nombre && std::find(t.encabezados.begin(), t.encabezados.end(), *nombre) != t.encabezados.end();
}

// A header of exactly these ten bytes, whatever its ASCII case.
bool tiene_margen(const TablaDatos& t, std::string_view nombre) {
    return std::any_of(t.encabezados.begin(), t.encabezados.end(),
                       [&](const std::string& h) { return h.size() == nombre.size() && iguales_ascii(h, nombre); });
}

// Text, date and other types carry no number format of their own, so they give Automatico.
FormatoValorKpi formato_de_tipo(TipoColumna t) {
    switch (t) {
        case TipoColumna::Numero: return FormatoValorKpi::Numero;
        case TipoColumna::Moneda: return FormatoValorKpi::Moneda;
        case TipoColumna::Porcentaje: return FormatoValorKpi::Porcentaje;
        default: return FormatoValorKpi::Automatico;
    }
}

// With repeated headers the first one decides. A name that is not in the table gives Numero, not
// the Automatico of an untyped column.
FormatoValorKpi formato_de_columna(const TablaDatos& t, std::string_view nombre) {
    for (std::size_t i = 0; i < t.encabezados.size(); ++i)
        if (t.encabezados[i] == nombre) return formato_de_tipo(t.tipo_columna(i));
    return FormatoValorKpi::Numero;
}

// A chart's value column and aggregation: the sum of V, or the count of rows.
struct Valor {
    // Empty means that rows are counted and no column is read.
    std::optional<std::string> col;
    AgregacionCruce agregacion;
    std::string etiqueta;
};
// Lets the charts work on tables without a number: "Ventas" gives a sum labelled "Suma de Ventas",
// while no column gives a count labelled "Conteo".
Valor valor_de(const std::optional<std::string>& v) {
    if (v) return {v, AgregacionCruce::Suma, "Suma de " + *v};
    return {std::nullopt, AgregacionCruce::Conteo, "Conteo"};
}

W kpi(std::string columna, AgregacionKpi agregacion, FormatoValorKpi formato) {
    return W{W::TarjetaKpi{ModoKpi{ModoKpi::ColumnaAgregada{std::move(columna), agregacion}}, formato, "", "", {}}};
}

// Builds one page: its id first, then its cards and slicers in order.
class Pagina {
public:
    // Holds a reference to the dashboard, which must outlive the page. The id is drawn here, so a
    // page that cerrar later drops has still used one up.
    Pagina(DashboardVanta& d, std::string nombre, std::uint8_t columnas) : d_(d) {
        p_.id = d.nuevo_id("pag");
        p_.nombre = std::move(nombre);
        p_.columnas_cuadricula = columnas;
    }
    // Each card carries its width twice, in grid columns and in pixels for the free canvas, and
    // one height.
    void tarjeta(std::string titulo, std::string subtitulo, A acento, std::uint8_t columnas, float alto, float ancho,
                 W tipo) {
        WidgetDashboard w =
            WidgetDashboard::nuevo(d_.nuevo_id("w"), std::move(titulo), std::move(subtitulo), acento, std::move(tipo));
        w.ancho_columnas = columnas;
        w.altura_px = alto;
        w.ancho_libre_px = ancho;
        p_.widgets.push_back(std::move(w));
    }
    // Starts active with an empty selection and takes the column's name as its title.
    void categorias(const std::string& col) {
        p_.slicers.push_back({d_.nuevo_id("sl"), col, true, TipoSlicer{TipoSlicer::Categorias{col, {}}}});
    }
    // Starts active with neither limit set.
    void rango(const std::string& col) {
        p_.slicers.push_back({d_.nuevo_id("sl"), "Rango " + col, true, TipoSlicer{TipoSlicer::RangoNumerico{col, {}, {}}}});
    }
    std::size_t tarjetas() const { return p_.widgets.size(); }
    // Added only with cards, unless `siempre`.
    void cerrar(bool siempre) {
        // The layout runs once, after the last card is in, because it works on the cards the page
        // holds at that moment.
        if (!siempre && p_.widgets.empty()) return;
        p_.reacomodar_lienzo_libre(1120.0F);
        // Moves the page out, so a Pagina must not be used after cerrar. Pages appear in the order
        // in which they are closed.
        d_.paginas.push_back(std::move(p_));
    }

private:
    DashboardVanta& d_;
    PaginaDashboard p_;
};

// Drops whatever pages con_nombre starts with, so that the dashboard holds just the generated
// ones.
DashboardVanta dashboard_vacio(std::string titulo) {
    DashboardVanta d = DashboardVanta::con_nombre(std::move(titulo));
    d.paginas.clear();
    return d;
}

// ---- column profiles -----------------------------------------------------------------------
//
// The classifier's sample: the first kFilasClasificadas rows of a table, whatever its size, so
// classifying costs the same for a table of ten thousand rows or of ten million. A column is
// judged by the distinct value texts and the numbers and texts of those rows. Beyond 50
// distinct values a column is no category, and from 2 on it may be a measure, so the set of
// distinct texts stops growing at kTopeDistintos: the classification is the one a full count
// of the sample gives (the texts of the cells past the top still count as texts).

constexpr std::size_t kFilasClasificadas = 2500;
// The personalised dashboard classifies the table its data plan makes. Only that table's first
// kFilasClasificadas rows matter, so the plan is applied to the start of the given table until
// it has kept as many, reading kFilasLeidasPlan rows at most: a plan that drops nearly every row
// of a long table is then judged on the rows it keeps among those, and the cost stays bounded.
// The dashboard is the one the whole working table gives whenever the table has at most
// kFilasLeidasPlan rows or the plan keeps kFilasClasificadas of its first kFilasLeidasPlan rows
// (as it does where the rows it keeps are spread evenly, one in ten or more).
constexpr std::size_t kFilasLeidasPlan = 10 * kFilasClasificadas;
constexpr std::size_t kMaxDistintosCategoria = 50;
// One more than the limit is enough: a size of 51 says "more than 50", and the classifier asks for
// nothing finer.
constexpr std::size_t kTopeDistintos = kMaxDistintosCategoria + 1;

// The distinct texts of a column, up to kTopeDistintos, in open-addressing tables of views.
// A number's text is its shortest round-trip decimal (negative zero as zero), made once per
// distinct number: equal numbers give equal texts, different numbers different texts. A
// number and a text cell that read alike count once, as texts in one set do.
class DistintosAcotados {
public:
    std::size_t size() const noexcept { return n_; }

    // Stores the view and not a copy, so the characters must stay alive as long as this object;
    // `s` must not be empty, since an empty view marks a free slot.
    void texto(std::string_view s) {
        // Stopping at 51 entries also guarantees free slots among the 128, which is what ends the
        // probing loop below.
        if (n_ >= kTopeDistintos) return;
        for (std::size_t i = std::hash<std::string_view>{}(s) & kMascara;; i = (i + 1) & kMascara) {
            if (textos_[i].empty()) {
                textos_[i] = s;
                ++n_;
                return;
            }
            if (textos_[i] == s) return;
        }
    }

    // Expects a finite number. The bits are looked up first, so a repeated number costs no
    // conversion to text.
    void numero(double x) {
        if (n_ >= kTopeDistintos) return;
        // The comparison holds for -0.0 as well, and the assignment clears its sign bit; otherwise
        // 0 and -0 would have different bits and texts and count twice.
        if (x == 0) x = 0;  // negative zero is the same number
        const auto bits = std::bit_cast<std::uint64_t>(x);
        // The fold brings the high bits down before the multiplication, because small whole
        // numbers differ only up there. Shifting by 57 leaves 7 bits, a start from 0 to 127, so
        // the shift must change together with kHuecos.
        for (std::size_t i = (bits ^ (bits >> 29)) * 0x9E3779B97F4A7C15ULL >> 57;; i = (i + 1) & kMascara) {
            if (numeros_[i] == kLibre) {
                numeros_[i] = bits;
                break;
            }
            if (numeros_[i] == bits) return;
        }
        // The index stays in range because each number seen has its own text in the set, so
        // numeros_vistos_ is at most n_, which is at most 50 here. That holds even when a text
        // cell such as "5" came before the number 5.
        std::array<char, 32>& buf = textos_de_numeros_[numeros_vistos_++];
        // The shortest form of a double takes at most 24 characters, so 32 are enough and the
        // error code is not looked at.
        const auto fin = std::to_chars(buf.data(), buf.data() + buf.size(), x).ptr;
        texto(std::string_view(buf.data(), static_cast<std::size_t>(fin - buf.data())));
    }

private:
    static constexpr std::size_t kHuecos = 128;  // a power of two above twice the top
    // Works as a remainder because kHuecos is a power of two: after slot 127, 128 & 127 gives slot
    // 0.
    static constexpr std::size_t kMascara = kHuecos - 1;
    // No finite number has these bits (a NaN), and only finite numbers are counted.
    static constexpr std::uint64_t kLibre = ~std::uint64_t{0};

    std::size_t n_ = 0;
    std::size_t numeros_vistos_ = 0;
    std::array<std::string_view, kHuecos> textos_{};  // empty: a free slot (no empty text counts)
    // Filled with kLibre and not left at zero, because all-zero bits are the number 0 and the
    // table would seem to hold it already.
    std::array<std::uint64_t, kHuecos> numeros_ = [] {
        std::array<std::uint64_t, kHuecos> a{};
        a.fill(kLibre);
        return a;
    }();
    // textos_ keeps views into these buffers, so a copied or moved object would still point at the
    // old one's memory. Profiles must stay where they were built.
    std::array<std::array<char, 32>, kTopeDistintos> textos_de_numeros_{};
};

// `numeros` and `textos` count cells, repeats included; comparing them tells which kind prevails
// in the column.
struct PerfilColumna {
    DistintosAcotados distintos;
    std::size_t numeros = 0;
    std::size_t textos = 0;

    // A finite number, a text that is not blank once trimmed, or a truth value; NaN, the
    // infinities and empty cells are skipped.
    void anotar(const tabro::ValorCelda& v) {
        // The finite test also protects the number table: a NaN could carry the very bits that
        // mark a free slot.
        if (v.es_numero()) {
            if (!std::isfinite(v.como_numero())) return;
            distintos.numero(v.como_numero());
            ++numeros;
        } else if (v.es_texto()) {
            // Trimmed before counting, so " Norte" and "Norte" are one value; case is kept, so
            // "norte" is another.
            const std::string_view s = tabro::recortar(v.como_texto());
            if (s.empty()) return;
            ++textos;
            distintos.texto(s);
        } else if (v.es_booleano()) {
            // Counted as text, so a column of truth values with both present has two distinct
            // values and qualifies as a category. The literals outlive the stored views.
            distintos.texto(v.como_booleano() ? "true" : "false");
            ++textos;
        }
    }
};

}  // namespace

// Indexed by the enum's value, so the labels must follow its order; the remainder keeps a value
// out of range inside the array.
std::string_view etiqueta_enfoque(EnfoqueAutoDashboard e) {
    static constexpr std::string_view kEtiquetas[kNumEnfoques] = {
        "Análisis General",         "Ventas y Rutas Comerciales", "Logística y Distribución",
        "Rentabilidad y Márgenes",  "Inventario y Baja Rotación", "Marketing y Clientes",
    };
    return kEtiquetas[static_cast<std::size_t>(e) % kNumEnfoques];
}

// Gives column indexes in three lists: dates by declared type, numbers with the likely measures
// first, and categories with the most chartable first. A column can be in two of them: undeclared,
// with 3 numbers, 3 texts and several distinct values, it is both number and category.
ClasificacionColumnas clasificar_columnas(const TablaDatos& tabla) {
    // The first kFilasClasificadas rows, read row by row, each column profiled on its own.
    const std::size_t columnas = tabla.encabezados.size();
    // Sized once and not grown afterwards, because growing would move the profiles away from the
    // buffers their views point into.
    std::vector<PerfilColumna> perfiles(columnas);
    const std::size_t filas = std::min(tabla.filas.size(), kFilasClasificadas);
    auto fila = tabla.filas.begin();
    for (std::size_t f = 0; f < filas; ++f, ++fila) {
        // A short row leaves its missing cells uncounted, and cells beyond the last header are
        // ignored.
        const std::size_t n = std::min(fila->size(), columnas);
        for (std::size_t c = 0; c < n; ++c) perfiles[c].anotar((*fila)[c]);
    }

    ClasificacionColumnas r;
    std::vector<std::size_t> medidas, otras;
    struct Candidata {
        std::size_t columna;
        std::size_t distintos;
    };
    std::vector<Candidata> candidatas;
    for (std::size_t c = 0; c < columnas; ++c) {
        const TipoColumna tipo = tabla.tipo_columna(c);
        if (tipo == TipoColumna::Fecha) r.fechas.push_back(c);
        const PerfilColumna& p = perfiles[c];
        const std::size_t d = p.distintos.size();
        // Declared money and percentages are measures whatever the cells hold. Other numeric
        // columns need two distinct values and a header that is no identifier; a constant column
        // or a "Folio" goes to `otras`.
        if (tipo == TipoColumna::Moneda || tipo == TipoColumna::Porcentaje) {
            medidas.push_back(c);
        } else if (tipo == TipoColumna::Numero || (p.numeros > 0 && p.textos <= p.numeros)) {
            (d >= 2 && !es_identificador(tabla.encabezados[c]) ? medidas : otras).push_back(c);
        }
        // One distinct value has nothing to compare and 51 or more are too many to chart. Texts
        // must be at least as many as numbers.
        if (tipo != TipoColumna::Fecha && d >= 2 && d <= kMaxDistintosCategoria && p.textos >= p.numeros)
            candidatas.push_back({c, d});
    }
    // Measures go first because the generators take the first numeric column as their main value
    // when no better one is named.
    r.numericas = std::move(medidas);
    r.numericas.insert(r.numericas.end(), otras.begin(), otras.end());
    // Prefers about eight distinct values: counts of 3, 12, 10 and 6 lie 5, 4, 2 and 2 away, so
    // the order is 6, 10, 12, 3. Equal counts keep the column order, thanks to the stable sort.
    std::stable_sort(candidatas.begin(), candidatas.end(), [](const Candidata& a, const Candidata& b) {
        // The subtraction is chosen by size because the counts are unsigned and 3 - 8 would wrap
        // to a huge value.
        const auto lejania = [](std::size_t n) { return n > 8 ? n - 8 : 8 - n; };
        if (lejania(a.distintos) != lejania(b.distintos)) return lejania(a.distintos) < lejania(b.distintos);
        return a.distintos < b.distintos;
    });
    for (const Candidata& x : candidatas) r.categoricas.push_back(x.columna);
    return r;
}

// Returns the header as the table spells it, not its lowercased key, so the result can be used as
// a column name.
std::optional<std::string> columna_por_palabras(const TablaDatos& tabla, std::span<const std::size_t> numericas,
                                                std::span<const std::string_view> palabras, bool solo_numericas) {
    std::vector<std::string> claves;
    for (const std::string& h : tabla.encabezados) claves.push_back(clave_cabecera(h));
    // Words are the outer loop and columns the inner one: a better word in the last column beats a
    // weaker word in the first, and for one word the leftmost column wins.
    for (std::string_view p : palabras)
        for (std::size_t c = 0; c < claves.size(); ++c) {
            if (solo_numericas && std::find(numericas.begin(), numericas.end(), c) == numericas.end() &&
                !es_numerico_declarado(tabla.tipo_columna(c)))
                continue;
            if (claves[c].find(p) != std::string::npos) return tabla.encabezados[c];
        }
    return std::nullopt;
}

// Each role tries the header words first and then the classifier, except the date, where a
// declared column goes first, and the cost, which has no fallback.
RolesAutoDashboard RolesAutoDashboard::detectar(const TablaDatos& tabla, EnfoqueAutoDashboard enfoque) {
    using E = EnfoqueAutoDashboard;
    const ClasificacionColumnas k = clasificar_columnas(tabla);
    RolesAutoDashboard r;
    r.enfoque = enfoque;
    r.entidad = columna_por_palabras(tabla, k.numericas, kPalabrasEntidad, false);
    if (!r.entidad) r.entidad = cabecera(tabla, k.categoricas, 0);
    if (!r.entidad && !tabla.encabezados.empty()) r.entidad = tabla.encabezados[0];
    r.segmento = columna_por_palabras(tabla, k.numericas, kPalabrasSegmento, false);
    // One header can match both lists, as "Línea de producto" does; the segment then gives way and
    // is looked for among the other categories.
    if (r.segmento && r.segmento == r.entidad) r.segmento.reset();
    if (!r.segmento)
        for (std::size_t c : k.categoricas)
            if (!r.entidad || tabla.encabezados[c] != *r.entidad) {
                r.segmento = tabla.encabezados[c];
                break;
            }
    if (!k.fechas.empty()) r.fecha = tabla.encabezados[k.fechas[0]];
    else r.fecha = columna_por_palabras(tabla, k.numericas, kPalabrasFecha, false);
    if (enfoque == E::InventarioYBajaRotacion) r.metrica = columna_por_palabras(tabla, k.numericas, kPalabrasMetricaInventario, true);
    else r.metrica = columna_por_palabras(tabla, k.numericas, kPalabrasMetrica, true);
    if (!r.metrica) r.metrica = cabecera(tabla, k.numericas, 0);
    // Without a matching header the cost stays empty, since any other numeric column would give a
    // meaningless margin.
    r.costo = columna_por_palabras(tabla, k.numericas, kPalabrasCosto, true);
    // A lone "Costo total" matches "total" as metric and "costo" as cost; its margin would be the
    // column minus itself.
    if (r.costo && r.costo == r.metrica) r.costo.reset();
    r.calcular_margen = r.costo && r.metrica &&
                        (enfoque == E::AnalisisGeneral || enfoque == E::VentasYRutas || enfoque == E::RentabilidadYMargenes);
    r.incluir_baja_rotacion =
        enfoque == E::AnalisisGeneral || enfoque == E::LogisticaYDistribucion || enfoque == E::InventarioYBajaRotacion;
    r.incluir_histograma = true;
    return r;
}

// Works on the table as it stands, with no data plan. The first numeric and the first category
// columns carry most cards, and the layout adapts when either is missing.
DashboardVanta generar_auto_dashboard_ejecutivo(const TablaDatos& tabla) {
    DashboardVanta d = dashboard_vacio(tabro::recortar(tabla.nombre_archivo).empty() ? std::string("Tablero Ejecutivo")
                                                                                    : "Tablero — " + tabla.nombre_archivo);
    const ClasificacionColumnas k = clasificar_columnas(tabla);
    const auto n0 = cabecera(tabla, k.numericas, 0);
    const auto n1 = cabecera(tabla, k.numericas, 1);
    const auto c0 = cabecera(tabla, k.categoricas, 0);
    // With a single category the doughnut repeats it instead of being left out.
    const auto c1 = k.categoricas.size() > 1 ? cabecera(tabla, k.categoricas, 1) : c0;
    // May still be empty, with no date and fewer than two numeric columns; the trend card accepts
    // a missing x column.
    const auto x = !k.fechas.empty() ? cabecera(tabla, k.fechas, 0) : n1;
    const Valor v = valor_de(n0);
    const auto formato_n0 = n0 ? formato_de_tipo(tabla.tipo_columna(k.numericas[0])) : FormatoValorKpi::Automatico;

    Pagina p1(d, "Resumen Ejecutivo", 3);
    // Counts rows through the first column, so it needs at least one header.
    if (!tabla.encabezados.empty())
        p1.tarjeta("Total de Registros", "Filas activas tras filtros", A::Azul, 1, 135, 320,
                   kpi(tabla.encabezados[0], AgregacionKpi::Conteo, FormatoValorKpi::Entero));
    if (n0) {
        p1.tarjeta("Total " + *n0, "Suma acumulada filtrada", A::Verde, 1, 135, 320, kpi(*n0, AgregacionKpi::Suma, formato_n0));
        p1.tarjeta("Promedio " + *n0, "Media aritmética del subconjunto", A::Cian, 1, 135, 320,
                   kpi(*n0, AgregacionKpi::Promedio, formato_n0));
    } else if (c0) {
        p1.tarjeta("Categorías de " + *c0, "Valores únicos activos", A::Verde, 1, 135, 320,
                   kpi(*c0, AgregacionKpi::Unicos, FormatoValorKpi::Entero));
    }
    // Widths add up to the page's three columns: 2 + 1 for the ranking and the doughnut, 2 + 1 for
    // the Pareto and the table.
    if (c0) {
        p1.tarjeta("Top 10 " + *c0 + " por " + v.etiqueta, "Ranking descendente interactivo", A::Azul, 2, 310, 600,
                   W{W::BarrasCategoria{*c0, v.col, v.agregacion, 10, true, true, {}, false}});
        p1.tarjeta("Participación por " + *c1, "Distribución proporcional", A::Ambar, 1, 310, 320,
                   W{W::DonaComposicion{*c1, v.col, v.agregacion, 6}});
        p1.tarjeta("Análisis Pareto 80/20 — " + *c0, "Contribución individual y % acumulado", A::Coral, 2, 300, 600,
                   W{W::Pareto{*c0, v.col, v.agregacion, 15}});
        p1.tarjeta("Resumen Dinámico — " + *c0, "Tabla agregada con participación", A::Morado, 1, 300, 320,
                   W{W::TablaPivot{*c0, v.col, v.agregacion, 12}});
    } else if (n0) {
        p1.tarjeta("Evolución de " + *n0, "Serie numérica con media móvil", A::Azul, 3, 320, 920,
                   W{W::LineaTendencia{x, *n0, true, 7, 600}});
    }
    for (std::size_t i = 0; i < 2 && i < k.categoricas.size(); ++i) p1.categorias(tabla.encabezados[k.categoricas[i]]);
    if (n0) p1.rango(*n0);
    // Kept even without cards, so that a table with no headers still gives a dashboard with one
    // page.
    p1.cerrar(true);

    if (n0) {
        Pagina p2(d, "Tendencias y Correlación", 2);
        // Shares the row with the scatter card when there is a second numeric column, and takes
        // both grid columns when there is not.
        p2.tarjeta("Tendencia de " + *n0, "Serie completa + media móvil", A::Azul, n1 ? 1 : 2, 340, n1 ? 320 : 600,
                   W{W::LineaTendencia{x, *n0, true, 10, 800}});
        if (n1)
            p2.tarjeta("Correlación " + *n0 + " vs " + *n1, "Dispersión entre variables numéricas", A::Cian, 1, 340, 320,
                       W{W::Dispersion{*n1, *n0, 1000}});
        p2.cerrar(true);
    }
    return d;
}

// The roles come from the caller and may have been edited since detection, so each one is checked
// against the planned table and replaced when its column is gone.
DashboardVanta generar_auto_dashboard_personalizado(const TablaDatos& tabla, const RolesAutoDashboard& roles) {
    PlanDatosVanta plan = roles.plan_datos;
    // Tested again here, because the flag may be set on roles where metric and cost are missing or
    // name the same column.
    if (roles.calcular_margen && roles.metrica && roles.costo && !iguales_ascii(*roles.metrica, *roles.costo)) {
        // A margin column that the plan already has is left as it is, so generating again from a
        // saved plan does not add it twice.
        auto agregar = [&](std::string_view nombre, OperacionColumnaCalculada op) {
            for (const ColumnaCalculadaVanta& c : plan.columnas_calculadas)
                if (iguales_ascii(c.nombre, nombre)) return;
            plan.columnas_calculadas.push_back({std::string(nombre), std::move(op)});
        };
        // The metric goes first and the cost second in both operations; swapping them would turn
        // the sign of the difference.
        agregar(kMargenPesos, {OperacionColumnaCalculada::Resta{*roles.metrica, *roles.costo}});
        agregar(kMargenPorcentaje, {OperacionColumnaCalculada::MargenPorcentaje{*roles.metrica, *roles.costo}});
    }
    // The working table as far as the dashboard reads it: its headers, its types and the rows
    // the classifier reads (the table itself under a neutral plan).
    const TablaDatos muestra =
        plan.es_neutro() ? TablaDatos{} : muestra_plan_datos(tabla, plan, kFilasClasificadas, kFilasLeidasPlan);
    // Refers to `muestra` or to the caller's table without copying it. From here on columns are
    // looked up in `t`, because the indexes in `k` belong to it and not to `tabla`.
    const TablaDatos& t = plan.es_neutro() ? tabla : muestra;
    const ClasificacionColumnas k = clasificar_columnas(t);
    DashboardVanta d = dashboard_vacio(
        std::string(etiqueta_enfoque(roles.enfoque)) + " — " +
        (tabro::recortar(tabla.nombre_archivo).empty() ? std::string("Tablero Personalizado") : tabla.nombre_archivo));
    // The plan travels with the dashboard because the margin cards name columns that it creates.
    // It is moved, so it must not be read below.
    d.plan_datos = std::move(plan);

    const auto e = existe(t, roles.entidad) ? roles.entidad
                   : !k.categoricas.empty() ? cabecera(t, k.categoricas, 0)
                   : !t.encabezados.empty() ? std::optional<std::string>(t.encabezados[0])
                                            : std::nullopt;
    std::optional<std::string> s;
    if (existe(t, roles.segmento)) {
        s = roles.segmento;
    } else {
        for (std::size_t c : k.categoricas)
            if (!e || t.encabezados[c] != *e) {
                s = t.encabezados[c];
                break;
            }
    }
    const auto f = existe(t, roles.fecha) ? roles.fecha : cabecera(t, k.fechas, 0);
    const auto m = existe(t, roles.metrica) ? roles.metrica : cabecera(t, k.numericas, 0);
    const bool margen_pesos = tiene_margen(t, kMargenPesos);
    const bool margen_porcentaje = tiene_margen(t, kMargenPorcentaje);
    // The profitability focus charts the margin in place of the metric, so totals, Pareto and
    // histogram all speak of profit.
    const std::optional<std::string> v =
        roles.enfoque == EnfoqueAutoDashboard::RentabilidadYMargenes && margen_pesos ? std::string(kMargenPesos) : m;
    // The margin charts group by segment, or by entity when there is no segment.
    const auto g = s ? s : e;
    const Valor val = valor_de(v);
    const FormatoValorKpi formato_v = v ? formato_de_columna(t, *v) : FormatoValorKpi::Numero;

    Pagina p1(d, "Resumen y Pareto 80/20", 3);
    if (!t.encabezados.empty())
        p1.tarjeta("Registros Activos", "Filas tras Plan de Datos y filtros", A::Azul, 1, 135, 320,
                   kpi(t.encabezados[0], AgregacionKpi::Conteo, FormatoValorKpi::Entero));
    if (v) {
        p1.tarjeta("Total " + *v, "Acumulado filtrado en vivo", A::Verde, 1, 135, 320, kpi(*v, AgregacionKpi::Suma, formato_v));
        if (margen_porcentaje)
            p1.tarjeta("Margen Promedio (%)", "Rentabilidad media calculada", A::Ambar, 1, 135, 320,
                       kpi(std::string(kMargenPorcentaje), AgregacionKpi::Promedio, FormatoValorKpi::Porcentaje));
        else
            p1.tarjeta("Promedio " + *v, "Media por registro activo", A::Cian, 1, 135, 320,
                       kpi(*v, AgregacionKpi::Promedio, formato_v));
    }
    if (e) {
        // Both branches are lvalues, so this binds to the existing text and makes no temporary.
        const std::string& dona = s ? *s : *e;
        p1.tarjeta("Pareto 80/20 — " + *e, "Vitales que concentran el 80% del resultado", A::Coral, 2, 310, 600,
                   W{W::Pareto{*e, val.col, val.agregacion, 15}});
        p1.tarjeta("Participación por " + dona, "Peso porcentual de cada vudiv", A::Ambar, 1, 310, 320,
                   W{W::DonaComposicion{dona, val.col, val.agregacion, 6}});
        p1.tarjeta("Top 10 " + *e + " (" + val.etiqueta + ")", "Con línea de promedio como referencia", A::Azul, 2, 300, 600,
                   W{W::BarrasCategoria{*e, val.col, val.agregacion, 10, true, true, {}, false}});
        p1.tarjeta("Detalle " + *e, "Tabla resumida con participación", A::Morado, 1, 300, 320,
                   W{W::TablaPivot{*e, val.col, val.agregacion, 12}});
    }
    if (s) p1.categorias(*s);
    // Both roles may name the same column; it then gets one slicer.
    if (e && (!s || *e != *s)) p1.categorias(*e);
    if (v) p1.rango(*v);
    p1.cerrar(true);

    Pagina p2(d,
              roles.enfoque == EnfoqueAutoDashboard::RentabilidadYMargenes ? "Rentabilidad y Segmentos"
                                                                           : "Por Segmento y Baja Rotación",
              2);
    // Crossing a column with itself would fill just the diagonal, so the pair must differ.
    if (s && e && !iguales_ascii(*s, *e)) {
        p2.tarjeta("Matriz " + *s + " × " + *e,
                   "Destaca automáticamente el producto más alto y el más bajo en cada segmento", A::Turquesa, 2, 340,
                   600, W{W::MatrizCruce{*s, *e, val.col, val.agregacion, 15, 10, true}});
        p2.tarjeta(*e + " por " + *s, "Barras comparativas por segmento", A::Indigo, 1, 320, 320,
                   W{W::BarrasSegmentadas{*e, *s, val.col, val.agregacion, 8, 5, false, true}});
    }
    if (margen_pesos && g)
        p2.tarjeta("Margen ($) por " + *g, "Rentabilidad neta acumulada", A::Verde, 1, 300, 320,
                   W{W::BarrasCategoria{*g, std::string(kMargenPesos), AgregacionCruce::Suma, 12, true, true, {}, false}});
    // Percentages are averaged and not summed: two rows at 10 and 30 give 20, not 40.
    if (margen_porcentaje && g)
        p2.tarjeta("Margen Promedio (%) por " + *g, "Porcentaje de utilidad respecto al ingreso", A::Lima, 1, 300, 320,
                   W{W::BarrasCategoria{*g, std::string(kMargenPorcentaje), AgregacionCruce::Promedio, 12, true, true, {},
                                        true}});
    if (roles.incluir_baja_rotacion && e) {
        // Width goes by the parity of the cards already placed: after 0 or 2 the card takes two
        // columns and 600 px, after 1 or 3 it takes one column and 320 px.
        const bool par = p2.tarjetas() % 2 == 0;
        // Ascending order makes the limit of ten keep the smallest values, the reverse of the Top
        // 10 card.
        p2.tarjeta("Baja Rotación — Menores " + *e, "Elementos con menor movimiento o venta (Bottom 10)", A::Naranja,
                   par ? 2 : 1, 320, par ? 600 : 320, W{W::BarrasCategoria{*e, val.col, val.agregacion, 10, false, true, {}, true}});
    }
    // A page without cards is dropped, as happens with no second column to cross, no margin and no
    // slow-moving card.
    p2.cerrar(false);

    Pagina p3(d, "Tiempo y Distribución", 2);
    // Without a value column the line counts rows per month, and the title says "Registros".
    if (f)
        p3.tarjeta("Línea de Tiempo — " + (v ? *v : std::string("Registros")), "Evolución cronológica agrupada por mes",
                   A::Azul, 2, 320, 600, W{W::LineaTiempo{*f, val.col, val.agregacion, GranularidadTiempo::Mes, true, false}});
    if (v && roles.incluir_histograma)
        p3.tarjeta("Distribución (Histograma) — " + *v, "Frecuencias por rango con Media y Mediana", A::Morado, 1, 320, 320,
                   W{W::Histograma{*v, 10, true}});
    // Pairs the value with the first numeric column that has another name, one scatter card at
    // most.
    if (v)
        for (std::size_t c : k.numericas)
            if (t.encabezados[c] != *v) {
                p3.tarjeta("Correlación " + *v + " vs " + t.encabezados[c], "Dispersión entre variables numéricas", A::Cian,
                           1, 320, 320, W{W::Dispersion{t.encabezados[c], *v, 1000}});
                break;
            }
    p3.cerrar(false);
    return d;
}

}  // namespace vanta
