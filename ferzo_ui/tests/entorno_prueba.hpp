// Test surroundings of the connector window: the programs' shared fixture over its state,
// a table put in place as a job would leave it, a job whose channel the test feeds, and small
// files written at test time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "entorno_programa.hpp"
#include "ferzo_ui/app.hpp"
#include "velto_ferzo_core/conversor.hpp"

namespace ferzo_ui::prueba {

namespace fs = std::filesystem;

using namespace velto::prueba;

class EntornoFerzo : public EntornoPrograma<AppConector> {
protected:
    EntornoFerzo() : EntornoPrograma("ferzo_ui") {}

    fs::path ruta_config() const { return raiz / "appdata" / "config.json"; }

    AppConector& crear(std::optional<std::string> archivo = std::nullopt) {
        app = std::make_unique<AppConector>(std::move(archivo), ruta_config());
        preparar(*app);
        return *app;
    }
    // The window past its splash, welcome screen gone.
    AppConector& lista() {
        AppConector& a = crear();
        a.splash.activo = false;
        a.mostrar_bienvenida = false;
        return a;
    }
    // A window holding a small table named `nombre`.
    AppConector& con_tabla(std::string nombre = "ventas.xlsx") {
        AppConector& a = lista();
        tabro::TablaDatos t = ferzo::crear_tabla(std::move(nombre), {"Producto", "Importe"}, 2,
                                                 tabro::TipoColumna::Automatico, "$");
        t.establecer_celda(0, 0, "Cable");
        t.establecer_celda(0, 1, "12.5");
        t.establecer_celda(1, 0, "Tubo");
        t.establecer_celda(1, 1, "3");
        a.tabla = std::move(t);
        return a;
    }
    // A job whose channel the test feeds; the sending end comes back.
    static EmisorFerzo trabajo_de_prueba(AppConector& a) {
        auto [emisor, receptor] = velto::crear_canal<velto::MensajeTrabajo<ResultadoTrabajo>>();
        velto::Trabajo<ResultadoTrabajo> t;
        t.receptor = std::move(receptor);
        t.estado.activo = true;
        a.trabajo = std::move(t);
        return std::move(emisor);
    }

    fs::path escribir(const std::string& archivo, std::string_view texto) {
        const fs::path ruta = raiz / archivo;
        fs::create_directories(ruta.parent_path());
        escribir_archivo(ruta, texto);
        return ruta;
    }
};

}  // namespace ferzo_ui::prueba
