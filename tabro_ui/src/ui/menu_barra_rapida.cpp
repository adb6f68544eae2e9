// The quick-access bar's options menu: which actions the bar shows, and the way to the
// dialog that orders them.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "ui/vistas.hpp"

namespace tabro_ui {

namespace {

struct EntradaAccion {
    tabro::AccionRapida accion;
    const char* etiqueta;
    const char* atajo;  // nullptr: none
};

constexpr EntradaAccion kAcciones[] = {
    {tabro::AccionRapida::GuardarProyecto, "Guardar proyecto", "Ctrl+S"},
    {tabro::AccionRapida::Deshacer, "Deshacer", "Ctrl+Z"},
    {tabro::AccionRapida::Rehacer, "Rehacer", "Ctrl+Y"},
    {tabro::AccionRapida::NuevoDocumento, "Nuevo documento", "Ctrl+N"},
    {tabro::AccionRapida::AbrirArchivo, "Abrir archivo", "Ctrl+O"},
    {tabro::AccionRapida::ExportarExcel, "Exportar Excel", nullptr},
    {tabro::AccionRapida::ExportarCsv, "Exportar CSV", nullptr},
    {tabro::AccionRapida::QuitarVacias, "Quitar filas vacías", nullptr},
    {tabro::AccionRapida::QuitarDuplicados, "Quitar duplicados", nullptr},
    {tabro::AccionRapida::BuscarReemplazar, "Buscar y reemplazar", "Ctrl+H"},
    {tabro::AccionRapida::DiccionarioFormulas, "Diccionario de fórmulas", "Ctrl+F"},
    {tabro::AccionRapida::MotorFormulas, "Motor de fórmulas", nullptr},
    {tabro::AccionRapida::DepurarFormula, "Depurar fórmula", "F9"},
    {tabro::AccionRapida::MultiTabla, "Cruces Multi-Tabla", "Ctrl+M"},
    {tabro::AccionRapida::CambiarTema, "Alternar tema", nullptr},
};

}  // namespace

void mostrar_menu_opciones_barra_rapida(const std::vector<tabro::AccionRapida>& acciones, SolicitudesBarraRapida& s,
                                        const velto::PaletaSuite& paleta) {
    etiqueta_fuerte("Barra de acceso rápido", paleta);
    separador_menu();
    for (const EntradaAccion& e : kAcciones) {
        bool en_barra = std::find(acciones.begin(), acciones.end(), e.accion) != acciones.end();
        const std::string texto = e.atajo ? std::string(e.etiqueta) + "  (" + e.atajo + ")" : std::string(e.etiqueta);
        if (ImGui::Checkbox(texto.c_str(), &en_barra)) s.alternar = e.accion;
    }
    separador_menu();
    if (boton_que_cierra("Ordenar y personalizar...")) s.personalizar = true;
}

}  // namespace tabro_ui
