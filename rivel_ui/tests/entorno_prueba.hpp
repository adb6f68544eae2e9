// Test surroundings of the automation window: the programs' shared fixture over its state,
// a task catalogue of its own, and small documents written at test time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "entorno_programa.hpp"
#include "rivel_ui/app.hpp"
#include "tablas_prueba.hpp"
#include "velto_rivel_core/script.hpp"

namespace rivel_ui::prueba {

namespace fs = std::filesystem;

using namespace velto::prueba;

class EntornoRivel : public EntornoPrograma<AppFlujos> {
protected:
    EntornoRivel() : EntornoPrograma("rivel_ui") {}

    fs::path ruta_config() const { return raiz / "appdata" / "config.json"; }
    fs::path ruta_catalogo() const { return raiz / "appdata" / "tareas_rivel.json"; }

    AppFlujos& crear(std::optional<std::string> documento = std::nullopt) {
        app = std::make_unique<AppFlujos>(std::move(documento), ruta_config(), ruta_catalogo());
        preparar(*app);
        return *app;
    }

    // A flow of `pasos` chained filter steps, each keeping every row, saved as a document.
    static rivel::FlujoVrvl flujo_de(const std::string& nombre, std::size_t pasos) {
        std::string script;
        for (std::size_t i = 0; i < pasos; ++i) script += "FILTRAR_FORMULA [Cantidad] >= 0\n";
        auto f = rivel::compilar_script(script);
        EXPECT_TRUE(f.has_value());
        f->nombre = nombre;
        return std::move(*f);
    }
    fs::path escribir_vrvl(const std::string& archivo, const std::string& nombre, std::size_t pasos,
                           std::optional<std::string> datos = std::nullopt) {
        rivel::FlujoVrvl f = flujo_de(nombre, pasos);
        f.ruta_datos_prueba = std::move(datos);
        const fs::path ruta = raiz / archivo;
        EXPECT_TRUE(f.guardar_archivo(ruta).has_value());
        return ruta;
    }

    static tabro::TablaDatos ventas() {
        return ::prueba::tabla_de_textos("ventas.csv", {"Sucursal", "Cantidad"},
                                         {{"Norte", "5"}, {"Sur", "0"}, {"Centro", "12"}, {"Este", "3"}});
    }
    fs::path escribir_csv(const std::string& archivo, std::string_view texto = "Sucursal,Cantidad\nNorte,5\nSur,0\n") {
        const fs::path ruta = raiz / archivo;
        escribir_archivo(ruta, texto);
        return ruta;
    }
};

}  // namespace rivel_ui::prueba
