// The recipe document (.vrcp): the exact text written for a recipe and the rules by
// which a text is read back, one step and one text transformation at a time.
#include "tabro_engine/receta.hpp"

#include "comunes.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla_json.hpp"

#include <array>

namespace tabro {
namespace {

using Paso = PasoReceta;

// The position of a name found here becomes the variant index in PasoReceta::deserializar, so the
// order must be that of the alternatives in Variante and the same as in kNombresVariante in
// receta.cpp.
constexpr std::array<std::string_view, 12> kVariantes = {
    "EliminarFilasVacias", "EliminarDuplicados", "FiltrarContiene",   "RenombrarColumna",
    "EliminarColumna",     "CambiarTipoColumna", "AgregarColumnaCalculada", "UnirTabla",
    "AnexarTabla",         "OrdenarPorColumna",  "TransformarTextoColumna", "FiltrarFormula",
};

// Used in both directions: serializar indexes it with the enum value and deserializar casts the
// position found back to the enum. The order must follow TransformacionTexto::Tipo, and renaming
// an entry stops existing documents that use it from being read.
constexpr std::array<std::string_view, 5> kTransformaciones = {
    "RecortarEspacios", "Mayusculas", "Minusculas", "Titulo", "RellenarVacios",
};

// ---- Field tables, one per variant with fields -----------------------------------------

constexpr json::Campo kFiltrarContiene[] = {{"columna"}, {"texto", true}};
// In the array form both values of FiltrarContiene must be there.
constexpr json::Campo kFiltrarContieneArreglo[] = {{"columna", true}, {"texto", true}};
// A true marks a field that must be present. The position in the table is the index i that the
// matching leer_campos receives, so moving a field here means changing that function too.
constexpr json::Campo kRenombrar[] = {{"actual", true}, {"nuevo", true}};
constexpr json::Campo kEliminarColumna[] = {{"nombre", true}};
constexpr json::Campo kCambiarTipo[] = {{"nombre", true}, {"tipo", true}};
constexpr json::Campo kColumnaCalculada[] = {{"nombre", true}, {"formula", true}, {"tipo", true}};
// The last three fields may be missing; the step then keeps the values it was created with.
constexpr json::Campo kUnir[] = {{"alias_tabla_derecha", true}, {"columna_izquierda", true},
                                 {"columna_derecha", true},     {"tipo"},
                                 {"solo_primera_coincidencia"}, {"prefijo_derecha"}};
constexpr json::Campo kAnexar[] = {{"alias_tabla", true}};
// Without "ascendente" the step keeps the direction it was created with.
constexpr json::Campo kOrdenar[] = {{"columna", true}, {"ascendente"}};
constexpr json::Campo kTransformar[] = {{"columna", true}, {"transformacion", true}};
constexpr json::Campo kFiltrarFormula[] = {{"formula", true}};

constexpr json::Registro kRegFiltrarContiene{"variant PasoReceta::FiltrarContiene", kFiltrarContiene};
// Carries the same name as the object form; only the demand on "columna" differs.
constexpr json::Registro kRegFiltrarContieneArreglo{"variant PasoReceta::FiltrarContiene", kFiltrarContieneArreglo};
constexpr json::Registro kRegRenombrar{"variant PasoReceta::RenombrarColumna", kRenombrar};
constexpr json::Registro kRegEliminarColumna{"variant PasoReceta::EliminarColumna", kEliminarColumna};
constexpr json::Registro kRegCambiarTipo{"variant PasoReceta::CambiarTipoColumna", kCambiarTipo};
constexpr json::Registro kRegColumnaCalculada{"variant PasoReceta::AgregarColumnaCalculada", kColumnaCalculada};
constexpr json::Registro kRegUnir{"variant PasoReceta::UnirTabla", kUnir};
constexpr json::Registro kRegAnexar{"variant PasoReceta::AnexarTabla", kAnexar};
constexpr json::Registro kRegOrdenar{"variant PasoReceta::OrdenarPorColumna", kOrdenar};
constexpr json::Registro kRegTransformar{"variant PasoReceta::TransformarTextoColumna", kTransformar};
constexpr json::Registro kRegFiltrarFormula{"variant PasoReceta::FiltrarFormula", kFiltrarFormula};

// No field is required. One that is missing keeps its value from RecetaVrcp::nueva(), the recipe
// that desde_json gives the reader to start from. The order sets the case numbers in desde_json.
constexpr json::Campo kCamposReceta[] = {{"version"}, {"nombre"}, {"descripcion"}, {"pasos"}};
constexpr json::Registro kRegReceta{"RecetaVrcp", kCamposReceta};

bool leer_campos(json::Lector& l, Paso::FiltrarContiene& p) {
    // The next character tells the two forms apart before anything is read. {"texto": "x"} is
    // accepted and leaves the column unset, whereas an array must give both values, as in [null,
    // "x"].
    const json::Registro& r = l.mirar() == '[' ? kRegFiltrarContieneArreglo : kRegFiltrarContiene;
    return json::leer_registro(l, r, [&](json::Lector& lec, std::size_t i) {
        return i == 0 ? json::leer_opcional(lec, p.columna) : lec.leer_cadena(p.texto);
    });
}
// One overload per step with fields, chosen by type in leer_variante_indice. Each one maps a
// position in its field table to a member and returns false as soon as a value cannot be read.
bool leer_campos(json::Lector& l, Paso::RenombrarColumna& p) {
    return json::leer_registro(l, kRegRenombrar, [&](json::Lector& lec, std::size_t i) {
        return lec.leer_cadena(i == 0 ? p.actual : p.nuevo);
    });
}
bool leer_campos(json::Lector& l, Paso::EliminarColumna& p) {
    // The index is ignored because the table has a single field; a second field would need a test
    // on it, or both would be read into nombre.
    return json::leer_registro(l, kRegEliminarColumna,
                               [&](json::Lector& lec, std::size_t) { return lec.leer_cadena(p.nombre); });
}
bool leer_campos(json::Lector& l, Paso::CambiarTipoColumna& p) {
    return json::leer_registro(l, kRegCambiarTipo, [&](json::Lector& lec, std::size_t i) {
        return i == 0 ? lec.leer_cadena(p.nombre) : deserializar_tipo_columna(lec, p.tipo);
    });
}
bool leer_campos(json::Lector& l, Paso::AgregarColumnaCalculada& p) {
    return json::leer_registro(l, kRegColumnaCalculada, [&](json::Lector& lec, std::size_t i) {
        switch (i) {
            case 0: return lec.leer_cadena(p.nombre);
            case 1: return lec.leer_cadena(p.formula);
            // Stands for index 2, the last field of the table. A field added to the table needs
            // its own case, or its value would be read as a column type.
            default: return deserializar_tipo_columna(lec, p.tipo);
        }
    });
}
bool leer_campos(json::Lector& l, Paso::UnirTabla& p) {
    return json::leer_registro(l, kRegUnir, [&](json::Lector& lec, std::size_t i) {
        switch (i) {
            case 0: return lec.leer_cadena(p.alias_tabla_derecha);
            case 1: return lec.leer_cadena(p.columna_izquierda);
            case 2: return lec.leer_cadena(p.columna_derecha);
            case 3: return deserializar(lec, p.tipo);
            case 4: return lec.leer_booleano(p.solo_primera_coincidencia);
            // Stands for index 5, "prefijo_derecha".
            default: return lec.leer_cadena(p.prefijo_derecha);
        }
    });
}
bool leer_campos(json::Lector& l, Paso::AnexarTabla& p) {
    return json::leer_registro(l, kRegAnexar,
                               [&](json::Lector& lec, std::size_t) { return lec.leer_cadena(p.alias_tabla); });
}
bool leer_campos(json::Lector& l, Paso::OrdenarPorColumna& p) {
    return json::leer_registro(l, kRegOrdenar, [&](json::Lector& lec, std::size_t i) {
        return i == 0 ? lec.leer_cadena(p.columna) : lec.leer_booleano(p.ascendente);
    });
}
bool leer_campos(json::Lector& l, Paso::TransformarTextoColumna& p) {
    return json::leer_registro(l, kRegTransformar, [&](json::Lector& lec, std::size_t i) {
        // The transformation is not always a plain string, so it goes to its own reader further
        // down, which accepts both forms.
        return i == 0 ? lec.leer_cadena(p.columna) : deserializar(lec, p.transformacion);
    });
}
bool leer_campos(json::Lector& l, Paso::FiltrarFormula& p) {
    return json::leer_registro(l, kRegFiltrarFormula,
                               [&](json::Lector& lec, std::size_t) { return lec.leer_cadena(p.formula); });
}

// Reads variant I's fields into a fresh step.
template <std::size_t I>
bool leer_variante_indice(json::Lector& l, Paso::Variante& destino) {
    using T = std::variant_alternative_t<I, Paso::Variante>;
    // Value initialisation gives the optional fields their defaults. Reading into a separate
    // object also means that a failed read leaves destino as it was.
    T valor{};
    if (!leer_campos(l, valor)) return false;
    // The assignment also makes T the active alternative of the variant.
    destino = std::move(valor);
    return true;
}

template <std::size_t... I>
bool leer_variante_con_campos(json::Lector& l, std::size_t i, Paso::Variante& destino, std::index_sequence<I...>) {
    bool ok = false;
    ((i == I + 2 ? (ok = leer_variante_indice<I + 2>(l, destino), true) : false) || ...);
    // Still false when no index matched, which the caller sees as a failed read.
    return ok;
}

// ---- Writing ---------------------------------------------------------------------------

using detalle::Visitante;

// Writes the fields between the braces that PasoReceta::serializar opens and closes. The keys must
// be the ones in the field tables above. Fields that are optional for reading are written all the
// same, so a saved step does not depend on the defaults in force when it is read.
void escribir_campos(const Paso::Variante& paso, json::Escritor& e) {
    auto cadena = [&e](std::string_view clave, std::string_view valor) {
        e.clave(clave);
        e.cadena(valor);
    };
    // The first two handlers are empty and exist because std::visit needs one for each
    // alternative; serializar writes those two steps without calling this function.
    std::visit(Visitante{
                   [](const Paso::EliminarFilasVacias&) {},
                   [](const Paso::EliminarDuplicados&) {},
                   [&](const Paso::FiltrarContiene& p) {
                       e.clave("columna");
                       // A missing column is written as null, not left out, and leer_opcional
                       // turns it back into an empty optional.
                       if (p.columna) {
                           e.cadena(*p.columna);
                       } else {
                           e.nulo();
                       }
                       cadena("texto", p.texto);
                   },
                   [&](const Paso::RenombrarColumna& p) {
                       cadena("actual", p.actual);
                       cadena("nuevo", p.nuevo);
                   },
                   [&](const Paso::EliminarColumna& p) { cadena("nombre", p.nombre); },
                   [&](const Paso::CambiarTipoColumna& p) {
                       cadena("nombre", p.nombre);
                       e.clave("tipo");
                       serializar_tipo_columna(p.tipo, e);
                   },
                   [&](const Paso::AgregarColumnaCalculada& p) {
                       cadena("nombre", p.nombre);
                       cadena("formula", p.formula);
                       e.clave("tipo");
                       serializar_tipo_columna(p.tipo, e);
                   },
                   [&](const Paso::UnirTabla& p) {
                       cadena("alias_tabla_derecha", p.alias_tabla_derecha);
                       cadena("columna_izquierda", p.columna_izquierda);
                       cadena("columna_derecha", p.columna_derecha);
                       e.clave("tipo");
                       serializar(p.tipo, e);
                       e.clave("solo_primera_coincidencia");
                       e.booleano(p.solo_primera_coincidencia);
                       cadena("prefijo_derecha", p.prefijo_derecha);
                   },
                   [&](const Paso::AnexarTabla& p) { cadena("alias_tabla", p.alias_tabla); },
                   [&](const Paso::OrdenarPorColumna& p) {
                       cadena("columna", p.columna);
                       e.clave("ascendente");
                       e.booleano(p.ascendente);
                   },
                   [&](const Paso::TransformarTextoColumna& p) {
                       cadena("columna", p.columna);
                       e.clave("transformacion");
                       serializar(p.transformacion, e);
                   },
                   [&](const Paso::FiltrarFormula& p) { cadena("formula", p.formula); },
               },
               paso);
}

}  // namespace

// RellenarVacios is the only transformation with data, so it is written as an object, for example
// {"RellenarVacios": "0"}; the others are a bare name such as "Titulo". A fill text set on one of
// those others is not written.
void serializar(const TransformacionTexto& t, json::Escritor& e) {
    const std::string_view nombre = kTransformaciones[static_cast<std::size_t>(t.tipo)];
    if (t.tipo != TransformacionTexto::Tipo::RellenarVacios) {
        e.cadena(nombre);
        return;
    }
    e.abrir_objeto();
    e.clave(nombre);
    e.cadena(t.relleno);
    e.cerrar_objeto();
}

// leer_enum finds the name and reports through objeto whether it came as an object key. In that
// case the callback must also read the value that follows the name.
bool deserializar(json::Lector& l, TransformacionTexto& t) {
    return json::leer_enum(l, kTransformaciones, [&](json::Lector& lec, std::size_t i, bool objeto) {
        const auto tipo = static_cast<TransformacionTexto::Tipo>(i);
        if (tipo == TransformacionTexto::Tipo::RellenarVacios) {
            // The bare name is refused because it would leave the fill text unknown.
            if (!objeto) {
                return lec.fallar(json::mensajes::tipo_invalido(json::mensajes::kVarianteUnidad,
                                                                json::esperado::kVarianteNueva));
            }
            // The type is set before the fill text is read, so t can be half changed when this
            // returns false. That does no harm in a step, where leer_variante_indice discards the
            // object.
            t.tipo = tipo;
            return lec.leer_cadena(t.relleno);
        }
        // A transformation without data may also come as an object, provided its value is the
        // unit.
        if (objeto && !lec.leer_unidad()) return false;
        // Replaces the whole object, which also clears any earlier fill text.
        t = TransformacionTexto{tipo, {}};
        return true;
    });
}

void PasoReceta::serializar(json::Escritor& e) const {
    // Variants 0 and 1 have no fields and are written as a bare name; the rest take the form
    // {"EliminarColumna": {"nombre": "x"}}. The same split is built into deserializar and into the
    // shift by 2 in leer_variante_con_campos, so a new variant without fields affects all three.
    if (paso.index() < 2) {
        e.cadena(nombre_variante());
        return;
    }
    e.abrir_objeto();
    e.clave(nombre_variante());
    e.abrir_objeto();
    escribir_campos(paso, e);
    e.cerrar_objeto();
    e.cerrar_objeto();
}

// Changes destino only once the step has been read completely. The signature suits leer_lista,
// which receives this function as its element reader in desde_json.
bool PasoReceta::deserializar(json::Lector& l, PasoReceta& destino) {
    return json::leer_enum(l, kVariantes, [&](json::Lector& lec, std::size_t i, bool objeto) {
        if (i == 0 || i == 1) {
            // The object form is accepted for these two as well, if its value is the unit.
            if (objeto && !lec.leer_unidad()) return false;
            destino.paso = i == 0 ? Variante{EliminarFilasVacias{}} : Variante{EliminarDuplicados{}};
            return true;
        }
        if (!objeto) {
            return lec.fallar(json::mensajes::tipo_invalido(json::mensajes::kVarianteUnidad,
                                                            json::esperado::kVarianteRegistro));
        }
        // The 10 is the twelve variants less the two without fields. A new variant with fields
        // must raise it and also needs its name in both lists, a field table, a leer_campos
        // overload and a handler in escribir_campos. If the 10 stayed, the new index would match
        // nothing and the read would fail without a message of its own.
        return leer_variante_con_campos(lec, i, destino.paso, std::make_index_sequence<10>{});
    });
}

std::expected<std::string, ErrorFormula> RecetaVrcp::serializar() const {
    return json::escribir_documento([this](json::Escritor& e) {
        e.abrir_objeto();
        e.clave("version");
        e.natural(version);
        e.clave("nombre");
        e.cadena(nombre);
        e.clave("descripcion");
        e.cadena(descripcion);
        e.clave("pasos");
        e.abrir_arreglo();
        // The order of the array is the order in which ejecutar applies the steps.
        for (const PasoReceta& p : pasos) p.serializar(e);
        e.cerrar_arreglo();
        e.cerrar_objeto();
    });
}

// Reads the whole document first and checks the version afterwards, so a malformed text is
// reported as a JSON error whatever version it states.
std::expected<RecetaVrcp, ErrorFormula> RecetaVrcp::desde_json(std::string_view texto) {
    auto leida = json::leer_documento<RecetaVrcp>(
        texto,
        [](json::Lector& l, RecetaVrcp& r) {
            return json::leer_registro(l, kRegReceta, [&](json::Lector& lec, std::size_t i) {
                switch (i) {
                    case 0: return lec.leer(r.version);
                    case 1: return lec.leer_cadena(r.nombre);
                    case 2: return lec.leer_cadena(r.descripcion);
                    // Stands for index 3, "pasos".
                    default: return json::leer_lista(lec, r.pasos, PasoReceta::deserializar);
                }
            });
        },
        RecetaVrcp::nueva());
    if (!leida) {
        return std::unexpected(ErrorFormula::json_receta(leida.error().texto()));
    }
    // The test is for equality, so a lower version is refused as well as a higher one.
    if (leida->version != kVersionSoportada) {
        return std::unexpected(ErrorFormula::argumentos_invalidos(
            "Versión de receta incompatible: v" + std::to_string(leida->version) + " (soportada hasta v" +
            std::to_string(kVersionSoportada) + ")."));
    }
    // Moves the recipe out of the local result; returning *leida as it is would copy every step.
    return std::move(*leida);
}

// The text is produced before the disk is touched, so a recipe that cannot be written out creates
// neither folders nor a file. The folders come next because the file needs them.
std::expected<void, ErrorFormula> RecetaVrcp::guardar(const std::filesystem::path& ruta) const {
    auto texto = serializar();
    if (!texto) return std::unexpected(texto.error());
    // The file system's own words, without the table's "Error de entrada/salida: " prefix.
    auto error_io = [](const ErrorTabla& e) {
        // Only an Io error has its bare detail taken; any other kind keeps its full message.
        return ErrorFormula::io_receta(e.tipo == ErrorTabla::Tipo::Io ? e.detalle : e.mensaje());
    };
    if (auto r = crear_carpetas_padre(ruta); !r) return std::unexpected(error_io(r.error()));
    if (auto r = escribir_archivo_atomico(ruta, *texto); !r) return std::unexpected(error_io(r.error()));
    return {};
}

}  // namespace tabro
