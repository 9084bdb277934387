// Puts the editor together into one HTML file: the page, its style, its
// JavaScript modules and the core's emscripten module (the WebAssembly
// inside it), with a Content-Security-Policy that allows exactly these and
// nothing from elsewhere; the core's module is given its WebAssembly as
// bytes. The modules are those app.js (the page) and
// worker.js (the core's worker) import, directly or not, each after the
// modules it imports.
//   node bundle.mjs path/to/zelvik_core.js path/to/zelvik-editor.html
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

const IMPORT = /^import \{([^}]*)\} from '\.\/([a-z_]+)\.js';$/;

// The names of the modules `source` imports, in the order it imports them.
export function importsOf(name, source) {
  const names = [];
  for (const line of source.split('\n')) {
    const m = IMPORT.exec(line);
    if (m) names.push(m[2]);
    else if (line.startsWith('import ')) throw new Error(`${name}: an import this bundler cannot read: ${line}`);
  }
  return names;
}

// The modules `start` needs, each after those it imports; `read(name)`
// gives a module's source. An import cycle is refused: the bundle runs
// each module once, in order.
export function moduleOrder(start, read) {
  const order = [];
  const state = new Map();  // name -> 'visiting' | 'done'
  const visit = (name, path) => {
    if (state.get(name) === 'done') return;
    if (state.get(name) === 'visiting') throw new Error(`an import cycle: ${[...path, name].join(' -> ')}`);
    state.set(name, 'visiting');
    for (const dep of importsOf(name, read(name))) visit(dep, [...path, name]);
    state.set(name, 'done');
    order.push(name);
  };
  visit(start, []);
  return order;
}

// A module as a function of the modules it imports, registered by its
// name: its imports become reads of the registry, its exports the object
// it returns. (The modules import with one line per import statement.)
// A line that is only a comment is left out, and the blanks that indent
// a line, so that the page a player opens is smaller (the modules hold no
// text that spans lines: a line whose backquotes do not pair, which would
// open a text that the next lines continue, is refused, since leaving out
// or unindenting those lines would change the text).
export function wrapModule(name, source) {
  const exported = [];
  const lines = source.split('\n').filter((line) => !/^\s*\/\//.test(line));
  for (const line of lines) {
    if ((line.replace(/\\./g, '').match(/`/g) ?? []).length % 2 !== 0) {
      throw new Error(`${name}: a text that spans lines, which this bundler would change: ${line.trim()}`);
    }
  }
  const body = lines
    .map((line) => line.trimStart())
    .map((line) => {
      const imported = IMPORT.exec(line);
      if (imported) return `const {${imported[1]}} = zelvikModules.${imported[2]};`;
      if (line.startsWith('import ')) throw new Error(`${name}: an import this bundler cannot read: ${line}`);
      const declared = /^export (?:async )?(function|const|let|class) ([A-Za-z_$][\w$]*)/.exec(line);
      if (declared) {
        exported.push(declared[2]);
        return line.slice('export '.length);
      }
      if (line.startsWith('export ')) throw new Error(`${name}: an export this bundler cannot read: ${line}`);
      return line;
    })
    .join('\n');
  return `zelvikModules.${name} = (() => {\n${body}\nreturn { ${exported.join(', ')} };\n})();\n`;
}

export function bundle(start, read) {
  return (
    'var zelvikModules = globalThis.zelvikModules || (globalThis.zelvikModules = {});\n' +
    moduleOrder(start, read).map((n) => wrapModule(n, read(n))).join('')
  );
}

// The core's WebAssembly sits in its emscripten module as a data: address,
// which the module fetches at its start: a connection that the page's
// policy forbids (Firefox blocks it and logs an error; the module then
// decodes the address itself). The address is lifted out of the module into
// a variable before it, and the module is started with the decoded bytes
// as its `wasmBinary`, so it asks for nothing.
const WASM_ADDRESS = /"(data:application\/octet-stream;base64,[A-Za-z0-9+/]+=*)"/g;

export function givenItsBytes(glue) {
  const found = [...glue.matchAll(WASM_ADDRESS)];
  if (found.length !== 1) throw new Error(`the core's module holds ${found.length} WebAssembly addresses, not one`);
  const [literal, address] = found[0];
  const at = found[0].index;
  return (
    `var zelvikCoreWasm = ${JSON.stringify(address)};\n` +
    glue.slice(0, at) + 'zelvikCoreWasm' + glue.slice(at + literal.length) + '\n' +
    'createZelvikCore = ((create) => (options = {}) => {\n' +
    "  const text = atob(zelvikCoreWasm.slice(zelvikCoreWasm.indexOf(',') + 1));\n" +
    '  const wasmBinary = new Uint8Array(text.length);\n' +
    '  for (let i = 0; i < text.length; i++) wasmBinary[i] = text.charCodeAt(i);\n' +
    '  return create({ ...options, wasmBinary });\n' +
    '})(createZelvikCore);\n'
  );
}

const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

// The editor's one HTML file, around the core's emscripten module `glue`;
// `read(name)` gives a file of the page (editor.html, editor.css, js/…).
export function editorPage(glueSource, read = (name) => readFileSync(join(here, name), 'utf8')) {
  const readModule = (name) => read(`js/${name}.js`);
  const glue = givenItsBytes(glueSource);
  const worker = glue + bundle('worker', readModule);
  const app = bundle('app', readModule) + 'zelvikModules.app.start();\n';
  const style = read('editor.css');
  for (const [what, text] of [['worker', worker], ['page', app], ['style', style]]) {
    if (/<\/(script|style)/i.test(text)) throw new Error(`the ${what} holds a closing tag`);
  }
  const csp = [
    "default-src 'none'",
    `script-src ${hash(app)} blob: 'wasm-unsafe-eval'`,
    `style-src ${hash(style)}`,
    'worker-src blob:',
    'img-src data:',
    "base-uri 'none'",
    "form-action 'none'",
  ].join('; ');
  return read('editor.html')
    .replace('{{CSP}}', csp)
    .replace('{{STYLE}}', () => style)
    .replace('{{WORKER}}', () => worker)
    .replace('{{APP}}', () => app);
}

if (process.argv[1] === fileURLToPath(import.meta.url) && process.argv.length >= 4) {
  writeFileSync(process.argv[3], editorPage(readFileSync(process.argv[2], 'utf8')));
}
