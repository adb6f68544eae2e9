// Test surroundings of the forms window: the programs' shared fixture over its state, small
// files written at test time, and the data folder's fixtures.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "entorno_programa.hpp"
#include "planca_ui/app.hpp"

namespace planca_ui::prueba {

namespace fs = std::filesystem;

using namespace velto::prueba;

inline fs::path dato_planca(std::string_view nombre) { return fs::path(VELTO_TEST_DATA) / nombre; }

class EntornoPlanca : public EntornoPrograma<AppFormularios> {
protected:
    EntornoPlanca() : EntornoPrograma("planca_ui") {}

    fs::path ruta_config() const { return raiz / "appdata" / "config.json"; }

    AppFormularios& crear(std::optional<std::string> ruta = std::nullopt) {
        app = std::make_unique<AppFormularios>(std::move(ruta), ruta_config());
        preparar(*app);
        return *app;
    }
    // The window past its splash with the blank form, welcome screen gone.
    AppFormularios& lista() {
        AppFormularios& a = crear();
        a.splash.activo = false;
        a.mostrar_bienvenida = false;
        return a;
    }
    // Opens a file through the open command and waits for its job.
    void abrir(AppFormularios& a, const fs::path& ruta) {
        a.abrir_ruta(ruta);
        esperar_trabajo(a);
    }

    fs::path escribir(const std::string& archivo, std::string_view texto) {
        const fs::path ruta = raiz / archivo;
        std::ofstream(ruta, std::ios::binary) << texto;
        return ruta;
    }
    // Debian's Python on a script, standard error joined to the output.
    Salida py(std::string_view guion, std::vector<std::string> argumentos = {}) {
        const fs::path ruta = escribir("prueba.py", guion);
        argumentos.insert(argumentos.begin(), {kPython, ruta.string()});
        return ejecutar(argumentos);
    }
    static std::string leer(const fs::path& ruta) {
        std::ifstream f(ruta, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Fills the working record's fields by label and saves it.
    void capturar(AppFormularios& a, std::initializer_list<std::pair<std::string_view, std::string_view>> valores) {
        for (const auto& [etiqueta, valor] : valores) {
            bool hallado = false;
            for (std::size_t i = 0; i < a.proyecto.plantilla.campos.size(); ++i) {
                if (a.proyecto.plantilla.campos[i].etiqueta == etiqueta) {
                    a.registro_actual[i] = std::string(valor);
                    hallado = true;
                }
            }
            ASSERT_TRUE(hallado) << etiqueta;
        }
        a.revalidar_registro_captura();
        a.guardar_registro();
    }
};

}  // namespace planca_ui::prueba
