// The script compiler: commands, their refusals, notes, DESACTIVADO and the argument reader;
// the canonical writer and the round trip between the two.
#include <gtest/gtest.h>

#include "archivos_prueba.hpp"
#include "tabro_core/texto.hpp"
#include "flujos_prueba.hpp"
#include "velto_rivel_core/script.hpp"

namespace rivel {
namespace {

using Paso = tabro::PasoReceta;
using B = OperacionAvanzadaRivel;
using U = tabro::TipoUnion;
using Tt = tabro::TransformacionTexto::Tipo;

// EXPECT records a failure but does not leave the function, so a failed compilation returns an
// empty flow instead of reading a missing value. The error text is fetched only when there is one.
FlujoVrvl compilar(std::string_view texto) {
    auto r = compilar_script(texto);
    EXPECT_TRUE(r) << texto << "\n" << (r ? "" : r.error().front().mensaje);
    return r ? *r : FlujoVrvl{};
}

// The single error of a one-line script.
std::string error_de_linea(std::string_view linea) {
    auto r = compilar_script(linea);
    // A line that compiles gives a text that matches no expected message, so the comparison fails
    // and shows what happened.
    if (r) return "(compiló)";
    EXPECT_EQ(r.error().size(), 1U);
    return r.error().front().mensaje;
}

// A script without commands is valid: it gives an empty flow with the default name.
TEST(Script, VacioOSoloComentarios) {
    for (std::string_view texto : {"", "\n\n", "# nota\n// otra\n"}) {
        const FlujoVrvl f = compilar(texto);
        EXPECT_EQ(f.nombre, "Script Velto Rivel");
        EXPECT_TRUE(f.nodos.empty());
        EXPECT_TRUE(f.conexiones.empty());
    }
}

// Each line must give exactly one enabled node. Commands and keywords are matched without regard
// to case or accents, and several words can name the same type or direction.
TEST(Script, PasosDeCadaComando) {
    struct Caso {
        std::string_view linea;
        Paso paso;
    };
    // LIMPIAR_VACIAS and ELIMINAR_DUPLICADOS ignore whatever follows them. The asterisk means no
    // particular column, whether bare, quoted or in brackets. A formula takes the rest of the line
    // and gains an equals sign only if it has none. UNIR is a left join by default, takes its
    // options in either order, and the last PREFIJO wins. ORDENAR is ascending unless told
    // otherwise.
    const std::vector<Caso> casos{
        {"limpiar_vacías", Paso{Paso::EliminarFilasVacias{}}},
        {"Limpiar_Vacias", Paso{Paso::EliminarFilasVacias{}}},
        {"LIMPIAR_VACIAS extra", Paso{Paso::EliminarFilasVacias{}}},
        {"ELIMINAR_DUPLICADOS x y", Paso{Paso::EliminarDuplicados{}}},
        {"FILTRAR_CONTIENE * \"x\"", Paso{Paso::FiltrarContiene{std::nullopt, "x"}}},
        {"FILTRAR_CONTIENE \"*\" \"x\"", Paso{Paso::FiltrarContiene{std::nullopt, "x"}}},
        {"FILTRAR_CONTIENE [*] \"x\"", Paso{Paso::FiltrarContiene{std::nullopt, "x"}}},
        {"FILTRAR_CONTIENE [ Ciudad ] Madrid", Paso{Paso::FiltrarContiene{"Ciudad", "Madrid"}}},
        {"FILTRAR_FORMULA [Cantidad] > 0", Paso{Paso::FiltrarFormula{"=[Cantidad] > 0"}}},
        {"filtrar_fórmula  =[a]=1 ", Paso{Paso::FiltrarFormula{"=[a]=1"}}},
        {"RENOMBRAR \"A\"->\"B\"", Paso{Paso::RenombrarColumna{"A", "B"}}},
        {"RENOMBRAR \"A\" \"B\"", Paso{Paso::RenombrarColumna{"A", "B"}}},
        {"RENOMBRAR [A] -> [B]", Paso{Paso::RenombrarColumna{"A", "B"}}},
        {"ELIMINAR_COLUMNA \"Notas\"", Paso{Paso::EliminarColumna{"Notas"}}},
        {"CAMBIAR_TIPO \"Fecha\" fecha", Paso{Paso::CambiarTipoColumna{"Fecha", tabro::TipoColumna::Fecha}}},
        {"CAMBIAR_TIPO x número", Paso{Paso::CambiarTipoColumna{"x", tabro::TipoColumna::Numero}}},
        {"CALCULAR \"Importe\" $ [Cantidad] * [Precio]",
         Paso{Paso::AgregarColumnaCalculada{"Importe", "=[Cantidad] * [Precio]", tabro::TipoColumna::Moneda}}},
        {"UNIR \"Cat\" [Clave] = [Id]", Paso{Paso::UnirTabla{"Cat", "Clave", "Id", U::Izquierda, false, ""}}},
        {"UNIR \"Cat\" [Clave] = [Id] PRIMERA", Paso{Paso::UnirTabla{"Cat", "Clave", "Id", U::Izquierda, true, ""}}},
        {"UNIR \"Cat\" [Clave] = [Id] inner PREFIJO \"c_\" PRIMERA",
         Paso{Paso::UnirTabla{"Cat", "Clave", "Id", U::Interna, true, "c_"}}},
        {"UNIR C [a]=[b] anti PREFIJO \"x\" PREFIJO \"y\"",
         Paso{Paso::UnirTabla{"C", "a", "b", U::AntiIzquierda, false, "y"}}},
        {"ANEXAR \"Marzo\"", Paso{Paso::AnexarTabla{"Marzo"}}},
        {"ORDENAR \"Importe\"", Paso{Paso::OrdenarPorColumna{"Importe", true}}},
        {"ORDENAR \"Importe\" descendente", Paso{Paso::OrdenarPorColumna{"Importe", false}}},
        {"TRANSFORMAR \"N\" trim", Paso{Paso::TransformarTextoColumna{"N", {Tt::RecortarEspacios, ""}}}},
        {"TRANSFORMAR \"N\" MAYÚSCULAS", Paso{Paso::TransformarTextoColumna{"N", {Tt::Mayusculas, ""}}}},
        {"TRANSFORMAR \"N\" título", Paso{Paso::TransformarTextoColumna{"N", {Tt::Titulo, ""}}}},
        {"TRANSFORMAR \"N\" RELLENAR \"-\"", Paso{Paso::TransformarTextoColumna{"N", {Tt::RellenarVacios, "-"}}}},
    };
    for (const Caso& c : casos) {
        const FlujoVrvl f = compilar(c.linea);
        ASSERT_EQ(f.nodos.size(), 1U) << c.linea;
        EXPECT_EQ(f.nodos[0].paso, c.paso) << c.linea;
        EXPECT_EQ(f.nodos[0].id, "n-1");
        EXPECT_TRUE(f.nodos[0].habilitado);
    }
    // The title is made of the node's position and the category of its step.
    EXPECT_EQ(compilar("limpiar_vacías").nodos[0].titulo, "1. Limpieza");
}

TEST(Script, Rechazos) {
    struct Caso {
        std::string_view linea;
        std::string_view mensaje;
    };
    // DESACTIVADO is removed only once, so a second one is looked up as a command and is unknown.
    // In A->B the bare word runs to the next blank, so the whole text is one argument and the new
    // name is missing. A third word in UNIR that names no join type is judged as an option.
    // Messages use the canonical keyword, so "mayus" is reported as MAYUSCULAS. A backslash before
    // the closing quote escapes it and leaves the text open.
    const std::vector<Caso> casos{
        {"DESACTIVADO", "Tras DESACTIVADO falta un comando válido: Se esperaba un argumento pero la línea terminó."},
        {"DESACTIVADO DESACTIVADO LIMPIAR_VACIAS", "Instrucción desconocida 'DESACTIVADO'."},
        {"foo", "Instrucción desconocida 'FOO'."},
        {"FILTRAR_CONTIENE [Ciudad] \"a\" \"b\"", "FILTRAR_CONTIENE espera exactamente columna (o *) y texto."},
        {"FILTRAR_FORMULA   ", "Uso: FILTRAR_FORMULA =[Cantidad] > 0"},
        {"RENOMBRAR A->B", "Se esperaba un argumento pero la línea terminó."},
        {"RENOMBRAR \"A\" -> \"B\" \"C\"", "Uso: RENOMBRAR \"ColActual\" -> \"ColNueva\""},
        {"ELIMINAR_COLUMNA a b", "ELIMINAR_COLUMNA recibe un único nombre de columna."},
        {"CAMBIAR_TIPO a Entero x",
         "Uso: CAMBIAR_TIPO \"Columna\" Numero|Moneda|Texto|Porcentaje|Fecha|Booleano|Automatico"},
        {"CAMBIAR_TIPO a Entero",
         "Tipo de columna 'ENTERO' desconocido (usa Numero, Moneda, Texto, Porcentaje, Fecha, Booleano o "
         "Automatico)."},
        {"CALCULAR \"x\" Entero [a]",
         "Tipo de columna 'ENTERO' desconocido (usa Numero, Moneda, Texto, Porcentaje, Fecha, Booleano o "
         "Automatico)."},
        {"CALCULAR \"x\" num  ", "Falta la fórmula después del tipo (ej. = [Cantidad] * [Precio])."},
        {"UNIR \"Cat\" Clave=Id", "Uso: UNIR \"Alias\" [ColIzq] = [ColDer] IZQUIERDA"},
        {"UNIR \"Cat\" [A] = [B] IZQUIERDA X", "Opción desconocida 'X' en UNIR (usa PREFIJO \"...\" o PRIMERA)."},
        {"UNIR \"Cat\" [A] = [B] x", "Opción desconocida 'X' en UNIR (usa PREFIJO \"...\" o PRIMERA)."},
        {"ANEXAR", "Se esperaba un argumento pero la línea terminó."},
        {"ANEXAR \"a\" b", "Uso: ANEXAR \"AliasTabla\""},
        {"ORDENAR \"Importe\" abajo", "Dirección 'ABAJO' no válida en ORDENAR (usa ASC o DESC)."},
        {"ORDENAR \"Importe\" DESC x", "Uso: ORDENAR \"Columna\" ASC|DESC"},
        {"TRANSFORMAR \"N\" RECORTAR x", "RECORTAR no acepta argumentos adicionales."},
        {"TRANSFORMAR \"N\" mayus x", "MAYUSCULAS no acepta argumentos adicionales."},
        {"TRANSFORMAR \"N\" RELLENAR \"a\" \"b\"", "Uso: TRANSFORMAR \"Col\" RELLENAR \"Valor\""},
        {"TRANSFORMAR \"N\" girar",
         "Transformación 'GIRAR' desconocida (RECORTAR, MAYUSCULAS, MINUSCULAS, TITULO o RELLENAR \"...\")."},
        {"NOMBRE", "Uso: NOMBRE \"Nombre del flujo\" (Se esperaba un argumento pero la línea terminó.)"},
        {"DESCRIPCIÓN \"abc", "Uso: DESCRIPCION \"Texto descriptivo\" (Falta comilla doble de cierre (\").)"},
        {"ANEXAR \"a\\\"", "Falta comilla doble de cierre (\")."},
        {"ANEXAR \"a\\", "Secuencia de escape incompleta dentro de comillas."},
        {"ELIMINAR_COLUMNA [a", "Falta corchete de cierre ']'."},
        {"\"sin cerrar", "Falta comilla doble de cierre (\")."},
    };
    for (const Caso& c : casos) EXPECT_EQ(error_de_linea(c.linea), c.mensaje) << c.linea;
}

TEST(Script, ErroresPorLineaSinFlujo) {
    // Compilation goes on after an error, so both bad lines are reported, but no flow is returned
    // although the other commands are valid. Blank lines and comments count towards the line
    // numbers, which is why FOO is on 3 and ANEXAR on 5.
    auto r = compilar_script("LIMPIAR_VACIAS\n\nFOO\n# nota\nANEXAR\nELIMINAR_DUPLICADOS\n");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), (std::vector<ErrorScript>{{3, "Instrucción desconocida 'FOO'."},
                                                   {5, "Se esperaba un argumento pero la línea terminó."}}));
}

TEST(Script, NotasNombreYDesactivado) {
    // Mixes both line endings and both comment signs. Extra words after NOMBRE are ignored, and a
    // later NOMBRE replaces the earlier one even behind DESACTIVADO, which has no effect on it.
    const FlujoVrvl f = compilar(
        "# uno\r\n//  dos \r\nLIMPIAR_VACIAS\r\n# perdida\nNOMBRE \"Flujo\" resto\nDESCRIPCIÓN \"D\"\n"
        "desactivado eliminar_duplicados\nDESACTIVADO NOMBRE \"Final\"\n#  \n# Script Velto Rivel v1\n"
        "ANEXAR \"x\"\n# al final");
    EXPECT_EQ(f.nombre, "Final");
    EXPECT_EQ(f.descripcion, "D");
    ASSERT_EQ(f.nodos.size(), 3U);
    // Comment lines that follow each other are trimmed and joined with a line feed into the note
    // of the next step.
    EXPECT_EQ(f.nodos[0].notas, "uno\ndos");
    // The comment "perdida" stands before NOMBRE, and that command uses it up, so it does not
    // reach the next step.
    EXPECT_EQ(f.nodos[1].notas, "");
    EXPECT_FALSE(f.nodos[1].habilitado);
    // An empty comment and the script's own header line are not notes. The comment after the last
    // step has no node to belong to.
    EXPECT_EQ(f.nodos[2].notas, "");
    EXPECT_EQ(f.nodos[2].titulo, "3. Multi-Tabla");
    EXPECT_EQ(f.nodos[2].id, "n-3");
    // Every node chained, disabled ones too.
    FlujoVrvl cadena = f;
    // Rebuilding the chain on a copy gives the reference, so the test need not spell out each
    // connection.
    cadena.reconectar_en_cadena();
    EXPECT_EQ(f.conexiones, cadena.conexiones);
    // Three nodes give three connections, one more than the links between neighbours.
    EXPECT_EQ(f.conexiones.size(), 3U);
}

TEST(Script, LectorDeArgumentos) {
    struct Caso {
        std::string_view entrada;
        std::string valor;
        std::string_view resto;
    };
    // The rest is returned untouched, leading blanks included. Only the line feed and tab escapes
    // have a meaning; with any other, the character after the backslash stands for itself, so \r
    // gives the letter r. A quote or bracket inside a bare word is ordinary text. Unicode blanks
    // are skipped before a word and also end it.
    const std::vector<Caso> casos{
        {"  \"a\\\"b\" x", "a\"b", " x"},
        {"\"C:\\\\datos\\\\a.csv\"", "C:\\datos\\a.csv", ""},
        {"\"\\n\\t\\r\\x\"", "\n\tr" "x", ""},
        {"\"\"resto", "", "resto"},
        {"[ Col A ]tras", "Col A", "tras"},
        {"pal\"abra[x] y", "pal\"abra[x]", " y"},
        {"\u3000palabra\u00a0más", "palabra", "\u00a0más"},
    };
    for (const Caso& c : casos) {
        auto r = leer_argumento_script(c.entrada);
        ASSERT_TRUE(r) << c.entrada;
        EXPECT_EQ(r->valor, c.valor);
        EXPECT_EQ(r->resto, c.resto);
    }
    // Nested brackets are all removed, together with the blanks outside and inside them.
    EXPECT_EQ(quitar_corchetes(" [[Col]] "), "Col");
    EXPECT_EQ(quitar_corchetes("[ a ]"), "a");
    // The formula is trimmed and given an equals sign, which is not doubled when already there.
    EXPECT_EQ(preparar_formula_script("  [a] + 1 "), "=[a] + 1");
    EXPECT_EQ(preparar_formula_script("=1"), "=1");
    // A carriage return is written raw, since the reader would turn an escaped one into the letter
    // r. Quotes, backslashes, tabs and line feeds are escaped.
    EXPECT_EQ(citar_texto_script("a\"b\\c\td\ne\r"), "\"a\\\"b\\\\c\\td\\ne\r\"");
}

// Leaves everything but the name at the struct's defaults, so the script shows only what a test
// adds.
FlujoVrvl flujo_con_nombre(std::string nombre) {
    FlujoVrvl f;
    f.nombre = std::move(nombre);
    return f;
}

TEST(Generador, CabeceraYNombre) {
    EXPECT_EQ(generar_script_flujo(flujo_con_nombre("Ventas")),
              "# Script Velto Rivel v1 (compatible con exportación a .vrcp)\nNOMBRE \"Ventas\"\n");
    // A blank name leaves out the NOMBRE line. One with visible text is written with its outer
    // blanks, as " X " shows below.
    EXPECT_EQ(generar_script_flujo(flujo_con_nombre("  ")),
              "# Script Velto Rivel v1 (compatible con exportación a .vrcp)\n");
    FlujoVrvl f = flujo_con_nombre(" X ");
    f.descripcion = "a\"b";
    // The blank line after the header appears only once there are nodes; the two flows above have
    // none and end without it.
    f.nodos.push_back(nodo_paso("n-1"));
    EXPECT_EQ(generar_script_flujo(f),
              "# Script Velto Rivel v1 (compatible con exportación a .vrcp)\nNOMBRE \" X \"\n"
              "DESCRIPCION \"a\\\"b\"\n\nLIMPIAR_VACIAS\n");
}

TEST(Generador, LineaDeCadaPaso) {
    struct Caso {
        Paso paso;
        std::string_view linea;
    };
    // A column gives the same line with or without its brackets. Formulas are trimmed and get
    // their equals sign, and an empty one is written as a lone sign. UNIR names its join type and
    // leaves out only an empty prefix, so one made of a blank is kept. Tabs, line feeds and
    // backslashes in quoted texts appear as escapes.
    const std::vector<Caso> casos{
        {Paso{Paso::EliminarDuplicados{}}, "ELIMINAR_DUPLICADOS"},
        {Paso{Paso::FiltrarContiene{std::nullopt, "a\tb"}}, "FILTRAR_CONTIENE * \"a\\tb\""},
        {Paso{Paso::FiltrarContiene{"[Ciudad]", "x"}}, "FILTRAR_CONTIENE [Ciudad] \"x\""},
        {Paso{Paso::FiltrarContiene{"Ciudad", "x"}}, "FILTRAR_CONTIENE [Ciudad] \"x\""},
        {Paso{Paso::RenombrarColumna{"a", "b"}}, "RENOMBRAR \"a\" -> \"b\""},
        {Paso{Paso::EliminarColumna{"c\\d"}}, "ELIMINAR_COLUMNA \"c\\\\d\""},
        {Paso{Paso::CambiarTipoColumna{"c", tabro::TipoColumna::Porcentaje}}, "CAMBIAR_TIPO \"c\" Porcentaje"},
        {Paso{Paso::AgregarColumnaCalculada{"Total", " [Cantidad] * [Precio]", tabro::TipoColumna::Numero}},
         "CALCULAR \"Total\" Numero =[Cantidad] * [Precio]"},
        {Paso{Paso::AgregarColumnaCalculada{"T", "", tabro::TipoColumna::Automatico}}, "CALCULAR \"T\" Automatico ="},
        {Paso{Paso::UnirTabla{"Cat", "a", "b", U::Completa, false, ""}}, "UNIR \"Cat\" [a] = [b] COMPLETA"},
        {Paso{Paso::UnirTabla{"Cat", "[a]", "b", U::SemiIzquierda, true, " "}},
         "UNIR \"Cat\" [a] = [b] SEMI_IZQUIERDA PREFIJO \" \" PRIMERA"},
        {Paso{Paso::AnexarTabla{"x"}}, "ANEXAR \"x\""},
        {Paso{Paso::OrdenarPorColumna{"x", false}}, "ORDENAR \"x\" DESC"},
        {Paso{Paso::TransformarTextoColumna{"x", {Tt::Minusculas, ""}}}, "TRANSFORMAR \"x\" MINUSCULAS"},
        {Paso{Paso::TransformarTextoColumna{"x", {Tt::RellenarVacios, "l\nf"}}}, "TRANSFORMAR \"x\" RELLENAR \"l\\nf\""},
        {Paso{Paso::FiltrarFormula{"[a]>0"}}, "FILTRAR_FORMULA =[a]>0"},
    };
    for (const Caso& c : casos) {
        // The empty name keeps NOMBRE out of the script, so the expected text is just the header,
        // a blank line and the command.
        FlujoVrvl f = flujo_con_nombre("");
        f.nodos.push_back(nodo_paso("n-1", c.paso));
        const std::string script = generar_script_flujo(f);
        const std::string esperado =
            "# Script Velto Rivel v1 (compatible con exportación a .vrcp)\n\n" + std::string(c.linea) + "\n";
        EXPECT_EQ(script, esperado);
    }
}

TEST(Generador, NotasDesactivadosYBloques) {
    FlujoVrvl f = flujo_con_nombre("");
    f.nodos.push_back(nodo_paso("n-1", Paso{Paso::EliminarDuplicados{}}));
    f.nodos.back().habilitado = false;
    // Each line of the note is trimmed and gets its own comment sign, and the empty one in the
    // middle is kept as "# ". The final line feed adds no further comment.
    f.nodos.back().notas = " uno \r\n\ntres\n";
    f.nodos.push_back(nodo_bloque("n-2", B{B::BifurcarRama{}}));
    // The script has no command for a block, so it is written as a comment in either state, and
    // DESACTIVADO does not appear before it.
    f.nodos.back().habilitado = false;
    f.nodos.push_back(nodo_paso("n-3"));
    EXPECT_EQ(generar_script_flujo(f),
              "# Script Velto Rivel v1 (compatible con exportación a .vrcp)\n\n"
              "# uno\n# \n# tres\nDESACTIVADO ELIMINAR_DUPLICADOS\n"
              "# [AVANZADO] Bloque n-2: Bifurcar tabla -> Rama A y Rama B\nLIMPIAR_VACIAS\n");
    // Read back: the block is gone, its line a note of the next step.
    const FlujoVrvl leido = compilar(generar_script_flujo(f));
    ASSERT_EQ(leido.nodos.size(), 2U);
    // The empty comment in the middle is dropped when read, so the note comes back with two lines
    // instead of three.
    EXPECT_EQ(leido.nodos[0].notas, "uno\ntres");
    EXPECT_FALSE(leido.nodos[0].habilitado);
    EXPECT_EQ(leido.nodos[1].notas, "[AVANZADO] Bloque n-2: Bifurcar tabla -> Rama A y Rama B");
}

// A text with what quoting must survive: quotes, backslashes, tabs, line feeds, accents.
std::string texto_al_azar(prueba::Azar& azar) {
    static constexpr std::string_view kPiezas[] = {"a", "Z", " ", "\"", "\\", "\t", "\n", "ñ", "é", "[", "#", "=", "1"};
    std::string s;
    // At least one piece is used, so the text is not empty, but it may still be all blanks. The
    // round trip has to allow for that.
    const std::size_t n = 1 + azar(8);
    for (std::size_t i = 0; i < n; ++i) s += kPiezas[azar(std::size(kPiezas))];
    return s;
}

// A column name the canonical form can carry: no ']', no line feed, no outer blanks.
std::string columna_al_azar(prueba::Azar& azar) {
    static constexpr std::string_view kPiezas[] = {"a", "B", "ñ", "\"", "\\", "1", " x"};
    // The fixed first letter keeps the name from being empty or starting with a blank. The piece "
    // x" puts a blank inside it but cannot leave one at the end.
    std::string s = "c";
    const std::size_t n = azar(4);
    for (std::size_t i = 0; i < n; ++i) s += kPiezas[azar(std::size(kPiezas))];
    return s;
}

Paso paso_al_azar(prueba::Azar& azar) {
    // The cast needs the column types to be numbered from 0 to 6. The type is drawn for every
    // step, even one that does not use it.
    const auto tipo = static_cast<tabro::TipoColumna>(azar(7));
    const auto col = [&] { return columna_al_azar(azar); };
    const auto txt = [&] { return texto_al_azar(azar); };
    switch (azar(12)) {
        case 0: return Paso{Paso::EliminarFilasVacias{}};
        case 1: return Paso{Paso::EliminarDuplicados{}};
        case 2: return Paso{Paso::FiltrarContiene{azar(2) ? std::optional<std::string>(col()) : std::nullopt, txt()}};
        // Values inside braces are evaluated from left to right, so a given seed builds the same
        // step with any compiler. With a function call in parentheses the order would be open.
        case 3: return Paso{Paso::RenombrarColumna{txt(), txt()}};
        case 4: return Paso{Paso::EliminarColumna{txt()}};
        case 5: return Paso{Paso::CambiarTipoColumna{txt(), tipo}};
        // The formula already starts with an equals sign, the form the reader returns, so the step
        // can be compared directly.
        case 6: return Paso{Paso::AgregarColumnaCalculada{txt(), "=[" + col() + "] * 2", tipo}};
        case 7:
            // The key columns are written between brackets without escapes, so they use the
            // restricted names. The alias and the prefix are quoted and can hold arbitrary text.
            return Paso{Paso::UnirTabla{txt(), col(), col(), static_cast<U>(azar(6)), azar(2) == 1,
                                        azar(2) ? txt() : std::string()}};
        case 8: return Paso{Paso::AnexarTabla{txt()}};
        case 9: return Paso{Paso::OrdenarPorColumna{txt(), azar(2) == 1}};
        case 10: {
            const auto t = static_cast<Tt>(azar(5));
            // Only filling blanks has a value to write. For the other kinds a text would be lost
            // in the script and the comparison would fail, so it stays empty.
            return Paso{Paso::TransformarTextoColumna{txt(), {t, t == Tt::RellenarVacios ? txt() : std::string()}}};
        }
        default: return Paso{Paso::FiltrarFormula{"=[" + col() + "] > 1"}};
    }
}

TEST(Generador, IdaYVueltaAlAzar) {
    // The fixed seed repeats the same 200 flows on each run, so a failure can be reproduced.
    prueba::Azar azar(4242);
    for (int ronda = 0; ronda < 200; ++ronda) {
        // Some rounds get a blank name on purpose, to cover scripts without a NOMBRE line.
        FlujoVrvl f = flujo_con_nombre(azar(3) ? texto_al_azar(azar) : std::string("  "));
        f.descripcion = azar(2) ? texto_al_azar(azar) : std::string();
        const std::size_t n = azar(6);
        for (std::size_t i = 0; i < n; ++i) {
            // These ids differ from the compiler's on purpose: the script does not carry them, and
            // the nodes read back must be numbered from n-1.
            NodoRivel nodo = nodo_paso("x" + std::to_string(i), paso_al_azar(azar));
            nodo.habilitado = azar(3) != 0;
            // The notes have no outer blanks or empty lines, because those do not survive being
            // written and read.
            if (azar(3) == 0) nodo.notas = "nota " + std::to_string(i) + (azar(2) ? "\nsegunda" : "");
            f.nodos.push_back(std::move(nodo));
        }
        const std::string script = generar_script_flujo(f);
        auto r = compilar_script(script);
        ASSERT_TRUE(r) << script << "\n" << r.error().front().linea << ": " << r.error().front().mensaje;
        // A blank name is not written, so the flow read back has the default one and there is
        // nothing to compare. The description follows the same rule.
        if (!tabro::recortar(f.nombre).empty()) {
            EXPECT_EQ(r->nombre, f.nombre);
        }
        if (!tabro::recortar(f.descripcion).empty()) {
            EXPECT_EQ(r->descripcion, f.descripcion);
        }
        ASSERT_EQ(r->nodos.size(), f.nodos.size()) << script;
        for (std::size_t i = 0; i < n; ++i) {
            // The script writes join columns without outer brackets, so the expected step is
            // brought to that form before comparing.
            Paso esperado = f.nodos[i].paso;
            if (auto* u = std::get_if<Paso::UnirTabla>(&esperado.paso)) {
                u->columna_izquierda = quitar_corchetes(u->columna_izquierda);
                u->columna_derecha = quitar_corchetes(u->columna_derecha);
            }
            EXPECT_EQ(r->nodos[i].paso, esperado) << script;
            EXPECT_EQ(r->nodos[i].habilitado, f.nodos[i].habilitado);
            EXPECT_EQ(r->nodos[i].notas, f.nodos[i].notas);
            EXPECT_EQ(r->nodos[i].id, "n-" + std::to_string(i + 1));
        }
        // A blank name or description comes back changed, so both are restored first. Writing the
        // flow again must then give the same script, character for character.
        r->nombre = f.nombre;
        r->descripcion = f.descripcion;
        EXPECT_EQ(generar_script_flujo(*r), script);
    }
}

}  // namespace
}  // namespace rivel
