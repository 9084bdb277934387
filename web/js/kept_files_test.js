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

test('the memory store keeps its own copy, and refuses a file past the most kept, 64 MiB', async () => {
  const s = memoryFileStore();
  const f = { name: 't.bin', bytes: Uint8Array.of(1, 2, 3) };
  assert.equal(await s.put('template', f), true);
  f.bytes[0] = 9;
  assert.deepEqual((await s.get('template')).bytes, Uint8Array.of(1, 2, 3));
  await s.remove('template');
  assert.equal(await s.get('template'), null);
  assert.equal(FILE_KEPT_MAX, 64 * 1024 * 1024);
  assert.equal(await s.put('template', { name: 'edge', bytes: new Uint8Array(FILE_KEPT_MAX) }), true);
  assert.equal(await s.put('template', { name: 'big', bytes: new Uint8Array(FILE_KEPT_MAX + 1) }), false);
  assert.equal((await s.get('template'))?.name, undefined);  // by name: a failure would show 64 MiB
  const history = { steps: [1] };
  assert.equal(await s.putData('history', history), true);
  history.steps.push(2);
  assert.deepEqual(await s.getData('history'), { steps: [1] });
  assert.equal(await s.getData('other'), null);
});

// An IndexedDB of the shape the store uses, in memory: each request
// answers on a later turn, and a read-write transaction commits after its
// request, or aborts at commit when `abortAtCommit` says so.
function fakeIndexedDB() {
  const fake = { opens: 0, stores: new Map(), abortAtCommit: false };
  const later = (f) => setTimeout(f, 0);
  const answer = (value, change) => {
    const r = {};
    later(() => {
      r.result = value;
      r.onsuccess?.();
      if (change) later(() => commit(r.tx, change));
    });
    return r;
  };
  const commit = (tx, change) => {
    if (fake.abortAtCommit) {
      tx.error = new Error('aborted');
      tx.onabort?.();
    } else {
      change();
      tx.oncomplete?.();
    }
  };
  const db = {
    transaction(name, mode) {
      assert.ok(mode === 'readonly' || mode === 'readwrite', mode);
      const data = fake.stores.get(name);
      const tx = {};
      const asked = (r) => Object.assign(r, { tx });
      tx.objectStore = () => ({
        get: (key) => asked(answer(data.has(key) ? structuredClone(data.get(key)) : undefined)),
        put: (value, key) => {
          const copy = structuredClone(value);
          return asked(answer(key, () => data.set(key, copy)));
        },
        delete: (key) => asked(answer(undefined, () => data.delete(key))),
      });
      return tx;
    },
  };
  fake.open = (name, version) => {
    fake.opens++;
    const r = {};
    later(() => {
      r.result = { createObjectStore: (s) => fake.stores.set(s, new Map()) };
      if (!fake.stores.size) r.onupgradeneeded?.();
      r.result = db;
      r.onsuccess?.();
    });
    assert.deepEqual([name, version], ['zelvik-editor', 1]);
    return r;
  };
  return fake;
}

test('IndexedDB keeps a file, gives it back and forgets it, opened once for every call', async () => {
  const idb = fakeIndexedDB();
  const s = openFileStore(idb);
  const f = { name: 't.bin', bytes: Uint8Array.of(1, 2, 3), quest: true };
  assert.equal(await s.get('template'), null);
  assert.equal(await s.put('template', f), true);
  assert.deepEqual(await s.get('template'), f);
  assert.equal(await s.putData('history', { steps: [1] }), true);
  assert.deepEqual(await s.getData('history'), { steps: [1] });
  assert.equal(await s.getData('other'), null);
  await s.remove('template');
  assert.equal(await s.get('template'), null);
  assert.equal(idb.opens, 1);
  assert.deepEqual([...idb.stores.keys()], ['files']);  // where the files of earlier visits are
});

test('IndexedDB: a kept value not of a file\'s shape is no file; a file past the most kept removes the one kept', async () => {
  const idb = fakeIndexedDB();
  const s = openFileStore(idb);
  for (const odd of [{ name: 3, bytes: Uint8Array.of(1) }, { name: 't', bytes: [1] }, 'text']) {
    await s.putData('template', odd);
    assert.equal(await s.get('template'), null, JSON.stringify(odd));
  }
  assert.equal(await s.put('template', { name: 'edge', bytes: new Uint8Array(FILE_KEPT_MAX) }), true);
  assert.equal(await s.put('template', { name: 'big', bytes: new Uint8Array(FILE_KEPT_MAX + 1) }), false);
  assert.equal((await s.get('template'))?.name, undefined);
});

test('IndexedDB: a transaction that aborts at commit is not said to have kept the file', async () => {
  const idb = fakeIndexedDB();
  const s = openFileStore(idb);
  assert.equal(await s.put('template', { name: 't', bytes: Uint8Array.of(1) }), true);
  idb.abortAtCommit = true;
  assert.equal(await s.put('template', { name: 'u', bytes: Uint8Array.of(2) }), false);
  assert.equal(await s.putData('history', {}), false);
  idb.abortAtCommit = false;
  assert.equal((await s.get('template')).name, 't');
});
