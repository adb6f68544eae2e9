// The .vplc document as JSON: every record of the form model described once, on the suite's
// strict reader and writer. Files get the pretty text (two blanks a level), the HTML form the
// template's compact text; numbers with an exponent are written without its plus sign.
#include "velto_planca_core/modelo.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/archivo_memoria.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/tabla_json.hpp"

#include <array>
#include <cmath>

namespace planca {

namespace json = tabro::json;

namespace {

constexpr std::array<std::string_view, kCantidadTiposCampo> kNombresTipo{
    "TextoCorto", "TextoLargo", "Numero",   "Moneda",   "Fecha",             "ListaOpciones", "Casilla",
    "FolioCodigo", "Escala",    "Correo",   "Telefono", "SeleccionMultiple", "Seccion",       "NotaInformativa",
};
constexpr std::array<std::string_view, 2> kNombresModo{"Cuadricula", "Libre"};

constexpr json::OpcionesEscritor kOpcionesBonito{.sangria = "  ", .signo_exponente = false};
constexpr json::OpcionesEscritor kOpcionesCompacto{.sangria = "", .signo_exponente = false};

struct FormatoTipo {
    static bool leer(json::Lector& l, TipoCampo& t) { return json::leer_nombre(l, kNombresTipo, t); }
    static void escribir(json::Escritor& e, TipoCampo t) { e.cadena(nombre_variante(t)); }
};
struct FormatoModo {
    static bool leer(json::Lector& l, ModoLienzoFormulario& m) { return json::leer_nombre(l, kNombresModo, m); }
    static void escribir(json::Escritor& e, ModoLienzoFormulario m) {
        e.cadena(kNombresModo[static_cast<std::size_t>(m) % kNombresModo.size()]);
    }
};

// A layout float (a position, a size, the grid step) that is not finite has no JSON form and
// no reader takes null for it: it is written as the value a missing key reads as, so the
// document opens again.
template <float kPredeterminado>
struct FormatoMedida {
    static bool leer(json::Lector& l, float& v) { return l.leer_f32(v); }
    static void escribir(json::Escritor& e, float v) { e.numero_f32(std::isfinite(v) ? v : kPredeterminado); }
};

using C = CampoFormulario;
constexpr json::CampoDe<C> kCamposCampo[] = {
    json::campo<&C::id>("id", json::kRequerido),
    json::campo<&C::etiqueta>("etiqueta", json::kRequerido),
    json::campo<&C::columna_destino>("columna_destino", json::kRequerido),
    json::campo<&C::tipo, FormatoTipo>("tipo", json::kRequerido),
    json::campo<&C::obligatorio>("obligatorio", json::kRequerido),
    json::campo<&C::valor_defecto>("valor_defecto"),
    json::campo<&C::ayuda>("ayuda"),
    json::campo<&C::opciones>("opciones"),
    json::campo<&C::min_valor>("min_valor"),
    json::campo<&C::max_valor>("max_valor"),
    json::campo<&C::min_longitud>("min_longitud"),
    json::campo<&C::max_longitud>("max_longitud"),
    json::campo<&C::patron_prefijo>("patron_prefijo"),
    json::campo<&C::permitir_duplicado>("permitir_duplicado"),
    json::campo<&C::ancho_completo>("ancho_completo"),
    json::campo<&C::mascara>("mascara"),
    json::campo<&C::forzar_mayusculas>("forzar_mayusculas"),
    json::campo<&C::escala_max>("escala_max"),
    json::campo<&C::ancho_cols>("ancho_cols"),
    json::campo<&C::pos_x, FormatoMedida<0.0F>>("pos_x"),
    json::campo<&C::pos_y, FormatoMedida<0.0F>>("pos_y"),
    json::campo<&C::ancho_px, FormatoMedida<340.0F>>("ancho_px"),
    json::campo<&C::alto_px, FormatoMedida<86.0F>>("alto_px"),
    json::campo<&C::color_acento_campo>("color_acento_campo"),
    json::campo<&C::visible_si_columna>("visible_si_columna"),
    json::campo<&C::visible_si_valor>("visible_si_valor"),
    json::campo<&C::formula_calculo>("formula_calculo"),
};
constexpr json::RegistroDe<C> kRegistroCampo{"CampoFormulario", kCamposCampo};

using V = ConfigVisualForm;
constexpr json::CampoDe<V> kCamposVisual[] = {
    json::campo<&V::modo_lienzo, FormatoModo>("modo_lienzo"),
    json::campo<&V::columnas_cuadricula>("columnas_cuadricula"),
    json::campo<&V::mostrar_rejilla_libre>("mostrar_rejilla_libre"),
    json::campo<&V::paso_rejilla_libre, FormatoMedida<20.0F>>("paso_rejilla_libre"),
    json::campo<&V::tema_id>("tema_id"),
    json::campo<&V::color_acento_hex>("color_acento_hex"),
    json::campo<&V::color_fondo_hex>("color_fondo_hex"),
    json::campo<&V::color_tarjeta_hex>("color_tarjeta_hex"),
    json::campo<&V::color_texto_hex>("color_texto_hex"),
    json::campo<&V::texto_boton_enviar>("texto_boton_enviar"),
    json::campo<&V::mostrar_barra_progreso>("mostrar_barra_progreso"),
};
constexpr json::RegistroDe<V> kRegistroVisual{"ConfigVisualForm", kCamposVisual};

struct FormatoCampos {
    static bool leer(json::Lector& l, std::vector<C>& v) {
        return json::leer_lista(l, v, [](json::Lector& lec, C& c) { return json::leer_registro(lec, kRegistroCampo, c); });
    }
    static void escribir(json::Escritor& e, const std::vector<C>& v) {
        e.abrir_arreglo();
        for (const C& c : v) json::escribir_registro(e, kRegistroCampo, c);
        e.cerrar_arreglo();
    }
};
struct FormatoVisual {
    static bool leer(json::Lector& l, V& v) { return json::leer_registro(l, kRegistroVisual, v); }
    static void escribir(json::Escritor& e, const V& v) { json::escribir_registro(e, kRegistroVisual, v); }
};

using P = PlantillaFormulario;
constexpr json::CampoDe<P> kCamposPlantilla[] = {
    json::campo<&P::nombre>("nombre", json::kRequerido),
    json::campo<&P::descripcion>("descripcion", json::kRequerido),
    json::campo<&P::categoria>("categoria", json::kRequerido),
    json::campo<&P::campos, FormatoCampos>("campos", json::kRequerido),
    json::campo<&P::visual, FormatoVisual>("visual"),
};
constexpr json::RegistroDe<P> kRegistroPlantilla{"PlantillaFormulario", kCamposPlantilla};

struct FormatoPlantilla {
    static bool leer(json::Lector& l, P& p) { return json::leer_registro(l, kRegistroPlantilla, p); }
    static void escribir(json::Escritor& e, const P& p) { json::escribir_registro(e, kRegistroPlantilla, p); }
};
// The records table with all seven of its members, the formula maps included when empty.
struct FormatoRegistros {
    static bool leer(json::Lector& l, tabro::TablaDatos& t) { return tabro::deserializar_tabla(l, t); }
    static void escribir(json::Escritor& e, const tabro::TablaDatos& t) { tabro::serializar_tabla_completa(t, e); }
};

using D = ProyectoVplc;
constexpr json::CampoDe<D> kCamposDocumento[] = {
    json::campo<&D::version>("version", json::kRequerido),
    json::campo<&D::plantilla, FormatoPlantilla>("plantilla", json::kRequerido),
    json::campo<&D::registros, FormatoRegistros>("registros", json::kRequerido),
};
constexpr json::RegistroDe<D> kRegistroDocumento{"ProyectoVplc", kCamposDocumento};

// What the writer hands to the file at a time while saving, the sheet project's piece: in
// pieces of a quarter of this the same text took the system more time to take in.
constexpr std::size_t kPiezaGuardado = std::size_t{1} << 20;

}  // namespace

std::string_view nombre_variante(TipoCampo tipo) {
    return kNombresTipo[static_cast<std::size_t>(tipo) % kNombresTipo.size()];
}

std::string PlantillaFormulario::a_json_compacto() const {
    return json::escribir_documento([this](json::Escritor& e) { json::escribir_registro(e, kRegistroPlantilla, *this); },
                                    kOpcionesCompacto);
}

json::Resultado<ProyectoVplc> ProyectoVplc::desde_json(std::string_view texto) {
    return json::leer_documento<ProyectoVplc>(
        texto, [](json::Lector& l, ProyectoVplc& d) { return json::leer_registro(l, kRegistroDocumento, d); });
}

std::string ProyectoVplc::a_json() const {
    std::string texto;
    // A cell takes about 40 bytes as written; the text then grows without copies.
    std::size_t celdas = 0;
    for (const tabro::VistaFila& fila : registros.filas) celdas += fila.size();
    texto.reserve(4096 + plantilla.campos.size() * 1024 + celdas * 40);
    json::Escritor e(texto, kOpcionesBonito);
    json::escribir_registro(e, kRegistroDocumento, *this);
    return texto;
}

// The text goes to the file in pieces as it is written, never whole in memory.
std::expected<void, tabro::ErrorTabla> ProyectoVplc::guardar_archivo(const std::filesystem::path& ruta) const {
    if (auto r = tabro::crear_carpetas_padre(ruta); !r) return std::unexpected(r.error());
    return tabro::escribir_archivo_atomico(ruta, [this](tabro::SalidaArchivo& salida) -> std::expected<void, tabro::ErrorTabla> {
        json::escribir_en_piezas([this](json::Escritor& e) { json::escribir_registro(e, kRegistroDocumento, *this); },
                                 [&salida](std::string_view pieza) { salida.escribir(pieza); }, kPiezaGuardado,
                                 kOpcionesBonito);
        return {};
    });
}

std::expected<ProyectoVplc, tabro::ErrorTabla> ProyectoVplc::cargar_archivo(const std::filesystem::path& ruta) {
    return tabro::leer_documento_json(ruta, [](std::string_view texto) -> std::expected<ProyectoVplc, tabro::ErrorTabla> {
        auto d = desde_json(texto);
        if (!d) return std::unexpected(tabro::ErrorTabla::json(d.error().texto()));
        return std::move(*d);
    });
}

}  // namespace planca
