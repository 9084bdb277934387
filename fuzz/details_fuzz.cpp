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
    const details_layout& d = g.details;
    std::vector<bool> field(tpl.size(), false);
    auto mark = [&](int64_t at, size_t width) {
      for (size_t i = 0; i < width; ++i) field[static_cast<size_t>(at) + i] = true;
    };
    mark(d.stars, 1);
    mark(d.win, d.win_width);
    mark(d.fail, kFailSize);
    mark(d.description, kDescriptionSize);
    mark(d.second_monster, kSecondMonsterSize);
    mark(d.client, kClientSize);
    mark(d.time, kTimeBytes);
    for (int64_t m : d.monster) mark(m, 1);
    mark(d.title, kTitleWritten);
    zelvik_status st;
    const std::string out = build(g, tpl, "0\n", details, &st);
    if (st != ZELVIK_OK) std::abort();
    for (size_t i = 0; i < out.size(); ++i) {
      if (!field[i] && out[i] != tpl[i]) std::abort();
    }
  }
  return 0;
}
