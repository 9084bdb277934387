// The core compiled to WebAssembly against the native programs: the same
// bytes and the same messages for the same inputs. Needs the web build
// (ZELVIK_CORE_JS, default ../build-web/web/zelvik_core.js) and the native
// one (ZELVIK_BINARY and ZELVIK_DUMP_BINARY, default ../build/).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { concatBytes, decodeUtf8, encodeUtf8 } from './bytes.js';
import { wrapCore } from './core.js';
import { formatDetails, formatSets } from './formats.js';
import { diagnosticLines } from './messages.js';

const here = dirname(fileURLToPath(import.meta.url));
const coreJs = resolve(process.env.ZELVIK_CORE_JS || join(here, '../../build-web/web/zelvik_core.js'));
const zelvik = resolve(process.env.ZELVIK_BINARY || join(here, '../../build/zelvik'));
const zelvikDump = resolve(process.env.ZELVIK_DUMP_BINARY || join(here, '../../build/zelvik-dump'));
const missing = [coreJs, zelvik, zelvikDump].filter((f) => !existsSync(f));
const skip = missing.length > 0 ? `needs the web and native builds: ${missing.join(', ')} missing` : false;

const examples = join(here, '../../examples');
const exampleSets = readFileSync(join(examples, 'sets.txt'));
const exampleDetails = readFileSync(join(examples, 'quest.txt'));

function pattern(size, seed) {
  const b = new Uint8Array(size);
  let x = seed * 2654435761 + 1;
  for (let i = 0; i < size; i++) {
    x = (Math.imul(x, 1103515245) + 12345) >>> 0;
    b[i] = 1 + ((x >>> 16) % 255);
  }
  return b;
}

// zelvik run natively in a directory of its own, both streams into one.
function native(flag, template, sets, details) {
  const dir = mkdtempSync(join(tmpdir(), 'zelvik-web-'));
  try {
    mkdirSync(join(dir, 'template'));
    writeFileSync(join(dir, 'template', flag === '-3' ? 'template.bin' : 'template_mhfu.bin'), template);
    writeFileSync(join(dir, 'sets é.txt'), sets);
    writeFileSync(join(dir, 'quest.txt'), details);
    let out;
    let status = 0;
    try {
      out = execFileSync('/bin/sh', ['-c', `"$0" ${flag} out.pat "sets é.txt" quest.txt 2>&1`, zelvik], { cwd: dir });
    } catch (e) {
      out = e.stdout;
      status = e.status;
    }
    const quest = existsSync(join(dir, 'out.pat')) ? new Uint8Array(readFileSync(join(dir, 'out.pat'))) : null;
    return { out: decodeUtf8(out), status, quest };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

let core;
async function getCore() {
  if (!core) core = wrapCore(await createRequire(import.meta.url)(coreJs)());
  return core;
}

// The page's build: the core on the template's head, then the rest.
async function inPage(game, template, sets, details) {
  const c = await getCore();
  const size = c.questSize(game);
  const r = c.build(game, template.subarray(0, size), sets, details);
  let out = c.banner(game) + '\n';
  out += diagnosticLines(r.diagnostics, ['sets é.txt', 'quest.txt', ''], r.dropped).map((l) => l + '\n').join('');
  out += r.status === 0 ? 'Done\n' : c.message(r.status, game, 'out.pat');
  const quest = r.status === 0 ? (template.length > size ? concatBytes(r.quest, template.subarray(size)) : r.quest) : null;
  return { out, quest, status: c.message(r.status, game) };
}

const bytes = (text) => (typeof text === 'string' ? encodeUtf8(text) : text);
const awkward = [
  ['the bundled examples', exampleSets, exampleDetails],
  ['CR LF line ends', decodeUtf8(exampleSets).replaceAll('\n', '\r\n'), decodeUtf8(exampleDetails).replaceAll('\n', '\r\n')],
  ['Ctrl-Z inside', '1\nBEGIN SET:\nTORSE:\n1 2\x1a 3\n', 'TITLE:\nA\x1aB\n'],
  ['NUL bytes', '1\nBEGIN\0SET:\n', 'TITLE:\n\0AB\nCLIENT:\nx\0y\n'],
  ['long lines', '1\n' + 'x'.repeat(500) + '\n', 'TITLE:\n' + 'T'.repeat(200) + '\nDESCRIPTION:\n' + 'd'.repeat(400)],
  ['bytes outside UTF-8', Uint8Array.of(0x31, 0x0a, 0x42, 0x82, 0xa0, 0x0a), Uint8Array.of(0x54, 0x49, 0x54, 0x4c, 0x45, 0x3a, 0x0a, 0xe9, 0x0a, 0xff, 0x0a)],
  ['more than five sets', '7\n', 'TITLE:\nx\n'],
  ['a flood of warnings', '0\n', 'line\n'.repeat(120)],
  ['empty inputs', '', ''],
];

for (const [game, flag] of [[0, '-3'], [1, '-U']]) {
  test(`builds give zelvik ${flag}'s bytes and messages`, { skip }, async () => {
    for (const [name, sets, details] of awkward) {
      for (const template of [pattern(5000, 1), pattern(100, 2)]) {
        const want = native(flag, template, bytes(sets), bytes(details));
        const got = await inPage(game, template, bytes(sets), bytes(details));
        assert.equal(got.out, want.out, name);
        assert.deepEqual(got.quest, want.quest, name);
      }
    }
  });
}

test('a read-back gives zelvik-dump\'s texts and warnings', { skip }, async () => {
  const c = await getCore();
  const quest = pattern(4000, 7);
  const dir = mkdtempSync(join(tmpdir(), 'zelvik-web-'));
  try {
    writeFileSync(join(dir, 'q.pat'), quest);
    const run = spawnSync(zelvikDump, ['-U', 'q.pat', 'set.txt', 'details.txt'], { cwd: dir });
    assert.equal(run.status, 0);
    const err = decodeUtf8(run.stderr);
    const r = c.dump(1, quest);
    assert.deepEqual(r.setText, new Uint8Array(readFileSync(join(dir, 'set.txt'))));
    assert.deepEqual(r.detailsText, new Uint8Array(readFileSync(join(dir, 'details.txt'))));
    const lines = diagnosticLines(r.diagnostics, ['', '', 'q.pat'], r.dropped).map((l) => l + '\n').join('');
    assert.notEqual(err, '');  // the pattern's texts are no details file's
    assert.equal(lines, err);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

// The forms filled from a text, written out again, build the same quest.
test('a text read into the forms and written out again builds the same bytes', { skip }, async () => {
  const c = await getCore();
  const template = pattern(5000, 3);
  for (const [name, sets, details] of awkward.slice(0, 2)) {
    const s = c.readSets(bytes(sets));
    const d = c.readDetails(bytes(details));
    assert.equal(s.status, 0, name);
    const again = native('-U', template, encodeUtf8(formatSets(s.sets)), formatDetails(d.details));
    assert.deepEqual(again.quest, native('-U', template, bytes(sets), bytes(details)).quest, name);
  }
});

test('no state is carried from one build to the next, a failed one included', { skip }, async () => {
  const c = await getCore();
  const head = pattern(3101, 4);
  const first = c.build(1, head, exampleSets, exampleDetails);
  c.build(1, head, encodeUtf8('9\n'), exampleDetails);
  c.build(1, head, encodeUtf8('1\nx\n'), encodeUtf8('y\n'.repeat(3000)));
  const again = c.build(1, head, exampleSets, exampleDetails);
  assert.deepEqual(again.quest, first.quest);
  assert.deepEqual(again.diagnostics, first.diagnostics);
});

// A module that cannot give the memory a call needs fails that call with
// an error the page reports, and frees what it had.
test('a call whose memory cannot be had fails as out of memory', () => {
  const freed = [];
  let calls = 0;
  const m = {
    HEAPU8: new Uint8Array(1 << 16),
    addFunction: () => 1,
    _zelvik_quest_size: () => 3101,
    _malloc: () => (++calls === 3 ? 0 : 64 * calls),
    _free: (p) => freed.push(p),
  };
  assert.throws(() => wrapCore(m).build(1, new Uint8Array(10), new Uint8Array(5), new Uint8Array(5)), /out of memory/);
  assert.equal(freed.length, 6);
});
