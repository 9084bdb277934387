// What the player does on the page, each one call path to the core: open
// a quest file, choose the template, a set file or a details file, edit a
// value or a text, build, save the texts, clear, undo. The forms and the
// texts are kept in step: a form's edit goes into the records and the
// core's writer makes the text from them; a text's edit is read by the
// core and the forms take what it gave. The player's own text stays as
// they typed or chose it. Everything zelvik would print comes from the
// core. A change that replaces the player's work can be taken back.
//
// `view` shows the state: forms(which), texts(which), template(),
// transcript(text, english), note(text, kind, offers) where kind is false,
// 'ok', 'warn' or true (an error) and offers are buttons [{label, run}],
// and undo(what).

import { fits, gameFor, sizeText, templateWarning } from './game_check.js';
import { removePair, trimZeros, zeroPast } from './items.js';
import { memoryFileStore } from './kept_files.js';
import { decodeUtf8, encodeUtf8 } from './bytes.js';
import { differences } from './differences.js';
import { addNameLine, kindOf } from './names.js';
import { DEFAULTS, forgetState, loadState, namesOf, saveState } from './state.js';
import { loadPending, savePending } from './storage.js';
import { createUndo } from './undo.js';
import { warningCounts } from './warnings.js';

const LABELS = { sets: 'Set file', details: 'Details file' };
const TEMPLATE_KEY = 'template';

// A quest file's name a download can take: no folder in it.
export function validQuestName(name) {
  return name !== '' && name !== '.' && name !== '..' && !/[\\/]/.test(name);
}

export function createActions({ core, state, view, storage, download, files = memoryFileStore() }) {
  // Calls run one after the other, each on the state the last one left:
  // an edit made while the core still reads the one before waits for it.
  let queue = Promise.resolve();
  // Each change is then compared again with the quest the player compares
  // with, if any.
  const serial = (run) => (...args) => {
    const done = queue.then(async () => {
      const out = await run(...args);
      await compareAgain();
      return out;
    });
    queue = done.catch(() => {});
    return done;
  };

  const undo = createUndo();
  // Values typed whose edit has not yet been taken, by their place.
  const inFlight = new Map();
  // What the player typed into each value, by its place, until the forms'
  // values are read again after it was taken: a drawing of the forms in
  // between shows the typed text (and, once taken, what the core read of
  // it), never the value from before.
  const typed = new Map();

  const keep = () => saveState(storage, state);
  const gameName = (g = state.game) => state.info.games[g].name;
  const itemsKey = () => state.info.fields.find((f) => f.shape === 'pairs').key;
  // The records of a quest read back, its trailing zero pairs left to it
  // as the template.
  const questRecords = (r) => {
    const sets = structuredClone(r.sets);
    for (const slot of sets.slots) trimZeros(slot[itemsKey()]);
    return { sets, details: r.details };
  };
  const templateItems = (slot) => (state.templateRecords ? state.templateRecords.sets.slots[slot][itemsKey()] : null);

  // The work a step can take back: everything the player made or chose.
  const work = () => ({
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
  const remember = (what) => {
    undo.push(what, work());
    view.undo?.(undo.next());
  };

  async function readText(which) {
    const t = state.texts[which];
    t.read = which === 'sets' ? await core.readSets(t.bytes, t.name) : await core.readDetails(t.bytes, t.name);
    return t.read;
  }

  // The text the core's writer makes of the records, then read as a build
  // would read it, for its lines and warnings.
  async function textFromRecords(which) {
    const t = state.texts[which];
    const written = which === 'sets' ? await core.writeSets(state.records.sets, t.name) : await core.writeDetails(state.records.details, t.name);
    if (!written.ok) throw new Error(written.message || written.status);
    t.bytes = written.text;
    t.written = written;
    await readText(which);
  }

  // The forms take what the text gives, when it can be read.
  async function recordsFromText(which) {
    const r = await readText(which);
    state.texts[which].written = null;
    if (r.ok) state.records[which] = r[which];
    return r;
  }

  // The forms' values are drawn from state.values; an edit of one value
  // changes only the records, so they are read again before a drawing.
  let valuesStale = false;
  async function refreshValues() {
    const v = await core.formValues(state.records);
    if (!v.ok) throw new Error(v.message || v.status);
    state.values = v;
    valuesStale = false;
    for (const [place, entry] of typed) if (entry.value !== undefined) typed.delete(place);
  }

  // The file read back under every game, the chosen one first.
  async function decodeAll(file) {
    const results = [];
    results[state.game] = await core.decode(state.game, file.bytes, file.name);
    for (const g of state.info.games) if (g.id !== state.game) results[g.id] = await core.decode(g.id, file.bytes, file.name);
    return results;
  }

  // The template read back under the game: what the quest keeps of it
  // where the sets write nothing, and whether it fits the game.
  async function checkTemplate() {
    Object.assign(state, { templateRecords: null, templateValues: null, templateNote: '', templateGame: -1 });
    const t = state.template;
    if (!t) return;
    const results = await decodeAll(t);
    const r = results[state.game];
    if (r.ok) {
      state.templateRecords = { sets: r.sets, details: r.details };
      const v = await core.formValues(state.templateRecords);
      if (v.ok) state.templateValues = v;
    }
    state.templateNote = templateWarning(state.info, state.game, t, results);
    const better = gameFor(state.game, results);
    if (better !== state.game && fits(results[better])) state.templateGame = better;
  }

  async function keepTemplate() {
    const t = state.template;
    if (!t) {
      await files.remove(TEMPLATE_KEY);
      return;
    }
    const kept = await files.put(TEMPLATE_KEY, { name: t.name, bytes: t.bytes, quest: Boolean(t.quest) });
    state.tooLarge.template = kept ? '' : t.name;
    state.notKept.template = '';
    keep();
  }

  // The records a quest was read into: the texts the writers make of
  // them, the template looked at again under the game, the forms' values.
  async function takeQuestRecords(r) {
    state.records = questRecords(r);
    await textFromRecords('sets');
    await textFromRecords('details');
    await checkTemplate();
    await refreshValues();
    keep();
  }

  // Draws the page again; `which` only its forms and text.
  function showAll(which) {
    view.template();
    for (const w of which ? [which] : ['sets', 'details']) {
      view.forms(w);
      view.texts(w);
    }
  }

  // The texts of a new page: the writers' for records of nothing.
  async function fillBlankTexts() {
    for (const which of ['sets', 'details']) {
      if (state.texts[which].bytes === null) await textFromRecords(which);
      else await recordsFromText(which);
    }
  }

  async function applyEdit({ key, slot, position, typed: text }, entry = null) {
    const r = await core.setValue(state.records, key, slot, position, text);
    if (!r.ok) throw new Error(r.message || r.status);
    state.records = r.records;
    valuesStale = true;
    const which = state.info.fields.find((f) => f.key === key).source;
    await textFromRecords(which);
    if (entry) entry.value = r.value;
    return { which, value: r.value };
  }

  async function init() {
    loadState(storage, state);
    const kept = await files.get(TEMPLATE_KEY);
    if (kept && kept.name === state.templateName && kept.bytes.length === state.templateSize) {
      state.template = { name: kept.name, bytes: kept.bytes, quest: Boolean(kept.quest) };
    }
    await fillBlankTexts();
    // What was typed as the page was left, taken now.
    const pending = loadPending(storage);
    for (const edit of pending) {
      try {
        await applyEdit(edit);
      } catch {
        // a field this page does not have
      }
    }
    if (pending.length) {
      savePending(storage, []);
      keep();
    }
    await checkTemplate();
    await refreshValues();
    showAll();
  }

  async function setGame(game) {
    const t = state.template;
    if (t && t.quest && game !== state.game) {
      // A quest opened is read again, so that its values stay at its own
      // places: a value read under one game is never written at another's.
      const r = await core.decode(game, t.bytes, t.name);
      if (!r.ok) {
        view.template();
        view.transcript(r.message, r.english);
        view.note(`${t.name} cannot be read as a quest of ${gameName(game)}: the Game stays ${gameName()}.`, true);
        return;
      }
      remember(`the change of Game to ${gameName(game)}`);
      state.game = game;
      await takeQuestRecords(r);
      showAll();
      view.transcript(r.lines.join(''), r.english);
      view.note(`Read ${t.name} again as a quest of ${gameName()}, so that its values stay at their places. Undo takes this back.` +
        `${state.templateNote ? ` ${state.templateNote}` : ''}`, state.templateNote ? 'warn' : false);
      return;
    }
    state.game = game;
    keep();
    await checkTemplate();
    await refreshValues();
    view.forms('details');
    view.template();
    if (state.templateNote) view.note(state.templateNote, 'warn', templateOffers());
  }

  function setSaveAs(name) {
    state.saveAs = name;
    keep();
  }

  // A value typed into a form: what the core read of it comes back for
  // the field's note.
  async function editValue(edit, entry) {
    const { which, value } = await applyEdit(edit, entry);
    keep();
    view.texts(which);
    return value;
  }

  // A change of the sets' shape: a slot used or not, an item added or
  // removed. The forms are drawn again.
  async function changeSets(change) {
    change(state.records.sets);
    await textFromRecords('sets');
    await refreshValues();
    keep();
    view.forms('sets');
    view.texts('sets');
  }

  const setFound = (slot, found) => changeSets((sets) => {
    sets.found[slot] = found;
  });

  const addItem = (slot) => changeSets((sets) => {
    const items = sets.slots[slot][itemsKey()];
    if (items.length < state.info.maxItems) items.push({ id: 0, qty: 0 });
  });

  const removeItem = (slot, index) => changeSets((sets) => {
    removePair(sets.slots[slot][itemsKey()], index, templateItems(slot));
  });

  // The template's items past the set's own: zero pairs written over them.
  const zeroItems = (slot) => changeSets((sets) => {
    zeroPast(sets.slots[slot][itemsKey()], templateItems(slot), state.info.maxItems);
  });

  // An unused slot used, every value zero, over the template's.
  const zeroSlot = (slot) => changeSets((sets) => {
    sets.found[slot] = true;
    const record = sets.slots[slot];
    for (const f of state.info.fields.filter((x) => x.source === 'sets')) {
      record[f.key] = f.shape === 'pairs' ? zeroPast([], templateItems(slot), state.info.maxItems) : Array(f.values).fill(0);
    }
  });

  // The player's own text, read; the forms follow what it gives.
  async function editText(which, bytes) {
    state.texts[which].bytes = bytes;
    const r = await recordsFromText(which);
    if (r.ok) {
      await refreshValues();
      view.forms(which);
    }
    keep();
    view.texts(which);
  }

  function templateOffers() {
    if (state.templateGame < 0) return [];
    const g = state.templateGame;
    return [{ label: `Use ${gameName(g)}`, run: () => api.setGame(g) }];
  }

  async function chooseTemplate(file) {
    state.template = { name: file.name, bytes: file.bytes, quest: false };
    state.templateName = file.name;
    state.templateSize = file.bytes.length;
    await keepTemplate();
    keep();
    await checkTemplate();
    view.template();
    if (state.templateNote) view.note(`Template: ${file.name}. ${state.templateNote}`, 'warn', templateOffers());
    else view.note(`Template: ${file.name}.`);
  }

  async function chooseText(which, file) {
    remember(`${LABELS[which]} ${file.name}`);
    const t = state.texts[which];
    t.name = file.name;
    t.bytes = file.bytes;
    state.notKept[which] = '';
    const r = await recordsFromText(which);
    if (r.ok) await refreshValues();
    keep();
    showAll(which);
    view.note(`${LABELS[which]}: ${file.name}.`);
  }

  // A quest file read back fills the forms, and becomes the template, so
  // that building it again without a change gives its bytes. It is read
  // under the chosen game when it fits it; when it fits another game, the
  // page asks which (`game` given: under that one).
  async function openQuest(file, game) {
    let r;
    if (game === undefined) {
      const results = await decodeAll(file);
      const g = gameFor(state.game, results);
      r = results[state.game];
      if (g !== state.game) {
        const here = r.ok
          ? `reading it as one gives ${r.warningCount === 1 ? 'a warning' : `${r.warningCount} warnings`}`
          : `it has ${sizeText(file.bytes.length)}, a quest of ${gameName()} at least ${sizeText(state.info.games[state.game].questSize)}`;
        view.transcript(r.ok ? r.lines.join('') : r.message, r.english);
        const offers = [{ label: `Open as ${gameName(g)}`, run: () => api.openQuest(file, g) }];
        if (r.ok) offers.push({ label: `Open as ${gameName()} anyway`, run: () => api.openQuest(file, state.game) });
        view.note(`${file.name} looks like a quest of ${gameName(g)}, not of ${gameName()} (${here}). Open it as which?`, 'warn', offers);
        return;
      }
    } else {
      r = await core.decode(game, file.bytes, file.name);
    }
    if (!r.ok) {
      view.transcript(r.message, r.english);
      view.note(`${file.name} cannot be opened as a quest file of ${gameName(game ?? state.game)}.`, true);
      return;
    }
    remember(`Quest file ${file.name}`);
    if (game !== undefined) state.game = game;
    state.template = { name: file.name, bytes: file.bytes, quest: true };
    state.templateName = file.name;
    state.templateSize = file.bytes.length;
    state.saveAs = file.name;
    await takeQuestRecords(r);
    await keepTemplate();
    showAll();
    // What reading the quest said, then where its texts cannot hold a
    // value as the quest has it (the quest built from the forms still can).
    const written = ['sets', 'details'].flatMap((w) => state.texts[w].written.lines);
    view.transcript([...r.lines, ...written].join(''), r.english);
    view.note(`Opened ${file.name} as a quest of ${gameName()}; it is the template now.${state.templateNote ? ` ${state.templateNote}` : ''}`,
      state.templateNote ? 'warn' : false);
  }

  // What zelvik prints and makes for these texts: its banner, the lines of
  // reading the set file and the details file, and its last message.
  async function build() {
    const game = state.game;
    const name = state.saveAs.trim() || DEFAULTS.saveAs;
    let out = state.info.games[game].banner;
    const fail = async (status, note) => {
      const m = await core.message(status, game, name, 0);
      out += m.message;
      view.transcript(out, m.english);
      view.note(note, true);
      return null;
    };
    if (!state.template) {
      const why = state.notKept.template || state.tooLarge.template
        ? `${state.notKept.template || state.tooLarge.template} was too large to keep: choose it again`
        : 'Choose the template first: one of your own quest files of this game';
      return fail('NO_TEMPLATE', `${why}.`);
    }
    if (!validQuestName(name)) return fail('CANNOT_CREATE', 'The quest file\'s name cannot be . or .. or hold / or \\.');
    for (const which of ['sets', 'details']) {
      const read = state.texts[which].read;
      out += read.lines.join('');
      if (!read.ok) {
        out += read.message;
        view.transcript(out, read.english);
        view.note('The quest was not built.', true);
        return null;
      }
    }
    const r = await core.build(game, state.template.bytes, state.records, name);
    out += r.message;
    view.transcript(out, r.english);
    if (!r.ok) {
      view.note('The quest was not built.', true);
      return null;
    }
    download(r.quest, name, 'application/octet-stream');
    const { total, expected } = warningCounts(state);
    const plural = (n, what) => (n === 1 ? `1 ${what}` : `${n} ${what}s`);
    if (total === 0) {
      view.note(`Built ${name}, ${sizeText(r.quest.length)}.`, 'ok');
    } else if (total === expected) {
      view.note(`Built ${name}, ${sizeText(r.quest.length)}, with ${plural(total, 'expected warning')} (see Messages).`, 'ok');
    } else {
      view.note(`Built ${name}, ${sizeText(r.quest.length)}, with ${plural(total, 'warning')}${expected ? ` (${expected} expected)` : ''}: ` +
        'see Messages.', 'warn');
    }
    return r.quest;
  }

  function saveText(which) {
    const t = state.texts[which];
    download(t.bytes, t.name, 'text/plain');
  }

  async function clear() {
    remember('Clear all work');
    forgetState(storage, state);
    await files.remove(TEMPLATE_KEY);
    await fillBlankTexts();
    await refreshValues();
    showAll();
    view.names?.();
    view.transcript('');
    view.note('Cleared all work. Undo brings it back.');
  }

  async function takeBack() {
    const step = undo.pop();
    view.undo?.(undo.next());
    if (step === null) return;
    const w = step.work;
    Object.assign(state, { game: w.game, saveAs: w.saveAs, template: w.template, templateName: w.templateName,
      templateSize: w.templateSize, tooLarge: w.tooLarge, texts: w.texts, records: w.records });
    state.names = namesOf(state.info, w.names.name, w.names.text);
    await checkTemplate();
    await refreshValues();
    keep();
    await keepTemplate();
    showAll();
    view.names?.();
    view.note(`Took back ${step.what}.`);
  }

  // The names file: its text read, the forms drawn with its names.
  async function setNames(name, text) {
    state.names = namesOf(state.info, name, text);
    if (valuesStale) await refreshValues();
    keep();
    view.forms();
    view.names?.();
  }

  async function chooseNames(file) {
    remember(`Names file ${file.name}`);
    await setNames(file.name, decodeUtf8(file.bytes));
    const { count, warnings } = state.names.read;
    view.note(`Names file: ${file.name}, ${count === 1 ? '1 name' : `${count.toLocaleString('en')} names`}` +
      `${warnings.length ? `, ${warnings.length === 1 ? '1 warning' : `${warnings.length.toLocaleString('en')} warnings`}` : ''}.`, warnings.length ? 'warn' : false);
  }

  const editNames = (text) => setNames(state.names.name, text);

  async function addName(kind, number, name) {
    await setNames(state.names.name, addNameLine(state.names.text, kind, number, name));
    view.note(`Named ${kind} ${number}: ${name}.`);
  }

  function saveNames() {
    download(encodeUtf8(state.names.text), state.names.name, 'text/csv');
  }

  // The player's name of a value as the forms write it; '' when none.
  function nameOf(key, position, text) {
    const kind = kindOf(state.names.kinds, key, position);
    if (!kind) return '';
    const field = state.info.fields.find((f) => f.key === key);
    const n = field.rule === 'hexadecimal' ? parseInt(text, 16) : Number(text);
    return state.names.read.names.get(kind).get(n) || '';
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
    if (!state.template) return written();
    const built = await core.build(state.game, state.template.bytes, state.records, state.saveAs || DEFAULTS.saveAs);
    if (!built.ok) return written();
    const r = await core.decode(state.game, built.quest, state.saveAs);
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

  async function compareWith(file) {
    const r = await core.decode(state.game, file.bytes, file.name);
    if (!r.ok) {
      state.compare = { name: file.name, values: null, rows: [], message: r.message.trim() };
      view.differences?.();
      view.note(`${file.name} cannot be read as a quest of ${gameName()}.`, true);
      return;
    }
    const v = await core.formValues({ sets: r.sets, details: r.details });
    if (!v.ok) throw new Error(v.message || v.status);
    state.compare = { name: file.name, values: v, rows: [], message: '' };
    await compareAgain();
    const n = state.compare.rows.length;
    view.note(`Compared with ${file.name}: ${n === 0 ? 'no differences' : n === 1 ? '1 difference' : `${n} differences`}.`);
  }

  // At once, as the page is left: the texts typed but not yet read are
  // kept as typed, with the values typed but not yet taken.
  function keepNow(typedTexts = {}, namesText = undefined) {
    if (namesText !== undefined) state.names = namesOf(state.info, state.names.name, namesText);
    for (const [which, bytes] of Object.entries(typedTexts)) {
      state.texts[which].bytes = bytes;
      state.texts[which].written = null;
    }
    keep();
    savePending(storage, [...inFlight.values()]);
  }

  const serialEdit = serial(editValue);
  const api = {
    init: serial(init),
    setGame: serial(setGame),
    setSaveAs: serial(setSaveAs),
    editValue: (key, slot, position, text) => {
      const place = `${key}/${slot}/${position}`;
      const edit = { key, slot, position, typed: text };
      const entry = { typed: text, value: undefined };
      inFlight.set(place, edit);
      typed.set(place, entry);
      return serialEdit(edit, entry).catch((error) => {
        if (typed.get(place) === entry) typed.delete(place);
        throw error;
      }).finally(() => {
        if (inFlight.get(place) === edit) inFlight.delete(place);
      });
    },
    setFound: serial(setFound),
    addItem: serial(addItem),
    removeItem: serial(removeItem),
    zeroItems: serial(zeroItems),
    zeroSlot: serial(zeroSlot),
    editText: serial(editText),
    chooseTemplate: serial(chooseTemplate),
    chooseText: serial(chooseText),
    openQuest: serial(openQuest),
    build: serial(build),
    saveText: serial(saveText),
    clear: serial(clear),
    undo: serial(takeBack),
    chooseNames: serial(chooseNames),
    editNames: serial(editNames),
    addName: serial(addName),
    saveNames: serial(saveNames),
    compareWith: serial(compareWith),
    keepNow,
    // What a value's field shows: the player's typed text where the forms'
    // values do not hold it yet, else `shown` (the values').
    shownValue: (key, slot, position, shown) => {
      const entry = typed.get(`${key}/${slot}/${position}`);
      return entry ? { ...(entry.value || shown), text: entry.typed } : shown;
    },
    undoNext: () => undo.next(),
    warnings: () => warningCounts(state),
  };
  return api;
}
