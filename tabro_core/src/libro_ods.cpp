// The OpenDocument spreadsheet reader (content.xml). Repeated rows and cells are counted,
// not expanded, unless they hold a value: the empty rows that close a sheet may claim a
// million repetitions.
#include "libro_interno.hpp"

#include <algorithm>
#include <charconv>

namespace tabro {

namespace {

constexpr std::string_view kContenido = "content.xml";

std::uint64_t repeticiones(const char** at, std::string_view nombre) {
    auto v = atributo(at, nombre);
    if (!v) return 1;
    std::uint64_t n = 0;
    auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    if (ec != std::errc{} || n == 0) return 1;
    return n;
}

struct LectorNombres final : LectorXml {
    std::vector<std::string> hojas;
    int profundidad = 0;
    void inicio(std::string_view nombre, const char** at) override {
        if (nombre == "table") {
            if (profundidad == 0) hojas.emplace_back(atributo(at, "name").value_or(""));
            ++profundidad;
        }
    }
    void fin(std::string_view nombre) override {
        if (nombre == "table") --profundidad;
    }
};

struct LectorTablaOds final : LectorXml {
    std::size_t objetivo = 0;
    AcumuladorRango acumulador;

    std::size_t tablas_vistas = 0;
    int profundidad_tabla = 0;
    bool en_objetivo = false;
    std::uint64_t fila = 0;
    std::uint64_t columna = 0;
    std::uint64_t repetir_fila = 1;
    // The row's cells, each kept once with the number of columns it repeats over.
    struct Tramo {
        std::uint32_t columna;
        std::uint32_t repeticiones;
        CeldaCompacta celda;
    };
    std::vector<Tramo> celdas_fila;

    // Current cell.
    bool en_celda = false;
    std::uint64_t repetir_celda = 1;
    CeldaLibro celda;
    bool tipo_texto = false;
    bool es_error = false;
    std::string contenido;
    int parrafos = 0;
    int en_parrafo = 0;
    int en_nota = 0;

    void inicio(std::string_view nombre, const char** at) override {
        if (nombre == "table") {
            if (profundidad_tabla == 0) {
                en_objetivo = tablas_vistas == objetivo;
                ++tablas_vistas;
            }
            ++profundidad_tabla;
            return;
        }
        if (!en_objetivo || profundidad_tabla != 1) return;
        if (nombre == "table-row") {
            repetir_fila = repeticiones(at, "number-rows-repeated");
            columna = 0;
            celdas_fila.clear();
        } else if (nombre == "table-cell" || nombre == "covered-table-cell") {
            abrir_celda(at);
        } else if (!en_celda) {
            return;
        } else if (nombre == "annotation") {
            ++en_nota;
        } else if (en_nota > 0) {
            return;
        } else if (nombre == "p") {
            if (parrafos++ > 0) anexar(1, '\n');
            ++en_parrafo;
        } else if (en_parrafo > 0 && nombre == "s") {
            anexar(std::min<std::uint64_t>(repeticiones(at, "c"), 65536), ' ');
        } else if (en_parrafo > 0 && nombre == "tab") {
            anexar(1, '\t');
        } else if (en_parrafo > 0 && nombre == "line-break") {
            anexar(1, '\n');
        }
    }

    void fin(std::string_view nombre) override {
        if (nombre == "table") {
            --profundidad_tabla;
            if (profundidad_tabla == 0 && en_objetivo) {
                en_objetivo = false;
                detener();
            }
            return;
        }
        if (!en_objetivo || profundidad_tabla != 1) return;
        if (nombre == "table-row") {
            cerrar_fila();
        } else if (nombre == "table-cell" || nombre == "covered-table-cell") {
            cerrar_celda();
        } else if (nombre == "annotation") {
            --en_nota;
        } else if (nombre == "p" && en_nota == 0 && en_parrafo > 0) {
            --en_parrafo;
        }
    }

    void texto(std::string_view t) override {
        if (!en_celda || en_parrafo == 0 || en_nota > 0) return;
        if (contenido.size() + t.size() > kBytesTextoCelda) fallar("una celda tiene un texto demasiado largo");
        else contenido.append(t);
    }

    void anexar(std::uint64_t n, char c) {
        if (contenido.size() + n > kBytesTextoCelda) fallar("una celda tiene un texto demasiado largo");
        else contenido.append(n, c);
    }

    void abrir_celda(const char** at) {
        en_celda = true;
        repetir_celda = repeticiones(at, "number-columns-repeated");
        celda = CeldaLibro::vacia();
        tipo_texto = false;
        contenido.clear();
        parrafos = 0;
        en_parrafo = 0;
        en_nota = 0;
        auto tipo = atributo(at, "value-type").value_or("");
        es_error = false;
        for (std::size_t i = 0; at[i]; i += 2)
            if (std::string_view(at[i]) == "calcext:value-type" && std::string_view(at[i + 1]) == "error")
                es_error = true;
        if (tipo == "float" || tipo == "percentage" || tipo == "currency") {
            double v = 0;
            auto texto_valor = atributo(at, "value").value_or("");
            auto [p, ec] = std::from_chars(texto_valor.data(), texto_valor.data() + texto_valor.size(), v);
            if (ec == std::errc{} && p == texto_valor.data() + texto_valor.size() && !texto_valor.empty())
                celda = CeldaLibro::de_flotante(v);
        } else if (tipo == "date") {
            // A date is delivered as the date it is, as from an xlsx; only what is no
            // plain calendar date (a time zone, a year before 1900) stays as written.
            auto valor = atributo(at, "date-value").value_or("");
            if (auto serial = serial_de_fecha_iso(valor)) celda = CeldaLibro::de_fecha_hora(*serial, false);
            else celda = CeldaLibro::de_fecha_hora_iso(std::string(valor));
        } else if (tipo == "time") {
            celda = CeldaLibro::de_duracion_iso(std::string(atributo(at, "time-value").value_or("")));
        } else if (tipo == "boolean") {
            auto b = atributo(at, "boolean-value").value_or("");
            celda = CeldaLibro::de_booleano(b == "true" || b == "1");
        } else if (tipo == "string") {
            if (auto s = atributo(at, "string-value")) celda = CeldaLibro::de_texto(std::string(*s));
            else tipo_texto = true;
        } else if (tipo.empty()) {
            tipo_texto = true;  // text without a declared type counts when it is not empty
        }
    }

    void cerrar_celda() {
        if (!en_celda) return;
        en_celda = false;
        if (es_error) {
            if (auto e = error_desde_texto(contenido)) celda = CeldaLibro::de_error(*e);
        } else if (tipo_texto && (parrafos > 0)) {
            celda = CeldaLibro::de_texto(std::move(contenido));
        }
        if (celda.tipo != CeldaLibro::Tipo::Vacia && columna < kColumnasMaximas) {
            // The text is kept once however many columns and rows repeat the cell.
            auto compacta = acumulador.compactar(celda);
            if (!compacta) {
                fallar("una celda tiene un texto demasiado largo");
                return;
            }
            const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(repetir_celda, kColumnasMaximas - columna));
            celdas_fila.push_back({static_cast<std::uint32_t>(columna), n, *compacta});
        }
        columna = std::min<std::uint64_t>(columna + std::min<std::uint64_t>(repetir_celda, kColumnasMaximas), kColumnasMaximas);
    }

    void cerrar_fila() {
        if (!celdas_fila.empty() && fila < kFilasMaximas) {
            std::uint64_t n = std::min<std::uint64_t>(repetir_fila, kFilasMaximas - fila);
            for (std::uint64_t k = 0; k < n && !detenido(); ++k) {
                for (const auto& t : celdas_fila) {
                    if (!acumulador.agregar(static_cast<std::uint32_t>(fila + k), t.columna, t.celda, t.repeticiones)) {
                        fallar(acumulador.error());
                        break;
                    }
                }
            }
        }
        fila = std::min<std::uint64_t>(fila + std::min<std::uint64_t>(repetir_fila, kFilasMaximas), kFilasMaximas);
        celdas_fila.clear();
    }
};

class LectorOds final : public Libro::Lector {
public:
    explicit LectorOds(std::unique_ptr<PaqueteZip> zip) : zip_(std::move(zip)) {}

    std::expected<RangoHoja, std::string> leer_hoja(std::size_t indice) override {
        LectorTablaOds lector;
        lector.objetivo = indice;
        if (auto r = analizar_xml(*zip_, kContenido, lector); !r) return std::unexpected(r.error());
        return lector.acumulador.terminar();
    }

private:
    std::unique_ptr<PaqueteZip> zip_;
};

}  // namespace

std::expected<std::unique_ptr<Libro::Lector>, std::string> abrir_ods(std::unique_ptr<PaqueteZip> zip,
                                                                     std::vector<std::string>& hojas) {
    // The names and the sheets are in the same part, which a sheet's reading reads again.
    LectorNombres nombres;
    if (auto r = analizar_xml(*zip, kContenido, nombres, /*se_leera_otra_vez=*/true); !r)
        return std::unexpected(r.error());
    hojas = std::move(nombres.hojas);
    return std::make_unique<LectorOds>(std::move(zip));
}

}  // namespace tabro
