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
    std::vector<std::pair<std::uint64_t, CeldaLibro>> celdas_fila;  // column, cell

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
            if (parrafos++ > 0) contenido.push_back('\n');
            ++en_parrafo;
        } else if (en_parrafo > 0 && nombre == "s") {
            contenido.append(std::min<std::uint64_t>(repeticiones(at, "c"), 65536), ' ');
        } else if (en_parrafo > 0 && nombre == "tab") {
            contenido.push_back('\t');
        } else if (en_parrafo > 0 && nombre == "line-break") {
            contenido.push_back('\n');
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
        if (en_celda && en_parrafo > 0 && en_nota == 0) contenido.append(t);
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
            celda = CeldaLibro::de_fecha_hora_iso(std::string(atributo(at, "date-value").value_or("")));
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
            std::uint64_t n = std::min<std::uint64_t>(repetir_celda, kColumnasMaximas - columna);
            for (std::uint64_t k = 0; k < n; ++k) {
                if (celdas_fila.size() >= kCeldasMaximas) {
                    fallar("la hoja es demasiado grande para leerla");
                    return;
                }
                celdas_fila.emplace_back(columna + k, celda);
            }
        }
        columna += repetir_celda;
    }

    void cerrar_fila() {
        if (!celdas_fila.empty() && fila < kFilasMaximas) {
            std::uint64_t n = std::min<std::uint64_t>(repetir_fila, kFilasMaximas - fila);
            for (std::uint64_t k = 0; k < n && !detenido(); ++k) {
                for (const auto& [c, valor] : celdas_fila) {
                    if (!acumulador.agregar(static_cast<std::uint32_t>(fila + k), static_cast<std::uint32_t>(c), valor)) {
                        fallar(acumulador.error());
                        break;
                    }
                }
            }
        }
        fila += repetir_fila;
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
    LectorNombres nombres;
    if (auto r = analizar_xml(*zip, kContenido, nombres); !r) return std::unexpected(r.error());
    hojas = std::move(nombres.hojas);
    return std::make_unique<LectorOds>(std::move(zip));
}

}  // namespace tabro
