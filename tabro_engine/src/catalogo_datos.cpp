// The function catalogue's data: one hundred entries in catalogue order.
#include "tabro_engine/catalogo.hpp"

namespace tabro {
namespace {
// Holds the text of the function catalogue: one constant array for each function that takes
// arguments, then the table that ties the arrays to names, descriptions, examples and categories.
// Nothing is computed here; the look-ups walk the table in order, and signatures are built from
// each argument's name and optional flag. The number in kArgsN is the zero-based place of its
// entry in the table, so 15 (PI) and 83 (FILA) have no array and pass an empty list. Where an
// array has an optional argument, it is the last one, after the required ones.
constexpr ArgumentoCatalogo kArgs0[] = {
    {"numero1_o_col", "Columna entre corchetes ([Importe]) o primer valor numérico a sumar.", false},
    {"numero2", "Valores numéricos adicionales cuando se suman argumentos sueltos.", true},
};
// firma turns this into PRODUCTO(numero1_o_col, [numero2]); the square brackets come from the true
// flag of the second argument, not from its text.
constexpr ArgumentoCatalogo kArgs1[] = {
    {"numero1_o_col", "Columna entre corchetes o primer valor numérico a multiplicar.", false},
    {"numero2", "Valores numéricos adicionales a multiplicar.", true},
};
constexpr ArgumentoCatalogo kArgs2[] = {
    {"numero", "Número o expresión que se desea redondear.", false},
    {"num_decimales", "Cantidad de decimales a conservar (por defecto 0).", true},
};
// -12.5 becomes 12.5. Name and alias are equal, so the signature is ABS(numero) in both languages.
constexpr ArgumentoCatalogo kArgs3[] = {
    {"numero", "Número o expresión numérica.", false},
};
// Rounding goes down, not towards zero: 7.8 gives 7, and by the same rule -7.8 gives -8.
constexpr ArgumentoCatalogo kArgs4[] = {
    {"numero", "Número o expresión numérica.", false},
};
// 7.2 lies between the multiples 5 and 10 and goes up to 10. With the default step of 1 it would
// go to 8.
constexpr ArgumentoCatalogo kArgs5[] = {
    {"numero", "Número que se desea redondear.", false},
    {"cifra_significativa", "Múltiplo al que se redondea (por defecto 1).", true},
};
// Same arguments as TECHO, opposite direction: 7.8 with step 5 goes down to 5, and with the
// default step to 7.
constexpr ArgumentoCatalogo kArgs6[] = {
    {"numero", "Número que se desea redondear.", false},
    {"cifra_significativa", "Múltiplo al que se redondea (por defecto 1).", true},
};
// 10 = 3 * 3 + 1, so RESIDUO(10, 3) is 1. The ban on a zero divisor is part of the text the user
// reads.
constexpr ArgumentoCatalogo kArgs7[] = {
    {"numero", "Dividendo.", false},
    {"divisor", "Número entre el que se divide; no puede ser cero.", false},
};
// The order matters: POTENCIA(2, 10) is 1024, while POTENCIA(10, 2) is 100.
constexpr ArgumentoCatalogo kArgs8[] = {
    {"base", "Número que se eleva.", false},
    {"exponente", "Potencia a la que se eleva la base.", false},
};
// Zero is allowed here, unlike in the logarithms below. 12 * 12 = 144, so RAIZ(144) is 12.
constexpr ArgumentoCatalogo kArgs9[] = {
    {"numero", "Número mayor o igual que cero.", false},
};
// Zero is excluded, as it has no logarithm. 10 to the power of 3 is 1000, hence 3 in the example.
constexpr ArgumentoCatalogo kArgs10[] = {
    {"numero", "Número mayor que cero.", false},
};
// The inverse of EXP: LN(EXP(1)) is 1. With the cursor inside the inner parentheses, the scan
// reports EXP, not LN.
constexpr ArgumentoCatalogo kArgs11[] = {
    {"numero", "Número mayor que cero.", false},
};
// LOG(8, 2) is 3 because 2 * 2 * 2 = 8. Without a base it matches LOG10, so LOG(1000) is also 3.
constexpr ArgumentoCatalogo kArgs12[] = {
    {"numero", "Número mayor que cero.", false},
    {"base", "Base del logaritmo (por defecto 10).", true},
};
// The argument is the exponent, not the base; EXP(0) is 1 and EXP(1) is e itself.
constexpr ArgumentoCatalogo kArgs13[] = {
    {"numero", "Exponente aplicado a e.", false},
};
// The result is one of three values: SIGNO(-5) is -1, SIGNO(0) is 0 and SIGNO(5) is 1.
constexpr ArgumentoCatalogo kArgs14[] = {
    {"numero", "Número o expresión numérica.", false},
};
// The numbering jumps from 14 to 16 because entry 15, PI, takes no arguments. In radians PI() / 2
// is a right angle, whose sine is 1.
constexpr ArgumentoCatalogo kArgs16[] = {
    {"angulo", "Ángulo en radianes.", false},
};
// An angle in degrees must be multiplied by PI() / 180 first: 60 degrees is about 1.0472, with
// cosine 0.5.
constexpr ArgumentoCatalogo kArgs17[] = {
    {"angulo", "Ángulo en radianes.", false},
};
// The tangent is sine over cosine, so TAN(0) is 0 / 1 = 0.
constexpr ArgumentoCatalogo kArgs18[] = {
    {"angulo", "Ángulo en radianes.", false},
};
// One bracketed column averages that whole column; loose values are averaged among themselves, so
// 2, 4 and 9 give 15 / 3 = 5.
constexpr ArgumentoCatalogo kArgs19[] = {
    {"numero1_o_col", "Columna entre corchetes ([Importe]) o primer valor numérico.", false},
    {"numero2", "Valores numéricos adicionales cuando se promedian argumentos sueltos.", true},
};
// Here the brackets belong to the name and show column syntax. The flag is false, so
// MEDIANA([Columna]) in a signature means a required column, not an optional argument.
constexpr ArgumentoCatalogo kArgs20[] = {
    {"[Columna]", "Columna numérica entre corchetes.", false},
};
// A sample deviation divides by the count less one. For 2, 4 and 6 the mean is 4, the squared
// distances add up to 8, 8 / 2 = 4, and the root is 2.
constexpr ArgumentoCatalogo kArgs21[] = {
    {"[Columna]", "Columna numérica entre corchetes.", false},
};
// The square of DESVEST: the same 2, 4 and 6 give 4.
constexpr ArgumentoCatalogo kArgs22[] = {
    {"[Columna]", "Columna numérica entre corchetes.", false},
};
// k is a fraction, so the 90th percentile is written 0.9, not 90. With 0.5 the result is the
// median.
constexpr ArgumentoCatalogo kArgs23[] = {
    {"[Columna]", "Columna numérica entre corchetes.", false},
    {"k", "Fracción entre 0 y 1 (0.9 es el percentil 90).", false},
};
// numero2 stands for all further values. In "MIN(3, 8, 5" the cursor scan reports argument index
// 2, although this list has two entries, so users of that index must allow for values past the
// end.
constexpr ArgumentoCatalogo kArgs24[] = {
    {"numero1_o_col", "Columna entre corchetes o primer valor numérico.", false},
    {"numero2", "Valores numéricos adicionales a comparar.", true},
};
// Same shape as MIN, including the open-ended last argument; MAX(3, 8, 5) is 8.
constexpr ArgumentoCatalogo kArgs25[] = {
    {"numero1_o_col", "Columna entre corchetes o primer valor numérico.", false},
    {"numero2", "Valores numéricos adicionales a comparar.", true},
};
// Counts filled cells of whatever type, so a column of text codes counts as well as one of
// numbers.
constexpr ArgumentoCatalogo kArgs26[] = {
    {"[Columna]", "Columna entre corchetes.", false},
};
// The complement of CONTAR: in a column of 10 cells with 3 empty, this gives 3 and CONTAR gives 7.
constexpr ArgumentoCatalogo kArgs27[] = {
    {"[Columna]", "Columna entre corchetes.", false},
};
// The result is a count, not a list: a column holding A, B, A gives 2.
constexpr ArgumentoCatalogo kArgs28[] = {
    {"[Columna]", "Columna entre corchetes.", false},
};
// The criterion is a quoted text that may carry its own comparison, such as ">100"; a bare "Ropa"
// asks for equality. The backslashes are C++ escapes and do not reach the user.
constexpr ArgumentoCatalogo kArgs29[] = {
    {"[Columna]", "Columna que se compara con el criterio.", false},
    {"criterio", "Valor o condición como \">100\" o \"Ropa\".", false},
};
// The column to test comes first and the column to add comes last. With rows Ropa 10, Hogar 20 and
// Ropa 5, the criterion "Ropa" adds 10 + 5 = 15.
constexpr ArgumentoCatalogo kArgs30[] = {
    {"[ColCriterio]", "Columna que se compara con el criterio.", false},
    {"criterio", "Valor o condición como \">100\" o \"Ropa\".", false},
    {"[ColSuma]", "Columna cuyos valores se suman.", false},
};
// Rows that fail the criterion count neither in the sum nor in the divisor: Ropa 10, Hogar 20 and
// Ropa 5 give 15 / 2 = 7.5.
constexpr ArgumentoCatalogo kArgs31[] = {
    {"[ColCriterio]", "Columna que se compara con el criterio.", false},
    {"criterio", "Valor o condición como \">100\" o \"Ropa\".", false},
    {"[ColPromedio]", "Columna cuyos valores se promedian.", false},
};
// The last column supplies the result and the first just selects rows; for Ropa 10, Hogar 2 and
// Ropa 5 the minimum is 5, not 2.
constexpr ArgumentoCatalogo kArgs32[] = {
    {"[ColCriterio]", "Columna que se compara con el criterio.", false},
    {"criterio", "Valor o condición como \">100\" o \"Ropa\".", false},
    {"[ColObjetivo]", "Columna de la que se toma el mínimo.", false},
};
// The counterpart of MIN_SI, with the same argument order: Ropa 10, Hogar 20 and Ropa 5 give 10.
constexpr ArgumentoCatalogo kArgs33[] = {
    {"[ColCriterio]", "Columna que se compara con el criterio.", false},
    {"criterio", "Valor o condición como \">100\" o \"Ropa\".", false},
    {"[ColObjetivo]", "Columna de la que se toma el máximo.", false},
};
// All three arguments are required; there is no default for the false branch. Short-circuiting is
// what makes the example work: when Cantidad is 0 the result is 0 and the division by it is not
// evaluated.
constexpr ArgumentoCatalogo kArgs34[] = {
    {"prueba_logica", "Condición que evalúa a Verdadero o Falso.", false},
    {"valor_si_verdadero", "Expresión devuelta si la condición se cumple (cortocircuito).", false},
    {"valor_si_falso", "Expresión devuelta si la condición NO se cumple.", false},
};
// One condition is enough, as the second is optional. Evaluation stops at the first false one, so
// a cheap or guarding condition belongs at the front.
constexpr ArgumentoCatalogo kArgs35[] = {
    {"logico1", "Primera condición.", false},
    {"logico2", "Condiciones adicionales.", true},
};
// Same arguments as Y, but evaluation stops at the first true condition instead of the first false
// one.
constexpr ArgumentoCatalogo kArgs36[] = {
    {"logico1", "Primera condición.", false},
    {"logico2", "Condiciones adicionales.", true},
};
// Takes a single condition; several must be combined first, as in NO(Y([Cantidad] > 0, [Precio] >
// 0)).
constexpr ArgumentoCatalogo kArgs37[] = {
    {"logico", "Condición o valor lógico.", false},
};
// Depends on how many conditions hold: one or three true give Verdadero, two give Falso. With two
// conditions this is the usual "one but not both".
constexpr ArgumentoCatalogo kArgs38[] = {
    {"logico1", "Primera condición.", false},
    {"logico2", "Condiciones adicionales.", true},
};
// The fallback is required. In the example, a Cantidad of 0 makes the division fail and 0 is
// returned in its place.
constexpr ArgumentoCatalogo kArgs39[] = {
    {"expresion", "Expresión que puede fallar.", false},
    {"valor_respaldo", "Valor devuelto si la expresión falla.", false},
};
// Describes the value and the first pair; further pairs and the default are mentioned only in the
// last text. The example has six arguments: Nivel 2 gives "Medio", and 7, matching no case, gives
// "Alto". The cursor's argument index can therefore reach 5 in a list of three.
constexpr ArgumentoCatalogo kArgs40[] = {
    {"valor", "Valor que se compara con cada caso.", false},
    {"caso1", "Primer valor con el que se compara.", false},
    {"resultado1", "Resultado si coincide el caso 1; pueden seguir más pares y un valor por defecto.", false},
};
// An empty Email yields "sin correo", while a filled one is returned unchanged. Unlike SI_ERROR,
// it reacts to emptiness and not to errors.
constexpr ArgumentoCatalogo kArgs41[] = {
    {"valor1", "Valor que se devuelve si no está vacío.", false},
    {"respaldo", "Valor devuelto si el primero está vacío.", true},
};
// This check and the next two share the same wording but keep separate arrays, so that each array
// number still matches its table entry.
constexpr ArgumentoCatalogo kArgs42[] = {
    {"valor", "Valor o columna a comprobar.", false},
};
// Tests the value and returns a logical result; turning text into a number is the job of A_NUMERO.
constexpr ArgumentoCatalogo kArgs43[] = {
    {"valor", "Valor o columna a comprobar.", false},
};
// The text counterpart of ES_NUMERO; its example reads Verdadero for a column of names.
constexpr ArgumentoCatalogo kArgs44[] = {
    {"valor", "Valor o columna a comprobar.", false},
};
// The second argument is named respaldo, yet its text describes further values to join, not a
// fallback. That name is what the signature shows: CONCAT(valor1, [respaldo]).
constexpr ArgumentoCatalogo kArgs45[] = {
    {"valor1", "Primer valor a unir.", false},
    {"respaldo", "Valores adicionales a unir a continuación.", true},
};
// The quotes in the result "HOLA" mark it as text, a convention the other text examples follow.
constexpr ArgumentoCatalogo kArgs46[] = {
    {"texto", "Texto a convertir.", false},
};
// The reverse of MAYUS, with the same argument: "HOLA" becomes "hola".
constexpr ArgumentoCatalogo kArgs47[] = {
    {"texto", "Texto a convertir.", false},
};
// Changes both ways: the first letter of each word goes up and the rest goes down, so "hOLA mundo"
// becomes "Hola Mundo".
constexpr ArgumentoCatalogo kArgs48[] = {
    {"texto", "Texto a convertir.", false},
};
// Only the two ends are trimmed by this description; spaces between words stay, so "  a  b  "
// becomes "a  b".
constexpr ArgumentoCatalogo kArgs49[] = {
    {"texto", "Texto a limpiar.", false},
};
// The unit is characters, not bytes: "año" has a length of 3 although it takes 4 bytes in UTF-8.
constexpr ArgumentoCatalogo kArgs50[] = {
    {"texto", "Texto a medir.", false},
};
// IZQUIERDA("hola", 2) is "ho"; without a count the default of 1 gives "h".
constexpr ArgumentoCatalogo kArgs51[] = {
    {"texto", "Texto de origen.", false},
    {"num_caracteres", "Cantidad de caracteres (por defecto 1).", true},
};
// Counts from the end but keeps reading order: DERECHA("hola", 2) is "la", not "al".
constexpr ArgumentoCatalogo kArgs52[] = {
    {"texto", "Texto de origen.", false},
    {"num_caracteres", "Cantidad de caracteres (por defecto 1).", true},
};
// Positions start at 1 and the third argument is a length, not an end position. Start 7 with
// length 5 covers characters 7 to 11.
constexpr ArgumentoCatalogo kArgs53[] = {
    {"texto", "Texto de origen.", false},
    {"posicion_inicial", "Posición del primer carácter (desde 1).", false},
    {"longitud", "Cantidad de caracteres a extraer.", false},
};
// The text sought comes first and the text searched second, the opposite of CONTIENE. In "casa"
// the first "a" is at 2; starting from 3, the next one is at 4.
constexpr ArgumentoCatalogo kArgs54[] = {
    {"buscar", "Texto que se busca.", false},
    {"texto", "Texto en el que se busca.", false},
    {"pos_inicial", "Posición desde la que se busca (por defecto 1).", true},
};
// Every occurrence is replaced, so both hyphens of 2026-01-05 become slashes with a single call.
constexpr ArgumentoCatalogo kArgs55[] = {
    {"texto", "Texto de origen.", false},
    {"texto_original", "Texto que se reemplaza.", false},
    {"texto_nuevo", "Texto que ocupa su lugar.", false},
};
// The length grows by the factor given: a text of 3 characters repeated 4 times has 12.
constexpr ArgumentoCatalogo kArgs56[] = {
    {"texto", "Texto a repetir.", false},
    {"veces", "Número de repeticiones.", false},
};
// Parts are numbered from 1 and exclude the delimiter: "a-b-c" split by "-" has "b" as part 2.
constexpr ArgumentoCatalogo kArgs57[] = {
    {"texto", "Texto a dividir.", false},
    {"delimitador", "Texto que separa las partes.", false},
    {"parte", "Número de la parte a devolver (desde 1).", false},
};
// Here the text searched comes first, unlike in ENCONTRAR, and the result is logical, not a
// position. Case is ignored, so "Camisa" contains "cam".
constexpr ArgumentoCatalogo kArgs58[] = {
    {"texto", "Texto en el que se busca.", false},
    {"subcadena", "Texto que se busca.", false},
};
// The example uses a point as the decimal mark: the text "42.5" becomes the number 42.5.
constexpr ArgumentoCatalogo kArgs59[] = {
    {"valor", "Texto o valor a convertir.", false},
};
// The number 42 becomes the text "42"; the quotes in the example's result show the change of type.
constexpr ArgumentoCatalogo kArgs60[] = {
    {"valor", "Valor a convertir.", false},
};
// The year-first format is stated for the user, because a date is typed as quoted text:
// "2026-11-22" gives 2026.
constexpr ArgumentoCatalogo kArgs61[] = {
    {"fecha", "Fecha en formato AAAA-MM-DD.", false},
};
// Months run from 1 to 12, so the example date in November gives 11 and not a zero-based 10.
constexpr ArgumentoCatalogo kArgs62[] = {
    {"fecha", "Fecha en formato AAAA-MM-DD.", false},
};
// Gives the day within the month, 22 in the example; the day within the week is DIA_SEMANA.
constexpr ArgumentoCatalogo kArgs63[] = {
    {"fecha", "Fecha en formato AAAA-MM-DD.", false},
};
// The week starts on Monday as 1. 2026-11-22 is a Sunday and gives 7, whereas WEEKDAY in common
// spreadsheets numbers Sunday as 1 by default.
constexpr ArgumentoCatalogo kArgs64[] = {
    {"fecha", "Fecha en formato AAAA-MM-DD.", false},
};
// The start day is not counted: from 1 January to 1 March 2026 there are 31 + 28 = 59 days.
constexpr ArgumentoCatalogo kArgs65[] = {
    {"fecha_inicial", "Fecha de inicio.", false},
    {"fecha_final", "Fecha de fin.", false},
};
// Crosses month ends: 22 November plus 8 days is the 30th, and 2 more reach 2 December. A negative
// count goes back.
constexpr ArgumentoCatalogo kArgs66[] = {
    {"fecha", "Fecha de partida.", false},
    {"num_dias", "Días a sumar (negativos para restar).", false},
};
// The calendar is checked, not just the format: "2026-02-30" is well formed but gives Falso, as
// February 2026 has 28 days.
constexpr ArgumentoCatalogo kArgs67[] = {
    {"valor", "Valor a comprobar.", false},
};
// The rate must match the period, which is why the template divides Tasa by 12 for monthly
// payments. 1000 * 0.01 / (1 - 1.01^-12) is 88.85, shown as negative because it is money paid out.
constexpr ArgumentoCatalogo kArgs68[] = {
    {"tasa_periodo", "Tasa de interés de cada periodo.", false},
    {"num_periodos", "Número total de pagos.", false},
    {"valor_actual", "Importe del préstamo.", false},
};
// Payments made are negative and the balance gained is positive: 100 * (1.05^10 - 1) / 0.05 =
// 1257.79. The optional fourth argument is a present value.
constexpr ArgumentoCatalogo kArgs69[] = {
    {"tasa", "Tasa de interés de cada periodo.", false},
    {"nper", "Número de periodos.", false},
    {"pago", "Pago de cada periodo.", false},
    {"va", "Valor actual (por defecto 0).", true},
};
// Mirrors VF, but its optional fourth argument is a future value. Ten payments of 100 at 5 % are
// worth 100 * (1 - 1.05^-10) / 0.05 = 772.17 today.
constexpr ArgumentoCatalogo kArgs70[] = {
    {"tasa", "Tasa de interés de cada periodo.", false},
    {"nper", "Número de periodos.", false},
    {"pago", "Pago de cada periodo.", false},
    {"vf", "Valor futuro (por defecto 0).", true},
};
// Profit is divided by the selling price: (150 - 100) / 150 = 0.3333. MARKUP takes the same
// arguments but divides by cost.
constexpr ArgumentoCatalogo kArgs71[] = {
    {"precio_venta", "Precio de venta.", false},
    {"costo", "Costo del producto.", false},
};
// The newer value comes first: (120 - 100) / 100 = 0.2. The result is a fraction, so 0.2 means 20
// %.
constexpr ArgumentoCatalogo kArgs72[] = {
    {"actual", "Valor actual.", false},
    {"anterior", "Valor anterior de referencia.", false},
};
// Returns the tax alone, 16 for 100, not the total of 116. The 0.16 here is display text and has
// to agree with the rate applied when the argument is left out.
constexpr ArgumentoCatalogo kArgs73[] = {
    {"monto", "Monto sin impuesto.", false},
    {"tasa_decimal", "Tasa como fracción (por defecto 0.16).", true},
};
// Returns what is left to pay, not the reduction: 200 - 200 * 0.1 = 180. The rate is a fraction,
// so 10 would mean 1000 %.
constexpr ArgumentoCatalogo kArgs74[] = {
    {"monto", "Monto original.", false},
    {"tasa_descuento_decimal", "Descuento como fracción (0.1 es 10 %).", false},
};
// The table and its two columns are given as quoted names, not in brackets, which are used for
// columns of the current table. The fifth argument replaces the result when no row matches; the
// example uses 0.
constexpr ArgumentoCatalogo kArgs75[] = {
    {"valor", "Valor que se busca.", false},
    {"tabla", "Alias de la tabla enlazada.", false},
    {"col_clave", "Columna de la tabla enlazada donde se busca.", false},
    {"col_retorno", "Columna cuyo valor se devuelve.", false},
    {"si_no_existe", "Valor devuelto si no hay coincidencia.", true},
};
// Has no key column argument because the search uses the linked table's first column. Numbers
// start at 1, so 2 is the column right after the key; a column name is accepted too.
constexpr ArgumentoCatalogo kArgs76[] = {
    {"valor", "Valor que se busca.", false},
    {"tabla", "Alias de la tabla enlazada.", false},
    {"num_o_col_retorno", "Número de columna (desde 1) o nombre de la columna a devolver.", false},
    {"si_no_existe", "Valor devuelto si no hay coincidencia.", true},
};
// Answers whether there is a match without returning data from the row; BUSCARX fetches a value
// with the same first three arguments.
constexpr ArgumentoCatalogo kArgs77[] = {
    {"valor", "Valor que se busca.", false},
    {"tabla", "Alias de la tabla enlazada.", false},
    {"col_clave", "Columna de la tabla enlazada donde se busca.", false},
};
// Same arguments as EXISTE_EN but returns how many rows match: a key found in three rows gives 3,
// and a result above 0 means that it exists.
constexpr ArgumentoCatalogo kArgs78[] = {
    {"valor", "Valor que se busca.", false},
    {"tabla", "Alias de la tabla enlazada.", false},
    {"col_clave", "Columna de la tabla enlazada donde se busca.", false},
};
// Unlike SUMA_SI, it works on a linked table and matches a value, not a criterion. If the key has
// two rows priced 10 and 15, the sum is 25.
constexpr ArgumentoCatalogo kArgs79[] = {
    {"valor", "Valor que se busca.", false},
    {"tabla", "Alias de la tabla enlazada.", false},
    {"col_clave", "Columna de la tabla enlazada donde se busca.", false},
    {"col_suma", "Columna cuyos números se suman.", false},
};
// Same order as SUMA_EN, with the column to average last: two matching rows priced 10 and 15 give
// 12.5.
constexpr ArgumentoCatalogo kArgs80[] = {
    {"valor", "Valor que se busca.", false},
    {"tabla", "Alias de la tabla enlazada.", false},
    {"col_clave", "Columna de la tabla enlazada donde se busca.", false},
    {"col_promedio", "Columna cuyos números se promedian.", false},
};
// Covers two forms. With a local column in brackets, two arguments are enough; with a linked
// table's alias, the third names the column to search, which is why it is marked optional.
// Positions start at 1.
constexpr ArgumentoCatalogo kArgs81[] = {
    {"valor", "Valor que se busca.", false},
    {"columna_o_tabla", "Columna local entre corchetes o alias de la tabla enlazada.", false},
    {"col_clave", "Columna de la tabla enlazada donde se busca.", true},
};
// The second argument changes meaning with the first: a row number for a local column, as in
// INDICE([Columna], 1), or a column for a linked table, as in INDICE("Catalogo", "Descripcion",
// 2), where the row moves to third place.
constexpr ArgumentoCatalogo kArgs82[] = {
    {"columna_o_tabla", "Columna local entre corchetes o alias de la tabla enlazada.", false},
    {"num_fila_o_columna", "Número de fila (forma local) o columna de la tabla enlazada.", false},
    {"num_fila", "Número de fila (desde 1) en la tabla enlazada.", true},
};
// The numbering skips 83, since FILA takes no arguments. Rounding goes away from zero: 3.141 with
// 2 decimals gives 3.15, and -3.141 gives -3.15.
constexpr ArgumentoCatalogo kArgs84[] = {
    {"numero", "Número que se desea redondear.", false},
    {"num_decimales", "Cantidad de decimales a conservar (por defecto 0).", true},
};
// Rounds towards zero, so 3.149 gives 3.14 and -3.149 gives -3.14. For negative numbers this
// differs from PISO, which goes down.
constexpr ArgumentoCatalogo kArgs85[] = {
    {"numero", "Número que se desea redondear.", false},
    {"num_decimales", "Cantidad de decimales a conservar (por defecto 0).", true},
};
// The description asks for the nearest multiple, in either direction: 17 is 2 away from 15 and 3
// away from 20, so the result is 15. Unlike in TECHO and PISO, the step is required.
constexpr ArgumentoCatalogo kArgs86[] = {
    {"numero", "Número que se desea redondear.", false},
    {"multiplo", "Múltiplo al que se redondea.", false},
};
// Both limits can come out, so ALEATORIO_ENTRE(1, 6) has six possible results, like a die.
constexpr ArgumentoCatalogo kArgs87[] = {
    {"minimo", "Menor valor posible.", false},
    {"maximo", "Mayor valor posible.", false},
};
// The index starts at 1 and does not count itself as an option: ELEGIR(2, "Bajo", "Medio", "Alto")
// picks "Medio", which is the third argument of the call.
constexpr ArgumentoCatalogo kArgs88[] = {
    {"indice", "Posición 1..N del valor que se devolverá.", false},
    {"valor1", "Primera opción disponible (posición 1).", false},
    {"valor2", "Opciones adicionales separadas por coma.", true},
};
// Both limits belong to the range: with 1 and 10, the values 1 and 10 give Verdadero and 11 gives
// Falso.
constexpr ArgumentoCatalogo kArgs89[] = {
    {"valor", "Valor a comprobar.", false},
    {"minimo", "Límite inferior.", false},
    {"maximo", "Límite superior.", false},
};
// The delimiter and the flag come before the texts, so that the list of texts can stay open-ended.
// When empty values are omitted, joining "a", "" and "b" with "-" gives "a-b" and not "a--b".
constexpr ArgumentoCatalogo kArgs90[] = {
    {"delimitador", "Texto que se coloca entre los valores.", false},
    {"ignorar_vacios", "Verdadero para omitir los valores vacíos.", false},
    {"texto1", "Primer texto a unir.", false},
    {"texto2", "Textos adicionales a unir.", true},
};
// The second argument is the final length, not the number of characters to add: "42" up to 5 gets
// three zeros, "00042".
constexpr ArgumentoCatalogo kArgs91[] = {
    {"texto", "Texto de origen.", false},
    {"longitud", "Longitud final en caracteres.", false},
    {"caracter", "Carácter de relleno (por defecto un espacio).", true},
};
// The same arguments as COMPLETAR_IZQ with the filler on the other side: "42" up to 5 with "*"
// becomes "42***".
constexpr ArgumentoCatalogo kArgs92[] = {
    {"texto", "Texto de origen.", false},
    {"longitud", "Longitud final en caracteres.", false},
    {"caracter", "Carácter de relleno (por defecto un espacio).", true},
};
// Brackets, spaces and hyphens are dropped and the digits keep their order. The result is still
// text, so leading zeros survive: "(01) 2" gives "012".
constexpr ArgumentoCatalogo kArgs93[] = {
    {"texto", "Texto de origen.", false},
};
// Moves by whole months, then takes the last day: 10 February 2026 with 0 gives 28 February, and
// with 1 gives 31 March.
constexpr ArgumentoCatalogo kArgs94[] = {
    {"fecha", "Fecha de partida.", false},
    {"meses", "Meses a desplazar (0 para el mismo mes).", false},
};
// The day is kept where the target month has it and is cut to the month's end otherwise: 31
// January 2026 plus 1 month is 28 February.
constexpr ArgumentoCatalogo kArgs95[] = {
    {"fecha", "Fecha de partida.", false},
    {"meses", "Meses a desplazar (negativos hacia atrás).", false},
};
// Both ends count, unlike in DIAS_ENTRE. From Monday 2 to Friday 13 November 2026 there are two
// full working weeks, 10 days; public holidays are not mentioned in the description.
constexpr ArgumentoCatalogo kArgs96[] = {
    {"fecha_inicial", "Fecha de inicio.", false},
    {"fecha_final", "Fecha de fin.", false},
};
// Accepts two kinds of input under one name: a date, or a month number from 1 to 12. Both
// "2026-11-22" and 11 lead to "Noviembre".
constexpr ArgumentoCatalogo kArgs97[] = {
    {"fecha_o_mes", "Fecha válida o número entero de mes entre 1 y 12.", false},
};
// Divides and does not subtract: 116 / 1.16 = 100, whereas taking 16 % off 116 would give 97.44.
// The default rate in the text matches the one given for IVA.
constexpr ArgumentoCatalogo kArgs98[] = {
    {"total_con_iva", "Total con el impuesto incluido.", false},
    {"tasa", "Tasa del impuesto como fracción (por defecto 0.16).", true},
};
// Same arguments as MARGEN, but profit is divided by cost: (150 - 100) / 100 = 0.5 instead of
// 0.3333.
constexpr ArgumentoCatalogo kArgs99[] = {
    {"precio_venta", "Precio de venta.", false},
    {"costo", "Costo del producto.", false},
};

}  // namespace

// Each row gives name, alias, description, arguments, example, its result, a template formula and
// category. Row order is visible to users: searches and cursor suggestions return entries in it,
// and the latter stop at MAX_SUGERENCIAS. Categories are not contiguous, as mathematics resumes at
// entry 84. A new function needs the size raised: too many rows do not compile, and too few leave
// value-initialised entries at the end. Appending keeps the kArgs numbers in step with positions;
// inserting shifts them.
const std::array<EntradaCatalogo, 100> CATALOGO_FUNCIONES = {{
    {"SUMA", "SUM", "Suma los valores de una columna completa o de los argumentos numéricos indicados.", kArgs0, "SUMA([Importe])", "Total acumulado de [Importe]", "SUMA([Columna])", CategoriaFuncion::Matematicas},
    {"PRODUCTO", "PRODUCT", "Multiplica los valores de una columna completa o de los argumentos indicados.", kArgs1, "PRODUCTO([Precio], [Cantidad])", "Precio por cantidad de la fila", "PRODUCTO([Columna])", CategoriaFuncion::Matematicas},
    {"REDONDEAR", "ROUND", "Redondea un número a la cantidad de decimales indicada.", kArgs2, "REDONDEAR([Precio] * 1.16, 2)", "125.48", "REDONDEAR([Columna], 2)", CategoriaFuncion::Matematicas},
    {"ABS", "ABS", "Devuelve el valor absoluto de un número, sin su signo.", kArgs3, "ABS(-12.5)", "12.5", "ABS([Columna])", CategoriaFuncion::Matematicas},
    {"ENTERO", "INT", "Redondea un número hacia abajo hasta el entero más próximo.", kArgs4, "ENTERO(7.8)", "7", "ENTERO([Columna])", CategoriaFuncion::Matematicas},
    {"TECHO", "CEILING", "Redondea un número hacia arriba hasta el múltiplo más cercano de la cifra indicada.", kArgs5, "TECHO(7.2, 5)", "10", "TECHO([Columna], 1)", CategoriaFuncion::Matematicas},
    {"PISO", "FLOOR", "Redondea un número hacia abajo hasta el múltiplo más cercano de la cifra indicada.", kArgs6, "PISO(7.8, 5)", "5", "PISO([Columna], 1)", CategoriaFuncion::Matematicas},
    {"RESIDUO", "MOD", "Devuelve el resto de dividir un número entre un divisor.", kArgs7, "RESIDUO(10, 3)", "1", "RESIDUO([Columna], 2)", CategoriaFuncion::Matematicas},
    {"POTENCIA", "POW", "Eleva un número a la potencia indicada.", kArgs8, "POTENCIA(2, 10)", "1024", "POTENCIA([Columna], 2)", CategoriaFuncion::Matematicas},
    {"RAIZ", "SQRT", "Devuelve la raíz cuadrada de un número no negativo.", kArgs9, "RAIZ(144)", "12", "RAIZ([Columna])", CategoriaFuncion::Matematicas},
    {"LOG10", "LOG10", "Devuelve el logaritmo en base 10 de un número positivo.", kArgs10, "LOG10(1000)", "3", "LOG10([Columna])", CategoriaFuncion::Matematicas},
    {"LN", "LN", "Devuelve el logaritmo natural de un número positivo.", kArgs11, "LN(EXP(1))", "1", "LN([Columna])", CategoriaFuncion::Matematicas},
    {"LOG", "LOG", "Devuelve el logaritmo de un número en la base indicada.", kArgs12, "LOG(8, 2)", "3", "LOG([Columna], 10)", CategoriaFuncion::Matematicas},
    {"EXP", "EXP", "Devuelve el número e elevado a la potencia indicada.", kArgs13, "EXP(0)", "1", "EXP([Columna])", CategoriaFuncion::Matematicas},
    {"SIGNO", "SIGN", "Devuelve 1 para números positivos, -1 para negativos y 0 para cero.", kArgs14, "SIGNO(-5)", "-1", "SIGNO([Columna])", CategoriaFuncion::Matematicas},
    {"PI", "PI", "Devuelve el valor de la constante pi con precisión doble.", {}, "REDONDEAR(PI() * POTENCIA([Radio], 2), 2)", "Área del círculo", "PI()", CategoriaFuncion::Matematicas},
    {"SENO", "SIN", "Devuelve el seno de un ángulo expresado en radianes.", kArgs16, "SENO(PI() / 2)", "1", "SENO([Columna])", CategoriaFuncion::Matematicas},
    {"COS", "COS", "Devuelve el coseno de un ángulo expresado en radianes.", kArgs17, "COS(0)", "1", "COS([Columna])", CategoriaFuncion::Matematicas},
    {"TAN", "TAN", "Devuelve la tangente de un ángulo expresado en radianes.", kArgs18, "TAN(0)", "0", "TAN([Columna])", CategoriaFuncion::Matematicas},
    {"PROMEDIO", "AVG", "Calcula la media aritmética de una columna completa o de los argumentos indicados.", kArgs19, "PROMEDIO([Importe])", "Media de [Importe]", "PROMEDIO([Columna])", CategoriaFuncion::Estadisticas},
    {"MEDIANA", "MEDIAN", "Devuelve el valor central de los números de una columna completa.", kArgs20, "MEDIANA([Importe])", "Valor central de [Importe]", "MEDIANA([Columna])", CategoriaFuncion::Estadisticas},
    {"DESVEST", "STDEV", "Calcula la desviación estándar muestral de los números de una columna completa.", kArgs21, "DESVEST([Importe])", "Dispersión de [Importe]", "DESVEST([Columna])", CategoriaFuncion::Estadisticas},
    {"VARIANZA", "VAR", "Calcula la varianza muestral de los números de una columna completa.", kArgs22, "VARIANZA([Importe])", "Varianza de [Importe]", "VARIANZA([Columna])", CategoriaFuncion::Estadisticas},
    {"PERCENTIL", "PERCENTILE", "Devuelve el percentil k de los números de una columna completa.", kArgs23, "PERCENTIL([Importe], 0.9)", "Percentil 90 de [Importe]", "PERCENTIL([Columna], 0.5)", CategoriaFuncion::Estadisticas},
    {"MIN", "MIN", "Devuelve el menor valor de una columna completa o de los argumentos indicados.", kArgs24, "MIN([Importe])", "Menor importe", "MIN([Columna])", CategoriaFuncion::Estadisticas},
    {"MAX", "MAX", "Devuelve el mayor valor de una columna completa o de los argumentos indicados.", kArgs25, "MAX([Importe])", "Mayor importe", "MAX([Columna])", CategoriaFuncion::Estadisticas},
    {"CONTAR", "COUNT", "Cuenta las celdas no vacías de una columna completa.", kArgs26, "CONTAR([SKU])", "Número de filas con SKU", "CONTAR([Columna])", CategoriaFuncion::Estadisticas},
    {"CONTAR_BLANCOS", "COUNTBLANK", "Cuenta las celdas vacías de una columna completa.", kArgs27, "CONTAR_BLANCOS([Email])", "Filas sin correo", "CONTAR_BLANCOS([Columna])", CategoriaFuncion::Estadisticas},
    {"UNICOS", "UNIQUE", "Cuenta los valores distintos de una columna completa.", kArgs28, "UNICOS([Categoria])", "Número de categorías distintas", "UNICOS([Columna])", CategoriaFuncion::Estadisticas},
    {"CONTAR_SI", "COUNTIF", "Cuenta las filas de una columna completa que cumplen un criterio.", kArgs29, "CONTAR_SI([Categoria], \"Ropa\")", "Filas de la categoría Ropa", "CONTAR_SI([Columna], \">0\")", CategoriaFuncion::Estadisticas},
    {"SUMA_SI", "SUMIF", "Suma los valores de una columna en las filas que cumplen un criterio.", kArgs30, "SUMA_SI([Categoria], \"Ropa\", [Importe])", "Importe total de Ropa", "SUMA_SI([Columna], \">0\", [Columna])", CategoriaFuncion::Estadisticas},
    {"PROMEDIO_SI", "AVERAGEIF", "Calcula la media de una columna en las filas que cumplen un criterio.", kArgs31, "PROMEDIO_SI([Categoria], \"Ropa\", [Importe])", "Importe medio de Ropa", "PROMEDIO_SI([Columna], \">0\", [Columna])", CategoriaFuncion::Estadisticas},
    {"MIN_SI", "MINIF", "Devuelve el menor valor de una columna en las filas que cumplen un criterio.", kArgs32, "MIN_SI([Categoria], \"Ropa\", [Importe])", "Menor importe de Ropa", "MIN_SI([Columna], \">0\", [Columna])", CategoriaFuncion::Estadisticas},
    {"MAX_SI", "MAXIF", "Devuelve el mayor valor de una columna en las filas que cumplen un criterio.", kArgs33, "MAX_SI([Categoria], \"Ropa\", [Importe])", "Mayor importe de Ropa", "MAX_SI([Columna], \">0\", [Columna])", CategoriaFuncion::Estadisticas},
    {"SI", "IF", "Devuelve un valor u otro según se cumpla o no una condición.", kArgs34, "SI([Cantidad] == 0, 0, [Importe] / [Cantidad])", "Precio unitario seguro", "SI([Columna] > 0, \"Sí\", \"No\")", CategoriaFuncion::Logicas},
    {"Y", "AND", "Devuelve Verdadero solo si todas las condiciones se cumplen; se detiene en la primera falsa.", kArgs35, "Y([Cantidad] > 0, [Precio] > 0)", "Verdadero si ambas se cumplen", "Y([Columna] > 0, [Columna] < 100)", CategoriaFuncion::Logicas},
    {"O", "OR", "Devuelve Verdadero si alguna de las condiciones se cumple; se detiene en la primera verdadera.", kArgs36, "O([Categoria] == \"Ropa\", [Importe] > 1000)", "Verdadero si alguna se cumple", "O([Columna] == \"A\", [Columna] == \"B\")", CategoriaFuncion::Logicas},
    {"NO", "NOT", "Invierte el valor lógico de una condición.", kArgs37, "NO([Activo])", "Verdadero si la fila no está activa", "NO([Columna])", CategoriaFuncion::Logicas},
    {"XOR", "XOR", "Devuelve Verdadero cuando un número impar de condiciones se cumple.", kArgs38, "XOR([Activo], [Cantidad] > 10)", "Verdadero si solo una se cumple", "XOR([Columna] > 0, [Columna] > 0)", CategoriaFuncion::Logicas},
    {"SI_ERROR", "IFERROR", "Devuelve el valor de una expresión o un valor de respaldo si la expresión produce un error.", kArgs39, "SI_ERROR([Importe] / [Cantidad], 0)", "0 cuando la cantidad es cero", "SI_ERROR([Columna], 0)", CategoriaFuncion::Logicas},
    {"CAMBIAR", "SWITCH", "Compara un valor con una lista de casos y devuelve el resultado del primero que coincide.", kArgs40, "CAMBIAR([Nivel], 1, \"Bajo\", 2, \"Medio\", \"Alto\")", "\"Bajo\", \"Medio\" o \"Alto\"", "CAMBIAR([Columna], 1, \"Uno\", \"Otro\")", CategoriaFuncion::Logicas},
    {"SI_VACIO", "COALESCE", "Devuelve el primer valor que no esté vacío.", kArgs41, "SI_VACIO([Email], \"sin correo\")", "El correo o \"sin correo\"", "SI_VACIO([Columna], 0)", CategoriaFuncion::Logicas},
    {"ES_VACIA", "ISBLANK", "Devuelve Verdadero si el valor está vacío.", kArgs42, "ES_VACIA([Email])", "Verdadero si falta el correo", "ES_VACIA([Columna])", CategoriaFuncion::Logicas},
    {"ES_NUMERO", "ISNUMBER", "Devuelve Verdadero si el valor es un número.", kArgs43, "ES_NUMERO([Importe])", "Verdadero", "ES_NUMERO([Columna])", CategoriaFuncion::Logicas},
    {"ES_TEXTO", "ISTEXT", "Devuelve Verdadero si el valor es un texto.", kArgs44, "ES_TEXTO([Nombre])", "Verdadero", "ES_TEXTO([Columna])", CategoriaFuncion::Logicas},
    {"CONCAT", "CONCAT", "Une en un solo texto los valores indicados.", kArgs45, "CONCAT([Nombre], \" - \", [SKU])", "\"Camisa - A-100\"", "CONCAT([Columna], \" \", [Columna])", CategoriaFuncion::Texto},
    {"MAYUS", "UPPER", "Convierte un texto a mayúsculas.", kArgs46, "MAYUS(\"hola\")", "\"HOLA\"", "MAYUS([Columna])", CategoriaFuncion::Texto},
    {"MINUS", "LOWER", "Convierte un texto a minúsculas.", kArgs47, "MINUS(\"HOLA\")", "\"hola\"", "MINUS([Columna])", CategoriaFuncion::Texto},
    {"PROPIO", "PROPER", "Pone en mayúscula la primera letra de cada palabra y el resto en minúscula.", kArgs48, "PROPIO(\"juan pérez\")", "\"Juan Pérez\"", "PROPIO([Columna])", CategoriaFuncion::Texto},
    {"RECORTAR", "TRIM", "Quita los espacios al principio y al final de un texto.", kArgs49, "RECORTAR(\"  hola  \")", "\"hola\"", "RECORTAR([Columna])", CategoriaFuncion::Texto},
    {"LARGO", "LEN", "Devuelve el número de caracteres de un texto.", kArgs50, "LARGO(\"Velto\")", "5", "LARGO([Columna])", CategoriaFuncion::Texto},
    {"IZQUIERDA", "LEFT", "Devuelve los primeros caracteres de un texto.", kArgs51, "IZQUIERDA(\"Velto\", 3)", "\"Vel\"", "IZQUIERDA([Columna], 3)", CategoriaFuncion::Texto},
    {"DERECHA", "RIGHT", "Devuelve los últimos caracteres de un texto.", kArgs52, "DERECHA(\"Velto\", 2)", "\"to\"", "DERECHA([Columna], 3)", CategoriaFuncion::Texto},
    {"EXTRAE", "MID", "Devuelve una parte de un texto desde una posición y con una longitud dadas.", kArgs53, "EXTRAE(\"Velto Suite\", 7, 5)", "\"Suite\"", "EXTRAE([Columna], 1, 3)", CategoriaFuncion::Texto},
    {"ENCONTRAR", "FIND", "Devuelve la posición en que aparece un texto dentro de otro.", kArgs54, "ENCONTRAR(\"a\", \"casa\")", "2", "ENCONTRAR(\"-\", [Columna])", CategoriaFuncion::Texto},
    {"SUSTITUIR", "SUBSTITUTE", "Reemplaza en un texto todas las apariciones de un texto por otro.", kArgs55, "SUSTITUIR(\"2026-01-05\", \"-\", \"/\")", "\"2026/01/05\"", "SUSTITUIR([Columna], \" \", \"_\")", CategoriaFuncion::Texto},
    {"REPETIR", "REPT", "Repite un texto el número de veces indicado.", kArgs56, "REPETIR(\"*\", 5)", "\"*****\"", "REPETIR([Columna], 2)", CategoriaFuncion::Texto},
    {"DIVIDIR_PARTE", "SPLIT_PART", "Divide un texto por un delimitador y devuelve la parte indicada.", kArgs57, "DIVIDIR_PARTE(\"ana@correo.com\", \"@\", 2)", "\"correo.com\"", "DIVIDIR_PARTE([Columna], \"-\", 1)", CategoriaFuncion::Texto},
    {"CONTIENE", "CONTAINS", "Devuelve Verdadero si un texto contiene a otro, sin distinguir mayúsculas.", kArgs58, "CONTIENE([Nombre], \"cam\")", "Verdadero si el nombre contiene cam", "CONTIENE([Columna], \"texto\")", CategoriaFuncion::Texto},
    {"A_NUMERO", "NUM", "Convierte un texto con un número en un valor numérico.", kArgs59, "A_NUMERO(\"42.5\")", "42.5", "A_NUMERO([Columna])", CategoriaFuncion::Texto},
    {"A_TEXTO", "TEXT", "Convierte un valor en texto.", kArgs60, "A_TEXTO(42)", "\"42\"", "A_TEXTO([Columna])", CategoriaFuncion::Texto},
    {"ANIO", "YEAR", "Devuelve el año de una fecha.", kArgs61, "ANIO(\"2026-11-22\")", "2026", "ANIO([Fecha])", CategoriaFuncion::FechaHora},
    {"MES", "MONTH", "Devuelve el mes (1 a 12) de una fecha.", kArgs62, "MES(\"2026-11-22\")", "11", "MES([Fecha])", CategoriaFuncion::FechaHora},
    {"DIA", "DAY", "Devuelve el día del mes de una fecha.", kArgs63, "DIA(\"2026-11-22\")", "22", "DIA([Fecha])", CategoriaFuncion::FechaHora},
    {"DIA_SEMANA", "WEEKDAY", "Devuelve el día de la semana de una fecha, de 1 (lunes) a 7 (domingo).", kArgs64, "DIA_SEMANA(\"2026-11-22\")", "7", "DIA_SEMANA([Fecha])", CategoriaFuncion::FechaHora},
    {"DIAS_ENTRE", "DATEDIF", "Devuelve el número de días entre dos fechas.", kArgs65, "DIAS_ENTRE(\"2026-01-01\", \"2026-03-01\")", "59", "DIAS_ENTRE([Fecha], \"2026-12-31\")", CategoriaFuncion::FechaHora},
    {"SUMAR_DIAS", "DATEADD", "Suma a una fecha el número de días indicado.", kArgs66, "SUMAR_DIAS(\"2026-11-22\", 10)", "\"2026-12-02\"", "SUMAR_DIAS([Fecha], 30)", CategoriaFuncion::FechaHora},
    {"ES_FECHA", "ISDATE", "Devuelve Verdadero si el valor es una fecha válida.", kArgs67, "ES_FECHA(\"2026-02-30\")", "Falso", "ES_FECHA([Columna])", CategoriaFuncion::FechaHora},
    {"PAGO", "PMT", "Calcula la cuota periódica de un préstamo con tasa fija.", kArgs68, "PAGO(0.01, 12, 1000)", "-88.85", "PAGO([Tasa] / 12, 12, [Columna])", CategoriaFuncion::Financieras},
    {"VF", "FV", "Calcula el valor futuro de una inversión con pagos periódicos y tasa fija.", kArgs69, "VF(0.05, 10, -100)", "1257.79", "VF(0.05, 10, -100, 0)", CategoriaFuncion::Financieras},
    {"VA", "PV", "Calcula el valor actual de una serie de pagos periódicos con tasa fija.", kArgs70, "VA(0.05, 10, -100)", "772.17", "VA(0.05, 10, -100, 0)", CategoriaFuncion::Financieras},
    {"MARGEN", "MARGIN", "Calcula el margen de ganancia sobre el precio de venta, como fracción.", kArgs71, "MARGEN(150, 100)", "0.3333", "MARGEN([Precio], [Costo])", CategoriaFuncion::Financieras},
    {"VARIACION_PCT", "PCT_CHANGE", "Calcula la variación relativa entre un valor actual y uno anterior.", kArgs72, "VARIACION_PCT(120, 100)", "0.2", "VARIACION_PCT([Columna], [Columna])", CategoriaFuncion::Financieras},
    {"IVA", "TAX", "Calcula el impuesto de un monto con la tasa indicada.", kArgs73, "IVA(100)", "16", "IVA([Importe], 0.16)", CategoriaFuncion::Financieras},
    {"DESCUENTO", "DISCOUNT", "Aplica un descuento a un monto y devuelve el monto resultante.", kArgs74, "DESCUENTO(200, 0.1)", "180", "DESCUENTO([Importe], 0.1)", CategoriaFuncion::Financieras},
    {"BUSCARX", "XLOOKUP", "Busca un valor en la columna clave de una tabla enlazada y devuelve el valor de otra columna de la misma fila.", kArgs75, "BUSCARX([SKU], \"Catalogo\", \"SKU\", \"Precio\", 0)", "Precio del producto o 0", "BUSCARX([Columna], \"Tabla\", \"ColClave\", \"ColRetorno\")", CategoriaFuncion::Busqueda},
    {"BUSCARV", "VLOOKUP", "Busca un valor en la primera columna de una tabla enlazada y devuelve la columna indicada de esa fila.", kArgs76, "BUSCARV([SKU], \"Catalogo\", 2)", "Segunda columna del catálogo", "BUSCARV([Columna], \"Tabla\", 2)", CategoriaFuncion::Busqueda},
    {"EXISTE_EN", "EXISTS_IN", "Devuelve Verdadero si el valor aparece en la columna clave de una tabla enlazada.", kArgs77, "EXISTE_EN([SKU], \"Catalogo\", \"SKU\")", "Verdadero si el producto existe", "EXISTE_EN([Columna], \"Tabla\", \"ColClave\")", CategoriaFuncion::Busqueda},
    {"CONTAR_EN", "COUNT_IN", "Cuenta las filas de una tabla enlazada cuya columna clave coincide con el valor.", kArgs78, "CONTAR_EN([SKU], \"Catalogo\", \"SKU\")", "Número de coincidencias", "CONTAR_EN([Columna], \"Tabla\", \"ColClave\")", CategoriaFuncion::Busqueda},
    {"SUMA_EN", "SUM_IN", "Suma una columna de las filas de una tabla enlazada cuya clave coincide con el valor.", kArgs79, "SUMA_EN([SKU], \"Catalogo\", \"SKU\", \"Precio\")", "Suma de precios del producto", "SUMA_EN([Columna], \"Tabla\", \"ColClave\", \"ColSuma\")", CategoriaFuncion::Busqueda},
    {"PROMEDIO_EN", "AVG_IN", "Calcula la media de una columna en las filas de una tabla enlazada cuya clave coincide con el valor.", kArgs80, "PROMEDIO_EN([SKU], \"Catalogo\", \"SKU\", \"Precio\")", "Precio medio del producto", "PROMEDIO_EN([Columna], \"Tabla\", \"ColClave\", \"ColPromedio\")", CategoriaFuncion::Busqueda},
    {"COINCIDIR", "MATCH", "Devuelve la posición (desde 1) de la primera fila que coincide con el valor, en una columna local o de una tabla enlazada.", kArgs81, "COINCIDIR(\"A-100\", [SKU])", "1", "COINCIDIR([Columna], \"Tabla\", \"ColClave\")", CategoriaFuncion::Busqueda},
    {"INDICE", "INDEX", "Devuelve el valor de la fila indicada de una columna local o de una tabla enlazada.", kArgs82, "INDICE(\"Catalogo\", \"Descripcion\", 2)", "Descripción de la segunda fila", "INDICE([Columna], 1)", CategoriaFuncion::Busqueda},
    {"FILA", "ROW", "Devuelve el número de la fila que se está evaluando, desde 1.", {}, "FILA()", "1, 2, 3...", "N", CategoriaFuncion::Busqueda},
    {"REDONDEAR_MAS", "ROUNDUP", "Redondea un número alejándolo de cero a la cantidad de decimales indicada.", kArgs84, "REDONDEAR_MAS(3.141, 2)", "3.15", "REDONDEAR_MAS([Columna], 0)", CategoriaFuncion::Matematicas},
    {"REDONDEAR_MENOS", "ROUNDDOWN", "Redondea un número acercándolo a cero a la cantidad de decimales indicada.", kArgs85, "REDONDEAR_MENOS(3.149, 2)", "3.14", "REDONDEAR_MENOS([Columna], 0)", CategoriaFuncion::Matematicas},
    {"MULTIPLO_SUPERIOR", "MROUND", "Redondea un número al múltiplo más cercano del valor indicado.", kArgs86, "MULTIPLO_SUPERIOR(17, 5)", "15", "MULTIPLO_SUPERIOR([Columna], 5)", CategoriaFuncion::Matematicas},
    {"ALEATORIO_ENTRE", "RANDBETWEEN", "Devuelve un entero aleatorio entre un mínimo y un máximo, ambos incluidos.", kArgs87, "ALEATORIO_ENTRE(1, 6)", "Un entero de 1 a 6", "ALEATORIO_ENTRE(1, 100)", CategoriaFuncion::Matematicas},
    {"ELEGIR", "CHOOSE", "Devuelve el valor de la lista que ocupa la posición indicada.", kArgs88, "ELEGIR(2, \"Bajo\", \"Medio\", \"Alto\")", "\"Medio\"", "ELEGIR([Nivel], \"Bajo\", \"Medio\", \"Alto\")", CategoriaFuncion::Logicas},
    {"ENTRE", "BETWEEN", "Devuelve Verdadero si un valor está entre un mínimo y un máximo, ambos incluidos.", kArgs89, "ENTRE([Cantidad], 1, 10)", "Verdadero si la cantidad está entre 1 y 10", "ENTRE([Columna], 0, 100)", CategoriaFuncion::Logicas},
    {"UNIR_CADENAS", "TEXTJOIN", "Une varios textos con un delimitador, con la opción de omitir los vacíos.", kArgs90, "UNIR_CADENAS(\", \", VERDADERO, [Nombre], [Categoria])", "\"Camisa, Ropa\"", "UNIR_CADENAS(\", \", VERDADERO, [Columna], [Columna])", CategoriaFuncion::Texto},
    {"COMPLETAR_IZQ", "LPAD", "Completa un texto por la izquierda hasta la longitud indicada.", kArgs91, "COMPLETAR_IZQ(\"42\", 5, \"0\")", "\"00042\"", "COMPLETAR_IZQ([Columna], 5, \"0\")", CategoriaFuncion::Texto},
    {"COMPLETAR_DER", "RPAD", "Completa un texto por la derecha hasta la longitud indicada.", kArgs92, "COMPLETAR_DER(\"42\", 5, \"*\")", "\"42***\"", "COMPLETAR_DER([Columna], 5, \" \")", CategoriaFuncion::Texto},
    {"SOLO_DIGITOS", "DIGITS_ONLY", "Devuelve solo los dígitos de un texto.", kArgs93, "SOLO_DIGITOS(\"(55) 1234-5678\")", "\"5512345678\"", "SOLO_DIGITOS([Columna])", CategoriaFuncion::Texto},
    {"FIN_MES", "EOMONTH", "Devuelve el último día del mes situado los meses indicados antes o después de una fecha.", kArgs94, "FIN_MES(\"2026-02-10\", 0)", "\"2026-02-28\"", "FIN_MES([Fecha], 0)", CategoriaFuncion::FechaHora},
    {"FECHA_MES", "EDATE", "Devuelve la fecha situada los meses indicados antes o después de una fecha.", kArgs95, "FECHA_MES(\"2026-01-31\", 1)", "\"2026-02-28\"", "FECHA_MES([Fecha], 1)", CategoriaFuncion::FechaHora},
    {"DIAS_LAB", "NETWORKDAYS", "Cuenta los días laborables (lunes a viernes) entre dos fechas, ambas incluidas.", kArgs96, "DIAS_LAB(\"2026-11-02\", \"2026-11-13\")", "10", "DIAS_LAB([Fecha], \"2026-12-31\")", CategoriaFuncion::FechaHora},
    {"NOMBRE_MES", "MONTHNAME", "Devuelve el nombre en español del mes de una fecha o de un número de mes.", kArgs97, "NOMBRE_MES(\"2026-11-22\")", "\"Noviembre\"", "NOMBRE_MES([Fecha])", CategoriaFuncion::FechaHora},
    {"PRECIO_SIN_IVA", "NET_FROM_GROSS", "Obtiene el precio sin impuesto a partir de un total que lo incluye.", kArgs98, "PRECIO_SIN_IVA(116)", "100", "PRECIO_SIN_IVA([Importe], 0.16)", CategoriaFuncion::Financieras},
    {"MARKUP", "SOBREPRECIO", "Calcula el sobreprecio aplicado sobre el costo, como fracción.", kArgs99, "MARKUP(150, 100)", "0.5", "MARKUP([Precio], [Costo])", CategoriaFuncion::Financieras},
}};

}  // namespace tabro
