// velto_bench_ferzo <case> <files...>: the connector's whole-process cases, one case in a
// fresh process through the universal converter, printing "name=value" lines as
// velto_bench_caso does (bench/comparar.py reads them): the rows built as the check value,
// and the operation's seconds and cost.
//
//   datos D        writes into folder D (kept when there): pedidos_200k.json (about 50 MB,
//                  200k nested orders), pedidos_200k.xml (about 50 MB, 200k orders as
//                  elements with attributes, nested and repeated children) and csv_1000x1000.zip (1000 CSV members of 1000
//                  rows, deflated), texto_300p.pdf (300 pages of a 60-row table in deflated
//                  content streams, with texto_300p.inflado holding their inflated bytes) and
//                  csv_1000/ (1000 CSV files of 1000 rows), columna_1000p.pdf and
//                  columna_4000p.pdf (one column of 50 lines of running text a page); the
//                  PDF extractor's cases are velto_bench_ferzo_pdf's
//   convertir F    convertir_archivo_a_tabla of F                       rows
//   a_csv F S      convertir_archivo_a_tabla of F, then exportar_tabla_csv to S   rows
//   ocr D          ejecutar_ocr_carpeta of D with tesseract             images read
//   consolidar D   listar_archivos_carpeta + consolidar_carpeta of D    rows
#include "../par.hpp"
#include "informe.hpp"

#include "velto_ferzo_core/conversor.hpp"
#include "velto_ferzo_core/ocr.hpp"

#include "tabro_core/archivo.hpp"

#include <zlib.h>

#include <zip.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace {

using velto_bench::Aleatorio;
using velto_bench::Cronometro;
using velto_bench::entero;
using velto_bench::fallar;
using velto_bench::informar;
using velto_bench::palabra;

// Both order files are built from this count, and their names in datos carry it as 200k. Files
// already on disk are kept, so a new value shows only once the old ones are deleted.
constexpr std::size_t kPedidos = 200'000;

// Builds the whole array in memory from a generator seeded here, so the text depends on n alone.
// The reserve is an estimate, 260 bytes an order or 52 MB for 200,000, and only saves regrowth;
// the string may pass it.
std::string json_pedidos(std::size_t n) {
    Aleatorio r(0x6A09E667F3BCC908ULL);
    std::string s = "[\n";
    s.reserve(n * 260);
    for (std::size_t i = 0; i < n; ++i) {
        s += "{\"id\": " + entero(i) + ", \"folio\": \"OC-" + entero(100000 + i) + "\", \"cliente\": {\"nombre\": \"";
        s += palabra(r, 12) + " " + palabra(r, 6) + "\", \"ciudad\": \"";
        s += velto_bench::kCiudades[r.hasta(velto_bench::kCiudades.size())];
        s += "\", \"contacto\": {\"correo\": \"" + palabra(r) + "@ej.mx\", \"telefono\": \"33-";
        s += entero(1000 + r.hasta(9000)) + "-" + entero(1000 + r.hasta(9000)) + "\"}}, \"subtotal\": ";
        // The decimals are drawn from 10 to 99, so they always take two digits. A plain draw below
        // 100 could give 5 and write ".5", which reads as fifty cents.
        s += entero(r.hasta(100000)) + "." + entero(10 + r.hasta(90)) + ", \"pagado\": ";
        s += r.hasta(2) ? "true" : "false";
        // The code is a quoted string with two leading zeros, such as "00457", so a reader that
        // turned it into a number would lose them.
        s += ", \"sku\": \"00";
        s += entero(100 + r.hasta(900));
        s += "\", \"tags\": [\"";
        s += palabra(r, 4);
        s += "\", ";
        // The second tag is a bare digit beside a quoted word, so each tags array mixes a string
        // and a number.
        s += entero(r.hasta(10));
        s += "], \"nota\": ";
        // One order in four on average has a JSON null here, which is distinct from an empty
        // string; the key itself is present in every order.
        if (r.hasta(4) == 0) {
            s += "null";
        } else {
            s += '"';
            s += palabra(r, 20);
            s += '"';
        }
        // JSON allows no comma after the last element, so only the orders before it get one. With
        // n = 0 the loop is skipped and the result is still a valid empty array.
        s += i + 1 < n ? "},\n" : "}\n";
    }
    s += "]\n";
    return s;
}

// Gives the orders much the same fields as json_pedidos, in XML's own shapes: id and moneda are
// attributes, and the two tags are sibling elements with the same name instead of an array. The
// seed differs, so the values do not match the JSON file's row by row.
std::string xml_pedidos(std::size_t n) {
    Aleatorio r(0xBB67AE8584CAA73BULL);
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<pedidos>\n";
    s.reserve(n * 280);
    for (std::size_t i = 0; i < n; ++i) {
        s += "<pedido id=\"" + entero(i) + "\"><folio>OC-" + entero(100000 + i) + "</folio><cliente><nombre>";
        s += palabra(r, 12) + " " + palabra(r, 6) + "</nombre><ciudad>";
        s += velto_bench::kCiudades[r.hasta(velto_bench::kCiudades.size())];
        s += "</ciudad></cliente><subtotal moneda=\"MXN\">" + entero(r.hasta(100000)) + "." + entero(10 + r.hasta(90));
        s += "</subtotal><pagado>" + std::string(r.hasta(2) ? "true" : "false") + "</pagado><sku>00" + entero(100 + r.hasta(900));
        s += "</sku><tag>" + palabra(r, 4) + "</tag><tag>" + entero(r.hasta(10)) + "</tag><nota>";
        // The ampersand must be written as an entity, since a bare one would make the document
        // malformed; a reader has to decode it back. When the draw is 0 the element stays but is
        // empty.
        if (r.hasta(4) != 0) s += palabra(r, 20) + " &amp; " + palabra(r, 4);
        s += "</nota></pedido>\n";
    }
    s += "</pedidos>\n";
    return s;
}

// Adds every member to the archive first and lets zip_close do the compressing and writing.
// Returns 0, or the result of fallar at the first step that fails.
int escribir_zip(const std::filesystem::path& ruta, std::size_t miembros, std::size_t filas) {
    int error = 0;
    zip_t* z = zip_open(ruta.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) return fallar("no se pudo crear " + ruta.string());
    Aleatorio r(0x3C6EF372FE94F82BULL);
    for (std::size_t m = 0; m < miembros; ++m) {
        std::string csv = "id,sucursal,producto,cantidad,precio,nota\n";
        for (std::size_t i = 0; i < filas; ++i) {
            // Ids run on across members: row 5 of member 2, at 1000 rows each, is 2005, so no id
            // repeats in the archive.
            csv += entero(m * filas + i) + ',';
            csv += velto_bench::kCiudades[r.hasta(velto_bench::kCiudades.size())];
            csv += ',' + palabra(r, 8) + ',' + entero(1 + r.hasta(20)) + ',' + entero(r.hasta(1000)) + '.' +
                   entero(10 + r.hasta(90)) + ',' + palabra(r, 12) + '\n';
        }
        // libzip reads a source's data only at zip_close, long after this iteration's csv is gone,
        // so each member needs a copy that outlives the loop. The last argument of
        // zip_source_buffer hands the copy to the source, which releases it with free; it must
        // therefore come from malloc, not new.
        void* copia = std::malloc(csv.size());
        std::memcpy(copia, csv.data(), csv.size());
        zip_source_t* fuente = zip_source_buffer(z, copia, csv.size(), 1);
        // Members are spread a hundred to a folder: member 257 becomes sucursal_2/ventas_257.csv,
        // and 1000 members fill sucursal_0 to sucursal_9.
        const std::string nombre = "sucursal_" + entero(m / 100) + "/ventas_" + entero(m) + ".csv";
        // A successful zip_file_add passes the source to the archive, so it is freed here only
        // when the add failed. zip_discard then drops the archive without writing anything.
        if (!fuente || zip_file_add(z, nombre.c_str(), fuente, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(fuente);
            zip_discard(z);
            return fallar("no se pudo escribir el zip");
        }
    }
    if (zip_close(z) != 0) return fallar("no se pudo cerrar el zip");
    return 0;
}

std::string comprimir(const std::string& texto) {
    // compressBound gives the largest size the output can reach, so the buffer fits even text that
    // does not shrink. compress then overwrites largo with the true size, and the resize cuts the
    // unused tail. The result is a zlib stream, the format that FlateDecode expects.
    uLongf largo = compressBound(static_cast<uLong>(texto.size()));
    std::string salida(largo, '\0');
    compress(reinterpret_cast<Bytef*>(salida.data()), &largo, reinterpret_cast<const Bytef*>(texto.data()),
             static_cast<uLong>(texto.size()));
    salida.resize(largo);
    return salida;
}

// `texto` (UTF-8) as the bytes of a WinAnsi-encoded font: the Latin-1 letters as themselves.
std::string winansi(std::string_view texto) {
    std::string salida;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const auto b = static_cast<unsigned char>(texto[i]);
        if ((b == 0xC2 || b == 0xC3) && i + 1 < texto.size()) {
            // The lead byte's low two bits become the top two of the result, and the next byte
            // supplies the other six. For á, C3 A1: 03 shifted left by six is C0, A1 masked is 21,
            // together E1. The ++i consumes the second byte so that the loop does not copy it
            // again.
            salida += static_cast<char>(((b & 0x03) << 6) | (static_cast<unsigned char>(texto[++i]) & 0x3F));
        } else {
            salida += texto[i];
        }
    }
    return salida;
}

// A complete PDF (pages, one Helvetica font in WinAnsi, cross-reference table) that pdftotext reads
// too, each page's content one deflated stream; `contenido(p)` gives page p's. Gives the
// bytes of the inflated content streams.
template <class Contenido>
std::size_t escribir_documento_pdf(const std::filesystem::path& ruta, std::size_t paginas, Contenido&& contenido) {
    // Object numbers are positions in this vector plus one: 1 is the catalog, 2 the page tree, 3
    // the font. The page tree is left empty because its list of pages is known only after the
    // loop, but its place must be held since the pages refer to it as 2 0 R.
    std::vector<std::string> objetos = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
    std::string kids;
    std::size_t bytes_inflados = 0;
    for (std::size_t p = 0; p < paginas; ++p) {
        const std::string c = contenido(p);
        bytes_inflados += c.size();
        const std::string z = comprimir(c);
        // The number the page object will have once both pushes below are done; its content stream
        // is the one before. With three objects present the first page is 5 and its stream 4, the
        // next page 7 and its stream 6.
        const std::size_t indice = objetos.size() + 2;
        objetos.push_back("<< /Length " + entero(z.size()) + " /Filter /FlateDecode >>\nstream\n" + z + "\nendstream");
        objetos.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + entero(indice - 1) +
                          " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        kids += entero(indice) + " 0 R ";
    }
    objetos[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + entero(paginas) + " >>";
    std::string s = "%PDF-1.4\n";
    std::vector<std::size_t> posiciones;
    for (std::size_t i = 0; i < objetos.size(); ++i) {
        // The offset is taken before the object is appended, because the cross-reference table
        // must point at the object's first byte. The first is 9, the length of the header line.
        posiciones.push_back(s.size());
        s += entero(i + 1) + " 0 obj\n" + objetos[i] + "\nendobj\n";
    }
    const std::size_t xref = s.size();
    s += "xref\n0 " + entero(objetos.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t p : posiciones) {
        const std::string n = entero(p);
        // Each entry must be exactly 20 bytes, as readers find entries by multiplication: ten
        // digits of offset, a space, five digits of generation, a space, the letter, then a space
        // and a newline. Offset 9 is written as 0000000009. An offset may have at most ten digits.
        s += std::string(10 - n.size(), '0') + n + " 00000 n \n";
    }
    s += "trailer\n<< /Size " + entero(objetos.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + entero(xref) + "\n%%EOF\n";
    velto_bench::escribir_archivo(ruta.string(), s);
    return bytes_inflados;
}

// Every page a table of 60 rows by 6 columns in Helvetica, each cell placed by its own Tm;
// `inflado` receives the bytes of the inflated content streams.
int escribir_pdf(const std::filesystem::path& ruta, const std::filesystem::path& inflado, std::size_t paginas) {
    Aleatorio r(0x510E527FADE682D1ULL);
    const std::size_t bytes = escribir_documento_pdf(ruta, paginas, [&](std::size_t p) {
        std::string c = "BT /F1 9 Tf\n";
        for (std::size_t f = 0; f < 60; ++f) {
            // Rows go down the page from y = 770 in steps of 12, so the sixtieth lies at 62, still
            // on the 792-point page.
            const std::string y = entero(770 - f * 12);
            const std::string celdas[] = {
                "F-" + entero(p * 60 + f), winansi(velto_bench::kCiudades[r.hasta(velto_bench::kCiudades.size())]),
                palabra(r, 10), entero(1 + r.hasta(500)), entero(r.hasta(10000)) + "." + entero(10 + r.hasta(90)),
                palabra(r, 6)};
            // Tm sets an absolute position, so no cell depends on the one before; columns start at
            // x = 40, 130 and so on to 490. The text enters the PDF string unescaped and must hold
            // no lone parenthesis or backslash.
            for (std::size_t k = 0; k < 6; ++k)
                c += "1 0 0 1 " + entero(40 + k * 90) + " " + y + " Tm (" + celdas[k] + ") Tj\n";
        }
        return c + "ET";
    });
    // What is stored is the total size as decimal text, not the contents of the streams.
    velto_bench::escribir_archivo(inflado.string(), entero(bytes));
    return 0;
}

// Every page kLineasColumna lines of plain text down one column, as a letter or a report sets
// them: words of running text, each line one string moved down from the line above (Td).
constexpr std::size_t kLineasColumna = 50;

// Unlike the table pages, positions here are relative: each Td moves from the start of the
// previous line. From 746, forty-nine moves of 13.5 leave the last line at 84.5.
int escribir_pdf_columna(const std::filesystem::path& ruta, std::size_t paginas) {
    Aleatorio r(0x1F83D9ABFB41BD6BULL);
    escribir_documento_pdf(ruta, paginas, [&](std::size_t) {
        std::string c = "BT /F1 10 Tf 72 746 Td\n";
        for (std::size_t f = 0; f < kLineasColumna; ++f) {
            std::string linea = palabra(r, 8);
            // Capitalises the line's first word by arithmetic on the letter, which holds only for
            // a lower-case ASCII letter. Words are then added whole until the line has at least 70
            // characters, so its length varies.
            linea[0] = static_cast<char>(linea[0] - 'a' + 'A');
            while (linea.size() < 70) linea += ' ' + palabra(r, 8);
            // The first line needs no move, since the Td after BT has already placed it.
            c += (f == 0 ? "(" : "0 -13.5 Td (") + linea + ") Tj\n";
        }
        return c + "ET";
    });
    return 0;
}

void escribir_csvs(const std::filesystem::path& dir, std::size_t archivos, std::size_t filas) {
    std::filesystem::create_directories(dir);
    Aleatorio r(0x9B05688C2B3E6C1FULL);
    for (std::size_t m = 0; m < archivos; ++m) {
        std::string csv = "id,sucursal,producto,cantidad,precio,nota\n";
        for (std::size_t i = 0; i < filas; ++i) {
            csv += entero(m * filas + i) + ',';
            csv += velto_bench::kCiudades[r.hasta(velto_bench::kCiudades.size())];
            csv += ',' + palabra(r, 8) + ',' + entero(1 + r.hasta(20)) + ',' + entero(r.hasta(1000)) + '.' +
                   entero(10 + r.hasta(90)) + ',' + palabra(r, 12) + '\n';
        }
        // Starting the numbers at 10000 keeps them all five digits long for these 1000 files, so
        // sorting by name gives the same order as the ids inside.
        velto_bench::escribir_archivo((dir / ("ventas_" + entero(10000 + m) + ".csv")).string(), csv);
    }
}

// Each output is tested by itself, so deleting one regenerates that one alone. Nothing here is
// timed.
int datos(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::exists(dir / "pedidos_200k.json"))
        velto_bench::escribir_archivo((dir / "pedidos_200k.json").string(), json_pedidos(kPedidos));
    if (!std::filesystem::exists(dir / "pedidos_200k.xml"))
        velto_bench::escribir_archivo((dir / "pedidos_200k.xml").string(), xml_pedidos(kPedidos));
    // The .inflado file is written along with the PDF and is not checked itself; to get it back,
    // delete the PDF too.
    if (!std::filesystem::exists(dir / "texto_300p.pdf"))
        escribir_pdf(dir / "texto_300p.pdf", dir / "texto_300p.inflado", 300);
    for (const std::size_t paginas : {1000, 4000}) {
        const auto ruta = dir / ("columna_" + entero(paginas) + "p.pdf");
        if (!std::filesystem::exists(ruta)) escribir_pdf_columna(ruta, paginas);
    }
    // The folder's existence stands for all its files: when it is there, none is written.
    if (!std::filesystem::exists(dir / "csv_1000")) escribir_csvs(dir / "csv_1000", 1000, 1000);
    if (!std::filesystem::exists(dir / "csv_1000x1000.zip")) return escribir_zip(dir / "csv_1000x1000.zip", 1000, 1000);
    return 0;
}

int ocr(const std::filesystem::path& carpeta) {
    const Cronometro reloj;
    ferzo::OpcionesOcr opciones;
    opciones.motor = ferzo::MotorOcr::TesseractLocal;
    auto r = ferzo::ejecutar_ocr_carpeta(carpeta, opciones);
    if (!r) return fallar(r.error());
    // The run as a whole can succeed while single images fail. Any such error ends the case before
    // figures are printed, so a reported time belongs to a run without errors.
    if (!r->errores.empty()) return fallar(r->errores.front());
    reloj.informar_operacion();
    informar("control", static_cast<double>(r->correctos));
    return 0;
}

int consolidar(const std::filesystem::path& carpeta) {
    const Cronometro reloj;
    // The listing falls inside the timed span, since the clock is created before it, and its
    // result is what consolidar_carpeta takes in.
    auto lista = ferzo::listar_archivos_carpeta(carpeta, false, {"csv"});
    if (!lista) return fallar(lista.error());
    auto r = ferzo::consolidar_carpeta(*lista, true, ferzo::OpcionesPdf{});
    if (!r) return fallar(r.error());
    reloj.informar_operacion();
    informar("control", static_cast<double>(r->tabla.filas.size()));
    return 0;
}

int convertir(const std::filesystem::path& ruta) {
    const Cronometro reloj;
    auto convertida = ferzo::convertir_archivo_a_tabla(ruta, ferzo::OpcionesPdf{});
    if (!convertida) return fallar(convertida.error());
    reloj.informar_operacion();
    informar("control", static_cast<double>(convertida->tabla.filas.size()));
    informar("columnas", static_cast<double>(convertida->tabla.encabezados.size()));
    return 0;
}

int a_csv(const std::filesystem::path& ruta, const std::filesystem::path& salida) {
    const Cronometro reloj;
    auto convertida = ferzo::convertir_archivo_a_tabla(ruta, ferzo::OpcionesPdf{});
    if (!convertida) return fallar(convertida.error());
    // Exporting comes before informar_operacion, so the time covers conversion and writing, where
    // convertir covers conversion alone. The check value below counts the rows of the table in
    // memory, not those of the written file.
    if (auto escrito = ferzo::exportar_tabla_csv(convertida->tabla, salida); !escrito)
        return fallar(escrito.error().mensaje());
    reloj.informar_operacion();
    informar("control", static_cast<double>(convertida->tabla.filas.size()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // With no argument the case is an empty text, which matches none below. Each case also
    // requires its exact number of arguments, so a missing or extra path ends in the usage message
    // instead of a run.
    const std::string_view caso = argc > 1 ? argv[1] : "";
    if (caso == "datos" && argc == 3) return datos(argv[2]);
    if (caso == "convertir" && argc == 3) return convertir(argv[2]);
    if (caso == "a_csv" && argc == 4) return a_csv(argv[2], argv[3]);
    if (caso == "ocr" && argc == 3) return ocr(argv[2]);
    if (caso == "consolidar" && argc == 3) return consolidar(argv[2]);
    return fallar("uso: velto_bench_ferzo <caso> <archivos...> (véase bench/README.md)");
}
