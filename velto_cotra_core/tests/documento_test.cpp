#include "velto_cotra_core/comparacion.hpp"
#include "velto_cotra_core/documento.hpp"

#include "carpeta_temporal.hpp"
#include "celdas_prueba.hpp"
#include "ordenes_prueba.hpp"
#include "tablas_prueba.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace cotra;

namespace {

// An empty side of a new comparison, as the document lays it out.
std::string lado_en_blanco(std::string_view nombre) {
    return R"({
    "nombre_archivo": ")" + std::string(nombre) + R"(",
    "encabezados": [
      "Columna 1"
    ],
    "filas": [],
    "tipos_columnas": [
      "Automatico"
    ],
    "simbolo_moneda": "$",
    "formulas_columna": {},
    "formulas_celda": {}
  })";
}

const std::string kBlanco = R"({
  "version": 1,
  "nombre": "Nueva comparación",
  "ruta_base": null,
  "ruta_comparada": null,
  "tabla_base": )" + lado_en_blanco("Base_A") + R"(,
  "tabla_comparada": )" + lado_en_blanco("Comparada_B") + R"(,
  "opciones": {
    "columnas_clave": [],
    "ignorar_mayusculas": true,
    "recortar_espacios": true,
    "tolerancia_numerica": 0.001,
    "reportar_columnas_extras": true,
    "columnas_ignoradas": []
  }
})";

constexpr std::string_view kTabla = R"({"nombre_archivo": "x", "encabezados": [], "filas": []})";

std::string documento(std::string_view opciones, std::string_view extra = "") {
    return std::string(R"({"version": 1, "nombre": "n", "tabla_base": )") + std::string(kTabla) +
           R"(, "tabla_comparada": )" + std::string(kTabla) + R"(, "opciones": )" + std::string(opciones) +
           std::string(extra) + "}";
}

}  // namespace

TEST(DocumentoVctr, BlancoSeGuardaConSuDisposicionExacta) {
    prueba::CarpetaPrueba carpeta;
    const auto ruta = carpeta / "blanco.vctr";
    ASSERT_TRUE(ProyectoVctr::nuevo().guardar(ruta));
    EXPECT_EQ(prueba::leer_archivo(ruta), kBlanco);
    auto leido = ProyectoVctr::cargar(ruta);
    ASSERT_TRUE(leido) << leido.error();
    EXPECT_EQ(*leido, ProyectoVctr::nuevo());
    // Python's own reader accepts what we write.
    EXPECT_TRUE(prueba::json_valido_para_python(ruta));
}

TEST(DocumentoVctr, EjemploIdaYVuelta) {
    const ProyectoVctr p = crear_tablas_ejemplo();
    auto leido = ProyectoVctr::desde_json(p.a_json());
    ASSERT_TRUE(leido) << leido.error();
    EXPECT_EQ(*leido, p);
    EXPECT_NE(p.a_json().find("\"Auditoría Inventario Oct vs Nov — Vudiv Velto\""), std::string::npos);
}

TEST(DocumentoVctr, ReglasDeLectura) {
    struct Caso {
        std::string texto;
        std::string error;  // empty: it reads
    };
    const std::string prefijo = "El archivo .vctr no tiene una estructura válida: ";
    const Caso casos[] = {
        {documento("{}"), ""},
        {documento("{}", R"(, "ruta_base": null, "otra": [1, {"a": 2}])"), ""},
        {documento(R"({"extra": true, "tolerancia_numerica": 1})"), ""},
        {documento("{}") + " \r\n\t", ""},
        {"\xEF\xBB\xBF" + documento("{}"), prefijo + "expected value at line 1 column 1"},
        {documento("{}") + " x", prefijo + "trailing characters at line 1 column " + std::to_string(documento("{}").size() + 2)},
        {R"({"version": 1, "nombre": "a", "nombre": "b"})", prefijo + "duplicate field `nombre` at line 1 column "},
        {documento("{}", R"(, "version": 2)"), prefijo + "duplicate field `version`"},
        {R"({"version": 1, "nombre": "n"})", prefijo + "missing field `tabla_base`"},
        {R"({"version": 1.5})", prefijo + "invalid type: floating point `1.5`, expected u32"},
        {R"({"version": -1})", prefijo + "invalid value: integer `-1`, expected u32"},
        {R"({"version": 4294967296})", prefijo + "invalid value: integer `4294967296`, expected u32"},
        {documento(R"({"ignorar_mayusculas": 1})"), prefijo + "invalid type: integer `1`, expected a boolean"},
        {documento(R"({"columnas_clave": [3]})"), prefijo + "invalid type: integer `3`, expected a string"},
        {"", prefijo + "EOF while parsing a value at line 1 column 0"},
    };
    for (const Caso& c : casos) {
        auto p = ProyectoVctr::desde_json(c.texto);
        if (c.error.empty()) {
            EXPECT_TRUE(p) << c.texto << "\n" << p.error();
        } else {
            ASSERT_FALSE(p) << c.texto;
            EXPECT_TRUE(p.error().starts_with(c.error)) << p.error();
        }
    }
}

TEST(DocumentoVctr, ValoresPorDefectoAlLeer) {
    auto p = ProyectoVctr::desde_json(documento("{}"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->opciones, OpcionesComparacion{});
    EXPECT_TRUE(p->opciones.ignorar_mayusculas && p->opciones.recortar_espacios && p->opciones.reportar_columnas_extras);
    EXPECT_EQ(p->opciones.tolerancia_numerica, 0.0);
    EXPECT_FALSE(p->ruta_base);
    // Any version opens and stays.
    auto siete = ProyectoVctr::desde_json(R"({"version": 7, "nombre": "n", "tabla_base": )" + std::string(kTabla) +
                                          R"(, "tabla_comparada": )" + std::string(kTabla) + R"(, "opciones": {}})");
    ASSERT_TRUE(siete);
    EXPECT_EQ(siete->version, 7u);
    EXPECT_TRUE(siete->a_json().starts_with("{\n  \"version\": 7,\n"));
    // The tables are taken as read: no normalisation.
    EXPECT_TRUE(siete->tabla_base.tipos_columnas.empty());
}

TEST(DocumentoVctr, ToleranciaSeEscribeEnSuFormaMasCorta) {
    struct Caso {
        double valor;
        std::string texto;
    };
    const Caso casos[] = {
        {0.001, "0.001"}, {1.0, "1.0"}, {1e-7, "1e-7"}, {0.0, "0.0"}, {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const Caso& c : casos) {
        ProyectoVctr p = ProyectoVctr::nuevo();
        p.opciones.tolerancia_numerica = c.valor;
        const std::string texto = p.a_json();
        EXPECT_NE(texto.find("\"tolerancia_numerica\": " + c.texto + ",\n"), std::string::npos) << texto;
        // What the program writes it reads back, a tolerance that is not finite included.
        auto leido = ProyectoVctr::desde_json(texto);
        ASSERT_TRUE(leido) << leido.error();
        EXPECT_EQ(std::isfinite(leido->opciones.tolerancia_numerica), std::isfinite(c.valor));
    }
}

TEST(DocumentoVctr, ErroresDeArchivo) {
    prueba::CarpetaPrueba carpeta;
    auto p = ProyectoVctr::cargar(carpeta / "no_existe.vctr");
    ASSERT_FALSE(p);
    EXPECT_TRUE(p.error().starts_with("Error al leer archivo .vctr: ")) << p.error();
    EXPECT_NE(p.error().find("No such file"), std::string::npos) << p.error();

    // A failed save leaves the previous file whole.
    const auto ruta = carpeta.escribir("previo.vctr", "previo");
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(carpeta.ruta().c_str(), 0500), 0);
        auto g = crear_tablas_ejemplo().guardar(ruta);
        ::chmod(carpeta.ruta().c_str(), 0700);
        ASSERT_FALSE(g);
        EXPECT_TRUE(g.error().starts_with("Error al guardar archivo .vctr: ")) << g.error();
        EXPECT_EQ(prueba::leer_archivo(ruta), "previo");
    }
    auto g = ProyectoVctr::nuevo().guardar(carpeta / "no" / "hay" / "carpeta.vctr");
    ASSERT_FALSE(g);
    EXPECT_TRUE(g.error().starts_with("Error al guardar archivo .vctr: ")) << g.error();
}

// Decisions made on a comparison survive saving and opening again: they are stored by row
// pair, and the comparison made on open finds them.
TEST(DocumentoVctr, DecisionesSobrevivenGuardarYAbrir) {
    ProyectoVctr p = crear_tablas_ejemplo();
    const auto r = comparar_tablas(p.tabla_base, p.tabla_comparada, p.opciones);
    std::vector<DecisionConciliacion> decisiones(r.filas.size(), DecisionConciliacion::UsarA);
    decisiones[0] = DecisionConciliacion::UsarB;   // 00142, pair (0, 0)
    decisiones[3] = DecisionConciliacion::Omitir;  // 00419, only in A
    decisiones[7] = DecisionConciliacion::UsarB;   // 00805, only in B
    anotar_decisiones(p, r, decisiones);
    EXPECT_EQ(p.decisiones_conciliacion.size(), 3u);

    prueba::CarpetaPrueba carpeta;
    const auto ruta = carpeta / "con_decisiones.vctr";
    ASSERT_TRUE(p.guardar(ruta));
    const std::string texto = prueba::leer_archivo(ruta);
    EXPECT_NE(texto.find(R"("decisiones_conciliacion": [
    {
      "fila_base": 0,
      "fila_comparada": 0,
      "decision": "UsarB"
    },)"),
              std::string::npos)
        << texto;
    EXPECT_NE(texto.find(R"("fila_base": null,
      "fila_comparada": 5,
      "decision": "UsarB")"),
              std::string::npos);

    auto abierto = ProyectoVctr::cargar(ruta);
    ASSERT_TRUE(abierto) << abierto.error();
    const auto r2 = comparar_tablas(abierto->tabla_base, abierto->tabla_comparada, abierto->opciones);
    EXPECT_EQ(restaurar_decisiones(*abierto, r2), decisiones);

    // The same through the save and open the window calls; the window's document keeps
    // no decisions of its own and is left as it was.
    const ProyectoVctr limpio = crear_tablas_ejemplo();
    const auto ruta2 = carpeta / "guardado_por_ventana.vctr";
    ASSERT_TRUE(guardar_comparacion(limpio, r, decisiones, ruta2));
    EXPECT_TRUE(limpio.decisiones_conciliacion.empty());
    auto abierta = abrir_comparacion(ruta2);
    ASSERT_TRUE(abierta) << abierta.error();
    EXPECT_EQ(abierta->resultado, r);
    EXPECT_EQ(abierta->decisiones, decisiones);
    EXPECT_FALSE(abrir_comparacion(carpeta / "no_existe.vctr"));

    // A reader that knows only the seven members skips the extra one (it is just another
    // unknown member), and a document without it restores every row to the default.
    ProyectoVctr sin = *abierto;
    sin.decisiones_conciliacion.clear();
    EXPECT_EQ(restaurar_decisiones(sin, r2), std::vector<DecisionConciliacion>(r2.filas.size()));
    EXPECT_EQ(sin.a_json().find("decisiones_conciliacion"), std::string::npos);

    // Rows of the list beyond its end count as UsarA and are not stored.
    anotar_decisiones(p, r, {DecisionConciliacion::Omitir});
    ASSERT_EQ(p.decisiones_conciliacion.size(), 1u);
    EXPECT_EQ(p.decisiones_conciliacion[0], (DecisionGuardada{0, 0, DecisionConciliacion::Omitir}));
}

namespace {

// Bytes a result holds: its records and the texts they own.
std::size_t bytes_resultado(const ResultadoComparacion& r) {
    auto texto = [](const std::string& t) { return sizeof t + t.capacity(); };
    auto valor = [](const std::optional<tabro::ValorCelda>& v) {
        return v && v->es_texto() ? v->como_texto().size() : std::size_t{0};
    };
    std::size_t n = sizeof r;
    for (const auto* lista : {&r.columnas_comparadas, &r.columnas_solo_base, &r.columnas_solo_comparada, &r.avisos})
        for (const std::string& t : *lista) n += texto(t);
    for (const FilaComparada& f : r.filas) {
        n += sizeof f + f.clave.capacity() + f.cambios.capacity() * sizeof(CambioCelda);
        for (const CambioCelda& c : f.cambios) n += valor(c.valor_base) + valor(c.valor_comparada);
    }
    return n;
}

}  // namespace

// A header of 1 MiB over 8000 rows that all change in its column: every change names the
// column, and the opened comparison still holds the header once, in memory in proportion
// to the file. (The header is blanks and then its name: trimmed, it matches Comparada B's.)
TEST(DocumentoVctr, EncabezadoLargoSobreMuchasFilasCambiadas) {
    constexpr std::size_t kFilas = 8000;
    constexpr std::size_t kLargo = std::size_t{1} << 20;
    std::string texto = R"({"version": 1, "nombre": "n", "tabla_base": {"nombre_archivo": "a", "encabezados": [")";
    texto.append(kLargo - 1, ' ');
    texto += R"(V"], "filas": [)";
    for (std::size_t i = 0; i < kFilas; ++i) texto += i ? ", []" : "[]";
    texto += R"(]}, "tabla_comparada": {"nombre_archivo": "b", "encabezados": ["V"], "filas": [)";
    for (std::size_t i = 0; i < kFilas; ++i) texto += i ? R"(, [{"Numero": 1}])" : R"([{"Numero": 1}])";
    texto += R"(]}, "opciones": {}})";
    prueba::CarpetaPrueba carpeta;
    auto abierta = abrir_comparacion(carpeta.escribir("encabezado_largo.vctr", texto));
    ASSERT_TRUE(abierta) << abierta.error();
    const ResultadoComparacion& r = abierta->resultado;
    EXPECT_EQ(r.modificadas, kFilas);
    EXPECT_EQ(r.celdas_modificadas, kFilas);
    ASSERT_EQ(r.filas.back().cambios.size(), 1u);
    EXPECT_EQ(r.nombre_columna(r.filas.back().cambios[0]).size(), kLargo);
    EXPECT_LE(bytes_resultado(r), 4 * texto.size());
}

// Keys out of proportion to the file are refused before they are built: one name listed
// thousands of times over rows without cells (each row's key would repeat its separator for
// every part). Thousands of key columns over such rows are refused sooner, as tables of
// empty cells out of proportion to their text. A name listed twice in a small document
// still opens, with its two identical parts.
TEST(DocumentoVctr, ClavesDesproporcionadasSeRechazan) {
    auto lista = [](std::size_t n, auto&& elemento) {
        std::string t;
        for (std::size_t i = 0; i < n; ++i) {
            if (i) t += ',';
            t += elemento(i);
        }
        return t;
    };
    auto doc = [&](std::size_t columnas, std::size_t claves, std::size_t filas, std::string_view fila) {
        const std::string encabezados = lista(columnas, [](std::size_t i) { return "\"c" + std::to_string(i) + "\""; });
        const std::string tabla = R"({"nombre_archivo": "t", "encabezados": [)" + encabezados + R"(], "filas": [)" +
                                  lista(filas, [&](std::size_t) { return std::string(fila); }) + "]}";
        return R"({"version": 1, "nombre": "n", "tabla_base": )" + tabla + R"(, "tabla_comparada": )" + tabla +
               R"(, "opciones": {"columnas_clave": [)" +
               lista(claves, [&](std::size_t i) { return "\"c" + std::to_string(i % columnas) + "\""; }) + "]}}";
    };
    struct Caso {
        const char* archivo;
        std::string texto;
        bool abre;
        std::string error = {};  // the start of it; the memory message when none
    };
    const Caso casos[] = {
        {"una_clave_repetida.vctr", doc(1, 6000, 6000, "[]"), false},
        {"muchas_claves.vctr", doc(3000, 3000, 3000, "[]"), false,
         "El archivo .vctr no tiene una estructura válida: la tabla de 3000 filas y 3000 columnas tendría 9000000 "
         "celdas, casi todas vacías: demasiadas para un documento de "},
        {"clave_dos_veces.vctr", doc(1, 2, 3, R"([{"Texto": "a"}])"), true},
    };
    prueba::CarpetaPrueba carpeta;
    for (const Caso& c : casos) {
        auto abierta = abrir_comparacion(carpeta.escribir(c.archivo, c.texto));
        ASSERT_EQ(abierta.has_value(), c.abre) << c.archivo;
        if (c.abre) {
            EXPECT_EQ(abierta->resultado.filas[0].clave, "a | a");
        } else if (c.error.empty()) {
            EXPECT_EQ(abierta.error(), "Memoria insuficiente para abrir la comparación '" + std::string(c.archivo) + "'.");
        } else {
            EXPECT_TRUE(abierta.error().starts_with(c.error)) << abierta.error();
        }
    }
}

TEST(DocumentoVctr, DecisionInvalidaRechazaElArchivo) {
    auto p = ProyectoVctr::desde_json(
        documento("{}", R"(, "decisiones_conciliacion": [{"fila_base": 0, "decision": "Otra"}])"));
    ASSERT_FALSE(p);
    EXPECT_NE(p.error().find("unknown variant `Otra`, expected one of `UsarA`, `UsarB`, `Omitir`"), std::string::npos)
        << p.error();
}

// Every truncated or damaged copy of a saved document either reads or is refused with the
// structure message; nothing partial comes back.
TEST(DocumentoVctr, CopiasTruncadasYDanadas) {
    ProyectoVctr p = crear_tablas_ejemplo();
    p.decisiones_conciliacion = {{0, 0, DecisionConciliacion::UsarB}};
    const std::string texto = p.a_json();
    auto probar = [](const std::string& copia) {
        auto r = ProyectoVctr::desde_json(copia);
        if (!r) {
            EXPECT_TRUE(r.error().starts_with("El archivo .vctr no tiene una estructura válida: ")) << r.error();
            EXPECT_NE(r.error().find(" at line "), std::string::npos) << r.error();
        }
    };
    const std::size_t paso = std::max<std::size_t>(1, texto.size() / 97);
    for (std::size_t n = 0; n < texto.size(); n += paso) probar(texto.substr(0, n));
    for (std::size_t pos = 0; pos + 4 < texto.size(); pos += paso) {
        std::string danado = texto;
        for (std::size_t k = 0; k < 4; ++k) danado[pos + k] = static_cast<char>(danado[pos + k] ^ 0x5A);
        probar(danado);
    }
}
