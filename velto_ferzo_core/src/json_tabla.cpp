// JSON documents and JSON Lines files into tables. A top-level array is read element by
// element (each element as a value tree, flattened into its row at once), and so is every
// array member of a top-level object, so a document of any size costs its rows, not a tree
// of the whole document.
#include "velto_ferzo_core/conversor.hpp"

#include "registros.hpp"

#include "tabro_core/decodificacion.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_core/textos_en_lote.hpp"

#include <algorithm>
#include <variant>

namespace ferzo {

namespace json = tabro::json;
using json::ValorJson;
using detalle::CampoPlano;

namespace {

constexpr std::string_view kValor = "Valor";
constexpr std::string_view kMarcaUtf8 = "\xEF\xBB\xBF";
constexpr std::string_view kArregloVacio = "El arreglo JSON está vacío.";

// Compact JSON text of a value, numbers as a JSON writer writes them (1.0, 1e16).
std::string texto_compacto(const ValorJson& v) {
    json::OpcionesEscritor opciones;
    opciones.sangria = "";
    opciones.signo_exponente = false;
    return json::escribir_documento([&](json::Escritor& e) { e.valor(v); }, opciones);
}

std::string nombre_columna(std::string_view prefijo, std::string_view clave) {
    if (prefijo.empty()) return std::string(clave);
    std::string s;
    s.reserve(prefijo.size() + 1 + clave.size());
    s.append(prefijo).push_back('.');
    s.append(clave);
    return s;
}

void aplanar_json(std::string_view prefijo, const ValorJson::Objeto& objeto, std::vector<CampoPlano>& campos) {
    for (const auto& [clave, valor] : objeto) {
        std::string columna = nombre_columna(prefijo, clave);
        if (const auto* o = std::get_if<ValorJson::Objeto>(&valor.v); o && !o->empty()) {
            aplanar_json(columna, *o, campos);
        } else {
            campos.push_back({std::move(columna), valor_json_a_celda(valor)});
        }
    }
}

// One element of a top-level array as a record: an object flattened, anything else "Valor".
void campos_de_elemento(const ValorJson& elemento, std::vector<CampoPlano>& campos) {
    if (const auto* o = std::get_if<ValorJson::Objeto>(&elemento.v)) {
        aplanar_json("", *o, campos);
    } else {
        campos.push_back({std::string(kValor), valor_json_a_celda(elemento)});
    }
}

using Conversion = std::expected<TablaDatos, std::string>;

// The table of an array read from the reader, element by element. While every element is an
// array its cells are kept as positional rows, with the cell it would give as a "Valor"
// record; the first element that is not an array turns them into records.
bool convertir_arreglo(json::Lector& l, std::string_view nombre, Conversion& resultado, std::size_t& elementos) {
    if (!l.abrir_arreglo(json::esperado::kSecuencia)) return false;
    std::vector<std::vector<ValorCelda>> posicionales;
    std::vector<ValorCelda> como_valor;
    bool todos_arreglos = true;
    detalle::ConstructorRegistros registros;
    std::vector<CampoPlano> campos;
    elementos = 0;
    for (;;) {
        bool hay = false;
        if (!l.siguiente_elemento(hay)) return false;
        if (!hay) break;
        ++elementos;
        ValorJson elemento;
        if (!l.leer(elemento)) return false;
        if (todos_arreglos) {
            if (const auto* a = std::get_if<ValorJson::Arreglo>(&elemento.v)) {
                std::vector<ValorCelda> fila;
                fila.reserve(a->size());
                for (const ValorJson& x : *a) fila.push_back(valor_json_a_celda(x));
                posicionales.push_back(std::move(fila));
                como_valor.push_back(valor_json_a_celda(elemento));
                continue;
            }
            todos_arreglos = false;
            posicionales = {};
            for (ValorCelda& v : como_valor) {
                campos.push_back({std::string(kValor), std::move(v)});
                registros.agregar(campos);
            }
            como_valor = {};
        }
        campos_de_elemento(elemento, campos);
        registros.agregar(campos);
    }
    if (elementos == 0) {
        resultado = std::unexpected(std::string(kArregloVacio));
    } else if (todos_arreglos) {
        std::size_t ancho = 1, presentes = 0;
        for (const auto& fila : posicionales) {
            ancho = std::max(ancho, fila.size());
            presentes += fila.size();
        }
        if (auto motivo = detalle::demasiado_grande(posicionales.size(), ancho, presentes, 0, l.posicion())) {
            resultado = std::unexpected(std::move(*motivo));
            return true;
        }
        std::vector<std::string> encabezados;
        for (std::size_t j = 1; j <= ancho; ++j) encabezados.push_back("Columna " + std::to_string(j));
        TablaDatos tabla = crear_tabla(std::string(nombre), std::move(encabezados), 0, TipoColumna::Automatico, "$");
        tabro::ConstructorFilas filas(ancho);
        for (auto& fila : posicionales) std::ranges::move(fila, filas.nueva_fila().begin());
        tabla.filas = tabro::Filas::de_bloques(std::move(filas).terminar());
        resultado = std::move(tabla);
    } else {
        resultado = std::move(registros).terminar(std::string(nombre), l.posicion());
    }
    return true;
}

// A member of a top-level object: an array read as its table, anything else kept as a value
// for the case where the object itself becomes the record.
struct Miembro {
    std::size_t elementos = 0;
    std::optional<Conversion> tabla;
    ValorJson valor;
};

bool convertir_objeto(json::Lector& l, std::string_view nombre, Conversion& resultado) {
    if (!l.abrir_objeto(json::esperado::kMapa)) return false;
    std::map<std::string, Miembro, std::less<>> miembros;  // a repeated key keeps its last value
    for (;;) {
        bool hay = false;
        std::string_view clave_vista;
        if (!l.siguiente_clave(hay, clave_vista)) return false;
        if (!hay) break;
        std::string clave(clave_vista);
        Miembro m;
        if (l.mirar() == '[') {
            Conversion tabla;
            if (!convertir_arreglo(l, nombre, tabla, m.elementos)) return false;
            if (m.elementos > 0) m.tabla = std::move(tabla);
            m.valor.v = ValorJson::Arreglo{};
        } else if (!l.leer(m.valor)) {
            return false;
        }
        miembros.insert_or_assign(std::move(clave), std::move(m));
    }
    // The longest array; of equal lengths the later key.
    Miembro* elegido = nullptr;
    for (auto& [clave, m] : miembros)
        if (m.tabla && (!elegido || m.elementos >= elegido->elementos)) elegido = &m;
    if (elegido) {
        resultado = std::move(*elegido->tabla);
        return true;
    }
    ValorJson::Objeto objeto;
    for (auto& [clave, m] : miembros) objeto.emplace(clave, std::move(m.valor));
    std::vector<CampoPlano> campos;
    aplanar_json("", objeto, campos);
    detalle::ConstructorRegistros registros;
    registros.agregar(campos);
    resultado = std::move(registros).terminar(std::string(nombre), l.posicion());
    return true;
}

bool convertir_valor(json::Lector& l, std::string_view nombre, Conversion& resultado) {
    const char c = l.mirar();
    if (c == '[') {
        std::size_t elementos = 0;
        return convertir_arreglo(l, nombre, resultado, elementos);
    }
    if (c == '{') return convertir_objeto(l, nombre, resultado);
    ValorJson valor;
    if (!l.leer(valor)) return false;
    resultado = tabla_desde_valor_json(valor, nombre);
    return true;
}

}  // namespace

ValorCelda valor_json_a_celda(const ValorJson& valor) {
    return std::visit(
        [&](const auto& x) -> ValorCelda {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return ValorCelda::vacia();
            } else if constexpr (std::is_same_v<T, bool>) {
                return ValorCelda::booleano(x);
            } else if constexpr (std::is_same_v<T, std::uint64_t> || std::is_same_v<T, std::int64_t> ||
                                 std::is_same_v<T, double>) {
                return ValorCelda::numero(static_cast<double>(x));
            } else if constexpr (std::is_same_v<T, std::string>) {
                return tabro::parsear_numero_o_texto(x);
            } else if constexpr (std::is_same_v<T, ValorJson::Arreglo>) {
                std::string unido;
                for (std::size_t i = 0; i < x.size(); ++i) {
                    if (i > 0) unido += ", ";
                    if (x[i].es_nulo()) continue;
                    if (const auto* s = std::get_if<std::string>(&x[i].v)) {
                        unido += *s;
                    } else {
                        unido += texto_compacto(x[i]);
                    }
                }
                return ValorCelda::texto(unido);
            } else {
                return ValorCelda::texto(texto_compacto(valor));
            }
        },
        valor.v);
}

void aplanar_objeto_json(std::string_view prefijo, const ValorJson::Objeto& objeto, RegistroPlano& registro) {
    std::vector<CampoPlano> campos;
    aplanar_json(prefijo, objeto, campos);
    for (CampoPlano& c : campos) registro.insert_or_assign(std::move(c.nombre), std::move(c.valor));
}

std::expected<TablaDatos, std::string> tabla_desde_valor_json(const ValorJson& valor, std::string_view nombre) {
    // The same walk as a document's: the value written compactly and read again.
    json::OpcionesEscritor opciones;
    opciones.sangria = "";
    if (const auto* a = std::get_if<ValorJson::Arreglo>(&valor.v); a || std::holds_alternative<ValorJson::Objeto>(valor.v)) {
        const std::string texto = json::escribir_documento([&](json::Escritor& e) { e.valor(valor); }, opciones);
        json::Lector l(texto);
        Conversion resultado;
        if (!convertir_valor(l, nombre, resultado)) return std::unexpected(l.error().texto());
        return resultado;
    }
    std::vector<CampoPlano> campos;
    campos.push_back({std::string(kValor), valor_json_a_celda(valor)});
    detalle::ConstructorRegistros registros;
    registros.agregar(campos);
    return std::move(registros).terminar(std::string(nombre), sizeof(ValorCelda));
}

std::expected<TablaDatos, std::string> tabla_desde_json(std::string_view bytes, std::string_view nombre) {
    std::string almacen;
    const std::string_view texto = tabro::decodificar_texto_en(bytes, almacen, tabro::ReglaDecodificacion::Utf8OWindows1252);
    const tabro::TextosEnLote textos;
    json::Lector l(texto);
    Conversion resultado;
    if (!convertir_valor(l, nombre, resultado) || !l.terminar())
        return std::unexpected("JSON inválido en '" + std::string(nombre) + "': " + l.error().texto());
    return resultado;
}

namespace {

// The lines of a JSON Lines text into records, a stretch of whole lines at a time.
class LectorJsonl {
public:
    explicit LectorJsonl(std::string_view nombre) : nombre_(nombre) {}

    // Every line of the stretch; with `final` the text ends with it, and what follows its
    // last line feed is a line too. False once a line is not JSON (the message is kept) or
    // the builder takes no more records.
    bool leer(std::string_view texto, bool final) {
        for (;;) {
            const std::size_t fin = texto.find('\n');
            if (fin == std::string_view::npos && !final) return true;
            ++numero_;
            std::string_view linea = texto.substr(0, fin);
            if (fin != std::string_view::npos && linea.ends_with('\r')) linea.remove_suffix(1);
            linea = tabro::recortar(linea);
            if (!linea.empty()) {
                json::Lector l(linea);
                ValorJson valor;
                if (!l.leer(valor) || !l.terminar()) {
                    error_ = "JSONL inválido en '" + std::string(nombre_) + "' línea " + std::to_string(numero_) +
                             ": " + l.error().texto();
                    return false;
                }
                if (const auto* o = std::get_if<ValorJson::Objeto>(&valor.v)) {
                    aplanar_json("", *o, campos_);
                } else {
                    campos_.push_back({std::string(kValor), valor_json_a_celda(valor)});
                }
                registros_.agregar(campos_);
                if (registros_.agotado()) return false;
            }
            if (fin == std::string_view::npos) return true;
            texto.remove_prefix(fin + 1);
        }
    }

    // `bytes` is the size of what the lines were read from.
    Conversion terminar(std::size_t bytes) && {
        if (error_) return std::unexpected(std::move(*error_));
        return std::move(registros_).terminar(std::string(nombre_), bytes);
    }

private:
    std::string_view nombre_;
    detalle::ConstructorRegistros registros_;
    std::vector<CampoPlano> campos_;
    std::size_t numero_ = 0;
    std::optional<std::string> error_;
};

// Where the whole lines of a window end: after its last line feed, or at its end when the
// text ends there; 0 when it holds no whole line yet.
std::size_t fin_de_lineas(std::string_view texto, bool final) {
    if (final) return texto.size();
    const std::size_t lf = texto.rfind('\n');
    return lf == std::string_view::npos ? 0 : lf + 1;
}

// The JSON Lines of a source read once, as UTF-8 (`utf8`, which a stretch that is not clears:
// the text is then read again as windows-1252) or as windows-1252.
Conversion jsonl_por_tramos(tabro::FuenteBytes& fuente, std::string_view nombre, std::size_t bytes_ventana,
                            bool como_utf8, bool& utf8) {
    const tabro::TextosEnLote textos;
    tabro::VentanaBytes ventana(fuente);
    LectorJsonl lector(nombre);
    bool leyendo = true;
    std::string decodificado;
    for (bool primero = true;; primero = false) {
        // The first fill is long enough to hold a byte-order mark.
        if (auto lleno = ventana.llenar(std::max(bytes_ventana, kMarcaUtf8.size())); !lleno)
            return std::unexpected(lleno.error().detalle);
        if (primero && ventana.texto().starts_with(kMarcaUtf8)) ventana.consumir(kMarcaUtf8.size());
        std::string_view texto = ventana.texto();
        std::size_t fin = fin_de_lineas(texto, ventana.agotada());
        // A line longer than the window: the window grows (to twice its size, so that a line
        // of any length is looked through a few times at most) until it ends.
        while (fin == 0 && !ventana.agotada()) {
            if (auto lleno = ventana.llenar(std::max(texto.size() + bytes_ventana, 2 * texto.size())); !lleno)
                return std::unexpected(lleno.error().detalle);
            texto = ventana.texto();
            fin = fin_de_lineas(texto, ventana.agotada());
        }
        const std::string_view tramo = texto.substr(0, fin);
        const bool final = ventana.agotada() && fin == texto.size();
        if (como_utf8 && !tabro::utf8_valido(tramo)) {
            utf8 = false;
            return {};
        }
        // Once the lines stop (a line that is not JSON, a full builder), the rest is only
        // checked: what it says holds only if the whole text is UTF-8.
        if (leyendo) {
            if (como_utf8) {
                leyendo = lector.leer(tramo, final);
            } else {
                decodificado = tabro::decodificar_windows_1252(tramo);
                leyendo = lector.leer(decodificado, final);
            }
        } else if (!como_utf8) {
            break;
        }
        ventana.consumir(fin);
        if (ventana.agotada() && ventana.texto().empty()) break;
    }
    return std::move(lector).terminar(ventana.leidos());
}

}  // namespace

std::expected<TablaDatos, std::string> tabla_desde_jsonl(std::string_view bytes, std::string_view nombre) {
    std::string almacen;
    std::string_view texto = tabro::decodificar_texto_en(bytes, almacen, tabro::ReglaDecodificacion::Utf8OWindows1252);
    const tabro::TextosEnLote textos;
    LectorJsonl lector(nombre);
    lector.leer(texto, true);
    return std::move(lector).terminar(bytes.size());
}

std::expected<TablaDatos, std::string> tabla_desde_jsonl_fuente(tabro::FuenteBytes& fuente, std::string_view nombre,
                                                                std::size_t bytes_ventana) {
    bytes_ventana = std::max<std::size_t>(bytes_ventana, 1);
    bool utf8 = true;
    auto tabla = jsonl_por_tramos(fuente, nombre, bytes_ventana, true, utf8);
    if (utf8) return tabla;
    tabla = {};
    if (auto otra_vez = fuente.reiniciar(); !otra_vez) return std::unexpected(std::move(otra_vez.error()));
    return jsonl_por_tramos(fuente, nombre, bytes_ventana, false, utf8);
}

}  // namespace ferzo
