// Helpers shared by the tests: scratch directories, whole-file reads and
// writes, synthetic templates, and running the real zelvik binaries in a
// working directory of their own (on Linux with fork and exec, on Windows
// with CreateProcessW). Paths are UTF-8 strings, as in the tools.
#ifndef ZELVIK_TEST_SUPPORT_H_
#define ZELVIK_TEST_SUPPORT_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "records.h"
#include "zelvik.h"

// A UTF-8 path as the file system library takes it, and back.
std::filesystem::path to_path(const std::string& utf8);
std::string from_path(const std::filesystem::path& path);

// The programs under test, and a file of the bundled examples.
std::string zelvik_binary();
std::string dump_binary();
std::string example_file(const std::string& name);

// A fresh directory, removed with everything in it when the test ends.
struct scratch_dir {
  std::string path;
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  // Names of the entries in the directory, sorted, without "template".
  std::vector<std::string> entries() const;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

// `text` with every LF turned into CR LF.
std::string with_crlf(const std::string& text);

// `size` bytes of a pattern that differs from 0 and from its neighbours
// almost everywhere, so that any byte a build changes shows.
std::string pattern_bytes(size_t size, unsigned seed);

// Puts template/template.bin and template/template_mhfu.bin into `dir`.
void install_templates(const scratch_dir& dir, const std::string& mhp3rd,
                       const std::string& mhfu);
void install_templates_at(const std::string& dir, const std::string& mhp3rd, const std::string& mhfu);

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

// Little-endian encoding of `value`'s low `bytes` bytes into `data` at `at`.
void put_le(std::string& data, size_t at, uint32_t value, int bytes);

enum class game_id { mhp3rd, mhfu };

// A set whose every value differs from the others, with `items` pairs.
set_record sample_set(int k, int items);

// A text input of the core over `bytes`: all at hand when `chunk` is 0, as
// the page gives them, else pulled at most `chunk` bytes at a time, as the
// command line gives a file. With `fail_at`, the read that would give the
// byte at that offset fails instead.
struct test_input {
  std::string bytes;
  size_t chunk = 0;
  int64_t fail_at = -1;
  size_t given = 0;
  zelvik_input input{};
  explicit test_input(std::string text, size_t chunk_size = 0, int64_t fail_offset = -1);
  test_input(const test_input&) = delete;
  test_input& operator=(const test_input&) = delete;
};

// The diagnostics of core calls, worded as the command line words them: a
// warning as "NAME:LINE: warning: TEXT" (a quest file's without the line),
// a skipped slot as "No Set N", each with a line end; the set file is
// named in.set, the details file in.quest and the quest file q.pat.
struct diagnostic_log {
  std::string warnings;
  std::string skipped;
  int count = 0;
  zelvik_report report();
};

// `bytes` with every range the details writer overwrites set to zero, as
// a details file without keywords leaves them (the ranges written out by
// hand, as each game's quest files hold them).
std::string with_details_cleared(std::string bytes, game_id g);

#endif  // ZELVIK_TEST_SUPPORT_H_
