#!/usr/bin/env python3
"""Writes velto_ferzo_core/src/pdf_glifos.cpp: the glyph-name table of PDF text extraction
and texto_de_glifo, from the Adobe Glyph List and TeX's extensions to it, as Debian's
texlive-base installs them. The generated file is checked in, so the build needs no texlive.

    /usr/bin/python3 scripts/tabla_glifos.py [carpeta_de_listas] [archivo_de_salida]

Each name gets one sequence of code points. The AGL decides every name it holds, except
where its value is in the Private Use Area and TeX's list has a better one (dotlessj). A TeX
name takes the first alternative without private-use values; an alternative holding a
surrogate (TeX's "invalid Unicode" marks, like compwordmark's relatives) means no character
and leaves the name out."""
import pathlib
import sys

CARPETA = pathlib.Path("/usr/share/texlive/texmf-dist/fonts/map/glyphlist")
SALIDA = pathlib.Path(__file__).resolve().parent.parent / "velto_ferzo_core/src/pdf_glifos.cpp"


def privado(cp):
    return 0xE000 <= cp <= 0xF8FF or cp >= 0xF0000


def sustituto(cp):
    return 0xD800 <= cp <= 0xDFFF


def lineas(ruta):
    for linea in ruta.read_text(encoding="ascii").splitlines():
        linea = linea.strip()
        if linea and not linea.startswith("#"):
            nombre, valor = linea.split(";")
            yield nombre, valor


def secuencia(texto):
    return [int(x, 16) for x in texto.split()]


def leer_agl(ruta):
    tabla = {}
    for nombre, valor in lineas(ruta):
        if nombre in tabla:
            sys.exit(f"{ruta}: {nombre} twice")
        tabla[nombre] = secuencia(valor)
    return tabla


def leer_tex(ruta):
    tabla = {}
    for nombre, valor in lineas(ruta):
        alternativas = [secuencia(a) for a in valor.split(",")]
        elegida = next((a for a in alternativas if not any(privado(c) for c in a)), alternativas[0])
        tabla[nombre] = None if any(sustituto(c) for c in elegida) else elegida
    return tabla


def combinar(agl, tex):
    tabla = dict(agl)
    for nombre, valor in tex.items():
        if nombre not in agl:
            if valor is not None:
                tabla[nombre] = valor
        elif valor is not None and any(privado(c) for c in agl[nombre]) and not any(privado(c) for c in valor):
            tabla[nombre] = valor
    return tabla


AVISO_AGL = """\
// The names and values of the Adobe Glyph List in this table:
//   Copyright 2002, 2010, 2015 Adobe Systems Incorporated.
//   Licensed under the Apache License, Version 2.0 (the "License"); you may not use this
//   file except in compliance with the License. You may obtain a copy of the License at
//   http://www.apache.org/licenses/LICENSE-2.0.html
//   Unless required by applicable law or agreed to in writing, software distributed under
//   the License is distributed on an "AS IS" BASIS, WITHOUT WARRANTIES OR CONDITIONS OF ANY
//   KIND, either express or implied. See the License for the specific language governing
//   permissions and limitations under the License.
// TeX's names come from lcdf-typetools' texglyphlist.txt."""

CODIGO = r"""
// A name's code points, found by binary search over the names in byte order.
std::span<const std::uint32_t> buscar(std::string_view nombre) {
    const auto* fin = kEntradas + std::size(kEntradas);
    const auto* e = std::lower_bound(kEntradas, fin, nombre, [](const Entrada& a, std::string_view n) {
        return std::string_view(kNombres + a.nombre, a.largo) < n;
    });
    if (e == fin || std::string_view(kNombres + e->nombre, e->largo) != nombre) return {};
    return {kValores + e->valor, e->cuantos};
}

// Uppercase hexadecimal only, as glyph names write it.
bool hex_de_nombre(std::string_view s, std::uint32_t& v) {
    v = 0;
    for (const char c : s) {
        if (tabro::es_minuscula_ascii(c)) return false;
        const int d = tabro::valor_hex(c);
        if (d < 0) return false;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return !s.empty();
}

bool es_sustituto(std::uint32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

bool anexar_componente(std::string& salida, std::string_view c) {
    if (const auto valores = buscar(c); !valores.empty()) {
        for (const std::uint32_t cp : valores) tabro::anexar_utf8(salida, static_cast<char32_t>(cp));
        return true;
    }
    std::uint32_t v = 0;
    if (c.starts_with("uni") && c.size() > 3 && (c.size() - 3) % 4 == 0) {
        std::string propio;
        for (std::size_t i = 3; i < c.size(); i += 4) {
            if (!hex_de_nombre(c.substr(i, 4), v) || es_sustituto(v)) return false;
            tabro::anexar_utf8(propio, static_cast<char32_t>(v));
        }
        salida += propio;
        return true;
    }
    if (c.starts_with("u") && c.size() >= 5 && c.size() <= 7 && hex_de_nombre(c.substr(1), v) && v <= 0x10FFFF &&
        !es_sustituto(v)) {
        tabro::anexar_utf8(salida, static_cast<char32_t>(v));
        return true;
    }
    return false;
}

// The letters of the presentation-form ligatures U+FB00 to U+FB06 (three UTF-8 bytes each).
std::string letras_de_ligaduras(std::string s) {
    static constexpr std::string_view kLetras[] = {"ff", "fi", "fl", "ffi", "ffl", "\u017Ft", "st"};
    std::string r;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
        if (i + 2 < s.size() && b(0) == 0xEF && b(1) == 0xAC && b(2) >= 0x80 && b(2) <= 0x86) {
            r += kLetras[b(2) - 0x80];
            i += 3;
        } else {
            r += s[i++];
        }
    }
    return r;
}

}  // namespace glifos_pdf

std::optional<std::string> texto_de_glifo(std::string_view nombre) {
    nombre = nombre.substr(0, nombre.find('.'));
    if (nombre.empty()) return std::nullopt;
    std::string salida;
    for (std::size_t inicio = 0;;) {
        const std::size_t fin = nombre.find('_', inicio);
        if (!glifos_pdf::anexar_componente(salida, nombre.substr(inicio, fin - inicio))) return std::nullopt;
        if (fin == std::string_view::npos) break;
        inicio = fin + 1;
    }
    return glifos_pdf::letras_de_ligaduras(std::move(salida));
}

}  // namespace ferzo::detalle
"""


def escribir(tabla, salida):
    nombres = sorted(tabla, key=lambda n: n.encode("ascii"))
    partes, entradas, valores = [], [], []
    desplazamiento = 0
    for n in nombres:
        if len(n) > 255 or len(tabla[n]) > 255 or not n.isascii() or '"' in n or "\\" in n:
            sys.exit(f"unexpected name {n!r}")
        entradas.append((desplazamiento, len(valores), len(n), len(tabla[n])))
        valores.extend(tabla[n])
        partes.append(n)
        desplazamiento += len(n)
    if len(valores) > 0xFFFF:
        sys.exit("too many code points for 16-bit offsets")

    out = []
    out.append("// GENERATED by scripts/tabla_glifos.py from glyphlist.txt (Adobe Glyph List) and")
    out.append("// texglyphlist.txt (TeX's names) of Debian's texlive-base; do not edit, run the script.")
    out.append("// Glyph names to text for PDF fonts: a sorted table of names and their code points. The")
    out.append("// AGL decides each name it holds unless its value is private-use and TeX's is not; TeX's")
    out.append("// surrogate values (marks with no character) leave a name out.")
    out.append(AVISO_AGL)
    out.append('#include "pdf_fuentes.hpp"')
    out.append("")
    out.append('#include "tabro_core/texto.hpp"')
    out.append("")
    out.append("#include <algorithm>")
    out.append("#include <iterator>")
    out.append("#include <span>")
    out.append("")
    out.append("namespace ferzo::detalle {")
    out.append("namespace glifos_pdf {")
    out.append("")
    out.append("// Every name, concatenated in byte order.")
    out.append("constexpr const char kNombres[] =")
    linea = ""
    for p in partes:
        if len(linea) + len(p) > 90:
            out.append(f'    "{linea}"')
            linea = ""
        linea += p
    out.append(f'    "{linea}";')
    out.append("")
    out.append("constexpr std::uint32_t kValores[] = {")
    for i in range(0, len(valores), 12):
        out.append("    " + " ".join(f"0x{v:04X}," for v in valores[i:i + 12]))
    out.append("};")
    out.append("")
    out.append("struct Entrada {")
    out.append("    std::uint32_t nombre;  // offset in kNombres")
    out.append("    std::uint16_t valor;  // offset in kValores")
    out.append("    std::uint8_t largo;")
    out.append("    std::uint8_t cuantos;")
    out.append("};")
    out.append("")
    out.append("constexpr Entrada kEntradas[] = {")
    linea = ""
    for e in entradas:
        pieza = "{%d, %d, %d, %d}," % e
        if len(linea) + len(pieza) + 5 > 110:
            out.append("    " + linea.rstrip())
            linea = ""
        linea += pieza + " "
    if linea:
        out.append("    " + linea.rstrip())
    out.append("};")
    out.append(CODIGO.rstrip("\n"))
    salida.write_text("\n".join(out) + "\n", encoding="utf-8")
    print(f"{salida}: {len(nombres)} names, {len(valores)} code points")


def main():
    carpeta = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else CARPETA
    salida = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else SALIDA
    tabla = combinar(leer_agl(carpeta / "glyphlist.txt"), leer_tex(carpeta / "texglyphlist.txt"))
    escribir(tabla, salida)


if __name__ == "__main__":
    main()
