// Record rules: the lenient number reader, the date check, the validation of a record with
// its messages, and the audit of every stored row.
#include "velto_planca_core/validador.hpp"

#include "velto_planca_core/mascaras.hpp"
#include "velto_planca_core/modelo.hpp"

#include "tabro_core/numeros.hpp"
#include "tabro_core/paralelo.hpp"
#include "tabro_core/texto.hpp"

#include "comun.hpp"
#include "validacion.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <string>

namespace planca {

namespace {

// Every occurrence of `quitar`, in one pass from the left.
void quitar_todas(std::string& texto, std::string_view quitar) {
    // Text formed by joining the pieces around a removed match is not looked at again: taking
    // "MXN" out of "MMXNXN" leaves "MXN". `quitar` must not be empty, since the search position
    // would then stop advancing.
    std::string r;
    r.reserve(texto.size());
    std::size_t i = 0;
    for (std::size_t p; (p = texto.find(quitar, i)) != std::string::npos; i = p + quitar.size()) r.append(texto, i, p - i);
    r.append(texto, i);
    texto = std::move(r);
}

// A piece of a date: ASCII digits only, so a sign or a blank never passes as part of it.
std::optional<unsigned> natural_de_digitos(std::string_view s) {
    // An empty piece gives 0 and nothing here guards against overflow; es_fecha_valida rules out
    // both by fixing the length of each piece at 2 or 4 before it calls.
    unsigned n = 0;
    for (const char c : s) {
        if (!tabro::es_digito_ascii(c)) return std::nullopt;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    return n;
}

}  // namespace

// "$1,250.50 MXN" loses its blanks, '$' and ',' first, becoming "1250.50MXN", then the currency
// code, and is read as 1250.5. A comma is dropped wherever it stands, so it does not act as a
// decimal sign: "12,5" reads as 125.
std::optional<double> parsear_numero_flexible(std::string_view texto) {
    std::string limpio;
    for (const char c : tabro::recortar(texto))
        if (c != ' ' && c != '$' && c != ',') limpio += c;
    quitar_todas(limpio, "MXN");
    quitar_todas(limpio, "USD");
    // Removing a currency code can leave at the edge a blank other than ' ', which the loop above
    // keeps, hence the second trim. A text of only symbols or codes, such as "$", ends here as no
    // number.
    const std::string_view resto = tabro::recortar(limpio);
    if (resto.empty()) return std::nullopt;
    const auto x = tabro::leer_numero_decimal(resto);
    // NaN has to be refused here: it compares false with both limits in regla_del_tipo and would
    // pass as being in range.
    if (!x || !std::isfinite(*x)) return std::nullopt;
    return x;
}

// Accepts exactly YYYY-MM-DD between 1900 and 2100, after trimming. Exactly two hyphens are
// required, so a leading minus sign makes a third one and fails.
bool es_fecha_valida(std::string_view texto) {
    const std::string_view t = tabro::recortar(texto);
    const std::size_t g1 = t.find('-');
    if (g1 == std::string_view::npos) return false;
    const std::size_t g2 = t.find('-', g1 + 1);
    if (g2 == std::string_view::npos || t.find('-', g2 + 1) != std::string_view::npos) return false;
    const std::string_view a = t.substr(0, g1), m = t.substr(g1 + 1, g2 - g1 - 1), d = t.substr(g2 + 1);
    // Fixed widths refuse "2026-1-5" and also keep the digit reader far from overflow.
    if (a.size() != 4 || m.size() != 2 || d.size() != 2) return false;
    const auto anio = natural_de_digitos(a), mes = natural_de_digitos(m), dia = natural_de_digitos(d);
    if (!anio || !mes || !dia) return false;
    // The month must be known to lie in 1 to 12 before it indexes kDias below.
    if (*anio < 1900 || *anio > 2100 || *mes < 1 || *mes > 12 || *dia < 1) return false;
    static constexpr unsigned kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2000 is a leap year because 400 divides it, while 1900 is not, so 1900-02-29
    // fails.
    const bool bisiesto = (*anio % 4 == 0 && *anio % 100 != 0) || *anio % 400 == 0;
    const unsigned maximo = *mes == 2 && bisiesto ? 29 : kDias[*mes - 1];
    return *dia <= maximo;
}

}  // namespace planca

// ---- record validation -------------------------------------------------------------------

namespace planca {

namespace {

using tabro::ValorCelda;

// Rows of the audit a thread takes at least.
constexpr std::size_t kFilasPorPieza = 8192;

// The example address of the e-mail rule's message.
constexpr std::string_view kCorreoEjemplo = "usuario@empresa.com";

// A cell's plain text, trimmed, in `espacio` when it has to be made.
std::string_view texto_recortado(const ValorCelda& celda, std::string& espacio) {
    // The view points into the cell itself for a text cell, otherwise into `espacio`. In the
    // second case it lasts only until `espacio` is next written, so a caller holding several views
    // needs a buffer for each.
    if (celda.es_texto()) return tabro::recortar(celda.como_texto());
    espacio = celda.a_texto();
    return tabro::recortar(espacio);
}

// The first row in order, other than the excluded one, whose trimmed text equals the value.
std::optional<std::size_t> buscar_duplicado(const tabro::TablaDatos& tabla, std::size_t columna, std::string_view valor,
                                            std::optional<std::size_t> excluida) {
    std::string espacio;
    std::size_t i = 0;
    for (const tabro::VistaFila& fila : tabla.filas) {
        // With no excluded row the optional is empty and differs from every index, so no row is
        // skipped. The comparison ignores ASCII case, which the index has to match to give the
        // same answer.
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
        // "a; ;b" gives "a" and "b", and a text of separators only gives an empty list. The pieces
        // are views into `texto`, which must outlive them.
        const std::size_t fin = texto.find(';', inicio);
        const std::string_view pieza =
            tabro::recortar(texto.substr(inicio, fin == std::string_view::npos ? fin : fin - inicio));
        if (!pieza.empty()) r.push_back(pieza);
        if (fin == std::string_view::npos) return r;
        // After a trailing ';' this equals the text's length, which substr still accepts, giving
        // one last empty piece that is dropped.
        inicio = fin + 1;
    }
}

// Only the option is trimmed here, so `valor` must arrive trimmed. Case counts, unlike in the
// duplicate check: "rojo" does not match the option "Rojo".
bool es_opcion(const std::vector<std::string>& opciones, std::string_view valor) {
    return std::any_of(opciones.begin(), opciones.end(),
                       [valor](const std::string& o) { return tabro::recortar(o) == valor; });
}

// The rule of the field's kind; nothing when the value passes it.
std::optional<std::string> regla_del_tipo(const CampoFormulario& c, std::string_view valor) {
    // error_de calls this only with a non-empty trimmed value. An empty catalogue accepts any
    // value, and both numeric limits are inclusive.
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
            // The top of the scale is forced into 2 to 10, so a stored 0 acts as 2 and a stored 50
            // as 10.
            const unsigned tope = std::clamp<unsigned>(c.escala_max, 2, 10);
            const auto x = parsear_numero_flexible(valor);
            if (!x) return "Selecciona una calificación del 1 al " + std::to_string(tope) + ".";
            // The tolerance works only just above a whole number: 3.0000001 passes, but 3.9999999
            // truncates to 3 and fails.
            if (std::abs(*x - std::trunc(*x)) > 0.000001 || *x < 1 || *x > tope)
                return "La calificación debe estar entre 1 y " + std::to_string(tope) + ".";
            return std::nullopt;
        }
        case TipoCampo::Correo:
            if (!es_correo_valido(valor))
                return "Ingresa un correo electrónico válido (ej. " + std::string(kCorreoEjemplo) + ").";
            return std::nullopt;
        case TipoCampo::Telefono: {
            // A field with a mask has already had its value checked against it in error_de, so the
            // digit count applies only to fields without one.
            if (!tabro::recortar(c.mascara).empty()) return std::nullopt;
            if (std::count_if(valor.begin(), valor.end(), tabro::es_digito_ascii) < 7)
                return "Ingresa un teléfono válido (al menos 7 dígitos).";
            return std::nullopt;
        }
        case TipoCampo::SeleccionMultiple: {
            const auto items = marcados(valor);
            // A value such as ";" is not empty, so it gets past the required check in error_de,
            // yet it marks nothing; this catches it.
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
    // The checks run in a fixed order and the first failure is the one reported. A checkbox is
    // settled here, so length, prefix, mask and duplicate rules do not reach it.
    if (c.tipo == TipoCampo::Casilla) {
        if (c.obligatorio && !detalle::es_texto_verdadero(valor)) return "Esta casilla es obligatoria y debe quedar marcada.";
        return std::nullopt;
    }
    // An optional field left blank passes at once, so blank values are not reported as duplicates
    // of each other.
    if (valor.empty()) {
        if (c.obligatorio) return "Campo obligatorio: captura un valor.";
        return std::nullopt;
    }
    if (c.min_longitud || c.max_longitud) {
        // The length is counted in characters, not bytes: a UTF-8 "ñ" takes two bytes.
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
    // The duplicate search comes last, so a value that fails another rule costs no look-up. A
    // field whose column is not in the table has nothing to compare with and passes.
    if (c.permitir_duplicado || tabla.encabezados.empty()) return std::nullopt;
    const auto columna = columna_de_campo(c, tabla.encabezados);
    if (!columna) return std::nullopt;
    // Both ways must name the same row, as its number goes into the message. The scan serves when
    // there is no index or when the index does not hold this column.
    const auto fila = indice && indice->tiene(*columna) ? indice->buscar(*columna, valor, excluida)
                                                        : buscar_duplicado(tabla, *columna, valor, excluida);
    if (!fila) return std::nullopt;
    // Rows are counted from 1 for the reader: index 20000 is shown as #20001.
    return "Valor duplicado: '" + std::string(valor) + "' ya existe en la fila #" + std::to_string(*fila + 1) + ".";
}

}  // namespace

namespace detalle {

namespace {

// FNV-1a over the key's bytes with ASCII letters folded, then mixed so that the low bits
// (the slot) depend on all of them.
std::uint64_t hash_clave(std::string_view texto) {
    // The folding must agree with iguales_sin_mayusculas_ascii. If "K-1" and "k-1" hashed
    // differently, they would fall in different slots and the duplicate would be missed.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : texto) h = (h ^ static_cast<unsigned char>(tabro::minuscula_ascii(c))) * 0x100000001b3ULL;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

}  // namespace

IndiceDuplicados::IndiceDuplicados(const tabro::TablaDatos& tabla, std::vector<std::size_t> columnas) : tabla_(&tabla) {
    // Rows are held in 32 bits: a table beyond that is scanned instead (it could not be held
    // in memory anyway).
    if (tabla.filas.size() >= kNinguna - 1) return;
    // Two fields can lead to the same column; one table serves both.
    std::sort(columnas.begin(), columnas.end());
    columnas.erase(std::unique(columnas.begin(), columnas.end()), columnas.end());
    // The size is a power of two so that a mask can replace the modulo, and at least twice the
    // rows: 100 rows give 256 slots. Even if every key is distinct, the tables do not have to grow
    // while being built.
    std::size_t capacidad = 16;
    while (capacidad < 2 * tabla.filas.size()) capacidad *= 2;
    for (const std::size_t c : columnas) columnas_.push_back({c, std::vector<Ranura>(capacidad), 0});
    // Each column's table is built by a thread of its own (in turn when threads fail).
    const auto llenar = [&](std::size_t k) {
        // Rows go in groups whose slots are asked of memory together, before any is used:
        // the keys fall anywhere in a table larger than the caches.
        constexpr std::size_t kGrupo = 16;
        // The column is the thread's own until it is done: side by side in `columnas_`, the
        // next column's, filled at the same time, would share a cache line that rows write.
        Columna c = std::move(columnas_[k]);
        // Each pending row needs its own buffer, because its view in `textos` may point into it
        // until the group is emptied.
        std::array<std::string, kGrupo> espacios;
        std::array<std::string_view, kGrupo> textos;
        std::array<std::uint64_t, kGrupo> hashes{};
        std::array<std::size_t, kGrupo> filas{};
        std::size_t n = 0, i = 0;
        // Rows enter in table order, which is what makes `primera` and `segunda` the two lowest
        // rows of a key.
        const auto vaciar = [&] {
            for (std::size_t g = 0; g < n; ++g) agregar(c, textos[g], hashes[g], filas[g]);
            n = 0;
        };
        for (const tabro::VistaFila& fila : tabla.filas) {
            if (c.columna < fila.size()) {
                textos[n] = texto_recortado(fila[c.columna], espacios[n]);
                hashes[n] = hash_clave(textos[n]);
                __builtin_prefetch(&c.ranuras[hashes[n] & (c.ranuras.size() - 1)]);
                filas[n++] = i;
                if (n == kGrupo) vaciar();
            }
            // Rows without the cell are counted too, so `i` stays the row's real index in the
            // table.
            ++i;
        }
        // The last group is usually not full, and its rows would be lost without this call.
        vaciar();
        columnas_[k] = std::move(c);
    };
    const std::size_t piezas = std::min<std::size_t>(columnas_.size(), tabro::piezas_para(tabla.filas.size(), kFilasPorPieza));
    // Piece p takes columns p, p + piezas and so on: with 5 columns and 2 pieces, one fills 0, 2
    // and 4 and the other 1 and 3.
    if (piezas > 1 && tabro::en_paralelo(piezas, [&](std::size_t p) {
            for (std::size_t k = p; k < columnas_.size(); k += piezas) llenar(k);
        }))
        return;
    // After a failed parallel run a table may be filled, partly filled or moved away, so all start
    // empty again. Adding rows twice would store a row as its own `segunda`, and it would then be
    // reported as a duplicate of itself. The column number survives the move.
    for (Columna& c : columnas_) c = {c.columna, std::vector<Ranura>(capacidad), 0};
    for (std::size_t k = 0; k < columnas_.size(); ++k) llenar(k);
}

// False for every column when the table was too large to index or the index was cleared, which
// sends error_de back to the scan.
bool IndiceDuplicados::tiene(std::size_t columna) const {
    return std::any_of(columnas_.begin(), columnas_.end(), [columna](const Columna& c) { return c.columna == columna; });
}

// Linear probing from the hash's slot. It ends because agregar keeps at least half of the slots
// free, so a free one is always met.
std::size_t IndiceDuplicados::hallar(const Columna& c, std::uint64_t hash, std::string_view valor) const {
    const std::size_t mascara = c.ranuras.size() - 1;
    std::string espacio;
    for (std::size_t k = hash & mascara;; k = (k + 1) & mascara) {
        const Ranura& r = c.ranuras[k];
        if (r.primera == kNinguna) return k;
        // Equal hashes do not prove equal keys, so the cell is compared as well, but only once the
        // hashes match. This reads row `primera`, which must already be in the table.
        if (r.hash == hash && tabro::iguales_sin_mayusculas_ascii(
                                 texto_recortado(tabla_->filas[r.primera][c.columna], espacio), valor))
            return k;
    }
}

void IndiceDuplicados::agregar(Columna& c, std::string_view texto, std::uint64_t hash, std::size_t fila) {
    // Growth is decided before knowing whether the key is new: with 16 slots and 8 used, the next
    // call doubles to 32 even for a repeated key.
    if (2 * (c.usadas + 1) > c.ranuras.size()) {
        std::vector<Ranura> viejas(c.ranuras.size() * 2);
        viejas.swap(c.ranuras);
        const std::size_t mascara = c.ranuras.size() - 1;
        for (const Ranura& r : viejas) {
            if (r.primera == kNinguna) continue;
            // The stored keys are already distinct, so each moves by its saved hash to the first
            // free slot, with no text read again.
            std::size_t k = r.hash & mascara;
            while (c.ranuras[k].primera != kNinguna) k = (k + 1) & mascara;
            c.ranuras[k] = r;
        }
    }
    // The slot is looked up only after any growth, since growing moves every key.
    Ranura& r = c.ranuras[hallar(c, hash, texto)];
    if (r.primera == kNinguna) {
        r = {hash, static_cast<std::uint32_t>(fila), kNinguna};
        ++c.usadas;
    } else if (r.segunda == kNinguna) {
        // A third or later row of a key is not stored. Two are enough because a look-up excludes
        // at most one row.
        r.segunda = static_cast<std::uint32_t>(fila);
    }
}

std::optional<std::size_t> IndiceDuplicados::buscar(std::size_t columna, std::string_view valor_recortado,
                                                    std::optional<std::size_t> excluida) const {
    for (const Columna& c : columnas_) {
        if (c.columna != columna) continue;
        const Ranura& r = c.ranuras[hallar(c, hash_clave(valor_recortado), valor_recortado)];
        // With a key in rows 3 and 7, excluding 3 gives 7, and excluding 7 or nothing gives 3. A
        // free slot holds kNinguna in both fields, so an unknown key also ends as no row.
        const std::uint32_t fila = r.primera != excluida ? r.primera : r.segunda;
        if (fila == kNinguna) return std::nullopt;
        return fila;
    }
    // A column that is not indexed gives the same answer as a value without duplicates, so callers
    // must ask `tiene` first.
    return std::nullopt;
}

// Each announced row must really be appended before the next call or look-up, because later
// comparisons read its cell through the table.
void IndiceDuplicados::agregar_fila(tabro::VistaFila fila, std::size_t indice) {
    // Past 32 bits of rows the index can hold no more: its columns are scanned from then on.
    if (indice >= kNinguna) columnas_.clear();
    std::string espacio;
    for (Columna& c : columnas_)
        if (c.columna < fila.size()) {
            const std::string_view texto = texto_recortado(fila[c.columna], espacio);
            agregar(c, texto, hash_clave(texto), indice);
        }
}

std::vector<std::size_t> columnas_sin_duplicados(const PlantillaFormulario& plantilla, const tabro::TablaDatos& tabla) {
    std::vector<std::size_t> r;
    for (const CampoFormulario& c : plantilla.campos) {
        // Checkboxes are left out because error_de returns for them before it reaches the
        // duplicate check.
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
        // A hidden field is skipped entirely, so it raises no error even when it is required. `i`
        // is the position both in the template and in the record.
        if (!agrega_columna(c.tipo) || !documento.campo_visible(i, registro)) continue;
        const std::string_view valor = tabro::recortar(texto_en(registro, i));
        if (auto mensaje = error_de(c, valor, tabla, excluida, indice)) r.errores.push_back({c.etiqueta, std::move(*mensaje), i});
    }
    r.valido = r.errores.empty();
    return r;
}

}  // namespace detalle

// The view points into the stored message, so it is valid only while this result is kept
// unchanged.
std::optional<std::string_view> ResultadoValidacion::error_de_campo(std::size_t indice) const {
    for (const ErrorCampo& e : errores)
        if (e.indice_campo == indice) return e.mensaje;
    return std::nullopt;
}

// `fila_excluida` counts only when `excluir` is true, as when a stored row is edited and must not
// clash with itself. No index is passed, so duplicates are found by scanning.
ResultadoValidacion ProyectoVplc::validar_registro(const Registro& registro, const tabro::TablaDatos& tabla, bool excluir,
                                                   std::size_t fila_excluida) const {
    return detalle::validar(*this, registro, tabla, excluir ? std::optional(fila_excluida) : std::nullopt, nullptr);
}

ResultadoAuditoria ProyectoVplc::auditar_registros(const tabro::TablaDatos& tabla) const {
    const detalle::IndiceDuplicados indice(tabla, detalle::columnas_sin_duplicados(plantilla, tabla));
    const auto columnas = detalle::columnas_de_campos(plantilla, tabla.encabezados);
    // Each row is validated on its own, reading only: stretches of rows side by side, their
    // results joined in row order.
    const std::size_t n = tabla.filas.size();
    std::size_t piezas = tabro::piezas_para(n, kFilasPorPieza);
    std::vector<ResultadoAuditoria> partes(piezas);
    const auto auditar_tramo = [&](std::size_t p) {
        // Neighbouring stretches share their bounds, so no row is missed or repeated: 10 rows in 3
        // pieces give 0 to 3, 3 to 6 and 6 to 10, the end excluded.
        const std::size_t desde = n * p / piezas, hasta = n * (p + 1) / piezas;
        // One record per stretch, refilled for each row, so threads share no writable record.
        Registro registro(plantilla.campos.size());
        auto fila = tabla.filas.desde(desde);
        for (std::size_t i = desde; i < hasta; ++i, ++fila) {
            for (std::size_t j = 0; j < plantilla.campos.size(); ++j)
                detalle::texto_de_fila(plantilla.campos[j], columnas[j], *fila, registro[j]);
            // The row excludes itself, otherwise every value would be found as its own duplicate.
            ResultadoValidacion v = detalle::validar(*this, registro, tabla, i, &indice);
            if (!v.valido) partes[p].emplace_back(i, std::move(v));
        }
    };
    if (!tabro::en_paralelo(piezas, auditar_tramo)) {
        // Threads that failed (memory): the whole table once more on this thread.
        piezas = 1;
        // Partial results are dropped so that no row is reported twice. The lambda sees `piezas`
        // by reference, so stretch 0 now covers the whole table.
        partes.assign(1, {});
        auditar_tramo(0);
    }
    ResultadoAuditoria r = std::move(partes[0]);
    // Each part is in row order and the parts follow the stretches, so joining them keeps the
    // whole result in row order without sorting.
    for (std::size_t p = 1; p < piezas; ++p) std::move(partes[p].begin(), partes[p].end(), std::back_inserter(r));
    return r;
}

}  // namespace planca
