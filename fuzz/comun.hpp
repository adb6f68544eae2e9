// Shared by the fuzz targets: the failure of a checked property, and the small fixed
// tables that formulas and recipes run on.
#pragma once

#include "tabro_core/celda.hpp"
#include "tabro_core/tabla.hpp"
#include "tabro_engine/evaluador.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace velto_fuzz {

// A property the target checks beyond "no crash" (a document that reads must write and
// read back the same): a failure aborts, which both drivers report with the input.
[[noreturn]] inline void fallo(std::string_view que) {
    std::fprintf(stderr, "fuzz property failed: %.*s\n", static_cast<int>(que.size()), que.data());
    std::abort();
}

// With VELTO_FUZZ_DETALLE set, each target says on stderr what became of each input
// (to check that the seeds read as meant); silent otherwise.
inline bool detallar() {
    static const bool si = std::getenv("VELTO_FUZZ_DETALLE") != nullptr;
    return si;
}
inline void detalle(std::string_view que) {
    if (!detallar()) return;
    const int largo = static_cast<int>(std::min<std::size_t>(que.size(), 160));
    std::fprintf(stderr, "  %.*s%s\n", largo, que.data(), que.size() > 160 ? "..." : "");
}

// The columns the catalogue's examples name, over five rows (one empty, one a duplicate),
// with declared types: enough for every function and recipe step.
inline tabro::TablaDatos tabla_pequena() {
    using tabro::ValorCelda;
    auto n = [](double x) { return ValorCelda::numero(x); };
    auto t = [](std::string_view s) { return ValorCelda::texto(s); };
    auto b = [](bool x) { return ValorCelda::booleano(x); };
    const ValorCelda v;
    tabro::TablaDatos d;
    d.nombre_archivo = "ventas.csv";
    d.encabezados = {"SKU", "Importe", "Cantidad", "Categoria", "Nombre", "Precio", "Fecha", "Activo", "Email"};
    d.filas = tabro::Filas({
        {t("A-100"), n(1250.5), n(3), t("Norte"), t("  ana  pérez "), n(10), t("2024-01-31"), b(true), t("a@b.es")},
        {t("B-7"), n(-2.5), n(0), t("Sur"), t("LUIS"), n(0.1), t("2023-12-01 08:30:00"), b(false), t("x")},
        {v, v, v, v, v, v, v, v, v},
        {t("A-100"), n(1250.5), n(3), t("Norte"), t("  ana  pérez "), n(10), t("2024-01-31"), b(true), t("a@b.es")},
        {t("ñandú"), n(1e300), t("2"), n(7), t(""), n(-0.0), n(45322.5), t("sí"), v},
    });
    d.tipos_columnas = {tabro::TipoColumna::Texto,  tabro::TipoColumna::Moneda, tabro::TipoColumna::Numero,
                        tabro::TipoColumna::Texto,  tabro::TipoColumna::Automatico, tabro::TipoColumna::Porcentaje,
                        tabro::TipoColumna::Fecha,  tabro::TipoColumna::Booleano, tabro::TipoColumna::Automatico};
    d.normalizar();
    return d;
}

// The linked tables formulas and recipes may name: "Catalogo", whose keys are unique so
// that a join never multiplies the rows.
inline tabro::TablasEnlazadas enlaces_pequenos() {
    using tabro::ValorCelda;
    tabro::TablaDatos cat;
    cat.nombre_archivo = "catalogo.csv";
    cat.encabezados = {"SKU", "Precio", "Descripcion"};
    cat.filas = tabro::Filas({{ValorCelda::texto("A-100"), ValorCelda::numero(7), ValorCelda::texto("tornillo")},
                              {ValorCelda::texto("B-7"), ValorCelda::numero(1.5), ValorCelda::texto("tuerca")},
                              {ValorCelda::texto("Z"), ValorCelda::numero(0), ValorCelda{}}});
    cat.normalizar();
    tabro::TablasEnlazadas e;
    e.agregar("Catalogo", std::make_shared<const tabro::TablaDatos>(std::move(cat)));
    return e;
}

}  // namespace velto_fuzz
