#!/usr/bin/env python3
"""Computes the expected results of the finance functions with LibreOffice Calc.

Writes finanzas_libreoffice.tsv beside this script: one line per case, the formula in
our language, a tab, and the value LibreOffice gives for the same payment, future
value or present value. Needs soffice (Debian: libreoffice-calc-nogui); run it again
only when the cases change.
"""
import csv
import os
import subprocess
import tempfile

CASOS = [
    ("PAGO", (0.015, 12, -10000)),
    ("PAGO", (0.05, 30, 250000)),
    ("PAGO", (0.001, 360, -1500000)),
    ("PAGO", (-0.02, 10, 1000)),
    ("PAGO", (0.12 / 12, 48, -35000.5)),
    ("PAGO", (0, 10, -1000)),
    ("VF", (0.015, 12, -500)),
    ("VF", (0.05, 10, -100, -1000)),
    ("VF", (0.004, 120, 200, 0)),
    ("VF", (-0.01, 24, -50, 300)),
    ("VF", (0, 12, -500)),
    ("VA", (0.015, 12, -916.8)),
    ("VA", (0.05, 10, -100, 1000)),
    ("VA", (0.0075, 360, 1200, -5000)),
    ("VA", (-0.03, 5, 100)),
    ("VA", (0, 12, -500, 100)),
]

EN_CALC = {"PAGO": "PMT", "VF": "FV", "VA": "PV"}


def texto(x):
    return repr(float(x)) if not float(x).is_integer() else str(int(x))


def fods(formulas):
    filas = "".join(
        '<table:table-row><table:table-cell table:formula="of:={}"/></table:table-row>'.format(f)
        for f in formulas)
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
            'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" '
            'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
            '<office:body><office:spreadsheet><table:table table:name="F">' + filas +
            '</table:table></office:spreadsheet></office:body></office:document>')


def main():
    aqui = os.path.dirname(os.path.abspath(__file__))
    formulas = ["{}({})".format(EN_CALC[f], ";".join(texto(a) for a in args)) for f, args in CASOS]
    with tempfile.TemporaryDirectory() as tmp:
        origen = os.path.join(tmp, "finanzas.fods")
        with open(origen, "w", encoding="utf-8") as f:
            f.write(fods(formulas))
        # Token 9 false: raw values at full precision, not as shown.
        subprocess.run(["soffice", "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false",
                        "--outdir", tmp, origen], check=True, capture_output=True)
        with open(os.path.join(tmp, "finanzas.csv"), encoding="utf-8") as f:
            valores = [fila[0] for fila in csv.reader(f)]
    with open(os.path.join(aqui, "finanzas_libreoffice.tsv"), "w", encoding="utf-8") as f:
        for (nombre, args), valor in zip(CASOS, valores):
            f.write("{}({})\t{}\n".format(nombre, ", ".join(texto(a) for a in args), valor))


if __name__ == "__main__":
    main()
