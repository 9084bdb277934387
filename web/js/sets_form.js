// The form of the five sets, drawn from the core's field table and the
// forms' values: a fieldset per slot, a row of values per piece, the item
// pairs with their Add and Remove buttons. Every value typed goes to the
// core; its note says what the quest will store.

import { $, el } from './dom.js';
import { numberNote } from './notes.js';

const valueId = (slot, key, position) => `set-${slot}-${key}-${position}`;
const removeId = (slot, pair) => `remove-${slot}-${pair}`;
const addId = (slot) => `add-${slot}`;

// One value: its input, labelled, and its note, which the input names as
// its description.
function valueField(actions, field, slot, position, label, shown, fail) {
  const id = valueId(slot, field.key, position);
  const noteId = `${id}-note`;
  const input = el('input', { id, class: 'value', type: 'text', inputmode: 'numeric', value: shown.text, 'aria-describedby': noteId, spellcheck: 'false' });
  const note = el('span', { id: noteId, class: 'stored' });
  const show = (value) => {
    note.textContent = numberNote(field, input.value, value);
    input.classList.toggle('invalid', !value.number);
  };
  show(shown);
  input.addEventListener('input', () => {
    actions.editValue(field.key, slot, position, input.value).then(show, fail);
  });
  return { label: el('label', { for: id }, label, input), note };
}

function renderItems(actions, info, field, slot, values, fail) {
  const items = el('div', { class: 'items' });
  items.append(el('h3', {}, `${field.name} (${values.length} of ${info.maxItems})`));
  values.forEach(([idValue, qtyValue], pair) => {
    const item = valueField(actions, field, slot, 2 * pair, `Item ${pair + 1}`, idValue, fail);
    const qty = valueField(actions, field, slot, 2 * pair + 1, `Quantity ${pair + 1}`, qtyValue, fail);
    const remove = el('button', {
      type: 'button',
      id: removeId(slot, pair),
      onclick: () => actions.removeItem(slot, pair).then(() => {
        // The item now in its place, else the one before, else Add.
        ($(removeId(slot, pair)) || $(removeId(slot, pair - 1)) || $(addId(slot)))?.focus();
      }, fail),
    }, `Remove item ${pair + 1}`);
    items.append(el('div', { class: 'item' }, item.label, qty.label, remove, item.note, qty.note));
  });
  items.append(el('button', {
    type: 'button',
    id: addId(slot),
    disabled: values.length >= info.maxItems,
    onclick: () => actions.addItem(slot).then(() => $(valueId(slot, field.key, 2 * values.length))?.focus(), fail),
  }, 'Add an item'));
  return items;
}

function renderSlot(state, actions, slot, fail) {
  const { info } = state;
  const found = state.records.sets.found[slot];
  const values = state.values.sets[slot];
  const body = el('div', { class: 'slot-body', hidden: !found });
  for (const field of info.fields.filter((f) => f.source === 'sets')) {
    if (field.shape === 'pairs') {
      body.append(renderItems(actions, info, field, slot, values[field.key], fail));
      continue;
    }
    const row = el('div', { class: 'values' });
    const notes = el('div', { class: 'stored-notes' });
    values[field.key].forEach((shown, position) => {
      const v = valueField(actions, field, slot, position, `${field.name} ${position + 1}`, shown, fail);
      row.append(v.label);
      notes.append(v.note);
    });
    body.append(el('div', { class: 'piece' }, el('span', { class: 'name' }, field.name), row, notes));
  }
  const usedId = `used-${slot}`;
  const used = el('input', {
    type: 'checkbox',
    id: usedId,
    checked: found,
    onchange: (e) => actions.setFound(slot, e.target.checked).then(() => $(usedId)?.focus(), fail),
  });
  return el('fieldset', { class: 'slot' },
    el('legend', {}, `Set ${slot + 1}`),
    el('div', { class: 'row' }, used, el('label', { for: usedId }, `Set ${slot + 1} is used`)),
    body);
}

export function renderSets(container, state, actions, fail) {
  container.replaceChildren(...Array.from({ length: state.info.slots }, (_, slot) => renderSlot(state, actions, slot, fail)));
}
