// The bundler's order of the modules, from their imports, and the core's
// module started with its WebAssembly as bytes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';
import { bundle, editorPage, givenItsBytes, importsOf, moduleOrder, wrapModule } from './bundle.mjs';

const imp = (...names) => names.map((n) => `import { x } from './${n}.js';`).join('\n') + '\nexport const y = 1;';

test('each module comes after every module it imports, once', () => {
  const sources = { app: imp('b', 'c'), b: imp('d'), c: imp('d', 'b'), d: 'export const d = 1;', unused: imp('d') };
  assert.deepEqual(moduleOrder('app', (n) => sources[n]), ['d', 'b', 'c', 'app']);
});

test('a cycle and an import the bundler cannot read are refused', () => {
  const cycle = { a: imp('b'), b: imp('a') };
  assert.throws(() => moduleOrder('a', (n) => cycle[n]), /import cycle: a -> b -> a/);
  assert.throws(() => importsOf('m', "import x from './y.js';"), /cannot read/);
});

test('the page and the worker bundles hold their modules and run', () => {
  const here = dirname(fileURLToPath(import.meta.url));
  const read = (n) => readFileSync(join(here, 'js', `${n}.js`), 'utf8');
  const order = moduleOrder('app', read);
  assert.equal(order.at(-1), 'app');
  for (const n of ['dom', 'state', 'storage', 'actions', 'sets_form', 'details_form', 'text_views', 'client']) assert.ok(order.includes(n), n);
  assert.deepEqual(moduleOrder('worker', read), ['core', 'worker']);
  // The worker's bundle defines its modules without starting a worker here.
  const scope = {};
  new Function('globalThis', bundle('worker', read))(scope);
  assert.equal(typeof scope.zelvikModules.core.wrapCore, 'function');
});

test('a module\'s lines lose their indenting blanks, not their own: a string keeps its spaces', () => {
  const body = wrapModule('m', 'export function f() {\n    return "  two  ";\n\tif (x)  y();\n}\n');
  assert.match(body, /\nreturn "  two  ";\nif \(x\)  y\(\);\n\}/);
  const scope = {};
  vm.runInNewContext(`var zelvikModules = {};\n${body}\nthis.out = zelvikModules.m.f();`, scope);
  assert.equal(scope.out, '  two  ');
});

test('a line that is only a comment is left out of a module; code with a comment after it stays', () => {
  const source = '// what it is\nexport const a = 1;  // one\n  // inside\nconst url = "http://x";\n';
  const body = wrapModule('m', source);
  assert.doesNotMatch(body, /what it is|inside/);
  assert.match(body, /const a = 1;  \/\/ one/);
  assert.match(body, /"http:\/\/x"/);
  assert.equal(new Function('zelvikModules', `${body}; return zelvikModules.m.a;`)({}), 1);
});

test('a text that spans lines is refused, not changed; a backquote escaped or paired on its line is not', () => {
  assert.throws(() => wrapModule('m', 'const t = `one\n    // two\nthree`;\n'), /m: a text that spans lines/);
  const body = wrapModule('m', 'export const t = `a ${1} b` + `\\``;\n');
  assert.equal(new Function('zelvikModules', `${body}; return zelvikModules.m.t;`)({}), 'a 1 b`');
});

// The core's module as emscripten makes it, in small: its WebAssembly at a
// data: address, which it would fetch.
const glueOf = (...addresses) =>
  'var createZelvikCore = (options) => Promise.resolve({ options, file: ' +
  addresses.map((a) => JSON.stringify(`data:application/octet-stream;base64,${a}`)).join(' + ') +
  ' });\nvar dataURIPrefix="data:application/octet-stream;base64,";\n';

test('the module is started with its WebAssembly as bytes, the address kept for it alone', async () => {
  const source = givenItsBytes(glueOf('AGFzbQEAAAD/'));
  assert.equal(source.match(/data:application\/octet-stream;base64,AGFz/g).length, 1);
  const core = await new Function(`${source}; return createZelvikCore;`)()({ print: 'p', wasmBinary: 'not these' });
  assert.deepEqual([...core.options.wasmBinary], [0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0xff]);
  assert.equal(core.options.print, 'p');
  // The module still finds its own address where it looks for it.
  assert.equal(core.file, 'data:application/octet-stream;base64,AGFzbQEAAAD/');
  assert.deepEqual([...(await new Function(`${givenItsBytes(glueOf('AA=='))}; return createZelvikCore;`)()()).options.wasmBinary], [0]);
  for (const glue of [glueOf(), glueOf('AGFz', 'AGFz')]) assert.throws(() => givenItsBytes(glue), /WebAssembly addresses, not one/);
});

// The core's worker of the page, run as a browser runs a worker: what it
// fetches or loads is recorded and refused, as the page's policy refuses
// it. The page as this bundler makes it from the web build's module, and
// the page file that build made.
const here = dirname(fileURLToPath(import.meta.url));
const glueFile = resolve(process.env.ZELVIK_CORE_JS || join(here, '../build-web/web/zelvik_core.js'));
const editorFile = resolve(process.env.ZELVIK_EDITOR || join(here, '../build-web/zelvik-editor.html'));
const pages = [['the page made now', glueFile, () => editorPage(readFileSync(glueFile, 'utf8'))], ['the page built', editorFile, () => readFileSync(editorFile, 'utf8')]];

for (const [what, needs, make] of pages) {
  test(`${what}: its core worker answers without a fetch or a load, under a policy that allows no connection`, { skip: existsSync(needs) ? false : `needs the web build: ${needs} missing` }, async () => {
    const page = make();
    const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(page)[1];
    assert.match(policy, /^default-src 'none'; /);
    assert.doesNotMatch(policy, /connect-src|\*/);
    const worker = /<script type="text\/plain" id="zelvik-core-worker">([\s\S]*?)<\/script>/.exec(page)[1];
    const asked = [];
    class WorkerGlobalScope {}
    const self = Object.assign(new WorkerGlobalScope(), { location: { href: 'blob:null/4f1d2c3e' } });
    const answer = new Promise((done) => { self.postMessage = done; });
    const scope = {
      WorkerGlobalScope,
      self,
      importScripts: (...urls) => { asked.push(...urls); throw new Error('refused'); },
      fetch: (url) => { asked.push(String(url).slice(0, 40)); return Promise.reject(new TypeError('refused by the policy')); },
      XMLHttpRequest: class { open(method, url) { asked.push(String(url).slice(0, 40)); } send() { throw new Error('refused'); } },
      atob, TextDecoder, TextEncoder, console, setTimeout, clearTimeout,
    };
    vm.runInNewContext(worker, scope);
    self.onmessage({ data: { id: 7, op: 'info', args: [] } });
    const { id, result, error } = await answer;
    assert.equal(error, undefined);
    assert.equal(id, 7);
    assert.ok(Array.isArray(result.fields) && result.fields.length > 0);
    assert.deepEqual(asked, []);
  });
}

test('node bundle.mjs writes the page that editorPage makes from the module it is given', { skip: existsSync(glueFile) ? false : `needs the web build: ${glueFile} missing` }, () => {
  const dir = mkdtempSync(join(tmpdir(), 'zelvik-bundle-'));
  try {
    const out = join(dir, 'page.html');
    const run = spawnSync(process.execPath, [join(here, 'bundle.mjs'), glueFile, out]);
    assert.equal(run.status, 0, String(run.stderr));
    assert.equal(readFileSync(out, 'utf8'), editorPage(readFileSync(glueFile, 'utf8')));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
