// What a build keeps of the template: the pairs a set leaves to it, the
// edits that keep the quest holding what the forms show, and the slots a
// set file skips; each against the bytes a build makes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "zelvik.h"

bool operator==(const zelvik_item& a, const zelvik_item& b) { return a.id == b.id && a.qty == b.qty; }

namespace {

// Pairs numbered as given, each quantity 1 but a zero pair's.
std::vector<zelvik_item> pairs(std::initializer_list<int> ids) {
  std::vector<zelvik_item> out;
  for (int id : ids) out.push_back({id, id != 0 ? 1 : 0});
  return out;
}

std::unique_ptr<zelvik_sets> sets_with(int slot, const std::vector<zelvik_item>& items) {
  auto s = std::make_unique<zelvik_sets>();
  *s = zelvik_sets{};
  s->found[slot] = 1;
  for (size_t k = 0; k < items.size(); ++k) s->slots[slot].objets[k] = items[k];
  s->slots[slot].nb_objets = static_cast<int32_t>(items.size());
  return s;
}

// A template read back, as the editor has it: every slot, all twenty pairs.
std::unique_ptr<zelvik_sets> template_with(int slot, const std::vector<zelvik_item>& items) {
  auto t = sets_with(slot, items);
  for (int s = 0; s < ZELVIK_SLOTS; ++s) {
    t->found[s] = 1;
    t->slots[s].nb_objets = ZELVIK_MAX_ITEMS;
  }
  return t;
}

std::vector<zelvik_item> items_of(const zelvik_sets& s, int slot) {
  return {s.slots[slot].objets, s.slots[slot].objets + s.slots[slot].nb_objets};
}

TEST(KeptItems, ThePairsKeptRunFromTheSetsOwnToTheTemplatesLast) {
  const struct {
    std::vector<zelvik_item> items;
    bool known;
    std::vector<zelvik_item> tpl;
    int from, end;
  } cases[] = {
      {pairs({1}), true, pairs({7, 8, 0}), 1, 2},
      {pairs({1, 2}), true, pairs({7, 8, 0}), 2, 2},
      {pairs({}), true, pairs({0, 0, 7}), 0, 3},
      {pairs({}), true, pairs({0, 0, 0}), 0, 0},
      {pairs({}), true, {{0, 2}}, 0, 1},  // a quantity alone is not zero
      {pairs({1, 2, 3, 4}), true, pairs({5, 0, 6}), 4, 4},
      {pairs({1}), false, {}, 1, 1},
      {pairs({}), false, {}, 0, 0},
  };
  for (const auto& c : cases) {
    for (int slot : {0, 4}) {
      const auto sets = sets_with(slot, c.items);
      const auto tpl = template_with(slot, c.tpl);
      int from = -1, end = -1;
      ASSERT_EQ(zelvik_kept_items(sets.get(), c.known ? tpl.get() : nullptr, slot, &from, &end), ZELVIK_OK);
      EXPECT_EQ(from, c.from) << slot << " " << c.items.size();
      EXPECT_EQ(end, c.end) << slot << " " << c.items.size();
    }
  }
  // A count out of the records' range is taken as a build takes it.
  auto sets = sets_with(1, pairs({}));
  sets->slots[1].nb_objets = 40;
  int from = 0, end = 0;
  ASSERT_EQ(zelvik_kept_items(sets.get(), nullptr, 1, &from, &end), ZELVIK_OK);
  EXPECT_EQ(from, ZELVIK_MAX_ITEMS);
  sets->slots[1].nb_objets = -3;
  ASSERT_EQ(zelvik_kept_items(sets.get(), template_with(1, pairs({0, 9})).get(), 1, &from, &end), ZELVIK_OK);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(end, 2);
}

TEST(KeptItems, ARemovedPairIsGoneFromTheQuest) {
  const struct {
    std::vector<zelvik_item> items;
    int index;
    bool known;
    std::vector<zelvik_item> tpl;
    std::vector<zelvik_item> after;
  } cases[] = {
      {pairs({1, 2, 3}), 0, false, {}, pairs({2, 3})},
      {pairs({1, 2, 3}), 2, true, pairs({0, 0, 0, 9}), pairs({1, 2})},
      {pairs({1, 2, 3}), 0, true, pairs({1, 2, 3, 0}), pairs({2, 3, 0})},
      {pairs({1, 2, 3}), 1, true, pairs({8, 8, 8, 8}), pairs({1, 3, 0})},
      {pairs({4}), 0, true, pairs({4}), pairs({0})},
  };
  for (const auto& c : cases) {
    const auto sets = sets_with(2, c.items);
    const auto tpl = template_with(2, c.tpl);
    ASSERT_EQ(zelvik_remove_item(sets.get(), c.known ? tpl.get() : nullptr, 2, c.index), ZELVIK_OK);
    EXPECT_EQ(items_of(*sets, 2), c.after) << c.index;
    // The place freed at the end holds nothing of the moved pairs.
    EXPECT_TRUE(sets->slots[2].objets[c.items.size() - 1] == (zelvik_item{0, 0}));
  }
  auto sets = sets_with(0, pairs({1, 2}));
  EXPECT_EQ(zelvik_remove_item(sets.get(), nullptr, 0, 2), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_remove_item(sets.get(), nullptr, 0, -1), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_remove_item(sets.get(), nullptr, 5, 0), ZELVIK_BAD_CALL);
  EXPECT_EQ(items_of(*sets, 0), pairs({1, 2}));
}

TEST(KeptItems, ZeroingWritesZerosUpToTheTemplatesLastPair) {
  auto sets = sets_with(3, pairs({1}));
  ASSERT_EQ(zelvik_zero_kept_items(sets.get(), template_with(3, pairs({1, 0, 5, 0})).get(), 3), ZELVIK_OK);
  EXPECT_EQ(items_of(*sets, 3), pairs({1, 0, 0}));
  sets = sets_with(3, pairs({1, 2, 3}));
  ASSERT_EQ(zelvik_zero_kept_items(sets.get(), template_with(3, pairs({1, 0, 5, 0})).get(), 3), ZELVIK_OK);
  EXPECT_EQ(items_of(*sets, 3), pairs({1, 2, 3}));
  sets = sets_with(3, pairs({}));
  ASSERT_EQ(zelvik_zero_kept_items(sets.get(), nullptr, 3), ZELVIK_OK);
  EXPECT_EQ(items_of(*sets, 3), std::vector<zelvik_item>(ZELVIK_MAX_ITEMS, zelvik_item{0, 0}));
  // Pairs past the count that the records happen to hold are zeroed too.
  sets = sets_with(3, pairs({}));
  sets->slots[3].objets[0] = {6, 6};
  sets->slots[3].objets[1] = {7, 7};
  ASSERT_EQ(zelvik_zero_kept_items(sets.get(), template_with(3, pairs({9})).get(), 3), ZELVIK_OK);
  EXPECT_EQ(items_of(*sets, 3), pairs({0}));
  EXPECT_TRUE(sets->slots[3].objets[1] == (zelvik_item{7, 7}));  // past the template's last: as it was
  EXPECT_EQ(zelvik_zero_kept_items(sets.get(), nullptr, -1), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_zero_kept_items(nullptr, nullptr, 0), ZELVIK_BAD_CALL);
}

// The rules say what a build does: built over a template, the quest holds
// the template's pairs where the rules say it keeps them, and after a
// removal or a zeroing none of the template's pairs past the set's.
TEST(KeptItems, TheRulesAreWhatABuildKeeps) {
  for (zelvik_game g : {ZELVIK_MHP3RD, ZELVIK_MHFU}) {
    SCOPED_TRACE(g);
    const std::string tpl_bytes = pattern_bytes(zelvik_quest_size(g), 7);
    auto tpl = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
    ASSERT_EQ(zelvik_decode(g, reinterpret_cast<const unsigned char*>(tpl_bytes.data()), tpl_bytes.size(),
                            &tpl->first, &tpl->second, nullptr),
              ZELVIK_OK);
    auto sets = sets_with(1, pairs({3, 4, 5}));
    auto read_back = [&](const zelvik_sets& s) {
      std::string head(zelvik_quest_size(g), '\0');
      size_t size = 0;
      zelvik_details details{};
      EXPECT_EQ(zelvik_build_records(g, reinterpret_cast<const unsigned char*>(tpl_bytes.data()), tpl_bytes.size(), &s,
                                     &details, reinterpret_cast<unsigned char*>(head.data()), head.size(), &size),
                ZELVIK_OK);
      auto back = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
      EXPECT_EQ(zelvik_decode(g, reinterpret_cast<const unsigned char*>(head.data()), head.size(), &back->first,
                              &back->second, nullptr),
                ZELVIK_OK);
      return back;
    };
    int from = 0, end = 0;
    ASSERT_EQ(zelvik_kept_items(sets.get(), &tpl->first, 1, &from, &end), ZELVIK_OK);
    ASSERT_EQ(end, ZELVIK_MAX_ITEMS);  // the pattern's pairs are none zero
    auto back = read_back(*sets);
    for (int k = from; k < ZELVIK_MAX_ITEMS; ++k) {
      EXPECT_TRUE(back->first.slots[1].objets[k] == tpl->first.slots[1].objets[k]) << k;
    }
    ASSERT_EQ(zelvik_remove_item(sets.get(), &tpl->first, 1, 0), ZELVIK_OK);
    back = read_back(*sets);
    EXPECT_EQ(std::vector<zelvik_item>(back->first.slots[1].objets, back->first.slots[1].objets + 3), pairs({4, 5, 0}));
    ASSERT_EQ(zelvik_zero_kept_items(sets.get(), &tpl->first, 1), ZELVIK_OK);
    back = read_back(*sets);
    EXPECT_EQ(items_of(back->first, 1), (std::vector<zelvik_item>{{4, 1}, {5, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
                                                                  {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
                                                                  {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
                                                                  {0, 0}, {0, 0}}));
  }
}

// The slots skipped are those the writer's set file gives a line that is
// no block: read back, each is a skipped slot, and no other is.
TEST(KeptItems, TheSkippedSlotsAreThoseTheSetFileSkips) {
  for (unsigned found = 0; found < (1u << ZELVIK_SLOTS); ++found) {
    auto sets = std::make_unique<zelvik_sets>();
    *sets = zelvik_sets{};
    for (int slot = 0; slot < ZELVIK_SLOTS; ++slot) sets->found[slot] = (found >> slot) & 1;
    unsigned skipped = 99;
    ASSERT_EQ(zelvik_skipped_slots(sets.get(), &skipped), ZELVIK_OK);
    std::string text(ZELVIK_SET_TEXT_MAX, '\0');
    size_t size = 0;
    ASSERT_EQ(zelvik_write_sets(sets.get(), text.data(), text.size(), &size, nullptr), ZELVIK_OK);
    struct seen {
      unsigned slots = 0;
    } read;
    const zelvik_report report{[](void* context, const zelvik_diagnostic* d) {
                                 if (d->kind == ZELVIK_SKIPPED_SLOT) static_cast<seen*>(context)->slots |= 1u << d->slot;
                               },
                               &read, 0};
    const zelvik_input in{text.data(), size, nullptr, nullptr};
    auto back = std::make_unique<zelvik_sets>();
    ASSERT_EQ(zelvik_read_sets(&in, back.get(), &report), ZELVIK_OK);
    EXPECT_EQ(skipped, read.slots) << found;
  }
  unsigned slots = 0;
  EXPECT_EQ(zelvik_skipped_slots(nullptr, &slots), ZELVIK_BAD_CALL);
  zelvik_sets none{};
  EXPECT_EQ(zelvik_skipped_slots(&none, nullptr), ZELVIK_BAD_CALL);
}

}  // namespace
