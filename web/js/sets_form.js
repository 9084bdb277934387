// The form of the five sets, drawn from the core's field table and the
// forms' values: a card per slot, a line of values per piece with their
// notes under it, the item pairs as a table with their Remove buttons and
// Add. Every value typed goes to the core; its note says what the quest
// will store. Where the quest keeps the template's bytes (a slot unused,
// the pairs past the last written), the card shows the template's values,
// marked, with a way to write zeros over them.

import { $, el, fieldElement, focusIfStill, wired } from './dom.js';
import { createFolds, usedEnd } from './item_folds.js';
import { keepsTemplateItems } from './items.js';
import { menuButton } from './menu.js';
import { kindOf } from './names.js';
import { attachNames, wireEdits } from './names_ui.js';
import { differenceFor, differenceNote, numberNote } from './notes.js';
import { setPanel } from './template_view.js';

const valueId = (slot, key, position) => `set-${slot}-${key}-${position}`;
const removeId = (slot, pair) => `remove-${slot}-${pair}`;
const addId = (slot) => `add-${slot}`;
// The key that removes an item pair from its fields: Ctrl+Delete, or
// Alt+Delete (Ctrl+Delete deletes a word in some systems' fields).
export const isRemoveKey = (e) => e.key === 'Delete' && (e.ctrlKey || e.altKey) && !e.shiftKey && !e.metaKey && !(e.ctrlKey && e.altKey);
const hidden = (text) => el('span', { class: 'visually-hidden' }, text);

// One value: its input, labelled `name number` (the name visually hidden
// where the piece names the row), and its note, which the input names as
// its description; the note's line names the value it is about. Where the
// player has names for its kind, it is a combobox of them.
function valueField(state, actions, field, slot, position, name, number, fromValues, fail) {
  const shown = actions.shownValue ? actions.shownValue(field.key, slot, position, fromValues) : fromValues;
  const id = valueId(slot, field.key, position);
  const noteId = `${id}-note`;
  const input = fieldElement('input', { id, class: 'value', type: 'text', inputmode: 'numeric', 'aria-describedby': noteId, spellcheck: 'false', autocomplete: 'off' }, shown.text);
  const text = el('span', { id: noteId });
  const note = el('p', { class: 'stored' }, el('span', { 'aria-hidden': 'true', class: 'about' }, `${name} ${number}: `), text);
  const label = el('label', { for: id }, hidden(`${name} `), String(number));
  let last = shown;
  let committed = shown.text;
  const kind = state.names ? kindOf(state.names.kinds, field.key, position) : null;
  const names = kind ? attachNames(input, null, {
    names: state.names,
    kind,
    rule: field.rule,
    label: `${name} ${number}`,
    value: () => last,
    ready: () => pending,
    choose: (typed) => send(typed),
    nameNumber: (n, named) => actions.addName(kind, n, named).then(() => focusIfStill(null, id), fail),
  }) : { nameNote: null, button: null };
  const show = (value) => {
    last = value;
    const differs = differenceFor(state.textDifferences, field.key, slot, position);
    text.textContent = differs ? differenceNote(field, differs) : numberNote(field, input.value, value);
    note.classList.toggle('warn', Boolean(differs));
    note.hidden = text.textContent === '';
    input.classList.toggle('invalid', !value.number);
    names.describe?.();
  };
  let pending = null;
  function send(typed) {
    committed = typed;
    // The field drawn again meanwhile is the one whose note is told.
    pending = actions.editValue(field.key, slot, position, typed).then((value) => ($(id)?.showValue || show)(value), fail);
  }
  input.showValue = show;
  show(shown);
  wireEdits(input, names, field.rule, {
    send,
    lookingUp: () => {
      text.textContent = 'Choose a name from the list, or type a number.';
      note.hidden = false;
    },
    restore: () => {
      input.value = committed;
      show(last);
    },
  });
  return { label, input, note, names };
}

// A value's input with what goes beside it: its name, its button.
const cellParts = (v) => [v.label, v.input, ...(v.names.button ? [v.names.button] : [])];
// Under the values: what is stored, and the names.
const noteParts = (v) => [v.note, ...(v.names.nameNote ? [v.names.nameNote] : [])];

// The template's pairs as the quest keeps them past the set's own, marked,
// up to the last that is not zero.
function keptPairs(state, field, slot, items) {
  if (!state.template) {
    return [el('p', { class: 'kept-note' }, `Past item ${items.length}, the quest keeps the template's pairs; choose the template to see them.`)];
  }
  if (!keepsTemplateItems(state.kept?.[slot])) return [];
  const kept = state.kept[slot].pairs;
  const last = kept.findLastIndex((p) => p.id !== 0 || p.qty !== 0);
  const first = items.length + 1;
  return [
    el('p', { class: 'kept-note', id: `kept-${slot}-note` }, `Items ${first} to ${kept[last].place + 1} are not written by the set, so the quest keeps the template's pairs there (item × quantity):`),
    el('ol', { class: 'pairs kept-pairs', 'aria-labelledby': `kept-${slot}-note` }, ...kept.slice(0, last + 1).map((p) => el('li', { class: 'kept' },
      el('span', { class: 'num' }, String(p.place + 1)), el('span', {}, `${p.id} × ${p.qty}`), el('span', { class: 'tag' }, 'template')))),
  ];
}

// Where empty pairs end the set: "N empty pairs kept", which unfolds
// them; unfolded, a button that folds them again.
function foldLine(state, actions, field, slot, items, shown, fail) {
  const empty = items.length - usedEnd(items);
  const folded = items.length - shown;
  const count = (n) => (n === 1 ? '1 empty pair' : `${n} empty pairs`);
  const toggle = (open, label, focusTo) => el('button', {
    type: 'button',
    class: 'link fold',
    id: `fold-${slot}`,
    'aria-expanded': String(open),
    'aria-describedby': `fold-${slot}-note`,
    onclick: () => {
      if (open) folds.fold(slot);
      else folds.showAll(slot);
      redraw(state, actions, fail);
      focusIfStill(`fold-${slot}`, focusTo);
      if (document.activeElement?.id === focusTo) document.activeElement.select?.();
    },
  }, label);
  if (folded > 0) {
    return [el('p', { class: 'fold-line' }, toggle(false, `${count(folded)} kept`, valueId(slot, field.key, 2 * shown)),
      el('span', { id: `fold-${slot}-note`, class: 'info' }, ` Items ${shown + 1} to ${items.length} are 0 × 0: the quest writes them over the template's items.`))];
  }
  if (folds.isOpen(slot) && empty > 0) {
    const first = items.length - empty;
    return [el('p', { class: 'fold-line' }, toggle(true, `Fold the ${count(empty)}`, `fold-${slot}`),
      el('span', { id: `fold-${slot}-note`, class: 'info' }, ` Items ${first + 1} to ${items.length} are 0 × 0.`))];
  }
  return [];
}

// The pairs written, a compact grid of rows: number, item, quantity,
// Remove; their notes under them.
function renderItems(state, actions, field, slot, values, fail) {
  const { info } = state;
  const items = state.records.sets.slots[slot][field.key];
  const box = el('div', { class: 'items' });
  box.append(el('h3', {}, `${field.name} (${values.length} of ${info.maxItems})`));
  const shown = folds.shown(slot, items);
  if (shown > 0) {
    const list = el('ol', { class: 'pairs' });
    values.slice(0, shown).forEach(([idValue, qtyValue], pair) => {
      const item = valueField(state, actions, field, slot, 2 * pair, 'Item', pair + 1, idValue, fail);
      const qty = valueField(state, actions, field, slot, 2 * pair + 1, 'Quantity', pair + 1, qtyValue, fail);
      item.label.classList.add('visually-hidden');
      qty.label.classList.add('visually-hidden');
      // Out of the Tab order: Ctrl+Delete (or Alt+Delete) in the pair's
      // fields removes it; the button stays for a pointer.
      const remove = el('button', {
        type: 'button',
        class: 'remove',
        id: removeId(slot, pair),
        tabindex: '-1',
        'aria-label': `Remove item ${pair + 1}`,
        'aria-keyshortcuts': 'Control+Delete Alt+Delete',
        title: `Remove item ${pair + 1} (Ctrl+Delete in its fields)`,
        onclick: () => actions.removeItem(slot, pair).then(() => {
          // The item now in its place, else Add.
          focusIfStill(removeId(slot, pair), $(removeId(slot, pair)) ? removeId(slot, pair) : addId(slot));
        }, fail),
      }, '✕');
      for (const v of [item, qty]) {
        const id = v.input.id;
        v.input.setAttribute('aria-keyshortcuts', 'Control+Delete Alt+Delete');
        v.input.addEventListener('keydown', (e) => {
          if (!isRemoveKey(e)) return;
          e.preventDefault();
          actions.removeItem(slot, pair).then(() => {
            // The same field of the pair now in its place, else Add.
            focusIfStill(id, $(id) ? id : addId(slot));
          }, fail);
        }, wired(v.input));
      }
      list.append(el('li', {},
        el('span', { class: 'num', 'aria-hidden': 'true' }, String(pair + 1)),
        el('span', { class: 'value-cell' }, ...cellParts(item)), el('span', { 'aria-hidden': 'true' }, '×'), qty.label, qty.input, remove,
        el('div', { class: 'pair-notes' }, ...noteParts(item), qty.note)));
    });
    box.append(list, el('p', { class: 'key-hint' }, 'Ctrl+Delete in an item\'s fields removes the item.'));
  }
  box.append(...foldLine(state, actions, field, slot, items, shown, fail));
  // Add shows the next empty pair where some are folded, else adds one.
  const buttons = el('div', { class: 'actions' }, el('button', {
    type: 'button',
    id: addId(slot),
    disabled: shown >= info.maxItems,
    onclick: () => {
      const next = valueId(slot, field.key, 2 * shown);
      if (shown < values.length) {
        folds.showMore(slot, items);
        redraw(state, actions, fail);
        focusIfStill(addId(slot), next);
        // Its 0 selected: what is typed replaces it.
        if (document.activeElement?.id === next) document.activeElement.select();
        return;
      }
      folds.showMore(slot, items);
      actions.addItem(slot).then(() => focusIfStill(addId(slot), next), fail);
    },
  }, 'Add an item'));
  if (!state.template || keepsTemplateItems(state.kept?.[slot])) {
    buttons.append(el('button', {
      type: 'button',
      id: `zero-items-${slot}`,
      onclick: () => actions.zeroItems(slot).then(() => focusIfStill(`zero-items-${slot}`, addId(slot)), fail),
    }, `Zero the template's items in Set ${slot + 1}`));
  }
  box.append(...keptPairs(state, field, slot, items), buttons);
  return box;
}

// What an unused slot keeps: the template's values, read back.
function templateSummary(state, actions, slot, fail) {
  const values = state.templateValues ? state.templateValues.sets[slot] : null;
  const parts = [];
  if (!state.template) {
    parts.push(el('p', { class: 'kept-note' }, `Set ${slot + 1} is not used: the quest keeps the template's values here; choose the template to see them.`));
  } else if (!values) {
    parts.push(el('p', { class: 'kept-note' }, `Set ${slot + 1} is not used: the quest keeps the template's bytes here, which cannot be read as a quest of this game.`));
  } else {
    parts.push(el('p', { class: 'kept-note' }, `Set ${slot + 1} is not used: the quest keeps the template's values here.`));
    const list = el('dl', { class: 'kept-values' });
    for (const field of state.info.fields.filter((f) => f.source === 'sets')) {
      const v = values[field.key];
      let shown;
      if (field.shape === 'pairs') {
        const pairs = v.map(([i, q]) => [i.text, q.text]);
        let end = pairs.length;
        while (end > 0 && pairs[end - 1][0] === '0' && pairs[end - 1][1] === '0') end--;
        shown = end === 0 ? 'none' : pairs.slice(0, end).map(([i, q]) => `${i} × ${q}`).join(', ');
      } else {
        shown = v.map((x) => x.text).join(' ');
      }
      list.append(el('dt', {}, field.name), el('dd', {}, shown));
    }
    parts.push(list);
  }
  parts.push(el('button', {
    type: 'button',
    id: `zero-slot-${slot}`,
    onclick: () => actions.zeroSlot(slot).then(() => focusIfStill(`zero-slot-${slot}`, `used-${slot}`), fail),
  }, `Write zeros in Set ${slot + 1}`));
  return el('div', { class: 'template-values' }, ...parts);
}

function renderSlot(state, actions, slot, fail) {
  const { info } = state;
  const found = state.records.sets.found[slot];
  const values = state.values.sets[slot];
  const body = el('div', { class: 'slot-body', hidden: !found });
  for (const field of info.fields.filter((f) => f.source === 'sets')) {
    if (field.shape === 'pairs') {
      body.append(renderItems(state, actions, field, slot, values[field.key], fail));
      continue;
    }
    const row = el('div', { class: 'values' });
    const notes = el('div', { class: 'stored-notes' });
    values[field.key].forEach((shown, position) => {
      const v = valueField(state, actions, field, slot, position, field.name, position + 1, shown, fail);
      row.append(el('span', { class: 'value-cell' }, ...cellParts(v)));
      notes.append(...noteParts(v));
    });
    body.append(el('div', { class: 'piece' }, el('span', { class: 'name', 'aria-hidden': 'true' }, field.name), row, notes));
  }
  if (found) body.append(setPanel(state, actions, slot, fail));
  const usedId = `used-${slot}`;
  const used = el('input', {
    type: 'checkbox',
    id: usedId,
    checked: found,
    onchange: (e) => actions.setFound(slot, e.target.checked).then(() => focusIfStill(usedId, usedId), fail),
  });
  // The set named once: its check box in its legend; the group keeps the
  // name "Set N".
  return el('fieldset', { class: `slot${found ? ' used' : ''}`, 'aria-label': `Set ${slot + 1}` },
    el('legend', {}, used, el('label', { for: usedId }, `Set ${slot + 1} is used`)),
    setMenu(state, actions, slot, fail),
    found ? '' : templateSummary(state, actions, slot, fail),
    body);
}

// The set as a unit: copied, moved or swapped to another slot, the items
// of another taken, cleared, put back to the template. A change that asks
// first leaves the focus on its question's first answer.
function setMenu(state, actions, slot, fail) {
  const others = Array.from({ length: state.info.slots }, (_, s) => s).filter((s) => s !== slot);
  const menuId = `set-menu-${slot}`;
  const run = (change) => () => change().then((r) => {
    if (r === 'asked') document.querySelector('#note-offers button')?.focus();
    else focusIfStill(menuId, menuId);
  }, fail);
  const group = (name, change) => others.map((t) => ({ label: `${name} Set ${t + 1}`, run: run(() => change(t)) }));
  return menuButton({
    id: menuId,
    label: `Set ${slot + 1} actions`,
    className: 'set-menu',
    items: [
      ...group('Copy to', (t) => actions.copyTo(slot, t)), '-',
      ...group('Move to', (t) => actions.moveTo(slot, t)), '-',
      ...group('Swap with', (t) => actions.swapWith(slot, t)), '-',
      ...group('Copy items from', (t) => actions.copyItemsFrom(t, slot)), '-',
      { label: 'Clear this set', run: run(() => actions.clearSet(slot)) },
      { label: 'Reset to the template', run: run(() => actions.resetSet(slot)) },
    ],
  });
}

// The empty pairs folded, slot by slot, for as long as the page is open.
const folds = createFolds();
// Every slot's empty pairs folded again: a quest or a set file taken in.
export const foldItems = () => folds.fold();

const redraw = (state, actions, fail) => renderSets($('slots'), state, actions, fail);

export function renderSets(container, state, actions, fail) {
  container.replaceChildren(...Array.from({ length: state.info.slots }, (_, slot) => renderSlot(state, actions, slot, fail)));
}
