// The delimited-text and workbook-sheet loaders.
#include "tabro_core/cargadores.hpp"

#include "comunes.hpp"
#include "libro_interno.hpp"
#include "tabro_core/archivo.hpp"
#include "tabro_core/archivo_memoria.hpp"
#include "tabro_core/carga_archivo.hpp"
#include "tabro_core/decodificacion.hpp"
#include "tabro_core/importacion.hpp"
#include "tabro_core/libro.hpp"
#include "tabro_core/paralelo.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_core/textos_en_lote.hpp"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <new>
#include <optional>
#include <stdexcept>

namespace tabro {

namespace {

using detalle::kMarcaUtf8;
using detalle::kSinNombre;

constexpr std::string_view kLibroSinHojas = "El libro Excel no contiene hojas.";
constexpr std::string_view kSinMemoria = "memoria insuficiente para leer el archivo";
constexpr std::string_view kRecuento = "recuento de registros inconsistente";

constexpr std::size_t kBytesTextoPorPieza = std::size_t{1} << 20;
constexpr unsigned kPiezasMaximas = 8;
// A piece gives back the file's pages it has read every this many bytes.
constexpr std::size_t kBytesPorDevolucion = std::size_t{1} << 18;

// parsear_numero_o_texto keeps a run of more digits than this (a sign allowed, no point, no
// exponent) as a text: a double holds 15 significant digits, so longer codes would change.
constexpr std::size_t kDigitosMaximosDeNumero = 15;

// parsear_numero_o_texto, with shortcuts for the common shapes of a field: empty, a word
// that cannot be a number, plain digits with an optional decimal part. Anything else
// (blanks to trim, signs, exponents, leading zeros, non-ASCII) takes the general rule.
ValorCelda celda_de_campo(std::string_view campo) {
    if (campo.empty()) return ValorCelda::vacia();
    const char primero = campo.front();
    const auto ultimo = static_cast<unsigned char>(campo.back());
    const bool bordes_limpios = ultimo > ' ' && ultimo < 0x80;
    if (bordes_limpios && es_letra_ascii(primero) && primero != 'i' && primero != 'I' && primero != 'n' &&
        primero != 'N')
        return ValorCelda::texto(campo);
    if (bordes_limpios && es_digito_ascii(primero) && (primero != '0' || campo.size() == 1 || campo[1] == '.') &&
        campo.size() <= 20) {
        std::size_t i = 0;
        std::uint64_t mantisa = 0;
        while (i < campo.size() && es_digito_ascii(campo[i])) mantisa = mantisa * 10 + static_cast<unsigned>(campo[i++] - '0');
        if (i == campo.size() && i > kDigitosMaximosDeNumero) return ValorCelda::texto(campo);  // a long code
        std::size_t decimales = 0;
        const bool punto = i < campo.size() && campo[i] == '.';
        if (punto) {
            ++i;
            for (; i < campo.size() && es_digito_ascii(campo[i]); ++i, ++decimales)
                mantisa = mantisa * 10 + static_cast<unsigned>(campo[i] - '0');
        }
        // Up to 15 digits the digits are an exact double and so is the power of ten, so one
        // division rounds as the full conversion would.
        constexpr std::array<double, 16> kPotencias{1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        if (i == campo.size() && i - punto <= 15)
            return ValorCelda::numero(static_cast<double>(mantisa) / kPotencias[decimales]);
        if (i == campo.size()) {
            double x = 0;
            auto [p, ec] = std::from_chars(campo.data(), campo.data() + campo.size(), x);
            if (ec == std::errc{} && p == campo.data() + campo.size()) return ValorCelda::numero(x);
        }
    }
    return parsear_numero_o_texto(campo);
}

// What a file that is not text looks like, by the bytes it starts with. Its start is all
// that is looked at: a stray byte deep in a large text is the text's own business.
constexpr std::size_t kBytesExaminados = std::size_t{64} << 10;

struct FirmaBinaria {
    std::string_view inicio;
    std::string_view parece;
};

constexpr std::array<FirmaBinaria, 4> kFirmasBinarias = {{
    {"PK\x03\x04", "un archivo ZIP, como un libro de Excel .xlsx o de LibreOffice .ods"},
    {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "un documento de Office antiguo, como un libro de Excel .xls"},
    {"%PDF-", "un documento PDF"},
    {"\x89PNG\r\n\x1A\n", "una imagen PNG"},
}};

// Why `bytes` cannot be delimited text, or none. UTF-16 text (which the decoder knows by its
// byte-order mark) is full of zero bytes; any other text has none.
std::optional<std::string_view> no_es_texto(std::string_view bytes) {
    const std::string_view inicio = bytes.substr(0, kBytesExaminados);
    for (const FirmaBinaria& firma : kFirmasBinarias)
        if (inicio.starts_with(firma.inicio)) return firma.parece;
    if (inicio.starts_with("\xFF\xFE") || inicio.starts_with("\xFE\xFF")) return std::nullopt;
    if (inicio.find('\0') != std::string_view::npos) return "un archivo binario (tiene bytes nulos)";
    return std::nullopt;
}

// Whether the extension, exactly as written, names one of the workbook readers. The reader
// itself tells the formats apart by content; the name only decides how a file that none of
// them opens is reported.
bool extension_de_lector(const std::filesystem::path& ruta) {
    constexpr std::array<std::string_view, 7> kPropias = {"xls", "xla", "xlsx", "xlsm", "xlam", "xlsb", "ods"};
    const auto extension = extension_de_ruta(ruta.native());
    return extension && std::find(kPropias.begin(), kPropias.end(), *extension) != kPropias.end();
}

ErrorTabla error_de_pieza(const std::string& texto) {
    if (texto == "memoria insuficiente") return ErrorTabla::csv(std::string(kSinMemoria));
    return ErrorTabla::csv(texto);
}

// Why `bytes` named `nombre` cannot be delimited text, or none.
std::optional<ErrorTabla> rechazo_de_binario(std::string_view bytes, const std::string& nombre) {
    const auto parece = no_es_texto(bytes);
    if (!parece) return std::nullopt;
    return ErrorTabla::csv("'" + nombre + "' no es texto delimitado, parece " + std::string(*parece));
}

// The header record at the start of a text: its fields trimmed, where it ends (the reader's
// position after it) and how many fields it had, those past the sheet's limit included.
struct Encabezado {
    std::vector<std::string> campos;
    std::size_t fin = 0;
    std::size_t campos_en_registro = 0;
};

// None when the text holds only line ends.
std::optional<Encabezado> leer_encabezado(std::string_view texto, char delimitador) {
    LectorCsv lector(texto, delimitador);
    lector.limitar_campos(kColumnasMaximas + 1);
    std::vector<std::string_view> campos;
    if (!lector.siguiente(campos)) return std::nullopt;
    Encabezado e;
    e.fin = lector.posicion();
    e.campos_en_registro = lector.campos_en_registro();
    e.campos.reserve(campos.size());
    for (std::string_view c : campos) e.campos.emplace_back(recortar(c));
    return e;
}

ErrorTabla columnas_de_mas() {
    return ErrorTabla::csv("el archivo tiene más de " + std::to_string(kColumnasMaximas) +
                           " columnas, el máximo de una hoja");
}

// A table of no rows yet under the header.
TablaDatos tabla_con_encabezado(const std::string& nombre, Encabezado& encabezado) {
    TablaDatos tabla;
    tabla.nombre_archivo = nombre;
    tabla.encabezados = std::move(encabezado.campos);
    tabla.tipos_columnas.assign(tabla.encabezados.size(), TipoColumna::Automatico);
    return tabla;
}

// Every row is padded to the header's width: refuse what cannot fit before building it (an
// overcommitted allocation does not fail, the program is ended later instead). A record's
// fields are at most its bytes plus one: so many cells, at most, are the text's own.
// `texto` bytes of text, `desde` of them the header's, make `filas` rows of `columnas`, and
// the caller's columns (`carga.columnas_por_anadir`) fill a cell more a row each: the table
// is weighed as wide as it will stand.
std::optional<ErrorTabla> no_cabe(std::size_t filas, std::size_t columnas, std::size_t texto, std::size_t desde,
                                  const CargaCsv& carga) {
    const std::size_t presentes = texto - desde + filas;
    if (auto motivo = tabla_demasiado_grande(filas, columnas + carga.columnas_por_anadir, presentes, texto - desde,
                                             texto, carga.memoria))
        return ErrorTabla::csv(std::move(*motivo));
    return std::nullopt;
}

// The records of texto[desde..) cut into pieces that are read side by side: counted, and
// checked for UTF-8 with `comprobar_utf8`.
struct Conteo {
    DivisionCsv division;
    std::vector<std::size_t> registros;
    std::size_t total = 0;
    bool utf8 = true;
};

std::expected<Conteo, ErrorTabla> contar(std::string_view texto, std::size_t desde, char delimitador,
                                         bool comprobar_utf8) {
    const std::size_t piezas = piezas_para(texto.size() - desde, kBytesTextoPorPieza, kPiezasMaximas);
    Conteo conteo{DivisionCsv(texto, desde, delimitador, piezas), std::vector<std::size_t>(piezas), 0, true};
    const std::vector<std::size_t>& cortes = conteo.division.cortes();
    std::atomic<bool> no_es_utf8{false};
    auto contado = en_paralelo(piezas, [&](std::size_t k) {
        const std::size_t a = cortes[k], b = cortes[k + 1];
        if (comprobar_utf8 && !utf8_valido(texto.substr(a, b - a))) no_es_utf8 = true;
        conteo.registros[k] = conteo.division.registros(k);
    });
    if (!contado) return std::unexpected(error_de_pieza(contado.error()));
    conteo.utf8 = !no_es_utf8;
    for (std::size_t r : conteo.registros) conteo.total += r;
    return conteo;
}

// The rows of a table of `total` rows of `n` cells, its blocks keeping room for `por_anadir`
// more columns: those of the text counted in `conteo`, rows [base, base + conteo.total),
// built into `bloques`. `archivo`, when given, holds the text and gets its pages back as
// the rows are built.
std::expected<void, ErrorTabla> construir_filas(std::string_view texto, const Conteo& conteo, char delimitador,
                                                std::size_t n, std::size_t por_anadir, std::size_t base,
                                                std::size_t total, std::vector<Filas::CeldasBloque>& bloques,
                                                ArchivoEnMemoria* archivo) {
    if (conteo.total > total - std::min(base, total)) return std::unexpected(ErrorTabla::csv(std::string(kRecuento)));
    const std::vector<std::size_t>& cortes = conteo.division.cortes();
    const std::size_t piezas = conteo.registros.size();
    // Piece k reads rows [primera[k], primera[k + 1]). Every row has n cells, so a block's
    // cells and row ends are known before it is read: the piece that reads a block's first
    // row builds the block and fills it as far as its own rows go; a block's later rows,
    // read by the next pieces (or by the first piece of the next stretch of text), wait in
    // those pieces' `cabezas` and are moved in at the end.
    std::vector<std::size_t> primera(piezas + 1, base);
    for (std::size_t k = 0; k < piezas; ++k) primera[k + 1] = primera[k] + conteo.registros[k];
    constexpr std::size_t kBloque = Filas::kBloque;
    // A block's cells: room for the columns the caller adds, and for those any table keeps.
    const auto celdas_de_bloque = [&](std::size_t filas) {
        return std::max(Filas::celdas_con_holgura(filas * n, filas), filas * (n + por_anadir));
    };
    std::vector<CeldasContiguas> cabezas(piezas);
    auto leido = en_paralelo(piezas, [&](std::size_t k) {
        const std::size_t a = cortes[k], b = cortes[k + 1];
        LectorCsv trozo(texto.substr(a, b - a), delimitador);
        trozo.limitar_campos(n);
        std::vector<std::string_view> valores;
        CeldasContiguas* destino = &cabezas[k];
        std::size_t fila = primera[k];
        if (fila % kBloque != 0) destino->reserve((std::min(primera[k + 1], (fila / kBloque + 1) * kBloque) - fila) * n);
        std::size_t devuelto = a;
        // The blocks this piece starts are cut from one stretch of pages; each keeps room for
        // columns added later, pages that are not touched until then.
        std::size_t para_bloques = 0;
        for (std::size_t f = (fila + kBloque - 1) / kBloque * kBloque; f < primera[k + 1]; f += kBloque) {
            const std::size_t bytes = celdas_de_bloque(std::min(kBloque, total - f)) * sizeof(ValorCelda);
            if (bytes >= detalle::kBytesEnPaginasPropias) para_bloques += detalle::bytes_en_paginas(bytes);
        }
        const std::size_t por_fila = n + std::max(Filas::kColumnasDeHolgura, por_anadir);
        const detalle::TramoDeBloques tramo(para_bloques, static_cast<double>(n) / static_cast<double>(por_fila));
        // Each column's texts side by side: a walk down a column reads them a few to a line.
        TextosEnLote textos;
        while (trozo.siguiente(valores)) {
            if (fila == primera[k + 1]) throw std::logic_error(std::string(kRecuento));
            if (fila % kBloque == 0) {
                Filas::CeldasBloque& bloque = bloques[fila / kBloque];
                const std::size_t filas = std::min(kBloque, total - fila);
                bloque.celdas.reserve(celdas_de_bloque(filas));
                bloque.filas_iguales(filas, n);
                destino = &bloque.celdas;
            }
            for (std::size_t j = 0; j < valores.size(); ++j) {
                textos.carril(j);
                destino->push_back(celda_de_campo(valores[j]));
            }
            if (valores.size() < n) destino->resize(destino->size() + n - valores.size());
            ++fila;
            const std::size_t leido_hasta = a + trozo.posicion();
            if (archivo && leido_hasta - devuelto >= kBytesPorDevolucion) {
                archivo->devolver(texto.data() + devuelto, texto.data() + leido_hasta);
                devuelto = leido_hasta;
            }
        }
        if (fila != primera[k + 1]) throw std::logic_error(std::string(kRecuento));
        if (archivo) archivo->devolver(texto.data() + devuelto, texto.data() + b);
    });
    if (!leido) return std::unexpected(error_de_pieza(leido.error()));
    for (std::size_t k = 0; k < piezas; ++k) {
        // Within the room the block's owner reserved: no allocation.
        if (cabezas[k].empty()) continue;
        auto& destino = bloques[primera[k] / kBloque].celdas;
        destino.insert(destino.end(), std::make_move_iterator(cabezas[k].begin()),
                       std::make_move_iterator(cabezas[k].end()));
        CeldasContiguas().swap(cabezas[k]);
    }
    return {};
}

std::expected<TablaDatos, ErrorTabla> con_bloques(TablaDatos tabla, std::vector<Filas::CeldasBloque> bloques) {
    try {
        tabla.filas = Filas::de_bloques(std::move(bloques));
    } catch (const std::invalid_argument&) {
        return std::unexpected(ErrorTabla::csv(std::string(kRecuento)));
    }
    return tabla;
}

// The table of a text held whole, known or assumed to be UTF-8. With `comprobar_utf8`,
// none when the text turns out not to be (the caller decodes it and reads again).
std::expected<std::optional<TablaDatos>, ErrorTabla> leer_tabla(std::string_view texto, bool comprobar_utf8,
                                                                const std::string& nombre, const CargaCsv& carga,
                                                                ArchivoEnMemoria* archivo) {
    const char delimitador = delimitador_de(carga.separador, texto);
    auto encabezado = leer_encabezado(texto, delimitador);
    if (!encabezado) {  // only line ends: ASCII
        TablaDatos tabla;
        tabla.nombre_archivo = nombre;
        return tabla;
    }
    const std::size_t desde = encabezado->fin;
    if (comprobar_utf8 && !utf8_valido(texto.substr(0, desde))) return std::optional<TablaDatos>();
    if (encabezado->campos_en_registro > kColumnasMaximas) return std::unexpected(columnas_de_mas());
    TablaDatos tabla = tabla_con_encabezado(nombre, *encabezado);
    const std::size_t n = tabla.encabezados.size();
    auto conteo = contar(texto, desde, delimitador, comprobar_utf8);
    if (!conteo) return std::unexpected(conteo.error());
    if (!conteo->utf8) return std::optional<TablaDatos>();
    if (auto error = no_cabe(conteo->total, n, texto.size(), desde, carga)) return std::unexpected(*error);
    std::vector<Filas::CeldasBloque> bloques((conteo->total + Filas::kBloque - 1) / Filas::kBloque);
    if (auto hecho = construir_filas(texto, *conteo, delimitador, n, carga.columnas_por_anadir, 0, conteo->total,
                                     bloques, archivo);
        !hecho)
        return std::unexpected(hecho.error());
    return con_bloques(std::move(tabla), std::move(bloques));
}

std::expected<TablaDatos, ErrorTabla> tabla_desde_bytes(std::string_view bytes, const std::string& nombre,
                                                        const CargaCsv& carga, ArchivoEnMemoria* archivo) {
    if (auto error = rechazo_de_binario(bytes, nombre)) return std::unexpected(*error);
    try {
        // Valid UTF-8 is read where it is; anything else is decoded first.
        std::string_view texto = bytes;
        if (texto.starts_with(kMarcaUtf8)) texto.remove_prefix(kMarcaUtf8.size());
        auto tabla = leer_tabla(texto, true, nombre, carga, archivo);
        if (!tabla) return std::unexpected(tabla.error());
        if (*tabla) return std::move(**tabla);
        std::string almacen;
        std::string_view decodificado = decodificar_texto_en(bytes, almacen);
        // The file's bytes are no longer needed once decoded into a text of its own.
        if (archivo && decodificado.data() == almacen.data()) archivo->liberar();
        tabla = leer_tabla(decodificado, false, nombre, carga, nullptr);
        if (!tabla) return std::unexpected(tabla.error());
        return std::move(**tabla);
    } catch (const std::bad_alloc&) {
        return std::unexpected(ErrorTabla::csv(std::string(kSinMemoria)));
    }
}

// The whole of a source in memory, read as bytes held whole.
std::expected<TablaDatos, ErrorTabla> tabla_de_fuente_entera(FuenteBytes& fuente, const std::string& nombre,
                                                             const CargaCsv& carga) {
    if (auto otra_vez = fuente.reiniciar(); !otra_vez) return std::unexpected(ErrorTabla::io(otra_vez.error()));
    VentanaBytes entera(fuente);
    if (auto lleno = entera.llenar(SIZE_MAX); !lleno) return std::unexpected(lleno.error());
    return tabla_desde_bytes(entera.texto(), nombre, carga, nullptr);
}

// A window grown to hold more: by half a window at least, and to twice what it holds, so
// that a record of any length is scanned a few times at most.
std::size_t mas_que(std::string_view texto, std::size_t bytes_ventana) {
    return std::max(texto.size() + std::max<std::size_t>(bytes_ventana / 2, 1), 2 * texto.size());
}

// Where the window's first stretch of whole records ends: at the last record end within its
// first `bytes` bytes, or within twice as many, and so on; 0 when it holds none.
std::size_t fin_de_tramo(std::string_view texto, std::size_t bytes, char delimitador) {
    for (std::size_t hasta = bytes;; hasta = hasta > texto.size() / 2 ? texto.size() : 2 * hasta) {
        const std::size_t fin = fin_de_registros_completos(texto.substr(0, hasta), delimitador);
        if (fin > 0 || hasta >= texto.size()) return fin;
    }
}

// The stretches of whole records of a source's text from the window's start on, each about
// a window long, counted (and checked for UTF-8) before `cada` gets it; the window is then
// emptied of it. False from `cada` stops the walk. The window starts at a record boundary.
template <class Cada>
std::expected<void, ErrorTabla> por_tramos(VentanaBytes& ventana, std::size_t bytes_ventana, char delimitador,
                                           const Cada& cada) {
    for (;;) {
        if (auto lleno = ventana.llenar(bytes_ventana); !lleno) return std::unexpected(lleno.error());
        std::string_view texto = ventana.texto();
        std::size_t fin = fin_de_tramo(texto, bytes_ventana, delimitador);
        // A record longer than the window: the window grows until it ends.
        while (fin == 0 && !ventana.agotada()) {
            if (auto lleno = ventana.llenar(mas_que(texto, bytes_ventana)); !lleno) return std::unexpected(lleno.error());
            texto = ventana.texto();
            fin = fin_de_tramo(texto, bytes_ventana, delimitador);
        }
        if (fin == 0) fin = texto.size();  // the last record, without a line end
        const std::string_view tramo = texto.substr(0, fin);
        auto conteo = contar(tramo, 0, delimitador, true);
        if (!conteo) return std::unexpected(conteo.error());
        auto seguir = cada(tramo, *conteo);
        if (!seguir) return std::unexpected(seguir.error());
        if (!*seguir) return {};
        ventana.consumir(fin);
        if (ventana.agotada() && ventana.texto().empty()) return {};
    }
}

// A text longer than a window, read twice as it comes: the first reading finds its header,
// counts its records and checks that it is UTF-8; then the table is weighed as over the
// whole text, and the second reading builds it. Anything but UTF-8, and a text that turns
// out to fit one window, is read whole instead, as the same bytes held in memory are.
std::expected<TablaDatos, ErrorTabla> tabla_por_tramos(FuenteBytes& fuente, const std::string& nombre,
                                                       const CargaCsv& carga, std::size_t bytes_ventana) {
    VentanaBytes ventana(fuente);
    // The start a text is looked at to tell whether it is one.
    if (auto lleno = ventana.llenar(std::max(bytes_ventana, kBytesExaminados)); !lleno)
        return std::unexpected(lleno.error());
    if (ventana.agotada()) return tabla_desde_bytes(ventana.texto(), nombre, carga, nullptr);
    if (auto error = rechazo_de_binario(ventana.texto(), nombre)) return std::unexpected(*error);
    const std::size_t marca = ventana.texto().starts_with(kMarcaUtf8) ? kMarcaUtf8.size() : 0;

    // The window grows until it settles the delimiter and holds the header record followed by
    // a line feed outside quoted fields.
    char delimitador = ',';
    std::optional<Encabezado> encabezado;
    for (;;) {
        const std::string_view texto = ventana.texto().substr(marca);
        const std::optional<char> elegido = carga.separador == SeparadorPorDefecto::Automatico
                                                ? detectar_separador_en_inicio(texto)
                                                : std::optional<char>(delimitador_de(carga.separador, texto));
        if (elegido) {
            delimitador = *elegido;
            encabezado = leer_encabezado(texto.substr(0, fin_de_registros_completos(texto, delimitador)), delimitador);
            if (encabezado) break;
        }
        if (auto lleno = ventana.llenar(mas_que(ventana.texto(), bytes_ventana)); !lleno)
            return std::unexpected(lleno.error());
        if (ventana.agotada()) return tabla_desde_bytes(ventana.texto(), nombre, carga, nullptr);
    }
    const std::size_t desde = encabezado->fin;
    if (!utf8_valido(ventana.texto().substr(marca, desde))) return tabla_de_fuente_entera(fuente, nombre, carga);
    if (encabezado->campos_en_registro > kColumnasMaximas) return std::unexpected(columnas_de_mas());
    TablaDatos tabla = tabla_con_encabezado(nombre, *encabezado);
    const std::size_t n = tabla.encabezados.size();

    // First reading: the records after the header, stretch by stretch.
    ventana.consumir(marca + desde);
    std::size_t total = 0;
    bool utf8 = true;
    auto contados = por_tramos(ventana, bytes_ventana, delimitador,
                               [&](std::string_view, const Conteo& conteo) -> std::expected<bool, ErrorTabla> {
                                   total += conteo.total;
                                   utf8 = conteo.utf8;
                                   return utf8;
                               });
    if (!contados) return std::unexpected(contados.error());
    if (!utf8) return tabla_de_fuente_entera(fuente, nombre, carga);
    if (auto error = no_cabe(total, n, ventana.leidos() - marca, desde, carga)) return std::unexpected(*error);

    // Second reading: the rows.
    if (auto otra_vez = fuente.reiniciar(); !otra_vez) return std::unexpected(ErrorTabla::io(otra_vez.error()));
    VentanaBytes segunda(fuente);
    if (auto lleno = segunda.llenar(std::max(bytes_ventana, marca + desde)); !lleno) return std::unexpected(lleno.error());
    segunda.consumir(marca + desde);
    std::vector<Filas::CeldasBloque> bloques((total + Filas::kBloque - 1) / Filas::kBloque);
    std::size_t hechas = 0;
    auto construidas = por_tramos(segunda, bytes_ventana, delimitador,
                                  [&](std::string_view tramo, const Conteo& conteo) -> std::expected<bool, ErrorTabla> {
                                      // The source gave other bytes the second time.
                                      if (!conteo.utf8) return std::unexpected(ErrorTabla::csv(std::string(kRecuento)));
                                      auto hecho = construir_filas(tramo, conteo, delimitador, n,
                                                                   carga.columnas_por_anadir, hechas, total, bloques,
                                                                   nullptr);
                                      if (!hecho) return std::unexpected(hecho.error());
                                      hechas += conteo.total;
                                      return true;
                                  });
    if (!construidas) return std::unexpected(construidas.error());
    if (hechas != total) return std::unexpected(ErrorTabla::csv(std::string(kRecuento)));
    return con_bloques(std::move(tabla), std::move(bloques));
}

}  // namespace

std::string nombre_tabla_de_ruta(const std::filesystem::path& ruta) {
    std::string nombre = ruta.filename().string();
    if (nombre.empty() || !utf8_valido(nombre)) return std::string(kSinNombre);
    return nombre;
}

std::expected<TablaDatos, ErrorTabla> cargar_tabla_csv_bytes(std::string_view bytes, std::string nombre,
                                                             const CargaCsv& carga) {
    return tabla_desde_bytes(bytes, nombre, carga, nullptr);
}

std::expected<TablaDatos, ErrorTabla> cargar_tabla_csv_bytes(std::string_view bytes, std::string nombre,
                                                             SeparadorPorDefecto separador, std::size_t memoria) {
    return tabla_desde_bytes(bytes, nombre, {separador, memoria}, nullptr);
}

std::expected<TablaDatos, ErrorTabla> cargar_tabla_csv_bytes(std::string_view bytes, std::string nombre,
                                                             SeparadorPorDefecto separador) {
    return tabla_desde_bytes(bytes, nombre, {separador, memoria_disponible()}, nullptr);
}

namespace detalle {

std::expected<TablaDatos, ErrorTabla> cargar_tabla_csv_fuente(FuenteBytes& fuente, const std::string& nombre,
                                                              const CargaCsv& carga, std::size_t bytes_ventana) {
    try {
        return tabla_por_tramos(fuente, nombre, carga, std::max<std::size_t>(bytes_ventana, 1));
    } catch (const std::bad_alloc&) {
        return std::unexpected(ErrorTabla::csv(std::string(kSinMemoria)));
    }
}

}  // namespace detalle

std::expected<TablaDatos, ErrorTabla> cargar_tabla_csv_fuente(FuenteBytes& fuente, std::string nombre,
                                                              const CargaCsv& carga) {
    return detalle::cargar_tabla_csv_fuente(fuente, nombre, carga, kBytesVentana);
}

std::expected<TablaDatos, ErrorTabla> cargar_tabla_csv(const std::filesystem::path& ruta,
                                                       SeparadorPorDefecto separador) {
    const std::string nombre = nombre_tabla_de_ruta(ruta);
    {
        ArchivoEnMemoria archivo;
        if (archivo.abrir(ruta)) return tabla_desde_bytes(archivo.bytes(), nombre, {separador, memoria_disponible()}, &archivo);
    }
    std::expected<std::string, ErrorTabla> bytes;
    try {
        bytes = leer_archivo(ruta);
    } catch (const std::bad_alloc&) {
        return std::unexpected(ErrorTabla::io(ruta.string() + ": memoria insuficiente"));
    }
    if (!bytes) return std::unexpected(bytes.error());
    return tabla_desde_bytes(*bytes, nombre, {separador, memoria_disponible()}, nullptr);
}

std::expected<std::vector<std::string>, ErrorTabla> listar_hojas_excel(const std::filesystem::path& ruta) {
    try {
        auto libro = abrir_libro(ruta);
        if (!libro) return std::unexpected(ErrorTabla::excel(libro.error()));
        return libro->nombres_hojas();
    } catch (const std::bad_alloc&) {
        return std::unexpected(ErrorTabla::excel("memoria insuficiente para leer el libro"));
    }
}

namespace {

// The named sheet, or the first, of an open book of `bytes` bytes as a table.
std::expected<TablaDatos, ErrorTabla> tabla_de_libro(Libro libro, const std::optional<std::string>& hoja,
                                                     std::string nombre, std::size_t bytes) {
    std::string elegida;
    if (hoja) {
        elegida = *hoja;
    } else {
        if (libro.nombres_hojas().empty()) return std::unexpected(ErrorTabla::excel(std::string(kLibroSinHojas)));
        elegida = libro.nombres_hojas().front();
    }
    auto rango = libro.leer_hoja(elegida);
    if (!rango) return std::unexpected(ErrorTabla::excel(rango.error()));
    // The sheet's range is the rectangle around its used cells: two cells far apart in a
    // small book stand for a table of empty cells.
    if (auto motivo = demasiadas_celdas_vacias(rango->filas(), rango->ancho, rango->celdas_guardadas(), bytes))
        return std::unexpected(ErrorTabla::excel(std::move(*motivo)));
    // The book's bytes and shared strings are no longer needed while the rows are built, nor
    // what reading the sheet left free: the rows take fresh pages of their own, not those.
    { const Libro soltado = std::move(libro); }
    malloc_trim(0);
    return rango_excel_a_tabla(std::move(*rango), std::move(nombre));
}

}  // namespace

std::expected<TablaDatos, ErrorTabla> cargar_tabla_hoja_excel(const std::filesystem::path& ruta,
                                                              const std::optional<std::string>& hoja,
                                                              LibroNoReconocido no_reconocido) {
    try {
        std::string nombre = nombre_tabla_de_ruta(ruta);
        auto libro = abrir_libro(ruta);
        if (!libro) {
            if (no_reconocido == LibroNoReconocido::PorExtension && !extension_de_lector(ruta))
                return std::unexpected(ErrorTabla::excel(std::string(kFormatoDesconocido)));
            return std::unexpected(ErrorTabla::excel(libro.error()));
        }
        std::error_code error;
        const std::uintmax_t bytes = std::filesystem::file_size(ruta, error);
        return tabla_de_libro(std::move(*libro), hoja, std::move(nombre), error ? 0 : static_cast<std::size_t>(bytes));
    } catch (const std::bad_alloc&) {
        return std::unexpected(ErrorTabla::excel("memoria insuficiente para leer el libro"));
    }
}

std::expected<TablaDatos, ErrorTabla> cargar_tabla_hoja_excel_bytes(std::string bytes, std::string nombre,
                                                                    const std::optional<std::string>& hoja) {
    try {
        const std::size_t tamano = bytes.size();
        auto libro = abrir_libro_bytes(std::move(bytes));
        if (!libro) return std::unexpected(ErrorTabla::excel(libro.error()));
        return tabla_de_libro(std::move(*libro), hoja, std::move(nombre), tamano);
    } catch (const std::bad_alloc&) {
        return std::unexpected(ErrorTabla::excel("memoria insuficiente para leer el libro"));
    }
}

}  // namespace tabro
