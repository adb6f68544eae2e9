/*
 * Checks the two tables derived from a comparison, the audit list and the merged table, and their
 * export to disk. Data flows one way: two source tables are compared, the result and a list of
 * decisions feed a builder, and the table built is written as CSV or as a workbook. The result
 * holds row indexes and not whole rows, so the merged table is built from the result together with
 * the two tables it came from. Expected values come either from the shared example or from small
 * results put together by hand to reach cases the example lacks.
 */
#include "velto_cotra_core/comparacion.hpp"
#include "velto_cotra_core/documento.hpp"
#include "velto_cotra_core/tablas_derivadas.hpp"

#include "carpeta_temporal.hpp"
#include "celdas_prueba.hpp"
#include "ordenes_prueba.hpp"
#include "tablas_prueba.hpp"

#include "tabro_core/xlsx.hpp"

#include <gtest/gtest.h>

using namespace cotra;
using prueba::B;
using prueba::N;
using prueba::X;
using prueba::V;
using prueba::filas_de;
using D = DecisionConciliacion;

namespace {

// Members are initialised in declaration order, so proyecto must stay above resultado, whose
// initialiser reads it.
struct Ejemplo {
    ProyectoVctr proyecto = crear_tablas_ejemplo();
    ResultadoComparacion resultado =
        comparar_tablas(proyecto.tabla_base, proyecto.tabla_comparada, proyecto.opciones);
};

// Cells are compared by their text, so a number such as 1480 is expected as "1480" and an empty
// cell as "".
std::vector<std::string> columna_texto(const tabro::TablaDatos& d, std::size_t c) {
    std::vector<std::string> r;
    for (std::size_t i = 0; i < d.filas.size(); ++i) r.push_back(d.celda(i, c).a_texto());
    return r;
}

}  // namespace

TEST(TablaAuditoria, DelEjemplo) {
    const Ejemplo e;
    const auto d = construir_tabla_auditoria(e.resultado, false);
    EXPECT_EQ(d.nombre_archivo, "Auditoria_VeltoCotra.xlsx");
    // The sheet takes the table's file name without its extension.
    EXPECT_EQ(tabro::nombre_hoja_xlsx(d.nombre_archivo), "Auditoria_VeltoCotra");
    EXPECT_EQ(d.encabezados, (std::vector<std::string>{"Estado", "Clave / Fila", "Fila_Base_A", "Fila_Comparada_B",
                                                       "Campos_Modificados", "Detalle_Cambios"}));
    using TC = tabro::TipoColumna;
    EXPECT_EQ(d.tipos_columnas, (std::vector<TC>{TC::Texto, TC::Texto, TC::Numero, TC::Numero, TC::Numero, TC::Texto}));
    // Row numbers count from 1 while the result stores them from 0: the pair (0, 0) of 00142 shows
    // as 1 and 1. The side a row lacks is an empty cell, not a zero. Each numeric change carries
    // its signed difference, as 1595 - 1480 = +115.00, and a text change such as Estatus has none.
    const std::vector<tabro::Fila> esperadas = {
        {X("Modificada"), X("00142"), N(1), N(1), N(2),
         X("CostoUnitario: 1480 -> 1595 (+115.00) | Stock: 42 -> 38 (-4.00)")},
        {X("Idéntica"), X("00208"), N(2), N(2), N(0), X("Sin variaciones")},
        {X("Modificada"), X("00315"), N(3), N(3), N(1), X("Stock: 85 -> 120 (+35.00)")},
        {X("Eliminada (solo A)"), X("00419"), N(4), V(), N(0), X("Registro ausente en Comparada B")},
        {X("Modificada"), X("00501"), N(5), N(4), N(2), X("CostoUnitario: 890 -> 845 (-45.00) | Estatus: Activo -> Revisado")},
        {X("Eliminada (solo A)"), X("00612"), N(6), V(), N(0), X("Registro ausente en Comparada B")},
        {X("Nueva (solo B)"), X("00740"), V(), N(5), N(0), X("Registro nuevo en Comparada B")},
        {X("Nueva (solo B)"), X("00805"), V(), N(6), N(0), X("Registro nuevo en Comparada B")},
    };
    EXPECT_EQ(filas_de(d), esperadas);
    // Asking for differences alone drops the one identical row, 00208, from the eight.
    EXPECT_EQ(construir_tabla_auditoria(e.resultado, true).filas.size(), 7u);
}

TEST(TablaAuditoria, TextosDeCambio) {
    ResultadoComparacion r;
    r.columnas_comparadas = {"Activo", "X", "Z"};
    // The first member indexes columnas_comparadas and the fourth is the numeric difference, shown
    // only when set. A missing value prints as "-". The difference is rounded to two decimals but
    // its sign stays, so 0.001 gives (+0.00) beside the unrounded cell text.
    const std::vector<CambioCelda> cambios = {
        {0, B(true), B(false), {}, {}}, {1, std::nullopt, std::nullopt, {}, {}}, {2, N(0), N(0.001), 0.001, {}},
    };
    EXPECT_EQ(texto_cambio_auditoria(r, cambios),
              (std::vector<std::string>{"Activo: Verdadero -> Falso", "X: - -> -", "Z: 0 -> 0.001 (+0.00)"}));
    // With only differences asked for and none found, the six headers and no row.
    ResultadoComparacion sin;
    sin.filas.push_back({0, 0, "k", {}, EstadoFila::Identica});
    const auto d = construir_tabla_auditoria(sin, true);
    EXPECT_EQ(d.encabezados.size(), 6u);
    EXPECT_TRUE(d.filas.empty());
}

TEST(TablaConciliada, DecisionesPorEstado) {
    const Ejemplo e;
    // Defaults: every Base A row in result order, the column only B has stays empty.
    auto d = construir_tabla_conciliada(e.proyecto.tabla_base, e.proyecto.tabla_comparada, e.resultado, {});
    EXPECT_EQ(d.nombre_archivo, "Conciliada_VeltoCotra.xlsx");
    EXPECT_EQ(d.encabezados.back(), "UltimaRevision");
    EXPECT_EQ(d.tipos_columnas.back(), tabro::TipoColumna::Fecha);
    EXPECT_EQ(d.tipos_columnas[3], tabro::TipoColumna::Moneda);
    EXPECT_EQ(columna_texto(d, 0), (std::vector<std::string>{"00142", "00208", "00315", "00419", "00501", "00612"}));
    EXPECT_EQ(columna_texto(d, 3), (std::vector<std::string>{"1480", "620", "345", "2150", "890", "78.5"}));
    EXPECT_EQ(columna_texto(d, 6), std::vector<std::string>(6, ""));

    // B on a modified row, B on a row only A has (left out), A on a row only B has (left
    // out), B on a new row, Omit on an identical one; rows past the list count as A.
    const std::vector<D> decisiones = {D::UsarB, D::Omitir, D::UsarA, D::UsarB, D::UsarA, D::UsarA, D::UsarA, D::UsarB};
    d = construir_tabla_conciliada(e.proyecto.tabla_base, e.proyecto.tabla_comparada, e.resultado, decisiones);
    // Of the eight result rows, 00208, 00419 and 00740 drop out; the other five keep the result's
    // order.
    EXPECT_EQ(columna_texto(d, 0), (std::vector<std::string>{"00142", "00315", "00501", "00612", "00805"}));
    // Only 00142 and 00805 take B's cells: 00501 keeps A's 890 although B has 845.
    EXPECT_EQ(columna_texto(d, 3), (std::vector<std::string>{"1595", "345", "890", "78.5", "2390"}));
    EXPECT_EQ(columna_texto(d, 6), (std::vector<std::string>{"2026-11-18", "", "", "", "2026-11-20"}));
}

TEST(TablaConciliada, UnionDeEncabezados) {
    // The row has one cell more than there are headers; it has no column to go to and is dropped.
    auto a = prueba::tabla("a", {"Id", "Precio", "SoloA"}, {{X("1"), N(10), X("a"), X("sobra")}});
    a.tipos_columnas = {tabro::TipoColumna::Texto};  // shorter than the headers
    a.simbolo_moneda = "  ";
    // Headers match with outer blanks and case ignored, so " precio " and "id" fall on A's
    // columns, in A's spelling and order, and only Precio_2 is added. The row lands as 12 in
    // Precio, 5 and then 6 in Precio_2, and "1" in Id.
    auto bb = prueba::tabla("b", {" precio ", "Precio_2", "id", "precio_2"}, {{N(12), N(5), X("1"), N(6), X("sobra")}});
    bb.tipos_columnas = {tabro::TipoColumna::Numero, tabro::TipoColumna::Moneda};
    ResultadoComparacion r;
    r.filas.push_back({0, 0, "1", {}, EstadoFila::Modificada});
    // Asking for B's row 7, when B has one row, adds no row to the output.
    r.filas.push_back({0, 7, "fuera", {}, EstadoFila::Modificada});  // a B row that does not exist
    const auto d = construir_tabla_conciliada(a, bb, r, {D::UsarB, D::UsarB});
    EXPECT_EQ(d.encabezados, (std::vector<std::string>{"Id", "Precio", "SoloA", "Precio_2"}));
    using TC = tabro::TipoColumna;
    // A shared column takes its type from A's side: Precio is Automatico because A's list ends
    // before it, even though B says Numero. Precio_2 brings B's Moneda.
    EXPECT_EQ(d.tipos_columnas, (std::vector<TC>{TC::Texto, TC::Automatico, TC::Automatico, TC::Moneda}));
    EXPECT_EQ(d.simbolo_moneda, "$");
    // The two equal B headers share one place: the later cell wins.
    EXPECT_EQ(filas_de(d), (std::vector<tabro::Fila>{{X("1"), N(12), X("a"), N(6)}}));

    // With no header on either side the table still gets one column. The result's row indexes
    // point past both empty tables here.
    const auto vacia = construir_tabla_conciliada(prueba::tabla("a", {}, {}), prueba::tabla("b", {}, {}), r, {});
    EXPECT_EQ(vacia.encabezados, std::vector<std::string>{"Columna 1"});
}

// The file kind follows the extension, and workbook bytes never land under a name that
// says otherwise: such a path gets ".xlsx".
TEST(ExportarTabla, ElFormatoSigueALaExtension) {
    struct Caso {
        std::string pedido;
        std::string escrito;
        bool csv;
    };
    // Extensions are matched without regard to case and the requested spelling is kept. Only the
    // last extension is replaced, so d.tar.gz becomes d.tar.xlsx. The leading dot of .oculto
    // starts a name, not an extension, so .xlsx is appended.
    const Caso casos[] = {
        {"d.csv", "d.csv", true},         {"d.CSV", "d.CSV", true},        {"d.xlsx", "d.xlsx", false},
        {"d.XLSX", "d.XLSX", false},      {"d.txt", "d.xlsx", false},      {"d", "d.xlsx", false},
        {"d.tar.gz", "d.tar.xlsx", false}, {".oculto", ".oculto.xlsx", false}, {"d.", "d.xlsx", false},
    };
    const Ejemplo e;
    const auto tabla = construir_tabla_auditoria(e.resultado, true);
    prueba::CarpetaPrueba carpeta;
    for (const Caso& c : casos) {
        EXPECT_EQ(ruta_exportacion_tabla(carpeta / c.pedido), carpeta / c.escrito) << c.pedido;
        auto hecho = exportar_tabla_derivada(tabla, carpeta / c.pedido);
        ASSERT_TRUE(hecho) << hecho.error();
        EXPECT_EQ(hecho->ruta, carpeta / c.escrito);
        EXPECT_EQ(hecho->filas, 7u);
        const std::string bytes = prueba::leer_archivo(hecho->ruta);
        EXPECT_EQ(bytes.starts_with("Estado,Clave / Fila,"), c.csv) << c.pedido;
        // A workbook is a ZIP archive, whose first bytes are "PK".
        EXPECT_EQ(bytes.starts_with("PK"), !c.csv) << c.pedido;
        if (c.pedido != c.escrito) {
            EXPECT_FALSE(std::filesystem::exists(carpeta / c.pedido)) << c.pedido;
        }
        // Several requests resolve to d.xlsx; removing it makes the next case read the bytes of
        // its own export.
        std::filesystem::remove(hecho->ruta);
    }
    // The parent folder is not created on demand: the export returns an error.
    auto fallo = exportar_tabla_derivada(tabla, carpeta / "no" / "existe.csv");
    ASSERT_FALSE(fallo);
    EXPECT_TRUE(fallo.error().starts_with("Error de entrada/salida: ")) << fallo.error();
}

// openpyxl opens both workbooks and finds the sheet names, headers and texts.
TEST(ExportarTabla, OpenpyxlLeeLosLibros) {
    if (!prueba::hay_openpyxl()) GTEST_SKIP() << "python3-openpyxl no está instalado";
    const Ejemplo e;
    prueba::CarpetaPrueba carpeta;
    std::vector<D> decisiones(e.resultado.filas.size(), D::UsarA);
    decisiones[0] = D::UsarB;
    // Saved under another name than the table's own, which shows that the sheet name comes from
    // nombre_archivo and not from the path.
    ASSERT_TRUE(exportar_tabla_derivada(construir_tabla_auditoria(e.resultado, false), carpeta / "Diferencias_VeltoCotra.xlsx"));
    ASSERT_TRUE(exportar_tabla_derivada(
        construir_tabla_conciliada(e.proyecto.tabla_base, e.proyecto.tabla_comparada, e.resultado, decisiones),
        carpeta / "Conciliada_VeltoCotra.xlsx"));
    // The raw string is split to insert the folder inside a Python string literal. The header row
    // is subtracted from the count.
    const auto r = prueba::python(carpeta, R"py(
import openpyxl
for nombre in ("Diferencias_VeltoCotra.xlsx", "Conciliada_VeltoCotra.xlsx"):
    wb = openpyxl.load_workbook(")py" + carpeta.ruta().string() + R"py(/" + nombre)
    ws = wb.worksheets[0]
    filas = list(ws.iter_rows(values_only=True))
    print(wb.sheetnames, len(filas) - 1)
    print(filas[0])
    print(filas[1])
)py");
    ASSERT_EQ(r.codigo, 0) << r.texto;
    // Quotes tell the cell types apart: '00142' stays text with its zeros, 1595 is a number and
    // the date is text. Row 00142 shows B's values because of its decision.
    EXPECT_EQ(r.texto,
              "['Auditoria_VeltoCotra'] 8\n"
              "('Estado', 'Clave / Fila', 'Fila_Base_A', 'Fila_Comparada_B', 'Campos_Modificados', 'Detalle_Cambios')\n"
              "('Modificada', '00142', 1, 1, 2, 'CostoUnitario: 1480 -> 1595 (+115.00) | Stock: 42 -> 38 (-4.00)')\n"
              "['Conciliada_VeltoCotra'] 6\n"
              "('SKU', 'Producto', 'Almacen', 'CostoUnitario', 'Stock', 'Estatus', 'UltimaRevision')\n"
              "('00142', 'Sensor Industrial Óptico Velto', 'Matriz CDMX', 1595, 38, 'Activo', '2026-11-18')\n");
}
