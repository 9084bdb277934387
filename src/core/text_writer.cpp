#include "text_writer.h"

#include <cstdio>
#include <cstring>

#include "format.h"

namespace {

// The bits of the time that a quest stores.
constexpr uint32_t kTimeStored = (1u << (8 * kTimeBytes)) - 1;
// The most minutes whose 1800-fold the quest holds whole.
constexpr int32_t kMostMinutes = static_cast<int32_t>(kTimeStored / kTimeUnit);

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

void put_values(text_out& out, const char* label, const int32_t* values, int count) {
  std::string line = std::string(label) + "\n";
  for (int i = 0; i < count; ++i) {
    if (i > 0) line += ' ';
    line += std::to_string(values[i]);
  }
  out.put(line + "\n");
}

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

}  // namespace

std::string write_set_text(const zelvik_sets& sets, const zelvik_report* report) {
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
    put_values(out, "TORSE:", r.chest, 5);
    put_values(out, "GANTS:", r.arms, 5);
    put_values(out, "TAILLE:", r.waist, 5);
    put_values(out, "JAMBES:", r.legs, 5);
    put_values(out, "CASQUE:", r.head, 5);
    put_values(out, "ARME:", r.weapon, 6);
    int items = r.item_count < 0 ? 0 : r.item_count > kMaxItems ? kMaxItems : r.item_count;
    if (items != r.item_count) {
      out.warn_at(out.line + 1, "set " + std::to_string(slot + 1) + ": the item count " + std::to_string(r.item_count) +
                                 " is not 0 to " + std::to_string(kMaxItems) + "; written as " +
                                 std::to_string(items));
    }
    out.put("OBJETS:\n" + std::to_string(items) + "\n");
    for (int i = 0; i < items; ++i) {
      out.put(std::to_string(r.items[i].id) + "," + std::to_string(r.items[i].qty) + "\n");
    }
    if (items == 0) out.put("\n");  // the line that ends the block
  }
  return out.text;
}

std::string write_details_text(const quest_record& r, const zelvik_report* report, zelvik_source source) {
  text_out out{"", 1, source, report};
  out.put("TITLE:\n");
  put_text(out, "TITLE:", r.title, kTitleWritten, kTitleSize - 2, false);
  out.put("TEMPS:\n");
  int32_t minutes;
  const uint32_t stored = static_cast<uint32_t>(r.time) & kTimeStored;
  if (!minutes_for(static_cast<uint32_t>(r.time), 32, &minutes)) {
    minutes = static_cast<int32_t>((stored + kTimeUnit / 2) / kTimeUnit);
    out.warn_at(out.line, "TEMPS: the time " + std::to_string(stored) +
                           " is no whole number of 1800 in 24 bits; written as the nearest, " + std::to_string(minutes));
  } else if (source == ZELVIK_QUEST_FILE && stored % kTimeUnit != 0 &&
             (minutes > kMostMinutes || minutes < -kMostMinutes)) {
    // Of a quest read back: the same bytes, but the quest holds no number
    // of minutes near the ones written, which are more than 24 bits hold.
    // (A few minutes below 0 are a time of their own.) Minutes a details
    // file gave are written as given.
    out.warn_at(out.line, "TEMPS: the time " + std::to_string(stored) + " is not a whole number of 1800; written as " +
                           std::to_string(minutes) + ", whose 1800-fold has the same low 24 bits");
  }
  out.put(std::to_string(minutes) + "\n");
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(r.monster));
  out.put("MONSTRE:\n" + std::string(hex) + "\n");
  out.put("ETOILES:\n" + std::to_string(r.stars) + "\n");
  out.put("CLIENT:\n");
  put_text(out, "CLIENT:", r.client, kClientSize, kClientSize - 2, false);
  out.put("PMONSTRE:\n");
  put_text(out, "PMONSTRE:", r.second_monster, kSecondMonsterSize, kSecondMonsterSize - 2, false);
  out.put("WIN:\n");
  put_text(out, "WIN:", r.win, kWinSize, kWinSize - 2, false);
  out.put("FAIL:\n");
  put_text(out, "FAIL:", r.fail, kFailSize, kFailSize - 2, false);
  out.put("DESCRIPTION:\n");
  put_text(out, "DESCRIPTION:", r.description, kDescriptionSize, kDescriptionSize - 1, true);
  return out.text;
}
