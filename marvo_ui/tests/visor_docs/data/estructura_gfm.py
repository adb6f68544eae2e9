# Reads a Markdown file with pandoc (GitHub's dialect) and prints its structure: one line
# "H<level> <heading text>" per heading, "TABLA" per table, "REGLA" per horizontal rule and
# "CODIGO" per code block, in document order.
import json
import subprocess
import sys

arbol = json.loads(subprocess.run(["pandoc", "-f", "gfm", "-t", "json", sys.argv[1]],
                                  check=True, capture_output=True).stdout)


def texto(inlines):
    partes = []
    for i in inlines:
        t = i["t"]
        if t == "Str":
            partes.append(i["c"])
        elif t in ("Space", "SoftBreak"):
            partes.append(" ")
        elif t == "Code":
            partes.append(i["c"][1])
        elif t in ("Strong", "Emph"):
            partes.append(texto(i["c"]))
        else:
            partes.append("?" + t)
    return "".join(partes)


for bloque in arbol["blocks"]:
    t = bloque["t"]
    if t == "Header":
        print(f"H{bloque['c'][0]} {texto(bloque['c'][2])}")
    elif t == "Table":
        print("TABLA")
    elif t == "HorizontalRule":
        print("REGLA")
    elif t == "CodeBlock":
        print("CODIGO")
