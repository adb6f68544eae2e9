// The comparison of two tables.
//
// Key mode indexes Comparada B once by normalised key: per key its first and last row, a
// chain through its later rows and how far Base A has walked along it, so the n-th Base A
// row of a key meets the n-th Comparada B row of that key in one lookup. Texts made only
// of ASCII skip the Unicode trimming and case mapping, which give the same bytes for them.
#include "velto_cotra_core/comparacion.hpp"

#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace cotra {

namespace {

using tabro::TablaDatos;
using tabro::ValorCelda;

constexpr char kSeparadorClave = '\x1F';
constexpr std::string_view kSeparadorMostrado = " | ";
constexpr std::size_t kSinFila = std::numeric_limits<std::size_t>::max();
constexpr std::string_view kAvisoSoloBase = "Columnas presentes solo en Base A: ";
constexpr std::string_view kAvisoSoloComparada = "Columnas nuevas presentes solo en Comparada B: ";

constexpr bool es_blanco_ascii(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view recortar_ascii(std::string_view t) noexcept {
    while (!t.empty() && es_blanco_ascii(t.front())) t.remove_prefix(1);
    while (!t.empty() && es_blanco_ascii(t.back())) t.remove_suffix(1);
    return t;
}

// Trimming by White_Space: within ASCII that is exactly tab to CR and the blank.
std::string_view recortar_texto(std::string_view t) {
    return tabro::solo_ascii(t) ? recortar_ascii(t) : tabro::recortar(t);
}

void anexar_normalizado(std::string& destino, std::string_view t, bool mayusculas, bool recortar) {
    const bool ascii = tabro::solo_ascii(t);
    if (recortar) t = ascii ? recortar_ascii(t) : tabro::recortar(t);
    if (!mayusculas) {
        destino.append(t);
    } else if (ascii) {
        tabro::anexar_minusculas_ascii(destino, t);
    } else {
        destino += tabro::a_minusculas(t);
    }
}

// The plain text of a cell: a view of a text cell, otherwise its a_texto in `almacen`.
std::string_view texto_de_celda(const ValorCelda& v, std::string& almacen) {
    if (v.es_texto()) return v.como_texto();
    if (v.es_vacia()) return {};
    almacen = v.a_texto();
    return almacen;
}

struct Reglas {
    bool mayusculas;
    bool recortar;
    double tolerancia;
};

bool textos_iguales(std::string_view a, std::string_view b, const Reglas& r) {
    if (tabro::solo_ascii(a) && tabro::solo_ascii(b)) {
        if (r.recortar) {
            a = recortar_ascii(a);
            b = recortar_ascii(b);
        }
        return r.mayusculas ? tabro::iguales_sin_mayusculas_ascii(a, b) : a == b;
    }
    std::string na, nb;
    anexar_normalizado(na, a, r.mayusculas, r.recortar);
    anexar_normalizado(nb, b, r.mayusculas, r.recortar);
    return na == nb;
}

bool celdas_iguales(const ValorCelda& a, const ValorCelda& b, const Reglas& r) {
    using T = ValorCelda::Tipo;
    const T ta = a.tipo(), tb = b.tipo();
    if (ta == T::Numero && tb == T::Numero) {
        const double d = std::fabs(a.como_numero() - b.como_numero());
        return d <= r.tolerancia;  // false for a difference that is not a number
    }
    if (ta == T::Booleano && tb == T::Booleano) return a.como_booleano() == b.como_booleano();
    if (ta == T::Vacia && tb == T::Vacia) return true;
    if (ta == T::Texto && tb == T::Vacia) return recortar_texto(a.como_texto()).empty();
    if (ta == T::Vacia && tb == T::Texto) return recortar_texto(b.como_texto()).empty();
    std::string almacen_a, almacen_b;
    return textos_iguales(texto_de_celda(a, almacen_a), texto_de_celda(b, almacen_b), r);
}

struct ColumnaComparada {
    std::string nombre;
    std::size_t base;
    std::size_t comparada;
};

// The compared columns, in Base A order, and what a pair of rows needs to find the ones
// that can differ: a column beyond the end of both rows holds an empty cell on each side,
// so a pair of short rows under thousands of headers costs its own cells, not the headers.
struct ColumnasComparadas {
    std::vector<ColumnaComparada> lista;
    std::vector<std::size_t> por_comparada;  // indexes into `lista` by Comparada B column
    std::vector<std::size_t> candidatas;     // the present pair's, in `lista` order

    explicit ColumnasComparadas(std::vector<ColumnaComparada> columnas) : lista(std::move(columnas)) {
        por_comparada.resize(lista.size());
        for (std::size_t k = 0; k < lista.size(); ++k) por_comparada[k] = k;
        std::sort(por_comparada.begin(), por_comparada.end(),
                  [this](std::size_t x, std::size_t y) { return lista[x].comparada < lista[y].comparada; });
    }

    // The columns inside a Base A row `ancho_a` cells wide or a Comparada B row `ancho_b`
    // wide: a prefix of `lista` (its Base A indexes grow), plus those of the prefix of
    // `por_comparada` beyond it.
    const std::vector<std::size_t>& dentro_de(std::size_t ancho_a, std::size_t ancho_b) {
        const auto fin_a = std::partition_point(lista.begin(), lista.end(),
                                                [&](const ColumnaComparada& c) { return c.base < ancho_a; });
        const std::size_t prefijo = static_cast<std::size_t>(fin_a - lista.begin());
        candidatas.resize(prefijo);
        for (std::size_t k = 0; k < prefijo; ++k) candidatas[k] = k;
        if (prefijo == lista.size()) return candidatas;
        for (const std::size_t k : por_comparada) {
            if (lista[k].comparada >= ancho_b) break;
            if (k >= prefijo) candidatas.push_back(k);
        }
        std::sort(candidatas.begin() + static_cast<std::ptrdiff_t>(prefijo), candidatas.end());
        return candidatas;
    }
};

FilaComparada comparar_fila(std::string clave, std::size_t fila_base, std::size_t fila_comparada,
                            const TablaDatos& base, const TablaDatos& comparada, ColumnasComparadas& columnas,
                            const Reglas& reglas) {
    FilaComparada f;
    f.fila_base = fila_base;
    f.fila_comparada = fila_comparada;
    f.clave = std::move(clave);
    const auto& lista = columnas.lista;
    for (const std::size_t k :
         columnas.dentro_de(base.filas[fila_base].size(), comparada.filas[fila_comparada].size())) {
        const ValorCelda& a = base.celda(fila_base, lista[k].base);
        const ValorCelda& b = comparada.celda(fila_comparada, lista[k].comparada);
        if (celdas_iguales(a, b, reglas)) continue;
        CambioCelda cambio;
        cambio.columna = k;
        cambio.valor_base = a;
        cambio.valor_comparada = b;
        if (a.es_numero() && b.es_numero() && std::isfinite(a.como_numero()) && std::isfinite(b.como_numero())) {
            const double delta = b.como_numero() - a.como_numero();
            cambio.delta = delta;
            const double absoluto = std::fabs(a.como_numero());
            if (absoluto > std::numeric_limits<double>::epsilon()) cambio.delta_porcentual = delta / absoluto * 100.0;
        }
        f.cambios.push_back(std::move(cambio));
    }
    f.estado = f.cambios.empty() ? EstadoFila::Identica : EstadoFila::Modificada;
    return f;
}

FilaComparada fila_sola(std::string clave, std::optional<std::size_t> fila_base,
                        std::optional<std::size_t> fila_comparada) {
    FilaComparada f;
    f.fila_base = fila_base;
    f.fila_comparada = fila_comparada;
    f.clave = std::move(clave);
    f.estado = fila_base ? EstadoFila::EliminadaSoloA : EstadoFila::NuevaSoloB;
    return f;
}

// The result key of the n-th row (0-based) with a key: "00142", then "00142 (#2)", ...
std::string clave_de_ocurrencia(std::string mostrada, std::size_t ocurrencia) {
    if (ocurrencia == 0) return mostrada;
    mostrada += " (#";
    mostrada += std::to_string(ocurrencia + 1);
    mostrada += ')';
    return mostrada;
}

std::string unir(const std::vector<std::string>& partes, std::string_view separador) {
    std::string r;
    for (std::size_t i = 0; i < partes.size(); ++i) {
        if (i) r += separador;
        r += partes[i];
    }
    return r;
}

struct HashTexto {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// The first column of each name (trimmed, A-Z folded), so that a name is looked up once.
std::unordered_map<std::string, std::size_t> primera_columna_por_nombre(const TablaDatos& t) {
    std::unordered_map<std::string, std::size_t> r;
    r.reserve(t.encabezados.size());
    for (std::size_t i = 0; i < t.encabezados.size(); ++i) r.try_emplace(nombre_comparable(t.encabezados[i]), i);
    return r;
}

// The key parts: for each key name, in order, the first Base A and the first Comparada B
// column of that name (ignored ones included). A name missing in either table is skipped,
// with its notice when `avisos` is given.
std::vector<std::pair<std::size_t, std::size_t>> resolver_claves(const TablaDatos& base, const TablaDatos& comparada,
                                                                 const OpcionesComparacion& opciones,
                                                                 std::vector<std::string>* avisos) {
    std::vector<std::pair<std::size_t, std::size_t>> claves;
    if (opciones.columnas_clave.empty()) return claves;
    const auto en_base = primera_columna_por_nombre(base);
    const auto en_comparada = primera_columna_por_nombre(comparada);
    for (const std::string& nombre : opciones.columnas_clave) {
        const std::string buscado = nombre_comparable(nombre);
        const auto a = en_base.find(buscado);
        const auto b = en_comparada.find(buscado);
        if (a != en_base.end() && b != en_comparada.end()) {
            claves.emplace_back(a->second, b->second);
        } else if (avisos) {
            avisos->push_back("La columna clave '" + nombre + "' no existe en ambas tablas; se omite.");
        }
    }
    return claves;
}

// One normalised key of Comparada B: its rows in order through `siguiente`, and the next
// one that a Base A row with this key takes.
struct EntradaClave {
    std::size_t primera = kSinFila;
    std::size_t ultima = kSinFila;
    std::size_t proxima = kSinFila;
    std::size_t cuenta_b = 0;
    std::size_t cuenta_a = 0;
};

void emparejar_por_clave(const TablaDatos& base, const TablaDatos& comparada,
                         const std::vector<std::pair<std::size_t, std::size_t>>& claves,
                         ColumnasComparadas& columnas, const Reglas& reglas, ResultadoComparacion& r) {
    std::vector<std::size_t> columnas_a, columnas_b;
    for (const auto& [a, b] : claves) {
        columnas_a.push_back(a);
        columnas_b.push_back(b);
    }
    const std::size_t nb = comparada.filas.size();
    std::unordered_map<std::string, EntradaClave, HashTexto, std::equal_to<>> indice;
    indice.reserve(nb);
    std::vector<std::size_t> siguiente(nb, kSinFila);
    std::vector<std::size_t> ocurrencia_b(nb, 0);
    std::size_t repetidas = 0;
    for (std::size_t j = 0; j < nb; ++j) {
        ClaveFila clave = construir_clave(comparada, j, columnas_b, reglas.mayusculas, reglas.recortar);
        EntradaClave& e = indice.try_emplace(std::move(clave.normalizada)).first->second;
        ocurrencia_b[j] = e.cuenta_b;
        if (++e.cuenta_b == 2) ++repetidas;
        if (e.ultima == kSinFila) {
            e.primera = e.proxima = j;
        } else {
            siguiente[e.ultima] = j;
        }
        e.ultima = j;
    }
    if (repetidas > 0)
        r.avisos.push_back("Se detectaron " + std::to_string(repetidas) +
                           " clave(s) repetida(s) en Comparada B; se emparejan por orden de ocurrencia.");

    std::vector<char> emparejada(nb, 0);
    const std::size_t na = base.filas.size();
    r.filas.reserve(na + nb);
    for (std::size_t i = 0; i < na; ++i) {
        ClaveFila clave = construir_clave(base, i, columnas_a, reglas.mayusculas, reglas.recortar);
        auto it = indice.find(std::string_view(clave.normalizada));
        std::size_t ocurrencia = 0;
        std::size_t pareja = kSinFila;
        if (it == indice.end()) {
            // Keys only Base A has still count their repetitions.
            it = indice.try_emplace(std::move(clave.normalizada)).first;
        }
        EntradaClave& e = it->second;
        ocurrencia = e.cuenta_a++;
        if (e.proxima != kSinFila) {
            pareja = e.proxima;
            e.proxima = siguiente[pareja];
        }
        std::string mostrada = clave_de_ocurrencia(std::move(clave.mostrada), ocurrencia);
        if (pareja == kSinFila) {
            r.filas.push_back(fila_sola(std::move(mostrada), i, std::nullopt));
        } else {
            emparejada[pareja] = 1;
            r.filas.push_back(comparar_fila(std::move(mostrada), i, pareja, base, comparada, columnas, reglas));
        }
    }
    for (std::size_t j = 0; j < nb; ++j) {
        if (emparejada[j]) continue;
        ClaveFila clave = construir_clave(comparada, j, columnas_b, reglas.mayusculas, reglas.recortar);
        r.filas.push_back(fila_sola(clave_de_ocurrencia(std::move(clave.mostrada), ocurrencia_b[j]), std::nullopt, j));
    }
}

void emparejar_por_posicion(const TablaDatos& base, const TablaDatos& comparada,
                            ColumnasComparadas& columnas, const Reglas& reglas, ResultadoComparacion& r) {
    const std::size_t na = base.filas.size(), nb = comparada.filas.size();
    const std::size_t n = std::max(na, nb);
    r.filas.reserve(n);
    for (std::size_t p = 0; p < n; ++p) {
        std::string clave = "Fila #" + std::to_string(p + 1);
        if (p < na && p < nb) {
            r.filas.push_back(comparar_fila(std::move(clave), p, p, base, comparada, columnas, reglas));
        } else if (p < na) {
            r.filas.push_back(fila_sola(std::move(clave), p, std::nullopt));
        } else {
            r.filas.push_back(fila_sola(std::move(clave), std::nullopt, p));
        }
    }
}

}  // namespace

bool es_aviso_de_esquema(std::string_view aviso) {
    return aviso.starts_with(kAvisoSoloBase) || aviso.starts_with(kAvisoSoloComparada);
}

std::vector<std::string_view> avisos_visibles(const ResultadoComparacion& resultado) {
    std::vector<std::string_view> r;
    for (const std::string& aviso : resultado.avisos)
        if (!es_aviso_de_esquema(aviso)) r.push_back(aviso);
    return r;
}

std::string nombre_comparable(std::string_view nombre) { return tabro::a_minusculas_ascii(recortar_texto(nombre)); }

bool mismo_nombre(std::string_view a, std::string_view b) {
    return tabro::iguales_sin_mayusculas_ascii(recortar_texto(a), recortar_texto(b));
}

std::string normalizar_texto(std::string_view texto, bool ignorar_mayusculas, bool recortar) {
    std::string r;
    anexar_normalizado(r, texto, ignorar_mayusculas, recortar);
    return r;
}

ClaveFila construir_clave(const TablaDatos& tabla, std::size_t fila, std::span<const std::size_t> columnas,
                          bool ignorar_mayusculas, bool recortar_espacios) {
    ClaveFila clave;
    std::string almacen;
    for (std::size_t k = 0; k < columnas.size(); ++k) {
        const std::string_view texto = texto_de_celda(tabla.celda(fila, columnas[k]), almacen);
        if (k) {
            clave.normalizada += kSeparadorClave;
            clave.mostrada += kSeparadorMostrado;
        }
        anexar_normalizado(clave.normalizada, texto, ignorar_mayusculas, recortar_espacios);
        clave.mostrada += recortar_texto(texto);
    }
    return clave;
}

std::size_t bytes_claves(const TablaDatos& base, const TablaDatos& comparada, const OpcionesComparacion& opciones) {
    const auto claves = resolver_claves(base, comparada, opciones, nullptr);
    if (claves.empty()) return 0;
    const std::size_t separadores = (claves.size() - 1) * (1 + kSeparadorMostrado.size());
    auto de_tabla = [&](const TablaDatos& t, bool lado_comparada) {
        // The text bytes of each key column over all rows, counted once per column.
        std::unordered_map<std::size_t, std::size_t> por_columna;
        std::string almacen;
        std::size_t n = t.filas.size() * separadores;
        for (const auto& [a, b] : claves) {
            const std::size_t columna = lado_comparada ? b : a;
            auto [it, nueva] = por_columna.try_emplace(columna, 0);
            if (nueva)
                for (std::size_t i = 0; i < t.filas.size(); ++i)
                    it->second += texto_de_celda(t.celda(i, columna), almacen).size();
            n += 2 * it->second;  // the matched key and the shown one
        }
        return n;
    };
    return de_tabla(base, false) + de_tabla(comparada, true);
}

ResultadoComparacion comparar_tablas(const TablaDatos& base, const TablaDatos& comparada,
                                     const OpcionesComparacion& opciones) {
    ResultadoComparacion r;

    // Columns: each Base A header takes the first Comparada B header of the same name not
    // taken yet. Comparada B's columns wait by name in their order, so that two wide tables
    // are matched in one pass rather than every header against every other.
    struct ColumnasDeNombre {
        std::vector<std::size_t> columnas;
        std::size_t siguiente = 0;
    };
    std::unordered_map<std::string, ColumnasDeNombre> por_nombre;
    for (std::size_t j = 0; j < comparada.encabezados.size(); ++j)
        por_nombre[nombre_comparable(comparada.encabezados[j])].columnas.push_back(j);
    std::vector<ColumnaComparada> comunes;
    std::vector<char> tomada(comparada.encabezados.size(), 0);
    std::vector<std::string> solo_base, solo_comparada;
    for (std::size_t i = 0; i < base.encabezados.size(); ++i) {
        auto it = por_nombre.find(nombre_comparable(base.encabezados[i]));
        if (it == por_nombre.end() || it->second.siguiente == it->second.columnas.size()) {
            solo_base.push_back(base.encabezados[i]);
            continue;
        }
        const std::size_t j = it->second.columnas[it->second.siguiente++];
        tomada[j] = 1;
        comunes.push_back({base.encabezados[i], i, j});
    }
    for (std::size_t j = 0; j < comparada.encabezados.size(); ++j)
        if (!tomada[j]) solo_comparada.push_back(comparada.encabezados[j]);

    std::unordered_set<std::string> ignoradas;
    for (const std::string& n : opciones.columnas_ignoradas) {
        std::string limpio = nombre_comparable(n);
        if (!limpio.empty()) ignoradas.insert(std::move(limpio));
    }
    auto ignorada = [&](std::string_view nombre) { return ignoradas.contains(nombre_comparable(nombre)); };
    std::vector<ColumnaComparada> columnas;
    for (ColumnaComparada& c : comunes)
        if (!ignorada(c.nombre)) {
            r.columnas_comparadas.push_back(c.nombre);
            columnas.push_back(std::move(c));
        }
    for (std::string& n : solo_base)
        if (!ignorada(n)) r.columnas_solo_base.push_back(std::move(n));
    for (std::string& n : solo_comparada)
        if (!ignorada(n)) r.columnas_solo_comparada.push_back(std::move(n));

    if (opciones.reportar_columnas_extras) {
        if (!r.columnas_solo_base.empty())
            r.avisos.push_back(std::string(kAvisoSoloBase) + unir(r.columnas_solo_base, ", "));
        if (!r.columnas_solo_comparada.empty())
            r.avisos.push_back(std::string(kAvisoSoloComparada) + unir(r.columnas_solo_comparada, ", "));
    }

    r.filas_base = base.filas.size();
    r.filas_comparada = comparada.filas.size();
    // Rows of tables without a column in common have nothing to be paired or judged by:
    // none of them is reported identical, removed or new.
    if (comunes.empty() && !base.encabezados.empty() && !comparada.encabezados.empty()) {
        r.avisos.push_back("Base A y Comparada B no comparten ninguna columna; no hay filas que comparar.");
        return r;
    }

    const auto claves = resolver_claves(base, comparada, opciones, &r.avisos);

    ColumnasComparadas comparadas(std::move(columnas));
    const double t = opciones.tolerancia_numerica;
    const Reglas reglas{opciones.ignorar_mayusculas, opciones.recortar_espacios, t >= 0.0 ? t : 0.0};
    if (!claves.empty()) {
        emparejar_por_clave(base, comparada, claves, comparadas, reglas, r);
    } else {
        if (!opciones.columnas_clave.empty())
            r.avisos.push_back("No quedaron claves válidas en común; aplicando comparación posicional por fila.");
        emparejar_por_posicion(base, comparada, comparadas, reglas, r);
    }

    r.total_comparadas = r.filas.size();
    for (const FilaComparada& f : r.filas) {
        switch (f.estado) {
            case EstadoFila::Identica: ++r.identicas; break;
            case EstadoFila::Modificada:
                ++r.modificadas;
                r.celdas_modificadas += f.cambios.size();
                break;
            case EstadoFila::EliminadaSoloA: ++r.eliminadas; break;
            case EstadoFila::NuevaSoloB: ++r.nuevas; break;
        }
    }
    return r;
}

}  // namespace cotra
