// What the "Previa / Consola" panel shows: the output ports of the selected node after the
// last run, and the title and table of the preview. Counts are those of the whole tables,
// not of the shortened copies the run keeps.
#include <array>

#include "rivel_ui/app.hpp"

namespace rivel_ui {

namespace {

constexpr std::array<std::string_view, 6> kEtiquetasPuerto = {"Out", "Sí", "No", "A", "B", "Otro"};

const rivel::RegistroNodo* registro_seleccionado(const AppFlujos& app) {
    if (!app.resultado || !app.nodo_seleccionado) return nullptr;
    return app.indice().registro(*app.nodo_seleccionado);
}

std::string medidas(const tabro::TablaDatos& t) {
    return std::to_string(t.filas.size()) + " filas x " + std::to_string(t.columnas()) + " cols)";
}

}  // namespace

std::string_view etiqueta_puerto_previa(rivel::PuertoSalida puerto) {
    const auto i = static_cast<std::size_t>(puerto);
    return i < kEtiquetasPuerto.size() ? kEtiquetasPuerto[i] : std::string_view("?");
}

std::vector<PuertoPrevia> puertos_previa(const AppFlujos& app) {
    std::vector<PuertoPrevia> puertos;
    if (const rivel::RegistroNodo* r = registro_seleccionado(app)) {
        for (const rivel::SalidaNodo& s : r->salidas) puertos.push_back({s.puerto, s.filas_totales});
    }
    return puertos;
}

std::optional<rivel::PuertoSalida> puerto_previa_actual(const AppFlujos& app) {
    const std::vector<PuertoPrevia> puertos = puertos_previa(app);
    for (const PuertoPrevia& p : puertos) {
        if (app.puerto_previa == p.puerto) return p.puerto;
    }
    if (puertos.empty()) return std::nullopt;
    return puertos.front().puerto;
}

VistaPrevia titulo_y_tabla_previa(const AppFlujos& app, std::optional<rivel::PuertoSalida> puerto) {
    if (const rivel::RegistroNodo* r = registro_seleccionado(app)) {
        for (const rivel::SalidaNodo& s : r->salidas) {
            if (s.puerto != puerto) continue;
            std::string titulo = "Salida tras '" + r->titulo + "'";
            if (r->salidas.size() > 1) titulo += " [" + std::string(etiqueta_puerto_previa(s.puerto)) + "]";
            titulo += " (" + std::to_string(s.filas_totales) + " filas)";
            if (s.tabla) return {std::move(titulo), &*s.tabla};
            // Not kept by the run: made again meanwhile, else as if the node had none.
            if (app.previas.calculando(r->id_nodo)) return {std::move(titulo), nullptr, true};
            break;
        }
        if (r->vista_previa) {
            return {"Salida tras '" + r->titulo + "' (" + std::to_string(r->vista_previa->filas.size()) +
                        " filas mostradas de " + std::to_string(r->filas_salida) + ")",
                    &*r->vista_previa};
        }
    }
    if (app.resultado && app.resultado->tabla_resultado) {
        return {"Resultado final del flujo (" + medidas(*app.resultado->tabla_resultado), &*app.resultado->tabla_resultado};
    }
    if (app.tabla_entrada) return {"Tabla de entrada inicial (" + medidas(*app.tabla_entrada), &*app.tabla_entrada};
    return {"Sin tabla", nullptr};
}

}  // namespace rivel_ui
