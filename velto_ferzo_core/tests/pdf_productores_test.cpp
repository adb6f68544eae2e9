// The PDF extractor on the PDFs of real producers (pdflatex in its font encodings, lualatex,
// xelatex, dvipdfmx, Ghostscript, LibreOffice Writer and Calc, Chromium, and a document that
// joins several), judged against pdftotext: the same words, and the tables cell by cell.
// Each PDF is made afresh from its source in data/productores by that folder's hacer.sh
// when the producing tools are here, else the checked-in one is read; without pdftotext the
// words it found when hacer.sh ran (the checked-in *.palabras.txt) stand in for it.
#include "velto_ferzo_core/pdf_extractor.hpp"

#include "carpeta_temporal.hpp"
#include "ordenes_prueba.hpp"
#include "ver_tabla.hpp"

#include "tabro_core/texto.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <regex>
#include <semaphore>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ferzo::pdf_productores {

namespace fs = std::filesystem;

const fs::path kCarpetaFuentes = fs::path(VELTO_TEST_DATA) / "productores";

// One producer's PDF: its name in hacer.sh, the programs that make it, and for a table the
// source that holds its rows.
struct Productor {
    std::string nombre;
    std::vector<std::string> programas;
    std::string fuente_tabla;  // .html or .fods whose rows the extracted table must hold
    bool solo_tabla = false;   // the page holds the table alone: its first row is the headers
};

const std::vector<Productor>& productores() {
    static const std::vector<Productor> lista = {
        {"pdflatex_ot1", {"pdflatex"}, "", false},
        {"pdflatex_t1", {"pdflatex"}, "", false},
        {"pdflatex_t2a", {"pdflatex"}, "", false},
        {"pdflatex_lgr", {"pdflatex"}, "", false},
        {"pdflatex_polaco", {"pdflatex"}, "", false},
        {"pdflatex_microtype", {"pdflatex"}, "", false},
        {"pdflatex_matematicas", {"pdflatex"}, "", false},
        {"pdflatex_tabla", {"pdflatex"}, "", false},
        {"lualatex_lm", {"lualatex"}, "", false},
        {"lualatex_dejavu", {"lualatex"}, "", false},
        {"xelatex_lm", {"xelatex"}, "", false},
        {"xelatex_dejavu", {"xelatex"}, "", false},
        {"dvipdfmx_t1", {"latex", "dvipdfmx"}, "", false},
        {"ghostscript_t1", {"latex", "dvips", "ps2pdf"}, "", false},
        {"writer_tabla", {"soffice"}, "writer_tabla.html", false},
        {"calc_tabla", {"soffice"}, "calc_tabla.fods", true},
        {"chromium_tabla", {"chromium"}, "chromium_tabla.html", false},
        {"chromium_alfabetos", {"chromium"}, "", false},
        {"mixto", {"pdflatex", "soffice", "qpdf"}, "", false},
    };
    return lista;
}

struct PdfHecho {
    std::string bytes;
    bool nuevo = false;     // made here from its source, not the checked-in copy
    std::string problema;   // why it could not be made, when it could not
};

bool hay_programas(const Productor& p) {
    if (!::prueba::hay_programa("bash")) return false;
    return std::all_of(p.programas.begin(), p.programas.end(),
                       [](const std::string& programa) { return ::prueba::hay_programa(programa); });
}

// The PDFs of this process, each made once, several at a time (a producer's start costs
// seconds): `preparar` starts those not started yet, `pdf` waits for one.
class Fabrica {
public:
    static Fabrica& una() {
        static Fabrica f;
        return f;
    }

    void preparar(const std::vector<const Productor*>& lista) {
        std::lock_guard bloqueo(mutex_);
        // The slow starts (LibreOffice, Chromium) first.
        std::vector<const Productor*> orden = lista;
        std::stable_sort(orden.begin(), orden.end(), [](const Productor* a, const Productor* b) {
            const auto lento = [](const Productor* p) {
                return std::any_of(p->programas.begin(), p->programas.end(),
                                   [](const std::string& s) { return s == "soffice" || s == "chromium"; });
            };
            return lento(a) && !lento(b);
        });
        for (const Productor* p : orden)
            if (!hechos_.contains(p->nombre))
                hechos_[p->nombre] = std::async(std::launch::async, [this, p] { return hacer(*p); }).share();
    }

    const PdfHecho& pdf(const Productor& p) {
        preparar({&p});
        std::shared_future<PdfHecho> f;
        {
            std::lock_guard bloqueo(mutex_);
            f = hechos_.at(p.nombre);
        }
        return f.get();
    }

private:
    Fabrica() : turnos_(static_cast<std::ptrdiff_t>(std::max(2U, std::thread::hardware_concurrency()))) {}

    PdfHecho hacer(const Productor& p) {
        PdfHecho h;
        if (!hay_programas(p)) {
            h.bytes = ::prueba::leer_archivo(kCarpetaFuentes / (p.nombre + ".pdf"));
            return h;
        }
        turnos_.acquire();
        const fs::path destino = carpeta_.ruta() / p.nombre;
        const auto s =
            ::prueba::ejecutar({"bash", (kCarpetaFuentes / "hacer.sh").string(), "-o", destino.string(), p.nombre});
        turnos_.release();
        const fs::path hecho = destino / (p.nombre + ".pdf");
        if (s.codigo != 0 || !fs::exists(hecho)) {
            h.problema = "hacer.sh " + p.nombre + " salió con " + std::to_string(s.codigo) + ":\n" + s.texto;
            return h;
        }
        h.bytes = ::prueba::leer_archivo(hecho);
        h.nuevo = true;
        return h;
    }

    std::mutex mutex_;
    std::map<std::string, std::shared_future<PdfHecho>> hechos_;
    std::counting_semaphore<1024> turnos_;
    ::prueba::CarpetaPrueba carpeta_{"ferzo-productores"};
};

// Words: maximal runs of letters, marks and digits after NFKC case folding (so "ﬁ" and
// "fi", "Á" and "á" are one word), in the order they come.
std::vector<std::string> palabras(std::string_view texto) {
    UErrorCode e = U_ZERO_ERROR;
    int32_t largo = 0;
    u_strFromUTF8WithSub(nullptr, 0, &largo, texto.data(), static_cast<int32_t>(texto.size()), 0xFFFD, nullptr, &e);
    std::u16string u16(static_cast<std::size_t>(largo), u'\0');
    e = U_ZERO_ERROR;
    u_strFromUTF8WithSub(u16.data(), largo, nullptr, texto.data(), static_cast<int32_t>(texto.size()), 0xFFFD,
                         nullptr, &e);
    e = U_ZERO_ERROR;
    const UNormalizer2* nfkc = unorm2_getNFKCCasefoldInstance(&e);
    std::u16string plegado(u16.size() * 3 + 16, u'\0');
    e = U_ZERO_ERROR;
    const int32_t n = unorm2_normalize(nfkc, u16.data(), largo, plegado.data(), static_cast<int32_t>(plegado.size()), &e);
    if (U_FAILURE(e)) plegado = u16;
    else plegado.resize(static_cast<std::size_t>(n));

    std::vector<std::string> r;
    std::string actual;
    for (int32_t i = 0; i < static_cast<int32_t>(plegado.size());) {
        UChar32 c;
        U16_NEXT(plegado.data(), i, static_cast<int32_t>(plegado.size()), c);
        if ((U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0) {
            tabro::anexar_utf8(actual, static_cast<char32_t>(c));
        } else if (!actual.empty()) {
            r.push_back(std::move(actual));
            actual.clear();
        }
    }
    if (!actual.empty()) r.push_back(std::move(actual));
    return r;
}

// The judge's words for the PDF: pdftotext -layout on it, or the list hacer.sh kept.
std::vector<std::string> palabras_del_juez(const Productor& p, const PdfHecho& h, std::string& problema) {
    if (::prueba::hay_programa("pdftotext")) {
        ::prueba::CarpetaPrueba c("ferzo-juez");
        const auto ruta = c.escribir(p.nombre + ".pdf", h.bytes);
        ::prueba::OpcionesOrden o;
        o.con_errores = false;
        const auto s = ::prueba::ejecutar({"pdftotext", "-layout", "-enc", "UTF-8", ruta.string(), "-"}, o);
        if (s.codigo != 0) problema = "pdftotext salió con " + std::to_string(s.codigo);
        return palabras(s.texto);
    }
    return palabras(::prueba::leer_archivo(kCarpetaFuentes / (p.nombre + ".palabras.txt")));
}

struct Comparacion {
    double cobertura = 0;  // share of the judge's words that ours hold
    double limpieza = 0;   // share of our words that are among the judge's
    std::vector<std::string> faltan, sobran;
};

// Multiset comparison of the two word lists.
Comparacion comparar(const std::vector<std::string>& nuestras, const std::vector<std::string>& juez) {
    std::map<std::string, long> cuenta;
    for (const auto& w : juez) ++cuenta[w];
    for (const auto& w : nuestras) --cuenta[w];
    Comparacion c;
    long faltan = 0, sobran = 0;
    for (const auto& [w, n] : cuenta) {
        if (n > 0) {
            faltan += n;
            c.faltan.push_back(w);
        } else if (n < 0) {
            sobran -= n;
            c.sobran.push_back(w);
        }
    }
    const auto comunes_juez = static_cast<double>(static_cast<long>(juez.size()) - faltan);
    const auto comunes_nuestras = static_cast<double>(static_cast<long>(nuestras.size()) - sobran);
    c.cobertura = juez.empty() ? 1.0 : comunes_juez / static_cast<double>(juez.size());
    c.limpieza = nuestras.empty() ? 0.0 : comunes_nuestras / static_cast<double>(nuestras.size());
    return c;
}

std::string muestra(const std::vector<std::string>& w) {
    std::string s;
    for (std::size_t i = 0; i < w.size() && i < 15; ++i) s += (i ? " " : "") + w[i];
    if (w.size() > 15) s += " … (" + std::to_string(w.size()) + " distintas)";
    return s;
}

std::string porcentaje(double x) {
    char b[16];
    std::snprintf(b, sizeof b, "%.1f %%", 100 * x);
    return b;
}

// Our words hold at least 95 % of pdftotext's, and at least 95 % of ours are among its:
// nothing lost, nothing garbled or made up.
TEST(Productores, PalabrasComoPdftotext) {
    std::vector<const Productor*> todos;
    for (const auto& p : productores()) todos.push_back(&p);
    Fabrica::una().preparar(todos);
    for (const Productor& p : productores()) {
        SCOPED_TRACE(p.nombre);
        const PdfHecho& h = Fabrica::una().pdf(p);
        if (!h.problema.empty()) {
            ADD_FAILURE() << h.problema;
            continue;
        }
        if (h.bytes.empty()) {
            ADD_FAILURE() << "no está " << p.nombre << ".pdf";
            continue;
        }
        std::string problema;
        const auto juez = palabras_del_juez(p, h, problema);
        if (!problema.empty() || juez.empty()) {
            ADD_FAILURE() << (problema.empty() ? "pdftotext no leyó palabras" : problema);
            continue;
        }
        const auto r = extraer_tabla_pdf(h.bytes, p.nombre, OpcionesPdf{});
        const auto nuestras = r ? palabras(r->texto_crudo) : std::vector<std::string>{};
        const Comparacion c = comparar(nuestras, juez);
        std::printf("[ productor ] %-21s %-7s cobertura %7s  limpieza %7s  (%zu palabras de pdftotext)\n",
                    p.nombre.c_str(), h.nuevo ? "nuevo" : "copia", porcentaje(c.cobertura).c_str(),
                    porcentaje(c.limpieza).c_str(), juez.size());
        EXPECT_TRUE(c.cobertura >= 0.95 && c.limpieza >= 0.95)
            << (r ? "" : "error: " + r.error() + "\n") << "cobertura " << porcentaje(c.cobertura) << ", limpieza "
            << porcentaje(c.limpieza) << "\nfaltan: " << muestra(c.faltan) << "\nsobran: " << muestra(c.sobran);
    }
}

// The rows of the table in the source: each <tr>'s <th>/<td> texts, or each Calc row's
// paragraphs.
std::vector<std::vector<std::string>> filas_de_la_fuente(const std::string& fuente) {
    const std::string texto = ::prueba::leer_archivo(kCarpetaFuentes / fuente);
    const bool calc = fuente.ends_with(".fods");
    const std::regex fila(calc ? "<table:table-row>([\\s\\S]*?)</table:table-row>" : "<tr>([\\s\\S]*?)</tr>");
    const std::regex celda(calc ? "<text:p>([\\s\\S]*?)</text:p>" : "<t[hd]>([\\s\\S]*?)</t[hd]>");
    std::vector<std::vector<std::string>> r;
    for (std::sregex_iterator f(texto.begin(), texto.end(), fila), fin; f != fin; ++f) {
        const std::string cuerpo = (*f)[1].str();
        std::vector<std::string> celdas;
        for (std::sregex_iterator c(cuerpo.begin(), cuerpo.end(), celda); c != fin; ++c) celdas.push_back((*c)[1].str());
        r.push_back(std::move(celdas));
    }
    return r;
}

// A cell as ver() shows it: digits with an optional decimal point read as a number.
std::string como_celda(const std::string& texto) {
    static const std::regex numero("-?[0-9]+(\\.[0-9]+)?");
    return (std::regex_match(texto, numero) ? "N:" : "T:") + texto;
}

// The extracted table holds the source's rows as consecutive rows at one column offset,
// every cell right and nothing else in those rows; with `solo_tabla` it is that table
// alone, the first row as its headers.
testing::AssertionResult tabla_contiene(const tabro::TablaDatos& t, const std::vector<std::vector<std::string>>& fuente,
                                        bool solo_tabla) {
    // The extracted rows as cells in ver()'s form, the headers first as text cells.
    std::vector<std::vector<std::string>> filas;
    std::vector<std::string> cab;
    for (const auto& e : t.encabezados) cab.push_back(e.empty() ? "V:" : "T:" + e);
    filas.push_back(cab);
    for (const auto& fila : t.filas) {
        std::vector<std::string> celdas;
        for (const tabro::ValorCelda& c : fila)
            celdas.push_back((c.es_numero() ? "N:" : c.es_texto() ? "T:" : c.es_booleano() ? "B:" : "V:") + c.a_texto());
        filas.push_back(std::move(celdas));
    }
    std::vector<std::vector<std::string>> esperadas;
    for (std::size_t i = 0; i < fuente.size(); ++i) {
        std::vector<std::string> celdas;
        for (const auto& c : fuente[i]) celdas.push_back(i == 0 ? "T:" + c : como_celda(c));
        esperadas.push_back(std::move(celdas));
    }
    const auto vacia = [](const std::string& c) { return c == "V:" || c == "T:"; };
    const auto encaja = [&](std::size_t r0, std::size_t k) {
        for (std::size_t i = 0; i < esperadas.size(); ++i) {
            const auto& fila = filas[r0 + i];
            const auto& esperada = esperadas[i];
            if (fila.size() < k + esperada.size()) return false;
            for (std::size_t j = 0; j < fila.size(); ++j) {
                const bool dentro = j >= k && j < k + esperada.size();
                if (dentro ? fila[j] != esperada[j - k] : !vacia(fila[j])) return false;
            }
        }
        return true;
    };
    bool hallada = false;
    if (solo_tabla) {
        hallada = filas.size() == esperadas.size() && encaja(0, 0);
    } else {
        for (std::size_t r0 = 0; !hallada && r0 + esperadas.size() <= filas.size(); ++r0)
            for (std::size_t k = 0; !hallada && k < filas[r0].size(); ++k) hallada = encaja(r0, k);
    }
    if (hallada) return testing::AssertionSuccess();
    auto fallo = testing::AssertionFailure();
    fallo << "las filas de la fuente no están en la tabla" << (solo_tabla ? " (que debe ser solo ellas)" : "")
          << "\nesperadas:\n";
    for (const auto& f : esperadas) {
        for (const auto& c : f) fallo << c << "|";
        fallo << "\n";
    }
    fallo << "extraída:\n";
    for (const auto& linea : ::ferzo::prueba::ver(t)) fallo << linea << "\n";
    return fallo;
}

// With the default options, the tables LibreOffice and Chromium print come back cell by
// cell: each source row one row, each cell in its column, numbers as numbers.
TEST(Productores, TablasCeldaPorCelda) {
    std::vector<const Productor*> con_tabla;
    for (const auto& p : productores())
        if (!p.fuente_tabla.empty()) con_tabla.push_back(&p);
    Fabrica::una().preparar(con_tabla);
    for (const Productor* p : con_tabla) {
        SCOPED_TRACE(p->nombre);
        const PdfHecho& h = Fabrica::una().pdf(*p);
        if (!h.problema.empty()) {
            ADD_FAILURE() << h.problema;
            continue;
        }
        const auto fuente = filas_de_la_fuente(p->fuente_tabla);
        ASSERT_GE(fuente.size(), 11U) << "filas de " << p->fuente_tabla;
        const auto r = extraer_tabla_pdf(h.bytes, p->nombre, OpcionesPdf{});
        if (!r) {
            ADD_FAILURE() << r.error();
            continue;
        }
        EXPECT_TRUE(tabla_contiene(r->tabla, fuente, p->solo_tabla));
    }
}

}  // namespace ferzo::pdf_productores
