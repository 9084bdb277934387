// What the command line says and returns, word for word: how each way a
// run can end is said (its message, on which stream) and what exit status
// it gives, and for each game the banner printed before a build and where
// its template is found. Text only, with no system call, so that the
// editor's binding shows the same words as the programs print.
#ifndef ZELVIK_MESSAGE_TEXT_H_
#define ZELVIK_MESSAGE_TEXT_H_

#include <string>

#include "zelvik.h"

// The ways a run of a program ends: every status of the core, and the
// command line's own failures before and after the core's part.
enum class outcome {
  done,
  missing_arguments,  // fewer than three paths after the option
  no_template,        // the template cannot be opened or read
  cannot_create,      // the quest file cannot be created there
  no_set_file,        // the set file cannot be opened or read
  no_details_file,    // the details file cannot be opened or read
  too_many_sets,      // the set count is above 5
  cannot_write,       // the quest file cannot be written or put in place
  out_of_memory,
  quest_too_short,  // a quest file to read back is too short for its game
  bad_call,         // the core refused a call
};

// The outcome a status of the core ends a run with.
outcome outcome_of(zelvik_status status);

// The message of `o`, line end included ("Done" for done), naming `path`
// (the file it is about, as given) and, for quest_too_short, the `size`
// that file has; the game's name and quest size where a message says them.
std::string outcome_message(outcome o, zelvik_game game, const std::string& path, long long size = 0);

// 1 when the message goes to standard output, 2 for standard error.
int outcome_stream(outcome o);

// The exit status as a POSIX shell shows it (no_template is 250, from
// -6). The read-back's own failures give 1.
int outcome_exit_status(outcome o);

// The line printed before a build of `game` (its own line end included,
// so that a blank line follows), and where the game's template is found,
// relative to the working directory; null for an unknown game.
const char* game_banner(zelvik_game game);
const char* game_template_path(zelvik_game game);

#endif  // ZELVIK_MESSAGE_TEXT_H_
