// Saving the dashboard and the project, the HTML export and the hand-off to the sheet
// program: which document Ctrl+S writes, the proposed names, what a re-saved project keeps,
// a dashboard the program could not read written back unchanged, and the unsaved mark.
#include <gtest/gtest.h>

#include "entorno_prueba.hpp"
#include "ordenes_prueba.hpp"
#include "plataforma_prueba.hpp"
#include "velto_servicios/lanzador.hpp"

namespace vanta_ui::prueba {
namespace {

class VantaGuardado : public EntornoVanta {
protected:
    // The window with the demo data.
    AppTablero& con_demo() {
        AppTablero& a = crear();
        a.cargar_dataset_demo();
        return a;
    }
    // jq -S with the filter over a file: its output, keys sorted.
    ::prueba::Salida jq(const std::string& filtro, const fs::path& ruta) {
        return ::prueba::ejecutar({"jq", "-S", filtro, ruta.string()});
    }
};

TEST_F(VantaGuardado, NombreArchivoSeguro) {
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"  Ventas año/2026 ", "Ventas_a_o_2026"},
        {"Tablero — Q1.csv", "Tablero___Q1_csv"},
        {"ya_bien-1", "ya_bien-1"},
        {"   ", "dashboard"},
        {"", "dashboard"},
    };
    for (const auto& [nombre, esperado] : casos) EXPECT_EQ(nombre_archivo_seguro(nombre), esperado) << nombre;
}

TEST_F(VantaGuardado, NombresPropuestos) {
    AppTablero& a = con_demo();
    a.dashboard.nombre = "  Ventas año/2026 ";
    a.guardar_rapido();  // no path remembered: the dashboard's save dialog
    a.guardar_proyecto_como();
    a.exportar_html();
    ASSERT_EQ(dialogos->peticiones.size(), 1u);  // one dialog at a time
    EXPECT_EQ(dialogos->peticiones[0].nombre_propuesto, "Ventas_a_o_2026.vdsh");
    EXPECT_EQ(dialogos->peticiones[0].titulo, "Guardar tablero Velto Vanta (.vdsh)");
    responder(std::nullopt);
    a.atender_dialogos();
    EXPECT_EQ(a.mensaje_estado.substr(0, 7), "Dataset");  // cancelled: nothing said
    a.guardar_proyecto_como();
    EXPECT_EQ(dialogos->peticiones.back().nombre_propuesto, "vudiv_velto_operacion_demo_csv.vtbr");
    responder(std::nullopt);
    a.atender_dialogos();
    a.dashboard.nombre = " ";
    a.exportar_html();
    EXPECT_EQ(dialogos->peticiones.back().nombre_propuesto, "dashboard.html");
    responder(std::nullopt);
    a.atender_dialogos();
    a.guardar_tablero_como();
    EXPECT_EQ(dialogos->peticiones.back().nombre_propuesto, "tablero.vdsh");
}

// With both paths remembered Ctrl+S writes the project and leaves the dashboard document.
TEST_F(VantaGuardado, CtrlSConAmbasRutasEscribeElProyecto) {
    AppTablero& a = con_demo();
    a.guardar_tablero_en(raiz / "t.vdsh");
    EXPECT_EQ(a.mensaje_estado, "Tablero 't.vdsh' guardado.");
    const std::string vdsh = leer_archivo(raiz / "t.vdsh");
    a.guardar_proyecto_en(raiz / "p.vtbr");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Proyecto completo 'p.vtbr' guardado.");
    EXPECT_EQ(a.ruta_proyecto, raiz / "p.vtbr");
    EXPECT_EQ(recientes().front(), (raiz / "p.vtbr").string());
    a.dashboard.nombre = "Cambiado";
    a.marcar_cambio();
    a.guardar_rapido();
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Dashboard guardado dentro del proyecto .vtbr.");
    EXPECT_FALSE(a.cambios_sin_guardar);
    EXPECT_EQ(leer_archivo(raiz / "t.vdsh"), vdsh);
    auto p = tabro::ProyectoVtbr::cargar(raiz / "p.vtbr");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->tabla->filas.size(), 18u);
    auto d = vanta::DashboardVanta::desde_proyecto(*p->dashboard_vanta);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->nombre, "Cambiado");
    EXPECT_TRUE(::prueba::json_valido_para_python(raiz / "p.vtbr"));
    // Only the dashboard path: Ctrl+S writes the document.
    a.ruta_proyecto.reset();
    a.guardar_rapido();
    EXPECT_EQ(a.mensaje_estado, "Tablero .vdsh guardado.");
    EXPECT_NE(leer_archivo(raiz / "t.vdsh"), vdsh);
}

TEST_F(VantaGuardado, FallosDeEscrituraConservanLaMarca) {
    AppTablero& a = con_demo();
    a.marcar_cambio();
    // The dashboard save creates no folder; the project save does.
    a.guardar_tablero_en(raiz / "no" / "hay" / "t.vdsh");
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al guardar .vdsh: Error de entrada/salida: ")) << a.mensaje_estado;
    EXPECT_FALSE(a.ruta_tablero);
    EXPECT_TRUE(a.cambios_sin_guardar);
    // A folder where the project file should go: the write fails, nothing is remembered.
    fs::create_directories(raiz / "ocupado.vtbr");
    a.guardar_proyecto_en(raiz / "ocupado.vtbr");
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al guardar .vtbr: ")) << a.mensaje_estado;
    EXPECT_FALSE(a.ruta_proyecto);
    EXPECT_TRUE(a.cambios_sin_guardar);
    a.guardar_proyecto_en(raiz / "nueva" / "carpeta" / "p.vtbr");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Proyecto completo 'p.vtbr' guardado.");
}

// A project with filter, recipes, relations and metrics, re-saved from the window, keeps
// everything that is the sheet program's own.
TEST_F(VantaGuardado, ProyectoResguardadoConservaLoDeLaHoja) {
    if (!::prueba::hay_programa("jq")) GTEST_SKIP() << "sin jq";
    AppTablero& a = con_demo();
    tabro::ProyectoVtbr p = a.construir_proyecto();
    p.nombre = "Cierre";
    p.filtro.texto = "Norte";
    p.filtro.solo_columna_activa = false;
    p.recetas_vinculadas = {"limpieza.vrcp"};
    p.metricas_personalizadas = {{"Margen", "=[Venta]-[Costo]"}};
    p.analisis_config.mostrar_grafica = false;
    p.columna_seleccionada = 2;
    tabro::RelacionTablas r;
    r.nombre = "Catálogo";
    r.columna_izquierda = "Producto";
    r.tabla_derecha = "Catalogo";
    r.columna_derecha = "Producto";
    p.relaciones = {r};
    ASSERT_TRUE(p.guardar(raiz / "cierre.vtbr"));
    AppTablero& b = crear((raiz / "cierre.vtbr").string());
    esperar_trabajo(b);
    b.dashboard.nombre = "Otro nombre";
    b.marcar_cambio();
    b.guardar_rapido();
    esperar_trabajo(b);
    EXPECT_EQ(b.mensaje_estado, "Dashboard guardado dentro del proyecto .vtbr.");
    ASSERT_TRUE(p.guardar(raiz / "original.vtbr"));
    const std::string filtro = "del(.tabla, .tablas_enlazadas, .ruta_datos_origen, .dashboard_vanta)";
    const auto antes = jq(filtro, raiz / "original.vtbr");
    const auto despues = jq(filtro, raiz / "cierre.vtbr");
    ASSERT_EQ(antes.codigo, 0) << antes.texto;
    EXPECT_EQ(despues.texto, antes.texto);
}

// A project's dashboard that does not convert (here of a later version) is said to be kept
// and goes back unchanged until the user changes the dashboard.
TEST_F(VantaGuardado, TableroNoConvertidoSeConservaSinCambios) {
    AppTablero& a = con_demo();
    tabro::ProyectoVtbr p = a.construir_proyecto();
    auto valor = a.dashboard.a_valor_json();
    ASSERT_TRUE(valor);
    auto* objeto = std::get_if<tabro::json::ValorJson::Objeto>(&valor->v);
    ASSERT_TRUE(objeto);
    objeto->insert_or_assign("version", tabro::json::ValorJson{std::uint64_t{2}});
    p.dashboard_vanta = *valor;
    ASSERT_TRUE(p.guardar(raiz / "futuro.vtbr"));

    AppTablero& b = crear((raiz / "futuro.vtbr").string());
    esperar_trabajo(b);
    EXPECT_NE(b.mensaje_estado.find("no se pudo leer y se conserva sin cambios"), std::string::npos)
        << b.mensaje_estado;
    b.guardar_rapido();
    esperar_trabajo(b);
    auto guardado = tabro::ProyectoVtbr::cargar(raiz / "futuro.vtbr");
    ASSERT_TRUE(guardado);
    EXPECT_EQ(guardado->dashboard_vanta, p.dashboard_vanta);
    // Once the dashboard in the window changes, it is what the project stores.
    b.dashboard.nombre = "Nuevo";
    b.marcar_cambio();
    b.guardar_rapido();
    esperar_trabajo(b);
    guardado = tabro::ProyectoVtbr::cargar(raiz / "futuro.vtbr");
    ASSERT_TRUE(guardado);
    auto d = vanta::DashboardVanta::desde_proyecto(*guardado->dashboard_vanta);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->nombre, "Nuevo");
}

TEST_F(VantaGuardado, ExportarHtml) {
    AppTablero& a = crear();
    a.exportar_html();
    EXPECT_EQ(a.mensaje_estado, "Carga datos antes de exportar a Web HTML.");
    EXPECT_TRUE(dialogos->peticiones.empty());
    a.cargar_dataset_demo();
    a.exportar_html();
    responder(raiz / "demo.html");
    a.atender_dialogos();
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Exportando 'demo.html'");
    // An edit made while the export runs is not in the page.
    a.dashboard.nombre = "Editado mientras tanto";
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Reporte Web HTML exportado en 'demo.html'.");
    const std::string html = leer_archivo(raiz / "demo.html");
    EXPECT_NE(html.find("<html"), std::string::npos);
    EXPECT_EQ(html.find("Editado mientras tanto"), std::string::npos);
    if (::prueba::hay_programa("xmllint")) {
        auto s = ::prueba::ejecutar({"xmllint", "--html", "--noout", (raiz / "demo.html").string()});
        EXPECT_EQ(s.codigo, 0) << s.texto;
    }
    a.exportar_html_en(raiz / "no" / "hay" / "x.html");
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al exportar HTML: ")) << a.mensaje_estado;
}

// The hand-off: a stand-in velto_tabro records its one argument; with a project path that
// very file is written and sent, and the unsaved mark clears once it is written.
TEST_F(VantaGuardado, EntregaAVeltoTabro) {
    AppTablero& a = con_demo();
    const fs::path marca = raiz / "argumentos.txt";
    velto::prueba::crear_programa(raiz / "programas", "velto_tabro", marca);

    // No project path: the bridge document in the private folder.
    a.editar_en_tabro();
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Velto Tabro abierto con la sesión actual.");
    const auto puente = velto::ruta_puente_sesion();
    ASSERT_TRUE(puente);
    auto escrito = velto::prueba::esperar_archivo(marca);
    ASSERT_TRUE(escrito);
    EXPECT_EQ(velto::prueba::lineas(*escrito),
              (std::vector<std::string>{(raiz / "programas" / "velto_tabro").string(), "[" + puente->string() + "]"}));
    EXPECT_FALSE(a.proyecto_base);

    a.guardar_proyecto_en(raiz / "p.vtbr");
    esperar_trabajo(a);
    fs::remove(marca);
    a.dashboard.nombre = "Para la hoja";
    a.marcar_cambio();
    a.editar_en_tabro();
    EXPECT_TRUE(a.cambios_sin_guardar);  // not before the file is written
    esperar_trabajo(a);
    EXPECT_FALSE(a.cambios_sin_guardar);
    escrito = velto::prueba::esperar_archivo(marca);
    ASSERT_TRUE(escrito);
    EXPECT_EQ(velto::prueba::lineas(*escrito).back(), "[" + (raiz / "p.vtbr").string() + "]");
    auto p = tabro::ProyectoVtbr::cargar(raiz / "p.vtbr");
    ASSERT_TRUE(p);
    EXPECT_EQ(vanta::DashboardVanta::desde_proyecto(*p->dashboard_vanta)->nombre, "Para la hoja");

    // A write that fails keeps the mark, and the sheet program is not started.
    fs::remove(marca);
    a.marcar_cambio();
    a.ruta_proyecto = raiz / "carpeta.vtbr";
    fs::create_directories(*a.ruta_proyecto);
    a.editar_en_tabro();
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("No se pudo sincronizar .vtbr: ")) << a.mensaje_estado;
    EXPECT_TRUE(a.cambios_sin_guardar);
    EXPECT_FALSE(fs::exists(marca));

    // No velto_tabro: the launcher's message, the file written all the same.
    fs::remove(raiz / "programas" / "velto_tabro");
    a.ruta_proyecto = raiz / "p2.vtbr";
    a.carpeta_programas = raiz / "vacia";
    const auto camino = ::prueba::VariableEntorno("PATH", (raiz / "vacia").string());
    a.editar_en_tabro();
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("No se pudo iniciar '")) << a.mensaje_estado;
    EXPECT_NE(a.mensaje_estado.find("Compila o instala el módulo correspondiente"), std::string::npos);
    EXPECT_TRUE(fs::exists(raiz / "p2.vtbr"));
}

}  // namespace
}  // namespace vanta_ui::prueba
