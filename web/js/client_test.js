import { test } from 'node:test';
import assert from 'node:assert/strict';
import { resolveObjectURL } from 'node:buffer';
import { startCore } from './client.js';
import { CALLS } from './core.js';
import { fakeDocument } from './fake_dom.js';

// Workers in small: each one made is listed with the requests it was sent;
// a test answers them as the core's worker would.
const workers = [];
let workersFail = false;
globalThis.Worker = class {
  constructor(url) {
    if (workersFail) throw new Error('no workers here');
    this.url = url;
    this.source = resolveObjectURL(url);
    this.sent = [];
    this.terminated = false;
    workers.push(this);
  }
  postMessage(m) { this.sent.push(m); }
  terminate() { this.terminated = true; }
  answer(k, reply) { this.onmessage({ data: { id: this.sent[k].id, ...reply } }); }
};

const settled = (p) => p.then((v) => ['ok', v], (e) => ['error', e.message]);

test('every call goes to one worker as a request, and each answer settles its own call', async () => {
  workers.length = 0;
  const core = startCore('worker source');
  assert.deepEqual(Object.keys(core), CALLS);
  const a = settled(core.decode(0, 'bytes', 'q.pat'));
  const b = settled(core.info());
  const w = workers[0];
  assert.equal(workers.length, 1);
  assert.equal(await w.source.text(), 'worker source');
  assert.equal(w.source.type, 'text/javascript');
  assert.equal(resolveObjectURL(w.url), undefined);  // let go once the worker has it
  assert.deepEqual(w.sent.map((m) => [m.op, m.args]), [['decode', [0, 'bytes', 'q.pat']], ['info', []]]);
  assert.notEqual(w.sent[0].id, w.sent[1].id);
  w.answer(1, { result: 'the info' });
  w.answer(0, { result: 'decoded' });
  w.answer(0, { result: 'again' });  // a call is settled once
  assert.deepEqual(await Promise.all([a, b]), [['ok', 'decoded'], ['ok', 'the info']]);
});

test('a call the core failed on is refused with its error, the worker is let go, and the next call starts another', async () => {
  workers.length = 0;
  const core = startCore('src');
  const failed = settled(core.build(0));
  const other = settled(core.info());
  workers[0].answer(0, { error: 'out of memory' });
  assert.deepEqual(await failed, ['error', 'out of memory']);
  // The worker let go answers no more: the calls it held are refused too.
  assert.deepEqual(await other, ['error', 'the core stopped']);
  assert.equal(workers[0].terminated, true);
  const next = settled(core.info());
  assert.equal(workers.length, 2);
  workers[1].answer(0, { result: 1 });
  assert.deepEqual(await next, ['ok', 1]);
  workers[1].answer(0, { result: 2 });  // no answer of an old worker reaches a later call
});

test('a worker that stops refuses every call it held, with what it said, and the next call starts another', async () => {
  workers.length = 0;
  const core = startCore('src');
  const calls = [settled(core.info()), settled(core.decode(1))];
  let prevented = false;
  workers[0].onerror({ message: 'RangeError: memory', preventDefault: () => { prevented = true; } });
  assert.equal(prevented, true);
  assert.equal(workers[0].terminated, true);
  assert.deepEqual(await Promise.all(calls), [['error', 'RangeError: memory'], ['error', 'RangeError: memory']]);
  const next = settled(core.info());
  workers[1].onerror({ preventDefault() {} });
  assert.deepEqual(await next, ['error', 'the core stopped']);
  // A late word from a worker let go refuses none of the next one's calls.
  const late = settled(core.info());
  workers[0].onerror({ message: 'late', preventDefault() {} });
  workers[2].answer(0, { result: 3 });
  assert.deepEqual(await late, ['ok', 3]);
  core.info();
  assert.equal(workers.length, 3);
  assert.equal(workers[2].sent.length, 2);
});

test('where no worker can start, the core runs in the page: loaded once, files read first, loaded again after a failure', async () => {
  globalThis.document = fakeDocument();
  workersFail = true;
  let loads = 0;
  globalThis.createZelvikCore = async () => ({ loads: ++loads });
  globalThis.zelvikModules = {
    core: {
      wrapCore: (m) => ({
        info: () => ({ module: m.loads }),
        decode: (game, bytes) => {
          if (game < 0) throw new Error('broken');
          return [m.loads, bytes];
        },
      }),
    },
  };
  const core = startCore('in page');
  const scripts = () => document.head.children;
  const loaded = async (p) => {
    await new Promise((resolve) => setTimeout(resolve));
    scripts().at(-1).onload();
    return p;
  };
  assert.deepEqual(await loaded(core.info()), { module: 1 });
  assert.equal(scripts()[0].tagName, 'SCRIPT');
  assert.equal(await resolveObjectURL(scripts()[0].src).text(), 'in page');
  assert.equal(resolveObjectURL(scripts()[0].src).type, 'text/javascript');
  assert.deepEqual(await core.decode(0, new Blob([Uint8Array.of(5, 6)])), [1, Uint8Array.of(5, 6)]);
  assert.equal(scripts().length, 1);
  await assert.rejects(core.decode(-1, null), /broken/);
  assert.deepEqual(await loaded(core.decode(0, 'b')), [2, 'b']);
  assert.equal(scripts().length, 2);
  const refused = startCore('none');
  const p = refused.info();
  await new Promise((resolve) => setTimeout(resolve));
  scripts().at(-1).onerror();
  await assert.rejects(p, /the core cannot start/);
  workersFail = false;
});
