// The editor page: the core started in its worker, the state, the actions,
// the forms, the text views and the buttons wired together.

import { createActions, sizeText } from './actions.js';
import { startCore } from './client.js';
import { $, download, el, readFile, wireDrop } from './dom.js';
import { renderDetails } from './details_form.js';
import { renderSets } from './sets_form.js';
import { newState } from './state.js';
import { createTextViews } from './text_views.js';

function note(text, warning = false) {
  const n = $('note');
  n.textContent = text;
  n.classList.toggle('warn', warning);
}

const fail = (error) => note(`Something went wrong: ${error.message}. Try once more.`, true);

function showTemplate(state) {
  const info = $('template-info');
  if (state.template) {
    info.textContent = `${state.template.name}, ${sizeText(state.template.bytes.length)}`;
  } else if (state.templateName) {
    info.textContent = `${state.templateName} (${sizeText(state.templateSize)}) was chosen last time: choose it again to build.`;
  } else {
    info.textContent = `None chosen: one of your own quest files of ${state.info.games[state.game].name}, whose bytes the new quest keeps.`;
  }
  $('setfile-name').textContent = state.texts.sets.name;
  $('detailsfile-name').textContent = state.texts.details.name;
  $('game').value = String(state.game);
  $('save-as').value = state.saveAs;
}

// Draws again with the focus, and the selection in a text, where they
// were: every field keeps its id from one drawing to the next.
function keepingFocus(draw) {
  const active = document.activeElement;
  const id = active && active.id;
  const range = active && typeof active.selectionStart === 'number' ? [active.selectionStart, active.selectionEnd] : null;
  draw();
  const again = id ? document.getElementById(id) : null;
  if (again && again !== active && !again.disabled) {
    again.focus();
    if (range && typeof again.setSelectionRange === 'function') again.setSelectionRange(...range);
  }
}

export async function start() {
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
  }, (which, bytes) => actions.editText(which, bytes).catch(fail));
  const view = {
    forms: (which) => keepingFocus(() => {
      if (which !== 'details') renderSets($('slots'), state, actions, fail);
      if (which !== 'sets') renderDetails($('details'), state, actions, fail);
    }),
    texts: (which) => texts.show(which),
    template: () => showTemplate(state),
    transcript: (text) => {
      $('transcript').textContent = text;
    },
    note,
  };
  actions = createActions({ core, state, view, storage: localStorage, download });

  // A file chosen or dropped: read here, then handed to its action.
  const onFile = (act) => async (file) => {
    const f = await readFile(file);
    if (f === null) return note(`${file.name} cannot be read.`, true);
    return act(f).catch(fail);
  };
  wireDrop($('template-drop'), $('template'), onFile(actions.chooseTemplate));
  wireDrop($('quest-drop'), $('quest'), onFile(actions.openQuest));
  wireDrop($('sets-drop'), $('setfile'), onFile((f) => actions.chooseText('sets', f)));
  wireDrop($('details-drop'), $('detailsfile'), onFile((f) => actions.chooseText('details', f)));
  $('game').addEventListener('change', () => actions.setGame(Number($('game').value)).catch(fail));
  $('save-as').addEventListener('input', () => actions.setSaveAs($('save-as').value).catch(fail));
  $('build').addEventListener('click', async () => {
    const button = $('build');
    if (button.getAttribute('aria-busy') === 'true') return;
    button.setAttribute('aria-busy', 'true');
    texts.flush();
    try {
      await actions.build();
    } catch (error) {
      $('transcript').textContent = '';
      note(`The build stopped: ${error.message}. The editor has started its core again; try once more.`, true);
    } finally {
      button.removeAttribute('aria-busy');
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
  try {
    await actions.init();
    document.body.dataset.ready = 'true';
  } catch (error) {
    note(`The editor's core did not start: ${error.message}.`, true);
  }
}
