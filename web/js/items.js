// The item pairs a set leaves to the template, as the core's build says:
// a build writes a set's first pairs and leaves the template's bytes after
// them, so that past the set's own the quest holds the template's. The
// rules are the core's (keptItems, removeItem, zeroKeptItems); this module
// asks for them, so that the forms and the quest say the same thing.

// The template's sets, read back, or null when there is no template.
const templateSets = (state) => (state.templateRecords ? state.templateRecords.sets : null);

const answer = (r) => {
  if (!r.ok) throw new Error(r.message || r.status);
  return r;
};

// For each slot, what a build keeps of the template past the set's own
// pairs: {from, end, pairs}, the places from `from` to one before `end`
// (the template's last pair that is not zero) and the pairs there.
export async function keptItems(core, state) {
  return answer(await core.keptItems(state.records.sets, templateSets(state))).slots;
}

// Whether a slot's quest keeps any of the template's pairs that is not zero.
export const keepsTemplateItems = (kept) => Boolean(kept) && kept.end > kept.from;

// A slot's pairs once pair `index` is removed: the pairs after it move up,
// and where the template holds a pair that is not zero at the place freed
// at the end, a zero pair is written there.
export async function itemsWithout(core, state, slot, index) {
  return answer(await core.removeItem(state.records.sets, slot, index, templateSets(state))).items;
}

// A slot's pairs of `sets` with zero pairs up to the template's last pair
// that is not zero (all of them when the template is unknown).
export async function itemsZeroedPast(core, state, slot, sets = state.records.sets) {
  return answer(await core.zeroKeptItems(sets, slot, templateSets(state))).items;
}
