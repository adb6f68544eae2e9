// File dialogs behind one interface: open, save and folder, with filters and a proposed
// name. The system's dialog through zenity when present, else one drawn in the window; a
// fake for tests. A request is answered in a later frame: callers poll tomar_resultado.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabro_core/tipos_archivo.hpp"
#include "velto_ui_common/tema.hpp"

namespace velto {

struct FiltroArchivo {
    std::string nombre;                     // "Archivos CSV"
    std::vector<std::string> extensiones;  // "csv", without the dot
};

enum class TipoDialogo : unsigned char { Abrir, Guardar, Carpeta };

struct PeticionDialogo {
    TipoDialogo tipo = TipoDialogo::Abrir;
    std::string titulo;
    std::vector<FiltroArchivo> filtros;
    std::string nombre_propuesto;
    std::optional<std::filesystem::path> carpeta_inicial;
    int etiqueta = 0;  // the caller's tag, returned with the result
};

struct ResultadoDialogo {
    int etiqueta = 0;
    std::optional<std::filesystem::path> ruta;  // none: cancelled
};

class DialogosArchivo {
public:
    virtual ~DialogosArchivo() = default;
    // False (and nothing asked) while another dialog is open.
    virtual bool pedir(PeticionDialogo peticion) = 0;
    virtual bool abierto() const = 0;
    // Called every frame; the in-window dialog draws itself here.
    virtual void dibujar(const PaletaSuite& paleta) { (void)paleta; }
    virtual std::optional<ResultadoDialogo> tomar_resultado() = 0;
};

// zenity's argument vector for a request (never passed through a shell).
std::vector<std::string> argumentos_zenity(const PeticionDialogo& peticion);
// The chosen path from zenity's exit code and standard output.
std::optional<std::filesystem::path> ruta_de_salida_zenity(int codigo, std::string_view salida);
// True when the file name's extension (ASCII case ignored) is one of the filter's.
bool pasa_filtro(const std::filesystem::path& ruta, const FiltroArchivo& filtro);
// The filters of an open dialog that asks for table files, from the table of file kinds.
std::vector<FiltroArchivo> filtros_de(tabro::DialogoDatos dialogo);

// zenity when it is on the search path, else the in-window dialog.
std::unique_ptr<DialogosArchivo> crear_dialogos_archivo();
std::unique_ptr<DialogosArchivo> crear_dialogos_zenity(std::string programa = "zenity");
std::unique_ptr<DialogosArchivo> crear_dialogos_en_ventana();

// Records the requests and answers each with the next scripted path (none: cancelled).
class DialogosFalsos final : public DialogosArchivo {
public:
    std::deque<std::optional<std::filesystem::path>> respuestas;
    std::vector<PeticionDialogo> peticiones;

    bool pedir(PeticionDialogo peticion) override;
    bool abierto() const override { return pendiente_.has_value(); }
    std::optional<ResultadoDialogo> tomar_resultado() override;

private:
    std::optional<PeticionDialogo> pendiente_;
};

}  // namespace velto
