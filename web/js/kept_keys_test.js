import { test } from 'node:test';
import assert from 'node:assert/strict';
import { currentKey, renamedRecords, renamedWork } from './kept_keys.js';
import { createHistory } from './history.js';
import { loadPending } from './storage.js';

const OLD_TO_NEW = [
  ['torse', 'chest'], ['gants', 'arms'], ['taille', 'waist'], ['jambes', 'legs'], ['casque', 'head'],
  ['arme', 'weapon'], ['objets', 'items'], ['temps', 'time'], ['monstre', 'monster'],
  ['pmonstre', 'second_monster'], ['etoiles', 'stars'],
];

test('every old key reads as its new one, every other key as it is', () => {
  for (const [old, now] of OLD_TO_NEW) assert.equal(currentKey(old), now);
  for (const key of ['chest', 'title', 'win', 'fail', 'client', 'description', 'written', 'toString', '']) {
    assert.equal(currentKey(key), key);
  }
});

const oldSlot = () => ({ torse: [1, 2, 3, 4, 5], gants: [6], taille: [7], jambes: [8], casque: [9], arme: [1, 2, 3, 4, 5, 6], objets: [{ id: 3, qty: 4 }] });
const newSlot = () => ({ chest: [1, 2, 3, 4, 5], arms: [6], waist: [7], legs: [8], head: [9], weapon: [1, 2, 3, 4, 5, 6], items: [{ id: 3, qty: 4 }] });
const oldDetails = () => ({ written: 5, title: new Uint8Array([65, 0]), temps: 9000, monstre: 31, pmonstre: new Uint8Array([80]), etoiles: 3 });
const newDetails = () => ({ written: 5, title: new Uint8Array([65, 0]), time: 9000, monster: 31, second_monster: new Uint8Array([80]), stars: 3 });

test('records kept under the old keys come back whole under the new, and new records as they are', () => {
  const kept = { sets: { found: [true, false], slots: [oldSlot(), {}] }, details: oldDetails() };
  const want = { sets: { found: [true, false], slots: [newSlot(), {}] }, details: newDetails() };
  assert.deepEqual(renamedRecords(kept), want);
  assert.deepEqual(renamedRecords(want), want);
  // A value under today's key wins over one kept under the old.
  assert.deepEqual(renamedRecords({ details: { etoiles: 1, stars: 2 } }).details, { stars: 2 });
  // What is not records passes as it is.
  for (const odd of [null, 7, 'x', { sets: 'no', details: [1] }, { sets: { slots: 'no' } }]) assert.deepEqual(renamedRecords(odd), odd);
});

test('a kept history step, its records and its texts\' readings, is put back under the new keys', () => {
  const work = (records, read) => ({
    game: 0, saveAs: 'q.pat', template: null, tooLarge: {}, names: { name: 'n', text: '' },
    texts: { sets: { name: 's', bytes: null, read: read && { ok: true, sets: read.sets } }, details: { name: 'd', bytes: null, read: read && { ok: true, details: read.details } } },
    records,
  });
  const old = { sets: { found: [true], slots: [oldSlot()] }, details: oldDetails() };
  const now = { sets: { found: [true], slots: [newSlot()] }, details: newDetails() };
  const h = createHistory();
  assert.equal(h.restore({ back: [{ what: 'Typed Chest 1', work: work(old, old) }], again: [{ what: 'x', work: work(old, null) }] }), true);
  const kept = h.kept();
  assert.deepEqual(kept.back[0].work, work(now, now));
  assert.deepEqual(kept.again[0].work, work(now, null));
  assert.deepEqual(renamedWork(work(now, now)), work(now, now));
});

test('values typed but not taken, kept under an old key, come back under the new', () => {
  const edits = [{ key: 'etoiles', slot: 0, position: 0, typed: '7' }, { key: 'objets', slot: 2, position: 3, typed: '9' }, { key: 'title', slot: 0, position: 0, typed: 'T' }];
  const storage = { getItem: (k) => (k === 'zelvik-editor-pending' ? JSON.stringify(edits) : null) };
  assert.deepEqual(loadPending(storage), [
    { key: 'stars', slot: 0, position: 0, typed: '7' },
    { key: 'items', slot: 2, position: 3, typed: '9' },
    { key: 'title', slot: 0, position: 0, typed: 'T' },
  ]);
});
