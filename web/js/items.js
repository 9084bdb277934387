// The item pairs of a set against the template's: the build writes the
// first pairs of the set and leaves the template's bytes after them, so
// what the quest holds past the last pair written is the template's.
// These rules keep the forms and the quest saying the same thing.

const isZero = (pair) => !pair || (pair.id === 0 && pair.qty === 0);

// One past the last pair of the template's that is not zero (0 when all
// are, or the template is unknown).
export function templateEnd(templateItems) {
  if (!templateItems) return 0;
  let end = templateItems.length;
  while (end > 0 && isZero(templateItems[end - 1])) end--;
  return end;
}

// Removes pair `index`; the pairs after it move up. Where the template
// holds a pair that is not zero at the place freed at the end, a zero pair
// is written there, so that the quest holds neither the removed pair nor a
// second copy of a moved one.
export function removePair(items, index, templateItems) {
  const last = items.length - 1;
  items.splice(index, 1);
  if (templateItems && !isZero(templateItems[last])) items.push({ id: 0, qty: 0 });
  return items;
}

// Writes zero pairs up to the template's last pair that is not zero (all
// of them when the template is unknown), so that the quest holds none of
// the template's items past the set's.
export function zeroPast(items, templateItems, most) {
  const end = Math.min(templateItems ? templateEnd(templateItems) : most, most);
  while (items.length < end) items.push({ id: 0, qty: 0 });
  return items;
}

// The template's pairs that the quest will hold past the set's own, by
// their place (from 0); none when the template is unknown.
export function pairsKept(items, templateItems) {
  if (!templateItems) return [];
  return templateItems.slice(items.length).map((pair, i) => ({ place: items.length + i, ...pair }));
}

// Whether any of the template's pairs kept past the set's own is not zero.
export function keepsTemplateItems(items, templateItems) {
  return templateEnd(templateItems) > items.length;
}

// A quest read back gives all its pairs; those after its last pair that
// is not zero are left to the template, which is that quest: the quest
// holds the same zeros, and the forms show fewer rows.
export function trimZeros(items) {
  while (items.length > 0 && isZero(items[items.length - 1])) items.pop();
  return items;
}
