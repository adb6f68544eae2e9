"""Hostile inputs under an address-space limit: each case runs as a fresh process (through
velto_bench_lanzar, which reports its wall time and peak resident size) with RLIMIT_AS set as
`ulimit -v` sets it, and must end in its clear message or its correct result; a case whose
driver reports what its result still holds (bytes_resultado) must also peak within that plus
256 MiB.

Usage: hostiles.py <build folder> <data folder>
VELTO_HOSTIL_MEMORIA sets the limit in MiB (4096 by default). The window's case needs the
GUI library's driver (velto_bench_rivel_ui, VELTO_GUI=ON) and is left out without it.
"""

import os
import pathlib
import resource
import subprocess
import sys
import tempfile

BUILD = pathlib.Path(sys.argv[1]) / "bench"
DATOS = pathlib.Path(sys.argv[2])
LIMITE = int(os.environ.get("VELTO_HOSTIL_MEMORIA", "4096")) << 20
LANZAR = BUILD / "velto_bench_lanzar"
HOSTIL = BUILD / "velto_bench_hostil"
RIVEL_UI = BUILD / "velto_bench_rivel_ui"

TEXTO_LARGO = "supera el máximo de 64 MiB"
VACIAS = "casi todas vacías"
DEMASIADO_GRANDE = "es demasiado grande"
SIN_MEMORIA = "MB de memoria y solo hay"
HOLGURA_PICO = 256 << 20

# name, argv, what the output must hold: a value of "control", or a text in "mensaje" (or a
# list of such pairs, any of which will do: a refusal under a small limit, the whole table
# under a large one).
CASOS = [
    ("fórmula de 501 términos", [HOSTIL, "formula", DATOS / "formula_501.txt"], ("control", 501)),
    ("fórmula de 100.000 términos", [HOSTIL, "formula", DATOS / "formula_100k.txt"], ("control", 100000)),
    ("40 pasos [X] + [X] sobre 9 filas", [HOSTIL, "duplicar", "40", DATOS / "doble_9.csv"], ("mensaje", TEXTO_LARGO)),
    ("40 pasos [X] + [X] sobre 200 filas", [HOSTIL, "duplicar", "40", DATOS / "doble_200.csv"],
     [("mensaje", SIN_MEMORIA), ("mensaje", TEXTO_LARGO)]),
    ("JSON Lines de 5.076 claves, conector", [HOSTIL, "conector", DATOS / "claves_5076.jsonl"], ("mensaje", VACIAS)),
    ("JSON Lines de 5.076 claves, motor SQL", [HOSTIL, "sql_json", DATOS / "claves_5076.jsonl"], ("mensaje", VACIAS)),
    ("JSON de 3.009 claves, conector", [HOSTIL, "conector", DATOS / "claves_3009.json"], ("mensaje", VACIAS)),
    ("JSON de 3.009 claves, motor SQL", [HOSTIL, "sql_json", DATOS / "claves_3009.json"], ("mensaje", VACIAS)),
    ("ZIP de 1 MB con un CSV de 1 GiB, conector", [HOSTIL, "conector", DATOS / "zip_csv_1gib.zip"],
     [("mensaje", DEMASIADO_GRANDE), ("control", 268173312)]),
    (".vslk de 16.384 columnas y 20.000 filas vacías", [HOSTIL, "vslk", DATOS / "vacias_20000.vslk"], ("mensaje", VACIAS)),
    ("SELECT * de 10k x 10k filas (ON 1 = 1)", [HOSTIL, "vslk", DATOS / "cruce_10k.vslk"],
     [("mensaje", "daría 100000000 filas"), ("control", 100000000)]),
    ("flujo de 100.000 pasos en la ventana", [RIVEL_UI, "flujo", "100000"], ("control", 100000)),
]


def limitar():
    resource.setrlimit(resource.RLIMIT_AS, (LIMITE, LIMITE))


def correr(argv):
    """The process's wall seconds, peak resident bytes, exit status and name=value lines."""
    with tempfile.TemporaryDirectory() as d:
        informe = pathlib.Path(d) / "lanzar.txt"
        p = subprocess.run([str(LANZAR), str(informe), str(argv[0]), *map(str, argv)], preexec_fn=limitar,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
        segundos, pico_kb = (float(v) for v in informe.read_text().split()) if informe.exists() else (0.0, 0.0)
    valores = {}
    for linea in p.stdout.splitlines():
        nombre, igual, valor = linea.partition("=")
        if igual:
            valores[nombre.strip()] = valor.strip()
    return segundos, int(pico_kb) * 1024, p.returncode, valores, p.stdout


def main():
    subprocess.run([str(HOSTIL), "datos", str(DATOS)], check=True)
    print(f"Entradas hostiles con un límite de {LIMITE >> 20} MiB de espacio de direcciones")
    print(f"{'caso':50} {'segundos':>9} {'pico MB':>8}  bien  resultado")
    fallos = 0
    for nombre, argv, esperados in CASOS:
        if not pathlib.Path(argv[0]).exists():
            print(f"{nombre:50} {'—':>9} {'—':>8}  —     sin {pathlib.Path(argv[0]).name} (VELTO_GUI=OFF)")
            continue
        segundos, pico, estado, valores, texto = correr(argv)

        def cumple(clave, esperado):
            obtenido = valores.get(clave, "")
            if clave == "control":
                return obtenido != "" and float(obtenido) == esperado
            return esperado in obtenido

        bien = estado == 0 and any(cumple(*e) for e in (esperados if isinstance(esperados, list) else [esperados]))
        if "bytes_resultado" in valores:
            bien = bien and pico <= float(valores["bytes_resultado"]) + HOLGURA_PICO
        fallos += not bien
        resultado = valores.get("mensaje") or (f"control={valores['control']}" if "control" in valores else
                                               texto.strip().splitlines()[-1:] or ["(nada)"])
        if isinstance(resultado, list):
            resultado = f"terminó con {estado}: {resultado[0]}"
        print(f"{nombre:50} {segundos:9.2f} {pico / 2**20:8.0f}  {'sí' if bien else 'NO':4}  {resultado[:150]}")
    return 1 if fallos else 0


if __name__ == "__main__":
    sys.exit(main())
