// The platform layer through the real binaries: names in any script and of
// any length, and each system's own ground. On Linux, the handheld's
// memory card file systems, FAT16 and exFAT images mounted through FUSE,
// where owners and permission bits are not kept and links cannot be made;
// on Windows, read-only attributes, files held open by another program and
// device names.
#include <gtest/gtest.h>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "process_runner.h"

namespace {

namespace fs = std::filesystem;

// Builds the examples into `output` in `dir`, from inputs at the two given
// names; the quest file's bytes, or "" when the build failed.
std::string build_examples(const scratch_dir& dir, const std::string& output, const std::string& sets,
                           const std::string& quest) {
  write_file(dir / sets, read_file(example_file("sets.txt")));
  write_file(dir / quest, read_file(example_file("quest.txt")));
  run_result r = run_zelvik(dir.path, {"-3U", output, sets, quest});
  if (r.status != 0) return "";
  return read_file(dir / output);
}

// Names outside any one code page work in all three paths and in both of
// the dump's outputs, and give the bytes plain names give.
TEST(Platform, UnicodeNamesInEveryPath) {
  scratch_dir dir;
  install_templates(dir, pattern_bytes(4096, 41), pattern_bytes(4096, 42));
  const std::string plain = build_examples(dir, "plain.pat", "sets.txt", "quest.txt");
  ASSERT_FALSE(plain.empty());
  const std::string quest = "Quête €.pat", sets = "Sets é ł.txt", details = "Détails ü 日本.txt";
  EXPECT_TRUE(build_examples(dir, quest, sets, details) == plain);
  run_result r = run_dump(dir, {"-3", quest, "Ω set.txt", "Ω détails.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(file_exists(dir / "Ω set.txt"));
  EXPECT_TRUE(file_exists(dir / "Ω détails.txt"));
  // A failure names the path as it was given.
  r = run_zelvik(dir.path, {"-U", "nowhere ü/q.pat", sets, details});
  EXPECT_EQ(r.status, 253);
  EXPECT_NE(r.out.find("Impossible de créer nowhere ü/q.pat"), std::string::npos) << r.out;
}

// A quest file deep in folders, its path far over Windows' old 260
// characters, and inputs there too.
TEST(Platform, LongPaths) {
  scratch_dir dir;
  install_templates(dir, pattern_bytes(4096, 43), pattern_bytes(4096, 44));
  const std::string plain = build_examples(dir, "plain.pat", "sets.txt", "quest.txt");
  std::string deep;
  for (int i = 0; i < 6; ++i) deep += std::string(60, static_cast<char>('a' + i)) + "/";
  fs::create_directories(to_path(dir / deep));
  ASSERT_GT((dir / deep).size(), 300u);
  EXPECT_TRUE(build_examples(dir, deep + "q.pat", deep + "s.txt", deep + "d.txt") == plain);
  EXPECT_TRUE(stray_files(dir / deep).empty());
}

#if defined(_WIN32)

// A quest file with the read-only attribute is refused, as a
// write-protected file is on Linux; so are device names.
TEST(Platform, ReadOnlyFilesAndDeviceNamesAreRefused) {
  scratch_dir dir;
  install_templates(dir, pattern_bytes(4096, 45), pattern_bytes(4096, 46));
  write_file(dir / "in.set", "");
  write_file(dir / "in.quest", "");
  write_file(dir / "locked.pat", "keep");
  ASSERT_TRUE(SetFileAttributesW(to_path(dir / "locked.pat").c_str(), FILE_ATTRIBUTE_READONLY));
  for (const char* output : {"locked.pat", "NUL", "CON", "COM1", "nul"}) {
    SCOPED_TRACE(output);
    run_result r = run_zelvik(dir.path, {"-U", output, "in.set", "in.quest"});
    EXPECT_EQ(r.out, std::string("---- MHFU Training Quest ----\n\nImpossible de créer ") + output + "\n");
    EXPECT_EQ(r.status, 253);
  }
  SetFileAttributesW(to_path(dir / "locked.pat").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(read_file(dir / "locked.pat"), "keep");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.quest", "in.set", "locked.pat"}));
}

// Holds `path` open without FILE_SHARE_DELETE, as an emulator or a virus
// scanner may, for `hold`.
void hold_open(const std::string& path, std::chrono::milliseconds hold, bool* opened) {
  HANDLE h = CreateFileW(to_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  *opened = h != INVALID_HANDLE_VALUE;
  std::this_thread::sleep_for(hold);
  if (*opened) CloseHandle(h);
}

// A quest file another program holds open is retried for a short while:
// replaced once it is let go, or left intact when it is not.
TEST(Platform, FileHeldOpenByAnotherProgram) {
  scratch_dir dir;
  install_templates(dir, pattern_bytes(4096, 47), pattern_bytes(4096, 48));
  const std::string plain = build_examples(dir, "plain.pat", "sets.txt", "quest.txt");

  write_file(dir / "held.pat", "earlier");
  bool opened = false;
  std::thread holder(hold_open, dir / "held.pat", std::chrono::milliseconds(10000), &opened);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto start = std::chrono::steady_clock::now();
  run_result r = run_zelvik(dir.path, {"-3U", "held.pat", "sets.txt", "quest.txt"});
  const auto took = std::chrono::steady_clock::now() - start;
  holder.join();
  ASSERT_TRUE(opened);
  EXPECT_EQ(r.status, 249) << r.out;
  EXPECT_NE(r.out.find("Impossible d'écrire held.pat"), std::string::npos) << r.out;
  EXPECT_LT(took, std::chrono::seconds(8));
  EXPECT_EQ(read_file(dir / "held.pat"), "earlier");
  EXPECT_TRUE(stray_files(dir.path).empty());

  std::thread brief(hold_open, dir / "held.pat", std::chrono::milliseconds(300), &opened);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  r = run_zelvik(dir.path, {"-3U", "held.pat", "sets.txt", "quest.txt"});
  brief.join();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(read_file(dir / "held.pat") == plain);
}

#else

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
  const std::string sets = read_file(example_file("sets.txt"));
  const std::string quest = read_file(example_file("quest.txt"));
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
    r = run_program(zelvik_binary(), medium.path, {"-3U", "w.pat", "in.set", "in.quest"});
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

#endif  // _WIN32

}  // namespace
