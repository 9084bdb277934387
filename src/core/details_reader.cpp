// The details reader: keyword lines, each followed by the value its reader
// takes. Every line is upper-cased and run through all nine keyword tests
// in order; each test that succeeds reads its value at once, from the
// lines after the keyword line. Wherever a field is left as it was or a
// line is read in a role it was not written for, a warning names the line.
#include "details_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "format.h"
#include "str_toupper.h"

namespace {

bool recup_title(quest_record& r, text_stream& in);
bool recup_temps(quest_record& r, text_stream& in);
bool recup_monstre(quest_record& r, text_stream& in);
bool recup_client(quest_record& r, text_stream& in);
bool recup_fail(quest_record& r, text_stream& in);
bool recup_win(quest_record& r, text_stream& in);
bool recup_pmonstre(quest_record& r, text_stream& in);
bool recup_description(quest_record& r, text_stream& in);
bool recup_etoile(quest_record& r, text_stream& in);

// The nine keyword tests, in the order every line runs through them: most
// keywords are found anywhere in the line, MONSTRE: and PMONSTRE: only as
// the whole line.
struct keyword_test {
  const char* keyword;
  bool whole_line;
  zelvik_field_id field;
  bool (*read)(quest_record&, text_stream&);  // true when it stored a value
};

const keyword_test kKeywords[] = {
    {"TITLE:", false, ZELVIK_TITLE, recup_title},
    {"TEMPS:", false, ZELVIK_TEMPS, recup_temps},
    {"MONSTRE:", true, ZELVIK_MONSTRE, recup_monstre},
    {"CLIENT:", false, ZELVIK_CLIENT, recup_client},
    {"FAIL:", false, ZELVIK_FAIL, recup_fail},
    {"WIN:", false, ZELVIK_WIN, recup_win},
    {"PMONSTRE:", true, ZELVIK_PMONSTRE, recup_pmonstre},
    {"DESCRIPTION:", false, ZELVIK_DESCRIPTION, recup_description},
    {"ETOILES:", false, ZELVIK_ETOILES, recup_etoile},
};

bool matches(const keyword_test& k, const std::string& upper_line) {
  return k.whole_line ? upper_line == std::string(k.keyword) + "\n" : upper_line.find(k.keyword) != std::string::npos;
}

// The first keyword that `line` would trigger if it were read as a keyword
// line, or null.
const char* keyword_in(std::string_view line) {
  const std::string up = str_toupper(line.substr(0, line.find('\0')));
  for (const keyword_test& k : kKeywords) {
    if (matches(k, up)) return k.keyword;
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

bool recup_title(quest_record& r, text_stream& in) { return read_text(r.title, kTitleSize, in, "TITLE:"); }
bool recup_win(quest_record& r, text_stream& in) { return read_text(r.win, kWinSize, in, "WIN:"); }
bool recup_fail(quest_record& r, text_stream& in) { return read_text(r.fail, kFailSize, in, "FAIL:"); }
bool recup_pmonstre(quest_record& r, text_stream& in) { return read_text(r.pmonstre, kPmonstreSize, in, "PMONSTRE:"); }
bool recup_client(quest_record& r, text_stream& in) { return read_text(r.client, kClientSize, in, "CLIENT:"); }

bool recup_temps(quest_record& r, text_stream& in) {
  int32_t minutes;
  if (!text_scan_int_space(in, &minutes)) {
    warn_not_a_number(in, "TEMPS:");
    return false;
  }
  r.temps = static_cast<int32_t>(static_cast<uint32_t>(minutes) * kTempsUnit);
  return true;
}

bool recup_monstre(quest_record& r, text_stream& in) {
  if (!text_scan_hex(in, &r.monstre)) {
    warn_not_a_number(in, "MONSTRE:");
    return false;
  }
  const std::string rest = text_preview(in, kQuotedBytes + 1);
  if (!is_blank(rest)) {
    text_warn(in, in.line,
              "MONSTRE: the hexadecimal number ends before %s, which is then read as a keyword line",
              quoted(rest).c_str());
  }
  return true;
}

bool recup_etoile(quest_record& r, text_stream& in) {
  if (text_scan_int_space(in, &r.etoiles)) return true;
  warn_not_a_number(in, "ETOILES:");
  return false;
}

// Everything to the end of the file is description text. At most
// kDescriptionSize - 1 bytes are kept, then the terminator; a final line
// end becomes the terminator. The CR bytes among the kept ones are then
// taken out, the bytes after each closing up and the field's end filled
// with zeros: the games show a CR as a stray sign.
bool recup_description(quest_record& r, text_stream& in) {
  constexpr size_t kKept = kDescriptionSize - 1;
  size_t n = 0;
  int last = 0;
  int64_t cut_line = 0;
  bool split = false;  // the first byte dropped continues a UTF-8 character
  std::string line;  // the start of the current line, for keyword warnings
  for (int c; (c = text_getc(in)) != kEndOfFile; ++n, last = c) {
    if (n == 0) std::memset(r.description, 0, sizeof r.description);
    if (n < kKept) r.description[n] = static_cast<char>(c);
    if (n == kKept) {
      cut_line = in.line - (c == '\n' ? 1 : 0);
      split = splits_character(static_cast<char>(c));
    }
    if (line.size() < kLineSize - 1) line.push_back(static_cast<char>(c));
    if (c != '\n') continue;
    if (const char* k = keyword_in(line)) {
      text_warn(in, in.line - 1, "%s after DESCRIPTION: is description text, not a keyword (DESCRIPTION: must come last)", k);
    }
    line.clear();
  }
  if (!line.empty()) {
    if (const char* k = keyword_in(line)) {
      text_warn(in, text_last_line(in), "%s after DESCRIPTION: is description text, not a keyword (DESCRIPTION: must come last)", k);
    }
  }
  if (n == 0) return false;
  if (n <= kKept && last == '\n') {
    r.description[n - 1] = '\0';
  } else {
    r.description[n < kKept ? n : kKept] = '\0';
    const size_t dropped = n - kKept - (last == '\n' ? 1 : 0);
    if (n > kKept && dropped > 0) {
      text_warn(in, cut_line, "DESCRIPTION: the text is cut to %zu bytes%s; %zu more are dropped", kKept,
                split ? " (the cut falls inside a UTF-8 character)" : "", dropped);
    }
  }
  char* const end = std::remove(std::begin(r.description), std::end(r.description), '\r');
  std::fill(end, std::end(r.description), '\0');
  return true;
}

}  // namespace

unsigned read_details(text_stream& in, quest_record& r) {
  unsigned written = 0;
  char line[kLineSize];
  for (;;) {
    const int64_t at = in.line;
    const size_t length = text_read_line(in, line, sizeof line);
    if (length == 0) break;
    const std::string up = str_toupper(line);
    int matched = 0;
    for (const keyword_test& k : kKeywords) {
      if (!matches(k, up)) continue;
      ++matched;
      if (k.read(r, in)) written |= 1u << k.field;
    }
    if (matched > 1) {
      text_warn(in, at, "this line holds %d keywords; each reads its value from the lines after it, in turn", matched);
    }
    if (matched == 0 && !is_blank(std::string_view(line, length))) {
      const bool near_monster = up.find("MONSTRE:") != std::string::npos;
      text_warn(in, at, "this line matches no keyword and is ignored: %s%s", quoted(std::string_view(line, length)).c_str(),
                near_monster ? " (MONSTRE: and PMONSTRE: must stand alone on their line, without blanks)" : "");
    }
  }
  text_warn_ctrl_z(in);
  return written;
}

bool read_value(text_stream& in, zelvik_field_id field, quest_record& r) {
  for (const keyword_test& k : kKeywords) {
    if (k.field == field) return k.read(r, in);
  }
  return false;
}
