// Times the editor's core (the WebAssembly module, under node) reading
// text inputs of the shapes bench/readers.sh measures natively: each input
// made in memory, SIZE MiB, and read a slice at a time through the
// module's input as the page reads a file; prints the median of RUNS
// reads, in wall time and in the process's processor time (which a busy
// machine disturbs less), and the module's memory after them, which stays
// the same whatever the size of the input.
//   node bench/web_readers.mjs [path/to/zelvik_core.js] [SIZE_MIB] [RUNS]
import { createRequire } from 'node:module';
import { resolve } from 'node:path';

const require = createRequire(import.meta.url);
const modulePath = resolve(process.argv[2] || 'build-web/web/zelvik_core.js');
const sizeMib = Number(process.argv[3] || 100);
const runs = Number(process.argv[4] || 5);
const createZelvikCore = require(modulePath);
const core = await createZelvikCore();

// `line` and a line end repeated to SIZE bytes after `head`.
function input(head, line) {
  const bytes = new Uint8Array(sizeMib << 20);
  const start = Buffer.from(head);
  bytes.set(start);
  const unit = Buffer.from(line + '\n');
  const block = Buffer.alloc(unit.length * Math.max(1, Math.floor((1 << 16) / unit.length)), unit);
  for (let at = start.length; at < bytes.length; at += block.length) bytes.set(block.subarray(0, bytes.length - at), at);
  return bytes;
}

const shapes = [
  ['details-blank', '', ''],
  ['details-short', '', 'TEMPS:\n5'],
  ['description-short', 'DESCRIPTION:\n', 'a description line'],
  ['description-blank', 'DESCRIPTION:\n', ''],
  ['description-colons', 'DESCRIPTION:\n', 'time: 5 minutes'],
];
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
console.log('input                 wall (ms)  processor (ms)  module memory (KiB)');
for (const [name, head, line] of shapes) {
  const bytes = input(head, line);
  const times = [];
  const cpu = [];
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    const c0 = process.cpuUsage();
    const r = core.readDetails(bytes, name);
    const c1 = process.cpuUsage(c0);
    times.push(performance.now() - t0);
    cpu.push((c1.user + c1.system) / 1000);
    if (r.status !== 'OK') {
      console.error(`${name}: status ${r.status}`);
      process.exit(1);
    }
  }
  const memory = core.HEAPU8 ? core.HEAPU8.length >> 10 : 'n/a';
  console.log(`${name.padEnd(20)} ${median(times).toFixed(1).padStart(10)}  ${median(cpu).toFixed(1).padStart(14)}  ${String(memory).padStart(19)}`);
}
