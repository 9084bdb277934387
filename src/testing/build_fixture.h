// A test fixture for runs of the real zelvik: a scratch working directory
// with both games' templates (patterns that show any byte a build changes)
// and empty inputs named in.set and in.quest, and the banners a build
// prints first.
#ifndef ZELVIK_BUILD_FIXTURE_H_
#define ZELVIK_BUILD_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process_runner.h"
#include "test_support.h"

inline constexpr char kBanner3[] = "---- MHP3rd Training Quest---- \n\n";
inline constexpr char kBannerU[] = "---- MHFU Training Quest ----\n\n";

struct build_fixture : ::testing::Test {
  scratch_dir dir;
  std::string tpl3 = pattern_bytes(4096, 3);
  std::string tplU = pattern_bytes(4096, 4);
  void SetUp() override {
    install_templates(dir, tpl3, tplU);
    write_file(dir / "in.set", "");
    write_file(dir / "in.quest", "");
  }
  run_result run(const std::vector<std::string>& args, const run_options& o = {}) {
    return run_zelvik(dir.path, args, o);
  }
};

#endif  // ZELVIK_BUILD_FIXTURE_H_
