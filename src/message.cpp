#include "message.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform.h"

void say_to(int stream, const char* format, va_list args) {
  // Most messages fit the buffer on the stack; a longer one (a long path)
  // is formatted again into one of its size.
  char buffer[1024];
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (static_cast<size_t>(n) < sizeof buffer) {
    os_write_message(stream, std::string_view(buffer, static_cast<size_t>(n)));
  } else {
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    text.pop_back();
    os_write_message(stream, text);
  }
  va_end(again);
}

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
