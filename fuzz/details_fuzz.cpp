// Fuzzes the details stage and both games' details writers: any bytes as
// the details file. The build must end and change no byte outside the
// ranges of the details; the details read must come back the same through
// the details text writer.
#include <vector>

#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string details(reinterpret_cast<const char*>(data), size);
  check_details_round_trip(details);
  for (const game& g : kGames) {
    const std::string tpl = pattern(zelvik_quest_size(g.id) + 16);
    std::vector<bool> field(tpl.size(), false);
    for (const field_layout& f : g.layout.fields) {
      if (f.source != ZELVIK_DETAILS_FILE) continue;
      for (int place = 0; place < f.places; ++place) {
        for (size_t i = 0; i < f.stored_bytes; ++i) field[static_cast<size_t>(f.at[place]) + i] = true;
      }
    }
    zelvik_status st;
    const std::string out = build(g, tpl, "0\n", details, &st);
    if (st != ZELVIK_OK) std::abort();
    for (size_t i = 0; i < out.size(); ++i) {
      if (!field[i] && out[i] != tpl[i]) std::abort();
    }
  }
  return 0;
}
