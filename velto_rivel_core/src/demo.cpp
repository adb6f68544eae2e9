// The sample tables and flows of the two examples.
#include "velto_rivel_core/demo.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace rivel {
namespace {

using tabro::PasoReceta;
using tabro::TablaDatos;
using tabro::TipoColumna;
using Bloque = OperacionAvanzadaRivel;

// Zero-based position of "Precio" in the headers of both samples. A sample with its columns in
// another order would put the money type on the wrong one.
constexpr std::size_t kColumnaPrecio = 3;

// The sample as a user would type it: every column automatic but the price, in money.
template <std::size_t N>
TablaDatos tabla_de_muestra(std::string nombre, std::vector<std::string> encabezados,
                            const std::array<std::array<std::string_view, N>, 8>& filas) {
    // The table is created with all its rows empty and then filled cell by cell. The row count is
    // fixed at 8 by the parameter type, and N must equal the number of headers, since c runs over
    // both.
    TablaDatos t = TablaDatos::con_filas_vacias(std::move(nombre), std::move(encabezados), filas.size(),
                                                TipoColumna::Automatico, "$");
    // Overrides the automatic type given to all columns above, for the price alone.
    t.tipos_columnas[kColumnaPrecio] = TipoColumna::Moneda;
    for (std::size_t i = 0; i < filas.size(); ++i)
        for (std::size_t c = 0; c < N; ++c) t.establecer_celda(i, c, filas[i][c]);
    return t;
}

// Builds a text step tied to the column "Sucursal"; only the kind of change varies. The padding
// stays empty, as neither trimming nor title case is given one here.
PasoReceta texto_sucursal(tabro::TransformacionTexto::Tipo tipo) {
    return {PasoReceta::TransformarTextoColumna{.columna = "Sucursal", .transformacion = {.tipo = tipo, .relleno = {}}}};
}

// The computed column is typed as money, like the price it is derived from. The formula names its
// columns in brackets, so those names must match the headers of the sample.
PasoReceta columna_calculada(std::string nombre, std::string formula) {
    return {PasoReceta::AgregarColumnaCalculada{
        .nombre = std::move(nombre), .formula = std::move(formula), .tipo = TipoColumna::Moneda}};
}

// Names the node a new one hangs from and the output port it leaves by. With nullopt no port is
// named, which is used only after the plain cleaning step; the links out of the condition must
// name theirs.
OrigenEnlace despues_de(std::string id, std::optional<PuertoSalida> puerto) { return {std::move(id), puerto}; }

}  // namespace

TablaDatos tabla_demo_basica() {
    using F = std::array<std::string_view, 5>;
    // The rows are dirty on purpose, one flaw for each step of flujo_demo_basico: row 2 has
    // quantity 0, row 3 repeats row 1, row 5 is empty, and several names carry stray spaces or
    // lower case. Mending them here would leave steps of the flow with nothing to do.
    return tabla_de_muestra<5>("demo_pedidos_sucio.csv", {"Sucursal", "Producto", "Cantidad", "Precio", "Observacion"},
                               {{
                                   F{"  gdl norte ", "Cafe Espresso", "6", "45.0", "ok"},
                                   F{"mty", "Te Chai", "0", "38.0", "cancelado"},
                                   F{"  gdl norte ", "Cafe Espresso", "6", "45.0", "ok"},
                                   F{"cdmx sur", "Croissant", "12", "29.5", ""},
                                   F{"", "", "", "", ""},
                                   F{"león", "Latte Vainilla", "4", "52.0", "ok"},
                                   F{"puebla", "Matcha", "9", "58.0", "promocion"},
                                   F{"  gdl sur", "Americano", "15", "32.0", "ok"},
                               }});
}

// Followed through on tabla_demo_basica, the 8 rows become 7 without the empty one, 6 without the
// duplicate and 5 without the zero quantity. The amounts are then 270, 354, 208, 522 and 480,
// which sort to 522, 480, 354, 270, 208.
FlujoVrvl flujo_demo_basico() {
    FlujoVrvl f = FlujoVrvl::nuevo();
    f.nombre = "Pipeline Comercial Demo";
    f.descripcion = "Limpia vacíos y duplicados, normaliza sucursal, filtra cantidades > 0 y calcula Importe.";
    using T = tabro::TransformacionTexto::Tipo;
    // Each step follows the one before it, from the data entry on.
    f.agregar_nodo_paso_txt("1. Limpiar filas vacías", {PasoReceta::EliminarFilasVacias{}}, std::nullopt);
    // Spaces and case are settled before duplicates are removed, so that rows differing only in
    // how the branch was typed can match in step 4.
    f.agregar_nodo_paso_txt("2. Normalizar espacios", texto_sucursal(T::RecortarEspacios), std::nullopt);
    f.agregar_nodo_paso_txt("3. Sucursal a Título", texto_sucursal(T::Titulo), std::nullopt);
    f.agregar_nodo_paso_txt("4. Quitar duplicados", {PasoReceta::EliminarDuplicados{}}, std::nullopt);
    // The empty row is already gone here, so the formula meets a number in each remaining row of
    // the sample.
    f.agregar_nodo_paso_txt("5. Filtrar Cantidad > 0", {PasoReceta::FiltrarFormula{.formula = "=[Cantidad] > 0"}},
                            std::nullopt);
    // Must come before the sort, which orders by the "Importe" column this step adds. For 12
    // pieces at 29.5 it gives 354.
    f.agregar_nodo_paso_txt("6. Calcular Importe Neto",
                            columna_calculada("Importe", "=REDONDEAR([Cantidad] * [Precio], 2)"), std::nullopt);
    // Descending, so the largest amount comes first.
    f.agregar_nodo_paso_txt("7. Ordenar por Importe",
                            {PasoReceta::OrdenarPorColumna{.columna = "Importe", .ascendente = false}}, std::nullopt);
    return f;
}

TablaDatos tabla_demo_ramas() {
    using F = std::array<std::string_view, 4>;
    // Each of the four branches has one row with quantity 8 or more and one below, so both sides
    // of the condition in flujo_demo_ramas receive four rows. CDMX sits exactly on the limit with
    // 8, which the >= test accepts.
    return tabla_de_muestra<4>("demo_ramas_comerciales.csv", {"Sucursal", "Producto", "Cantidad", "Precio"},
                               {{
                                   F{"GDL", "Sensor Óptico X1", "12", "180.0"},
                                   F{"GDL", "Conector Industrial", "4", "45.0"},
                                   F{"MTY", "Módulo Telemetría", "10", "320.0"},
                                   F{"MTY", "Cable Blindado", "3", "65.0"},
                                   F{"CDMX", "Controlador CNC", "8", "410.0"},
                                   F{"CDMX", "Soporte Aluminio", "2", "90.0"},
                                   F{"AGS", "Tarjeta Control", "15", "210.0"},
                                   F{"AGS", "Fusible Serie 11S", "5", "22.0"},
                               }});
}

// The flow splits at the condition, runs two nodes on each side and joins again at the merge.
// Links are made by id, so each node that another one follows has its returned id kept in a
// constant.
FlujoVrvl flujo_demo_ramas() {
    FlujoVrvl f = FlujoVrvl::nuevo();
    f.nombre = "Flujo Avanzado: Condicional + Ramas + Ciclo";
    f.descripcion = "Divide pedidos Mayoreo vs Menudeo, aplica descuentos por rama, unifica y suma por sucursal.";
    const std::string limpiar =
        f.agregar_nodo_paso_txt("1. Limpiar vacías", {PasoReceta::EliminarFilasVacias{}}, std::nullopt);
    // Rows that pass leave by the Verdadero port and the others by Falso. In the sample the
    // quantities 12, 10, 8 and 15 pass, while 4, 3, 2 and 5 do not.
    const std::string condicion = f.agregar_nodo_avanzado_txt(
        "2. ¿Cantidad >= 8?",
        {Bloque::CondicionalSi{
            .formula_condicion = "=[Cantidad] >= 8", .etiqueta_verdadero = "Mayoreo", .etiqueta_falso = "Menudeo"}},
        despues_de(limpiar, std::nullopt));
    // Each side tags its rows in the same column, "Segmento", so after the merge a row still tells
    // which side it came from.
    const std::string mayoreo = f.agregar_nodo_avanzado_txt(
        "3A. Canal Mayoreo", {Bloque::EtiquetarRama{.columna_etiqueta = "Segmento", .valor_etiqueta = "Mayoreo (-10%)"}},
        despues_de(condicion, PuertoSalida::Verdadero));
    // The 0.90 is the 10 percent discount of the wholesale side: 12 at 180 gives 1944. The column
    // name must equal the one in step 4B, since the two tables are appended and then summed by
    // that column.
    const std::string total_mayoreo = f.agregar_nodo_paso_txt(
        "4A. Total Mayoreo", columna_calculada("Importe_Neto", "=REDONDEAR([Cantidad] * [Precio] * 0.90, 2)"),
        despues_de(mayoreo, PuertoSalida::Principal));
    const std::string menudeo = f.agregar_nodo_avanzado_txt(
        "3B. Canal Menudeo", {Bloque::EtiquetarRama{.columna_etiqueta = "Segmento", .valor_etiqueta = "Menudeo (Lista)"}},
        despues_de(condicion, PuertoSalida::Falso));
    // Same column as in step 4A but at list price: 4 at 45 gives 180.
    const std::string total_menudeo = f.agregar_nodo_paso_txt(
        "4B. Total Menudeo", columna_calculada("Importe_Neto", "=REDONDEAR([Cantidad] * [Precio], 2)"),
        despues_de(menudeo, PuertoSalida::Principal));
    // A new node takes a single origin, so only the wholesale total is linked here, and the id is
    // kept for the second link below. The key column stays empty because the rows are appended,
    // not matched by key.
    const std::string unir = f.agregar_nodo_avanzado_txt(
        "5. Unificar Ramas", {Bloque::UnirRamas{.modo = ModoUnirRamas::AnexarFilas, .columna_clave = {}}},
        despues_de(total_mayoreo, PuertoSalida::Principal));
    // The retail branch enters the merge as its second input.
    (void)f.conectar(total_menudeo, PuertoSalida::Principal, unir, PuertoEntrada::Secundaria);
    // Needs the merged table, because each branch has one row on either side. For GDL the sum is
    // 1944 + 180 = 2124, and for MTY 2880 + 195 = 3075.
    f.agregar_nodo_avanzado_txt("6. Ciclo Total Sucursal",
                                {Bloque::CicloBucle{.modo = ModoCiclo::IterarPorVudiv,
                                                    .iteraciones = 1,
                                                    .columna_vudiv = "Sucursal",
                                                    .columna_objetivo = "Total_Sucursal",
                                                    .formula_iteracion = "=SUMA([Importe_Neto])",
                                                    .condicion_parada = {}}},
                                despues_de(unir, PuertoSalida::Principal));
    // Comes last, once all the nodes and links it has to arrange exist.
    f.auto_organizar();
    return f;
}

}  // namespace rivel
