// The registry of function names: each name has one entry, the catalogue and the registry
// agree, and what the registry says of an entry (its arity, whether it reads other rows,
// its kind) is what the evaluator, the computed columns and the debugger do.
#include "funciones_casos.hpp"

#include "tabro_engine/catalogo.hpp"
#include "tabro_engine/columnas_calculadas.hpp"
#include "tabro_engine/depurador.hpp"
#include "tabro_engine/funciones.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace tabro {
namespace {

using prueba::describir;
using prueba::evaluar;

// NAME(1, 1, ...) with n arguments.
std::string llamada(std::string_view nombre, std::size_t argumentos, std::string_view argumento = "1") {
    std::string s(nombre);
    s += '(';
    for (std::size_t i = 0; i < argumentos; ++i) {
        if (i > 0) s += ", ";
        s += argumento;
    }
    s += ')';
    return s;
}

TEST(RegistroFunciones, CadaNombreDesignaUnaSolaEntrada) {
    std::map<std::string_view, const FuncionRegistrada*> vistos;
    for (const FuncionRegistrada& f : registro_funciones()) {
        EXPECT_FALSE(f.nombre().empty());
        for (std::string_view nombre : f.nombres) {
            if (nombre.empty()) continue;
            EXPECT_TRUE(vistos.emplace(nombre, &f).second) << nombre << " aparece en dos entradas";
            EXPECT_EQ(buscar_funcion(nombre), &f) << nombre;
        }
    }
    EXPECT_EQ(buscar_funcion("sum"), nullptr);  // names are matched upper-cased, by the parser
    EXPECT_EQ(buscar_funcion("MIFUNCION"), nullptr);
    EXPECT_EQ(buscar_funcion("AÑO"), buscar_funcion("ANIO"));
}

TEST(RegistroFunciones, ElCatalogoDescribeEntradasDelRegistro) {
    for (const EntradaCatalogo& e : CATALOGO_FUNCIONES) {
        const FuncionRegistrada* f = buscar_funcion(e.nombre);
        ASSERT_NE(f, nullptr) << e.nombre;
        EXPECT_EQ(f->catalogo, &e) << e.nombre;
        EXPECT_EQ(f->nombre(), e.nombre);
        EXPECT_NE(std::ranges::find(f->nombres, e.alias), f->nombres.end()) << e.alias;
    }
    std::size_t con_entrada = 0;
    for (const FuncionRegistrada& f : registro_funciones()) con_entrada += f.catalogo != nullptr;
    EXPECT_EQ(con_entrada, CATALOGO_FUNCIONES.size());
    // Functions the catalogue does not list.
    EXPECT_EQ(buscar_funcion("MIN_COL")->catalogo, nullptr);
    EXPECT_EQ(buscar_funcion_catalogo("AVERAGE"), nullptr);
}

// One argument too few and one too many, for every entry whose call the parser builds:
// the evaluator refuses both with the entry's own message.
TEST(RegistroFunciones, ElEvaluadorExigeLaAridadDelRegistro) {
    for (const FuncionRegistrada& f : registro_funciones()) {
        if (f.clase == ClaseFuncion::Operador) continue;
        const std::string esperado = "e:Argumentos inválidos: " + std::string(f.mensaje_aridad);
        if (f.minimo > 0) {
            const std::string formula = llamada(f.nombre(), f.minimo - 1);
            EXPECT_EQ(describir(evaluar(formula)), esperado) << formula;
        }
        if (f.maximo != kSinLimite) {
            const std::string formula = llamada(f.nombre(), f.maximo + 1);
            EXPECT_EQ(describir(evaluar(formula)), esperado) << formula;
        }
    }
    EXPECT_EQ(describir(evaluar("NO(0)")), "b:true");  // the operator, not a call
}

TEST(RegistroFunciones, LaLecturaDeOtrasFilasDecideSiUnaFormulaEsLocal) {
    for (const FuncionRegistrada& f : registro_funciones()) {
        if (f.clase == ClaseFuncion::Operador) continue;
        for (std::string_view nombre : f.nombres) {
            if (nombre.empty()) continue;
            const auto una = parsear_formula(llamada(nombre, 1, "[A]"));
            const auto dos = parsear_formula(llamada(nombre, 2, "[A]"));
            ASSERT_TRUE(una && dos) << nombre;
            EXPECT_EQ(es_local_a_la_fila(*una), f.lectura == LecturaFilas::SoloSuFila) << nombre;
            EXPECT_EQ(es_local_a_la_fila(*dos), f.lectura != LecturaFilas::OtrasFilas) << nombre;
        }
    }
    // Spreadsheet names the language lacks still count as reading other rows; any other
    // unknown name is as local as its arguments.
    for (std::string_view nombre :
         {"COUNTA", "CONTARA", "SUMIFS", "COUNTIFS", "SUMA_SI_CONJUNTO", "CONTAR_SI_CONJUNTO"}) {
        EXPECT_EQ(buscar_funcion(nombre), nullptr) << nombre;
        const auto arbol = parsear_formula(llamada(nombre, 1, "[A]"));
        ASSERT_TRUE(arbol);
        EXPECT_FALSE(es_local_a_la_fila(*arbol)) << nombre;
    }
    EXPECT_TRUE(es_local_a_la_fila(*parsear_formula("MIFUNCION([A])")));
}

// The debugger takes the kind of a name from the registry: aggregates and lookups are
// one step named after the call, with their arguments left unevaluated.
TEST(RegistroFunciones, ElDepuradorRecorreCadaClaseASuManera) {
    TablaDatos tabla;
    tabla.encabezados = {"A"};
    tabla.filas = Filas({{ValorCelda::numero(2)}, {ValorCelda::numero(3)}});
    tabla.normalizar();
    const TablasEnlazadas enlaces;
    for (const FuncionRegistrada& f : registro_funciones()) {
        if (f.clase != ClaseFuncion::AgregadoColumna && f.clase != ClaseFuncion::Busqueda) continue;
        for (std::string_view nombre : f.nombres) {
            if (nombre.empty()) continue;
            const std::string n(nombre);
            const auto r = depurar_formula(llamada(nombre, f.maximo == kSinLimite ? 1 : f.maximo + 1), tabla, true,
                                           0, enlaces);
            ASSERT_EQ(r.pasos.size(), 1u) << n;
            const std::string esperado =
                f.clase == ClaseFuncion::Busqueda ? "Error en búsqueda " + n : "Error en agregación " + n;
            EXPECT_EQ(r.pasos[0].titulo, esperado);
        }
    }
    const auto suma = depurar_formula("SUMA([A])", tabla, true, 0, enlaces);
    ASSERT_EQ(suma.pasos.size(), 1u);
    EXPECT_EQ(suma.pasos[0].titulo, "Agregación SUMA(...)");
    const auto suelta = depurar_formula("SUMA([A], 1)", tabla, true, 0, enlaces);
    ASSERT_EQ(suelta.pasos.size(), 2u);
    EXPECT_EQ(suelta.pasos[1].titulo, "Ejecutar SUMA(...)");
}

}  // namespace
}  // namespace tabro
