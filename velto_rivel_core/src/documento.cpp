// The .vrvl document: the flow, its nodes and links, and the advanced blocks, written and
// read through the suite's strict JSON reader and writer.
#include "velto_rivel_core/modelo.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <tuple>
#include <utility>

#include "tabro_core/archivo.hpp"
#include "tabro_core/archivo_memoria.hpp"

namespace rivel {

namespace json = tabro::json;

namespace {

using B = OperacionAvanzadaRivel;

// The position of each name is the numeric value of its PuertoSalida: writing indexes the array
// with the enum and reading turns the position back into it. Reordering either side alone would
// change the meaning of saved documents, and a new enum value needs its name here.
constexpr std::array<std::string_view, 6> kNombresSalida{"Principal", "Verdadero", "Falso",
                                                         "RamaA",     "RamaB",     "RamaOtros"};
constexpr std::array<std::string_view, 2> kNombresEntrada{"Principal", "Secundaria"};
// Same order as the alternatives of B::Variante, because serializar picks the name by the
// variant's index. The records in kRegistrosBloque and the readers in kLecturas must follow this
// order too, so a new block is added at the same position in all of them.
constexpr std::array<std::string_view, 8> kNombresBloque{"CondicionalSi", "PuertaLogica",      "SelectorSwitch",
                                                         "BifurcarRama",  "UnirRamas",         "CicloBucle",
                                                         "CompuertaValidacion", "EtiquetarRama"};
// Indexed by the numeric value of OperadorLogico, under the same rule as the port names. The two
// mode lists below work alike.
constexpr std::array<std::string_view, 4> kNombresOperador{"And", "Or", "Xor", "Not"};
constexpr std::array<std::string_view, 3> kNombresModoUnir{"AnexarFilas", "AnexarSinDuplicados", "CruzarPorClave"};
constexpr std::array<std::string_view, 2> kNombresModoCiclo{"RepetirNVeces", "IterarPorVudiv"};
// Highest version desde_json accepts. It is also the one quoted in the incompatible version error.
constexpr std::uint32_t kVersionMaxima = 2;

// A format pairs the reader and the writer of one value type and is given to json::campo as its
// second argument. Keeping both halves on the same name table is what lets a written port be read
// back.
struct FormatoSalida {
    static bool leer(json::Lector& l, PuertoSalida& p) { return json::leer_nombre(l, kNombresSalida, p); }
    static void escribir(json::Escritor& e, PuertoSalida p) { e.cadena(kNombresSalida[static_cast<std::size_t>(p)]); }
};
struct FormatoEntrada {
    static bool leer(json::Lector& l, PuertoEntrada& p) { return json::leer_nombre(l, kNombresEntrada, p); }
    static void escribir(json::Escritor& e, PuertoEntrada p) {
        e.cadena(kNombresEntrada[static_cast<std::size_t>(p)]);
    }
};
// Reading goes through the free deserializar defined further down, so a field of a block and a
// direct caller of that function accept the same names. The two mode formats do the same.
struct FormatoOperador {
    static bool leer(json::Lector& l, OperadorLogico& o) { return deserializar(l, o); }
    static void escribir(json::Escritor& e, OperadorLogico o) { e.cadena(kNombresOperador[static_cast<std::size_t>(o)]); }
};
struct FormatoModoUnir {
    static bool leer(json::Lector& l, ModoUnirRamas& m) { return deserializar(l, m); }
    static void escribir(json::Escritor& e, ModoUnirRamas m) { e.cadena(kNombresModoUnir[static_cast<std::size_t>(m)]); }
};
struct FormatoModoCiclo {
    static bool leer(json::Lector& l, ModoCiclo& m) { return deserializar(l, m); }
    static void escribir(json::Escritor& e, ModoCiclo m) { e.cadena(kNombresModoCiclo[static_cast<std::size_t>(m)]); }
};

// Recipe steps belong to the table core, so their form in the document is whatever PasoReceta
// itself writes and reads.
struct FormatoPaso {
    static bool leer(json::Lector& l, tabro::PasoReceta& p) { return tabro::PasoReceta::deserializar(l, p); }
    static void escribir(json::Escritor& e, const tabro::PasoReceta& p) { p.serializar(e); }
};

// Exactly two numbers; a position that is not finite is written as 0.0, the value a
// missing position reads as, so the document always opens again.
struct FormatoPosicion {
    // One wording for two errors: a value that is not an array, and an array that ends too soon.
    static constexpr std::string_view kEsperado = "an array of length 2";
    static bool leer(json::Lector& l, PosicionVisual& p) {
        if (!l.abrir_arreglo(kEsperado)) return false;
        // Pointers to the two members let one loop fill x first and then y, the order in which
        // escribir puts them.
        float* coordenadas[] = {&p.x, &p.y};
        for (std::size_t i = 0; i < 2; ++i) {
            bool hay = false;
            if (!l.siguiente_elemento(hay)) return false;
            // An array that ends early reports the count it reached: with a single number, i is 1
            // when the end is found, so the error says length 1.
            if (!hay) return l.fallar(json::mensajes::longitud_invalida(i, kEsperado));
            if (!l.leer_f32(*coordenadas[i])) return false;
        }
        // The loop stops after the second number, so whatever follows it in the array is left for
        // this call to deal with.
        return l.cerrar_arreglo_registro();
    }
    static void escribir(json::Escritor& e, const PosicionVisual& p) {
        // JSON has no way to spell NaN or infinity. Each coordinate is checked alone: NaN with
        // 12.5 is written as zero and 12.5, so the good half is kept.
        const auto finito = [](float v) { return std::isfinite(v) ? v : 0.0F; };
        e.abrir_arreglo();
        e.numero_f32(finito(p.x));
        e.numero_f32(finito(p.y));
        e.cerrar_arreglo();
    }
};

// The block of a node is optional: null in the document stands for no block, and a node without
// one is written as null.
struct FormatoBloque {
    static bool leer(json::Lector& l, std::optional<B>& b) {
        bool nulo = false;
        // The return value says whether reading went well, and nulo whether a null was found. The
        // two must be tested apart, since a missing null is no error.
        if (!l.leer_nulo_si_hay(nulo)) return false;
        if (nulo) {
            b.reset();
            return true;
        }
        // The block is created first and read in place. After a failed read the optional therefore
        // still holds a block, so a caller must go by the returned false and not by whether b has
        // a value.
        return B::deserializar(l, b.emplace());
    }
    static void escribir(json::Escritor& e, const std::optional<B>& b) {
        if (b) {
            b->serializar(e);
        } else {
            e.nulo();
        }
    }
};

// ---- advanced blocks ----

constexpr json::CampoDe<B::CondicionalSi> kCamposSi[] = {
    json::campo<&B::CondicionalSi::formula_condicion>("formula_condicion", json::kRequerido),
    json::campo<&B::CondicionalSi::etiqueta_verdadero>("etiqueta_verdadero"),
    json::campo<&B::CondicionalSi::etiqueta_falso>("etiqueta_falso"),
};
// Both conditions are required whatever the operator is, so a Not gate must carry condicion_b as
// well. Only the flag column may be left out.
constexpr json::CampoDe<B::PuertaLogica> kCamposPuerta[] = {
    json::campo<&B::PuertaLogica::operador, FormatoOperador>("operador", json::kRequerido),
    json::campo<&B::PuertaLogica::condicion_a>("condicion_a", json::kRequerido),
    json::campo<&B::PuertaLogica::condicion_b>("condicion_b", json::kRequerido),
    json::campo<&B::PuertaLogica::columna_bandera>("columna_bandera"),
};
// The column and both cases are required; whether upper and lower case differ may be left out.
constexpr json::CampoDe<B::SelectorSwitch> kCamposSwitch[] = {
    json::campo<&B::SelectorSwitch::columna>("columna", json::kRequerido),
    json::campo<&B::SelectorSwitch::caso_a>("caso_a", json::kRequerido),
    json::campo<&B::SelectorSwitch::caso_b>("caso_b", json::kRequerido),
    json::campo<&B::SelectorSwitch::sensible_mayusculas>("sensible_mayusculas"),
};
// Nothing is required, so an empty object is a valid fork. The object must still be there, because
// deserializar refuses a bare name.
constexpr json::CampoDe<B::BifurcarRama> kCamposBifurcar[] = {
    json::campo<&B::BifurcarRama::etiqueta_rama_a>("etiqueta_rama_a"),
    json::campo<&B::BifurcarRama::etiqueta_rama_b>("etiqueta_rama_b"),
};
// The key column is optional because not every mode uses one: the sample flow with branches
// appends rows and leaves it empty.
constexpr json::CampoDe<B::UnirRamas> kCamposUnir[] = {
    json::campo<&B::UnirRamas::modo, FormatoModoUnir>("modo", json::kRequerido),
    json::campo<&B::UnirRamas::columna_clave>("columna_clave"),
};
// The iteration count is required in both modes; the sample flow, which uses IterarPorVudiv, still
// gives it as 1. The stop condition may be absent.
constexpr json::CampoDe<B::CicloBucle> kCamposCiclo[] = {
    json::campo<&B::CicloBucle::modo, FormatoModoCiclo>("modo", json::kRequerido),
    json::campo<&B::CicloBucle::iteraciones>("iteraciones", json::kRequerido),
    json::campo<&B::CicloBucle::columna_vudiv>("columna_vudiv"),
    json::campo<&B::CicloBucle::columna_objetivo>("columna_objetivo", json::kRequerido),
    json::campo<&B::CicloBucle::formula_iteracion>("formula_iteracion", json::kRequerido),
    json::campo<&B::CicloBucle::condicion_parada>("condicion_parada"),
};
// Only the formula is required. Stopping on failure and the alert text are settings that may be
// absent.
constexpr json::CampoDe<B::CompuertaValidacion> kCamposCompuerta[] = {
    json::campo<&B::CompuertaValidacion::formula_agregada>("formula_agregada", json::kRequerido),
    json::campo<&B::CompuertaValidacion::detener_si_falla>("detener_si_falla"),
    json::campo<&B::CompuertaValidacion::mensaje_alerta>("mensaje_alerta"),
};
// Both fields are required, since a tag needs a column and a value to put in it.
constexpr json::CampoDe<B::EtiquetarRama> kCamposEtiquetar[] = {
    json::campo<&B::EtiquetarRama::columna_etiqueta>("columna_etiqueta", json::kRequerido),
    json::campo<&B::EtiquetarRama::valor_etiqueta>("valor_etiqueta", json::kRequerido),
};

// Errors name a variant's value as "struct variant OperacionAvanzadaRivel::<Variante>".
constexpr std::tuple kRegistrosBloque{
    json::RegistroDe<B::CondicionalSi>{"variant OperacionAvanzadaRivel::CondicionalSi", kCamposSi},
    json::RegistroDe<B::PuertaLogica>{"variant OperacionAvanzadaRivel::PuertaLogica", kCamposPuerta},
    json::RegistroDe<B::SelectorSwitch>{"variant OperacionAvanzadaRivel::SelectorSwitch", kCamposSwitch},
    json::RegistroDe<B::BifurcarRama>{"variant OperacionAvanzadaRivel::BifurcarRama", kCamposBifurcar},
    json::RegistroDe<B::UnirRamas>{"variant OperacionAvanzadaRivel::UnirRamas", kCamposUnir},
    json::RegistroDe<B::CicloBucle>{"variant OperacionAvanzadaRivel::CicloBucle", kCamposCiclo},
    json::RegistroDe<B::CompuertaValidacion>{"variant OperacionAvanzadaRivel::CompuertaValidacion",
                                             kCamposCompuerta},
    json::RegistroDe<B::EtiquetarRama>{"variant OperacionAvanzadaRivel::EtiquetarRama", kCamposEtiquetar},
};

// Reads the fields of one block. They go to a local value that replaces the destination's only
// after the whole record was read, so a failed read leaves the destination's block as it was.
template <std::size_t I>
bool leer_variante_bloque(json::Lector& l, B& destino) {
    std::variant_alternative_t<I, B::Variante> valor;
    if (!json::leer_registro(l, std::get<I>(kRegistrosBloque), valor)) return false;
    destino.operacion = std::move(valor);
    return true;
}

// One function per alternative, all with the same signature, so they fit in an array. std::get
// throws if v holds another alternative, so the function must be chosen by v's own index, as
// serializar does.
template <std::size_t I>
void escribir_variante_bloque(json::Escritor& e, const B::Variante& v) {
    json::escribir_registro(e, std::get<I>(kRegistrosBloque), std::get<I>(v));
}

template <std::size_t... I>
constexpr auto escritores_bloque(std::index_sequence<I...>) {
    // The pack expands to one pointer per alternative, in the variant's order. The array size
    // follows the variant, but each index also needs its record in kRegistrosBloque.
    return std::array<void (*)(json::Escritor&, const B::Variante&), sizeof...(I)>{escribir_variante_bloque<I>...};
}

// ---- nodes, links, flow ----

constexpr json::CampoDe<NodoRivel> kCamposNodo[] = {
    json::campo<&NodoRivel::id>("id", json::kRequerido),
    json::campo<&NodoRivel::titulo>("titulo", json::kRequerido),
    json::campo<&NodoRivel::habilitado>("habilitado"),
    json::campo<&NodoRivel::notas>("notas"),
    json::campo<&NodoRivel::paso, FormatoPaso>("paso"),
    json::campo<&NodoRivel::pos_visual, FormatoPosicion>("pos_visual"),
    json::campo<&NodoRivel::avanzada, FormatoBloque>("avanzada"),
    json::campo<&NodoRivel::color_hex>("color_hex"),
    json::campo<&NodoRivel::jerarquia>("jerarquia"),
    json::campo<&NodoRivel::numero_paso_manual>("numero_paso_manual"),
};
// Only the id and the title are required. The other fields keep the values of a default NodoRivel
// when absent, because the record is read over an element already built.
constexpr json::RegistroDe<NodoRivel> kRegistroNodo{"NodoRivel", kCamposNodo};

constexpr json::CampoDe<ConexionRivel> kCamposConexion[] = {
    json::campo<&ConexionRivel::origen_id>("origen_id", json::kRequerido),
    json::campo<&ConexionRivel::puerto_origen, FormatoSalida>("puerto_origen"),
    json::campo<&ConexionRivel::destino_id>("destino_id", json::kRequerido),
    json::campo<&ConexionRivel::puerto_destino, FormatoEntrada>("puerto_destino"),
};
// Both ends are required. A link without ports keeps the defaults of ConexionRivel, the same way
// nodes do.
constexpr json::RegistroDe<ConexionRivel> kRegistroConexion{"ConexionRivel", kCamposConexion};

// The lists are sized beforehand from the bytes left in the document, by the least a node
// or a link takes as written (the larger part of the document): a growing list would move
// its elements and touch fresh memory at every step. The guess costs only address space
// where the document holds fewer; a compact document with more still reads, growing.
constexpr std::size_t kBytesPorNodo = 320;
// With 32,000 bytes left the link list gets room for 32,000 / 112 = 285 links and the node list
// for 100 nodes. Neither figure limits what can be read.
constexpr std::size_t kBytesPorConexion = 112;
// What the writer hands to the file at a time while saving: small enough to stay in cache.
constexpr std::size_t kPiezaGuardado = std::size_t{256} << 10;

// The elements come default-constructed from the list: each record is read over them.
struct FormatoNodos {
    static bool leer(json::Lector& l, std::vector<NodoRivel>& v) {
        // The bytes left include all that follows the nodes, links among them, so the estimate
        // runs high. With fewer than 320 bytes left it is zero and the list simply grows.
        v.reserve(l.restantes() / kBytesPorNodo);
        // Has to stand between the reserve, which fixes the address of the buffer, and the
        // reading, which first touches it. It covers the full capacity, not the size, which grows
        // only as elements are read.
        tabro::pedir_paginas_grandes(v.data(), v.capacity() * sizeof(NodoRivel));
        return json::leer_lista(l, v, [](json::Lector& lec, NodoRivel& n) {
            return json::leer_registro_sobre(lec, kRegistroNodo, n);
        });
    }
    // A flow without nodes is written as an empty array.
    static void escribir(json::Escritor& e, const std::vector<NodoRivel>& v) {
        e.abrir_arreglo();
        for (const NodoRivel& n : v) json::escribir_registro(e, kRegistroNodo, n);
        e.cerrar_arreglo();
    }
};
// Same plan as the node list, with its own size estimate and without the request for large pages.
struct FormatoConexiones {
    static bool leer(json::Lector& l, std::vector<ConexionRivel>& v) {
        v.reserve(l.restantes() / kBytesPorConexion);
        return json::leer_lista(l, v, [](json::Lector& lec, ConexionRivel& c) {
            return json::leer_registro_sobre(lec, kRegistroConexion, c);
        });
    }
    static void escribir(json::Escritor& e, const std::vector<ConexionRivel>& v) {
        e.abrir_arreglo();
        for (const ConexionRivel& c : v) json::escribir_registro(e, kRegistroConexion, c);
        e.cerrar_arreglo();
    }
};

// Only the version is required, so a document with nothing but a version can be read. Fields left
// out keep the values desde_json puts in its starting flow, not those of a new one.
constexpr json::CampoDe<FlujoVrvl> kCamposFlujo[] = {
    json::campo<&FlujoVrvl::version>("version", json::kRequerido),
    json::campo<&FlujoVrvl::nombre>("nombre"),
    json::campo<&FlujoVrvl::descripcion>("descripcion"),
    json::campo<&FlujoVrvl::ruta_datos_prueba>("ruta_datos_prueba"),
    json::campo<&FlujoVrvl::nodos, FormatoNodos>("nodos"),
    json::campo<&FlujoVrvl::conexiones, FormatoConexiones>("conexiones"),
    json::campo<&FlujoVrvl::auto_conectar_basico>("auto_conectar_basico"),
    json::campo<&FlujoVrvl::conexiones_inicializadas>("conexiones_inicializadas"),
    json::campo<&FlujoVrvl::siguiente_secuencia>("siguiente_secuencia"),
};
// The one record behind serializar, guardar_archivo and desde_json. A field added to the list
// above is thus written by both writers and read back.
constexpr json::RegistroDe<FlujoVrvl> kRegistroFlujo{"FlujoVrvl", kCamposFlujo};

// The number k of an id "n-<k>", when the id is one.
std::optional<std::uint64_t> numero_de_id(std::string_view id) {
    // The bare prefix "n-" is refused here, as no digits would follow it.
    if (!id.starts_with("n-") || id.size() == 2) return std::nullopt;
    std::uint64_t k = 0;
    const char* fin = id.data() + id.size();
    const auto r = std::from_chars(id.data() + 2, fin, k);
    // The number must run to the very end of the id. "n-12" gives 12 and "n-007" gives 7, while
    // "n-12a" stops early, "n--3" has no digit to start with, and a number above 64 bits gives a
    // range error; these last three yield nothing.
    if (r.ec != std::errc{} || r.ptr != fin) return std::nullopt;
    return k;
}

}  // namespace

// The position of the matching name becomes the enum value, so these three functions rest on the
// order of the name tables.
bool deserializar(json::Lector& l, OperadorLogico& destino) { return json::leer_nombre(l, kNombresOperador, destino); }
bool deserializar(json::Lector& l, ModoUnirRamas& destino) { return json::leer_nombre(l, kNombresModoUnir, destino); }
bool deserializar(json::Lector& l, ModoCiclo& destino) { return json::leer_nombre(l, kNombresModoCiclo, destino); }

// Writes one key with its value into an object the caller already has open. The name comes from
// the same format as in whole documents, so both spellings stay equal. The next two functions
// follow the same pattern.
void escribir_campo_operador_logico(json::Escritor& e, std::string_view clave, OperadorLogico valor) {
    e.clave(clave);
    FormatoOperador::escribir(e, valor);
}
void escribir_campo_modo_unir_ramas(json::Escritor& e, std::string_view clave, ModoUnirRamas valor) {
    e.clave(clave);
    FormatoModoUnir::escribir(e, valor);
}
void escribir_campo_modo_ciclo(json::Escritor& e, std::string_view clave, ModoCiclo valor) {
    e.clave(clave);
    FormatoModoCiclo::escribir(e, valor);
}

// Writes an object with a single key, the name of the block, whose value is the object with its
// fields. A merge thus begins as {"UnirRamas": {"modo": ...}}, and deserializar uses that key to
// choose the reader.
void OperacionAvanzadaRivel::serializar(json::Escritor& e) const {
    e.abrir_objeto();
    // Table of writers, built at compile time and indexed by the alternative held. Its length
    // comes from the variant itself, so it cannot fall out of step with it.
    static constexpr auto kEscritores = escritores_bloque(std::make_index_sequence<std::variant_size_v<Variante>>{});
    e.clave(kNombresBloque[operacion.index()]);
    kEscritores[operacion.index()](e, operacion);
    e.cerrar_objeto();
}

// The number in each of these eight readers is the position of the block in Variante. It must
// agree with the place the function has in kLecturas.
bool OperacionAvanzadaRivel::leer_condicional_si(json::Lector& l, B& d) { return leer_variante_bloque<0>(l, d); }
bool OperacionAvanzadaRivel::leer_puerta_logica(json::Lector& l, B& d) { return leer_variante_bloque<1>(l, d); }
bool OperacionAvanzadaRivel::leer_selector_switch(json::Lector& l, B& d) { return leer_variante_bloque<2>(l, d); }
bool OperacionAvanzadaRivel::leer_bifurcar_rama(json::Lector& l, B& d) { return leer_variante_bloque<3>(l, d); }
bool OperacionAvanzadaRivel::leer_unir_ramas(json::Lector& l, B& d) { return leer_variante_bloque<4>(l, d); }
bool OperacionAvanzadaRivel::leer_ciclo_bucle(json::Lector& l, B& d) { return leer_variante_bloque<5>(l, d); }
bool OperacionAvanzadaRivel::leer_compuerta_validacion(json::Lector& l, B& d) {
    return leer_variante_bloque<6>(l, d);
}
bool OperacionAvanzadaRivel::leer_etiquetar_rama(json::Lector& l, B& d) { return leer_variante_bloque<7>(l, d); }

// The inverse of serializar: leer_enum matches the key against the block names and hands over its
// position, which picks the reader of the fields.
bool OperacionAvanzadaRivel::deserializar(json::Lector& l, OperacionAvanzadaRivel& destino) {
    using Lectura = bool (*)(json::Lector&, B&);
    // One reader per name in kNombresBloque, in the same order. A swap would still compile, as all
    // have the same signature, but would read a block with the fields of another.
    static constexpr Lectura kLecturas[] = {leer_condicional_si, leer_puerta_logica,        leer_selector_switch,
                                            leer_bifurcar_rama,  leer_unir_ramas,           leer_ciclo_bucle,
                                            leer_compuerta_validacion, leer_etiquetar_rama};
    return json::leer_enum(l, kNombresBloque, [&](json::Lector& lec, std::size_t i, bool forma_objeto) {
        // Every block carries fields: a bare name is a unit variant.
        if (!forma_objeto) {
            return lec.fallar(json::mensajes::tipo_invalido(json::mensajes::kVarianteUnidad,
                                                            json::esperado::kVarianteRegistro));
        }
        // For the key "CicloBucle" i is 5, which leads to leer_ciclo_bucle, then to record 5, and
        // leaves alternative 5 in destino.
        return kLecturas[i](lec, destino);
    });
}

std::expected<std::string, tabro::ErrorTabla> FlujoVrvl::serializar() const {
    // With 10 nodes and 9 links the reserve below is 4096 + 10 * 640 + 9 * 224 = 12,512 bytes.
    std::string texto;
    // A node or a link rarely takes more than the bytes reserved for it here: the text
    // grows without copies, and the reserve costs only address space where it is shorter.
    texto.reserve(4096 + nodos.size() * 2 * kBytesPorNodo + conexiones.size() * 2 * kBytesPorConexion);
    // The writer works on texto itself, so the string must outlive it and is complete once the
    // record has been written.
    json::Escritor e(texto);
    json::escribir_registro(e, kRegistroFlujo, *this);
    return texto;
}

// The text goes to the file in pieces as it is written, never whole in memory.
std::expected<void, tabro::ErrorTabla> FlujoVrvl::guardar_archivo(const std::filesystem::path& ruta) const {
    // The folders must exist before the file can be created in them. If they cannot be made, the
    // error is returned and no write is attempted.
    if (auto r = tabro::crear_carpetas_padre(ruta); !r) return std::unexpected(r.error());
    // Unlike serializar, this holds only a piece of the text at a time, of about 256 KiB, and
    // passes it on to the output file. The record is the same, so both produce the same fields.
    return tabro::escribir_archivo_atomico(ruta, [this](tabro::SalidaArchivo& salida) -> std::expected<void, tabro::ErrorTabla> {
        json::escribir_en_piezas([this](json::Escritor& e) { json::escribir_registro(e, kRegistroFlujo, *this); },
                                 [&salida](std::string_view pieza) { salida.escribir(pieza); }, kPiezaGuardado);
        return {};
    });
}

std::expected<FlujoVrvl, tabro::ErrorTabla> FlujoVrvl::desde_json(std::string_view texto) {
    // The reading defaults differ from a new flow's: no name, never linked.
    FlujoVrvl inicial;
    inicial.nombre.clear();
    // The record is read over this flow, so a document without the key keeps false here and
    // asegurar_conexiones can tell that its links were never set up.
    inicial.conexiones_inicializadas = false;
    auto leido = json::leer_documento<FlujoVrvl>(
        texto, [](json::Lector& l, FlujoVrvl& f) { return json::leer_registro_sobre(l, kRegistroFlujo, f); },
        std::move(inicial));
    // The reader's own error is turned into the table core's type, so callers handle bad JSON and
    // a bad version through one error type.
    if (!leido) return std::unexpected(tabro::ErrorTabla::json(leido.error().texto()));
    FlujoVrvl& flujo = *leido;
    // The version is looked at only after the whole document was read. A document that cannot be
    // read reports its JSON error, whatever version it states.
    if (flujo.version != 1 && flujo.version != kVersionMaxima) {
        return std::unexpected(tabro::ErrorTabla::version_incompatible(flujo.version, kVersionMaxima));
    }
    // Runs on each accepted document, of version 1 or 2, before the flow is handed out.
    flujo.asegurar_conexiones();
    // A counter below the ids already used would give a new node an id that exists.
    for (const NodoRivel& n : flujo.nodos) {
        // Ids of another form give no number and are skipped. The limit test keeps k + 1 from
        // wrapping round to zero. The counter is only ever raised: with the counter at 3 and ids
        // "n-1" and "n-7" it ends at 8, while a counter of 20 stays.
        if (const auto k = numero_de_id(n.id); k && *k < UINT64_MAX && flujo.siguiente_secuencia <= *k) {
            flujo.siguiente_secuencia = *k + 1;
        }
    }
    // flujo is a reference into leido, so without the move the whole flow would be copied on
    // return.
    return std::move(flujo);
}

std::expected<FlujoVrvl, tabro::ErrorTabla> FlujoVrvl::cargar_archivo(const std::filesystem::path& ruta) {
    // The text of the file goes through desde_json, so a loaded file gets the same version check,
    // linking and counter repair as a text already in memory.
    return tabro::leer_documento_json(ruta, [](std::string_view texto) { return desde_json(texto); });
}

}  // namespace rivel
