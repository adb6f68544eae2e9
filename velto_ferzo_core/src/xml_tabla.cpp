// XML documents into tables: the element tree, the elements that are the records, and each
// record flattened along its attribute and child paths.
#include "velto_ferzo_core/conversor.hpp"

#include "lector_xml.hpp"
#include "registros.hpp"

#include "tabro_core/decodificacion.hpp"

#include <algorithm>
#include <unordered_map>

namespace ferzo {

using detalle::CampoPlano;
using detalle::LectorXml;

namespace {

// Elements open at once; one more is refused, so neither the tree nor its walks run deep.
constexpr std::size_t kProfundidadMaxima = 128;
constexpr std::string_view kSinRaiz = "El documento XML no contiene un nodo raíz válido.";

std::string error_xml(std::size_t posicion, std::string_view descripcion) {
    return "Error leyendo XML en posición " + std::to_string(posicion) + ": " + std::string(descripcion);
}

const std::string* atributo(const NodoXml& nodo, std::string_view nombre) {
    for (const auto& [k, v] : nodo.atributos)
        if (k == nombre) return &v;
    return nullptr;
}

// How many children bear each name.
std::unordered_map<std::string_view, std::size_t> contar_nombres(const NodoXml& nodo) {
    std::unordered_map<std::string_view, std::size_t> cuenta;
    for (const NodoXml& h : nodo.hijos) ++cuenta[h.nombre];
    return cuenta;
}

void aplanar_xml(std::string_view prefijo, const NodoXml& nodo, std::vector<CampoPlano>& campos) {
    for (const auto& [k, v] : nodo.atributos)
        campos.push_back({prefijo.empty() ? "@" + k : std::string(prefijo) + ".@" + k, tabro::parsear_numero_o_texto(v)});
    if (nodo.hijos.empty()) {
        if (prefijo.empty() || nodo.texto.empty()) return;
        const std::string* nombre = atributo(nodo, "nombre");
        campos.push_back({nombre ? *nombre : std::string(prefijo), tabro::parsear_numero_o_texto(nodo.texto)});
        return;
    }
    const auto cuenta = contar_nombres(nodo);
    std::unordered_map<std::string_view, std::size_t> vistos;
    for (const NodoXml& hijo : nodo.hijos) {
        const std::string* nombre = atributo(hijo, "nombre");
        std::string columna(prefijo);
        if (!prefijo.empty()) columna += '.';
        columna += nombre ? *nombre : hijo.nombre;
        if (cuenta.at(hijo.nombre) > 1) {
            columna += '_';
            columna += std::to_string(++vistos[hijo.nombre]);
        }
        const bool otros_atributos = std::any_of(hijo.atributos.begin(), hijo.atributos.end(),
                                                 [](const auto& a) { return a.first != "nombre"; });
        if (!hijo.hijos.empty() || otros_atributos) {
            aplanar_xml(columna, hijo, campos);
        } else {
            campos.push_back({std::move(columna), tabro::parsear_numero_o_texto(hijo.texto)});
        }
    }
}

NodoXml nodo_desde_etiqueta(const LectorXml& lector) {
    NodoXml nodo;
    nodo.nombre = lector.nombre();
    lector.atributos(nodo.atributos);
    return nodo;
}

void anexar_texto(NodoXml& nodo, std::string_view texto, bool con_blanco) {
    if (texto.empty()) return;
    if (con_blanco && !nodo.texto.empty()) nodo.texto += ' ';
    nodo.texto += texto;
}

}  // namespace

std::optional<std::vector<const NodoXml*>> buscar_registros_xml(const NodoXml& nodo) {
    const auto estructurado = [](const NodoXml& h) { return !h.hijos.empty() || !h.atributos.empty(); };
    if (nodo.hijos.empty()) return std::nullopt;
    if (nodo.hijos.size() == 1) {
        const NodoXml& unico = nodo.hijos.front();
        if (auto r = buscar_registros_xml(unico)) return r;
        if (estructurado(unico)) return std::vector<const NodoXml*>{&unico};
        return std::nullopt;
    }
    const auto cuenta = contar_nombres(nodo);
    const bool repetido = std::any_of(cuenta.begin(), cuenta.end(), [](const auto& c) { return c.second > 1; });
    if (!repetido && std::none_of(nodo.hijos.begin(), nodo.hijos.end(), estructurado)) return std::nullopt;
    std::vector<const NodoXml*> todos;
    for (const NodoXml& h : nodo.hijos) todos.push_back(&h);
    return todos;
}

void aplanar_nodo_xml(std::string_view prefijo, const NodoXml& nodo, RegistroPlano& registro) {
    std::vector<CampoPlano> campos;
    aplanar_xml(prefijo, nodo, campos);
    for (CampoPlano& c : campos) registro.insert_or_assign(std::move(c.nombre), std::move(c.valor));
}

std::expected<TablaDatos, std::string> tabla_desde_xml(std::string_view bytes, std::string_view nombre) {
    std::string almacen;
    const std::string_view texto = tabro::decodificar_texto_en(bytes, almacen, tabro::ReglaDecodificacion::Utf8OWindows1252);
    LectorXml lector(texto);
    std::vector<NodoXml> pila;
    std::optional<NodoXml> raiz;
    std::string resuelto;
    const auto cerrar = [&](NodoXml nodo) {
        if (pila.empty()) {
            raiz = std::move(nodo);
        } else {
            pila.back().hijos.push_back(std::move(nodo));
        }
    };
    for (bool fin = false; !fin;) {
        switch (lector.siguiente()) {
            case LectorXml::Evento::Inicio:
                if (pila.size() == kProfundidadMaxima) return std::unexpected(error_xml(lector.posicion(), "recursion limit exceeded"));
                pila.push_back(nodo_desde_etiqueta(lector));
                break;
            case LectorXml::Evento::Vacio:
                cerrar(nodo_desde_etiqueta(lector));
                break;
            case LectorXml::Evento::Fin: {
                if (pila.empty()) break;
                if (lector.nombre() != pila.back().nombre) {
                    return std::unexpected(error_xml(lector.posicion(), "expected `</" + pila.back().nombre + ">`, found `</" +
                                                                         std::string(lector.nombre()) + ">`"));
                }
                NodoXml nodo = std::move(pila.back());
                pila.pop_back();
                cerrar(std::move(nodo));
                break;
            }
            case LectorXml::Evento::Texto: {
                if (pila.empty()) break;
                const std::string_view crudo = detalle::recortar_xml(lector.texto());
                if (detalle::resolver_referencias(crudo, resuelto)) {
                    anexar_texto(pila.back(), resuelto, true);
                } else {
                    anexar_texto(pila.back(), crudo, true);
                }
                break;
            }
            case LectorXml::Evento::CData:
                if (!pila.empty()) anexar_texto(pila.back(), detalle::recortar_xml(lector.texto()), false);
                break;
            case LectorXml::Evento::Error:
                return std::unexpected(error_xml(lector.posicion(), lector.error()));
            case LectorXml::Evento::FinDocumento:
                fin = true;
                break;
        }
    }
    pila.clear();
    if (!raiz) return std::unexpected(std::string(kSinRaiz));

    detalle::ConstructorRegistros registros;
    std::vector<CampoPlano> campos;
    if (const auto elementos = buscar_registros_xml(*raiz)) {
        for (const NodoXml* e : *elementos) {
            aplanar_xml("", *e, campos);
            if (campos.empty() && !e->texto.empty()) campos.push_back({e->nombre, tabro::parsear_numero_o_texto(e->texto)});
            if (campos.empty()) continue;
            registros.agregar(campos);
        }
    } else {
        aplanar_xml("", *raiz, campos);
        if (!campos.empty()) registros.agregar(campos);
    }
    return std::move(registros).terminar(std::string(nombre), texto.size());
}

}  // namespace ferzo
