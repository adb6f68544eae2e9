// Record rules: the lenient number reader, the date check, the validation of a record with
// its messages, and the audit of every stored row.
#include "velto_planca_core/validador.hpp"

#include "velto_planca_core/mascaras.hpp"
#include "velto_planca_core/modelo.hpp"

#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"

#include "comun.hpp"
#include "validacion.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace planca {

namespace {

// Every occurrence of `quitar`, in one pass from the left.
void quitar_todas(std::string& texto, std::string_view quitar) {
    std::string r;
    r.reserve(texto.size());
    std::size_t i = 0;
    for (std::size_t p; (p = texto.find(quitar, i)) != std::string::npos; i = p + quitar.size()) r.append(texto, i, p - i);
    r.append(texto, i);
    texto = std::move(r);
}

// A piece of a date: ASCII digits only, so a sign or a blank never passes as part of it.
std::optional<unsigned> natural_de_digitos(std::string_view s) {
    unsigned n = 0;
    for (const char c : s) {
        if (!tabro::es_digito_ascii(c)) return std::nullopt;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    return n;
}

}  // namespace

std::optional<double> parsear_numero_flexible(std::string_view texto) {
    std::string limpio;
    for (const char c : tabro::recortar(texto))
        if (c != ' ' && c != '$' && c != ',') limpio += c;
    quitar_todas(limpio, "MXN");
    quitar_todas(limpio, "USD");
    const std::string_view resto = tabro::recortar(limpio);
    if (resto.empty()) return std::nullopt;
    const auto x = tabro::leer_numero_decimal(resto);
    if (!x || !std::isfinite(*x)) return std::nullopt;
    return x;
}

bool es_fecha_valida(std::string_view texto) {
    const std::string_view t = tabro::recortar(texto);
    const std::size_t g1 = t.find('-');
    if (g1 == std::string_view::npos) return false;
    const std::size_t g2 = t.find('-', g1 + 1);
    if (g2 == std::string_view::npos || t.find('-', g2 + 1) != std::string_view::npos) return false;
    const std::string_view a = t.substr(0, g1), m = t.substr(g1 + 1, g2 - g1 - 1), d = t.substr(g2 + 1);
    if (a.size() != 4 || m.size() != 2 || d.size() != 2) return false;
    const auto anio = natural_de_digitos(a), mes = natural_de_digitos(m), dia = natural_de_digitos(d);
    if (!anio || !mes || !dia) return false;
    if (*anio < 1900 || *anio > 2100 || *mes < 1 || *mes > 12 || *dia < 1) return false;
    static constexpr unsigned kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bisiesto = (*anio % 4 == 0 && *anio % 100 != 0) || *anio % 400 == 0;
    const unsigned maximo = *mes == 2 && bisiesto ? 29 : kDias[*mes - 1];
    return *dia <= maximo;
}

}  // namespace planca

// ---- record validation -------------------------------------------------------------------

namespace planca {

namespace {

using tabro::ValorCelda;

// The example address of the e-mail rule's message.
constexpr std::string_view kCorreoEjemplo = "usuario@empresa.com";

// A cell's plain text, trimmed, in `espacio` when it has to be made.
std::string_view texto_recortado(const ValorCelda& celda, std::string& espacio) {
    if (celda.es_texto()) return tabro::recortar(celda.como_texto());
    espacio = celda.a_texto();
    return tabro::recortar(espacio);
}

std::string clave(std::string_view recortado) { return tabro::a_minusculas_ascii(recortado); }

// The first row in order, other than the excluded one, whose trimmed text equals the value.
std::optional<std::size_t> buscar_duplicado(const tabro::TablaDatos& tabla, std::size_t columna, std::string_view valor,
                                            std::optional<std::size_t> excluida) {
    std::string espacio;
    std::size_t i = 0;
    for (const tabro::VistaFila& fila : tabla.filas) {
        if (i != excluida && columna < fila.size() &&
            tabro::iguales_sin_mayusculas_ascii(texto_recortado(fila[columna], espacio), valor))
            return i;
        ++i;
    }
    return std::nullopt;
}

// Pieces of `texto` split at ';', trimmed, empty ones dropped.
std::vector<std::string_view> marcados(std::string_view texto) {
    std::vector<std::string_view> r;
    for (std::size_t inicio = 0;;) {
        const std::size_t fin = texto.find(';', inicio);
        const std::string_view pieza =
            tabro::recortar(texto.substr(inicio, fin == std::string_view::npos ? fin : fin - inicio));
        if (!pieza.empty()) r.push_back(pieza);
        if (fin == std::string_view::npos) return r;
        inicio = fin + 1;
    }
}

bool es_opcion(const std::vector<std::string>& opciones, std::string_view valor) {
    return std::any_of(opciones.begin(), opciones.end(),
                       [valor](const std::string& o) { return tabro::recortar(o) == valor; });
}

// The rule of the field's kind; nothing when the value passes it.
std::optional<std::string> regla_del_tipo(const CampoFormulario& c, std::string_view valor) {
    switch (c.tipo) {
        case TipoCampo::Numero:
        case TipoCampo::Moneda: {
            const auto x = parsear_numero_flexible(valor);
            if (!x) return "Ingresa un valor numérico válido (ej. 1250.50).";
            if (c.min_valor && *x < *c.min_valor)
                return "El valor mínimo permitido es " + tabro::numero_texto_plano(*c.min_valor) + ".";
            if (c.max_valor && *x > *c.max_valor)
                return "El valor máximo permitido es " + tabro::numero_texto_plano(*c.max_valor) + ".";
            return std::nullopt;
        }
        case TipoCampo::Fecha:
            if (!es_fecha_valida(valor)) return "Usa formato YYYY-MM-DD válido (ej. 2026-11-21).";
            return std::nullopt;
        case TipoCampo::ListaOpciones:
            if (!c.opciones.empty() && !es_opcion(c.opciones, valor)) return "Selecciona una opción válida del catálogo.";
            return std::nullopt;
        case TipoCampo::Escala: {
            const unsigned tope = std::clamp<unsigned>(c.escala_max, 2, 10);
            const auto x = parsear_numero_flexible(valor);
            if (!x) return "Selecciona una calificación del 1 al " + std::to_string(tope) + ".";
            if (std::abs(*x - std::trunc(*x)) > 0.000001 || *x < 1 || *x > tope)
                return "La calificación debe estar entre 1 y " + std::to_string(tope) + ".";
            return std::nullopt;
        }
        case TipoCampo::Correo:
            if (!es_correo_valido(valor))
                return "Ingresa un correo electrónico válido (ej. " + std::string(kCorreoEjemplo) + ").";
            return std::nullopt;
        case TipoCampo::Telefono: {
            if (!tabro::recortar(c.mascara).empty()) return std::nullopt;
            if (std::count_if(valor.begin(), valor.end(), tabro::es_digito_ascii) < 7)
                return "Ingresa un teléfono válido (al menos 7 dígitos).";
            return std::nullopt;
        }
        case TipoCampo::SeleccionMultiple: {
            const auto items = marcados(valor);
            if (c.obligatorio && items.empty()) return "Selecciona al menos una opción.";
            if (!c.opciones.empty() && !items.empty() &&
                !std::all_of(items.begin(), items.end(), [&c](std::string_view i) { return es_opcion(c.opciones, i); }))
                return "Una o más opciones marcadas no pertenecen al catálogo.";
            return std::nullopt;
        }
        default: return std::nullopt;
    }
}

// The one error of a field, or nothing; `columna` is the field's column when it has one.
std::optional<std::string> error_de(const CampoFormulario& c, std::string_view valor, const tabro::TablaDatos& tabla,
                                    std::optional<std::size_t> excluida, const detalle::IndiceDuplicados* indice) {
    if (c.tipo == TipoCampo::Casilla) {
        if (c.obligatorio && !detalle::es_texto_verdadero(valor)) return "Esta casilla es obligatoria y debe quedar marcada.";
        return std::nullopt;
    }
    if (valor.empty()) {
        if (c.obligatorio) return "Campo obligatorio: captura un valor.";
        return std::nullopt;
    }
    if (c.min_longitud || c.max_longitud) {
        const std::size_t largo = tabro::contar_caracteres(valor);
        if (c.min_longitud && largo < *c.min_longitud)
            return "Debe tener al menos " + std::to_string(*c.min_longitud) + " caracteres.";
        if (c.max_longitud && largo > *c.max_longitud)
            return "No puede exceder " + std::to_string(*c.max_longitud) + " caracteres.";
    }
    if (c.patron_prefijo) {
        const std::string_view prefijo = tabro::recortar(*c.patron_prefijo);
        if (!prefijo.empty() && !valor.starts_with(prefijo))
            return "Debe iniciar con el prefijo '" + std::string(prefijo) + "'.";
    }
    if (!tabro::recortar(c.mascara).empty()) {
        if (auto m = validar_mascara(valor, c.mascara)) return m;
    }
    if (auto e = regla_del_tipo(c, valor)) return e;
    if (c.permitir_duplicado || tabla.encabezados.empty()) return std::nullopt;
    const auto columna = columna_de_campo(c, tabla.encabezados);
    if (!columna) return std::nullopt;
    const auto fila = indice && indice->tiene(*columna) ? indice->buscar(*columna, valor, excluida)
                                                        : buscar_duplicado(tabla, *columna, valor, excluida);
    if (!fila) return std::nullopt;
    return "Valor duplicado: '" + std::string(valor) + "' ya existe en la fila #" + std::to_string(*fila + 1) + ".";
}

}  // namespace

namespace detalle {

IndiceDuplicados::IndiceDuplicados(const tabro::TablaDatos& tabla, std::vector<std::size_t> columnas) {
    std::sort(columnas.begin(), columnas.end());
    columnas.erase(std::unique(columnas.begin(), columnas.end()), columnas.end());
    for (const std::size_t c : columnas) {
        columnas_.push_back({c, {}});
        columnas_.back().filas.reserve(tabla.filas.size());
    }
    std::size_t i = 0;
    for (const tabro::VistaFila& fila : tabla.filas) agregar_fila(fila, i++);
}

bool IndiceDuplicados::tiene(std::size_t columna) const {
    return std::any_of(columnas_.begin(), columnas_.end(), [columna](const Columna& c) { return c.columna == columna; });
}

std::optional<std::size_t> IndiceDuplicados::buscar(std::size_t columna, std::string_view valor_recortado,
                                                    std::optional<std::size_t> excluida) const {
    for (const Columna& c : columnas_) {
        if (c.columna != columna) continue;
        const auto p = c.filas.find(clave(valor_recortado));
        if (p == c.filas.end()) return std::nullopt;
        if (p->second.primera != excluida) return p->second.primera;
        return p->second.segunda;
    }
    return std::nullopt;
}

void IndiceDuplicados::agregar_fila(tabro::VistaFila fila, std::size_t indice) {
    std::string espacio;
    for (Columna& c : columnas_) {
        if (c.columna >= fila.size()) continue;
        const auto [p, nueva] = c.filas.try_emplace(clave(texto_recortado(fila[c.columna], espacio)), Primeras{indice, {}});
        if (!nueva && !p->second.segunda) p->second.segunda = indice;
    }
}

std::vector<std::size_t> columnas_sin_duplicados(const PlantillaFormulario& plantilla, const tabro::TablaDatos& tabla) {
    std::vector<std::size_t> r;
    for (const CampoFormulario& c : plantilla.campos) {
        if (c.permitir_duplicado || !agrega_columna(c.tipo) || c.tipo == TipoCampo::Casilla) continue;
        if (const auto columna = columna_de_campo(c, tabla.encabezados)) r.push_back(*columna);
    }
    return r;
}

ResultadoValidacion validar(const ProyectoVplc& documento, const Registro& registro, const tabro::TablaDatos& tabla,
                            std::optional<std::size_t> excluida, const IndiceDuplicados* indice) {
    ResultadoValidacion r;
    const std::vector<CampoFormulario>& campos = documento.plantilla.campos;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        const CampoFormulario& c = campos[i];
        if (!agrega_columna(c.tipo) || !documento.campo_visible(i, registro)) continue;
        const std::string_view valor = tabro::recortar(texto_en(registro, i));
        if (auto mensaje = error_de(c, valor, tabla, excluida, indice)) r.errores.push_back({c.etiqueta, std::move(*mensaje), i});
    }
    r.valido = r.errores.empty();
    return r;
}

}  // namespace detalle

std::optional<std::string_view> ResultadoValidacion::error_de_campo(std::size_t indice) const {
    for (const ErrorCampo& e : errores)
        if (e.indice_campo == indice) return e.mensaje;
    return std::nullopt;
}

ResultadoValidacion ProyectoVplc::validar_registro(const Registro& registro, const tabro::TablaDatos& tabla, bool excluir,
                                                   std::size_t fila_excluida) const {
    return detalle::validar(*this, registro, tabla, excluir ? std::optional(fila_excluida) : std::nullopt, nullptr);
}

ResultadoAuditoria ProyectoVplc::auditar_registros(const tabro::TablaDatos& tabla) const {
    const detalle::IndiceDuplicados indice(tabla, detalle::columnas_sin_duplicados(plantilla, tabla));
    ResultadoAuditoria r;
    for (std::size_t i = 0; i < tabla.filas.size(); ++i) {
        ResultadoValidacion v = detalle::validar(*this, registro_desde_fila(tabla, i), tabla, i, &indice);
        if (!v.valido) r.emplace_back(i, std::move(v));
    }
    return r;
}

}  // namespace planca
