// The audit and reconciled tables, and their file export.
#include "velto_cotra_core/tablas_derivadas.hpp"

#include "velto_cotra_core/comparacion.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/csv.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_core/xlsx.hpp"

#include <optional>
#include <unordered_map>

namespace cotra {

namespace {

using tabro::TablaDatos;
using tabro::TipoColumna;
using tabro::ValorCelda;

// The dash stands only for a missing value; a cell that is present gives its own text, whatever
// that is.
std::string texto_o_guion(const std::optional<ValorCelda>& v) { return v ? v->a_texto() : std::string("-"); }

// Used for rows that carry no cell changes. A modified row gets an empty text here because its
// detail is built from its changes instead. The return after the switch covers a value outside the
// enumeration.
std::string_view detalle_sin_cambios(EstadoFila estado) {
    switch (estado) {
        case EstadoFila::Identica: return "Sin variaciones";
        case EstadoFila::Modificada: return "";
        case EstadoFila::EliminadaSoloA: return "Registro ausente en Comparada B";
        case EstadoFila::NuevaSoloB: return "Registro nuevo en Comparada B";
    }
    return {};
}

// Row indexes count from 0 and the audit shows them from 1, so index 0 becomes 1. A row absent
// from that side gives an empty cell rather than a 0 that could be read as a row number.
ValorCelda celda_numero_de_fila(const std::optional<std::size_t>& fila) {
    return fila ? ValorCelda::numero(static_cast<double>(*fila + 1)) : ValorCelda::vacia();
}

// Copies a source row's cells into `destino` at the places given (cells past `lugares`
// or past the row's width are dropped).
void copiar_celdas(const TablaDatos& origen, std::size_t fila, const std::vector<std::size_t>& lugares,
                   tabro::Fila& destino) {
    const auto& celdas = origen.filas[fila];
    // Rows may be shorter or longer than the heading list. Taking the smaller size keeps both
    // indexings in range, and target cells with no source keep the value they had, which the
    // overlay of B on A relies on.
    const std::size_t n = std::min(celdas.size(), lugares.size());
    for (std::size_t i = 0; i < n; ++i)
        if (lugares[i] < destino.size()) destino[lugares[i]] = celdas[i];
}

}  // namespace

// Returns one text per change, in the order of `cambios`. A cost going from 1480 to 1595 gives
// "CostoUnitario: 1480 -> 1595 (+115.00)"; a change without a delta, such as one between texts,
// ends after the second value.
std::vector<std::string> texto_cambio_auditoria(const ResultadoComparacion& resultado,
                                               const std::vector<CambioCelda>& cambios) {
    std::vector<std::string> textos;
    textos.reserve(cambios.size());
    for (const CambioCelda& c : cambios) {
        std::string t(resultado.nombre_columna(c));
        t += ": " + texto_o_guion(c.valor_base) + " -> " + texto_o_guion(c.valor_comparada);
        if (c.delta) t += " (" + texto_delta(*c.delta) + ")";
        textos.push_back(std::move(t));
    }
    return textos;
}

// Produces one audit row per compared row, in the order of the result. The change count is written
// as a number, so it is 0 for identical, removed and added rows that carry no changes.
TablaDatos construir_tabla_auditoria(const ResultadoComparacion& resultado, bool solo_diferencias) {
    auto t = TablaDatos::con_filas_vacias(
        "Auditoria_VeltoCotra.xlsx",
        {"Estado", "Clave / Fila", "Fila_Base_A", "Fila_Comparada_B", "Campos_Modificados", "Detalle_Cambios"}, 0,
        TipoColumna::Automatico, "$");
    t.tipos_columnas = {TipoColumna::Texto,  TipoColumna::Texto,  TipoColumna::Numero,
                        TipoColumna::Numero, TipoColumna::Numero, TipoColumna::Texto};
    for (const FilaComparada& f : resultado.filas) {
        // Only identical rows are filtered out; rows found on a single side count as differences
        // and stay.
        if (solo_diferencias && f.estado == EstadoFila::Identica) continue;
        std::string detalle;
        if (f.cambios.empty()) {
            detalle = detalle_sin_cambios(f.estado);
        } else {
            // All the changes of a row share one cell. For SKU 00142 of the sample it reads
            // "CostoUnitario: 1480 -> 1595 (+115.00) | Stock: 42 -> 38 (-4.00)".
            const auto textos = texto_cambio_auditoria(resultado, f.cambios);
            for (std::size_t i = 0; i < textos.size(); ++i) {
                if (i) detalle += " | ";
                detalle += textos[i];
            }
        }
        // The six cells follow the order of the headings and of `tipos_columnas` above; the three
        // lists must change together.
        t.filas.push_back(tabro::Fila{ValorCelda::texto(etiqueta_estado(f.estado)), ValorCelda::texto(f.clave),
                                      celda_numero_de_fila(f.fila_base), celda_numero_de_fila(f.fila_comparada),
                                      ValorCelda::numero(static_cast<double>(f.cambios.size())),
                                      ValorCelda::texto(detalle)});
    }
    return t;
}

// Merges both tables row by row according to `decisiones`, where entry k belongs to
// `resultado.filas[k]`. A list shorter than the result is accepted: the rows past its end count as
// UsarA. The columns are those of `base`, followed by the ones only `comparada` has.
TablaDatos construir_tabla_conciliada(const TablaDatos& base, const TablaDatos& comparada,
                                      const ResultadoComparacion& resultado,
                                      const std::vector<DecisionConciliacion>& decisiones) {
    std::vector<std::string> encabezados = base.encabezados;
    std::vector<TipoColumna> tipos;
    for (std::size_t i = 0; i < base.encabezados.size(); ++i) tipos.push_back(base.tipo_columna(i));
    // Base columns map to themselves by position, not by name, so two base columns with the same
    // name each keep their own data.
    std::vector<std::size_t> lugares_a(base.encabezados.size());
    for (std::size_t i = 0; i < lugares_a.size(); ++i) lugares_a[i] = i;
    // Each Comparada B column goes to the first column of its name, a Comparada B one added
    // before it included; the first place of each name is kept in a map.
    std::unordered_map<std::string, std::size_t> lugar_de_nombre;
    // `try_emplace` leaves an existing entry alone, so when a name repeats the lowest position
    // wins.
    for (std::size_t k = 0; k < encabezados.size(); ++k) lugar_de_nombre.try_emplace(nombre_comparable(encabezados[k]), k);
    std::vector<std::size_t> lugares_b;
    for (std::size_t j = 0; j < comparada.encabezados.size(); ++j) {
        // The size is read before the heading is appended, so it is exactly the index the new
        // column will take. In the sample, SKU to Estatus find places 0 to 5 and UltimaRevision is
        // added at 6. The type is pushed along with the heading to keep both lists the same
        // length.
        const auto [it, nuevo] = lugar_de_nombre.try_emplace(nombre_comparable(comparada.encabezados[j]), encabezados.size());
        if (nuevo) {
            encabezados.push_back(comparada.encabezados[j]);
            tipos.push_back(comparada.tipo_columna(j));
        }
        lugares_b.push_back(it->second);
    }
    // Has to be taken here, since `encabezados` is moved into the table a few lines below.
    const std::size_t ancho = encabezados.size();
    // A symbol made only of blanks counts as none and gives way to the default; otherwise the
    // base's symbol is kept as written, without trimming.
    std::string simbolo(tabro::recortar(base.simbolo_moneda).empty() ? tabro::simbolo_moneda_por_defecto()
                                                                    : std::string_view(base.simbolo_moneda));
    auto t = TablaDatos::con_filas_vacias("Conciliada_VeltoCotra.xlsx", std::move(encabezados), 0,
                                          TipoColumna::Automatico, simbolo);
    if (ancho > 0) t.tipos_columnas = std::move(tipos);

    const std::size_t na = base.filas.size(), nb = comparada.filas.size();
    for (std::size_t k = 0; k < resultado.filas.size(); ++k) {
        const FilaComparada& f = resultado.filas[k];
        // The result comes as a separate argument from the tables, so its row indexes are checked
        // against their real sizes. An index out of range is treated as if the row were absent
        // from that side.
        const bool con_a = f.fila_base && *f.fila_base < na;
        const bool con_b = f.fila_comparada && *f.fila_comparada < nb;
        switch (decision_de_fila(decisiones, k)) {
            case DecisionConciliacion::Omitir: break;
            case DecisionConciliacion::UsarB: {
                // Choosing B for a row that exists only in A, such as 00419 in the sample, leaves
                // it out of the merged table.
                if (!con_b) break;
                tabro::Fila fila(ancho);
                // A goes first and B is written over it, so the order matters: shared columns end
                // with B's value, even an empty one, and columns only A has keep A's.
                if (con_a) copiar_celdas(base, *f.fila_base, lugares_a, fila);
                copiar_celdas(comparada, *f.fila_comparada, lugares_b, fila);
                t.filas.push_back(std::move(fila));
                break;
            }
            case DecisionConciliacion::UsarA: {
                // UsarA is also what a missing decision means, so rows only in B, such as 00740,
                // are left out unless UsarB is chosen for them. For rows that are kept, the
                // columns only B has stay as default cells.
                if (!con_a) break;
                tabro::Fila fila(ancho);
                copiar_celdas(base, *f.fila_base, lugares_a, fila);
                t.filas.push_back(std::move(fila));
                break;
            }
        }
    }
    return t;
}

// Ensures the path ends in a format the export can write. A csv or xlsx path comes back as given;
// any other extension is replaced, and a name without one gets it added: "informe.txt" and
// "informe" both become "informe.xlsx".
std::filesystem::path ruta_exportacion_tabla(const std::filesystem::path& ruta) {
    const auto extension = tabro::extension_minuscula(ruta);
    if (extension && (*extension == "csv" || *extension == "xlsx")) return ruta;
    std::filesystem::path r = ruta;
    const auto tal_cual = tabro::extension_de_ruta(ruta.filename().string());
    std::string nombre = ruta.filename().string();
    // Cuts the extension and its dot, which is the extra 1. The length comes from the extension as
    // written in this same name.
    if (tal_cual) nombre.resize(nombre.size() - tal_cual->size() - 1);
    r.replace_filename(nombre + ".xlsx");
    return r;
}

// Returns the path really written, which can differ from `ruta`, and the number of data rows,
// headings not counted. On failure only the message text of the underlying error is passed on.
std::expected<TablaExportada, std::string> exportar_tabla_derivada(const TablaDatos& tabla,
                                                                   const std::filesystem::path& ruta) {
    TablaExportada hecho{ruta_exportacion_tabla(ruta), tabla.filas.size()};
    // The check uses the adjusted path, so whatever is not csv at this point is xlsx.
    if (tabro::extension_minuscula(hecho.ruta) == std::optional<std::string>("csv")) {
        auto escrito = tabro::exportar_tabla_csv_hoja(tabla, hecho.ruta);
        if (!escrito) return std::unexpected(escrito.error().mensaje());
        return hecho;
    }
    // The whole workbook is built in memory before any file is written, so a failure to build it
    // returns without reaching the write.
    auto bytes = tabro::guardar_tabla_xlsx(tabla);
    if (!bytes) return std::unexpected(bytes.error().mensaje());
    auto escrito = tabro::escribir_archivo_atomico(hecho.ruta, *bytes);
    if (!escrito) return std::unexpected(escrito.error().mensaje());
    return hecho;
}

}  // namespace cotra
