// Puts the editor together into one HTML file: the page, its style, its
// JavaScript modules and the core's emscripten module (the WebAssembly
// inside it), with a Content-Security-Policy that allows exactly these and
// nothing from elsewhere.
//   node bundle.mjs path/to/zelvik_core.js path/to/zelvik-editor.html
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [glueFile, outFile] = process.argv.slice(2);
const read = (name) => readFileSync(join(here, name), 'utf8');

// A module as a function of the modules it imports, registered by its
// name: its imports become reads of the registry, its exports the object
// it returns. (The modules import with one line per import statement.)
export function wrapModule(name, source) {
  const exported = [];
  const body = source
    .split('\n')
    .map((line) => {
      const imported = /^import \{([^}]*)\} from '\.\/([a-z_]+)\.js';$/.exec(line);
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

function bundle(names) {
  return (
    'var zelvikModules = globalThis.zelvikModules || (globalThis.zelvikModules = {});\n' +
    names.map((n) => wrapModule(n, read(`js/${n}.js`))).join('')
  );
}

const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

if (glueFile) {
  const glue = readFileSync(glueFile, 'utf8');
  const worker = glue + '\n' + bundle(['api', 'bytes', 'formats', 'core', 'worker']);
  const app = bundle(['api', 'bytes', 'formats', 'messages', 'client', 'storage', 'app']) + 'zelvikModules.app.start();\n';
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
  const page = read('editor.html')
    .replace('{{CSP}}', csp)
    .replace('{{STYLE}}', () => style)
    .replace('{{WORKER}}', () => worker)
    .replace('{{APP}}', () => app);
  writeFileSync(outFile, page);
}
