// The list of quest files over the real core: each odd file listed with
// why it is no quest, a quest of either game under its game with its
// details as the forms show them, only a quest's head read, the sorting,
// and the names kept. Needs the web build (ZELVIK_CORE_JS) and the native
// zelvik (ZELVIK_BINARY) that makes the quests.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { wrapCore } from './core.js';
import { keepNames, keptNames, listEntry, listFiles, sortEntries } from './quest_list.js';
import { pattern } from './fake_bytes.js';

const here = dirname(fileURLToPath(import.meta.url));
const coreJs = resolve(process.env.ZELVIK_CORE_JS || join(here, '../../build-web/web/zelvik_core.js'));
const zelvik = resolve(process.env.ZELVIK_BINARY || join(here, '../../build/zelvik'));
const missing = [coreJs, zelvik].filter((f) => !existsSync(f));
const skip = missing.length > 0 ? `needs the web and native builds: ${missing.join(', ')} missing` : false;
const examples = join(here, '../../examples');

function native(flag, template, details) {
  const dir = mkdtempSync(join(tmpdir(), 'zelvik-list-'));
  try {
    mkdirSync(join(dir, 'template'));
    writeFileSync(join(dir, 'template', flag === '-3' ? 'template.bin' : 'template_mhfu.bin'), template);
    writeFileSync(join(dir, 'quest.txt'), details);
    execFileSync(zelvik, [flag, 'out.pat', join(examples, 'sets.txt'), 'quest.txt'], { cwd: dir });
    return new Uint8Array(readFileSync(join(dir, 'out.pat')));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// A Blob that counts the bytes read of it.
function counted(bytes) {
  const blob = new Blob([bytes]);
  const seen = { read: 0 };
  return {
    seen,
    slice: (a, b) => {
      const part = blob.slice(a, b);
      return { arrayBuffer: async () => { seen.read += part.size; return part.arrayBuffer(); } };
    },
  };
}
const fileOf = (name, bytes) => ({ name, size: bytes.length, blob: new Blob([bytes]) });
const PNG = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, ...pattern(6000, 3)]);

let core;
async function theCore() {
  if (!core) core = wrapCore(await createRequire(import.meta.url)(coreJs)());
  return core;
}

test('odd files are listed with why, a quest of either game under its game with its details', { skip }, async () => {
  const c = await theCore();
  const info = c.info();
  const template = pattern(8000, 1);
  const details = readFileSync(join(examples, 'quest.txt'), 'utf8');
  const p3 = native('-3', template, details);
  const fu = native('-U', template, details.replace('MONSTRE:\n1f', 'MONSTRE:\n2a').replace('ETOILES:\n6', 'ETOILES:\n8'));
  const names = { '1f': 'Big Bird' };
  const nameOf = (key, position, text) => (key === 'monstre' ? names[text] || '' : '');
  const list = await listFiles(c, info, 0, [
    fileOf('empty.pat', new Uint8Array(0)), fileOf('short.pat', new Uint8Array(100).fill(7)), fileOf('fu.pat', fu),
    fileOf('p3.pat', p3), fileOf('picture.png', PNG)], nameOf);
  const seen = list.map(({ name, game, title, monster, monsterName, stars, size }) => [name, game, title, monster, monsterName, stars, size]);
  assert.deepEqual(seen, [
    ['empty.pat', -1, '', '', '', '', 0],
    ['short.pat', -1, '', '', '', '', 100],
    ['fu.pat', 1, 'Training: Three Sets', '2a', '', '8', fu.length],
    ['p3.pat', 0, 'Training: Three Sets', '1f', 'Big Bird', '6', p3.length],
    ['picture.png', -1, '', '', '', '', PNG.length],
  ]);
  const least = Math.min(...info.games.map((g) => g.questSize)).toLocaleString('en');
  assert.match(list[0].why, new RegExp(`^0 bytes: shorter than a quest of either game \\(MHP3rd [\\d,]+ bytes, MHFU [\\d,]+ bytes\\)$`));
  assert.ok(list[0].why.includes(least));
  assert.match(list[1].why, /^100 bytes: shorter than a quest of either game/);
  assert.match(list[4].why, /^does not look like a quest of either game: read as MHP3rd, MONSTRE: .+; read as MHFU, MONSTRE: .+$/);
  for (const e of list.slice(2, 4)) assert.equal(e.why, '');
});

test('only the head a quest needs is read of a large file, and it is listed as the whole file is', { skip }, async () => {
  const c = await theCore();
  const info = c.info();
  const head = Math.max(...info.games.map((g) => g.questSize));
  const big = new Uint8Array(3 << 20).fill(0x22);
  big.set(native('-U', pattern(8000, 2), readFileSync(join(examples, 'quest.txt'))));
  const blob = counted(big);
  const e = await listEntry(c, info, 0, { name: 'big.pat', size: big.length, blob });
  assert.equal(blob.seen.read, head);
  assert.equal(e.game, 1);
  assert.equal(e.size, 3 << 20);
  assert.equal(e.title, 'Training: Three Sets');
  // The whole file read back under each game says what the head said.
  assert.equal(c.decode(1, big, 'big.pat').warningCount, 0);
  assert.ok(c.decode(0, big, 'big.pat').warningCount > 0);
  // A file that cannot be read is listed so.
  const broken = { slice: () => ({ arrayBuffer: async () => { throw new Error('gone'); } }) };
  assert.equal((await listEntry(c, info, 0, { name: 'x', size: 5, blob: broken })).why, 'cannot be read');
});

test('sorted by any column, both ways; a file that is no quest after the quests by game; the names kept alone', () => {
  const e = (name, game, title, monster, stars, size, monsterName = '') => ({ name, game, title, monster, monsterName, stars, size });
  const entries = [e('b10.pat', 1, 'Able', 'c0', '8', 200), e('b9.pat', 0, 'alpha', '1f', '10', 300, 'Big Bird'), e('a.png', -1, '', '', '', 50)];
  const by = (column, descending) => sortEntries(entries, column, descending).map((x) => x.name);
  assert.deepEqual(by('name'), ['a.png', 'b9.pat', 'b10.pat']);
  assert.deepEqual(by('name', true), ['b10.pat', 'b9.pat', 'a.png']);
  assert.deepEqual(by('game'), ['b9.pat', 'b10.pat', 'a.png']);
  assert.deepEqual(by('title'), ['a.png', 'b10.pat', 'b9.pat']);
  // A monster by its name where it has one.
  assert.deepEqual(by('monster'), ['a.png', 'b9.pat', 'b10.pat']);
  assert.deepEqual(by('stars'), ['a.png', 'b10.pat', 'b9.pat']);
  assert.deepEqual(by('size'), ['a.png', 'b10.pat', 'b9.pat']);
  assert.deepEqual(entries.map((x) => x.name), ['b10.pat', 'b9.pat', 'a.png']);
  // No quest comes before a quest of no stars.
  assert.deepEqual(sortEntries([...entries, e('0.pat', 0, 'T', '1', '0', 9)], 'stars').map((x) => x.name), ['a.png', '0.pat', 'b10.pat', 'b9.pat']);
  const items = new Map();
  const storage = { getItem: (k) => items.get(k) ?? null, setItem: (k, v) => items.set(k, v), removeItem: (k) => items.delete(k) };
  keepNames(storage, ['a.pat', 'b.pat']);
  assert.deepEqual(keptNames(storage), ['a.pat', 'b.pat']);
  keepNames(storage, []);
  assert.equal(items.size, 0);
  items.set('zelvik-editor-quest-list', '{not json');
  assert.deepEqual(keptNames(storage), []);
  items.set('zelvik-editor-quest-list', '["a", 3]');
  assert.deepEqual(keptNames(storage), ['a']);
  keepNames({ setItem: () => { throw new Error('full'); } }, ['a']);
});
