// The wizard, the style window and the mode row: document-type cards, generation, window
// sizes, the theme a template shows, the accent edit, and the windows driven headless.
#include "entorno_edicion.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include "dossa_ui/paneles.hpp"
#include "dossa_ui/ventanas.hpp"
#include "velto_dossa_core/asistente.hpp"

namespace dossa_ui {
namespace {

using dossa::EstiloPlantillaReporte;
using dossa::TemaReporte;
using prueba::EntornoEdicion;

// Checks the rules that turn a choice in the wizard, the style window or the mode row into
// template and app state. The first tests call the helper functions on plain values; the
// Generacion tests work on a whole app, where the wizard's settings and the loaded table become a
// new template. The last one draws the windows in a headless harness: a draw function returns or
// fills a set of requests, and the app applies them afterwards, so drawing without input must
// leave the template unmodified.
TEST(Asistente, TipoSinTablaConservaLaOrganizacion) {
    dossa::AsistenteReporte a;
    a.titulo = "Otro";
    a.organizacion = "ACME";
    a.autor = "  ";
    // With a null table there are no columns to build a preset from, so only the settings tied to
    // the type change: title, theme, font and code mode. The organization is kept.
    elegir_tipo_documento(a, 5, nullptr);
    EXPECT_EQ(a.tema, TemaReporte::AcademicoLatex);
    EXPECT_EQ(nombre_visible_tema(a.tema), "Académico Clásico (TeX)");
    EXPECT_EQ(a.tipografia, dossa::TipografiaReporte::Serif);
    EXPECT_TRUE(a.abrir_modo_codigo);
    EXPECT_EQ(a.organizacion, "ACME");
    EXPECT_EQ(a.autor, "Analista");  // a blank author is replaced
    EXPECT_EQ(a.titulo, "Informe Ejecutivo");
    EXPECT_EQ(a.tipo_documento, dossa::TipoDocumentoAsistente::TecnicoLatex);

    // The second choice must also undo the first, so the serif font and the code mode set by type
    // 5 do not linger.
    elegir_tipo_documento(a, 3, nullptr);
    EXPECT_EQ(a.tema, TemaReporte::AmbarIndustrial);
    EXPECT_EQ(a.tipografia, dossa::TipografiaReporte::Sans);
    EXPECT_FALSE(a.abrir_modo_codigo);

    // With a table the type's preset applies.
    const tabro::TablaDatos t = prueba::tabla_ventas();
    elegir_tipo_documento(a, 1, &t);
    // The expected value is the plain preset with only the organization carried over. Comparing
    // the whole struct means any other field left from the earlier choices fails the test.
    EXPECT_EQ(a, [&] {
        dossa::AsistenteReporte e = dossa::AsistenteReporte::aplicar_tipo_documento(
            dossa::TipoDocumentoAsistente::ComercialVentas, t);
        e.organizacion = "ACME";
        return e;
    }());
}

TEST(Asistente, TamanoDeLasVentanas) {
    const ImVec2 minimo(540.0f, 400.0f), tope(760.0f, 560.0f);
    auto igual = [](ImVec2 a, ImVec2 b) { return a.x == b.x && a.y == b.y; };
    struct Caso {
        ImVec2 pantalla, defecto, maximo, posicion;
    };
    // The room is the screen less 32 by 48. At 560x440 that is 528x392, below the minimum, so both
    // sizes become 540x400; centring gives 10 and 20, raised to the least position of 16 and 24.
    // At 1920x1080 the room is 1888x1032, the default size stops at the cap of 760x560, and
    // centring gives (1920 - 760) / 2 = 580 and (1080 - 560) / 2 = 260.
    const Caso casos[] = {
        {{560.0f, 440.0f}, {540.0f, 400.0f}, {540.0f, 400.0f}, {16.0f, 24.0f}},
        {{1920.0f, 1080.0f}, {760.0f, 560.0f}, {1888.0f, 1032.0f}, {580.0f, 260.0f}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.pantalla.x << "x" << c.pantalla.y);
        const GeometriaVentana g = geometria_ventana(c.pantalla, minimo, tope);
        EXPECT_TRUE(igual(g.defecto, c.defecto)) << g.defecto.x << "x" << g.defecto.y;
        EXPECT_TRUE(igual(g.maximo, c.maximo)) << g.maximo.x << "x" << g.maximo.y;
        EXPECT_TRUE(igual(g.posicion, c.posicion)) << g.posicion.x << "," << g.posicion.y;
    }
    // Between the two limits the default size is the room itself: 700 - 32 = 668 and 500 - 48 =
    // 452.
    const GeometriaVentana media = geometria_ventana(ImVec2(700.0f, 500.0f), minimo, tope);
    EXPECT_EQ(media.defecto.x, 668.0f);
    EXPECT_EQ(media.defecto.y, 452.0f);
    // The steps run from 0 to 2 and stop at both ends instead of wrapping around.
    EXPECT_EQ(paso_siguiente(2), 2u);
    EXPECT_EQ(paso_anterior(0), 0u);
}

TEST(Estilo, TemaYTipoDePlantilla) {
    struct Caso {
        TemaReporte tema;
        EstiloPlantillaReporte estilo;
    };
    // Several themes share a style, so the style alone cannot give back the chosen theme; that is
    // why the template stores both.
    const Caso casos[] = {
        {TemaReporte::CorporativoRosa, EstiloPlantillaReporte::EjecutivoCorporativo},
        {TemaReporte::AzulEjecutivo, EstiloPlantillaReporte::AuditoriaCalidad},
        {TemaReporte::GrafitoMinimal, EstiloPlantillaReporte::EjecutivoCorporativo},
        {TemaReporte::EsmeraldaFinanciero, EstiloPlantillaReporte::ResumenFinanciero},
        {TemaReporte::BorgonaEditorial, EstiloPlantillaReporte::EjecutivoCorporativo},
        {TemaReporte::AeroespacialCian, EstiloPlantillaReporte::AuditoriaCalidad},
        {TemaReporte::AmbarIndustrial, EstiloPlantillaReporte::OperativoCompacto},
        {TemaReporte::AcademicoLatex, EstiloPlantillaReporte::EjecutivoCorporativo},
        {TemaReporte::IndigoTecnologico, EstiloPlantillaReporte::EjecutivoCorporativo},
        {TemaReporte::ArenaElegante, EstiloPlantillaReporte::OperativoCompacto},
    };
    for (const Caso& c : casos) {
        dossa::PlantillaVdss p = dossa::PlantillaVdss::por_defecto();
        // A custom accent and a font set beforehand show that picking a theme clears the first and
        // replaces the second with the theme's own.
        p.estilo_doc.acento_personalizado_hex = "#010203";
        p.estilo_doc.tipografia = dossa::TipografiaReporte::MonoTecnico;
        std::string acento;
        elegir_tema_documento(p, acento, c.tema);
        EXPECT_EQ(p.estilo, c.estilo) << dossa::nombre_variante(c.tema);
        EXPECT_EQ(p.estilo_doc.tema, c.tema);
        EXPECT_EQ(p.estilo_doc.tipografia, datos_tema(c.tema).tipografia);
        EXPECT_FALSE(p.estilo_doc.acento_personalizado_hex.has_value());
        EXPECT_EQ(acento, p.estilo_doc.acento_hex(p.estilo));
        // The accent is held both in the window's theme data and in the core's colour table.
        // Packing both as opaque 32-bit colours catches a change made in only one of them.
        EXPECT_EQ(velto::rgb(datos_tema(c.tema).acento).u32(),
                  velto::ColorRgba(dossa::color_tema(c.tema).r, dossa::color_tema(c.tema).g, dossa::color_tema(c.tema).b,
                                   255)
                      .u32());
    }
}

TEST(Estilo, ElAcentoSeAplicaConSeisDigitos) {
    dossa::PlantillaVdss p = dossa::PlantillaVdss::por_defecto();
    // Kept to show that a rejected text leaves the accent as it was, as happens while someone is
    // still typing the digits.
    const dossa::ColorRgb antes = p.estilo_doc.color_acento(p.estilo);
    EXPECT_FALSE(aplicar_texto_acento(p, "#12"));
    EXPECT_FALSE(aplicar_texto_acento(p, "#1234"));
    EXPECT_EQ(p.estilo_doc.color_acento(p.estilo), antes);
    // Surrounding spaces are trimmed before the check, and the stored value is the trimmed text.
    EXPECT_TRUE(aplicar_texto_acento(p, " #123456 "));
    EXPECT_EQ(p.estilo_doc.acento_personalizado_hex, "#123456");
    EXPECT_EQ(p.estilo_doc.color_acento(p.estilo), (dossa::ColorRgb{0x12, 0x34, 0x56}));
    std::string texto = "#123456";
    // Dropping the custom accent also rewrites the edit text, so the field shows the theme's
    // colour and not the old digits.
    usar_color_del_tema(p, texto);
    EXPECT_FALSE(p.estilo_doc.acento_personalizado_hex.has_value());
    EXPECT_EQ(texto, p.estilo_doc.acento_hex(p.estilo));
}

TEST(FilaModos, ChipDelTema) {
    dossa::PlantillaVdss p = dossa::PlantillaVdss::por_defecto();
    // Without a stored theme the chip falls back on the style: OperativoCompacto shows Ámbar
    // Industrial and AuditoriaCalidad shows AeroespacialCian.
    p.estilo_doc.tema.reset();
    p.estilo = EstiloPlantillaReporte::OperativoCompacto;
    EXPECT_EQ(texto_chip_tema(p), "Tema: Ámbar Industrial");
    auto m = muestras_chip_tema(p);
    EXPECT_EQ(m[0], velto::rgb(0xFFFFFF));
    EXPECT_EQ(m[1], velto::rgb(0xF8FAFC));
    EXPECT_EQ(m[3], velto::rgb(0x78350F));
    p.estilo = EstiloPlantillaReporte::AuditoriaCalidad;
    EXPECT_EQ(tema_mostrado(p), TemaReporte::AeroespacialCian);
    // A stored theme wins over the style, which still says AuditoriaCalidad at this point.
    p.estilo_doc.tema = TemaReporte::ArenaElegante;
    m = muestras_chip_tema(p);
    EXPECT_EQ(m[0], velto::rgb(0xFFFDF7));
    EXPECT_EQ(m[1], velto::rgb(0xFBF6EA));
    EXPECT_EQ(m[2], velto::rgb(0xB45309));
    // A custom accent replaces only sample 2. A text that is not a colour, like the one below, is
    // ignored and the theme's accent comes back.
    p.estilo_doc.acento_personalizado_hex = "#00AA00";
    EXPECT_EQ(muestras_chip_tema(p)[2], velto::rgb(0x00AA00));
    p.estilo_doc.acento_personalizado_hex = "zz";
    EXPECT_EQ(muestras_chip_tema(p)[2], velto::rgb(0xB45309));
}

class Generacion : public EntornoEdicion {};

TEST_F(Generacion, ConservaLasAccionesElLogoYElPie) {
    app->tabla = prueba::tabla_ventas();
    // A reference into the app, so after generating it reads the new template; the checks compare
    // that with the values set here.
    dossa::PlantillaVdss& p = app->plantilla;
    // The wizard has no say over these settings, so generating must carry them from the old
    // template to the new one.
    p.accion_salida = {true, "/respaldos", true, "a@b.c", "Asunto"};
    p.ruta_logo = "/logo.png";
    p.mostrar_numero_pagina = false;
    p.pie_pagina = "Pie propio";
    app->asistente = dossa::AsistenteReporte::aplicar_tipo_documento(dossa::TipoDocumentoAsistente::AuditoriaCalidad,
                                                                    *app->tabla);
    app->asistente_abierto = true;
    app->generar_desde_asistente();
    EXPECT_EQ(p.accion_salida, (dossa::AccionSalidaReporte{true, "/respaldos", true, "a@b.c", "Asunto"}));
    EXPECT_EQ(p.ruta_logo, "/logo.png");
    EXPECT_FALSE(p.mostrar_numero_pagina);
    EXPECT_EQ(p.pie_pagina, "Pie propio");
    EXPECT_FALSE(app->asistente_abierto);
    EXPECT_TRUE(app->plantilla_modificada && app->recompilar);
    // Stops the test on an empty list, since front() on an empty vector is undefined.
    ASSERT_FALSE(p.bloques.empty());
    EXPECT_EQ(app->bloque_seleccionado, p.bloques.front().id);
    EXPECT_EQ(app->acento_hex, p.estilo_doc.acento_hex(p.estilo));
    EXPECT_EQ(app->mensaje_estado, "Reporte '" + p.titulo + "' configurado con tema '" +
                               std::string(nombre_visible_tema(app->asistente.tema)) + "'.");

    // A blank footer gives way to the generator's.
    p.pie_pagina = "   ";
    // Generates again from the same wizard settings; a footer of spaces counts as blank and is not
    // carried over.
    app->generar_desde_asistente();
    EXPECT_EQ(p.pie_pagina, app->asistente.generar_plantilla(*app->tabla).pie_pagina);
}

TEST_F(Generacion, SinDatosCreaElReporteEnBlanco) {
    app->tabla.reset();
    // Set before generating because a blank report starts from the default template, and the
    // output action must survive that as well.
    app->plantilla.accion_salida.guardar_respaldo = true;
    elegir_tipo_documento(app->asistente, 5, nullptr);
    app->generar_desde_asistente();
    ASSERT_TRUE(app->tabla.has_value());
    EXPECT_EQ(app->tabla->encabezados, (std::vector<std::string>{"Columna 1", "Columna 2", "Columna 3"}));
    EXPECT_TRUE(app->plantilla.modo_codigo_latex);
    EXPECT_TRUE(app->plantilla.accion_salida.guardar_respaldo);
    // rfind with position 0 only matches at the start, so this is a prefix test: the final status
    // is the wizard's and not the one for a new blank report.
    EXPECT_EQ(app->mensaje_estado.rfind("Reporte '", 0), 0u);
    EXPECT_NE(app->mensaje_estado.find("Académico Clásico (TeX)"), std::string::npos);
}

// The windows drawn headless: the wizard through its three steps, the style window and the
// mode row; their flags and texts act on the state.
TEST_F(Generacion, VentanasDibujadas) {
    velto::ArnesImGui arnes(ImVec2(1280.0f, 800.0f));
    const PaletaDiseno paleta = PaletaDiseno::para_tema(velto::TemaSuite::Oscuro);
    app->tabla = prueba::tabla_ventas();
    app->abrir_asistente();
    ASSERT_TRUE(app->asistente_abierto);
    // Draws the wizard and applies its requests in the same frame, as one unit, so an unwanted
    // close request would show in asistente_abierto.
    const auto asistente = [&] { app->aplicar_solicitudes_asistente(dibujar_ventana_asistente(*app, paleta)); };
    // Each step is drawn twice because ImGui settles sizes and layout from what the previous frame
    // measured.
    for (std::uint64_t paso = 0; paso < 3; ++paso) {
        app->paso_asistente = paso;
        arnes.cuadro(asistente);
        arnes.cuadro(asistente);
        EXPECT_TRUE(app->asistente_abierto);
    }
    // ImGui takes the window's identity from the part starting at ###, so this finds the wizard
    // whatever title is shown before it. The 1280x800 screen leaves more room than the cap, hence
    // 760x560.
    ImGuiWindow* w = ImGui::FindWindowByName("###dossa_asistente");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Size.x, 760.0f);
    EXPECT_EQ(w->Size.y, 560.0f);

    app->mostrar_estilo = true;
    arnes.cuadro([&] { app->aplicar_solicitudes_estilo(dibujar_ventana_estilo(*app, paleta)); });
    EXPECT_TRUE(app->mostrar_estilo);
    EXPECT_FALSE(app->plantilla_modificada);

    app->mostrar_atajos = true;
    arnes.cuadro([&] { dibujar_ventana_atajos(*app, paleta); });
    EXPECT_TRUE(app->mostrar_atajos);

    app->hojas_libro = {"Hoja1", "Hoja2"};
    // The mode row is not a window of its own, so the harness supplies one to draw it in.
    arnes.cuadro_en_ventana([&] {
        SolicitudesBarraHerramientas s;
        dibujar_fila_modos(*app, paleta, s);
        app->aplicar_solicitudes_barra_herramientas(s);
    });
    EXPECT_FALSE(app->plantilla_modificada);
}

}  // namespace
}  // namespace dossa_ui
