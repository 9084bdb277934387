import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHistory } from './history.js';
import { INDEX_KEY, INLINE_MAX, createHistoryStore } from './history_store.js';
import { memoryFileStore } from './kept_files.js';

// A file store in memory that counts what is written and deleted.
function countingFiles() {
  const files = memoryFileStore();
  const writes = [];
  const removed = [];
  return {
    ...files,
    writes,
    removed,
    putData: (key, data) => {
      writes.push(key);
      return files.putData(key, data);
    },
    remove: (key) => {
      removed.push(key);
      return files.remove(key);
    },
  };
}

const bigBytes = (seed, n = 20000) => Uint8Array.from({ length: n }, (_, i) => (i * 7 + seed) & 255);
const work = (template, game = 0, sets = Uint8Array.of(1, 2)) => ({
  game,
  saveAs: 'quest.pat',
  template: template ? { name: 't.pat', bytes: template, quest: false } : null,
  templateName: template ? 't.pat' : '',
  templateSize: template ? template.length : 0,
  tooLarge: { template: '' },
  texts: { sets: { name: 'sets.txt', bytes: sets }, details: { name: 'quest.txt', bytes: null } },
  records: { sets: { found: [game === 1], slots: [{ torse: [game] }] }, details: {} },
  names: { name: 'names.csv', text: '' },
});
const bytesKeys = (files) => [...files.files.keys()].filter((k) => k.startsWith('bytes:'));
const stepKeys = (files) => [...files.files.keys()].filter((k) => k.startsWith('step:'));

test('a step saved writes its own record and the index, never the template kept by an earlier step', async () => {
  const files = countingFiles();
  const store = createHistoryStore(files);
  const h = createHistory();
  const template = bigBytes(1);
  h.push('Template t.pat', work(null));
  assert.equal(await store.save(h.kept()), true);
  h.push('Set 1 used', work(template));
  await store.save(h.kept());
  assert.equal(files.writes.filter((k) => k.startsWith('bytes:')).length, 1);
  files.writes.length = 0;
  // The same template in a later step: only that step and the index.
  h.push('Stars typed as "3"', work(template, 1));
  await store.save(h.kept());
  assert.equal(files.writes.length, 2);
  assert.match(files.writes[0], /^step:/);
  assert.equal(files.writes[1], INDEX_KEY);
  // The same bytes in another object (chosen again) are kept once too.
  files.writes.length = 0;
  h.push('Template t.pat', work(template.slice(), 1));
  await store.save(h.kept());
  assert.deepEqual(files.writes.filter((k) => k.startsWith('bytes:')), []);
  assert.equal(bytesKeys(files).length, 1);
  // Nothing changed, nothing written but the index.
  files.writes.length = 0;
  await store.save(h.kept());
  assert.deepEqual(files.writes, [INDEX_KEY]);
});

test('a reload restores the whole history, each step with its bytes, and saves on from it without writing them again', async () => {
  const files = countingFiles();
  const h = createHistory();
  const a = bigBytes(2);
  const b = bigBytes(3, INLINE_MAX + 1);
  h.push('Template a', work(null));
  h.push('Template b', work(a));
  h.push('Set file s.txt', work(b, 1, bigBytes(4, 5000)));
  h.undo(work(b, 0, Uint8Array.of(9)));
  await createHistoryStore(files).save(h.kept());
  const store = createHistoryStore(files);
  const again = createHistory();
  assert.equal(again.restore(await store.load()), true);
  assert.deepEqual(again.names(), h.names());
  assert.deepEqual(again.kept(), h.kept());
  // Saved on: the bytes read back are named, not written.
  files.writes.length = 0;
  again.push('Clear all work', work(a));
  await store.save(again.kept());
  assert.deepEqual(files.writes.filter((k) => !k.startsWith('step:')), [INDEX_KEY]);
  const third = createHistory();
  third.restore(await createHistoryStore(files).load());
  assert.deepEqual(third.names(), { back: ['Clear all work', 'Template b', 'Template a'], again: [] });
  assert.deepEqual(third.kept().back.at(-1).work.template.bytes, a);
});

test('small bytes stay in their step; a step renamed (the same stretch of typing) is written again without its bytes', async () => {
  const files = countingFiles();
  const store = createHistoryStore(files);
  const h = createHistory();
  h.push('Title typed as "M"', work(bigBytes(5)), 'title');
  await store.save(h.kept());
  const record = files.files.get(stepKeys(files)[0]);
  assert.deepEqual(record.work.texts.sets.bytes, Uint8Array.of(1, 2));
  assert.equal(typeof record.work.template.bytes.kept, 'string');
  files.writes.length = 0;
  h.push('Title typed as "My"', work(null), 'title');
  await store.save(h.kept());
  assert.equal(files.writes.length, 2);
  assert.equal(files.files.get(files.writes[0]).what, 'Title typed as "My"');
  const again = createHistory();
  again.restore(await createHistoryStore(files).load());
  assert.deepEqual(again.names().back, ['Title typed as "My"']);
});

test('steps and bytes no step names any more are deleted, after the index that drops them', async () => {
  const files = countingFiles();
  const store = createHistoryStore(files);
  const h = createHistory(2);
  const a = bigBytes(6);
  h.push('one', work(a));
  h.push('two', work(null));
  await store.save(h.kept());
  assert.equal(bytesKeys(files).length, 1);
  // The oldest step falls out of the history: its record and its bytes go.
  h.push('three', work(null));
  files.writes.length = 0;
  await store.save(h.kept());
  assert.equal(stepKeys(files).length, 2);
  assert.deepEqual(bytesKeys(files), []);
  assert.equal(files.writes.at(-1), INDEX_KEY);
  assert.ok(files.removed.length >= 2);
  assert.ok(files.removed.every((k) => !files.files.has(k)));
});

test('a write refused leaves the index of the last save; a step whose bytes are missing is left out; odd kept data is no history', async () => {
  const files = countingFiles();
  const store = createHistoryStore(files);
  const h = createHistory();
  h.push('one', work(null));
  await store.save(h.kept());
  const before = structuredClone(files.files.get(INDEX_KEY));
  const put = files.putData;
  files.putData = async () => false;
  h.push('two', work(bigBytes(7)));
  assert.equal(await store.save(h.kept()), false);
  assert.deepEqual(files.files.get(INDEX_KEY), before);
  files.putData = put;
  assert.equal(await store.save(h.kept()), true);
  for (const key of bytesKeys(files)) files.files.delete(key);
  const again = createHistory();
  again.restore(await createHistoryStore(files).load());
  assert.deepEqual(again.names().back, ['one']);
  for (const odd of [null, 'x', { version: 2, back: 'x', again: [] }]) {
    files.files.set(INDEX_KEY, odd);
    assert.equal(await createHistoryStore(files).load(), null, JSON.stringify(odd));
  }
  // A history an earlier page kept whole is taken as it was.
  const whole = { back: [{ what: 'old', work: work(null) }], again: [] };
  files.files.set(INDEX_KEY, whole);
  const old = createHistory();
  assert.equal(old.restore(await createHistoryStore(files).load()), true);
  assert.deepEqual(old.names().back, ['old']);
  // A store without data keeps nothing and says so.
  const none = createHistoryStore({ get: async () => null });
  assert.equal(await none.save(h.kept()), false);
  assert.equal(await none.load(), null);
});

test('bytes up to the inline size stay in the step, one byte more are kept by key; a step record of another shape is left out', async () => {
  const files = countingFiles();
  const store = createHistoryStore(files);
  const h = createHistory();
  h.push('at the size', work(bigBytes(8, INLINE_MAX)));
  h.push('one more', work(bigBytes(9, INLINE_MAX + 1)));
  await store.save(h.kept());
  const records = stepKeys(files).map((k) => files.files.get(k));
  const atKey = stepKeys(files).find((k) => files.files.get(k).what === 'at the size');
  const at = records.find((r) => r.what === 'at the size');
  const more = records.find((r) => r.what === 'one more');
  assert.ok(at.work.template.bytes instanceof Uint8Array);
  assert.equal(typeof more.work.template.bytes.kept, 'string');
  assert.equal(bytesKeys(files).length, 1);
  // Records of another shape: no what, no work, no texts, a text missing.
  const odd = [null, 'x', 7, { work: at.work }, { what: 'x' }, { what: 'x', work: { ...at.work, texts: null } },
    { what: 'x', work: { ...at.work, texts: { sets: at.work.texts.sets } } }, { what: 'x', work: { ...at.work, texts: { details: at.work.texts.details } } }];
  for (const record of odd) {
    files.files.set(atKey, record);
    const again = createHistory();
    again.restore(await createHistoryStore(files).load());
    assert.deepEqual(again.names().back, ['one more'], JSON.stringify(record));
  }
});

test('a text too large to read here (a Blob) is kept under a key of its own, once; a step whose text bytes are missing is left out', async () => {
  const files = countingFiles();
  const store = createHistoryStore(files);
  const h = createHistory();
  const blob = new Blob(['x'.repeat(10)]);
  h.push('Set file big.txt', { ...work(null), texts: { sets: { name: 'big.txt', bytes: blob }, details: { name: 'quest.txt', bytes: bigBytes(10) } } });
  await store.save(h.kept());
  assert.equal(bytesKeys(files).length, 2);
  assert.ok(bytesKeys(files).some((k) => k.startsWith('bytes:own-')));
  files.writes.length = 0;
  h.push('two', { ...work(null), texts: { sets: { name: 'big.txt', bytes: blob }, details: { name: 'quest.txt', bytes: null } } });
  await store.save(h.kept());
  assert.deepEqual(files.writes.filter((k) => k.startsWith('bytes:')), []);
  const again = createHistory();
  again.restore(await createHistoryStore(files).load());
  assert.ok(again.kept().back[0].work.texts.sets.bytes instanceof Blob);
  // The details text's bytes gone: the first step is left out, the second stays.
  files.files.delete(bytesKeys(files).find((k) => !k.startsWith('bytes:own-')));
  const missing = createHistory();
  missing.restore(await createHistoryStore(files).load());
  assert.deepEqual(missing.names().back, ['two']);
  // A set text's bytes gone: its step is left out too.
  const sets = createHistory();
  sets.push('big sets', { ...work(null), texts: { sets: { name: 's.txt', bytes: bigBytes(11) }, details: { name: 'quest.txt', bytes: null } } });
  const setsFiles = countingFiles();
  await createHistoryStore(setsFiles).save(sets.kept());
  for (const key of bytesKeys(setsFiles)) setsFiles.files.delete(key);
  assert.equal((await createHistoryStore(setsFiles).load()).back.length, 0);
  // The Blob's gone too: no step left.
  for (const key of bytesKeys(files)) files.files.delete(key);
  const none = createHistory();
  none.restore(await createHistoryStore(files).load());
  assert.deepEqual(none.names().back, []);
});
