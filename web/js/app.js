// The editor page: the core started in its worker, the state, the actions
// and the view, and the page's controls wired to the actions.

import { createActions } from './actions.js';
import { encodeUtf8 } from './bytes.js';
import { startCore } from './client.js';
import { $, download, el, readFile, wireDrop } from './dom.js';
import { sizeText } from './game_check.js';
import { openFileStore } from './kept_files.js';
import { lateOffers, offerBeside, offerWords } from './late_offers.js';
import { fileSaver } from './save_file.js';
import { createView, fail, isDrawing, note, showBar, showNames, typing, whileTyping } from './page_view.js';
import { newState } from './state.js';
import { TEXT_SHOWN_MAX, createTextViews } from './text_views.js';
import { warningCounts } from './warnings.js';

// A file dropped anywhere but on a drop zone is refused, with a note:
// the browser never opens it in place of the page.
function refuseStrayDrops() {
  const dropsFiles = (e) => Boolean(e.dataTransfer && Array.from(e.dataTransfer.types || []).includes('Files'));
  const outsideZones = (e) => !(e.target instanceof Element && e.target.closest('.drop'));
  window.addEventListener('dragover', (e) => {
    if (dropsFiles(e) && outsideZones(e)) e.preventDefault();
  });
  window.addEventListener('drop', (e) => {
    if (!dropsFiles(e) || !outsideZones(e)) return;
    e.preventDefault();
    note('A file dropped here is not taken: drop it on Template, Quest file, Quest files, Set file, Details file, Names file or Compare with.', 'warn');
  });
}

// The page's own fields by the part of the work they hold.
const PART_FIELDS = { game: 'game', saveAs: 'save-as', names: 'names-text', sets: 'sets-text', details: 'details-text' };

export async function start() {
  refuseStrayDrops();
  // The fields the player changes before the kept work is restored, with
  // what they made of them.
  const early = new Map();
  const markEarly = (e) => {
    for (const [part, id] of Object.entries(PART_FIELDS)) if (e.target && e.target.id === id) early.set(part, e.target.value);
  };
  document.addEventListener('input', markEarly, true);
  document.addEventListener('change', markEarly, true);
  const core = startCore($('zelvik-core-worker').textContent);
  let info;
  try {
    info = await core.info();
  } catch (error) {
    note(`The editor's core did not start: ${error.message}.`, true);
    return;
  }
  const state = newState(info);
  $('game').replaceChildren(...info.games.map((g) => el('option', { value: String(g.id) }, g.name)));

  let actions = null;
  const texts = createTextViews(state, {
    sets: { area: $('sets-text'), note: $('sets-text-note'), list: $('sets-warnings') },
    details: { area: $('details-text'), note: $('details-text-note'), list: $('details-warnings') },
  }, (which, bytes) => actions.editText(which, bytes).catch(fail), () => warningCounts(state).slots);
  const view = createView(state, () => actions, texts);
  // What was typed into the texts before they listened is taken as typed
  // now: read once the player pauses, after the kept work.
  for (const part of ['sets', 'details', 'names']) if (early.has(part)) queueMicrotask(() => $(PART_FIELDS[part]).dispatchEvent(new Event('input')));
  const files = openFileStore(globalThis.indexedDB || null);
  // Where the browser lets the page write a file the player picks, Build
  // offers Save as… beside the download.
  const saver = fileSaver(window);
  actions = createActions({ core, state, view, storage: localStorage, download, files, saver });
  $('build-save-as').hidden = !saver.supported;

  // A file chosen or dropped: read here, then handed to its action. The
  // form it replaces takes no edit while it is read, so none is lost.
  // A set file or a details file too large to show is handed on unread,
  // for the core's worker to read a slice at a time.
  const onFile = (act, busy = [], largeFrom = Infinity) => async (file) => {
    const parts = busy.map((id) => $(id));
    for (const p of parts) {
      p.inert = true;
      p.setAttribute('aria-busy', 'true');
    }
    note(`Reading ${file.name}…`);
    try {
      const f = await readFile(file, largeFrom);
      if (f === null) return note(`${file.name} cannot be read.`, true);
      return await act(f).catch(fail);
    } finally {
      for (const p of parts) {
        p.inert = false;
        p.removeAttribute('aria-busy');
      }
    }
  };
  const allForms = ['slots', 'details', 'sets-text', 'details-text'];
  wireDrop($('template-drop'), $('template'), onFile(actions.chooseTemplate));
  // A quest file opened names the quest after it; where the player typed
  // a name while it was read, their name stays and the file's is offered.
  let namedTyped = 0;
  let namedAtRead = 0;
  $('save-as').addEventListener('input', () => { namedTyped++; });
  const openQuest = onFile(async (f) => {
    const typedName = namedTyped !== namedAtRead ? $('save-as').value : null;
    await actions.openQuest(f);
    if (typedName === null || state.saveAs === typedName || state.template?.name !== f.name) return;
    const opened = state.saveAs;
    await actions.endTyping();
    await actions.setSaveAs(typedName);
    $('save-as').value = typedName;
    showBar(state);
    offerBeside($('save-as'), `${f.name} was opened after you typed this name; the name you typed stays.`, `Use ${opened}`,
      () => actions.endTyping().then(() => actions.setSaveAs(opened)).then(() => { $('save-as').value = opened; showBar(state); }).catch(fail));
  }, allForms);
  wireDrop($('quest-drop'), $('quest'), (file) => {
    namedAtRead = namedTyped;
    return openQuest(file);
  });
  wireDrop($('sets-drop'), $('setfile'), onFile((f) => actions.chooseText('sets', f), ['slots', 'sets-text'], TEXT_SHOWN_MAX));
  wireDrop($('details-drop'), $('detailsfile'), onFile((f) => actions.chooseText('details', f), ['details', 'details-text'], TEXT_SHOWN_MAX));
  // A names file: where names were typed while it was read, the typed
  // names stay and the file is offered beside them.
  let namesTyped = 0;
  let namesTypedAtRead = 0;
  $('names-text').addEventListener('input', () => { namesTyped++; });
  const readNames = onFile(async (f) => {
    if (namesTyped === namesTypedAtRead) return actions.chooseNames(f);
    await flushNames();
    return offerBeside($('names-text'), `${f.name} was read after you typed names here; the names you typed stay.`, `Use ${f.name}`,
      () => actions.endTyping().then(() => actions.chooseNames(f)).then(() => showNames(state, true)).catch(fail));
  });
  wireDrop($('names-drop'), $('namesfile'), (file) => {
    namesTypedAtRead = namesTyped;
    return readNames(file);
  });
  wireDrop($('compare-drop'), $('comparefile'), onFile(async (f) => {
    $('comparefile-info').textContent = `${f.name}, ${sizeText(f.bytes.length)}.`;
    await actions.compareWith(f);
  }));
  // Several quest files, or a folder of them, listed; the folder's choice
  // where the browser offers one.
  const listFiles = (files) => {
    if (files.length === 0) return;
    $('questfiles-info').textContent = `Reading ${files.length === 1 ? '1 file' : `${files.length.toLocaleString('en')} files`}…`;
    actions.chooseQuestFiles(files).catch(fail).finally(() => {
      $('questfiles-info').textContent = 'Only the first bytes a quest needs are read of each file.';
    });
  };
  for (const id of ['questfiles', 'questfolder']) {
    $(id).addEventListener('change', () => {
      listFiles(Array.from($(id).files));
      $(id).value = '';
    });
  }
  $('questfolder-row').hidden = !('webkitdirectory' in HTMLInputElement.prototype);
  const drop = $('questfiles-drop');
  drop.addEventListener('dragover', (e) => {
    e.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    listFiles(Array.from(e.dataTransfer.files));
  });
  // The names text, read once the player pauses.
  let namesTimer;
  let namesWaiting = null;
  $('names-text').addEventListener('input', () => {
    clearTimeout(namesTimer);
    if (namesWaiting === null) {
      // Held as typing from the first key until the text is taken.
      whileTyping('names-text', () => new Promise((resolve) => {
        namesWaiting = resolve;
      })).catch(() => {});
    }
    namesTimer = setTimeout(() => {
      namesTimer = undefined;
      const done = namesWaiting;
      namesWaiting = null;
      actions.editNames($('names-text').value).catch(fail).finally(done);
    }, 150);
  });
  // The names typed and not yet read, read now.
  const flushNames = () => {
    clearTimeout(namesTimer);
    namesTimer = undefined;
    const done = namesWaiting || (() => {});
    namesWaiting = null;
    return actions.editNames($('names-text').value).catch(fail).finally(done);
  };
  $('save-names').addEventListener('click', () => flushNames().then(() => actions.saveNames()).catch(fail));
  $('game').addEventListener('change', () => actions.setGame(Number($('game').value)).catch(fail));
  $('save-as').addEventListener('input', () => whileTyping('save-as', () => actions.setSaveAs($('save-as').value)).then(() => showBar(state)).catch(fail));
  const build = async (saveAs = false) => {
    const button = $(saveAs ? 'build-save-as' : 'build');
    if (button.getAttribute('aria-busy') === 'true') return;
    button.setAttribute('aria-busy', 'true');
    texts.flush();
    try {
      await (saveAs ? actions.buildSaveAs() : actions.build());
    } catch (error) {
      $('transcript').textContent = '';
      note(`The build stopped: ${error.message}. The editor has started its core again; try once more.`, true);
    } finally {
      button.removeAttribute('aria-busy');
    }
  };
  $('build').addEventListener('click', () => build());
  $('build-save-as').addEventListener('click', () => build(true));
  document.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && (e.ctrlKey || e.metaKey) && !e.altKey && !e.shiftKey) {
      e.preventDefault();
      build();
    }
  });
  $('save-sets').addEventListener('click', () => {
    texts.flush();
    actions.saveText('sets').catch(fail);
  });
  $('save-details').addEventListener('click', () => {
    texts.flush();
    actions.saveText('details').catch(fail);
  });
  $('clear').addEventListener('click', () => actions.clear().catch(fail));
  $('undo').addEventListener('click', () => actions.undo().catch(fail));
  $('redo').addEventListener('click', () => actions.redo().catch(fail));
  // Ctrl+Z takes back the newest step, wherever the focus is (the typing
  // in a field is a step of the page's history too); Ctrl+Shift+Z and
  // Ctrl+Y do it again.
  document.addEventListener('keydown', (e) => {
    if (!(e.ctrlKey || e.metaKey) || e.altKey) return;
    const key = e.key.toLowerCase();
    if (key === 'z' || key === 'y') {
      e.preventDefault();
      texts.flush();
      if (namesTimer !== undefined) flushNames();
      const redo = key === 'y' ? !e.shiftKey : e.shiftKey;
      (redo ? actions.redo() : actions.undo()).catch(fail);
    }
  });
  // A field left ends its stretch of typing: what is typed next is a
  // step of its own.
  document.addEventListener('focusout', (e) => {
    const t = e.target;
    if (isDrawing()) return;
    if (!(t instanceof HTMLInputElement || t instanceof HTMLTextAreaElement) || t.type === 'file') return;
    if (t.id === 'sets-text' || t.id === 'details-text') texts.flush();
    if (t.id === 'names-text' && namesTimer !== undefined) flushNames();
    actions.endTyping().catch(fail);
  });
  // Leaving the page keeps what was typed a moment before.
  window.addEventListener('pagehide', () => actions.keepNow(texts.typed(), namesTimer !== undefined ? $('names-text').value : undefined));
  // A name typed before the page could take it (the core starting, the
  // kept work restored) is the player's: it wins over the kept one.
  const saveAs = $('save-as');
  const ready = actions.init();
  if (typing.has('save-as') || saveAs.value !== saveAs.defaultValue) {
    whileTyping('save-as', async () => {
      await ready;
      await actions.setSaveAs(saveAs.value);
      showBar(state);
    }).catch(() => {});
  }
  try {
    await ready;
    showNames(state);
    view.questList();
    document.removeEventListener('input', markEarly, true);
    document.removeEventListener('change', markEarly, true);
    offerKept(state, actions, early);
    document.body.dataset.ready = 'true';
  } catch (error) {
    note(`The editor's core did not start: ${error.message}.`, true);
  }
}

// What the kept work held where the player changed a field before it was
// restored: the player's value stays, the kept one is offered beside it.
function offerKept(state, actions, early) {
  // As the player made them: a text may show the kept one for a moment
  // before the player's is read.
  const made = (part) => early.get(part);
  const now = {
    game: Number(made('game')),
    saveAs: made('saveAs'),
    names: made('names'),
    sets: early.has('sets') ? encodeUtf8(made('sets')) : null,
    details: early.has('details') ? encodeUtf8(made('details')) : null,
  };
  const use = {
    game: (g) => actions.setGame(g).then(() => { $('game').value = String(g); }),
    saveAs: (name) => actions.setSaveAs(name).then(() => { $('save-as').value = name; showBar(state); }),
    names: (text) => actions.editNames(text).then(() => showNames(state, true)),
    sets: (bytes) => actions.editText('sets', bytes),
    details: (bytes) => actions.editText('details', bytes),
  };
  for (const { part, kept } of lateOffers(actions.restored(), now, early)) {
    const { said, label } = offerWords(part, kept, (g) => state.info.games[g].name);
    // A step of its own, not a part of the typing before it.
    offerBeside($(PART_FIELDS[part]), said, label, () => actions.endTyping().then(() => use[part](kept)).then(() => actions.endTyping()).catch(fail));
  }
}
