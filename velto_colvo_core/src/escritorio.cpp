// The files the desktop reads: desktop entries, shared-mime-info packages and icons.
#include "velto_colvo_core/instalador.hpp"

#include <fmt/format.h>

#include "tabro_core/texto.hpp"
#include "velto_servicios/lanzador.hpp"

namespace colvo {

namespace {

// The suite's documents; each goes to the program the launcher opens it with.
constexpr TipoDocumento kTipos[] = {
    {"vtbr", "Proyecto de Velto Tabro", "Velto Tabro project"},
    {"vrcp", "Receta de limpieza de Suite Velto", "Suite Velto cleaning recipe"},
    {"vdss", "Plantilla de reporte de Velto Dossa", "Velto Dossa report template"},
    {"vslk", "Espacio de trabajo SQL de Velto Sulko", "Velto Sulko SQL workspace"},
    {"vrvl", "Flujo de automatización de Velto Rivel", "Velto Rivel automation flow"},
    {"vdsh", "Dashboard de Velto Vanta", "Velto Vanta dashboard"},
    {"vplc", "Formulario de Velto Planca", "Velto Planca form"},
    {"vfrz", "Perfil de conector de Velto Ferzo", "Velto Ferzo connector profile"},
    {"vctr", "Comparación de Velto Cotra", "Velto Cotra comparison"},
};

// A value of a desktop entry's string keys: backslash and line breaks escaped.
std::string valor_cadena(std::string_view s) {
    std::string r;
    for (char c : s) {
        switch (c) {
            case '\\': r += "\\\\"; break;
            case '\n': r += "\\n"; break;
            case '\t': r += "\\t"; break;
            case '\r': r += "\\r"; break;
            default: r += c;
        }
    }
    return r;
}

std::string tipos_de(std::string_view programa) {
    std::string r;
    for (const TipoDocumento& t : kTipos)
        if (programa_documento(t) == programa) r += tipo_mime(t) + ";";
    return r;
}

}  // namespace

std::span<const TipoDocumento> tipos_documento() { return kTipos; }

std::string_view programa_documento(const TipoDocumento& tipo) {
    return velto::id_programa(velto::modulo_para_extension(tipo.extension));
}

std::string tipo_mime(const TipoDocumento& tipo) { return "application/x-velto-" + std::string(tipo.extension); }

std::optional<std::string> argumento_exec(std::string_view argumento) {
    std::string citado = "\"";
    for (char c : argumento) {
        const auto u = static_cast<unsigned char>(c);
        // Control characters cannot stand in a command line of a desktop entry.
        if (u < 0x20 || u == 0x7F) return std::nullopt;
        if (c == '"' || c == '`' || c == '$' || c == '\\') citado += '\\';
        if (c == '%') citado += '%';
        citado += c;
    }
    citado += '"';
    // The key's own escaping comes on top of the quoting: "\\" in the file is one "\".
    return valor_cadena(citado);
}

std::string texto_entrada_programa(const velto::ModuloSuite& m, const std::string& exec, bool con_tipos) {
    std::string t = "[Desktop Entry]\nType=Application\nVersion=1.4\n";
    t += "Name=" + valor_cadena(m.nombre) + "\n";
    t += "Comment=" + valor_cadena(m.descripcion) + "\n";
    t += "Exec=" + exec + " %f\n";
    t += "Icon=" + std::string(m.id) + "\n";
    t += "Terminal=false\nStartupNotify=true\nCategories=Office;\n";
    if (con_tipos) {
        const std::string tipos = tipos_de(m.id);
        if (!tipos.empty()) t += "MimeType=" + tipos + "\n";
    }
    return t;
}

std::string texto_entrada_desinstalar(const std::string& exec) {
    return "[Desktop Entry]\nType=Application\nVersion=1.4\nName=Desinstalar Suite Velto\n"
           "Name[en]=Uninstall Suite Velto\n"
           "Comment=Retira Suite Velto de este usuario\nComment[en]=Removes Suite Velto for this user\n"
           "Exec=" +
           exec + "\nIcon=velto_marvo\nTerminal=false\nCategories=Settings;\n";
}

std::string texto_paquete_mime(const velto::ModuloSuite& m) {
    std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const TipoDocumento& d : kTipos) {
        if (programa_documento(d) != m.id) continue;
        t += fmt::format("  <mime-type type=\"{}\">\n", tipo_mime(d));
        t += fmt::format("    <comment>{}</comment>\n", tabro::escapar_xml(d.comentario));
        t += fmt::format("    <comment xml:lang=\"en\">{}</comment>\n", tabro::escapar_xml(d.comentario_en));
        t += "    <sub-class-of type=\"application/json\"/>\n";
        t += fmt::format("    <glob pattern=\"*.{}\"/>\n", d.extension);
        t += "  </mime-type>\n";
    }
    t += "</mime-info>\n";
    return t;
}

std::string texto_icono(const velto::ModuloSuite& m) {
    const velto::ColorRgb c = velto::color_rgb(m.indice);
    // The initial of the program's word ("Tabro" -> "T") on a rounded square of its colour.
    const char inicial = m.nombre.size() > 6 ? m.nombre[6] : 'V';
    return fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n"
        "  <rect x=\"2\" y=\"2\" width=\"60\" height=\"60\" rx=\"14\" fill=\"#{:02X}{:02X}{:02X}\"/>\n"
        "  <rect x=\"2\" y=\"2\" width=\"60\" height=\"60\" rx=\"14\" fill=\"none\" stroke=\"#FFFFFF\" "
        "stroke-opacity=\"0.35\" stroke-width=\"2\"/>\n"
        "  <text x=\"32\" y=\"44\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"32\" font-weight=\"bold\" "
        "fill=\"#FFFFFF\" text-anchor=\"middle\">{}</text>\n"
        "</svg>\n",
        c.r, c.g, c.b, inicial);
}

}  // namespace colvo
