/*
 * Decodes a quest's bytes into records by walking the layout's table, so a field added to a table
 * needs no code here. Sets and details are decoded independently, each record being reset before
 * it is filled. Trimming the items comes after decode_sets, on slots and template alike, because
 * it compares their pairs index by index. A warning goes to the report's sink and does not stop
 * the decoding.
 */
#include "quest_dump.h"

#include <cstring>
#include <string>

#include "little_endian.h"

namespace {

// The diagnostic points into text, which may be a temporary of the caller, so a sink that keeps
// the message must copy it.
void warn(const zelvik_report* report, const std::string& text) {
  if (report == nullptr || report->sink == nullptr) return;
  const zelvik_diagnostic d{ZELVIK_QUEST_FILE, ZELVIK_WARNING, 0, -1, text.data(), text.size()};
  report->sink(report->context, &d);
}

// The number a details field's first place holds, as the record keeps it;
// a warning when its other places hold another.
uint32_t decode_number(const unsigned char* quest, const field_layout& f, const zelvik_report* report) {
  const uint32_t first = get_le(quest + f.at[0], f.first_value_bytes);
  for (int place = 1; place < f.places; ++place) {
    if (get_le(quest + f.at[place], f.first_value_bytes) == first) continue;
    static const char* const kCount[] = {"", "one", "two", "three", "four"};
    // The name's first word in lower case goes into the message: "Monster (hexadecimal)" gives
    // "the four monster bytes differ".
    std::string what(f.name);
    what = what.substr(0, what.find(' '));
    for (char& c : what) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    warn(report, std::string(f.keyword) + " the " + kCount[f.places] + " " + what + " bytes differ; the first, at offset " +
                     std::to_string(f.at[0]) + ", is written");
    // One warning is enough, however many places differ.
    break;
  }
  if (f.rule == ZELVIK_MINUTES) return static_cast<uint32_t>(time_of_stored(first, 8 * f.first_value_bytes));
  return first;
}

}  // namespace

void decode_sets(const unsigned char* quest, const quest_layout& layout, zelvik_sets& sets) {
  for (int slot = 0; slot < kSlots; ++slot) {
    set_record& r = sets.slots[slot];
    init_set(r);
    sets.found[slot] = 1;
    const unsigned char* const base = quest + layout.slot_base + layout.slot_stride * slot;
    for (const field_layout& f : layout.fields) {
      if (f.source != ZELVIK_SET_FILE) continue;
      if (f.pairs) r.nb_objets = f.values;
      // Values are zero-extended: two stored bytes ff ff read back as 65535, not -1.
      for (int p = 0; p < positions_of(f); ++p) {
        *set_value_in(r, f, p) = static_cast<int32_t>(get_le(base + f.at[0] + value_offset(f, p), value_bytes(f, p)));
      }
    }
  }
}

void decode_details(const unsigned char* quest, const quest_layout& layout, zelvik_details& details,
                    const zelvik_report* report) {
  quest_record& r = details.record;
  init_quest(r);
  details.written = 0;
  for (const field_layout& f : layout.fields) {
    if (f.source != ZELVIK_DETAILS_FILE) continue;
    // One bit per field id, so ids must stay below 32.
    details.written |= 1u << f.id;
    if (is_text(f)) {
      // Where a game stores less than the record holds, as with the MHP3rd win text (32 of 34
      // bytes), the rest keeps what init_quest gave it.
      std::memcpy(text_in(r, f), quest + f.at[0], f.stored_bytes);
    } else {
      set_number(r, f, decode_number(quest, f, report));
    }
  }
}

void cut_items_to_template(zelvik_sets& sets, const zelvik_sets* template_sets) {
  if (template_sets == nullptr) return;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!sets.found[slot]) continue;
    set_record& r = sets.slots[slot];
    const objet* const kept = template_sets->slots[slot].objets;
    int n = r.nb_objets;  // decoded: all kMaxObjets
    // Stops at the last pair that is non-zero on either side. If the slot uses 3 pairs and the
    // template 5, n ends at 5, and the zero pairs 4 and 5 overwrite the template's.
    while (n > 0 && r.objets[n - 1].id == 0 && r.objets[n - 1].qty == 0 && kept[n - 1].id == 0 &&
           kept[n - 1].qty == 0) {
      --n;
    }
    r.nb_objets = n;
  }
}
