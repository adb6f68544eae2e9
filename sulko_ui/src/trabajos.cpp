// The workbench's background jobs: opening a workspace, importing a data file, running SQL,
// handing a table to another program and the five exports; how a finished job is applied;
// the CSV writer.
#include "sulko_ui/app.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/carga_archivo.hpp"
#include "tabro_core/csv.hpp"
#include "tabro_core/decodificacion.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/xlsx.hpp"
#include "velto_sulko_core/importar_archivo.hpp"
#include "velto_sulko_core/importar_json.hpp"
#include "velto_sulko_core/volcado_sql.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_ui_common/puente.hpp"

#include <fmt/format.h>

#include <fstream>
#include <iterator>

namespace sulko_ui {

namespace fs = std::filesystem;

namespace {

using Emisor = velto::EmisorTrabajo<ResultadoTrabajo>;

std::expected<std::string, std::string> leer_texto(const fs::path& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    if (!f) return std::unexpected(std::string(std::strerror(errno)));
    std::string texto((std::istreambuf_iterator<char>(f)), {});
    if (f.bad()) return std::unexpected(std::string("error de lectura"));
    return texto;
}

struct FormatoExportacion {
    const char* titulo_dialogo;
    const char* filtro;
    const char* extension;
    const char* estado;
    const char* titulo_tarea;
    const char* progreso;
    const char* etiqueta;
};
constexpr FormatoExportacion kFormatos[] = {
    {"Exportar resultado a CSV", "CSV", "csv", "Exportando CSV en segundo plano...", "Exportando CSV",
     "Escribiendo archivo CSV...", "CSV"},
    {"Exportar resultado a Excel (.xlsx)", "Excel", "xlsx", "Exportando Excel en segundo plano...",
     "Exportando Libro Excel", "Escribiendo libro .xlsx...", "Excel"},
    {"Exportar resultado a JSON", "JSON", "json", "Exportando JSON en segundo plano...", "Exportando JSON",
     "Serializando registros JSON...", "JSON"},
    {"Exportar como script SQL (CREATE + INSERT)", "Script SQL", "sql", "Exportando script SQL en segundo plano...",
     "Exportando Script SQL", "Generando sentencias CREATE/INSERT...", "Script .sql"},
    {"Guardar resultado como proyecto .vtbr", "Proyecto Velto Tabro", "vtbr",
     "Guardando proyecto .vtbr en segundo plano...", "Exportando Proyecto .vtbr", "Escribiendo proyecto .vtbr...",
     "Proyecto .vtbr"},
};

tabro::ProyectoVtbr proyecto_de_tabla(std::string nombre, TablaDatos tabla) {
    tabro::ProyectoVtbr p;
    p.version = 1;
    p.nombre = std::move(nombre);
    p.tabla = std::move(tabla);
    return p;
}

}  // namespace

std::expected<void, tabro::ErrorTabla> exportar_tabla_csv(const TablaDatos& tabla, const fs::path& ruta) {
    return tabro::escribir_archivo_atomico(ruta, [&](tabro::SalidaArchivo& salida) -> std::expected<void, tabro::ErrorTabla> {
        std::string bufer;
        tabro::anexar_registro_csv(bufer, std::span<const std::string>(tabla.encabezados), ',');
        const std::size_t ancho = tabla.encabezados.size();
        std::vector<std::string> campos(ancho);
        for (std::size_t i = 0; i < tabla.filas.size(); ++i) {
            const auto& fila = tabla.filas[i];
            // Every record as wide as the header: a short row padded with empty fields,
            // the cells past the header left out, as the SQL dump does.
            for (std::size_t c = 0; c < ancho; ++c) campos[c] = c < fila.size() ? fila[c].a_texto() : std::string();
            tabro::anexar_registro_csv(bufer, std::span<const std::string>(campos), ',');
            if (bufer.size() >= 8192) {
                if (!salida.escribir(bufer)) return std::unexpected(tabro::ErrorTabla::io("escritura interrumpida"));
                bufer.clear();
            }
        }
        if (!salida.escribir(bufer)) return std::unexpected(tabro::ErrorTabla::io("escritura interrumpida"));
        return {};
    });
}

void AppSulko::iniciar_trabajo(std::string titulo, std::string mensaje, std::function<void(Emisor&)> cuerpo) {
    trabajo.iniciar(std::move(titulo), std::move(mensaje), std::move(cuerpo));
}

void AppSulko::abrir_ruta(const fs::path& ruta) {
    const std::string ext = tabro::extension_minuscula(ruta).value_or("");
    if (ext == "sql") {
        auto texto = leer_texto(ruta);
        if (!texto) {
            mensaje_estado = "No se pudo leer .sql: " + texto.error();
            return;
        }
        // Decoded as every text file of the suite: a byte order mark is not part of the script.
        proyecto.script_sql = tabro::decodificar_texto(*texto);
        pestana = 0;
        mostrar_bienvenida = false;
        cambios_sin_guardar = true;
        mensaje_estado = "Script SQL cargado desde '" + tabro::ruta_como_texto(ruta) + "'.";
        return;
    }
    // Busy before the unsaved-changes question: an answer would only meet the refusal.
    if (trabajo) {
        mensaje_estado = std::string(kTextoEspera);
        return;
    }
    if (ext == "vslk") {
        reemplazar_espacio({ReemplazoEspacio::Tipo::Abrir, ruta});
        return;
    }
    const bool es_json = tabro::tipo_por_extension(ruta) == tabro::TipoArchivoTabla::Json;
    mensaje_estado = "Importando archivo de datos en segundo plano...";
    iniciar_trabajo("Importando archivo a Velto Sulko", tabro::nombre_archivo_unicode(ruta).value_or("datos"),
                  [ruta, es_json](Emisor& e) {
                      MensajeImportacion m{ruta, std::nullopt, std::unexpected(std::string())};
                      if (es_json) {
                          velto::enviar_progreso(e, "Leyendo contenido JSON...", 0.25f);
                          if (auto t = leer_texto(ruta)) m.texto_json = std::move(*t);
                      }
                      velto::enviar_progreso(e, "Convirtiendo archivo a tabla SQL...", 0.55f);
                      if (auto r = sulko::importar_archivo_a_tabla(ruta)) {
                          m.tabla = std::move(r->second);
                      } else {
                          m.tabla = std::unexpected(r.error());
                      }
                      velto::enviar_fin<ResultadoTrabajo>(e, std::move(m));
                  });
}

void AppSulko::abrir_proyecto(const fs::path& ruta) {
    // Asked again: a job may have started while the save dialog of the question was open.
    if (trabajo) {
        mensaje_estado = std::string(kTextoEspera);
        return;
    }
    mensaje_estado = "Cargando proyecto .vslk en segundo plano...";
    iniciar_trabajo("Cargando proyecto .vslk", tabro::nombre_archivo_unicode(ruta).value_or("proyecto.vslk"),
                  [ruta](Emisor& e) {
                      velto::enviar_progreso(e, "Leyendo tablas y consultas guardadas...", 0.4f);
                      auto p = sulko::ProyectoVslk::cargar_archivo(ruta);
                      MensajeProyectoAbierto m{ruta, std::unexpected(std::string())};
                      if (p) {
                          m.resultado = std::move(*p);
                      } else {
                          m.resultado = std::unexpected(p.error().mensaje());
                      }
                      velto::enviar_fin<ResultadoTrabajo>(e, std::move(m));
                  });
}

void AppSulko::pedir_dialogo(velto::PeticionDialogo peticion, UsoDialogo uso) {
    if (!dialogos) return;
    peticion.etiqueta = static_cast<int>(uso);
    dialogos->pedir(std::move(peticion));
}

void AppSulko::dialogo_abrir() {
    velto::PeticionDialogo p;
    p.titulo = "Abrir .vslk o archivo de datos";
    p.filtros = velto::filtros_de(tabro::DialogoDatos::SulkoAbrir);
    pedir_dialogo(std::move(p), UsoDialogo::Abrir);
}

void AppSulko::dialogo_importar() {
    velto::PeticionDialogo p;
    p.titulo = "Importar archivo como tabla SQL";
    p.filtros = velto::filtros_de(tabro::DialogoDatos::SulkoImportar);
    pedir_dialogo(std::move(p), UsoDialogo::Importar);
}

void AppSulko::dialogo_abrir_sql() {
    velto::PeticionDialogo p;
    p.titulo = "Abrir script .sql";
    p.filtros = {{"Script SQL", {"sql"}}};
    pedir_dialogo(std::move(p), UsoDialogo::AbrirSql);
}

void AppSulko::dialogo_guardar_sql() {
    velto::PeticionDialogo p;
    p.tipo = velto::TipoDialogo::Guardar;
    p.titulo = "Guardar script .sql";
    p.filtros = {{"Script SQL", {"sql"}}};
    p.nombre_propuesto = "consulta_velto.sql";
    pedir_dialogo(std::move(p), UsoDialogo::GuardarSql);
}

void AppSulko::dialogo_cargar_json() {
    velto::PeticionDialogo p;
    p.titulo = "Seleccionar archivo JSON o JSONL";
    p.filtros = velto::filtros_de(tabro::DialogoDatos::SulkoJson);
    pedir_dialogo(std::move(p), UsoDialogo::CargarJson);
}

void AppSulko::ejecutar_sql() {
    if (trabajo) {
        mensaje_estado = std::string(kTextoEspera);
        return;
    }
    // The map copy shares the tables' row blocks with the workspace: no cell is copied
    // until the script writes to a table.
    sulko::MapaTablas tablas = proyecto.tablas;
    std::string script = proyecto.script_sql;
    const std::uint64_t generacion = generacion_;
    mensaje_estado = "Ejecutando consulta SQL en segundo plano...";
    // A run can be stopped from the overlay: its body takes the stop token.
    trabajo.iniciar("Ejecutando consulta SQL", fmt::format("{} tabla(s) en contexto", tablas.size()),
                  [tablas = std::move(tablas), script = std::move(script), generacion](Emisor& e,
                                                                                      std::stop_token parada) mutable {
                      static constexpr const char* kProcesando = "Procesando sentencias SQL locales...";
                      velto::enviar_progreso(e, kProcesando, 0.45f);
                      sulko::LimitesSql limites;
                      limites.parada = std::move(parada);
                      // A long join moves the bar with the rows it makes, from where it stands to the end.
                      limites.progreso = [&e](double parte) {
                          velto::enviar_progreso(e, kProcesando, 0.45f + 0.5f * static_cast<float>(parte));
                      };
                      auto r = sulko::ejecutar_script_sql(tablas, script, limites);
                      velto::enviar_fin<ResultadoTrabajo>(e, MensajeSql{std::move(r), std::move(tablas), generacion});
                  });
}

void AppSulko::detener_trabajo() {
    if (!trabajo) return;
    trabajo.detener();
    mensaje_estado = std::string(sulko::kTextoSqlDetenido) + " El espacio SQL queda como estaba antes de la consulta.";
}

void AppSulko::guardar_proyecto(bool como) {
    if (como || !ruta_proyecto) {
        velto::PeticionDialogo p;
        p.tipo = velto::TipoDialogo::Guardar;
        p.titulo = "Guardar proyecto Velto Sulko (.vslk)";
        p.filtros = {{"Proyecto Velto Sulko", {"vslk"}}};
        p.nombre_propuesto = sulko::sanear_identificador(proyecto.nombre) + ".vslk";
        pedir_dialogo(std::move(p), UsoDialogo::GuardarProyecto);
        return;
    }
    guardar_proyecto_en(*ruta_proyecto);
}

void AppSulko::guardar_proyecto_en(const fs::path& ruta) {
    if (auto r = proyecto.guardar_archivo(ruta); !r) {
        mensaje_estado = "Error al guardar .vslk: " + r.error().mensaje();
        return;
    }
    ruta_proyecto = ruta;
    cambios_sin_guardar = false;
    mensaje_estado = "Proyecto guardado en '" + tabro::ruta_como_texto(ruta) + "'.";
    config.registrar_reciente(ruta, mensaje_estado);
}

void AppSulko::exportar_tabla(const TablaDatos& tabla, std::uint32_t formato) {
    if (trabajo) {
        mensaje_estado = std::string(kTextoEspera);
        return;
    }
    if (formato > 4) formato = 0;
    const FormatoExportacion& f = kFormatos[formato];
    velto::PeticionDialogo p;
    p.tipo = velto::TipoDialogo::Guardar;
    p.titulo = f.titulo_dialogo;
    p.filtros = {{f.filtro, {f.extension}}};
    p.nombre_propuesto = sulko::sanear_identificador(tabla.nombre_archivo) + "." + f.extension;
    tabla_para_exportar_ = tabla;
    formato_para_exportar_ = formato;
    pedir_dialogo(std::move(p), UsoDialogo::Exportar);
}

void AppSulko::exportar_tabla_en(const TablaDatos& tabla, std::uint32_t formato, const fs::path& ruta) {
    if (trabajo) {
        mensaje_estado = std::string(kTextoEspera);
        return;
    }
    if (formato > 4) formato = 0;
    const FormatoExportacion& f = kFormatos[formato];
    const std::string base = sulko::sanear_identificador(tabla.nombre_archivo);
    mensaje_estado = f.estado;
    const std::string mensaje = formato == 4 ? tabro::nombre_archivo_unicode(ruta).value_or("resultado.vtbr")
                                             : fmt::format("{} filas", tabla.filas.size());
    iniciar_trabajo(f.titulo_tarea, mensaje, [tabla, formato, ruta, base, progreso = std::string(f.progreso),
                                            etiqueta = std::string(f.etiqueta)](Emisor& e) {
        velto::enviar_progreso(e, progreso, 0.55f);
        std::expected<void, std::string> r;
        auto texto_error = [](const tabro::ErrorTabla& err) { return err.mensaje(); };
        switch (formato) {
            case 0:
                if (auto x = exportar_tabla_csv(tabla, ruta); !x) r = std::unexpected(texto_error(x.error()));
                break;
            case 1:
                if (auto bytes = tabro::guardar_tabla_xlsx(tabla); !bytes) {
                    r = std::unexpected(texto_error(bytes.error()));
                } else if (auto x = tabro::escribir_archivo_atomico(ruta, *bytes); !x) {
                    r = std::unexpected(texto_error(x.error()));
                }
                break;
            case 2:
                if (auto j = sulko::tabla_a_json(tabla); !j) {
                    r = std::unexpected(j.error());
                } else if (auto x = tabro::escribir_archivo_atomico(ruta, *j); !x) {
                    r = std::unexpected(texto_error(x.error()));
                }
                break;
            case 3:
                if (auto x = tabro::escribir_archivo_atomico(ruta, sulko::exportar_volcado_sql(base, tabla)); !x)
                    r = std::unexpected(texto_error(x.error()));
                break;
            default:
                if (auto x = proyecto_de_tabla(base, tabla).guardar(ruta); !x)
                    r = std::unexpected(texto_error(x.error()));
                break;
        }
        velto::enviar_fin<ResultadoTrabajo>(e, MensajeExportacion{ruta, etiqueta, std::move(r)});
    });
}

void AppSulko::enviar_tabla(const TablaDatos& tabla, std::string id_programa, std::string nombre_programa) {
    if (trabajo) {
        mensaje_estado = std::string(kTextoEspera);
        return;
    }
    tabro::ProyectoVtbr documento = proyecto_de_tabla("Velto Sulko — " + tabla.nombre_archivo, tabla);
    mensaje_estado = "Enviando tabla hacia " + nombre_programa + "...";
    iniciar_trabajo("Enviando datos a " + nombre_programa, fmt::format("{} filas", tabla.filas.size()),
                  [documento = std::move(documento), id = std::move(id_programa), nombre = nombre_programa,
                   carpeta = carpeta_programas ? carpeta_programas : velto::carpeta_programas_suite()](Emisor& e) {
                      auto enviado = velto::enviar_por_puente(
                          documento, carpeta, id,
                          {"Escribiendo sesión compartida .vtbr...", 0.5f, "Abriendo " + nombre + "...", 0.88f},
                          [&e](std::string texto, float fraccion) {
                              velto::enviar_progreso(e, std::move(texto), fraccion);
                          });
                      MensajeEnvio m{nombre, {}};
                      if (!enviado) {
                          m.resultado = std::unexpected(
                              velto::texto_fallo_puente(enviado.error(), "No se pudo escribir puente de sesión: "));
                      }
                      velto::enviar_fin<ResultadoTrabajo>(e, std::move(m));
                  });
}

bool AppSulko::atender_trabajo() {
    return trabajo.atender([this](ResultadoTrabajo final) { aplicar(std::move(final)); },
                           [this](std::string_view aviso) { mensaje_estado = aviso; });
}

void AppSulko::aplicar_resultado_trabajo(std::expected<sulko::ResultadoScriptSql, std::string> r) {
    // A failed run clears the previous result: its grid and messages would read as this
    // run's outcome.
    if (!r) {
        mensaje_estado = "Error SQL: " + r.error();
        resultado.reset();
        error_sql = std::move(r.error());
        return;
    }
    if (r->espacio_modificado) cambios_sin_guardar = true;
    mensaje_estado = r->mensajes.empty() ? fmt::format("SQL ejecutado en {:.2f} ms.", r->tiempo_ms) : r->mensajes.back();
    resultado = std::move(*r);
    error_sql.reset();
}

void AppSulko::aplicar(ResultadoTrabajo mensaje) {
    if (auto* sql = std::get_if<MensajeSql>(&mensaje)) {
        // A run over a workspace that has since been replaced leaves the new one alone.
        if (sql->generacion != generacion_ && sql->resultado) {
            // A run over a workspace that has since been replaced leaves the new one alone.
            sql->resultado->espacio_modificado = false;
        } else if (sql->resultado && sql->resultado->espacio_modificado) {
            proyecto.tablas = std::move(sql->tablas);
        }
        aplicar_resultado_trabajo(std::move(sql->resultado));
    } else if (auto* abierto = std::get_if<MensajeProyectoAbierto>(&mensaje)) {
        auto* m = abierto;
        if (!m->resultado) {
            mensaje_estado = "Error al abrir .vslk: " + m->resultado.error();
            return;
        }
        ++generacion_;
        proyecto = std::move(*m->resultado);
        ruta_proyecto = m->ruta;
        mostrar_bienvenida = false;
        cambios_sin_guardar = false;
        if (auto rutas = sulko::detectar_rutas_json(proyecto.borrador_json)) {
            rutas_json = std::move(*rutas);
        } else {
            rutas_json.clear();
        }
        ruta_json = rutas_json.empty() ? std::string() : rutas_json.front();
        actualizar_vista_previa_json();
        mensaje_estado = "Proyecto .vslk cargado: " + tabro::ruta_como_texto(m->ruta);
        config.registrar_reciente(m->ruta, mensaje_estado);
        ejecutar_sql();
    } else if (auto* importacion = std::get_if<MensajeImportacion>(&mensaje)) {
        auto* m = importacion;
        if (m->texto_json) {
            proyecto.borrador_json = std::move(*m->texto_json);
            nombre_tabla_json = sulko::sanear_identificador(tabro::raiz_nombre_unicode(m->ruta).value_or("datos_json"));
            refrescar_rutas_json();
            actualizar_vista_previa_json();
            pestana = 1;
        }
        if (!m->tabla) {
            mensaje_estado = "No se pudo importar '" + tabro::ruta_como_texto(m->ruta) + "': " + m->tabla.error();
            return;
        }
        const std::string base = sulko::sanear_identificador(m->tabla->nombre_archivo);
        std::string clave = base;
        if (proyecto.tablas.contains(clave)) {
            clave = base + "_nuevo";
            for (int n = 2; n <= 999; ++n) {
                std::string candidato = fmt::format("{}_{}", base, n);
                if (!proyecto.tablas.contains(candidato)) {
                    clave = std::move(candidato);
                    break;
                }
            }
        }
        const std::size_t filas = m->tabla->filas.size();
        proyecto.tablas.insert_or_assign(clave, std::move(*m->tabla));
        mostrar_bienvenida = false;
        cambios_sin_guardar = true;
        proyecto.script_sql = "SELECT * FROM " + clave + ";";
        mensaje_estado = fmt::format("Importada tabla '{}' ({} filas) desde '{}'.", clave, filas,
                             tabro::ruta_como_texto(m->ruta));
        config.registrar_reciente(m->ruta, mensaje_estado);
        ejecutar_sql();
    } else if (auto* envio = std::get_if<MensajeEnvio>(&mensaje)) {
        auto* m = envio;
        mensaje_estado = m->resultado ? "Tabla enviada correctamente a " + m->nombre + "." : m->resultado.error();
    } else if (auto* exportacion = std::get_if<MensajeExportacion>(&mensaje)) {
        auto* m = exportacion;
        mensaje_estado = m->resultado ? m->etiqueta + " guardado en '" + tabro::ruta_como_texto(m->ruta) + "'."
                              : "Error al exportar " + m->etiqueta + ": " + m->resultado.error();
    }
}

void AppSulko::atender_dialogos() {
    if (!dialogos) return;
    auto r = dialogos->tomar_resultado();
    if (!r || !r->ruta) {
        if (r && r->etiqueta == static_cast<int>(UsoDialogo::Exportar)) tabla_para_exportar_.reset();
        return;
    }
    const fs::path& ruta = *r->ruta;
    switch (static_cast<UsoDialogo>(r->etiqueta)) {
        case UsoDialogo::Abrir:
        case UsoDialogo::Importar:
        case UsoDialogo::AbrirSql:
        case UsoDialogo::CargarJson: abrir_ruta(ruta); break;
        case UsoDialogo::GuardarSql: guardar_script_en(ruta); break;
        case UsoDialogo::GuardarProyecto: guardar_proyecto_en(ruta); break;
        case UsoDialogo::Exportar:
            if (tabla_para_exportar_) {
                exportar_tabla_en(*tabla_para_exportar_, formato_para_exportar_, ruta);
                tabla_para_exportar_.reset();
            }
            break;
    }
}

}  // namespace sulko_ui
