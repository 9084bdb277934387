// What a build keeps of the template, for the editor: the item pairs a
// set leaves to the template past its own, the edits that keep the quest
// holding what the forms show (a pair removed, the template's pairs
// zeroed), and the slots a set file skips before a given one.
#include "records.h"
#include "zelvik.h"

namespace {

bool is_zero(const objet& p) { return p.id == 0 && p.qty == 0; }

// The set's own count of pairs, as a build takes it.
int count_of(const set_record& r) { return r.nb_objets < 0 ? 0 : r.nb_objets > kMaxObjets ? kMaxObjets : r.nb_objets; }

// One past the template's last pair in `slot` that is not zero; 0 when
// all are, or the template is not known.
int template_end(const zelvik_sets* template_sets, int slot) {
  if (template_sets == nullptr) return 0;
  const set_record& t = template_sets->slots[slot];
  int end = count_of(t);
  while (end > 0 && is_zero(t.objets[end - 1])) --end;
  return end;
}

bool is_slot(int slot) { return slot >= 0 && slot < kSlots; }

}  // namespace

extern "C" {

zelvik_status zelvik_kept_items(const zelvik_sets* sets, const zelvik_sets* template_sets, int slot, int* from,
                                int* end) {
  if (sets == nullptr || !is_slot(slot) || from == nullptr || end == nullptr) return ZELVIK_BAD_CALL;
  *from = count_of(sets->slots[slot]);
  const int kept_end = template_end(template_sets, slot);
  *end = kept_end > *from ? kept_end : *from;
  return ZELVIK_OK;
}

zelvik_status zelvik_remove_item(zelvik_sets* sets, const zelvik_sets* template_sets, int slot, int index) {
  if (sets == nullptr || !is_slot(slot)) return ZELVIK_BAD_CALL;
  set_record& r = sets->slots[slot];
  const int count = count_of(r);
  if (index < 0 || index >= count) return ZELVIK_BAD_CALL;
  for (int k = index; k + 1 < count; ++k) r.objets[k] = r.objets[k + 1];
  const int last = count - 1;
  r.objets[last] = objet{0, 0};
  const bool template_holds_one = template_sets != nullptr && last < count_of(template_sets->slots[slot]) &&
                                  !is_zero(template_sets->slots[slot].objets[last]);
  r.nb_objets = template_holds_one ? count : last;
  return ZELVIK_OK;
}

zelvik_status zelvik_zero_kept_items(zelvik_sets* sets, const zelvik_sets* template_sets, int slot) {
  if (sets == nullptr || !is_slot(slot)) return ZELVIK_BAD_CALL;
  set_record& r = sets->slots[slot];
  const int end = template_sets != nullptr ? template_end(template_sets, slot) : kMaxObjets;
  for (int k = count_of(r); k < end; ++k) r.objets[k] = objet{0, 0};
  if (end > count_of(r)) r.nb_objets = end;
  return ZELVIK_OK;
}

zelvik_status zelvik_skipped_slots(const zelvik_sets* sets, unsigned* slots) {
  if (sets == nullptr || slots == nullptr) return ZELVIK_BAD_CALL;
  int last = -1;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (sets->found[slot]) last = slot;
  }
  *slots = 0;
  for (int slot = 0; slot < last; ++slot) {
    if (!sets->found[slot]) *slots |= 1u << slot;
  }
  return ZELVIK_OK;
}

}  // extern "C"
