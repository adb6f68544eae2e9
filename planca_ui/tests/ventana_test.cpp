// Whole frames of the forms window drawn headless with injected input: the capture view's
// widgets edited by clicks and typing (capitals forced through the box's edit callback, the
// scale, the check box, multiple choice), the window modes, F1, the gallery window, and every
// view drawn in both themes without a fault.
#include <imgui.h>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "velto_planca_core/plantillas.hpp"
#include "velto_ui_common/arnes.hpp"

namespace planca_ui::prueba {
namespace {

using planca::CampoFormulario;
using planca::TipoCampo;

class PlancaVentana : public EntornoPlanca {
protected:
    void cuadro() {
        arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    }
    // The window past its splash with a form of these fields and its first record.
    AppFormularios& con_campos(std::vector<CampoFormulario> campos, std::uint8_t columnas = 1) {
        AppFormularios& a = lista();
        planca::PlantillaFormulario p;
        p.nombre = "Prueba";
        p.categoria = "Pruebas";
        p.campos = std::move(campos);
        p.visual.columnas_cuadricula = columnas;
        a.aplicar_plantilla(std::move(p));
        cuadro();
        return a;
    }
    static CampoFormulario campo(std::string id, TipoCampo tipo) {
        CampoFormulario c = CampoFormulario::por_defecto();
        c.id = id;
        c.etiqueta = id;
        c.columna_destino = id;
        c.tipo = tipo;
        return c;
    }
    // Items of the grid of fields, under field `indice`'s pushed id.
    ImGuiID id_campo(const char* etiqueta, std::initializer_list<Tramo> bajo) {
        clicador.cuadro();
        return id_en(ventana_llamada("planca_cuadricula"), etiqueta, bajo);
    }
    bool pulsar(const char* etiqueta, std::initializer_list<Tramo> bajo) {
        return clicador.pulsar("planca_cuadricula", id_campo(etiqueta, bajo));
    }
    bool hay(const char* etiqueta, std::initializer_list<Tramo> bajo) {
        return clicador.buscar("planca_cuadricula", id_campo(etiqueta, bajo)).has_value();
    }
    void escribir_texto(std::u32string_view texto) {
        for (char32_t c : texto) arnes.caracter(static_cast<unsigned int>(c));
        cuadro();
        cuadro();
    }

    velto::ArnesImGui arnes{ImVec2(1280.0f, 800.0f)};
    Clicador clicador{arnes, [this] { app->actualizar(arnes.ventana); }};
};

TEST_F(PlancaVentana, MayusculasForzadasAlEscribir) {
    CampoFormulario nombre = campo("nombre", TipoCampo::TextoCorto);
    nombre.forzar_mayusculas = true;
    CampoFormulario libre = campo("libre", TipoCampo::TextoCorto);
    AppFormularios& a = con_campos({nombre, libre});
    ASSERT_TRUE(pulsar("##texto", {0}));
    escribir_texto(U"ñandú");
    EXPECT_EQ(a.registro_actual[0], "ÑANDÚ");
    // The caret stayed at the end: more typing goes after it.
    escribir_texto(U"s");
    EXPECT_EQ(a.registro_actual[0], "ÑANDÚS");
    ASSERT_TRUE(pulsar("##texto", {1}));
    escribir_texto(U"abc");
    EXPECT_EQ(a.registro_actual[1], "abc");
}

TEST_F(PlancaVentana, EscalaCasillaYSeleccionMultiple) {
    CampoFormulario escala = campo("escala", TipoCampo::Escala);
    escala.escala_max = 0;
    CampoFormulario casilla = campo("casilla", TipoCampo::Casilla);
    CampoFormulario multiple = campo("multiple", TipoCampo::SeleccionMultiple);
    multiple.opciones = {"A", "B", "C"};
    AppFormularios& a = con_campos({escala, casilla, multiple});
    a.registro_actual = {"7", " true", "A;;B ; Z"};
    a.revalidar_registro_captura();
    cuadro();
    // Scale 0 gives the buttons 1 and 2; a choice outside them still offers "×".
    EXPECT_TRUE(hay("1", {0, 1}));
    EXPECT_TRUE(hay("2", {0, 2}));
    EXPECT_FALSE(hay("3", {0, 3}));
    ASSERT_TRUE(hay("×", {0}));
    ASSERT_TRUE(pulsar("×", {0}));
    EXPECT_EQ(a.registro_actual[0], "");
    EXPECT_FALSE(hay("×", {0}));
    ASSERT_TRUE(pulsar("2", {0, 2}));
    EXPECT_EQ(a.registro_actual[0], "2");
    // ' true' shows unticked: ticking writes "true", unticking "false".
    ASSERT_TRUE(pulsar("No###casilla", {1}));
    EXPECT_EQ(a.registro_actual[1], "true");
    ASSERT_TRUE(pulsar("Sí / Confirmado###casilla", {1}));
    EXPECT_EQ(a.registro_actual[1], "false");
    ASSERT_TRUE(pulsar("##opcion", {2, 2}));
    EXPECT_EQ(a.registro_actual[2], "A; B; C");
}

TEST_F(PlancaVentana, GuardarDesdeElBotonYEditarDesdeLaTabla) {
    AppFormularios& a = lista();
    a.registro_actual[1] = "Papel";
    a.registro_actual[2] = "10";
    cuadro();
    ASSERT_TRUE(clicador.pulsar("planca_panel_captura", [&] {
        clicador.cuadro();
        return id_en(ventana_llamada("planca_panel_captura"), "Guardar registro###planca_enviar");
    }()));
    EXPECT_EQ(a.estado, "Nuevo registro #1 guardado en la tabla.");
    ASSERT_EQ(a.proyecto.registros.filas.size(), 1u);
}

TEST_F(PlancaVentana, ModosDeVentana) {
    AppFormularios& a = lista();
    cuadro();
    ASSERT_TRUE(clicador.pulsar("planca_panel_captura", [&] {
        clicador.cuadro();
        return id_en(ventana_llamada("planca_panel_captura"), "Separar ventana###planca_separar");
    }()));
    EXPECT_TRUE(a.ventana_separada);
    cuadro();
    // "Modo Encuesta" pressed in the floating form docks it again, without the table.
    ASSERT_TRUE(clicador.pulsar("planca_formulario_flotante/##planca_panel_captura", [&] {
        clicador.cuadro();
        return id_en(ventana_llamada("planca_formulario_flotante/##planca_panel_captura"),
                     "Modo Encuesta###planca_encuesta");
    }()));
    EXPECT_TRUE(a.modo_encuesta);
    EXPECT_FALSE(a.ventana_separada);
    cuadro();
    const ImGuiWindow* registros = ventana_llamada("planca_columna_registros");
    EXPECT_TRUE(registros == nullptr || !registros->Active);
}

TEST_F(PlancaVentana, TodasLasVistasEnAmbosTemas) {
    for (const velto::TemaSuite tema : {velto::TemaSuite::Oscuro, velto::TemaSuite::Claro}) {
        AppFormularios& a = crear(dato_planca("solicitudes.csv").string());
        a.config->tema = tema;
        cuadro();  // the splash
        a.splash.activo = false;
        esperar_trabajo(a);
        cuadro();
        EXPECT_EQ(a.marco.tema_aplicado, tema);
        for (const auto& p : planca::plantillas_formulario_integradas()) {
            a.sin_guardar = false;
            a.aplicar_plantilla(p);
            for (int modo = 0; modo < 4; ++modo) {
                a.modo_encuesta = modo == 1;
                a.ventana_separada = modo == 2;
                a.mostrar_errores = modo == 2;
                // The free layout over the boxes the template's fields were given.
                a.proyecto.plantilla.visual.modo_lienzo =
                    modo == 3 ? planca::ModoLienzoFormulario::Libre : planca::ModoLienzoFormulario::Cuadricula;
                cuadro();
            }
        }
        EXPECT_NE(ventana_llamada("planca_lienzo_libre"), nullptr);
        a.ventana_plantillas = true;
        a.categoria_plantillas = "Compras / Inv.";
        cuadro();
        EXPECT_NE(ventana_llamada("Plantillas Velto Planca"), nullptr);
        a.ir_a_disenador();
        cuadro();
        a.mostrar_bienvenida = true;
        cuadro();
    }
}

// The gallery scrolls in its list only, and every card, its "Usar plantilla" button included,
// stays inside the list's width, clear of its scroll bar.
TEST_F(PlancaVentana, LaGaleriaSeDesplazaSoloEnSuListaYSusTarjetasCaben) {
    AppFormularios& a = lista();
    a.ventana_plantillas = true;
    a.categoria_plantillas = "Todas";
    for (int i = 0; i < 4; ++i) cuadro();
    const ImGuiWindow* ventana = ventana_llamada("Plantillas Velto Planca");
    const ImGuiWindow* lista_plantillas = ventana_llamada("galeria_plantillas");
    ASSERT_NE(ventana, nullptr);
    ASSERT_NE(lista_plantillas, nullptr);
    EXPECT_FALSE(ventana->ScrollbarY);
    EXPECT_EQ(ventana->ScrollMax.y, 0.0f);
    EXPECT_TRUE(lista_plantillas->ScrollbarY);
    EXPECT_FALSE(lista_plantillas->ScrollbarX);
    EXPECT_LE(lista_plantillas->ContentSize.x, lista_plantillas->ContentRegionRect.GetWidth() + 0.5f);
}

// A header row longer than its card (label, column, mask and formula chips) wraps inside the
// card instead of widening it past its cell and under the scroll bar.
TEST_F(PlancaVentana, CabeceraLargaEnvuelveDentroDeLaTarjeta) {
    CampoFormulario urgente = campo("Urgente_Almacen", TipoCampo::Casilla);
    urgente.etiqueta = "Requiere Atención Urgente (< 48h) en el almacén central";
    urgente.obligatorio = true;
    CampoFormulario codigo = campo("Codigo_De_Ubicacion", TipoCampo::TextoCorto);
    codigo.mascara = "ALM-A99-99";
    codigo.formula_calculo = "[Urgente_Almacen]";
    con_campos({campo("A", TipoCampo::TextoCorto), urgente, codigo, campo("B", TipoCampo::Numero)}, 2);
    cuadro();
    const ImGuiWindow* w = ventana_llamada("planca_cuadricula");
    ASSERT_NE(w, nullptr);
    EXPECT_LE(w->DC.CursorMaxPos.x - w->DC.CursorStartPos.x, w->WorkRect.GetWidth());
}

// A table of many columns turned into a form: the records table lists every field as a column
// (the toolkit's own tables stop at 64), its buttons and values answer clicks, and the header
// shows the column's type. Drawn at every size, each a few frames.
TEST_F(PlancaVentana, TablaDeRegistrosConCientosDeCampos) {
    for (const std::size_t campos : {std::size_t{63}, std::size_t{200}, std::size_t{1000}}) {
        SCOPED_TRACE(campos);
        app.reset();
        AppFormularios& a = lista();
        std::vector<std::string> encabezados;
        for (std::size_t c = 0; c < campos; ++c) encabezados.push_back("Campo " + std::to_string(c + 1));
        tabro::TablaDatos t = tabro::TablaDatos::con_filas_vacias("ancha.csv", std::move(encabezados), 0,
                                                                  tabro::TipoColumna::Automatico, "$");
        for (std::size_t f = 0; f < 3; ++f) {
            std::vector<tabro::ValorCelda> fila;
            for (std::size_t c = 0; c < campos; ++c) fila.push_back(tabro::ValorCelda::texto("v" + std::to_string(f)));
            t.filas.push_back(std::move(fila));
        }
        a.instalar_resultado(ResultadoTrabajoFormulario::TablaExterna{raiz / "ancha.csv", std::move(t)});
        ASSERT_EQ(a.proyecto.plantilla.campos.size(), campos);
        cuadro();
        cuadro();
        const velto::RectGrid r = a.vista_registros.grid.rect;
        ASSERT_GT(r.max.x - r.min.x, 200.0f);
        // Line 2's "Editar", then a value of line 3, then line 1's "X".
        const auto linea = [&](int i) { return r.min.y + 26.0f + 25.0f * static_cast<float>(i) + 12.0f; };
        const auto pulsar_en = [&](ImVec2 p) {
            arnes.mover_raton(p);
            cuadro();
            arnes.clic(p, [&] { app->actualizar(arnes.ventana); });
            arnes.raton_fuera();
            cuadro();
        };
        pulsar_en(ImVec2(r.min.x + 46.0f + 20.0f, linea(1)));
        EXPECT_EQ(a.estado, "Editando registro #2 en el formulario guiado.");
        pulsar_en(ImVec2(r.min.x + 46.0f + 118.0f + 40.0f, linea(2)));
        EXPECT_EQ(a.estado, "Editando registro #3 en el formulario guiado.");
        // "X" after "Editar" in its cell.
        const float x_boton = r.min.x + 46.0f + 5.0f + ImGui::CalcTextSize("Editar").x +
                              4.0f * ImGui::GetStyle().FramePadding.x + ImGui::GetStyle().ItemSpacing.x + 4.0f;
        pulsar_en(ImVec2(x_boton, linea(0)));
        EXPECT_EQ(a.estado, "Registro #1 eliminado.");
        EXPECT_EQ(a.proyecto.registros.filas.size(), 2u);
        // The last column comes into view by scrolling; the header names its type.
        arnes.mover_raton(ImVec2(r.min.x + 300.0f, linea(0)));
        for (int i = 0; i < 3 && a.vista_registros.grid.desplazamiento_x == 0.0; ++i) {
            arnes.modificadores(false, true);
            arnes.rueda(-1000.0f);
            cuadro();
        }
        arnes.modificadores(false, false);
        EXPECT_GT(a.vista_registros.grid.desplazamiento_x, 0.0);
        arnes.mover_raton(ImVec2(r.max.x - 60.0f, r.min.y + 13.0f));
        cuadro();
        cuadro();
        const ImGuiWindow* ayuda = ventana_llamada("##Tooltip_00");
        ASSERT_NE(ayuda, nullptr);
        EXPECT_TRUE(ayuda->Active);
    }
}

// Sixty notes added in the designer, then the capture view: every field is a column.
TEST_F(PlancaVentana, SesentaNotasDesdeElDisenador) {
    AppFormularios& a = lista();
    a.ir_a_disenador();
    cuadro();
    const auto notas = std::ranges::find(kComponentesPaleta, std::string_view("+ Párrafo / Notas"),
                                         &ComponentePaleta::etiqueta);
    ASSERT_NE(notas, kComponentesPaleta.end());
    for (int i = 0; i < 60; ++i) a.insertar_componente(*notas);
    cuadro();
    a.ir_a_captura();
    cuadro();
    cuadro();
    EXPECT_GE(a.proyecto.registros.encabezados.size(), 63u);
    EXPECT_GT(a.vista_registros.grid.rect.max.x, a.vista_registros.grid.rect.min.x);
}

// A form taller than its panel builds only the rows in view; scrolled to its end, the last
// rows are built and the end of the form is reached.
TEST_F(PlancaVentana, FormularioLargoSeRecorreHastaElFinal) {
    std::vector<CampoFormulario> campos;
    for (int i = 0; i < 150; ++i) campos.push_back(campo("c" + std::to_string(i), TipoCampo::TextoCorto));
    AppFormularios& a = con_campos(std::move(campos));
    cuadro();
    ImGuiWindow* w = ventana_llamada("planca_cuadricula");
    ASSERT_NE(w, nullptr);
    // Rows below the view keep the first guess of their height.
    ASSERT_EQ(a.alturas_filas_captura.size(), 150u);
    EXPECT_EQ(a.alturas_filas_captura.back(), 96.0f);
    arnes.mover_raton(ImVec2(w->Pos.x + 40.0f, w->Pos.y + 40.0f));
    for (int i = 0; i < 200 && (i < 2 || w->Scroll.y < w->ScrollMax.y); ++i) {
        arnes.rueda(-5.0f);
        cuadro();
    }
    cuadro();
    EXPECT_GT(w->Scroll.y, 0.0f);
    EXPECT_EQ(w->Scroll.y, w->ScrollMax.y);
    EXPECT_NE(a.alturas_filas_captura.back(), 96.0f);
}

TEST_F(PlancaVentana, F1SoloSinTextoActivo) {
    AppFormularios& a = lista();
    cuadro();
    arnes.pulsar_tecla(290, [&] { app->actualizar(arnes.ventana); });
    // No control centre in the test's program folder: the launcher's message.
    EXPECT_TRUE(a.estado_es_error);
    EXPECT_NE(a.estado.find("velto_marvo"), std::string::npos) << a.estado;
    a.estado.clear();
    a.estado_es_error = false;
    ASSERT_TRUE(pulsar("##texto", {1}));
    arnes.pulsar_tecla(290, [&] { app->actualizar(arnes.ventana); });
    EXPECT_FALSE(a.estado_es_error) << a.estado;
}

}  // namespace
}  // namespace planca_ui::prueba
