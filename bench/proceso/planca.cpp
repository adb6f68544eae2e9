// velto_bench_planca <case> <files...>: the form model's whole-process cases, one case in a
// fresh process, printing "name=value" lines as velto_bench_caso does (bench/comparar.py
// reads them): the seconds of the operation alone, what it cost, and a check value.
//
//   datos D            writes into folder D (kept when there): formulario_100k.vplc, a form of
//                      ten fields (folio and key refusing duplicates) with 100k records, every
//                      rule met but 200 repeated folios and 200 repeated keys; the same records
//                      as formulario_100k.csv (the responses to import and sqlite3's input) and
//                      as the sheet project formulario_100k.vtbr; the empty form
//                      formulario_vacio.vplc
//   auditar F          loads the form F, then times its audit          rows with errors
//   importar F C       loads the form F and imports the responses C (the whole process counts)
//                                                                      rows with errors
//   cargar_vplc F      reads the form document F (cargar_archivo)      records
//   guardar_vplc F S   loads F, then times saving it to S (temporary file, fsync, rename)
//   cargar_vtbr P      reads the sheet project P                       rows
//   guardar_vtbr P S   loads P, then times saving it to S
#include "../par.hpp"
#include "informe.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/proyecto.hpp"
#include "velto_planca_core/modelo.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace {

using velto_bench::Aleatorio;
using velto_bench::Cronometro;
using velto_bench::entero;
using velto_bench::fallar;
using velto_bench::informar;

constexpr std::size_t kFilas = 100'000;
constexpr std::array<std::string_view, 4> kEstados{"Abierto", "En proceso", "Cerrado", "Cancelado"};

planca::PlantillaFormulario plantilla() {
    using planca::TipoCampo;
    const auto campo = [](std::string columna, TipoCampo tipo) {
        planca::CampoFormulario c = planca::CampoFormulario::por_defecto();
        c.id = columna;
        c.etiqueta = columna;
        c.columna_destino = std::move(columna);
        c.tipo = tipo;
        c.obligatorio = true;
        return c;
    };
    planca::PlantillaFormulario p;
    p.nombre = "Solicitudes";
    p.campos = {campo("folio", TipoCampo::FolioCodigo), campo("clave", TipoCampo::TextoCorto),
                campo("nombre", TipoCampo::TextoCorto), campo("correo", TipoCampo::Correo),
                campo("telefono", TipoCampo::Telefono), campo("fecha", TipoCampo::Fecha),
                campo("importe", TipoCampo::Moneda), campo("cantidad", TipoCampo::Numero),
                campo("estado", TipoCampo::ListaOpciones), campo("nota", TipoCampo::TextoLargo)};
    p.campos[0].permitir_duplicado = false;
    p.campos[0].patron_prefijo = "F-";
    p.campos[1].permitir_duplicado = false;
    p.campos[1].mascara = "AAA-999999";
    p.campos[6].min_valor = 0;
    p.campos[7].max_valor = 1000;
    p.campos[8].opciones.assign(kEstados.begin(), kEstados.end());
    p.campos[9].obligatorio = false;
    return p;
}

// The responses: every 500th row repeats an earlier folio, every 500th row from the 250th an
// earlier key in small letters.
std::string csv_respuestas() {
    Aleatorio r;
    std::string s = "folio,clave,nombre,correo,telefono,fecha,importe,cantidad,estado,nota\n";
    s.reserve(kFilas * 110);
    for (std::size_t i = 0; i < kFilas; ++i) {
        const std::size_t folio = i % 500 == 499 ? r.hasta(i) : i;
        s += "F-" + entero(100000 + folio) + ',';
        const std::size_t clave = i % 500 == 249 ? r.hasta(i) : i;
        s += std::string(i % 500 == 249 ? "abc" : "ABC") + "-" + entero(100000 + clave) + ',';
        s += velto_bench::palabra(r, 6, true) + ' ' + velto_bench::palabra(r) + ',';
        s += velto_bench::palabra(r, 6) + '@' + velto_bench::palabra(r, 4) + ".com,";
        s += "55 " + entero(1000 + r.hasta(9000)) + ' ' + entero(1000 + r.hasta(9000)) + ',';
        s += "202" + entero(r.hasta(5)) + "-0" + entero(1 + r.hasta(9)) + "-1" + entero(r.hasta(10)) + ',';
        s += entero(r.hasta(100000)) + '.' + entero(10 + r.hasta(90)) + ',' + entero(1 + r.hasta(999)) + ',';
        s += kEstados[r.hasta(kEstados.size())];
        s += ',';
        if (r.hasta(3) == 0) s += velto_bench::palabra(r);
        s += '\n';
    }
    return s;
}

std::expected<planca::ProyectoVplc, std::string> cargar_formulario(const char* ruta) {
    auto d = planca::ProyectoVplc::cargar_archivo(ruta);
    if (!d) return std::unexpected(d.error().mensaje());
    return std::move(*d);
}

int datos(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const auto csv = dir / "formulario_100k.csv";
    if (!std::filesystem::exists(csv)) velto_bench::escribir_archivo(csv.string(), csv_respuestas());
    planca::ProyectoVplc vacio = planca::ProyectoVplc::desde_plantilla(plantilla());
    if (!std::filesystem::exists(dir / "formulario_vacio.vplc")) {
        if (auto r = vacio.guardar_archivo(dir / "formulario_vacio.vplc"); !r) return fallar(r.error().mensaje());
    }
    if (!std::filesystem::exists(dir / "formulario_100k.vplc")) {
        if (auto r = vacio.importar_respuestas_csv(csv); !r) return fallar(r.error());
        if (auto r = vacio.guardar_archivo(dir / "formulario_100k.vplc"); !r) return fallar(r.error().mensaje());
    }
    if (!std::filesystem::exists(dir / "formulario_100k.vtbr")) {
        auto d = cargar_formulario((dir / "formulario_100k.vplc").c_str());
        if (!d) return fallar(d.error());
        tabro::ProyectoVtbr p;
        p.tabla = d->registros;
        if (auto r = p.guardar(dir / "formulario_100k.vtbr"); !r) return fallar(r.error().mensaje());
    }
    return 0;
}

int auditar(const char* ruta) {
    const auto d = cargar_formulario(ruta);
    if (!d) return fallar(d.error());
    const Cronometro c;
    const planca::ResultadoAuditoria a = d->auditar_registros(d->registros);
    c.informar_operacion();
    informar("control", static_cast<double>(a.size()));
    return 0;
}

int importar(const char* ruta, const char* csv) {
    auto d = cargar_formulario(ruta);
    if (!d) return fallar(d.error());
    const Cronometro c;
    const auto r = d->importar_respuestas_csv(csv);
    c.informar_operacion();
    if (!r) return fallar(r.error());
    informar("filas", static_cast<double>(r->filas_importadas));
    informar("control", static_cast<double>(r->filas_con_errores));
    return 0;
}

int cargar_vplc(const char* ruta) {
    const Cronometro c;
    const auto d = cargar_formulario(ruta);
    c.informar_operacion();
    if (!d) return fallar(d.error());
    informar("control", static_cast<double>(d->registros.filas.size()));
    return 0;
}

int guardar_vplc(const char* ruta, const char* salida) {
    const auto d = cargar_formulario(ruta);
    if (!d) return fallar(d.error());
    const Cronometro c;
    const auto r = d->guardar_archivo(salida);
    c.informar_operacion();
    if (!r) return fallar(r.error().mensaje());
    informar("bytes", static_cast<double>(std::filesystem::file_size(salida)));
    return 0;
}

int cargar_vtbr(const char* ruta) {
    const Cronometro c;
    const auto p = tabro::ProyectoVtbr::cargar(ruta);
    c.informar_operacion();
    if (!p) return fallar(p.error().mensaje());
    informar("control", static_cast<double>(p->tabla ? p->tabla->filas.size() : 0));
    return 0;
}

int guardar_vtbr(const char* ruta, const char* salida) {
    const auto p = tabro::ProyectoVtbr::cargar(ruta);
    if (!p) return fallar(p.error().mensaje());
    const Cronometro c;
    const auto r = p->guardar(salida);
    c.informar_operacion();
    if (!r) return fallar(r.error().mensaje());
    informar("bytes", static_cast<double>(std::filesystem::file_size(salida)));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view caso = argc > 1 ? argv[1] : "";
    if (caso == "datos" && argc == 3) return datos(argv[2]);
    if (caso == "auditar" && argc == 3) return auditar(argv[2]);
    if (caso == "importar" && argc == 4) return importar(argv[2], argv[3]);
    if (caso == "cargar_vplc" && argc == 3) return cargar_vplc(argv[2]);
    if (caso == "guardar_vplc" && argc == 4) return guardar_vplc(argv[2], argv[3]);
    if (caso == "cargar_vtbr" && argc == 3) return cargar_vtbr(argv[2]);
    if (caso == "guardar_vtbr" && argc == 4) return guardar_vtbr(argv[2], argv[3]);
    return fallar("uso: velto_bench_planca <caso> <archivos...> (véase bench/README.md)");
}
