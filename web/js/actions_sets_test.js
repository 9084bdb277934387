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
  assert.deepEqual(state.records.sets.slots[1].objets, [{ id: 0, qty: 0 }]);
  await actions.undo();
  assert.deepEqual(state.records.sets.slots[1].objets, []);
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

// A template read back as the page reads it: each slot's values and its
// twenty pairs.
function templateRecords(state, pairsOf) {
  const sets = structuredClone(state.info.blank.sets);
  sets.slots.forEach((s, slot) => {
    s.torse = [slot + 1, 0, 0, 0, 0];
    s.objets = Array.from({ length: 20 }, (_, i) => pairsOf(slot, i));
  });
  state.templateRecords = { sets, details: structuredClone(state.info.blank.details) };
}
const pair = (id, qty) => ({ id, qty });

test('a set copied builds what the source builds: its own values, and past its pairs the source\'s template pairs where the target\'s differ', async () => {
  const { state, actions, last, shown } = await page();
  // Slot 0's template ends in 9 × 9 at pair 3; slot 2's has zeros but at pair 5.
  templateRecords(state, (slot, i) => (slot === 0 && i === 2 ? pair(9, 9) : slot === 2 && i === 4 ? pair(7, 7) : pair(0, 0)));
  await actions.setFound(0, true);
  await actions.editValue('torse', 0, 0, '12');
  await actions.addItem(0);
  await actions.editValue('objets', 0, 0, '5');
  shown.length = 0;
  assert.equal(await actions.copyTo(0, 2), 'done');
  assert.equal(actions.undoNext(), 'Set 1 copied to Set 3');
  assert.equal(state.records.sets.found[2], true);
  assert.deepEqual(state.records.sets.slots[2].torse, [12, 0, 0, 0, 0]);
  // Pair 3 holds the source's 9 × 9, pair 5 zeros over the target's 7 × 7.
  assert.deepEqual(state.records.sets.slots[2].objets, [pair(5, 0), pair(0, 0), pair(9, 9), pair(0, 0), pair(0, 0)]);
  assert.equal(last('said'), 'Set 1 copied to Set 3.');
  // The form and the text drawn again.
  assert.ok(shown.includes('forms sets') && shown.includes('texts sets'));
  await actions.undo();
  assert.equal(state.records.sets.found[2], false);
  // Without a template: the set's own values only.
  state.templateRecords = null;
  await actions.copyTo(0, 3);
  assert.deepEqual(state.records.sets.slots[3].objets, [pair(5, 0)]);
  // An unused set without a template: nothing known to copy, no step.
  assert.equal(await actions.copyTo(4, 1), 'unknown');
  assert.equal(actions.undoNext(), 'Set 1 copied to Set 4');
  assert.match(last('note'), /^Set 5 is not used/);
});

test('a used target asks first, in the page: nothing changes until the offer is taken; Cancel leaves it', async () => {
  const { state, actions, last } = await page();
  await actions.setFound(0, true);
  await actions.editValue('torse', 0, 1, '3');
  await actions.setFound(1, true);
  await actions.editValue('torse', 1, 1, '8');
  for (const [run, yes] of [[() => actions.copyTo(0, 1), 'Copy over Set 2'], [() => actions.moveTo(0, 1), 'Move over Set 2'],
    [() => actions.copyItemsFrom(0, 1), null]]) {
    const before = structuredClone(state.records.sets);
    const result = await run();
    if (yes === null) {
      // Set 2 has no items of its own: nothing to ask.
      assert.equal(result, 'done');
      await actions.undo();
      continue;
    }
    assert.equal(result, 'asked');
    assert.deepEqual(state.records.sets, before);
    assert.deepEqual(last('offers').map((o) => o.label), [yes, 'Cancel']);
    last('offers')[1].run();
    assert.equal(last('note'), 'Nothing changed.');
    assert.deepEqual(state.records.sets, before);
  }
  await actions.copyTo(0, 1);
  await last('offers')[0].run();
  assert.deepEqual(state.records.sets.slots[1].torse, [0, 3, 0, 0, 0]);
  assert.equal(actions.undoNext(), 'Set 1 copied to Set 2');
});

test('moved, the source is left unused; swapped, each slot holds what the other held, an unused one its template values', async () => {
  const { state, actions, last } = await page();
  templateRecords(state, (slot, i) => (i === 0 ? pair(slot + 10, 1) : pair(0, 0)));
  await actions.setFound(0, true);
  await actions.editValue('arme', 0, 0, '4');
  await actions.moveTo(0, 3);
  assert.deepEqual(state.records.sets.found, [false, false, false, true, false]);
  assert.deepEqual(state.records.sets.slots[3].arme, [4, 0, 0, 0, 0, 0]);
  // The source's template pair 1 (10 × 1) is what it held past its own.
  assert.deepEqual(state.records.sets.slots[3].objets, [pair(10, 1)]);
  assert.equal(last('said'), 'Set 1 moved to Set 4; Set 1 is not used now.');
  await actions.swapWith(3, 1);
  assert.deepEqual(state.records.sets.found, [false, true, true, false, false].map((x, i) => i === 1 || i === 3));
  assert.deepEqual(state.records.sets.slots[1].arme, [4, 0, 0, 0, 0, 0]);
  assert.deepEqual(state.records.sets.slots[3].torse, [2, 0, 0, 0, 0]);
  assert.deepEqual(state.records.sets.slots[3].objets, [pair(11, 1)]);
  assert.equal(actions.undoNext(), 'Set 4 swapped with Set 2');
  await actions.undo();
  await actions.undo();
  assert.deepEqual(state.records.sets.found, [true, false, false, false, false]);
});

test('items copied from another set leave the other values; cleared is every value 0; put back to the template is unused', async () => {
  const { state, actions, last } = await page();
  templateRecords(state, (slot, i) => (slot === 1 && i < 2 ? pair(3, 3) : pair(0, 0)));
  await actions.setFound(0, true);
  await actions.addItem(0);
  await actions.editValue('objets', 0, 1, '6');
  await actions.setFound(2, true);
  await actions.editValue('torse', 2, 0, '9');
  await actions.addItem(2);
  await actions.editValue('objets', 2, 0, '1');
  assert.equal(await actions.copyItemsFrom(0, 2), 'asked');
  await last('offers')[0].run();
  assert.deepEqual(state.records.sets.slots[2].torse, [9, 0, 0, 0, 0]);
  assert.deepEqual(state.records.sets.slots[2].objets, [pair(0, 6)]);
  assert.equal(actions.undoNext(), 'the items of Set 1 copied to Set 3');
  // Into a set of the template's values: those stay, the items change.
  await actions.copyItemsFrom(0, 1);
  assert.equal(state.records.sets.found[1], true);
  assert.deepEqual(state.records.sets.slots[1].torse, [2, 0, 0, 0, 0]);
  assert.deepEqual(state.records.sets.slots[1].objets, [pair(0, 6), pair(0, 0)]);
  await actions.clearSet(2);
  assert.equal(actions.undoNext(), 'Set 3 cleared');
  assert.deepEqual(state.records.sets.slots[2].torse, [0, 0, 0, 0, 0]);
  assert.deepEqual(state.records.sets.slots[2].objets, []);
  assert.equal(last('said'), 'Set 3 cleared: every value is 0.');
  await actions.resetSet(2);
  assert.equal(state.records.sets.found[2], false);
  assert.equal(actions.undoNext(), 'Set 3 put back to the template');
  await actions.undo();
  assert.equal(state.records.sets.found[2], true);
});
