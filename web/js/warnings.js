// The warnings the next build will print, and those of them the page
// itself caused: a set file must give each slot before the last used one a
// line, so a slot left unused before a used one gets a line that is not a
// block, and zelvik warns of it and skips the slot ("No Set N"), keeping
// the template's bytes there. That is what the player asked for, so the
// page calls those warnings expected and says why. Which slots those are
// the core's writer says, with the set text it wrote (`unusedSlots`).

// The page's own warnings: each value the saved texts build otherwise
// than Build (`differ`), and the template's (`template`, 0 or 1).
export function pageWarnings(state) {
  return { differ: (state.textDifferences || []).length, template: state.templateNote ? 1 : 0 };
}

// {total, expected, slots}: every warning of the two texts, with the
// page's own; those of a set text the page wrote that come from its lines
// for unused slots; the slots (from 0) those lines stand for.
export function warningCounts(state) {
  const sets = state.texts.sets;
  const details = state.texts.details;
  const count = (t) => (t.read ? t.read.warningCount : 0);
  const own = pageWarnings(state);
  const total = count(sets) + count(details) + own.differ + own.template;
  const unused = sets.written && sets.written.unusedSlots ? sets.written.unusedSlots : [];
  const slots = unused.filter((s) => sets.read && sets.read.skipped.includes(s));
  const expected = sets.written !== null && sets.read ? Math.min(count(sets), slots.length) : 0;
  return { total, expected, slots: expected ? slots : [] };
}

// Why the page's set text warns, in a sentence; '' when it does not.
export function expectedNote(counts) {
  if (counts.slots.length === 0) return '';
  const names = counts.slots.map((s) => `Set ${s + 1}`);
  const list = names.length === 1 ? names[0] : `${names.slice(0, -1).join(', ')} and ${names.at(-1)}`;
  const one = names.length === 1;
  return `Expected: ${list} ${one ? 'is' : 'are'} not used but a later set is, so the set file gives ${one ? 'it a line' : 'each a line'} ` +
    `that is not a block; zelvik warns of ${one ? 'it' : 'them'}, says "No Set", and the quest keeps the template's values there.`;
}
