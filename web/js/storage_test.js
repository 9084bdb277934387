import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TEXT_KEPT_MAX, clearWork, loadPending, loadWork, savePending, saveWork } from './storage.js';

function memoryStorage({ full = false } = {}) {
  const items = new Map();
  return {
    items,
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem: (k, v) => {
      if (full) throw new Error('QuotaExceededError');
      items.set(k, String(v));
    },
    removeItem: (k) => items.delete(k),
  };
}

test('texts are kept as their bytes, any bytes, up to the largest kept', () => {
  const storage = memoryStorage();
  const all = Uint8Array.from({ length: 256 }, (_, i) => i);
  const big = new Uint8Array(TEXT_KEPT_MAX + 1);
  assert.equal(saveWork(storage, { game: 1, setName: 'a', setBytes: all, detailsBytes: big }), true);
  const kept = loadWork(storage);
  assert.deepEqual(kept.setBytes, all);
  assert.equal(kept.detailsBytes, null);
  assert.equal(kept.game, 1);
  clearWork(storage);
  assert.equal(loadWork(storage), null);
});

test('a storage that is full, refuses or holds junk leaves the page working', () => {
  assert.equal(saveWork(memoryStorage({ full: true }), { setBytes: new Uint8Array(1) }), false);
  const junk = memoryStorage();
  for (const text of ['{', '"x"', '{"setBytes":"%%%"}']) {
    junk.items.set('zelvik-editor', text);
    assert.equal(loadWork(junk), null, text);
  }
  const refusing = { getItem() { throw new Error('denied'); }, removeItem() { throw new Error('denied'); } };
  assert.equal(loadWork(refusing), null);
  assert.doesNotThrow(() => clearWork(refusing));
});

test('values typed but not yet taken are kept apart, checked when read back, and cleared with the work', () => {
  const storage = memoryStorage();
  const edits = [{ key: 'title', slot: 0, position: 0, typed: 'Late' }, { key: 'torse', slot: 2, position: 4, typed: '7' }];
  assert.equal(savePending(storage, edits), true);
  assert.deepEqual(loadPending(storage), edits);
  storage.items.set('zelvik-editor-pending', JSON.stringify([...edits, { key: 1 }, null, { key: 'x', slot: 0.5, position: 0, typed: '' }]));
  assert.deepEqual(loadPending(storage), edits);
  storage.items.set('zelvik-editor-pending', '{');
  assert.deepEqual(loadPending(storage), []);
  savePending(storage, edits);
  clearWork(storage);
  assert.deepEqual(loadPending(storage), []);
  assert.equal(storage.items.size, 0);
  savePending(storage, []);
  assert.equal(storage.items.size, 0);
});
