// Text helpers of the core: printf-style formatting into a string, and the
// way diagnostics quote the bytes of an input.
#ifndef ZELVIK_FORMAT_H_
#define ZELVIK_FORMAT_H_

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

#if defined(__MINGW_PRINTF_FORMAT)
#define ZELVIK_PRINTF(f, a) __attribute__((format(__MINGW_PRINTF_FORMAT, f, a)))
#elif defined(__GNUC__)
#define ZELVIK_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define ZELVIK_PRINTF(f, a)
#endif

// A quote shows at most this many bytes of the text, then "...".
constexpr size_t kQuotedBytes = 60;

// Appends `format` formatted with `args` (as vsnprintf formats it) to `out`.
void append_formatted(std::string& out, const char* format, va_list args);
// `format` formatted with the arguments after it.
std::string formatted(const char* format, ...) ZELVIK_PRINTF(1, 2);

// `text` as a diagnostic shows it: in double quotes, line end dropped,
// control bytes escaped, cut after kQuotedBytes bytes.
std::string quoted(std::string_view text);

// Replaces by a blank each byte a details file cannot give in a value: a
// Ctrl-Z (it would end the file), and a line end in a one-line value or a
// CR in the description (a build takes every CR out of it). True when it
// replaced one.
bool blank_what_a_text_cannot_give(std::string& value, bool description);

// True when `text` holds nothing but white space.
bool is_blank(std::string_view text);

#endif  // ZELVIK_FORMAT_H_
