// Little-endian numbers: a value goes into its low bytes, low byte first,
// and reads back from those bytes alone.
#include "little_endian.h"

#include <gtest/gtest.h>

namespace {

TEST(LittleEndian, ValuesTakeTheirBytesAndNoOthers) {
  const struct {
    uint32_t value;
    int bytes;
    unsigned char stored[4];
    uint32_t read;  // what the bytes read back as
  } cases[] = {
      {0x12345678, 1, {0x78}, 0x78},
      {0x12345678, 2, {0x78, 0x56}, 0x5678},
      {0x12345678, 3, {0x78, 0x56, 0x34}, 0x345678},
      {0x12345678, 4, {0x78, 0x56, 0x34, 0x12}, 0x12345678},
      {0xffffffff, 3, {0xff, 0xff, 0xff}, 0xffffff},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << " bytes");
    // The bytes around the value hold what it must neither write nor read.
    unsigned char bytes[8] = {0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5};
    put_le(bytes + 1, c.value, c.bytes);
    for (int i = 0; i < 8; ++i) {
      const bool in_value = i >= 1 && i <= c.bytes;
      EXPECT_EQ(bytes[i], in_value ? c.stored[i - 1] : 0xa5) << "byte " << i;
    }
    EXPECT_EQ(get_le(bytes + 1, c.bytes), c.read);
  }
}

}  // namespace
