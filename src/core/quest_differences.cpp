// Two quests of one game compared value by value: every value of the
// game's layout whose bytes differ between them, named by its field, slot
// and position, as a form shows it. The editor uses it to say which values
// a quest's texts build otherwise than its records.
#include <cstring>

#include "game.h"
#include "zelvik.h"

extern "C" zelvik_status zelvik_differences(zelvik_game game, const unsigned char* a, const unsigned char* b,
                                            size_t size, void (*each)(void*, zelvik_field_id, int, int),
                                            void* context, long long* count) {
  const struct game* g = find_game(game);
  if (g == nullptr || a == nullptr || b == nullptr || size < static_cast<size_t>(quest_size(*g))) {
    return ZELVIK_BAD_CALL;
  }
  long long found = 0;
  for (const field_layout& f : g->layout.fields) {
    const bool set_field = f.source == ZELVIK_SET_FILE;
    for (int slot = 0; slot < (set_field ? kSlots : 1); ++slot) {
      for (int position = 0; position < (set_field ? positions_of(f) : 1); ++position) {
        // A details value's places are all the one value.
        const size_t bytes = is_text(f) ? f.stored_bytes : static_cast<size_t>(value_bytes(f, position));
        bool same = true;
        for (int place = 0; place < (set_field ? 1 : f.places) && same; ++place) {
          const int64_t at = value_at(g->layout, f, slot, set_field ? position : place);
          same = std::memcmp(a + at, b + at, bytes) == 0;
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
