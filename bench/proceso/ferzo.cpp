// velto_bench_ferzo <case> <files...>: the connector's whole-process cases, one case in a
// fresh process through the universal converter, printing "name=value" lines as
// velto_bench_caso does (bench/comparar.py reads them): the rows built as the check value,
// and the operation's seconds and cost.
//
//   datos D        writes into folder D (kept when there): pedidos_200k.json (about 50 MB,
//                  200k nested orders), pedidos_200k.xml (about 50 MB, 200k orders as
//                  elements with attributes, nested and repeated children) and csv_1000x1000.zip (1000 CSV members of 1000
//                  rows, deflated)
//   convertir F    convertir_archivo_a_tabla of F                       rows
#include "../par.hpp"
#include "informe.hpp"

#include "velto_ferzo_core/conversor.hpp"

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

constexpr std::size_t kPedidos = 200'000;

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
        s += entero(r.hasta(100000)) + "." + entero(10 + r.hasta(90)) + ", \"pagado\": ";
        s += r.hasta(2) ? "true" : "false";
        s += ", \"sku\": \"00";
        s += entero(100 + r.hasta(900));
        s += "\", \"tags\": [\"";
        s += palabra(r, 4);
        s += "\", ";
        s += entero(r.hasta(10));
        s += "], \"nota\": ";
        if (r.hasta(4) == 0) {
            s += "null";
        } else {
            s += '"';
            s += palabra(r, 20);
            s += '"';
        }
        s += i + 1 < n ? "},\n" : "}\n";
    }
    s += "]\n";
    return s;
}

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
        if (r.hasta(4) != 0) s += palabra(r, 20) + " &amp; " + palabra(r, 4);
        s += "</nota></pedido>\n";
    }
    s += "</pedidos>\n";
    return s;
}

int escribir_zip(const std::filesystem::path& ruta, std::size_t miembros, std::size_t filas) {
    int error = 0;
    zip_t* z = zip_open(ruta.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) return fallar("no se pudo crear " + ruta.string());
    Aleatorio r(0x3C6EF372FE94F82BULL);
    for (std::size_t m = 0; m < miembros; ++m) {
        std::string csv = "id,sucursal,producto,cantidad,precio,nota\n";
        for (std::size_t i = 0; i < filas; ++i) {
            csv += entero(m * filas + i) + ',';
            csv += velto_bench::kCiudades[r.hasta(velto_bench::kCiudades.size())];
            csv += ',' + palabra(r, 8) + ',' + entero(1 + r.hasta(20)) + ',' + entero(r.hasta(1000)) + '.' +
                   entero(10 + r.hasta(90)) + ',' + palabra(r, 12) + '\n';
        }
        void* copia = std::malloc(csv.size());
        std::memcpy(copia, csv.data(), csv.size());
        zip_source_t* fuente = zip_source_buffer(z, copia, csv.size(), 1);
        const std::string nombre = "sucursal_" + entero(m / 100) + "/ventas_" + entero(m) + ".csv";
        if (!fuente || zip_file_add(z, nombre.c_str(), fuente, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(fuente);
            zip_discard(z);
            return fallar("no se pudo escribir el zip");
        }
    }
    if (zip_close(z) != 0) return fallar("no se pudo cerrar el zip");
    return 0;
}

int datos(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::exists(dir / "pedidos_200k.json"))
        velto_bench::escribir_archivo((dir / "pedidos_200k.json").string(), json_pedidos(kPedidos));
    if (!std::filesystem::exists(dir / "pedidos_200k.xml"))
        velto_bench::escribir_archivo((dir / "pedidos_200k.xml").string(), xml_pedidos(kPedidos));
    if (!std::filesystem::exists(dir / "csv_1000x1000.zip")) return escribir_zip(dir / "csv_1000x1000.zip", 1000, 1000);
    return 0;
}

int convertir(const std::filesystem::path& ruta) {
    const Cronometro reloj;
    auto tabla = ferzo::convertir_archivo_a_tabla(ruta, ferzo::OpcionesPdf{});
    if (!tabla) return fallar(tabla.error());
    reloj.informar_operacion();
    informar("control", static_cast<double>(tabla->filas.size()));
    informar("columnas", static_cast<double>(tabla->encabezados.size()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view caso = argc > 1 ? argv[1] : "";
    if (caso == "datos" && argc == 3) return datos(argv[2]);
    if (caso == "convertir" && argc == 3) return convertir(argv[2]);
    return fallar("uso: velto_bench_ferzo <caso> <archivos...> (véase bench/README.md)");
}
