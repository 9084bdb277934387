/*
 * Turns field entries into quest byte offsets, by slot for set-file fields and by place for
 * others.
 */
#include "layout.h"

#include <algorithm>

int positions_given(const field_layout& f, const set_record& r) {
  if (!f.pairs) return f.values;
  // Two positions to a pair: with 20 values, a count of 40 gives 40 and -3 gives 0.
  return 2 * std::clamp<int32_t>(r.nb_objets, 0, f.values);
}

int64_t quest_end(const quest_layout& layout) {
  int64_t end = 0;
  for (const field_layout& f : layout.fields) {
    // The last slot reaches furthest as long as the stride is not negative.
    const int64_t last_slot = f.source == ZELVIK_SET_FILE ? layout.slot_base + layout.slot_stride * (kSlots - 1) : 0;
    for (int place = 0; place < f.places; ++place) {
      end = std::max(end, last_slot + f.at[place] + static_cast<int64_t>(f.stored_bytes));
    }
  }
  return end;
}

int64_t value_at(const quest_layout& layout, const field_layout& f, int slot, int position) {
  if (f.source == ZELVIK_SET_FILE) {
    if (slot < 0 || slot >= kSlots || position < 0 || position >= positions_of(f)) return -1;
    return layout.slot_base + layout.slot_stride * slot + f.at[0] + value_offset(f, position);
  }
  // Here a position picks a place, not a value.
  if (slot != 0 || position < 0 || position >= f.places) return -1;
  return f.at[position];
}
