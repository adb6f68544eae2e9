// The texts a frame drew, read back from its draw lists, for headless tests: every label,
// button, hint, tooltip, window title and text painted straight into a draw list counts, as
// the glyphs the toolkit put on screen.
#pragma once

#include <string>
#include <vector>

#include <imgui.h>

namespace velto {

// One entry per run of glyphs of one font on one line, in drawing order, as UTF-8. The
// blanks between words come back from the glyphs' places (a blank draws nothing); a new
// line, another font or size, a jump back or any other shape between two glyphs starts a new
// run. A glyph cut by a clip rectangle is not read and ends its run.
std::vector<std::string> textos_dibujados(const ImDrawData& datos, const ImFontAtlas& atlas);
// The same for the current context's last frame and its fonts.
std::vector<std::string> textos_dibujados();

}  // namespace velto
