import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createUndo } from './undo.js';

test('undo gives back the newest copy first, a copy that later changes do not reach', () => {
  const u = createUndo(3);
  const work = { texts: { sets: Uint8Array.of(1, 2) }, game: 0 };
  u.push('Set file a.txt', work);
  work.texts.sets[0] = 9;
  work.game = 1;
  u.push('Clear all work', work);
  assert.equal(u.next(), 'Clear all work');
  assert.equal(u.pop().work.game, 1);
  const first = u.pop();
  assert.equal(first.what, 'Set file a.txt');
  assert.deepEqual(first.work.texts.sets, Uint8Array.of(1, 2));
  assert.equal(u.pop(), null);
  assert.equal(u.next(), '');
});

test('only the last steps are kept', () => {
  const u = createUndo(3);
  for (let i = 0; i < 5; i++) u.push(`step ${i}`, { i });
  assert.equal(u.size, 3);
  assert.deepEqual([u.pop(), u.pop(), u.pop()].map((s) => s.work.i), [4, 3, 2]);
});
