// Delimited text: the reader and writer every program uses, and the delimiter guess.
//
// Reading follows the common dialect: '"' quotes a field and a doubled quote inside it
// is one quote; a quote inside an unquoted field is an ordinary character; records end at
// CR, LF or CRLF; blank lines give no record; records may differ in their field counts.
#pragma once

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

namespace tabro {

// The user's delimiter choice for delimited text.
enum class SeparadorPorDefecto : std::uint8_t { Automatico, Coma, PuntoYComa, Tabulador };

// Tab, ';' or ',' by counting them on the first non-blank line. Each candidate is counted
// by the reader's own quoting rule with that candidate as the delimiter (a quote opens a
// quoted field only at the start of a field, and a quoted field may run over line ends),
// so the guess splits the first record the way the reader then does.
char detectar_separador(std::string_view texto);
// The same guess over the start of a text that goes on: none while that start does not
// settle it (its first non-blank line, or the record it begins for some candidate, may
// still run on past it).
std::optional<char> detectar_separador_en_inicio(std::string_view inicio);
// The delimiter a choice stands for; Automatico guesses it from the text.
char delimitador_de(SeparadorPorDefecto separador, std::string_view texto);

class LectorCsv {
public:
    explicit LectorCsv(std::string_view texto, char delimitador = ',') noexcept;

    // The next record; false when the text is exhausted. The views stay valid until the
    // next call (they point into the text or into the reader's own buffer).
    bool siguiente(std::vector<std::string_view>& campos);
    // Bytes consumed so far.
    std::size_t posicion() const noexcept { return pos_; }
    // Keeps at most `maximo` fields of each record; the fields after them are read past
    // (by the same rule) without being stored.
    void limitar_campos(std::size_t maximo) noexcept { limite_ = maximo; }
    // How many fields the last record had, those read past included.
    std::size_t campos_en_registro() const noexcept { return campos_en_registro_; }

private:
    struct Trozo {
        std::size_t inicio;
        std::size_t largo;
        bool en_almacen;
    };
    std::size_t leer_entrecomillado(std::size_t i, bool guardar);

    std::string_view texto_;
    char delimitador_;
    std::size_t pos_ = 0;
    std::size_t limite_ = SIZE_MAX;
    std::size_t campos_en_registro_ = 0;
    std::string almacen_;
    std::vector<Trozo> trozos_;
};

// A text cut into pieces that separate readers can each read on their own, by the
// reader's quoting rule: one pass over the quotes of texto[desde..] classifies them the
// way LectorCsv does, and every cut falls just after a line end outside quoted fields.
// `desde` must be a record boundary (the start of the text, or a reader's position after
// a record). Whatever the text, the division keeps a few numbers per piece.
class DivisionCsv {
public:
    DivisionCsv(std::string_view texto, std::size_t desde, char delimitador, std::size_t partes);

    // partes + 1 offsets: desde, the cuts in increasing order, texto.size(). Pieces may be
    // empty (a quoted field may span several targets).
    const std::vector<std::size_t>& cortes() const noexcept { return cortes_; }
    // How many records a LectorCsv reads from piece k, texto[cortes()[k], cortes()[k + 1]).
    std::size_t registros(std::size_t k) const noexcept;

private:
    std::string_view texto_;
    std::size_t desde_;
    std::vector<std::size_t> cortes_;
    // Per piece, the line ends inside quoted fields that a count of line ends would take
    // for record starts.
    std::vector<std::size_t> dentro_de_comillas_;
};

// Where the records that end inside `texto` end: just after its last line feed outside
// quoted fields, by the reader's quoting rule (0 when there is none). `texto` starts at a
// record boundary and may go on past its end; the cut depends only on what comes before it,
// so reading up to it and then on from it reads the records the whole text holds.
std::size_t fin_de_registros_completos(std::string_view texto, char delimitador);

// Every record of a text, fields copied.
std::vector<std::vector<std::string>> leer_registros_csv(std::string_view texto, char delimitador);

// Appends one field, quoted when it holds the delimiter, a quote, CR or LF.
void anexar_campo_csv(std::string& destino, std::string_view campo, char delimitador);
// Appends one record and its line end. A record of one empty field is written as ""
// so that it does not read back as a blank line.
void anexar_registro_csv(std::string& destino, std::span<const std::string_view> campos,
                         char delimitador, std::string_view fin_de_linea = "\n");
void anexar_registro_csv(std::string& destino, std::span<const std::string> campos,
                         char delimitador, std::string_view fin_de_linea = "\n");

// CSV export of a table: the header row, then every row (or the listed rows in list order,
// indexes past the end skipped), each cell as its plain text, ',' between fields and '\n'
// after each record. The file is replaced atomically.
std::expected<void, ErrorTabla> exportar_tabla_csv_hoja(
    const TablaDatos& tabla, const std::filesystem::path& ruta,
    std::optional<std::span<const std::size_t>> filas = std::nullopt);

}  // namespace tabro
