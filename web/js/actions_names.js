// The player's names for the numbers: a names file chosen, its text
// edited, a value named from its field, the file saved. Each change is a
// step; the forms are drawn with the names.

import { decodeUtf8, encodeUtf8 } from './bytes.js';
import { addNameLine, kindOf } from './names.js';
import { namesOf } from './state.js';

export function nameActions(w) {
  const { state, view } = w;

  // The names file: its text read, the forms drawn with its names.
  async function setNames(name, text) {
    state.names = namesOf(state.info, name, text);
    if (w.valuesStale) await w.refreshValues();
    w.keep();
    view.forms();
    view.names?.();
  }

  async function chooseNames(file) {
    w.step(`Names file ${file.name}`);
    await setNames(file.name, decodeUtf8(file.bytes));
    const { count, warnings } = state.names.read;
    view.note(`Names file: ${file.name}, ${count === 1 ? '1 name' : `${count.toLocaleString('en')} names`}` +
      `${warnings.length ? `, ${warnings.length === 1 ? '1 warning' : `${warnings.length.toLocaleString('en')} warnings`}` : ''}.`, warnings.length ? 'warn' : false);
  }

  async function editNames(text) {
    if (text === state.names.text) return;
    w.step('the names typed', 'names-text');
    await setNames(state.names.name, text);
  }

  async function addName(kind, number, name) {
    w.step(`the name ${name} of ${kind} ${number}`);
    await setNames(state.names.name, addNameLine(state.names.text, kind, number, name));
    view.note(`Named ${kind} ${number}: ${name}.`);
  }

  function saveNames() {
    w.download(encodeUtf8(state.names.text), state.names.name, 'text/csv');
  }

  // The player's name of a value as the forms write it; '' when none.
  function nameOf(key, position, text) {
    const kind = kindOf(state.names.kinds, key, position);
    if (!kind) return '';
    const field = w.fieldOf(key);
    const n = field.rule === 'hexadecimal' ? parseInt(text, 16) : Number(text);
    return state.names.read.names.get(kind).get(n) || '';
  }

  return { chooseNames, editNames, addName, saveNames, nameOf };
}
