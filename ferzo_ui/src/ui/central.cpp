// The central panel: the welcome screen while it shows, else the card stack of the working
// mode with its hints and the table preview. The cards record their requests (a table
// action, OCR for a PDF without rows, a file to show in the file manager...), applied once
// the panel is drawn; the rename options', before the rename preview.
#include <imgui.h>

#include <algorithm>

#include <fmt/format.h>

#include "ferzo_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/bienvenida.hpp"

namespace ferzo_ui {

namespace {

using ferzo::ModoTrabajoConector;
using velto::TipoModuloSuite;

// Row limits of the preview: this one for the PDF and OCR views, the next for the converter and
// folder views. They limit what is shown; the caption still gives the table's full row count.
constexpr std::size_t kLimitePdfOcr = 150;
constexpr std::size_t kLimiteConversor = 100;

// Draws the PDF card and then one of two bodies: the raw text, or the OCR offer when it applies
// followed by the table preview or a hint. Requests go into s and are left for the caller to
// apply.
void vista_pdf(AppConector& app, const velto::PaletaSuite& paleta, SolicitudesVistaModo& s) {
    comenzar_tarjeta(paleta);
    mostrar_panel_pdf(app, kAcentoFerzo, paleta, s);
    terminar_tarjeta();
    espacio(8.0f);
    // The raw text takes the place of everything below the card, so this branch returns before the
    // OCR offer and the preview.
    if (app.pdf_ver_texto) {
        if (app.resultado_pdf) {
            // Size 0 by 0 takes all the room left and gives the text its own scrolling, so the
            // card above stays in view.
            ImGui::BeginChild("##ferzo_texto_pdf", ImVec2(0.0f, 0.0f));
            mostrar_texto_crudo_pdf(*app.resultado_pdf);
            ImGui::EndChild();
        } else {
            etiqueta_pista("No hay texto extraído todavía.", paleta);
        }
        return;
    }
    // A table without rows, or a PDF in which the extraction found no text at all (what a scan
    // gives: the extraction fails, so no table of it ever comes).
    const bool sin_texto = app.ruta_archivo && app.pdf_sin_texto == app.ruta_archivo;
    // Here the extraction did give a result but lists pages it could not read, so a table with
    // rows may exist and the offer appears above it.
    const bool con_ilegibles = app.ruta_archivo && app.resultado_pdf && !app.resultado_pdf->paginas_ilegibles.empty();
    // Each of the three cases needs an open file: a table without rows, a file marked as having no
    // text, or a result with unreadable pages. A table with no file behind it gets no offer.
    if ((app.tabla && app.tabla->filas.size() == 0 && app.ruta_archivo) || sin_texto || con_ilegibles) {
        comenzar_tarjeta(paleta);
        // The result's notice is passed only when there are unreadable pages and the file is not
        // marked as textless. The view points into resultado_pdf, so that result must outlive the
        // call.
        mostrar_oferta_ocr_pdf(paleta, con_ilegibles && !sin_texto ? std::string_view(app.resultado_pdf->aviso) : "",
                               s.ocr_del_pdf);
        terminar_tarjeta();
        espacio(6.0f);
    }
    if (app.tabla) {
        s.accion_tabla = vista_previa_tabla(app, paleta, kLimitePdfOcr);
    } else if (!sin_texto) {
        // No hint to open a document when the open one is known to have no text: the OCR offer
        // above already stands for it.
        etiqueta_pista("Abre o arrastra un documento .pdf para reconstruir sus filas y columnas.", paleta);
    }
}

// The fidelity notice comes first in its amber frame, whatever the state of the recognition. Below
// the options come the result's warnings, then the text editor, the table or a hint, in that order
// of preference.
void vista_ocr(AppConector& app, const velto::PaletaSuite& paleta, SolicitudesVistaModo& s) {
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
    mostrar_panel_ocr(app, kAcentoFerzo, paleta, s);
    terminar_tarjeta();
    // The warnings stay above both the text editor and the table, so switching between the two
    // does not hide them.
    if (app.resultado_ocr && !app.resultado_ocr->avisos.empty()) {
        espacio(6.0f);
        for (const std::string& a : app.resultado_ocr->avisos) {
            velto::texto_estilo(a, 11.5f, velto::EstiloFuente::Normal, paleta.ambar, true);
        }
    }
    espacio(8.0f);
    // The editor wins over the table when both are available; the hint is left for the case with
    // neither.
    if (app.ocr_ver_texto) {
        comenzar_tarjeta(paleta);
        mostrar_editor_texto_ocr(app, s);
        terminar_tarjeta();
    } else if (app.tabla) {
        s.accion_tabla = vista_previa_tabla(app, paleta, kLimitePdfOcr);
    } else {
        etiqueta_pista("Abre una imagen (.png/.jpg/.tif) o PDF escaneado, o prueba 'Demo escaneo Vudiv Velto'.",
                       paleta);
    }
}

// The converter card is drawn with or without a table; only the part below it changes, between the
// preview and the hint.
void vista_conversor(AppConector& app, const velto::PaletaSuite& paleta, SolicitudesVistaModo& s) {
    comenzar_tarjeta(paleta);
    mostrar_panel_conversor(app, kAcentoFerzo, paleta, s);
    terminar_tarjeta();
    espacio(8.0f);
    if (app.tabla) {
        s.accion_tabla = vista_previa_tabla(app, paleta, kLimiteConversor);
    } else {
        etiqueta_pista("Carga o arrastra un archivo CSV, Excel, JSON, JSONL, XML, PDF, ZIP o .vtbr para convertirlo.",
                       paleta);
    }
}

// Two layouts under the folder card: the rename options with their preview, or the consolidation
// card followed by the table, the file list or a hint.
void vista_carpetas(AppConector& app, const velto::PaletaSuite& paleta, SolicitudesVistaModo& s) {
    comenzar_tarjeta(paleta);
    mostrar_panel_carpetas(app, kAcentoFerzo, paleta, s);
    terminar_tarjeta();
    espacio(8.0f);
    if (app.carpetas_ver_renombrado) {
        comenzar_tarjeta(paleta);
        const SolicitudesRenombrado renombrado = mostrar_opciones_renombrado(app);
        terminar_tarjeta();
        // Applied at once, unlike the requests in s, because the preview just below reads
        // propuestas_renombrado: a changed option shows in the same frame. It runs after the
        // options card is closed, so nothing in that card is still reading the old state.
        app.aplicar_solicitudes_renombrado(renombrado);
        espacio(6.0f);
        comenzar_tarjeta(paleta);
        mostrar_vista_previa_renombrado(app.propuestas_renombrado, paleta);
        terminar_tarjeta();
        // While renaming, the consolidation card, the table and the file list are not drawn.
        return;
    }
    comenzar_tarjeta(paleta);
    mostrar_panel_consolidacion(app, paleta, s);
    terminar_tarjeta();
    espacio(6.0f);
    // A table hides the list of scanned files; the list shows only until there is one, and the
    // hint only when the list is empty too.
    if (app.tabla) {
        s.accion_tabla = vista_previa_tabla(app, paleta, kLimiteConversor);
    } else if (!app.archivos_carpeta.empty()) {
        comenzar_tarjeta(paleta);
        mostrar_lista_archivos(app.archivos_carpeta, s.mostrar_en_explorador);
        terminar_tarjeta();
    } else {
        etiqueta_pista("Elige una carpeta para escanear y consolidar archivos.", paleta);
    }
}

}  // namespace

std::string titulo_vista_previa(std::size_t filas, std::size_t columnas, std::size_t limite) {
    // The count shown is the smaller of rows and limit: 2300 rows with a limit of 150 read "150 de
    // 2300", and 12 rows read "12 de 12".
    return fmt::format("Vista previa: mostrando {} de {} fila(s)  •  {} columnas", std::min(filas, limite), filas,
                       columnas);
}

// Returns the action chosen in the grid's menu in this frame, or nothing. It needs a mutable app
// because the grid keeps its state in app.rejilla from frame to frame.
std::optional<AccionMenuTabla> vista_previa_tabla(AppConector& app, const velto::PaletaSuite& paleta,
                                                  std::size_t limite) {
    // The grid's scroll, widths and open menu are its view state.
    std::optional<AccionMenuTabla> accion;
    // Without a table nothing is drawn and no action comes back, so the call needs no check of its
    // own beforehand.
    if (!app.tabla) return accion;
    const tabro::TablaDatos& tabla = *app.tabla;
    etiqueta(titulo_vista_previa(tabla.filas.size(), tabla.columnas(), limite), paleta.texto_suave);
    espacio(4.0f);
    velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    // The same margin is subtracted twice from the grid's size below, once for each side, so a
    // change here carries over.
    marco.margen_interior = 6.0f;
    // Measured after the caption and its gap, so the grid gets what is really left. From 900 by
    // 400 the margins leave 888 by 388; from 900 by 100 the height would be 88 and is raised to
    // 140, which makes the central panel scroll.
    const ImVec2 disponible = ImGui::GetContentRegionAvail();
    velto::comenzar_marco(marco, ImVec2(disponible.x, 0.0f));
    // The whole card's width and the height left, even for a small table.
    const ImVec2 tam(std::max(disponible.x - 2.0f * marco.margen_interior, 50.0f),
                     std::max(disponible.y - 2.0f * marco.margen_interior, 140.0f));
    mostrar_rejilla_vista_previa(app.rejilla, tabla, paleta, limite, tam, accion);
    (void)velto::terminar_marco();
    return accion;
}

// Draws the screen without touching the application, hence the const; the choice travels in the
// returned value and the caller applies it.
SolicitudesBienvenida mostrar_pantalla_bienvenida(const AppConector& app, const velto::PaletaSuite& paleta) {
    // The OCR example, then one card a working mode, in that mode's colour; no catalogue.
    const velto::DatosBienvenida datos{
        TipoModuloSuite::Ferzo, "Bienvenido a Velto Ferzo",
        "Conectores documentales, extracción PDF, OCR offline, conversor JSON/XML/ZIP y consolidación de carpetas.",
        "Nuevo espacio en blanco", "Abrir archivo (PDF/IMG/JSON)...",
        velto::TextoEntrada{"Ejemplo OCR Offline (Escaneo a Tabla)",
                            "Prueba la reconstrucción tabular a partir de texto/imagen OCR"},
        {{"Extractor de Tablas PDF", "Extrae registros tabulares y texto desde documentos .pdf", std::nullopt,
          TipoModuloSuite::Dossa},
         {"Conversor JSON / XML / ZIP", "Aplana estructuras JSON, XML o paquetes ZIP a Excel/CSV/.vtbr", std::nullopt,
          TipoModuloSuite::Sulko},
         {"Consolidar y Renombrar Carpetas", "Procesa lotes de archivos en una carpeta en segundos", std::nullopt,
          TipoModuloSuite::Tabro}},
        velto::CatalogoBienvenida::Ninguno};
    // The order must match the three cards in datos, since a card's index selects its mode here: 0
    // the PDF extractor, 1 the converter, 2 the folders. A card added there needs its entry here,
    // or the index runs past the end.
    static constexpr ModoTrabajoConector kModos[] = {ModoTrabajoConector::ExtractorPdf,
                                                     ModoTrabajoConector::ConversorUniversal,
                                                     ModoTrabajoConector::Carpetas};
    // The callbacks below capture this local by reference, so they may only run before this
    // function returns.
    SolicitudesBienvenida s;
    // The shared rule of what a choice means, recorded instead of carried out.
    velto::pantalla_bienvenida(paleta, datos, app.config->archivos_recientes,
                               {[&s] { s.en_blanco = true; }, [&s] { s.abrir_dialogo = true; },
                                [&s](const std::filesystem::path& ruta) { s.abrir = ruta; },
                                [&s] { s.demo_ocr = true; }, [&s](std::size_t i) { s.modo = kModos[i]; }});
    return s;
}

// Each view writes into the same fresh set of requests, so a frame without clicks returns it as it
// was created. A new working mode needs its own case, or the panel stays blank for it.
SolicitudesVistaModo mostrar_vista_modo(AppConector& app, const velto::PaletaSuite& paleta) {
    SolicitudesVistaModo s;
    switch (app.perfil.modo) {
        case ModoTrabajoConector::ExtractorPdf: vista_pdf(app, paleta, s); break;
        case ModoTrabajoConector::OcrEscaneo: vista_ocr(app, paleta, s); break;
        case ModoTrabajoConector::ConversorUniversal: vista_conversor(app, paleta, s); break;
        case ModoTrabajoConector::Carpetas: vista_carpetas(app, paleta, s); break;
    }
    return s;
}

// Opens the scrolling child between the mode row and the status bar, draws either the welcome
// screen or the mode's view, and hands what was asked for to the application.
void mostrar_panel_central(AppConector& app, const velto::PaletaSuite& paleta) {
    const float alto = std::max(1.0f, ImGui::GetContentRegionAvail().y - kAltoBarraEstado);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12.0f, 12.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_base.vec4());
    // A stack taller than the panel scrolls; the preview takes the height left.
    ImGui::BeginChild("##ferzo_central", ImVec2(0.0f, alto), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, 6.0f));
    if (app.mostrar_bienvenida) {
        // The drawing call returns before its requests are applied, so the view never sees the
        // application change halfway. A choice that leaves the welcome screen shows from the next
        // frame, since the branch was already taken.
        app.aplicar_solicitudes_bienvenida(mostrar_pantalla_bienvenida(app, paleta));
    } else {
        // Applied with the child still open and its styles pushed. The view has finished by then,
        // so replacing the table or the mode cannot leave it with a dangling reference.
        app.aplicar_solicitudes_vista_modo(mostrar_vista_modo(app, paleta));
    }
    // Pops mirror the pushes: spacing inside the child, then the child itself, then fill and
    // padding.
    ImGui::PopStyleVar();
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

}  // namespace ferzo_ui
