// The player's work and the one place that changes it: the state the
// forms show, kept in step with the two texts through the core, kept
// between visits, and its history. Every action changes the state through
// these calls; each change the player makes is first named as a step
// (`step`), so that Undo takes back that change and nothing after it.
//
// `view` shows the state: forms(which), texts(which), template(),
// transcript(text, english), note(text, kind, offers) where kind is false,
// 'ok', 'warn' or true (an error) and offers are buttons [{label, run}],
// undo(what), history(names) and said(text) for a screen reader.

import { fits, gameFor, templateWarning } from './game_check.js';
import { createHistory } from './history.js';
import { createHistoryStore } from './history_store.js';
import { keptItems } from './items.js';
import { memoryFileStore } from './kept_files.js';
import { namesOf, saveState } from './state.js';

export const TEMPLATE_KEY = 'template';

export function createWork({ core, state, view, storage, files = memoryFileStore() }) {
  const history = createHistory();
  const historyStore = createHistoryStore(files);
  // Values typed whose edit has not yet been taken, by their place.
  const inFlight = new Map();
  // What the player typed into each value, by its place, until the forms'
  // values are read again after it was taken: a drawing of the forms in
  // between shows the typed text (and, once taken, what the core read of
  // it), never the value from before.
  const typed = new Map();
  // The forms' values are drawn from state.values; an edit of one value
  // changes only the records, so they are read again before a drawing.
  let valuesStale = false;

  const w = {
    core,
    state,
    view,
    files,
    history,
    inFlight,
    typed,
    keep: () => saveState(storage, state),
    gameName: (g = state.game) => state.info.games[g].name,
    itemsKey: () => state.info.fields.find((f) => f.shape === 'pairs').key,
    fieldOf: (key) => state.info.fields.find((f) => f.key === key),
    templateItems: (slot) => (state.templateRecords ? state.templateRecords.sets.slots[slot][w.itemsKey()] : null),
    get valuesStale() {
      return valuesStale;
    },
  };


  // The work a step can take back: everything the player made or chose.
  w.work = () => ({
    game: state.game,
    saveAs: state.saveAs,
    template: state.template,
    templateName: state.templateName,
    templateSize: state.templateSize,
    tooLarge: state.tooLarge,
    texts: state.texts,
    records: state.records,
    names: { name: state.names.name, text: state.names.text },
  });

  // The history as the page shows it, and kept for the next visit.
  w.showHistory = () => {
    view.undo?.(history.next(), history.nextAgain());
    view.history?.(history.names());
  };
  // A step at a time: what earlier saves kept is not written again. The
  // actions wait for it (`historyKept`) before the next one runs.
  w.historyKept = Promise.resolve(true);
  w.keepHistory = () => {
    w.historyKept = historyStore.save(history.kept());
    return w.historyKept;
  };
  w.loadHistory = () => historyStore.load();

  // A change the player makes, named: the work before it is kept as a
  // step. `group` joins the changes of one stretch of typing.
  w.step = (what, group = null) => {
    history.push(what, w.work(), group);
    w.showHistory();
    w.keepHistory();
  };

  w.readText = async (which) => {
    const t = state.texts[which];
    t.read = which === 'sets' ? await core.readSets(t.bytes, t.name) : await core.readDetails(t.bytes, t.name);
    return t.read;
  };

  // The text the core's writer makes of the records, then read as a build
  // would read it, for its lines and warnings.
  w.textFromRecords = async (which) => {
    const t = state.texts[which];
    const written = which === 'sets' ? await core.writeSets(state.records.sets, t.name) : await core.writeDetails(state.records.details, t.name);
    if (!written.ok) throw new Error(written.message || written.status);
    t.bytes = written.text;
    t.written = written;
    await w.readText(which);
  };

  // The forms take what the text gives, when it can be read.
  w.recordsFromText = async (which) => {
    const r = await w.readText(which);
    state.texts[which].written = null;
    if (r.ok) state.records[which] = r[which];
    return r;
  };

  w.refreshValues = async () => {
    const v = await core.formValues(state.records);
    if (!v.ok) throw new Error(v.message || v.status);
    state.values = v;
    state.markValues = null;
    state.kept = await keptItems(core, state);
    valuesStale = false;
    for (const [place, entry] of typed) if (entry.value !== undefined) typed.delete(place);
    await w.checkTexts();
  };

  // Where the records hold what the two texts cannot give (a quest opened
  // in the forms): the values Build writes otherwise than zelvik on the
  // texts the page saves, and the records those texts give.
  w.checkTexts = async () => {
    const r = core.textsOf ? await core.textsOf(state.game, state.records, null, state.saveAs || 'quest.pat') : null;
    state.textDifferences = r && r.ok ? r.differences : [];
    state.textsGiven = r && r.ok ? r.given : null;
  };

  // The file read back under every game, the chosen one first.
  w.decodeAll = async (file) => {
    const results = [];
    results[state.game] = await core.decode(state.game, file.bytes, file.name);
    for (const g of state.info.games) if (g.id !== state.game) results[g.id] = await core.decode(g.id, file.bytes, file.name);
    return results;
  };

  // The template read back under the game: what the quest keeps of it
  // where the sets write nothing, and whether it fits the game.
  // What the quest keeps of the template's item pairs follows it.
  w.checkTemplate = async () => {
    await readTemplate();
    state.kept = await keptItems(core, state);
  };
  const readTemplate = async () => {
    Object.assign(state, { templateRecords: null, templateValues: null, templateNote: '', templateGame: -1 });
    const t = state.template;
    if (!t) return;
    const results = await w.decodeAll(t);
    const r = results[state.game];
    if (r.ok) {
      state.templateRecords = { sets: r.sets, details: r.details };
      const v = await core.formValues(state.templateRecords);
      if (v.ok) state.templateValues = v;
    }
    state.templateNote = templateWarning(state.info, state.game, t, results);
    const better = gameFor(state.game, results);
    if (better !== state.game && fits(results[better])) state.templateGame = better;
  };

  w.keepTemplate = async () => {
    const t = state.template;
    if (!t) {
      await files.remove(TEMPLATE_KEY);
      return;
    }
    const kept = await files.put(TEMPLATE_KEY, { name: t.name, bytes: t.bytes, quest: Boolean(t.quest) });
    state.tooLarge.template = kept ? '' : t.name;
    state.notKept.template = '';
    w.keep();
  };

  // A quest read back (the core's one reading of it, `readQuest`): its
  // records, which keep every item pair, so that the texts build it again
  // over any template; its texts as the reading wrote them; the template
  // looked at again under the game; the forms' values.
  w.takeQuestRecords = async (r) => {
    state.records = { sets: structuredClone(r.records.sets), details: r.records.details };
    view.foldItems?.();
    for (const which of ['sets', 'details']) {
      const t = state.texts[which];
      t.bytes = r[which];
      t.written = { lines: [], warnings: [] };
      await w.readText(which);
    }
    await w.checkTemplate();
    await w.refreshValues();
    w.keep();
  };

  // The forms put to what the two texts give: the records zelvik reads
  // from them, and the texts the writers make of those.
  w.takeTexts = async () => {
    if (!state.textsGiven) return;
    state.records = structuredClone(state.textsGiven);
    await w.textFromRecords('sets');
    await w.textFromRecords('details');
    await w.refreshValues();
    w.keep();
    w.showAll();
  };

  // Draws the page again; `which` only its forms and text.
  w.showAll = (which) => {
    view.template();
    for (const x of which ? [which] : ['sets', 'details']) {
      view.forms(x);
      view.texts(x);
    }
  };

  // The texts of a new page: the writers' for records of nothing.
  w.fillBlankTexts = async () => {
    for (const which of ['sets', 'details']) {
      if (state.texts[which].bytes === null) await w.textFromRecords(which);
      else await w.recordsFromText(which);
    }
  };

  // One value typed, into the records through the core; `entry` (the
  // typed text's) learns what the core read of it.
  w.applyEdit = async ({ key, slot, position, typed: text }, entry = null) => {
    const r = await core.setValue(state.records, key, slot, position, text);
    if (!r.ok) throw new Error(r.message || r.status);
    state.records = r.records;
    valuesStale = true;
    const which = w.fieldOf(key).source;
    await w.textFromRecords(which);
    await w.checkTexts();
    if (entry) entry.value = r.value;
    return { which, value: r.value };
  };

  // After a value typed, the template's marks follow it: the forms'
  // values read again for them alone (the forms keep what was typed).
  w.refreshMarks = async () => {
    if (!state.templateValues) return;
    const v = await core.formValues(state.records);
    if (v.ok) state.markValues = v;
    view.templateMarks?.();
  };

  // The work of a step put back in place, and everything drawn from it.
  w.putBack = async (work) => {
    Object.assign(state, {
      game: work.game, saveAs: work.saveAs, template: work.template, templateName: work.templateName,
      templateSize: work.templateSize, tooLarge: work.tooLarge, texts: work.texts, records: work.records,
    });
    state.names = namesOf(state.info, work.names.name, work.names.text);
    await w.checkTemplate();
    await w.refreshValues();
    w.keep();
    await w.keepTemplate();
    w.showAll();
    view.names?.(true);
  };

  return w;
}
