// One dump of one quest file into its two texts: the paths checked against
// each other (as the file system resolves them), the quest's head read,
// the core's reading of it into the set file's and the details file's
// texts (its diagnostics printed as they come), and the two texts written
// as a pair (text_outputs.h). Its outcome is the caller's to report
// (dump_command.cpp).
#ifndef ZELVIK_DUMP_RUN_H_
#define ZELVIK_DUMP_RUN_H_

#include <string>

#include "os_error.h"
#include "output.h"
#include "zelvik.h"

// How a dump ended: a failure of the dump's own, said as `message` (the
// paths in it as given); else the core's status (ZELVIK_OK once both texts
// stand), `size` the quest's when it is too short. `cause` is the system's
// failure behind either, when a call to the system failed.
struct dump_result {
  std::string message;
  zelvik_status status = ZELVIK_OK;
  long long size = 0;
  os_error cause;
};

// Dumps the quest file of `game` at `quest_path` into the set file and the
// details file ("-": standard output), replacing files that stand only
// with `force`. The run's session holds the interruptions once the texts
// stand, until the process ends.
dump_result run_dump(os_session& session, zelvik_game game, bool force, const std::string& quest_path,
                     const std::string& set_path, const std::string& details_path);

#endif  // ZELVIK_DUMP_RUN_H_
