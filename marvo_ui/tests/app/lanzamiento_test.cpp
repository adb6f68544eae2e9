// Programs, recents and templates started through the launcher: the arguments the started
// program gets, the "lanzar_modulo" event, and the window closing after a launch.
#include <imgui.h>

#include "entorno_prueba.hpp"
#include "velto_ui_common/arnes.hpp"

namespace marvo_ui::prueba {
namespace {

using Lanzamiento = EntornoMarvo;

TEST_F(Lanzamiento, ProgramaRegistraEventoYRecargaLista) {
    // The returned path is where the fake program records the arguments it was started with;
    // argumentos_de reads them back.
    const fs::path salida = programa_falso("velto_tabro");
    AppCentro& a = crear();
    // Taken after crear() so that events already present do not count. The launch must add exactly
    // one, and it is read at front() because the newest event comes first.
    const std::size_t antes = a.eventos.size();
    ASSERT_TRUE(a.lanzar_programa("velto_tabro"));
    EXPECT_EQ(argumentos_de(salida), std::vector<std::string>{});
    ASSERT_EQ(a.eventos.size(), antes + 1);
    EXPECT_EQ(a.eventos.front().accion, "lanzar_modulo");
    EXPECT_EQ(a.eventos.front().detalle, "velto_tabro");
    EXPECT_EQ(a.estado, "Velto Tabro iniciado.");
    EXPECT_FALSE(a.cerrar_pedido);
}

// The extension picks the program and letter case does not matter: panel.VDSH goes to velto_vanta.
// A name with no extension falls back to velto_tabro, the program that ventas.csv gets too.
TEST_F(Lanzamiento, RecientePorExtension) {
    struct Caso {
        std::string archivo;
        std::string_view programa;
    };
    const Caso casos[] = {
        {"limpieza.vrcp", "velto_rivel"}, {"informe.vdss", "velto_dossa"}, {"ventas.csv", "velto_tabro"},
        {"panel.VDSH", "velto_vanta"},    {"consulta.sql", "velto_sulko"}, {"sin_extension", "velto_tabro"},
        {"alta.vplc", "velto_planca"},    {"cruce.vctr", "velto_cotra"},
    };
    AppCentro& a = crear();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.archivo);
        const fs::path salida = programa_falso(c.programa);
        // velto_tabro appears twice in the table, so a recording left by ventas.csv could
        // otherwise pass for the launch of sin_extension.
        fs::remove(salida);
        // The folder name has spaces in it. Each recorded argument is wrapped in brackets, so a
        // path split at its spaces would show up as several entries instead of the single one
        // expected below.
        const std::string ruta = (raiz / "docs con espacio" / c.archivo).string();
        escribir_archivo(ruta, "x");
        a.abrir_reciente(ruta);
        EXPECT_EQ(argumentos_de(salida), std::vector<std::string>{"[" + ruta + "]"});
        EXPECT_EQ(a.eventos.front().accion, "lanzar_modulo");
    }
}

// A recent document that is no longer there starts nothing and is marked missing; taken
// off the list, the list on disk loses it and keeps what another program added meanwhile.
TEST_F(Lanzamiento, RecienteQueFalta) {
    const fs::path salida = programa_falso("velto_tabro");
    const std::string hay = (raiz / "hay.csv").string(), falta = (raiz / "borrado.csv").string();
    escribir_archivo(hay, "a\n1\n");
    configurar([&](velto::ConfigUsuario& c) { c.archivos_recientes = {falta, hay}; });
    AppCentro& a = crear();
    a.revisar_recientes();
    EXPECT_TRUE(a.reciente_falta(falta));
    EXPECT_FALSE(a.reciente_falta(hay));
    fs::remove(salida);
    a.abrir_reciente(falta);
    EXPECT_FALSE(fs::exists(salida));
    EXPECT_EQ(a.estado, "El documento ya no existe: '" + falta + "'.");
    const std::string otro = (raiz / "de_otro.vdsh").string();
    // Rewrites the list on disk behind the running app, whose own copy still holds falta and hay.
    // Removing from that copy and saving it would store hay alone and lose otro, so
    // quitar_reciente has to start from the list on disk. Afterwards disk and memory must both
    // read otro, hay.
    configurar([&](velto::ConfigUsuario& c) { c.archivos_recientes = {otro, falta, hay}; });
    a.quitar_reciente(falta);
    EXPECT_EQ(config_en_disco().archivos_recientes, (std::vector<std::string>{otro, hay}));
    EXPECT_EQ(a.config->archivos_recientes, (std::vector<std::string>{otro, hay}));
    EXPECT_EQ(a.estado, "'borrado.csv' ya no figura en los documentos recientes.");
    EXPECT_FALSE(a.reciente_falta(falta));
}

TEST_F(Lanzamiento, CerrarAlAbrirApp) {
    struct Caso {
        bool cerrar_al_abrir;
        std::string_view programa;
        bool existe;
        bool cierra;
    };
    const Caso casos[] = {
        {true, "velto_vanta", true, true},
        {false, "velto_vanta", true, false},
        // A launch that fails leaves the window open, whatever the setting.
        {true, "velto_inexistente", false, false},
    };
    for (const Caso& c : casos) {
        // Set before crear() so that the app of this case starts with the setting under test.
        configurar([&](velto::ConfigUsuario& cfg) { cfg.marvo_cerrar_al_abrir_app = c.cerrar_al_abrir; });
        if (c.existe) programa_falso(c.programa);
        AppCentro& a = crear();
        EXPECT_EQ(a.lanzar_programa(c.programa), c.existe);
        EXPECT_EQ(a.cerrar_pedido, c.cierra);
        // The next frame asks the window to close.
        velto::ArnesImGui arnes;
        arnes.cuadro([&] { a.actualizar(arnes.ventana); });
        const bool cerrar = std::ranges::any_of(arnes.ventana.comandos, [](const velto::ComandoVentana& k) {
            return k.tipo == velto::ComandoVentana::Tipo::Cerrar;
        });
        EXPECT_EQ(cerrar, c.cierra);
    }
}

TEST_F(Lanzamiento, PlantillaComoCopiaDeTrabajoYReciente) {
    const fs::path salida = programa_falso("velto_sulko");
    const fs::path trabajos = raiz / "trabajos";
    // The blanks around the folder must be trimmed, or the copy's parent would differ from
    // trabajos.
    configurar([&](velto::ConfigUsuario& cfg) { cfg.carpeta_trabajos_plantillas = "  " + trabajos.string() + " "; });
    AppCentro& a = crear();
    marvo::PlantillaGaleria p;
    p.nombre = "Clientes";
    p.ruta = raiz / "clientes.vslk";
    escribir_archivo(p.ruta, "{}");
    p.id_modulo = "velto_sulko";
    p.indice_modulo = velto::TipoModuloSuite::Sulko;
    a.abrir_plantilla(p);
    const std::vector<std::string> args = argumentos_de(salida);
    ASSERT_EQ(args.size(), 1u);
    // Strips the brackets round the recorded argument: an entry of 10 characters gives the 8 that
    // start at position 1. The size check above stops the test first when there is no argument to
    // read.
    const fs::path copia = args[0].substr(1, args[0].size() - 2);
    EXPECT_EQ(copia.parent_path(), trabajos);
    EXPECT_TRUE(copia.filename().string().starts_with("clientes_"));
    EXPECT_EQ(leer_archivo(copia), "{}");
    // The copy is the newest recent file, on disk too.
    ASSERT_FALSE(a.config->archivos_recientes.empty());
    EXPECT_EQ(a.config->archivos_recientes.front(), copia.string());
    EXPECT_EQ(config_en_disco().archivos_recientes.front(), copia.string());
}

TEST_F(Lanzamiento, PlantillaSinArchivoNoLanzaNada) {
    // The program is available here, so the missing template file is what stops the launch. The
    // failed copy must also leave the recent list empty.
    const fs::path salida = programa_falso("velto_tabro");
    AppCentro& a = crear();
    marvo::PlantillaGaleria p;
    p.ruta = raiz / "no_existe.csv";
    p.id_modulo = "velto_tabro";
    a.abrir_plantilla(p);
    EXPECT_TRUE(a.estado.starts_with("No se pudo crear copia de trabajo desde la plantilla: ")) << a.estado;
    EXPECT_FALSE(fs::exists(salida));
    EXPECT_TRUE(a.config->archivos_recientes.empty());
}

TEST_F(Lanzamiento, InstalarYGuiaDesdeLaTarjeta) {
    AppCentro& a = crear();
    a.instalar_programa("velto_rivel");
    EXPECT_EQ(a.seccion, Seccion::Paquetes);
    // Position 3 of the package selection belongs to velto_rivel, so this check depends on the
    // order of the modules.
    EXPECT_TRUE(a.paquetes.seleccion.modulos[3]);
    ASSERT_TRUE(a.paquetes.mensaje);
    EXPECT_NE(a.paquetes.mensaje->texto.find("Velto Rivel"), std::string::npos);
    // The topic is a short word, not a document id. documento_seleccionado holds an index into
    // biblioteca, so the id has to be looked up there.
    a.mostrar_guia("sulko");
    EXPECT_EQ(a.seccion, Seccion::Documentacion);
    ASSERT_TRUE(a.documento_seleccionado);
    EXPECT_NE(a.biblioteca[*a.documento_seleccionado].id.find("07_Manual_Velto_Sulko"), std::string::npos);
}

// Each quick-help button shows its guide or manual in the documentation centre.
TEST_F(Lanzamiento, AyudasRapidas) {
    // Paired by position with ayudas_rapidas(), so a button added or moved there needs the same
    // change here; the size check keeps both indexings in range. The entries are fragments
    // searched for inside the id.
    const std::string_view esperados[] = {"guia_que_app_usar", "guia_pareto_y_rutas", "guia_margen_y_baja_rotacion",
                                          "guia_tiempo_flujos_y_carga", "02_Manual_Velto_Tabro",
                                          "03_Manual_Velto_Rivel_Vanta_y_Dossa"};
    ASSERT_EQ(ayudas_rapidas().size(), std::size(esperados));
    AppCentro& a = crear();
    for (std::size_t i = 0; i < std::size(esperados); ++i) {
        // Section and selection are both put back before each button, so a result left by the
        // previous one cannot satisfy the checks.
        a.seccion = Seccion::Aplicaciones;
        a.documento_seleccionado.reset();
        a.mostrar_guia(ayudas_rapidas()[i].tema);
        EXPECT_EQ(a.seccion, Seccion::Documentacion);
        ASSERT_TRUE(a.documento_seleccionado) << ayudas_rapidas()[i].tema;
        EXPECT_NE(a.biblioteca[*a.documento_seleccionado].id.find(esperados[i]), std::string::npos)
            << a.biblioteca[*a.documento_seleccionado].id;
    }
}

}  // namespace
}  // namespace marvo_ui::prueba
