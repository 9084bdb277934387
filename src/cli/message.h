// The tools' messages: formatted as printf formats them and written at
// once, each message in one piece, to standard output or standard error
// through the platform layer, so that they keep their order and a message
// that cannot be written never stops a build. Also the way the command line
// shows the core's statuses, and its diagnostics through the core's
// printer.
#ifndef ZELVIK_MESSAGE_H_
#define ZELVIK_MESSAGE_H_

#include <string>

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

// A text on standard output, then a line end (as puts prints it).
void say_line(const char* text);
// Formatted text on standard output, or on standard error.
void say(const char* format, ...) ZELVIK_CLI_PRINTF(1, 2);
void say_error(const char* format, ...) ZELVIK_CLI_PRINTF(1, 2);

// The message of `status` on its stream, and its exit status.
int say_status(zelvik_status status, zelvik_game game, const char* path, long long size = 0);

struct os_output;
// After a commit: where each earlier file lies that a stopped run kept
// aside beside the output given as `path` and that stays, and which were
// put back, on standard error, each line led by `program`.
void say_earlier_files(const char* program, const os_output& out, const std::string& path);

// Starts `printer` with every line it prints written to its stream as it
// comes. Name the files in printer.names, pass zelvik_printer_report's
// report to the core, and end with zelvik_print_end.
void begin_printer(zelvik_printer& printer);

#endif  // ZELVIK_MESSAGE_H_
