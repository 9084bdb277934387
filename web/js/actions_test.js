// The page's actions over a stand-in core: which calls they make, in
// which order, and what the page then holds and shows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { validQuestName } from './actions_quest.js';
import { file, memoryStorage, page, setsText } from './actions_testing.js';
import { decodeUtf8, encodeUtf8 } from './bytes.js';
import { memoryFileStore } from './kept_files.js';

test('a new page has the writers\' texts of records of nothing, read as zelvik reads them', async () => {
  const { state } = await page();
  assert.deepEqual(JSON.parse(decodeUtf8(state.texts.sets.bytes)), state.info.blank.sets);
  assert.equal(state.texts.sets.read.ok, true);
  assert.equal(state.texts.details.read.ok, true);
  assert.ok(state.values.sets.length === 5);
});

test('a typed value goes into the records through the core, the text is the writer\'s, the note gets what was read', async () => {
  const { state, actions, calls, storage } = await page();
  const value = await actions.editValue('torse', 2, 1, '70000');
  assert.deepEqual(value, { number: true, whole: true, value: 70000, stored: 70000 & 0xffff, read: 'NUMBER', typed: '70000' });
  assert.deepEqual(calls('setValue')[0].args.slice(1), ['torse', 2, 1, '70000']);
  assert.equal(state.records.sets.slots[2].torse[1], 70000);
  assert.deepEqual(calls('writeSets')[0].args[0], state.records.sets);
  assert.equal(JSON.parse(decodeUtf8(state.texts.sets.bytes)).slots[2].torse[1], 70000);
  // The new text is read again with the set file's name, for its lines.
  assert.equal(calls('readSets')[0].args[1], 'sets.txt');
  assert.match(storage.items.get('zelvik-editor'), /setBytes/);
});

test('edits typed faster than the core answers each start from the one before', async () => {
  const { state, actions } = await page({ delay: 5 });
  await Promise.all([
    actions.editValue('torse', 0, 0, '1'),
    actions.editValue('torse', 0, 1, '2'),
    actions.editValue('arme', 0, 5, '3'),
    actions.editValue('etoiles', 0, 0, '9'),
  ]);
  assert.deepEqual(state.records.sets.slots[0].torse.slice(0, 2), [1, 2]);
  assert.equal(state.records.sets.slots[0].arme[5], 3);
  assert.equal(state.records.details.etoiles, 9);
  assert.equal(JSON.parse(decodeUtf8(state.texts.details.bytes)).etoiles, 9);
});

test('removing item 1 of three shifts the other two up; no item is added past the most a set takes', async () => {
  const { state, actions } = await page();
  const items = [{ id: 11, qty: 1 }, { id: 22, qty: 2 }, { id: 33, qty: 3 }];
  state.records.sets.slots[1].objets = structuredClone(items);
  await actions.removeItem(1, 0);
  assert.deepEqual(state.records.sets.slots[1].objets, items.slice(1));
  assert.deepEqual(JSON.parse(decodeUtf8(state.texts.sets.bytes)).slots[1].objets, items.slice(1));
  for (let i = 0; i < 25; i++) await actions.addItem(1);
  assert.equal(state.records.sets.slots[1].objets.length, state.info.maxItems);
});

test('a slot used or not is the records\' and the text\'s, and the forms are drawn again', async () => {
  const { state, actions, shown } = await page();
  await actions.setFound(3, true);
  assert.equal(state.records.sets.found[3], true);
  assert.equal(JSON.parse(decodeUtf8(state.texts.sets.bytes)).found[3], true);
  assert.deepEqual(shown.filter((s) => String(s).startsWith('forms')), ['forms sets']);
});

test('the player\'s own text stays as typed; the forms follow it, or stay when it cannot be read', async () => {
  const { state, actions, shown } = await page();
  const sets = structuredClone(state.info.blank.sets);
  sets.slots[0].torse[0] = 70000;
  const typed = setsText(sets, 'warn 2\n');
  await actions.editText('sets', typed);
  assert.deepEqual(state.texts.sets.bytes, typed);
  assert.equal(state.records.sets.slots[0].torse[0], 70000);
  assert.equal(state.texts.sets.read.warningCount, 2);
  assert.deepEqual(shown.filter((s) => String(s).startsWith('forms')), ['forms sets']);
  assert.equal(shown.at(-1), 'texts sets');
  shown.length = 0;
  await actions.editText('sets', encodeUtf8('many'));
  assert.equal(state.records.sets.slots[0].torse[0], 70000);
  assert.equal(state.texts.sets.read.status, 'TOO_MANY_SETS');
  assert.ok(!shown.some((s) => String(s).startsWith('forms')));
});

test('a chosen set file is read under its own name and fills the forms', async () => {
  const { state, actions, calls, last, shown } = await page();
  const sets = structuredClone(state.info.blank.sets);
  sets.found[0] = true;
  await actions.chooseText('sets', file('Mes sets.txt', setsText(sets)));
  // The details' form, where the player may be typing, is left alone.
  assert.deepEqual(shown.filter((s) => String(s).startsWith('forms')), ['forms sets']);
  assert.equal(calls('readSets')[0].args[1], 'Mes sets.txt');
  assert.equal(state.texts.sets.name, 'Mes sets.txt');
  assert.equal(state.records.sets.found[0], true);
  assert.equal(last('note'), 'Set file: Mes sets.txt.');
});

test('a build says what zelvik says: banner, the lines of reading both texts, the last message', async () => {
  const { state, actions, downloads, last, calls, shown } = await page();
  await actions.editText('sets', setsText(state.records.sets, 'warn 5\n'));
  await actions.chooseTemplate(file('t.bin', Uint8Array.of(1, 2, 3)));
  shown.length = 0;
  await actions.setGame(1);
  // The details' limits are the new game's.
  assert.deepEqual(shown.filter((s) => String(s).startsWith('forms')), ['forms details']);
  await actions.editValue('etoiles', 0, 0, '9');
  const quest = await actions.build();
  assert.equal(last('transcript'), '== GameU ==\n' +
    'sets.txt:1: warning: w1\nsets.txt:2: warning: w2\nsets.txt:3: warning: w3\nsets.txt: 2 more\n' + 'Built\n');
  assert.deepEqual(calls('build')[0].args.slice(0, 2), [1, Uint8Array.of(1, 2, 3)]);
  assert.deepEqual(calls('build')[0].args[2], state.records);
  assert.equal(quest.length, 24);
  assert.equal(quest[0], 9);
  assert.deepEqual(downloads.map((d) => d.name), ['quest.pat']);
});

test('a build that cannot start gives the core\'s message for it, after the banner only', async () => {
  const cases = [
    [null, 'quest.pat', 'NO_TEMPLATE quest.pat\n'],
    [file('t.bin', 'x'), '..', 'CANNOT_CREATE ..\n'],
    [file('t.bin', 'x'), 'a/b.pat', 'CANNOT_CREATE a/b.pat\n'],
    [file('t.bin', 'x'), 'dir\\b.pat', 'CANNOT_CREATE dir\\b.pat\n'],
  ];
  for (const [template, name, message] of cases) {
    const { actions, downloads, last, calls } = await page();
    if (template) await actions.chooseTemplate(template);
    await actions.setSaveAs(name);
    assert.equal(await actions.build(), null, name);
    assert.equal(last('transcript'), '== Game3 ==\n' + message, name);
    assert.equal(last('warning') ?? true, true);
    assert.equal(calls('build').length, 0, name);
    assert.deepEqual(downloads, [], name);
  }
  for (const [name, valid] of [['.', false], ['', false], ['quest..pat', true], ['Quête.pat', true]]) assert.equal(validQuestName(name), valid, name);
});

test('a set file that cannot be read stops the build at its message', async () => {
  const { actions, last, calls } = await page();
  await actions.chooseTemplate(file('t.bin', 'x'));
  await actions.editText('sets', encodeUtf8('warn 1\nmany'));
  await actions.build();
  assert.equal(last('transcript'), '== Game3 ==\nsets.txt:1: warning: w1\ntoo many\n');
  assert.equal(calls('build').length, 0);
});

test('a quest file is read with the chosen game and becomes the template', async () => {
  const { state, actions, last, calls } = await page();
  await actions.setGame(1);
  await actions.openQuest(file('Q.pat', new Uint8Array(20)));
  assert.equal(calls('decode')[0].args[0], 1);
  assert.equal(last('transcript'), 'Q.pat short for GameU\n');
  assert.equal(state.template, null);
  const bytes = new Uint8Array(30).fill(12);
  await actions.openQuest(file('Q.pat', bytes));
  // The one reading of a quest, zelvik-dump's: its warnings, its records
  // with every item pair, its texts.
  assert.deepEqual(calls('readQuest').map((c) => c.args), [[1, bytes, null, 'Q.pat']]);
  assert.equal(last('transcript'), 'Q.pat: warning: TEMPS: stars 12 as GameU\n');
  assert.equal(last('warning'), 'warn');
  assert.equal(state.template.name, 'Q.pat');
  assert.equal(state.saveAs, 'Q.pat');
  assert.equal(state.records.details.etoiles, 12);
  assert.equal(state.records.sets.slots[4].objets.length, 20);
  assert.equal(JSON.parse(decodeUtf8(state.texts.details.bytes)).etoiles, 12);
  assert.equal(JSON.parse(decodeUtf8(state.texts.sets.bytes)).slots[4].objets.length, 20);
  // Built again with no change, it is the same bytes.
  assert.deepEqual(await actions.build(), bytes);
});

test('the work survives a new page, and Clear all work forgets it', async () => {
  const storage = memoryStorage();
  const first = await page({ storage });
  await first.actions.setGame(1);
  await first.actions.editValue('torse', 0, 0, '-1');
  await first.actions.chooseText('details', file('d.txt', encodeUtf8(JSON.stringify({ written: 1, title: [65, 66, 0], etoiles: 4 }))));
  const second = await page({ storage });
  assert.equal(second.state.game, 1);
  assert.equal(second.state.records.sets.slots[0].torse[0], -1);
  assert.equal(second.state.texts.details.name, 'd.txt');
  assert.equal(second.state.records.details.etoiles, 4);
  await second.actions.clear();
  assert.equal(second.state.game, 0);
  assert.equal(second.state.records.details.etoiles, 0);
  assert.equal(storage.items.size, 0);
  const third = await page({ storage });
  assert.equal(third.state.texts.details.name, 'quest.txt');
});

test('saving a text gives the player\'s bytes under its name', async () => {
  const { actions, downloads } = await page();
  const typed = encodeUtf8('warn 1\n{}');
  await actions.editText('details', typed);
  await actions.saveText('details');
  assert.deepEqual(downloads, [{ bytes: typed, name: 'quest.txt', type: 'text/plain' }]);
});

test('a quest that fits another game is not opened under the chosen one: the page offers both, and opens under the one taken', async () => {
  const { state, actions, last } = await page();
  // 20 bytes: too short for GameU (24), a quest of Game3 (16).
  await actions.setGame(1);
  await actions.openQuest(file('Q.pat', new Uint8Array(20).fill(3)));
  assert.equal(state.template, null);
  assert.match(last('note'), /^Q\.pat looks like a quest of Game3, not of GameU \(it has 20 bytes, a quest of GameU at least 24 bytes\)/);
  const offers = last('offers');
  assert.deepEqual(offers.map((o) => o.label), ['Open as Game3']);
  await offers[0].run();
  assert.equal(state.game, 0);
  assert.equal(state.template.quest, true);
  assert.equal(state.records.details.etoiles, 3);
});

test('a change of Game with a quest open reads it again under the new game, and Undo takes it back', async () => {
  const { state, actions, calls, core } = await page();
  await actions.openQuest(file('Q.pat', new Uint8Array(30).fill(5)));
  await actions.editValue('etoiles', 0, 0, '9');
  core.calls.length = 0;
  await actions.setGame(1);
  assert.deepEqual(calls('decode').map((c) => c.args[0]).slice(0, 1), [1]);
  assert.equal(state.game, 1);
  assert.equal(state.records.details.etoiles, 5);
  await actions.undo();
  assert.equal(state.game, 0);
  assert.equal(state.records.details.etoiles, 9);
  // Too short for the new game: the game stays.
  await actions.openQuest(file('S.pat', new Uint8Array(20).fill(1)));
  await actions.setGame(1);
  assert.equal(state.game, 0);
});

test('Clear all work and a chosen file are taken back by Undo, the newest first', async () => {
  const { state, actions, last } = await page();
  await actions.editValue('etoiles', 0, 0, '4');
  const sets = structuredClone(state.info.blank.sets);
  sets.found[2] = true;
  await actions.chooseText('sets', file('s.txt', setsText(sets)));
  await actions.clear();
  assert.equal(last('undo'), 'Clear all work');
  assert.equal(state.records.details.etoiles, 0);
  await actions.undo();
  assert.equal(state.records.details.etoiles, 4);
  assert.equal(state.records.sets.found[2], true);
  assert.equal(state.texts.sets.name, 's.txt');
  await actions.undo();
  assert.equal(state.records.sets.found[2], false);
  assert.equal(state.texts.sets.name, 'sets.txt');
  // The value typed before them is a step of its own.
  assert.equal(state.records.details.etoiles, 4);
  assert.equal(last('undo'), 'Stars typed as "4"');
  await actions.undo();
  assert.equal(state.records.details.etoiles, 0);
  assert.equal(last('undo'), '');
});

test('the template is kept with the work, so a new page builds at once; one too large is named as not kept', async () => {
  const storage = memoryStorage();
  const files = memoryFileStore();
  const first = await page({ storage, files });
  await first.actions.chooseTemplate(file('t.bin', Uint8Array.of(1, 2, 3)));
  const second = await page({ storage, files });
  assert.deepEqual(second.state.template.bytes, Uint8Array.of(1, 2, 3));
  assert.ok(await second.actions.build());
  const refusing = { get: async () => null, put: async () => false, remove: async () => {} };
  const third = await page({ storage, files: refusing });
  await third.actions.chooseTemplate(file('huge.bin', Uint8Array.of(1)));
  assert.equal(third.state.tooLarge.template, 'huge.bin');
  const fourth = await page({ storage, files: refusing });
  assert.equal(fourth.state.template, null);
  assert.equal(fourth.state.notKept.template, 'huge.bin');
  assert.equal(await fourth.actions.build(), null);
  assert.match(fourth.last('note'), /^huge\.bin was too large to keep: choose it again/);
});

test('values typed but not yet taken when the page is left come back on the next', async () => {
  const storage = memoryStorage();
  const first = await page({ storage, delay: 20 });
  const late = first.actions.editValue('etoiles', 0, 0, '8');
  first.actions.keepNow({ details: first.state.texts.details.bytes });
  // The page is gone before the core answers: what it kept is all there is.
  const left = memoryStorage();
  for (const [k, v] of storage.items) left.items.set(k, v);
  await late;
  const second = await page({ storage: left });
  assert.equal(second.state.records.details.etoiles, 8);
  assert.equal(left.items.has('zelvik-editor-pending'), false);
});

test('removing a pair where the template holds one writes a zero pair there; zeroing writes zeros up to the template\'s last', async () => {
  const { state, actions } = await page();
  state.template = { name: 't', bytes: new Uint8Array(16), quest: false };
  const template = structuredClone(state.info.blank.sets);
  template.slots[0].objets = [{ id: 1, qty: 1 }, { id: 2, qty: 2 }, { id: 3, qty: 3 }, { id: 4, qty: 0 }, { id: 0, qty: 0 }];
  state.templateRecords = { sets: template, details: state.records.details };
  state.records.sets.slots[0].objets = [{ id: 7, qty: 1 }, { id: 8, qty: 1 }];
  await actions.removeItem(0, 0);
  assert.deepEqual(state.records.sets.slots[0].objets, [{ id: 8, qty: 1 }, { id: 0, qty: 0 }]);
  await actions.zeroItems(0);
  assert.equal(state.records.sets.slots[0].objets.length, 4);
  await actions.zeroSlot(3);
  assert.equal(state.records.sets.found[3], true);
  assert.deepEqual(state.records.sets.slots[3].torse, [0, 0, 0, 0, 0]);
});

test('a names file is read under the field table\'s kinds, kept with the work, and a name added is a line of its text', async () => {
  const storage = memoryStorage();
  const first = await page({ storage });
  await first.actions.chooseNames(file('mine.csv', 'kind,number,name\nchest.1,5,Mail\nboots.1,1,x\n'));
  assert.equal(first.state.names.read.names.get('chest.1').get(5), 'Mail');
  assert.match(first.last('note'), /^Names file: mine\.csv, 1 name, 1 warning\.$/);
  await first.actions.addName('item', 7, 'Herb, dried');
  assert.equal(first.state.names.text, 'kind,number,name\nchest.1,5,Mail\nboots.1,1,x\nitem,7,"Herb, dried"\n');
  await first.actions.saveNames();
  assert.deepEqual(first.downloads.at(-1), { bytes: encodeUtf8(first.state.names.text), name: 'mine.csv', type: 'text/csv' });
  const second = await page({ storage });
  assert.equal(second.state.names.name, 'mine.csv');
  assert.equal(second.state.names.read.names.get('item').get(7), 'Herb, dried');
  await second.actions.undo();
  assert.equal(second.state.names.read.names.get('item').get(7), 'Herb, dried');
});

test('compared with a quest, the differences follow each edit, with the names known', async () => {
  const { state, actions, last } = await page();
  await actions.chooseNames(file('n.csv', 'kind,number,name\nchest.1,5,Mail\n'));
  await actions.compareWith(file('other.pat', new Uint8Array(16)));
  state.records.sets.found[0] = true;
  await actions.setFound(0, true);
  assert.deepEqual(state.compare.rows, []);
  await actions.editValue('torse', 0, 0, '5');
  assert.deepEqual(state.compare.rows.map((r) => [r.set, r.field, r.a, r.b, r.aName]), [['Set 1', 'Chest 1', '5', '0', 'Mail']]);
  await actions.compareWith(file('short.pat', new Uint8Array(2)));
  assert.equal(last('warning'), true);
  assert.equal(state.compare.values, null);
});
