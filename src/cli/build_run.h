// One build of one quest file for one game, on the command line: check the
// four files, read the head of the game's template, have the core build the
// quest's bytes from the set file and the details file, then write the
// head and the rest of the template into a new file and put it in place,
// printing the core's diagnostics as it goes. Its outcome is the caller's
// to report (zelvik_command.cpp).
#ifndef ZELVIK_BUILD_RUN_H_
#define ZELVIK_BUILD_RUN_H_

#include "message_text.h"
#include "os_error.h"
#include "output.h"
#include "zelvik.h"

// How a build ended: done once the quest file is in place, else why not;
// and the system's failure behind it, when a call to the system failed.
struct build_outcome {
  outcome status = outcome::done;
  os_error cause;
};

// Builds `output_path` from the set file and the details file, one build
// of the run that `session` carries.
build_outcome run_build(os_session& session, zelvik_game game, const char* output_path, const char* set_path,
                        const char* details_path);

#endif  // ZELVIK_BUILD_RUN_H_
