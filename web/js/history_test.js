import { test } from 'node:test';
import assert from 'node:assert/strict';
import { copyWork, createHistory, isWork } from './history.js';

const work = (game = 0, chest = 0) => ({
  game,
  saveAs: 'quest.pat',
  template: null,
  templateName: '',
  templateSize: 0,
  tooLarge: { template: '' },
  texts: { sets: { name: 'sets.txt', bytes: Uint8Array.of(1, 2) }, details: { name: 'quest.txt', bytes: null } },
  records: { sets: { slots: [{ torse: [chest] }] }, details: {} },
  names: { name: 'names.csv', text: '' },
});

test('undo gives back the newest copy first, a copy that later changes do not reach', () => {
  const h = createHistory(3);
  const w = work();
  h.push('Set file a.txt', w);
  // The records are changed in place, the texts replaced.
  w.records.sets.slots[0].torse[0] = 9;
  w.texts.sets.bytes = Uint8Array.of(7);
  w.game = 1;
  h.push('Clear all work', w);
  assert.equal(h.next(), 'Clear all work');
  assert.equal(h.undo(w).work.game, 1);
  const first = h.undo(w);
  assert.equal(first.what, 'Set file a.txt');
  assert.deepEqual(first.work.texts.sets.bytes, Uint8Array.of(1, 2));
  assert.equal(first.work.records.sets.slots[0].torse[0], 0);
  assert.equal(h.undo(w), null);
  assert.equal(h.next(), '');
});

test('only the last steps are kept', () => {
  const h = createHistory(3);
  for (let i = 0; i < 5; i++) h.push(`step ${i}`, work(i));
  assert.equal(h.size, 3);
  assert.deepEqual([h.undo(work()), h.undo(work()), h.undo(work())].map((s) => s.work.game), [4, 3, 2]);
});

test('redo does again what undo took back, the newest first; a new step leaves nothing to redo', () => {
  const h = createHistory();
  h.push('a', work(0));
  h.push('b', work(1));
  // Now at 2: undo twice, then redo once.
  assert.equal(h.undo(work(2)).work.game, 1);
  assert.equal(h.undo(work(1)).work.game, 0);
  assert.deepEqual(h.names(), { back: [], again: ['a', 'b'] });
  assert.equal(h.nextAgain(), 'a');
  assert.equal(h.redo(work(0)).work.game, 1);
  assert.deepEqual(h.names(), { back: ['a'], again: ['b'] });
  assert.equal(h.undo(work(1)).work.game, 0);
  assert.equal(h.redo(work(0)).work.game, 1);
  h.push('c', work(1));
  assert.equal(h.nextAgain(), '');
  assert.equal(h.redo(work(5)), null);
  assert.deepEqual(h.names(), { back: ['c', 'a'], again: [] });
});

test('the changes of one stretch of typing are one step, named by the last; leaving the field ends it', () => {
  const h = createHistory();
  h.push('Title typed as "M"', work(0), 'title');
  h.push('Title typed as "My"', work(1), 'title');
  assert.deepEqual(h.names().back, ['Title typed as "My"']);
  h.push('Stars typed as "3"', work(2), 'stars');
  h.endGroup();
  h.push('Stars typed as "4"', work(3), 'stars');
  assert.deepEqual(h.names().back, ['Stars typed as "4"', 'Stars typed as "3"', 'Title typed as "My"']);
  // The step keeps the work from before its first change.
  h.undo(work(4));
  h.undo(work(3));
  assert.equal(h.undo(work(2)).work.game, 0);
  // After an undo, typing in the same field is a new step.
  h.push('Title typed as "X"', work(0), 'title');
  h.push('Title typed as "Y"', work(0), 'title');
  h.undo(work(0));
  assert.equal(h.size, 0);
});

test('a history kept as data comes back; kept data of another shape is left out', () => {
  const h = createHistory();
  h.push('a', work(0));
  h.push('b', work(1));
  h.undo(work(2));
  const again = createHistory();
  assert.equal(again.restore(structuredClone(h.kept())), true);
  assert.deepEqual(again.names(), { back: ['a'], again: ['b'] });
  assert.equal(again.redo(work(1)).work.game, 2);
  const odd = createHistory();
  assert.equal(odd.restore({ back: [{ what: 'x', work: { game: 'no' } }, null, { what: 'y', work: work(3) }], again: 'no' }), false);
  assert.equal(odd.restore({ back: [{ what: 'x', work: { game: 'no' } }, null, { what: 'y', work: work(3) }], again: [] }), true);
  assert.deepEqual(odd.names().back, ['y']);
  assert.equal(odd.restore(null), false);
  assert.equal(isWork(copyWork(work())), true);
  for (const broken of [{ ...work(), saveAs: 1 }, { ...work(), texts: { sets: { name: 's', bytes: 'x' }, details: { name: 'd', bytes: null } } },
    { ...work(), template: { name: 't', bytes: [1] } }, { ...work(), names: { name: 'n' } }]) assert.equal(isWork(broken), false);
});
