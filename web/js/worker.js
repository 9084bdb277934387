// The core's side of the editor: in a worker, so that a large input never
// freezes the page, each request from the page runs one call of the
// binding and sends back its result. A module that fails (out of memory)
// is given up; the page starts a new worker.

import { CALLS, wrapCore } from './core.js';

export function serveCore(scope, createModule) {
  let core = null;
  scope.onmessage = async (event) => {
    const { id, op, args } = event.data;
    try {
      if (!CALLS.includes(op)) throw new Error(`no call ${op}`);
      if (core === null) core = wrapCore(await createModule());
      scope.postMessage({ id, result: core[op](...args) });
    } catch (error) {
      core = null;
      scope.postMessage({ id, error: String(error && error.message ? error.message : error) });
    }
  };
}

if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope) {
  serveCore(self, globalThis.createZelvikCore);
}
