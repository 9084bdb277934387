// One build of one quest file for one game, on the command line: check the
// four files, read the head of the game's template, have the core build the
// quest's bytes from the set file and the details file, then write the
// head and the rest of the template into a new file and put it in place,
// printing the core's diagnostics and the run's message as it goes.
#ifndef ZELVIK_BUILD_RUN_H_
#define ZELVIK_BUILD_RUN_H_

#include "zelvik.h"

// Builds `output_path` from the set file and the details file. Returns 0
// once the quest file is in place and "Done" printed, else the exit status,
// its message printed.
int run_build(zelvik_game game, const char* output_path, const char* set_path, const char* details_path);

#endif  // ZELVIK_BUILD_RUN_H_
