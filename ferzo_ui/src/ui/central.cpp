// The central panel: the welcome screen while it shows, else the card stack of the working
// mode with its hints and the table preview; the requests the cards record (a table action,
// OCR for a PDF without rows, a file to show in the file manager) are applied here after
// drawing.
#include <imgui.h>

#include <algorithm>

#include <fmt/format.h>

#include "ui/vistas.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_ui_common/bienvenida.hpp"

namespace ferzo_ui {

namespace {

using ferzo::ModoTrabajoConector;
using velto::TipoModuloSuite;

constexpr std::size_t kLimitePdfOcr = 150;
constexpr std::size_t kLimiteConversor = 100;

// The preview, and at once what its menus chose.
void vista_previa_y_accion(AppConector& app, const velto::PaletaSuite& paleta, std::size_t limite) {
    if (auto accion = vista_previa_tabla(app, paleta, limite)) aplicar_accion_tabla(app, *accion);
}

void vista_pdf(AppConector& app, const velto::PaletaSuite& paleta) {
    comenzar_tarjeta(paleta);
    mostrar_panel_pdf(app, kAcentoFerzo, paleta);
    terminar_tarjeta();
    espacio(8.0f);
    if (app.pdf_ver_texto) {
        if (app.resultado_pdf) {
            ImGui::BeginChild("##ferzo_texto_pdf", ImVec2(0.0f, 0.0f));
            mostrar_texto_crudo_pdf(*app.resultado_pdf);
            ImGui::EndChild();
        } else {
            etiqueta_pista("No hay texto extraído todavía.", paleta);
        }
        return;
    }
    bool procesar_ocr = false;
    // A table without rows, or a PDF in which the extraction found no text at all (what a scan
    // gives: the extraction fails, so no table of it ever comes).
    const bool sin_texto = app.ruta_archivo && app.pdf_sin_texto == app.ruta_archivo;
    if ((app.tabla && app.tabla->filas.size() == 0 && app.ruta_archivo) || sin_texto) {
        comenzar_tarjeta(paleta);
        mostrar_oferta_ocr_pdf(paleta, procesar_ocr);
        terminar_tarjeta();
        espacio(6.0f);
    }
    if (app.tabla) {
        vista_previa_y_accion(app, paleta, kLimitePdfOcr);
    } else if (!sin_texto) {
        etiqueta_pista("Abre o arrastra un documento .pdf para reconstruir sus filas y columnas.", paleta);
    }
    if (procesar_ocr) {
        app.perfil.modo = ModoTrabajoConector::OcrEscaneo;
        app.ejecutar_ocr();
    }
}

void vista_ocr(AppConector& app, const velto::PaletaSuite& paleta) {
    velto::MarcoTarjeta aviso;
    aviso.relleno = paleta.fondo_tarjeta;
    aviso.color_borde = paleta.ambar;
    aviso.grosor_borde = 1.2f;
    aviso.radio = 8.0f;
    aviso.margen_interior = 10.0f;
    velto::comenzar_marco(aviso, ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    mostrar_aviso_fidelidad_ocr(paleta);
    (void)velto::terminar_marco();
    espacio(8.0f);
    comenzar_tarjeta(paleta);
    mostrar_panel_ocr(app, kAcentoFerzo, paleta);
    terminar_tarjeta();
    if (app.resultado_ocr && !app.resultado_ocr->avisos.empty()) {
        espacio(6.0f);
        for (const std::string& a : app.resultado_ocr->avisos) {
            velto::texto_estilo(a, 11.5f, velto::EstiloFuente::Normal, paleta.ambar, true);
        }
    }
    espacio(8.0f);
    if (app.ocr_ver_texto) {
        comenzar_tarjeta(paleta);
        mostrar_editor_texto_ocr(app);
        terminar_tarjeta();
    } else if (app.tabla) {
        vista_previa_y_accion(app, paleta, kLimitePdfOcr);
    } else {
        etiqueta_pista("Abre una imagen (.png/.jpg/.tif) o PDF escaneado, o prueba 'Demo escaneo Vudiv Velto'.",
                       paleta);
    }
}

void vista_conversor(AppConector& app, const velto::PaletaSuite& paleta) {
    comenzar_tarjeta(paleta);
    mostrar_panel_conversor(app, kAcentoFerzo, paleta);
    terminar_tarjeta();
    espacio(8.0f);
    if (app.tabla) {
        vista_previa_y_accion(app, paleta, kLimiteConversor);
    } else {
        etiqueta_pista("Carga o arrastra un archivo CSV, Excel, JSON, JSONL, XML, PDF, ZIP o .vtbr para convertirlo.",
                       paleta);
    }
}

void vista_carpetas(AppConector& app, const velto::PaletaSuite& paleta) {
    comenzar_tarjeta(paleta);
    mostrar_panel_carpetas(app, kAcentoFerzo, paleta);
    terminar_tarjeta();
    espacio(8.0f);
    if (app.carpetas_ver_renombrado) {
        comenzar_tarjeta(paleta);
        mostrar_opciones_renombrado(app);
        terminar_tarjeta();
        espacio(6.0f);
        comenzar_tarjeta(paleta);
        mostrar_vista_previa_renombrado(app.propuestas_renombrado, paleta);
        terminar_tarjeta();
        return;
    }
    comenzar_tarjeta(paleta);
    mostrar_panel_consolidacion(app, paleta);
    terminar_tarjeta();
    espacio(6.0f);
    if (app.tabla) {
        vista_previa_y_accion(app, paleta, kLimiteConversor);
    } else if (!app.archivos_carpeta.empty()) {
        std::optional<fs::path> explorador;
        comenzar_tarjeta(paleta);
        mostrar_lista_archivos(app.archivos_carpeta, explorador);
        terminar_tarjeta();
        // The file manager opens the file's folder (no file manager can be asked to select it).
        if (explorador) {
            if (auto r = velto::mostrar_en_explorador(*explorador); !r) app.estado = r.error();
        }
    } else {
        etiqueta_pista("Elige una carpeta para escanear y consolidar archivos.", paleta);
    }
}

}  // namespace

std::string titulo_vista_previa(std::size_t filas, std::size_t columnas, std::size_t limite) {
    return fmt::format("Vista previa: mostrando {} de {} fila(s)  •  {} columnas", std::min(filas, limite), filas,
                       columnas);
}

std::optional<AccionMenuTabla> vista_previa_tabla(AppConector& app, const velto::PaletaSuite& paleta,
                                                  std::size_t limite) {
    std::optional<AccionMenuTabla> accion;
    if (!app.tabla) return accion;
    const tabro::TablaDatos& tabla = *app.tabla;
    etiqueta(titulo_vista_previa(tabla.filas.size(), tabla.columnas(), limite), paleta.texto_suave);
    espacio(4.0f);
    velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    marco.margen_interior = 6.0f;
    const ImVec2 disponible = ImGui::GetContentRegionAvail();
    velto::comenzar_marco(marco, ImVec2(disponible.x, 0.0f));
    // The whole card's width and the height left, even for a small table.
    const ImVec2 tam(std::max(disponible.x - 2.0f * marco.margen_interior, 50.0f),
                     std::max(disponible.y - 2.0f * marco.margen_interior, 140.0f));
    mostrar_rejilla_vista_previa(app.rejilla, tabla, paleta, limite, tam, accion);
    (void)velto::terminar_marco();
    return accion;
}

void mostrar_pantalla_bienvenida(AppConector& app, const velto::PaletaSuite& paleta) {
    velto::ContenidoBienvenida contenido;
    contenido.tipo = TipoModuloSuite::Ferzo;
    contenido.titulo = "Bienvenido a Velto Ferzo";
    contenido.descripcion =
        "Conectores documentales, extracción PDF, OCR offline, conversor JSON/XML/ZIP y consolidación de carpetas.";
    contenido.texto_boton_principal = "Nuevo espacio en blanco";
    contenido.texto_boton_secundario = "Abrir archivo (PDF/IMG/JSON)...";
    contenido.recientes = app.config->archivos_recientes;
    contenido.plantillas = {
        {"Ejemplo OCR Offline (Escaneo a Tabla)", "Prueba la reconstrucción tabular a partir de texto/imagen OCR",
         std::nullopt, TipoModuloSuite::Ferzo},
        {"Extractor de Tablas PDF", "Extrae registros tabulares y texto desde documentos .pdf", std::nullopt,
         TipoModuloSuite::Dossa},
        {"Conversor JSON / XML / ZIP", "Aplana estructuras JSON, XML o paquetes ZIP a Excel/CSV/.vtbr", std::nullopt,
         TipoModuloSuite::Sulko},
        {"Consolidar y Renombrar Carpetas", "Procesa lotes de archivos en una carpeta en segundos", std::nullopt,
         TipoModuloSuite::Tabro},
    };
    using A = velto::AccionBienvenida;
    const A accion = velto::panel_bienvenida(paleta, contenido);
    if (std::holds_alternative<A::BotonPrincipal>(accion.valor)) {
        app.mostrar_bienvenida = false;
    } else if (std::holds_alternative<A::BotonSecundario>(accion.valor)) {
        app.dialogo_abrir_archivo();
    } else if (const auto* r = std::get_if<A::AbrirReciente>(&accion.valor)) {
        app.abrir_ruta(r->ruta);
    } else if (const auto* t = std::get_if<A::ElegirPlantilla>(&accion.valor)) {
        if (t->indice == 0) {
            app.cargar_demo_ocr();
            return;
        }
        app.perfil.modo = t->indice == 1   ? ModoTrabajoConector::ExtractorPdf
                          : t->indice == 2 ? ModoTrabajoConector::ConversorUniversal
                                           : ModoTrabajoConector::Carpetas;
        app.mostrar_bienvenida = false;
    }
}

void mostrar_vista_modo(AppConector& app, const velto::PaletaSuite& paleta) {
    switch (app.perfil.modo) {
        case ModoTrabajoConector::ExtractorPdf: vista_pdf(app, paleta); break;
        case ModoTrabajoConector::OcrEscaneo: vista_ocr(app, paleta); break;
        case ModoTrabajoConector::ConversorUniversal: vista_conversor(app, paleta); break;
        case ModoTrabajoConector::Carpetas: vista_carpetas(app, paleta); break;
    }
}

}  // namespace ferzo_ui
