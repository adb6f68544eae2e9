// A form made from a table that was not captured with one (CSV, workbook, sheet project):
// the fields follow the columns, their kinds guessed from the headers and the values.
#include <string>
#include <utility>
#include <vector>

#include "tabro_core/texto.hpp"
#include "velto_planca_core/modelo.hpp"

namespace planca {

namespace {

using tabro::TipoColumna;
using tabro::ValorCelda;

// Numbers or booleans throughout a column whose type says nothing and whose header suggests
// plain text; blank texts and empty cells do not count.
TipoCampo tipo_por_valores(const tabro::TablaDatos& tabla, std::size_t columna) {
    std::size_t contadas = 0;
    std::size_t numeros = 0;
    std::size_t booleanos = 0;
    for (std::size_t r = 0; r < tabla.filas.size(); ++r) {
        const tabro::VistaFila fila = tabla.filas[r];
        if (columna >= fila.size()) continue;
        const ValorCelda& c = fila[columna];
        if (c.es_vacia()) continue;
        if (c.es_texto() && tabro::recortar(c.como_texto()).empty()) continue;
        ++contadas;
        if (c.es_numero()) ++numeros;
        if (c.es_booleano()) ++booleanos;
    }
    if (contadas > 0 && numeros == contadas) return TipoCampo::Numero;
    if (contadas > 0 && booleanos == contadas) return TipoCampo::Casilla;
    return TipoCampo::TextoCorto;
}

// The distinct trimmed texts of a column in the order first seen, stopping past ten.
std::vector<std::string> valores_distintos(const tabro::TablaDatos& tabla, std::size_t columna) {
    std::vector<std::string> valores;
    for (std::size_t r = 0; r < tabla.filas.size() && valores.size() <= 10; ++r) {
        const tabro::VistaFila fila = tabla.filas[r];
        if (columna >= fila.size()) continue;
        std::string texto(tabro::recortar(fila[columna].a_texto()));
        if (texto.empty()) continue;
        bool visto = false;
        for (const std::string& v : valores) visto = visto || v == texto;
        if (!visto) valores.push_back(std::move(texto));
    }
    return valores;
}

// Every character but ASCII letters and digits becomes '_' (a multi-byte character one '_');
// an id of underscores only is replaced by the column's number.
std::string id_de_encabezado(std::string_view encabezado, std::size_t columna) {
    std::string id;
    std::size_t pos = 0;
    while (pos < encabezado.size()) {
        const char c = encabezado[pos];
        if (tabro::es_alfanumerico_ascii(c)) {
            id += tabro::minuscula_ascii(c);
            ++pos;
            continue;
        }
        id += '_';
        const std::size_t largo = tabro::largo_utf8_valido(encabezado, pos);
        pos += largo == 0 ? 1 : largo;
    }
    if (id.find_first_not_of('_') == std::string::npos) return "campo_" + std::to_string(columna);
    return id;
}

}  // namespace

ProyectoVplc ProyectoVplc::desde_tabla_externa(std::string nombre, tabro::TablaDatos tabla) {
    tabla.normalizar();
    PlantillaFormulario plantilla;
    plantilla.nombre = std::move(nombre);
    plantilla.descripcion = "Formulario generado automáticamente desde una tabla existente.";
    plantilla.categoria = "Importado";
    for (std::size_t i = 0; i < tabla.encabezados.size(); ++i) {
        const std::string& encabezado = tabla.encabezados[i];
        const TipoColumna tipo = tabla.tipo_columna(i);
        CampoFormulario campo = CampoFormulario::por_defecto();
        campo.tipo = sugerir_tipo_campo_por_nombre(tipo, encabezado);
        campo.opciones.clear();
        if (tipo == TipoColumna::Automatico && campo.tipo == TipoCampo::TextoCorto && !tabla.filas.empty()) {
            campo.tipo = tipo_por_valores(tabla, i);
        }
        if (campo.tipo == TipoCampo::TextoCorto && tabla.filas.size() >= 3) {
            std::vector<std::string> valores = valores_distintos(tabla, i);
            if (valores.size() >= 2 && valores.size() <= 8) {
                campo.tipo = TipoCampo::ListaOpciones;
                campo.opciones = std::move(valores);
            }
        }
        campo.id = id_de_encabezado(encabezado, i);
        campo.etiqueta = encabezado;
        campo.columna_destino = encabezado;
        campo.obligatorio = i == 0;
        campo.permitir_duplicado = i != 0;
        campo.ancho_completo = campo.tipo == TipoCampo::TextoLargo;
        plantilla.campos.push_back(std::move(campo));
    }
    plantilla.auto_organizar();
    ProyectoVplc d;
    d.plantilla = std::move(plantilla);
    d.registros = std::move(tabla);
    return d;
}

}  // namespace planca
