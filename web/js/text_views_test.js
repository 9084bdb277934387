import { test } from 'node:test';
import assert from 'node:assert/strict';
import { listedWarnings, otherNotes } from './text_views.js';

const read = (kept, count, extra = {}) => ({
  ok: true, message: '', skipped: [], warnings: Array.from({ length: kept }, (_, i) => ({ line: i + 1, text: `w${i}` })), warningCount: count, ...extra,
});

test('the warnings past those listed are counted from all the read found, not from those it kept', () => {
  const cases = [[1000, 1200, 500, 500, 700], [1000, 1000, 500, 500, 500], [3, 3, 500, 3, 0], [0, 0, 500, 0, 0], [1000, 5000, 10, 10, 4990]];
  for (const [kept, count, most, listed, more] of cases) {
    const got = listedWarnings(read(kept, count), most);
    assert.equal(got.listed.length, listed, `${kept}/${count}`);
    assert.equal(got.more, more, `${kept}/${count}`);
  }
  assert.deepEqual(listedWarnings(null), { listed: [], more: 0 });
});

test('a failed read, skipped slots and what the writer could not write are said beside the warnings', () => {
  const text = {
    read: read(0, 0, { ok: false, message: 'Impossible\n', skipped: [1, 3] }),
    written: { warnings: [{ line: 4, text: 'kept as 0' }] },
  };
  assert.deepEqual(otherNotes(text), [
    'Impossible',
    'Set 2 has no block: the quest keeps the template\'s bytes there.',
    'Set 4 has no block: the quest keeps the template\'s bytes there.',
    'As written: kept as 0',
  ]);
  assert.deepEqual(otherNotes({ read: read(2, 2), written: null }), []);
});

test('a slot the page\'s own text skips for an unused slot is said to be expected, with why; a failure says what it means', () => {
  const text = { read: read(1, 1, { skipped: [0, 2] }), written: { warnings: [] } };
  const notes = otherNotes(text, [0]);
  assert.match(notes[0], /^Set 1 is not used and a later set is, .*\(expected\)/);
  assert.equal(notes[1], 'Set 3 has no block: the quest keeps the template\'s bytes there.');
  assert.deepEqual(otherNotes({ read: read(0, 0, { ok: false, message: 'Impossible\n', english: 'Too many sets.' }), written: null }),
    ['Impossible (in English: Too many sets.)']);
});
