// Saving where the player picks, over a stand-in for the browser's save
// dialog: the file picked is written and remembered for the next dialog;
// a file that holds bytes says so; a closed dialog writes nothing; a
// write that fails is given up.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fileSaver } from './save_file.js';

function browser(files = new Map()) {
  const seen = { options: [], aborted: 0 };
  let answer = null;
  const win = {
    showSaveFilePicker: async (options) => {
      seen.options.push(options);
      if (answer instanceof Error) throw answer;
      const name = answer ?? options.suggestedName;
      return {
        name,
        getFile: async () => (files.has(name) ? new Blob([files.get(name)]) : Promise.reject(new Error('none'))),
        createWritable: async () => {
          const parts = [];
          return {
            write: async (b) => { if (seen.failWrite) throw new Error('disk full'); parts.push(b); },
            close: async () => files.set(name, Buffer.concat(parts.map((p) => Buffer.from(p)))),
            abort: async () => { seen.aborted++; },
          };
        },
      };
    },
  };
  return { win, files, seen, answer: (a) => { answer = a; } };
}

test('a file picked is written, its size before said, and the next dialog opens beside it', async () => {
  const b = browser(new Map([['old.pat', Buffer.from('abc')]]));
  const saver = fileSaver(b.win);
  assert.equal(saver.supported, true);
  const first = await saver.pick('quest.pat');
  assert.deepEqual(b.seen.options[0], { suggestedName: 'quest.pat' });
  assert.equal(first.size, 0);
  await saver.write(first, Uint8Array.of(1, 2));
  assert.deepEqual([...b.files.get('quest.pat')], [1, 2]);
  b.answer('old.pat');
  const second = await saver.pick('quest.pat');
  assert.equal(b.seen.options[1].startIn, first.handle);
  assert.equal(second.name, 'old.pat');
  assert.equal(second.size, 3);
});

test('a closed dialog is no file; another failure is the caller\'s; a failed write is aborted and thrown', async () => {
  const b = browser();
  const saver = fileSaver(b.win);
  b.answer(Object.assign(new Error('closed'), { name: 'AbortError' }));
  assert.equal(await saver.pick('q.pat'), null);
  b.answer(Object.assign(new Error('no activation'), { name: 'SecurityError' }));
  await assert.rejects(saver.pick('q.pat'), /no activation/);
  b.answer(null);
  const picked = await saver.pick('q.pat');
  b.seen.failWrite = true;
  await assert.rejects(saver.write(picked, Uint8Array.of(1)), /disk full/);
  assert.equal(b.seen.aborted, 1);
  assert.equal(b.files.has('q.pat'), false);
  assert.equal(fileSaver({}).supported, false);
  assert.equal(fileSaver(null).supported, false);
});
