// The text script of a basic flow: each line's command and arguments read into a cleaning
// step, or a message for that line, and a flow written back as the script the compiler
// reads.
#include "velto_rivel_core/script.hpp"

#include <fmt/core.h>

#include <array>
#include <optional>

#include "tabro_core/texto.hpp"

namespace rivel {

namespace {

using Paso = tabro::PasoReceta;

// compilar_script drops this line on the way back in. With the '#' cut and the blanks trimmed, it
// starts with kNombreInicial, so it never becomes a note of the first step.
constexpr std::string_view kCabecera = "# Script Velto Rivel v1 (compatible con exportación a .vrcp)";
// Serves both as the name of a flow without a NOMBRE line and as the mark by which compilar_script
// knows a header comment. kCabecera must keep starting with "# " and this text, or a rewritten
// script would gain a note on its first step.
constexpr std::string_view kNombreInicial = "Script Velto Rivel";

// Drops leading white space (Unicode White_Space).
std::string_view sin_blancos_iniciales(std::string_view texto) {
    std::size_t pos = 0;
    while (pos < texto.size()) {
        // The code point is read through a copy of the position, so the break leaves pos at the
        // first byte of the first non-blank character and a multi-byte one is not cut.
        std::size_t siguiente = pos;
        if (!tabro::es_espacio_blanco(tabro::siguiente_codigo(texto, siguiente))) break;
        pos = siguiente;
    }
    return texto.substr(pos);
}

// Where the first white space starts (the end of a bare word).
std::size_t primer_blanco(std::string_view texto) {
    std::size_t pos = 0;
    while (pos < texto.size()) {
        std::size_t siguiente = pos;
        // Returns the start of the blank, not the position after it, so the blank stays in the
        // rest and the word ends cleanly.
        if (tabro::es_espacio_blanco(tabro::siguiente_codigo(texto, siguiente))) return pos;
        pos = siguiente;
    }
    return texto.size();
}

bool vacio_recortado(std::string_view texto) { return tabro::recortar(texto).empty(); }

// A command line being read: the rest of the line and the error of the first refusal.
class Linea {
public:
    explicit Linea(std::string_view resto) : resto_(resto) {}

    // The next argument; on failure the reader's message becomes the line's error.
    std::optional<std::string> argumento() {
        // Moves past the argument only on success. After a failure resto_ stays where it was and
        // only the error changes.
        auto r = leer_argumento_script(resto_);
        if (!r) {
            error_ = std::move(r.error());
            return std::nullopt;
        }
        resto_ = r->resto;
        return std::move(r->valor);
    }
    // Upper-casing makes keywords match in any case against the tables below, which hold
    // upper-case words only. Column names and values go through argumento instead, so their case
    // is kept.
    std::optional<std::string> palabra() {
        auto a = argumento();
        if (!a) return std::nullopt;
        return tabro::a_mayusculas(*a);
    }
    bool nada_mas() const { return vacio_recortado(resto_); }
    std::string_view resto() const { return resto_; }
    // For syntax that is not an argument, such as the '=' of UNIR and the "->" of RENOMBRAR: the
    // caller inspects resto(), cuts the sign and puts the remainder back here.
    void saltar_a(std::string_view resto) { resto_ = resto; }

    // Stores the message and returns the empty step, so a command reader can refuse a line in a
    // single return statement.
    std::optional<Paso> rechazar(std::string mensaje) {
        error_ = std::move(mensaje);
        return std::nullopt;
    }
    // A mutable reference, because compilar_script moves the text out into its error list and may
    // first put a prefix before it.
    std::string& error() { return error_; }

private:
    // A view into the script text, which must outlive this object.
    std::string_view resto_;
    std::string error_;
};

// Expects a word already in upper case. An empty result is not an error by itself: leer_unir then
// tries the word as an option.
std::optional<tabro::TipoUnion> tipo_union(std::string_view palabra) {
    using U = tabro::TipoUnion;
    static constexpr std::array<std::pair<std::string_view, U>, 12> kPalabras{{
        {"IZQUIERDA", U::Izquierda},
        {"LEFT", U::Izquierda},
        {"INTERNA", U::Interna},
        {"INNER", U::Interna},
        {"DERECHA", U::Derecha},
        {"RIGHT", U::Derecha},
        {"COMPLETA", U::Completa},
        {"FULL", U::Completa},
        {"ANTI_IZQUIERDA", U::AntiIzquierda},
        {"ANTI", U::AntiIzquierda},
        {"SEMI_IZQUIERDA", U::SemiIzquierda},
        {"SEMI", U::SemiIzquierda},
    }};
    for (const auto& [texto, tipo] : kPalabras) {
        if (texto == palabra) return tipo;
    }
    return std::nullopt;
}

std::string_view palabra_union(tabro::TipoUnion tipo) {
    // Indexed by the enumerator's numeric value, so the order here must follow that of TipoUnion,
    // and a new join type needs its word both here and in tipo_union, which reads these words
    // back.
    static constexpr std::array<std::string_view, 6> kPalabras{"IZQUIERDA", "INTERNA",        "DERECHA",
                                                               "COMPLETA",  "ANTI_IZQUIERDA", "SEMI_IZQUIERDA"};
    return kPalabras[static_cast<std::size_t>(tipo)];
}

// Reads alias, left column, '=', right column, an optional join type and then options in free
// order. In `UNIR "P" [Id] = [Cod] SEMI PREFIJO "p_"` the type becomes SemiIzquierda and the
// prefix "p_". A bare left column needs a blank before the '=', since a bare word runs to the next
// blank: `Id=Cod` is one argument and ends in the usage message.
std::optional<Paso> leer_unir(Linea& l) {
    constexpr std::string_view kUso = "Uso: UNIR \"Alias\" [ColIzq] = [ColDer] IZQUIERDA";
    auto alias = l.argumento();
    if (!alias) return std::nullopt;
    auto izquierda = l.argumento();
    if (!izquierda) return std::nullopt;
    const std::string_view tras = sin_blancos_iniciales(l.resto());
    if (!tras.starts_with('=')) return l.rechazar(std::string(kUso));
    l.saltar_a(tras.substr(1));
    auto derecha = l.argumento();
    if (!derecha) return std::nullopt;
    Paso::UnirTabla u{*alias, *izquierda, *derecha, tabro::TipoUnion::Izquierda, false, {}};
    // Holds a first word that turned out not to be a join type. In `UNIR "P" [a] = [b] PRIMERA`
    // the type keeps its default, Izquierda, and PRIMERA waits here for the option loop.
    std::optional<std::string> pendiente;
    if (!l.nada_mas()) {
        auto palabra = l.palabra();
        if (!palabra) return std::nullopt;
        if (auto tipo = tipo_union(*palabra)) {
            u.tipo = *tipo;
        } else {
            pendiente = std::move(*palabra);
        }
    }
    // The held word has to be tested too: when it was the last on the line, nothing is left in l,
    // yet the option is still to be applied.
    while (pendiente || !l.nada_mas()) {
        std::string opcion;
        if (pendiente) {
            opcion = std::move(*pendiente);
            // Needed because an optional that was moved from still counts as holding a value.
            // Without the reset the loop would take the same slot again and not end.
            pendiente.reset();
        } else {
            auto palabra = l.palabra();
            if (!palabra) return std::nullopt;
            opcion = std::move(*palabra);
        }
        if (opcion == "PREFIJO") {
            auto prefijo = l.argumento();
            if (!prefijo) return std::nullopt;
            // A repeated PREFIJO replaces the earlier one.
            u.prefijo_derecha = std::move(*prefijo);
        } else if (opcion == "PRIMERA") {
            u.solo_primera_coincidencia = true;
        } else {
            // A join type that comes after an option also lands here, because only the first word
            // after the right column is tried as a type.
            return l.rechazar(
                fmt::format("Opción desconocida '{}' en UNIR (usa PREFIJO \"...\" o PRIMERA).", opcion));
        }
    }
    return Paso{std::move(u)};
}

std::optional<Paso> leer_transformar(Linea& l) {
    using T = tabro::TransformacionTexto::Tipo;
    auto columna = l.argumento();
    if (!columna) return std::nullopt;
    auto operacion = l.palabra();
    if (!operacion) return std::nullopt;
    struct Sencilla {
        std::string_view palabra;
        T tipo;
        // The spelling shown in the refusal message, so TRIM with extra text is reported as
        // RECORTAR.
        std::string_view nombre;
    };
    // Words are compared byte by byte, so each accented spelling needs an entry of its own beside
    // the plain one.
    static constexpr std::array<Sencilla, 10> kSencillas{{
        {"RECORTAR", T::RecortarEspacios, "RECORTAR"},
        {"TRIM", T::RecortarEspacios, "RECORTAR"},
        {"MAYUSCULAS", T::Mayusculas, "MAYUSCULAS"},
        {"MAYÚSCULAS", T::Mayusculas, "MAYUSCULAS"},
        {"MAYUS", T::Mayusculas, "MAYUSCULAS"},
        {"MINUSCULAS", T::Minusculas, "MINUSCULAS"},
        {"MINÚSCULAS", T::Minusculas, "MINUSCULAS"},
        {"MINUS", T::Minusculas, "MINUSCULAS"},
        {"TITULO", T::Titulo, "TITULO"},
        {"TÍTULO", T::Titulo, "TITULO"},
    }};
    for (const Sencilla& s : kSencillas) {
        if (s.palabra != *operacion) continue;
        if (!l.nada_mas()) return l.rechazar(fmt::format("{} no acepta argumentos adicionales.", s.nombre));
        return Paso{Paso::TransformarTextoColumna{std::move(*columna), {s.tipo, {}}}};
    }
    // Kept out of the table because it is the one operation that takes an argument. Writing ""
    // gives an empty fill value, while leaving the argument out is an error from the argument
    // reader.
    if (*operacion == "RELLENAR") {
        auto valor = l.argumento();
        if (!valor) return std::nullopt;
        if (!l.nada_mas()) return l.rechazar("Uso: TRANSFORMAR \"Col\" RELLENAR \"Valor\"");
        return Paso{Paso::TransformarTextoColumna{std::move(*columna), {T::RellenarVacios, std::move(*valor)}}};
    }
    return l.rechazar(fmt::format(
        "Transformación '{}' desconocida (RECORTAR, MAYUSCULAS, MINUSCULAS, TITULO o RELLENAR \"...\").", *operacion));
}

std::optional<Paso> leer_ordenar(Linea& l) {
    auto columna = l.argumento();
    if (!columna) return std::nullopt;
    // The direction may be left out: `ORDENAR "Fecha"` sorts ascending.
    bool ascendente = true;
    if (!l.nada_mas()) {
        auto direccion = l.palabra();
        if (!direccion) return std::nullopt;
        // Checked before the word itself, so `ORDENAR "A" X Y` answers with the usage line and not
        // with a complaint about X.
        if (!l.nada_mas()) return l.rechazar("Uso: ORDENAR \"Columna\" ASC|DESC");
        if (*direccion == "ASC" || *direccion == "ASCENDENTE") {
            ascendente = true;
        } else if (*direccion == "DESC" || *direccion == "DESCENDENTE") {
            ascendente = false;
        } else {
            return l.rechazar(fmt::format("Dirección '{}' no válida en ORDENAR (usa ASC o DESC).", *direccion));
        }
    }
    return Paso{Paso::OrdenarPorColumna{std::move(*columna), ascendente}};
}

// The step of one command, or none with the line's error set.
std::optional<Paso> leer_paso(const std::string& comando, Linea& l) {
    if (comando == "LIMPIAR_VACIAS" || comando == "LIMPIAR_VACÍAS") return Paso{Paso::EliminarFilasVacias{}};
    if (comando == "ELIMINAR_DUPLICADOS") return Paso{Paso::EliminarDuplicados{}};
    if (comando == "FILTRAR_CONTIENE") {
        auto columna = l.argumento();
        if (!columna) return std::nullopt;
        auto texto = l.argumento();
        if (!texto) return std::nullopt;
        if (!l.nada_mas()) return l.rechazar("FILTRAR_CONTIENE espera exactamente columna (o *) y texto.");
        std::optional<std::string> col;
        // An empty col stands for the '*' of the script, and linea_paso writes it back as '*'.
        if (*columna != "*") col = std::move(*columna);
        return Paso{Paso::FiltrarContiene{std::move(col), std::move(*texto)}};
    }
    if (comando == "FILTRAR_FORMULA" || comando == "FILTRAR_FÓRMULA") {
        if (l.nada_mas()) return l.rechazar("Uso: FILTRAR_FORMULA =[Cantidad] > 0");
        // The formula is the raw rest of the line, not an argument: argument reading would stop at
        // its first blank or closing bracket and strip its quotes.
        return Paso{Paso::FiltrarFormula{preparar_formula_script(l.resto())}};
    }
    if (comando == "RENOMBRAR") {
        auto actual = l.argumento();
        if (!actual) return std::nullopt;
        std::string_view tras = sin_blancos_iniciales(l.resto());
        // The arrow is optional, so `RENOMBRAR "A" "B"` reads the same. It must be cut before the
        // next argument is read, otherwise "->" followed by a blank would itself be taken as the
        // new name.
        if (tras.starts_with("->")) tras.remove_prefix(2);
        l.saltar_a(tras);
        auto nuevo = l.argumento();
        if (!nuevo) return std::nullopt;
        if (!l.nada_mas()) return l.rechazar("Uso: RENOMBRAR \"ColActual\" -> \"ColNueva\"");
        return Paso{Paso::RenombrarColumna{std::move(*actual), std::move(*nuevo)}};
    }
    if (comando == "ELIMINAR_COLUMNA") {
        auto nombre = l.argumento();
        if (!nombre) return std::nullopt;
        if (!l.nada_mas()) return l.rechazar("ELIMINAR_COLUMNA recibe un único nombre de columna.");
        return Paso{Paso::EliminarColumna{std::move(*nombre)}};
    }
    if (comando == "CAMBIAR_TIPO") {
        auto nombre = l.argumento();
        if (!nombre) return std::nullopt;
        // Read with argumento and not palabra because interpretar_tipo_columna does its own
        // upper-casing.
        auto palabra = l.argumento();
        if (!palabra) return std::nullopt;
        if (!l.nada_mas()) {
            return l.rechazar(
                "Uso: CAMBIAR_TIPO \"Columna\" Numero|Moneda|Texto|Porcentaje|Fecha|Booleano|Automatico");
        }
        auto tipo = interpretar_tipo_columna(*palabra);
        if (!tipo) return l.rechazar(std::move(tipo.error()));
        return Paso{Paso::CambiarTipoColumna{std::move(*nombre), *tipo}};
    }
    if (comando == "CALCULAR") {
        auto nombre = l.argumento();
        if (!nombre) return std::nullopt;
        auto palabra = l.argumento();
        if (!palabra) return std::nullopt;
        // The type is judged before the formula is looked for. In `CALCULAR Total = [a] * [b]` the
        // '=' is read as the type, so the line is refused with the unknown-type message.
        auto tipo = interpretar_tipo_columna(*palabra);
        if (!tipo) return l.rechazar(std::move(tipo.error()));
        if (l.nada_mas()) return l.rechazar("Falta la fórmula después del tipo (ej. = [Cantidad] * [Precio]).");
        // As in FILTRAR_FORMULA, everything left on the line is the formula; the '=' in front is
        // added when missing.
        return Paso{Paso::AgregarColumnaCalculada{std::move(*nombre), preparar_formula_script(l.resto()), *tipo}};
    }
    if (comando == "UNIR") return leer_unir(l);
    if (comando == "ANEXAR") {
        auto alias = l.argumento();
        if (!alias) return std::nullopt;
        if (!l.nada_mas()) return l.rechazar("Uso: ANEXAR \"AliasTabla\"");
        return Paso{Paso::AnexarTabla{std::move(*alias)}};
    }
    if (comando == "ORDENAR") return leer_ordenar(l);
    if (comando == "TRANSFORMAR") return leer_transformar(l);
    return l.rechazar(fmt::format("Instrucción desconocida '{}'.", comando));
}

// Texts written after a command word.
void anexar_formula(std::string& salida, std::string_view formula) {
    salida += preparar_formula_script(formula);
}

void anexar_corchetes(std::string& salida, std::string_view columna) {
    salida += '[';
    // Brackets the name may already carry are taken off first, so both `Id` and `[Id]` are written
    // as `[Id]`.
    salida += quitar_corchetes(columna);
    salida += ']';
}

// The inverse of leer_paso: every branch writes the main spelling of a command with its arguments
// in the order the reader takes them. A change to the syntax on one side has to be made on the
// other as well.
std::string linea_paso(const Paso& paso) {
    std::string s;
    std::visit(
        [&](const auto& p) {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, Paso::EliminarFilasVacias>) {
                s = "LIMPIAR_VACIAS";
            } else if constexpr (std::is_same_v<T, Paso::EliminarDuplicados>) {
                s = "ELIMINAR_DUPLICADOS";
            } else if constexpr (std::is_same_v<T, Paso::FiltrarContiene>) {
                s = "FILTRAR_CONTIENE ";
                if (p.columna) {
                    anexar_corchetes(s, *p.columna);
                } else {
                    s += '*';
                }
                s += ' ';
                s += citar_texto_script(p.texto);
            } else if constexpr (std::is_same_v<T, Paso::RenombrarColumna>) {
                s = "RENOMBRAR " + citar_texto_script(p.actual) + " -> " + citar_texto_script(p.nuevo);
            } else if constexpr (std::is_same_v<T, Paso::EliminarColumna>) {
                s = "ELIMINAR_COLUMNA " + citar_texto_script(p.nombre);
            } else if constexpr (std::is_same_v<T, Paso::CambiarTipoColumna>) {
                // The word written for the type has to be one that interpretar_tipo_columna
                // accepts, as that is how the line is read back. The same holds for CALCULAR.
                s = fmt::format("CAMBIAR_TIPO {} {}", citar_texto_script(p.nombre), tabro::nombre_variante(p.tipo));
            } else if constexpr (std::is_same_v<T, Paso::AgregarColumnaCalculada>) {
                s = fmt::format("CALCULAR {} {} ", citar_texto_script(p.nombre), tabro::nombre_variante(p.tipo));
                anexar_formula(s, p.formula);
            } else if constexpr (std::is_same_v<T, Paso::UnirTabla>) {
                s = "UNIR " + citar_texto_script(p.alias_tabla_derecha) + ' ';
                anexar_corchetes(s, p.columna_izquierda);
                s += " = ";
                anexar_corchetes(s, p.columna_derecha);
                s += ' ';
                // The type goes before the options because leer_unir looks for it only in the
                // first word after the right column. The options are written only when they differ
                // from the reader's defaults.
                s += palabra_union(p.tipo);
                if (!p.prefijo_derecha.empty()) s += " PREFIJO " + citar_texto_script(p.prefijo_derecha);
                if (p.solo_primera_coincidencia) s += " PRIMERA";
            } else if constexpr (std::is_same_v<T, Paso::AnexarTabla>) {
                s = "ANEXAR " + citar_texto_script(p.alias_tabla);
            } else if constexpr (std::is_same_v<T, Paso::OrdenarPorColumna>) {
                s = "ORDENAR " + citar_texto_script(p.columna) + (p.ascendente ? " ASC" : " DESC");
            } else if constexpr (std::is_same_v<T, Paso::TransformarTextoColumna>) {
                using Tt = tabro::TransformacionTexto::Tipo;
                s = "TRANSFORMAR " + citar_texto_script(p.columna);
                switch (p.transformacion.tipo) {
                    case Tt::RecortarEspacios: s += " RECORTAR"; break;
                    case Tt::Mayusculas: s += " MAYUSCULAS"; break;
                    case Tt::Minusculas: s += " MINUSCULAS"; break;
                    case Tt::Titulo: s += " TITULO"; break;
                    case Tt::RellenarVacios: s += " RELLENAR " + citar_texto_script(p.transformacion.relleno); break;
                }
            } else {
                // Makes the build fail when the step variant gains an alternative that has no
                // branch above, instead of writing it as a formula filter.
                static_assert(std::is_same_v<T, Paso::FiltrarFormula>);
                s = "FILTRAR_FORMULA ";
                anexar_formula(s, p.formula);
            }
        },
        paso.paso);
    return s;
}

}  // namespace

// Splits off one argument in one of three forms: quoted with escapes, bracketed, or a bare word up
// to the next blank. The returned rest is a view into the same text, while the value is an own
// copy.
std::expected<ArgumentoScript, std::string> leer_argumento_script(std::string_view resto) {
    resto = sin_blancos_iniciales(resto);
    if (resto.empty()) return std::unexpected("Se esperaba un argumento pero la línea terminó.");
    if (resto.front() == '"') {
        std::string valor;
        for (std::size_t i = 1; i < resto.size(); ++i) {
            const char c = resto[i];
            // The rest starts right after the closing quote and no blank is required there, so
            // `"A"->"B"` gives A and leaves `->"B"`.
            if (c == '"') return ArgumentoScript{std::move(valor), resto.substr(i + 1)};
            if (c != '\\') {
                valor += c;
                continue;
            }
            // Guards the read of the next byte below when a backslash ends the line.
            if (i + 1 == resto.size()) return std::unexpected("Secuencia de escape incompleta dentro de comillas.");
            const char escapado = resto[++i];
            // Only n and t are turned into control characters; any other escaped byte stands for
            // itself, which covers \" and \\. This undoes what citar_texto_script writes.
            valor += escapado == 'n' ? '\n' : escapado == 't' ? '\t' : escapado;
        }
        return std::unexpected("Falta comilla doble de cierre (\").");
    }
    if (resto.front() == '[') {
        // The first ']' closes the name, as there is no escape inside brackets. For `[ Id ]`
        // cierre is 5, the 4 bytes between are " Id " and the value is "Id".
        const std::size_t cierre = resto.find(']');
        if (cierre == std::string_view::npos) return std::unexpected("Falta corchete de cierre ']'.");
        return ArgumentoScript{std::string(tabro::recortar(resto.substr(1, cierre - 1))), resto.substr(cierre + 1)};
    }
    // At least one byte long, since leading blanks are gone and the text is not empty. Quotes and
    // backslashes further inside a bare word are kept as they are.
    const std::size_t fin = primer_blanco(resto);
    return ArgumentoScript{std::string(resto.substr(0, fin)), resto.substr(fin)};
}

std::expected<tabro::TipoColumna, std::string> interpretar_tipo_columna(std::string_view palabra) {
    using T = tabro::TipoColumna;
    // Trimmed and upper-cased for the lookup, and it is this form that the error message shows,
    // not the word as typed.
    const std::string mayus = tabro::a_mayusculas(tabro::recortar(palabra));
    static constexpr std::array<std::pair<std::string_view, T>, 15> kPalabras{{
        {"AUTO", T::Automatico},
        {"AUTOMATICO", T::Automatico},
        {"AUTOMÁTICO", T::Automatico},
        {"TXT", T::Texto},
        {"TEXTO", T::Texto},
        {"NUM", T::Numero},
        {"NUMERO", T::Numero},
        {"NÚMERO", T::Numero},
        {"MONEDA", T::Moneda},
        {"$", T::Moneda},
        {"PORCENTAJE", T::Porcentaje},
        {"%", T::Porcentaje},
        {"FECHA", T::Fecha},
        {"BOOL", T::Booleano},
        {"BOOLEANO", T::Booleano},
    }};
    for (const auto& [texto, tipo] : kPalabras) {
        if (texto == mayus) return tipo;
    }
    return std::unexpected(fmt::format(
        "Tipo de columna '{}' desconocido (usa Numero, Moneda, Texto, Porcentaje, Fecha, Booleano o Automatico).",
        mayus));
}

// Trims and guarantees one leading '=' without doubling it: `[Cantidad] > 0` becomes `=[Cantidad]
// > 0`, and a formula that already has the sign is only trimmed. That lets both the reader and the
// writer call it on the same formula.
std::string preparar_formula_script(std::string_view formula) {
    const std::string_view limpia = tabro::recortar(formula);
    if (limpia.starts_with('=')) return std::string(limpia);
    return "=" + std::string(limpia);
}

void agregar_paso_compilado(FlujoVrvl& flujo, tabro::PasoReceta paso, bool habilitado, std::string notas) {
    // A compiled flow holds step nodes only and its links are rebuilt as a chain once the
    // script is read, so adding the node with nothing selected comes down to the next id
    // and the next grid cell: done here directly, keeping the compilation linear.
    NodoRivel nodo;
    // The node is not in the list yet, hence the + 1: the first step is titled "1. ..." and takes
    // grid cell 1 below. The category has to be read here, before paso is moved into the node.
    nodo.titulo = fmt::format("{}. {}", flujo.nodos.size() + 1, nombre_categoria(categoria_paso(paso)));
    nodo.id = flujo.generar_id_nodo();
    nodo.pos_visual = celda_rejilla(flujo.nodos.size() + 1);
    nodo.habilitado = habilitado;
    nodo.notas = std::move(notas);
    nodo.paso = std::move(paso);
    flujo.nodos.push_back(std::move(nodo));
}

// Strips every outer bracket, not just one pair, and trims before and after, so ` [[ Id ]] `
// becomes `Id`. Brackets in the middle of the name stay.
std::string quitar_corchetes(std::string_view referencia) {
    std::string_view s = tabro::recortar(referencia);
    while (!s.empty() && s.front() == '[') s.remove_prefix(1);
    while (!s.empty() && s.back() == ']') s.remove_suffix(1);
    return std::string(tabro::recortar(s));
}

// Line breaks must be escaped because a script step occupies exactly one line; a raw one would cut
// the step in two. Quotes and backslashes are escaped so that leer_argumento_script finds the
// right closing quote.
std::string citar_texto_script(std::string_view texto) {
    std::string s;
    s.reserve(texto.size() + 2);
    s += '"';
    for (char c : texto) {
        switch (c) {
            case '\t': s += "\\t"; break;
            case '\n': s += "\\n"; break;
            case '"': s += "\\\""; break;
            case '\\': s += "\\\\"; break;
            default: s += c;
        }
    }
    s += '"';
    return s;
}

// Goes through every line even after an error, so the caller gets all messages at once, but a
// single error means no flow is returned. A script without steps is valid and gives a flow with no
// nodes.
std::expected<FlujoVrvl, std::vector<ErrorScript>> compilar_script(std::string_view texto) {
    FlujoVrvl flujo;
    flujo.nombre = kNombreInicial;
    std::vector<ErrorScript> errores;
    // Comment lines waiting for the command below them. They are views into texto, which stays
    // valid for the whole call.
    std::vector<std::string_view> notas_pendientes;
    std::uint32_t numero = 0;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::string_view linea = tabro::siguiente_linea(texto, inicio);
        // Counted before blank and comment lines are skipped, so errors carry the line's position
        // in the script, starting at 1.
        ++numero;
        if (linea.ends_with('\r')) linea.remove_suffix(1);
        linea = tabro::recortar(linea);
        if (linea.empty()) continue;

        if (linea.starts_with('#') || linea.starts_with("//")) {
            const std::string_view nota = tabro::recortar(linea.substr(linea.starts_with('#') ? 1 : 2));
            if (!nota.empty() && !nota.starts_with(kNombreInicial)) notas_pendientes.push_back(nota);
            continue;
        }

        Linea l(linea);
        auto primera = l.argumento();
        bool habilitado = true;
        // The command word is read like any argument. If that fails, comando stays empty and the
        // reader's message in l is reported further down.
        std::optional<std::string> comando = std::move(primera);
        if (comando && comando->size() == 11 && tabro::iguales_sin_mayusculas_ascii(*comando, "DESACTIVADO")) {
            habilitado = false;
            comando = l.argumento();
            // The reader's own message is kept as the tail, so a lone DESACTIVADO explains both
            // what is missing and that the line ended.
            if (!comando) l.error() = "Tras DESACTIVADO falta un comando válido: " + l.error();
        }
        // The waiting comments are joined with line breaks, "# a" and "# b" giving "a\nb". They
        // are cleared before the command is judged, so comments above a refused line or above
        // NOMBRE do not drift onto a later step.
        std::string notas;
        for (std::size_t i = 0; i < notas_pendientes.size(); ++i) {
            if (i > 0) notas += '\n';
            notas += notas_pendientes[i];
        }
        notas_pendientes.clear();
        if (!comando) {
            errores.push_back({numero, std::move(l.error())});
            continue;
        }
        const std::string palabra = tabro::a_mayusculas(*comando);
        // These two set fields of the flow and add no node. When one is repeated, the last value
        // stands.
        if (palabra == "NOMBRE" || palabra == "DESCRIPCION" || palabra == "DESCRIPCIÓN") {
            const bool es_nombre = palabra == "NOMBRE";
            auto valor = l.argumento();
            if (!valor) {
                errores.push_back({numero, fmt::format("Uso: {} ({})",
                                                       es_nombre ? "NOMBRE \"Nombre del flujo\""
                                                                 : "DESCRIPCION \"Texto descriptivo\"",
                                                       l.error())});
            } else {
                (es_nombre ? flujo.nombre : flujo.descripcion) = std::move(*valor);
            }
            continue;
        }
        auto paso = leer_paso(palabra, l);
        if (!paso) {
            errores.push_back({numero, std::move(l.error())});
            continue;
        }
        agregar_paso_compilado(flujo, std::move(*paso), habilitado, std::move(notas));
    }
    if (!errores.empty()) return std::unexpected(std::move(errores));
    // Done once, after all nodes are in place, and only when no line failed.
    flujo.reconectar_en_cadena();
    return flujo;
}

std::string generar_script_flujo(const FlujoVrvl& flujo) {
    std::string s(kCabecera);
    s += '\n';
    // A blank name is left out, and compiling the result then gives the flow kNombreInicial.
    if (!vacio_recortado(flujo.nombre)) s += "NOMBRE " + citar_texto_script(flujo.nombre) + '\n';
    if (!vacio_recortado(flujo.descripcion)) s += "DESCRIPCION " + citar_texto_script(flujo.descripcion) + '\n';
    if (!flujo.nodos.empty()) s += '\n';
    for (const NodoRivel& nodo : flujo.nodos) {
        if (!vacio_recortado(nodo.notas)) {
            std::string_view notas = nodo.notas;
            // A final line break would otherwise produce one more, empty, comment line.
            if (notas.ends_with('\n')) notas.remove_suffix(1);
            std::size_t inicio = 0;
            while (true) {
                // Every line of the notes needs its own '#', or the next compilation would read it
                // as a command. For "a\nb" fin is 1, then the search from 2 finds nothing, the
                // rest "b" is written and the loop ends.
                const std::size_t fin = notas.find('\n', inicio);
                std::string_view linea = notas.substr(inicio, fin == std::string_view::npos ? fin : fin - inicio);
                if (linea.ends_with('\r')) linea.remove_suffix(1);
                s += "# ";
                s += tabro::recortar(linea);
                s += '\n';
                if (fin == std::string_view::npos) break;
                inicio = fin + 1;
            }
        }
        // Advanced nodes are written as a comment in place of a command, so the script still
        // compiles. Read back, that line becomes a note of the next step and not a node.
        if (nodo.avanzada) {
            s += fmt::format("# [AVANZADO] {}: {}\n", nodo.titulo, nodo.avanzada->resumen());
            continue;
        }
        // Goes in front of the command because compilar_script looks for it only as the first word
        // of the line.
        if (!nodo.habilitado) s += "DESACTIVADO ";
        s += linea_paso(nodo.paso);
        s += '\n';
    }
    return s;
}

}  // namespace rivel
