// What the page shows of the state: the note of the last step, the
// template and the files, the build bar, the names, the differences, the
// history, each field drawn again with the focus where it was; and the
// page's own fields the player is typing into, which nothing drawn
// writes over.

import { byteLength } from './bytes.js';
import { $, el } from './dom.js';
import { renderDetails } from './details_form.js';
import { showDifferences } from './differences_view.js';
import { showQuestList } from './quest_list_view.js';
import { sizeText } from './game_check.js';
import { foldItems, renderSets } from './sets_form.js';
import { TEXT_KEPT_MAX } from './storage.js';
import { redrawPanels } from './template_view.js';
import { expectedNote, warningCounts } from './warnings.js';

const KINDS = { ok: 'ok', warn: 'warn', true: 'error' };

// The page's own fields the player is typing into, by id, with how many of
// their edits are not yet taken: nothing drawn writes over them meanwhile.
export const typing = new Map();
export function whileTyping(id, run) {
  typing.set(id, (typing.get(id) || 0) + 1);
  return run().finally(() => {
    const n = typing.get(id) - 1;
    if (n > 0) typing.set(id, n);
    else typing.delete(id);
  });
}

// The outcome of the last step, styled as it calls for, with the buttons
// it offers.
export function note(text, kind = false, offers = []) {
  const n = $('note');
  n.textContent = text;
  const k = KINDS[String(kind)] || '';
  $('note-box').className = `note-box ${k}`;
  $('note-offers').replaceChildren(...offers.map((o) => el('button', { type: 'button', onclick: o.run }, o.label)));
}

export const fail = (error) => note(`Something went wrong: ${error.message}. Try once more.`, true);

function fileInfo(state, which, label) {
  const t = state.texts[which];
  const parts = [`Named in messages as `, el('span', { id: `${which === 'sets' ? 'setfile' : 'detailsfile'}-name` }, t.name), '.'];
  if (state.notKept[which]) parts.push(` ${state.notKept[which]} was too large to keep from your last visit: choose it again.`);
  else if (t.bytes && byteLength(t.bytes) > TEXT_KEPT_MAX) parts.push(` ${sizeText(byteLength(t.bytes))}: too large to keep for your next visit.`);
  $(`${label}-info`).replaceChildren(...parts);
}

function showTemplate(state, actions) {
  const info = $('template-info');
  const t = state.template;
  const parts = [];
  if (t) {
    parts.push(el('strong', {}, t.name), `, ${sizeText(t.bytes.length)}${t.quest ? ' (the quest file opened)' : ''}.`);
    if (state.tooLarge.template) parts.push(' Too large to keep for your next visit: choose it again then.');
    if (state.templateNote) parts.push(el('span', { class: 'warn-text' }, ` ${state.templateNote}`));
  } else if (state.notKept.template || state.tooLarge.template) {
    const name = state.notKept.template || state.tooLarge.template;
    parts.push(`${name} (${sizeText(state.templateSize)}) was too large to keep from your last visit: choose it again to build.`);
  } else if (state.templateName) {
    parts.push(`${state.templateName} (${sizeText(state.templateSize)}) was chosen last time but is not kept: choose it again to build.`);
  } else {
    parts.push(`None chosen: one of your own quest files of ${state.info.games[state.game].name}, whose bytes the new quest keeps.`);
  }
  info.replaceChildren(...parts);
  const offers = state.templateGame >= 0 ? [el('button', { type: 'button', onclick: () => actions.setGame(state.templateGame).catch(fail) }, `Use ${state.info.games[state.templateGame].name}`)] : [];
  $('template-offers').replaceChildren(...offers);
  fileInfo(state, 'sets', 'setfile');
  fileInfo(state, 'details', 'detailsfile');
  $('game').value = String(state.game);
  // A name the player is typing, not yet taken, stays as typed.
  if (!typing.has('save-as')) setValueKeepingSelection($('save-as'), state.saveAs);
}

// The build bar: the file the build makes, from which template, and the
// warnings it will print.
export function showBar(state) {
  const { total, expected } = warningCounts(state);
  const name = state.saveAs.trim() || 'quest.pat';
  const warnings = total === 0 ? 'no warnings' : `${total === 1 ? '1 warning' : `${total.toLocaleString('en')} warnings`}${expected ? ` (${expected} expected)` : ''}`;
  const from = state.template ? `from ${state.template.name}` : 'no template yet';
  $('bar-summary').replaceChildren(`${name}, ${from}, ${warnings}. `, el('span', { class: 'key-hint' }, 'Ctrl+Enter builds.'));
  $('bar-summary').classList.toggle('warn-text', total > expected);
}

// A field's value set where the player may be in it: a selection of all
// of it stays all of it, else the caret stays where it was.
function setValueKeepingSelection(input, value) {
  if (input.value === value) return;
  if (document.activeElement !== input) {
    input.value = value;
    return;
  }
  const all = input.selectionStart === 0 && input.selectionEnd === input.value.length;
  const [start, end] = [input.selectionStart, input.selectionEnd];
  input.value = value;
  if (all) input.setSelectionRange(0, value.length);
  else input.setSelectionRange(Math.min(start, value.length), Math.min(end, value.length));
}

// The names file: its name, its text (unless the player is typing in it)
// and its warnings, each leading to its line.
export function showNames(state, force = false) {
  const n = state.names;
  const { count, warnings } = n.read;
  $('namesfile-info').textContent = n.text === ''
    ? 'None yet: choose your names file, or name values with "Name this value" beside a field.'
    : `${n.name}: ${count === 1 ? '1 name' : `${count.toLocaleString('en')} names`}.`;
  const area = $('names-text');
  if ((force || (document.activeElement !== area && !typing.has('names-text'))) && area.value !== n.text) area.value = n.text;
  const items = warnings.slice(0, 500).map((w) => el('li', {}, `${n.name}:${w.line}: warning: ${w.text}`));
  if (warnings.length > 500) items.push(el('li', {}, `and ${(warnings.length - 500).toLocaleString('en')} more`));
  $('names-warnings').replaceChildren(...(items.length ? items : [el('li', {}, 'None.')]));
}

// Draws again with the focus, and the selection in a text, where they
// were: every field keeps its id from one drawing to the next.
let drawing = false;
export const isDrawing = () => drawing;
function keepingFocus(draw) {
  drawing = true;
  try {
    keepFocusWhile(draw);
  } finally {
    drawing = false;
  }
}

function keepFocusWhile(draw) {
  const active = document.activeElement;
  const id = active && active.id;
  const range = active && typeof active.selectionStart === 'number' ? [active.selectionStart, active.selectionEnd] : null;
  draw();
  const again = id ? document.getElementById(id) : null;
  if (again && document.activeElement !== again && !again.disabled) {
    again.focus();
    if (range && typeof again.setSelectionRange === 'function') again.setSelectionRange(...range);
  }
}

// The view the actions draw with (work.js says what each part shows);
// `actions()` gives the page's actions once they exist.
export function createView(state, actions, texts) {
  return {
    forms: (which) => keepingFocus(() => {
      if (which !== 'details') renderSets($('slots'), state, actions(), fail);
      if (which !== 'sets') renderDetails($('details'), state, actions(), fail);
    }),
    texts: (which) => {
      texts.show(which);
      showBar(state);
    },
    template: () => {
      showTemplate(state, actions());
      // What the quest keeps of the template shows in the sets, and in
      // the template's details.
      keepingFocus(() => {
        renderSets($('slots'), state, actions(), fail);
        redrawPanels(state, actions(), fail);
      });
      showBar(state);
    },
    transcript: (text, english = '') => {
      $('transcript').textContent = text;
      $('english').textContent = english ? `In English: ${english}` : '';
      $('expected').textContent = text ? expectedNote(warningCounts(state)) : '';
    },
    note,
    // The empty item pairs folded again (a quest or a set file taken in).
    foldItems,
    // The template's panels drawn again, their marks following the values.
    templateMarks: () => keepingFocus(() => redrawPanels(state, actions(), fail)),
    // The names' text view follows the forms, a frame later.
    // `force`: a step taken back or done again writes it even where the
    // player is in it.
    names: (force = false) => requestAnimationFrame(() => setTimeout(() => showNames(state, force))),
    differences: () => keepingFocus(() => showDifferences(state, actions(), fail)),
    questList: () => keepingFocus(() => showQuestList(state, actions(), fail)),
    undo: (what, again = '') => {
      $('undo').disabled = what === '';
      $('undo-what').textContent = what ? `Takes back ${what}.` : '';
      $('undo').title = what ? `Take back ${what}` : 'Nothing to take back';
      $('redo').disabled = again === '';
      $('redo-what').textContent = again ? `Does again ${again}.` : '';
      $('redo').title = again ? `Do again ${again}` : 'Nothing to do again';
    },
    // The steps, the newest first; those taken back, which Redo does
    // again, above them, marked.
    history: ({ back, again }) => {
      const items = [...again.slice().reverse().map((what) => el('li', { class: 'undone' }, `${what} (taken back)`)),
        ...back.map((what) => el('li', {}, what))];
      $('history-list').replaceChildren(...(items.length ? items : [el('li', {}, 'No changes yet.')]));
    },
    // Undo and Redo said to a screen reader, even when the same twice.
    said: (text) => {
      const said = $('history-said');
      said.textContent = '';
      setTimeout(() => { said.textContent = text; }, 50);
    },
  };
}
