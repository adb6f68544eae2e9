// Worksheet ranges to tables, and selections to clipboard text.
#include "tabro_core/importacion.hpp"

#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_core/textos_en_lote.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace tabro {

namespace {

std::string_view nombre_error(ErrorCeldaLibro e) {
    switch (e) {
        case ErrorCeldaLibro::Div0: return "#Div0";
        case ErrorCeldaLibro::NA: return "#NA";
        case ErrorCeldaLibro::Name: return "#Name";
        case ErrorCeldaLibro::Null: return "#Null";
        case ErrorCeldaLibro::Num: return "#Num";
        case ErrorCeldaLibro::Ref: return "#Ref";
        case ErrorCeldaLibro::Value: return "#Value";
        case ErrorCeldaLibro::GettingData: return "#GettingData";
    }
    // Reached only by a value that matches no case above, which then reads as not available.
    return "#NA";
}

// The leading space is part of the suffix, so cutting it off a date leaves no trailing blank.
constexpr std::string_view kMedianoche = " 00:00:00";

}  // namespace

namespace {

// Numbers, booleans and empties keep their kind; dates and errors end up as text, except a date
// whose serial yields no text, which stays a number.
ValorCelda valor_de(const VistaCeldaLibro& celda) {
    using T = CeldaLibro::Tipo;
    switch (celda.tipo) {
        case T::Vacia: return ValorCelda::vacia();
        case T::Entero: return ValorCelda::numero(static_cast<double>(celda.entero));
        case T::Flotante:
            // Infinities and NaN are kept as text, so a numeric cell made from a float is always
            // finite.
            if (!std::isfinite(celda.numero)) return ValorCelda::texto(numero_texto_plano(celda.numero));
            // Negative zero compares equal to 0.0, so this turns it into plain zero and no sign is
            // carried along.
            return ValorCelda::numero(celda.numero == 0.0 ? 0.0 : celda.numero);
        case T::Texto: return parsear_numero_o_texto(celda.texto);
        case T::Booleano: return ValorCelda::booleano(celda.booleano);
        case T::FechaHora: {
            std::string t = texto_fecha_serial(celda.numero, celda.sistema_1904);
            if (t.empty()) return ValorCelda::numero(celda.numero);
            // A date without a time of day loses its last nine characters; one at 00:00:01 keeps
            // its time.
            if (t.ends_with(kMedianoche)) t.resize(t.size() - kMedianoche.size());
            return ValorCelda::texto(t);
        }
        case T::FechaHoraIso:
        case T::DuracionIso: return ValorCelda::texto(celda.texto);
        case T::Error: return ValorCelda::texto(nombre_error(celda.error));
    }
    return ValorCelda::vacia();
}

// The fields are passed by position, so their order here must follow that of VistaCeldaLibro.
VistaCeldaLibro vista_de(const CeldaLibro& c) noexcept {
    return {c.tipo, c.booleano, c.sistema_1904, c.error, c.entero, c.numero, c.texto};
}

// The result is never empty: a blank or all-space cell at j = 2 becomes "Columna 3".
std::string encabezado(const ValorCelda& valor, std::size_t j) {
    std::string texto(recortar(valor.a_texto()));
    if (texto.empty()) texto = "Columna " + std::to_string(j + 1);
    return texto;
}

// The table straight from the stored cells: its rows are the only dense form there is.
template <class Recorrer>
TablaDatos construir_tabla(std::size_t ancho, std::size_t alto, std::string nombre_archivo, Recorrer&& recorrer) {
    TablaDatos tabla;
    tabla.nombre_archivo = std::move(nombre_archivo);
    // A range without columns or rows gives a table that has only its file name.
    if (ancho == 0 || alto == 0) return tabla;
    std::vector<ValorCelda> cabecera(ancho);
    const TextosEnLote textos;
    // Range row r is table row r - 1, written in place in its block; rows are made in
    // order, up to the one a cell asks for, and `actual` is the last one made.
    ConstructorFilas filas(ancho);
    std::span<ValorCelda> actual;
    // Rows can only be added at the end, so cells must arrive in ascending row order: after row 3,
    // asking for row 5 makes rows 4 and 5 and returns 5, but asking for row 2 would still return
    // the last one made.
    auto hasta_fila = [&](std::size_t fila) {
        while (filas.filas() < fila) actual = filas.nueva_fila();
        return actual;
    };
    // A text the range keeps once for many cells (a repeated cell, a shared string) is
    // converted once for a run of them.
    VistaCeldaLibro anterior;
    ValorCelda valor_anterior;
    auto convertir = [&](const VistaCeldaLibro& celda) {
        // Texts are compared by address and length, not by content, so a buffer must not be
        // refilled with another text of the same length between two cells. The type counts too,
        // because the same text converts differently as plain text and as an ISO date. Cells
        // without text hold their value in other fields and are converted every time.
        if (celda.texto.empty() || celda.tipo != anterior.tipo || celda.texto.data() != anterior.texto.data() ||
            celda.texto.size() != anterior.texto.size()) {
            anterior = celda;
            valor_anterior = valor_de(celda);
        }
        return valor_anterior;
    };
    recorrer([&](std::size_t fila, std::size_t columna, const VistaCeldaLibro& celda) {
        if (columna >= ancho) return;
        if (fila == 0) {
            cabecera[columna] = convertir(celda);
            return;
        }
        if (fila < alto) hasta_fila(fila)[columna] = convertir(celda);
    });
    // Makes the trailing rows that no cell asked for. With alto = 4 and the last cell in row 1,
    // rows 2 and 3 are added here; with alto = 1 there is only the header and no row is made.
    hasta_fila(alto - 1);
    tabla.filas = Filas::de_bloques(std::move(filas).terminar());
    tabla.encabezados.reserve(ancho);
    for (std::size_t j = 0; j < ancho; ++j) tabla.encabezados.push_back(encabezado(cabecera[j], j));
    tabla.tipos_columnas.assign(ancho, TipoColumna::Automatico);
    return tabla;
}

}  // namespace

ValorCelda celda_excel_a_valor(const CeldaLibro& celda) { return valor_de(vista_de(celda)); }

std::vector<std::string> encabezados_desde_fila(std::span<const CeldaLibro> fila) {
    std::vector<std::string> encabezados;
    encabezados.reserve(fila.size());
    for (std::size_t j = 0; j < fila.size(); ++j) encabezados.push_back(encabezado(celda_excel_a_valor(fila[j]), j));
    return encabezados;
}

TablaDatos rango_excel_a_tabla(const RangoHoja& rango, std::string nombre_archivo) {
    return construir_tabla(rango.ancho, rango.filas(), std::move(nombre_archivo),
                           [&](auto&& fn) { rango.recorrer(fn); });
}

TablaDatos rango_excel_a_tabla(RangoHoja&& rango, std::string nombre_archivo) {
    // Both sizes are read before consumir runs, so whatever it does to the range cannot change the
    // table's shape.
    const std::size_t ancho = rango.ancho, alto = rango.filas();
    return construir_tabla(ancho, alto, std::move(nombre_archivo), [&](auto&& fn) { rango.consumir(fn); });
}

// The output is the smallest rectangle around the valid selected cells, with empty fields where a
// cell inside it was not selected.
std::string copiar_seleccion_tsv(const TablaDatos& tabla,
                                 std::span<const std::pair<std::size_t, std::size_t>> seleccion) {
    struct HashPar {
        std::size_t operator()(const std::pair<std::size_t, std::size_t>& p) const noexcept {
            // Multiplying the row first keeps mirrored pairs such as (1, 2) and (2, 1) from
            // hashing alike, as a bare xor would.
            return std::hash<std::size_t>{}(p.first * 0x9E3779B97F4A7C15ULL ^ p.second);
        }
    };
    std::unordered_set<std::pair<std::size_t, std::size_t>, HashPar> conjunto;
    const std::size_t filas = tabla.filas.size();
    const std::size_t columnas = tabla.encabezados.size();
    std::size_t f0 = SIZE_MAX, f1 = 0, c0 = SIZE_MAX, c1 = 0;
    for (const auto& p : seleccion) {
        // Positions outside the table are skipped before they can stretch the rectangle; repeated
        // ones collapse in the set.
        if (p.first >= filas || p.second >= columnas) continue;
        conjunto.insert(p);
        f0 = std::min(f0, p.first);
        f1 = std::max(f1, p.first);
        c0 = std::min(c0, p.second);
        c1 = std::max(c1, p.second);
    }
    std::string texto;
    if (conjunto.empty()) return texto;
    for (std::size_t r = f0; r <= f1; ++r) {
        if (r > f0) texto.push_back('\n');
        const VistaFila fila = tabla.filas[r];
        for (std::size_t c = c0; c <= c1; ++c) {
            if (c > c0) texto.push_back('\t');
            // The tab is already written, so skipping here leaves an empty field and later columns
            // stay aligned. Selecting (0, 0) and (1, 2) gives two lines of three fields each.
            if (c >= fila.size() || !conjunto.contains({r, c})) continue;
            std::string campo = fila[c].a_texto();
            // A tab or line break inside a cell would split it into more fields or rows when
            // pasted. Each character becomes one space, so a CR LF pair leaves two.
            std::replace_if(campo.begin(), campo.end(), [](char ch) { return ch == '\t' || ch == '\r' || ch == '\n'; }, ' ');
            texto += campo;
        }
    }
    return texto;
}

}  // namespace tabro
