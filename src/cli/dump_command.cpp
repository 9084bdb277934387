/*
 * Turns an argument list into a request, and the request into an exit status: 0 for help, the
 * version or a finished dump, 2 for a usage error, 1 for a refusal with a message, and what
 * say_status returns for a status of the core. Parsing starts from bad_usage and replaces it only
 * once the arguments add up, so an early return there is itself the error. dump_program then acts
 * on the parsed kind, and only a dump creates a session and goes on to run_dump.
 */
#include "dump_command.h"

#include "dump_run.h"
#include "message.h"

#ifndef ZELVIK_VERSION
#define ZELVIK_VERSION "unknown"
#endif

namespace {

constexpr char kUsage[] =
    "Usage: zelvik-dump -3|-U [-f] QUEST_FILE SET_FILE DETAILS_FILE\n"
    "       zelvik-dump -h|--help\n"
    "       zelvik-dump --version\n"
    "\n"
    "Reads an MHP3rd (-3) or MHFU (-U) quest file and writes its five sets\n"
    "as a SET_FILE and its details as a DETAILS_FILE, in the formats zelvik\n"
    "reads. A path of - writes that file to standard output. An existing\n"
    "file is only replaced with -f. Each option is an argument of its own\n"
    "(-3 -f, not -3f); every argument after -- is a path, even one that\n"
    "begins with -.\n"
    "\n"
    "  -3         the quest file is an MHP3rd quest\n"
    "  -U         the quest file is an MHFU quest\n"
    "  -f         replace SET_FILE and DETAILS_FILE if they exist\n"
    "  --         end of the options\n"
    "  -h, --help show this help\n"
    "  --version  show the version\n";

}  // namespace

dump_command parse_dump_command(const std::vector<std::string>& args) {
  dump_command command;
  std::vector<std::string> paths;
  bool options_ended = false;  // by --: what follows is paths, whatever they begin with
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended) {
      paths.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg.size() == 2 && arg[0] == '-' && zelvik_game_for_option(arg[1]) != ZELVIK_NO_GAME) {
      // The last game option wins: -3 -U gives ZELVIK_MHFU.
      command.game = zelvik_game_for_option(arg[1]);
    } else if (arg == "-f") {
      command.force = true;
    } else if (arg == "-h" || arg == "--help") {
      command.what = dump_command::help;
      // Nothing after -h is looked at, so -h -x is help while -x -h is a usage error.
      return command;
    } else if (arg == "--version") {
      command.what = dump_command::version;
      return command;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone - has size 1 and passes on to the paths, whereas -3f, with size 3, matches no
      // option and ends here.
      return command;  // a usage error
    } else {
      paths.push_back(arg);
    }
  }
  if (command.game == ZELVIK_NO_GAME || paths.size() != 3) return command;
  command.what = dump_command::dump;
  command.quest = paths[0];
  command.set = paths[1];
  command.details = paths[2];
  return command;
}

int dump_program(const std::vector<std::string>& args) {
  const dump_command command = parse_dump_command(args);
  switch (command.what) {
    case dump_command::help:
      say("%s", kUsage);
      return 0;
    case dump_command::version:
      say("zelvik-dump %s\n", ZELVIK_VERSION);
      return 0;
    case dump_command::bad_usage:
      say_error("%s", kUsage);
      return 2;
    case dump_command::dump:
      break;
  }
  os_session session;
  const dump_result r =
      run_dump(session, command.game, command.force, command.quest, command.set, command.details);
  // The dump's own failures name the files in them as shown_name shows
  // them; the core's are its status messages.
  if (!r.message.empty()) {
    // The message goes in as an argument and not as the format, so a % in a path prints as itself.
    say_error("zelvik-dump: %s\n", shown_name(r.message).c_str());
    return 1;
  }
  if (r.status != ZELVIK_OK) return say_status(r.status, command.game, command.quest.c_str(), r.size);
  return 0;
}
