// Worker bodies of the connector window: each reports its first step, calls the engines and
// ends with exactly one result; a failure is a text in that result. Every file goes through
// the atomic write, so a failed export, save or hand-off leaves the previous file as it was.
#include "ferzo_ui/trabajos.hpp"

#include <array>
#include <cmath>
#include <new>

#include <fmt/format.h>

#include "tabro_core/archivo.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_core/xlsx.hpp"
#include "velto_ferzo_core/conversor.hpp"
#include "velto_ui_common/puente.hpp"

namespace ferzo_ui {

namespace {

namespace R = ResultadoTrabajoConector;
using ferzo::FormatoSalidaConector;

void progreso(EmisorFerzo& e, std::string texto, float fraccion) {
    velto::enviar_progreso<ResultadoTrabajo>(e, std::move(texto), fraccion);
}

void terminar(EmisorFerzo& e, ResultadoTrabajo r) { velto::enviar_fin<ResultadoTrabajo>(e, std::move(r)); }

// Running out of memory anywhere in a job is that job's failure, told in its own result with
// `fallo`: never a fault of the worker, with its crash report and no result.
template <class Fallo, class Cuerpo>
void sin_agotar_memoria(EmisorFerzo& e, Fallo&& fallo, Cuerpo&& cuerpo) {
    try {
        cuerpo();
    } catch (const std::bad_alloc&) {
        terminar(e, fallo(std::string(kSinMemoriaTrabajo)));
    }
}

constexpr std::array<FormatoSalida, 6> kFormatos = {{
    {FormatoSalidaConector::Csv, "csv", "CSV (.csv)"},
    {FormatoSalidaConector::Excel, "xlsx", "Excel (.xlsx)"},
    {FormatoSalidaConector::Json, "json", "JSON (.json)"},
    {FormatoSalidaConector::Jsonl, "jsonl", "JSON Lines (.jsonl)"},
    {FormatoSalidaConector::Xml, "xml", "XML (.xml)"},
    {FormatoSalidaConector::Vtbr, "vtbr", "Proyecto Velto (.vtbr)"},
}};

std::optional<ListadoCarpeta> listar(const fs::path& carpeta, bool incluir_subcarpetas,
                                     const ferzo::OpcionesRenombrado& opciones,
                                     const std::vector<std::string>& extensiones, std::string* error) {
    auto archivos = ferzo::listar_archivos_carpeta(carpeta, incluir_subcarpetas, extensiones);
    if (!archivos) {
        if (error) *error = std::move(archivos.error());
        return std::nullopt;
    }
    ListadoCarpeta listado{carpeta, std::move(*archivos), {}, {}};
    listado.previa = ferzo::PreviaRenombrado(listado.archivos);
    listado.previa.proponer(opciones, listado.propuestas);
    return listado;
}

}  // namespace

// ---- profile files

std::expected<void, std::string> guardar_perfil_vfrz(const ferzo::PerfilVfrz& perfil, const fs::path& ruta) {
    auto texto = perfil.a_json();
    if (!texto) return std::unexpected(std::move(texto.error()));
    if (auto escrito = tabro::escribir_archivo_atomico(ruta, *texto); !escrito) {
        return std::unexpected("Error guardando archivo .vfrz: " + escrito.error().detalle);
    }
    return {};
}

std::expected<ferzo::PerfilVfrz, std::string> leer_perfil_vfrz(const fs::path& ruta) {
    auto texto = tabro::leer_archivo_utf8(ruta);
    if (!texto) return std::unexpected("Error abriendo archivo .vfrz: " + texto.error().detalle);
    return ferzo::PerfilVfrz::desde_json(*texto);
}

std::vector<std::string> palabras_extension(std::string_view filtro) {
    std::vector<std::string> palabras;
    std::size_t inicio = 0;
    while (inicio <= filtro.size()) {
        const std::size_t fin = std::min(filtro.find_first_of(",;", inicio), filtro.size());
        const std::string_view pieza = tabro::recortar(filtro.substr(inicio, fin - inicio));
        if (!pieza.empty()) palabras.emplace_back(pieza);
        inicio = fin + 1;
    }
    return palabras;
}

// ---- table outputs

const FormatoSalida& formato_salida(FormatoSalidaConector formato) {
    for (const FormatoSalida& f : kFormatos) {
        if (f.formato == formato) return f;
    }
    return kFormatos[1];
}

std::string nombre_exportacion(const tabro::TablaDatos& tabla, FormatoSalidaConector formato) {
    std::string raiz = tabro::raiz_nombre_unicode(fs::path(tabla.nombre_archivo)).value_or(std::string());
    if (raiz.empty()) raiz = "datos_ferzo";
    return fmt::format("{}.{}", raiz, formato_salida(formato).extension);
}

tabro::ProyectoVtbr proyecto_de_tabla(const tabro::TablaDatos& tabla, std::optional<std::string> ruta_datos_origen) {
    tabro::ProyectoVtbr p;
    p.version = 1;
    p.nombre = tabla.nombre_archivo;
    p.tabla = tabla;  // the rows are shared until one side changes them
    p.ruta_datos_origen = std::move(ruta_datos_origen);
    return p;
}

// ---- worker bodies

void trabajo_abrir_perfil(const fs::path& ruta, EmisorFerzo& e) {
    const auto fallo = [&](std::string m) { return R::PerfilAbierto{ruta, std::unexpected(std::move(m))}; };
    sin_agotar_memoria(e, fallo, [&] {
        progreso(e, "Leyendo configuración .vfrz...", 0.4f);
        auto perfil = leer_perfil_vfrz(ruta);
        if (!perfil) {
            terminar(e, R::PerfilAbierto{ruta, std::unexpected(std::move(perfil.error()))});
            return;
        }
        R::PerfilAbierto::Perfil abierto{std::move(*perfil), std::nullopt};
        const ferzo::PerfilVfrz& p = abierto.perfil;
        std::error_code ec;
        if (p.ruta_carpeta && fs::is_directory(fs::path(*p.ruta_carpeta), ec)) {
            progreso(e, "Escaneando carpeta vinculada...", 0.75f);
            // A linked folder that cannot be listed is left out without a word.
            abierto.listado = listar(fs::path(*p.ruta_carpeta), p.incluir_subcarpetas, p.opciones_renombrado,
                                     palabras_extension(p.extensiones_filtro), nullptr);
        }
        terminar(e, R::PerfilAbierto{ruta, std::move(abierto)});
    });
}

void trabajo_extraer_pdf(const fs::path& ruta, const ferzo::OpcionesPdf& opciones, EmisorFerzo& e) {
    const auto fallo = [](std::string m) { return R::PdfExtraido{std::unexpected(std::move(m))}; };
    sin_agotar_memoria(e, fallo, [&] {
        progreso(e, "Procesando flujos y tablas del PDF...", 0.45f);
        const std::string nombre = tabro::nombre_archivo_unicode(ruta).value_or("documento.pdf");
        // Read as it goes: the file is not held whole while its pages are read.
        terminar(e, R::PdfExtraido{ferzo::extraer_tabla_pdf_de_archivo(ruta, nombre, opciones)});
    });
}

void trabajo_escanear_carpeta(const fs::path& carpeta, bool incluir_subcarpetas,
                              const ferzo::OpcionesRenombrado& opciones, const std::vector<std::string>& extensiones,
                              EmisorFerzo& e) {
    const auto fallo = [&](std::string m) { return R::CarpetaEscaneada{carpeta, std::unexpected(std::move(m))}; };
    sin_agotar_memoria(e, fallo, [&] {
        progreso(e, "Buscando archivos coincidentes...", 0.45f);
        auto archivos = ferzo::listar_archivos_carpeta(carpeta, incluir_subcarpetas, extensiones);
        if (!archivos) {
            terminar(e, R::CarpetaEscaneada{carpeta, std::unexpected(std::move(archivos.error()))});
            return;
        }
        progreso(e, "Calculando vista previa...", 0.8f);
        ListadoCarpeta listado{carpeta, std::move(*archivos), {}, {}};
        listado.previa = ferzo::PreviaRenombrado(listado.archivos);
        listado.previa.proponer(opciones, listado.propuestas);
        terminar(e, R::CarpetaEscaneada{carpeta, std::move(listado)});
    });
}

void trabajo_consolidar_carpeta(const std::vector<ferzo::ArchivoCarpeta>& archivos, bool incluir_col_origen,
                                const ferzo::OpcionesPdf& opciones, EmisorFerzo& e) {
    const auto fallo = [](std::string m) { return R::CarpetaConsolidada{std::unexpected(std::move(m))}; };
    sin_agotar_memoria(e, fallo, [&] {
        progreso(e, "Leyendo y unificando tablas...", 0.5f);
        terminar(e, R::CarpetaConsolidada{ferzo::consolidar_carpeta(archivos, incluir_col_origen, opciones)});
    });
}

void trabajo_ocr_archivo(const fs::path& ruta, const ferzo::OpcionesOcr& opciones, EmisorFerzo& e,
                         const std::vector<std::size_t>& paginas) {
    const auto fallo = [](std::string m) { return R::OcrArchivo{std::unexpected(std::move(m))}; };
    sin_agotar_memoria(e, fallo, [&] {
        progreso(e, "Analizando imagen / documento con OCR...", 0.45f);
        terminar(e, R::OcrArchivo{ferzo::ejecutar_ocr_archivo(ruta, opciones, {}, paginas)});
    });
}

void trabajo_aplicar_renombrado(const std::vector<ferzo::PropuestaRenombrado>& propuestas, EmisorFerzo& e) {
    const auto fallo = [](std::string m) { return R::RenombradoAplicado{true, std::move(m)}; };
    sin_agotar_memoria(e, fallo, [&] {
        progreso(e, "Renombrando archivos seleccionados...", 0.5f);
        auto renombrados = ferzo::aplicar_renombrado(propuestas);
        if (!renombrados) {
            terminar(e, R::RenombradoAplicado{true, std::move(renombrados.error())});
            return;
        }
        terminar(e,
                 R::RenombradoAplicado{false, fmt::format("{} archivo(s) renombrados correctamente.", *renombrados)});
    });
}

void trabajo_convertir_archivo(const fs::path& ruta, const ferzo::OpcionesPdf& opciones, EmisorFerzo& e) {
    const auto fallo = [&](std::string m) { return R::ArchivoConvertido{ruta, std::unexpected(std::move(m))}; };
    sin_agotar_memoria(e, fallo, [&] {
        progreso(e, "Analizando estructura de datos...", 0.45f);
        terminar(e, R::ArchivoConvertido{ruta, ferzo::convertir_archivo_a_tabla(ruta, opciones)});
    });
}

ferzo::ResultadoOcr resultado_ocr_de_carpeta(ferzo::ResultadoOcrCarpeta lote) {
    ferzo::ResultadoOcr r;
    r.motor = "OCR Lote de Carpeta";
    r.texto = std::move(lote.texto);
    r.tabla = std::move(lote.tabla);
    r.avisos = std::move(lote.errores);
    r.aviso_fidelidad = std::string(ferzo::kAvisoFidelidadOcr);
    r.paginas = lote.total;
    r.legibilidad = lote.total == 0 ? 0.0f
                                    : static_cast<float>(lote.correctos) / static_cast<float>(lote.total) * 100.0f;
    return r;
}

void trabajo_ocr_carpeta(const fs::path& carpeta, const ferzo::OpcionesOcr& opciones, EmisorFerzo& e) {
    const auto fallo = [](std::string m) { return R::OcrCarpeta{std::unexpected(std::move(m))}; };
    sin_agotar_memoria(e, fallo, [&] {
        progreso(e, "Ejecutando OCR sobre imágenes...", 0.5f);
        auto lote = ferzo::ejecutar_ocr_carpeta(carpeta, opciones);
        if (!lote) {
            terminar(e, R::OcrCarpeta{std::unexpected(std::move(lote.error()))});
            return;
        }
        const std::size_t correctos = lote->correctos;
        const std::size_t total = lote->total;
        terminar(e, R::OcrCarpeta{R::OcrCarpeta::Lote{resultado_ocr_de_carpeta(std::move(*lote)), correctos, total}});
    });
}

void trabajo_exportar_tabla(const tabro::TablaDatos& tabla, const fs::path& ruta, FormatoSalidaConector formato,
                            std::string exito, EmisorFerzo& e) {
    const auto fallo = [&](std::string m) { return R::Exportacion{exito, std::move(m)}; };
    sin_agotar_memoria(e, fallo, [&] {
        progreso(e, "Escribiendo archivo de salida...", 0.55f);
        // Every writer replaces the file atomically; the chosen name's extension is not checked.
        std::optional<std::string> error;
        auto texto_de = [&error](auto&& r) {
            if (r) return;
            if constexpr (std::is_same_v<std::decay_t<decltype(r.error())>, tabro::ErrorTabla>) {
                error = r.error().mensaje();
            } else {
                error = r.error();
            }
        };
        switch (formato) {
            case FormatoSalidaConector::Csv: texto_de(ferzo::exportar_tabla_csv(tabla, ruta)); break;
            case FormatoSalidaConector::Json: texto_de(ferzo::exportar_tabla_json(tabla, ruta)); break;
            case FormatoSalidaConector::Jsonl: texto_de(ferzo::exportar_tabla_jsonl(tabla, ruta)); break;
            case FormatoSalidaConector::Xml: texto_de(ferzo::exportar_tabla_xml(tabla, ruta)); break;
            case FormatoSalidaConector::Excel: {
                auto libro = tabro::guardar_tabla_xlsx(tabla);
                if (!libro) {
                    texto_de(libro);
                } else {
                    texto_de(tabro::escribir_archivo_atomico(ruta, *libro));
                }
                break;
            }
            case FormatoSalidaConector::Vtbr:
                // The project writer creates the missing folders first.
                texto_de(proyecto_de_tabla(tabla, std::nullopt).guardar(ruta));
                break;
        }
        terminar(e, R::Exportacion{std::move(exito), std::move(error)});
    });
}

void trabajo_enviar_tabla(const EntradaEnvio& entrada, EmisorFerzo& e) {
    const std::string exito = fmt::format("Datos enviados a {}.", entrada.nombre);
    const auto fallo = [&](std::string m) { return R::EnvioModulo{exito, std::move(m)}; };
    sin_agotar_memoria(e, fallo, [&] {
        auto enviado = velto::enviar_por_puente(
            entrada.documento, entrada.carpeta_programas, entrada.id_programa,
            {"Preparando sesión compartida .vtbr...", 0.5f, fmt::format("Iniciando {}...", entrada.nombre), 0.88f},
            [&e](std::string texto, float fraccion) { progreso(e, std::move(texto), fraccion); });
        std::optional<std::string> error;
        if (!enviado) error = velto::texto_fallo_puente(enviado.error(), "Error preparando sesión puente: ");
        terminar(e, R::EnvioModulo{exito, std::move(error)});
    });
}

}  // namespace ferzo_ui
