/*
 * Measures a printf result before writing it, so that no text is cut to a fixed buffer, and
 * quotes, blanks or tests strings byte by byte; the functions share no state.
 */
#include "format.h"

#include <cstdio>

void append_formatted(std::string& out, const char* format, va_list args) {
  // The measuring pass uses up `args`, so the writing pass needs a copy of its own.
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  if (n > 0) {
    const size_t at = out.size();
    // One byte more for the terminator vsnprintf writes, which pop_back then removes. A failed
    // format gives a negative `n` and leaves `out` as it was.
    out.resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data() + at, static_cast<size_t>(n) + 1, format, again);
    out.pop_back();
  }
  va_end(again);
}

std::string formatted(const char* format, ...) {
  std::string out;
  va_list args;
  va_start(args, format);
  append_formatted(out, format, args);
  va_end(args);
  return out;
}

std::string quoted(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  std::string q = "\"";
  size_t shown = 0;
  for (unsigned char c : text) {
    if (++shown > kQuotedBytes) {
      q += "...";
      break;
    }
    if (c < 0x20 || c == 0x7f) {
      static const char kHex[] = "0123456789abcdef";
      q += "\\x";
      q.push_back(kHex[c >> 4]);
      q.push_back(kHex[c & 15]);
    } else {
      q.push_back(static_cast<char>(c));
    }
  }
  return q + "\"";
}

bool blank_what_a_text_cannot_give(std::string& value, bool description) {
  bool changed = false;
  for (char& c : value) {
    if (c == 26 || (c == '\n' && !description) || (c == '\r' && description)) {
      c = ' ';
      changed = true;
    }
  }
  return changed;
}

bool is_blank(std::string_view text) {
  for (const char c : text) {
    if (c != ' ' && (c < '\t' || c > '\r')) return false;  // blank, tab, LF, VT, FF, CR
  }
  return true;
}
