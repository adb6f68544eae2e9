// Closing the forms window with and without unsaved work, through the whole frame: the
// suite's cases of the "Cambios sin guardar" question, a working record changed from what it
// held when loaded or prefilled, and a dropped file over a modified form asking first.
#include <imgui.h>

#include <functional>

#include "cierre_prueba.hpp"
#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "planca_ui/solicitudes.hpp"
#include "velto_ui_common/arnes.hpp"

namespace planca_ui::prueba {
namespace {

constexpr const char* kGuardar = "Guardar formulario .vplc y continuar";

class PlancaCierre : public EntornoPlanca {
protected:
    AppFormularios& con_ruta(const fs::path& ruta) {
        arnes.emplace();
        app.reset();
        AppFormularios& a = lista();
        a.ruta_actual = ruta;
        return a;
    }
    std::optional<velto::ArnesImGui> arnes;
};

TEST_F(PlancaCierre, CasosDeLaPregunta) {
    for (const velto::prueba::CasoCierre& c : velto::prueba::kCasosCierre) {
        SCOPED_TRACE(c.nombre);
        const fs::path destino = raiz / (std::string(c.nombre) + ".vplc");
        // A folder where the form should go: the write fails.
        if (c.guardado_falla) fs::create_directories(destino / "dentro");
        AppFormularios& a = con_ruta(destino);
        a.sin_guardar = c.cambios;
        const bool cerrada = velto::prueba::cerrar_con_respuesta(
            *arnes, [&] { a.actualizar(arnes->ventana); }, c.respuesta, kGuardar);
        EXPECT_EQ(cerrada, c.cierra);
        const bool guardado = c.respuesta == velto::prueba::RespuestaCierre::Guardar && !c.guardado_falla;
        EXPECT_EQ(fs::is_regular_file(destino), guardado);
    }
}

// A value typed in the working record and not yet saved to the records is unsaved work: the
// close asks, its question names the record, and saving saves the record, then the form.
TEST_F(PlancaCierre, UnRegistroEnCapturaSinGuardarPregunta) {
    const auto teclear = [](AppFormularios& a, std::string_view etiqueta, std::string valor) {
        for (std::size_t i = 0; i < a.proyecto.plantilla.campos.size(); ++i) {
            if (a.proyecto.plantilla.campos[i].etiqueta == etiqueta) a.registro_actual[i] = std::move(valor);
        }
        a.revalidar_registro_captura();
    };
    // Untouched, just saved, or a record opened and left as it was: nothing to ask.
    AppFormularios& a = con_ruta(raiz / "limpio.vplc");
    EXPECT_FALSE(a.registro_sin_guardar());
    capturar(a, {{"Concepto", "Papel"}, {"Importe", "10"}});
    a.sin_guardar = false;
    EXPECT_FALSE(a.registro_sin_guardar());
    a.editar_registro(0);
    EXPECT_FALSE(a.registro_sin_guardar());
    teclear(a, "Concepto", "Tinta");
    EXPECT_EQ(a.registro_sin_guardar(),
              "Los cambios del registro #1 que estás editando aún no están guardados en los registros.");

    const fs::path destino = raiz / "captura.vplc";
    AppFormularios& b = con_ruta(destino);
    teclear(b, "Concepto", "Sobres");
    EXPECT_FALSE(b.sin_guardar);
    EXPECT_EQ(b.registro_sin_guardar(), "El registro que estás capturando aún no está guardado en los registros.");
    EXPECT_FALSE(velto::prueba::cerrar_con_respuesta(
        *arnes, [&] { b.actualizar(arnes->ventana); }, velto::prueba::RespuestaCierre::Cancelar, kGuardar));
    teclear(b, "Importe", "25");
    EXPECT_TRUE(velto::prueba::cerrar_con_respuesta(
        *arnes, [&] { b.actualizar(arnes->ventana); }, velto::prueba::RespuestaCierre::Guardar, kGuardar));
    ASSERT_EQ(b.proyecto.registros.filas.size(), 1u);
    const auto leido = planca::ProyectoVplc::cargar_archivo(destino);
    ASSERT_TRUE(leido);
    EXPECT_EQ(leido->registros.filas.size(), 1u);

    // Replacing the form asks as well; saving keeps the record in the form that was open.
    AppFormularios& c = con_ruta(raiz / "reemplazo.vplc");
    teclear(c, "Concepto", "Grapas");
    c.formulario_en_blanco();
    ASSERT_TRUE(c.reemplazo.preguntando());
    c.responder_reemplazo(velto::RespuestaCambiosSinGuardar::Guardar);
    EXPECT_FALSE(c.reemplazo.preguntando());
    const auto guardado = planca::ProyectoVplc::cargar_archivo(raiz / "reemplazo.vplc");
    ASSERT_TRUE(guardado);
    EXPECT_EQ(guardado->registros.filas.size(), 1u);
    EXPECT_TRUE(c.proyecto.registros.filas.empty());
    EXPECT_FALSE(c.registro_sin_guardar());
}

// A purchase order: a folio the form proposes, a field left empty, one with a default, and a
// total calculated from the quantity.
class PlancaPrellenado : public PlancaCierre {
protected:
    static planca::CampoFormulario campo(std::string etiqueta, planca::TipoCampo tipo) {
        planca::CampoFormulario c = planca::CampoFormulario::por_defecto();
        c.id = etiqueta;
        c.etiqueta = etiqueta;
        c.columna_destino = etiqueta;
        c.tipo = tipo;
        return c;
    }
    static planca::PlantillaFormulario orden_compra() {
        planca::CampoFormulario folio = campo("Folio OC", planca::TipoCampo::FolioCodigo);
        folio.patron_prefijo = "OC-";
        planca::CampoFormulario moneda = campo("Moneda", planca::TipoCampo::TextoCorto);
        moneda.valor_defecto = "MXN";
        planca::CampoFormulario total = campo("Total", planca::TipoCampo::Numero);
        total.formula_calculo = "[Cantidad] * 2";
        planca::PlantillaFormulario p;
        p.nombre = "Orden de compra";
        p.categoria = "Pruebas";
        p.campos = {folio, campo("Proveedor", planca::TipoCampo::TextoCorto), moneda,
                    campo("Cantidad", planca::TipoCampo::Numero), total};
        return p;
    }
    // The window past its splash with the order form open from `prueba.vplc` and its first
    // record, "OC-001" proposed.
    AppFormularios& con_orden() {
        const fs::path ruta = raiz / "prueba.vplc";
        if (!fs::exists(ruta)) {
            EXPECT_TRUE(planca::ProyectoVplc::desde_plantilla(orden_compra()).guardar_archivo(ruta));
        }
        arnes.emplace(ImVec2(1280.0f, 800.0f));
        app.reset();
        AppFormularios& a = crear(ruta.string());
        esperar_trabajo(a);
        a.splash.activo = false;
        EXPECT_EQ(a.registro_actual.at(0), "OC-001");
        EXPECT_FALSE(a.sin_guardar);
        return a;
    }
    static void poner(AppFormularios& a, std::string_view etiqueta, std::string valor) {
        for (std::size_t i = 0; i < a.proyecto.plantilla.campos.size(); ++i) {
            if (a.proyecto.plantilla.campos[i].etiqueta == etiqueta) a.registro_actual[i] = std::move(valor);
        }
    }
};

// What the working record holds against what it held when loaded or prefilled: any typed
// field changed counts, a pre-filled one (a proposed folio, a default, a loaded row) as much
// as an empty one filled; a proposed folio or a calculated value left alone does not.
TEST_F(PlancaPrellenado, UnValorCambiadoCuentaAunqueVinieraLleno) {
    constexpr std::string_view kCapturando = "El registro que estás capturando aún no está guardado en los registros.";
    constexpr std::string_view kEditando =
        "Los cambios del registro #1 que estás editando aún no están guardados en los registros.";
    struct Caso {
        const char* nombre;
        std::function<void(AppFormularios&)> hacer;
        std::optional<std::string_view> aviso;
    };
    const auto guardado = [this](AppFormularios& a) {
        capturar(a, {{"Proveedor", "Acme"}, {"Cantidad", "3"}});
        ASSERT_EQ(a.proyecto.registros.filas.size(), 1u) << a.estado;
    };
    const Caso casos[] = {
        {"sin tocar", [](AppFormularios&) {}, std::nullopt},
        {"folio propuesto cambiado", [](AppFormularios& a) { poner(a, "Folio OC", "OC-001X"); },
         kCapturando},
        {"folio devuelto a lo propuesto",
         [](AppFormularios& a) {
             poner(a, "Folio OC", "OC-001X");
             poner(a, "Folio OC", "OC-001");
         },
         std::nullopt},
        {"folio borrado", [](AppFormularios& a) { poner(a, "Folio OC", ""); }, kCapturando},
        {"campo vacío llenado", [](AppFormularios& a) { poner(a, "Proveedor", "Acme"); },
         kCapturando},
        {"valor por defecto cambiado", [](AppFormularios& a) { poner(a, "Moneda", "USD"); },
         kCapturando},
        {"calculado recalculado solo",
         [](AppFormularios& a) {
             poner(a, "Total", "99");
             a.revalidar_registro_captura();
         },
         std::nullopt},
        {"siguiente folio tras guardar, sin tocar",
         [&](AppFormularios& a) {
             guardado(a);
             EXPECT_EQ(a.registro_actual.at(0), "OC-002");
         },
         std::nullopt},
        {"registro abierto sin tocar",
         [&](AppFormularios& a) {
             guardado(a);
             a.editar_registro(0);
         },
         std::nullopt},
        {"folio del registro abierto cambiado",
         [&](AppFormularios& a) {
             guardado(a);
             a.editar_registro(0);
             poner(a, "Folio OC", "OC-009");
         },
         kEditando},
        {"registro copiado como nuevo borrador",
         [&](AppFormularios& a) {
             guardado(a);
             SolicitudesRegistros s;
             s.fila_a_duplicar = 0;
             a.aplicar_solicitudes_registros(s);
         },
         kCapturando},
        {"campos reordenados en el diseñador, sin tocar",
         [](AppFormularios& a) { a.aplicar_accion_componente(AccionComponente::Bajar, 0); },
         std::nullopt},
        {"folio cambiado y luego movido",
         [](AppFormularios& a) {
             poner(a, "Folio OC", "OC-001X");
             a.aplicar_accion_componente(AccionComponente::Bajar, 0);
             a.aplicar_accion_componente(AccionComponente::Eliminar, 2);
         },
         kCapturando},
        {"componente añadido y copiado, sin tocar",
         [](AppFormularios& a) {
             a.insertar_componente(kComponentesPaleta.front());
             a.seleccionar_componente(2);
             a.duplicar_componente_seleccionado();
         },
         std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AppFormularios& a = con_orden();
        c.hacer(a);
        EXPECT_EQ(a.registro_sin_guardar(), c.aviso);
    }
}

// The user's way: "Folio OC" shows OC-001, an X typed into it and the field left; the window
// manager's close then asks, "Cancelar" keeps the record as typed, "Descartar cambios" closes.
// Left as it was, the same form closes at once.
TEST_F(PlancaPrellenado, FolioPrellenadoTecleadoPreguntaAlCerrar) {
    AppFormularios& a = con_orden();
    const auto ui = [&] { a.actualizar(arnes->ventana); };
    velto::prueba::Clicador clicador(*arnes, ui);
    clicador.cuadro();
    ASSERT_TRUE(clicador.pulsar("planca_cuadricula",
                                velto::prueba::id_en(velto::prueba::ventana_llamada("planca_cuadricula"), "##folio", {0})));
    arnes->pulsar_tecla(269, ui);  // End
    arnes->caracter('X');
    arnes->cuadro(ui);
    arnes->cuadro(ui);
    // Elsewhere: the status bar.
    arnes->clic(ImVec2(640.0f, 792.0f), ui);
    arnes->raton_fuera();
    arnes->cuadro(ui);
    ASSERT_EQ(a.registro_actual.at(0), "OC-001X");
    EXPECT_FALSE(a.sin_guardar);
    EXPECT_FALSE(velto::prueba::cerrar_con_respuesta(*arnes, ui, velto::prueba::RespuestaCierre::Cancelar, kGuardar));
    EXPECT_EQ(a.registro_actual.at(0), "OC-001X");
    EXPECT_TRUE(velto::prueba::cerrar_con_respuesta(*arnes, ui, velto::prueba::RespuestaCierre::Descartar, kGuardar));

    AppFormularios& b = con_orden();
    EXPECT_TRUE(velto::prueba::cerrar_con_respuesta(
        *arnes, [&] { b.actualizar(arnes->ventana); }, velto::prueba::RespuestaCierre::Ninguna, kGuardar));
}

TEST_F(PlancaCierre, SoltarUnaTablaSobreUnFormularioModificadoPregunta) {
    AppFormularios& a = con_ruta(raiz / "f.vplc");
    capturar(a, {{"Concepto", "Papel"}, {"Importe", "10"}});
    arnes->ventana.archivos_soltados = {dato_planca("solicitudes.csv").string()};
    arnes->cuadro([&] { a.actualizar(arnes->ventana); });
    arnes->ventana.archivos_soltados.clear();
    arnes->cuadro([&] { a.actualizar(arnes->ventana); });
    EXPECT_TRUE(velto::prueba::pregunta_visible());
    EXPECT_FALSE(a.trabajo);
    ImGuiWindow* pregunta = velto::prueba::ventana_llamada("Cambios sin guardar");
    ASSERT_NE(pregunta, nullptr);
    velto::prueba::Clicador clicador(*arnes, [&] { a.actualizar(arnes->ventana); });
    ASSERT_TRUE(clicador.pulsar("Cambios sin guardar", velto::prueba::id_en(pregunta, "Descartar cambios")));
    esperar_trabajo(a);
    EXPECT_EQ(a.proyecto.plantilla.nombre, "solicitudes");
    EXPECT_EQ(a.proyecto.registros.filas.size(), 4u);
}

TEST_F(PlancaCierre, EstudioVisualConSeleccionFueraDeRango) {
    AppFormularios& a = lista();
    a.texto_opciones = "viejo";
    a.campo_seleccionado = 40;
    a.ir_a_disenador();
    EXPECT_TRUE(a.modo_diseno);
    EXPECT_EQ(a.texto_opciones, "");
}

// Behind the open question the form, its records and the status stay as they are, whatever
// is clicked or pressed (the record's "X", the palette, the bars, the shortcuts).
TEST_F(PlancaCierre, NadaDetrasDeLaPreguntaReacciona) {
    AppFormularios& a = con_ruta(raiz / "formulario.vplc");
    a.sin_guardar = true;
    velto::prueba::nada_detras_de_la_pregunta(*arnes, [&] { a.actualizar(arnes->ventana); }, [&] {
        return a.proyecto.a_json() + "|" + a.estado + "|" + (a.modo_diseno ? "diseno" : "captura") + "|" +
               std::to_string(dialogos->peticiones.size()) + "|" + (a.trabajo ? "trabajo" : "");
    });
}

}  // namespace
}  // namespace planca_ui::prueba
