// Another quest compared, over the stand-in core: a row taken is one step
// that takes the other quest's stored value at that place, nothing to take
// is no step, and a swap needs a quest the forms can build.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { file, page } from './actions_testing.js';

test('a row taken stores the compared quest\'s value at its place, as one step; the rows follow; Undo brings it back', async () => {
  const { state, actions, last, calls } = await page();
  await actions.openQuest(file('a.pat', new Uint8Array(30).fill(3)));
  await actions.compareWith(file('b.pat', new Uint8Array(30).fill(5)));
  assert.deepEqual(state.compare.rows.map((r) => [r.field, r.a, r.b]), [['Stars', '3', '5']]);
  await actions.useValue(state.compare.rows[0]);
  const [take] = calls('takeValue');
  assert.deepEqual(take.args.slice(2), ['etoiles', 0, 0]);
  assert.equal(take.args[1].details.etoiles, 5);
  assert.equal(state.records.details.etoiles, 5);
  assert.deepEqual(state.compare.rows, []);
  assert.equal(actions.undoNext(), 'Stars taken from b.pat');
  assert.equal(last('note'), 'Took 1 value from b.pat. Undo takes it back.');
  // Nothing left to take: no step, no call.
  await actions.useAll();
  await actions.useSet(0);
  assert.equal(calls('takeValue').length, 1);
  assert.equal(actions.undoNext(), 'Stars taken from b.pat');
  await actions.undo();
  assert.equal(state.records.details.etoiles, 3);
  assert.equal(state.compare.rows.length, 1);
});

test('a swap without a template builds nothing: the page says so and the forms stay', async () => {
  const { state, actions, last, shown } = await page();
  // Nothing compared, or a quest that could not be read: nothing to swap.
  await actions.swapCompared();
  await actions.compareWith(file('short.pat', new Uint8Array(3)), 0);
  assert.equal(state.compare.values, null);
  shown.length = 0;
  await actions.swapCompared();
  await actions.useAll();
  assert.deepEqual(shown, []);
  await actions.compareWith(file('b.pat', new Uint8Array(30).fill(5)));
  const records = structuredClone(state.records);
  await actions.swapCompared();
  assert.equal(last('warning'), true);
  assert.match(last('note'), /^Choose the template first/);
  assert.deepEqual(state.records, records);
  assert.equal(state.compare.name, 'b.pat');
});

test('a swap opens the compared quest into the forms and compares the quest they made', async () => {
  const { state, actions, last } = await page();
  await actions.openQuest(file('a.pat', new Uint8Array(30).fill(3)));
  await actions.setSaveAs('mine.pat');
  await actions.compareWith(file('b.pat', new Uint8Array(30).fill(5)));
  await actions.swapCompared();
  assert.equal(state.template.name, 'b.pat');
  assert.equal(state.records.details.etoiles, 5);
  assert.equal(state.compare.name, 'mine.pat');
  assert.deepEqual(state.compare.rows.map((r) => [r.a, r.b]), [['5', '3']]);
  assert.equal(last('note'), 'Swapped: b.pat is in the forms, compared with mine.pat as the forms made it. Undo takes back the forms.');
});

test('a details value taken uses no set; a set value taken into an unused set uses it with the template\'s values', async () => {
  const { state, actions, calls } = await page();
  await actions.chooseTemplate(file('t.bin', new Uint8Array(30).fill(2)));
  await actions.compareWith(file('b.pat', new Uint8Array(30).fill(5)));
  const etoiles = state.compare.rows.find((r) => r.key === 'etoiles');
  assert.deepEqual([etoiles.a, etoiles.b], ['0', '5']);
  await actions.useValue(etoiles);
  assert.deepEqual(state.records.sets.found, [false, false, false, false, false]);
  assert.equal(state.records.details.etoiles, 5);
  // A set's value: the set is used, from the template's record, before the
  // value is taken into it.
  const row = { set: 'Set 2', field: 'Chest 1', key: 'torse', slot: 1, position: 0, a: '0', b: '0' };
  state.templateRecords.sets.slots[1].torse = [7, 7, 7, 7, 7];
  state.compare.rows = [row];
  state.compare.records.sets.slots[1].torse = [9, 0, 0, 0, 0];
  await actions.useValue(row);
  assert.equal(state.records.sets.found[1], true);
  assert.deepEqual(state.records.sets.slots[1].torse, [9, 7, 7, 7, 7]);
  assert.equal(calls('takeValue').at(-1).args[0].sets.found[1], true);
});

test('a row takes only its own place; the quest is compared whole over a template, else as the forms write it', async () => {
  const { state, actions, shown, last } = await page();
  await actions.setFound(0, true);
  await actions.editValue('torse', 0, 0, '4');
  await actions.editValue('torse', 0, 2, '6');
  await actions.compareWith(file('b.pat', new Uint8Array(30)));
  assert.equal(state.compare.all, false);
  assert.deepEqual(state.compare.rows.map((r) => [r.field, r.a, r.b]), [['Chest 1', '4', '0'], ['Chest 3', '6', '0']]);
  shown.length = 0;
  await actions.useValue(state.compare.rows[0]);
  assert.deepEqual(state.records.sets.slots[0].torse, [0, 0, 6, 0, 0]);
  assert.ok(shown.includes('forms sets') && shown.includes('texts sets') && shown.includes('differences'));
  assert.equal(last('warning'), false);
  await actions.chooseTemplate(file('t.bin', new Uint8Array(30)));
  assert.equal(state.compare.all, true);
});
