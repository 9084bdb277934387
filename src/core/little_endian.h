// Little-endian numbers in a quest's bytes: a value stored by its low
// bytes, low byte first, and read back.
#ifndef ZELVIK_LITTLE_ENDIAN_H_
#define ZELVIK_LITTLE_ENDIAN_H_

#include <cstdint>

// Stores `value`'s low `bytes` bytes (1 to 4) at `at`.
inline void put_le(unsigned char* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The `bytes`-byte number stored at `at`.
inline uint32_t get_le(const unsigned char* at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | at[i];
  return v;
}

#endif  // ZELVIK_LITTLE_ENDIAN_H_
