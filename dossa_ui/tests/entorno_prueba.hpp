// Test surroundings of the report designer: a fresh folder standing for the user's
// configuration and cache folders, fake file dialogs, an empty program folder, fixtures
// written at test time, and waiting for the background job.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "dossa_ui/app_reportes.hpp"
#include "entorno_programa.hpp"

namespace dossa_ui::prueba {

namespace fs = std::filesystem;

using velto::prueba::escribir_archivo;
using velto::prueba::leer_archivo;

// Polls the job as the frame does until it is over (chained jobs included).
inline void esperar_trabajo(AppReportes& app) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (app.trabajo && std::chrono::steady_clock::now() < limite) {
        if (!app.atender_trabajo()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(app.trabajo) << "el trabajo no terminó";
}

// Runs a shell command line; its exit status.
inline int ejecutar(const std::string& orden) { return std::system(orden.c_str()); }

inline bool hay_programa(const std::string& nombre) {
    return ejecutar("command -v " + nombre + " >/dev/null 2>&1") == 0;
}

class EntornoDossa : public velto::prueba::EntornoPrograma<AppReportes> {
protected:
    EntornoDossa() : EntornoPrograma("dossa_ui") {}

    fs::path ruta_config() const { return raiz / "appdata" / "config.json"; }

    void preparar(AppReportes& a) {
        a.dialogos = dialogos_falsos();
        a.carpeta_programas = raiz / "programas";
    }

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
