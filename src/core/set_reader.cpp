// The set file reader: a count line, then one block per set, each a fixed
// sequence of labelled groups of numbers. Labels are compared whole, line
// end included, on the upper-cased line; values are read with "%d "/"%d\n"
// so that they may be spread over lines. Wherever the file leaves a field
// at zero or a line is read in a role it was not written for, a warning
// names the line.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "set_reader.h"

#include "format.h"
#include "str_toupper.h"

namespace {

// How far past the last announced block the reader looks for more blocks.
constexpr int64_t kLookAhead = 1 << 20;

struct keyword_line {
  int64_t line;      // where it began
  size_t length;     // characters read; 0 at the end of the file
  std::string text;  // as read
  std::string upper;
};

keyword_line read_keyword_line(text_stream& in) {
  char buffer[kLineSize];
  keyword_line k;
  k.line = in.line;
  k.length = text_read_line(in, buffer, sizeof buffer);
  k.text.assign(buffer, k.length);
  k.upper = str_toupper(buffer);
  return k;
}

std::string found(const keyword_line& k) {
  if (k.length == 0) return "the end of the file";
  if (k.text == "\n") return "a blank line";
  return quoted(k.text);
}

bool starts_number(int c) { return (c >= '0' && c <= '9') || c == '-' || c == '+'; }

// `text` without blanks around it, upper-cased.
std::string trimmed_upper(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t\r\n\v\f");
  return str_toupper(std::string_view(text).substr(first, last - first + 1));
}

void read_piece(int32_t* values, int count, text_stream& in, const char* label) {
  // Every value is read even after one fails: a failed read may still
  // consume a sign, so the next one can succeed.
  bool failed = false;
  for (int i = 0; i < count; ++i) {
    if (text_scan_int_space(in, &values[i]) || failed) continue;
    text_warn(in, in.line, "%s value %d of %d is not a number (found %s); it stays zero", label, i + 1, count,
              quoted_next(in).c_str());
    failed = true;
  }
  if (!failed && starts_number(text_peek(in))) {
    text_warn(in, in.line, "%s takes %d values; the rest, %s, is read as the next line of the set",
              label, count, quoted(text_preview(in, kQuotedBytes + 1)).c_str());
  }
}

// strtol's reading of the whole first line: leading blanks, a sign, then
// decimal digits; the rest of the line, whatever its length, is consumed.
// The value saturates far above any count that is accepted.
long long read_count_line(text_stream& in) {
  std::string line;
  auto next = [&] {
    int c = text_getc(in);
    if (c != kEndOfFile && line.size() <= kQuotedBytes) line.push_back(static_cast<char>(c));
    return c;
  };
  int c = next();
  while (c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r') c = next();
  bool negative = c == '-';
  if (c == '+' || c == '-') c = next();
  long long value = 0;
  for (; c >= '0' && c <= '9'; c = next()) {
    if (value < INT_MAX) value = value * 10 + (c - '0');
  }
  size_t number_end = line.size() - (c == kEndOfFile ? 0 : 1);
  while (c != '\n' && c != kEndOfFile) c = next();
  if (!is_blank(line.substr(number_end))) {
    text_warn(in, 1, "the count line holds more than the count: %s; only the number %lld is read",
              quoted(line).c_str(), negative ? -value : value);
  }
  return negative ? -value : value;
}

void recup_objets(const field_layout& f, set_record& record, text_stream& in) {
  char line[kLineSize];
  const int64_t count_line = in.line;
  size_t length = text_read_line(in, line, sizeof line);
  char* end;
  // The count is stored as the record's 32-bit field stores it: the low
  // 32 bits of its value (strtol with a 64-bit long, on every system).
  const long long count = static_cast<int32_t>(static_cast<uint32_t>(std::strtoll(line, &end, 10)));
  if (length == 0) {
    text_warn(in, count_line, "the file ends where the item count is due; no item is read");
  } else if (end == line) {
    text_warn(in, count_line, "the item count %s is not a number; no item is read", quoted(line).c_str());
  } else if (!is_blank(end)) {
    text_warn(in, count_line,
              "the item count line holds more than the count: %s; the items on it are lost "
              "(put each item on a line of its own after the count)",
              quoted(line).c_str());
  }
  const int room = f.values;
  record.nb_objets = static_cast<int32_t>(count < 0 ? 0 : count < room ? count : room);
  long long dropped = 0;
  bool id_failed = false;
  for (long long i = 0; i < count; ++i) {
    // Pairs beyond the record's room are read and dropped, up to the
    // first one that does not begin with a number.
    int32_t dropped_pair[2];
    int32_t* const pair = i < room ? set_value_in(record, f, static_cast<int>(2 * i)) : dropped_pair;
    if (text_scan_pair_at_hand(in, &pair[0], &pair[1])) {
      if (i >= room) ++dropped;
      continue;
    }
    const bool have_id = text_scan_int_space(in, &pair[0]);
    if (!have_id) {
      if (!id_failed) {
        text_warn(in, in.line, "item %lld of %lld is not a number (found %s); it stays zero",
                  i + 1, count, quoted_next(in).c_str());
      }
      id_failed = true;
      if (i >= room) break;
    }
    const bool comma = text_peek(in) == ',';
    if (!text_scan_comma_int(in, &pair[1]) && have_id) {
      text_warn(in, in.line,
                comma ? "item %lld: the quantity is not a number (found %s); it stays zero"
                      : "item %lld: no comma after the item number (found %s); its quantity stays zero",
                i + 1, quoted_next(in).c_str());
    }
    if (i >= room) ++dropped;
  }
  if (dropped > 0) {
    text_warn(in, count_line, "the item count is %lld but a set holds %d items; the %lld read after the %dth are dropped",
              count, room, dropped, room);
  }
}

}  // namespace

set_stage_status read_sets(text_stream& in, set_record (&sets)[kSlots], bool (&found_slots)[kSlots],
                           std::span<const field_layout> fields) {

  for (bool& f : found_slots) f = false;
  long long count = read_count_line(in);
  if (count > kSlots) return set_stage_status::too_many_sets;
  for (int slot = 0; slot < count; ++slot) {
    const keyword_line header = read_keyword_line(in);
    if (header.upper.find("BEGIN SET:") == std::string::npos) {
      const int64_t line = header.length > 0 ? header.line : text_last_line(in);
      text_warn(in, line, "set %d does not begin with a \"BEGIN SET:\" line (found %s); the slot is skipped",
                slot + 1, found(header).c_str());
      text_skipped_slot(in, line, slot);
      continue;
    }
    bool ended = false;  // the file ended inside the block: said once
    for (const field_layout& piece : fields) {
      if (piece.source != ZELVIK_SET_FILE) continue;
      const keyword_line label = read_keyword_line(in);
      const std::string due(piece.keyword);
      if (label.upper == due + "\n") {
        if (piece.pairs) {
          recup_objets(piece, sets[slot], in);
        } else {
          read_piece(set_value_in(sets[slot], piece, 0), piece.values, in, piece.keyword);
        }
        continue;
      }
      if (label.length == 0) {
        if (!ended) {
          text_warn(in, text_last_line(in), "set %d: the file ends where \"%s\" is due; the rest of the set stays zero",
                    slot + 1, due.c_str());
        }
        ended = true;
        continue;
      }
      const std::string bare = trimmed_upper(label.text);
      const char* hint = "";
      if (bare == due) {
        hint = "; the label must stand alone on its line, without blanks";
      } else {
        for (const field_layout& other : fields) {
          if (other.source == ZELVIK_SET_FILE && bare == other.keyword) {
            hint = "; the block is out of step since an earlier line";
          }
        }
      }
      text_warn(in, label.line, "set %d: expected \"%s\" (found %s)%s; the piece stays zero", slot + 1,
                due.c_str(), found(label).c_str(), hint);
    }
    found_slots[slot] = true;
    const keyword_line end = read_keyword_line(in);
    if (end.upper.find("BEGIN SET:") != std::string::npos) {
      text_warn(in, end.line, "this line is read as the end of set %d, so the block it begins is lost%s", slot + 1,
                sets[slot].nb_objets == 0 ? " (after an item count of 0, leave a blank line)" : "");
    } else if (!is_blank(end.text)) {
      text_warn(in, end.line, "the rest of the line after set %d's last item, %s, is ignored", slot + 1,
                quoted(end.text).c_str());
    }
  }
  // Blocks after the announced ones are never read; say so. The look only
  // reaches so far, so that warnings never make a build take longer.
  if (count >= 0) {
    long long extra = 0;
    int64_t first = 0;
    const int64_t look_end = text_tell(in) + kLookAhead;
    for (keyword_line k = read_keyword_line(in); k.length > 0 && text_tell(in) <= look_end;
         k = read_keyword_line(in)) {
      if (k.upper.find("BEGIN SET:") == std::string::npos) continue;
      if (extra++ == 0) first = k.line;
    }
    if (extra > 0) {
      text_warn(in, first, "%lld more \"BEGIN SET:\" block%s after the %lld the count line announces %s not read",
                extra, extra == 1 ? "" : "s", count, extra == 1 ? "is" : "are");
    }
  }
  text_warn_ctrl_z(in);
  return set_stage_status::ok;
}
