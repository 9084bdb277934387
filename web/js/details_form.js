// The form of the quest details, drawn from the core's field table in the
// order the details file gives them: texts with their bytes against the
// game's limit, numbers with what the quest will store. A text whose bytes
// are no UTF-8 keeps them until the player changes it.

import { $, el, fieldElement, focusIfStill } from './dom.js';
import { kindOf } from './names.js';
import { attachNames, wireEdits } from './names_ui.js';
import { differenceFor, differenceNote, isCut, numberNote, textNote } from './notes.js';
import { detailsPanel } from './template_view.js';

const isText = (field) => field.rule === 'line' || field.rule === 'text';

function detailField(state, actions, field, fail) {
  const id = `detail-${field.key}`;
  const noteId = `${id}-note`;
  const shown = actions.shownValue ? actions.shownValue(field.key, 0, 0, state.values.details[field.key]) : state.values.details[field.key];
  const attributes = { id, 'aria-describedby': noteId, spellcheck: 'false' };
  const input = field.rule === 'text'
    ? fieldElement('textarea', { ...attributes, rows: 5 }, shown.text)
    : fieldElement('input', { ...attributes, type: 'text', inputmode: field.rule === 'hexadecimal' || isText(field) ? 'text' : 'numeric' }, shown.text);
  const note = el('p', { id: noteId, class: 'info' });
  let last = shown;
  let committed = shown.text;
  const kind = !isText(field) && state.names ? kindOf(state.names.kinds, field.key, 0) : null;
  const names = kind ? attachNames(input, null, {
    names: state.names,
    kind,
    rule: field.rule,
    label: field.name,
    value: () => last,
    ready: () => pending,
    choose: (typed) => send(typed),
    nameNumber: (n, named) => actions.addName(kind, n, named).then(() => focusIfStill(null, id), fail),
  }) : { nameNote: null, button: null };
  const show = (value) => {
    last = value;
    const differs = differenceFor(state.textDifferences, field.key, 0, 0);
    if (isText(field)) {
      note.textContent = differs ? differenceNote(field, differs) : textNote(field, value, state.game);
      note.classList.toggle('warn', Boolean(differs) || isCut(value));
    } else {
      note.textContent = differs ? differenceNote(field, differs) : numberNote(field, input.value, value);
      note.classList.toggle('warn', Boolean(differs));
      // Printed too where the quest stores otherwise than typed.
      note.classList.toggle('stores-otherwise', Boolean(differs) || !value.number || !value.whole || value.stored !== value.value);
      input.classList.toggle('invalid', !value.number);
      names.describe?.();
    }
  };
  let pending = null;
  function send(typed) {
    committed = typed;
    // The field drawn again meanwhile is the one whose note is told.
    pending = actions.editValue(field.key, 0, 0, typed).then((value) => ($(id)?.showValue || show)(value), fail);
  }
  input.showValue = show;
  show(shown);
  wireEdits(input, names, field.rule, {
    send,
    lookingUp: () => {
      note.textContent = 'Choose a name from the list, or type a number.';
    },
    restore: () => {
      input.value = committed;
      show(last);
    },
  });
  if (names.nameNote) {
    return el('div', { class: 'field' }, el('label', { for: id }, field.name), el('span', { class: 'value-cell detail-cell' }, input, names.button), names.nameNote, note);
  }
  return el('div', { class: 'field' }, el('label', { for: id }, field.name), input, note);
}

// Numbers that follow one another share a row.
export function renderDetails(container, state, actions, fail) {
  const parts = [];
  let numbers = null;
  for (const field of state.info.fields.filter((f) => f.source === 'details')) {
    const part = detailField(state, actions, field, fail);
    if (isText(field)) {
      numbers = null;
      parts.push(part);
    } else {
      if (numbers === null) parts.push((numbers = el('div', { class: 'numbers' })));
      numbers.append(part);
    }
  }
  parts.push(detailsPanel(state, actions, fail));
  container.replaceChildren(...parts);
}
