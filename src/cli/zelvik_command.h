// zelvik's command line, as one run of the program: the arguments parsed
// into the steps they ask for, in the order written (a build per option
// letter, the usage, the version, or the refusal of too few arguments),
// each step run and its outcome reported, until one ends the run. main
// (zelvik_main.cpp) starts the platform and calls zelvik_program; the
// tests call it in process, over a fake system.
#ifndef ZELVIK_ZELVIK_COMMAND_H_
#define ZELVIK_ZELVIK_COMMAND_H_

#include <string>
#include <vector>

#include "zelvik.h"

struct zelvik_step {
  enum kind { build, usage, version, missing_arguments } what;
  zelvik_game game = ZELVIK_NO_GAME;  // of a build, or of the letter that lacks its paths
};

// What the arguments ask for: the steps in order, the last of them the one
// that ends the run (every step but a build does). The three paths are
// always args[2] to args[4].
struct zelvik_command {
  std::vector<zelvik_step> steps;
  std::string output, set, details;
};
zelvik_command parse_zelvik_command(const std::vector<std::string>& args);

// Parses, runs and reports: the exit status.
int zelvik_program(const std::vector<std::string>& args);

#endif  // ZELVIK_ZELVIK_COMMAND_H_
