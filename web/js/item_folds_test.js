import { test } from 'node:test';
import assert from 'node:assert/strict';
import { page, file } from './actions_testing.js';
import { createFolds, usedEnd } from './item_folds.js';

const pairs = (...flat) => flat.map(([id, qty]) => ({ id, qty }));
const z = [0, 0];

test('the used pairs end after the last that is not empty: an item or a quantity alone counts', () => {
  for (const [items, end] of [
    [pairs(), 0],
    [pairs(z, z), 0],
    [pairs([1, 2], z, z), 1],
    [pairs(z, [0, 5], z), 2],
    [pairs([7, 0]), 1],
    [pairs([1, 1], z, [3, 0], z), 3],
  ]) assert.equal(usedEnd(items), end, JSON.stringify(items));
});

test('an opened quest shows its used pairs; unfolding shows all; a pair shown stays shown when emptied; fold hides it again', () => {
  const f = createFolds();
  const items = pairs([1, 1], [2, 2], ...Array(18).fill(z));
  assert.equal(f.shown(0, items), 2);
  assert.equal(f.isOpen(0), false);
  f.showAll(0);
  assert.equal(f.isOpen(0), true);
  assert.equal(f.shown(0, items), 20);
  f.fold(0);
  assert.equal(f.isOpen(0), false);
  assert.equal(f.shown(0, items), 2);
  // Emptied while shown: still shown.
  items[1] = { id: 0, qty: 0 };
  assert.equal(f.shown(0, items), 2);
  f.fold(0);
  assert.equal(f.shown(0, items), 1);
  // Each slot its own.
  assert.equal(f.shown(1, pairs(z, z)), 0);
  assert.equal(f.shown(0, items), 1);
});

test('one more pair shown: a pair added (the items one longer) or the next empty one unfolded; never past the pairs there are', () => {
  const f = createFolds();
  const items = pairs([5, 1], z, z);
  assert.equal(f.shown(2, items), 1);
  f.showMore(2, items);
  assert.equal(f.shown(2, items), 2);
  f.showMore(2, items);
  f.showMore(2, items);
  assert.equal(f.shown(2, items), 3);
  // A pair added to a fresh set, empty, shows.
  const fresh = [];
  f.showMore(3, fresh);
  fresh.push({ id: 0, qty: 0 });
  assert.equal(f.shown(3, fresh), 1);
  // Taken away by an Undo: what is there; brought back by Redo: shown.
  assert.equal(f.shown(3, []), 0);
  assert.equal(f.shown(3, fresh), 1);
  // Unfolding past the end shows what there is.
  f.showMore(2, items, 5);
  assert.equal(f.shown(2, items), 3);
});

test('fold with no slot folds every slot', () => {
  const f = createFolds();
  const items = pairs(z, z);
  f.showAll(0);
  f.showAll(4);
  f.fold();
  assert.equal(f.shown(0, items), 0);
  assert.equal(f.shown(4, items), 0);
});

test('the forms fold their empty pairs again when a quest or a set file comes in, not for a details file', async () => {
  const { actions, shown } = await page();
  await actions.chooseText('details', file('d.txt', '{"written":0,"title":[],"etoiles":1}'));
  assert.equal(shown.includes('fold'), false);
  await actions.chooseText('sets', file('s.txt', JSON.stringify({ found: [true, false, false, false, false], slots: [] })));
  assert.equal(shown.filter((s) => s === 'fold').length, 1);
  shown.length = 0;
  await actions.openQuest(file('q.pat', new Uint8Array(20)));
  assert.equal(shown.filter((s) => s === 'fold').length, 1);
});
