// zelvik: builds a custom training quest file for MHP3rd (-3) or MHFU (-U)
// from a template, a set file and a details file. Option letters act in
// the order written; the three paths are always argv[2] to argv[4].
#include <cstring>
#include <string>
#include <vector>

#include "build_run.h"
#include "console.h"
#include "message.h"
#include "platform.h"
#include "zelvik.h"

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

int main(int argc, char** argv) {
  os_console_hint_at_exit();  // a double click on Windows: say what to do, wait for a key
  std::vector<std::string> args = os_start(argc, argv, "zelvik: out of memory\n",
                                           outcome_exit_status(outcome::out_of_memory));
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--version") {
      say("zelvik %s\n", ZELVIK_VERSION);
      return 0;
    }
    if (arg[0] != '-') continue;
    for (const char* c = arg.c_str() + 1; *c != '\0'; ++c) {
      const zelvik_game game = zelvik_game_for_option(*c);
      if (game == ZELVIK_NO_GAME) {
        print_usage();
        return 0;
      }
      if (args.size() < 5) return say_status(outcome::missing_arguments, game, nullptr);
      say_line(game_banner(game));
      if (int status = run_build(game, args[2].c_str(), args[3].c_str(), args[4].c_str()); status != 0) return status;
    }
  }
  return 0;
}
