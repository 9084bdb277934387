// Another quest compared with the one in the forms: its values that
// differ, row by row; a row's value, a set's or all of them taken into
// the forms (the core stores the other quest's own value, so that Build
// writes its bytes there), each a step; and the two swapped, the other
// quest opened into the forms and the forms' quest compared.

import { differences } from './differences.js';
import { fits, gameFor } from './game_check.js';
import { DEFAULTS } from './state.js';

const count = (n, what) => (n === 1 ? `1 ${what}` : `${n} ${what}s`);

export function compareActions(w, quest) {
  const { core, state, view } = w;

  // The player's name of a value as the forms write it; '' when none.
  const nameOf = (key, position, text) => w.nameOf(key, position, text);

  // The quest the forms make, built over the template; null without one,
  // or when it cannot be built.
  async function builtQuest() {
    if (!state.template) return null;
    const built = await core.build(state.game, state.template.bytes, state.records, state.saveAs || DEFAULTS.saveAs);
    return built.ok ? built.quest : null;
  }

  // The values of the quest the forms make: built over the template and
  // read back, so that what the quest keeps of the template is there too;
  // without a template, the values the forms write.
  async function questValues() {
    const written = async () => {
      const v = await core.formValues(state.records);
      if (!v.ok) throw new Error(v.message || v.status);
      return { values: v, all: false };
    };
    const quest = await builtQuest();
    if (!quest) return written();
    const r = await core.decode(state.game, quest, state.saveAs);
    if (!r.ok) return written();
    const v = await core.formValues({ sets: r.sets, details: r.details });
    return v.ok ? { values: v, all: true } : written();
  }

  async function compareAgain() {
    const c = state.compare;
    if (!c || !c.values) return;
    const mine = await questValues();
    const found = state.records.sets.found;
    c.rows = differences(state.info.fields, mine.values, c.values, { slots: (s) => mine.all || found[s], nameOf });
    c.all = mine.all;
    view.differences?.();
  }

  // Another quest, read as opening it would read it: under the chosen game
  // when it fits it; when it fits another game, the page asks which
  // (`game` given: under that one).
  async function compareWith(file, game) {
    let r;
    if (game === undefined) {
      const results = await w.decodeAll(file);
      const g = gameFor(state.game, results);
      r = results[state.game];
      if (g !== state.game && fits(results[g])) {
        const offers = [{ label: `Compare as ${w.gameName(g)}`, run: () => w.api.compareWith(file, g) }];
        if (r.ok) offers.push({ label: `Compare as ${w.gameName()} anyway`, run: () => w.api.compareWith(file, state.game) });
        view.note(`${file.name} looks like a quest of ${w.gameName(g)}, not of ${w.gameName()} (${quest.otherGame(file, r)}). Compare it as which?`, 'warn', offers);
        return;
      }
    } else {
      r = await core.decode(game, file.bytes, file.name);
    }
    const under = game ?? state.game;
    if (!r.ok) {
      state.compare = { name: file.name, values: null, rows: [], message: r.message.trim() };
      view.differences?.();
      view.note(`${file.name} cannot be read as a quest of ${w.gameName(under)}.`, true);
      return;
    }
    const records = { sets: r.sets, details: r.details };
    const v = await core.formValues(records);
    if (!v.ok) throw new Error(v.message || v.status);
    state.compare = { name: file.name, file, game: under, records, values: v, rows: [], message: '' };
    await compareAgain();
    const n = state.compare.rows.length;
    view.note(`Compared with ${file.name}${under !== state.game ? ` as a quest of ${w.gameName(under)}` : ''}: ` +
      `${n === 0 ? 'no differences' : count(n, 'difference')}.`);
  }

  // The rows' values of the quest compared, into the forms' records. A
  // set the forms leave unused is first used with the template's values,
  // which the quest holds there now, so that only the rows' bytes change.
  async function take(rows) {
    const c = state.compare;
    const touched = new Set();
    for (const row of rows) {
      const which = w.fieldOf(row.key).source;
      if (which === 'sets' && !state.records.sets.found[row.slot]) {
        state.records.sets.found[row.slot] = true;
        if (state.templateRecords) state.records.sets.slots[row.slot] = structuredClone(state.templateRecords.sets.slots[row.slot]);
      }
      const r = await core.takeValue(state.records, c.records, row.key, row.slot, row.position);
      if (!r.ok) throw new Error(r.message || r.status);
      state.records = r.records;
      touched.add(which);
    }
    for (const which of touched) await w.textFromRecords(which);
    await w.refreshValues();
    w.keep();
    for (const which of touched) {
      view.forms(which);
      view.texts(which);
    }
  }

  // Taken as one step; a set's rows or all of them are taken again while
  // taking some shows others (an item past the set's last makes the pairs
  // before it the set's own, which may then differ), at most a few times.
  async function use(what, pick) {
    const c = state.compare;
    if (!c || !c.values) return;
    let rows = c.rows.filter(pick);
    if (rows.length === 0) return;
    w.step(what);
    let taken = 0;
    for (let pass = 0; pass < 4 && rows.length; pass++) {
      await take(rows);
      taken += rows.length;
      await compareAgain();
      rows = c.rows.filter(pick);
    }
    const left = rows.length ? ` ${count(rows.length, 'value')} still ${rows.length === 1 ? 'differs' : 'differ'}.` : '';
    view.note(`Took ${count(taken, 'value')} from ${c.name}.${left} Undo takes ${taken === 1 ? 'it' : 'them'} back.`, rows.length ? 'warn' : false);
  }

  const label = (row) => (row.set ? `${row.field} in ${row.set}` : row.field);
  const same = (row) => (r) => r.key === row.key && r.slot === row.slot && r.position === row.position && r.set === row.set;
  const useValue = (row) => use(`${label(row)} taken from ${state.compare.name}`, same(row));
  const useSet = (slot) => use(`Set ${slot + 1} taken from ${state.compare.name}`, (r) => r.set !== '' && r.slot === slot);
  const useAll = () => use(`all values taken from ${state.compare.name}`, () => true);

  // The quest compared opened into the forms, and the quest the forms made
  // compared with it: opening is the step Undo takes back.
  async function swap() {
    const c = state.compare;
    if (!c || !c.values) return;
    const mine = await builtQuest();
    if (!mine) {
      view.note('Choose the template first: the quest in the forms is compared once it can be built.', true);
      return;
    }
    const name = state.saveAs.trim() || DEFAULTS.saveAs;
    const game = state.game;
    await quest.openQuest(c.file, c.game);
    if (state.template?.bytes !== c.file.bytes) return;
    await compareWith({ name, bytes: mine }, game);
    view.note(`Swapped: ${c.file.name} is in the forms, compared with ${name} as the forms made it. Undo takes back the forms.`);
  }

  return { compareWith, compareAgain, useValue, useSet, useAll, swap };
}
