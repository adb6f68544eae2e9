// Exports and hand-offs of the records, judged by real tools where they can read the file:
// the workbook by openpyxl (and LibreOffice when present), the CSV by Python's csv module,
// the .vtbr by the project reader, the offline HTML form by its name and text; and the
// bridge to another program, including a bridge that cannot be written.
#include <thread>

#include "entorno_prueba.hpp"
#include "plataforma_prueba.hpp"
#include "velto_planca_core/plantillas.hpp"
#include "velto_servicios/lanzador.hpp"

namespace planca_ui::prueba {
namespace {

class PlancaExportaciones : public EntornoPlanca {
protected:
    // The blank form with two records: a text with a comma and quotes, and an accented one.
    AppFormularios& con_registros() {
        AppFormularios& a = lista();
        capturar(a, {{"Concepto", "Cable, \"grueso\""}, {"Importe", "1500"}});
        capturar(a, {{"Concepto", "Ñandú"}, {"Importe", "12.5"}});
        EXPECT_EQ(a.proyecto.registros.filas.size(), 2u) << a.estado;
        return a;
    }
};

TEST_F(PlancaExportaciones, TablaEnCadaFormato) {
    AppFormularios& a = con_registros();
    for (const char* nombre : {"r.csv", "r.tsv", "r.xlsx", "r.vtbr", "r.XLSX"}) {
        const fs::path ruta = raiz / nombre;
        a.exportar_tabla();
        ASSERT_EQ(dialogos->peticiones.back().nombre_propuesto, "Registros_VeltoPlanca.xlsx");
        responder(ruta);
        a.atender_dialogos();  // the dialog's answer is taken in a later frame
        a.atender_dialogos();
        ASSERT_TRUE(a.trabajo) << nombre;
        EXPECT_EQ(a.trabajo->estado.titulo, "Exportando registros capturados");
        EXPECT_EQ(a.trabajo->estado.mensaje, "2 filas");
        esperar_trabajo(a);
        EXPECT_EQ(a.estado, "Tabla exportada (2 filas): " + ruta.string()) << a.estado;
    }
    // Both delimited files are comma-separated, and Python reads them back.
    EXPECT_EQ(leer(raiz / "r.csv"), leer(raiz / "r.tsv"));
    const Salida csv =
        py("import csv, sys\n"
           "filas = list(csv.reader(open(sys.argv[1], encoding='utf-8', newline='')))\n"
           "assert filas[1][1] == 'Cable, \"grueso\"', filas\n"
           "assert filas[2][1] == 'Ñandú', filas\n"
           "print(len(filas))\n",
           {(raiz / "r.tsv").string()});
    EXPECT_EQ(csv.codigo, 0) << csv.texto;
    EXPECT_EQ(csv.texto, "3\n");
    auto vtbr = tabro::ProyectoVtbr::cargar(raiz / "r.vtbr");
    ASSERT_TRUE(vtbr);
    ASSERT_TRUE(vtbr->tabla);
    EXPECT_EQ(vtbr->tabla->filas.size(), 2u);
    EXPECT_TRUE(vtbr->analisis_config.mostrar_kpis);
    if (!hay_openpyxl()) GTEST_SKIP() << "sin openpyxl";
    const Salida libro =
        py("import openpyxl, sys\n"
           "h = openpyxl.load_workbook(sys.argv[1]).active\n"
           "print(h.max_row, h['B3'].value, h['C2'].value)\n",
           {(raiz / "r.xlsx").string()});
    EXPECT_EQ(libro.codigo, 0) << libro.texto;
    EXPECT_EQ(libro.texto, "3 Ñandú 1500\n");
    // LibreOffice converts it without a repair (its CSV carries the values).
    if (!hay_programa("soffice")) GTEST_SKIP() << "sin LibreOffice";
    fs::create_directories(raiz / "lo");
    const Salida lo =
        convertir_con_libreoffice(raiz / "r.xlsx", "csv:Text - txt - csv (StarCalc):44,34,76", raiz / "lo");
    EXPECT_EQ(lo.codigo, 0) << lo.texto;
    EXPECT_NE(leer(raiz / "lo" / "r.csv").find("Ñandú"), std::string::npos);
}

TEST_F(PlancaExportaciones, LibroDeOpenpyxlConstruyeFormulario) {
    if (!hay_openpyxl()) GTEST_SKIP() << "sin openpyxl";
    const fs::path ruta = raiz / "libro.xlsx";
    const Salida hecho =
        py("import openpyxl, sys\n"
           "l = openpyxl.Workbook()\n"
           "h = l.active\n"
           "h.append(['Folio', 'Zona', 'Cantidad'])\n"
           "for i, z in enumerate(['Norte', 'Sur', 'Norte', 'Este']): h.append(['F-%d' % i, z, i * 2])\n"
           "l.save(sys.argv[1])\n",
           {ruta.string()});
    ASSERT_EQ(hecho.codigo, 0) << hecho.texto;
    AppFormularios& a = lista();
    abrir(a, ruta);
    ASSERT_FALSE(a.estado_es_error) << a.estado;
    EXPECT_EQ(a.estado, "Formulario generado desde tabla externa (4 registros).");
    const auto& campos = a.proyecto.plantilla.campos;
    ASSERT_EQ(campos.size(), 3u);
    EXPECT_EQ(campos[1].tipo, planca::TipoCampo::ListaOpciones);
    EXPECT_EQ(campos[2].tipo, planca::TipoCampo::Numero);
    EXPECT_EQ(a.proyecto.plantilla.nombre, "libro");
}

TEST_F(PlancaExportaciones, FalloDeEscrituraDejaElArchivoAnterior) {
    AppFormularios& a = con_registros();
    const fs::path ruta = escribir("anterior.csv", "previo");
    // A folder in the way of the temporary file's rename.
    fs::create_directories(raiz / "carpeta.xlsx");
    a.exportar_tabla(raiz / "carpeta.xlsx");
    esperar_trabajo(a);
    EXPECT_TRUE(a.estado_es_error);
    EXPECT_TRUE(a.estado.starts_with("Error al exportar: ")) << a.estado;
    a.exportar_tabla(raiz / "no" / "existe" / "x.csv");
    esperar_trabajo(a);
    EXPECT_TRUE(a.estado.starts_with("Error al exportar: ")) << a.estado;
    EXPECT_EQ(leer(ruta), "previo");
}

TEST_F(PlancaExportaciones, HtmlConNombrePropuesto) {
    AppFormularios& a = lista();
    a.exportar_html();
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].nombre_propuesto, "Formulario_Nuevo___Vudiv_Velto.html");
    EXPECT_EQ(dialogos->peticiones[0].titulo, "Exportar formulario/encuesta interactiva HTML5");
    responder(std::nullopt);
    a.atender_dialogos();
    a.atender_dialogos();
    EXPECT_FALSE(a.trabajo);
    const fs::path ruta = raiz / "f.html";
    a.exportar_html(ruta);
    esperar_trabajo(a);
    EXPECT_EQ(a.estado, "Formulario HTML5 offline exportado: " + ruta.string());
    EXPECT_NE(leer(ruta).find("Formulario Nuevo"), std::string::npos);
}

TEST_F(PlancaExportaciones, EnvioPorElPuente) {
    const fs::path marca = raiz / "argumentos.txt";
    velto::prueba::crear_programa(raiz / "programas", "velto_tabro", marca);
    AppFormularios& a = con_registros();
    a.enviar_a_programa("velto_tabro", "Velto Tabro");
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.estado, "Enviando tabla hacia Velto Tabro...");
    EXPECT_EQ(a.trabajo->estado.titulo, "Enviando datos a Velto Tabro");
    EXPECT_EQ(a.trabajo->estado.mensaje, "2 registros capturados");
    // A second click while it runs changes only the status line.
    a.enviar_a_programa("velto_tabro", "Velto Tabro");
    EXPECT_EQ(a.estado, "Espera a que termine la operación en curso.");
    esperar_trabajo(a);
    EXPECT_EQ(a.estado, "Tabla enviada a Velto Tabro (2 filas).");
    EXPECT_FALSE(a.estado_es_error);
    const auto puente = velto::ruta_puente_sesion();
    ASSERT_TRUE(puente);
    // The bridge lies in the private per-user folder and is the only argument.
    EXPECT_EQ(puente->parent_path(), raiz / "cache" / "velto");
    auto documento = tabro::ProyectoVtbr::cargar(*puente);
    ASSERT_TRUE(documento);
    ASSERT_TRUE(documento->tabla);
    EXPECT_EQ(documento->tabla->filas.size(), 2u);
    const auto argumentos = velto::prueba::esperar_archivo(marca);
    ASSERT_TRUE(argumentos);
    EXPECT_EQ(velto::prueba::lineas(*argumentos),
              (std::vector<std::string>{(raiz / "programas" / "velto_tabro").string(), "[" + puente->string() + "]"}));

    // A private folder that cannot be made: nothing is started.
    fs::remove_all(raiz / "cache" / "velto");
    escribir("cache/velto", "no es carpeta");
    fs::remove(marca);
    a.enviar_a_programa("velto_tabro", "Velto Tabro");
    esperar_trabajo(a);
    EXPECT_TRUE(a.estado_es_error);
    EXPECT_TRUE(a.estado.starts_with("No se pudo preparar puente: ")) << a.estado;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(marca));
}

TEST_F(PlancaExportaciones, LanzarSinArchivoYAyuda) {
    AppFormularios& a = lista();
    a.lanzar_programa("velto_cotra");
    EXPECT_TRUE(a.estado_es_error);
    EXPECT_TRUE(a.estado.starts_with("No se pudo iniciar 'velto_cotra'")) << a.estado;
    EXPECT_FALSE(fs::exists(raiz / "cache" / "velto" / "velto_suite_puente.vtbr"));
    const fs::path marca = raiz / "cotra.txt";
    velto::prueba::crear_programa(raiz / "programas", "velto_cotra", marca);
    a.estado_es_error = false;
    a.lanzar_programa("velto_cotra");
    EXPECT_FALSE(a.estado_es_error) << a.estado;
    const auto argumentos = velto::prueba::esperar_archivo(marca);
    ASSERT_TRUE(argumentos);
    EXPECT_EQ(velto::prueba::lineas(*argumentos).size(), 1u);
}

}  // namespace
}  // namespace planca_ui::prueba
