#include "text_writer.h"

#include <cstdio>
#include <cstring>

#include "format.h"

namespace {

// The text being written, with the line the next byte goes on, so that a
// warning can name it.
struct text_out {
  std::string text;
  int64_t line = 1;
  zelvik_source source;
  const zelvik_report* report;

  void put(const std::string& s) {
    text += s;
    for (char c : s) line += c == '\n';
  }
  void warn_at(int64_t at, const std::string& what) const {
    if (report == nullptr || report->sink == nullptr) return;
    const zelvik_diagnostic d{source, ZELVIK_WARNING, source == ZELVIK_QUEST_FILE ? 0 : at, -1, what.data(),
                              what.size()};
    report->sink(report->context, &d);
  }
};

// The bytes of `text` up to the last that is not 0: a reader clears the
// field before it stores a value, so the zeros after them come back.
void drop_trailing_zeros(std::string& text) {
  size_t n = text.size();
  while (n > 0 && text[n - 1] == '\0') --n;
  text.resize(n);
}

// A text field's value line: its bytes up to the last that is not 0, at
// most `limit` of them, then the line end; a 0 among them is written as it
// is, which the reader keeps. `description` runs to the end of the file, so
// it may hold line ends; a one-line text may not.
void put_text(text_out& out, const char* keyword, const char* field, size_t width, size_t limit, bool description) {
  std::string value(field, width);
  drop_trailing_zeros(value);
  const int64_t line = out.line;
  if (value.size() > limit) {
    value.resize(limit);
    drop_trailing_zeros(value);
    out.warn_at(line, std::string(keyword) + " the text is longer than a details file can give; cut to " +
                       std::to_string(limit) + " bytes");
  }
  if (blank_what_a_text_cannot_give(value, description)) {
    out.warn_at(line, std::string(keyword) + " a byte a details file cannot give (" +
                       (description ? "CR or Ctrl-Z" : "line end or Ctrl-Z") + ") is written as a blank");
  }
  if (description && value.empty()) return;
  // A one-line text that ends in CR is read with it when its line ends in
  // CR LF: the pair reads as the line end, and the CR before it stays.
  const bool ends_in_cr = !description && !value.empty() && value.back() == '\r';
  out.put(value + (ends_in_cr ? "\r\n" : "\n"));
}

// A number field's value line, as its rule writes it. The time is written
// as its minutes, the nearest where it is none, and said so.
void put_number(text_out& out, const field_layout& f, const quest_record& r) {
  const uint32_t value = number_of(r, f);
  if (f.rule == ZELVIK_HEXADECIMAL) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(value));
    out.put(std::string(hex) + "\n");
    return;
  }
  if (f.rule != ZELVIK_MINUTES) {
    out.put(std::to_string(static_cast<int32_t>(value)) + "\n");
    return;
  }
  const int bits = 8 * f.first_value_bytes;
  const uint32_t stored_mask = (1u << bits) - 1;
  const uint32_t stored = value & stored_mask;
  // The most minutes whose 1800-fold the quest holds whole.
  const int32_t most_minutes = static_cast<int32_t>(stored_mask / kTempsUnit);
  bool whole;
  const int32_t minutes = minutes_of_time(static_cast<int32_t>(value), bits, &whole);
  if (!whole) {
    out.warn_at(out.line, std::string(f.keyword) + " the time " + std::to_string(stored) + " is no whole number of 1800 in " +
                           std::to_string(bits) + " bits; written as the nearest, " + std::to_string(minutes));
  } else if (out.source == ZELVIK_QUEST_FILE && stored % kTempsUnit != 0 &&
             (minutes > most_minutes || minutes < -most_minutes)) {
    // Of a quest read back: the same bytes, but the quest holds no number
    // of minutes near the ones written, which are more than its bits hold.
    // (A few minutes below 0 are a time of their own.) Minutes a details
    // file gave are written as given.
    out.warn_at(out.line, std::string(f.keyword) + " the time " + std::to_string(stored) +
                           " is not a whole number of 1800; written as " + std::to_string(minutes) +
                           ", whose 1800-fold has the same low " + std::to_string(bits) + " bits");
  }
  out.put(std::to_string(minutes) + "\n");
}

}  // namespace

std::string write_set_text(const zelvik_sets& sets, const zelvik_report* report, std::span<const field_layout> fields) {
  text_out out{"", 1, ZELVIK_SET_FILE, report};
  int count = 0;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (sets.found[slot]) count = slot + 1;
  }
  out.put(std::to_string(count) + "\n");
  for (int slot = 0; slot < count; ++slot) {
    if (!sets.found[slot]) {
      out.put("(set " + std::to_string(slot + 1) + " unused)\n");
      continue;
    }
    const set_record& r = sets.slots[slot];
    out.put("BEGIN SET: " + std::to_string(slot + 1) + "\n");
    for (const field_layout& f : fields) {
      if (f.source != ZELVIK_SET_FILE) continue;
      if (!f.pairs) {
        std::string line = std::string(f.keyword) + "\n";
        for (int i = 0; i < f.values; ++i) {
          if (i > 0) line += ' ';
          line += std::to_string(set_value_of(r, f, i));
        }
        out.put(line + "\n");
        continue;
      }
      const int items = positions_given(f, r) / 2;
      if (items != r.nb_objets) {
        out.warn_at(out.line + 1, "set " + std::to_string(slot + 1) + ": the item count " + std::to_string(r.nb_objets) +
                                   " is not 0 to " + std::to_string(f.values) + "; written as " + std::to_string(items));
      }
      out.put(std::string(f.keyword) + "\n" + std::to_string(items) + "\n");
      for (int i = 0; i < items; ++i) {
        out.put(std::to_string(set_value_of(r, f, 2 * i)) + "," + std::to_string(set_value_of(r, f, 2 * i + 1)) + "\n");
      }
      if (items == 0) out.put("\n");  // the line that ends the block
    }
  }
  return out.text;
}

std::string write_details_text(const quest_record& r, const zelvik_report* report, zelvik_source source,
                               std::span<const field_layout> fields) {
  text_out out{"", 1, source, report};
  for (const field_layout& f : fields) {
    if (f.source != ZELVIK_DETAILS_FILE) continue;
    out.put(std::string(f.keyword) + "\n");
    if (is_text(f)) {
      put_text(out, f.keyword, text_of(r, f), f.text_bytes, f.text_limit, f.rule == ZELVIK_TEXT);
    } else {
      put_number(out, f, r);
    }
  }
  return out.text;
}
