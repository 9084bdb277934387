// The core's WebAssembly module, driven through the page's own actions,
// against the native programs: the same bytes and the same messages for
// the same inputs, in both games. Needs the web build (ZELVIK_CORE_JS,
// default ../build-web/web/zelvik_core.js) and the native one
// (ZELVIK_BINARY and ZELVIK_DUMP_BINARY, default ../build/).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createActions } from './actions.js';
import { decodeUtf8, encodeUtf8 } from './bytes.js';
import { CALLS, wrapCore } from './core.js';
import { nameKinds } from './names.js';
import { newState } from './state.js';
import { pattern } from './fake_bytes.js';

const here = dirname(fileURLToPath(import.meta.url));
const coreJs = resolve(process.env.ZELVIK_CORE_JS || join(here, '../../build-web/web/zelvik_core.js'));
const zelvik = resolve(process.env.ZELVIK_BINARY || join(here, '../../build/zelvik'));
const zelvikDump = resolve(process.env.ZELVIK_DUMP_BINARY || join(here, '../../build/zelvik-dump'));
const missing = [coreJs, zelvik, zelvikDump].filter((f) => !existsSync(f));
const skip = missing.length > 0 ? `needs the web and native builds: ${missing.join(', ')} missing` : false;

const examples = join(here, '../../examples');
const exampleSets = readFileSync(join(examples, 'sets.txt'));
const exampleDetails = readFileSync(join(examples, 'quest.txt'));
const GAMES = [[0, '-3'], [1, '-U']];


const bytes = (text) => (typeof text === 'string' ? encodeUtf8(text) : new Uint8Array(text));

// zelvik run natively in a directory of its own, both streams into one.
function native(flag, template, sets, details, setName = 'sets é.txt', detailsName = 'quest.txt') {
  const dir = mkdtempSync(join(tmpdir(), 'zelvik-web-'));
  try {
    mkdirSync(join(dir, 'template'));
    writeFileSync(join(dir, 'template', flag === '-3' ? 'template.bin' : 'template_mhfu.bin'), template);
    writeFileSync(join(dir, setName), bytes(sets));
    writeFileSync(join(dir, detailsName), bytes(details));
    let out;
    try {
      out = execFileSync('/bin/sh', ['-c', `"$0" ${flag} out.pat "$1" "$2" 2>&1`, zelvik, setName, detailsName], { cwd: dir });
    } catch (e) {
      out = e.stdout;
    }
    const quest = existsSync(join(dir, 'out.pat')) ? new Uint8Array(readFileSync(join(dir, 'out.pat'))) : null;
    return { out: decodeUtf8(out), quest };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

let binding;
async function getBinding() {
  if (!binding) binding = await createRequire(import.meta.url)(coreJs)();
  return binding;
}

// The page over the real core: its actions, with a view that keeps the
// last transcript and a download that keeps the quest.
async function page(game) {
  const core = wrapCore(await getBinding());
  const state = newState(core.info());
  const seen = { transcript: null, downloads: [] };
  const view = { forms() {}, texts() {}, template() {}, note() {}, transcript: (t) => { seen.transcript = t; } };
  const storage = { getItem: () => null, setItem() {}, removeItem() {} };
  const actions = createActions({ core, state, view, storage, download: (b, name) => seen.downloads.push({ b, name }) });
  await actions.init();
  await actions.setGame(game);
  await actions.setSaveAs('out.pat');
  return { core, state, actions, seen };
}

// The page given a template and both files, then Build.
async function pageBuild(game, template, sets, details, edit = async () => {}) {
  const p = await page(game);
  await p.actions.chooseTemplate({ name: 'template.bin', bytes: template });
  await p.actions.chooseText('sets', { name: 'sets é.txt', bytes: bytes(sets) });
  await p.actions.chooseText('details', { name: 'quest.txt', bytes: bytes(details) });
  await edit(p);
  const quest = await p.actions.build();
  return { ...p, out: p.seen.transcript, quest };
}

const awkward = [
  ['the bundled examples', exampleSets, exampleDetails],
  ['CR LF line ends', decodeUtf8(exampleSets).replaceAll('\n', '\r\n'), decodeUtf8(exampleDetails).replaceAll('\n', '\r\n')],
  ['Ctrl-Z inside', '1\nBEGIN SET:\nTORSE:\n1 2\x1a 3\n', 'TITLE:\nA\x1aB\n'],
  ['NUL bytes', '1\nBEGIN\0SET:\n', 'TITLE:\n\0AB\nCLIENT:\nx\0y\n'],
  ['long lines', '1\n' + 'x'.repeat(500) + '\n', 'TITLE:\n' + 'T'.repeat(200) + '\nDESCRIPTION:\n' + 'd'.repeat(400)],
  ['bytes outside UTF-8', [0x31, 0x0a, 0x42, 0x82, 0xa0, 0x0a], [0x54, 0x49, 0x54, 0x4c, 0x45, 0x3a, 0x0a, 0xe9, 0x0a, 0xff, 0x0a]],
  ['values past their bytes', '1\nBEGIN SET:\nTORSE:\n70000 -1 3 4 5\nGANTS:\n1 2 3 4 5\nTAILLE:\n0 0 0 0 0\nJAMBES:\n0 0 0 0 0\nCASQUE:\n0 0 0 0 0\nARME:\n300 1 2 3 4 5\nOBJETS:\n20\n' +
    Array.from({ length: 20 }, (_, i) => `${i + 1},${70000 + i}\n`).join(''), 'MONSTRE:\n1ff\nTEMPS:\n9999999\nETOILES:\n-3\n'],
  ['more than five sets', '7\n', 'TITLE:\nx\n'],
  ['slots skipped', '3\nBEGIN SET:\n', 'TITLE:\nx\n'],
  ['a flood of warnings', '0\n' + 'junk\n'.repeat(70), 'line\n'.repeat(1200)],
  ['empty inputs', '', ''],
];

for (const [game, flag] of GAMES) {
  test(`the page builds zelvik ${flag}'s bytes and prints its messages`, { skip }, async () => {
    for (const [name, sets, details] of awkward) {
      for (const template of [pattern(5000, 1), pattern(100, 2)]) {
        const want = native(flag, template, sets, details);
        const got = await pageBuild(game, template, sets, details);
        assert.equal(got.out, want.out, name);
        assert.deepEqual(got.quest, want.quest, name);
      }
    }
  });

  // A value typed stays as typed in the text, and the text the page saves
  // builds what the page builds.
  test(`values past their bytes stay as written once a form is edited, ${flag}`, { skip }, async () => {
    const [, sets, details] = awkward.find(([n]) => n === 'values past their bytes');
    const template = pattern(4000, 3);
    const got = await pageBuild(game, template, sets, details, async (p) => {
      await p.actions.editValue('gants', 0, 0, '7');
      await p.actions.editValue('title', 0, 0, 'Zoë');
    });
    const setText = decodeUtf8(got.state.texts.sets.bytes);
    const detailsText = decodeUtf8(got.state.texts.details.bytes);
    assert.match(setText, /\n70000 -1 3 4 5\n/);
    assert.match(setText, /\n7 2 3 4 5\n/);
    assert.match(setText, /\n300 1 2 3 4 5\n/);
    assert.match(setText, /\n20,70019\n/);
    assert.match(detailsText, /MONSTRE:\n1ff\n/);
    assert.match(detailsText, /TEMPS:\n9999999\n/);
    const want = native(flag, template, got.state.texts.sets.bytes, got.state.texts.details.bytes);
    assert.deepEqual(got.quest, want.quest);
    assert.equal(got.out, want.out);
    const value = await got.actions.editValue('torse', 0, 0, '70000');
    assert.deepEqual([value.value, value.stored], [70000, 4464]);
  });

  // A NUL in the title and CRs in the client: changing the stars changes
  // nothing else, as zelvik reading the same file with the stars added.
  test(`a details edit keeps zelvik's bytes of the other fields, ${flag}`, { skip }, async () => {
    const details = 'TITLE:\nAB\0CD\nCLIENT:\nGuild\r\r\n';
    const template = pattern(4000, 5);
    const got = await pageBuild(game, template, '0\n', details, (p) => p.actions.editValue('etoiles', 0, 0, '9'));
    const want = native(flag, template, '0\n', details + 'ETOILES:\n9');
    assert.deepEqual(got.quest, want.quest);
    const before = native(flag, template, '0\n', details).quest;
    const changed = got.quest.reduce((n, b, i) => n + (b !== before[i]), 0);
    assert.equal(changed, 1);
  });

  test(`a quest file opened with ${flag}'s layout builds again into its bytes; one edit changes only its own`, { skip }, async () => {
    const made = native(flag, pattern(5000, 4), exampleSets, 'TITLE:\nQ\xe9\nMONSTRE:\n2a\nETOILES:\n3\n').quest;
    const p = await page(game);
    await p.actions.openQuest({ name: 'Quête.pat', bytes: made });
    assert.equal(p.state.records.details.etoiles, 3);
    assert.equal(p.state.records.details.monstre, 0x2a);
    assert.deepEqual(await p.actions.build(), made);
    assert.equal(p.seen.downloads.at(-1).name, 'Quête.pat');
    await p.actions.editValue('torse', 1, 2, '513');
    const edited = await p.actions.build();
    const diff = [...edited.keys()].filter((i) => edited[i] !== made[i]);
    assert.equal(diff.length, 2);
    assert.equal(diff[1], diff[0] + 1);
    assert.deepEqual([edited[diff[0]], edited[diff[1]]], [1, 2]);
  });
}

test('a quest read back says what zelvik-dump says of it', { skip }, async () => {
  const quest = pattern(4000, 7);
  const dir = mkdtempSync(join(tmpdir(), 'zelvik-web-'));
  try {
    writeFileSync(join(dir, 'q.pat'), quest);
    const run = spawnSync(zelvikDump, ['-U', 'q.pat', 'set.txt', 'details.txt'], { cwd: dir });
    assert.equal(run.status, 0);
    const p = await page(1);
    await p.actions.openQuest({ name: 'q.pat', bytes: quest });
    // The page's transcript is zelvik-dump's standard error, line for line.
    const dumped = decodeUtf8(run.stderr).split('\n');
    assert.match(dumped[0], /^q\.pat: warning: MONSTRE: the four monster bytes differ/);
    assert.deepEqual(p.seen.transcript.split('\n'), dumped);
    const short = p.core.decode(0, quest.subarray(0, 100), 'short.pat');
    assert.equal(short.message, 'zelvik-dump: short.pat is too short for an MHP3rd quest file: 100 bytes, at least 2125 needed\n');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

// zelvik-dump run natively on a quest: its two texts and what it printed.
function nativeDump(flag, quest) {
  const dir = mkdtempSync(join(tmpdir(), 'zelvik-web-'));
  try {
    writeFileSync(join(dir, 'q.pat'), quest);
    const run = spawnSync(zelvikDump, [flag, 'q.pat', 'set.txt', 'details.txt'], { cwd: dir });
    assert.equal(run.status, 0, decodeUtf8(run.stderr));
    return { sets: new Uint8Array(readFileSync(join(dir, 'set.txt'))), details: new Uint8Array(readFileSync(join(dir, 'details.txt'))), err: decodeUtf8(run.stderr) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// A quest with what no text gives, at the game's own places: monster
// bytes that differ, a time of 10001, an 18-byte client, a title with bytes
// after its end, a CR at the end of the fail text.
function awkwardQuest(game, size) {
  const quest = pattern(size, 9 + game);
  const put = (at, b) => quest.set(b, at);
  const [temps, client, title, fail, win, pmonstre, description] = game === 0 ? [168, 600, 224, 292, 260, 580, 328] : [96, 816, 442, 512, 476, 794, 544];
  put(win, new Array(34).fill(0));
  put(pmonstre, encodeUtf8('Rathalos\0\0\0\0\0\0\0\0\0\0'));
  put(description, new Array(250).fill(0x64));
  put(description + 249, [0]);
  put(temps, [0x11, 0x27, 0x00]);
  put(client, encodeUtf8('c'.repeat(18)));
  put(title, [0x41, 0, 0x42, ...new Array(27).fill(0)]);
  put(fail, [...encodeUtf8('ok\r'), ...new Array(27).fill(0)]);
  return quest;
}

for (const [game, flag] of GAMES) {
  test(`readQuest gives zelvik-dump's texts and lines, and texts that build the quest again, ${flag}`, { skip }, async () => {
    const core = wrapCore(await getBinding());
    const quest = awkwardQuest(game, 4000);
    const dumped = nativeDump(flag, quest);
    const r = core.readQuest(game, quest, null, 'q.pat');
    assert.equal(r.status, 'OK');
    assert.deepEqual(r.sets, dumped.sets);
    assert.deepEqual(r.details, dumped.details);
    assert.equal(r.lines.join(''), dumped.err);
    assert.deepEqual(r.warnings.map((w) => w.text.split(' ')[0]), ['MONSTRE:', 'TEMPS:', 'CLIENT:']);
    assert.ok(r.warnings.every((w) => w.line === 0));
    // Built onto the quest itself and onto another template, the texts
    // give the quest's bytes but where a warning said they cannot.
    const other = pattern(3500, 1);
    for (const template of [quest, other]) {
      const fromTexts = native(flag, template, r.sets, r.details).quest;
      const fromRecords = core.build(game, template, r.records, 'out.pat').quest;
      const differing = [...fromRecords.keys()].filter((i) => fromRecords[i] !== fromTexts[i]);
      const t = core.textsOf(game, r.records, template, 'q.pat');
      assert.deepEqual(t.differences.map((d) => d.key), ['temps', 'client']);
      assert.equal(differing.length, 4);  // the time's first two bytes, the client's last two
      const again = core.build(game, template, t.given, 'out.pat').quest;
      assert.deepEqual(again, fromTexts);
    }
    // The monster bytes aside, the records build the quest itself.
    const built = core.build(game, quest, r.records, 'out.pat').quest;
    assert.equal([...built.keys()].filter((i) => built[i] !== quest[i]).length, 3);
  });

  test(`a Game switch reads the same bytes with the same warnings as opening them, ${flag}`, { skip }, async () => {
    const core = wrapCore(await getBinding());
    const quest = awkwardQuest(game, 4000);
    const other = 1 - game;
    const opened = core.readQuest(other, quest, null, 'q.pat');
    const switched = core.readQuest(other, quest, null, 'q.pat');
    assert.deepEqual(switched.lines, opened.lines);
    assert.equal(opened.lines.join(''), nativeDump(other === 0 ? '-3' : '-U', quest).err);
    // The records of the forms under either game give the same texts and
    // warnings; only what is built from them differs by layout.
    const a = core.textsOf(game, opened.records, null, 'q.pat');
    const b = core.textsOf(other, opened.records, null, 'q.pat');
    assert.deepEqual([a.lines, a.sets, a.details], [b.lines, b.sets, b.details]);
  });
}

test('readQuest keeps the zero item pairs that cover the template, and all of them with none', { skip }, async () => {
  const core = wrapCore(await getBinding());
  const sets = '5\n' + Array.from({ length: 5 }, (_, s) => `BEGIN SET: ${s + 1}\nTORSE:\n0 0 0 0 0\nGANTS:\n0 0 0 0 0\nTAILLE:\n0 0 0 0 0\nJAMBES:\n0 0 0 0 0\nCASQUE:\n0 0 0 0 0\nARME:\n0 0 0 0 0 0\nOBJETS:\n20\n7,1\n${'0,0\n'.repeat(19)}`).join('');
  const quest = native('-U', new Uint8Array(3101), sets, '').quest;
  const template = native('-U', pattern(3101, 3), sets.replaceAll('7,1\n0,0\n0,0\n', '7,1\n0,0\n5,5\n'), '').quest;
  const withTemplate = core.readQuest(1, quest, template, 'q.pat');
  assert.deepEqual(withTemplate.records.sets.slots.map((s) => s.objets.length), [3, 3, 3, 3, 3]);
  assert.match(decodeUtf8(withTemplate.sets), /OBJETS:\n3\n7,1\n0,0\n0,0\nBEGIN SET: 2/);
  assert.deepEqual(native('-U', template, withTemplate.sets, withTemplate.details).quest, native('-U', template, sets, '').quest);
  const shortTemplate = core.readQuest(1, quest, new Uint8Array(10), 'q.pat');
  assert.deepEqual(shortTemplate.records.sets.slots.map((s) => s.objets.length), [1, 1, 1, 1, 1]);
  const none = core.readQuest(1, quest, null, 'q.pat');
  assert.deepEqual(none.records.sets.slots.map((s) => s.objets.length), [20, 20, 20, 20, 20]);
  assert.deepEqual(none.sets, nativeDump('-U', quest).sets);
  for (const bad of [[1, 'x', null], [2, quest, null], [1, quest, 'x']]) assert.equal(core.readQuest(...bad, 'q.pat').status, 'BAD_CALL');
  assert.equal(core.readQuest(1, quest.subarray(0, 99), null, 'q.pat').message, 'zelvik-dump: q.pat is too short for an MHFU quest file: 99 bytes, at least 3101 needed\n');
});

// The Client's 18 bytes, opened: Build writes all 18, the saved details
// text keeps 16, zelvik on the saved texts builds those 16; the forms put
// to what the texts give build what zelvik builds.
test('textsOf names the values the saved texts build otherwise, with both values', { skip }, async () => {
  const core = wrapCore(await getBinding());
  const quest = native('-3', pattern(2500, 4), exampleSets, exampleDetails).quest;
  quest.set(encodeUtf8('ABCDEFGHIJKLMNOPQR'), 600);
  const r = core.readQuest(0, quest, null, 'q.pat');
  const t = core.textsOf(0, r.records, quest, 'q.pat');
  assert.equal(t.status, 'OK');
  assert.deepEqual(t.sets, r.sets);
  assert.deepEqual(t.details, r.details);
  assert.deepEqual(t.lines, r.lines);
  assert.equal(t.differences.length, 1);
  const [d] = t.differences;
  assert.deepEqual([d.key, d.name, d.slot, d.position], ['client', 'Client', 0, 0]);
  assert.deepEqual([d.quest.text, d.quest.typedBytes, d.text.text, d.text.typedBytes], ['ABCDEFGHIJKLMNOPQR', 18, 'ABCDEFGHIJKLMNOP', 16]);
  const saved = native('-3', quest, t.sets, t.details).quest;
  assert.deepEqual(core.build(0, quest, t.given, 'out.pat').quest, saved);
  assert.deepEqual(core.build(0, quest, r.records, 'out.pat').quest, quest);
  // Records the texts hold wholly: nothing to say.
  const plain = core.textsOf(0, t.given, quest, 'q.pat');
  assert.deepEqual([plain.differences, plain.lines], [[], []]);
  // Each item pair's number and quantity by its own position; an unfound
  // slot is no difference.
  const records = core.info().blank;
  records.sets.found[2] = true;
  records.sets.slots[2].objets = [{ id: 1, qty: 2 }, { id: 3, qty: 4 }];
  records.details.temps = 10001;
  const items = core.textsOf(1, records, null, 'f.txt');
  assert.deepEqual(items.differences.map((x) => [x.key, x.slot, x.position, x.quest.stored, x.text.stored]), [['temps', 0, 0, 10001, 10800]]);
  assert.deepEqual(items.given.sets.slots[2].objets, [{ id: 1, qty: 2 }, { id: 3, qty: 4 }]);
  assert.deepEqual(items.given.sets.found, [false, false, true, false, false]);
  assert.deepEqual(items.lines, ['f.txt: warning: TEMPS: the time 10001 is no whole number of 1800 in 24 bits; written as the nearest, 6\n']);
  for (const bad of [[2, records, null], [0, 'x', null], [0, records, 'x']]) assert.equal(core.textsOf(...bad, 'q').status, 'BAD_CALL');
});

test('a typed number is read in every spelling the readers take; what is none says so', { skip }, async () => {
  const core = wrapCore(await getBinding());
  const records = core.info().blank;
  const cases = [
    ['arme', '+5', 'NUMBER', 5],
    ['arme', ' -7 ', 'NUMBER', -7],
    ['arme', '\t+0012\n', 'NUMBER', 12],
    ['arme', '4294967301', 'NUMBER', 5],
    ['arme', '5x', 'NUMBER_THEN_TEXT', 5],
    ['arme', '+', 'NOT_A_NUMBER', 0],
    ['arme', 'x5', 'NOT_A_NUMBER', 0],
    ['arme', '', 'NOT_A_NUMBER', 0],
    ['monstre', '+0x1F', 'NUMBER', 31],
    ['monstre', '1f', 'NUMBER', 31],
    ['etoiles', '+3', 'NUMBER', 3],
    ['temps', '+50', 'NUMBER', 50],
    ['title', '+5', 'TEXT', 0],
  ];
  for (const [key, typed, read, value] of cases) {
    const r = core.setValue(records, key, 0, 1, typed);
    const v = key === 'arme' ? r : core.setValue(records, key, 0, 0, typed);
    assert.equal(v.status, 'OK', `${key} ${typed}`);
    assert.deepEqual([v.value.read, v.value.typed], [read, typed], `${key} ${JSON.stringify(typed)}`);
    if (read !== 'TEXT') assert.equal(v.value.value, value, `${key} ${JSON.stringify(typed)}`);
  }
});

test('a read keeps its first warnings and counts them all', { skip }, async () => {
  const core = wrapCore(await getBinding());
  const r = core.readDetails(encodeUtf8('line\n'.repeat(1200)), 'd.txt');
  assert.equal(r.warningCount, 1200);
  assert.equal(r.warnings.length, 1000);
  assert.equal(r.lines.length, 51);
  assert.match(r.lines[50], /^d\.txt: warning: 1150 more warnings not shown\n$/);
});

test('typed texts are counted and cut by the core, empty numbers stored as 0', { skip }, async () => {
  const core = wrapCore(await getBinding());
  const records = core.info().blank;
  const cases = [
    ['title', 'T'.repeat(30), { typedBytes: 30, keptBytes: 30 }],
    ['client', 'C'.repeat(17), { typedBytes: 17, keptBytes: 16 }],
    ['client', 'C'.repeat(15) + 'é', { typedBytes: 17, keptBytes: 16, splitsCharacter: true }],
    ['torse', '', { number: false, stored: 0 }],
    ['torse', '-1', { number: true, value: -1, stored: 65535 }],
  ];
  for (const [key, typed, want] of cases) {
    const r = core.setValue(records, key, 0, 0, typed);
    assert.equal(r.status, 'OK', key);
    for (const [k, v] of Object.entries(want)) assert.equal(r.value[k], v, `${key} ${typed} ${k}`);
  }
});

test('no state is carried from one build to the next, a failed one included', { skip }, async () => {
  const first = await pageBuild(1, pattern(3101, 4), exampleSets, exampleDetails);
  await pageBuild(1, pattern(3101, 4), '9\n', exampleDetails);
  await pageBuild(1, pattern(3101, 4), '1\nx\n', 'y\n'.repeat(3000));
  const again = await pageBuild(1, pattern(3101, 4), exampleSets, exampleDetails);
  assert.deepEqual(again.quest, first.quest);
  assert.equal(again.out, first.out);
});

// A call that ran out of memory is thrown, so that the page replaces the
// worker and its module.
test('a call that runs out of memory throws; the others pass their results on', () => {
  const fake = { info: () => ({ status: 'OK' }), build: () => ({ status: 'OUT_OF_MEMORY', ok: false }) };
  const core = wrapCore(fake);
  assert.throws(() => core.build(0, new Uint8Array(1), {}, 'q'), /out of memory/);
  assert.deepEqual(core.info(), { status: 'OK' });
});

test('the names file\'s kinds and limits come from the core\'s field table', { skip }, async () => {
  const core = wrapCore(await getBinding());
  const kinds = nameKinds(core.info().fields);
  const pieces = ['chest', 'arms', 'waist', 'legs', 'head'].flatMap((p) => [1, 2, 3, 4, 5].map((n) => `${p}.${n}`));
  assert.deepEqual([...kinds.keys()].sort(), [...pieces, ...[1, 2, 3, 4, 5, 6].map((n) => `weapon.${n}`), 'item', 'monster'].sort());
  for (const [kind, k] of kinds) assert.equal(k.max, kind === 'monster' || kind === 'weapon.1' ? 255 : 65535, kind);
});

test('the binding gives each French message of a status a line of English', { skip }, async () => {
  const core = wrapCore(await getBinding());
  const r = core.message('TOO_MANY_SETS', 0, 'q.pat', 0);
  assert.equal(r.message, 'Impossible de mettre plus de 5 sets\n');
  assert.match(r.english, /more than 5 sets/);
  assert.equal(core.message('OK', 0, 'q.pat', 0).english, '');
});

// The calls the page knows are the binding's: those module.cpp binds,
// read from its source, and, with the web build, those the module has.
test('the page\'s list of calls is the binding\'s', async () => {
  const source = readFileSync(join(here, '../module.cpp'), 'utf8');
  const bound = [...source.slice(source.indexOf('EMSCRIPTEN_BINDINGS')).matchAll(/emscripten::function\("(\w+)"/g)].map((m) => m[1]);
  assert.ok(bound.length > 0, 'module.cpp binds no call');
  assert.deepEqual([...CALLS].sort(), [...bound].sort());
  assert.equal(new Set(CALLS).size, CALLS.length);
  if (!skip) {
    const module = await getBinding();
    for (const name of CALLS) assert.equal(typeof module[name], 'function', name);
  }
});

// The rules of what a build keeps of the template, asked of the module,
// are what zelvik builds: the pairs it keeps are the template's bytes in
// its quest, and after a removal or a zeroing the quest holds the set's
// pairs and zeros where the template had its own.
for (const [game, flag] of GAMES) {
  test(`the pairs a set keeps of the template are those zelvik ${flag} leaves there`, { skip }, async () => {
    const core = wrapCore(await getBinding());
    const size = core.info().games[game].questSize;
    // A template whose slot 1 holds six pairs, then zero pairs.
    const made = structuredClone(core.info().blank.sets);
    made.found[1] = true;
    made.slots[1].objets = Array.from({ length: 20 }, (_, i) => (i < 6 ? { id: 100 + i, qty: i + 1 } : { id: 0, qty: 0 }));
    const template = core.build(game, pattern(size + 30, 4), { sets: made, details: core.info().blank.details }, 't').quest;
    const tpl = core.decode(game, template, 't.bin').sets;
    const sets = structuredClone(core.info().blank.sets);
    sets.found[1] = true;
    sets.slots[1].objets = [{ id: 7, qty: 1 }, { id: 8, qty: 2 }];
    const kept = core.keptItems(sets, tpl);
    assert.ok(kept.ok);
    assert.deepEqual([kept.slots[1].from, kept.slots[1].end], [2, 6]);
    assert.deepEqual(kept.slots[1].pairs, tpl.slots[1].objets.slice(2, 6).map((p, i) => ({ place: 2 + i, ...p })));
    assert.deepEqual(core.keptItems(sets, null).slots[1], { from: 2, end: 2, pairs: [] });
    const quest = (s) => {
      const text = core.writeSets(s, 's.txt');
      const want = native(flag, template, text.text, '');
      const r = core.build(game, template, { sets: s, details: core.info().blank.details }, 'out.pat');
      assert.deepEqual(r.quest, want.quest);
      return core.decode(game, r.quest, 'out.pat').sets.slots[1].objets;
    };
    assert.deepEqual(quest(sets).slice(2, 6), kept.slots[1].pairs.map(({ id, qty }) => ({ id, qty })));
    // Pair 1 removed: the template's pair at the place freed is covered.
    const removed = core.removeItem(sets, 1, 0, tpl);
    assert.deepEqual(removed.items, [{ id: 8, qty: 2 }, { id: 0, qty: 0 }]);
    assert.deepEqual(core.removeItem(sets, 1, 0, null).items, [{ id: 8, qty: 2 }]);
    assert.equal(core.removeItem(sets, 1, 2, tpl).status, 'BAD_CALL');
    const zeroed = core.zeroKeptItems({ ...sets, slots: sets.slots.map((x, i) => (i === 1 ? { ...x, objets: removed.items } : x)) }, 1, tpl);
    assert.equal(zeroed.items.length, 6);
    const after = structuredClone(sets);
    after.slots[1].objets = zeroed.items;
    assert.deepEqual(quest(after).slice(0, 6), [{ id: 8, qty: 2 }, ...Array(5).fill({ id: 0, qty: 0 })]);
    assert.equal(core.zeroKeptItems(sets, 1, null).items.length, 20);
  });
}

// The set file's lines that are no block are those its slots unused
// before a used one give: zelvik says "No Set" for each.
test('the slots a set file skips are those the writer says', { skip }, async () => {
  const core = wrapCore(await getBinding());
  for (let bits = 0; bits < 32; bits++) {
    const sets = structuredClone(core.info().blank.sets);
    sets.found = [0, 1, 2, 3, 4].map((s) => Boolean(bits & (1 << s)));
    const written = core.writeSets(sets, 's.txt');
    assert.deepEqual(written.unusedSlots, core.readSets(written.text, 's.txt').skipped, String(bits));
  }
});
