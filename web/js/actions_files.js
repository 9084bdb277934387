// The work as files: the kept work restored as the page opens, a set file
// or a details file chosen or its text edited, a text saved, Clear all
// work, and the work kept at once as the page is left.

import { valueLabel } from './actions_values.js';
import { differenceValue } from './notes.js';
import { DEFAULTS, forgetState, loadState, namesOf } from './state.js';
import { loadPending, savePending } from './storage.js';
import { TEMPLATE_KEY } from './work.js';

const LABELS = { sets: 'Set file', details: 'Details file' };
const TEXT_STEPS = { sets: 'the sets typed as text', details: 'the details typed as text' };

export function fileActions(w) {
  const { state, view, files } = w;

  async function init() {
    const loaded = loadState(w.storage, state);
    const kept = await files.get(TEMPLATE_KEY);
    if (kept && kept.name === state.templateName && kept.bytes.length === state.templateSize) {
      state.template = { name: kept.name, bytes: kept.bytes, quest: Boolean(kept.quest) };
    }
    const keptTexts = { sets: state.texts.sets.bytes !== null, details: state.texts.details.bytes !== null };
    await w.fillBlankTexts();
    // What was typed as the page was left, taken now.
    const pending = loadPending(w.storage);
    for (const edit of pending) {
      try {
        await w.applyEdit(edit);
      } catch {
        // a field this page does not have
      }
    }
    if (pending.length) {
      savePending(w.storage, []);
      w.keep();
    }
    await w.checkTemplate();
    await w.refreshValues();
    await w.restoreHistory();
    w.showAll();
    // What the kept work held, for the fields the player changed before
    // it was restored: offered beside them.
    w.restored = {};
    if (loaded) {
      const r = w.restored;
      if (state.game !== DEFAULTS.game) r.game = state.game;
      if (state.saveAs !== DEFAULTS.saveAs) r.saveAs = state.saveAs;
      if (state.names.text !== '') r.names = state.names.text;
      if (keptTexts.sets || pending.length) r.sets = state.texts.sets.bytes;
      if (keptTexts.details) r.details = state.texts.details.bytes;
    }
  }

  // The player's own text, read; the forms follow what it gives.
  async function editText(which, bytes) {
    w.step(TEXT_STEPS[which], `text ${which}`);
    state.texts[which].bytes = bytes;
    const r = await w.recordsFromText(which);
    if (r.ok) {
      await w.refreshValues();
      view.forms(which);
    }
    w.keep();
    view.texts(which);
  }

  async function chooseText(which, file) {
    w.step(`${LABELS[which]} ${file.name}`);
    const t = state.texts[which];
    t.name = file.name;
    t.bytes = file.bytes;
    state.notKept[which] = '';
    const r = await w.recordsFromText(which);
    if (r.ok) await w.refreshValues();
    w.keep();
    if (which === 'sets') view.foldItems?.();
    w.showAll(which);
    view.note(`${LABELS[which]}: ${file.name}.`);
  }

  // The text saved as the player has it; where it builds otherwise than
  // Build, the page says so at once, field by field, and offers the forms
  // put to what the texts give.
  function saveText(which) {
    const t = state.texts[which];
    w.download(t.bytes, t.name, 'text/plain');
    const fields = state.info.fields;
    const differ = state.textDifferences.filter((d) => w.fieldOf(d.key)?.source === which);
    if (differ.length === 0) return;
    const list = differ.map((d) => {
      const f = w.fieldOf(d.key);
      return `${valueLabel(fields, d.key, d.slot, d.position)}: Build writes ${differenceValue(f, d.quest)}, ${t.name} gives ${differenceValue(f, d.text)}`;
    });
    view.note(`Saved ${t.name}. zelvik builds ${differ.length === 1 ? 'one value' : `${differ.length} values`} from it otherwise than Build, ` +
      `which keeps the quest's own: ${list.join('; ')}.`, 'warn', [{ label: 'Put the forms to what the texts give', run: () => w.api.takeTexts() }]);
  }

  // The forms put to what the saved texts give, as a step.
  async function takeTexts() {
    if (!state.textsGiven || state.textDifferences.length === 0) return;
    w.step('the forms put to what the texts give');
    await w.takeTexts();
    view.note('The forms hold what the saved texts give now: Build and zelvik on them make the same quest. Undo takes this back.');
  }

  async function clear() {
    w.step('Clear all work');
    forgetState(w.storage, state);
    await files.remove(TEMPLATE_KEY);
    await w.fillBlankTexts();
    await w.refreshValues();
    w.showAll();
    view.names?.();
    view.transcript('');
    view.note('Cleared all work. Undo brings it back.');
  }

  // At once, as the page is left: the texts typed but not yet read are
  // kept as typed, with the values typed but not yet taken.
  function keepNow(typedTexts = {}, namesText = undefined) {
    if (namesText !== undefined) state.names = namesOf(state.info, state.names.name, namesText);
    for (const [which, bytes] of Object.entries(typedTexts)) {
      state.texts[which].bytes = bytes;
      state.texts[which].written = null;
    }
    w.keep();
    savePending(w.storage, [...w.inFlight.values()]);
  }

  return { init, editText, chooseText, saveText, takeTexts, clear, keepNow };
}
