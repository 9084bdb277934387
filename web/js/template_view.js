// The template's values beside the forms, as the quest will keep them: a
// panel that unfolds, a line per field with the template's value, marked
// "template" where the quest will hold the template's bytes, else with a
// button that puts the field back to the template. One for the details,
// one for each set in use.

import { keepsTemplate } from './actions_template.js';
import { el, focusIfStill } from './dom.js';

// The panels unfolded, by id, for as long as the page is open.
const unfolded = new Set();

// A field's values as the template's forms show them: a row's values
// between spaces, pairs as item × quantity up to the last that is not
// zero.
export function shownValues(field, v) {
  if (field.shape === 'single') return v.text;
  if (field.shape !== 'pairs') return v.map((x) => x.text).join(' ');
  const pairs = v.map(([i, q]) => [i.text, q.text]);
  let end = pairs.length;
  while (end > 0 && pairs[end - 1][0] === '0' && pairs[end - 1][1] === '0') end--;
  return end === 0 ? 'none' : pairs.slice(0, end).map(([i, q]) => `${i} × ${q}`).join(', ');
}

// `fields`: those of the panel; `templateOf(field)` the template's forms'
// values of one; `slot`: the set's, or 0 for the details.
export function templatePanel(state, actions, { id, title, fields, slot = 0, templateOf, fail }) {
  const panel = el('details', { class: 'template-panel', id }, el('summary', { id: `${id}-summary` }, title));
  panel.open = unfolded.has(id);
  panel.addEventListener('toggle', () => {
    if (panel.open) unfolded.add(id);
    else unfolded.delete(id);
  });
  if (!state.template) {
    panel.append(el('p', { class: 'kept-note' }, 'Choose the template to see its values here.'));
    return panel;
  }
  if (!state.templateValues) {
    panel.append(el('p', { class: 'kept-note' }, 'The template cannot be read as a quest of this game.'));
    return panel;
  }
  const list = el('dl', { class: 'kept-values template-values-list' });
  for (const field of fields) {
    const buttonId = `${id}-reset-${field.key}`;
    const kept = keepsTemplate(state, field.key, slot);
    list.append(el('dt', {}, field.name), el('dd', {}, el('span', { class: 'template-value' }, shownValues(field, templateOf(field))), ' ',
      kept
        ? el('span', { class: 'tag' }, 'template')
        : el('button', {
          type: 'button',
          class: 'small',
          id: buttonId,
          onclick: () => actions.resetField(field.key, slot).then(() => focusIfStill(buttonId, `${id}-summary`), fail),
        }, `Reset ${field.name} to the template`)));
  }
  panel.append(el('p', { class: 'info' }, 'Marked "template": the quest keeps the template\'s bytes there.'), list);
  return panel;
}

// The details' panel, and a used set's.
export const detailsPanel = (state, actions, fail) => templatePanel(state, actions, {
  id: 'template-details',
  title: 'The template\'s details',
  fields: state.info.fields.filter((f) => f.source === 'details'),
  templateOf: (f) => state.templateValues.details[f.key],
  fail,
});
export const setPanel = (state, actions, slot, fail) => templatePanel(state, actions, {
  id: `template-set-${slot}`,
  title: `The template's values in Set ${slot + 1}`,
  fields: state.info.fields.filter((f) => f.source === 'sets'),
  slot,
  templateOf: (f) => state.templateValues.sets[slot][f.key],
  fail,
});

// The panels drawn again in place, after a value typed: their marks
// follow it.
export function redrawPanels(state, actions, fail) {
  document.getElementById('template-details')?.replaceWith(detailsPanel(state, actions, fail));
  for (let slot = 0; slot < state.info.slots; slot++) document.getElementById(`template-set-${slot}`)?.replaceWith(setPanel(state, actions, slot, fail));
}
