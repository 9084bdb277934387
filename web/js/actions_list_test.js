// A folder of quest files over the stand-in core: the files listed under
// the game they fit, the names kept, sorting both ways, a file opened or
// taken as the template, two compared in the list's order, and a file
// gone since it was listed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { memoryStorage, page } from './actions_testing.js';

// A chosen File: its name and bytes. (The stand-in game 0 reads 16 bytes,
// game 1 24.)
const chosen = (name, bytes) => Object.assign(new Blob([bytes]), { name });

test('files are listed under the game they fit, the names kept; the list is sorted both ways', async () => {
  const storage = memoryStorage();
  const { state, actions, last, shown } = await page({ storage });
  await actions.chooseQuestFiles([chosen('b.pat', new Uint8Array(30).fill(4)), chosen('a.pat', new Uint8Array(20).fill(9)), chosen('tiny.pat', new Uint8Array(3))]);
  const list = state.questList;
  assert.deepEqual(list.entries.map((e) => [e.id, e.name, e.game, e.stars, e.size]), [[0, 'b.pat', 0, '4', 30], [1, 'a.pat', 0, '9', 20], [2, 'tiny.pat', -1, '', 3]]);
  assert.equal(last('note'), 'Listed 3 files: 2 quests, 1 file that is no quest of either game.');
  assert.deepEqual(JSON.parse(storage.getItem('zelvik-editor-quest-list')), ['b.pat', 'a.pat', 'tiny.pat']);
  assert.equal((await page({ storage })).state.questList.kept.length, 3);
  const order = () => actions.listedInOrder().map((e) => e.name);
  assert.deepEqual(order(), ['a.pat', 'b.pat', 'tiny.pat']);
  actions.sortQuestList('name');
  assert.deepEqual(order(), ['tiny.pat', 'b.pat', 'a.pat']);
  shown.length = 0;
  actions.sortQuestList('stars');
  assert.deepEqual(shown, ['questList']);
  assert.deepEqual(list.sort, { column: 'stars', descending: false });
  assert.deepEqual(order(), ['tiny.pat', 'b.pat', 'a.pat']);
  // Listing is no step.
  assert.equal(actions.undoNext(), '');
  await actions.chooseQuestFiles([chosen('one.pat', new Uint8Array(30))]);
  assert.equal(last('note'), 'Listed 1 file: 1 quest.');
  assert.equal(list.kept.length, 0);
});

test('a listed file opened, taken as the template, or two compared: the first in the list opened, the second compared', async () => {
  const { state, actions, last } = await page();
  await actions.chooseQuestFiles([chosen('b.pat', new Uint8Array(30).fill(4)), chosen('a.pat', new Uint8Array(30).fill(9))]);
  await actions.openListed(0);
  assert.equal(state.template.name, 'b.pat');
  assert.equal(state.records.details.etoiles, 4);
  await actions.templateListed(1);
  assert.equal(state.template.name, 'a.pat');
  assert.equal(state.template.quest, false);
  assert.equal(state.records.details.etoiles, 4);
  // Not two chosen: nothing.
  actions.chooseListed(0, true);
  await actions.compareListed();
  assert.equal(state.compare, null);
  actions.chooseListed(1, true);
  actions.chooseListed(1, false);
  assert.deepEqual([...state.questList.chosen], [0]);
  actions.chooseListed(1, true);
  await actions.compareListed();
  assert.equal(state.template.name, 'a.pat');
  assert.equal(state.compare.name, 'b.pat');
  assert.deepEqual(state.compare.rows.map((r) => [r.a, r.b]), [['9', '4']]);
  assert.equal(last('note'), 'Compared with b.pat: 1 difference.');
  // A file gone since it was listed: said, nothing changed.
  state.questList.entries[0].file = { arrayBuffer: () => Promise.reject(new Error('gone')) };
  await actions.openListed(0);
  assert.equal(last('note'), 'b.pat cannot be read any more: choose the files again.');
  assert.equal(last('warning'), true);
  assert.equal(state.template.name, 'a.pat');
});

test('a listed quest of the other game is opened under its own game, without asking', async () => {
  const { state, actions } = await page();
  await actions.setGame(1);
  // 20 bytes: a quest of the stand-in Game3 only.
  await actions.chooseQuestFiles([chosen('three.pat', new Uint8Array(20).fill(2))]);
  assert.equal(state.questList.entries[0].game, 0);
  await actions.openListed(0);
  assert.equal(state.game, 0);
  assert.equal(state.template.name, 'three.pat');
});
