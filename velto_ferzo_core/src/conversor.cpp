// The universal converter: one table from any supported file, its reader chosen by its
// extension in the suite's table of file kinds, and ZIP archives read member by member
// (libzip) into one appended table.
#include "velto_ferzo_core/conversor.hpp"
#include "velto_ferzo_core/pdf_extractor.hpp"

#include "comun.hpp"
#include "registros.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/cargadores.hpp"
#include "tabro_core/csv.hpp"
#include "tabro_core/decodificacion.hpp"
#include "tabro_core/multitabla.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_core/tipos_archivo.hpp"

#include <zip.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <new>

namespace ferzo {

namespace {

constexpr std::string_view kSinCompatibles =
    "El ZIP no contenía archivos compatibles (CSV, TSV, JSON, JSONL, XML, PDF u .vtbr).";

// The extension as the converter compares it: after the file name's last dot, A-Z lowered;
// empty when there is none.
std::string extension_de(std::string_view nombre) {
    const auto e = tabro::extension_de_ruta(nombre);
    if (!e || !tabro::utf8_valido(*e)) return {};
    return tabro::a_minusculas_ascii(*e);
}

std::string ruta_texto(const std::filesystem::path& ruta) { return tabro::ruta_como_texto(ruta); }

std::string sin_memoria(const std::filesystem::path& ruta) {
    return "Memoria insuficiente para convertir '" + ruta_texto(ruta) + "'.";
}

std::expected<std::string, std::string> leer_bytes(const std::filesystem::path& ruta) {
    auto bytes = tabro::leer_archivo(ruta);
    if (!bytes) return std::unexpected("No se pudo leer '" + ruta_texto(ruta) + "': " + bytes.error().detalle);
    return std::move(*bytes);
}

std::expected<TablaDatos, std::string> de_error_tabla(std::expected<TablaDatos, ErrorTabla> r) {
    if (!r) return std::unexpected(r.error().mensaje());
    return std::move(*r);
}

std::expected<TablaDatos, std::string> desde_vtbr(std::string_view bytes, std::string_view ruta) {
    auto proyecto = tabro::ProyectoVtbr::desde_json(bytes);
    if (!proyecto) return std::unexpected(proyecto.error().mensaje());
    if (!proyecto->tabla) return std::unexpected("El proyecto '" + std::string(ruta) + "' no contiene tabla.");
    return std::move(*proyecto->tabla);
}

// The PDF's table, with the pages it leaves out named.
std::expected<ResultadoConversion, std::string> tabla_pdf(std::string_view bytes, std::string_view nombre,
                                                          const OpcionesPdf& opciones) {
    auto r = extraer_tabla_pdf(bytes, nombre, opciones);
    if (!r) return std::unexpected(std::move(r.error()));
    return ResultadoConversion{std::move(r->tabla), std::move(r->aviso)};
}

std::expected<ResultadoConversion, std::string> sin_aviso(std::expected<TablaDatos, std::string> r) {
    if (!r) return std::unexpected(std::move(r.error()));
    return ResultadoConversion{std::move(*r), {}};
}

using tabro::LectorArchivo;
using tabro::ProgramaDatos;

// Delimited text of a kind read with tabs (.tsv) is, whatever its first line holds.
SeparadorPorDefecto separador_de_extension(std::string_view ext) {
    const tabro::FilaTipoArchivo* tipo = tabro::tipo_de_extension(ext);
    return tipo && tipo->tabulador ? SeparadorPorDefecto::Tabulador : SeparadorPorDefecto::Automatico;
}

// A delimited member's table keeps room in its rows for the source column put in front, and
// is weighed with it, within `memoria` (what the tables made so far leave of the archive's
// budget) and what the system has now.
tabro::CargaCsv carga_de_miembro(std::string_view ext, std::uint64_t memoria) {
    return {separador_de_extension(ext),
            static_cast<std::size_t>(std::min<std::uint64_t>(memoria, tabro::memoria_disponible())), 1};
}

// The reader of an archive member of the extension `ext`: none for a kind not read inside an
// archive.
std::optional<LectorArchivo> lector_de_miembro(std::string_view ext) {
    return tabro::lector_de_extension(ext, ProgramaDatos::MiembroZip);
}

// The table of one archive member read by `lector`, or its reader's message.
std::expected<ResultadoConversion, std::string> tabla_de_miembro(LectorArchivo lector, std::string bytes,
                                                                 const std::string& nombre,
                                                                 const OpcionesPdf& opciones_pdf,
                                                                 std::uint64_t memoria) {
    switch (lector) {
        case LectorArchivo::Delimitado:
            return sin_aviso(de_error_tabla(
                tabro::cargar_tabla_csv_bytes(bytes, nombre, carga_de_miembro(extension_de(nombre), memoria))));
        case LectorArchivo::Pdf: return tabla_pdf(bytes, nombre, opciones_pdf);
        case LectorArchivo::Xml: return sin_aviso(tabla_desde_xml(bytes, nombre));
        case LectorArchivo::Json: return sin_aviso(tabla_desde_json(bytes, nombre));
        case LectorArchivo::JsonLineas: return sin_aviso(tabla_desde_jsonl(bytes, nombre));
        case LectorArchivo::Libro: return sin_aviso(de_error_tabla(tabla_desde_excel_bytes(std::move(bytes), nombre)));
        case LectorArchivo::Proyecto: return sin_aviso(desde_vtbr(decodificar_texto(bytes), nombre));
        case LectorArchivo::Zip: break;  // an archive inside one is left out before it is read
    }
    return std::unexpected("'" + nombre + "' es de un tipo que no se lee dentro de un ZIP.");
}

struct CerrarZip {
    void operator()(zip_t* z) const noexcept { zip_discard(z); }
};
struct CerrarMiembro {
    void operator()(zip_file_t* f) const noexcept { zip_fclose(f); }
};

std::string megabytes(std::uint64_t bytes) { return std::to_string((bytes + (1U << 20) - 1) >> 20); }

// Why a member's whole content was not read.
enum class SinMiembro : unsigned char {
    Ilegible,     // a bad checksum, a broken stream: left out like a member that does not convert
    Tope,         // more than kBytesMiembroZip
    Presupuesto,  // more than the archive's members may inflate to together
    Excede,       // more than the size the archive declares for it
    Grande,       // a delimited member whose own table, weighed as it was read, would not fit: left out
    Prevista,     // a delimited member that fits, but not with the tables the members after it foretell
};

// The whole member, inflating to at most `presupuesto` bytes (and kBytesMiembroZip). A member
// whose size is declared is read into room of that size and no further: one that inflates
// past it is not a member this archive describes.
std::expected<std::string, SinMiembro> leer_miembro(zip_file_t* f, const zip_stat_t& st, std::uint64_t presupuesto,
                                                    std::uint64_t& inflados) {
    const std::uint64_t limite = std::min(kBytesMiembroZip, presupuesto);
    const SinMiembro pasado = limite == kBytesMiembroZip ? SinMiembro::Tope : SinMiembro::Presupuesto;
    const bool declarado = (st.valid & ZIP_STAT_SIZE) != 0;
    std::string bytes;
    if (declarado) {
        if (st.size > limite) return std::unexpected(pasado);
        bytes.reserve(static_cast<std::size_t>(st.size));
    }
    char pieza[1 << 16];
    for (;;) {
        const zip_int64_t n = zip_fread(f, pieza, sizeof pieza);
        if (n < 0) return std::unexpected(SinMiembro::Ilegible);
        if (n == 0) break;
        inflados += static_cast<std::uint64_t>(n);
        const std::uint64_t hasta = bytes.size() + static_cast<std::uint64_t>(n);
        if (declarado && hasta > st.size) return std::unexpected(SinMiembro::Excede);
        if (hasta > limite) return std::unexpected(pasado);
        if (hasta > bytes.capacity()) {
            // Without a declared size the room grows, and while it does the old room and the
            // new are both held: both are weighed.
            const std::uint64_t nueva = std::min(std::max<std::uint64_t>(2 * bytes.capacity(), hasta), limite);
            if (bytes.capacity() + nueva > presupuesto) return std::unexpected(SinMiembro::Presupuesto);
            bytes.reserve(static_cast<std::size_t>(nueva));
        }
        bytes.append(pieza, static_cast<std::size_t>(n));
    }
    return bytes;
}

// What a table takes: its padded cells, and at most the bytes it was read from as its texts.
std::uint64_t coste_tabla(std::uint64_t filas, std::uint64_t columnas, std::uint64_t bytes) {
    return filas * columnas * sizeof(ValorCelda) + bytes;
}

// What the table of a delimited member will take, weighed before it is built as the loader
// weighs it: a row a line, as wide as the first line (and the member's own column). Its
// bytes are added as they come.
class PrevistoCsv {
public:
    void anadir(std::string_view pieza) {
        if (pieza.empty()) return;
        if (!primera_entera_) {
            const std::size_t fin = std::min(pieza.find('\n'), pieza.size());
            primera_.append(pieza.substr(0, fin));
            primera_entera_ = fin < pieza.size();
        }
        lineas_ += static_cast<std::uint64_t>(std::count(pieza.begin(), pieza.end(), '\n'));
        bytes_ += pieza.size();
        ultimo_ = pieza.back();
    }
    std::uint64_t columnas(SeparadorPorDefecto separador) const {
        const char delimitador = tabro::delimitador_de(separador, primera_);
        return static_cast<std::uint64_t>(std::count(primera_.begin(), primera_.end(), delimitador)) + 2;
    }
    std::uint64_t coste(SeparadorPorDefecto separador) const {
        return coste_tabla(lineas_, columnas(separador), bytes_);
    }
    // Why the table would not fit in `memoria`, in the loader's words; none when it would.
    std::optional<std::string> no_cabe(SeparadorPorDefecto separador, std::uint64_t memoria) const {
        // The lines after the header's, the last one without its line end too.
        const std::uint64_t lineas = lineas_ + (bytes_ > 0 && ultimo_ != '\n' ? 1 : 0);
        const std::uint64_t filas = lineas > 0 ? lineas - 1 : 0;
        const std::uint64_t ancho = columnas(separador);
        const auto a_size = [](std::uint64_t v) {
            return static_cast<std::size_t>(std::min<std::uint64_t>(v, SIZE_MAX));
        };
        return tabro::tabla_demasiado_grande(a_size(filas), a_size(ancho), a_size(filas * ancho), a_size(bytes_),
                                             a_size(bytes_), a_size(memoria));
    }

private:
    std::string primera_;
    bool primera_entera_ = false;
    std::uint64_t lineas_ = 0;
    std::uint64_t bytes_ = 0;
    char ultimo_ = '\n';
};

// What a member gives at a time when it is read as it inflates.
constexpr std::size_t kBytesPiezaMiembro = std::size_t{1} << 20;

// Why a delimited member weighed before its table is built is not read on: none, or
// SinMiembro::Grande (with its reason) or SinMiembro::Prevista.
using PesoMiembro = std::function<std::optional<SinMiembro>(const PrevistoCsv& previsto, std::uint64_t bytes_leidos)>;

// A member's bytes as they inflate, within the limits leer_miembro keeps; past one, or on a
// broken stream, the source fails and says why in `fallo` (and, for a broken stream, the
// reader of the archive's words in `detalle_fallo`). Every byte inflated, in every reading,
// is added to `inflados`.
class FuenteMiembro final : public tabro::FuenteBytes {
public:
    FuenteMiembro(zip_t* zip, zip_uint64_t indice, const zip_stat_t& st, std::uint64_t presupuesto,
                  std::unique_ptr<zip_file_t, CerrarMiembro> abierto, std::uint64_t& inflados)
        : zip_(zip), indice_(indice), st_(st), limite_(std::min(kBytesMiembroZip, presupuesto)),
          pasado_(limite_ == kBytesMiembroZip ? SinMiembro::Tope : SinMiembro::Presupuesto),
          miembro_(std::move(abierto)), inflados_(inflados) {
        if ((st_.valid & ZIP_STAT_SIZE) != 0 && st_.size > limite_) fallo_ = pasado_;
    }

    // A delimited member is weighed as its reader's first whole reading goes by, instead of in
    // a reading of its own: at the end of it `peso` is asked about the table foreseen from the
    // bytes read, and when it gives a reason the reading fails with it before the reader
    // builds anything.
    void pesar(PesoMiembro peso) { peso_ = std::move(peso); }

    std::expected<bool, std::string> leer(std::string& destino) override {
        if (fallo_) return std::unexpected(std::string(kFallo));
        if (!miembro_) miembro_.reset(zip_fopen_index(zip_, indice_, 0));
        if (!miembro_) {
            detalle_fallo_ = zip_strerror(zip_);
            return fallar(SinMiembro::Ilegible);
        }
        zip_int64_t n = 0;
        // Inflated straight into the window, whose new room is not cleared first. (The size
        // the operation is handed may be the grown capacity, not the size asked for.)
        const std::size_t antes = destino.size();
        destino.resize_and_overwrite(antes + kBytesPiezaMiembro, [&](char* p, std::size_t) {
            n = zip_fread(miembro_.get(), p + antes, kBytesPiezaMiembro);
            return antes + static_cast<std::size_t>(std::max<zip_int64_t>(n, 0));
        });
        if (n < 0) {
            detalle_fallo_ = zip_file_strerror(miembro_.get());
            return fallar(SinMiembro::Ilegible);
        }
        if (n == 0) {
            if (peso_) {
                const std::optional<SinMiembro> por = peso_(previsto_, leidos_);
                peso_ = nullptr;
                if (por) return fallar(*por);
            }
            return false;
        }
        inflados_ += static_cast<std::uint64_t>(n);
        leidos_ += static_cast<std::uint64_t>(n);
        if ((st_.valid & ZIP_STAT_SIZE) != 0 && leidos_ > st_.size) return fallar(SinMiembro::Excede);
        if (leidos_ > limite_) return fallar(pasado_);
        if (peso_) previsto_.anadir(std::string_view(destino).substr(antes));
        return true;
    }

    std::expected<void, std::string> reiniciar() override {
        if (fallo_) return std::unexpected(std::string(kFallo));
        miembro_.reset();
        leidos_ = 0;
        // A reading given up before its end weighed nothing: the next one weighs afresh.
        previsto_ = {};
        return {};
    }

    std::optional<SinMiembro> fallo() const noexcept { return fallo_; }
    const std::string& detalle_fallo() const noexcept { return detalle_fallo_; }
    // The bytes of the last reading so far.
    std::uint64_t leidos() const noexcept { return leidos_; }

private:
    // The readers pass it on; the archive's loop says what the member did from `fallo`.
    static constexpr std::string_view kFallo = "el miembro no se pudo leer entero";
    std::unexpected<std::string> fallar(SinMiembro por) {
        fallo_ = por;
        return std::unexpected(std::string(kFallo));
    }

    zip_t* zip_;
    zip_uint64_t indice_;
    zip_stat_t st_;
    std::uint64_t limite_;
    SinMiembro pasado_;
    std::unique_ptr<zip_file_t, CerrarMiembro> miembro_;
    std::uint64_t& inflados_;
    std::uint64_t leidos_ = 0;
    std::optional<SinMiembro> fallo_;
    std::string detalle_fallo_;
    PesoMiembro peso_;  // until the member is weighed
    PrevistoCsv previsto_;
};

bool es_carpeta(std::string_view nombre) { return nombre.ends_with('/') || nombre.ends_with('\\'); }

// The name of a member the reader reads: none for a folder or a member of another kind.
std::optional<std::string> miembro_leido(const zip_stat_t& st) {
    if ((st.valid & ZIP_STAT_NAME) == 0) return std::nullopt;
    std::string nombre = st.name;
    if (es_carpeta(nombre) || !lector_de_miembro(extension_de(nombre))) return std::nullopt;
    return nombre;
}

// A member the archive's table leaves out, and why.
struct Omision {
    enum class Motivo : unsigned char {
        Ilegible,  // its content or its reader failed: `detalle` says how
        Grande,    // its table would not fit: `detalle` says by how much
        Tipo,      // of a kind not read inside an archive
    };
    Motivo motivo;
    std::string miembro;
    std::string detalle;
};

// A reader's message inside a sentence of ours: without its closing period.
std::string_view sin_punto(std::string_view texto) {
    if (texto.ends_with('.') && !texto.ends_with("...")) texto.remove_suffix(1);
    return texto;
}

// "'a.json' no se pudo leer (...); 'b.csv' es demasiado grande (...); 'c.png' y 'd.zip' son de
// tipos que no se leen dentro de un ZIP": each member with its reason, in the archive's order,
// the members of kinds not read together at the end.
std::string lista_de_omisiones(const std::vector<Omision>& omisiones) {
    std::string texto;
    const auto separar = [&] {
        if (!texto.empty()) texto += "; ";
    };
    std::vector<const Omision*> de_otro_tipo;
    for (const Omision& o : omisiones) {
        if (o.motivo == Omision::Motivo::Tipo) {
            de_otro_tipo.push_back(&o);
            continue;
        }
        separar();
        texto += "'" + o.miembro + "' ";
        texto += o.motivo == Omision::Motivo::Ilegible ? "no se pudo leer (" : "es demasiado grande (";
        texto += sin_punto(o.detalle);
        texto += ")";
    }
    if (!de_otro_tipo.empty()) {
        separar();
        for (std::size_t i = 0; i < de_otro_tipo.size(); ++i) {
            if (i > 0) texto += i + 1 == de_otro_tipo.size() ? " y " : ", ";
            texto += "'" + de_otro_tipo[i]->miembro + "'";
        }
        texto += de_otro_tipo.size() == 1 ? " es de un tipo que no se lee dentro de un ZIP"
                                          : " son de tipos que no se leen dentro de un ZIP";
    }
    return texto;
}

// What the archive's table leaves out: the members omitted, then what the members read left
// out of their own tables (a PDF's unreadable pages), each after its member's name.
std::string aviso_del_zip(const std::vector<Omision>& omisiones, const std::vector<std::string>& avisos_miembros) {
    std::string aviso;
    if (!omisiones.empty()) {
        aviso = omisiones.size() == 1 ? "Se omitió 1 miembro del ZIP: "
                                      : "Se omitieron " + std::to_string(omisiones.size()) + " miembros del ZIP: ";
        aviso += lista_de_omisiones(omisiones) + ".";
    }
    for (const std::string& a : avisos_miembros) {
        if (!aviso.empty()) aviso += ' ';
        aviso += a;
    }
    return aviso;
}

}  // namespace

void insertar_columna_origen(TablaDatos& tabla, std::string_view encabezado, std::string_view valor) {
    tabla.normalizar();
    tabla.encabezados.insert(tabla.encabezados.begin(), std::string(encabezado));
    tabla.tipos_columnas.insert(tabla.tipos_columnas.begin(), TipoColumna::Texto);
    tabla.filas.insertar_columna(0);
    const ValorCelda celda = ValorCelda::texto(valor);
    for (const tabro::FilaMutable& fila : tabla.filas.mutables()) fila[0] = celda;
    std::map<std::uint64_t, std::string> columnas;
    for (auto& [c, f] : tabla.formulas_columna) columnas.emplace(c + 1, std::move(f));
    tabla.formulas_columna = std::move(columnas);
    std::map<std::string, std::string> celdas;
    for (auto& [clave, f] : tabla.formulas_celda) {
        if (const auto fc = tabro::parsear_clave_celda(clave))
            celdas.insert_or_assign(tabro::clave_formula_celda(fc->first, fc->second + 1), std::move(f));
    }
    tabla.formulas_celda = std::move(celdas);
}

namespace {

// The archive over its own descriptor, or the message of why the file is not one.
std::expected<std::unique_ptr<zip_t, CerrarZip>, std::string> abrir_zip(const std::filesystem::path& ruta,
                                                                       const std::string& ruta_txt) {
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected("No se pudo abrir el ZIP '" + ruta_txt + "': " + tabro::texto_error_sistema(errno));
    int codigo = 0;
    std::unique_ptr<zip_t, CerrarZip> zip(zip_fdopen(fd, ZIP_RDONLY, &codigo));
    if (zip) return zip;
    ::close(fd);
    zip_error_t error;
    zip_error_init_with_code(&error, codigo);
    std::string texto = zip_error_strerror(&error);
    zip_error_fini(&error);
    // The file is open: what the reader calls a missing file is a directory entry that
    // points past the archive, or declares a size it does not have (0xFFFFFFFF without
    // its 64-bit record).
    if (codigo == ZIP_ER_NOENT)
        texto = "su directorio declara tamaños o posiciones que el archivo no tiene (" + texto + ")";
    return std::unexpected("Archivo ZIP inválido '" + ruta_txt + "': " + texto);
}

// What reading an archive's members shares: its budget, the tables made so far and what
// was left out.
struct LecturaZip {
    zip_t* zip;
    const OpcionesPdf& opciones_pdf;
    std::uint64_t memoria;
    std::size_t bytes_ventana;
    std::uint64_t& inflado_en_total;
    std::string no_cabe;
    // The sizes the members declare, and the part of them still to be read.
    std::vector<std::uint64_t> declarados{};
    std::uint64_t por_declarar = 0;
    std::optional<TablaDatos> primera{};
    std::optional<tabro::AnexadorTablas> anexador{};
    std::vector<Omision> omisiones{};
    std::vector<std::string> avisos_miembros{};
    std::size_t filas = 0, celdas = 0;
    std::uint64_t inflados = 0, coste = 0;
    // The least a member's table took per byte it was read from, so far: what the members
    // still to be read will take at least, by the sizes they declare.
    std::optional<double> por_byte{};

    std::string fuera_de_presupuesto(const std::string& nombre) const {
        return no_cabe + "al descomprimir '" + nombre + "' sus miembros pasan de " + megabytes(memoria) +
               " MB, la memoria disponible para la tabla.";
    }
    std::string demasiado(double bytes_tabla) const {
        return no_cabe + "sus miembros darían una tabla de unos " + megabytes(static_cast<std::uint64_t>(bytes_tabla)) +
               " MB y solo hay " + megabytes(memoria) + " MB disponibles.";
    }
    // The tables made so far, one more of `de_esta` bytes, and the members still to be read
    // at the lesser of `esta_por_byte` and the least per byte so far.
    double previsto(std::uint64_t de_esta, double esta_por_byte) const {
        return static_cast<double>(coste + de_esta) +
               std::min(por_byte.value_or(esta_por_byte), esta_por_byte) * static_cast<double>(por_declarar);
    }
};

// One budget for what the members inflate to together: first against the sizes the
// directory declares (here), then against the bytes as they come.
std::optional<std::string> declarar_miembros(LecturaZip& z, zip_int64_t miembros) {
    z.declarados.assign(static_cast<std::size_t>(std::max<zip_int64_t>(miembros, 0)), 0);
    for (zip_int64_t i = 0; i < miembros; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.zip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0)
            continue;
        const auto nombre = miembro_leido(st);
        if (!nombre) continue;
        if (st.size > kBytesMiembroZip)
            return z.no_cabe + "'" + *nombre + "' se descomprime en " + megabytes(st.size) + " MB, más de los " +
                   megabytes(kBytesMiembroZip) + " MB que se leen de un miembro.";
        z.por_declarar += st.size;
        if (z.por_declarar > z.memoria) return z.fuera_de_presupuesto(*nombre);
        z.declarados[static_cast<std::size_t>(i)] = st.size;
    }
    return std::nullopt;
}

// A member read: its table or why it gave none, and the bytes it was read from.
struct MiembroLeido {
    std::string nombre;
    std::expected<ResultadoConversion, std::string> hecha;
    std::uint64_t leidos;
};

// A member of a kind read here, open for reading.
struct MiembroAbierto {
    zip_uint64_t indice;
    std::unique_ptr<zip_file_t, CerrarMiembro> archivo;
    zip_stat_t st;
    std::string nombre;
    std::string ext;
    LectorArchivo lector;
};

// The member at `i` opened; none when it is left out (a folder, or the omission recorded),
// the archive's message when the archive cannot be read further.
std::expected<std::optional<MiembroAbierto>, std::string> abrir_miembro(LecturaZip& z, zip_int64_t i) {
    const auto indice = static_cast<zip_uint64_t>(i);
    std::unique_ptr<zip_file_t, CerrarMiembro> miembro(zip_fopen_index(z.zip, indice, 0));
    if (!miembro) {
        // A compression method the reader lacks only makes the member unreadable.
        if (zip_error_code_zip(zip_get_error(z.zip)) != ZIP_ER_COMPNOTSUPP)
            return std::unexpected("Error leyendo entrada ZIP #" + std::to_string(i) + ": " + zip_strerror(z.zip));
        zip_error_clear(z.zip);
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z.zip, indice, 0, &st) != 0 || (st.valid & ZIP_STAT_NAME) == 0) return std::nullopt;
    std::string nombre = st.name;
    if (es_carpeta(nombre)) return std::nullopt;
    std::string ext = extension_de(nombre);
    const std::optional<LectorArchivo> lector = lector_de_miembro(ext);
    if (!lector) {
        z.omisiones.push_back({Omision::Motivo::Tipo, nombre, {}});
        return std::nullopt;
    }
    if (!miembro) {
        z.omisiones.push_back({Omision::Motivo::Ilegible, nombre, "su método de compresión no se admite"});
        return std::nullopt;
    }
    return MiembroAbierto{indice, std::move(miembro), st, std::move(nombre), std::move(ext), *lector};
}

// The open member read into a table; none when it is left out (the omission recorded), the
// archive's message when the archive cannot be converted.
std::expected<std::optional<MiembroLeido>, std::string> leer_miembro_zip(LecturaZip& z, MiembroAbierto abierto) {
    const zip_uint64_t indice = abierto.indice;
    std::unique_ptr<zip_file_t, CerrarMiembro>& miembro = abierto.archivo;
    const zip_stat_t& st = abierto.st;
    const std::string& nombre = abierto.nombre;
    const std::string& ext = abierto.ext;
    const LectorArchivo lector = abierto.lector;
    std::uint64_t leidos = 0;
    const auto por_byte_de = [&](std::uint64_t de_esta) {
        return static_cast<double>(de_esta) / static_cast<double>(std::max<std::uint64_t>(leidos, 1));
    };
    // What the tables made so far leave of the budget for this member's.
    const std::uint64_t para_esta = z.memoria - std::min(z.memoria, z.coste);
    // A delimited member is weighed before its table is built: one whose own table would
    // not fit is left out, and an archive of many large ones stops without building any.
    std::optional<std::uint64_t> previsto_csv;
    std::optional<std::string> por_que_grande;
    const auto pesar_csv = [&](const PrevistoCsv& p, std::uint64_t bytes_leidos) -> std::optional<SinMiembro> {
        leidos = bytes_leidos;
        previsto_csv = p.coste(separador_de_extension(ext));
        por_que_grande = p.no_cabe(separador_de_extension(ext), para_esta);
        if (por_que_grande) return SinMiembro::Grande;
        if (z.por_declarar > 0 && z.previsto(*previsto_csv, por_byte_de(*previsto_csv)) > static_cast<double>(z.memoria))
            return SinMiembro::Prevista;
        return std::nullopt;
    };
    // A member not read whole: the archive's message, or none when the member is left out
    // (with `detalle`, its reason).
    const auto no_leido = [&](SinMiembro por, std::string_view detalle) -> std::optional<std::string> {
        switch (por) {
            case SinMiembro::Presupuesto: return z.fuera_de_presupuesto(nombre);
            case SinMiembro::Tope:
                return z.no_cabe + "'" + nombre + "' se descomprime en más de " + megabytes(kBytesMiembroZip) +
                       " MB, lo más que se lee de un miembro.";
            case SinMiembro::Excede:
                return z.no_cabe + "'" + nombre + "' se descomprime en más de los " + std::to_string(st.size) +
                       " bytes que declara.";
            case SinMiembro::Prevista: return z.demasiado(z.previsto(*previsto_csv, por_byte_de(*previsto_csv)));
            case SinMiembro::Ilegible:
                z.omisiones.push_back(
                    {Omision::Motivo::Ilegible, nombre, "su contenido está dañado: " + std::string(detalle)});
                break;
            case SinMiembro::Grande:
                z.omisiones.push_back({Omision::Motivo::Grande, nombre, por_que_grande.value_or(std::string())});
                break;
        }
        return std::nullopt;
    };
    // The archive's message when there is one, else the member left out.
    const auto sin_tabla = [](std::optional<std::string> mensaje) -> std::expected<std::optional<MiembroLeido>, std::string> {
        if (mensaje) return std::unexpected(std::move(*mensaje));
        return std::nullopt;
    };
    const bool delimitado = lector == LectorArchivo::Delimitado;
    // A member of one window is read whole, in one inflation. A larger delimited or JSON
    // Lines member, or one that declares no size, is read as it inflates (and inflated
    // again where its reader reads twice): its table is built without its bytes held.
    const bool por_piezas = (delimitado || lector == LectorArchivo::JsonLineas) &&
                            ((st.valid & ZIP_STAT_SIZE) == 0 || st.size > z.bytes_ventana);
    std::expected<ResultadoConversion, std::string> hecha = std::unexpected(std::string());
    try {
        if (por_piezas) {
            FuenteMiembro fuente(z.zip, indice, st, z.memoria - z.inflados, std::move(miembro), z.inflado_en_total);
            if (delimitado) fuente.pesar(pesar_csv);
            auto r = delimitado ? de_error_tabla(tabro::detalle::cargar_tabla_csv_fuente(
                                      fuente, nombre, carga_de_miembro(ext, para_esta), z.bytes_ventana))
                                : tabla_desde_jsonl_fuente(fuente, nombre, z.bytes_ventana);
            if (const auto fallo = fuente.fallo()) return sin_tabla(no_leido(*fallo, fuente.detalle_fallo()));
            leidos = fuente.leidos();
            hecha = sin_aviso(std::move(r));
        } else {
            auto leido = leer_miembro(miembro.get(), st, z.memoria - z.inflados, z.inflado_en_total);
            if (!leido) return sin_tabla(no_leido(leido.error(), zip_file_strerror(miembro.get())));
            miembro.reset();
            leidos = leido->size();
            if (delimitado) {
                PrevistoCsv p;
                p.anadir(*leido);
                if (const auto por = pesar_csv(p, leidos)) return sin_tabla(no_leido(*por, {}));
            }
            hecha = tabla_de_miembro(lector, std::move(*leido), nombre, z.opciones_pdf, para_esta);
        }
    } catch (const std::bad_alloc&) {
        // What the member's reading held is given back as the exception leaves it.
        z.omisiones.push_back({Omision::Motivo::Grande, nombre, "no cabe en la memoria disponible"});
        return std::nullopt;
    }
    return MiembroLeido{nombre, std::move(hecha), leidos};
}

// A member's table, with its origin column, joined to those before it; the archive's
// message when the tables so far, or those the members still to read foretell, do not fit.
std::optional<std::string> reunir_tabla(LecturaZip& z, const std::string& nombre, ResultadoConversion hecha,
                                        std::uint64_t leidos) {
    const auto por_byte_de = [&](std::uint64_t de_esta) {
        return static_cast<double>(de_esta) / static_cast<double>(std::max<std::uint64_t>(leidos, 1));
    };
    TablaDatos& tabla = hecha.tabla;
    if (!hecha.aviso.empty()) z.avisos_miembros.push_back("'" + nombre + "': " + hecha.aviso);
    insertar_columna_origen(tabla, "Archivo_ZIP", nombre);
    const std::uint64_t de_esta = coste_tabla(tabla.filas.size(), tabla.encabezados.size(), leidos);
    z.por_byte = std::min(z.por_byte.value_or(por_byte_de(de_esta)), por_byte_de(de_esta));
    z.filas += tabla.filas.size();
    z.celdas += tabla.filas.size() * tabla.encabezados.size();
    if (!z.primera && !z.anexador) {
        z.coste = de_esta;
        z.primera = std::move(tabla);
    } else {
        // Members that each bring their own columns would pad every earlier row: the
        // appended table is bounded by what the archive held, as any loaded table is.
        if (!z.anexador) {
            z.anexador.emplace(*z.primera);
            z.primera.reset();
        }
        const std::size_t columnas = z.anexador->columnas_con(tabla);
        z.coste = coste_tabla(z.filas, columnas, z.inflados);
        const auto libre = static_cast<std::size_t>(std::min<std::uint64_t>(z.memoria, tabro::memoria_disponible()));
        if (auto motivo = detalle::demasiado_grande(z.filas, columnas, z.celdas, 0, z.inflados, libre)) return motivo;
        if (auto r = z.anexador->anexar(tabla); !r) return r.error().mensaje();
    }
    if (z.por_declarar > 0 && z.previsto(0, *z.por_byte) > static_cast<double>(z.memoria))
        return z.demasiado(z.previsto(0, *z.por_byte));
    return std::nullopt;
}

// The archive's table once every member was read.
std::expected<ResultadoConversion, std::string> tabla_del_zip(LecturaZip& z) {
    if (z.anexador)
        return ResultadoConversion{std::move(*z.anexador).terminar("ZIP consolidado"),
                                   aviso_del_zip(z.omisiones, z.avisos_miembros)};
    if (z.primera) return ResultadoConversion{std::move(*z.primera), aviso_del_zip(z.omisiones, z.avisos_miembros)};
    // No member gave a table: the members that were of a kind read here say why.
    if (std::all_of(z.omisiones.begin(), z.omisiones.end(),
                    [](const Omision& o) { return o.motivo == Omision::Motivo::Tipo; }))
        return std::unexpected(std::string(kSinCompatibles));
    return std::unexpected(z.no_cabe + lista_de_omisiones(z.omisiones) + ".");
}

}  // namespace

namespace detalle {

std::expected<ResultadoConversion, std::string> leer_zip_a_tabla(const std::filesystem::path& ruta,
                                                                  const OpcionesPdf& opciones_pdf, std::uint64_t memoria,
                                                                  std::size_t bytes_ventana,
                                                                  std::uint64_t* bytes_inflados) {
    std::uint64_t sin_contar = 0;
    std::uint64_t& inflado_en_total = bytes_inflados ? *bytes_inflados : sin_contar;
    inflado_en_total = 0;
    const std::string ruta_txt = ruta_texto(ruta);
    auto zip = abrir_zip(ruta, ruta_txt);
    if (!zip) return std::unexpected(std::move(zip.error()));
    LecturaZip z{.zip = zip->get(),
                 .opciones_pdf = opciones_pdf,
                 .memoria = memoria,
                 .bytes_ventana = bytes_ventana,
                 .inflado_en_total = inflado_en_total,
                 .no_cabe = "No se puede convertir el ZIP '" + ruta_txt + "': "};
    const zip_int64_t miembros = zip_get_num_entries(z.zip, 0);
    if (auto fallo = declarar_miembros(z, miembros)) return std::unexpected(std::move(*fallo));
    for (zip_int64_t i = 0; i < miembros; ++i) {
        z.por_declarar -= z.declarados[static_cast<std::size_t>(i)];
        auto abierto = abrir_miembro(z, i);
        if (!abierto) return std::unexpected(std::move(abierto.error()));
        if (!*abierto) continue;
        auto leido = leer_miembro_zip(z, std::move(**abierto));
        if (!leido) return std::unexpected(std::move(leido.error()));
        if (!*leido) continue;
        MiembroLeido& m = **leido;
        z.inflados += m.leidos;
        if (!m.hecha) {
            z.omisiones.push_back({Omision::Motivo::Ilegible, m.nombre, std::move(m.hecha.error())});
            continue;
        }
        if (auto fallo = reunir_tabla(z, m.nombre, std::move(*m.hecha), m.leidos)) return std::unexpected(std::move(*fallo));
    }
    return tabla_del_zip(z);
}

}  // namespace detalle

std::expected<ResultadoConversion, std::string> leer_zip_a_tabla(const std::filesystem::path& ruta,
                                                                  const OpcionesPdf& opciones_pdf) {
    try {
        return detalle::leer_zip_a_tabla(ruta, opciones_pdf, tabro::memoria_disponible());
    } catch (const std::bad_alloc&) {
        return std::unexpected(sin_memoria(ruta));
    }
}

namespace {

std::expected<ResultadoConversion, std::string> convertir(const std::filesystem::path& ruta,
                                                          const OpcionesPdf& opciones_pdf) {
    // An extension that is itself valid UTF-8 counts even in a name that is not.
    const std::string ext = extension_de(ruta.filename().native());
    const std::string nombre = detalle::raiz_nombre(ruta).value_or("datos");
    const std::optional<LectorArchivo> lector = tabro::lector_de_extension(ext, ProgramaDatos::Ferzo);
    if (!lector) return std::unexpected("Extensión '." + ext + "' no soportada por el Conversor Universal.");
    try {
        switch (*lector) {
            case LectorArchivo::Delimitado:
                return sin_aviso(de_error_tabla(tabla_desde_csv(ruta, separador_de_extension(ext))));
            case LectorArchivo::Libro: return sin_aviso(de_error_tabla(leer_tabla_archivo(ruta)));
            case LectorArchivo::Zip: return leer_zip_a_tabla(ruta, opciones_pdf);
            case LectorArchivo::Proyecto: {
                auto texto = tabro::leer_archivo_utf8(ruta);
                if (!texto) return std::unexpected(texto.error().mensaje());
                return sin_aviso(desde_vtbr(*texto, ruta_texto(ruta)));
            }
            case LectorArchivo::Pdf:
            case LectorArchivo::Xml:
            case LectorArchivo::Json:
            case LectorArchivo::JsonLineas: break;
        }
        auto bytes = leer_bytes(ruta);
        if (!bytes) return std::unexpected(bytes.error());
        if (lector == LectorArchivo::Pdf) return tabla_pdf(*bytes, nombre, opciones_pdf);
        if (lector == LectorArchivo::Xml) return sin_aviso(tabla_desde_xml(*bytes, nombre));
        if (lector == LectorArchivo::Json) return sin_aviso(tabla_desde_json(*bytes, nombre));
        return sin_aviso(tabla_desde_jsonl(*bytes, nombre));
    } catch (const std::bad_alloc&) {
        return std::unexpected(sin_memoria(ruta));
    }
}

}  // namespace

std::expected<ResultadoConversion, std::string> convertir_archivo_a_tabla(const std::filesystem::path& ruta,
                                                                          const OpcionesPdf& opciones_pdf) {
    auto tabla = convertir(ruta, opciones_pdf);
    // A conversion that failed may have built and dropped most of a large table: what it
    // freed goes back to the system, not kept by the allocator for the window's lifetime.
    if (!tabla) malloc_trim(0);
    return tabla;
}

}  // namespace ferzo
