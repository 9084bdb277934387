#include "message.h"

#include <cstdarg>

#include "platform.h"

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

int say_status(zelvik_status status, zelvik_game game, const char* path, long long size) {
  const size_t n = zelvik_format_message(status, game, path, size, nullptr, 0);
  std::string text(n + 1, '\0');
  zelvik_format_message(status, game, path, size, text.data(), text.size());
  text.pop_back();
  os_write_message(zelvik_message_stream(status), text);
  return zelvik_exit_status(status);
}

void finish_file(message_printer& p) {
  if (p.current >= 0 && p.hidden > 0) {
    say_error("%s: warning: %lld more warning%s not shown\n", p.paths[p.current], static_cast<long long>(p.hidden),
              p.hidden == 1 ? "" : "s");
  }
  p.shown = 0;
  p.hidden = 0;
}

void message_printer::print_diagnostic(void* printer, const zelvik_diagnostic* d) {
  message_printer& p = *static_cast<message_printer*>(printer);
  if (d->source != p.current) {
    finish_file(p);
    p.current = d->source;
  }
  const char* path = p.paths[d->source] != nullptr ? p.paths[d->source] : "";
  const int size = static_cast<int>(d->text_size);
  if (d->kind == ZELVIK_SKIPPED_SLOT) {
    say("%.*s\n", size, d->text);
  } else if (p.shown >= kWarningsShown) {
    ++p.hidden;
  } else if (d->line > 0) {
    ++p.shown;
    say_error("%s:%lld: warning: %.*s\n", path, d->line, size, d->text);
  } else {
    ++p.shown;
    say_error("%s: warning: %.*s\n", path, size, d->text);
  }
}
