/*
 * Checks that a file longer than the first block comes back whole through the callback, and that
 * directories and missing files are refused.
 */
#include "input_file.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

TEST(InputFile, GivesTheFileWholeFromItsFirstBlockOn) {
  scratch_dir dir;
  const std::string bytes = pattern_bytes(10000, 5);
  write_file(dir / "in.set", bytes);
  input_file f;
  ASSERT_TRUE(input_open(f, (dir / "in.set").c_str()));
  std::string got;
  // Reads of 3000 split the 4096-byte block into 3000 and 1096.
  char buffer[3000];
  for (long long n; (n = f.input.read(f.input.context, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  EXPECT_EQ(got, bytes);
}

TEST(InputFile, DirectoriesAndMissingFilesDoNotOpen) {
  scratch_dir dir;
  input_file a, b;
  EXPECT_FALSE(input_open(a, dir.path.c_str()));
  EXPECT_FALSE(input_open(b, (dir / "missing").c_str()));
}

}  // namespace
