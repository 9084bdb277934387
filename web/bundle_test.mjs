// The bundler's order of the modules, from their imports.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { bundle, importsOf, moduleOrder } from './bundle.mjs';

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
