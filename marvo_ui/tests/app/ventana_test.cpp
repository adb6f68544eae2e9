// Whole frames of the window drawn headless: the language toggle of the title bar clicked
// twice (saved after each click, only `idioma` written), and every section drawn in both
// themes and both languages, with the save-as-template window, without a fault.
#include <imgui.h>

#include "entorno_prueba.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_ui_common/arnes.hpp"

namespace marvo_ui::prueba {
namespace {

class Ventana : public EntornoMarvo {
protected:
    void cuadro() {
        arnes.cuadro([&] { app->actualizar(arnes.ventana); });
    }
    // A click at a point of the screen, each of press and release in a frame of its own.
    void clic(ImVec2 punto) {
        arnes.mover_raton(punto);
        cuadro();
        arnes.clic(punto, [&] { app->actualizar(arnes.ventana); });
        arnes.raton_fuera();
        cuadro();
    }

    velto::ArnesImGui arnes{ImVec2(1280.0f, 800.0f)};
};

// The language button's centre: right of the badge, left of the theme switch and the
// caption buttons.
const ImVec2 kBotonIdioma(1115.0f, 22.0f);

TEST_F(Ventana, IdiomaDosVecesGuardandoSoloIdioma) {
    configurar([](velto::ConfigUsuario& c) {
        c.tema = velto::TemaSuite::Claro;
        c.marvo_vista_inicial = "Plantillas";
        c.archivos_recientes = {"/datos/a.csv"};
    });
    AppCentro& a = crear();
    cuadro();
    // Another program changes a key meanwhile: it stays.
    configurar([](velto::ConfigUsuario& c) { c.zoom_tabla = 1.5f; });
    velto::ConfigUsuario esperado = config_en_disco();
    struct Paso {
        velto::Idioma idioma;
        std::string_view estado;
        bool bandera_ingles;
    };
    const Paso pasos[] = {
        {velto::Idioma::Ingles, "Language set to English.", true},
        {velto::Idioma::Espanol, "Idioma configurado en Español.", false},
    };
    for (const Paso& p : pasos) {
        clic(kBotonIdioma);
        EXPECT_EQ(a.config->idioma, p.idioma);
        EXPECT_EQ(a.estado, p.estado);
        EXPECT_EQ(velto::idioma_global_ingles(), p.bandera_ingles);
        esperado.idioma = p.idioma;
        EXPECT_EQ(config_en_disco(), esperado);
    }
}

TEST_F(Ventana, CadaSeccionEnAmbosTemasEIdiomas) {
    programa_falso("velto_tabro");
    configurar([&](velto::ConfigUsuario& c) {
        c.archivos_recientes = {(raiz / "a.vrcp").string(), (raiz / "b.csv").string()};
        c.funciones_red_activas = true;
        c.servidor_red_url = "http://127.0.0.1:9";
    });
    AppCentro& a = crear();
    marvo::PlantillaGaleria p;
    p.nombre = "Inventario";
    p.categoria = "Inventarios y Compras";
    p.origen = marvo::OrigenPlantilla::Personal;
    a.fijar_galeria({p, p, p, p, p});
    velto::EstadoServidorLan catalogo;
    velto::PaqueteServidorLan paquete;
    paquete.nombre = "Velto Tabro";
    paquete.archivo = "velto_tabro.zip";
    paquete.tamano_bytes = 1536;
    paquete.sha256 = std::string(64, 'a');
    catalogo.paquetes = {paquete};
    a.catalogo_servidor = catalogo;
    a.ultimo_pulso = std::unexpected(std::string("Error al conectar"));
    a.documento_seleccionado = 0;
    a.estado_version.tipo = velto::EstadoVerificacionVersion::Tipo::NuevaVersion;
    a.estado_version.manifiesto.version = "2.1.1";
    a.estado_version.manifiesto.notas = {"uno", "dos"};
    for (const velto::TemaSuite tema : {velto::TemaSuite::Oscuro, velto::TemaSuite::Claro}) {
        for (const velto::Idioma idioma : {velto::Idioma::Espanol, velto::Idioma::Ingles}) {
            a.config->tema = tema;
            a.config->idioma = idioma;
            for (std::size_t i = 0; i < kNumSecciones; ++i) {
                a.seccion = static_cast<Seccion>(i);
                a.pestana_versiones = PestanaVersiones::ServidorLan;
                cuadro();
                cuadro();
            }
            a.abrir_nueva_plantilla();
            cuadro();
            cuadro();
            a.nueva_plantilla.abierto = false;
        }
    }
    EXPECT_EQ(a.estado, kEstadoInicial);
}

}  // namespace
}  // namespace marvo_ui::prueba
