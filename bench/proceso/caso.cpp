// velto_bench_caso <case> <files...>: one benchmark case in a fresh process, as a program
// does it: the input is read from disk through the real loader, the operation runs once,
// the process ends normally. The harness (bench/comparar.py) times the whole process and
// reads its peak resident size; this driver prints, one "name=value" per line, what only
// it can see: the seconds of the operation alone (its first and only run in this process),
// the resident size before and after, and a check value the harness compares with the peer's.
//
//   cargar_csv F              load F                     rows
//   leer_xlsx F               load F's first sheet       rows, bytes resident for the table
//   columna_calculada F       load F, then time one computed column [cantidad]*[importe]+1;
//                             its peak resident size beside the bytes the table holds
//   unir L R                  load L and R, then time one left join on their first columns
//   ordenar F [C]             load F, then time sorting the whole rows by column C (from 0,
//                             the first when not given); its peak resident size beside the
//                             bytes the table holds
//   escribir_csv F S          load F, then time writing it to S as CSV (temporary, fsync, rename)
//   ordenar_csv F C S         as a user sorts a file: load F, sort by column C (from 0, text
//                             compared without case), write S as CSV (temporary, fsync, rename)
//   cruce_tabla F             load F, then time the cross-tab of column 2 summed by column 1
//   formula_filas F           load F, then time [cantidad]*[importe]+1 on every row, summed
//   formula_larga F N         load F, then time one computed column of N terms (even),
//                             [cantidad] + [importe] + [cantidad] + ...; the seconds per
//                             1,000 terms (the whole in segundos_totales), and the column's
//                             sum per pair of terms
//   buscarx L R               load L and R, then time BUSCARX of every left key in R, summed
//   escribir_vtbr F S         read project F, then time serializar and writing it to S in 1 MiB pieces
//   guardar_vtbr F S          read project F, then time guardar to S (temporary, fsync, rename)
//   comparar A B              load A and B, then time comparar_tablas keyed by their first
//                             column; matched rows, and the peak resident size during the
//                             comparison beside the bytes the two tables hold
#include "informe.hpp"
#include "tabro_core/archivo.hpp"
#include "tabro_core/cargadores.hpp"
#include "tabro_core/csv.hpp"
#include "tabro_core/multitabla.hpp"
#include "tabro_core/perfil.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_engine/columnas_calculadas.hpp"
#include "tabro_engine/evaluador.hpp"
#include "velto_cotra_core/comparacion.hpp"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {


using velto_bench::Cronometro;
using velto_bench::fallar;
using velto_bench::informar;
using velto_bench::pico_residente;
using velto_bench::reiniciar_pico;
using velto_bench::residente;

// Prints the operation's seconds and what it cost.
void informar_operacion(const Cronometro& c, double segundos) {
    informar("segundos", segundos);
    c.informar_uso();
}

std::expected<tabro::TablaDatos, tabro::ErrorTabla> cargar(const char* ruta) {
    return tabro::cargar_tabla_csv(ruta, tabro::SeparadorPorDefecto::Coma);
}

int cargar_csv(const char* ruta) {
    const auto t = cargar(ruta);
    if (!t) return fallar(t.error().mensaje());
    informar("filas", static_cast<double>(t->filas.size()));
    return 0;
}

// The table's own resident bytes: what the process holds after the load once the
// allocator has given back what it no longer uses, less what it held before.
int leer_xlsx(const char* ruta) {
    const double antes = residente();
    const Cronometro c;
    const auto t = tabro::cargar_tabla_hoja_excel(ruta, std::nullopt);
    if (!t) return fallar(t.error().mensaje());
    informar_operacion(c, c.segundos());
    malloc_trim(0);
    informar("control", static_cast<double>(t->filas.size()));
    informar("bytes_tabla", residente() - antes);
    return 0;
}

int columna_calculada(const char* ruta) {
    const double antes = residente();
    auto t = cargar(ruta);
    if (!t) return fallar(t.error().mensaje());
    malloc_trim(0);
    const double tabla = residente() - antes;
    const tabro::TablasEnlazadas enlaces;
    reiniciar_pico();
    const Cronometro cronometro;
    const auto c = tabro::agregar_columna_calculada(*t, "c", "[cantidad]*[importe]+1", tabro::TipoColumna::Automatico,
                                                    enlaces);
    const double s = cronometro.segundos();
    if (!c) return fallar(c.error().mensaje());
    informar_operacion(cronometro, s);
    informar("pico_operacion", pico_residente() - antes);
    informar("bytes_tabla", tabla);
    double suma = 0;
    for (const tabro::VistaFila& f : t->filas) {
        if (f[*c].es_numero()) suma += f[*c].como_numero();
    }
    informar("control", suma);
    return 0;
}

// A formula evaluated on every row and summed, as the sheet evaluates a row formula.
int sumar_formula(const tabro::TablaDatos& t, const tabro::TablasEnlazadas& enlaces, std::string_view formula) {
    const auto arbol = tabro::parsear_formula(formula);
    if (!arbol) return fallar(arbol.error().mensaje());
    const Cronometro c;
    tabro::EvaluacionEnFilas evaluacion(*arbol, t, enlaces);
    double suma = 0;
    for (std::size_t fila = 0; fila < t.filas.size(); ++fila) {
        const auto v = evaluacion.evaluar(fila);
        if (!v) return fallar(v.error().mensaje());
        if (v->es_numero()) suma += v->como_numero();
    }
    informar_operacion(c, c.segundos());
    informar("control", suma);
    return 0;
}

int formula_filas(const char* ruta) {
    const auto t = cargar(ruta);
    if (!t) return fallar(t.error().mensaje());
    return sumar_formula(*t, tabro::TablasEnlazadas{}, "[cantidad]*[importe]+1");
}

// A formula as long as a column of terms: its cost per term, so that a short and a long one
// compare directly.
int formula_larga(const char* ruta, const char* terminos) {
    const std::size_t n = static_cast<std::size_t>(std::strtoull(terminos, nullptr, 10));
    if (n < 2 || n % 2 != 0) return fallar("el número de términos debe ser par");
    auto t = cargar(ruta);
    if (!t) return fallar(t.error().mensaje());
    std::string formula = "[cantidad]";
    for (std::size_t i = 1; i < n; ++i) formula += i % 2 ? " + [importe]" : " + [cantidad]";
    const tabro::TablasEnlazadas enlaces;
    const Cronometro cronometro;
    const auto c = tabro::agregar_columna_calculada(*t, "c", formula, tabro::TipoColumna::Automatico, enlaces);
    const double s = cronometro.segundos();
    if (!c) return fallar(c.error().mensaje());
    informar_operacion(cronometro, s * 1000.0 / static_cast<double>(n));
    informar("segundos_totales", s);
    double suma = 0;
    for (const tabro::VistaFila& f : t->filas) {
        if (f[*c].es_numero()) suma += f[*c].como_numero();
    }
    informar("control", suma / static_cast<double>(n / 2));
    return 0;
}

// The lookup builds its key index inside the operation, on its first row.
int buscarx(const char* ruta, const char* catalogo) {
    const auto t = cargar(ruta);
    if (!t) return fallar(t.error().mensaje());
    auto c = cargar(catalogo);
    if (!c) return fallar(c.error().mensaje());
    tabro::TablasEnlazadas enlaces;
    enlaces.agregar("Catalogo", std::make_shared<const tabro::TablaDatos>(std::move(*c)));
    return sumar_formula(*t, enlaces, "BUSCARX([sku], 'Catalogo', 'sku', 'precio')");
}

int unir(const char* izquierda, const char* derecha) {
    const auto l = cargar(izquierda);
    if (!l) return fallar(l.error().mensaje());
    const auto r = cargar(derecha);
    if (!r) return fallar(r.error().mensaje());
    tabro::OpcionesUnion o;
    o.tipo_union = tabro::TipoUnion::Izquierda;
    const Cronometro c;
    const auto u = tabro::unir_tablas(*l, *r, o);
    const double s = c.segundos();
    if (!u) return fallar(u.error().mensaje());
    informar_operacion(c, s);
    informar("control", static_cast<double>(u->filas_resultado));
    return 0;
}

int ordenar(const char* ruta, std::size_t columna) {
    const double antes = residente();
    auto t = cargar(ruta);
    if (!t) return fallar(t.error().mensaje());
    malloc_trim(0);
    const double tabla = residente() - antes;
    reiniciar_pico();
    const Cronometro c;
    t->ordenar_por_columna(columna, false);
    informar_operacion(c, c.segundos());
    informar("pico_operacion", pico_residente() - antes);
    informar("bytes_tabla", tabla);
    informar("control", static_cast<double>(t->filas.size()));
    return 0;
}

int escribir_csv(const char* ruta, const char* salida) {
    const auto t = cargar(ruta);
    if (!t) return fallar(t.error().mensaje());
    const Cronometro c;
    const auto escrito = tabro::exportar_tabla_csv_hoja(*t, salida);
    if (!escrito) return fallar(escrito.error().mensaje());
    informar_operacion(c, c.segundos());
    return 0;
}

int ordenar_csv(const char* ruta, const char* columna, const char* salida) {
    auto t = cargar(ruta);
    if (!t) return fallar(t.error().mensaje());
    const Cronometro c;
    t->ordenar_por_columna(static_cast<std::size_t>(std::atoi(columna)), false);
    const double ordenado = c.segundos();
    const auto escrito = tabro::exportar_tabla_csv_hoja(*t, salida);
    if (!escrito) return fallar(escrito.error().mensaje());
    informar("segundos_orden", ordenado);
    informar_operacion(c, c.segundos());
    informar("control", static_cast<double>(t->filas.size() + 1));
    return 0;
}

std::expected<tabro::ProyectoVtbr, tabro::ErrorTabla> leer_proyecto(const char* ruta) {
    const auto bytes = tabro::leer_archivo(ruta);
    if (!bytes) return std::unexpected(bytes.error());
    return tabro::ProyectoVtbr::desde_json(*bytes);
}

// The cross-tab window's computation: sum of the second column by the first.
int cruce_tabla(const char* ruta) {
    auto t = cargar(ruta);
    if (!t) return fallar(t.error().mensaje());
    const Cronometro c;
    const auto r = tabro::calcular_cruce(*t, 0, 1, tabro::AgregacionCruceTabla::Suma, std::nullopt);
    informar_operacion(c, c.segundos());
    if (!r) return fallar("sin resultado");
    informar("control", static_cast<double>(r->filas.size()));
    return 0;
}

int escribir_vtbr(const char* ruta, const char* salida) {
    const auto p = leer_proyecto(ruta);
    if (!p) return fallar(p.error().mensaje());
    const Cronometro c;
    const auto texto = p->serializar();
    if (!texto) return fallar(texto.error().mensaje());
    const int fd = ::open(salida, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fallar("no se abrió la salida");
    std::size_t escritos = 0;
    // In pieces, as Python's json.dump writes: one huge write makes the kernel map the whole
    // text at once, which costs more here than the writing itself.
    constexpr std::size_t kPieza = std::size_t{1} << 20;
    while (escritos < texto->size()) {
        const ssize_t n = ::write(fd, texto->data() + escritos, std::min(kPieza, texto->size() - escritos));
        if (n <= 0) break;
        escritos += static_cast<std::size_t>(n);
    }
    ::close(fd);
    informar_operacion(c, c.segundos());
    if (escritos != texto->size()) return fallar("no se escribió la salida");
    return 0;
}

int guardar_vtbr(const char* ruta, const char* salida) {
    const auto p = leer_proyecto(ruta);
    if (!p) return fallar(p.error().mensaje());
    const Cronometro c;
    const auto r = p->guardar(salida);
    informar_operacion(c, c.segundos());
    if (!r) return fallar(r.error().mensaje());
    return 0;
}

int comparar(const char* ruta_a, const char* ruta_b) {
    const double antes = residente();
    const auto a = cargar(ruta_a);
    if (!a) return fallar(a.error().mensaje());
    const auto b = cargar(ruta_b);
    if (!b) return fallar(b.error().mensaje());
    malloc_trim(0);
    const double tablas = residente() - antes;
    cotra::OpcionesComparacion o;
    o.columnas_clave = {a->encabezados.at(0)};
    o.tolerancia_numerica = 0.001;
    reiniciar_pico();
    const Cronometro cronometro;
    const auto r = cotra::comparar_tablas(*a, *b, o);
    const double s = cronometro.segundos();
    informar_operacion(cronometro, s);
    informar("pico_comparacion", pico_residente() - antes);
    informar("bytes_tablas", tablas);
    informar("modificadas", static_cast<double>(r.modificadas));
    informar("control", static_cast<double>(r.identicas + r.modificadas));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view caso = argc > 1 ? argv[1] : "";
    informar("residente_inicio", residente());
    if (caso == "cargar_csv" && argc == 3) return cargar_csv(argv[2]);
    if (caso == "leer_xlsx" && argc == 3) return leer_xlsx(argv[2]);
    if (caso == "columna_calculada" && argc == 3) return columna_calculada(argv[2]);
    if (caso == "unir" && argc == 4) return unir(argv[2], argv[3]);
    if (caso == "formula_filas" && argc == 3) return formula_filas(argv[2]);
    if (caso == "formula_larga" && argc == 4) return formula_larga(argv[2], argv[3]);
    if (caso == "buscarx" && argc == 4) return buscarx(argv[2], argv[3]);
    if (caso == "ordenar" && (argc == 3 || argc == 4))
        return ordenar(argv[2], argc == 4 ? static_cast<std::size_t>(std::atoi(argv[3])) : 0);
    if (caso == "escribir_csv" && argc == 4) return escribir_csv(argv[2], argv[3]);
    if (caso == "ordenar_csv" && argc == 5) return ordenar_csv(argv[2], argv[3], argv[4]);
    if (caso == "cruce_tabla" && argc == 3) return cruce_tabla(argv[2]);
    if (caso == "escribir_vtbr" && argc == 4) return escribir_vtbr(argv[2], argv[3]);
    if (caso == "guardar_vtbr" && argc == 4) return guardar_vtbr(argv[2], argv[3]);
    if (caso == "comparar" && argc == 4) return comparar(argv[2], argv[3]);
    return fallar("uso: velto_bench_caso <caso> <archivos...> (véase bench/README.md)");
}
