// One build of one quest file for one game: check the four files, copy the
// game's template, read the set file and the details file, patch the copy
// and put it in place. The two games share the procedure; a game_profile
// holds what differs between them.
#ifndef ZELVIK_BUILD_RUN_H_
#define ZELVIK_BUILD_RUN_H_

#include "set.h"

struct game_profile {
  const char* template_path;
  const char* template_message;  // printed as a line
  const char* output_message;    // printf format of the output path
  slot_writer write_slot;
  details_writer write_quest;
};

extern const game_profile kMhp3rd;
extern const game_profile kMhfu;

// Exit statuses of a build that fails; a build that completes gives 0.
constexpr int kStatusTooManySets = 1;
constexpr int kStatusCannotCreate = -3;
constexpr int kStatusNoSetFile = -4;
constexpr int kStatusNoDetailsFile = -5;
constexpr int kStatusNoTemplate = -6;
constexpr int kStatusCannotWrite = -7;

// Builds argv[2] from the set file argv[3] and the details file argv[4];
// the caller has made sure all three are there. Returns 0 once the quest
// file is in place and "Done" printed, else the status to exit with, its
// message printed.
int run_build(const game_profile& game, const char* output_path,
              const char* set_path, const char* details_path);
int mhp3rd(int argc, char** argv);
int mhfu(int argc, char** argv);

#endif  // ZELVIK_BUILD_RUN_H_
