// Live formulas of the sheet: a formula applied to a whole column, the full recalculation,
// the refresh after one edit, and the formula-engine window's calculated column.
//
// Every evaluation runs in row mode with the formula's own column as the column
// "[ANTERIOR]" reads. A whole-column aggregate is computed once per formula and pass (the
// evaluator's operation cache) instead of once per row; a column being written by the
// same pass is never cached, so "[ANTERIOR]" chains and self-references stay exact.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "formulas_hoja.hpp"
#include "tabro_engine/columnas_calculadas.hpp"
#include "tabro_ui/app.hpp"

namespace tabro_ui {

namespace {

using formulas::numero;

// Above this many rows an edit leaves formulas that read other rows to "Recalcular".
constexpr std::size_t kFilasTablaGrande = 25'000;
constexpr const char* kAvisoTablaGrande =
    "Tabla > 25,000 filas: usa el botón 'Recalcular' en la barra fx para actualizar fórmulas agregadas.";

// The cell formulas of one pass: each distinct text parsed once, and one evaluation (with
// its aggregate cache) per text and column. A cache is dropped as soon as the pass has
// changed a cell of another column, which an aggregate of it may have read.
class CeldasConFormula {
public:
    CeldasConFormula(tabro::TablaDatos& tabla, const tabro::TablasEnlazadas& enlaces)
        : tabla_(tabla), enlaces_(enlaces) {}

    struct Analizada {
        std::expected<tabro::ExpresionFormula, tabro::ErrorFormula> arbol;
        bool local = false;
    };

    const Analizada& analizar(const std::string& texto) {
        auto it = analizadas_.find(texto);
        if (it == analizadas_.end()) {
            Analizada a{tabro::parsear_formula(texto), false};
            if (a.arbol) a.local = !tabro::depende_de_otras_filas(*a.arbol);
            it = analizadas_.emplace(texto, std::move(a)).first;
        }
        return it->second;
    }

    tabro::ResultadoFormula evaluar(const std::string& texto, std::size_t fila, std::size_t columna) {
        const Analizada& a = analizar(texto);
        auto clave = std::make_pair(texto, columna);
        // A cell formula that reads its own column would feed on its own result at every pass.
        auto circular = circulares_.find(clave);
        if (circular == circulares_.end()) {
            circular = circulares_.emplace(clave, tabro::referencia_circular(*a.arbol, columna, tabla_)).first;
        }
        if (circular->second) return std::unexpected(*circular->second);
        auto it = evaluaciones_.find(clave);
        if (it != evaluaciones_.end() && !vigente(it->second.creada, columna)) {
            evaluaciones_.erase(it);
            it = evaluaciones_.end();
        }
        if (it == evaluaciones_.end()) {
            Evaluacion e{std::make_unique<tabro::EvaluacionEnFilas>(*a.arbol, tabla_, enlaces_, true, columna),
                         secuencia_};
            it = evaluaciones_.emplace(std::move(clave), std::move(e)).first;
        }
        return it->second.evaluacion->evaluar(fila);
    }

    // Writes a result and notes which column changed.
    bool escribir(std::size_t fila, std::size_t columna, const tabro::ValorCelda& valor) {
        const formulas::Escritura e = formulas::escribir_resultado(tabla_, fila, columna, valor);
        if (e == formulas::Escritura::Cambiada) cambio_en_columna(columna);
        return e != formulas::Escritura::Fuera;
    }

    void cambio_en_columna(std::size_t columna) { ultimo_cambio_[columna] = ++secuencia_; }

private:
    struct Evaluacion {
        std::unique_ptr<tabro::EvaluacionEnFilas> evaluacion;
        std::uint64_t creada = 0;
    };

    bool vigente(std::uint64_t creada, std::size_t columna) const {
        for (const auto& [c, cuando] : ultimo_cambio_) {
            if (c != columna && cuando > creada) return false;
        }
        return true;
    }

    tabro::TablaDatos& tabla_;
    const tabro::TablasEnlazadas& enlaces_;
    std::map<std::string, Analizada> analizadas_;
    std::map<std::pair<std::string, std::size_t>, Evaluacion> evaluaciones_;
    std::map<std::pair<std::string, std::size_t>, std::optional<tabro::ErrorFormula>> circulares_;
    std::map<std::size_t, std::uint64_t> ultimo_cambio_;
    std::uint64_t secuencia_ = 0;
};

// A stored column formula, parsed; one that reads its own column's value (a project
// saved before such formulas were refused) is an error of every cell it would fill.
std::expected<tabro::ExpresionFormula, tabro::ErrorFormula> formula_de_columna(const std::string& texto,
                                                                              std::size_t columna,
                                                                              const TablaDatos& tabla) {
    auto arbol = tabro::parsear_formula(texto);
    if (!arbol) return arbol;
    if (auto circular = tabro::referencia_circular(*arbol, columna, tabla)) return std::unexpected(*circular);
    return arbol;
}

}  // namespace

void AppHoja::aplicar_formula_columna() {
    const std::optional<std::size_t> elegida =
        seleccion.celda_seleccionada ? std::optional(seleccion.celda_seleccionada->second) : seleccion.columna_seleccionada;
    if (!elegida) return;
    const std::size_t columna = *elegida;
    if (!formulas::es_formula(barra_fx.texto_barra_fx)) {
        mensaje_estado = "Escribe una fórmula que inicie con '=' en la barra fx.";
        return;
    }
    const std::string formula = formulas::formula_guardada(barra_fx.texto_barra_fx);
    auto arbol = tabro::parsear_formula(formula);
    if (!arbol) {
        herramientas_formula.formula_depurador = barra_fx.texto_barra_fx;
        herramientas_formula.fila_depurador = seleccion.celda_seleccionada ? seleccion.celda_seleccionada->first : 0;
        herramientas_formula.modo_global_depurador = false;
        mensaje_estado = "Error en fórmula (" + arbol.error().mensaje() + ") — Pulsa F9 para depurar paso a paso.";
        return;
    }
    if (!tabla_activa || columna >= tabla_activa->columnas()) return;
    // A column that read its own value would change again at every recalculation.
    if (auto circular = tabro::referencia_circular(*arbol, columna, *tabla_activa)) {
        mensaje_estado = "Error en fórmula (" + circular->mensaje() + ").";
        return;
    }

    // Each row is written before the next is evaluated, so "[ANTERIOR]" reads the value
    // just computed.
    TablaDatos copia = *tabla_activa;
    const tabro::TablasEnlazadas enlaces = tabro::crear_tablas_enlazadas(cruces.tablas_enlazadas);
    {
        tabro::EvaluacionEnFilas evaluacion(*arbol, copia, enlaces, true, columna);
        for (std::size_t fila = 0; fila < copia.filas.size(); ++fila) {
            auto r = evaluacion.evaluar(fila);
            if (!r) {
                herramientas_formula.formula_depurador = formula;
                herramientas_formula.fila_depurador = fila;
                herramientas_formula.modo_global_depurador = false;
                mensaje_estado = "Error aplicando columna en fila " + numero(fila + 1) + ": " + r.error().mensaje() +
                                 " — Pulsa F9 para depurar.";
                return;
            }
            formulas::escribir_resultado(copia, fila, columna, *r);
        }
    }
    if (barra_fx.mantener_formula) {
        copia.establecer_formula_columna(columna, formula);
        barra_fx.texto_barra_fx = formula;
    } else {
        copia.establecer_formula_columna(columna, std::nullopt);
        if (seleccion.celda_seleccionada) barra_fx.texto_barra_fx = copia.celda(seleccion.celda_seleccionada->first, columna).a_texto();
    }
    const std::string nombre =
        columna < copia.encabezados.size() ? copia.encabezados[columna] : "Columna " + numero(columna + 1);
    const std::size_t filas = copia.filas.size();
    documento.historial.registrar(*tabla_activa);
    tabla_activa = std::move(copia);
    std::erase_if(errores_formula_celda, [&](const auto& e) { return e.first.second == columna; });
    documento.cambios_sin_guardar = true;
    barra_fx.enfocar_barra_fx = false;
    barra_fx.modo_formula_fx = false;
    marcar_vistas_sucias();
    if (recalculo_automatico && filas > 0) recalcular_dependientes(0, columna);
    mensaje_estado = "Fórmula aplicada a " + numero(filas) + " fila(s) en '" + nombre + "' (" +
                     (barra_fx.mantener_formula ? "fórmula activa" : "solo valores") + ").";
}

void AppHoja::recalcular_formulas() {
    if (!tabla_activa) return;
    if (tabla_activa->formulas_columna.empty() && tabla_activa->formulas_celda.empty()) {
        mensaje_estado = "No hay fórmulas activas para recalcular.";
        return;
    }
    TablaDatos copia = *tabla_activa;
    const tabro::TablasEnlazadas enlaces = tabro::crear_tablas_enlazadas(cruces.tablas_enlazadas);
    const std::size_t filas = copia.filas.size();
    std::map<Celda, std::string> errores;
    std::size_t correctas = 0;

    // Formulas stored for a column or a cell the table no longer has are left alone.
    for (const auto& [clave_columna, texto] : copia.formulas_columna) {
        if (clave_columna >= copia.columnas()) continue;
        const auto columna = static_cast<std::size_t>(clave_columna);
        auto arbol = formula_de_columna(texto, columna, copia);
        if (!arbol) {
            const std::string mensaje = arbol.error().mensaje();
            for (std::size_t fila = 0; fila < filas; ++fila) errores[Celda{fila, columna}] = mensaje;
            continue;
        }
        tabro::EvaluacionEnFilas evaluacion(*arbol, copia, enlaces, true, columna);
        for (std::size_t fila = 0; fila < filas; ++fila) {
            auto r = evaluacion.evaluar(fila);
            if (r) {
                formulas::escribir_resultado(copia, fila, columna, *r);
                ++correctas;
            } else {
                errores[Celda{fila, columna}] = r.error().mensaje();
            }
        }
    }

    CeldasConFormula celdas(copia, enlaces);
    for (const auto& [clave, texto] : copia.formulas_celda) {
        const auto celda = tabro::parsear_clave_celda(clave);
        if (!celda || celda->first >= filas || celda->second >= copia.columnas()) continue;
        const auto& analizada = celdas.analizar(texto);
        if (!analizada.arbol) {
            errores[*celda] = analizada.arbol.error().mensaje();
            continue;
        }
        auto r = celdas.evaluar(texto, celda->first, celda->second);
        if (r) {
            celdas.escribir(celda->first, celda->second, *r);
            errores.erase(*celda);
            ++correctas;
        } else {
            errores[*celda] = r.error().mensaje();
        }
    }

    errores_formula_celda = std::move(errores);
    documento.historial.registrar(*tabla_activa);
    tabla_activa = std::move(copia);
    documento.cambios_sin_guardar = true;
    marcar_vistas_sucias();
    if (!errores_formula_celda.empty()) {
        mensaje_estado = "Recálculo completado: " + numero(correctas) + " celda(s) OK, " +
                         numero(errores_formula_celda.size()) + " con error.";
    } else {
        mensaje_estado = "Recálculo completo: " + numero(correctas) + " celda(s) actualizadas.";
    }
}

void AppHoja::recalcular_dependientes(std::size_t fila, std::size_t columna) {
    if (!tabla_activa) return;
    TablaDatos& tabla = *tabla_activa;
    if (tabla.formulas_columna.empty() && tabla.formulas_celda.empty()) return;
    const tabro::TablasEnlazadas enlaces = tabro::crear_tablas_enlazadas(cruces.tablas_enlazadas);
    const std::size_t filas = tabla.filas.size();
    const bool grande = filas > kFilasTablaGrande;
    bool aviso = false;
    std::map<Celda, std::string> errores;

    // A cell computed without error loses its mark at once; the errors are entered last.
    auto anotar = [&](std::size_t f, std::size_t c, const tabro::ResultadoFormula& r, CeldasConFormula* celdas) {
        const Celda celda{f, c};
        if (r) {
            if (celdas) {
                celdas->escribir(f, c, *r);
            } else {
                formulas::escribir_resultado(tabla, f, c, *r);
            }
            errores.erase(celda);
            errores_formula_celda.erase(celda);
        } else {
            errores[celda] = r.error().mensaje();
        }
    };

    for (const auto& [clave_columna, texto] : tabla.formulas_columna) {
        if (clave_columna >= tabla.columnas()) continue;
        const auto c = static_cast<std::size_t>(clave_columna);
        auto arbol = formula_de_columna(texto, c, tabla);
        if (!arbol) {
            if (fila < filas) errores[Celda{fila, c}] = arbol.error().mensaje();
            continue;
        }
        if (!tabro::depende_de_otras_filas(*arbol)) {
            // A value just typed into a column with a row-local formula stays.
            if (fila < filas && c != columna) {
                anotar(fila, c, tabro::evaluar_en_fila(*arbol, tabla, fila, true, c, enlaces), nullptr);
            }
        } else if (grande) {
            aviso = true;
        } else {
            tabro::EvaluacionEnFilas evaluacion(*arbol, tabla, enlaces, true, c);
            for (std::size_t f = 0; f < filas; ++f) anotar(f, c, evaluacion.evaluar(f), nullptr);
        }
    }

    CeldasConFormula celdas(tabla, enlaces);
    for (const auto& [clave, texto] : tabla.formulas_celda) {
        const auto celda = tabro::parsear_clave_celda(clave);
        if (!celda || *celda == Celda{fila, columna}) continue;
        if (celda->first >= filas || celda->second >= tabla.columnas()) continue;
        const auto [f, c] = *celda;
        const auto& analizada = celdas.analizar(texto);
        if (!analizada.arbol) {
            errores[*celda] = analizada.arbol.error().mensaje();
        } else if (analizada.local) {
            if (f == fila) anotar(f, c, celdas.evaluar(texto, f, c), &celdas);
        } else if (grande) {
            aviso = true;
        } else {
            anotar(f, c, celdas.evaluar(texto, f, c), &celdas);
        }
    }

    for (auto& [celda, mensaje] : errores) errores_formula_celda[celda] = std::move(mensaje);
    if (aviso) mensaje_estado = kAvisoTablaGrande;
}

void AppHoja::aplicar_columna_calculada() {
    if (!tabla_activa) {
        mensaje_estado = "Carga o crea una tabla antes de aplicar fórmulas.";
        return;
    }
    const TablaDatos antes = *tabla_activa;
    const tabro::TablasEnlazadas enlaces = tabro::crear_tablas_enlazadas(cruces.tablas_enlazadas);
    auto k = tabro::agregar_columna_calculada(*tabla_activa, herramientas_formula.nombre_columna_calculada, herramientas_formula.formula_columna_calculada,
                                              herramientas_formula.tipo_columna_calculada, enlaces);
    if (!k) {
        mensaje_estado = "Error en fórmula: " + k.error().mensaje();
        return;
    }
    documento.historial.registrar(antes);
    seleccion.columna_seleccionada = *k;
    documento.cambios_sin_guardar = true;
    marcar_vistas_sucias();
    mensaje_estado = "Columna calculada '" + tabla_activa->encabezados[*k] + "' aplicada correctamente.";
}

}  // namespace tabro_ui
