// The xlsx and xlsm reader: workbook, relationships, shared strings, styles (to tell
// dates from numbers) and one worksheet at a time, all parsed as streams.
#include "libro_interno.hpp"

#include "tabro_core/paralelo.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <optional>
#include <charconv>

namespace tabro {

namespace {

// The two true spellings of an XML boolean, compared exactly. Anything else is false, including
// the empty text that callers pass for an absent attribute.
bool es_verdadero(std::string_view v) { return v == "1" || v == "true"; }

// The whole text must be a number: from_chars takes no sign or leading space for an unsigned type,
// and the end check refuses leftovers such as the "a" of "12a". Empty and overflowing texts give
// nullopt too.
std::optional<std::uint32_t> leer_natural(std::string_view t) {
    std::uint32_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc{} || p != t.data() + t.size()) return std::nullopt;
    return v;
}

std::optional<double> leer_real(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r')) t.remove_suffix(1);
    // from_chars does not accept a leading plus sign, so it is removed first.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Empty text, leftovers and values outside the range of a double, such as 1e999, all give
    // nullopt. LectorHojaXml::celda then keeps a non-empty one as text.
    if (ec != std::errc{} || p != t.data() + t.size() || t.empty()) return std::nullopt;
    return v;
}

// Texts in the package escape characters XML cannot hold as _xHHHH_.
std::string sin_escapes_ooxml(std::string texto) {
    // Most texts hold no escape, and this returns them without building a second string.
    if (texto.find("_x") == std::string::npos) return texto;
    std::string salida;
    salida.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        // An escape takes seven characters, so the last one, at i + 6, must still lie inside the
        // text. A sequence that does not fit the pattern is copied as it stands.
        if (texto[i] == '_' && i + 6 < texto.size() && texto[i + 1] == 'x' && texto[i + 6] == '_') {
            int v = 0;
            bool ok = true;
            for (std::size_t k = 2; k < 6; ++k) {
                int h = valor_hex(texto[i + k]);
                ok = ok && h >= 0;
                // A bad digit spoils v, but ok is then false and v is not used.
                v = v * 16 + h;
            }
            if (ok) {
                // A surrogate code has no UTF-8 form of its own, so the replacement character
                // takes its place.
                if (v >= 0xD800 && v <= 0xDFFF) v = 0xFFFD;
                char32_t cp = static_cast<char32_t>(v);
                // Minimal UTF-8 encoder for a BMP code point.
                if (cp < 0x80) {
                    salida.push_back(static_cast<char>(cp));
                } else if (cp < 0x800) {
                    salida.push_back(static_cast<char>(0xC0 | (cp >> 6)));
                    salida.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
                } else {
                    // Four hex digits reach at most FFFF, so three bytes are enough. 20AC becomes
                    // E2 82 AC.
                    salida.push_back(static_cast<char>(0xE0 | (cp >> 12)));
                    salida.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                    salida.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
                }
                // Skips the escape together with the loop's own step, and the output is not
                // scanned again. So "_x005F_x0041_" gives the literal text "_x0041_" and not a
                // letter A.
                i += 6;
                continue;
            }
        }
        salida.push_back(texto[i]);
    }
    return salida;
}

// Collects the sheets in workbook order. A sheet without a name or id still gets an entry, with
// empty text, so positions stay in step.
struct LectorLibroXml final : LectorXml {
    struct Hoja {
        std::string nombre;
        std::string id;
    };
    std::vector<Hoja> hojas;
    bool sistema_1904 = false;
    void inicio(std::string_view nombre, const char** at) override {
        if (nombre == "sheet") {
            hojas.push_back({std::string(atributo(at, "name").value_or("")),
                             std::string(atributo(at, "id").value_or(""))});
        } else if (nombre == "workbookPr") {
            sistema_1904 = es_verdadero(atributo(at, "date1904").value_or(""));
        }
    }
    void fin(std::string_view) override {}
};

// Builds one bank entry per si element by joining its t runs, so text split by formatting comes
// out whole. Cells refer to entries by position, so an empty si is stored as well.
struct LectorCadenas final : LectorXml {
    BancoTextos banco;
    std::string actual;
    bool en_si = false;
    bool en_t = false;
    // Open phonetic elements. Their t holds a reading aid and not cell text, so it must not be
    // joined to the string.
    int en_fonetica = 0;
    void inicio(std::string_view nombre, const char**) override {
        if (nombre == "si") {
            en_si = true;
            actual.clear();
        } else if (nombre == "rPh") {
            ++en_fonetica;
        } else if (nombre == "t" && en_si && en_fonetica == 0) {
            en_t = true;
        }
    }
    void fin(std::string_view nombre) override {
        if (nombre == "si") {
            if (!banco.agregar(sin_escapes_ooxml(std::move(actual)))) fallar("un texto del libro es demasiado largo");
            // actual was moved from just above and its content is unspecified, so it is cleared
            // before reuse.
            actual.clear();
            en_si = false;
        } else if (nombre == "rPh") {
            --en_fonetica;
        } else if (nombre == "t") {
            en_t = false;
        }
    }
    void texto(std::string_view t) override {
        if (!en_t) return;
        // The size is checked before appending, so actual does not grow past the limit however
        // many runs an si has.
        if (actual.size() + t.size() > kBytesTextoCelda) fallar("un texto del libro es demasiado largo");
        else actual.append(t);
    }
};

// Turns the cell formats into one flag per xf: date or not. The flag is settled when the xf is
// read, so the custom formats must come earlier in the part than cellXfs.
struct LectorEstilos final : LectorXml {
    FormatosDeFecha formatos;
    std::vector<bool> xf_es_fecha;
    bool en_cell_xfs = false;
    void inicio(std::string_view nombre, const char** at) override {
        if (nombre == "numFmt") {
            auto id = leer_natural(atributo(at, "numFmtId").value_or(""));
            if (id) formatos.definir(*id, atributo(at, "formatCode").value_or(""));
        } else if (nombre == "cellXfs") {
            en_cell_xfs = true;
        } else if (nombre == "xf" && en_cell_xfs) {
            // A missing or unreadable format id counts as 0 instead of dropping the xf, because a
            // cell's s attribute is a position in this list. An xf outside cellXfs is not counted
            // for the same reason.
            std::uint32_t id = leer_natural(atributo(at, "numFmtId").value_or("0")).value_or(0);
            xf_es_fecha.push_back(formatos.es_fecha(id));
        }
    }
    void fin(std::string_view nombre) override {
        if (nombre == "cellXfs") en_cell_xfs = false;
    }
};

struct LectorHojaXml final : LectorXml {
    // The bank is kept by pointer and its bytes are handed to the accumulator, so the bank must be
    // loaded before this parser is built and must outlive the parse.
    explicit LectorHojaXml(const BancoTextos& b) : banco(&b), acumulador(b.bytes) {}
    const BancoTextos* banco;
    const std::vector<bool>* xf_es_fecha = nullptr;
    bool sistema_1904 = false;
    AcumuladorRango acumulador;
    bool exigir_numero_de_fila = false;  // a piece of the sheet cannot count rows itself
    bool sin_numero_de_fila = false;

    std::uint32_t fila = 0;        // current row (0-based)
    // The row that a row tag without a number takes. siguiente_columna does the same for cells:
    // after C1, a cell without a reference goes to column 3, which is D.
    std::uint32_t siguiente_fila = 0;
    std::uint32_t columna = 0;     // column of the current cell
    std::uint32_t siguiente_columna = 0;
    std::string tipo;
    std::uint32_t estilo = 0;
    bool en_celda = false;
    bool en_v = false;
    bool en_is = false;
    bool en_t = false;
    // Set by v or is. A cell that has neither, say one with just a style, adds nothing to the
    // range.
    bool tiene_v = false;
    std::string valor;
    std::string texto_en_linea;

    void inicio(std::string_view nombre, const char** at) override {
        if (nombre == "c") {
            en_celda = true;
            // The state of the previous cell is cleared here because fin may have moved valor or
            // texto_en_linea away, or left them filled.
            tiene_v = false;
            valor.clear();
            texto_en_linea.clear();
            tipo.assign(atributo(at, "t").value_or("n"));
            estilo = leer_natural(atributo(at, "s").value_or("0")).value_or(0);
            columna = siguiente_columna;
            if (auto r = atributo(at, "r")) {
                std::uint32_t f, c;
                if (!leer_referencia(*r, f, c)) {
                    fallar("referencia de celda no válida: " + std::string(*r));
                    return;
                }
                // A cell's own reference wins over the row tag, for the row as well as the column.
                fila = f;
                columna = c;
            }
            // Checked after both ways of finding the column, so counted cells are bounded too, and
            // siguiente_columna cannot run away.
            if (columna >= kColumnasMaximas) {
                fallar("la hoja tiene más columnas de las permitidas");
                return;
            }
            siguiente_columna = columna + 1;
        } else if (nombre == "v" && en_celda) {
            en_v = true;
            tiene_v = true;
        } else if (nombre == "is" && en_celda) {
            en_is = true;
            tiene_v = true;
        } else if (nombre == "t" && en_is) {
            // A t counts only inside an inline string. The t element that leer_en_trozos wraps
            // around a piece is therefore ignored.
            en_t = true;
        } else if (nombre == "row") {
            fila = siguiente_fila;
            // A piece does not know how many rows came before it. It raises a flag and stops, and
            // leer_en_trozos then gives up cutting the sheet.
            if (exigir_numero_de_fila && !atributo(at, "r")) {
                sin_numero_de_fila = true;
                detener();
                return;
            }
            if (auto r = atributo(at, "r")) {
                auto n = leer_natural(*r);
                // Row numbers are written from 1, so 0 is refused before the subtraction below,
                // which would wrap.
                if (!n || *n == 0 || *n > kFilasMaximas) {
                    fallar("número de fila no válido: " + std::string(*r));
                    return;
                }
                fila = *n - 1;
            }
            // Numbers given in the tag are already bounded. This catches rows that were counted
            // past the limit.
            if (fila >= kFilasMaximas) {
                fallar("la hoja tiene más filas de las permitidas");
                return;
            }
            siguiente_fila = fila + 1;
            siguiente_columna = 0;
        }
    }

    void fin(std::string_view nombre) override {
        if (nombre == "v") {
            en_v = false;
        } else if (nombre == "t") {
            en_t = false;
        } else if (nombre == "is") {
            en_is = false;
        } else if (nombre == "c") {
            en_celda = false;
            if (!tiene_v) return;
            bool ok = true;
            if (tipo == "s") {
                // A shared string is kept once for the book, not once per cell.
                auto i = leer_natural(valor);
                // A shared index that is unreadable or outside the bank leaves ok true, so that
                // cell is dropped without failing the sheet.
                if (i && *i < banco->size()) ok = acumulador.agregar(fila, columna, banco->celda(*i));
            } else {
                ok = acumulador.agregar(fila, columna, celda());
            }
            if (!ok) fallar(acumulador.error());
        } else if (nombre == "sheetData") {
            detener();  // nothing after the cells is read
        }
    }

    void texto(std::string_view t) override {
        // Text outside v and t, such as line breaks between tags, has no target and is dropped. A
        // parser may deliver one text in several calls, so it is appended and not assigned.
        std::string* destino = en_v ? &valor : en_t ? &texto_en_linea : nullptr;
        if (!destino) return;
        if (destino->size() + t.size() > kBytesTextoCelda) fallar("una celda tiene un texto demasiado largo");
        else destino->append(t);
    }

    // Builds the cell for all types except "s", which fin handles through the bank. It moves the
    // collected text out, so it can be called once per cell.
    CeldaLibro celda() {
        if (tipo == "inlineStr") return CeldaLibro::de_texto(sin_escapes_ooxml(std::move(texto_en_linea)));
        if (tipo == "str") return CeldaLibro::de_texto(sin_escapes_ooxml(std::move(valor)));
        if (tipo == "b") return CeldaLibro::de_booleano(es_verdadero(valor));
        if (tipo == "e") {
            // An error text that is not recognised is kept as plain text, so what the file said is
            // not lost.
            if (auto e = error_desde_texto(valor)) return CeldaLibro::de_error(*e);
            return CeldaLibro::de_texto(std::move(valor));
        }
        if (tipo == "d") return CeldaLibro::de_fecha_hora_iso(std::move(valor));
        // Numbers and unknown types both end here. Text that is not a number stays text, and an
        // empty value gives an empty cell.
        auto n = leer_real(valor);
        if (!n) return valor.empty() ? CeldaLibro::vacia() : CeldaLibro::de_texto(std::move(valor));
        // The style decides between date and number, as the cell's type says "n" for both. Without
        // a style table, or with an index beyond it, the value stays a number.
        if (xf_es_fecha && estilo < xf_es_fecha->size() && (*xf_es_fecha)[estilo])
            return CeldaLibro::de_fecha_hora(*n, sistema_1904);
        return CeldaLibro::de_flotante(*n);
    }
};

// A scan of a sheet's text that finds where its rows may be cut: the start tags of the
// rows that are children of sheetData. It knows comments, CDATA sections, processing
// instructions and quoted attribute values, so text that only looks like a row (in a
// comment, in an attribute) is never taken for one.
struct EscanerFilas {
    // Incompleto asks for more text and leaves p and the depth untouched, so the same call can be
    // repeated once text is added. Imposible means that the sheet must be read whole.
    enum class Paso { Fila, FinDatos, Otro, Incompleto, Imposible };
    // Open elements at this point. With sheetData inside worksheet, its tag is met at depth 1, so
    // profundidad_datos becomes 2. A row tag is then met at 2, its cells at 3, and the closing
    // sheetData at 2 again.
    int profundidad = 0;
    int profundidad_datos = -1;  // depth of sheetData's children, once found
    std::string fin_datos;       // sheetData's name, with its prefix
    std::string etiqueta_fila;   // the row's name, with the same prefix

    // The next construct at or after `p`; `q` is where it starts, `p` moves past it.
    Paso siguiente(std::string_view xml, std::size_t& p, std::size_t& q) {
        q = xml.find('<', p);
        if (q == std::string_view::npos) return Paso::Incompleto;
        const std::string_view resto = xml.substr(q);
        auto saltar = [&](std::string_view apertura, std::string_view cierre) {
            // The search starts after the opening mark, so the dashes of "<!-->" are not taken for
            // the end of the comment.
            const std::size_t e = xml.find(cierre, q + apertura.size());
            if (e == std::string_view::npos) return Paso::Incompleto;
            p = e + cierre.size();
            return Paso::Otro;
        };
        // The longest mark tested below, "<![CDATA[", has nine bytes. With fewer at hand, a
        // section split between two chunks would look like a DOCTYPE and end the cutting.
        if (resto.size() < 9) return Paso::Incompleto;
        if (resto.starts_with("<!--")) return saltar("<!--", "-->");
        if (resto.starts_with("<![CDATA[")) return saltar("<![CDATA[", "]]>");
        if (resto.starts_with("<?")) {
            const std::size_t e = xml.find("?>", q + 2);
            if (e == std::string_view::npos) return Paso::Incompleto;
            // Pieces are parsed as UTF-8: a book that declares another encoding is not cut.
            const std::string decl = a_minusculas_ascii(xml.substr(q, e - q));
            if (decl.starts_with("<?xml ") && decl.find("encoding") != std::string::npos && decl.find("utf-8") == std::string::npos)
                return Paso::Imposible;
            p = e + 2;
            return Paso::Otro;
        }
        if (resto.starts_with("<!")) return Paso::Imposible;  // a DOCTYPE may define entities
        const bool cierre = resto.starts_with("</");
        const std::size_t inicio_nombre = q + (cierre ? 2 : 1);
        std::size_t j = inicio_nombre;
        while (j < xml.size() && xml[j] != '>' && xml[j] != '/' && xml[j] != ' ' && xml[j] != '\t' && xml[j] != '\n' &&
               xml[j] != '\r')
            ++j;
        const std::string_view nombre = xml.substr(inicio_nombre, j - inicio_nombre);
        // The end of the tag, past quoted values that may hold '>'.
        bool vacio = false;
        for (;; ++j) {
            if (j >= xml.size()) return Paso::Incompleto;
            // A bare '<' inside a tag is not well-formed, so the judgement is left to the whole
            // parse.
            if (xml[j] == '<') return Paso::Imposible;
            if (xml[j] == '"' || xml[j] == '\'') {
                // Jumps to the closing quote of the same kind, and the loop then steps past it. In
                // a="x>y" the inner '>' is not seen as the end of the tag.
                j = xml.find(xml[j], j + 1);
                if (j == std::string_view::npos) return Paso::Incompleto;
            } else if (xml[j] == '>') {
                vacio = xml[j - 1] == '/';
                break;
            }
        }
        p = j + 1;
        if (cierre) {
            if (profundidad_datos >= 0 && profundidad == profundidad_datos && nombre == fin_datos) return Paso::FinDatos;
            --profundidad;
            return Paso::Otro;
        }
        Paso paso = Paso::Otro;
        if (profundidad_datos < 0 && nombre_local(nombre) == "sheetData") {
            if (vacio) return Paso::Imposible;
            profundidad_datos = profundidad + 1;
            fin_datos = std::string(nombre);
            // 9 is the length of "sheetData", so what remains is the prefix: "x:sheetData" gives
            // "x:row", and a name without a prefix gives "row".
            etiqueta_fila = fin_datos.substr(0, fin_datos.size() - 9) + "row";
        } else if (profundidad == profundidad_datos && nombre == etiqueta_fila) {
            paso = Paso::Fila;
        }
        // An empty element has no closing tag to bring the depth back. An empty row is still
        // reported as Fila.
        if (!vacio) ++profundidad;
        return paso;
    }
};

class LectorXlsx final : public LectorPaquete {
public:
    LectorXlsx(std::unique_ptr<PaqueteZip> zip, PartesLibro partes, bool sistema_1904)
        : LectorPaquete(std::move(zip), std::move(partes), sistema_1904) {}

    std::expected<RangoHoja, std::string> leer_hoja(std::size_t indice) override {
        auto ruta = ruta_parte_hoja(indice);
        if (!ruta) return std::unexpected(ruta.error());
        // An unknown size counts as 0. Fewer than two pieces bring no gain, so the sheet is then
        // read in one stream.
        const unsigned piezas = piezas_para(zip_->tamano(*ruta).value_or(0), kBytesPorTrozo);
        if (piezas >= 2) {
            // An empty optional means that cutting was not possible and the whole read below must
            // run. A range or an error is final.
            if (auto r = leer_en_trozos(*ruta, piezas)) return std::move(*r);
        }
        LectorHojaXml lector = nuevo_lector();
        if (auto r = analizar_xml(*zip_, *ruta, lector); !r) return std::unexpected(r.error());
        return lector.acumulador.terminar();
    }

private:
    // Small pieces keep the text of a round small: a round is at most 8 pieces.
    static constexpr std::size_t kBytesPorTrozo = std::size_t{1} << 18;
    static constexpr std::uint64_t kReservaCadenas = std::uint64_t{64} << 20;

    // The parser points at this reader's bank and date flags instead of copying them, so both must
    // stay in place while it runs. All the pieces of a round share them.
    LectorHojaXml nuevo_lector() const {
        LectorHojaXml lector(banco_);
        lector.xf_es_fecha = &xf_es_fecha_;
        lector.sistema_1904 = sistema_1904_;
        return lector;
    }

    // A large sheet is read as a stream and cut at its row tags into rounds of `piezas`
    // pieces of about kBytesPorTrozo, parsed side by side in place, each as a fragment of
    // its own: only one round of text is ever held. Only when every row carries its
    // number: otherwise (or when a piece does not parse alone) nothing is returned and the
    // caller reads the sheet whole, in one stream.
    std::optional<std::expected<RangoHoja, std::string>> leer_en_trozos(const std::string& ruta, unsigned piezas) const {
        using Paso = EscanerFilas::Paso;
        using Resultado = std::optional<std::expected<RangoHoja, std::string>>;
        EscanerFilas escaner;
        std::string texto;
        texto.reserve((piezas + 1) * kBytesPorTrozo);
        std::size_t p = 0;
        // Offsets in texto where a row tag starts. Piece k runs from cortes[k] to cortes[k + 1],
        // and the last offset opens the piece still being gathered. Empty until the first row is
        // found.
        std::vector<std::size_t> cortes;
        // A row tag before this offset is not used as a cut, so a piece holds whole rows and is at
        // least kBytesPorTrozo long, except the last one.
        std::size_t objetivo = 0;
        bool terminado = false;
        // Two levels: the outer one says that reading must stop, the inner one why. An inner
        // nullopt sends the caller to the whole read, and an inner value holds an error to return.
        std::optional<Resultado> salida;  // set when the reading must stop
        AcumuladorRango total(banco_.bytes);

        // Parses the pieces between the cuts and keeps only the text from the last one on.
        auto ronda = [&]() -> bool {
            struct Trozo {
                LectorHojaXml lector;
                std::expected<void, std::string> resultado;
            };
            std::vector<Trozo> trozos;
            trozos.reserve(cortes.size() - 1);
            // All the parsers exist before the parallel part starts, so the vector does not move
            // while the tasks work, each on its own element.
            for (std::size_t k = 0; k + 1 < cortes.size(); ++k) trozos.push_back({nuevo_lector(), {}});
            const std::string_view xml = texto;
            auto hecho = en_paralelo(trozos.size(), [&](std::size_t k) {
                trozos[k].lector.exigir_numero_de_fila = true;
                // A piece is a run of sibling rows, and XML needs a single root, so it is wrapped
                // in an element. The three views are parsed one after another without copying the
                // text.
                const std::string_view partes[] = {"<t>", xml.substr(cortes[k], cortes[k + 1] - cortes[k]), "</t>"};
                trozos[k].resultado = analizar_xml_trozos(partes, trozos[k].lector);
            });
            if (!hecho) {
                salida = Resultado(std::unexpected(hecho.error()));
                return false;
            }
            // The results are joined in piece order, so the rows reach total in the order of the
            // sheet even if a later piece finished first.
            for (auto& t : trozos) {
                // Asked before the result, because a parse stopped for this reason calls for the
                // whole read and not for an error.
                if (t.lector.sin_numero_de_fila) {
                    salida = Resultado(std::nullopt);
                    return false;
                }
                if (!t.resultado) {
                    // A fault of the text is told by the whole parse, in its own words.
                    salida = t.lector.error().empty() ? Resultado(std::nullopt) : Resultado(std::unexpected(t.resultado.error()));
                    return false;
                }
                total.unir(std::move(t.lector.acumulador));
            }
            if (!total.error().empty()) {
                salida = Resultado(std::unexpected(total.error()));
                return false;
            }
            // The last cut starts the next round, so the text before it is dropped and the offsets
            // move with it. If it was at 1050000, it becomes 0 and p loses 1050000. p is already
            // past that tag, so it cannot wrap.
            const std::size_t ultimo = cortes.back();
            texto.erase(0, ultimo);
            p -= ultimo;
            cortes.assign(1, 0);
            objetivo = kBytesPorTrozo;
            return true;
        };

        // Scans what has been gathered. True asks the stream for more text, and false ends the
        // reading, with the outcome in salida or terminado.
        auto avanzar = [&](bool final) -> bool {
            for (;;) {
                std::size_t q = 0;
                const Paso paso = escaner.siguiente(texto, p, q);
                if (paso == Paso::Incompleto) {
                    // The stream ended before sheetData was closed, so the whole parse has to give
                    // the verdict.
                    if (final) salida = Resultado(std::nullopt);
                    return !final;
                }
                if (paso == Paso::Imposible) {
                    salida = Resultado(std::nullopt);
                    return false;
                }
                if (paso == Paso::FinDatos) {
                    if (cortes.empty()) {
                        salida = Resultado(std::nullopt);  // no rows: the whole parse is cheap
                        return false;
                    }
                    // q is where the closing tag starts, so the last piece ends just before it.
                    // Nothing after the rows is needed, so the stream stops whether or not the
                    // round succeeds.
                    cortes.push_back(q);
                    terminado = ronda();
                    return false;
                }
                if (paso != Paso::Fila || (!cortes.empty() && q < objetivo)) continue;
                if (cortes.empty()) {
                    // The text before the first row is no longer needed.
                    texto.erase(0, q);
                    // p and q are offsets in texto, so they must follow the erased text. The first
                    // cut is then at 0.
                    p -= q;
                    q = 0;
                }
                cortes.push_back(q);
                objetivo = q + kBytesPorTrozo;
                // n pieces need n + 1 cuts: with piezas at 4, the fifth row tag accepted closes
                // the fourth piece and starts the round. After it, the scan goes on with the
                // shifted p.
                if (cortes.size() == piezas + 1 && !ronda()) return false;
            }
        };

        auto leido = zip_->recorrer(ruta, [&](std::string_view trozo) {
            if (texto.empty() && (trozo.starts_with("\xFF\xFE") || trozo.starts_with("\xFE\xFF"))) {
                salida = Resultado(std::nullopt);  // UTF-16
                return false;
            }
            texto.append(trozo);
            return avanzar(false);
        });
        if (!leido) return Resultado(std::unexpected(leido.error()));
        // The stream ended with no verdict yet. One last scan, told that no more text will come,
        // settles it.
        if (!salida && !terminado) avanzar(true);
        if (salida) return std::move(*salida);
        if (!terminado) return std::nullopt;
        return total.terminar();
    }

    std::expected<void, std::string> leer_cadenas(const std::string& ruta) override {
        LectorCadenas lector;
        // The texts are never longer than the part: their room taken at once, up to a bound,
        // leaves no trail of outgrown copies behind.
        lector.banco.bytes->reserve(static_cast<std::size_t>(std::min(zip_->tamano(ruta).value_or(0), kReservaCadenas)));
        // The part is parsed into a local bank, and banco_ is replaced only once that has
        // succeeded.
        if (auto r = analizar_xml(*zip_, ruta, lector); !r) return r;
        banco_ = std::move(lector.banco);
        return {};
    }

    std::expected<void, std::string> leer_estilos(const std::string& ruta) override {
        LectorEstilos lector;
        if (auto r = analizar_xml(*zip_, ruta, lector); !r) return r;
        // Only the flags are kept. The format codes were needed just to work them out and go away
        // with the parser.
        xf_es_fecha_ = std::move(lector.xf_es_fecha);
        return {};
    }

    BancoTextos banco_;
};

}  // namespace

// Takes ownership of the package. Names and ids are filled in the same loop, so position i means
// the same sheet in both, and hojas is not touched if the workbook does not parse.
std::expected<std::unique_ptr<Libro::Lector>, std::string> abrir_xlsx(std::unique_ptr<PaqueteZip> zip,
                                                                      std::vector<std::string>& hojas) {
    LectorLibroXml libro;
    if (auto r = analizar_xml(*zip, "xl/workbook.xml", libro); !r) return std::unexpected(r.error());
    std::vector<std::string> ids;
    for (const auto& h : libro.hojas) {
        hojas.push_back(h.nombre);
        ids.push_back(h.id);
    }
    // Must come before the package is moved into the reader on the next line.
    auto partes = ubicar_partes(*zip, "xl/_rels/workbook.xml.rels", ids, "xl/sharedStrings.xml", "xl/styles.xml");
    return std::make_unique<LectorXlsx>(std::move(zip), std::move(partes), libro.sistema_1904);
}

}  // namespace tabro
