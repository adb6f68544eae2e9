#!/usr/bin/env python3
"""Where a test run's time went, by top-level folder (library, program, fuzz): the seconds
each folder's files took to compile and link (the last build of each, from Ninja's log) and
the seconds its tests ran (CTest's record of the last run), for each build folder given."""
import collections
import pathlib
import re
import sys


def carpeta_de(nombre, carpetas):
    # The longest folder name the output path or test name starts with.
    candidatos = [c for c in carpetas if nombre == c or nombre.startswith((c + "/", c + "_", c + "."))]
    return max(candidatos, key=len) if candidatos else "(otros)"


def compilacion(build, carpetas, suma):
    ultimos = {}
    registro = build / ".ninja_log"
    if not registro.exists():
        return
    for linea in registro.read_text().splitlines()[1:]:
        partes = linea.split("\t")
        if len(partes) >= 4:
            ultimos[partes[3]] = (int(partes[1]) - int(partes[0])) / 1000
    for salida, segundos in ultimos.items():
        suma[carpeta_de(salida, carpetas)][0] += segundos


def pruebas(build, carpetas, suma):
    costes = build / "Testing" / "Temporary" / "CTestCostData.txt"
    if not costes.exists():
        return
    # Each folder's tests are the ones its CMakeLists registered, whatever their names.
    de_prueba = {}
    for carpeta in carpetas:
        registro = build / carpeta / "CTestTestfile.cmake"
        if registro.exists():
            for nombre in re.findall(r"^add_test\(\[=\[(.+?)\]=\]", registro.read_text(), re.M):
                de_prueba[nombre] = carpeta
    for linea in costes.read_text().splitlines():
        if linea.startswith("---"):
            break
        partes = linea.split()
        if len(partes) == 3:
            carpeta = de_prueba.get(partes[0]) or carpeta_de(partes[0], carpetas)
            suma[carpeta][1] += float(partes[2])


def main():
    raiz = pathlib.Path(__file__).resolve().parent.parent
    carpetas = sorted(p.name for p in raiz.iterdir() if (p / "CMakeLists.txt").exists())
    suma = collections.defaultdict(lambda: [0.0, 0.0])
    for build in map(pathlib.Path, sys.argv[1:]):
        compilacion(build, carpetas, suma)
        pruebas(build, carpetas, suma)
    total = sum(c + p for c, p in suma.values()) or 1.0
    print(f"\n{'carpeta':<20} {'compilar s':>11} {'pruebas s':>10} {'parte':>7}", file=sys.stderr)
    for nombre, (c, p) in sorted(suma.items(), key=lambda kv: -sum(kv[1])):
        print(f"{nombre:<20} {c:>11.0f} {p:>10.0f} {100 * (c + p) / total:>6.1f}%", file=sys.stderr)


if __name__ == "__main__":
    main()
