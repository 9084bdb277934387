import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { resolveObjectURL } from 'node:buffer';
import { $, download, el, fieldElement, focusIfStill, focusedField, readFile, wireDrop, wired } from './dom.js';
import { fakeDocument } from './fake_dom.js';

globalThis.document = fakeDocument();

test('an element gets its attributes, its on* listeners, value and checked as properties, and its children in order', () => {
  const clicks = [];
  const child = el('b', {}, 'bold');
  const e = el('input', { id: 'a', type: 'text', disabled: true, hidden: false, title: null, alt: undefined, value: 'v', checked: true, onclick: () => clicks.push(1) }, 'x', child, '<i>');
  assert.deepEqual(e.getAttributeNames(), ['id', 'type', 'disabled']);
  assert.equal(e.getAttribute('disabled'), '');
  assert.equal(e.value, 'v');
  assert.equal(e.checked, true);
  e.dispatch('click');
  assert.deepEqual(clicks, [1]);
  assert.equal(e.textContent, 'xbold<i>');
  assert.equal(e.children[1], child);
});

test('a download clicks a link to the bytes under the name, removes it, and lets the address go after a minute', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  download(Uint8Array.of(1, 2, 3), 'q.pat');
  const a = document.clicked.at(-1);
  assert.equal(a.tagName, 'A');
  assert.equal(a.clickedInDocument, true);  // some browsers download only from a link in the page
  assert.equal(a.getAttribute('download'), 'q.pat');
  assert.equal(a.isConnected, false);
  const url = a.getAttribute('href');
  const blob = resolveObjectURL(url);
  assert.equal(blob.type, 'application/octet-stream');
  assert.deepEqual(new Uint8Array(await blob.arrayBuffer()), Uint8Array.of(1, 2, 3));
  t.mock.timers.tick(59999);
  assert.notEqual(resolveObjectURL(url), undefined);
  t.mock.timers.tick(1);
  assert.equal(resolveObjectURL(url), undefined);
  download(new Uint8Array(0), 's.txt', 'text/plain');
  assert.equal(resolveObjectURL(document.clicked.at(-1).getAttribute('href')).type, 'text/plain');
});

test('a file is read into bytes up to the size given, larger ones are handed on unread; one that cannot be read is null', async () => {
  const file = new File([Uint8Array.of(7, 8, 9)], 'a.txt');
  assert.deepEqual(await readFile(file), { name: 'a.txt', bytes: Uint8Array.of(7, 8, 9) });
  assert.deepEqual(await readFile(file, 3), { name: 'a.txt', bytes: Uint8Array.of(7, 8, 9) });
  assert.equal((await readFile(file, 2)).bytes, file);
  assert.equal(await readFile({ name: 'gone', size: 1, arrayBuffer: () => Promise.reject(new Error('gone')) }), null);
});

test('a drop zone takes the first file dropped or chosen, shows a drag over it, and clears the picker after', async () => {
  const zone = el('div');
  const input = el('input');
  const got = [];
  let done;
  wireDrop(zone, input, (f) => { got.push(f); return new Promise((resolve) => { done = resolve; }); });
  assert.ok(zone.dispatch('dragover').defaultPrevented);
  assert.ok(zone.classList.contains('over'));
  zone.dispatch('dragleave');
  assert.ok(!zone.classList.contains('over'));
  zone.dispatch('dragover');
  assert.ok(zone.dispatch('drop', { dataTransfer: { files: ['f1', 'f2'] } }).defaultPrevented);
  assert.ok(!zone.classList.contains('over'));
  zone.dispatch('drop', { dataTransfer: { files: [] } });
  input.files = ['f3'];
  input.value = 'C:\\fakepath\\f3';
  input.dispatch('change');
  assert.equal(input.value, 'C:\\fakepath\\f3');  // the file is still being read
  done();
  await new Promise((resolve) => setTimeout(resolve));
  assert.equal(input.value, '');
  input.files = [];
  input.dispatch('change');
  assert.deepEqual(got, ['f1', 'f3']);
});

test('focus moves on only when the player has not moved it meanwhile', () => {
  const place = (id) => { const e = el('button', { id }); document.body.append(e); return e; };
  const from = place('from');
  const to = place('to');
  const other = place('other');
  const gone = el('button', { id: 'gone' });
  // [focused before, fromId, moved]
  const cases = [[null, 'from', true], [document.body, 'from', true], [gone, 'from', true], [from, 'from', true],
    [other, 'from', false], [other, null, false], [from, null, false]];
  for (const [active, fromId, moved] of cases) {
    document.activeElement = active;
    focusIfStill(fromId, 'to');
    assert.equal(document.activeElement === to, moved, `${active?.id ?? active} ${fromId}`);
  }
  focusIfStill('from', 'nowhere');
  assert.equal($('to'), to);
  for (const e of [from, to, other]) e.remove();
});

test('a field drawn again keeps the element the player is in, with fresh attributes and listeners, and the value typed', () => {
  const heard = [];
  const first = fieldElement('input', { id: 'f', class: 'old', title: 'was' }, '12');
  document.body.append(first);
  first.focus();
  assert.equal(focusedField('f', 'input'), first);  // never wired: nothing to let go
  assert.equal(first.id, 'f');
  first.addEventListener('input', () => heard.push('old'), wired(first));
  first.addEventListener('change', () => heard.push('old change'), wired(first));
  document.activeElement = document.body;
  // Not focused: a new element.
  assert.notEqual(fieldElement('input', { id: 'f' }, '12'), first);
  first.focus();
  first.value = '123';
  first.setSelectionRange(1, 1);
  assert.equal(focusedField('f', 'textarea'), null);
  const again = fieldElement('input', { id: 'f', class: 'new', disabled: true, hidden: false, title: null, alt: undefined }, '123');
  assert.equal(again, first);
  assert.deepEqual(again.getAttributeNames().sort(), ['class', 'disabled', 'id']);
  assert.equal(again.getAttribute('class'), 'new');
  assert.equal(again.getAttribute('disabled'), '');
  assert.deepEqual(again.selection, [1, 1]);
  again.dispatch('input');
  again.dispatch('change');
  assert.deepEqual(heard, []);
  again.addEventListener('input', () => heard.push('new'), wired(again));
  again.dispatch('input');
  assert.deepEqual(heard, ['new']);
  assert.equal(fieldElement('input', { id: 'f' }, '7').value, '7');
  assert.equal(fieldElement('input', { id: 'g' }, '8').value, '8');
  first.remove();
});
