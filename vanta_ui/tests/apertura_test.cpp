// Opening documents and data: routing by extension, the delimited files as Python's csv
// module reads them, workbooks made by LibreOffice (one sheet opens at once, several show
// the picker), the reload (F5), a dashboard document that finds its data, and projects.
#include <gtest/gtest.h>

#include "entorno_prueba.hpp"
#include "ordenes_prueba.hpp"
#include "plataforma_prueba.hpp"
#include "tabro_core/celda.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

namespace vanta_ui::prueba {
namespace {

class VantaApertura : public EntornoVanta {
protected:
    // The rows Python's csv module reads from the file, blank lines skipped, with the
    // delimiter and the encoding it is told.
    std::vector<std::vector<std::string>> filas_python(const fs::path& ruta, char delimitador,
                                                       std::string_view codificacion) {
        const std::string guion =
            "import csv, sys\n"
            "f = open(sys.argv[1], newline='', encoding=sys.argv[3])\n"
            "filas = [r for r in csv.reader(f, delimiter=sys.argv[2]) if r]\n"
            "sys.stdout.buffer.write('\\x1e'.join('\\x1f'.join(r) for r in filas).encode())\n";
        ::prueba::CarpetaPrueba guiones("vanta_python");
        auto s = ::prueba::python(guiones, guion,
                                  {ruta.string(), std::string(1, delimitador), std::string(codificacion)});
        EXPECT_EQ(s.codigo, 0) << s.texto;
        std::vector<std::vector<std::string>> filas;
        std::size_t inicio = 0;
        while (inicio <= s.texto.size()) {
            std::size_t fin = s.texto.find('\x1e', inicio);
            if (fin == std::string::npos) fin = s.texto.size();
            std::vector<std::string> campos;
            std::size_t c = inicio;
            while (true) {
                const std::size_t f = s.texto.find('\x1f', c);
                if (f == std::string::npos || f > fin) {
                    campos.push_back(s.texto.substr(c, fin - c));
                    break;
                }
                campos.push_back(s.texto.substr(c, f - c));
                c = f + 1;
            }
            filas.push_back(std::move(campos));
            inicio = fin + 1;
        }
        return filas;
    }
};

// The headers, then each row's cells.
using Celdas = std::vector<std::vector<tabro::ValorCelda>>;
std::pair<std::vector<std::string>, Celdas> contenido(const tabro::TablaDatos& t) {
    Celdas filas;
    for (std::size_t f = 0; f < t.filas.size(); ++f) {
        std::vector<tabro::ValorCelda> fila;
        for (std::size_t c = 0; c < t.columnas(); ++c) fila.push_back(t.celda(f, c));
        filas.push_back(std::move(fila));
    }
    return {t.encabezados, std::move(filas)};
}

// Each fixture loads as Python's csv module reads it, cells compared by their text and
// padded or cut to the header's width.
TEST_F(VantaApertura, DelimitadosComoLosLeePython) {
    struct Caso {
        const char* archivo;
        std::string bytes;
        char delimitador;
        const char* codificacion;
    };
    const std::vector<Caso> casos = {
        {"bom.csv", "\xEF\xBB\xBF" "Categoría,Ventas\nNorte,10\nSur,7.5\n", ',', "utf-8-sig"},
        {"w1252.csv", "Categor\xED" "a;Se\xF1" "al\nCami\xF3" "n;3\n", ';', "cp1252"},
        {"mezcla.csv", "a;b;c\n1,5;2;x\n\"q;r\",s;t\n", ';', "utf-8"},
        {"irregular.csv", "x,y,z\n1\n1,2,3,4,5\n\n\"con \"\"comillas\"\"\",2,3\n", ',', "utf-8"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.archivo);
        const fs::path ruta = escribir(c.archivo, c.bytes);
        AppTablero& a = crear(ruta.string());
        esperar_trabajo(a);
        ASSERT_TRUE(a.tabla_cargada) << a.mensaje_estado;
        auto esperadas = filas_python(ruta, c.delimitador, c.codificacion);
        ASSERT_FALSE(esperadas.empty());
        std::vector<std::string> encabezados;
        for (const std::string& e : esperadas.front()) encabezados.emplace_back(tabro::recortar(e));
        Celdas filas;
        for (std::size_t f = 1; f < esperadas.size(); ++f) {
            std::vector<tabro::ValorCelda> fila;
            for (std::size_t col = 0; col < encabezados.size(); ++col) {
                fila.push_back(col < esperadas[f].size() ? tabro::parsear_numero_o_texto(esperadas[f][col])
                                                         : tabro::ValorCelda{});
            }
            filas.push_back(std::move(fila));
        }
        EXPECT_EQ(contenido(*a.tabla_cargada), std::make_pair(encabezados, filas));
        EXPECT_EQ(a.tabla_cargada->nombre_archivo, c.archivo);
    }
}

TEST_F(VantaApertura, RutaPorExtension) {
    struct Caso {
        const char* archivo;
        const char* titulo;
        const char* texto;
    };
    const std::vector<Caso> casos = {
        {"p.vtbr", "Abriendo 'p.vtbr'", "Leyendo proyecto unificado .vtbr..."},
        {"T.VDSH", "Abriendo tablero 'T.VDSH'", "Cargando configuración visual..."},
        {"libro.XLSB", "Inspeccionando 'libro.XLSB'", "Listando hojas del libro Excel..."},
        {"libro.xlsm", "Inspeccionando 'libro.xlsm'", "Listando hojas del libro Excel..."},
        {"datos.json", "Cargando 'datos.json'", "Leyendo registros CSV / TSV en segundo plano..."},
        {"libro.xlsx", "Inspeccionando 'libro.xlsx'", "Listando hojas del libro Excel..."},
        {"libro.XLS", "Inspeccionando 'libro.XLS'", "Listando hojas del libro Excel..."},
        {"libro.Ods", "Inspeccionando 'libro.Ods'", "Listando hojas del libro Excel..."},
        {"d.csv", "Cargando 'd.csv'", "Leyendo registros CSV / TSV en segundo plano..."},
        {"d.TSV", "Cargando 'd.TSV'", "Leyendo registros CSV / TSV en segundo plano..."},
        {"d.txt", "Cargando 'd.txt'", "Leyendo registros CSV / TSV en segundo plano..."},
        {"d.jsonl", "Cargando 'd.jsonl'", "Leyendo registros CSV / TSV en segundo plano..."},
        {"d.ndjson", "Cargando 'd.ndjson'", "Leyendo registros CSV / TSV en segundo plano..."},
        {"d.xml", "Cargando 'd.xml'", "Leyendo registros CSV / TSV en segundo plano..."},
        {"d.pdf", "Cargando 'd.pdf'", "Leyendo registros CSV / TSV en segundo plano..."},
        {"d.zip", "Cargando 'd.zip'", "Leyendo registros CSV / TSV en segundo plano..."},
        {"sin_extension", "Cargando 'sin_extension'", "Leyendo registros CSV / TSV en segundo plano..."},
        {".oculto", "Cargando '.oculto'", "Leyendo registros CSV / TSV en segundo plano..."},
    };
    AppTablero& a = crear();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.archivo);
        a.abrir_archivo(raiz / c.archivo);
        ASSERT_TRUE(a.trabajo);
        EXPECT_EQ(a.trabajo->estado.titulo, c.titulo);
        EXPECT_EQ(a.trabajo->estado.mensaje, c.texto);
        esperar_trabajo(a);
    }
}

// A dashboard's data file by its kind: a project's table, a workbook's first sheet, or
// delimited text (".tsv" with tabs, the rest with the separator given).
TEST_F(VantaApertura, DatosDeUnTableroPorExtension) {
    struct Caso {
        const char* archivo;
        std::string esperado;  // the headers joined by "|", or the error
    };
    const std::string texto = "a|b\tc";
    const std::string no_libro = "Error al procesar archivo Excel: el archivo no es un libro xlsx, xlsm, xlsb, xls ni ods";
    const std::vector<Caso> casos = {
        {"d.csv", texto}, {"d.TSV", "a;b|c"}, {"d.txt", texto}, {"d.json", texto}, {"d.jsonl", texto},
        {"d.ndjson", texto}, {"d.xml", texto}, {"d.pdf", texto}, {"d.zip", texto}, {"sin_extension", texto},
        {"l.xlsx", no_libro}, {"l.XLSM", no_libro}, {"l.xlsb", no_libro}, {"l.xls", no_libro}, {"l.ods", no_libro},
        {"p.vtbr", "Error al procesar JSON: expected value at line 1 column 1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.archivo);
        auto d = cargar_archivo_datos(escribir(c.archivo, "a;b\tc\n1;2\t3\n"), std::nullopt,
                                      tabro::SeparadorPorDefecto::PuntoYComa);
        std::string visto;
        if (!d) {
            visto = d.error();
        } else {
            for (const std::string& e : d->tabla.encabezados) visto += (visto.empty() ? "" : "|") + e;
        }
        EXPECT_EQ(visto, c.esperado);
    }
}

// A recent file of the welcome screen: the dashboard's documents and the data files open
// here; a document of another program opens in that program with its path.
TEST_F(VantaApertura, RecienteDeOtroProgramaSeAbreEnElSuyo) {
    struct Caso {
        const char* archivo;
        const char* programa;  // none: opened here
        const char* estado;
    };
    const std::vector<Caso> casos = {
        {"informe_qa.vdss", "velto_dossa", "'informe_qa.vdss' se abre en Velto Dossa."},
        {"visual.pdf", "velto_dossa", "'visual.pdf' se abre en Velto Dossa."},
        {"alta.vplc", "velto_planca", "'alta.vplc' se abre en Velto Planca."},
        {"ventas.csv", nullptr, nullptr},
        {"panel.vdsh", nullptr, nullptr},
        {"libro.xlsx", nullptr, nullptr},
    };
    AppTablero& a = crear();
    a.carpeta_programas = raiz / "programas";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.archivo);
        const fs::path marca = raiz / "lanzado.txt";
        fs::remove(marca);
        if (c.programa) velto::prueba::crear_programa(raiz / "programas", c.programa, marca);
        a.abrir_reciente(raiz / c.archivo);
        if (c.programa) {
            EXPECT_FALSE(a.trabajo);
            EXPECT_EQ(a.mensaje_estado, c.estado);
            const auto escrito = velto::prueba::esperar_archivo(marca);
            ASSERT_TRUE(escrito);
            EXPECT_TRUE(escrito->ends_with("[" + (raiz / c.archivo).string() + "]\n")) << *escrito;
        } else {
            EXPECT_TRUE(a.trabajo);
            esperar_trabajo(a);
        }
    }
    EXPECT_TRUE(velto::prueba::esperar_sin_hijos_terminados());
}

// ".TSV" reads with tabs whatever the setting; ".tsv.txt" with the setting.
TEST_F(VantaApertura, TsvConTabuladorSiempre) {
    const std::string texto = "a\tb;c\n1\t2;3\n";
    AppTablero& a = crear();
    a.config->separador_por_defecto = tabro::SeparadorPorDefecto::PuntoYComa;
    a.abrir_archivo(escribir("DATOS.TSV", texto));
    esperar_trabajo(a);
    ASSERT_TRUE(a.tabla_cargada);
    EXPECT_EQ(a.tabla_cargada->encabezados, (std::vector<std::string>{"a", "b;c"}));
    a.abrir_archivo(escribir("datos.tsv.txt", texto));
    esperar_trabajo(a);
    EXPECT_EQ(a.tabla_cargada->encabezados, (std::vector<std::string>{"a\tb", "c"}));
}

TEST_F(VantaApertura, LibrosDeLibreOffice) {
    if (!::prueba::hay_programa("soffice")) GTEST_SKIP() << "sin LibreOffice";
    // One sheet: opened at once, its name in the status line.
    const fs::path csv = escribir("una.csv", "Producto,Venta\nSensor,10\nCable,4\n");
    auto s = ::prueba::convertir_con_libreoffice(csv, "xlsx", raiz);
    ASSERT_EQ(s.codigo, 0) << s.texto;
    AppTablero& a = crear((raiz / "una.xlsx").string());
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Datos cargados desde 'una.xlsx' [Hoja una] (2 filas).");
    EXPECT_EQ(a.hoja_excel, "una");
    // Several sheets: the picker, the status line as it was; the choice replaces the dashboard.
    const fs::path varias = fs::path(VELTO_SOURCE_DIR) / "tabro_core/tests/data/libros/libreoffice.xlsx";
    a.abrir_archivo(varias);
    esperar_trabajo(a);
    EXPECT_TRUE(a.mostrar_selector_hojas);
    EXPECT_EQ(a.hojas_excel, (std::vector<std::string>{"Hoja1", "Segunda", "Vacía"}));
    EXPECT_EQ(a.mensaje_estado, "Datos cargados desde 'una.xlsx' [Hoja una] (2 filas).");
    a.elegir_hoja_pendiente("Segunda");
    EXPECT_FALSE(a.mostrar_selector_hojas);
    EXPECT_FALSE(a.libro_pendiente);
    esperar_trabajo(a);
    EXPECT_EQ(a.hoja_excel, "Segunda");
    EXPECT_TRUE(a.mensaje_estado.starts_with("Datos cargados desde 'libreoffice.xlsx' [Hoja Segunda]"))
        << a.mensaje_estado;
}

TEST_F(VantaApertura, ErroresDeLecturaNoCambianNada) {
    AppTablero& a = crear();
    a.cargar_dataset_demo();
    const vanta::DashboardVanta antes = a.dashboard;
    const fs::path sin_hojas = fs::path(VELTO_SOURCE_DIR) / "tabro_core/tests/data/libros/sin_hojas.xlsx";
    a.abrir_archivo(sin_hojas);
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado,
              "Error al leer archivo: Error al procesar archivo Excel: El libro Excel no contiene hojas.");
    a.abrir_archivo(raiz / "no_existe.csv");
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al leer archivo: Error de entrada/salida: ")) << a.mensaje_estado;
    a.abrir_archivo(escribir("roto.vdsh", "{ no"));
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al abrir .vdsh: ")) << a.mensaje_estado;
    a.abrir_archivo(escribir("roto.vtbr", "{\"version\": 2}"));
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al abrir .vtbr: ")) << a.mensaje_estado;
    EXPECT_EQ(a.dashboard, antes);
    EXPECT_EQ(a.tabla_cargada->filas.size(), 18u);
}

// F5: without a source the plan is applied again; a vanished source is reported; a CSV
// opened over an edited dashboard replaces it, and F5 on it keeps it.
TEST_F(VantaApertura, RecargaF5) {
    AppTablero& a = crear();
    a.cargar_dataset_demo();
    a.recargar_datos();
    EXPECT_EQ(a.mensaje_estado, "Cachés recalculados sobre la tabla en memoria.");
    EXPECT_TRUE(a.refiltrar);

    const fs::path csv = escribir("ventas.csv", kVentas);
    a.marcar_cambio();
    a.abrir_archivo(csv);
    ASSERT_TRUE(a.reemplazo.pendiente);  // the unsaved-changes question first
    a.responder_reemplazo(velto::RespuestaCambiosSinGuardar::Descartar);
    esperar_trabajo(a);
    EXPECT_EQ(a.dashboard.nombre, "Tablero — ventas.csv");
    EXPECT_FALSE(a.cambios_sin_guardar);
    a.dashboard.nombre = "Editado";
    a.marcar_cambio();
    escribir("ventas.csv", std::string(kVentas) + "2026-03-01,Sur,Sensor,1,9\n");
    a.recargar_datos();
    esperar_trabajo(a);
    EXPECT_EQ(a.dashboard.nombre, "Editado");
    EXPECT_EQ(a.tabla_cargada->filas.size(), 5u);
    fs::remove(csv);
    a.recargar_datos();
    EXPECT_EQ(a.mensaje_estado, "El archivo de origen ya no existe en disco.");
    EXPECT_FALSE(a.trabajo);
}

// Opening over unsaved changes asks first: cancel keeps everything, save writes the
// remembered document and then opens, a save whose dialog is cancelled opens nothing.
TEST_F(VantaApertura, PreguntaAntesDeReemplazarUnTableroModificado) {
    using R = velto::RespuestaCambiosSinGuardar;
    const fs::path csv = escribir("ventas.csv", kVentas);
    AppTablero& a = crear();
    a.cargar_dataset_demo();
    a.dashboard.nombre = "Mío";
    a.marcar_cambio();
    a.abrir_archivo(csv);
    EXPECT_FALSE(a.trabajo);
    a.responder_reemplazo(R::Cancelar);
    EXPECT_FALSE(a.reemplazo.pendiente);
    EXPECT_EQ(a.dashboard.nombre, "Mío");

    // Save with no document remembered: the dialog, cancelled, opens nothing.
    a.nuevo_tablero();
    a.responder_reemplazo(R::Guardar);
    EXPECT_TRUE(a.reemplazo.guardando);
    responder(std::nullopt);
    a.atender_dialogos();
    a.atender_reemplazo_tras_guardar();
    EXPECT_FALSE(a.reemplazo.pendiente);
    EXPECT_EQ(a.dashboard.nombre, "Mío");

    // Save through the dialog, then the file opens.
    a.abrir_archivo(csv);
    a.responder_reemplazo(R::Guardar);
    responder(raiz / "mio.vdsh");
    a.atender_dialogos();
    a.atender_reemplazo_tras_guardar();
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Datos cargados desde 'ventas.csv' (4 filas).");
    auto guardado = vanta::DashboardVanta::abrir_archivo(raiz / "mio.vdsh");
    ASSERT_TRUE(guardado);
    EXPECT_EQ(guardado->nombre, "Mío");
    // Nothing modified: no question.
    a.abrir_archivo(csv);
    EXPECT_FALSE(a.reemplazo.pendiente);
    esperar_trabajo(a);
}

// A shared dashboard's data: a bare name found beside it or above it, a "\" tried as "/",
// and only a regular file.
TEST_F(VantaApertura, TableroEncuentraSusDatos) {
    AppTablero& a = crear();
    a.abrir_archivo(escribir("datos/ventas.csv", kVentas));
    esperar_trabajo(a);
    const vanta::DashboardVanta tablero = a.dashboard;
    struct Caso {
        std::string sugerida;
        const char* carpeta_tablero;
        bool encuentra;
    };
    const std::vector<Caso> casos = {
        {"ventas.csv", "datos", true},
        {"datos/ventas.csv", "a/b/c", true},   // three folders up from a/b/c is the root
        {"datos\\ventas.csv", "a/b", true},
        {"ventas.csv", "otra", false},
        {"datos", "a", false},                 // a folder is not a data file
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sugerida + " desde " + c.carpeta_tablero);
        vanta::DashboardVanta d = tablero;
        d.ruta_origen_sugerida = c.sugerida;
        const fs::path ruta = raiz / c.carpeta_tablero / "tablero.vdsh";
        fs::create_directories(ruta.parent_path());
        ASSERT_TRUE(d.guardar_archivo(ruta));
        AppTablero& b = crear();
        b.abrir_archivo(ruta);
        esperar_trabajo(b);
        EXPECT_EQ(b.mensaje_estado, "Tablero 'tablero.vdsh' cargado.");
        EXPECT_EQ(b.ruta_tablero, ruta);
        EXPECT_EQ(b.tabla_cargada.has_value(), c.encuentra);
        EXPECT_EQ(b.dashboard.nombre, tablero.nombre);
        if (c.encuentra) {
            EXPECT_EQ(b.ruta_datos, raiz / "datos" / "ventas.csv");
        }
    }
    // A dashboard opened while a table is loaded keeps that table.
    AppTablero& c = crear();
    c.cargar_dataset_demo();
    c.abrir_archivo(raiz / "datos" / "tablero.vdsh");
    esperar_trabajo(c);
    EXPECT_EQ(c.tabla_cargada->filas.size(), 18u);
    EXPECT_EQ(c.dashboard.nombre, tablero.nombre);
}

TEST_F(VantaApertura, ProyectoConYSinTabla) {
    AppTablero& a = crear();
    a.cargar_dataset_demo();
    const vanta::DashboardVanta demo = a.dashboard;
    tabro::ProyectoVtbr p = a.construir_proyecto();
    ASSERT_TRUE(p.guardar(raiz / "demo.vtbr"));
    p.tabla.reset();
    ASSERT_TRUE(p.guardar(raiz / "vacio.vtbr"));

    AppTablero& b = crear((raiz / "demo.vtbr").string());
    esperar_trabajo(b);
    EXPECT_EQ(b.mensaje_estado,
              "Proyecto 'demo.vtbr' cargado (" + std::to_string(demo.paginas.size()) + " páginas BI).");
    EXPECT_EQ(b.dashboard, demo);
    EXPECT_EQ(b.ruta_proyecto, raiz / "demo.vtbr");
    EXPECT_EQ(recientes().front(), (raiz / "demo.vtbr").string());
    // F5 reloads the project's table and keeps the dashboard in the window.
    b.dashboard.nombre = "Mío";
    b.recargar_datos();
    ASSERT_TRUE(b.trabajo);
    EXPECT_EQ(b.trabajo->estado.titulo, "Recargando 'demo.vtbr'");
    esperar_trabajo(b);
    EXPECT_EQ(b.dashboard.nombre, "Mío");

    // A data file opened afterwards is not the project's: Ctrl+S no longer writes into it.
    b.abrir_archivo(escribir("otros.csv", kVentas));
    if (b.reemplazo.pendiente) b.responder_reemplazo(velto::RespuestaCambiosSinGuardar::Descartar);
    esperar_trabajo(b);
    EXPECT_FALSE(b.ruta_proyecto);
    EXPECT_FALSE(b.proyecto_base);
    b.guardar_rapido();
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].titulo, "Guardar tablero Velto Vanta (.vdsh)");
    responder(std::nullopt);
    b.atender_dialogos();

    b.abrir_archivo(raiz / "vacio.vtbr");
    esperar_trabajo(b);
    EXPECT_EQ(b.mensaje_estado, "El proyecto .vtbr no contenía una tabla cargada.");
    EXPECT_FALSE(b.tabla_cargada);
    EXPECT_FALSE(b.tabla_efectiva);
    EXPECT_EQ(b.dashboard, demo);
    EXPECT_EQ(recientes().front(), (raiz / "otros.csv").string());  // the project without a table is not recorded
}

}  // namespace
}  // namespace vanta_ui::prueba
