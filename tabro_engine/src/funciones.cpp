// The registry of function names: the family tables gathered once, each name pointing at
// its one entry, each entry linked to its catalogue entry; and the dispatch of the
// built-in functions (the name finds the entry, the argument count is checked against
// its arity, and the entry computes the result).
#include "tabro_engine/funciones.hpp"
#include "tabro_engine/catalogo.hpp"
#include "tabro_engine/funciones_argumentos.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace tabro {

namespace {

// Spreadsheet names that no function of the language answers to, but that a formula
// may hold (it then fails as an unknown function). They count as reading other rows,
// so the sheet never recomputes only the edited row for such a formula.
constexpr std::string_view kLeenOtrasFilasSinSerFunciones[] = {
    "COUNTA", "CONTARA", "SUMIFS", "COUNTIFS", "SUMA_SI_CONJUNTO", "CONTAR_SI_CONJUNTO",
};

struct Registro {
    std::vector<FuncionRegistrada> funciones;
    integradas::IndiceNombres<const FuncionRegistrada*> indice;
};

Registro construir_registro() {
    Registro r;
    for (auto familia : {funciones_numeros(), funciones_logica(), funciones_finanzas(), funciones_texto(),
                         funciones_fechas(), funciones_agregados(), funciones_busqueda(), formas_especiales()})
        r.funciones.insert(r.funciones.end(), familia.begin(), familia.end());
    // Every entry is known to the catalogue under its Spanish name or one of its twins.
    for (FuncionRegistrada& f : r.funciones)
        for (const EntradaCatalogo& e : CATALOGO_FUNCIONES)
            if (std::ranges::find(f.nombres, e.nombre) != f.nombres.end()) {
                f.catalogo = &e;
                break;
            }
    // The vector no longer grows: pointers into it stay valid.
    for (const FuncionRegistrada& f : r.funciones)
        for (std::string_view nombre : f.nombres)
            if (!nombre.empty()) r.indice.agregar(nombre, &f);
    return r;
}

const Registro& registro() {
    static const Registro r = construir_registro();
    return r;
}

}  // namespace

std::span<const FuncionRegistrada> registro_funciones() { return registro().funciones; }

const FuncionRegistrada* buscar_funcion(std::string_view nombre) {
    const auto* f = registro().indice.buscar(nombre);
    return f ? *f : nullptr;
}

LecturaFilas lectura_de_filas(std::string_view nombre) {
    if (const FuncionRegistrada* f = buscar_funcion(nombre)) return f->lectura;
    if (std::ranges::find(kLeenOtrasFilasSinSerFunciones, nombre) != std::end(kLeenOtrasFilasSinSerFunciones))
        return LecturaFilas::OtrasFilas;
    return LecturaFilas::SoloSuFila;
}

ResultadoFormula aplicar_funcion_incorporada(std::string_view nombre, ArgumentosFuncion argumentos) {
    return aplicar_funcion_incorporada(buscar_funcion(nombre), nombre, argumentos);
}

ResultadoFormula aplicar_funcion_incorporada(const FuncionRegistrada* f, std::string_view nombre,
                                             ArgumentosFuncion argumentos) {
    if (!f || !f->implementacion) return std::unexpected(ErrorFormula::funcion_desconocida(std::string(nombre)));
    if (!f->aridad_valida(argumentos.size()))
        return std::unexpected(ErrorFormula::argumentos_invalidos(std::string(f->mensaje_aridad)));
    return f->implementacion(argumentos);
}

}  // namespace tabro
