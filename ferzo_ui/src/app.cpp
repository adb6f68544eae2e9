// The connector window's state: start-up, the one job slot with its starters and the
// open-path routing, what each job's result changes, and the configuration keys this window
// writes.
#include "ferzo_ui/app.hpp"

#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_core/tipos_archivo.hpp"
#include "velto_servicios/lanzador.hpp"

namespace ferzo_ui {

namespace R = ResultadoTrabajoConector;
using ferzo::ModoTrabajoConector;

// The fallback is used when tabro::nombre_archivo_unicode gives no value, so job titles and
// messages still have a text to show.
std::string nombre_archivo_o(const fs::path& ruta, std::string_view alternativa) {
    return tabro::nombre_archivo_unicode(ruta).value_or(std::string(alternativa));
}

// Turns a score into a whole number for the status line: 86.5 gives 86 and 87.5 gives 88.
long long porcentaje_redondeado(float valor) {
    // NaN has to leave first, because it fails both range tests below and converting it to an
    // integer is undefined.
    if (std::isnan(valor)) return 0;
    // The default rounding mode takes an exact half to the even neighbour.
    const double r = std::nearbyint(static_cast<double>(valor));
    // The largest long long has no exact double and rounds up to 2^63, one past the range. The
    // test is therefore >=, so that 2^63 itself is clamped instead of reaching the cast.
    if (r >= static_cast<double>(std::numeric_limits<long long>::max())) return std::numeric_limits<long long>::max();
    if (r <= static_cast<double>(std::numeric_limits<long long>::min())) return std::numeric_limits<long long>::min();
    return static_cast<long long>(r);
}

// Counts the proposals that would really rename something. Of three proposals, one unchanged, one
// in conflict and one clean change, the result is 1.
std::size_t propuestas_aplicables(const std::vector<ferzo::PropuestaRenombrado>& propuestas) {
    std::size_t n = 0;
    // The && binds tighter than +=, so each proposal adds 1 or 0.
    for (const ferzo::PropuestaRenombrado& p : propuestas) n += p.cambia && !p.conflicto;
    return n;
}

// Makes each proposal point at the file's present name and path. Both flags go down as well, so
// propuestas_aplicables then returns 0 for the list.
void sin_cambios_pendientes(std::vector<ferzo::PropuestaRenombrado>& propuestas) {
    for (ferzo::PropuestaRenombrado& p : propuestas) {
        p.nombre_nuevo = p.nombre_actual;
        p.ruta_nueva = p.ruta_actual;
        p.cambia = false;
        p.conflicto = false;
    }
}

// Profiles hold absolute paths, so they do not depend on the working directory of the process that
// reads them. If the path cannot be made absolute, it is stored as it was given.
std::string ruta_para_perfil(const fs::path& ruta) {
    std::error_code ec;
    const fs::path absoluta = fs::absolute(ruta, ec);
    return tabro::ruta_como_texto(ec ? ruta : absoluta);
}

// The text names the theme the button leads to, not the current one, in step with alternar_tema.
std::string_view ayuda_boton_tema(velto::TemaSuite tema) {
    return tema == velto::TemaSuite::Claro ? "Cambiar a tema oscuro" : "Cambiar a tema claro";
}

AppConector::AppConector(std::optional<std::string> archivo_inicial, std::optional<fs::path> ruta_config)
    : config(ruta_config ? std::move(*ruta_config) : velto::ruta_config_usuario()) {
    // A missing or unreadable configuration gives the defaults, silently.
    velto::fijar_idioma_global(config->idioma);
    // The profile has to be in place before the OCR engines are queried and before the initial
    // file is opened, since both read its options.
    perfil = ferzo::PerfilVfrz::predeterminado();
    estado_motores_ocr = ferzo::idiomas_ocr_windows(opciones_ocr_trabajo().ruta_tesseract);
    carpeta_programas = velto::carpeta_programas_suite();
    dialogos = velto::crear_dialogos_archivo();
    mostrar_bienvenida = !archivo_inicial;
    // Opening comes last: it may start a job at once, with the options and state set above.
    if (archivo_inicial) abrir_ruta(fs::path(std::move(*archivo_inicial)));
}

AppConector::~AppConector() = default;

velto::PaletaSuite AppConector::paleta() const { return velto::PaletaSuite::para_tema(config->tema); }

// Scales the 0 to 255 channels to 0.0 to 1.0, so 51 becomes 0.2. Alpha is fixed at 1 whatever the
// palette holds.
std::array<float, 4> AppConector::color_limpieza() const {
    const velto::ColorRgba c = paleta().fondo_base;
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f, 1.0f};
}

// Gives the OCR options a job may use. The Tesseract path is passed on only if it equals the one
// last confirmed through confirmar_ruta_tesseract; otherwise the copy carries an empty path. A
// path that arrives with an opened profile is therefore held back until it is confirmed, while
// perfil goes on showing it.
ferzo::OpcionesOcr AppConector::opciones_ocr_trabajo() const {
    ferzo::OpcionesOcr opciones = perfil.opciones_ocr;
    if (opciones.ruta_tesseract != ruta_tesseract_confirmada.value_or(std::string())) opciones.ruta_tesseract.clear();
    return opciones;
}

// Compares the settings a user edits with those last loaded or saved. Opening another document
// must not count as an unsaved change, so what follows the document is left out.
bool AppConector::perfil_modificado() const {
    // The mode and the source, folder and version follow what is open or was read.
    const auto ajustes = [](const ferzo::PerfilVfrz& p) {
        // A new setting in PerfilVfrz has to be listed here too, or a change to it would be lost
        // without the question. The tuple holds references, which is enough because both profiles
        // outlive the comparison.
        return std::tie(p.nombre, p.opciones_pdf, p.opciones_ocr, p.formato_salida, p.incluir_subcarpetas,
                        p.extensiones_filtro, p.incluir_col_origen, p.opciones_renombrado);
    };
    return ajustes(perfil) != ajustes(perfil_guardado);
}

// The callbacks hold this, so they must not outlive the window state. The last one goes straight
// to iniciar_abrir_perfil: going through abrir_ruta would ask the same question again.
velto::AccionesReemplazo<fs::path> AppConector::acciones_reemplazo() {
    return {.guardar = [this] { guardar_perfil(); },
            .sin_guardar = [this] { return perfil_modificado(); },
            .ocupado = [this] { return ocupado(); },
            .reemplazar = [this](fs::path ruta) { iniciar_abrir_perfil(ruta); }};
}

// Confirms the exact text in the profile now. A later edit makes the two differ, and
// opciones_ocr_trabajo then holds the path back again.
void AppConector::confirmar_ruta_tesseract() { ruta_tesseract_confirmada = perfil.opciones_ocr.ruta_tesseract; }

// ---- the job slot

bool AppConector::ranura_libre() {
    // When the slot is taken, the waiting message goes to the status line, so callers just return
    // without a word of their own.
    return trabajo.libre([this](std::string_view espera) { estado = espera; });
}

// Hands a finished job's result to aplicar_resultado, then sees to a postponed extraction. If the
// result started another job, the postponed request stays stored and is looked at again after that
// one.
bool AppConector::atender_trabajo() {
    if (!trabajo.atender([this](ResultadoTrabajo resultado) { aplicar_resultado(std::move(resultado)); },
                         [this](std::string_view aviso) { estado = aviso; }))
        return false;
    // An extraction asked for while the job ran starts now, unless the result started
    // another job or another file took the PDF's place.
    if (reextraccion_pdf_pendiente && !trabajo) {
        // The request is taken out of its member before extraer_pdf runs, so it is served once and
        // cannot repeat itself after the next job.
        const fs::path pendiente = std::move(*reextraccion_pdf_pendiente);
        reextraccion_pdf_pendiente.reset();
        if (ruta_archivo == pendiente) extraer_pdf();
    }
    return true;
}

// Asks for the open document to be extracted again, for instance with new options. During a job
// only the path is kept, so several requests end in one extraction, which reads the options as
// they stand when it starts.
void AppConector::pedir_reextraccion_pdf() {
    if (!ruta_archivo) return;
    if (trabajo) {
        reextraccion_pdf_pendiente = *ruta_archivo;
        return;
    }
    extraer_pdf();
}

// ---- starters

void AppConector::abrir_ruta(const fs::path& ruta) {
    // Profiles are recognised by extension before anything else, because they replace the settings
    // instead of opening as a document.
    if (tabro::extension_minuscula(ruta) == std::optional<std::string>("vfrz")) {
        // A job first refuses; then a profile with unsaved settings asks before it is replaced.
        if (!ranura_libre() || reemplazo.preguntar(perfil_modificado(), ruta)) return;
        iniciar_abrir_perfil(ruta);
        return;
    }
    std::error_code ec;
    if (fs::is_directory(ruta, ec)) {
        // The mode and the welcome change even when the scan is refused.
        perfil.modo = ModoTrabajoConector::Carpetas;
        mostrar_bienvenida = false;
        escanear_carpeta(ruta);
        return;
    }
    mostrar_bienvenida = false;
    abrir_archivo(ruta);
    config.registrar_reciente(ruta, estado);
}

// The slot is checked here even though abrir_ruta has done so, because the replacement question
// can be answered much later, when another job may be running.
void AppConector::iniciar_abrir_perfil(const fs::path& ruta) {
    if (!ranura_libre()) return;
    estado = "Cargando perfil .vfrz en segundo plano...";
    // This job, like the others started below, works on captured copies and never on the window's
    // members. What it produces reaches them only through aplicar_resultado.
    trabajo.iniciar("Abriendo perfil .vfrz", nombre_archivo_o(ruta, "perfil.vfrz"),
                    [ruta](EmisorFerzo& e) { trabajo_abrir_perfil(ruta, e); });
}

// Routes a file by type: images go to OCR, PDFs to extraction or OCR, and the rest to the
// converter. The slot is tested first, so a refused file leaves the mode, the source and the open
// document as they were.
void AppConector::abrir_archivo(const fs::path& ruta) {
    if (!ranura_libre()) return;
    if (ferzo::es_extension_imagen(ruta)) {
        perfil.modo = ModoTrabajoConector::OcrEscaneo;
        perfil.ruta_origen = ruta_para_perfil(ruta);
        // Set before the start because ejecutar_ocr reads the path from this member; extraer_pdf
        // works the same way.
        ruta_archivo = ruta;
        ejecutar_ocr();
        return;
    }
    if (tabro::lector_de_archivo(ruta, tabro::ProgramaDatos::Ferzo) == tabro::LectorArchivo::Pdf) {
        perfil.ruta_origen = ruta_para_perfil(ruta);
        ruta_archivo = ruta;
        // A PDF keeps OCR mode if it is already chosen; every other mode changes to the extractor.
        // A profile saved in OCR mode thus has its PDF read with OCR again when it is opened.
        if (perfil.modo == ModoTrabajoConector::OcrEscaneo) {
            ejecutar_ocr();
        } else {
            perfil.modo = ModoTrabajoConector::ExtractorPdf;
            extraer_pdf();
        }
        return;
    }
    // Neither the mode nor ruta_archivo changes here. That waits for the ArchivoConvertido result,
    // so a failed conversion leaves the current document in place.
    iniciar_conversion(ruta);
}

// Does not test the slot itself: the caller must have done so, as abrir_archivo does.
void AppConector::iniciar_conversion(const fs::path& ruta) {
    estado = "Importando archivo en segundo plano...";
    trabajo.iniciar("Convirtiendo archivo a tabla", nombre_archivo_o(ruta, "archivo"),
                    [ruta, opciones = perfil.opciones_pdf](EmisorFerzo& e) {
                        trabajo_convertir_archivo(ruta, opciones, e);
                    });
}

void AppConector::extraer_pdf() {
    if (!ranura_libre() || !ruta_archivo) return;
    estado = "Extrayendo texto y tablas del PDF...";
    trabajo.iniciar("Extrayendo documento PDF", nombre_archivo_o(*ruta_archivo, "documento.pdf"),
                    [ruta = *ruta_archivo, opciones = perfil.opciones_pdf](EmisorFerzo& e) {
                        trabajo_extraer_pdf(ruta, opciones, e);
                    });
}

// The options are taken through opciones_ocr_trabajo when the job starts, so a Tesseract path
// confirmed later only counts from the next run.
void AppConector::ejecutar_ocr(std::vector<std::size_t> paginas) {
    if (!ranura_libre() || !ruta_archivo) return;
    estado = "Ejecutando motor OCR offline...";
    trabajo.iniciar("Reconocimiento óptico OCR", nombre_archivo_o(*ruta_archivo, "escaneo"),
                    [ruta = *ruta_archivo, opciones = opciones_ocr_trabajo(), paginas = std::move(paginas)](EmisorFerzo& e) {
                        trabajo_ocr_archivo(ruta, opciones, e, paginas);
                    });
}

// The filter and the rename options are copied at the start. A change made during the scan does
// not affect the listing it brings.
void AppConector::escanear_carpeta(const fs::path& ruta) {
    if (!ranura_libre()) return;
    estado = "Escaneando carpeta en segundo plano...";
    trabajo.iniciar("Escaneando carpeta de trabajo", tabro::ruta_como_texto(ruta),
                    [ruta, subcarpetas = perfil.incluir_subcarpetas, opciones = perfil.opciones_renombrado,
                     extensiones = palabras_extension(perfil.extensiones_filtro)](EmisorFerzo& e) {
                        trabajo_escanear_carpeta(ruta, subcarpetas, opciones, extensiones, e);
                    });
}

void AppConector::iniciar_consolidacion() {
    if (!ranura_libre()) return;
    estado = "Consolidando archivos de carpeta en segundo plano...";
    trabajo.iniciar("Consolidando lote de archivos", fmt::format("{} archivo(s)", archivos_carpeta.size()),
                    [archivos = archivos_carpeta, origen = perfil.incluir_col_origen,
                     opciones = perfil.opciones_pdf](EmisorFerzo& e) {
                        trabajo_consolidar_carpeta(archivos, origen, opciones, e);
                    });
}

// Sends the whole list, unchanged and conflicting proposals included. The count shown is therefore
// the list's size: 10 proposals of which 4 apply read as 10.
void AppConector::iniciar_renombrado() {
    if (!ranura_libre()) return;
    estado = "Renombrando archivos en segundo plano...";
    trabajo.iniciar("Aplicando renombrado en lote", fmt::format("{} propuesta(s)", propuestas_renombrado.size()),
                    [propuestas = propuestas_renombrado](EmisorFerzo& e) { trabajo_aplicar_renombrado(propuestas, e); });
}

// Small batches start at once; larger ones wait for a confirmation. The limit counts only
// proposals that would apply, and a batch of exactly kRenombradoSinPregunta still goes ahead
// unasked.
void AppConector::pedir_renombrado() {
    if (!ranura_libre()) return;
    if (propuestas_aplicables(propuestas_renombrado) > kRenombradoSinPregunta) {
        renombrado_por_confirmar = true;
        return;
    }
    iniciar_renombrado();
}

void AppConector::iniciar_ocr_carpeta() {
    if (!ranura_libre()) return;
    velto::PeticionDialogo p;
    p.tipo = velto::TipoDialogo::Carpeta;
    p.titulo = "Seleccionar carpeta de imágenes para OCR en lote";
    // Nothing starts yet: the chosen folder comes back through atender_dialogos, which calls
    // iniciar_ocr_carpeta_en.
    pedir_dialogo(std::move(p), static_cast<int>(DialogoPendiente::CarpetaOcr));
}

void AppConector::iniciar_ocr_carpeta_en(const fs::path& ruta) {
    // A job may have started while the dialog was open.
    if (!ranura_libre()) return;
    perfil.modo = ModoTrabajoConector::OcrEscaneo;
    perfil.ruta_origen = ruta_para_perfil(ruta);
    // A batch has no single open document. With the path empty, pedir_reextraccion_pdf does
    // nothing and a table sent to another module carries no source.
    ruta_archivo.reset();
    estado = "Procesando carpeta de imágenes con OCR...";
    trabajo.iniciar("OCR en lote sobre carpeta", nombre_archivo_o(ruta, "carpeta"),
                    [ruta, opciones = opciones_ocr_trabajo()](EmisorFerzo& e) { trabajo_ocr_carpeta(ruta, opciones, e); });
}

void AppConector::exportar_tabla(ferzo::FormatoSalidaConector formato) {
    if (!ranura_libre()) return;
    if (!tabla) {
        estado = kSinTablaExportar;
        return;
    }
    const FormatoSalida& f = formato_salida(formato);
    velto::PeticionDialogo p;
    p.tipo = velto::TipoDialogo::Guardar;
    p.filtros = {{std::string(f.nombre), {std::string(f.extension)}}};
    p.nombre_propuesto = nombre_exportacion(*tabla, formato);
    // The format travels inside the dialog's label, as an offset from ExportarBase. A format whose
    // value is 2 gives ExportarBase + 2, and atender_dialogos subtracts the base to get the 2
    // back.
    pedir_dialogo(std::move(p), static_cast<int>(DialogoPendiente::ExportarBase) + static_cast<int>(formato));
}

void AppConector::exportar_tabla_en(ferzo::FormatoSalidaConector formato, const fs::path& ruta) {
    if (!ranura_libre()) return;
    // Checked again because the dialog answers later. What is written is the table held at that
    // moment, not the one held when the dialog opened.
    if (!tabla) {
        estado = kSinTablaExportar;
        return;
    }
    std::string exito = fmt::format("Exportado correctamente a '{}'.", tabro::ruta_como_texto(ruta));
    estado = "Exportando archivo en segundo plano...";
    trabajo.iniciar(fmt::format("Exportando {}", formato_salida(formato).nombre),
                    fmt::format("{} filas", tabla->filas.size()),
                    [t = *tabla, ruta, formato, exito = std::move(exito)](EmisorFerzo& e) mutable {
                        // The lambda is mutable so that the success text can be moved out of its
                        // capture; in a const capture the move would not be possible.
                        trabajo_exportar_tabla(t, ruta, formato, std::move(exito), e);
                    });
}

void AppConector::enviar_tabla_a_modulo(std::string_view id_programa, std::string_view nombre) {
    if (!ranura_libre()) return;
    if (!tabla) {
        estado = kSinTablaEnviar;
        return;
    }
    // The source path goes along only when a document is open. A table from the demonstration or
    // from an OCR folder batch has none.
    std::optional<std::string> origen;
    if (ruta_archivo) origen = tabro::ruta_como_texto(*ruta_archivo);
    EntradaEnvio entrada{proyecto_de_tabla(*tabla, std::move(origen)), carpeta_programas, std::string(id_programa),
                         std::string(nombre)};
    estado = fmt::format("Enviando tabla hacia {}...", nombre);
    trabajo.iniciar(fmt::format("Enviando a {}", nombre), fmt::format("{} filas", tabla->filas.size()),
                    [entrada = std::move(entrada)](EmisorFerzo& e) { trabajo_enviar_tabla(entrada, e); });
}

// Fills the same members as a finished OCR job, but directly and without the job slot.
void AppConector::cargar_demo_ocr() {
    ferzo::ResultadoOcr r = ferzo::ocr_demostracion(opciones_ocr_trabajo());
    texto_ocr = r.texto;
    tabla = r.tabla;
    // The example comes from no file, so the earlier document's path must not stay attached to its
    // table.
    ruta_archivo.reset();
    resultado_ocr = std::move(r);
    perfil.modo = ModoTrabajoConector::OcrEscaneo;
    ocr_ver_texto = false;
    mostrar_bienvenida = false;
    estado = "Demostración OCR de ejemplo cargada en tabla.";
}

void AppConector::abrir_para_ocr(const fs::path& ruta) {
    perfil.modo = ModoTrabajoConector::OcrEscaneo;
    perfil.ruta_origen = ruta_para_perfil(ruta);
    ruta_archivo = ruta;
    ejecutar_ocr();
}

// Builds the table again from the text as edited by the user. It runs at once, outside the job
// slot.
void AppConector::reconstruir_tabla_desde_texto() {
    std::string nombre = "escaneo_editado_ocr";
    if (ruta_archivo) nombre = nombre_archivo_o(*ruta_archivo, nombre);
    ferzo::TablaTextoOcr r = ferzo::tabla_desde_texto_ocr(texto_ocr, nombre, perfil.opciones_ocr);
    tabla = r.tabla;
    // With no OCR result to update, a minimal one of a single page is created to hold the text and
    // table. An existing result keeps its engine name and page count.
    if (!resultado_ocr) {
        ferzo::ResultadoOcr nuevo;
        nuevo.motor = "Edición Manual OCR";
        nuevo.aviso_fidelidad = std::string(ferzo::kAvisoFidelidadOcr);
        nuevo.paginas = 1;
        resultado_ocr = std::move(nuevo);
    }
    resultado_ocr->texto = texto_ocr;
    resultado_ocr->legibilidad = r.legibilidad;
    resultado_ocr->avisos = std::move(r.avisos);
    // The message reads the table's size, so it has to be built before the table is moved away
    // below.
    estado = fmt::format("Tabla reconstruida desde texto editado ({} filas x {} columnas).", r.tabla.filas.size(),
                         r.tabla.columnas());
    resultado_ocr->tabla = std::move(r.tabla);
    ocr_ver_texto = false;
}

// Rebuilds the proposals for the current options, reusing the folder data as long as it belongs to
// the same listing.
void AppConector::recalcular_renombrado() {
    // The listing's folders are read once; a keystroke builds only the new names.
    if (!previa_renombrado.es_de(archivos_carpeta)) previa_renombrado = ferzo::PreviaRenombrado(archivos_carpeta);
    previa_renombrado.proponer(perfil.opciones_renombrado, propuestas_renombrado);
}

void AppConector::usar_ruta_tesseract() {
    // Confirming comes first: otherwise opciones_ocr_trabajo would blank a newly typed path and
    // the query would not see it.
    confirmar_ruta_tesseract();
    estado_motores_ocr = ferzo::idiomas_ocr_windows(opciones_ocr_trabajo().ruta_tesseract);
}

// ---- results

void AppConector::aplicar_resultado(ResultadoTrabajo resultado) {
    if (auto* p = std::get_if<R::PerfilAbierto>(&resultado)) {
        if (!p->resultado) {
            estado = std::move(p->resultado.error());
            return;
        }
        perfil = std::move(p->resultado->perfil);
        // Both copies are equal from here, so the opened profile starts without unsaved settings.
        perfil_guardado = perfil;
        ruta_perfil = p->ruta;
        mostrar_bienvenida = false;
        // A profile that brings no listing leaves the folder shown before untouched.
        if (auto& listado = p->resultado->listado) {
            carpeta = listado->carpeta;
            archivos_carpeta = std::move(listado->archivos);
            propuestas_renombrado = std::move(listado->propuestas);
            previa_renombrado = std::move(listado->previa);
            avisos_carpeta.clear();
        }
        estado = fmt::format("Perfil cargado: '{}'.", perfil.nombre);
        config.registrar_reciente(p->ruta, estado);
        if (perfil.ruta_origen) {
            // Only a file: an OCR batch leaves its folder here, which no reader opens.
            const fs::path origen{*perfil.ruta_origen};
            std::error_code ec;
            if (fs::is_regular_file(origen, ec)) abrir_archivo(origen);
        }
    } else if (auto* pdf = std::get_if<R::PdfExtraido>(&resultado)) {
        // The OCR offer belongs to the previous extraction, so it is withdrawn whether this one
        // worked or not.
        pdf_sin_texto.reset();
        if (!pdf->resultado) {
            resultado_pdf.reset();
            // A scan, or text in fonts whose codes do not read, has no text to extract: the PDF
            // view offers to read it with OCR instead.
            const std::string& error = pdf->resultado.error();
            if (error == ferzo::kPdfSinFragmentos || error == ferzo::kPdfTextoIlegible) pdf_sin_texto = ruta_archivo;
            estado = std::move(pdf->resultado.error());
            return;
        }
        // Copied, not moved, because resultado_pdf keeps the complete result with its own table.
        tabla = pdf->resultado->tabla;
        estado = fmt::format("PDF extraído ({} flujo(s), {} filas x {} columnas).", pdf->resultado->flujos,
                             tabla->filas.size(), tabla->columnas());
        // Pages left out are named beside the success, never hidden behind it.
        if (!pdf->resultado->aviso.empty()) estado += " " + pdf->resultado->aviso;
        resultado_pdf = std::move(*pdf->resultado);
    } else if (auto* ocr = std::get_if<R::OcrArchivo>(&resultado)) {
        if (!ocr->resultado) {
            // A failed run drops the previous OCR result, but the text and the table already in
            // the window stay.
            resultado_ocr.reset();
            estado = "OCR: " + ocr->resultado.error();
            return;
        }
        ferzo::ResultadoOcr& r = *ocr->resultado;
        texto_ocr = r.texto;
        tabla = r.tabla;
        // The table is the OCR's now: the PDF view no longer describes it, nor offers OCR again.
        resultado_pdf.reset();
        pdf_sin_texto.reset();
        estado = fmt::format("OCR ({}) completado: {} pág(s), calidad ~{}%, {} filas x {} cols.", r.motor, r.paginas,
                             porcentaje_redondeado(r.legibilidad), tabla->filas.size(), tabla->columnas());
        resultado_ocr = std::move(r);
    } else if (auto* lote = std::get_if<R::OcrCarpeta>(&resultado)) {
        if (!lote->resultado) {
            resultado_ocr.reset();
            estado = "OCR lote: " + lote->resultado.error();
            return;
        }
        // Text and table are copied before the OCR result is moved. The counters used in the
        // message lie outside the moved part and can still be read.
        texto_ocr = lote->resultado->ocr.texto;
        tabla = lote->resultado->ocr.tabla;
        resultado_ocr = std::move(lote->resultado->ocr);
        ocr_ver_texto = false;
        estado = fmt::format("OCR lote completado: {}/{} imágenes procesadas.", lote->resultado->correctos,
                             lote->resultado->total);
    } else if (auto* c = std::get_if<R::ArchivoConvertido>(&resultado)) {
        if (!c->resultado) {
            estado = std::move(c->resultado.error());
            return;
        }
        // Only a successful conversion gets this far, so mode, source, open file and table change
        // together.
        perfil.modo = ModoTrabajoConector::ConversorUniversal;
        perfil.ruta_origen = ruta_para_perfil(c->ruta);
        ruta_archivo = c->ruta;
        resultado_pdf.reset();
        tabla = std::move(c->resultado->tabla);
        estado = fmt::format("Archivo '{}' cargado ({} filas, {} columnas).", nombre_archivo_o(c->ruta, ""),
                             tabla->filas.size(), tabla->columnas());
        // What the converter left out (an archive's members, a PDF's pages) is named beside
        // the success, never hidden behind it.
        if (!c->resultado->aviso.empty()) estado += " " + c->resultado->aviso;
    } else if (auto* s = std::get_if<R::CarpetaEscaneada>(&resultado)) {
        // Both marks are taken before the result is checked. Even a failed scan uses them up, so
        // they cannot affect a later scan that has nothing to do with a rename.
        const bool tras_renombrado = std::exchange(renombrado_recien_aplicado, false);
        std::optional<std::string> fallo = std::exchange(fallo_renombrado, std::nullopt);
        if (!s->resultado) {
            estado = std::move(s->resultado.error());
            return;
        }
        carpeta = s->carpeta;
        perfil.ruta_carpeta = ruta_para_perfil(s->carpeta);
        archivos_carpeta = std::move(s->resultado->archivos);
        propuestas_renombrado = std::move(s->resultado->propuestas);
        previa_renombrado = std::move(s->resultado->previa);
        avisos_carpeta.clear();
        // The names just given are not offered for another round of the same options: the
        // preview shows the folder as it is until an option changes.
        if (tras_renombrado) sin_cambios_pendientes(propuestas_renombrado);
        estado = fmt::format("Carpeta escaneada: {} archivo(s) coincidente(s) en '{}'.", archivos_carpeta.size(),
                             tabro::ruta_como_texto(s->carpeta));
        // A rename that failed is not hidden behind the listing that follows it.
        if (fallo) estado = std::move(*fallo);
    } else if (auto* k = std::get_if<R::CarpetaConsolidada>(&resultado)) {
        if (!k->resultado) {
            estado = std::move(k->resultado.error());
            return;
        }
        tabla = std::move(k->resultado->tabla);
        avisos_carpeta = std::move(k->resultado->avisos);
        estado = fmt::format(
            "Carpeta consolidada: {} filas y {} columnas listas para exportar o abrir en Velto Tabro.",
            tabla->filas.size(), tabla->columnas());
    } else if (auto* n = std::get_if<R::RenombradoAplicado>(&resultado)) {
        // The message is stored before the new scan starts, because escanear_carpeta writes its
        // own text over the status line.
        estado = std::move(n->mensaje);
        // After a failure too: the renames made before it stay made, so the listed paths are
        // stale either way.
        if (carpeta) {
            renombrado_recien_aplicado = true;
            // Kept aside until the CarpetaEscaneada result, which shows it in place of the file
            // count.
            if (n->fallo) fallo_renombrado = estado;
            escanear_carpeta(fs::path(*carpeta));
        }
    } else if (auto* x = std::get_if<R::Exportacion>(&resultado)) {
        // The success text was prepared when the export started and is shown only if no error came
        // back.
        estado = x->error ? std::move(*x->error) : std::move(x->exito);
    } else if (auto* en = std::get_if<R::EnvioModulo>(&resultado)) {
        estado = en->error ? "No se pudo abrir módulo: " + *en->error : std::move(en->exito);
    }
}

// ---- configuration: only the keys this window changed reach the shared file

void AppConector::alternar_tema() {
    config->tema = config->tema == velto::TemaSuite::Oscuro ? velto::TemaSuite::Claro : velto::TemaSuite::Oscuro;
    marco.tema_aplicado.reset();
    // A failed write keeps the new theme for this window and is not reported.
    (void)config.guardar();
}

void AppConector::abrir_ayuda() {
    // Only a failure touches the status line.
    if (auto r = velto::abrir_ayuda_centro_control_en(carpeta_programas, "ferzo"); !r) estado = r.error();
}

}  // namespace ferzo_ui
