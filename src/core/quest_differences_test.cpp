// Two quests compared value by value: each byte of a value changed alone
// names that value, once, at its field, slot and position; bytes that hold
// no value name nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

// One reported difference. The defaulted equality compares all three members, so the tests can
// check whole vectors, order included.
struct named {
  zelvik_field_id id;
  int slot, position;
  bool operator==(const named&) const = default;
};

// Runs the comparison and collects its reports in the order they arrive. Only a's size is passed
// on, so b must be at least as long as a.
std::vector<named> differences(zelvik_game g, const std::string& a, const std::string& b, long long* count = nullptr) {
  std::vector<named> found;
  long long n = -1;
  EXPECT_EQ(zelvik_differences(
                g, reinterpret_cast<const unsigned char*>(a.data()), reinterpret_cast<const unsigned char*>(b.data()),
                a.size(),
                [](void* context, zelvik_field_id id, int slot, int position) {
                  // The lambda captures nothing, as it must to convert to a plain function
                  // pointer; the vector reaches it through the context argument.
                  static_cast<std::vector<named>*>(context)->push_back({id, slot, position});
                },
                &found, &n),
            ZELVIK_OK);
  // n starts at -1, so a call that leaves the count unwritten fails here even when nothing
  // differs.
  EXPECT_EQ(n, static_cast<long long>(found.size()));
  if (count != nullptr) *count = n;
  return found;
}

// Every byte of every value, changed alone, is found as that value; the
// last byte of a value's bytes as well as its first.
TEST(QuestDifferences, EachValueByItsOwnBytes) {
  for (zelvik_game g : {ZELVIK_MHP3RD, ZELVIK_MHFU}) {
    const std::string quest = pattern_bytes(zelvik_quest_size(g), 5);
    for (int i = 0; i < ZELVIK_FIELDS; ++i) {
      const zelvik_field& f = *zelvik_field_info(static_cast<zelvik_field_id>(i));
      const bool set_field = f.source == ZELVIK_SET_FILE;
      // An item pair is two values, number and quantity, so the items have twice as many positions
      // as pairs. A details field has the single position 0.
      const int positions = f.id == ZELVIK_OBJETS ? 2 * f.values : set_field ? f.values : 1;
      // Slot 4 brings the slot stride into the offset: in MHFU it starts at 1619 + 4 * 154 = 2235.
      for (int slot : set_field ? std::vector<int>{0, 4} : std::vector<int>{0}) {
        for (int p = 0; p < positions; ++p) {
          // A text's width depends on the game: the win text stores 32 bytes in MHP3rd and 34 in
          // MHFU. A number's first value may be narrower than its others, as the weapon's is.
          const size_t bytes = f.rule == ZELVIK_LINE || f.rule == ZELVIK_TEXT
                                   ? f.stored_bytes[g]
                                   : static_cast<size_t>(p == 0 ? f.first_value_bytes : f.value_bytes);
          for (int place = 0; place < (set_field ? 1 : f.places); ++place) {
            for (size_t byte : {size_t{0}, bytes - 1}) {
              SCOPED_TRACE(testing::Message() << g << " " << f.key << " " << slot << " " << p << " " << place << " "
                                              << byte);
              std::string other = quest;
              // Flipping one bit changes the byte whatever it held. The expected position is p,
              // not place, since a change at any of the monster's four places is reported as
              // position 0.
              other[zelvik_field_offset(g, f.id, slot, set_field ? p : place) + byte] ^= 0x40;
              EXPECT_EQ(differences(g, quest, other), (std::vector<named>{{f.id, slot, p}}));
            }
          }
        }
      }
    }
  }
}

// The changes are made out of table order, so the expected order can only come from the walk over
// the layout.
TEST(QuestDifferences, OrderedByFieldSlotAndPositionOnce) {
  const zelvik_game g = ZELVIK_MHFU;
  const std::string quest(zelvik_quest_size(g) + 10, '\0');
  std::string other = quest;
  // All four places change, yet one report is expected: the comparison stops at the first place
  // that differs.
  for (int place = 0; place < 4; ++place) other[zelvik_field_offset(g, ZELVIK_MONSTRE, 0, place)] = 1;
  // Position 7 is the quantity of pair 3, as 2 * 3 + 1 = 7.
  other[zelvik_field_offset(g, ZELVIK_OBJETS, 3, 7)] = 1;
  other[zelvik_field_offset(g, ZELVIK_TORSE, 2, 4) + 1] = 1;
  other[zelvik_field_offset(g, ZELVIK_TORSE, 2, 0)] = 1;
  other[zelvik_field_offset(g, ZELVIK_DESCRIPTION, 0, 0) + 249] = 1;
  other[quest.size() - 1] = 1;  // past the quest's values
  other[zelvik_field_offset(g, ZELVIK_TORSE, 0, 4) + 2] = 1;  // the two bytes after a piece hold no value
  long long count = 0;
  EXPECT_EQ(differences(g, quest, other, &count),
            (std::vector<named>{{ZELVIK_TORSE, 2, 0},
                                {ZELVIK_TORSE, 2, 4},
                                {ZELVIK_OBJETS, 3, 7},
                                {ZELVIK_MONSTRE, 0, 0},
                                {ZELVIK_DESCRIPTION, 0, 0}}));
  EXPECT_EQ(count, 5);
  EXPECT_EQ(differences(g, quest, quest), std::vector<named>{});
  // The MHP3rd win text's last two bytes are the fail text's first.
  const std::string p3(zelvik_quest_size(ZELVIK_MHP3RD), '\0');
  std::string fail_starts = p3;
  // The win text starts at 260 and stores 32 bytes, so it ends just before 292, where the fail
  // text starts. Comparing the record's full 34 bytes would name the win text too.
  fail_starts[zelvik_field_offset(ZELVIK_MHP3RD, ZELVIK_FAIL, 0, 0)] = 'x';
  EXPECT_EQ(differences(ZELVIK_MHP3RD, p3, fail_starts), (std::vector<named>{{ZELVIK_FAIL, 0, 0}}));
}

TEST(QuestDifferences, BadCallsAreRefused) {
  const std::string quest(zelvik_quest_size(ZELVIK_MHFU), '\0');
  const auto* q = reinterpret_cast<const unsigned char*>(quest.data());
  long long count = -1;
  // One byte less than the quest size is already refused; the exact size is accepted below.
  EXPECT_EQ(zelvik_differences(ZELVIK_MHFU, q, q, quest.size() - 1, nullptr, nullptr, &count), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_differences(static_cast<zelvik_game>(2), q, q, quest.size(), nullptr, nullptr, &count),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_differences(ZELVIK_MHFU, nullptr, q, quest.size(), nullptr, nullptr, &count), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_differences(ZELVIK_MHFU, q, nullptr, quest.size(), nullptr, nullptr, &count), ZELVIK_BAD_CALL);
  // A refused call returns before it writes the count, so the caller's value stays.
  EXPECT_EQ(count, -1);
  // The callback and the count are each optional.
  EXPECT_EQ(zelvik_differences(ZELVIK_MHFU, q, q, quest.size(), nullptr, nullptr, nullptr), ZELVIK_OK);
}

}  // namespace
