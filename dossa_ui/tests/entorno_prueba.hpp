// Test surroundings of the report designer: the programs' shared fixture over its state,
// and fixtures written at test time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "dossa_ui/app.hpp"
#include "entorno_programa.hpp"

namespace dossa_ui::prueba {

namespace fs = std::filesystem;

using namespace velto::prueba;

class EntornoDossa : public EntornoPrograma<AppReportes> {
protected:
    EntornoDossa() : EntornoPrograma("dossa_ui") {}

    fs::path ruta_config() const { return raiz / "appdata" / "config.json"; }

    AppReportes& crear(std::optional<std::string> ruta_inicial = std::nullopt) {
        app = AppReportes::nueva(std::move(ruta_inicial), ruta_config());
        preparar(*app);
        return *app;
    }

    // A project document holding the sample table.
    fs::path escribir_vtbr(const std::string& nombre, bool con_tabla = true) {
        tabro::ProyectoVtbr p;
        p.nombre = "Ventas";
        if (con_tabla) p.tabla = tabla_demo();
        p.ruta_datos_origen = "/datos/ventas.csv";
        const fs::path ruta = raiz / nombre;
        EXPECT_TRUE(p.guardar(ruta).has_value());
        return ruta;
    }

    // The default template under another title, saved as a template document.
    fs::path escribir_vdss(const std::string& nombre, const std::string& titulo) {
        dossa::PlantillaVdss p = dossa::PlantillaVdss::por_defecto();
        p.titulo = titulo;
        const fs::path ruta = raiz / nombre;
        EXPECT_TRUE(dossa::guardar_plantilla_vdss(p, ruta));
        return ruta;
    }

    fs::path escribir_csv(const std::string& nombre, std::string_view texto) {
        const fs::path ruta = raiz / nombre;
        escribir_archivo(ruta, texto);
        return ruta;
    }
};

}  // namespace dossa_ui::prueba
