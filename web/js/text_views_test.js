import { test } from 'node:test';
import assert from 'node:assert/strict';
import { encodeUtf8 } from './bytes.js';
import { el } from './dom.js';
import { fakeDocument } from './fake_dom.js';
import { TEXT_SHOWN_MAX, createTextViews, listedWarnings, otherNotes } from './text_views.js';

globalThis.document = fakeDocument();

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
  assert.equal(listedWarnings(read(501, 501)).more, 1);  // 500 listed unless told otherwise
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
  assert.deepEqual(otherNotes({ read: null, written: null }), []);
});

test('a slot the page\'s own text skips for an unused slot is said to be expected, with why; a failure says what it means', () => {
  const text = { read: read(1, 1, { skipped: [0, 2] }), written: { warnings: [] } };
  const notes = otherNotes(text, [0]);
  assert.match(notes[0], /^Set 1 is not used and a later set is, .*\(expected\)/);
  assert.equal(notes[1], 'Set 3 has no block: the quest keeps the template\'s bytes there.');
  assert.deepEqual(otherNotes({ read: read(0, 0, { ok: false, message: 'Impossible\n', english: 'Too many sets.' }), written: null }),
    ['Impossible (in English: Too many sets.)']);
});

// Two text views over elements in small, with the edits they hand on.
function views(expected) {
  const part = () => ({ area: el('textarea'), note: el('p'), list: el('ul') });
  const parts = { sets: part(), details: part() };
  const state = { texts: { sets: { bytes: encodeUtf8('old'), read: null, written: null }, details: { bytes: new Uint8Array(0), read: null, written: null } } };
  const edits = [];
  const v = createTextViews(state, parts, (which, bytes) => edits.push([which, new TextDecoder().decode(bytes)]), expected);
  const type = (which, text) => {
    parts[which].area.value = text;
    parts[which].area.dispatch('input');
  };
  // Each item as drawn: tag.class(type)[children], text as it stands.
  const drawn = (e) => (typeof e.data === 'string' ? e.data
    : `${e.tagName}${e.getAttribute('class') ? `.${e.getAttribute('class')}` : ''}${e.getAttribute('type') ? `(${e.getAttribute('type')})` : ''}[${e.children.map(drawn).join('')}]`);
  const items = (which) => parts[which].list.children.map(drawn);
  return { v, parts, state, edits, type, items };
}

test('typing is read once the player pauses for 150 ms, each text on its own; flush reads it at once, and once', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const { v, edits, type } = views();
  type('sets', 'a');
  t.mock.timers.tick(149);
  type('sets', 'ab');
  type('details', 'd');
  t.mock.timers.tick(149);
  assert.deepEqual(edits, []);
  assert.deepEqual(v.typed(), { sets: encodeUtf8('ab'), details: encodeUtf8('d') });
  t.mock.timers.tick(1);
  assert.deepEqual(edits, [['sets', 'ab'], ['details', 'd']]);
  assert.deepEqual(v.typed(), {});
  type('sets', 'abc');
  v.flush();
  assert.deepEqual(edits.slice(2), [['sets', 'abc']]);
  v.flush();
  t.mock.timers.tick(1000);
  assert.deepEqual(edits.slice(2), [['sets', 'abc']]);
});

test('a text drawn again keeps what the player typed and has not yet paused on', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const { v, parts, type } = views();
  v.show('sets');
  assert.equal(parts.sets.area.value, 'old');
  parts.sets.area.setSelectionRange(1, 1);
  v.show('sets');
  assert.deepEqual(parts.sets.area.selection, [1, 1]);
  type('sets', 'new');
  v.show('sets');
  assert.equal(parts.sets.area.value, 'new');
  t.mock.timers.tick(150);
  v.show('sets');
  assert.equal(parts.sets.area.value, 'old');
});

test('a text past the most shown is used as it is and not edited; one of exactly that many bytes is edited', () => {
  const { v, parts, state } = views();
  state.texts.sets.bytes = new Blob([new Uint8Array(TEXT_SHOWN_MAX + 1)]);
  v.show('sets');
  assert.equal(parts.sets.area.value, '');
  assert.equal(parts.sets.area.readOnly, true);
  assert.equal(parts.sets.note.textContent, 'This file has 1,048,577 bytes: too large to edit here, it is used as it is.');
  state.texts.sets.bytes = new Uint8Array(TEXT_SHOWN_MAX).fill(0x61);
  v.show('sets');
  assert.equal(parts.sets.area.readOnly, false);
  assert.equal(parts.sets.area.value.length, TEXT_SHOWN_MAX);
  assert.equal(parts.sets.note.textContent, '');
});

test('what a read said is listed: notes first, each warning a link to its line, the rest counted, else None', () => {
  const { v, parts, state, items } = views(() => [0]);
  const area = parts.details.area;
  state.texts.details.bytes = encodeUtf8('a\nbb\nccc\ndd');
  state.texts.details.read = read(0, 0, { ok: false, message: 'Impossible\n', warnings: [{ line: 3, text: 'x' }, { line: 4, text: 'y' }, { line: 1, text: 'z' }, { line: 9, text: 'past the end' }], warningCount: 1004 });
  v.show('details');
  assert.deepEqual(items('details'), ['LI.warn[Impossible]', 'LI[BUTTON.link(button)[Line 3: x]]', 'LI[BUTTON.link(button)[Line 4: y]]',
    'LI[BUTTON.link(button)[Line 1: z]]', 'LI[BUTTON.link(button)[Line 9: past the end]]', 'LI[and 1,000 more]']);
  area.scrollHeight = 400;
  const go = (k) => {
    parts.details.list.children[k].children[0].dispatch('click');
    return [document.activeElement === area, area.selection, area.scrollTop];
  };
  assert.deepEqual(go(1), [true, [5, 8], 0]);
  assert.deepEqual(go(2), [true, [9, 11], 100]);
  area.scrollTop = 50;
  assert.deepEqual(go(3), [true, [0, 1], 0]);
  const [focused, [start, end]] = go(4);
  assert.deepEqual([focused, start === end], [true, true]);  // an empty selection past the last line
  // The sets' warnings that the page's own text causes are marked.
  state.texts.sets.read = read(1, 1);
  v.show('sets');
  assert.deepEqual(items('sets'), ['LI[BUTTON.link(button)[Line 1: w0]SPAN.expected[ (expected)]]']);
  state.texts.details.read = read(0, 0);
  v.show('details');
  assert.deepEqual(items('details'), ['LI[None.]']);
  // With no slots said to be expected, none is.
  const plain = views();
  plain.state.texts.sets.read = read(1, 1);
  plain.v.show('sets');
  assert.deepEqual(plain.items('sets'), ['LI[BUTTON.link(button)[Line 1: w0]]']);
});
