// The pivot table and the heat matrix of a card: grids of cells drawn row by row inside their
// scroll areas. Only the header and the rows in sight are built, measured and drawn, so a
// table of a million groups costs a frame what its visible rows cost; the columns fit them.
#include <algorithm>
#include <cmath>

#include "tabro_core/celda.hpp"
#include "tabro_core/numeros.hpp"
#include "vanta_ui/cuerpos.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

velto::ColorRgba color_calor(double valor, double maximo, velto::ColorRgba acento, velto::ColorRgba fondo) {
    const double m = maximo > 1e-9 ? maximo : 1e-9;
    const double r = std::clamp(valor / m, 0.0, 1.0);
    // A ratio that is not a number is not above the threshold.
    if (r > 0.01) return velto::multiplicar_gamma(acento, static_cast<float>(0.08 + 0.42 * r));
    return velto::multiplicar_gamma(fondo, 0.4f);
}

std::string texto_extremo(const std::optional<std::pair<std::string, double>>& extremo) {
    if (!extremo) return "—";
    return truncar_texto(extremo->first, 13) + " (" + tabro::formatear_numero_miles(extremo->second, 0) + ")";
}

double total_pivot(double total) { return std::fabs(total) <= 1e-12 ? 1.0 : total; }

std::string texto_participacion(double valor, double total) {
    return tabro::numero_fijo(valor / total * 100.0, 1) + "%";
}

namespace {

struct Celda {
    std::string texto;
    float tam = 12.0f;
    velto::EstiloFuente estilo = velto::EstiloFuente::Normal;
    velto::ColorRgba color;
    std::optional<velto::ColorRgba> relleno;  // a heat cell's frame
    float ancho = 0.0f;
};

// A grid of a fixed column count: the header's cells, then those of the rows in view, added
// row by row, then measured and drawn. Where the grid is wider than the room it has, the
// columns named to give way narrow in their order, their cells cut with an ellipsis: a column
// of labels down to its floor, a column of numbers only as far as its header is wider than
// its numbers (numbers are never cut); then the gaps between columns close.
class Rejilla {
public:
    Rejilla(std::size_t columnas, ImVec2 espacio, float ancho_minimo)
        : columnas_(columnas), espacio_(espacio), ancho_minimo_(ancho_minimo) {}
    void ceder(std::size_t columna, float suelo, bool solo_encabezado) {
        cesiones_.push_back({columna, suelo, solo_encabezado});
    }
    void celda(std::string texto, float tam, velto::EstiloFuente estilo, velto::ColorRgba color,
               std::optional<velto::ColorRgba> relleno = std::nullopt) {
        Celda& c = celdas_.emplace_back();
        c.texto = std::move(texto);
        c.tam = tam;
        c.estilo = estilo;
        c.color = color;
        c.relleno = relleno;
    }
    // Lays out the header (the cells added so far) and `filas` rows of data under it, all of
    // one height: only the rows in view are built, by `fila(i)` adding the cells of data row
    // i, then measured and drawn; the others are stepped over. `disponible`: the width the
    // grid has before it scrolls sideways.
    template <class F>
    FilasDispuestas dibujar(float disponible, std::size_t filas, F&& fila) {
        const ImVec2 origen = ImGui::GetCursorScreenPos();
        const ImDrawList* recorte = ImGui::GetWindowDrawList();
        const FilasDispuestas vista =
            filas_en_vista(recorte->GetClipRectMin().y - origen.y, recorte->GetClipRectMax().y - origen.y, filas);
        celdas_.resize(columnas_);
        for (std::size_t i = vista.primera; i < vista.primera + vista.cuantas; ++i) {
            fila(i);
            celdas_.resize(columnas_ * (2 + i - vista.primera));
        }
        medir_y_dibujar(disponible, origen, vista);
        const float alto_total = static_cast<float>(filas + 1) * paso() - espacio_.y;
        ImGui::Dummy(ImVec2(ancho_total_, alto_total));
        return vista;
    }

private:
    struct Cesion {
        std::size_t columna;
        float suelo;
        bool solo_encabezado;
    };
    static constexpr float kAltoFila = 19.0f;
    float paso() const { return kAltoFila + espacio_.y; }

    // The data rows whose band meets [arriba, abajo), measured down from the header's top.
    FilasDispuestas filas_en_vista(float arriba, float abajo, std::size_t filas) const {
        if (!(abajo > arriba)) return {};
        const auto fila_en = [&](float y) {
            const double f = std::floor(static_cast<double>(y) / paso());
            return static_cast<std::size_t>(std::clamp(f, 0.0, static_cast<double>(filas + 1)));
        };
        // Grid rows: the header is 0, data row i is i + 1.
        const std::size_t desde = std::max<std::size_t>(fila_en(arriba), 1);
        const std::size_t hasta = std::min(fila_en(abajo) + 1, filas + 1);
        if (hasta <= desde) return {std::min(desde - 1, filas), 0};
        return {desde - 1, hasta - desde};
    }

    // The columns fitted to the cells built, narrowed as the room asks; then the header,
    // when in view, and the rows built drawn in place.
    void medir_y_dibujar(float disponible, ImVec2 origen, FilasDispuestas vista) {
        const std::size_t n = celdas_.size();
        std::vector<float> anchos(columnas_, ancho_minimo_);
        std::vector<float> anchos_datos(columnas_, 0.0f);  // below the header row
        for (std::size_t i = 0; i < n; ++i) {
            Celda& c = celdas_[i];
            c.ancho = velto::medir_texto(c.texto, c.tam, c.estilo).x + (c.relleno ? 12.0f : 0.0f);
            anchos[i % columnas_] = std::max(anchos[i % columnas_], c.ancho);
            if (i >= columnas_) anchos_datos[i % columnas_] = std::max(anchos_datos[i % columnas_], c.ancho);
        }
        float ancho_total = 0.0f;
        for (float w : anchos) ancho_total += w;
        ancho_total += espacio_.x * static_cast<float>(columnas_ > 0 ? columnas_ - 1 : 0);
        for (const Cesion& s : cesiones_) {
            const float exceso = ancho_total - disponible;
            if (exceso <= 0.0f || s.columna >= columnas_) break;
            const float suelo = std::max(s.suelo, s.solo_encabezado ? anchos_datos[s.columna] : 0.0f);
            const float cede = std::clamp(anchos[s.columna] - suelo, 0.0f, exceso);
            anchos[s.columna] -= cede;
            ancho_total -= cede;
        }
        // Still too wide with columns to give way: the gaps close, down to 4.
        float espacio = espacio_.x;
        if (!cesiones_.empty() && columnas_ > 1 && ancho_total > disponible) {
            const float huecos = static_cast<float>(columnas_ - 1);
            espacio = std::max(4.0f, espacio_.x - (ancho_total - disponible) / huecos);
            ancho_total -= (espacio_.x - espacio) * huecos;
        }
        if (!cesiones_.empty() && ancho_total > disponible) encoger(disponible / ancho_total, anchos, espacio, ancho_total);
        ancho_total_ = ancho_total;
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // Cell block b holds the header (0) or data row vista.primera + b - 1.
        for (std::size_t b = 0; b * columnas_ < n; ++b) {
            const std::size_t f = b == 0 ? 0 : vista.primera + b;
            const float y = origen.y + static_cast<float>(f) * paso();
            if (!ImGui::IsRectVisible(ImVec2(origen.x, y), ImVec2(origen.x + ancho_total, y + kAltoFila))) continue;
            float x = origen.x;
            for (std::size_t k = 0; k < columnas_; ++k) {
                Celda& c = celdas_[b * columnas_ + k];
                if (c.ancho > anchos[k] + 0.5f) {
                    c.texto = velto::cortar_texto_a_ancho(c.texto, anchos[k] - (c.relleno ? 12.0f : 0.0f), c.tam, c.estilo);
                    c.ancho = anchos[k];
                }
                const float alto_texto = c.tam * 1.17f;
                if (c.relleno) {
                    const ImVec2 p0(x, y + (kAltoFila - alto_texto - 4.0f) * 0.5f);
                    dl->AddRectFilled(p0, ImVec2(p0.x + c.ancho, p0.y + alto_texto + 4.0f), c.relleno->u32_recto(), 3.0f);
                    velto::dibujar_texto(dl, ImVec2(x + 6.0f, p0.y + 2.0f), c.texto, c.tam, c.estilo, c.color);
                } else {
                    velto::dibujar_texto(dl, ImVec2(x, y + (kAltoFila - alto_texto) * 0.5f), c.texto, c.tam, c.estilo,
                                         c.color);
                }
                x += anchos[k] + espacio;
            }
        }
    }

    // Still too wide once the columns gave way and the gaps closed: every cell shrinks by
    // the factor, to three quarters of its size at most, so the figures show whole and in
    // view rather than past a sideways scroll. Only a column of labels may cut its cells.
    void encoger(float factor, std::vector<float>& anchos, float& espacio, float& ancho_total) {
        const float f = std::max(factor, 0.75f);
        std::vector<bool> corta(columnas_, false);
        for (const Cesion& s : cesiones_)
            if (s.columna < columnas_ && !s.solo_encabezado) corta[s.columna] = true;
        for (float& w : anchos) w *= f;
        for (std::size_t i = 0; i < celdas_.size(); ++i) {
            Celda& c = celdas_[i];
            c.tam *= f;
            c.ancho = velto::medir_texto(c.texto, c.tam, c.estilo).x + (c.relleno ? 12.0f : 0.0f);
            const std::size_t k = i % columnas_;
            if (i >= columnas_ && !corta[k]) anchos[k] = std::max(anchos[k], c.ancho);
        }
        espacio *= f;
        ancho_total = espacio * static_cast<float>(columnas_ - 1);
        for (float w : anchos) ancho_total += w;
    }
    std::vector<Celda> celdas_;
    std::size_t columnas_;
    ImVec2 espacio_;
    float ancho_minimo_;
    std::vector<Cesion> cesiones_;
    float ancho_total_ = 0.0f;
};

using velto::EstiloFuente;

}  // namespace

FilasDispuestas tabla_pivot(const vanta::DatosWidget::TablaPivot& d, std::string_view id, velto::ColorRgba acento,
                            const PaletaTablero& paleta) {
    const float a = std::max(ImGui::GetContentRegionAvail().x, 120.0f);
    const double total = total_pivot(d.total);
    ImGui::PushID(id.data(), id.data() + id.size());
    // Scrolls sideways too when a card is narrower than its columns, so nothing is cut off.
    ImGui::BeginChild("vanta_pivot_scr", ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_HorizontalScrollbar);
    Rejilla r(4, ImVec2(12.0f, 5.0f), (a - 48.0f) / 4.0f);
    // In a narrow card the labels give way first, then the value's header: the figures, the
    // "%" column included, stay whole and in view.
    r.ceder(0, 48.0f, false);
    r.ceder(2, 0.0f, true);
    const velto::ColorRgba fuerte = paleta[kTexto], tenue = paleta[kTextoSecundario];
    r.celda(d.etiqueta_fila, 11.5f, EstiloFuente::Negrita, fuerte);
    r.celda("Reg.", 11.5f, EstiloFuente::Negrita, fuerte);
    r.celda(d.etiqueta_valor, 11.5f, EstiloFuente::Negrita, fuerte);
    r.celda("%", 11.5f, EstiloFuente::Negrita, fuerte);
    const FilasDispuestas dispuestas = r.dibujar(ImGui::GetContentRegionAvail().x, d.filas.size(), [&](std::size_t i) {
        const vanta::VudivAgregado& f = d.filas[i];
        r.celda(truncar_texto(f.categoria, 22), 12.0f, EstiloFuente::Normal, tenue);
        r.celda(std::to_string(f.registros), 12.0f, EstiloFuente::Normal, tenue);
        r.celda(tabro::formatear_numero_miles(f.valor, 2), 12.0f, EstiloFuente::Normal, acento);
        r.celda(texto_participacion(f.valor, total), 12.0f, EstiloFuente::Normal, tenue);
    });
    ImGui::EndChild();
    ImGui::PopID();
    return dispuestas;
}

FilasDispuestas tabla_matriz(const vanta::DatosWidget::MatrizCruce& d, std::string_view id, velto::ColorRgba acento,
                             const PaletaTablero& paleta) {
    const bool extremos = d.mostrar_resumen_extremos;
    const std::size_t columnas = d.columnas.size() + 2 + (extremos ? 2 : 0);
    ImGui::PushID(id.data(), id.data() + id.size());
    ImGui::BeginChild("vanta_matriz_scr", ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_HorizontalScrollbar);
    Rejilla r(columnas, ImVec2(8.0f, 4.0f), 0.0f);
    const velto::ColorRgba texto = paleta[kTexto], exito = paleta[kExito];
    r.celda(d.etiqueta_fila, 11.5f, EstiloFuente::Negrita, texto);
    for (const std::string& c : d.columnas) r.celda(truncar_texto(c, 12), 11.0f, EstiloFuente::Negrita, texto);
    r.celda("Total", 11.0f, EstiloFuente::Negrita, acento);
    if (extremos) {
        r.celda("★ Más Alto", 11.0f, EstiloFuente::Negrita, exito);
        r.celda("▼ Más Bajo", 11.0f, EstiloFuente::Negrita, velto::kRojoSuite);
    }
    const FilasDispuestas dispuestas = r.dibujar(ImGui::GetContentRegionAvail().x, d.filas.size(), [&](std::size_t i) {
        const vanta::FilaMatriz& f = d.filas[i];
        r.celda(truncar_texto(f.fila, 18), 11.5f, EstiloFuente::Negrita, texto);
        for (std::size_t k = 0; k < d.columnas.size(); ++k) {
            // A row shorter than the column list shows empty cells where it has no value.
            const double v = k < f.valores.size() ? f.valores[k] : std::nan("");
            r.celda(std::isfinite(v) ? tabro::formatear_numero_miles(v, 0) : std::string(), 11.0f, EstiloFuente::Normal,
                    texto, color_calor(v, d.maximo, acento, paleta[kFondo]));
        }
        r.celda(tabro::formatear_numero_miles(f.total, 0), 11.5f, EstiloFuente::Negrita, acento);
        if (extremos) {
            r.celda(texto_extremo(f.maximo), 11.0f, EstiloFuente::Normal, exito);
            r.celda(texto_extremo(f.minimo), 11.0f, EstiloFuente::Normal, velto::kRojoSuite);
        }
    });
    ImGui::EndChild();
    ImGui::PopID();
    return dispuestas;
}

}  // namespace vanta_ui
