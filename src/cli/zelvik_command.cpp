/*
 * Turns the arguments into a list of steps, then runs them in order. Parsing prints nothing and
 * stops at the first version, usage or missing-arguments step, so such a step is the last in the
 * list and the builds before it still run. The run ends early at the first outcome whose exit
 * status is not 0; with no option at all there are no steps and it returns 0.
 */
#include "zelvik_command.h"

#include "build_run.h"
#include "message.h"

#ifndef ZELVIK_VERSION
#define ZELVIK_VERSION "unknown"
#endif

namespace {

void print_usage() {
  say_line("\nUsage:\n");
  say_line("\t./zelvik [OPTION] [PAT FILE] [SET FILE] [QUEST FILE]");
  say_line("\n\tExemple : ./zelvik -3rd Quete.pat Set.set Quete.Quete");
  say_line("\nOptions:");
  say_line("\n\t-h : \t Display this message");
  // A line for each game, the last followed by a blank line.
  for (int i = 0; i < ZELVIK_GAMES; ++i) {
    const zelvik_game game = static_cast<zelvik_game>(i);
    say("\n\t-%c : \t Create custom training quest for %s\n%s", zelvik_game_option(game), zelvik_game_name(game),
        i == ZELVIK_GAMES - 1 ? "\n" : "");
  }
}

}  // namespace

zelvik_command parse_zelvik_command(const std::vector<std::string>& args) {
  zelvik_command command;
  // The program's name is args[0] and the option args[1], so three paths need at least 5
  // arguments; their places are fixed, wherever else an option stands.
  if (args.size() >= 5) {
    command.output = args[2];
    command.set = args[3];
    command.details = args[4];
  }
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Looked for before the letters, since the loop below would take its second dash for an option
    // letter.
    if (arg == "--version") {
      command.steps.push_back({zelvik_step::version});
      return command;
    }
    // An empty argument is passed over here too: its first character reads as the null.
    if (arg[0] != '-') continue;
    for (const char* c = arg.c_str() + 1; *c != '\0'; ++c) {
      const zelvik_game game = zelvik_game_for_option(*c);
      if (game == ZELVIK_NO_GAME) {
        command.steps.push_back({zelvik_step::usage});
        return command;
      }
      // Checked for each letter, after the letter is known to name a game, so an unknown letter
      // gives the usage even when paths are missing.
      if (args.size() < 5) {
        command.steps.push_back({zelvik_step::missing_arguments, game});
        return command;
      }
      command.steps.push_back({zelvik_step::build, game});
    }
  }
  return command;
}

int zelvik_program(const std::vector<std::string>& args) {
  const zelvik_command command = parse_zelvik_command(args);
  os_session session;  // carried from one build to the next
  for (const zelvik_step& step : command.steps) {
    if (step.what == zelvik_step::version) {
      say("zelvik %s\n", ZELVIK_VERSION);
      return 0;
    }
    if (step.what == zelvik_step::usage) {
      print_usage();
      return 0;
    }
    // A build, or a letter without its three paths: its outcome reported
    // as the status's message, and the run ended unless it succeeded.
    outcome status = outcome::missing_arguments;
    // Stays null when the paths are missing, which say_status takes as an empty path.
    const char* output = nullptr;
    if (step.what == zelvik_step::build) {
      say_line(game_banner(step.game));
      output = command.output.c_str();
      status = run_build(session, step.game, output, command.set.c_str(), command.details.c_str()).status;
    }
    if (int exit_status = say_status(status, step.game, output); exit_status != 0) return exit_status;
  }
  return 0;
}
