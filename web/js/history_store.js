// The history kept between visits, a step at a time: each step is kept
// under its own key, its large bytes (a template, an opened quest, a large
// text) kept once under a key made from their content and named by the
// steps that hold them, and a small index lists the steps in order. A new
// step writes its own record and the index, and bytes only where no step
// kept them before: a step never writes a template again. What no step
// names any more is deleted after the index that drops it is written, so
// a visit cut short finds its last index whole.
//
// `files`: the file store of kept_files.js ({getData, putData, remove});
// one without getData and putData keeps no history.

export const INDEX_KEY = 'history';
const STEP = 'step:';
const BYTES = 'bytes:';
// Bytes up to this many stay in their step's record.
export const INLINE_MAX = 4096;

const object = (x) => x !== null && typeof x === 'object';
const isBlob = (b) => typeof Blob !== 'undefined' && b instanceof Blob;
const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

// The key of some bytes: their SHA-256 and length, so that the same bytes
// chosen again are kept once. A file too large to read here (a Blob) and
// a browser without the digest: a key of their own, never shared.
let made = 0;
const ownKey = () => `own-${Date.now().toString(36)}-${(made++).toString(36)}-${Math.random().toString(36).slice(2)}`;
async function contentKey(bytes) {
  if (isBlob(bytes) || !globalThis.crypto?.subtle) return ownKey();
  return `${hex(await globalThis.crypto.subtle.digest('SHA-256', bytes))}-${bytes.length}`;
}

export function createHistoryStore(files) {
  // The key of each bytes object met: bytes are only ever replaced, never
  // changed, so an object keeps its key.
  const keys = new WeakMap();
  // What the last index written holds: the steps by id (with the name
  // written and the bytes they name), and the bytes kept.
  let steps = new Map();
  let kept = new Set();
  let queue = Promise.resolve();

  const keyOf = async (bytes) => {
    if (!keys.has(bytes)) keys.set(bytes, await contentKey(bytes));
    return keys.get(bytes);
  };
  const big = (b) => isBlob(b) || (b instanceof Uint8Array && b.length > INLINE_MAX);

  // A step's work with its large bytes named by key: {work, named}.
  async function pack(work) {
    const named = new Map();
    const ref = async (b) => {
      if (!big(b)) return b;
      const key = await keyOf(b);
      named.set(key, b);
      return { kept: key };
    };
    const texts = {};
    for (const which of ['sets', 'details']) texts[which] = { ...work.texts[which], bytes: await ref(work.texts[which].bytes) };
    const template = work.template ? { ...work.template, bytes: await ref(work.template.bytes) } : null;
    return { work: { ...work, template, texts }, named };
  }

  async function write(history) {
    const next = new Map();
    const writes = [];
    const bytes = new Map();
    for (const step of [...history.back, ...history.again]) {
      const had = steps.get(step.id);
      if (had && had.what === step.what) {
        next.set(step.id, had);
        continue;
      }
      const { work, named } = await pack(step.work);
      for (const [key, b] of named) if (!kept.has(key)) bytes.set(key, b);
      writes.push([STEP + step.id, { what: step.what, work }]);
      next.set(step.id, { what: step.what, named: [...named.keys()] });
    }
    // The bytes first, then the steps, then the index that names them.
    for (const [key, b] of bytes) if (!(await files.putData(BYTES + key, b))) return false;
    for (const [key, record] of writes) if (!(await files.putData(key, record))) return false;
    const used = new Set([...next.values()].flatMap((s) => s.named));
    const index = { version: 2, back: history.back.map((s) => s.id), again: history.again.map((s) => s.id), bytes: [...used] };
    if (!(await files.putData(INDEX_KEY, index))) return false;
    for (const id of steps.keys()) if (!next.has(id)) await files.remove(STEP + id);
    for (const key of kept) if (!used.has(key)) await files.remove(BYTES + key);
    steps = next;
    kept = used;
    return true;
  }

  // A step's record with its bytes put back; null when any is missing.
  async function unpack(record, read) {
    if (!object(record) || typeof record.what !== 'string' || !object(record.work)) return null;
    const back = async (b) => (object(b) && typeof b.kept === 'string' ? read(b.kept) : b);
    const w = record.work;
    if (!object(w.texts) || !object(w.texts.sets) || !object(w.texts.details)) return null;
    const texts = {};
    for (const which of ['sets', 'details']) texts[which] = { ...w.texts[which], bytes: await back(w.texts[which].bytes) };
    const template = object(w.template) ? { ...w.template, bytes: await back(w.template.bytes) } : w.template;
    if (texts.sets.bytes === undefined || texts.details.bytes === undefined || (template && template.bytes === undefined)) return null;
    return { what: record.what, work: { ...w, template, texts } };
  }

  return {
    // Keeps the history ({back, again}: steps {id, what, work}, as
    // history.kept() gives them); one save at a time, in order.
    save(history) {
      if (!files.putData) return Promise.resolve(false);
      const done = queue.then(() => write(history)).catch(() => false);
      queue = done;
      return done;
    },
    // The history kept, as history.restore() takes it; null when none. A
    // step whose bytes are missing is left out. A history kept whole by
    // an earlier page is taken as it is.
    async load() {
      if (!files.getData) return null;
      const index = await files.getData(INDEX_KEY);
      if (!object(index)) return null;
      if (index.version !== 2) return index;
      if (!Array.isArray(index.back) || !Array.isArray(index.again)) return null;
      const read = new Map();
      const readBytes = async (key) => {
        if (!read.has(key)) {
          const b = await files.getData(BYTES + key);
          const ok = b instanceof Uint8Array || isBlob(b);
          // Read back, the bytes keep their key: a later save names them
          // without reading or writing them again.
          if (ok) keys.set(b, key);
          read.set(key, ok ? b : undefined);
        }
        return read.get(key);
      };
      const loaded = new Map();
      const load = async (ids) => {
        const out = [];
        for (const id of ids.filter((x) => typeof x === 'string')) {
          const record = await files.getData(STEP + id);
          const step = await unpack(record, readBytes);
          if (!step) continue;
          loaded.set(id, { what: step.what, named: namedIn(record.work) });
          out.push({ id, ...step });
        }
        return out;
      };
      const back = await load(index.back);
      const again = await load(index.again);
      steps = loaded;
      kept = new Set(Array.isArray(index.bytes) ? index.bytes.filter((k) => typeof k === 'string') : []);
      return { back, again };
    },
  };
}

// The keys a packed work names.
function namedIn(work) {
  const refs = [work.template?.bytes, work.texts?.sets?.bytes, work.texts?.details?.bytes];
  return refs.filter((b) => object(b) && typeof b.kept === 'string').map((b) => b.kept);
}
