// The page's state: the game, the template, the two texts with what their
// last reading said, and the records the forms show. Its defaults are
// written here once; the work kept between visits goes through storage.js.

import { clearWork, loadWork, saveWork } from './storage.js';

export const DEFAULTS = Object.freeze({ game: 0, saveAs: 'quest.pat', setName: 'sets.txt', detailsName: 'quest.txt' });

// `info` is the core's: games, fields and records of nothing.
export function newState(info) {
  return {
    info,
    game: DEFAULTS.game,
    template: null, // {name, bytes}, chosen in this visit
    templateName: '', // the last template chosen, kept between visits
    templateSize: 0,
    saveAs: DEFAULTS.saveAs,
    texts: {
      // bytes: the text as the player has it; read: what reading it last
      // gave (status, lines, warnings); written: the writer's warnings
      // when the forms made the text.
      sets: { name: DEFAULTS.setName, bytes: null, read: null, written: null },
      details: { name: DEFAULTS.detailsName, bytes: null, read: null, written: null },
    },
    records: structuredClone(info.blank),
    values: null, // the forms' texts of every value, from the core
  };
}

export function resetState(state) {
  Object.assign(state, newState(state.info));
}

export function keptWork(state) {
  return {
    game: state.game,
    templateName: state.templateName,
    templateSize: state.templateSize,
    saveAs: state.saveAs,
    setName: state.texts.sets.name,
    detailsName: state.texts.details.name,
    setBytes: state.texts.sets.bytes,
    detailsBytes: state.texts.details.bytes,
  };
}

const text = (v, fallback) => (typeof v === 'string' && v !== '' ? v : fallback);

// Takes what a past visit kept, checking each part: storage is the
// player's, and may hold anything.
export function restoreWork(state, kept) {
  if (kept === null || typeof kept !== 'object') return false;
  if (Number.isInteger(kept.game) && kept.game >= 0 && kept.game < state.info.games.length) state.game = kept.game;
  state.templateName = text(kept.templateName, '');
  state.templateSize = Number.isSafeInteger(kept.templateSize) && kept.templateSize >= 0 ? kept.templateSize : 0;
  state.saveAs = text(kept.saveAs, DEFAULTS.saveAs);
  state.texts.sets.name = text(kept.setName, DEFAULTS.setName);
  state.texts.details.name = text(kept.detailsName, DEFAULTS.detailsName);
  if (kept.setBytes instanceof Uint8Array) state.texts.sets.bytes = kept.setBytes;
  if (kept.detailsBytes instanceof Uint8Array) state.texts.details.bytes = kept.detailsBytes;
  return true;
}

export function saveState(storage, state) {
  return saveWork(storage, keptWork(state));
}

export function loadState(storage, state) {
  return restoreWork(state, loadWork(storage));
}

export function forgetState(storage, state) {
  clearWork(storage);
  resetState(state);
}
