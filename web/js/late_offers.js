// What the page finishes late, offered beside the field the player typed
// into meanwhile: the player's value stays, and the late one (the kept
// work of the last visit, a names file read while names were typed) is
// shown beside the field with a button that takes it, as a step of its
// own. Nothing late is dropped without a word.

import { byteLength, decodeUtf8 } from './bytes.js';
import { el } from './dom.js';

const same = (a, b) => {
  if (a instanceof Uint8Array && b instanceof Uint8Array) return a.length === b.length && a.every((x, i) => x === b[i]);
  return a === b;
};

// The parts of the kept work that the player changed before it was
// restored, and that differ from what they made: [{part, kept}], in the
// page's order. `kept`: what the kept work held, by part (only those it
// held); `now`: the same parts as they are after the player's changes;
// `early`: the parts the player changed before the kept work was restored.
export const PARTS = ['game', 'saveAs', 'names', 'sets', 'details'];
export function lateOffers(kept, now, early) {
  return PARTS.filter((p) => early.has(p) && p in kept && !same(kept[p], now[p])).map((part) => ({ part, kept: kept[part] }));
}

// A text's lines, the text as a string or as its bytes.
const lines = (t) => {
  const text = typeof t === 'string' ? t : decodeUtf8(t);
  const n = text === '' ? 0 : text.split('\n').length - (text.endsWith('\n') ? 1 : 0);
  return n === 1 ? '1 line' : `${n.toLocaleString('en')} lines`;
};

// What the offer beside a part says and its button's label, for the kept
// value; `gameName(id)` names a game.
export function offerWords(part, kept, gameName = String) {
  switch (part) {
    case 'game': return { said: `Your last visit had ${gameName(kept)}.`, label: `Use ${gameName(kept)}` };
    case 'saveAs': return { said: `Your last visit had ${kept}.`, label: `Use ${kept}` };
    case 'names': return { said: `Your last visit kept other names (${lines(kept)}).`, label: 'Use the kept names' };
    case 'sets': return { said: `Your last visit kept another set text (${lines(kept)}, ${byteLength(kept).toLocaleString('en')} bytes).`, label: 'Use the kept set text' };
    case 'details': return { said: `Your last visit kept another details text (${lines(kept)}, ${byteLength(kept).toLocaleString('en')} bytes).`, label: 'Use the kept details text' };
    default: return { said: '', label: '' };
  }
}

// An offer put beside `field` (after it, or after `after`), replacing the
// one there: the words, and a button that runs `use` then goes; the
// field's description names it while it stands.
export function offerBeside(field, said, label, use, after = field) {
  const id = `${field.id}-offer`;
  drop(field);
  const text = el('span', { id: `${id}-said` }, said);
  const button = el('button', {
    type: 'button',
    onclick: async () => {
      await use();
      drop(field);
      field.focus();
    },
  }, label);
  const box = el('p', { id, class: 'late-offer' }, text, ' ', button);
  after.insertAdjacentElement('afterend', box);
  const described = (field.getAttribute('aria-describedby') || '').split(' ').filter(Boolean);
  field.setAttribute('aria-describedby', [...described, `${id}-said`].join(' '));
  return box;
}

// The offer beside `field` taken away, if any.
export function drop(field) {
  const id = `${field.id}-offer`;
  field.ownerDocument.getElementById(id)?.remove();
  const described = (field.getAttribute('aria-describedby') || '').split(' ').filter((x) => x && x !== `${id}-said`);
  if (described.length) field.setAttribute('aria-describedby', described.join(' '));
  else field.removeAttribute('aria-describedby');
}
