// What the connector window's views ask for in one frame. A view draws from the state and
// records here what the user asked; the window applies each record right after its view
// was drawn (AppConector::aplicar_solicitudes_*), in the order the record lists its fields.
// The options, paths and switches the panels show are edited in place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ferzo_ui/app.hpp"
#include "velto_ferzo_core/perfil.hpp"
#include "velto_ui_common/ventana.hpp"

namespace ferzo_ui {

// The title row's plain commands.
enum class ComandoTitulo : std::uint8_t { AbrirArchivo, ElegirCarpeta, GuardarPerfil, Ayuda, AlternarTema };

// The program the table is sent to (its id and the name the status shows).
struct EnvioPrograma {
    std::string_view id_programa;
    std::string_view nombre;
};

// The window buttons first, then the command or a send-to button.
struct SolicitudesFilaTitulo {
    velto::AccionBotonVentana ventana = velto::AccionBotonVentana::Ninguna;
    std::optional<ComandoTitulo> comando;
    std::optional<EnvioPrograma> enviar_a;
};

// The mode-tab row: a tab, then the "Exportar tabla..." menu.
struct SolicitudesFilaModos {
    std::optional<ferzo::ModoTrabajoConector> modo;
    std::optional<ferzo::FormatoSalidaConector> exportar;
};

// What the preview grid's cell menu chose.
struct AccionMenuTabla {
    struct Enviar {
        std::string id_programa;
        std::string nombre;
        friend bool operator==(const Enviar&, const Enviar&) = default;
    };
    struct Exportar {
        ferzo::FormatoSalidaConector formato;
        friend bool operator==(const Exportar&, const Exportar&) = default;
    };
    std::variant<Enviar, Exportar> valor;
    friend bool operator==(const AccionMenuTabla&, const AccionMenuTabla&) = default;
};

// The welcome screen's choice: the blank workspace, the open dialog, a recent file, the OCR
// example, or a card's working mode.
struct SolicitudesBienvenida {
    bool en_blanco = false;
    bool abrir_dialogo = false;
    std::optional<std::filesystem::path> abrir;
    bool demo_ocr = false;
    std::optional<ferzo::ModoTrabajoConector> modo;
};

// The working mode's cards under the mode-tab row, in the order they are drawn: the PDF card,
// the OCR card and its text editor, the converter card, the folder cards, the table preview's
// menu, the listed file's menu, and last the offer to read a PDF without text by OCR.
struct SolicitudesVistaModo {
    bool abrir_pdf = false;
    bool reextraer_pdf = false;
    bool abrir_ocr = false;
    bool ocr_carpeta = false;
    bool ejecutar_ocr = false;
    bool demo_ocr = false;
    bool usar_ruta_tesseract = false;
    bool reconstruir_tabla = false;
    bool abrir_archivo = false;
    // "Exportar archivo..." in the profile's output format.
    bool exportar = false;
    bool elegir_carpeta = false;
    bool escanear = false;
    bool consolidar = false;
    bool abrir_en_tabro = false;
    std::optional<AccionMenuTabla> accion_tabla;
    std::optional<std::filesystem::path> mostrar_en_explorador;
    bool ocr_del_pdf = false;
};

// The rename options card: applied before the rename preview is drawn, which thus follows
// every keystroke and tick in the same frame.
struct SolicitudesRenombrado {
    bool aplicar = false;
    bool recalcular = false;
};

// The question before a rename of many files: rename them, or leave them.
struct SolicitudesPreguntaRenombrado {
    std::optional<bool> renombrar;
};

}  // namespace ferzo_ui
