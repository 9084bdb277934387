#include "message.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform.h"

namespace {

void say_to(int stream, const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  std::string text;
  const int n = std::vsnprintf(nullptr, 0, format, args);
  if (n > 0) {
    text.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.pop_back();
  }
  va_end(again);
  os_write_message(stream, text);
}

void print_line(void*, int stream, const char* text, size_t size) {
  os_write_message(stream, std::string_view(text, size));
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

int say_status(zelvik_status status, zelvik_game game, const char* path, long long size) {
  const size_t n = zelvik_format_message(status, game, path, size, nullptr, 0);
  std::string text(n + 1, '\0');
  zelvik_format_message(status, game, path, size, text.data(), text.size());
  text.pop_back();
  os_write_message(zelvik_message_stream(status), text);
  return zelvik_exit_status(status);
}

void begin_printer(zelvik_printer& printer) { zelvik_printer_begin(&printer, print_line, nullptr); }
