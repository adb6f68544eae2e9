// Keeping a form document's template and records table in step: the new document, the
// column synchronisation, new and stored records, conditional visibility and the kind
// proposed for a column of an external table.
#include "velto_planca_core/modelo.hpp"

#include "comun.hpp"

#include <array>
#include <string>
#include <unordered_map>

namespace planca {

using tabro::TipoColumna;

ProyectoVplc ProyectoVplc::desde_plantilla(PlantillaFormulario plantilla) {
    std::string nombre = plantilla.nombre;
    for (char& c : nombre)
        if (c == '/' || c == ':' || c == '\\') c = '_';
    nombre += ".csv";
    // Each column is named by its field's trimmed columna_destino: a header with blanks at its
    // ends would never be found again by the field, whose look-up trims the name.
    std::vector<std::string> encabezados = plantilla.encabezados();
    for (std::string& e : encabezados) e = tabro::recortar(e);
    ProyectoVplc d;
    d.registros = tabro::TablaDatos::con_filas_vacias(std::move(nombre), std::move(encabezados), 0,
                                                      TipoColumna::Automatico, "$");
    // A template without capturing fields keeps the one column "Columna 1" as Automatico.
    if (auto tipos = plantilla.tipos_columnas(); !tipos.empty()) d.registros.tipos_columnas = std::move(tipos);
    d.plantilla = std::move(plantilla);
    return d;
}

void ProyectoVplc::sincronizar_columnas() {
    tabro::TablaDatos& t = registros;
    t.normalizar();
    for (const CampoFormulario& c : plantilla.campos) {
        if (!agrega_columna(c.tipo)) continue;
        const std::string_view nombre = tabro::recortar(c.columna_destino);
        if (nombre.empty()) continue;
        if (const auto columna = columna_de_campo(c, t.encabezados)) {
            t.tipos_columnas[*columna] = tipo_columna(c.tipo);
            continue;
        }
        // Rows longer than the headers keep their extra cells after the new column's.
        t.filas.insertar_columna(t.encabezados.size());
        t.encabezados.emplace_back(nombre);
        t.tipos_columnas.push_back(tipo_columna(c.tipo));
    }
}

Registro ProyectoVplc::registro_por_defecto() const {
    Registro r;
    r.reserve(plantilla.campos.size());
    for (const CampoFormulario& c : plantilla.campos) r.push_back(c.valor_inicial());
    return r;
}

Registro ProyectoVplc::registro_desde_fila(const tabro::TablaDatos& tabla, std::size_t fila) const {
    if (fila >= tabla.filas.size()) return registro_por_defecto();
    const tabro::VistaFila vista = tabla.filas[fila];
    const auto columnas = detalle::columnas_de_campos(plantilla, tabla.encabezados);
    Registro r(plantilla.campos.size());
    for (std::size_t i = 0; i < plantilla.campos.size(); ++i)
        detalle::texto_de_fila(plantilla.campos[i], columnas[i], vista, r[i]);
    return r;
}

namespace {

// Conditions are followed at most eight levels deep; past that a condition counts as met.
constexpr int kProfundidadCondiciones = 7;

bool es_valor_falso(std::string_view v) {
    return v == "0" || tabro::iguales_sin_mayusculas_ascii(v, "no") || tabro::iguales_sin_mayusculas_ascii(v, "false");
}

// Calls f on each trimmed, non-empty piece of `texto` split at `separador` until f is true.
template <class F>
bool alguna_pieza(std::string_view texto, char separador, F&& f) {
    for (std::size_t inicio = 0;;) {
        const std::size_t fin = texto.find(separador, inicio);
        const std::string_view pieza = tabro::recortar(texto.substr(inicio, fin == std::string_view::npos ? fin : fin - inicio));
        if (!pieza.empty() && f(pieza)) return true;
        if (fin == std::string_view::npos) return false;
        inicio = fin + 1;
    }
}

// `buscar` answers detalle::campo_por_nombre for the form's fields.
template <class Buscar>
bool visible(const std::vector<CampoFormulario>& campos, std::size_t indice, const Registro& registro, int profundidad,
             const Buscar& buscar) {
    if (profundidad > kProfundidadCondiciones) return true;
    if (indice >= campos.size()) return false;
    const CampoFormulario& campo = campos[indice];
    if (!campo.visible_si_columna) return true;
    const std::string_view columna = tabro::recortar(*campo.visible_si_columna);
    if (columna.empty()) return true;
    const std::size_t control = buscar(columna);
    if (control == campos.size() || control == indice) return true;
    if (!visible(campos, control, registro, profundidad + 1, buscar)) return false;
    const std::string_view valor = tabro::recortar(detalle::texto_en(registro, control));
    const std::string_view esperado = tabro::recortar(campo.visible_si_valor);
    if (esperado.empty()) return !valor.empty() && !es_valor_falso(valor);
    return alguna_pieza(esperado, '|', [valor](std::string_view opcion) {
        return tabro::iguales_sin_mayusculas_ascii(opcion, valor) ||
               alguna_pieza(valor, ';', [opcion](std::string_view marcado) {
                   return tabro::iguales_sin_mayusculas_ascii(opcion, marcado);
               });
    });
}

// A name as the field look-up compares it: trimmed, ASCII letters in lower case.
std::string clave_nombre(std::string_view nombre) {
    std::string clave(tabro::recortar(nombre));
    for (char& c : clave)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return clave;
}

}  // namespace

bool ProyectoVplc::campo_visible(std::size_t indice, const Registro& registro) const {
    return visible(plantilla.campos, indice, registro, 0,
                   [this](std::string_view nombre) { return detalle::campo_por_nombre(plantilla.campos, nombre); });
}

std::vector<bool> ProyectoVplc::visibilidad_campos(const Registro& registro) const {
    const std::vector<CampoFormulario>& campos = plantilla.campos;
    // Each name's first field in field order, by its column or its id; built at the first
    // condition, so a form without any builds nothing.
    std::unordered_map<std::string, std::size_t> por_nombre;
    const auto buscar = [&](std::string_view nombre) {
        if (por_nombre.empty()) {
            por_nombre.reserve(campos.size() * 2);
            for (std::size_t j = 0; j < campos.size(); ++j) {
                por_nombre.try_emplace(clave_nombre(campos[j].columna_destino), j);
                por_nombre.try_emplace(clave_nombre(campos[j].id), j);
            }
        }
        const auto it = por_nombre.find(clave_nombre(nombre));
        return it == por_nombre.end() ? campos.size() : it->second;
    };
    std::vector<bool> r(campos.size());
    for (std::size_t i = 0; i < campos.size(); ++i) r[i] = visible(campos, i, registro, 0, buscar);
    return r;
}

TipoCampo sugerir_tipo_campo_por_nombre(TipoColumna tipo, std::string_view encabezado) {
    const std::string n = tabro::a_minusculas(encabezado);
    const auto contiene = [&n](std::initializer_list<std::string_view> palabras) {
        for (const std::string_view p : palabras)
            if (n.find(p) != std::string::npos) return true;
        return false;
    };
    if (n == "id" || contiene({"folio", "sku", "serie", "parte", "codigo", "código"})) return TipoCampo::FolioCodigo;
    if (contiene({"correo", "email", "e-mail"})) return TipoCampo::Correo;
    if (contiene({"tel", "celular"})) return TipoCampo::Telefono;
    switch (tipo) {
        case TipoColumna::Numero:
        case TipoColumna::Porcentaje: return TipoCampo::Numero;
        case TipoColumna::Moneda: return TipoCampo::Moneda;
        case TipoColumna::Fecha: return TipoCampo::Fecha;
        case TipoColumna::Booleano: return TipoCampo::Casilla;
        default: return contiene({"nota", "observ", "descrip"}) ? TipoCampo::TextoLargo : TipoCampo::TextoCorto;
    }
}

}  // namespace planca
