// The universal converter and ZIP archives: archives made by Python's zipfile and by zip -e,
// the extension rule, names, the project document, and the source column with its formulas.
#include "velto_ferzo_core/conversor.hpp"
#include "velto_ferzo_core/pdf_extractor.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/proyecto.hpp"

#include "comun.hpp"

#include "carpeta_temporal.hpp"
#include "ordenes_prueba.hpp"
#include "pdf_prueba.hpp"
#include "ver_tabla.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace ferzo {
namespace {

using prueba::Lineas;
using prueba::ver;

std::filesystem::path fixture_tabro(std::string_view nombre) {
    return std::filesystem::path(VELTO_SOURCE_DIR) / "tabro_core" / "tests" / "data" / nombre;
}

// Writes the archive `zip` with zipfile: each further argument is "name=path|text" plus ":s"
// for a stored member (deflated otherwise).
constexpr std::string_view kGuionZip = R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for a in sys.argv[2:]:
        nombre, _, resto = a.partition('=')
        metodo = zipfile.ZIP_DEFLATED
        if resto.endswith(':s'):
            resto, metodo = resto[:-2], zipfile.ZIP_STORED
        if resto.startswith('@'):
            z.write(resto[1:], nombre, compress_type=metodo)
        else:
            z.writestr(nombre, resto, compress_type=metodo)
)";

class Conversor : public testing::Test {
protected:
    std::filesystem::path zip(std::string_view nombre, std::vector<std::string> miembros) {
        const auto ruta = carpeta_ / nombre;
        miembros.insert(miembros.begin(), ruta.string());
        const auto r = ::prueba::python(carpeta_, kGuionZip, miembros);
        EXPECT_EQ(r.codigo, 0) << r.texto;
        return ruta;
    }
    ::prueba::CarpetaPrueba carpeta_{"ferzo-zip"};
    OpcionesPdf pdf_;
};

TEST_F(Conversor, ArchivosZip) {
    struct Caso {
        std::string nombre;
        std::vector<std::string> miembros;
        std::string tabla;
        Lineas lineas;
        std::string aviso;  // the members left out, with their reasons
    };
    const Caso casos[] = {
        {"dos.zip", {"a.csv=id,v\n1,x\n:s", "carpeta/", "carpeta/b.csv=ID;v\n2;y\n3;z\n"}, "ZIP consolidado",
         {"Archivo_ZIP|id|v|", "T:a.csv|N:1|T:x|", "T:carpeta/b.csv|N:2|T:y|", "T:carpeta/b.csv|N:3|T:z|"}, ""},
        {"malo.zip", {"roto.json={\"a\": ", "b.csv=c\n1\n"}, "b.csv", {"Archivo_ZIP|c|", "T:b.csv|N:1|"},
         "Se omitió 1 miembro del ZIP: 'roto.json' no se pudo leer (JSON inválido en 'roto.json': EOF while parsing a "
         "value at line 1 column 6)."},
        {"varios.zip",
         {"t.tsv=a\tb\n1\t2\n", "x.txt=a\n9\n", "d.XML=<r><a>3</a><a>4</a></r>", "l.ndjson={\"b\": 5}", "i.png=PNG",
          "dentro.zip=PK"},
         "ZIP consolidado",
         {"Archivo_ZIP|a|b|", "T:t.tsv|N:1|N:2|", "T:d.XML|N:3|V:|", "T:d.XML|N:4|V:|", "T:l.ndjson|V:|N:5|"},
         "Se omitieron 3 miembros del ZIP: 'x.txt', 'i.png' y 'dentro.zip' son de tipos que no se leen dentro de un "
         "ZIP."},
        // Every kind of the suite's table: inside an archive only some are read, by their own reader.
        {"tipos.zip",
         {"a.CSV=a\n1\n", "b.TSV=a\n2\n", "c.txt=a\n3\n", "d.xlsx=a\n", "e.xlsm=a\n", "f.XLSB=a\n", "g.xls=a\n",
          "h.ods=a\n", "i.Json=[{\"a\": 4}]", "j.jsonl={\"a\": 5}", "k.vtbr={", "l.pdf=a\n", "m.zip=a\n", "n.vdsh=a\n"},
         "ZIP consolidado",
         {"Archivo_ZIP|a|", "T:a.CSV|N:1|", "T:b.TSV|N:2|", "T:i.Json|N:4|", "T:j.jsonl|N:5|"},
         "Se omitieron 10 miembros del ZIP: 'd.xlsx' no se pudo leer (Error al procesar archivo Excel: el archivo no es "
         "un libro xlsx, xlsm, xlsb, xls ni ods); 'k.vtbr' no se pudo leer (Error al procesar JSON: EOF while parsing an "
         "object at line 1 column 1); 'l.pdf' no se pudo leer (El archivo no parece contener flujos PDF válidos (o está "
         "vacío)); 'c.txt', 'e.xlsm', 'f.XLSB', 'g.xls', 'h.ods', 'm.zip' y 'n.vdsh' son de tipos que no se leen dentro "
         "de un ZIP."},
        {"pdf.zip",
         {"escaneo.pdf=%PDF-1.4\n<< /Subtype /Image >>\nstream\nBT (x) Tj ET\nendstream\n",
          "texto.pdf=%PDF-1.4\nstream\nBT 0 9 Td (a) Tj 50 0 Td (b) Tj 0 -20 TD (1) Tj 50 0 Td (2) Tj ET\nendstream\n"},
         "texto.pdf", {"Archivo_ZIP|a|b|", "T:texto.pdf|N:1|N:2|"},
         "Se omitió 1 miembro del ZIP: 'escaneo.pdf' no se pudo leer (No se encontraron fragmentos de texto extraíbles en "
         "el PDF (puede ser un PDF escaneado como imagen o cifrado))."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto t = convertir_archivo_a_tabla(zip(c.nombre, c.miembros), pdf_);
        ASSERT_TRUE(t) << t.error();
        EXPECT_EQ(t->tabla.nombre_archivo, c.tabla);
        EXPECT_EQ(ver(t->tabla), c.lineas);
        EXPECT_EQ(t->tabla.tipos_columnas.front(), TipoColumna::Texto);
        EXPECT_EQ(t->aviso, c.aviso);
    }
    // A workbook member, made by openpyxl or by LibreOffice, reads as the same file on disk does.
    for (const char* libro : {"openpyxl.xlsx", "libreoffice.xlsx"}) {
        SCOPED_TRACE(libro);
        const std::string miembro = "@" + (fixture_tabro("libros") / libro).string();
        auto en_zip = leer_zip_a_tabla(zip(std::string("z_") + libro + ".zip", {"hojas/libro.xlsx=" + miembro}), pdf_);
        ASSERT_TRUE(en_zip) << en_zip.error();
        EXPECT_EQ(en_zip->aviso, "");
        auto en_disco = leer_tabla_archivo(fixture_tabro("libros") / libro);
        ASSERT_TRUE(en_disco);
        insertar_columna_origen(*en_disco, "Archivo_ZIP", "hojas/libro.xlsx");
        en_disco->nombre_archivo = "hojas/libro.xlsx";
        EXPECT_EQ(en_zip->tabla, *en_disco);
    }
}

TEST_F(Conversor, MensajesDeZip) {
    const auto solo_imagenes = zip("img.zip", {"a.png=x", "b/c.jpg=y"});
    EXPECT_EQ(convertir_archivo_a_tabla(solo_imagenes, pdf_).error(),
              "El ZIP no contenía archivos compatibles (CSV, TSV, JSON, JSONL, XML, PDF u .vtbr).");
    const auto danado = carpeta_.escribir("danado.zip", "esto no es un zip");
    EXPECT_EQ(convertir_archivo_a_tabla(danado, pdf_).error(),
              "Archivo ZIP inválido '" + danado.string() + "': Not a zip archive");
    const auto falta = carpeta_ / "falta.zip";
    EXPECT_EQ(convertir_archivo_a_tabla(falta, pdf_).error(),
              "No se pudo abrir el ZIP '" + falta.string() + "': No existe el archivo o la carpeta (No such file or directory, os error 2)");
    // A member that inflates past what is read of one is named, not skipped as one that
    // does not read.
    const auto enorme = carpeta_ / "enorme.zip";
    const auto r = ::prueba::python(carpeta_, R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    z.writestr('a.csv', 'a\n1\n')
    with z.open('grande.csv', 'w', force_zip64=True) as f:
        f.write(b'a\n')
        bloque = b'\n' * (1 << 24)
        for _ in range(64):
            f.write(bloque)
)", {enorme.string()});
    ASSERT_EQ(r.codigo, 0) << r.texto;
    EXPECT_EQ(leer_zip_a_tabla(enorme, pdf_).error(),
              "No se puede convertir el ZIP '" + enorme.string() +
                  "': 'grande.csv' se descomprime en 1025 MB, más de los 1024 MB que se leen de un miembro.");
}

// Where member `nombre`'s local header, its data and its directory entry start.
struct PosicionesMiembro {
    std::size_t local = 0, datos = 0, central = 0;
};
PosicionesMiembro posiciones(const std::string& b, std::string_view nombre) {
    const auto u16 = [&](std::size_t i) {
        return static_cast<std::size_t>(static_cast<unsigned char>(b[i])) |
               static_cast<std::size_t>(static_cast<unsigned char>(b[i + 1])) << 8;
    };
    PosicionesMiembro p;
    for (std::size_t en = b.find("PK\x03\x04"); en != std::string::npos; en = b.find("PK\x03\x04", en + 4)) {
        if (std::string_view(b).substr(en + 30, u16(en + 26)) != nombre) continue;
        p.local = en;
        p.datos = en + 30 + u16(en + 26) + u16(en + 28);
    }
    for (std::size_t en = b.find("PK\x01\x02"); en != std::string::npos; en = b.find("PK\x01\x02", en + 4)) {
        if (std::string_view(b).substr(en + 46, u16(en + 28)) == nombre) p.central = en;
    }
    EXPECT_NE(p.central, 0U) << nombre;
    return p;
}

// Every member that gives no table is left out of the archive's table, which is the one its
// good members make, and named with its reason: a reader that fails, a delimited member whose
// own table would not fit, a broken stream, a compression method the reader lacks, the kinds
// not read inside an archive (another archive among them); folders are not members of data.
// With no good member the message names them all; one member too large alone says so. Read
// whole and in windows of a few bytes alike.
TEST_F(Conversor, MiembrosQueNoDanTablaSeNombran) {
    std::string filas = "a,b\n";
    for (int i = 0; i < 200000; ++i) filas += "1,2\n";  // 800 KB: a table of 5.6 MB with the member's column
    const std::string grande = "grande.csv=@" + carpeta_.escribir("grande.csv", filas).string();
    const std::string dentro = "dentro.zip=@" + zip("dentro.zip", {"a.csv=a\n1\n"}).string();
    const std::vector<std::string> malos = {
        grande,
        "roto.json={\"a\": ",
        "roto.xml=<r><a>1</a>",
        "libro.xlsx=PK",
        "sin_tabla.vtbr=@" + fixture_tabro("proyecto_solo_version.vtbr").string(),
        "danado.csv=a\n1\n:s",
        "comprimido.csv=a\n2\n:s",
        "carpeta/",
        dentro,
        "carpeta/notas.txt=a\n1\n",
        "foto.png=PNG",
    };
    // A stored member's content changed after its checksum was taken, and one whose method
    // (97, WavPack) no reader here has, in its header and its directory entry.
    const auto danar = [&](const std::filesystem::path& z) {
        std::string b = tabro::leer_archivo(z).value();
        b[posiciones(b, "danado.csv").datos + 2] = '9';
        const PosicionesMiembro comprimido = posiciones(b, "comprimido.csv");
        b[comprimido.local + 8] = b[comprimido.central + 10] = '\x61';
        ASSERT_TRUE(tabro::escribir_archivo_atomico(z, b));
    };
    std::vector<std::string> con_bueno = malos;
    con_bueno.insert(con_bueno.begin() + 1, "bueno.csv=id,v\n1,x\n");
    const auto mezclado = zip("mezclado.zip", con_bueno);
    danar(mezclado);
    const auto sin_bueno = zip("sin_bueno.zip", malos);
    danar(sin_bueno);
    const auto solo_grande = zip("solo_grande.zip", {grande});

    const std::string omitidos =
        "'grande.csv' es demasiado grande (la tabla de 200000 filas y 3 columnas necesitaría unos 6 MB de memoria y "
        "solo hay 3 MB disponibles); 'roto.json' no se pudo leer (JSON inválido en 'roto.json': EOF while parsing a "
        "value at line 1 column 6); 'roto.xml' no se pudo leer (El documento XML no contiene un nodo raíz válido); "
        "'libro.xlsx' no se pudo leer (Error al procesar archivo Excel: el archivo no es un libro xlsx, xlsm, xlsb, "
        "xls ni ods); 'sin_tabla.vtbr' no se pudo leer (El proyecto 'sin_tabla.vtbr' no contiene tabla); 'danado.csv' "
        "no se pudo leer (su contenido está dañado: CRC error); 'comprimido.csv' no se pudo leer (su método de "
        "compresión no se admite); 'dentro.zip', 'carpeta/notas.txt' y 'foto.png' son de tipos que no se leen dentro "
        "de un ZIP";
    constexpr std::uint64_t kMemoria = std::uint64_t{3} << 20;
    for (const std::size_t ventana : {tabro::kBytesVentana, std::size_t{64}}) {
        SCOPED_TRACE(ventana);
        const auto t = detalle::leer_zip_a_tabla(mezclado, pdf_, kMemoria, ventana);
        ASSERT_TRUE(t) << t.error();
        EXPECT_EQ(t->tabla.nombre_archivo, "bueno.csv");
        EXPECT_EQ(ver(t->tabla), (Lineas{"Archivo_ZIP|id|v|", "T:bueno.csv|N:1|T:x|"}));
        EXPECT_EQ(t->aviso, "Se omitieron 10 miembros del ZIP: " + omitidos + ".");

        const auto ninguno = detalle::leer_zip_a_tabla(sin_bueno, pdf_, kMemoria, ventana);
        ASSERT_FALSE(ninguno);
        EXPECT_EQ(ninguno.error(), "No se puede convertir el ZIP '" + sin_bueno.string() + "': " + omitidos + ".");

        const auto solo = detalle::leer_zip_a_tabla(solo_grande, pdf_, kMemoria, ventana);
        ASSERT_FALSE(solo);
        EXPECT_EQ(solo.error(), "No se puede convertir el ZIP '" + solo_grande.string() +
                                    "': 'grande.csv' es demasiado grande (la tabla de 200000 filas y 3 columnas "
                                    "necesitaría unos 6 MB de memoria y solo hay 3 MB disponibles).");
        // With room for it, the same member is read.
        const auto holgado = detalle::leer_zip_a_tabla(solo_grande, pdf_, std::uint64_t{64} << 20, ventana);
        ASSERT_TRUE(holgado) << holgado.error();
        EXPECT_EQ(holgado->tabla.filas.size(), 200000U);
        EXPECT_EQ(holgado->aviso, "");
    }
}

// The pages a PDF leaves out are named by the converter, for a file and for an archive's
// member, after the member's name.
TEST_F(Conversor, PaginasQueUnPdfOmiteSeNombran) {
    const std::string kAviso = "Texto no legible en 1 de 2 páginas: use OCR para ellas (página 2).";
    const auto pdf = carpeta_.escribir("catalogo.pdf", prueba_pdf::pagina_legible_y_otra_imagen());
    const auto t = convertir_archivo_a_tabla(pdf, pdf_);
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(ver(t->tabla), (Lineas{"Columna 1|Columna 2|", "T:Producto|T:Precio|"}));
    EXPECT_EQ(t->aviso, kAviso);
    const auto en_zip =
        convertir_archivo_a_tabla(zip("catalogo.zip", {"docs/catalogo.pdf=@" + pdf.string(), "x.json=["}), pdf_);
    ASSERT_TRUE(en_zip) << en_zip.error();
    EXPECT_EQ(ver(en_zip->tabla),
              (Lineas{"Archivo_ZIP|Columna 1|Columna 2|", "T:docs/catalogo.pdf|T:Producto|T:Precio|"}));
    EXPECT_EQ(en_zip->aviso, "Se omitió 1 miembro del ZIP: 'x.json' no se pudo leer (JSON inválido en 'x.json': EOF "
                             "while parsing a list at line 1 column 1). 'docs/catalogo.pdf': " + kAviso);
}

// The size member `indice` declares, in the directory and in its own header, set to `tamano`.
void declarar_tamano(const std::filesystem::path& zip, int indice, std::uint32_t tamano) {
    std::string b = tabro::leer_archivo(zip).value();
    std::size_t central = b.find("PK\x01\x02");
    for (int i = 0; i < indice; ++i) central = b.find("PK\x01\x02", central + 4);
    ASSERT_NE(central, std::string::npos);
    const auto poner = [&](std::size_t en, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) b[en + static_cast<std::size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    std::uint32_t local = 0;
    for (int k = 3; k >= 0; --k) local = (local << 8) | static_cast<unsigned char>(b[central + 42 + static_cast<std::size_t>(k)]);
    poner(central + 24, tamano);
    poner(local + 22, tamano);
    ASSERT_TRUE(tabro::escribir_archivo_atomico(zip, b));
}

// What the members inflate to together is held to the memory there is: first by the sizes
// they declare, then by the bytes as they come (a member past its declared size is not read
// on); a member past it is named. The table the
// members will make is foreseen from the ones read so far, and an appended table is
// counted with the columns it really has.
TEST_F(Conversor, MemoriaDeLosMiembros) {
    // A member's content, written to a file of its own (longer than a command's argument).
    int escritos = 0;
    const auto filas = [&](std::string_view encabezado, std::string_view fila, int n) {
        std::string s = std::string(encabezado) + "\n";
        for (int i = 0; i < n; ++i) s += std::string(fila) + "\n";
        return "@" + carpeta_.escribir("contenido_" + std::to_string(++escritos) + ".csv", s).string();
    };
    const std::string cuarto = filas("v", "1234567", 50000);  // 400 KB
    std::vector<std::string> cincuenta;
    for (int i = 0; i < 50; ++i) cincuenta.push_back("m" + std::to_string(i) + ".csv=" + filas("a,b", "1,2", 5000));
    const auto declarados = zip("declarados.zip", {"a.csv=" + cuarto, "b.csv=" + cuarto, "c.csv=" + cuarto});
    const auto miente = zip("miente.zip", {"a.csv=" + filas("v", "1234567", 200000)});
    declarar_tamano(miente, 0, 10);
    const auto enorme = zip("enorme.zip", {"a.csv=v\n1\n"});
    declarar_tamano(enorme, 0, 0x7FFFFFFF);
    const auto sin_zip64 = zip("sin_zip64.zip", {"a.csv=v\n1\n"});
    declarar_tamano(sin_zip64, 0, 0xFFFFFFFF);
    const auto muchos = zip("muchos.zip", cincuenta);
    // Each member's table fits; appended, the first one's rows are padded to the second's
    // columns.
    const auto anexados = zip("anexados.zip", {"largas.csv=" + filas("a,b", std::string(1000, 'x') + ",y", 10),
                                               "cortas.csv=" + filas("c,d", "1,2", 30000)});
    const std::string no_cabe = "No se puede convertir el ZIP '";
    struct Caso {
        std::filesystem::path zip;
        std::uint64_t memoria;
        std::string mensaje;  // the whole text, or its start ending in "..."
        std::size_t filas;    // with 64 MiB, when it then converts
    };
    const Caso casos[] = {
        {declarados, 1 << 20,
         no_cabe + declarados.string() +
             "': al descomprimir 'c.csv' sus miembros pasan de 1 MB, la memoria disponible para la tabla.",
         150000},
        {miente, std::uint64_t{64} << 20,
         no_cabe + miente.string() + "': 'a.csv' se descomprime en más de los 10 bytes que declara.", 0},
        {enorme, std::uint64_t{1} << 40,
         no_cabe + enorme.string() + "': 'a.csv' se descomprime en 2048 MB, más de los 1024 MB que se leen de un miembro.",
         0},
        {sin_zip64, std::uint64_t{1} << 40,
         "Archivo ZIP inválido '" + sin_zip64.string() +
             "': su directorio declara tamaños o posiciones que el archivo no tiene (No such file)",
         0},
        {muchos, 2 << 20, no_cabe + muchos.string() + "': sus miembros darían una tabla de unos ...", 250000},
        {anexados, 1 << 20,
         "No se puede construir la tabla: la tabla de 30010 filas y 5 columnas necesitaría unos 2 MB de memoria y solo "
         "hay 1 MB disponibles.",
         30010},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.zip.filename().string());
        const auto r = detalle::leer_zip_a_tabla(c.zip, pdf_, c.memoria);
        ASSERT_FALSE(r);
        if (c.mensaje.ends_with("...")) {
            EXPECT_TRUE(r.error().starts_with(c.mensaje.substr(0, c.mensaje.size() - 3))) << r.error();
        } else {
            EXPECT_EQ(r.error(), c.mensaje);
        }
        // Read in windows of a few bytes, the members weighed as their tables are read: the
        // same message.
        const auto en_ventanas = detalle::leer_zip_a_tabla(c.zip, pdf_, c.memoria, 64);
        ASSERT_FALSE(en_ventanas);
        EXPECT_EQ(en_ventanas.error(), r.error());
        if (c.filas == 0) continue;
        const auto holgado = detalle::leer_zip_a_tabla(c.zip, pdf_, std::uint64_t{64} << 20);
        ASSERT_TRUE(holgado) << holgado.error();
        EXPECT_EQ(holgado->tabla.filas.size(), c.filas);
    }
}

// Archives whose delimited and JSON Lines members are read as they inflate (every member
// larger than a window of a few dozen bytes): the table, or the message, of the same archive
// with its members read whole. The delimited ones longer than the 64 KiB the loader looks at
// first are read in windows too; members that follow others are weighed first; a member past
// the size it declares is named either way.
TEST_F(Conversor, MiembrosPorPiezasComoEnteros) {
    int escritos = 0;
    const auto archivo = [&](const std::string& contenido) {
        return "@" + carpeta_.escribir("pieza_" + std::to_string(++escritos), contenido).string();
    };
    std::string csv = "id;nombre;nota\r\n";
    std::string jsonl, latin = "{\"caf\xE9\": 1}\n";
    for (int i = 0; i < 3000; ++i) {
        csv += std::to_string(i) + ";\"Ana\nde " + std::to_string(i) + "\";" + (i % 7 ? "ñ" : "") + "\r\n";
        jsonl += i % 9 == 0 ? "\n" : "{\"a\": " + std::to_string(i) + ", \"b\": {\"c\": \"x\"}}\r\n";
        latin += "{\"a\": " + std::to_string(i) + "}\n";
    }
    const auto varios = zip("varios_piezas.zip",
                            {"a.csv=" + archivo(csv), "b/c.tsv=x\ty\n1\t2\n", "d.jsonl=" + archivo(jsonl),
                             "e.jsonl=" + archivo(jsonl + "{\"a\": \n"), "f.csv=" + archivo(latin),
                             "g.ndjson=" + archivo(latin), "h.json=[{\"a\": 1}]", "i.csv=%PDF-1.4\n"});
    const auto uno = zip("uno_piezas.zip", {"solo.csv=" + archivo(csv)});
    const auto miente = zip("miente_piezas.zip", {"a.csv=" + archivo(csv)});
    declarar_tamano(miente, 0, 1000);
    const auto anchos = zip("anchos_piezas.zip", {"a.jsonl=" + archivo(jsonl), "b.csv=" + archivo(csv)});
    for (const auto& z : {varios, uno, miente, anchos}) {
        for (const std::uint64_t memoria : {std::uint64_t{64} << 20, std::uint64_t{1} << 20}) {
            SCOPED_TRACE(z.filename().string() + " con " + std::to_string(memoria >> 20) + " MB");
            const auto entero = detalle::leer_zip_a_tabla(z, pdf_, memoria);
            const auto piezas = detalle::leer_zip_a_tabla(z, pdf_, memoria, 64);
            ASSERT_EQ(piezas.has_value(), entero.has_value()) << (entero ? piezas.error() : entero.error());
            if (!entero) {
                EXPECT_EQ(piezas.error(), entero.error());
                continue;
            }
            EXPECT_EQ(piezas->tabla.nombre_archivo, entero->tabla.nombre_archivo);
            EXPECT_EQ(ver(piezas->tabla), ver(entero->tabla));
            EXPECT_EQ(piezas->aviso, entero->aviso);
        }
    }
    // What the whole archive gives, to know the comparison saw every kind of member.
    const auto t = detalle::leer_zip_a_tabla(varios, pdf_, std::uint64_t{64} << 20, 64);
    ASSERT_TRUE(t) << t.error();
    std::set<std::string> miembros;
    for (const auto& fila : t->tabla.filas) miembros.insert(fila[0].a_texto());
    EXPECT_EQ(miembros, (std::set<std::string>{"a.csv", "b/c.tsv", "d.jsonl", "f.csv", "g.ndjson", "h.json"}));
}

// A delimited member that others follow is weighed while its table is read, not in a
// reading of its own: read in windows it inflates twice (the loader's two readings), read
// whole once; a member of one window is inflated once either way.
TEST_F(Conversor, MiembrosInfladosLoJusto) {
    std::string grande = "a,b\n";
    for (int i = 0; i < 10000; ++i) grande += std::to_string(i) + ",xxxxxxxxxx\n";  // past 64 KiB
    const std::string pequeno = "a,b\n1,2\n";
    const auto z = zip("inflados.zip", {"a.csv=@" + carpeta_.escribir("grande.csv", grande).string(),
                                        "b.csv=" + pequeno});
    const struct {
        std::size_t ventana;
        std::uint64_t inflados;
    } casos[] = {
        {64, 2 * grande.size() + pequeno.size()},
        {tabro::kBytesVentana, grande.size() + pequeno.size()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ventana);
        std::uint64_t inflados = 0;
        const auto t = detalle::leer_zip_a_tabla(z, pdf_, std::uint64_t{64} << 20, c.ventana, &inflados);
        ASSERT_TRUE(t) << t.error();
        EXPECT_EQ(t->tabla.filas.size(), 10001U);
        EXPECT_EQ(inflados, c.inflados);
    }
}

TEST_F(Conversor, ZipCifrado) {
    if (!::prueba::hay_programa("zip")) GTEST_SKIP() << "zip no está instalado";
    carpeta_.escribir("a.csv", "a\n1\n");
    ::prueba::OpcionesOrden o;
    o.carpeta = carpeta_.ruta();
    ASSERT_EQ(::prueba::ejecutar({"zip", "-q", "-P", "clave", "cifrado.zip", "a.csv"}, o).codigo, 0);
    EXPECT_EQ(convertir_archivo_a_tabla(carpeta_ / "cifrado.zip", pdf_).error(),
              "Error leyendo entrada ZIP #0: No password provided");
}

TEST_F(Conversor, PorExtension) {
    carpeta_.escribir("datos.csv.bak", "a\n1\n");
    carpeta_.escribir("archivo", "a\n1\n");
    carpeta_.escribir("VENTAS.CSV", "a;b\n1;2\n");
    carpeta_.escribir("notas.txt", "a\tb\n1\t2\n");
    carpeta_.escribir("tabla.tsv", "a,b\tc\n1,2\t3\n");
    carpeta_.escribir("d.Json", "[{\"x\": 1}]");
    carpeta_.escribir("l.jsonl", "{\"x\": 2}\n");
    carpeta_.escribir("\xFF.json", "[{\"x\": 3}]");
    carpeta_.escribir("\xFF.csv", "x\n4\n");
    carpeta_.escribir("r.xml", "<r><x>5</x><x>6</x></r>");
    carpeta_.escribir("doc.pdf", "%PDF-1.4");
    carpeta_.escribir("t.pdf", "%PDF-1.4\nstream\nBT 72 700 Td (x) Tj 200 0 Td (y) Tj ET BT 72 680 Td (1) Tj 200 0 Td (2) Tj ET\nendstream\n");
    carpeta_.escribir("l.NDJSON", "{\"x\": 7}\n");
    for (const char* libro : {"a.xlsx", "a.XLSM", "a.xlsb", "a.xls", "a.ods"}) carpeta_.escribir(libro, "a\n1\n");
    carpeta_.escribir("a.zip", "a\n1\n");
    carpeta_.escribir("a.vdsh", "a\n1\n");
    const std::string no_libro = "Error al procesar archivo Excel: el archivo no es un libro xlsx, xlsm, xlsb, xls ni ods";
    const std::pair<std::string_view, std::variant<Lineas, std::string>> casos[] = {
        {"datos.csv.bak", "Extensión '.bak' no soportada por el Conversor Universal."},
        {"archivo", "Extensión '.' no soportada por el Conversor Universal."},
        {"VENTAS.CSV", Lineas{"VENTAS", "a|b|", "N:1|N:2|"}},
        {"notas.txt", Lineas{"notas", "a|b|", "N:1|N:2|"}},
        {"tabla.tsv", Lineas{"tabla", "a,b|c|", "T:1,2|N:3|"}},
        {"d.Json", Lineas{"d", "x|", "N:1|"}},
        {"l.jsonl", Lineas{"l", "x|", "N:2|"}},
        {"\xFF.json", Lineas{"datos", "x|", "N:3|"}},
        {"\xFF.csv", Lineas{"Sin nombre", "x|", "N:4|"}},
        {"r.xml", Lineas{"r", "x|", "N:5|", "N:6|"}},
        {"doc.pdf", "No se encontraron fragmentos de texto extraíbles en el PDF (puede ser un PDF escaneado como imagen o cifrado)."},
        {"t.pdf", Lineas{"t", "x|y|", "N:1|N:2|"}},
        {"l.NDJSON", Lineas{"l", "x|", "N:7|"}},
        {"a.xlsx", no_libro},
        {"a.XLSM", no_libro},
        {"a.xlsb", no_libro},
        {"a.xls", no_libro},
        {"a.ods", no_libro},
        {"a.zip", "Archivo ZIP inválido '" + (carpeta_ / "a.zip").string() + "': Not a zip archive"},
        {"a.vdsh", "Extensión '.vdsh' no soportada por el Conversor Universal."},
        {"falta.json", "No se pudo leer '" + (carpeta_ / "falta.json").string() + "': No existe el archivo o la carpeta (No such file or directory, os error 2)"},
    };
    for (const auto& [nombre, esperado] : casos) {
        SCOPED_TRACE(nombre);
        auto t = convertir_archivo_a_tabla(carpeta_ / nombre, pdf_);
        if (const auto* mensaje = std::get_if<std::string>(&esperado)) {
            ASSERT_FALSE(t);
            EXPECT_EQ(t.error(), *mensaje);
        } else {
            ASSERT_TRUE(t) << t.error();
            Lineas lineas = ver(t->tabla);
            lineas.insert(lineas.begin(), t->tabla.nombre_archivo);
            EXPECT_EQ(t->aviso, "");
            EXPECT_EQ(lineas, std::get<Lineas>(esperado));
        }
    }
}

TEST_F(Conversor, ProyectoVtbr) {
    tabro::ProyectoVtbr proyecto;
    proyecto.tabla = crear_tabla("principal", {"a"}, 1, TipoColumna::Texto, "$");
    const auto con_tabla = carpeta_.escribir("p.vtbr", proyecto.serializar().value());
    auto t = convertir_archivo_a_tabla(con_tabla, pdf_);
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(t->tabla.nombre_archivo, "principal");
    const auto sin_tabla = carpeta_.escribir("s.vtbr", ::prueba::leer_archivo(fixture_tabro("proyecto_solo_version.vtbr")));
    EXPECT_EQ(convertir_archivo_a_tabla(sin_tabla, pdf_).error(), "El proyecto '" + sin_tabla.string() + "' no contiene tabla.");
    const auto latin = carpeta_.escribir("l.vtbr", "{\"nombre\": \"a\xF1o\"}");
    EXPECT_EQ(convertir_archivo_a_tabla(latin, pdf_).error(), "Error de entrada/salida: stream did not contain valid UTF-8");
    // Inside an archive the member's text is decoded first, and the table keeps its own name.
    auto en_zip = convertir_archivo_a_tabla(zip("p.zip", {"x/p.vtbr=@" + con_tabla.string()}), pdf_);
    ASSERT_TRUE(en_zip) << en_zip.error();
    EXPECT_EQ(en_zip->tabla.nombre_archivo, "principal");
    EXPECT_EQ(ver(en_zip->tabla), (Lineas{"Archivo_ZIP|a|", "T:x/p.vtbr|V:|"}));
}

TEST(InsertarColumnaOrigen, FormulasSeMueven) {
    TablaDatos t = crear_tabla("t", {"a", "b", "c"}, 4, TipoColumna::Numero, "");
    t.tipos_columnas.pop_back();
    t.formulas_columna[2] = "[a]+1";
    t.formulas_celda["3:2"] = "=1";
    t.formulas_celda["x:1"] = "=2";
    insertar_columna_origen(t, "Origen", "f.csv");
    EXPECT_EQ(t.encabezados, (std::vector<std::string>{"Origen", "a", "b", "c"}));
    EXPECT_EQ(t.tipos_columnas, (std::vector<TipoColumna>{TipoColumna::Texto, TipoColumna::Numero, TipoColumna::Numero,
                                                          TipoColumna::Automatico}));
    EXPECT_EQ(t.formulas_columna, (std::map<std::uint64_t, std::string>{{3, "[a]+1"}}));
    EXPECT_EQ(t.formulas_celda, (std::map<std::string, std::string>{{"3:3", "=1"}}));
    for (const auto& fila : t.filas) {
        ASSERT_EQ(fila.size(), 4U);
        EXPECT_EQ(fila[0], ValorCelda::texto("f.csv"));
    }
}

}  // namespace
}  // namespace ferzo
