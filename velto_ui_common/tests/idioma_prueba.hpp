// For the programs' tests of their English interface: the texts one walk drew in Spanish and
// the same walk drew in English (velto::textos_dibujados) compared fragment by fragment. A fragment
// the English walk drew that the Spanish one drew too, or that holds a Spanish letter, is
// left untranslated, once the data is taken out of it (the user's names and paths, and words
// that read the same in both languages).
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velto::prueba {

inline bool letra_espanola(std::string_view t) {
    for (std::string_view l : {"á", "é", "í", "ó", "ú", "ñ", "Á", "É", "Í", "Ó", "Ú", "Ñ", "¿", "¡"})
        if (t.find(l) != std::string_view::npos) return true;
    return false;
}

inline bool con_letras(std::string_view t) {
    return letra_espanola(t) || std::ranges::any_of(t, [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// A drawn line's texts side by side, split where the drawing left a gap of two blanks or more.
inline std::vector<std::string> piezas(const std::vector<std::string>& lineas) {
    std::vector<std::string> r;
    for (const std::string& l : lineas) {
        std::size_t i = 0;
        while (i < l.size()) {
            std::size_t fin = l.find("  ", i);
            if (fin == std::string::npos) fin = l.size();
            if (fin > i) r.push_back(l.substr(i, fin - i));
            i = l.find_first_not_of(' ', fin);
            if (i == std::string::npos) break;
        }
    }
    return r;
}

class ComparacionIdiomas {
public:
    // The data and shared words of the walks: taken out of every fragment before it is judged.
    explicit ComparacionIdiomas(std::vector<std::string> datos) : datos_(std::move(datos)) {
        // Longer first, so a name inside another is not taken out of it first.
        std::ranges::sort(datos_, [](const std::string& x, const std::string& y) { return x.size() > y.size(); });
    }

    // A fragment with the data taken out. A fragment that is within some data (a wrapped line of
    // it), or cut to its place ("…") from some data, is all data.
    std::string sin_datos(std::string pieza) const {
        std::string_view entera = pieza;
        if (entera.ends_with("…")) entera.remove_suffix(std::string_view("…").size());
        if (std::ranges::any_of(datos_, [&](const std::string& d) { return d.find(entera) != std::string::npos; }))
            return {};
        for (const std::string& t : datos_) {
            if (t.empty()) continue;
            for (auto i = pieza.find(t); i != std::string::npos; i = pieza.find(t, i)) pieza.erase(i, t.size());
        }
        return pieza;
    }

    std::vector<std::string> sin_traducir(const std::vector<std::string>& lineas_es,
                                          const std::vector<std::string>& lineas_en) const {
        const std::vector<std::string> es = piezas(lineas_es);
        const std::set<std::string> en_espanol(es.begin(), es.end());
        std::set<std::string> r;
        for (const std::string& p : piezas(lineas_en)) {
            const std::string resto = sin_datos(p);
            if (!con_letras(resto)) continue;
            if (en_espanol.contains(p) || letra_espanola(resto)) r.insert(p);
        }
        return {r.begin(), r.end()};
    }

private:
    std::vector<std::string> datos_;
};

}  // namespace velto::prueba
