// The page's state: the game, the template, the two texts with what their
// last reading said, and the records the forms show. Its defaults are
// written here once; the work kept between visits goes through storage.js.

import { byteLength } from './bytes.js';
import { nameKinds, nameIndex, readNames } from './names.js';
import { TEXT_KEPT_MAX, clearWork, loadWork, saveWork } from './storage.js';

export const DEFAULTS = Object.freeze({ game: 0, saveAs: 'quest.pat', setName: 'sets.txt', detailsName: 'quest.txt', namesName: 'names.csv' });

// `info` is the core's: games, fields and records of nothing.
export function newState(info) {
  return {
    info,
    game: DEFAULTS.game,
    template: null, // {name, bytes, quest}: quest when it is a quest file opened
    templateName: '', // the last template chosen, kept between visits
    templateSize: 0,
    // The template read back under the game (null when it cannot be), the
    // forms' texts of its values, and what the page says of it.
    templateRecords: null,
    templateValues: null,
    templateNote: '',
    templateGame: -1, // a game the template fits better, else -1
    // Files too large to keep for the next visit: in this visit (by what
    // they are), and those of the last visit that were therefore not kept.
    tooLarge: { template: '', sets: '', details: '' },
    notKept: { template: '', sets: '', details: '' },
    saveAs: DEFAULTS.saveAs,
    texts: {
      // bytes: the text as the player has it; read: what reading it last
      // gave (status, lines, warnings); written: the writer's warnings
      // when the forms made the text.
      sets: { name: DEFAULTS.setName, bytes: null, read: null, written: null },
      details: { name: DEFAULTS.detailsName, bytes: null, read: null, written: null },
    },
    // The player's names file: its text as written, what reading it gave
    // (names by kind, warnings) and the names of each kind for filtering.
    names: namesOf(info, DEFAULTS.namesName, ''),
    // The quest compared with: its name and the differences.
    compare: null,
    records: structuredClone(info.blank),
    // Where Build from the records and zelvik on the texts differ: the
    // core's list of values, and the records the texts give.
    textDifferences: [],
    textsGiven: null,
    values: null, // the forms' texts of every value, from the core
  };
}

// A names file's text read under the field table's kinds; no text, no
// warning.
export function namesOf(info, name, text) {
  const kinds = nameKinds(info.fields || []);
  const read = text.trim() === '' ? { names: new Map([...kinds.keys()].map((k) => [k, new Map()])), count: 0, warnings: [] } : readNames(text, kinds);
  return { name, text, kinds, read, index: nameIndex(read.names) };
}

export function resetState(state) {
  Object.assign(state, newState(state.info));
}

const tooLargeToKeep = (bytes) => bytes !== null && byteLength(bytes) > TEXT_KEPT_MAX;

// A text too large to keep is kept as its name only, under notKept, so
// that the next visit does not name it as if it were there.
export function keptWork(state) {
  const { sets, details } = state.texts;
  return {
    game: state.game,
    templateName: state.templateName,
    templateSize: state.templateSize,
    saveAs: state.saveAs,
    setName: tooLargeToKeep(sets.bytes) ? DEFAULTS.setName : sets.name,
    detailsName: tooLargeToKeep(details.bytes) ? DEFAULTS.detailsName : details.name,
    setBytes: tooLargeToKeep(sets.bytes) ? null : sets.bytes,
    detailsBytes: tooLargeToKeep(details.bytes) ? null : details.bytes,
    namesName: state.names.name,
    namesText: state.names.text.length <= TEXT_KEPT_MAX ? state.names.text : '',
    notKept: {
      template: state.tooLarge.template,
      sets: tooLargeToKeep(sets.bytes) ? sets.name : '',
      details: tooLargeToKeep(details.bytes) ? details.name : '',
    },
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
  if (typeof kept.namesText === 'string') state.names = namesOf(state.info, text(kept.namesName, DEFAULTS.namesName), kept.namesText);
  const notKept = kept.notKept !== null && typeof kept.notKept === 'object' ? kept.notKept : {};
  for (const k of ['template', 'sets', 'details']) {
    state.notKept[k] = text(notKept[k], '');
    // Kept as not kept, until the player chooses another.
    state.tooLarge[k] = k === 'template' ? state.notKept[k] : '';
  }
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
