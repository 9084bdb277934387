// The tools' messages: formatted as printf formats them and written at
// once, each message in one piece, to standard output or standard error
// through the platform layer, so that they keep their order and a message
// that cannot be written never stops a build.
#ifndef ZELVIK_MESSAGE_H_
#define ZELVIK_MESSAGE_H_

#include <cstdarg>
#include <cstdio>
#include <string>

#if defined(__MINGW_PRINTF_FORMAT)
#define ZELVIK_PRINTF(f, a) __attribute__((format(__MINGW_PRINTF_FORMAT, f, a)))
#elif defined(__GNUC__)
#define ZELVIK_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define ZELVIK_PRINTF(f, a)
#endif

// A text on standard output, then a line end (as puts prints it).
void say_line(const char* text);
// Formatted text on standard output, or on standard error.
void say(const char* format, ...) ZELVIK_PRINTF(1, 2);
void say_error(const char* format, ...) ZELVIK_PRINTF(1, 2);

// Appends `format` formatted with `args` (as vsnprintf formats it) to
// `out`; the warnings are built with it too.
void append_formatted(std::string& out, const char* format, va_list args);

#endif  // ZELVIK_MESSAGE_H_
