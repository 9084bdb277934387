// The empty item pairs of a set folded away: a quest read back keeps
// every pair, the zero pairs at its end included (they write zeros over
// the template's items), so the form shows the pairs up to the last that
// is not zero and folds the rest into one line that unfolds. Folding
// changes what is shown only: the records, the texts and the quest keep
// every pair.

const isEmpty = (pair) => pair.id === 0 && pair.qty === 0;

// One past the last pair that is not empty; 0 when all are.
export function usedEnd(items) {
  let end = items.length;
  while (end > 0 && isEmpty(items[end - 1])) end--;
  return end;
}

// Per slot, how far the form shows the pairs, whatever is empty: a pair
// shown once (added, unfolded, or emptied while shown) stays shown until
// the pairs are folded again, also when an Undo takes it away and Redo
// brings it back.
export function createFolds() {
  const shownTo = new Map();
  return {
    // The pairs of `slot` shown, from the first: the used ones, and those
    // shown before; never more than there are.
    shown(slot, items) {
      const end = Math.max(usedEnd(items), shownTo.get(slot) || 0);
      shownTo.set(slot, end);
      return Math.min(items.length, end);
    },
    // The next `n` pairs shown (one added or unfolded).
    showMore(slot, items, n = 1) {
      shownTo.set(slot, Math.min(items.length, Math.max(usedEnd(items), shownTo.get(slot) || 0)) + n);
    },
    showAll(slot) {
      shownTo.set(slot, Infinity);
    },
    // Whether every pair of `slot` is shown because the player unfolded them.
    isOpen: (slot) => shownTo.get(slot) === Infinity,
    // Only the used pairs shown again: one slot's, or every slot's (a
    // quest or a set file taken into the forms).
    fold(slot) {
      if (slot === undefined) shownTo.clear();
      else shownTo.delete(slot);
    },
  };
}
