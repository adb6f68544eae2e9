// What the window writes: exports (names proposed, dialogs, each format read back by real
// tools), the profile saved with and without its dialog, the recent files and theme written
// key by key into the shared configuration, and the hand-off through the bridge document.
#include <fmt/format.h>

#include <chrono>
#include <thread>

#include "entorno_prueba.hpp"
#include "plataforma_prueba.hpp"
#include "tabro_core/proyecto.hpp"
#include "velto_servicios/config.hpp"
#include "velto_servicios/lanzador.hpp"

namespace ferzo_ui::prueba {
namespace {

using ferzo::FormatoSalidaConector;

// Drives the window's state without drawing it: a test builds an AppConector through EntornoFerzo,
// starts an action, and then checks the status text, the files under raiz and the shared
// configuration. An action that asks for a path is recorded in dialogos, so the order is request,
// responder, atender_dialogos twice, and esperar_trabajo when a job follows. The actions that end
// in `_en` take the path directly and skip the dialog steps. Status and job texts announcing a
// start are read before the wait, results after it.
class FerzoArchivos : public EntornoFerzo {
protected:
    // Answers the dialog the window asked for with `ruta` and waits for the job it starts.
    void responder_y_esperar(AppConector& a, std::optional<fs::path> ruta) {
        // The answer has to be in place before the dialogs are attended, and the job exists only
        // once the answer was taken, so the wait comes last.
        responder(std::move(ruta));
        a.atender_dialogos();
        a.atender_dialogos();
        esperar_trabajo(a);
    }
    // Reads the file afresh instead of a.config, so a test can compare memory with disk. EXPECT is
    // used because ASSERT cannot return from a function with a value; a failed load is recorded
    // and yields an empty list.
    std::vector<std::string> recientes_en_disco() {
        auto c = velto::ConfigUsuario::cargar(ruta_config());
        EXPECT_TRUE(c);
        return c ? c->archivos_recientes : std::vector<std::string>{};
    }
};

// The proposal swaps the last extension of the table's name for the format's: "informe.2024.csv"
// loses only ".csv" and becomes "informe.2024.xlsx". A leading dot does not begin an extension, so
// ".oculto" is kept whole, and an empty name falls back to "datos_ferzo".
TEST_F(FerzoArchivos, NombreYFiltroPropuestosPorFormato) {
    struct Caso {
        const char* tabla;
        FormatoSalidaConector formato;
        const char* propuesto;
        const char* filtro;
        const char* titulo;
    };
    const std::vector<Caso> casos = {
        {"ventas.xlsx", FormatoSalidaConector::Json, "ventas.json", "JSON (.json)", "Exportando JSON (.json)"},
        {"", FormatoSalidaConector::Json, "datos_ferzo.json", "JSON (.json)", "Exportando JSON (.json)"},
        {"informe.2024.csv", FormatoSalidaConector::Excel, "informe.2024.xlsx", "Excel (.xlsx)",
         "Exportando Excel (.xlsx)"},
        {".oculto", FormatoSalidaConector::Vtbr, ".oculto.vtbr", "Proyecto Velto (.vtbr)",
         "Exportando Proyecto Velto (.vtbr)"},
        {"Remision.png", FormatoSalidaConector::Jsonl, "Remision.jsonl", "JSON Lines (.jsonl)",
         "Exportando JSON Lines (.jsonl)"},
        {"a.b", FormatoSalidaConector::Xml, "a.xml", "XML (.xml)", "Exportando XML (.xml)"},
        {"a", FormatoSalidaConector::Csv, "a.csv", "CSV (.csv)", "Exportando CSV (.csv)"},
    };
    for (const Caso& c : casos) {
        // con_tabla replaces the window, so a reference from the previous pass is dead here. The
        // single request expected below also needs the record to begin empty with the new window.
        AppConector& a = con_tabla(c.tabla);
        // A text no action writes, so the comparison after the cancelled dialog notices any change
        // of the status.
        a.estado = "antes";
        a.exportar_tabla(c.formato);
        ASSERT_EQ(dialogos->peticiones.size(), 1u);
        const velto::PeticionDialogo& p = dialogos->peticiones[0];
        EXPECT_EQ(p.tipo, velto::TipoDialogo::Guardar);
        EXPECT_EQ(p.nombre_propuesto, c.propuesto) << c.tabla;
        ASSERT_EQ(p.filtros.size(), 1u);
        EXPECT_EQ(p.filtros[0].nombre, c.filtro);
        // The save dialog carries no title of its own; c.titulo belongs to the job and is checked
        // after the direct export.
        EXPECT_TRUE(p.titulo.empty());
        // Cancelled: nothing starts and the status stays.
        responder(std::nullopt);
        a.atender_dialogos();
        a.atender_dialogos();
        EXPECT_FALSE(a.trabajo);
        EXPECT_EQ(a.estado, "antes");
        a.exportar_tabla_en(c.formato, raiz / "salida");
        // Title, message and status are set as the job starts, so they are read before the wait.
        // "2 filas" counts the rows con_tabla made, without the header.
        EXPECT_EQ(a.trabajo->estado.titulo, c.titulo);
        EXPECT_EQ(a.trabajo->estado.mensaje, "2 filas");
        EXPECT_EQ(a.estado, "Exportando archivo en segundo plano...");
        esperar_trabajo(a);
    }
}

TEST_F(FerzoArchivos, CadaFormatoSeEscribeYSeLeeDeVuelta) {
    struct Caso {
        FormatoSalidaConector formato;
        const char* archivo;  // the chosen name; its extension is not checked
        const char* contiene;
    };
    // The fragments fix spacing and types too: Json has a space after the colon and Jsonl none,
    // and 12.5 stands unquoted although con_tabla set it from text.
    const std::vector<Caso> casos = {
        {FormatoSalidaConector::Csv, "salida.txt", "Producto,Importe\n"},
        {FormatoSalidaConector::Json, "salida.json", "\"Producto\": \"Cable\""},
        {FormatoSalidaConector::Jsonl, "salida.jsonl", "\"Importe\":12.5"},
        {FormatoSalidaConector::Xml, "salida.xml", "<Producto>Cable</Producto>"},
        // A folder that does not exist yet is made for the project.
        {FormatoSalidaConector::Vtbr, "nueva/carpeta/salida.vtbr", "\"nombre\": \"ventas.xlsx\""},
    };
    for (const Caso& c : casos) {
        AppConector& a = con_tabla();
        const fs::path ruta = raiz / c.archivo;
        a.exportar_tabla(c.formato);
        responder_y_esperar(a, ruta);
        EXPECT_EQ(a.estado, fmt::format("Exportado correctamente a '{}'.", ruta.string()));
        const std::string texto = leer_archivo(ruta);
        EXPECT_NE(texto.find(c.contiene), std::string::npos) << c.archivo << ":\n" << texto;
        // Jsonl is left out because it holds one value per line: with two rows the file as a whole
        // is not a single JSON document.
        if (c.formato == FormatoSalidaConector::Json || c.formato == FormatoSalidaConector::Vtbr) {
            EXPECT_TRUE(json_valido_para_python(ruta));
        }
    }
    // The project opens as the sheet's document with the table and no source.
    auto proyecto = tabro::ProyectoVtbr::cargar(raiz / "nueva/carpeta/salida.vtbr");
    ASSERT_TRUE(proyecto);
    ASSERT_TRUE(proyecto->tabla);
    EXPECT_EQ(proyecto->tabla->filas.size(), 2u);
    EXPECT_FALSE(proyecto->ruta_datos_origen);

    // A failed write leaves the previous file and says why.
    AppConector& a = con_tabla();
    // A directory already stands at the target path, so the write fails whatever the user's
    // permissions are.
    fs::create_directories(raiz / "es_carpeta.csv");
    a.exportar_tabla_en(FormatoSalidaConector::Csv, raiz / "es_carpeta.csv");
    esperar_trabajo(a);
    EXPECT_FALSE(a.estado.starts_with("Exportado")) << a.estado;
}

TEST_F(FerzoArchivos, ExcelLeidoPorOpenpyxl) {
    if (!hay_openpyxl()) GTEST_SKIP() << "sin openpyxl";
    AppConector& a = con_tabla();
    const fs::path ruta = raiz / "ventas.xlsx";
    a.exportar_tabla_en(FormatoSalidaConector::Excel, ruta);
    esperar_trabajo(a);
    ASSERT_EQ(a.estado, fmt::format("Exportado correctamente a '{}'.", ruta.string()));
    // With -c, sys.argv[1] is the first argument after the script, here the workbook's path.
    // Printing the values shows their types: 12.5 and 3 without quotes are numeric cells, where
    // text would print as '3'.
    const Salida s = ejecutar({kPython, "-c",
                               "import openpyxl, sys\n"
                               "h = openpyxl.load_workbook(sys.argv[1]).active\n"
                               "print([[c.value for c in f] for f in h.iter_rows()])",
                               ruta.string()});
    ASSERT_EQ(s.codigo, 0) << s.texto;
    EXPECT_EQ(s.texto, "[['Producto', 'Importe'], ['Cable', 12.5], ['Tubo', 3]]\n");
}

TEST_F(FerzoArchivos, PerfilGuardadoPideRutaUnaVez) {
    AppConector& a = lista();
    // The save asks only while ruta_perfil is empty. A cancelled dialog leaves it empty, so the
    // next save asks again; an accepted one sets it, and later saves write straight there.
    a.guardar_perfil();
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].nombre_propuesto, "perfil_velto_ferzo.vfrz");
    EXPECT_EQ(dialogos->peticiones[0].filtros[0].nombre, "Perfil Velto Ferzo");
    // Cancelled: nothing, no word.
    responder(std::nullopt);
    a.atender_dialogos();
    a.atender_dialogos();
    // This is still the text the window starts with, which shows that cancelling wrote no status.
    EXPECT_EQ(a.estado, "Listo. Abre un PDF, imagen escaneada (OCR), archivo estructurado o carpeta.");
    EXPECT_FALSE(a.ruta_perfil);

    const fs::path ruta = raiz / "perfil.vfrz";
    a.guardar_perfil();
    responder(ruta);
    a.atender_dialogos();
    a.atender_dialogos();
    // No job is waited for: the profile is written while the dialogs are attended, so the status
    // is already final.
    EXPECT_EQ(a.estado, "Perfil .vfrz guardado correctamente.");
    EXPECT_EQ(a.ruta_perfil, ruta);
    EXPECT_TRUE(json_valido_para_python(ruta));
    // The second save goes to the same file without asking.
    a.perfil.nombre = "Segundo";
    a.guardar_perfil();
    // The two requests are the cancelled one and the accepted one; a third would mean this save
    // had asked again.
    EXPECT_EQ(dialogos->peticiones.size(), 2u);
    auto leido = leer_perfil_vfrz(ruta);
    ASSERT_TRUE(leido);
    EXPECT_EQ(leido->nombre, "Segundo");

    // A write that fails keeps the earlier path and the file.
    a.guardar_perfil_en(raiz / "falta" / "p.vfrz");
    // The folder "falta" does not exist and saving a profile does not make it, unlike the export
    // of a project.
    EXPECT_TRUE(a.estado.starts_with("Error guardando archivo .vfrz: ")) << a.estado;
    EXPECT_EQ(a.ruta_perfil, ruta);
}

TEST_F(FerzoArchivos, CarpetaElegidaEscaneaSinQuitarLaBienvenida) {
    fs::create_directories(raiz / "lote");
    // crear and not lista, which would clear mostrar_bienvenida itself and leave nothing to check
    // below.
    AppConector& a = crear();
    a.dialogo_elegir_carpeta();
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].tipo, velto::TipoDialogo::Carpeta);
    EXPECT_EQ(dialogos->peticiones[0].titulo, "Seleccionar carpeta de trabajo — Velto Ferzo");
    responder_y_esperar(a, raiz / "lote");
    EXPECT_TRUE(a.mostrar_bienvenida);
    EXPECT_EQ(a.perfil.modo, ferzo::ModoTrabajoConector::Carpetas);
    EXPECT_EQ(a.carpeta, raiz / "lote");
    EXPECT_EQ(a.perfil.ruta_carpeta, (raiz / "lote").string());

    // The OCR batch asks for its folder, then runs on it in the OCR mode.
    a.ruta_archivo = raiz / "x.png";
    a.iniciar_ocr_carpeta();
    // The request of the first folder is still in the list, so the newest one is taken from the
    // back.
    EXPECT_EQ(dialogos->peticiones.back().titulo, "Seleccionar carpeta de imágenes para OCR en lote");
    responder(raiz / "lote");
    a.atender_dialogos();
    a.atender_dialogos();
    EXPECT_EQ(a.estado, "Procesando carpeta de imágenes con OCR...");
    EXPECT_EQ(a.trabajo->estado.mensaje, "lote");
    EXPECT_EQ(a.perfil.modo, ferzo::ModoTrabajoConector::OcrEscaneo);
    // The path was set just before the batch, so finding it empty shows that starting the batch
    // let go of the open file.
    EXPECT_FALSE(a.ruta_archivo);
    esperar_trabajo(a);
    EXPECT_TRUE(a.estado.starts_with("OCR lote: ")) << a.estado;
}

TEST_F(FerzoArchivos, RecientesSensiblesAMayusculasYMaximoCero) {
    const fs::path mayus = escribir("Datos.csv", "A\n1\n");
    const fs::path minus = escribir("datos.csv", "A\n1\n");
    struct Caso {
        std::uint64_t maximo;
        std::vector<std::string> esperados;
    };
    // The opens are mayus, minus, mayus, minus. Reopening moves an entry to the front without
    // repeating it, so a limit of 8 gives minus, mayus. A limit of 0 still keeps the newest entry.
    // Names that differ only in case count as two files.
    const std::vector<Caso> casos = {
        {8, {minus.string(), mayus.string()}},
        {0, {minus.string()}},
    };
    for (const Caso& c : casos) {
        velto::ConfigUsuario inicial;
        inicial.max_recientes = c.maximo;
        // Saved before lista, because the window takes its limit from the configuration it loads
        // when it is built.
        ASSERT_TRUE(inicial.guardar(ruta_config()));
        AppConector& a = lista();
        for (const fs::path& r : {mayus, minus, mayus, minus}) {
            a.abrir_ruta(r);
            esperar_trabajo(a);
        }
        EXPECT_EQ(a.config->archivos_recientes, c.esperados);
        EXPECT_EQ(recientes_en_disco(), c.esperados);
    }
}

TEST_F(FerzoArchivos, TemaYRecientesNoDeshacenLoQueOtroProgramaCambio) {
    AppConector& a = lista();
    // Another program changes its own keys after this window started.
    velto::ConfigUsuario otro;
    otro.zoom_tabla = 1.5f;
    otro.archivos_recientes = {"/otro/programa.vtbr"};
    // This replaces the whole file after the window loaded its own copy, so that copy is now out
    // of date.
    ASSERT_TRUE(otro.guardar(ruta_config()));
    a.alternar_tema();
    EXPECT_EQ(a.config->tema, velto::TemaSuite::Claro);
    EXPECT_FALSE(a.marco.tema_aplicado);
    auto disco = velto::ConfigUsuario::cargar(ruta_config());
    ASSERT_TRUE(disco);
    EXPECT_EQ(disco->tema, velto::TemaSuite::Claro);
    // Writing the window's whole copy would have put back the zoom from its start; 1.5 survives
    // only if the theme alone is changed in the file.
    EXPECT_FLOAT_EQ(disco->zoom_tabla, 1.5f);
    const fs::path csv = escribir("v.csv", "A\n1\n");
    a.abrir_ruta(csv);
    esperar_trabajo(a);
    // The new path goes ahead of the entry the window never had in memory, so the list is taken
    // from disk before adding. That entry stays although no such file was made.
    EXPECT_EQ(recientes_en_disco(), (std::vector<std::string>{csv.string(), "/otro/programa.vtbr"}));
    // The help names the theme a click leads to, not the current one.
    EXPECT_EQ(ayuda_boton_tema(velto::TemaSuite::Claro), "Cambiar a tema oscuro");
    EXPECT_EQ(ayuda_boton_tema(velto::TemaSuite::Oscuro), "Cambiar a tema claro");
}

TEST_F(FerzoArchivos, EnvioPorElPuente) {
    const fs::path marca = raiz / "argumentos.txt";
    // The program made here writes its own path and its arguments to `marca`, which is how the
    // test learns what was started.
    velto::prueba::crear_programa(raiz / "programas", "velto_tabro", marca);
    AppConector& a = con_tabla();
    // Set so that the bridge document has a source to carry, checked below as ruta_datos_origen.
    a.ruta_archivo = raiz / "ventas.xlsx";
    a.enviar_tabla_a_modulo("velto_tabro", "Velto Tabro");
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.estado, "Enviando tabla hacia Velto Tabro...");
    EXPECT_EQ(a.trabajo->estado.titulo, "Enviando a Velto Tabro");
    EXPECT_EQ(a.trabajo->estado.mensaje, "2 filas");
    esperar_trabajo(a);
    EXPECT_EQ(a.estado, "Datos enviados a Velto Tabro.");
    const auto puente = velto::ruta_puente_sesion();
    ASSERT_TRUE(puente);
    // The bridge lies in the test's own cache folder, so the user's session is not touched.
    EXPECT_EQ(puente->parent_path(), raiz / "cache" / "velto");
    auto documento = tabro::ProyectoVtbr::cargar(*puente);
    ASSERT_TRUE(documento);
    ASSERT_TRUE(documento->tabla);
    EXPECT_EQ(documento->nombre, "ventas.xlsx");
    EXPECT_EQ(documento->ruta_datos_origen, (raiz / "ventas.xlsx").string());
    // The program runs as a separate process and may write after the job has ended, so its file is
    // waited for.
    const auto argumentos = velto::prueba::esperar_archivo(marca);
    ASSERT_TRUE(argumentos);
    // The first line is the program's path, then one line in brackets for an argument: the
    // bridge's path is the only one passed.
    EXPECT_EQ(velto::prueba::lineas(*argumentos),
              (std::vector<std::string>{(raiz / "programas" / "velto_tabro").string(), "[" + puente->string() + "]"}));

    // A program that is not there: the document is written, the launcher's message shown.
    a.enviar_tabla_a_modulo("velto_dossa", "Dossa");
    esperar_trabajo(a);
    EXPECT_TRUE(a.estado.starts_with("No se pudo abrir módulo: ")) << a.estado;
    // Both failures share the first prefix; this check tells a launch that failed from a document
    // that could not be prepared.
    EXPECT_FALSE(a.estado.starts_with("No se pudo abrir módulo: Error preparando")) << a.estado;

    // A private folder that cannot be made: nothing is started.
    fs::remove_all(raiz / "cache" / "velto");
    // An ordinary file takes the folder's name, so the folder cannot be created. The real folder
    // has to be removed first.
    escribir("cache/velto", "no es carpeta");
    // Clears the trace of the first launch, so the file can exist afterwards only if the program
    // was started again.
    fs::remove(marca);
    a.enviar_tabla_a_modulo("velto_tabro", "Velto Tabro");
    esperar_trabajo(a);
    EXPECT_TRUE(a.estado.starts_with("No se pudo abrir módulo: Error preparando sesión puente: ")) << a.estado;
    // Absence cannot be waited for, so a program started by mistake gets 200 ms to leave its file
    // before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(marca));
}

}  // namespace
}  // namespace ferzo_ui::prueba
