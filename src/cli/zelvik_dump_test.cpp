// zelvik-dump through the real binaries: a quest file built by zelvik,
// dumped and built again from the dump onto the same template comes out
// byte for byte the same; what the formats cannot give is warned about.
#include <gtest/gtest.h>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <regex>
#include <thread>

#include "process_runner.h"

namespace {

#if defined(_WIN32)
// What Windows (or Wine) says an error is, as the programs word it.
std::string system_text(unsigned long code) {
  char text[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                           MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.')) --n;
  return std::string(text, n);
}
#endif

std::string set_block(const std::string& pieces, const std::string& items) {
  return "BEGIN SET:\n" + pieces + "OBJETS:\n" + items;
}

// The numbers run from 1 to 31 without a repeat, five pieces of five and six for ARME, so a value
// that lands in another's place changes the file.
const std::string kPlainPieces =
    "TORSE:\n1 2 3 4 5\nGANTS:\n6 7 8 9 10\nTAILLE:\n11 12 13 14 15\n"
    "JAMBES:\n16 17 18 19 20\nCASQUE:\n21 22 23 24 25\nARME:\n26 27 28 29 30 31\n";

std::string twenty_items() {
  std::string t = "20\n";
  for (int i = 1; i <= 20; ++i) t += std::to_string(i * 3) + "," + std::to_string(i) + "\n";
  return t;
}

// One pair of input texts for BuildDumpBuildGivesTheSameQuestFile. Each line of warnings must end
// with a line end, because the test splits the text at line ends and would drop an unfinished last
// line.
struct round_trip_case {
  const char* name;
  std::string sets;
  std::string details;
  std::string warnings = "";  // what the dump prints, after "q.pat: warning: "
};

std::vector<round_trip_case> round_trip_cases() {
  const std::string examples_sets = read_file(example_file("sets.txt"));
  const std::string examples_quest = read_file(example_file("quest.txt"));
  return {
      {"the bundled examples", examples_sets, examples_quest},
      {"empty inputs", "", ""},
      {"negative values",
       "1\n" + set_block("TORSE:\n-1 -2 -3 -4 -5\nGANTS:\n-6 0 0 0 0\nTAILLE:\n0 0 0 0 0\nJAMBES:\n0 0 0 0 0\n"
                         "CASQUE:\n0 0 0 0 -32768\nARME:\n-1 -2 -3 -4 -5 -6\n",
                         "2\n-1,-2\n-3,-4\n"),
       "TEMPS:\n-1\nETOILES:\n-1\n"},
      {"values cut to their low bytes",
       "1\n" + set_block("TORSE:\n70000 65536 65535 99999999999 -70000\nGANTS:\n0 0 0 0 0\nTAILLE:\n0 0 0 0 0\n"
                         "JAMBES:\n0 0 0 0 0\nCASQUE:\n0 0 0 0 0\nARME:\n300 70000 0 0 0 0\n",
                         "1\n70000,65537\n"),
       "MONSTRE:\n1ff\nETOILES:\n300\nTEMPS:\n10000\n",
       "TEMPS: the time 1222784 is not a whole number of 1800; written as 10000, whose 1800-fold has the same "
       "low 24 bits\n"},
      {"twenty items in every slot",
       "5\n" + set_block(kPlainPieces, twenty_items()) + set_block(kPlainPieces, twenty_items()) +
           set_block(kPlainPieces, twenty_items()) + set_block(kPlainPieces, twenty_items()) +
           set_block(kPlainPieces, twenty_items()),
       ""},
      {"empty and skipped slots", "3\n\n" + set_block(kPlainPieces, "1\n5,5\n"), "TITLE:\nT\n"},
      {"the longest texts", "0\n",
       "TITLE:\n" + std::string(30, 't') + "\nWIN:\n" + std::string(32, 'w') + "\nFAIL:\n" + std::string(28, 'f') +
           "\nPMONSTRE:\n" + std::string(16, 'p') + "\nCLIENT:\n" + std::string(16, 'c') + "\nTEMPS:\n9320\n" +
           "DESCRIPTION:\n" + std::string(100, 'a') + "\n\n" + std::string(147, 'b') + "\n"},
      {"a description with CRs and a final blank line", "0\n", "DESCRIPTION:\nx\ry\r\n\nz\n\n"},
      {"texts with bytes after their end and a CR at their end", "0\n",
       std::string("TITLE:\nA\0B\nCLIENT:\nGuild\0\0x\nFAIL:\nok\r\r\nDESCRIPTION:\nd\0e\n", 56)},
  };
}

// Runs every case for both games. The dump's texts are not compared with the input texts, which
// may say the same thing differently; what counts is that building from them gives the first quest
// file again.
TEST(ZelvikDump, BuildDumpBuildGivesTheSameQuestFile) {
  scratch_dir dir;
  // The templates hold patterned bytes rather than zeros, so bytes that a build leaves as they are
  // in the template take part in the comparison too.
  install_templates(dir, pattern_bytes(4096, 51), pattern_bytes(4096, 52));
  for (const round_trip_case& c : round_trip_cases()) {
    for (const char* flag : {"-3", "-U"}) {
      SCOPED_TRACE(std::string(c.name) + " " + flag);
      build_result first = build_quest(dir, flag, c.sets, c.details);
      ASSERT_EQ(first.run.status, 0) << first.run.out;
      write_file(dir / "q.pat", first.output);
      // The dump runs without -f, so the files of the pass before must go or it would be refused.
      // Removing a file that is missing is no error, which the first pass relies on.
      std::filesystem::remove(dir / "d.set");
      std::filesystem::remove(dir / "d.quest");
      run_result dump = run_dump(dir, {flag, "q.pat", "d.set", "d.quest"});
      EXPECT_EQ(dump.status, 0);
      std::string warnings;
      // Puts the prefix before each line of the expected text: end is the line's end and substr
      // takes it in, so the next line starts at end + 1. Without warnings the loop body does not
      // run and dump.err must be empty.
      for (size_t at = 0, end; (end = c.warnings.find('\n', at)) != std::string::npos; at = end + 1)
        warnings += "q.pat: warning: " + c.warnings.substr(at, end + 1 - at);
      EXPECT_EQ(dump.err, warnings);
      run_result again = run_zelvik(dir.path, {flag, "again.pat", "d.set", "d.quest"});
      EXPECT_EQ(again.status, 0);
      EXPECT_EQ(again.err, "") << "a dumped file must read back without warnings";
      EXPECT_EQ(read_file(dir / "again.pat"), first.output);
    }
  }
}

TEST(ZelvikDump, WritesTheFormatsZelvikReads) {
  scratch_dir dir;
  // With zeros for templates, the slots and texts that the inputs leave out are dumped as zeros
  // and empty texts, which lets the expected text be written out in full.
  install_templates(dir, std::string(4096, '\0'), std::string(4096, '\0'));
  build_result b = build_quest(dir, "-3", "1\n" + set_block(kPlainPieces, "1\n7,8\n"),
                               "TITLE:\nHi\nTEMPS:\n50\nMONSTRE:\n1f\nETOILES:\n3\nDESCRIPTION:\nab\ncd\n");
  write_file(dir / "q.pat", b.output);
  run_result dump = run_dump(dir, {"-3", "q.pat", "-", "d.quest"});
  ASSERT_EQ(dump.status, 0);
  // The input gives one set with one item, but the dump writes five sets of twenty items: the item
  // 7,8 is followed by nineteen lines of 0,0, which is why the loop starts at 1.
  std::string expected_sets = "5\nBEGIN SET: 1\n" + kPlainPieces + "OBJETS:\n20\n7,8\n";
  for (int i = 1; i < 20; ++i) expected_sets += "0,0\n";
  for (int slot = 2; slot <= 5; ++slot) {
    expected_sets += "BEGIN SET: " + std::to_string(slot) +
                     "\nTORSE:\n0 0 0 0 0\nGANTS:\n0 0 0 0 0\nTAILLE:\n0 0 0 0 0\nJAMBES:\n0 0 0 0 0\n"
                     "CASQUE:\n0 0 0 0 0\nARME:\n0 0 0 0 0 0\nOBJETS:\n20\n";
    for (int i = 0; i < 20; ++i) expected_sets += "0,0\n";
  }
  EXPECT_EQ(dump.out, expected_sets);
  // Labels without a text are written as well, each followed by an empty line. DESCRIPTION stands
  // last, with its two lines as they were given.
  EXPECT_EQ(read_file(dir / "d.quest"),
            "TITLE:\nHi\nTEMPS:\n50\nMONSTRE:\n1f\nETOILES:\n3\nCLIENT:\n\nPMONSTRE:\n\nWIN:\n\nFAIL:\n\n"
            "DESCRIPTION:\nab\ncd\n");
}

// Quest files that no details file builds: the nearest value is written,
// with a warning.
TEST(ZelvikDump, ValuesTheFormatsCannotGiveAreWarnedAbout) {
  const struct {
    const char* name;
    const char* flag;
    std::vector<std::pair<size_t, std::string>> pokes;  // offset, bytes
    std::string warning;                                // after "q.pat: warning: "
    std::string details_line;                           // expected in the details file
  } cases[] = {
      {"monster bytes that differ", "-3", {{196, "\x10"}, {212, "\x11"}},
       "MONSTRE: the four monster bytes differ; the first, at offset 196, is written", "MONSTRE:\n10\n"},
      {"a time that is no whole number of 1800", "-U", {{96, std::string("\x09\x07\x00", 3)}},
       "TEMPS: the time 1801 is no whole number of 1800 in 24 bits; written as the nearest, 1", "TEMPS:\n1\n"},
      {"a text with a line end", "-3", {{224, "AB\nCD"}},
       "TITLE: a byte a details file cannot give (line end or Ctrl-Z) is written as a blank", "TITLE:\nAB CD\n"},
      {"a text with bytes after its end past what a text gives", "-U",
       {{816, std::string("AB\0CD", 5)}, {832, "EF"}},
       "CLIENT: the text is longer than a details file can give; cut to 16 bytes",
       "CLIENT:\n" + std::string("AB\0CD", 5) + "\n"},
      {"a win text of 34 characters", "-U", {{476, std::string(34, 'w')}},
       "WIN: the text is longer than a details file can give; cut to 32 bytes", "WIN:\n" + std::string(32, 'w') + "\n"},
      {"a CR in the description", "-3", {{328, "a\rb"}},
       "DESCRIPTION: a byte a details file cannot give (CR or Ctrl-Z) is written as a blank",
       "DESCRIPTION:\na b\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scratch_dir dir;
    std::string quest(4096, '\0');
    for (const auto& [at, bytes] : c.pokes) quest.replace(at, bytes.size(), bytes);
    write_file(dir / "q.pat", quest);
    run_result dump = run_dump(dir, {c.flag, "q.pat", "d.set", "d.quest"});
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.err, "q.pat: warning: " + c.warning + "\n");
    EXPECT_NE(read_file(dir / "d.quest").find(c.details_line), std::string::npos) << read_file(dir / "d.quest");
  }
}

TEST(ZelvikDump, ErrorsWriteNothing) {
  scratch_dir dir;
  write_file(dir / "short3.pat", std::string(2124, '\0'));
  write_file(dir / "shortU.pat", std::string(3100, '\0'));
  write_file(dir / "ok.pat", std::string(3101, '\0'));
  write_file(dir / "old.set", "keep");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"-3", "short3.pat", "s", "d"}, 1,
       "zelvik-dump: short3.pat is too short for an MHP3rd quest file: 2124 bytes, at least 2125 needed\n"},
      {{"-U", "shortU.pat", "s", "d"}, 1,
       "zelvik-dump: shortU.pat is too short for an MHFU quest file: 3100 bytes, at least 3101 needed\n"},
#if defined(_WIN32)
      {{"-3", "missing.pat", "s", "d"}, 1,
       "zelvik-dump: cannot read missing.pat: " + system_text(ERROR_FILE_NOT_FOUND) + "\n"},
#else
      {{"-3", "missing.pat", "s", "d"}, 1, "zelvik-dump: cannot read missing.pat: No such file or directory\n"},
#endif
      {{"-U", "ok.pat", "s", "old.set"}, 1, "zelvik-dump: old.set exists; use -f to replace it\n"},
      {{"-U", "ok.pat", "old.set", "d"}, 1, "zelvik-dump: old.set exists; use -f to replace it\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[3]);
    run_result r = run_dump(dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"ok.pat", "old.set", "short3.pat", "shortU.pat"}));
    EXPECT_EQ(read_file(dir / "old.set"), "keep");
  }
  // A file that cannot be written is not written at all, and leaves no
  // temporary file behind.
  std::filesystem::create_directory(dir / "full");
  run_result failed = run_dump(dir, {"-U", "ok.pat", "-", "no/such/dir/d"});
  EXPECT_EQ(failed.status, 1);
  // The reason is the system's own words.
  EXPECT_TRUE(std::regex_match(failed.err, std::regex("zelvik-dump: cannot write no/such/dir/d: [A-Za-z].*\n")))
      << failed.err;
  failed = run_dump(dir, {"-U", "-f", "ok.pat", "-", "full"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_TRUE(std::regex_match(failed.err, std::regex("zelvik-dump: cannot write full: [A-Za-z].*\n"))) << failed.err;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "full"));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"full", "ok.pat", "old.set", "short3.pat", "shortU.pat"}));

  run_result r = run_dump(dir, {"-U", "-f", "ok.pat", "old.set", "d"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "old.set").substr(0, 15), "5\nBEGIN SET: 1\n");
}

// "-" for both texts writes the set file and then the details file to
// standard output, and no file.
TEST(ZelvikDump, BothTextsToStandardOutput) {
  scratch_dir dir;
  install_templates(dir, pattern_bytes(4096, 70), "");
  write_file(dir / "in.set", read_file(example_file("sets.txt")));
  write_file(dir / "in.quest", read_file(example_file("quest.txt")));
  ASSERT_EQ(run_zelvik(dir.path, {"-3", "q.pat", "in.set", "in.quest"}).status, 0);
  ASSERT_EQ(run_dump(dir, {"-3", "q.pat", "s", "d"}).status, 0);
  run_result r = run_dump(dir, {"-3", "q.pat", "-", "-"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, read_file(dir / "s") + read_file(dir / "d"));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"d", "in.quest", "in.set", "q.pat", "s"}));
}

// A path is shown as it is given, whatever it holds: the marks the
// messages are made with, and printf's.
TEST(ZelvikDump, PathsInMessagesAreShownAsGiven) {
  // Each name is tried on two ways to a message: a file of 10 bytes is too short and gets the
  // core's message through say_status, and a path in a directory that does not exist gets the
  // tool's own message through fail.
  scratch_dir dir;
  const struct {
    const char* quest;
    std::string err;
  } cases[] = {
      {"{path}.pat", "zelvik-dump: {path}.pat is too short for an MHFU quest file: 10 bytes, at least 3101 needed\n"},
      {"{game} {size} {needed} {path}%s%d.pat",
       "zelvik-dump: {game} {size} {needed} {path}%s%d.pat is too short for an MHFU quest file: 10 bytes, at least "
       "3101 needed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quest);
    write_file(dir / c.quest, "0123456789");
    run_result r = run_dump(dir, {"-U", c.quest, "s", "d"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    r = run_dump(dir, {"-U", std::string("no/") + c.quest, "s", "d"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(std::string("zelvik-dump: cannot read no/") + c.quest + ": ", 0), 0u) << r.err;
  }
}

// A quest file that comes through a pipe in parts, as another program
// writes it, is read whole: the dump waits for the rest of the bytes it
// needs rather than taking the first part for the file.
TEST(ZelvikDump, QuestFileThroughAPipeInPartsIsReadWhole) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no FIFOs in the file system";
#else
  scratch_dir dir;
  install_templates(dir, pattern_bytes(4096, 61), pattern_bytes(4096, 62));
  build_result b = build_quest(dir, "-U", read_file(example_file("sets.txt")), read_file(example_file("quest.txt")));
  ASSERT_EQ(b.run.status, 0);
  write_file(dir / "q.pat", b.output);
  run_result from_file = run_dump(dir, {"-U", "q.pat", "file.set", "file.quest"});
  ASSERT_EQ(from_file.status, 0) << from_file.err;

  ASSERT_EQ(mkfifo((dir / "pipe.pat").c_str(), 0600), 0);
  const std::string& bytes = b.output;
  const size_t first = 1000;
  // The writer needs a process of its own here, because opening a FIFO for writing waits until a
  // reader opens it, and the dump is started further down.
  pid_t writer = fork();
  if (writer == 0) {
    // Should the dump close the pipe early, a write then returns an error and the child ends with
    // its own status, 1 or 3, instead of being killed by the signal.
    signal(SIGPIPE, SIG_IGN);
    int fd = open((dir / "pipe.pat").c_str(), O_WRONLY);
    // The child leaves through _exit, which runs no destructors or exit handlers of the test
    // process it was copied from.
    if (fd < 0 || write(fd, bytes.data(), first) != static_cast<ssize_t>(first)) _exit(1);
    // The second part goes once the reader has taken the first, so that
    // its first read gives the first part alone.
    for (int waited = 0, queued = 1; queued > 0 && waited < 2000; ++waited) {
      // FIONREAD gives the bytes still unread in the pipe. The loop asks every 5 ms, at most 2000
      // times, so it gives up waiting after about 10 seconds and sends the rest anyway.
      if (ioctl(fd, FIONREAD, &queued) != 0) _exit(2);
      usleep(5000);
    }
    usleep(100000);
    const ssize_t rest = static_cast<ssize_t>(bytes.size() - first);
    _exit(write(fd, bytes.data() + first, static_cast<size_t>(rest)) == rest ? 0 : 3);
  }
  ASSERT_GT(writer, 0);
  run_result r = run_dump(dir, {"-U", "pipe.pat", "pipe.set", "pipe.quest"}, {.timeout_ms = 20000});
  int writer_status = 0;
  // The child is collected before the dump's result is checked, since a failed ASSERT leaves the
  // test at once and would leave it uncollected.
  waitpid(writer, &writer_status, 0);
  EXPECT_TRUE(WIFEXITED(writer_status) && WEXITSTATUS(writer_status) == 0) << writer_status;
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, from_file.err);
  EXPECT_EQ(read_file(dir / "pipe.set"), read_file(dir / "file.set"));
  EXPECT_EQ(read_file(dir / "pipe.quest"), read_file(dir / "file.quest"));
#endif
}

// Asked for, the help goes to standard output with status 0; after a wrong command line the same
// text goes to standard error with status 2.
TEST(ZelvikDump, Usage) {
  scratch_dir dir;
  run_result version = run_dump(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "zelvik-dump " ZELVIK_VERSION "\n");
  run_result help = run_dump(dir, {"-h"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("zelvik-dump --version"), std::string::npos);
  EXPECT_EQ(help.out.rfind("Usage: zelvik-dump -3|-U [-f] QUEST_FILE SET_FILE DETAILS_FILE\n", 0), 0u);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"q.pat", "s", "d"}, {"-3", "q.pat", "s"}, {"-x", "q", "s", "d"},
        {"-3", "q.pat", "s", "d", "extra"}}) {
    run_result r = run_dump(dir, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, help.out);
  }
}

// After --, every argument is a path, one that begins with - too (- alone
// still stands for standard output); before it, -f still counts.
TEST(ZelvikDump, DoubleDashEndsTheOptions) {
  scratch_dir dir;
  write_file(dir / "-q.pat", std::string(3101, 'q'));
  run_result first = run_dump(dir, {"-U", "--", "-q.pat", "-f", "--"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"--", "-f", "-q.pat"}));
  run_result again = run_dump(dir, {"-U", "--", "-q.pat", "-f", "-"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "zelvik-dump: -f exists; use -f to replace it\n");
  run_result forced = run_dump(dir, {"-U", "-f", "--", "-q.pat", "-f", "-"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(forced.out, read_file(dir / "--"));
  // With no game before --, the -3 after it is a path.
  EXPECT_EQ(run_dump(dir, {"--", "-3", "-q.pat", "s", "d"}).status, 2);
}

// An empty quest file is read whole, and is too short like any other.
TEST(ZelvikDump, AnEmptyQuestFileIsTooShort) {
  scratch_dir dir;
  write_file(dir / "empty.pat", "");
  run_result r = run_dump(dir, {"-3", "empty.pat", "s", "d"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zelvik-dump: empty.pat is too short for an MHP3rd quest file: 0 bytes, at least 2125 needed\n");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"empty.pat"}));
}

// Outputs that are the same file, or the quest file itself, are refused
// before anything is written, with -f or without.
TEST(ZelvikDump, OutputsThatAreOneFileAreRefused) {
  scratch_dir dir;
  const std::string quest(3101, 'q');
  write_file(dir / "q.pat", quest);
  write_file(dir / "old.txt", "keep");
  // (Wine makes no symbolic links: a hard link stands for one there.)
#if defined(_WIN32)
  std::filesystem::create_hard_link(dir / "old.txt", dir / "link.txt");
#else
  std::filesystem::create_symlink("old.txt", dir / "link.txt");
#endif
  // same.txt does not exist in the cases that name it, so same_place compares the names and their
  // directories. On POSIX systems sub is needed for that: ./sub/.. leads back to this directory
  // only if sub is there.
  std::filesystem::create_directory(dir / "sub");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-U", "q.pat", "same.txt", "same.txt"}, "zelvik-dump: same.txt and same.txt are the same file\n"},
      {{"-U", "q.pat", "same.txt", "./sub/../same.txt"},
       "zelvik-dump: same.txt and ./sub/../same.txt are the same file\n"},
      {{"-U", "-f", "q.pat", "old.txt", "link.txt"}, "zelvik-dump: old.txt and link.txt are the same file\n"},
      {{"-U", "-f", "q.pat", "q.pat", "d.txt"}, "zelvik-dump: q.pat is the quest file being read\n"},
      {{"-U", "q.pat", "s.txt", "./q.pat"}, "zelvik-dump: ./q.pat is the quest file being read\n"},
#if defined(_WIN32)
      // Names as Windows stores them: without the dots and blanks that end
      // them, letter case not counting.
      {{"-U", "q.pat", "two.set", "two.set."}, "zelvik-dump: two.set and two.set. are the same file\n"},
      {{"-U", "-f", "q.pat", "two.set", "TWO.SET. "}, "zelvik-dump: two.set and TWO.SET.  are the same file\n"},
      {{"-U", "-f", "q.pat", "old.txt", "OLD.txt.."}, "zelvik-dump: old.txt and OLD.txt.. are the same file\n"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[2] + " " + c.args[3]);
    run_result r = run_dump(dir, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"link.txt", "old.txt", "q.pat", "sub"}));
    EXPECT_EQ(read_file(dir / "old.txt"), "keep");
    EXPECT_TRUE(read_file(dir / "q.pat") == quest);
  }
}

// Without -f, of two dumps racing for the same new files exactly one
// writes them; the other says they exist.
TEST(ZelvikDump, RacingDumpsNeverReplaceEachOther) {
  scratch_dir dir;
  write_file(dir / "a.pat", std::string(3101, '\1'));
  write_file(dir / "b.pat", std::string(3101, '\2'));
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    // Both outputs must be missing at the start of a round, or both dumps would be refused and
    // none would win.
    std::filesystem::remove(dir / "s.txt");
    std::filesystem::remove(dir / "d.txt");
    run_result a, b;
    std::thread other([&] { b = run_dump(dir, {"-U", "b.pat", "s.txt", "d.txt"}); });
    a = run_dump(dir, {"-U", "a.pat", "s.txt", "d.txt"});
    other.join();
    ASSERT_EQ((a.status == 0) + (b.status == 0), 1) << a.err << b.err;
    const run_result& loser = a.status == 0 ? b : a;
    EXPECT_EQ(loser.status, 1);
    // The loser may be stopped by the check before the dump or when its files are put in place,
    // and over either output, so the test looks for the words the two messages share.
    EXPECT_NE(loser.err.find("exists; use -f to replace it"), std::string::npos) << loser.err;
    EXPECT_TRUE(stray_files(dir.path).empty());
  }
}

// Earlier files that a stopped dump kept aside, found by a later build or
// dump writing beside them: where what to do is certain it is done (one
// whose output is missing is put back, a second name of its output's file
// goes), and said; any other is never removed, and the run says where it
// is and what it held, named as the outputs were given.
TEST(ZelvikDump, EarlierFilesKeptAsideArePutBackOrSaid) {
  struct tool {
    const char* name;
    std::vector<std::string> args;
    std::string output;  // one of the outputs it writes
  };
  const tool tools[] = {{"zelvik", {"-U", "card/q.pat", "in.set", "in.quest"}, "q.pat"},
                        {"zelvik-dump", {"-U", "q.pat", "card/s.txt", "card/d.txt"}, "d.txt"}};
  for (const tool& t : tools) {
    SCOPED_TRACE(t.name);
    scratch_dir dir;
    install_templates(dir, pattern_bytes(4000, 1), pattern_bytes(4000, 2));
    write_file(dir / "in.set", "");
    write_file(dir / "in.quest", "");
    write_file(dir / "q.pat", std::string(3101, '\0'));
    std::filesystem::create_directory(dir / "card");
    const std::string card = dir / "card/";
    // gone.txt does not exist, so there is nothing to choose between and this file must be put
    // back under that name.
    write_file(card + ".zelvik-earlier-AbCdEf-gone.txt", "the player's missing text");
    write_file(card + "linked.txt", "a text that stands");
    // A hard link makes both names one file, so removing this one loses nothing: linked.txt keeps
    // the content.
    std::filesystem::create_hard_link(card + "linked.txt", card + ".zelvik-earlier-GhIjKl-linked.txt");
    write_file(card + "other.txt", "a newer text");
    write_file(card + ".zelvik-earlier-MnOpQr-other.txt", "the player's older text");
    // No output name follows the six letters, so the message can say no more than "an output".
    write_file(card + ".zelvik-earlier-StUvWx", "some earlier text");
    // The earlier content of an output this run writes: only the player
    // can tell which to keep.
    write_file(card + ".zelvik-earlier-YzAbCd-" + t.output, "the player's earlier output");

    const run_result r = t.name == std::string("zelvik") ? run_zelvik(dir.path, t.args) : run_dump(dir, t.args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string said = std::string(t.name) + ": ";
    const std::string kept = ", kept aside by a stopped run; check it, then delete it\n";
    // The file put back is told first, then the kept ones in the order of their names. zelvik-dump
    // has two outputs in card and calls say_earlier_files for each, yet each line is expected
    // once. Nothing is said of the second name of linked.txt.
    EXPECT_EQ(r.err, said + "put back card/gone.txt, which a stopped run had kept aside as "
                            "card/.zelvik-earlier-AbCdEf-gone.txt\n" +
                         said + "card/.zelvik-earlier-MnOpQr-other.txt holds the earlier content of other.txt" + kept +
                         said + "card/.zelvik-earlier-StUvWx holds the earlier content of an output" + kept + said +
                         "card/.zelvik-earlier-YzAbCd-" + t.output + " holds the earlier content of " + t.output + kept);
    EXPECT_EQ(read_file(card + "gone.txt"), "the player's missing text");
    EXPECT_EQ(read_file(card + "linked.txt"), "a text that stands");
    EXPECT_EQ(read_file(card + "other.txt"), "a newer text");
    EXPECT_EQ(read_file(card + ".zelvik-earlier-MnOpQr-other.txt"), "the player's older text");
    EXPECT_EQ(read_file(card + ".zelvik-earlier-StUvWx"), "some earlier text");
    EXPECT_EQ(read_file(card + ".zelvik-earlier-YzAbCd-" + t.output), "the player's earlier output");
    std::vector<std::string> left = stray_files(card);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".zelvik-earlier-MnOpQr-other.txt",
                                                            ".zelvik-earlier-StUvWx", ".zelvik-earlier-YzAbCd-" + t.output}));
  }
}

// Kept files are named as the output was given where they lie beside it
// as given, and by where they are when the output is a link elsewhere.
TEST(ZelvikDump, EarlierFilesAreNamedWhereThePlayerFindsThem) {
#if defined(_WIN32)
  GTEST_SKIP() << "Wine makes no symbolic links for a Windows program; the Wine cases build through Unix ones";
#endif
  scratch_dir dir;
  install_templates(dir, pattern_bytes(4000, 1), pattern_bytes(4000, 2));
  write_file(dir / "in.set", "");
  write_file(dir / "in.quest", "");
  std::filesystem::create_directory(dir / "card");
  const std::string card = dir / "card";
  write_file(card + "/real.pat", "an earlier quest file");
  // Two links to one file: q.pat stands outside card and card/q.pat inside it, so the output lands
  // in card either way while the directory given differs.
  std::filesystem::create_symlink(card + "/real.pat", dir / "q.pat");
  std::filesystem::create_symlink(card + "/real.pat", card + "/q.pat");
  write_file(card + "/.zelvik-earlier-AbCdEf-gone.txt", "the player's missing text");
  write_file(card + "/other.txt", "a newer text");
  write_file(card + "/.zelvik-earlier-MnOpQr-other.txt", "the player's older text");
  const std::string kept = " holds the earlier content of other.txt, kept aside by a stopped run; check it, then "
                           "delete it\n";
  // The path q.pat has no directory part, and a name beside it would lie in dir, not in card;
  // say_earlier_files therefore keeps the full paths.
  run_result r = run_zelvik(dir.path, {"-U", "q.pat", "in.set", "in.quest"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err, "zelvik: put back " + card + "/gone.txt, which a stopped run had kept aside as " + card +
                       "/.zelvik-earlier-AbCdEf-gone.txt\nzelvik: " + card + "/.zelvik-earlier-MnOpQr-other.txt" + kept);
  // Now the directory as given, card/, is the one that holds the kept files, so they are shown
  // under it. gone.txt was put back by the first run and is not mentioned again.
  r = run_zelvik(dir.path, {"-U", "card/q.pat", "in.set", "in.quest"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err, "zelvik: card/.zelvik-earlier-MnOpQr-other.txt" + kept);
  EXPECT_EQ(read_file(card + "/gone.txt"), "the player's missing text");
}

// Twenty dumps at once onto the same pair with -f, from two quest files:
// every one completes, and the pair is always one dump's, never a mix;
// nothing is left behind.
TEST(ZelvikDump, ConcurrentDumpsOntoOnePairNeverMix) {
  scratch_dir dir;
  write_file(dir / "a.pat", std::string(3101, '\1'));
  write_file(dir / "b.pat", std::string(3101, '\2'));
  ASSERT_EQ(run_dump(dir, {"-U", "a.pat", "a.set", "a.det"}).status, 0);
  ASSERT_EQ(run_dump(dir, {"-U", "b.pat", "b.set", "b.det"}).status, 0);
  const std::string sets[] = {read_file(dir / "a.set"), read_file(dir / "b.set")};
  const std::string details[] = {read_file(dir / "a.det"), read_file(dir / "b.det")};
  // If the two dumps gave the same texts, a mixed pair could not be told from a whole one.
  ASSERT_NE(sets[0], sets[1]);
  ASSERT_NE(details[0], details[1]);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // The vector has its full size before the threads start, so each thread writes its own element
    // and none moves.
    std::vector<run_result> results(20);
    std::vector<std::thread> runs;
    for (size_t i = 0; i < results.size(); ++i) {
      runs.emplace_back([&, i] {
        results[i] = run_dump(dir, {"-U", "-f", i % 2 ? "b.pat" : "a.pat", "s.txt", "d.txt"});
      });
    }
    for (std::thread& t : runs) t.join();
    for (const run_result& r : results) EXPECT_EQ(r.status, 0) << r.err;
    const std::string set = read_file(dir / "s.txt"), det = read_file(dir / "d.txt");
    // from is the dump that the set file comes from; the details file must come from the same one.
    const int from = set == sets[0] ? 0 : set == sets[1] ? 1 : -1;
    ASSERT_NE(from, -1) << "the set file is no dump's";
    EXPECT_EQ(det, details[from]) << "the pair is mixed";
    EXPECT_TRUE(stray_files(dir.path).empty());
  }
}

#if !defined(_WIN32)
// Both texts are flushed before either is put in place, their directory
// opened before too and flushed once after both.
TEST(ZelvikDump, BothTextsFlushedBeforeEitherIsPublished) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "LeakSanitizer does not run under strace";
#endif
  if (system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  scratch_dir dir;
  write_file(dir / "q.pat", std::string(3101, '\1'));
  // The order matters: the first pass runs without -f and creates s.txt and d.txt, and the second
  // finds them there and replaces them with -f.
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force);
    std::vector<std::string> args = {"-o", "trace", "-e", "trace=openat,fsync,link,rename,renameat2", dump_binary(),
                                     "-U", "q.pat", "s.txt", "d.txt"};
    // Position 6 is that of q.pat, so -f goes between the tool's -U and the paths, not among the
    // options of strace.
    if (force) args.insert(args.begin() + 6, "-f");
    run_result r = run_program("/usr/bin/strace", dir.path, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string trace = read_file(dir / "trace");
    // Files may be put in place by either call, so the earlier of the two counts; a call that is
    // missing gives npos, the greatest value, and so never wins over one that was found.
    const size_t first_publish = std::min(trace.find("renameat2("), trace.find("\nrename("));
    ASSERT_NE(first_publish, std::string::npos) << trace;
    // The inner find gives the first flush and the outer one searches after it; a missing second
    // flush gives npos and fails the check below.
    const size_t second_flush = trace.find("fsync(", trace.find("fsync(") + 1);
    ASSERT_LT(second_flush, first_publish) << trace;
    // strace ends the line of an openat with the descriptor it gave: if that line ends in "= 5",
    // the text from there to the line end is 5, and the flush to look for is fsync(5).
    const std::string opened = "O_RDONLY|O_CLOEXEC|O_DIRECTORY) = ";
    const size_t dir_open = trace.find(opened);
    ASSERT_LT(dir_open, first_publish) << trace;
    const size_t fd_at = dir_open + opened.size();
    const std::string dir_fd = trace.substr(fd_at, trace.find('\n', fd_at) - fd_at);
    const std::string dir_flush = "fsync(" + dir_fd + ")";
    const size_t flushed = trace.find(dir_flush, first_publish);
    EXPECT_NE(flushed, std::string::npos) << trace;
    EXPECT_EQ(trace.find(dir_flush, flushed + 1), std::string::npos) << "the directory flushed twice:\n" << trace;
  }
}
#endif

// A quest file that cannot be read is said in the system's own words, a
// folder called a folder; and a name's control characters are shown as
// text, so that it cannot clear the screen or forge a line.
TEST(ZelvikDump, ReadFailuresAreSaidInTheSystemsWords) {
  scratch_dir dir;
  std::filesystem::create_directory(to_path(dir / "folder.pat"));
#if defined(_WIN32)
  const std::string missing = system_text(ERROR_FILE_NOT_FOUND), folder = "Is a folder";
  const std::string bad_name = system_text(ERROR_INVALID_NAME);  // no control character in a Windows name
#else
  const std::string missing = "No such file or directory", folder = "Is a directory", bad_name = missing;
#endif
  const struct {
    std::string quest;
    std::string err;
  } cases[] = {
      {"missing.pat", "cannot read missing.pat: " + missing},
      {"folder.pat", "cannot read folder.pat: " + folder},
      {"a\x1b[2J\nzelvik-dump: forged.pat", "cannot read a\\x1b[2J\\nzelvik-dump: forged.pat: " + bad_name},
  };
  for (const auto& c : cases) {
    const run_result r = run_dump(dir, {"-U", c.quest, "s.txt", "d.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zelvik-dump: " + c.err + "\n");
  }
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"folder.pat"});
}

// A character device given as an output is written where it stands, as
// "-" is, never replaced, and needs no -f: the text sent to /dev/null (or
// NUL) is gone, and a device that refuses it says why.
TEST(ZelvikDump, DevicesAreWrittenWhereTheyStand) {
  scratch_dir dir;
  write_file(dir / "q.pat", std::string(3101, '\0'));
  ASSERT_EQ(run_dump(dir, {"-U", "q.pat", "s.txt", "d.txt"}).status, 0);
  const std::string sets = read_file(dir / "s.txt");
  std::filesystem::remove(to_path(dir / "s.txt"));
  std::filesystem::remove(to_path(dir / "d.txt"));
#if defined(_WIN32)
  const std::string null_device = "NUL";
#else
  const std::string null_device = "/dev/null";
#endif
  run_result r = run_dump(dir, {"-U", "q.pat", "-", null_device});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, sets);
  EXPECT_EQ(r.err, "");
  r = run_dump(dir, {"-U", "q.pat", null_device, null_device});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  r = run_dump(dir, {"-U", "q.pat", null_device, "d.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(file_exists(dir / "d.txt"));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"d.txt", "q.pat"}));
#if !defined(_WIN32)
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  r = run_dump(dir, {"-U", "-f", "q.pat", "/dev/full", "d.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zelvik-dump: cannot write /dev/full: No space left on device\n");
#endif
}

}  // namespace
