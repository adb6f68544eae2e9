#!/usr/bin/env python3
"""Small HTTP server for the client tests: listens on 127.0.0.1 on a free port, prints
the port on the first line of its output and answers until /salir is asked for (or
60 seconds pass without it)."""
import json
import sys
import urllib.parse
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


CATALOGO = json.dumps({
    "nombre_servidor": "Servidor Velto",
    "version_suite_actual": "2.1.1",
    "total_paquetes": 1,
    "paquetes": [{"id": "tabro", "nombre": "Velto Tabro", "archivo": "/velto_tabro.zip", "tamano_bytes": 1536,
                  "notas": "Hoja de cálculo", "es_actualizacion_suite": True}],
    "ultima_actualizacion": "2026-12-01",
}, ensure_ascii=False)


def catalogo_grande(n=3000):
    """A catalogue of n packages (about 1.4 MB for 3000), members in the order the server writes
    them, each package on a line of its own."""
    paquetes = []
    for i in range(n):
        paquetes.append({"id": "p%d" % i, "nombre": "Paquete número %d" % i, "version": "2.%d.%d" % (i % 20, i % 10),
                         "categoria": "Utilidades", "archivo": "paquete_%d.zip" % i, "tamano_bytes": i * 7919,
                         "sha256": "%064x" % (i * 2654435761), "fecha_subida": "2026-0%d-1%d" % (1 + i % 9, i % 10),
                         "notas": "Notas del paquete %d: año, señal y versión" % i,
                         "es_actualizacion_suite": i % 10 == 0, "url_descarga": ""})
    return json.dumps({"nombre_servidor": "Servidor Velto", "version_suite_actual": "2.1.1", "total_paquetes": n,
                       "paquetes": paquetes, "ultima_actualizacion": "2026-12-01T10:00:00Z"},
                      ensure_ascii=False).replace("}, {", "},\n{").encode("utf-8")


CATALOGO_GRANDE = catalogo_grande()
# The last package changed: an escape in its notes, a required member left out, a byte that
# is not UTF-8.
ULTIMAS_NOTAS = "Notas del paquete 2999".encode("utf-8")
CATALOGO_GRANDE_ESCAPE = CATALOGO_GRANDE.replace(ULTIMAS_NOTAS, b"Notas del \\u00f1 \\\"paquete\\\" 2999")
CATALOGO_GRANDE_MALO = CATALOGO_GRANDE.replace(b'"archivo": "paquete_2999.zip", ', b"")
CATALOGO_GRANDE_NO_UTF8 = CATALOGO_GRANDE.replace(ULTIMAS_NOTAS, b"Notas del paquete \xe9 2999")


class Manejador(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def responder(self, codigo, cuerpo, tipo="text/plain; charset=utf-8", extra=None):
        datos = cuerpo.encode("utf-8") if isinstance(cuerpo, str) else cuerpo
        self.send_response(codigo)
        self.send_header("Content-Type", tipo)
        self.send_header("Content-Length", str(len(datos)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(datos)

    def eco(self):
        n = int(self.headers.get("Content-Length") or 0)
        crudo = self.rfile.read(n) if n else b""
        try:
            cuerpo = crudo.decode("utf-8")
            utf8 = True
        except UnicodeDecodeError:
            cuerpo = ""
            utf8 = False
        datos = {
            "metodo": self.command,
            "ruta": self.path,
            "host": self.headers.get("Host"),
            "content_type": self.headers.get("Content-Type"),
            "utf8": utf8,
            "cuerpo": cuerpo,
            "encabezados": {k: v for k, v in self.headers.items()},
        }
        self.responder(200, json.dumps(datos, ensure_ascii=False), "application/json; charset=utf-8")

    def atender(self):
        ruta = self.path.split("?")[0]
        puerto = self.server.server_address[1]
        if ruta == "/salir":
            self.responder(200, "adios")
            threading.Thread(target=self.server.shutdown).start()
        elif ruta == "/ok":
            self.responder(200, "hola señor ✓")
        elif ruta == "/404":
            self.responder(404, "no encontrado")
        elif ruta == "/500":
            self.responder(500, "fallo interno")
        elif ruta == "/201":
            self.eco_y(201)
        elif ruta == "/lento":
            time.sleep(30)
            self.responder(200, "tarde")
        elif ruta == "/eco":
            self.eco()
        elif ruta == "/api/telemetria":
            self.eco_y(self.server.codigo_telemetria)
        elif ruta == "/codigo_telemetria":
            self.server.codigo_telemetria = int(self.path.split("?")[1])
            self.responder(200, "ok")
        elif ruta == "/ultimo":
            self.responder(200, self.server.ultimo, "application/json; charset=utf-8")
        elif ruta == "/mismo_host":
            self.responder(302, "", extra={"Location": "/eco"})
        elif ruta == "/otro_host":
            self.responder(307, "", extra={"Location": "http://localhost:%d/eco" % puerto})
        elif ruta == "/bucle":
            self.responder(302, "", extra={"Location": "/bucle"})
        elif ruta.startswith("/cadena/"):
            n = int(ruta.split("/")[2])
            destino = "/eco" if n == 0 else "/cadena/%d" % (n - 1)
            self.responder(302, "", extra={"Location": destino})
        elif ruta.startswith("/red/"):
            self.red(ruta[len("/red/"):])
        elif ruta == "/a_ftp":
            self.responder(302, "", extra={"Location": "ftp://127.0.0.1/x"})
        else:
            self.responder(404, "?")

    # The control centre's server and update source: /red/<scenario>/<path>, one answer
    # per scenario whatever the path (the client joins /api/... or /version.json to it).
    def red(self, resto):
        escenario, _, cola = resto.partition("/")
        json_ = "application/json; charset=utf-8"
        manifiesto = '{"version": "2.1.1", "canal": "Estable", "notas": ["uno"], "obligatorio": false}'
        if escenario == "sano":
            self.responder(200, "ok")
        elif escenario == "s199":
            # An informational status and nothing after it: the client finds no final reply.
            self.wfile.write(b"HTTP/1.1 199 Informativo\r\nContent-Length: 0\r\n\r\n")
            self.close_connection = True
        elif escenario.startswith("s") and escenario[1:].isdigit():
            # s503, s299, ...: that status with a body of 300 characters, not all ASCII.
            self.responder(int(escenario[1:]), "ñ" * 100 + "x" * 200)
        elif escenario == "vacio":
            self.responder(200, "", json_)
        elif escenario == "caido_sin_cuerpo":
            self.responder(503, "")
        elif escenario == "objeto":
            self.responder(200, "{}", json_)
        elif escenario == "catalogo":
            self.responder(200, CATALOGO, json_)
        elif escenario == "catalogo_no_utf8":
            # Bytes that are not UTF-8: in a package's notes (Latin-1), in an unknown member's
            # key and value.
            cuerpo = CATALOGO.encode("utf-8").replace("cálculo".encode("utf-8"), "cálculo".encode("latin-1"))
            self.responder(200, cuerpo.replace(b'"ultima_actualizacion"', b'"x\xff": "\xc3", "ultima_actualizacion"'),
                           json_)
        elif escenario == "malo_no_utf8":
            self.responder(200, b'{"paquetes": [{"nombre": "\xff\xfe sin archivo"}]}', json_)
        elif escenario == "no_utf8_fuera":
            self.responder(200, b'{"total_equipos": 1, \xff}', json_)
        elif escenario == "resumen_no_utf8":
            self.responder(200, b'{"total_equipos": 1, "equipos": [{"equipo": "PC-\xe9"}], "modulos_mas_usados": []}',
                           json_)
        elif escenario == "catalogo_grande":
            self.responder(200, CATALOGO_GRANDE, json_)
        elif escenario == "catalogo_grande_escape":
            self.responder(200, CATALOGO_GRANDE_ESCAPE, json_)
        elif escenario == "catalogo_grande_malo":
            self.responder(200, CATALOGO_GRANDE_MALO, json_)
        elif escenario == "catalogo_grande_no_utf8":
            self.responder(200, CATALOGO_GRANDE_NO_UTF8, json_)
        elif escenario == "catalogo_grande_troceado":
            # No length announced: the body in chunks of 64 kB.
            self.send_response(200)
            self.send_header("Content-Type", json_)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for i in range(0, len(CATALOGO_GRANDE), 65536):
                trozo = CATALOGO_GRANDE[i:i + 65536]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(trozo), trozo))
            self.wfile.write(b"0\r\n\r\n")
        elif escenario == "malo":
            self.responder(200, '{"paquetes": [{"nombre": "sin archivo"}]}', json_)
        elif escenario == "equipo_sin_nombre":
            self.responder(200, '{"total_equipos": 1, "equipos": [{"eventos": 1}]}', json_)
        elif escenario == "grande":
            # One byte past the documents' cap of 64 MiB.
            self.responder(200, b" " * ((64 << 20) + 1), json_)
        elif escenario == "manifiesto":
            if cola.lower().endswith(".json"):
                self.responder(200, manifiesto, json_)
            else:
                self.responder(404, "no es un manifiesto")
        elif escenario == "camino":
            # The path as the server decoded it, so the test sees what was requested.
            camino = urllib.parse.unquote(self.path, errors="strict")
            self.responder(200, json.dumps({"version": "2.1.0", "canal": camino}, ensure_ascii=False), json_)
        elif escenario == "lento":
            time.sleep(30)
            self.responder(200, "{}")
        elif escenario == "tardio":
            time.sleep(1)
            self.responder(299, "tarde")
        else:
            self.responder(404, "?")

    def eco_y(self, codigo):
        n = int(self.headers.get("Content-Length") or 0)
        crudo = self.rfile.read(n) if n else b""
        self.server.ultimo = json.dumps(
            {"content_type": self.headers.get("Content-Type"), "cuerpo": crudo.decode("utf-8", "replace")},
            ensure_ascii=False)
        self.responder(codigo, "recibido")

    do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = do_HEAD = atender


def main():
    servidor = ThreadingHTTPServer(("127.0.0.1", 0), Manejador)
    servidor.daemon_threads = True
    servidor.codigo_telemetria = 201
    servidor.ultimo = "{}"
    print(servidor.server_address[1], flush=True)
    reloj = threading.Timer(60, servidor.shutdown)
    reloj.daemon = True
    reloj.start()
    servidor.serve_forever()
    sys.exit(0)


if __name__ == "__main__":
    main()
