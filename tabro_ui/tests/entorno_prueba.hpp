// Test surroundings of the sheet: the programs' shared fixture (a fresh folder for the
// user's configuration, runtime and cache folders, fake file dialogs, waiting for the
// background job) over the sheet's state, the same with a headless frame, and a join large
// enough to go to a background job.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "entorno_programa.hpp"
#include "tablas_prueba.hpp"
#include "tabro_ui/app.hpp"
#include "velto_ui_common/arnes.hpp"

namespace tabro_ui::prueba {

namespace fs = std::filesystem;

using namespace velto::prueba;

// The dark theme's palette, which the views are drawn with.
inline const velto::PaletaSuite kPaleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);

// The sample tables of the joins (tabro_core/tests/data/multitabla).
inline const fs::path kDatosUnion = fs::path(VELTO_SOURCE_DIR) / "tabro_core" / "tests" / "data" / "multitabla";

class EntornoHoja : public EntornoPrograma<AppHoja> {
protected:
    EntornoHoja() : EntornoPrograma("tabro_ui") {}

    fs::path ruta_config() const { return raiz / "appdata" / "VudivVelto" / "VeltoTabro" / "config.json"; }

    AppHoja& crear(std::optional<fs::path> ruta_inicial = std::nullopt) {
        app = std::make_unique<AppHoja>(std::move(ruta_inicial));
        preparar(*app);
        return *app;
    }
};

// The same with a headless frame of the toolkit to draw the sheet's views in.
class EntornoHojaEnPantalla : public EntornoHoja {
protected:
    // The state past its splash screen, in a frame of the given screen size.
    AppHoja& abrir_en(ImVec2 pantalla) {
        arnes.emplace(pantalla);
        AppHoja& a = crear();
        a.estado_splash.activo = false;
        return a;
    }

    // The sample sales table opened as a user opens it, its derived views up to date.
    static void abrir_ventas(AppHoja& a) {
        a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "ventas.csv");
        esperar_trabajo(a);
        a.actualizar_vistas_derivadas();
    }

    std::optional<velto::ArnesImGui> arnes;
};

// A sheet whose join is stale and large enough for a background job: the active table of
// one key column "k" (0 to 9 over and over) joined with a one-row table "d".
inline void preparar_cruce_grande(AppHoja& a) {
    tabro::TablaDatos grande;
    grande.nombre_archivo = "grande.csv";
    grande.encabezados = {"k"};
    for (std::size_t i = 0; i < kFilasCruceEnSegundoPlano; ++i) {
        grande.filas.push_back(tabro::Fila{tabro::ValorCelda::numero(static_cast<double>(i % 10))});
    }
    a.tabla_activa = std::move(grande);
    a.cruces.tablas_enlazadas = {{"d", std::nullopt, tabla_de_textos("d.csv", {"k", "v"}, {{"3", "x"}})}};
    a.cruces.ventana_multitabla_abierta = true;
    a.cruces.cruce_desactualizado = true;
}

}  // namespace tabro_ui::prueba
