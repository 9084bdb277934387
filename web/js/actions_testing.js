// What the actions' tests share: a page over the stand-in core, with
// storage and kept files in memory, and what it showed.
import { createActions } from './actions.js';
import { encodeUtf8 } from './bytes.js';
import { fakeCore } from './fake_core.js';
import { memoryFileStore } from './kept_files.js';
import { newState } from './state.js';

export function memoryStorage() {
  const items = new Map();
  return {
    items,
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem: (k, v) => items.set(k, String(v)),
    removeItem: (k) => items.delete(k),
  };
}

export async function page({ delay = 0, storage = memoryStorage(), files = memoryFileStore() } = {}) {
  const core = fakeCore({ delay });
  const info = await core.info();
  const state = newState(info);
  const shown = [];
  const view = {
    forms: (which) => shown.push(`forms ${which ?? 'all'}`),
    texts: (which) => shown.push(`texts ${which}`),
    template: () => shown.push('template'),
    transcript: (text) => shown.push({ transcript: text }),
    note: (text, warning = false, offers = []) => shown.push({ note: text, warning, offers }),
    undo: (what, again) => shown.push({ undo: what, again }),
    history: (names) => shown.push({ history: names }),
    said: (text) => shown.push({ said: text }),
    foldItems: () => shown.push('fold'),
    questList: () => shown.push('questList'),
    differences: () => shown.push('differences'),
  };
  const downloads = [];
  const actions = createActions({ core, state, view, storage, files, download: (bytes, name, type) => downloads.push({ bytes, name, type }) });
  await actions.init();
  core.calls.length = 0;
  shown.length = 0;
  const last = (key) => shown.filter((s) => typeof s === 'object' && key in s).at(-1)?.[key];
  return { core, state, actions, shown, downloads, storage, files, last, calls: (name) => core.calls.filter((c) => c.name === name) };
}

export const file = (name, text) => ({ name, bytes: typeof text === 'string' ? encodeUtf8(text) : text });
export const setsText = (sets, warn = '') => encodeUtf8(warn + JSON.stringify(sets));
