// The commands that change the template's block list and switch between the visual editor
// and the Velto-TeX code mode. Each marks the template changed and the preview stale.
#include <algorithm>
#include <string>

#include "dossa_ui/app.hpp"
#include "tabro_core/texto.hpp"
#include "velto_dossa_core/latex.hpp"

namespace dossa_ui {

namespace {

namespace sec = dossa::seccion;

// Keeps the template's block list and its choice between visual sections and whole-document code.
// New blocks are built by `nuevo_bloque`, which fills the section's starting content through
// `seccion_nueva` and takes an id from the template; the add and insert commands then place the
// block. The list commands also keep `bloque_seleccionado` in step with the list, and set
// `plantilla_modificada` and `recompilar` rather than compiling themselves. Switching to code mode
// fills the document text from the blocks only when that text is blank.
constexpr std::string_view kCodigoInicial =
    "\\textbf{Análisis Técnico:} Total de \\var{filas} registros evaluados.\n"
    "\n"
    "$$\\text{Eficiencia} = \\frac{100}{1} \\%$$\n"
    "\n"
    "\\begin{itemize}\n"
    "  \\item Primer punto clave\n"
    "  \\item Segundo punto clave\n"
    "\\end{itemize}";

bool es_numerica(tabro::TipoColumna t) {
    return t == tabro::TipoColumna::Numero || t == tabro::TipoColumna::Moneda || t == tabro::TipoColumna::Porcentaje;
}

// The numbers accepted here are the same ones the insert menus carry, and they must match the
// order of the variant's alternatives, because the section list names a block by the variant's
// index. An unknown number gives the cover section, as 0 does.
dossa::SeccionReporte::Variante seccion_nueva(std::uint32_t tipo, const dossa::PlantillaVdss& plantilla,
                                              const std::optional<tabro::TablaDatos>& tabla) {
    switch (tipo) {
        case 1: return sec::ResumenKpis{"Indicadores Clave", {}};
        case 2: {
            // A table can be loaded and still have no columns, so both are checked before
            // `front()` is called.
            const bool con_columnas = tabla && tabla->columnas() > 0;
            const std::string c = con_columnas ? tabla->encabezados.front() : std::string("Columna 1");
            std::optional<std::string> valor;
            // Takes the first numeric column as the value and stops there. With headers Region,
            // Ingreso (currency) and Costo (number), the section groups by Region and sums
            // Ingreso.
            if (tabla)
                for (std::size_t i = 0; i < tabla->columnas(); ++i)
                    if (es_numerica(tabla->tipo_columna(i))) {
                        valor = tabla->encabezados[i];
                        break;
                    }
            // Without a numeric column there is nothing to add up, so the section counts instead
            // and `valor` stays empty.
            const dossa::AgregacionReporte agregacion =
                valor ? dossa::AgregacionReporte::Suma : dossa::AgregacionReporte::Conteo;
            return sec::TablaAgrupada{"Resumen por " + c, c, valor, agregacion, 10, true};
        }
        case 3: return sec::CalidadDeDatos{"Auditoría de Calidad", 20};
        case 4: return sec::MuestraTabular{"Muestra de Datos", 15, {}};
        case 5: return sec::NotaConclusiones{"Conclusiones", "Observaciones y próximos pasos."};
        case 6:
            return sec::DestacadoCallout{
                "Hallazgo Destacado", dossa::NivelDestacado::Info,
                "Resume aquí el mensaje clave, alerta o recomendación prioritaria del informe."};
        case 7:
            // Both signature rows take the organisation from the template as it is now; they are
            // copies, so a later change to the template's author or organisation does not reach
            // them.
            return sec::FirmasAprobacion{"Firmas y Validación Formal",
                                         {{plantilla.autor, "Elaboró", plantilla.organizacion},
                                          {"Gerencia / Dirección", "Revisó y Aprobó", plantilla.organizacion}}};
        case 8: return sec::SaltoPagina{"Nueva Página"};
        case 9: return sec::BloqueLatex{"Sección Velto-TeX", std::string(kCodigoInicial), true};
        default: return sec::PortadaYResumen{"Contexto general del informe.", true};
    }
}

}  // namespace

dossa::BloqueReporte AppReportes::nuevo_bloque(std::uint32_t tipo) {
    dossa::BloqueReporte b;
    b.seccion.variante = seccion_nueva(tipo, plantilla, tabla);
    b.id = plantilla.nuevo_id_bloque();
    b.visible = true;
    return b;
}

void AppReportes::agregar_bloque(std::uint32_t tipo) {
    dossa::BloqueReporte b = nuevo_bloque(tipo);
    // The id is read before the move on the next line, which may leave `b` without it.
    bloque_seleccionado = b.id;
    plantilla.bloques.push_back(std::move(b));
    plantilla_modificada = true;
    recompilar = true;
}

void AppReportes::insertar_bloque_despues(std::string_view id, std::uint32_t tipo) {
    dossa::BloqueReporte b = nuevo_bloque(tipo);
    bloque_seleccionado = b.id;
    auto& bloques = plantilla.bloques;
    auto it = std::find_if(bloques.begin(), bloques.end(), [&](const dossa::BloqueReporte& x) { return x.id == id; });
    // An id that is not in the list appends the block at the end. With blocks A, B, C and id B,
    // the new block lands at index 2, between B and C.
    bloques.insert(it == bloques.end() ? bloques.end() : it + 1, std::move(b));
    plantilla_modificada = true;
    recompilar = true;
}

void AppReportes::duplicar_bloque(std::string_view id) {
    auto& bloques = plantilla.bloques;
    auto it = std::find_if(bloques.begin(), bloques.end(), [&](const dossa::BloqueReporte& x) { return x.id == id; });
    if (it == bloques.end()) return;
    // A full copy is taken before the list changes, because the insertion below can reallocate the
    // vector and invalidate `it`. That is also why the position is kept as an offset.
    dossa::BloqueReporte copia = *it;
    const std::ptrdiff_t pos = it - bloques.begin();
    // The copy needs an id of its own: the list is searched by id, and a shared one would always
    // resolve to the original.
    copia.id = plantilla.nuevo_id_bloque();
    bloque_seleccionado = copia.id;
    bloques.insert(bloques.begin() + pos + 1, std::move(copia));
    plantilla_modificada = true;
    recompilar = true;
}

void AppReportes::eliminar_bloque(std::string_view id) {
    std::erase_if(plantilla.bloques, [&](const dossa::BloqueReporte& x) { return x.id == id; });
    // The selection moves only when the removed block was the selected one. It then goes to the
    // first remaining block, or stays empty when the list is empty, so it does not point at a
    // removed id.
    if (bloque_seleccionado && *bloque_seleccionado == id) {
        bloque_seleccionado.reset();
        if (!plantilla.bloques.empty()) bloque_seleccionado = plantilla.bloques.front().id;
    }
    plantilla_modificada = true;
    recompilar = true;
}

void AppReportes::fijar_modo_codigo(bool activo) {
    plantilla.modo_codigo_latex = activo;
    // Text already written survives leaving and re-entering code mode. Only an empty or blank
    // document is generated from the blocks.
    if (activo && tabro::recortar(plantilla.codigo_latex_documento).empty()) generar_codigo_desde_bloques();
    plantilla_modificada = true;
    recompilar = true;
    // Set last on purpose: `generar_codigo_desde_bloques` writes its own status message, which
    // this one replaces.
    mensaje_estado = activo ? "Modo Código Velto-TeX (estilo LaTeX) activo." : "Editor Visual por secciones activo.";
}

// Overwrites whatever code the document holds, without asking. `fijar_modo_codigo` therefore
// checks for blank text before calling it.
void AppReportes::generar_codigo_desde_bloques() {
    if (tabla) {
        plantilla.codigo_latex_documento = dossa::generar_codigo_latex_desde_bloques(plantilla, *tabla);
    } else {
        // A stand-in with one column: the text only counts the table's columns.
        tabro::TablaDatos datos;
        datos.nombre_archivo = "Datos";
        datos.encabezados = {"Columna 1"};
        datos.tipos_columnas = {tabro::TipoColumna::Automatico};
        datos.filas.push_back(tabro::Fila{tabro::ValorCelda()});
        datos.filas.push_back(tabro::Fila{tabro::ValorCelda()});
        datos.simbolo_moneda = "$";
        plantilla.codigo_latex_documento = dossa::generar_codigo_latex_desde_bloques(plantilla, datos);
    }
    plantilla_modificada = true;
    recompilar = true;
    mensaje_estado = "Código Velto-TeX generado a partir de las secciones visuales actuales.";
}

}  // namespace dossa_ui
