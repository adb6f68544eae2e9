// With English chosen, no text of the window is left in Spanish: every section, tab, card,
// question and state is drawn once in each language from the same state, every text drawn
// is read back from the frame's glyphs, and none of the Spanish walk's own texts (those not
// taken from the user's data) may come back in English, nor a Spanish letter outside data.
#include <imgui.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "entorno_prueba.hpp"
#include "idioma_prueba.hpp"
#include "velto_servicios/red.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/textos_dibujados.hpp"

namespace marvo_ui::prueba {
namespace {

// Texts that read the same in both languages: names of the suite and its files, the
// language names of the settings, and words shared by both.
const std::vector<std::string> kNeutros = {
    "Velto Marvo", "Velto Tabro", "Velto Vanta", "Velto Rivel", "Velto Dossa", "Velto Ferzo", "Velto Sulko+",
    "Velto Sulko", "Velto Planca", "Velto Cotra", "Velto Colvo", "Suite Velto", "Vudiv Velto", "Velto LAN",
    "CHANGELOG.md", "version.json", "Español", "English", "Crashes", "SHA-256", "LAN", "CSV", "HTTP", "SQL", "OCR",
    "JSON", "XML", "ZIP", "PDF", "HTML", "DSL", "SKUs", "BI", "fx", "Pareto", "Bottom N", "docs/", "ejemplos/",
    "plantillas/", "http://", "https://", "Vudiv Velto S.A. de C.V.", "Offline", "Local", "Dashboard", "ms", "KB",
    "MB", "EN", "ES",
};

// Draws the same scene in both languages and compares the texts. What belongs to the user or the
// test is gathered in a list of data and left out of the comparison, so anything a scene adds must
// be found by datos_de or listed in extra_.
class Ingles : public EntornoMarvo {
protected:
    // The window drawn for the state `preparar` leaves, in a frame tall enough for every card.
    std::vector<std::string> recorrido(velto::Idioma idioma, const std::function<void(AppCentro&)>& preparar) {
        // The language goes through the configuration file because the state reads it when it is
        // created; writing it after crear would not reach this state.
        configurar([&](velto::ConfigUsuario& c) {
            c.idioma = idioma;
            c.marvo_vista_inicial = "Aplicaciones";
        });
        AppCentro& a = crear();
        // Runs on the new state before any frame, and overrides the start section with the scene's
        // own.
        preparar(a);
        velto::ArnesImGui arnes(ImVec2(1500.0f, 2600.0f));
        // ImGui settles sizes and newly opened windows over successive frames, so the texts are
        // taken from the third and not from the first.
        for (int i = 0; i < 3; ++i) arnes.cuadro([&] { a.actualizar(arnes.ventana); });
        // Collected after drawing, so events recorded while preparing or drawing the scene count
        // as data too.
        datos_ = datos_de(a);
        // The draw data belongs to the harness, so the texts must be extracted before it goes out
        // of scope.
        return velto::textos_dibujados(*arnes.datos_dibujo(), *velto::atlas_compartido());
    }

    // What the state holds of the user's and the test's own: shown as it is in both.
    std::vector<std::string> datos_de(const AppCentro& a) const {
        std::vector<std::string> d = {raiz.string(), ruta_config().parent_path().string(),
                                      velto::ruta_telemetria_local().string()};
        // All the text fields of an event are exempt, since the table shows them as they were
        // recorded.
        for (const velto::EventoTelemetria& e : a.eventos)
            for (const std::string& t : {e.timestamp_utc, e.equipo, e.modulo, e.accion, e.detalle}) d.push_back(t);
        for (const marvo::DocumentoAyuda& doc : a.biblioteca) {
            d.push_back(doc.titulo);
            // A Spanish description is data only when the document has no English one. With a
            // translation at hand, drawing the Spanish text in English has to be reported.
            if (doc.descripcion_en.empty()) d.push_back(doc.descripcion);
        }
        // Only the names. Descriptions and categories of templates are expected in the chosen
        // language.
        for (const marvo::PlantillaGaleria& p : a.galeria) d.push_back(p.nombre);
        for (const std::string& r : a.config->archivos_recientes) d.push_back(r);
        // The name as resolved, because that is what is shown, and it may differ from the
        // configured text.
        d.push_back(velto::resolver_nombre_equipo(a.config->nombre_equipo_telemetria));
        d.insert(d.end(), extra_.begin(), extra_.end());
        d.insert(d.end(), kNeutros.begin(), kNeutros.end());
        return d;
    }

    // Every fragment the English walk drew that the Spanish one drew too, or that holds a
    // Spanish letter, once the data is taken out of it.
    std::vector<std::string> sin_traducir(const std::function<void(AppCentro&)>& preparar) {
        // The scene is prepared twice, on two states over the same folder, so whatever it creates
        // on disk must tolerate being there already. The Spanish walk goes first, which leaves
        // datos_ with the data of the English one.
        const std::vector<std::string> es = recorrido(velto::Idioma::Espanol, preparar);
        const std::vector<std::string> en = recorrido(velto::Idioma::Ingles, preparar);
        return velto::prueba::ComparacionIdiomas(datos_).sin_traducir(es, en);
    }

    std::vector<std::string> extra_;  // data a scene adds (server and package names)
    // Replaced by each walk; it describes the last state drawn.
    std::vector<std::string> datos_;
};

// Takes every scene of the table through both languages. The objects built first stand for what a
// server would answer, so the sections with results can be drawn without one.
TEST_F(Ingles, NingunaSeccionQuedaEnEspanol) {
    programa_falso("velto_tabro");
    programa_falso("velto_marvo");
    // A package source with one program, which the packages scene installs.
    const fs::path paquete = raiz / "paquete";
    crear_programa(paquete, "velto_rivel", raiz / "velto_rivel.txt");
    fs::create_directories(raiz / "docs_paquete");

    velto::EstadoServidorLan catalogo;
    catalogo.nombre_servidor = "srv-01";
    catalogo.version_suite_actual = "2.2.0";
    velto::PaqueteServidorLan suite;
    suite.nombre = "Suite 2.2.0";
    suite.version = "2.2.0";
    suite.categoria = "Suite";
    suite.archivo = "suite_2.2.0.zip";
    // 3 x 1,048,576 = 3,145,728 bytes, a size of exactly 3 MB in binary units.
    suite.tamano_bytes = 3u << 20;
    suite.fecha_subida = "2026-03-01";
    suite.sha256 = "ab12";
    // Text written by the server's owner, shown as received in either language; that is why it
    // also appears in extra_.
    suite.notas = "Notes 2.2";
    suite.es_actualizacion_suite = true;
    catalogo.paquetes = {suite};
    velto::ResumenTelemetriaRed resumen;
    resumen.total_equipos = 2;
    resumen.total_eventos_red = 40;
    resumen.equipos = {{"PC-01", "2.1.0", "2026-03-01T10:00:00Z", "Velto Tabro", 30}};
    resumen.modulos_mas_usados = {{"Velto Tabro", 30}};
    // The documents' bodies the scenes show are the test's own.
    extra_ = {"Heading", "Body bold.", "line 1", "Log", "srv-01", "Suite 2.2.0", "suite_2.2.0.zip", "2026-03-01", "ab12", "Notes 2.2", "PC-01", "2026-03-01T10:00:00Z", "v2.1.0", "v2.2.0",
              "~/Documents/Vudiv Velto/Trabajos", "Suite",
              "127.0.0.1", "/srv/velto", "paquete", "ventas mensuales", "reporte.csv", "borrado.vdsh"};

    // Switches on what the network sections ask for. Scenes that need a different address change
    // it after this call, which would overwrite it.
    const auto red = [](AppCentro& a) {
        a.config->funciones_red_activas = true;
        a.config->telemetria_red_activa = true;
        a.config->servidor_red_url = "http://127.0.0.1:9";
    };
    // Makes the preparation of one check state. The type is captured by value because the returned
    // function runs after this call has ended.
    const auto version = [](velto::EstadoVerificacionVersion::Tipo t) {
        return [t](AppCentro& a) {
            a.seccion = Seccion::Actualizaciones;
            // A short body replaces the loaded change log, whose own text would otherwise enter
            // the comparison.
            a.changelog.contenido = "# Log\n";
            a.config->origen_actualizaciones = "/srv/velto";
            a.estado_version.tipo = t;
            a.estado_version.version_actual = "2.1.0";
            a.estado_version.manifiesto.version = "2.2.0";
            a.estado_version.manifiesto.notas = {"Notes 2.2"};
            // The check's own failure, as the service words it in the current language.
            if (t == velto::EstadoVerificacionVersion::Tipo::Error)
                a.estado_version = velto::verificar_actualizacion("2.1.0", "http://127.0.0.1:1/velto");
        };
    };
    // The name labels a failure; the function runs once for each language, on a new state each
    // time.
    struct Escena {
        const char* nombre;
        std::function<void(AppCentro&)> preparar;
    };
    // The functions that capture by reference use the locals above, which is sound because they
    // run within this test.
    const Escena escenas[] = {
        {"aplicaciones", [](AppCentro& a) { a.seccion = Seccion::Aplicaciones; }},
        {"recientes",
         [&](AppCentro& a) {
             // Just one of the two recent files is created, so the list holds a file that exists
             // and one that is missing. The review comes last because it needs the list in place.
             escribir_archivo(raiz / "reporte.csv", "a\n");
             a.config->archivos_recientes = {(raiz / "borrado.vdsh").string(), (raiz / "reporte.csv").string()};
             a.seccion = Seccion::Recientes;
             a.revisar_recientes();
         }},
        {"recientes vacíos", [](AppCentro& a) { a.seccion = Seccion::Recientes; }},
        {"plantillas con la ventana del editor y la pregunta",
         [&](AppCentro& a) {
             // The file has to be there before the gallery is reloaded: it ensures a template for
             // front(), which is undefined on an empty gallery.
             fs::create_directories(a.carpeta_personal);
             escribir_archivo(a.carpeta_personal / "ventas_mensuales.csv", "mes,ventas\n");
             a.recargar_galeria();
             a.seccion = Seccion::Plantillas;
             a.abrir_nueva_plantilla();
             a.nueva_plantilla.miniatura = marvo::MiniaturaPlantilla::Presupuesto;
             a.pedir_eliminar_plantilla(a.galeria.front());
         }},
        {"plantillas sin coincidencias",
         [](AppCentro& a) {
             a.seccion = Seccion::Plantillas;
             // A category and a module chosen together so that no template passes, which brings up
             // the text for an empty result.
             a.filtro_categoria = marvo::FiltroCategoriaPlantilla::SqlAuditoria;
             a.filtro_modulo = 2;
         }},
        {"documentación sin documento", [](AppCentro& a) { a.seccion = Seccion::Documentacion; }},
        {"documentación con un manual",
         [](AppCentro& a) {
             a.seccion = Seccion::Documentacion;
             // A position in the library, which must therefore hold at least five documents. The
             // body is replaced below so that only the test's own heading, bold text and code
             // block are drawn.
             a.documento_seleccionado = 4;
             a.biblioteca[4].contenido = "# Heading\n\nBody **bold**.\n\n```\nline 1\n```\n";
         }},
        {"documentación con el registro de cambios",
         [](AppCentro& a) {
             a.seccion = Seccion::Documentacion;
             // Relies on the library's order, with the change log at position 12; a document added
             // ahead of it would make this scene show another one.
             a.documento_seleccionado = 12;
             a.biblioteca[12].contenido = "# Log\n";
         }},
        {"documentación con un ejemplo",
         [](AppCentro& a) {
             a.seccion = Seccion::Documentacion;
             // Built by hand and not loaded, so the scene does not depend on which examples are
             // installed.
             marvo::DocumentoAyuda d;
             d.id = "ej_x";
             d.titulo = "foto.png";
             d.descripcion = "Ejemplo compatible con Velto Ferzo";
             // With this filled, datos_de does not count the Spanish description as data, and the
             // English walk must draw this one.
             d.descripcion_en = "Example for Velto Ferzo";
             d.ruta = "/datos/foto.png";
             d.contenido = std::string(marvo::kEjemploNoTextual);
             d.programa_sugerido = marvo::ProgramaSugerido{"velto_ferzo", velto::TipoModuloSuite::Ferzo};
             d.categoria = marvo::CategoriaDocumento::Ejemplos;
             a.biblioteca.push_back(d);
             // The position is taken after the insertion, so it points at the document just added.
             a.documento_seleccionado = a.biblioteca.size() - 1;
         }},
        {"telemetría sin red y la pregunta",
         [](AppCentro& a) {
             a.seccion = Seccion::Telemetria;
             a.limpieza_por_confirmar = true;
         }},
        {"telemetría con red y resultados",
         [&](AppCentro& a) {
             red(a);
             a.seccion = Seccion::Telemetria;
             // Called inside the scene, once the state has set the language, so that the result's
             // message is worded in the language being drawn. The empty address gives it no server
             // to reach.
             a.ultimo_pulso = velto::enviar_evento_telemetria_red("", velto::EventoTelemetria{});
             a.resumen_red = resumen;
             a.filtro_modulo_telemetria = "";
         }},
        {"telemetría con red sin dirección",
         [&](AppCentro& a) {
             red(a);
             // Follows the call that filled in an address, leaving the network switched on with
             // nowhere to connect.
             a.config->servidor_red_url = "";
             a.seccion = Seccion::Telemetria;
             a.resumen_red = velto::consultar_telemetria_red("");
         }},
        {"versiones sin origen", version(velto::EstadoVerificacionVersion::Tipo::SinOrigen)},
        {"versiones verificando", version(velto::EstadoVerificacionVersion::Tipo::Verificando)},
        {"versiones al día", version(velto::EstadoVerificacionVersion::Tipo::AlDia)},
        {"versiones nueva", version(velto::EstadoVerificacionVersion::Tipo::NuevaVersion)},
        {"versiones con error", version(velto::EstadoVerificacionVersion::Tipo::Error)},
        {"servidor sin red",
         [](AppCentro& a) {
             a.seccion = Seccion::Actualizaciones;
             a.pestana_versiones = PestanaVersiones::ServidorLan;
         }},
        {"servidor sin catálogo",
         [&](AppCentro& a) {
             red(a);
             a.seccion = Seccion::Actualizaciones;
             // No catalogue is assigned, so this draws the section before any query, unlike the
             // later scene with a catalogue that has no packages.
             a.pestana_versiones = PestanaVersiones::ServidorLan;
         }},
        {"servidor con catálogo",
         [&](AppCentro& a) {
             red(a);
             a.catalogo_servidor = catalogo;
             a.seccion = Seccion::Actualizaciones;
             a.pestana_versiones = PestanaVersiones::ServidorLan;
         }},
        {"servidor con catálogo vacío",
         [&](AppCentro& a) {
             red(a);
             a.catalogo_servidor = velto::EstadoServidorLan{};
             // The catalogue is an optional holding a result, hence the two steps to reach it. It
             // must be assigned first, as above, before its value can be changed.
             a.catalogo_servidor->value().version_suite_actual = "2.2.0";
             a.seccion = Seccion::Actualizaciones;
             a.pestana_versiones = PestanaVersiones::ServidorLan;
         }},
        {"servidor que falla",
         [&](AppCentro& a) {
             red(a);
             // A query without an address leaves a failure in place of a catalogue, and so draws
             // the error text.
             a.catalogo_servidor = velto::consultar_catalogo_servidor("");
             a.seccion = Seccion::Actualizaciones;
             a.pestana_versiones = PestanaVersiones::ServidorLan;
         }},
        {"paquetes tras aplicar",
         [&](AppCentro& a) {
             a.seccion = Seccion::Paquetes;
             a.paquetes.texto_origen = paquete.string();
             // Marks the module to install from the folder prepared at the top of the test.
             a.paquetes.seleccion.modulos[3] = true;
             a.aplicar_paquetes();
         }},
        {"paquetes sin origen",
         [&](AppCentro& a) {
             red(a);
             a.seccion = Seccion::Paquetes;
             // A module is marked but no source is given, so applying has to explain what is
             // missing.
             a.paquetes.seleccion.modulos[4] = true;
             a.aplicar_paquetes();
         }},
        {"configuración con la prueba de conexión",
         [](AppCentro& a) {
             a.seccion = Seccion::Configuracion;
             a.texto_servidor = "";
             a.probar_conexion();
             // Fills in the result directly instead of waiting for the network job, so the
             // settings have an outcome to draw at once.
             a.ultima_prueba = velto::probar_conexion_servidor("");
         }},
    };
    for (const Escena& e : escenas) {
        SCOPED_TRACE(e.nombre);
        const std::vector<std::string> quedan = sin_traducir(e.preparar);
        // Not fatal, so one run lists the leftovers of every scene.
        EXPECT_TRUE(quedan.empty()) << ::testing::PrintToString(quedan);
    }
}

// What each action puts in the status line, and the file dialogs it asks for, read in the
// interface language: English and Spanish differ, and no Spanish letter is left in English.
TEST_F(Ingles, CadaAccionDiceSuResultadoEnIngles) {
    // The one program installed for these cases: launching velto_tabro succeeds, and velto_cotra
    // is the one that is missing.
    programa_falso("velto_tabro");
    struct Caso {
        const char* nombre;
        std::function<void(AppCentro&)> accion;
    };
    // Each action runs on a new state and is judged by the status it leaves. Those that only open
    // a file dialog write the dialog's title and the name of its first filter into the status
    // themselves, so the same checks cover them.
    const Caso casos[] = {
        {"abrir un programa", [](AppCentro& a) { a.lanzar_programa("velto_tabro"); }},
        {"un programa que falta", [](AppCentro& a) { a.lanzar_programa("velto_cotra"); }},
        {"un reciente que falta", [&](AppCentro& a) { a.abrir_reciente((raiz / "no_esta.vdsh").string()); }},
        {"quitar un reciente", [&](AppCentro& a) { a.quitar_reciente((raiz / "no_esta.vdsh").string()); }},
        {"recargar la telemetría", [](AppCentro& a) { a.recargar_telemetria(); }},
        {"limpiar el historial", [](AppCentro& a) { a.limpiar_historial(); }},
        {"telemetría de red", [](AppCentro& a) { a.fijar_telemetria_red(true); }},
        {"solo local", [](AppCentro& a) { a.fijar_telemetria_red(false); }},
        {"refrescar paquetes", [](AppCentro& a) { a.refrescar_paquetes(); }},
        {"recargar el registro de cambios", [](AppCentro& a) { a.recargar_changelog(); }},
        {"guardar una plantilla sin origen", [](AppCentro& a) { a.guardar_nueva_plantilla(); }},
        {"instalador sin ruta",
         [](AppCentro& a) {
             // The state is set to a new version by hand while the manifest has no installer path,
             // which is the situation this message is about.
             a.estado_version.tipo = velto::EstadoVerificacionVersion::Tipo::NuevaVersion;
             a.abrir_instalador_version();
         }},
        {"instalador no admitido",
         [](AppCentro& a) {
             a.estado_version.tipo = velto::EstadoVerificacionVersion::Tipo::NuevaVersion;
             // An address of a kind that is not accepted; the action has to answer with a message
             // of its own.
             a.estado_version.manifiesto.ruta_instalador = "ftp://srv/x.zip";
             a.abrir_instalador_version();
         }},
        {"descarga no admitida", [](AppCentro& a) { a.descargar_direccion("ftp://srv/x.zip"); }},
        {"portal sin dirección", [](AppCentro& a) { a.abrir_portal_servidor(); }},
        {"verificar la versión",
         [](AppCentro& a) {
             a.texto_origen_actualizaciones = "/srv/velto";
             a.verificar_version();
         }},
        {"consultar la red",
         [](AppCentro& a) {
             a.config->funciones_red_activas = true;
             a.consultar_catalogo();
         }},
        {"exportar la telemetría",
         [&](AppCentro& a) {
             a.exportar_telemetria();
             // Reads the last request, the one this action has just made.
             a.estado = dialogos->peticiones.back().titulo + " | " + dialogos->peticiones.back().filtros[0].nombre;
         }},
        {"plantilla del manifiesto",
         [&](AppCentro& a) {
             a.exportar_plantilla_manifiesto();
             a.estado = dialogos->peticiones.back().titulo + " | " + dialogos->peticiones.back().filtros[0].nombre;
         }},
        {"archivo para una plantilla",
         [&](AppCentro& a) {
             a.elegir_origen_plantilla();
             a.estado = dialogos->peticiones.back().titulo + " | " + dialogos->peticiones.back().filtros[0].nombre;
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Position 0 holds the Spanish status and position 1 the English one.
        std::string estados[2];
        for (const velto::Idioma idioma : {velto::Idioma::Espanol, velto::Idioma::Ingles}) {
            configurar([&](velto::ConfigUsuario& cfg) { cfg.idioma = idioma; });
            AppCentro& a = crear();
            // Without this the initial status could pass for the action's answer.
            a.estado.clear();
            c.accion(a);
            // The comparison is the index: false is 0 for Spanish, true is 1 for English.
            estados[idioma == velto::Idioma::Ingles] = a.estado;
            // The English round is the last, so the data left belongs to the status examined
            // below.
            datos_ = datos_de(a);
        }
        // An action that says nothing fails here, with a clearer cause than the comparison that
        // follows.
        EXPECT_FALSE(estados[1].empty());
        EXPECT_NE(estados[1], estados[0]);
        // The data is taken out first, so an accented letter in a path or a name is not mistaken
        // for an untranslated text.
        EXPECT_FALSE(velto::prueba::letra_espanola(velto::prueba::ComparacionIdiomas(datos_).sin_datos(estados[1])))
            << estados[1];
    }
}

// The connection test's success, from a real server, reads in English in the settings and
// the status line.
TEST_F(Ingles, LaPruebaDeConexionExitosa) {
    ServidorHttp servidor;
    // Where the test server cannot start, the test is skipped and not failed.
    if (!servidor.listo()) GTEST_SKIP() << "no se pudo iniciar el servidor de pruebas";
    configurar([](velto::ConfigUsuario& c) { c.idioma = velto::Idioma::Ingles; });
    AppCentro& a = crear();
    a.texto_servidor = servidor.url("/red/sano");
    a.probar_conexion();
    // Read before any polling: this is the status while the job is still out, and the final one
    // replaces it.
    EXPECT_EQ(a.estado, "Testing the connection with the Velto LAN server...");
    esperar_red(a);
    // Two things are needed before the text can be read: that a result arrived, and that it is a
    // success and not an error. The check is fatal because the next lines take the value without
    // asking again.
    ASSERT_TRUE(a.ultima_prueba && a.ultima_prueba->has_value()) << a.estado;
    // Only the beginning is compared, since the measured time that follows changes from run to
    // run.
    EXPECT_TRUE(a.ultima_prueba->value().starts_with("Connected to the Velto LAN server (HTTP 200 in ")) << a.estado;
    EXPECT_EQ(a.estado, a.ultima_prueba->value());
}

}  // namespace
}  // namespace marvo_ui::prueba
