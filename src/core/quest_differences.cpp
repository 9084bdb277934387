// Two quests of one game compared value by value: every value of the
// field table whose bytes differ between them, named by its field, slot
// and position, as a form shows it. The editor uses it to say which values
// a quest's texts build otherwise than its records.
#include <cstring>

#include "zelvik.h"

namespace {

// How many bytes the quest gives the value at `position` of `f`.
size_t value_bytes(const zelvik_field& f, zelvik_game game, int position) {
  if (f.rule == ZELVIK_LINE || f.rule == ZELVIK_TEXT) return f.stored_bytes[game];
  return static_cast<size_t>(position == 0 ? f.first_value_bytes : f.value_bytes);
}

bool same_at(zelvik_game game, const zelvik_field& f, const unsigned char* a, const unsigned char* b, int slot,
             int position, int place) {
  const long long at = zelvik_field_offset(game, f.id, slot, place);
  return std::memcmp(a + at, b + at, value_bytes(f, game, position)) == 0;
}

}  // namespace

extern "C" zelvik_status zelvik_differences(zelvik_game game, const unsigned char* a, const unsigned char* b,
                                            size_t size, void (*each)(void*, zelvik_field_id, int, int),
                                            void* context, long long* count) {
  const size_t needed = zelvik_quest_size(game);
  if (needed == 0 || a == nullptr || b == nullptr || size < needed) return ZELVIK_BAD_CALL;
  long long found = 0;
  for (int i = 0; i < ZELVIK_FIELDS; ++i) {
    const zelvik_field& f = *zelvik_field_info(static_cast<zelvik_field_id>(i));
    const bool set_field = f.source == ZELVIK_SET_FILE;
    const int slots = set_field ? ZELVIK_SLOTS : 1;
    const int positions = f.id == ZELVIK_ITEMS ? 2 * f.values : set_field ? f.values : 1;
    for (int slot = 0; slot < slots; ++slot) {
      for (int position = 0; position < positions; ++position) {
        // A details value's places are all the one value.
        bool same = true;
        for (int place = 0; place < (set_field ? 1 : f.places) && same; ++place) {
          same = same_at(game, f, a, b, slot, position, set_field ? position : place);
        }
        if (same) continue;
        ++found;
        if (each != nullptr) each(context, f.id, slot, position);
      }
    }
  }
  if (count != nullptr) *count = found;
  return ZELVIK_OK;
}
