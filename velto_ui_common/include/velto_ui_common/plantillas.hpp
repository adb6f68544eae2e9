// The template catalogue of the welcome screens: "plantillas/catalogo.json" found beside the
// running program or above it, or in the working folder or its parent.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabro_core/json.hpp"
#include "velto_ui_common/bienvenida.hpp"
#include "velto_servicios/modulos.hpp"

namespace velto {

struct EntradaCatalogoJson {
    std::string nombre;
    std::string descripcion;
    std::string categoria;
    std::string archivo;
    std::string modulo_sugerido;
};

// The folders tried, in order: beside the executable and up to three folders above it, then
// the working folder and its parent; each with "plantillas" appended.
std::vector<std::filesystem::path> candidatos_carpeta_catalogo(const std::optional<std::filesystem::path>& ejecutable,
                                                               const std::optional<std::filesystem::path>& trabajo);
// The first candidate holding a regular file "catalogo.json".
std::optional<std::filesystem::path> buscar_carpeta_catalogo_en(const std::vector<std::filesystem::path>& candidatos);
std::optional<std::filesystem::path> buscar_carpeta_catalogo();

tabro::json::Resultado<std::vector<EntradaCatalogoJson>> leer_catalogo_json(std::string_view texto);

// Entries of one program whose file is present in the folder, in file order.
std::vector<PlantillaBienvenida> plantillas_del_catalogo(const std::vector<EntradaCatalogoJson>& entradas,
                                                         const std::filesystem::path& carpeta, TipoModuloSuite tipo);

// Every failure gives an empty list. The parsed catalogue is kept while the file's
// modification time and size stay the same; entries' files are checked on every call.
std::vector<PlantillaBienvenida> cargar_plantillas_modulo(TipoModuloSuite tipo);
std::vector<PlantillaBienvenida> cargar_plantillas_modulo_en(const std::filesystem::path& carpeta, TipoModuloSuite tipo);

}  // namespace velto
