// The form model of velto_planca: the form document (.vplc) with its template, fields and
// visual settings, the records table captured with it, and the operations that keep both in
// step: column lookup, new and stored records, conditional visibility, validation and audit,
// calculated fields and folios, saving a record and importing CSV responses.
//
// A record is a list of texts, one per field of the template in field order; a missing
// position reads as the empty text. Every operation here is a pure function of its
// arguments: none keeps state or touches the screen, and only opening and saving a document
// and the CSV import touch files.
#pragma once

#include "tabro_core/csv.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/tabla.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace planca {

// The kind of a field; the value is its place in this list and documents store its name.
enum class TipoCampo : std::uint8_t {
    TextoCorto,
    TextoLargo,
    Numero,
    Moneda,
    Fecha,
    ListaOpciones,
    Casilla,
    FolioCodigo,
    Escala,
    Correo,
    Telefono,
    SeleccionMultiple,
    Seccion,
    NotaInformativa,
};
inline constexpr std::size_t kCantidadTiposCampo = 14;

// "TextoCorto", "Numero", ... as documents store them.
std::string_view nombre_variante(TipoCampo tipo);
// Every kind but Seccion and NotaInformativa owns a column of the records table.
bool agrega_columna(TipoCampo tipo);
// The type of the kind's column (Texto for the two kinds that own none).
tabro::TipoColumna tipo_columna(TipoCampo tipo);

enum class ModoLienzoFormulario : std::uint8_t { Cuadricula, Libre };

// One field of a form. The member defaults are what a document that leaves a key out reads
// as; a new field of the designer is CampoFormulario::por_defecto.
struct CampoFormulario {
    std::string id;
    std::string etiqueta;
    std::string columna_destino;
    TipoCampo tipo = TipoCampo::TextoCorto;
    bool obligatorio = false;
    std::string valor_defecto;
    std::string ayuda;
    std::vector<std::string> opciones;
    std::optional<double> min_valor;
    std::optional<double> max_valor;
    std::optional<std::uint64_t> min_longitud;
    std::optional<std::uint64_t> max_longitud;
    std::optional<std::string> patron_prefijo;
    bool permitir_duplicado = true;
    bool ancho_completo = false;
    std::string mascara;
    bool forzar_mayusculas = false;
    std::uint8_t escala_max = 5;
    std::uint8_t ancho_cols = 1;
    float pos_x = 0.0F;
    float pos_y = 0.0F;
    float ancho_px = 340.0F;
    float alto_px = 86.0F;
    std::optional<std::string> color_acento_campo;
    std::optional<std::string> visible_si_columna;
    std::string visible_si_valor;
    std::string formula_calculo;

    static CampoFormulario por_defecto();

    // The field's text in a new record.
    std::string valor_inicial() const;
    // The cell stored for the field's text of a record.
    tabro::ValorCelda celda_desde_texto(std::string_view texto) const;
    // The field's text read from one row of a records table with these headers.
    std::string texto_desde_fila(std::span<const std::string> encabezados, tabro::VistaFila fila) const;

    friend bool operator==(const CampoFormulario&, const CampoFormulario&) = default;
};

// A colour theme preset: id, display name and the accent, background, card and text colours.
struct TemaVisualForm {
    std::string id;
    std::string nombre;
    std::string acento;
    std::string fondo;
    std::string tarjeta;
    std::string texto;
};

struct ConfigVisualForm {
    ModoLienzoFormulario modo_lienzo = ModoLienzoFormulario::Cuadricula;
    std::uint8_t columnas_cuadricula = 2;
    bool mostrar_rejilla_libre = true;
    float paso_rejilla_libre = 20.0F;
    std::string tema_id = "velto_lima";
    std::string color_acento_hex = "#9CCC65";
    std::string color_fondo_hex = "#12161C";
    std::string color_tarjeta_hex = "#1E2530";
    std::string color_texto_hex = "#E6EDF5";
    std::string texto_boton_enviar = "Guardar registro";
    bool mostrar_barra_progreso = true;

    static ConfigVisualForm por_defecto() { return {}; }
    // The preset's id and four colours replace the stored ones; nothing else changes.
    void aplicar_tema(const TemaVisualForm& tema);

    friend bool operator==(const ConfigVisualForm&, const ConfigVisualForm&) = default;
};

struct PlantillaFormulario {
    std::string nombre;
    std::string descripcion;
    std::string categoria;
    std::vector<CampoFormulario> campos;
    ConfigVisualForm visual;

    // The columna_destino (as written) and the column type of every field that owns a
    // column, in field order.
    std::vector<std::string> encabezados() const;
    std::vector<tabro::TipoColumna> tipos_columnas() const;
    // The template alone as JSON without any blank or line break (for the HTML form).
    std::string a_json_compacto() const;
    // Gives every field, in order, a box on the free canvas two columns wide: half-width
    // fields pair up left and right, a full-width field starts a row of its own. Changes
    // nothing but the four box values of the fields.
    void auto_organizar();

    friend bool operator==(const PlantillaFormulario&, const PlantillaFormulario&) = default;
};

// The height of a field's box on the free canvas by its kind, as the automatic layout gives it.
float alto_libre_de_tipo(TipoCampo tipo);

using Registro = std::vector<std::string>;

struct ErrorCampo {
    std::string etiqueta;
    std::string mensaje;
    std::size_t indice_campo = 0;

    friend bool operator==(const ErrorCampo&, const ErrorCampo&) = default;
};

struct ResultadoValidacion {
    std::vector<ErrorCampo> errores;  // at most one per field, in field order
    bool valido = true;

    // The message of the field's error, if it has one.
    std::optional<std::string_view> error_de_campo(std::size_t indice) const;

    friend bool operator==(const ResultadoValidacion&, const ResultadoValidacion&) = default;
};

// The rows that fail, in increasing order, with their results.
using ResultadoAuditoria = std::vector<std::pair<std::size_t, ResultadoValidacion>>;

struct ResumenImportacionCsv {
    std::uint64_t filas_importadas = 0;
    std::uint64_t filas_con_errores = 0;
    std::uint64_t columnas_coincidentes = 0;

    friend bool operator==(const ResumenImportacionCsv&, const ResumenImportacionCsv&) = default;
};

// A formula's value and the byte of its prepared text where reading stopped.
struct ResultadoFormula {
    double valor = 0.0;
    std::size_t posicion = 0;
};

struct ProyectoVplc {
    std::uint32_t version = 1;
    PlantillaFormulario plantilla;
    tabro::TablaDatos registros;

    // ---- the document ----
    // The whole document, or the reader's message with its place ("... at line L column C").
    static tabro::json::Resultado<ProyectoVplc> desde_json(std::string_view texto);
    // The pretty text: two blanks a level, no line feed after the closing brace.
    std::string a_json() const;
    // Writes the pretty text to the file, replacing it atomically.
    std::expected<void, tabro::ErrorTabla> guardar_archivo(const std::filesystem::path& ruta) const;
    // Reads a form document file: ErrorTabla::Io when it cannot be read or is not UTF-8,
    // ErrorTabla::Json with the reader's message (and its place) when it does not read.
    static std::expected<ProyectoVplc, tabro::ErrorTabla> cargar_archivo(const std::filesystem::path& ruta);

    // ---- template and records in step ----
    static ProyectoVplc desde_plantilla(PlantillaFormulario plantilla);
    // A new form over a table read from elsewhere: one field per column (kind from the
    // header, the column's type and its values), the first field required and unique, the
    // fields laid out on the free canvas, and the table itself as the records.
    static ProyectoVplc desde_tabla_externa(std::string nombre, tabro::TablaDatos tabla);
    // Every field's column gets the field's type; a field without one gets a new column.
    void sincronizar_columnas();
    Registro registro_por_defecto() const;
    // The record of a row; the default record for a row past the table.
    Registro registro_desde_fila(const tabro::TablaDatos& tabla, std::size_t fila) const;
    bool campo_visible(std::size_t indice, const Registro& registro) const;
    // campo_visible of every field, in field order, each controlling field found once: a
    // form of thousands of conditioned fields costs one pass over them, not one per field.
    std::vector<bool> visibilidad_campos(const Registro& registro) const;

    // ---- rules ----
    // `excluir` leaves row `fila_excluida` out of the duplicate check (the row being edited
    // or audited).
    ResultadoValidacion validar_registro(const Registro& registro, const tabro::TablaDatos& tabla, bool excluir,
                                         std::size_t fila_excluida) const;
    // Every row validated as a record of its own (itself left out of the duplicate check);
    // a large table is validated in stretches side by side.
    ResultadoAuditoria auditar_registros(const tabro::TablaDatos& tabla) const;
    // Fills the calculated fields of the record (two passes); a formula that fails leaves its
    // field's text as it was.
    void calcular_formulas(Registro& registro) const;
    // The next folio of a FolioCodigo field; nothing for another field or when none can be made.
    std::optional<std::string> siguiente_folio(std::size_t indice, const tabro::TablaDatos& tabla) const;

    // ---- writing records ----
    // The row written (new, or the edited one), or the validation that refused the record;
    // a refused record leaves the table untouched.
    std::expected<std::size_t, ResultadoValidacion> guardar_registro(const Registro& registro,
                                                                     tabro::TablaDatos& tabla, bool editando,
                                                                     std::size_t fila_editada) const;
    // Appends one record per data row of the CSV file; the message of a file that cannot be
    // read or whose header matches no field, the document then changed at most by the
    // column synchronisation.
    std::expected<ResumenImportacionCsv, std::string> importar_respuestas_csv(const std::filesystem::path& ruta);

    friend bool operator==(const ProyectoVplc&, const ProyectoVplc&) = default;
};

// The column of a field in these headers: the first equal to its trimmed columna_destino,
// ASCII letters compared without case; none for a blank columna_destino.
std::optional<std::size_t> columna_de_campo(const CampoFormulario& campo, std::span<const std::string> encabezados);

// The field kind proposed for a column of an external table.
TipoCampo sugerir_tipo_campo_por_nombre(tabro::TipoColumna tipo, std::string_view encabezado);

// A calculation's expression over the snapshot record (text already trimmed and without
// its '='); nothing when it fails.
std::optional<ResultadoFormula> evaluar_formula_campo(std::string_view formula, const ProyectoVplc& documento,
                                                      const Registro& instantanea);

// A CSV file of responses as a table named by the file's stem ("Sin nombre" without one).
std::expected<tabro::TablaDatos, tabro::ErrorTabla> tabla_desde_csv(const std::filesystem::path& ruta,
                                                                    tabro::SeparadorPorDefecto separador);

}  // namespace planca
