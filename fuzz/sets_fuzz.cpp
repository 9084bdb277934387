// Fuzzes the set stage with both games' slot writers: any bytes as the set
// file. The build must end, and change no byte outside the five slots but
// the details a details file without keywords clears; the sets read must
// come back the same through the set text writer.
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string sets(reinterpret_cast<const char*>(data), size);
  check_sets_round_trip(sets);
  for (const game& g : kGames) {
    const std::string tpl = pattern(zelvik_quest_size(g.id) + 16);
    zelvik_status st, reference_st;
    const std::string reference = build(g, tpl, "0\n", "", &reference_st);
    const std::string out = build(g, tpl, sets, "", &st);
    if (reference_st != ZELVIK_OK || (st != ZELVIK_OK && st != ZELVIK_TOO_MANY_SETS)) std::abort();
    if (st != ZELVIK_OK) continue;
    for (size_t i = 0; i < out.size(); ++i) {
      const bool in_slots = static_cast<int64_t>(i) >= g.layout.slot_base && static_cast<int64_t>(i) < slots_end(g);
      if (!in_slots && out[i] != reference[i]) std::abort();
    }
  }
  return 0;
}
