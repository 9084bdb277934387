// The player's names in the forms: a value field whose kind has names is
// an ARIA combobox (its own accessible name, a listbox of the names that
// hold what is typed, in any case); choosing a name stores its number,
// which is what the field, the records and the texts hold. Its
// description says the name of its number. A value whose number has no
// name gets a "Name this value" button (shown while the field is in use)
// that opens a text field: Enter names the number, Escape cancels.

import { el, wired } from './dom.js';
import { filterNames } from './names.js';

const SHOWN = 50;
let listbox = null;

function theListbox() {
  if (listbox === null || !listbox.isConnected) {
    listbox = el('ul', { id: 'names-listbox', role: 'listbox', class: 'names-listbox', hidden: true });
  }
  return listbox;
}

// `ctx`: {names (the state's), kind, rule, value() (the last value the core
// read), ready() (a promise of the edit in flight, if any), choose(text), nameNumber(number, name), describedBy, label}.
// Returns {nameNote, button} to place beside the input (either may be
// null), and whether the kind has names to look up (`hasNames`).
export function attachNames(input, cell, ctx) {
  const { names, kind } = ctx;
  const known = names && names.read && names.read.names.get(kind);
  if (!known) return { nameNote: null, button: null };
  const has = known.size > 0;
  const shownNumber = (n) => (ctx.rule === 'hexadecimal' ? n.toString(16) : String(n));
  const nameId = `${input.id}-name`;
  // The name's line, placed by the form under the field: "Chest 1 = Mail";
  // "not in your names" is said to the field's description only.
  const nameText = el('span', { id: nameId });
  const nameNote = el('p', { class: 'name-note' }, el('span', { 'aria-hidden': 'true', class: 'about' }, `${ctx.label} `), nameText);
  let button = null;
  const describe = () => {
    const v = ctx.value();
    const name = v && v.number ? known.get(v.stored) : undefined;
    nameText.textContent = !has ? '' : name !== undefined ? `= ${name}` : 'not in your names';
    nameNote.classList.toggle('visually-hidden', name === undefined);
    if (button) button.hidden = name !== undefined;
  };
  if (has) input.setAttribute('aria-describedby', `${input.getAttribute('aria-describedby')} ${nameId}`.trim());

  // Name this value: a text field in place of the button.
  // Out of the Tab order: the field's own Alt+N opens it, and it shows
  // while the field is in use.
  button = el('button', {
    type: 'button',
    class: 'name-this',
    tabindex: '-1',
    'aria-keyshortcuts': 'Alt+N',
    // The number named is the one the core read of what was typed last.
    onclick: () => Promise.resolve(ctx.ready?.()).then(() => {
      if (!button.isConnected) return;
      const v = ctx.value();
      const number = v && v.number ? v.stored : 0;
      const field = el('input', { type: 'text', class: 'name-field', 'aria-label': `Name for ${ctx.label} (${shownNumber(number)})` });
      field.addEventListener('keydown', (e) => {
        if (e.key === 'Enter') {
          e.preventDefault();
          const name = field.value.trim();
          if (name !== '') ctx.nameNumber(number, name);
          else field.replaceWith(button);
        } else if (e.key === 'Escape') {
          e.preventDefault();
          field.replaceWith(button);
          input.focus();
        }
      });
      button.replaceWith(field);
      field.focus();
    }),
  }, 'Name this value', el('span', { class: 'key', 'aria-hidden': 'true' }, ' Alt+N'));
  input.addEventListener('keydown', (e) => {
    if (e.altKey && !e.ctrlKey && !e.metaKey && (e.code === 'KeyN' || e.key.toLowerCase() === 'n') && button.isConnected && !button.hidden) {
      e.preventDefault();
      button.click();
    }
  }, wired(input));
  describe();
  if (!has) return { nameNote, button, describe, hasNames: false };

  input.setAttribute('role', 'combobox');
  input.setAttribute('aria-autocomplete', 'list');
  input.setAttribute('aria-expanded', 'false');
  input.setAttribute('aria-controls', 'names-listbox');
  const index = names.index;
  let active = -1;
  let options = [];
  const close = () => {
    const box = theListbox();
    if (box.dataset.for === input.id) {
      box.hidden = true;
      box.replaceChildren();
    }
    input.setAttribute('aria-expanded', 'false');
    input.removeAttribute('aria-activedescendant');
    active = -1;
  };
  const mark = () => {
    options.forEach((o, i) => o.setAttribute('aria-selected', String(i === active)));
    if (active >= 0) {
      input.setAttribute('aria-activedescendant', options[active].id);
      options[active].scrollIntoView({ block: 'nearest' });
    } else {
      input.removeAttribute('aria-activedescendant');
    }
  };
  const choose = (entry) => {
    input.value = shownNumber(entry.number);
    close();
    ctx.choose(input.value);
  };
  const open = () => {
    const box = theListbox();
    const found = filterNames(index, kind, isLookup(input.value, ctx.rule) ? input.value : '', SHOWN);
    options = found.options.map((entry, i) => el('li', {
      role: 'option',
      id: `names-option-${i}`,
      'aria-selected': 'false',
      onmousedown: (e) => e.preventDefault(),
      onclick: () => choose(entry),
    }, entry.name, el('span', { class: 'option-number' }, ` ${shownNumber(entry.number)}`)));
    const more = found.count - found.options.length;
    box.replaceChildren(...options, ...(more > 0 ? [el('li', { role: 'presentation', class: 'more' }, `and ${more.toLocaleString('en')} more: type more of the name`)] : []),
      ...(found.count === 0 ? [el('li', { role: 'presentation', class: 'more' }, 'No name holds this.')] : []));
    box.dataset.for = input.id;
    const place = cell || input.parentElement;
    if (box.parentElement !== place) place.append(box);
    box.hidden = false;
    input.setAttribute('aria-expanded', 'true');
    active = -1;
    mark();
  };
  input.addEventListener('input', () => {
    if (isLookup(input.value, ctx.rule)) open();
    else close();
  }, wired(input));
  input.addEventListener('keydown', (e) => {
    const expanded = input.getAttribute('aria-expanded') === 'true';
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      if (!expanded) open();
      if (options.length === 0) return;
      active = e.key === 'ArrowDown' ? (active + 1) % options.length : (active <= 0 ? options.length - 1 : active - 1);
      mark();
    } else if (e.key === 'Enter' && expanded && active >= 0) {
      e.preventDefault();
      options[active].click();
    } else if (e.key === 'Escape' && expanded) {
      e.preventDefault();
      close();
    }
  }, wired(input));
  input.addEventListener('blur', () => setTimeout(() => {
    if (document.activeElement !== input) close();
  }, 0), wired(input));
  return { nameNote, button, describe, hasNames: true };
}

// A value field's edits: what is typed goes to the core (`send`), but not
// while it reads as a name being looked up (`lookingUp` then tells the
// player); a lookup left unfinished gives the field back its value
// (`restore`).
export function wireEdits(input, names, rule, { send, lookingUp, restore }) {
  // Only where the player has names of the field's kind: elsewhere every
  // text goes to the core, which says when it is no number.
  const lookup = () => names.hasNames && isLookup(input.value, rule);
  input.addEventListener('input', () => (lookup() ? lookingUp() : send(input.value)), wired(input));
  input.addEventListener('blur', () => {
    if (lookup()) restore();
  }, wired(input));
}

// Whether a typed text is a name being looked up rather than a number the
// core should read.
export function isLookup(typed, rule) {
  if (/^\s*[-+]?[0-9]*\s*$/.test(typed)) return false;
  return !(rule === 'hexadecimal' && /^\s*(0x)?[0-9a-f]*\s*$/i.test(typed));
}

