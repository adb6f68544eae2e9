// Import of table files through the table core's shared loaders, safe SQL names and the
// clean-up offered after an import.
#include "velto_sulko_core/importar_archivo.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/archivo_memoria.hpp"
#include "tabro_core/carga_archivo.hpp"
#include "tabro_core/cargadores.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "velto_sulko_core/importar_json.hpp"

namespace sulko {

namespace {

// Used when the path yields no file stem. It goes through sanear_identificador like any other
// name, unlike kSinNombre, which is stored as it stands.
constexpr std::string_view kNombreImportado = "tabla_importada";
constexpr std::string_view kNombreSeguro = "tabla_velto";
constexpr std::string_view kSinNombre = "Sin nombre";
constexpr std::string_view kVtbrSinTabla = "El archivo .vtbr no contiene una tabla principal cargada.";

// Workbooks, projects and JSON by their extension, every other file as delimited text;
// tables are named after the file stem.
tabro::OpcionesCarga opciones_carga() {
    tabro::OpcionesCarga o;
    o.programa = tabro::ProgramaDatos::Sulko;
    o.nombre = tabro::OpcionesCarga::Nombre::Raiz;
    return o;
}

// Words of a text joined by single blanks (Unicode white space separates them).
std::string palabras_unidas(std::string_view t) {
    // A blank is noted as pending only after a word and written only when another word begins, so
    // leading and trailing blanks vanish and a run of them becomes one: "  a   b " gives "a b".
    std::string s;
    std::size_t pos = 0;
    bool en_palabra = false, pendiente = false;
    while (pos < t.size()) {
        const std::size_t ini = pos;
        const char32_t cp = tabro::siguiente_codigo(t, pos);
        if (tabro::es_espacio_blanco(cp)) {
            if (en_palabra) pendiente = true;
            en_palabra = false;
            continue;
        }
        if (pendiente) s += ' ';
        pendiente = false;
        en_palabra = true;
        // The original bytes of the character are copied, so nothing but white space changes.
        s.append(t.substr(ini, pos - ini));
    }
    return s;
}

}  // namespace

// Keeps ASCII letters and digits and turns the rest into single underscores: "Ventas 2026 (1)"
// gives Ventas_2026_1, and "Año" gives A_o, since the two bytes of the ñ share one underscore.
// Different texts can end up as the same name; uniqueness is not decided here.
std::string sanear_identificador(std::string_view texto) {
    std::string s;
    for (char c : tabro::recortar(texto)) {
        const char d = tabro::es_alfanumerico_ascii(c) ? c : '_';
        // A run of "_" is one "_"; every byte of a multi-byte character joins the run.
        if (d == '_' && !s.empty() && s.back() == '_') continue;
        s += d;
    }
    while (!s.empty() && s.front() == '_') s.erase(s.begin());
    while (!s.empty() && s.back() == '_') s.pop_back();
    // Nothing is left of a text without ASCII letters or digits. This test has to come before the
    // next one, which reads the first character.
    if (s.empty()) return std::string(kNombreSeguro);
    // An unquoted SQL name cannot begin with a digit, so "2026-ventas" becomes t_2026_ventas.
    if (tabro::es_digito_ascii(s.front())) s.insert(0, "t_");
    return s;
}

std::expected<tabro::TablaDatos, tabro::ErrorTabla> cargar_tabla_archivo(const std::filesystem::path& ruta,
                                                                         const std::optional<std::string>& hoja) {
    auto tabla = tabro::cargar_tabla_hoja_excel(ruta, hoja);
    // The stem is kept as written, spaces and accents included: it is stored as the file's name
    // and not as an SQL identifier.
    if (tabla) tabla->nombre_archivo = tabro::raiz_nombre_unicode(ruta).value_or(std::string(kSinNombre));
    return tabla;
}

// Settles the SQL name first, then the kind of file, and loads by one of three ways: JSON, a
// project's main table, or the shared loader for the rest. Each failure comes back as a message
// ready to show.
std::expected<std::pair<std::string, tabro::TablaDatos>, std::string> importar_archivo_a_tabla(
    const std::filesystem::path& ruta) {
    std::string nombre = sanear_identificador(tabro::raiz_nombre_unicode(ruta).value_or(std::string(kNombreImportado)));

    // Moves the name out, so it can run once per import and must be the last use of nombre; each
    // caller returns its result at once.
    auto con_nombre = [&nombre](tabro::TablaDatos t) { return std::pair{std::move(nombre), std::move(t)}; };

    // The same options decide the kind of file and load it, so both steps work under the same
    // settings.
    const tabro::OpcionesCarga opciones = opciones_carga();
    const auto tipo = tabro::tipo_archivo_tabla(ruta, opciones);
    if (!tipo) return std::unexpected(tipo.error().mensaje());
    if (*tipo == tabro::TipoArchivoTabla::Json) {
        std::expected<tabro::TablaDatos, std::string> t;
        // The bytes are parsed where they lie if the file opens and is valid UTF-8. Any other case
        // goes to the ordinary reader, which supplies either the text or the detail for the error
        // message.
        if (tabro::ArchivoEnMemoria archivo; archivo.abrir(ruta) && tabro::utf8_valido(archivo.bytes())) {
            t = importar_json_a_tabla(archivo.bytes(), nombre, std::nullopt);
        } else {
            auto texto = tabro::leer_archivo_utf8(ruta);
            if (!texto)
                return std::unexpected("No se pudo leer '" + tabro::ruta_como_texto(ruta) + "': " + texto.error().detalle);
            t = importar_json_a_tabla(*texto, nombre, std::nullopt);
        }
        if (!t) return std::unexpected(t.error());
        return con_nombre(std::move(*t));
    }
    if (*tipo == tabro::TipoArchivoTabla::Proyecto) {
        auto texto = tabro::leer_archivo(ruta);
        if (!texto) return std::unexpected(texto.error().mensaje());
        auto proyecto = tabro::ProyectoVtbr::desde_json(*texto);
        if (!proyecto) return std::unexpected(proyecto.error().mensaje());
        if (!proyecto->tabla) return std::unexpected(std::string(kVtbrSinTabla));
        return con_nombre(std::move(*proyecto->tabla));
    }
    auto t = tabro::cargar_tabla_archivo(ruta, opciones);
    if (!t) return std::unexpected(t.error().mensaje());
    return con_nombre(std::move(*t));
}

// The order of the three steps matters. Trimming first turns cells of mere blanks into empty ones,
// so their rows can count as empty, and makes rows that differ only in spacing equal before
// duplicates are sought.
ResumenLimpiezaTabla depurar_tabla(tabro::TablaDatos& tabla, bool recortar_espacios, bool quitar_vacias,
                                   bool quitar_duplicadas) {
    ResumenLimpiezaTabla r;
    if (recortar_espacios) {
        // Rows are rebuilt whole, and only when some cell changes.
        tabro::Filas nuevas;
        bool cambio = false;
        for (std::size_t i = 0; i < tabla.filas.size(); ++i) {
            const auto& fila = tabla.filas[i];
            tabro::Fila copia;
            copia.reserve(fila.size());
            for (const auto& c : fila) {
                if (!c.es_texto()) {
                    copia.push_back(c);
                    continue;
                }
                std::string unidas = palabras_unidas(c.como_texto());
                if (unidas.empty()) {
                    copia.emplace_back();
                    ++r.celdas_recortadas;
                } else if (unidas != c.como_texto()) {
                    // The trimmed value goes back as text: " 12 " becomes the text "12" and is not
                    // read again as a number.
                    copia.push_back(tabro::ValorCelda::texto(unidas));
                    ++r.celdas_recortadas;
                } else {
                    copia.push_back(c);
                }
            }
            nuevas.push_back(std::move(copia));
        }
        cambio = r.celdas_recortadas > 0;
        // With no cell changed the rebuilt rows are dropped and the table keeps its own.
        if (cambio) tabla.filas = std::move(nuevas);
    }
    if (quitar_vacias) r.filas_vacias = tabla.quitar_filas_vacias();
    if (quitar_duplicadas) r.filas_duplicadas = tabla.quitar_duplicados();
    return r;
}

}  // namespace sulko
