import { test } from 'node:test';
import assert from 'node:assert/strict';
import { FILE_KEPT_MAX, memoryFileStore, openFileStore } from './kept_files.js';

test('a store without IndexedDB keeps nothing and still answers', async () => {
  const s = openFileStore(null);
  assert.equal(await s.put('template', { name: 't', bytes: Uint8Array.of(1) }), false);
  assert.equal(await s.get('template'), null);
  await s.remove('template');
});

test('an IndexedDB that fails to open keeps nothing and still answers', async () => {
  const failing = { open() { const r = {}; setTimeout(() => r.onerror && r.onerror()); return r; } };
  const s = openFileStore(failing);
  assert.equal(await s.get('template'), null);
  assert.equal(await s.put('template', { name: 't', bytes: Uint8Array.of(1) }), false);
});

test('the memory store keeps its own copy, and refuses a file past the most kept', async () => {
  const s = memoryFileStore();
  const f = { name: 't.bin', bytes: Uint8Array.of(1, 2, 3) };
  assert.equal(await s.put('template', f), true);
  f.bytes[0] = 9;
  assert.deepEqual((await s.get('template')).bytes, Uint8Array.of(1, 2, 3));
  assert.equal(await s.put('template', { name: 'big', bytes: new Uint8Array(FILE_KEPT_MAX + 1) }), false);
  assert.equal(await s.get('template'), null);
});
