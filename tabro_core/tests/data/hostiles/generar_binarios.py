#!/usr/bin/python3
"""Makes the hostile and edge-case delimited texts and xls books of the reader tests, by
hand, with nothing but the standard library. Run from anywhere:
/usr/bin/python3 generar_binarios.py

Delimited text:
- csv_columnas_de_mas.csv: a header of 16385 fields (one past a sheet's width), then rows.
- csv_relleno_enorme.csv: 60 KB: a header of 16000 columns and 14000 one-field rows, which
  padded to the header's width make 224 million cells (3.6 GB of table).
- csv_comilla_en_encabezado.csv: the header `Medida 5";Nombre;Edad`, whose quote is an
  ordinary character (it does not start a field).
- csv_codigos_largos.csv: account numbers and identifiers of 16 to 20 digits beside
  numbers of 15 digits and fewer.

xls (compound file, BIFF8):
- xls_pequeno.xls: a well-formed book of two sheets with every kind of cell record the
  reader knows (labels, shared strings, numbers, RK and MULRK, booleans, errors).
- xls_columna_fuera.xls: a well-formed book whose first sheet has a cell in column 16385
  (XFE, one past the last column of xlsx and xlsb) and whose second sheet reaches the last
  column, XFD.
- xls_difat_en_bucle.xls: 1 KiB; its header declares 2^32 - 1 allocation-table sectors and
  a DIFAT chain whose only sector points to itself.
- xls_difat_en_bucle_grande.xls: a declared allocation table that fits the file (237 of
  its 300 sectors), its DIFAT chain looping back to its own first sector.
- xls_cadena_en_bucle.xls: 440 KiB whose allocation table spans 800 sectors (102400
  entries) and whose Workbook stream chain points back to itself after one sector.
"""
import os
import struct
import zipfile

AQUI = os.path.dirname(os.path.abspath(__file__))

FREE = 0xFFFFFFFF
FIN = 0xFFFFFFFE
FATSECT = 0xFFFFFFFD
DIFSECT = 0xFFFFFFFC
SECTOR = 512


def escribir(nombre, datos):
    with open(os.path.join(AQUI, nombre), 'wb') as f:
        f.write(datos)


# ---------------------------------------------------------------- delimited text

def csv():
    escribir('csv_columnas_de_mas.csv',
             (','.join('c' for _ in range(16385)) + '\n' + '1,2,3\n' * 3).encode())
    encabezado = ','.join('a' for _ in range(16000)) + '\n'
    escribir('csv_relleno_enorme.csv', (encabezado + '1\n' * 14000).encode())
    escribir('csv_comilla_en_encabezado.csv', 'Medida 5";Nombre;Edad\n5";Ana;30\n7 1/2";Luis;41\n'.encode())
    escribir('csv_codigos_largos.csv', (
        'cuenta;importe\n'
        '123456789012345678;1\n'        # 18 digits: a text, not 123456789012345680
        '012180001234567897;2\n'        # the leading zero already keeps it a text
        '-1234567890123456;3\n'         # 16 digits with a sign
        '+99999999999999999999;4\n'     # 20 digits
        '1234567890123456.5;5\n'        # a point: a number
        '123456789012345;6\n'           # 15 digits: a number
        '-123456789012345;7\n'
        '1e17;8\n').encode())


# ---------------------------------------------------------------- compound file

def encabezado_cfb(sectores_fat, primer_dir, primer_difat, sectores_difat, difat109):
    h = bytearray(SECTOR)
    h[0:8] = b'\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1'
    struct.pack_into('<HHHHH', h, 0x18, 0x003E, 0x0003, 0xFFFE, 9, 6)
    struct.pack_into('<IIIIIIIII', h, 0x28, 0, sectores_fat, primer_dir, 0, 4096, FIN, 0, primer_difat,
                     sectores_difat)
    difat109 = list(difat109)[:109] + [FREE] * (109 - min(109, len(difat109)))
    struct.pack_into('<109I', h, 0x4C, *difat109)
    return bytes(h)


def entrada_dir(nombre, tipo, inicio, tamano, hijo=FREE, derecha=FREE):
    e = bytearray(128)
    n = nombre.encode('utf-16-le') + b'\0\0'
    e[0:len(n)] = n
    struct.pack_into('<HBBIII', e, 0x40, len(n), tipo, 1, FREE, derecha, hijo)
    struct.pack_into('<II', e, 0x74, inicio, tamano)
    return bytes(e)


def cfb(flujos, sectores_fat_minimos=0):
    """A version 3 compound file of 512-byte sectors holding `flujos` [(name, bytes)] in
    regular sectors (each stream must be 4096 bytes or longer). Returns the bytes, the
    allocation table and the first sector of each stream, for crafting."""
    datos = []
    for _, b in flujos:
        assert len(b) >= 4096
        datos.append((len(b) + SECTOR - 1) // SECTOR)
    dir_sectores = (len(flujos) + 1 + 3) // 4
    fat = max(1, sectores_fat_minimos)
    while True:
        difat = 0 if fat <= 109 else (fat - 109 + 126) // 127
        total = fat + difat + dir_sectores + sum(datos)
        if (total + 127) // 128 <= fat:
            break
        fat += 1
    tabla = [FREE] * (fat * 128)
    for s in range(fat):
        tabla[s] = FATSECT
    for s in range(fat, fat + difat):
        tabla[s] = DIFSECT
    siguiente = fat + difat

    def cadena(n):
        nonlocal siguiente
        inicio = siguiente
        for k in range(n):
            tabla[inicio + k] = inicio + k + 1 if k + 1 < n else FIN
        siguiente += n
        return inicio

    primer_dir = cadena(dir_sectores)
    inicios = [cadena(n) for n in datos]
    directorio = entrada_dir('Root Entry', 5, FIN, 0, hijo=1 if flujos else FREE)
    for i, ((nombre, b), inicio) in enumerate(zip(flujos, inicios)):
        directorio += entrada_dir(nombre, 2, inicio, len(b), derecha=i + 2 if i + 1 < len(flujos) else FREE)
    directorio += b'\0' * (dir_sectores * SECTOR - len(directorio))

    def armar():
        cuerpo = bytearray()
        for s in range(fat):
            cuerpo += struct.pack('<128I', *tabla[s * 128:(s + 1) * 128])
        resto = list(range(109, fat))
        for d in range(difat):
            trozo = resto[d * 127:(d + 1) * 127]
            trozo += [FREE] * (127 - len(trozo))
            cuerpo += struct.pack('<128I', *trozo, fat + d + 1 if d + 1 < difat else FIN)
        cuerpo += directorio
        for (_, b), n in zip(flujos, datos):
            cuerpo += b + b'\0' * (n * SECTOR - len(b))
        return encabezado_cfb(fat, primer_dir, fat if difat else FIN, difat, range(min(fat, 109))) + bytes(cuerpo)

    return armar, tabla, inicios, fat, difat


# ---------------------------------------------------------------- BIFF8

def registro(tipo, datos=b''):
    return struct.pack('<HH', tipo, len(datos)) + datos


def bof(tipo_substream):
    return registro(0x0809, struct.pack('<HHHHII', 0x0600, tipo_substream, 0x0DBB, 0x07CC, 0, 6))


def texto_corto(t):  # ShortXLUnicodeString, one-byte characters
    b = t.encode('latin-1')
    return struct.pack('<BB', len(b), 0) + b


def texto_largo(t):  # XLUnicodeString, two-byte characters when needed
    try:
        return struct.pack('<HB', len(t), 0) + t.encode('latin-1')
    except UnicodeEncodeError:
        return struct.pack('<HB', len(t), 1) + t.encode('utf-16-le')


def etiqueta(fila, col, t):
    return registro(0x0204, struct.pack('<HHH', fila, col, 0) + texto_largo(t))


def numero(fila, col, x):
    return registro(0x0203, struct.pack('<HHHd', fila, col, 0, x))


def rk_entero(n):
    return ((n << 2) | 2) & 0xFFFFFFFF


def libro_biff8(hojas, cadenas=()):
    """hojas: [(name, [cell records])]. Returns the Workbook stream, padded past 4096 bytes
    (after the last EOF) so that it lives in regular sectors."""
    def globales(posiciones):
        g = bof(0x0005) + registro(0x0042, struct.pack('<H', 1200))
        for (nombre, _), pos in zip(hojas, posiciones):
            g += registro(0x0085, struct.pack('<IBB', pos, 0, 0) + texto_corto(nombre))
        if cadenas:
            sst = struct.pack('<II', len(cadenas), len(cadenas))
            for c in cadenas:
                sst += texto_largo(c)
            g += registro(0x00FC, sst)
        return g + registro(0x000A)

    largo = len(globales([0] * len(hojas)))
    posiciones, subflujos = [], []
    for _, celdas in hojas:
        posiciones.append(largo + sum(len(s) for s in subflujos))
        subflujos.append(bof(0x0010) + b''.join(celdas) + registro(0x000A))
    flujo = globales(posiciones) + b''.join(subflujos)
    return flujo + b'\0' * max(0, 4096 + 16 - len(flujo))


def xls():
    arm, _, _, _, _ = cfb([('Workbook', libro_biff8([
        ('Datos', [
            etiqueta(0, 0, 'Nombre'), registro(0x00FD, struct.pack('<HHHI', 0, 1, 0, 0)),
            etiqueta(1, 0, 'ñandú'), numero(1, 1, 2.5),
            registro(0x00BD, struct.pack('<HHHIHIH', 2, 0, 0, rk_entero(7), 0, rk_entero(-3), 1)),
            registro(0x0205, struct.pack('<HHHBB', 3, 0, 0, 1, 0)),     # TRUE
            registro(0x0205, struct.pack('<HHHBB', 3, 1, 0, 0x2A, 1)),  # #N/A
            registro(0x027E, struct.pack('<HHHI', 4, 1, 0, rk_entero(42))),
            registro(0x00FD, struct.pack('<HHHI', 4, 0, 0, 1)),
        ]),
        ('Otra', [etiqueta(0, 0, 'solo')]),
    ], cadenas=['Cantidad', 'compartido']))])
    escribir('xls_pequeno.xls', arm())

    arm, _, _, _, _ = cfb([('Workbook', libro_biff8([
        ('Fuera', [etiqueta(0, 0, 'a'), etiqueta(0, 16384, 'XFE')]),
        ('Borde', [etiqueta(0, 0, 'a'), etiqueta(0, 16383, 'XFD')]),
    ]))])
    escribir('xls_columna_fuera.xls', arm())

    # 1 KiB: 2^32 - 1 allocation-table sectors declared, 109 of them in the header pointing
    # at sector 0, and a DIFAT chain of sector 0 alone, which names itself as the next.
    bucle = struct.pack('<128I', *([0] * 127 + [0]))
    escribir('xls_difat_en_bucle.xls', encabezado_cfb(FREE, 0, 0, FREE, [0] * 109) + bucle)

    # A declared table that fits the file: 237 sectors of a file of 300, 109 listed in the
    # header and the rest through a DIFAT chain whose first sector names itself as the next.
    arm, tabla, _, fat, difat = cfb([('Workbook', libro_biff8([('Datos', [etiqueta(0, 0, 'a')])]))],
                                    sectores_fat_minimos=130)
    b = bytearray(arm())
    primer_difat = struct.unpack_from('<I', b, 0x44)[0]
    assert difat == 1 and primer_difat == fat
    struct.pack_into('<I', b, SECTOR + primer_difat * SECTOR + 127 * 4, primer_difat)
    struct.pack_into('<I', b, 0x2C, 109 + 127 + 1)
    struct.pack_into('<I', b, 0x48, FREE)
    b += b'\0' * (301 * SECTOR - len(b))
    escribir('xls_difat_en_bucle_grande.xls', bytes(b))

    # 440 KiB: the allocation table spans 800 sectors; the Workbook stream's first sector
    # is its own successor.
    arm, tabla, inicios, fat, difat = cfb([('Workbook', libro_biff8([('Datos', [etiqueta(0, 0, 'a')])]))],
                                          sectores_fat_minimos=800)
    tabla[inicios[0]] = inicios[0]
    b = arm()
    escribir('xls_cadena_en_bucle.xls', b + b'\0' * max(0, 440 * 1024 - len(b)))


csv()
xls()
