// What happens after an export: the backup copy into a folder and the e-mail draft (.eml)
// that refers to the export and carries the report's Markdown as its body.
#include "velto_dossa_core/exportes.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <system_error>

namespace dossa {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFaltaCarpeta = "Respaldo activo, pero falta indicar carpeta de respaldo.";

std::string texto_ruta(const fs::path& p) { return p.string(); }

// The same file whether written the same way or reached another way (a link, "..").
// A trailing separator names the same folder.
fs::path normal(const fs::path& p) {
    fs::path n = p.lexically_normal();
    // "/tmp/salida/" normalises with its final separator, so its filename is empty and the parent,
    // "/tmp/salida", is taken. A bare root has no relative part and stays as it is.
    if (n.has_relative_path() && n.filename().empty()) n = n.parent_path();
    return n;
}

bool misma_ruta(const fs::path& a, const fs::path& b) {
    // The textual comparison comes first because it also works for paths that do not exist yet.
    // The file system is asked only when the texts differ, and an error there counts as "not the
    // same".
    if (normal(a) == normal(b)) return true;
    std::error_code ec;
    const bool igual = fs::equivalent(a, b, ec);
    return !ec && igual;
}

// Failures end as messages in `r`; `respaldos` gains an entry only once the copy is written.
void respaldar(const fs::path& exportado, const AccionSalidaReporte& accion, ResultadoAccionSalida& r) {
    // Trimming makes a folder of blanks count as missing instead of creating one with a blank
    // name.
    const fs::path carpeta(std::string(tabro::recortar(accion.carpeta_respaldo)));
    if (carpeta.empty()) {
        r.mensajes.emplace_back(kFaltaCarpeta);
        return;
    }
    std::error_code ec;
    // An existing folder is no error here. Creating it before the comparison with the export lets
    // links inside the folder path be resolved.
    fs::create_directories(carpeta, ec);
    if (ec) {
        r.mensajes.push_back("No se pudo crear carpeta de respaldo: " + tabro::texto_error_sistema(ec.value()));
        return;
    }
    const fs::path nombre = exportado.filename();
    // A path that ends in a separator has no file name, so there is nothing to copy and no message
    // is left.
    if (nombre.empty()) return;
    const fs::path destino = carpeta / nombre;
    // A copy onto the export itself would truncate it: nothing to do.
    if (misma_ruta(destino, exportado)) return;
    auto bytes = tabro::leer_archivo(exportado);
    if (!bytes) {
        r.mensajes.push_back("Error al copiar respaldo: " + bytes.error().detalle);
        return;
    }
    if (auto w = tabro::escribir_archivo_atomico(destino, *bytes); !w) {
        r.mensajes.push_back("Error al copiar respaldo: " + w.error().detalle);
        return;
    }
    r.respaldos.push_back(texto_ruta(destino));
}

void borrador(const fs::path& exportado, const ReporteCompilado& reporte, const AccionSalidaReporte& accion,
              std::string_view correo_por_defecto, ResultadoAccionSalida& r) {
    const std::string tallo = tabro::raiz_nombre_unicode(exportado).value_or("reporte");
    fs::path carpeta = exportado.parent_path();
    // An export given as a bare file name has an empty parent, which stands for the current
    // folder.
    if (carpeta.empty()) carpeta = ".";
    const fs::path destino = carpeta / (tallo + "_borrador.eml");

    std::string para = limpiar_cabecera_correo(accion.correo_destino);
    // The default address replaces only an empty recipient. One that is filled in but not valid is
    // reported below, and no draft is written.
    if (para.empty()) para = limpiar_cabecera_correo(correo_por_defecto);
    if (!es_direccion_correo(para)) {
        r.mensajes.push_back("No se escribió el borrador .eml: destinatario no válido '" + para + "'.");
        return;
    }
    std::string asunto = limpiar_cabecera_correo(accion.correo_asunto);
    if (asunto.empty()) asunto = limpiar_cabecera_correo(reporte.titulo);

    std::string eml;
    eml += "To: " + para + "\r\n";
    eml += "Subject: " + codificar_asunto_correo(asunto) + "\r\n";
    // X-Unsent asks mail programs that honour it to open the message as an editable draft. The
    // empty line at the end closes the headers; whatever follows is body.
    eml += "X-Unsent: 1\r\nContent-Type: text/plain; charset=UTF-8\r\nMIME-Version: 1.0\r\n\r\n";
    eml += "Estimado/a,\n\n";
    eml += "Se adjunta o refiere el reporte '" + reporte.titulo + "' generado con Velto Dossa.\n";
    eml += "Archivo exportado: " + texto_ruta(exportado) + "\n\n";
    eml += "Resumen ejecutivo:\n\n";
    eml += generar_markdown_reporte(reporte);
    if (auto w = tabro::escribir_archivo_atomico(destino, eml); !w) {
        r.mensajes.push_back("No se pudo escribir borrador .eml: " + w.error().detalle);
        return;
    }
    r.borrador_eml = texto_ruta(destino);
}

}  // namespace

// Removing CR and LF keeps a value on its one header line. It has to run before
// `codificar_asunto_correo`, whose own line folds it would strip. Control characters are dropped,
// not replaced: "a", tab, "b" becomes "ab".
std::string limpiar_cabecera_correo(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (char c : texto) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) continue;
        r.push_back(c);
    }
    // C1 controls (U+0080..U+009F) are two bytes in UTF-8: C2 80..C2 9F.
    std::string sin_c1;
    sin_c1.reserve(r.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (static_cast<unsigned char>(r[i]) == 0xC2 && i + 1 < r.size() &&
            static_cast<unsigned char>(r[i + 1]) >= 0x80 && static_cast<unsigned char>(r[i + 1]) <= 0x9F) {
            ++i;
            continue;
        }
        sin_c1.push_back(r[i]);
    }
    // Trimming comes last, so blanks that stood behind a removed control character go too.
    return std::string(tabro::recortar(sin_c1));
}

std::string codificar_asunto_correo(std::string_view texto) {
    bool ascii = true;
    for (char c : texto) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return std::string(texto);
    // "=?UTF-8?B?" + Base64 + "?=" stays within 75 characters with 45 bytes of text; words
    // are cut between characters, never inside one.
    constexpr std::size_t kBytesPorPalabra = 45;
    std::string r;
    std::size_t i = 0;
    while (i < texto.size()) {
        // With 23 "ñ" (46 bytes) the cut at 45 falls inside the last one, so it moves back to 44:
        // 22 letters in the first word, one in the second.
        std::size_t fin = std::min(texto.size(), i + kBytesPorPalabra);
        while (fin < texto.size() && fin > i && (static_cast<unsigned char>(texto[fin]) & 0xC0) == 0x80) --fin;
        // Reached only when malformed text holds nothing but continuation bytes in the window.
        // Taking the full 45 bytes keeps the loop advancing.
        if (fin == i) fin = std::min(texto.size(), i + kBytesPorPalabra);
        // Line break plus blank folds the header; decoders ignore that space between neighbouring
        // encoded words, so the subject reads unbroken.
        if (!r.empty()) r += "\r\n ";
        // 45 bytes give 60 Base64 characters, 72 with the 12 of framing.
        r += "=?UTF-8?B?" + codificar_base64(texto.substr(i, fin - i)) + "?=";
        i = fin;
    }
    return r;
}

// Requires exactly one "@" with text on both sides. A domain without a dot passes, as in
// "root@localhost".
bool es_direccion_correo(std::string_view t) {
    const auto arroba = t.find('@');
    if (arroba == std::string_view::npos || arroba == 0 || arroba + 1 >= t.size()) return false;
    if (t.find('@', arroba + 1) != std::string_view::npos) return false;
    const std::string_view dominio = t.substr(arroba + 1);
    if (dominio.front() == '.' || dominio.back() == '.' || dominio.find("..") != std::string_view::npos) return false;
    for (char c : t) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F) return false;
        if (std::string_view("<>()[],;:\"\\").find(c) != std::string_view::npos) return false;
    }
    return true;
}

// The two actions are independent: a failed backup does not stop the draft, and both report into
// the same result.
ResultadoAccionSalida ejecutar_accion_salida(const std::filesystem::path& exportado, const ReporteCompilado& reporte,
                                             const AccionSalidaReporte& accion, std::string_view correo_por_defecto) {
    ResultadoAccionSalida r;
    if (accion.guardar_respaldo) respaldar(exportado, accion, r);
    if (accion.generar_borrador_correo_eml) borrador(exportado, reporte, accion, correo_por_defecto, r);
    return r;
}

// Works out the backup folder without creating it. While the folder does not exist, only the
// textual comparison can find it equal to the export's own.
DestinoAccionSalida destino_accion_salida(const std::filesystem::path& exportado, const AccionSalidaReporte& accion) {
    DestinoAccionSalida d;
    if (!accion.guardar_respaldo) return d;
    const fs::path carpeta(std::string(tabro::recortar(accion.carpeta_respaldo)));
    if (carpeta.empty()) return d;
    d.carpeta_respaldo = carpeta;
    fs::path propia = exportado.parent_path();
    if (propia.empty()) propia = ".";
    d.fuera_de_carpeta_exportacion = !misma_ruta(carpeta, propia);
    return d;
}

std::string aviso_destino_accion_salida(const DestinoAccionSalida& d) {
    if (!d.carpeta_respaldo || !d.fuera_de_carpeta_exportacion) return {};
    return "Las acciones de salida copiarán el archivo exportado a la carpeta '" + texto_ruta(*d.carpeta_respaldo) +
           "'.";
}

// Yields, for example, "respaldo copiado (1) en 'copias' + borrador .eml generado". Messages form
// one last part joined by "; ", and the text is empty when nothing was recorded.
std::string resumen_accion_salida(const ResultadoAccionSalida& r) {
    std::vector<std::string> partes;
    if (!r.respaldos.empty()) {
        partes.push_back("respaldo copiado (" + std::to_string(r.respaldos.size()) + ") en '" +
                         texto_ruta(fs::path(r.respaldos.back()).parent_path()) + "'");
    }
    if (r.borrador_eml) partes.emplace_back("borrador .eml generado");
    if (!r.mensajes.empty()) {
        std::string avisos;
        for (const std::string& m : r.mensajes) avisos += (avisos.empty() ? "" : "; ") + m;
        partes.push_back(std::move(avisos));
    }
    std::string texto;
    for (const std::string& p : partes) texto += (texto.empty() ? "" : " + ") + p;
    return texto;
}

}  // namespace dossa
