// The set file and the details file as text: the player's own text, or
// the one the core's writer made from the forms; what reading it said,
// each warning leading to its line; the player's edits read back into the
// forms once they pause.

import { byteLength, decodeUtf8, encodeUtf8 } from './bytes.js';
import { el } from './dom.js';
import { TEXT_KEPT_MAX } from './storage.js';

// Texts larger than this are used as they are but not shown for editing.
export const TEXT_SHOWN_MAX = 1 << 20;
// The warnings listed under a text; the rest are counted.
export const WARNINGS_LISTED = 500;
const PAUSE_MS = 150;

// The warnings to list, and how many of all a read found are not listed.
export function listedWarnings(read, most = WARNINGS_LISTED) {
  const listed = read ? read.warnings.slice(0, most) : [];
  return { listed, more: read ? read.warningCount - listed.length : 0 };
}

// What a read said besides its warnings: its failure (with what it means
// in English), the slots skipped (`expected`: those the page's own text
// skips for a slot left unused), and where the writer could not write a
// value as it is.
export function otherNotes(text, expected = []) {
  const notes = [];
  const read = text.read;
  if (read && !read.ok) notes.push(read.message.trim() + (read.english ? ` (in English: ${read.english})` : ''));
  for (const slot of read ? read.skipped : []) {
    notes.push(expected.includes(slot)
      ? `Set ${slot + 1} is not used and a later set is, so this text gives it a line that is not a block: zelvik warns of it and skips it (expected), and the quest keeps the template's values there.`
      : `Set ${slot + 1} has no block: the quest keeps the template's bytes there.`);
  }
  for (const w of text.written ? text.written.warnings : []) notes.push(`As written: ${w.text}`);
  return notes;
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

// `parts[which]`: {area, note, list} elements; `onEdit(which, bytes)`;
// `expected()`: the slots whose warnings the page's own set text causes.
export function createTextViews(state, parts, onEdit, expected = () => []) {
  const timers = {};

  function flush(which) {
    if (timers[which] === undefined) return;
    clearTimeout(timers[which]);
    timers[which] = undefined;
    onEdit(which, encodeUtf8(parts[which].area.value));
  }

  for (const which of Object.keys(parts)) {
    parts[which].area.addEventListener('input', () => {
      clearTimeout(timers[which]);
      timers[which] = setTimeout(() => flush(which), PAUSE_MS);
    });
  }

  function show(which) {
    const t = state.texts[which];
    const { area, note, list } = parts[which];
    if (byteLength(t.bytes) > TEXT_SHOWN_MAX) {
      area.value = '';
      area.readOnly = true;
      note.textContent = `This file has ${byteLength(t.bytes).toLocaleString('en')} bytes: too large to edit here, it is used as it is.`;
    } else {
      area.readOnly = false;
      // The player's typing still waiting to be read stays as it is.
      const text = decodeUtf8(t.bytes);
      if (timers[which] === undefined && area.value !== text) area.value = text;
      note.textContent = byteLength(t.bytes) > TEXT_KEPT_MAX ? 'Too large to be kept for your next visit.' : '';
    }
    const { listed, more } = listedWarnings(t.read);
    const slots = which === 'sets' ? expected() : [];
    const items = otherNotes(t, slots).map((text) => el('li', { class: 'warn' }, text));
    for (const w of listed) {
      const button = el('button', { type: 'button', class: 'link', onclick: () => goToLine(area, w.line) }, `Line ${w.line}: ${w.text}`);
      items.push(slots.length ? el('li', {}, button, el('span', { class: 'expected' }, ' (expected)')) : el('li', {}, button));
    }
    if (more > 0) items.push(el('li', {}, `and ${more.toLocaleString('en')} more`));
    if (items.length === 0) items.push(el('li', {}, 'None.'));
    list.replaceChildren(...items);
  }

  // The texts typed and not yet read, as their bytes, by which.
  function typed() {
    const out = {};
    for (const which of Object.keys(parts)) if (timers[which] !== undefined) out[which] = encodeUtf8(parts[which].area.value);
    return out;
  }

  return { show, typed, flush: () => Object.keys(parts).forEach(flush) };
}
