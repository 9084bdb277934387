/*
 * Encodes one record by walking the layout's set fields: each value goes to the slot's base plus
 * the field and value offsets, cut to its own byte width.
 */
#include "set_writer.h"

#include "little_endian.h"

void write_set(const quest_layout& layout, const set_record& r, int slot, unsigned char* quest) {
  if (slot < 0 || slot >= kSlots) return;
  unsigned char* const base = quest + layout.slot_base + layout.slot_stride * slot;
  for (const field_layout& f : layout.fields) {
    if (f.source != ZELVIK_SET_FILE) continue;
    const int n = positions_given(f, r);
    for (int p = 0; p < n; ++p) {
      put_le(base + f.at[0] + value_offset(f, p), static_cast<uint32_t>(set_value_of(r, f, p)), value_bytes(f, p));
    }
  }
}
