// The games' table: the size of a quest is one past the highest byte a
// build writes, whichever of the game's blocks lies last.
#include "game.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "details_writer.h"
#include "set_writer.h"

namespace {

// One past the highest byte that a build of `layout` writes, every value
// of every slot and every details field written with bytes that are not 0.
int64_t end_of_writes(const quest_layout& layout) {
  std::vector<unsigned char> quest(16384, 0);
  set_record s;
  std::memset(&s, 0xff, sizeof s);
  s.nb_objets = kMaxObjets;
  for (int slot = 0; slot < kSlots; ++slot) write_set(layout, s, slot, quest.data());
  quest_record r;
  std::memset(&r, 'x', sizeof r);
  write_details(layout, r, quest.data());
  int64_t end = static_cast<int64_t>(quest.size());
  while (end > 0 && quest[static_cast<size_t>(end - 1)] == 0) --end;
  return end;
}

TEST(Game, QuestSizeIsOnePastTheLastByteWritten) {
  for (const game& real : kGames) {
    SCOPED_TRACE(real.name);
    EXPECT_EQ(quest_size(real), end_of_writes(real.layout));
    // The same game with each place of each field, in turn, moved past all
    // the others.
    for (size_t i = 0; i < real.layout.fields.size(); ++i) {
      for (int place = 0; place < real.layout.fields[i].places; ++place) {
        std::vector<field_layout> fields(real.layout.fields.begin(), real.layout.fields.end());
        fields[i].at[place] = fields[i].source == ZELVIK_SET_FILE ? 6000 : 12000;
        const quest_layout moved{real.layout.slot_base, real.layout.slot_stride, fields};
        SCOPED_TRACE(testing::Message() << fields[i].key << " place " << place);
        EXPECT_EQ(quest_end(moved), end_of_writes(moved));
      }
    }
  }
}

}  // namespace
