// The editor page: the files, the forms of the sets and the details, the
// two texts in step with them, and the messages of a build, wired to the
// core. Whatever a file holds is shown as text, never as markup.

import { concatBytes, decodeUtf8, encodeUtf8, fitBytes, parseHex, parseInteger, storedValue } from './bytes.js';
import { MAX_ITEMS, PIECES, SLOTS, TEXT_FIELDS, emptyDetails, emptySets, formatDetails, formatSets } from './formats.js';
import { CANNOT_CREATE, KIND_SKIPPED_SLOT, NO_TEMPLATE, OK, QUEST_TOO_SHORT, SOURCE_DETAILS_FILE, SOURCE_SET_FILE, TOO_MANY_SETS } from './api.js';
import { diagnosticLines, fileWarnings } from './messages.js';
import { startCore } from './client.js';
import { TEXT_KEPT_MAX, clearWork, loadWork, saveWork } from './storage.js';

// Texts larger than this are used as they are but not shown for editing.
const TEXT_SHOWN_MAX = 1 << 20;

const $ = (id) => document.getElementById(id);

// An element with attributes and children; strings become text nodes.
function el(tag, attributes = {}, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attributes)) {
    if (v === undefined || v === null || v === false) continue;
    if (k.startsWith('on')) e.addEventListener(k.slice(2), v);
    else if (k === 'value') e.value = v;
    else if (k === 'checked') e.checked = v;
    else e.setAttribute(k, v === true ? '' : v);
  }
  for (const c of children) e.append(c);
  return e;
}

const state = {
  game: 0,
  template: null,  // {name, bytes}
  templateName: '',
  templateSize: 0,
  setName: 'sets.txt',
  detailsName: 'quest.txt',
  setBytes: encodeUtf8('0\n'),
  detailsBytes: formatDetails(emptyDetails()),
  sets: emptySets(),
  details: emptyDetails(),
};

let core = null;
let lastSetRead = 0;
let lastDetailsRead = 0;

function note(text, warning = false) {
  const n = $('note');
  n.textContent = text;
  n.classList.toggle('warn', warning);
}

function keep() {
  saveWork(localStorage, {
    game: state.game,
    templateName: state.templateName,
    templateSize: state.templateSize,
    saveAs: $('save-as').value,
    setName: state.setName,
    detailsName: state.detailsName,
    setBytes: state.setBytes,
    detailsBytes: state.detailsBytes,
  });
}

function formatSize(n) {
  return n === 1 ? '1 byte' : `${n.toLocaleString('en')} bytes`;
}

function showTemplate() {
  const info = $('template-info');
  if (state.template) {
    info.textContent = `${state.template.name}, ${formatSize(state.template.bytes.length)}`;
  } else if (state.templateName) {
    info.textContent = `${state.templateName} (${formatSize(state.templateSize)}) was chosen last time: choose it again to build.`;
  } else {
    info.textContent = 'None chosen: one of your own quest files of this game, whose bytes the new quest keeps.';
  }
  $('setfile-name').textContent = state.setName;
  $('detailsfile-name').textContent = state.detailsName;
}

// --- The texts -------------------------------------------------------

function showText(area, noteId, bytes) {
  const n = $(noteId);
  if (bytes.length > TEXT_SHOWN_MAX) {
    area.value = '';
    area.readOnly = true;
    n.textContent = `This file has ${formatSize(bytes.length)}: too large to edit here, it is used as it is.`;
  } else {
    area.readOnly = false;
    area.value = decodeUtf8(bytes);
    n.textContent = bytes.length > TEXT_KEPT_MAX ? 'Too large to be kept for your next visit.' : '';
  }
}

// Each warning leads to its line in the text.
function showWarnings(listId, area, warnings, extra = []) {
  const list = $(listId);
  list.replaceChildren();
  for (const text of extra) list.append(el('li', { class: 'warn' }, text));
  for (const w of warnings.slice(0, 500)) {
    list.append(el('li', {}, el('button', { type: 'button', class: 'link', onclick: () => goToLine(area, w.line) }, `Line ${w.line}: ${w.text}`)));
  }
  if (warnings.length > 500) list.append(el('li', {}, `and ${warnings.length - 500} more`));
  if (warnings.length === 0 && extra.length === 0) list.append(el('li', {}, 'None.'));
}

function goToLine(area, line) {
  const lines = area.value.split('\n');
  let start = 0;
  for (let i = 0; i < line - 1 && i < lines.length; i++) start += lines[i].length + 1;
  const end = start + (lines[line - 1] || '').length;
  area.focus();
  area.setSelectionRange(start, end);
  const lineHeight = area.scrollHeight / Math.max(lines.length, 1);
  area.scrollTop = Math.max(0, (line - 3) * lineHeight);
}

// Reads the set text with the core's reader; with `fillForms`, the forms
// take what it holds.
async function readSetText(fillForms) {
  const id = ++lastSetRead;
  const r = await core.readSets(state.setBytes);
  if (id !== lastSetRead) return;  // a later edit is being read
  const extra = [];
  if (r.status === TOO_MANY_SETS) extra.push(await core.message(TOO_MANY_SETS, state.game, ''));
  else if (r.status !== OK) extra.push(await core.message(r.status, state.game, state.setName));
  const skipped = r.diagnostics.filter((d) => d.kind === KIND_SKIPPED_SLOT).map((d) => `${decodeUtf8(d.text)} (that slot is left as the template has it)`);
  showWarnings('sets-warnings', $('sets-text'), fileWarnings(r.diagnostics, SOURCE_SET_FILE), [...extra, ...skipped]);
  if (fillForms && r.status === OK) {
    state.sets = r.sets;
    renderSets();
  }
}

async function readDetailsText(fillForms) {
  const id = ++lastDetailsRead;
  const r = await core.readDetails(state.detailsBytes);
  if (id !== lastDetailsRead) return;
  const extra = r.status === OK ? [] : [await core.message(r.status, state.game, state.detailsName)];
  showWarnings('details-warnings', $('details-text'), fileWarnings(r.diagnostics, SOURCE_DETAILS_FILE), extra);
  if (fillForms && r.status === OK) {
    state.details = r.details;
    renderDetails();
  }
}

function setTextFromForms() {
  state.setBytes = encodeUtf8(formatSets(state.sets));
  showText($('sets-text'), 'sets-text-note', state.setBytes);
  keep();
  readSetText(false);
}

function detailsTextFromForms() {
  state.detailsBytes = formatDetails(state.details);
  showText($('details-text'), 'details-text-note', state.detailsBytes);
  keep();
  readDetailsText(false);
}

// --- The sets ---------------------------------------------------------

// What the quest file stores for a typed value, when that differs.
function storedNote(text, bytes) {
  const v = parseInteger(text);
  if (v === null) return text.trim() === '' ? 'empty: stored as 0' : `"${text}" is not a number: stored as 0`;
  const stored = storedValue(v, bytes);
  return stored === v ? '' : `${text.trim()} is stored as ${stored}`;
}

let uid = 0;
const newId = (prefix) => `${prefix}-${++uid}`;

function valueInput(labelText, value, bytes, onValue, describedBy) {
  const id = newId('v');
  const noteId = newId('n');
  const input = el('input', { id, class: 'value', type: 'text', inputmode: 'numeric', value: String(value), 'aria-describedby': noteId });
  const noteEl = el('span', { id: noteId, class: 'stored' });
  const update = () => {
    const text = storedNote(input.value, bytes);
    noteEl.textContent = text;
    input.classList.toggle('invalid', parseInteger(input.value) === null);
  };
  input.addEventListener('input', () => {
    update();
    onValue(parseInteger(input.value) ?? 0);
  });
  update();
  return { label: el('label', { for: id }, labelText, input), note: noteEl, describedBy };
}

function renderSlot(index) {
  const set = state.sets[index];
  const body = el('div', { class: 'slot-body' });
  const usedId = newId('used');
  const used = el('input', {
    type: 'checkbox',
    id: usedId,
    checked: set.used,
    onchange: (e) => {
      set.used = e.target.checked;
      body.hidden = !set.used;
      setTextFromForms();
    },
  });
  for (const p of PIECES) {
    const notes = el('div', { class: 'stored-notes' });
    const values = el('div', { class: 'values' });
    set[p.key].forEach((v, i) => {
      const bytes = p.key === 'arme' && i === 0 ? 1 : 2;
      const field = valueInput(`${p.name} ${i + 1}`, v, bytes, (value) => {
        set[p.key][i] = value;
        setTextFromForms();
      });
      values.append(field.label);
      notes.append(field.note);
    });
    body.append(el('div', { class: 'piece' }, el('span', { class: 'name' }, p.name), values, notes));
  }
  const items = el('div', { class: 'items' });
  const renderItems = () => {
    items.replaceChildren(el('h3', {}, `Items (${set.items.length} of ${MAX_ITEMS})`));
    set.items.forEach((item, i) => {
      const id = valueInput(`Item ${i + 1}`, item.id, 2, (v) => {
        item.id = v;
        setTextFromForms();
      });
      const qty = valueInput(`Quantity ${i + 1}`, item.qty, 2, (v) => {
        item.qty = v;
        setTextFromForms();
      });
      const remove = el('button', {
        type: 'button',
        onclick: () => {
          set.items.splice(i, 1);
          renderItems();
          setTextFromForms();
          items.querySelector('button')?.focus();
        },
      }, `Remove item ${i + 1}`);
      items.append(el('div', { class: 'item' }, id.label, qty.label, remove, id.note, qty.note));
    });
    const add = el('button', {
      type: 'button',
      disabled: set.items.length >= MAX_ITEMS,
      onclick: () => {
        set.items.push({ id: 0, qty: 1 });
        renderItems();
        setTextFromForms();
        const inputs = items.querySelectorAll('input');
        inputs[inputs.length - 2]?.focus();
      },
    }, 'Add an item');
    items.append(add);
  };
  renderItems();
  body.append(items);
  body.hidden = !set.used;
  return el('fieldset', { class: 'slot' },
    el('legend', {}, `Set ${index + 1}`),
    el('div', { class: 'row' }, used, el('label', { for: usedId }, `Set ${index + 1} is used`)),
    body);
}

function renderSets() {
  $('slots').replaceChildren(...Array.from({ length: SLOTS }, (_, i) => renderSlot(i)));
}

// --- The details ------------------------------------------------------

function textField(f) {
  const id = `detail-${f.key}`;
  const countId = `${id}-count`;
  const multiline = f.key === 'description';
  const bytes = state.details[f.key];
  const input = multiline
    ? el('textarea', { id, rows: 5, 'aria-describedby': countId })
    : el('input', { id, type: 'text', 'aria-describedby': countId, spellcheck: 'false' });
  input.value = decodeUtf8(bytes);
  const count = el('p', { id: countId, class: 'info' });
  const update = (b) => {
    const fit = fitBytes(b, f.limit);
    let text = `${fit.length} of ${f.limit} bytes`;
    if (fit.cut) text += `; cut after "${fit.keptText}"${fit.splitsCharacter ? ', inside a character' : ''}`;
    if (multiline) text += '. Line ends count; CR bytes are left out.';
    count.textContent = text;
    count.classList.toggle('warn', fit.cut);
  };
  update(bytes);
  input.addEventListener('input', () => {
    // The field's stored bytes stay until the player changes it.
    const b = encodeUtf8(multiline ? input.value : input.value.replace(/[\r\n]/g, ' '));
    state.details[f.key] = b;
    update(b);
    detailsTextFromForms();
  });
  return el('div', { class: 'field' }, el('label', { for: id }, f.name), input, count);
}

function numberField(key, name, hint, parse, show) {
  const id = `detail-${key}`;
  const noteId = `${id}-note`;
  const input = el('input', { id, type: 'text', inputmode: key === 'monstre' ? 'text' : 'numeric', value: show(state.details[key]), 'aria-describedby': noteId });
  const noteEl = el('p', { id: noteId, class: 'info' });
  const update = () => {
    const v = parse(input.value);
    input.classList.toggle('invalid', v === null);
    noteEl.textContent = v === null ? `Not a number: 0 is stored. ${hint(0)}` : hint(v);
  };
  update();
  input.addEventListener('input', () => {
    state.details[key] = parse(input.value) ?? 0;
    update();
    detailsTextFromForms();
  });
  return el('div', { class: 'field' }, el('label', { for: id }, name), input, noteEl);
}

function renderDetails() {
  const fields = [textField(TEXT_FIELDS[0])];
  const numbers = el('div', { class: 'numbers' });
  fields.push(numbers);
  numbers.append(numberField('temps', 'Time (minutes)', (v) => {
    const stored = storedValue(Math.imul(v, 1800), 3);
    return `Stored as ${v} × 1800 = ${stored} in three bytes${storedValue(Math.imul(v, 1800), 4) !== stored ? ' (cut to its low 24 bits)' : ''}.`;
  }, parseInteger, String));
  numbers.append(numberField('monstre', 'Monster (hexadecimal)', (v) => `Stored as the byte ${storedValue(v, 1).toString(16)} (${storedValue(v, 1)}) at four places.`, parseHex, (v) => (v >>> 0).toString(16)));
  numbers.append(numberField('etoiles', 'Stars', (v) => `Stored as ${storedValue(v, 1)} in one byte.`, parseInteger, String));
  for (const f of TEXT_FIELDS.slice(1)) fields.push(textField(f));
  $('details').replaceChildren(...fields);
}

// --- Files ------------------------------------------------------------

// A chosen file's bytes, or null with a note when it cannot be read.
async function readFile(file) {
  try {
    return new Uint8Array(await file.arrayBuffer());
  } catch {
    note(`${file.name} cannot be read.`, true);
    return null;
  }
}

async function chooseTemplate(file) {
  const bytes = await readFile(file);
  if (bytes === null) return;
  state.template = { name: file.name, bytes };
  state.templateName = file.name;
  state.templateSize = bytes.length;
  showTemplate();
  keep();
  note(`Template: ${file.name}.`);
}

// A set file or a details file: its text, read by the core, fills the
// forms it holds.
const TEXTS = {
  sets: { name: 'setName', bytes: 'setBytes', area: 'sets-text', said: 'Set file', read: () => readSetText(true) },
  details: { name: 'detailsName', bytes: 'detailsBytes', area: 'details-text', said: 'Details file', read: () => readDetailsText(true) },
};

async function chooseText(which, file) {
  const t = TEXTS[which];
  const bytes = await readFile(file);
  if (bytes === null) return;
  state[t.name] = file.name;
  state[t.bytes] = bytes;
  showTemplate();
  showText($(t.area), `${t.area}-note`, bytes);
  keep();
  await t.read();
  note(`${t.said}: ${file.name}.`);
}

// A quest file fills the forms through the read-back, and becomes the
// template, so that building it again without a change gives its bytes.
async function openQuest(file) {
  const bytes = await readFile(file);
  if (bytes === null) return;
  const r = await core.dump(state.game, bytes);
  const names = ['', '', file.name];
  if (r.status !== OK) {
    $('transcript').textContent = await core.message(r.status, state.game, file.name, bytes.length);
    note(r.status === QUEST_TOO_SHORT ? `${file.name} is too short to be a quest file of this game.` : `${file.name} cannot be opened.`, true);
    return;
  }
  state.template = { name: file.name, bytes };
  state.templateName = file.name;
  state.templateSize = bytes.length;
  $('save-as').value = file.name;
  state.setName = 'sets.txt';
  state.detailsName = 'quest.txt';
  state.setBytes = r.setText;
  state.detailsBytes = r.detailsText;
  showTemplate();
  showText($('sets-text'), 'sets-text-note', state.setBytes);
  showText($('details-text'), 'details-text-note', state.detailsBytes);
  keep();
  await Promise.all([readSetText(true), readDetailsText(true)]);
  $('transcript').textContent = diagnosticLines(r.diagnostics, names, r.dropped).map((l) => l + '\n').join('');
  note(`Opened ${file.name}; it is the template now.`);
}

function download(bytes, name, type = 'application/octet-stream') {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const a = el('a', { href: url, download: name });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

let building = false;

async function build() {
  if (building) return;
  building = true;
  const button = $('build');
  button.setAttribute('aria-busy', 'true');
  try {
    const game = state.game;
    const outName = $('save-as').value.trim() || 'quest.pat';
    let out = (await core.banner(game)) + '\n';
    if (!state.template) {
      out += await core.message(NO_TEMPLATE, game, outName);
      $('transcript').textContent = out;
      note('Choose the template first: one of your own quest files of this game.', true);
      return;
    }
    if (/[\\/]/.test(outName) || outName === '.' || outName === '..') {
      out += await core.message(CANNOT_CREATE, game, outName);
      $('transcript').textContent = out;
      note('The quest file\'s name cannot hold / or \\.', true);
      return;
    }
    const size = await core.questSize(game);
    const tpl = state.template.bytes;
    const r = await core.build(game, tpl.subarray(0, size), state.setBytes, state.detailsBytes);
    const lines = diagnosticLines(r.diagnostics, [state.setName, state.detailsName, ''], r.dropped);
    out += lines.map((l) => l + '\n').join('');
    if (r.status !== OK) {
      out += await core.message(r.status, game, outName);
      $('transcript').textContent = out;
      note('The quest was not built.', true);
      return;
    }
    out += 'Done\n';
    $('transcript').textContent = out;
    const bytes = tpl.length > size ? concatBytes(r.quest, tpl.subarray(size)) : r.quest;
    download(bytes, outName);
    note(`Built ${outName}, ${formatSize(bytes.length)}.`);
  } catch (error) {
    $('transcript').textContent = '';
    note(`The build stopped: ${error.message}. The editor has started its core again; try once more.`, true);
  } finally {
    building = false;
    button.removeAttribute('aria-busy');
  }
}

// --- Start ------------------------------------------------------------

function wireDrop(zoneId, input, onFile) {
  const zone = $(zoneId);
  zone.addEventListener('dragover', (e) => {
    e.preventDefault();
    zone.classList.add('over');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('over'));
  zone.addEventListener('drop', (e) => {
    e.preventDefault();
    zone.classList.remove('over');
    const file = e.dataTransfer.files[0];
    if (file) onFile(file);
  });
  input.addEventListener('change', () => {
    const file = input.files[0];
    if (file) onFile(file).finally(() => { input.value = ''; });
  });
}

let typingTimer = 0;

function onTextEdit(which) {
  clearTimeout(typingTimer);
  typingTimer = setTimeout(() => {
    if (which === 'sets') {
      state.setBytes = encodeUtf8($('sets-text').value);
      readSetText(true);
    } else {
      state.detailsBytes = encodeUtf8($('details-text').value);
      readDetailsText(true);
    }
    keep();
  }, 150);
}

function guard(run) {
  return (...args) => Promise.resolve(run(...args)).catch((error) => note(`Something went wrong: ${error.message}. Try once more.`, true));
}

export async function start() {
  core = startCore($('zelvik-core-worker').textContent);
  const kept = loadWork(localStorage);
  if (kept) {
    state.game = kept.game === 1 ? 1 : 0;
    state.templateName = String(kept.templateName || '');
    state.templateSize = Number(kept.templateSize) || 0;
    state.setName = String(kept.setName || 'sets.txt');
    state.detailsName = String(kept.detailsName || 'quest.txt');
    if (kept.setBytes) state.setBytes = kept.setBytes;
    if (kept.detailsBytes) state.detailsBytes = kept.detailsBytes;
    if (typeof kept.saveAs === 'string' && kept.saveAs) $('save-as').value = kept.saveAs;
  }
  $('game').value = String(state.game);
  $('game').addEventListener('change', () => {
    state.game = Number($('game').value);
    keep();
  });
  wireDrop('template-drop', $('template'), guard(chooseTemplate));
  wireDrop('quest-drop', $('quest'), guard(openQuest));
  wireDrop('sets-drop', $('setfile'), guard((f) => chooseText('sets', f)));
  wireDrop('details-drop', $('detailsfile'), guard((f) => chooseText('details', f)));
  $('build').addEventListener('click', guard(build));
  $('save-sets').addEventListener('click', () => download(state.setBytes, state.setName, 'text/plain'));
  $('save-details').addEventListener('click', () => download(state.detailsBytes, state.detailsName, 'text/plain'));
  $('save-as').addEventListener('input', keep);
  $('clear').addEventListener('click', guard(async () => {
    clearWork(localStorage);
    Object.assign(state, {
      template: null, templateName: '', templateSize: 0, setName: 'sets.txt', detailsName: 'quest.txt',
      setBytes: encodeUtf8('0\n'), detailsBytes: formatDetails(emptyDetails()), sets: emptySets(), details: emptyDetails(),
    });
    $('save-as').value = 'quest.pat';
    showAll();
    await Promise.all([readSetText(true), readDetailsText(true)]);
    $('transcript').textContent = '';
    note('Cleared.');
  }));
  $('sets-text').addEventListener('input', () => onTextEdit('sets'));
  $('details-text').addEventListener('input', () => onTextEdit('details'));
  showAll();
  try {
    await Promise.all([readSetText(true), readDetailsText(true)]);
    document.body.dataset.ready = 'true';
  } catch (error) {
    note(`The editor's core did not start: ${error.message}.`, true);
  }
}

function showAll() {
  showTemplate();
  renderSets();
  renderDetails();
  showText($('sets-text'), 'sets-text-note', state.setBytes);
  showText($('details-text'), 'details-text-note', state.detailsBytes);
}
