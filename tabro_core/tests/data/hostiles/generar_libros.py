#!/usr/bin/python3
"""Makes the hostile and edge-case workbooks of the reader tests, by hand, with nothing
but the standard library. Run from anywhere: /usr/bin/python3 generar_libros.py

- xlsx_hoja_inflada.xlsx: a sheet of 17 MiB of blank styled cells packed a thousandfold.
- xlsx_disperso.xlsx: two cells, A1 and XFD2048, the corners of the whole sheet width.
- xlsx_comentarios.xlsx: a well-formed sheet over 2 MiB whose comments hold "<row" texts
  and whose attribute values hold ">".
- xlsx_filas_sin_numero.xlsx: the same size, rows and cells without their numbers, so
  that the sheet cannot be cut and is read whole.
- xlsx_fechas.xlsx and ods_fechas.ods: the same dates, as serials with a date style and as
  ODS date values.
- xlsx_1904_negativo.xlsx: a 1904-system book with a negative serial (-1401, 1900-03-01).
- ods_espacios_repetidos.ods: one cell of 64 Ki spaces repeated over 16384 columns and
  64 rows.
- ods_texto_repetido.ods: the same with a text that stays after trimming.
- rango_desordenado.xlsx: rows and cells out of order, and one cell given twice.
"""
import os
import zipfile

AQUI = os.path.dirname(os.path.abspath(__file__))
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'


def xlsx(nombre, hoja, estilos=None, fecha1904=False):
    tipos = ('<?xml version="1.0" encoding="UTF-8"?>'
             '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="xml" ContentType="application/xml"/>'
             '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
             '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
             + ('<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>' if estilos else '')
             + '</Types>')
    rels = ('<?xml version="1.0" encoding="UTF-8"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
            '</Relationships>')
    libro = ('<?xml version="1.0" encoding="UTF-8"?>'
             f'<workbook {NS} xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
             + ('<workbookPr date1904="1"/>' if fecha1904 else '')
             + '<sheets><sheet name="Hoja" sheetId="1" r:id="rId1"/></sheets></workbook>')
    libro_rels = ('<?xml version="1.0" encoding="UTF-8"?>'
                  '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                  '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
                  + ('<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>' if estilos else '')
                  + '</Relationships>')
    with zipfile.ZipFile(os.path.join(AQUI, nombre), 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for parte, datos in [('[Content_Types].xml', tipos), ('_rels/.rels', rels), ('xl/workbook.xml', libro),
                             ('xl/_rels/workbook.xml.rels', libro_rels), ('xl/worksheets/sheet1.xml', hoja)]:
            z.writestr(zipfile.ZipInfo(parte, (2024, 1, 1, 0, 0, 0)), datos, zipfile.ZIP_DEFLATED)
        if estilos:
            z.writestr(zipfile.ZipInfo('xl/styles.xml', (2024, 1, 1, 0, 0, 0)), estilos, zipfile.ZIP_DEFLATED)


def hoja(filas):
    return f'<?xml version="1.0" encoding="UTF-8"?><worksheet {NS}><sheetData>{filas}</sheetData></worksheet>'


# xf 0 general, xf 1 the builtin date-time format 22.
ESTILOS_FECHA = (f'<?xml version="1.0" encoding="UTF-8"?><styleSheet {NS}>'
                 '<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="22" applyNumberFormat="1"/></cellXfs>'
                 '</styleSheet>')


def ods(nombre, filas):
    contenido = ('<?xml version="1.0" encoding="UTF-8"?>'
                 '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                 'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
                 'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">'
                 '<office:body><office:spreadsheet><table:table table:name="Hoja">'
                 f'{filas}</table:table></office:spreadsheet></office:body></office:document-content>')
    with zipfile.ZipFile(os.path.join(AQUI, nombre), 'w') as z:
        z.writestr(zipfile.ZipInfo('mimetype', (2024, 1, 1, 0, 0, 0)), 'application/vnd.oasis.opendocument.spreadsheet')
        z.writestr(zipfile.ZipInfo('content.xml', (2024, 1, 1, 0, 0, 0)), contenido, zipfile.ZIP_DEFLATED)


def celda_ods_repetida(parrafo):
    return ('<table:table-row table:number-rows-repeated="64">'
            f'<table:table-cell table:number-columns-repeated="16384" office:value-type="string">{parrafo}'
            '</table:table-cell></table:table-row>')


def main():
    fila_blanca = '<row>' + '<c s="1"/>' * 100 + '</row>'
    xlsx('xlsx_hoja_inflada.xlsx', hoja(fila_blanca * ((17 << 20) // len(fila_blanca) + 1)))

    xlsx('xlsx_disperso.xlsx', hoja('<row r="1"><c r="A1" t="inlineStr"><is><t>esquina</t></is></c></row>'
                                    '<row r="2048"><c r="XFD2048"><v>7</v></c></row>'))

    filas = []
    for n in range(1, 3001):
        filas.append(f'<row r="{n}" spans="1:2"><c r="A{n}"><v>{n}</v></c>'
                     f'<c r="B{n}" t="inlineStr"><is><t>f{n}</t></is></c></row>')
        if n % 100 == 0:
            # Text that looks like rows, inside comments and attribute values.
            filas.append('<!-- ' + '<row r="1"><c r="A1"><v>0</v></c></row> ' * 2200 + ' -->')
    xml = hoja(''.join(filas)).replace('<sheetData>', '<sheetData><!-- <row r="9"> -->', 1)
    xml = xml.replace('<worksheet ', '<worksheet extra="a > b &lt;row r=&quot;3&quot;&gt;" ', 1)
    assert len(xml) > (2 << 20) + (1 << 19)
    xlsx('xlsx_comentarios.xlsx', xml)
    sin_numero = xml
    for n in range(3000, 0, -1):
        sin_numero = (sin_numero.replace(f'<row r="{n}" spans="1:2">', '<row>')
                      .replace(f' r="A{n}"', '').replace(f' r="B{n}"', ''))
    xlsx('xlsx_filas_sin_numero.xlsx', sin_numero)

    fechas = [45322.0, 45322.0 + 8.5 / 24, 45322.0 + (8.5 * 3600 + 15.25) / 86400, 1.0, 59.0, 61.0]
    xlsx('xlsx_fechas.xlsx', hoja('<row r="1">' + ''.join(
        f'<c r="{chr(65 + i)}1" s="1"><v>{v!r}</v></c>' for i, v in enumerate(fechas)) + '</row>'),
        estilos=ESTILOS_FECHA)
    textos = ['2024-01-31', '2024-01-31T08:30:00', '2024-01-31T08:30:15.25', '1900-01-01T00:00:00',
              '1900-02-28', '1900-03-01', '1850-05-01', '2024-01-31T08:30:00+01:00']
    ods('ods_fechas.ods', '<table:table-row>' + ''.join(
        f'<table:table-cell office:value-type="date" office:date-value="{t}"><text:p>{t}</text:p></table:table-cell>'
        for t in textos) + '</table:table-row>')

    xlsx('xlsx_1904_negativo.xlsx', hoja('<row r="1"><c r="A1" s="1"><v>-1401</v></c><c r="B1" s="1"><v>-1400.75</v></c>'
                                         '<c r="C1" s="1"><v>0</v></c></row>'),
         estilos=ESTILOS_FECHA, fecha1904=True)

    ods('ods_espacios_repetidos.ods', celda_ods_repetida('<text:p><text:s text:c="65536"/></text:p>'))
    ods('ods_texto_repetido.ods', celda_ods_repetida('<text:p>x<text:s text:c="65536"/>x</text:p>'))

    xlsx('rango_desordenado.xlsx', hoja(
        '<row r="5"><c r="C5"><v>53</v></c><c r="B5"><v>52</v></c></row>'
        '<row r="2"><c r="B2" t="inlineStr"><is><t>uno</t></is></c><c r="D2" t="inlineStr"><is><t>dos</t></is></c></row>'
        '<row r="3"><c r="C3"><v>1</v></c><c r="C3"><v>2</v></c></row>'))


if __name__ == '__main__':
    main()
