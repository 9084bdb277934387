// What the player does on the page, each one call path to the core: open
// a quest file, choose the template, a set file or a details file, edit a
// value or a text, build, save the texts, clear. The forms and the texts
// are kept in step: a form's edit goes into the records and the core's
// writer makes the text from them; a text's edit is read by the core and
// the forms take what it gave. The player's own text stays as they typed
// or chose it. Everything zelvik would print comes from the core.
//
// `view` shows the state: forms(which), texts(which), template(),
// transcript(text), note(text, warning).

import { DEFAULTS, forgetState, loadState, saveState } from './state.js';

const LABELS = { sets: 'Set file', details: 'Details file' };

// A quest file's name a download can take: no folder in it.
export function validQuestName(name) {
  return name !== '' && name !== '.' && name !== '..' && !/[\\/]/.test(name);
}

export function createActions({ core, state, view, storage, download }) {
  // Calls run one after the other, each on the state the last one left:
  // an edit made while the core still reads the one before waits for it.
  let queue = Promise.resolve();
  const serial = (run) => (...args) => {
    const done = queue.then(() => run(...args));
    queue = done.catch(() => {});
    return done;
  };

  const keep = () => saveState(storage, state);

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

  async function refreshValues() {
    const v = await core.formValues(state.records);
    if (!v.ok) throw new Error(v.message || v.status);
    state.values = v;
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

  async function init() {
    loadState(storage, state);
    await fillBlankTexts();
    await refreshValues();
    showAll();
  }

  function setGame(game) {
    state.game = game;
    keep();
    view.forms('details');
    view.template();
  }

  function setSaveAs(name) {
    state.saveAs = name;
    keep();
  }

  // A value typed into a form: what the core read of it comes back for
  // the field's note.
  async function editValue(key, slot, position, typed) {
    const r = await core.setValue(state.records, key, slot, position, typed);
    if (!r.ok) throw new Error(r.message || r.status);
    state.records = r.records;
    const which = state.info.fields.find((f) => f.key === key).source;
    await textFromRecords(which);
    keep();
    view.texts(which);
    return r.value;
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

  const itemsKey = () => state.info.fields.find((f) => f.shape === 'pairs').key;

  const setFound = (slot, found) => changeSets((sets) => {
    sets.found[slot] = found;
  });

  const addItem = (slot) => changeSets((sets) => {
    const items = sets.slots[slot][itemsKey()];
    if (items.length < state.info.maxItems) items.push({ id: 0, qty: 0 });
  });

  const removeItem = (slot, index) => changeSets((sets) => {
    sets.slots[slot][itemsKey()].splice(index, 1);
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

  function chooseTemplate(file) {
    state.template = file;
    state.templateName = file.name;
    state.templateSize = file.bytes.length;
    keep();
    view.template();
    view.note(`Template: ${file.name}.`);
  }

  async function chooseText(which, file) {
    const t = state.texts[which];
    t.name = file.name;
    t.bytes = file.bytes;
    const r = await recordsFromText(which);
    if (r.ok) await refreshValues();
    keep();
    showAll(which);
    view.note(`${LABELS[which]}: ${file.name}.`);
  }

  // A quest file read back with the chosen game's layout fills the forms,
  // and becomes the template, so that building it again without a change
  // gives its bytes.
  async function openQuest(file) {
    const r = await core.decode(state.game, file.bytes, file.name);
    if (!r.ok) {
      view.transcript(r.message);
      view.note(`${file.name} cannot be opened as a quest file of ${state.info.games[state.game].name}.`, true);
      return;
    }
    state.template = file;
    state.templateName = file.name;
    state.templateSize = file.bytes.length;
    state.saveAs = file.name;
    state.records = { sets: r.sets, details: r.details };
    await textFromRecords('sets');
    await textFromRecords('details');
    await refreshValues();
    keep();
    showAll();
    // What reading the quest said, then where its texts cannot hold a
    // value as the quest has it (the quest built from the forms still can).
    const written = ['sets', 'details'].flatMap((w) => state.texts[w].written.lines);
    view.transcript([...r.lines, ...written].join(''));
    view.note(`Opened ${file.name}; it is the template now.`);
  }

  // What zelvik prints and makes for these texts: its banner, the lines of
  // reading the set file and the details file, and its last message.
  async function build() {
    const game = state.game;
    const name = state.saveAs.trim() || DEFAULTS.saveAs;
    let out = state.info.games[game].banner;
    const fail = async (status, note) => {
      out += (await core.message(status, game, name, 0)).message;
      view.transcript(out);
      view.note(note, true);
      return null;
    };
    if (!state.template) return fail('NO_TEMPLATE', 'Choose the template first: one of your own quest files of this game.');
    if (!validQuestName(name)) return fail('CANNOT_CREATE', 'The quest file\'s name cannot be . or .. or hold / or \\.');
    for (const which of ['sets', 'details']) {
      const read = state.texts[which].read;
      out += read.lines.join('');
      if (!read.ok) {
        out += read.message;
        view.transcript(out);
        view.note('The quest was not built.', true);
        return null;
      }
    }
    const r = await core.build(game, state.template.bytes, state.records, name);
    out += r.message;
    view.transcript(out);
    if (!r.ok) {
      view.note('The quest was not built.', true);
      return null;
    }
    download(r.quest, name, 'application/octet-stream');
    view.note(`Built ${name}, ${sizeText(r.quest.length)}.`);
    return r.quest;
  }

  function saveText(which) {
    const t = state.texts[which];
    download(t.bytes, t.name, 'text/plain');
  }

  async function clear() {
    forgetState(storage, state);
    await fillBlankTexts();
    await refreshValues();
    showAll();
    view.transcript('');
    view.note('Cleared.');
  }

  return {
    init: serial(init),
    setGame: serial(setGame),
    setSaveAs: serial(setSaveAs),
    editValue: serial(editValue),
    setFound: serial(setFound),
    addItem: serial(addItem),
    removeItem: serial(removeItem),
    editText: serial(editText),
    chooseTemplate: serial(chooseTemplate),
    chooseText: serial(chooseText),
    openQuest: serial(openQuest),
    build: serial(build),
    saveText: serial(saveText),
    clear: serial(clear),
  };
}

export function sizeText(n) {
  return n === 1 ? '1 byte' : `${n.toLocaleString('en')} bytes`;
}
