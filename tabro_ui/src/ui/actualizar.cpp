// The per-frame update of the sheet: the job's result, the theme, the splash, help, the
// close request, dropped files, shortcuts, the views, the dialogs and the loading overlay.
#include <imgui.h>

#include "ui/analisis.hpp"
#include "ui/multitabla.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/carga.hpp"
#include "velto_ui_common/splash.hpp"
#include "velto_ui_common/tema.hpp"

namespace tabro_ui {

namespace {

constexpr velto::ColorRgba kColorCarga = velto::rgb(0x28B472);
constexpr const char* kSubtituloSplash = "Plataforma de Datos, Limpieza y Análisis";
// How often the frame looks at the job channel while a job runs.
constexpr double kSondeoTrabajo = 1.0 / 30.0;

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

void AppHoja::actualizar(velto::ContextoVentana& ventana) {
    // 1. The job's messages and result.
    if (trabajo && atender_trabajo()) ventana.pedir_repintado(0.0);

    // 2. Theme.
    const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(config->tema);
    const auto tema = static_cast<std::uint8_t>(config->tema);
    if (tema != tema_aplicado) {
        velto::aplicar_tema_suite(config->tema);
        tema_aplicado = tema;
    }

    // 3. Splash.
    if (estado_splash.activo) {
        velto::mostrar_splash(ventana, estado_splash, paleta, velto::TipoModuloSuite::Tabro, kSubtituloSplash,
                              mensaje_estado);
        if (trabajo) ventana.pedir_repintado(kSondeoTrabajo);
        // A close asked for behind the splash is not lost.
        if (se_solicito_cerrar_ventana(ventana) && atender_cierre()) ventana.pedir({velto::ComandoVentana::Tipo::Cerrar});
        return;
    }

    const AtajosTeclado teclas_globales = leer_atajos_teclado(true);
    // 4. Help.
    if (teclas_globales.ayuda) abrir_ayuda();

    // 5. Close request, held while there are unsaved changes.
    if (se_solicito_cerrar_ventana(ventana) && atender_cierre()) ventana.pedir({velto::ComandoVentana::Tipo::Cerrar});

    // 6. Window borders.
    velto::bordes_redimension_ventana(ventana);

    // 7. Dropped file.
    if (auto soltado = leer_archivo_soltado(ventana)) solicitar_accion_documento({AccionDocumento::AbrirRuta{*soltado}});
    actualizar_vistas_derivadas();

    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(vp->Pos);
    ImGui::SetNextWindowSize(vp->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::Begin("##velto_tabro", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoMove);
    ImGui::PopStyleVar();

    // 8. Keyboard shortcuts, unless the unsaved-changes question owns the keyboard.
    if (!accion_pendiente) atender_atajos(*this);

    // 9. Title bar and ribbon.
    mostrar_barra_acceso_rapido(*this, ventana, paleta);
    mostrar_cinta_superior(*this, paleta);
    actualizar_vistas_derivadas();

    // 10. The statistics tab always has a column.
    if (pestana_activa == tabro::PestanaActiva::EstadisticasYGraficas && !columna_seleccionada && tabla_activa &&
        tabla_activa->columnas() > 0) {
        columna_seleccionada = 0;
        mensaje_estado = "Columna seleccionada: '" + tabla_activa->encabezados[0] + "'";
        grafica_sucia = true;
        filas_visibles_sucias = true;
        perfil_sucio = true;
        actualizar_vistas_derivadas();
    }

    // 11-12. Tab content above the status bar.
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

    // 13. Join refresh while the multi-table window shows it.
    refrescar_cruce();
    // 14. Floating windows.
    mostrar_ventana_multitabla(*this, paleta);

    // 14. Floating windows: the cross-tabs (once per frame), the formula engine, the
    // dictionary.
    mostrar_ventanas_cruce(*this, paleta);
    mostrar_ventana_motor_formulas(*this, paleta);
    mostrar_ventana_diccionario(*this, paleta);

    // 15. Dialogs.
    mostrar_modales(*this, paleta);
    if (dialogos) dialogos->dibujar(paleta);
    atender_dialogos();
    if (cerrar_ventana_pedido) {
        cerrar_ventana_pedido = false;
        ventana.pedir({velto::ComandoVentana::Tipo::Cerrar});
    }

    // 16. Loading overlay.
    if (trabajo) {
        velto::mostrar_carga(ventana, trabajo->estado, paleta, kColorCarga);
        ventana.pedir_repintado(kSondeoTrabajo);
    }
    if (dialogos && dialogos->abierto()) ventana.pedir_repintado(0.1);
}

}  // namespace tabro_ui
