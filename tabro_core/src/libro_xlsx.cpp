// The xlsx and xlsm reader: workbook, relationships, shared strings, styles (to tell
// dates from numbers) and one worksheet at a time, all parsed as streams.
#include "libro_interno.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>
#include <charconv>
#include <thread>

namespace tabro {

namespace {

bool es_verdadero(std::string_view v) { return v == "1" || v == "true"; }

std::optional<std::uint32_t> leer_natural(std::string_view t) {
    std::uint32_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc{} || p != t.data() + t.size()) return std::nullopt;
    return v;
}

std::optional<double> leer_real(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r')) t.remove_suffix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc{} || p != t.data() + t.size() || t.empty()) return std::nullopt;
    return v;
}

// Texts in the package escape characters XML cannot hold as _xHHHH_.
std::string sin_escapes_ooxml(std::string texto) {
    if (texto.find("_x") == std::string::npos) return texto;
    std::string salida;
    salida.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '_' && i + 6 < texto.size() && texto[i + 1] == 'x' && texto[i + 6] == '_') {
            int v = 0;
            bool ok = true;
            for (std::size_t k = 2; k < 6; ++k) {
                int h = valor_hex(texto[i + k]);
                ok = ok && h >= 0;
                v = v * 16 + h;
            }
            if (ok) {
                if (v >= 0xD800 && v <= 0xDFFF) v = 0xFFFD;
                char32_t cp = static_cast<char32_t>(v);
                // Minimal UTF-8 encoder for a BMP code point.
                if (cp < 0x80) {
                    salida.push_back(static_cast<char>(cp));
                } else if (cp < 0x800) {
                    salida.push_back(static_cast<char>(0xC0 | (cp >> 6)));
                    salida.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
                } else {
                    salida.push_back(static_cast<char>(0xE0 | (cp >> 12)));
                    salida.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                    salida.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
                }
                i += 6;
                continue;
            }
        }
        salida.push_back(texto[i]);
    }
    return salida;
}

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

struct LectorCadenas final : LectorXml {
    std::vector<std::string> cadenas;
    std::string actual;
    bool en_si = false;
    bool en_t = false;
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
            cadenas.push_back(sin_escapes_ooxml(std::move(actual)));
            actual.clear();
            en_si = false;
        } else if (nombre == "rPh") {
            --en_fonetica;
        } else if (nombre == "t") {
            en_t = false;
        }
    }
    void texto(std::string_view t) override {
        if (en_t) actual.append(t);
    }
};

struct LectorEstilos final : LectorXml {
    std::vector<std::pair<std::uint32_t, bool>> formatos_propios;  // id, is a date
    std::vector<bool> xf_es_fecha;
    bool en_cell_xfs = false;
    void inicio(std::string_view nombre, const char** at) override {
        if (nombre == "numFmt") {
            auto id = leer_natural(atributo(at, "numFmtId").value_or(""));
            if (id) formatos_propios.emplace_back(*id, codigo_formato_es_fecha(atributo(at, "formatCode").value_or("")));
        } else if (nombre == "cellXfs") {
            en_cell_xfs = true;
        } else if (nombre == "xf" && en_cell_xfs) {
            std::uint32_t id = leer_natural(atributo(at, "numFmtId").value_or("0")).value_or(0);
            bool fecha = formato_integrado_es_fecha(id);
            for (const auto& [propio, es_fecha] : formatos_propios)
                if (propio == id) fecha = es_fecha;
            xf_es_fecha.push_back(fecha);
        }
    }
    void fin(std::string_view nombre) override {
        if (nombre == "cellXfs") en_cell_xfs = false;
    }
};

struct LectorHojaXml final : LectorXml {
    const std::vector<std::string>* cadenas = nullptr;
    const std::vector<bool>* xf_es_fecha = nullptr;
    bool sistema_1904 = false;
    AcumuladorRango acumulador;
    bool exigir_numero_de_fila = false;  // a piece of the sheet cannot count rows itself
    bool sin_numero_de_fila = false;

    std::uint32_t fila = 0;        // current row (0-based)
    std::uint32_t siguiente_fila = 0;
    std::uint32_t columna = 0;     // column of the current cell
    std::uint32_t siguiente_columna = 0;
    std::string tipo;
    std::uint32_t estilo = 0;
    bool en_celda = false;
    bool en_v = false;
    bool en_is = false;
    bool en_t = false;
    bool tiene_v = false;
    std::string valor;
    std::string texto_en_linea;

    void inicio(std::string_view nombre, const char** at) override {
        if (nombre == "c") {
            en_celda = true;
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
                fila = f;
                columna = c;
            }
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
            en_t = true;
        } else if (nombre == "row") {
            fila = siguiente_fila;
            if (exigir_numero_de_fila && !atributo(at, "r")) {
                sin_numero_de_fila = true;
                detener();
                return;
            }
            if (auto r = atributo(at, "r")) {
                auto n = leer_natural(*r);
                if (!n || *n == 0 || *n > kFilasMaximas) {
                    fallar("número de fila no válido: " + std::string(*r));
                    return;
                }
                fila = *n - 1;
            }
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
            if (tiene_v && !acumulador.agregar(fila, columna, celda())) fallar(acumulador.error());
        }
    }

    void texto(std::string_view t) override {
        if (en_v) valor.append(t);
        else if (en_t) texto_en_linea.append(t);
    }

    CeldaLibro celda() {
        if (tipo == "s") {
            auto i = leer_natural(valor);
            if (!i || !cadenas || *i >= cadenas->size()) return CeldaLibro::vacia();
            return CeldaLibro::de_texto((*cadenas)[*i]);
        }
        if (tipo == "inlineStr") return CeldaLibro::de_texto(sin_escapes_ooxml(std::move(texto_en_linea)));
        if (tipo == "str") return CeldaLibro::de_texto(sin_escapes_ooxml(std::move(valor)));
        if (tipo == "b") return CeldaLibro::de_booleano(es_verdadero(valor));
        if (tipo == "e") {
            if (auto e = error_desde_texto(valor)) return CeldaLibro::de_error(*e);
            return CeldaLibro::de_texto(std::move(valor));
        }
        if (tipo == "d") return CeldaLibro::de_fecha_hora_iso(std::move(valor));
        auto n = leer_real(valor);
        if (!n) return valor.empty() ? CeldaLibro::vacia() : CeldaLibro::de_texto(std::move(valor));
        if (xf_es_fecha && estilo < xf_es_fecha->size() && (*xf_es_fecha)[estilo])
            return CeldaLibro::de_fecha_hora(*n, sistema_1904);
        return CeldaLibro::de_flotante(*n);
    }
};

class LectorXlsx final : public LectorPaquete {
public:
    LectorXlsx(std::unique_ptr<PaqueteZip> zip, PartesLibro partes, bool sistema_1904)
        : LectorPaquete(std::move(zip), std::move(partes), sistema_1904) {}

    std::expected<RangoHoja, std::string> leer_hoja(std::size_t indice) override {
        auto xml = leer_parte_hoja(indice);
        if (!xml) return std::unexpected(xml.error());
        if (auto r = leer_en_trozos(*xml)) return std::move(*r);
        LectorHojaXml lector = nuevo_lector();
        if (auto r = analizar_xml_texto(*xml, lector); !r) return std::unexpected(r.error());
        return lector.acumulador.terminar();
    }

private:
    LectorHojaXml nuevo_lector() const {
        LectorHojaXml lector;
        lector.cadenas = &cadenas_;
        lector.xf_es_fecha = &xf_es_fecha_;
        lector.sistema_1904 = sistema_1904_;
        return lector;
    }

    // A large sheet is cut at <row> tags and the pieces parsed side by side, each as a
    // fragment of its own. Only when every row carries its number: otherwise (or for a
    // sheet whose rows cannot be found) nothing is returned and the caller reads it whole.
    std::optional<std::expected<RangoHoja, std::string>> leer_en_trozos(std::string_view xml) const {
        constexpr std::size_t kBytesPorTrozo = std::size_t{2} << 20;
        const unsigned hilos = std::min<unsigned>({8u, std::max(1u, std::thread::hardware_concurrency()),
                                                   static_cast<unsigned>(xml.size() / kBytesPorTrozo + 1)});
        if (hilos < 2) return std::nullopt;
        std::size_t datos = xml.find("sheetData");
        if (datos == std::string_view::npos || datos == 0) return std::nullopt;
        std::size_t abre = xml.rfind('<', datos);
        if (abre == std::string_view::npos || xml.substr(abre, datos - abre).find_first_of("/> ") != std::string_view::npos)
            return std::nullopt;
        const std::string prefijo(xml.substr(abre + 1, datos - abre - 1));
        const std::string etiqueta_fila = "<" + prefijo + "row";
        const std::size_t fin = xml.find("</" + prefijo + "sheetData>", datos);
        if (fin == std::string_view::npos || xml.find("<![CDATA[", datos) < fin) return std::nullopt;
        auto fila_desde = [&](std::size_t desde) {
            for (std::size_t p = xml.find(etiqueta_fila, desde); p < fin; p = xml.find(etiqueta_fila, p + 1)) {
                char c = xml[p + etiqueta_fila.size()];
                if (c == ' ' || c == '>' || c == '\t' || c == '\n' || c == '\r') return p;
            }
            return fin;
        };
        std::vector<std::size_t> cortes{fila_desde(datos)};
        if (cortes[0] >= fin) return std::nullopt;
        for (unsigned k = 1; k < hilos; ++k)
            cortes.push_back(std::max(cortes.back(), fila_desde(cortes[0] + (fin - cortes[0]) / hilos * k)));
        cortes.push_back(fin);

        struct Trozo {
            LectorHojaXml lector;
            std::expected<void, std::string> resultado;
        };
        std::vector<Trozo> trozos;
        for (unsigned k = 0; k < hilos; ++k) trozos.push_back({nuevo_lector(), {}});
        auto leer = [&](unsigned k) {
            trozos[k].lector.exigir_numero_de_fila = true;
            std::string fragmento = "<t>";
            fragmento.append(xml.substr(cortes[k], cortes[k + 1] - cortes[k]));
            fragmento.append("</t>");
            trozos[k].resultado = analizar_xml_texto(fragmento, trozos[k].lector);
        };
        {
            std::vector<std::jthread> trabajadores;
            for (unsigned k = 1; k < hilos; ++k) trabajadores.emplace_back(leer, k);
            leer(0);
        }
        AcumuladorRango total;
        for (auto& t : trozos) {
            if (t.lector.sin_numero_de_fila) return std::nullopt;
            if (!t.resultado) return std::expected<RangoHoja, std::string>(std::unexpected(t.resultado.error()));
            total.unir(std::move(t.lector.acumulador));
        }
        return total.terminar();
    }

    std::expected<void, std::string> leer_cadenas(const std::string& ruta) override {
        LectorCadenas lector;
        if (auto r = analizar_xml(*zip_, ruta, lector); !r) return r;
        cadenas_ = std::move(lector.cadenas);
        return {};
    }

    std::expected<void, std::string> leer_estilos(const std::string& ruta) override {
        LectorEstilos lector;
        if (auto r = analizar_xml(*zip_, ruta, lector); !r) return r;
        xf_es_fecha_ = std::move(lector.xf_es_fecha);
        return {};
    }
};

}  // namespace

std::expected<std::unique_ptr<Libro::Lector>, std::string> abrir_xlsx(std::unique_ptr<PaqueteZip> zip,
                                                                      std::vector<std::string>& hojas) {
    LectorLibroXml libro;
    if (auto r = analizar_xml(*zip, "xl/workbook.xml", libro); !r) return std::unexpected(r.error());
    std::vector<std::string> ids;
    for (const auto& h : libro.hojas) {
        hojas.push_back(h.nombre);
        ids.push_back(h.id);
    }
    auto partes = ubicar_partes(*zip, "xl/_rels/workbook.xml.rels", ids, "xl/sharedStrings.xml", "xl/styles.xml");
    return std::make_unique<LectorXlsx>(std::move(zip), std::move(partes), libro.sistema_1904);
}

}  // namespace tabro
