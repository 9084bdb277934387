import { test } from 'node:test';
import assert from 'node:assert/strict';
import { page } from './actions_testing.js';

test('each change of the sets\' shape is a step named by what it did; an item added is a zero pair', async () => {
  const { state, actions } = await page();
  const steps = [
    [() => actions.setFound(1, true), 'Set 2 used'],
    [() => actions.addItem(1), 'an item added to Set 2'],
    [() => actions.removeItem(1, 0), 'item 1 of Set 2 removed'],
    [() => actions.zeroItems(1), 'the template\'s items in Set 2 zeroed'],
    [() => actions.zeroSlot(3), 'zeros written in Set 4'],
    [() => actions.setFound(3, false), 'Set 4 not used'],
  ];
  for (const [run, what] of steps) {
    await run();
    assert.equal(actions.undoNext(), what);
  }
  await actions.undo();
  await actions.undo();
  await actions.undo();
  await actions.undo();
  assert.deepEqual(state.records.sets.slots[1].items, [{ id: 0, qty: 0 }]);
  await actions.undo();
  assert.deepEqual(state.records.sets.slots[1].items, []);
  assert.equal(state.records.sets.found[1], true);
});

test('an item removed is said to a screen reader, by its number and set', async () => {
  const { actions, last } = await page();
  await actions.setFound(2, true);
  await actions.addItem(2);
  await actions.addItem(2);
  await actions.removeItem(2, 1);
  assert.equal(last('said'), 'Item 2 of Set 3 removed.');
});
