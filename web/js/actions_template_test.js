import { test } from 'node:test';
import assert from 'node:assert/strict';
import { keepsTemplate } from './actions_template.js';
import { file, page } from './actions_testing.js';

const template = () => file('t.pat', Uint8Array.of(7, ...Array(20).fill(1)));

test('a field is marked as the template\'s where the quest stores what the template stores; reset, it is, as a step Undo takes back', async () => {
  const { state, actions, last } = await page();
  assert.equal(keepsTemplate(state, 'etoiles'), false, 'no template yet');
  assert.equal(await actions.resetField('etoiles'), 'unknown');
  assert.equal(actions.undoNext(), '');
  await actions.chooseTemplate(template());
  // The stand-in's template has 7 stars, a blank title.
  assert.equal(keepsTemplate(state, 'etoiles'), false);
  assert.equal(keepsTemplate(state, 'title'), true);
  await actions.editValue('title', 0, 0, 'Mine');
  assert.equal(keepsTemplate(state, 'title'), false);
  assert.equal(await actions.resetField('etoiles'), 'done');
  assert.equal(state.records.details.etoiles, 7);
  assert.equal(keepsTemplate(state, 'etoiles'), true);
  assert.equal(actions.undoNext(), 'Stars put back to the template');
  assert.equal(last('said'), 'Stars put back to the template: the quest keeps the template\'s bytes there.');
  await actions.resetField('title');
  assert.deepEqual(state.records.details.title, new Uint8Array(32));
  assert.equal(keepsTemplate(state, 'title'), true);
  await actions.undo();
  await actions.undo();
  assert.equal(state.records.details.etoiles, 0);
  assert.equal(keepsTemplate(state, 'title'), false);
});

test('a set\'s field: unused is the template\'s; a value of its own is not; reset takes the template\'s; items reset are none of the set\'s own', async () => {
  const { state, actions } = await page();
  await actions.chooseTemplate(template());
  assert.equal(keepsTemplate(state, 'torse', 1), true);
  await actions.setFound(1, true);
  assert.equal(keepsTemplate(state, 'torse', 1), true);
  await actions.editValue('torse', 1, 2, '5');
  assert.equal(keepsTemplate(state, 'torse', 1), false);
  assert.equal(keepsTemplate(state, 'arme', 1), true);
  // Stored the same (65541 keeps 5 of its 16 bits) is the same.
  state.templateRecords.sets.slots[1].torse = [0, 0, 5, 0, 0];
  state.templateValues = await (await import('./fake_core.js')).fakeCore().formValues(state.templateRecords);
  await actions.editValue('torse', 1, 2, '65541');
  assert.equal(keepsTemplate(state, 'torse', 1), true);
  await actions.editValue('torse', 1, 2, '6');
  await actions.resetField('torse', 1);
  assert.deepEqual(state.records.sets.slots[1].torse, [0, 0, 5, 0, 0]);
  assert.equal(actions.undoNext(), 'Chest in Set 2 put back to the template');
  // The template's pairs (the stand-in's template has none: here two).
  state.templateRecords.sets.slots[1].objets = [{ id: 3, qty: 0 }, { id: 0, qty: 0 }];
  state.templateValues = await (await import('./fake_core.js')).fakeCore().formValues(state.templateRecords);
  await actions.addItem(1);
  await actions.editValue('objets', 1, 0, '3');
  assert.equal(keepsTemplate(state, 'objets', 1), true);
  await actions.addItem(1);
  await actions.addItem(1);
  assert.equal(keepsTemplate(state, 'objets', 1), false, 'a pair past the template\'s');
  await actions.removeItem(1, 2);
  await actions.editValue('objets', 1, 1, '4');
  assert.equal(keepsTemplate(state, 'objets', 1), false);
  await actions.resetField('objets', 1);
  assert.deepEqual(state.records.sets.slots[1].objets, []);
  assert.equal(keepsTemplate(state, 'objets', 1), true);
});
