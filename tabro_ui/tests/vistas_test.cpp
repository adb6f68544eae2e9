// The sheet's views driven headless: the title bar's menus, Esc in the dialogs, the status
// bar at the smallest window, and the requests the views record for the application to
// carry out.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "tabro_core/texto.hpp"
#include "velto_ui_common/teclas.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui::prueba {
namespace {

// The smallest main window the program allows.
const ImVec2 kVentanaMinima(460.0f, 260.0f);

// A request record with one member set.
template <class R, class M, class V>
R con(M R::*miembro, V valor) {
    R r;
    r.*miembro = std::move(valor);
    return r;
}

class Vistas : public EntornoHojaEnPantalla {
protected:
    // A state past its splash in a headless context of the given screen size.
    AppHoja& abrir(ImVec2 pantalla = ImVec2(1280.0f, 800.0f)) {
        AppHoja& a = abrir_en(pantalla);
        return a;
    }

    void cuadro(const std::function<void()>& ui) { arnes->cuadro(ui); }

    // The toolkit keeps no item rectangles after a frame: an item is found by hovering a
    // grid of points of the zone with `paso` spacing until the toolkit reports it hovered.
    std::optional<ImVec2> buscar_item(const std::function<void()>& ui, const char* ventana, const char* etiqueta,
                                      ImVec2 desde, ImVec2 hasta, float paso) {
        for (float y = desde.y; y < hasta.y; y += paso) {
            for (float x = desde.x; x < hasta.x; x += paso) {
                if (encima(ui, ventana, etiqueta, ImVec2(x, y))) return ImVec2(x, y);
            }
        }
        return std::nullopt;
    }

    bool encima(const std::function<void()>& ui, const char* ventana, const char* etiqueta, ImVec2 punto) {
        arnes->mover_raton(punto);
        cuadro(ui);
        const ImGuiWindow* w = ventana_llamada(ventana);
        return w != nullptr && GImGui->HoveredId == ImHashStr(etiqueta, 0, w->ID);
    }

    // The lowest y of the item below a point on it.
    float borde_inferior(const std::function<void()>& ui, const char* ventana, const char* etiqueta, ImVec2 punto) {
        float y = punto.y;
        while (y < punto.y + 100.0f && encima(ui, ventana, etiqueta, ImVec2(punto.x, y + 1.0f))) y += 1.0f;
        return y;
    }

};

TEST_F(Vistas, MenusDeLaCintaSeAbrenDebajoDeSuBotonYSeCierranConEsc) {
    AppHoja& a = abrir(ImVec2(1280.0f, 400.0f));
    const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
    auto ui = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(1280.0f, 400.0f));
        ImGui::Begin("##barra", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        mostrar_cinta_superior(a, paleta);
        ImGui::End();
    };
    for (const char* boton : {"Proyecto", "Preferencias", "Suite Velto"}) {
        SCOPED_TRACE(boton);
        cuadro(ui);
        cuadro(ui);
        const auto punto = buscar_item(ui, "##cinta", boton, ImVec2(600, 0), ImVec2(1280.0f, 50.0f), 3.0f);
        ASSERT_TRUE(punto) << "no se encontró el botón";
        const float abajo = borde_inferior(ui, "##cinta", boton, *punto);

        arnes->clic(*punto, ui);
        ASSERT_EQ(GImGui->OpenPopupStack.Size, 1);
        cuadro(ui);
        const ImGuiWindow* menu = GImGui->OpenPopupStack[0].Window;
        ASSERT_NE(menu, nullptr);
        // The menu starts below its button instead of at the pointer, over the button.
        EXPECT_GE(menu->Pos.y, abajo);

        arnes->pulsar_tecla(velto::kTeclaEscape, ui);
        EXPECT_EQ(GImGui->OpenPopupStack.Size, 0);
    }
}

// The welcome view gives each choice back as a document action: clicks go down one
// vertical line of the panel until the view answers.
TEST_F(Vistas, BienvenidaDevuelveLaAccionDelDocumento) {
    AppHoja& a = abrir();
    a.config->archivos_recientes = {"/datos/ventas.csv"};
    const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
    struct Caso {
        float x;
        AccionDocumento esperada;
    };
    // The card is 960 wide centred in the window; the columns split it at about 640.
    const Caso casos[] = {
        {200.0f, AccionDocumento{AccionDocumento::NuevoDocumento{}}},
        {480.0f, AccionDocumento{AccionDocumento::AbrirDialogo{}}},
        {580.0f, AccionDocumento{AccionDocumento::AbrirRuta{"/datos/ventas.csv"}}},
    };
    for (const Caso& c : casos) {
        std::optional<AccionDocumento> elegida;
        const auto ui = [&] {
            if (auto accion = mostrar_bienvenida_hoja(a, paleta)) elegida = std::move(accion);
        };
        arnes->cuadro_en_ventana(ui);
        for (float y = 20.0f; y < 700.0f && !elegida; y += 7.0f) {
            arnes->mover_raton(ImVec2(c.x, y));
            arnes->cuadro_en_ventana(ui);
            arnes->boton_raton(0, true);
            arnes->cuadro_en_ventana(ui);
            arnes->boton_raton(0, false);
            arnes->cuadro_en_ventana(ui);
        }
        EXPECT_EQ(elegida, c.esperada) << c.x;
    }
}

TEST_F(Vistas, BarraDeEstadoEnLaVentanaMinimaDejaVerElZoom) {
    AppHoja& a = abrir(kVentanaMinima);
    const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
    a.documento.ruta_proyecto = raiz / "Presupuesto anual de la región norte.vtbr";
    a.mensaje_estado = "Listo. Abre un CSV/Excel, un proyecto .vtbr o crea una tabla en blanco; arrástralo aquí.";
    // The bar as wide as the smallest main window.
    auto ui = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(kVentanaMinima.x, 50.0f));
        ImGui::Begin("##estado", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        dibujar_barra_estado(a, paleta);
        ImGui::End();
    };
    cuadro(ui);
    std::optional<ImVec2> mas;
    for (float y = 0.0f; y < 50.0f && !mas; y += 2.0f) {
        for (float x = kVentanaMinima.x - 1.0f; x > 0.0f && !mas; x -= 3.0f) {
            if (encima(ui, "##estado", "+", ImVec2(x, y))) mas = ImVec2(x, y);
        }
    }
    ASSERT_TRUE(mas) << "el botón + del zoom no está en la ventana";
    // The status text, drawn in the palette's text colour, ends before the zoom's "-".
    float menos = 0.0f;
    while (menos < mas->x && !encima(ui, "##estado", "-", ImVec2(menos, mas->y))) menos += 1.0f;
    ASSERT_LT(menos, mas->x);
    const ImU32 color_mensaje = ImGui::ColorConvertFloat4ToU32(paleta.texto.vec4());
    float fin_mensaje = 0.0f;
    for (const ImDrawVert& v : ImGui::FindWindowByName("##estado")->DrawList->VtxBuffer) {
        if (v.col == color_mensaje) fin_mensaje = std::max(fin_mensaje, v.pos.x);
    }
    EXPECT_GT(fin_mensaje, 100.0f);
    EXPECT_LT(fin_mensaje, menos);
    arnes->clic(*mas, ui);
    EXPECT_FLOAT_EQ(a.config->zoom_tabla, 1.1f);
    EXPECT_FLOAT_EQ(velto::ConfigUsuario::cargar(ruta_config())->zoom_tabla, 1.1f);
}

TEST_F(Vistas, CintaYHojaCabenEnLaVentanaMinima) {
    crear(fs::path(VELTO_TEST_DATA) / "ventas.csv");
    esperar_trabajo(*app);
    arnes.emplace(kVentanaMinima);
    AppHoja& a = *app;
    a.estado_splash.activo = false;
    ASSERT_TRUE(a.tabla_activa);
    const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
    for (const ImVec2 tam : {kVentanaMinima, ImVec2(1280.0f, 200.0f)}) {
        SCOPED_TRACE(tam.x);
        auto ui = [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(tam);
            ImGui::Begin("##centro", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            mostrar_cinta_superior(a, paleta);
            mostrar_vista_central(a, paleta);
            ImGui::End();
        };
        cuadro(ui);
        cuadro(ui);
        // No item of the ribbon's rows or of the sheet reaches past the window's right edge;
        // the ribbon's rows wrap instead.
        for (const char* nombre : {"##centro", "##cinta"}) {
            const ImGuiWindow* w = ventana_llamada(nombre);
            ASSERT_NE(w, nullptr) << nombre;
            EXPECT_LE(w->DC.CursorMaxPos.x, w->Pos.x + w->Size.x) << nombre;
        }
    }
}

TEST_F(Vistas, DialogosSeCancelanConEsc) {
    AppHoja& a = abrir();
    const auto ui = [&] { app->actualizar(arnes->ventana); };
    a.nuevo_documento.modal_nuevo_documento = true;
    cuadro(ui);
    cuadro(ui);
    arnes->pulsar_tecla(velto::kTeclaEscape, ui);
    EXPECT_FALSE(a.nuevo_documento.modal_nuevo_documento);
    EXPECT_FALSE(a.tabla_activa);

    a.crear_documento_en_blanco();
    a.documento.cambios_sin_guardar = true;
    a.solicitar_accion_documento({AccionDocumento::AbrirDialogo{}});
    ASSERT_TRUE(a.documento.accion_pendiente);
    cuadro(ui);
    cuadro(ui);
    arnes->pulsar_tecla(velto::kTeclaEscape, ui);
    EXPECT_FALSE(a.documento.accion_pendiente);
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
    EXPECT_FALSE(a.dialogos->abierto());
}

// Every text of the row fits beside the zoom control; a cut text is a prefix of whole
// characters followed by "…".
TEST_F(Vistas, DisposicionDeLaBarraDeEstado) {
    abrir();
    struct Caso {
        std::string mensaje;
        std::string seleccion;
        std::string lugar;
        float ancho;
    };
    const std::string largo = "Cargado 'Señalización año 2024 — €uro ✓.csv' (1200 filas, 14 columnas).";
    const Caso casos[] = {
        {"Listo.", "", "Datos y Limpieza", 1200.0f},
        {largo, "", "Datos y Limpieza", 444.0f},
        {largo, "Sel: 4 celdas | Suma: 10.00 | Prom: 2.50", "Proyecto: año.vtbr  •  Datos y Limpieza", 444.0f},
        {largo, "", "Proyecto: Presupuesto anual de la región norte.vtbr  •  Datos y Limpieza", 444.0f},
        {largo, "Sel: 4 celdas", "Reportes y Exportación", 300.0f},
        {largo, "Sel: 4 celdas", "Proyecto: Presupuesto de la región norte.vtbr  •  Datos y Limpieza", 200.0f},
        {largo, "", "Datos y Limpieza", 0.0f},
    };
    constexpr float kAnchoZoom = 90.0f;
    auto comprobar_corte = [](const std::string& original, const std::string& cortado) {
        EXPECT_TRUE(tabro::utf8_valido(cortado)) << cortado;
        if (cortado == original || cortado.empty()) return;
        ASSERT_TRUE(cortado.ends_with("…")) << cortado;
        const std::string prefijo = cortado.substr(0, cortado.size() - std::string("…").size());
        EXPECT_TRUE(original.starts_with(prefijo)) << cortado;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ancho);
        FilaBarraEstado f;
        cuadro([&] { f = disponer_barra_estado(c.mensaje, c.seleccion, c.lugar, kAnchoZoom, c.ancho); });
        comprobar_corte(c.mensaje, f.mensaje);
        comprobar_corte(c.seleccion, f.seleccion);
        comprobar_corte(c.lugar, f.lugar);
        float izquierda = velto::medir_texto(f.mensaje, 12.5f).x;
        if (!f.seleccion.empty()) izquierda += velto::medir_texto(f.seleccion, 12.5f).x;
        // The message keeps room beside a long place label.
        if (c.ancho >= 400.0f) {
            EXPECT_GT(velto::medir_texto(f.mensaje, 12.5f).x, 25.0f) << f.mensaje;
        }
        if (c.ancho >= kAnchoZoom + 200.0f) {
            EXPECT_LE(izquierda, f.x_derecha);
            EXPECT_LE(f.x_derecha + kAnchoZoom + 12.0f + velto::medir_texto(f.lugar, 12.0f).x, c.ancho + 0.5f);
        }
        if (c.ancho == 1200.0f) {
            EXPECT_EQ(f.mensaje, c.mensaje);
            EXPECT_EQ(f.lugar, c.lugar);
        } else {
            EXPECT_NE(f.mensaje, c.mensaje);
        }
    }
}

TEST_F(Vistas, SolicitudesDeLaHoja) {
    AppHoja& a = abrir();
    a.nuevo_documento.nuevo_num_columnas = 3;
    a.nuevo_documento.nuevo_num_filas = 6;
    a.crear_documento_en_blanco();
    a.actualizar_vistas_derivadas();
    // The grid shows the rows 1, 3 and 5 of the table.
    a.filas_visibles = {1, 3, 5};
    a.filas_visibles_sucias = false;

    SolicitudesHoja filtro;
    filtro.filtro_texto = "abc";
    filtro.solo_columna_activa = false;
    filtro.seleccionar = SeleccionCelda{3, 1, false, false};
    a.aplicar_solicitudes_hoja(filtro);
    EXPECT_EQ(a.filtro_texto, "abc");
    EXPECT_FALSE(a.solo_columna_activa);
    EXPECT_TRUE(a.filas_visibles_sucias);
    EXPECT_EQ(a.seleccion.celda_seleccionada, (Celda{3, 1}));
    EXPECT_EQ(a.seleccion.columna_seleccionada, 1u);
    // Shift extends over the visible rows between the two, in their shown order.
    a.aplicar_solicitudes_hoja(con(&SolicitudesHoja::seleccionar, SeleccionCelda{5, 0, false, true}));
    EXPECT_EQ(a.seleccion.seleccion_multiple, (std::set<Celda>{{3, 0}, {3, 1}, {5, 0}, {5, 1}}));
    EXPECT_TRUE(a.resumen_sucio && a.perfil_sucio && a.grafica_sucia);

    // A header click past the last header selects it without a status text.
    const std::string estado = a.mensaje_estado;
    a.perfil_sucio = false;
    a.aplicar_solicitudes_hoja(con(&SolicitudesHoja::seleccionar_columna, 7));
    EXPECT_EQ(a.seleccion.columna_seleccionada, 7u);
    EXPECT_EQ(a.mensaje_estado, estado);
    EXPECT_TRUE(a.perfil_sucio);
    a.aplicar_solicitudes_hoja(con(&SolicitudesHoja::seleccionar_columna, 2));
    EXPECT_EQ(a.mensaje_estado, "Columna seleccionada: 'Columna 3'");

    // The welcome view's choice goes through the unsaved-changes question.
    a.documento.cambios_sin_guardar = true;
    a.aplicar_solicitudes_hoja(con(&SolicitudesHoja::accion_documento, AccionDocumento{AccionDocumento::AbrirDialogo{}}));
    EXPECT_EQ(a.documento.accion_pendiente, (AccionDocumento{AccionDocumento::AbrirDialogo{}}));
}

TEST_F(Vistas, SolicitudesDelMarco) {
    AppHoja& a = abrir();
    a.aplicar_solicitudes_chrome(con(&SolicitudesChrome::pestana, tabro::PestanaActiva::ReportesYExportacion));
    EXPECT_EQ(a.pestana_activa, tabro::PestanaActiva::ReportesYExportacion);

    // The zoom is clamped, and saved only when it moves.
    struct CasoZoom {
        float pedido;
        float esperado;
    };
    for (const CasoZoom c : {CasoZoom{2.4f, 2.0f}, CasoZoom{2.1f, 2.0f}, CasoZoom{0.1f, 0.65f}, CasoZoom{1.0f, 1.0f}}) {
        a.aplicar_solicitudes_chrome(con(&SolicitudesChrome::zoom, c.pedido));
        EXPECT_FLOAT_EQ(a.config->zoom_tabla, c.esperado) << c.pedido;
        EXPECT_FLOAT_EQ(velto::ConfigUsuario::cargar(ruta_config())->zoom_tabla, c.esperado) << c.pedido;
    }
    fs::remove(ruta_config());
    a.aplicar_solicitudes_chrome(con(&SolicitudesChrome::zoom, 1.004f));
    EXPECT_FALSE(fs::exists(ruta_config()));

    // The close button asks the unsaved-changes question first.
    a.documento.cambios_sin_guardar = true;
    a.aplicar_solicitudes_chrome(con(&SolicitudesChrome::cerrar_ventana, true));
    EXPECT_FALSE(a.cerrar_ventana_pedido);
    EXPECT_EQ(a.documento.accion_pendiente, (AccionDocumento{AccionDocumento::CerrarVentana{}}));
    a.documento.accion_pendiente.reset();
    a.documento.cambios_sin_guardar = false;
    a.aplicar_solicitudes_chrome(con(&SolicitudesChrome::cerrar_ventana, true));
    EXPECT_TRUE(a.cerrar_ventana_pedido);
}

TEST_F(Vistas, RecienteConConfiguracionIlegibleLaApartaYGuardaLaRutaAbsoluta) {
    escribir_archivo(ruta_config(), "{\"tema\": roto");
    const fs::path antes = fs::current_path();
    fs::current_path(fs::path(VELTO_TEST_DATA));
    const fs::path trabajo = fs::current_path();
    AppHoja& a = crear(fs::path("ventas.csv"));
    esperar_trabajo(a);
    fs::current_path(antes);
    const std::string esperado = (trabajo / "ventas.csv").string();
    EXPECT_EQ(a.config->archivos_recientes, std::vector<std::string>{esperado});
    auto guardada = velto::ConfigUsuario::cargar(ruta_config());
    ASSERT_TRUE(guardada);
    EXPECT_EQ(guardada->archivos_recientes, std::vector<std::string>{esperado});
    bool apartado = false;
    for (const auto& e : fs::directory_iterator(ruta_config().parent_path())) {
        if (e.path().filename().string().starts_with("config.json.danado-"))
            apartado = leer_archivo(e.path()) == "{\"tema\": roto";
    }
    EXPECT_TRUE(apartado);
    EXPECT_NE(a.mensaje_estado.find("config.json.danado-"), std::string::npos) << a.mensaje_estado;
}

}  // namespace
}  // namespace tabro_ui::prueba
