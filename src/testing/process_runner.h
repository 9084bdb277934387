// Running the real zelvik programs as a user runs them: in a working
// directory of their own, their standard output and error read whole, on
// Linux with fork and exec (under limits, umasks, closed descriptors,
// ignored signals or another user, as a test asks), on Windows with
// CreateProcessW.
#ifndef ZELVIK_PROCESS_RUNNER_H_
#define ZELVIK_PROCESS_RUNNER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

// The programs under test.
std::string zelvik_binary();
std::string dump_binary();

struct run_result {
  int status = -1;  // exit status as the shell shows it, 128 + signal if killed
  int signal = 0;   // the signal that ended the program, if one did
  std::string out;
  std::string err;
  bool timed_out = false;  // killed for running past the timeout
  // On Windows the programs end their lines with CR LF, as Windows programs
  // do; `out` and `err` hold them as LF, and this says whether some LF came
  // without its CR.
  bool bare_lf = false;
};

// On Windows only the timeout applies; the tests that need the rest are
// Linux's alone.
struct run_options {
  int64_t file_size_limit = -1;  // RLIMIT_FSIZE in bytes, -1 for none
  int64_t memory_limit = -1;     // RLIMIT_AS in bytes, -1 for none
  int umask = 022;
  // Run as an unprivileged user even when the tests run as root, so that
  // permission bits are enforced.
  bool unprivileged = false;
  // Descriptors 0 to 2 to leave closed, as bits (1 for standard input).
  unsigned closed_fds = 0;
  // Standard output and error are pipes whose reader has gone.
  bool reader_gone = false;
  // Signals the program starts with ignored, as nohup starts it.
  std::vector<int> ignored_signals = {};
  // The program is killed past this, and the result says so.
  int timeout_ms = 120000;
  // Called with the process id once the program runs.
  std::function<void(int pid)> started = nullptr;
};

#if !defined(_WIN32)
// The user id an unprivileged run takes (the caller's own when not root).
unsigned unprivileged_uid();
#endif

// Runs `program` with `args` in `dir` as its working directory.
run_result run_program(const std::string& program, const std::string& dir,
                       const std::vector<std::string>& args, const run_options& options = {});

// The same for the zelvik binary.
inline run_result run_zelvik(const std::string& dir, const std::vector<std::string>& args,
                             const run_options& options = {}) {
  return run_program(zelvik_binary(), dir, args, options);
}

// The same for zelvik-dump.
inline run_result run_dump(const scratch_dir& dir, const std::vector<std::string>& args,
                           const run_options& options = {}) {
  return run_program(dump_binary(), dir.path, args, options);
}

// Names of the temporary files a build or a dump left in `dir`.
std::vector<std::string> stray_files(const std::string& dir);

// A quest build through the binary: `flag` is "-3" or "-U"; the set file and
// the details file are written into `dir` first. `output` is what the
// output path holds afterwards (empty when it does not exist).
struct build_result {
  run_result run;
  std::string output;
};
build_result build_quest(const scratch_dir& dir, const char* flag,
                         const std::string& set_text, const std::string& details_text);

#endif  // ZELVIK_PROCESS_RUNNER_H_
