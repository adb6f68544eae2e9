// The table's JSON form: seven members, cells as "Vacia" or a one-member object.
#include "tabro_core/tabla_json.hpp"

#include <array>
#include <charconv>
#include <iterator>
#include <cmath>
#include <limits>

namespace tabro {

namespace {

constexpr std::string_view kVariantesCelda[] = {"Vacia", "Numero", "Texto", "Booleano"};

constexpr json::Campo kCamposTabla[] = {
    {"nombre_archivo", true}, {"encabezados", true},      {"filas", true},          {"tipos_columnas"},
    {"simbolo_moneda"},       {"formulas_columna"},       {"formulas_celda"},
};
constexpr json::Registro kRegistroTabla{"TablaDatos", kCamposTabla};

const auto kNombresTipo = [] {
    std::array<std::string_view, std::size(kTiposColumna)> nombres{};
    for (std::size_t i = 0; i < nombres.size(); ++i) nombres[i] = nombre_variante(kTiposColumna[i]);
    return nombres;
}();

bool leer_filas(json::Lector& l, Filas& filas) {
    if (!l.abrir_arreglo(json::esperado::kSecuencia)) return false;
    filas.clear();
    bool hay = false;
    std::size_t ancho = 0;
    for (;;) {
        if (!l.siguiente_elemento(hay)) return false;
        if (!hay) return true;
        if (!l.abrir_arreglo(json::esperado::kSecuencia)) return false;
        Fila fila;
        fila.reserve(ancho);
        for (;;) {
            if (!l.siguiente_elemento(hay)) return false;
            if (!hay) break;
            if (!deserializar_celda(l, fila.emplace_back())) return false;
        }
        ancho = fila.size();
        filas.push_back(std::move(fila));
    }
}

bool leer_tipos(json::Lector& l, std::vector<TipoColumna>& tipos) {
    if (!l.abrir_arreglo(json::esperado::kSecuencia)) return false;
    tipos.clear();
    bool hay = false;
    for (;;) {
        if (!l.siguiente_elemento(hay)) return false;
        if (!hay) return true;
        if (!deserializar_tipo_columna(l, tipos.emplace_back())) return false;
    }
}

// A repeated key keeps the later value.
bool leer_formulas_columna(json::Lector& l, std::map<std::uint64_t, std::string>& formulas) {
    if (!l.abrir_objeto(json::esperado::kMapa)) return false;
    formulas.clear();
    bool hay = false;
    std::string_view clave;
    for (;;) {
        if (!l.siguiente_clave(hay, clave)) return false;
        if (!hay) return true;
        std::uint64_t columna = 0;
        if (!json::leer_clave_natural(l, clave, columna)) return false;
        if (!l.leer_cadena(formulas[columna])) return false;
    }
}

bool leer_formulas_celda(json::Lector& l, std::map<std::string, std::string>& formulas) {
    if (!l.abrir_objeto(json::esperado::kMapa)) return false;
    formulas.clear();
    bool hay = false;
    std::string_view clave;
    for (;;) {
        if (!l.siguiente_clave(hay, clave)) return false;
        if (!hay) return true;
        if (!l.leer_cadena(formulas[std::string(clave)])) return false;
    }
}

void escribir_cadenas(const std::vector<std::string>& lista, json::Escritor& e) {
    e.abrir_arreglo();
    for (const auto& s : lista) e.cadena(s);
    e.cerrar_arreglo();
}

}  // namespace

void serializar_celda(const ValorCelda& v, json::Escritor& e) {
    switch (v.tipo()) {
        case ValorCelda::Tipo::Vacia: e.cadena("Vacia"); return;
        case ValorCelda::Tipo::Numero:
            e.abrir_objeto();
            e.clave("Numero");
            e.numero(v.como_numero());
            break;
        case ValorCelda::Tipo::Texto:
            e.abrir_objeto();
            e.clave("Texto");
            e.cadena(v.como_texto());
            break;
        case ValorCelda::Tipo::Booleano:
            e.abrir_objeto();
            e.clave("Booleano");
            e.booleano(v.como_booleano());
            break;
    }
    e.cerrar_objeto();
}

bool deserializar_celda(json::Lector& l, ValorCelda& v) {
    return json::leer_enum(l, kVariantesCelda, [&v](json::Lector& lec, std::size_t i, bool objeto) {
        if (!objeto) {
            if (i == 0) {
                v = ValorCelda::vacia();
                return true;
            }
            return lec.fallar(json::mensajes::tipo_invalido(json::mensajes::kVarianteUnidad,
                                                            json::esperado::kVarianteNueva));
        }
        switch (i) {
            case 0: v = ValorCelda::vacia(); return lec.leer_unidad();
            case 1: {
                // A number that is not finite is written as null, since JSON has no form for
                // it; null reads back as a number that is not a number, so that every saved
                // table opens again and the cell stays a number (an infinity comes back as NaN).
                bool nulo = false;
                if (!lec.leer_nulo_si_hay(nulo)) return false;
                double x = std::numeric_limits<double>::quiet_NaN();
                if (!nulo && !lec.leer_f64(x)) return false;
                v = ValorCelda::numero(x);
                return true;
            }
            case 2: {
                std::string_view t;
                if (!lec.leer_cadena_vista(t)) return false;
                v = ValorCelda::texto(t);
                return true;
            }
            default: {
                bool b = false;
                if (!lec.leer_booleano(b)) return false;
                v = ValorCelda::booleano(b);
                return true;
            }
        }
    });
}

void serializar_tipo_columna(TipoColumna t, json::Escritor& e) { e.cadena(nombre_variante(t)); }

bool deserializar_tipo_columna(json::Lector& l, TipoColumna& t) {
    std::size_t i = 0;
    if (!json::leer_variante(l, kNombresTipo, i)) return false;
    t = kTiposColumna[i];
    return true;
}

void serializar_tabla(const TablaDatos& tabla, json::Escritor& e) {
    e.abrir_objeto();
    e.clave("nombre_archivo");
    e.cadena(tabla.nombre_archivo);
    e.clave("encabezados");
    escribir_cadenas(tabla.encabezados, e);
    e.clave("filas");
    e.abrir_arreglo();
    for (const Fila& fila : tabla.filas) {
        e.abrir_arreglo();
        for (const ValorCelda& v : fila) serializar_celda(v, e);
        e.cerrar_arreglo();
    }
    e.cerrar_arreglo();
    e.clave("tipos_columnas");
    e.abrir_arreglo();
    for (TipoColumna t : tabla.tipos_columnas) serializar_tipo_columna(t, e);
    e.cerrar_arreglo();
    e.clave("simbolo_moneda");
    e.cadena(tabla.simbolo_moneda);
    if (!tabla.formulas_columna.empty()) {
        e.clave("formulas_columna");
        e.abrir_objeto();
        for (const auto& [columna, formula] : tabla.formulas_columna) {
            char buf[24];
            auto r = std::to_chars(buf, buf + sizeof buf, columna);
            e.clave(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
            e.cadena(formula);
        }
        e.cerrar_objeto();
    }
    if (!tabla.formulas_celda.empty()) {
        e.clave("formulas_celda");
        e.abrir_objeto();
        for (const auto& [clave, formula] : tabla.formulas_celda) {
            e.clave(clave);
            e.cadena(formula);
        }
        e.cerrar_objeto();
    }
    e.cerrar_objeto();
}

bool deserializar_tabla(json::Lector& l, TablaDatos& t) {
    t = TablaDatos{};
    return json::leer_registro(l, kRegistroTabla, [&t](json::Lector& lec, std::size_t i) {
        switch (i) {
            case 0: return lec.leer_cadena(t.nombre_archivo);
            case 1: return lec.leer(t.encabezados);
            case 2: return leer_filas(lec, t.filas);
            case 3: return leer_tipos(lec, t.tipos_columnas);
            case 4: return lec.leer_cadena(t.simbolo_moneda);
            case 5: return leer_formulas_columna(lec, t.formulas_columna);
            default: return leer_formulas_celda(lec, t.formulas_celda);
        }
    });
}

void serializar_tabla_opcional(const std::optional<TablaDatos>& tabla, json::Escritor& e) {
    if (tabla) {
        serializar_tabla(*tabla, e);
    } else {
        e.nulo();
    }
}

bool deserializar_tabla_opcional(json::Lector& l, std::optional<TablaDatos>& tabla) {
    bool nulo = false;
    if (!l.leer_nulo_si_hay(nulo)) return false;
    if (nulo) {
        tabla.reset();
        return true;
    }
    return deserializar_tabla(l, tabla.emplace());
}

std::string tabla_a_json(const TablaDatos& tabla) {
    return json::escribir_documento([&](json::Escritor& e) { serializar_tabla(tabla, e); });
}

json::Resultado<TablaDatos> tabla_desde_json(std::string_view texto) {
    return json::leer_documento<TablaDatos>(texto, deserializar_tabla);
}

}  // namespace tabro
