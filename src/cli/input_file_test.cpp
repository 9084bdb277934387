#include "input_file.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// Whole, whatever its size against the first block and whatever the
// reads ask for.
TEST(InputFile, GivesTheFileWholeFromItsFirstBlockOn) {
  scratch_dir dir;
  for (size_t size : {0, 1, 4095, 4096, 4097, 10000}) {
    for (size_t asked : {1, 3000, 4096, 8192}) {
      SCOPED_TRACE(testing::Message() << size << " bytes, " << asked << " a read");
      const std::string bytes = pattern_bytes(size, 5);
      write_file(dir / "in.set", bytes);
      input_file f;
      ASSERT_TRUE(input_open(f, (dir / "in.set").c_str()).ok());
      std::string got;
      std::string buffer(asked, '\0');
      // No more reads than the bytes could take, should the file never end.
      for (long long n; got.size() <= bytes.size() && (n = f.input.read(f.input.context, buffer.data(), asked)) > 0;) {
        ASSERT_LE(static_cast<size_t>(n), asked);
        got.append(buffer, 0, static_cast<size_t>(n));
      }
      EXPECT_TRUE(got == bytes);
    }
  }
}

TEST(InputFile, DirectoriesAndMissingFilesDoNotOpen) {
  scratch_dir dir;
  input_file a, b;
  EXPECT_FALSE(input_open(a, dir.path.c_str()).ok());
  EXPECT_FALSE(input_open(b, (dir / "missing").c_str()).ok());
}

}  // namespace
