// Test surroundings of the sheet: the programs' shared fixture (a fresh folder for the
// user's configuration, runtime and cache folders, fake file dialogs, waiting for the
// background job) over the sheet's state.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "entorno_programa.hpp"
#include "tabro_ui/app.hpp"

namespace tabro_ui::prueba {

namespace fs = std::filesystem;

using namespace velto::prueba;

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

}  // namespace tabro_ui::prueba
