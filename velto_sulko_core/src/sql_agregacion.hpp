// The groups of a grouped query and every aggregate call over them, gathered row by row as
// the working rows come: from a table, from WHERE, or from a join as it makes them. Nothing
// reads a group's rows once they are past, so a join's rows need never be kept; each group
// keeps only its first row (what a column outside an aggregate reads) and, per call, what
// that call has gathered so far.
//
// Each call meets its group's values in working-row order, as walking the group's rows does,
// so totals are the very same numbers and MIN and MAX keep the very same value. A fault of a
// call's argument is kept for its group and given only when that group's value is asked
// for, as evaluating the call over the group's rows would give it.
#pragma once

#include "sql_grupos.hpp"

#include "velto_sulko_core/sql_motor.hpp"

#include "tabro_core/agregacion.hpp"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace sulko::interno {

// The aggregate calls of `e` that are outside any other aggregate, added to `salida`.
void recoger_agregados(const ExpresionSql& e, std::vector<const ExpresionSql::Funcion*>& salida);

class Agregacion final : public AgregadosPrevios {
public:
    // `claves`: GROUP BY's expressions (none: one group of every row, there even without
    // rows); `llamadas`: the query's aggregate calls; `cota`: about how many groups there
    // may be, for the room taken ahead (pages are used only as groups come).
    Agregacion(std::span<const FuenteConsulta> fuentes, CacheColumnas& cache, const std::vector<ExpresionSql>& claves,
               std::vector<const ExpresionSql::Funcion*> llamadas, std::size_t cota);
    ~Agregacion() override;

    // One more working row.
    void agregar(FilaCombinada fila);
    // Whether every working row can come at once (agregar_todas): one table, GROUP BY of its
    // columns (and literals), and every call COUNT(*) or of one of its columns, without DISTINCT.
    bool en_bloque() const noexcept;
    // Every working row, where en_bloque holds, through the suite's hash aggregate (the groups
    // spread over the cores, each call meeting its group's values in row order all the same).
    void agregar_todas(const FilasCombinadas& filas);
    // Whether only the first row matters and the others need only be counted: no GROUP BY,
    // and every call is COUNT(*) or lacks its argument.
    bool solo_cuenta() const noexcept;
    // `cuantas` more rows, where solo_cuenta holds.
    void contar(std::size_t cuantas) noexcept;
    // The first fault of GROUP BY's keys: the rows after it were not gathered.
    const std::optional<std::string>& fallo() const noexcept { return fallo_; }
    // Once every row is in: what finding the groups took goes back (the keys included).
    void terminar() noexcept;

    std::size_t grupos() const noexcept { return claves_.empty() ? 1 : primeras_.size(); }
    // Each group's first working row, by group number; none for the one group of no rows.
    const FilasCombinadas& primeras() const noexcept { return primeras_; }

    std::optional<ValorSql> valor(const ExpresionSql::Funcion& llamada, std::size_t grupo) const override;
    // The place of a call among those gathered, and its value over a group by that place.
    std::optional<std::size_t> indice(const ExpresionSql::Funcion& llamada) const noexcept;
    ValorSql valor_de(std::size_t llamada, std::size_t grupo) const;
    // Asks for what valor_de will read of a group, ahead of reading it: the groups' states
    // lie in their threads' order, not in group order.
    void anticipar(std::size_t grupo) const noexcept;

private:
    // Gathers the groups and calls of a join from each side's rows by key (sql_union_agrupada).
    friend class AgrupacionPorClaves;

    using Columna = std::optional<std::pair<std::size_t, std::size_t>>;

    // How a GROUP BY expression is read on a row: a column or a literal in place, anything
    // else evaluated. Each group keeps its key's values (negative zero as zero) while groups
    // are found: comparing with them reads nothing far away in the tables.
    struct Clave {
        const ExpresionSql* expresion = nullptr;
        Columna columna;
        const ValorCelda* literal = nullptr;
        std::size_t guardada = 0;  // its place among a group's kept values
    };
    struct Visto {
        std::uint32_t grupo;
        ValorCelda valor;
    };
    struct HashVisto {
        std::size_t operator()(const Visto& v) const noexcept { return hash_exacto(v.valor) * 31 + v.grupo; }
    };
    struct IgualVisto {
        bool operator()(const Visto& a, const Visto& b) const noexcept {
            return a.grupo == b.grupo && iguales_exactos(a.valor, b.valor);
        }
    };
    struct Llamada {
        enum class Clase : std::uint8_t { Filas, Cuenta, Suma, Extremo, SinArgumento };
        const ExpresionSql::Funcion* nodo = nullptr;
        Clase clase = Clase::Filas;
        bool minimo = false;
        Columna columna;  // the argument, read in place
        // Its place in a group's words (Filas, Cuenta: the count; Suma: the count, then the
        // total's bits) or among a group's values (Extremo: empty while there is none).
        std::size_t lugar = 0;
        std::size_t guardada = 0;  // its column's place among those the grouping keeps
        std::unordered_set<Visto, HashVisto, IgualVisto> vistos;  // DISTINCT: each value once
    };

    struct EstadoBloque;

    Columna en_sitio(const ExpresionSql& e) const;
    // A value that is not empty into a call's words and values (COUNT, SUM and AVG, MIN and MAX).
    static void sumar_valor(const Llamada& l, std::uint64_t* palabras, ValorCelda* valores, const ValorCelda& v);
    const ValorCelda& leer(const Columna& c, FilaCombinada f) const noexcept;
    const ValorCelda& clave_de(std::size_t g, std::size_t k) const noexcept;
    std::size_t grupo_de(FilaCombinada fila);
    void nuevo_grupo();
    void acumular(std::size_t k, std::size_t g, FilaCombinada fila);

    std::span<const FuenteConsulta> fuentes_;
    CacheColumnas& cache_;
    std::vector<Clave> claves_;
    std::vector<Llamada> llamadas_;
    // Every call's state for a group side by side, so that a row's calls touch one place:
    // group g's words from g * palabras_por_grupo_, its values from g * valores_por_grupo_.
    std::size_t palabras_por_grupo_ = 0, valores_por_grupo_ = 0;
    VectorPaginado<std::uint64_t> palabras_;
    VectorPaginado<ValorCelda> valores_;
    IndiceGrupos indice_;
    FilasCombinadas primeras_;
    std::size_t n_guardadas_ = 0;
    VectorPaginado<ValorCelda> guardadas_;  // group g's key values from g * n_guardadas_
    std::vector<ValorCelda> evaluadas_;  // the row's evaluated key values
    std::vector<const ValorCelda*> clave_;  // the row's key, negative zero as zero
    // With keys read in place: the key and group of the row before.
    bool en_sitio_ = false;
    std::vector<const ValorCelda*> clave_previa_;
    std::size_t ultimo_ = kSinFila;
    std::unordered_map<std::uint64_t, std::string> fallos_;  // call k of group g at g * calls + k
    std::optional<std::string> fallo_;
    // After agregar_todas: the groups, and each thread's words and values in place of the above.
    struct Bloque;
    std::unique_ptr<Bloque> bloque_;
};

}  // namespace sulko::interno
