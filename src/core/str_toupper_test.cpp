#include "str_toupper.h"

#include <gtest/gtest.h>

namespace {

TEST(StrToupper, ChangesOnlyTheLettersAToZ) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"begin set: 1", "BEGIN SET: 1"},
      {"Déjà vu", "DéJà VU"},  // UTF-8 bytes, 128 and above, are kept
      {"`az{@AZ[", "`AZ{@AZ["},  // the neighbours of the two ranges
      {std::string("a\0b", 3), std::string("A\0B", 3)},
      {"\x80\xff\x7f", "\x80\xff\x7f"},
  };
  for (const auto& c : cases) {
    const std::string upper = str_toupper(c.in);
    EXPECT_EQ(upper, c.out);
    EXPECT_EQ(upper.size(), c.in.size());
  }
}

}  // namespace
