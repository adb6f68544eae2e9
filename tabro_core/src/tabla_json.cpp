// The table's JSON form: seven members, cells as "Vacia" or a one-member object.
#include "tabro_core/tabla_json.hpp"

#include "tabro_core/cargadores.hpp"
#include "tabro_core/textos_en_lote.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>

namespace tabro {

namespace {

constexpr std::string_view kVariantesCelda[] = {"Vacia", "Numero", "Texto", "Booleano"};

const auto kNombresVarianteTipo = [] {
    std::array<std::string_view, std::size(kTiposColumna)> nombres{};
    for (std::size_t i = 0; i < nombres.size(); ++i) nombres[i] = nombre_variante(kTiposColumna[i]);
    return nombres;
}();

// Rows are arrays of cells; each row reserves the width of the one before.
struct FormatoFilas {
    static bool leer(json::Lector& l, Filas& filas) {
        if (!l.abrir_arreglo(json::esperado::kSecuencia)) return false;
        filas.clear();
        bool hay = false;
        std::size_t ancho = 0;
        const TextosEnLote textos;
        for (;;) {
            if (!l.siguiente_elemento(hay)) return false;
            if (!hay) return true;
            Fila fila;
            fila.reserve(ancho);
            if (!json::leer_lista(l, fila, deserializar_celda)) return false;
            ancho = fila.size();
            filas.push_back(std::move(fila));
        }
    }
    static void escribir(json::Escritor& e, const Filas& filas) {
        e.abrir_arreglo();
        for (const VistaFila& fila : filas) {
            e.abrir_arreglo();
            for (const ValorCelda& v : fila) serializar_celda(v, e);
            e.cerrar_arreglo();
        }
        e.cerrar_arreglo();
    }
};

// Seven members, written in this order; the formula maps only when they hold any.
constexpr json::CampoDe<TablaDatos> kCamposTabla[] = {
    json::campo<&TablaDatos::nombre_archivo>("nombre_archivo", json::kRequerido),
    json::campo<&TablaDatos::encabezados>("encabezados", json::kRequerido),
    json::campo<&TablaDatos::filas, FormatoFilas>("filas", json::kRequerido),
    json::campo<&TablaDatos::tipos_columnas>("tipos_columnas"),
    json::campo<&TablaDatos::simbolo_moneda>("simbolo_moneda"),
    json::campo<&TablaDatos::formulas_columna>("formulas_columna", json::kOmitidoSiVacio),
    json::campo<&TablaDatos::formulas_celda>("formulas_celda", json::kOmitidoSiVacio),
};
constexpr json::RegistroDe<TablaDatos> kRegistroTabla{"TablaDatos", kCamposTabla};

}  // namespace

// The variants' names are ASCII without escapes; a cell that is not empty is an object of
// one member, written at once.
void serializar_celda(const ValorCelda& v, json::Escritor& e) {
    switch (v.tipo()) {
        case ValorCelda::Tipo::Vacia: e.cadena("Vacia"); return;
        case ValorCelda::Tipo::Numero: e.objeto_numero("Numero", v.como_numero()); return;
        case ValorCelda::Tipo::Texto: e.objeto_cadena("Texto", v.como_texto()); return;
        case ValorCelda::Tipo::Booleano:
            e.objeto_de_un_miembro("Booleano", v.como_booleano() ? "true" : "false");
            return;
    }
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
    if (!json::leer_variante(l, kNombresVarianteTipo, i)) return false;
    t = kTiposColumna[i];
    return true;
}

void serializar_tabla(const TablaDatos& tabla, json::Escritor& e) { json::escribir_registro(e, kRegistroTabla, tabla); }

void serializar_tabla_completa(const TablaDatos& tabla, json::Escritor& e) {
    e.abrir_objeto();
    for (const json::CampoDe<TablaDatos>& c : kCamposTabla) {
        e.clave(c.nombre);
        c.escribir(e, tabla);
    }
    e.cerrar_objeto();
}

bool deserializar_tabla(json::Lector& l, TablaDatos& t) {
    const std::size_t desde = l.posicion();
    if (!json::leer_registro(l, kRegistroTabla, t)) return false;
    // Rows shorter than the header stand for empty cells: a table whose text holds far fewer
    // cells than it stands for is refused like a data file padded out of proportion.
    const std::size_t ancho = t.encabezados.size();
    std::size_t presentes = 0;
    for (const VistaFila& fila : t.filas) presentes += std::min(fila.size(), ancho);
    if (auto motivo = demasiadas_celdas_vacias(t.filas.size(), ancho, presentes, l.posicion() - desde, "un documento"))
        return l.fallar(*motivo);
    return true;
}

void serializar_tabla_opcional(const std::optional<TablaDatos>& tabla, json::Escritor& e) {
    json::Formato<std::optional<TablaDatos>>::escribir(e, tabla);
}

bool deserializar_tabla_opcional(json::Lector& l, std::optional<TablaDatos>& tabla) {
    return json::Formato<std::optional<TablaDatos>>::leer(l, tabla);
}

std::string tabla_a_json(const TablaDatos& tabla) {
    return json::escribir_documento([&](json::Escritor& e) { serializar_tabla(tabla, e); });
}

json::Resultado<TablaDatos> tabla_desde_json(std::string_view texto) {
    return json::leer_documento<TablaDatos>(texto, deserializar_tabla);
}

}  // namespace tabro
