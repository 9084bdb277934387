// zelvik-dump's command line, as one run of the program: the arguments
// parsed into what they ask for (a dump of one quest file into its two
// texts, the help, the version, or a usage error), the dump run
// (dump_run.h) and its outcome reported. main (zelvik_dump.cpp) starts the
// platform and calls dump_program; the tests call it in process, over a
// fake system.
#ifndef ZELVIK_DUMP_COMMAND_H_
#define ZELVIK_DUMP_COMMAND_H_

#include <string>
#include <vector>

#include "zelvik.h"

struct dump_command {
  enum kind { dump, help, version, bad_usage } what = bad_usage;
  zelvik_game game = ZELVIK_NO_GAME;
  bool force = false;  // -f: the two texts may replace files that stand
  std::string quest, set, details;
};
dump_command parse_dump_command(const std::vector<std::string>& args);

// Parses, runs and reports: the exit status.
int dump_program(const std::vector<std::string>& args);

#endif  // ZELVIK_DUMP_COMMAND_H_
