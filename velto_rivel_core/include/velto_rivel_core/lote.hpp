// The batch run over a folder: every admitted data file of the input folder is loaded, run
// through the flow (the graph executor for an advanced flow, the recipe of its step nodes
// for a basic one) and written to the output folder as CSV, a workbook or a sheet project,
// each output replaced atomically. Every file gets one line of outcome; nothing is thrown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabro_core/proyecto.hpp"
#include "velto_rivel_core/ejecutor.hpp"
#include "velto_rivel_core/modelo.hpp"

namespace rivel {

enum class FormatoSalidaLote : std::uint8_t { Csv = 0, Excel = 1, Proyecto = 2 };

// "csv", "xlsx", "vtbr".
std::string_view extension_salida_lote(FormatoSalidaLote formato);

struct OpcionesLote {
    std::filesystem::path carpeta_entrada;
    std::filesystem::path carpeta_salida;
    // Separated by commas, semicolons or blanks; empty: every file.
    std::string extensiones = "csv,tsv,xlsx,xls,ods,vtbr";
    std::string prefijo_salida = "procesado_";
    bool detener_en_error = false;
    FormatoSalidaLote tipo_salida = FormatoSalidaLote::Csv;

    static OpcionesLote nuevas() { return {}; }

    friend bool operator==(const OpcionesLote&, const OpcionesLote&) = default;
};

struct ResultadoArchivoLote {
    // The input's file name ("archivo" when it is not text); the folder for a folder failure.
    std::string archivo;
    std::string mensaje;
    // The output's file name, when one was written.
    std::optional<std::string> salida;
    std::uint64_t filas_entrada = 0;
    std::uint64_t filas_salida = 0;
    bool exito = false;

    friend bool operator==(const ResultadoArchivoLote&, const ResultadoArchivoLote&) = default;
};

struct ResumenLote {
    // One per processed file in processing order, or the single entry of a folder failure.
    std::vector<ResultadoArchivoLote> archivos;
    std::uint64_t procesados = 0;
    std::uint64_t exitosos = 0;
    std::uint64_t con_error = 0;

    friend bool operator==(const ResumenLote&, const ResumenLote&) = default;
};

// The texts of the folder failures.
inline constexpr std::string_view kLoteSinCarpetaEntrada =
    "La carpeta de entrada no existe o no es un directorio válido.";
inline constexpr std::string_view kLoteSinCarpetaSalida = "No se pudo preparar la carpeta de salida: ";
inline constexpr std::string_view kLoteErrorListado = "Error al leer la carpeta de entrada: ";

// The allowed extensions: pieces between ",", ";" and blanks, trimmed, without leading dots,
// lower-cased; empty pieces dropped (".CSV; xlsx" allows "csv" and "xlsx").
std::set<std::string> extensiones_admitidas(std::string_view extensiones);

// A file whose lower-cased extension is in the set, or any file when the set is empty (a
// file without an extension only then).
bool archivo_admitido_lote(const std::filesystem::directory_entry& entrada, const std::set<std::string>& admitidas);

// The first record of the run in the state Error (records in node-list order), or none.
const RegistroNodo* primer_registro_con_error(const ResultadoEjecucion& resultado);

// Runs the batch. The input files are listed (one level) and sorted by path before the
// first is processed, so outputs written into the same folder are never picked up.
ResumenLote ejecutar_lote_carpeta(const FlujoVrvl& flujo, const OpcionesLote& opciones,
                                  std::span<const tabro::TablaEnlazada> enlazadas);

}  // namespace rivel
