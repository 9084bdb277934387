/*
 * Builds each message as one string and hands it to os_write_message in a single call. say and
 * say_error share say_to and differ in the stream number, 1 or 2, while say_status takes the text,
 * the stream and the exit status from the core.
 */
#include "message.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "output.h"
#include "platform.h"

namespace {

void say_to(int stream, const char* format, va_list args) {
  va_list again;
  // The first vsnprintf, which measures, uses up args, so the pass that writes needs a copy taken
  // beforehand.
  va_copy(again, args);
  std::string text;
  const int n = std::vsnprintf(nullptr, 0, format, args);
  if (n > 0) {
    // vsnprintf also writes a closing null; it gets a place here and is dropped again below.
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
  // Called without a buffer to learn the length, then again to fill one with room for the null.
  const size_t n = zelvik_format_message(status, game, path, size, nullptr, 0);
  std::string text(n + 1, '\0');
  zelvik_format_message(status, game, path, size, text.data(), text.size());
  text.pop_back();
  os_write_message(zelvik_message_stream(status), text);
  return zelvik_exit_status(status);
}

void say_earlier_files(const char* program, const os_output& out, const std::string& path) {
  // Each file named beside the output as it was given, when the output is
  // no link into another directory.
  const std::string given_dir = path.substr(0, path.size() - os_base_name(path).size());
  // With the output given as card/q.pat, a file that lies in that same directory is shown as card/
  // and its name, and one elsewhere by the path it came with.
  auto shown = [&](const std::string& file) {
    const std::string given = given_dir + os_base_name(file);
    return same_file(os_file_id(os_directory_of(given)), os_file_id(os_directory_of(file))) ? given : file;
  };
  for (const std::string& kept : out.put_back) {
    const std::string back = kept.substr(0, kept.size() - os_base_name(kept).size()) + os_earlier_output_name(kept);
    say_error("%s: put back %s, which a stopped run had kept aside as %s\n", program, shown(back).c_str(),
              shown(kept).c_str());
  }
  for (const std::string& kept : out.found_earlier) {
    const std::string output = os_earlier_output_name(kept);
    say_error("%s: %s holds the earlier content of %s, kept aside by a stopped run; check it, then delete it\n",
              program, shown(kept).c_str(), output.empty() ? "an output" : output.c_str());
  }
}

void begin_printer(zelvik_printer& printer) { zelvik_printer_begin(&printer, print_line, nullptr); }
