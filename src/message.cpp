/*
 * Builds each message as one string and passes it to the platform layer in one call; say and
 * say_error differ only in the stream number.
 */
#include "message.h"

#include <cstdio>

#include "platform.h"

void append_formatted(std::string& out, const char* format, va_list args) {
  // The measuring pass uses up args, so the writing pass needs its own copy.
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  if (n > 0) {
    const size_t at = out.size();
    // One byte more for the terminator vsnprintf writes, dropped again below.
    out.resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data() + at, static_cast<size_t>(n) + 1, format, again);
    out.pop_back();
  }
  va_end(again);
}

namespace {

void say_to(int stream, const char* format, va_list args) {
  std::string text;
  append_formatted(text, format, args);
  os_write_message(stream, text);
}

}  // namespace

void say_line(const char* text) { say("%s\n", text); }

void say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  say_to(1, format, args);
  va_end(args);
}

void say_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  say_to(2, format, args);
  va_end(args);
}
