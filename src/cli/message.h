// The tools' messages: formatted as printf formats them and written at
// once, each message in one piece, to standard output or standard error
// through the platform layer, so that they keep their order and a message
// that cannot be written never stops a build. Also the way the command line
// shows the core's statuses and diagnostics: a file's warnings under its
// path, at most kWarningsShown of them, then how many more there were.
#ifndef ZELVIK_MESSAGE_H_
#define ZELVIK_MESSAGE_H_

#include <cstdint>
#include <string>

#include "format.h"
#include "zelvik.h"

// A text on standard output, then a line end (as puts prints it).
void say_line(const char* text);
// Formatted text on standard output, or on standard error.
void say(const char* format, ...) ZELVIK_PRINTF(1, 2);
void say_error(const char* format, ...) ZELVIK_PRINTF(1, 2);

// The message of `status` on its stream, and its exit status.
int say_status(zelvik_status status, zelvik_game game, const char* path, long long size = 0);

// How many warnings of one file are shown; the rest are counted.
constexpr int kWarningsShown = 50;

// Prints the diagnostics of a run as they come: a skipped slot as
// "No Set N" on standard output, a warning as "PATH:LINE: warning: TEXT"
// (a quest file's as "PATH: warning: TEXT") on standard error, and after a
// file's last one "PATH: warning: N more warnings not shown" when some were
// held back.
struct message_printer {
  const char* paths[3] = {nullptr, nullptr, nullptr};  // by zelvik_source
  int current = -1;  // the source of the diagnostics being printed
  int shown = 0;
  int64_t hidden = 0;
  zelvik_report report() { return {print_diagnostic, this}; }
  static void print_diagnostic(void* printer, const zelvik_diagnostic* d);
};

// Says how many warnings of the current file were held back, if any.
void finish_file(message_printer& p);

#endif  // ZELVIK_MESSAGE_H_
