/*
 * Zeroes the records and converts between stored times and minutes, where the stored bits may have
 * wrapped, so that dividing by 1800 alone would not find the minutes.
 */
#include "records.h"

#include <cstring>

void init_set(set_record& record) { std::memset(&record, 0, sizeof record); }

void init_quest(quest_record& record) { std::memset(&record, 0, sizeof record); }

bool minutes_for(uint32_t temps, int bits, int32_t* minutes) {
  const uint32_t mask = bits >= 32 ? 0xffffffffu : (1u << bits) - 1;
  temps &= mask;
  if (temps % 8 != 0) return false;
  // 1800 = 8 * 225, and 225 is odd: its inverse modulo 2^32, by Newton's
  // iteration, gives the minutes modulo 2^(bits - 3).
  uint32_t inverse = 1;
  // 225 is 7 * 32 + 1, so 1 is already right in 5 bits, and each round doubles that. For 90000,
  // 11250 times the inverse gives 50.
  for (int i = 0; i < 5; ++i) inverse *= 2 - 225 * inverse;
  const uint32_t modulus_mask = mask >> 3;
  const uint32_t n = (temps / 8 * inverse) & modulus_mask;
  const uint32_t half = (modulus_mask >> 1) + 1;
  *minutes = n >= half ? static_cast<int32_t>(static_cast<int64_t>(n) - (int64_t{modulus_mask} + 1))
                       : static_cast<int32_t>(n);
  return true;
}

int32_t time_of_stored(uint32_t stored, int bits) {
  int32_t minutes;
  if (!minutes_for(stored, bits, &minutes)) return static_cast<int32_t>(stored);
  return static_cast<int32_t>(static_cast<uint32_t>(minutes) * kTempsUnit);
}

int32_t minutes_of_time(int32_t time, int bits, bool* whole) {
  int32_t minutes;
  *whole = minutes_for(static_cast<uint32_t>(time), 32, &minutes);
  if (*whole) return minutes;
  const uint32_t stored = static_cast<uint32_t>(time) & (bits >= 32 ? 0xffffffffu : (1u << bits) - 1);
  // Adding half a unit rounds to the nearest: 10001 gives 10901 / 1800 = 6.
  return static_cast<int32_t>((stored + kTempsUnit / 2) / kTempsUnit);
}
