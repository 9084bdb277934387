// Every system call that a build or a dump makes after start-up may fail:
// each occurrence of each is failed in turn with each errno, and
// interrupted by each signal a user or a closed pipe sends (strace's fault
// injection), and every run must end by itself and be all or nothing. A run
// that succeeds gives the right bytes, mode and owner, flushed before and
// after it is put in place; one that fails says so and leaves every output
// as it was and nothing behind; one interrupted leaves them all as they
// were, or all new once it has put them all in place; one killed leaves
// what the next run beside it removes, on the local disk and on a FAT
// memory card.
#include <gtest/gtest.h>

#include "fuse_medium.h"
#include "process_runner.h"

#if !defined(_WIN32)

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

const char* const kErrnos[] = {"EIO", "ENOSPC", "EDQUOT", "EINTR", "EAGAIN", "EACCES", "EPERM", "EROFS", "ENOMEM"};

// Calls that cannot fail, whose failure no program is written for. (The
// kernel's brk reports a failure by returning the old break, which an
// injected error cannot stand for.)
bool cannot_fail(const std::string& name) {
  static const char* const kNames[] = {"umask", "getpid", "getuid", "geteuid", "getgid", "getegid", "gettid",
                                       "exit_group", "rt_sigreturn", "brk"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// One way of running a tool, over outputs that are new or that exist.
struct scenario {
  const char* name;
  std::string program;
  std::vector<std::string> args;
  std::vector<std::string> outputs;
  bool outputs_exist;
  // Run as an ordinary user, in a directory of theirs, over their file:
  // what depends on who runs a build (a refused chown) is tried too.
  bool unprivileged = false;
};

// What an output is: its bytes, mode and owner; `exists` false if it is not.
struct file_state {
  bool exists = false;
  std::string bytes;
  unsigned mode = 0;
  unsigned uid = 0;
  bool operator==(const file_state&) const = default;
};

file_state state_of(const std::string& path) {
  file_state s;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.bytes = read_file(path);
  s.mode = st.st_mode & 07777;
  s.uid = st.st_uid;
  return s;
}

// Another user's file, which others may not read: what a replaced output
// must keep.
constexpr unsigned kOldMode = 0640;
unsigned old_owner() { return geteuid() == 0 ? 65534u : geteuid(); }

// A run's directory: the templates, the examples as inputs, a quest file
// to dump and, when they exist, the earlier outputs (on a medium that keeps
// no owners or permission bits, without them).
void set_up(const scenario& sc, const std::string& dir, const std::string& quest, bool owners = true) {
  install_templates_at(dir, pattern_bytes(5000, 1), pattern_bytes(5000, 2));
  write_file(dir + "/in.set", read_file(example_file("sets.txt")));
  write_file(dir + "/in.quest", read_file(example_file("quest.txt")));
  write_file(dir + "/q.pat", quest);
  for (const std::string& o : sc.outputs) {
    if (!sc.outputs_exist) continue;
    write_file(dir + "/" + o, "earlier " + o);
    if (!owners) continue;
    chmod((dir + "/" + o).c_str(), kOldMode);
    if (geteuid() == 0) {
      EXPECT_EQ(chown((dir + "/" + o).c_str(), old_owner(), static_cast<gid_t>(-1)), 0);
    }
  }
  if (sc.unprivileged && geteuid() == 0) {
    EXPECT_EQ(chown(dir.c_str(), unprivileged_uid(), unprivileged_uid()), 0);
  }
}

// The quest file the dumps read: the examples built over the templates.
std::string example_quest() {
  scratch_dir d;
  install_templates_at(d.path, pattern_bytes(5000, 1), pattern_bytes(5000, 2));
  write_file(d / "in.set", read_file(example_file("sets.txt")));
  write_file(d / "in.quest", read_file(example_file("quest.txt")));
  EXPECT_EQ(run_zelvik(d.path, {"-3", "q.pat", "in.set", "in.quest"}).status, 0);
  return read_file(d / "q.pat");
}

// The system calls of a trace, in order, as name and first argument.
struct call {
  std::string name;
  std::string first_argument;
};

std::vector<call> calls_of(const std::string& trace) {
  static const std::regex kLine(R"(^([a-z0-9_]+)\(([^,)]*))");
  std::vector<call> calls;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, kLine)) calls.push_back({m[1], m[2]});
  }
  return calls;
}

// The calls of a trace that a fault may hit: each occurrence of each call
// after start-up (from the first look at the standard descriptors on),
// with its number among the calls of its name, counted from the first
// call of the run.
struct call_point {
  std::string name;
  int when;
};

std::vector<call_point> call_points(const std::string& trace) {
  std::vector<call_point> points;
  std::map<std::string, int> seen;
  bool started = false;
  for (const call& c : calls_of(trace)) {
    ++seen[c.name];
    if (c.name == "fcntl" && c.first_argument == "0") started = true;
    // The handlers of the real-time signals are set in one loop: its
    // first and last signal stand for the ones between.
    const bool between = c.name == "rt_sigaction" && c.first_argument.rfind("SIGRT_", 0) == 0;
    if (started && !cannot_fail(c.name) && !between) points.push_back({c.name, seen[c.name]});
  }
  return points;
}

// Whether a trace shows each output flushed before it was put in place,
// and the directory flushed after the last.
bool flushed_around_publish(const std::string& trace) {
  static const std::regex kPublish(R"re(^(rename|renameat2|link)\(.*"[^"]*\.zelvik-[^"]*", .*"([^"]*)".*\) +=  ?0$)re");
  static const std::regex kSync(R"(^fsync\((\d+)\) += 0$)");
  // The directory the commit opens to lock and flush; a listing of it
  // (opendir's, O_NONBLOCK) is another descriptor.
  static const std::regex kDirectory(R"(^openat\(.*O_DIRECTORY.*\) += (\d+)$)");
  std::istringstream in(trace);
  bool file_synced = false, published = false, directory_synced = false;
  std::string directory_fd;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, kPublish) && m[2].str().find(".zelvik-") == std::string::npos) {
      if (!file_synced) return false;
      published = true;
      directory_synced = false;
    } else if (std::regex_search(line, m, kDirectory) && line.find("O_NONBLOCK") == std::string::npos) {
      directory_fd = m[1];
    } else if (std::regex_search(line, m, kSync)) {
      if (published && m[1] == directory_fd) directory_synced = true;
      file_synced = true;
    }
  }
  return published && directory_synced;
}

// Whether a trace shows an output put in place (a failure after that, in
// the flush of the directory, leaves the new file standing).
bool published_in(const std::string& trace) {
  static const std::regex kPublish(R"re(^(rename|renameat2|link)\(.*"[^"]*\.zelvik-[^"]*", .*\) += 0$)re");
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, kPublish) && line.find("O_DIRECTORY") == std::string::npos) return true;
  }
  return false;
}

// Runs `worker` on up to `most` threads at once (at least two), until
// each has returned.
template <typename Worker>
void run_on_threads(unsigned most, Worker& worker) {
  std::vector<std::thread> threads;
  const unsigned n = std::max(2u, std::min(most, std::thread::hardware_concurrency()));
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();
}

// A sweep's failures, in order, the first 40 shown (all of them with
// ZELVIK_SHOW_ALL set in the environment).
void expect_no_broken_promise(std::vector<std::string> failures, size_t runs) {
  std::sort(failures.begin(), failures.end());
  std::string shown;
  const size_t most = getenv("ZELVIK_SHOW_ALL") ? failures.size() : 40;
  for (size_t i = 0; i < failures.size() && i < most; ++i) shown += failures[i] + "\n";
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << runs << " runs broke the promise:\n" << shown;
}

// A build onto a new quest file and over one, a dump onto a new pair and,
// with -f, over one.
std::vector<scenario> tool_scenarios() {
  return {
    {"build, new output", zelvik_binary(), {"-3", "out.pat", "in.set", "in.quest"}, {"out.pat"}, false},
    {"build, existing output", zelvik_binary(), {"-3", "out.pat", "in.set", "in.quest"}, {"out.pat"}, true},
    {"dump, new outputs", dump_binary(), {"-3", "q.pat", "set.out", "det.out"}, {"set.out", "det.out"}, false},
    {"dump -f, existing outputs", dump_binary(), {"-3", "-f", "q.pat", "set.out", "det.out"},
     {"set.out", "det.out"}, true},
  };
}

TEST(PlatformPosix, EverySystemCallMayFail) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "LeakSanitizer does not run under strace";
#endif
  if (system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  scratch_dir top;
  const std::string quest_bytes = example_quest();
  std::vector<scenario> scenarios = tool_scenarios();
  scenarios.push_back({"build as an ordinary user, their output", top / "zelvik",
                       {"-U", "out.pat", "in.set", "in.quest"}, {"out.pat"}, true, true});
  // The ordinary user reaches the runs' directories, and a copy of the
  // program there (the build tree may lie where they cannot).
  fs::permissions(top.path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::copy_file(zelvik_binary(), top / "zelvik");
  fs::permissions(top / "zelvik", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                      fs::perms::group_read | fs::perms::others_read);

  struct job {
    const scenario* sc;
    std::string syscall;
    int when;  // counted from the first call of the run
    std::string error;  // or, when empty, the signal sent there
    bool burst;
    std::string signal = "";
  };
  std::vector<job> jobs;
  std::map<const scenario*, std::map<std::string, file_state>> expected;
  for (const scenario& sc : scenarios) {
    // A run as it goes without faults: its calls after start-up (from the
    // first look at the standard descriptors on), and what it makes.
    const std::string dir = top / ("reference-" + std::to_string(&sc - scenarios.data()));
    fs::create_directory(dir);
    set_up(sc, dir, quest_bytes);
    std::vector<std::string> args = {"-o", "trace", sc.program};
    args.insert(args.end(), sc.args.begin(), sc.args.end());
    ASSERT_EQ(run_program("/usr/bin/strace", dir, args, {.unprivileged = sc.unprivileged}).status, 0) << sc.name;
    const std::vector<call_point> points = call_points(read_file(dir + "/trace"));
    for (const call_point& c : points) {
      for (const char* e : kErrnos) jobs.push_back({&sc, c.name, c.when, e, false});
      jobs.push_back({&sc, c.name, c.when, "EINTR", true});
      for (const char* sig : {"SIGINT", "SIGTERM", "SIGHUP", "SIGPIPE", "SIGKILL"}) {
        jobs.push_back({&sc, c.name, c.when, "", false, sig});
      }
    }
    ASSERT_FALSE(points.empty()) << sc.name;
    EXPECT_TRUE(flushed_around_publish(read_file(dir + "/trace"))) << sc.name;
    for (const std::string& o : sc.outputs) {
      file_state s = state_of(dir + "/" + o);
      expected[&sc][o] = s;
      EXPECT_EQ(s.mode, sc.outputs_exist ? kOldMode : 0644u) << sc.name << " " << o;
      if (sc.outputs_exist) {
        EXPECT_EQ(s.uid, old_owner()) << sc.name << " " << o;
      }
    }
  }

  std::mutex failures_lock;
  std::vector<std::string> failures;
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i; (i = next++) < jobs.size();) {
      const job& j = jobs[i];
      const std::string dir = top / ("run-" + std::to_string(i));
      fs::create_directory(dir);
      set_up(*j.sc, dir, quest_bytes);
      std::map<std::string, file_state> before;
      for (const std::string& o : j.sc->outputs) before[o] = state_of(dir + "/" + o);
      const std::string when = j.burst ? std::to_string(j.when) + ".." + std::to_string(j.when + 4)
                                       : std::to_string(j.when);
      const std::string fault = j.signal.empty() ? "error=" + j.error : "signal=" + j.signal;
      std::vector<std::string> args = {"-o", "trace", "-e", "inject=" + j.syscall + ":" + fault + ":when=" + when,
                                       j.sc->program};
      args.insert(args.end(), j.sc->args.begin(), j.sc->args.end());
      const run_result r =
          run_program("/usr/bin/strace", dir, args, {.unprivileged = j.sc->unprivileged, .timeout_ms = 20000});
      const std::string trace = file_exists(dir + "/trace") ? read_file(dir + "/trace") : "";
      std::string what;
      if (r.timed_out) {
        what = "did not end";
      } else if (j.signal == "SIGKILL") {
        // Killed anywhere: each output as it was or new (a dump killed
        // between its two renames has one of each); the next run that
        // writes beside them removes what the killed one left, but for an
        // earlier file it kept aside.
        for (const std::string& o : j.sc->outputs) {
          const file_state now = state_of(dir + "/" + o);
          if (!(now == before[o]) && !(now == expected[j.sc][o])) what += o + " neither as before nor new; ";
        }
        const run_result next = run_program(j.sc->unprivileged ? top / "zelvik" : zelvik_binary(), dir,
                                            {"-3", "next.pat", "in.set", "in.quest"},
                                            {.unprivileged = j.sc->unprivileged, .timeout_ms = 20000});
        if (next.status != 0) what += "the next run failed; ";
        for (const std::string& name : stray_files(dir)) {
          if (name.rfind(".zelvik-earlier-", 0) != 0) what += "the next run left " + name + "; ";
        }
        if (what.empty()) {
          fs::remove_all(dir);
          continue;
        }
      } else if (!j.signal.empty()) {
        // Interrupted anywhere: every output as it was, or, once the run
        // has put them all in place, every one new.
        bool all_before = true, all_new = true;
        for (const std::string& o : j.sc->outputs) {
          const file_state now = state_of(dir + "/" + o);
          all_before = all_before && now == before[o];
          all_new = all_new && now == expected[j.sc][o];
        }
        if (!all_before && !all_new) what += "outputs neither all as before nor all new; ";
        // Ended by the signal: the run changed nothing. Past the point of
        // no return it completes as a success.
        if (r.signal != 0 && !all_before) what += "ended by the signal after changing the outputs; ";
        if (r.status == 0 && !all_new) what += "a success without every output new; ";
      } else if (r.status == 0) {
        for (const std::string& o : j.sc->outputs) {
          if (!(state_of(dir + "/" + o) == expected[j.sc][o])) what += o + " is not what it should be; ";
        }
        if (!flushed_around_publish(trace)) what += "not flushed before and after the publish; ";
      } else {
        const bool new_stands = published_in(trace);
        for (const std::string& o : j.sc->outputs) {
          const file_state now = state_of(dir + "/" + o);
          // Past the publish only the flush of the directory can fail: the
          // new files stand, as the README says.
          if (!(now == before[o]) && !(new_stands && now == expected[j.sc][o])) what += o + " changed; ";
        }
        if (r.out.empty() && r.err.empty()) what += "failed without a message; ";
      }
      if (!stray_files(dir).empty()) what += "left " + stray_files(dir)[0] + " behind; ";
      if (what.empty()) {
        fs::remove_all(dir);
        continue;
      }
      std::lock_guard<std::mutex> lock(failures_lock);
      failures.push_back(std::string(j.sc->name) + ": " + j.syscall + " #" + std::to_string(j.when) + " " + j.error + j.signal +
                         (j.burst ? " burst" : "") + " (status " + std::to_string(r.status) + "): " + what + r.out + r.err);
    }
  };
  run_on_threads(16, worker);
  expect_no_broken_promise(failures, jobs.size());
}

// Killed at every call on the memory card: a build and a dump whose
// directory is on a FAT16 image mounted through FUSE. There no file has a
// second name, so a dump keeps an earlier file aside by renaming it, and
// one killed between that rename and the next leaves the output's name
// missing. Whatever the kill left, the next build there completes and
// settles it: no temporary file stays, each output is as it was or new,
// and nothing of the player's is lost (an output that a run which did not
// put them all in place left changed has its earlier content in a file
// kept aside beside it, and every kept file that stays holds its output's
// earlier content and is named by that build). Stopped at every call by
// SIGTERM, which the programs catch, a run leaves every output as it was
// and nothing of its own, or completes with every output new.
TEST(PlatformPosix, KilledAtEveryCallOnAFatMedium) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "LeakSanitizer does not run under strace";
#endif
  if (system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  // fusefat serves one call at a time: the runs are spread over a few
  // media, several at once on each.
  constexpr size_t kMedia = 4;
  std::vector<std::unique_ptr<scratch_dir>> homes;
  std::vector<std::unique_ptr<fuse_medium>> media;
  for (size_t m = 0; m < kMedia; ++m) {
    homes.push_back(std::make_unique<scratch_dir>());
    media.push_back(std::make_unique<fuse_medium>(*homes.back(), "fat16"));
    if (!media.back()->mounted) GTEST_SKIP() << media.back()->skip_reason;
    // The runs' directories in one below the root, which FAT16 gives room
    // for only 512 entries.
    fs::create_directory(media.back()->path + "/runs");
  }
  const std::string quest_bytes = example_quest();
  const std::vector<scenario> scenarios = tool_scenarios();
  // What an output holds; the medium keeps no owners or modes of its own.
  auto content_of = [](const std::string& path) {
    file_state s;
    s.exists = file_exists(path);
    if (s.exists) s.bytes = read_file(path);
    return s;
  };
  // Killed there, or stopped by a signal the program catches.
  struct job {
    const scenario* sc;
    call_point at;
    const char* signal;
  };
  std::vector<job> jobs;
  std::map<const scenario*, std::map<std::string, file_state>> expected;
  scratch_dir traces;
  for (const scenario& sc : scenarios) {
    // The run without a fault, on the medium: its calls, and what it makes.
    const std::string dir = media[0]->path + "/reference-" + std::to_string(&sc - scenarios.data());
    const std::string trace = traces / std::to_string(&sc - scenarios.data());
    fs::create_directory(dir);
    set_up(sc, dir, quest_bytes, false);
    std::vector<std::string> args = {"-o", trace, sc.program};
    args.insert(args.end(), sc.args.begin(), sc.args.end());
    ASSERT_EQ(run_program("/usr/bin/strace", dir, args).status, 0) << sc.name;
    const std::vector<call_point> points = call_points(read_file(trace));
    ASSERT_FALSE(points.empty()) << sc.name;
    for (const call_point& c : points) {
      for (const char* sig : {"SIGKILL", "SIGTERM"}) jobs.push_back({&sc, c, sig});
    }
    for (const std::string& o : sc.outputs) expected[&sc][o] = content_of(dir + "/" + o);
    EXPECT_TRUE(stray_files(dir).empty()) << sc.name;
  }

  std::mutex failures_lock;
  std::vector<std::string> failures;
  std::atomic<size_t> next{0}, killed{0};
  auto worker = [&] {
    for (size_t i; (i = next++) < jobs.size();) {
      const job& j = jobs[i];
      const std::string dir = media[i % kMedia]->path + "/runs/run-" + std::to_string(i);
      fs::create_directory(dir);
      set_up(*j.sc, dir, quest_bytes, false);
      std::map<std::string, file_state> before;
      for (const std::string& o : j.sc->outputs) before[o] = content_of(dir + "/" + o);
      std::vector<std::string> args = {"-o", "/dev/null", "-e",
                                       "inject=" + j.at.name + ":signal=" + j.signal + ":when=" + std::to_string(j.at.when),
                                       j.sc->program};
      args.insert(args.end(), j.sc->args.begin(), j.sc->args.end());
      const run_result r = run_program("/usr/bin/strace", dir, args, {.timeout_ms = 20000});
      const bool caught = std::string(j.signal) != "SIGKILL";
      std::string what;
      if (caught) {
        // A caught signal: every output as it was and nothing of the run
        // left, or, once the run has put them all in place, all new and
        // status 0.
        bool all_before = true, all_new = true;
        for (const std::string& o : j.sc->outputs) {
          all_before = all_before && content_of(dir + "/" + o) == before[o];
          all_new = all_new && content_of(dir + "/" + o) == expected[j.sc][o];
        }
        if (r.signal == SIGTERM && !all_before) what += "ended by the signal after changing the outputs; ";
        if (r.status == 0 && !all_new) what += "a success without every output new; ";
        if (r.signal != SIGTERM && r.status != 0) what += "neither ended by the signal nor a success; ";
        if (!stray_files(dir).empty()) what += "left " + stray_files(dir)[0] + "; ";
      } else if (r.signal == SIGKILL) {
        ++killed;
      }
      const run_result after =
          run_zelvik(dir, {"-3", "next.pat", "in.set", "in.quest"}, {.timeout_ms = 20000});
      if (r.timed_out || after.timed_out) what += "a run did not end; ";
      if (after.status != 0 || after.out.find("Done") == std::string::npos) what += "the next run failed; ";
      std::map<std::string, std::vector<std::string>> kept;  // the kept files that stay, by output
      for (const std::string& name : stray_files(dir)) {
        constexpr size_t kKept = sizeof ".zelvik-earlier-XXXXXX-" - 1;  // then the output's name
        const std::string output = name.size() > kKept ? name.substr(kKept) : "";
        if (name.rfind(".zelvik-earlier-", 0) != 0) {
          what += "the next run left " + name + "; ";
        } else if (!before.contains(output) || !before[output].exists ||
                   read_file(dir + "/" + name) != before[output].bytes) {
          what += name + " is no output's earlier content; ";
        } else {
          kept[output].push_back(name);
          if (after.err.find(name) == std::string::npos) what += "the next run did not name " + name + "; ";
        }
      }
      bool all_new = true;
      for (const std::string& o : j.sc->outputs) all_new = all_new && content_of(dir + "/" + o) == expected[j.sc][o];
      for (const std::string& o : j.sc->outputs) {
        const file_state now = content_of(dir + "/" + o);
        if (!(now == before[o]) && !(now == expected[j.sc][o])) what += o + " neither as before nor new; ";
        if (before[o].exists && !(now == before[o]) && !all_new && kept[o].empty()) {
          what += o + "'s earlier content is lost; ";
        }
      }
      // (The run's directory stays: fusefat refuses to remove some emptied
      // directories, and the image goes at the end.)
      if (what.empty()) continue;
      std::lock_guard<std::mutex> lock(failures_lock);
      failures.push_back(std::string(j.sc->name) + ": " + j.signal + " at " + j.at.name + " #" + std::to_string(j.at.when) +
                         " (status " + std::to_string(r.status) + "): " + what + after.out + after.err);
    }
  };
  run_on_threads(4 * kMedia, worker);
  expect_no_broken_promise(failures, jobs.size());
  // Every run was killed where its call was counted: none ran past its
  // fault unhurt. (Each sent a caught signal ended by it, or completed.)
  EXPECT_EQ(killed, jobs.size() / 2);
  RecordProperty("runs", static_cast<int>(jobs.size()));
}

// A folder with templates, empty inputs and a quest file to dump.
void set_up_folder(const scratch_dir& dir) {
  install_templates(dir, pattern_bytes(4000, 1), pattern_bytes(4000, 2));
  write_file(dir / "in.set", "");
  write_file(dir / "in.quest", "");
  write_file(dir / "q.pat", std::string(3101, '\0'));
}

// Things named as the earlier files that stopped runs keep aside, which no
// run of ours made, found by a build or a dump beside them: each is left
// exactly as it is and named once. A kept file that a link at its output
// points to is the only copy of its text: it stays, and so does the link.
// A foreign owner counts only where the run is root (in a sticky folder
// that everyone may write to, of root, the file of another user).
TEST(PlatformPosix, FilesThatNoStoppedRunKeptAsideAreLeftAsTheyAre) {
  for (const char* tool : {"zelvik", "zelvik-dump"}) {
    SCOPED_TRACE(tool);
    scratch_dir dir;
    set_up_folder(dir);
    const bool root = geteuid() == 0;
    if (root) chmod(dir.path.c_str(), 01777);
    write_file(dir / ".zelvik-earlier-AAAAAA-x.bin", "the only copy");
    ASSERT_EQ(symlink(".zelvik-earlier-AAAAAA-x.bin", (dir / "x.bin").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / ".zelvik-earlier-BBBBBB-fifo.txt").c_str(), 0600), 0);
    fs::create_directory(dir / ".zelvik-earlier-CCCCCC-photos");
    write_file(dir / ".zelvik-earlier-DDDDDD-.zelvik-EEEEEE", "a temporary file's name");
    write_file(dir / "elsewhere", "a file of the player's");
    ASSERT_EQ(symlink("elsewhere", (dir / ".zelvik-earlier-FFFFFF-link.txt").c_str()), 0);
    write_file(dir / ".zelvik-earlier-GGGGGG-theirs.txt", "another user's text");
    if (root) {
      EXPECT_EQ(chown((dir / ".zelvik-earlier-GGGGGG-theirs.txt").c_str(), 65534, 65534), 0);
    }
    const run_result r = std::string(tool) == "zelvik" ? run_zelvik(dir.path, {"-U", "out.pat", "in.set", "in.quest"})
                                                       : run_dump(dir, {"-U", "q.pat", "s.txt", "d.txt"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string said = std::string(tool) + ": ";
    const std::string left = " as it is: it may not be a file that a stopped run kept aside\n";
    std::string expected = said + ".zelvik-earlier-AAAAAA-x.bin holds the earlier content of x.bin, kept aside by a "
                                  "stopped run; check it, then delete it\n" +
                           said + "left .zelvik-earlier-BBBBBB-fifo.txt" + left + said +
                           "left .zelvik-earlier-CCCCCC-photos" + left + said +
                           "left .zelvik-earlier-DDDDDD-.zelvik-EEEEEE" + left + said +
                           "left .zelvik-earlier-FFFFFF-link.txt" + left;
    if (root) {
      expected += said + "left .zelvik-earlier-GGGGGG-theirs.txt" + left;
    } else {
      EXPECT_EQ(read_file(dir / "theirs.txt"), "another user's text");  // the user's own: put back
    }
    EXPECT_EQ(r.err, expected);
    EXPECT_EQ(read_file(dir / ".zelvik-earlier-AAAAAA-x.bin"), "the only copy");
    EXPECT_EQ(read_file(dir / "x.bin"), "the only copy");
    EXPECT_TRUE(fs::is_fifo(dir / ".zelvik-earlier-BBBBBB-fifo.txt"));
    EXPECT_TRUE(fs::is_directory(dir / ".zelvik-earlier-CCCCCC-photos"));
    EXPECT_EQ(read_file(dir / ".zelvik-earlier-DDDDDD-.zelvik-EEEEEE"), "a temporary file's name");
    EXPECT_TRUE(fs::is_symlink(dir / ".zelvik-earlier-FFFFFF-link.txt"));
    EXPECT_EQ(read_file(dir / "elsewhere"), "a file of the player's");
    if (root) {
      EXPECT_EQ(read_file(dir / ".zelvik-earlier-GGGGGG-theirs.txt"), "another user's text");
    }
    for (const char* output : {"fifo.txt", "photos", "link.txt", ".zelvik-EEEEEE"}) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(dir / output))) << output;
    }
    if (root) {
      EXPECT_FALSE(fs::exists(dir / "theirs.txt"));
    }
  }
}

// Run by an ordinary user, in a folder of theirs: their own kept file goes
// back, another user's (root's) is left as it is, and named.
TEST(PlatformPosix, AnOrdinaryUserSettlesOnlyTheirOwnKeptFiles) {
  if (geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to make";
  scratch_dir top;
  chmod(top.path.c_str(), 0755);
  const std::string dir = top / "home";
  fs::create_directory(dir);
  install_templates_at(dir, pattern_bytes(4000, 1), pattern_bytes(4000, 2));
  write_file(dir + "/in.set", "");
  write_file(dir + "/in.quest", "");
  write_file(dir + "/.zelvik-earlier-AAAAAA-mine.txt", "my text");
  write_file(dir + "/.zelvik-earlier-BBBBBB-roots.txt", "root's text");
  fs::copy_file(zelvik_binary(), top / "zelvik");
  chmod((top / "zelvik").c_str(), 0755);
  for (const char* name : {"", "/in.set", "/in.quest", "/template", "/template/template.bin",
                           "/template/template_mhfu.bin", "/.zelvik-earlier-AAAAAA-mine.txt"}) {
    EXPECT_EQ(chown((dir + name).c_str(), unprivileged_uid(), unprivileged_uid()), 0) << name;
  }
  const run_result r = run_program(top / "zelvik", dir, {"-U", "out.pat", "in.set", "in.quest"},
                                   {.unprivileged = true});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "zelvik: put back mine.txt, which a stopped run had kept aside as .zelvik-earlier-AAAAAA-mine.txt\n"
                   "zelvik: left .zelvik-earlier-BBBBBB-roots.txt as it is: it may not be a file that a stopped run "
                   "kept aside\n");
  EXPECT_EQ(read_file(dir + "/mine.txt"), "my text");
  EXPECT_EQ(read_file(dir + "/.zelvik-earlier-BBBBBB-roots.txt"), "root's text");
  EXPECT_FALSE(file_exists(dir + "/roots.txt"));
}

// The same folder spelt two ways by a dump's two outputs is one folder: a
// kept file of the second output stays, and is named, as with one
// spelling, and the dump's file takes its place.
TEST(PlatformPosix, OneFolderSpeltTwoWaysIsOneFolder) {
  for (const char* spelling : {"a/d.txt", "a/../a/d.txt", "./a//d.txt"}) {
    SCOPED_TRACE(spelling);
    scratch_dir dir;
    set_up_folder(dir);
    fs::create_directory(dir / "a");
    write_file(dir / "a/.zelvik-earlier-AAAAAA-d.txt", "the player's details");
    const run_result r = run_dump(dir, {"-3", "-f", "q.pat", "a/s.txt", spelling});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "zelvik-dump: a/.zelvik-earlier-AAAAAA-d.txt holds the earlier content of d.txt, kept aside by "
                     "a stopped run; check it, then delete it\n");
    EXPECT_EQ(read_file(dir / "a/.zelvik-earlier-AAAAAA-d.txt"), "the player's details");
    EXPECT_NE(read_file(dir / "a/d.txt").find("TITLE:"), std::string::npos);
  }
}

// Names are shown with their control characters as text: a planted kept
// file's name cannot clear the screen or forge a line.
TEST(PlatformPosix, ControlCharactersInNamesAreShownAsText) {
  scratch_dir dir;
  set_up_folder(dir);
  write_file(dir / ".zelvik-earlier-AAAAAA-a\x1b[2J\nzelvik: forged line", "kept");
  write_file(dir / "a\x1b[2J\nzelvik: forged line", "standing");
  const run_result r = run_zelvik(dir.path, {"-U", "out.pat", "in.set", "in.quest"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "zelvik: .zelvik-earlier-AAAAAA-a\\x1b[2J\\nzelvik: forged line holds the earlier content of "
                   "a\\x1b[2J\\nzelvik: forged line, kept aside by a stopped run; check it, then delete it\n");
}

// A process that holds the lock of a folder, as `flock -x DIR sleep` does,
// until it is stopped.
struct folder_lock {
  pid_t pid = -1;
  explicit folder_lock(const std::string& dir) {
    pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      execlp("flock", "flock", "-x", dir.c_str(), "sleep", "120", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Held once another lock of it cannot be had.
    for (int i = 0; i < 400 && system(("flock -n " + dir + " true").c_str()) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~folder_lock() { release(); }
  void release() {
    if (pid < 0) return;
    kill(-pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
};

// The folder's lock held by another program: the run waits for it, says so
// once after a few seconds, and completes once it is let go; Ctrl-C while
// it waits ends it with nothing changed.
TEST(PlatformPosix, ARunWaitsForTheFoldersLockAndSaysSo) {
  if (system("flock -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "flock (util-linux) is not installed";
  scratch_dir dir;
  set_up_folder(dir);
  write_file(dir / "out.pat", "earlier");
  {
    folder_lock lock(dir.path);
    run_options o;
    o.started = [&](int) {
      std::thread([&lock] {
        std::this_thread::sleep_for(std::chrono::milliseconds(4000));
        lock.release();
      }).detach();
    };
    const auto start = std::chrono::steady_clock::now();
    const run_result r = run_zelvik(dir.path, {"-U", "out.pat", "in.set", "in.quest"}, o);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "zelvik: waiting for another zelvik run in . (Ctrl-C to stop)\n");
    EXPECT_NE(read_file(dir / "out.pat"), "earlier");
  }
  write_file(dir / "out.pat", "earlier");
  folder_lock lock(dir.path);
  run_options o;
  o.started = [](int pid) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    kill(pid, SIGINT);
  };
  const run_result r = run_dump(dir, {"-U", "-f", "q.pat", "out.pat", "d.txt"}, o);
  EXPECT_EQ(r.signal, SIGINT);
  EXPECT_EQ(r.err, "zelvik-dump: waiting for another zelvik run in . (Ctrl-C to stop)\n");
  EXPECT_EQ(read_file(dir / "out.pat"), "earlier");
  EXPECT_FALSE(file_exists(dir / "d.txt"));
  EXPECT_TRUE(stray_files(dir.path).empty());
}

// In a folder that is not the run's own, a lock held by a program of
// another user is waited for only so long: then the run says so and stops,
// with nothing changed.
TEST(PlatformPosix, AnotherUsersLockInAFolderNotOurOwnIsNotWaitedForEver) {
  if (geteuid() != 0) GTEST_SKIP() << "a lock of another user needs root";
  if (system("flock -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "flock (util-linux) is not installed";
  scratch_dir top;
  chmod(top.path.c_str(), 0755);
  const std::string dir = top / "shared";
  fs::create_directory(dir);
  chmod(dir.c_str(), 01777);  // root's, and everyone's to write in
  install_templates_at(dir, pattern_bytes(4000, 1), pattern_bytes(4000, 2));
  write_file(dir + "/in.set", "");
  write_file(dir + "/in.quest", "");
  fs::copy_file(zelvik_binary(), top / "zelvik");
  chmod((top / "zelvik").c_str(), 0755);
  folder_lock lock(dir);
  const auto start = std::chrono::steady_clock::now();
  const run_result r = run_program(top / "zelvik", dir, {"-U", "out.pat", "in.set", "in.quest"},
                                   {.unprivileged = true, .timeout_ms = 60000});
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::seconds(20));
  EXPECT_LT(waited, std::chrono::seconds(40));
  EXPECT_EQ(r.status, 253);
  EXPECT_EQ(r.err, "zelvik: waiting for another zelvik run in . (Ctrl-C to stop)\n"
                   "zelvik: cannot write out.pat: another user's program holds its folder's lock\n");
  EXPECT_FALSE(file_exists(dir + "/out.pat"));
  EXPECT_TRUE(stray_files(dir).empty());
}

// A dump whose kept files cannot be removed (every unlink fails) says so
// at once, naming each and what it holds; both outputs stand, and the
// kept files take a name that tells a later run what they are.
TEST(PlatformPosix, KeptFilesThatCannotBeRemovedAreSaidAtOnce) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "LeakSanitizer does not run under strace";
#endif
  if (system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  scratch_dir dir;
  set_up_folder(dir);
  write_file(dir / "s.txt", "earlier sets");
  write_file(dir / "d.txt", "earlier details");
  const run_result r = run_program("/usr/bin/strace", dir.path,
                                   {"-o", "/dev/null", "-e", "inject=unlink:error=EIO", dump_binary(), "-U", "-f",
                                    "q.pat", "s.txt", "d.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> kept = stray_files(dir.path);
  std::sort(kept.begin(), kept.end());
  ASSERT_EQ(kept.size(), 2u);
  std::map<std::string, std::string> held;  // output -> its kept file
  for (const std::string& k : kept) {
    ASSERT_EQ(k.rfind(".zelvik-unremoved-", 0), 0u) << k;
    held[k.substr(sizeof ".zelvik-unremoved-XXXXXX-" - 1)] = k;
  }
  EXPECT_EQ(read_file(dir / held["s.txt"]), "earlier sets");
  EXPECT_EQ(read_file(dir / held["d.txt"]), "earlier details");
  EXPECT_EQ(r.err, "zelvik-dump: cannot remove " + held["s.txt"] +
                       ", which holds the earlier content of s.txt: Input/output error; check it, then delete it\n"
                       "zelvik-dump: cannot remove " + held["d.txt"] +
                       ", which holds the earlier content of d.txt: Input/output error; check it, then delete it\n");
  // A later run names them as such, and leaves them.
  const run_result later = run_zelvik(dir.path, {"-U", "out.pat", "in.set", "in.quest"});
  EXPECT_EQ(later.status, 0);
  EXPECT_EQ(later.err, "zelvik: " + kept[0] + " holds the earlier content of " + kept[0].substr(25) +
                           ", kept by a run that could not remove it; check it, then delete it\nzelvik: " + kept[1] +
                           " holds the earlier content of " + kept[1].substr(25) +
                           ", kept by a run that could not remove it; check it, then delete it\n");
  EXPECT_EQ(stray_files(dir.path).size(), 2u);
}

// A file system image of its own, mounted by loop in `dir` while the test
// runs.
struct loop_mount {
  std::string image, point;
  bool mounted = false;
  loop_mount(const scratch_dir& dir, const std::string& mkfs) : image(dir / "image"), point(dir / "mnt") {
    fs::create_directory(point);
    mounted = system(("truncate -s 512M " + image + " && " + mkfs + " " + image + " >/dev/null 2>&1 && mount -o loop " +
                      image + " " + point + " 2>/dev/null").c_str()) == 0;
  }
  ~loop_mount() {
    if (mounted && system(("umount " + point).c_str()) != 0) umount2(point.c_str(), MNT_DETACH);
  }
};

// On btrfs and XFS the quest file is the template's clone: it shares the
// template's blocks, and holds the right bytes all the same.
TEST(PlatformPosix, CopyOnWriteFileSystemsShareTheTemplatesBlocks) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a file system image needs root";
  const std::string tpl = pattern_bytes(8 << 20, 11);
  scratch_dir plain;
  install_templates(plain, tpl, tpl);
  write_file(plain / "in.set", read_file(example_file("sets.txt")));
  write_file(plain / "in.quest", read_file(example_file("quest.txt")));
  ASSERT_EQ(run_zelvik(plain.path, {"-U", "out.pat", "in.set", "in.quest"}).status, 0);
  const std::string expected = read_file(plain / "out.pat");
  for (const char* mkfs : {"mkfs.btrfs -q", "mkfs.xfs -q -m reflink=1"}) {
    SCOPED_TRACE(mkfs);
    if (system((std::string("command -v ") + std::string(mkfs).substr(0, std::string(mkfs).find(' ')) +
                " >/dev/null").c_str()) != 0) {
      GTEST_SKIP() << mkfs << " is not installed (btrfs-progs, xfsprogs)";
    }
    scratch_dir dir;
    loop_mount disk(dir, mkfs);
    if (!disk.mounted) GTEST_SKIP() << "cannot mount a loop image here";
    install_templates_at(disk.point, tpl, tpl);
    write_file(disk.point + "/in.set", read_file(example_file("sets.txt")));
    write_file(disk.point + "/in.quest", read_file(example_file("quest.txt")));
    EXPECT_EQ(system(("sync -f " + disk.point).c_str()), 0);
    ASSERT_EQ(run_zelvik(disk.point, {"-U", "out.pat", "in.set", "in.quest"}).status, 0);
    EXPECT_EQ(read_file(disk.point + "/out.pat"), expected);
    const run_result extents = run_program("/usr/sbin/filefrag", disk.point, {"-v", "out.pat"});
    EXPECT_NE(extents.out.find("shared"), std::string::npos) << extents.out;
  }
}

}  // namespace

#endif  // !_WIN32
