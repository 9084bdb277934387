// What the quest file goes through when the machine fails a build. In the
// test process, over the fake system: every call of a build failed,
// answered "held by another program" and interrupted in turn. With the
// real program: a full disk, a killed process, and other builds onto it at
// the same time. The earlier quest file must survive each, and what stands
// is one build's.
#include <gtest/gtest.h>

#include <cerrno>

#include "build_run.h"
#include "build_fixture.h"
#include "fake_system.h"
#include "fuse_medium.h"
#include "process_runner.h"

namespace in_process {

struct build_scenario {
  const char* name;
  zelvik_game game;
  bool exists;  // an earlier quest file stands at the output
};

// The files of a build: the templates (one larger than a block of the
// copy), the examples as the set file and the details file, and the
// earlier quest file.
void set_up(fake_system& f, const build_scenario& sc) {
  fake_put(f, "template/template.bin", pattern_bytes(300000, 1));
  fake_put(f, "template/template_mhfu.bin", pattern_bytes(5000, 2));
  fake_put(f, "d1/in.set", read_file(example_file("sets.txt")));
  fake_put(f, "d1/in.quest", read_file(example_file("quest.txt")));
  if (sc.exists) fake_put(f, "d1/q.pat", "earlier quest");
}

struct swept_build {
  build_outcome result;
  bool died = false;
};

swept_build build(fake_system& f, const build_scenario& sc) {
  fake_start(f);
  swept_build o;
  os_session session;
  o.result = run_build(session, sc.game, "d1/q.pat", "d1/in.set", "d1/in.quest");
  o.died = f.dead;
  fake_stop(f);
  return o;
}

TEST(BuildRun, EveryCallFailedHeldOrInterruptedIsAllOrNothing) {
  const build_scenario scenarios[] = {
      {"MHP3rd, new quest file", ZELVIK_MHP3RD, false},
      {"MHFU, over a quest file", ZELVIK_MHFU, true},
  };
  int runs = 0;
  std::vector<std::string> failures;
  for (const build_scenario& sc : scenarios) {
    for (bool close_first : {false, true}) {
      fake_system clean;
      clean.close_before_publish = close_first;
      set_up(clean, sc);
      const swept_build ok = build(clean, sc);
      ASSERT_EQ(ok.result.status, outcome::done) << sc.name;
      const std::string built = fake_content(clean, "d1/q.pat");
      const std::string before = sc.exists ? "earlier quest" : "(none)";
      // The template whole past the quest's head, copied block by block.
      const std::string tpl = fake_content(clean, game_template_path(sc.game));
      ASSERT_EQ(built.size(), tpl.size()) << sc.name;
      ASSERT_EQ(built.substr(4000), tpl.substr(4000)) << sc.name;
      ASSERT_GT(clean.calls, 20) << sc.name;
      for (mode how : {mode::fail, mode::held, mode::interrupt}) {
        for (int n = 1; n <= clean.calls + 1; ++n) {
          fake_system f;
          f.close_before_publish = close_first;
          f.how = how;
          f.target_call = n;
          set_up(f, sc);
          const swept_build r = build(f, sc);
          ++runs;
          const std::string now = fake_content(f, "d1/q.pat");
          std::string what;
          if (r.died) {
            if (now != before) what += "interrupted, yet the quest file changed; ";
          } else if (r.result.status == outcome::done) {
            if (now != built) what += "a success without the quest file built; ";
          } else {
            // Only the directory's flush fails once the new file stands.
            if (now != before && !(now == built && r.result.status == outcome::cannot_write)) {
              what += "a failure that changed the quest file; ";
            }
            if (how == mode::fail && (r.result.cause.domain != error_domain::posix || r.result.cause.code != EIO)) {
              what += "a failure without the failed call's cause; ";
            }
          }
          what += fake_leftovers(f, r.died);
          if (!what.empty()) {
            failures.push_back(fake_sweep_line(std::string(sc.name) + (close_first ? ", closed first" : ""), n, how, what));
          }
        }
      }
    }
  }
  EXPECT_TRUE(failures.empty()) << fake_sweep_report(failures, runs);
}

}  // namespace in_process


#if defined(_WIN32)

namespace {

// These faults are made with what only Linux has here: mounts, signals,
// resource limits and strace.
TEST(BuildRunFaults, FaultsOfTheMachine) {
  GTEST_SKIP() << "full disks, signals, memory limits and strace are made with Linux's own calls";
}

}  // namespace

#else

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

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

// Waits, boundedly, until a temporary file stands in `dir`: a build that
// reads its set file from a FIFO then waits there.
bool temp_file_created(const std::string& dir) {
  for (int i = 0; i < 2000; ++i) {
    if (!stray_files(dir).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(BuildRunFaults, FullDiskKeepsTheEarlierOutput) {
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

TEST(BuildRunFaults, KilledBuildLeavesTheEarlierOutputAndOneStrayFile) {
  scratch_dir dir;
  const std::string big = pattern_bytes(64 << 20, 3);
  install_templates(dir, big, "");
  write_file(dir / "out.pat", "earlier");
  write_file(dir / "in.quest", "");
  // A FIFO nobody writes holds the build at the set file's open, once the
  // temporary file exists, so the kill lands in the middle of the build.
  ASSERT_EQ(mkfifo((dir / "in.set").c_str(), 0600), 0);
  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    if (chdir(dir.path.c_str()) != 0) _exit(120);
    execl(ZELVIK_BINARY, ZELVIK_BINARY, "-3", "out.pat", "in.set", "in.quest", nullptr);
    _exit(121);
  }
  ASSERT_TRUE(temp_file_created(dir.path));
  kill(pid, SIGKILL);
  int status;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(read_file(dir / "out.pat"), "earlier");
  const auto stray = stray_files(dir.path);
  EXPECT_EQ(stray.size(), 1u);

  // A later build beside it removes what the killed one left, and keeps a
  // file kept aside by a publish, whose name says what it holds.
  write_file(dir / ".zelvik-earlier-AbCdEf", "kept");
  fs::remove(dir / "in.set");
  write_file(dir / "in.set", "");
  run_result r = run_zelvik(dir.path, {"-3", "out.pat", "in.set", "in.quest"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "out.pat"), with_details_cleared(big, game_id::mhp3rd));
  EXPECT_EQ(stray_files(dir.path), std::vector<std::string>{".zelvik-earlier-AbCdEf"});
}

// Only regular files are taken for leftovers: a FIFO or a directory of
// such a name stays, and the build neither waits at it nor fails.
TEST(BuildRunFaults, OnlyFilesAreTakenForLeftovers) {
  scratch_dir dir;
  install_templates(dir, pattern_bytes(4096, 7), "");
  write_file(dir / "in.set", "");
  write_file(dir / "in.quest", "");
  ASSERT_EQ(mkfifo((dir / ".zelvik-FiFo00").c_str(), 0600), 0);
  fs::create_directory(dir / ".zelvik-Dir000");
  run_result r = run_zelvik(dir.path, {"-3", "out.pat", "in.set", "in.quest"}, {.timeout_ms = 20000});
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<std::string> left = stray_files(dir.path);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".zelvik-Dir000", ".zelvik-FiFo00"}));
}

// A temporary file that a running build holds is never taken for a
// leftover: a second build beside it completes, and the first goes on.
TEST(BuildRunFaults, RunningBuildsTemporaryFileIsNotALeftover) {
  scratch_dir dir;
  install_templates(dir, pattern_bytes(1 << 16, 4), "");
  write_file(dir / "in.quest", "");
  write_file(dir / "other.set", "");
  ASSERT_EQ(mkfifo((dir / "in.set").c_str(), 0600), 0);
  run_options o;
  o.timeout_ms = 20000;
  run_result second;
  o.started = [&](int) {
    ASSERT_TRUE(temp_file_created(dir.path));
    const auto held = stray_files(dir.path);
    second = run_zelvik(dir.path, {"-3", "other.pat", "other.set", "in.quest"});
    EXPECT_EQ(stray_files(dir.path), held);
    const int fd = open((dir / "in.set").c_str(), O_WRONLY);
    if (fd >= 0) close(fd);
  };
  run_result first = run_zelvik(dir.path, {"-3", "out.pat", "in.set", "in.quest"}, o);
  EXPECT_EQ(second.status, 0) << second.out;
  EXPECT_EQ(first.status, 0) << first.out;
  EXPECT_TRUE(file_exists(dir / "out.pat"));
  EXPECT_TRUE(stray_files(dir.path).empty());
}

// An interruption while the build waits at a FIFO (as Ctrl-C there does)
// removes the temporary file, keeps the earlier output, and ends the
// process by the same signal.
TEST(BuildRunFaults, InterruptedBuildLeavesNothingBehind) {
  // Every signal whose default action ends the process and that may be
  // caught, the real-time ones included; under the sanitizers a crash is
  // theirs to report.
  std::vector<int> signals = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                              SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSYS,  SIGTRAP, SIGABRT, SIGSTKFLT,
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_UNDEFINED__)
                              SIGBUS,  SIGSEGV, SIGFPE,  SIGILL
#endif
  };
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
  for (int sig : signals) {
    SCOPED_TRACE(strsignal(sig));
    scratch_dir dir;
    const std::string tpl = pattern_bytes(1 << 20, 5);
    install_templates(dir, tpl, tpl);
    write_file(dir / "out.pat", "earlier");
    write_file(dir / "in.quest", "");
    ASSERT_EQ(mkfifo((dir / "in.set").c_str(), 0600), 0);
    bool created = false;
    run_options o;
    o.timeout_ms = 20000;
    o.started = [&](int pid) {
      created = temp_file_created(dir.path);
      kill(pid, sig);
    };
    run_result r = run_zelvik(dir.path, {"-3", "out.pat", "in.set", "in.quest"}, o);
    EXPECT_TRUE(created);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 128 + sig);
    EXPECT_EQ(r.signal, sig);  // the signal itself, not an exit of 128 + N
    EXPECT_EQ(read_file(dir / "out.pat"), "earlier");
    EXPECT_TRUE(stray_files(dir.path).empty());
  }
}

// A signal ignored by whoever started the build stays ignored: a build
// started by nohup survives its terminal's SIGHUP.
TEST(BuildRunFaults, IgnoredSignalsStayIgnored) {
  scratch_dir dir;
  install_templates(dir, pattern_bytes(4096, 5), "");
  write_file(dir / "in.quest", "");
  ASSERT_EQ(mkfifo((dir / "in.set").c_str(), 0600), 0);
  run_options o;
  o.timeout_ms = 20000;
  o.ignored_signals = {SIGHUP};
  o.started = [&](int pid) {
    temp_file_created(dir.path);
    kill(pid, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The build goes on reading; a build that the signal ended has no
    // reader left, and the FIFO does not open.
    const int fd = open((dir / "in.set").c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      EXPECT_EQ(write(fd, "0\n", 2), 2);
      close(fd);
    }
  };
  run_result r = run_zelvik(dir.path, {"-3", "out.pat", "in.set", "in.quest"}, o);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "---- MHP3rd Training Quest---- \n\nDone\n");
}

// A file system that cannot flush a directory says so; the build is done
// all the same. Any other failure of that flush is reported.
TEST(BuildRunFaults, DirectoryFlushRefusedAsUnsupportedIsDone) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "LeakSanitizer does not run under strace";
#endif
  if (system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  for (const char* error : {"EINVAL", "EOPNOTSUPP", "EIO"}) {
    SCOPED_TRACE(error);
    scratch_dir dir;
    install_templates(dir, pattern_bytes(4096, 9), "");
    write_file(dir / "in.set", "");
    write_file(dir / "in.quest", "");
    // The second flush is the directory's, after the rename.
    run_result r = run_program("/usr/bin/strace", dir.path,
                               {"-o", "trace", "-e", std::string("inject=fsync:error=") + error + ":when=2",
                                ZELVIK_BINARY, "-3", "out.pat", "in.set", "in.quest"});
    const bool unsupported = std::string(error) != "EIO";
    EXPECT_EQ(r.status, unsupported ? 0 : 249) << r.out;
    EXPECT_EQ(r.out.find("Done") != std::string::npos, unsupported);
  }
}

// Messages that cannot be written (a reader that has gone, closed standard
// descriptors) neither stop a build nor land in the quest file.
TEST(BuildRunFaults, MessagesThatCannotBeWrittenChangeNothing) {
  scratch_dir dir;
  const std::string tpl = pattern_bytes(4096, 6);
  install_templates(dir, tpl, tpl);
  // Warnings on standard error, "No Set 1" and "Done" on standard output.
  write_file(dir / "in.set", "1\nnot a block\n");
  write_file(dir / "in.quest", "hello\nTITLE:\nT\n");
  ASSERT_EQ(run_zelvik(dir.path, {"-3U", "ref.pat", "in.set", "in.quest"}).status, 0);
  const std::string expected = read_file(dir / "ref.pat");
  const struct {
    const char* name;
    run_options options;
  } cases[] = {
      {"reader gone", {.reader_gone = true}},
      {"all three closed", {.closed_fds = 7}},
      {"standard input closed", {.closed_fds = 1}},
      {"standard error closed", {.closed_fds = 4}},
      {"standard output and error closed", {.closed_fds = 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "out.pat");
    run_result r = run_zelvik(dir.path, {"-3U", "out.pat", "in.set", "in.quest"}, c.options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir / "out.pat"), expected);
    EXPECT_TRUE(stray_files(dir.path).empty());
  }
  // With standard input and error closed, the first files opened would take
  // their numbers and the warnings would land in the quest file: it must
  // hold the template's bytes (shorter than what a build writes) and the
  // build's, nothing more.
  write_file(dir / "template/template.bin", "short");
  std::string many;
  for (int i = 0; i < 60; ++i) many += "line " + std::to_string(i) + "\n";
  write_file(dir / "many.quest", many);
  ASSERT_EQ(run_zelvik(dir.path, {"-3", "short.pat", "in.set", "many.quest"}).status, 0);
  ASSERT_EQ(run_zelvik(dir.path, {"-3", "closed.pat", "in.set", "many.quest"}, {.closed_fds = 5}).status, 0);
  EXPECT_EQ(read_file(dir / "closed.pat"), read_file(dir / "short.pat"));
  // The dump as well: its files read back as they do with open descriptors.
  ASSERT_EQ(run_dump(dir, {"-3", "ref.pat", "ref.set", "ref.quest"}).status, 0);
  ASSERT_EQ(run_dump(dir, {"-3", "ref.pat", "s", "d"}, {.closed_fds = 7}).status, 0);
  EXPECT_EQ(read_file(dir / "s"), read_file(dir / "ref.set"));
  EXPECT_EQ(read_file(dir / "d"), read_file(dir / "ref.quest"));
  EXPECT_EQ(run_dump(dir, {"-3", "ref.pat", "-", "d2"}, {.reader_gone = true}).status, 1);
  EXPECT_FALSE(file_exists(dir / "d2"));
}

// Running out of memory at any point fails cleanly: never an abort, never
// a temporary file left. Each limit either lets the build complete, or
// stops it (or the program's start) with a failure status.
TEST(BuildRunFaults, OutOfMemoryFailsCleanly) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit tried";
#else
  scratch_dir dir;
  install_templates(dir, pattern_bytes(4096, 7), pattern_bytes(4096, 8));
  write_file(dir / "in.set", read_file(example_file("sets.txt")));
  write_file(dir / "in.quest", read_file(example_file("quest.txt")));
  write_file(dir / "out.pat", "earlier");
  bool completed = false, ran_out = false;
  int limits_tried = 0;
  for (int64_t limit = 256 << 10; limit <= 16 << 20 && !completed; limit += 64 << 10) {
    SCOPED_TRACE(limit);
    // Below some limit the system cannot even load the program; those
    // limits say nothing about it.
    const int bare = run_zelvik(dir.path, {}, {.memory_limit = limit}).status;
    if (bare != 0 && bare != 249) continue;
    ++limits_tried;
    run_result r = run_zelvik(dir.path, {"-3", "out.pat", "in.set", "in.quest"}, {.memory_limit = limit});
    EXPECT_TRUE(stray_files(dir.path).empty());
    if (r.status == 0) {
      completed = true;
    } else {
      ran_out = true;
      EXPECT_EQ(r.status, 249);
      EXPECT_EQ(r.err, "zelvik: out of memory\n");
      EXPECT_EQ(read_file(dir / "out.pat"), "earlier");
    }
  }
  EXPECT_GT(limits_tried, 1);
  EXPECT_TRUE(ran_out);
  EXPECT_TRUE(completed);
#endif
}

// "Done" is durable: the finished file is flushed before it is renamed
// into place, and its directory after.
TEST(BuildRunFaults, FlushesBeforeAndAfterTheRename) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "LeakSanitizer does not run under strace";
#endif
  if (system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  scratch_dir dir;
  install_templates(dir, pattern_bytes(4096, 9), "");
  write_file(dir / "in.set", "");
  write_file(dir / "in.quest", "");
  run_result r = run_program("/usr/bin/strace", dir.path,
                             {"-o", "trace", "-e", "trace=openat,fsync,fdatasync,rename,renameat,renameat2",
                              ZELVIK_BINARY, "-3", "out.pat", "in.set", "in.quest"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string trace = read_file(dir / "trace");
  // The file flushed and its directory opened before the rename; the
  // directory flushed after it.
  const size_t rename_at = trace.find("rename");
  ASSERT_NE(rename_at, std::string::npos) << trace;
  const size_t file_sync = trace.rfind("fsync(", rename_at);
  ASSERT_NE(file_sync, std::string::npos) << trace;
  const std::string opened = "O_RDONLY|O_CLOEXEC|O_DIRECTORY) = ";
  const size_t dir_open = trace.find(opened);
  ASSERT_LT(dir_open, rename_at) << trace;
  const size_t fd_at = dir_open + opened.size();
  const std::string dir_fd = trace.substr(fd_at, trace.find('\n', fd_at) - fd_at);
  EXPECT_NE(trace.find("fsync(" + dir_fd + ")", rename_at), std::string::npos) << trace;
}

// A file that fails to read part-way through fails the build with that
// file's message: no "Done", and the earlier quest file stays.
TEST(BuildRunFaults, ReadErrorsPartWayFailTheBuild) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "LeakSanitizer does not run under strace";
#endif
  if (system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  const struct {
    const char* file;  // the file whose second read fails
    const char* message;
    int status;
  } cases[] = {
      {"template/template.bin", "Fichier template/template.bin inexistant\n", 250},
      {"in.set", "Fichier set inexistant\n", 252},
      {"in.quest", "Fichier details quête inexistant\n", 251},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    scratch_dir dir;
    install_templates(dir, pattern_bytes(1 << 20, 9), "");
    write_file(dir / "in.set", "1\n" + std::string(200000, '\n'));
    write_file(dir / "in.quest", "TITLE:\nx\n" + std::string(200000, '\n'));
    write_file(dir / "out.pat", "earlier");
    run_result r = run_program("/usr/bin/strace", dir.path,
                               {"-o", "trace", "-P", c.file, "-e", "inject=read:error=EIO:when=2", ZELVIK_BINARY,
                                "-3", "out.pat", "in.set", "in.quest"});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, std::string("---- MHP3rd Training Quest---- \n\nNo Set 1\n") + c.message);
    EXPECT_EQ(read_file(dir / "out.pat"), "earlier");
    EXPECT_EQ(stray_files(dir.path), std::vector<std::string>{});
  }
}

// A full inode table (a full directory) is a failed write, as a full
// disk is, not a missing folder; the earlier file stays.
TEST(BuildRunFaults, FullDirectoryIsAFailedWrite) {
  scratch_dir dir;
  const std::string disk = dir / "disk";
  fs::create_directory(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m,nr_inodes=8") != 0) {
    GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  }
  install_templates(dir, pattern_bytes(4096, 1), "");
  write_file(dir / "in.set", "");
  write_file(dir / "in.quest", "");
  write_file(disk + "/out.pat", "earlier");
  for (int i = 0; i < 20; ++i) {
    const int fd = open((disk + "/filler" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0600);
    if (fd < 0) break;
    close(fd);
  }
  run_result r = run_zelvik(dir.path, {"-3", "disk/out.pat", "in.set", "in.quest"});
  EXPECT_EQ(r.status, 249) << r.out;
  EXPECT_NE(r.out.find("Impossible d'écrire disk/out.pat\n"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(disk + "/out.pat"), "earlier");
  EXPECT_TRUE(stray_files(disk).empty());
  umount2(disk.c_str(), MNT_DETACH);
}

// An output that is a FIFO is refused (253) and stays a FIFO; nothing
// waits at it and nothing is left.
TEST(BuildRunFaults, OutputThatIsAFifoIsRefused) {
  scratch_dir dir;
  install_templates(dir, pattern_bytes(4096, 2), "");
  write_file(dir / "in.set", "");
  write_file(dir / "in.quest", "");
  ASSERT_EQ(mkfifo((dir / "out.pat").c_str(), 0600), 0);
  run_result r = run_zelvik(dir.path, {"-3", "out.pat", "in.set", "in.quest"}, {.timeout_ms = 20000});
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 253) << r.out;
  struct stat st;
  ASSERT_EQ(lstat((dir / "out.pat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(stray_files(dir.path).empty());
}

// An output reached through a chain of five links is built through them:
// the file at the end is replaced, every link stays.
TEST(BuildRunFaults, OutputThroughAChainOfFiveLinks) {
  scratch_dir dir;
  install_templates(dir, pattern_bytes(4096, 3), "");
  write_file(dir / "in.set", "");
  write_file(dir / "in.quest", "");
  ASSERT_EQ(run_zelvik(dir.path, {"-3", "ref.pat", "in.set", "in.quest"}).status, 0);
  fs::create_directory(dir / "deep");
  write_file(dir / "deep/real.pat", "earlier");
  fs::create_symlink("deep/real.pat", dir / "l5");
  for (int i = 4; i >= 1; --i) fs::create_symlink("l" + std::to_string(i + 1), dir / ("l" + std::to_string(i)));
  run_result r = run_zelvik(dir.path, {"-3", "l1", "in.set", "in.quest"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(read_file(dir / "deep/real.pat"), read_file(dir / "ref.pat"));
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(fs::is_symlink(dir / ("l" + std::to_string(i)))) << i;
  EXPECT_TRUE(stray_files(dir.path).empty());
  EXPECT_TRUE(stray_files(dir / "deep").empty());
}

// A build of /top.pat at the root of a file system (in a chroot of its
// own) is done: the temporary file and the flush are the root's.
TEST(BuildRunFaults, BuildAtTheRootOfAFileSystem) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
  GTEST_SKIP() << "the sanitizers' runtime needs /proc, which the chroot lacks";
#endif
  if (geteuid() != 0) GTEST_SKIP() << "chroot needs root";
  scratch_dir root;
  // The program and the libraries it loads, at their own paths.
  fs::copy_file(ZELVIK_BINARY, root / "zelvik");
  const run_result libs = run_program("/bin/sh", root.path, {"-c", std::string("ldd ") + ZELVIK_BINARY});
  std::istringstream lines(libs.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string lib = line.substr(slash, line.find(' ', slash) - slash);
    fs::create_directories(root.path + fs::path(lib).parent_path().string());
    fs::copy_file(lib, root.path + lib, fs::copy_options::overwrite_existing);
  }
  install_templates(root, pattern_bytes(4096, 4), "");
  write_file(root / "in.set", "");
  write_file(root / "in.quest", "");
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    if (chroot(root.path.c_str()) != 0 || chdir("/") != 0) _exit(120);
    execl("/zelvik", "/zelvik", "-3", "/top.pat", "/in.set", "/in.quest", nullptr);
    _exit(121);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(file_exists(root / "top.pat"));
  EXPECT_TRUE(stray_files(root.path).empty());
}

// Through strace, with its fault injection when `inject` is given.
run_result traced(const scratch_dir& dir, const std::string& program, const std::string& inject,
                  const std::vector<std::string>& args) {
  std::vector<std::string> all = {"-o", "trace"};
  if (!inject.empty()) all.insert(all.end(), {"-e", "inject=" + inject});
  all.push_back(program);
  all.insert(all.end(), args.begin(), args.end());
  return run_program("/usr/bin/strace", dir.path, all, {.timeout_ms = 20000});
}

// An interrupted write of the banner is written again: the banner shows.
TEST(BuildRunFaults, InterruptedWriteOfTheBannerIsMadeAgain) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "LeakSanitizer does not run under strace";
#endif
  if (system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  scratch_dir dir;
  install_templates(dir, pattern_bytes(4096, 5), "");
  write_file(dir / "in.set", "");
  write_file(dir / "in.quest", "");
  run_result r = traced(dir, ZELVIK_BINARY, "write:error=EINTR:when=1", {"-3", "out.pat", "in.set", "in.quest"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "---- MHP3rd Training Quest---- \n\nDone\n");
}

// A signal once the new file is in place (at the rename, at the flush of
// the directory, at the message) lets the run complete: Done, status 0,
// the new file. One before it changes nothing and ends the run by it.
TEST(BuildRunFaults, InterruptAfterThePublishCompletesTheRun) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "LeakSanitizer does not run under strace";
#endif
  if (system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  const struct {
    const char* inject;
    bool completes;
  } cases[] = {
      {"rename:signal=SIGTERM:when=1", true},
      {"fsync:signal=SIGINT:when=2", true},
      {"write:signal=SIGTERM:when=DONE", true},  // the write of Done
      {"fsync:signal=SIGTERM:when=1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inject);
    scratch_dir dir;
    install_templates(dir, pattern_bytes(4096, 6), "");
    write_file(dir / "in.set", "");
    write_file(dir / "in.quest", "");
    write_file(dir / "out.pat", "earlier");
    std::string inject = c.inject;
    if (const size_t at = inject.find("DONE"); at != std::string::npos) {
      // The writes of a run without faults, the last one Done's.
      traced(dir, ZELVIK_BINARY, "", {"-3", "out.pat", "in.set", "in.quest"});
      const std::string trace = read_file(dir / "trace");
      int writes = 0;
      for (size_t p = 0; (p = trace.find("\nwrite(", p)) != std::string::npos; ++p) ++writes;
      inject.replace(at, 4, std::to_string(writes));
      write_file(dir / "out.pat", "earlier");
    }
    run_result r = traced(dir, ZELVIK_BINARY, inject, {"-3", "out.pat", "in.set", "in.quest"});
    if (c.completes) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, "---- MHP3rd Training Quest---- \n\nDone\n");
      EXPECT_NE(read_file(dir / "out.pat"), "earlier");
    } else {
      EXPECT_NE(r.signal, 0);
      EXPECT_EQ(read_file(dir / "out.pat"), "earlier");
    }
    EXPECT_TRUE(stray_files(dir.path).empty());
  }
}

// Twenty builds at once onto one existing quest file, each from inputs of
// its own (another title, another weapon), for a few rounds: on the local
// disk every one completes, none taking another's temporary file for a
// leftover; the quest file is always exactly one completed build's, and
// nothing is left behind. The same on a FAT memory card through FUSE,
// whose driver says for a moment that a name another build is renaming a
// file onto does not exist.
TEST(BuildRunFaults, ConcurrentBuildsOntoOneQuestFile) {
  constexpr int kRuns = 20;
  scratch_dir dir;
  install_templates(dir, pattern_bytes(5000, 1), pattern_bytes(5000, 2));
  const std::string sets = read_file(example_file("sets.txt")), details = read_file(example_file("quest.txt"));
  std::vector<std::string> expected;
  for (int i = 0; i < kRuns; ++i) {
    const std::string n = std::to_string(i);
    std::string set = sets, detail = details;
    set.replace(set.find("3 41 0"), 6, "3 " + std::to_string(100 + i) + " 0");
    detail.replace(detail.find("Three Sets"), 10, "Run " + n);
    write_file(dir / ("in" + n + ".set"), set);
    write_file(dir / ("in" + n + ".quest"), detail);
    ASSERT_EQ(run_zelvik(dir.path, {"-3", "ref" + n + ".pat", "in" + n + ".set", "in" + n + ".quest"}).status, 0);
    expected.push_back(read_file(dir / ("ref" + n + ".pat")));
    for (int k = 0; k < i; ++k) ASSERT_NE(expected[k], expected[i]) << k << " " << i;
  }
  fs::create_directory(dir / "quests");
  scratch_dir card;
  fuse_medium medium(card, "fat16");
  std::vector<std::string> places = {dir / "quests"};
  if (medium.mounted) places.push_back(medium.path);
  for (const std::string& at : places) {
    SCOPED_TRACE(at);
    const std::string output = at + "/out.pat";
    write_file(output, "earlier");
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      std::vector<run_result> results(kRuns);
      std::vector<std::thread> runs;
      for (int i = 0; i < kRuns; ++i) {
        runs.emplace_back([&, i] {
          const std::string n = std::to_string(i);
          results[i] = run_zelvik(dir.path, {"-3", output, "in" + n + ".set", "in" + n + ".quest"});
        });
      }
      for (std::thread& t : runs) t.join();
      std::vector<std::string> completed;
      for (int i = 0; i < kRuns; ++i) {
        const run_result& r = results[i];
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(kBanner3) + "Done\n");
        if (r.status == 0) completed.push_back(expected[i]);
      }
      const std::string now = read_file(output);
      EXPECT_NE(std::find(completed.begin(), completed.end(), now), completed.end())
          << "the quest file is no completed build's";
      EXPECT_TRUE(stray_files(at).empty());
    }
  }
  if (!medium.mounted) GTEST_SKIP() << "built on the local disk only: the FAT memory card " << medium.skip_reason;
}

}  // namespace

#endif  // _WIN32
