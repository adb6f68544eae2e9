// Start-up, opening documents on the background job, installing results and the new
// blank document.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "entorno_prueba.hpp"
#include "tabro_core/archivo.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_servicios/trabajo.hpp"

namespace tabro_ui::prueba {
namespace {

using tabro::TablaDatos;
using namespace std::string_literals;

// The start-up status. Several tests compare against it to show that an operation has left the
// status alone.
constexpr const char* kListo = "Listo. Abre un CSV/Excel, un proyecto .vtbr o crea una tabla en blanco.";

// Adds nothing to EntornoHoja; it only gives these tests their own suite name.
class Documentos : public EntornoHoja {};

TEST_F(Documentos, SinArgumentosNoHayTrabajoNiTabla) {
    AppHoja& a = crear();
    EXPECT_EQ(a.mensaje_estado, kListo);
    EXPECT_FALSE(a.trabajo);
    EXPECT_FALSE(a.tabla_activa);
    EXPECT_TRUE(a.estado_splash.activo);
    // No frame has been drawn yet, so the theme is still pending while the fields of the
    // new-document form already hold their defaults.
    EXPECT_FALSE(a.marco.tema_aplicado);
    EXPECT_EQ(a.nuevo_documento.nuevo_nombre_tabla, "Nueva_tabla");
    EXPECT_EQ(a.nuevo_documento.nuevo_encabezados, "SKU, Descripcion, Cantidad, Precio, Total");
    EXPECT_EQ(a.nuevo_documento.nuevo_simbolo_moneda, "$");
}

TEST_F(Documentos, ConfiguracionDanadaAvisaYSeApartaAntesDeGuardar) {
    // The file must exist before crear(), which reads the preferences. It names a language and
    // then breaks off, so the test can tell whether anything from a half-readable file is used:
    // the language must stay Spanish.
    escribir_archivo(ruta_config(), "{\"idioma\": \"Ingles\", roto");
    AppHoja& a = crear();
    // Only the start and the end of the warning are compared; the parser's own explanation stands
    // between them and may vary.
    EXPECT_TRUE(a.mensaje_estado.starts_with("Aviso al cargar preferencias (Error al procesar JSON: "))
        << a.mensaje_estado;
    EXPECT_TRUE(a.mensaje_estado.ends_with("); se usan valores por defecto."));
    EXPECT_FALSE(velto::idioma_global_ingles());
    EXPECT_EQ(*a.config, velto::ConfigUsuario::por_defecto());
    // Loading must not touch the damaged file. It is set aside by the first save, not by the
    // start-up.
    EXPECT_EQ(leer_archivo(ruta_config()), "{\"idioma\": \"Ingles\", roto");

    // The first save keeps the unreadable file aside instead of losing it.
    a.guardar_configuracion();
    // The file set aside has a variable suffix, so it is found by its prefix. Its bytes must equal
    // the damaged original, and the usual path must then hold a file that loads.
    bool apartado = false;
    for (const auto& e : fs::directory_iterator(ruta_config().parent_path())) {
        if (e.path().filename().string().starts_with("config.json.danado-")) {
            apartado = leer_archivo(e.path()) == "{\"idioma\": \"Ingles\", roto";
        }
    }
    EXPECT_TRUE(apartado);
    EXPECT_TRUE(velto::ConfigUsuario::cargar(ruta_config()).has_value());
}

TEST_F(Documentos, ConfiguracionEnInglesCambiaElIdiomaPeroNoElEstado) {
    velto::ConfigUsuario c;
    c.idioma = velto::Idioma::Ingles;
    // Saved before the program is created so that it starts in English. The start-up status is not
    // translated.
    ASSERT_TRUE(c.guardar(ruta_config()));
    AppHoja& a = crear();
    EXPECT_TRUE(velto::idioma_global_ingles());
    EXPECT_EQ(a.mensaje_estado, kListo);
}

TEST_F(Documentos, CambiarIdioma) {
    AppHoja& a = crear();
    // Choosing the language already in use does nothing: the status stays and no preferences file
    // is written. A real change is saved at once and announced in the language just chosen.
    a.cambiar_idioma(velto::Idioma::Espanol);
    EXPECT_EQ(a.mensaje_estado, kListo);
    EXPECT_FALSE(fs::exists(ruta_config()));
    a.cambiar_idioma(velto::Idioma::Ingles);
    EXPECT_EQ(a.mensaje_estado, "Interface language switched to English.");
    EXPECT_TRUE(velto::idioma_global_ingles());
    EXPECT_EQ(velto::ConfigUsuario::cargar(ruta_config())->idioma, velto::Idioma::Ingles);
    a.cambiar_idioma(velto::Idioma::Espanol);
    EXPECT_EQ(a.mensaje_estado, "Idioma de interfaz cambiado a Español.");
}

TEST_F(Documentos, RutaInicialCargaElCsvEnSegundoPlano) {
    const fs::path ventas = fs::path(VELTO_TEST_DATA) / "ventas.csv";
    AppHoja& a = crear(ventas);
    // These checks come before esperar_trabajo on purpose. While the file loads, its title and
    // message live in trabajo->estado, and the main status still shows the start-up text.
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Abriendo 'ventas.csv'");
    EXPECT_EQ(a.trabajo->estado.mensaje, "Leyendo archivo CSV / TSV en segundo plano...");
    EXPECT_TRUE(a.trabajo->estado.activo);
    EXPECT_FALSE(a.trabajo->estado.progreso);
    EXPECT_EQ(a.mensaje_estado, kListo);
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Cargado 'ventas.csv' (3 filas, 3 columnas).");
    ASSERT_TRUE(a.tabla_activa);
    EXPECT_EQ(a.tabla_activa->encabezados, (std::vector<std::string>{"Producto", "Cantidad", "Precio"}));
    EXPECT_EQ(a.documento.ruta_datos_origen, ventas.string());
    EXPECT_FALSE(a.documento.cambios_sin_guardar);
    // Installing a table only marks the visible rows as stale; actualizar_vistas_derivadas then
    // builds the list, which without a filter holds the three rows in order.
    EXPECT_TRUE(a.filas_visibles_sucias);
    a.actualizar_vistas_derivadas();
    EXPECT_EQ(a.filas_visibles, (std::vector<std::size_t>{0, 1, 2}));
    // The recent list is checked in memory and in the file on disk, since opening a document must
    // save it without a separate call. The newest entry goes first.
    ASSERT_FALSE(a.config->archivos_recientes.empty());
    EXPECT_EQ(a.config->archivos_recientes.front(), ventas.string());
    EXPECT_EQ(velto::ConfigUsuario::cargar(ruta_config())->archivos_recientes.front(), ventas.string());
}

// The bytes are kept in a std::string and not a const char* because the UTF-16 files contain
// zeros.
struct CasoCodificacion {
    const char* nombre;
    std::string bytes;
    std::vector<std::string> encabezados;
    std::string primera_celda;
};

TEST_F(Documentos, CodificacionesDeTexto) {
    // The s suffix keeps the embedded zeros, which would otherwise end the string early. Some
    // literals are split because a hex escape takes all the hex digits that follow: without the
    // split after \xf1, the "a" of "al" would become part of it. The cases also mix semicolons and
    // commas, so the separator has to be detected as well.
    const CasoCodificacion casos[] = {
        {"cp1252.csv", "A\xf1o;Se\xf1" "al\nEspa\xf1" "a;2024\n"s, {"Año", "Señal"}, "España"},
        {"utf16le.csv", "\xff\xfe" "A\0;\0\xf1\0\n\0x\0;\0y\0\n\0"s, {"A", "ñ"}, "x"},
        {"utf16be.csv", "\xfe\xff\0A\0,\0\xf1\0\n\0x\0,\0y\0\n"s, {"A", "ñ"}, "x"},
        {"bom.csv", "\xef\xbb\xbfNombre,Valor\nx,1\n", {"Nombre", "Valor"}, "x"},
    };
    AppHoja& a = crear();
    for (const CasoCodificacion& c : casos) {
        SCOPED_TRACE(c.nombre);
        const fs::path ruta = raiz / c.nombre;
        escribir_archivo(ruta, c.bytes);
        a.abrir_archivo(ruta);
        esperar_trabajo(a);
        ASSERT_TRUE(a.tabla_activa) << a.mensaje_estado;
        EXPECT_EQ(a.tabla_activa->encabezados, c.encabezados);
        EXPECT_EQ(a.tabla_activa->celda(0, 0).a_texto(), c.primera_celda);
    }
}

TEST_F(Documentos, RecientesConRutaAbsoluta) {
    const fs::path antes = fs::current_path();
    // The working directory belongs to the whole process and the worker opens the relative name
    // against it, so it is restored only after the job has ended. The document keeps the path as
    // it was given; the recent list stores it absolute, so it still works from another directory.
    fs::current_path(fs::path(VELTO_TEST_DATA));
    AppHoja& a = crear(fs::path("ventas.csv"));
    esperar_trabajo(a);
    fs::current_path(antes);
    EXPECT_EQ(a.documento.ruta_datos_origen, "ventas.csv");
    EXPECT_EQ(a.config->archivos_recientes.front(), (fs::path(VELTO_TEST_DATA) / "ventas.csv").string());
}

TEST_F(Documentos, RutaInicialQueNoEsUnicode) {
    // The byte 0xFF is not valid UTF-8, yet the file must open by its real name. Texts use
    // substitutes: 'datos.csv' in the job's title, 'Sin nombre' in the status, and U+FFFD in place
    // of the byte in the stored path.
    const fs::path ruta = raiz / "ventas_\xff.csv";
    escribir_archivo(ruta, "a,b\n1,2\n");
    AppHoja& a = crear(ruta);
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Abriendo 'datos.csv'");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Cargado 'Sin nombre' (1 filas, 2 columnas).");
    EXPECT_EQ(a.documento.ruta_datos_origen, (raiz / "ventas_\uFFFD.csv").string());
}

TEST_F(Documentos, SegundaAperturaMientrasCargaSeIgnora) {
    AppHoja& a = crear();
    const fs::path otro = raiz / "otro.csv";
    escribir_archivo(otro, "x\n1\n");
    // Loading occupies the single job slot. Another file, a project and the open dialog are then
    // tried, and each must be ignored: no dialog request, no new title, no change in the status.
    a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "ventas.csv");
    const std::string estado = a.mensaje_estado;
    a.abrir_archivo(otro);
    a.abrir_proyecto_vtbr(raiz / "p.vtbr");
    a.ejecutar_accion_documento({AccionDocumento::AbrirDialogo{}});
    EXPECT_TRUE(dialogos->peticiones.empty());
    EXPECT_EQ(a.trabajo->estado.titulo, "Abriendo 'ventas.csv'");
    EXPECT_EQ(a.mensaje_estado, estado);
    esperar_trabajo(a);
    EXPECT_EQ(a.tabla_activa->nombre_archivo, "ventas.csv");
}

// None of these files exists. The title and message are chosen from the name alone when the job
// starts, so they can be checked without contents. Extensions match in either case, and an unknown
// or absent one goes to the CSV reader.
TEST_F(Documentos, TrabajoPorExtension) {
    struct Caso {
        const char* nombre;
        const char* mensaje;
    } casos[] = {
        {"DATOS.CSV", "Leyendo archivo CSV / TSV en segundo plano..."},
        {"libro.XLSX", "Leyendo estructura del libro Excel..."},
        {"hoja.ods", "Leyendo estructura del libro Excel..."},
        {"PROYECTO.VTBR", "Leyendo proyecto .vtbr y tablas enlazadas..."},
        {"notas.txt", "Leyendo archivo CSV / TSV en segundo plano..."},
        {"sin_extension", "Leyendo archivo CSV / TSV en segundo plano..."},
    };
    AppHoja& a = crear();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        a.abrir_archivo(raiz / c.nombre);
        ASSERT_TRUE(a.trabajo);
        EXPECT_EQ(a.trabajo->estado.mensaje, c.mensaje);
        EXPECT_EQ(a.trabajo->estado.titulo, std::string("Abriendo '") + c.nombre + "'");
        // The failed job has to finish before the next name is tried, because an opening requested
        // while a job is held is ignored.
        esperar_trabajo(a);
    }
}

TEST_F(Documentos, ErroresDeCargaSoloCambianElEstado) {
    AppHoja& a = crear();
    a.crear_documento_en_blanco();
    // A copy of the blank table, compared after each failure: a load that fails may change the
    // status and nothing else.
    const TablaDatos antes = *a.tabla_activa;
    escribir_archivo(raiz / "roto.xlsx", "esto no es un libro");
    escribir_archivo(raiz / "v2.vtbr", R"({"version": 2})");
    // The explicit length of 8 keeps the zero bytes. This file has a CSV extension and ZIP
    // content, and the next has no extension and binary content, so both reach the text reader,
    // which must recognise them by their bytes.
    escribir_archivo(raiz / "excel.csv", std::string("PK\x03\x04\x14\0\x06\0", 8));
    escribir_archivo(raiz / "programa", std::string("\x7F" "ELF\x02\x01\x01\0", 8));
    struct Caso {
        fs::path ruta;
        const char* inicio;
    } casos[] = {
        {raiz / "no_existe.csv", "Error al leer el archivo: Error de entrada/salida: "},
        {raiz / "roto.xlsx", "Error al leer libro Excel: Error al procesar archivo Excel: "},
        {raiz / "no_existe.vtbr", "Error al abrir proyecto .vtbr: Error de entrada/salida: "},
        {raiz / "no_existe.xlsx", "Error al leer libro Excel: "},
        {raiz / "v2.vtbr",
         "Error al abrir proyecto .vtbr: Versión de formato incompatible: se encontró v2 y la máxima soportada es v1"},
        {raiz / "excel.csv",
         "Error al leer el archivo: Error al procesar CSV: 'excel.csv' no es texto delimitado, parece un archivo ZIP"},
        {raiz / "programa",
         "Error al leer el archivo: Error al procesar CSV: 'programa' no es texto delimitado, parece un archivo "
         "binario (tiene bytes nulos)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ruta.string());
        a.abrir_archivo(c.ruta);
        esperar_trabajo(a);
        // Only the beginning is compared, since the rest may carry text from the system or from a
        // library.
        EXPECT_TRUE(a.mensaje_estado.starts_with(c.inicio)) << a.mensaje_estado;
        // A missing file is named, so the user knows which one of a recent list it was.
        if (!fs::exists(c.ruta)) {
            EXPECT_NE(a.mensaje_estado.find(c.ruta.string()), std::string::npos) << a.mensaje_estado;
        }
        EXPECT_EQ(*a.tabla_activa, antes);
    }
}

// Opening a file in place of a large table frees that table and its undo history on
// workers handed to the process; a small one is freed at once.
TEST_F(Documentos, TablaGrandeReemplazadaSeLiberaEnOtroHilo) {
    // A number of rows and whether a table of that size is expected to be freed on another thread.
    // The two sizes lie far apart, so the test does not pin the exact threshold.
    struct Caso {
        std::size_t filas;
        bool en_otro_hilo;
    };
    for (const Caso c : {Caso{10, false}, Caso{200000, true}}) {
        SCOPED_TRACE(c.filas);
        AppHoja& a = crear();
        a.tabla_activa =
            TablaDatos::con_filas_vacias("grande.csv", {"a", "b"}, c.filas, tabro::TipoColumna::Automatico, "$");
        // Gives the history an entry to free along with the table; the write after it makes the
        // table differ from the state just recorded.
        a.documento.historial.registrar(*a.tabla_activa);
        a.tabla_activa->filas.mut(0)[0] = tabro::ValorCelda::numero(1);
        // The list of workers is shared by the whole process. Emptying it just before opening
        // makes the count below come from this replacement and not from an earlier case or test.
        velto::detener_trabajos_del_proceso();
        a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "ventas.csv");
        esperar_trabajo(a);
        ASSERT_TRUE(a.tabla_activa);
        EXPECT_EQ(a.tabla_activa->nombre_archivo, "ventas.csv");
        EXPECT_TRUE(a.documento.historial.pila_deshacer.empty());
        // The table and its history go to two workers; handing over the second lets go of
        // the first when it has already finished, so one or both are still listed.
        const std::size_t pendientes = velto::trabajos_del_proceso_pendientes();
        if (c.en_otro_hilo) {
            EXPECT_GE(pendientes, 1u);
            EXPECT_LE(pendientes, 2u);
        } else {
            EXPECT_EQ(pendientes, 0u);
        }
        // Empties the list again so that no worker from this case is left for the next one.
        velto::detener_trabajos_del_proceso();
    }
}

TEST_F(Documentos, ProgresoSeRecorta_YUnTrabajoSinResultadoTermina) {
    AppHoja& a = crear();
    // The test keeps the sending end itself, in place of a real worker, so it decides exactly
    // which messages arrive and when the channel closes.
    auto [emisor, receptor] = velto::crear_canal<MensajeTrabajoHoja>();
    a.trabajo = TrabajoHoja{std::move(receptor), velto::EstadoCarga{"t", "m", std::nullopt, {}, true}, {}};
    emisor.enviar(Progreso{"Paso uno", 1.7f});
    emisor.enviar(Progreso{"Paso dos", std::nullopt});
    emisor.enviar(Progreso{"Paso tres", -2.0f});
    // A single call takes all three waiting messages and the last one wins: -2.0 is held at 0.0.
    // It returns false because none of them ends the job.
    EXPECT_FALSE(a.recibir_mensajes_trabajo());
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.mensaje, "Paso tres");
    EXPECT_EQ(a.trabajo->estado.progreso, 0.0f);
    // An empty channel that is still open means the worker has not finished, so the job must stay.
    EXPECT_FALSE(a.recibir_mensajes_trabajo());
    EXPECT_TRUE(a.trabajo);

    // A worker that ended without its result: the status says the job failed.
    emisor.cerrar();
    EXPECT_TRUE(a.atender_trabajo());
    EXPECT_FALSE(a.trabajo);
    EXPECT_EQ(a.mensaje_estado, "La operación en segundo plano terminó sin resultado.");
    // The slot is free for the next job.
    a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "ventas.csv");
    EXPECT_TRUE(a.trabajo);
    esperar_trabajo(a);
}

TEST_F(Documentos, OtraHojaDelMismoLibroConservaLasTablasEnlazadas) {
    AppHoja& a = crear();
    a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "ventas.csv");
    esperar_trabajo(a);
    const fs::path libro = raiz / "ventas.xlsx";
    // The workbook is made by exporting the CSV, so its only sheet carries the table's name,
    // 'ventas'. The ASSERT on the status stops the test here if there is no book to open.
    a.exportar_excel(libro);
    esperar_trabajo(a);
    ASSERT_EQ(a.mensaje_estado, "Archivo Excel (.xlsx) exportado.");

    a.abrir_archivo(libro);
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Abriendo 'ventas.xlsx'");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Cargado 'ventas.xlsx' [ventas] (3 filas, 3 columnas).");
    EXPECT_EQ(a.documento.ruta_libro_excel, libro);
    EXPECT_EQ(a.documento.hojas_excel, (std::vector<std::string>{"ventas"}));
    EXPECT_EQ(a.documento.hoja_excel_actual, "ventas");

    // A linked table is added by hand to tell two operations apart: changing sheet within the same
    // book keeps it, while opening another file, further down, drops it.
    a.cruces.tablas_enlazadas.push_back({"precios", std::nullopt, *a.tabla_activa});
    a.cambiar_hoja_excel("ventas");
    esperar_trabajo(a);
    EXPECT_EQ(a.cruces.tablas_enlazadas.size(), 1u);
    EXPECT_EQ(a.documento.ruta_libro_excel, libro);

    // A sheet that is not in the book fails inside the job and has its own message, different from
    // that of a book that does not open.
    a.cambiar_hoja_excel("no_existe");
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al cargar hoja Excel: ")) << a.mensaje_estado;

    a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "ventas.csv");
    esperar_trabajo(a);
    EXPECT_TRUE(a.cruces.tablas_enlazadas.empty());
    EXPECT_FALSE(a.documento.ruta_libro_excel);
    // The CSV has replaced the book, so there is no longer a path to read a sheet from and the
    // request must not start a job.
    a.cambiar_hoja_excel("ventas");
    EXPECT_FALSE(a.trabajo);
}

// The first five fields are what the form holds; the rest is the document expected from them.
struct CasoNuevo {
    std::uint32_t columnas;
    std::uint32_t filas;
    EstiloEncabezadosNuevo estilo;
    std::string lista;
    std::string nombre;
    std::vector<std::string> encabezados;  // empty: only the count is checked
    std::size_t columnas_esperadas;
    std::size_t filas_esperadas;
    std::string nombre_esperado;
};

TEST_F(Documentos, DocumentoEnBlanco) {
    // Counts are held between 1 and 100 columns and 1 and 10000 rows. The name is trimmed, a blank
    // one becomes Nueva_tabla, and .csv is added only when there is no extension. In a custom list
    // blank items are skipped, so "Id, ,Nombre" gives two names and the columns left over are
    // numbered by position, from Columna 3; names beyond the column count are dropped.
    const CasoNuevo casos[] = {
        {0, 0, EstiloEncabezadosNuevo::Numerados, "", "  ", {"Columna 1"}, 1, 1, "Nueva_tabla.csv"},
        {150, 20000, EstiloEncabezadosNuevo::Numerados, "", "x", {}, 100, 10000, "x.csv"},
        {3, 2, EstiloEncabezadosNuevo::Numerados, "", " ventas.txt ", {"Columna 1", "Columna 2", "Columna 3"}, 3, 2,
         "ventas.txt"},
        {4, 1, EstiloEncabezadosNuevo::Personalizados, "Id, ,Nombre", "t",
         {"Id", "Nombre", "Columna 3", "Columna 4"}, 4, 1, "t.csv"},
        {2, 1, EstiloEncabezadosNuevo::Personalizados, "a,b,c", "t", {"a", "b"}, 2, 1, "t.csv"},
    };
    AppHoja& a = crear();
    for (const CasoNuevo& c : casos) {
        SCOPED_TRACE(c.nombre);
        a.nuevo_documento.nuevo_num_columnas = c.columnas;
        a.nuevo_documento.nuevo_num_filas = c.filas;
        a.nuevo_documento.nuevo_estilo_encabezados = c.estilo;
        a.nuevo_documento.nuevo_encabezados = c.lista;
        a.nuevo_documento.nuevo_nombre_tabla = c.nombre;
        a.crear_documento_en_blanco();
        ASSERT_TRUE(a.tabla_activa);
        EXPECT_EQ(a.tabla_activa->columnas(), c.columnas_esperadas);
        EXPECT_EQ(a.tabla_activa->filas.size(), c.filas_esperadas);
        if (!c.encabezados.empty()) {
            EXPECT_EQ(a.tabla_activa->encabezados, c.encabezados);
        }
        EXPECT_EQ(a.tabla_activa->nombre_archivo, c.nombre_esperado);
        EXPECT_EQ(a.mensaje_estado, "Documento en blanco creado (" + std::to_string(c.filas_esperadas) + " filas, " +
                                        std::to_string(c.columnas_esperadas) + " columnas).");
    }
}

TEST_F(Documentos, EncabezadosEnLetras) {
    // Letters count as in a spreadsheet, without a zero digit: 26 single letters, then 26 * 26 =
    // 676 pairs, so the pairs end at index 25 + 676 = 701 and AAA is 702. Asking for 703 headers
    // makes that index exist.
    const auto e = encabezados_documento_nuevo(EstiloEncabezadosNuevo::Letras, 703, "");
    EXPECT_EQ(e[0], "A");
    EXPECT_EQ(e[25], "Z");
    EXPECT_EQ(e[26], "AA");
    EXPECT_EQ(e[27], "AB");
    EXPECT_EQ(e[701], "ZZ");
    EXPECT_EQ(e[702], "AAA");
}

TEST_F(Documentos, DocumentoEnBlancoReiniciaLaSesion) {
    AppHoja& a = crear();
    a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "ventas.csv");
    esperar_trabajo(a);
    // From here to the creation, state that belongs to the old document is moved away from its
    // default, so that a field the reset forgets shows up in the checks. New session state tied to
    // a document should be added to both halves.
    a.documento.ruta_proyecto = raiz / "p.vtbr";
    a.filtro_texto = "x";
    a.documento.cambios_sin_guardar = true;
    a.metricas_personalizadas.push_back({"m", "=1"});
    a.cruces.tablas_enlazadas.push_back({"t", std::nullopt, *a.tabla_activa});
    a.analisis_config.mostrar_kpis = false;
    a.pestana_activa = tabro::PestanaActiva::Automatizacion;
    a.documento.historial.registrar(*a.tabla_activa);
    a.nuevo_documento.nuevo_tipo_columna = tabro::TipoColumna::Moneda;
    // A symbol made only of spaces counts as none, and the table falls back to "$".
    a.nuevo_documento.nuevo_simbolo_moneda = "  ";
    a.crear_documento_en_blanco();
    EXPECT_FALSE(a.documento.ruta_proyecto);
    EXPECT_FALSE(a.documento.ruta_datos_origen);
    EXPECT_TRUE(a.filtro_texto.empty());
    EXPECT_FALSE(a.documento.cambios_sin_guardar);
    EXPECT_TRUE(a.metricas_personalizadas.empty());
    EXPECT_TRUE(a.cruces.tablas_enlazadas.empty());
    EXPECT_TRUE(a.analisis_config.mostrar_kpis);
    EXPECT_EQ(a.pestana_activa, tabro::PestanaActiva::DatosYLimpieza);
    EXPECT_TRUE(a.documento.historial.pila_deshacer.empty());
    // The new document starts with its first cell selected, and the three forms of the selection
    // (column, cell and set) must agree.
    EXPECT_EQ(a.seleccion.columna_seleccionada, 0u);
    EXPECT_EQ(a.seleccion.celda_seleccionada, (Celda{0, 0}));
    EXPECT_EQ(a.seleccion.seleccion_multiple, (std::set<Celda>{{0, 0}}));
    // Each derived view was computed from the old table, if at all, so each one has to be marked
    // for recomputing.
    EXPECT_TRUE(a.cruces.cruce_desactualizado && a.filas_visibles_sucias && a.perfil_sucio && a.grafica_sucia &&
                a.resumen_sucio && a.metricas_sucias);
    EXPECT_EQ(a.tabla_activa->simbolo_moneda, "$");
    // The test sets no column count, so the six columns are the form's default; the chosen type
    // applies to each of them.
    EXPECT_EQ(a.tabla_activa->tipos_columnas, std::vector<tabro::TipoColumna>(6, tabro::TipoColumna::Moneda));
}

TEST_F(Documentos, AccionesYCambiosSinGuardar) {
    AppHoja& a = crear();
    // With nothing unsaved, solicitar_accion_documento runs the action at once. The modal flag is
    // lowered by hand so that the next check can tell whether it was raised again.
    a.solicitar_accion_documento({AccionDocumento::NuevoDocumento{}});
    EXPECT_TRUE(a.nuevo_documento.modal_nuevo_documento);
    a.nuevo_documento.modal_nuevo_documento = false;

    a.documento.cambios_sin_guardar = true;
    // With unsaved edits the action waits for an answer instead of running. There is one pending
    // place, and a second request replaces the first: the file path remains, not the new document.
    a.solicitar_accion_documento({AccionDocumento::NuevoDocumento{}});
    a.solicitar_accion_documento({AccionDocumento::AbrirRuta{raiz / "x.csv"}});
    EXPECT_FALSE(a.nuevo_documento.modal_nuevo_documento);
    ASSERT_TRUE(a.documento.accion_pendiente);
    EXPECT_EQ(*a.documento.accion_pendiente, (AccionDocumento{AccionDocumento::AbrirRuta{raiz / "x.csv"}}));
    // Cancelling forgets the action but keeps the unsaved mark, so the next request asks again.
    a.cancelar_accion_pendiente();
    EXPECT_FALSE(a.documento.accion_pendiente);
    EXPECT_TRUE(a.documento.cambios_sin_guardar);

    a.solicitar_accion_documento({AccionDocumento::AbrirDialogo{}});
    a.descartar_y_continuar();
    // The edits are dropped once the chosen file replaces them.
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].tipo, velto::TipoDialogo::Abrir);
    ASSERT_EQ(dialogos->peticiones[0].filtros.size(), 4u);
    EXPECT_EQ(dialogos->peticiones[0].filtros[0].nombre, "Datos y Proyectos");
    EXPECT_EQ(dialogos->peticiones[0].filtros[3].extensiones, std::vector<std::string>{"vtbr"});
    // The dialog has only been requested so far. The answer is queued and atender_dialogos
    // delivers it, which starts the loading job; the unsaved mark falls when that job's table is
    // installed.
    dialogos->respuestas.push_back(fs::path(VELTO_TEST_DATA) / "ventas.csv");
    a.atender_dialogos();
    ASSERT_TRUE(a.trabajo);
    esperar_trabajo(a);
    EXPECT_TRUE(a.tabla_activa);
    EXPECT_FALSE(a.documento.cambios_sin_guardar);

    // A cancelled dialog does nothing.
    a.ejecutar_accion_documento({AccionDocumento::AbrirProyectoDialogo{}});
    EXPECT_EQ(dialogos->peticiones.back().filtros.size(), 1u);
    // No answer has been queued for this dialog, so it ends as cancelled and no job starts.
    a.atender_dialogos();
    EXPECT_FALSE(a.trabajo);

    a.documento.cambios_sin_guardar = true;
    // False tells the caller not to close yet; the close itself becomes the pending action.
    EXPECT_FALSE(a.atender_cierre());
    EXPECT_EQ(*a.documento.accion_pendiente, (AccionDocumento{AccionDocumento::CerrarVentana{}}));
    a.descartar_y_continuar();
    // Discarding records the confirmation and asks for the window to close. The edits are then
    // marked as unsaved again to show that a confirmed close no longer asks.
    EXPECT_TRUE(a.documento.cierre_confirmado);
    EXPECT_TRUE(a.cerrar_ventana_pedido);
    a.documento.cambios_sin_guardar = true;
    EXPECT_TRUE(a.atender_cierre());
}

// "Descartar cambios" followed by something that replaces nothing (a file that does not
// open, a cancelled file dialog, a new document not created, an open refused while a job
// runs) leaves the edited table on screen with its unsaved mark, and closing still asks;
// only a document that is installed drops the edits.
TEST_F(Documentos, DescartarYNoAbrirNadaConservaLaTablaEditadaYSuMarca) {
    const std::string libro = leer_archivo(fs::path(VELTO_TEST_DATA) / "cobros.xlsx");
    // A ZIP keeps its directory at the end, so half a workbook still begins like a real one but
    // cannot be opened. The project is cut in the middle of its JSON, and the folder has a CSV
    // name so that it reaches the text reader.
    escribir_archivo(raiz / "roto.xlsx", std::string_view(libro).substr(0, libro.size() / 2));
    escribir_archivo(raiz / "roto.vtbr", "{\"version\": 1, \"tabla\": {\"encabezados\": [");
    fs::create_directories(raiz / "carpeta.csv");
    // An action that ends without replacing the document, together with the user's later steps and
    // the start of the status it leaves.
    struct Caso {
        const char* nombre;
        AccionDocumento accion;
        std::function<void(AppHoja&)> despues;  // what the user does once the action ran
        std::string estado;                     // the status it leaves, "" when unchanged
    };
    const auto sin_nada = [](AppHoja&) {};
    const Caso casos[] = {
        {"libro truncado", {AccionDocumento::AbrirRuta{raiz / "roto.xlsx"}}, sin_nada, "Error al leer libro Excel: "},
        {"proyecto truncado", {AccionDocumento::AbrirRuta{raiz / "roto.vtbr"}}, sin_nada,
         "Error al abrir proyecto .vtbr: "},
        {"archivo que no existe", {AccionDocumento::AbrirRuta{raiz / "no_existe.csv"}}, sin_nada,
         "Error al leer el archivo: "},
        {"carpeta en lugar de archivo", {AccionDocumento::AbrirRuta{raiz / "carpeta.csv"}}, sin_nada,
         "Error al leer el archivo: "},
        {"diálogo de abrir cancelado", {AccionDocumento::AbrirDialogo{}},
         [&](AppHoja& a) {
             // An empty optional is the answer of a dialog closed without choosing a file.
             dialogos->respuestas.push_back(std::nullopt);
             a.atender_dialogos();
         },
         ""},
        {"diálogo de abrir con un libro truncado", {AccionDocumento::AbrirDialogo{}},
         [&](AppHoja& a) {
             dialogos->respuestas.push_back(raiz / "roto.xlsx");
             a.atender_dialogos();
         },
         "Error al leer libro Excel: "},
        {"proyecto truncado desde su diálogo", {AccionDocumento::AbrirProyectoDialogo{}},
         [&](AppHoja& a) {
             dialogos->respuestas.push_back(raiz / "roto.vtbr");
             a.atender_dialogos();
         },
         "Error al abrir proyecto .vtbr: "},
        {"documento nuevo no creado", {AccionDocumento::NuevoDocumento{}},
         [](AppHoja& a) {
             EXPECT_TRUE(a.nuevo_documento.modal_nuevo_documento);
             a.nuevo_documento.modal_nuevo_documento = false;
         },
         ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AppHoja& a = crear();
        a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "ventas.csv");
        esperar_trabajo(a);
        // The edit goes through the formula bar so that the program itself raises the unsaved
        // mark. The cell has to be selected first, as the bar writes to the selection.
        a.seleccionar_celda(0, 0, false, false);
        a.barra_fx.texto_barra_fx = "editado";
        a.aplicar_barra_fx();
        ASSERT_TRUE(a.documento.cambios_sin_guardar);
        const TablaDatos editada = *a.tabla_activa;
        // A known text in the status lets the cases that must leave it alone be told from those
        // that report an error.
        a.mensaje_estado = "antes";

        a.solicitar_accion_documento(c.accion);
        ASSERT_TRUE(a.documento.accion_pendiente);
        // The order is the user's: discard, then answer the dialog or dismiss the form, then let
        // any job finish. The wait is also made in the cases that start no job.
        a.descartar_y_continuar();
        c.despues(a);
        esperar_trabajo(a);

        EXPECT_TRUE(a.documento.cambios_sin_guardar);
        ASSERT_TRUE(a.tabla_activa);
        EXPECT_EQ(*a.tabla_activa, editada);
        EXPECT_EQ(a.tabla_activa->celda(0, 0).a_texto(), "editado");
        if (c.estado.empty()) {
            EXPECT_EQ(a.mensaje_estado, "antes");
        } else {
            EXPECT_TRUE(a.mensaje_estado.starts_with(c.estado)) << a.mensaje_estado;
        }
        // False means that the program still asks before closing: the earlier "discard" was for
        // the action that failed and must not count as permission to lose the edits later.
        EXPECT_FALSE(a.atender_cierre()) << "el cierre no pregunta";
        EXPECT_EQ(a.documento.accion_pendiente, (AccionDocumento{AccionDocumento::CerrarVentana{}}));
        // Destroys the program so that the next case begins with a new one. The reference a is no
        // longer valid after this.
        app.reset();
    }
}

// While a job runs, a discarded question's action is refused like any other: the edits stay.
TEST_F(Documentos, DescartarMientrasCorreUnTrabajoConservaLaMarca) {
    AppHoja& a = crear();
    a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "ventas.csv");
    esperar_trabajo(a);
    a.documento.cambios_sin_guardar = true;
    // The question is raised first and the job started afterwards with a direct call to
    // abrir_archivo, which does not ask. That leaves a pending action and a running job at the
    // same time.
    a.solicitar_accion_documento({AccionDocumento::AbrirRuta{fs::path(VELTO_TEST_DATA) / "ventas.csv"}});
    a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "ventas.csv");
    ASSERT_TRUE(a.trabajo);
    a.descartar_y_continuar();
    // The refused action is forgotten, not kept for later. The mark is checked before the wait,
    // because the running job would clear it on installing its own table.
    EXPECT_FALSE(a.documento.accion_pendiente);
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
    esperar_trabajo(a);
}

TEST_F(Documentos, VistasDerivadas) {
    AppHoja& a = crear();
    a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "ventas.csv");
    esperar_trabajo(a);
    // No view has to be marked here: the load has just left the visible rows stale, so the first
    // refresh already applies the filter.
    a.filtro_texto = "o";
    a.actualizar_vistas_derivadas();
    // Without a selected column the filter looks at every column.
    EXPECT_EQ(a.filas_visibles, (std::vector<std::size_t>{0, 2}));
    // "Solo en:" on: only the selected column.
    a.seleccion.columna_seleccionada = 1;
    a.solo_columna_activa = true;
    // The fields are written directly, so the views that depend on them are marked by hand;
    // without this the refresh would keep the earlier results.
    a.filas_visibles_sucias = a.perfil_sucio = a.grafica_sucia = true;
    a.actualizar_vistas_derivadas();
    // No quantity contains an "o", so no row is visible, yet the chart still counts 3 points: the
    // series comes from the whole table and not from the filtered rows. Its first point pairs x =
    // 1 with the first quantity, 2.
    EXPECT_TRUE(a.filas_visibles.empty());
    ASSERT_TRUE(a.perfil_columna);
    EXPECT_EQ(a.perfil_columna->nombre, "Cantidad");
    EXPECT_EQ(a.puntos_totales, 3u);
    EXPECT_EQ(a.puntos_grafica.front(), (std::pair<double, double>{1.0, 2.0}));

    // Cells are row and column, so these are the first two quantities: 2 + 5 = 7. The metric adds
    // the third, 1, and gives 8.
    a.seleccion.seleccion_multiple = {{0, 1}, {1, 1}};
    // The second formula is invalid on purpose: it must produce an error result in its own place
    // without affecting the first, so results and metrics keep the same order and count.
    a.metricas_personalizadas = {{"total", "=SUMA([Cantidad])"}, {"malo", "=NOEXISTE("}};
    a.cruces.ventanas_cruce.push_back(VentanaCruce{1, "Cruce de datos #1", 0, 1, tabro::AgregacionCruceTabla::Suma, true, true, true, std::nullopt, 0, std::nullopt, {}});
    a.marcar_vistas_sucias();
    a.actualizar_vistas_derivadas();
    ASSERT_TRUE(a.resumen_seleccion);
    EXPECT_EQ(a.resumen_seleccion->suma, 7.0);
    ASSERT_EQ(a.resultados_metricas.size(), 2u);
    EXPECT_FALSE(a.resultados_metricas[0].es_error);
    EXPECT_EQ(a.resultados_metricas[0].texto, "8");
    EXPECT_TRUE(a.resultados_metricas[1].es_error);
    // The window's result is computed even though the filter still leaves no row visible, and the
    // refresh lowers the window's own stale flag.
    ASSERT_TRUE(a.cruces.ventanas_cruce[0].resultado);
    EXPECT_EQ(a.cruces.ventanas_cruce[0].resultado->filas.size(), 2u);
    EXPECT_FALSE(a.cruces.ventanas_cruce[0].desactualizada);

    // With no table the refresh must empty the derived views instead of keeping figures from the
    // old one. The cross window itself stays open and loses only its result.
    a.tabla_activa.reset();
    a.marcar_vistas_sucias();
    a.actualizar_vistas_derivadas();
    EXPECT_TRUE(a.filas_visibles.empty());
    EXPECT_FALSE(a.perfil_columna);
    EXPECT_FALSE(a.resumen_seleccion);
    EXPECT_TRUE(a.resultados_metricas.empty());
    EXPECT_FALSE(a.cruces.ventanas_cruce[0].resultado);
}

}  // namespace
}  // namespace tabro_ui::prueba
