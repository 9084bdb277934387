// The zelvik program as a player runs it, through the real binary in a
// scratch working directory: how it scans its options, what it prints and
// returns for each outcome and in which order it checks, what a build
// gives from the bundled examples and from hostile inputs, and its
// warnings, capped, end to end. What the platform layer promises on its
// own (links, permissions, owners, devices, read-only places) is
// src/os/platform_test.cpp's.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <tuple>

#include "build_fixture.h"
#include "process_runner.h"

namespace {

namespace fs = std::filesystem;

const char kUsage[] =
    "\nUsage:\n\n"
    "\t./zelvik [OPTION] [PAT FILE] [SET FILE] [QUEST FILE]\n"
    "\n\tExemple : ./zelvik -3rd Quete.pat Set.set Quete.Quete\n"
    "\nOptions:\n"
    "\n\t-h : \t Display this message\n"
    "\n\t-3 : \t Create custom training quest for MHP3rd\n"
    "\n\t-U : \t Create custom training quest for MHFU\n\n";
struct ZelvikRun : build_fixture {};

TEST_F(ZelvikRun, OptionScanning) {
  const std::string done3 = std::string(kBanner3) + "Done\n";
  const std::string doneU = std::string(kBannerU) + "Done\n";
  const struct {
    std::vector<std::string> args;
    std::string out;
    int status;
    bool builds;
  } cases[] = {
      {{}, "", 0, false},
      {{"out.pat", "in.set", "in.quest"}, "", 0, false},
      {{"-", "out.pat", "in.set", "in.quest"}, "", 0, false},
      {{"-h"}, kUsage, 0, false},
      {{"-h", "out.pat", "in.set", "in.quest"}, kUsage, 0, false},
      {{"-u", "out.pat", "in.set", "in.quest"}, kUsage, 0, false},
      {{"-H"}, kUsage, 0, false},
      {{"--3", "out.pat", "in.set", "in.quest"}, kUsage, 0, false},
      {{"-3"}, "Argument(s) manquant(s)\n", 255, false},
      {{"-U", "out.pat", "in.set"}, "Argument(s) manquant(s)\n", 255, false},
      {{"out.pat", "-3"}, "Argument(s) manquant(s)\n", 255, false},
      {{"-3", "out.pat", "in.set", "in.quest"}, done3, 0, true},
      {{"-U", "out.pat", "in.set", "in.quest"}, doneU, 0, true},
      {{"-3rd", "out.pat", "in.set", "in.quest"}, done3 + kUsage, 0, true},
      {{"-3U", "out.pat", "in.set", "in.quest"}, done3 + doneU, 0, true},
      {{"-3", "out.pat", "in.set", "in.quest", "-U"}, done3 + doneU, 0, true},
      {{"-3", "out.pat", "in.set", "in.quest", "-x"}, done3 + kUsage, 0, true},
      {{"--version"}, "zelvik " ZELVIK_VERSION "\n", 0, false},
      {{"--version", "-3", "out.pat", "in.set", "in.quest"}, "zelvik " ZELVIK_VERSION "\n", 0, false},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE("zelvik " + joined);
    std::filesystem::remove(dir / "out.pat");
    run_result r = run(c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_FALSE(r.bare_lf) << "a line not ended as the system ends lines";
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(file_exists(dir / "out.pat"), c.builds);
  }
}

// The program's own name is no option, even one that begins with "-", as
// a login shell's does.
TEST_F(ZelvikRun, TheProgramsNameIsNoOption) {
#if defined(_WIN32)
  GTEST_SKIP() << "a Windows program is started by its path, with no name of its choosing";
#else
  if (!file_exists("/bin/bash")) GTEST_SKIP() << "bash, which names a program as it starts it, is not installed";
  const run_result r = run_program("/bin/bash", dir.path, {"-c", "exec -a -3h \"$0\" x", zelvik_binary()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
#endif
}

TEST_F(ZelvikRun, EmptyInputsCopyTheTemplateAndClearTheDetails) {
  ASSERT_EQ(run({"-3", "out.pat", "in.set", "in.quest"}).status, 0);
  EXPECT_EQ(read_file(dir / "out.pat"), with_details_cleared(tpl3, game_id::mhp3rd));
  ASSERT_EQ(run({"-U", "out.pat", "in.set", "in.quest"}).status, 0);
  EXPECT_EQ(read_file(dir / "out.pat"), with_details_cleared(tplU, game_id::mhfu));
  // -3U builds twice into one path; the second build starts again from
  // the MHFU template.
  ASSERT_EQ(run({"-3U", "out.pat", "in.set", "in.quest"}).status, 0);
  EXPECT_EQ(read_file(dir / "out.pat"), with_details_cleared(tplU, game_id::mhfu));
}

TEST_F(ZelvikRun, ShortTemplatesGrowWithZeroBytes) {
  install_templates(dir, "", "abc");
  ASSERT_EQ(run({"-3", "out.pat", "in.set", "in.quest"}).status, 0);
  EXPECT_EQ(read_file(dir / "out.pat"), std::string(2125, '\0'));
  ASSERT_EQ(run({"-U", "out.pat", "in.set", "in.quest"}).status, 0);
  EXPECT_EQ(read_file(dir / "out.pat"), with_details_cleared("abc", game_id::mhfu));
  EXPECT_EQ(read_file(dir / "out.pat").size(), 3101u);
  // A template of exactly a quest's bytes, or one more, is all the quest.
  for (size_t size : {2124, 2125, 2126}) {
    SCOPED_TRACE(size);
    const std::string tpl = pattern_bytes(size, 9);
    install_templates(dir, tpl, "");
    ASSERT_EQ(run({"-3", "out.pat", "in.set", "in.quest"}).status, 0);
    std::string want = tpl;
    want.resize(2125, '\0');
    want = with_details_cleared(want, game_id::mhp3rd);
    if (size > 2125) want += tpl.substr(2125);
    EXPECT_TRUE(read_file(dir / "out.pat") == want);
  }
}

// Every failure: its message and status, the earlier output untouched and
// no other file left in the directory.
TEST_F(ZelvikRun, FailuresLeaveTheOutputAsItWas) {
  namespace fs = std::filesystem;
  const std::string old_output = "earlier quest file";
  const struct {
    const char* name;
    const char* flag;
    void (*setup)(const scratch_dir&);
    std::string out;
    int status;
    run_options options;
  } cases[] = {
      {"template missing", "-3", [](const scratch_dir& d) { fs::remove(d / "template/template.bin"); },
       "Fichier template/template.bin inexistant\n", 250, {}},
      {"template missing", "-U", [](const scratch_dir& d) { fs::remove(d / "template/template_mhfu.bin"); },
       "Fichier template/template_mhfu.bin inexistant\n", 250, {}},
      {"template is a directory", "-3",
       [](const scratch_dir& d) {
         fs::remove(d / "template/template.bin");
         fs::create_directory(d / "template/template.bin");
       },
       "Fichier template/template.bin inexistant\n", 250, {}},
      {"template wins over a missing set file", "-3",
       [](const scratch_dir& d) {
         fs::remove(d / "template/template.bin");
         fs::remove(d / "in.set");
       },
       "Fichier template/template.bin inexistant\n", 250, {}},
      {"set file missing", "-3", [](const scratch_dir& d) { fs::remove(d / "in.set"); },
       "Fichier set inexistant\n", 252, {}},
      {"set file is a directory", "-U",
       [](const scratch_dir& d) {
         fs::remove(d / "in.set");
         fs::create_directory(d / "in.set");
       },
       "Fichier set inexistant\n", 252, {}},
      {"set file wins over the details file", "-3",
       [](const scratch_dir& d) {
         fs::remove(d / "in.set");
         fs::remove(d / "in.quest");
       },
       "Fichier set inexistant\n", 252, {}},
      {"details file missing", "-U", [](const scratch_dir& d) { fs::remove(d / "in.quest"); },
       "Fichier details quête inexistant\n", 251, {}},
      {"details file is a directory", "-3",
       [](const scratch_dir& d) {
         fs::remove(d / "in.quest");
         fs::create_directory(d / "in.quest");
       },
       "Fichier details quête inexistant\n", 251, {}},
      {"more than 5 sets", "-3", [](const scratch_dir& d) { write_file(d / "in.set", "6\n"); },
       "Impossible de mettre plus de 5 sets\n", 1, {}},
      {"a count of 10", "-U", [](const scratch_dir& d) { write_file(d / "in.set", "10\n"); },
       "Impossible de mettre plus de 5 sets\n", 1, {}},
#if !defined(_WIN32)
      {"file-size limit during the copy", "-3",
       [](const scratch_dir& d) { write_file(d / "template/template.bin", pattern_bytes(64 << 10, 5)); },
       "Impossible d'écrire out.pat\n", 249, {.file_size_limit = 16 << 10}},
      {"file-size limit during the patches", "-U",
       [](const scratch_dir& d) { write_file(d / "template/template_mhfu.bin", pattern_bytes(2000, 5)); },
       "Impossible d'écrire out.pat\n", 249, {.file_size_limit = 2048}},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.flag);
    scratch_dir d;
    install_templates(d, tpl3, tplU);
    write_file(d / "in.set", "1\nBEGIN SET:\n");
    write_file(d / "in.quest", "TITLE:\nX\n");
    write_file(d / "out.pat", old_output);
    c.setup(d);
    const auto before = d.entries();
    run_result r = run_zelvik(d.path, {c.flag, "out.pat", "in.set", "in.quest"}, c.options);
    EXPECT_EQ(r.out, std::string(c.flag[1] == '3' ? kBanner3 : kBannerU) + c.out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(read_file(d / "out.pat"), old_output);
    EXPECT_EQ(d.entries(), before);
  }
}

TEST_F(ZelvikRun, OutputThatCannotBeCreated) {
  std::filesystem::create_directory(dir / "out.pat");
  run_result r = run({"-3", "out.pat", "in.set", "in.quest"});
  EXPECT_EQ(r.out, std::string(kBanner3) + "Fichier quete inexistant\n");
  EXPECT_EQ(r.status, 253);
  r = run({"-U", "out.pat", "in.set", "in.quest"});
  EXPECT_EQ(r.out, std::string(kBannerU) + "Impossible de créer out.pat\n");
  EXPECT_EQ(r.status, 253);
  r = run({"-U", "no/such/dir/q.pat", "in.set", "in.quest"});
  EXPECT_EQ(r.out, std::string(kBannerU) + "Impossible de créer no/such/dir/q.pat\n");
  EXPECT_EQ(r.status, 253);
  // The output check comes before the set file's.
  std::filesystem::remove(dir / "in.set");
  r = run({"-3", "out.pat", "in.set", "in.quest"});
  EXPECT_EQ(r.out, std::string(kBanner3) + "Fichier quete inexistant\n");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.quest", "out.pat"}));
}

// Huge, odd and random inputs: the build completes or stops with a clear
// message, within an address space far smaller than its input. (The
// sanitizers reserve vast address ranges, so their builds run unlimited.)
TEST_F(ZelvikRun, HostileInputsKeepMemoryBounded) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no address-space limit to run a program under";
#else
#if defined(__SANITIZE_ADDRESS__)
  const run_options limited{};
#else
  const run_options limited{.memory_limit = 64 << 20};
#endif

  // Each input is made, written and freed before its run: a child
  // process starts out with the memory of the process that forked it.
  const struct {
    const char* name;
    void (*make)(const scratch_dir&);
  } cases[] = {
      {"100 MiB of item pairs",
       [](const scratch_dir& d) {
         std::string t = "1\nBEGIN SET:\nTORSE:\n1 2 3 4 5\nGANTS:\n0 0 0 0 0\nTAILLE:\n0 0 0 0 0\n"
                         "JAMBES:\n0 0 0 0 0\nCASQUE:\n0 0 0 0 0\nARME:\n1 2 3 4 5 6\nOBJETS:\n2000000000\n";
         t.reserve(100 << 20);
         while (t.size() < (100 << 20)) t += "1234,5678\n";
         write_file(d / "in.set", t);
         write_file(d / "in.quest", "");
       }},
      {"100 MiB of 1 MiB lines with NUL bytes",
       [](const scratch_dir& d) {
         const std::string line = std::string(1 << 20, 'x') + "TITLE:" + std::string(1000, '\0') + "\n";
         std::string t;
         t.reserve(100 << 20);
         while (t.size() < (90 << 20)) t += line;
         t += "DESCRIPTION:\n" + std::string(10 << 20, 'd');
         write_file(d / "in.set", "");
         write_file(d / "in.quest", t);
       }},
      {"random bytes as both files",
       [](const scratch_dir& d) {
         std::string t = pattern_bytes(16 << 20, 77);
         for (size_t i = 0; i < t.size(); i += 97) t[i] = '\n';
         write_file(d / "in.set", t);
         write_file(d / "in.quest", t);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(dir);
    run_result r = run({"-3", "out.pat", "in.set", "in.quest"}, limited);
    const bool done = r.status == 0 && r.out.size() >= 5 && r.out.substr(r.out.size() - 5) == "Done\n";
    const bool refused = r.status == 1 && r.out.find("Impossible de mettre plus de 5 sets\n") != std::string::npos;
    EXPECT_TRUE(done || refused) << r.status << " " << r.out.substr(0, 200);
  }
#endif
}

TEST_F(ZelvikRun, BundledExamplesBuildWithoutWarnings) {
  const std::string sets = read_file(example_file("sets.txt"));
  const std::string quest = read_file(example_file("quest.txt"));
  // As written on Linux, and as Windows editors write: CR LF, sometimes
  // with a Ctrl-Z at the end.
  std::string first;
  for (const auto& [name, set_text, quest_text] :
       {std::tuple{"LF", sets, quest}, std::tuple{"CR LF", with_crlf(sets), with_crlf(quest)},
        std::tuple{"CR LF, Ctrl-Z", with_crlf(sets) + "\x1a", with_crlf(quest) + "\x1a"}}) {
    SCOPED_TRACE(name);
    write_file(dir / "in.set", set_text);
    write_file(dir / "in.quest", quest_text);
    run_result r = run({"-3U", "out.pat", "in.set", "in.quest"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(kBanner3) + "Done\n" + kBannerU + "Done\n");
    EXPECT_EQ(r.err, "");
    if (first.empty()) first = read_file(dir / "out.pat");
    EXPECT_TRUE(read_file(dir / "out.pat") == first);
  }
}

// An output path that names one of the inputs, however it is spelt, is
// refused before anything is written.
TEST_F(ZelvikRun, OutputThatIsAnInputIsRefused) {
  write_file(dir / "in.set", "1\nBEGIN SET:\n");
  write_file(dir / "in.quest", "TITLE:\nX\n");
#if !defined(_WIN32)
  fs::create_symlink("in.quest", dir / "link.quest");
#endif
  fs::create_hard_link(dir / "in.set", dir / "hard.set");
  const auto before = dir.entries();
  const struct {
    const char* flag;
    const char* output;
  } cases[] = {
      {"-3", "in.set"},     {"-U", "./in.set"},   {"-3", "hard.set"},
      {"-U", "in.quest"},   {"-3", "template/template.bin"},
      {"-U", "template/../template/template_mhfu.bin"},
#if !defined(_WIN32)
      {"-3", "link.quest"},
#endif
  };
  for (const auto& [flag, output] : cases) {
    {
      SCOPED_TRACE(std::string(flag) + " " + output);
      run_result r = run({flag, output, "in.set", "in.quest"});
      EXPECT_EQ(r.out, flag[1] == '3' ? std::string(kBanner3) + "Fichier quete inexistant\n"
                                      : std::string(kBannerU) + "Impossible de créer " + output + "\n");
      EXPECT_EQ(r.status, 253);
      EXPECT_EQ(read_file(dir / "in.set"), "1\nBEGIN SET:\n");
      EXPECT_EQ(read_file(dir / "in.quest"), "TITLE:\nX\n");
      EXPECT_TRUE(read_file(dir / "template/template.bin") == tpl3);
      EXPECT_TRUE(read_file(dir / "template/template_mhfu.bin") == tplU);
      EXPECT_EQ(dir.entries(), before);
    }
  }
}

// Checks come in their order whatever makes them fail: an input that opens
// but cannot be read counts as missing at its own place, and an empty or
// impossible output path is refused before the set file is looked at.
TEST_F(ZelvikRun, FailuresAreReportedInTheOrderOfTheChecks) {
  const std::string long_name(300, 'n');
  const std::string long_path = std::string(3000, 'd') + "/" + std::string(2000, 'e') + "/q.pat";
  const struct {
    std::vector<std::string> args;
    std::string out;
    int status;
  } cases[] = {
#if !defined(_WIN32)
      {{"-3", "out.pat", "/proc/self/mem", "missing"}, "Fichier set inexistant\n", 252},
      {{"-U", "out.pat", "in.set", "/proc/self/mem"}, "Fichier details quête inexistant\n", 251},
#endif
      {{"-3", "", "1 set that is not there", "in.quest"}, "Fichier quete inexistant\n", 253},
      {{"-U", "", "in.set", "in.quest"}, "Impossible de créer \n", 253},
      {{"-3", long_name, "in.set", "in.quest"}, "Fichier quete inexistant\n", 253},
      {{"-U", long_name, "in.set", "in.quest"}, "Impossible de créer " + long_name + "\n", 253},
      {{"-3", long_path, "in.set", "in.quest"}, "Fichier quete inexistant\n", 253},
      {{"-3", "no/such/dir/q.pat", "in.set", "in.quest"}, "Fichier quete inexistant\n", 253},
  };
  // A set file whose count would print "No Set" lines if it were read.
  write_file(dir / "in.set", "2\n\n\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1].substr(0, 40) + " " + c.args[2]);
    run_result r = run(c.args);
    EXPECT_EQ(r.out, std::string(c.args[0] == "-3" ? kBanner3 : kBannerU) + c.out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.quest", "in.set"}));
  }
#if !defined(_WIN32)
  // The template's read error comes before the output's check.
  fs::remove(dir / "template/template.bin");
  fs::create_symlink("/proc/self/mem", dir / "template/template.bin");
  run_result r = run({"-3", "no/such/dir/q.pat", "in.set", "in.quest"});
  EXPECT_EQ(r.out, std::string(kBanner3) + "Fichier template/template.bin inexistant\n");
  EXPECT_EQ(r.status, 250);
#endif
}

// A path is shown as it is given, whatever it holds: the marks the
// messages are made with ({path} among them, in MHFU's "Impossible de
// créer {path}"), and printf's.
TEST_F(ZelvikRun, PathsInMessagesAreShownAsGiven) {
  const struct {
    const char* output;
    std::string out;
    int status;
    run_options options;
  } cases[] = {
      {"no/{path}.pat", "Impossible de créer no/{path}.pat\n", 253, {}},
      {"no/{path}{path}/q.pat", "Impossible de créer no/{path}{path}/q.pat\n", 253, {}},
      {"no/{game} {size} {needed} %s%d%%.pat", "Impossible de créer no/{game} {size} {needed} %s%d%%.pat\n", 253, {}},
#if !defined(_WIN32)
      {"{path} %s.pat", "Impossible d'écrire {path} %s.pat\n", 249, {.file_size_limit = 2048}},
#endif
  };
  write_file(dir / "template/template_mhfu.bin", pattern_bytes(64 << 10, 5));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    run_result r = run({"-U", c.output, "in.set", "in.quest"}, c.options);
    EXPECT_EQ(r.out, kBannerU + c.out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.quest", "in.set"}));
  }
}

// Each diagnostic on its stream as the files are read: the skipped slots
// on standard output between a build's banner and its "Done", the warnings
// on standard error under the files' names as they were given.
TEST_F(ZelvikRun, DiagnosticsGoToTheirStreamsInReadingOrder) {
  const std::string set_name = "s%d {path}.set", details_name = "{game}%s.quest";
  write_file(dir / set_name, "3\n\nBEGIN SET:\nTORSE:\n1 2 3 4 5\n");
  write_file(dir / details_name, "hello\nTITLE:\nT\n");
  run_result r = run({"-3U", "out.pat", set_name, details_name});
  EXPECT_EQ(r.status, 0);
  const std::string skipped = "No Set 1\nNo Set 3\nDone\n";
  EXPECT_EQ(r.out, kBanner3 + skipped + kBannerU + skipped);
  const std::string warnings =
      set_name + ":2: warning: set 1 does not begin with a \"BEGIN SET:\" line (found a blank line); the slot is "
                 "skipped\n" +
      set_name + ":5: warning: set 2: the file ends where \"GANTS:\" is due; the rest of the set stays zero\n" +
      set_name + ":5: warning: set 3 does not begin with a \"BEGIN SET:\" line (found the end of the file); the "
                 "slot is skipped\n" +
      details_name + ":1: warning: this line matches no keyword and is ignored: \"hello\"\n";
  EXPECT_EQ(r.err, warnings + warnings);
}

// Warnings stop at 50 a file, then one line counts the rest; and looking
// for blocks past the announced ones never makes an endless input endless.
TEST_F(ZelvikRun, WarningsAreBoundedInNumberAndInReach) {
  write_file(dir / "in.set", "0 sets\n" + std::string(1 << 20, 'x') + "\n");
  write_file(dir / "in.quest", std::string(99 * 120, 'q') + "\n");
  run_result r = run({"-3", "out.pat", "in.set", "in.quest"});
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(r.err.substr(at, end - at));
  }
  ASSERT_EQ(lines.size(), 52u) << r.err.substr(0, 500);
  EXPECT_EQ(lines[0].rfind("in.set:1: warning: the count line holds more", 0), 0u);
  EXPECT_EQ(lines[1].rfind("in.quest:1: warning: this line matches no keyword", 0), 0u);
  EXPECT_EQ(lines[50].rfind("in.quest:1: warning: this line matches no keyword", 0), 0u);
  EXPECT_EQ(lines[51], "in.quest: warning: 70 more warnings not shown");
  // One held back is one warning; a text cut inside a UTF-8 character
  // says so.
  write_file(dir / "in.set", "");
  std::string lines51 = "CLIENT:\n" + std::string(15, 'c') + "\xc3\xa9\n";
  for (int i = 0; i < 50; ++i) lines51 += "line\n";
  write_file(dir / "in.quest", lines51);
  r = run({"-3", "out.pat", "in.set", "in.quest"});
  EXPECT_EQ(r.err.rfind("in.quest:2: warning: CLIENT: the text is cut to 16 bytes (the cut falls inside a UTF-8 "
                        "character); the byte after them is dropped",
                        0),
            0u)
      << r.err;
  EXPECT_NE(r.err.find("\nin.quest: warning: 1 more warning not shown\n"), std::string::npos) << r.err;

#if !defined(_WIN32)
  // A count of 0 followed by an endless stream of lines.
  fs::remove(dir / "in.set");
  ASSERT_EQ(mkfifo((dir / "in.set").c_str(), 0600), 0);
  pid_t writer = fork();
  if (writer == 0) {
    signal(SIGPIPE, SIG_DFL);
    int fd = open((dir / "in.set").c_str(), O_WRONLY);
    std::string chunk = "0\n";
    while (write(fd, chunk.data(), chunk.size()) > 0) chunk = std::string(4096, 'y') + "\nBEGIN SET:\n";
    _exit(0);
  }
  r = run({"-U", "endless.pat", "in.set", "in.quest"}, {.timeout_ms = 20000});
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kBannerU) + "Done\n");
#endif
}

}  // namespace
