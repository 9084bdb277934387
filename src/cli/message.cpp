/*
 * Turns what the command line has to say into whole strings and passes each to os_write_message in
 * one call, on stream 1 or 2. The printf-style functions go through say_to; status messages take
 * their words, stream and exit status from message_text and skip printf, so a % in a path is never
 * read as a format. File and directory names pass through shown_name on their way into a message,
 * while the core printer's lines are written as they come.
 */
#include "message.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "output.h"
#include "platform.h"

namespace {

// Measures first, then formats: the first vsnprintf uses up args, so the second needs the copy
// taken before it. A format that gives nothing, or fails, leaves the text empty, and the empty
// text is still passed on.
void say_to(int stream, const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  std::string text;
  const int n = std::vsnprintf(nullptr, 0, format, args);
  if (n > 0) {
    // One more for the null that vsnprintf writes, taken off again below: a text of 5 bytes is
    // formatted into 6 and ends as 5.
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

std::string shown_name(const std::string& name) {
  static const char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // Zero after the last byte, so a C2 that ends the name is no C1 control and stays as it is.
    const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
    // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F in UTF-8.
    const bool c1 = c == 0xc2 && next >= 0x80 && next <= 0x9f;
    if (c >= 0x20 && c != 0x7f && !c1) {
      shown += name[i];
    } else if (c == '\n' || c == '\r' || c == '\t') {
      shown += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
    } else {
      for (int k = 0; k <= (c1 ? 1 : 0); ++k) {
        const auto b = static_cast<unsigned char>(name[i + k]);
        shown += {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
      }
      // Steps over the second byte, just written as text; otherwise a 9b, being above 1f, would
      // follow once more as a raw byte.
      i += c1 ? 1 : 0;
    }
  }
  return shown;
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

int say_status(outcome o, zelvik_game game, const char* path, long long size) {
  os_write_message(outcome_stream(o), outcome_message(o, game, path != nullptr ? shown_name(path) : "", size));
  return outcome_exit_status(o);
}

int say_status(zelvik_status status, zelvik_game game, const char* path, long long size) {
  return say_status(outcome_of(status), game, path, size);
}

// Joins the directory part of the output path, as given, to the file's base name: out/q.pat and
// /tmp/out/old give out/old. That spelling is used only when both directories have the same file
// id; otherwise the file's own path is shown.
std::string shown_beside(const std::string& file, const std::string& output_path) {
  const std::string given = output_path.substr(0, output_path.size() - os_base_name(output_path).size()) +
                            os_base_name(file);
  return shown_name(same_file(os_file_id(os_directory_of(given)), os_file_id(os_directory_of(file))) ? given : file);
}

void say_earlier_files(const char* program, const os_output& out, const std::string& path) {
  auto shown = [&](const std::string& file) { return shown_beside(file, path); };
  auto output_of = [](const std::string& kept) {
    const std::string output = os_earlier_output_name(kept);
    return output.empty() ? std::string("an output") : shown_name(output);
  };
  for (const std::string& kept : out.put_back) {
    // The kept file's own directory joined to the output's name, which is where it was put back.
    const std::string back = kept.substr(0, kept.size() - os_base_name(kept).size()) + os_earlier_output_name(kept);
    say_error("%s: put back %s, which a stopped run had kept aside as %s\n", program, shown(back).c_str(),
              shown(kept).c_str());
  }
  for (const std::string& kept : out.found_earlier) {
    say_error("%s: %s holds the earlier content of %s, %s; check it, then delete it\n", program, shown(kept).c_str(),
              output_of(kept).c_str(),
              os_kept_unremoved(kept) ? "kept by a run that could not remove it" : "kept aside by a stopped run");
  }
  for (const std::string& kept : out.not_kept_aside) {
    say_error("%s: left %s as it is: it may not be a file that a stopped run kept aside\n", program,
              shown(kept).c_str());
  }
  if (!out.unremoved.empty()) {
    say_error("%s: cannot remove %s, which holds the earlier content of %s: %s; check it, then delete it\n", program,
              shown(out.unremoved).c_str(), shown_name(os_base_name(out.target)).c_str(),
              os_error_text(out.unremoved_error).c_str());
  }
}

void say_waiting(const char* program, const std::string& dir) {
  say_error("%s: waiting for another zelvik run in %s (Ctrl-C to stop)\n", program, shown_name(dir).c_str());
}

run_printer::run_printer(const char* set_name, const char* details_name, const char* quest_name) {
  const char* const names[3] = {set_name, details_name, quest_name};
  printer = zelvik_printer_create(names, print_line, nullptr);
}

run_printer::~run_printer() { zelvik_printer_destroy(printer); }
