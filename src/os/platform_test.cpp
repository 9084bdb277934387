// The platform layer through the real binaries: names in any script and of
// any length; the template copied whole from any regular file and nothing
// else taken for one; inputs read from devices and FIFOs, or refused when
// they cannot be read; an output put in place through a link, with the
// permission bits, owner and group of the file it replaces or the umask's,
// never through a link planted in a shared directory, never into a
// read-only place; and each system's own ground. On Linux, the handheld's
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
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <thread>

#include "build_fixture.h"
#include "fuse_medium.h"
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

// A working directory with both templates and empty inputs, where each
// test builds into the places it makes.
struct PlatformBuild : build_fixture {};

TEST_F(PlatformBuild, TemplateOnAnotherKindOfFileSystemIsCopiedWhole) {
#if defined(_WIN32)
  GTEST_SKIP() << "/proc is Linux's own";
#else
  std::filesystem::remove(dir / "template/template.bin");
  std::filesystem::create_symlink("/proc/version", dir / "template/template.bin");
  ASSERT_EQ(run({"-3", "out.pat", "in.set", "in.quest"}).status, 0);
  EXPECT_EQ(read_file(dir / "out.pat"), with_details_cleared(read_file("/proc/version"), game_id::mhp3rd));
#endif
}

TEST_F(PlatformBuild, LargeTemplateIsCopiedWhole) {
  std::string big = pattern_bytes(3 << 20, 9);
  install_templates(dir, big, tplU);
  ASSERT_EQ(run({"-3", "out.pat", "in.set", "in.quest"}).status, 0);
  EXPECT_EQ(read_file(dir / "out.pat"), with_details_cleared(big, game_id::mhp3rd));
}

TEST_F(PlatformBuild, OutputThroughASymbolicLinkReplacesItsTarget) {
#if defined(_WIN32)
  GTEST_SKIP() << "Wine makes no symbolic links (CreateSymbolicLinkW creates nothing)";
#else
  std::filesystem::create_directory(dir / "quests");
  write_file(dir / "quests/real.pat", "old");
  std::filesystem::create_symlink("quests/real.pat", dir / "link.pat");
  ASSERT_EQ(run({"-3", "link.pat", "in.set", "in.quest"}).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.pat"));
  EXPECT_EQ(read_file(dir / "quests/real.pat"), with_details_cleared(tpl3, game_id::mhp3rd));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.quest", "in.set", "link.pat", "quests"}));
  // A link to nowhere is refused rather than replaced, whether its
  // directory is there or not.
  for (const char* to : {"quests/none/x.pat", "quests/missing.pat"}) {
    SCOPED_TRACE(to);
    std::filesystem::remove(dir / "dangling.pat");
    std::filesystem::create_symlink(to, dir / "dangling.pat");
    run_result r = run({"-3", "dangling.pat", "in.set", "in.quest"});
    EXPECT_EQ(r.status, 253);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling.pat"));
    EXPECT_FALSE(std::filesystem::exists(dir / "quests/missing.pat"));
  }
#endif
}

TEST_F(PlatformBuild, PermissionsAreKeptOrTakenFromTheUmask) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no POSIX permission bits or umask";
#else
  ASSERT_EQ(chown(dir.path.c_str(), unprivileged_uid(), static_cast<gid_t>(-1)), 0);
  run_options user{.umask = 027, .unprivileged = true};
  struct stat st;
  // A new file: 0666 less the umask.
  for (const auto& [mask, mode] : {std::pair{027u, 0640u}, std::pair{002u, 0664u}, std::pair{077u, 0600u}}) {
    user.umask = static_cast<int>(mask);
    std::filesystem::remove(dir / "new.pat");
    ASSERT_EQ(run({"-3", "new.pat", "in.set", "in.quest"}, user).status, 0);
    ASSERT_EQ(stat((dir / "new.pat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mask;
  }
  user.umask = 027;

  write_file(dir / "old.pat", "x");
  ASSERT_EQ(chown((dir / "old.pat").c_str(), unprivileged_uid(), static_cast<gid_t>(-1)), 0);
  ASSERT_EQ(chmod((dir / "old.pat").c_str(), 0604), 0);
  ASSERT_EQ(run({"-U", "old.pat", "in.set", "in.quest"}, user).status, 0);
  ASSERT_EQ(stat((dir / "old.pat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(read_file(dir / "old.pat"), with_details_cleared(tplU, game_id::mhfu));
#endif
}

TEST_F(PlatformBuild, ReadOnlyPlacesAreRespected) {
#if defined(_WIN32)
  GTEST_SKIP() << "POSIX modes and a second user; Windows' read-only attribute is Platform.ReadOnlyFilesAndDeviceNamesAreRefused";
#else
  // Inputs only need to be readable.
  ASSERT_EQ(chmod((dir / "in.set").c_str(), 0444), 0);
  ASSERT_EQ(chmod((dir / "in.quest").c_str(), 0444), 0);
  run_options user{.unprivileged = true};
  write_file(dir / "locked.pat", "keep");
  ASSERT_EQ(chmod((dir / "locked.pat").c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir.path.c_str(), 0777), 0);
  std::filesystem::create_directory(dir / "ro");
  ASSERT_EQ(chmod((dir / "ro").c_str(), 0555), 0);
  ASSERT_EQ(chown(dir.path.c_str(), unprivileged_uid(), static_cast<gid_t>(-1)), 0);

  run_result r = run({"-3", "new.pat", "in.set", "in.quest"}, user);
  EXPECT_EQ(r.status, 0) << r.out;
  // A write-protected output is not replaced.
  r = run({"-3", "locked.pat", "in.set", "in.quest"}, user);
  EXPECT_EQ(r.out, std::string(kBanner3) + "Fichier quete inexistant\n");
  EXPECT_EQ(r.status, 253);
  EXPECT_EQ(read_file(dir / "locked.pat"), "keep");
  // A read-only directory takes no new file.
  r = run({"-U", "ro/q.pat", "in.set", "in.quest"}, user);
  EXPECT_EQ(r.out, std::string(kBannerU) + "Impossible de créer ro/q.pat\n");
  EXPECT_EQ(r.status, 253);
  EXPECT_TRUE(std::filesystem::is_empty(dir / "ro"));
#endif
}

TEST_F(PlatformBuild, DevicesAndUnreadableInputs) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no FIFOs, /dev/null or POSIX modes";
#else
  run_result r = run({"-3", "out.pat", "/dev/null", "/dev/null"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "out.pat"), with_details_cleared(tpl3, game_id::mhp3rd));

  // A FIFO is read like a file once someone writes it.
  std::filesystem::remove(dir / "in.set");
  ASSERT_EQ(mkfifo((dir / "in.set").c_str(), 0600), 0);
  pid_t writer = fork();
  if (writer == 0) {
    int fd = open((dir / "in.set").c_str(), O_WRONLY);
    const char text[] = "1\nBEGIN SET:\nTORSE:\n1 2 3 4 5\n";
    _exit(fd >= 0 && write(fd, text, sizeof text - 1) == sizeof text - 1 ? 0 : 1);
  }
  r = run({"-3", "fifo.pat", "in.set", "in.quest"});
  int writer_status;
  waitpid(writer, &writer_status, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "fifo.pat").substr(718, 4), std::string("\x01\0\x02\0", 4));
  std::filesystem::remove(dir / "in.set");
  write_file(dir / "in.set", "");

  ASSERT_EQ(chmod(dir.path.c_str(), 0777), 0);
  ASSERT_EQ(chown(dir.path.c_str(), unprivileged_uid(), static_cast<gid_t>(-1)), 0);
  ASSERT_EQ(chmod((dir / "in.set").c_str(), 0), 0);
  r = run({"-U", "user.pat", "in.set", "in.quest"}, {.unprivileged = true});
  EXPECT_EQ(r.out, std::string(kBannerU) + "Fichier set inexistant\n");
  EXPECT_EQ(r.status, 252);
  ASSERT_EQ(chmod((dir / "in.set").c_str(), 0644), 0);
  ASSERT_EQ(chmod((dir / "in.quest").c_str(), 0), 0);
  r = run({"-U", "user.pat", "in.set", "in.quest"}, {.unprivileged = true});
  EXPECT_EQ(r.out, std::string(kBannerU) + "Fichier details quête inexistant\n");
  EXPECT_EQ(r.status, 251);
#endif
}

// A template that is not a regular file is the missing template, at once:
// no waiting at a FIFO, no endless copy of a device.
TEST_F(PlatformBuild, TemplateMustBeARegularFile) {
#if defined(_WIN32)
  GTEST_SKIP() << "devices, FIFOs and sockets that stand in the file system are POSIX's";
#else
  const struct {
    const char* name;
    void (*make)(const std::string& path);
  } cases[] = {
      {"/dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
      {"/dev/urandom", [](const std::string& p) { fs::create_symlink("/dev/urandom", p); }},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"a socket",
       [](const std::string& p) {
         int s = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         ASSERT_LT(p.size(), sizeof addr.sun_path);
         std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
         ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
         close(s);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "template/template.bin");
    c.make(dir / "template/template.bin");
    write_file(dir / "out.pat", "earlier");
    run_result r = run({"-3", "out.pat", "in.set", "in.quest"}, {.timeout_ms = 10000});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, std::string(kBanner3) + "Fichier template/template.bin inexistant\n");
    EXPECT_EQ(r.status, 250);
    EXPECT_EQ(read_file(dir / "out.pat"), "earlier");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.quest", "in.set", "out.pat"}));
  }
#endif
}

// Owners, groups and the setuid, setgid and sticky bits of a replaced file:
// kept where the process may keep the owner, dropped where it may not.
TEST_F(PlatformBuild, ReplacedFilesKeepTheirOwnerOrLoseTheirSpecialBits) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no POSIX owners or setuid bits";
#else
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of another user";
  const unsigned user = unprivileged_uid();
  ASSERT_EQ(chmod(dir.path.c_str(), 0777), 0);
  struct stat st;

  // Root keeps another user's file that user's, setuid bit and all.
  write_file(dir / "theirs.pat", "x");
  ASSERT_EQ(chown((dir / "theirs.pat").c_str(), user, user), 0);
  ASSERT_EQ(chmod((dir / "theirs.pat").c_str(), 04755), 0);
  ASSERT_EQ(run({"-3", "theirs.pat", "in.set", "in.quest"}).status, 0);
  ASSERT_EQ(stat((dir / "theirs.pat").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, user);
  EXPECT_EQ(st.st_gid, user);
  EXPECT_EQ(st.st_mode & 07777, 04755u);
  EXPECT_EQ(read_file(dir / "theirs.pat"), with_details_cleared(tpl3, game_id::mhp3rd));

  // A user who replaces root's writable setuid file gets a file of its own,
  // without the bits that would run it as root.
  write_file(dir / "roots.pat", "x");
  ASSERT_EQ(chmod((dir / "roots.pat").c_str(), 06777), 0);
  ASSERT_EQ(run({"-U", "roots.pat", "in.set", "in.quest"}, {.unprivileged = true}).status, 0);
  ASSERT_EQ(stat((dir / "roots.pat").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, user);
  EXPECT_EQ(st.st_mode & 07777, 0777u);
#endif
}

// In a sticky directory that everyone may write to, a link is followed
// only when it is the process's own or the directory owner's, as the
// kernel's protected-symlinks rule has it.
TEST_F(PlatformBuild, LinksInSharedDirectoriesAreFollowedOnlyWhenSafe) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no sticky directories or POSIX link owners";
#else
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant a link of another user";
  const unsigned user = unprivileged_uid();
  ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
  fs::create_directory(dir / "private");
  write_file(dir / "private/secret", "secret");
  fs::create_directory(dir / "shared");
  ASSERT_EQ(chmod((dir / "shared").c_str(), 01777), 0);
  fs::create_symlink("../private/secret", dir / "shared/planted.pat");
  ASSERT_EQ(lchown((dir / "shared/planted.pat").c_str(), user, user), 0);
  fs::create_symlink("../private/secret", dir / "shared/own.pat");

  run_result r = run({"-U", "shared/planted.pat", "in.set", "in.quest"});
  EXPECT_EQ(r.out, std::string(kBannerU) + "Impossible de créer shared/planted.pat\n");
  EXPECT_EQ(r.status, 253);
  EXPECT_EQ(read_file(dir / "private/secret"), "secret");
  EXPECT_TRUE(fs::is_symlink(dir / "shared/planted.pat"));
  EXPECT_TRUE(stray_files(dir / "private").empty());

  // Root's own link there is followed; so is the user's in a directory
  // that is sticky but not open to everyone.
  ASSERT_EQ(run({"-3", "shared/own.pat", "in.set", "in.quest"}).status, 0);
  EXPECT_EQ(read_file(dir / "private/secret"), with_details_cleared(tpl3, game_id::mhp3rd));
  ASSERT_EQ(chmod((dir / "shared").c_str(), 01755), 0);
  ASSERT_EQ(run({"-U", "shared/planted.pat", "in.set", "in.quest"}).status, 0);
  EXPECT_EQ(read_file(dir / "private/secret"), with_details_cleared(tplU, game_id::mhfu));

  // An ordinary user's own link there is followed, as that user runs it.
  ASSERT_EQ(chmod((dir / "shared").c_str(), 01777), 0);
  fs::create_directory(dir / "mine");
  ASSERT_EQ(chown((dir / "mine").c_str(), user, user), 0);
  write_file(dir / "mine/quest.pat", "old");
  ASSERT_EQ(chown((dir / "mine/quest.pat").c_str(), user, user), 0);
  fs::create_symlink("../mine/quest.pat", dir / "shared/users.pat");
  ASSERT_EQ(lchown((dir / "shared/users.pat").c_str(), user, user), 0);
  ASSERT_EQ(run({"-3", "shared/users.pat", "in.set", "in.quest"}, {.unprivileged = true}).status, 0);
  EXPECT_EQ(read_file(dir / "mine/quest.pat"), with_details_cleared(tpl3, game_id::mhp3rd));
  EXPECT_TRUE(fs::is_symlink(dir / "shared/users.pat"));
#endif
}

#if defined(_WIN32)

// What Windows says an error number means, as a message shows it.
std::string windows_text(DWORD error) {
  char text[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                           MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.')) --n;
  return std::string(text, n);
}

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
    EXPECT_EQ(r.out, std::string(kBannerU) + "Impossible de créer " + output + "\n");
    EXPECT_EQ(r.status, 253);
  }
  // The dump names the cause in the system's own words: the Windows
  // error's text, not a C library number looked up as one. A device is
  // written where it stands (the text given to NUL is gone), as - is.
  write_file(dir / "q.pat", std::string(3101, 'q'));
  run_result r = run_dump(dir, {"-U", "-f", "q.pat", "locked.pat", "d.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("zelvik-dump: cannot write locked.pat: " + windows_text(ERROR_ACCESS_DENIED) + "\n"),
            std::string::npos)
      << r.err;
  r = run_dump(dir, {"-U", "-f", "q.pat", "NUL", "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  SetFileAttributesW(to_path(dir / "locked.pat").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(read_file(dir / "locked.pat"), "keep");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.quest", "in.set", "locked.pat", "q.pat"}));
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
  // No attempt leaves a file of its own (Wine's ReplaceFile makes an
  // rfXXXX.tmp for each).
  for (const std::string& name : dir.entries()) EXPECT_FALSE(std::regex_match(name, std::regex("rf.*\\.tmp"))) << name;

  std::thread brief(hold_open, dir / "held.pat", std::chrono::milliseconds(300), &opened);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  r = run_zelvik(dir.path, {"-3U", "held.pat", "sets.txt", "quest.txt"});
  brief.join();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(read_file(dir / "held.pat") == plain);
}

// A dump onto a text that another program holds open gives up after the
// same retries, names the cause in Windows' own words, and leaves the
// pair as it was.
TEST(Platform, DumpOntoAHeldFileSaysWhy) {
  scratch_dir dir;
  write_file(dir / "q.pat", std::string(3101, '\0'));
  write_file(dir / "s.txt", "earlier set");
  write_file(dir / "held.txt", "earlier details");
  bool opened = false;
  std::thread holder(hold_open, dir / "held.txt", std::chrono::milliseconds(6000), &opened);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const run_result r = run_dump(dir, {"-U", "-f", "q.pat", "s.txt", "held.txt"});
  holder.join();
  ASSERT_TRUE(opened);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zelvik-dump: cannot write held.txt: " + windows_text(ERROR_SHARING_VIOLATION) + "\n");
  EXPECT_EQ(read_file(dir / "s.txt"), "earlier set");
  EXPECT_EQ(read_file(dir / "held.txt"), "earlier details");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"held.txt", "q.pat", "s.txt"}));
}

#else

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

// An ordinary user rebuilds another user's quest file on exFAT, where
// every file has the owner the medium was mounted with and chown and chmod
// answer EPERM: the build is done all the same.
TEST(Platform, OrdinaryUserRebuildsAnotherUsersQuestFileOnExfat) {
  scratch_dir dir;
  // The ordinary user reaches the medium through the scratch directory.
  fs::permissions(dir.path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fuse_medium medium(dir, "exfat", "-o allow_other,umask=0");
  if (!medium.mounted) GTEST_SKIP() << medium.skip_reason;
  if (unprivileged_uid() == geteuid()) GTEST_SKIP() << "needs root to run as another, ordinary user";
  const std::string on = medium.path + "/";
  fs::create_directory(on + "template");
  write_file(on + "template/template.bin", pattern_bytes(5000, 41));
  write_file(on + "template/template_mhfu.bin", pattern_bytes(5000, 42));
  write_file(on + "in.set", read_file(example_file("sets.txt")));
  write_file(on + "in.quest", read_file(example_file("quest.txt")));
  ASSERT_EQ(run_program(zelvik_binary(), medium.path, {"-3", "ref.pat", "in.set", "in.quest"}).status, 0);
  write_file(on + "q.pat", "another user's earlier quest file");
  fs::copy_file(zelvik_binary(), on + "zelvik");
  struct stat st;
  ASSERT_EQ(stat((on + "q.pat").c_str(), &st), 0);
  ASSERT_NE(st.st_uid, unprivileged_uid());
  const run_result r =
      run_program(on + "zelvik", medium.path, {"-3", "q.pat", "in.set", "in.quest"}, {.unprivileged = true});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Done"), std::string::npos) << r.out;
  EXPECT_TRUE(read_file(on + "q.pat") == read_file(on + "ref.pat"));
  EXPECT_TRUE(stray_files(medium.path).empty());
}

#endif  // _WIN32

// A folder named as an earlier file that a stopped run kept aside is left
// as it is, on every system, and named; nothing is made at the name it
// gives.
TEST(Platform, AFolderNamedAsAKeptFileIsLeftAlone) {
  scratch_dir dir;
  install_templates(dir, pattern_bytes(4000, 1), pattern_bytes(4000, 2));
  write_file(dir / "in.set", "");
  write_file(dir / "in.quest", "");
  fs::create_directory(to_path(dir / ".zelvik-earlier-abcdef-photos"));
  write_file(dir / ".zelvik-earlier-abcdef-photos/a.jpg", "a photo");
  const run_result r = run_zelvik(dir.path, {"-U", "out.pat", "in.set", "in.quest"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "zelvik: left .zelvik-earlier-abcdef-photos as it is: it may not be a file that a stopped run "
                   "kept aside\n");
  EXPECT_EQ(read_file(dir / ".zelvik-earlier-abcdef-photos/a.jpg"), "a photo");
  EXPECT_FALSE(fs::exists(to_path(dir / "photos")));
}

}  // namespace
