/*
 * Tests the window that turns a file into a template: the fields filled in from the chosen file,
 * the lists and file filter on offer, and the drawn window itself. The window returns requests to
 * browse, save or cancel and leaves its state alone, so acting on them falls to the caller. The
 * last test presses the real buttons in an ImGui harness to see each request come out.
 */
#include "ui/editor_plantilla.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "clics_prueba.hpp"
#include "vistas_prueba.hpp"

namespace marvo {
namespace {

namespace fs = std::filesystem;

TEST(EditorPlantilla, ArchivoElegido) {
    struct Caso {
        std::string_view nombre_antes;
        std::optional<fs::path> elegido;
        std::string_view nombre_despues;
        std::string_view ruta_despues;
    };
    // The name is filled in just when it is blank, from the file name without its last extension
    // and with spaces for underscores. So cierre.mes.vtbr gives cierre.mes, and .oculto stays
    // whole because a leading dot starts no extension. A byte that is not UTF-8 becomes U+FFFD in
    // the path and leaves the name empty.
    const Caso casos[] = {
        {"", fs::path("/datos/reporte_ventas_2024.csv"), "reporte ventas 2024", "/datos/reporte_ventas_2024.csv"},
        {"   ", fs::path("/datos/reporte_ventas_2024.csv"), "reporte ventas 2024", "/datos/reporte_ventas_2024.csv"},
        {"Mi plantilla", fs::path("/datos/otro_archivo.xlsx"), "Mi plantilla", "/datos/otro_archivo.xlsx"},
        {"", fs::path("/datos/.oculto"), ".oculto", "/datos/.oculto"},
        {"", fs::path("/datos/cierre.mes.vtbr"), "cierre.mes", "/datos/cierre.mes.vtbr"},
        {"", fs::path("/datos/sin_extension"), "sin extension", "/datos/sin_extension"},
        {"", std::nullopt, "", "/antes.csv"},
        {"", fs::path(std::string("/datos/mal\xff.csv")), "", "/datos/mal\xEF\xBF\xBD.csv"},
    };
    for (const Caso& c : casos) {
        std::string nombre(c.nombre_antes);
        // A known earlier path shows that a cancelled choice, nullopt, leaves it as it was.
        std::string ruta = "/antes.csv";
        aplicar_archivo_origen(c.elegido, ruta, nombre);
        EXPECT_EQ(nombre, c.nombre_despues) << c.ruta_despues;
        EXPECT_EQ(ruta, c.ruta_despues);
    }
}

TEST(EditorPlantilla, ListasYFiltro) {
    const auto mini = miniaturas_ofrecidas();
    ASSERT_EQ(mini.size(), 11u);
    EXPECT_EQ(std::count(mini.begin(), mini.end(), MiniaturaPlantilla::DocumentoEnBlanco), 0);
    EXPECT_EQ(etiqueta_miniatura(mini.back()), "Flujo ETL");
    EXPECT_EQ(etiqueta_miniatura(MiniaturaPlantilla::DocumentoEnBlanco), "En blanco");
    const auto cat = categorias_nueva_plantilla();
    ASSERT_EQ(cat.size(), 6u);
    EXPECT_EQ(cat.front(), "Finanzas y Presupuestos");
    EXPECT_EQ(cat.back(), "Personalizado");
    const auto d = peticion_archivo_origen();
    EXPECT_EQ(d.titulo, "Elegir archivo para convertir en plantilla");
    ASSERT_EQ(d.filtros.size(), 1u);
    EXPECT_EQ(d.filtros[0].nombre, "Plantillas Velto y Tablas");
    EXPECT_EQ(d.filtros[0].extensiones,
              (std::vector<std::string>{"csv", "xlsx", "vtbr", "vdsh", "vrvl", "vrcp", "vdss", "vslk", "vplc", "vctr", "vfrz"}));
}

TEST(EditorPlantilla, VentanaYSusSolicitudes) {
    velto::ArnesImGui arnes;
    EstadoNuevaPlantilla estado;
    estado.abierto = true;
    // The blank kind is not among the offered thumbnails; the window has to draw with it and not
    // swap it for an offered one.
    estado.miniatura = MiniaturaPlantilla::DocumentoEnBlanco;
    SolicitudesEditorPlantilla p;
    SolicitudesEditorPlantilla vistas;
    const auto ui = [&] {
        p = mostrar_ventana_nueva_plantilla(estado, prueba::paleta());
        // p holds just the latest frame's requests, so they are gathered here; one made in an
        // earlier frame of a click would otherwise be lost.
        vistas.examinar |= p.examinar;
        vistas.guardar |= p.guardar;
        vistas.cancelar |= p.cancelar;
    };
    velto::prueba::Clicador clic(arnes, ui, velto::prueba::Barrido{4.0f, 2.0f, 20.0f, 6.0f});
    clic.cuadro();
    // ImGui takes the part from ### on as the window's identity, so this lookup does not depend on
    // the visible title.
    ImGuiWindow* w = velto::prueba::ventana_llamada("###nueva_plantilla");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Size.x, 520.0f);
    EXPECT_EQ(w->Size.y, 340.0f);
    const char* nombre = w->Name;
    // The form's rows are inside its table, whose cells push the table's id.
    const ImGuiID tabla = velto::prueba::id_en(w, "campos_nueva_plantilla");
    ASSERT_TRUE(clic.pulsar(nombre, ImHashStr("Examinar...", 0, tabla)));
    EXPECT_TRUE(vistas.examinar);
    ASSERT_TRUE(clic.pulsar(nombre, velto::prueba::id_en(w, "Guardar en Mis Plantillas")));
    EXPECT_TRUE(vistas.guardar);
    ASSERT_TRUE(clic.pulsar(nombre, velto::prueba::id_en(w, "Cancelar")));
    EXPECT_TRUE(vistas.cancelar);
    // Drawing changed nothing.
    EXPECT_TRUE(estado.abierto);
    EXPECT_EQ(estado.miniatura, MiniaturaPlantilla::DocumentoEnBlanco);
    EXPECT_EQ(estado.categoria, "Finanzas y Presupuestos");

    estado.abierto = false;
    arnes.cuadro(ui);
    // ImGui keeps the window object after it stops being drawn, so the lookup still succeeds and
    // Active tells that it is hidden.
    EXPECT_EQ(velto::prueba::ventana_llamada("###nueva_plantilla")->Active, false);
}

}  // namespace
}  // namespace marvo
