// Whole frames of the designer drawn headless: the layouts, the theme, the
// shortcuts and their priority, dropped files and the status text.
#include <imgui.h>

#include "clics_prueba.hpp"
#include "dossa_ui/paneles.hpp"
#include "entorno_prueba.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/teclas.hpp"

namespace dossa_ui::prueba {
namespace {

// Runs the designer frame by frame through a headless ImGui harness and checks what each step
// leaves in the app state, the recorded dialog requests and the status message. A test makes the
// app with lista(), or with crear() to keep the splash, sets fields directly, then calls cuadro()
// or pulsar(), which hand arnes.ventana to actualizar(); a pending recompile or a theme change
// takes effect in that frame. The harness lives as long as the test, so ImGui state carries over
// from one frame to the next. Some tests skip the frame and call the menu, start-screen or text
// functions directly.
class DossaVentana : public EntornoDossa {
protected:
  void cuadro() {
    arnes.cuadro([&] { app->actualizar(arnes.ventana); });
  }
  // Presses the keys together (Ctrl held) in one frame and releases them in the
  // next.
  void pulsar(std::initializer_list<int> teclas, bool ctrl = true) {
    // The span only views the caller's key list, so it must be used up before this call returns; a
    // braced argument does not outlive the calling expression.
    arnes.pulsar_teclas(std::span<const int>(teclas.begin(), teclas.size()),
                        ctrl, [&] { app->actualizar(arnes.ventana); });
  }
  // Turns the splash off before the first frame, so that frame already draws the start screen.
  AppReportes &lista() {
    AppReportes &a = crear();
    a.splash.activo = false;
    return a;
  }
  velto::ArnesImGui arnes;
};

TEST_F(DossaVentana, CuadrosDeCadaDisposicion) {
  AppReportes &a = lista();
  cuadro(); // start screen
  EXPECT_EQ(a.marco.tema_aplicado, velto::TemaSuite::Oscuro);
  EXPECT_FALSE(a.reporte_compilado);
  // Loading the demo does not fill reporte_compilado by itself here; the next frame compiles it
  // and clears recompilar.
  a.cargar_demo();
  cuadro(); // three panels over the preview
  EXPECT_TRUE(a.reporte_compilado);
  EXPECT_FALSE(a.recompilar);
  a.exportar_pdf(raiz / "r.pdf");
  cuadro(); // the loading overlay over the window
  EXPECT_TRUE(arnes.ventana.repintar_en.has_value());
  // The export runs as a background job, so it has to end before the template and panels change
  // for the following frames.
  esperar_trabajo(a);
  a.plantilla.modo_codigo_latex = true;
  cuadro(); // code editor beside the preview
  a.mostrar_panel_secciones = false;
  a.mostrar_inspector = false;
  a.mostrar_atajos = true;
  a.hojas_libro = {"Uno", "Dos"};
  a.selector_hoja_abierto = true;
  a.reemplazo.retener({raiz / "otra.vdss"});
  // Needs the report compiled by the earlier demo frame, since the optional is dereferenced to
  // fill the pending output.
  a.salida_pendiente =
      AppReportes::SalidaPendiente{raiz / "r.pdf", "PDF", *a.reporte_compilado};
  cuadro(); // every floating window and both questions
  // Both questions are cleared so the light theme is drawn over the plain window.
  a.reemplazo.pendiente.reset();
  a.salida_pendiente.reset();
  a.alternar_tema();
  cuadro();
  EXPECT_EQ(a.marco.tema_aplicado, velto::TemaSuite::Claro);
  EXPECT_EQ(a.color_fondo(),
            (std::array<float, 4>{242.0f / 255.0f, 244.0f / 255.0f,
                                  247.0f / 255.0f, 1.0f}));
  // No frame follows this toggle: the config value and the file on disk must change in
  // alternar_tema() itself, while tema_aplicado follows only when a frame is drawn.
  a.alternar_tema();
  EXPECT_EQ(a.config->tema, velto::TemaSuite::Oscuro);
  EXPECT_NE(leer_archivo(ruta_config()).find("Oscuro"), std::string::npos);
}

TEST_F(DossaVentana, SplashMuestraElEstadoYSirveElTrabajo) {
  // The splash stays on here, and the CSV passed at creation is loaded by a job that the frames
  // below carry to its end. The limit of 2000 frames turns a job that never ends into a failed
  // check instead of a hang.
  AppReportes &a = crear(escribir_csv("d.csv", "a,b\n1,2\n").string());
  for (int i = 0; i < 2000 && a.trabajo; ++i)
    cuadro();
  EXPECT_FALSE(a.trabajo);
  EXPECT_TRUE(a.tabla);
  EXPECT_EQ(a.mensaje_estado, "Datos CSV cargados para generar reporte.");
}

// Each case drops the winning key of the case before, which gives the order Ctrl+O, Ctrl+S,
// Ctrl+P, F5, F1. All keys go down in one frame and only the first in that order may act, so the
// first case asks for the open dialog and neither compiles nor shows help.
TEST_F(DossaVentana, PrioridadDeLosAtajos) {
  struct Caso {
    std::initializer_list<int> teclas;
    const char *dialogo; // the dialog asked for, none when null
    bool compila;
    bool ayuda;
  };
  const Caso casos[] = {
      {{'O', 'S', 'P', velto::kTeclaF5, velto::kTeclaF1},
       "Abrir datos, proyecto o plantilla — Velto Dossa",
       false,
       false},
      {{'S', 'P', velto::kTeclaF5, velto::kTeclaF1},
       "Guardar plantilla de reporte (.vdss)",
       false,
       false},
      {{'P', velto::kTeclaF5, velto::kTeclaF1}, "Exportar Reporte PDF", false, false},
      {{velto::kTeclaF5, velto::kTeclaF1}, nullptr, true, false},
      {{velto::kTeclaF1}, nullptr, false, true},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.dialogo ? c.dialogo : (c.compila ? "F5" : "F1"));
    // Every case gets a new app, so dialog requests, status and compiled title from the previous
    // case cannot satisfy the checks.
    app.reset();
    AppReportes &a = lista();
    a.cargar_demo();
    // Compiles the demo with its own title first; otherwise the compile left pending by
    // cargar_demo() would pick up the new title in every case.
    cuadro();
    // A change the preview has not seen: only F5 compiles it.
    a.plantilla.titulo = "Sin compilar";
    a.mensaje_estado = "antes";
    pulsar(c.teclas);
    if (c.dialogo) {
      ASSERT_EQ(dialogos->peticiones.size(), 1u);
      EXPECT_EQ(dialogos->peticiones[0].titulo, c.dialogo);
    } else {
      EXPECT_TRUE(dialogos->peticiones.empty());
    }
    ASSERT_TRUE(a.reporte_compilado);
    EXPECT_EQ(a.reporte_compilado->titulo == "Sin compilar", c.compila);
    // No control centre in the test's program folder: the help's error text
    // shows.
    EXPECT_EQ(a.mensaje_estado != "antes", c.ayuda) << a.mensaje_estado;
  }
}

TEST_F(DossaVentana, LetrasSinCtrlNoHacenNada) {
  AppReportes &a = lista();
  pulsar({'O', 'S', 'P'}, false);
  EXPECT_TRUE(dialogos->peticiones.empty());
  EXPECT_EQ(a.mensaje_estado, "Listo. Abre datos, un proyecto .vtbr, una plantilla .vdss o carga un demo.");
}

TEST_F(DossaVentana, CtrlOConUnCampoDeTextoActivoNoAbre) {
  lista();
  // Static so the buffer outlives each frame's lambda and the field keeps the same text storage.
  static char texto[32] = "";
  auto cuadro_con_campo = [&] {
    arnes.cuadro([&] {
      app->actualizar(arnes.ventana);
      ImGui::Begin("campo");
      if (ImGui::IsWindowAppearing())
        ImGui::SetKeyboardFocusHere();
      ImGui::InputText("##t", texto, sizeof texto);
      ImGui::End();
    });
  };
  // Two frames are drawn because the focus asked for in the first only makes the field active
  // afterwards, and the shortcut must find it already active.
  cuadro_con_campo();
  cuadro_con_campo();
  // The keys are sent by hand because pulsar() would draw frames without the field, and ImGui
  // drops an active item that is no longer submitted.
  arnes.modificadores(true, false);
  arnes.tecla('O', true);
  cuadro_con_campo();
  arnes.tecla('O', false);
  arnes.modificadores(false, false);
  cuadro_con_campo();
  EXPECT_TRUE(dialogos->peticiones.empty());
}

TEST_F(DossaVentana, SoloElPrimerArchivoSoltadoSeAbre) {
  AppReportes &a = lista();
  arnes.ventana.archivos_soltados = {
      escribir_vdss("primera.vdss", "Primera").string(),
      escribir_vdss("segunda.vdss", "Segunda").string()};
  cuadro();
  // The harness window keeps the dropped list until it is emptied, so a later frame would see the
  // same files again.
  arnes.ventana.archivos_soltados.clear();
  EXPECT_EQ(a.mensaje_estado, "Plantilla 'Primera' cargada.");
  EXPECT_EQ(a.ruta_plantilla, raiz / "primera.vdss");
}

TEST(DossaTextoSecciones, CuentaLosBloquesVisiblesYLaOrientacion) {
  dossa::PlantillaVdss p;
  // New blocks are visible by default, so hiding one of three leaves the count at 2.
  p.bloques.resize(3);
  p.bloques[1].visible = false;
  p.orientacion = dossa::OrientacionReporte::Horizontal;
  EXPECT_EQ(texto_secciones_activas(p),
            "2 secciones activas  |  Horizontal (Apaisada)");
  p.bloques.clear();
  p.orientacion = dossa::OrientacionReporte::Vertical;
  EXPECT_EQ(texto_secciones_activas(p),
            "0 secciones activas  |  Vertical (Carta)");
}

TEST_F(DossaVentana, ComandosDelMenuDeLaHoja) {
  AppReportes &a = lista();
  a.cargar_demo();
  // Compiles outside a frame so that the recompile requested by loading the demo is not mistaken
  // for the one command 17 must request.
  a.recompilar_si_hace_falta();
  aplicar_comando_hoja(a, 10);
  EXPECT_TRUE(a.asistente_abierto);
  EXPECT_EQ(a.paso_asistente, 0u);
  aplicar_comando_hoja(a, 11);
  EXPECT_TRUE(a.mostrar_estilo);
  aplicar_comando_hoja(a, 17);
  EXPECT_TRUE(a.recompilar);
  aplicar_comando_hoja(a, 14);
  ASSERT_EQ(dialogos->peticiones.size(), 1u);
  EXPECT_EQ(dialogos->peticiones[0].titulo, "Exportar Reporte PDF");
}

TEST_F(DossaVentana, NuevoReporteYAsistente) {
  AppReportes &a = lista();
  // Moves the template away from its defaults so the comparison below shows that nuevo_reporte()
  // really resets it.
  a.plantilla.organizacion = "Vudiv";
  a.nuevo_reporte();
  EXPECT_EQ(a.mensaje_estado, "Nuevo reporte en blanco listo.");
  ASSERT_TRUE(a.tabla);
  EXPECT_EQ(a.tabla->nombre_archivo, "Nuevo_Reporte");
  EXPECT_EQ(a.tabla->filas.size(), 5u);
  EXPECT_EQ(a.plantilla, dossa::PlantillaVdss::por_defecto());
  EXPECT_FALSE(a.ruta_plantilla);
  cuadro();
  EXPECT_TRUE(
      a.reporte_compilado); // empty sections, not the missing-data message

  a.asistente.tipo_documento = dossa::TipoDocumentoAsistente::ResumenFinanciero;
  a.plantilla.autor = "Ana";
  // Opening the wizard must go back to step 0 and take the author from the template, yet keep the
  // document type chosen earlier.
  a.paso_asistente = 2;
  a.abrir_asistente();
  EXPECT_EQ(a.asistente.tipo_documento,
            dossa::TipoDocumentoAsistente::ResumenFinanciero);
  EXPECT_EQ(a.asistente.autor, "Ana");
  EXPECT_EQ(a.paso_asistente, 0u);
  EXPECT_TRUE(a.asistente_abierto);
}

TEST_F(DossaVentana, EleccionesDeLaPantallaDeInicio) {
  AppReportes &a = lista();
  escribir_vdss("catalogo.vdss", "Del catálogo");
  const std::vector<velto::PlantillaBienvenida> tarjetas = {
      {"Ejemplo", "", std::nullopt, velto::TipoModuloSuite::Dossa},
      {"Sin archivo", "", std::nullopt, velto::TipoModuloSuite::Dossa},
      {"Catálogo", "", raiz / "catalogo.vdss", velto::TipoModuloSuite::Dossa},
  };
  using A = velto::AccionBienvenida;
  // Card 1 has no file and index 7 is past the three cards, so both must do nothing. They run
  // first, while the status still holds the initial text that proves it.
  a.aplicar_solicitudes_inicio(solicitudes_inicio(A{A::ElegirPlantilla{1}}, tarjetas));
  a.aplicar_solicitudes_inicio(solicitudes_inicio(A{A::ElegirPlantilla{7}}, tarjetas));
  EXPECT_EQ(a.mensaje_estado, "Listo. Abre datos, un proyecto .vtbr, una plantilla .vdss o carga un demo.");
  a.aplicar_solicitudes_inicio(solicitudes_inicio(A{A::ElegirPlantilla{2}}, tarjetas));
  EXPECT_EQ(a.mensaje_estado, "Plantilla 'Del catálogo' cargada.");
  EXPECT_FALSE(a.tabla);
  // Card 0 has no file either, but the first card loads the demo instead of being ignored.
  a.aplicar_solicitudes_inicio(solicitudes_inicio(A{A::ElegirPlantilla{0}}, tarjetas));
  EXPECT_EQ(a.mensaje_estado, "Reporte demo ejecutivo generado (10 filas).");
  a.aplicar_solicitudes_inicio(solicitudes_inicio(A{A::BotonSecundario{}}, tarjetas));
  ASSERT_EQ(dialogos->peticiones.size(), 1u);
  EXPECT_EQ(dialogos->peticiones[0].filtros.size(), 4u);
  a.aplicar_solicitudes_inicio(solicitudes_inicio(A{A::BotonPrincipal{}}, tarjetas));
  EXPECT_EQ(a.mensaje_estado, "Nuevo reporte en blanco listo.");
}

TEST_F(DossaVentana, DemoDosVecesDaLaMismaTabla) {
  AppReportes &a = lista();
  a.cargar_demo();
  // A copy, because the second load replaces the table it is compared with.
  const tabro::TablaDatos primera = *a.tabla;
  const dossa::PlantillaVdss plantilla = a.plantilla;
  a.cargar_demo();
  EXPECT_EQ(*a.tabla, primera);
  EXPECT_EQ(a.plantilla, plantilla);
  EXPECT_EQ(primera.encabezados,
            (std::vector<std::string>{"Region", "Sucursal", "Categoria",
                                      "Unidades", "Ingreso", "Margen"}));
  EXPECT_EQ(primera.tipos_columnas[3], tabro::TipoColumna::Automatico);
  EXPECT_EQ(primera.tipos_columnas[4], tabro::TipoColumna::Moneda);
}

// A status too long for the bar ends in an ellipsis and reads whole while the
// pointer is over it; a short one is drawn as it is, with no hover text.
TEST_F(DossaVentana, UnEstadoLargoSeLeeEnteroAlPasarEncima) {
  AppReportes &a = lista();
  a.cargar_demo();
  for (const bool largo : {false, true}) {
    a.mensaje_estado =
        largo ? "Error al exportar PDF en '/datos/" + std::string(300, 'x') +
                    "/reporte.pdf': Permiso denegado (Permission denied, os error 13)"
              : "Listo.";
    cuadro();
    // The pointer sits 40 pixels from the left edge and half a bar height above the bottom, which
    // is the middle of the status bar. The callback draws the frames needed for the tooltip, and a
    // result of 0 means none appeared.
    const float lineas = velto::prueba::lineas_tooltip_en(
        arnes, ImVec2(40.0f, ImGui::GetIO().DisplaySize.y - kAltoBarraEstado * 0.5f),
        [&] { cuadro(); });
    // A long one wrapped over lines: the whole message, not the bar's cut.
    if (largo) {
      EXPECT_GT(lineas, 3.0f);
    } else {
      EXPECT_EQ(lineas, 0.0f);
    }
  }
}

} // namespace
} // namespace dossa_ui::prueba
