// Test surroundings of the comparison window: the programs' shared fixture over its state,
// and CSV sides written at test time.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "cotra_ui/app.hpp"
#include "entorno_programa.hpp"

namespace cotra_ui::prueba {

namespace fs = std::filesystem;

using namespace velto::prueba;

// A CSV file with a key column and `filas` rows.
inline void escribir_csv(const fs::path& ruta, std::size_t filas, int desplazamiento = 0) {
    std::string t = "id,valor\n";
    for (std::size_t i = 0; i < filas; ++i) {
        t += std::to_string(i + 1) + "," + std::to_string(static_cast<int>(i) + desplazamiento) + "\n";
    }
    escribir_archivo(ruta, t);
}

class EntornoCotra : public EntornoPrograma<AppComparador> {
protected:
    EntornoCotra() : EntornoPrograma("cotra_ui") {}

    fs::path ruta_config() const { return raiz / "appdata" / "config.json"; }

    AppComparador& crear(std::optional<fs::path> a = std::nullopt, std::optional<fs::path> b = std::nullopt) {
        app = std::make_unique<AppComparador>(std::move(a), std::move(b), ruta_config());
        preparar(*app);
        return *app;
    }
};

}  // namespace cotra_ui::prueba
