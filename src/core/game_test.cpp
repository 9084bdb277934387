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

// One past the highest byte that a build of `g` writes, every value of
// every slot and every details field written with bytes that are not 0.
int64_t end_of_writes(const game& g) {
  std::vector<unsigned char> quest(16384, 0);
  set_record s;
  std::memset(&s, 0xff, sizeof s);
  s.item_count = kMaxItems;
  for (int slot = 0; slot < kSlots; ++slot) write_set(g.slots, s, slot, quest.data());
  quest_record r;
  std::memset(&r, 'x', sizeof r);
  write_details(g.details, r, quest.data());
  int64_t end = static_cast<int64_t>(quest.size());
  while (end > 0 && quest[static_cast<size_t>(end - 1)] == 0) --end;
  return end;
}

TEST(Game, QuestSizeIsOnePastTheLastByteWritten) {
  for (const game& real : kGames) {
    SCOPED_TRACE(real.name);
    EXPECT_EQ(quest_size(real), end_of_writes(real));
    // The same game with each block, in turn, moved past all the others.
    for (int block = 0; block < 7; ++block) {
      game g = real;
      int64_t* const at[] = {&g.slots.weapon,   &g.slots.chest,  &g.slots.arms, &g.slots.waist,
                             &g.slots.legs, &g.slots.head, &g.slots.items};
      *at[block] = 6000;
      SCOPED_TRACE(testing::Message() << "slot block " << block);
      EXPECT_EQ(quest_size(g), end_of_writes(g));
    }
    for (int field = 0; field < 12; ++field) {
      game g = real;
      details_layout& d = g.details;
      int64_t* const at[] = {&d.stars,    &d.win,        &d.fail,       &d.description,
                             &d.second_monster,   &d.client,     &d.time,      &d.title,
                             &d.monster[0], &d.monster[1], &d.monster[2], &d.monster[3]};
      *at[field] = 12000;
      SCOPED_TRACE(testing::Message() << "details field " << field);
      EXPECT_EQ(quest_size(g), end_of_writes(g));
    }
  }
}

}  // namespace
