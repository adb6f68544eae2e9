// The connector engines the window's jobs call beyond the converter and the profile: the
// PDF extractor, the OCR engines and runs, and the folder listing, batch rename and
// consolidation.
#pragma once

#include "velto_ferzo_core/conversor.hpp"
#include "velto_ferzo_core/ocr.hpp"
#include "velto_ferzo_core/pdf_extractor.hpp"
