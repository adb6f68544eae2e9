// The drop-downs' entries: fixed lists of values and labels, texts handed in, and the
// origins an input port may be connected from.
#include "ui/listas_eleccion.hpp"

#include <imgui.h>

#include "velto_ui_common/etiquetas.hpp"

namespace rivel_ui {

namespace {

// Draws the selectable entries inside an open combo and reports a click, keeping no state between
// frames. The enum and batch lists run through one template that marks the table value equal to
// the caller's and stores the clicked one. Weekdays and free texts have their own loops because
// they compare strings. Origins are first built as pairs of label and request, then drawn by
// position, so a click yields the request beside its label. Each drawing loop pushes the entry's
// index as ID and pops it before moving on.
template <class T, std::size_t N>
bool lista(const std::array<OpcionLista<T>, N>& opciones, T& valor) {
    bool elegido = false;
    for (std::size_t i = 0; i < N; ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(opciones[i].etiqueta, opciones[i].valor == valor)) {
            valor = opciones[i].valor;
            elegido = true;
        }
        ImGui::PopID();
    }
    return elegido;
}

// The port name origenes_entrada puts in brackets after the title of a node with several outputs.
// There is no default case: a value outside the six falls through to the empty string, so a new
// output without a case would show as "[]".
const char* etiqueta_puerto_origen(rivel::PuertoSalida puerto) {
    switch (puerto) {
        case rivel::PuertoSalida::Principal:
            return "Out";
        case rivel::PuertoSalida::Verdadero:
            return "Sí";
        case rivel::PuertoSalida::Falso:
            return "No";
        case rivel::PuertoSalida::RamaA:
            return "A";
        case rivel::PuertoSalida::RamaB:
            return "B";
        case rivel::PuertoSalida::RamaOtros:
            return "Otro";
    }
    return "";
}

}  // namespace

using tabro::TipoColumna;
// Row order is display order. The tables get external linkage from the header's extern
// declarations, since a namespace-scope const is otherwise local to its file; a row added here
// needs the array size raised in both places.
const std::array<OpcionLista<TipoColumna>, 7> kOpcionesTipoColumna = {{
    {TipoColumna::Automatico, "Automático"},
    {TipoColumna::Texto, "Texto"},
    {TipoColumna::Numero, "Número"},
    {TipoColumna::Moneda, "Moneda"},
    {TipoColumna::Porcentaje, "Porcentaje"},
    {TipoColumna::Fecha, "Fecha"},
    {TipoColumna::Booleano, "Booleano"},
}};
const std::array<OpcionLista<tabro::TipoUnion>, 6> kOpcionesTipoUnion = {{
    {tabro::TipoUnion::Izquierda, "Izquierda (LEFT JOIN)"},
    {tabro::TipoUnion::Interna, "Interna (INNER JOIN)"},
    {tabro::TipoUnion::Derecha, "Derecha (RIGHT JOIN)"},
    {tabro::TipoUnion::Completa, "Completa (FULL OUTER)"},
    {tabro::TipoUnion::AntiIzquierda, "Solo sin cruce (ANTI LEFT)"},
    {tabro::TipoUnion::SemiIzquierda, "Solo con cruce (SEMI LEFT)"},
}};
const std::array<OpcionLista<rivel::OperadorLogico>, 4> kOpcionesOperadorLogico = {{
    {rivel::OperadorLogico::And, "Y lógico (AND — ambas verdaderas)"},
    {rivel::OperadorLogico::Or, "O lógico (OR — al menos una)"},
    {rivel::OperadorLogico::Xor, "O exclusivo (XOR — exactamente una)"},
    {rivel::OperadorLogico::Not, "Negación (NOT — invierte condición A)"},
}};
const std::array<OpcionLista<rivel::ModoCiclo>, 2> kOpcionesModoCiclo = {{
    {rivel::ModoCiclo::RepetirNVeces, "Repetir fórmula N veces (con parada opcional)"},
    {rivel::ModoCiclo::IterarPorVudiv, "Iterar por vudiv de columna (Subtotales/Fx)"},
}};
const std::array<OpcionLista<rivel::ModoUnirRamas>, 3> kOpcionesModoUnirRamas = {{
    {rivel::ModoUnirRamas::AnexarFilas, "Anexar filas (A + B)"},
    {rivel::ModoUnirRamas::AnexarSinDuplicados, "Anexar y quitar duplicados"},
    {rivel::ModoUnirRamas::CruzarPorClave, "Cruzar por columna clave (Join Izq.)"},
}};
const std::array<OpcionLista<rivel::FormatoSalidaTarea>, 4> kOpcionesFormatoReporte = {{
    {rivel::FormatoSalidaTarea::PdfNativo, "PDF Nativo (.pdf)"},
    {rivel::FormatoSalidaTarea::HtmlOffline, "Web HTML5 (.html)"},
    {rivel::FormatoSalidaTarea::ExcelMultiHoja, "Excel Multi-hoja (.xlsx)"},
    {rivel::FormatoSalidaTarea::Markdown, "Markdown (.md)"},
}};
const std::array<OpcionLista<dossa::EstiloPlantillaReporte>, 4> kOpcionesEstiloReporte = {{
    {dossa::EstiloPlantillaReporte::EjecutivoCorporativo, "Ejecutivo Corporativo"},
    {dossa::EstiloPlantillaReporte::AuditoriaCalidad, "Auditoría y Calidad de Datos"},
    {dossa::EstiloPlantillaReporte::OperativoCompacto, "Operativo Compacto"},
    {dossa::EstiloPlantillaReporte::ResumenFinanciero, "Resumen Financiero"},
}};
const std::array<OpcionLista<rivel::FrecuenciaTarea>, 5> kOpcionesFrecuencia = {{
    {rivel::FrecuenciaTarea::Manual, "Solo manual"},
    {rivel::FrecuenciaTarea::CadaHora, "Cada hora"},
    {rivel::FrecuenciaTarea::Diaria, "Diaria"},
    {rivel::FrecuenciaTarea::Semanal, "Semanal"},
    {rivel::FrecuenciaTarea::Mensual, "Mensual"},
}};
// T is const char* here, so comparing two values with == would compare addresses.
// lista_dias_semana compares each code with a std::string instead, which compares the characters.
const std::array<OpcionLista<const char*>, 7> kOpcionesDiaSemana = {{
    {"MON", "Lunes"},
    {"TUE", "Martes"},
    {"WED", "Miércoles"},
    {"THU", "Jueves"},
    {"FRI", "Viernes"},
    {"SAT", "Sábado"},
    {"SUN", "Domingo"},
}};
// The number in the row is what gets stored, so reordering rows changes just the display. The
// batch tab's kFormatosLote repeats these labels, but there the position is the value.
const std::array<OpcionLista<std::uint8_t>, 3> kOpcionesSalidaLote = {{
    {0, "CSV (.csv)"},
    {1, "Excel (.xlsx)"},
    {2, "Proyecto Velto (.vtbr)"},
}};

// These wrappers keep the template private to this file. Clicking the entry already selected also
// returns true, so true means clicked, not changed.
bool lista_tipos_columna(tabro::TipoColumna& valor) { return lista(kOpcionesTipoColumna, valor); }
bool lista_tipos_union(tabro::TipoUnion& valor) { return lista(kOpcionesTipoUnion, valor); }
bool lista_operadores_logicos(rivel::OperadorLogico& valor) { return lista(kOpcionesOperadorLogico, valor); }
bool lista_modos_ciclo(rivel::ModoCiclo& valor) { return lista(kOpcionesModoCiclo, valor); }
bool lista_modos_unir_ramas(rivel::ModoUnirRamas& valor) { return lista(kOpcionesModoUnirRamas, valor); }
bool lista_formatos_reporte(rivel::FormatoSalidaTarea& valor) { return lista(kOpcionesFormatoReporte, valor); }
bool lista_estilos_reporte(dossa::EstiloPlantillaReporte& valor) { return lista(kOpcionesEstiloReporte, valor); }
bool lista_frecuencias(rivel::FrecuenciaTarea& valor) { return lista(kOpcionesFrecuencia, valor); }
bool lista_salidas_lote(std::uint8_t& valor) { return lista(kOpcionesSalidaLote, valor); }

// The match is exact: a text that is none of the seven codes leaves every entry unmarked. A click
// ends the loop at once, so the later days are not drawn in that frame.
bool lista_dias_semana(std::string& valor) {
    for (std::size_t i = 0; i < kOpcionesDiaSemana.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        const bool clic = ImGui::Selectable(kOpcionesDiaSemana[i].etiqueta, valor == kOpcionesDiaSemana[i].valor);
        // Popped before the early return below; otherwise a click would leave the ID stack
        // unbalanced.
        ImGui::PopID();
        if (clic) {
            valor = kOpcionesDiaSemana[i].valor;
            return true;
        }
    }
    return false;
}

// A null `actual` marks nothing, and an empty list returns no value. All entries share the widget
// id "texto", so the pushed index is what keeps them apart, even when two texts are equal.
std::optional<std::string> lista_textos_seleccionables(const std::vector<std::string>& textos,
                                                       const std::string* actual) {
    std::optional<std::string> elegido;
    for (std::size_t i = 0; i < textos.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (velto::seleccionable_entero("texto", textos[i], actual && *actual == textos[i])) elegido = textos[i];
        ImGui::PopID();
    }
    return elegido;
}

// Gives one entry for the input data plus one per output port; a node without outputs adds none. A
// node "X" with the outputs Verdadero and Falso gives "X [Sí]" and "X [No]". Nodes are listed
// unfiltered, so the caller leaves out any that must not be offered.
std::vector<std::pair<std::string, SolicitudOrigen>> origenes_entrada(std::span<const rivel::NodoRivel> nodos,
                                                                      rivel::PuertoEntrada entrada) {
    std::vector<std::pair<std::string, SolicitudOrigen>> r;
    r.emplace_back("Entrada de Datos", SolicitudOrigen{"__ENTRADA__", rivel::PuertoSalida::Principal, entrada});
    for (const rivel::NodoRivel& n : nodos) {
        const std::span<const rivel::PuertoSalida> puertos = n.puertos_salida();
        for (rivel::PuertoSalida p : puertos) {
            // Built anew for each port, because the string is extended below and then moved into
            // the result.
            std::string etiqueta = n.titulo;
            if (puertos.size() > 1) etiqueta += std::string(" [") + etiqueta_puerto_origen(p) + "]";
            r.emplace_back(std::move(etiqueta), SolicitudOrigen{n.id, p, entrada});
        }
    }
    return r;
}

// Rebuilds the origins on each call, so labels follow the nodes' current titles. Nodes may share a
// title; the pushed index tells their entries apart and also finds the request to return.
std::optional<SolicitudOrigen> lista_origenes_entrada(std::span<const rivel::NodoRivel> nodos,
                                                      rivel::PuertoEntrada entrada) {
    std::optional<SolicitudOrigen> solicitud;
    const auto origenes = origenes_entrada(nodos, entrada);
    for (std::size_t i = 0; i < origenes.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (velto::seleccionable_entero("origen", origenes[i].first, false)) solicitud = origenes[i].second;
        ImGui::PopID();
    }
    return solicitud;
}

}  // namespace rivel_ui
