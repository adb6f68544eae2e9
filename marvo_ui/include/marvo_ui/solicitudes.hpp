// What the control centre's sections record while they draw. A section reads the state,
// writes only what its widgets edit by reference (text fields, filters, the chosen section
// or tab or document, the settings' fields) and records the rest here; the frame hands the
// record to AppCentro::aplicar_solicitudes_<view> right after the view is drawn, which
// applies it in the order its fields are listed. The views of marvo_vistas record theirs in
// their own headers.
#pragma once

#include <optional>
#include <string>

#include "marvo_ui/estado_vistas.hpp"
#include "marvo_ui/plantillas.hpp"
#include "velto_servicios/config.hpp"

namespace marvo_ui {

// The title bar: the light/dark switch, and the language toggle (which has switched the
// configuration's language already; the record saves it and says so).
struct SolicitudesBarraSuperior {
    bool alternar_tema = false;
    bool idioma_cambiado = false;
};

// The applications section: a program card's "Abrir" or "Instalar...", a guide (a card's
// or a quick-help button's help topic).
struct SolicitudesAplicaciones {
    std::optional<std::string> lanzar;
    std::optional<std::string> instalar;
    std::optional<std::string> guia;
};

// The recent documents: the one to open in the program of its extension, the missing one
// to take off the list.
struct SolicitudesRecientes {
    std::optional<std::string> abrir;
    std::optional<std::string> quitar;
};

// The templates section: a blank document's program, a template to use, a personal
// template to delete (asked first), then the answer to that question.
struct SolicitudesPlantillas {
    std::optional<std::string> lanzar;
    std::optional<marvo::PlantillaGaleria> usar;
    std::optional<marvo::PlantillaGaleria> eliminar;
    std::optional<bool> respuesta_eliminar;
};

// The documentation centre: "Recargar", and the selected document's suggested program.
struct SolicitudesDocumentacion {
    bool recargar = false;
    std::optional<std::string> lanzar;
};

// The updates section: the versions tab's buttons, then the server tab's record.
struct SolicitudesActualizaciones {
    bool verificar = false;
    bool abrir_instalador = false;
    bool recargar_changelog = false;
    marvo::SolicitudesServidorLan servidor_lan;
};

// The settings section: the fields it edited saved, then the language chosen, the gallery
// read again (after the shared folder changed) and its buttons.
struct SolicitudesConfiguracion {
    bool guardar = false;
    std::optional<velto::Idioma> idioma;
    bool recargar_galeria = false;
    bool probar_conexion = false;
    bool verificar = false;
    bool exportar_manifiesto = false;
    bool usar_servidor = false;
};

}  // namespace marvo_ui
