// The records' own rule: the minutes a stored time stands for.
#include "records.h"

#include <gtest/gtest.h>

namespace {

// The 24-bit rows include products that wrapped, such as 70000 minutes. 2000000 is tried with 32
// bits only, since 24 bits give results below 2^20.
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.temps);
    int32_t minutes = 0;
    EXPECT_EQ(minutes_for(c.temps, c.bits, &minutes), c.whole);
    // When there are no such minutes, minutes_for leaves its output alone, so the value is not
    // compared.
    if (c.whole) {
      EXPECT_EQ(minutes, c.minutes);
    }
  }
}

}  // namespace
