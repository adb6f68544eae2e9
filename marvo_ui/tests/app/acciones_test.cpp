// The actions of the templates, packages and telemetry sections: the save-as-template window,
// the gallery's filters checked against the one-template rule, the blank-document cards,
// the installer's wizard, and the local telemetry's clear and export.
#include <unistd.h>

#include <random>

#include "entorno_prueba.hpp"
#include "ui/vista_telemetria.hpp"
#include "velto_servicios/manifiesto.hpp"

namespace marvo_ui::prueba {
namespace {

using marvo::FiltroCategoriaPlantilla;
using Acciones = EntornoMarvo;

// Saves a template from a source that exists and from one that does not. Success clears the name
// and the description, closes the window and moves the filter to the personal templates; failure
// leaves all of that as typed.
TEST_F(Acciones, GuardarComoPlantilla) {
    struct Caso {
        bool origen_existe;
        bool exito;
        std::string estado;
    };
    const Caso casos[] = {
        {true, true, "Plantilla 'Presupuesto Año 2025' guardada en Mis Plantillas."},
        {false, false, "Selecciona un archivo de origen válido para convertir en plantilla."},
    };
    for (const Caso& c : casos) {
        AppCentro& a = crear();
        const fs::path origen = raiz / "ventas.csv";
        if (c.origen_existe) {
            escribir_archivo(origen, "a,b\n1,2\n");
        } else {
            // Both cases share the test's folder, so the file written by the first has to go
            // before the second can lack it.
            fs::remove(origen);
        }
        a.abrir_nueva_plantilla();
        // The blanks around the path and the name are there to be trimmed: the status and the
        // gallery are expected to show the name without them.
        a.nueva_plantilla.ruta_origen = "  " + origen.string() + "  ";
        a.nueva_plantilla.nombre = " Presupuesto Año 2025 ";
        a.nueva_plantilla.descripcion = "Del año";
        a.nueva_plantilla.categoria = "Personalizado";
        a.guardar_nueva_plantilla();
        EXPECT_EQ(a.estado, c.estado);
        EXPECT_EQ(a.nueva_plantilla.abierto, !c.exito);
        EXPECT_EQ(a.nueva_plantilla.nombre.empty(), c.exito);
        EXPECT_EQ(a.nueva_plantilla.descripcion.empty(), c.exito);
        // The source path and the category stay for the next template.
        EXPECT_EQ(a.nueva_plantilla.categoria, "Personalizado");
        EXPECT_FALSE(a.nueva_plantilla.ruta_origen.empty());
        // After a failure the filter is still Todas, so the empty list checked below means that
        // the gallery holds no template at all, not that a filter hides one.
        EXPECT_EQ(a.filtro_categoria,
                  c.exito ? FiltroCategoriaPlantilla::MisPlantillas : FiltroCategoriaPlantilla::Todas);
        const auto& visibles = a.plantillas_visibles();
        ASSERT_EQ(visibles.size(), c.exito ? 1u : 0u);
        if (c.exito) {
            // The visible list holds positions in the gallery, not templates, hence the second
            // lookup.
            EXPECT_EQ(a.galeria[visibles[0]].nombre, "Presupuesto Año 2025");
        }
        // The next case builds its state over the same folders and expects an empty gallery, so
        // the template saved here must not remain.
        if (c.exito) fs::remove_all(a.carpeta_personal);
    }
}

// The listed templates are those the one-template rule passes, for every filter.
TEST_F(Acciones, FiltrosDeLaGaleriaComoLaReglaDeUnaPlantilla) {
    AppCentro& a = crear();
    const std::string_view categorias[] = {"Finanzas y Presupuestos", "Combinado", "Inventarios y Compras",
                                           "SQL y Auditoría", "Seguimiento de clientes", "ÁNALISIS BI",
                                           "Mis Plantillas", "Red Compartida"};
    const std::string_view nombres[] = {"Plan de compras", "Ventas ÑANDÚ", "Auditoría", "Tabla", "Flujo diario"};
    // The fixed seed, with plain remainders instead of a distribution, gives the same 300
    // templates on every run and with every standard library.
    std::mt19937 azar(7);
    std::vector<marvo::PlantillaGaleria> galeria;
    for (int i = 0; i < 300; ++i) {
        marvo::PlantillaGaleria p;
        p.nombre = std::string(nombres[azar() % std::size(nombres)]) + " " + std::to_string(i);
        p.descripcion = i % 3 == 0 ? "Plantilla de archivo compatible con Velto Tabro" : "Otra";
        p.categoria = std::string(categorias[azar() % std::size(categorias)]);
        // Modules run from 1 to 8. The filter loop below also tries 0, which no template carries.
        p.indice_modulo = static_cast<velto::TipoModuloSuite>(1 + azar() % 8);
        p.origen = static_cast<marvo::OrigenPlantilla>(azar() % 3);
        galeria.push_back(std::move(p));
    }
    // The local gallery is moved away here; from this point on the loops read the one in the
    // state.
    a.fijar_galeria(std::move(galeria));
    // Two blank searches, one padded and in lower case that has to meet "ÑANDÚ", words in either
    // case, and "zz", which none of the names, descriptions or categories holds.
    const std::string_view busquedas[] = {"", "  ", " ñandú ", "tabro", "COMPRAS", "zz", "bi"};
    for (const std::string_view b : busquedas) {
        for (std::uint8_t cat = 0; cat <= 8; ++cat) {
            for (std::uint8_t mod = 0; mod <= 8; ++mod) {
                // Built by asking the rule about each template in rising order, so the comparison
                // checks the order of the list as well as its members.
                std::vector<std::size_t> esperado;
                for (std::size_t i = 0; i < a.galeria.size(); ++i)
                    if (a.galeria[i].coincide_filtro(static_cast<FiltroCategoriaPlantilla>(cat), mod, b))
                        esperado.push_back(i);
                // One state serves all 7 x 9 x 9 = 567 combinations and its fields are set
                // directly, so the list has to follow their values without any call that announces
                // a change.
                a.filtro_categoria = static_cast<FiltroCategoriaPlantilla>(cat);
                a.filtro_modulo = mod;
                a.busqueda_galeria = std::string(b);
                EXPECT_EQ(a.plantillas_visibles(), esperado) << "'" << b << "' " << int(cat) << " " << int(mod);
            }
        }
    }
}

// The cards shown for a category, a module and a search. Module 0 narrows nothing, module 6 leaves
// a single card, and a category such as Finanzas leaves none.
TEST_F(Acciones, TarjetasEnBlanco) {
    struct Caso {
        FiltroCategoriaPlantilla categoria;
        std::uint8_t modulo;
        std::string busqueda;
        std::vector<std::string_view> titulos;
    };
    // The order matters too, since the titles are compared as whole lists.
    const std::vector<std::string_view> todos = {"Hoja en blanco",  "Dashboard en blanco", "Formulario en blanco",
                                                 "Espacio SQL en blanco", "Flujo en blanco", "Reporte en blanco",
                                                 "Auditoría Cotra", "Conector / OCR"};
    // A search of blanks counts as no search, while "Hoja" hides every card, even the one whose
    // title contains it.
    const Caso casos[] = {
        {FiltroCategoriaPlantilla::Todas, 0, "", todos},
        {FiltroCategoriaPlantilla::Todas, 6, "", {"Espacio SQL en blanco"}},
        {FiltroCategoriaPlantilla::EnBlanco, 8, "   ", {"Auditoría Cotra"}},
        {FiltroCategoriaPlantilla::Finanzas, 0, "", {}},
        {FiltroCategoriaPlantilla::Todas, 0, "Hoja", {}},
        {FiltroCategoriaPlantilla::RedCompartidaFiltro, 0, "", {}},
    };
    AppCentro& a = crear();
    for (const Caso& c : casos) {
        a.filtro_categoria = c.categoria;
        a.filtro_modulo = c.modulo;
        a.busqueda_galeria = c.busqueda;
        std::vector<std::string_view> titulos;
        for (const auto& o : a.documentos_en_blanco_visibles()) titulos.push_back(o.titulo);
        EXPECT_EQ(titulos, c.titulos) << int(c.modulo) << " '" << c.busqueda << "'";
    }
}

// Opens the installer's wizard with one installer present, with both and with none. When both are
// there velto_uninstall is the one started.
TEST_F(Acciones, AsistenteDeModificacion) {
    struct Caso {
        std::vector<std::string_view> instaladores;
        std::string estado;
        bool exito;
        std::optional<std::string_view> iniciado;
    };
    const Caso casos[] = {
        {{"velto_colvo"}, "Asistente de modificación abierto (velto_colvo).", true, "velto_colvo"},
        {{"velto_colvo", "velto_uninstall"}, "Asistente de modificación abierto (velto_uninstall).", true,
         "velto_uninstall"},
        {{}, "No se encontró velto_uninstall ni velto_colvo para abrir el asistente.", false, std::nullopt},
    };
    for (const Caso& c : casos) {
        // Rebuilt for each case, since an installer left by the case before would change which one
        // is found.
        fs::remove_all(programas);
        fs::create_directories(programas);
        // The programs' folder is an installation the suite's installer made.
        velto::ManifiestoInstalacion m;
        m.carpeta = programas.string();
        ASSERT_TRUE(velto::escribir_manifiesto(m));
        for (std::string_view i : c.instaladores) programa_falso(i);
        for (std::string_view i : {"velto_colvo", "velto_uninstall"}) fs::remove(raiz / (std::string(i) + ".txt"));
        AppCentro& a = crear();
        a.paquetes.texto_origen.clear();
        a.abrir_asistente();
        EXPECT_EQ(a.estado, c.estado);
        ASSERT_TRUE(a.paquetes.mensaje);
        EXPECT_EQ(a.paquetes.mensaje->exito, c.exito);
        EXPECT_EQ(a.paquetes.mensaje->texto, c.estado);
        if (c.iniciado) {
            // Each argument comes back in brackets on its own line, so one that was split or
            // joined would show. With the source text empty, only the mode and the folder are
            // expected.
            EXPECT_EQ(argumentos_de(raiz / (std::string(*c.iniciado) + ".txt")),
                      (std::vector<std::string>{"[--modificar]", "[--ruta]", "[" + programas.string() + "]"}));
        }
    }
}

// The three requests of the packages section on one state: mark everything, reset, and refresh.
TEST_F(Acciones, SeleccionDePaquetes) {
    programa_falso("velto_tabro");
    AppCentro& a = crear();
    a.aplicar_solicitudes_paquetes({.marcar_completa = true});
    EXPECT_TRUE(std::ranges::all_of(a.paquetes.seleccion.modulos, [](bool b) { return b; }));
    EXPECT_TRUE(a.paquetes.seleccion.docs && a.paquetes.seleccion.ejemplos);
    a.aplicar_solicitudes_paquetes({.restablecer = true});
    // The reset has to undo the full selection made just before: seven of the nine modules go back
    // to unmarked, and so do the documents and the examples.
    const std::array<bool, marvo::kNumModulos> esperado = {true, true, false, false, false, false, false, false, false};
    EXPECT_EQ(a.paquetes.seleccion.modulos, esperado);
    EXPECT_FALSE(a.paquetes.seleccion.docs || a.paquetes.seleccion.ejemplos);
    a.aplicar_solicitudes_paquetes({.refrescar = true});
    EXPECT_EQ(a.estado, "Estado de módulos instalados actualizado.");
}

TEST_F(Acciones, TelemetriaLocal) {
    programa_falso("velto_tabro");
    AppCentro& a = crear();
    a.lanzar_programa("velto_tabro");
    // The session start recorded when the state is created, and the launch.
    ASSERT_EQ(a.eventos.size(), 2u);
    // Export through the save dialog, read back by Python's CSV reader.
    responder(raiz / "telemetria.csv");
    // This only asks for the dialog. The prepared answer is taken, and the file written, in
    // atender_dialogos, so the new status can be read only after that call.
    a.exportar_telemetria();
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].titulo, "Exportar telemetría local de Suite Velto");
    EXPECT_EQ(dialogos->peticiones[0].nombre_propuesto, "telemetria_velto_local.csv");
    a.atender_dialogos();
    EXPECT_EQ(a.estado, "Telemetría local exportada en '" + (raiz / "telemetria.csv").string() + "'.");
    // The count leaves out the header row, and r[1][3] is the fourth column of the first data row:
    // the launch, placed ahead of the session start that came before it. The utf-8-sig codec skips
    // a byte order mark at the start.
    const Salida filas = ejecutar({kPython, "-c",
                                   "import csv,sys; r=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig')));"
                                   "print(len(r)-1, r[1][3])",
                                   (raiz / "telemetria.csv").string()});
    EXPECT_EQ(filas.texto, "2 lanzar_modulo\n");
    // The module filter.
    marvo::SolicitudesTelemetria filtro;
    filtro.filtro_modulo = "Velto Tabro";
    a.aplicar_solicitudes_telemetria(filtro);
    // The launch of velto_tabro is recorded under Velto Marvo, the program that made it, so
    // filtering by Velto Tabro shows nothing and by Velto Marvo shows both events.
    EXPECT_TRUE(marvo::eventos_visibles(a.eventos, a.filtro_modulo_telemetria).empty());
    filtro.filtro_modulo = "Velto Marvo";
    a.aplicar_solicitudes_telemetria(filtro);
    EXPECT_EQ(marvo::eventos_visibles(a.eventos, a.filtro_modulo_telemetria).size(), 2u);
    a.limpiar_historial();
    EXPECT_EQ(a.estado, "Historial local de telemetría limpiado.");
    EXPECT_TRUE(a.eventos.empty());
    // Reloading after the clear shows that the stored history was emptied and not just the list in
    // memory.
    a.recargar_telemetria();
    EXPECT_EQ(a.estado, "Catálogo local de telemetría actualizado.");
    EXPECT_TRUE(a.eventos.empty());
}

TEST_F(Acciones, PlantillaManifiestoConElOrigenEscrito) {
    AppCentro& a = crear();
    // With the escapes read, this is a network path with two leading backslashes and a blank at
    // each end. The manifest is expected to hold it trimmed, with its backslashes intact after the
    // trip through JSON.
    a.texto_origen_actualizaciones = " \\\\servidor\\velto ";
    // An answer without a path is a cancelled dialog: nothing is saved and the status keeps its
    // initial text.
    responder(std::nullopt);
    a.exportar_plantilla_manifiesto();
    a.atender_dialogos();
    EXPECT_EQ(a.estado, kEstadoInicial);
    const fs::path destino = raiz / "version.json";
    responder(destino);
    a.exportar_plantilla_manifiesto();
    a.atender_dialogos();
    EXPECT_EQ(a.estado, "Plantilla version.json guardada en '" + destino.string() + "'.");
    EXPECT_TRUE(json_valido_para_python(destino));
    const auto m = velto::leer_manifiesto_version(leer_archivo(destino));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->version, "2.1.0");
    EXPECT_EQ(m->ruta_instalador, "\\\\servidor\\velto");
    // Into a folder that cannot be written, the message says so.
    responder(raiz / "no_existe" / "sub" / "version.json");
    fs::create_directories(raiz / "no_existe");
    // Without the write permission the folder "sub" cannot be created inside, which makes the save
    // fail.
    fs::permissions(raiz / "no_existe", fs::perms::owner_read | fs::perms::owner_exec);
    a.exportar_plantilla_manifiesto();
    a.atender_dialogos();
    // Given back before the check, so the test's folder can be removed whatever the result.
    fs::permissions(raiz / "no_existe", fs::perms::owner_all);
    // Permission bits do not stop root, so the failure cannot be expected there.
    if (getuid() != 0) {
        EXPECT_TRUE(a.estado.starts_with("No se pudo guardar plantilla version.json: ")) << a.estado;
    }
}

}  // namespace
}  // namespace marvo_ui::prueba
