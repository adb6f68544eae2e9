// The zip package and the streaming XML parse shared by the xlsx, xlsb and ods readers.
#include "libro_interno.hpp"

#include <expat.h>
#include <zip.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <utility>

namespace tabro {

namespace {

zip_t* como_zip(void* p) noexcept { return static_cast<zip_t*>(p); }

std::string texto_error_zip(zip_error_t* e) { return std::string(zip_error_strerror(e)); }

// Joins a relative target to a folder, resolving "." and "..".
std::string resolver_ruta(std::string_view carpeta, std::string_view destino) {
    std::vector<std::string> partes;
    auto agregar = [&](std::string_view ruta) {
        std::size_t i = 0;
        while (i <= ruta.size()) {
            std::size_t fin = ruta.find('/', i);
            if (fin == std::string_view::npos) fin = ruta.size();
            std::string_view parte = ruta.substr(i, fin - i);
            if (parte == "..") {
                if (!partes.empty()) partes.pop_back();
            } else if (!parte.empty() && parte != ".") {
                partes.emplace_back(parte);
            }
            i = fin + 1;
        }
    };
    if (!destino.starts_with('/')) agregar(carpeta);
    agregar(destino);
    std::string ruta;
    for (const auto& p : partes) {
        if (!ruta.empty()) ruta.push_back('/');
        ruta += p;
    }
    return ruta;
}

struct ContextoExpat {
    LectorXml* lector;
    XML_Parser parser;
    // An exception from a handler is kept here and thrown again once expat has returned:
    // it must never unwind through the C library.
    std::exception_ptr excepcion;
};

template <class F>
void proteger(ContextoExpat* ctx, F&& fn) noexcept {
    if (ctx->excepcion) return;
    try {
        fn();
        if (ctx->lector->detenido()) XML_StopParser(ctx->parser, XML_FALSE);
    } catch (...) {
        ctx->excepcion = std::current_exception();
        XML_StopParser(ctx->parser, XML_FALSE);
    }
}

void XMLCALL al_inicio(void* datos, const XML_Char* nombre, const XML_Char** atributos) {
    auto* ctx = static_cast<ContextoExpat*>(datos);
    proteger(ctx, [&] { ctx->lector->inicio(nombre_local(nombre), atributos); });
}

void XMLCALL al_fin(void* datos, const XML_Char* nombre) {
    auto* ctx = static_cast<ContextoExpat*>(datos);
    proteger(ctx, [&] { ctx->lector->fin(nombre_local(nombre)); });
}

void XMLCALL al_texto(void* datos, const XML_Char* s, int largo) {
    auto* ctx = static_cast<ContextoExpat*>(datos);
    proteger(ctx, [&] { ctx->lector->texto(std::string_view(s, static_cast<std::size_t>(largo))); });
}

class ParserXml {
public:
    static constexpr std::size_t kRebanada = std::size_t{1} << 16;

    explicit ParserXml(LectorXml& lector, const char* codificacion = nullptr)
        : parser_(XML_ParserCreate(codificacion)), ctx_{&lector, parser_, nullptr} {
        if (!parser_) throw std::bad_alloc();
        XML_SetUserData(parser_, &ctx_);
        XML_SetElementHandler(parser_, al_inicio, al_fin);
        XML_SetCharacterDataHandler(parser_, al_texto);
    }
    ~ParserXml() { XML_ParserFree(parser_); }
    ParserXml(const ParserXml&) = delete;
    ParserXml& operator=(const ParserXml&) = delete;

    // False once parsing has ended, by an error or by the reader's request. Expat copies
    // what it is given into a buffer of its own: a large text goes in slices, so that
    // buffer stays small whatever the size of the text.
    bool alimentar(std::string_view trozo, bool final) {
        while (!trozo.empty() || final) {
            std::size_t n = std::min(trozo.size(), kRebanada);
            bool ultimo = final && n == trozo.size();
            const auto estado = XML_Parse(parser_, trozo.data(), static_cast<int>(n), ultimo);
            if (ctx_.excepcion) std::rethrow_exception(std::exchange(ctx_.excepcion, nullptr));
            if (estado != XML_STATUS_OK) {
                if (!ctx_.lector->detenido()) {
                    error_ = std::string("XML mal formado: ") + XML_ErrorString(XML_GetErrorCode(parser_));
                }
                return false;
            }
            trozo.remove_prefix(n);
            if (ultimo) break;
        }
        return true;
    }
    const std::string& error() const noexcept { return error_; }

private:
    XML_Parser parser_;
    ContextoExpat ctx_;
    std::string error_;
};

std::expected<void, std::string> resultado(const ParserXml& parser, const LectorXml& lector) {
    if (!lector.error().empty()) return std::unexpected(lector.error());
    if (!parser.error().empty()) return std::unexpected(parser.error());
    return {};
}

}  // namespace

// The package's bytes as libzip reads them. A file's pages are given back behind the reading
// of a part (whose local header and data are its own) and read from the file again before
// libzip is handed any byte of them, so that any part can be read again.
struct PaqueteZip::Fuente {
    std::string_view datos;
    ArchivoEnMemoria* archivo = nullptr;  // none for bytes handed in
    std::uint64_t posicion = 0;
    zip_error_t error;
    std::size_t pagina = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // What the part being read has taken so far, and how far its pages have gone back.
    bool siguiendo = false;
    std::size_t desde = 0, hasta = 0, devuelto_hasta = 0;

    Fuente() { zip_error_init(&error); }
    ~Fuente() { zip_error_fini(&error); }
    Fuente(const Fuente&) = delete;
    Fuente& operator=(const Fuente&) = delete;

    void empezar_parte() noexcept {
        siguiendo = archivo != nullptr;
        desde = SIZE_MAX;
        hasta = devuelto_hasta = 0;
    }
    void terminar_parte() noexcept {
        devolver_leido();
        siguiendo = false;
    }

    // The whole pages the part has taken, once libzip holds what it read of them.
    void devolver_leido() noexcept {
        if (!siguiendo || desde >= hasta) return;
        const std::size_t a = (std::max(desde, devuelto_hasta) + pagina - 1) / pagina * pagina;
        const std::size_t b = hasta / pagina * pagina;
        if (a >= b) return;
        archivo->devolver(datos.data() + a, datos.data() + b);
        devuelto_hasta = b;
    }

    static zip_int64_t leer(void* estado, void* datos, zip_uint64_t largo, zip_source_cmd_t orden) {
        auto& f = *static_cast<Fuente*>(estado);
        switch (orden) {
            case ZIP_SOURCE_OPEN: f.posicion = 0; return 0;
            case ZIP_SOURCE_READ: {
                const std::size_t a = static_cast<std::size_t>(std::min<std::uint64_t>(f.posicion, f.datos.size()));
                const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(largo, f.datos.size() - a));
                if (n == 0) return 0;
                if (f.archivo && !f.archivo->asegurar(f.datos.data() + a, f.datos.data() + a + n)) {
                    zip_error_set(&f.error, ZIP_ER_READ, EIO);
                    return -1;
                }
                std::memcpy(datos, f.datos.data() + a, n);
                if (f.siguiendo) {
                    f.desde = std::min(f.desde, a);
                    f.hasta = std::max(f.hasta, a + n);
                }
                f.posicion = a + n;
                return static_cast<zip_int64_t>(n);
            }
            case ZIP_SOURCE_CLOSE: return 0;
            case ZIP_SOURCE_STAT: {
                if (largo < sizeof(zip_stat_t)) {
                    zip_error_set(&f.error, ZIP_ER_INVAL, 0);
                    return -1;
                }
                auto* st = static_cast<zip_stat_t*>(datos);
                zip_stat_init(st);
                st->size = st->comp_size = f.datos.size();
                st->comp_method = ZIP_CM_STORE;
                st->encryption_method = ZIP_EM_NONE;
                st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR: return zip_error_to_data(&f.error, datos, largo);
            case ZIP_SOURCE_FREE: return 0;  // the package owns it
            case ZIP_SOURCE_SEEK: {
                const zip_int64_t nueva = zip_source_seek_compute_offset(f.posicion, f.datos.size(), datos, largo, &f.error);
                if (nueva < 0) return -1;
                f.posicion = static_cast<std::uint64_t>(nueva);
                return 0;
            }
            case ZIP_SOURCE_TELL: return static_cast<zip_int64_t>(f.posicion);
            case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_SEEKABLE;
            default: zip_error_set(&f.error, ZIP_ER_OPNOTSUPP, 0); return -1;
        }
    }
};

PaqueteZip::PaqueteZip() : fuente_(std::make_unique<Fuente>()) {}

std::expected<std::unique_ptr<PaqueteZip>, std::string> PaqueteZip::abrir(std::string bytes) {
    std::unique_ptr<PaqueteZip> paquete(new PaqueteZip());
    paquete->bytes_ = std::move(bytes);
    paquete->fuente_->datos = paquete->bytes_;
    return abrir(std::move(paquete));
}

std::expected<std::unique_ptr<PaqueteZip>, std::string> PaqueteZip::abrir(std::unique_ptr<ArchivoEnMemoria> archivo) {
    std::unique_ptr<PaqueteZip> paquete(new PaqueteZip());
    paquete->archivo_ = std::move(archivo);
    Fuente& f = *paquete->fuente_;
    f.datos = paquete->archivo_->bytes();
    f.archivo = paquete->archivo_.get();
    return abrir(std::move(paquete));
}

std::expected<std::unique_ptr<PaqueteZip>, std::string> PaqueteZip::abrir(std::unique_ptr<PaqueteZip> paquete) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* fuente = zip_source_function_create(&Fuente::leer, paquete->fuente_.get(), &error);
    if (!fuente) {
        std::string t = "archivo zip no válido: " + texto_error_zip(&error);
        zip_error_fini(&error);
        return std::unexpected(t);
    }
    zip_t* zip = zip_open_from_source(fuente, ZIP_RDONLY, &error);
    if (!zip) {
        zip_source_free(fuente);
        std::string t = "archivo zip no válido: " + texto_error_zip(&error);
        zip_error_fini(&error);
        return std::unexpected(t);
    }
    zip_error_fini(&error);
    paquete->zip_ = zip;
    return paquete;
}

PaqueteZip::~PaqueteZip() {
    if (zip_) zip_discard(como_zip(zip_));
}

std::optional<std::uint64_t> PaqueteZip::indice(std::string_view nombre) const {
    std::string n(nombre);
    zip_int64_t i = zip_name_locate(como_zip(zip_), n.c_str(), 0);
    if (i < 0) i = zip_name_locate(como_zip(zip_), n.c_str(), ZIP_FL_NOCASE);
    if (i < 0) return std::nullopt;
    return static_cast<std::uint64_t>(i);
}

bool PaqueteZip::contiene(std::string_view nombre) const { return indice(nombre).has_value(); }

std::optional<std::uint64_t> PaqueteZip::tamano(std::string_view nombre) const {
    auto i = indice(nombre);
    zip_stat_t st;
    zip_stat_init(&st);
    if (!i || zip_stat_index(como_zip(zip_), *i, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
    return st.size;
}

std::expected<void, std::string> PaqueteZip::recorrer_impl(std::string_view nombre,
                                                           bool (*fn)(void*, const char*, std::size_t), void* ctx,
                                                           bool se_leera_otra_vez) const {
    auto i = indice(nombre);
    if (!i) return std::unexpected("falta la parte '" + std::string(nombre) + "' del libro");
    // A part may not inflate beyond a hundred times its packed size (past a first 16 MiB
    // that any ratio may fill) nor beyond 2 GiB: blank cells pack a thousandfold.
    zip_stat_t st;
    zip_stat_init(&st);
    std::uint64_t tope = kBytesParteMaximos;
    if (zip_stat_index(como_zip(zip_), *i, 0, &st) == 0 && (st.valid & ZIP_STAT_COMP_SIZE))
        tope = std::min(tope, std::max(kGraciaParte, st.comp_size * kRazonParte));
    auto demasiado = [&] {
        return "la parte '" + std::string(nombre) + "' del libro ocupa demasiado descomprimida (más de " +
               std::to_string(tope >> 20) + " MB): no se lee";
    };
    if ((st.valid & ZIP_STAT_SIZE) && st.size > tope) return std::unexpected(demasiado());
    // The part's pages go back behind its reading, however it ends (unless it is read again).
    if (!se_leera_otra_vez) fuente_->empezar_parte();
    const std::unique_ptr<Fuente, decltype([](Fuente* f) { f->terminar_parte(); })> siguiendo(fuente_.get());
    // Closed however the reading ends, an exception from the consumer included.
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> f(zip_fopen_index(como_zip(zip_), *i, 0), &zip_fclose);
    if (!f) {
        return std::unexpected("no se puede leer la parte '" + std::string(nombre) + "': " +
                               texto_error_zip(zip_get_error(como_zip(zip_))));
    }
    std::string buffer(1 << 16, '\0');
    std::uint64_t leidos = 0;
    for (;;) {
        zip_int64_t n = zip_fread(f.get(), buffer.data(), buffer.size());
        if (n < 0)
            return std::unexpected("no se puede leer la parte '" + std::string(nombre) + "': " +
                                   texto_error_zip(zip_file_get_error(f.get())));
        if (n == 0) break;
        fuente_->devolver_leido();
        leidos += static_cast<std::uint64_t>(n);
        if (leidos > tope) return std::unexpected(demasiado());
        if (!fn(ctx, buffer.data(), static_cast<std::size_t>(n))) break;
    }
    return {};
}

std::expected<std::string, std::string> PaqueteZip::leer(std::string_view nombre) const {
    std::string contenido;
    auto r = recorrer(nombre, [&](std::string_view trozo) {
        contenido.append(trozo);
        return true;
    });
    if (!r) return std::unexpected(r.error());
    return contenido;
}

std::expected<void, std::string> analizar_xml(const PaqueteZip& zip, std::string_view entrada,
                                              LectorXml& lector, bool se_leera_otra_vez) {
    ParserXml parser(lector);
    bool vivo = true;
    auto r = zip.recorrer(entrada, [&](std::string_view trozo) {
        vivo = parser.alimentar(trozo, false);
        return vivo;
    }, se_leera_otra_vez);
    if (!r) return r;
    if (vivo) parser.alimentar({}, true);
    return resultado(parser, lector);
}

std::expected<void, std::string> analizar_xml_texto(std::string_view xml, LectorXml& lector) {
    ParserXml parser(lector);
    parser.alimentar(xml, true);
    return resultado(parser, lector);
}

std::expected<void, std::string> analizar_xml_trozos(std::span<const std::string_view> trozos, LectorXml& lector) {
    ParserXml parser(lector, "UTF-8");
    for (std::size_t k = 0; k < trozos.size(); ++k)
        if (!parser.alimentar(trozos[k], k + 1 == trozos.size())) break;
    return resultado(parser, lector);
}

std::string_view nombre_local(std::string_view nombre) noexcept {
    std::size_t p = nombre.rfind(':');
    return p == std::string_view::npos ? nombre : nombre.substr(p + 1);
}

std::optional<std::string_view> atributo(const char** atributos, std::string_view nombre) noexcept {
    for (std::size_t i = 0; atributos[i]; i += 2)
        if (nombre_local(atributos[i]) == nombre) return std::string_view(atributos[i + 1]);
    return std::nullopt;
}

std::vector<Relacion> leer_relaciones(const PaqueteZip& zip, std::string_view ruta_rels,
                                      std::string_view carpeta_base) {
    struct Lector final : LectorXml {
        std::vector<Relacion> relaciones;
        std::string_view base;
        void inicio(std::string_view nombre, const char** at) override {
            if (nombre != "Relationship") return;
            Relacion r;
            r.id = std::string(atributo(at, "Id").value_or(""));
            r.tipo = std::string(atributo(at, "Type").value_or(""));
            if (atributo(at, "TargetMode").value_or("") == "External") return;
            r.destino = resolver_ruta(base, atributo(at, "Target").value_or(""));
            relaciones.push_back(std::move(r));
        }
        void fin(std::string_view) override {}
    } lector;
    lector.base = carpeta_base;
    if (!zip.contiene(ruta_rels)) return {};
    (void)analizar_xml(zip, ruta_rels, lector);
    return std::move(lector.relaciones);
}

PartesLibro ubicar_partes(const PaqueteZip& zip, std::string_view ruta_rels,
                          const std::vector<std::string>& ids_hojas, std::string cadenas, std::string estilos) {
    const auto relaciones = leer_relaciones(zip, ruta_rels, "xl");
    PartesLibro partes{{}, std::move(cadenas), std::move(estilos)};
    for (const auto& r : relaciones) {
        if (r.tipo.ends_with("/sharedStrings")) partes.cadenas = r.destino;
        if (r.tipo.ends_with("/styles")) partes.estilos = r.destino;
    }
    for (const auto& id : ids_hojas) {
        std::string parte;
        for (const auto& r : relaciones)
            if (r.id == id) parte = r.destino;
        partes.hojas.push_back(std::move(parte));
    }
    return partes;
}

std::expected<std::string, std::string> LectorPaquete::ruta_parte_hoja(std::size_t indice) {
    if (indice >= partes_.hojas.size() || partes_.hojas[indice].empty())
        return std::unexpected(std::string("la hoja no tiene contenido legible"));
    if (!comunes_cargados_) {
        if (!partes_.cadenas.empty() && zip_->contiene(partes_.cadenas)) {
            if (auto r = leer_cadenas(partes_.cadenas); !r) return std::unexpected(r.error());
        }
        if (!partes_.estilos.empty() && zip_->contiene(partes_.estilos)) {
            if (auto r = leer_estilos(partes_.estilos); !r) return std::unexpected(r.error());
        }
        comunes_cargados_ = true;
    }
    return partes_.hojas[indice];
}

std::expected<std::string, std::string> LectorPaquete::leer_parte_hoja(std::size_t indice) {
    auto ruta = ruta_parte_hoja(indice);
    if (!ruta) return ruta;
    return zip_->leer(*ruta);
}

}  // namespace tabro
