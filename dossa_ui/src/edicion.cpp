// The rules behind the editing surfaces: section-list rows and requests, the inspector's
// write-back, the choice lists' effects and the Velto-TeX snippets.
#include "dossa_ui/edicion.hpp"

#include <algorithm>
#include <array>

namespace dossa_ui {

namespace {

// Turns what the editing surfaces produce into changes on the application state, and supplies the
// texts and choices they show. List actions arrive as a variant and are either applied to the
// block vector here or passed to the block commands of `AppReportes`. The inspector works on a
// copy of a block, which is written back by id once it has changed. The remaining functions are
// small rules without shared state: labels for sections and KPI modes, default KPIs, snippets
// built from the table's columns, and the effect of picking a list entry.
constexpr std::array<std::string_view, 10> kNombresTipo = {
    "Portada y Contexto",  "Indicadores Clave (KPIs)", "Tabla Dinámica Agrupada", "Auditoría de Calidad",
    "Muestra Tabular",     "Conclusiones y Notas",     "Caja de Destacado",       "Firmas de Aprobación",
    "Salto de Página",     "Código Velto-TeX (LaTeX)",
};

// The number is the section type passed to `nuevo_bloque`, so entries can be reordered freely
// while each keeps its number. This shorter menu leaves out types 0, 3 and 4.
constexpr EntradaInsertar kInsertarDebajo[] = {
    {"Caja de Destacado", 6}, {"Tarjetas KPI", 1}, {"Tabla Agrupada", 2}, {"Conclusiones / Nota", 5},
    {"Firmas de Aprobación", 7}, {"Bloque Velto-TeX (LaTeX)", 9}, {"Salto de Página", 8},
};

constexpr EntradaInsertar kBotonesAgregar[] = {
    {"+ Portada", 0}, {"+ KPIs", 1},    {"+ Agrupada", 2}, {"+ Destacado", 6}, {"+ Calidad", 3},
    {"+ Muestra", 4}, {"+ Nota", 5},    {"+ Firmas", 7},   {"+ LaTeX", 9},     {"+ Salto pág.", 8},
};

// Returns `end()` when no block has the id, so callers must compare before using it. The iterator
// lasts only until the vector is next inserted into or erased from.
std::vector<dossa::BloqueReporte>::iterator buscar(std::vector<dossa::BloqueReporte>& bloques, std::string_view id) {
    return std::find_if(bloques.begin(), bloques.end(), [&](const dossa::BloqueReporte& b) { return b.id == id; });
}

}  // namespace

// An index beyond the table falls back to the first name instead of reading past the array.
std::string_view nombre_tipo_seccion(std::size_t tipo) { return kNombresTipo[tipo < kNombresTipo.size() ? tipo : 0]; }

// Relies on `kNombresTipo` following the order of the variant's alternatives; a new alternative
// needs its name at the same position.
std::string_view nombre_tipo_seccion(const dossa::SeccionReporte& seccion) {
    return nombre_tipo_seccion(seccion.variante.index());
}

std::vector<FilaListaSecciones> filas_lista_secciones(std::span<const dossa::BloqueReporte> bloques) {
    std::vector<FilaListaSecciones> filas;
    filas.reserve(bloques.size());
    for (const dossa::BloqueReporte& b : bloques)
        filas.push_back({b.id, std::string(nombre_tipo_seccion(b.seccion)), b.visible});
    return filas;
}

std::span<const EntradaInsertar> entradas_insertar_debajo() { return kInsertarDebajo; }
std::span<const EntradaInsertar> botones_agregar() { return kBotonesAgregar; }

void aplicar_accion_lista(AppReportes& app, const std::optional<AccionListaSecciones>& accion) {
    if (!accion) return;
    auto& bloques = app.plantilla.bloques;
    std::visit(
        [&]<class A>(const A& a) {
            if constexpr (std::is_same_v<A, accion_lista::AlternarVisible>) {
                if (auto it = buscar(bloques, a.id); it != bloques.end()) it->visible = !it->visible;
                app.plantilla_modificada = true;
                app.recompilar = true;
            } else if constexpr (std::is_same_v<A, accion_lista::Mover>) {
                auto it = buscar(bloques, a.id);
                if (it == bloques.end()) return;
                // Signed positions let a move above the first block show up as a negative target
                // instead of wrapping around.
                const std::int64_t i = it - bloques.begin();
                const std::int64_t t = i + a.desplazamiento;
                // A move past either end is ignored and leaves the template unmarked. In a list of
                // four, moving index 3 by +1 gives 4 and stops here, while moving index 2 by -1
                // swaps it with index 1.
                if (t < 0 || t >= static_cast<std::int64_t>(bloques.size())) return;
                // Exchanges two blocks and does not shift those in between, so an offset of 2
                // would leave the middle one where it was.
                std::swap(bloques[static_cast<std::size_t>(i)], bloques[static_cast<std::size_t>(t)]);
                app.plantilla_modificada = true;
                app.recompilar = true;
            } else if constexpr (std::is_same_v<A, accion_lista::Duplicar>) {
                // No flags are set in this branch or the two after it, because the called commands
                // set them.
                app.duplicar_bloque(a.id);
            } else if constexpr (std::is_same_v<A, accion_lista::InsertarDebajo>) {
                app.insertar_bloque_despues(a.id, a.tipo);
            } else {
                // Makes a new action type fail to compile until it has its own branch, instead of
                // falling through to deletion.
                static_assert(std::is_same_v<A, accion_lista::Eliminar>);
                app.eliminar_bloque(a.id);
            }
        },
        *accion);
}

void escribir_copia_inspector(AppReportes& app, const dossa::BloqueReporte& copia, bool cambiado) {
    if (!cambiado) return;
    // The block is looked up again by id, so a reordered list still receives the copy in the right
    // place and a copy whose block is gone is dropped.
    if (auto it = buscar(app.plantilla.bloques, copia.id); it != app.plantilla.bloques.end()) *it = copia;
    app.plantilla_modificada = true;
    app.recompilar = true;
}

// With columns Ingreso and Costo this gives "Nuevo KPI (Ingreso)" summing Ingreso. Without columns
// the placeholder name "Col" is used in both places.
dossa::KpiReporte nuevo_kpi(std::span<const std::string> columnas) {
    const std::string c = columnas.empty() ? std::string("Col") : columnas.front();
    return {"Nuevo KPI (" + c + ")", dossa::ModoKpiReporte::suma_columna(c), {}, {}};
}

// Only decides what to display. An unset choice shows the first column, but `col_valor` itself
// stays unset.
std::string columna_valor_mostrada(const std::optional<std::string>& col_valor, std::span<const std::string> columnas) {
    if (col_valor) return *col_valor;
    return columnas.empty() ? std::string() : columnas.front();
}

std::span<const Fragmento> fragmentos_bloque_latex() {
    // Static because the returned span points into it; a local vector would be gone when the
    // caller reads it.
    static const std::vector<Fragmento> f = {
        {"+ Negrita", "\\textbf{texto}"},
        {"+ Lista", "\n\\begin{itemize}\n  \\item Punto 1\n  \\item Punto 2\n\\end{itemize}\n"},
        {"+ Ecuación", "\n$$\\text{Margen} = \\frac{A - B}{A} \\times 100$$\n"},
        {"+ Callout", "\n\\begin{callout}[Nota]{info}\nDetalle relevante.\n\\end{callout}\n"},
        {"+ \\sum{Col}", "\\sum{Ingreso}"},
        {"+ \\table", "\n\\table[10]\n"},
    };
    return f;
}

// Returned by value, unlike the fixed list above, since the texts depend on the table. With
// columns Region, Mes, Ingreso the snippets read `\sum{Ingreso}` and
// `\groupby{Region}{Ingreso}[10]`; with one column, both places name it. A null or column-less
// table uses sample names.
std::vector<Fragmento> fragmentos_codigo(const tabro::TablaDatos* tabla) {
    const bool con_columnas = tabla != nullptr && tabla->columnas() > 0;
    const std::string primera = con_columnas ? tabla->encabezados.front() : std::string("Categoria");
    const std::string ultima = con_columnas ? tabla->encabezados.back() : std::string("Ingreso");
    return {
        {"+ \\section", "\n\\section{Nueva Sección}\n"},
        {"+ \\subsection", "\n\\subsection{Subsección}\n"},
        {"+ \\textbf", "\\textbf{texto destacado}"},
        {"+ Lista", "\n\\begin{itemize}\n  \\item Punto 1\n  \\item Punto 2\n\\end{itemize}\n"},
        {"+ Callout", "\n\\begin{callout}[Hallazgo Clave]{info}\nObservación relevante del análisis.\n\\end{callout}\n"},
        {"+ Ecuación $$", "\n$$\\text{Margen} = \\frac{Ingreso - Costo}{Ingreso} \\times 100$$\n"},
        {"+ \\sum{...}", "\\sum{" + ultima + "}"},
        {"+ \\groupby", "\n\\groupby{" + primera + "}{" + ultima + "}[10]\n"},
        {"+ \\table", "\n\\table[12]\n"},
        {"+ Firmas",
         "\n\\begin{signatures}\n  Analista | Elaboró | Área \\\\\n  Dirección | Aprobó | Gerencia \\\\\n\\end{signatures}\n"},
        {"+ \\newpage", "\n\\newpage\n"},
    };
}

std::string_view etiqueta_modo_kpi(const dossa::ModoKpiReporte& modo) {
    using T = dossa::ModoKpiReporte::Tipo;
    if (modo.tipo == T::FormulaFx) return "Fórmula fx";
    // The enum value is the index into the list, so the other modes must keep the order of
    // `kEntradasModoKpi`.
    return kEntradasModoKpi[static_cast<std::size_t>(modo.tipo)];
}

// Entries 0 to 3 map one by one and any other becomes a formula. With Ingreso suggested, entry 4
// gives `=SUMA([Ingreso])`. Without a suggestion, the sum and average modes get an empty column
// name while the formula gets "Col".
dossa::ModoKpiReporte modo_kpi_elegido(std::size_t entrada, const std::optional<std::string>& sugerida) {
    const std::string columna = sugerida.value_or(std::string());
    switch (entrada) {
        case 0: return dossa::ModoKpiReporte::conteo_filas();
        case 1: return dossa::ModoKpiReporte::completitud_global();
        case 2: return dossa::ModoKpiReporte::suma_columna(columna);
        case 3: return dossa::ModoKpiReporte::promedio_columna(columna);
        default: return dossa::ModoKpiReporte::formula_fx("=SUMA([" + (sugerida ? *sugerida : std::string("Col")) + "])");
    }
}

void elegir_agregacion(std::size_t entrada, dossa::AgregacionReporte& agregacion,
                       std::optional<std::string>& col_valor, const std::optional<std::string>& sugerida) {
    // The entry is cast straight to the enum, so list order and enum order must agree. Larger
    // entries are held at 4: entry 7 gives the same result as entry 4.
    agregacion = static_cast<dossa::AgregacionReporte>(std::min<std::size_t>(entrada, 4));
    // A column already chosen is kept, and choosing the count does not clear it, so it is still
    // there when the user returns to another aggregation.
    if (agregacion != dossa::AgregacionReporte::Conteo && !col_valor) col_valor = sugerida;
}

}  // namespace dossa_ui
