// The differences with the quest compared, as the page shows them: a
// table grouped by set, each row leading to its field and offering its
// value of the quest compared ("Use this value"), each set all of its
// rows ("Use all from this set"), and above it "Use all" and the two
// quests swapped.

import { $, el } from './dom.js';

export function showDifferences(state, actions, fail) {
  const c = state.compare;
  const box = $('differences');
  if (!c) return box.replaceChildren();
  if (!c.values) return box.replaceChildren(el('p', { class: 'warn-text' }, `${c.name}: ${c.message}`));
  const head = el('p', { class: 'info' }, `The quest in the forms${c.all ? '' : ' (the values it writes: choose the template to compare the rest)'} against ${c.name}:`);
  const swap = el('button', { type: 'button', id: 'swap-compared', onclick: () => actions.swapCompared().catch(fail) }, 'Swap the two quests');
  const swapNote = el('p', { class: 'info' }, `Swapping opens ${c.name} into the forms and compares the quest the forms make now with it.`);
  if (c.rows.length === 0) return box.replaceChildren(head, el('p', { class: 'no-differences' }, 'No differences'), el('div', { class: 'actions' }, swap), swapNote);
  const named = (text, name) => (name ? `${text} (${name})` : text);
  const target = (r) => {
    const f = state.info.fields.find((x) => x.key === r.key);
    return f.source === 'details' ? `detail-${r.key}` : `set-${r.slot}-${r.key}-${r.position}`;
  };
  const row = (r) => el('tr', {},
    el('td', {}, r.set),
    el('th', { scope: 'row' }, el('button', { type: 'button', class: 'link', onclick: () => {
      const input = $(target(r));
      if (input && input.offsetParent === null) $(`used-${r.slot}`)?.focus();
      else input?.focus();
    } }, r.field)),
    el('td', {}, named(r.a, r.aName)),
    el('td', {}, named(r.b, r.bName)),
    el('td', {}, el('button', { type: 'button', class: 'small', id: `use-${r.key}-${r.slot}-${r.position}`, onclick: () => actions.useValue(r).catch(fail) }, 'Use this value')));
  // The details first, then each set with rows, under its own heading row.
  const groups = [];
  for (const r of c.rows) {
    const last = groups.at(-1);
    if (last && last.set === r.set) last.rows.push(r);
    else groups.push({ set: r.set, slot: r.slot, rows: [r] });
  }
  const bodies = groups.map((g) => el('tbody', {},
    ...(g.set ? [el('tr', { class: 'group' },
      el('th', { scope: 'rowgroup', colspan: '4' }, g.set),
      el('td', {}, el('button', { type: 'button', class: 'small', id: `use-set-${g.slot}`, onclick: () => actions.useSet(g.slot).catch(fail) }, 'Use all from this set')))] : []),
    ...g.rows.map(row)));
  box.replaceChildren(head,
    el('div', { class: 'actions' },
      el('button', { type: 'button', id: 'use-all', onclick: () => actions.useAll().catch(fail) }, 'Use all'),
      swap),
    el('table', { class: 'differences' },
      el('caption', {}, `${c.rows.length === 1 ? '1 value differs' : `${c.rows.length} values differ`}`),
      el('thead', {}, el('tr', {}, el('th', { scope: 'col' }, 'Set'), el('th', { scope: 'col' }, 'Field'), el('th', { scope: 'col' }, 'In the forms'),
        el('th', { scope: 'col' }, c.name), el('th', { scope: 'col' }, el('span', { class: 'visually-hidden' }, 'Take')))),
      ...bodies),
    swapNote);
}
