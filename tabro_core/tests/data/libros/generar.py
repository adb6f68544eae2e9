#!/usr/bin/python3
"""Makes the workbook fixtures of the tests with real programs.

Needs python3-openpyxl and LibreOffice (libreoffice-calc-nogui); neither is needed to run
the tests. Run from anywhere: /usr/bin/python3 generar.py

- openpyxl.xlsx: dates at midnight and with times (milliseconds too), booleans, errors,
  texts with blanks, a numeric header, an empty header cell; data starting at B2.
- fecha1904.xlsx: the same date in a 1904-system book.
- fuente.fods (hand-written) converted by LibreOffice to libreoffice.xlsx, .ods and .xls:
  cached formula results, errors, repeated empty rows and columns, three sheets.
- muchos_textos.xlsx (openpyxl) and its LibreOffice copy muchos_textos.xls: enough
  distinct texts, some beyond Latin-1, for the xls string table to run over several records.
- sin_hojas.xlsx: a package whose workbook lists no sheet (built by hand).
- repetidas.ods: a sheet closed by a million repeated empty rows and 16000 repeated empty
  columns, as spreadsheet programs write them (built by hand).
- dificil.csv and its reading by LibreOffice (dificil_libreoffice.xlsx, every column as
  text) so that the tests can compare our CSV reader with LibreOffice's.
"""
import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

import openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904

AQUI = os.path.dirname(os.path.abspath(__file__))


def openpyxl_xlsx():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Datos"
    ws["B2"] = datetime.datetime(2024, 1, 31)          # header: date at midnight
    ws["C2"] = "  Precio "
    ws["D2"] = 2024
    # E2 left empty: "Columna 4"
    ws["F2"] = datetime.datetime(2024, 1, 31, 8, 30)   # header: date with time
    ws["B3"] = datetime.datetime(2024, 1, 31, 8, 30, 15, 250000)
    ws["C3"] = "  0042 "
    ws["D3"] = "3.5"
    ws["E3"] = True
    ws["F3"] = "#N/A"
    ws["F3"].data_type = "e"
    ws["B4"] = datetime.date(1900, 1, 1)
    ws["C4"] = 3.5
    ws["D4"] = ""
    ws["E4"] = False
    ws["F4"] = "#DIV/0!"
    ws["F4"].data_type = "e"
    ws["B5"] = "texto con  blancos"
    ws["C5"] = -0.0
    ws["D5"] = 12345678901234
    wb.create_sheet("Otra")["A1"] = "solo"
    wb.save(os.path.join(AQUI, "openpyxl.xlsx"))


def fecha_1904():
    wb = openpyxl.Workbook()
    wb.epoch = CALENDAR_MAC_1904
    ws = wb.active
    ws.title = "Hoja"
    ws["A1"] = "Fecha"
    ws["A2"] = datetime.datetime(2024, 1, 31)
    ws["A3"] = datetime.datetime(2024, 1, 31, 8, 30)
    wb.save(os.path.join(AQUI, "fecha1904.xlsx"))


def libreoffice(origen, formato, destino, filtro=None):
    with tempfile.TemporaryDirectory() as tmp:
        objetivo = formato if filtro is None else f"{formato}:{filtro}"
        perfil = "-env:UserInstallation=file://" + os.path.join(tmp, "perfil")
        subprocess.run(["soffice", perfil, "--headless", "--convert-to", objetivo, "--outdir", tmp, origen],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        base = os.path.splitext(os.path.basename(origen))[0]
        shutil.copy(os.path.join(tmp, base + "." + formato), destino)


def desde_fods():
    fuente = os.path.join(AQUI, "fuente.fods")
    libreoffice(fuente, "xlsx", os.path.join(AQUI, "libreoffice.xlsx"))
    libreoffice(fuente, "ods", os.path.join(AQUI, "libreoffice.ods"))
    libreoffice(fuente, "xls", os.path.join(AQUI, "libreoffice.xls"), 'MS Excel 97')


def muchos_textos():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Textos"
    ws.append(["n", "texto"])
    for i in range(800):
        ws.append([i, f"texto número {i} " + ("€ ñandú " if i % 3 == 0 else "plain ") * (i % 7)])
    origen = os.path.join(AQUI, "muchos_textos.xlsx")
    wb.save(origen)
    libreoffice(origen, "xls", os.path.join(AQUI, "muchos_textos.xls"), 'MS Excel 97')


def sin_hojas():
    ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    with zipfile.ZipFile(os.path.join(AQUI, "sin_hojas.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
                   'package/2006/content-types"><Override PartName="/xl/workbook.xml" ContentType="application/'
                   'vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>')
        z.writestr("xl/workbook.xml", f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{ns}"><sheets/></workbook>')


def repetidas_ods():
    contenido = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
        'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">'
        '<office:body><office:spreadsheet><table:table table:name="Repetidas">'
        '<table:table-column table:number-columns-repeated="16384"/>'
        '<table:table-row><table:table-cell office:value-type="string"><text:p>a</text:p></table:table-cell>'
        '<table:table-cell office:value-type="string" table:number-columns-repeated="2"><text:p>b</text:p>'
        '</table:table-cell><table:table-cell table:number-columns-repeated="16000"/></table:table-row>'
        '<table:table-row table:number-rows-repeated="2"><table:table-cell office:value-type="float" '
        'office:value="1"><text:p>1</text:p></table:table-cell>'
        '<table:table-cell table:number-columns-repeated="16383"/></table:table-row>'
        '<table:table-row table:number-rows-repeated="1048573"><table:table-cell '
        'table:number-columns-repeated="16384"/></table:table-row>'
        '</table:table></office:spreadsheet></office:body></office:document-content>')
    with zipfile.ZipFile(os.path.join(AQUI, "repetidas.ods"), "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", contenido, zipfile.ZIP_DEFLATED)


DIFICIL = (
    'id,texto,nota\r\n'
    '1,"con, coma",a\r\n'
    '2,"comillas ""dobles""",b\n'
    '3,"dos\nlíneas",c\n'
    '4,,\n'
    '5,  blancos  ,"  entre comillas  "\n'
    '6,corta\n'
    '7,larga,x,y,z\n'
    '8,"",ñandú\n'
)


def csv_libreoffice_texto():
    ruta = os.path.join(AQUI, "dificil.csv")
    with tempfile.TemporaryDirectory() as tmp:
        perfil = "-env:UserInstallation=file://" + os.path.join(tmp, "perfil")
        subprocess.run(["soffice", perfil, "--headless",
                        "--infilter=CSV:44,34,76,1,1/2/2/2/3/2/4/2/5/2,1033,true,false",
                        "--convert-to", "xlsx", "--outdir", tmp, ruta],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        shutil.copy(os.path.join(tmp, "dificil.xlsx"), os.path.join(AQUI, "dificil_libreoffice.xlsx"))


def main():
    openpyxl_xlsx()
    fecha_1904()
    sin_hojas()
    repetidas_ods()
    if shutil.which("soffice") is None:
        sys.exit("LibreOffice (soffice) is needed for the remaining fixtures")
    desde_fods()
    muchos_textos()
    with open(os.path.join(AQUI, "dificil.csv"), "w", encoding="utf-8", newline="") as f:
        f.write(DIFICIL)
    csv_libreoffice_texto()


if __name__ == "__main__":
    main()
