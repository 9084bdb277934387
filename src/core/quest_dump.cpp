#include "quest_dump.h"

#include <cstring>
#include <string>

#include "little_endian.h"

namespace {

void decode_piece(const unsigned char* at, int32_t (&values)[5]) {
  for (int i = 0; i < 5; ++i) values[i] = static_cast<int32_t>(get_le(at + kValueBytes * i, kValueBytes));
}

void warn(const zelvik_report* report, const std::string& text) {
  if (report == nullptr || report->sink == nullptr) return;
  const zelvik_diagnostic d{ZELVIK_QUEST_FILE, ZELVIK_WARNING, 0, -1, text.data(), text.size()};
  report->sink(report->context, &d);
}

}  // namespace

void decode_sets(const unsigned char* quest, const slot_layout& l, zelvik_sets& sets) {
  for (int slot = 0; slot < kSlots; ++slot) {
    set_record& r = sets.slots[slot];
    init_set(r);
    sets.found[slot] = 1;
    const unsigned char* const base = quest + l.base + l.stride * slot;
    r.weapon[0] = static_cast<int32_t>(get_le(base + l.weapon, kWeaponFirstBytes));
    for (int i = 1; i < 6; ++i) {
      r.weapon[i] =
          static_cast<int32_t>(get_le(base + l.weapon + kWeaponFirstBytes + kValueBytes * (i - 1), kValueBytes));
    }
    decode_piece(base + l.chest, r.chest);
    decode_piece(base + l.arms, r.arms);
    decode_piece(base + l.waist, r.waist);
    decode_piece(base + l.legs, r.legs);
    decode_piece(base + l.head, r.head);
    r.item_count = kMaxItems;
    for (int i = 0; i < kMaxItems; ++i) {
      const unsigned char* const pair = base + l.items + kItemBytes * i;
      r.items[i].id = static_cast<int32_t>(get_le(pair, kValueBytes));
      r.items[i].qty = static_cast<int32_t>(get_le(pair + kValueBytes, kValueBytes));
    }
  }
}

void decode_details(const unsigned char* quest, const details_layout& l, zelvik_details& details,
                    const zelvik_report* report) {
  quest_record& r = details.record;
  init_quest(r);
  details.written = 0;
  for (int f = ZELVIK_TITLE; f <= ZELVIK_DESCRIPTION; ++f) details.written |= 1u << f;
  r.stars = static_cast<int32_t>(get_le(quest + l.stars, 1));
  r.monster = get_le(quest + l.monster[0], 1);
  for (int64_t at : l.monster) {
    if (get_le(quest + at, 1) != r.monster) {
      warn(report, "MONSTRE: the four monster bytes differ; the first, at offset " + std::to_string(l.monster[0]) +
                         ", is written");
      break;
    }
  }
  // The time as the build of its minutes stores it, where there are such
  // minutes; else the stored value itself, which builds the same bytes.
  const uint32_t stored = get_le(quest + l.time, kTimeBytes);
  int32_t minutes;
  r.time = minutes_for(stored, 24, &minutes) ? static_cast<int32_t>(static_cast<uint32_t>(minutes) * kTimeUnit)
                                              : static_cast<int32_t>(stored);
  std::memcpy(r.title, quest + l.title, kTitleWritten);
  std::memcpy(r.win, quest + l.win, l.win_width);
  std::memcpy(r.fail, quest + l.fail, kFailSize);
  std::memcpy(r.second_monster, quest + l.second_monster, kSecondMonsterSize);
  std::memcpy(r.client, quest + l.client, kClientSize);
  std::memcpy(r.description, quest + l.description, kDescriptionSize);
}

void cut_items_to_template(zelvik_sets& sets, const zelvik_sets* template_sets) {
  if (template_sets == nullptr) return;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!sets.found[slot]) continue;
    set_record& r = sets.slots[slot];
    const item_pair* const kept = template_sets->slots[slot].items;
    int n = r.item_count;  // decoded: all kMaxItems
    while (n > 0 && r.items[n - 1].id == 0 && r.items[n - 1].qty == 0 && kept[n - 1].id == 0 &&
           kept[n - 1].qty == 0) {
      --n;
    }
    r.item_count = n;
  }
}
