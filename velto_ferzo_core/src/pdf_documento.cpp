// A PDF read through its objects with qpdf: pages in order, their content streams inflated
// and joined, and what their resources name: fonts with the map each gives for its codes
// (ToUnicode, encoding and differences by glyph name, the built-in encoding of an embedded
// Type 1 or CFF program) and widths, and form XObjects with their own resources. Every
// stream goes through one capped pipe, and all of them together count against one limit.
//
// qpdf keeps every object it has parsed until the document is closed, and it parses an
// object stream whole, links and destinations of later pages with it: the twenty thousand
// small objects of a 566-page manual took 60 MB. So the page tree is walked a page at a
// time, never all at once, and once qpdf has parsed a given amount of objects the document
// is opened again where the walk stands: what the pages before cached goes with the old one.
#include "pdf_interno.hpp"

#include "tabro_core/texto.hpp"

#include <qpdf/InputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ferzo::detalle {

// ---- the font's reading of its codes ---------------------------------------------------------

float FuentePdf::ancho(std::uint32_t codigo) const {
    if (compuesta) {
        const auto it = std::upper_bound(anchos_cid.begin(), anchos_cid.end(), codigo,
                                         [](std::uint32_t c, const AnchoCid& a) { return c < a.desde; });
        if (it != anchos_cid.begin() && codigo <= std::prev(it)->hasta) return std::prev(it)->ancho * escala;
        return ancho_cid * escala;
    }
    if (codigo >= primer_codigo && codigo - primer_codigo < anchos.size()) return anchos[codigo - primer_codigo] * escala;
    return ancho_ausente * escala;
}

std::size_t FuentePdf::largo_codigo(std::string_view bytes) const {
    if (bytes.empty()) return 0;
    if (a_unicode && (compuesta ? a_unicode->multibyte() : false)) return a_unicode->largo_codigo(bytes);
    return std::min<std::size_t>(compuesta ? 2 : 1, bytes.size());
}

namespace {

// The ligatures fi, fl, ff... a map gives as one presentation character read as their
// letters, so a word written with the one-character fi ligature is found as "oficina".
void letras_de_ligaduras(std::string& t) {
    static constexpr std::string_view kLetras[] = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
    for (std::size_t i = t.find("\xEF\xAC"); i != std::string::npos && i + 2 < t.size(); i = t.find("\xEF\xAC", i)) {
        const auto b = static_cast<unsigned char>(t[i + 2]);
        if (b >= 0x80 && b <= 0x86) {
            t.replace(i, 3, kLetras[b - 0x80]);
        } else {
            i += 2;
        }
    }
}

std::optional<std::string> texto_del_mapa(const CMapUnicode& mapa, std::uint32_t codigo, std::size_t largo) {
    auto t = mapa.texto(codigo, largo);
    if (t) letras_de_ligaduras(*t);
    return t;
}

}  // namespace

std::optional<std::string_view> FuentePdf::texto(std::uint32_t codigo, std::size_t largo) const {
    if (!compuesta && largo == 1) {
        const Simple& t = simple_[codigo & 0xFFU];
        if (t.largo == kSinTexto) return std::nullopt;
        return std::string_view(simples_).substr(t.desde, t.largo);
    }
    const std::uint64_t clave = (std::uint64_t{largo} << 32) | codigo;
    auto it = cache_.find(clave);
    if (it == cache_.end()) {
        std::optional<std::string> t;
        if (a_unicode) t = texto_del_mapa(*a_unicode, codigo, largo);
        it = cache_.emplace(clave, std::move(t)).first;
    }
    if (!it->second) return std::nullopt;
    return std::string_view(*it->second);
}

void FuentePdf::fijar_simples(const std::array<std::optional<std::string>, 256>& textos) {
    simples_.clear();
    for (std::size_t c = 0; c < 256; ++c) {
        // A code's text is a few bytes (a ToUnicode map's, at most a few hundred): past what the
        // table holds the code has none.
        if (!textos[c] || simples_.size() + textos[c]->size() >= kSinTexto) {
            simple_[c] = Simple{};
            continue;
        }
        simple_[c] = Simple{static_cast<std::uint32_t>(simples_.size()), static_cast<std::uint32_t>(textos[c]->size())};
        simples_ += *textos[c];
    }
    simples_.shrink_to_fit();
}

namespace {

using Obj = QPDFObjectHandle;

// The stream's decoded bytes into a string, at most `limite` of them: past it the pipe stops
// the decoding at once.
class TuberiaTope final : public Pipeline {
public:
    struct Excedido : std::runtime_error {
        Excedido() : std::runtime_error("tope") {}
    };
    TuberiaTope(std::string& destino, std::size_t limite)
        : Pipeline("velto-tope", nullptr), destino_(destino), limite_(limite) {}
    void write(unsigned char const* datos, std::size_t largo) override {
        if (largo > limite_ - std::min(limite_, destino_.size())) {
            excedido_ = true;
            throw Excedido();
        }
        destino_.append(reinterpret_cast<const char*>(datos), largo);
    }
    void finish() override {}
    bool excedido() const { return excedido_; }

private:
    std::string& destino_;
    std::size_t limite_;
    bool excedido_ = false;
};

std::string nombre_de(Obj o) { return o.isName() ? o.getName() : std::string(); }

std::optional<double> numero_de(Obj o) {
    double v = 0.0;
    if (o.isNumber() && o.getValueAsNumber(v) && std::isfinite(v)) return v;
    return std::nullopt;
}

// A content stream's name with its "#xx" escapes read, and the "/" a dictionary key has.
std::string clave_de_nombre(std::string_view nombre) {
    std::string s = "/";
    for (std::size_t i = 0; i < nombre.size(); ++i) {
        if (nombre[i] == '#' && i + 2 < nombre.size()) {
            const int alto = tabro::valor_hex(nombre[i + 1]);
            const int bajo = tabro::valor_hex(nombre[i + 2]);
            if (alto >= 0 && bajo >= 0) {
                s += static_cast<char>(alto * 16 + bajo);
                i += 2;
                continue;
            }
        }
        s += nombre[i];
    }
    return s;
}

// The bytes of a file read through a window of it: qpdf's reading goes back and forth over
// the file (the cross-reference at its end, then each object where it lies), mostly near where
// it last read.
class BytesArchivo final : public BytesPdf {
public:
    BytesArchivo(int fd, std::size_t tamano) : fd_(fd), tamano_(tamano) {}
    ~BytesArchivo() override { ::close(fd_); }
    BytesArchivo(const BytesArchivo&) = delete;
    BytesArchivo& operator=(const BytesArchivo&) = delete;

    std::size_t tamano() const override { return tamano_; }
    std::string_view desde(std::size_t pos) override {
        if (pos < inicio_ || pos >= inicio_ + largo_) llenar(pos);
        return std::string_view(ventana_).substr(pos - inicio_, largo_ - (pos - inicio_));
    }

private:
    static constexpr std::size_t kBytesVentana = std::size_t{64} << 10;

    void llenar(std::size_t pos) {
        if (ventana_.empty()) ventana_.resize(kBytesVentana);
        inicio_ = pos & ~std::size_t{4095};
        largo_ = 0;
        const std::size_t quiere = std::min(kBytesVentana, tamano_ - inicio_);
        while (largo_ < quiere) {
            const ssize_t n = ::pread(fd_, ventana_.data() + largo_, quiere - largo_,
                                      static_cast<off_t>(inicio_ + largo_));
            if (n < 0 && errno == EINTR) continue;
            // A file that shrank or fails while it is read: its objects are not read further.
            if (n <= 0) {
                largo_ = 0;
                throw std::system_error(n < 0 ? errno : EIO, std::generic_category());
            }
            largo_ += static_cast<std::size_t>(n);
        }
    }

    int fd_;
    std::size_t tamano_;
    std::string ventana_;
    std::size_t inicio_ = 0;
    std::size_t largo_ = 0;
};

class BytesMemoria final : public BytesPdf {
public:
    explicit BytesMemoria(std::string_view datos) : datos_(datos) {}
    std::size_t tamano() const override { return datos_.size(); }
    std::string_view desde(std::size_t pos) override { return datos_.substr(pos); }

private:
    std::string_view datos_;
};

// The file's bytes as qpdf reads them, every read counted: qpdf's repair of a damaged file
// may read it again for each of its many trailers or open dictionaries, so past a number of
// times the file's size the reading stops (and the raw streams are read instead). The count
// is the document's, kept over every time it is opened.
class FuenteAcotada final : public InputSource {
public:
    struct Agotada : std::runtime_error {
        Agotada() : std::runtime_error("lectura agotada") {}
    };
    FuenteAcotada(BytesPdf& bytes, std::size_t limite, std::size_t& leidos)
        : bytes_(bytes), tamano_(bytes.tamano()), limite_(limite), leidos_(leidos) {}

    qpdf_offset_t findAndSkipNextEOL() override {
        const std::size_t desde = pos_;
        const auto fin_de_linea = [](char c) { return c == '\n' || c == '\r'; };
        while (pos_ < tamano_) {
            const std::string_view v = bytes_.desde(pos_);
            const auto it = std::find_if(v.begin(), v.end(), fin_de_linea);
            pos_ += static_cast<std::size_t>(it - v.begin());
            if (it != v.end()) break;
        }
        const std::size_t fin = pos_;
        while (pos_ < tamano_) {
            const std::string_view v = bytes_.desde(pos_);
            const auto it = std::find_if_not(v.begin(), v.end(), fin_de_linea);
            pos_ += static_cast<std::size_t>(it - v.begin());
            if (it != v.end()) break;
        }
        contar(pos_ - desde);
        return static_cast<qpdf_offset_t>(fin);
    }
    std::string const& getName() const override { return nombre_; }
    qpdf_offset_t tell() override { return static_cast<qpdf_offset_t>(pos_); }
    void seek(qpdf_offset_t desplazamiento, int desde) override {
        qpdf_offset_t base = 0;
        if (desde == SEEK_CUR) base = static_cast<qpdf_offset_t>(pos_);
        if (desde == SEEK_END) base = static_cast<qpdf_offset_t>(tamano_);
        const qpdf_offset_t destino = base + desplazamiento;
        if (destino < 0) throw std::runtime_error("posición negativa");
        pos_ = std::min(static_cast<std::size_t>(destino), tamano_);
    }
    void rewind() override { pos_ = 0; }
    std::size_t read(char* destino, std::size_t largo) override {
        last_offset = static_cast<qpdf_offset_t>(pos_);
        std::size_t n = 0;
        while (n < largo && pos_ < tamano_) {
            const std::string_view v = bytes_.desde(pos_);
            const std::size_t k = std::min(largo - n, v.size());
            std::memcpy(destino + n, v.data(), k);
            n += k;
            pos_ += k;
        }
        contar(n);
        return n;
    }
    void unreadCh(char) override {
        if (pos_ > 0) --pos_;
    }

private:
    void contar(std::size_t n) {
        leidos_ += n;
        if (leidos_ > limite_) throw Agotada();
    }

    BytesPdf& bytes_;
    std::size_t tamano_;
    std::size_t limite_;
    std::size_t& leidos_;
    std::size_t pos_ = 0;
    std::string nombre_ = "pdf";
};

struct BytesPropios final : BytesPdf {
    std::string datos;
    std::size_t tamano() const override { return datos.size(); }
    std::string_view desde(std::size_t pos) override { return std::string_view(datos).substr(pos); }
    std::optional<std::string_view> en_memoria() const override { return datos; }
};

}  // namespace

std::unique_ptr<BytesPdf> bytes_en_memoria(std::string_view datos) { return std::make_unique<BytesMemoria>(datos); }

std::expected<std::unique_ptr<BytesPdf>, int> bytes_de_archivo(const std::filesystem::path& ruta) {
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int e = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return std::unexpected(e);
    }
    if (S_ISREG(st.st_mode)) return std::make_unique<BytesArchivo>(fd, static_cast<std::size_t>(st.st_size));
    // A pipe or a device has no size to read it by: it is read whole.
    auto propios = std::make_unique<BytesPropios>();
    for (char bufer[1 << 16];;) {
        const ssize_t n = ::read(fd, bufer, sizeof bufer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            return std::unexpected(e);
        }
        if (n == 0) break;
        propios->datos.append(bufer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return propios;
}

namespace {

class DocumentoQpdf;

// The resources of a page or form: its /Font and /XObject dictionaries.
class RecursosQpdf final : public RecursosPdf {
public:
    RecursosQpdf(DocumentoQpdf& documento, Obj recursos) : documento_(documento), recursos_(recursos) {}
    const FuentePdf* fuente(std::string_view nombre) override;
    TipoObjeto objeto(std::string_view nombre, FormaPdf& forma) override;

private:
    Obj diccionario(const char* clave) {
        if (!recursos_.isDictionary()) return Obj::newNull();
        Obj d = recursos_.getKey(clave);
        return d.isDictionary() ? d : Obj::newNull();
    }

    DocumentoQpdf& documento_;
    Obj recursos_;
    // What each name found, kept: a content may name the same font or form a million times.
    std::unordered_map<std::string, const FuentePdf*> fuentes_;
    std::unordered_map<std::string, std::pair<TipoObjeto, FormaPdf>> objetos_;
};

// Objects qpdf may parse (bytes it reads outside the streams we ask for: object streams,
// dictionaries, the page tree) before the document is opened again, and how deep a page
// tree may nest.
constexpr std::size_t kLecturaObjetos = std::size_t{24} << 10;
constexpr std::size_t kProfundidadArbol = 256;
// The forms' inflated contents kept for their next drawing, at most.
constexpr std::size_t kBytesFormasGuardadas = std::size_t{16} << 20;

class DocumentoQpdf final : public DocumentoPdf {
public:
    DocumentoQpdf(std::unique_ptr<BytesPdf> bytes, std::size_t limite_total)
        : bytes_(std::move(bytes)),
          tamano_(bytes_->tamano()),
          // A sound file's objects and streams are read once or twice; a damaged one's
          // repair that reads it again for every open dictionary stops well before it takes
          // seconds.
          lecturas_(std::size_t{8} * tamano_ + (std::size_t{2} << 20)),
          restante_(limite_total) {}

    // The document opened on its first page; false when it has none.
    bool abrir() {
        abrir_qpdf();
        Obj raiz = qpdf_->getRoot().getKey("/Pages");
        if (!raiz.isDictionary()) return false;
        if (Obj n = raiz.getKey("/Count"); n.isInteger() && n.getIntValue() > 0)
            declaradas_ = static_cast<std::size_t>(n.getIntValue());
        camino_.push_back({raiz, raiz.getKey("/Kids"), 0});
        abierto();
        return bajar();
    }

    bool siguiente() override {
        if (std::exchange(en_primera_, false)) return true;
        recursos_.reset();
        if (formas_guardadas_ > kBytesFormasGuardadas) olvidar_formas();
        if (conviene_reabrir()) reabrir();
        return bajar();
    }

    std::expected<std::string, FalloInflado> contenido(std::size_t limite) override {
        std::string s;
        Obj c = pagina_.getKey("/Contents");
        std::vector<Obj> flujos;
        if (c.isStream()) {
            flujos.push_back(c);
        } else if (c.isArray()) {
            for (int k = 0, n = c.getArrayNItems(); k < n; ++k)
                if (Obj f = c.getArrayItem(k); f.isStream()) flujos.push_back(f);
        }
        for (Obj& f : flujos) {
            // Streams of one page are read as one content: a break between them.
            if (!s.empty()) s += '\n';
            if (!leer_flujo(f, s, limite)) {
                if (agotado_ || s.size() >= limite) return std::unexpected(FalloInflado::Tope);
            }
        }
        return s;
    }

    RecursosPdf& recursos() override {
        if (!recursos_)
            recursos_ = std::make_unique<RecursosQpdf>(*this, QPDFPageObjectHelper(pagina_).getAttribute("/Resources", false));
        return *recursos_;
    }

    bool agotado() const override { return agotado_; }
    std::size_t aperturas() const override { return aperturas_; }

    // A stream's decoded bytes appended to `destino` up to `limite` in all: false when it
    // does not decode (its bytes so far stay) or passes the limit.
    bool leer_flujo(Obj flujo, std::string& destino, std::size_t limite) {
        const std::size_t antes = destino.size();
        const std::size_t tope = std::min(limite, antes + restante_);
        const std::size_t leidos_antes = leidos_;
        TuberiaTope tuberia(destino, tope);
        bool bien = false;
        try {
            bien = flujo.pipeStreamData(&tuberia, nullptr, 0, qpdf_dl_generalized, true, false);
        } catch (const TuberiaTope::Excedido&) {
            bien = false;
        } catch (const std::exception&) {
            bien = false;
        }
        en_flujos_ += leidos_ - leidos_antes;
        const std::size_t leidos = destino.size() - antes;
        restante_ -= std::min(restante_, leidos);
        if (tuberia.excedido() && tope < limite) agotado_ = true;
        return bien && !tuberia.excedido();
    }

    const FuentePdf* fuente(Obj o) {
        // Found by its number before it is looked at: a font read before the document was
        // opened again is not parsed again.
        const QPDFObjGen id = o.getObjGen();
        if (o.isIndirect()) {
            if (const auto it = fuentes_.find(id); it != fuentes_.end()) return it->second.get();
        }
        if (!o.isDictionary()) return nullptr;
        auto f = std::make_unique<FuentePdf>(leer_fuente(o));
        const FuentePdf* r = f.get();
        if (o.isIndirect()) {
            fuentes_.emplace(id, std::move(f));
        } else {
            directas_.push_back(std::move(f));
        }
        return r;
    }

    // A form's content (inflated once) and resources, kept for every time it is drawn.
    struct Forma {
        std::string contenido;
        std::array<float, 6> matriz{1, 0, 0, 1, 0, 0};
        std::unique_ptr<RecursosQpdf> recursos;
        bool bien = false;
    };
    Forma* forma(Obj o) {
        if (!o.isIndirect()) return nullptr;
        const QPDFObjGen id = o.getObjGen();
        auto [it, nueva] = formas_.try_emplace(id);
        Forma& f = it->second;
        if (!nueva) return f.bien ? &f : nullptr;
        // A form is at most as large as a page may be.
        f.bien = leer_flujo(o, f.contenido, kBytesFlujoInflado);
        formas_guardadas_ += f.contenido.size();
        Obj d = o.getDict();
        if (Obj m = d.getKey("/Matrix"); m.isArray() && m.getArrayNItems() == 6) {
            for (int k = 0; k < 6; ++k) f.matriz[static_cast<std::size_t>(k)] =
                static_cast<float>(numero_de(m.getArrayItem(k)).value_or(k == 0 || k == 3 ? 1.0 : 0.0));
        }
        f.recursos = std::make_unique<RecursosQpdf>(*this, d.getKey("/Resources"));
        return f.bien ? &f : nullptr;
    }

private:
    FuentePdf leer_fuente(Obj dic);

    // A /Pages node on the walk: its kids and the next one to visit.
    struct Nodo {
        Obj nodo;
        Obj hijos;
        int siguiente = 0;
    };

    void abrir_qpdf() {
        qpdf_.reset();
        qpdf_ = std::make_unique<QPDF>();
        qpdf_->setSuppressWarnings(true);
        qpdf_->setAttemptRecovery(true);
        inicio_apertura_ = leidos_;
        en_flujos_ = 0;
        ++aperturas_;
        qpdf_->processInputSource(std::make_shared<FuenteAcotada>(*bytes_, lecturas_, leidos_));
    }
    // What opening it cost, the walk found again where it stood (the root's and the nodes'
    // objects parsed again): what reading objects may cost before it is worth paying again.
    void abierto() {
        al_abrir_ = leidos_ - inicio_apertura_ - en_flujos_;
        tras_abrir_ = leidos_;
        en_flujos_ = 0;
        leidas_al_abrir_ = leidas_;
    }

    // Down the tree from where the walk stands to the next page, in order: a kid holding
    // /Kids is a node, any other dictionary a page, anything else is passed over. A node
    // inside itself, or a tree deeper than any producer writes, is a fault of the file's
    // objects (its raw streams are read instead).
    bool bajar() {
        while (!camino_.empty()) {
            Nodo& n = camino_.back();
            if (!n.hijos.isArray() || n.siguiente >= n.hijos.getArrayNItems()) {
                camino_.pop_back();
                continue;
            }
            Obj hijo = n.hijos.getArrayItem(n.siguiente++);
            if (!hijo.isDictionary()) continue;
            Obj nietos = hijo.getKey("/Kids");
            if (!nietos.isArray()) {
                pagina_ = hijo;
                ++leidas_;
                return true;
            }
            if (camino_.size() >= kProfundidadArbol) throw std::runtime_error("árbol de páginas demasiado hondo");
            if (hijo.isIndirect()) {
                for (const Nodo& a : camino_)
                    if (a.nodo.isIndirect() && a.nodo.getObjGen() == hijo.getObjGen())
                        throw std::runtime_error("árbol de páginas circular");
            }
            camino_.push_back({hijo, nietos, 0});
        }
        return false;
    }

    // Worth opening again: qpdf parsed at least a quarter as many objects since it was opened
    // as opening it cost, and 24 kB of them (so a large cross-reference is read again seldom,
    // the time it takes stays within four times the reading's, and what qpdf holds stays near
    // what one opening parses: the objects of an object stream are read whole, so its bytes
    // read stand for several times as many parsed), the pages the tree says are left are at least a quarter of those read
    // since (a short document's end is not worth it), nothing in the file needed mending (a
    // repaired file is not repaired again), and the reading's budget has room for it.
    bool conviene_reabrir() const {
        const std::size_t objetos = leidos_ - tras_abrir_ - en_flujos_;
        const std::size_t quedan = declaradas_ - std::min(declaradas_, leidas_);
        return !camino_.empty() && objetos >= std::max(kLecturaObjetos, al_abrir_ / 4) &&
               4 * quedan >= leidas_ - leidas_al_abrir_ && !qpdf_->anyWarnings() &&
               lecturas_ - std::min(lecturas_, leidos_) >= 2 * tamano_ + 4 * al_abrir_;
    }

    // The document opened again, the walk taken up where it stood: each node found again
    // by the kid it was reached through. Nothing read through the old one's objects stays,
    // but the fonts read, which its objects' numbers name.
    void reabrir() {
        std::vector<int> pasos;
        for (const Nodo& n : camino_) pasos.push_back(n.siguiente);
        camino_.clear();
        pagina_ = Obj::newNull();
        olvidar_formas();
        abrir_qpdf();
        Obj nodo = qpdf_->getRoot().getKey("/Pages");
        for (std::size_t k = 0; k < pasos.size(); ++k) {
            Obj hijos = nodo.getKey("/Kids");
            camino_.push_back({nodo, hijos, pasos[k]});
            if (k + 1 < pasos.size()) nodo = hijos.getArrayItem(pasos[k] - 1);
        }
        abierto();
    }

    // Between pages: the forms kept, and the fonts of direct dictionaries, which only the
    // caches of a page's or a form's resources name.
    void olvidar_formas() {
        formas_.clear();
        formas_guardadas_ = 0;
        directas_.clear();
    }

    std::unique_ptr<BytesPdf> bytes_;
    std::size_t tamano_;
    std::size_t lecturas_;          // what qpdf may read of the file, over every opening
    std::size_t leidos_ = 0;        // what it has read
    std::size_t inicio_apertura_ = 0;  // the count when it was last opened
    std::size_t al_abrir_ = 0;      // what that opening read
    std::size_t tras_abrir_ = 0;    // the count after it
    std::size_t en_flujos_ = 0;     // read since for the streams we inflated
    std::size_t aperturas_ = 0;
    std::size_t declaradas_ = 0;       // the pages the tree's root counts
    std::size_t leidas_ = 0;           // the pages walked to
    std::size_t leidas_al_abrir_ = 0;  // of them, when it was last opened
    std::unique_ptr<QPDF> qpdf_;
    std::vector<Nodo> camino_;
    Obj pagina_;
    bool en_primera_ = true;
    std::unique_ptr<RecursosQpdf> recursos_;
    std::map<QPDFObjGen, std::unique_ptr<FuentePdf>> fuentes_;
    std::vector<std::unique_ptr<FuentePdf>> directas_;
    std::map<QPDFObjGen, Forma> formas_;
    std::size_t formas_guardadas_ = 0;
    std::size_t restante_;
    bool agotado_ = false;
};

const FuentePdf* RecursosQpdf::fuente(std::string_view nombre) {
    const std::string clave(nombre);
    if (const auto it = fuentes_.find(clave); it != fuentes_.end()) return it->second;
    Obj fuentes = diccionario("/Font");
    const FuentePdf* f = fuentes.isNull() ? nullptr : documento_.fuente(fuentes.getKey(clave_de_nombre(nombre)));
    fuentes_.emplace(clave, f);
    return f;
}

RecursosPdf::TipoObjeto RecursosQpdf::objeto(std::string_view nombre, FormaPdf& forma) {
    const std::string clave(nombre);
    auto it = objetos_.find(clave);
    if (it == objetos_.end()) {
        std::pair<TipoObjeto, FormaPdf> hallado{TipoObjeto::Ninguno, {}};
        Obj objetos = diccionario("/XObject");
        Obj o = objetos.isNull() ? Obj::newNull() : objetos.getKey(clave_de_nombre(nombre));
        const std::string tipo = o.isStream() ? nombre_de(o.getDict().getKey("/Subtype")) : std::string();
        if (tipo == "/Image") {
            hallado.first = TipoObjeto::Imagen;
        } else if (tipo == "/Form") {
            if (DocumentoQpdf::Forma* f = documento_.forma(o)) {
                hallado = {TipoObjeto::Forma, {f->contenido, f->matriz, f->recursos.get(), f}};
            }
        }
        it = objetos_.emplace(clave, hallado).first;
    }
    forma = it->second.second;
    return it->second.first;
}

// ---- reading a font's dictionary ------------------------------------------------------------

// Font programs and maps larger than this are not read: the font then reads by its next means.
constexpr std::size_t kBytesProgramaFuente = std::size_t{16} << 20;

void leer_anchos_simples(Obj dic, FuentePdf& f) {
    Obj anchos = dic.getKey("/Widths");
    const auto primero = numero_de(dic.getKey("/FirstChar"));
    if (!anchos.isArray() || !primero || *primero < 0 || *primero > 255) return;
    f.primer_codigo = static_cast<std::uint32_t>(*primero);
    const int n = std::min(anchos.getArrayNItems(), 256);
    f.anchos.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int k = 0; k < n; ++k) f.anchos.push_back(static_cast<float>(numero_de(anchos.getArrayItem(k)).value_or(0.0)));
    Obj descriptor = dic.getKey("/FontDescriptor");
    if (descriptor.isDictionary())
        f.ancho_ausente = static_cast<float>(numero_de(descriptor.getKey("/MissingWidth")).value_or(0.0));
    f.con_anchos = !f.anchos.empty();
}

// A CID font's /W: "c [w1 w2 ...]" and "c1 c2 w" entries.
void leer_anchos_cid(Obj cid, FuentePdf& f) {
    if (const auto dw = numero_de(cid.getKey("/DW"))) f.ancho_cid = static_cast<float>(*dw);
    Obj w = cid.getKey("/W");
    f.con_anchos = true;
    if (!w.isArray()) return;
    const int n = w.getArrayNItems();
    for (int k = 0; k < n;) {
        const auto c1 = numero_de(w.getArrayItem(k));
        if (!c1 || *c1 < 0 || *c1 > 4294967295.0) break;
        Obj siguiente = k + 1 < n ? w.getArrayItem(k + 1) : Obj::newNull();
        if (siguiente.isArray()) {
            auto c = static_cast<std::uint32_t>(*c1);
            for (int j = 0, m = siguiente.getArrayNItems(); j < m; ++j, ++c)
                f.anchos_cid.push_back({c, c, static_cast<float>(numero_de(siguiente.getArrayItem(j)).value_or(0.0))});
            k += 2;
        } else {
            const auto c2 = numero_de(siguiente);
            const auto ancho = k + 2 < n ? numero_de(w.getArrayItem(k + 2)) : std::nullopt;
            if (!c2 || !ancho || *c2 < *c1 || *c2 > 4294967295.0) break;
            f.anchos_cid.push_back({static_cast<std::uint32_t>(*c1), static_cast<std::uint32_t>(*c2),
                                    static_cast<float>(*ancho)});
            k += 3;
        }
    }
    std::stable_sort(f.anchos_cid.begin(), f.anchos_cid.end(),
                     [](const FuentePdf::AnchoCid& a, const FuentePdf::AnchoCid& b) { return a.desde < b.desde; });
    // Overlaps: the first entry keeps its codes.
    std::vector<FuentePdf::AnchoCid> limpios;
    for (const auto& a : f.anchos_cid)
        if (limpios.empty() || a.desde > limpios.back().hasta) limpios.push_back(a);
    f.anchos_cid = std::move(limpios);
}

}  // namespace

FuentePdf DocumentoQpdf::leer_fuente(Obj dic) {
    FuentePdf f;
    const std::string subtipo = nombre_de(dic.getKey("/Subtype"));
    Obj descriptor = dic.getKey("/FontDescriptor");
    const auto leer = [&](Obj flujo) -> std::optional<std::string> {
        if (!flujo.isStream()) return std::nullopt;
        std::string s;
        if (!leer_flujo(flujo, s, kBytesProgramaFuente)) return std::nullopt;
        return s;
    };
    if (auto cmap = leer(dic.getKey("/ToUnicode"))) f.a_unicode = CMapUnicode::leer(*cmap);

    if (subtipo == "/Type0") {
        f.compuesta = true;
        f.con_mapa = true;
        Obj descendientes = dic.getKey("/DescendantFonts");
        Obj cid = descendientes.isArray() && descendientes.getArrayNItems() > 0 ? descendientes.getArrayItem(0)
                                                                                   : Obj::newNull();
        if (cid.isDictionary()) leer_anchos_cid(cid, f);
        return f;
    }

    if (subtipo == "/Type3") {
        Obj m = dic.getKey("/FontMatrix");
        if (m.isArray() && m.getArrayNItems() == 6)
            f.escala = static_cast<float>(numero_de(m.getArrayItem(0)).value_or(0.001) * 1000.0);
    }
    leer_anchos_simples(dic, f);

    // The glyph names of the codes: the encoding's base (named, else the program's own),
    // then its differences.
    std::array<std::string, 256> nombres;
    bool con_nombres = false;
    const auto base = [&](CodificacionBase b) {
        for (unsigned c = 0; c < 256; ++c) nombres[c] = std::string(glifo_de_codigo(b, static_cast<unsigned char>(c)));
        con_nombres = true;
    };
    const auto propia = [&]() -> bool {
        if (!descriptor.isDictionary()) return false;
        if (auto programa = leer(descriptor.getKey("/FontFile"))) {
            if (auto cod = codificacion_type1(*programa)) {
                nombres = std::move(*cod);
                con_nombres = true;
            } else {
                base(CodificacionBase::Standard);
            }
            return true;
        }
        Obj ff3 = descriptor.getKey("/FontFile3");
        if (ff3.isStream() && nombre_de(ff3.getDict().getKey("/Subtype")) == "/Type1C") {
            if (auto programa = leer(ff3)) {
                if (auto cff = leer_cff(*programa); cff && !cff->cid) {
                    nombres = std::move(cff->por_codigo);
                    con_nombres = true;
                    return true;
                }
            }
        }
        return false;
    };
    Obj codificacion = dic.getKey("/Encoding");
    const std::string nombre_base = nombre_de(codificacion.isDictionary() ? codificacion.getKey("/BaseEncoding")
                                                                          : codificacion);
    if (const auto b = codificacion_por_nombre(nombre_base.empty() ? "" : nombre_base.substr(1))) {
        base(*b);
    } else if (!propia() && codificacion.isDictionary()) {
        // Differences over no base: the standard encoding (a symbolic font's codes beyond
        // its differences then read by nothing it names).
        base(CodificacionBase::Standard);
    } else if (!con_nombres && nombre_de(dic.getKey("/BaseFont")).find("Symbol") != std::string::npos) {
        base(CodificacionBase::Symbol);
    }
    if (codificacion.isDictionary()) {
        Obj dif = codificacion.getKey("/Differences");
        if (dif.isArray()) {
            long long codigo = -1;
            for (int k = 0, n = dif.getArrayNItems(); k < n; ++k) {
                Obj e = dif.getArrayItem(k);
                if (e.isInteger()) {
                    codigo = e.getIntValue();
                } else if (e.isName() && codigo >= 0 && codigo < 256) {
                    nombres[static_cast<std::size_t>(codigo)] = e.getName().substr(1);
                    ++codigo;
                    con_nombres = true;
                } else if (e.isName()) {
                    ++codigo;
                }
            }
        }
    }
    std::array<std::optional<std::string>, 256> textos;
    if (con_nombres) {
        f.con_mapa = true;
        for (unsigned c = 0; c < 256; ++c)
            if (!nombres[c].empty()) textos[c] = texto_de_glifo(nombres[c]);
    }
    // The ToUnicode map speaks first for the codes it knows; a simple font's codes are one
    // byte each, so the map is not needed past them.
    if (f.a_unicode) {
        f.con_mapa = true;
        for (unsigned c = 0; c < 256; ++c)
            if (auto t = texto_del_mapa(*f.a_unicode, c, 1)) textos[c] = std::move(t);
        f.a_unicode.reset();
    }
    f.fijar_simples(textos);
    return f;
}

std::unique_ptr<DocumentoPdf> DocumentoPdf::abrir(std::unique_ptr<BytesPdf> bytes, std::size_t limite_total) {
    auto d = std::make_unique<DocumentoQpdf>(std::move(bytes), limite_total);
    try {
        if (!d->abrir()) return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
    return d;
}

}  // namespace ferzo::detalle
