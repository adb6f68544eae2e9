// The automation flow in memory: nodes that each apply one cleaning step or one advanced
// block, links that carry tables between their ports, the data entry that feeds them, and
// the operations on that graph: linking with its checks, the linear chain, the run order
// and levels, node creation with its placement, automatic layout and recipe conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "tabro_engine/receta.hpp"

namespace rivel {

// The pseudo node through which the loaded table enters the diagram: only ever an origin.
inline constexpr std::string_view kIdEntrada = "__ENTRADA__";

enum class PuertoSalida : std::uint8_t { Principal, Verdadero, Falso, RamaA, RamaB, RamaOtros };
enum class PuertoEntrada : std::uint8_t { Principal, Secundaria };

struct ConexionRivel {
    std::string origen_id;
    PuertoSalida puerto_origen = PuertoSalida::Principal;
    std::string destino_id;
    PuertoEntrada puerto_destino = PuertoEntrada::Principal;

    friend bool operator==(const ConexionRivel&, const ConexionRivel&) = default;
};

enum class OperadorLogico : std::uint8_t { And, Or, Xor, Not };
enum class ModoUnirRamas : std::uint8_t { AnexarFilas, AnexarSinDuplicados, CruzarPorClave };
enum class ModoCiclo : std::uint8_t { RepetirNVeces, IterarPorVudiv };

struct OperacionAvanzadaRivel {
    struct CondicionalSi {
        std::string formula_condicion;
        std::string etiqueta_verdadero;
        std::string etiqueta_falso;
        friend bool operator==(const CondicionalSi&, const CondicionalSi&) = default;
    };
    struct PuertaLogica {
        OperadorLogico operador = OperadorLogico::And;
        std::string condicion_a;
        std::string condicion_b;
        std::string columna_bandera;
        friend bool operator==(const PuertaLogica&, const PuertaLogica&) = default;
    };
    struct SelectorSwitch {
        std::string columna;
        std::string caso_a;
        std::string caso_b;
        bool sensible_mayusculas = false;
        friend bool operator==(const SelectorSwitch&, const SelectorSwitch&) = default;
    };
    struct BifurcarRama {
        std::string etiqueta_rama_a;
        std::string etiqueta_rama_b;
        friend bool operator==(const BifurcarRama&, const BifurcarRama&) = default;
    };
    struct UnirRamas {
        ModoUnirRamas modo = ModoUnirRamas::AnexarFilas;
        std::string columna_clave;
        friend bool operator==(const UnirRamas&, const UnirRamas&) = default;
    };
    struct CicloBucle {
        ModoCiclo modo = ModoCiclo::RepetirNVeces;
        std::uint64_t iteraciones = 0;
        std::string columna_vudiv;
        std::string columna_objetivo;
        std::string formula_iteracion;
        std::string condicion_parada;
        friend bool operator==(const CicloBucle&, const CicloBucle&) = default;
    };
    struct CompuertaValidacion {
        std::string formula_agregada;
        bool detener_si_falla = false;
        std::string mensaje_alerta;
        friend bool operator==(const CompuertaValidacion&, const CompuertaValidacion&) = default;
    };
    struct EtiquetarRama {
        std::string columna_etiqueta;
        std::string valor_etiqueta;
        friend bool operator==(const EtiquetarRama&, const EtiquetarRama&) = default;
    };

    // The index of a block kind selects its colour and ports, and orders the palette.
    using Variante = std::variant<CondicionalSi, PuertaLogica, SelectorSwitch, BifurcarRama, UnirRamas, CicloBucle,
                                  CompuertaValidacion, EtiquetarRama>;
    Variante operacion;

    // One line describing the block ("Anexar filas (A + B)").
    std::string resumen() const;

    // The document form: {"<Variante>": {fields in order}}; read also with the fields as
    // an array, and refused with the reader's messages.
    void serializar(tabro::json::Escritor& e) const;
    static bool deserializar(tabro::json::Lector& l, OperacionAvanzadaRivel& destino);
    // The value of one variant, the reader standing after its name and colon.
    static bool leer_condicional_si(tabro::json::Lector& l, OperacionAvanzadaRivel& destino);
    static bool leer_puerta_logica(tabro::json::Lector& l, OperacionAvanzadaRivel& destino);
    static bool leer_selector_switch(tabro::json::Lector& l, OperacionAvanzadaRivel& destino);
    static bool leer_bifurcar_rama(tabro::json::Lector& l, OperacionAvanzadaRivel& destino);
    static bool leer_unir_ramas(tabro::json::Lector& l, OperacionAvanzadaRivel& destino);
    static bool leer_ciclo_bucle(tabro::json::Lector& l, OperacionAvanzadaRivel& destino);
    static bool leer_compuerta_validacion(tabro::json::Lector& l, OperacionAvanzadaRivel& destino);
    static bool leer_etiquetar_rama(tabro::json::Lector& l, OperacionAvanzadaRivel& destino);

    friend bool operator==(const OperacionAvanzadaRivel&, const OperacionAvanzadaRivel&) = default;
};

// The nested choices of the blocks, by name.
bool deserializar(tabro::json::Lector& l, OperadorLogico& destino);
bool deserializar(tabro::json::Lector& l, ModoUnirRamas& destino);
bool deserializar(tabro::json::Lector& l, ModoCiclo& destino);
void escribir_campo_operador_logico(tabro::json::Escritor& e, std::string_view clave, OperadorLogico valor);
void escribir_campo_modo_unir_ramas(tabro::json::Escritor& e, std::string_view clave, ModoUnirRamas valor);
void escribir_campo_modo_ciclo(tabro::json::Escritor& e, std::string_view clave, ModoCiclo valor);

struct ColorRgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const ColorRgb&, const ColorRgb&) = default;
};

// "#RRGGBB" in either case, after trimming and dropping every leading '#'; else none.
std::optional<ColorRgb> color_hex_a_rgb(std::string_view texto);

// The display category of a step kind: node titles made from recipes and card colours.
enum class CategoriaPaso : std::uint8_t { Limpieza, Filtro, Transformacion, FormulaFx, MultiTabla };
CategoriaPaso categoria_paso(const tabro::PasoReceta& paso);
std::string_view nombre_categoria(CategoriaPaso categoria);
ColorRgb color_categoria(CategoriaPaso categoria);

struct PosicionVisual {
    float x = 0.0F;
    float y = 0.0F;
    friend bool operator==(const PosicionVisual&, const PosicionVisual&) = default;
};

struct NodoRivel {
    std::string id;
    std::string titulo;
    bool habilitado = true;
    std::string notas;
    // A block node carries the placeholder EliminarFilasVacias, which nothing reads.
    tabro::PasoReceta paso;
    PosicionVisual pos_visual;
    std::optional<OperacionAvanzadaRivel> avanzada;
    std::optional<std::string> color_hex;
    std::string jerarquia;
    std::optional<std::uint32_t> numero_paso_manual;

    bool es_bloque() const { return avanzada.has_value(); }
    // The ports in drawing order; the first output port is the one chains leave from.
    std::span<const PuertoSalida> puertos_salida() const;
    std::span<const PuertoEntrada> puertos_entrada() const;
    // The short label drawn beside an output port ("Out", "Sí", or the user's own name).
    std::string etiqueta_puerto(PuertoSalida puerto) const;
    ColorRgb color() const;
    std::string resumen() const;

    friend bool operator==(const NodoRivel&, const NodoRivel&) = default;
};

// A link with its place in the flow's link list.
struct ConexionEnLista {
    std::size_t posicion = 0;
    const ConexionRivel* conexion = nullptr;
};

// Where the caller wants a new node: a node id (or the data entry) and a port, or, with
// no port, the first free one.
struct OrigenEnlace {
    std::string id;
    std::optional<PuertoSalida> puerto;
};

// A resolved attach point: always a definite port.
struct PuntoEnlace {
    std::string id;
    PuertoSalida puerto = PuertoSalida::Principal;
    friend bool operator==(const PuntoEnlace&, const PuntoEnlace&) = default;
};

struct FlujoVrvl {
    std::uint32_t version = 2;
    std::string nombre = "Nuevo flujo Velto";
    std::string descripcion;
    std::optional<std::string> ruta_datos_prueba;
    // List order is the chain's order, the recipe's order and every tie-break.
    std::vector<NodoRivel> nodos;
    std::vector<ConexionRivel> conexiones;
    bool auto_conectar_basico = true;
    // False only in flows read from documents that never had links made.
    bool conexiones_inicializadas = true;
    std::uint64_t siguiente_secuencia = 1;

    static FlujoVrvl nuevo() { return {}; }

    // The .vrvl document: every key in order, two-blank indent, null for absent values.
    std::expected<std::string, tabro::ErrorTabla> serializar() const;
    // Creates the missing folders, then replaces the file atomically.
    std::expected<void, tabro::ErrorTabla> guardar_archivo(const std::filesystem::path& ruta) const;
    // Versions 1 and 2; a flow never linked gets its chain; the id counter is raised above
    // every "n-<k>" id the document holds.
    static std::expected<FlujoVrvl, tabro::ErrorTabla> desde_json(std::string_view texto);
    static std::expected<FlujoVrvl, tabro::ErrorTabla> cargar_archivo(const std::filesystem::path& ruta);

    // "n-<k>" from the counter alone; the node list is not searched.
    std::string generar_id_nodo();
    // The first node with the id, or none.
    const NodoRivel* buscar_nodo(std::string_view id) const;

    // Links, replacing any link already entering that input; the refusal text otherwise.
    std::expected<void, std::string> conectar(std::string_view origen, PuertoSalida puerto_origen,
                                              std::string_view destino, PuertoEntrada puerto_destino);
    void desconectar_salida(std::string_view id, PuertoSalida puerto);
    void desconectar_entrada(std::string_view id, PuertoEntrada puerto);
    void eliminar_conexion(std::size_t posicion);
    void quitar_conexiones_nodo(std::string_view id);
    // Every link replaced by the chain entry -> nodes in list order.
    void reconectar_en_cadena();
    // The chain, once, for a flow read with nodes and without links.
    void asegurar_conexiones();

    // Advanced: a block node, a link from a port other than Principal, or one into Secundaria.
    bool es_avanzado() const;
    std::vector<ConexionEnLista> conexiones_salientes(std::string_view id) const;
    std::vector<ConexionEnLista> conexiones_entrantes(std::string_view id) const;
    // The ends of the diagram: origin of no link and destination of at least one.
    std::vector<const NodoRivel*> nodos_sin_salida() const;
    // Destination of no link.
    std::vector<const NodoRivel*> nodos_sin_entrada() const;
    // Fed by the data entry itself.
    std::vector<const NodoRivel*> nodos_desde_entrada() const;
    // Run order: the topological order smallest by list position; nodes on or behind a
    // cycle last, in list order.
    std::vector<std::string> orden_topologico() const;
    // Depth from the data entry: 1 for nodes it feeds, 0 for nodes it never reaches.
    std::unordered_map<std::string, std::uint32_t> calcular_niveles() const;
    // The enabled step nodes as a cleaning recipe.
    tabro::RecetaVrcp a_receta() const;

    // Node creation and placement.
    PuntoEnlace resolver_origen_enlace(const std::optional<OrigenEnlace>& seleccion) const;
    PosicionVisual posicion_nuevo_nodo(const std::optional<PuntoEnlace>& punto) const;
    std::string agregar_nodo_paso_txt(std::string_view titulo, tabro::PasoReceta paso,
                                      const std::optional<OrigenEnlace>& seleccion);
    std::string agregar_nodo_paso_cadena(std::string titulo, tabro::PasoReceta paso,
                                         const std::optional<OrigenEnlace>& seleccion);
    std::string agregar_nodo_avanzado_txt(std::string_view titulo, OperacionAvanzadaRivel bloque,
                                          const std::optional<OrigenEnlace>& seleccion);
    std::string agregar_nodo_avanzado_cadena(std::string titulo, OperacionAvanzadaRivel bloque,
                                             const std::optional<OrigenEnlace>& seleccion);
    static FlujoVrvl desde_receta(tabro::RecetaVrcp receta);
    // New positions for every node: by level in an advanced flow, on the grid in a basic one.
    void auto_organizar();

    friend bool operator==(const FlujoVrvl&, const FlujoVrvl&) = default;

private:
    std::string agregar_nodo(std::string titulo, tabro::PasoReceta paso, std::optional<OperacionAvanzadaRivel> bloque,
                             const std::optional<OrigenEnlace>& seleccion);
    PuertoSalida primer_puerto_libre(const NodoRivel& nodo) const;
};

// The grid cell of the basic layout for the node that makes the flow hold `cantidad` nodes.
PosicionVisual celda_rejilla(std::size_t cantidad);

}  // namespace rivel
