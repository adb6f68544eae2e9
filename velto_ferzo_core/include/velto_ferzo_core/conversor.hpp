// The connector's converters between files and tables: text decoding and the table readers,
// the universal converter (one table from any supported file, ZIP archives member by
// member), JSON and JSON Lines, XML, and the table writers (CSV, XML, JSON, JSON Lines).
// Every failure is a ready-to-show Spanish text, or an ErrorTabla where the table core's
// readers answer.
#pragma once

#include "velto_ferzo_core/perfil.hpp"

#include "tabro_core/csv.hpp"
#include "tabro_core/fuente_bytes.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/tabla.hpp"
#include "tabro_core/texto.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ferzo {

using tabro::ErrorTabla;
using tabro::SeparadorPorDefecto;
using tabro::TablaDatos;
using tabro::TipoColumna;
using tabro::ValorCelda;

// ---- text decoding and table readers ------------------------------------------------

// The text of JSON, JSON Lines and XML files: a leading UTF-8 mark dropped, then UTF-8 when
// valid, else windows-1252 (UTF-16 marks are not looked for). Never fails.
std::string decodificar_texto(std::string_view bytes);

// Delimited text, named after the file without its last extension ("Sin nombre" without a
// usable name). Errors: Io, Csv.
std::expected<TablaDatos, ErrorTabla> tabla_desde_csv(const std::filesystem::path& ruta, SeparadorPorDefecto separador);
// The same over bytes in memory, under the given name. Errors: Csv.
std::expected<TablaDatos, ErrorTabla> tabla_desde_csv_bytes(std::string_view bytes, std::string nombre,
                                                            SeparadorPorDefecto separador);
// A workbook's bytes (kind told by content); the named sheet, or the first. Errors: Excel.
std::expected<TablaDatos, ErrorTabla> tabla_desde_excel_bytes(std::string bytes, std::string nombre,
                                                              const std::optional<std::string>& hoja = std::nullopt);
// A workbook file, named after the file without its last extension. Errors: Excel.
std::expected<TablaDatos, ErrorTabla> leer_tabla_archivo(const std::filesystem::path& ruta,
                                                         const std::optional<std::string>& hoja = std::nullopt);
// `filas` empty rows under the headers ("Columna 1" when none), every column of `tipo`, the
// symbol when it is not blank, else "$".
TablaDatos crear_tabla(std::string nombre, std::vector<std::string> encabezados, std::size_t filas, TipoColumna tipo,
                       std::string_view simbolo_moneda);

// ---- records: JSON, JSON Lines and XML ------------------------------------------------

// One flat record: column name to cell, in ascending byte order of the names.
using RegistroPlano = std::map<std::string, ValorCelda, std::less<>>;

// Columns by first appearance (each record's names in byte order), one row per record.
// "No se encontraron registros tabulares en los datos." without records, "Los registros no
// contienen campos o columnas." when none has a field.
std::expected<TablaDatos, std::string> tabla_desde_registros(std::string nombre, const std::vector<RegistroPlano>& registros);

// Arrays and objects may nest 127 levels; one more is the reader's "recursion limit
// exceeded" with its line and column.
std::expected<TablaDatos, std::string> tabla_desde_json(std::string_view bytes, std::string_view nombre);
std::expected<TablaDatos, std::string> tabla_desde_jsonl(std::string_view bytes, std::string_view nombre);
// The same over bytes that come in pieces, a window of `bytes_ventana` at a time, with the
// table and the messages of the same bytes held whole: read once as UTF-8, and once more as
// windows-1252 when they turn out not to be. A failure of the source gives its message.
std::expected<TablaDatos, std::string> tabla_desde_jsonl_fuente(tabro::FuenteBytes& fuente, std::string_view nombre,
                                                                std::size_t bytes_ventana = tabro::kBytesVentana);
std::expected<TablaDatos, std::string> tabla_desde_valor_json(const tabro::json::ValorJson& valor, std::string_view nombre);
void aplanar_objeto_json(std::string_view prefijo, const tabro::json::ValorJson::Objeto& objeto, RegistroPlano& registro);
ValorCelda valor_json_a_celda(const tabro::json::ValorJson& valor);

// One element of an XML document.
struct NodoXml {
    std::string nombre;
    std::vector<std::pair<std::string, std::string>> atributos;
    std::string texto;
    std::vector<NodoXml> hijos;
};

// Elements may nest 128 levels; one more is refused with "recursion limit exceeded". Only the
// predefined and numeric references are resolved: no other entity is ever expanded.
std::expected<TablaDatos, std::string> tabla_desde_xml(std::string_view bytes, std::string_view nombre);
// The elements that are the records, or none.
std::optional<std::vector<const NodoXml*>> buscar_registros_xml(const NodoXml& nodo);
void aplanar_nodo_xml(std::string_view prefijo, const NodoXml& nodo, RegistroPlano& registro);

// ---- the universal converter and ZIP archives -------------------------------------------

// What the converter gives: the table, and what was left out of it, named for the user with
// its reason (the members of an archive that gave no table, the pages of a PDF whose text
// does not read); `aviso` is empty when nothing was.
struct ResultadoConversion {
    TablaDatos tabla;
    std::string aviso;
};

// One table from a file, by its extension (csv, txt, tsv, xls, xlsx, xlsm, xlsb, ods, pdf,
// xml, json, jsonl, ndjson, vtbr, zip).
std::expected<ResultadoConversion, std::string> convertir_archivo_a_tabla(const std::filesystem::path& ruta,
                                                                          const OpcionesPdf& opciones_pdf);
// Every supported member of the archive, each with its "Archivo_ZIP" column, appended into
// one table ("ZIP consolidado" from two members on). What the members inflate to together is
// held to the memory available, first by the sizes they declare and then as they inflate,
// and a member may inflate to kBytesMiembroZip; the member past either is named in the
// message. The table the members still to be read will make is foreseen from those read.
// A member that gives no table (its reader fails, its own table would not fit beside those
// already made, or it is of a kind not read inside an archive) is left out and named with
// its reason in `aviso` ("Se omitieron 2 miembros del ZIP: ..."), as are the pages a PDF
// member leaves out; when no member gives a table, the message names them instead.
std::expected<ResultadoConversion, std::string> leer_zip_a_tabla(const std::filesystem::path& ruta,
                                                                  const OpcionesPdf& opciones_pdf);
inline constexpr std::uint64_t kBytesMiembroZip = std::uint64_t{1} << 30;
// A text column in front of all others, every row holding `valor`; formulas move with their
// columns.
void insertar_columna_origen(TablaDatos& tabla, std::string_view encabezado, std::string_view valor);

// ---- table writers ------------------------------------------------------------------------

// Each writer replaces the destination atomically: on any failure the previous file stays.
// CSV: every row written as wide as the headers (short rows padded, long ones cut).
std::expected<void, ErrorTabla> exportar_tabla_csv(const TablaDatos& tabla, const std::filesystem::path& ruta);
std::expected<void, std::string> exportar_tabla_xml(const TablaDatos& tabla, const std::filesystem::path& ruta);
std::expected<void, std::string> exportar_tabla_json(const TablaDatos& tabla, const std::filesystem::path& ruta);
std::expected<void, std::string> exportar_tabla_jsonl(const TablaDatos& tabla, const std::filesystem::path& ruta);

// The texts of the writers, for tests and previews.
std::string texto_tabla_xml(const TablaDatos& tabla);
std::string texto_tabla_json(const TablaDatos& tabla);
std::string texto_tabla_jsonl(const TablaDatos& tabla);

// The suite's XML escaping: & < > " and ' as &amp; &lt; &gt; &quot; &apos;.
using tabro::escapar_xml;
std::string nombre_elemento_xml(std::string_view encabezado);
tabro::json::ValorJson celda_a_json(const ValorCelda& celda);

// ---- folder batches: listing, rename and consolidation ---------------------------------------

struct ArchivoCarpeta {
    std::filesystem::path ruta;
    std::string nombre;     // relative to the listed folder, sub-folders joined with "/"
    std::string extension;  // without the dot, ASCII lower case; empty when none
    std::uint64_t tamano_bytes = 0;
};

// The paths are the listing's text (the folder's, then the name), turned into paths only
// when renaming.
struct PropuestaRenombrado {
    std::string ruta_actual;
    std::string nombre_actual;
    std::string ruta_nueva;
    std::string nombre_nuevo;
    bool cambia = false;
    bool conflicto = false;
};

// `avisos`: "<nombre>: <text>" for every file that could not be read or appended, and for
// every file read whose converter left something out (the converter's `aviso`).
struct ResultadoConsolidacion {
    TablaDatos tabla;
    std::vector<std::string> avisos;
};

// The files of the folder under the extension filter (words trimmed, leading dots dropped,
// ASCII lower case; none left keeps every file), sorted by `nombre`'s bytes. Links are
// followed, but every real folder (by device and inode) is walked once, under the first
// path that reaches it walking each folder's entries in name order.
std::expected<std::vector<ArchivoCarpeta>, std::string> listar_archivos_carpeta(
    const std::filesystem::path& ruta, bool incluir_subcarpetas, const std::vector<std::string>& extensiones);
// One proposal per file. A target is taken when something else (another file, by device
// and inode) is already there; two proposals aiming at one name, letter case aside, clash.
std::vector<PropuestaRenombrado> previsualizar_renombrado(const std::vector<ArchivoCarpeta>& archivos,
                                                          const OpcionesRenombrado& opciones);

// The rename preview of one listing, kept between keystrokes: what does not depend on the
// prefix and suffix is worked out once (each file's path and name as text, its folder, the
// names each folder held when it was prepared, the cleaned stems and extensions under the
// last letter options), so a keystroke builds only the new names, into the strings of the
// proposals it is given. Proposals equal previsualizar_renombrado's over the same folders.
class PreviaRenombrado {
public:
    PreviaRenombrado();  // of an empty listing
    // Reads each folder of the listing once.
    explicit PreviaRenombrado(const std::vector<ArchivoCarpeta>& archivos);
    PreviaRenombrado(PreviaRenombrado&&) noexcept;
    PreviaRenombrado& operator=(PreviaRenombrado&&) noexcept;
    ~PreviaRenombrado();

    // Whether it was prepared from these files: the same paths and names in the same order.
    bool es_de(const std::vector<ArchivoCarpeta>& archivos) const;
    // One proposal per file, in the listing's order, into `propuestas` (resized to the listing;
    // the room its strings hold is reused).
    void proponer(const OpcionesRenombrado& opciones, std::vector<PropuestaRenombrado>& propuestas);

private:
    struct Datos;
    std::unique_ptr<Datos> d_;
};
// The stem cleaned (forbidden characters, accents, blanks), between the prefix and suffix,
// which are mapped like it, so no option can put a "/" in the name.
std::string proponer_nombre(std::string_view nombre, const OpcionesRenombrado& opciones);
// Renames never replace: a file that appeared at a target meanwhile stops the batch.
std::expected<std::size_t, std::string> aplicar_renombrado(const std::vector<PropuestaRenombrado>& propuestas);
std::expected<ResultadoConsolidacion, std::string> consolidar_carpeta(const std::vector<ArchivoCarpeta>& archivos,
                                                                      bool incluir_col_origen,
                                                                      const OpcionesPdf& opciones_pdf);

}  // namespace ferzo
