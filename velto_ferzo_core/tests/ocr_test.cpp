// OCR: splitting lines by each separator, the table rebuilt from text with its legibility
// and warnings, the demonstration, the engines with fake tesseract programs (lookup,
// argument vectors, time limit, failures, the choice between the psm 6 and psm 4 readings),
// the folder run, and a real tesseract reading an ImageMagick image of the demonstration
// text and a bordered table printed by Chromium.
#include "velto_ferzo_core/ocr.hpp"

#include "carpeta_temporal.hpp"
#include "ordenes_prueba.hpp"
#include "ver_tabla.hpp"

#include "tabro_core/texto.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <mutex>

namespace ferzo {
namespace {

// The warning every OCR result carries, as the user reads it.
constexpr std::string_view kAvisoFidelidadEsperado =
    "Aviso de fidelidad OCR: La precisión de los datos extraídos depende directamente de la resolución, "
    "iluminación, enfoque, inclinación y nitidez del archivo escaneado. Revisa folios, SKUs e importes antes de "
    "incorporarlos a reportes oficiales de Vudiv Velto S.A. de C.V.";

using prueba::Lineas;
using prueba::ver;
namespace fs = std::filesystem;

using Celdas = std::vector<std::string>;

TEST(LineasOcr, Separadores) {
    struct Caso {
        std::string linea;
        SeparadorOcr separador;
        Celdas celdas;
    };
    const Caso casos[] = {
        {"a\t b \t", SeparadorOcr::Tabulador, {"a", "b", ""}},
        {"1; 2;;3", SeparadorOcr::PuntoYComa, {"1", "2", "", "3"}},
        {" | a | b | ", SeparadorOcr::BarraVertical, {"a", "b"}},
        {"|a||b|", SeparadorOcr::BarraVertical, {"a", "", "b"}},
        {"  x  y ", SeparadorOcr::UnaSolaColumna, {"x  y"}},
        {"Total  1500.00", SeparadorOcr::EspaciosMultiples, {"Total", "1500.00"}},
        {"uno dos tres", SeparadorOcr::EspaciosMultiples, {"uno", "dos", "tres"}},
        {"a b c d e f g", SeparadorOcr::EspaciosMultiples, {"a b c d e f g"}},
        {"a b c d e f", SeparadorOcr::Automatico, {"a", "b", "c", "d", "e", "f"}},
        {"   ", SeparadorOcr::EspaciosMultiples, {""}},
        {"x\ty", SeparadorOcr::EspaciosMultiples, {"x", "y"}},
    };
    for (const Caso& c : casos) EXPECT_EQ(dividir_linea_ocr(c.linea, c.separador), c.celdas) << c.linea;

    const std::pair<std::string, Celdas> espacios[] = {
        {"a b  c   d", {"a b", "c", "d"}},
        {"  x  ", {"x"}},
        {"a\t\tb", {"a", "b"}},
        {"", {}},
        {"a\t b  c", {"a", " b", "c"}},
    };
    for (const auto& [linea, celdas] : espacios) EXPECT_EQ(dividir_por_espacios_multiples(linea), celdas) << linea;
}

TEST(TablaOcr, TextoATabla) {
    const std::string baja = "Legibilidad estimada baja (";
    const std::string baja_fin = "%). Revisa el texto reconocido antes de exportar.";
    const std::string una = "Solo se detectó una columna; prueba ajustar el separador o editar el texto OCR.";
    struct Caso {
        std::string nombre;
        std::string texto;
        OpcionesOcr opciones;
        Lineas tabla;
        float legibilidad;
        Celdas avisos;
    };
    OpcionesOcr def;
    OpcionesOcr con_vacias;
    con_vacias.ignorar_lineas_vacias = false;
    OpcionesOcr sin_encabezado;
    sin_encabezado.primera_fila_encabezados = false;
    OpcionesOcr una_columna;
    una_columna.separador = SeparadorOcr::UnaSolaColumna;
    const Caso casos[] = {
        {"punto y coma", "a;b;c\n1;2;3", def, {"a|b|c|", "N:1|N:2|N:3|"}, 100, {}},
        {"la mitad con tabulador basta", "a\tb\nc\td\ne\nf", def, {"a|b|", "T:c|T:d|", "T:e|V:|", "T:f|V:|"}, 100, {}},
        {"uno de tres con ; no basta", "a;b\nc d\ne f", def, {"a;b|Columna_2|", "T:c|T:d|", "T:e|T:f|"}, 100, {}},
        {"tabulador gana a ;", "a;x\tb\nc;y\td", def, {"a;x|b|", "T:c;y|T:d|"}, 100, {}},
        {"una sola linea es dato", "uno  dos", def, {"Columna_1|Columna_2|", "T:uno|T:dos|"}, 100, {}},
        {"encabezado vacio", "a;b;;d\n1;2;3;4", def, {"a|b|Columna_3|d|", "N:1|N:2|N:3|N:4|"}, 100, {}},
        {"linea vacia conservada", "a  b\n\n1  2", con_vacias, {"a|b|", "V:|V:|", "N:1|N:2|"}, 100, {}},
        {"CRLF y salto final", "a;b\r\n1;2\r\n", def, {"a|b|", "N:1|N:2|"}, 100, {}},
        {"sin texto", "", def, {"Texto_OCR|"}, 0, {"El motor OCR no detectó texto legible en el archivo."}},
        {"sin texto conservando vacias", "", con_vacias, {"Columna_1|", "V:|"}, 0, {baja + "0" + baja_fin, una}},
        {"una sola columna pedida", "hola mundo\nadios", una_columna, {"hola mundo|", "T:adios|"}, 100, {}},
        {"ilegible", "#*~\n~~", def, {"#*~|", "T:~~|"}, 0, {baja + "0" + baja_fin, una}},
        {"32.5 a par", "a#", sin_encabezado, {"Columna_1|", "T:a#|"}, 32.5F, {baja + "32" + baja_fin, una}},
        {"5.5 a par", "abc  #######", sin_encabezado, {"Columna_1|Columna_2|", "T:abc|T:#######|"}, 5.5F,
         {baja + "6" + baja_fin}},
        {"folios y montos", "00142  17766.00", sin_encabezado, {"Columna_1|Columna_2|", "T:00142|N:17766|"}, 100, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const TablaTextoOcr r = tabla_desde_texto_ocr(c.texto, "img.png", c.opciones);
        EXPECT_EQ(ver(r.tabla), c.tabla);
        EXPECT_FLOAT_EQ(r.legibilidad, c.legibilidad);
        EXPECT_EQ(r.avisos, c.avisos);
        EXPECT_EQ(r.tabla.nombre_archivo, "img.png");
    }
}

TEST(TablaOcr, Demostracion) {
    const ResultadoOcr r = ocr_demostracion(OpcionesOcr{});
    EXPECT_EQ(r.motor, "Demo Simulada (Vudiv Velto S.A. de C.V.)");
    EXPECT_EQ(r.tabla.nombre_archivo, "Remision_Escaneada_VudivVelto.png");
    EXPECT_EQ(ver(r.tabla), (Lineas{"SKU|Concepto|Almacen|Piezas|Importe|",
                                    "T:00142|T:Sensor Industrial Optico Velto|T:Matriz CDMX|N:12|N:17766|",
                                    "T:00208|T:Valvula Neumatica 3/4|T:Planta Bajio|N:30|N:18600|",
                                    "T:00315|T:Rodamiento Sellado SK-9|T:Cedis Norte|N:45|N:15525|",
                                    "T:00805|T:Escaner Codigo de Barras Velto|T:Matriz CDMX|N:4|N:9560|"}));
    EXPECT_EQ(r.legibilidad, 100.0F);
    EXPECT_TRUE(r.avisos.empty());
    EXPECT_EQ(r.paginas, 1U);
    EXPECT_EQ(r.aviso_fidelidad, kAvisoFidelidadEsperado);
    EXPECT_EQ(r.texto, kTextoDemoOcr);
    // Every value starts at its fixed column.
    const std::size_t columnas[] = {0, 7, 41, 56, 64};
    std::size_t inicio = 0;
    for (int linea = 0; linea < 5; ++linea) {
        const std::size_t fin = std::min(kTextoDemoOcr.find('\n', inicio), kTextoDemoOcr.size());
        const std::string_view l = kTextoDemoOcr.substr(inicio, fin - inicio);
        for (const std::size_t c : columnas) {
            EXPECT_NE(l[c], ' ') << l;
            if (c > 0) {
                EXPECT_EQ(l.substr(c - 2, 2), "  ") << l;
            }
        }
        inicio = fin + 1;
    }
}

TEST(TablaOcr, ExtensionesDeImagen) {
    for (const char* si : {"a.png", "B.JPG", "c.jpeg", "d.Bmp", "e.tif", "f.TIFF", "g.webp", "/x/y.z/h.png"})
        EXPECT_TRUE(es_extension_imagen(si)) << si;
    for (const char* no : {"a.gif", "png", ".png", "a.pdf", "a.png.txt", "a.\xFFpng", "a."})
        EXPECT_FALSE(es_extension_imagen(no)) << no;
}

// ---- engines --------------------------------------------------------------------------------

class MotoresOcr : public testing::Test {
protected:
    // An executable script `nombre` in the folder; its path.
    fs::path programa(std::string_view nombre, std::string_view cuerpo, fs::perms permisos = fs::perms::owner_all) {
        const auto ruta = carpeta_.escribir(nombre, "#!/bin/sh\n" + std::string(cuerpo) + "\n");
        fs::permissions(ruta, permisos);
        return ruta;
    }
    ::prueba::CarpetaPrueba carpeta_{"ferzo-ocr"};
    ::prueba::CarpetaPrueba vacia_{"ferzo-vacia"};
};

TEST_F(MotoresOcr, IdiomaDeTesseract) {
    const std::pair<std::string_view, std::string_view> casos[] = {
        {"en-US", "eng"}, {"EN", "eng"}, {" eN-gb", "eng"}, {"es-MX", "spa"}, {"fr-FR", "spa"}, {"", "spa"}, {"spa", "spa"},
    };
    for (const auto& [idioma, codigo] : casos) EXPECT_EQ(idioma_tesseract(idioma), codigo) << idioma;
}

TEST_F(MotoresOcr, BusquedaDeTesseract) {
    const fs::path propio = programa("tesseract", "exit 0");
    const fs::path otro = programa("otro", "exit 0");
    fs::create_directory(carpeta_ / "bin");
    const fs::path en_ruta = carpeta_ / "bin" / "tesseract";
    fs::copy_file(propio, en_ruta);
    fs::create_directory(carpeta_ / "rel");
    fs::copy_file(propio, carpeta_ / "rel" / "tesseract");
    fs::create_directory(carpeta_ / "sinx");
    const fs::path sin_permiso = programa("sinx/tesseract", "exit 0", fs::perms::owner_read);

    // The working folder holds a tesseract too: neither "", "." nor a relative entry reach it.
    const fs::path antes = fs::current_path();
    fs::current_path(carpeta_.ruta());
    struct Volver {
        fs::path a;
        ~Volver() { fs::current_path(a); }
    } volver{antes};
    const ::prueba::VariableEntorno path("PATH", ":.:rel:" + (carpeta_ / "bin").string());
    const std::pair<std::optional<std::string>, fs::path> casos[] = {
        {propio.string(), propio},
        {"  " + propio.string() + " ", propio},
        {std::nullopt, en_ruta},
        {"   ", en_ruta},
        {carpeta_.ruta().string(), en_ruta},
        {"tesseract", en_ruta},
        {"./tesseract", en_ruta},
        {otro.string(), en_ruta},
        {sin_permiso.string(), en_ruta},
    };
    for (const auto& [configurada, esperada] : casos) {
        EXPECT_EQ(buscar_tesseract(configurada), esperada) << configurada.value_or("(ninguna)");
    }
    const ::prueba::VariableEntorno solo_relativas("PATH", ":.:rel");
    EXPECT_EQ(buscar_tesseract(std::nullopt), std::nullopt);
    EXPECT_EQ(buscar_tesseract("tesseract"), std::nullopt);

    const EstadoMotoresOcr estado = idiomas_ocr_windows(propio.string());
    EXPECT_EQ(estado.mensaje, "No se pudo inicializar Windows.Media.Ocr en PowerShell.");
    EXPECT_FALSE(estado.windows_ocr_disponible);
    EXPECT_EQ(estado.ruta_tesseract, propio);
}

TEST_F(MotoresOcr, ArgumentosYRespuestasDeTesseract) {
    OpcionesOcr o;
    o.motor = MotorOcr::TesseractLocal;
    o.ruta_tesseract = programa("tesseract", "exit 0").string();
    o.idioma = "en-US";
    std::vector<velto::PeticionProceso> vistas;
    std::expected<velto::ResultadoProceso, std::string> respuesta = velto::ResultadoProceso{};
    const EjecutorProcesos falso = [&](const velto::PeticionProceso& p) {
        vistas.push_back(p);
        return respuesta;
    };
    respuesta->codigo = 0;
    respuesta->salida = "Linea 1\n\xFF\n";
    auto r = ejecutar_tesseract("-img.png", o, falso);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, "Linea 1\n\xEF\xBF\xBD\n");
    // One block first, then a column of text of variable sizes; each run alike otherwise.
    ASSERT_EQ(vistas.size(), 2U);
    for (const char* psm : {"6", "4"}) {
        const velto::PeticionProceso& vista = vistas[psm == std::string_view("6") ? 0 : 1];
        EXPECT_EQ(vista.programa, fs::path(o.ruta_tesseract));
        EXPECT_EQ(vista.argumentos,
                  (Celdas{"./-img.png", "stdout", "-l", "eng", "--psm", psm, "-c", "preserve_interword_spaces=1"}));
        EXPECT_EQ(vista.tiempo_limite, std::chrono::milliseconds(120000));
        EXPECT_FALSE(vista.entrada);
        EXPECT_EQ(vista.entorno, (Celdas{"OMP_THREAD_LIMIT=1"}));
    }

    struct Caso {
        std::string nombre;
        std::expected<velto::ResultadoProceso, std::string> respuesta;
        std::string mensaje;
    };
    velto::ResultadoProceso agotado;
    agotado.tiempo_agotado = true;
    agotado.errores = "parcial";
    velto::ResultadoProceso fallo;
    fallo.codigo = 1;
    fallo.errores = "  Error opening data file\n";
    velto::ResultadoProceso senal;
    senal.senal = 9;
    const Caso casos[] = {
        {"tiempo agotado", agotado, "Tesseract OCR falló: tiempo agotado."},
        {"salida 1", fallo, "Tesseract OCR falló: Error opening data file"},
        {"terminado por señal", senal, "Tesseract OCR falló: "},
        {"no arranca", std::unexpected(std::string("permiso denegado")), "No se pudo ejecutar Tesseract OCR: permiso denegado"},
    };
    for (const Caso& c : casos) {
        respuesta = c.respuesta;
        vistas.clear();
        const auto e = ejecutar_tesseract(carpeta_ / "a.png", o, falso);
        ASSERT_FALSE(e) << c.nombre;
        EXPECT_EQ(e.error(), c.mensaje) << c.nombre;
        // A failed first reading is the answer: no second run.
        EXPECT_EQ(vistas.size(), 1U) << c.nombre;
    }
}

// Which of the two readings of one image is kept: psm 4's only when it has markedly more
// letters and digits (1.25 times), and psm 6's whenever psm 4 fails.
TEST_F(MotoresOcr, LecturaPsm6OPsm4) {
    OpcionesOcr o;
    o.motor = MotorOcr::TesseractLocal;
    o.ruta_tesseract = programa("tesseract", "exit 0").string();
    std::string filas;
    for (int i = 1; i <= 30; ++i) filas += "Tornillo M" + std::to_string(i) + "   120   0,45\n";
    const std::string titulo = "Inventario de almacén\n";
    struct Caso {
        std::string nombre;
        std::string psm6;
        std::optional<std::string> psm4;  // none: the second run fails
        bool psm4_elegida;
    };
    const Caso casos[] = {
        {"psm 6 lee solo el titulo", titulo, titulo + "\n" + filas, true},
        {"psm 6 lee todo; psm 4 parte en bloques", titulo + filas, titulo + "\n\n" + filas, false},
        {"psm 4 lee algo mas, no basta", titulo + filas, titulo + filas + "Pagina 1\n", false},
        {"1.25 veces justas", "abcd 1234", "abcde  12345", true},
        {"poco menos de 1.25 veces", "abcd 1234", "abcde  1234", false},
        // The bars of table borders and spacing are no text read.
        {"bordes y espacios no cuentan", "a  1", "| | a | | 1 | |\n\n\n", false},
        {"letras con acento cuentan", "ñáéíóú", "abcdefg", false},
        {"psm 6 no lee nada", "\n", "algo", true},
        {"ninguna lee nada", "", " \n", false},
        {"psm 4 falla", "poco", std::nullopt, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Celdas psm_vistos;
        const EjecutorProcesos falso = [&](const velto::PeticionProceso& p) {
            const std::string psm = p.argumentos.at(5);
            psm_vistos.push_back(psm);
            velto::ResultadoProceso r;
            r.codigo = psm == "4" && !c.psm4 ? 1 : 0;
            r.salida = psm == "6" ? c.psm6 : c.psm4.value_or("");
            return std::expected<velto::ResultadoProceso, std::string>(r);
        };
        const auto r = ejecutar_tesseract(carpeta_ / "a.png", o, falso);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(*r, c.psm4_elegida ? *c.psm4 : c.psm6);
        EXPECT_EQ(psm_vistos, (Celdas{"6", "4"}));
    }
}

// Programs that sleep past the limit or fail, run by the platform's runner.
TEST_F(MotoresOcr, ProgramasFalsosReales) {
    OpcionesOcr o;
    o.motor = MotorOcr::TesseractLocal;
    const EjecutorProcesos limite_corto = [](velto::PeticionProceso p) {
        EXPECT_EQ(p.tiempo_limite, std::chrono::milliseconds(120000));
        p.tiempo_limite = std::chrono::milliseconds(300);
        return velto::ejecutar_proceso(p);
    };
    fs::create_directory(carpeta_ / "lento");
    o.ruta_tesseract = programa("lento/tesseract", "exec /bin/sleep 30").string();
    EXPECT_EQ(ejecutar_tesseract(carpeta_ / "a.png", o, limite_corto).error(), "Tesseract OCR falló: tiempo agotado.");
    fs::create_directory(carpeta_ / "malo");
    o.ruta_tesseract = programa("malo/tesseract", "echo 'no se pudo leer' >&2; exit 1").string();
    EXPECT_EQ(ejecutar_tesseract(carpeta_ / "a.png", o).error(), "Tesseract OCR falló: no se pudo leer");
    fs::create_directory(carpeta_ / "bueno");
    o.ruta_tesseract = programa("bueno/tesseract", "printf 'img=%s|%s|%s|%s|%s|%s|%s|%s' \"$@\"").string();
    EXPECT_EQ(ejecutar_tesseract("-raro.png", o).value(),
              "img=./-raro.png|stdout|-l|spa|--psm|6|-c|preserve_interword_spaces=1");
}

TEST_F(MotoresOcr, EleccionDeMotor) {
    const std::string w = "Error al invocar Windows OCR: no disponible en este sistema";
    const std::string bueno = programa("tesseract", "exit 0").string();
    const ::prueba::VariableEntorno path("PATH", vacia_.ruta().string());
    const EjecutorProcesos lee = [](const velto::PeticionProceso&) {
        velto::ResultadoProceso r;
        r.codigo = 0;
        r.salida = "texto leido";
        return std::expected<velto::ResultadoProceso, std::string>(r);
    };
    const EjecutorProcesos falla = [](const velto::PeticionProceso&) {
        velto::ResultadoProceso r;
        r.codigo = 1;
        r.errores = "roto";
        return std::expected<velto::ResultadoProceso, std::string>(r);
    };
    struct Caso {
        std::string nombre;
        MotorOcr motor;
        std::string ruta_tesseract;
        std::string archivo;
        const EjecutorProcesos* ejecutor;
        std::expected<std::string, std::string> esperado;  // engine label + "|" + text, or the message
    };
    const Caso casos[] = {
        {"Windows", MotorOcr::WindowsOcr, bueno, "a.png", &lee, std::unexpected(w)},
        {"Tesseract", MotorOcr::TesseractLocal, bueno, "a.png", &lee, "Tesseract OCR Local|texto leido"},
        {"Tesseract no encontrado", MotorOcr::TesseractLocal, "", "a.png", &lee,
         std::unexpected(std::string("No se encontró tesseract en el sistema ni en la ruta configurada."))},
        {"Tesseract con PDF", MotorOcr::TesseractLocal, "", "a.PDF", &lee,
         std::unexpected(std::string("Tesseract directo espera archivos de imagen (.png/.jpg/.tif); para PDFs "
                                     "escaneados instala pdftoppm y pdfinfo (poppler-utils)."))},
        {"Automatico sin tesseract", MotorOcr::Automatico, "", "a.png", &lee,
         std::unexpected(w + " Si deseas usar Tesseract como respaldo, instálalo localmente o indica la ruta a tesseract.")},
        {"Automatico con tesseract", MotorOcr::Automatico, bueno, "a.png", &lee, "Tesseract OCR Local|texto leido"},
        {"Automatico, ambos fallan", MotorOcr::Automatico, bueno, "a.png", &falla,
         std::unexpected("Windows OCR falló (" + w + "); Tesseract también falló (Tesseract OCR falló: roto).")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        OpcionesOcr o;
        o.motor = c.motor;
        o.ruta_tesseract = c.ruta_tesseract;
        const auto r = reconocer_archivo(carpeta_ / c.archivo, o, *c.ejecutor);
        if (c.esperado) {
            ASSERT_TRUE(r) << r.error();
            EXPECT_EQ(r->motor + "|" + r->texto, *c.esperado);
            EXPECT_EQ(r->paginas, 1U);
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), c.esperado.error());
        }
    }
}

// A scanned PDF: pdfinfo's pages and sizes, each page rendered by pdftoppm and read by
// tesseract from its input. The programs are found on the search path; the runner fakes them.
TEST_F(MotoresOcr, PdfEscaneadoPaginaAPagina) {
    fs::create_directory(carpeta_ / "bin");
    for (const char* p : {"bin/pdfinfo", "bin/pdftoppm", "bin/tesseract"}) programa(p, "exit 0");
    const ::prueba::VariableEntorno path("PATH", (carpeta_ / "bin").string());
    const fs::path pdf = carpeta_ / "-escaneo.pdf";
    ::prueba::escribir_archivo(pdf, "%PDF-1.4");
    const std::string tres_paginas =
        "Title:          Page    1 size: 99999 x 9 pts\nPages:           3\nPage    1 size:  500 x 700 pts\n"
        "Page    1 rot:   0\nPage    2 size:  612 x 792 pts (letter)\nPage    3 size:  612 x 792 pts\n"
        "Page    3 rot:   90\n";
    struct Caso {
        std::string nombre;
        std::uint64_t max_paginas;
        std::string informe;
        int falla;  // 0 none; 1 pdfinfo; 2 pdftoppm on page 2; 3 tesseract
        std::expected<std::string, std::string> esperado;
        Celdas anchos;
    };
    const Caso casos[] = {
        {"tres de tres", 10, tres_paginas, 0, "texto 1\ntexto 2\nfila 1\nfila 2\ntexto 3", {"1200", "1224", "1584"}},
        {"limite de dos", 2, tres_paginas, 0, "texto 1\ntexto 2\nfila 1\nfila 2", {"1200", "1224"}},
        {"cero cuenta como una", 0, tres_paginas, 0, "texto 1", {"1200"}},
        {"sin tamano", 10, "Pages: 1\n", 0, "texto 1", {"1200"}},
        {"sin paginas", 10, "Pages: 0\n", 0,
         std::unexpected(std::string("No se pudo leer el PDF escaneado: no tiene páginas.")), {}},
        {"pdfinfo falla", 10, tres_paginas, 1,
         std::unexpected(std::string("No se pudo leer el PDF escaneado: Syntax Error: cifrado")), {}},
        {"pdftoppm falla", 10, tres_paginas, 2,
         std::unexpected(std::string("No se pudo renderizar la página 2 del PDF escaneado: sin memoria")), {"1200", "1224"}},
        {"tesseract falla", 10, tres_paginas, 3, std::unexpected(std::string("Tesseract OCR falló: roto")), {"1200"}},
    };
    // Page 2's psm 6 reading is its heading alone, so psm 4's is kept; the other pages'
    // psm 4 readings differ (a wider space) without reading more, so psm 6's stay.
    const auto leido = [](const std::string& pagina, const std::string& psm) {
        if (pagina == "2") return psm == "6" ? std::string("texto 2\n") : std::string("texto 2\nfila 1\nfila 2\n");
        return psm == "6" ? "texto " + pagina + "\n" : "texto  " + pagina + "\n";
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::mutex m;
        Celdas anchos;
        Celdas lecturas;  // "page:psm" of each tesseract run, from the image it was given
        const EjecutorProcesos falso = [&](const velto::PeticionProceso& p) {
            std::lock_guard bloqueo(m);
            velto::ResultadoProceso r;
            r.codigo = 0;
            const std::string nombre = p.programa.filename().string();
            EXPECT_EQ(p.programa, carpeta_ / "bin" / nombre);
            if (nombre == "pdfinfo") {
                EXPECT_EQ(p.argumentos, (Celdas{"-f", "1", "-l", std::to_string(std::max<std::uint64_t>(c.max_paginas, 1)),
                                                pdf.string()}));
                EXPECT_EQ(p.entorno, (Celdas{"LC_ALL=C"}));
                r.salida = c.informe;
                if (c.falla == 1) {
                    r.codigo = 1;
                    r.errores = "Syntax Error: cifrado\n";
                }
            } else if (nombre == "pdftoppm") {
                const std::string pagina = p.argumentos.at(1);
                EXPECT_EQ(p.argumentos, (Celdas{"-f", pagina, "-l", pagina, "-png", "-scale-to-x", p.argumentos.at(6),
                                                "-scale-to-y", "-1", pdf.string()}));
                anchos.push_back(p.argumentos.at(6));
                r.salida = "PNG de la pagina " + pagina;
                if (c.falla == 2 && pagina == "2") {
                    r.codigo = 1;
                    r.errores = "sin memoria";
                }
            } else {
                const std::string psm = p.argumentos.at(5);
                EXPECT_EQ(p.argumentos, (Celdas{"stdin", "stdout", "-l", "spa", "--psm", psm, "-c",
                                                "preserve_interword_spaces=1"}));
                EXPECT_EQ(p.tiempo_limite, std::chrono::milliseconds(120000));
                const std::string entrada = p.entrada.value_or("");
                EXPECT_TRUE(entrada.starts_with("PNG de la pagina ")) << entrada;
                const std::string pagina = entrada.substr(std::min<std::size_t>(entrada.size(), 17));
                lecturas.push_back(pagina + ":" + psm);
                r.salida = leido(pagina, psm);
                if (c.falla == 3) {
                    r.codigo = 1;
                    r.errores = "roto";
                }
            }
            return std::expected<velto::ResultadoProceso, std::string>(r);
        };
        OpcionesOcr o;
        o.motor = MotorOcr::TesseractLocal;
        o.max_paginas_pdf = c.max_paginas;
        const auto r = reconocer_archivo(pdf, o, falso);
        // One render per page, and both readings of a page from that one image.
        EXPECT_EQ(anchos, c.anchos);
        // pdftoppm failing on page 2 leaves that page unread; a failed first reading, the second.
        Celdas esperadas;
        const std::size_t leidas = c.falla == 2 ? c.anchos.size() - 1 : c.anchos.size();
        for (std::size_t i = 1; i <= leidas; ++i)
            for (const char* psm : {":6", ":4"}) esperadas.push_back(std::to_string(i) + psm);
        if (c.falla == 3) esperadas = {"1:6"};
        EXPECT_EQ(lecturas, esperadas);
        if (!c.esperado) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), c.esperado.error());
            continue;
        }
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->motor, "Tesseract OCR Local");
        EXPECT_EQ(std::string(tabro::recortar(r->texto)), *c.esperado);
        EXPECT_EQ(r->paginas, c.anchos.size());
    }
}

TEST_F(MotoresOcr, ArchivoYCarpeta) {
    OpcionesOcr o;
    o.motor = MotorOcr::TesseractLocal;
    o.ruta_tesseract = programa("tesseract", "exit 0").string();
    // Answers by image, from any thread.
    const EjecutorProcesos falso = [](const velto::PeticionProceso& p) {
        velto::ResultadoProceso r;
        r.codigo = 0;
        if (p.argumentos[0].ends_with("B.jpg")) r.salida = "uno  dos\n\n3  4\n";
        if (p.argumentos[0].ends_with("c.bmp")) r.salida = "solo";
        if (p.argumentos[0].ends_with("a.png")) {
            r.codigo = 1;
            r.errores = "malo";
        }
        return std::expected<velto::ResultadoProceso, std::string>(r);
    };
    const fs::path fotos = carpeta_ / "fotos";
    fs::create_directory(fotos);
    for (const char* n : {"a.png", "B.jpg", "c.bmp", "notas.txt"}) ::prueba::escribir_archivo(fotos / n, "x");
    fs::create_directory(fotos / "sub.png");

    const auto uno = ejecutar_ocr_archivo(fotos / "B.jpg", o, falso);
    ASSERT_TRUE(uno) << uno.error();
    EXPECT_EQ(uno->tabla.nombre_archivo, "B.jpg");
    EXPECT_EQ(ver(uno->tabla), (Lineas{"uno|dos|", "N:3|N:4|"}));
    EXPECT_EQ(uno->motor, "Tesseract OCR Local");
    EXPECT_EQ(uno->aviso_fidelidad, kAvisoFidelidadEsperado);
    EXPECT_EQ(ejecutar_ocr_archivo(fotos / "falta.png", o, falso).error(),
              "El archivo '" + (fotos / "falta.png").string() + "' no existe.");

    const auto r = ejecutar_ocr_carpeta(fotos, o, falso);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->total, 3U);
    EXPECT_EQ(r->correctos, 2U);
    EXPECT_EQ(r->errores, (Celdas{"a.png: Tesseract OCR falló: malo"}));
    EXPECT_EQ(r->texto, "=== B.jpg ===\nuno  dos\n\n3  4\n\n=== c.bmp ===\nsolo");
    EXPECT_EQ(r->tabla.nombre_archivo, "OCR_Lote_Carpeta.xlsx");
    EXPECT_EQ(ver(r->tabla), (Lineas{"Archivo|Lineas|Estado|Texto_Extraido|",
                                     "T:B.jpg|N:2|T:OK (~100%)|T:uno  dos\n\n3  4|",
                                     "T:a.png|N:0|T:Error|T:Tesseract OCR falló: malo|",
                                     "T:c.bmp|N:1|T:OK (~100%)|T:solo|"}));
    EXPECT_EQ(r->tabla.tipos_columnas, (std::vector<tabro::TipoColumna>{tabro::TipoColumna::Texto, tabro::TipoColumna::Numero,
                                                                        tabro::TipoColumna::Texto, tabro::TipoColumna::Texto}));

    EXPECT_EQ(ejecutar_ocr_carpeta(fotos / "a.png", o, falso).error(), "'" + (fotos / "a.png").string() + "' no es una carpeta válida.");
    EXPECT_EQ(ejecutar_ocr_carpeta(vacia_.ruta(), o, falso).error(),
              "No se encontraron imágenes compatibles (.png, .jpg, .bmp, .tif, .webp) en '" + vacia_.ruta().string() + "'.");
}

// The real engine reading an image of the demonstration text.
TEST_F(MotoresOcr, TesseractDeVerdad) {
    const fs::path fuente = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (!::prueba::hay_programa("tesseract")) GTEST_SKIP() << "sin tesseract";
    if (!::prueba::hay_programa("/usr/bin/convert") || !fs::exists(fuente)) GTEST_SKIP() << "sin ImageMagick o fuente";
    const fs::path imagen = carpeta_ / "demo.png";
    const auto s = ::prueba::ejecutar({"/usr/bin/convert", "-font", fuente.string(), "-pointsize", "24", "-background",
                                       "white", "-fill", "black", "label:" + std::string(kTextoDemoOcr),
                                       imagen.string()});
    ASSERT_EQ(s.codigo, 0) << s.texto;
    OpcionesOcr o;
    const auto r = ejecutar_ocr_archivo(imagen, o);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->motor, "Tesseract OCR Local");
    for (const char* palabra : {"Concepto", "Sensor", "Industrial", "Valvula", "Rodamiento", "Escaner", "17766.00"})
        EXPECT_NE(r->texto.find(palabra), std::string::npos) << palabra << " en:\n" << r->texto;

    // The same image as the one page of a scanned PDF (pdflatex places it; ImageMagick's
    // policy here writes no PDF): rendered by pdftoppm, read by tesseract, columns kept.
    if (::prueba::hay_programa("pdflatex") && ::prueba::hay_programa("pdftoppm") && ::prueba::hay_programa("pdfinfo")) {
        carpeta_.escribir("escaneo.tex", "\\documentclass{article}\\usepackage{graphicx}\\pagestyle{empty}"
                                         "\\begin{document}\\noindent\\includegraphics[width=\\textwidth]{demo.png}"
                                         "\\end{document}\n");
        ::prueba::OpcionesOrden en_carpeta;
        en_carpeta.carpeta = carpeta_.ruta();
        const auto latex =
            ::prueba::ejecutar({"pdflatex", "-interaction=batchmode", "-halt-on-error", "escaneo.tex"}, en_carpeta);
        ASSERT_EQ(latex.codigo, 0) << latex.texto;
        const auto pdf = ejecutar_ocr_archivo(carpeta_ / "escaneo.pdf", o);
        ASSERT_TRUE(pdf) << pdf.error();
        EXPECT_EQ(pdf->motor, "Tesseract OCR Local");
        EXPECT_EQ(pdf->paginas, 1U);
        for (const char* palabra : {"Concepto", "Sensor", "Valvula", "Escaner", "17766.00"})
            EXPECT_NE(pdf->texto.find(palabra), std::string::npos) << palabra << " en:\n" << pdf->texto;
        EXPECT_GE(pdf->tabla.columnas(), 4U) << pdf->texto;
    }

    const ::prueba::VariableEntorno path("PATH", vacia_.ruta().string());
    o.motor = MotorOcr::TesseractLocal;
    EXPECT_EQ(ejecutar_ocr_archivo(imagen, o).error(), "No se encontró tesseract en el sistema ni en la ruta configurada.");
}

// A bordered table printed by Chromium, whose page psm 6 reads as its heading alone: every
// row comes back with its cells, from the real tesseract and pdftoppm.
TEST_F(MotoresOcr, TablaImpresaPorChromium) {
    for (const char* p : {"/usr/bin/chromium", "tesseract", "pdftoppm", "pdfinfo"})
        if (!::prueba::hay_programa(p)) GTEST_SKIP() << "sin " << p;
    const std::array<std::array<std::string_view, 3>, 30> filas = {{
        {"Tornillo M4", "120", "0,45"},          {"Tuerca hexagonal", "85", "0,30"},
        {"Arandela plana", "240", "0,12"},       {"Clavo de acero", "500", "0,05"},
        {"Bisagra doble", "36", "12,80"},        {"Candado grande", "14", "95,00"},
        {"Cable eléctrico", "60", "18,25"},      {"Cinta aislante", "75", "9,90"},
        {"Martillo", "22", "145,50"},            {"Destornillador", "48", "38,70"},
        {"Llave inglesa", "19", "210,00"},       {"Taladro", "7", "1250,00"},
        {"Broca de madera", "130", "15,40"},     {"Lija fina", "310", "3,60"},
        {"Pintura blanca", "26", "320,00"},      {"Brocha ancha", "54", "27,35"},
        {"Rodillo", "33", "64,80"},              {"Escalera", "5", "890,00"},
        {"Guantes de trabajo", "92", "41,20"},   {"Casco", "17", "185,00"},
        {"Gafas de protección", "44", "56,90"},  {"Manguera", "11", "230,40"},
        {"Pegamento", "67", "22,15"},            {"Silicona", "81", "35,60"},
        {"Tubo de cobre", "29", "118,75"},       {"Codo de plástico", "150", "8,45"},
        {"Válvula", "38", "76,30"},              {"Grifo", "12", "410,00"},
        {"Regadera", "9", "275,50"},             {"Enchufe", "210", "14,95"},
    }};
    // 16px with wide cell padding: tesseract reads every cell, and no border as a '|'.
    std::string html = "<!DOCTYPE html><html lang=\"es\"><head><meta charset=\"utf-8\"><style>"
                       "body { font-family: sans-serif; font-size: 16px; }"
                       "table { border-collapse: collapse; border: 1px solid; }"
                       "th, td { border: 1px solid; padding: 4px 16px; }"
                       "</style></head><body><h1>Inventario de almacén</h1><table>"
                       "<tr><th>Artículo</th><th>Cantidad</th><th>Precio</th></tr>";
    // The heading is the first line, so the table builder takes its words as headers and
    // the column titles as the first row.
    Lineas esperada{"Inventario|de|almacén|", "T:Artículo|T:Cantidad|T:Precio|"};
    for (const auto& [articulo, cantidad, precio] : filas) {
        html += "<tr><td>" + std::string(articulo) + "</td><td>" + std::string(cantidad) + "</td><td>" +
                std::string(precio) + "</td></tr>";
        esperada.push_back("T:" + std::string(articulo) + "|N:" + std::string(cantidad) + "|T:" + std::string(precio) +
                           "|");
    }
    html += "</table></body></html>\n";
    const fs::path pagina = carpeta_.escribir("inventario.html", html);
    const fs::path pdf = carpeta_ / "inventario.pdf";
    const auto s = ::prueba::ejecutar({"/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu",
                                       "--user-data-dir=" + (carpeta_ / "perfil").string(), "--no-pdf-header-footer",
                                       "--print-to-pdf=" + pdf.string(), "file://" + pagina.string()});
    ASSERT_EQ(s.codigo, 0) << s.texto;
    ASSERT_TRUE(fs::exists(pdf)) << s.texto;

    OpcionesOcr o;
    o.motor = MotorOcr::TesseractLocal;
    o.idioma = "es-MX";
    const auto r = ejecutar_ocr_archivo(pdf, o);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->paginas, 1U);
    EXPECT_EQ(ver(r->tabla), esperada) << r->texto;
    EXPECT_EQ(r->legibilidad, 100.0F);
}

}  // namespace
}  // namespace ferzo
