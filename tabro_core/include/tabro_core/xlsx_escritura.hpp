// Every workbook the suite writes goes through libxlsxwriter, which writes only to files
// and prints numbers by the running thread's locale. The book is therefore built in a
// private temporary folder under the C numeric locale, and only its finished bytes reach
// the caller or the target, so a failure never leaves a partial workbook behind.
#pragma once

#include "tabro_core/tabla.hpp"

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;

namespace tabro {

// Fills the open workbook: sheets, formats and cells. Its error ends the writing.
using RellenarLibroXlsx = std::function<std::expected<void, ErrorTabla>(lxw_workbook*)>;

// A new workbook (constant-memory mode) filled by `rellenar`, closed, and returned as the
// bytes of the .xlsx file. Failures of the folder and of the library are ErrorTabla::Excel;
// an error of `rellenar` comes back as it is. The temporary folder is removed in every case.
std::expected<std::string, ErrorTabla> libro_xlsx_en_bytes(const RellenarLibroXlsx& rellenar);

// The same workbook written to `ruta` through the atomic write; a failure to write it is
// ErrorTabla::Excel too, and leaves the previous file as it was.
std::expected<void, ErrorTabla> guardar_libro_xlsx(const std::filesystem::path& ruta,
                                                   const RellenarLibroXlsx& rellenar);

// Column widths estimated from what was written, since the library cannot fit them: the
// widest cell in characters plus two, at most 255.
class AnchosColumnasXlsx {
public:
    void medir(std::size_t columna, double caracteres);
    std::expected<void, ErrorTabla> aplicar(lxw_worksheet* hoja) const;

private:
    std::vector<double> anchos_;
};

}  // namespace tabro
