/*
 * Checks write_set against a second, simpler encoder, `with_set`, which takes its positions from
 * tables of absolute offsets instead of the game's layout. Both start from the same 4096 bytes and
 * the complete results are compared, so a byte written outside the intended block fails a test
 * just as a wrong value does.
 */
#include "set_writer.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// Absolute offsets of every set block as the quest files hold them, slot by
// slot: weapon, chest, arms, waist, legs, head, items.
const int64_t kSetOffsets3[5][7] = {
    {705, 718, 730, 742, 754, 766, 788},        {913, 926, 938, 950, 962, 974, 996},
    {1121, 1134, 1146, 1158, 1170, 1182, 1204}, {1329, 1342, 1354, 1366, 1378, 1390, 1412},
    {1537, 1550, 1562, 1574, 1586, 1598, 1620}};
// The columns keep the order given above, not the order of the bytes: here legs and head lie
// before the chest. Slots are 154 bytes apart, against 208 in the first table.
const int64_t kSetOffsetsU[5][7] = {
    {1619, 1656, 1668, 1680, 1632, 1644, 1690}, {1773, 1810, 1822, 1834, 1786, 1798, 1844},
    {1927, 1964, 1976, 1988, 1940, 1952, 1998}, {2081, 2118, 2130, 2142, 2094, 2106, 2152},
    {2235, 2272, 2284, 2296, 2248, 2260, 2306}};

// `bytes` with `r` encoded at the block offsets `at`.
std::string with_set(std::string bytes, const int64_t (&at)[7], const set_record& r) {
  // The one-byte first value puts the other five at offsets 1, 3, 5, 7 and 9, so the weapon takes
  // 11 bytes.
  put_le(bytes, static_cast<size_t>(at[0]), static_cast<uint32_t>(r.arme[0]), 1);
  for (int i = 1; i < 6; ++i)
    put_le(bytes, static_cast<size_t>(at[0] + 1 + 2 * (i - 1)), static_cast<uint32_t>(r.arme[i]), 2);
  // The order must match columns 1 to 5 of the offset tables.
  const int32_t* pieces[] = {r.torse, r.gants, r.taille, r.jambes, r.casque};
  for (int p = 0; p < 5; ++p)
    for (int i = 0; i < 5; ++i)
      put_le(bytes, static_cast<size_t>(at[1 + p] + 2 * i), static_cast<uint32_t>(pieces[p][i]), 2);
  // Nothing caps the count here, so callers must pass a record with at most 20 items.
  for (int i = 0; i < r.nb_objets; ++i) {
    put_le(bytes, static_cast<size_t>(at[6] + 4 * i), static_cast<uint32_t>(r.objets[i].id), 2);
    put_le(bytes, static_cast<size_t>(at[6] + 4 * i + 2), static_cast<uint32_t>(r.objets[i].qty), 2);
  }
  return bytes;
}

// Writes records into slots of a copy of `tpl` and returns the bytes.
std::string write_slots(std::string tpl, zelvik_game g, const std::vector<std::pair<int, set_record>>& slots) {
  // The slots are written one after another into the same copy; the caller's template stays
  // unchanged.
  for (const auto& [slot, record] : slots) {
    write_set(find_game(g)->layout, record, slot, reinterpret_cast<unsigned char*>(tpl.data()));
  }
  return tpl;
}

TEST(SetWriter, EveryBlockOfEverySlotLandsAtItsOffset) {
  const std::string tpl = pattern_bytes(4096, 11);
  const struct {
    zelvik_game game;
    const int64_t (*offsets)[7];
  } games[] = {{ZELVIK_MHP3RD, kSetOffsets3}, {ZELVIK_MHFU, kSetOffsetsU}};
  for (const auto& g : games) {
    SCOPED_TRACE(g.game);
    for (int slot = 0; slot < kSlots; ++slot) {
      SCOPED_TRACE(slot);
      // Twenty items fill the item block; with MHFU they end just before
      // the next slot.
      set_record r = sample_set(slot + 1, 20);
      EXPECT_EQ(write_slots(tpl, g.game, {{slot, r}}), with_set(tpl, g.offsets[slot], r));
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
  const std::string out = write_slots(tpl, ZELVIK_MHP3RD, {{0, r}});
  // `with_set` cuts values too, so the literal bytes below check the result independently of it.
  // Offset 774 is the fifth head value, 766 + 2 * 4, and 794 the second quantity, 788 + 4 + 2.
  EXPECT_EQ(out, with_set(tpl, kSetOffsets3[0], r));
  EXPECT_EQ(out.substr(705, 3), "\x2c\xff\xff");
  EXPECT_EQ(out.substr(718, 2), std::string("\x01\x00", 2));
  EXPECT_EQ(out.substr(774, 2), "\xff\x7f");
  EXPECT_EQ(out.substr(794, 2), std::string("\x45\x23", 2));
}

TEST(SetWriter, EmptyRecordZeroesThePiecesAndLeavesTheItems) {
  const std::string tpl = pattern_bytes(4096, 13);
  set_record empty;
  init_set(empty);
  std::string out = write_slots(tpl, ZELVIK_MHFU, {{2, empty}});
  EXPECT_EQ(out, with_set(tpl, kSetOffsetsU[2], empty));
  // 1998 is the item block of the third slot, 20 pairs of 4 bytes; 1927 is its weapon.
  EXPECT_EQ(out.substr(1998, 80), tpl.substr(1998, 80));
  EXPECT_EQ(out.substr(1927, 11), std::string(11, '\0'));
}

TEST(SetWriter, SlotsOutsideTheFiveWriteNothing) {
  const std::string tpl = pattern_bytes(4096, 14);
  set_record r = sample_set(1, 20);
  // Slot 5 would start at 705 + 5 * 208 = 1745, still inside the buffer, so a write there would
  // show.
  EXPECT_EQ(write_slots(tpl, ZELVIK_MHP3RD, {{-1, r}, {5, r}, {100, r}}), tpl);
  EXPECT_EQ(write_slots(tpl, ZELVIK_MHFU, {{-1, r}, {5, r}}), tpl);
}

TEST(SetWriter, ItemCountNeverReachesPastTwenty) {
  const std::string tpl = pattern_bytes(4096, 15);
  set_record r = sample_set(1, 20);
  r.nb_objets = 1000;
  // A separate record is needed because `with_set` would follow a count of 1000 past the end of
  // the array.
  set_record twenty = r;
  twenty.nb_objets = 20;
  EXPECT_EQ(write_slots(tpl, ZELVIK_MHFU, {{0, r}}), with_set(tpl, kSetOffsetsU[0], twenty));
  r.nb_objets = -3;
  set_record none = r;
  none.nb_objets = 0;
  EXPECT_EQ(write_slots(tpl, ZELVIK_MHP3RD, {{0, r}}), with_set(tpl, kSetOffsets3[0], none));
}

}  // namespace
