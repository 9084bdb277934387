import { test } from 'node:test';
import assert from 'node:assert/strict';
import { differences } from './differences.js';

const FIELDS = [
  { key: 'torse', name: 'Chest', source: 'sets', shape: 'values' },
  { key: 'objets', name: 'Items', source: 'sets', shape: 'pairs' },
  { key: 'title', name: 'Title', source: 'details', shape: 'single' },
  { key: 'monstre', name: 'Monster (hexadecimal)', source: 'details', shape: 'single' },
];
const v = (text) => ({ text });
function quest({ chest = [0, 0, 0, 0, 0], items = [[1, 1]], title = 'T', monster = '1f' } = {}, slots = 2) {
  return {
    details: { title: v(title), monstre: v(monster) },
    sets: Array.from({ length: slots }, () => ({ torse: chest.map((n) => v(String(n))), objets: items.map(([i, q]) => [v(String(i)), v(String(q))]) })),
  };
}

test('equal quests have no differences', () => {
  assert.deepEqual(differences(FIELDS, quest(), quest()), []);
});

test('each value that differs is one row, in the order of the forms, named as the forms name it', () => {
  const a = quest({ chest: [0, 0, 3, 0, 0], items: [[1, 1], [4, 2]], title: 'A', monster: '1f' });
  const b = quest({ chest: [0, 0, 9, 0, 0], items: [[1, 1], [5, 2]], title: 'B', monster: '20' });
  b.sets[1].objets[1][1] = v('7');
  const rows = differences(FIELDS, a, b).map((r) => [r.set, r.field, r.a, r.b]);
  assert.deepEqual(rows, [
    ['', 'Title', 'A', 'B'],
    ['', 'Monster (hexadecimal)', '1f', '20'],
    ['Set 1', 'Chest 3', '3', '9'],
    ['Set 1', 'Item 2', '4', '5'],
    ['Set 2', 'Chest 3', '3', '9'],
    ['Set 2', 'Item 2', '4', '5'],
    ['Set 2', 'Quantity 2', '2', '7'],
  ]);
  // Each row's place: an item's number at twice its pair, its quantity next.
  assert.deepEqual(differences(FIELDS, a, b).slice(2).map((r) => [r.key, r.slot, r.position]), [
    ['torse', 0, 2], ['objets', 0, 2], ['torse', 1, 2], ['objets', 1, 2], ['objets', 1, 3]]);
});

test('the rows lead to their fields, carry the names known, and leave out the sets not compared', () => {
  const a = quest({ chest: [0, 0, 3, 0, 0] });
  const b = quest({ chest: [0, 0, 9, 0, 0] });
  const names = { 'torse/2/3': 'Mail', 'torse/2/9': 'Plate' };
  const rows = differences(FIELDS, a, b, { slots: (s) => s === 1, nameOf: (key, position, text) => names[`${key}/${position}/${text}`] || '' });
  assert.deepEqual(rows, [{ set: 'Set 2', field: 'Chest 3', key: 'torse', slot: 1, position: 2, a: '3', b: '9', aName: 'Mail', bName: 'Plate' }]);
});
