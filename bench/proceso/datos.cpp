// velto_bench_datos <folder>: writes every input of the whole-process benchmarks into
// <folder> (never into the repository), from fixed seeds so that every run measures the
// same bytes. Files already there are kept.
//
//   mixto_1M.csv          1M x 10 mixed CSV (about 58 MB): words, integers, decimals,
//                         codes, empties, accented cities, one quoted field in a hundred
//   ventas_1M.csv         left side of the join: sku, cantidad, nota
//   catalogo_100k.csv     right side of the join: sku, nombre (long texts), precio
//   grupos_1M.csv         1M rows in 1,000 groups: grupo, importe (one empty in fifty)
//   libro_100k.xlsx       100k x 10 sheet with about 200k distinct shared strings
//   libro_fresco_100k.xlsx  100k x 10 sheet, numbers and texts taking turns, 3000 shared strings
//   proyecto_1M.vtbr      a sheet project of 1M x 10 cells
//   comparar_a_1M.csv     base table of the comparison: 1M x 10 under a text key, less the
//   comparar_b_1M.csv     1 % only the other side has; B changes one number in 5 % of the rows
//   velto_tex_1MB.txt     1 MB of Velto-TeX report markup (bench/velto_tex.hpp)
//   ordenar_100k.csv, ordenar_1M.csv, ordenar_4M.csv
//                         the sort's input at three sizes: 10 columns, the third a customer's
//                         name with accents and capitals in three spellings, a few empty
//   agrupar_corta_1M.csv, agrupar_larga_1M.csv, agrupar_entera_1M.csv
//                         the groupings' inputs, 1M x 10 sales rows as the dashboard's table
//                         lays them, in three shapes of key: short accented names (a
//                         customer one of 2,000 names with a number, 1M distinct), long
//                         "surname surname name" texts, and integers
#include "../par.hpp"
#include "../velto_tex.hpp"

#include <xlsxwriter.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace {

using velto_bench::Aleatorio;
using velto_bench::entero;
using velto_bench::palabra;

// Left keys come from 150k codes and the right side holds 100k of them, so about two
// thirds of the left rows find their match. Keys are lower case and trimmed, so a binary
// comparison (sqlite3) and our key rule find the same pairs.
constexpr std::size_t kCodigos = 150'000;

std::string csv_ventas(std::size_t filas) {
    Aleatorio r;
    std::string csv = "sku,cantidad,nota\n";
    for (std::size_t i = 0; i < filas; ++i) {
        csv += "sku-" + entero(r.hasta(kCodigos));
        csv += ',' + entero(1 + r.hasta(50));
        csv += r.hasta(3) == 0 ? ",urgente\n" : ",normal\n";
    }
    return csv;
}

std::string csv_catalogo(std::size_t filas) {
    Aleatorio r(0x51AB2C3D4E5F6071ULL);
    std::string csv = "sku,nombre,precio\n";
    for (std::size_t i = 0; i < filas; ++i) {
        csv += "sku-" + entero(i * kCodigos / filas);
        csv += ",producto numero " + entero(i);
        csv += ',' + entero(r.hasta(100000)) + '.' + entero(10 + r.hasta(90)) + '\n';
    }
    return csv;
}

// The two sides of a comparison from one walk over 1M keys: a key in a hundred only in A,
// one only in B, one row in twenty with another amount in B. Keys are distinct, trimmed
// and lower case, so sqlite3's join and our key rule pair the same rows.
std::string csv_comparar(std::size_t filas, bool lado_b) {
    Aleatorio r(0x3C6EF372FE94F82BULL);
    std::string csv = "clave,nombre,ciudad,codigo,nota,cantidad,importe,tasa,stock,id\n";
    csv.reserve(filas * 80);
    for (std::size_t i = 0; i < filas; ++i) {
        std::string fila = "clave-" + entero(i * 7919 % 10'000'019);
        fila += ',' + palabra(r);
        fila += ',';
        fila += velto_bench::kCiudades[r.hasta(velto_bench::kCiudades.size())];
        fila += ",A-" + entero(1000 + r.hasta(9000));
        fila += ',' + (r.hasta(2) ? std::string() : palabra(r));
        fila += ',' + entero(1 + r.hasta(100000));
        const std::string importe = entero(r.hasta(100000)) + '.' + entero(10 + r.hasta(90));
        const std::string otro = entero(r.hasta(100000)) + ".05";  // drawn on both sides alike
        fila += ',' + (lado_b && i % 20 == 3 ? otro : importe);
        fila += ',' + entero(r.hasta(4)) + '.' + entero(25 * r.hasta(4));
        fila += ',' + entero(r.hasta(500));
        fila += ',' + entero(r.hasta(1000000)) + '\n';
        if (i % 100 == (lado_b ? 13u : 57u)) continue;
        csv += fila;
    }
    return csv;
}

// The cross-tab's input: 1,000 group texts and amounts with two decimals.
std::string csv_grupos(std::size_t filas) {
    Aleatorio r(0x6A09E667F3BCC908ULL);
    std::string csv = "grupo,importe\n";
    for (std::size_t i = 0; i < filas; ++i) {
        csv += "g-" + entero(r.hasta(1000)) + ',';
        if (r.hasta(50) != 0) csv += entero(r.hasta(100000)) + '.' + entero(10 + r.hasta(90));
        csv += '\n';
    }
    return csv;
}

// Written with libxlsxwriter's shared strings, as spreadsheet programs write them. Two
// columns hold a different text on every row (200k distinct strings), the others codes,
// a small vocabulary, numbers, booleans and empties.
bool libro(const std::string& ruta, const std::string& temporal, std::size_t filas) {
    Aleatorio r(0x0DDBA11CAFEF00DULL);
    std::vector<std::string> vocabulario;
    for (int i = 0; i < 50; ++i) vocabulario.push_back(palabra(r));
    lxw_workbook_options opciones{};
    opciones.tmpdir = const_cast<char*>(temporal.c_str());
    lxw_workbook* libro = workbook_new_opt(ruta.c_str(), &opciones);
    lxw_worksheet* hoja = workbook_add_worksheet(libro, "datos");
    constexpr std::array<const char*, 10> kEncabezados{"nombre", "cantidad", "importe", "codigo", "opcional",
                                                       "ciudad", "tasa",     "nota",    "activo", "id"};
    for (std::size_t j = 0; j < kEncabezados.size(); ++j)
        worksheet_write_string(hoja, 0, static_cast<lxw_col_t>(j), kEncabezados[j], nullptr);
    std::string texto;
    for (std::size_t i = 0; i < filas; ++i) {
        const auto f = static_cast<lxw_row_t>(i + 1);
        texto = palabra(r) + "-" + entero(i);
        worksheet_write_string(hoja, f, 0, texto.c_str(), nullptr);
        worksheet_write_number(hoja, f, 1, static_cast<double>(1 + r.hasta(100000)), nullptr);
        worksheet_write_number(hoja, f, 2, static_cast<double>(r.hasta(10000000)) / 100.0, nullptr);
        texto = "A-" + entero(1000 + r.hasta(9000));
        worksheet_write_string(hoja, f, 3, texto.c_str(), nullptr);
        if (r.hasta(10) >= 7) worksheet_write_number(hoja, f, 4, static_cast<double>(r.hasta(500)), nullptr);
        worksheet_write_string(hoja, f, 5, vocabulario[r.hasta(vocabulario.size())].c_str(), nullptr);
        worksheet_write_number(hoja, f, 6, static_cast<double>(r.hasta(16)) / 4.0, nullptr);
        texto = "nota " + palabra(r) + " " + entero(i);
        worksheet_write_string(hoja, f, 7, texto.c_str(), nullptr);
        worksheet_write_boolean(hoja, f, 8, r.hasta(2) == 0, nullptr);
        worksheet_write_number(hoja, f, 9, static_cast<double>(r.hasta(1000000)), nullptr);
    }
    return workbook_close(libro) == LXW_NO_ERROR;
}

// A sheet as someone makes one afresh: 10 columns, numbers and texts taking turns, the
// texts a few thousand shared strings repeated down the rows.
bool libro_fresco(const std::string& ruta, const std::string& temporal, std::size_t filas) {
    Aleatorio r(0xF2E5C0FFEE15B00CULL);
    std::vector<std::string> vocabulario;
    for (int i = 0; i < 3000; ++i) vocabulario.push_back(palabra(r) + " " + entero(static_cast<std::size_t>(i)));
    lxw_workbook_options opciones{};
    opciones.tmpdir = const_cast<char*>(temporal.c_str());
    lxw_workbook* libro = workbook_new_opt(ruta.c_str(), &opciones);
    lxw_worksheet* hoja = workbook_add_worksheet(libro, "Hoja1");
    for (lxw_col_t j = 0; j < 10; ++j) {
        const std::string encabezado = (j % 2 ? "numero_" : "texto_") + entero(j);
        worksheet_write_string(hoja, 0, j, encabezado.c_str(), nullptr);
    }
    for (std::size_t i = 0; i < filas; ++i) {
        const auto f = static_cast<lxw_row_t>(i + 1);
        for (lxw_col_t j = 0; j < 10; ++j) {
            if (j % 2) {
                worksheet_write_number(hoja, f, j, static_cast<double>(r.hasta(10000000)) / 100.0, nullptr);
            } else {
                worksheet_write_string(hoja, f, j, vocabulario[r.hasta(vocabulario.size())].c_str(), nullptr);
            }
        }
    }
    return workbook_close(libro) == LXW_NO_ERROR;
}

// Customers' names for the sort: surnames and given names with accents, capitals that are
// accented letters too, and lower-case particles, about 100k distinct names.
constexpr std::array<std::string_view, 50> kApellidos{
    "García",   "Martínez", "López",     "Núñez",    "Álvarez",  "Ávila",    "Echeverría", "Ibáñez",  "Muñoz",
    "Peña",     "Ortiz",    "Ruiz",      "Díaz",     "Gómez",    "Sánchez",  "Pérez",      "Rodríguez", "Fernández",
    "Jiménez",  "Úbeda",    "Órdenes",   "Íñiguez",  "Castaño",  "Cañas",    "Zúñiga",     "Ángeles", "Arévalo",
    "Benítez",  "Calderón", "Durán",     "Escobar",  "Fuentes",  "Guzmán",   "Hernández",  "Ledesma", "Maldonado",
    "Navarro",  "Olmedo",   "Quiñones",  "Rincón",   "Salazar",  "Téllez",   "Uribe",      "Valdés",  "Yáñez",
    "de la Peña", "del Río", "Mac Gregor", "van Dijk", "O'Neill"};
constexpr std::array<std::string_view, 40> kNombres{
    "María",  "José",   "Ángel",    "Ángela",   "Inés",    "Íñigo",   "Raúl",    "Sofía",  "Lucía",  "Andrés",
    "Ramón",  "Óscar",  "Élodie",   "Ulises",   "Zoé",     "Begoña",  "Adrián",  "Iván",   "Jesús",  "Mónica",
    "Verónica", "Nicolás", "Julián", "Fátima",  "Rocío",   "Tomás",   "Joaquín", "Martín", "Sebastián", "Valentina",
    "Camila", "Mateo",  "Emilia",   "Lorena",   "Patricio", "Ximena", "Beatriz", "Ignacio", "Álvaro", "Émile"};

// Upper or lower case of the names' letters: ASCII, and the two-byte Latin-1 letters
// (U+00C0 to U+00FE), whose cases lie 0x20 apart in their second byte.
std::string con_caso(std::string_view s, bool mayusculas) {
    std::string r(s);
    for (std::size_t i = 0; i < r.size(); ++i) {
        auto c = static_cast<unsigned char>(r[i]);
        if (c == 0xC3 && i + 1 < r.size()) {
            auto& d = reinterpret_cast<unsigned char&>(r[++i]);
            if (mayusculas && d >= 0xA0 && d <= 0xBE && d != 0xB7) d = static_cast<unsigned char>(d - 0x20);
            if (!mayusculas && d >= 0x80 && d <= 0x9E && d != 0x97) d = static_cast<unsigned char>(d + 0x20);
        } else if (mayusculas && c >= 'a' && c <= 'z') {
            r[i] = static_cast<char>(c - 0x20);
        } else if (!mayusculas && c >= 'A' && c <= 'Z') {
            r[i] = static_cast<char>(c + 0x20);
        }
    }
    return r;
}

// The sort's input: the third column a name as people type it (mostly as written, one in
// ten in capitals, one in ten in lower case, one in five hundred empty), so rows tie under
// case folding and the sort's tie rules decide. Numbers are written in their shortest form,
// so they read back as they stand; a quoted comma lies past the third column.
std::string csv_ordenar(std::size_t filas) {
    Aleatorio r(0x1F83D9ABFB41BD6BULL);
    std::string csv = "id,codigo,cliente,ciudad,cantidad,importe,tasa,nota,activo,stock\n";
    csv.reserve(filas * 72);
    for (std::size_t i = 0; i < filas; ++i) {
        velto_bench::anexar(csv, entero(i + 1), ",A-", entero(1000 + r.hasta(9000)), ",");
        std::string nombre(kApellidos[r.hasta(kApellidos.size())]);
        velto_bench::anexar(nombre, " ", kApellidos[r.hasta(kApellidos.size())], " ", kNombres[r.hasta(kNombres.size())]);
        const std::size_t escritura = r.hasta(500);
        if (escritura > 0) csv += escritura < 50 ? con_caso(nombre, true) : escritura < 100 ? con_caso(nombre, false) : nombre;
        csv += ',';
        csv += velto_bench::kCiudades[r.hasta(velto_bench::kCiudades.size())];
        velto_bench::anexar(csv, ",", entero(1 + r.hasta(500)), ",", entero(r.hasta(100000)), ".",
                            entero(10 * (1 + r.hasta(9)) + 1 + r.hasta(9)), ",0.", entero(1 + r.hasta(9)), ",");
        csv += r.hasta(100) == 0 ? "\"con, coma\"" : r.hasta(2) ? std::string() : palabra(r);
        velto_bench::anexar(csv, r.hasta(2) ? ",si," : ",no,", entero(r.hasta(1000)), "\n");
    }
    return csv;
}

// The groupings' inputs: the dashboard's ten columns (date, region, channel, product,
// customer, city, quantity, amount, cost, note), the keys in one of three shapes. The
// customer is distinct on every row; region, channel and city have 8, 5 and 8 values.
enum class FormaClave { Corta, Larga, Entera };

std::string csv_agrupar(std::size_t filas, FormaClave forma) {
    Aleatorio r(0x9B05688C2B3E6C1FULL);
    constexpr std::array<std::string_view, 8> kRegiones{"Bajío", "Norte", "Península", "Centro",
                                                        "Occidente", "Pacífico", "Golfo", "Sureste"};
    constexpr std::array<std::string_view, 5> kCanales{"Tienda", "Mayoreo", "Web", "Teléfono", "Catálogo"};
    // A long text: two surnames and a given name.
    const auto larga = [&](std::size_t i) {
        std::string t(kApellidos[i % kApellidos.size()]);
        velto_bench::anexar(t, " ", kApellidos[(i / kApellidos.size()) % kApellidos.size()], " ",
                            kNombres[(i / (kApellidos.size() * kApellidos.size())) % kNombres.size()]);
        return t;
    };
    const auto valor = [&](std::string_view corta, std::size_t i) {
        if (forma == FormaClave::Corta) return std::string(corta);
        if (forma == FormaClave::Larga) return larga(i * 7919 + 13);
        return entero(i + 1);
    };
    std::string csv = "fecha,region,canal,producto,cliente,ciudad,cantidad,importe,costo,nota\n";
    csv.reserve(filas * 90);
    for (std::size_t i = 0; i < filas; ++i) {
        const std::size_t cliente = i * 7919 % filas;  // every customer once, not in order
        velto_bench::anexar(csv, "202", entero(r.hasta(5)), r.hasta(2) ? "-0" : "-1", entero(r.hasta(3)), "-1",
                            entero(r.hasta(10)), ",");
        const std::size_t region = r.hasta(kRegiones.size()), canal = r.hasta(kCanales.size());
        velto_bench::anexar(csv, valor(kRegiones[region], region), ",", valor(kCanales[canal], canal), ",prod-",
                            entero(r.hasta(300)), ",");
        if (forma == FormaClave::Corta) {
            velto_bench::anexar(csv, kApellidos[cliente % kApellidos.size()], " ",
                                kNombres[(cliente / kApellidos.size()) % kNombres.size()], " ", entero(cliente));
        } else if (forma == FormaClave::Larga) {
            velto_bench::anexar(csv, larga(cliente), " ", entero(cliente));
        } else {
            csv += entero(cliente + 1);
        }
        const std::size_t ciudad = r.hasta(velto_bench::kCiudades.size());
        velto_bench::anexar(csv, ",", valor(velto_bench::kCiudades[ciudad], ciudad + 40), ",", entero(1 + r.hasta(40)),
                            ",", entero(r.hasta(10000)), ".", entero(10 + r.hasta(90)), ",", entero(r.hasta(6000)), ".",
                            entero(10 + r.hasta(90)), ",");
        if (r.hasta(3) == 0) csv += palabra(r);
        csv += '\n';
    }
    return csv;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("uso: velto_bench_datos <carpeta>\n", stderr);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const auto falta = [&](const char* nombre) { return !std::filesystem::exists(dir / nombre); };
    const auto escribir = [&](const char* nombre, const std::string& bytes) {
        velto_bench::escribir_archivo((dir / nombre).string(), bytes);
    };
    if (falta("mixto_1M.csv")) escribir("mixto_1M.csv", velto_bench::csv_mixto(1'000'000));
    if (falta("ventas_1M.csv")) escribir("ventas_1M.csv", csv_ventas(1'000'000));
    if (falta("catalogo_100k.csv")) escribir("catalogo_100k.csv", csv_catalogo(100'000));
    if (falta("comparar_a_1M.csv")) escribir("comparar_a_1M.csv", csv_comparar(1'000'000, false));
    if (falta("comparar_b_1M.csv")) escribir("comparar_b_1M.csv", csv_comparar(1'000'000, true));
    if (falta("grupos_1M.csv")) escribir("grupos_1M.csv", csv_grupos(1'000'000));
    if (falta("ordenar_100k.csv")) escribir("ordenar_100k.csv", csv_ordenar(100'000));
    if (falta("ordenar_1M.csv")) escribir("ordenar_1M.csv", csv_ordenar(1'000'000));
    if (falta("ordenar_4M.csv")) escribir("ordenar_4M.csv", csv_ordenar(4'000'000));
    for (const auto& [nombre, forma] : {std::pair{"agrupar_corta_1M.csv", FormaClave::Corta},
                                        std::pair{"agrupar_larga_1M.csv", FormaClave::Larga},
                                        std::pair{"agrupar_entera_1M.csv", FormaClave::Entera}})
        if (falta(nombre)) escribir(nombre, csv_agrupar(1'000'000, forma));
    if (falta("velto_tex_1MB.txt")) escribir("velto_tex_1MB.txt", velto_bench::documento_latex(1 << 20));
    if (falta("libro_100k.xlsx") && !libro((dir / "libro_100k.xlsx").string(), dir.string(), 100'000)) {
        std::fputs("no se escribió el libro\n", stderr);
        return 1;
    }
    if (falta("libro_fresco_100k.xlsx") &&
        !libro_fresco((dir / "libro_fresco_100k.xlsx").string(), dir.string(), 100'000)) {
        std::fputs("no se escribió el libro\n", stderr);
        return 1;
    }
    if (falta("proyecto_1M.vtbr") && !velto_bench::proyecto(1'000'000).guardar(dir / "proyecto_1M.vtbr")) {
        std::fputs("no se escribió el proyecto\n", stderr);
        return 1;
    }
    return 0;
}
