// The history over the whole page: Undo and Redo with changes between
// them, said, listed, and kept for the next page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { file, memoryStorage, page, setsText } from './actions_testing.js';
import { memoryFileStore } from './kept_files.js';

test('Undo takes back the newest step only, and the edits made after an older one stay; Redo does it again', async () => {
  const { state, actions, last } = await page();
  await actions.openQuest(file('Q.pat', new Uint8Array(30).fill(3)));
  await actions.editValue('title', 0, 0, 'My edit');
  await actions.endTyping();
  await actions.chooseTemplate(file('t.bin', new Uint8Array(30).fill(4)));
  assert.equal(last('undo'), 'Template t.bin');
  assert.deepEqual(last('history'), { back: ['Template t.bin', 'Title typed as "My edit"', 'Quest file Q.pat'], again: [] });
  await actions.undo();
  assert.equal(state.template.name, 'Q.pat');
  assert.match(new TextDecoder().decode(state.records.details.title), /^My edit/);
  assert.equal(last('said'), 'Took back Template t.bin.');
  assert.equal(last('note'), 'Took back Template t.bin.');
  assert.equal(last('again'), 'Template t.bin');
  await actions.redo();
  assert.equal(state.template.name, 't.bin');
  assert.match(new TextDecoder().decode(state.records.details.title), /^My edit/);
  assert.equal(last('said'), 'Did again Template t.bin.');
  assert.equal(last('again'), '');
  // Nothing to take back, nothing to do again: nothing changes.
  await actions.redo();
  assert.equal(state.template.name, 't.bin');
  const fresh = await page();
  await fresh.actions.undo();
  assert.equal(fresh.last('said'), undefined);
});

test('the typing in one field is one step until the field is left; another field is another step', async () => {
  const { state, actions, last } = await page();
  for (const typed of ['1', '12', '123']) await actions.editValue('torse', 0, 0, typed);
  assert.deepEqual(last('history').back, ['Chest 1 in Set 1 typed as "123"']);
  await actions.editValue('torse', 0, 1, '5');
  await actions.endTyping();
  await actions.editValue('torse', 0, 1, '6');
  assert.deepEqual(last('history').back, ['Chest 2 in Set 1 typed as "6"', 'Chest 2 in Set 1 typed as "5"', 'Chest 1 in Set 1 typed as "123"']);
  await actions.undo();
  await actions.undo();
  assert.deepEqual(state.records.sets.slots[0].torse.slice(0, 2), [123, 0]);
  await actions.undo();
  assert.equal(state.records.sets.slots[0].torse[0], 0);
});

test('the history is kept for the next page, which takes back what the last one did', async () => {
  const storage = memoryStorage();
  const files = memoryFileStore();
  const first = await page({ storage, files });
  const sets = structuredClone(first.state.info.blank.sets);
  sets.found[1] = true;
  await first.actions.chooseText('sets', file('s.txt', setsText(sets)));
  await first.actions.editValue('etoiles', 0, 0, '7');
  const second = await page({ storage, files });
  assert.equal(second.actions.undoNext(), 'Stars typed as "7"');
  assert.deepEqual(second.actions.history(), { back: ['Stars typed as "7"', 'Set file s.txt'], again: [] });
  await second.actions.undo();
  assert.equal(second.state.records.details.etoiles, 0);
  assert.equal(second.state.records.sets.found[1], true);
  await second.actions.undo();
  assert.equal(second.state.records.sets.found[1], false);
  const third = await page({ storage, files });
  assert.deepEqual(third.actions.history(), { back: [], again: ['Set file s.txt', 'Stars typed as "7"'] });
  // Kept data of another shape is no history.
  files.files.set('history', { back: 'x' });
  const fourth = await page({ storage, files });
  assert.deepEqual(fourth.actions.history(), { back: [], again: [] });
});

test('a text typed, a names file chosen and the sets\' shape are steps, kept for the next page', async () => {
  const storage = memoryStorage();
  const files = memoryFileStore();
  const { state, actions, shown } = await page({ storage, files });
  await actions.editText('details', new TextEncoder().encode('{"written":1,"title":[65],"etoiles":2}'));
  await actions.editText('details', new TextEncoder().encode('{"written":1,"title":[65],"etoiles":3}'));
  assert.equal(actions.undoNext(), 'the details typed as text');
  shown.length = 0;
  await actions.chooseNames(file('n.csv', 'kind,number,name\nchest.1,5,Mail\n'));
  assert.ok(shown.includes('forms all'));
  assert.equal(actions.undoNext(), 'Names file n.csv');
  await actions.setFound(2, true);
  const next = await page({ storage, files });
  assert.equal(next.state.records.sets.found[2], true);
  assert.deepEqual(next.actions.history().back, ['Set 3 used', 'Names file n.csv', 'the details typed as text']);
  await next.actions.undo();
  await next.actions.undo();
  assert.equal(next.state.names.text, '');
  await next.actions.undo();
  assert.equal(next.state.records.details.etoiles, 0);
  assert.equal(state.records.details.etoiles, 3);
});
