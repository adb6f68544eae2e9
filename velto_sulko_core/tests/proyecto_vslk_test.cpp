// The workspace document: its fixed layout, strict reading, saving, and the example workspace.
#include "velto_sulko_core/proyecto_vslk.hpp"

#include "arbol_sql.hpp"
#include "herramientas.hpp"

#include <gtest/gtest.h>

namespace sulko {
namespace {

using namespace prueba;

// Checks that a workspace document survives the trip between JSON text, a ProyectoVslk object and
// a file on disk. Text goes in through desde_json or cargar_archivo and comes back out through
// a_json or guardar_archivo. The first group of tests pins the exact layout, the error wording and
// the failures of the file system, and the second does the same for the contents of demo() and
// runs its queries through the SQL engine. File tests work inside a CarpetaPrueba of their own, so
// they share no state. This constant is the full expected text of a new workspace.
constexpr std::string_view kNuevo =
    "{\n"
    "  \"version\": 1,\n"
    "  \"nombre\": \"Espacio SQL Local\",\n"
    "  \"tablas\": {},\n"
    "  \"script_sql\": \"-- Escribe tus comandos SQL (Ctrl+Enter para ejecutar)\\nSHOW TABLES;\\n\",\n"
    "  \"consultas_guardadas\": [],\n"
    "  \"borrador_json\": \"\"\n"
    "}";

// Flattens either outcome into one string, so that accepted and rejected documents can sit in the
// same table of cases. Tables appear in the order the map gives them, which lets a case check
// their sorting too. A member left out of the text shows up as nothing after its equals sign.
std::string resultado(const std::expected<ProyectoVslk, ErrorTabla>& p) {
    if (!p) return "error: " + p.error().mensaje();
    std::string s = "nombre=" + p->nombre + " tablas=";
    for (const auto& [k, t] : p->tablas) s += k + "(" + encabezados_de(t) + ": " + filas_de(t) + ")";
    s += " script=" + p->script_sql + " consultas=";
    for (const auto& c : p->consultas_guardadas) s += "[" + c.nombre + "|" + c.sql + "|" + c.descripcion + "]";
    return s + " borrador=" + p->borrador_json;
}

TEST(ProyectoVslk, NuevoGuardadoTieneLaFormaFija) {
    // The size is in bytes: 54 for the comment line, 12 for SHOW TABLES; and one for each of the
    // two line breaks, 68 in total.
    EXPECT_EQ(script_inicial_vslk().size(), 68u);
    const auto texto = ProyectoVslk::nuevo().a_json();
    ASSERT_TRUE(texto);
    // The comparison is byte for byte, so indentation, member order, the short forms {} and [] and
    // the missing final line break are all part of the format.
    EXPECT_EQ(*texto, kNuevo);
    CarpetaPrueba c;
    ASSERT_TRUE(ProyectoVslk::nuevo().guardar_archivo(c / "n.vslk"));
    EXPECT_EQ(leer_archivo(c / "n.vslk"), kNuevo);
}

// One column and one row, with tipos_columnas empty although there is a header. Reading it must
// still succeed, and the row shows as "n:1" in the cases below.
constexpr std::string_view kTabla = R"({"nombre_archivo": "x", "encabezados": ["a"], "filas": [[{"Numero": 1}]], "tipos_columnas": []})";

std::string con_tabla(std::string_view nombre, std::string_view tabla) {
    return std::string("\"") + std::string(nombre) + "\": " + std::string(tabla);
}

TEST(ProyectoVslk, Lectura) {
    // The same key appears twice inside the tablas object. Unlike a repeated member of the
    // document itself, this is accepted and the later table wins, so the case expects t with
    // header b and no rows.
    const std::string dos_tablas = std::string(R"({"version": 1, "tablas": {)") + con_tabla("t", kTabla) + ", " +
                                   con_tabla("t", R"({"nombre_archivo": "y", "encabezados": ["b"], "filas": []})") + "}}";
    // Names that differ only in case remain two tables. The uppercase one comes first in the
    // result because V sorts before v by byte value.
    const std::string mayusculas = std::string(R"({"version": 1, "tablas": {)") + con_tabla("ventas", kTabla) + ", " +
                                   con_tabla("Ventas", kTabla) + "}}";
    struct Caso {
        std::string texto;
        std::string esperado;
    };
    // Columns count from 1 and point at the last character read. In {"version": 1}x the object
    // takes 14 characters, so the stray x is at 15; a repeated member is reported at the end of
    // its second key, before its value. The value 4294967296 is one more than a u32 holds. The
    // array [1, "n"] is accepted too, its elements taken as the members in their fixed order,
    // version first.
    const Caso casos[] = {
        {R"({"version": 1})", "nombre= tablas= script= consultas= borrador="},
        {R"({"version": 1} )" "\n\t\r ", "nombre= tablas= script= consultas= borrador="},
        {"{}", "error: Error al procesar JSON: missing field `version` at line 1 column 2"},
        {R"({"version": 2, "nombre": "x"})",
         "error: Versión de formato incompatible: se encontró v2 y la máxima soportada es v1"},
        {R"({"version": 0})", "error: Versión de formato incompatible: se encontró v0 y la máxima soportada es v1"},
        {R"({"version": 4294967296})",
         "error: Error al procesar JSON: invalid value: integer `4294967296`, expected u32 at line 1 column 22"},
        {R"({"version": 1, "nombre": null})",
         "error: Error al procesar JSON: invalid type: null, expected a string at line 1 column 29"},
        {R"({"version": 1, "nombre": "a", "nombre": "b"})",
         "error: Error al procesar JSON: duplicate field `nombre` at line 1 column 38"},
        {R"({"version": 1}x)", "error: Error al procesar JSON: trailing characters at line 1 column 15"},
        {"\xEF\xBB\xBF{\"version\": 1}", "error: Error al procesar JSON: expected value at line 1 column 1"},
        {R"({"version": 1, "extra": {"a": [1, {"b": null}]}, "nombre": "n"})",
         "nombre=n tablas= script= consultas= borrador="},
        {R"({"version": 1, "consultas_guardadas": [{"nombre": "q", "sql": "SELECT 1"}]})",
         "nombre= tablas= script= consultas=[q|SELECT 1|] borrador="},
        {R"({"version": 1, "consultas_guardadas": [{"nombre": "q"}]})",
         "error: Error al procesar JSON: missing field `sql` at line 1 column 54"},
        {R"({"version": 1, "consultas_guardadas": [{"nombre": "q", "sql": "", "sql": ""}]})",
         "error: Error al procesar JSON: duplicate field `sql` at line 1 column 71"},
        {R"({"version": 1, "consultas_guardadas": {}})",
         "error: Error al procesar JSON: invalid type: map, expected a sequence at line 1 column 38"},
        {R"([1, "n"])", "nombre=n tablas= script= consultas= borrador="},
        {R"("x")", "error: Error al procesar JSON: invalid type: string \"x\", expected struct ProyectoVslk at line 1 column 3"},
        {dos_tablas, "nombre= tablas=t(b: ) script= consultas= borrador="},
        {mayusculas, "nombre= tablas=Ventas(a: n:1)ventas(a: n:1) script= consultas= borrador="},
    };
    for (const auto& c : casos) EXPECT_EQ(resultado(ProyectoVslk::desde_json(c.texto)), c.esperado) << c.texto;
}

TEST(ProyectoVslk, LasTablasSeNormalizan) {
    // Gives four types for three headers and a currency symbol made of one space, so both the
    // length of the list and the symbol need correcting on load.
    const std::string texto = std::string(R"({"version": 1, "tablas": {"t": {"nombre_archivo": "t", "encabezados": ["a", "b", "c"], )") +
                              R"("filas": [], "tipos_columnas": ["Numero", "Texto", "Fecha", "Booleano"], "simbolo_moneda": " "}}})";
    auto p = ProyectoVslk::desde_json(texto);
    ASSERT_TRUE(p) << p.error().mensaje();
    const auto& t = p->tablas.at("t");
    // The surplus Booleano is cut off, which keeps one type per header; the three types that have
    // a header keep their place.
    EXPECT_EQ(t.tipos_columnas, (std::vector{TipoColumna::Numero, TipoColumna::Texto, TipoColumna::Fecha}));
    // A blank symbol is replaced by the default instead of being kept as a space.
    EXPECT_EQ(t.simbolo_moneda, "$");

    // The opposite case: one type for two headers. The given Moneda stays with the first column
    // and the second is filled with Automatico.
    auto corta = ProyectoVslk::desde_json(
        R"({"version": 1, "tablas": {"t": {"nombre_archivo": "t", "encabezados": ["a", "b"], "filas": [], "tipos_columnas": ["Moneda"]}}})");
    ASSERT_TRUE(corta);
    EXPECT_EQ(corta->tablas.at("t").tipos_columnas, (std::vector{TipoColumna::Moneda, TipoColumna::Automatico}));
}

// A table of 16,384 headers and thousands of empty rows stands for millions of empty cells
// its few kilobytes do not hold: the workspace does not open.
TEST(ProyectoVslk, TablaDeFilasVaciasDesmedida) {
    std::string texto = R"({"version": 1, "tablas": {"t": {"nombre_archivo": "t", "encabezados": [)";
    // The comma goes in front of each header except the first, so no trailing comma makes the JSON
    // invalid and the size check is what rejects it.
    for (int c = 0; c < 16384; ++c) texto += (c ? ",\"" : "\"") + std::to_string(c) + "\"";
    texto += R"(], "filas": [)";
    for (int f = 0; f < 2000; ++f) texto += f ? ",[]" : "[]";
    texto += "]}}}";
    const auto p = ProyectoVslk::desde_json(texto);
    ASSERT_FALSE(p);
    // The size limit is reported with the same kind as a syntax error, so a caller that handles
    // Json errors handles this one as well. The product in the message is 2000 x 16384 = 32768000.
    EXPECT_EQ(p.error().tipo, ErrorTabla::Tipo::Json);
    EXPECT_TRUE(p.error().detalle.starts_with("la tabla de 2000 filas y 16384 columnas tendría 32768000 celdas, casi "
                                              "todas vacías: demasiadas para un documento de "))
        << p.error().detalle;
}

TEST(ProyectoVslk, LoDesconocidoNoVuelveAEscribirse) {
    auto p = ProyectoVslk::desde_json(R"({"version": 1, "otro": [1, 2], "nombre": "n"})");
    ASSERT_TRUE(p);
    const auto texto = p->a_json();
    ASSERT_TRUE(texto);
    // Unknown members are skipped on reading and not kept, so opening and saving a document that
    // holds them drops them.
    EXPECT_EQ(texto->find("otro"), std::string::npos);
}

TEST(ProyectoVslk, IdaYVueltaConPythonYOrdenDeMiembros) {
    ProyectoVslk p = ProyectoVslk::demo();
    // Gathers what a JSON writer can get wrong: a quote and a backslash in a table name, a tab and
    // a non-ASCII letter in headers, a line break and a control character in a cell, an empty
    // cell, a negative fraction and a very large number.
    p.tablas["Zeta \"rara\"\\"] = tabla("z", {"x\ty", "ñ"}, {{T("a\nb\x01"), B(true)}, {V(), N(-0.5)}, {N(1e300), T("/")}});
    p.consultas_guardadas.push_back({"q\"", "SELECT\r\n1", ""});
    p.borrador_json = "\b\f{";
    CarpetaPrueba c;
    // Neither a nor b exists yet, so the save has to create both folders before it writes.
    const auto ruta = c / "a" / "b" / "espacio.vslk";
    ASSERT_TRUE(p.guardar_archivo(ruta));
    auto leido = ProyectoVslk::cargar_archivo(ruta);
    ASSERT_TRUE(leido) << leido.error().mensaje();
    EXPECT_EQ(*leido, p);

    // A second, independent parser reads the file, so an escaping mistake shared by our writer and
    // reader cannot pass unnoticed.
    EXPECT_TRUE(json_valido_para_python(ruta));
    // Python dictionaries keep the order in which members were read, so joining the keys shows the
    // order in the file. The line break in the expected text comes from print.
    const auto orden = ejecutar({kPython, "-c", "import json,sys; d=json.load(open(sys.argv[1])); print(','.join(d))", ruta.string()});
    EXPECT_EQ(orden.texto, "version,nombre,tablas,script_sql,consultas_guardadas,borrador_json\n");
    const auto texto = leer_archivo(ruta);
    EXPECT_NE(texto.back(), '\n');
    // Tables are written in byte order of their names, whatever the order of insertion: uppercase
    // Z comes before lowercase s, although Zeta was added last.
    EXPECT_LT(texto.find("\"Zeta"), texto.find("\"sucursales\""));
    EXPECT_LT(texto.find("\"sucursales\""), texto.find("\"ventas\""));
}

TEST(ProyectoVslk, UnNumeroNoFinitoGuardadoVuelveACargar) {
    ProyectoVslk p = ProyectoVslk::nuevo();
    // JSON has no way to write infinity. The test asks that the saved text can be opened again,
    // and leaves open which value the cell then holds.
    p.tablas["t"] = tabla("t", {"a"}, {{N(std::numeric_limits<double>::infinity())}});
    const auto texto = p.a_json();
    ASSERT_TRUE(texto);
    EXPECT_TRUE(ProyectoVslk::desde_json(*texto));
}

TEST(ProyectoVslk, FallosDeArchivo) {
    CarpetaPrueba c;
    auto falta = ProyectoVslk::cargar_archivo(c / "no.vslk");
    ASSERT_FALSE(falta);
    EXPECT_EQ(falta.error().tipo, ErrorTabla::Tipo::Io);
    EXPECT_TRUE(falta.error().mensaje().starts_with("Error de entrada/salida: ")) << falta.error().mensaje();

    // The byte F1 is ñ in Latin-1 but does not form valid UTF-8 here. The failure counts as Io,
    // not Json, because the text is rejected before it is parsed.
    c.escribir("latin.vslk", "{\"version\": 1, \"nombre\": \"\xF1\"}");
    auto latin = ProyectoVslk::cargar_archivo(c / "latin.vslk");
    ASSERT_FALSE(latin);
    EXPECT_EQ(latin.error().tipo, ErrorTabla::Tipo::Io);

    // A save that cannot take the place of what is there leaves it as it was and no
    // temporary file behind.
    std::filesystem::create_directory(c / "ocupado.vslk");
    // With a file inside it, the directory cannot be replaced by the saved document, which forces
    // the last step of the save to fail.
    c.escribir("ocupado.vslk/dentro", "x");
    auto r = ProyectoVslk::nuevo().guardar_archivo(c / "ocupado.vslk");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().tipo, ErrorTabla::Tipo::Io);
    EXPECT_EQ(leer_archivo(c / "ocupado.vslk" / "dentro"), "x");
    std::size_t archivos = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(c.ruta())) ++archivos;
    // The iterator does not go down into folders, so the two entries are latin.vslk and
    // ocupado.vslk. A leftover temporary file would make three.
    EXPECT_EQ(archivos, 2u);

    // A folder that cannot be made (a file stands in its way) is reported by the write.
    c.escribir("archivo", "x");
    auto sin_carpeta = ProyectoVslk::nuevo().guardar_archivo(c / "archivo" / "d.vslk");
    ASSERT_FALSE(sin_carpeta);
    EXPECT_EQ(sin_carpeta.error().tipo, ErrorTabla::Tipo::Io);
}

// ---- the example workspace ------------------------------------------------------------

std::string ejecutar_demo(std::string_view script) {
    ProyectoVslk p = ProyectoVslk::demo();
    auto r = ejecutar_script_sql(p.tablas, script);
    if (!r) return "error: " + r.error();
    if (!r->tabla_resultado) return "(sin tabla)";
    return encabezados_de(*r->tabla_resultado) + ": " + filas_de(*r->tabla_resultado);
}

TEST(ProyectoVslkDemo, ContenidoYConsultas) {
    const ProyectoVslk p = ProyectoVslk::demo();
    // Two separate calls must compare equal, so the demo may not depend on the clock or on random
    // values.
    EXPECT_EQ(p, ProyectoVslk::demo());
    EXPECT_EQ(p.nombre, "Vudiv Velto — Espacio SQL Demo");
    ASSERT_EQ(p.consultas_guardadas.size(), 4u);
    EXPECT_EQ(p.consultas_guardadas[0].sql, p.script_sql);
    EXPECT_FALSE(p.script_sql.ends_with('\n'));
    // Fourteen line breaks and none at the end make a script of fifteen lines.
    EXPECT_EQ(std::count(p.script_sql.begin(), p.script_sql.end(), '\n'), 14);
    EXPECT_EQ(std::count(p.borrador_json.begin(), p.borrador_json.end(), '\n'), 21);

    const auto& ventas = p.tablas.at("ventas");
    // The product code is text, because as a number it would lose its leading zeros and become
    // 142.
    EXPECT_EQ(valor(ventas.celda(0, 3)), "t:00142");
    EXPECT_EQ(valor(ventas.celda(0, 1)), "t:2026-10-02");
    EXPECT_EQ(valor(ventas.celda(7, 7)), "n:7250");
    EXPECT_EQ(valor(p.tablas.at("sucursales").celda(2, 1)), "t:Planta Querétaro");
    // Column 7 holds a stored total, not a formula, so each row is checked against the product of
    // columns 5 and 6.
    for (std::size_t i = 0; i < ventas.filas.size(); ++i)
        EXPECT_EQ(ventas.celda(i, 7).como_numero(), ventas.celda(i, 5).como_numero() * ventas.celda(i, 6).como_numero());

    EXPECT_EQ(ejecutar_demo(p.script_sql),
              "Sucursal,Region,Pedidos,Total_Unidades,Venta_Total,Desempeno: "
              "t:Centro CDMX,t:Centro,n:2,n:29,n:23300,t:Destacada | "
              "t:Matriz Guadalajara,t:Occidente,n:2,n:15,n:19800,t:Destacada | "
              "t:Planta Querétaro,t:Bajío,n:2,n:15,n:15750,t:En desarrollo | "
              "t:Cedis Monterrey,t:Norte,n:2,n:14,n:15500,t:En desarrollo");
    // The average price agrees with the other two figures in each row: 25500 / 30 = 850, 22400 / 7
    // = 3200 and 15950 / 11 = 1450. Rows come by falling total.
    EXPECT_EQ(ejecutar_demo(p.consultas_guardadas[1].sql),
              "SKU,Producto,Piezas,Total,Precio_Prom: "
              "t:00142,t:Sensor Industrial A1,n:30,n:25500,n:850 | "
              "t:00780,t:Controlador PLC Mini,n:7,n:22400,n:3200 | "
              "t:00419,t:Válvula Hidráulica V4,n:11,n:15950,n:1450");
    for (const auto& c : p.consultas_guardadas) EXPECT_FALSE(ejecutar_demo(c.sql).starts_with("error")) << c.nombre;
}

TEST(ProyectoVslkDemo, GuardadoYReleido) {
    const ProyectoVslk p = ProyectoVslk::demo();
    const auto texto = p.a_json();
    ASSERT_TRUE(texto);
    auto leido = ProyectoVslk::desde_json(*texto);
    ASSERT_TRUE(leido);
    EXPECT_EQ(*leido, p);
    EXPECT_LT(texto->find("\"sucursales\": {"), texto->find("\"ventas\": {"));
    // Pins the indentation at depth: eight spaces for the elements and six for the closing
    // bracket, with one type on each line.
    EXPECT_NE(texto->find("\"tipos_columnas\": [\n        \"Automatico\",\n        \"Automatico\",\n        \"Automatico\",\n"
                          "        \"Automatico\",\n        \"Moneda\"\n      ]"),
              std::string::npos);
    EXPECT_EQ(texto->find("formulas_"), std::string::npos);
}

}  // namespace
}  // namespace sulko
