// The quest's actions: a Game switch, Compare's game check, a template's
// warning at Build, and the values the saved texts build otherwise.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { file, memoryStorage, page } from './actions_testing.js';
import { decodeUtf8 } from './bytes.js';

test('a Game switch with a quest open reads it as opening does, with the same warnings', async () => {
  const { actions, last, calls } = await page();
  const bytes = new Uint8Array(30).fill(12);
  await actions.openQuest(file('Q.pat', bytes));
  const opened = last('transcript');
  await actions.setGame(1);
  assert.deepEqual(calls('readQuest').map((c) => c.args[0]), [0, 1]);
  assert.deepEqual(calls('readQuest')[1].args.slice(1), [bytes, null, 'Q.pat']);
  assert.equal(last('transcript'), opened.replace('Game3', 'GameU'));
  assert.equal(last('warning'), 'warn');
  // No warning: a plain note.
  await actions.openQuest(file('P.pat', new Uint8Array(30).fill(3)));
  await actions.setGame(0);
  assert.equal(last('transcript'), '');
  assert.equal(last('warning'), false);
});

test('a Game switch is a step only when the game changes; the game is kept, the template and the details drawn again', async () => {
  const storage = memoryStorage();
  const { actions, shown } = await page({ storage });
  await actions.setGame(0);
  assert.equal(actions.undoNext(), '');
  shown.length = 0;
  await actions.setGame(1);
  assert.equal(actions.undoNext(), 'the change of Game to GameU');
  assert.deepEqual(shown.filter((s) => typeof s === 'string'), ['forms details', 'template']);
  assert.equal((await page({ storage })).state.game, 1);
});

test('a quest the game chosen cannot read says the core\'s message, as an error', async () => {
  const { state, actions, last } = await page();
  await actions.openQuest(file('Q.pat', new Uint8Array(20)), 1);
  assert.equal(last('transcript'), 'Q.pat short for GameU\n');
  assert.equal(last('note'), 'Q.pat cannot be opened as a quest file of GameU.');
  assert.equal(last('warning'), true);
  assert.equal(state.template, null);
  assert.equal(actions.undoNext(), '');
});

test('Compare with a quest of the other game offers both games, as opening does', async () => {
  const { state, actions, last } = await page();
  await actions.setGame(1);
  // 20 bytes: a quest of Game3 (16), too short for GameU (24).
  await actions.compareWith(file('other.pat', new Uint8Array(20)));
  assert.equal(state.compare, null);
  assert.match(last('note'), /^other\.pat looks like a quest of Game3, not of GameU \(it has 20 bytes/);
  const offers = last('offers');
  assert.deepEqual(offers.map((o) => o.label), ['Compare as Game3']);
  await offers[0].run();
  assert.equal(last('note'), 'Compared with other.pat as a quest of Game3: no differences.');
  assert.ok(state.compare.values);
  // A quest of the game: compared at once.
  await actions.compareWith(file('same.pat', new Uint8Array(30)));
  assert.equal(last('note'), 'Compared with same.pat: no differences.');
});

test('a template that fits another game offers it; one that fits takes the offer away', async () => {
  const { state, actions, last } = await page();
  await actions.setGame(1);
  await actions.chooseTemplate(file('t.bin', new Uint8Array(20)));
  assert.equal(state.templateGame, 0);
  assert.deepEqual(last('offers').map((o) => o.label), ['Use Game3']);
  await actions.chooseTemplate(file('u.bin', new Uint8Array(30)));
  assert.equal(state.templateGame, -1);
  assert.equal(last('note'), 'Template: u.bin.');
});

test('a template\'s warning is counted and said after Build', async () => {
  const { state, actions, last } = await page();
  await actions.chooseTemplate(file('t.bin', Uint8Array.of(1, 2, 3)));
  assert.ok(state.templateNote);
  assert.equal(actions.warnings().total, 1);
  await actions.build();
  assert.equal(last('warning'), 'warn');
  assert.equal(last('note'), `Built quest.pat, 16 bytes, with 1 warning: see Messages. ${state.templateNote}`);
});

test('where the saved texts build otherwise, the bar counts it, Save says it, and one step puts the forms to the texts', async () => {
  const storage = memoryStorage();
  const { state, actions, last, downloads, shown } = await page({ storage });
  await actions.chooseTemplate(file('t.bin', new Uint8Array(16)));
  await actions.editValue('title', 0, 0, 'A title of twenty b');
  assert.deepEqual(state.textDifferences.map((d) => [d.key, d.slot, d.position]), [['title', 0, 0]]);
  assert.equal(actions.warnings().total, 1);
  // The set file builds as Build does: saved with nothing to say.
  await actions.saveText('sets');
  assert.equal(last('note'), 'Template: t.bin.');
  await actions.saveText('details');
  assert.equal(downloads.at(-1).name, 'quest.txt');
  assert.match(last('note'), /^Saved quest\.txt\. zelvik builds one value from it otherwise than Build, which keeps the quest's own: Title: Build writes "A title of twenty b" \(32 bytes\), quest\.txt gives "A title of twent" \(32 bytes\)\.$/);
  assert.equal(last('warning'), 'warn');
  const [putForms] = last('offers');
  shown.length = 0;
  await putForms.run();
  assert.equal(decodeUtf8(state.records.details.title).replace(/\0+$/, ''), 'A title of twent');
  assert.ok(shown.includes('forms details'));
  assert.equal(decodeUtf8((await page({ storage })).state.records.details.title).replace(/\0+$/, ''), 'A title of twent');
  assert.deepEqual(state.textDifferences, []);
  assert.equal(actions.warnings().total, 0);
  assert.equal(actions.undoNext(), 'the forms put to what the texts give');
  assert.match(last('note'), /^The forms hold what the saved texts give now/);
  // Nothing to put: no step.
  await actions.takeTexts();
  assert.equal(actions.undoNext(), 'the forms put to what the texts give');
  await actions.undo();
  assert.equal(decodeUtf8(state.records.details.title).replace(/\0+$/, ''), 'A title of twenty b');
  assert.equal(state.textDifferences.length, 1);
  const built = await actions.build();
  assert.ok(built);
  assert.match(last('note'), /1 field the saved texts build otherwise than Build: see its note\.$/);
});

test('a typed value shows as typed until the forms\' values are read again after it', async () => {
  const { actions } = await page({ delay: 5 });
  const before = { text: '0', number: true };
  const edit = actions.editValue('torse', 0, 0, '42');
  assert.deepEqual(actions.shownValue('torse', 0, 0, before), { text: '42', number: true });
  await edit;
  assert.equal(actions.shownValue('torse', 0, 0, before).text, '42');
  assert.equal(actions.shownValue('torse', 0, 0, before).stored, 42);
  await actions.addItem(0);
  assert.equal(actions.shownValue('torse', 0, 0, before), before);
  assert.equal(actions.shownValue('torse', 0, 1, before), before);
});

test('a build with no warning says so in a plain note of success; Clear all work empties the Messages', async () => {
  const { actions, last } = await page();
  await actions.chooseTemplate(file('t.bin', new Uint8Array(16)));
  await actions.build();
  assert.equal(last('note'), 'Built quest.pat, 16 bytes.');
  assert.equal(last('warning'), 'ok');
  await actions.clear();
  assert.equal(last('transcript'), '');
  assert.equal(last('note'), 'Cleared all work. Undo brings it back.');
});
