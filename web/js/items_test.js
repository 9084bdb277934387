import { test } from 'node:test';
import assert from 'node:assert/strict';
import { keepsTemplateItems, pairsKept, removePair, templateEnd, trimZeros, zeroPast } from './items.js';

const pairs = (...ns) => ns.map((n) => ({ id: n, qty: n ? 1 : 0 }));

test('the template\'s last pair that is not zero ends what it keeps', () => {
  const cases = [[null, 0], [pairs(), 0], [pairs(0, 0, 0), 0], [pairs(5, 0, 0), 1], [pairs(0, 0, 7), 3], [[{ id: 0, qty: 2 }, { id: 0, qty: 0 }], 1]];
  for (const [t, end] of cases) assert.equal(templateEnd(t), end, JSON.stringify(t));
});

test('a removed pair is gone from the quest: a zero pair takes the freed place where the template holds one there', () => {
  const cases = [
    // [items, index, template, after]
    [pairs(1, 2, 3), 0, null, pairs(2, 3)],
    [pairs(1, 2, 3), 2, pairs(0, 0, 0, 9), pairs(1, 2)],
    [pairs(1, 2, 3), 0, pairs(1, 2, 3, 0), [...pairs(2, 3), { id: 0, qty: 0 }]],
    [pairs(1, 2, 3), 1, pairs(8, 8, 8, 8), [...pairs(1, 3), { id: 0, qty: 0 }]],
    [pairs(4), 0, pairs(4), [{ id: 0, qty: 0 }]],
  ];
  for (const [items, index, template, after] of cases) {
    assert.deepEqual(removePair(structuredClone(items), index, template), after, JSON.stringify([items, index, template]));
  }
});

test('zeroing past the set\'s pairs writes zeros up to the template\'s last pair, or all when it is unknown', () => {
  assert.deepEqual(zeroPast(pairs(1), pairs(1, 0, 5, 0), 20), [...pairs(1), ...pairs(0, 0)]);
  assert.deepEqual(zeroPast(pairs(1, 2, 3), pairs(1, 0, 5, 0), 20), pairs(1, 2, 3));
  assert.equal(zeroPast([], null, 20).length, 20);
  assert.equal(zeroPast([], pairs(...Array(30).fill(1)), 20).length, 20);
});

test('the pairs kept from the template are those past the set\'s, at their places', () => {
  assert.deepEqual(pairsKept(pairs(1), pairs(7, 8, 0)), [{ place: 1, id: 8, qty: 1 }, { place: 2, id: 0, qty: 0 }]);
  assert.deepEqual(pairsKept(pairs(1), null), []);
  assert.equal(keepsTemplateItems(pairs(1), pairs(7, 8, 0)), true);
  assert.equal(keepsTemplateItems(pairs(1, 2), pairs(7, 8, 0)), false);
  assert.equal(keepsTemplateItems(pairs(), null), false);
});

test('a quest read back leaves its trailing zero pairs to the template', () => {
  assert.deepEqual(trimZeros(pairs(1, 0, 2, 0, 0)), pairs(1, 0, 2));
  assert.deepEqual(trimZeros(pairs(0, 0)), []);
  assert.deepEqual(trimZeros([{ id: 0, qty: 5 }]), [{ id: 0, qty: 5 }]);
});
