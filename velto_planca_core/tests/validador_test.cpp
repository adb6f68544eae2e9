// Record rules: the lenient number reader, the date check, record validation and the audit.
#include "velto_planca_core/modelo.hpp"
#include "velto_planca_core/validador.hpp"

#include "carpeta_temporal.hpp"
#include "formularios_prueba.hpp"
#include "ordenes_prueba.hpp"
#include "sqlite_prueba.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace planca {
namespace {

TEST(NumeroFlexible, LeeLoQueSeTecleaYRechazaLoDemas) {
    struct Caso {
        std::string texto;
        std::optional<double> valor;
    };
    // Commas are dropped as thousands separators and never read as a decimal point, so "1,5" is 15
    // and "12,50 USD" is 1250. Plain spaces inside are dropped too, but a tab or a no-break space
    // makes the text invalid, as does a lower-case currency code. Taking the inner MXN out of
    // "MMXNXN5" would leave "MXN5", which must not be stripped again into 5. "1e400" overflows a
    // double and gives no value rather than infinity.
    const std::vector<Caso> casos = {
        {"$ 1,250.50 MXN", 1250.5}, {"1,5", 15},       {"12,50 USD", 1250}, {" -3.5e2 ", -350},
        {".5", 0.5},                {"5.", 5},         {"+7", 7},           {"1 000", 1000},
        {"mxn 10", std::nullopt},   {"inf", std::nullopt}, {"NaN", std::nullopt}, {".", std::nullopt},
        {"1.2.3", std::nullopt},    {"   ", std::nullopt}, {"$ , $", std::nullopt}, {"1e400", std::nullopt},
        {"1\t000", std::nullopt},   {"1\u00A0000", std::nullopt}, {"", std::nullopt}, {"MMXNXN5", std::nullopt},
    };
    // Exact comparison is sound here because every expected number is an integer or ends in .5,
    // which a double holds exactly.
    for (const Caso& c : casos) EXPECT_EQ(parsear_numero_flexible(c.texto), c.valor) << "'" << c.texto << "'";
}

TEST(FechaValida, SoloFechasQueExistenConDigitosAscii) {
    // The accepted years run from 1900 to 2100, both included, and spaces around the date are
    // ignored. 2000 is a leap year, being divisible by 400, and 2100 is not, so only the first has
    // a 29 February. Month and day need two ASCII digits each: a sign or a space in place of a
    // digit, as in "+1" or " 1", is refused although many integer readers take it, and so are
    // full-width digits.
    const std::vector<std::pair<std::string, bool>> casos = {
        {"2024-02-29", true},  {" 2024-12-31 ", true}, {"1900-01-01", true},       {"2100-12-31", true},
        {"2023-02-29", false}, {"2024-2-29", false},   {"1899-12-31", false},      {"2101-01-01", false},
        {"2024-02-29T10:00", false}, {"2024-04-31", false}, {"2024-00-10", false}, {"2024-01-00", false},
        {"2024-+1-15", false}, {"2024- 1-15", false},  {"２０２４-01-15", false},   {"2024-01-15-", false},
        {"2000-02-29", true},  {"2100-02-29", false},  {"", false},
    };
    for (const auto& [texto, valida] : casos) EXPECT_EQ(es_fecha_valida(texto), valida) << texto;
}

using tabro::ValorCelda;

using prueba::campo;

// The message a field gives for a value, alone in its form over an empty table.
std::optional<std::string> mensaje_de(const CampoFormulario& c, std::string valor) {
    PlantillaFormulario p;
    p.campos = {c};
    const ProyectoVplc d = ProyectoVplc::desde_plantilla(p);
    // The last two arguments say that no stored row is being edited, so none is left out of the
    // duplicate search.
    const ResultadoValidacion r = d.validar_registro({std::move(valor)}, d.registros, false, 0);
    // A result is valid exactly when its error list is empty. The checks are EXPECT because
    // gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(r.valido, r.errores.empty());
    if (r.valido) return std::nullopt;
    EXPECT_EQ(r.errores.size(), 1U);
    EXPECT_EQ(r.errores[0].etiqueta, c.etiqueta);
    EXPECT_EQ(r.errores[0].indice_campo, 0U);
    return r.errores[0].mensaje;
}

TEST(ValidacionRegistro, UnaReglaPorCampo) {
    const std::optional<std::string> ok;
    const std::string obligatorio = "Campo obligatorio: captura un valor.";
    const std::string casilla = "Esta casilla es obligatoria y debe quedar marcada.";
    const std::string numero = "Ingresa un valor numérico válido (ej. 1250.50).";
    const std::string escala = "La calificación debe estar entre 1 y 5.";
    const std::string fecha = "Usa formato YYYY-MM-DD válido (ej. 2026-11-21).";
    const std::string telefono = "Ingresa un teléfono válido (al menos 7 dígitos).";
    // Builds a field of the given kind and lets the adjustment set only the rule under test. The
    // field is returned by value, so the cases share no state.
    auto con = [](TipoCampo t, auto ajuste) {
        CampoFormulario c = campo("Valor", t);
        ajuste(c);
        return c;
    };
    auto requerido = [](CampoFormulario& c) { c.obligatorio = true; };
    auto nada = [](CampoFormulario&) {};
    // Lengths count characters, not bytes: "Añ" takes three bytes in UTF-8 but is still too short
    // for a minimum of 3.
    auto min3 = [](CampoFormulario& c) { c.min_longitud = 3; };
    auto max2 = [](CampoFormulario& c) { c.max_longitud = 2; };
    // The spaces around the prefix are not part of it: the message quotes 'REQ-', and " REQ-001 "
    // passes. Case does count, so "req-001" fails.
    auto prefijo = [](CampoFormulario& c) { c.patron_prefijo = " REQ- "; };
    auto min1000 = [](CampoFormulario& c) { c.min_valor = 1000; };
    auto min10 = [](CampoFormulario& c) { c.min_valor = 10; };
    auto max2_5 = [](CampoFormulario& c) { c.max_valor = 2.5; };
    // A small limit checks how the message writes numbers: 0.0001 must appear in full, neither
    // rounded to zero nor padded with zeros.
    auto min_chico = [](CampoFormulario& c) { c.min_valor = 0.0001; };
    // Options are trimmed before comparing, so " Rojo " accepts "Rojo", but "rojo" is still
    // outside the catalogue.
    auto opciones = [](CampoFormulario& c) { c.opciones = {" Rojo ", "Verde"}; };
    auto req_opciones = [](CampoFormulario& c) {
        c.obligatorio = true;
        c.opciones = {"Rojo", "Verde"};
    };
    // A maximum of 1 is raised to 2, as the message "entre 1 y 2" shows.
    auto escala1 = [](CampoFormulario& c) { c.escala_max = 1; };
    // The mask is 12 characters long, so "5512345" fails it despite having the seven digits that
    // satisfy a phone without a mask. The example in the message fills each 9 with the next digit,
    // counting from 1: (12) 3456-78.
    auto mascara = [](CampoFormulario& c) {
        c.mascara = "(99) 9999-99";
        c.min_longitud = 1;
    };
    struct Caso {
        CampoFormulario campo;
        std::string valor;
        std::optional<std::string> mensaje;
    };
    // A null message means that the value is accepted. Blank input passes unless the field is
    // required, even for a number. A required box takes "Sí" or a padded "true", but not "SÍ" or
    // "yes". The scale needs a whole number with a small tolerance: 3.0000001 passes and 3.5 does
    // not. A list without options accepts any text. In a multiple choice, empty pieces between
    // semicolons are skipped, so " ; ; " counts as nothing selected while "Rojo;; Verde " is two
    // valid options.
    const std::vector<Caso> casos = {
        {con(TipoCampo::Casilla, requerido), "Sí", ok},
        {con(TipoCampo::Casilla, requerido), " true ", ok},
        {con(TipoCampo::Casilla, requerido), "SÍ", casilla},
        {con(TipoCampo::Casilla, requerido), "yes", casilla},
        {con(TipoCampo::Casilla, nada), "no", ok},
        {con(TipoCampo::TextoCorto, requerido), "   ", obligatorio},
        {con(TipoCampo::Numero, nada), "   ", ok},
        {con(TipoCampo::TextoCorto, min3), "Añ", "Debe tener al menos 3 caracteres."},
        {con(TipoCampo::TextoCorto, min3), "Año", ok},
        {con(TipoCampo::TextoCorto, max2), "Año", "No puede exceder 2 caracteres."},
        {con(TipoCampo::TextoCorto, prefijo), "req-001", "Debe iniciar con el prefijo 'REQ-'."},
        {con(TipoCampo::TextoCorto, prefijo), " REQ-001 ", ok},
        {con(TipoCampo::Moneda, min1000), "$ 1,250.50 MXN", ok},
        {con(TipoCampo::Moneda, min1000), "mxn 10", numero},
        {con(TipoCampo::Numero, min10), "9.99", "El valor mínimo permitido es 10."},
        {con(TipoCampo::Numero, max2_5), "3", "El valor máximo permitido es 2.5."},
        {con(TipoCampo::Numero, min_chico), "0", "El valor mínimo permitido es 0.0001."},
        {con(TipoCampo::Escala, nada), "3", ok},
        {con(TipoCampo::Escala, nada), "3.0000001", ok},
        {con(TipoCampo::Escala, nada), "3.5", escala},
        {con(TipoCampo::Escala, nada), "0", escala},
        {con(TipoCampo::Escala, nada), "6", escala},
        {con(TipoCampo::Escala, nada), "tres", "Selecciona una calificación del 1 al 5."},
        {con(TipoCampo::Escala, escala1), "3", "La calificación debe estar entre 1 y 2."},
        {con(TipoCampo::Fecha, nada), "2024-02-29", ok},
        {con(TipoCampo::Fecha, nada), "2023-02-29", fecha},
        {con(TipoCampo::ListaOpciones, opciones), "Rojo", ok},
        {con(TipoCampo::ListaOpciones, opciones), "rojo", "Selecciona una opción válida del catálogo."},
        {con(TipoCampo::ListaOpciones, nada), "lo que sea", ok},
        {con(TipoCampo::SeleccionMultiple, req_opciones), " ; ; ", "Selecciona al menos una opción."},
        {con(TipoCampo::SeleccionMultiple, req_opciones), "Rojo; verde",
         "Una o más opciones marcadas no pertenecen al catálogo."},
        {con(TipoCampo::SeleccionMultiple, req_opciones), "Rojo;; Verde ", ok},
        {con(TipoCampo::Correo, nada), "ana@empresa", "Ingresa un correo electrónico válido (ej. usuario@empresa.com)."},
        {con(TipoCampo::Correo, nada), "ana@empresa.mx", ok},
        {con(TipoCampo::Telefono, nada), "55 1234 56", ok},
        {con(TipoCampo::Telefono, nada), "(55) 123-45", ok},
        {con(TipoCampo::Telefono, nada), "123-456", telefono},
        {con(TipoCampo::Telefono, mascara), "(55) 1234-56", ok},
        {con(TipoCampo::Telefono, mascara), "5512345",
         "Formato requerido '(99) 9999-99' (longitud 12, ejemplo: (12) 3456-78)."},
        {con(TipoCampo::FolioCodigo, requerido), "x", ok},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(mensaje_de(c.campo, c.valor), c.mensaje) << nombre_variante(c.campo.tipo) << " '" << c.valor << "'";
}

TEST(ValidacionRegistro, OcultosYRegistrosCortos) {
    PlantillaFormulario p;
    CampoFormulario control = campo("Control", TipoCampo::Casilla);
    CampoFormulario oculto = campo("Oculto", TipoCampo::TextoCorto);
    oculto.obligatorio = true;
    oculto.visible_si_columna = "Control";
    // A section takes no value, so marking it required must not produce an error.
    CampoFormulario seccion = campo("S", TipoCampo::Seccion);
    seccion.obligatorio = true;
    CampoFormulario final = campo("Final", TipoCampo::Numero);
    final.obligatorio = true;
    p.campos = {control, oculto, seccion, final};
    const ProyectoVplc d = ProyectoVplc::desde_plantilla(p);
    // The record has one value for four fields, and the missing ones read as empty. The unticked
    // control hides the second field, which leaves the last as the only error. Its index is 3
    // because positions count every field of the form, the hidden one and the section included.
    const ResultadoValidacion r = d.validar_registro({"false"}, d.registros, false, 0);
    ASSERT_EQ(r.errores.size(), 1U);
    EXPECT_EQ(r.errores[0].indice_campo, 3U);
    EXPECT_EQ(r.error_de_campo(3), "Campo obligatorio: captura un valor.");
    EXPECT_EQ(r.error_de_campo(1), std::nullopt);
    // Ticking the control shows the second field, so its missing value now counts along with the
    // last one.
    EXPECT_EQ(d.validar_registro({"true"}, d.registros, false, 0).errores.size(), 2U);
}

TEST(ValidacionRegistro, Duplicados) {
    PlantillaFormulario p;
    CampoFormulario clave = campo("Clave", TipoCampo::TextoCorto);
    clave.permitir_duplicado = false;
    CampoFormulario importe = campo("Importe", TipoCampo::TextoCorto);
    importe.permitir_duplicado = false;
    CampoFormulario casilla = campo("Activo", TipoCampo::Casilla);
    casilla.permitir_duplicado = false;
    p.campos = {clave, importe, casilla};
    ProyectoVplc d = ProyectoVplc::desde_plantilla(p);
    const ValorCelda v;
    // The rows have three, one, zero and three cells, so the search must cope with columns that a
    // row does not reach. The box is ticked in two of them.
    d.registros.filas = tabro::Filas({{ValorCelda::texto("x-0"), ValorCelda::numero(1250.5), ValorCelda::booleano(true)},
                                      {ValorCelda::texto("x-1")},
                                      {},
                                      {ValorCelda::texto(" ABC-1 "), v, ValorCelda::booleano(true)}});
    const auto errores = [&](Registro r, bool excluir, std::size_t fila) {
        std::vector<std::string> m;
        for (const ErrorCampo& e : d.validar_registro(r, d.registros, excluir, fila).errores) m.push_back(e.mensaje);
        return m;
    };
    using V = std::vector<std::string>;
    // Stored " ABC-1 " matches "abc-1" once trimmed and case-folded, and zero-based row 3 is
    // reported as #4. "1250.50" is no duplicate of the number 1250.5 because the comparison is
    // between texts, and the cell's text is "1250.5". The box repeats a stored true without an
    // error, although it is set to refuse duplicates.
    EXPECT_EQ(errores({"abc-1", "1250.50", "true"}, false, 0), (V{"Valor duplicado: 'abc-1' ya existe en la fila #4."}));
    EXPECT_EQ(errores({"abc-1", "1250.5", "true"}, true, 3), (V{"Valor duplicado: '1250.5' ya existe en la fila #1."}));
    // Row 3 is the one being edited, so its own key is no duplicate; the blank amount is never one
    // either.
    EXPECT_EQ(errores({" ABC-1 ", "", "true"}, true, 3), V{});
    EXPECT_EQ(errores({"x-1", "", ""}, true, 3), (V{"Valor duplicado: 'x-1' ya existe en la fila #2."}));
    // Without headers nothing is a duplicate.
    tabro::TablaDatos sin_encabezados = d.registros;
    // The same "x-1" was refused just above; with no headers, its field has no column to search.
    sin_encabezados.encabezados.clear();
    EXPECT_TRUE(d.validar_registro({"x-1"}, sin_encabezados, false, 0).valido);

    const ResultadoAuditoria auditoria = d.auditar_registros(d.registros);
    EXPECT_TRUE(auditoria.empty());
    // The new row has index 4. The audit reports both rows of the pair, each naming the other by
    // its one-based number, and quotes the value trimmed.
    d.registros.filas.push_back({ValorCelda::texto("abc-1")});
    const ResultadoAuditoria con_repetido = d.auditar_registros(d.registros);
    ASSERT_EQ(con_repetido.size(), 2U);
    EXPECT_EQ(con_repetido[0].first, 3U);
    EXPECT_EQ(con_repetido[0].second.errores.at(0).mensaje, "Valor duplicado: 'ABC-1' ya existe en la fila #5.");
    EXPECT_EQ(con_repetido[1].first, 4U);
    EXPECT_EQ(con_repetido[1].second.errores.at(0).mensaje, "Valor duplicado: 'abc-1' ya existe en la fila #4.");
}

// The audit looks duplicates up in an index; every row's result must equal the plain scan's
// (validar_registro), on random tables with repeated keys in mixed case, numbers, blanks and
// short rows.
TEST(ValidacionRegistro, LaAuditoriaConIndiceIgualaAlRecorridoSimple) {
    // A fixed seed makes every run build the same tables, so a failing round can be repeated.
    std::mt19937 azar(58);
    const std::vector<std::string> textos = {"a", "A", " a ", "b", "B-1", "b-1", "", "  ", "ñ", "Ñ", "1250.5", "007"};
    for (int ronda = 0; ronda < 40; ++ronda) {
        PlantillaFormulario p;
        for (int c = 0; c < 4; ++c) {
            CampoFormulario f = campo("C" + std::to_string(c), c == 3 ? TipoCampo::Numero : TipoCampo::TextoCorto);
            f.permitir_duplicado = azar() % 3 == 0;
            f.obligatorio = azar() % 4 == 0;
            p.campos.push_back(f);
        }
        if (azar() % 2) p.campos[1].columna_destino = "c0";  // two fields over one column
        ProyectoVplc d = ProyectoVplc::desde_plantilla(p);
        const std::size_t filas = azar() % 60;
        for (std::size_t i = 0; i < filas; ++i) {
            tabro::Fila fila;
            // Widths go from 0 to 5 against four fields, which gives rows both shorter and longer
            // than the form.
            const std::size_t ancho = azar() % 6;
            for (std::size_t j = 0; j < ancho; ++j) {
                // The two indexes past the end of the list stand for the number 1250.5 and an
                // empty cell. The list also holds "1250.5" as text, so one key can be stored under
                // two types.
                const auto k = azar() % (textos.size() + 2);
                fila.push_back(k == textos.size()       ? ValorCelda::numero(1250.5)
                               : k == textos.size() + 1 ? ValorCelda{}
                                                        : ValorCelda::texto(textos[k]));
            }
            d.registros.filas.push_back(std::move(fila));
        }
        ResultadoAuditoria simple;
        for (std::size_t i = 0; i < filas; ++i) {
            // Each row is left out of its own search, or every non-blank key would collide with
            // itself. Only failing rows are kept, in ascending order, which is the shape the audit
            // returns.
            ResultadoValidacion v = d.validar_registro(d.registro_desde_fila(d.registros, i), d.registros, true, i);
            if (!v.valido) simple.emplace_back(i, std::move(v));
        }
        EXPECT_EQ(d.auditar_registros(d.registros), simple) << ronda;
    }
}

// sqlite3 as the judge of which rows repeat a value (ASCII case folded).
TEST(ValidacionRegistro, LasFilasRepetidasSonLasDeSqlite) {
    if (!prueba::hay_sqlite()) GTEST_SKIP() << "sqlite3 is not installed";
    std::mt19937 azar(7);
    PlantillaFormulario p;
    CampoFormulario c = campo("c", TipoCampo::TextoCorto);
    c.permitir_duplicado = false;
    p.campos = {c};
    ProyectoVplc d = ProyectoVplc::desde_plantilla(p);
    const prueba::CarpetaPrueba dir("vplc-sqlite");
    std::string csv = "c\n";
    for (int i = 0; i < 400; ++i) {
        // With 300 numbers over 400 rows and two spellings of the prefix, many values repeat, some
        // only when case is ignored.
        std::string t = (azar() % 2 ? "Folio-" : "folio-") + std::to_string(azar() % 300);
        // sqlite's built-in lower() folds ASCII only. Ñ is written in capitals throughout, so both
        // sides agree whatever they do with other letters.
        if (azar() % 5 == 0) t = "Ñ" + t;
        csv += t + "\n";
        d.registros.filas.push_back({ValorCelda::texto(t)});
    }
    dir.escribir("datos.csv", csv);
    // The import creates table t and takes the first line as its header, hence column c. Row ids
    // start at 1, so subtracting 1 gives the zero-based index that the audit uses.
    const prueba::Salida s = prueba::ejecutar(
        {"sqlite3", ":memory:", "-cmd", ".mode csv", "-cmd", ".import " + (dir.ruta() / "datos.csv").string() + " t",
         "SELECT rowid - 1 FROM t WHERE lower(c) IN (SELECT lower(c) FROM t GROUP BY lower(c) HAVING count(*) > 1) "
         "ORDER BY rowid;"});
    ASSERT_EQ(s.codigo, 0) << s.texto;
    std::string nuestras;
    for (const auto& [fila, resultado] : d.auditar_registros(d.registros)) nuestras += std::to_string(fila) + "\n";
    EXPECT_EQ(nuestras, s.texto);
    // Two empty lists would also be equal, so this makes sure that repeats were really found.
    EXPECT_FALSE(nuestras.empty());
}

}  // namespace
}  // namespace planca
