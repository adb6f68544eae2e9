// JSON import and flattening, path detection and the JSON export of a table.
//
// A document whose records are the elements of a root array is read element by element:
// each element becomes a small tree, is flattened into a row and dropped, so a large file
// never stands in memory as one tree. Every other document is read whole as a tree. The
// reader refuses nesting past its limit with its own error, so no walk here goes deep.
#include "velto_sulko_core/importar_json.hpp"
#include "velto_sulko_core/sql_motor.hpp"

#include "tabro_core/cargadores.hpp"
#include "tabro_core/celda.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_core/textos_en_lote.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>
#include <utility>

namespace sulko {

namespace json = tabro::json;
using tabro::ValorCelda;
using tabro::json::ValorJson;

namespace {

// Column for records that are not objects, and the only column when no record brings a key. An
// object with a key of this very name shares it.
constexpr std::string_view kColumnaValor = "Valor";
constexpr std::string_view kRaiz = "$";
// detectar_rutas_json hands this text out and the import accepts it back: sin_prefijo_raiz reduces
// it to "(JSONL)", the form es_ruta_de_raiz and seguir_ruta compare with. The three places must
// agree.
constexpr std::string_view kRutaJsonl = "$ (JSONL)";
// The root is level 0, so an array behind eight keys is still found and one behind nine is not.
constexpr std::size_t kNivelesRutas = 8;
constexpr std::size_t kLineasDeteccion = 3;
constexpr std::string_view kMarcaOrden = "\xEF\xBB\xBF";

// Trimmed, then without leading byte-order marks.
std::string_view preparar(std::string_view texto) {
    texto = tabro::recortar(texto);
    while (texto.starts_with(kMarcaOrden)) texto.remove_prefix(kMarcaOrden.size());
    return texto;
}

std::string compacto(const ValorJson& v) {
    std::string s;
    json::Escritor e(s, json::OpcionesEscritor{.sangria = ""});
    e.valor(v);
    return s;
}

// One JSON value as one cell. Strings go through the number parser, so a quoted number may come
// out as a number, while arrays become a single text: ["a",1,true] gives "a | 1 | true".
ValorCelda a_celda(const ValorJson& v) {
    struct Visitante {
        ValorCelda operator()(std::monostate) const { return {}; }
        ValorCelda operator()(bool b) const { return ValorCelda::booleano(b); }
        // A double holds whole numbers exactly only up to 2^53, so a larger integer may be
        // rounded: 9007199254740993 becomes 9007199254740992.
        ValorCelda operator()(std::uint64_t n) const { return ValorCelda::numero(static_cast<double>(n)); }
        ValorCelda operator()(std::int64_t n) const { return ValorCelda::numero(static_cast<double>(n)); }
        ValorCelda operator()(double x) const {
            if (!std::isfinite(x)) return ValorCelda::texto(compacto(ValorJson{x}));
            // The comparison also holds for -0.0, which is thereby stored as plain 0.
            return ValorCelda::numero(x == 0 ? 0.0 : x);
        }
        ValorCelda operator()(const std::string& s) const { return tabro::parsear_numero_o_texto(s); }
        ValorCelda operator()(const ValorJson::Arreglo& a) const {
            std::string t;
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (i) t += " | ";
                if (const auto* s = std::get_if<std::string>(&a[i].v)) {
                    t += *s;
                } else {
                    t += compacto(a[i]);
                }
            }
            return ValorCelda::texto(t);
        }
        ValorCelda operator()(const ValorJson::Objeto& o) const { return ValorCelda::texto(compacto(ValorJson{o})); }
    };
    return std::visit(Visitante{}, v.v);
}

// The records as rows, their columns in the order first seen. Each record keeps only the
// cells it has until the table is built, so records of few keys among many columns take
// no more than the text they came from.
class Aplanador {
public:
    using Fila = std::vector<std::pair<std::size_t, ValorCelda>>;

    // Turns one record into the cells it has, naming nested members by their path:
    // {"a":{"b":1},"c":2} gives a.b = 1 and c = 2. A record that is not an object gives one cell
    // under kColumnaValor, and an empty object gives a row without cells that still counts as a
    // record.
    void agregar(const ValorJson& registro) {
        Fila fila;
        const auto* raiz = std::get_if<ValorJson::Objeto>(&registro.v);
        if (!raiz) {
            poner(fila, kColumnaValor, a_celda(registro));
        } else {
            // Walked with a stack of open objects; the key is the prefix grown and cut back.
            struct Marco {
                const ValorJson::Objeto* objeto;
                ValorJson::Objeto::const_iterator siguiente;
                std::size_t largo_prefijo;
            };
            // The frames point into the record's own objects, so the record has to stay alive and
            // unchanged during the walk.
            std::vector<Marco> pila{{raiz, raiz->begin(), 0}};
            std::string clave;
            while (!pila.empty()) {
                Marco& m = pila.back();
                if (m.siguiente == m.objeto->end()) {
                    pila.pop_back();
                    continue;
                }
                // The iterator advances before a child is pushed, because push_back may move the
                // stack and leave m dangling; m is not touched after the push. On return to this
                // frame the walk goes on with the next member.
                const auto& [nombre, valor] = *m.siguiente++;
                // Cuts off whatever the previous member appended. In an object opened at "a" the
                // prefix length is 1, so after "a.b" the key shrinks to "a" and grows to "a.c".
                clave.resize(m.largo_prefijo);
                if (!clave.empty()) clave += '.';
                clave += nombre;
                const auto* hijo = std::get_if<ValorJson::Objeto>(&valor.v);
                if (hijo && !hijo->empty()) {
                    pila.push_back({hijo, hijo->begin(), clave.size()});
                } else if (hijo) {
                    // An empty object has no members to name, so it keeps its column with an empty
                    // cell instead of disappearing.
                    poner(fila, clave, ValorCelda{});
                } else {
                    poner(fila, clave, a_celda(valor));
                }
            }
        }
        // Only now does the row count grow: poner takes filas_.size() + 1 as the number of the
        // record being built, so every cell must be placed before this line.
        filas_.push_back(std::move(fila));
    }

    std::size_t registros() const noexcept { return filas_.size(); }

    // The table, every row as wide as all the columns: refused, as the sheet's loader
    // refuses a table, when it cannot fit or is mostly padding of a small text.
    std::expected<tabro::TablaDatos, std::string> tabla(std::string nombre, std::size_t bytes) && {
        // Records can exist without any column when all of them are empty objects; the table still
        // gets one.
        if (columnas_.empty()) columnas_.emplace_back(kColumnaValor);
        const std::size_t ancho = columnas_.size();
        // Counts the cells really present, so the check below can compare them with the full rows
        // times columns before that space is taken.
        std::size_t presentes = 0;
        for (const Fila& fila : filas_) presentes += fila.size();
        if (auto motivo =
                tabro::tabla_demasiado_grande(filas_.size(), ancho, presentes, bytes, bytes, tabro::memoria_disponible()))
            return std::unexpected("No se pudo importar el JSON: " + *motivo + ".");
        // The column names are moved into the table, which is why the width was saved before. The
        // method is callable only on an expiring object, since it empties it.
        tabro::TablaDatos t =
            tabro::TablaDatos::con_filas_vacias(std::move(nombre), std::move(columnas_), 0, tabro::TipoColumna::Automatico, "$");
        tabro::Fila completa;
        for (auto& fila : filas_) {
            // The row was moved away in the previous round; assign gives it a defined state again,
            // full width and all empty, so that columns the record lacks stay empty.
            completa.assign(ancho, ValorCelda{});
            for (auto& [j, celda] : fila) completa[j] = std::move(celda);
            t.filas.push_back(std::move(completa));
            fila = {};
        }
        filas_.clear();
        return t;
    }

private:
    // Finds the column of a key, or appends it with the next index, and stores the cell in the
    // record under construction. A record never holds two cells for one column, so the count of
    // present cells in tabla() is exact.
    void poner(Fila& fila, std::string_view clave, ValorCelda celda) {
        // The transparent hash and comparison let the view be looked up without building a string
        // for each cell.
        auto it = indices_.find(clave);
        std::size_t j = 0;
        if (it == indices_.end()) {
            j = columnas_.size();
            columnas_.emplace_back(clave);
            indices_.emplace(std::string(clave), j);
        } else {
            j = it->second;
        }
        // A key met twice in one record (a flattened name and a literal dotted one) keeps
        // the later value.
        if (j >= registro_de_.size()) registro_de_.resize(j + 1, 0);
        // Records are numbered from 1 so that 0 can mean that no record has set the column.
        // Comparing numbers spares a search through the row for every key; the row is scanned only
        // when a key really repeats.
        if (registro_de_[j] == filas_.size() + 1) {
            for (auto& [k, v] : fila)
                if (k == j) v = std::move(celda);
            return;
        }
        registro_de_[j] = filas_.size() + 1;
        fila.emplace_back(j, std::move(celda));
    }

    struct HashTexto {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    // Position j here, the value j in indices_ and the j stored in each cell mean the same column,
    // so names are only ever appended until the table is built.
    std::vector<std::string> columnas_;
    std::unordered_map<std::string, std::size_t, HashTexto, std::equal_to<>> indices_;
    std::vector<Fila> filas_;
    std::vector<std::size_t> registro_de_;  // per column, the last record (from 1) that set it
};

// The value must be read and the reader must also finish cleanly; if either fails, the reader's
// own error is passed on.
json::Resultado<ValorJson> leer_arbol(std::string_view texto) {
    ValorJson v;
    json::Lector l(texto);
    if (!l.leer(v) || !l.terminar()) return std::unexpected(l.error());
    return v;
}

// Skips over the value without building a tree, which is enough to recognise a line.
bool es_json_valido(std::string_view texto) {
    json::Lector l(texto);
    return l.saltar_valor() && l.terminar();
}

// JSON Lines: at least two of the first three non-blank lines, each one JSON value.
bool es_json_lines(std::string_view texto) {
    std::size_t vistas = 0;
    // Admits ini equal to the size, so an empty last line is visited too; the next start is then
    // past the end and the loop stops.
    for (std::size_t ini = 0; ini <= texto.size() && vistas < kLineasDeteccion;) {
        std::size_t fin = texto.find('\n', ini);
        if (fin == std::string_view::npos) fin = texto.size();
        const std::string_view linea = tabro::recortar(texto.substr(ini, fin - ini));
        ini = fin + 1;
        if (linea.empty()) continue;
        // One bad line among those inspected settles it. A bad line further down does not count
        // here and is reported with its number by leer_json_lines.
        if (!es_json_valido(linea)) return false;
        ++vistas;
    }
    return vistas >= 2;
}

std::expected<void, std::string> leer_json_lines(std::string_view texto, Aplanador& aplanador) {
    std::size_t numero = 0;
    for (std::size_t ini = 0; ini <= texto.size();) {
        std::size_t fin = texto.find('\n', ini);
        if (fin == std::string_view::npos) fin = texto.size();
        const std::string_view linea = tabro::recortar(texto.substr(ini, fin - ini));
        ini = fin + 1;
        // Counted before blank lines are skipped, so the number in an error is the line's position
        // in the text received.
        ++numero;
        if (linea.empty()) continue;
        auto valor = leer_arbol(linea);
        if (!valor) return std::unexpected("Error JSONL en línea " + std::to_string(numero) + ": " + valor.error().texto());
        aplanador.agregar(*valor);
    }
    return {};
}

// Arrays found under the root: those holding an object first, then the other non-empty ones.
struct Candidatos {
    std::vector<std::pair<std::string, const ValorJson*>> con_objetos;
    std::vector<std::pair<std::string, const ValorJson*>> otros;
};

// Walks objects only: an array is noted and not entered, so arrays inside records are not offered.
// In {"data":{"ordenes":[{"x":1}],"tags":["y"]}} it files data.ordenes under con_objetos and
// data.tags under otros. The pointers lead into the tree, which has to outlive the candidates.
void recolectar(const ValorJson& v, const std::string& prefijo, std::size_t nivel, Candidatos& c) {
    if (nivel > kNivelesRutas) return;
    if (const auto* a = std::get_if<ValorJson::Arreglo>(&v.v)) {
        if (a->empty()) return;
        std::string nombre = prefijo.empty() ? std::string(kRaiz) : prefijo;
        const bool objetos = std::any_of(a->begin(), a->end(),
                                         [](const ValorJson& x) { return std::holds_alternative<ValorJson::Objeto>(x.v); });
        (objetos ? c.con_objetos : c.otros).emplace_back(std::move(nombre), &v);
        return;
    }
    if (const auto* o = std::get_if<ValorJson::Objeto>(&v.v)) {
        for (const auto& [k, x] : *o) recolectar(x, prefijo.empty() ? k : prefijo + "." + k, nivel + 1, c);
    }
}

// Without a path: the records of a root array are read one by one. True when the text was
// such a document; false with the reader's error when it is no JSON document at all.
enum class Lectura : std::uint8_t { Leida, NoEsArreglo, Fallida };

// Hands each element to the flattener as soon as it is read. On Fallida the elements before the
// fault are already in the flattener, so the caller has to discard them.
Lectura leer_arreglo_raiz(std::string_view texto, Aplanador& aplanador, json::ErrorJson& error) {
    json::Lector l(texto);
    if (l.mirar() != '[') return Lectura::NoEsArreglo;
    bool hay = false;
    bool bien = l.abrir_arreglo(json::esperado::kSecuencia);
    while (bien) {
        if (!l.siguiente_elemento(hay)) {
            bien = false;
            break;
        }
        if (!hay) break;
        ValorJson elemento;
        if (!l.leer(elemento)) {
            bien = false;
            break;
        }
        aplanador.agregar(elemento);
    }
    // A closed array is not enough: JSON Lines made of arrays also starts with '[', and only
    // finishing the text tells the two apart.
    if (bien && l.terminar()) return Lectura::Leida;
    error = l.error();
    return Lectura::Fallida;
}

// Brings the accepted spellings to one: "$.data.ordenes" and "data.ordenes" are the same path, and
// "$" becomes empty, which stands for the root.
std::string_view sin_prefijo_raiz(std::string_view ruta) {
    ruta = tabro::recortar(ruta);
    if (ruta.starts_with("$.")) {
        ruta.remove_prefix(2);
    } else if (ruta.starts_with("$")) {
        ruta.remove_prefix(1);
    }
    return tabro::recortar(ruta);
}

bool es_ruta_de_raiz(std::string_view ruta) {
    ruta = sin_prefijo_raiz(ruta);
    return ruta.empty() || ruta == "(JSONL)";
}

// Follows the path key by key from the root and returns a pointer into the tree, valid as long as
// the tree is. Each step needs an object, so a path cannot pass through an array, and a key that
// contains a dot cannot be reached.
std::expected<const ValorJson*, std::string> seguir_ruta(const ValorJson& raiz, std::string_view ruta) {
    const std::string_view resto = sin_prefijo_raiz(ruta);
    if (resto.empty() || resto == "(JSONL)") return &raiz;
    const ValorJson* actual = &raiz;
    for (std::size_t ini = 0; ini <= resto.size();) {
        std::size_t fin = resto.find('.', ini);
        if (fin == std::string_view::npos) fin = resto.size();
        const std::string_view pieza = resto.substr(ini, fin - ini);
        ini = fin + 1;
        const auto* o = std::get_if<ValorJson::Objeto>(&actual->v);
        auto it = o ? o->find(pieza) : ValorJson::Objeto::const_iterator{};
        // The missing object is tested first, since the iterator made for that case belongs to no
        // container and must not be compared.
        if (!o || it == o->end())
            return std::unexpected("No se encontró la ruta '" + std::string(tabro::recortar(ruta)) + "' en el objeto JSON.");
        actual = &it->second;
    }
    return actual;
}

// An array gives one record per element, anything else a single record. An empty object picked
// without a path gives none, so the import ends with the message about missing records; reached
// through an explicit path it gives one empty row.
void agregar_seleccion(const ValorJson& seleccion, bool automatica, Aplanador& aplanador) {
    if (const auto* a = std::get_if<ValorJson::Arreglo>(&seleccion.v)) {
        for (const auto& x : *a) aplanador.agregar(x);
        return;
    }
    if (const auto* o = std::get_if<ValorJson::Objeto>(&seleccion.v); o && o->empty() && automatica) return;
    aplanador.agregar(seleccion);
}

// Tries the cheapest reading first: a root array element by element, then the document as a tree,
// and JSON Lines only when the text is not one JSON document. All of them feed the same flattener,
// which builds the table at the end.
std::expected<tabro::TablaDatos, std::string> importar(std::string_view texto, std::string_view nombre_tabla,
                                                       const std::optional<std::string>& ruta) {
    texto = preparar(texto);
    if (texto.empty()) return std::unexpected("El contenido JSON está vacío.");
    const bool con_ruta = ruta && !tabro::recortar(*ruta).empty();

    const tabro::TextosEnLote textos;
    Aplanador aplanador;
    json::ErrorJson error;
    bool leido = false;
    if (!con_ruta || es_ruta_de_raiz(*ruta)) {
        const Lectura r = leer_arreglo_raiz(texto, aplanador, error);
        leido = r == Lectura::Leida;
        // Drops the records read before the fault. Without it, a JSON Lines text such as "[1,2]"
        // followed by "[3]" would bring in 1 and 2 from the first attempt and its lines again from
        // the second.
        if (r == Lectura::Fallida) aplanador = Aplanador{};
        if (r == Lectura::NoEsArreglo) {
            auto raiz = leer_arbol(texto);
            if (raiz) {
                const ValorJson* seleccion = &*raiz;
                bool automatica = false;
                // A path that names the root takes the whole document as it is, while without a
                // path an object is searched for its records.
                if (con_ruta) {
                    seleccion = &*raiz;
                } else if (std::holds_alternative<ValorJson::Objeto>(raiz->v)) {
                    Candidatos c;
                    recolectar(*raiz, {}, 0, c);
                    automatica = true;
                    // The array found is taken as it stands: a key holding "." would not
                    // be found again by splitting its path.
                    if (!c.con_objetos.empty()) seleccion = c.con_objetos.front().second;
                }
                agregar_seleccion(*seleccion, automatica, aplanador);
                leido = true;
            } else {
                error = raiz.error();
            }
        }
    } else {
        auto raiz = leer_arbol(texto);
        if (raiz) {
            auto seleccion = seguir_ruta(*raiz, *ruta);
            // The document was valid, so a wrong path is reported at once and JSON Lines is not
            // tried.
            if (!seleccion) return std::unexpected(seleccion.error());
            agregar_seleccion(**seleccion, false, aplanador);
            leido = true;
        } else {
            error = raiz.error();
        }
    }

    if (!leido) {
        // The error shown is that of the attempt to read a single document, kept for the case that
        // the text is not JSON Lines either.
        if (!es_json_lines(texto)) return std::unexpected("No se pudo interpretar el JSON: " + error.texto());
        if (auto r = leer_json_lines(texto, aplanador); !r) return std::unexpected(r.error());
    }
    if (aplanador.registros() == 0) return std::unexpected("El JSON no contiene registros importables.");
    return std::move(aplanador).tabla(std::string(nombre_tabla), texto.size());
}

}  // namespace

// Runs importar and turns an exhausted memory, the one exception caught here, into an ordinary
// error. Messages can quote the caller's path and go through nulos_visibles before they are
// returned.
std::expected<tabro::TablaDatos, std::string> importar_json_a_tabla(std::string_view texto, std::string_view nombre_tabla,
                                                                    const std::optional<std::string>& ruta) {
    try {
        auto r = importar(texto, nombre_tabla, ruta);
        if (!r) return std::unexpected(nulos_visibles(std::move(r.error())));
        return r;
    } catch (const std::bad_alloc&) {
        return std::unexpected("No se pudo interpretar el JSON: memoria insuficiente");
    }
}

// Lists the arrays a caller can pass back as a path; a root array appears as "$". Empty text gives
// an empty list here, whereas the import treats it as an error.
std::expected<std::vector<std::string>, std::string> detectar_rutas_json(std::string_view texto) {
    texto = preparar(texto);
    if (texto.empty()) return std::vector<std::string>{};
    auto raiz = leer_arbol(texto);
    if (!raiz) {
        if (es_json_lines(texto)) return std::vector<std::string>{std::string(kRutaJsonl)};
        return std::unexpected("JSON inválido: " + raiz.error().texto());
    }
    Candidatos c;
    recolectar(*raiz, {}, 0, c);
    std::vector<std::string> rutas;
    // Arrays with objects go first, so if there is one, the first path listed is the array the
    // import picks when it gets no path.
    for (auto& [r, v] : c.con_objetos) rutas.push_back(std::move(r));
    for (auto& [r, v] : c.otros) rutas.push_back(std::move(r));
    return rutas;
}

std::expected<std::string, std::string> tabla_a_json(const tabro::TablaDatos& tabla) {
    try {
        // Members in byte order of the headers; of two equal headers the later one holds.
        std::vector<std::size_t> orden;
        for (std::size_t j = 0; j < tabla.encabezados.size(); ++j) orden.push_back(j);
        // Stability keeps equal headers in column order, so the last of each run is the rightmost
        // column. Headers b, a, b give the order 1, 0, 2, and the loop below keeps columns 1 and
        // 2.
        std::stable_sort(orden.begin(), orden.end(),
                         [&](std::size_t a, std::size_t b) { return tabla.encabezados[a] < tabla.encabezados[b]; });
        std::vector<std::size_t> miembros;
        for (std::size_t k = 0; k < orden.size(); ++k) {
            if (k + 1 < orden.size() && tabla.encabezados[orden[k]] == tabla.encabezados[orden[k + 1]]) continue;
            miembros.push_back(orden[k]);
        }
        std::string s;
        json::Escritor e(s);
        e.abrir_arreglo();
        for (std::size_t i = 0; i < tabla.filas.size(); ++i) {
            const auto& fila = tabla.filas[i];
            e.abrir_objeto();
            for (std::size_t j : miembros) {
                e.clave(tabla.encabezados[j]);
                const ValorCelda vacia;
                // A row may be shorter than the headers; the missing cells are written as null, so
                // every object has the same members.
                const ValorCelda& c = j < fila.size() ? fila[j] : vacia;
                switch (c.tipo()) {
                    case ValorCelda::Tipo::Vacia: e.nulo(); break;
                    case ValorCelda::Tipo::Booleano: e.booleano(c.como_booleano()); break;
                    case ValorCelda::Tipo::Texto: e.cadena(c.como_texto()); break;
                    case ValorCelda::Tipo::Numero:
                        // JSON has no number for infinity or NaN, so these are written as strings.
                        if (std::isfinite(c.como_numero())) {
                            e.numero(c.como_numero());
                        } else {
                            e.cadena(c.a_texto());
                        }
                        break;
                }
            }
            e.cerrar_objeto();
        }
        e.cerrar_arreglo();
        return s;
    } catch (const std::bad_alloc&) {
        return std::unexpected("Error al serializar JSON: memoria insuficiente");
    }
}

}  // namespace sulko
