// The list of quest files as the page shows it: a table sorted by the
// column whose heading was pressed, each quest with Open, Use as template
// and a box to choose it for Compare; a file that is no quest with why.
// Before any file is chosen on this visit, the names listed on the last.

import { $, el } from './dom.js';
import { sizeText } from './game_check.js';

const HEADINGS = { name: 'Name', game: 'Game', title: 'Title', monster: 'Monster', stars: 'Stars', size: 'Size' };
const KEPT_SHOWN = 50;

export function showQuestList(state, actions, fail) {
  const box = $('quest-list');
  const list = state.questList;
  if (!list) return;
  if (list.entries.length === 0) {
    if (list.kept.length === 0) return box.replaceChildren();
    const names = list.kept.slice(0, KEPT_SHOWN).map((n) => el('li', {}, n));
    if (list.kept.length > KEPT_SHOWN) names.push(el('li', {}, `and ${(list.kept.length - KEPT_SHOWN).toLocaleString('en')} more`));
    return box.replaceChildren(
      el('p', { class: 'info' }, `Listed on your last visit (the page keeps only the names: choose the files again to open them):`),
      el('ul', { class: 'kept-names' }, ...names));
  }
  const { sort } = list;
  const heading = (column) => el('th', { scope: 'col', 'aria-sort': sort.column === column ? (sort.descending ? 'descending' : 'ascending') : 'none' },
    el('button', { type: 'button', class: 'link', id: `sort-${column}`, onclick: () => actions.sortQuestList(column) }, HEADINGS[column]));
  const chosen = list.chosen;
  const row = (e) => {
    const cells = [el('th', { scope: 'row', 'data-label': 'Name' }, e.name)];
    if (e.game < 0) {
      cells.push(el('td', { colspan: '4', class: 'warn-text', 'data-label': 'Why' }, `No quest: ${e.why}.`),
        el('td', { 'data-label': 'Size' }, sizeText(e.size)), el('td', {}));
    } else {
      cells.push(el('td', { 'data-label': 'Game' }, state.info.games[e.game].name),
        el('td', { 'data-label': 'Title' }, e.title),
        el('td', { 'data-label': 'Monster' }, e.monsterName ? `${e.monster} (${e.monsterName})` : e.monster),
        el('td', { 'data-label': 'Stars' }, e.stars),
        el('td', { 'data-label': 'Size' }, sizeText(e.size)),
        el('td', { class: 'list-actions' },
          el('button', { type: 'button', class: 'small', id: `open-listed-${e.id}`, onclick: () => actions.openListed(e.id).catch(fail) }, 'Open'),
          el('button', { type: 'button', class: 'small', id: `template-listed-${e.id}`, onclick: () => actions.templateListed(e.id).catch(fail) }, 'Use as template'),
          el('label', { class: 'choose' },
            el('input', { type: 'checkbox', id: `choose-listed-${e.id}`, checked: chosen.has(e.id), onchange: (ev) => actions.chooseListed(e.id, ev.target.checked) }),
            ' Compare')));
    }
    return el('tr', {}, ...cells);
  };
  const two = chosen.size === 2;
  box.replaceChildren(
    el('div', { class: 'actions' },
      el('button', { type: 'button', id: 'compare-listed', disabled: !two, 'aria-describedby': 'compare-listed-why', onclick: () => actions.compareListed().catch(fail) }, 'Compare the two chosen'),
      el('span', { id: 'compare-listed-why', class: 'info' }, two ? 'The first in the list is opened into the forms, the second compared with it.' : 'Choose two quests with their Compare boxes.')),
    el('table', { class: 'quest-list' },
      el('caption', {}, `${list.entries.length === 1 ? '1 file' : `${list.entries.length.toLocaleString('en')} files`}, sorted by ${HEADINGS[sort.column].toLowerCase()}${sort.descending ? ', descending' : ''}`),
      el('thead', {}, el('tr', {}, ...Object.keys(HEADINGS).map(heading), el('th', { scope: 'col' }, el('span', { class: 'visually-hidden' }, 'Actions')))),
      el('tbody', {}, ...actions.listedInOrder().map(row))));
}
