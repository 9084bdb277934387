import { test } from 'node:test';
import assert from 'node:assert/strict';
import { DEFAULTS, keptWork, loadState, newState, restoreWork, saveState, forgetState } from './state.js';
import { TEXT_KEPT_MAX } from './storage.js';
import { sameBytes } from './bytes.js';

const info = { games: [{ name: 'A' }, { name: 'B' }], blank: { sets: { found: [false] }, details: { etoiles: 0 } } };

function memoryStorage() {
  const items = new Map();
  return { items, getItem: (k) => (items.has(k) ? items.get(k) : null), setItem: (k, v) => items.set(k, String(v)), removeItem: (k) => items.delete(k) };
}

test('a new state holds the defaults and its own copy of the records of nothing', () => {
  const s = newState(info);
  assert.equal(s.game, DEFAULTS.game);
  assert.equal(s.saveAs, DEFAULTS.saveAs);
  assert.equal(s.texts.sets.name, DEFAULTS.setName);
  assert.equal(s.texts.details.name, DEFAULTS.detailsName);
  assert.ok(s.templateGame < 0);  // no template, so no other game to offer
  s.records.sets.found[0] = true;
  assert.equal(info.blank.sets.found[0], false);
});

test('the work kept is the game, the names and the texts, and comes back as it was', () => {
  const storage = memoryStorage();
  const s = newState(info);
  Object.assign(s, { game: 1, templateName: 't.bin', templateSize: 3000, saveAs: 'mine.pat' });
  s.texts.sets.name = 'Séts.txt';
  s.texts.sets.bytes = Uint8Array.of(0x31, 0x0a, 0xff, 0);
  s.texts.details.bytes = new Uint8Array(0);
  s.template = { name: 't.bin', bytes: new Uint8Array(3000) };
  assert.equal(saveState(storage, s), true);
  const again = newState(info);
  assert.equal(loadState(storage, again), true);
  assert.deepEqual(keptWork(again), keptWork(s));
  assert.equal(again.template, null);  // a template's bytes are never kept
  restoreWork(again, { ...keptWork(again), game: 0 });
  assert.equal(again.game, 0);
  forgetState(storage, again);
  assert.equal(storage.items.size, 0);
  assert.deepEqual(keptWork(again), keptWork(newState(info)));
});

test('kept work that is not what the page kept is taken only where it makes sense', () => {
  const cases = [
    [null, {}],
    [{ game: 7, saveAs: '', setName: 3, templateSize: -1 }, {}],
    [{ game: 2 }, {}],
    [{ game: 1, saveAs: 'x.pat', templateSize: 12.5, setBytes: 'AAAA' }, { game: 1, saveAs: 'x.pat' }],
  ];
  for (const [kept, changed] of cases) {
    const s = newState(info);
    restoreWork(s, kept);
    assert.deepEqual(keptWork(s), { ...keptWork(newState(info)), ...changed }, JSON.stringify(kept));
  }
});

test('a text too large to keep is not named on the next visit as if it were there: its name is kept as not kept', () => {
  const storage = memoryStorage();
  const s = newState(info);
  s.texts.sets.name = 'big.txt';
  s.texts.sets.bytes = new Uint8Array(TEXT_KEPT_MAX + 1);
  s.texts.details.name = 'd.txt';
  s.texts.details.bytes = Uint8Array.of(0x41);
  s.tooLarge.template = 'huge.bin';
  saveState(storage, s);
  const again = newState(info);
  loadState(storage, again);
  assert.equal(again.texts.sets.name, DEFAULTS.setName);
  assert.equal(again.texts.sets.bytes, null);
  assert.deepEqual(again.notKept, { template: 'huge.bin', sets: 'big.txt', details: '' });
  // The template chosen is still too large to keep; the texts left are named only under notKept.
  assert.deepEqual(again.tooLarge, { template: 'huge.bin', sets: '', details: '' });
  assert.equal(again.texts.details.name, 'd.txt');
  assert.deepEqual(again.texts.details.bytes, Uint8Array.of(0x41));
});

test('texts of exactly the most kept come back byte for byte over their many chunks; one byte more is not kept', () => {
  const storage = memoryStorage();
  const s = newState(info);
  s.texts.sets.bytes = Uint8Array.from({ length: TEXT_KEPT_MAX }, (_, i) => (i * 7 + (i >> 15)) & 255);
  s.texts.details.bytes = new Uint8Array(TEXT_KEPT_MAX + 1);
  const header = 'kind,number,name\n#';
  s.names.text = header + ' '.repeat(TEXT_KEPT_MAX - header.length);
  saveState(storage, s);
  const again = newState(info);
  loadState(storage, again);
  assert.ok(sameBytes(again.texts.sets.bytes, s.texts.sets.bytes), 'the set text comes back byte for byte');
  assert.equal(again.texts.details.bytes, null);
  assert.ok(again.names.text === s.names.text, 'the names text comes back as it was');
  s.names.text += ' ';
  assert.equal(keptWork(s).namesText, '');
});
