// Fuzzes the read-back against the readers and writers: any bytes as a
// quest file (zero-padded to the game's size), read back to a set file and
// a details file, and built again over the same bytes. The sets must
// always come back unchanged, and the whole file when the read-back warned
// about nothing; the records decoded must build every byte back but the
// monster's second to fourth places.
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const game& g : kGames) {
    std::string quest(reinterpret_cast<const char*>(data), size);
    if (quest.size() < zelvik_quest_size(g.id)) quest.resize(zelvik_quest_size(g.id), '\0');
    std::string set_text(ZELVIK_SET_TEXT_MAX, '\0'), details_text(ZELVIK_DETAILS_TEXT_MAX, '\0');
    size_t set_size = 0, details_size = 0;
    diagnostic_count warnings;
    const zelvik_report report = warnings.report();
    if (zelvik_dump(g.id, reinterpret_cast<const unsigned char*>(quest.data()), quest.size(), nullptr, 0, set_text.data(),
                    set_text.size(), &set_size, details_text.data(), details_text.size(), &details_size,
                    &report) != ZELVIK_OK) {
      std::abort();
    }
    set_text.resize(set_size);
    details_text.resize(details_size);
    zelvik_status st;
    const std::string again = build(g, quest, set_text, details_text, &st);
    if (st != ZELVIK_OK) std::abort();
    const size_t from = static_cast<size_t>(g.layout.slot_base), to = static_cast<size_t>(slots_end(g));
    if (again.substr(from, to - from) != quest.substr(from, to - from)) std::abort();
    if (warnings.count == 0 && again != quest) std::abort();
    auto sets = std::make_unique<zelvik_sets>();
    zelvik_details details;
    if (zelvik_decode(g.id, reinterpret_cast<const unsigned char*>(quest.data()), quest.size(), sets.get(), &details,
                      nullptr) != ZELVIK_OK) {
      std::abort();
    }
    std::string rebuilt = quest, want = quest;
    unsigned char* const bytes = reinterpret_cast<unsigned char*>(rebuilt.data());
    size_t head_size = 0;
    zelvik_build_records(g.id, bytes, rebuilt.size(), sets.get(), &details, bytes, rebuilt.size(), &head_size);
    const field_layout& monster = *field_in(g.layout.fields, ZELVIK_MONSTRE);
    for (int place = 0; place < monster.places; ++place) {
      want[static_cast<size_t>(monster.at[place])] = quest[static_cast<size_t>(monster.at[0])];
    }
    if (rebuilt != want) std::abort();
  }
  return 0;
}
