// Helpers shared by the tests, all within the test process: scratch
// directories, whole-file reads and writes, synthetic templates, and the
// core's inputs and diagnostics as the tests feed and read them. Running
// the programs themselves is process_runner.h's. Paths are UTF-8 strings,
// as in the tools.
#ifndef ZELVIK_TEST_SUPPORT_H_
#define ZELVIK_TEST_SUPPORT_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "records.h"
#include "zelvik.h"

// A UTF-8 path as the file system library takes it, and back.
std::filesystem::path to_path(const std::string& utf8);
std::string from_path(const std::filesystem::path& path);

// A file of the bundled examples.
std::string example_file(const std::string& name);

#if defined(_WIN32)
// A file beside the test program: under Wine the build puts the programs
// and the examples there.
std::string beside_tests(const std::string& name);
#endif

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
