// The tools' messages: formatted as printf formats them and written at
// once, each message in one piece, to standard output or standard error
// through the platform layer, so that they keep their order and a message
// that cannot be written never stops a build. Also the way the command line
// shows how a run ends (the words are message_text's), and its
// diagnostics through the core's printer.
#ifndef ZELVIK_MESSAGE_H_
#define ZELVIK_MESSAGE_H_

#include <string>

#include "message_text.h"
#include "zelvik.h"

// Lets the compiler check the arguments of a printf-style function against
// its format (MinGW's own format checks, where its printf is the C99 one).
#if defined(__MINGW_PRINTF_FORMAT)
#define ZELVIK_CLI_PRINTF(f, a) __attribute__((format(__MINGW_PRINTF_FORMAT, f, a)))
#elif defined(__GNUC__)
#define ZELVIK_CLI_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define ZELVIK_CLI_PRINTF(f, a)
#endif

// A name (a path, as given or found) as a message shows it: each control
// character, C0, DEL and C1 (in UTF-8), written as text (\n, \r, \t, else
// \xHH for each byte), so that no name can move the cursor, clear the
// screen or forge a line of its own. Every other byte stays.
std::string shown_name(const std::string& name);

// A text on standard output, then a line end (as puts prints it).
void say_line(const char* text);
// Formatted text on standard output, or on standard error.
void say(const char* format, ...) ZELVIK_CLI_PRINTF(1, 2);
void say_error(const char* format, ...) ZELVIK_CLI_PRINTF(1, 2);

// The message of how a run ends on its stream, and its exit status; `path`
// is shown as shown_name shows it.
int say_status(outcome o, zelvik_game game, const char* path, long long size = 0);
int say_status(zelvik_status status, zelvik_game game, const char* path, long long size = 0);

// A file beside an output, as the player finds it: beside the output's
// path as given, when that is its directory (the output is no link into
// another one), else where it is.
std::string shown_beside(const std::string& file, const std::string& output_path);

struct os_output;
// After a commit, on standard error, each line led by `program`: which
// earlier files that stopped runs kept aside beside the output given as
// `path` were put back, where each one lies that stays, which files named
// like them were left alone, and, when this run could not remove the
// earlier file it kept aside itself, where that is and why.
void say_earlier_files(const char* program, const os_output& out, const std::string& path);

// That the run waits for another one to let go of directory `dir`.
void say_waiting(const char* program, const std::string& dir);

// The core's printer for a run, every line it prints written to its stream
// as it comes, for the files named by zelvik_source (null for none); freed
// with the holder. Its printer is null when memory runs out. Pass
// zelvik_printer_report's report to the core, and end with
// zelvik_print_end.
struct run_printer {
  zelvik_printer* printer;
  run_printer(const char* set_name, const char* details_name, const char* quest_name);
  ~run_printer();
  run_printer(const run_printer&) = delete;
  run_printer& operator=(const run_printer&) = delete;
};

#endif  // ZELVIK_MESSAGE_H_
