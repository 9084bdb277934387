// The command line's messages within the process: formatted text, the
// statuses' messages and the core printer's lines, each on its stream and
// whole, with standard output and standard error caught in files.
#include "message.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <functional>
#include <string>

#include "test_support.h"

namespace {

struct captured {
  std::string out;
  std::string err;
  // On Windows the lines end with CR LF, held here as LF; whether some LF
  // came without its CR.
  bool bare_lf = false;
};

#if defined(_WIN32)
std::string as_lf(const std::string& text, bool& bare) {
  std::string lf;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) bare = true;
    lf += text[i];
  }
  return lf;
}
#endif

// What `write` puts on standard output and standard error, which are two
// files of a scratch directory meanwhile.
captured capture(const std::function<void()>& write) {
  scratch_dir dir;
  const std::string out_path = dir / "out", err_path = dir / "err";
#if defined(_WIN32)
  HANDLE files[2];
  const std::string* paths[2] = {&out_path, &err_path};
  for (int i = 0; i < 2; ++i) {
    files[i] = CreateFileW(to_path(*paths[i]).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  const HANDLE saved_out = GetStdHandle(STD_OUTPUT_HANDLE), saved_err = GetStdHandle(STD_ERROR_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, files[0]);
  SetStdHandle(STD_ERROR_HANDLE, files[1]);
  write();
  SetStdHandle(STD_OUTPUT_HANDLE, saved_out);
  SetStdHandle(STD_ERROR_HANDLE, saved_err);
  for (HANDLE h : files) CloseHandle(h);
  captured c;
  c.out = as_lf(read_file(out_path), c.bare_lf);
  c.err = as_lf(read_file(err_path), c.bare_lf);
  return c;
#else
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved[2] = {dup(1), dup(2)};
  const int files[2] = {open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                        open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
  for (int i = 0; i < 2; ++i) {
    dup2(files[i], i + 1);
    close(files[i]);
  }
  write();
  for (int i = 0; i < 2; ++i) {
    dup2(saved[i], i + 1);
    close(saved[i]);
  }
  return {read_file(out_path), read_file(err_path)};
#endif
}

// Formatted text goes to its stream as printf formats it, however long,
// what the arguments hold left as it is.
TEST(Message, FormattedTextArrivesWholeOnItsStream) {
  const std::string long_text(200000, 'x');
  const struct {
    const char* name;
    std::function<void()> write;
    std::string out;
    std::string err;
  } cases[] = {
      {"a line", [] { say_line("Done"); }, "Done\n", ""},
      {"formatted", [] { say("%s|%d|%5.2f\n", "%s {path}", -7, 1.5); }, "%s {path}|-7| 1.50\n", ""},
      {"an error", [] { say_error("zelvik-dump: %s\n", "cannot read q.pat"); }, "", "zelvik-dump: cannot read q.pat\n"},
      {"long", [&] { say_error("%s\n", long_text.c_str()); }, "", long_text + "\n"},
      {"nothing", [] { say("%s", ""); }, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const captured got = capture(c.write);
    EXPECT_TRUE(got.out == c.out) << got.out.substr(0, 200);
    EXPECT_TRUE(got.err == c.err) << got.err.substr(0, 200);
    EXPECT_FALSE(got.bare_lf);
  }
}

// How a run ends is said on its stream, with the path as it is shown, and
// the exit status comes back; a status of the core ends a run its way.
TEST(Message, StatusMessagesGoToTheirStreamWithTheirExitStatus) {
  const std::string long_path = std::string(100000, 'p') + "/q.pat";
  const struct {
    outcome what;
    zelvik_game game;
    const char* path;
    long long size;
    std::string out;
    std::string err;
    int exit_status;
  } cases[] = {
      {outcome::done, ZELVIK_MHP3RD, "q.pat", 0, "Done\n", "", 0},
      {outcome::cannot_create, ZELVIK_MHFU, "a%s{path}", 0, "Impossible de créer a%s{path}\n", "", 253},
      {outcome::cannot_write, ZELVIK_MHP3RD, long_path.c_str(), 0, "Impossible d'écrire " + long_path + "\n", "", 249},
      {outcome::cannot_write, ZELVIK_MHFU, "a\nb", 0, "Impossible d'écrire a\\nb\n", "", 249},
      {outcome::cannot_write, ZELVIK_MHFU, nullptr, 0, "Impossible d'écrire \n", "", 249},
      {outcome::missing_arguments, ZELVIK_MHFU, nullptr, 0, "Argument(s) manquant(s)\n", "", 255},
      {outcome::quest_too_short, ZELVIK_MHFU, "q.pat", 12, "",
       "zelvik-dump: q.pat is too short for an MHFU quest file: 12 bytes, at least 3101 needed\n", 1},
      {outcome::out_of_memory, ZELVIK_MHFU, "", 0, "", "zelvik: out of memory\n", 249},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out + c.err);
    int exit_status = -1;
    const captured got = capture([&] { exit_status = say_status(c.what, c.game, c.path, c.size); });
    EXPECT_TRUE(got.out == c.out) << got.out.substr(0, 200);
    EXPECT_TRUE(got.err == c.err) << got.err.substr(0, 200);
    EXPECT_FALSE(got.bare_lf);
    EXPECT_EQ(exit_status, c.exit_status);
  }
  int exit_status = -1;
  const captured got = capture([&] { exit_status = say_status(ZELVIK_TOO_MANY_SETS, ZELVIK_MHFU, "q.pat"); });
  EXPECT_EQ(got.out, "Impossible de mettre plus de 5 sets\n");
  EXPECT_EQ(exit_status, 1);
}

// The core's printer, started by the command line, writes each line to its
// stream: a skipped slot to standard output, a warning to standard error
// under the file's name as it was given.
TEST(Message, PrinterLinesGoToTheirStreams) {
  const std::string skipped = "No Set 2", bad = "bad value\n(the rest)", cut = "cut";
  const zelvik_diagnostic diagnostics[] = {
      {ZELVIK_SET_FILE, ZELVIK_SKIPPED_SLOT, 4, 1, skipped.data(), skipped.size()},
      {ZELVIK_SET_FILE, ZELVIK_WARNING, 7, -1, bad.data(), 9},
      {ZELVIK_QUEST_FILE, ZELVIK_WARNING, 0, -1, cut.data(), cut.size()},
  };
  const captured got = capture([&] {
    const run_printer printer("s%d {path}.set", nullptr, "q.pat");
    const zelvik_report report = zelvik_printer_report(printer.printer);
    for (const zelvik_diagnostic& d : diagnostics) report.sink(report.context, &d);
    zelvik_print_end(printer.printer);
  });
  EXPECT_EQ(got.out, "No Set 2\n");
  EXPECT_EQ(got.err, "s%d {path}.set:7: warning: bad value\nq.pat: warning: cut\n");
  EXPECT_FALSE(got.bare_lf);
}

// A name's control characters are shown as text, each C0 one, DEL and the
// C1 ones (U+0080 to U+009F in UTF-8); every other byte stays, the
// backslashes of a Windows path, UTF-8 letters and bytes of no character
// included.
TEST(Message, NamesShowTheirControlCharactersAsText) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"a\x1b[2J\nzelvik: forged", "a\\x1b[2J\\nzelvik: forged"},
      {"\r\t\x01\x1f\x7f", "\\r\\t\\x01\\x1f\\x7f"},
      {std::string("nul\0here", 8), "nul\\x00here"},
      {"c1 \xc2\x9b" "2J and \xc2\x80", "c1 \\xc2\\x9b2J and \\xc2\\x80"},
      {"not c1: \xc2\xa0 \xc2\x7f \xc3\x9b \xc2", "not c1: \xc2\xa0 \xc2\\x7f \xc3\x9b \xc2"},
      {"Qu\xc3\xaate \xe2\x82\xac.pat", "Qu\xc3\xaate \xe2\x82\xac.pat"},
      {"C:\\games\\q.pat \xff\xfe", "C:\\games\\q.pat \xff\xfe"},
      {" ~", " ~"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(shown_name(name), shown) << name;
}

}  // namespace
