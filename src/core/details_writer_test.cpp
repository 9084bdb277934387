/*
 * Each test writes one record over a 4096-byte pattern and compares the whole buffer with the same
 * pattern patched at literal offsets. A byte written outside the listed ranges therefore fails the
 * test just as a wrong field does. Both tests share the record, so what differs between them comes
 * from the game's layout.
 */
#include "details_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "test_support.h"

namespace {

using ranges = std::vector<std::pair<size_t, std::string>>;

// `bytes` with each range put in place.
std::string placed(std::string bytes, const ranges& at) {
  // Replaces as many bytes as it inserts, so the size and the later offsets hold.
  for (const auto& [offset, text] : at) bytes.replace(offset, text.size(), text);
  return bytes;
}

std::string written(std::string tpl, zelvik_game g, const quest_record& r) {
  // Writes into the by-value copy, so the caller's pattern stays intact for the expected side.
  write_details(find_game(g)->layout, r, reinterpret_cast<unsigned char*>(tpl.data()));
  return tpl;
}

std::string zeros(size_t n) { return std::string(n, '\0'); }

quest_record full_record() {
  quest_record r;
  init_quest(r);
  std::memset(r.win, 'w', 32);
  std::memset(r.fail, 'f', 28);
  std::memcpy(r.title, "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTT", 30);
  std::memcpy(r.pmonstre, "pppp", 4);
  std::memcpy(r.client, "cc", 2);
  std::memcpy(r.description, "ab", 2);
  // The numbers are wider than their stored bytes, to show the cut: 0x1234 is written as 34,
  // 0x12345678 as 78 56 34 and 0x105 as 05.
  r.monstre = 0x1234;
  r.temps = 0x12345678;
  r.etoiles = 0x105;
  return r;
}

// The win text's 32 bytes are followed directly by the fail text.
TEST(DetailsWriter, Mhp3rdFieldsAndTheWinFailOverlap) {
  const std::string tpl = pattern_bytes(4096, 41);
  EXPECT_EQ(written(tpl, ZELVIK_MHP3RD, full_record()),
            placed(tpl, {{182, "\x05"},
                         {260, std::string(32, 'w')},
                         {292, std::string(28, 'f') + zeros(2)},
                         {328, "ab" + zeros(248)},
                         {580, "pppp" + zeros(14)},
                         {600, "cc" + zeros(16)},
                         {168, "\x78\x56\x34"},
                         {196, "\x34"},
                         {212, "\x34"},
                         {2028, "\x34"},
                         {2124, "\x34"},
                         {224, std::string(30, 'T')}}));
}

// The win text keeps its 34 bytes; two template bytes stay after it and
// after the fail text.
TEST(DetailsWriter, MhfuFieldsLeaveTheGapsAfterWinAndFail) {
  const std::string tpl = pattern_bytes(4096, 42);
  // 476 + 34 = 510 and the fail text starts at 512, so bytes 510 and 511 keep the pattern.
  EXPECT_EQ(written(tpl, ZELVIK_MHFU, full_record()),
            placed(tpl, {{106, "\x05"},
                         {476, std::string(32, 'w') + zeros(2)},
                         {512, std::string(28, 'f') + zeros(2)},
                         {544, "ab" + zeros(248)},
                         {794, "pppp" + zeros(14)},
                         {816, "cc" + zeros(16)},
                         {96, "\x78\x56\x34"},
                         {116, "\x34"},
                         {128, "\x34"},
                         {3100, "\x34"},
                         {2988, "\x34"},
                         {442, std::string(30, 'T')}}));
}

}  // namespace
