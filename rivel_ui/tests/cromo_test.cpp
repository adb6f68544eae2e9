// What the chrome's controls do, called directly: tab switches around the script, zoom
// steps, the "Ampliar" mode and the panel toggles, the toolbar's flow commands, the script
// inserts, the status counters, the theme switch against the shared configuration, and the
// function catalogue's search and insert.
#include <fstream>
#include <sstream>

#include "entorno_prueba.hpp"
#include "rivel_ui/comandos_cromo.hpp"
#include "ui/vistas.hpp"

namespace rivel_ui::prueba {
namespace {

// Works on the app's state alone: no harness and no frames, so a failure here points at the
// command and not at its button.
class RivelCromo : public EntornoRivel {
protected:
    // The flow is put together in memory. The script is regenerated after the flow is assigned, so
    // that `texto_script` describes these three steps.
    AppFlujos& lista() {
        AppFlujos& a = crear();
        a.flujo = flujo_de("Ventas", 3);
        a.regenerar_script();
        a.splash.activo = false;
        return a;
    }
    // A file that cannot be opened reads as an empty string.
    std::string leer(const fs::path& ruta) {
        std::ifstream f(ruta);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

TEST_F(RivelCromo, ZoomEntreSusLimitesYSuEtiqueta) {
    struct Caso {
        float antes;
        int pasos;
        float despues;
        const char* etiqueta;
    };
    // A step is 0.15 and the result is held between 0.35 and 2.0: 0.40 less a step is 0.25, raised
    // to 0.35, and 1.95 plus a step is 2.10, lowered to 2.0. Zero steps leave 1.15 as it is.
    const std::vector<Caso> casos = {
        {0.40f, -1, 0.35f, "35%"}, {0.35f, -1, 0.35f, "35%"}, {1.95f, 1, 2.0f, "200%"},
        {1.15f, 0, 1.15f, "115%"}, {1.0f, 1, 1.15f, "115%"},
    };
    AppFlujos& a = lista();
    for (const Caso& c : casos) {
        a.zoom = c.antes;
        cambiar_zoom(a, c.pasos);
        EXPECT_NEAR(a.zoom, c.despues, 1e-6f) << c.antes;
        EXPECT_EQ(texto_zoom(a.zoom), c.etiqueta) << c.antes;
    }
}

TEST_F(RivelCromo, AmpliarGuardaYDevuelveLosTresPaneles) {
    AppFlujos& a = lista();
    using P = std::array<bool, 3>;
    auto paneles = [&] { return P{a.mostrar_pasos, a.mostrar_inspector, a.mostrar_previa}; };
    // Includes the case with no panel showing, which must come back as none and not as a default.
    for (const P& antes : {P{true, false, true}, P{false, false, false}, P{true, true, true}}) {
        a.mostrar_pasos = antes[0];
        a.mostrar_inspector = antes[1];
        a.mostrar_previa = antes[2];
        alternar_ampliar(a);
        EXPECT_TRUE(a.ampliar);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(paneles(), (P{false, false, false}));
        alternar_ampliar(a);
        EXPECT_FALSE(a.ampliar);
        EXPECT_EQ(paneles(), antes);
    }
    // Showing a panel ends the mode and leaves the other two hidden and the saved ones kept.
    alternar_ampliar(a);
    alternar_panel(a, PanelLateral::Inspector);
    EXPECT_FALSE(a.ampliar);
    EXPECT_EQ(paneles(), (P{false, true, false}));
    // These are the values saved on entering the mode, when the last round of the loop had all
    // three panels showing.
    EXPECT_EQ(a.paneles_guardados, (P{true, true, true}));
    // Hiding one does not touch the mode.
    a.ampliar = true;
    // The inspector is showing at this point, so this call hides it, which is the direction that
    // leaves the mode on.
    alternar_panel(a, PanelLateral::Inspector);
    EXPECT_TRUE(a.ampliar);
    EXPECT_FALSE(a.mostrar_inspector);
}

TEST_F(RivelCromo, PestanasAlrededorDelScript) {
    AppFlujos& a = lista();
    // The reference text, taken while script and diagram still agree.
    const std::string generado = a.texto_script;
    // Entering the script tab without an edit shows the script of the diagram, not the
    // text typed earlier and never compiled.
    a.texto_script = "texto viejo";
    elegir_pestana(a, Pestana::Script);
    EXPECT_EQ(a.pestana, Pestana::Script);
    EXPECT_EQ(a.texto_script, generado);
    EXPECT_FALSE(a.mostrar_bienvenida);

    // Leaving with an edit that does not compile: the tab changes, the diagram stays the
    // old one, and the diagnostics and their status stay.
    a.texto_script = "LIMPIAR_VACIAS\nNO_ES_UN_COMANDO x\n";
    a.script_editado = true;
    // The count before the failed compile, to show that the diagram is not replaced in part.
    const std::size_t nodos = a.flujo.nodos.size();
    elegir_pestana(a, Pestana::Diagrama);
    EXPECT_EQ(a.pestana, Pestana::Diagrama);
    EXPECT_EQ(a.flujo.nodos.size(), nodos);
    ASSERT_EQ(a.mensajes_script.size(), 1u);
    EXPECT_EQ(a.mensajes_script[0].linea, 2u);
    EXPECT_EQ(a.mensaje_estado, "El script tiene 1 error(es) de sintaxis.");
    // Back in the script tab the uncompiled text is still there.
    elegir_pestana(a, Pestana::Script);
    // The failed compile left the text marked as edited, so entering the tab does not regenerate
    // it as it did the first time.
    EXPECT_EQ(a.texto_script, "LIMPIAR_VACIAS\nNO_ES_UN_COMANDO x\n");

    // A script that compiles becomes the diagram on leaving.
    a.texto_script = "LIMPIAR_VACIAS\nELIMINAR_DUPLICADOS\n";
    elegir_pestana(a, Pestana::Lotes);
    // Two commands make two steps in place of the earlier three. The destination tab plays no
    // part: leaving the script is what compiles it.
    EXPECT_EQ(a.flujo.nodos.size(), 2u);
    EXPECT_TRUE(a.mensajes_script.empty());
    EXPECT_TRUE(a.modificado);
}

TEST_F(RivelCromo, InsertarComandoEmpiezaSiempreUnaLineaAlFinal) {
    AppFlujos& a = lista();
    // The newline is added whatever comes before: a text that already ends in one gets a blank
    // line, and an empty text begins with one.
    for (const char* antes : {"LIMPIAR_VACIAS", "LIMPIAR_VACIAS\n", ""}) {
        a.texto_script = antes;
        a.script_editado = false;
        // Position 2 of the table is the `FILTRAR_CONTIENE` insert, so reordering the table
        // changes what is expected below.
        anexar_comando_script(a, kComandosInsertables[2].texto);
        EXPECT_EQ(a.texto_script, std::string(antes) + "\nFILTRAR_CONTIENE [Columna] \"texto\"");
        EXPECT_TRUE(a.script_editado);
    }
    // Every insert is a command the compiler understands.
    for (const ComandoInsertable& c : kComandosInsertables) {
        EXPECT_TRUE(rivel::compilar_script(c.texto).has_value()) << c.etiqueta;
    }
}

TEST_F(RivelCromo, ConectarDesconectarYCancelar) {
    AppFlujos& a = lista();
    // Emptied so that the connections counted below are all made by the call.
    a.flujo.conexiones.clear();
    a.modificado = false;
    // Left pending on purpose: connecting the chain must also drop a connection that was half
    // made.
    a.conexion_pendiente = std::pair{a.flujo.nodos[0].id, rivel::PuertoSalida::Principal};
    conectar_en_cadena(a);
    EXPECT_EQ(a.mensaje_estado, "Flujo conectado automáticamente (3 conexiones).");
    EXPECT_TRUE(a.modificado);
    EXPECT_FALSE(a.conexion_pendiente);

    a.nodo_seleccionado = a.flujo.nodos[1].id;
    a.desconectar_nodo(*a.nodo_seleccionado);
    // The middle step takes part in two of the three connections, its input and its output, so one
    // is left.
    EXPECT_EQ(a.flujo.conexiones.size(), 1u);
    // Disconnecting a step does not deselect it.
    EXPECT_EQ(a.nodo_seleccionado, a.flujo.nodos[1].id);

    a.conexion_pendiente = std::pair{a.flujo.nodos[0].id, rivel::PuertoSalida::Principal};
    cancelar_conexion(a);
    EXPECT_FALSE(a.conexion_pendiente);
    EXPECT_EQ(a.mensaje_estado, "Conexión cancelada.");

    // Arranging the cards does not mark the flow.
    a.modificado = false;
    a.flujo.auto_organizar();
    EXPECT_FALSE(a.modificado);
}

TEST_F(RivelCromo, LaMarcaDeCambiosEnElTitulo) {
    // Opened from a file, so that saving below has a path to write to.
    AppFlujos& a = crear(escribir_vrvl("ventas.vrvl", "Ventas", 2).string());
    EXPECT_EQ(texto_titulo_flujo(a), "Ventas");
    conectar_en_cadena(a);
    EXPECT_EQ(texto_titulo_flujo(a), "Ventas *");
    a.guardar_flujo();
    EXPECT_EQ(texto_titulo_flujo(a), "Ventas");
}

TEST_F(RivelCromo, ContadoresDeLaBarraDeEstado) {
    AppFlujos& a = lista();
    a.flujo = flujo_de("Cinco", 5);
    // Two of five steps are switched off, which gives the 3/5; disabled steps still count in the
    // total.
    a.flujo.nodos[1].habilitado = false;
    a.flujo.nodos[3].habilitado = false;
    EXPECT_EQ(texto_contadores(a), "Sin tabla cargada  |  3/5 pasos activos");
    a.tabla_entrada = ventas();
    EXPECT_EQ(texto_contadores(a), "4 filas x 2 cols  |  3/5 pasos activos");
    rivel::ResultadoEjecucion r;
    std::vector<std::vector<std::string>> filas(120, std::vector<std::string>(7, "x"));
    // A size of 120 by 7 cannot be mistaken for the 4 by 2 of the input table, so the text shows
    // that a result takes precedence over the input.
    r.tabla_resultado = ::prueba::tabla_de_textos("r", {"a", "b", "c", "d", "e", "f", "g"}, filas);
    a.resultado = std::move(r);
    EXPECT_EQ(texto_contadores(a), "120 filas x 7 cols  |  3/5 pasos activos");
}

TEST_F(RivelCromo, AltoDelEditorDeScript) {
    // The first two values are 600 less 10 and 600 less 135. The last two would come to 65 and 90,
    // and are raised to the minimum of 160.
    EXPECT_EQ(alto_editor_script(600.0f, false), 590.0f);
    EXPECT_EQ(alto_editor_script(600.0f, true), 465.0f);
    EXPECT_EQ(alto_editor_script(200.0f, true), 160.0f);
    EXPECT_EQ(alto_editor_script(100.0f, false), 160.0f);
}

// The theme is the shared configuration's: the switch writes its own key over whatever
// other programs saved meanwhile.
TEST_F(RivelCromo, ElTemaSeEscribeSinPisarLoQueOtroProgramaGuardo) {
    // The app is created before the other session saves, so its own copy of the configuration is
    // already out of date when the theme is switched.
    AppFlujos& a = lista();
    {
        velto::SesionConfig otro(ruta_config());
        otro->separador_por_defecto = tabro::SeparadorPorDefecto::PuntoYComa;
        ASSERT_TRUE(otro.guardar().has_value());
    }
    // Given a value so that the switch can be seen to clear it.
    a.marco.tema_aplicado = velto::TemaSuite::Oscuro;
    a.alternar_tema();
    EXPECT_EQ(a.config->tema, velto::TemaSuite::Claro);
    EXPECT_FALSE(a.marco.tema_aplicado);
    auto leida = velto::ConfigUsuario::cargar(ruta_config());
    ASSERT_TRUE(leida.has_value());
    EXPECT_EQ(leida->tema, velto::TemaSuite::Claro);
    EXPECT_EQ(leida->separador_por_defecto, tabro::SeparadorPorDefecto::PuntoYComa);

    // The second switch is checked as well, since it too must keep the separator.
    a.alternar_tema();
    leida = velto::ConfigUsuario::cargar(ruta_config());
    ASSERT_TRUE(leida.has_value());
    EXPECT_EQ(leida->tema, velto::TemaSuite::Oscuro);
    EXPECT_EQ(leida->separador_por_defecto, tabro::SeparadorPorDefecto::PuntoYComa);
}

TEST_F(RivelCromo, UnaConfiguracionIlegibleNoSeSobrescribe) {
    fs::create_directories(ruta_config().parent_path());
    // Written before the app is created, so the app starts with a configuration it cannot parse.
    escribir_archivo(ruta_config(), "{ no es json");
    AppFlujos& a = lista();
    a.alternar_tema();
    EXPECT_EQ(a.config->tema, velto::TemaSuite::Claro);
    // The unreadable file is kept aside, never written over.
    bool apartado = false;
    // The name of the copy is not assumed: any other file in the folder with the same content will
    // do.
    for (const auto& e : fs::directory_iterator(ruta_config().parent_path())) {
        if (e.path() != ruta_config() && leer(e.path()) == "{ no es json") apartado = true;
    }
    EXPECT_TRUE(apartado);
    // The configuration's own path must now hold a readable file with the new theme.
    auto leida = velto::ConfigUsuario::cargar(ruta_config());
    ASSERT_TRUE(leida.has_value());
    EXPECT_EQ(leida->tema, velto::TemaSuite::Claro);
}

TEST_F(RivelCromo, BusquedaEnElCatalogo) {
    auto encontrados = [](std::string_view busqueda) {
        // The search text is prepared once and then compared with each entry, so these two
        // functions have to be used together.
        const std::string clave = clave_busqueda_catalogo(busqueda);
        std::vector<std::string> r;
        for (const tabro::EntradaCatalogo& e : tabro::CATALOGO_FUNCIONES)
            if (entrada_coincide(e, clave)) r.emplace_back(e.nombre);
        return r;
    };
    auto contiene = [](const std::vector<std::string>& v, std::string_view n) {
        return std::find(v.begin(), v.end(), n) != v.end();
    };
    // An empty key matches every entry, so this is also the size of the catalogue; a function
    // added there changes the number. Blanks alone count as empty.
    EXPECT_EQ(encontrados("").size(), 100u);
    EXPECT_EQ(encontrados("   ").size(), 100u);
    EXPECT_TRUE(contiene(encontrados("suma"), "SUMA"));
    // "round" is not part of the name REDONDEAR, so the match comes from another of the entry's
    // texts.
    EXPECT_TRUE(contiene(encontrados("round"), "REDONDEAR"));
    EXPECT_TRUE(contiene(encontrados("  BuscarX "), "BUSCARX"));
    EXPECT_TRUE(encontrados("zzzz-nada").empty());
    // A word of a description only.
    const tabro::EntradaCatalogo& si = *tabro::buscar_funcion_catalogo("SI");
    // The first word is taken from the catalogue itself, so the test survives a rewording. A
    // description without spaces would be used whole.
    std::string palabra(si.descripcion.substr(0, si.descripcion.find(' ')));
    const auto por_descripcion = encontrados(palabra);
    EXPECT_TRUE(contiene(por_descripcion, "SI")) << palabra;
}

TEST_F(RivelCromo, InsertarFuncionEnLaFormula) {
    const std::string plantilla(tabro::buscar_funcion_catalogo("SUMA")->plantilla);
    struct Caso {
        std::string antes;
        std::string despues;
    };
    // An "=" is put in front unless the first character that is not a space already is one: "  =A"
    // keeps its start, while "  " becomes "=  ". Spaces are preserved, and the template goes at
    // the end with no separator, so "10 +" gives "=10 +SUMA([Columna])".
    const std::vector<Caso> casos = {
        {"", "=" + plantilla},        {"=SI(", "=SI(" + plantilla}, {"10 + ", "=10 + " + plantilla},
        {"  =A", "  =A" + plantilla}, {"  ", "=  " + plantilla},  {"10 +", "=10 +" + plantilla},
    };
    for (const Caso& c : casos) {
        std::string formula = c.antes;
        insertar_funcion(formula, plantilla);
        EXPECT_EQ(formula, c.despues) << c.antes;
    }
    EXPECT_EQ(plantilla, "SUMA([Columna])");
}

}  // namespace
}  // namespace rivel_ui::prueba
