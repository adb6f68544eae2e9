// The DuckDB peer of the whole-process benchmarks (bench/comparar.py), run by Node through
// the npm package @duckdb/node-api, which scripts/bench.sh installs into the build folder:
//
//   node par.cjs <install folder> <load SQL> <timed SQL> <check SQL> [file to sync]
//
// Runs the load statements into an in-memory database, then times the timed ones (and the
// named file's fsync, for a side that must end with its output on disk), then prints
// segundos=<seconds of the timed part> and the check query's first row: control=<its first
// column>, filas=<its second one, when it has one>. DuckDB runs as many threads as the cores
// this process may use (its affinity mask), as our side does.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { createRequire } = require('module');

async function main() {
  const [carpeta, carga, operacion, control, sincronizar] = process.argv.slice(2);
  const { DuckDBInstance } = createRequire(path.resolve(carpeta, 'package.json'))('@duckdb/node-api');
  const instancia = await DuckDBInstance.create(':memory:', { threads: String(os.availableParallelism()) });
  const conexion = await instancia.connect();
  await conexion.run(carga);
  const inicio = process.hrtime.bigint();
  await conexion.run(operacion);
  if (sincronizar) {
    const fd = fs.openSync(sincronizar, 'r');
    fs.fsyncSync(fd);
    fs.closeSync(fd);
  }
  const segundos = Number(process.hrtime.bigint() - inicio) / 1e9;
  const fila = (await conexion.runAndReadAll(control)).getRows()[0] ?? [];
  let texto = `segundos=${segundos}\n`;
  if (fila.length > 0) texto += `control=${Number(fila[0])}\n`;
  if (fila.length > 1) texto += `filas=${Number(fila[1])}\n`;
  process.stdout.write(texto);
}

main().catch((e) => {
  process.stderr.write(`${e.message}\n`);
  process.exit(1);
});
