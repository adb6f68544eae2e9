// Form document operations: the new document, column synchronisation, records of rows,
// conditional visibility, the kind proposed for a column and theme presets.
#include "velto_planca_core/modelo.hpp"

#include "formularios_prueba.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace planca {
namespace {

using tabro::TipoColumna;
using tabro::ValorCelda;

using prueba::campo;
using prueba::documento_de;

TEST(OperacionesFormulario, DocumentoNuevoDesdeUnaPlantilla) {
    const ProyectoVplc d = documento_de({campo("Total", TipoCampo::Moneda), campo("S", TipoCampo::Seccion)},
                                        "Compras/Norte: Área\\Sur");
    EXPECT_EQ(d.registros.nombre_archivo, "Compras_Norte_ Área_Sur.csv");
    EXPECT_EQ(d.version, 1U);
    EXPECT_EQ(d.registros.encabezados, (std::vector<std::string>{"Total"}));
    EXPECT_EQ(d.registros.tipos_columnas, (std::vector<TipoColumna>{TipoColumna::Moneda}));
    EXPECT_EQ(d.registros.simbolo_moneda, "$");

    // A name with blanks at its ends makes a trimmed header, which the field finds again.
    ProyectoVplc con_blancos = documento_de({campo(" Importe ", TipoCampo::Moneda), campo(" ")});
    EXPECT_EQ(con_blancos.registros.encabezados, (std::vector<std::string>{"Importe", ""}));
    con_blancos.sincronizar_columnas();
    EXPECT_EQ(con_blancos.registros.encabezados, (std::vector<std::string>{"Importe", ""}));

    const ProyectoVplc solo_notas = documento_de({campo("N", TipoCampo::NotaInformativa)});
    EXPECT_EQ(solo_notas.registros.encabezados, (std::vector<std::string>{"Columna 1"}));
    EXPECT_EQ(solo_notas.registros.tipos_columnas, (std::vector<TipoColumna>{TipoColumna::Automatico}));
}

TEST(OperacionesFormulario, SincronizarColumnas) {
    // Two fields naming 'Total': two headers at first, then both use the first.
    ProyectoVplc d = documento_de({campo("A"), campo("Total", TipoCampo::Numero), campo("B"), campo("C"),
                                   campo("total", TipoCampo::Moneda)});
    EXPECT_EQ(d.registros.encabezados, (std::vector<std::string>{"A", "Total", "B", "C", "total"}));
    d.sincronizar_columnas();
    EXPECT_EQ(d.registros.encabezados.size(), 5U);
    EXPECT_EQ(d.registros.tipos_columnas[1], TipoColumna::Moneda);  // the later field's type stays
    EXPECT_EQ(d.registros.tipos_columnas[4], TipoColumna::Moneda);  // the second column, without field
    EXPECT_EQ(columna_de_campo(d.plantilla.campos[4], d.registros.encabezados), 1U);

    // A column no field names keeps its cells and type; ' Importe ' finds 'importe' but not
    // ' Importe', for which a column 'Importe' is appended.
    ProyectoVplc e = documento_de({campo(" Importe ", TipoCampo::Moneda), campo("Cantidad", TipoCampo::Numero)});
    e.registros.encabezados = {"Notas internas", " Importe", "importe"};
    e.registros.tipos_columnas = {TipoColumna::Fecha};
    e.registros.filas = tabro::Filas({{ValorCelda::texto("n1"), ValorCelda::numero(1)}, {ValorCelda::texto("n2")}});
    for (int i = 0; i < 3; ++i) e.sincronizar_columnas();
    EXPECT_EQ(e.registros.encabezados, (std::vector<std::string>{"Notas internas", " Importe", "importe", "Cantidad"}));
    EXPECT_EQ(e.registros.tipos_columnas, (std::vector<TipoColumna>{TipoColumna::Fecha, TipoColumna::Automatico,
                                                                     TipoColumna::Moneda, TipoColumna::Numero}));
    EXPECT_EQ(e.registros.filas[0].a_fila(),
              (tabro::Fila{ValorCelda::texto("n1"), ValorCelda::numero(1), ValorCelda{}}));
    EXPECT_EQ(e.registros.filas[1].a_fila(), (tabro::Fila{ValorCelda::texto("n2"), ValorCelda{}}));

    ProyectoVplc f = documento_de({campo("Importe")});
    f.registros.encabezados = {" Importe"};
    f.sincronizar_columnas();
    EXPECT_EQ(f.registros.encabezados, (std::vector<std::string>{" Importe", "Importe"}));
}

TEST(OperacionesFormulario, RegistrosDeFilas) {
    ProyectoVplc d = documento_de({campo("Nombre"), campo("S", TipoCampo::Seccion), campo("Activo", TipoCampo::Casilla)});
    d.plantilla.campos[0].valor_defecto = " Ana ";
    d.registros.filas.push_back({ValorCelda::texto("Luis"), ValorCelda::booleano(true)});
    EXPECT_EQ(d.registro_por_defecto(), (Registro{" Ana ", "", "false"}));
    EXPECT_EQ(d.registro_desde_fila(d.registros, 0), (Registro{"Luis", "", "true"}));
    EXPECT_EQ(d.registro_desde_fila(d.registros, 1), d.registro_por_defecto());
}

TEST(OperacionesFormulario, VisibilidadCondicional) {
    CampoFormulario control = campo("Tipo");
    CampoFormulario condicionado = campo("Detalle");
    condicionado.visible_si_columna = " tipo ";
    const auto visible_con = [&](std::string valor, std::string esperado) {
        CampoFormulario c = condicionado;
        c.visible_si_valor = std::move(esperado);
        return documento_de({control, c}).campo_visible(1, {std::move(valor), ""});
    };
    struct Caso {
        std::string valor;
        std::string esperado;
        bool visible;
    };
    const std::vector<Caso> casos = {
        {"", "", false},        {"0", "", false},         {"NO", "", false},     {"False", "", false},
        {"false ", "", false},  {"1", "", true},          {"sí", "", true},      {"x", "", true},
        {"verde", "Verde", true}, {"Rojo; Verde", "Verde", true}, {"Rojo", " A | rojo |", true},
        {"Azul", "A|B", false}, {"", "A|", false},        {" B ", "A| b", true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(visible_con(c.valor, c.esperado), c.visible) << "'" << c.valor << "' / '" << c.esperado << "'";

    // Conditioned on a hidden field: hidden; on itself or on no field: shown; the id counts too.
    CampoFormulario oculto = campo("Oculto");
    oculto.visible_si_columna = "Tipo";
    oculto.visible_si_valor = "nunca";
    CampoFormulario tras_oculto = campo("Tras");
    tras_oculto.visible_si_columna = "Oculto";
    CampoFormulario a_si_mismo = campo("Propio");
    a_si_mismo.visible_si_columna = "PROPIO";
    a_si_mismo.visible_si_valor = "z";
    CampoFormulario sin_control = campo("Suelto");
    sin_control.visible_si_columna = "nadie";
    CampoFormulario por_id = campo("PorId");
    por_id.visible_si_columna = "id_Tipo";
    const ProyectoVplc d = documento_de({control, oculto, tras_oculto, a_si_mismo, sin_control, por_id});
    const Registro r = {"x", "lleno", "lleno", "", "", ""};
    EXPECT_FALSE(d.campo_visible(1, r));
    EXPECT_FALSE(d.campo_visible(2, r));
    EXPECT_TRUE(d.campo_visible(3, r));
    EXPECT_TRUE(d.campo_visible(4, r));
    EXPECT_TRUE(d.campo_visible(5, r));
    EXPECT_FALSE(d.campo_visible(5, {""}));
    EXPECT_FALSE(d.campo_visible(6, r));

    // Ten fields, each of the first nine conditioned on the next; the last is empty, so the
    // ninth is hidden. From the first field that condition lies past the eighth level and
    // counts as met; from the second it is evaluated.
    std::vector<CampoFormulario> cadena;
    for (int i = 0; i < 10; ++i) {
        cadena.push_back(campo("C" + std::to_string(i)));
        if (i > 0) cadena[static_cast<std::size_t>(i - 1)].visible_si_columna = "C" + std::to_string(i);
    }
    const ProyectoVplc encadenado = documento_de(cadena);
    Registro valores(10, "x");
    valores[9] = "";
    EXPECT_TRUE(encadenado.campo_visible(0, valores));
    for (std::size_t i = 1; i < 9; ++i) EXPECT_FALSE(encadenado.campo_visible(i, valores)) << i;
}

// Every field's visibility at once answers what campo_visible answers field by field, over
// random forms: conditions on columns and on ids, in any case and with blanks, on names that
// several fields or none share, on the field itself, in chains and cycles past the eighth
// level, over records with and without values.
TEST(OperacionesFormulario, VisibilidadDeTodosLosCamposComoCampoACampo) {
    std::mt19937 azar(2026);
    const auto al_azar = [&](const auto& lista) { return lista[azar() % lista.size()]; };
    const std::vector<std::string> formas = {"C{}", "c{}", " C{} ", "id_C{}", "ID_c{}", "nadie{}"};
    const std::vector<std::string> esperados = {"", "Rojo", "verde | x", " A | rojo ", "sí"};
    const std::vector<std::string> valores = {"", "0", "no", "False", "sí", "Rojo", "Rojo; Verde", "x", " a "};
    for (int forma = 0; forma < 150; ++forma) {
        const std::size_t n = 1 + azar() % 20;
        std::vector<CampoFormulario> campos;
        for (std::size_t i = 0; i < n; ++i) {
            // Names drawn from fewer numbers than fields, so some are shared.
            campos.push_back(campo("C" + std::to_string(azar() % n)));
            if (azar() % 5 == 0) continue;
            std::string nombre = al_azar(formas);
            nombre.replace(nombre.find("{}"), 2, std::to_string(azar() % n));
            campos.back().visible_si_columna = nombre;
            campos.back().visible_si_valor = al_azar(esperados);
        }
        const ProyectoVplc d = documento_de(campos);
        for (int r = 0; r < 4; ++r) {
            Registro registro;
            for (std::size_t i = 0; i < n - azar() % 2; ++i) registro.push_back(al_azar(valores));
            const std::vector<bool> todos = d.visibilidad_campos(registro);
            ASSERT_EQ(todos.size(), n);
            for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(todos[i], d.campo_visible(i, registro)) << forma << " " << i;
        }
    }
}

TEST(OperacionesFormulario, TipoSugeridoPorEncabezado) {
    struct Caso {
        TipoColumna tipo;
        std::string encabezado;
        TipoCampo sugerido;
    };
    const std::vector<Caso> casos = {
        {TipoColumna::Texto, "Teléfono", TipoCampo::Telefono},      {TipoColumna::Texto, "Hotel", TipoCampo::Telefono},
        {TipoColumna::Numero, "Contraparte", TipoCampo::FolioCodigo}, {TipoColumna::Texto, "Series", TipoCampo::FolioCodigo},
        {TipoColumna::Texto, "ID", TipoCampo::FolioCodigo},          {TipoColumna::Texto, "CÓDIGO", TipoCampo::FolioCodigo},
        {TipoColumna::Texto, "Id cliente", TipoCampo::TextoCorto},   {TipoColumna::Texto, "E-Mail", TipoCampo::Correo},
        {TipoColumna::Automatico, "Observaciones", TipoCampo::TextoLargo},
        {TipoColumna::Numero, "Notas", TipoCampo::Numero},           {TipoColumna::Porcentaje, "Avance", TipoCampo::Numero},
        {TipoColumna::Moneda, "Importe", TipoCampo::Moneda},         {TipoColumna::Fecha, "Alta", TipoCampo::Fecha},
        {TipoColumna::Booleano, "Activo", TipoCampo::Casilla},       {TipoColumna::Automatico, "Nombre", TipoCampo::TextoCorto},
    };
    for (const Caso& c : casos) EXPECT_EQ(sugerir_tipo_campo_por_nombre(c.tipo, c.encabezado), c.sugerido) << c.encabezado;
}

TEST(OperacionesFormulario, AplicarTemaCambiaSoloIdYColores) {
    ConfigVisualForm v;
    v.texto_boton_enviar = "Enviar";
    v.aplicar_tema({"oceano", "Océano", "#0000FF", "#000010", "#101020", "#FFFFFF"});
    ConfigVisualForm esperado;
    esperado.texto_boton_enviar = "Enviar";
    esperado.tema_id = "oceano";
    esperado.color_acento_hex = "#0000FF";
    esperado.color_fondo_hex = "#000010";
    esperado.color_tarjeta_hex = "#101020";
    esperado.color_texto_hex = "#FFFFFF";
    EXPECT_EQ(v, esperado);
}

}  // namespace
}  // namespace planca
