// The template as the starting point: where the quest will hold the
// template's own bytes (a field whose value the quest stores as the
// template stores it), and a field put back to the template, its record
// taking the template's as the core read it back, so that Build writes
// the template's bytes there. Each reset is a step.

import { sameBytes } from './bytes.js';

// Whether two forms' values store the same: numbers by what the quest
// holds of them.
const storesSame = (a, b) => Boolean(a && b) && a.number === b.number && a.stored === b.stored;

// Whether the quest holds the template's bytes for the field `key` of
// `slot` (a details field: slot 0): the forms' values and the template's
// store the same there; for a set the forms leave unused, always. A text
// is compared byte for byte, all the bytes the quest gives it. False when
// the template is unknown.
export function keepsTemplate(state, key, slot = 0) {
  // The forms' values as the core read them last, typing included.
  const values = state.markValues || state.values;
  if (!state.templateRecords || !state.templateValues || !values) return false;
  const field = state.info.fields.find((f) => f.key === key);
  if (field.source === 'details') {
    const mine = state.records.details[key];
    const theirs = state.templateRecords.details[key];
    if (mine instanceof Uint8Array || theirs instanceof Uint8Array) return mine instanceof Uint8Array && theirs instanceof Uint8Array && sameBytes(mine, theirs);
    return storesSame(values.details[key], state.templateValues.details[key]);
  }
  if (!state.records.sets.found[slot]) return true;
  const mine = values.sets[slot][key];
  const theirs = state.templateValues.sets[slot][key];
  if (field.shape === 'pairs') return mine.every(([i, q], n) => Boolean(theirs[n]) && storesSame(i, theirs[n][0]) && storesSame(q, theirs[n][1]));
  return mine.every((v, n) => storesSame(v, theirs[n]));
}

export function templateActions(w) {
  const { state, view } = w;

  // The field `key` (of `slot`, for a set) put back to the template: its
  // values the template's as read back; a set's items none of its own, so
  // that the quest keeps all of the template's pairs.
  async function resetField(key, slot = 0) {
    if (!state.templateRecords) {
      view.note('Choose the template first: a field is put back to the values the template holds.', true);
      return 'unknown';
    }
    const field = w.fieldOf(key);
    const which = field.source;
    const label = which === 'details' ? field.name : `${field.name} in Set ${slot + 1}`;
    w.step(`${label} put back to the template`);
    if (which === 'details') {
      state.records.details[key] = structuredClone(state.templateRecords.details[key]);
    } else {
      const record = state.records.sets.slots[slot];
      record[key] = field.shape === 'pairs' ? [] : structuredClone(state.templateRecords.sets.slots[slot][key]);
    }
    await w.textFromRecords(which);
    await w.refreshValues();
    w.keep();
    view.forms(which);
    view.texts(which);
    const text = `${label} put back to the template: the quest keeps the template's bytes there.`;
    view.note(`${text} Undo takes it back.`);
    view.said?.(text);
    return 'done';
  }

  return { resetField };
}
