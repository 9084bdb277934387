// The page's side of the core: each call is a request to the core worker,
// answered by a promise. A worker that fails is replaced by a new one for
// the next call, so the page recovers from a module that ran out of
// memory. Where a worker cannot start, the core runs in the page itself.

import { CALLS } from './core.js';

export function startCore(workerSource) {
  let worker = null;
  let nextId = 1;
  const pending = new Map();
  let inPage = null;

  // Refuses the calls that worker `w` holds: it will not answer them.
  function failAll(w, message) {
    for (const [id, p] of pending) {
      if (p.worker !== w) continue;
      pending.delete(id);
      p.reject(new Error(message));
    }
  }

  function newWorker() {
    const url = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
    const w = new Worker(url);
    URL.revokeObjectURL(url);
    w.onmessage = (event) => {
      const { id, result, error } = event.data;
      const p = pending.get(id);
      if (!p) return;
      pending.delete(id);
      if (error !== undefined) {
        // The module may be broken past this; the next call gets a new one.
        w.terminate();
        if (worker === w) worker = null;
        p.reject(new Error(error));
        failAll(w, 'the core stopped');
      } else {
        p.resolve(result);
      }
    };
    w.onerror = (event) => {
      event.preventDefault();
      w.terminate();
      if (worker === w) worker = null;
      failAll(w, event.message || 'the core stopped');
    };
    return w;
  }

  async function runInPage(op, args) {
    if (inPage === null) {
      inPage = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
        script.onload = () => globalThis.createZelvikCore().then((m) => resolve(globalThis.zelvikModules.core.wrapCore(m)), reject);
        script.onerror = () => reject(new Error('the core cannot start'));
        document.head.append(script);
      });
    }
    const core = await inPage;
    // In the page there is no synchronous file reader: a file handed on
    // unread is read here first.
    const given = await Promise.all(args.map((a) => (typeof Blob !== 'undefined' && a instanceof Blob ? a.arrayBuffer().then((b) => new Uint8Array(b)) : a)));
    try {
      return core[op](...given);
    } catch (error) {
      inPage = null;
      throw error;
    }
  }

  function call(op, ...args) {
    if (worker === null) {
      try {
        worker = newWorker();
      } catch {
        return runInPage(op, args);
      }
    }
    const id = nextId++;
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject, worker });
      worker.postMessage({ id, op, args });
    });
  }

  const api = {};
  for (const op of CALLS) {
    api[op] = (...args) => call(op, ...args);
  }
  return api;
}
