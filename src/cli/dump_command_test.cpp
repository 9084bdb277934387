// zelvik-dump's command line in the test process: what the arguments ask
// for, and what the program says and returns for them over the fake
// system.
#include "dump_command.h"

#include <gtest/gtest.h>

#include "fake_system.h"
#include "message_text.h"

namespace {

// Each row is parsed on its own and compared field by field. The game is compared on failing rows
// too, which pins how far parsing got: -3 q s fails with ZELVIK_MHP3RD already set, while -3f q s
// d fails with no game because the argument is not split. In the row that begins with --, both
// --version and -3 are paths, so four paths and no game make it a usage error.
TEST(DumpCommand, OptionsAndPaths) {
  const struct {
    std::vector<std::string> args;
    dump_command::kind what;
    zelvik_game game;
    bool force;
    // The quest, set and details paths joined by single spaces; read only on rows that expect a
    // dump.
    const char* paths;
  } cases[] = {
      {{"zelvik-dump", "-3", "q", "s", "d"}, dump_command::dump, ZELVIK_MHP3RD, false, "q s d"},
      {{"zelvik-dump", "q", "-U", "s", "-f", "d"}, dump_command::dump, ZELVIK_MHFU, true, "q s d"},
      {{"zelvik-dump", "-3", "-U", "q", "s", "d"}, dump_command::dump, ZELVIK_MHFU, false, "q s d"},
      {{"zelvik-dump", "-3", "--", "-q", "-f", "-"}, dump_command::dump, ZELVIK_MHP3RD, false, "-q -f -"},
      {{"zelvik-dump", "-3", "q", "-", "-"}, dump_command::dump, ZELVIK_MHP3RD, false, "q - -"},
      {{"zelvik-dump", "-3", "q", "s"}, dump_command::bad_usage, ZELVIK_MHP3RD, false, ""},
      {{"zelvik-dump", "q", "s", "d"}, dump_command::bad_usage, ZELVIK_NO_GAME, false, ""},
      {{"zelvik-dump", "-3f", "q", "s", "d"}, dump_command::bad_usage, ZELVIK_NO_GAME, false, ""},
      {{"zelvik-dump", "-3", "q", "s", "d", "e"}, dump_command::bad_usage, ZELVIK_MHP3RD, false, ""},
      {{"zelvik-dump", "-x", "-h"}, dump_command::bad_usage, ZELVIK_NO_GAME, false, ""},
      {{"zelvik-dump", "-3", "-h", "-x"}, dump_command::help, ZELVIK_MHP3RD, false, ""},
      {{"zelvik-dump", "--help"}, dump_command::help, ZELVIK_NO_GAME, false, ""},
      {{"zelvik-dump", "--version", "-x"}, dump_command::version, ZELVIK_NO_GAME, false, ""},
      {{"zelvik-dump", "--", "--version", "-3", "s", "d"}, dump_command::bad_usage, ZELVIK_NO_GAME, false, ""},
  };
  for (const auto& c : cases) {
    std::string args;
    for (const std::string& a : c.args) args += a + " ";
    // Makes a failed expectation print the arguments of its row.
    SCOPED_TRACE(args);
    const dump_command command = parse_dump_command(c.args);
    EXPECT_EQ(command.what, c.what);
    EXPECT_EQ(command.game, c.game);
    EXPECT_EQ(command.force, c.force);
    if (c.what == dump_command::dump) {
      EXPECT_EQ(command.quest + " " + command.set + " " + command.details, c.paths);
    }
  }
}

// The program over the fake: the help on standard output, a usage error on
// standard error with 2, a refusal of the dump's own with 1, and the
// core's status message with its status.
TEST(DumpCommand, EachOutcomeIsReportedWithItsStatus) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* out_starts;
    // A prefix of the error output, or the whole of it when this text ends in a newline.
    const char* err;
  } cases[] = {
      {{"zelvik-dump", "-h"}, 0, "Usage: zelvik-dump -3|-U [-f] QUEST_FILE SET_FILE DETAILS_FILE\n", ""},
      {{"zelvik-dump", "--version"}, 0, "zelvik-dump ", ""},
      {{"zelvik-dump", "-3", "d1/q.pat", "d1/s"}, 2, "", "Usage: zelvik-dump -3|-U"},
      {{"zelvik-dump", "-3", "d1/q.pat", "d1/s", "d1/q.pat"}, 1, "",
       "zelvik-dump: d1/q.pat is the quest file being read\n"},
      {{"zelvik-dump", "-3", "d1/q.pat", "d1/s", "d1/../d1/s"}, 1, "",
       "zelvik-dump: d1/s and d1/../d1/s are the same file\n"},
      {{"zelvik-dump", "-3", "d1/none", "d1/s", "d1/d"}, 1, "",
       "zelvik-dump: cannot read d1/none: No such file or directory\n"},
      {{"zelvik-dump", "-3", "d1/q.pat", "d1/s\x1b", "d1/../d1/s\x1b"}, 1, "",
       "zelvik-dump: d1/s\\x1b and d1/../d1/s\\x1b are the same file\n"},
      {{"zelvik-dump", "-3", "d1/q.pat", "d1/s", "d1/d"}, outcome_exit_status(outcome::quest_too_short), "",
       "zelvik-dump: d1/q.pat is too short for an MHP3rd quest file: 9 bytes, at least 2125 needed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    // A new fake for each row keeps files and captured output from carrying over to the next.
    fake_system f;
    // These 9 bytes are the 9 in the last row's message. The rows refused for clashing paths end
    // before the file is read.
    fake_put(f, "d1/q.pat", "too short");
    fake_start(f);
    const int status = dump_program(c.args);
    fake_stop(f);
    EXPECT_EQ(status, c.status);
    // rfind with position 0 can match only at the start, so a result of 0 means the output begins
    // with the text. An empty text matches any output.
    EXPECT_EQ(f.out.rfind(c.out_starts, 0), 0u) << f.out;
    EXPECT_EQ(f.err.rfind(c.err, 0), 0u) << f.err;
    // The check for an empty text comes first, since size() - 1 would wrap round on it.
    if (*c.err != '\0' && c.err[std::string(c.err).size() - 1] == '\n') {
      EXPECT_EQ(f.err, c.err);
    }
    // No row gets as far as writing the texts, so neither name may have appeared.
    EXPECT_FALSE(f.names.count("d1/s") || f.names.count("d1/d"));
  }
}

}  // namespace
