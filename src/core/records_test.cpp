// The records' own rules: the minutes a stored time stands for, and the
// records zeroed before a text fills them.
#include "records.h"

#include <gtest/gtest.h>

#include <cstring>

#include "test_support.h"

namespace {

TEST(Records, MinutesForAStoredTime) {
  const struct {
    uint32_t temps;
    int bits;
    bool whole;
    int32_t minutes;
  } cases[] = {
      {0, 24, true, 0},
      {90000, 24, true, 50},
      {10001, 24, false, 0},
      {(70000u * 1800u) & 0xffffff, 24, true, 70000},
      {70000u * 1800u, 32, true, 70000},
      {2000000u * 1800u, 32, true, 2000000},
      {static_cast<uint32_t>(-5 * 1800), 32, true, -5},
      {static_cast<uint32_t>(-5 * 1800) & 0xffffff, 24, true, -5},
      {0xffffff, 24, false, 0},
      // The minutes are a signed number of bits - 3 bits: 2^20 minutes in
      // 24 bits are -2^20, one fewer is itself.
      {0x800000, 24, true, -1048576},
      {(1048575u * 1800u) & 0xffffff, 24, true, 1048575},
      {static_cast<uint32_t>(-1048575 * 1800) & 0xffffff, 24, true, -1048575},
      {268435456u * 1800u, 32, true, -268435456},
      {268435455u * 1800u, 32, true, 268435455},
      {8, 24, true, 344865},
      {4, 24, false, 0},
      // Only the low `bits` bits count.
      {0x1000000 + 90000, 24, true, 50},
      {0x1000000 + 90000, 32, true, 69206066},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.temps);
    int32_t minutes = 12345;
    EXPECT_EQ(minutes_for(c.temps, c.bits, &minutes), c.whole);
    // The minutes are stored only when there are such minutes.
    EXPECT_EQ(minutes, c.whole ? c.minutes : 12345);
  }
}

// A reading starts from zero records, whatever they held: what the text
// does not give is 0.
TEST(Records, ReadingsStartFromZero) {
  zelvik_sets sets;
  std::memset(&sets, 0x5a, sizeof sets);
  test_input set_text("2\nBEGIN SET:\n");
  ASSERT_EQ(zelvik_read_sets(&set_text.input, &sets, nullptr), ZELVIK_OK);
  zelvik_sets zero;
  std::memset(&zero, 0, sizeof zero);
  zero.found[0] = 1;
  EXPECT_EQ(std::memcmp(&sets, &zero, sizeof sets), 0);
  zelvik_details details;
  std::memset(&details, 0x5a, sizeof details);
  test_input details_text("");
  ASSERT_EQ(zelvik_read_details(&details_text.input, &details, nullptr), ZELVIK_OK);
  zelvik_details none;
  std::memset(&none, 0, sizeof none);
  EXPECT_EQ(std::memcmp(&details, &none, sizeof details), 0);
}

}  // namespace
