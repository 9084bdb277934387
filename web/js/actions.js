// What the player does on the page, each one call path to the core, by
// concept: the quest (actions_quest.js), another quest compared
// (actions_compare.js), a folder of quest files (actions_list.js), the
// work as files
// (actions_files.js), the sets' shape (actions_sets.js), the values typed
// (actions_values.js), the names (actions_names.js) and the history
// (actions_history.js), all changing the one state through work.js. Here
// they are put together and run one after the other, each on the state
// the last one left: an edit made while the core still reads the one
// before waits for it. Everything zelvik would print comes from the core.
//
// `view` shows the state, as work.js describes it.

import { compareActions } from './actions_compare.js';
import { fileActions } from './actions_files.js';
import { historyActions } from './actions_history.js';
import { listActions } from './actions_list.js';
import { nameActions } from './actions_names.js';
import { questActions } from './actions_quest.js';
import { setActions } from './actions_sets.js';
import { templateActions } from './actions_template.js';
import { valueActions } from './actions_values.js';
import { memoryFileStore } from './kept_files.js';
import { warningCounts } from './warnings.js';
import { createWork } from './work.js';

export function createActions({ core, state, view, storage, download, files = memoryFileStore(), saver = null }) {
  const w = createWork({ core, state, view, storage, files });
  w.storage = storage;
  w.download = download;
  // Where the browser lets the page write a file the player picks.
  w.saver = saver;
  const quest = questActions(w);
  const compare = compareActions(w, quest);
  const list = listActions(w, quest, compare);
  const sets = setActions(w);
  const template = templateActions(w);
  const values = valueActions(w);
  const names = nameActions(w);
  const kept = fileActions(w);
  const history = historyActions(w);
  w.nameOf = names.nameOf;
  w.restoreHistory = history.restoreHistory;

  let queue = Promise.resolve();
  // Each change is then compared again with the quest the player compares
  // with, if any.
  const serial = (run) => (...args) => {
    const done = queue.then(async () => {
      const out = await run(...args);
      await compare.compareAgain();
      await w.historyKept;
      return out;
    });
    queue = done.catch(() => {});
    return done;
  };

  const serialEdit = serial(values.editValue);
  const api = {
    init: serial(kept.init),
    setGame: serial(quest.setGame),
    setSaveAs: serial(quest.setSaveAs),
    editValue: (key, slot, position, text) => {
      const place = `${key}/${slot}/${position}`;
      const edit = { key, slot, position, typed: text };
      const entry = { typed: text, value: undefined };
      w.inFlight.set(place, edit);
      w.typed.set(place, entry);
      return serialEdit(edit, entry).catch((error) => {
        if (w.typed.get(place) === entry) w.typed.delete(place);
        throw error;
      }).finally(() => {
        if (w.inFlight.get(place) === edit) w.inFlight.delete(place);
      });
    },
    // A field left: what is typed next is a step of its own.
    endTyping: serial(history.endTyping),
    setFound: serial(sets.setFound),
    addItem: serial(sets.addItem),
    removeItem: serial(sets.removeItem),
    zeroItems: serial(sets.zeroItems),
    zeroSlot: serial(sets.zeroSlot),
    copyTo: serial(sets.copyTo),
    moveTo: serial(sets.moveTo),
    swapWith: serial(sets.swapWith),
    copyItemsFrom: serial(sets.copyItemsFrom),
    clearSet: serial(sets.clearSet),
    resetSet: serial(sets.resetSet),
    resetField: serial(template.resetField),
    editText: serial(kept.editText),
    chooseTemplate: serial(quest.chooseTemplate),
    chooseText: serial(kept.chooseText),
    openQuest: serial(quest.openQuest),
    build: serial(quest.build),
    buildSaveAs: serial(() => quest.build(true)),
    saveText: serial(kept.saveText),
    takeTexts: serial(kept.takeTexts),
    clear: serial(kept.clear),
    undo: serial(history.undo),
    redo: serial(history.redo),
    chooseNames: serial(names.chooseNames),
    editNames: serial(names.editNames),
    addName: serial(names.addName),
    saveNames: serial(names.saveNames),
    compareWith: serial(compare.compareWith),
    useValue: serial(compare.useValue),
    useSet: serial(compare.useSet),
    useAll: serial(compare.useAll),
    swapCompared: serial(compare.swap),
    chooseQuestFiles: serial(list.chooseFiles),
    sortQuestList: list.sortBy,
    chooseListed: list.choose,
    openListed: serial(list.open),
    templateListed: serial(list.asTemplate),
    compareListed: serial(list.compareChosen),
    listedInOrder: list.sorted,
    keepNow: kept.keepNow,
    // What a value's field shows: the player's typed text where the forms'
    // values do not hold it yet, else `shown` (the values').
    shownValue: (key, slot, position, shown) => {
      const entry = w.typed.get(`${key}/${slot}/${position}`);
      return entry ? { ...(entry.value || shown), text: entry.typed } : shown;
    },
    // What the kept work held as the page opened (game, saveAs, names,
    // sets, details: the parts it held).
    restored: () => w.restored || {},
    undoNext: () => history.next(),
    history: () => history.names(),
    warnings: () => warningCounts(state),
  };
  w.api = api;
  return api;
}
