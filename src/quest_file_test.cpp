// What the quest file goes through when the machine fails a build: a full
// disk, a killed process. The earlier quest file must survive each.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// A tmpfs of `size` bytes mounted in `dir`, unmounted at the end.
struct small_disk {
  std::string path;
  bool mounted = false;
  small_disk(const scratch_dir& dir, size_t size) : path(dir / "disk") {
    fs::create_directory(path);
    mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, ("size=" + std::to_string(size)).c_str()) == 0;
  }
  ~small_disk() {
    if (mounted) umount2(path.c_str(), MNT_DETACH);
  }
};

std::vector<std::string> stray_files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.rfind(".zelvik-", 0) == 0) names.push_back(name);
  }
  return names;
}

TEST(QuestFile, FullDiskKeepsTheEarlierOutput) {
  const struct {
    const char* name;
    size_t template_size;
    size_t filler;  // bytes taken on the disk before the build
  } cases[] = {
      {"full during the copy", 256 << 10, 0},
      {"full during the patches", 0, 60 << 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scratch_dir dir;
    small_disk disk(dir, 64 << 10);
    if (!disk.mounted) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    install_templates(dir, pattern_bytes(c.template_size, 1), pattern_bytes(c.template_size, 2));
    write_file(dir / "in.set", "");
    write_file(dir / "in.quest", "");
    write_file(disk.path + "/out.pat", "earlier");
    if (c.filler > 0) write_file(disk.path + "/filler", std::string(c.filler, 'f'));
    for (const char* flag : {"-3", "-U"}) {
      run_result r = run_zelvik(dir.path, {flag, "disk/out.pat", "in.set", "in.quest"});
      EXPECT_EQ(r.status, 249) << flag;
      EXPECT_NE(r.out.find("Impossible d'écrire disk/out.pat\n"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("Done"), std::string::npos);
      EXPECT_EQ(read_file(disk.path + "/out.pat"), "earlier");
      EXPECT_TRUE(stray_files(disk.path).empty());
    }
  }
}

TEST(QuestFile, KilledBuildLeavesTheEarlierOutputAndOneStrayFile) {
  scratch_dir dir;
  const std::string big = pattern_bytes(64 << 20, 3);
  install_templates(dir, big, "");
  write_file(dir / "out.pat", "earlier");
  write_file(dir / "in.quest", "");
  // A FIFO nobody writes holds the build after the template copy, at the
  // set file's open, so the kill lands in the middle of the build.
  ASSERT_EQ(mkfifo((dir / "in.set").c_str(), 0600), 0);
  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    if (chdir(dir.path.c_str()) != 0) _exit(120);
    execl(ZELVIK_BINARY, ZELVIK_BINARY, "-3", "out.pat", "in.set", "in.quest", nullptr);
    _exit(121);
  }
  auto copied = [&] {
    for (const std::string& name : stray_files(dir.path)) {
      std::error_code ec;
      if (fs::file_size(dir / name, ec) == big.size()) return true;
    }
    return false;
  };
  for (int i = 0; i < 1000 && !copied(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(copied());
  kill(pid, SIGKILL);
  int status;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(read_file(dir / "out.pat"), "earlier");
  const auto stray = stray_files(dir.path);
  EXPECT_EQ(stray.size(), 1u);

  // A later build is not disturbed by the stray file and leaves it alone.
  fs::remove(dir / "in.set");
  write_file(dir / "in.set", "");
  run_result r = run_zelvik(dir.path, {"-3", "out.pat", "in.set", "in.quest"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "out.pat"), with_details_cleared(big, game::mhp3rd));
  EXPECT_EQ(stray_files(dir.path), stray);
}

}  // namespace
