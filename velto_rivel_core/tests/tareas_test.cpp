// The task catalogue: the record's reading rules, loading with its fallback, and the writes
// shared by the window and the runs cron starts.
#include <gtest/gtest.h>

#include "archivos_prueba.hpp"
#include "json_python.hpp"
#include "velto_rivel_core/tareas.hpp"

namespace rivel {
namespace {

namespace fs = std::filesystem;

// Wraps records in a version 1 catalogue, so the tests reach the record rules through the
// catalogue reader. The text goes in unchecked: it may hold several records separated by commas,
// or a broken one for the reader to refuse.
std::string catalogo_con(std::string_view tareas) {
    return std::string(R"({"version": 1, "tareas": [)") + std::string(tareas) + "]}";
}

// The reader's message without its position, or "(leído)".
std::string error_de_catalogo(std::string_view texto) {
    auto r = CatalogoTareasRivel::deserializar(texto);
    return r ? "(leído)" : r.error().mensaje;
}

// Reads a single record by way of a whole catalogue. A failed read marks the test as failed but
// does not stop it: the caller gets a default record and its comparisons still run, without
// touching a result that holds an error.
TareaProgramadaRivel tarea_de(std::string_view registro) {
    auto r = CatalogoTareasRivel::deserializar(catalogo_con(registro));
    EXPECT_TRUE(r) << registro << " -> " << (r ? "" : r.error().texto());
    return r && !r->tareas.empty() ? r->tareas[0] : TareaProgramadaRivel{};
}

TEST(Catalogo, RegistroMinimo) {
    const TareaProgramadaRivel t = tarea_de(R"({"id": "a", "nombre": "A"})");
    // Starts from the struct's own defaults, so the comparison shows that absent keys leave them
    // as they are. The literal checks that follow pin the values themselves, because a changed
    // default would alter both sides of the comparison alike.
    TareaProgramadaRivel esperada;
    esperada.id = "a";
    esperada.nombre = "A";
    EXPECT_EQ(t, esperada);
    EXPECT_TRUE(t.activa);
    EXPECT_EQ(t.frecuencia, FrecuenciaTarea::Diaria);
    EXPECT_EQ(t.hora_hhmm, "08:30");
    EXPECT_EQ(t.dia_semana, "MON");
    EXPECT_TRUE(t.vincular_dossa);
    EXPECT_FALSE(t.generar_borrador_eml);
    EXPECT_EQ(t.nombre_base_salida, "Reporte_Velto");
    EXPECT_EQ(t.estilo_reporte, dossa::EstiloPlantillaReporte::EjecutivoCorporativo);
    EXPECT_EQ(t.formato_reporte, FormatoSalidaTarea::PdfNativo);

    // A record may also be an array, read by position: the id, then the name. Elements missing
    // after those two take their defaults.
    EXPECT_EQ(tarea_de(R"(["a", "A"])"), esperada);
    // Looser forms that must still be read: null for an optional path counts as absent, a variant
    // may be an object with one key and a null value, and an unknown key is skipped with all its
    // nested content.
    EXPECT_EQ(tarea_de(R"({"id": "a", "nombre": "A", "vincular_dossa": false, "ruta_flujo_vrvl": null,
                           "frecuencia": {"Semanal": null}, "dia_mes": 31, "extra": {"x": [1, {"y": 2}]}})"),
              [&] {
                  TareaProgramadaRivel e = esperada;
                  e.vincular_dossa = false;
                  e.frecuencia = FrecuenciaTarea::Semanal;
                  e.dia_mes = 31;
                  return e;
              }());
}

TEST(Catalogo, Rechazos) {
    struct Caso {
        // Owns its text because catalogo_con returns a temporary; a view here would dangle. The
        // expected start can be a view since it points at a literal.
        std::string texto;
        std::string_view inicio;
    };
    // For dia_mes, 256 and -1 are out of range, and 1.0 is refused although it is whole. With both
    // required fields absent, id is the one reported. The long array holds 23 valid elements and a
    // 24th, which gives "trailing characters" rather than a length error. One bad record between
    // two good ones fails the whole catalogue.
    const std::vector<Caso> casos{
        {catalogo_con(R"({"id": "a"})"), "missing field `nombre`"},
        {catalogo_con(R"({"activa": true})"), "missing field `id`"},
        {catalogo_con(R"({"id": "a", "nombre": "A", "dia_mes": 256})"), "invalid value: integer `256`"},
        {catalogo_con(R"({"id": "a", "nombre": "A", "dia_mes": -1})"), "invalid value: integer `-1`"},
        {catalogo_con(R"({"id": "a", "nombre": "A", "dia_mes": 1.0})"), "invalid type: floating point"},
        {catalogo_con(R"({"id": "a", "nombre": "A", "dia_mes": "5"})"), "invalid type: string"},
        {catalogo_con(R"({"id": "a", "nombre": "A", "frecuencia": "diaria"})"),
         "unknown variant `diaria`, expected one of `Manual`, `CadaHora`, `Diaria`, `Semanal`, `Mensual`"},
        {catalogo_con(R"({"id": "a", "nombre": "A", "formato_reporte": "Pdf"})"),
         "unknown variant `Pdf`, expected one of `PdfNativo`, `HtmlOffline`, `ExcelMultiHoja`, `Markdown`"},
        {catalogo_con(R"({"id": "a", "nombre": "A", "titulo_reporte": null})"), "invalid type: null"},
        {catalogo_con(R"({"id": "a", "nombre": "A", "id": "a"})"), "duplicate field `id`"},
        {catalogo_con(R"(["a"])"), "invalid length 1, expected struct TareaProgramadaRivel with 23 elements"},
        {catalogo_con(R"(["a","A",true,"Diaria","08:30","MON",1,"",null,true,null,"EjecutivoCorporativo",
            "PdfNativo","","","R",null,false,"","",null,null,null,"sobra"])"),
         "trailing characters"},
        {catalogo_con(R"({"id": "a", "nombre": "A"}, {"id": "b", "nombre": "B", "activa": 1}, {"id": "c", "nombre": "C"})"),
         "invalid type: integer `1`"},
        {R"({"version": 1})", "missing field `tareas`"},
        {R"(5)", "invalid type: integer `5`, expected struct CatalogoTareasRivel"},
        {R"([1])", "invalid length 1, expected struct CatalogoTareasRivel with 2 elements"},
    };
    for (const Caso& c : casos) {
        const std::string e = error_de_catalogo(c.texto);
        EXPECT_TRUE(e.starts_with(c.inicio)) << c.texto << "\n -> " << e;
    }
    // Key order is free and the version number is kept as read, not checked against 1.
    auto r = CatalogoTareasRivel::deserializar(R"({"tareas": [], "version": 77})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->version, 77U);
    EXPECT_TRUE(r->tareas.empty());
}

TEST(Catalogo, CargarConSuRespaldo) {
    prueba::CarpetaPrueba carpeta;
    // A missing file is a normal first start: the example catalogue comes back with no error. A
    // file that exists but fails to read gives the same catalogue with the error set.
    const auto faltante = cargar_catalogo(carpeta / "no.json");
    EXPECT_EQ(faltante.catalogo, CatalogoTareasRivel::de_ejemplo());
    EXPECT_FALSE(faltante.error);
    EXPECT_EQ(faltante.catalogo.tareas[0].id, "cierre_diario_vudiv_velto");

    // Empty text, cut-off JSON, a missing version and a record without its name. Each one drops
    // the whole file in favour of the example; no partial catalogue is kept.
    for (std::string_view texto : {"", "{", R"({"tareas": []})", R"({"version": 1, "tareas": [{"id": "x"}]})"}) {
        const auto ruta = carpeta.escribir("malo.json", texto);
        const auto c = cargar_catalogo(ruta);
        EXPECT_EQ(c.catalogo, CatalogoTareasRivel::de_ejemplo()) << texto;
        EXPECT_TRUE(c.error) << texto;
        // This shorter form takes the same fallback but has no way to report the error.
        EXPECT_EQ(CatalogoTareasRivel::cargar(ruta), CatalogoTareasRivel::de_ejemplo());
    }
    // A valid empty list stays empty; the example stands in only for a file that is missing or
    // unreadable.
    const auto vacio = carpeta.escribir("vacio.json", R"({"version": 1, "tareas": []})");
    EXPECT_TRUE(CatalogoTareasRivel::cargar(vacio).tareas.empty());
}

TEST(Catalogo, GuardarDosVecesDaLosMismosBytes) {
    prueba::CarpetaPrueba carpeta;
    CatalogoTareasRivel c{1, {TareaProgramadaRivel::nueva(), TareaProgramadaRivel::de_ejemplo()}};
    // These values differ from the reader's defaults, so a field lost in writing would come back
    // changed. The quotes in ultimo_resultado exercise escaping.
    c.tareas[0].frecuencia = FrecuenciaTarea::Mensual;
    c.tareas[0].formato_reporte = FormatoSalidaTarea::ExcelMultiHoja;
    c.tareas[0].estilo_reporte = dossa::EstiloPlantillaReporte::AuditoriaCalidad;
    c.tareas[0].ultimo_resultado = "OK \"bien\"";
    // Neither "a" nor "b" is created here, so guardar has to make both folders.
    const auto ruta = carpeta / "a" / "b" / "tareas_rivel.json";
    ASSERT_TRUE(c.guardar(ruta));
    const std::string primera = prueba::leer_archivo(ruta);
    EXPECT_TRUE(primera.starts_with("{\n  \"version\": 1,\n  \"tareas\": [\n    {\n      \"id\": \"tarea_velto\","));
    EXPECT_NE(primera.find("\"frecuencia\": \"Mensual\""), std::string::npos);
    EXPECT_FALSE(primera.ends_with('\n'));
    const CatalogoTareasRivel leido = CatalogoTareasRivel::cargar(ruta);
    EXPECT_EQ(leido, c);
    ASSERT_TRUE(leido.guardar(ruta));
    EXPECT_EQ(prueba::leer_archivo(ruta), primera);
    prueba::comprobar_con_python(primera);
}

TEST(Catalogo, GuardadoDeLaVentana) {
    prueba::CarpetaPrueba carpeta;
    const auto ruta = carpeta / "tareas_rivel.json";
    // An unreadable file is set aside once, with a notice; without leave it stays.
    carpeta.escribir("tareas_rivel.json", "{roto");
    std::string aviso;
    CatalogoTareasRivel ventana{1, {TareaProgramadaRivel::nueva()}};
    ventana.tareas[0].ruta_datos_entrada = "relativa/datos.csv";
    // The third argument is the leave to set a damaged file aside. Without it the save fails and
    // the bytes on disk stay.
    EXPECT_FALSE(guardar_catalogo_tareas(ruta, ventana, false, aviso));
    EXPECT_EQ(prueba::leer_archivo(ruta), "{roto");
    auto escrito = guardar_catalogo_tareas(ruta, ventana, true, aviso);
    ASSERT_TRUE(escrito) << escrito.error();
    EXPECT_NE(aviso.find("tareas_rivel.json.danado-"), std::string::npos) << aviso;
    bool apartado = false;
    // The stamp in the new name is not known beforehand, so the folder is searched by prefix.
    // Comparing the content shows that the original bytes were moved.
    for (const auto& e : fs::directory_iterator(carpeta / "")) {
        if (e.path().filename().string().starts_with("tareas_rivel.json.danado-")) {
            apartado = prueba::leer_archivo(e.path()) == "{roto";
        }
    }
    EXPECT_TRUE(apartado);
    EXPECT_TRUE(fs::path(escrito->tareas[0].ruta_datos_entrada).is_absolute());

    // A run finished after the window loaded: its outcome stays.
    ASSERT_TRUE(registrar_ultima_ejecucion(ruta, "tarea_velto", "2026-12-18 05:00:00 UTC", "OK", "/r/a.pdf"));
    ventana.tareas[0].nombre = "Renombrada";
    // Cleared because it still holds the earlier notice, which would make the emptiness check
    // fail.
    aviso.clear();
    ASSERT_TRUE(guardar_catalogo_tareas(ruta, ventana, false, aviso));
    EXPECT_TRUE(aviso.empty());
    const auto final = CatalogoTareasRivel::cargar(ruta);
    EXPECT_EQ(final.tareas[0].nombre, "Renombrada");
    EXPECT_EQ(final.tareas[0].ultima_ejecucion, "2026-12-18 05:00:00 UTC");
    EXPECT_EQ(final.tareas[0].ultimo_archivo_generado, "/r/a.pdf");
}

TEST(Catalogo, UnaEjecucionSoloEscribeSusCampos) {
    prueba::CarpetaPrueba carpeta;
    const auto ruta = carpeta / "tareas_rivel.json";
    CatalogoTareasRivel c{1, {TareaProgramadaRivel::nueva(), TareaProgramadaRivel::de_ejemplo()}};
    ASSERT_TRUE(c.guardar(ruta));
    ASSERT_TRUE(registrar_ultima_ejecucion(ruta, "cierre_diario_vudiv_velto", "2026-12-18 06:00:00 UTC",
                                           "Error: sin datos", std::nullopt));
    const auto leido = CatalogoTareasRivel::cargar(ruta);
    EXPECT_EQ(leido.tareas[0], c.tareas[0]);
    EXPECT_EQ(leido.tareas[1].ultimo_resultado, "Error: sin datos");
    // An unknown id is an error; no task is added for it.
    EXPECT_FALSE(registrar_ultima_ejecucion(ruta, "otra", "x", "y", std::nullopt));

    carpeta.escribir("tareas_rivel.json", "no es json");
    // A run's write has no leave to set files aside: it fails on an unreadable catalogue and
    // leaves it untouched.
    EXPECT_FALSE(registrar_ultima_ejecucion(ruta, "tarea_velto", "x", "y", std::nullopt));
    EXPECT_EQ(prueba::leer_archivo(ruta), "no es json");
}

TEST(Catalogo, RutaJuntoALaConfiguracion) {
    const char* antes = std::getenv("APPDATA");
    // Copied before setenv, which may invalidate the pointer getenv gave. Afterwards that pointer
    // serves only to tell whether the variable existed.
    const std::string guardado = antes ? antes : "";
    setenv("APPDATA", "/tmp/velto-appdata", 1);
    // A non-fatal check, so the variable is restored for later tests even when the paths differ.
    EXPECT_EQ(ruta_catalogo_tareas(), fs::path("/tmp/velto-appdata/VudivVelto/VeltoTabro/tareas_rivel.json"));
    if (antes) {
        setenv("APPDATA", guardado.c_str(), 1);
    } else {
        // Removed rather than set to empty text, since an absent variable and an empty one are
        // different states.
        unsetenv("APPDATA");
    }
}

}  // namespace
}  // namespace rivel
