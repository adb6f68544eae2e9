// The sheet's parts of the frame shell: the splash, help and the shortcuts, the derived
// views, then the bars, the tab content, the status bar, the floating windows and the
// dialogs, and the close.
#include <imgui.h>

#include "ui/analisis.hpp"
#include "ui/multitabla.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/tema.hpp"

namespace tabro_ui {

namespace {

constexpr velto::ColorRgba kColorCarga = velto::rgb(0x28B472);
constexpr const char* kSubtituloSplash = "Plataforma de Datos, Limpieza y Análisis";

void atender_atajos(AppHoja& app) {
    const bool escribiendo = app.edicion_celda_pendiente.has_value() || app.renombrar_columna_pendiente.has_value() ||
                             ImGui::GetIO().WantTextInput;
    const AtajosTeclado a = leer_atajos_teclado(escribiendo);
    // At most one shortcut per frame, the first that holds.
    if (a.nuevo) {
        app.solicitar_accion_documento({AccionDocumento::NuevoDocumento{}});
    } else if (a.abrir) {
        app.solicitar_accion_documento({AccionDocumento::AbrirDialogo{}});
    } else if (a.guardar) {
        app.guardar_proyecto();
    } else if (a.diccionario) {
        app.ventana_diccionario_abierta = true;
        app.diccionario_en_depurador = false;
    } else if (a.buscar_reemplazar && app.tabla_activa) {
        app.modal_buscar_reemplazar = true;
    } else if (a.multitabla) {
        app.ventana_multitabla_abierta = !app.ventana_multitabla_abierta;
    } else if (a.depurar) {
        app.depurar_formula_barra_fx();
    } else if (a.deshacer) {
        app.deshacer();
    } else if (a.rehacer) {
        app.rehacer();
    } else if (a.copiar) {
        app.copiar_seleccion_tsv();
    } else if (a.pegar) {
        app.pegar_desde_portapapeles(*a.pegar);
    } else if (a.suprimir) {
        app.vaciar_celdas_seleccionadas();
    }
}

}  // namespace

void AppHoja::actualizar(velto::ContextoVentana& ventana) { marco.cuadro(ventana, *this); }

velto::SplashPrograma AppHoja::splash_programa() {
    return {estado_splash, velto::TipoModuloSuite::Tabro, kSubtituloSplash, mensaje_estado};
}

velto::ColorRgba AppHoja::color_carga() const { return kColorCarga; }

void AppHoja::atender_teclado() {
    // Help whatever has the focus.
    if (leer_atajos_teclado(true).ayuda) abrir_ayuda();
    atender_atajos(*this);
}

void AppHoja::atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite&) {
    if (se_solicito_cerrar_ventana(ventana) && atender_cierre()) ventana.pedir({velto::ComandoVentana::Tipo::Cerrar});
    if (cerrar_ventana_pedido) {
        cerrar_ventana_pedido = false;
        ventana.pedir({velto::ComandoVentana::Tipo::Cerrar});
    }
}

void AppHoja::dibujar_programa(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(vp->Pos);
    ImGui::SetNextWindowSize(vp->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::Begin("##velto_tabro", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoMove);
    ImGui::PopStyleVar();

    // Title bar and ribbon.
    mostrar_barra_acceso_rapido(*this, ventana, paleta);
    mostrar_cinta_superior(*this, paleta);
    actualizar_vistas_derivadas();

    // The statistics tab always has a column.
    if (pestana_activa == tabro::PestanaActiva::EstadisticasYGraficas && !columna_seleccionada && tabla_activa &&
        tabla_activa->columnas() > 0) {
        columna_seleccionada = 0;
        mensaje_estado = "Columna seleccionada: '" + tabla_activa->encabezados[0] + "'";
        grafica_sucia = true;
        filas_visibles_sucias = true;
        perfil_sucio = true;
        actualizar_vistas_derivadas();
    }

    // Tab content above the status bar.
    const float alto_estado = config->mostrar_barra_estado ? ImGui::GetFrameHeightWithSpacing() + 8.0f : 0.0f;
    ImGui::BeginChild("##contenido", ImVec2(0.0f, -alto_estado), false, ImGuiWindowFlags_NoScrollbar);
    if (pestana_activa == tabro::PestanaActiva::ReportesYExportacion) {
        mostrar_pestana_reportes(paleta);
    } else if (pestana_activa == tabro::PestanaActiva::EstadisticasYGraficas) {
        mostrar_pestana_estadisticas(paleta);
    } else if (pestana_activa == tabro::PestanaActiva::Automatizacion) {
        mostrar_pestana_automatizacion(paleta);
    } else {
        mostrar_area_datos(*this, paleta);
    }
    ImGui::EndChild();
    if (config->mostrar_barra_estado) dibujar_barra_estado(*this, paleta);
    ImGui::End();

    // Join refresh while the multi-table window shows it.
    refrescar_cruce();
    // Floating windows: the join panel, the cross-tabs (once per frame), the formula
    // engine, the dictionary; then the dialogs.
    aplicar_solicitudes_multitabla(mostrar_ventana_multitabla(*this, paleta));
    mostrar_ventanas_cruce(*this, paleta);
    aplicar_solicitudes_motor_formulas(mostrar_ventana_motor_formulas(*this, paleta));
    aplicar_solicitudes_diccionario(mostrar_ventana_diccionario(*this, paleta));
    mostrar_modales(*this, paleta);
}

}  // namespace tabro_ui
