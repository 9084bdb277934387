// The details reader: keyword lines, each followed by the value its reader
// takes. Every line is upper-cased and run through all nine keyword tests
// in order; each test that succeeds reads its value at once, from the
// lines after the keyword line. Wherever a field is left as it was or a
// line is read in a role it was not written for, a warning names the line.
#include "details_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "format.h"
#include "str_toupper.h"

namespace {

// The nine keyword tests, in the order every line runs through them: most
// keywords are found anywhere in the line, MONSTRE: and PMONSTRE: only as
// the whole line (as the field table says).
struct keyword_test {
  std::string_view keyword;
  bool whole_line;
  const field_layout* field;
};

constexpr keyword_test test_of(zelvik_field_id id) {
  const field_layout* f = field_in(kRecordFields, id);
  return {f->keyword, f->whole_line, f};
}

constexpr keyword_test kKeywords[] = {
    test_of(ZELVIK_TITLE),  test_of(ZELVIK_TEMPS),           test_of(ZELVIK_MONSTRE),
    test_of(ZELVIK_CLIENT), test_of(ZELVIK_FAIL),           test_of(ZELVIK_WIN),
    test_of(ZELVIK_PMONSTRE), test_of(ZELVIK_DESCRIPTION), test_of(ZELVIK_ETOILES),
};

// For each letter, the keywords whose last letter before the colon it is,
// in either case.
struct keywords_by_letter {
  unsigned bits[256] = {};
  constexpr keywords_by_letter() {
    for (size_t i = 0; i < std::size(kKeywords); ++i) {
      const std::string_view k = kKeywords[i].keyword;
      const unsigned char letter = static_cast<unsigned char>(k[k.size() - 2]);
      bits[letter] |= 1u << i;
      bits[letter - 'A' + 'a'] |= 1u << i;
    }
  }
};
constexpr keywords_by_letter kByLetter;

char capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// True when `text` is `keyword` in any case (the keywords are capitals).
bool same_upper(const char* text, std::string_view keyword) {
  for (size_t i = 0; i < keyword.size(); ++i) {
    if (capital(text[i]) != keyword[i]) return false;
  }
  return true;
}

// The keywords of kKeywords that a keyword line matches, as bits by their
// place in the table. The tests see the line up to its first NUL byte and
// in capitals. Every keyword ends in a colon, so a keyword stands in the
// line exactly where the text before one of its colons ends with it.
unsigned keywords_in(std::string_view line) {
  unsigned found = 0;
  const char* const text = line.data();
  // One pass over the line, up to its first NUL: each colon is where a
  // keyword may end.
  for (size_t at = 0; at < line.size() && text[at] != '\0'; ++at) {
    if (text[at] != ':') continue;
    const size_t end = at + 1;
    if (end < 2) continue;
    for (unsigned candidates = kByLetter.bits[static_cast<unsigned char>(text[end - 2])]; candidates != 0;
         candidates &= candidates - 1) {
      const int i = std::countr_zero(candidates);
      const std::string_view k = kKeywords[i].keyword;
      if (end < k.size() || !same_upper(text + end - k.size(), k)) continue;
      // A whole-line keyword is the line, its line end after it.
      if (kKeywords[i].whole_line && !(end == k.size() && line.size() == end + 1 && text[end] == '\n')) continue;
      found |= 1u << i;
    }
  }
  return found;
}

// The first keyword that `line` would trigger if it were read as a keyword
// line, or null.
const char* keyword_in(std::string_view line) {
  const unsigned found = keywords_in(line);
  for (size_t i = 0; i < std::size(kKeywords); ++i) {
    if (found & (1u << i)) return kKeywords[i].keyword.data();
  }
  return nullptr;
}

// True when a cut right before `first_dropped` splits a UTF-8 character:
// the byte is one of a character's continuation bytes, 10xxxxxx.
bool splits_character(char first_dropped) { return (static_cast<unsigned char>(first_dropped) & 0xc0) == 0x80; }

// Reads one line of at most width - 1 characters as a text value. A value
// that ended with its line end keeps every character before it; one that
// reached the width loses its last character, so at most width - 2 stay;
// one cut short by the end of the file keeps all it read. The field is
// cleared first, so no byte of an earlier value survives; at the end of
// the file nothing is read and the field stays as it was.
bool read_text(char* field, size_t width, text_stream& in, const char* keyword) {
  char value[kLineSize];
  const int64_t line = in.line;
  size_t n = text_read_line(in, value, width);
  if (n == 0) {
    text_warn(in, text_last_line(in), "%s has no value before the end of the file", keyword);
    return false;
  }
  std::memset(field, 0, width);
  std::memcpy(field, value, n);
  const bool line_end = value[n - 1] == '\n';
  if (line_end || n == width - 1) field[n - 1] = '\0';
  if (!line_end && n == width - 1) {
    const std::string rest = text_preview(in, kQuotedBytes + 1);
    const char* split = splits_character(value[n - 1]) ? " (the cut falls inside a UTF-8 character)" : "";
    if (rest.empty()) {
      text_warn(in, line, "%s the text is cut to %zu bytes%s; the byte after them is dropped", keyword, width - 2, split);
    } else {
      text_warn(in, line, "%s the text is cut to %zu bytes%s; the byte after them is dropped and the rest, %s, is read as a keyword line",
                keyword, width - 2, split, quoted(rest).c_str());
    }
  }
  if (const char* k = keyword_in(std::string_view(value, n))) {
    text_warn(in, line, "%s the value %s holds the keyword %s; it is taken as text, not as a keyword",
              keyword, quoted(std::string_view(value, n)).c_str(), k);
  }
  return true;
}

// Reports a number reader that found no number.
void warn_not_a_number(text_stream& in, const char* keyword) {
  if (text_peek(in) == kEndOfFile) {
    text_warn(in, text_last_line(in), "%s has no value before the end of the file", keyword);
  } else {
    text_warn(in, in.line, "%s the value is not a number (found %s); the field keeps its value", keyword,
              quoted_next(in).c_str());
  }
}

// A decimal number: the minutes of the time, stored as their 1800-fold,
// or a number stored as it is read.
bool read_decimal(const field_layout& f, quest_record& r, text_stream& in) {
  int32_t n;
  if (!text_scan_int_space(in, &n)) {
    warn_not_a_number(in, f.keyword);
    return false;
  }
  set_number(r, f, f.rule == ZELVIK_MINUTES ? static_cast<uint32_t>(n) * kTempsUnit : static_cast<uint32_t>(n));
  return true;
}

bool read_hexadecimal(const field_layout& f, quest_record& r, text_stream& in) {
  uint32_t n;
  if (!text_scan_hex(in, &n)) {
    warn_not_a_number(in, f.keyword);
    return false;
  }
  set_number(r, f, n);
  const std::string rest = text_preview(in, kQuotedBytes + 1);
  if (!is_blank(rest)) {
    text_warn(in, in.line, "%s the hexadecimal number ends before %s, which is then read as a keyword line", f.keyword,
              quoted(rest).c_str());
  }
  return true;
}

// The warning for a keyword line that stands after DESCRIPTION:, where
// it is only text.
void warn_keyword_after_description(text_stream& in, int64_t line, const char* keyword, const char* description) {
  text_warn(in, line, "%s after %s is description text, not a keyword (%s must come last)", keyword, description,
            description);
}

// Everything to the end of the file is description text. At most
// kDescriptionSize - 1 bytes are kept, then the terminator; a final line
// end becomes the terminator. The CR bytes among the kept ones are then
// taken out, the bytes after each closing up and the field's end filled
// with zeros: the games show a CR as a stray sign.
bool recup_description(const field_layout& f, quest_record& r, text_stream& in) {
  char* const description = text_in(r, f);
  const size_t kKept = f.record_bytes - 1;
  size_t n = 0;
  int last = 0;
  int64_t cut_line = 0;
  bool split = false;  // the first byte dropped continues a UTF-8 character
  char line[kLineSize];  // the start of the current line, for keyword warnings
  size_t line_size = 0;
  auto warn_keyword = [&](int64_t at) {
    if (const char* k = keyword_in(std::string_view(line, line_size))) {
      warn_keyword_after_description(in, at, k, f.keyword);
    }
    line_size = 0;
  };
  // The bytes kept, and the first one dropped, one by one.
  for (int c; n <= kKept && (c = text_getc(in)) != kEndOfFile; ++n, last = c) {
    if (n == 0) std::memset(description, 0, f.record_bytes);
    if (n < kKept) description[n] = static_cast<char>(c);
    if (n == kKept) {
      cut_line = in.line - (c == '\n' ? 1 : 0);
      split = splits_character(static_cast<char>(c));
    }
    if (line_size < kLineSize - 1) line[line_size++] = static_cast<char>(c);
    if (c == '\n') warn_keyword(in.line - 1);
  }
  // The rest is dropped: only the start of each line is looked at, and
  // only when a colon stands there, as in every keyword; the lines at hand
  // that hold no keyword are passed over a window at a time, and each one
  // that does is read and warned about here.
  while (n > kKept) {
    if (line_size == 0) {
      const auto holds_keyword = [](std::string_view start) { return keywords_in(start) != 0; };
      // (`last` is a LF already: the line before has ended.)
      n += static_cast<size_t>(text_skip_lines_without(in, ':', kLineSize - 1, holds_keyword));
    }
    const size_t got = text_read_line(in, line + line_size, kLineSize - line_size);
    n += got;
    line_size += got;
    if (got > 0) last = static_cast<unsigned char>(line[line_size - 1]);
    if (got > 0 && last == '\n') {
      warn_keyword(in.line - 1);
      continue;
    }
    if (line_size < kLineSize - 1) break;  // the end of the file
    const int64_t rest = text_skip_line(in);
    n += static_cast<size_t>(rest);
    if (rest == 0) break;
    last = in.last;
    if (last != '\n') break;
    warn_keyword(in.line - 1);
  }
  if (line_size > 0) warn_keyword(text_last_line(in));
  if (n == 0) return false;
  if (n <= kKept && last == '\n') {
    description[n - 1] = '\0';
  } else {
    description[n < kKept ? n : kKept] = '\0';
    const size_t dropped = n - kKept - (last == '\n' ? 1 : 0);
    if (n > kKept && dropped > 0) {
      text_warn(in, cut_line, "%s the text is cut to %zu bytes%s; %zu more are dropped", f.keyword, kKept,
                split ? " (the cut falls inside a UTF-8 character)" : "", dropped);
    }
  }
  char* const end = std::remove(description, description + f.record_bytes, '\r');
  std::fill(end, description + f.record_bytes, '\0');
  return true;
}

}  // namespace

unsigned read_details(text_stream& in, quest_record& r) {
  unsigned written = 0;
  char line[kLineSize];
  for (;;) {
    // Empty lines match no keyword and are not worth a warning.
    if (text_peek(in) == '\n') text_skip_empty_lines(in);
    const int64_t at = in.line;
    const size_t length = text_read_line(in, line, sizeof line);
    if (length == 0) break;
    const std::string_view text(line, length);
    const unsigned found = keywords_in(text);
    int matched = 0;
    for (size_t i = 0; found != 0 && i < std::size(kKeywords); ++i) {
      if (!(found & (1u << i))) continue;
      ++matched;
      if (read_value(in, *kKeywords[i].field, r)) written |= 1u << kKeywords[i].field->id;
    }
    if (matched > 1) {
      text_warn(in, at, "this line holds %d keywords; each reads its value from the lines after it, in turn", matched);
    }
    if (matched == 0 && !is_blank(text) && !text_warning_held(in, at)) {
      const bool near_monster = str_toupper(text.substr(0, text.find('\0'))).find("MONSTRE:") != std::string::npos;
      text_warn(in, at, "this line matches no keyword and is ignored: %s%s", quoted(std::string_view(line, length)).c_str(),
                near_monster ? " (MONSTRE: and PMONSTRE: must stand alone on their line, without blanks)" : "");
    }
  }
  text_warn_ctrl_z(in);
  return written;
}

bool read_value(text_stream& in, const field_layout& f, quest_record& r) {
  switch (f.rule) {
    case ZELVIK_LINE: return read_text(text_in(r, f), f.record_bytes, in, f.keyword);
    case ZELVIK_TEXT: return recup_description(f, r, in);
    case ZELVIK_HEXADECIMAL: return read_hexadecimal(f, r, in);
    case ZELVIK_DECIMAL:
    case ZELVIK_MINUTES: return read_decimal(f, r, in);
  }
  return false;
}
