// The entries of the drop-downs other views open (column types, join kinds, the advanced
// blocks' modes, the task's report and schedule settings, the batch output, texts and input
// origins). Call one between a combo's begin and end: one selectable entry per value, the
// current one shown selected; a click stores the value and returns true.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tabro_core/celda.hpp"
#include "tabro_core/multitabla.hpp"
#include "velto_rivel_core/modelo.hpp"
#include "velto_rivel_core/tareas.hpp"

namespace rivel_ui {

// A value and its label in a choice list.
template <class T>
struct OpcionLista {
    T valor;
    const char* etiqueta;
};

extern const std::array<OpcionLista<tabro::TipoColumna>, 7> kOpcionesTipoColumna;
extern const std::array<OpcionLista<tabro::TipoUnion>, 6> kOpcionesTipoUnion;
extern const std::array<OpcionLista<rivel::OperadorLogico>, 4> kOpcionesOperadorLogico;
extern const std::array<OpcionLista<rivel::ModoCiclo>, 2> kOpcionesModoCiclo;
extern const std::array<OpcionLista<rivel::ModoUnirRamas>, 3> kOpcionesModoUnirRamas;
extern const std::array<OpcionLista<rivel::FormatoSalidaTarea>, 4> kOpcionesFormatoReporte;
extern const std::array<OpcionLista<dossa::EstiloPlantillaReporte>, 4> kOpcionesEstiloReporte;
extern const std::array<OpcionLista<rivel::FrecuenciaTarea>, 5> kOpcionesFrecuencia;
extern const std::array<OpcionLista<const char*>, 7> kOpcionesDiaSemana;
extern const std::array<OpcionLista<std::uint8_t>, 3> kOpcionesSalidaLote;

// The label of a value in its list; "" when the value is not in it.
template <class T, std::size_t N>
const char* etiqueta_opcion(const std::array<OpcionLista<T>, N>& opciones, const T& valor) {
    for (const OpcionLista<T>& o : opciones)
        if (o.valor == valor) return o.etiqueta;
    return "";
}

bool lista_tipos_columna(tabro::TipoColumna& valor);
bool lista_tipos_union(tabro::TipoUnion& valor);
bool lista_operadores_logicos(rivel::OperadorLogico& valor);
bool lista_modos_ciclo(rivel::ModoCiclo& valor);
bool lista_modos_unir_ramas(rivel::ModoUnirRamas& valor);
bool lista_formatos_reporte(rivel::FormatoSalidaTarea& valor);
bool lista_estilos_reporte(dossa::EstiloPlantillaReporte& valor);
bool lista_frecuencias(rivel::FrecuenciaTarea& valor);
// The task's weekday code ("MON" ... "SUN").
bool lista_dias_semana(std::string& valor);
// The batch output: 0 CSV, 1 Excel, 2 Velto project.
bool lista_salidas_lote(std::uint8_t& valor);
// One entry per text, labelled with it; the entry equal to `actual` shown selected. The
// chosen text, when one was clicked.
std::optional<std::string> lista_textos_seleccionables(const std::vector<std::string>& textos,
                                                       const std::string* actual);

// A request to connect an input port from an origin: the origin node's id ("__ENTRADA__"
// for the input data) and output port, and the input port of the picker.
struct SolicitudOrigen {
    std::string origen_id;
    rivel::PuertoSalida puerto_salida = rivel::PuertoSalida::Principal;
    rivel::PuertoEntrada puerto_entrada = rivel::PuertoEntrada::Principal;
    friend bool operator==(const SolicitudOrigen&, const SolicitudOrigen&) = default;
};
// The origins' labels in list order: "Entrada de Datos", then each node's output ports (its
// title alone when it has one, else "<title> [<port>]").
std::vector<std::pair<std::string, SolicitudOrigen>> origenes_entrada(std::span<const rivel::NodoRivel> nodos,
                                                                      rivel::PuertoEntrada entrada);
// No entry is ever shown selected.
std::optional<SolicitudOrigen> lista_origenes_entrada(std::span<const rivel::NodoRivel> nodos,
                                                      rivel::PuertoEntrada entrada);

}  // namespace rivel_ui
