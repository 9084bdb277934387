// The platform layer through the real binaries on the handheld's memory
// card file systems: FAT16 and exFAT images mounted through FUSE, where
// owners and permission bits are not kept and links cannot be made.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

bool have_tool(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// An image of `kind` ("fat16" or "exfat") mounted at `path`; unmounted,
// and its loop device freed, at the end.
struct fuse_medium {
  std::string path;
  std::string loop_device;
  std::string skip_reason;
  bool mounted = false;

  fuse_medium(const scratch_dir& dir, const std::string& kind) : path(dir / "medium") {
    if (geteuid() != 0) {
      skip_reason = "needs root to mount a FUSE file system";
      return;
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
      skip_reason = "needs /dev/fuse";
      return;
    }
    const bool fat = kind == "fat16";
    for (const char* tool : fat ? std::vector<const char*>{"mkfs.fat", "fusefat"}
                                : std::vector<const char*>{"mkfs.exfat", "mount.exfat-fuse", "losetup"}) {
      if (!have_tool(tool)) {
        skip_reason = std::string("needs ") + tool + " (packages dosfstools, fusefat, exfatprogs, exfat-fuse)";
        return;
      }
    }
    fs::create_directory(path);
    const std::string image = dir / "medium.img";
    const std::string quiet = " >/dev/null 2>&1";
    if (std::system(("truncate -s 32M " + image + quiet).c_str()) != 0) return;
    if (fat) {
      mounted = std::system(("mkfs.fat -F 16 " + image + quiet + " && fusefat -o rw+ " + image + " " + path +
                             quiet).c_str()) == 0;
    } else {
      if (std::system(("mkfs.exfat " + image + quiet).c_str()) != 0) return;
      std::string device = dir / "loop";
      if (std::system(("losetup -f --show " + image + " > " + device).c_str()) != 0) {
        skip_reason = "cannot attach a loop device";
        return;
      }
      loop_device = read_file(device);
      fs::remove(device);
      while (!loop_device.empty() && loop_device.back() == '\n') loop_device.pop_back();
      mounted = std::system(("mount.exfat-fuse " + loop_device + " " + path + quiet).c_str()) == 0;
    }
    if (!mounted && skip_reason.empty()) skip_reason = "cannot mount a " + kind + " image here";
  }
  ~fuse_medium() {
    if (mounted) umount2(path.c_str(), MNT_DETACH);
    if (!loop_device.empty()) (void)std::system(("losetup -d " + loop_device).c_str());
  }
};

// Builds and dumps onto the medium give the bytes they give on the local
// disk, whether the file is new or replaced, and leave nothing behind.
TEST(Platform, BuildsAndDumpsOnFatAndExfatMedia) {
  const std::string sets = read_file(ZELVIK_SOURCE_DIR "/examples/sets.txt");
  const std::string quest = read_file(ZELVIK_SOURCE_DIR "/examples/quest.txt");
  scratch_dir local;
  install_templates(local, pattern_bytes(100000, 31), pattern_bytes(5000, 32));
  write_file(local / "in.set", sets);
  write_file(local / "in.quest", quest);
  ASSERT_EQ(run_zelvik(local.path, {"-3", "ref3.pat", "in.set", "in.quest"}).status, 0);
  ASSERT_EQ(run_zelvik(local.path, {"-U", "refU.pat", "in.set", "in.quest"}).status, 0);
  ASSERT_EQ(run_dump(local, {"-3", "ref3.pat", "ref.set", "ref.quest"}).status, 0);

  for (const char* kind : {"fat16", "exfat"}) {
    SCOPED_TRACE(kind);
    scratch_dir dir;
    fuse_medium medium(dir, kind);
    if (!medium.mounted) GTEST_SKIP() << medium.skip_reason;
    const std::string on = medium.path + "/";

    // A new quest file, then the same one replaced.
    run_result r = run_zelvik(local.path, {"-U", on + "q.pat", "in.set", "in.quest"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(read_file(on + "q.pat") == read_file(local / "refU.pat"));
    r = run_zelvik(local.path, {"-3", on + "q.pat", "in.set", "in.quest"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(read_file(on + "q.pat") == read_file(local / "ref3.pat"));

    // A build run from a working directory on the medium.
    fs::create_directory(on + "template");
    write_file(on + "template/template.bin", read_file(local / "template/template.bin"));
    write_file(on + "template/template_mhfu.bin", read_file(local / "template/template_mhfu.bin"));
    write_file(on + "in.set", sets);
    write_file(on + "in.quest", quest);
    r = run_program(ZELVIK_BINARY, medium.path, {"-3U", "w.pat", "in.set", "in.quest"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(read_file(on + "w.pat") == read_file(local / "refU.pat"));

    // Both dumps onto the medium; without -f an existing file stays.
    r = run_dump(local, {"-3", on + "q.pat", on + "d.set", on + "d.quest"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(on + "d.set"), read_file(local / "ref.set"));
    EXPECT_EQ(read_file(on + "d.quest"), read_file(local / "ref.quest"));
    r = run_dump(local, {"-U", on + "w.pat", on + "d.set", on + "d.quest"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(on + "d.set"), read_file(local / "ref.set"));
    r = run_dump(local, {"-U", "-f", on + "w.pat", on + "d.set", on + "d.quest"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_file(on + "d.set"), read_file(local / "ref.set"));

    EXPECT_TRUE(stray_files(medium.path).empty());
  }
}

}  // namespace
