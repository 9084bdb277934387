// zelvik's command line in the test process: which steps the arguments
// ask for, in order, and what the program says and returns for them over
// the fake system.
#include "zelvik_command.h"

#include <gtest/gtest.h>

#include "fake_system.h"
#include "message_text.h"
#include "test_support.h"

namespace {

// Flattens the parsed steps into one string, so that a single comparison checks their number,
// order and game: -3U with three paths gives "build-3 build-U", and no steps give "".
std::string steps_of(const std::vector<std::string>& args) {
  std::string said;
  for (const zelvik_step& s : parse_zelvik_command(args).steps) {
    // Indexed by s.what, so the labels must stay in the order of the enumerators of
    // zelvik_step::kind.
    const char* kinds[] = {"build", "usage", "version", "missing"};
    said += std::string(said.empty() ? "" : " ") + kinds[s.what];
    // Only these two kinds carry a game; for the others it stays out of the text.
    if (s.what == zelvik_step::build || s.what == zelvik_step::missing_arguments) {
      said += s.game == ZELVIK_MHP3RD ? "-3" : "-U";
    }
  }
  return said;
}

TEST(ZelvikCommand, StepsInTheOrderWritten) {
  // In "-3rd" the 3 asks for a build, then the r for the usage, which ends the run before the d is
  // looked at. "-3 q s" makes four arguments, so args[4] is lacking and no build is asked for.
  const struct {
    std::vector<std::string> args;
    const char* steps;
  } cases[] = {
      {{"zelvik"}, ""},
      {{"zelvik", "q", "s", "d"}, ""},
      {{"zelvik", "-", "q", "s", "d"}, ""},
      {{"zelvik", "-3", "q", "s", "d"}, "build-3"},
      {{"zelvik", "-3U", "q", "s", "d"}, "build-3 build-U"},
      {{"zelvik", "-3rd", "q", "s", "d"}, "build-3 usage"},
      {{"zelvik", "q", "-U", "s", "d"}, "build-U"},
      {{"zelvik", "-3", "q", "s", "-U"}, "build-3 build-U"},
      {{"zelvik", "-3", "q", "s"}, "missing-3"},
      {{"zelvik", "-U"}, "missing-U"},
      {{"zelvik", "-h", "q", "s", "d"}, "usage"},
      {{"zelvik", "--3", "q", "s", "d"}, "usage"},
      {{"zelvik", "-u"}, "usage"},
      {{"zelvik", "-3", "q", "s", "d", "--version", "-U"}, "build-3 version"},
      {{"zelvik", "--version", "-3"}, "version"},
  };
  for (const auto& c : cases) {
    std::string args;
    for (const std::string& a : c.args) args += a + " ";
    EXPECT_EQ(steps_of(c.args), c.steps) << args;
  }
  // The paths go by position even where one reads as an option: "-3" is args[2], hence the output,
  // while "q" in args[1] is no path at all.
  const zelvik_command command = parse_zelvik_command({"zelvik", "q", "-3", "s", "d"});
  EXPECT_EQ(command.output + "," + command.set + "," + command.details, "-3,s,d");
}

// The program over the fake: banners, the build's message, the status; a
// failed build ends the run before the next letter.
TEST(ZelvikCommand, EachStepIsReportedAndAFailureEndsTheRun) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* out;
  } cases[] = {
      {{"zelvik", "-3", "d1/q.pat", "d1/in.set", "d1/in.quest"}, 0, "---- MHP3rd Training Quest---- \n\nDone\n"},
      {{"zelvik", "-U3", "d1/q.pat", "d1/in.set", "d1/in.quest"},
       outcome_exit_status(outcome::no_template),
       "---- MHFU Training Quest ----\n\nFichier template/template_mhfu.bin inexistant\n"},
      {{"zelvik", "-3", "d1/q.pat", "d1/none", "d1/in.quest"}, outcome_exit_status(outcome::no_set_file),
       "---- MHP3rd Training Quest---- \n\nFichier set inexistant\n"},
      {{"zelvik", "-3", "d1/q.pat"}, outcome_exit_status(outcome::missing_arguments), "Argument(s) manquant(s)\n"},
      {{"zelvik", "-3", "d1/in.set", "d1/in.set", "d1/in.quest"}, outcome_exit_status(outcome::cannot_create),
       "---- MHP3rd Training Quest---- \n\nFichier quete inexistant\n"},
  };
  for (const auto& c : cases) {
    // The row that lacks its paths has only three arguments, so args[3] is read only where it
    // exists.
    SCOPED_TRACE(c.args[1] + " " + (c.args.size() > 3 ? c.args[3] : ""));
    // A new fake for each row keeps one run's files and output out of the next.
    fake_system f;
    // No template_mhfu.bin is put, which is what makes the -U3 row fail at its first letter.
    fake_put(f, "template/template.bin", pattern_bytes(3000, 1));
    fake_put(f, "d1/in.set", read_file(example_file("sets.txt")));
    fake_put(f, "d1/in.quest", read_file(example_file("quest.txt")));
    fake_start(f);
    const int status = zelvik_program(c.args);
    fake_stop(f);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(f.out, c.out);
    EXPECT_EQ(f.err, "");
    // Matters most for the last row, which names the set file as its output too: the refused build
    // must leave it as it was.
    EXPECT_EQ(fake_content(f, "d1/in.set"), read_file(example_file("sets.txt")));
  }
}

}  // namespace
