// What the export tests share: small reports built from sections or markup elements, the
// demo report of the sample table, and a fontconfig of a test folder's own for the renderers
// that judge the exported files (folders and tools: the common test helpers).
#pragma once

#include "velto_dossa_core/demo.hpp"

#include "velto_dossa_core/compilador.hpp"

#include "tabro_core/archivo.hpp"

#include <gtest/gtest.h>

#include "carpeta_temporal.hpp"
#include "ordenes_prueba.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dossa::prueba {

using namespace ::prueba;

// The DejaVu fonts that fonts-dejavu-core installs.
inline constexpr const char* kCarpetaDejavu = "/usr/share/fonts/truetype/dejavu";
inline constexpr const char* kFuentesDejavu[] = {"DejaVuSans.ttf",          "DejaVuSans-Bold.ttf",
                                                 "DejaVuSansMono.ttf",      "DejaVuSansMono-Bold.ttf",
                                                 "DejaVuSerif.ttf",         "DejaVuSerif-Bold.ttf"};

// A fontconfig of the folder's own for a renderer run in it (poppler draws the PDF base
// fonts, which our PDFs name without embedding, with whatever fontconfig offers): only the
// fonts of fonts-dejavu-core, linked into the folder, Helvetica, Times and Courier taken as
// DejaVu Sans, Serif and Sans Mono, and a cache in the folder. Fonts installed beside them
// (the URW clones of the base fonts that Ghostscript brings, Liberation, ...) then cannot
// change a picture. Returns the environment to put before the command, or an empty text
// when a DejaVu font is missing.
inline std::string fontconfig_propio(const CarpetaPrueba& c) {
    namespace fs = std::filesystem;
    const fs::path fuentes = c.ruta() / "fuentes";
    std::error_code ec;
    fs::create_directories(fuentes, ec);
    for (const char* f : kFuentesDejavu) {
        const fs::path origen = fs::path(kCarpetaDejavu) / f;
        if (!fs::exists(origen)) return "";
        fs::create_symlink(origen, fuentes / f, ec);
        if (ec) return "";
    }
    const fs::path archivo = c.ruta() / "fonts.conf";
    std::ofstream conf(archivo);
    conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
         << "  <dir>" << fuentes.string() << "</dir>\n"
         << "  <cachedir>" << (c.ruta() / "cache_fuentes").string() << "</cachedir>\n";
    for (const auto& [base, dejavu] : {std::pair{"Helvetica", "DejaVu Sans"}, std::pair{"Times", "DejaVu Serif"},
                                       std::pair{"Courier", "DejaVu Sans Mono"}}) {
        conf << "  <alias binding=\"same\"><family>" << base << "</family><prefer><family>" << dejavu
             << "</family></prefer></alias>\n";
    }
    conf << "</fontconfig>\n";
    conf.close();
    if (!conf) return "";
    return "FONTCONFIG_FILE=" + archivo.string() + " ";
}

inline bool contiene(const std::string& texto, std::string_view parte) { return texto.find(parte) != std::string::npos; }

inline ReporteCompilado reporte(std::vector<SeccionCompilada::Variante> secciones) {
    ReporteCompilado r;
    r.titulo = "Informe";
    r.organizacion = "Velto";
    r.autor = "Ana";
    r.pie_pagina = "Pie";
    for (auto& s : secciones) r.secciones.push_back({std::move(s)});
    return r;
}

// A report of one markup block holding the elements.
inline ReporteCompilado con_elementos(std::vector<ElementoLatex::Variante> elementos) {
    SeccionCompilada::BloqueLatex b{"", {}, false};
    for (auto& e : elementos) b.elementos.push_back({std::move(e)});
    return reporte({b});
}

// The executive template compiled over the sample table.
inline ReporteCompilado reporte_tabla_demo() {
    const TablaDatos t = tabla_demo();
    return compilar_reporte(PlantillaVdss::predeterminada_por_tipo(EstiloPlantillaReporte::EjecutivoCorporativo, t), t, {});
}

}  // namespace dossa::prueba
