// Test surroundings of the installer: HOME and the XDG folders inside one test folder, a
// package of stand-in programs (shell scripts that write their arguments to the file named
// by $COLVO_PRUEBA_SALIDA), and running real tools.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "carpeta_temporal.hpp"
#include "ordenes_prueba.hpp"
#include "velto_colvo_core/instalador.hpp"
#include "velto_servicios/plataforma.hpp"

namespace colvo {
// Both languages in a failed check's message.
inline std::ostream& operator<<(std::ostream& o, const TextoDoble& t) { return o << t.es << " | " << t.en; }
}  // namespace colvo

namespace colvo::prueba {

namespace fs = std::filesystem;
using ::prueba::escribir_archivo;
using ::prueba::leer_archivo;
using ::prueba::VariableEntorno;

inline constexpr const char* kGuion = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$COLVO_PRUEBA_SALIDA\"\n";

class EntornoColvo : public ::testing::Test {
protected:
    void SetUp() override {
        temporal.emplace("colvo");
        raiz = temporal->ruta();
        for (const char* sub : {"home", "home/.local/share", "home/.config", "home/Desktop", "appdata"})
            fs::create_directories(raiz / sub);
        variables.emplace_back("HOME", (raiz / "home").string());
        variables.emplace_back("XDG_DATA_HOME", (raiz / "home/.local/share").string());
        variables.emplace_back("XDG_CONFIG_HOME", (raiz / "home/.config").string());
        variables.emplace_back("APPDATA", (raiz / "appdata").string());
        variables.emplace_back("XDG_CURRENT_DESKTOP", "GNOME");
        variables.emplace_back("COLVO_PRUEBA_SALIDA", (raiz / "argumentos.txt").string());
        entorno.datos_usuario = raiz / "home/.local/share";
        entorno.escritorio = raiz / "home/Desktop";
        entorno.config_escritorio = raiz / "home/.config";
        paquete = raiz / "paquete" / "Suite_Velto_Portable";
        crear_paquete(paquete);
        entorno.programa = paquete / "velto_colvo";
    }
    void TearDown() override {
        variables.clear();
        temporal.reset();
    }

    // Nine stand-in programs and the installer, manuals, examples, templates, legal texts
    // and the change log.
    static void crear_paquete(const fs::path& p) {
        for (const velto::ModuloSuite& m : velto::tabla_modulos()) escribir_ejecutable(p / m.id, kGuion);
        escribir_ejecutable(p / "velto_colvo", kGuion);
        escribir_archivo(p / "docs" / "01_Manual.md", "# Manual\n");
        escribir_archivo(p / "docs" / "guias" / "pareto.md", "# Pareto\n");
        escribir_archivo(p / "ejemplos" / "ventas.csv", "a,b\n1,2\n");
        escribir_archivo(p / "plantillas" / "catalogo.json", "{\"version\":1,\"plantillas\":[]}");
        escribir_archivo(p / "legal" / "LICENCIA.txt", "Licencia\n");
        escribir_archivo(p / "CHANGELOG.md", "# Cambios\n");
    }
    static void escribir_ejecutable(const fs::path& ruta, std::string_view texto) {
        escribir_archivo(ruta, texto);
        fs::permissions(ruta, fs::perms(0755), fs::perm_options::replace);
    }

    fs::path datos() const { return entorno.datos_usuario; }

    std::optional<::prueba::CarpetaPrueba> temporal;
    std::list<VariableEntorno> variables;
    fs::path raiz;
    fs::path paquete;
    EntornoInstalador entorno;
};

// A tool's standard output, or none when it is not installed.
inline std::optional<velto::ResultadoProceso> herramienta(const char* nombre, std::vector<std::string> argumentos) {
    const auto p = velto::buscar_programa(nombre);
    if (!p) return std::nullopt;
    velto::PeticionProceso pet;
    pet.programa = *p;
    pet.argumentos = std::move(argumentos);
    pet.tiempo_limite = std::chrono::seconds(60);
    auto r = velto::ejecutar_proceso(pet);
    if (!r) return std::nullopt;
    return *r;
}

}  // namespace colvo::prueba
