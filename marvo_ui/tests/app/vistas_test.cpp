// The sections draw the views (read from the toolkit's text log and the frame's colours),
// and what the views ask for reaches the window's actions: configuration saved key by key,
// the status line, the file dialogs and their answers, the section switch. Two requests
// are also clicked through whole frames of the window.
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "ui/miniaturas.hpp"
#include "ui/vistas.hpp"
#include "velto_servicios/crash.hpp"
#include "velto_ui_common/arnes.hpp"

namespace marvo_ui::prueba {
namespace {

// Checks the control centre by two routes. The drawing tests run frames on a headless harness:
// `textos()` draws the current section alone and returns its logged text, while `cuadro()` and the
// clickers run the app's whole `actualizar`, so that its windows and questions take part. The
// request tests draw nothing: they fill a request struct, hand it to the matching
// `aplicar_solicitudes_...` method and compare the app's state, its status line and the
// configuration on disk. Both routes work on the app that `crear()` returns, so it has to be
// called before a frame is drawn.
bool contiene(const std::string& log, std::string_view t) { return log.find(t) != std::string::npos; }

// Looks for an exact match of the packed colour among the vertices of the last frame. Vertex
// colours are taken before blending, so a translucent colour matches with its own alpha, whatever
// lies beneath it. A match proves that the colour was submitted, not where it lies or that nothing
// covers it.
bool hay_color(const ImDrawData* datos, ImU32 color) {
    for (int l = 0; l < datos->CmdListsCount; ++l)
        for (const ImDrawVert& v : datos->CmdLists[l]->VtxBuffer)
            if (v.col == color) return true;
    return false;
}

class Vistas : public EntornoMarvo {
protected:
    // One frame of the whole window. It goes through `app`, so `crear()` must have run first.
    void cuadro() {
        arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    }
    // The texts the current section draws in one frame (after a frame that lays it out).
    // The toolkit ends a log with the first top-level window that ends, so the section is
    // drawn alone in the harness's window.
    std::string textos() {
        const auto seccion = [&] { mostrar_seccion(*app, app->paleta()); };
        std::string log;
        // Both passes write `log`, so the text returned is that of the second frame, drawn with
        // the sizes the first one measured.
        for (int i = 0; i < 2; ++i) {
            arnes.cuadro_en_ventana([&] {
                // While a log is active ImGui does not skip items for lying outside the visible
                // area, so texts below the fold of the section are found too.
                ImGui::LogToBuffer();
                seccion();
                // The copy has to come before `LogFinish`, which clears the buffer.
                log = GImGui->LogBuffer.c_str();
                ImGui::LogFinish();
            });
        }
        return log;
    }
    // One harness serves the whole test: in the tests that loop over cases, each new app is drawn
    // on the same one.
    velto::ArnesImGui arnes{ImVec2(1280.0f, 800.0f)};
};

// Each case gets an app of its own, prepares it in memory and reads its section once. The searches
// are plain substring searches over the whole section, so a text in `ausentes` must not turn up in
// any part of it, not only in the part the case is about.
TEST_F(Vistas, CadaSeccionDibujaSuVista) {
    programa_falso("velto_tabro");
    struct Caso {
        std::string_view nombre;
        // Runs after `crear()` and before the section is drawn. It changes the app's own `config`
        // directly, without saving it.
        std::function<void(AppCentro&)> preparar;
        std::vector<std::string_view> presentes, ausentes;
    };
    velto::EstadoServidorLan catalogo;
    catalogo.nombre_servidor = "srv-velto";
    catalogo.version_suite_actual = "2.2.0";
    velto::PaqueteServidorLan paquete;
    paquete.nombre = "Velto Tabro";
    paquete.archivo = "velto_tabro.zip";
    // Printf marks inside catalogue data. The notes must come out letter by letter; passed as a
    // format string, `%s` would be replaced and `%n` would write to memory.
    paquete.notas = "%s%n sin formato";
    catalogo.paquetes = {paquete};
    const Caso casos[] = {
        {"telemetría sin red",
         [](AppCentro& a) { a.seccion = Seccion::Telemetria; },
         {"MODO TELEMETRÍA", "Archivo local: ", "Ir a Configuración de Red ->", "Crashes (0)"},
         {"Actualizar equipos LAN"}},
        {"telemetría con red",
         [](AppCentro& a) {
             a.config->funciones_red_activas = true;
             a.config->servidor_red_url = "http://127.0.0.1:9";
             a.seccion = Seccion::Telemetria;
         },
         {"Actualizar equipos LAN", "Enviar pulso de prueba al servidor"},
         {"Ir a Configuración de Red ->"}},
        {"paquetes",
         [](AppCentro& a) { a.seccion = Seccion::Paquetes; },
         {"Ubicación actual y carpeta origen de paquetes", "Manuales y Recursos Complementarios",
          "Marcar Suite Completa (9 + recursos)"},
         {}},
        {"paquetes en inglés con Sulko+",
         [](AppCentro& a) {
             a.config->idioma = velto::Idioma::Ingles;
             a.config->funciones_red_activas = true;
             a.seccion = Seccion::Paquetes;
         },
         {"Current location & package source folder", "Velto Sulko+"},
         {"Ubicación actual"}},
        // In English the texts of the control centre's own are English; those the suite
        // writes only in Spanish (the category filter's "Todas", the blank documents' titles)
        // stay as they are written.
        {"plantillas en inglés",
         [](AppCentro& a) {
             a.config->idioma = velto::Idioma::Ingles;
             a.seccion = Seccion::Plantillas;
         },
         {"Template Gallery", "Create a new blank document"},
         {"Crear documento nuevo en blanco"}},
        // A recent document no longer there is marked and offered to be taken off the list.
        {"recientes con uno que falta",
         [&](AppCentro& a) {
             escribir_archivo(raiz / "hay.csv", "a\n");
             a.config->archivos_recientes = {(raiz / "borrado.vdsh").string(), (raiz / "hay.csv").string()};
             a.seccion = Seccion::Recientes;
             // Comes after the list is assigned, so that it looks at these two paths: `hay.csv`
             // was just written, `borrado.vdsh` never was.
             a.revisar_recientes();
         },
         {"Quitar de la lista"},
         {}},
        {"recientes presentes",
         [&](AppCentro& a) {
             escribir_archivo(raiz / "hay.csv", "a\n");
             a.config->archivos_recientes = {(raiz / "hay.csv").string()};
             a.seccion = Seccion::Recientes;
             a.revisar_recientes();
         },
         {},
         {"Quitar de la lista"}},
        // A manifest version with a "v" of its own, and no channel or date.
        {"versión con v",
         [](AppCentro& a) {
             a.seccion = Seccion::Actualizaciones;
             a.estado_version.tipo = velto::EstadoVerificacionVersion::Tipo::NuevaVersion;
             // With its own "v" the version must show as "v2.0.9", not "vv2.0.9", while the plain
             // "2.1.0" of the next case gains the prefix. The line break expected right after
             // "v2.0.9" shows that no separator is left hanging when channel and date are empty.
             a.estado_version.manifiesto.version = "v2.0.9";
             a.estado_version.manifiesto.notas = {"Mejoras"};
         },
         {"Suite Velto 2.1.0 — Nueva versión v2.0.9", "v2.0.9\n", "• Mejoras"},
         {"vv2.0.9", "•  •", "v2.0.9 •"}},
        {"versión con canal y fecha",
         [](AppCentro& a) {
             a.seccion = Seccion::Actualizaciones;
             a.estado_version.tipo = velto::EstadoVerificacionVersion::Tipo::AlDia;
             a.estado_version.version_actual = "2.1.0";
             a.estado_version.manifiesto.version = "2.1.0";
             a.estado_version.manifiesto.canal = "Estable";
             // With all three parts present they are joined in the order version, channel, date:
             // "v2.1.0 • Estable • 2026-03-01".
             a.estado_version.manifiesto.fecha_publicacion = "2026-03-01";
         },
         {"Suite Velto 2.1.0 — Al día (v2.1.0)", "v2.1.0 • Estable • 2026-03-01"},
         {}},
        {"servidor con catálogo",
         [&](AppCentro& a) {
             a.config->funciones_red_activas = true;
             a.config->servidor_red_url = "http://127.0.0.1:9";
             // Captured by reference, so `catalogo` has to be complete before the loop runs the
             // cases. Its single package gives the "1 elementos" of the expected heading.
             a.catalogo_servidor = catalogo;
             a.seccion = Seccion::Actualizaciones;
             a.pestana_versiones = PestanaVersiones::ServidorLan;
         },
         {"Servidor: srv-velto  |  Última versión de Suite publicada: v2.2.0  |  1 elementos", "%s%n sin formato",
          "Descargar"},
         {}},
        {"documento en el visor",
         [](AppCentro& a) {
             a.seccion = Seccion::Documentacion;
             a.documento_seleccionado = 0;
             a.biblioteca[0].categoria = marvo::CategoriaDocumento::Manuales;
             // One sample of each mark the viewer must turn into formatting: heading, bold, inline
             // code and fenced block. The log must hold the words without the marks, so
             // "**fuerte** y `código`" reads "fuerte y código".
             a.biblioteca[0].contenido = "# Cabecera del manual\n\nTexto **fuerte** y `código`.\n\n```\nlinea 1\n```\n";
         },
         {"Cabecera del manual", "Texto fuerte y código.", "Copiar", "linea 1"},
         {"# Cabecera", "**", "```"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AppCentro& a = crear();
        c.preparar(a);
        const std::string log = textos();
        for (std::string_view t : c.presentes) EXPECT_TRUE(contiene(log, t)) << t;
        for (std::string_view t : c.ausentes) EXPECT_FALSE(contiene(log, t)) << t;
    }
}

// The save-as-template window is the editor view's: its window shows in a frame of the
// whole window while `abierto`, and its close button clears it.
TEST_F(Vistas, VentanaDelEditor) {
    AppCentro& a = crear();
    a.seccion = Seccion::Plantillas;
    a.abrir_nueva_plantilla();
    cuadro();
    cuadro();
    // In ImGui the part of a title from "###" on is the whole identity of the window, so it can be
    // found whatever title is shown before it.
    const ImGuiWindow* w = velto::prueba::ventana_llamada("###nueva_plantilla");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Active);
    EXPECT_EQ(w->Size.x, 520.0f);
    a.nueva_plantilla.abierto = false;
    cuadro();
    // The pointer is still good here: ImGui keeps a window's record after it stops being drawn and
    // only marks it inactive in the next frame.
    EXPECT_FALSE(w->Active);
}

// The gallery's cards and the blank-document cards paint the vector thumbnails: the
// light card background (#F6F8FB) and the program's accent faded to 0.45.
TEST_F(Vistas, GaleriaPintaMiniaturas) {
    AppCentro& a = crear();
    a.seccion = Seccion::Plantillas;
    marvo::PlantillaGaleria p;
    p.nombre = "Presupuesto";
    p.miniatura = marvo::MiniaturaPlantilla::Presupuesto;
    p.indice_modulo = velto::TipoModuloSuite::Rivel;
    a.fijar_galeria({p});
    // Called for its drawing, not its text: it leaves the frame whose vertices are searched below.
    textos();
    const ImDrawData* datos = arnes.datos_dibujo();
    EXPECT_TRUE(hay_color(datos, velto::rgb(0xF6F8FB).u32()));
    // The expected band is computed from the module's colour rather than written out, so a change
    // of the accent itself does not break the test; a change of the 0.45 does.
    const velto::ColorRgba banda =
        marvo::a_alfa_directo(marvo::atenuar_acento(velto::color_modulo(velto::TipoModuloSuite::Rivel), 0.45f));
    EXPECT_TRUE(hay_color(datos, banda.u32()));
}

// A card's caption names the category and the program, or the program alone when the
// catalogue left the category empty.
TEST_F(Vistas, PieDeTarjetaSinCategoria) {
    AppCentro& a = crear();
    a.seccion = Seccion::Plantillas;
    marvo::PlantillaGaleria con, sin;
    con.nombre = "Ventas";
    con.categoria = "Finanzas";
    con.indice_modulo = velto::TipoModuloSuite::Tabro;
    sin.nombre = "Inventario";
    // Two spaces, not an empty string: a category made only of blanks must count as empty too, or
    // the caption would start with a separator.
    sin.categoria = "  ";
    sin.indice_modulo = velto::TipoModuloSuite::Rivel;
    a.fijar_galeria({con, sin});
    const std::string log = textos();
    EXPECT_TRUE(contiene(log, "Finanzas • Velto Tabro")) << log;
    EXPECT_TRUE(contiene(log, "Velto Rivel")) << log;
    EXPECT_FALSE(contiene(log, "• Velto Rivel")) << log;
}

// Each case fills one request struct, applies it to a fresh app and checks the effect. Saved flags
// are read back from disk, so a change made only in memory would fail.
TEST_F(Vistas, SolicitudesDeTelemetria) {
    struct Caso {
        std::string_view nombre;
        std::function<void(marvo::SolicitudesTelemetria&)> pedir;
        std::function<void(AppCentro&)> comprobar;
    };
    const Caso casos[] = {
        {"filtro", [](auto& p) { p.filtro_modulo = "Velto Tabro"; },
         [](AppCentro& a) { EXPECT_EQ(a.filtro_modulo_telemetria, "Velto Tabro"); }},
        {"red activada", [](auto& p) { p.telemetria_red = true; },
         [&](AppCentro& a) {
             EXPECT_TRUE(config_en_disco().telemetria_red_activa);
             EXPECT_EQ(a.estado, "Telemetría Local + Red activada.");
         }},
        {"red desactivada", [](auto& p) { p.telemetria_red = false; },
         [&](AppCentro& a) {
             EXPECT_FALSE(config_en_disco().telemetria_red_activa);
             EXPECT_EQ(a.estado, "Telemetría restringida a solo catálogo local.");
         }},
        {"ir a configuración", [](auto& p) { p.ir_configuracion = true; },
         [](AppCentro& a) { EXPECT_EQ(a.seccion, Seccion::Configuracion); }},
        {"exportar", [](auto& p) { p.exportar_csv = true; },
         [&](AppCentro&) {
             // The size is asserted before the first element is read. A failed ASSERT leaves only
             // this lambda, so the loop still goes on to its own check and to the next case.
             ASSERT_EQ(dialogos->peticiones.size(), 1u);
             EXPECT_EQ(dialogos->peticiones[0].tipo, velto::TipoDialogo::Guardar);
         }},
        {"recargar", [](auto& p) { p.recargar = true; },
         [](AppCentro& a) { EXPECT_EQ(a.estado, "Catálogo local de telemetría actualizado."); }},
        // "Limpiar historial" asks first; the log goes only with a yes.
        {"limpiar", [](auto& p) { p.limpiar_historial = true; },
         [](AppCentro& a) {
             EXPECT_TRUE(a.limpieza_por_confirmar);
             // The pending question also has to reach the view's input, since that is what the
             // view draws from.
             EXPECT_TRUE(a.entrada_telemetria().preguntar_limpiar);
             EXPECT_EQ(a.estado, kEstadoInicial);
             EXPECT_FALSE(a.eventos.empty());
         }},
        {"limpiar cancelado", [](auto& p) {
             p.limpiar_historial = true;
             // The answer has three states: unset in the case above, which leaves the question
             // open, no here, and yes below. Request and answer arrive together, and the flag must
             // end up false, so the answer has to be applied after the request.
             p.respuesta_limpiar = false;
         },
         [](AppCentro& a) {
             EXPECT_FALSE(a.limpieza_por_confirmar);
             EXPECT_FALSE(a.eventos.empty());
         }},
        {"limpiar confirmado", [](auto& p) { p.respuesta_limpiar = true; },
         [](AppCentro& a) {
             EXPECT_FALSE(a.limpieza_por_confirmar);
             EXPECT_EQ(a.estado, "Historial local de telemetría limpiado.");
             EXPECT_TRUE(a.eventos.empty());
         }},
        // With the network off no job starts.
        {"pulso sin red", [](auto& p) { p.enviar_pulso = p.actualizar_equipos = true; },
         [](AppCentro& a) {
             // Both network requests are made at once. The untouched status line and a false
             // `atender_red()` together show that neither was started.
             EXPECT_EQ(a.estado, kEstadoInicial);
             EXPECT_FALSE(a.atender_red());
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Another program's key stays when the flag is saved.
        configurar([](velto::ConfigUsuario& cfg) { cfg.zoom_tabla = 1.25f; });
        AppCentro& a = crear();
        marvo::SolicitudesTelemetria p;
        c.pedir(p);
        a.aplicar_solicitudes_telemetria(p);
        c.comprobar(a);
        // Checked after every case, also those that save nothing. For the network flag it shows
        // that the save did not put a default back over this key.
        EXPECT_EQ(config_en_disco().zoom_tabla, 1.25f);
    }
}

TEST_F(Vistas, SolicitudesDePaquetes) {
    const fs::path paquete = raiz / "paquete";
    struct Caso {
        std::string_view nombre;
        // Designated initialisers set one request per case; the other fields keep their defaults,
        // so no second action mixes in.
        marvo::SolicitudesPaquetes solicitudes;
        std::optional<fs::path> respuesta;  // the folder picker's answer
        std::function<void(AppCentro&)> comprobar;
    };
    const Caso casos[] = {
        {"carpeta elegida", {.elegir_carpeta = true}, paquete,
         [&](AppCentro& a) {
             ASSERT_EQ(dialogos->peticiones.size(), 1u);
             EXPECT_EQ(dialogos->peticiones[0].tipo, velto::TipoDialogo::Carpeta);
             EXPECT_EQ(dialogos->peticiones[0].titulo, "Elegir carpeta del paquete Suite Velto (bin/ o ZIP)");
             EXPECT_EQ(a.paquetes.texto_origen, paquete.string());
         }},
        {"selector cancelado", {.elegir_carpeta = true}, std::nullopt,
         [](AppCentro& a) { EXPECT_EQ(a.paquetes.texto_origen, "sin tocar"); }},
        {"suite completa", {.marcar_completa = true}, std::nullopt,
         [](AppCentro& a) { EXPECT_TRUE(a.paquetes.seleccion.docs && a.paquetes.seleccion.modulos[8]); }},
        {"aplicar sin cambios", {.aplicar = true}, std::nullopt,
         [](AppCentro& a) {
             ASSERT_TRUE(a.paquetes.mensaje);
             EXPECT_EQ(a.estado, a.paquetes.mensaje->texto);
             EXPECT_EQ(a.estado, "No había cambios pendientes respecto al estado actual.");
             // The list must not be empty before `front()` is read. The new event is expected at
             // the front, with the status text as its detail.
             ASSERT_FALSE(a.eventos.empty());
             EXPECT_EQ(a.eventos.front().accion, "modificar_paquetes");
             EXPECT_EQ(a.eventos.front().detalle, a.estado);
         }},
        {"refrescar", {.refrescar = true}, std::nullopt,
         [](AppCentro& a) { EXPECT_EQ(a.estado, "Estado de módulos instalados actualizado."); }},
    };
    // The control centre itself is installed, so nothing is pending.
    programa_falso("velto_marvo");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AppCentro& a = crear();
        // A marker that no action would write: if it is still there after the picker is cancelled,
        // the source was left alone.
        a.paquetes.texto_origen = "sin tocar";
        // Set to true beforehand, so that finding it false at the end proves the action cleared
        // it.
        a.vista_paquetes.valido = true;
        // The picker's answer is laid down before the request that opens it, and
        // `atender_dialogos()` then hands it to the app. `nullopt` stands for a cancelled picker;
        // cases that open none leave it unused.
        responder(c.respuesta);
        a.aplicar_solicitudes_paquetes(c.solicitudes);
        a.atender_dialogos();
        c.comprobar(a);
        // Every action makes the view search the source again.
        EXPECT_FALSE(a.vista_paquetes.valido);
    }
}

// A program card's install mark ticks the program and drops the view's kept search.
TEST_F(Vistas, MarcaDeInstalacionInvalidaLaBusqueda) {
    AppCentro& a = crear();
    a.vista_paquetes.valido = true;
    a.instalar_programa("velto_rivel");
    EXPECT_EQ(a.seccion, Seccion::Paquetes);
    // Pins the place of `velto_rivel` in the selection: index 3, counted from zero.
    EXPECT_TRUE(a.paquetes.seleccion.modulos[3]);
    EXPECT_FALSE(a.vista_paquetes.valido);
}

TEST_F(Vistas, SolicitudesDelServidor) {
    struct Caso {
        std::string_view nombre;
        marvo::SolicitudesServidorLan solicitudes;
        Seccion seccion;
        std::string_view estado;
    };
    const Caso casos[] = {
        {"configurar red", {.ir_configuracion = true, .descargar = {}}, Seccion::Configuracion, kEstadoInicial},
        {"catálogo sin red", {.actualizar_catalogo = true, .descargar = {}}, Seccion::Actualizaciones, kEstadoInicial},
        {"descarga ftp", {.descargar = "ftp://srv/x.zip"}, Seccion::Actualizaciones,
         "Dirección de descarga no admitida: 'ftp://srv/x.zip'. Solo se abren direcciones http(s)."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AppCentro& a = crear();
        // Starting from this section makes both outcomes visible: the first case has to leave it,
        // the other two have to stay.
        a.seccion = Seccion::Actualizaciones;
        a.aplicar_solicitudes_servidor_lan(c.solicitudes);
        EXPECT_EQ(a.seccion, c.seccion);
        EXPECT_EQ(a.estado, c.estado);
        // No case may leave a network job behind, the refused download included.
        EXPECT_FALSE(a.atender_red());
    }
}

// "Examinar..." asks the file picker; its answer names a blank name once; cancelling
// closes the window; saving without a source says why.
TEST_F(Vistas, SolicitudesDelEditorDePlantilla) {
    AppCentro& a = crear();
    a.abrir_nueva_plantilla();
    a.nueva_plantilla.nombre = "   ";
    struct Paso {
        std::optional<fs::path> elegido;
        std::string ruta, nombre;
    };
    // The steps share one app, so each builds on the last. The first file fills the blank name
    // from its own, without extension and with spaces for underscores: "reporte_ventas_2024.csv"
    // gives "reporte ventas 2024". The second replaces the path but keeps the name, which is no
    // longer blank. The cancelled third changes neither.
    const Paso pasos[] = {
        {raiz / "reporte_ventas_2024.csv", (raiz / "reporte_ventas_2024.csv").string(), "reporte ventas 2024"},
        {raiz / "otro.xlsx", (raiz / "otro.xlsx").string(), "reporte ventas 2024"},
        {std::nullopt, (raiz / "otro.xlsx").string(), "reporte ventas 2024"},
    };
    for (const Paso& p : pasos) {
        responder(p.elegido);
        a.aplicar_solicitudes_editor_plantilla({.examinar = true});
        a.atender_dialogos();
        EXPECT_EQ(dialogos->peticiones.back().titulo, "Elegir archivo para convertir en plantilla");
        EXPECT_EQ(a.nueva_plantilla.ruta_origen, p.ruta);
        EXPECT_EQ(a.nueva_plantilla.nombre, p.nombre);
    }
    // The path still names `otro.xlsx`, which this test never writes, so saving is refused. The
    // window stays open, so the user can choose another file.
    a.aplicar_solicitudes_editor_plantilla({.guardar = true});
    EXPECT_EQ(a.estado, "Selecciona un archivo de origen válido para convertir en plantilla.");
    EXPECT_TRUE(a.nueva_plantilla.abierto);
    a.aplicar_solicitudes_editor_plantilla({.cancelar = true});
    EXPECT_FALSE(a.nueva_plantilla.abierto);
}

// Two buttons clicked in whole frames of the window: the telemetry view's way to the
// settings and the packages view's complete suite.
TEST_F(Vistas, ClicsEnLaVentana) {
    AppCentro& a = crear();
    struct Caso {
        Seccion seccion;
        const char* hijo;
        const char* boton;
        std::function<bool(const AppCentro&)> hecho;
    };
    const Caso casos[] = {
        {Seccion::Telemetria, "telemetria_desplazable", "Ir a Configuración de Red ->",
         [](const AppCentro& x) { return x.seccion == Seccion::Configuracion; }},
        {Seccion::Paquetes, "paquetes_desplazable", "Marcar Suite Completa (9 + recursos)",
         [](const AppCentro& x) { return x.paquetes.seleccion.docs && x.paquetes.seleccion.modulos[8]; }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.boton);
        // Set in every round because the app is shared, and the first click moves it to the
        // settings.
        a.seccion = c.seccion;
        velto::prueba::Clicador clic(arnes, [&] { a.actualizar(arnes.ventana); },
                                     velto::prueba::Barrido{4.0f, 2.0f, 40.0f, 8.0f});
        // The frames come before the lookup: a child window can be found by name only once it has
        // been drawn, and its buttons need settled positions.
        clic.cuadro();
        clic.cuadro();
        ImGuiWindow* w = velto::prueba::ventana_llamada(c.hijo);
        ASSERT_NE(w, nullptr);
        // The effect must not be there before the click, or the check after it would prove
        // nothing.
        EXPECT_FALSE(c.hecho(a));
        ASSERT_TRUE(clic.pulsar(c.hijo, velto::prueba::id_en(w, c.boton)));
        EXPECT_TRUE(c.hecho(a));
    }
}

// "Eliminar" on a personal template's card asks first: "Cancelar" keeps the file, the
// question's own "Eliminar" deletes it.
TEST_F(Vistas, EliminarPlantillaPreguntaPrimero) {
    AppCentro& a = crear();
    fs::create_directories(a.carpeta_personal);
    const fs::path archivo = a.carpeta_personal / "ventas_mensuales.csv";
    escribir_archivo(archivo, "mes,ventas\n");
    // The gallery is read again after the file is written, so that the new template is in it.
    a.recargar_galeria();
    a.seccion = Seccion::Plantillas;
    a.filtro_categoria = marvo::FiltroCategoriaPlantilla::MisPlantillas;
    // Exactly one visible card, so the index taken from it is that of the file just written.
    ASSERT_EQ(a.plantillas_visibles().size(), 1u);
    // The index in the full gallery, not the place in the filtered list: it is part of the
    // identity of the card's button.
    const int indice = static_cast<int>(a.plantillas_visibles()[0]);
    // "Cancelar" has to go first: the second answer removes the file, and with it the card to
    // click.
    for (const char* respuesta : {"Cancelar", "Eliminar"}) {
        SCOPED_TRACE(respuesta);
        velto::prueba::Clicador clic(arnes, [&] { a.actualizar(arnes.ventana); },
                                     velto::prueba::Barrido{4.0f, 2.0f, 20.0f, 6.0f});
        clic.cuadro();
        clic.cuadro();
        ImGuiWindow* galeria = velto::prueba::ventana_llamada("##marvo_galeria");
        ASSERT_NE(galeria, nullptr);
        ASSERT_TRUE(clic.pulsar("##marvo_galeria", velto::prueba::id_en(galeria, "Eliminar", {indice})));
        EXPECT_TRUE(a.plantilla_por_eliminar);
        EXPECT_TRUE(fs::exists(archivo));
        // The question is looked up only after a further frame, which gives it the chance to be
        // drawn.
        clic.cuadro();
        ImGuiWindow* pregunta = velto::prueba::ventana_llamada("marvo_eliminar_plantilla");
        ASSERT_NE(pregunta, nullptr);
        ASSERT_TRUE(clic.pulsar("marvo_eliminar_plantilla", velto::prueba::id_en(pregunta, respuesta)));
        EXPECT_FALSE(a.plantilla_por_eliminar);
        // Compared as a `string_view` so that the text counts and not the pointer. The file is
        // expected to exist after "Cancelar" and to be gone after "Eliminar".
        EXPECT_EQ(fs::exists(archivo), std::string_view(respuesta) == "Cancelar");
    }
    EXPECT_EQ(a.estado, "Plantilla 'ventas mensuales' eliminada.");
}

// A document opens at its top, whatever the one before was scrolled to.
TEST_F(Vistas, CadaDocumentoAbreArriba) {
    AppCentro& a = crear();
    a.seccion = Seccion::Documentacion;
    ASSERT_GE(a.biblioteca.size(), 2u);
    std::string largo;
    for (int i = 0; i < 500; ++i) largo += "Línea " + std::to_string(i) + " del manual\n";
    for (std::size_t i : {0u, 1u}) {
        a.biblioteca[i].categoria = marvo::CategoriaDocumento::Manuales;
        // Both documents get the same long text. With a short second one ImGui would clamp the
        // scroll by itself, and the test would pass even if the old position were kept.
        a.biblioteca[i].contenido = largo;
    }
    a.documento_seleccionado = 0;
    cuadro();
    cuadro();
    ImGuiWindow* cuerpo = velto::prueba::ventana_llamada("##cuerpo_documento");
    ASSERT_NE(cuerpo, nullptr);
    // `ScrollMax` comes from the frames already drawn, and the new position is applied only when
    // the window is next drawn, hence the frames on both sides.
    ImGui::SetScrollY(cuerpo, cuerpo->ScrollMax.y);
    cuadro();
    cuadro();
    // Makes sure the first document really was scrolled far down before the switch.
    EXPECT_GT(cuerpo->Scroll.y, 1000.0f);
    a.documento_seleccionado = 1;
    cuadro();
    // The very first frame must already be at the top, with no glimpse of the old position; the
    // next one shows that it stays there.
    EXPECT_EQ(cuerpo->Scroll.y, 0.0f);
    cuadro();
    EXPECT_EQ(cuerpo->Scroll.y, 0.0f);
}

// "Crashes (n)" follows the crash folder as reports come and go, without "Recargar".
TEST_F(Vistas, CrashesSiguenLaCarpeta) {
    AppCentro& a = crear();
    a.seccion = Seccion::Telemetria;
    const fs::path crashes = velto::carpeta_reportes_fallo();
    // Read before the test creates the folder, so the count starts at zero without it.
    EXPECT_TRUE(contiene(textos(), "Crashes (0)"));
    fs::create_directories(crashes);
    escribir_archivo(crashes / "crash_20260101T000000Z_velto_tabro.txt", "=== Reporte de Diagnóstico Velto ===\n");
    // `textos()` draws the section without calling `actualizar`, so a whole frame runs first to
    // let the app notice the change in the folder.
    cuadro();
    EXPECT_TRUE(contiene(textos(), "Crashes (1)"));
    escribir_archivo(crashes / "crash_20260102T000000Z_velto_vanta.txt", "=== Reporte de Diagnóstico Velto ===\n");
    cuadro();
    EXPECT_TRUE(contiene(textos(), "Crashes (2)"));
    fs::remove(crashes / "crash_20260101T000000Z_velto_tabro.txt");
    cuadro();
    EXPECT_TRUE(contiene(textos(), "Crashes (1)"));
}

// "Limpiar historial" asks first, modally: a click on "Recargar" behind the question does
// nothing, "Cancelar" keeps the log, the question's own "Limpiar historial" deletes it.
TEST_F(Vistas, LimpiarHistorialPreguntaPrimero) {
    AppCentro& a = crear();
    // Writes an event so that there is a log on disk to delete; the assertion below confirms it.
    a.registrar_evento_centro(kNombreCentro, "lanzar_modulo", "velto_tabro");
    const fs::path log = velto::ruta_telemetria_local();
    ASSERT_TRUE(fs::exists(log));
    a.seccion = Seccion::Telemetria;
    const char* hijo = "telemetria_desplazable";
    for (const char* respuesta : {"Cancelar", "Limpiar historial"}) {
        SCOPED_TRACE(respuesta);
        velto::prueba::Clicador clic(arnes, [&] { a.actualizar(arnes.ventana); },
                                     velto::prueba::Barrido{4.0f, 2.0f, 12.0f, 6.0f});
        ImGuiWindow* w = nullptr;
        clic.cuadro();
        clic.cuadro();
        w = velto::prueba::ventana_llamada(hijo);
        ASSERT_NE(w, nullptr);
        const ImGuiID recargar = velto::prueba::id_en(w, "Recargar");
        // The button's position is found before the question opens, because a modal window keeps
        // what lies behind it from being hovered.
        const std::optional<ImVec2> punto_recargar = clic.buscar(hijo, recargar);
        ASSERT_TRUE(punto_recargar);
        ASSERT_TRUE(clic.pulsar(hijo, velto::prueba::id_en(w, "Limpiar historial")));
        clic.cuadro();
        EXPECT_TRUE(a.limpieza_por_confirmar);
        EXPECT_TRUE(fs::exists(log));
        // A marker: "Recargar" writes its own status text, so any click that got through would
        // replace it.
        a.estado = "sin cambios";
        // A bare click at the stored point, since the button itself can no longer be reached
        // through the question.
        arnes.clic(*punto_recargar, [&] { a.actualizar(arnes.ventana); });
        EXPECT_EQ(a.estado, "sin cambios");
        ImGuiWindow* pregunta = velto::prueba::ventana_llamada("marvo_limpiar_historial");
        ASSERT_NE(pregunta, nullptr);
        ASSERT_TRUE(clic.pulsar("marvo_limpiar_historial", velto::prueba::id_en(pregunta, respuesta)));
        EXPECT_FALSE(a.limpieza_por_confirmar);
        // Both rounds use the same log: it has to survive the first answer for the second to have
        // something to delete.
        EXPECT_EQ(fs::exists(log), std::string_view(respuesta) == "Cancelar");
    }
    EXPECT_EQ(a.estado, "Historial local de telemetría limpiado.");
    EXPECT_TRUE(a.eventos.empty());
}

}  // namespace
}  // namespace marvo_ui::prueba
