// Writing captured data into the records table: one record saved from the capture view, and
// the rows of a CSV file of responses imported as records.
#include "velto_planca_core/modelo.hpp"

#include "tabro_core/carga_archivo.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include "comun.hpp"
#include "validacion.hpp"

namespace planca {

using tabro::TablaDatos;
using tabro::ValorCelda;

namespace {

// Appends a column for every capturing field whose column is missing; existing rows get an
// empty cell for it.
void agregar_columnas_faltantes(const PlantillaFormulario& plantilla, TablaDatos& tabla) {
    for (const CampoFormulario& c : plantilla.campos) {
        if (!agrega_columna(c.tipo)) continue;
        const std::string_view nombre = tabro::recortar(c.columna_destino);
        if (nombre.empty() || columna_de_campo(c, tabla.encabezados)) continue;
        tabla.filas.insertar_columna(tabla.encabezados.size());
        tabla.encabezados.emplace_back(nombre);
        tabla.tipos_columnas.resize(tabla.encabezados.size() - 1, tabro::TipoColumna::Automatico);
        tabla.tipos_columnas.push_back(tipo_columna(c.tipo));
    }
}

// Each field's cell put at its column of the row (as wide as the headers).
void poner_celdas(const PlantillaFormulario& plantilla, const Registro& registro,
                  const std::vector<std::optional<std::size_t>>& columnas, tabro::Fila& fila) {
    for (std::size_t i = 0; i < plantilla.campos.size(); ++i)
        if (columnas[i]) fila[*columnas[i]] = plantilla.campos[i].celda_desde_texto(detalle::texto_en(registro, i));
}

}  // namespace

std::expected<std::size_t, ResultadoValidacion> ProyectoVplc::guardar_registro(const Registro& registro,
                                                                               TablaDatos& tabla, bool editando,
                                                                               std::size_t fila_editada) const {
    Registro copia = registro;
    calcular_formulas(copia);
    ResultadoValidacion v = detalle::validar(*this, copia, tabla, editando ? std::optional(fila_editada) : std::nullopt, nullptr);
    if (!v.valido) return std::unexpected(std::move(v));
    // Hidden fields are judged on the record as typed, before its calculations.
    for (std::size_t i = 0; i < plantilla.campos.size() && i < copia.size(); ++i)
        if (!campo_visible(i, registro)) copia[i].clear();

    agregar_columnas_faltantes(plantilla, tabla);
    const std::size_t ancho = tabla.encabezados.size();
    const bool reemplaza = editando && fila_editada < tabla.filas.size();
    tabro::Fila fila = reemplaza ? tabla.filas[fila_editada].a_fila() : tabro::Fila(ancho);
    fila.resize(ancho);
    poner_celdas(plantilla, copia, detalle::columnas_de_campos(plantilla, tabla.encabezados), fila);
    if (!reemplaza) {
        tabla.filas.push_back(std::move(fila));
        return tabla.filas.size() - 1;
    }
    tabla.filas.ajustar_ancho(fila_editada, ancho);
    std::move(fila.begin(), fila.end(), tabla.filas.mut(fila_editada).begin());
    return fila_editada;
}

std::expected<ResumenImportacionCsv, std::string> ProyectoVplc::importar_respuestas_csv(const std::filesystem::path& ruta) {
    auto csv = tabla_desde_csv(ruta, tabro::SeparadorPorDefecto::Automatico);
    if (!csv) return std::unexpected("No se pudo cargar CSV '" + tabro::ruta_como_texto(ruta) + "': " + csv.error().mensaje());
    sincronizar_columnas();

    // Each capturing field reads the first CSV column named as its column, else as its
    // label, else as its id.
    std::vector<std::optional<std::size_t>> origen(plantilla.campos.size());
    ResumenImportacionCsv resumen;
    for (std::size_t i = 0; i < plantilla.campos.size(); ++i) {
        const CampoFormulario& c = plantilla.campos[i];
        if (!agrega_columna(c.tipo)) continue;
        for (const std::string& nombre : {c.columna_destino, c.etiqueta, c.id}) {
            const std::string_view n = tabro::recortar(nombre);
            if (n.empty()) continue;
            for (std::size_t j = 0; j < csv->encabezados.size() && !origen[i]; ++j)
                if (tabro::iguales_sin_mayusculas_ascii(csv->encabezados[j], n)) origen[i] = j;
            if (origen[i]) break;
        }
        if (origen[i]) ++resumen.columnas_coincidentes;
    }
    if (resumen.columnas_coincidentes == 0)
        return std::unexpected("Ninguna columna del CSV coincide con las columnas o etiquetas del formulario.");

    // Rows appended by this import count for the duplicate check of the next ones: the
    // index grows with the table.
    const std::vector<std::optional<std::size_t>> columnas = detalle::columnas_de_campos(plantilla, registros.encabezados);
    detalle::IndiceDuplicados indice(registros, detalle::columnas_sin_duplicados(plantilla, registros));
    const Registro por_defecto = registro_por_defecto();
    const std::size_t ancho = registros.encabezados.size();
    for (const tabro::VistaFila& datos : csv->filas) {
        Registro registro = por_defecto;
        for (std::size_t i = 0; i < plantilla.campos.size(); ++i) {
            if (!origen[i]) continue;
            const CampoFormulario& c = plantilla.campos[i];
            const std::string texto = *origen[i] < datos.size() ? datos[*origen[i]].a_texto() : std::string();
            const std::string_view t = tabro::recortar(texto);
            if (c.tipo == TipoCampo::Casilla) {
                registro[i] = detalle::es_texto_verdadero(t) ? "true" : "false";
            } else {
                registro[i] = c.forzar_mayusculas ? tabro::a_mayusculas(t) : std::string(t);
            }
        }
        calcular_formulas(registro);
        if (!detalle::validar(*this, registro, registros, std::nullopt, &indice).valido) ++resumen.filas_con_errores;
        tabro::Fila fila(ancho);
        poner_celdas(plantilla, registro, columnas, fila);
        indice.agregar_fila(fila, registros.filas.size());
        registros.filas.push_back(std::move(fila));
        ++resumen.filas_importadas;
    }
    return resumen;
}

std::expected<TablaDatos, tabro::ErrorTabla> tabla_desde_csv(const std::filesystem::path& ruta,
                                                             tabro::SeparadorPorDefecto separador) {
    // Whatever the file's extension, it is read as delimited text.
    tabro::OpcionesCarga opciones;
    opciones.tipos = {.libro = false, .proyecto = false, .json = false};
    opciones.resto = tabro::OpcionesCarga::Resto::Delimitado;
    opciones.separador = separador;
    opciones.nombre = tabro::OpcionesCarga::Nombre::Raiz;
    return tabro::cargar_tabla_archivo(ruta, opciones);
}

}  // namespace planca
