// Delimited text reader, writer and delimiter guess.
#include "tabro_core/csv.hpp"

#include "tabro_core/texto.hpp"

#include <array>

namespace tabro {

namespace {

constexpr char kComillas = '"';

bool es_fin_de_linea(char c) noexcept { return c == '\r' || c == '\n'; }

}  // namespace

char detectar_separador(std::string_view texto) {
    std::size_t inicio = 0;
    while (inicio <= texto.size()) {
        std::size_t fin = texto.find('\n', inicio);
        if (fin == std::string_view::npos) fin = texto.size();
        std::string_view linea = texto.substr(inicio, fin - inicio);
        if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
        if (!recortar(linea).empty()) {
            std::size_t tabs = 0, comas = 0, puntos_y_comas = 0;
            bool entre_comillas = false;
            for (char c : linea) {
                if (c == kComillas) {
                    entre_comillas = !entre_comillas;
                } else if (!entre_comillas) {
                    tabs += c == '\t';
                    comas += c == ',';
                    puntos_y_comas += c == ';';
                }
            }
            if (tabs > comas && tabs > puntos_y_comas) return '\t';
            if (puntos_y_comas > comas) return ';';
            return ',';
        }
        if (fin == texto.size()) break;
        inicio = fin + 1;
    }
    return ',';
}

char delimitador_de(SeparadorPorDefecto separador, std::string_view texto) {
    switch (separador) {
        case SeparadorPorDefecto::Coma: return ',';
        case SeparadorPorDefecto::PuntoYComa: return ';';
        case SeparadorPorDefecto::Tabulador: return '\t';
        case SeparadorPorDefecto::Automatico: break;
    }
    return detectar_separador(texto);
}

LectorCsv::LectorCsv(std::string_view texto, char delimitador) noexcept
    : texto_(texto), delimitador_(delimitador) {
    para_[static_cast<unsigned char>(delimitador)] = true;
    para_['\r'] = true;
    para_['\n'] = true;
}

// From just after an opening quote: the field's content until the closing quote, then
// whatever follows it up to the next delimiter or line end, as one field.
std::size_t LectorCsv::leer_entrecomillado(std::size_t i) {
    const std::size_t n = texto_.size();
    std::size_t inicio = i;
    std::size_t cierre = texto_.find(kComillas, i);
    if (cierre == std::string_view::npos) {
        trozos_.push_back({inicio, n - inicio, false});
        return n;
    }
    // The common case: "content" followed by a delimiter, a line end or the end.
    if (cierre + 1 >= n || texto_[cierre + 1] == delimitador_ || es_fin_de_linea(texto_[cierre + 1])) {
        trozos_.push_back({inicio, cierre - inicio, false});
        return cierre + 1;
    }
    std::size_t en_almacen = almacen_.size();
    bool dentro = true;
    while (i < n) {
        char c = texto_[i];
        if (dentro) {
            if (c == kComillas) {
                if (i + 1 < n && texto_[i + 1] == kComillas) {
                    almacen_.push_back(kComillas);
                    i += 2;
                    continue;
                }
                dentro = false;
            } else {
                almacen_.push_back(c);
            }
        } else {
            // After the closing quote, a quote is an ordinary character.
            if (c == delimitador_ || es_fin_de_linea(c)) break;
            almacen_.push_back(c);
        }
        ++i;
    }
    trozos_.push_back({en_almacen, almacen_.size() - en_almacen, true});
    return i;
}

bool LectorCsv::siguiente(std::vector<std::string_view>& campos) {
    campos.clear();
    trozos_.clear();
    almacen_.clear();
    const std::size_t n = texto_.size();
    std::size_t i = pos_;
    while (i < n && es_fin_de_linea(texto_[i])) ++i;
    if (i >= n) {
        pos_ = n;
        return false;
    }
    const auto& para = para_;
    const char* datos = texto_.data();
    for (;;) {
        if (i < n && datos[i] == kComillas) {
            i = leer_entrecomillado(i + 1);
        } else {
            std::size_t inicio = i;
            while (i < n && !para[static_cast<unsigned char>(datos[i])]) ++i;
            trozos_.push_back({inicio, i - inicio, false});
        }
        if (i < n && datos[i] == delimitador_) {
            ++i;
            continue;
        }
        break;
    }
    // The line end is left for the next call, which skips it with any blank lines.
    pos_ = i;
    campos.reserve(trozos_.size());
    for (const Trozo& t : trozos_) {
        const char* base = t.en_almacen ? almacen_.data() : datos;
        campos.emplace_back(base + t.inicio, t.largo);
    }
    return true;
}

std::vector<std::vector<std::string>> leer_registros_csv(std::string_view texto, char delimitador) {
    std::vector<std::vector<std::string>> registros;
    LectorCsv lector(texto, delimitador);
    std::vector<std::string_view> campos;
    while (lector.siguiente(campos)) registros.emplace_back(campos.begin(), campos.end());
    return registros;
}

void anexar_campo_csv(std::string& destino, std::string_view campo, char delimitador) {
    bool citar = campo.find_first_of(std::string_view{"\"\r\n"}) != std::string_view::npos ||
                 campo.find(delimitador) != std::string_view::npos;
    if (!citar) {
        destino.append(campo);
        return;
    }
    destino.push_back(kComillas);
    for (char c : campo) {
        if (c == kComillas) destino.push_back(kComillas);
        destino.push_back(c);
    }
    destino.push_back(kComillas);
}

namespace {

template <class Campos>
void anexar_registro(std::string& destino, const Campos& campos, char delimitador,
                     std::string_view fin_de_linea) {
    if (campos.size() == 1 && std::string_view(campos[0]).empty()) {
        destino.append("\"\"");
    } else {
        for (std::size_t i = 0; i < campos.size(); ++i) {
            if (i > 0) destino.push_back(delimitador);
            anexar_campo_csv(destino, campos[i], delimitador);
        }
    }
    destino.append(fin_de_linea);
}

}  // namespace

void anexar_registro_csv(std::string& destino, std::span<const std::string_view> campos,
                         char delimitador, std::string_view fin_de_linea) {
    anexar_registro(destino, campos, delimitador, fin_de_linea);
}

void anexar_registro_csv(std::string& destino, std::span<const std::string> campos,
                         char delimitador, std::string_view fin_de_linea) {
    anexar_registro(destino, campos, delimitador, fin_de_linea);
}

}  // namespace tabro
