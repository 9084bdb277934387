/*
 * Compares whole files byte for byte: a patterned template is patched through the slot writer
 * under test, and the result is set against either the untouched template or the image with_set
 * builds from the same record and offset table. A stray write anywhere in the file therefore fails
 * a test as surely as a wrong value. Literal byte checks pin a few positions without relying on
 * with_set.
 */
#include <gtest/gtest.h>

#include "set.h"
#include "test_support.h"

namespace {

// Writes records through `write` into a copy of `tpl` and returns the file.
std::string write_slots(const std::string& tpl, slot_writer write,
                        const std::vector<std::pair<int, set_record>>& slots) {
  return patched_template(tpl, [&](quest_file& q) {
    for (const auto& [slot, record] : slots) write(record, q, slot);
  });
}

TEST(SetWriter, EveryBlockOfEverySlotLandsAtItsOffset) {
  const std::string tpl = pattern_bytes(4096, 11);
  const struct {
    const char* game;
    slot_writer write;
    const int64_t (*offsets)[7];
  } games[] = {{"MHP3rd", write_set, kSetOffsets3}, {"MHFU", write_set_mhfu, kSetOffsetsU}};
  for (const auto& g : games) {
    SCOPED_TRACE(g.game);
    for (int slot = 0; slot < kSlots; ++slot) {
      SCOPED_TRACE(slot);
      // Twenty items fill the item block; with MHFU they end just before
      // the next slot.
      set_record r = sample_set(slot + 1, 20);
      EXPECT_EQ(write_slots(tpl, g.write, {{slot, r}}), with_set(tpl, g.offsets[slot], r));
    }
  }
}

TEST(SetWriter, ValuesKeepTheirLowBytes) {
  const std::string tpl = pattern_bytes(4096, 12);
  set_record r = sample_set(1, 2);
  r.arme[0] = 300;      // one byte: 0x2c
  r.arme[1] = -1;       // 0xffff
  r.torse[0] = 65537;   // 0x0001
  r.casque[4] = -32769; // 0x7fff
  r.objets[1].qty = 0x12345;
  const std::string out = write_slots(tpl, write_set, {{0, r}});
  EXPECT_EQ(out, with_set(tpl, kSetOffsets3[0], r));
  // In slot 0, arme[0] takes one byte at 705 and arme[1] two bytes from 706.
  EXPECT_EQ(out.substr(705, 3), "\x2c\xff\xff");
  // The explicit length keeps the zero byte, at which a plain literal would end.
  EXPECT_EQ(out.substr(718, 2), std::string("\x01\x00", 2));
  EXPECT_EQ(out.substr(774, 2), "\xff\x7f");
  // Item 1 starts at 788 + 4 and its qty lies two bytes further, at 794; the low 16 bits, 0x2345,
  // are stored low byte first.
  EXPECT_EQ(out.substr(794, 2), std::string("\x45\x23", 2));
}

TEST(SetWriter, EmptyRecordZeroesThePiecesAndLeavesTheItems) {
  const std::string tpl = pattern_bytes(4096, 13);
  set_record empty;
  init_set(empty);
  std::string out = write_slots(tpl, write_set_mhfu, {{2, empty}});
  EXPECT_EQ(out, with_set(tpl, kSetOffsetsU[2], empty));
  // Room for twenty items of four bytes each.
  EXPECT_EQ(out.substr(1998, 80), tpl.substr(1998, 80));
  EXPECT_EQ(out.substr(1927, 11), std::string(11, '\0'));
}

TEST(SetWriter, SlotsOutsideTheFiveWriteNothing) {
  const std::string tpl = pattern_bytes(4096, 14);
  set_record r = sample_set(1, 20);
  EXPECT_EQ(write_slots(tpl, write_set, {{-1, r}, {5, r}, {100, r}}), tpl);
  EXPECT_EQ(write_slots(tpl, write_set_mhfu, {{-1, r}, {5, r}}), tpl);
}

TEST(SetWriter, ItemCountNeverReachesPastTwenty) {
  const std::string tpl = pattern_bytes(4096, 15);
  set_record r = sample_set(1, 20);
  r.nb_objets = 1000;
  // with_set does not clamp the count, so the expected image needs a copy that already holds the
  // clamped one.
  set_record twenty = r;
  twenty.nb_objets = 20;
  EXPECT_EQ(write_slots(tpl, write_set_mhfu, {{0, r}}), with_set(tpl, kSetOffsetsU[0], twenty));
  r.nb_objets = -3;
  set_record none = r;
  none.nb_objets = 0;
  EXPECT_EQ(write_slots(tpl, write_set, {{0, r}}), with_set(tpl, kSetOffsets3[0], none));
}

}  // namespace
