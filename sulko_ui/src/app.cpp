// State of the workbench and the operations that are not background jobs: construction,
// workspace replacement, configuration, console, schema requests, result actions, the
// JSON and HTTP connector and the visual table builder.
#include "sulko_ui/app.hpp"
#include "sulko_ui/solicitudes.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/numeros.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "velto_sulko_core/importar_archivo.hpp"
#include "velto_sulko_core/importar_json.hpp"
#include "velto_sulko_core/volcado_sql.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_servicios/telemetria.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace sulko_ui {

namespace {

// Inserted verbatim by insertar_plantilla, so each text must stand as a complete statement. The
// count in the type has to follow the list: a larger number would add entries with an empty button
// and an empty text.
constexpr std::array<PlantillaSql, 7> kPlantillas{{
    {"SELECT", "SELECT * FROM ventas LIMIT 100;"},
    {"JOIN", "SELECT v.*, s.Sucursal\nFROM ventas AS v\nINNER JOIN sucursales AS s ON v.Sucursal_ID = s.ID;"},
    {"GROUP BY",
     "SELECT Producto, COUNT(*) AS Registros, SUM(Importe) AS Total\nFROM ventas\nGROUP BY Producto\nORDER BY "
     "Total DESC;"},
    {"CREATE TABLE",
     "CREATE TABLE IF NOT EXISTS nueva_tabla (\n  ID TEXT PRIMARY KEY,\n  Descripcion TEXT,\n  Monto MONEDA,\n  "
     "Fecha FECHA\n);"},
    {"CTAS",
     "CREATE TABLE IF NOT EXISTS resumen AS\nSELECT Sucursal_ID, SUM(Importe) AS Total\nFROM ventas\nGROUP BY "
     "Sucursal_ID;"},
    {"INSERT", "INSERT INTO tabla (col1, col2) VALUES ('A', 100);"},
    {"UPDATE", "UPDATE ventas SET Importe = ROUND(Unidades * Precio_Unitario, 2) WHERE Importe IS NOT NULL;"},
}};

struct TipoVisual {
    std::string_view sql;
    tabro::TipoColumna tipo;
};
// Indexed by ColumnaVisual::tipo, so the order must match the 0..5 listed there. `sql` goes into
// the generated statement and `tipo` into the table built beside it. REAL and INTEGER share
// Numero, so that table does not tell them apart.
constexpr std::array<TipoVisual, 6> kTiposVisuales{{
    {"TEXT", tabro::TipoColumna::Texto},
    {"REAL", tabro::TipoColumna::Numero},
    {"INTEGER", tabro::TipoColumna::Numero},
    {"MONEDA", tabro::TipoColumna::Moneda},
    {"FECHA", tabro::TipoColumna::Fecha},
    {"BOOLEAN", tabro::TipoColumna::Booleano},
}};

using tabro::recortar;

bool es_blanco(std::string_view s) { return recortar(s).empty(); }

// Folds ASCII letters only and ignores the locale, so the bytes of accented UTF-8 letters pass
// through unchanged.
char minuscula(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool igual_sin_mayusculas(std::string_view a, std::string_view b) {
    // Equal sizes are needed before the loop, which reads `b` at the indexes of `a`.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (minuscula(a[i]) != minuscula(b[i])) return false;
    return true;
}

// The address the connector starts with: the configured server plus the catalogue path, or an
// empty text when no server is set. Callers can thus test the field with es_blanco.
std::string url_inicial(const velto::ConfigUsuario& config) {
    if (es_blanco(config.servidor_red_url)) return {};
    return velto::normalizar_url_servidor(config.servidor_red_url) + "/api/catalogo";
}

}  // namespace

// The span views a constant with static storage, so callers may keep it, and the views inside it,
// for the whole run.
std::span<const PlantillaSql> plantillas_sql() { return kPlantillas; }

std::string texto_celda_resultado(const ValorCelda& valor, tabro::TipoColumna tipo, std::string_view simbolo_moneda) {
    return tabro::formatear_celda_visible(valor, tipo, simbolo_moneda);
}

velto::EstiloCeldaGrid estilo_celda_resultado(const ValorCelda& valor, const PaletaSulko& paleta) {
    velto::EstiloCeldaGrid e;
    // The empty test comes first, so a NULL takes its own colour whatever the type of its column.
    // A value that matches no branch keeps the default style.
    if (valor.es_vacia()) {
        e.color = paleta.gris;
    } else if (valor.es_numero()) {
        e.color = paleta.azul_claro;
    } else if (valor.es_booleano()) {
        e.color = valor.como_booleano() ? paleta.verde : paleta.ambar;
        e.negrita = true;
    }
    return e;
}

// Only the closing character can end the identifier early, so each form is ruled out by that one
// alone. For example, a"b becomes [a"b], and a name with both " and ] falls through to the
// backticks. Nothing is escaped by doubling, so a caller must handle the empty return.
std::optional<std::string> citar_identificador_sql(std::string_view nombre) {
    if (nombre.find('"') == std::string_view::npos) return "\"" + std::string(nombre) + "\"";
    if (nombre.find(']') == std::string_view::npos) return "[" + std::string(nombre) + "]";
    if (nombre.find('`') == std::string_view::npos) return "`" + std::string(nombre) + "`";
    return std::nullopt;
}

std::string numero_para_sql(double x) { return tabro::numero_texto_plano(x); }

std::string url_sin_credenciales(std::string_view url) {
    const std::size_t esquema = url.find("://");
    const std::size_t inicio = esquema == std::string_view::npos ? 0 : esquema + 3;
    const std::size_t fin_autoridad = url.find_first_of("/?#", inicio);
    const std::string_view autoridad = url.substr(inicio, fin_autoridad == std::string_view::npos
                                                             ? std::string_view::npos
                                                             : fin_autoridad - inicio);
    // The last @ is the separator, so a password that itself holds an @ is removed whole.
    const std::size_t arroba = autoridad.rfind('@');
    if (arroba == std::string_view::npos) return std::string(url);
    return std::string(url.substr(0, inicio)) + std::string(url.substr(inicio + arroba + 1));
}

// Decides whether consultar_api has to ask before sending. The name is trimmed and lowercased,
// then compared whole with the first list and searched for the fragments of the second: X-Api-Key
// becomes x-api-key and matches through api-key, while Cookie matches only as a whole name.
bool es_cabecera_credencial(std::string_view nombre) {
    std::string n;
    for (char c : recortar(nombre)) n.push_back(minuscula(c));
    constexpr std::string_view kExactas[] = {"authorization", "proxy-authorization", "cookie", "set-cookie"};
    for (auto e : kExactas)
        if (n == e) return true;
    constexpr std::string_view kPartes[] = {"token", "api-key", "apikey", "api_key", "secret", "password", "auth"};
    for (auto p : kPartes)
        if (n.find(p) != std::string::npos) return true;
    return false;
}

bool es_http_plano_remoto(std::string_view url) {
    const std::string_view u = recortar(url);
    if (u.size() < 7 || !igual_sin_mayusculas(u.substr(0, 7), "http://")) return false;
    // The user part has to go before the host is cut at the first colon, or u:p@host would yield u
    // as the host. The seven characters of the scheme are kept, so the substr(7) below stays in
    // range.
    const std::string limpia = url_sin_credenciales(u);
    std::string_view resto = std::string_view(limpia).substr(7);
    resto = resto.substr(0, resto.find_first_of("/?#"));
    std::string host;
    // An IPv6 host holds colons of its own, so it is taken from between the brackets: [::1]:80
    // gives ::1. Without a closing bracket the rest of the text is taken.
    if (!resto.empty() && resto.front() == '[') {
        host = std::string(resto.substr(1, resto.find(']') - 1));
    } else {
        host = std::string(resto.substr(0, resto.find(':')));
    }
    for (char& c : host) c = minuscula(c);
    if (host == "localhost" || host == "::1" || host.starts_with("127.")) return false;
    return true;
}

// One pass with a counter and no recursion, so the depth of the input costs no stack here. With a
// maximum of 1, [[1]] is refused at its second bracket, while {"a":"[["} passes because the
// brackets inside the string are skipped. It measures depth only; it does not check that the text
// is valid JSON or that bracket kinds match.
bool json_demasiado_profundo(std::string_view texto, std::size_t maximo) {
    std::size_t nivel = 0;
    bool en_cadena = false;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (en_cadena) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                en_cadena = false;
            }
        } else if (c == '"') {
            en_cadena = true;
        } else if (c == '[' || c == '{') {
            // Counts before comparing, so a depth of exactly `maximo` is still accepted.
            if (++nivel > maximo) return true;
        } else if ((c == ']' || c == '}') && nivel > 0) {
            --nivel;
        }
    }
    return false;
}

// The dialogs are set in the initialiser list, from the caller's object or, when that is null,
// from the platform's. The body fills the workspace with a new project before it starts a job, so
// there is a valid state to draw while that job runs. The welcome screen shows only when no
// document was given.
AppSulko::AppSulko(std::optional<std::filesystem::path> documento, std::unique_ptr<velto::DialogosArchivo> d)
    : dialogos(d ? std::move(d) : velto::crear_dialogos_archivo()) {
    velto::fijar_idioma_global(config->idioma);
    url_api = url_inicial(*config);
    proyecto = sulko::ProyectoVslk::nuevo();
    proyecto.nombre = "Espacio SQL Local";
    mostrar_bienvenida = !documento.has_value();
    actualizar_vista_previa_json();
    if (documento) {
        abrir_ruta(*documento);
    } else {
        ejecutar_sql();
    }
}

// The result of the write is dropped on purpose: callers go on with the settings in memory, and no
// message is shown.
void AppSulko::guardar_configuracion() { (void)config.guardar(); }


std::string_view ReemplazoEspacio::accion() const {
    // Indexed by the value of Tipo, so the order must be Nuevo, Ejemplo, Abrir. A new kind needs
    // its text here as well, or the index would run past the array.
    constexpr std::array<std::string_view, 3> kAcciones{
        "crear un nuevo espacio SQL en blanco",
        "cargar el ejemplo de consultas SQL",
        "abrir otro proyecto .vslk",
    };
    return kAcciones[static_cast<std::size_t>(tipo)];
}

void AppSulko::nuevo_espacio() { reemplazar_espacio({ReemplazoEspacio::Tipo::Nuevo, {}}); }

void AppSulko::cargar_ejemplo() { reemplazar_espacio({ReemplazoEspacio::Tipo::Ejemplo, {}}); }

void AppSulko::reemplazar_espacio(ReemplazoEspacio r) {
    // `preguntar` returns true when it holds the replacement for the question; only otherwise is
    // it installed now. `r` is passed without a move because this second branch still needs it.
    if (!reemplazo.preguntar(cambios_sin_guardar, r)) instalar_reemplazo(std::move(r));
}

// The callbacks read the state when they are called, not when they are built, so `sin_guardar`
// sees whether the save has cleared the flag by then. They capture `this`, so they must not
// outlive the application object.
velto::AccionesReemplazo<ReemplazoEspacio> AppSulko::acciones_reemplazo() {
    return {.guardar = [this] { guardar_proyecto(false); },
            .sin_guardar = [this] { return cambios_sin_guardar; },
            .ocupado = [this] { return ocupado(); },
            .reemplazar = [this](ReemplazoEspacio r) { instalar_reemplazo(std::move(r)); }};
}

void AppSulko::instalar_reemplazo(ReemplazoEspacio r) {
    switch (r.tipo) {
        case ReemplazoEspacio::Tipo::Nuevo: instalar_espacio_nuevo(); break;
        case ReemplazoEspacio::Tipo::Ejemplo: instalar_ejemplo(); break;
        case ReemplazoEspacio::Tipo::Abrir: abrir_proyecto(r.ruta); break;
    }
}

void AppSulko::instalar_espacio_nuevo() {
    // A job still running carries the old number, which lets its outcome be told apart from work
    // on the new workspace.
    ++generacion_;
    proyecto = sulko::ProyectoVslk::nuevo();
    proyecto.nombre = "Espacio SQL Local";
    ruta_proyecto.reset();
    mostrar_bienvenida = false;
    cambios_sin_guardar = false;
    // The result, the error and the JSON preview live outside `proyecto`, so replacing the project
    // does not clear them.
    resultado.reset();
    error_sql.reset();
    vista_previa_json.reset();
    rutas_json.clear();
    ruta_json.clear();
    mensaje_estado = "Nuevo espacio SQL en blanco creado.";
}

void AppSulko::instalar_ejemplo() {
    ++generacion_;
    proyecto = sulko::ProyectoVslk::demo();
    ruta_proyecto.reset();
    mostrar_bienvenida = false;
    cambios_sin_guardar = false;
    // The paths come from the new project's JSON draft and must be found before the preview, which
    // reads the selected path.
    refrescar_rutas_json();
    actualizar_vista_previa_json();
    ejecutar_sql();
    // Set last, because the steps above may write their own text to the status line.
    mensaje_estado = "Ejemplo de consultas SQL cargado.";
}

void AppSulko::recargar_configuracion() {
    if (!config.recargar()) return;
    // Only a blank address is filled from the configuration; one the user has typed survives the
    // reload.
    if (es_blanco(url_api) && !es_blanco(config->servidor_red_url)) url_api = url_inicial(*config);
    mensaje_estado = config->funciones_red_activas ? "Preferencias actualizadas: modo Velto Sulko+ (Red activa)."
                                          : "Preferencias actualizadas: modo Velto Sulko (100% offline).";
}

void AppSulko::alternar_tema() {
    config->tema = config->tema == velto::TemaSuite::Oscuro ? velto::TemaSuite::Claro : velto::TemaSuite::Oscuro;
    guardar_configuracion();  // a failed write keeps the new theme for this run
}

void AppSulko::abrir_ayuda() {
    // A folder set in `carpeta_programas` goes before the suite's usual one.
    if (auto r = velto::abrir_ayuda_centro_control_en(
            carpeta_programas ? carpeta_programas : velto::carpeta_programas_suite(), kTemaAyuda);
        !r)
        mensaje_estado = r.error();
}

void AppSulko::lanzar_programa(std::string_view id) {
    auto r = carpeta_programas ? velto::lanzar_modulo_en(carpeta_programas, id, std::nullopt) : velto::lanzar_modulo(id);
    if (!r) mensaje_estado = r.error();
}

// ---- Console

void AppSulko::insertar_plantilla(std::string_view texto) {
    std::string& s = proyecto.script_sql;
    // Puts the template on a line of its own: after "SELECT 1;" a newline is added first. The
    // blank test also guards `back()`, which needs a non-empty text.
    if (!es_blanco(s) && s.back() != '\n') s.push_back('\n');
    s += texto;
    cambios_sin_guardar = true;
}

// The name is stored trimmed and the script as it stands. A blank name or script is ignored
// without a message, and a repeated name adds a second entry rather than replacing the first.
void AppSulko::guardar_consulta() {
    const std::string nombre(recortar(nombre_consulta));
    if (nombre.empty() || es_blanco(proyecto.script_sql)) return;
    proyecto.consultas_guardadas.push_back({nombre, proyecto.script_sql, "Consulta guardada en proyecto"});
    cambios_sin_guardar = true;
    mensaje_estado = "Consulta agregada al panel izquierdo.";
}

void AppSulko::guardar_script_en(const std::filesystem::path& ruta) {
    if (auto r = tabro::escribir_archivo_atomico(ruta, proyecto.script_sql); !r) {
        // The unsaved flag is left alone on both outcomes: a .sql file holds the script only, not
        // the workspace.
        mensaje_estado = "Error al guardar .sql: " + r.error().mensaje();
        return;
    }
    mensaje_estado = "Script guardado en '" + tabro::ruta_como_texto(ruta) + "'.";
}

void AppSulko::aplicar_accion_consulta(const AccionConsulta& accion) {
    if (accion.sql_a_cargar) {
        proyecto.script_sql = *accion.sql_a_cargar;
        pestana = 0;
        ejecutar_sql();
    }
    // The position came from the list as drawn, so it is checked against the present size before
    // the erase.
    if (accion.posicion_a_eliminar && *accion.posicion_a_eliminar < proyecto.consultas_guardadas.size()) {
        proyecto.consultas_guardadas.erase(proyecto.consultas_guardadas.begin() +
                                           static_cast<std::ptrdiff_t>(*accion.posicion_a_eliminar));
        cambios_sin_guardar = true;
    }
}

// ---- Schema

void AppSulko::aplicar_solicitudes_esquema(const SolicitudesEsquema& p) {
    if (p.sql_a_ejecutar) {
        proyecto.script_sql = *p.sql_a_ejecutar;
        pestana = 0;
        ejecutar_sql();
    }
    if (p.tabla_a_limpiar) {
        if (auto it = proyecto.tablas.find(*p.tabla_a_limpiar); it != proyecto.tablas.end()) {
            // Works on the stored table itself, through the iterator, and returns the counts shown
            // in the message.
            const sulko::ResumenLimpiezaTabla r = sulko::depurar_tabla(it->second, true, true, true);
            cambios_sin_guardar = true;
            mensaje_estado = fmt::format("Limpieza en '{}': {} espacios, {} vacías, {} duplicados eliminados.", it->first,
                                 r.celdas_recortadas, r.filas_vacias, r.filas_duplicadas);
        }
    }
    if (p.tabla_a_volcar) {
        if (auto it = proyecto.tablas.find(*p.tabla_a_volcar); it != proyecto.tablas.end())
            exportar_tabla(it->second, 3);
    }
    if (p.envio) {
        if (auto it = proyecto.tablas.find(p.envio->tabla); it != proyecto.tablas.end())
            enviar_tabla(it->second, p.envio->id_programa, p.envio->nombre_programa);
    }
    if (p.exportacion) {
        if (auto it = proyecto.tablas.find(p.exportacion->first); it != proyecto.tablas.end())
            exportar_tabla(it->second, p.exportacion->second);
    }
    if (p.tabla_a_eliminar) {
        proyecto.tablas.erase(*p.tabla_a_eliminar);
        cambios_sin_guardar = true;
        mensaje_estado = "Tabla '" + *p.tabla_a_eliminar + "' eliminada del espacio local.";
    }
}

// ---- Result

std::optional<std::string> AppSulko::condicion_where(std::string_view columna, const ValorCelda& valor,
                                                     std::string_view texto_mostrado) const {
    auto nombre = citar_identificador_sql(columna);
    if (!nombre) return std::nullopt;
    std::string c = std::move(*nombre);
    // NULL needs IS NULL: in SQL a comparison with = NULL is never true.
    if (valor.es_vacia()) return c + " IS NULL";
    if (valor.es_numero()) {
        // The dialect has no literal for NaN or the infinities: "= inf" would name a column.
        if (!std::isfinite(valor.como_numero())) return std::nullopt;
        return c + " = " + numero_para_sql(valor.como_numero());
    }
    if (valor.es_booleano()) return c + (valor.como_booleano() ? " = TRUE" : " = FALSE");
    std::string_view t = valor.como_texto();
    // A value with no text of its own is compared through the text shown in its cell.
    if (t.empty()) t = texto_mostrado;
    c += " = '";
    for (char ch : t) {
        // Doubles each quote so that it stays inside the literal: L'Eau becomes 'L''Eau'.
        if (ch == '\'') c.push_back('\'');
        c.push_back(ch);
    }
    c.push_back('\'');
    return c;
}

// Replaces the script with a query over one table, filtered by `condicion`, and runs it. The table
// is the word after the first usable FROM: for "SELECT * FROM [ventas];" the words end in
// [ventas]; which is trimmed to ventas and quoted again. This is a scan of words, not a parse.
// With no such word, the first table of the workspace is used.
void AppSulko::aplicar_filtro_celda(std::string_view condicion) {
    // These are views into `script_sql`, valid only until the script is reassigned below; the
    // chosen table is therefore copied into a string.
    std::vector<std::string_view> palabras;
    const std::string_view s = proyecto.script_sql;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        const std::size_t ini = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i > ini) palabras.push_back(s.substr(ini, i - ini));
    }
    std::optional<std::string> tabla;
    // Stops one word early because a FROM needs a word after it, and ends at the first table
    // found.
    for (std::size_t k = 0; k + 1 < palabras.size() && !tabla; ++k) {
        if (!igual_sin_mayusculas(palabras[k], "FROM")) continue;
        std::string_view w = palabras[k + 1];
        while (!w.empty() && (w.back() == ';' || w.back() == ',' || w.back() == ')')) w.remove_suffix(1);
        auto delimitador = [](char c) { return c == '"' || c == '[' || c == ']' || c == '`'; };
        while (!w.empty() && delimitador(w.front())) w.remove_prefix(1);
        while (!w.empty() && delimitador(w.back())) w.remove_suffix(1);
        // A word that opens a parenthesis starts a subquery, so the search goes on to the next
        // FROM.
        if (!w.empty() && w.front() != '(') tabla = std::string(w);
    }
    if (!tabla && !proyecto.tablas.empty()) tabla = proyecto.tablas.begin()->first;
    if (tabla) {
        if (auto citado = citar_identificador_sql(*tabla)) {
            proyecto.script_sql = fmt::format("SELECT * FROM {} WHERE {} LIMIT 500;", *citado, condicion);
            ejecutar_sql();
            return;
        }
        return;
    }
    // Without any table to query, the condition is added as SQL comments and nothing is run.
    proyecto.script_sql += fmt::format("\n-- Filtro sugerido:\n-- WHERE {}", condicion);
    mensaje_estado = fmt::format("Condición agregada: WHERE {}", condicion);
}

void AppSulko::guardar_resultado_como_tabla() {
    if (!resultado || !resultado->tabla_resultado) return;
    const std::string nombre = sulko::sanear_identificador(nombre_tabla_resultado);
    // A copy, so the result panel keeps its own table and later cleaning of the result does not
    // touch the stored one.
    TablaDatos copia = *resultado->tabla_resultado;
    copia.nombre_archivo = nombre;
    // A table already stored under this name is replaced.
    proyecto.tablas.insert_or_assign(nombre, std::move(copia));
    cambios_sin_guardar = true;
    mensaje_estado = "Resultado materializado como tabla '" + nombre + "'.";
}

void AppSulko::limpiar_resultado() {
    if (!resultado || !resultado->tabla_resultado) return;
    // Cleans the displayed result in place. The tables of the workspace are not touched, so it
    // does not count as an unsaved change.
    const sulko::ResumenLimpiezaTabla r = sulko::depurar_tabla(*resultado->tabla_resultado, true, true, true);
    mensaje_estado = fmt::format("Resultado limpiado ({} espacios, {} vacías, {} duplicados).", r.celdas_recortadas,
                         r.filas_vacias, r.filas_duplicadas);
}

// ---- Connector

void AppSulko::consultar_api(bool confirmado) {
    if (!config->funciones_red_activas) {
        respuesta_http = RespuestaHttpMostrada{
            true, "Activa Funciones de Red en Velto Marvo -> Configuración para usar consultas HTTP/API."};
        return;
    }
    velto::PeticionHttp p;
    p.url = std::string(recortar(url_api));
    p.metodo = metodo_http;
    const std::string nombre(recortar(cabecera_nombre));
    if (!nombre.empty()) p.encabezados.emplace_back(nombre, std::string(recortar(cabecera_valor)));
    // A credential sent in clear to another machine is the user's call, asked once per send.
    if (!nombre.empty() && !confirmado && es_cabecera_credencial(nombre) && es_http_plano_remoto(p.url)) {
        confirmar_credencial_http = true;
        return;
    }
    confirmar_credencial_http = false;
    // The body text stays in its field for other methods but is attached only to a POST.
    if (metodo_http == "POST" && !es_blanco(cuerpo_http)) p.cuerpo = cuerpo_http;
    p.tiempo_espera = timeout_segundos;
    peticion_http_en_curso = true;
    respuesta_http.reset();
    // Taken before the request is moved away on the next line; the status line then shows the
    // address without its user name or password.
    const std::string mostrada = url_sin_credenciales(p.url);
    receptor_http.reemplazar(velto::iniciar_peticion_http(std::move(p)));
    mensaje_estado = "Consultando API (" + mostrada + ")...";
}

// Polled from the frame. The first callback takes a delivered result, the second a worker that
// ended without one; both clear the running flag, or the connector would look busy for good.
void AppSulko::atender_respuesta_http() {
    (void)receptor_http.atender(
        [this](velto::ResultadoHttp m) {
            peticion_http_en_curso = false;
            aplicar_respuesta_http(std::move(m));
        },
        [this](std::string_view aviso) {
            peticion_http_en_curso = false;
            respuesta_http = RespuestaHttpMostrada{true, std::string(aviso)};
        });
}

void AppSulko::aplicar_respuesta_http(velto::ResultadoHttp m) {
    if (!m) {
        // The client's texts may repeat the address; a user name or password in it stays out.
        std::string texto = std::move(m.error());
        const std::string url(recortar(url_api));
        const std::string limpia = url_sin_credenciales(url);
        // The loop ends because the cleaned address is always shorter than the original, so each
        // replacement shortens the text. The test for a difference skips the search when there was
        // nothing to remove, and also keeps an empty address out of it.
        if (limpia != url) {
            for (std::size_t pos; (pos = texto.find(url)) != std::string::npos;) texto.replace(pos, url.size(), limpia);
        }
        respuesta_http = RespuestaHttpMostrada{true, texto};
        mensaje_estado = texto;
        return;
    }
    velto::RespuestaHttp& r = *m;
    // Both limits are checked before the body reaches the JSON functions or the project. A refused
    // response leaves the draft, the paths and the preview as they were.
    if (r.cuerpo.size() > kMaxRespuestaJson || json_demasiado_profundo(r.cuerpo, kMaxProfundidadJson)) {
        const std::string texto = fmt::format(
            "HTTP {} recibido en {} ms, pero la respuesta supera el límite de {} MiB o {} niveles de anidación.",
            r.codigo, r.duracion_ms, kMaxRespuestaJson >> 20, kMaxProfundidadJson);
        respuesta_http = RespuestaHttpMostrada{true, texto};
        mensaje_estado = texto;
        return;
    }
    // Moves the body out of the response; only its code and duration are used from here on.
    proyecto.borrador_json = std::move(r.cuerpo);
    cambios_sin_guardar = true;
    refrescar_rutas_json();
    actualizar_vista_previa_json();
    // Built after the paths are refreshed, since it reports how many were found.
    const std::string mensaje =
        fmt::format("HTTP {} recibido en {} ms ({} rutas detectadas).", r.codigo, r.duracion_ms, rutas_json.size());
    velto::registrar_evento_telemetria(*config, kNombreProgramaRed, "consulta_api_http", mensaje);
    // A status outside 200 to 299 is shown as an error, yet its body has already become the draft:
    // the JSON of a 404 can still be inspected.
    respuesta_http = RespuestaHttpMostrada{r.codigo < 200 || r.codigo > 299, mensaje};
    mensaje_estado = mensaje;
}

// Keeps the selected path if the new text still has it, and otherwise selects the first one or
// none. Text that cannot be read clears both the list and the selection, so no path of an earlier
// document remains.
void AppSulko::refrescar_rutas_json() {
    auto r = sulko::detectar_rutas_json(proyecto.borrador_json);
    if (!r) {
        rutas_json.clear();
        ruta_json.clear();
        mensaje_estado = r.error();
        return;
    }
    rutas_json = std::move(*r);
    if (std::find(rutas_json.begin(), rutas_json.end(), ruta_json) == rutas_json.end())
        ruta_json = rutas_json.empty() ? std::string() : rutas_json.front();
}

// Turns the draft into a table held apart from the workspace. An empty path is passed as no value,
// not as an empty string. On failure the old preview is dropped, which is how
// importar_json_como_tabla knows there is nothing to import.
void AppSulko::actualizar_vista_previa_json() {
    const std::string ruta(recortar(ruta_json));
    const std::string nombre = sulko::sanear_identificador(nombre_tabla_json);
    auto t = sulko::importar_json_a_tabla(proyecto.borrador_json, nombre,
                                          ruta.empty() ? std::nullopt : std::optional<std::string>(ruta));
    if (!t) {
        vista_previa_json.reset();
        mensaje_estado = t.error();
        return;
    }
    // Cleaned before it is stored, so the import takes the same rows the preview shows.
    if (limpieza_automatica) sulko::depurar_tabla(*t, true, true, true);
    vista_previa_json = std::move(*t);
}

void AppSulko::importar_json_como_tabla() {
    // The order matters: the preview reads the path that the refresh may have just changed.
    refrescar_rutas_json();
    actualizar_vista_previa_json();
    if (!vista_previa_json) return;
    const std::string nombre = sulko::sanear_identificador(nombre_tabla_json);
    const std::size_t filas = vista_previa_json->filas.size();
    // Stores a copy, so the preview stays on screen, and replaces any table of the same name.
    proyecto.tablas.insert_or_assign(nombre, *vista_previa_json);
    cambios_sin_guardar = true;
    proyecto.script_sql = "SELECT * FROM " + nombre + ";";
    pestana = 0;
    ejecutar_sql();
    // Written after the run is started, so that this message is the one left in the status line
    // here.
    mensaje_estado = fmt::format("Tabla '{}' ({} filas) creada desde JSON.", nombre, filas);
}

// ---- Visual builder

std::string AppSulko::generar_ddl_visual() const {
    // Unnamed columns are dropped first, so the comma test below counts only the columns that are
    // written. With the default columns the lines are [ID] TEXT, [Concepto] TEXT, [Importe] MONEDA
    // and [Fecha] FECHA, the last one without a comma.
    std::vector<const ColumnaVisual*> con_nombre;
    for (const ColumnaVisual& c : columnas_visuales)
        if (!es_blanco(c.nombre)) con_nombre.push_back(&c);
    std::string ddl = "CREATE TABLE IF NOT EXISTS " + sulko::sanear_identificador(nombre_tabla_visual) + " (\n";
    for (std::size_t i = 0; i < con_nombre.size(); ++i) {
        const ColumnaVisual& c = *con_nombre[i];
        // Between brackets as typed; a name that holds a closing bracket takes the suite's
        // other delimiters, so it still reads as one identifier.
        const std::string_view nombre = recortar(c.nombre);
        ddl += "  ";
        ddl += nombre.find(']') == std::string_view::npos ? "[" + std::string(nombre) + "]"
                                                          : sulko::identificador_sql_delimitado(nombre);
        ddl += " ";
        // A type number above 5 is read as the last entry, BOOLEAN, instead of indexing past the
        // table.
        ddl += kTiposVisuales[std::min<std::size_t>(c.tipo, 5)].sql;
        if (i + 1 < con_nombre.size()) ddl += ",";
        ddl += "\n";
    }
    ddl += ");";
    return ddl;
}

// Puts an empty table straight into the workspace, then makes the script from `ddl` plus a SELECT
// and runs it. The columns come from the builder's state, not from `ddl`, so the two agree only if
// the statement was generated from the same state. A table of the same name is replaced.
void AppSulko::crear_tabla_visual(const std::string& ddl) {
    const std::string nombre = sulko::sanear_identificador(nombre_tabla_visual);
    std::vector<std::string> columnas;
    std::vector<tabro::TipoColumna> tipos;
    for (const ColumnaVisual& c : columnas_visuales) {
        // Skips the same blank names as generar_ddl_visual. Names and types are added together, so
        // each type keeps the index of its column.
        if (es_blanco(c.nombre)) continue;
        columnas.emplace_back(recortar(c.nombre));
        tipos.push_back(kTiposVisuales[std::min<std::size_t>(c.tipo, 5)].tipo);
    }
    if (columnas.empty()) return;
    TablaDatos t = TablaDatos::con_filas_vacias(nombre, std::move(columnas), 0, tabro::TipoColumna::Automatico, "$");
    // Replaces the automatic types given at creation with the ones chosen in the builder.
    t.tipos_columnas = std::move(tipos);
    proyecto.tablas.insert_or_assign(nombre, std::move(t));
    cambios_sin_guardar = true;
    proyecto.script_sql = ddl + "\n\nSELECT * FROM " + nombre + ";";
    pestana = 0;
    ejecutar_sql();
    mensaje_estado = "Tabla '" + nombre + "' creada en el esquema SQL.";
}

void AppSulko::agregar_columna_visual() {
    // Numbered from the new size of the list: after the four default columns comes Columna_5, of
    // type TEXT.
    columnas_visuales.push_back({fmt::format("Columna_{}", columnas_visuales.size() + 1), 0});
}

void AppSulko::quitar_columna_visual(std::size_t i) {
    // The builder keeps at least one column, and a position outside the list is ignored.
    if (columnas_visuales.size() > 1 && i < columnas_visuales.size())
        columnas_visuales.erase(columnas_visuales.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace sulko_ui
