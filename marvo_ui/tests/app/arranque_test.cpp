// Start-up: the first section and the selected document from the command line and the
// configured start section, and the session event recorded.
#include "entorno_prueba.hpp"

namespace marvo_ui::prueba {
namespace {

using Arranque = EntornoMarvo;

// Each case writes the start section to the configuration, builds a state from a command line, and
// checks the section shown and the document selected.
TEST_F(Arranque, PrimeraSeccionYDocumento) {
    struct Caso {
        std::vector<std::string> argumentos;
        std::string vista_inicial;
        Seccion seccion;
        std::optional<std::string> documento;  // what the selected document's id holds
    };
    // A topic with a word opens the documentation even without --ayuda, and even when nothing
    // matches; then no document is selected. A lone --tema counts for nothing, so the configured
    // section stands. Section names are matched exactly: "paquetes" in lower case falls back to
    // Aplicaciones, like an unknown or an empty name.
    const Caso casos[] = {
        {{"--ayuda", "--tema", " Tabro "}, "Aplicaciones", Seccion::Documentacion, "02_Manual_Velto_Tabro"},
        {{"--tema", "nada"}, "Aplicaciones", Seccion::Documentacion, std::nullopt},
        {{"--ayuda", "--tema", "vanta"}, "Paquetes", Seccion::Documentacion, "guia_pareto_y_rutas"},
        {{"--docs"}, "Telemetria", Seccion::Documentacion, std::nullopt},
        {{"--ayuda", "--tema", "   "}, "Aplicaciones", Seccion::Documentacion, std::nullopt},
        {{}, "Paquetes", Seccion::Paquetes, std::nullopt},
        {{}, "Configuracion", Seccion::Configuracion, std::nullopt},
        {{}, "Inexistente", Seccion::Aplicaciones, std::nullopt},
        {{}, "paquetes", Seccion::Aplicaciones, std::nullopt},
        {{}, "", Seccion::Aplicaciones, std::nullopt},
        {{"--tema"}, "Recientes", Seccion::Recientes, std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.vista_inicial + " " + (c.argumentos.empty() ? std::string() : c.argumentos.back()));
        // Has to come before the state is created, which takes its first section from this file.
        configurar([&](velto::ConfigUsuario& cfg) { cfg.marvo_vista_inicial = c.vista_inicial; });
        AppCentro& a = crear(c.argumentos);
        EXPECT_EQ(a.seccion, c.seccion);
        // Stops the test on a mismatch, because the lines below read the position without testing
        // it again.
        ASSERT_EQ(a.documento_seleccionado.has_value(), c.documento.has_value());
        if (c.documento) {
            EXPECT_NE(a.biblioteca[*a.documento_seleccionado].id.find(*c.documento), std::string::npos)
                << a.biblioteca[*a.documento_seleccionado].id;
        }
    }
}

TEST_F(Arranque, RegistraInicioDeSesion) {
    AppCentro& a = crear();
    // Fatal on purpose: front() on an empty list is undefined.
    ASSERT_FALSE(a.eventos.empty());
    EXPECT_EQ(a.eventos.front().modulo, "Velto Marvo");
    EXPECT_EQ(a.eventos.front().accion, "inicio_sesion");
    // Nothing of the configuration was written by the start-up.
    EXPECT_FALSE(fs::exists(ruta_config()));
}

// A configuration that cannot be parsed gives the default section and stays on disk byte for byte
// until something has to be saved.
TEST_F(Arranque, ConfiguracionIlegibleNoSeReescribe) {
    fs::create_directories(ruta_config().parent_path());
    escribir_archivo(ruta_config(), "{ no es json");
    AppCentro& a = crear();
    EXPECT_EQ(a.seccion, Seccion::Aplicaciones);
    EXPECT_EQ(leer_archivo(ruta_config()), "{ no es json");
    // The first write keeps the unreadable file aside instead of replacing it.
    a.alternar_tema();
    bool apartado = false;
    // The name of the file put aside is known only in part, so the folder is searched for the mark
    // and the contents are compared with the original text.
    for (const auto& e : fs::directory_iterator(ruta_config().parent_path()))
        if (e.path().filename().string().find(".danado-") != std::string::npos)
            apartado = leer_archivo(e.path()) == "{ no es json";
    EXPECT_TRUE(apartado);
}

// The parser alone. The topic is kept as typed, blanks included, since the document search does
// the trimming. A topic by itself does not set documentacion; opening that section for it is
// decided later, at start-up.
TEST(Argumentos, Tabla) {
    struct Caso {
        std::vector<std::string> argumentos;
        bool documentacion;
        std::optional<std::string> tema;
    };
    const Caso casos[] = {
        {{}, false, std::nullopt},
        {{"--ayuda"}, true, std::nullopt},
        {{"--docs"}, true, std::nullopt},
        {{"--tema", "sulko"}, false, "sulko"},
        {{"--ayuda", "--tema", " Tabro "}, true, " Tabro "},
        {{"--tema"}, false, std::nullopt},
        {{"informe.vdss"}, false, std::nullopt},
    };
    for (const Caso& c : casos) {
        const ArgumentosCentro a = leer_argumentos(c.argumentos);
        EXPECT_EQ(a.documentacion, c.documentacion);
        EXPECT_EQ(a.tema, c.tema);
    }
}

// Turning every section into its name and back also proves the names distinct: the lookup could
// return only one of two sections sharing a name.
TEST(Secciones, NombresDeIdaYVuelta) {
    for (std::size_t i = 0; i < kNumSecciones; ++i) {
        const Seccion s = static_cast<Seccion>(i);
        EXPECT_EQ(seccion_por_nombre(nombre_seccion(s)), s);
    }
}

}  // namespace
}  // namespace marvo_ui::prueba
