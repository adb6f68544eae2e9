// Opening tables, projects and templates: the start-up document, the readers chosen by
// extension, the results installed, and the template kept when it has unsaved edits.
#include "entorno_prueba.hpp"

namespace dossa_ui::prueba {
namespace {

using DossaApertura = EntornoDossa;

// With no path given, no job starts and the start screen stays up. The selection is held as a
// block id rather than an index, so it has to match the id of the first block of the default
// template.
TEST_F(DossaApertura, SinArgumentoQuedaListoConLaPlantillaPorDefecto) {
    AppReportes& a = crear();
    EXPECT_EQ(a.mensaje_estado, "Listo. Abre datos, un proyecto .vtbr, una plantilla .vdss o carga un demo.");
    EXPECT_FALSE(a.trabajo);
    ASSERT_FALSE(a.plantilla.bloques.empty());
    EXPECT_EQ(a.bloque_seleccionado, a.plantilla.bloques.front().id);
    EXPECT_EQ(a.acento_hex, a.plantilla.estilo_doc.acento_hex(a.plantilla.estilo));
    EXPECT_TRUE(a.splash.activo);
}

// The start message and a.trabajo are checked before esperar_trabajo, so the test depends on the
// job staying pending, with nothing installed, until that wait.
TEST_F(DossaApertura, ProyectoDeLaLineaDeOrdenesSeCargaEnSegundoPlano) {
    const fs::path vtbr = escribir_vtbr("ventas.vtbr");
    AppReportes& a = crear(vtbr.string());
    EXPECT_EQ(a.mensaje_estado, "Cargando proyecto .vtbr en segundo plano...");
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Cargando proyecto .vtbr");
    EXPECT_EQ(a.trabajo->estado.mensaje, "ventas.vtbr");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Proyecto .vtbr cargado en Velto Dossa.");
    ASSERT_TRUE(a.tabla);
    EXPECT_EQ(*a.tabla, tabla_demo());
    // ruta_proyecto is the .vtbr itself while ruta_datos is the data path the project carries, so
    // one load sets both and they differ.
    EXPECT_EQ(a.ruta_proyecto, vtbr);
    EXPECT_EQ(a.ruta_datos, fs::path("/datos/ventas.csv"));
    ASSERT_TRUE(a.proyecto);
    EXPECT_EQ(a.proyecto->nombre, "Ventas");
    // Loading only raises this flag; the report itself is built by a later
    // recompilar_si_hace_falta.
    EXPECT_TRUE(a.recompilar);
    ASSERT_FALSE(a.config->archivos_recientes.empty());
    EXPECT_EQ(a.config->archivos_recientes.front(), vtbr.string());
    // The recent file reached the configuration on disk.
    EXPECT_NE(leer_archivo(ruta_config()).find("ventas.vtbr"), std::string::npos);
}

// Another program saves its own key while the window is open: the window's recent file and
// theme go to the file without undoing it, and a relative path is stored absolute.
TEST_F(DossaApertura, ConfiguracionCompartidaConservaLasClavesAjenasYGuardaRutasAbsolutas) {
    const fs::path csv = escribir_csv("d.csv", "a,b\n1,2\n");
    AppReportes& a = crear();
    // A second session on the same file, opened after the app has read its own copy. Its saved
    // language is therefore on disk but not yet in the app's memory.
    velto::SesionConfig otra(ruta_config());
    otra->idioma = velto::Idioma::Ingles;
    ASSERT_TRUE(otra.guardar());

    const fs::path antes = fs::current_path();
    // The working directory belongs to the whole process, so it is put back once the job ends. No
    // ASSERT stands between the change and the restore, because a failed one would return early
    // and leave later tests in this folder.
    fs::current_path(csv.parent_path());
    // Read back from the system instead of reusing csv.parent_path(): if the temporary folder is
    // reached through a symbolic link the two spellings can differ, and the stored absolute path
    // follows this one.
    const fs::path trabajo = fs::current_path();
    a.abrir_ruta(fs::path("d.csv"));
    esperar_trabajo(a);
    fs::current_path(antes);
    EXPECT_TRUE(a.tabla);
    a.alternar_tema();

    // Loaded afresh from disk, so the checks see what was written and not what the app holds.
    auto disco = velto::ConfigUsuario::cargar(ruta_config());
    ASSERT_TRUE(disco);
    EXPECT_EQ(disco->idioma, velto::Idioma::Ingles);
    EXPECT_EQ(disco->tema, velto::TemaSuite::Claro);
    EXPECT_EQ(disco->archivos_recientes, std::vector<std::string>{(trabajo / "d.csv").string()});
    // The app's copy must also have taken in the other session's language; merging only into the
    // file would leave the two unequal.
    EXPECT_EQ(*a.config, *disco);
}

TEST_F(DossaApertura, ProyectoSinTablaVaciaLaTabla) {
    AppReportes& a = crear();
    // The demo gives the project something to clear; without it the missing table below would
    // prove nothing.
    a.cargar_demo();
    a.abrir_ruta(escribir_vtbr("vacio.vtbr", false));
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "El proyecto .vtbr no tiene tabla cargada.");
    EXPECT_FALSE(a.tabla);
    EXPECT_TRUE(a.recompilar);
    // With the flag raised and no table, this pass must leave no report, so the demo's compiled
    // report cannot outlive its data.
    a.recompilar_si_hace_falta();
    EXPECT_FALSE(a.reporte_compilado);
}

TEST_F(DossaApertura, ErroresDeLecturaQuedanEnLaLineaDeEstado) {
    AppReportes& a = crear();
    // escribir_csv serves here to write any text under any name; the extension picks the reader,
    // which then fails on the content.
    a.abrir_ruta(escribir_csv("roto.vtbr", "esto no es json"));
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al abrir .vtbr: ")) << a.mensaje_estado;
    a.abrir_ruta(raiz / "falta.csv");
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al cargar datos: ")) << a.mensaje_estado;
    // No wait follows, because a .vdss is read within abrir_ruta itself. The failed read must also
    // leave ruta_plantilla unset, or a later save could go to the broken file.
    a.abrir_ruta(escribir_csv("roto.vdss", "{"));
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al abrir .vdss: ")) << a.mensaje_estado;
    EXPECT_FALSE(a.ruta_plantilla);
    a.abrir_ruta(escribir_csv("roto.xlsx", "no es un libro"));
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al leer Excel: ")) << a.mensaje_estado;
    EXPECT_FALSE(a.tabla);
}

// A workbook renamed .csv is refused with what it looks like, and the open table stays.
TEST_F(DossaApertura, ArchivoQueNoEsTextoConservaLaTabla) {
    AppReportes& a = crear();
    a.cargar_demo();
    ASSERT_TRUE(a.tabla);
    // A copy by value, so the final comparison is against the table as it was before the failed
    // load.
    const tabro::TablaDatos antes = *a.tabla;
    // The length is passed explicitly because the data ends in two zero bytes: built from the bare
    // literal, the string would stop at the first and hold 8 bytes instead of 10.
    a.abrir_ruta(escribir_csv("ventas.csv", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10)));
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado,
              "Error al cargar datos: Error al procesar CSV: 'ventas.csv' no es texto delimitado, parece un documento "
              "de Office antiguo, como un libro de Excel .xls");
    ASSERT_TRUE(a.tabla);
    EXPECT_EQ(*a.tabla, antes);
}

TEST_F(DossaApertura, ExtensionDecideElLector) {
    struct Caso {
        const char* nombre;
        const char* texto;
        // Columns expected after the split. With semicolons "a;b;c" gives 3, where commas or tabs
        // would leave 1; "a;b\tc" in the .txt gives 2, the second header keeping its tab.
        std::size_t columnas;
    };
    // TSV in capitals is read with tabs whatever the configured separator; txt and no
    // extension follow the configuration (here: semicolon).
    const Caso casos[] = {
        {"DATOS.TSV", "a;b\tc\n1;2\t3\n", 2},
        {"datos.txt", "a;b\tc\n1;2\t3\n", 2},
        {"datos", "a;b;c\n1;2;3\n", 3},
    };
    AppReportes& a = crear();
    a.config->separador_por_defecto = tabro::SeparadorPorDefecto::PuntoYComa;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        a.abrir_ruta(escribir_csv(c.nombre, c.texto));
        EXPECT_EQ(a.mensaje_estado, "Importando archivo tabular...");
        // The same app is used for every case, so each job has to finish first: a table opened
        // while one runs is refused.
        esperar_trabajo(a);
        EXPECT_EQ(a.mensaje_estado, "Datos CSV cargados para generar reporte.");
        ASSERT_TRUE(a.tabla);
        EXPECT_EQ(a.tabla->columnas(), c.columnas);
        // A text file has no sheets, so both the sheet list and the current sheet stay empty.
        EXPECT_TRUE(a.hojas_libro.empty());
        EXPECT_FALSE(a.hoja_actual);
    }
}

// The job each extension starts, in any letter case; what the file holds does not matter.
TEST_F(DossaApertura, CadaExtensionVaASuLector) {
    const std::string proyecto = "Cargando proyecto .vtbr en segundo plano...";
    const std::string libro = "Inspeccionando libro Excel...";
    const std::string tabular = "Importando archivo tabular...";
    const std::pair<const char*, std::string> casos[] = {
        {"p.VTBR", proyecto}, {"l.xlsx", libro}, {"l.XLSM", libro}, {"l.xlsb", libro}, {"l.xls", libro},
        {"l.Ods", libro}, {"d.csv", tabular}, {"d.tsv", tabular}, {"d.TXT", tabular}, {"d.json", tabular},
        {"d.jsonl", tabular}, {"d.ndjson", tabular}, {"d.xml", tabular}, {"d.pdf", tabular}, {"d.zip", tabular},
        {"d.dat", tabular}, {"sin_extension", tabular},
    };
    AppReportes& a = crear();
    for (const auto& [nombre, mensaje] : casos) {
        SCOPED_TRACE(nombre);
        // The file is never created. The message and the job are set from the name alone, and the
        // read error only arrives during the wait, after both checks.
        a.abrir_ruta(raiz / nombre);
        EXPECT_EQ(a.mensaje_estado, mensaje);
        EXPECT_TRUE(a.trabajo);
        esperar_trabajo(a);
    }
}

TEST_F(DossaApertura, PlantillaVdssSeLeeAlInstanteAunConUnTrabajoEnCurso) {
    AppReportes& a = crear();
    const fs::path ruta = escribir_vdss("CIERRE.VDSS", "Cierre mensual");
    a.abrir_ruta(escribir_csv("datos.csv", "a,b\n1,2\n"));
    ASSERT_TRUE(a.trabajo);
    // A template needs no background job, so the running import does not block it as it would
    // block another table.
    a.abrir_ruta(ruta);
    EXPECT_EQ(a.mensaje_estado, "Plantilla 'Cierre mensual' cargada.");
    EXPECT_EQ(a.ruta_plantilla, ruta);
    EXPECT_FALSE(a.plantilla_modificada);
    // The table that arrives later is installed under the loaded template unchanged.
    esperar_trabajo(a);
    EXPECT_EQ(a.plantilla.titulo, "Cierre mensual");
    // The template has no edits at this point; having a file path is enough to stop the arriving
    // table from regenerating its blocks.
    EXPECT_EQ(a.plantilla.bloques, dossa::PlantillaVdss::por_defecto().bloques);
}

TEST_F(DossaApertura, PlantillaConCambiosNoSeReemplazaSinPreguntar) {
    AppReportes& a = crear();
    const fs::path ruta = escribir_vdss("archivo.vdss", "De archivo");
    a.plantilla.titulo = "Editada";
    a.marcar_modificada();
    a.abrir_ruta(ruta);
    EXPECT_EQ(a.mensaje_estado, "La plantilla actual tiene cambios sin guardar.");
    EXPECT_EQ(a.plantilla.titulo, "Editada");
    ASSERT_TRUE(a.reemplazo.pendiente);
    // The request is kept as a path until the answer comes, and the title above shows that the
    // edited template is still in place.
    EXPECT_EQ(a.reemplazo.pendiente->plantilla, ruta);
    a.responder_reemplazo(velto::RespuestaCambiosSinGuardar::Cancelar);
    EXPECT_EQ(a.mensaje_estado, "La plantilla conserva sus cambios sin guardar.");
    EXPECT_EQ(a.plantilla.titulo, "Editada");
    EXPECT_TRUE(a.plantilla_modificada);
    EXPECT_FALSE(a.reemplazo.pendiente);
    // Cancelling dropped the pending request, so the file has to be opened again before there is
    // anything to discard for.
    a.abrir_ruta(ruta);
    a.responder_reemplazo(velto::RespuestaCambiosSinGuardar::Descartar);
    EXPECT_EQ(a.mensaje_estado, "Plantilla 'De archivo' cargada.");
    EXPECT_EQ(a.plantilla.titulo, "De archivo");
    EXPECT_FALSE(a.plantilla_modificada);
}

TEST_F(DossaApertura, CargaMientrasCorreUnTrabajoSeRechaza) {
    AppReportes& a = crear();
    a.abrir_ruta(escribir_vtbr("a.vtbr"));
    ASSERT_TRUE(a.trabajo);
    a.abrir_ruta(escribir_csv("b.csv", "x\n1\n"));
    EXPECT_EQ(a.mensaje_estado, "Espera a que termine la tarea en curso.");
    // The book does not exist, yet the busy message is expected: the running job is checked before
    // the file is touched.
    a.cargar_hoja(raiz / "libro.xlsx", std::nullopt);
    EXPECT_EQ(a.mensaje_estado, "Espera a que termine la tarea en curso.");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Proyecto .vtbr cargado en Velto Dossa.");
}

TEST_F(DossaApertura, TablaNuevaRegeneraLaPlantillaSoloSinCambiosNiRuta) {
    AppReportes& a = crear();
    const fs::path csv = escribir_csv("ventas.csv", "Zona,Importe\nNorte,10\nSur,20\n");
    // Without edits and without a path the template follows the table.
    a.abrir_ruta(csv);
    esperar_trabajo(a);
    // The expected template is rebuilt from the default style and the table just loaded. Only the
    // blocks are compared.
    const dossa::PlantillaVdss esperada =
        dossa::PlantillaVdss::predeterminada_por_tipo(dossa::PlantillaVdss::por_defecto().estilo, *a.tabla);
    EXPECT_EQ(a.plantilla.bloques, esperada.bloques);

    // Unsaved edits are never thrown away by a new table.
    a.plantilla.titulo = "Mi informe editado";
    // The template still has no path, so this mark alone protects it from the next table.
    a.marcar_modificada();
    a.abrir_ruta(escribir_csv("otra.csv", "Pais,Total\nMX,1\n"));
    esperar_trabajo(a);
    EXPECT_EQ(a.plantilla.titulo, "Mi informe editado");
    EXPECT_TRUE(a.plantilla_modificada);
    EXPECT_EQ(a.mensaje_estado, "Datos CSV cargados para generar reporte. Se conservó la plantilla con cambios sin guardar.");
    // Keeping the template does not hold back the data: the new table is installed, and the status
    // says that the edits were kept.
    EXPECT_EQ(a.tabla->encabezados, (std::vector<std::string>{"Pais", "Total"}));
}

TEST_F(DossaApertura, SelectorDeHojaSoloConVariasHojas) {
    if (!hay_programa("/usr/bin/python3")) GTEST_SKIP() << "sin python3";
    const fs::path una = raiz / "una.xlsx";
    const fs::path tres = raiz / "tres.xlsx";
    // The script removes openpyxl's initial sheet so the books hold exactly one and three. Each
    // sheet's second header is its own name, which lets the loaded headers prove which sheet was
    // read.
    const std::string guion =
        "import openpyxl,sys\n"
        "def libro(ruta, hojas):\n"
        "    wb = openpyxl.Workbook(); wb.remove(wb.active)\n"
        "    for n in hojas:\n"
        "        ws = wb.create_sheet(n); ws.append(['Zona', n]); ws.append(['Norte', 5])\n"
        "    wb.save(ruta)\n"
        "libro(sys.argv[1], ['Resumen'])\n"
        "libro(sys.argv[2], ['Enero', 'Febrero', 'Marzo'])\n";
    escribir_archivo(raiz / "libros.py", guion);
    // Only a missing python3 skips the test; if openpyxl cannot be imported, the script exits with
    // a nonzero code and the test fails here.
    ASSERT_EQ(ejecutar_shell("/usr/bin/python3 " + (raiz / "libros.py").string() + " " + una.string() + " " + tres.string()).codigo,
              0);

    AppReportes& a = crear();
    a.abrir_ruta(una);
    EXPECT_EQ(a.mensaje_estado, "Inspeccionando libro Excel...");
    // One wait covers both the inspection and the load of the only sheet, with no picker in
    // between.
    esperar_trabajo(a);
    EXPECT_FALSE(a.selector_hoja_abierto);
    EXPECT_EQ(a.mensaje_estado, "Hoja 'Resumen' cargada en Velto Dossa.");
    EXPECT_EQ(a.hoja_actual, "Resumen");

    a.abrir_ruta(tres);
    esperar_trabajo(a);
    // With three sheets the job stops after the inspection: the book waits in libro_pendiente and
    // its names in hojas_libro until cargar_hoja is called with a choice.
    EXPECT_TRUE(a.selector_hoja_abierto);
    EXPECT_EQ(a.libro_pendiente, tres);
    EXPECT_EQ(a.hojas_libro, (std::vector<std::string>{"Enero", "Febrero", "Marzo"}));
    EXPECT_EQ(a.mensaje_estado, "Selecciona la hoja de Excel que deseas importar.");
    a.cargar_hoja(*a.libro_pendiente, "Marzo");
    EXPECT_EQ(a.mensaje_estado, "Cargando hoja 'Marzo' en segundo plano...");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Hoja 'Marzo' cargada en Velto Dossa.");
    EXPECT_EQ(a.tabla->encabezados, (std::vector<std::string>{"Zona", "Marzo"}));
    EXPECT_EQ(a.ruta_datos, tres);
}

TEST_F(DossaApertura, LibrosDeLibreOfficeSeAbren) {
    if (!hay_programa("soffice")) GTEST_SKIP() << "sin LibreOffice (soffice)";
    const fs::path csv = escribir_csv("origen.csv", "Zona,Importe\nNorte,10\nSur,20\n");
    for (const char* formato : {"ods", "xlsx"}) {
        // The output takes the base name of the source, so origen.csv becomes origen.ods and
        // origen.xlsx in raiz, the names opened below.
        const auto r = convertir_con_libreoffice(csv, formato, raiz);
        ASSERT_EQ(r.codigo, 0) << r.texto;
    }
    AppReportes& a = crear();
    for (const char* nombre : {"origen.ods", "origen.xlsx"}) {
        SCOPED_TRACE(nombre);
        ASSERT_TRUE(fs::exists(raiz / nombre));
        a.abrir_ruta(raiz / nombre);
        esperar_trabajo(a);
        EXPECT_FALSE(a.selector_hoja_abierto);
        // Only the start of the message is checked, since LibreOffice chooses the sheet's name in
        // the conversion.
        EXPECT_TRUE(a.mensaje_estado.starts_with("Hoja '")) << a.mensaje_estado;
        ASSERT_TRUE(a.tabla);
        EXPECT_EQ(a.tabla->encabezados, (std::vector<std::string>{"Zona", "Importe"}));
        // The header line is held in encabezados, so the three lines of the source leave two rows.
        EXPECT_EQ(a.tabla->filas.size(), 2u);
    }
}

}  // namespace
}  // namespace dossa_ui::prueba
