// The suite's font atlas carries every letter and symbol the programs' own texts write
// (every string in their sources and every built-in manual), and the alphabets documents
// commonly hold, in every style and size.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <imgui.h>

#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace velto {
namespace {

namespace fs = std::filesystem;

// The code points above ASCII of a UTF-8 text.
void codigos_de(std::string_view texto, std::set<char32_t>& codigos) {
    for (std::size_t i = 0; i < texto.size();) {
        const auto b = static_cast<unsigned char>(texto[i]);
        const std::size_t largo = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (b >= 0x80 && i + largo <= texto.size()) {
            char32_t c = b & (largo == 2 ? 0x1F : largo == 3 ? 0x0F : 0x07);
            for (std::size_t k = 1; k < largo; ++k) c = (c << 6) | (static_cast<unsigned char>(texto[i + k]) & 0x3F);
            codigos.insert(c);
        }
        i += largo;
    }
}

// Where each code point of the programs' texts first stands: the string literals of the
// sources (tests, benchmarks and fuzz targets aside) and the manuals shipped as text.
std::map<char32_t, std::string> codigos_de_la_suite() {
    std::map<char32_t, std::string> donde;
    const fs::path raiz(VELTO_SOURCE_DIR);
    for (auto it = fs::recursive_directory_iterator(raiz); it != fs::recursive_directory_iterator(); ++it) {
        const std::string nombre = it->path().filename().string();
        if (it->is_directory()) {
            if (nombre == "tests" || nombre == "bench" || nombre == "fuzz" || nombre == "build" || nombre.starts_with("."))
                it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        const bool fuente = ext == ".cpp" || ext == ".hpp";
        const bool manual = ext == ".md" && it->path().parent_path().filename() == "textos";
        if (!fuente && !manual) continue;
        std::ifstream f(it->path(), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        const std::string texto = ss.str();
        std::set<char32_t> codigos;
        if (manual) {
            codigos_de(texto, codigos);
        } else {
            // The string literals only: comments are not drawn.
            for (std::size_t i = 0; i < texto.size(); ++i) {
                if (texto[i] != '"') continue;
                std::size_t j = i + 1;
                while (j < texto.size() && texto[j] != '"' && texto[j] != '\n') j += texto[j] == '\\' ? 2 : 1;
                codigos_de(std::string_view(texto).substr(i + 1, std::min(j, texto.size()) - i - 1), codigos);
                i = j;
            }
        }
        for (char32_t c : codigos) donde.emplace(c, fs::relative(it->path(), raiz).string());
    }
    return donde;
}

TEST(Fuentes, ElAtlasTieneCadaLetraDeLosTextosDeLaSuite) {
    ArnesImGui arnes;
    std::map<char32_t, std::string> codigos = codigos_de_la_suite();
    ASSERT_GT(codigos.size(), 50u);
    // The alphabets and symbols documents hold, beyond the suite's own texts.
    for (char32_t c : {U'α', U'Ω', U'ά', U'П', U'ж', U'ё', U'Ї', U'ạ', U'ỹ', U'₡', U'₽', U'№', U'™', U'Ⅻ', U'⌘', U'━',
                       U'█', U'★', U'☐', U'✓', U'✗', U'❶'})
        codigos.emplace(c, "documentos");
    for (const EstiloFuente estilo : {EstiloFuente::Normal, EstiloFuente::Negrita, EstiloFuente::Mono}) {
        for (const float tam : {10.5f, 12.0f, 13.0f, 15.5f, 21.0f, 30.0f}) {
            ImFont* f = fuente_suite(tam, estilo);
            ASSERT_NE(f, nullptr);
            for (const auto& [c, donde] : codigos) {
                // DejaVu's monospaced face has no Dingbats, Box Drawing's heavy strokes, etc.:
                // only the proportional faces must have every symbol.
                if (estilo == EstiloFuente::Mono && c >= 0x2100) continue;
                EXPECT_NE(f->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
                    << "U+" << std::hex << static_cast<unsigned>(c) << " (" << donde << ") tam " << tam;
            }
        }
    }
}

}  // namespace
}  // namespace velto
