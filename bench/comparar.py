"""Whole-process benchmarks against their peers: each case runs as a fresh process on both
sides (one of our drivers velto_bench_caso, velto_bench_sulko or velto_bench_dossa, and the
peer program), doing the same work on the same files.

Both sides are pinned to the same cores, and every case runs twice: on two cores (a small
machine, where the targets are judged) and on every core this process may use. On each, the
two sides run in interleaved pairs (ours first in one pair, the peer first in the next);
the figure is the median of the pairs' ratios, with their spread (lowest and highest) and
the cold first pair beside it. The cores and the load average are printed with each case.
A case without a peer is set against a time instead of a ratio. Every case is one row of
CASOS; medir runs any of them.

Usage: comparar.py <build folder> <data folder> [case name filter: pieces of names, by commas]
VELTO_BENCH_REPETICIONES sets the pairs per case and core count (5 by default, at least 5
for a figure that counts); VELTO_BENCH_NUCLEOS the two cores of the small run (e.g. "6,7";
by default the last two this process may use).
"""

import array
import base64
import collections
import csv
import filecmp
import functools
import hashlib
import json
import os
import pathlib
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import typing
import unicodedata

BUILD = pathlib.Path(sys.argv[1])
DATOS = pathlib.Path(sys.argv[2])
FILTRO = sys.argv[3] if len(sys.argv) > 3 else ""
REPETICIONES = max(1, int(os.environ.get("VELTO_BENCH_REPETICIONES", "5")))
TODOS_LOS_NUCLEOS = sorted(os.sched_getaffinity(0))
if os.environ.get("VELTO_BENCH_NUCLEOS"):
    DOS_NUCLEOS = sorted(int(c) for c in os.environ["VELTO_BENCH_NUCLEOS"].split(","))
else:
    DOS_NUCLEOS = TODOS_LOS_NUCLEOS[-2:]
PYTHON = "/usr/bin/python3"  # Debian's, the one with openpyxl

CASO = str(BUILD / "bench" / "velto_bench_caso")
MIXTO = str(DATOS / "mixto_1M.csv")
VENTAS = str(DATOS / "ventas_1M.csv")
CATALOGO = str(DATOS / "catalogo_100k.csv")
GRUPOS = str(DATOS / "grupos_1M.csv")
LIBRO = str(DATOS / "libro_100k.xlsx")
LIBRO_FRESCO = str(DATOS / "libro_fresco_100k.xlsx")
PROYECTO = str(DATOS / "proyecto_1M.vtbr")
COMPARAR_A = str(DATOS / "comparar_a_1M.csv")
COMPARAR_B = str(DATOS / "comparar_b_1M.csv")
SALIDAS = pathlib.Path(tempfile.mkdtemp(prefix="velto-bench-salidas-"))
# A script over one table of 40k columns (written by preparar_sulko).
ANCHA = SALIDAS / "ancha_40k.sql"
# The SQL workbench's cases: their driver writes their inputs (see preparar_sulko).
SULKO = str(BUILD / "bench" / "velto_bench_sulko")
ORDENES = str(DATOS / "ordenes_200k.json")
ESPACIO = str(DATOS / "espacio_100k.vslk")
MIXTO_SQLITE = str(DATOS / "mixto_1M.sqlite")
CONSULTA = str(DATOS / "consulta_1M.csv")
UNION_A = str(DATOS / "union_a_100k.csv")
UNION_B = str(DATOS / "union_b_10k.csv")
REPETIDA_A_1M = str(DATOS / "repetida_a_1M.csv")
REPETIDA_B_1M = str(DATOS / "repetida_b_1M.csv")
REPETIDA_A_10K = str(DATOS / "repetida_a_10k.csv")
REPETIDA_B_10K = str(DATOS / "repetida_b_10k.csv")
# The automation model's cases: their driver writes their inputs (see preparar_rivel).
RIVEL = str(BUILD / "bench" / "velto_bench_rivel")
# The flow document's load: a driver of the document alone (the flow file written by RIVEL).
VRVL = str(BUILD / "bench" / "velto_bench_vrvl")
# The automation window's cases, built only with the GUI library; their flows of 100,000 steps
# are written by that driver (see preparar_rivel_ui).
RIVEL_UI = str(BUILD / "bench" / "velto_bench_rivel_ui")
FLUJO_APILADO = str(DATOS / "flujo_apilado_100k.vrvl")
FLUJO_SEPARADO = str(DATOS / "flujo_separado_100k.vrvl")
GRAFO = str(DATOS / "grafo_100k.txt")
SCRIPT_RIVEL = str(DATOS / "script_100k.txt")
FLUJO = str(DATOS / "flujo_20k.vrvl")
PEDIDOS = str(DATOS / "pedidos_1M.csv")
RAMAS = str(DATOS / "ramas_1M.csv")
LOTE = DATOS / "lote_200"
TABLA_TAREA = str(DATOS / "tabla_100k.csv")
# The report engine's cases: their driver reads a document velto_bench_datos writes.
DOSSA = str(BUILD / "bench" / "velto_bench_dossa")
VELTO_TEX = str(DATOS / "velto_tex_1MB.txt")
# The dashboard engine's cases: their driver writes their input (see preparar_vanta).
VANTA = str(BUILD / "bench" / "velto_bench_vanta")
TABLERO = str(DATOS / "tablero_1M.csv")
# The groupings' inputs (written by velto_bench_datos): the dashboard's ten columns, the keys
# short accented names, long "surname surname name" texts or integers.
FORMAS_CLAVE = {"corta": "nombres cortos con acentos", "larga": "textos largos \"apellido apellido nombre\"",
                "entera": "enteros"}
AGRUPAR = {forma: str(DATOS / f"agrupar_{forma}_1M.csv") for forma in FORMAS_CLAVE}
# The form model's cases: their driver writes their inputs (see preparar_planca).
PLANCA = str(BUILD / "bench" / "velto_bench_planca")
FORMULARIO = str(DATOS / "formulario_100k.vplc")
FORMULARIO_VACIO = str(DATOS / "formulario_vacio.vplc")
RESPUESTAS = str(DATOS / "formulario_100k.csv")
FORMULARIO_VTBR = str(DATOS / "formulario_100k.vtbr")
# The control centre's network cases: their driver writes the server's replies under
# DATOS/red/api (see preparar_red), which python3 -m http.server serves on the loopback.
RED = str(BUILD / "bench" / "velto_bench_red")
CATALOGO_RED = str(DATOS / "red" / "api" / "catalogo")
# The package copy's inputs (written by velto_bench_red copia_datos).
ARBOL_10K = str(DATOS / "copia" / "arbol_10k")
GRANDE_1GB = str(DATOS / "copia" / "grande")
SERVIDOR_RED = {"url": "http://127.0.0.1:1/red", "proceso": None}
# The control centre's template and documentation cases (written by velto_bench_marvo datos).
MARVO = str(BUILD / "bench" / "velto_bench_marvo")
BIBLIOTECA_MARVO = DATOS / "marvo" / "biblioteca"
GALERIA_MARVO = DATOS / "marvo" / "galeria"
# The LAN server's catalogue of 200,000 packages for the window's server tab, which only a
# build with the window library has (its programs then stand in bin/).
CATALOGO_200K = str(DATOS / "marvo" / "catalogo_200k.json")
VENTANA_MARVO = (BUILD / "bin" / "velto_marvo").exists()
# The dashboard document's cases have a driver of their own (see preparar_vanta).
VDSH = str(BUILD / "bench" / "velto_bench_vdsh")
LANZAR = str(BUILD / "bench" / "velto_bench_lanzar")
# The dashboard program's actions, built only with the GUI library (VELTO_GUI=ON); its case
# reads the engine's table (see preparar_vanta).
VANTA_UI = str(BUILD / "bench" / "velto_bench_vanta_ui")
# The forms window's actions, built only with the GUI library too; its form of four 100 MB
# texts is written by that driver (see preparar_planca).
PLANCA_UI = str(BUILD / "bench" / "velto_bench_planca_ui")
ETIQUETAS_VPLC = str(DATOS / "planca_etiquetas_100mb.vplc")
TABLERO_VDSH = str(DATOS / "tablero_1000.vdsh")
# The connector's cases: their driver writes their inputs (see preparar_ferzo).
FERZO = str(BUILD / "bench" / "velto_bench_ferzo")
# The connector window's cases: its driver writes their input (see preparar_ferzo_ui).
FERZO_UI = str(BUILD / "bench" / "velto_bench_ferzo_ui")
EXPORTAR_FERZO = str(DATOS / "exportar_100k.csv")
XLSX_WRITE_ONLY_PYTHON = """import csv, sys, openpyxl
def valor(t):
    try:
        return float(t)
    except ValueError:
        return t
libro = openpyxl.Workbook(write_only=True)
hoja = libro.create_sheet("exportar_100k")
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    for i, fila in enumerate(csv.reader(f)):
        hoja.append(fila if i == 0 else [valor(t) for t in fila])
libro.save(sys.argv[2])
"""
# The connector's engines over small hostile files: their driver writes them (see
# preparar_ferzo_hostiles) into DATOS/hostiles.
FERZO_HOSTILES = str(BUILD / "bench" / "velto_bench_ferzo_hostiles")
HOSTILES = DATOS / "hostiles"
PEDIDOS_JSON = str(DATOS / "pedidos_200k.json")
PEDIDOS_XML = str(DATOS / "pedidos_200k.xml")
ZIP_CSV = str(DATOS / "csv_1000x1000.zip")
# The 300-page table as pdfTeX writes it (made by preparar_ferzo from a generated LaTeX
# source, when pdflatex is here), and the same table as our own driver writes it.
PDF_300P = str(DATOS / "texto_300p_pdflatex.pdf")
PDF_300P_INFLADO = DATOS / "texto_300p_pdflatex.inflado"
HAY_PDFLATEX = shutil.which("pdflatex") is not None
PDF_300P_ESCRITO = str(DATOS / "texto_300p.pdf")
PDF_300P_ESCRITO_INFLADO = DATOS / "texto_300p.inflado"
# The PDF cases' driver, the extractor alone (bench/proceso/ferzo_pdf.cpp); their files are
# written by FERZO. A one-column document of running text, 50 lines a page, at two lengths.
FERZO_PDF = str(BUILD / "bench" / "velto_bench_ferzo_pdf")
LINEAS_COLUMNA = 50
COLUMNA_PDF = {paginas: str(DATOS / f"columna_{paginas}p.pdf") for paginas in (1000, 4000)}
# PDFs real producers wrote, as they stand on this machine (Debian's TeX Live documentation
# and the connector's producer fixtures); a row whose file is missing is left out.
DOC_TEXLIVE = pathlib.Path("/usr/share/doc/texlive-doc")
PRODUCTORES = pathlib.Path(__file__).resolve().parent.parent / "velto_ferzo_core" / "tests" / "data" / "productores"
PDFS_REALES = (
    ("scrguide_en_566p", DOC_TEXLIVE / "latex/koma-script/scrguide-en.pdf", "pdfTeX-1.40.24, 566 páginas, 3,2 MB"),
    ("lshort_es_161p", DOC_TEXLIVE / "latex/lshort-spanish/lshort-a4.pdf", "pdfTeX-1.40.14, 161 páginas, 1,9 MB"),
    ("lshort_bg_154p", DOC_TEXLIVE / "latex/lshort-bulgarian/lshort-bg.pdf", "pdfeTeX-1.11b, cirílico, 154 páginas, 2,4 MB"),
    ("lshort_ukr_144p", DOC_TEXLIVE / "latex/lshort-ukr/lshort-ukr.pdf", "pdfTeX-1.0, cirílico, 144 páginas, 2,5 MB"),
    ("luatex_324p", DOC_TEXLIVE / "luatex/base/luatex.pdf", "LuaTeX-1.16, 324 páginas, 1,8 MB"),
    ("texlive_es_50p", DOC_TEXLIVE / "texlive/texlive-es/texlive-es.pdf", "xdvipdfmx, 50 páginas, 0,9 MB"),
    ("dvips_69p", DOC_TEXLIVE / "dvips/dvips.pdf", "GPL Ghostscript 9.25, 69 páginas, 0,4 MB"),
    ("xesearch_51p", DOC_TEXLIVE / "xetex/xesearch/xesearch.pdf", "XeTeX 0.99999 (xdvipdfmx), 51 páginas, 0,6 MB"),
    # Small: a few tens of kB, where both processes' start weighs more than the extraction.
    ("writer_tabla", PRODUCTORES / "writer_tabla.pdf", "LibreOffice Writer, 1 página, 27 kB (domina el arranque)"),
    ("chromium_tabla", PRODUCTORES / "chromium_tabla.pdf", "Chromium (Skia/PDF), 55 kB (domina el arranque)"),
    ("lualatex_dejavu", PRODUCTORES / "lualatex_dejavu.pdf", "LuaLaTeX con DejaVu, 34 kB (domina el arranque)"),
    ("mixto", PRODUCTORES / "mixto.pdf", "varios productores unidos, 100 kB (domina el arranque)"),
)
CSV_1000 = str(DATOS / "csv_1000")
IMAGENES_OCR = DATOS / "ocr_20"
# The installer's cases: the package written by velto_bench_colvo datos (see preparar_colvo).
COLVO = str(BUILD / "bench" / "velto_bench_colvo")
PAQUETE_COLVO = str(DATOS / "colvo" / "paquete")
# Reading the LAN server's catalogue: a driver of the reader alone (the file written by RED).
CATALOGO_LAN = str(BUILD / "bench" / "velto_bench_catalogo")
# The sort's inputs at three sizes (written by velto_bench_datos): the third column a name.
ORDENAR = {n: str(DATOS / f"ordenar_{n}.csv") for n in ("100k", "1M", "4M")}
# DuckDB, through Node and the npm package scripts/bench.sh installs into the build folder.
DUCKDB_INSTALADO = BUILD / "duckdb"
DUCKDB_PAR = str(pathlib.Path(__file__).resolve().parent / "duckdb" / "par.cjs")
HAY_DUCKDB = shutil.which("node") is not None and (DUCKDB_INSTALADO / "node_modules" / "@duckdb" / "node-api").is_dir()

# The basic demo flow's seven steps in one statement: blank rows out, the branch trimmed and
# capitalised (first letter upper, the rest lower: the branches are single ASCII words), repeated
# rows out, quantities above 0, the amount, largest first.
DEMO_BASICO = (
    "CREATE TABLE p(Sucursal TEXT, Producto TEXT, Cantidad REAL, Precio REAL, Observacion TEXT);\n"
    f".import --csv --skip 1 {PEDIDOS} p\n.timer on\n"
    "CREATE TABLE r AS SELECT s AS Sucursal, Producto, Cantidad, Precio, Observacion,"
    " round(Cantidad * Precio, 2) AS Importe FROM (SELECT DISTINCT"
    " upper(substr(trim(Sucursal), 1, 1)) || lower(substr(trim(Sucursal), 2)) AS s, Producto, Cantidad, Precio,"
    " Observacion FROM p WHERE Sucursal <> '' OR Producto <> '' OR Cantidad <> '' OR Precio <> ''"
    " OR Observacion <> '') WHERE Cantidad > 0 ORDER BY Importe DESC;\n"
    ".timer off\nSELECT printf('%.17g', total(Importe)) FROM r;\n"
)

# The branch demo: both branches with their labels and amounts, appended, and each branch's total.
DEMO_RAMAS = (
    "CREATE TABLE p(Sucursal TEXT, Producto TEXT, Cantidad REAL, Precio REAL);\n"
    f".import --csv --skip 1 {RAMAS} p\n.timer on\n"
    "CREATE TABLE r AS SELECT *, SUM(Importe_Neto) OVER (PARTITION BY Sucursal) AS Total_Sucursal FROM ("
    "SELECT Sucursal, Producto, Cantidad, Precio, 'Mayoreo (-10%)' AS Segmento,"
    " round(Cantidad * Precio * 0.90, 2) AS Importe_Neto FROM p WHERE Cantidad >= 8 UNION ALL "
    "SELECT Sucursal, Producto, Cantidad, Precio, 'Menudeo (Lista)', round(Cantidad * Precio, 2)"
    " FROM p WHERE Cantidad < 8);\n"
    ".timer off\nSELECT printf('%.17g', total(Total_Sucursal)) FROM r;\n"
)

# The batch's three steps as one sqlite3 per file, started by a shell loop.
LOTE_SQLITE = (
    'for f in "$1"/*.csv; do sqlite3 -batch :memory: '
    '"CREATE TABLE p(Sucursal TEXT, Producto TEXT, Cantidad REAL, Precio REAL, Observacion TEXT);" '
    '".import --csv --skip 1 $f p" ".headers on" ".mode csv" ".output $2/procesado_${f##*/}" '
    '"SELECT *, round(Cantidad * Precio, 2) AS Importe FROM p WHERE (Sucursal <> \'\' OR Producto <> \'\')'
    ' AND Cantidad > 0;" || exit 1; done'
)

# The mixed CSV in a typed sqlite table, so numbers are stored as numbers as ours are.
TABLA_MIXTA = (
    "CREATE TABLE t(nombre TEXT, cantidad INTEGER, importe REAL, codigo TEXT, opcional INTEGER,"
    " ciudad TEXT, tasa REAL, nota TEXT, activo TEXT, id INTEGER);\n"
    f".import --csv --skip 1 {MIXTO} t\n"
)

# Sales and catalogue as sqlite tables; the index on the key is built inside the timing.
TABLAS_UNION = (
    "CREATE TABLE l(sku TEXT, cantidad INTEGER, nota TEXT);\n"
    "CREATE TABLE r(sku TEXT, nombre TEXT, precio REAL);\n"
    f".import --csv --skip 1 {VENTAS} l\n.import --csv --skip 1 {CATALOGO} r\n"
    ".timer on\nCREATE INDEX r_sku ON r(sku);\n"
)

# Both sides of the comparison as sqlite tables, imported before the timing.
TABLAS_COMPARAR = "".join(
    f"CREATE TABLE {t}(clave TEXT, nombre TEXT, ciudad TEXT, codigo TEXT, nota TEXT, cantidad INTEGER,"
    f" importe REAL, tasa REAL, stock INTEGER, id INTEGER);\n.import --csv --skip 1 {f} {t}\n"
    for t, f in (("a", COMPARAR_A), ("b", COMPARAR_B))
)


class Corrida:
    """One finished process: wall seconds, peak resident bytes and the name=value lines it printed."""

    def __init__(self, segundos, pico, valores, texto):
        self.segundos = segundos
        self.pico = pico
        self.valores = valores
        self.texto = texto


def correr(argv, entrada="/dev/null"):
    """Runs argv (no shell) as a fresh process, started and timed by the launcher."""
    ejecutable = argv[0] if "/" in argv[0] else shutil.which(argv[0])
    if ejecutable is None:
        raise RuntimeError(f"{argv[0]} no está instalado")
    salida = SALIDAS / "stdout.txt"
    acciones = [
        (os.POSIX_SPAWN_OPEN, 0, entrada, os.O_RDONLY, 0),
        (os.POSIX_SPAWN_OPEN, 1, str(salida), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600),
    ]
    # Through the launcher, which times the process and reads its peak itself: one started
    # from here would carry the harness's own peak (see bench/proceso/lanzar.cpp).
    informe = SALIDAS / "lanzar.txt"
    informe.unlink(missing_ok=True)
    pid = os.posix_spawn(LANZAR, [LANZAR, str(informe), ejecutable, *argv], os.environ, file_actions=acciones)
    _, estado, _ = os.wait4(pid, 0)
    texto = salida.read_text(errors="replace")
    if not os.WIFEXITED(estado) or os.WEXITSTATUS(estado) != 0:
        raise RuntimeError(f"{pathlib.Path(argv[0]).name} terminó con error: {texto.strip()[:200]}")
    # A report cut short (a full disk) ends this case, not the others.
    partes = informe.read_text().split() if informe.exists() else ["0", "0"]
    if len(partes) != 2:
        raise RuntimeError(f"el lanzador no dio el tiempo de {pathlib.Path(argv[0]).name}")
    segundos, pico_kb = (float(v) for v in partes)
    valores = {}
    for linea in texto.splitlines():
        nombre, igual, valor = linea.partition("=")
        if igual:
            try:
                valores[nombre.strip()] = float(valor)
            except ValueError:
                pass
    return Corrida(segundos, int(pico_kb) * 1024, valores, texto)


def sqlite(guion):
    """sqlite3 in memory over a script file; its ".timer on" lines sum to the operation's
    seconds and the last other line is the check value."""
    ruta = SALIDAS / "guion.sql"
    ruta.write_text(guion)
    c = correr(["sqlite3", "-batch", ":memory:"], str(ruta))
    tiempos, otras = [], []
    for linea in c.texto.splitlines():
        if linea.startswith("Run Time: real "):
            tiempos.append(float(linea.split()[3]))
        elif linea.strip():
            otras.append(linea.strip())
    if tiempos:
        c.valores["segundos"] = sum(tiempos)
    if otras:
        try:
            c.valores["control"] = float(otras[-1])
        except ValueError:
            pass
    return c


def duckdb(carga, operacion, control, sincronizar=None):
    """DuckDB in memory, as many threads as the cores this process may use: the load
    statements untimed, then the timed ones (and the file's fsync, when named); the check
    query's first row gives control and filas (see bench/duckdb/par.cjs)."""
    argv = ["node", DUCKDB_PAR, str(DUCKDB_INSTALADO), carga, operacion, control]
    return correr(argv + ([sincronizar] if sincronizar else []))


def duckdb_csv(ruta, tipos=""):
    """Loads a CSV as table t, with DuckDB's own type detection (and the columns of
    `tipos` as given)."""
    return f"CREATE TABLE t AS FROM read_csv('{ruta}'{', types = {' + tipos + '}' if tipos else ''});"


def igual_a(referencia):
    """A check of a written document: byte for byte the file `referencia` (None until it is there)."""
    def comprobar(salida):
        if not os.path.exists(referencia):
            return None
        return [] if filecmp.cmp(salida, referencia, shallow=False) else [f"difiere de {pathlib.Path(referencia).name}"]
    return comprobar


def salidas_documento(nuestro, referencia, compacto):
    """A document case's outputs: ours checked against Python's indent=2 dump (the shared
    peer, whose file stays), ours and the compact one removed before every run."""
    salidas = Salidas({"velto": (str(nuestro), igual_a(str(referencia)))}, compacto)
    return {"preparar": salidas.preparar, "verificar": salidas.resultado}


def curl_red(ruta):
    return correr(["curl", "-s", SERVIDOR_RED["url"] + ruta])


def python(codigo, *args):
    return correr([PYTHON, "-c", codigo, *args])


def volcado_json(ruta, salida, compacto=False, sincronizar=False):
    """Python's JSON writing of a document loaded beforehand, timed by Python.
    json.dump(indent=2) runs the pure-Python encoder and takes tens of seconds at 1M rows: it
    runs once per core count and serves every case that names it. The compact form runs the
    C encoder, which Python uses only for a text made at once (json.dumps; json.dump to a
    file encodes piece by piece in Python), and runs beside ours in every pair.
    sincronizar flushes the file and syncs it to disk inside the timed part, for a pair
    whose our side is a save that ends with fsync: both sides then do the same work."""
    escribir = ("    f.write(json.dumps(d, separators=(',', ':'), ensure_ascii=False))\n" if compacto
                else "    json.dump(d, f, indent=2, ensure_ascii=False)\n")
    if sincronizar:
        escribir += "    f.flush()\n    os.fsync(f.fileno())\n"
    return python(
        "import json, os, sys, time\n"
        "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        "t = time.perf_counter()\n"
        "with open(sys.argv[2], 'w', encoding='utf-8') as f:\n"
        + escribir +
        "print('segundos=%r' % (time.perf_counter() - t))\n",
        ruta,
        salida,
    )


# The sort's check: both sides' outputs, row by row, against a reference comparator here.
# Ours (and DuckDB, ordered by the same rule) follow the sheet's order: a text cell by its
# text trimmed of Unicode's White_Space and lower-cased (full case mapping), then by its own
# bytes, empty cells last, equal cells in their first order; the header stays on top. GNU
# sort -s -f under LC_ALL=C compares the third field's bytes with a-z folded to A-Z (no
# other letter folded, blanks kept), equal keys in their first order, the header a line
# like any other. The inputs hold names and empties there, no quotes before the fourth
# field, and our writer writes them back as they were read: every output line is one of
# the input's.
BLANCOS = "".join(map(chr, [*range(0x9, 0xE), 0x20, 0x85, 0xA0, 0x1680, *range(0x2000, 0x200B), 0x2028, 0x2029,
                            0x202F, 0x205F, 0x3000]))
NUMERO_O_VERDAD = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?|[+-]?(inf|infinity|nan)"
                             r"|1|v|si|sí|yes|true|verdadero|0|f|no|false|falso", re.IGNORECASE)


def clave_velto(campo):
    t = campo.decode("utf-8").strip(BLANCOS)
    if NUMERO_O_VERDAD.fullmatch(t):
        raise ValueError(f"la referencia ordena textos y vacías, no {t!r}")
    return b"\x01" if not t else b"\x00" + t.lower().encode("utf-8") + b"\x00" + t.encode("utf-8")


@functools.cache
def orden_referencia(ruta, regla):
    """The input's line numbers in the reference order of `regla` ("velto" or "sort"), once per
    input (a stable sort of the line numbers by their keys)."""
    lineas = pathlib.Path(ruta).read_bytes().split(b"\n")[:-1]
    if regla == "sort":
        def clave(i):
            campos = lineas[i].split(b",", 3)
            return campos[2].upper() if len(campos) > 2 else b""
        return array.array("L", sorted(range(len(lineas)), key=clave))
    return array.array("L", [0] + sorted(range(1, len(lineas)), key=lambda i: clave_velto(lineas[i].split(b",", 3)[2])))


def comprobar_orden(ruta, regla):
    """A check of an output of the sort of `ruta`: its lines in the reference order of `regla`."""
    def comprobar(salida):
        try:
            orden = orden_referencia(ruta, regla)
        except ValueError as e:
            return [str(e)]
        lineas = pathlib.Path(ruta).read_bytes().split(b"\n")[:-1]
        escritas = pathlib.Path(salida).read_bytes().split(b"\n")[:-1]
        if len(escritas) != len(orden):
            return [f"{len(escritas)} líneas donde la referencia tiene {len(orden)}"]
        mal = next((k for k, i in enumerate(orden) if escritas[k] != lineas[i]), None)
        return [] if mal is None else [f"la línea {mal + 1} no sigue el orden de referencia"]
    return comprobar


class Salidas:
    """The files a case's sides write. Before every run of either side, untimed, they are
    removed and the file system flushed (every run writes a new file, see limpiar_salidas);
    first, each one there is checked, the first time it is there on the present cores, by
    its function in `comprobar` (side: (file, function of the file giving what differs, or
    None while it cannot tell yet)). `otras` are removed without a check. Those left when
    the case is done are checked then."""

    def __init__(self, comprobar, *otras):
        self.comprobar, self.otras = comprobar, otras
        self.vistos, self.problemas = set(), []

    def comprobar_presentes(self):
        for lado, (salida, comprobar) in self.comprobar.items():
            if lado in self.vistos or not os.path.exists(salida):
                continue
            problemas = comprobar(salida)
            if problemas is not None:
                self.vistos.add(lado)
                self.problemas += [f"{lado}: {p}" for p in problemas]

    def preparar(self):
        self.comprobar_presentes()
        limpiar_salidas(*(pathlib.Path(f).name for f, _ in self.comprobar.values()), *self.otras)

    def resultado(self):
        self.comprobar_presentes()
        problemas = self.problemas + [f"{lado}: su salida no se comprobó" for lado in self.comprobar
                                      if lado not in self.vistos]
        self.vistos, self.problemas = set(), []
        return problemas


class SalidasPorValor:
    """Both sides' outputs of a case whose peer writes the same content in its own form (a
    JSON document without indentation, a CSV whose numbers keep the input's digits), compared
    by value: each output is reduced by `resumen` (a function of the file giving a digest of
    its values), before every run of either side the first output there of each side on the
    present cores, then removed (see limpiar_salidas); the digests must be equal."""

    def __init__(self, resumen, **rutas):
        self.resumen, self.rutas = resumen, rutas
        self.resumenes = {}

    def leer_presentes(self):
        for lado, ruta in self.rutas.items():
            if lado not in self.resumenes and os.path.exists(ruta):
                self.resumenes[lado] = self.resumen(ruta)

    def preparar(self):
        self.leer_presentes()
        limpiar_salidas(*(pathlib.Path(r).name for r in self.rutas.values()))

    def resultado(self):
        self.leer_presentes()
        resumenes, self.resumenes = self.resumenes, {}
        faltan = [lado for lado in self.rutas if lado not in resumenes]
        if faltan:
            return [f"{lado}: su salida no se comprobó" for lado in faltan]
        lados = list(self.rutas)
        return [] if all(resumenes[lado] == resumenes[lados[0]] for lado in lados) else [
            "las salidas difieren en sus valores (" + ", ".join(lados) + ")"]


def resumen_json(ruta):
    """A JSON document's values, whatever its spacing and member order."""
    with open(ruta, encoding="utf-8") as f:
        return hashlib.sha256(json.dumps(json.load(f), sort_keys=True, ensure_ascii=False).encode()).hexdigest()


# A decimal as both writers may give it: the input's digits ("29197.50") or the shortest that
# reads back ("29197.5"); a field with leading zeros ("00261") is a text on both sides.
DECIMAL_PLANO = re.compile(r"-?(0|[1-9]\d*)(\.\d+)?")


def resumen_csv(ruta):
    """A CSV file's records field by field, plain decimals by their value."""
    h = hashlib.sha256()
    with open(ruta, newline="", encoding="utf-8") as f:
        for fila in csv.reader(f):
            h.update(repr([repr(float(c)) if DECIMAL_PLANO.fullmatch(c) else c for c in fila]).encode())
    return h.hexdigest()


def salidas_por_valor(resumen, **rutas):
    """A case's preparation and check for outputs compared by value (SalidasPorValor)."""
    salidas = SalidasPorValor(resumen, **{lado: str(ruta) for lado, ruta in rutas.items()})
    return {"preparar": salidas.preparar, "verificar": salidas.resultado}


# The form audit's peer: the rows whose folio or key repeats another row's, ASCII case folded.
REPETIDOS_SQLITE = (
    "CREATE TABLE r AS SELECT rowid FROM t WHERE lower(folio) IN (SELECT lower(folio) FROM t GROUP BY lower(folio)"
    " HAVING count(*) > 1) OR lower(clave) IN (SELECT lower(clave) FROM t GROUP BY lower(clave) HAVING count(*) > 1);\n"
)


PARES_COMPARTIDOS = {
    "json_dump": lambda: volcado_json(PROYECTO, str(SALIDAS / "python.json")),
    "json_dump_vslk": lambda: volcado_json(ESPACIO, str(SALIDAS / "python.vslk")),
}

# The JSON import's peer: json.load plus a flatten of every record into a dict of dotted keys.
PLANO_PYTHON = (
    "import json, sys, time\n"
    "t = time.perf_counter()\n"
    "with open(sys.argv[1], encoding='utf-8') as f:\n"
    "    d = json.load(f)\n"
    "def plano(o, p, fila):\n"
    "    for k, v in o.items():\n"
    "        c = p + '.' + k if p else k\n"
    "        if isinstance(v, dict):\n"
    "            if v:\n"
    "                plano(v, c, fila)\n"
    "            else:\n"
    "                fila[c] = None\n"
    "        elif isinstance(v, list):\n"
    "            fila[c] = ' | '.join(x if isinstance(x, str) else json.dumps(x, separators=(',', ':')) for x in v)\n"
    "        else:\n"
    "            fila[c] = v\n"
    "filas, columnas = [], {}\n"
    "for r in d:\n"
    "    fila = {}\n"
    "    if isinstance(r, dict):\n"
    "        plano(r, '', fila)\n"
    "    else:\n"
    "        fila['Valor'] = r\n"
    "    for c in fila:\n"
    "        columnas.setdefault(c, len(columnas))\n"
    "    filas.append(fila)\n"
    "print('segundos=%r' % (time.perf_counter() - t))\n"
    "print('control=%d' % len(filas))\n"
)

# The connector's peers, whole processes: Python reads the file and flattens every record
# into a row of dotted columns (columns by first appearance), as the converter does.
FILAS_PYTHON = (
    "def filas_de(registros):\n"
    "    columnas, filas = {}, []\n"
    "    for r in registros:\n"
    "        for c in sorted(r):\n"
    "            columnas.setdefault(c, len(columnas))\n"
    "    for r in registros:\n"
    "        fila = [None] * len(columnas)\n"
    "        for c, v in r.items():\n"
    "            fila[columnas[c]] = v\n"
    "        filas.append(fila)\n"
    "    return filas\n"
)
JSON_CONECTOR_PYTHON = (
    "import json, sys\n" + FILAS_PYTHON +
    "def plano(o, p, r):\n"
    "    for k, v in o.items():\n"
    "        c = p + '.' + k if p else k\n"
    "        if isinstance(v, dict) and v:\n"
    "            plano(v, c, r)\n"
    "        elif isinstance(v, list):\n"
    "            r[c] = ', '.join('' if x is None else x if isinstance(x, str) else json.dumps(x, separators=(',', ':'))"
    " for x in v)\n"
    "        else:\n"
    "            r[c] = v\n"
    "with open(sys.argv[1], encoding='utf-8') as f:\n"
    "    d = json.load(f)\n"
    "registros = []\n"
    "for e in d:\n"
    "    r = {}\n"
    "    plano(e, '', r) if isinstance(e, dict) else r.__setitem__('Valor', e)\n"
    "    registros.append(r)\n"
    "print('control=%d' % len(filas_de(registros)))\n"
)
XML_CONECTOR_PYTHON = (
    "import sys, xml.etree.ElementTree as ET\n" + FILAS_PYTHON +
    "def plano(p, n, r):\n"
    "    for k, v in n.attrib.items():\n"
    "        r[(p + '.@' if p else '@') + k] = v\n"
    "    hijos = list(n)\n"
    "    if not hijos:\n"
    "        t = (n.text or '').strip()\n"
    "        if p and t:\n"
    "            r[n.attrib.get('nombre', p)] = t\n"
    "        return\n"
    "    cuenta, vistos = {}, {}\n"
    "    for h in hijos:\n"
    "        cuenta[h.tag] = cuenta.get(h.tag, 0) + 1\n"
    "    for h in hijos:\n"
    "        c = (p + '.' if p else '') + h.attrib.get('nombre', h.tag)\n"
    "        if cuenta[h.tag] > 1:\n"
    "            vistos[h.tag] = vistos.get(h.tag, 0) + 1\n"
    "            c += '_%d' % vistos[h.tag]\n"
    "        if len(h) or any(k != 'nombre' for k in h.attrib):\n"
    "            plano(c, h, r)\n"
    "        else:\n"
    "            r[c] = (h.text or '').strip()\n"
    "raiz = ET.parse(sys.argv[1]).getroot()\n"
    "registros = []\n"
    "for e in raiz:\n"
    "    r = {}\n"
    "    plano('', e, r)\n"
    "    registros.append(r)\n"
    "print('control=%d' % len(filas_de(registros)))\n"
)
# The same records streamed to CSV, as a plain Python script converts a file of records:
# iterparse hands over each record element (its tag given), which is flattened by the rule
# above, written at once by csv.writer and cleared. The first record fixes the columns (by the
# flatten's paths, in byte order) and where each one's value lies; every later record must
# have the same children, or the script stops. Nothing is kept but the open file.
XML_A_CSV_PYTHON = (
    "import csv, sys, xml.etree.ElementTree as ET\n"
    "def plano(p, n, r, ruta):\n"
    "    for k in n.attrib:\n"
    "        r[(p + '.@' if p else '@') + k] = (ruta, k)\n"
    "    hijos = list(n)\n"
    "    if not hijos:\n"
    "        if p and (n.text or '').strip():\n"
    "            r[n.attrib.get('nombre', p)] = (ruta, None)\n"
    "        return\n"
    "    cuenta, vistos = {}, {}\n"
    "    for h in hijos:\n"
    "        cuenta[h.tag] = cuenta.get(h.tag, 0) + 1\n"
    "    for i, h in enumerate(hijos):\n"
    "        c = (p + '.' if p else '') + h.attrib.get('nombre', h.tag)\n"
    "        if cuenta[h.tag] > 1:\n"
    "            vistos[h.tag] = vistos.get(h.tag, 0) + 1\n"
    "            c += '_%d' % vistos[h.tag]\n"
    "        if len(h) or any(k != 'nombre' for k in h.attrib):\n"
    "            plano(c, h, r, ruta + (i,))\n"
    "        else:\n"
    "            r[c] = (ruta + (i,), None)\n"
    "registro, plan, n = sys.argv[3], None, 0\n"
    "with open(sys.argv[2], 'w', newline='', encoding='utf-8') as f:\n"
    "    w = csv.writer(f, lineterminator='\\n')\n"
    "    for _, e in ET.iterparse(sys.argv[1]):\n"
    "        if e.tag != registro:\n"
    "            continue\n"
    "        if plan is None:\n"
    "            r = {}\n"
    "            plano('', e, r, ())\n"
    "            columnas = sorted(r)\n"
    "            plan = [r[c] for c in columnas]\n"
    "            etiquetas = [h.tag for h in e]\n"
    "            w.writerow(columnas)\n"
    "        elif [h.tag for h in e] != etiquetas:\n"
    "            sys.exit('el registro %d no tiene los elementos del primero' % n)\n"
    "        fila = []\n"
    "        for ruta, atributo in plan:\n"
    "            x = e\n"
    "            for i in ruta:\n"
    "                x = x[i]\n"
    "            fila.append(x.get(atributo) if atributo else (x.text or '').strip())\n"
    "        w.writerow(fila)\n"
    "        e.clear()\n"
    "        n += 1\n"
    "print('control=%d' % n)\n"
)
ZIP_CONECTOR_PYTHON = (
    "import csv, io, sys, zipfile\n"
    "columnas, filas = {'archivo_zip': 0}, []\n"
    "with zipfile.ZipFile(sys.argv[1]) as z:\n"
    "    for info in z.infolist():\n"
    "        if info.is_dir() or not info.filename.lower().endswith('.csv'):\n"
    "            continue\n"
    "        registros = [r for r in csv.reader(io.StringIO(z.read(info).decode('utf-8'), newline='')) if r]\n"
    "        destino = [columnas.setdefault(h.strip().lower(), len(columnas)) for h in registros[0]]\n"
    "        for r in registros[1:]:\n"
    "            fila = [None] * len(columnas)\n"
    "            fila[0] = info.filename\n"
    "            for j, v in zip(destino, r):\n"
    "                fila[j] = v\n"
    "            filas.append(fila)\n"
    "print('control=%d' % len(filas))\n"
)

# The folder consolidation's peer: every CSV of the folder in name order, rows appended under
# the first file's columns with the source file in front.
CONSOLIDAR_PYTHON = (
    "import csv, os, sys\n"
    "filas = []\n"
    "for nombre in sorted(os.listdir(sys.argv[1])):\n"
    "    if not nombre.endswith('.csv'):\n"
    "        continue\n"
    "    with open(os.path.join(sys.argv[1], nombre), newline='', encoding='utf-8') as f:\n"
    "        registros = csv.reader(f)\n"
    "        next(registros)\n"
    "        filas.extend([nombre] + r for r in registros if r)\n"
    "print('control=%d' % len(filas))\n"
)

# Queries of the SQL engine over the same CSVs on both sides: each side loads them first
# (sqlite3 into typed tables) and times the query alone, its result kept as a table (ours
# as the script's result table, sqlite3's by CREATE TABLE AS). The check value is the sum
# of the result's last column.
TABLA_CONSULTA = (
    "CREATE TABLE t(id INTEGER, cliente TEXT, importe REAL, grupo_1k INTEGER, grupo_100k INTEGER,"
    " cantidad INTEGER, texto TEXT, ciudad TEXT);\n"
    f".import --csv --skip 1 {CONSULTA} t\n"
)
UNION_REPETIDA = "FROM millon JOIN m2 ON millon.grupo = m2.grupo"


def filas_union_por_claves(a, b):
    """The rows of the join of two CSV files on their first column: for each key, its count
    in one times its count in the other."""
    def cuenta(ruta):
        with open(ruta, newline="", encoding="utf-8") as f:
            filas = csv.reader(f)
            next(filas)
            return collections.Counter(fila[0] for fila in filas)
    ca, cb = cuenta(a), cuenta(b)
    return float(sum(n * cb[k] for k, n in ca.items()))

def suma_union_por_claves(a, b):
    """The sum of the second column of `b` over the join of two CSV files on their first
    column: for each key, its count in `a` times its sum in `b`."""
    cuentas, sumas = collections.Counter(), collections.Counter()
    with open(a, newline="", encoding="utf-8") as f:
        filas = csv.reader(f)
        next(filas)
        cuentas.update(fila[0] for fila in filas)
    with open(b, newline="", encoding="utf-8") as f:
        filas = csv.reader(f)
        next(filas)
        for fila in filas:
            sumas[fila[0]] += int(fila[1])
    return float(sum(n * sumas[k] for k, n in cuentas.items()))

# The repeated-key join grouped by its key, the other side's sum last.
AGRUPADA_REPETIDA = (f"SELECT millon.grupo, COUNT(*) AS n, AVG(millon.v) AS m, SUM(m2.v) AS s {UNION_REPETIDA} "
                     "GROUP BY millon.grupo")

TABLAS_REPETIDAS_10K = (
    "CREATE TABLE millon(grupo INTEGER, v INTEGER);\nCREATE TABLE m2(grupo INTEGER, v INTEGER);\n"
    f".import --csv --skip 1 {REPETIDA_A_10K} millon\n.import --csv --skip 1 {REPETIDA_B_10K} m2\n"
)
TABLAS_JOIN = (
    "CREATE TABLE a(k INTEGER, v INTEGER);\nCREATE TABLE b(k INTEGER, nombre TEXT);\n"
    f".import --csv --skip 1 {UNION_A} a\n.import --csv --skip 1 {UNION_B} b\n"
)

# The dashboard's slicer change in pandas over the DataFrame in memory: the page shown once over
# every row, then the three slicers and the eight cards again (the same cards, their numbers
# added as the check value). pandas reads empty cells as missing, as our loader leaves them empty.
PAGINA_PANDAS = (
    "import sys, time\n"
    "import pandas as pd\n"
    "df = pd.read_csv(sys.argv[1], keep_default_na=False, na_values=[''])\n"
    "def pagina(d):\n"
    "    s = d.importe.sum() + d.costo.mean() + d.nota.notna().sum() + d.cliente.str.strip().nunique()\n"
    "    s += d.groupby('region').importe.sum().sort_values(ascending=False).head(8).sum()\n"
    "    s += d.groupby('canal').cantidad.sum().sort_values(ascending=False).head(7).sum()\n"
    "    s += d.groupby('producto').importe.sum().sort_values(ascending=False).head(20).sum()\n"
    "    s += d.groupby(['ciudad', 'canal']).costo.mean().sum()\n"
    "    return s\n"
    "pagina(df)\n"
    "t = time.perf_counter()\n"
    "m = (df.region.isin(['Norte', 'Centro', 'Golfo']) & df.importe.between(100.0, 9000.0)\n"
    "     & df.cliente.str.lower().str.contains('a', regex=False))\n"
    "s = pagina(df[m])\n"
    "print('segundos=%r' % (time.perf_counter() - t))\n"
    "print('control=%r' % s)\n"
)
HAY_PANDAS = subprocess.run([PYTHON, "-c", "import pandas"], stderr=subprocess.DEVNULL).returncode == 0

# The data plan's peer: the same columns, the two computed ones and the excluded region, kept
# by CREATE TABLE AS SELECT after the import into typed columns.
# The executive page of the sales table in sqlite3: the typed import and the page's eight
# aggregates (count, sum and mean of the quantity, the top products, the regions' shares,
# the products' Pareto, the pivot by product and the months).
PAGINA_EJECUTIVA_SQLITE = (
    "CREATE TABLE t(fecha TEXT, region TEXT, canal TEXT, producto TEXT, cliente TEXT, ciudad TEXT,"
    " cantidad INTEGER, importe REAL, costo REAL, nota TEXT);\n"
    f".import --csv --skip 1 {TABLERO} t\n.output /dev/null\n"
    "SELECT count(*) FROM t;\nSELECT total(cantidad) FROM t;\nSELECT avg(cantidad) FROM t;\n"
    "SELECT producto, total(cantidad) s FROM t GROUP BY producto ORDER BY s DESC LIMIT 10;\n"
    "SELECT region, count(*) FROM t GROUP BY region;\n"
    "SELECT producto, total(importe) s FROM t GROUP BY producto ORDER BY s DESC;\n"
    "SELECT producto, count(*), total(cantidad) FROM t GROUP BY producto;\n"
    "SELECT substr(fecha, 1, 7) m, total(cantidad) FROM t GROUP BY m ORDER BY m;\n"
)

# The category column of the slicer benchmark, written by velto_bench_vanta_ui (TEXT columns
# from the header, as the slicer reads display texts).
CATEGORIAS = str(DATOS / "categorias_1M.csv")
CATEGORIAS_SQLITE = (
    f".import --csv {CATEGORIAS} t\n.output /dev/null\n.timer on\n"
    "SELECT categoria, count(*) FROM t GROUP BY categoria ORDER BY 2 DESC, categoria LIMIT 80;\n"
    ".timer off\n.output stdout\n"
    "SELECT sum(n) FROM (SELECT count(*) n FROM t GROUP BY categoria ORDER BY 1 DESC, categoria LIMIT 80);\n"
)

PLAN_SQLITE = (
    "CREATE TABLE t(fecha TEXT, region TEXT, canal TEXT, producto TEXT, cliente TEXT, ciudad TEXT,"
    " cantidad INTEGER, importe REAL, costo REAL, nota TEXT);\n"
    f".import --csv --skip 1 {TABLERO} t\n.timer on\n"
    "CREATE TABLE r AS SELECT fecha, region, canal, producto, cliente, ciudad, cantidad, importe, costo, nota,"
    " importe - costo AS utilidad, cantidad * importe AS monto FROM t WHERE trim(region) <> 'Norte';\n"
    ".timer off\nSELECT printf('%.17g', total(utilidad) + total(monto)) FROM r;\n"
)

# The dashboard document's peers: Python's json over the same .vdsh, each a whole process. The
# writes load the document, then write json.dumps(d, ensure_ascii=False) to a file: without
# indentation, the one form Python encodes in C (with indent=2, the bytes ours writes, it
# encodes in Python, about three times slower); synced when ours is a save that ends with
# fsync. The check value is the count of cards read; a written document is compared with
# ours by value.
def vdsh_python(salida=None, sincronizar=False):
    codigo = ("import json, os, sys\n"
              "d = json.load(open(sys.argv[1], encoding='utf-8'))\n")
    if salida is None:
        codigo += "print('control=%d' % sum(len(p['widgets']) for p in d['paginas']))\n"
        return python(codigo, TABLERO_VDSH)
    codigo += ("with open(sys.argv[2], 'w', encoding='utf-8') as f:\n"
               "    f.write(json.dumps(d, ensure_ascii=False))\n")
    if sincronizar:
        codigo += "    f.flush()\n    os.fsync(f.fileno())\n"
    return python(codigo, TABLERO_VDSH, salida)


# The dashboard's three figures in DuckDB: the amount by region, by month (the dates that
# read as dates: the month 1 to 12) and by city and channel; the check value adds the
# squares of every number, as our driver does.
def figuras_duckdb(ruta):
    return functools.partial(
        duckdb, duckdb_csv(ruta, "'fecha': 'VARCHAR'"),
        "CREATE TABLE a AS SELECT region, sum(importe) AS v FROM t GROUP BY region;"
        " CREATE TABLE b AS SELECT substr(fecha, 1, 7) AS m, sum(importe) AS v FROM t"
        " WHERE TRY_CAST(substr(fecha, 6, 2) AS INTEGER) BETWEEN 1 AND 12 GROUP BY m;"
        " CREATE TABLE c AS SELECT ciudad, canal, sum(importe) AS v FROM t GROUP BY ciudad, canal;",
        "SELECT sum(v * v), count(*) FROM (SELECT v FROM a UNION ALL SELECT v FROM b UNION ALL SELECT v FROM c);",
    ) if HAY_DUCKDB else None


FIGURAS_DUCKDB = figuras_duckdb(TABLERO)

# The slicer change's eight cards in DuckDB, each its own query under the slicers' filter as
# the page asks them (the same figures as PAGINA_PANDAS, groups of an empty key left out as
# pandas leaves them); the check sums them as the pandas peer does.
FILTRO_SLICERS = ("region IN ('Norte', 'Centro', 'Golfo') AND importe BETWEEN 100.0 AND 9000.0"
                  " AND contains(lower(cliente), 'a')")
SLICER_DUCKDB = functools.partial(
    duckdb, duckdb_csv(TABLERO, "'fecha': 'VARCHAR'"),
    " ".join(f"CREATE TABLE k{i} AS {consulta};" for i, consulta in enumerate((
        f"SELECT sum(importe) AS v FROM t WHERE {FILTRO_SLICERS}",
        f"SELECT avg(costo) AS v FROM t WHERE {FILTRO_SLICERS}",
        f"SELECT count(nota) AS v FROM t WHERE {FILTRO_SLICERS}",
        f"SELECT count(DISTINCT trim(cliente)) AS v FROM t WHERE {FILTRO_SLICERS}",
        f"SELECT region, sum(importe) AS v FROM t WHERE {FILTRO_SLICERS} GROUP BY region ORDER BY v DESC LIMIT 8",
        f"SELECT canal, sum(cantidad) AS v FROM t WHERE {FILTRO_SLICERS} AND canal IS NOT NULL"
        " GROUP BY canal ORDER BY v DESC LIMIT 7",
        f"SELECT producto, sum(importe) AS v FROM t WHERE {FILTRO_SLICERS} AND producto IS NOT NULL"
        " GROUP BY producto ORDER BY v DESC LIMIT 20",
        f"SELECT ciudad, canal, avg(costo) AS v FROM t WHERE {FILTRO_SLICERS} AND ciudad IS NOT NULL"
        " AND canal IS NOT NULL GROUP BY ciudad, canal",
    ), 1)),
    "SELECT (SELECT v FROM k1) + (SELECT v FROM k2) + (SELECT v FROM k3) + (SELECT v FROM k4)"
    " + (SELECT sum(v) FROM k5) + (SELECT sum(v) FROM k6) + (SELECT sum(v) FROM k7) + (SELECT sum(v) FROM k8),"
    f" (SELECT count(*) FROM t WHERE {FILTRO_SLICERS});",
) if HAY_DUCKDB else None

CRUCE_LIMITE = "SELECT x.k, y.k AS k2, 1 AS uno FROM b AS x JOIN b AS y ON 1 = 1 LIMIT 3"


class Memoria(typing.NamedTuple):
    """A memory row printed after its case, from our side's first run: `medir` gives the
    peak and what it is set against; `unidad` names the latter. With `par`, `medir` also
    receives the peer's run of the same pair (to set our peak against the peer's)."""

    nombre: str
    medir: typing.Callable
    unidad: str
    meta: float
    nota: str
    par: bool = False


class Referencia(typing.NamedTuple):
    """A further row printed beside its case. `correr`: the function that runs its peer, or the
    name of a peer in PARES_COMPARTIDOS. A peer named by several rows of a case (the same
    function) runs once a pair and serves them all, each measured its own way: `medida`
    ("proceso" or "operacion") stands for the case's when given. `meta`: the row's own
    target (None: information only). `claves`: the check values the row compares with ours,
    by the case's tolerance (none: no check)."""

    nombre: str
    correr: typing.Any
    medida: typing.Optional[str] = None
    meta: typing.Optional[float] = None
    claves: tuple = ()


class Caso(typing.NamedTuple):
    """One case. `medida`: "proceso" times the whole process on both sides, "operacion" the
    seconds each process reports for the operation alone (its first run in that process).
    `velto`: our driver and its arguments. `par`: a function that runs the peer, the name
    of a peer in PARES_COMPARTIDOS (run once, its first run serving every repetition), or
    None when there is no peer and `meta` is a time in seconds instead of a ratio.
    `control`: the relative tolerance between both sides' check values (None: no check);
    `claves` names the values compared ("control", and "filas" where both sides count
    their result's rows). `referencias`: further peers, each a Referencia (or (name,
    function)) printed as a row of its own. `memoria`: a Memoria or a tuple of them.
    `preparar`: a function run untimed before every run of either side (None: nothing).
    `verificar`: a function run once both sides are done that compares the outputs they
    left, giving what differs (None: nothing to compare). `par_propio`: the peer is our own
    code, which the row says. `esperado`: for a case without peer, a function that computes
    the check values independently (untimed), compared with ours by `control`."""

    nombre: str
    medida: str
    velto: list
    par: typing.Any
    meta: typing.Optional[float]
    nota: str
    control: typing.Optional[float] = None
    memoria: typing.Any = None
    referencias: tuple = ()
    preparar: typing.Any = None
    verificar: typing.Any = None
    claves: tuple = ("control",)
    par_propio: bool = False
    esperado: typing.Any = None


# Our driver's peak during an operation over the start of the process, and the table's bytes.
PICO_OPERACION = lambda c: (c.valores["pico_operacion"], c.valores["bytes_tabla"])  # noqa: E731


def caso_hostil(nombre, accion, archivo, meta, nota):
    """A small file that asks for far more than it holds, through velto_bench_ferzo_hostiles: no
    peer, a time in seconds as the target, and the peak against what the result holds (0 for
    the engine's refusal) plus 256 MiB."""
    return Caso(
        f"hostil_{nombre}", "proceso", [FERZO_HOSTILES, accion, str(HOSTILES / archivo)], None, meta,
        nota + ", sin par: la meta es un error o un resultado en ese tiempo",
        memoria=Memoria(f"memoria_hostil_{nombre}", lambda c: (c.pico, c.valores["bytes_resultado"] + (256 << 20)),
                        "resultado + 256 MiB", 1.0, "pico residente del proceso / (lo que retiene el resultado + 256 MiB)"),
    )


CIUDADES_PDF = ("Puebla", "Oaxaca", "Mérida", "León", "Toluca", "Colima", "Tepic", "Morelia")


def fuente_latex_300p(paginas=300, filas=60):
    """The LaTeX source of the 300-page table: every page one tabular of 60 rows by 6 cells
    (folio, an accented city, a word, a count, an amount, a word), the same shape as our
    driver's texto_300p.pdf, from a fixed seed."""
    r = random.Random(0x510E527F)
    letras = "abcdefghijklmnopqrstuvwxyz"
    palabra = lambda n: "".join(r.choice(letras) for _ in range(n))  # noqa: E731
    partes = ["\\documentclass[9pt]{extarticle}\n\\usepackage[T1]{fontenc}\n\\usepackage[utf8]{inputenc}\n"
              "\\usepackage[letterpaper,margin=0.5in]{geometry}\n\\pagestyle{empty}\n"
              "\\renewcommand{\\arraystretch}{0.93}\n\\begin{document}\n"]
    for p in range(paginas):
        partes.append("\\noindent\\begin{tabular}{llllrl}\n")
        for f in range(filas):
            celdas = (f"F-{p * filas + f}", r.choice(CIUDADES_PDF), palabra(10), str(1 + r.randrange(500)),
                      f"{r.randrange(10000)}.{10 + r.randrange(90)}", palabra(6))
            partes.append(" & ".join(celdas) + " \\\\\n")
        partes.append("\\end{tabular}\n\\newpage\n")
    partes.append("\\end{document}\n")
    return "".join(partes)


def bytes_contenido(ruta):
    """The bytes of a PDF's page content streams once inflated, read through qpdf's JSON."""
    salida = subprocess.run(["qpdf", "--json=2", "--json-key=pages", "--json-key=qpdf", "--json-stream-data=inline",
                             "--decode-level=generalized", ruta], check=True, capture_output=True).stdout
    d = json.loads(salida)
    objetos = d["qpdf"][1]
    total = 0
    for pagina in d["pages"]:
        for ref in pagina["contents"]:
            total += len(base64.b64decode(objetos[f"obj:{ref}"]["stream"]["data"]))
    return total


def escribir_pdf_300p_pdflatex():
    """The 300-page table written by pdflatex into PDF_300P (kept between runs like the other
    inputs), and beside it the bytes of its inflated content streams."""
    if os.path.exists(PDF_300P) and PDF_300P_INFLADO.exists():
        return
    with tempfile.TemporaryDirectory(prefix="velto-pdflatex-") as carpeta:
        (pathlib.Path(carpeta) / "texto_300p.tex").write_text(fuente_latex_300p(), encoding="utf-8")
        entorno = dict(os.environ, SOURCE_DATE_EPOCH="1700000000", FORCE_SOURCE_DATE="1")
        subprocess.run(["pdflatex", "-interaction=nonstopmode", "-halt-on-error", "texto_300p.tex"], cwd=carpeta,
                       env=entorno, check=True, stdout=subprocess.DEVNULL)
        shutil.copyfile(pathlib.Path(carpeta) / "texto_300p.pdf", PDF_300P)
    PDF_300P_INFLADO.write_text(str(bytes_contenido(PDF_300P)))


def palabras_texto(ruta):
    """Words of a text file: runs of letters and digits after NFKC case folding, counted."""
    texto = unicodedata.normalize("NFKC", pathlib.Path(ruta).read_text(encoding="utf-8", errors="replace")).casefold()
    return collections.Counter(re.findall(r"[^\W_]+", texto))


class PalabrasPdf:
    """Both sides' texts of a PDF case, compared by their words as multisets, as the producers'
    tests judge them: at least 95 % of pdftotext's words among ours (coverage) and 95 % of ours
    among its (cleanliness). Before every run of either side, untimed, each text there is
    read (the first one on the present cores) and removed (see limpiar_salidas)."""

    def __init__(self, nuestro, suyo):
        self.rutas = {"velto": nuestro, "pdftotext": suyo}
        self.palabras = {}

    def leer_presentes(self):
        for lado, ruta in self.rutas.items():
            if lado not in self.palabras and ruta.exists():
                self.palabras[lado] = palabras_texto(ruta)

    def preparar(self):
        self.leer_presentes()
        limpiar_salidas(*(r.name for r in self.rutas.values()))

    def resultado(self):
        self.leer_presentes()
        a, b = self.palabras.get("velto"), self.palabras.get("pdftotext")
        self.palabras = {}
        if a is None or b is None:
            return ["palabras: falta el texto de un lado"]
        na, nb = sum(a.values()), sum(b.values())
        comunes = sum((a & b).values())
        cobertura = comunes / nb if nb else 1.0
        limpieza = comunes / na if na else 0.0
        texto = (f"palabras {na} frente a {nb} de pdftotext (cobertura {100 * cobertura:.1f} %,"
                 f" limpieza {100 * limpieza:.1f} %)")
        print(f"   {texto}", file=sys.stderr)
        return [] if cobertura >= 0.95 and limpieza >= 0.95 else [texto]


@functools.cache
def arranque_pdftotext():
    """pdftotext's own start: the peak of `pdftotext -v` (its libraries loaded, no document
    read), the least of three runs."""
    return min(correr(["pdftotext", "-v"]).pico for _ in range(3))


def caso_pdf(nombre, ruta, nota, inflado=None):
    """extraer_tabla_pdf of a PDF beside pdftotext -layout of it, whole processes, each writing
    its text to a file; the words of both texts compared (PalabrasPdf). The peak
    against pdftotext's in the same pair (both whole processes); what reading the document
    added to each process's start, ours against pdftotext's (our driver starts with the
    libraries of all the connector's cases, pdftotext with its own); and with `inflado` (a
    file holding the bytes of the inflated content streams) the peak over the start against
    them."""
    ruta = str(ruta)
    nuestro, suyo = SALIDAS / f"{nombre}_velto.txt", SALIDAS / f"{nombre}_pdftotext.txt"
    palabras = PalabrasPdf(nuestro, suyo)
    memorias = []
    if inflado is not None:
        memorias.append(Memoria(f"memoria_{nombre}", lambda c: (c.pico - c.valores["residente_inicio"],
                                                                int(inflado.read_text())),
                                "flujos inflados", 4.0, "pico sobre el inicio / bytes de los flujos inflados"))
    memorias.append(Memoria(f"memoria_{nombre}_pdftotext", lambda c, p: (c.pico, p.pico), "pdftotext", 1.0,
                            "pico residente del proceso / el de pdftotext -layout del mismo archivo", par=True))
    memorias.append(Memoria(f"memoria_{nombre}_pdftotext_neta",
                            lambda c, p: (c.pico - c.valores["residente_inicio"], p.pico - arranque_pdftotext()),
                            "pdftotext", 1.0, "pico sobre el inicio del proceso / el de pdftotext -layout sobre el"
                            " suyo (pdftotext -v)", par=True))
    return Caso(
        nombre, "proceso", [FERZO_PDF, "pdf", ruta, str(nuestro)],
        functools.partial(correr, ["pdftotext", "-layout", ruta, str(suyo)]),
        0.5, nota + " frente a pdftotext -layout, proceso entero (cada uno escribe su texto)",
        memoria=tuple(memorias), preparar=palabras.preparar, verificar=palabras.resultado,
    )


def caso_pdf_crecimiento():
    """The one-column document of 4,000 pages against the same of 1,000, each read by our PDF
    driver in a fresh process (the shorter one is the peer, our own code): the median of the
    pairs' ratios of the extraction's seconds is judged against 4.5, four times the pages in
    at most 4.5 times the time, a linear layout. Every run fails unless it read each line
    written as a row of one cell."""
    def filas(paginas):
        return [FERZO_PDF, "pdf_filas", COLUMNA_PDF[paginas], str(paginas * LINEAS_COLUMNA)]
    return Caso(
        "pdf_columna_4000p_frente_a_1000p", "operacion", filas(4000), functools.partial(correr, filas(1000)), 4.5,
        "extraer_tabla_pdf de un documento de una columna de 4.000 páginas (200.000 líneas de texto corrido)"
        " frente al mismo de 1.000 páginas, procesos nuevos, la operación sola: la meta es 4,5 (lineal); cada"
        " corrida comprueba que leyó como fila cada línea escrita",
        par_propio=True,
    )


def caso_agrupar_duckdb(nombre, clave, texto, ruta=CONSULTA, tabla=None, datos="1M x 8", meta=1.0):
    """COUNT and SUM by a key of `ruta` (consulta_1M.csv unless told), ours against DuckDB's
    operation (the target), DuckDB's whole process (ahead of it too) and sqlite3's operation
    over the table `tabla` imports; the check values are the sum of the sums and the groups."""
    consulta = f"SELECT {clave}, COUNT(*) AS n, SUM(importe) AS s FROM t GROUP BY {clave}"
    sqlite3 = Referencia("sqlite3 :memory:, operación", functools.partial(
        sqlite, (tabla or TABLA_CONSULTA) + ".timer on\nCREATE TABLE r AS " + consulta + ";\n.timer off\n"
        "SELECT printf('%.17g', total(s)) FROM r;\n"), claves=("control",))
    par = None
    referencias = (sqlite3,)
    if HAY_DUCKDB:
        par = functools.partial(duckdb, duckdb_csv(ruta), f"CREATE TABLE r AS {consulta};",
                                "SELECT sum(s), count(*) FROM r;")
        referencias = (Referencia("DuckDB, proceso entero", par, "proceso", 1.0), sqlite3)
    return Caso(
        nombre, "operacion", [SULKO, "consultar", consulta + ";", f"t={ruta}"], par, meta if par else None,
        f"GROUP BY de una clave {texto} (COUNT y SUM) sobre {datos} frente a DuckDB (threads = los"
        " núcleos), la operación sola tras la carga; debajo, DuckDB proceso entero y sqlite3"
        + ("" if par else " (sin DuckDB: véase scripts/bench.sh)"),
        control=1e-9, claves=("control", "filas"), referencias=referencias,
    )


def tabla_agrupar(forma):
    """The grouping input of one key shape as a typed sqlite table: its keys integers or texts."""
    clave = "INTEGER" if forma == "entera" else "TEXT"
    return (f"CREATE TABLE t(fecha TEXT, region {clave}, canal {clave}, producto TEXT, cliente {clave},"
            f" ciudad {clave}, cantidad INTEGER, importe REAL, costo REAL, nota TEXT);\n"
            f".import --csv --skip 1 {AGRUPAR[forma]} t\n")


def casos_agrupar(forma):
    """The three groupings beside DuckDB on one key shape, each at most 0.8 of DuckDB's
    operation: 1M distinct customers, 8 regions, and a dashboard's three figures."""
    ruta, texto = AGRUPAR[forma], FORMAS_CLAVE[forma]
    datos = f"1M x 10 de claves {texto}"
    return (
        caso_agrupar_duckdb(f"agrupar_{forma}_1M_distintos", "cliente", "con 1M valores distintos", ruta,
                            tabla_agrupar(forma), datos, 0.8),
        caso_agrupar_duckdb(f"agrupar_{forma}_8_valores", "region", "con 8 valores", ruta, tabla_agrupar(forma), datos, 0.8),
        Caso(
            f"agrupar_{forma}_figuras", "operacion", [VANTA, "figuras", ruta], figuras_duckdb(ruta),
            0.8 if HAY_DUCKDB else None,
            f"las tres figuras de un tablero (importe por región, por mes y por ciudad y canal) sobre {datos} frente"
            " a DuckDB (threads = los núcleos), la operación sola tras la carga"
            + ("" if HAY_DUCKDB else " (sin DuckDB: véase scripts/bench.sh)"),
            control=1e-9, claves=("control", "filas"),
        ),
    )


def caso_consulta(nombre, consulta, tablas, importar, ultima, nota, memoria_sqlite=False):
    """With `memoria_sqlite`, the query's peak beside sqlite3's for the same query over the
    same file: both processes whole, loading included."""
    memoria = None
    if memoria_sqlite:
        memoria = Memoria(f"memoria_{nombre}", lambda c, p: (c.pico, p.pico), "sqlite3", 1.5,
                          "pico residente del proceso / el de sqlite3 con la misma consulta del mismo archivo",
                          par=True)
    return Caso(
        nombre, "operacion", [SULKO, "consultar", consulta + ";", *tablas],
        functools.partial(sqlite, importar + ".timer on\nCREATE TABLE r AS " + consulta + ";\n.timer off\n"
                          f"SELECT printf('%.17g', total({ultima})) FROM r;\n"),
        1.0, nota, control=1e-9, memoria=memoria,
    )


def caso_ordenar(n):
    """Load, sort by the names and write the CSV, as a user sorts a file, beside GNU sort
    and the same durability (the output synced), every output checked line by line; at 1M
    beside DuckDB too, its ORDER BY the sheet's order and its row number for ties."""
    ruta = ORDENAR[n]
    salidas = {lado: str(SALIDAS / f"orden_{lado}_{n}.csv") for lado in ("velto", "sort", "sort_sin_sync", "duckdb")}
    gnu = 'LC_ALL=C sort -s -f -t, -k3,3 -o "$2" "$1"'
    lados = {"velto": (salidas["velto"], comprobar_orden(ruta, "velto")),
             "GNU sort": (salidas["sort"], comprobar_orden(ruta, "sort")),
             "GNU sort sin sync": (salidas["sort_sin_sync"], comprobar_orden(ruta, "sort"))}
    referencias = [("GNU sort -s -f sin sync", functools.partial(correr, ["sh", "-c", gnu, "sort", ruta,
                                                                            salidas["sort_sin_sync"]]))]
    if n == "1M" and HAY_DUCKDB:
        orden = functools.partial(
            duckdb, duckdb_csv(ruta),
            f"COPY (SELECT * FROM t ORDER BY lower(cliente) NULLS LAST, cliente, rowid) TO '{salidas['duckdb']}'"
            " (HEADER);", "SELECT count(*) + 1 FROM t;", salidas["duckdb"])
        referencias += [Referencia("DuckDB ORDER BY + COPY, operación", orden, "operacion", claves=("control",)),
                        Referencia("DuckDB, proceso entero", orden, "proceso")]
        lados["DuckDB"] = (salidas["duckdb"], comprobar_orden(ruta, "velto"))
    verificar = Salidas(lados)
    return Caso(
        f"ordenar_csv_{n}", "proceso", [CASO, "ordenar_csv", ruta, "2", salidas["velto"]],
        functools.partial(correr, ["sh", "-c", gnu + ' && sync "$2"', "sort", ruta, salidas["sort"]]),
        1.0, f"cargar {n} filas, ordenar por la tercera columna (nombres con acentos y mayúsculas), escribir el CSV"
        " (fsync) frente a GNU sort -s -f (LC_ALL=C) y sync del archivo, proceso entero; cada salida, línea por línea,"
        " frente a su orden de referencia",
        referencias=tuple(referencias), preparar=verificar.preparar, verificar=verificar.resultado,
    )


CASOS = [
    Caso(
        "carga_csv_1M", "proceso", [CASO, "cargar_csv", MIXTO],
        functools.partial(correr, ["sqlite3", ":memory:", f".import --csv {MIXTO} t"]),
        0.2, "cargar_tabla_csv frente a sqlite3 .import, proceso entero",
        memoria=Memoria("memoria_carga_csv_1M", lambda c: (c.pico, os.path.getsize(MIXTO)), "csv", 3.0,
                        "pico residente del proceso / tamaño del CSV"),
        referencias=(("sqlite3 .import a columnas REAL/TEXT", functools.partial(sqlite, TABLA_MIXTA)),
                     *((Referencia("DuckDB read_csv, proceso entero", functools.partial(
                         duckdb, duckdb_csv(MIXTO), "SELECT 1;", "SELECT count(*), count(*) FROM t;"),
                         claves=("filas",)),) if HAY_DUCKDB else ())),
    ),
    Caso(
        "columna_calculada_1M", "operacion", [CASO, "columna_calculada", MIXTO],
        functools.partial(sqlite, TABLA_MIXTA + ".timer on\nALTER TABLE t ADD COLUMN c;\n"
                          "UPDATE t SET c = cantidad*importe+1;\n.timer off\nSELECT printf('%.17g', sum(c)) FROM t;\n"),
        0.4, "[cantidad]*[importe]+1 frente a ALTER TABLE ADD + UPDATE", control=1e-9,
        memoria=Memoria("memoria_columna_calculada_1M", PICO_OPERACION, "tabla", 1.3,
                        "pico durante la operación sobre el inicio / residente de la tabla"),
    ),
    Caso(
        "union_izquierda_1M_100k", "operacion", [CASO, "unir", VENTAS, CATALOGO],
        functools.partial(sqlite, TABLAS_UNION + "CREATE TABLE u AS SELECT l.sku, l.cantidad, l.nota, r.nombre, r.precio"
                          " FROM l LEFT JOIN r ON r.sku = l.sku;\n.timer off\nSELECT count(*) FROM u;\n"),
        0.5, "unir_tablas frente a CREATE INDEX + CREATE TABLE AS SELECT LEFT JOIN", control=0,
    ),
    Caso(
        "formula_filas_1M", "operacion", [CASO, "formula_filas", MIXTO],
        functools.partial(sqlite, TABLA_MIXTA + ".timer on\nSELECT printf('%.17g', sum(cantidad*importe+1)) FROM t;\n"),
        None, "[cantidad]*[importe]+1 fila por fila, sumada, frente a SELECT sum(...)", control=1e-9,
    ),
    # A formula as long as a column of terms costs, per term, what a short one does: the
    # peer is our own driver with 1,000 terms, and both report their seconds per 1,000 terms.
    Caso(
        "formula_100k_terminos_1M", "operacion", [CASO, "formula_larga", MIXTO, "100000"],
        functools.partial(correr, [CASO, "formula_larga", MIXTO, "1000"]),
        2.0, "columna de [cantidad] + [importe] + ... de 100.000 términos frente a la de 1.000, segundos por 1.000 términos",
        control=1e-9,
    ),
    Caso(
        "buscarx_1M_en_100k", "operacion", [CASO, "buscarx", VENTAS, CATALOGO],
        functools.partial(sqlite, TABLAS_UNION +
                          "SELECT printf('%.17g', sum(r.precio)) FROM l LEFT JOIN r ON r.sku = l.sku;\n"),
        None, "BUSCARX de cada clave, sumado, frente a CREATE INDEX + suma del LEFT JOIN", control=1e-9,
    ),
    Caso(
        "ordenar_filas_1M", "operacion", [CASO, "ordenar", MIXTO],
        functools.partial(sqlite, TABLA_MIXTA + ".timer on\nCREATE TABLE s AS SELECT * FROM t ORDER BY nombre COLLATE NOCASE;\n"
                          ".timer off\nSELECT count(*) FROM s;\n"),
        None, "filas enteras por la primera columna frente a CREATE TABLE AS SELECT ORDER BY", control=0,
        memoria=Memoria("memoria_ordenar_filas_1M", PICO_OPERACION, "tabla", 1.3,
                        "pico durante la operación sobre el inicio / residente de la tabla"),
    ),
    Caso(
        "exportar_csv_1M", "proceso", [CASO, "escribir_csv", MIXTO, str(SALIDAS / "exportado.csv")],
        functools.partial(correr, ["sqlite3", ":memory:", "-cmd", f".import --csv {MIXTO} t", "-cmd", ".headers on",
                                   "-cmd", ".mode csv", "-cmd", f".once {SALIDAS / 'exportado_sqlite.csv'}",
                                   "SELECT * FROM t"]),
        1.0, "cargar y exportar el CSV (exportar_tabla_csv_hoja, fsync) frente a sqlite3 .import + .once -csv, proceso entero",
    ),
    *[caso_ordenar(n) for n in ("100k", "1M", "4M")],
    Caso(
        "cruce_tabla_1M_1000_grupos", "operacion", [CASO, "cruce_tabla", GRUPOS],
        functools.partial(sqlite, "CREATE TABLE g(grupo TEXT, importe REAL);\n"
                          f".import --csv --skip 1 {GRUPOS} g\n.timer on\nCREATE TABLE s AS SELECT grupo, count(importe),"
                          " total(importe) FROM g GROUP BY grupo;\n.timer off\nSELECT count(*) FROM s;\n"),
        1.0, "calcular_cruce (Suma) frente a CREATE TABLE AS SELECT ... GROUP BY", control=0,
    ),
    Caso(
        "lectura_xlsx_100k", "proceso", [CASO, "leer_xlsx", LIBRO],
        functools.partial(python, "import openpyxl, sys\n"
                          "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
                          "n = sum(1 for _ in wb.active.iter_rows(values_only=True))\n"
                          "print('control=%d' % (n - 1))\n", LIBRO),
        0.2, "cargar_tabla_hoja_excel frente a openpyxl read_only, proceso entero", control=0,
        memoria=Memoria("memoria_lectura_xlsx_100k", lambda c: (c.pico - c.valores["residente_inicio"],
                                                                c.valores["bytes_tabla"]),
                        "tabla", 1.5, "pico sobre el inicio / residente que la tabla retiene"),
    ),
    Caso(
        "lectura_xlsx_fresco_100k", "proceso", [CASO, "leer_xlsx", LIBRO_FRESCO],
        functools.partial(python, "import openpyxl, sys\n"
                          "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
                          "n = sum(1 for _ in wb.active.iter_rows(values_only=True))\n"
                          "print('control=%d' % (n - 1))\n", LIBRO_FRESCO),
        0.2, "el libro de 10 columnas, números y textos compartidos alternos, frente a openpyxl read_only",
        control=0,
        memoria=Memoria("memoria_lectura_xlsx_fresco_100k", lambda c: (c.pico - c.valores["residente_inicio"],
                                                                       c.valores["bytes_tabla"]),
                        "tabla", 1.5, "pico sobre el inicio / residente que la tabla retiene"),
    ),
    Caso(
        "comparar_tablas_1M", "operacion", [CASO, "comparar", COMPARAR_A, COMPARAR_B],
        functools.partial(sqlite, TABLAS_COMPARAR + ".timer on\nCREATE INDEX b_clave ON b(clave);\n"
                          "SELECT sum(a.clave IS NOT NULL AND b.clave IS NOT NULL) FROM a FULL OUTER JOIN b"
                          " ON a.clave = b.clave;\n"),
        1.0, "comparar_tablas por clave de texto (todas las celdas) frente a CREATE INDEX + FULL OUTER JOIN por la clave",
        control=0,
        memoria=Memoria("memoria_comparar_1M", lambda c: (c.valores["pico_comparacion"], c.valores["bytes_tablas"]),
                        "tablas", 2.5, "pico residente durante la comparación / residente de las dos tablas"),
    ),
    Caso(
        "velto_tex_1MB", "operacion", [DOSSA, "renderizar", VELTO_TEX], None,
        0.05, "leer 1 MB de Velto-TeX de su archivo + renderizar_codigo_latex, sin par: la meta son 50 ms",
    ),
    # Writing documents: against Python's C encoder (json.dumps of the whole text, compact),
    # synced as well where ours ends with fsync; the pure-Python json.dump(indent=2), which
    # writes the same bytes as ours, beside it once per core count.
    Caso(
        "escribir_vtbr_1M", "operacion", [CASO, "escribir_vtbr", PROYECTO, str(SALIDAS / "velto.vtbr")],
        lambda: volcado_json(PROYECTO, str(SALIDAS / "compacto.json"), compacto=True),
        0.2, "serializar + una escritura frente a json.dumps compacto (el codificador C de Python)",
        referencias=(("json.dump(indent=2), codificador en Python, los mismos bytes", "json_dump"),),
        **salidas_documento(SALIDAS / "velto.vtbr", SALIDAS / "python.json", "compacto.json"),
    ),
    Caso(
        "guardar_vtbr_1M", "operacion", [CASO, "guardar_vtbr", PROYECTO, str(SALIDAS / "guardado.vtbr")],
        lambda: volcado_json(PROYECTO, str(SALIDAS / "compacto_sincronizado.json"), compacto=True, sincronizar=True),
        0.2, "guardar (temporal, fsync, renombrar) frente a json.dumps compacto (codificador C) y fsync",
        referencias=(("json.dump(indent=2), codificador en Python, los mismos bytes", "json_dump"),),
        **salidas_documento(SALIDAS / "guardado.vtbr", SALIDAS / "python.json", "compacto_sincronizado.json"),
    ),
    # The SQL workbench: JSON import and flattening, workspace documents and the SQL dump.
    Caso(
        "importar_json_200k", "operacion", [SULKO, "importar_json", ORDENES],
        functools.partial(python, PLANO_PYTHON, ORDENES),
        0.5, "importar_archivo_a_tabla de 200k pedidos anidados frente a json.load + aplanado en Python", control=0,
        memoria=Memoria("memoria_importar_json_200k", lambda c: (c.pico, os.path.getsize(ORDENES)), "json", 4.0,
                        "pico residente del proceso / tamaño del JSON"),
    ),
    Caso(
        "importar_csv_1M", "proceso", [SULKO, "importar_csv", MIXTO],
        functools.partial(sqlite, TABLA_MIXTA + "SELECT count(*) FROM t;\n"),
        1.0, "importar_archivo_a_tabla del CSV mixto de 1M x 10 frente a sqlite3 .import a columnas"
        " INTEGER/REAL/TEXT, proceso entero", control=0,
        memoria=(
            Memoria("memoria_importar_csv_1M", lambda c: (c.pico, os.path.getsize(MIXTO)), "csv", 3.0,
                    "pico residente del proceso / tamaño del CSV"),
            Memoria("memoria_importar_csv_1M_sqlite3", lambda c, p: (c.pico, p.pico), "sqlite3", 1.5,
                    "pico residente del proceso / el de sqlite3 .import a las mismas columnas", par=True),
        ),
    ),
    Caso(
        "volcado_sql_1M", "operacion", [SULKO, "volcar_sql", MIXTO, str(SALIDAS / "velto.sql")],
        functools.partial(python, "import subprocess, sys, time\n"
                          "t = time.perf_counter()\n"
                          "with open(sys.argv[2], 'w') as f:\n"
                          "    subprocess.run(['sqlite3', sys.argv[1], '.dump t'], stdout=f, check=True)\n"
                          "print('segundos=%r' % (time.perf_counter() - t))\n",
                          MIXTO_SQLITE, str(SALIDAS / "sqlite.sql")),
        1.0, "exportar_volcado_sql de 1M filas escrito a disco frente al proceso sqlite3 .dump",
    ),
    Caso(
        "cargar_vslk_1M", "operacion", [SULKO, "cargar_vslk", ESPACIO],
        functools.partial(python, "import json, sys, time\n"
                          "t = time.perf_counter()\n"
                          "with open(sys.argv[1], encoding='utf-8') as f:\n"
                          "    d = json.load(f)\n"
                          "print('segundos=%r' % (time.perf_counter() - t))\n"
                          "print('control=%d' % sum(len(x['filas']) * len(x['encabezados']) for x in d['tablas'].values()))\n",
                          ESPACIO),
        0.25, "ProyectoVslk::cargar_archivo de 1M celdas frente a json.load", control=0,
    ),
    Caso(
        "guardar_vslk_1M", "operacion", [SULKO, "guardar_vslk", ESPACIO, str(SALIDAS / "velto.vslk")],
        lambda: volcado_json(ESPACIO, str(SALIDAS / "compacto_sincronizado.vslk"), compacto=True, sincronizar=True),
        0.2, "ProyectoVslk::guardar_archivo (temporal, fsync, renombrar) frente a json.dumps compacto (codificador C)"
        " y fsync",
        referencias=(("json.dump(indent=2), codificador en Python, los mismos bytes", "json_dump_vslk"),),
        **salidas_documento(SALIDAS / "velto.vslk", SALIDAS / "python.vslk", "compacto_sincronizado.vslk"),
    ),
    caso_consulta(
        "sql_orden_limite_1M",
        "SELECT cliente, importe FROM t WHERE importe > 500 ORDER BY cliente LIMIT 100",
        [f"t={CONSULTA}"], TABLA_CONSULTA, "importe",
        "WHERE + ORDER BY + LIMIT 100 sobre 1M x 8 frente a sqlite3 :memory:",
    ),
    caso_consulta(
        "sql_agrupar_1k_1M",
        "SELECT grupo_1k, COUNT(*), SUM(cantidad), AVG(importe) AS media FROM t GROUP BY grupo_1k",
        [f"t={CONSULTA}"], TABLA_CONSULTA, "media",
        "GROUP BY de 1k grupos (COUNT/SUM/AVG) sobre 1M x 8 frente a sqlite3 :memory:",
    ),
    caso_consulta(
        "sql_agrupar_100k_1M",
        "SELECT grupo_100k, COUNT(*), SUM(cantidad), AVG(importe) AS media FROM t GROUP BY grupo_100k",
        [f"t={CONSULTA}"], TABLA_CONSULTA, "media",
        "GROUP BY de 100k grupos (COUNT/SUM/AVG) sobre 1M x 8 frente a sqlite3 :memory:",
    ),
    caso_consulta(
        "sql_like_1M",
        "SELECT texto, id FROM t WHERE texto LIKE '%abc%'",
        [f"t={CONSULTA}"], TABLA_CONSULTA, "id",
        "LIKE '%abc%' sobre 1M textos de 50 letras frente a sqlite3 :memory:",
    ),
    # As users group: a count and a sum over the whole 10-column file.
    caso_consulta(
        "sql_agrupar_1M_distintos",
        "SELECT cliente, COUNT(*) AS n, SUM(importe) AS s FROM t GROUP BY cliente",
        [f"t={AGRUPAR['corta']}"], tabla_agrupar("corta"), "s",
        "GROUP BY de una clave con 1M valores distintos (COUNT y SUM) sobre 1M x 10 frente a sqlite3 :memory:",
        memoria_sqlite=True,
    ),
    caso_consulta(
        "sql_agrupar_8_1M",
        "SELECT ciudad, COUNT(*) AS n FROM t GROUP BY ciudad",
        [f"t={CONSULTA}"], TABLA_CONSULTA, "n",
        "GROUP BY de una clave de 8 valores sobre 1M x 8 frente a sqlite3 :memory:",
        memoria_sqlite=True,
    ),
    caso_consulta(
        "sql_agrupar_mixto_894k_distintos",
        "SELECT nombre, COUNT(*) AS n FROM t GROUP BY nombre",
        [f"t={MIXTO}"], TABLA_MIXTA, "n",
        "GROUP BY de 894k nombres distintos sobre el CSV mixto de 1M x 10 frente a sqlite3 :memory:",
        memoria_sqlite=True,
    ),
    caso_consulta(
        "sql_agrupar_mixto_8_1M",
        "SELECT ciudad, COUNT(*) AS n FROM t GROUP BY ciudad",
        [f"t={MIXTO}"], TABLA_MIXTA, "n",
        "GROUP BY de una clave de 8 valores sobre el CSV mixto de 1M x 10 frente a sqlite3 :memory:",
        memoria_sqlite=True,
    ),
    # A join on a key of 97 values: 1M x 1M would make 1.03e10 rows, which COUNT counts from
    # the keys without making them; 10k x 10k make 1.03e6, counted beside sqlite3.
    Caso(
        "sql_join_repetida_1M_1M_count", "operacion",
        [SULKO, "consultar", f"SELECT COUNT(*) AS n {UNION_REPETIDA};", f"millon={REPETIDA_A_1M}", f"m2={REPETIDA_B_1M}"],
        None, 1.0, "COUNT(*) de millon JOIN m2 por una clave de 97 valores, 1M x 1M (1.03e10 filas); sin par:"
        " sqlite3 haría las filas una a una; el recuento, frente al de las claves contadas aparte",
        control=0, esperado=lambda: {"control": filas_union_por_claves(REPETIDA_A_1M, REPETIDA_B_1M)},
        memoria=Memoria("memoria_join_repetida_1M_1M_count", lambda c: (c.pico, 300e6), "de meta", 1.0,
                        "pico residente del proceso (con las dos tablas) / 300 MB"),
    ),
    caso_consulta(
        "sql_join_repetida_10k_10k_count",
        f"SELECT COUNT(*) AS n {UNION_REPETIDA}",
        [f"millon={REPETIDA_A_10K}", f"m2={REPETIDA_B_10K}"], TABLAS_REPETIDAS_10K, "n",
        "COUNT(*) de millon JOIN m2 por una clave de 97 valores, 10k x 10k (1.03e6 filas), frente a sqlite3 :memory:",
    ),
    # The same join grouped by its key, with a count, an average and a sum of either side:
    # 1M x 1M from each side's rows by key, the sum checked against the one the keys give
    # apart; 10k x 10k beside sqlite3, which makes the rows one by one.
    Caso(
        "sql_join_repetida_1M_1M_agrupada", "operacion",
        [SULKO, "consultar", f"{AGRUPADA_REPETIDA};", f"millon={REPETIDA_A_1M}", f"m2={REPETIDA_B_1M}"],
        None, 1.0, "GROUP BY de la clave con COUNT(*), AVG y SUM de cada lado sobre millon JOIN m2 por 97 valores,"
        " 1M x 1M (1.03e10 filas); sin par: sqlite3 haría las filas una a una; la suma, frente a la de las claves"
        " contadas aparte",
        control=0, esperado=lambda: {"control": suma_union_por_claves(REPETIDA_A_1M, REPETIDA_B_1M)},
        memoria=Memoria("memoria_join_repetida_1M_1M_agrupada", lambda c: (c.pico, 300e6), "de meta", 1.0,
                        "pico residente del proceso (con las dos tablas) / 300 MB"),
    ),
    caso_consulta(
        "sql_join_repetida_10k_10k_agrupada", AGRUPADA_REPETIDA,
        [f"millon={REPETIDA_A_10K}", f"m2={REPETIDA_B_10K}"], TABLAS_REPETIDAS_10K, "s",
        "GROUP BY de la clave con COUNT(*), AVG y SUM sobre millon JOIN m2, 10k x 10k (1.03e6 filas), frente a sqlite3"
        " :memory:",
    ),
    # GROUP BY of a text key beside DuckDB, timed alone after each side's load and as the
    # whole process; sqlite3 beside them.
    caso_agrupar_duckdb("sql_agrupar_texto_1M_distintos", "cliente", "de texto con 1M valores distintos"),
    caso_agrupar_duckdb("sql_agrupar_texto_8_valores", "ciudad", "de texto con 8 valores"),
    # The same groupings, and a dashboard's figures, on each shape of key: at most 0.8 of DuckDB.
    *(c for forma in FORMAS_CLAVE for c in casos_agrupar(forma)),
    # One such query is under sqlite3's timer resolution: both sides run it 1,000 times, sqlite3
    # as one input line (its timer then covers the line) with the rows sent to /dev/null.
    Caso(
        "sql_cruce_limite_10k_10k_x1000", "operacion", [SULKO, "consultar", " ".join([CRUCE_LIMITE + ";"] * 1000),
                                                         f"b={UNION_B}"],
        functools.partial(sqlite, TABLAS_JOIN + ".output /dev/null\n.timer on\n" + " ".join([CRUCE_LIMITE + ";"] * 1000)
                          + "\n.timer off\n.output stdout\n"
                          f"SELECT printf('%.17g', total(uno)) FROM ({CRUCE_LIMITE});\n"),
        1.0, "producto cartesiano 10k x 10k (ON 1 = 1) con LIMIT 3, 1000 veces, frente a sqlite3 :memory:",
        control=1e-9,
    ),
    Caso(
        "sql_todo_40k_columnas", "operacion", [SULKO, "consultar_archivo", str(ANCHA)], None,
        0.1, "CREATE TABLE de 40k columnas, INSERT de una fila y SELECT *; sin par: sqlite3 admite 2000 columnas",
    ),
    caso_consulta(
        "sql_join_100k_10k",
        "SELECT a.k, b.nombre, a.v FROM a JOIN b ON a.k = b.k",
        [f"a={UNION_A}", f"b={UNION_B}"], TABLAS_JOIN, "v",
        "a JOIN b ON a.k = b.k, 100k x 10k, frente a sqlite3 :memory: (índice automático)",
    ),
    # The dashboard engine: a slicer change beside pandas, the data plan beside sqlite3, the
    # HTML export beside one recompute of the same page.
    Caso(
        "vanta_slicer_1M", "operacion", [VANTA, "slicer", TABLERO],
        functools.partial(python, PAGINA_PANDAS, TABLERO) if HAY_PANDAS else None,
        1.0 if HAY_PANDAS else None,
        "cambio de slicer (categoría, rango, texto) y 8 tarjetas sobre 1M x 10 frente a pandas en memoria"
        + ("" if HAY_PANDAS else " (sin par: falta python3-pandas)")
        + ("; debajo, DuckDB con las mismas 8 consultas, la operación sola tras la carga" if HAY_DUCKDB else ""),
        control=1e-9,
        referencias=(Referencia("DuckDB, las 8 consultas", SLICER_DUCKDB, "operacion", 1.0, ("control",)),)
        if HAY_DUCKDB else (),
    ),
    Caso(
        "vanta_figuras_1M", "operacion", [VANTA, "figuras", TABLERO], FIGURAS_DUCKDB, 1.0 if HAY_DUCKDB else None,
        "las tres figuras de un tablero (importe por región, por mes y por ciudad y canal) sobre 1M x 10 frente a"
        " DuckDB (threads = los núcleos), la operación sola tras la carga; debajo, DuckDB proceso entero"
        + ("" if HAY_DUCKDB else " (sin DuckDB: véase scripts/bench.sh)"),
        control=1e-9, claves=("control", "filas"),
        referencias=(Referencia("DuckDB, proceso entero", FIGURAS_DUCKDB, "proceso", 1.0),),
    ),
    Caso(
        "vanta_plan_datos_1M", "operacion", [VANTA, "plan", TABLERO], functools.partial(sqlite, PLAN_SQLITE),
        0.5, "plan de datos (dos columnas calculadas, una exclusión) frente a CREATE TABLE AS SELECT", control=1e-9,
    ),
    Caso(
        "vanta_exportar_html_1M", "operacion", [VANTA, "exportar", TABLERO, str(SALIDAS / "tablero.html")],
        functools.partial(correr, [VANTA, "pagina", TABLERO]),
        1.2, "exportar la página con sus slicers a HTML frente a recalcular la página una vez (sin caché);"
        " el par es código nuestro", par_propio=True,
    ),
    # The form model: the audit and the CSV import beside sqlite3 finding the same repeated
    # rows, the form document beside the sheet project of the same records.
    Caso(
        "planca_auditar_100k", "operacion", [PLANCA, "auditar", FORMULARIO],
        functools.partial(sqlite, f".import --csv {RESPUESTAS} t\n.timer on\n" + REPETIDOS_SQLITE
                          + ".timer off\nSELECT count(*) FROM r;\n"),
        1.0, "auditar_registros de 100k x 10 (folio y clave sin duplicados) frente a sqlite3 GROUP BY lower() HAVING"
        " count(*) > 1, sin la importación", control=0,
    ),
    Caso(
        "planca_importar_100k", "proceso", [PLANCA, "importar", FORMULARIO_VACIO, RESPUESTAS],
        functools.partial(sqlite, f".import --csv {RESPUESTAS} t\n" + REPETIDOS_SQLITE + "SELECT count(*) FROM r;\n"),
        1.0, "importar_respuestas_csv de 100k filas frente a sqlite3 .import y la búsqueda de repetidos, proceso entero",
    ),
    Caso(
        "planca_cargar_vplc_100k", "proceso", [PLANCA, "cargar_vplc", FORMULARIO],
        functools.partial(correr, [PLANCA, "cargar_vtbr", FORMULARIO_VTBR]),
        1.0, "ProyectoVplc::desde_json de 1M celdas frente a ProyectoVtbr::cargar de la misma tabla, proceso entero;"
        " el par es código nuestro", par_propio=True,
    ),
    Caso(
        "planca_guardar_vplc_100k", "operacion", [PLANCA, "guardar_vplc", FORMULARIO, str(SALIDAS / "formulario.vplc")],
        functools.partial(correr, [PLANCA, "guardar_vtbr", FORMULARIO_VTBR, str(SALIDAS / "formulario.vtbr")]),
        1.0, "ProyectoVplc::guardar_archivo de 1M celdas frente a ProyectoVtbr::guardar de la misma tabla;"
        " el par es código nuestro", par_propio=True,
    ),
    # The dashboard document: reading and saving 1,000 cards beside Python's json, whole
    # processes; the automatic dashboards over a table of 1M x 50 built in memory.
    Caso(
        "vanta_abrir_vdsh_1000", "proceso", [VDSH, "abrir", TABLERO_VDSH], vdsh_python,
        0.25, "DashboardVanta::abrir_archivo de 1000 tarjetas frente a json.load, proceso entero", control=0,
    ),
    Caso(
        "vanta_escribir_vdsh_1000", "proceso", [VDSH, "escribir", TABLERO_VDSH, str(SALIDAS / "velto.vdsh")],
        functools.partial(vdsh_python, str(SALIDAS / "python.vdsh")),
        0.1, "abrir y escribir su texto a un archivo por piezas (escribir_json) frente a json.load +"
        " json.dumps (codificador en C, sin sangría) escrito a un archivo, proceso entero; cada lado escribe un"
        " archivo nuevo, comparados por valor",
        **salidas_por_valor(resumen_json, velto=SALIDAS / "velto.vdsh", python=SALIDAS / "python.vdsh"),
    ),
    Caso(
        "vanta_guardar_vdsh_1000", "proceso", [VDSH, "guardar", TABLERO_VDSH, str(SALIDAS / "guardado.vdsh")],
        functools.partial(vdsh_python, str(SALIDAS / "python_sincronizado.vdsh"), sincronizar=True),
        None, "abrir y guardar_archivo (temporal, fsync, renombrar) frente a lo mismo en Python (json.dumps,"
        " codificador en C) más fsync, proceso entero; sin meta: el fsync del disco compartido domina; comparados"
        " por valor",
        **salidas_por_valor(resumen_json, velto=SALIDAS / "guardado.vdsh", python=SALIDAS / "python_sincronizado.vdsh"),
    ),
    *([Caso(
        "vanta_abrir_csv_1M", "proceso", [VANTA_UI, "abrir", TABLERO],
        functools.partial(sqlite, PAGINA_EJECUTIVA_SQLITE),
        0.5, "abrir el CSV de 1M x 10 como lo abre velto_vanta hasta calcular la página ejecutiva frente a sqlite3"
        " .import y las ocho agregaciones de la página, proceso entero",
        memoria=Memoria("memoria_abrir_csv_1M", PICO_OPERACION, "tabla", 1.5,
                        "pico del proceso sobre el inicio / residente de las tablas instaladas"),
    )] if os.path.exists(VANTA_UI) else []),
    Caso(
        "vanta_auto_ejecutivo_1M_50", "operacion", [VANTA, "ejecutivo"], None,
        0.005, "generar_auto_dashboard_ejecutivo sobre 1M x 50 en memoria, sin par: la meta son 5 ms",
    ),
    Caso(
        "vanta_auto_personalizado_1M_50", "operacion", [VANTA, "personalizado"], None,
        0.005, "generar_auto_dashboard_personalizado (Ventas y Rutas, con márgenes) sobre 1M x 50 en memoria,"
        " sin par: la meta son 5 ms",
    ),
    # The automation model: run order and levels beside tsort, the script both ways, the
    # flow document beside Python's json.
    Caso(
        "orden_flujo_100k", "proceso", [RIVEL, "orden", GRAFO],
        functools.partial(correr, ["tsort", GRAFO]),
        1.0, "leer 200k enlaces + orden_topologico + calcular_niveles frente a tsort, proceso entero",
    ),
    Caso(
        "compilar_script_100k", "operacion", [RIVEL, "compilar", SCRIPT_RIVEL], None,
        0.2, "compilar_script de 100k líneas, sin par: la meta son 200 ms",
    ),
    Caso(
        "generar_script_100k", "operacion", [RIVEL, "generar", SCRIPT_RIVEL], None,
        0.2, "generar_script_flujo de 90k pasos, sin par: la meta son 200 ms",
    ),
    Caso(
        "cargar_vrvl_20k", "proceso", [VRVL, "cargar", FLUJO],
        functools.partial(python, "import json, sys\njson.load(open(sys.argv[1], encoding='utf-8'))\n", FLUJO),
        0.25, "FlujoVrvl::cargar_archivo frente a json.load, proceso entero",
    ),
    Caso(
        "guardar_vrvl_20k", "operacion", [RIVEL, "guardar", FLUJO, str(SALIDAS / "velto.vrvl")],
        functools.partial(volcado_json, FLUJO, str(SALIDAS / "python.vrvl"), compacto=True, sincronizar=True),
        0.1, "guardar_archivo (temporal, fsync, renombrar) frente a json.dumps (codificador en C, sin sangría) +"
        " fsync, en pares alternados; cada lado escribe un archivo nuevo, comparados por valor",
        **salidas_por_valor(resumen_json, velto=SALIDAS / "velto.vrvl", python=SALIDAS / "python.vrvl"),
    ),
    # The automation window over 100,000 steps whose cards all stand at one point, and over the
    # same steps laid out apart: the document opened and drawn, then frames with the pointer
    # moving over the canvas.
    *([caso for forma, ruta, texto in (("apilado", FLUJO_APILADO, "en un mismo punto"),
                                       ("separado", FLUJO_SEPARADO, "separados, ocho por fila"))
       for caso in (
           Caso(f"rivel_abrir_{forma}_100k", "operacion", [RIVEL_UI, "abrir", ruta], None, 3.0,
                f"abrir_documento de un flujo de 100.000 pasos {texto} y su primer cuadro en el diagrama"
                " (1920 x 1080), sin par: la meta son 3 s",
                memoria=Memoria(f"memoria_rivel_abrir_{forma}_100k", lambda c: (c.pico, 400_000_000), "400 MB", 1.0,
                                "pico residente del proceso / 400 MB")),
           Caso(f"rivel_cuadro_{forma}_100k", "operacion", [RIVEL_UI, "cuadro", ruta], None, 0.004,
                f"el cuadro más lento (segundos de reloj) de 120 con el puntero moviéndose sobre el diagrama de"
                f" 100.000 pasos {texto}, sin par: la meta es 4 ms (y el conductor falla si un cuadro en reposo pide"
                " repintar o cambia lo dibujado, o si una lista de dibujo pasa de 65.535 vértices)"),
       )] if os.path.exists(RIVEL_UI) else []),
    # The automation engine: the demo flows over 1M rows beside one sqlite3 statement each, a
    # batch beside a shell loop of sqlite3, a scheduled task beside LibreOffice's conversion.
    Caso(
        "flujo_demo_basico_1M", "operacion", [RIVEL, "demo_basico", PEDIDOS], functools.partial(sqlite, DEMO_BASICO),
        1.0, "los siete pasos del demo básico (ejecutar_flujo) frente a una sentencia de sqlite3", control=1e-9,
        memoria=Memoria("memoria_flujo_demo_basico_1M", PICO_OPERACION, "tabla", 3.0,
                        "pico durante la ejecución / residente de la tabla de entrada"),
    ),
    Caso(
        "flujo_demo_ramas_1M", "operacion", [RIVEL, "demo_ramas", RAMAS], functools.partial(sqlite, DEMO_RAMAS),
        1.0, "demo avanzado (condición, dos ramas, unión, ciclo por 1000 sucursales) frente a UNION ALL + SUM OVER",
        control=1e-9,
    ),
    Caso(
        "lote_200_archivos", "proceso", [RIVEL, "lote", str(LOTE), str(SALIDAS / "lote_velto")],
        functools.partial(correr, ["sh", "-c", LOTE_SQLITE, "lote", str(LOTE), str(SALIDAS)]),
        0.5, "ejecutar_lote_carpeta de 200 CSV de 1000 filas, tres pasos, frente a un sqlite3 por archivo, proceso entero",
    ),
    # The control centre's network: each request to the LAN server beside curl, and its
    # catalogue of 20,000 packages beside Python's json. The catalogue's request has no target:
    # curl -s only copies the reply while ours also reads its 20,000 packages, and the request
    # is bounded by the network; its reading is judged alone, in red_leer_catalogo_20k.
    *[Caso(
        f"red_{caso}", "proceso", [RED, caso, SERVIDOR_RED], functools.partial(curl_red, ruta),
        None, f"{funcion} contra el servidor en 127.0.0.1 frente a curl -s, proceso entero; sin meta: lo mide el"
        " arranque de un proceso que enlaza el runtime de C++ y libcurl, no la petición",
    ) for caso, ruta, funcion in (("salud", "/api/salud", "probar_conexion_servidor"),
                                  ("catalogo", "/api/catalogo", "consultar_catalogo_servidor"),
                                  ("telemetria", "/api/telemetria", "consultar_telemetria_red"))],
    Caso(
        "red_leer_catalogo_20k", "proceso", [CATALOGO_LAN, "leer", CATALOGO_RED],
        functools.partial(python, "import json, sys\njson.load(open(sys.argv[1], encoding='utf-8'))\n", CATALOGO_RED),
        1.0, "leer_estado_servidor_lan de 20.000 paquetes (8 MB) frente a json.load, proceso entero",
    ),
    # The control centre's package copy beside cp -r: both sides remove the destination first.
    *[Caso(
        f"copiar_{nombre}", "proceso", [RED, "copiar", origen, str(SALIDAS / f"copia_{nombre}_velto")],
        functools.partial(correr, ["sh", "-c", 'rm -rf "$2" && cp -r "$1" "$2"', "cp", origen,
                                   str(SALIDAS / f"copia_{nombre}_cp")]),
        1.0, f"copiar_directorio_recursivo de {texto} frente a cp -r, proceso entero",
    ) for nombre, origen, texto in (("arbol_10k", ARBOL_10K, "10.000 archivos pequeños en 100 carpetas"),
                                    ("archivo_1gb", GRANDE_1GB, "un archivo de 1 GiB"))],
    # The control centre's documentation library with a 1 GiB example (its lines checked as
    # UTF-8, as iconv does) and its gallery of 10,000 files (a listing, as find | sort does).
    Caso(
        "biblioteca_ejemplo_1gb", "proceso", [MARVO, "biblioteca", str(BIBLIOTECA_MARVO)],
        functools.partial(correr, ["sh", "-c", 'iconv -f UTF-8 -t UTF-8 "$1" > /dev/null', "iconv",
                                   str(BIBLIOTECA_MARVO / "ejemplos" / "grande.csv")]),
        1.0, "cargar_biblioteca_documentos con un ejemplo de 1 GiB frente a iconv -f UTF-8 -t UTF-8, proceso entero",
        memoria=Memoria("memoria_biblioteca_ejemplo_1gb", lambda c: (c.pico, 64 * 1024 * 1024), "límite", 1.0,
                        "pico residente del proceso / 64 MiB"),
    ),
    # The server tab over 200,000 packages: a frame with the pointer moving, and the memory a
    # 3-package catalogue in its place leaves.
    *([Caso(
        "marvo_servidor_200k", "operacion", [MARVO, "servidor", CATALOGO_200K], None,
        0.004, "el cuadro más lento (segundos de reloj) de 120 con el puntero moviéndose"
        " sobre la pestaña del servidor LAN con un catálogo de 200.000 paquetes, sin par: la meta es 4 ms (y"
        " reposo_dibuja=0)",
        memoria=Memoria("memoria_servidor_reemplazado", lambda c: (c.valores["residente_reemplazo"],
                                                                    c.valores["residente_catalogo"]),
                        "con 200.000", 0.1, "residente tras reemplazarlo por un catálogo de 3 paquetes / residente con"
                        " el de 200.000, ambos sobre la ventana sin catálogo"),
    )] if VENTANA_MARVO else []),
    Caso(
        "galeria_10k", "proceso", [MARVO, "galeria", str(GALERIA_MARVO)],
        functools.partial(correr, ["sh", "-c", 'find "$1" -maxdepth 1 -type f | sort', "find", str(GALERIA_MARVO)]),
        1.0, "cargar_carpeta_plantillas de 10.000 archivos y un catálogo de 1.000 entradas frente a find | sort, "
        "proceso entero",
    ),
    Caso(
        "tarea_xlsx_100k", "proceso", [RIVEL, "tarea", TABLA_TAREA, str(SALIDAS / "tarea_velto")],
        functools.partial(correr, ["libreoffice", f"-env:UserInstallation=file://{SALIDAS}/perfil_lo", "--headless",
                                   "--convert-to", "xlsx", "--outdir", str(SALIDAS / "tarea_lo"), TABLA_TAREA]),
        0.25, "tarea programada CSV 100k x 10 -> xlsx frente a libreoffice --convert-to xlsx, proceso entero",
    ),
    # The connector: the universal converter over outside files, cold, whole process on both sides.
    Caso(
        "json_conector_200k", "proceso", [FERZO, "convertir", PEDIDOS_JSON],
        functools.partial(python, JSON_CONECTOR_PYTHON, PEDIDOS_JSON),
        0.5, "convertir_archivo_a_tabla de 200k pedidos anidados (50 MB) frente a json.load + aplanado a filas,"
        " proceso entero", control=0,
        memoria=Memoria("memoria_json_conector_200k", lambda c: (c.pico, os.path.getsize(PEDIDOS_JSON)), "json", 4.0,
                        "pico residente del proceso / tamaño del JSON"),
    ),
    Caso(
        "xml_conector_200k", "proceso", [FERZO, "convertir", PEDIDOS_XML],
        functools.partial(python, XML_CONECTOR_PYTHON, PEDIDOS_XML),
        0.6, "convertir_archivo_a_tabla de 200k registros XML (50 MB) frente a ElementTree + el mismo aplanado,"
        " proceso entero", control=0,
        memoria=Memoria("memoria_xml_conector_200k", lambda c: (c.pico, os.path.getsize(PEDIDOS_XML)), "xml", 4.0,
                        "pico residente del proceso / tamaño del XML"),
    ),
    Caso(
        "xml_a_csv_200k", "proceso", [FERZO, "a_csv", PEDIDOS_XML, str(SALIDAS / "xml_velto.csv")],
        functools.partial(python, XML_A_CSV_PYTHON, PEDIDOS_XML, str(SALIDAS / "xml_python.csv"), "pedido"),
        0.6, "convertir_archivo_a_tabla de 200k registros XML (50 MB) y exportar_tabla_csv frente a iterparse en"
        " flujo + el mismo aplanado + csv.writer (cada registro escrito y limpiado), proceso entero; las dos"
        " salidas, comparadas por valor", control=0,
        memoria=Memoria("memoria_xml_a_csv_200k", lambda c: (c.pico, os.path.getsize(PEDIDOS_XML)), "xml", 4.0,
                        "pico residente del proceso / tamaño del XML"),
        **salidas_por_valor(resumen_csv, velto=SALIDAS / "xml_velto.csv", python=SALIDAS / "xml_python.csv"),
    ),
    Caso(
        "zip_conector_1000x1000", "proceso", [FERZO, "convertir", ZIP_CSV],
        functools.partial(python, ZIP_CONECTOR_PYTHON, ZIP_CSV),
        1.0, "leer_zip_a_tabla de 1000 CSV de 1000 filas frente a zipfile + csv concatenando, proceso entero",
        control=0,
    ),
    # The connector window's export and hand-off, through its own actions and jobs (built only with
    # VELTO_GUI=ON; left out without it).
    *([Caso(
        "ferzo_exportar_xlsx_100k", "proceso",
        [FERZO_UI, "exportar_xlsx", EXPORTAR_FERZO, str(SALIDAS / "ferzo_velto.xlsx")],
        functools.partial(python, XLSX_WRITE_ONLY_PYTHON, EXPORTAR_FERZO, str(SALIDAS / "ferzo_python.xlsx")),
        1.0, "abrir un CSV de 100k x 10 y exportarlo a Excel como velto_ferzo frente a csv + openpyxl write_only,"
        " proceso entero",
    ), Caso(
        "ferzo_iniciar_exportacion_1M", "operacion", [FERZO_UI, "iniciar_exportacion", str(SALIDAS / "ferzo_1M.csv")],
        None, 0.005, "iniciar la exportación de una tabla de 1M x 10 en el hilo de la ventana, sin par: la meta son 5 ms",
    ), Caso(
        "ferzo_iniciar_envio_1M", "operacion", [FERZO_UI, "iniciar_envio"], None,
        0.005, "iniciar el envío de una tabla de 1M x 10 a otro programa en el hilo de la ventana, sin par: la meta"
        " son 5 ms",
    )] if os.path.exists(FERZO_UI) else []),
    # The slicer panel's first category list beside sqlite3's GROUP BY over the same column,
    # and a frame of the window with ten slicers and nothing changed (the lists from the cache).
    *([Caso(
        "vanta_slicers_lista_1M_10k", "operacion", [VANTA_UI, "categorias", CATEGORIAS],
        functools.partial(sqlite, CATEGORIAS_SQLITE),
        1.0, "primera lista de un slicer de categorías (80 valores más frecuentes) de 1M filas con 10.000 valores"
        " frente a sqlite3 :memory: GROUP BY ... ORDER BY 2 DESC, c LIMIT 80, sin la importación", control=0,
    ), Caso(
        "vanta_slicers_cuadro_10", "operacion", [VANTA_UI, "cuadro", CATEGORIAS], None,
        0.001, "segundos de procesador de un cuadro de la ventana con diez slicers y nada cambiado, sin par:"
        " la meta es 1 ms",
    ), Caso(
        "vanta_agregar_widget_1M", "operacion", [VANTA_UI, "agregar", TABLERO], None,
        0.001, "agregar_widget de unas barras sobre 1M filas, antes del recálculo de la página, sin par:"
        " la meta es 1 ms", control=1,
    ), Caso(
        "vanta_arrastre_60", "operacion", [VANTA_UI, "arrastre", TABLERO], None,
        0.003, "el cuadro más lento (segundos de reloj) de 123 arrastrando una"
        " tarjeta en un lienzo libre de 60, sin par: la meta es 3 ms",
    ), Caso(
        "vanta_titulo_inspector_12", "operacion", [VANTA_UI, "titulo", TABLERO], None,
        0.008, "el cuadro más lento (segundos de reloj) de 60 tecleando en el título"
        " del inspector con 12 tarjetas sobre 1M filas, sin par: la meta es 8 ms", control=60,
    ), *(Caso(
        f"vanta_tarjetas_50k_{modo}", "operacion", [VANTA_UI, "tarjetas", modo], None,
        0.004, f"el cuadro más lento (segundos de reloj) de 120 con el puntero moviéndose"
        f" sobre una página de 50.000 tarjetas KPI en {texto}, sin par: la meta es 4 ms (y reposo_dibuja=0: un"
        " cuadro en reposo no pide repintar ni cambia lo dibujado)",
    ) for modo, texto in (("cuadricula", "cuadrícula"), ("libre", "lienzo libre"))), Caso(
        "vanta_titulo_100mb", "operacion", [VANTA_UI, "titulo_grande", "100"], None,
        0.004, "el cuadro más lento (segundos de reloj) de 20 con el puntero sobre la"
        " cabecera de una tarjeta cuyo título ocupa 100 MB, leída de su .vdsh, sin par: la meta es 4 ms",
        memoria=Memoria("memoria_titulo_100mb", lambda c: (c.valores["pico_operacion"], c.valores["bytes_documento"]),
                        "documento", 1 + 64 / 100, "pico sobre el arranque al leer, instalar, calcular y dibujar la"
                        " tarjeta frente al tamaño del documento: la meta es el documento más 64 MB"),
    )] if os.path.exists(VANTA_UI) else []),
    *([Caso(
        "planca_etiquetas_100mb", "operacion", [PLANCA_UI, "abrir", ETIQUETAS_VPLC, "20"], None,
        0.004, "el cuadro más largo de 60 (captura, diseñador con el campo largo elegido, captura con un error"
        " largo) de un formulario cuyas etiqueta, ayuda, nombre y primera opción miden 100 MB cada una, abierto"
        " como lo abre la ventana, sin par: la meta es 4 ms",
        memoria=Memoria("memoria_planca_etiquetas_100mb",
                        lambda c: (max(c.valores["pico_carga"], c.valores["pico_cuadros"]) - c.valores["residente_inicio"],
                                   c.valores["documento"]),
                        "documento", 1 + 64 / 400, "pico sobre el arranque al abrir y dibujar el formulario frente al"
                        " tamaño del documento (400 MB): la meta es el documento más 64 MB"),
    )] if os.path.exists(PLANCA_UI) else []),
    # The 300-page table as pdfTeX writes it (left out without pdflatex), and as our driver writes it.
    *([caso_pdf("pdf_conector_300p", PDF_300P, "extraer_tabla_pdf de una tabla de 300 páginas escrita por pdflatex",
                inflado=PDF_300P_INFLADO)] if HAY_PDFLATEX else []),
    caso_pdf("pdf_conector_300p_escrito", PDF_300P_ESCRITO,
             "extraer_tabla_pdf de la misma tabla de 300 páginas escrita por nuestro conductor",
             inflado=PDF_300P_ESCRITO_INFLADO),
    # The layout's growth: a plain one-column document at four times the pages.
    caso_pdf_crecimiento(),
    # Documents real producers wrote, as they stand on this machine.
    *[caso_pdf(f"pdf_real_{nombre}", ruta, f"extraer_tabla_pdf de {ruta.name} ({texto})")
      for nombre, ruta, texto in PDFS_REALES if ruta.exists()],
    # The connector's engines over small files that ask for gigabytes: each ends in its message
    # or a result, within what the result holds plus 256 MiB (the figures depend on the memory
    # the machine has: past it, the engines refuse before building).
    *[caso_hostil(*c) for c in (
        ("zip_200x50mb", "convertir", "zip_200x50mb.zip", 2.0,
         "convertir_archivo_a_tabla de un ZIP de 10 MB con 200 CSV de 50 MB"),
        ("zip_csv_1gib", "convertir", "zip_csv_1gib.zip", 30.0,
         "convertir_archivo_a_tabla de un ZIP de 1 MB con un CSV de 1 GiB"),
        ("zip_jsonl_1gib", "convertir", "zip_jsonl_1gib.zip", 40.0,
         "convertir_archivo_a_tabla de un ZIP de 1,5 MB con 134 millones de líneas JSON"),
        ("pdf_xtj_256mib", "pdf", "pdf_xtj_256mib.pdf", 10.0,
         "extraer_tabla_pdf de un PDF de 391 KB cuyo flujo infla a 256 MiB de (x)Tj"),
        ("pdf_xtj_256mib_3", "pdf", "pdf_xtj_256mib_3.pdf", 30.0, "extraer_tabla_pdf del mismo flujo tres veces (1,1 MB)"),
        ("pdf_tj_38m", "pdf", "pdf_tj_38m.pdf", 3.0, "extraer_tabla_pdf de un arreglo TJ de 38 millones de cadenas"),
        ("xml_100k_atributos", "convertir", "xml_100k_atributos.xml", 1.0,
         "convertir_archivo_a_tabla de un elemento XML de 100.000 atributos (1,1 MB)"),
        ("xml_200k_atributos", "convertir", "xml_200k_atributos.xml", 1.0,
         "convertir_archivo_a_tabla de un elemento XML de 200.000 atributos (2,3 MB)"),
        ("enlaces_20", "listar", "enlaces_20", 1.0,
         "listar_archivos_carpeta con subcarpetas de una carpeta con dos enlaces a la siguiente, 20 niveles"),
    )],
    Caso(
        "ocr_carpeta_20", "proceso", [FERZO, "ocr", str(IMAGENES_OCR)],
        functools.partial(correr, ["sh", "-c", 'for f in "$1"/*.png; do tesseract "$f" stdout -l spa --psm 6 -c preserve_interword_spaces=1; done',
                                   "ocr", str(IMAGENES_OCR)]),
        1.0, "ejecutar_ocr_carpeta de 20 imágenes frente a un bucle de tesseract IMG stdout -l spa --psm 6 -c preserve_interword_spaces=1,"
        " proceso entero",
    ),
    Caso(
        "consolidar_carpeta_1000x1000", "proceso", [FERZO, "consolidar", CSV_1000],
        functools.partial(python, CONSOLIDAR_PYTHON, CSV_1000),
        1.0, "listar_archivos_carpeta + consolidar_carpeta de 1000 CSV de 1000 filas frente a csv de Python"
        " concatenando, proceso entero", control=0,
    ),
    # The installer beside cp -r (and rm -r), the target's peer, and beside the same copy
    # flushed to disk (sync -f), the peer that does the installer's durable work. Before every
    # run of either side the outputs are removed and the file system flushed, untimed (see
    # limpiar_colvo).
    Caso(
        "colvo_instalar", "proceso", [COLVO, "instalar", PAQUETE_COLVO, str(SALIDAS / "colvo_velto")],
        functools.partial(correr, ["sh", "-c", 'cp -r "$1" "$2"', "cp", PAQUETE_COLVO, str(SALIDAS / "colvo_cp")]),
        1.0, "instalar un paquete de 80 MB y 2.000 manuales (manifiesto, entradas, iconos y tipos) frente a cp -r,"
        " proceso entero; debajo, frente a cp -r y sync -f (el mismo trabajo duradero)",
        referencias=(("mismo trabajo: cp -r, sync -f",
                      functools.partial(correr, ["sh", "-c", 'cp -r "$1" "$2" && sync -f "$2"', "cp", PAQUETE_COLVO,
                                                 str(SALIDAS / "colvo_cp_sync")])),),
        preparar=lambda: limpiar_colvo(),
    ),
    Caso(
        "colvo_instalar_y_desinstalar", "proceso", [COLVO, "ciclo", PAQUETE_COLVO, str(SALIDAS / "colvo_ciclo_velto")],
        functools.partial(correr, ["sh", "-c", 'cp -r "$1" "$2" && rm -r "$2"', "cp", PAQUETE_COLVO,
                                   str(SALIDAS / "colvo_ciclo_cp")]),
        1.0, "instalar y desinstalar ese paquete frente a cp -r y rm -r, proceso entero; debajo, frente a cp -r,"
        " sync -f y rm -r (el mismo trabajo duradero)",
        referencias=(("mismo trabajo: cp -r, sync -f, rm -r",
                      functools.partial(correr, ["sh", "-c", 'cp -r "$1" "$2" && sync -f "$2" && rm -r "$2"', "cp",
                                                 PAQUETE_COLVO, str(SALIDAS / "colvo_ciclo_cp_sync")])),),
        preparar=lambda: limpiar_colvo(),
    ),
]


def elegidos():
    """The cases whose name holds one of the filter's comma-separated pieces (all without one)."""
    piezas = [f for f in FILTRO.split(",") if f]
    return [c for c in CASOS if not piezas or any(f in c.nombre for f in piezas)]


def leer_una_vez(rutas):
    """Reads every file once, so both sides find it in the page cache alike (a filtered run
    may lack the inputs of the cases it leaves out)."""
    for ruta in rutas:
        if not os.path.exists(ruta):
            continue
        with open(ruta, "rb") as f:
            while f.read(1 << 24):
                pass


def preparar_rivel():
    """Writes the automation model's inputs and reads them once."""
    if not any(c.velto[0] in (RIVEL, VRVL) for c in elegidos()):
        return
    correr([RIVEL, "datos", str(DATOS)])
    leer_una_vez((GRAFO, SCRIPT_RIVEL, FLUJO, PEDIDOS, RAMAS, TABLA_TAREA, *sorted(LOTE.glob("*.csv"))))


def preparar_rivel_ui():
    """Writes the automation window's flows of 100,000 steps and reads them once."""
    if not any(c.velto[0] == RIVEL_UI for c in elegidos()):
        return
    correr([RIVEL_UI, "datos", str(DATOS)])
    leer_una_vez((FLUJO_APILADO, FLUJO_SEPARADO))


def preparar_sulko():
    """Writes the SQL workbench's inputs (kept between runs like the others), the mixed CSV
    as a typed sqlite3 database for the dump's peer, and reads them once."""
    if not any(c.velto[0] == SULKO for c in elegidos()):
        return
    correr([SULKO, "datos", str(DATOS)])
    columnas = range(40000)
    ANCHA.write_text("CREATE TABLE w (" + ", ".join(f"c{i}" for i in columnas) + ");\n"
                     "INSERT INTO w VALUES (" + ", ".join(str(i) for i in columnas) + ");\nSELECT * FROM w;\n")
    if not os.path.exists(MIXTO_SQLITE):
        guion = SALIDAS / "mixto.sql"
        guion.write_text(TABLA_MIXTA)
        correr(["sqlite3", "-batch", MIXTO_SQLITE], str(guion))
    leer_una_vez((ORDENES, ESPACIO, MIXTO_SQLITE, CONSULTA, UNION_A, UNION_B, REPETIDA_A_1M, REPETIDA_B_1M,
                  REPETIDA_A_10K, REPETIDA_B_10K))


def preparar_red():
    """Writes the server's replies, starts python3 -m http.server over them on a free loopback
    port, and puts its address into the network cases."""
    if not any(c.velto[0] in (RED, CATALOGO_LAN) for c in elegidos()):
        return
    correr([RED, "datos", str(DATOS)])
    leer_una_vez((CATALOGO_RED,))
    if any(c.nombre.startswith("copiar_") for c in elegidos()):
        correr([RED, "copia_datos", str(DATOS)])
        leer_una_vez((str(pathlib.Path(GRANDE_1GB) / "datos_1gb.bin"),
                      *(str(p) for p in sorted(pathlib.Path(ARBOL_10K).rglob("*.md")))))
    # The loopback never goes through a proxy, on either side.
    os.environ["no_proxy"] = os.environ["NO_PROXY"] = "127.0.0.1,localhost"
    servidor = subprocess.Popen([PYTHON, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                                 "--directory", str(DATOS)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    linea = servidor.stdout.readline()  # "Serving HTTP on 127.0.0.1 port N (http://...) ..."
    puerto = linea.split(" port ")[1].split()[0]
    SERVIDOR_RED["proceso"] = servidor
    SERVIDOR_RED["url"] = f"http://127.0.0.1:{puerto}/red"
    for caso in CASOS:
        if caso.velto[0] == RED and caso.velto[2] is SERVIDOR_RED:
            caso.velto[2] = SERVIDOR_RED["url"]


def preparar_marvo():
    """Writes the control centre's inputs and reads them once."""
    if not any(c.velto[0] == MARVO for c in elegidos()):
        return
    correr([MARVO, "datos", str(DATOS)])
    leer_una_vez((str(BIBLIOTECA_MARVO / "ejemplos" / "grande.csv"), str(GALERIA_MARVO / "catalogo.json"),
                  *((CATALOGO_200K,) if VENTANA_MARVO else ())))


def preparar_vanta_ui():
    """Writes the dashboard window's inputs and reads them once."""
    if not any(c.velto[0] == VANTA_UI and c.velto[1] != "abrir" for c in elegidos()):
        return
    correr([VANTA_UI, "datos", str(DATOS)])
    leer_una_vez((CATEGORIAS,))


def limpiar_salidas(*nombres):
    """Before each run of a case whose sides write a file, untimed: the files of both sides go
    and the file system is flushed, so every run writes a new file, as the first pair does.
    Otherwise each later run would first truncate the file the pair before left, which frees
    its blocks and, when the new file closes, starts writing it out: the file system's work
    on the old file, the same on either side, and in the cold pair on neither."""
    for nombre in nombres:
        (SALIDAS / nombre).unlink(missing_ok=True)
    subprocess.run(["sync", "-f", str(SALIDAS)], check=True)


def limpiar_colvo():
    """Before each run of the installer's cases, untimed: the outputs of every side go, and the
    file system is flushed, so no run finds another's tree to remove or another's unwritten
    bytes to flush (a flush writes everything pending on the file system, whoever wrote it)."""
    for nombre in ("colvo_velto", "colvo_cp", "colvo_cp_sync", "colvo_ciclo_velto", "colvo_ciclo_cp",
                   "colvo_ciclo_cp_sync"):
        for ruta in (SALIDAS / nombre, SALIDAS / (nombre + ".usuario")):
            shutil.rmtree(ruta, ignore_errors=True)
    subprocess.run(["sync", "-f", str(SALIDAS)], check=True)


def preparar_colvo():
    """Writes the installer's package and reads it once."""
    if not any(c.velto[0] == COLVO for c in elegidos()):
        return
    correr([COLVO, "datos", str(DATOS)])
    leer_una_vez(tuple(str(p) for p in sorted(pathlib.Path(PAQUETE_COLVO).rglob("*")) if p.is_file()))


def preparar_vanta():
    """Writes the dashboard engine's inputs and reads them once."""
    conductores = sorted({VANTA if c.velto[0] == VANTA_UI else c.velto[0] for c in elegidos()} & {VANTA, VDSH})
    for conductor in conductores:
        correr([conductor, "datos", str(DATOS)])
    if conductores:
        leer_una_vez((TABLERO, TABLERO_VDSH))


def preparar_planca():
    """Writes the form model's inputs and reads them once."""
    if any(c.velto[0] == PLANCA_UI for c in elegidos()) and not os.path.exists(ETIQUETAS_VPLC):
        correr([PLANCA_UI, "etiqueta", ETIQUETAS_VPLC, "100"])
    if not any(c.velto[0] == PLANCA for c in elegidos()):
        return
    correr([PLANCA, "datos", str(DATOS)])
    leer_una_vez((FORMULARIO, FORMULARIO_VACIO, RESPUESTAS, FORMULARIO_VTBR))


def preparar_ferzo():
    """Writes the connector's inputs and reads them once."""
    if not any(c.velto[0] in (FERZO, FERZO_PDF) for c in elegidos()):
        return
    correr([FERZO, "datos", str(DATOS)])
    if HAY_PDFLATEX and any(c.velto[:3] == [FERZO_PDF, "pdf", PDF_300P] for c in elegidos()):
        escribir_pdf_300p_pdflatex()
    leer_una_vez((PEDIDOS_JSON, PEDIDOS_XML, ZIP_CSV, PDF_300P, PDF_300P_ESCRITO, *COLUMNA_PDF.values(),
                  *(str(ruta) for _, ruta, _ in PDFS_REALES)))


def preparar_ferzo_hostiles():
    """Writes the connector's hostile files (each large content deflated once) and reads them once."""
    if not any(c.velto[0] == FERZO_HOSTILES for c in elegidos()):
        return
    correr([FERZO_HOSTILES, "datos", str(DATOS)])
    leer_una_vez(tuple(str(p) for p in sorted(HOSTILES.glob("*.*"))))


def preparar_ferzo_ocr():
    """Twenty images of delivery-note text for the OCR case, drawn by ImageMagick."""
    if not any(c.velto[:2] == [FERZO, "ocr"] for c in elegidos()):
        return
    IMAGENES_OCR.mkdir(parents=True, exist_ok=True)
    for i in range(20):
        imagen = IMAGENES_OCR / f"remision_{i:02d}.png"
        if imagen.exists():
            continue
        lineas = ["SKU    Concepto                          Piezas  Importe"]
        lineas += [f"{i * 100 + k:05d}  Producto {k} lote {i}                 {k + 3:<6}  {(k + 1) * 1234.5:.2f}"
                   for k in range(7)]
        subprocess.run(["/usr/bin/convert", "-font", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                        "-pointsize", "22", "-background", "white", "-fill", "black", "label:" + "\n".join(lineas),
                        str(imagen)], check=True)


def preparar_ferzo_ui():
    """Writes the connector window's input and reads it once."""
    if not any(c.velto[0] == FERZO_UI for c in elegidos()):
        return
    correr([FERZO_UI, "datos", str(DATOS)])
    leer_una_vez((EXPORTAR_FERZO,))


def segundos(medida, c):
    return c.segundos if medida == "proceso" else c.valores.get("segundos")


def texto_tiempo(s):
    if s is None:
        return "—"
    return f"{s * 1e3:.0f} ms" if s < 10 else f"{s:.1f} s"


def texto_bytes(b):
    return f"{b / 1e6:.1f} MB"


def correr_preparado(caso, argv):
    """Our side's run, after the case's untimed preparation."""
    if caso.preparar is not None:
        caso.preparar()
    return correr(argv)


def correr_par(par, i, comparte):
    """The peer's run of pair i: a run, or the shared peer's only run (None after pair 0)."""
    if not isinstance(par, str):
        return par()
    if par not in comparte:
        comparte[par] = PARES_COMPARTIDOS[par]()
    return comparte[par] if i == 0 else None


def texto_razones(razones):
    """The median of the pairs' ratios, their spread and how many pairs."""
    return (f"{statistics.median(razones):.2f} [{min(razones):.2f}–{max(razones):.2f}]"
            f" ({len(razones)} pares)")


# The verdict of a row without a target: a figure shown for information, never counted as met.
SIN_META = "sin meta"


def cumple(razones, meta):
    """Met when the median is at or below the target; "sí, todas" when every pair is."""
    if meta is None:
        return SIN_META
    if max(razones) <= meta:
        return "sí, todas"
    return "sí" if statistics.median(razones) <= meta else "NO"


def mismo_par(a, b):
    """The same peer: the same function, or the same shared peer's name."""
    return a is b or (isinstance(a, str) and a == b)


def distinto(a, b, tolerancia):
    return a is None or b is None or abs(a - b) > tolerancia * max(1.0, abs(b))


def medir(caso, comparte):
    """Runs one case on the present cores and gives its printed rows: (name, ours cold, the
    peer cold, cold ratio, target text, whether it is met, the pairs' median and spread),
    and what differs between both sides' results (empty when they agree)."""
    referencias = [Referencia(*r) for r in caso.referencias] if caso.par is not None else []
    # The peers to run, each once a pair however many rows it serves.
    pares = []
    for par in [caso.par] + [r.correr for r in referencias]:
        if par is not None and not any(mismo_par(par, q) for q in pares):
            pares.append(par)
    nuestras, suyas = [], [[] for _ in pares]
    for i in range(REPETICIONES):
        # Interleaved: ours first in even pairs, the peers first in odd ones.
        if i % 2 == 0:
            nuestras.append(correr_preparado(caso, caso.velto))
        for k, par in enumerate(pares):
            if caso.preparar is not None:
                caso.preparar()
            c = correr_par(par, i, comparte)
            if c is not None:
                suyas[k].append(c)
        if i % 2 == 1:
            nuestras.append(correr_preparado(caso, caso.velto))
    distintos = list(caso.verificar()) if caso.verificar is not None else []
    filas = []
    renglones = []
    if caso.par is None:
        # No peer: ours against the target in seconds (and its memory rows below).
        v = [segundos(caso.medida, c) for c in nuestras]
        if None in v:
            raise RuntimeError("un lado no dio su tiempo")
        if caso.esperado is not None:
            esperados = caso.esperado()
            for clave in caso.claves:
                a, b = nuestras[0].valores.get(clave), esperados.get(clave)
                if distinto(a, b, caso.control or 0):
                    distintos.append(f"{caso.nombre}: {clave} {a} frente a {b} (calculado aparte)")
        # What the row is checked against, where no peer can do the work: its time, and the
        # result computed apart when there is one.
        frente = "meta de tiempo" if caso.meta is not None else "nada"
        if caso.esperado is not None:
            frente += " + cálculo aparte"
        filas.append((caso.nombre, texto_tiempo(v[0]), frente, None, texto_tiempo(caso.meta),
                      SIN_META if caso.meta is None else cumple(v, caso.meta),
                      f"{texto_tiempo(statistics.median(v))} [{texto_tiempo(min(v))}–{texto_tiempo(max(v))}]"
                      f" ({len(v)} corridas)" + "".join(f"  ¡{d}!" for d in distintos)))
    else:
        renglones = [(caso.nombre, caso.par, caso.medida, caso.meta,
                      caso.claves if caso.control is not None else ())]
        renglones += [(f"{caso.nombre} / {r.nombre}", r.correr, r.medida or caso.medida, r.meta, r.claves)
                      for r in referencias]
    for fila, (nombre, par, medida, meta, claves) in enumerate(renglones):
        lista = suyas[next(k for k, q in enumerate(pares) if mismo_par(par, q))]
        v = [segundos(medida, c) for c in nuestras]
        # sqlite3's timer shows microseconds: a peer that took less reads as one.
        p = [segundos(medida, c) for c in lista]
        if None in v or None in p:
            raise RuntimeError(f"un lado no dio su tiempo ({nombre})")
        p = [max(x, 1e-6) for x in p]
        # A shared peer ran once: every pair is set against that run.
        razones = [v[i] / p[min(i, len(p) - 1)] for i in range(len(v))]
        tolerancia = caso.control if caso.control is not None else 0
        aviso = ""
        for clave in claves:
            a, b = nuestras[0].valores.get(clave), lista[0].valores.get(clave)
            if distinto(a, b, tolerancia):
                distintos.append(f"{nombre}: {clave} {a} frente a {b}")
                aviso += f"  ¡resultados distintos: {clave} {a} frente a {b}!"
        if len(p) < len(v):
            aviso += "  (el par corrió una sola vez: sus razones no son de pares alternados)"
        if fila == 0:
            aviso += "".join(f"  ¡{d}!" for d in distintos if not d.startswith(nombre + ":"))
            if caso.par_propio:
                aviso += "  (el par es código nuestro)"
        filas.append((nombre, texto_tiempo(v[0]), texto_tiempo(p[0]), v[0] / p[0],
                      "—" if meta is None else f"{meta:g}", cumple(razones, meta), texto_razones(razones) + aviso))
    # One Memoria or a tuple of them (a Memoria is itself a tuple).
    memorias = (caso.memoria,) if isinstance(caso.memoria, Memoria) else caso.memoria or ()
    for m in memorias:
        if m.par:
            medidas = [m.medir(c, suyas[0][min(i, len(suyas[0]) - 1)]) for i, c in enumerate(nuestras)]
        else:
            medidas = [m.medir(c) for c in nuestras]
        razones = [pico / base for pico, base in medidas]
        pico, base = medidas[0]
        filas.append((m.nombre, texto_bytes(pico), f"{texto_bytes(base)} {m.unidad}", razones[0], f"{m.meta:g}",
                      cumple(razones, m.meta), texto_razones(razones) + "  " + m.nota))
    return filas, distintos


def texto_nucleos(nucleos):
    return ",".join(str(c) for c in nucleos)


def main():
    leer_una_vez((MIXTO, VENTAS, CATALOGO, LIBRO, LIBRO_FRESCO, PROYECTO, COMPARAR_A, COMPARAR_B, VELTO_TEX))
    leer_una_vez(tuple(ruta for n, ruta in ORDENAR.items() if any(c.nombre == f"ordenar_csv_{n}" for c in elegidos())))
    preparar_sulko()
    preparar_rivel()
    preparar_rivel_ui()
    preparar_vanta()
    preparar_vanta_ui()
    preparar_planca()
    preparar_red()
    preparar_ferzo()
    preparar_ferzo_hostiles()
    preparar_ferzo_ui()
    preparar_ferzo_ocr()
    preparar_marvo()
    preparar_colvo()
    configuraciones = [("2", DOS_NUCLEOS)]
    if TODOS_LOS_NUCLEOS != DOS_NUCLEOS:
        configuraciones.append((str(len(TODOS_LOS_NUCLEOS)), TODOS_LOS_NUCLEOS))
    filas, errores = [], []
    cumplidas = falladas = sin_meta = distintos = 0
    for caso in elegidos():
        for etiqueta, nucleos in configuraciones:
            # Pinned here, so both sides (children inherit the mask) run on the same cores.
            os.sched_setaffinity(0, nucleos)
            carga = " ".join(f"{x:.2f}" for x in os.getloadavg())
            print(f"== {caso.nombre} en {etiqueta} núcleos ({texto_nucleos(nucleos)}; carga {carga}): {caso.nota}",
                  file=sys.stderr)
            try:
                medidas, diferencias = medir(caso, {})
            except RuntimeError as e:
                errores.append(f"{caso.nombre} en {etiqueta} núcleos: {e}")
                continue
            filas += [(etiqueta, carga) + f for f in medidas]
            distintos += len(diferencias)
            if etiqueta == "2":
                cumplidas += sum(1 for f in medidas if f[5] in ("sí", "sí, todas"))
                falladas += sum(1 for f in medidas if f[5] == "NO")
                sin_meta += sum(1 for f in medidas if f[5] == SIN_META)
        os.sched_setaffinity(0, TODOS_LOS_NUCLEOS)

    print()
    print(f"núcleos: 2 = {texto_nucleos(DOS_NUCLEOS)}, {len(TODOS_LOS_NUCLEOS)} = {texto_nucleos(TODOS_LOS_NUCLEOS)};"
          f" las metas se juzgan en 2 núcleos, por la mediana de los pares; carga = media de 1, 5 y 15 minutos")
    print(f"{'caso':<44} {'núc':>3} {'velto frío':>11} {'par frío':>16} {'frío':>6} {'meta':>6} {'cumple':>9}"
          f"   mediana de los pares [extremos]   carga")
    for etiqueta, carga, nombre, v, p, r, meta, ok, extra in filas:
        razon = "—" if r is None else f"{r:.2f}"
        print(f"{nombre:<44} {etiqueta:>3} {v:>11} {p:>16} {razon:>6} {meta:>6} {ok:>9}   {extra}   {carga}")
    for e in errores:
        print(f"{e}")
    shutil.rmtree(SALIDAS, ignore_errors=True)
    if SERVIDOR_RED["proceso"] is not None:
        SERVIDOR_RED["proceso"].terminate()
        SERVIDOR_RED["proceso"].wait()
    resumen = f"metas en 2 núcleos: {cumplidas} cumplidas, {falladas} no cumplidas"
    if sin_meta:
        resumen += f", {sin_meta} filas sin meta (solo información)"
    if distintos:
        resumen += f"; {distintos} resultados distintos"
    if errores:
        resumen += f"; {len(errores)} casos con error"
    print(resumen)
    # scripts/bench.sh ends with this line, after the micro-benchmarks.
    if os.environ.get("VELTO_BENCH_RESUMEN"):
        pathlib.Path(os.environ["VELTO_BENCH_RESUMEN"]).write_text(resumen + "\n")
    return 1 if falladas or distintos or errores else 0


if __name__ == "__main__":
    sys.exit(main())
