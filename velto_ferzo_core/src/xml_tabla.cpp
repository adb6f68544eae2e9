// XML documents into tables: the element tree, the elements that are the records, and each
// record flattened along its attribute and child paths.
#include "velto_ferzo_core/conversor.hpp"

#include "lector_xml.hpp"
#include "registros.hpp"

#include "tabro_core/decodificacion.hpp"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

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

namespace {

// What the choice of the record elements needs of an element, gathered as the document is
// read without keeping its tree: whether it has attributes, how many children (none, one,
// more), whether a child's name repeats, whether some child has children or attributes, and
// the same of its only child while it has one. The chain of only children is as deep as the
// document, and the rest is a few flags an element.
struct Resumen {
    bool atributos = false;
    unsigned char hijos = 0;  // 2: two or more
    bool repetido = false;
    bool hijo_estructurado = false;
    std::unique_ptr<Resumen> unico;

    bool estructurado() const { return hijos > 0 || atributos; }
};

// The depth, from the root at 0, of the elements that are the records, as
// buscar_registros_xml chooses them over the whole tree; none when the root itself is
// flattened into one record.
std::optional<std::size_t> profundidad_registros(const Resumen& r, std::size_t profundidad) {
    if (r.hijos == 0) return std::nullopt;
    if (r.hijos == 1) {
        if (auto d = profundidad_registros(*r.unico, profundidad + 1)) return d;
        if (r.unico->estructurado()) return profundidad + 1;
        return std::nullopt;
    }
    if (!r.repetido && !r.hijo_estructurado) return std::nullopt;
    return profundidad + 1;
}

struct Abierto {
    std::string_view nombre;
    Resumen resumen;
};

struct Examen {
    std::size_t inicio_raiz = 0;
    Resumen raiz;
};

// The first reading: every error the document holds, where its root starts (the last
// top-level element) and the root's summary.
std::expected<std::optional<Examen>, std::string> examinar_xml(std::string_view texto) {
    LectorXml lector(texto);
    std::vector<Abierto> pila;
    // The names of the children of the element open at each depth, while none repeats.
    std::vector<std::unordered_set<std::string_view>> nombres;
    std::optional<Examen> examen;
    std::size_t inicio = 0;
    const auto abrir = [&](std::string_view nombre) {
        pila.push_back({nombre, {}});
        pila.back().resumen.atributos = lector.tiene_atributos();
        if (nombres.size() < pila.size()) nombres.emplace_back();
        auto& n = nombres[pila.size() - 1];
        if (n.bucket_count() > 1024) {
            n = {};
        } else {
            n.clear();
        }
    };
    const auto cerrar = [&](Resumen r, std::string_view nombre) {
        if (pila.empty()) {
            examen = Examen{inicio, std::move(r)};
            return;
        }
        Resumen& padre = pila.back().resumen;
        padre.hijo_estructurado = padre.hijo_estructurado || r.estructurado();
        if (!padre.repetido) padre.repetido = !nombres[pila.size() - 1].insert(nombre).second;
        if (padre.hijos == 0) {
            padre.hijos = 1;
            padre.unico = std::make_unique<Resumen>(std::move(r));
        } else {
            padre.hijos = 2;
            padre.unico.reset();
        }
    };
    for (;;) {
        switch (lector.siguiente()) {
            case LectorXml::Evento::Inicio:
                if (pila.size() == kProfundidadMaxima)
                    return std::unexpected(error_xml(lector.posicion(), "recursion limit exceeded"));
                if (pila.empty()) inicio = lector.posicion();
                abrir(lector.nombre());
                break;
            case LectorXml::Evento::Vacio: {
                if (pila.empty()) inicio = lector.posicion();
                Resumen r;
                r.atributos = lector.tiene_atributos();
                cerrar(std::move(r), lector.nombre());
                break;
            }
            case LectorXml::Evento::Fin: {
                if (pila.empty()) break;
                if (lector.nombre() != pila.back().nombre) {
                    return std::unexpected(error_xml(lector.posicion(), "expected `</" + std::string(pila.back().nombre) +
                                                                            ">`, found `</" + std::string(lector.nombre()) +
                                                                            ">`"));
                }
                Abierto a = std::move(pila.back());
                pila.pop_back();
                cerrar(std::move(a.resumen), a.nombre);
                break;
            }
            case LectorXml::Evento::Texto:
            case LectorXml::Evento::CData:
                break;
            case LectorXml::Evento::Error:
                return std::unexpected(error_xml(lector.posicion(), lector.error()));
            case LectorXml::Evento::FinDocumento:
                return examen;
        }
    }
}

// One element read whole from its start tag (the reader has just given it), with its
// attributes, text and children.
NodoXml leer_elemento(LectorXml& lector, LectorXml::Evento primero) {
    NodoXml nodo = nodo_desde_etiqueta(lector);
    if (primero == LectorXml::Evento::Vacio) return nodo;
    std::vector<NodoXml> pila;
    pila.push_back(std::move(nodo));
    std::string resuelto;
    for (;;) {
        switch (lector.siguiente()) {
            case LectorXml::Evento::Inicio:
                pila.push_back(nodo_desde_etiqueta(lector));
                break;
            case LectorXml::Evento::Vacio:
                pila.back().hijos.push_back(nodo_desde_etiqueta(lector));
                break;
            case LectorXml::Evento::Fin: {
                NodoXml cerrado = std::move(pila.back());
                pila.pop_back();
                if (pila.empty()) return cerrado;
                pila.back().hijos.push_back(std::move(cerrado));
                break;
            }
            case LectorXml::Evento::Texto: {
                const std::string_view crudo = detalle::recortar_xml(lector.texto());
                if (detalle::resolver_referencias(crudo, resuelto)) {
                    anexar_texto(pila.back(), resuelto, true);
                } else {
                    anexar_texto(pila.back(), crudo, true);
                }
                break;
            }
            case LectorXml::Evento::CData:
                anexar_texto(pila.back(), detalle::recortar_xml(lector.texto()), false);
                break;
            case LectorXml::Evento::Error:
            case LectorXml::Evento::FinDocumento:
                // The first reading found the document whole: never here.
                return std::move(pila.front());
        }
    }
}

}  // namespace

// Two readings of the text: the first checks the document and chooses the record elements
// from a summary of it, the second builds and flattens one record element at a time, so
// the document's tree is never held whole.
std::expected<TablaDatos, std::string> tabla_desde_xml(std::string_view bytes, std::string_view nombre) {
    std::string almacen;
    const std::string_view texto = tabro::decodificar_texto_en(bytes, almacen, tabro::ReglaDecodificacion::Utf8OWindows1252);
    auto examen = examinar_xml(texto);
    if (!examen) return std::unexpected(std::move(examen.error()));
    if (!*examen) return std::unexpected(std::string(kSinRaiz));
    const std::optional<std::size_t> registros = profundidad_registros((*examen)->raiz, 0);
    const std::size_t objetivo = registros.value_or(0);
    (*examen)->raiz = {};

    detalle::ConstructorRegistros constructor;
    std::vector<CampoPlano> campos;
    LectorXml lector(texto, (*examen)->inicio_raiz);
    std::size_t profundidad = 0;
    for (bool fin = false; !fin;) {
        const LectorXml::Evento evento = lector.siguiente();
        switch (evento) {
            case LectorXml::Evento::Inicio:
            case LectorXml::Evento::Vacio: {
                if (profundidad < objetivo) {
                    if (evento == LectorXml::Evento::Inicio) ++profundidad;
                    break;
                }
                const NodoXml e = leer_elemento(lector, evento);
                aplanar_xml("", e, campos);
                if (registros) {
                    // A record without fields but with text is the column of its name.
                    if (campos.empty() && !e.texto.empty())
                        campos.push_back({e.nombre, tabro::parsear_numero_o_texto(e.texto)});
                    if (!campos.empty()) constructor.agregar(campos);
                    fin = constructor.agotado();
                } else {
                    // The root itself, its own text not used.
                    if (!campos.empty()) constructor.agregar(campos);
                    fin = true;
                }
                break;
            }
            case LectorXml::Evento::Fin:
                if (profundidad == 0) {
                    fin = true;
                } else if (--profundidad == 0) {
                    fin = true;
                }
                break;
            case LectorXml::Evento::Texto:
            case LectorXml::Evento::CData:
                break;
            case LectorXml::Evento::Error:
            case LectorXml::Evento::FinDocumento:
                fin = true;
                break;
        }
    }
    return std::move(constructor).terminar(std::string(nombre), texto.size());
}

}  // namespace ferzo
