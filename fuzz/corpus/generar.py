#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora (fuzz/corpus/<target>/) and dictionaries
(fuzz/diccionarios/). The outputs are kept in the repository; run this again only to
change them:  python3 fuzz/corpus/generar.py

Seeds are small valid inputs: the suite's test fixtures (workbooks made by real tools,
.vtbr documents), the formula catalogue's examples, and hand-written CSVs and recipes.
Every zip workbook is also kept re-packed with stored (uncompressed) entries, so that
mutations reach its XML or binary parts (the libro target mends the CRCs). The crafted
reproducers (fuzz/reproducers/<target>/) are written here too; inputs the fuzzers found are
kept there as found.
"""
import io
import pathlib
import re
import shutil
import struct
import zipfile

FUZZ = pathlib.Path(__file__).resolve().parent.parent
RAIZ = FUZZ.parent
DATOS = RAIZ / "tabro_core" / "tests" / "data"
CORPUS = FUZZ / "corpus"
DICC = FUZZ / "diccionarios"


def limpiar(objetivo):
    d = CORPUS / objetivo
    if d.exists():
        shutil.rmtree(d)
    d.mkdir(parents=True)
    return d


def escribir(carpeta, nombre, datos):
    if isinstance(datos, str):
        datos = datos.encode("utf-8")
    (carpeta / nombre).write_bytes(datos)


def guardar_dicc(nombre, tokens):
    DICC.mkdir(exist_ok=True)
    lineas = [f"# {nombre}: tokens for the mutators (libFuzzer -dict= and the replay driver's --diccionario)"]
    vistos = set()
    for t in tokens:
        if isinstance(t, str):
            t = t.encode("utf-8")
        if t in vistos:
            continue
        vistos.add(t)
        esc = "".join(chr(b) if 0x20 <= b < 0x7F and b not in (0x22, 0x5C) else f"\\x{b:02x}" for b in t)
        lineas.append(f'"{esc}"')
    (DICC / f"{nombre}.dict").write_text("\n".join(lineas) + "\n")


# --- vtbr: project and table JSON documents -------------------------------------------------
def vtbr():
    d = limpiar("vtbr")
    for f in ["proyecto_completo.vtbr", "proyecto_nuevo.vtbr", "proyecto_solo_version.vtbr", "tabla_numeros.json"]:
        shutil.copy(DATOS / f, d / f)
    escribir(d, "vacio.json", "{}")
    escribir(d, "tabla_arreglo.json",
             '["t.csv", ["a", "b"], [[{"Numero": 1.5}, {"Texto": "x\\u00f1\\"\\n"}], ["Vacia", {"Booleano": false}]],'
             ' ["Numero", "Texto"], "$", {}, {}]')
    escribir(d, "compacto.vtbr",
             '{"version":1,"nombre":"n","tabla":null,"ruta_datos_origen":null,"columna_seleccionada":7,'
             '"filtro":{"texto":"","solo_columna_activa":true},"pestana_activa":"Automatizacion",'
             '"recetas_vinculadas":[],"metricas_personalizadas":[],"analisis_config":{},'
             '"tablas_enlazadas":[],"relaciones":[{"nombre":"r","tabla_izquierda":"principal",'
             '"columna_izquierda":"a","tabla_derecha":"t","columna_derecha":"b","tipo_union":"Interna",'
             '"solo_primera_coincidencia":true}],"dashboard_vanta":{"a":[1,2.5e-3,null,true,"\\ud83d\\ude00"]}}')
    guardar_dicc("vtbr", [
        "{", "}", "[", "]", ":", ",", '"', "null", "true", "false", "-0", "1e308", "\\u0000", "\\ud800", "\\\\",
        '"version"', '"nombre"', '"tabla"', '"ruta_datos_origen"', '"columna_seleccionada"', '"filtro"',
        '"texto"', '"solo_columna_activa"', '"pestana_activa"', '"recetas_vinculadas"',
        '"metricas_personalizadas"', '"formula"', '"analisis_config"', '"tablas_enlazadas"', '"alias"',
        '"ruta_origen"', '"relaciones"', '"tabla_izquierda"', '"columna_izquierda"', '"tabla_derecha"',
        '"columna_derecha"', '"tipo_union"', '"solo_primera_coincidencia"', '"dashboard_vanta"',
        '"nombre_archivo"', '"encabezados"', '"filas"', '"tipos_columnas"', '"simbolo_moneda"',
        '"formulas_columna"', '"formulas_celda"', '"Numero"', '"Texto"', '"Booleano"', '"Vacia"', '"Moneda"',
        '"Porcentaje"', '"Fecha"', '"Automatico"', '"Izquierda"', '"Interna"', '"DatosYLimpieza"',
        '"EstadisticasYGraficas"', '"Automatizacion"', '"ReportesYExportacion"',
    ])


# --- vctr: the comparison document ----------------------------------------------------------
def vctr():
    d = limpiar("vctr")
    tabla = ('{{"nombre_archivo": "{n}", "encabezados": ["Columna 1"], "filas": [], '
             '"tipos_columnas": ["Automatico"], "simbolo_moneda": "$", "formulas_columna": {{}}, "formulas_celda": {{}}}}')
    escribir(d, "blanco.vctr",
             '{"version": 1, "nombre": "Nueva comparaci\u00f3n", "ruta_base": null, "ruta_comparada": null, '
             '"tabla_base": ' + tabla.format(n="Base_A") + ', "tabla_comparada": ' + tabla.format(n="Comparada_B") +
             ', "opciones": {"columnas_clave": [], "ignorar_mayusculas": true, "recortar_espacios": true, '
             '"tolerancia_numerica": 0.001, "reportar_columnas_extras": true, "columnas_ignoradas": []}}')
    escribir(d, "inventario.vctr",
             '{"version": 1, "nombre": "Inventario", "ruta_base": "/datos/oct.csv", "ruta_comparada": null,\n'
             ' "tabla_base": {"nombre_archivo": "oct.csv", "encabezados": ["SKU", "Costo", "Estatus"],'
             ' "filas": [[{"Texto": "00142"}, {"Numero": 1480}, {"Texto": "Activo"}],'
             ' [{"Texto": "00142"}, {"Numero": null}, "Vacia"], [{"Texto": "00419"}, {"Numero": 2150}]],'
             ' "tipos_columnas": ["Texto", "Moneda"], "simbolo_moneda": "$", "formulas_columna": {"1": "=A1"},'
             ' "formulas_celda": {"0:1": "=1"}},\n'
             ' "tabla_comparada": {"nombre_archivo": "nov.csv", "encabezados": [" sku ", "COSTO", "Nueva"],'
             ' "filas": [[{"Texto": "00142"}, {"Numero": 1595}, {"Booleano": true}],'
             ' [{"Texto": "00740"}, {"Numero": 6450}, {"Texto": "x"}]]},\n'
             ' "opciones": {"columnas_clave": ["SKU", "Nada"], "ignorar_mayusculas": false, "recortar_espacios": true,'
             ' "tolerancia_numerica": 1e-7, "reportar_columnas_extras": true, "columnas_ignoradas": [" estatus "]},\n'
             ' "decisiones_conciliacion": [{"fila_base": 0, "fila_comparada": 0, "decision": "UsarB"},'
             ' {"fila_base": null, "fila_comparada": 1, "decision": "Omitir"}]}')
    escribir(d, "arreglo.vctr",
             '[7, "n", null, null, ["a", ["k", "v"], [[{"Numero": 1}, {"Numero": 2}]]],'
             ' ["b", ["K", "v"], [[{"Numero": 1}, {"Numero": 2.5}], [{"Numero": 1}]]], [["k"], true, false, null]]')
    # Tables with headers but no column in common: no row is paired or judged.
    escribir(d, "sin_columnas_comunes.vctr",
             '{"version": 1, "nombre": "Sin comunes",'
             ' "tabla_base": {"nombre_archivo": "a.csv", "encabezados": ["SKU", "Costo"],'
             ' "filas": [[{"Texto": "1"}, {"Numero": 10}], [{"Texto": "2"}, {"Numero": 20}]]},'
             ' "tabla_comparada": {"nombre_archivo": "b.csv", "encabezados": ["Nombre", "Ciudad"],'
             ' "filas": [[{"Texto": "Ana"}, {"Texto": "Le\u00f3n"}]]},'
             ' "opciones": {"columnas_clave": ["SKU"]}}')
    escribir(d, "opciones_vacias.vctr",
             '{"version": 0, "nombre": "", "tabla_base": {"nombre_archivo": "", "encabezados": [], "filas": []},'
             ' "tabla_comparada": {"nombre_archivo": "", "encabezados": [], "filas": [[]]}, "opciones": {}, "otra": 1}')
    guardar_dicc("vctr", [
        "{", "}", "[", "]", ":", ",", '"', "null", "true", "false", "-0", "1e308", "\\u0000", "\\ud800", "\\\\",
        '"version"', '"nombre"', '"ruta_base"', '"ruta_comparada"', '"tabla_base"', '"tabla_comparada"',
        '"opciones"', '"columnas_clave"', '"ignorar_mayusculas"', '"recortar_espacios"', '"tolerancia_numerica"',
        '"reportar_columnas_extras"', '"columnas_ignoradas"', '"decisiones_conciliacion"', '"fila_base"',
        '"fila_comparada"', '"decision"', '"UsarA"', '"UsarB"', '"Omitir"',
        '"nombre_archivo"', '"encabezados"', '"filas"', '"tipos_columnas"', '"simbolo_moneda"',
        '"formulas_columna"', '"formulas_celda"', '"Numero"', '"Texto"', '"Booleano"', '"Vacia"', '"Moneda"',
        '"Automatico"',
    ])


# --- csv: delimited text in several encodings -----------------------------------------------
def csv():
    d = limpiar("csv")
    shutil.copy(DATOS / "libros" / "dificil.csv", d / "dificil.csv")
    shutil.copy(DATOS / "multitabla" / "catalogo.csv", d / "catalogo.csv")
    shutil.copy(DATOS / "multitabla" / "ventas.csv", d / "ventas.csv")
    texto = 'Nombre,Importe,Fecha,Nota\n"Pérez, Ana",1250.50,2024-01-31,"dice ""hola"""\nÑandú,-3,,"dos\nlíneas"\n'
    escribir(d, "utf8.csv", texto)
    escribir(d, "utf8_bom.csv", b"\xef\xbb\xbf" + texto.encode("utf-8"))
    escribir(d, "utf16le_bom.csv", b"\xff\xfe" + texto.encode("utf-16-le"))
    escribir(d, "utf16be_bom.csv", b"\xfe\xff" + texto.encode("utf-16-be"))
    escribir(d, "windows1252.csv", "Código;Descripción;Precio\nA1;Café €;1,50\nB2;Jalapeño;2,75\n".encode("cp1252"))
    escribir(d, "punto_y_coma.csv", "a;b;c\r\n1;2;3\r\n4;;6\r\n")
    escribir(d, "tabuladores.tsv", "x\ty\n1\t\"a\tb\"\n2\t\n")
    escribir(d, "desiguales.csv", "a,b\n1\n1,2,3,4\n\n\n5,6\n")
    escribir(d, "solo_cr.csv", "a,b\r1,2\r3,4")
    escribir(d, "comillas_abiertas.csv", 'a,b\n"sin cerrar,2\n')
    escribir(d, "latin1_sin_bom.csv", "nombre,ciudad\nJosé,Málaga\n".encode("latin-1"))
    escribir(d, "vacio.csv", b"")
    guardar_dicc("csv", [",", ";", "\t", '"', '""', "\r\n", "\n", "\r", "\xef\xbb\xbf".encode("latin-1"),
                         b"\xff\xfe", b"\xfe\xff", b"\x00", "1e308", "-0", "1.5", "1,5", "TRUE"])


# --- libro: workbooks ---------------------------------------------------------------------------
def reempaquetar(origen):
    """The same zip with every entry stored, in the same order."""
    return cambiar_partes(origen, {})


def registro_xlsb(tipo, carga=b""):
    def varint(n):
        r = bytearray()
        while True:
            b = n & 0x7F
            n >>= 7
            r.append(b | (0x80 if n else 0))
            if not n:
                return bytes(r)
    return varint(tipo) + varint(len(carga)) + carga


def texto_xlsb(t):
    return struct.pack("<I", len(t)) + t.encode("utf-16-le")


def libro_xlsb():
    """The minimal xlsb package of tabro_core/tests/libro_test.cpp, records by the published layout."""
    R, u8 = registro_xlsb, (lambda v: struct.pack("<B", v))
    u16, u32, f64 = (lambda v: struct.pack("<H", v)), (lambda v: struct.pack("<I", v)), (lambda v: struct.pack("<d", v))
    celda = lambda col, estilo: u32(col) + u32(estilo)
    fila = lambda f: R(0, u32(f) + b"\0" * 13)
    libro = R(131) + R(153, u32(0) + u32(0) + texto_xlsb("")) + R(143)
    for i, nombre in enumerate(["Datos", "Otra"]):
        libro += R(156, u32(0) + u32(i + 1) + texto_xlsb(f"rId{i + 1}") + texto_xlsb(nombre))
    libro += R(144) + R(132)
    rels = ('<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            + "".join(f'<Relationship Id="rId{i}" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                      f'relationships/worksheet" Target="worksheets/sheet{i}.bin"/>' for i in (1, 2))
            + '<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
              'sharedStrings" Target="sharedStrings.bin"/>'
            + '<Relationship Id="rIdE" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
              'styles" Target="/xl/styles.bin"/></Relationships>')
    hoja = R(129) + R(145)
    hoja += fila(1) + R(6, celda(1, 0) + texto_xlsb("Nombre")) + R(7, celda(2, 0) + u32(0))
    hoja += R(6, celda(3, 0) + texto_xlsb("Fecha"))
    hoja += fila(2) + R(7, celda(1, 0) + u32(1)) + R(2, celda(2, 0) + u32((42 << 2) | 2))
    hoja += R(5, celda(3, 1) + f64(45322.5))
    hoja += fila(3) + R(4, celda(1, 0) + u8(1)) + R(2, celda(2, 0) + u32((1234 << 2) | 3))
    hoja += R(3, celda(3, 0) + u8(0x2A)) + R(9, celda(4, 0) + f64(7.5) + u16(0) + u32(0))
    hoja += fila(5) + R(2, celda(1, 2) + u32(0x40DE2000)) + R(8, celda(2, 0) + texto_xlsb("calc") + u16(0) + u32(0))
    hoja += R(11, celda(3, 0) + u8(0x07))
    hoja += fila(9) + R(1, celda(9, 0))
    hoja += R(146) + R(130)
    cadenas = R(159, u32(2) + u32(2)) + R(19, u8(0) + texto_xlsb("Cantidad")) + R(19, u8(0) + texto_xlsb("ñandú"))
    cadenas += R(160)
    resto = b"\0" * 12
    estilos = R(278) + R(615, u32(1)) + R(44, u16(164) + texto_xlsb("yyyy\\-mm\\-dd\\ hh:mm")) + R(616)
    estilos += R(617, u32(3)) + R(47, u16(0xFFFF) + u16(0) + resto) + R(47, u16(0) + u16(164) + resto)
    estilos += R(47, u16(0) + u16(14) + resto) + R(618) + R(279)
    partes = {
        "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
        "xl/workbook.bin": libro,
        "xl/_rels/workbook.bin.rels": rels,
        "xl/worksheets/sheet1.bin": hoja,
        "xl/worksheets/sheet2.bin": R(129) + R(145) + R(146) + R(130),
        "xl/sharedStrings.bin": cadenas,
        "xl/styles.bin": estilos,
    }
    salida = io.BytesIO()
    with zipfile.ZipFile(salida, "w", zipfile.ZIP_STORED) as w:
        for nombre, datos in partes.items():
            w.writestr(zipfile.ZipInfo(nombre, date_time=(2024, 1, 1, 0, 0, 0)), datos)
    return salida.getvalue()


def libro():
    d = limpiar("libro")
    libros = DATOS / "libros"
    for f in ["libreoffice.xlsx", "openpyxl.xlsx", "fecha1904.xlsx", "sin_hojas.xlsx", "libreoffice.ods",
              "repetidas.ods", "libreoffice.xls"]:
        shutil.copy(libros / f, d / f)
    for f in ["libreoffice.xlsx", "openpyxl.xlsx", "dificil_libreoffice.xlsx", "libreoffice.ods", "repetidas.ods"]:
        base, ext = f.rsplit(".", 1)
        escribir(d, f"{base}-stored.{ext}", reempaquetar(libros / f))
    escribir(d, "minimo-stored.xlsb", libro_xlsb())
    guardar_dicc("libro", [
        "PK\x03\x04", "PK\x01\x02", "PK\x05\x06", "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1".encode("latin-1"),
        "<row", "</row>", "<c ", "</c>", "<v>", "</v>", ' r="', ' t="s"', ' t="str"', ' t="inlineStr"', ' t="b"',
        ' t="e"', ' s="', "<is><t>", "<si><t>", "<sheet ", ' r:id="', 'name="', "<dimension ref=\"", "A1:XFD1048576",
        "XFD1048576", "<f>", "<numFmt ", 'formatCode="', "<xf ", 'numFmtId="', "date1904", "<workbookPr ",
        "<table:table ", "<table:table-row", "<table:table-cell", 'table:number-columns-repeated="',
        'table:number-rows-repeated="', 'office:value-type="', 'office:value="', 'office:date-value="',
        'office:time-value="', 'office:boolean-value="', "<text:p>", "<text:s text:c=\"", "<text:span>",
        'table:number-columns-spanned="', "<Relationship ", 'Target="', "&amp;", "&#x", "<![CDATA[",
        "<!DOCTYPE", "<!ENTITY",
    ])


# --- formula: one formula per file --------------------------------------------------------------
def formula():
    d = limpiar("formula")
    fuente = (RAIZ / "tabro_engine" / "src" / "catalogo_datos.cpp").read_text()
    cadena = r'"((?:[^"\\]|\\.)*)"'
    entradas = re.findall(r'\{"([A-Z_0-9.]+)", "([A-Z_0-9.]+)", ' + cadena + r", kArgs\d+, " + cadena + ", "
                          + cadena + ", " + cadena, fuente)
    nombres = []
    for es, en, _desc, ejemplo, _res, plantilla in entradas:
        nombres += [es, en]
        escribir(d, f"{es.lower()}.txt", "=" + ejemplo.encode().decode("unicode_escape").encode("latin-1").decode())
    extra = {
        "aritmetica.txt": "1 + 2 * 3 - -4 / (5 % 3) ^ 2",
        "logica.txt": "[Importe] > 1 Y [Cantidad] <= 3 O NO [Activo] && ![Activo] || [SKU] <> \"A\"",
        "texto.txt": "CONCAT('it\\'s', \"dice 'hola'\", 'a\\nb\\tc\\\\d', [Nombre])",
        "anterior.txt": "SI([ANTERIOR] = \"\", 0, [ANTERIOR] + [Importe])",
        "prev.txt": "[prev] + 1",
        "anidada.txt": "SI(ES_NUMERO([Importe]), REDONDEAR(PROMEDIO([Importe]) * 1.16, 2), SI_ERROR(1/0, \"x\"))",
        "fechas.txt": "SUMAR_DIAS(FIN_MES([Fecha], 1), DIAS_ENTRE(\"2024-02-29\", [Fecha]))",
        "busqueda.txt": "BUSCARX([SKU], \"Catalogo\", \"SKU\", \"Descripcion\", \"ninguno\")",
        "columna_remota.txt": "[Catalogo.Precio] + [Catalogo.[Precio]]",
        "numeros.txt": "1e308 * 10 + 0.5e-3 + .5 + 5. - 1E+2",
        "punto_y_coma.txt": "SI([Cantidad] > 0; [Importe] / [Cantidad]; 0)",
        "vacia.txt": "",
    }
    for nombre, texto in extra.items():
        escribir(d, nombre, texto)
    guardar_dicc("formula", nombres + [
        "(", ")", "[", "]", ",", ";", "=", "==", "<>", "!=", "<", "<=", ">", ">=", "+", "-", "*", "/", "%", "^",
        "&&", "||", "!", " Y ", " O ", " NO ", " AND ", " OR ", " NOT ", "VERDADERO", "FALSO", "TRUE", "FALSE",
        '"', "'", "\\", "[SKU]", "[Importe]", "[Cantidad]", "[Categoria]", "[Nombre]", "[Precio]", "[Fecha]",
        "[Activo]", "[ANTERIOR]", "[prev]", '"Catalogo"', '"SKU"', '"Precio"', '"Descripcion"',
        "1e308", "-1", "0", "2147483648", "1e9", '"2024-02-29"', '"9999-12-31 23:59:59"',
    ])


# --- receta: recipe documents ---------------------------------------------------------------------
def receta():
    d = limpiar("receta")
    escribir(d, "vacia.vrcp", "{}")
    escribir(d, "nueva.vrcp", '{\n  "version": 1,\n  "nombre": "Nueva receta",\n  "descripcion": "",\n  "pasos": []\n}')
    escribir(d, "completa.vrcp", """{
  "version": 1,
  "nombre": "Limpieza \\"mensual\\"",
  "descripcion": "línea 1\\nlínea 2",
  "pasos": [
    "EliminarFilasVacias",
    "EliminarDuplicados",
    {"FiltrarContiene": {"columna": null, "texto": "a"}},
    {"FiltrarContiene": {"columna": "SKU", "texto": "A"}},
    {"RenombrarColumna": {"actual": "Nombre", "nuevo": "Cliente"}},
    {"EliminarColumna": {"nombre": "Email"}},
    {"CambiarTipoColumna": {"nombre": "Cantidad", "tipo": "Porcentaje"}},
    {"AgregarColumnaCalculada": {"nombre": "Doble", "formula": "[Importe] * 2", "tipo": "Moneda"}},
    {"UnirTabla": {"alias_tabla_derecha": "Catalogo", "columna_izquierda": "SKU", "columna_derecha": "SKU",
                   "tipo": "SemiIzquierda", "solo_primera_coincidencia": true, "prefijo_derecha": "R_"}},
    {"AnexarTabla": {"alias_tabla": "Catalogo"}},
    {"OrdenarPorColumna": {"columna": "Importe", "ascendente": false}},
    {"TransformarTextoColumna": {"columna": "Cliente", "transformacion": "Titulo"}},
    {"TransformarTextoColumna": {"columna": "Categoria", "transformacion": {"RellenarVacios": "N/D"}}},
    {"FiltrarFormula": {"formula": "[Importe] > 0"}}
  ]
}""")
    escribir(d, "tolerante.vrcp", """{"autor": {"x": [1]}, "pasos": [{"OrdenarPorColumna": {"columna": "SKU", "otro": 1}},
  {"UnirTabla": {"alias_tabla_derecha": "Catalogo", "columna_izquierda": "SKU", "columna_derecha": "SKU"}},
  {"FiltrarContiene": {"texto": "t"}}, {"EliminarDuplicados": null}, {"EliminarColumna": ["Fecha"]},
  {"TransformarTextoColumna": {"columna": "Nombre", "transformacion": {"Mayusculas": null}}},
  {"TransformarTextoColumna": ["Nombre", {"RellenarVacios": "-"}]}], "nombre": "n"}""")
    escribir(d, "arreglo.vrcp", '[1, "a", "b", ["EliminarFilasVacias", {"AnexarTabla": ["Catalogo"]}]]')
    escribir(d, "fallo.vrcp", '{"pasos": [{"EliminarColumna": {"nombre": "Falta"}}, "EliminarDuplicados"]}')
    guardar_dicc("receta", [
        "{", "}", "[", "]", ":", ",", "null", "true", "false", '"version"', '"nombre"', '"descripcion"', '"pasos"',
        '"EliminarFilasVacias"', '"EliminarDuplicados"', '"FiltrarContiene"', '"RenombrarColumna"',
        '"EliminarColumna"', '"CambiarTipoColumna"', '"AgregarColumnaCalculada"', '"UnirTabla"', '"AnexarTabla"',
        '"OrdenarPorColumna"', '"TransformarTextoColumna"', '"FiltrarFormula"', '"columna"', '"texto"',
        '"actual"', '"nuevo"', '"tipo"', '"formula"', '"alias_tabla_derecha"', '"columna_izquierda"',
        '"columna_derecha"', '"solo_primera_coincidencia"', '"prefijo_derecha"', '"alias_tabla"',
        '"ascendente"', '"transformacion"', '"Mayusculas"', '"Minusculas"', '"Titulo"', '"RecortarEspacios"',
        '"RellenarVacios"', '"Izquierda"', '"Interna"', '"Derecha"', '"Completa"', '"SemiIzquierda"',
        '"AntiIzquierda"', '"Numero"', '"Texto"', '"Moneda"', '"Porcentaje"', '"Fecha"', '"Booleano"',
        '"Automatico"', '"Catalogo"', '"SKU"', '"Importe"', '"[Importe] > 0"',
    ])


# --- vdss: report template documents ----------------------------------------------------------------
def vdss():
    import json
    d = limpiar("vdss")
    estilo = {"tema": None, "tipografia": None, "acento_personalizado_hex": None, "densidad": "Estandar",
              "mostrar_indice_contenido": False, "etiqueta_clasificacion": ""}
    accion = {"guardar_respaldo": False, "carpeta_respaldo": "", "generar_borrador_correo_eml": False,
              "correo_destino": "", "correo_asunto": "Entrega de Reporte Ejecutivo — Velto Dossa"}

    def plantilla(bloques, **cambios):
        p = {"version": 1, "titulo": "Reporte Ejecutivo Velto",
             "subtitulo": "Informe generado sin conexión con Velto Dossa", "organizacion": "Mi Organización",
             "autor": "Analista", "pie_pagina": "Generado con Velto Dossa", "estilo": "EjecutivoCorporativo",
             "orientacion": "Vertical", "bloques": bloques, "accion_salida": accion,
             "siguiente_secuencia": len(bloques) + 1, "ruta_logo": "", "mostrar_numero_pagina": True,
             "estilo_doc": estilo, "modo_codigo_latex": False, "codigo_latex_documento": ""}
        p.update(cambios)
        return json.dumps(p, indent=2, ensure_ascii=False)

    def bloque(n, seccion, visible=True):
        return {"id": "sec-%d" % n, "visible": visible, "seccion": seccion}

    secciones = [
        {"PortadaYResumen": {"texto_introduccion": "Resumen \"estructurado\"\n", "mostrar_metadatos": True}},
        {"ResumenKpis": {"titulo": "Indicadores", "kpis": [
            {"titulo": "Total de Registros", "modo": "ConteoFilas", "prefijo": "", "sufijo": ""},
            {"titulo": "Completitud", "modo": "CompletitudGlobal", "prefijo": "", "sufijo": "%"},
            {"titulo": "Total Importe", "modo": {"SumaColumna": "Importe"}, "prefijo": "$", "sufijo": ""},
            {"titulo": "Promedio", "modo": {"PromedioColumna": "Precio"}, "prefijo": "", "sufijo": ""},
            {"titulo": "Fx", "modo": {"FormulaFx": "=SUMA([Importe])"}, "prefijo": "", "sufijo": ""}]}},
        {"TablaAgrupada": {"titulo": "Desglose por Categoria", "col_vudiv": "Categoria", "col_valor": "Importe",
                           "agregacion": "Suma", "top_n": 10, "incluir_barras_visuales": True}},
        {"TablaAgrupada": {"titulo": "Conteo", "col_vudiv": "Categoria", "col_valor": None,
                           "agregacion": "Conteo", "top_n": 0, "incluir_barras_visuales": False}},
        {"CalidadDeDatos": {"titulo": "Calidad", "max_columnas": 24}},
        {"MuestraTabular": {"titulo": "Muestra", "max_filas": 25, "columnas_incluidas": ["SKU", "Importe"]}},
        {"NotaConclusiones": {"titulo": "Conclusiones", "contenido": "Texto con \\ barra y ñ"}},
        {"DestacadoCallout": {"titulo": "Hallazgo", "nivel": "Critico", "contenido": "Stock bajo"}},
        {"FirmasAprobacion": {"titulo": "Firmas", "firmantes": [
            {"nombre": "Ana Ruiz", "cargo": "Gerencia", "area": "Ventas"}]}},
        {"SaltoPagina": {"etiqueta": "Salto"}},
        {"BloqueLatex": {"titulo": "Código", "codigo": "\\section{A}\n\\sum{Importe}", "mostrar_titulo": False}},
    ]
    escribir(d, "por_defecto.vdss", plantilla([bloque(1, secciones[0])], siguiente_secuencia=2))
    escribir(d, "todas_las_secciones.vdss", plantilla(
        [bloque(i + 1, s, i % 3 != 2) for i, s in enumerate(secciones)], orientacion="Horizontal",
        estilo_doc=dict(estilo, tema="ArenaElegante", tipografia="Serif", acento_personalizado_hex="#0a0b0c")))
    escribir(d, "vacia.vdss", plantilla([], modo_codigo_latex=True, codigo_latex_documento="\\table[12]"))
    escribir(d, "minima.vdss", '{"version": 1}')
    escribir(d, "arreglos.vdss", '[1, "t", "s", "o", "a", "p", {"OperativoCompacto": null}, "Horizontal", '
             '[["sec-2", false, {"NotaConclusiones": ["Cierre", "Texto"]}], '
             '["sec-1", true, {"ResumenKpis": ["K", [["a", {"SumaColumna": "Monto"}]]]}], '
             '{"seccion": {"FirmasAprobacion": ["F", [{}, []]]}, "id": "sec-1"}], [], 1]')
    escribir(d, "tolerante.vdss", '{"comentario": {"a": [1, 2]}, "version": 1, "bloques": [{"id": "sec-9", '
             '"seccion": {"DestacadoCallout": {"contenido": "c", "titulo": "t", "otro": [{}]}}}], '
             '"estilo_doc": {"tema": {"AzulEjecutivo": null}}}')
    escribir(d, "version_2.vdss", '{"version": 2}')
    guardar_dicc("vdss", [
        "{", "}", "[", "]", ":", ",", "null", "true", "false", "0", "-1", "1.0", "18446744073709551616",
        '"version"', '"titulo"', '"subtitulo"', '"organizacion"', '"autor"', '"pie_pagina"', '"estilo"',
        '"orientacion"', '"bloques"', '"accion_salida"', '"siguiente_secuencia"', '"ruta_logo"',
        '"mostrar_numero_pagina"', '"estilo_doc"', '"modo_codigo_latex"', '"codigo_latex_documento"', '"id"',
        '"visible"', '"seccion"', '"tema"', '"tipografia"', '"acento_personalizado_hex"', '"densidad"',
        '"mostrar_indice_contenido"', '"etiqueta_clasificacion"', '"guardar_respaldo"', '"carpeta_respaldo"',
        '"generar_borrador_correo_eml"', '"correo_destino"', '"correo_asunto"', '"PortadaYResumen"',
        '"ResumenKpis"', '"TablaAgrupada"', '"CalidadDeDatos"', '"MuestraTabular"', '"NotaConclusiones"',
        '"DestacadoCallout"', '"FirmasAprobacion"', '"SaltoPagina"', '"BloqueLatex"', '"texto_introduccion"',
        '"mostrar_metadatos"', '"kpis"', '"modo"', '"prefijo"', '"sufijo"', '"ConteoFilas"', '"CompletitudGlobal"',
        '"SumaColumna"', '"PromedioColumna"', '"FormulaFx"', '"col_vudiv"', '"col_valor"', '"agregacion"',
        '"top_n"', '"incluir_barras_visuales"', '"max_columnas"', '"max_filas"', '"columnas_incluidas"',
        '"contenido"', '"nivel"', '"firmantes"', '"nombre"', '"cargo"', '"area"', '"etiqueta"', '"codigo"',
        '"mostrar_titulo"', '"Conteo"', '"Suma"', '"Promedio"', '"Minimo"', '"Maximo"', '"Info"', '"Exito"',
        '"Advertencia"', '"Critico"', '"Recomendacion"', '"Vertical"', '"Horizontal"', '"sec-1"',
        '"EjecutivoCorporativo"', '"AuditoriaCalidad"', '"OperativoCompacto"', '"ResumenFinanciero"',
        '"CorporativoRosa"', '"AcademicoLatex"', '"Sans"', '"Serif"', '"MonoTecnico"', '"Amplia"', '"Estandar"',
        '"Compacta"',
    ])


# --- vdsh: dashboard documents ------------------------------------------------------------------
def vdsh():
    d = limpiar("vdsh")
    datos = RAIZ / "velto_vanta_core" / "tests" / "data"
    for f in ["nuevo.vdsh", "ejecutivo.vdsh"]:
        shutil.copy(datos / f, d / f)
    escribir(d, "minimo.vdsh", '{"version": 1}')
    escribir(d, "version_2.vdsh", '{"version": 2}')
    escribir(d, "arreglos.vdsh", '[1, "Ventas", null, [["p", "n", 2, {"Libre": null}, 10, false, '
             '[["w", "t", "", 2, 300, "Lima", 1.5, 2, 640, {"TarjetaKpi": [{"FormulaPersonalizada": ["=1"]}, "Numero"]}]], '
             '[["s", "t", false, {"RangoNumerico": ["x", 1, null]}]]]], 0, 3, ["EjecutivoClaro", [1, 2, 3]], '
             '[["a"], true, "x", [["Zona", ["b", "a"]]], [["m", {"Division": ["a", "b"]}]]]]')
    escribir(d, "tolerante.vdsh", '{"comentario": [[{"a": 1}]], "version": 1, "paginas": [{"id": "p", "nombre": "n", '
             '"widgets": [{"id": "w", "titulo": "t", "x": null, "tipo": {"BarrasSegmentadas": {"col_categoria": "c", '
             '"col_segmento": "s", "agregacion": "Suma", "top_categorias": 3, "top_segmentos": 2, "otro": {}}}}, '
             '{"id": "w2", "titulo": "t", "tipo": {"LineaTiempo": {"col_fecha": "f", "agregacion": "Conteo"}}}], '
             '"slicers": [{"id": "s", "titulo": "t", "tipo": {"Categorias": {"col": "c", "seleccionadas": ["b", "a", "b"]}}}]}], '
             '"pagina_activa": 9, "estilo": {"tema": {"VeltoPapelEditorial": null}}}')
    guardar_dicc("vdsh", [
        "{", "}", "[", "]", ":", ",", "null", "true", "false", "0", "-1", "1.0", "1e39", "18446744073709551616",
        '"version"', '"nombre"', '"ruta_origen_sugerida"', '"paginas"', '"pagina_activa"', '"siguiente_secuencia"',
        '"estilo"', '"plan_datos"', '"id"', '"columnas_cuadricula"', '"modo_lienzo"', '"tamano_rejilla"',
        '"ajustar_a_rejilla"', '"widgets"', '"slicers"', '"titulo"', '"subtitulo"', '"ancho_columnas"', '"altura_px"',
        '"color_acento"', '"pos_x"', '"pos_y"', '"ancho_libre_px"', '"tipo"', '"activo"', '"tema"',
        '"color_fondo_custom"', '"mostrar_rejilla_fondo"', '"columnas_excluidas"', '"descartar_filas_vacias"',
        '"descartar_ceros_en"', '"exclusiones_categoria"', '"columnas_calculadas"', '"columna"', '"valores_excluidos"',
        '"operacion"', '"TarjetaKpi"', '"BarrasCategoria"', '"Pareto"', '"DonaComposicion"', '"LineaTendencia"',
        '"LineaTiempo"', '"Histograma"', '"BarrasSegmentadas"', '"MatrizCruce"', '"Dispersion"', '"TablaPivot"',
        '"ColumnaAgregada"', '"FormulaPersonalizada"', '"Categorias"', '"RangoNumerico"', '"TextoContiene"', '"Resta"',
        '"MargenPorcentaje"', '"Multiplicacion"', '"Division"', '"Suma"', '"Conteo"', '"Mediana"', '"Mes"', '"Libre"',
        '"Cuadricula"', '"Azul"', '"VudivVeltoOscuro"', '"modo"', '"formato"', '"col_valor"', '"agregacion"', '"top_n"',
        '"ordenar_desc"', '"col_categoria"', '"col_x"', '"col_y"', '"seleccionadas"', '"min"', '"max"',
    ])


# --- vplc: form documents ---------------------------------------------------------------------------
def vplc():
    d = limpiar("vplc")
    registros = '{"nombre_archivo": "F.csv", "encabezados": ["Folio", "Cantidad", "Precio", "Total", "Activo"], ' \
        '"filas": [[{"Texto": "REQ-009"}, {"Numero": 3.0}, {"Texto": "$1,250.50"}, "Vacia", {"Booleano": true}], ' \
        '[{"Texto": "req-010"}, {"Numero": null}], []]}'
    campo = ('{{"id": "{0}", "etiqueta": "{0}", "columna_destino": "{0}", "tipo": "{1}", "obligatorio": true, '
             '"permitir_duplicado": false, {2}}}')
    campos = ", ".join([
        campo.format("Folio", "FolioCodigo", '"valor_defecto": "REQ-001", "patron_prefijo": "REQ-", "mascara": "AAA-999"'),
        campo.format("Cantidad", "Numero", '"min_valor": 1, "max_valor": 1e300, "min_longitud": 1'),
        campo.format("Precio", "Moneda", '"visible_si_columna": "Activo", "visible_si_valor": ""'),
        campo.format("Total", "Moneda", '"formula_calculo": "=[Cantidad] * [Precio] - -(1 / 3)"'),
        campo.format("Activo", "Casilla", '"forzar_mayusculas": true'),
        campo.format("Nota", "Seccion", '"pos_x": 1.5, "ancho_px": 8'),
    ])
    escribir(d, "completo.vplc", '{"version": 1, "plantilla": {"nombre": "Compras", "descripcion": "d", "categoria": "c", '
             '"campos": [' + campos + '], "visual": {"modo_lienzo": {"Libre": null}, "paso_rejilla_libre": 8}}, '
             '"registros": ' + registros + '}')
    escribir(d, "minimo.vplc", '{"version": 7, "plantilla": {"nombre": "", "descripcion": "", "categoria": "", "campos": []}, '
             '"registros": {"nombre_archivo": "", "encabezados": [], "filas": []}}')
    escribir(d, "arreglos.vplc", '[1, ["F", "", "", [["a", "A", "A", "Escala", false, "", "", ["x"], null, null, 2, 9]], '
             '["Cuadricula", 3]], ["F.csv", ["A"], [[{"Numero": 4}]]]]')
    escribir(d, "tolerante.vplc", '{"otro": [{"a": [1]}], "registros": {"filas": [], "encabezados": ["A"], '
             '"nombre_archivo": "x", "formulas_celda": {"0:0": "=1"}}, "version": 1, "plantilla": {"campos": '
             '[{"tipo": {"Telefono": null}, "obligatorio": false, "id": "t", "etiqueta": "T", "columna_destino": "A", '
             '"extra": null}], "categoria": "", "descripcion": "", "nombre": "F"}}')
    guardar_dicc("vplc", [
        "{", "}", "[", "]", ":", ",", "null", "true", "false", "0", "-1", "1.0", "1e39", "255", "256", "4294967296",
        "18446744073709551615", '"version"', '"plantilla"', '"registros"', '"nombre"', '"descripcion"', '"categoria"',
        '"campos"', '"visual"', '"id"', '"etiqueta"', '"columna_destino"', '"tipo"', '"obligatorio"', '"valor_defecto"',
        '"ayuda"', '"opciones"', '"min_valor"', '"max_valor"', '"min_longitud"', '"max_longitud"', '"patron_prefijo"',
        '"permitir_duplicado"', '"ancho_completo"', '"mascara"', '"forzar_mayusculas"', '"escala_max"', '"ancho_cols"',
        '"pos_x"', '"pos_y"', '"ancho_px"', '"alto_px"', '"color_acento_campo"', '"visible_si_columna"',
        '"visible_si_valor"', '"formula_calculo"', '"modo_lienzo"', '"columnas_cuadricula"', '"mostrar_rejilla_libre"',
        '"paso_rejilla_libre"', '"tema_id"', '"texto_boton_enviar"', '"mostrar_barra_progreso"', '"nombre_archivo"',
        '"encabezados"', '"filas"', '"tipos_columnas"', '"simbolo_moneda"', '"formulas_columna"', '"formulas_celda"',
        '"Vacia"', '"Numero"', '"Texto"', '"Booleano"', '"TextoCorto"', '"TextoLargo"', '"Moneda"', '"Fecha"',
        '"ListaOpciones"', '"Casilla"', '"FolioCodigo"', '"Escala"', '"Correo"', '"Telefono"', '"SeleccionMultiple"',
        '"Seccion"', '"NotaInformativa"', '"Cuadricula"', '"Libre"', '"=[A] / [B]"', '"(999) 999-9999"', '"\\A"',
    ])


def reproductores_vplc():
    """Forms whose rules must stay bounded: nesting past the reader's limit, a calculation nested
    as deep as it is long, folios at the end of the number range and a long run of taken folios."""
    r = FUZZ / "reproducers" / "vplc"
    r.mkdir(parents=True, exist_ok=True)
    plantilla = ('{{"version": 1, "plantilla": {{"nombre": "F", "descripcion": "", "categoria": "", "campos": [{0}]}}, '
                 '"registros": {1}}}')
    sin_filas = '{"nombre_archivo": "", "encabezados": [], "filas": []}'
    escribir(r, "anidado_sin_cerrar.vplc", '{"version": 1, "x": ' + "[" * 500000)
    escribir(r, "anidado_profundo.vplc", '{"version": 1, "x": ' + "[" * 300000 + "]" * 300000 + "}")
    formula = "(" * 200000 + "1" + ")" * 200000 + " + " + "-" * 200000 + "1"
    escribir(r, "formula_anidada.vplc", plantilla.format(
        '{"id": "t", "etiqueta": "T", "columna_destino": "T", "tipo": "Numero", "obligatorio": false, '
        '"formula_calculo": "' + formula + '"}', sin_filas))
    filas = ", ".join('[{"Texto": "F-%d"}]' % i for i in range(2, 20002))
    escribir(r, "folios_ocupados.vplc", plantilla.format(
        '{"id": "f", "etiqueta": "F", "columna_destino": "F", "tipo": "FolioCodigo", "obligatorio": false, '
        '"permitir_duplicado": false}',
        '{"nombre_archivo": "", "encabezados": ["F"], "filas": [' + filas + ', [{"Texto": "F-1"}]]}'))
    escribir(r, "folio_al_limite.vplc", plantilla.format(
        '{"id": "f", "etiqueta": "F", "columna_destino": "F", "tipo": "FolioCodigo", "obligatorio": false}',
        '{"nombre_archivo": "", "encabezados": ["F"], "filas": [[{"Texto": "A-18446744073709551615"}]]}'))


# --- red: the control centre's network documents ---------------------------------------------
def red():
    d = limpiar("red")
    escribir(d, "catalogo.json", '{"nombre_servidor": "Servidor Velto", "version_suite_actual": "2.1.1", '
             '"total_paquetes": 2, "paquetes": [{"id": "tabro", "nombre": "Velto Tabro", "version": "2.1.1", '
             '"categoria": "Programas", "archivo": "/velto_tabro.zip", "tamano_bytes": 18446744073709551615, '
             '"sha256": "ab", "fecha_subida": "2026-12-01", "notas": "Hoja", "es_actualizacion_suite": true, '
             '"url_descarga": ""}, {"nombre": "Manual", "archivo": "m.pdf", "url_descarga": "HTTPS://otro/m.pdf"}, '
             '["x", "Plantillas", "1", "", "p.zip", 0, "", "", "", false, "/p/p.zip"]], '
             '"ultima_actualizacion": "hoy"}')
    escribir(d, "resumen.json", '{"total_equipos": 2, "total_eventos_red": 9, "equipos": [{"equipo": "PC-1", '
             '"version_suite": "2.1.0", "ultimo_contacto": "2026-12-01T10:00:00Z", "ultimo_modulo": "Velto Tabro", '
             '"eventos": 5}, ["PC-2"]], "modulos_mas_usados": [["Velto Tabro", 5], ["Velto Marvo", 0]]}')
    escribir(d, "manifiesto.json", '{\n  "version": "2.1.0-rc.1+b7",\n  "fecha_publicacion": "2026-11-21",\n  '
             '"canal": "Estable \u2014 Vudiv Velto",\n  "notas": [\n    "uno",\n    "dos"\n  ],\n  '
             '"ruta_instalador": "\\\\\\\\srv\\\\velto",\n  "obligatorio": false\n}')
    escribir(d, "evento.jsonl", '{"timestamp_utc":"2026-01-02T03:04:05Z","equipo":"PC-1","modulo":"Velto Marvo",'
             '"accion":"pulso_manual","detalle":"l\u00ednea","version_suite":"2.1.0","modo_red":true,'
             '"sincronizado_red":false}\n')
    escribir(d, "vacio.json", "{}")
    r = FUZZ / "reproducers" / "red"
    if r.exists():
        shutil.rmtree(r)
    r.mkdir(parents=True)
    # Nesting far past the reader's limit, skipped and read, and never closed.
    escribir(r, "anidado_desconocido.json", '{"version": "1", "x": ' + "[" * 60000 + "]" * 60000 + "}")
    escribir(r, "anidado_en_pares.json", '{"modulos_mas_usados": [' + "[" * 60000 + "]" * 60000 + "]}")
    escribir(r, "anidado_sin_cerrar.json", '{"paquetes": [{"nombre": "a", "archivo": "b", "x": ' + '{"k": ' * 150000)
    # 30000 packages of one-byte texts: the list grows with the text alone.
    escribir(r, "muchos_paquetes.json", '{"paquetes": [' + ",".join(['{"nombre":"a","archivo":"b"}'] * 30000) + "]}")
    guardar_dicc("red", [
        "{", "}", "[", "]", ":", ",", "null", "true", "false", "0", "-1", "1024.0", "18446744073709551615",
        "18446744073709551616", '"version"', '"Version"', '"fecha_publicacion"', '"canal"', '"notas"',
        '"ruta_instalador"', '"obligatorio"', '"nombre_servidor"', '"version_suite_actual"', '"total_paquetes"',
        '"paquetes"', '"ultima_actualizacion"', '"id"', '"nombre"', '"categoria"', '"archivo"', '"tamano_bytes"',
        '"sha256"', '"fecha_subida"', '"es_actualizacion_suite"', '"url_descarga"', '"total_equipos"',
        '"total_eventos_red"', '"equipos"', '"modulos_mas_usados"', '"equipo"', '"version_suite"',
        '"ultimo_contacto"', '"ultimo_modulo"', '"eventos"', '"timestamp_utc"', '"modulo"', '"accion"', '"detalle"',
        '"modo_red"', '"sincronizado_red"', '"2.1.0"', '"v2.1"', '"-rc10"', '"+build"', '"http://"', '"HTTPS://"',
        b"\xef\xbb\xbf",
    ])


# --- catalogo: the control centre's template catalogue ------------------------------------------------
def catalogo():
    d = limpiar("catalogo")
    escribir(d, "vacio.json", "{\n  \"version\": 1,\n  \"plantillas\": []\n}")
    escribir(d, "llaves.json", "{}")
    escribir(d, "completo.json", '{"version": 3, "extra": [1, {"x": null}], "plantillas": [{"nombre": "Presupuesto A\u00f1o", '
             '"descripcion": "l\u00ednea\\n\\"dos\\"", "categoria": "Finanzas", "archivo": "presupuesto.xlsx", '
             '"miniatura": "Presupuesto", "modulo_sugerido": " Sulko "}, {"nombre": "B", "archivo": "../b.sql", '
             '"miniatura": {"Sql": null}, "modulo_sugerido": null}, {"nombre": "C", "archivo": "/abs/c.vdsh"}]}')
    escribir(d, "posicional.json", '[1, [["A", "d", "c", "a.csv", "Flujo", "velto_rivel"], ["B", "", "", "b"]]]')
    r = FUZZ / "reproducers" / "catalogo"
    if r.exists():
        shutil.rmtree(r)
    r.mkdir(parents=True)
    # Nesting far past the reader's limit in a skipped member, and never closed.
    escribir(r, "anidado_desconocido.json", '{"x": ' + "[" * 60000 + "]" * 60000 + "}")
    escribir(r, "anidado_sin_cerrar.json", '{"plantillas": [{"nombre": "a", "archivo": "b", "x": ' + '{"k": ' * 150000)
    # 30000 entries of one-byte texts.
    escribir(r, "muchas_plantillas.json", '{"plantillas": [' + ",".join(['["a","","","b"]'] * 30000) + "]}")
    guardar_dicc("catalogo", [
        "{", "}", "[", "]", ":", ",", "null", "true", "0", "-1", "1.5", "4294967295", "4294967296",
        '"version"', '"plantillas"', '"nombre"', '"descripcion"', '"categoria"', '"archivo"', '"miniatura"',
        '"modulo_sugerido"', '"Tabla"', '"Presupuesto"', '"Finanzas"', '"Factura"', '"Calendario"', '"Formulario"',
        '"Auditoria"', '"Dashboard"', '"Sql"', '"Reporte"', '"Flujo"', '"DocumentoEnBlanco"', '"tabla"',
        '"velto_marvo"', '"Sulko"', '"\\u00f1"', b"\xef\xbb\xbf",
    ])


# --- manifiesto: the install manifest ---------------------------------------------------------------
def manifiesto():
    d = limpiar("manifiesto")
    escribir(d, "vacio.json", '{\n  "version": 1,\n  "carpeta": "/home/ana/.local/share/VudivVelto/SuiteVelto",\n  "entradas": []\n}\n')
    escribir(d, "instalacion.json", '{"version": 1, "carpeta": "/opt/Suite \\"Velto\\" $HOME", "entradas": ['
             '{"raiz": "Instalacion", "ruta": "", "tipo": "Carpeta", "componente": "suite"}, '
             '{"raiz": "Instalacion", "ruta": "velto_tabro", "tipo": "Archivo", "componente": "velto_tabro"}, '
             '{"raiz": "Instalacion", "ruta": "docs/guias/pareto.md", "tipo": "Archivo", "componente": "docs"}, '
             '{"raiz": "DatosUsuario", "ruta": "applications/velto_cotra.desktop", "tipo": "Archivo", "componente": "velto_cotra"}, '
             '{"raiz": "Escritorio", "ruta": "velto_cotra.desktop", "tipo": "Enlace"}, '
             '{"raiz": "Instalacion", "ruta": "application/x-velto-vctr=velto_cotra.desktop", "tipo": "Asociacion", "componente": "velto_cotra"}]}')
    escribir(d, "peligrosas.json", '{"carpeta": "/x", "extra": [1], "entradas": ['
             '{"raiz": "Instalacion", "ruta": "../etc/passwd", "tipo": "Archivo"}, '
             '{"raiz": "DatosUsuario", "ruta": "/etc/hostname", "tipo": "Archivo"}, '
             '{"raiz": "Escritorio", "ruta": "a/./b/../../..", "tipo": {"Carpeta": null}}, '
             '["Instalacion", "lib/..", "Enlace", "suite"]]}')
    r = FUZZ / "reproducers" / "manifiesto"
    if r.exists():
        shutil.rmtree(r)
    r.mkdir(parents=True)
    # Nesting far past the reader's limit, and 30000 entries of one-byte paths.
    escribir(r, "anidado.json", '{"carpeta": "/x", "entradas": ' + "[" * 60000 + "]" * 60000 + "}")
    escribir(r, "muchas_entradas.json", '{"carpeta": "/x", "entradas": [' +
             ",".join(['["Instalacion","a","Archivo"]'] * 30000) + "]}")
    guardar_dicc("manifiesto", [
        "{", "}", "[", "]", ":", ",", "null", "1", '"version"', '"carpeta"', '"entradas"', '"raiz"', '"ruta"',
        '"tipo"', '"componente"', '"Instalacion"', '"DatosUsuario"', '"Escritorio"', '"Archivo"', '"Carpeta"',
        '"Enlace"', '"Asociacion"', '".."', '"/"', '"./"', '"suite"',
    ])


# --- latex: Velto-TeX markup ------------------------------------------------------------------------
def latex():
    d = limpiar("latex")
    escribir(d, "documento.vtex",
             "% Documento Velto-TeX\n\\documentclass{article}\n\\title{X}\n\\section{\\var{titulo}}\n"
             "Elaborado por \\textbf{\\var{autor}} con \\var{filas} registros (\\var{completitud}).\n"
             "Total \\sum{Importe}, medio \\avg{Precio}, \\count{SKU} SKU, \\fx{=SUMA([Importe])}.\n\n"
             "\\subsection*{Detalle}\n\\table[3]\n\\groupby{Categoria}{Importe}[5]\n\\groupby{Nombre}\n"
             "\\hrule\n\\newpage\n")
    escribir(d, "en_linea.vtex",
             "Avance del 50\\% % comentario\n\\textcolor{#16A34A}{listo} \\textcolor{red}{rojo} "
             "\\emph{\\alpha} $x^{2}$ \\$5 costo $5 a\\\\b \\foo{bar} {\\bf x} \\large{G} \\small {p}\n"
             "\\textbf {x} \\textbf x \\texttt{c} \\underline{u} \\Sigma\\checkmark\\le\n")
    escribir(d, "formulas.vtex",
             "$$ \\frac{a+1}{\\sqrt{b}} \\cdot \\left( x \\right)^{2} $$\n\\[\na + b\n\\]\n"
             "\\begin{equation}\n\\text{Eficiencia} = \\frac{\\mathrm{Ventas}}{\\operatorname{meta}} \\times 100\\%\n"
             "\\end{equation}\n$$ \\frac{a} {b} \\sqrt[3]{x} \\cdots x_{i}^{10}\n")
    escribir(d, "entornos.vtex",
             "\\begin{itemize}\n\\item Uno\n  continúa\n\\item Dos\n\\end{itemize}\n"
             "\\begin{enumerate}\n\\item a\n\\end{enumerate}\n"
             "\\begin{tabular}{lr}\nRegión & Ventas \\\\ \\hline\nNorte & 10 \\\\\n\\end{tabular}\n"
             "\\begin{callout}[Stock bajo]{advertencia}\nQuedan \\textbf{3}.\n\\end{callout}\n"
             "\\begin{signatures}\nAna Ruiz | Gerente | Ventas \\\\\n|Gerente|\n\\end{signatures}\n"
             "\\begin{center}\nA\n\\end{center}\n\\begin{quote}\nq\n\\end{quote}\n"
             "\\begin{verbatim}\n50% x\n\\end{verbatim} % c\n\\begin{Itemize}\nx\n\\end{Itemize}\n")
    escribir(d, "mal_formado.vtex",
             "\\section Ventas\n\\section{Abierto\n\\groupby{Categoria}{Importe\n\\begin{itemize\n"
             "\\end{itemize}\n\\var{Total} \\var\n\\textbf{\\textit{a\\}b}} \\\\textbf{{a}}\n$$ sin cerrar\nresto\n")
    escribir(d, "escrituras.vtex",
             "\\section{Ωμέγα Привет 东京}\nŁódź \\textbf{Привет} \\texttt{λόγος} ἀρχή \x01\n\n"
             "Media $$ \\bar{x} = \\frac{\\sum_{i=1}^{n} x_i}{n} \\approx \\alpha + \\beta^{2} $$ fin "
             "$\\input{x}$ $\\text{a \\{α\\}}$ $x^$ $^^5c$ $\\left( a$ $e^\\frac12$\n"
             "\\begin{align}\na &= b \\\\\n\nc &= d\n\\end{align}\n"
             "\\begin{lstlisting}\n\\end{verbatim} Привет\n\\end{lstlisting}\n")
    guardar_dicc("latex", [
        "\\", "{", "}", "[", "]", "$", "$$", "%", "&", "\\\\", "\\{", "\\}", "\\%", "\n", "\\item", "\\hline",
        "\\section{", "\\subsection*{", "\\begin{", "\\end{", "itemize}", "enumerate}", "tabular}", "callout}",
        "signatures}", "verbatim}", "center}", "equation}", "\\[", "\\]", "\\textbf{", "\\textit{", "\\emph{",
        "\\underline{", "\\texttt{", "\\textcolor{", "#2563EB", "#abc", "\\frac{", "\\sqrt{", "\\text{",
        "\\mathrm{", "\\left(", "\\right)", "^{2}", "_{i}", "\\alpha", "\\Sigma", "\\cdot", "\\var{", "titulo}",
        "filas}", "\\fx{", "=SUMA([Importe])", "\\sum{", "\\avg{", "\\count{", "Importe}", "\\table", "[12]",
        "\\groupby{", "Categoria}", "[+3]", "[18446744073709551616]", "\\hrule", "\\newpage",
        "\\input{", "\\write18", "^^", "^", "_", "'", "\\left", "\\right", "\\sqrt[", "\\mbox{", "lstlisting}",
        "α", "Привет", "东",
    ])


# --- reporte: template + NUL + markup, compiled and written as PDF ----------------------------------
def reporte():
    """Pairs of the template documents and markup texts above, and texts with characters the
    PDF must escape or replace."""
    d = limpiar("reporte")
    vdss = CORPUS / "vdss"
    vtex = CORPUS / "latex"
    pares = [("todas_las_secciones.vdss", "entornos.vtex"), ("por_defecto.vdss", "documento.vtex"),
             ("vacia.vdss", "formulas.vtex"), ("tolerante.vdss", "mal_formado.vtex"),
             ("arreglos.vdss", "en_linea.vtex")]
    for plantilla, marcado in pares:
        escribir(d, plantilla.replace(".vdss", "") + "+" + marcado.replace(".vtex", ""),
                 (vdss / plantilla).read_bytes() + b"\0" + (vtex / marcado).read_bytes())
    escribir(d, "escapes", "\\section{Par (abierto \\\\ y ) cerrado}\nΣ \u03b1 \u2264 \u03b2 \t€ \x01 \U0001F600 中\n"
             "\\begin{verbatim}\n((( \\\\ )))\n\\end{verbatim}\n\\begin{center}\n)(\n\\end{center}\n")
    escribir(d, "largo", "\\begin{itemize}\n" + "\\item punto con texto largo que se envuelve en varias lineas\n" * 120
             + "\\end{itemize}\n\\newpage\n" + "\\table[120]\n" * 3)


def reproductores_latex():
    """Markup nested as deep as it is long: no step may follow the nesting on the stack or read
    the text again for every level."""
    r = FUZZ / "reproducers" / "latex"
    r.mkdir(parents=True, exist_ok=True)
    n = 20000
    escribir(r, "fracciones_anidadas.vtex", "$$" + "\\frac{" * n + "x" + "}{y}" * n + "$$\n")
    escribir(r, "raices_y_fracciones.vtex", "$$" + "\\sqrt{\\frac{1}{" * n + "x" + "}}" * n + "$$\n")
    escribir(r, "estilos_anidados.vtex", "\\textbf{" * n + "a" + "}" * n + "\n")
    escribir(r, "grupos_en_titulo.vtex", "\\section{" + "{" * n + "T" + "}" * n + "}\n")
    escribir(r, "comandos_sin_cerrar.vtex", "\\textbf{\\var{\\frac{" * n + "\n\\begin{callout}" + "[" * n + "\n")


# --- vslk: SQL workspace documents -----------------------------------------------------------------
def vslk():
    import json
    d = limpiar("vslk")
    tabla = {"nombre_archivo": "ventas", "encabezados": ["Folio", "Importe", "Activo", "Nota"],
             "filas": [[{"Texto": "V-1"}, {"Numero": 10200}, {"Booleano": True}, "Vacia"],
                       [{"Texto": "V-2"}, {"Numero": 0.5}, {"Booleano": False}, {"Texto": "O'Brien"}]],
             "tipos_columnas": ["Automatico", "Moneda", "Booleano"], "simbolo_moneda": " ",
             "formulas_columna": {"1": "=[Importe]*2"}, "formulas_celda": {"0:3": "=1"}}
    completo = {"version": 1, "nombre": "Espacio", "tablas": {"Ventas": tabla, "ventas": tabla},
                "script_sql": "SELECT * FROM ventas;\n", "consultas_guardadas": [
                    {"nombre": "q", "sql": "SELECT 1", "descripcion": "d"}, {"nombre": "sin", "sql": ""}],
                "borrador_json": "{\"a\": [1]}"}
    escribir(d, "completo.vslk", json.dumps(completo, ensure_ascii=False, indent=2))
    escribir(d, "nuevo.vslk", json.dumps({"version": 1, "nombre": "Espacio SQL Local", "tablas": {},
                                          "script_sql": "-- Escribe tus comandos SQL (Ctrl+Enter para ejecutar)\nSHOW TABLES;\n",
                                          "consultas_guardadas": [], "borrador_json": ""}, indent=2))
    escribir(d, "solo_version.vslk", '{"version": 1}')
    escribir(d, "version_2.vslk", '{"version": 2}')
    escribir(d, "arreglo.vslk", '[1, "n", {}, "s", [["q", "SELECT 1"]], ""]')
    escribir(d, "desconocido.vslk", '{"version": 1, "otro": {"a": [null, true]}, "tablas": {"t": {"nombre_archivo": "t", "encabezados": [], "filas": []}}}')
    guardar_dicc("vslk", ['"version"', '"nombre"', '"tablas"', '"script_sql"', '"consultas_guardadas"', '"borrador_json"',
                          '"sql"', '"descripcion"', '"nombre_archivo"', '"encabezados"', '"filas"', '"tipos_columnas"',
                          '"simbolo_moneda"', '"formulas_columna"', '"formulas_celda"', '"Numero"', '"Texto"',
                          '"Booleano"', '"Vacia"', '"Moneda"', '"Fecha"', "null", "true", "1e308", "{", "}", "[", "]"])


# --- json: the JSON and JSON Lines importer ---------------------------------------------------------
def json_importar():
    d = limpiar("json")
    escribir(d, "arreglo.json", '[{"id": 1, "cliente": {"nombre": "A", "ciudad": "B"}, "tags": ["x", 2, null]}, {"id": "0042"}]')
    escribir(d, "rutas.json", '{"data": {"ordenes": [{"folio": "OC-901", "subtotal": 12450.50, "pagado": true}]}, "n": [1, 2], "vacio": []}')
    escribir(d, "lineas.jsonl", '{"a": 1}\n\n{"a": 2, "b": {"c": {}}}\r\n{"b": [[1], {"k": "v"}]}\n')
    escribir(d, "bom.json", "\ufeff\ufeff  [1, \"  \", true, -0.0, 1e300]")
    escribir(d, "escalar.json", "42")
    escribir(d, "claves_con_punto.json", '{"a.b": [{"x.y": {"z": 1}}]}')
    guardar_dicc("json", ["{", "}", "[", "]", ":", ",", '"', "null", "true", "false", "\ufeff", "\n", "\r\n",
                          '"$"', '"data"', "1e400", "-0", "\\u0000", "\\ud800"])


# --- fuente: TrueType font files ------------------------------------------------------------------
def ttf(tablas):
    """A TrueType file of the given tables (tag -> bytes), with its directory."""
    etiquetas = sorted(tablas)
    n = len(etiquetas)
    potencia = 1 << (n.bit_length() - 1)
    salida = struct.pack(">IHHHH", 0x00010000, n, potencia * 16, potencia.bit_length() - 1, n * 16 - potencia * 16)
    desde = 12 + 16 * n
    cuerpo = b""
    for e in etiquetas:
        t = tablas[e]
        salida += e.encode() + struct.pack(">III", 0, desde + len(cuerpo), len(t))
        cuerpo += t + b"\0" * (-len(t) % 4)
    return salida + cuerpo


def fuente():
    """Small fonts of three glyphs (empty, a triangle, a composite of the triangle), mapped by
    cmap format 4 and by format 12, with short and long loca."""
    d = limpiar("fuente")
    triangulo = struct.pack(">hhhhhH", 1, 0, 0, 500, 700, 2) + struct.pack(">H", 0) + bytes([1, 1, 1]) \
        + struct.pack(">hhh", 0, 500, -250) + struct.pack(">hhh", 0, 700, -700)
    triangulo += b"\0" * (-len(triangulo) % 4)
    compuesto = struct.pack(">hhhhh", -1, 0, 0, 500, 700) + struct.pack(">HHbb", 0x0002, 1, 10, 0)
    compuesto += b"\0" * (-len(compuesto) % 4)
    glyf = triangulo + compuesto
    for largo_loca in (0, 1):
        if largo_loca:
            loca = struct.pack(">IIII", 0, 0, len(triangulo), len(glyf))
        else:
            loca = struct.pack(">HHHH", 0, 0, len(triangulo) // 2, len(glyf) // 2)
        head = struct.pack(">IIIIHHQQhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, 1000, 0, 0,
                           0, -200, 1000, 800, 0, 8, 2, largo_loca, 0)
        hhea = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 0, 1000, 0, 0, 1000, 1, 0, 0, 0, 0, 0, 0, 0, 3)
        maxp = struct.pack(">IH", 0x00005000, 3)
        hmtx = struct.pack(">HhHhHh", 500, 0, 600, 0, 700, 0)
        # Format 4: 'A' and 'B' to glyphs 1 and 2 by delta, the final 0xFFFF segment.
        fmt4 = struct.pack(">HHHHHHH", 4, 32, 0, 4, 4, 1, 0) + struct.pack(">HH", 0x0042, 0xFFFF) + b"\0\0" \
            + struct.pack(">HH", 0x0041, 0xFFFF) + struct.pack(">hh", 1 - 0x41, 1) + struct.pack(">HH", 0, 0)
        fmt12 = struct.pack(">HHIII", 12, 0, 28, 0, 1) + struct.pack(">III", 0x1D6FC, 0x1D6FD, 1)
        for nombre, sub in (("formato4", struct.pack(">HHHHI", 0, 1, 3, 1, 12) + fmt4),
                            ("formato12", struct.pack(">HHHHI", 0, 1, 3, 10, 12) + fmt12)):
            tablas = {"head": head, "hhea": hhea, "maxp": maxp, "hmtx": hmtx, "loca": loca, "glyf": glyf, "cmap": sub,
                      "prep": b"\xb0\x00"}
            escribir(d, f"{nombre}_loca{'larga' if largo_loca else 'corta'}.ttf", ttf(tablas))
    # Hostile fonts: a composite made of itself, a character map index past the file's end,
    # and a glyph count the loca table cannot hold.
    r = FUZZ / "reproducers" / "fuente"
    if r.exists():
        shutil.rmtree(r)
    r.mkdir(parents=True)
    a_si_mismo = struct.pack(">hhhhh", -1, 0, 0, 500, 700) + struct.pack(">HHbb", 0x0022, 2, 0, 0) \
        + struct.pack(">HHbb", 0x0002, 2, 0, 0)
    glyf_ciclo = triangulo + a_si_mismo
    loca_ciclo = struct.pack(">IIII", 0, 0, len(triangulo), len(glyf_ciclo))
    fuera = struct.pack(">HHHHHHH", 4, 32, 0, 4, 4, 1, 0) + struct.pack(">HH", 0x0042, 0xFFFF) + b"\0\0" \
        + struct.pack(">HH", 0x0041, 0xFFFF) + struct.pack(">hh", 0, 1) + struct.pack(">HH", 0xFFF0, 0)
    base = {"head": head, "hhea": hhea, "maxp": maxp, "hmtx": hmtx, "loca": loca_ciclo, "glyf": glyf_ciclo,
            "cmap": struct.pack(">HHHHI", 0, 1, 3, 1, 12) + fmt4}
    escribir(r, "compuesto_de_si_mismo.ttf", ttf(base))
    escribir(r, "indice_fuera_del_archivo.ttf", ttf(dict(base, cmap=struct.pack(">HHHHI", 0, 1, 3, 1, 12) + fuera)))
    escribir(r, "glifos_sin_loca.ttf", ttf(dict(base, maxp=struct.pack(">IH", 0x00005000, 0xFFFF))))


# --- reproducers: hostile inputs that once ran away -------------------------------------------
def reproductores():
    """Crafted inputs for faults the readers had: each must now end in a clear error,
    quickly and in little memory. Inputs found by the fuzzers are kept beside them as found."""
    r = FUZZ / "reproducers"
    for o in ["vtbr", "csv", "libro", "formula", "receta", "vdss", "vctr", "vslk", "json"]:
        (r / o).mkdir(parents=True, exist_ok=True)
    # 20000 columns over 5000 rows from 30 KB: every row was padded to the header's width.
    escribir(r / "csv", "columnas_sin_fin.csv", b"," * 20000 + b"\n" + b"1\n" * 5000)
    # A header of 16000 columns over 20000 one-field rows, 56 KB, would pad to 320 million
    # cells (over 3 GB).
    escribir(r / "csv", "filas_rellenadas_16000_columnas.csv", b"," * 16000 + b"\n" + b"1\n" * 20000)
    # Nesting far past the reader's limit inside members that are skipped.
    profundo = "[" * 60000 + "]" * 60000
    escribir(r / "vtbr", "anidado_profundo.vtbr", '{"version": 1, "desconocido": ' + profundo + "}")
    escribir(r / "receta", "anidado_profundo.vrcp", '{"desconocido": ' + profundo + "}")
    escribir(r / "vslk", "anidado_profundo.vslk", '{"version": 1, "desconocido": ' + profundo + "}")
    escribir(r / "json", "anidado_profundo.json", profundo)
    escribir(r / "json", "anidado_profundo.jsonl", '{"a": 1}\n{"a": 2}\n[1]\n' + profundo)
    escribir(r / "vdss", "anidado_profundo.vdss", '{"version": 1, "bloques": [{"id": "sec-1", "seccion": {"SaltoPagina": {"x": ' + profundo + "}}}]}")
    (r / "vdsh").mkdir(parents=True, exist_ok=True)
    # Unknown members of a dashboard are skipped without any depth limit: a million levels
    # of arrays, and objects inside a card's kind, must open.
    escribir(r / "vdsh", "anidado_sin_limite.vdsh", '{"version": 1, "desconocido": ' + "[" * 400000 + "]" * 400000 + "}")
    escribir(r / "vdsh", "anidado_en_un_tipo.vdsh", '{"version": 1, "paginas": [{"id": "p", "nombre": "n", "widgets": '
             '[{"id": "w", "titulo": "t", "tipo": {"Dispersion": {"col_x": "a", "col_y": "b", "max_puntos": 1, "x": '
             + '{"k": ' * 60000 + "0" + "}" * 60000 + "}}}]}]}")
    escribir(r / "vdsh", "anidado_sin_cerrar.vdsh", '{"version": 1, "desconocido": ' + "[" * 500000)
    escribir(r / "vctr", "anidado_profundo.vctr", '{"version": 1, "opciones": {"otra": ' + profundo + "}}")
    # A header of 880 KiB over 8000 rows that all change in its column, just under the replay
    # driver's 1 MiB inputs: every changed cell kept its own copy of the header (7 GB). The
    # header is blanks and then its name, so that, trimmed, it matches Comparada B's short one.
    escribir(r / "vctr", "encabezado_largo_8000_cambios.vctr",
             '{"version":1,"nombre":"n","tabla_base":{"nombre_archivo":"a","encabezados":["'
             + " " * (880 * 1024 - 1) + 'V"],"filas":[' + ",".join(["[]"] * 8000) + ']},'
             '"tabla_comparada":{"nombre_archivo":"b","encabezados":["V"],"filas":['
             + ",".join(['[{"Numero":1}]'] * 8000) + ']},"opciones":{}}')
    # One key name listed 12000 times over 12000 rows without cells on each side, 120 KB: every
    # row's key repeated its part and separator 12000 times (over 3 GB).
    tabla = '{"nombre_archivo":"t","encabezados":["V"],"filas":[' + ",".join(["[]"] * 12000) + "]}"
    escribir(r / "vctr", "clave_repetida_12000_veces.vctr",
             '{"version":1,"nombre":"n","tabla_base":' + tabla + ',"tabla_comparada":' + tabla
             + ',"opciones":{"columnas_clave":[' + ",".join(['"V"'] * 12000) + "]}}")
    # 25000 headers on each side, all of them key names and ignored names too, 800 KB: every
    # header was matched against every other (several times over), minutes of work.
    nombres = ",".join(f'"c{i}"' for i in range(25000))
    tabla = '{"nombre_archivo":"t","encabezados":[' + nombres + '],"filas":[]}'
    escribir(r / "vctr", "columnas_anchas_25000.vctr",
             '{"version":1,"nombre":"n","tabla_base":' + tabla + ',"tabla_comparada":' + tabla
             + ',"opciones":{"columnas_clave":[' + nombres + '],"columnas_ignoradas":[' + nombres + "]}}")
    # 30000 headers over 30000 rows without cells on each side, 700 KB: every pair of rows
    # was compared in every column (900 million empty cells, a minute).
    nombres = ",".join(f'"c{i}"' for i in range(30000))
    tabla = '{"nombre_archivo":"t","encabezados":[' + nombres + '],"filas":[' + ",".join(["[]"] * 30000) + "]}"
    escribir(r / "vctr", "filas_cortas_30000_columnas.vctr",
             '{"version":1,"nombre":"n","tabla_base":' + tabla + ',"tabla_comparada":' + tabla + ',"opciones":{}}')
    libros = DATOS / "libros"
    # One long text cell repeated over 1000 rows of 16384 columns.
    ods = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content'
           ' xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
           ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
           ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"><office:body>'
           '<office:spreadsheet><table:table table:name="R"><table:table-row table:number-rows-repeated="1000">'
           '<table:table-cell office:value-type="string" table:number-columns-repeated="16384"><text:p>'
           + "x" * 1000 + "</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet>"
           "</office:body></office:document-content>")
    escribir(r / "libro", "ods_textos_repetidos.ods", cambiar_partes(libros / "repetidas.ods", {"content.xml": lambda d: ods}))

    # Two cells, A1 and XFD2047: a rectangle of 33 million cells from 19 KB.
    def disperso(d):
        t = d.decode()
        i, j = t.index("<sheetData>") + len("<sheetData>"), t.index("</sheetData>")
        return t[:i] + '<row r="1"><c r="A1"><v>1</v></c></row><row r="2047"><c r="XFD2047"><v>2</v></c></row>' + t[j:]
    escribir(r / "libro", "xlsx_disperso.xlsx", cambiar_partes(libros / "openpyxl.xlsx", {"xl/worksheets/sheet1.xml": disperso}))

    # Sector chains of an xls that loop: the directory's onto itself, the workbook stream's
    # (in the mini stream) back to its start.
    xls = bytearray((libros / "libreoffice.xls").read_bytes())
    tam = 1 << struct.unpack_from("<H", xls, 0x1E)[0]
    fat0, directorio, minifat = (struct.unpack_from("<I", xls, o)[0] for o in (0x4C, 0x30, 0x3C))
    v = bytearray(xls)
    struct.pack_into("<I", v, (fat0 + 1) * tam + 4 * directorio, directorio)
    escribir(r / "libro", "xls_cadena_directorio.xls", bytes(v))
    v = bytearray(xls)
    struct.pack_into("<I", v, (minifat + 1) * tam + 4 * 5, 0)
    escribir(r / "libro", "xls_cadena_mini.xls", bytes(v))
    reproductores_latex()


# --- vfrz: the connector profile; conector: its readers of outside files --------------------
def vfrz():
    d = limpiar("vfrz")
    escribir(d, "vacio.vfrz", "{}")
    escribir(d, "completo.vfrz", """{
  "version": 3,
  "nombre": "Perfil \\u00f1 \\"x\\"",
  "modo": "ConversorUniversal",
  "ruta_origen": "/datos/a.pdf",
  "opciones_pdf": {"tolerancia_y": 2.5, "umbral_espacio_col": 18, "primera_fila_encabezados": false},
  "opciones_ocr": {"motor": {"TesseractLocal": null}, "idioma": "es", "ruta_tesseract": "", "separador": "PuntoYComa",
                   "primera_fila_encabezados": true, "ignorar_lineas_vacias": false, "max_paginas_pdf": 0},
  "formato_salida": "Vtbr",
  "ruta_carpeta": null,
  "incluir_subcarpetas": true,
  "extensiones_filtro": "csv; json",
  "incluir_col_origen": false,
  "opciones_renombrado": {"sin_acentos": false, "espacios_a_guion_bajo": true, "minusculas": true, "prefijo": "p_", "sufijo": ""}
}""")
    escribir(d, "arreglos.vfrz", '[1, "n", "Carpetas", null, [4, 18], ["Automatico", "es-MX"], "Csv"]')
    escribir(d, "tolerante.vfrz", '{"otro": [{"a": [1]}], "opciones_pdf": {"tolerancia_y": 1e39, "x": null}}')
    guardar_dicc("vfrz", ["version", "nombre", "modo", "ruta_origen", "opciones_pdf", "tolerancia_y",
                          "umbral_espacio_col", "primera_fila_encabezados", "opciones_ocr", "motor", "idioma",
                          "ruta_tesseract", "separador", "ignorar_lineas_vacias", "max_paginas_pdf", "formato_salida",
                          "ruta_carpeta", "incluir_subcarpetas", "extensiones_filtro", "incluir_col_origen",
                          "opciones_renombrado", "sin_acentos", "espacios_a_guion_bajo", "minusculas", "prefijo",
                          "sufijo", "ExtractorPdf", "OcrEscaneo", "ConversorUniversal", "Carpetas", "WindowsOcr",
                          "TesseractLocal", "EspaciosMultiples", "Tabulador", "BarraVertical", "PuntoYComa",
                          "UnaSolaColumna", "Csv", "Excel", "Json", "Jsonl", "Xml", "Vtbr", "null", "true", "false"])
    r = FUZZ / "reproducers" / "vfrz"
    r.mkdir(parents=True, exist_ok=True)
    escribir(r, "anidado_en_clave_desconocida.vfrz", '{"x": ' + "[" * 200000 + "]" * 200000 + "}")
    escribir(r, "registro_anidado_sin_cerrar.vfrz", '{"opciones_pdf": ' + "[" * 200000)


def zip_de(miembros, metodo=zipfile.ZIP_STORED):
    salida = io.BytesIO()
    with zipfile.ZipFile(salida, "w", metodo) as z:
        for nombre, datos in miembros:
            z.writestr(zipfile.ZipInfo(nombre, date_time=(2024, 1, 1, 0, 0, 0)), datos, compress_type=metodo)
    return salida.getvalue()


def conector():
    """The first byte chooses the reader: 0 JSON, 1 JSON Lines, 2 XML, 3 ZIP."""
    d = limpiar("conector")
    json_ = [("objetos.json", '[{"nombre": "Ana", "edad": 30, "dir": {"calle": "Sol", "n": [1, null, "x"]}}, {"ciudad": "Lima"}]'),
             ("envuelto.json", '{"meta": {"v": 1}, "datos": [[1, 2], [3, {"a": true}]], "otros": [1]}'),
             ("valor.json", '"007"')]
    for nombre, texto in json_:
        escribir(d, nombre, b"\x00" + texto.encode())
    escribir(d, "lineas.jsonl", b"\x01" + b'{"a": 1}\r\n\n[1, 2]\n"x"\n{"b": {"c": null}}')
    xml = [("productos.xml", '<?xml version="1.0"?><!DOCTYPE p [<!ENTITY e "x">]><productos><!-- c -->'
            '<producto id="1"><nombre>T&amp;e &#241;</nombre><precio moneda="MXN">5</precio><tel>1</tel><tel>2</tel>'
            '</producto><producto><dato nombre="total"><![CDATA[ 10 ]]></dato><dir><calle>Sol</calle></dir></producto>'
            '</productos>'),
           ("simple.xml", "<r><v>1</v><v>2</v></r><otra a='1'/>")]
    for nombre, texto in xml:
        escribir(d, nombre, b"\x02" + texto.encode())
    escribir(d, "archivo.zip", b"\x03" + zip_de([("a.csv", "id,v\n1,x\n"), ("c/", ""), ("c/b.json", '[{"id": 2}]'),
                                                  ("d.xml", "<r><id>3</id><id>4</id></r>"), ("e.jsonl", '{"id": 5}'),
                                                  ("f.tsv", "id\tv\n6\ty\n"), ("i.png", "x")]))
    escribir(d, "desinflado.zip", b"\x03" + zip_de([("a.csv", "a;b\n1;2\n" * 20)], zipfile.ZIP_DEFLATED))
    guardar_dicc("conector", ["{", "}", "[", "]", '":', "null", "true", "false", "1e400", "<", "</", "/>", "<!--", "-->",
                              "<![CDATA[", "]]>", "<!DOCTYPE", "<?xml", "?>", "&amp;", "&#x", "&lt;", ' nombre="',
                              "PK\x03\x04", "PK\x01\x02", "PK\x05\x06", ".csv", ".json", ".xml", ".jsonl", ".xlsx"])
    r = FUZZ / "reproducers" / "conector"
    r.mkdir(parents=True, exist_ok=True)
    escribir(r, "json_anidado_100000.json", b"\x00" + b"[" * 100000 + b"]" * 100000)
    escribir(r, "json_objetos_sin_cerrar.json", b"\x00" + b'{"a":' * 100000)
    escribir(r, "jsonl_anidado.jsonl", b"\x01" + b'{"a": 1}\n' + b"[" * 300000)
    escribir(r, "xml_anidado_100000.xml", b"\x02" + b"<a>" * 100000 + b"</a>" * 100000)
    escribir(r, "xml_comentarios.xml", b"\x02<r>" + b"<!---->" * 100000 + b"<v>1</v><v>2</v></r>")
    escribir(r, "xml_entidad_expansiva.xml", b"\x02" + (
        '<!DOCTYPE r [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">'
        '<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">]>'
        '<r><v>&d;&d;&d;&d;</v><v>x</v></r>').encode())
    escribir(r, "xml_atributos_sin_fin.xml", b"\x02<r a" + b" b=" * 100000 + b"/>")
    # One element of 80,000 distinct attributes: each name checked against the others.
    escribir(r, "xml_80000_atributos.xml",
             b"\x02<r><v" + b"".join(b' a%d="1"' % i for i in range(80000)) + b"/><v/></r>")
    # One row of 30,000 distinct columns over 30,000 records with one field each.
    escribir(r, "jsonl_columnas_30000.jsonl", b"\x01" + "\n".join('{"c%d": %d}' % (i, i) for i in range(30000)).encode())
    # A member that declares more than it holds, in an archive whose directory lies about offsets.
    z = bytearray(zip_de([("a.csv", "a\n1\n"), ("b.csv", "b\n2\n")]))
    i = z.find(b"PK\x01\x02")
    z[i + 24:i + 28] = (0x7FFFFFFF).to_bytes(4, "little")
    escribir(r, "zip_tamano_falso.zip", b"\x03" + bytes(z))
    # A size of 0xFFFFFFFF without its 64-bit record, and a member that declares 10 bytes and
    # inflates to 800 KB, in its own header and in the directory.
    z = bytearray(zip_de([("a.csv", "a\n1\n")]))
    i = z.find(b"PK\x01\x02")
    z[i + 24:i + 28] = (0xFFFFFFFF).to_bytes(4, "little")
    escribir(r, "zip_tamano_ffffffff.zip", b"\x03" + bytes(z))
    z = bytearray(zip_de([("a.csv", "v\n" + "1234567\n" * 100000)], zipfile.ZIP_DEFLATED))
    i = z.find(b"PK\x01\x02")
    z[i + 24:i + 28] = (10).to_bytes(4, "little")
    z[22:26] = (10).to_bytes(4, "little")
    escribir(r, "zip_miembro_que_miente.zip", b"\x03" + bytes(z))


def cambiar_partes(origen, cambios):
    """The zip re-packed with stored entries, some parts replaced."""
    salida = io.BytesIO()
    with zipfile.ZipFile(origen) as z, zipfile.ZipFile(salida, "w", zipfile.ZIP_STORED) as w:
        for info in z.infolist():
            datos = z.read(info.filename)
            if info.filename in cambios:
                datos = cambios[info.filename](datos)
            w.writestr(zipfile.ZipInfo(info.filename, date_time=(2024, 1, 1, 0, 0, 0)), datos)
    return salida.getvalue()


# --- manual: the documentation viewer's reading of manuals and legal texts -------------------------
def manual():
    d = limpiar("manual")
    escribir(d, "manual.md",
             "# Manual\nTexto con **negrita** y `codigo`.\n## Tablas\n| **A** | `b` | c |\n|:---:|---:|---|\n"
             "| 1 | 2 |\n||x|\n\n```python\n  x = 1\n```\n### Nivel 3\n#### cuatro\n> cita\n- punto\n"
             "    * sangrado\n---\n----\n1. numerado\r\n")
    escribir(d, "sin_cerrar.md", "```\nuno\ndos")
    escribir(d, "legal.txt", "LICENCIA\n====\n1.1 Objeto\n  3. Uso\nArt 2\n7\n")
    r = FUZZ / "reproducers" / "manual"
    if r.exists():
        shutil.rmtree(r)
    r.mkdir(parents=True)
    # A table of 50,000 rows, 25,000 empty code blocks and a row of 100,000 pipes.
    escribir(r, "tabla_larga.md", "| a |\n|---|\n" + "|x|\n" * 50000)
    escribir(r, "vallas.md", "```\n" * 50000)
    escribir(r, "tuberias.md", "| h |\n|---|\n" + "|" * 100000 + "\n")
    guardar_dicc("manual", ["```", "|", "---", ":---:", "# ", "## ", "### ", "#### ", "> ", "- ", "* ", "**", "`",
                            "\r\n", "\n", "====", "1.1 "])
# --- pdf: the connector's PDF text and table extractor ----------------------------------------
def pdf_objeto(diccionario, cuerpo):
    return diccionario + b"\nstream\n" + cuerpo + b"\nendstream\n"


def pdf_cuerpo(diccionario, cuerpo):
    """A stream object's dictionary (its /Length added) and body."""
    return diccionario[:-2] + b" /Length %d >>\nstream\n" % len(cuerpo) + cuerpo + b"\nendstream"


def pdf_documento(objetos):
    """A PDF of the objects given, numbered from 1, with its cross-reference table."""
    s = b"%PDF-1.7\n"
    posiciones = []
    for i, o in enumerate(objetos):
        posiciones.append(len(s))
        s += b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n"
    xref = len(s)
    s += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objetos) + 1)
    for p in posiciones:
        s += b"%010d 00000 n \n" % p
    return s + b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objetos) + 1, xref)


def pdf():
    """A first byte with its low bit set lays out with the smallest distances and no headers."""
    import zlib
    d = limpiar("pdf")
    tabla = (b"BT /F1 12 Tf 72 700 Td (Producto) Tj 150 0 Td (Cantidad) Tj ET\n"
             b"BT /F1 12 Tf 72 680 Td [(Tornillo) -250 (fino)] TJ 150 0 Td (120) Tj ET\n"
             b"BT 72 660 Td <FEFF00D1006F> Tj 150 0 Td <E9> Tj T* (x) ' 1 2 (y) \" ET")
    escribir(d, "texto.pdf", b"%PDF-1.4\n" + pdf_objeto(b"<< /Length 1 >>", tabla))
    escribir(d, "comprimido.pdf", b"%PDF-1.5\n" + pdf_objeto(b"<< /Filter /FlateDecode >>", zlib.compress(tabla)))
    escribir(d, "matrices.pdf", b"&PDF\n" + pdf_objeto(b"<< >>", b"q 2 0 0 2 100 100 cm BT 10 10 Td (a) Tj ET Q "
                                                      b"BT 1 0 0 1 50 60 Tm 20 TL (b) Tj T* [(c) -1000 (d) 120 (e)] TJ "
                                                      b"0 -14 TD (f\\051\\n\\\n) Tj ET"))
    escribir(d, "imagen.pdf", b"%PDF-1.4\n" + pdf_objeto(b"<< /Subtype /Image >>", b"\xff" * 40) +
             pdf_objeto(b"<< >>", b"q 100 0 0 100 0 0 cm /Im0 Do Q"))
    escribir(d, "sin_cabecera.bin", b"\x01x stream\r\nBT (a)Tj ET\r\nendstream")
    guardar_dicc("pdf", ["%PDF", "stream\n", "\nendstream", "/FlateDecode", "/Subtype /Image", "/DCTDecode", "BT", "ET",
                         "Tj", "TJ", "Td", "TD", "Tm", "T*", "Tf", "TL", "cm", " q ", " Q ", "'", '"', "(", ")", "<", ">",
                         "<<", ">>", "[", "]", "\\", "<FEFF", "-1000", "-250", "1e39", "/Font", "/XObject", "/Form", "Do",
                         "/ToUnicode", "/Differences", "/Widths", "/W", "/Encoding", "/Identity-H", "/Type0", "beginbfrange",
                         "beginbfchar", "begincodespacerange", " re ", " f ", " S ", " m ", " l ", " 0 R"])
    r = FUZZ / "reproducers" / "pdf"
    r.mkdir(parents=True, exist_ok=True)
    flate = b"<< /Filter /FlateDecode >>"
    # (A stream that inflates past its 256 MB limit is left to the unit tests, which lower the
    # limit: at full size it takes seconds under the sanitizers.)
    # A million saved matrices, never restored.
    escribir(r, "q_sin_fin.pdf", b"%PDF-1.4\n" + pdf_objeto(flate, zlib.compress(b"BT (a) Tj ET " + b"q " * 1000000, 9)))
    # One row of 6,000 cells over 6,000 rows of one.
    ancha = b"BT " + b"(a)Tj 30 0 Td " * 6000 + b"ET BT " + b"0 -5 Td (b)Tj " * 6000 + b"ET"
    escribir(r, "tabla_desmesurada.pdf", b"%PDF-1.4\n" + pdf_objeto(flate, zlib.compress(ancha, 9)))
    escribir(r, "cadena_sin_cerrar.pdf", b"%PDF-1.4\n" + pdf_objeto(b"<< >>", b"BT " + b"(" * 200000 + b" Tj ET"))
    escribir(r, "arreglo_sin_cerrar.pdf", b"%PDF-1.4\n" + pdf_objeto(b"<< >>", b"BT Tj [" + b"<<(" * 40000))
    escribir(r, "palabras_stream.pdf", b"%PDF-1.4\n" + b"x stream\n" * 20000 + b"endstream")
    escribir(r, "numeros_sin_operador.pdf",
             b"%PDF-1.4\n" + pdf_objeto(flate, zlib.compress(b"Tj " + b"1e39 -0.5 " * 300000, 9)))
    escribir(r, "fragmentos_por_millar.pdf",
             b"%PDF-1.4\n" + pdf_objeto(flate, zlib.compress(b"BT " + b"(a)Tj 0 -1 Td " * 50000 + b"ET", 9)))
    # A small file of many fragments, once and three times (the benchmarks take the same at
    # 256 MiB a stream), and one array of four million strings shown as one fragment.
    muchos = pdf_objeto(flate, zlib.compress(b"BT " + b"(x)Tj" * ((1 << 20) // 5) + b" ET", 9))
    escribir(r, "fragmentos_1mib.pdf", b"%PDF-1.4\n" + muchos)
    escribir(r, "fragmentos_1mib_tres_veces.pdf", b"%PDF-1.4\n" + muchos * 3)
    escribir(r, "arreglo_4_millones.pdf",
             b"%PDF-1.4\n" + pdf_objeto(flate, zlib.compress(b"BT [" + b"(x)" * 4000000 + b"] TJ ET", 9)))
    # Text in fonts that number their glyphs, as LibreOffice and Chromium write it.
    escribir(r, "glifos_numerados.pdf", b"%PDF-1.4\n" + pdf_objeto(b"<< >>", b"BT /F1 10 Tf [<0102>3<0304>] TJ "
                                                                     b"0 -12 Td <2225> Tj /F2 10 Tf <00260044> Tj ET"))
    # Documents read through their objects: fonts with each kind of map and widths, a form
    # with its own resources, a page of codes no map knows, an image; the seed every
    # mutation of the fonts, pages and forms starts from.
    cmap = (b"1 begincodespacerange <0000> <FFFF> endcodespacerange 2 beginbfchar <0003> <0048> <0005> <FB01> "
            b"endbfchar 1 beginbfrange <0010> <0012> <0430> endbfrange")
    contenido = (b"BT /F1 12 Tf 72 700 Td (La o\\034cina) Tj 1 0 0 1 72 680 Tm (\\101\\102) Tj ET "
                 b"BT /F2 10 Tf 12 0 0 12 72 660 Tm <000300100011> Tj [<0012> -300 <0005>] TJ ET "
                 b"q 1 0 0 1 50 50 cm /Fm Do Q q 10 0 0 10 0 0 cm /Im Do Q 0 0 1 20 re f 30 0 m 30 40 l S")
    objetos = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /Font << /F1 7 0 R "
        b"/F2 8 0 R >> /XObject << /Fm 10 0 R /Im 11 0 R >> >> >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R /Resources << /Font << /F3 12 0 R >> >> >>",
        pdf_cuerpo(b"<< /Filter /FlateDecode >>", zlib.compress(contenido)),
        pdf_cuerpo(b"<< >>", b"BT /F3 10 Tf 72 700 Td <001200130014> Tj ET"),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /CMR10 /FirstChar 28 /Widths [556 556] /Encoding << /Differences "
        b"[28 /fi /fl 65 /afii10017 /afii10018] >> >>",
        b"<< /Type /Font /Subtype /Type0 /BaseFont /A /Encoding /Identity-H /DescendantFonts [13 0 R] /ToUnicode 9 0 R >>",
        pdf_cuerpo(b"<< >>", cmap),
        pdf_cuerpo(b"<< /Type /XObject /Subtype /Form /BBox [0 0 9 9] /Matrix [1 0 0 1 5 5] /Resources << /Font << /G 7 0 R >> "
                   b"/XObject << /Fm 10 0 R >> >> >>", b"BT /G 9 Tf (\\034) Tj ET /Fm Do"),
        pdf_cuerpo(b"<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>",
                   b"\xff"),
        b"<< /Type /Font /Subtype /Type0 /BaseFont /B /Encoding /Identity-H /DescendantFonts [13 0 R] >>",
        b"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /A /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
        b"/Supplement 0 >> /DW 500 /W [16 [600 610] 3 5 520] >>",
    ]
    escribir(d, "objetos.pdf", pdf_documento(objetos))
    # Forms that draw forms a hundred times, ten deep (10^20 draws as written), and one large
    # form drawn a thousand times: both end in their message.
    formas = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              b"<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /XObject << /X 5 0 R >> >> >>",
              pdf_cuerpo(b"<< >>", b"/X Do")]
    for i in range(10):
        siguiente = b"/Resources << /XObject << /X %d 0 R >> >>" % (6 + i) if i < 9 else b""
        formas.append(pdf_cuerpo(b"<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] " + siguiente + b" >>",
                                 b"/X Do " * 100 if i < 9 else b"0 0 m"))
    escribir(r, "formas_cien_veces_diez_niveles.pdf", pdf_documento(formas))
    grande = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              b"<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /XObject << /G 5 0 R >> >> >>",
              pdf_cuerpo(b"<< >>", b"/G Do " * 1000),
              pdf_cuerpo(b"<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Filter /FlateDecode >>",
                         zlib.compress(b" " * (1 << 20), 9))]
    escribir(r, "forma_de_1mib_mil_veces.pdf", pdf_documento(grande))
    # A ToUnicode map of a million ranges over the whole code space, for one font.
    rangos = b"1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange " + \
        b"1 beginbfrange <00000000> <FFFFFFFF> <0041> endbfrange " * 200000
    mapa = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F 5 0 R >> >> >>",
            pdf_cuerpo(b"<< >>", b"BT /F 9 Tf <0000000100000002> Tj ET"),
            b"<< /Type /Font /Subtype /Type0 /BaseFont /A /Encoding /Identity-H /ToUnicode 6 0 R >>",
            pdf_cuerpo(b"<< /Filter /FlateDecode >>", zlib.compress(rangos, 9))]
    escribir(r, "mapa_de_doscientos_mil_rangos.pdf", pdf_documento(mapa))


if __name__ == "__main__":
    vtbr()
    vctr()
    csv()
    libro()
    formula()
    receta()
    vdss()
    vdsh()
    vplc()
    latex()
    vslk()
    json_importar()
    reporte()
    fuente()
    red()
    catalogo()
    manifiesto()
    reproductores()
    reproductores_vplc()
    vfrz()
    conector()
    manual()
    pdf()
    vacia = FUZZ / "reproducers" / "formula"
    if not any(vacia.iterdir()):
        (vacia / ".gitkeep").write_bytes(b"")
    print("corpora:", ", ".join(f"{o} {len(list((CORPUS / o).iterdir()))}" for o in ["vtbr", "csv", "libro", "formula", "receta", "vdss", "vctr", "latex", "vslk", "json", "reporte", "fuente"]))
