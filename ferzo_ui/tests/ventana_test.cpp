// Whole frames of the connector window drawn headless: the splash while a job finishes, the
// shortcuts and their order, dropped files, the panels' heights, the title row's send and
// theme buttons, and the question about a profile with unsaved settings.
#include <imgui.h>
#include <imgui_internal.h>

#include "clics_prueba.hpp"
#include "cierre_prueba.hpp"
#include "entorno_prueba.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/teclas.hpp"

namespace ferzo_ui::prueba {
namespace {

class FerzoVentana : public EntornoFerzo {
protected:
    void cuadro() { arnes.cuadro([&] { app->actualizar(arnes.ventana); }); }
    void pulsar(const std::vector<int>& teclas, bool ctrl = false) {
        arnes.pulsar_teclas(teclas, ctrl, [&] { app->actualizar(arnes.ventana); });
    }
    AppConector& abierta() {
        AppConector& a = lista();
        cuadro();
        return a;
    }
    float alto_de(std::string_view nombre) {
        const ImGuiWindow* w = velto::prueba::ventana_llamada(nombre);
        return w ? w->Size.y : -1.0f;
    }
    velto::ArnesImGui arnes{ImVec2(1280.0f, 800.0f)};
};

TEST_F(FerzoVentana, TrabajoTerminaDuranteElSplash) {
    const fs::path csv = escribir("v.csv", "A,B\n1,2\n");
    AppConector& a = crear(csv.string());
    a.splash.duracion = 1e9;  // held by the clock the harness steps
    for (int i = 0; i < 100000 && a.trabajo; ++i) cuadro();
    EXPECT_TRUE(a.splash.activo);
    EXPECT_EQ(a.estado, "Archivo 'v.csv' cargado (1 filas, 2 columnas).");
    EXPECT_TRUE(a.tabla);
}

TEST_F(FerzoVentana, AtajosElPrimeroGana) {
    AppConector& a = abierta();
    pulsar({'O', 'S'}, true);
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    const velto::PeticionDialogo& p = dialogos->peticiones[0];
    EXPECT_EQ(p.titulo, "Abrir archivo para Velto Ferzo");
    ASSERT_EQ(p.filtros.size(), 6u);
    EXPECT_EQ(p.filtros[0].nombre, "Todos los compatibles");
    EXPECT_EQ(p.filtros[0].extensiones.size(), 20u);
    EXPECT_EQ(p.filtros[5].extensiones, (std::vector<std::string>{"vfrz"}));
    // (the fake dialog answers in the same frame: nothing queued, so cancelled)

    // Ctrl+S: the dialog once, then the same file without asking.
    const fs::path ruta = raiz / "p.vfrz";
    responder(ruta);
    pulsar({'S'}, true);
    cuadro();
    cuadro();
    ASSERT_EQ(dialogos->peticiones.size(), 2u);
    EXPECT_EQ(a.ruta_perfil, ruta);
    fs::remove(ruta);
    pulsar({'S'}, true);
    EXPECT_EQ(dialogos->peticiones.size(), 2u);
    EXPECT_TRUE(fs::exists(ruta));

    // F1 without the control centre: the launcher's message in the status line.
    a.estado = "antes";
    pulsar({velto::kTeclaF1});
    EXPECT_NE(a.estado, "antes");
    EXPECT_NE(a.estado.find("velto_marvo"), std::string::npos) << a.estado;
}

TEST_F(FerzoVentana, DuranteUnTrabajoLosAtajosSiguenYLosArrancadoresEsperan) {
    AppConector& a = abierta();
    fs::create_directories(raiz / "lote");
    EmisorFerzo emisor = trabajo_de_prueba(a);
    cuadro();
    pulsar({'O'}, true);
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].titulo, "Abrir archivo para Velto Ferzo");
    arnes.ventana.archivos_soltados = {(raiz / "lote").string()};
    cuadro();
    arnes.ventana.archivos_soltados.clear();
    EXPECT_EQ(a.perfil.modo, ferzo::ModoTrabajoConector::Carpetas);
    EXPECT_EQ(a.estado, "Espera a que termine la operación en curso.");
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "");  // still the test's job
}

TEST_F(FerzoVentana, SoloElPrimerArchivoSoltado) {
    AppConector& a = abierta();
    const fs::path primero = escribir("uno.csv", "A\n1\n");
    const fs::path segundo = escribir("dos.csv", "A\n2\n");
    arnes.ventana.archivos_soltados = {primero.string(), segundo.string()};
    cuadro();
    arnes.ventana.archivos_soltados.clear();
    esperar_trabajo(a);
    EXPECT_EQ(a.ruta_archivo, primero);
    EXPECT_EQ(a.config->archivos_recientes, (std::vector<std::string>{primero.string()}));
}

TEST_F(FerzoVentana, PanelesConSusAlturas) {
    abierta();
    cuadro();
    EXPECT_FLOAT_EQ(alto_de("##ferzo_titulo"), 38.0f);
    EXPECT_FLOAT_EQ(alto_de("##ferzo_estado"), 24.0f);
    EXPECT_GE(alto_de("##ferzo_modos"), 20.0f);
    EXPECT_FLOAT_EQ(alto_de("##ferzo_titulo") + alto_de("##ferzo_modos") + alto_de("##ferzo_central") +
                        alto_de("##ferzo_estado"),
                    800.0f);
}

TEST_F(FerzoVentana, DobleClicEnLaFilaDeTituloMaximiza) {
    abierta();
    auto doble_clic = [&](ImVec2 punto) {
        arnes.mover_raton(punto);
        for (int i = 0; i < 2; ++i) {
            arnes.boton_raton(0, true);
            cuadro();
            if (i == 1) break;
            arnes.boton_raton(0, false);
            cuadro();
        }
        bool pedido = false;
        for (const velto::ComandoVentana& c : arnes.ventana.comandos) {
            pedido = pedido || (c.tipo == velto::ComandoVentana::Tipo::Maximizar && c.valor);
        }
        arnes.boton_raton(0, false);
        cuadro();
        return pedido;
    };
    const std::vector<std::pair<ImVec2, bool>> casos = {
        {{640.0f, 2.0f}, true},
        {{640.0f, 36.0f}, true},
        {{21.0f, 19.0f}, true},    // over the logo, which only senses hovering
        {{640.0f, 45.0f}, false},  // the mode-tab row
        {{640.0f, 400.0f}, false},
    };
    for (const auto& [punto, maximiza] : casos) EXPECT_EQ(doble_clic(punto), maximiza) << punto.x << "," << punto.y;
}

TEST_F(FerzoVentana, BotonesDeEnvioSoloConTablaYTemaConSuTexto) {
    AppConector& a = abierta();
    velto::prueba::Clicador clic(arnes, [&] { a.actualizar(arnes.ventana); });
    const ImGuiWindow* fila = velto::prueba::ventana_llamada("##ferzo_titulo");
    ASSERT_NE(fila, nullptr);
    auto id_envio = [&](const DestinoEnvio& d) {
        return velto::prueba::id_en(fila, "##boton_icono_texto", {d.id_programa, d.etiqueta});
    };
    auto id_tema = [&](const char* ayuda) {
        return velto::prueba::id_en(fila, "##boton_solo_icono", {20, ayuda});
    };
    EXPECT_FALSE(clic.buscar("##ferzo_titulo", id_envio(kDestinosEnvio[3])));

    // The theme button says what it switches to, and the switch reaches the file.
    ASSERT_TRUE(clic.pulsar("##ferzo_titulo", id_tema("Cambiar a tema claro")));
    EXPECT_EQ(a.config->tema, velto::TemaSuite::Claro);
    clic.cuadro();
    EXPECT_EQ(a.marco.tema_aplicado, velto::TemaSuite::Claro);
    EXPECT_TRUE(clic.buscar("##ferzo_titulo", id_tema("Cambiar a tema oscuro")));
    auto disco = velto::ConfigUsuario::cargar(ruta_config());
    ASSERT_TRUE(disco);
    EXPECT_EQ(disco->tema, velto::TemaSuite::Claro);

    // With a table the four send buttons show; the sheet's starts the send with its label.
    a.tabla = ferzo::crear_tabla("t.csv", {"A"}, 1, tabro::TipoColumna::Automatico, "$");
    clic.olvidar();
    for (const DestinoEnvio& d : kDestinosEnvio) EXPECT_TRUE(clic.buscar("##ferzo_titulo", id_envio(d))) << d.etiqueta;
    ASSERT_TRUE(clic.pulsar("##ferzo_titulo", id_envio(kDestinosEnvio[3])));
    EXPECT_EQ(a.estado, "Enviando tabla hacia Velto Tabro...");
    esperar_trabajo(a);
}

// Settings changed since the profile was opened or saved hold the close and the opening of
// another profile on the question; the mode and the paths, which follow what is open, do not.
TEST_F(FerzoVentana, PerfilConAjustesSinGuardarPregunta) {
    using R = velto::RespuestaCambiosSinGuardar;
    auto cierra = [this] {
        for (const velto::ComandoVentana& c : arnes.ventana.comandos) {
            if (c.tipo == velto::ComandoVentana::Tipo::Cerrar) return true;
        }
        return false;
    };
    auto pedir_cierre = [&] {
        arnes.ventana.cierre_solicitado = true;
        cuadro();
        arnes.ventana.cierre_solicitado = false;
        return cierra();
    };
    ferzo::PerfilVfrz otro;
    otro.nombre = "Cierre Mensual";
    const std::string texto_otro = otro.a_json().value();
    const fs::path ruta_otro = escribir("otro.vfrz", texto_otro);

    struct Caso {
        const char* nombre;
        void (*cambiar)(ferzo::PerfilVfrz&);
        bool pregunta;
    };
    const Caso casos[] = {
        {"sin cambios", [](ferzo::PerfilVfrz&) {}, false},
        {"modo y rutas", [](ferzo::PerfilVfrz& p) {
             p.modo = ferzo::ModoTrabajoConector::Carpetas;
             p.ruta_origen = "/datos/x.pdf";
             p.ruta_carpeta = "/datos";
         }, false},
        {"tolerancia", [](ferzo::PerfilVfrz& p) { p.opciones_pdf.tolerancia_y = 9.0f; }, true},
        {"separador OCR", [](ferzo::PerfilVfrz& p) { p.opciones_ocr.separador = ferzo::SeparadorOcr::Tabulador; }, true},
        {"prefijo", [](ferzo::PerfilVfrz& p) { p.opciones_renombrado.prefijo = "2024_"; }, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AppConector& a = abierta();
        c.cambiar(a.perfil);
        EXPECT_EQ(a.perfil_modificado(), c.pregunta);
        EXPECT_NE(pedir_cierre(), c.pregunta);
        EXPECT_EQ(a.cierre.preguntando(), c.pregunta);
        if (!c.pregunta) continue;
        // The keys wait while the question is asked.
        pulsar({'O'}, true);
        EXPECT_TRUE(dialogos->peticiones.empty());

        // Another profile waits for the answer too: cancelled, nothing opens; discarded, it does.
        AppConector& b = abierta();
        c.cambiar(b.perfil);
        b.abrir_ruta(ruta_otro);
        EXPECT_TRUE(b.reemplazo.preguntando());
        EXPECT_FALSE(b.trabajo);
        b.reemplazo.responder(R::Cancelar, b.acciones_reemplazo());
        EXPECT_FALSE(b.trabajo);
        b.abrir_ruta(ruta_otro);
        b.reemplazo.responder(R::Descartar, b.acciones_reemplazo());
        esperar_trabajo(b);
        EXPECT_EQ(b.perfil.nombre, "Cierre Mensual");
        EXPECT_FALSE(b.perfil_modificado());
        EXPECT_TRUE(pedir_cierre());

        // Saved first: the settings reach the file the window came from, then the other opens.
        const fs::path propio = escribir("propio.vfrz", texto_otro);
        AppConector& d = abierta();
        d.abrir_ruta(propio);
        esperar_trabajo(d);
        c.cambiar(d.perfil);
        const ferzo::PerfilVfrz cambiado = d.perfil;
        d.abrir_ruta(ruta_otro);
        d.reemplazo.responder(R::Guardar, d.acciones_reemplazo());
        esperar_trabajo(d);
        EXPECT_EQ(leer_perfil_vfrz(propio).value(), cambiado);
        EXPECT_EQ(d.ruta_perfil, ruta_otro);
        EXPECT_FALSE(d.perfil_modificado());
    }
}

// Behind the open "Cambios sin guardar" question the profile, its mode and the status stay
// as they are, whatever is clicked or pressed.
TEST_F(FerzoVentana, NadaDetrasDeLaPreguntaReacciona) {
    AppConector& a = con_tabla();
    a.perfil.nombre = "Perfil editado";
    ASSERT_TRUE(a.perfil_modificado());
    cuadro();
    velto::prueba::nada_detras_de_la_pregunta(arnes, [&] { a.actualizar(arnes.ventana); }, [&] {
        return a.perfil.nombre + "|" + std::to_string(static_cast<int>(a.perfil.modo)) + "|" + a.estado + "|" +
               std::to_string(dialogos->peticiones.size()) + "|" + (a.trabajo ? "trabajo" : "");
    });
}

// The question before a rename of many files covers the window: the pointer anywhere
// outside it meets the backdrop, Ctrl+O and a dropped file do nothing, and Escape leaves
// the files as they are.
TEST_F(FerzoVentana, LaPreguntaDelRenombradoCubreLaVentana) {
    AppConector& a = lista();
    a.perfil.modo = ferzo::ModoTrabajoConector::Carpetas;
    a.carpetas_ver_renombrado = true;
    for (int i = 0; i < 8; ++i) {
        const fs::path f = escribir("lote/Nota " + std::to_string(i) + ".csv", "x");
        a.propuestas_renombrado.push_back(
            {f, f.filename().string(), raiz / "lote" / ("Nota_" + std::to_string(i) + ".csv"), "", true, false});
    }
    a.pedir_renombrado();
    cuadro();
    cuadro();
    const ImGuiWindow* pregunta = velto::prueba::ventana_llamada("Aplicar renombrado");
    ASSERT_TRUE(pregunta != nullptr && pregunta->Active);
    for (const ImVec2 p : {ImVec2(40, 20), ImVec2(300, 70), ImVec2(640, 300), ImVec2(100, 700), ImVec2(1200, 780)}) {
        if (pregunta->Rect().Contains(p)) continue;
        arnes.mover_raton(p);
        cuadro();
        ASSERT_TRUE(GImGui->HoveredWindow != nullptr);
        EXPECT_STREQ(GImGui->HoveredWindow->RootWindow->Name, "##velto_pregunta_fondo");
    }
    pulsar({'O'}, true);
    arnes.ventana.archivos_soltados = {(raiz / "otro").string()};
    cuadro();
    EXPECT_TRUE(dialogos->peticiones.empty());
    EXPECT_FALSE(a.trabajo);
    pulsar({velto::kTeclaEscape});
    EXPECT_FALSE(a.renombrado_por_confirmar);
    EXPECT_FALSE(a.trabajo);
    EXPECT_TRUE(fs::exists(raiz / "lote" / "Nota 0.csv"));
}

// A status too long for the bar ends in an ellipsis and shows whole while the pointer is
// over it; a short one is drawn as it is, with no hover text.
TEST_F(FerzoVentana, UnEstadoLargoSeCortaYSeLeeEnteroAlPasarEncima) {
    AppConector& a = abierta();
    for (const bool largo : {false, true}) {
        a.estado = largo ? "Error renombrando 'informe trimestral de ventas.csv' -> '" + std::string(300, 'x') +
                               ".csv': El archivo ya existe (File exists, os error 17)"
                         : "Listo.";
        const ImGuiWindow* barra = velto::prueba::ventana_llamada("ferzo_estado");
        ASSERT_TRUE(barra);
        const float lineas = velto::prueba::lineas_tooltip_en(
            arnes, ImVec2(barra->Pos.x + 40.0f, barra->Pos.y + barra->Size.y * 0.5f), [&] { cuadro(); });
        // A long one wrapped over lines: the whole message, not the bar's cut.
        if (largo) {
            EXPECT_GT(lineas, 3.0f);
        } else {
            EXPECT_EQ(lineas, 0.0f);
        }
    }
}

}  // namespace
}  // namespace ferzo_ui::prueba
